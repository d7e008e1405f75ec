#include "vl/net/frmSendMail.h"

#include "platform/EventLoop.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/ScriptedHttpServer.h"
#include "tests/support/TextSamples.h"
#include "vl/foundation/modBase64Encode.h"
#include "vl/foundation/modLog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

using orvel::test::LocalServer;
using orvel::test::python;
using vl::frmSendMail;

namespace {

const QString kUser = QStringLiteral("reporter");
const QString kPassword = QStringLiteral("S3cret pass");
const QString kCrLf = QStringLiteral("\r\n");
const QString kDashes = QString(60, u'-');

bool wait(const std::function<bool()>& condition, int timeoutMs = 60000) {
    return platform::waitUntil(condition, timeoutMs);
}

struct Message {
    QString from;
    QStringList to;
    QString content;
};

// One connection as the test server saw it.
struct Session {
    QString helo;
    QString client; // every byte the sender wrote
    QStringList replies;
    QList<Message> messages;

    QStringList clientLines() const { return client.split(kCrLf, Qt::SkipEmptyParts); }
    QStringList linesStartingWith(const QString& prefix) const {
        QStringList found;
        for (const QString& line : clientLines())
            if (line.startsWith(prefix))
                found << line;
        return found;
    }
    // What the mail log holds for a session whose replies were all logged.
    QString loggedReplies() const { return replies.join(kCrLf) + kCrLf; }
};

QList<Session> readSessions(const QString& path) {
    QList<Session> sessions;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return sessions;
    // A record the server is still writing has no line break yet: only whole lines count.
    QByteArray whole = file.readAll();
    whole.truncate(whole.lastIndexOf('\n') + 1);
    for (const QByteArray& line : whole.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        Session session;
        session.helo = entry[QStringLiteral("helo")].toString();
        session.client = entry[QStringLiteral("client")].toString();
        for (const QJsonValue reply : entry[QStringLiteral("replies")].toArray())
            session.replies << reply.toString();
        for (const QJsonValue value : entry[QStringLiteral("messages")].toArray()) {
            const QJsonObject message = value.toObject();
            Message m;
            m.from = message[QStringLiteral("from")].toString();
            for (const QJsonValue to : message[QStringLiteral("to")].toArray())
                m.to << to.toString();
            m.content = message[QStringLiteral("content")].toString();
            session.messages << m;
        }
        sessions << session;
    }
    return sessions;
}

// A body of `lines` lines of 48 characters, each ended by CR LF (50 characters a line).
QString bodyOfLines(int lines) {
    QString body;
    for (int i = 0; i < lines; ++i)
        body += QStringLiteral("Line %1 of the weekly ranking report - all fine.").arg(i, 2, 10, QChar(u'0')) + kCrLf;
    return body;
}

// The content without its Date and Message-ID lines, which differ from mail to mail; both must be there.
QString withoutDateAndId(QString content) {
    for (const QString& name : {QStringLiteral("\r\nDate: "), QStringLiteral("\r\nMessage-ID: <")}) {
        const qsizetype at = content.indexOf(name);
        if (at < 0 || at > content.indexOf(kCrLf + kCrLf))
            return QStringLiteral("no ") + name.trimmed() + QStringLiteral(" header in:\r\n") + content;
        content.remove(at, content.indexOf(kCrLf, at + 2) - at);
    }
    return content;
}

QString headerOf(const QString& content) {
    return content.left(content.indexOf(kCrLf + kCrLf) + 2);
}

QString bodyOf(const QString& content) {
    return content.mid(content.indexOf(kCrLf + kCrLf) + 4);
}

} // namespace

class frmSendMailTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        m_recordPath = tempPath(QStringLiteral("smtp-record.jsonl"));
        ASSERT_TRUE(m_server.start(python(),
                                   {QStringLiteral(ORVEL_TEST_DATA_DIR "/smtp_test_server.py"),
                                    QStringLiteral("{port}"), m_recordPath, kUser, kPassword},
                                   0, 60000))
            << m_server.errorString().toStdString();
    }
    void TearDown() override {
        m_server.stop();
        vl::CloseLogs();
        OrvelTest::TearDown();
    }

    void setUpSender(frmSendMail& mail) const {
        mail.From(QStringLiteral("Report Robot"), QStringLiteral("robot@example.test"));
        mail.MailServer(QStringLiteral("127.0.0.1"), m_server.port());
    }

    // Sends and waits for the dialogue to end, as a caller polling SendStatus does.
    static void sendAndWait(frmSendMail& mail, const QString& to, const QString& subject, const QString& body,
                            const QString& cc = {}, const QString& bcc = {}) {
        mail.SendMail(to, subject, body, cc, bcc);
        ASSERT_EQ(mail.SendStatus(), 1) << mail.ErrorMsg().toStdString();
        ASSERT_TRUE(wait([&] { return mail.SendStatus() == 0; })) << "the dialogue did not end";
    }

    // The sessions recorded so far, once there are `count` (the server records a session when it ends).
    QList<Session> sessions(qsizetype count) const {
        QList<Session> found;
        wait([&] {
            found = readSessions(m_recordPath);
            return found.size() >= count;
        });
        return found;
    }

    static QString mailLog() { return QString::fromLatin1(readFile(frmSendMail::SendMailLogPath())); }
    static QString errorLog() { return QString::fromLatin1(readFile(vl::ErrorLogPath())); }

    LocalServer m_server;
    QString m_recordPath;
};

