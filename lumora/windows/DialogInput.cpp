#include "lumora/windows/DialogInput.h"

#include "lumora/engine/Strings.h"
#include "platform/Cp1252.h"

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

// Through the store's own table, so that the text in memory is the text a reload gives.
QString asStored(const QString& text) {
    return platform::cp1252::decode(platform::cp1252::encode(text));
}

} // namespace

void Dialog_CentreOver(QWidget& dialog, const QWidget* owner) {
    if (!owner)
        return;
    const QRect frame = owner->frameGeometry();
    dialog.move(frame.left() + frame.width() / 2 - dialog.width() / 2,
                frame.top() + frame.height() / 2 - dialog.height() / 2);
}

QString Dialog_ReadLine(const QLineEdit* edit, int maxChars, bool trim) {
    QString text = edit->text().left(maxChars);
    text.removeIf(isControl);
    text = asStored(text);
    if (trim)
        Util_Trim(text);
    return text;
}

QString Dialog_ReadText(const QPlainTextEdit* edit, int maxChars) {
    const QString typed = edit->toPlainText();
    QString text;
    text.reserve(qMin<qsizetype>(typed.size() * 2, maxChars));
    for (const QChar c : typed) {
        if (text.size() >= maxChars)
            break;
        if (c == u'\n' || c == QChar(0x2029) || c == QChar(0x2028)) {
            if (text.size() + 2 > maxChars)
                break;
            text += QStringLiteral("\r\n");
        } else if (c == u'\t' || !isControl(c)) {
            text += c;
        }
    }
    return asStored(text);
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
    constexpr std::int64_t kLimit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = qMin(value * 10 + (text[i].unicode() - u'0'), kLimit);
    if (negative)
        return int(qMax(-value, std::int64_t(std::numeric_limits<std::int32_t>::min())));
    return int(qMin(value, std::int64_t(std::numeric_limits<std::int32_t>::max())));
}

} // namespace lumora
