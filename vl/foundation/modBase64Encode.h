#pragma once

#include <QString>

// Base64 (platform/Base64.h) of a text: its characters are taken as their Windows-1252 bytes, encoded a
// piece at a time so that a character outside the code page costs only its piece.
namespace vl {

// The empty text for an empty input. The text is encoded in pieces of 54 characters (72 characters of
// output each); a piece holding a character outside Windows-1252 is logged and contributes nothing.
QString Base64Encode(const QString& text);

// One piece (callers pass at most 54 characters), padded with "=". A character outside
// Windows-1252 makes the whole piece fail: the failure is logged and the result is empty.
QString Base64EncodeChunk(const QString& chunk);

} // namespace vl
