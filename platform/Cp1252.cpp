#include "platform/Cp1252.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace platform::cp1252 {

namespace {

// 0x80..0x9F. The five bytes the code page leaves undefined map to the C1 control of the same number,
// so that every byte survives a decode and encode.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QChar decodeByte(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F)
        return QChar(kHigh[b - 0x80]);
    return QChar(char16_t(b));
}

char encodeChar(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return char(u);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == u)
            return char(0x80 + i);
    return '?';
}

QByteArray encode(QStringView text) {
    // Written in place: pages of megabytes pass through here, and an append per byte is slow.
    QByteArray out(text.size(), Qt::Uninitialized);
    char* d = out.data();
    // ASCII, most of any text, is copied sixteen characters at a time; the rest goes through the table.
    const char16_t* s = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    qsizetype n = 0;
    while (i < size) {
        if (i + 16 <= size) {
            char16_t any = 0;
            for (int k = 0; k < 16; ++k)
                any |= s[i + k];
            if (any < 0x80) {
                for (int k = 0; k < 16; ++k)
                    d[n + k] = char(s[i + k]);
                i += 16;
                n += 16;
                continue;
            }
        }
        for (const qsizetype end = std::min(size, i + 16); i < end; ++i) {
            const QChar c = text[i];
            // A surrogate pair is one character outside the table: one '?', not two.
            if (c.isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate())
                ++i;
            d[n++] = encodeChar(c);
        }
    }
    out.truncate(n);
    return out;
}

QString decode(QByteArrayView bytes) {
    QString out;
    appendDecoded(out, bytes);
    return out;
}

void appendDecoded(QString& out, QByteArrayView bytes) {
    // The page is ISO 8859-1 but for 0x80 to 0x9F: the bytes go in as Latin-1 at once and those few are
    // mended. They are looked for first, eight bytes at a time, as most text has none: a byte is one when
    // its top bit is set and the two below are clear.
    const qsizetype old = out.size();
    out.append(QLatin1StringView(bytes.data(), bytes.size()));
    const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    bool any = false;
    for (; i + 8 <= n && !any; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s + i, 8);
        any = (w & ~(w << 1) & ~(w << 2) & 0x8080808080808080ULL) != 0;
    }
    for (; i < n && !any; ++i)
        any = std::uint8_t(s[i] - 0x80) < 0x20;
    if (!any)
        return;
    QChar* d = out.data() + old;
    for (qsizetype k = 0; k < n; ++k)
        if (std::uint8_t(s[k] - 0x80) < 0x20)
            d[k] = decodeByte(s[k]);
}

bool canEncode(QStringView text) {
    for (const QChar c : text)
        if (encodeChar(c) == '?' && c != u'?')
            return false;
    return true;
}

} // namespace platform::cp1252