// To, CC and BCC reach the server as RCPT TO in that order; the header names To and Cc as passed and
// no Bcc; a long body arrives intact; the mail log holds exactly the server's replies and the dashes.
TEST_F(frmSendMailTest, DeliversToEveryRecipientWithHeaderAndLongBody) {
    const QString body = bodyOfLines(50);
    ASSERT_EQ(body.size(), 2500);

    frmSendMail mail;
    setUpSender(mail);
    sendAndWait(mail, QStringLiteral("a@x.test, b@x.test"), QStringLiteral("Weekly report"), body,
                QStringLiteral("c@x.test"), QStringLiteral("d@x.test"));
    EXPECT_EQ(mail.ErrorMsg(), QString());

    const QList<Session> seen = sessions(1);
    ASSERT_EQ(seen.size(), 1);
    const Session& session = seen[0];
    EXPECT_EQ(session.linesStartingWith(QStringLiteral("RCPT")),
              QStringList({QStringLiteral("RCPT TO:<a@x.test>"), QStringLiteral("RCPT TO:<b@x.test>"),
                           QStringLiteral("RCPT TO:<c@x.test>"), QStringLiteral("RCPT TO:<d@x.test>")}));
    EXPECT_EQ(session.clientLines().value(0), QStringLiteral("HELO ") + QHostInfo::localHostName());
    EXPECT_EQ(session.helo, QHostInfo::localHostName());
    ASSERT_EQ(session.messages.size(), 1);
    const Message& message = session.messages[0];
    EXPECT_EQ(message.from, QStringLiteral("robot@example.test"));
    EXPECT_EQ(message.to, QStringList({QStringLiteral("a@x.test"), QStringLiteral("b@x.test"),
                                       QStringLiteral("c@x.test"), QStringLiteral("d@x.test")}));
    EXPECT_EQ(withoutDateAndId(message.content), QStringLiteral("From: Report Robot <robot@example.test>\r\n"
                                                                "To: a@x.test, b@x.test\r\n"
                                                                "Cc: c@x.test\r\n"
                                                                "Subject: Weekly report\r\n"
                                                                "MIME-Version: 1.0\r\n"
                                                                "Content-Type: text/plain; charset=utf-8\r\n"
                                                                "Content-Transfer-Encoding: 7bit\r\n"
                                                                "X-Mailer: Orvel Tollspire Zuzozevod\r\n"
                                                                "\r\n") +
                                                     body + kCrLf);

    const QStringList pieces = frmSendMail::BodyPieces(body);
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[0].size(), 1024);
    EXPECT_EQ(pieces[1].size(), 1024);
    EXPECT_EQ(pieces[2], body.mid(2048) + kCrLf); // 452 characters and the closing CR LF

    EXPECT_EQ(mailLog(), session.loggedReplies() + kDashes + kCrLf + kCrLf);
    EXPECT_TRUE(errorLog().contains(QStringLiteral("SMTPServer: 127.0.0.1\r\n"
                                                   "SendMail start: server=127.0.0.1, To=a@x.test, b@x.test\r\n")));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Send Message Done.\r\n")));
}

