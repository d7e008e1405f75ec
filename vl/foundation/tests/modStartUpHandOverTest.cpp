#include "platform/EventLoop.h"
#include "platform/SingleInstance.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/RegistryAPI.h"
#include "vl/foundation/StartUpServices.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modStartUp.h"

#include <QApplication>
#include <QLocalServer>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <memory>

using namespace vl;
using platform::ui::DialogSeam;

namespace {

// Notes which services start-up used; the scheduled runs keep their command lines.
class HandOverServices : public StartUpServices {
public:
    QStringList calls;
    QList<QStringList> runs;
    std::unique_ptr<QWidget> mainWindow;
    std::function<void()> duringEngineData;

    std::function<void()> duringUpdateEngines;

    void showUpdateEngines(const QString&) override {
        calls << "showUpdateEngines";
        if (duringUpdateEngines)
            duringUpdateEngines();
    }
    void createEngineCol() override {
        calls << "createEngineCol";
        if (duringEngineData)
            duringEngineData();
    }
    QWidget* showMainWindow() override {
        calls << "showMainWindow";
        mainWindow = std::make_unique<QWidget>();
        mainWindow->setWindowTitle(kAppTitle);
        mainWindow->show();
        return mainWindow.get();
    }
    void startScheduledSubmission(const QStringList& arguments) override {
        calls << "startScheduledSubmission";
        runs << arguments;
    }
    void convertPreviousProfile(const QString&, const QString&, const QString&) override {}
};

} // namespace

// A second start of the program, run in a process of its own: prints how start-up ended and what it
// started itself.
ORVEL_TEST_CHILD(secondStart) {
    HandOverServices services;
    const StartUpResult result = Main(services, args);
    std::printf("result=%d calls=%s\n", int(result), qPrintable(services.calls.join(',')));
    return result == StartUpResult::AlreadyRunning ? 0 : 1;
}

class modStartUpHandOverTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        DialogSeam::setArmed(true);
        RegistryAPI::SetRegistryValue(RegistryAPI::HKEY_CURRENT_USER, g_sVersionKey, kFirstRunValue,
                                      RegistryAPI::REG_SZ, QString("1"));
    }
    void TearDown() override {
        CloseLogs();
        OrvelTest::TearDown();
    }

    // Starts the program a second time with `arguments` and lets this copy's events run until it ends.
    static QString secondStart(const QStringList& arguments) {
        std::unique_ptr<QProcess> second = orvel::test::startChild("secondStart", arguments);
        EXPECT_TRUE(second->waitForStarted(10000));
        EXPECT_TRUE(platform::waitUntil([&] { return second->state() == QProcess::NotRunning; }, 30000));
        const QString output = QString::fromUtf8(second->readAll());
        EXPECT_EQ(second->exitCode(), 0) << output.toStdString();
        return output.trimmed();
    }

    static QString errorLog() { return QString::fromLatin1(readFile(ErrorLogPath())); }

    HandOverServices services;
};

TEST_F(modStartUpHandOverTest, ScheduledStartHandsItsCommandLineToTheRunningCopy) {
    const QString handedOver = QString("result=%1 calls=").arg(int(StartUpResult::AlreadyRunning));
    // The running copy may be at work for the user or in a scheduled run of its own.
    for (const QStringList& firstCommandLine : {QStringList(), QStringList{"Nightly/show=0"}}) {
        SCOPED_TRACE(firstCommandLine.join(' ').toStdString());
        services = HandOverServices();
        ASSERT_EQ(Main(services, firstCommandLine), StartUpResult::Running);
        const QString logBefore = errorLog();

        const QStringList weekly = {"Weekly;Daily/show=0"};
        const QStringList unusual = {"Ränkings run;B/SHOW=1", "", "a b"};
        EXPECT_EQ(secondStart(weekly), handedOver);
        EXPECT_EQ(secondStart(unusual), handedOver);

        QList<QStringList> expected;
        if (!firstCommandLine.isEmpty())
            expected << firstCommandLine;
        expected << weekly << unusual;
        ASSERT_TRUE(platform::waitUntil([&] { return services.runs.size() >= expected.size(); }, 30000));
        platform::doEvents();
        EXPECT_EQ(services.runs, expected) << "each run once, in the order the starts came";
        if (firstCommandLine.isEmpty()) {
            ASSERT_TRUE(services.mainWindow);
            EXPECT_TRUE(services.mainWindow->isVisible()) << "the user's window stays";
        }
        EXPECT_EQ(errorLog(), logBefore) << "the second start logs nothing";
    }
}

TEST_F(modStartUpHandOverTest, StartWithoutCommandLineStillOnlyActivates) {
    ASSERT_EQ(Main(services, {}), StartUpResult::Running);
    services.mainWindow->showMinimized();

    EXPECT_EQ(secondStart({}), QString("result=%1 calls=").arg(int(StartUpResult::AlreadyRunning)));
    EXPECT_TRUE(platform::waitUntil([&] { return !services.mainWindow->isMinimized(); }, 30000));
    platform::doEvents();
    EXPECT_TRUE(services.runs.isEmpty());
}

