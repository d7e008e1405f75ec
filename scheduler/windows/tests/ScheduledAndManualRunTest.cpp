// One profile submitted twice: once as the user ticks it in the submission window and presses Submit, once
// as it is ticked in the scheduler's event window and the due event has the real main program run it.
// Both runs must hand the same URLs to the engines, played by one local HTTP server.
#include "scheduler/windows/frmEvent.h"

#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/TreeView.h"
#include "scheduler/windows/tests/MainProgramTest.h"
#include "tests/support/ProfileBuilder.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/clsEngines.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modStartUp.h"
#include "vl/projects/EventRunLock.h"
#include "vl/submission/SubmitRun.h"
#include "vl/submission/frmSubmit.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <memory>

#include <QLineEdit>
#include <QPushButton>

namespace scheduler::test {
namespace {

using platform::ui::Node;

class ScheduledAndManualRunTest : public MainProgramTest {
protected:
    void SetUp() override {
        MainProgramTest::SetUp();
        // Two projects with a profile of the same name, the second sharing a URL with the first; and a
        // profile whose URL list counts more entries than it holds, has a gap, a URL in quotes with
        // blanks around it, a byte above ASCII, and the same URL again in other letters.
        writeProgramFile("project.ovj", "[Shop]\r\nBakery\r\n[Market]\r\nBakery\r\nOdd\r\n");
        orvel::test::ProfileBuilder("Shop", "Bakery").contact().urls({kU1, kU2}).engines({"Alpha"}).save();
        orvel::test::ProfileBuilder("Market", "Bakery").contact().urls({kU3, kU1}).engines({"Alpha"}).save();
        orvel::test::ProfileBuilder("Market", "Odd").contact().engines({"Alpha"}).save();
        const QString odd = folder() + "Projects/Market/Odd/Profile.dat";
        QByteArray bytes = readFile(odd);
        ASSERT_TRUE(bytes.contains("[URL]\r\nNumURL=0\r\n"));
        bytes.replace("[URL]\r\nNumURL=0\r\n",
                      "[URL]\r\nNumURL=5\r\n1=  \"http://odd.example/a b?x=1&y=\xe9\"  \r\n2=\r\n"
                      "3=HTTP://ODD.EXAMPLE/A B?X=1&Y=\xc9\r\n4=http://odd.example/z\r\n");
        QFile file(odd);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        // The window's run in this process: the same engine file, the same preferences the program
        // starts with, no pauses between its steps.
        vl::SubmitPacing::standard() = vl::SubmitPacing{0, 0, 0, 0, 0, 0};
        auto preference = std::make_shared<clsPreference>();
        preference->GetSettings();
        SetPreferenceInstance(preference);
        vl::CreateEngineCol({});
        ASSERT_TRUE(vl::colEngines() && vl::colEngines()->contains("Alpha"));
    }
    void TearDown() override {
        vl::SubmitPacing::standard() = vl::SubmitPacing{};
        vl::colEngines().reset();
        SetPreferenceInstance(nullptr);
        MainProgramTest::TearDown();
    }

    // The profile node of `site` under the project `project`, found by what the user reads, and ticked
    // as the user ticks it.
    static void tickProfile(platform::ui::TreeView& tree, const QString& project, const QString& site) {
        for (int i = 1; i <= tree.nodes().count(); ++i) {
            Node* node = tree.nodes().item(i);
            if (node->text() == site && node->parent() && node->parent()->text() == project) {
                node->setChecked(true);
                emit tree.nodeCheck(node, true);
                return;
            }
        }
        ADD_FAILURE() << "no node " << project.toStdString() << "/" << site.toStdString();
    }
    // The URLs the engine received since the last call, in order, as the form's value decodes.
    QStringList takeSubmitted() const {
        QStringList urls;
        const QString query = QStringLiteral("/reply?u=");
        for (const orvel::test::RecordedRequest& request : orvel::test::serverRequests(m_server.port())) {
            EXPECT_TRUE(request.target.startsWith(query)) << request.target.toStdString();
            QByteArray value = request.target.mid(query.size()).toLatin1();
            // The URL's own "&" is encoded: the first one ends the value (a held reply's "&hold=" follows).
            if (const qsizetype amp = value.indexOf('&'); amp >= 0)
                value.truncate(amp);
            value.replace('+', ' ');
            urls << platform::text::decode(QByteArray::fromPercentEncoding(value));
        }
        orvel::test::serverGet(m_server.port(), "/reset");
        return urls;
    }

    // A run by hand of the profile's URLs in the submission window, started; `ended` is set when it ends.
    static std::unique_ptr<vl::frmSubmit> startManualRun(const QString& project, const QString& site, bool& ended) {
        auto window = std::make_unique<vl::frmSubmit>();
        window->setScheduler(false);
        window->Prepare();
        window->show();
        tickProfile(*window->tvwProject, project, site);
        ended = false;
        QObject::connect(window.get(), &vl::frmSubmit::runEnded, [&ended] { ended = true; });
        window->Toolbar1->clickByKey(QStringLiteral("Submit"));
        return window;
    }
    QStringList manualRun(const QString& project, const QString& site) {
        bool ended = false;
        const std::unique_ptr<vl::frmSubmit> window = startManualRun(project, site, ended);
        EXPECT_TRUE(platform::waitUntil([&] { return ended; }, 60000));
        return takeSubmitted();
    }

