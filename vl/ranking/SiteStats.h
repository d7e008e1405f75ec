#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The widget-free side of the site statistics window: the service's login address, the file list's size
// column, and the tracking-code block in local page files.
namespace vl {

// The login address: the configured scheme and host, "/action/Login?" and the keys userid, password,
// bspid, resid and eventSubmit_doLogin in this order; user name and password percent-encoded. It holds
// the password: never log or show it.
QString SiteStatsLoginAddress(const QString& userName, const QString& password);

// A file length as the file list shows it: kilobytes rounded to one decimal, then to a whole number
// (halves to even), followed by " KB".
QString FileSizeText(qint64 bytes);

// The "drives" of the folder tree: the home folder and the file system's root.
struct LocalDrive {
    QString text;
    QString path;
};
QList<LocalDrive> LocalDrives();

// Folder and file lists of the tree and the file list: names in alphabetical order, hidden entries left
// out, at most kMaxFolderEntries of each (the rest is not shown). `ok` is false when the folder cannot be
// listed.
inline constexpr int kMaxFolderEntries = 10000;
QStringList SubFolders(const QString& folder, bool* ok = nullptr);
bool HasSubFolders(const QString& folder);
struct FolderFile {
    QString path; // the folder, "/" and the name
    QString name;
    qint64 size = 0;
    QDateTime modified;
};
QList<FolderFile> FolderFiles(const QString& folder, bool* ok = nullptr);

// The tracking-code block built from the Web Site and Site Number boxes; every line ends with CR LF.
QString BuildTrackingCode(const QString& webSite, const QString& siteNumber);

// The largest page the tracking-code edits read; a bigger file is refused whole.
inline constexpr qint64 kMaxTrackedPageBytes = 16 * 1024 * 1024;

// The outcome of one edit of a page (in memory or in its file).
enum class TrackingEdit {
    Changed,     // written with the change
    Unchanged,   // nothing to change (no block to remove); the file is left as it is
    Empty,       // missing or empty file: skipped without a word
    NoBody,      // insert into a page without "</body>": left as it is
    OrphanStart, // a start marker without its end marker: the page is left as it is
    TooLarge,    // more than kMaxTrackedPageBytes
    NotText,     // not Windows-1252 text (a byte-order mark, NUL bytes, UTF-8 sequences, undefined bytes)
    ReadOnly,    // the file may not be written
    ReadFailed,  // it cannot be read
    WriteFailed, // the write failed; the old file stays whole
};

// Removes every complete block (start marker through the first end marker after it, markers without
// regard to case). A start marker without its own end marker (none before the next start marker or the
// page's end) leaves the page untouched: OrphanStart.
TrackingEdit RemoveTrackingBlocks(QByteArray& page);
// Removes the old blocks, then puts `block` before every "</body>" (any case), which is written in lower
// case. A page without "</body>" is left untouched: NoBody.
TrackingEdit InsertTrackingBlock(QByteArray& page, const QByteArray& block);

// Whether the bytes are Windows-1252 text an edit can keep byte for byte.
bool IsWindows1252Text(const QByteArray& bytes);

// The same edits on a page file: read whole (bounded, checked), changed in memory, written back exactly
// as read plus the change through a temporary file and a rename. `error` gets the reason of a failed
// read or write.
TrackingEdit InsertTrackingCodeInFile(const QString& path, const QString& block, QString* error = nullptr);
TrackingEdit RemoveTrackingCodeFromFile(const QString& path, QString* error = nullptr);

} // namespace vl
