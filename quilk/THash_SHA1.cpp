/*
 * Computes SHA-1 over data that arrives in pieces of any size. Calc collects bytes in a 64-byte
 * buffer and passes each full block to transform, which mixes it into the five state words; Done
 * adds the padding and the length. Init must come before the first Calc, and the digest is read
 * only after Done. Buffers that held message or digest bytes are wiped after use.
 */
#include "quilk/THash_SHA1.h"

#include "platform/Base64.h"

#include <cstring>

namespace quilk {

namespace {

inline quint32 rol(quint32 x, int n) {
    // n must lie in 1 to 31, as a shift by 32 is undefined; the callers use 1, 5 and 30.
    return (x << n) | (x >> (32 - n));
}

inline quint32 loadBigEndian(const quint8* p) {
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

inline void storeBigEndian(quint8* p, quint32 v) {
    p[0] = quint8(v >> 24);
    p[1] = quint8(v >> 16);
    p[2] = quint8(v >> 8);
    p[3] = quint8(v);
}

// Clearing memory that is about to be released: the compiler may not drop these writes.
void wipe(void* p, size_t n) {
    volatile auto* bytes = static_cast<volatile quint8*>(p);
    while (n--)
        *bytes++ = 0;
}

} // namespace

THash_SHA1::~THash_SHA1() {
    wipe(m_state, sizeof m_state);
    wipe(m_buffer, sizeof m_buffer);
}

// Also makes the object ready for another message after Done, which leaves m_count as it was.
void THash_SHA1::Init() {
    m_state[0] = 0x67452301;
    m_state[1] = 0xEFCDAB89;
    m_state[2] = 0x98BADCFE;
    m_state[3] = 0x10325476;
    m_state[4] = 0xC3D2E1F0;
    std::memset(m_buffer, 0, sizeof m_buffer);
    m_count = 0;
}

void THash_SHA1::Calc(const void* data, qint64 count) {
    if (count <= 0)
        return;
    const auto* p = static_cast<const quint8*>(data);
    // The bytes waiting in the buffer follow from the count alone. After 100 bytes 36 wait; 60
    // more first fill the block with 28, and the last 32 wait again.
    quint32 used = m_count % 64;
    m_count += quint32(count); // modulo 2^32 by design
    if (used) {
        const quint32 take = quint32(qMin<qint64>(64 - used, count));
        std::memcpy(m_buffer + used, p, take);
        p += take;
        count -= take;
        used += take;
        if (used < 64)
            return;
        transform(m_buffer);
    }
    for (; count >= 64; count -= 64, p += 64)
        transform(p);
    // The buffer is empty at this point, so the rest goes to its start.
    if (count > 0)
        std::memcpy(m_buffer, p, size_t(count));
}

void THash_SHA1::Done() {
    const quint32 used = m_count % 64;
    // There is always room for this byte, since a full buffer is transformed at once and used is
    // at most 63.
    m_buffer[used] = 0x80;
    std::memset(m_buffer + used + 1, 0, 64 - used - 1);
    // The length takes the last 8 bytes. With 55 bytes waiting, the 0x80 lands at 55 and the
    // length still fits; with 56 it does not, and a second block carries it.
    if (used >= 56) {
        transform(m_buffer);
        std::memset(m_buffer, 0, 64);
    }
    const quint32 bits = m_count * 8u; // the low word; the high word stays 0
    storeBigEndian(m_buffer + 60, bits);
    transform(m_buffer);
    std::memset(m_buffer, 0, sizeof m_buffer);
}

QByteArray THash_SHA1::Digest() const {
    QByteArray digest(DigestSize, '\0');
    for (int i = 0; i < 5; ++i)
        storeBigEndian(reinterpret_cast<quint8*>(digest.data()) + 4 * i, m_state[i]);
    return digest;
}

QString THash_SHA1::DigestStr(int format) const {
    if (format != TStringFormat_MIME64)
        return {};
    QByteArray digest = Digest();
    QByteArray encoded = platform::base64::encode(digest);
    const QString text = QString::fromLatin1(encoded);
    // Clears the working copies, so that only the returned text still holds the digest.
    wipe(digest.data(), size_t(digest.size()));
    wipe(encoded.data(), size_t(encoded.size()));
    return text;
}

// The 80 steps written out: five at a time with the working variables rotated, no loop.
#define SHA1_F1(b, c, d) (((b) & ((c) ^ (d))) ^ (d))
#define SHA1_F2(b, c, d) ((b) ^ (c) ^ (d))
#define SHA1_F3(b, c, d) ((((b) | (c)) & (d)) | ((b) & (c)))
// Keeps just the last 16 schedule words in a ring: step 16 combines words 13, 8, 2 and 0 and
// overwrites word 0. Each step must therefore use this once, and in order.
#define SHA1_W(i)                                                                                                      \
    ((i) < 16 ? w[(i)&15]                                                                                              \
              : (w[(i)&15] = rol(w[((i) + 13) & 15] ^ w[((i) + 8) & 15] ^ w[((i) + 2) & 15] ^ w[(i)&15], 1)))
#define SHA1_STEP(a, b, c, d, e, F, K, i)                                                                              \
    e += rol(a, 5) + F(b, c, d) + K + SHA1_W(i);                                                                       \
    b = rol(b, 30);
// Instead of moving five values after each step, the names change places. After five steps they
// are back where they began, so the next group can follow directly.
#define SHA1_FIVE(F, K, i)                                                                                             \
    SHA1_STEP(a, b, c, d, e, F, K, i)                                                                                  \
    SHA1_STEP(e, a, b, c, d, F, K, i + 1)                                                                              \
    SHA1_STEP(d, e, a, b, c, F, K, i + 2)                                                                              \
    SHA1_STEP(c, d, e, a, b, F, K, i + 3)                                                                              \
    SHA1_STEP(b, c, d, e, a, F, K, i + 4)

// Reads 64 bytes from block, one at a time, so the caller's data needs no alignment.
void THash_SHA1::transform(const quint8* block) {
    quint32 w[16];
    for (int i = 0; i < 16; ++i)
        w[i] = loadBigEndian(block + 4 * i);
    quint32 a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3], e = m_state[4];