    // A new event of the profile's URLs, made and saved in the scheduler's event window.
    bool newEvent(const QString& project, const QString& site, const QString& event) {
        frmEvent dialog(m_core);
        dialog.Form_Load();
        dialog.show();
        tickProfile(*dialog.tvwProject, project, site);
        dialog.txtName->setText(event);
        dialog.cmdOK->click();
        EXPECT_FALSE(dialog.isVisible()) << platform::ui::DialogSeam::lastShown().text.toStdString();
        return !dialog.isVisible();
    }

    QStringList scheduledRun(const QString& project, const QString& site, const QString& event) {
        if (!newEvent(project, site, event))
            return {};
        EXPECT_TRUE(m_core.Tick());
        const qint64 pid = m_core.lastStartedProcess();
        EXPECT_GT(pid, 0);
        EXPECT_TRUE(platform::waitUntil([&] { return ended(pid); }, 60000)) << "the unattended run ends the program";
        return takeSubmitted();
    }

    // The engine's replies are held under `hold` until the test lets them go (none: not held); read by the
    // program as it starts, and here again for the window's runs in this process. The server forgets a
    // release with its requests (takeSubmitted).
    void holdEngineReplies(const char* hold) {
        const QByteArray query = hold ? QByteArray("u=<url>&hold=") + hold : QByteArray("u=<url>");
        const QByteArray engines = "Name=Alpha,AddURL=http://add.example/alpha,Type=Eng,Category=N,Method=GET,Action=" +
                                   QStringLiteral("http://127.0.0.1:%1/reply").arg(m_server.port()).toLatin1() +
                                   ",\"Query=" + query + "\"\r\n";
        writeFile("root/windows/" + QString::fromLatin1(vl::kEngineFileName), engines);
        vl::CreateEngineCol({});
    }
    int requestCount() const { return int(orvel::test::serverRequests(m_server.port()).size()); }

    const QString kU1 = QStringLiteral("http://www.bakery.example/");
    const QString kU2 = QStringLiteral("http://www.bakery.example/cakes.html");
    const QString kU3 = QStringLiteral("http://market.example/bread.html");
};

TEST_F(ScheduledAndManualRunTest, AScheduledAndAManualRunOfOneProfileSubmitTheSameURLs) {
    struct Case {
        const char* project;
        const char* site;
        QStringList urls;
    };
    const Case cases[] = {
        {"Shop", "Bakery", {kU1, kU2}},
        // The shared URL stands once, under the first profile that holds it.
        {"Market", "Bakery", {kU3}},
        {"Market", "Odd", {QStringLiteral("http://odd.example/a b?x=1&y=\u00e9"), "http://odd.example/z"}},
    };
    m_core.StartUp();
    int hour = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.project) + "/" + c.site);
        takeSubmitted();
        const QStringList manual = manualRun(c.project, c.site);
        EXPECT_EQ(manual, c.urls);
        // The scheduler checks for due events every two hours or more.
        m_clock.set(at(2026, 12, 14, hour, 0, 5));
        hour += 3;
        const QStringList scheduled = scheduledRun(c.project, c.site, QStringLiteral("Ev%1").arg(hour));
        EXPECT_EQ(scheduled, manual) << fileOf("Events.log").data() << fileOf("error.log").data();
    }
}

