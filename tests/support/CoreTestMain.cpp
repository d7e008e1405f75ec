#include "platform/MessageBox.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// The main of test programs without windows: a QCoreApplication, so that the code under test runs as
// it would in a program with no screen at all.
int main(int argc, char** argv) {
    orvel::test::prepareTestEnvironment();
    QCoreApplication app(argc, argv);

    const QByteArray child = qgetenv(orvel::test::kChildVariable);
    if (!child.isEmpty())
        return orvel::test::runRegisteredChild(QString::fromUtf8(child), app.arguments().mid(1));

    // Nobody can answer a box here: code under test that asks for one fails its test.
    platform::setMessageBoxDisplay([](const QString& prompt, int, const QString& title, int) {
        ADD_FAILURE() << "message box \"" << title.toStdString() << "\" shown: " << prompt.toStdString();
        return 0;
    });

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
