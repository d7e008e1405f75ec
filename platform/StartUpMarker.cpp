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
    if (FILE* f = std::fopen(QFile::encodeName(path).constData(), "w")) {
        std::fprintf(f, "%lld\n", static_cast<long long>(ns));
        std::fclose(f);
    }
}

} // namespace platform
