#include "platform/SocketControl.h"
#include "platform/Cp1252.h"
#include "platform/EventLoop.h"
#include "platform/Text.h"
#include "tests/support/LocalServer.h"
#include "tests/support/ScriptedHttpServer.h"
#include "tests/support/TextSamples.h"

#include <QHostAddress>
#include <QPointer>
#include <QSignalSpy>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

using platform::SocketControl;

namespace {

// Bounds only a hang reaches, however slow or busy the machine.
constexpr int kWaitMs = 30000;
constexpr int kFloodHangMs = 60000;

// The far end: a listening server on 127.0.0.1 and the one connection it accepts.
struct Peer {
    QTcpServer server;
    QPointer<QTcpSocket> conn;

    Peer() { EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0)); }
    int port() const { return server.serverPort(); }

    // Runs events meanwhile: a host-name look-up needs them before the connection even starts.
    bool accept() {
        if (!platform::waitUntil([&] { return server.hasPendingConnections(); }, kWaitMs))
            return false;
        conn = server.nextPendingConnection();
        return conn;
    }

    // Runs events until `count` bytes have arrived from the control.
    QByteArray read(qsizetype count) {
        QByteArray got;
        // The caller compares what came; a short read shows there. This wait wakes for each event,
        // unlike QTest::qWaitFor's fixed naps, which would make megabytes crawl.
        platform::waitUntil(
            [&] {
                got += conn->readAll();
                return got.size() >= count;
            },
            kWaitMs);
        return got;
    }

    void write(const QByteArray& bytes) {
        conn->write(bytes);
        conn->flush();
    }
};

// Records the control's events in order, as text.
struct EventLog {
    QStringList events;
    explicit EventLog(SocketControl& s) {
        QObject::connect(&s, &SocketControl::Connect, [this] { events << "Connect"; });
        QObject::connect(&s, &SocketControl::SendReady, [this] { events << "SendReady"; });
        QObject::connect(&s, &SocketControl::Receive, [this](const QString& d) { events << "Receive " + d; });
        QObject::connect(&s, &SocketControl::Close,
                         [this](int n, const QString&) { events << "Close " + QString::number(n); });
        QObject::connect(&s, &SocketControl::Exception,
                         [this](int n, const QString&) { events << "Exception " + QString::number(n); });
    }
    bool waitFor(qsizetype count) {
        return platform::waitUntil([&] { return events.size() >= count; }, kWaitMs);
    }
};

// A control connected to `peer`, its Connect and SendReady already seen.
void connectTo(SocketControl& socket, Peer& peer, EventLog& log) {
    socket.setRemoteDotAddr("127.0.0.1");
    socket.setRemotePort(peer.port());
    ASSERT_FALSE(socket.connectToRemote());
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(log.waitFor(2));
    ASSERT_EQ(log.events, QStringList({"Connect", "SendReady"}));
    ASSERT_EQ(socket.state(), SocketControl::StateConnected);
    log.events.clear();
}

} // namespace

TEST(SocketControl, ConnectsByHostNameOrDottedAddressWhicheverWasSetLast) {
    const struct {
        QString host, dotted;
        bool dottedLast;
    } cases[] = {
        {"localhost", "", false},
        {"no-such-host.invalid", "127.0.0.1", true},
        {"localhost", "10.255.255.1", false}, // the dotted address set first is not used
    };
    for (const auto& c : cases) {
        Peer peer;
        SocketControl socket;
        EventLog log(socket);
        if (c.dottedLast) {
            socket.setRemoteHost(c.host);
            socket.setRemoteDotAddr(c.dotted);
        } else {
            socket.setRemoteDotAddr(c.dotted);
            socket.setRemoteHost(c.host);
        }
        socket.setRemotePort(peer.port());
        EXPECT_FALSE(socket.setAction(SocketControl::ActionConnect)) << c.host.toStdString();
        EXPECT_TRUE(peer.accept()) << c.host.toStdString();
        EXPECT_TRUE(log.waitFor(2));
        EXPECT_EQ(log.events, QStringList({"Connect", "SendReady"})) << c.host.toStdString();
    }
}

