#pragma once

#include "vl/tools/clsPageCreater.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

// "PageCreator.dat", the page creator's records of one profile: per record nine "Key=value" lines
// (Name, AddToFTP, Body, Description, FileLocation, Header, Keyword, LinkedURL, Title) and an empty line,
// in the 8-bit code page with CR LF. Line breaks of Body and Description are stored as "<br>".
namespace vl {

inline constexpr const char* kPageCreatorFileName = "PageCreator.dat";
// The largest page file read; a bigger one is refused whole (and so never written back).
inline constexpr qint64 kMaxPageCreatorFileBytes = 8 * 1024 * 1024;

struct PageCreatorLoad {
    PageCollection pages;
    // False when the file exists but could not be read whole: it must not be written back, or the
    // records it holds beyond those read would be lost.
    bool complete = true;
    // The error-log entries for what was skipped or failed, in file order.
    QStringList problems;
};

// Reads the records of `path` (none when it is missing). Every line is trimmed of blanks; empty lines
// and lines without "=" are passed over; keys are compared without case. A record whose name was read
// before, and key lines before the first "Name=", are skipped with an entry in `problems`; reading goes on.
PageCreatorLoad LoadPageCreaterFile(const QString& path);

// The file's whole text for `pages`, in collection order ("" for none).
QString PageCreatorText(const PageCollection& pages);

// Writes `pages` through a temporary file and a rename; false with the reason in `error`.
bool SavePageCreaterFile(const QString& path, const PageCollection& pages, QString* error = nullptr);

// A page name that may become a file name: not empty, none of \ / : * ? " < > |, no "..".
bool IsValidPageName(const QString& name);

// The page's file name: `name` with ".html" appended unless it already ends with ".htm" or ".html"
// (without case); "" for an empty or invalid name.
QString PageFileName(const QString& name);

// The page's full path in `folder`; "" when the folder is empty or the name gives no file name.
QString PageFilePath(const QString& folder, const QString& name);

} // namespace vl
