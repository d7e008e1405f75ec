#include "platform/ui/DialogSeam.h"
#include "tests/support/ChildProcess.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

int main(int argc, char** argv) {
    // Without a display QApplication aborts; xvfb-run may still choose xcb by setting the variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt warns on every start without a runtime folder; give the test processes a private one.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir::tempPath() + "/orvel-test-runtime-" + QString::number(getuid());
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    QApplication app(argc, argv);
    // Test programs and the children they start from themselves answer dialogs from the seam; a
    // program of the suite shows real ones on any platform.
    platform::ui::DialogSeam::setArmedAtStart(true);

    const QByteArray child = qgetenv(orvel::test::kChildVariable);
    if (!child.isEmpty())
        return orvel::test::runRegisteredChild(QString::fromUtf8(child), app.arguments().mid(1));

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
