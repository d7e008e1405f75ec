/*
 * Checks the two ends of a scheduled submission run: mailing the finished report, and choosing the
 * URLs to submit from the event file. The mail tests send through a local SMTP server process and
 * read back the record it writes, so they see what really arrived. The event tests run
 * GetSchedulerEventSetting on an "Event.dat" written by each test, with a callback in place of the
 * window's tree. Both groups also check the exact log entries, so they close and remove the logs
 * between cases.
 */
#include "vl/submission/ReportMail.h"

#include "platform/EventLoop.h"
#include "platform/RuntimeError.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/net/ReportMailOutbox.h"
#include "vl/net/frmSendMail.h"
#include "vl/projects/EventFile.h"
#include "vl/projects/clsProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <memory>

using namespace vl;
using orvel::test::LocalServer;
using orvel::test::python;

namespace {

// One mail as the server saw it: the envelope's sender and recipients, copy addresses among them,
// and the raw content with its headers.
struct Message {
    QString from;
    QStringList to;
    QString content;
};

// The messages the SMTP peer took, from its record of finished connections.
QList<Message> readMessages(const QString& path) {
    // Each line is one connection as a JSON object, whose "messages" array may hold several mails.
    // A missing file, or a line only half written, yields no messages instead of an error, so the
    // file can be polled while the server is still writing.
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        for (const QJsonValue value : QJsonDocument::fromJson(line).object()[QStringLiteral("messages")].toArray()) {
            const QJsonObject m = value.toObject();
            Message message;
            message.from = m[QStringLiteral("from")].toString();
            for (const QJsonValue to : m[QStringLiteral("to")].toArray())
                message.to << to.toString();
            message.content = m[QStringLiteral("content")].toString();
            messages << message;
        }
    }
    return messages;
}

// Holds markup, an entity and a line break inside, so that a body that was escaped, stripped or
// rewrapped on its way would no longer compare equal.
const QString kReport = QStringLiteral("<html><title>Search Engine Submission Report - http://www.bakers.example/"
                                       "</title>\r\n<body>Report &amp; more</body></html>");

} // namespace

// Gives each test its own SMTP server, preferences and profile. The sender and its queue belong to
// ReportMailOutbox, which is shared by the whole program and therefore has to be taken down
// between tests.
class MailReportTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        m_recordPath = tempPath(QStringLiteral("smtp-record.jsonl"));
        ASSERT_TRUE(
            m_server.start(python(),
                           {QStringLiteral(ORVEL_TEST_DATA_DIR "/../../../net/tests/data/smtp_test_server.py"),
                            QStringLiteral("{port}"), m_recordPath, QStringLiteral("robot"), QStringLiteral("pw")},
                           0, 60000))
            << m_server.errorString().toStdString();
        // Fresh preferences for each test, so that the unusable ports set by one test do not reach
        // the next.
        SetPreferenceInstance(std::make_shared<clsPreference>());
        clsPreference& preference = g_oPreference();
        preference.setReporterName(QStringLiteral("Report Robot"));
        preference.setEmail(QStringLiteral("robot@bakers.example"));
        preference.setSMTPServer(QStringLiteral("127.0.0.1"));
        // The port is known only once the server runs, so this must follow the start above.
        preference.setSMTPPort(QString::number(m_server.port()));
        // Two addresses in one string: the server must see them as two recipients, followed by the
        // copy address.
        m_profile.SentTo = QStringLiteral("owner@bakers.example, boss@bakers.example");
        m_profile.CC = QStringLiteral("agency@promo.example");
        m_profile.Subject = QStringLiteral("Submission report");
    }
    void TearDown() override {
        // Drops the queue with its sender, so that the next test starts without one;
        // EmptyReportOrBadPortSendsNothing relies on that. Deleting null is harmless when no mail
        // was queued.
        delete ReportMailOutbox::existing();
        m_server.stop();
        CloseLogs();
        OrvelTest::TearDown();
    }

    // Null while no outbox exists, which is how a test sees that nothing was handed over for
    // sending.
    static frmSendMail* sender() {
        ReportMailOutbox* outbox = ReportMailOutbox::existing();
        return outbox ? outbox->Sender() : nullptr;
    }

    // The server may write its record after the sender is already idle, so this polls for up to 20
    // seconds. On a timeout it returns what it has; callers must check the size before they index.
    QList<Message> messages(qsizetype count) const {
        QList<Message> found;
        platform::waitUntil(
            [&] {
                found = readMessages(m_recordPath);
                return found.size() >= count;
            },
            20000);
        return found;
    }
    static QString errorLog() { return QString::fromLatin1(readFile(ErrorLogPath())); }

    LocalServer m_server;
    QString m_recordPath;
    clsProfile m_profile;
};

