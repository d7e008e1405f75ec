#pragma once

#include "platform/TextFile.h"

#include <QString>
#include <cerrno>
#include <functional>

namespace orvel::test {

// While it lives, every whole-file write (of the files `hit` picks; all when none) fails as on a full disk:
// the new copy cannot be made durable (ENOSPC), so the write gives up and the old file stays.
class FullDisk {
public:
    explicit FullDisk(std::function<bool(const QString& path)> hit = {}) {
        platform::setSyncFault([hit = std::move(hit)](platform::SyncKind kind, const QString& path) {
            return kind == platform::SyncKind::File && (!hit || hit(path)) ? ENOSPC : 0;
        });
    }
    ~FullDisk() { platform::setSyncFault(nullptr); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
};

} // namespace orvel::test
