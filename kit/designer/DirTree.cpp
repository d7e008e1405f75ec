/*
 * A folder tree widget whose nodes carry their path as item data under kPathRole, which NodePath
 * reads back. The setters keep the display choices in members.
 */
#include "kit/designer/DirTree.h"

#include <QDir>

namespace kit {

TDirTree::TDirTree(QWidget* parent) : QTreeWidget(parent) {}
// Only stores the choice; nodes already in the tree stay as they are.
void TDirTree::SetDirTypes(TDirTypes types) {
    m_dirTypes = types;
}
void TDirTree::SetGoBelowRecycleBin(bool on) {
    m_goBelowRecycleBin = on;
}
QStringList TDirTree::RootPaths() {
    // QDir::homePath() has no trailing slash, so one is added to match the root's form: /home/u
    // becomes /home/u/.
    return {QStringLiteral("/"), QDir::homePath() + QLatin1Char('/')};
}
void TDirTree::ReadDrives() {}
void TDirTree::SetDirectory(const QString&) {}
QString TDirTree::GetDirectory() const {
    return QStringLiteral("?");
}
QTreeWidgetItem* TDirTree::FindNode(const QString&) const {
    return nullptr;
}
void TDirTree::RemovePath(const QString&) {}
void TDirTree::AddPath(const QString&) {}
void TDirTree::Reload() {}
bool TDirTree::Accepts(const QString&) const {
    return true;
}
bool TDirTree::MayAdd(const QString&) const {
    return true;
}
QString TDirTree::NodePath(const QTreeWidgetItem* node) {
    // A null node gives an empty string, and so does a node without a stored path, because an
    // invalid QVariant converts to one.
    return node ? node->data(0, kPathRole).toString() : QString();
}
void TDirTree::showEvent(QShowEvent* event) {
    QTreeWidget::showEvent(event);
}
QTreeWidgetItem* TDirTree::addFolderNode(QTreeWidgetItem*, const QString&, const QString&, int) {
    return nullptr;
}
void TDirTree::markExpandable(QTreeWidgetItem*) {}
void TDirTree::loadChildren(QTreeWidgetItem*) {}
QTreeWidgetItem* TDirTree::walk(const QString&, bool) {
    return nullptr;
}
QStringList TDirTree::subfolders(const QString&, bool) const {
    return {};
}

} // namespace kit
