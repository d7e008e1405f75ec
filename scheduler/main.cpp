#include "platform/SingleInstance.h"
#include "scheduler/core/SchedulerCore.h"
#include "scheduler/windows/frmScheduler.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("scheduler"));
    // The program lives in the notification area; closing the window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    platform::SingleInstance instance(QString::fromLatin1(scheduler::kSchedulerTitle));
    scheduler::frmScheduler window(QCoreApplication::arguments().mid(1), &instance);
    QApplication::setWindowIcon(window.windowIcon());
    if (!window.Form_Load())
        return 0;
    return app.exec();
}
