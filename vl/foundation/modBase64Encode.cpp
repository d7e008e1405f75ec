#include "vl/foundation/modBase64Encode.h"

#include "platform/Base64.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeError.h"
#include "vl/foundation/modLog.h"

namespace vl {

namespace {
constexpr qsizetype kPieceLength = 54;
} // namespace

QString Base64EncodeChunk(const QString& chunk) {
    if (!platform::cp1252::canEncode(chunk)) {
        // The text may be a password: the box names the failure, never the character.
        platform::messageBox(platform::RuntimeError(platform::errors::InvalidProcedureCall).description(),
                             platform::vbExclamation, QStringLiteral("Encode"));
        return QString();
    }
    return QString::fromLatin1(platform::base64::encode(platform::cp1252::encode(chunk)));
}

QString Base64Encode(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); i += kPieceLength)
        out += Base64EncodeChunk(text.mid(i, kPieceLength));
    return out;
}

} // namespace vl
