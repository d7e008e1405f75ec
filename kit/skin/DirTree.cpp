/*
 * Shows the folders of the file system as a tree that reads each level from disk only when it is
 * needed. ReadDrives makes the root nodes; expanding a node, or walking to a path, has
 * loadChildren replace its placeholder with the real subfolders. Each folder node carries its
 * path, ending in "/", and a flag that says whether its children were read; a placeholder has no
 * path. Listings pass through Accepts and MayAdd, so a changed filter needs a Reload once the tree
 * has been read.
 */
#include "kit/skin/DirTree.h"

#include "kit/core/KitUtils.h"
#include "platform/BusyPointer.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace kit {

namespace {

// Node paths are compared and joined as text, so they need exactly this form; the root "/" stays
// as it is.
QString withSlash(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// Whether `path` lies inside the folder that starts at `at` in it (the folder itself does not count).
bool inside(const QString& path, qsizetype at) {
    // In "/a/.trash/x/" with `at` 2, the next slash is at 9 and text follows it, so the path is
    // inside. In "/a/.trash/" nothing follows that slash, so it is the folder itself.
    const qsizetype end = path.indexOf(QLatin1Char('/'), at + 1);
    return end >= 0 && end + 1 < path.size();
}

QString trashFolder() {
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) + QStringLiteral("Trash/");
}

} // namespace

TDirTree::TDirTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setSortingEnabled(false);
    // Nodes already loaded return at once from loadChildren, so collapsing and expanding again
    // does not read the disk.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
        const platform::BusyPointer busy;
        loadChildren(node);
    });
}

void TDirTree::SetDirTypes(TDirTypes types) {
    if (types == m_dirTypes)
        return;
    // Before the first read it is enough to store the value, as ReadDrives will use it.
    m_dirTypes = types;
    if (m_read)
        Reload();
}

void TDirTree::SetGoBelowRecycleBin(bool on) {
    if (on == m_goBelowRecycleBin)
        return;
    m_goBelowRecycleBin = on;
    if (m_read)
        Reload();
}

// The home folder is also reachable below "/", so one folder can have two nodes; walk settles this
// by taking the deepest root.
QStringList TDirTree::RootPaths() {
    return {QStringLiteral("/"), withSlash(QDir::homePath())};
}

QString TDirTree::NodePath(const QTreeWidgetItem* node) {
    return node ? node->data(0, kPathRole).toString() : QString();
}

bool TDirTree::Accepts(const QString& name) const {
    if (m_dirTypes & dtAll)
        return true;
    // dtHidden alone shows only dot folders: ".git" passes and "docs" does not. dtNormal alone
    // does the reverse.
    const bool hidden = name.startsWith(QLatin1Char('.'));
    if (hidden && !(m_dirTypes & dtHidden))
        return false;
    return (m_dirTypes & dtNormal) || hidden;
}

// `path` has to end with "/", or the trash tests misjudge it. A trash folder itself may be shown,
// only what lies in it is held back; OnAddDir is then asked about the paths that remain and has
// the last word.
bool TDirTree::MayAdd(const QString& path) const {
    if (!m_goBelowRecycleBin) {
        const QString lower = path.toLower();
        const QString trash = trashFolder().toLower();
        if (lower.startsWith(trash) && lower.size() > trash.size())
            return false;
        // A volume's own trash folder (".Trash" or ".Trash-<uid>").
        static const QRegularExpression volumeTrash(QStringLiteral("^\\.trash(-[0-9]+)?$"));
        // Looks at each path part that begins with ".trash", since such a folder can lie at any
        // depth. ".trash-1000" matches the pattern, ".trashcan" does not and the search goes on.
        for (qsizetype at = lower.indexOf(QLatin1String("/.trash")); at >= 0;
             at = lower.indexOf(QLatin1String("/.trash"), at + 1)) {
            const qsizetype end = lower.indexOf(QLatin1Char('/'), at + 1);
            if (end > 0 && volumeTrash.match(lower.mid(at + 1, end - at - 1)).hasMatch() && inside(lower, at))
                return false;
        }
    }
    bool add = true;
    if (OnAddDir)
        OnAddDir(path, add);
    return add;
}

