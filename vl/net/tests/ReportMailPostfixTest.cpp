// The report mail queue against a stock mail server: postfix on a free port, checking log-ins with dovecot.
// These tests need root; they skip without it.
#include "vl/net/ReportMailOutbox.h"

#include "platform/EventLoop.h"
#include "platform/MessageBox.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/PostfixServer.h"
#include "tests/support/ReportMailPreferences.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modLog.h"
#include "vl/net/frmSendMail.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <functional>
#include <memory>
#include <ostream>

using namespace vl;
using orvel::test::PostfixServer;

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

const QString kTo = QStringLiteral("owner@bakers.example");
const QString kCc = QStringLiteral("cc@bakers.example");

// What the server says of a recipient refused with `reply` ("550 5.1.1 No such user here").
QString refusedWords(const QString& address, const QString& reply) {
    return reply.left(10) + u'<' + address + QStringLiteral(">: Recipient address rejected: ") + reply.mid(10);
}

// The next start's box: what it said and its style.
struct Shown {
    QString prompt;
    int style = 0;
};

} // namespace

class ReportMailPostfixTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        if (const QString reason = PostfixServer::unavailableReason(); !reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        m_server = std::make_unique<PostfixServer>();
    }
    void TearDown() override {
        platform::setMessageBoxDisplay([](const QString& prompt, int, const QString& title, int) {
            ADD_FAILURE() << "message box \"" << title.toStdString() << "\" shown: " << prompt.toStdString();
            return 0;
        });
        delete ReportMailOutbox::existing();
        m_server.reset();
        CloseLogs();
        OrvelTest::TearDown();
    }

    // The server as the report mail preferences name it: the user "robot" with "pw", mailboxes for kTo and kCc;
    // `configure` adds to its settings.
    void start(const std::function<void(PostfixServer&)>& configure = {}) {
        m_server->addUser(QStringLiteral("robot"), QStringLiteral("pw"));
        m_server->addMailbox(kTo);
        m_server->addMailbox(kCc);
        if (configure)
            configure(*m_server);
        ASSERT_TRUE(m_server->start(0)) << m_server->errorString().toStdString();
        orvel::test::useLoopbackReportServer(QString::number(m_server->port()));
    }

    // Queues a report to kTo and kCc and waits for its outcome.
    void send(const QString& body) {
        ReportMailOutbox::instance().Send(ReportMailMessage::FromPreferences(kTo, QStringLiteral("Monday"), body, kCc),
                                          &m_receiver, [this](bool sent, const QString& error) {
                                              m_answers.append(sent);
                                              m_said = error;
                                          });
        ASSERT_TRUE(platform::waitUntil([&] { return !m_answers.isEmpty(); }, 60000)) << errorLog().toStdString();
        ASSERT_TRUE(idle());
    }
    static bool idle() {
        return platform::waitUntil([] { return !ReportMailOutbox::existing()->Sender()->SendStatus(); }, 60000);
    }

    // The next start: its box, answered `answer`.
    static QList<Shown> nextStart(int answer) {
        delete ReportMailOutbox::existing();
        QList<Shown> shown;
        platform::setMessageBoxDisplay([&](const QString& prompt, int style, const QString&, int) {
            shown.append({prompt, style});
            return answer;
        });
        ReportMailOutbox::OfferLeft(QStringLiteral("Orvel"));
        return shown;
    }

    static QStringList kept() {
        return QDir(ReportMailOutbox::StoreFolder()).entryList({QStringLiteral("*.mail")}, QDir::Files, QDir::Name);
    }
    static QJsonObject keptMail() {
        const QStringList files = kept();
        if (files.size() != 1)
            return {};
        return QJsonDocument::fromJson(readFile(ReportMailOutbox::StoreFolder() + files[0])).object();
    }
    static QString errorLog() { return QString::fromUtf8(readFile(ErrorLogPath())); }
    // How many messages postfix took in (whoever they were for).
    qsizetype queuedCount() const { return m_server->log().count("message-id=<"); }

    std::unique_ptr<PostfixServer> m_server;
    QObject m_receiver;
    QList<bool> m_answers;
    QString m_said;
};

