/*
 * A modal folder dialog that pairs a path field with a folder tree; Execute calls Prepare before
 * showing it.
 */
#include "kit/designer/FolderMan.h"

#include "kit/designer/DirTree.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kit {

// The dialog is the parent of each child widget, so Qt deletes them with it.
TFolderMan::TFolderMan(QWidget* parent)
    : ResultDialog(parent), Head(new QLabel(this)), PathLabel(new QLabel(this)), PathEdit(new QLineEdit(this)),
      DirLabel(new QLabel(this)), DirTree(new TDirTree(this)), NewBut(new QPushButton(this)),
      OKBut(new QPushButton(this)), CancelBut(new QPushButton(this)) {}
bool TFolderMan::Execute() {
    Prepare();
    return showModal() == Outcome::Ok;
}
void TFolderMan::Prepare() {}
void TFolderMan::DirTreeClick() {}
void TFolderMan::PathEditChange() {}
void TFolderMan::NewButClick() {}

} // namespace kit