QStringList TDirTree::subfolders(const QString& path, bool firstOnly) const {
    QStringList found;
    // Hidden folders are always listed, so that Accepts decides about them and not the iterator.
    QDirIterator it(path, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (!Accepts(name) || !MayAdd(withSlash(path) + name + QLatin1Char('/')))
            continue;
        found << name;
        // One hit is enough to know that a node needs an expand button. The folders looked at here
        // are filtered again when the node is loaded, so OnAddDir can be called more than once for
        // a path.
        if (firstOnly)
            break;
    }
    // AddPath finds its insertion point by the same comparison; change both together.
    std::sort(found.begin(), found.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return found;
}

// Without a parent the node becomes a root; a negative index appends. The tree owns the node from
// then on.
QTreeWidgetItem* TDirTree::addFolderNode(QTreeWidgetItem* parent, const QString& path, const QString& caption,
                                         int index) {
    auto* node = new QTreeWidgetItem(QStringList{caption});
    node->setData(0, kPathRole, path);
    node->setData(0, kLoadedRole, false);
    node->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    if (!parent) {
        if (index < 0)
            addTopLevelItem(node);
        else
            insertTopLevelItem(index, node);
    } else if (index < 0) {
        parent->addChild(node);
    } else {
        parent->insertChild(index, node);
    }
    return node;
}

void TDirTree::markExpandable(QTreeWidgetItem* node) {
    if (node->data(0, kLoadedRole).toBool())
        return;
    // The child count keeps a second call from adding another placeholder.
    if (!subfolders(NodePath(node), true).isEmpty() && node->childCount() == 0)
        node->addChild(new QTreeWidgetItem); // placeholder: only the expand button
}

void TDirTree::loadChildren(QTreeWidgetItem* node) {
    if (!node || NodePath(node).isEmpty() || node->data(0, kLoadedRole).toBool())
        return;
    // Removes the placeholder, and also nodes that AddPath put under a node not yet loaded; the
    // listing below takes their place. Pointers to those children are invalid afterwards.
    qDeleteAll(node->takeChildren());
    node->setData(0, kLoadedRole, true);
    const QString path = NodePath(node);
    for (const QString& name : subfolders(path, false)) {
        QTreeWidgetItem* child = addFolderNode(node, path + name + QLatin1Char('/'), name);
        markExpandable(child);
    }
}

void TDirTree::ReadDrives() {
    const platform::BusyPointer busy;
    m_read = true;
    // Deletes all nodes, so callers must not keep node pointers across this call.
    clear();
    for (const QString& root : RootPaths()) {
        if (!MayAdd(root))
            continue;
        const QString caption = root == QLatin1String("/") ? root : root.chopped(1);
        QTreeWidgetItem* node = addFolderNode(nullptr, root, caption);
        // Gives the root its expand button without touching the disk; the button goes on the first
        // expansion if there is nothing to show.
        if (FastLoad)
            node->addChild(new QTreeWidgetItem);
        else
            markExpandable(node);
    }
    if (QTreeWidgetItem* selected = currentItem())
        scrollToItem(selected);
}

void TDirTree::showEvent(QShowEvent* event) {
    if (ReadOnStart && !m_read)
        ReadDrives();
    QTreeWidget::showEvent(event);
}

// The node of `path` (ending with "/"), walking level by level from the root that holds it (the
// deepest one); `load` reads the folder lists on the way. Names are matched exactly first, then
// without regard to letter case.
QTreeWidgetItem* TDirTree::walk(const QString& path, bool load) {
    QTreeWidgetItem* node = nullptr;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = topLevelItem(i);
        const QString rootPath = NodePath(root);
        // For "/home/u/docs/" both "/" and "/home/u/" match, and the longer one wins, which spares
        // the levels between.
        if (path.startsWith(rootPath, Qt::CaseInsensitive) && (!node || rootPath.size() > NodePath(node).size()))
            node = root;
    }
    if (!node)
        return nullptr;
    // `done` is the length already matched. From "/home/u/" (8) the next slash of "/home/u/docs/"
    // is at 12, so `level` is the whole 13 characters and the walk ends there.
    qsizetype done = NodePath(node).size();
    while (done < path.size()) {
        const qsizetype next = path.indexOf(QLatin1Char('/'), done);
        const QString level = path.left(next < 0 ? path.size() : next + 1);
        done = level.size();
        if (load)
            loadChildren(node);
        QTreeWidgetItem* found = nullptr;
        // All siblings are tried exactly before any loose match, because "Docs" and "docs" can be
        // two folders side by side.
        for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
            for (int i = 0; i < node->childCount() && !found; ++i) {
                if (QString::compare(NodePath(node->child(i)), level, cs) == 0)
                    found = node->child(i);
            }
            if (found)
                break;
        }
        if (!found)
            return nullptr;
        node = found;
    }
    if (load)
        loadChildren(node);
    return node;
}

