/*
 * Reads the two project-list files into lists of projects with their profiles, and writes the
 * first kind back. Both load functions take the whole decoded text from readListText, or nothing,
 * and pass it to their parse, which gets it line by line from forEachLine. A profile line goes to
 * the project appended last, so the order of the lines alone carries the structure.
 * ProjectList::save and append both hand finished bytes to platform::writeFileAtomic.
 */
#include "vl/foundation/ProjectList.h"

#include "platform/Folders.h"
#include "platform/Text.h"
#include "platform/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <utility>

namespace vl {

namespace {

// The text of a list file, read up to `cap` bytes. Nothing when the file is missing (`error` left empty),
// unreadable or larger than the cap (`error` says why).
std::optional<QString> readListText(const QString& path, qint64 cap, QString* error) {
    // Cleared up front, so that text left from an earlier call cannot make a missing file look
    // like a failed read.
    if (error)
        error->clear();
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    // One byte more than the cap tells a file at the cap from a larger one, whatever its size claims.
    const QByteArray bytes = file.read(cap + 1);
    if (bytes.size() > cap) {
        if (error)
            *error = QStringLiteral("The project list \"%1\" is larger than %2 bytes.")
                         .arg(QFileInfo(path).fileName())
                         .arg(cap);
        return std::nullopt;
    }
    return platform::text::decodeFile(bytes);
}

// Calls `take` with each line of `text`: lines end at LF, one CR before it dropped; a last line without
// LF is taken as it stands.
template <typename Take> void forEachLine(QStringView text, Take take) {
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        QStringView line = text.sliced(start, (end < 0 ? text.size() : end) - start);
        // Only a CR right before an LF goes: "a\r\nb\r" gives "a", then "b\r".
        if (end >= 0 && line.endsWith(u'\r'))
            line.chop(1);
        // After a final LF `start` equals the size and the loop ends, so "a\n" gives one line and
        // no empty one after it.
        start = end < 0 ? text.size() : end + 1;
        take(line);
    }
}

} // namespace

std::optional<ProjectList> ProjectList::load(const QString& path, QString* error) {
    const std::optional<QString> text = readListText(path, kMaxFileBytes, error);
    if (!text)
        return std::nullopt;
    return parse(*text);
}

ProjectList ProjectList::parse(QStringView text) {
    ProjectList list;
    forEachLine(text, [&](QStringView line) {
        if (line.isEmpty())
            return;
        // "[Shop]" has 6 characters, so sliced(1, 4) gives "Shop". The size is tested because "["
        // alone would ask sliced for a length of -1.
        if (line.startsWith(u'['))
            list.projects.append({line.size() > 2 ? line.sliced(1, line.size() - 2).toString() : QString(), {}});
        else if (!list.projects.isEmpty())
            list.projects.last().profiles.append(line.toString());
    });
    return list;
}

QByteArray ProjectList::toBytes() const {
    QString text;
    for (const ProjectListEntry& project : projects) {
        text += u'[' + project.name + QStringLiteral("]\r\n");
        for (const QString& profile : project.profiles)
            text += profile + QStringLiteral("\r\n");
    }
    text += QStringLiteral("\r\n");
    return platform::text::encode(text);
}

bool ProjectList::save(const QString& path, QString* error) const {
    return platform::writeFileAtomic(path, toBytes(), error);
}

bool ProjectList::append(const QString& path, const QStringList& lines, QString* error) {
    QByteArray bytes;
    if (QFileInfo::exists(path)) {
        std::optional<QByteArray> old = platform::readFileBytes(path, error);
        if (!old)
            return false;
        // The old bytes are carried over undecoded, so that a trip through text cannot alter them.
        bytes = std::move(*old);
    }
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    text += QStringLiteral("\r\n");
    bytes += platform::text::encode(text);
    return platform::writeFileAtomic(path, bytes, error);
}

std::optional<PreviousProjectList> PreviousProjectList::load(const QString& path, QString* error) {
    const std::optional<QString> text = readListText(path, kMaxFileBytes, error);
    if (!text)
        return std::nullopt;
    PreviousProjectList list = parse(*text);
    // Done here rather than in parse, which thereby works on text alone and needs no file system.
    for (PreviousProject& project : list.projects)
        for (PreviousProfile& profile : project.profiles)
            profile.profileFile =
                platform::resolvePathCaseInsensitive(QString(profile.profileFile).replace(u'\\', u'/'));
    return list;
}

PreviousProjectList PreviousProjectList::parse(QStringView text) {
    PreviousProjectList list;
    forEachLine(text, [&](QStringView line) {
        if (line.startsWith(u'[')) {
            // For "[" alone the length is -1, which mid takes as "to the end", so the name is
            // empty.
            list.projects.append({line.mid(1, line.size() - 2).toString(), line.toString(), {}});
            return;
        }
        if (line.isEmpty() || line.front() < u'0' || line.front() > u'9' || list.projects.isEmpty())
            return;
        const qsizetype equals = line.indexOf(u'=');
        const qsizetype bar = line.indexOf(u'|');
        // `bar` is -1 without a "|", so this test covers that case too. In "1=Shop|a/b" `equals`
        // is 1 and `bar` is 6: the name is the 4 characters from 2, the path starts at 7.
        if (equals < 0 || bar <= equals)
            return;
        list.projects.last().profiles.append(
            {line.sliced(equals + 1, bar - equals - 1).toString(), line.sliced(bar + 1).toString()});
    });
    return list;
}

} // namespace vl