TEST(SocketControl, LineModeGivesOneReceivePerLine) {
    Peer peer;
    SocketControl socket;
    socket.setLineMode(true);
    EventLog log(socket);
    connectTo(socket, peer, log);

    // Two lines in one segment: two events, each line with its own line end.
    peer.write("220-first\r\n220 second\r\n");
    ASSERT_TRUE(log.waitFor(2));
    EXPECT_EQ(log.events, QStringList({"Receive 220-first\r\n", "Receive 220 second\r\n"}));
    log.events.clear();

    // One line in two segments: one event, once the line is complete.
    peer.write("331 pass");
    QTest::qWait(100);
    EXPECT_TRUE(log.events.isEmpty());
    peer.write("word required\r\n");
    ASSERT_TRUE(log.waitFor(1));
    QTest::qWait(50);
    EXPECT_EQ(log.events, QStringList({"Receive 331 password required\r\n"}));
    log.events.clear();

    // Another end-of-line character.
    socket.setEolChar('|');
    peer.write("a|b|");
    ASSERT_TRUE(log.waitFor(2));
    EXPECT_EQ(log.events, QStringList({"Receive a|", "Receive b|"}));
}

// A peer that sends without end to a slower receiver: the receiver gets the data in bounded pieces while
// a timer keeps firing, and a line without an end never makes the control hold more than the longest line.
TEST(SocketControl, APeerThatNeverStopsLeavesTheEventLoopRunningAndPiecesBounded) {
    // Sixteen times what one turn hands out: the loop has turned many times over before this much
    // arrives between two turns.
    constexpr qsizetype kStarved = 1024 * 1024;
    const struct {
        const char* mode;
        bool lineMode;
        int maxLine;
        qsizetype expectedPiece; // every piece has this length (the flood's lines are 62 bytes)
        bool endsWithEol;
    } cases[] = {
        {"flood-lines", true, 4096, 62, true},
        {"long-line", true, 1000, 1000, false},
        {"long-line", false, 1000, -1, false}, // binary: pieces of at most 64 KB
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.lineMode ? " lines" : " binary"));
        orvel::test::LocalServer server;
        ASSERT_TRUE(server.start(orvel::test::python(),
                                 {orvel::test::supportFile("misbehaving_tcp_server.py"), "{port}", c.mode}, 0, 60000))
            << server.errorString().toStdString();
        SocketControl socket;
        socket.setLineMode(c.lineMode);
        socket.setMaxLineLength(c.maxLine);
        // A timer of no interval fires on every turn of the event loop, however fast or slow the machine
        // is: the most data handed out between two of its ticks shows whether the loop kept turning.
        int ticks = 0;
        bool stopped = false;
        qsizetype pieces = 0, bytes = 0, longest = 0, wrongPieces = 0, sinceTick = 0, mostBetweenTicks = 0;
        QTimer timer;
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            sinceTick = 0;
        });
        QObject::connect(&socket, &SocketControl::Receive, [&](const QString& data) {
            // A receiver somewhat slower than the peer, as a real one is: the data piles up.
            if (++pieces % 64 == 0)
                QThread::usleep(500);
            bytes += data.size();
            sinceTick += data.size();
            mostBetweenTicks = std::max(mostBetweenTicks, sinceTick);
            longest = std::max(longest, data.size());
            if (c.lineMode &&
                (data.size() != c.expectedPiece || data.endsWith('\n') != c.endsWithEol || data.count('\n') > 1))
                ++wrongPieces;
            // A control that never lets the loop turn would never return here: end the flood instead.
            if (sinceTick > kStarved && !stopped) {
                stopped = true;
                socket.close();
            }
        });
        QObject::connect(&socket, &SocketControl::Close, [&] { stopped = true; });
        QObject::connect(&socket, &SocketControl::Exception, [&] { stopped = true; });
        socket.setRemoteDotAddr("127.0.0.1");
        socket.setRemotePort(server.port());
        ASSERT_FALSE(socket.connectToRemote());
        timer.start();
        // Many times what the connection buffers, so the peer stays ahead of the receiver throughout.
        EXPECT_TRUE(platform::waitUntil([&] { return bytes > 1000000 || stopped; }, kFloodHangMs))
            << "the data stopped flowing";
        timer.stop();
        EXPECT_GT(bytes, 1000000) << "the data kept flowing";
        EXPECT_LE(mostBetweenTicks, kStarved) << "the timer starved while data kept coming";
        EXPECT_GE(ticks, bytes / kStarved);
        EXPECT_EQ(wrongPieces, 0);
        EXPECT_LE(longest, c.lineMode ? c.maxLine : 65536);
        EXPECT_EQ(socket.state(), SocketControl::StateConnected);
    }
}

