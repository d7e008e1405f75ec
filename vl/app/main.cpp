#include "vl/app/AppStartUpServices.h"
#include "vl/foundation/modCommonWindows.h"
#include "vl/foundation/modStartUp.h"
#include "vl/net/ProgramEnd.h"

#include "platform/HugePageHeap.h"
#include "platform/StartUpMarker.h"

#include <QApplication>
#include <QSessionManager>
#include <QTimer>
#include <QWidget>

namespace {

bool anyWindowVisible() {
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    platform::putHeapOnHugePages();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vl"));
    QApplication::setWindowIcon(vl::ProgramIcon());

    // SIGTERM, the session's end and the loss of the display end the program without a question, one way:
    // sessions stopped, what Exit saves saved, nothing lost.
    vl::ProgramEnd::Install();
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [](QSessionManager&) {
        vl::ProgramEnd::End(QStringLiteral("the program was ended by the end of the session"));
    });
    // The windows the main window's end does not close save as their own close saves.
    vl::ProgramEnd::AddStep(&app, {}, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && !widget->inherits("vl::frmMain"))
                widget->close();
    });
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
        platform::writeStartUpMarker();
        return 0;
    }
    QTimer::singleShot(0, &platform::writeStartUpMarker);
    return vl::ProgramEnd::Exec();
}
