#pragma once

#include <QString>

// Base64 (platform/Base64.h) of a text: its characters are taken as their bytes in the text table
// (platform/Text.h, UTF-8).
namespace vl {

// The empty text for an empty input; one line however long the text.
QString Base64Encode(const QString& text);

// One piece of a text (callers pass at most 54 characters), padded with "=".
QString Base64EncodeChunk(const QString& chunk);

} // namespace vl
