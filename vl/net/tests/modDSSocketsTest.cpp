#include "vl/net/modDSSockets.h"

#include "platform/EventLoop.h"
#include "platform/MousePointer.h"
#include "platform/SocketControl.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/modLog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using platform::SocketControl;
using namespace vl;

namespace {

constexpr int kWaitMs = 30000;

// A socket control whose owner sets the wrapper's flags, as the FTP client's handlers do.
struct OwnedSocket {
    SocketControl socket;
    OwnedSocket() {
        QObject::connect(&socket, &SocketControl::Connect, [] { SetSocketConnectedFlag(true); });
        QObject::connect(&socket, &SocketControl::Close, [] { SetSocketConnectedFlag(false); });
        QObject::connect(&socket, &SocketControl::SendReady, [] { SetSendReadyFlag(true); });
    }
};

// Keeps the kernel from buffering much between `control` and `peer` (fixed small buffers, no
// autotuning) and the peer from reading, so that a megabyte fills the connection.
void throttle(SocketControl& control, QTcpSocket* peer) {
    peer->setReadBufferSize(16 * 1024);
    peer->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 16 * 1024);
    if (auto* own = control.findChild<QTcpSocket*>())
        own->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 16 * 1024);
}

// Connects `socket` to the loopback `port` and lets events run until it is connected or refused: the test's
// own wait, standing where a session's Connect handler would take the next step.
bool connectTo(SocketControl& socket, quint16 port) {
    socket.setRemotePort(port);
    socket.setRemoteDotAddr(QStringLiteral("127.0.0.1"));
    if (socket.setAction(SocketControl::ActionConnect))
        return false;
    platform::waitUntil([&] { return SocketConnectedFlag() || socket.state() == SocketControl::StateClosed; }, kWaitMs);
    return SocketConnectedFlag();
}

// The connection `server` has accepted.
QTcpSocket* acceptOne(QTcpServer& server) {
    platform::waitUntil([&] { return server.hasPendingConnections(); }, kWaitMs);
    return server.nextPendingConnection();
}

class modDSSocketsTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        SetSocketConnectedFlag(false);
        SetSendReadyFlag(false);
        platform::setMousePointer(platform::vbDefault);
    }
    void TearDown() override {
        CloseLogs();
        platform::setMousePointer(platform::vbDefault);
        OrvelTest::TearDown();
    }
};

} // namespace

// A send to a full socket returns at once, without letting events run (a handler of the user's could run
// inside it); what the socket could not take goes out in order once the peer reads.
TEST_F(modDSSocketsTest, SendDataNeverWaitsAndLosesNothingWhileTheSocketIsFull) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    OwnedSocket owned;
    ASSERT_TRUE(connectTo(owned.socket, server.serverPort()));
    QTcpSocket* peer = acceptOne(server);
    ASSERT_TRUE(peer);
    throttle(owned.socket, peer);

    // Should a send wait after all, this ends its wait: the peer starts reading.
    bool eventsRan = false;
    QTimer::singleShot(0, peer, [&] {
        eventsRan = true;
        peer->setReadBufferSize(0);
    });
    const qsizetype big = 1 << 20;
    SendData(owned.socket, QString(big, u'a'));
    SendData(owned.socket, "tail\r\n");
    SendBytes(owned.socket, "end\r\n");
    EXPECT_FALSE(eventsRan);
    EXPECT_GT(PendingBytes(owned.socket), 0);

    peer->setReadBufferSize(0);
    QByteArray got;
    ASSERT_TRUE(platform::waitUntil(
        [&] {
            got += peer->readAll();
            return got.size() >= big + 11;
        },
        kWaitMs));
    EXPECT_EQ(got.size(), big + 11);
    EXPECT_TRUE(got.endsWith("atail\r\nend\r\n"));
    EXPECT_EQ(PendingBytes(owned.socket), 0);
}

// Two connections full at once (two senders side by side): each keeps its own rest and each peer gets
// its own bytes, whole and in order, whichever reads first.
TEST_F(modDSSocketsTest, TwoFullSocketsEachDeliverTheirOwnBytes) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    OwnedSocket first;
    OwnedSocket second;
    ASSERT_TRUE(connectTo(first.socket, server.serverPort()));
    QTcpSocket* firstPeer = acceptOne(server);
    ASSERT_TRUE(connectTo(second.socket, server.serverPort()));
    QTcpSocket* secondPeer = acceptOne(server);
    ASSERT_TRUE(firstPeer && secondPeer);
    throttle(first.socket, firstPeer);
    throttle(second.socket, secondPeer);

    const qsizetype big = 1 << 20;
    SendData(first.socket, QString(big, u'a'));
    SendData(second.socket, QString(big, u'b'));
    SendData(first.socket, "one\r\n");
    SendData(second.socket, "two\r\n");
    secondPeer->setReadBufferSize(0);
    QByteArray secondGot;
    ASSERT_TRUE(platform::waitUntil(
        [&] {
            secondGot += secondPeer->readAll();
            return secondGot.size() >= big + 5;
        },
        kWaitMs));
    firstPeer->setReadBufferSize(0);
    QByteArray firstGot;
    ASSERT_TRUE(platform::waitUntil(
        [&] {
            firstGot += firstPeer->readAll();
            return firstGot.size() >= big + 5;
        },
        kWaitMs));
    EXPECT_EQ(firstGot, QByteArray(big, 'a') + "one\r\n");
    EXPECT_EQ(secondGot, QByteArray(big, 'b') + "two\r\n");
}

