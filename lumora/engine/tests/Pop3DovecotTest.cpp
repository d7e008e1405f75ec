/*
 * Runs POP3 sessions against a live Dovecot server and checks what they leave behind: the subjects
 * in the In folder, the file of downloaded ids, the messages still on the server and the boxes
 * shown. The fixture prepares an account folder, a server pair and a server that is not yet
 * started; a test starts the server, adds mail, adjusts the pair and fetches. Tests about reusing
 * a socket drive one session object themselves instead of going through fetch(). To break a
 * connection midway, a small proxy takes the POP3 port and passes traffic on to the server on
 * another port.
 */
#include "lumora/engine/Accounts.h"
#include "lumora/engine/MailSocket.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/Pop3Session.h"
#include "lumora/engine/Settings.h"

#include "BoxRecorder.h"
#include "DovecotServer.h"

#include "platform/EventLoop.h"
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace lumora;

namespace {

// A message of exactly `size` bytes (CR LF line ends, as the server counts them).
QByteArray message(int number, int size = 0) {
    QByteArray m = "From: Sender " + QByteArray::number(number) + " <sender" + QByteArray::number(number) +
                   "@example.org>\r\nTo: alice@example.org\r\nSubject: Message " + QByteArray::number(number) +
                   "\r\nDate: Tue, 15 Dec 2026 06:00:00 +0000\r\n\r\nLine one of message " +
                   QByteArray::number(number) + "\r\n";
    // Pads with 70-byte lines, then one shorter line for the rest. For message 1 the text so far
    // is 145 bytes, so a size of 51,200 leaves 51,055: 729 full lines (51,030 bytes), then 23 'y'
    // and CR LF for the last 25. The default size of 0 adds nothing.
    while (m.size() < size) {
        const qsizetype left = size - m.size();
        m += left >= 70 ? QByteArray(68, 'x') + "\r\n" : QByteArray(left - 2, 'y') + "\r\n";
    }
    return m;
}

// Forwards one POP3 connection at a time to the real server; told to, it cuts the connection in the middle
// of the server's answer to a command.
class CuttingProxy : public QObject {
public:
    explicit CuttingProxy(quint16 upstream) : m_upstream(upstream) {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* client = m_server.nextPendingConnection();
            auto* up = new QTcpSocket(client);
            // On the heap because both readyRead handlers share the flag after this lambda has
            // returned. It is freed with the client, and so is the upstream socket, which is the
            // client's child.
            bool* cutting = new bool(false);
            connect(client, &QObject::destroyed, [cutting] { delete cutting; });
            connect(client, &QTcpSocket::readyRead, up, [this, client, up, cutting] {
                const QByteArray data = client->readAll();
                // QByteArray::contains() is true for an empty argument, so without the first test
                // an unset cutAfter would cut every connection. The command is recognised only if
                // it arrives whole in one read.
                if (!cutAfter.isEmpty() && data.contains(cutAfter)) {
                    *cutting = true;
                    // Makes the cut happen once: a later connection through the same proxy is
                    // forwarded whole.
                    cutAfter.clear();
                }
                up->write(data);
            });
            connect(up, &QTcpSocket::readyRead, client, [client, up, cutting] {
                const QByteArray data = up->readAll();
                if (*cutting) {
                    client->write(data.left(3000));
                    // abort() throws away whatever is still buffered, so the partial answer must
                    // be handed to the system first or the client would see only a closed
                    // connection.
                    client->flush();
                    client->abort();
                    up->abort();
                    client->deleteLater();
                    return;
                }
                client->write(data);
            });
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            // disconnectFromHost() still sends buffered data before closing, so the server's last
            // answer reaches the client.
            connect(up, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
            // Connecting only now loses nothing: a POP3 client waits for the server's greeting,
            // which can come only through this connection.
            up->connectToHost(QStringLiteral("127.0.0.1"), m_upstream);
        });
    }
    bool listen(quint16 port) { return m_server.listen(QHostAddress::LocalHost, port); }

    QByteArray cutAfter; // a command; the answer to it is cut off after 3,000 bytes

private:
    QTcpServer m_server;
    quint16 m_upstream;
};

