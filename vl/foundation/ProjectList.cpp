#include "vl/foundation/ProjectList.h"

#include "platform/Cp1252.h"
#include "platform/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <utility>

namespace vl {

std::optional<ProjectList> ProjectList::load(const QString& path, QString* error) {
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
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) {
        if (error)
            *error = QStringLiteral("The project list \"%1\" is larger than %2 bytes.")
                         .arg(QFileInfo(path).fileName())
                         .arg(kMaxFileBytes);
        return std::nullopt;
    }
    return parse(platform::cp1252::decode(bytes));
}

// Lines end at LF, one CR before it dropped; a last line without LF is taken as it stands.
ProjectList ProjectList::parse(QStringView text) {
    ProjectList list;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        QStringView line = text.sliced(start, (end < 0 ? text.size() : end) - start);
        if (end >= 0 && line.endsWith(u'\r'))
            line.chop(1);
        start = end < 0 ? text.size() : end + 1;
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'['))
            list.projects.append({line.size() > 2 ? line.sliced(1, line.size() - 2).toString() : QString(), {}});
        else if (!list.projects.isEmpty())
            list.projects.last().profiles.append(line.toString());
    }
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
    return platform::cp1252::encode(text);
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
        bytes = std::move(*old);
    }
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    text += QStringLiteral("\r\n");
    bytes += platform::cp1252::encode(text);
    return platform::writeFileAtomic(path, bytes, error);
}

} // namespace vl