    SHA1_FIVE(SHA1_F1, 0x5A827999u, 0)
    SHA1_FIVE(SHA1_F1, 0x5A827999u, 5)
    SHA1_FIVE(SHA1_F1, 0x5A827999u, 10)
    SHA1_FIVE(SHA1_F1, 0x5A827999u, 15)
    SHA1_FIVE(SHA1_F2, 0x6ED9EBA1u, 20)
    SHA1_FIVE(SHA1_F2, 0x6ED9EBA1u, 25)
    SHA1_FIVE(SHA1_F2, 0x6ED9EBA1u, 30)
    SHA1_FIVE(SHA1_F2, 0x6ED9EBA1u, 35)
    SHA1_FIVE(SHA1_F3, 0x8F1BBCDCu, 40)
    SHA1_FIVE(SHA1_F3, 0x8F1BBCDCu, 45)
    SHA1_FIVE(SHA1_F3, 0x8F1BBCDCu, 50)
    SHA1_FIVE(SHA1_F3, 0x8F1BBCDCu, 55)
    SHA1_FIVE(SHA1_F2, 0xCA62C1D6u, 60)
    SHA1_FIVE(SHA1_F2, 0xCA62C1D6u, 65)
    SHA1_FIVE(SHA1_F2, 0xCA62C1D6u, 70)
    SHA1_FIVE(SHA1_F2, 0xCA62C1D6u, 75)

    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
    m_state[4] += e;
    wipe(w, sizeof w);
}

#undef SHA1_FIVE
#undef SHA1_STEP
#undef SHA1_W
#undef SHA1_F3
#undef SHA1_F2
#undef SHA1_F1

} // namespace quilk