// The report reaches the server as an HTML mail body from the reporter, to the profile's recipients
// and copy addresses; nothing is attached.
TEST_F(MailReportTest, ReportReachesTheServerAsHtmlBody) {
    ReportMail mail;
    mail.SentEmail(kReport, m_profile);
    // The sender must exist as soon as SentEmail returns; only the transfer itself goes on in the
    // background.
    ASSERT_TRUE(sender());
    ASSERT_TRUE(platform::waitUntil([&] { return mail.IsIdle(); }, 30000));
    EXPECT_EQ(sender()->ErrorMsg(), QString());

    const QList<Message> seen = messages(1);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].from, QStringLiteral("robot@bakers.example"));
    EXPECT_EQ(seen[0].to, QStringList({QStringLiteral("owner@bakers.example"), QStringLiteral("boss@bakers.example"),
                                       QStringLiteral("agency@promo.example")}));
    const QString content = seen[0].content;
    // The cut keeps the CR LF that ends the last header line, so the search for a whole
    // Content-Type line also works when that line is the last.
    const QString header = content.left(content.indexOf(QStringLiteral("\r\n\r\n")) + 2);
    EXPECT_TRUE(header.startsWith(QStringLiteral("From: Report Robot <robot@bakers.example>\r\n"
                                                 "To: owner@bakers.example, boss@bakers.example\r\n"
                                                 "Cc: agency@promo.example\r\n"
                                                 "Subject: Submission report\r\n")))
        << header.toStdString();
    EXPECT_TRUE(header.contains(QStringLiteral("\r\nContent-Type: text/html; charset=utf-8\r\n")))
        << header.toStdString();
    // The body starts 4 characters on, after the blank line. The CR LF at its end is not part of
    // the report: in SMTP the closing dot must stand on a line of its own.
    EXPECT_EQ(content.mid(content.indexOf(QStringLiteral("\r\n\r\n")) + 4), kReport + QStringLiteral("\r\n"));
    EXPECT_TRUE(errorLog().startsWith(QStringLiteral("SendMail start...\r\n")));
}

// Three reports go through the program's one queue: one on its way, two waiting, none taking over a busy
// session; all three arrive whole, in order.
TEST_F(MailReportTest, MailsGoOneAtATimeInOrder) {
    ReportMail mail;
    // The same profile object is changed between the calls, so each mail must have kept the
    // subject it was given. The digit added to the report ties body and subject together.
    for (int i = 1; i <= 3; ++i) {
        m_profile.Subject = QStringLiteral("Report %1").arg(i);
        mail.SentEmail(kReport + QString::number(i), m_profile);
    }
    ASSERT_TRUE(sender());
    // Checked before anything waits, so the first mail is still on its way and the other two are
    // queued.
    EXPECT_EQ(sender()->SendStatus(), 1);
    EXPECT_EQ(mail.WaitingCount(), 2);
    ASSERT_TRUE(platform::waitUntil([&] { return mail.IsIdle(); }, 30000));

    const QList<Message> seen = messages(3);
    ASSERT_EQ(seen.size(), 3);
    QStringList bodies;
    for (const Message& m : seen) {
        const QString body = m.content.mid(m.content.indexOf(QStringLiteral("\r\n\r\n")) + 4);
        bodies << body;
        // The last character of the trimmed body is the digit added above: a body ending in
        // "</html>2" must come with "Subject: Report 2".
        const QString number = body.trimmed().right(1);
        EXPECT_TRUE(m.content.contains(QStringLiteral("Subject: Report ") + number + QStringLiteral("\r\n")));
    }
    EXPECT_EQ(bodies, QStringList({kReport + QStringLiteral("1\r\n"), kReport + QStringLiteral("2\r\n"),
                                   kReport + QStringLiteral("3\r\n")}));
}

