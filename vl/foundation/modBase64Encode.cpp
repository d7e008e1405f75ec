#include "vl/foundation/modBase64Encode.h"

#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeError.h"
#include "vl/foundation/modLog.h"

#include <QByteArray>

namespace vl {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';
constexpr qsizetype kPieceLength = 54;
} // namespace

QString Base64EncodeChunk(const QString& chunk) {
    if (!platform::cp1252::canEncode(chunk)) {
        // The text may be a password: the box names the failure, never the character.
        platform::messageBox(platform::RuntimeError(platform::errors::InvalidProcedureCall).description(),
                             platform::vbExclamation, QStringLiteral("Encode"));
        return QString();
    }
    const QByteArray bytes = platform::cp1252::encode(chunk);
    QString out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (qsizetype i = 0; i < bytes.size(); i += 3) {
        const unsigned b1 = static_cast<unsigned char>(bytes[i]);
        const bool has2 = i + 1 < bytes.size(), has3 = i + 2 < bytes.size();
        const unsigned b2 = has2 ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        const unsigned b3 = has3 ? static_cast<unsigned char>(bytes[i + 2]) : 0;
        out += QLatin1Char(kAlphabet[b1 >> 2]);
        out += QLatin1Char(kAlphabet[((b1 & 0x03) << 4) | (b2 >> 4)]);
        out += QLatin1Char(has2 ? kAlphabet[((b2 & 0x0F) << 2) | (b3 >> 6)] : kPad);
        out += QLatin1Char(has3 ? kAlphabet[b3 & 0x3F] : kPad);
    }
    return out;
}

QString Base64Encode(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); i += kPieceLength)
        out += Base64EncodeChunk(text.mid(i, kPieceLength));
    return out;
}

} // namespace vl
