/*
 * Makes a program the desktop's handler of "mailto:" links and tells whether it is that already.
 * Two files carry the setting: a desktop entry, rewritten whole, and mimeapps.list, which is read
 * into lines, edited and written back. A query goes through readList and defaultIn for one list
 * after the other until a list gives a value. A registration writes the entry first and stops if
 * that fails, so the list is not pointed at an entry that could not be written.
 */
#include "lumora/windows/DefaultClient.h"

#include "platform/Folders.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>

namespace lumora {

namespace {

constexpr char kDefaultSection[] = "[Default Applications]";
// A mimeapps.list larger than this is not one the desktop wrote: it is neither read nor rewritten.
constexpr qint64 kMaxListBytes = 1024 * 1024;

QString configHome() {
    const QString set = qEnvironmentVariable("XDG_CONFIG_HOME");
    return set.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : set;
}

// A file that does not exist succeeds and leaves `lines` as passed in, so a first registration can
// start from an empty list. False means that a list is there but was not read; DefaultClient_Write
// must then stop, or it would replace the user's other defaults with its own line.
bool readList(const QString& path, QStringList& lines) {
    QFile file(path);
    if (!file.exists())
        return true;
    if (file.size() > kMaxListBytes || !file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    lines = text.split(u'\n');
    // "a\n" splits into "a" and "". The empty tail goes, because the writer ends the text with a
    // line feed itself and would otherwise add a blank line on each pass.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return true;
}

// The value of the mailto key in the default section; "" when there is none.
QString defaultIn(const QStringList& lines) {
    bool inSection = false;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inSection = line == QLatin1StringView(kDefaultSection);
            continue;
        }
        if (!inSection)
            continue;
        // A line that starts with "=" has no key and is passed over.
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && line.left(equals).trimmed() == QLatin1StringView(kMailtoMimeType))
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

// Exec= quoting: the path in double quotes with its reserved characters escaped.
QString quotedExec(const QString& program) {
    QString quoted;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return u'"' + quoted + u'"';
}

// The steps stop at the first failure, so commit is reached only after the file took every byte.
// `error` may be null.
bool writeText(const QString& path, const QString& text, QString* error) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    platform::SaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

} // namespace

QString DefaultClient_DesktopEntryPath() {
    return platform::programsFolder() + u'/' + QString::fromLatin1(kDesktopEntryId);
}

QString DefaultClient_MimeAppsPath() {
    return configHome() + QStringLiteral("/mimeapps.list");
}

// A list that cannot be read, or whose mailto key has an empty value, does not end the search: the
// next one is asked.
QString DefaultClient_CurrentHandler() {
    for (const QString& path :
         {DefaultClient_MimeAppsPath(), platform::programsFolder() + QStringLiteral("/mimeapps.list")}) {
        QStringList lines;
        if (!readList(path, lines))
            continue;
        const QString value = defaultIn(lines);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

bool DefaultClient_IsDefault() {
    // The first entry named is the one the desktop opens.
    const QString first = DefaultClient_CurrentHandler().section(u';', 0, 0).trimmed();
    return first == QLatin1StringView(kDesktopEntryId);
}

bool DefaultClient_Write(const QString& program, QString* error) {
    // arg() fills %1 only; %u is no numbered marker and stays in the file, where the desktop puts
    // the link.
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Lumora Email\n"
                                         "Comment=Send and receive email\n"
                                         "Exec=%1 %u\n"
                                         "MimeType=x-scheme-handler/mailto;\n"
                                         "Categories=Network;Email;\n"
                                         "Terminal=false\n")
                              .arg(quotedExec(program));
    if (!writeText(DefaultClient_DesktopEntryPath(), entry, error))
        return false;

    const QString path = DefaultClient_MimeAppsPath();
    QStringList lines;
    if (!readList(path, lines)) {
        if (error)
            *error = path + QStringLiteral(": cannot be read");
        return false;
    }
    const QString keyLine = QString::fromLatin1(kMailtoMimeType) + u'=' + QString::fromLatin1(kDesktopEntryId) + u';';
    qsizetype sectionAt = -1;
    // lines.size() stands for "section still open"; the next header of whatever name sets the real
    // end. A second default section further down is therefore left as it is. That does no harm to
    // the query, since defaultIn meets the first section's key before it.
    qsizetype sectionEnd = lines.size();
    bool replaced = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(u'[')) {
            if (sectionAt >= 0 && sectionEnd == lines.size())
                sectionEnd = i;
            if (line == QLatin1StringView(kDefaultSection) && sectionAt < 0)
                sectionAt = i;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (sectionAt >= 0 && sectionEnd == lines.size() && equals > 0 &&
            line.left(equals).trimmed() == QLatin1StringView(kMailtoMimeType)) {
            // The whole value is replaced, so "a.desktop;b.desktop;" becomes this program's id
            // alone. The loop goes on, and a repeated key in the same section is rewritten too.
            lines[i] = keyLine;
            replaced = true;
        }
    }
    if (!replaced) {
        if (sectionAt < 0) {
            if (!lines.isEmpty() && !lines.last().isEmpty())
                lines.append(QString());
            lines.append(QString::fromLatin1(kDefaultSection));
            lines.append(keyLine);
        } else {
            lines.insert(sectionAt + 1, keyLine);
        }
    }
    // When this write fails, the desktop entry written above stays on disk.
    return writeText(path, lines.join(u'\n') + u'\n', error);
}

} // namespace lumora