// "<HTML>" in any case within the first 300 characters makes the mail HTML, and so does a body that begins as
// an HTML document, after blanks, comments and a doctype, however long. The same window sends each mail in
// turn; after its first mail it adds only the dashes to the mail log.
TEST_F(frmSendMailTest, HtmlWhenTheTagIsWithinTheFirst300CharactersOrBeginsTheDocument) {
    const struct {
        QString body;
        QString contentType;
    } cases[] = {
        {QStringLiteral("<html><body>Ranking</body></html>"), QStringLiteral("text/html; charset=utf-8")},
        {QString(294, u'x') + QStringLiteral("<HTML>"), QStringLiteral("text/html; charset=utf-8")},
        {QString(295, u'x') + QStringLiteral("<HTML>"), QStringLiteral("text/plain; charset=utf-8")},
        {QStringLiteral("<!DOCTYPE html>\r\n<!-- ") + QString(400, u'c') +
             QStringLiteral(" -->\r\n  <HTML><body>Ranking</body></HTML>"),
         QStringLiteral("text/html; charset=utf-8")},
        {QStringLiteral("<!-->\r\n<html lang=\"en\"><body>Ranking</body></html>"),
         QStringLiteral("text/html; charset=utf-8")},
        {QStringLiteral("Dear owner, <html lang=\"en\"> is where the page begins."),
         QStringLiteral("text/plain; charset=utf-8")},
        {QStringLiteral("<!-- ") + QString(400, u'c') +
             QStringLiteral(" <html lang=\"en\"><body>Ranking</body></html>"),
         QStringLiteral("text/plain; charset=utf-8")},
        {QStringLiteral("<htmlish lang=\"en\">Ranking"), QStringLiteral("text/plain; charset=utf-8")},
    };
    frmSendMail mail;
    setUpSender(mail);
    qsizetype count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.right(40).toStdString());
        sendAndWait(mail, QStringLiteral("a@x.test"), QStringLiteral("Report"), c.body);
        EXPECT_EQ(mail.ErrorMsg(), QString());
        const QList<Session> seen = sessions(++count);
        ASSERT_EQ(seen.size(), count);
        ASSERT_EQ(seen.last().messages.size(), 1);
        const QString& content = seen.last().messages[0].content;
        EXPECT_TRUE(headerOf(content).contains(QStringLiteral("\r\nContent-Type: ") + c.contentType + kCrLf))
            << headerOf(content).toStdString();
        EXPECT_EQ(bodyOf(content), c.body + kCrLf);
    }
    const QString dashes = kDashes + kCrLf + kCrLf;
    QString log = sessions(1)[0].loggedReplies();
    for (qsizetype i = 0; i < count; ++i)
        log += dashes;
    EXPECT_EQ(mailLog(), log);
}

// EHLO, one AUTH LOGIN, the two answers; good credentials deliver, bad ones end with SendStatus 0 and
// the refusal in ErrorMsg. No log holds the credentials in any form.
TEST_F(frmSendMailTest, AuthLogin) {
    const struct {
        QString user;
        QString password;
        bool delivered;
    } cases[] = {
        {kUser, kPassword, true},
        {kUser, QStringLiteral("wrong password"), false},
    };
    qsizetype count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        QFile::remove(frmSendMail::SendMailLogPath());
        frmSendMail mail;
        setUpSender(mail);
        mail.setSMTPAuth(true);
        mail.setSMTPUsername(c.user);
        mail.setSMTPPassword(c.password);
        sendAndWait(mail, QStringLiteral("a@x.test"), QStringLiteral("Report"), QStringLiteral("Hello"));

        const QList<Session> seen = sessions(++count);
        ASSERT_EQ(seen.size(), count);
        const Session& session = seen.last();
        const QStringList lines = session.clientLines();
        ASSERT_GE(lines.size(), 4);
        EXPECT_EQ(lines[0], QStringLiteral("EHLO ") + QHostInfo::localHostName());
        EXPECT_EQ(lines.count(QStringLiteral("AUTH LOGIN")), 1);
        EXPECT_EQ(lines[1], QStringLiteral("AUTH LOGIN"));
        EXPECT_EQ(lines[2], vl::Base64Encode(c.user));
        EXPECT_EQ(lines[3], vl::Base64Encode(c.password));
        EXPECT_EQ(lines.last(), QStringLiteral("QUIT"));
        if (c.delivered) {
            EXPECT_EQ(mail.ErrorMsg(), QString());
            ASSERT_EQ(session.messages.size(), 1);
            EXPECT_EQ(bodyOf(session.messages[0].content), QStringLiteral("Hello\r\n"));
        } else {
            EXPECT_TRUE(mail.ErrorMsg().startsWith(QStringLiteral("Error sending mail: 535")))
                << mail.ErrorMsg().toStdString();
            EXPECT_TRUE(session.messages.isEmpty());
            EXPECT_TRUE(session.linesStartingWith(QStringLiteral("MAIL")).isEmpty());
            EXPECT_TRUE(errorLog().contains(QStringLiteral("Disconnected from mail server after error...")));
        }
        EXPECT_EQ(mailLog(), session.loggedReplies() + kDashes + kCrLf + kCrLf);
        for (const QString& secret : {c.password, vl::Base64Encode(c.password), vl::Base64Encode(c.user)}) {
            EXPECT_FALSE(mailLog().contains(secret));
            EXPECT_FALSE(errorLog().contains(secret));
        }
    }
}

