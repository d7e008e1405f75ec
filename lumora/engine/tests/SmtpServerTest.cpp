// The SMTP session against a real SMTP server (aiosmtpd) on the session's fixed port 25. These tests need
// root; under CTest they hold the port's lock.
#include "SmtpFixture.h"

#include "lumora/engine/DateTimes.h"
#include "lumora/engine/MailSocket.h"

#include "tests/support/LocalServer.h"
#include "tests/support/ScriptedHttpServer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QString>

#include <unistd.h>

using namespace lumora;

class SmtpServerTest : public SmtpTestBase {
protected:
    void SetUp() override {
        SmtpTestBase::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root for port 25";
        m_record = tempPath("delivered.jsonl");
    }
    void TearDown() override {
        Dates_SetFixedClock(std::nullopt, std::nullopt);
        m_server.stop();
        MailSocket::setExtraCaCertificates({});
        SmtpTestBase::TearDown();
    }

    void startServer(const QStringList& extra = {}) {
        QStringList args{QStringLiteral(ORVEL_TEST_DATA_DIR "/smtp_server.py"), "{port}", m_record, pair.userName,
                         pair.password};
        ASSERT_TRUE(m_server.start(orvel::test::python(), args + extra, kSmtpPort, 60000))
            << m_server.errorString().toStdString();
    }

    // A certificate authority and a certificate for 127.0.0.1 signed by it: {ca, cert, key}.
    QStringList makeCertificates() {
        const QString dir = tempPath();
        const QString script =
            QStringLiteral(
                "set -e\ncd '%1'\n"
                "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj '/CN=Test CA' "
                "-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign\n"
                "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj '/CN=127.0.0.1'\n"
                "printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\\nbasicConstraints=CA:FALSE\\n' > ext.cnf\n"
                "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
                "-extfile ext.cnf\n")
                .arg(dir);
        QProcess p;
        p.start("sh", {"-c", script});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return {dir + "/ca.pem", dir + "/server.pem", dir + "/server.key"};
    }

    QList<QJsonObject> delivered() const {
        QList<QJsonObject> out;
        for (const QByteArray& line : readFile(m_record).split('\n'))
            if (!line.isEmpty())
                out.append(QJsonDocument::fromJson(line).object());
        return out;
    }

    void send() {
        MailSocket socket(MailSocket::Kind::Smtp);
        SmtpSession session(socket);
        ASSERT_TRUE(session.start(pair, view, book.get(), 0));
        ASSERT_TRUE(waitIdle(session, 30000));
    }

    orvel::test::LocalServer m_server;
    QString m_record;
};