// An empty report and a port that is no TCP port number send nothing and say why in the error log.
TEST_F(MailReportTest, EmptyReportOrBadPortSendsNothing) {
    // Each case has one reason to fail: the empty report comes with a usable port, and the two bad
    // ports come with a report. 70000 is a number but lies above 65535, the highest TCP port, and
    // so gives another error than "smtp".
    const struct {
        const char* report;
        const char* port;
        const char* logged;
    } cases[] = {
        {"", "25", "frmSubmit_SentEmail error: the report is empty; no mail sent."},
        {"<html></html>", "smtp", "frmSubmit_SentEmail error: Type mismatch"},
        {"<html></html>", "70000", "frmSubmit_SentEmail error: Overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        // Each case starts with an empty log, because the comparison below is against the whole
        // file.
        QFile::remove(ErrorLogPath());
        CloseLogs();
        g_oPreference().setSMTPPort(QString::fromLatin1(c.port));
        ReportMail mail;
        mail.SentEmail(QString::fromLatin1(c.report), m_profile);
        EXPECT_FALSE(mail.HasSent());
        // Refused before the queue is touched: not even a sender was created.
        EXPECT_FALSE(sender());
        EXPECT_TRUE(mail.IsIdle());
        // Equality, not a search, so a second message for the same failure would fail the test.
        EXPECT_EQ(errorLog(),
                  QStringLiteral("SendMail start...\r\n") + QString::fromLatin1(c.logged) + QStringLiteral("\r\n"));
    }
    EXPECT_TRUE(readMessages(m_recordPath).isEmpty());
}

// A run that ends without its window stops its running and waiting mails; they stay kept for the next start.
TEST_F(MailReportTest, CancelStopsRunningAndWaitingMails) {
    ReportMail mail;
    for (int i = 0; i < 3; ++i)
        mail.SentEmail(kReport, m_profile);
    // Three mails less the one being sent.
    ASSERT_EQ(mail.WaitingCount(), 2);
    mail.Cancel();
    EXPECT_TRUE(mail.IsIdle());
    // The running mail tells of the cancel through its sender, the two waiting ones through a
    // single log entry that gives their number.
    EXPECT_EQ(sender()->ErrorMsg(), QStringLiteral("Cancel send email report by user."));
    EXPECT_TRUE(errorLog().contains(
        QStringLiteral("frmSubmit_SentEmail error: 2 report mail(s) not sent: the window closed.\r\n")));
    // All three are still stored, the one cut off while sending included.
    EXPECT_EQ(QDir(ReportMailOutbox::StoreFolder()).entryList({QStringLiteral("*.mail")}, QDir::Files).size(), 3);
}

// Plays the window's part for GetSchedulerEventSetting: m_nodes are the URLs the tree knows, and
// m_ticked collects the keys passed to the callback, in order and with repeats.
class SchedulerEventReportTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        m_ticked.clear();
        m_nodes = {QStringLiteral("URL/Main/http://a.example/"), QStringLiteral("URL/Main/http://b.example/"),
                   QStringLiteral("URL/Blog/http://c.example/")};
    }
    void TearDown() override {
        CloseLogs();
        OrvelTest::TearDown();
    }
    // Replaces the whole file and closes it on return, so the run reads the complete text. A
    // failed ASSERT_TRUE leaves only this helper, not the calling test.
    void writeEvents(const QByteArray& text) {
        QFile file(ProgramFolder() + QStringLiteral("Event.dat"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The window's tree: a key that names no node is an error.
    bool run(const QString& commandLine) {
        // The result is whether the window is to be shown. The key is compared with case, so a key
        // passed on in another spelling than the tree's would end in the error.
        return GetSchedulerEventSetting(commandLine, [&](const QString& key) {
            if (!m_nodes.contains(key))
                throw platform::RuntimeError(35601, QStringLiteral("Element not found"), {});
            m_ticked << key;
        });
    }

    QStringList m_nodes;
    QStringList m_ticked;
};

TEST_F(SchedulerEventReportTest, TicksTheUrlsOfTheNamedEvents) {
    // The [weekly] section counts three URLs but has no entry 2 and an empty entry 3, so it gives
    // one key. [Empty] has a URL, but its count is no number, so it gives none.
    writeEvents("[Events]\r\n[Daily]\r\nNumURL=2\r\n1=URL/Main/http://a.example/\r\n2=URL/Main/http://b.example/\r\n"
                "[weekly]\r\nNumURL=3\r\n1=URL/Blog/http://c.example/\r\n3=\r\n"
                "[Empty]\r\nNumURL=abc\r\n1=URL/Main/http://a.example/\r\n");
    // Event names are separated by ";" and matched without case; empty and unknown ones add
    // nothing, and an event named twice is ticked twice. The list ends at the first "/", so
    // "Daily/x;Weekly/show=0" ticks Daily alone. Of two "show=" the first counts:
    // "show=1;Daily/show=0" shows the window.
    const struct {
        const char* commandLine;
        bool shown;
        QStringList ticked;
    } cases[] = {
        {"Daily;Weekly/show=0",
         false,
         {"URL/Main/http://a.example/", "URL/Main/http://b.example/", "URL/Blog/http://c.example/"}},
        {"Daily;Weekly/SHOW=1",
         true,
         {"URL/Main/http://a.example/", "URL/Main/http://b.example/", "URL/Blog/http://c.example/"}},
        {"weekly;;Missing;Empty", false, {"URL/Blog/http://c.example/"}},
        {"Weekly;Weekly", false, {"URL/Blog/http://c.example/", "URL/Blog/http://c.example/"}},
        {"show=1;Daily/show=0", true, {"URL/Main/http://a.example/", "URL/Main/http://b.example/"}},
        {"Daily/x;Weekly/show=0", false, {"URL/Main/http://a.example/", "URL/Main/http://b.example/"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        m_ticked.clear();
        EXPECT_EQ(run(QString::fromLatin1(c.commandLine)), c.shown);
        EXPECT_EQ(m_ticked, c.ticked);
    }
    // Unknown events and the unusable count in [Empty] are not errors, so over all the cases no
    // log may appear.
    EXPECT_FALSE(QFileInfo::exists(ErrorLogPath()));
}

// A removed URL is skipped, the rest are ticked, and one entry names the last failure.
TEST_F(SchedulerEventReportTest, MissingNodesAreLoggedOnceAndSkipped) {
    // The two missing URLs stand before and between the known ones, so the run has to go on after
    // each failure to reach entry 4.
    writeEvents("[Events]\r\n[Daily]\r\nNumURL=4\r\n1=URL/Main/http://gone.example/\r\n2=URL/Main/http://a.example/\r\n"
                "3=URL/Main/http://gone2.example/\r\n4=URL/Blog/http://c.example/\r\n[Huge]\r\nNumURL=99999\r\n");
    EXPECT_FALSE(run(QStringLiteral("Daily/show=0")));
    EXPECT_EQ(m_ticked, QStringList({QStringLiteral("URL/Main/http://a.example/"),
                                     QStringLiteral("URL/Blog/http://c.example/")}));
    // Two keys failed, but the log holds one line.
    EXPECT_EQ(readFile(ErrorLogPath()), QByteArray("GetSchedulerEventSetting_Error1: Element not found\r\n"));

    QFile::remove(ErrorLogPath());
    CloseLogs();
    m_ticked.clear();
    // An event with a huge count and no keys ahead of Daily must not change what Daily ticks or
    // logs.
    EXPECT_FALSE(run(QStringLiteral("Huge;Daily")));
    EXPECT_EQ(m_ticked.size(), 2);
    EXPECT_EQ(readFile(ErrorLogPath()), QByteArray("GetSchedulerEventSetting_Error1: Element not found\r\n"));
}

// The scheduled run reads an event's URL keys with the scheduler's own reader: where a file once read two
// ways, the run ticks exactly what the scheduler loaded, and a file the scheduler refuses ticks nothing.
TEST_F(SchedulerEventReportTest, TicksWhatTheSchedulerLoadedFromTheSameFile) {
    // The common head is a valid file whose event counts three URLs but lists only the first; each
    // case adds the rest or spoils the file.
    const QByteArray event = "[Events]\r\n1=Ev\r\nNumEvent=1\r\n[Ev]\r\nNumURL=3\r\n1=URL/Main/http://a.example/\r\n";
    // In the first case entry 2 repeats entry 1 in other case and is dropped, while entry 3 still
    // counts. The binary text needs its length of 7 given, because a plain literal would end at
    // the first zero byte. In the last case the blanks alone fill the limit, so the head puts the
    // file over it.
    const struct {
        const char* name;
        QByteArray file;
        QStringList ticked;
        const char* logged; // the start of the error log, or nothing
    } cases[] = {
        {"a key listed again in other case",
         event + "2=url/main/http://A.example/\r\n3=URL/Blog/http://c.example/\r\n",
         {"URL/Main/http://a.example/", "URL/Blog/http://c.example/"},
         nullptr},
        {"binary data after the keys", event + QByteArray("2=\0\0\0\r\n", 7), {}, "GetSchedulerEventSetting_Error2: "},
        {"no [Events] section",
         event.mid(event.indexOf("[Ev]")) + "2=URL/Blog/http://c.example/\r\n",
         {},
         "GetSchedulerEventSetting_Error2: "},
        {"larger than the scheduler reads",
         event + QByteArray(scheduler::kMaxEventFileBytes, ' '),
         {},
         "GetSchedulerEventSetting_Error2: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CloseLogs();
        QFile::remove(ErrorLogPath());
        writeEvents(c.file);
        scheduler::EventCollection loaded;
        const bool whole = scheduler::LoadEvent(loaded, scheduler::EventFilePath(), QDate(2026, 12, 16)).readWhole;
        // Items count from 1. A file not read whole, or one that gives any number of events but
        // one, counts as nothing scheduled.
        const QStringList scheduled = whole && loaded.count() == 1 ? loaded.item(1)->URL : QStringList();
        // Clears whatever LoadEvent may have logged, so that the check at the end sees only the
        // run's own entry.
        CloseLogs();
        QFile::remove(ErrorLogPath());

        m_ticked.clear();
        EXPECT_FALSE(run(QStringLiteral("Ev/show=0")));
        EXPECT_EQ(m_ticked, c.ticked);
        // Compared with the scheduler's own list as well as the fixed one, so the two readers
        // cannot drift apart unnoticed.
        EXPECT_EQ(m_ticked, scheduled);
        if (c.logged)
            EXPECT_TRUE(readFile(ErrorLogPath()).startsWith(c.logged)) << readFile(ErrorLogPath()).data();
        else
            EXPECT_FALSE(QFileInfo::exists(ErrorLogPath()));
    }
}

TEST_F(SchedulerEventReportTest, WithoutEventFileNothingIsTicked) {
    // The answer comes from the command line alone, so "show=1" holds even when there is no file
    // to read.
    EXPECT_TRUE(run(QStringLiteral("Daily/show=1")));
    EXPECT_FALSE(run(QStringLiteral("Daily/show=0")));
    EXPECT_TRUE(m_ticked.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ErrorLogPath()));
}

// An event file the run refuses is said in the event log with the file and the reason, beside the run's
// other entries; a missing or blank file is no refusal.
TEST_F(SchedulerEventReportTest, ARefusedEventFileIsSaidInTheEventLog) {
    const QString path = scheduler::EventFilePath();
    // The binary text is given its length of 12, 10 characters and two zero bytes, so that the
    // zeros are kept. The large file is one byte over the limit, which the message gives in full.
    const struct {
        const char* name;
        QByteArray file; // empty: no file
        QString reason;  // empty: nothing said
    } cases[] = {
        {"no [Events] section", "[Ev1]\r\nNumURL=1\r\n1=URL/Main/http://a.example/\r\n",
         path + " has no [Events] section"},
        {"binary", QByteArray("[Events]\r\n\0\0", 12), path + " holds binary data"},
        {"larger than the scheduler reads", QByteArray(scheduler::kMaxEventFileBytes + 1, ' '),
         path + " is larger than 4194304 bytes"},
        {"no file", {}, {}},
        {"a blank file", "\r\n  \r\n", {}},
    };
    // The time changes from run to run, so only its form is checked, as in 05/Jan/2026 09:30:00
    // AM. The pattern is anchored at both ends and "." does not cross a line feed, so the log must
    // hold exactly this one entry; the group catches the reason.
    const QRegularExpression entry(QStringLiteral(
        R"(^Error: Event 'Ev1/show=1' can not start at: \d\d/[A-Z][a-z][a-z]/\d{4} \d\d:\d\d:\d\d [AP]M - (.*)\r\n$)"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CloseLogs();
        QFile::remove(EventLogPath());
        // Removes the file of the case before, since the "no file" case writes none of its own.
        QFile::remove(path);
        if (!c.file.isEmpty())
            writeEvents(c.file);
        // A refused file ticks nothing but does not change the answer to "show=1".
        EXPECT_TRUE(run(QStringLiteral("Ev1/show=1")));
        EXPECT_TRUE(m_ticked.isEmpty());
        CloseLogs();
        // For a missing or blank file the log must not even be created.
        if (c.reason.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(EventLogPath()));
            continue;
        }
        const QString log = QString::fromUtf8(readFile(EventLogPath()));
        const QRegularExpressionMatch match = entry.match(log);
        ASSERT_TRUE(match.hasMatch()) << log.toStdString();
        EXPECT_EQ(match.captured(1), c.reason);
    }
}
