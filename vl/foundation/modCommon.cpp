/*
 * Reshapes and checks texts, paths and file names, and opens a file or address with the desktop's
 * own program. The text functions keep nothing between calls, so their order is free. ShellOpen
 * hands both kinds of failure, the immediate and the later one, to ReportNotOpened.
 */
#include "vl/foundation/modCommon.h"

#include "platform/Conversion.h"
#include "platform/MessageBox.h"
#include "platform/MousePointer.h"
#include "platform/Shell.h"
#include "vl/foundation/modGlobals.h"

namespace vl {

QString FlattenLineBreaks(const QString& text) {
    // Six passes in this order; each one a left-to-right replacement without overlaps.
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Eleven blanks show the limit: 4+4+3 shrink to 1+1+3 = 5, then 3+2 to 1+2 = 3, then 2+1 to
    // two.
    s.replace(QLatin1String("    "), QLatin1String(" "));
    s.replace(QLatin1String("   "), QLatin1String(" "));
    s.replace(QLatin1String("  "), QLatin1String(" "));
    return s;
}

QString StripWWW(const QString& text) {
    const QString trimmed = platform::Trim(text);
    if (trimmed.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return trimmed.mid(4);
    return trimmed;
}

QString ParseString(const QString& text, const QString& separator, int field) {
    if (separator.isEmpty())
        return text;
    QString rest = text;
    // Each turn cuts off one leading field. Field 2 of "a;b;c" leaves "b;c" here and "b" below;
    // field 4 runs out of separators and gives the empty text.
    for (int i = 1; i < field; ++i) {
        const qsizetype at = rest.indexOf(separator, 0, Qt::CaseInsensitive);
        if (at < 0)
            return QString();
        rest = rest.mid(at + 1);
    }
    const qsizetype at = rest.indexOf(separator, 0, Qt::CaseInsensitive);
    return at < 0 ? rest : rest.left(at);
}

QString GetFileNameFromPath(const QString& path) {
    // A separator that is absent counts as -1, so the larger index is the last separator of either
    // kind.
    const qsizetype at = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return at < 0 ? path : path.mid(at + 1);
}

QString AppendPath(const QString& folder, const QString& name) {
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder + name;
    return folder + u'/' + name;
}

bool IsValidFileName(const QString& name) {
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (const QChar c : name)
        if (forbidden.contains(c))
            return false;
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.startsWith(u'['))
        return false;
    return true;
}

void ReportNotOpened(const QString& pathOrUrl, const QString& reason) {
    // Both values go in through one arg call, so a "%2F" inside the address is not taken for the
    // second placeholder.
    platform::messageBox(QStringLiteral("'%1' could not be opened: %2.\r\n\r\nOpen it yourself, or install a web "
                                        "browser or a program for this kind of file.")
                             .arg(pathOrUrl, reason),
                         platform::vbExclamation, QString::fromLatin1(kAppTitle));
}

int ShellOpen(const QString& pathOrUrl, int showCommand) {
    Q_UNUSED(showCommand);
    platform::setMousePointer(platform::vbHourglass);
    QString error;
    // The callback holds its own copy of the address because it may run after this function has
    // returned.
    const bool ok = platform::openDocument(pathOrUrl, &error,
                                           [pathOrUrl](const QString& reason) { ReportNotOpened(pathOrUrl, reason); });
    platform::setMousePointer(platform::vbDefault);
    if (!ok)
        ReportNotOpened(pathOrUrl, error);
    return ok ? 1 : 0;
}

} // namespace vl