TEST_F(modStartUpHandOverTest, RunHandedOverDuringStartUpWaitsUntilStartUpIsDone) {
    // The second start comes while this copy is still loading its engine data.
    QString secondOutput;
    services.duringEngineData = [&] { secondOutput = secondStart({"Early/show=1"}); };

    ASSERT_EQ(Main(services, {}), StartUpResult::Running);
    EXPECT_EQ(secondOutput, QString("result=%1 calls=").arg(int(StartUpResult::AlreadyRunning)));
    EXPECT_TRUE(services.runs.isEmpty()) << "not inside start-up";

    ASSERT_TRUE(platform::waitUntil([&] { return !services.runs.isEmpty(); }, 30000));
    EXPECT_EQ(services.calls, QStringList({"createEngineCol", "showMainWindow", "startScheduledSubmission"}));
    EXPECT_EQ(services.runs, QList<QStringList>({{"Early/show=1"}}));
}

// Start-up lets pending events run so that its windows are drawn at once: as the splash shows, and on a
// first run after the download window. What a user can do then meets a defined state: a second start's
// run waits for the end of start-up, and the splash closed meanwhile (as its own timer closes it) is
// simply gone.
TEST_F(modStartUpHandOverTest, SecondStartWhileStartUpDrawsWaitsForTheEndOfStartUp) {
    // The preferences dialog of a first run, a real modal window, is closed with Cancel as it shows.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* dialog = dynamic_cast<platform::ui::ResultDialog*>(QApplication::activeModalWidget()))
            dialog->hideWithCancel();
    });
    closer.start();
    for (const bool firstRun : {false, true}) {
        SCOPED_TRACE(firstRun ? "after the first run's download window" : "as the splash shows");
        services = HandOverServices();
        if (firstRun)
            RegistryAPI::DeleteRegistryValue(RegistryAPI::HKEY_CURRENT_USER, g_sVersionKey, kFirstRunValue);
        QStringList callsThen;
        bool splashShown = false;
        QString secondOutput;
        const auto secondCopyStarts = [&] {
            callsThen = services.calls;
            QWidget* splash = nullptr;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->objectName() == QLatin1String("frmSplash") && window->isVisible())
                    splash = window;
            splashShown = splash != nullptr;
            secondOutput = secondStart({"Early/show=1"});
            if (splash)
                splash->close();
        };
        // The first round of events Main lets run is the splash's; on a first run, the next one follows
        // the download window.
        if (firstRun)
            services.duringUpdateEngines = [&] { QTimer::singleShot(0, secondCopyStarts); };
        else
            QTimer::singleShot(0, secondCopyStarts);

        ASSERT_EQ(Main(services, {}), StartUpResult::Running);
        EXPECT_EQ(callsThen, firstRun ? QStringList{"showUpdateEngines"} : QStringList{});
        EXPECT_TRUE(splashShown || firstRun) << "the round of events the splash lets run";
        EXPECT_EQ(secondOutput, QString("result=%1 calls=").arg(int(StartUpResult::AlreadyRunning)));
        EXPECT_TRUE(services.runs.isEmpty()) << "not inside start-up";
        ASSERT_TRUE(platform::waitUntil([&] { return !services.runs.isEmpty(); }, 30000));
        EXPECT_EQ(services.calls.mid(services.calls.indexOf("createEngineCol")),
                  QStringList({"createEngineCol", "showMainWindow", "startScheduledSubmission"}));
        EXPECT_EQ(services.runs, QList<QStringList>({{"Early/show=1"}}));
        ASSERT_TRUE(services.mainWindow);
        EXPECT_TRUE(services.mainWindow->isVisible());
        platform::doEvents();
        for (QWidget* window : QApplication::topLevelWidgets())
            EXPECT_FALSE(window->objectName() == QLatin1String("frmSplash") && window->isVisible());
        EXPECT_FALSE(IsFirstRun());
    }
}

TEST_F(modStartUpHandOverTest, RunningCopyThatDoesNotAnswerFailsTheScheduledStart) {
    QLocalServer mute;
    ASSERT_TRUE(mute.listen(platform::SingleInstance::socketPath(kAppTitle)));
    DialogSeam::queueButton(platform::vbOK);

    // A run the user watches says why in a box; a hidden one only in the log, as nobody could close a box.
    EXPECT_EQ(Main(services, {"Weekly/show=1"}), StartUpResult::Failed);
    const platform::ui::ShownDialog box = DialogSeam::lastShown();
    EXPECT_TRUE(box.text.startsWith("Main_Error: Cannot hand the scheduled run to the running copy: "))
        << box.text.toStdString();
    EXPECT_EQ(box.icon, platform::ui::MsgBoxIcon::Critical);
    EXPECT_EQ(errorLog(), box.text + "\r\n");

    EXPECT_EQ(Main(services, {"Weekly/show=0"}), StartUpResult::Failed);
    EXPECT_EQ(DialogSeam::shown().size(), 1);
    EXPECT_EQ(errorLog(), box.text + "\r\n" + box.text + "\r\n");
    EXPECT_TRUE(services.calls.isEmpty()) << "the run is not started here either";
}
