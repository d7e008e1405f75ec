#pragma once

#include <QByteArray>
#include <QList>
#include <QtEndian>

// The bytes of a mono 16-bit PCM wave file: the programs' sounds are made as such files by our tools.
namespace platform {

inline QByteArray monoPcm16Wave(const QList<qint16>& samples, quint32 rate) {
    const quint32 dataBytes = quint32(samples.size() * 2);
    QByteArray out;
    const auto u32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    const auto u16 = [&out](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    out.append("RIFF");
    u32(36 + dataBytes);
    out.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // one channel
    u32(rate);
    u32(rate * 2); // bytes per second
    u16(2);        // bytes per sample
    u16(16);       // bits per sample
    out.append("data");
    u32(dataBytes);
    for (qint16 s : samples)
        u16(quint16(s));
    return out;
}

} // namespace platform
