#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>
#include <unistd.h>

namespace orvel::test {

void prepareTestEnvironment() {
    // Without a display QApplication aborts; xvfb-run may still choose xcb by setting the variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir::tempPath() + "/orvel-test-runtime-" + QString::number(getuid());
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
}

} // namespace orvel::test