class Pop3DovecotTest : public EngineStoreTest {
protected:
    void SetUp() override {
        EngineStoreTest::SetUp();
        // GTEST_SKIP returns from SetUp, so the members below stay unset. TearDown still runs and
        // then resets a null server, which does nothing.
        if (!DovecotServer::available())
            GTEST_SKIP() << "needs root and dovecot-pop3d";
        program = platform::programFolder(QStringLiteral("lumora"));
        QDir().mkpath(program + "/Accounts/Main");
        UserSettings_Load(user, program, QStringLiteral("Main"));
        boxes.clear();
        // Created but not started, so that a test can still choose the port, the certificates and
        // extra configuration.
        server = std::make_unique<DovecotServer>();
        for (const char* name : {"alice", "bob", "carol"})
            server->addUser(QString::fromLatin1(name), QStringLiteral("secret"));
        ServerPair_SetDefaults(pair);
        pair.pop3Server = QStringLiteral("127.0.0.1");
        pair.userName = QStringLiteral("alice");
        pair.password = QStringLiteral("secret");
        pair.timeoutSeconds = 20;
    }
    void TearDown() override {
        server.reset();
        // The extra certificates are set for the whole process, not for one socket. Left in place,
        // they would be trusted in later tests too, including the one that expects an untrusted
        // certificate.
        MailSocket::setExtraCaCertificates({});
        EngineStoreTest::TearDown();
    }

    // Counting from 1001 keeps the names equally long, so their text order is also their number
    // order, and the tests expect the subjects in that order. A second call for the same user
    // gives the same names again.
    void addMessages(const QString& userName, int count, int size = 0) {
        for (int i = 1; i <= count; ++i)
            server->addMessage(userName, QStringLiteral("%1.%2.test").arg(1000 + i).arg(userName), message(i, size));
    }

    // Runs one session to its end (command 9080).
    bool fetch(const ServerPair& p) {
        // Socket, session and filer are new on each call, so what one fetch knows of an earlier
        // one comes from the files under the program folder. True means that the session ended,
        // not that it succeeded: a refused certificate or a cut connection also returns true.
        MailSocket socket(MailSocket::Kind::Pop3);
        Pop3Session session(socket);
        InBoxFiler filer(program, user);
        bool finished = false;
        // Connected before start(), so that an end signalled from within start() is not missed.
        QObject::connect(&session, &Pop3Session::finished, [&] { finished = true; });
        if (!session.start(p, 0, program, filer))
            return false;
        QDeadlineTimer deadline(60000);
        // The session works through the event loop, so it moves on only while events are processed
        // here. The deadline keeps a session that never ends from hanging the test run.
        while (!finished && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return finished;
    }

    // Reads the settings and the folder's index from disk again, so the result shows what was
    // really stored. Icons marked deleted are left out.
    QStringList inSubjects(const QString& account = QStringLiteral("Main")) {
        UserSettings settings;
        UserSettings_Load(settings, program, account);
        Mailbox box;
        Mailbox_LoadIndex(box, program, settings, QStringLiteral("In"));
        QStringList subjects;
        for (const MailboxIcon& icon : box.icons)
            if (!icon.deleted)
                subjects << icon.subject();
        return subjects;
    }

    static QStringList subjects(int from, int to) {
        QStringList s;
        for (int i = from; i <= to; ++i)
            s << QStringLiteral("Message %1").arg(i);
        return s;
    }

    QString program;
    UserSettings user;
    ServerPair pair;
    std::unique_ptr<DovecotServer> server;
};

TEST_F(Pop3DovecotTest, FetchesEveryMessageFilesItAndEmptiesTheMaildir) {
    for (bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "STLS" : "plain");
        server = std::make_unique<DovecotServer>();
        server->addUser(QStringLiteral("alice"), QStringLiteral("secret"));
        const QString certs = tempPath("certs");
        if (tls) {
            ASSERT_TRUE(makeTestCertificates(certs));
            MailSocket::setExtraCaCertificates(QSslCertificate::fromPath(certs + "/ca.pem"));
            ASSERT_TRUE(server->start(kPop3Port, certs + "/server.pem", certs + "/server.key")) << server->log().data();
        } else {
            ASSERT_TRUE(server->start(kPop3Port)) << server->log().data();
        }
        // Both rounds use the same program folder, so the mail and ids of the plain round must go
        // before the counts of 20 can hold for the STLS round.
        QFile::remove(Pop3_DownloadedFilePath(program, 0));
        QFile::remove(program + "/Accounts/Main/In.box");
        addMessages(QStringLiteral("alice"), 20);

        ASSERT_TRUE(fetch(pair)) << server->log().data();
        EXPECT_EQ(inSubjects(), subjects(1, 20));
        EXPECT_EQ(Pop3_LoadDownloaded(program, 0).size(), 20);
        // Pins the file's layout: 4 bytes plus 77 for each id, here 1,544 bytes.
        EXPECT_EQ(QFileInfo(program + "/AlreadyDownloaded.dat").size(), 4 + 77 * 20);
        EXPECT_EQ(server->messageCount(QStringLiteral("alice")), 0);
        EXPECT_TRUE(boxes.isEmpty()) << boxes.value(0).text.toStdString();
        if (tls) {
            EXPECT_TRUE(server->log().contains("TLS")) << server->log().data();
        }
        server->stop();
    }
}

