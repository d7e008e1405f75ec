// The uninstaller the setter installs beside every browser: removes that browser again.
#include "kit/uninstall/UninstallForm.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kit::TUninstallForm form(app.arguments().mid(1));
    if (form.Ended())
        return form.ExitCode();
    form.show();
    return app.exec();
}