// Lines that begin with "." are doubled on the wire and arrive as written; every line break becomes
// CR LF. Header values and addresses lose their line breaks, so nothing can be smuggled into the header.
TEST_F(frmSendMailTest, DotLinesLineBreaksAndHeaderValues) {
    frmSendMail mail;
    mail.From(QStringLiteral("Report\r\n Robot"), QStringLiteral("robot@example.test\n"));
    mail.MailServer(QStringLiteral("127.0.0.1"), m_server.port());
    sendAndWait(mail, QStringLiteral("a@x.test\r\n"), QStringLiteral("Hello\r\nBcc: spy@evil.test"),
                QStringLiteral("first\n.\n..two\r\nthree\rfour\r\n."));
    EXPECT_EQ(mail.ErrorMsg(), QString());

    const QList<Session> seen = sessions(1);
    ASSERT_EQ(seen.size(), 1);
    const Session& session = seen[0];
    EXPECT_TRUE(session.client.contains(
        QStringLiteral("\r\n\r\nfirst\r\n..\r\n...two\r\nthree\r\nfour\r\n..\r\n.\r\nQUIT\r\n")))
        << session.client.toStdString();
    ASSERT_EQ(session.messages.size(), 1);
    const Message& message = session.messages[0];
    EXPECT_EQ(message.to, QStringList({QStringLiteral("a@x.test")}));
    EXPECT_EQ(message.from, QStringLiteral("robot@example.test"));
    EXPECT_EQ(withoutDateAndId(message.content), QStringLiteral("From: Report Robot <robot@example.test>\r\n"
                                                                "To: a@x.test\r\n"
                                                                "Subject: HelloBcc: spy@evil.test\r\n"
                                                                "MIME-Version: 1.0\r\n"
                                                                "Content-Type: text/plain; charset=utf-8\r\n"
                                                                "Content-Transfer-Encoding: 7bit\r\n"
                                                                "X-Mailer: Orvel Tollspire Zuzozevod\r\n"
                                                                "\r\n"
                                                                "first\r\n.\r\n..two\r\nthree\r\nfour\r\n.\r\n"));
}

// What a receiving program reads from a delivered mail (Python's email package, its default policy).
QJsonObject readAsReceiver(const QString& content, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(content.toLatin1()); // the server recorded the bytes one character each
    file.close();
    QProcess reader;
    reader.start(python(), {QStringLiteral(ORVEL_TEST_DATA_DIR "/read_mail.py"), path});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
        return {{QStringLiteral("error"), QString::fromUtf8(reader.readAllStandardError())}};
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

// A report mail is valid by RFC 5322 and MIME whatever the user typed: non-ASCII names and subjects go
// as encoded words, the body declares its charset, Date and Message-ID are there, and the receiver
// reads every character back as typed, without a defect.
TEST_F(frmSendMailTest, ReportMailReadsBackCleanWithEveryCharacter) {
    const QString longLine = QString(1200, u'w') + QStringLiteral(" end");
    const struct {
        QString name;
        QString subject;
        QString body;
        const char* contentType;
    } cases[] = {
        {QStringLiteral("Zoë Müller"), QStringLiteral("Shop € ranking – “weekly” report"),
         QStringLiteral("Café … €5\r\n.a dot line\r\n5 < 6 & 7 > 3\r\ntrailing blank \r\nlast"), "text/plain"},
        {QStringLiteral("Robot, Inc. \"Reports\""), QStringLiteral("Plain =?not-a-word?= subject"),
         QStringLiteral("<html><body><p>Größe: 10 € — 日本語 😀</p></body></html>"), "text/html"},
        {QStringLiteral("Ann"), QString(40, u'é') + QStringLiteral(" a long subject that folds"), longLine,
         "text/plain"},
    };
    frmSendMail mail;
    mail.MailServer(QStringLiteral("127.0.0.1"), m_server.port());
    qsizetype count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subject.toStdString());
        mail.From(c.name, QStringLiteral("robot@example.test"));
        sendAndWait(mail, QStringLiteral("a@x.test"), c.subject, c.body);
        EXPECT_EQ(mail.ErrorMsg(), QString());
        const QList<Session> seen = sessions(++count);
        ASSERT_EQ(seen.size(), count);
        ASSERT_EQ(seen.last().messages.size(), 1);
        const QString& content = seen.last().messages[0].content;
        for (const QChar ch : content)
            EXPECT_LT(ch.unicode(), 0x80) << "8-bit data in the mail";
        const QJsonObject read = readAsReceiver(content, tempPath(QStringLiteral("received.eml")));
        ASSERT_FALSE(read.contains(QStringLiteral("error"))) << read[QStringLiteral("error")].toString().toStdString();
        EXPECT_TRUE(read[QStringLiteral("defects")].toArray().isEmpty())
            << QJsonDocument(read[QStringLiteral("defects")].toArray()).toJson().toStdString() << content.toStdString();
        EXPECT_EQ(read[QStringLiteral("fromName")].toString(), c.name);
        EXPECT_EQ(read[QStringLiteral("fromAddress")].toString(), QStringLiteral("robot@example.test"));
        EXPECT_EQ(read[QStringLiteral("subject")].toString(), c.subject);
        EXPECT_TRUE(read[QStringLiteral("dateParsed")].toBool())
            << read[QStringLiteral("date")].toString().toStdString();
        EXPECT_TRUE(read[QStringLiteral("messageId")].toString().contains(QStringLiteral("@example.test>")));
        EXPECT_EQ(read[QStringLiteral("mimeVersion")].toString(), QStringLiteral("1.0"));
        EXPECT_EQ(read[QStringLiteral("contentType")].toString(), QLatin1String(c.contentType));
        EXPECT_EQ(read[QStringLiteral("charset")].toString(), QStringLiteral("utf-8"));
        QString body = read[QStringLiteral("body")].toString();
        body.replace(kCrLf, QStringLiteral("\n"));
        QString typed = c.body;
        typed.replace(kCrLf, QStringLiteral("\n"));
        EXPECT_EQ(body, typed + u'\n');
    }
}