// A report to a To and a CC where the server refuses the CC at RCPT TO: the To receives it, byte for byte as
// sent; the CC is named with the server's words in error.log, in the answer and in the next start's box. The
// report is kept for the CC alone: the next start sends nothing without the user's word, and Yes tries the CC
// alone again (the To gets no second copy); No drops it.
TEST_F(ReportMailPostfixTest, ARefusedCcDoesNotStopTheTo) {
    const QString reply = QStringLiteral("550 5.1.1 No such user here");
    m_server->refuseRecipient(kCc, reply);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(send(QStringLiteral("Rank 1 for \"bread\"\r\n.hidden line\r\nlast line")));
    const QString words = refusedWords(kCc, reply);

    ASSERT_TRUE(m_server->waitForMessages(kTo, 1)) << m_server->log().toStdString() << errorLog().toStdString();
    QString message = QString::fromUtf8(m_server->messages(kTo).first());
    message = message.mid(message.indexOf(QStringLiteral("\nFrom: ")) + 1);
    message.remove(QRegularExpression(QStringLiteral("\n(Date|Message-ID): [^\n]*")));
    EXPECT_EQ(message.toStdString(), "From: Report Robot <robot@bakers.example>\n"
                                     "To: owner@bakers.example\n"
                                     "Cc: cc@bakers.example\n"
                                     "Subject: Monday\n"
                                     "MIME-Version: 1.0\n"
                                     "Content-Type: text/plain; charset=utf-8\n"
                                     "Content-Transfer-Encoding: 7bit\n"
                                     "X-Mailer: Orvel Tollspire Zuzozevod\n"
                                     "\n"
                                     "Rank 1 for \"bread\"\n"
                                     ".hidden line\n"
                                     "last line\n");

    const QString told = QStringLiteral("refused for ") + kCc + QStringLiteral(": ") + words +
                         QStringLiteral("; delivered to ") + kTo +
                         QStringLiteral("; it is kept, and the next start asks whether to send it again or drop it.");
    EXPECT_EQ(m_answers, QList<bool>{true});
    EXPECT_EQ(m_said, u'R' + told.mid(1));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Error sending mail: recipient ") + kCc +
                                    QStringLiteral(" refused: 550 - ") + words + QStringLiteral("\r\n")))
        << errorLog().toStdString();
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Report mail sent in part: \"Monday\" to ") + kTo +
                                    QStringLiteral(": ") + told + QStringLiteral("\r\n")))
        << errorLog().toStdString();
    // Kept, unmarked, knowing who has it and why the CC has not.
    ASSERT_EQ(kept().size(), 1);
    EXPECT_FALSE(kept()[0].endsWith(QStringLiteral(".maybe-delivered.mail"))) << kept()[0].toStdString();
    const QJsonObject stored = keptMail();
    EXPECT_EQ(stored[QStringLiteral("deliveredTo")].toArray(), QJsonArray{kTo});
    EXPECT_EQ(stored[QStringLiteral("refusals")].toArray(),
              (QJsonArray{QJsonObject{{QStringLiteral("recipient"), kCc},
                                      {QStringLiteral("answered"), QStringLiteral("RCPT TO")},
                                      {QStringLiteral("reply"), words}}}));

    // The next start names the CC with the server's words; closed, the box sends nothing and keeps it.
    const QString box = QStringLiteral("A report mail was refused by the mail server:\n\"Monday\" to ") + kTo +
                        QStringLiteral(":\n  refused for ") + kCc + QStringLiteral(": ") + words +
                        QStringLiteral("\n  delivered to ") + kTo +
                        QStringLiteral("\n\nSend it again now? No drops it.");
    const QList<Shown> closed = nextStart(0);
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed[0].prompt, box);
    EXPECT_EQ(closed[0].style, platform::vbYesNo + platform::vbQuestion + platform::vbCloseKeeps);
    EXPECT_FALSE(ReportMailOutbox::existing()->isBusy());
    EXPECT_EQ(kept().size(), 1);

    // Yes: the CC alone is tried again, and refused again.
    const qsizetype queued = queuedCount();
    EXPECT_EQ(nextStart(int(platform::vbYes)).value(0).prompt, box);
    ASSERT_TRUE(platform::waitUntil(
        [&] { return errorLog().count(QStringLiteral("Error sending mail: recipient ") + kCc) == 2; }, 60000))
        << errorLog().toStdString();
    ASSERT_TRUE(idle());
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Error sending mail: every recipient was refused, so nothing is "
                                                   "sent: ") +
                                    kCc + QStringLiteral(": ") + words + QStringLiteral("\r\n")))
        << errorLog().toStdString();
    EXPECT_EQ(queuedCount(), queued) << m_server->log().toStdString();
    EXPECT_EQ(m_server->messages(kTo).size(), 1);

    // Named as before; No drops it, in words.
    EXPECT_EQ(nextStart(int(platform::vbNo)).value(0).prompt, box);
    EXPECT_TRUE(kept().isEmpty());
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Report mail dropped: \"Monday\" to ") + kTo +
                                    QStringLiteral(": it was refused by the mail server: refused for ") + kCc +
                                    QStringLiteral(": ") + words + QStringLiteral("; delivered to ") + kTo +
                                    QStringLiteral(".\r\n")))
        << errorLog().toStdString();
}

