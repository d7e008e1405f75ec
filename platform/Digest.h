#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace platform {

// The SHA-256 of `bytes` (32 bytes), by the cryptography library when it can be loaded, else by Qt's own.
QByteArray sha256(QByteArrayView bytes);

} // namespace platform