// A body of every script, with a character straddling the end of the first piece, reads back as typed in the
// charset the header declares.
TEST_F(frmSendMailTest, TextInEveryScriptArrivesInTheCharsetItDeclares) {
    // 1,023 units, then an emoji that straddles the first piece's end.
    QString body = (QString(98, u'x') + kCrLf).repeated(10) + QString(23, u'x') + QStringLiteral(u"😀") + kCrLf;
    for (const orvel::test::TextSample& s : orvel::test::textSamples())
        body += s.text + kCrLf;
    frmSendMail mail;
    setUpSender(mail);
    sendAndWait(mail, QStringLiteral("a@x.test"), QStringLiteral("Report"), body);
    EXPECT_EQ(mail.ErrorMsg(), QString());
    const QList<Session> seen = sessions(1);
    ASSERT_EQ(seen.size(), 1);
    ASSERT_EQ(seen[0].messages.size(), 1);
    const QJsonObject read = readAsReceiver(seen[0].messages[0].content, tempPath(QStringLiteral("received.eml")));
    ASSERT_FALSE(read.contains(QStringLiteral("error"))) << read[QStringLiteral("error")].toString().toStdString();
    EXPECT_EQ(read[QStringLiteral("charset")].toString(), QStringLiteral("utf-8"));
    QString typed = body;
    typed.replace(kCrLf, QStringLiteral("\n"));
    QString received = read[QStringLiteral("body")].toString();
    received.replace(kCrLf, QStringLiteral("\n"));
    EXPECT_EQ(received, typed + u'\n');
}