// Reports the server refuses for good (every recipient at RCPT TO, the logon, MAIL FROM, the end of the data)
// are kept with the server's reply, and the next start names each with it and asks to send it again or drop it;
// nothing goes again without that word. A refusal for now (451) keeps the report as any report not sent, named
// without a reason and not as "may have been delivered": the server answered its end of data.
TEST_F(ReportMailPostfixTest, AReportRefusedForGoodIsNamedWithTheReplyAtTheNextStart) {
    const QString toReply = QStringLiteral("550 5.1.1 No such user here");
    const QString ccReply = QStringLiteral("550 5.7.1 Not for you");
    const struct {
        const char* name;
        std::function<void(PostfixServer&)> configure;
        QString password;
        QString body;
        QString error;   // what the report's window is told
        QString refused; // what the next start's box says of it after its description; empty: not refused
    } cases[] = {
        {"every recipient refused",
         [&](PostfixServer& server) {
             server.refuseRecipient(kTo, toReply);
             server.refuseRecipient(kCc, ccReply);
         },
         QStringLiteral("pw"), QStringLiteral("report"),
         QStringLiteral("Error sending mail: every recipient was refused, so nothing is sent: ") + kTo +
             QStringLiteral(": ") + refusedWords(kTo, toReply) + QStringLiteral("; ") + kCc + QStringLiteral(": ") +
             refusedWords(kCc, ccReply),
         QStringLiteral("refused for ") + kTo + QStringLiteral(": ") + refusedWords(kTo, toReply) +
             QStringLiteral("; refused for ") + kCc + QStringLiteral(": ") + refusedWords(kCc, ccReply)},
        {"a wrong password",
         {},
         QStringLiteral("wrong"),
         QStringLiteral("report"),
         QStringLiteral("Error sending mail: 535 - 535 5.7.8 Error: authentication failed: (reason unavailable)"),
         QStringLiteral("refused at the logon: 535 5.7.8 Error: authentication failed: (reason unavailable)")},
        {"a sender refused",
         [](PostfixServer& server) {
             server.addConfig("smtpd_delay_reject = no\nsmtpd_sender_restrictions = reject\n");
         },
         QStringLiteral("pw"), QStringLiteral("report"),
         QStringLiteral("Error sending mail: 554 - 554 5.7.1 <robot@bakers.example>: Sender address rejected: Access "
                        "denied"),
         QStringLiteral("refused at MAIL FROM: 554 5.7.1 <robot@bakers.example>: Sender address rejected: Access "
                        "denied")},
        {"a message too large", [](PostfixServer& server) { server.addConfig("message_size_limit = 2000\n"); },
         QStringLiteral("pw"), QString(3000, u'x'),
         QStringLiteral("Error sending mail: 552 - 552 5.3.4 Error: message file too big"),
         QStringLiteral("refused at the end of the data: 552 5.3.4 Error: message file too big")},
        {"a refusal for now", [](PostfixServer& server) { server.setRefuseEveryMessage(QStringLiteral("Not now")); },
         QStringLiteral("pw"), QStringLiteral("report"), QStringLiteral("Error sending mail: 451 - 451 4.7.1 Not now"),
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delete ReportMailOutbox::existing();
        m_server = std::make_unique<PostfixServer>();
        m_answers.clear();
        CloseLogs();
        QFile::remove(ErrorLogPath()); // each case's words alone
        ASSERT_NO_FATAL_FAILURE(start(c.configure));
        g_oPreference().setSMTPPassword(c.password);
        ASSERT_NO_FATAL_FAILURE(send(c.body));
        EXPECT_EQ(m_answers, QList<bool>{false});
        EXPECT_EQ(m_said, c.error) << m_server->log().toStdString();
        EXPECT_TRUE(m_server->messages(kTo).isEmpty());
        ASSERT_EQ(kept().size(), 1);
        EXPECT_FALSE(kept()[0].endsWith(QStringLiteral(".maybe-delivered.mail"))) << kept()[0].toStdString();

        const QString description = QStringLiteral("\"Monday\" to ") + kTo;
        if (c.refused.isEmpty()) {
            EXPECT_FALSE(keptMail().contains(QStringLiteral("refusals")));
            EXPECT_FALSE(errorLog().contains(QStringLiteral("Report mail refused"))) << errorLog().toStdString();
            EXPECT_EQ(nextStart(0).value(0).prompt,
                      QStringLiteral("A report mail was not sent before the program last ended:\n") + description +
                          QStringLiteral("\n\nSend it now? No drops it."));
            EXPECT_EQ(kept().size(), 1);
            continue;
        }
        EXPECT_TRUE(errorLog().contains(QStringLiteral("Report mail refused for good: ") + description +
                                        QStringLiteral(": ") + c.refused +
                                        QStringLiteral("; it is kept, and the next start asks whether to send it "
                                                       "again or drop it.\r\n")))
            << errorLog().toStdString();
        const QString box = QStringLiteral("A report mail was refused by the mail server:\n") + description +
                            QStringLiteral(":\n  ") +
                            QString(c.refused).replace(QStringLiteral("; "), QStringLiteral("\n  ")) +
                            QStringLiteral("\n\nSend it again now? No drops it.");
        const QList<Shown> closed = nextStart(0);
        ASSERT_EQ(closed.size(), 1);
        EXPECT_EQ(closed[0].prompt, box);
        EXPECT_EQ(closed[0].style, platform::vbYesNo + platform::vbQuestion + platform::vbCloseKeeps);
        EXPECT_FALSE(ReportMailOutbox::existing()->isBusy());
        EXPECT_EQ(kept().size(), 1);
        // Still named so at the start after: a box closed is no answer.
        EXPECT_EQ(nextStart(int(platform::vbNo)).value(0).prompt, box);
        EXPECT_TRUE(kept().isEmpty());
        EXPECT_TRUE(errorLog().contains(QStringLiteral("Report mail dropped: ") + description +
                                        QStringLiteral(": it was refused by the mail server: ") + c.refused +
                                        QStringLiteral(".\r\n")))
            << errorLog().toStdString();
    }
}
