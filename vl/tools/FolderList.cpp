/*
 * Turns a folder into rows for a list, plus a text trace of its files. ListFolder adds the parent
 * row, the sub-folders and the files in that order, and an early return hands back what is filled
 * in so far.
 */
#include "vl/tools/FolderList.h"

#include "vl/foundation/modHTMLParse.h"

#include <QDir>
#include <QFileInfo>

namespace vl {

namespace {

// A list of names in the order given, less those equal to the name before them without case.
QStringList withoutRepeats(const QStringList& names) {
    // Only neighbours are compared, so the names must come sorted without case: "a", "A", "b"
    // gives "a", "b".
    QStringList out;
    for (const QString& name : names)
        if (out.isEmpty() || out.constLast().compare(name, Qt::CaseInsensitive) != 0)
            out.append(name);
    return out;
}

} // namespace

bool FolderExists(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

bool IsRootFolder(const QString& folder) {
    return QDir(folder).isRoot();
}

QString ParentFolder(const QString& folder) {
    // The result is also empty when cdUp fails, not just for a root.
    QDir dir(folder);
    if (dir.isRoot() || !dir.cdUp())
        return {};
    return dir.absolutePath();
}

FolderListing ListFolder(const QString& folder) {
    FolderListing listing;
    if (!FolderExists(folder))
        return listing;
    listing.exists = true;
    const QDir dir(folder);
    listing.root = dir.isRoot();
    if (!listing.root)
        listing.entries.append({"..", " ..", "Up", " Up", "Up"});
    // The parent row is already in, so an unreadable folder still offers the way up, with exists
    // true and the trace empty.
    if (!dir.isReadable()) {
        listing.error = QStringLiteral("Permission denied");
        return listing;
    }
    const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
    for (const QString& name : withoutRepeats(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, order)))
        listing.entries.append({name, u' ' + name, "FolderClose", "Folder", "Folder"});
    const QStringList files = withoutRepeats(dir.entryList(QDir::Files, order));
    // The count is taken after repeats are dropped, so it matches the names traced below.
    listing.trace = QStringLiteral("start populate files: \r\nfiles: ") + QString::number(files.size());
    for (const QString& name : files) {
        listing.trace += QStringLiteral("\r\nFile name =") + name;
        if (IsWebPageFile(name))
            listing.entries.append({name, name, "WebFile", "HTML File", "HTML File"});
        else
            listing.entries.append({name, name, "WinFile", "File", "File"});
    }
    return listing;
}

} // namespace vl