// A refused recipient does not stop the others: DATA goes to those the server took, and each refusal is logged
// with the server's words. When every recipient is refused, QUIT follows with no DATA and ErrorMsg says so.
TEST_F(frmSendMailTest, ARefusedRecipientDoesNotStopTheOthers) {
    const QString refusal = QStringLiteral("550 5.1.1 No such user here");
    const struct {
        QStringList to;
        QStringList accepted;
        QString error;
    } cases[] = {
        {{QStringLiteral("a@x.test"), QStringLiteral("reject@x.test"), QStringLiteral("b@x.test")},
         {QStringLiteral("a@x.test"), QStringLiteral("b@x.test")},
         QString()},
        // 251 (not local, forwarded) takes the recipient as 250 does.
        {{QStringLiteral("forward@x.test"), QStringLiteral("reject@x.test")},
         {QStringLiteral("forward@x.test")},
         QString()},
        {{QStringLiteral("reject1@x.test"), QStringLiteral("reject2@x.test")},
         {},
         QStringLiteral("Error sending mail: every recipient was refused, so nothing is sent: reject1@x.test: ") +
             refusal + QStringLiteral("; reject2@x.test: ") + refusal},
    };
    qsizetype count = 0;
    for (const auto& c : cases) {
        const QString to = c.to.join(QStringLiteral(", "));
        SCOPED_TRACE(to.toStdString());
        frmSendMail mail;
        setUpSender(mail);
        sendAndWait(mail, to, QStringLiteral("Report"), QStringLiteral("Hello"));
        EXPECT_EQ(mail.ErrorMsg(), c.error);
        EXPECT_EQ(mail.MessageTaken(), !c.accepted.isEmpty());
        QStringList rcpt;
        for (const QString& address : c.to) {
            rcpt << QStringLiteral("RCPT TO:<") + address + u'>';
            if (!c.accepted.contains(address)) {
                EXPECT_TRUE(errorLog().contains(QStringLiteral("Error sending mail: recipient ") + address +
                                                QStringLiteral(" refused: 550 - ") + refusal + kCrLf))
                    << errorLog().toStdString();
            }
        }

        const QList<Session> seen = sessions(++count);
        ASSERT_EQ(seen.size(), count);
        const Session& session = seen.last();
        EXPECT_EQ(session.linesStartingWith(QStringLiteral("RCPT")), rcpt);
        if (c.accepted.isEmpty()) {
            EXPECT_EQ(session.clientLines().mid(1), QStringList({QStringLiteral("MAIL FROM:<robot@example.test>")})
                                                        << rcpt << QStringLiteral("QUIT"));
            EXPECT_TRUE(session.messages.isEmpty());
            EXPECT_TRUE(errorLog().contains(c.error + kCrLf +
                                            QStringLiteral("Disconnected from mail server after "
                                                           "error...\r\n")))
                << errorLog().toStdString();
        } else {
            ASSERT_EQ(session.messages.size(), 1);
            EXPECT_EQ(session.messages[0].to, c.accepted);
            // The header names the recipients as passed.
            EXPECT_TRUE(session.messages[0].content.contains(QStringLiteral("\r\nTo: ") + to + kCrLf));
        }
    }
}

// Lists are cut at "," only; blanks around addresses and empty items are dropped.
TEST_F(frmSendMailTest, RecipientListsKeepOrderAndDropEmptyItems) {
    const struct {
        QString to, cc, bcc;
        QStringList expected;
    } cases[] = {
        {QStringLiteral("a@x.test,, b@x.test,"), {}, {}, {QStringLiteral("a@x.test"), QStringLiteral("b@x.test")}},
        {QStringLiteral(" a@x.test "),
         QStringLiteral(",c@x.test"),
         QStringLiteral("d@x.test ; e@x.test"),
         {QStringLiteral("a@x.test"), QStringLiteral("c@x.test"), QStringLiteral("d@x.test ; e@x.test")}},
        {QStringLiteral("  "), QStringLiteral(""), QStringLiteral("d@x.test"), {QStringLiteral("d@x.test")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to.toStdString());
        frmSendMail mail; // no server set: the list is made, nothing is sent
        mail.SendMail(c.to, QStringLiteral("s"), QStringLiteral("b"), c.cc, c.bcc);
        EXPECT_EQ(mail.lstAddressList(), c.expected);
        EXPECT_EQ(mail.SendStatus(), 0);
    }
}

// Failures before the dialogue: no server, no recipient, nobody listening. Each ends with SendStatus 0
// and a clear ErrorMsg, and is written to "error.log".
TEST_F(frmSendMailTest, StartFailuresEndWithAnError) {
    const orvel::test::ClosedPort closed;
    const quint16 closedPort = closed.port();
    const struct {
        QString host;
        int port;
        QString to;
        QString error;    // ErrorMsg starts with it
        QString logEntry; // "error.log" holds it
    } cases[] = {
        {QString(), 25, QStringLiteral("a@x.test"),
         QStringLiteral("Invalid SMTP mail server: you did not set up the SMTP mail server yet."),
         QStringLiteral("Invalid SMTP mail server: you did not set up the SMTP mail server yet.\r\n")},
        {QStringLiteral("127.0.0.1"), m_server.port(), QStringLiteral(" , ,"),
         QStringLiteral("Invalid recipient: the mail has no recipient address."),
         QStringLiteral("Invalid recipient: the mail has no recipient address.\r\n")},
        {QStringLiteral("127.0.0.1"), closedPort, QStringLiteral("a@x.test"), QStringLiteral(" 21061 - "),
         QStringLiteral("SendMail_Error:  21061\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        frmSendMail mail;
        mail.From(QStringLiteral("Robot"), QStringLiteral("robot@example.test"));
        mail.MailServer(c.host, c.port);
        mail.SendMail(c.to, QStringLiteral("s"), QStringLiteral("b"));
        ASSERT_TRUE(wait([&] { return mail.SendStatus() == 0; }));
        EXPECT_TRUE(mail.ErrorMsg().startsWith(c.error)) << mail.ErrorMsg().toStdString();
        EXPECT_TRUE(errorLog().contains(c.logEntry)) << errorLog().toStdString();
    }
    EXPECT_TRUE(readSessions(m_recordPath).isEmpty());
}

// With "/D" the socket trace shows the commands but masks both authentication answers.
ORVEL_TEST_CHILD(SendMailWithTrace) {
    frmSendMail mail;
    mail.From(QStringLiteral("Robot"), QStringLiteral("robot@example.test"));
    mail.MailServer(QStringLiteral("127.0.0.1"), args.value(1).toInt());
    mail.setSMTPAuth(true);
    mail.setSMTPUsername(args.value(2));
    mail.setSMTPPassword(args.value(3));
    mail.SendMail(QStringLiteral("a@x.test"), QStringLiteral("Report"), QStringLiteral("Hello"));
    const bool ended = wait([&] { return mail.SendStatus() == 0; });
    vl::CloseLogs();
    return ended && mail.ErrorMsg().isEmpty() ? 0 : 1;
}

TEST_F(frmSendMailTest, SocketTraceMasksTheAuthenticationAnswers) {
    const orvel::test::ChildResult result =
        orvel::test::runChild(QStringLiteral("SendMailWithTrace"),
                              {QStringLiteral("/D"), QString::number(m_server.port()), kUser, kPassword});
    ASSERT_TRUE(result.finished);
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();

    const QString log = errorLog();
    EXPECT_TRUE(log.contains(QStringLiteral("SendData (100): AUTH LOGIN\r\n"))) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("SendData (100): ****\r\n")), 2) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("SendData (100): MAIL FROM:<robot@example.test>\r\n")));
    for (const QString& secret : {kPassword, vl::Base64Encode(kPassword), vl::Base64Encode(kUser)})
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
}