void TDirTree::SetDirectory(const QString& path) {
    if (path.isEmpty())
        throw KitError(QStringLiteral("Invalid Path Name"));
    // "?" is what GetDirectory returns without a selection, so handing its result back changes
    // nothing.
    if (path == QLatin1String("?"))
        return;
    if (!m_read)
        ReadDrives();
    const platform::BusyPointer busy;
    QString target = QDir::cleanPath(path);
    // A path that is missing or is a file falls back to the root. If a filter hides the folder,
    // walk finds no node and the selection stays as it was.
    if (!QFileInfo(target).isDir())
        target = QStringLiteral("/");
    if (QTreeWidgetItem* node = walk(withSlash(target), true)) {
        setCurrentItem(node);
        scrollToItem(node);
    }
}

QString TDirTree::GetDirectory() const {
    const QTreeWidgetItem* node = currentItem();
    if (!node)
        return QStringLiteral("?");
    return NodePath(node);
}

QTreeWidgetItem* TDirTree::FindNode(const QString& path) const {
    // The cast is sound only because walk changes nothing when `load` is false. So a folder whose
    // parent was never loaded is not found, even if it exists on disk.
    return const_cast<TDirTree*>(this)->walk(withSlash(path), false);
}

void TDirTree::RemovePath(const QString& path) {
    // Deleting the item takes it out of the tree with everything below it; a path without a node
    // gives null, and deleting that does nothing.
    delete FindNode(path);
}

void TDirTree::AddPath(const QString& path) {
    const QString full = withSlash(path);
    // Goes down one level at a time: "/a/b" tries "a" under "/", then "b" under "/a/". A level
    // added in one round can thus be the parent in the next.
    for (qsizetype at = full.indexOf(QLatin1Char('/')); at >= 0 && at + 1 < full.size();
         at = full.indexOf(QLatin1Char('/'), at + 1)) {
        const QString prefix = full.left(at + 1);
        const qsizetype end = full.indexOf(QLatin1Char('/'), at + 1);
        const QString name = full.mid(at + 1, end - at - 1);
        QTreeWidgetItem* parent = FindNode(prefix);
        // Skips a level whose parent has no node, and one that is there already, so adding a path
        // twice makes no duplicate.
        if (!parent || FindNode(prefix + name))
            continue;
        // The node takes the name as the file system spells it.
        const QString parentPath = NodePath(parent);
        QString spelled = name;
        if (!QFileInfo::exists(parentPath + name)) {
            const QStringList entries = QDir(parentPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
            for (const QString& entry : entries) {
                if (entry.compare(name, Qt::CaseInsensitive) == 0) {
                    spelled = entry;
                    break;
                }
            }
        }
        // A placeholder goes: the parent now has a real child.
        for (int i = parent->childCount() - 1; i >= 0; --i) {
            // Runs backwards because taking a child out shifts the ones after it.
            if (NodePath(parent->child(i)).isEmpty())
                delete parent->takeChild(i);
        }
        int index = 0;
        while (index < parent->childCount() &&
               QString::compare(parent->child(index)->text(0), spelled, Qt::CaseInsensitive) <= 0)
            ++index;
        markExpandable(addFolderNode(parent, parentPath + spelled + QLatin1Char('/'), spelled, index));
    }
}

void TDirTree::Reload() {
    // The path is copied first because ReadDrives deletes the current item.
    const QString selected = currentItem() ? NodePath(currentItem()) : QString();
    ReadDrives();
    if (!selected.isEmpty())
        SetDirectory(selected);
    if (!currentItem() && topLevelItemCount() > 0)
        setCurrentItem(topLevelItem(0));
}

} // namespace kit
