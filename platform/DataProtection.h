#pragma once

#include <QString>

// Per-user data protection for secrets kept at rest (stored passwords). A protected text is the
// marker kProtectedMarker followed by the Base64 of nonce (12 bytes) | AES-256-GCM ciphertext of the
// text's UTF-8 | tag (16 bytes). The key is 32 random bytes in "<root>/protect.key", readable by the
// user alone and created on first use; a value protected under another user's or machine's key
// cannot be read back and unprotects to "".
namespace platform {

// The most bytes (UTF-8) a password may take for its protected form to stay within a 559-character value:
// 127 characters of the Basic Multilingual Plane, fewer of those beyond it.
inline constexpr int kMaxProtectedPasswordBytes = 127 * 3;

// Starts every protected text; printable ASCII that no ordinary password begins with, short enough
// that a protected 127-character password stays within a 559-character value.
inline constexpr char kProtectedMarker[] = "{DP1}";

// The protected form of `plain`, creating the key file when there is none. "" on failure (the key
// file cannot be created or read, or has the wrong size), with `error` saying why; the key file is
// never replaced.
QString protectText(const QString& plain, QString* error = nullptr);

// The plain text of a protected text; "" when it is not protected, damaged, truncated, protected
// under another key or when the key file is missing or unreadable.
QString unprotectText(const QString& stored);

// True when `text` starts with the marker.
bool isProtectedText(const QString& text);

} // namespace platform
