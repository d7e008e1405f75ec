#pragma once

#include <QStringList>
#include <QTreeWidget>

#include <functional>

// The folder tree of the folder chooser: the file system from "/" and the user's home folder (in place
// of drive letters), read level by level as nodes open.
namespace kit {

// Which folders are listed. Linux knows only the hidden mark (a name starting with "."); the read-only,
// system and archive kinds never apply to a folder here.
enum TDirType : int { dtReadOnly = 1, dtHidden = 2, dtSystem = 4, dtArchive = 8, dtNormal = 16, dtAll = 32 };
using TDirTypes = int;

class TDirTree : public QTreeWidget {
    Q_OBJECT
public:
    // Folder paths end with "/".
    static constexpr int kPathRole = Qt::UserRole;
    static constexpr int kLoadedRole = Qt::UserRole + 1;

    explicit TDirTree(QWidget* parent = nullptr);

    // List the roots as soon as the tree is made.
    bool ReadOnStart = true;
    // Never look into a root for subfolders when listing the roots.
    bool FastLoad = false;

    TDirTypes DirTypes() const { return m_dirTypes; }
    void SetDirTypes(TDirTypes types);
    bool GoBelowRecycleBin() const { return m_goBelowRecycleBin; }
    void SetGoBelowRecycleBin(bool on);

    // May veto each root and folder (its path ends with "/") before it is listed.
    std::function<void(const QString& path, bool& doAdd)> OnAddDir;

    // The root folders listed in place of drives: "/" and the home folder.
    static QStringList RootPaths();

    // Lists the roots again (all nodes are dropped).
    void ReadDrives();
    // Selects the node of a path, reading folder lists as needed. An empty path raises KitError
    // "Invalid Path Name"; "?" does nothing; a path that does not exist selects the root "/".
    void SetDirectory(const QString& path);
    // The selected node's path; "?" when nothing is selected.
    QString GetDirectory() const;
    // The node of a path among the nodes already read (nothing is read).
    QTreeWidgetItem* FindNode(const QString& path) const;
    void RemovePath(const QString& path);
    // Makes sure every level of a path under a listed node has a node.
    void AddPath(const QString& path);
    // Reads everything again, keeping the selected path.
    void Reload();

    // Whether a folder of this name (hidden or not) is listed under DirTypes.
    bool Accepts(const QString& name) const;
    // False for folders inside the trash while GoBelowRecycleBin is off, and for vetoed ones.
    bool MayAdd(const QString& path) const;

    static QString NodePath(const QTreeWidgetItem* node);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTreeWidgetItem* addFolderNode(QTreeWidgetItem* parent, const QString& path, const QString& caption,
                                   int index = -1);
    void markExpandable(QTreeWidgetItem* node);
    void loadChildren(QTreeWidgetItem* node);
    QTreeWidgetItem* walk(const QString& path, bool load);
    QStringList subfolders(const QString& path, bool firstOnly) const;

    TDirTypes m_dirTypes = dtNormal | dtAll;
    bool m_goBelowRecycleBin = false;
    bool m_read = false;
};

} // namespace kit
