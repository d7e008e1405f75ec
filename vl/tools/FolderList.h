#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The meta-tag editor's folder list, read from the file system: the parent entry, the sub-folders,
// then the files, each with the key, text, picture, type and kind the list shows.
namespace vl {

struct FolderEntry {
    QString key;  // the name (".." for the parent)
    QString text; // shown; folders and the parent begin with a blank, so that they sort first
    QString icon; // "Up", "FolderClose", "WebFile", "WinFile"
    QString type; // the Type column: " Up", "Folder", "HTML File", "File"
    QString kind; // "Up", "Folder", "HTML File", "File"
};

struct FolderListing {
    bool exists = false;
    bool root = false;
    QList<FolderEntry> entries;
    // Entries the file system named but that could not be taken, with the reason ("" when none).
    QString error;
    // "start populate files: ", "files: " and the count, then "File name =" and each name, one a line.
    QString trace;
};

// Every sub-folder, then every file, by name; an entry whose name equals the one before it without
// case is left out. The parent entry comes first unless the folder is a root folder.
FolderListing ListFolder(const QString& folder);

bool FolderExists(const QString& folder);
bool IsRootFolder(const QString& folder);
// The parent folder's path; "" for a root folder.
QString ParentFolder(const QString& folder);

} // namespace vl
