// The scheduler and the real main program together: a due event starts `vl`, which submits the event's
// URLs to engines played by a local HTTP server and logs them in the shared event log.
#include "scheduler/core/SchedulerCore.h"
#include "vl/projects/EventFile.h"

#include "platform/Folders.h"
#include "scheduler/windows/tests/MainProgramTest.h"
#include "tests/support/ProfileBuilder.h"

#include <QDir>
#include <QRegularExpression>

namespace scheduler::test {
namespace {

class EndToEndTest : public MainProgramTest {
protected:
    void SetUp() override {
        MainProgramTest::SetUp();
        writeProgramFile("project.ovj", "[Shop]\r\nBakery\r\nDairy\r\n");
        orvel::test::ProfileBuilder("Shop", "Bakery").contact().urls({m_u1, m_u2}).engines({"Alpha"}).save();
        orvel::test::ProfileBuilder("Shop", "Dairy").contact().urls({m_u3}).engines({"Alpha"}).save();
    }
    static QStringList submitLines() {
        QStringList lines;
        for (const QString& line : QString::fromLatin1(fileOf("Events.log")).split("\r\n"))
            if (line.startsWith("Submit URL "))
                lines << line;
        return lines;
    }

    const QString m_u1 = QStringLiteral("http://www.bakery.example/");
    const QString m_u2 = QStringLiteral("http://www.bakery.example/cakes.html");
    const QString m_u3 = QStringLiteral("http://www.dairy.example/");
};

TEST_F(EndToEndTest, ADueEventHasTheMainProgramSubmitItsURLs) {
    writeProgramFile("Event.dat", "[Events]\r\n1=Ev1\r\n2=Ev2\r\nNumEvent=2\r\n"
                                  "[Ev1]\r\nLastLookup=01/Jan/1900\r\nStartDate=14/Dec/2026\r\nFrequency=Monthly\r\n"
                                  "Action=Auto Submit\r\nNumURL=1\r\n1=URL/Bakery/http://www.bakery.example/\r\n"
                                  "[Ev2]\r\nLastLookup=01/Jan/1900\r\nStartDate=20/Dec/2026\r\nFrequency=Monthly\r\n"
                                  "Action=Auto Submit\r\nNumURL=1\r\n1=URL/Dairy/http://www.dairy.example/\r\n");
    m_clock.set(at(2026, 12, 14, 12, 0, 5));
    m_core.StartUp();
    ASSERT_TRUE(m_core.Tick());
    EXPECT_EQ(m_core.events().item("Ev1")->LastLookup, QDate(2026, 12, 14));
    EXPECT_EQ(m_core.events().item("Ev2")->LastLookup, kNeverRun);
    ASSERT_GT(m_core.lastStartedProcess(), 0);

    ASSERT_TRUE(platform::waitUntil([&] { return !submitLines().isEmpty(); }, 60000)) << fileOf("Events.log").data();
    EXPECT_TRUE(platform::waitUntil([&] { return ::kill(pid_t(m_core.lastStartedProcess()), 0) != 0; }, 60000))
        << "the unattended run ends the program";
    const QStringList lines = submitLines();
    ASSERT_EQ(lines.size(), 1) << fileOf("Events.log").data();
    EXPECT_TRUE(lines[0].startsWith("Submit URL " + m_u1 + "at: ")) << lines[0].toStdString();
    const std::vector<orvel::test::RecordedRequest> requests = orvel::test::serverRequests(m_server.port());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_TRUE(requests[0].target.startsWith("/reply?u=")) << requests[0].target.toStdString();
    EXPECT_TRUE(fileOf("Events.log").contains("RunEvent: 'Ev1' start at: 14/12/2026 12:00:05 PM\r\n"));
}

// The main program started for an event, window shown, over an event file without its index section:
// it submits nothing, ends, and says why in the event log.
TEST_F(EndToEndTest, TheMainProgramSaysAnEventFileItRefusesInTheEventLog) {
    writeProgramFile("Event.dat", "[Ev1]\r\nLastLookup=01/Jan/1900\r\nStartDate=14/Dec/2026\r\nFrequency=Monthly\r\n"
                                  "Action=Auto Submit\r\nNumURL=1\r\n1=URL/Bakery/http://www.bakery.example/\r\n");
    ASSERT_TRUE(m_core.ProcessEvent("Ev1/show=1"));
    const qint64 pid = m_core.lastStartedProcess();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(platform::waitUntil([&] { return ended(pid); }, 60000)) << "the run ends the program";
    const QString log = QString::fromUtf8(fileOf("Events.log"));
    const QRegularExpression entry(QStringLiteral(
        R"(Error: Event 'Ev1/show=1' can not start at: \d\d/[A-Z][a-z][a-z]/\d{4} \d\d:\d\d:\d\d [AP]M - (.*)\r\n)"));
    const QRegularExpressionMatch match = entry.match(log);
    ASSERT_TRUE(match.hasMatch()) << log.toStdString();
    EXPECT_EQ(match.captured(1), EventFilePath() + " has no [Events] section");
    EXPECT_TRUE(submitLines().isEmpty());
    EXPECT_TRUE(orvel::test::serverRequests(m_server.port()).empty());
}

// Each program starts the other from its own folder: the main program's Scheduler command and log-on
// start name "scheduler" beside it, the scheduler names "vl" beside itself.
TEST(ProgramPlacesTest, TheSchedulerSitsBesideTheMainProgram) {
    EXPECT_EQ(QFileInfo(QStringLiteral(ORVEL_SCHEDULER_PROGRAM)).absolutePath(),
              QFileInfo(QStringLiteral(ORVEL_VL_PROGRAM)).absolutePath());
    EXPECT_EQ(QFileInfo(QStringLiteral(ORVEL_SCHEDULER_PROGRAM)).fileName(), "scheduler");
}

} // namespace
} // namespace scheduler::test