// A run by hand of an event's URLs takes the event's lock: while it waits for the engine, the scheduler's
// due check and the program started for the event (as a check that raced the run's start would start it)
// refuse the event, which stays due and runs once the manual run has ended. The other way round, a run by
// hand of the URLs of an event whose scheduled run (the real program) waits is refused in a box. A lock
// that cannot be taken refuses the run by hand in words too. The engine gets each URL once per run.
TEST_F(ScheduledAndManualRunTest, AManualAndAScheduledRunNeverSendTheSameURLAtOnce) {
    m_core.StartUp();
    ASSERT_TRUE(newEvent("Shop", "Bakery", "Ev1"));
    takeSubmitted();

    // The run by hand waits for the engine's first answer.
    holdEngineReplies("manual");
    {
        bool ended = false;
        const std::unique_ptr<vl::frmSubmit> window = startManualRun("Shop", "Bakery", ended);
        ASSERT_TRUE(platform::waitUntil([&] { return requestCount() == 1; }, 60000));

        m_clock.set(at(2026, 12, 14, 12, 0, 5));
        EXPECT_TRUE(m_core.Tick());
        EXPECT_EQ(m_core.lastStartedProcess(), 0) << "the due check started the event beside the run by hand";
        EXPECT_EQ(m_core.events().item("Ev1")->LastLookup, kNeverRun) << "it stays due";
        const QByteArray refused = "Error: Event 'Ev1' can not start at: ";
        EXPECT_EQ(fileOf("Events.log").count(refused + "14/12/2026 12:00:05 PM - a run of it is still going on"), 1)
            << fileOf("Events.log").data();

        QProcess program;
        program.start(QStringLiteral(ORVEL_VL_PROGRAM), {QStringLiteral("Ev1/show=0")});
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(fileOf("Events.log").count(refused), 2) << fileOf("Events.log").data();

        EXPECT_EQ(requestCount(), 1);
        EXPECT_EQ(orvel::test::serverGet(m_server.port(), "/release?name=manual"), "released");
        ASSERT_TRUE(platform::waitUntil([&] { return ended; }, 60000));
    }
    EXPECT_EQ(takeSubmitted(), (QStringList{kU1, kU2}));

    // The run by hand is over: the next check runs the event.
    holdEngineReplies(nullptr);
    m_clock.set(at(2026, 12, 14, 15, 0, 5));
    ASSERT_TRUE(m_core.Tick());
    qint64 pid = m_core.lastStartedProcess();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(platform::waitUntil([&] { return ended(pid); }, 60000));
    EXPECT_EQ(takeSubmitted(), (QStringList{kU1, kU2}));
    EXPECT_EQ(m_core.events().item("Ev1")->LastLookup, QDate(2026, 12, 14));

    // A second event of the same URLs runs in the program and waits for the engine: the run by hand is
    // refused in a box and sends nothing.
    ASSERT_TRUE(newEvent("Shop", "Bakery", "Ev2"));
    holdEngineReplies("scheduled");
    m_clock.set(at(2026, 12, 14, 18, 0, 5));
    ASSERT_TRUE(m_core.Tick());
    pid = m_core.lastStartedProcess();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(platform::waitUntil([&] { return requestCount() == 1; }, 60000));
    const auto refusedByHand = [&](const QString& said) {
        SCOPED_TRACE(said.toStdString());
        platform::ui::DialogSeam::queueButton(platform::vbOK);
        bool ended = false;
        const std::unique_ptr<vl::frmSubmit> window = startManualRun("Shop", "Bakery", ended);
        ASSERT_TRUE(platform::waitUntil([&] { return ended; }, 60000));
        EXPECT_EQ(platform::ui::DialogSeam::lastShown().text,
                  "The submission does not start: ticked URLs belong to scheduled events that cannot run beside "
                  "it.\r\n\r\n" +
                      said);
        EXPECT_FALSE(window->isRunning());
    };
    refusedByHand("The event 'Ev2' is being submitted already. A run of an event is not started again while its run "
                  "goes on, so its URLs are not sent twice.");
    EXPECT_EQ(requestCount(), 1);
    EXPECT_EQ(orvel::test::serverGet(m_server.port(), "/release?name=scheduled"), "released");
    ASSERT_TRUE(platform::waitUntil([&] { return ended(pid); }, 60000));
    EXPECT_EQ(takeSubmitted(), (QStringList{kU1, kU2}));

    // A lock that cannot be taken: nothing proves that no run holds the event, so nothing is sent.
    const QString lock = EventRunLock::lockPath("Ev1");
    ASSERT_TRUE(QFile::remove(lock) && QDir().mkpath(lock));
    refusedByHand("The run of the event 'Ev1' cannot be marked as going on: " + lock +
                  " - Is a directory. It is not started, so that another run cannot send its URLs at the same time.");
    EXPECT_TRUE(takeSubmitted().isEmpty());
}

// A URL ticked while a run by hand goes on is sent only if the events that name it can be locked then: one
// whose event runs elsewhere is left out of the run, and said once the run has ended.
TEST_F(ScheduledAndManualRunTest, AURLTickedDuringARunByHandWhoseEventRunsIsLeftOutInWords) {
    m_core.StartUp();
    ASSERT_TRUE(newEvent("Market", "Bakery", "Market run"));
    takeSubmitted();
    holdEngineReplies("manual");
    bool ended = false;
    const std::unique_ptr<vl::frmSubmit> window = startManualRun("Shop", "Bakery", ended);
    ASSERT_TRUE(platform::waitUntil([&] { return requestCount() == 1; }, 60000));
    tickProfile(*window->tvwProject, "Market", "Bakery");
    {
        EventRunLock elsewhere;
        ASSERT_TRUE(elsewhere.acquire({"Market run"}).isEmpty());
        platform::ui::DialogSeam::queueButton(platform::vbOK);
        EXPECT_EQ(orvel::test::serverGet(m_server.port(), "/release?name=manual"), "released");
        ASSERT_TRUE(platform::waitUntil([&] { return ended; }, 60000));
        ASSERT_TRUE(platform::waitUntil([] { return platform::ui::DialogSeam::pendingAnswers() == 0; }, 30000));
    }
    EXPECT_EQ(takeSubmitted(), (QStringList{kU1, kU2}));
    EXPECT_EQ(platform::ui::DialogSeam::lastShown().text,
              "These URLs were not submitted:\r\n\r\n" + kU3 +
                  ": The event 'Market run' is being submitted already. A run of an event is not started again "
                  "while its run goes on, so its URLs are not sent twice.");
}

} // namespace
} // namespace scheduler::test
