/*
 * Sends ranking reports through RankingReportMail to a local SMTP server run as a Python script,
 * and checks order, outcomes and delivery. SentEmail only starts or queues a mail; the rest
 * happens while platform::waitUntil runs, and mailFinished then announces the outcome, which the
 * fixture collects in m_outcomes. What really arrived is read from the record file the server
 * writes. The queue behind the mails, ReportMailOutbox, is shared by the whole program and
 * outlives a RankingReportMail, so the fixture removes it after each test.
 */
#include "vl/ranking/RankingReportMail.h"

#include "platform/EventLoop.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modLog.h"
#include "vl/net/ReportMailOutbox.h"
#include "vl/net/frmSendMail.h"
#include "vl/projects/clsProfile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace vl;
using orvel::test::LocalServer;

namespace {

// The arguments of one mailFinished signal, kept in the order of arrival.
struct Outcome {
    bool sent;
    QString error;
};

// The bodies the SMTP peer took, in the order the connections ended.
QStringList deliveredContents(const QString& path) {
    // A missing file gives an empty list, so a test can poll before the server has written
    // anything. Each line is a JSON object of its own with a "messages" array; a line that does
    // not parse yet adds nothing and is read again at the next poll.
    QStringList contents;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return contents;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The text after the last line break is an empty piece and not a record.
        if (line.trimmed().isEmpty())
            continue;
        for (const QJsonValue value : QJsonDocument::fromJson(line).object()[QStringLiteral("messages")].toArray())
            contents << value.toObject()[QStringLiteral("content")].toString();
    }
    return contents;
}

} // namespace

class RankingReportMailTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        m_record = tempPath(QStringLiteral("smtp.jsonl"));
        ASSERT_TRUE(m_server.start(orvel::test::python(),
                                   {QStringLiteral(ORVEL_TEST_DATA_DIR "/../../../net/tests/data/smtp_test_server.py"),
                                    QStringLiteral("{port}"), m_record, QStringLiteral("robot"), QStringLiteral("pw")},
                                   0, 60000))
            << m_server.errorString().toStdString();
        // A new instance for each test, so that the wrong password or the missing server set by
        // one does not reach the next.
        SetPreferenceInstance(std::make_shared<clsPreference>());
        clsPreference& preference = g_oPreference();
        preference.setReporterName(QStringLiteral("Rank Robot"));
        preference.setEmail(QStringLiteral("robot@widgets.example"));
        preference.setSMTPServer(QStringLiteral("127.0.0.1"));
        // The port is known only once the server has started, so the preferences have to be filled
        // in after it.
        preference.setSMTPPort(QString::number(m_server.port()));
        preference.setSMTPAuthentication(1);
        preference.setSMTPUsername(QStringLiteral("robot"));
        preference.setSMTPPassword(QStringLiteral("pw"));
        m_profile.SentTo = QStringLiteral("owner@widgets.example");
        m_profile.Subject = QStringLiteral("Ranking");
        QObject::connect(&m_mail, &RankingReportMail::mailFinished, [this](bool sent, const QString& error) {
            m_outcomes.push_back({sent, error});
        });
    }
    void TearDown() override {
        // The program's queue lives on between tests: what one left is given up here.
        delete ReportMailOutbox::existing();
        m_server.stop();
        CloseLogs();
        OrvelTest::TearDown();
    }

    LocalServer m_server;
    QString m_record;
    clsProfile m_profile;
    RankingReportMail m_mail;
    std::vector<Outcome> m_outcomes;
};

