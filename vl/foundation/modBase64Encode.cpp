#include "vl/foundation/modBase64Encode.h"

#include "platform/Base64.h"
#include "platform/Text.h"

namespace vl {

QString Base64EncodeChunk(const QString& chunk) {
    return QString::fromLatin1(platform::base64::encode(platform::text::encode(chunk)));
}

QString Base64Encode(const QString& text) {
    // Encoded whole: pieces of characters would pad in the middle, as a character may take several bytes.
    return Base64EncodeChunk(text);
}

} // namespace vl
