#include "tests/support/ChildProcess.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Without a display QApplication aborts; xvfb-run may still choose xcb by setting the variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QByteArray child = qgetenv(orvel::test::kChildVariable);
    if (!child.isEmpty())
        return orvel::test::runRegisteredChild(QString::fromUtf8(child), app.arguments().mid(1));

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