TEST(SocketControl, BinaryModeCarriesEveryByteBothWays) {
    Peer peer;
    SocketControl socket;
    EventLog log(socket);
    connectTo(socket, peer, log);

    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // Not UTF-8: the bytes read as Windows-1252, one character each.
    QString received;
    QObject::connect(&socket, &SocketControl::Receive, [&](const QString& d) { received += d; });
    peer.write(all);
    ASSERT_TRUE(platform::waitUntil([&] { return received.size() >= all.size(); }, kWaitMs));
    EXPECT_EQ(received, platform::cp1252::decode(all));

    EXPECT_FALSE(socket.sendBytes(all));
    EXPECT_EQ(peer.read(all.size()), all);
}

TEST(SocketControl, TextInEveryScriptCrossesInUtf8AndALongLineIsCutOnWholeCharacters) {
    Peer peer;
    SocketControl socket;
    socket.setLineMode(true);
    socket.setMaxLineLength(5);
    EventLog log(socket);
    connectTo(socket, peer, log);

    QStringList received;
    QObject::connect(&socket, &SocketControl::Receive, [&](const QString& d) { received << d; });
    QString sent;
    QString expected;
    for (const orvel::test::TextSample& s : orvel::test::textSamples()) {
        EXPECT_FALSE(socket.send(s.text + "\n")) << s.name;
        sent += s.text + "\n";
        expected += s.text + "\n";
    }
    const QByteArray bytes = platform::text::encode(sent);
    EXPECT_EQ(peer.read(bytes.size()), bytes);

    peer.write(bytes);
    ASSERT_TRUE(platform::waitUntil([&] { return received.join(QString()).size() >= expected.size(); }, kWaitMs));
    EXPECT_EQ(received.join(QString()), expected);
    for (const QString& piece : received) {
        EXPECT_LE(platform::text::encodedSize(piece), 5) << piece.toStdString();
        EXPECT_FALSE(piece.contains(QChar::ReplacementCharacter)) << piece.toStdString();
    }
}

TEST(SocketControl, PeerCloseDeliversTheLastPartialLineThenClose) {
    Peer peer;
    SocketControl socket;
    socket.setLineMode(true);
    EventLog log(socket);
    connectTo(socket, peer, log);

    peer.write("226 done\r\nno line end");
    peer.conn->disconnectFromHost();
    ASSERT_TRUE(log.waitFor(3));
    EXPECT_EQ(log.events, QStringList({"Receive 226 done\r\n", "Receive no line end", "Close 0"}));
    EXPECT_EQ(socket.state(), SocketControl::StateClosed);
    EXPECT_EQ(socket.send("late").number, SocketControl::kErrNotConnected);
}

