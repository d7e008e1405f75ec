/*
 * Checks ShellOpen against small xdg-open scripts written to a temporary folder, and
 * CollectionHasKey against plain collections. PATH decides which handler is found, so the fixture
 * keeps its value and puts it back. Results are read from the return value, the mouse pointer and
 * the dialogs recorded by DialogSeam. A handler that cannot be started is reported within the
 * call, while one that starts and then fails is reported later, through the event loop.
 */
#include "platform/Collection.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Forms.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/modCommonWindows.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

using namespace vl;

class modCommonShellTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        m_path = qgetenv("PATH");
    }
    void TearDown() override {
        // The environment belongs to the whole process; without this, later tests would look for
        // programs in a temporary folder.
        qputenv("PATH", m_path);
        OrvelTest::TearDown();
    }
    QByteArray m_path;
};

TEST_F(modCommonShellTest, ShellOpenReportsTheOutcomeAndRestoresThePointer) {
    const QString tool = writeFile("bin/xdg-open", "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // PATH holds this folder alone, so the desktop's real handler cannot be started. The script
    // still runs because it names /bin/sh in full.
    qputenv("PATH", tempPath("bin").toLocal8Bit());
    EXPECT_EQ(ShellOpen(tempPath("report.htm"), 1), 1);
    EXPECT_EQ(platform::mousePointer(), platform::vbDefault);

    EXPECT_TRUE(platform::ui::DialogSeam::shown().isEmpty()) << "an open that worked is silent";

    // No desktop handler at all: the user is told at once, with the address. (The handler above stays in
    // place: it may not have run yet.)
    qputenv("PATH", tempPath("nothing").toLocal8Bit());
    // Queued first because the message box comes up inside ShellOpen.
    platform::ui::DialogSeam::queueButton(platform::vbOK);
    EXPECT_EQ(ShellOpen("http://www.example.com/", 10), 0);
    EXPECT_EQ(platform::mousePointer(), platform::vbDefault);
    EXPECT_TRUE(
        platform::ui::DialogSeam::lastShown().text.startsWith("'http://www.example.com/' could not be opened: "))
        << platform::ui::DialogSeam::lastShown().text.toStdString();
    EXPECT_TRUE(platform::ui::DialogSeam::lastShown().text.contains("xdg-open"));
}

TEST_F(modCommonShellTest, AHandlerWithoutABrowserIsReportedWithTheAddress) {
    const QString tool = writeFile("bin/xdg-open", "#!/bin/sh\nexit 3\n");
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", tempPath("bin").toLocal8Bit());
    platform::ui::DialogSeam::queueButton(platform::vbOK);
    const auto before = platform::ui::DialogSeam::shown().size();
    // The result is 1 although the script exits with 3: it tells that the handler started, not how
    // it ended.
    EXPECT_EQ(ShellOpen("http://127.0.0.1/tutorial.html", 1), 1);
    const QDeadlineTimer deadline(10000);
    // The exit status arrives as an event, so events must be processed here. The deadline keeps a
    // missing report from hanging the test.
    while (platform::ui::DialogSeam::shown().size() == before && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(platform::ui::DialogSeam::lastShown().text,
              "'http://127.0.0.1/tutorial.html' could not be opened: no program to open it is installed.\r\n\r\n"
              "Open it yourself, or install a web browser or a program for this kind of file.");
}

// A collection that was never created counts as having no keys. add takes the item first and then
// the key, so "x" is stored under "Google" and found as "GOOGLE".
TEST(modCommon, CollectionHasKey) {
    std::optional<platform::Collection<QString>> none;
    EXPECT_FALSE(CollectionHasKey(none, "a"));
    std::optional<platform::Collection<QString>> empty{platform::Collection<QString>{}};
    EXPECT_FALSE(CollectionHasKey(empty, "a"));
    std::optional<platform::Collection<QString>> some{platform::Collection<QString>{}};
    some->add("x", "Google");
    EXPECT_TRUE(CollectionHasKey(some, "GOOGLE"));
    EXPECT_FALSE(CollectionHasKey(some, "Yahoo"));
}
