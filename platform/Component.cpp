/*
 * Converts GUIDs to and from their braced text and manages the malloc-owned texts that cross a
 * component boundary. A ComText made by allocText ends in exactly one freeText or takeText, both
 * of which leave it empty.
 */
#include "platform/Component.h"

#include <cstdlib>
#include <cstring>

namespace platform::com {

QString guidToString(const Guid& guid) {
    QString text = QStringLiteral("{%1-%2-%3-")
                       .arg(guid.data1, 8, 16, QLatin1Char('0'))
                       .arg(guid.data2, 4, 16, QLatin1Char('0'))
                       .arg(guid.data3, 4, 16, QLatin1Char('0'));
    // The first two bytes of data4 form the fourth group, the other six the last.
    for (int i = 0; i < 8; ++i) {
        if (i == 2)
            text += QLatin1Char('-');
        text += QStringLiteral("%1").arg(guid.data4[i], 2, 16, QLatin1Char('0'));
    }
    text += QLatin1Char('}');
    return text.toUpper();
}

std::optional<Guid> guidFromString(QStringView text) {
    if (text.size() != 38)
        return std::nullopt;
    char bytes[39] = {};
    for (int i = 0; i < 38; ++i) {
        const QChar c = text.at(i);
        // Checked before narrowing: U+0130 would otherwise shrink to 0x30 and pass as the digit
        // "0".
        if (c.unicode() > 0x7f)
            return std::nullopt;
        bytes[i] = char(c.unicode());
    }
    if (bytes[0] != '{' || bytes[37] != '}')
        return std::nullopt;
    // Checking every position here keeps makeGuid from throwing.
    for (int i = 1; i < 37; ++i) {
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? bytes[i] != '-' : detail::hexDigit(bytes[i]) < 0)
            return std::nullopt;
    }
    return makeGuid(bytes);
}

ComText allocText(QStringView text) {
    ComText result;
    if (text.isEmpty())
        return result;
    auto* data = static_cast<char16_t*>(std::malloc(sizeof(char16_t) * size_t(text.size())));
    if (!data)
        return result;
    // No terminating zero is written; only `length` tells where the text ends.
    std::memcpy(data, text.utf16(), sizeof(char16_t) * size_t(text.size()));
    result.data = data;
    result.length = quint32(text.size());
    return result;
}

void freeText(ComText& text) {
    std::free(text.data);
    text = {};
}

QString takeText(ComText& text) {
    // fromUtf16 makes a copy, so the buffer can be freed next.
    const QString result = text.data ? QString::fromUtf16(text.data, qsizetype(text.length)) : QString();
    freeText(text);
    return result;
}

} // namespace platform::com
