#include "platform/StartUpMarker.h"

#include <QFile>
#include <QString>

#include <chrono>
#include <cstdio>

namespace platform {

void writeStartUpMarker() {
    const QString path = qEnvironmentVariable("ORVEL_STARTUP_MARKER");
    if (path.isEmpty())
        return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const qint64 ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    // Written beside and renamed into place: the benchmark reads the mark as soon as it exists.
    const QByteArray part = QFile::encodeName(path + QStringLiteral(".part"));
    if (FILE* f = std::fopen(part.constData(), "w")) {
        const bool written = std::fprintf(f, "%lld\n", static_cast<long long>(ns)) > 0;
        if (std::fclose(f) == 0 && written)
            std::rename(part.constData(), QFile::encodeName(path).constData());
        else
            std::remove(part.constData());
    }
}

} // namespace platform
