#include "vl/app/AppStartUpServices.h"
#include "vl/foundation/modCommonWindows.h"
#include "vl/foundation/modStartUp.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>

namespace {

// When ORVEL_STARTUP_MARKER names a file, the wall-clock time in nanoseconds since the epoch at which
// start-up was complete (the first pass of the event loop after the main window was shown) is written
// there. The start-up benchmark reads it.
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

bool anyWindowVisible() {
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vl"));
    QApplication::setWindowIcon(vl::ProgramIcon());

    vl::RegisterAppForms();
    vl::AppStartUpServices services;
    switch (vl::Main(services, QCoreApplication::arguments().mid(1))) {
    case vl::StartUpResult::AlreadyRunning:
        return 0;
    case vl::StartUpResult::Failed:
        return 1;
    case vl::StartUpResult::Running:
        break;
    }
    // The program lives as long as one of its windows or a scheduled run does.
    if (!anyWindowVisible() && !services.hasRuns()) {
        writeStartUpMarker();
        return 0;
    }
    QTimer::singleShot(0, &writeStartUpMarker);
    return app.exec();
}