TEST_F(Pop3DovecotTest, LeavesMailOnTheServerAndFetchesItOnce) {
    ASSERT_TRUE(server->start(kPop3Port)) << server->log().data();
    addMessages(QStringLiteral("alice"), 5);
    pair.leaveOnServer = 1;
    ASSERT_TRUE(fetch(pair));
    // The second session finds the same five messages on the server and must know them from the
    // recorded ids; otherwise In would hold ten.
    ASSERT_TRUE(fetch(pair));
    EXPECT_EQ(inSubjects(), subjects(1, 5));
    EXPECT_EQ(server->messageCount(QStringLiteral("alice")), 5);
}

TEST_F(Pop3DovecotTest, SizeLimitSkipsFiftyKAndFetchesJustUnder) {
    ASSERT_TRUE(server->start(kPop3Port)) << server->log().data();
    // The limit is 50 * 1024 = 51,200 bytes, and a message of exactly that size is already
    // skipped. One byte less is fetched, so the message left on the server is the big one.
    server->addMessage(QStringLiteral("alice"), QStringLiteral("1.big"), message(1, 51200));
    server->addMessage(QStringLiteral("alice"), QStringLiteral("2.fits"), message(2, 51199));
    pair.sizeLimitK = 50;
    ASSERT_TRUE(fetch(pair));
    EXPECT_EQ(inSubjects(), QStringList{"Message 2"});
    EXPECT_EQ(Pop3_LoadDownloaded(program, 0).size(), 1);
    EXPECT_EQ(server->messageCount(QStringLiteral("alice")), 1);
}

