/*
 * Replaces macros in one pass from left to right, copying the plain text between them.
 */
#include "kit/player/QzMacros.h"

namespace kit {

QString ExpandMacroText(const QString& text, const MacroResolver& resolve) {
    static const QString open = QStringLiteral("<_");
    static const QString close = QStringLiteral("_>");
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = text.indexOf(open, from);
        if (start < 0)
            break;
        const qsizetype end = text.indexOf(close, from);
        if (end < 0 || end < start)
            break;
        // "<_>" shares its underscore: an empty name, removed like any other macro.
        const QString name = end > start + 2 ? text.mid(start + 2, end - start - 2) : QString();
        result += QStringView(text).mid(from, start - from);
        if (resolve)
            result += resolve(name);
        // For "<_state_>" start is 0 and end is 7, so the name is the 5 characters from 2 and the
        // search goes on at 9.
        from = end + 2;
    }
    result += QStringView(text).mid(from);
    return result;
}

} // namespace kit
