#pragma once

#include "vl/tools/clsPageCreater.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// "PageCreator.dat", the page creator's records of one profile: per record nine "Key=value" lines
// (Name, AddToFTP, Body, Description, FileLocation, Header, Keyword, LinkedURL, Title) and an empty line,
// in UTF-8 (platform/Text.h) with CR LF. Line breaks of Body and Description are stored as "<br>".
namespace vl {

inline constexpr const char* kPageCreatorFileName = "PageCreator.dat";
// The largest page file read; a bigger one is refused whole (and so never written back).
inline constexpr qint64 kMaxPageCreatorFileBytes = 8 * 1024 * 1024;

// The lines of a page file that hold no record the window shows, kept as they were so that writing the
// file back loses none of them: the lines before the first "Name=", and each record skipped (a second
// record of a name, a record without a name) from its "Name=" line to the next one.
struct PageCreatorKeptLines {
    QStringList leading;
    QList<QStringList> records;
    bool isEmpty() const { return leading.isEmpty() && records.isEmpty(); }
};

struct PageCreatorLoad {
    PageCollection pages;
    PageCreatorKeptLines kept;
    // False when the file exists but could not be read whole: it must not be written back, or the
    // records it holds beyond those read would be lost. `failure` says why, for the user.
    bool complete = true;
    QString failure;
    // The error-log entries for what was skipped or failed, in file order.
    QStringList problems;
};

// Reads the records of `path` (none when it is missing). Every line is trimmed of blanks; empty lines
// and lines without "=" are passed over; keys are compared without case. A record whose name was read
// before, and key lines before the first "Name=", are skipped with an entry in `problems` and kept in
// `kept`; reading goes on.
PageCreatorLoad LoadPageCreaterFile(const QString& path);

// The file's whole text for `pages`, in collection order ("" for none), with the kept lines of the file
// it was read from: the leading ones first, each skipped record after the records, followed by an empty
// line.
QString PageCreatorText(const PageCollection& pages, const PageCreatorKeptLines& kept = {});

// Writes the file through a temporary file and a rename; false with the reason in `error`.
bool SavePageCreaterFile(const QString& path, const PageCollection& pages, const PageCreatorKeptLines& kept = {},
                         QString* error = nullptr);

// A page name that may become a file name: not empty, none of \ / : * ? " < > |, no "..".
bool IsValidPageName(const QString& name);

// The page's file name: `name` with ".html" appended unless it already ends with ".htm" or ".html"
// (without case); "" for an empty or invalid name.
QString PageFileName(const QString& name);

// The page's full path in `folder`; "" when the folder is empty or the name gives no file name.
QString PageFilePath(const QString& folder, const QString& name);

} // namespace vl
