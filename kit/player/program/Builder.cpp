// The player program: plays the design "Config.FEL" beside it as a browser, whatever folder it was
// started in (a desktop entry, a terminal in the home folder).
#include "kit/core/KitUtils.h"
#include "kit/pictures/ProgramIcon.h"
#include "kit/player/XFBuilder.h"
#include "platform/MessageBox.h"
#include "platform/webengine/WebEngineBrowser.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>

int main(int argc, char** argv) {
    // The engine's environment must be set before the application object exists.
    platform::web::WebEngineBrowser::prepareEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // The icon a build gave this copy, kept in its own resource block; without one the desktop's default.
    const QImage icon = kit::ProgramIconPicture(QCoreApplication::applicationFilePath());
    if (!icon.isNull())
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    kit::TXFBuilder::SetCommandLine(app.arguments().mid(1));
    kit::TXFBuilder::SetProgramFile(QCoreApplication::applicationFilePath());
    kit::TXFBuilder* window = nullptr;
    try {
        window = new kit::TXFBuilder(false);
    } catch (const kit::KitError& error) {
        // Errors inside the design say where, but not in which file.
        const QString design = QDir::toNativeSeparators(
            QDir(kit::TXFBuilder::StandAloneDesignFolder()).filePath(kit::TXFBuilder::kDesignFile));
        QString text = error.message();
        if (!text.contains(design))
            text += QStringLiteral("\n") + design;
        platform::messageBox(text, platform::vbCritical, QFileInfo(kit::TXFBuilder::ProgramFile()).fileName());
        return 1;
    }
    // Closing the first window ends the program, also while windows that pages opened are still there.
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(window, &QObject::destroyed, &app, &QCoreApplication::quit);
    window->show();
    return app.exec();
}
