#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace quilk {

// Text forms in which a digest can be asked for, by their numeric id.
inline constexpr int TStringFormat_MIME64 = 0x1064; // Base64 (platform/Base64.h): "=" padding, no line breaks

// SHA-1 (FIPS 180-1). Create, Init, Calc as often as needed, Done, then read the digest. The byte count
// is 32 bits wide and the length field is that count times 8 modulo 2^32: the standard digest for every
// message below 512 MiB, and the same digest as always for longer ones.
class THash_SHA1 {
public:
    static constexpr int DigestSize = 20;

    THash_SHA1() = default;
    THash_SHA1(const THash_SHA1&) = delete;
    THash_SHA1& operator=(const THash_SHA1&) = delete;
    // Clears the digest memory.
    ~THash_SHA1();

    void Init();
    // Feeds `count` bytes; a count of 0 or less does nothing.
    void Calc(const void* data, qint64 count);
    void Calc(QByteArrayView bytes) { Calc(bytes.data(), bytes.size()); }
    // Pads and finishes; the state then holds the digest.
    void Done();

    // The 20 digest bytes after Done.
    QByteArray Digest() const;
    // The digest as text in the form `format`; "" for a form that is not known.
    QString DigestStr(int format) const;

private:
    void transform(const quint8* block);

    quint32 m_state[5] = {};
    quint8 m_buffer[64] = {};
    quint32 m_count = 0;
};

} // namespace quilk