// LOGIN over the plain connection, the first of the methods the server offers (it offers no CRAM-MD5).
TEST_F(SmtpServerTest, ThreeEmailsArriveIntactInOneConnection) {
    startServer();
    const std::int32_t a = queue("First", {"bob@example.test", "carol@example.test"},
                                 "Hello Bob,\r\nline two = sign\r\n.starts with a dot\r\nGrüße");
    const std::int32_t b = queue("Second", {"bob@example.test"});
    const std::int32_t c = queue("Third", {"dave@example.test"});
    showOut();
    send();

    const QList<QJsonObject> mail = delivered();
    ASSERT_EQ(mail.size(), 3);
    EXPECT_EQ(mail[0]["to"].toVariant().toStringList(), QStringList({"bob@example.test", "carol@example.test"}));
    EXPECT_EQ(mail[0]["from"].toString(), "ann@example.test");
    EXPECT_EQ(mail[0]["user"].toString(), "ann");
    const QString content = mail[0]["content"].toString();
    EXPECT_TRUE(content.contains("\r\nSubject: First\r\n"));
    // A text outside ASCII goes as UTF-8 and says so.
    EXPECT_TRUE(content.contains("\r\nContent-Type: text/plain; charset=utf-8\r\n")) << content.toStdString();
    EXPECT_TRUE(
        content.contains("\r\n\r\nHello Bob,\r\nline two =3D sign\r\n.starts with a dot\r\nGr=C3=BC=C3=9Fe\r\n"))
        << content.toStdString();
    EXPECT_TRUE(mail[1]["content"].toString().contains("\r\nSubject: Second\r\n"));
    EXPECT_EQ(mail[2]["to"].toVariant().toStringList(), QStringList({"dave@example.test"}));
    EXPECT_EQ(mail[1]["peer"], mail[0]["peer"]) << "one connection";
    EXPECT_EQ(mail[2]["peer"], mail[0]["peer"]) << "one connection";

    for (std::int32_t id : {a, b, c}) {
        EXPECT_EQ(stored(id), qMakePair(int(kStateSent), int(kStateSent)));
        EXPECT_EQ(shownState(id), kStateSent);
    }
    EXPECT_EQ(shownEmail.state, kStateSent);
    EXPECT_EQ(shown.sending, 0);
    EXPECT_EQ(sentCount("bob@example.test"), 2);
    EXPECT_EQ(sentCount("carol@example.test"), 1);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(SmtpServerTest, RefusedFirstEmailLeavesTheQueueAndTheOthersGo) {
    startServer();
    const std::int32_t a = queue("Refused", {"bob@example.test", "reject-me@example.test"});
    const std::int32_t b = queue("Second", {"bob@example.test"});
    const std::int32_t c = queue("Third", {"carol@example.test"});
    showOut();
    send();

    const QList<QJsonObject> mail = delivered();
    ASSERT_EQ(mail.size(), 2);
    EXPECT_TRUE(mail[0]["content"].toString().contains("\r\nSubject: Second\r\n"));
    EXPECT_TRUE(mail[1]["content"].toString().contains("\r\nSubject: Third\r\n"));
    EXPECT_EQ(stored(a), qMakePair(int(kStateWriting), int(kStateWriting)));
    EXPECT_EQ(shownState(a), kStateWriting);
    EXPECT_EQ(stored(b).first, kStateSent);
    EXPECT_EQ(stored(c).first, kStateSent);
    // The box names the address refused, says where the email is, and keeps the server's words.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "127.0.0.1");
    EXPECT_EQ(boxes[0].text, "The server refused the address:\n\n       reject-me@example.test\n\nso the email "
                             "\"Refused\" wasn't sent. It stays in your Out folder.\n\nThe server said:\n\n       "
                             "550 5.1.1 No such user here");
    EXPECT_EQ(sentCount("bob@example.test"), 1);
}

// STARTTLS with the server's certificate checked against the test's own authority; then PLAIN, the one method
// the server offers.
TEST_F(SmtpServerTest, StartTlsThenPlain) {
    const QStringList certs = makeCertificates();
    startServer({"--tls", certs[1], certs[2], "--exclude", "LOGIN"});
    MailSocket::setExtraCaCertificates(QSslCertificate::fromPath(certs[0]));
    const std::int32_t a = queue("Secure", {"bob@example.test"});
    showOut();
    send();

    const QList<QJsonObject> mail = delivered();
    ASSERT_EQ(mail.size(), 1);
    EXPECT_TRUE(mail[0]["encrypted"].toBool());
    EXPECT_EQ(mail[0]["user"].toString(), "ann");
    EXPECT_EQ(stored(a).first, kStateSent);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(SmtpServerTest, UntrustedCertificateEndsTheSessionWithTheQueueIntact) {
    boxesRunTheLoop = true;
    const QStringList certs = makeCertificates();
    startServer({"--tls", certs[1], certs[2]});
    const std::int32_t a = queue("Secure", {"bob@example.test"});
    showOut();
    send();

    EXPECT_TRUE(delivered().isEmpty());
    EXPECT_EQ(stored(a), qMakePair(int(kStateQueued), int(kStateQueued)));
    EXPECT_EQ(shownState(a), kStateQueued);
    // The box follows once the failed handshake's callback has ended.
    ASSERT_TRUE(platform::waitUntil([&] { return !boxes.isEmpty(); }, 30000));
    platform::waitUntil([] { return false; }, 100);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(
        boxes[0].text.startsWith("Couldn't make a secure connection with your SMTP server:\n\n       127.0.0.1"))
        << boxes[0].text.toStdString();
    EXPECT_EQ(boxes[0].icon, MessageIcon::Warning);
}

// A server that offers LOGIN and PLAIN only after STARTTLS, with no TLS to be had from the client's side of
// the test: nothing but CRAM-MD5 may be tried, and the password never goes out.
TEST_F(SmtpServerTest, NoPasswordOverAPlainLineTheServerDidNotOfferItFor) {
    startServer({"--exclude", "LOGIN", "PLAIN"});
    const std::int32_t a = queue("Kept", {"bob@example.test"});
    showOut();
    send();

    EXPECT_TRUE(delivered().isEmpty());
    EXPECT_EQ(stored(a).first, kStateQueued);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.contains("doesn't offer a way to log in that keeps your password safe"));
}

// What the server stores reads back as a valid message: hidden recipients as an empty group, and the Date's
// hour in two digits (the clock pinned before ten).
TEST_F(SmtpServerTest, HiddenRecipientsAndTheDateAreValidAsStored) {
    startServer();
    SystemTime st;
    st.year = 2004;
    st.month = 1;
    st.day = 5;
    st.hour = 5;
    st.minute = 51;
    st.second = 50;
    Dates_SetFixedClock(Dates_FromSystemTime(st), -60);
    queue("Hidden", {"bob@example.test", "carol@example.test"}, "To both", [](Email& e) { e.hideRecipients = 1; });
    showOut();
    send();

    const QList<QJsonObject> mail = delivered();
    ASSERT_EQ(mail.size(), 1);
    EXPECT_EQ(mail[0]["to"].toVariant().toStringList(), QStringList({"bob@example.test", "carol@example.test"}));
    const QByteArray content = mail[0]["content"].toString().toLatin1();
    EXPECT_TRUE(content.contains("\r\nTo: Undisclosed Recipients:;\r\n")) << content.toStdString();
    EXPECT_TRUE(content.contains("\r\nDate: Mon, 5 Jan 2004 05:51:50 +0100\r\n")) << content.toStdString();
    for (const char* hidden : {"bob@", "carol@", "Bcc"})
        EXPECT_FALSE(content.contains(hidden)) << hidden;
    const QJsonObject parsed = parseWithPython(content);
    EXPECT_EQ(parsed["defects"].toInt(), 0);
    EXPECT_EQ(parsed["header_defects"].toArray(), QJsonArray());
    EXPECT_EQ(parsed["to"].toString(), "Undisclosed Recipients:;");
    EXPECT_EQ(parsed["date"].toString(), "2004-01-05 05:51:50+01:00");
}

// An attachment moved away after the email was queued: that email goes nowhere (not even its MAIL FROM) and
// waits in Out, back to being written; the box names the file; the next email goes as usual.
TEST_F(SmtpServerTest, AnEmailWhoseAttachmentIsGoneStaysInOut) {
    startServer();
    const QString files = tempPath("files");
    ASSERT_TRUE(QDir().mkpath(files));
    writeBytes(files + "/kept.txt", "kept");
    const QString folder = QString(files).replace('/', '\\') + "\\";
    const std::int32_t gone = queue("Report", {"bob@example.test"}, "See the report", [&](Email& e) {
        e.attachments = {{"kept.txt", folder, 4}, {"report.pdf", folder, 1000}};
    });
    const std::int32_t next = queue("Next", {"carol@example.test"}, "Plain");
    showOut();
    send();

    const QList<QJsonObject> mail = delivered();
    ASSERT_EQ(mail.size(), 1);
    EXPECT_TRUE(mail[0]["content"].toString().contains("\r\nSubject: Next\r\n"));
    EXPECT_EQ(stored(gone), qMakePair(int(kStateWriting), int(kStateWriting)));
    EXPECT_EQ(shownState(gone), kStateWriting);
    EXPECT_EQ(stored(next).first, kStateSent);
    EXPECT_EQ(sentCount("bob@example.test"), 0);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.startsWith("Couldn't find the file:\n\n  " + files + "/report.pdf\n\n"))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains("\"Report\" wasn't sent. It stays in your Out folder"))
        << boxes[0].text.toStdString();
}
