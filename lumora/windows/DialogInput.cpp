/*
 * Moves values between the dialogs' edits and the stores, and places a dialog over its owner. The
 * functions keep no state and do not depend on each other, but Dialog_ReadText and Dialog_ShowText
 * are a pair: the one turns line ends into CR LF, the other turns them back for the edit.
 */
#include "lumora/windows/DialogInput.h"

#include "lumora/engine/Strings.h"
#include "platform/Text.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <limits>

namespace lumora {

namespace {

bool isControl(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

} // namespace

void Dialog_CentreOver(QWidget& dialog, const QWidget* owner) {
    if (!owner)
        return;
    const QRect frame = owner->frameGeometry();
    // The owner counts with its window frame, the dialog without its own. An owner at 100 that is
    // 800 wide puts a dialog of 300 at 100 + 400 - 150 = 350.
    dialog.move(frame.left() + frame.width() / 2 - dialog.width() / 2,
                frame.top() + frame.height() / 2 - dialog.height() / 2);
}

QString Dialog_ReadLine(const QLineEdit* edit, int maxBytes, bool trim) {
    // The cut comes before the removal, so control characters and outer blanks use up room
    // although they are dropped afterwards.
    QString text = platform::text::cutToBytes(edit->text(), maxBytes);
    text.removeIf(isControl);
    if (trim)
        Util_Trim(text);
    return text;
}

QString Dialog_ReadText(const QPlainTextEdit* edit, int maxBytes) {
    const QString typed = edit->toPlainText();
    QString text;
    text.reserve(qMin<qsizetype>(typed.size() * 2, maxBytes));
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < typed.size() && bytes < maxBytes; ++i) {
        const QChar c = typed[i];
        if (c == u'\n' || c == QChar(0x2029) || c == QChar(0x2028)) {
            // CR and LF go in together or not at all; with one byte left the text ends here.
            if (bytes + 2 > maxBytes)
                break;
            text += QStringLiteral("\r\n");
            bytes += 2;
            continue;
        }
        if (c != u'\t' && isControl(c))
            continue;
        // A character of two units is kept whole or not at all.
        const qsizetype units = c.isHighSurrogate() && i + 1 < typed.size() && typed[i + 1].isLowSurrogate() ? 2 : 1;
        const qsizetype width = platform::text::encodedSize(QStringView(typed).sliced(i, units));
        if (bytes + width > maxBytes)
            break;
        text += QStringView(typed).sliced(i, units);
        bytes += width;
        // The loop's own ++i steps over one unit, this over the second of a pair.
        i += units - 1;
    }
    return text;
}

void Dialog_ShowText(QPlainTextEdit* edit, const QString& stored) {
    QString text = stored;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    edit->setPlainText(text);
}

int Dialog_ReadNumber(const QLineEdit* edit, int maxChars) {
    const QString text = edit->text().left(maxChars);
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::int64_t value = 0;
    // One above the largest int, so that -2147483648 can still be reached. Holding the value here
    // after each digit keeps value * 10 + 9 far inside 64 bits: "99999999999" gives 2147483647.
    constexpr std::int64_t kLimit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = qMin(value * 10 + (text[i].unicode() - u'0'), kLimit);
    if (negative)
        return int(qMax(-value, std::int64_t(std::numeric_limits<std::int32_t>::min())));
    return int(qMin(value, std::int64_t(std::numeric_limits<std::int32_t>::max())));
}

} // namespace lumora