TEST_F(Pop3DovecotTest, MessageCutOffDuringRetrievalStaysAndComesNextTime) {
    // Sessions connect to kPop3Port, so the proxy has to take that port and the real server moves
    // to a free one.
    const quint16 upstream = orvel::test::LocalServer::freePort();
    ASSERT_TRUE(server->start(upstream)) << server->log().data();
    CuttingProxy proxy(upstream);
    ASSERT_TRUE(proxy.listen(kPop3Port));
    // At 20,000 bytes a message is far longer than the 3,000 the proxy lets through, so the cut
    // falls inside message 7.
    addMessages(QStringLiteral("alice"), 20, 20000);
    proxy.cutAfter = "RETR 7\r\n";

    ASSERT_TRUE(fetch(pair));
    EXPECT_EQ(inSubjects(), subjects(1, 6));
    EXPECT_EQ(Pop3_LoadDownloaded(program, 0).size(), 6);
    EXPECT_EQ(boxes.size(), 1);
    // The deletions of the broken session never took effect: everything is still there.
    EXPECT_EQ(server->messageCount(QStringLiteral("alice")), 20);
    EXPECT_TRUE(QDir(program + "/Attachments").entryList(QDir::Files).isEmpty());

    boxes.clear();
    // Messages 1 to 6 are already recorded, so this session must delete them without filing them
    // again, and fetch 7 to 20. A repeated fetch would show up as extra subjects.
    ASSERT_TRUE(fetch(pair));
    EXPECT_EQ(inSubjects(), subjects(1, 20));
    EXPECT_EQ(Pop3_LoadDownloaded(program, 0).size(), 20);
    EXPECT_EQ(server->messageCount(QStringLiteral("alice")), 0);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(Pop3DovecotTest, UntrustedCertificateEndsTheSessionBeforeTheLogIn) {
    boxesRunTheLoop = true;
    const QString certs = tempPath("certs");
    // The authority that signed the server's certificate is deliberately not passed to
    // setExtraCaCertificates(), so the client cannot trust it.
    ASSERT_TRUE(makeTestCertificates(certs));
    ASSERT_TRUE(server->start(kPop3Port, certs + "/server.pem", certs + "/server.key")) << server->log().data();
    addMessages(QStringLiteral("alice"), 2);
    ASSERT_TRUE(fetch(pair));
    EXPECT_TRUE(inSubjects().isEmpty());
    EXPECT_EQ(server->messageCount(QStringLiteral("alice")), 2);
    EXPECT_FALSE(server->log().contains("Login:")) << server->log().data();
    ASSERT_EQ(boxes.size(), 1);
    // The client's own verdict, worded and marked as the SMTP session's is.
    EXPECT_TRUE(
        boxes[0].text.startsWith("Couldn't make a secure connection with your POP3 server:\n\n       127.0.0.1\n\n"))
        << boxes[0].text.toStdString();
    EXPECT_EQ(boxes[0].icon, MessageIcon::Warning);
}

// A self-signed certificate, a box that waits while its event loop runs, then the next fetch on the same socket.
TEST_F(Pop3DovecotTest, SelfSignedCertificateBoxRunsTheLoopAndTheSocketServesAgain) {
    boxesRunTheLoop = true;
    const QString certs = tempPath("self");
    QDir().mkpath(certs);
    QProcess openssl;
    openssl.setWorkingDirectory(certs);
    // "-nodes" leaves the key without a passphrase, so neither openssl nor the server has to ask
    // for one.
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "self.key", "-out",
                              "self.pem", "-days", "2", "-subj", "/CN=127.0.0.1"});
    ASSERT_TRUE(openssl.waitForFinished(60000) && openssl.exitCode() == 0);
    ASSERT_TRUE(server->start(kPop3Port, certs + "/self.pem", certs + "/self.key")) << server->log().data();
    addMessages(QStringLiteral("alice"), 2);

    // One socket and one session serve both rounds, unlike in fetch(), so state left over from the
    // first refusal would show in the second.
    MailSocket socket(MailSocket::Kind::Pop3);
    Pop3Session session(socket);
    InBoxFiler filer(program, user);
    int finished = 0;
    QObject::connect(&session, &Pop3Session::finished, [&] { ++finished; });
    const auto run = [&](const ServerPair& p) {
        // Waits for the count to pass its earlier value, so the end of a previous run cannot be
        // taken for the end of this one.
        const int before = finished;
        if (!session.start(p, 0, program, filer))
            return false;
        return platform::waitUntil([&] { return finished > before; }, 60000);
    };
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(run(pair));
        ASSERT_EQ(boxes.size(), round + 1);
        EXPECT_TRUE(boxes.last().text.contains("self-signed")) << boxes.last().text.toStdString();
    }
    EXPECT_TRUE(inSubjects().isEmpty());
    EXPECT_EQ(server->messageCount(QStringLiteral("alice")), 2);
    EXPECT_FALSE(server->log().contains("Login:")) << server->log().data();
}

// A failed log-in, then changed settings, then the server gone: each end is told in a box whose event loop runs
// while the socket of the session before is still being let go.
TEST_F(Pop3DovecotTest, FailedLogInThenStoppedServerEndEachSessionWithABox) {
    boxesRunTheLoop = true;
    ASSERT_TRUE(server->start(kPop3Port)) << server->log().data();
    addMessages(QStringLiteral("alice"), 1);
    MailSocket socket(MailSocket::Kind::Pop3);
    Pop3Session session(socket);
    InBoxFiler filer(program, user);
    int finished = 0;
    QObject::connect(&session, &Pop3Session::finished, [&] { ++finished; });
    const auto run = [&](const ServerPair& p) {
        const int before = finished;
        if (!session.start(p, 0, program, filer))
            return false;
        return platform::waitUntil([&] { return finished > before; }, 60000);
    };
    // A copy, so that the run after the server has stopped uses the right password and can fail
    // only at connecting.
    ServerPair wrong = pair;
    wrong.password = QStringLiteral("not the password");
    ASSERT_TRUE(run(wrong));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.startsWith("Your POP3 server had a problem.")) << boxes[0].text.toStdString();
    server->stop();
    ASSERT_TRUE(run(pair));
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[1].text, MailSocket::connectErrorText(MailSocket::Kind::Pop3, true));
    EXPECT_TRUE(inSubjects().isEmpty());
}

