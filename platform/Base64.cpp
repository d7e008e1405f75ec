/*
 * Turns bytes into Base64 text and back. Encoding sizes its result first and fills it three bytes
 * at a time, then handles a remainder of one or two bytes. Decoding has one core, decodeInto,
 * which writes to memory the caller has sized; decodeAppend provides that room and trims it
 * afterwards, and decode is an append to an empty array. Both directions pack a group into a
 * 24-bit value and share one alphabet, from which the decoding table is built at compile time.
 */
#include "platform/Base64.h"

#include <array>
#include <cstdint>

namespace platform::base64 {

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of each byte; 0 for every byte outside the alphabet, "=" among them.
constexpr std::array<std::uint8_t, 256> makeBase64DecodeTable() {
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 64; ++i)
        table[std::uint8_t(kBase64Alphabet[i])] = std::uint8_t(i);
    return table;
}

constexpr std::array<std::uint8_t, 256> kBase64DecodeTable = makeBase64DecodeTable();

} // namespace

QByteArray encode(QByteArrayView bytes) {
    QByteArray out;
    if (bytes.isEmpty())
        return out;
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.resize((bytes.size() + 2) / 3 * 4);
    char* o = out.data();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    qsizetype i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = (std::uint32_t(in[i]) << 16) | (std::uint32_t(in[i + 1]) << 8) | in[i + 2];
        *o++ = kBase64Alphabet[(v >> 18) & 63];
        *o++ = kBase64Alphabet[(v >> 12) & 63];
        *o++ = kBase64Alphabet[(v >> 6) & 63];
        *o++ = kBase64Alphabet[v & 63];
    }
    const qsizetype rest = bytes.size() - i;
    if (rest > 0) {
        // Missing bytes count as zero bits. The single byte 0x41 gives 0x410000, whose first two
        // sextets are both 16, so the text is "QQ==".
        const std::uint32_t v = (std::uint32_t(in[i]) << 16) | (rest == 2 ? std::uint32_t(in[i + 1]) << 8 : 0);
        *o++ = kBase64Alphabet[(v >> 18) & 63];
        *o++ = kBase64Alphabet[(v >> 12) & 63];
        *o++ = rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
    return out;
}

char* decodeInto(char* o, QByteArrayView text) {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const qsizetype n = text.size();
    const auto& table = kBase64DecodeTable;
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        const std::uint32_t v = (std::uint32_t(table[in[i]]) << 18) | (std::uint32_t(table[in[i + 1]]) << 12) |
                                (std::uint32_t(table[in[i + 2]]) << 6) | table[in[i + 3]];
        // Counted from the characters themselves, because the table gives "=" the same 0 as "A".
        const int pads = (in[i] == '=') + (in[i + 1] == '=') + (in[i + 2] == '=') + (in[i + 3] == '=');
        if (pads == 0) {
            *o++ = char(v >> 16);
            *o++ = char(v >> 8);
            *o++ = char(v);
            continue;
        }
        const char b[3] = {char(v >> 16), char(v >> 8), char(v)};
        // With four "=" the bound is -1 and the group writes nothing.
        for (int k = 0; k < 3 - pads; ++k)
            *o++ = b[k];
    }
    if (i < n) {
        // A short last group is completed with characters worth 0.
        std::uint32_t v = 0;
        int pads = 0;
        for (int k = 0; k < 4; ++k) {
            std::uint32_t d = 0;
            if (i + k < n) {
                pads += in[i + k] == '=';
                d = table[in[i + k]];
            }
            // Always four shifts, so the digits present stay at the top: an unpadded "QQ" becomes
            // 0x410000 and, having no "=", yields three bytes, 0x41 and two zeros.
            v = (v << 6) | d;
        }
        const char b[3] = {char(v >> 16), char(v >> 8), char(v)};
        for (int k = 0; k < 3 - pads; ++k)
            *o++ = b[k];
    }
    return o;
}

qsizetype decodeAppend(QByteArray& out, QByteArrayView text) {
    const qsizetype start = out.size();
    // Room for the largest result decodeInto can write. The resize may move the buffer, so `text`
    // must not view the bytes of `out` itself.
    out.resize(start + (text.size() + 3) / 4 * 3);
    const char* end = decodeInto(out.data() + start, text);
    out.resize(end - out.constData());
    return out.size() - start;
}

QByteArray decode(QByteArrayView text) {
    QByteArray out;
    decodeAppend(out, text);
    return out;
}

} // namespace platform::base64
