#pragma once

#include "platform/ui/Forms.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// The folder chooser: a plain modal dialog in which the user picks a folder in a tree or types one.
namespace kit {

class TDirTree;

class TFolderMan : public platform::ui::ResultDialog {
    Q_OBJECT
public:
    explicit TFolderMan(QWidget* parent = nullptr);

    QString Folder() const { return m_folder; }
    void SetFolder(const QString& folder) { m_folder = folder; }

    QLabel* Head;
    QLabel* PathLabel;
    QLineEdit* PathEdit;
    QLabel* DirLabel;
    TDirTree* DirTree;
    QPushButton* NewBut;
    QPushButton* OKBut;
    QPushButton* CancelBut;

    // Shows the folder (or, when it does not exist, the programs folder opened) and waits; true for OK.
    // The proposed text is what OK returns unless the user picks another folder.
    bool Execute();
    // Prepares the dialog as Execute does without showing it.
    void Prepare();

    void DirTreeClick();
    void PathEditChange();
    void NewButClick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_panel = nullptr;
    QString m_folder;
};

} // namespace kit