// What a connection could not take goes with it: neither kept after the peer is gone nor sent on the
// socket's next connection, whose peer gets exactly what was sent on it.
TEST_F(modDSSocketsTest, WhatAConnectionCouldNotTakeIsDroppedWithIt) {
    const struct {
        const char* name;
        bool peerAborts; // else the owner gives the connection up itself
    } cases[] = {{"the peer goes", true}, {"SocketDisconnect", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        OwnedSocket owned;
        ASSERT_TRUE(connectTo(owned.socket, server.serverPort()));
        QPointer<QTcpSocket> peer = acceptOne(server);
        ASSERT_TRUE(peer);
        throttle(owned.socket, peer);
        SendData(owned.socket, QString(1 << 20, u'a'));
        SendData(owned.socket, "stale\r\n");
        ASSERT_GT(PendingBytes(owned.socket), 0);
        if (c.peerAborts) {
            peer->abort();
            ASSERT_TRUE(
                platform::waitUntil([&] { return owned.socket.state() == SocketControl::StateClosed; }, kWaitMs));
        } else {
            SocketDisconnect(owned.socket);
        }
        EXPECT_EQ(PendingBytes(owned.socket), 0);

        ASSERT_TRUE(connectTo(owned.socket, server.serverPort()));
        QTcpSocket* next = acceptOne(server);
        ASSERT_TRUE(next);
        SendData(owned.socket, "fresh\r\n");
        QByteArray got;
        ASSERT_TRUE(platform::waitUntil(
            [&] {
                got += next->readAll();
                return got.size() >= 7;
            },
            kWaitMs));
        SocketDisconnect(owned.socket);
        platform::waitUntil([&] { return next->state() == QAbstractSocket::UnconnectedState; }, kWaitMs);
        got += next->readAll();
        EXPECT_EQ(got, QByteArray("fresh\r\n"));
    }
}

// ---- The trace, in a child process whose command line carries the switch or not ------------------

ORVEL_TEST_CHILD(debugLog) {
    WriteErrorLog("first");
    WriteDebugLog("trace");
    WriteErrorLog("last");
    CloseLogs();
    return 0;
}

TEST_F(modDSSocketsTest, WriteDebugLogOnlyWithTheSwitch) {
    const QRegularExpression traced(
        "^first\\r\\n\\d\\d/\\d\\d/\\d{4}( \\d{1,2}:\\d\\d:\\d\\d [AP]M)?\\r\\ntrace\\r\\nlast\\r\\n$");
    const struct {
        QStringList args;
        bool on;
    } cases[] = {
        {{"/D"}, true},
        {{"/d"}, true},
        {{"Weekly;Daily", "/show=0"}, false},
        {{"Weekly;Daily", "/show=0", "/D"}, true},
        {{"x/dx"}, true}, // anywhere on the command line
        {{}, false},
    };
    for (const auto& c : cases) {
        QFile::remove(ErrorLogPath());
        const orvel::test::ChildResult child = orvel::test::runChild("debugLog", c.args);
        ASSERT_TRUE(child.finished && child.exitCode == 0) << child.output.toStdString();
        const QString log = QString::fromLatin1(readFile(ErrorLogPath()));
        if (c.on)
            EXPECT_TRUE(traced.match(log).hasMatch()) << log.toStdString();
        else
            EXPECT_EQ(log, "first\r\nlast\r\n");
    }
}

// Sends a logon and an SMTP authentication with the trace on; 0 when the peer got every byte unmasked.
ORVEL_TEST_CHILD(traceSend) {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 1;
    OwnedSocket owned;
    if (!connectTo(owned.socket, server.serverPort()))
        return 2;
    QTcpSocket* peer = acceptOne(server);
    if (!peer)
        return 3;
    const QStringList sent = {"USER bob\r\n",
                              "PASS s3cret pass\r\n",
                              "AUTH LOGIN\r\n",
                              "Ym9i\r\n",
                              "czNjcmV0\r\n",
                              "MAIL FROM:<a@b.c>\r\n",
                              "AUTH PLAIN AGJvYgBzM2NyZXQ=\r\n",
                              "QUIT\r\n"};
    for (const QString& text : sent)
        SendData(owned.socket, text);
    QByteArray got;
    const QByteArray all = sent.join(QString()).toLatin1();
    platform::waitUntil(
        [&] {
            got += peer->readAll();
            return got.size() >= all.size();
        },
        kWaitMs);
    SocketDisconnect(owned.socket);
    SendData(owned.socket, "NOOP\r\n");
    CloseLogs();
    return got == all ? 0 : 4;
}

TEST_F(modDSSocketsTest, TraceOfSendDataMasksPasswordsAndAuthAnswers) {
    const orvel::test::ChildResult child = orvel::test::runChild("traceSend", {"/D"});
    ASSERT_TRUE(child.finished && child.exitCode == 0) << child.exitCode << child.output.toStdString();

    const QString log = QString::fromLatin1(readFile(ErrorLogPath()));
    QStringList lines;
    for (const QString& line : log.split("\r\n"))
        if (line.startsWith("SendData") || line.startsWith("SocketDisconnect"))
            lines << line;
    EXPECT_EQ(lines, QStringList({
                         "SendData (100): USER bob",
                         "SendData (100): PASS ****",
                         "SendData (100): AUTH LOGIN",
                         "SendData (100): ****",
                         "SendData (100): ****",
                         "SendData (100): MAIL FROM:<a@b.c>",
                         "SendData (100): AUTH PLAIN ****",
                         "SendData (100): QUIT",
                         "SocketDisconnect",
                         "SendData (100): NOOP",
                         "SendData Error: The socket is not connected",
                     }))
        << log.toStdString();
    for (const char* secret : {"s3cret", "czNjcmV0", "Ym9i", "AGJvYgBzM2NyZXQ="})
        EXPECT_FALSE(log.contains(secret)) << secret;
}