TEST(SocketControl, OwnCloseSendsWhatIsQueuedAndRaisesNoEvent) {
    Peer peer;
    SocketControl socket;
    EventLog log(socket);
    connectTo(socket, peer, log);

    const QString block(1 << 20, u'z');
    ASSERT_FALSE(socket.send(block));
    socket.setAction(SocketControl::ActionClose);
    EXPECT_EQ(socket.state(), SocketControl::StateClosed);
    EXPECT_EQ(peer.read(block.size()).size(), block.size());
    EXPECT_TRUE(platform::waitUntil([&] { return peer.conn->state() == QAbstractSocket::UnconnectedState; }, kWaitMs));
    QTest::qWait(50);
    EXPECT_TRUE(log.events.isEmpty()) << log.events.join('|').toStdString();
}

TEST(SocketControl, RefusedConnectionRaisesException) {
    SocketControl socket;
    EventLog log(socket);
    socket.setRemoteDotAddr("127.0.0.1");
    const orvel::test::ClosedPort closed;
    socket.setRemotePort(closed.port());
    ASSERT_FALSE(socket.connectToRemote());
    EXPECT_EQ(socket.state(), SocketControl::StateConnecting);
    ASSERT_TRUE(log.waitFor(1));
    EXPECT_EQ(log.events, QStringList({"Exception " + QString::number(SocketControl::kErrRefused)}));
    EXPECT_EQ(socket.state(), SocketControl::StateClosed);
}

TEST(SocketControl, OperationsThatCannotStartFailAtOnce) {
    Peer peer;
    SocketControl connected;
    EventLog log(connected);
    connectTo(connected, peer, log);
    EXPECT_EQ(connected.connectToRemote().number, SocketControl::kErrIsConnected);
    EXPECT_EQ(connected.listen().number, SocketControl::kErrIsConnected);
    EXPECT_EQ(connected.setAction(7).number, SocketControl::kErrOther);

    const struct {
        QString host, dotted;
        int port;
    } cases[] = {{"", "", 21},    {"  ", "", 21},       {"", "1.2.3", 21},
                 {"", "::1", 21}, {"localhost", "", 0}, {"localhost", "", 70000}};
    for (const auto& c : cases) {
        SocketControl socket;
        EventLog events(socket);
        if (!c.dotted.isEmpty())
            socket.setRemoteDotAddr(c.dotted);
        else
            socket.setRemoteHost(c.host);
        socket.setRemotePort(c.port);
        EXPECT_EQ(socket.connectToRemote().number, SocketControl::kErrBadAddress) << c.host.toStdString();
        EXPECT_EQ(socket.state(), SocketControl::StateClosed);
        EXPECT_EQ(socket.send("x").number, SocketControl::kErrNotConnected);
        EXPECT_TRUE(events.events.isEmpty());
    }
}

TEST(SocketControl, FullSocketRefusesSendUntilThePeerReads) {
    Peer peer;
    SocketControl socket;
    EventLog log(socket);
    connectTo(socket, peer, log);
    // The peer takes nothing until asked, so the data piles up in the kernel and then in the control.
    // Small fixed kernel buffers on both ends (no autotuning) make a megabyte more than they hold.
    peer.conn->setReadBufferSize(16 * 1024);
    peer.conn->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 16 * 1024);
    auto* own = socket.findChild<QTcpSocket*>();
    ASSERT_TRUE(own);
    own->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 16 * 1024);

    const qsizetype big = 1 << 20;
    ASSERT_FALSE(socket.send(QString(big, u'a'))); // an empty queue takes any amount
    EXPECT_EQ(socket.send("b").number, SocketControl::kErrWouldBlock);
    QTest::qWait(200);
    EXPECT_TRUE(log.events.isEmpty());
    EXPECT_EQ(socket.send("b").number, SocketControl::kErrWouldBlock);

    peer.conn->setReadBufferSize(0); // now the peer takes everything
    ASSERT_TRUE(log.waitFor(1));
    EXPECT_EQ(log.events, QStringList({"SendReady"}));
    EXPECT_FALSE(socket.send("b"));
    const QByteArray got = peer.read(big + 1);
    EXPECT_EQ(got.size(), big + 1);
    EXPECT_TRUE(got.endsWith("ab"));
}