TEST_F(Pop3DovecotTest, ReceivePassFetchesTheUsedPairsOnly) {
    ASSERT_TRUE(server->start(kPop3Port)) << server->log().data();
    ServerPairList pairs;
    for (const char* name : {"alice", "bob", "carol"}) {
        ServerPair p = pair;
        p.userName = QString::fromLatin1(name);
        Servers_Add(pairs, p);
        addMessages(p.userName, 2);
    }
    // Main uses pair 0, Second pair 2; nobody uses pair 1.
    AccountList accounts;
    Accounts_Add(accounts, "Main", "Main", "", {});
    Accounts_Add(accounts, "Second", "Second", "", {});
    UserSettings second;
    UserSettings_Load(second, program, QStringLiteral("Second"));
    // The pass is given the accounts and the program folder but not this object, so the choice of
    // pair must be saved to disk before it starts.
    second.serverPairId = 2;
    UserSettings_Save(second, program, QStringLiteral("Second"));

    MailSocket socket(MailSocket::Kind::Pop3);
    Pop3Session session(socket);
    InBoxFiler filer(program, user);
    QList<int> started;
    // Asked for a filer for each pair it fetches, the pass gets the same one every time, and the
    // ids noted here show which pairs ran and in what order.
    Pop3ReceivePass pass(session, pairs, accounts, program, [&](const ServerPair& p) -> DownloadedMailFiler& {
        started << p.id;
        return filer;
    });
    bool ended = false;
    QObject::connect(&pass, &Pop3ReceivePass::passEnded, [&] { ended = true; });
    pass.start(0);
    QDeadlineTimer deadline(60000);
    while (!ended && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(ended);
    EXPECT_EQ(started, (QList<int>{0, 2}));
    EXPECT_EQ(server->messageCount(QStringLiteral("alice")), 0);
    EXPECT_EQ(server->messageCount(QStringLiteral("bob")), 2);
    EXPECT_EQ(server->messageCount(QStringLiteral("carol")), 0);
    // Two messages each from alice and carol; carol's land in Main's In as well, because both
    // pairs share Main's filer.
    EXPECT_EQ(inSubjects().size(), 4);
    EXPECT_EQ(Pop3_LoadDownloaded(program, 2).size(), 2);
    EXPECT_TRUE(QFileInfo::exists(program + "/AlreadyDownloaded2.dat"));
}

// A server that gives every message the same id (the mailbox's, here): each is a message of its own, fetched, and
// none is deleted unread for an id that an earlier one had.
TEST_F(Pop3DovecotTest, MessagesSharingAnIdAreEachFetched) {
    server->addConfig("pop3_uidl_format = %v\n");
    ASSERT_TRUE(server->start(kPop3Port)) << server->log().data();
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "left on the server" : "deleted there");
        // Both rounds see the same id, so the record from the first would make the second round's
        // messages look already downloaded.
        QFile::remove(Pop3_DownloadedFilePath(program, 0));
        QFile::remove(program + "/Accounts/Main/In.box");
        addMessages(QStringLiteral("alice"), 3);
        pair.leaveOnServer = leave ? 1 : 0;
        ASSERT_TRUE(fetch(pair)) << server->log().data();
        EXPECT_EQ(inSubjects(), subjects(1, 3));
        EXPECT_EQ(server->messageCount(QStringLiteral("alice")), leave ? 3 : 0);
        EXPECT_TRUE(boxes.isEmpty()) << boxes.value(0).text.toStdString();
    }
}

} // namespace
