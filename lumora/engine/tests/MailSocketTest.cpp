/*
 * Tests a POP3 MailSocket against a scripted fake transport. The fixture puts the fake in place
 * during set-up and gathers the lines the socket hands on, each with its flag, in two lists that
 * grow together. A test opens the connection, scripts the peer through the fake, and turns the
 * event loop with runUntil until the signal or count it waits for is there. Connect failures are
 * the exception: they are set on the fake before the connection is opened.
 */
#include "lumora/engine/MailSocket.h"

#include "BoxRecorder.h"
#include "FakeMailTransport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace lumora;

namespace {

class MailSocketTest : public EngineStoreTest {
protected:
    void SetUp() override {
        EngineStoreTest::SetUp();
        useFakeTransport(socket, fake);
        QObject::connect(&socket, &MailSocket::lineReceived, [this](const QByteArray& line, bool complete) {
            received.append(line);
            completes.append(complete);
        });
    }

    // Runs the event loop until `done` holds (or a hang's worth of time passed).
    template <typename F> bool runUntil(F done) {
        QDeadlineTimer deadline(60000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    void connectFake() {
        bool up = false;
        QObject::connect(&socket, &MailSocket::connected, [&up] { up = true; });
        socket.openConnection(QStringLiteral("127.0.0.1"), kPop3Port, false);
        ASSERT_TRUE(runUntil([&] { return up; }));
    }

    MailSocket socket{MailSocket::Kind::Pop3};
    // Does not own the fake, and reads null once that object is deleted.
    QPointer<FakeMailTransport> fake;
    QList<QByteArray> received;
    QList<bool> completes;
};

TEST_F(MailSocketTest, SendsInPiecesAndQueuesWhatWouldBlockInOrder) {
    connectFake();
    QByteArray block(4000, 'a');
    // The letters shift by four from one 1460-byte piece to the next (1460 % 26 = 4), so swapped
    // or lost pieces show in the final comparison.
    for (int i = 0; i < block.size(); ++i)
        block[i] = char('a' + i % 26);

    struct Case {
        int writesBeforeBlock;
        qint64 taken;
        QList<qsizetype> pieces;
        qint64 queued;
    };
    // With -1 nothing blocks, and 4000 bytes go out as 1460 + 1460 + 1080. With 1 the first piece
    // goes out and 4000 - 1460 = 2540 bytes wait; with 0 the whole block waits.
    const Case cases[] = {
        {-1, 4000, {1460, 1460, 1080}, 0},
        {1, 1460, {1460}, 2540},
        {0, 0, {}, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writesBeforeBlock);
        // Opened anew per case, as pieces and written are compared with this case's bytes alone.
        connectFake();
        fake->writesBeforeBlock = c.writesBeforeBlock;
        EXPECT_EQ(socket.send(block), c.taken);
        EXPECT_EQ(fake->pieces, c.pieces);
        EXPECT_EQ(socket.queuedBytes(), c.queued);
        // A later send waits behind the queue, even when the connection could take it.
        EXPECT_EQ(socket.send("QUIT\r\n"), c.queued > 0 ? 0 : 6);
        // The queue drains from the event loop once writes are allowed again, without another call
        // to send.
        fake->allowWrites();
        ASSERT_TRUE(runUntil([&] { return socket.queuedBytes() == 0; }));
        EXPECT_EQ(fake->written, block + "QUIT\r\n");
    }
}

TEST_F(MailSocketTest, HandsOnLinesOnceTheirLineEndArrived) {
    connectFake();
    fake->reply("+OK hel");
    // Waits until the socket has read the piece; an empty list before that would prove nothing.
    ASSERT_TRUE(runUntil([&] { return !fake->hasPendingData(); }));
    EXPECT_TRUE(received.isEmpty());
    fake->reply("lo\r");
    // The carriage return and its line feed come in separate replies, yet must end one line.
    fake->reply("\n+OK two\r\n+OK th");
    // A carriage return without a line feed is text, so the last line keeps it between a and b.
    fake->reply("ree\r\na\rb\r\n");
    ASSERT_TRUE(runUntil([&] { return received.size() == 4; }));
    EXPECT_EQ(received, (QList<QByteArray>{"+OK hello", "+OK two", "+OK three", "a\rb"}));
    EXPECT_EQ(completes, (QList<bool>{true, true, true, true}));
}

TEST_F(MailSocketTest, HandsOnOverlongLinesInPieces) {
    connectFake();
    const QByteArray longLine(kMaxReplyLineChars * 2 + 100, 'x');
    fake->reply(longLine + "\r\n+OK\r\n");
    ASSERT_TRUE(runUntil([&] { return received.size() == 4; }));
    EXPECT_EQ(received[0].size(), kMaxReplyLineChars);
    EXPECT_EQ(received[1].size(), kMaxReplyLineChars);
    EXPECT_EQ(received[2].size(), 100);
    EXPECT_EQ(received[3], "+OK");
    // False marks a piece whose line goes on in the next one; the rest of 100 characters closes
    // the long line and so is true, like the short line after it.
    EXPECT_EQ(completes, (QList<bool>{false, false, true, true}));
}

TEST_F(MailSocketTest, ReportsThePeersCloseAfterWhatItSent) {
    connectFake();
    bool closed = false;
    QObject::connect(&socket, &MailSocket::peerClosed, [&] { closed = true; });
    fake->reply("+OK bye\r\n");
    fake->closeFromPeer();
    ASSERT_TRUE(runUntil([&] { return closed; }));
    EXPECT_EQ(received, QList<QByteArray>{"+OK bye"});
    EXPECT_FALSE(socket.isOpen());
}

TEST_F(MailSocketTest, FailedConnectsShowTheirBox) {
    struct Case {
        const char* name;
        std::function<void(FakeMailTransport&)> setUp;
        bool showErrors;
        // Empty where no box may appear.
        QString box;
    };
    const QString lookup =
        QStringLiteral("Tried to look up your POP3 server:\n\n       pop.example.org\n\nbut it doesn't "
                       "seem to exist. Please check that it is your correct\nPOP3 server and that "
                       "your Internet connection is working.");
    const QString refused =
        QStringLiteral("Your POP3 server said:\n\n       \"Connection Refused\"\n\nThe server may be "
                       "temporarily down so\nplease try again later");
    const QString unable = QStringLiteral("Your POP3 server said:\n\n       \"Unable to connect\"\n\nPlease check your "
                                          "settings and try again");
    // With showErrors false a refused connection stays silent, but a failed lookup still shows its
    // box.
    const Case cases[] = {
        {"unknown host", [](FakeMailTransport& f) { f.unknownHost = true; }, false, lookup},
        {"refused", [](FakeMailTransport& f) { f.refuseConnect = true; }, true, refused},
        {"refused, no boxes", [](FakeMailTransport& f) { f.refuseConnect = true; }, false, {}},
        {"unreachable", [](FakeMailTransport& f) { f.failConnect = true; }, true, unable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        useFakeTransport(socket, fake, c.setUp);
        bool failed = false;
        auto connection = QObject::connect(&socket, &MailSocket::connectFailed, [&] { failed = true; });
        socket.openConnection(QStringLiteral("pop.example.org"), kPop3Port, c.showErrors);
        ASSERT_TRUE(runUntil([&] { return failed; }));
        // The handler refers to failed, which ends with this pass of the loop while the socket
        // lives on.
        QObject::disconnect(connection);
        EXPECT_FALSE(socket.isOpen());
        if (c.box.isEmpty()) {
            EXPECT_TRUE(boxes.isEmpty());
        } else {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_EQ(boxes[0].text, c.box);
            EXPECT_EQ(boxes[0].title, "Lumora Email");
        }
    }
}

TEST_F(MailSocketTest, TimesOutWithoutActivity) {
    // One second: the next test expects at least 1000 ms of quiet for the same value.
    socket.setTimeout(1);
    connectFake();
    bool timedOut = false;
    QObject::connect(&socket, &MailSocket::timedOut, [&] { timedOut = true; });
    EXPECT_TRUE(runUntil([&] { return timedOut; }));
}

// Activity keeps the connection: the time-out comes a whole time-out after the last sign of life, never before.
TEST_F(MailSocketTest, TheTimeOutCountsFromTheLastActivity) {
    socket.setTimeout(1);
    connectFake();
    bool timedOut = false;
    QElapsedTimer sinceLast;
    qint64 quietFor = -1;
    QObject::connect(&socket, &MailSocket::timedOut, [&] {
        timedOut = true;
        quietFor = sinceLast.elapsed();
    });
    // Signs of life for a time-out and a half. (A busy machine may leave longer gaps between them; the bound below
    // holds all the same.)
    QElapsedTimer active;
    active.start();
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        // Beats go on for 1500 ms, past the second at which a time-out counted from the connect
        // would fire. Such a time-out would come about 100 ms after a beat and miss the bound of
        // 1000.
        if (active.elapsed() >= 1500) {
            beat.stop();
            return;
        }
        // Started first, so that it never counts less than the socket does.
        sinceLast.start();
        socket.restartTimeout();
    });
    beat.start(100);
    ASSERT_TRUE(runUntil([&] { return timedOut; }));
    EXPECT_GE(quietFor, 1000) << "timed out sooner than a whole time-out after a sign of life";
}

} // namespace

// A turn of reading that has taken long (a message filed per line end) ends before the next read, so that the
// window's events run in between; what the peer sent is read on in the next turn.
TEST_F(MailSocketTest, ASlowTurnLetsOtherEventsRunBeforeTheRestIsRead) {
    connectFake();
    bool otherEventRan = false;
    QList<bool> sawOtherEvent;
    const QMetaObject::Connection watch =
        QObject::connect(&socket, &MailSocket::lineReceived, [&](const QByteArray&, bool) {
            if (sawOtherEvent.isEmpty()) {
                // The zero timer can fire only once control is back in the event loop, so it shows
                // whether reading has paused; the sleep makes this turn a long one.
                QTimer::singleShot(0, [&otherEventRan] { otherEventRan = true; });
                QThread::msleep(30);
            }
            sawOtherEvent.append(otherEventRan);
        });
    // Three reads' worth of lines.
    QByteArray lines;
    for (int i = 0; lines.size() < 3 * kLineBufferBytes; ++i)
        lines += "+OK line " + QByteArray::number(i).rightJustified(80, '0') + "\r\n";
    fake->reply(lines);
    const qsizetype count = lines.count("\r\n");
    // Kept in a variable so that the watch is cut before ASSERT_TRUE can leave the test, as its
    // handler refers to locals.
    const bool all = runUntil([&] { return received.size() == count; });
    QObject::disconnect(watch);
    ASSERT_TRUE(all);
    EXPECT_FALSE(sawOtherEvent.first());
    EXPECT_TRUE(sawOtherEvent.last()) << "the rest was read in the same turn";
}
