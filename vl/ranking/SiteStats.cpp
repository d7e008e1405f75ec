/*
 * Builds the login address and HTML block of a statistics service, lists folders and files, and
 * puts the block into page files or takes it out. A file edit goes through editFile, which checks
 * and reads the page, runs a byte edit on it in memory and writes only when that edit reports a
 * change. Inserting removes earlier blocks first, so repeated runs do not pile them up. Tags and
 * markers are searched in a lower-case copy whose positions also hold for the page itself.
 */
#include "vl/ranking/SiteStats.h"

#include "platform/Conversion.h"
#include "platform/Cp1252.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "vl/foundation/modDSSock.h"
#include "vl/ranking/ServiceSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <functional>

#include <cmath>

namespace vl {

namespace {

// BuildTrackingCode writes these two markers and RemoveTrackingBlocks finds blocks by them. With a
// changed text, blocks already in users' pages would no longer be recognised.
const QByteArray kStartMarker = QByteArrayLiteral("<!-- Start of Orvel Site Stats Code -->");
const QByteArray kEndMarker = QByteArrayLiteral("<!-- End of Orvel Site Stats Code -->");
const QByteArray kBodyEnd = QByteArrayLiteral("</body>");

// Every non-overlapping place of `needle` (lower case) in `lower`, in order.
QList<qsizetype> placesOf(const QByteArray& lower, const QByteArray& needle) {
    // The search goes on behind each match. `needle` must not be empty: an empty one matches
    // without moving forward, and the loop would not end.
    QList<qsizetype> places;
    for (qsizetype at = lower.indexOf(needle); at >= 0; at = lower.indexOf(needle, at + needle.size()))
        places.append(at);
    return places;
}

} // namespace

QString SiteStatsLoginAddress(const QString& userName, const QString& password) {
    // User name, password and reseller number are encoded so that a character such as "&" in them
    // cannot begin another parameter.
    return ServiceSettings::LoginScheme() + QStringLiteral("://") + ServiceSettings::StatsHost() +
           QStringLiteral("/action/Login?userid=") + EncodeQueryValue(userName) + QStringLiteral("&password=") +
           EncodeQueryValue(password) + QStringLiteral("&bspid=1000&resid=") +
           EncodeQueryValue(ServiceSettings::ResellerNumber()) + QStringLiteral("&eventSubmit_doLogin=Login");
}

// Rounds to tenths of a KB first and then to whole KB, which can differ from rounding once: 1495
// bytes are about 1.46 KB, become 1.5 and then "2 KB". Halves go to the even number, so 2560 bytes
// (2.5) also give "2 KB" and 500 bytes (0.5 after the first step) give "0 KB".
QString FileSizeText(qint64 bytes) {
    // The default rounding mode sends halves to the even neighbour in both steps.
    const double tenths = std::nearbyint(static_cast<double>(bytes) / 1024.0 * 10.0) / 10.0;
    return QString::number(static_cast<qint64>(std::nearbyint(tenths))) + QStringLiteral(" KB");
}

QList<LocalDrive> LocalDrives() {
    QList<LocalDrive> drives;
    const QString home = QDir::homePath();
    // A home folder that is the root itself would otherwise be listed twice.
    if (!home.isEmpty() && home != QDir::rootPath())
        drives.append({QStringLiteral("Home (") + home + u')', home});
    drives.append({QDir::rootPath(), QDir::rootPath()});
    return drives;
}

namespace {

QFileInfoList folderEntries(const QString& folder, QDir::Filters filters, bool* ok) {
    const QDir dir(folder);
    const bool readable = dir.exists() && dir.isReadable();
    // Lets the caller tell an unreadable folder from an empty one, since both give an empty list.
    // A list cut at the cap still counts as readable.
    if (ok)
        *ok = readable;
    if (!readable)
        return {};
    QFileInfoList entries = dir.entryInfoList(filters | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    // The cut comes after sorting, so the first names in order are the ones kept.
    if (entries.size() > kMaxFolderEntries)
        entries.resize(kMaxFolderEntries);
    return entries;
}

QString childPath(const QString& folder, const QString& name) {
    // The root already ends with a slash: "/" and "a" give "/a", not "//a".
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

} // namespace

QStringList SubFolders(const QString& folder, bool* ok) {
    QStringList names;
    for (const QFileInfo& entry : folderEntries(folder, QDir::Dirs, ok))
        names.append(entry.fileName());
    return names;
}

bool HasSubFolders(const QString& folder) {
    // A missing or unreadable folder lists nothing and so counts as having no subfolders.
    return !QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
}

QList<FolderFile> FolderFiles(const QString& folder, bool* ok) {
    QList<FolderFile> files;
    for (const QFileInfo& entry : folderEntries(folder, QDir::Files, ok))
        files.append({childPath(folder, entry.fileName()), entry.fileName(), entry.size(), entry.lastModified()});
    return files;
}

QString BuildTrackingCode(const QString& webSite, const QString& siteNumber) {
    const QString lines[] = {
        QString::fromLatin1(kStartMarker),
        QStringLiteral("<!-- Customization Code -->"),
        QStringLiteral("<!-- Remove leading // to activate custom variables -->"),
        QStringLiteral("<script language=\"Javascript\">"),
        QStringLiteral("//var DOCUMENTNAME='';"),
        QStringLiteral("//var ACTION='';"),
        QStringLiteral("</script>"),
        QStringLiteral("<!-- End of Customization Code -->"),
        QStringLiteral("<script language=\"javascript1.1\" src=\"http://") + GetHostName(webSite) +
            QStringLiteral("/tracking.js\"></script><noscript>"),
        QStringLiteral("<img src=\"http://") + ServiceSettings::StatsHost() + QStringLiteral("/p.pl?a=") +
            platform::Trim(siteNumber) + QStringLiteral("&js=no\" width=\"1\" height=\"1\"></noscript><!--//-->"),
        QStringLiteral("<!-- End of Tracking Code -->"),
        QString::fromLatin1(kEndMarker),
    };
    QString block;
    // The last line gets its CR LF too, so the closing body tag that follows an inserted block
    // starts on a line of its own.
    for (const QString& line : lines)
        block += line + QStringLiteral("\r\n");
    return block;
}

// Pairs each start marker with the next end marker and copies only the text between the blocks.
// `page` is replaced at the very end, so OrphanStart leaves it untouched even when earlier blocks
// were already paired.
TrackingEdit RemoveTrackingBlocks(QByteArray& page) {
    // Markers are ASCII, so the lower-case copy keeps every position.
    const QByteArray lower = page.toLower();
    const QList<qsizetype> starts = placesOf(lower, kStartMarker.toLower());
    const QList<qsizetype> ends = placesOf(lower, kEndMarker.toLower());
    if (starts.isEmpty())
        return TrackingEdit::Unchanged;
    QByteArray result;
    result.reserve(page.size());
    qsizetype copied = 0;
    qsizetype e = 0;
    for (qsizetype s = 0; s < starts.size(); ++s) {
        const qsizetype start = starts.at(s);
        // End markers lying before this start belong to no block; they are passed over and stay in
        // the page as text.
        while (e < ends.size() && ends.at(e) < start + kStartMarker.size())
            ++e;
        // The text after a start marker whose end is missing, or comes only after another start marker,
        // is no part of a block; a half-deleted block is left to the user.
        if (e == ends.size() || (s + 1 < starts.size() && starts.at(s + 1) < ends.at(e)))
            return TrackingEdit::OrphanStart;
        // With a start at 100 and its end marker at 500, bytes up to 99 are kept and copying
        // resumes at 537, behind the 37 characters of the end marker.
        result.append(page.constData() + copied, start - copied);
        copied = ends.at(e) + kEndMarker.size();
        ++e;
    }
    result.append(page.constData() + copied, page.size() - copied);
    page = std::move(result);
    return TrackingEdit::Changed;
}

TrackingEdit InsertTrackingBlock(QByteArray& page, const QByteArray& block) {
    if (page.isEmpty())
        return TrackingEdit::Empty;
    if (!page.toLower().contains(kBodyEnd))
        return TrackingEdit::NoBody;
    // Works on a copy, so that a refused page comes back unchanged.
    QByteArray cleaned = page;
    if (RemoveTrackingBlocks(cleaned) == TrackingEdit::OrphanStart)
        return TrackingEdit::OrphanStart;
    // Searched anew in the cleaned copy, because removing blocks shifts the positions behind them.
    const QList<qsizetype> bodies = placesOf(cleaned.toLower(), kBodyEnd);
    QByteArray result;
    result.reserve(cleaned.size() + bodies.size() * (block.size() + kBodyEnd.size()));
    qsizetype copied = 0;
    for (const qsizetype at : bodies) {
        result.append(cleaned.constData() + copied, at - copied);
        result.append(block);
        // The tag is written from the constant, so "</BODY>" in the page becomes "</body>".
        result.append(kBodyEnd);
        copied = at + kBodyEnd.size();
    }
    result.append(cleaned.constData() + copied, cleaned.size() - copied);
    page = std::move(result);
    return TrackingEdit::Changed;
}

// Decides whether a page may be edited as 8-bit text. An "é" stored as E9 before a plain letter is
// not valid UTF-8 and passes; stored as C3 A9 in an otherwise valid page it marks UTF-8, and the
// page is refused.
bool IsWindows1252Text(const QByteArray& bytes) {
    // Byte order marks of UTF-8 and of both UTF-16 byte orders.
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return false;
    for (const char c : bytes) {
        switch (static_cast<unsigned char>(c)) {
        // A zero byte points to UTF-16 or binary data; the other five have no character in
        // Windows-1252.
        case 0x00:
        case 0x81:
        case 0x8D:
        case 0x8F:
        case 0x90:
        case 0x9D:
            return false;
        default:
            break;
        }
    }
    // Not a page of UTF-8 beyond ASCII, which an 8-bit reading would garble.
    return platform::text::isAscii(bytes) || !bytes.isValidUtf8();
}

namespace {

TrackingEdit editFile(const QString& path, QString* error, const std::function<TrackingEdit(QByteArray&)>& edit) {
    const QFileInfo info(path);
    // A missing file is reported just like one of zero length.
    if (!info.exists() || (info.isFile() && info.size() == 0))
        return TrackingEdit::Empty;
    if (!info.isFile()) {
        if (error)
            *error = QStringLiteral("not a file");
        return TrackingEdit::ReadFailed;
    }
    if (info.size() > kMaxTrackedPageBytes)
        return TrackingEdit::TooLarge;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return TrackingEdit::ReadFailed;
    }
    // One byte past the cap tells a file that grew since it was measured.
    QByteArray page = file.read(kMaxTrackedPageBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return TrackingEdit::ReadFailed;
    }
    file.close();
    if (page.size() > kMaxTrackedPageBytes)
        return TrackingEdit::TooLarge;
    if (page.isEmpty())
        return TrackingEdit::Empty;
    if (!IsWindows1252Text(page))
        return TrackingEdit::NotText;
    // The edit comes before the write-protection test, so a protected page that needs no change
    // reports its own result and not ReadOnly. `error` stays untouched for results such as
    // TooLarge or NotText.
    const TrackingEdit result = edit(page);
    if (result != TrackingEdit::Changed)
        return result;
    // A rename would replace a write-protected file all the same: its protection is honoured here (also
    // for a user whom the system would let write anyway).
    if (!info.isWritable() || !info.permission(QFileDevice::WriteOwner))
        return TrackingEdit::ReadOnly;
    if (!platform::writeFileAtomic(path, page, error))
        return TrackingEdit::WriteFailed;
    return TrackingEdit::Changed;
}

} // namespace

TrackingEdit InsertTrackingCodeInFile(const QString& path, const QString& block, QString* error) {
    // Encoded in the same character set that editFile demands of the page, so block and page fit
    // together byte for byte.
    const QByteArray bytes = platform::cp1252::encode(block);
    return editFile(path, error, [&](QByteArray& page) { return InsertTrackingBlock(page, bytes); });
}

TrackingEdit RemoveTrackingCodeFromFile(const QString& path, QString* error) {
    return editFile(path, error, [](QByteArray& page) { return RemoveTrackingBlocks(page); });
}

} // namespace vl
