// The setup program: installs the browser of the setup set "Data.Fel" that lies beside it.
#include "kit/pictures/ProgramIcon.h"
#include "kit/setter/SetupForm.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The icon the designer gave this setup, kept in its own resource block.
    const QImage icon = kit::ProgramIconPicture(QCoreApplication::applicationFilePath());
    if (!icon.isNull())
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    kit::TSetupForm form;
    if (!form.Start())
        return 1;
    form.show();
    return app.exec();
}