TEST(SocketControl, ListeningControlAcceptsAndAnotherTakesTheConnectionOver) {
    SocketControl listener;
    listener.setLocalDotAddr("127.0.0.1");
    listener.setLocalPort(0);
    ASSERT_FALSE(listener.setAction(SocketControl::ActionListen));
    EXPECT_EQ(listener.state(), SocketControl::StateListening);
    EXPECT_EQ(listener.localDotAddr(), "127.0.0.1");
    ASSERT_GT(listener.localPort(), 0);

    SocketControl data;
    data.setLineMode(true);
    EventLog log(data);
    int accepted = -1;
    QObject::connect(&listener, &SocketControl::Accept, [&](int id) {
        accepted = id;
        EXPECT_FALSE(data.setSocketHandle(id));
    });

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, quint16(listener.localPort()));
    ASSERT_TRUE(client.waitForConnected(kWaitMs));
    client.write("-rw-r--r-- 1 u g 5 Jan 1 00:00 a.htm\r\n");
    client.flush();
    ASSERT_TRUE(log.waitFor(1));
    EXPECT_EQ(log.events, QStringList({"Receive -rw-r--r-- 1 u g 5 Jan 1 00:00 a.htm\r\n"}));
    EXPECT_EQ(data.socketHandle(), accepted);
    EXPECT_EQ(data.state(), SocketControl::StateConnected);

    EXPECT_FALSE(data.send("226\r\n"));
    QByteArray got;
    ASSERT_TRUE(platform::waitUntil(
        [&] {
            got += client.readAll();
            return got.size() >= 5;
        },
        kWaitMs));
    EXPECT_EQ(got, "226\r\n");

    // A handle can be taken over once only.
    SocketControl other;
    EXPECT_EQ(other.setSocketHandle(accepted).number, SocketControl::kErrBadHandle);

    client.disconnectFromHost();
    ASSERT_TRUE(log.waitFor(2));
    EXPECT_EQ(log.events.last(), "Close 0");
}

TEST(SocketControl, ReceiveHandlerThatRunsEventsKeepsTheOrder) {
    Peer peer;
    SocketControl socket;
    socket.setLineMode(true);
    EventLog log(socket);
    connectTo(socket, peer, log);

    int depth = 0;
    int deepest = 0;
    QObject::connect(&socket, &SocketControl::Receive, [&](const QString& line) {
        ++depth;
        deepest = std::max(deepest, depth);
        if (line == "1\n") {
            // As a handler that waits for its send: more lines and the close arrive meanwhile.
            peer.write("2\n3\n");
            peer.conn->disconnectFromHost();
            QTest::qWait(200);
        }
        --depth;
    });
    peer.write("1\n");
    ASSERT_TRUE(log.waitFor(4));
    EXPECT_EQ(log.events, QStringList({"Receive 1\n", "Receive 2\n", "Receive 3\n", "Close 0"}));
    EXPECT_EQ(deepest, 1);
}

TEST(SocketControl, HandlerMayCloseOrDeleteTheControl) {
    for (const bool deleteIt : {false, true}) {
        Peer peer;
        auto* socket = new SocketControl;
        const QPointer<SocketControl> guard(socket);
        socket->setLineMode(true);
        EventLog log(*socket);
        connectTo(*socket, peer, log);
        QObject::connect(socket, &SocketControl::Receive, [&, deleteIt] {
            if (deleteIt)
                delete socket;
            else
                socket->close();
        });
        peer.write("421 bye\r\nnever seen\r\n");
        ASSERT_TRUE(log.waitFor(1));
        peer.conn->disconnectFromHost();
        QTest::qWait(100);
        EXPECT_EQ(log.events, QStringList({"Receive 421 bye\r\n"}));
        EXPECT_EQ(guard.isNull(), deleteIt);
        delete guard.data();
    }
}
