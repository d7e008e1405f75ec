#include "platform/ui/DialogSeam.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Help.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

// The main of test programs with windows: a QApplication on the offscreen platform (unless one is set)
// and the window layer's program-wide state put back after each OrvelTest.
int main(int argc, char** argv) {
    orvel::test::prepareTestEnvironment();
    QApplication app(argc, argv);
    platform::ui::installWindowDisplays();
    // Test programs and the children they start from themselves answer dialogs from the seam; a
    // program of the suite shows real ones on any platform.
    platform::ui::DialogSeam::setArmedAtStart(true);

    const QByteArray child = qgetenv(orvel::test::kChildVariable);
    if (!child.isEmpty())
        return orvel::test::runRegisteredChild(QString::fromUtf8(child), app.arguments().mid(1));

    using platform::ui::DialogSeam;
    // A box that nobody expected, or an answer that nobody took, is a fault of the code under test.
    orvel::test::addEndOfTestCheck([] {
        for (const QString& problem : DialogSeam::unexpected())
            ADD_FAILURE() << problem.toStdString();
        if (DialogSeam::pendingAnswers() != 0)
            ADD_FAILURE() << DialogSeam::pendingAnswers() << " queued dialog answer(s) were not taken";
    });
    orvel::test::addStateReset([] { DialogSeam::reset(); }, true);
    orvel::test::addStateReset([] {
        platform::ui::Help::setOpener({});
        platform::ui::Help::setFolder({});
    });

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