// The mail log is started afresh when a window loads and finds it larger than 32000 bytes.
TEST_F(frmSendMailTest, LargeMailLogIsStartedAfresh) {
    for (const qint64 size : {frmSendMail::kMailLogLimit, frmSendMail::kMailLogLimit + 1}) {
        SCOPED_TRACE(size);
        const QByteArray old(size, 'x');
        QFile file(frmSendMail::SendMailLogPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(old);
        file.close();

        frmSendMail mail;
        setUpSender(mail);
        sendAndWait(mail, QStringLiteral("a@x.test"), QStringLiteral("s"), QStringLiteral("b"));
        const QString log = mailLog();
        EXPECT_EQ(log.startsWith(QString::fromLatin1(old)), size <= frmSendMail::kMailLogLimit);
        EXPECT_TRUE(log.endsWith(QStringLiteral("221 Bye\r\n") + kDashes + kCrLf + kCrLf));
    }
}

// A peer scripted line by line, for what a real server does not do on request.
class ScriptedPeer : public QObject {
public:
    // Called with each line the sender writes (without CR LF); writes the answer (or closes).
    std::function<void(QTcpSocket&, const QString&)> onLine;
    QTcpServer server;
    QPointer<QTcpSocket> peer;
    QByteArray greeting = "220 scripted\r\n";

    ScriptedPeer() {
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            peer = server.nextPendingConnection();
            if (!greeting.isEmpty())
                peer->write(greeting);
            connect(peer, &QTcpSocket::readyRead, this, [this] {
                while (peer && peer->canReadLine()) {
                    const QString line = QString::fromLatin1(peer->readLine()).chopped(2);
                    if (onLine)
                        onLine(*peer, line);
                }
            });
        });
    }
};

