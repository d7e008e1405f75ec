// The designer program: lays out browser designs, previews them and builds them.
#include "kit/designer/app/MainForm.h"
#include "platform/webengine/WebEngineBrowser.h"

#include <QApplication>

int main(int argc, char** argv) {
    // The preview's browser engine wants its environment before the application object exists.
    platform::web::WebEngineBrowser::prepareEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ostrafel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Ostrafel 2"));
    // The designer's helper windows (the selection frame, the surface while it closes) never keep it
    // alive: the main window's close ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    auto* main = new kit::TMainForm();
    QObject::connect(main, &kit::TMainForm::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    main->show();
    const int result = app.exec();
    delete main;
    return result;
}
