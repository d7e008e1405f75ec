// The SMTP session against a real SMTP server (aiosmtpd) on the session's fixed port 25. These tests need
// root; under CTest they hold the port's lock.
#include "SmtpFixture.h"

#include "lumora/engine/MailSocket.h"

#include "tests/support/LocalServer.h"
#include "tests/support/ScriptedHttpServer.h"

#include <QByteArray>
#include <QFile>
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

// LOGIN over the plain connection, offered by the server; CRAM-MD5 is tried first and refused.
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
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "127.0.0.1");
    EXPECT_EQ(boxes[0].text, "550 5.1.1 No such user here");
    EXPECT_EQ(sentCount("bob@example.test"), 1);
}

// STARTTLS with the server's certificate checked against the test's own authority; PLAIN after LOGIN is
// refused as unknown.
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