// A report that comes while the first is being sent waits for it: both arrive whole, one after the
// other on the one sender, and each outcome is announced.
TEST_F(RankingReportMailTest, SecondMailWaitsForTheFirst) {
    m_mail.SentEmail(QStringLiteral("<html>first</html>"), m_profile);
    ASSERT_TRUE(m_mail.Sender());
    EXPECT_EQ(m_mail.Sender()->SendStatus(), 1);
    m_mail.SentEmail(QStringLiteral("<html>second</html>"), m_profile);
    // The mail being sent is not counted, only the one behind it.
    EXPECT_EQ(m_mail.WaitingCount(), 1);
    ASSERT_TRUE(platform::waitUntil([&] { return m_outcomes.size() == 2; }, 30000));
    EXPECT_TRUE(m_outcomes[0].sent && m_outcomes[1].sent);
    EXPECT_FALSE(m_mail.isBusy());
    // A second wait is needed because the server writes its record when a connection ends, which
    // can be after the outcome was announced.
    ASSERT_TRUE(platform::waitUntil([&] { return deliveredContents(m_record).size() == 2; }, 30000));
    const QStringList contents = deliveredContents(m_record);
    // Only the end is compared, as the headers vary: the blank line that closes them, the body and
    // the final line break.
    EXPECT_TRUE(contents[0].endsWith(QStringLiteral("\r\n\r\n<html>first</html>\r\n")));
    EXPECT_TRUE(contents[1].endsWith(QStringLiteral("\r\n\r\n<html>second</html>\r\n")));
}

// Failures are announced with their reason: a refused log-in, no server, a port that is no port.
TEST_F(RankingReportMailTest, FailuresAreAnnouncedWithTheirReason) {
    g_oPreference().setSMTPPassword(QStringLiteral("wrong"));
    m_mail.SentEmail(QStringLiteral("<html>x</html>"), m_profile);
    // The refusal comes from the server, so this outcome has to be waited for.
    ASSERT_TRUE(platform::waitUntil([&] { return m_outcomes.size() == 1; }, 30000));
    EXPECT_FALSE(m_outcomes[0].sent);
    EXPECT_FALSE(m_outcomes[0].error.isEmpty());

    g_oPreference().setSMTPServer(QString());
    m_mail.SentEmail(QStringLiteral("<html>x</html>"), m_profile);
    // With no server set, the mail fails inside SentEmail itself, so the outcome is there without
    // waiting. The same holds for the port below.
    ASSERT_EQ(m_outcomes.size(), 2u);
    EXPECT_FALSE(m_outcomes[1].sent);
    EXPECT_EQ(m_outcomes[1].error,
              QStringLiteral("Invalid SMTP mail server: you did not set up the SMTP mail server yet."));

    g_oPreference().setSMTPServer(QStringLiteral("127.0.0.1"));
    // Text where a number is expected: the conversion fails with "Type mismatch", which is logged
    // and announced as a failed mail.
    g_oPreference().setSMTPPort(QStringLiteral("smtp"));
    m_mail.SentEmail(QStringLiteral("<html>x</html>"), m_profile);
    ASSERT_EQ(m_outcomes.size(), 3u);
    EXPECT_FALSE(m_outcomes[2].sent);
    EXPECT_TRUE(QString::fromLatin1(readFile(ErrorLogPath()))
                    .contains(QStringLiteral("frmZevIdidide_SentEmail error: Type mismatch\r\n")));
    // A failed mail does not stay in the queue, so later ones are not held up.
    EXPECT_FALSE(m_mail.isBusy());
}

// The mails outlive the window that made them: its announcer gone (the window closed), the one on its way
// and the one waiting both go out whole, in order.
TEST_F(RankingReportMailTest, MailsGoOnAfterTheirWindowIsGone) {
    auto* window = new RankingReportMail;
    window->SentEmail(QStringLiteral("<html>first</html>"), m_profile);
    window->SentEmail(QStringLiteral("<html>second</html>"), m_profile);
    EXPECT_EQ(window->WaitingCount(), 1);
    // Deleted before the event loop has run again, with the first mail on its way and the second
    // still waiting.
    delete window;
    ASSERT_TRUE(ReportMailOutbox::existing());
    EXPECT_TRUE(ReportMailOutbox::existing()->isBusy());
    ASSERT_TRUE(platform::waitUntil([&] { return deliveredContents(m_record).size() == 2; }, 30000));
    const QStringList contents = deliveredContents(m_record);
    EXPECT_TRUE(contents[0].endsWith(QStringLiteral("\r\n\r\n<html>first</html>\r\n")));
    EXPECT_TRUE(contents[1].endsWith(QStringLiteral("\r\n\r\n<html>second</html>\r\n")));
    // m_outcomes is connected to m_mail and hears nothing of these two mails, so the record file
    // and the log are what show their fate.
    EXPECT_FALSE(QString::fromLatin1(readFile(ErrorLogPath())).contains(QStringLiteral("not sent")));
}