// A multi-line reply that comes in pieces, cut even inside a line, counts once: one AUTH LOGIN.
TEST_F(frmSendMailTest, MultiLineReplyInPiecesCountsOnce) {
    ScriptedPeer script;
    QStringList received;
    script.onLine = [&](QTcpSocket& peer, const QString& line) {
        received << line;
        if (line.startsWith(QStringLiteral("EHLO"))) {
            peer.write("250-scripted\r\n25");
            peer.flush();
            platform::waitUntil([] { return false; }, 50);
            peer.write("0-AUTH LOGIN\r\n");
            peer.flush();
            platform::waitUntil([] { return false; }, 50);
            peer.write("250 HELP\r\n");
        } else if (line == QStringLiteral("AUTH LOGIN")) {
            peer.write("454 4.7.0 Temporary authentication failure\r\n");
        } else if (line == QStringLiteral("QUIT")) {
            peer.write("221 Bye\r\n");
        }
    };
    frmSendMail mail;
    mail.From(QStringLiteral("Robot"), QStringLiteral("robot@example.test"));
    mail.MailServer(QStringLiteral("127.0.0.1"), script.server.serverPort());
    mail.setSMTPAuth(true);
    sendAndWait(mail, QStringLiteral("a@x.test"), QStringLiteral("s"), QStringLiteral("b"));

    EXPECT_EQ(received, QStringList({QStringLiteral("EHLO ") + QHostInfo::localHostName(), QStringLiteral("AUTH LOGIN"),
                                     QStringLiteral("QUIT")}));
    EXPECT_EQ(mail.ErrorMsg(), QStringLiteral("Error sending mail: 454 - 454 4.7.0 Temporary authentication failure"));
    EXPECT_TRUE(mailLog().startsWith(QStringLiteral("220 scripted\r\n250-scripted\r\n250-AUTH LOGIN\r\n250 HELP\r\n")));
}

// A server that drops the connection mid-dialogue ends it with an error; a cancel ends it at once.
TEST_F(frmSendMailTest, DroppedConnectionAndCancelEndTheDialogue) {
    {
        ScriptedPeer script;
        script.onLine = [](QTcpSocket& peer, const QString&) { peer.disconnectFromHost(); };
        frmSendMail mail;
        mail.From(QStringLiteral("Robot"), QStringLiteral("robot@example.test"));
        mail.MailServer(QStringLiteral("127.0.0.1"), script.server.serverPort());
        sendAndWait(mail, QStringLiteral("a@x.test"), QStringLiteral("s"), QStringLiteral("b"));
        EXPECT_FALSE(mail.ErrorMsg().isEmpty());
        EXPECT_TRUE(errorLog().contains(QStringLiteral("Send Mail Completed. "))) << errorLog().toStdString();
    }
    {
        ScriptedPeer script;
        script.greeting.clear(); // the server never speaks
        frmSendMail mail;
        mail.From(QStringLiteral("Robot"), QStringLiteral("robot@example.test"));
        mail.MailServer(QStringLiteral("127.0.0.1"), script.server.serverPort());
        mail.SendMail(QStringLiteral("a@x.test"), QStringLiteral("s"), QStringLiteral("b"));
        ASSERT_TRUE(wait([&] { return !script.peer.isNull(); }));
        mail.SendCancel();
        EXPECT_EQ(mail.SendStatus(), 0);
        EXPECT_EQ(mail.ErrorMsg(), QStringLiteral("Cancel send email report by user."));
        EXPECT_TRUE(wait([&] { return script.peer->state() == QAbstractSocket::UnconnectedState; }));
    }
}

// A server that floods continuation lines, sends one line without end, or says nothing at all: each
// ends the dialogue with its own error instead of growing without bound or sending forever.
TEST_F(frmSendMailTest, AMisbehavingServerEndsTheDialogueWithAnError) {
    const struct {
        const char* mode;
        QString error;
    } cases[] = {
        {"flood-lines", QStringLiteral("Error sending mail: the server sent a reply of more than 100 lines.")},
        {"long-line", QStringLiteral("Error sending mail: the server sent a reply line longer than 4096 characters.")},
        {"silent", QStringLiteral("Error sending mail: the mail server did not answer in time.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        LocalServer server;
        ASSERT_TRUE(
            server.start(python(), {orvel::test::supportFile("misbehaving_tcp_server.py"), "{port}", c.mode}, 0, 60000))
            << server.errorString().toStdString();
        frmSendMail mail;
        mail.From(QStringLiteral("Robot"), QStringLiteral("robot@example.test"));
        mail.MailServer(QStringLiteral("127.0.0.1"), server.port());
        // Short only where the time-out is what ends the dialogue: a busy machine may take longer than
        // that before a flood's first line arrives.
        const bool silent = QByteArray(c.mode) == "silent";
        mail.setInactivityTimeOut(silent ? 500 : 30000);
        QElapsedTimer clock;
        clock.start();
        sendAndWait(mail, QStringLiteral("a@x.test"), QStringLiteral("s"), QStringLiteral("b"));
        EXPECT_EQ(mail.ErrorMsg(), c.error);
        EXPECT_TRUE(errorLog().contains(c.error + kCrLf)) << errorLog().toStdString();
        if (silent) {
            EXPECT_GE(clock.elapsed(), 450);
        }
    }
}
