/*
 * Drives a pool of HTTP request slots against a scripted local server whose paths choose the
 * reply: a status and body, silence, half a page or an endless stream. A request starts with
 * Connect on a slot numbered from 1 and ends in a Completed signal carrying the HTTP status or one
 * of the pool's own codes. Those signals arrive while a test waits, so the tests alternate between
 * Connect and a bounded wait, then look at what a recorder gathered. The server's own counts show
 * what really reached it. The preferences are shared by the whole process and are set before the
 * pool uses them.
 */
#include "vl/net/frmHTTP.h"

#include "platform/EventLoop.h"
#include "platform/HttpControl.h"
#include "platform/RuntimeError.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modLog.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <map>
#include <memory>

using orvel::test::ClosedPort;
using orvel::test::LocalServer;
using orvel::test::serverGet;
using orvel::test::startScriptedHttpServer;

namespace {

// One Completed signal: the slot, the HTTP status or one of the pool's own codes, and the body, or
// the error text when the pool failed the request.
struct Completion {
    qint16 index;
    qint32 status;
    QString data;
};

// Everything a pool reports, in order.
struct PoolRecorder {
    // The connections name no context object, so they last as long as the pool does. The handlers
    // write through this recorder's address: it must not be copied or moved, and must exist
    // whenever the pool emits.
    explicit PoolRecorder(frmHTTP& pool) {
        QObject::connect(&pool, &frmHTTP::Completed, [this](qint16 index, qint32 status, const QString& data) {
            completions.push_back({index, status, data});
            events << QStringLiteral("Completed");
        });
        QObject::connect(&pool, &frmHTTP::Cancelled, [this] { events << QStringLiteral("Cancelled"); });
        QObject::connect(&pool, &frmHTTP::Unloaded, [this] { events << QStringLiteral("Unloaded"); });
    }
    int count(const QString& event) const { return static_cast<int>(events.count(event)); }
    std::vector<Completion> completions;
    QStringList events;
};

// One of the scripted server's counts ("max", "active", "total" ...); -1 when it cannot be read.
int serverCount(quint16 port, const QString& name) {
    // The reply is a row of "name=value" pairs split by spaces. The '=' is part of the match, so a
    // name does not match a longer one that begins with it; "max=10" gives 10 for "max".
    const QString body = QString::fromLatin1(serverGet(port, "/stats"));
    for (const QString& pair : body.split(' ')) {
        if (pair.startsWith(name + '='))
            return pair.mid(name.size() + 1).toInt();
    }
    return -1;
}

// What /echo answers: the method, the Content-Type, the User-Agent and the Via header, then the body.
struct Echo {
    QString method, contentType, agent, via, body;
};
// Expects four header lines, an empty fifth, then the body. Everything from the sixth line on is
// the body, with its own line breaks kept. Any other shape comes back with the method "unreadable"
// and the whole text as body, so a failed comparison shows what was received.
Echo parseEcho(const QString& text) {
    Echo echo;
    QStringList lines = text.split('\n');
    if (lines.size() < 5 || !lines[4].isEmpty())
        return {"unreadable", {}, {}, {}, text};
    echo.method = lines[0];
    echo.contentType = lines[1];
    echo.agent = lines[2];
    echo.via = lines[3];
    echo.body = text.section('\n', 5);
    return echo;
}

// Returns false when the time runs out, so callers wrap it in an ASSERT; going on would read
// completions that never came.
bool wait(const std::function<bool()>& condition, int timeoutMs = 60000) {
    return platform::waitUntil(condition, timeoutMs);
}

// The condition never holds, so this lasts its full time while events are still handled. A plain
// sleep would hold back the late or repeated reports the tests are looking for.
void pause(int ms) {
    platform::waitUntil([] { return false; }, ms);
}

// The peak resident size of this process in KiB, from the kernel's own count; -1 when unreadable.
long peakResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The line looks like "VmHWM:   123456 kB": six characters are the label, and the first word
    // of the trimmed rest is the number.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The largest body a request may keep, 16777216 bytes by the log text expected below.
constexpr qint64 kCap = platform::HttpControl::kDefaultMaxBodySize;

} // namespace

// Three huge replies at once through one pool; prints each slot's status, then the peak resident size.
ORVEL_TEST_CHILD(pool_fetches_huge_replies) {
    // Runs in a process of its own because the peak size never falls again: in the test process it
    // would include whatever earlier tests had used. The fixture's SetUp does not run here, so the
    // preferences are made by hand.
    SetPreferenceInstance(std::make_shared<clsPreference>());
    g_oPreference().setTimeOut(QStringLiteral("60"));
    const QString base = QStringLiteral("http://127.0.0.1:") + args.value(0);
    // A stream without end, 400 MiB with no length announced, and 100 MiB with its length
    // announced.
    const QStringList paths = {"/endless", "/stream?size=419430400", "/stream?size=104857600&length=1"};
    frmHTTP pool;
    pool.setConnections(qint16(paths.size()));
    pool.setLogError(false);
    // Keyed by slot, so the statuses print in slot order whatever order the requests end in; the
    // parent compares the line as text.
    std::map<int, qint32> statuses;
    QObject::connect(&pool, &frmHTTP::Completed,
                     [&](qint16 index, qint32 status, const QString&) { statuses[index] = status; });
    for (int i = 0; i < paths.size(); ++i)
        pool.Connect(qint16(i + 1), base + paths[i], QStringLiteral("GET"));
    // Ends before the 90 seconds the parent allows, so a stuck pool shows as exit code 2 and not
    // as a child that did not finish.
    if (!platform::waitUntil([&] { return statuses.size() == size_t(paths.size()); }, 60000))
        return 2;
    for (const auto& [index, status] : statuses)
        std::printf("%d=%d ", index, status);
    std::printf("peak=%ld\n", peakResidentKiB());
    return 0;
}

// Gives each test fresh preferences and its own scripted server, so the server's counts start anew
// and no setting leaks from one test into the next.
class frmHTTPTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        SetPreferenceInstance(std::make_shared<clsPreference>());
        g_oPreference().setConnections(10);
        // Access type 1 goes direct; type 2 uses the proxy, when one is set.
        g_oPreference().setAccessType(1);
        g_oPreference().setTimeOut(QStringLiteral("30"));
        g_oPreference().setHTTPAgent(QStringLiteral("Orvel Pool Test"));
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its server.
        ASSERT_TRUE(startScriptedHttpServer(m_server)) << m_server.errorString().toStdString();
    }
    void TearDown() override {
        vl::CloseLogs();
        OrvelTest::TearDown();
    }

    QString url(const QString& path) const {
        // The path is put in last: an escape in it such as "%40" would otherwise be taken for a
        // place marker by the next arg().
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.port()).arg(path);
    }
    static QString errorLog() { return QString::fromLatin1(readFile(vl::ErrorLogPath())); }

    LocalServer m_server;
};

// The slots really run at the same time: the server sees every request in progress at once.
TEST_F(frmHTTPTest, SlotsRunAtTheSameTime) {
    for (const qint16 slotCount : {qint16(10), qint16(50)}) {
        SCOPED_TRACE(slotCount);
        // Clears the server's counts, so the "max" read below belongs to this round.
        ASSERT_EQ(serverGet(m_server.port(), "/reset"), "reset");

        frmHTTP pool;
        pool.setConnections(slotCount);
        PoolRecorder recorder(pool);
        // The server answers none until all are in progress at once, however slowly they start: slots
        // that ran one after another, or only a few at a time, would never all be.
        for (qint16 i = 1; i <= slotCount; ++i)
            pool.Connect(i, url(QStringLiteral("/reply?together=%1&body=slot%2").arg(slotCount).arg(i)),
                         QStringLiteral("GET"));
        ASSERT_TRUE(wait([&] { return int(recorder.completions.size()) == slotCount; }, 60000));
        EXPECT_EQ(serverCount(m_server.port(), "max"), slotCount);
        // Slots count from 1, so there is one element more than slots and element 0 stays unused.
        // The two range checks below must come before the index is used.
        std::vector<int> seen(static_cast<size_t>(slotCount) + 1, 0);
        for (const Completion& c : recorder.completions) {
            ASSERT_GE(c.index, 1);
            ASSERT_LE(c.index, slotCount);
            ++seen[static_cast<size_t>(c.index)];
            EXPECT_EQ(c.status, 200);
            // The body names the slot that asked for it, so a reply delivered under another slot's
            // index fails here.
            EXPECT_EQ(c.data, QStringLiteral("slot%1").arg(c.index));
        }
        for (int i = 1; i <= slotCount; ++i)
            EXPECT_EQ(seen[static_cast<size_t>(i)], 1) << "slot " << i;
    }
}

// One slot serves the whole table, which also shows that a slot left at Done takes the next
// request. A 200 with no body becomes the pool's own kDataEmpty, while an error status keeps its
// number with or without one.
TEST_F(frmHTTPTest, ReportsEachRequestOnceWithItsStatus) {
    const struct {
        QString path;
        qint32 status;
        QString data; // "{url}" stands for the request's URL
    } cases[] = {
        {"/reply?status=200&body=page", 200, "page"},
        {"/reply?status=404&body=missing", 404, "missing"},
        {"/reply?status=500&body=failed", 500, "failed"},
        {"/reply?status=301&location=/moved&body=see+there", 301, "see there"}, // not followed
        {"/reply?status=200", frmHTTP::kDataEmpty, "Connection Error(Data Empty) - {url}"},
        {"/reply?status=404", 404, ""}, // an error without a body stays an error
        {"/reply?status=500", 500, ""},
    };
    frmHTTP pool;
    pool.setConnections(1);
    PoolRecorder recorder(pool);
    for (const auto& c : cases) {
        recorder.completions.clear();
        pool.Connect(1, url(c.path), QStringLiteral("GET"));
        ASSERT_TRUE(wait([&] { return !recorder.completions.empty(); })) << c.path.toStdString();
        pause(50); // a second report would show here
        ASSERT_EQ(recorder.completions.size(), 1u) << c.path.toStdString();
        EXPECT_EQ(recorder.completions[0].index, 1);
        EXPECT_EQ(recorder.completions[0].status, c.status) << c.path.toStdString();
        EXPECT_EQ(recorder.completions[0].data, QString(c.data).replace("{url}", url(c.path)));
        EXPECT_EQ(pool.SlotState(1), frmHTTP::Done);
    }

    // An address without a scheme gets "http://" in front.
    recorder.completions.clear();
    // The spaces around the address are dropped too: the expected text has neither.
    pool.Connect(1, QStringLiteral(" 127.0.0.1:%1/reply ").arg(m_server.port()), QStringLiteral("GET"));
    ASSERT_TRUE(wait([&] { return !recorder.completions.empty(); }));
    EXPECT_EQ(recorder.completions[0].data,
              QStringLiteral("Connection Error(Data Empty) - http://127.0.0.1:%1/reply").arg(m_server.port()));
    // Error statuses and an empty 200 are answers, not errors of the control, so nothing was
    // logged.
    EXPECT_FALSE(QFile::exists(vl::ErrorLogPath()));
}

// The slot is idle when Completed arrives, so the handler can start the next request on it at once.
TEST_F(frmHTTPTest, AHandlerStartsTheNextRequestOnTheSameSlot) {
    // If the slot still counted as busy inside the handler, the nested Connect would be dropped
    // and the chain would stop after the first reply.
    frmHTTP pool;
    pool.setConnections(2);
    QStringList got;
    QObject::connect(&pool, &frmHTTP::Completed, [&](qint16 index, qint32 status, const QString& data) {
        got << QStringLiteral("%1:%2:%3").arg(index).arg(status).arg(data);
        // The count already includes this reply: at 1, 2 and 3 it starts next1, next2 and next3,
        // and at 4 the chain ends.
        if (got.size() < 4)
            pool.Connect(index, url(QStringLiteral("/reply?body=next%1").arg(got.size())), QStringLiteral("Get"));
    });
    pool.Connect(2, url("/reply?body=first"), QStringLiteral("GET"));
    ASSERT_TRUE(wait([&] { return got.size() == 4; }));
    EXPECT_EQ(got, QStringList({"2:200:first", "2:200:next1", "2:200:next2", "2:200:next3"}));
    // The other slot was free all along; the requests stayed on the slot the handler named.
    EXPECT_EQ(pool.SlotState(1), frmHTTP::Idle);
}

TEST_F(frmHTTPTest, PostsForPostInAnyCaseAndGetsOtherwise) {
    // Escapes, a letter outside ASCII, spaces and a plus sign: the form must arrive as the caller
    // wrote it, with nothing escaped a second time.
    const QString form = QStringLiteral("email=me%40example.org&pass=a%26b&note=caf\u00e9 + more");
    const struct {
        QString method;
        // Case does not matter but spaces do: " POST" is not trimmed, unlike an address, and goes
        // out as a GET. So do "PUT" and an empty method, and a GET leaves the form out.
        bool posts;
    } cases[] = {{"POST", true}, {"post", true}, {"Post", true}, {"GET", false},
                 {"Get", false}, {"PUT", false}, {"", false},    {" POST", false}};
    frmHTTP pool;
    pool.setConnections(1);
    PoolRecorder recorder(pool);
    for (const auto& c : cases) {
        recorder.completions.clear();
        pool.Connect(1, url("/echo"), c.method, form);
        ASSERT_TRUE(wait([&] { return !recorder.completions.empty(); })) << c.method.toStdString();
        const Echo echo = parseEcho(recorder.completions[0].data);
        EXPECT_EQ(echo.method, c.posts ? "POST" : "GET") << c.method.toStdString();
        EXPECT_EQ(echo.body, c.posts ? form : QString()) << c.method.toStdString();
        EXPECT_EQ(echo.contentType, c.posts ? "application/x-www-form-urlencoded" : "");
        EXPECT_EQ(echo.agent, QStringLiteral("Orvel Pool Test"));
    }
}

// With nothing received, the status is kTimeOutEmpty and the text names the URL. Once part of a
// body has come it is kTimeOut, as the next test shows.
TEST_F(frmHTTPTest, ASilentServerTimesOutAfterTheInterval) {
    g_oPreference().setTimeOut(QStringLiteral("1"));
    frmHTTP pool;
    pool.setConnections(2);
    PoolRecorder recorder(pool);
    QElapsedTimer clock;
    clock.start();
    pool.Connect(2, url("/hang?id=2"), QStringLiteral("GET"));
    ASSERT_TRUE(wait([&] { return !recorder.completions.empty(); }));
    // A little under the 1000 ms interval, to leave room for the timer's precision.
    EXPECT_GE(clock.elapsed(), 900); // not before the interval; the wait above bounds a hang
    pause(1500);                     // two intervals: a second report for the same request would show by now
    ASSERT_EQ(recorder.completions.size(), 1u);
    EXPECT_EQ(recorder.completions[0].index, 2);
    EXPECT_EQ(recorder.completions[0].status, frmHTTP::kTimeOutEmpty);
    EXPECT_EQ(recorder.completions[0].data, "Connection Error(Timeout) - " + url("/hang?id=2"));
    EXPECT_EQ(pool.SlotState(2), frmHTTP::Done);
}

// Part of a page followed by silence: the time-out wins, whether the slot's timer or a Connect on the
// busy slot stopped it; the part that came never passes for the page.
TEST_F(frmHTTPTest, APartOfAPageThatTimesOutIsATimeOut) {
    g_oPreference().setTimeOut(QStringLiteral("1"));
    for (const bool byConnect : {false, true}) {
        SCOPED_TRACE(byConnect);
        frmHTTP pool;
        pool.setConnections(1);
        PoolRecorder recorder(pool);
        pool.Connect(1, url("/partial?body=half+a+page"), QStringLiteral("GET"));
        if (byConnect) {
            pause(300); // the part reaches the slot
            // Sent before the one-second timer is due, so it is this call that ends the first
            // request. The new request is dropped, and "new" must not appear either.
            pool.Connect(1, url("/reply?body=new"), QStringLiteral("GET"));
        }
        ASSERT_TRUE(wait([&] { return !recorder.completions.empty(); }));
        // Without the second Connect, the pause is longer than the one-second interval, so a timer
        // left running would fire within it.
        pause(byConnect ? 300 : 1500); // a second report would show by now
        ASSERT_EQ(recorder.completions.size(), 1u);
        EXPECT_EQ(recorder.completions[0].status, frmHTTP::kTimeOut);
        EXPECT_EQ(recorder.completions[0].data, QStringLiteral("Time out"));
        EXPECT_EQ(pool.SlotState(1), frmHTTP::Done);
    }
}

// A reply body is kept up to the cap: past it, announced or not, the request fails with its own code as
// soon as the cap is passed, and the control's error is logged.
TEST_F(frmHTTPTest, ABodyPastTheCapFailsWithItsOwnCode) {
    // The limit is tried from both sides: exactly 16777216 bytes pass, one more fails, each with
    // the length announced and without. The endless stream can end only because the pool stops
    // reading.
    const struct {
        QString path;
        bool tooLarge;
    } cases[] = {
        {QStringLiteral("/stream?size=%1&length=1").arg(kCap), false},
        {QStringLiteral("/stream?size=%1").arg(kCap), false},
        {QStringLiteral("/stream?size=%1&length=1").arg(kCap + 1), true},
        {QStringLiteral("/stream?size=%1").arg(kCap + 1), true},
        {QStringLiteral("/endless"), true},
    };
    frmHTTP pool;
    pool.setConnections(1);
    PoolRecorder recorder(pool);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        recorder.completions.clear();
        pool.Connect(1, url(c.path), QStringLiteral("GET"));
        ASSERT_TRUE(wait([&] { return !recorder.completions.empty(); }));
        pause(50);
        ASSERT_EQ(recorder.completions.size(), 1u);
        if (c.tooLarge) {
            EXPECT_EQ(recorder.completions[0].status, frmHTTP::kTooLarge);
            EXPECT_EQ(recorder.completions[0].data, "Connection Error(Too Large) - " + url(c.path));
        } else {
            EXPECT_EQ(recorder.completions[0].status, 200);
            EXPECT_EQ(recorder.completions[0].data.size(), kCap);
        }
    }
    // Three rows are too large, and each logs one line. LogError is not set here, so logging is on
    // unless it is turned off.
    const QString log = errorLog();
    EXPECT_EQ(log.count(QStringLiteral("Http_Error: 1000 - The reply is larger than 16777216 bytes. Error URL: ")), 3)
        << log.toStdString();
}

// Endless and huge replies at once never take the pool's process far past the cap.
TEST_F(frmHTTPTest, HugeRepliesKeepMemoryBounded) {
    const orvel::test::ChildResult result =
        orvel::test::runChild(QStringLiteral("pool_fetches_huge_replies"), {QString::number(m_server.port())}, 90000);
    ASSERT_TRUE(result.finished) << result.output.toStdString();
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    const QString tooLarge = QString::number(frmHTTP::kTooLarge);
    // The output ends in a line break; without the trim, the last piece of the split would be
    // empty.
    const QByteArray line = result.output.trimmed().split('\n').last();
    EXPECT_TRUE(line.startsWith(QStringLiteral("1=%1 2=%1 3=%1 peak=").arg(tooLarge).toLatin1())) << line.toStdString();
    const long peakKiB = line.mid(line.indexOf("peak=") + 5).toLong();
    // Catches the -1 of an unreadable size, and the 0 that toLong gives for text that is no
    // number.
    EXPECT_GT(peakKiB, 0);
    // Three bodies held at the cap come to 48 MiB, which leaves ample room for the process itself.
    // Keeping the 400 MiB stream whole would go past the limit.
    EXPECT_LT(peakKiB, 300 * 1024) << "peak resident size in KiB";
}

// Seconds become milliseconds, with 60000 in place of a value that cannot be used. Above 62000 ms
// the preference stays as written: "62.0004" still comes to 62000, but "62.001" is 62001 and falls
// back. A value that is no number, negative or without a whole millisecond, such as "0.0005", also
// rewrites the preference to "60", so asking for the interval can change it.
TEST_F(frmHTTPTest, TimeOutPreferenceBecomesTheSlotInterval) {
    const struct {
        QString preference;
        int ms;
        QString preferenceAfter;
    } cases[] = {
        {"30", 30000, "30"},         {"62", 62000, "62"},     {"62.0004", 62000, "62.0004"},
        {"62.001", 60000, "62.001"}, {"63", 60000, "63"},     {"100", 60000, "100"},
        {"1.5", 1500, "1.5"},        {"0.0005", 60000, "60"}, {"abc", 60000, "60"},
        {"", 60000, "60"},           {"0", 60000, "60"},      {"-5", 60000, "60"},
        {"1e400", 60000, "60"}, // beyond a double: no number
    };
    for (const auto& c : cases) {
        g_oPreference().setTimeOut(c.preference);
        EXPECT_EQ(frmHTTP::TimeOutInterval(), c.ms) << c.preference.toStdString();
        EXPECT_EQ(g_oPreference().TimeOut(), c.preferenceAfter) << c.preference.toStdString();
    }
}

// The second Connect ends the old request as timed out and starts nothing. A caller has to ask
// again once the slot is free, as the last part does.
TEST_F(frmHTTPTest, ConnectOnABusySlotDropsTheNewRequest) {
    frmHTTP pool;
    pool.setConnections(1);
    PoolRecorder recorder(pool);
    pool.Connect(1, url("/hang?old=1"), QStringLiteral("GET"));
    // The old request must have reached the server first, or the total of 1 below would prove
    // nothing. Reading the counts does not add to them.
    ASSERT_TRUE(wait([&] { return serverCount(m_server.port(), "active") == 1; }));
    pool.Connect(1, url("/reply?body=new"), QStringLiteral("GET"));
    ASSERT_TRUE(wait([&] { return !recorder.completions.empty(); }));
    pause(300);
    ASSERT_EQ(recorder.completions.size(), 1u);
    EXPECT_EQ(recorder.completions[0].status, frmHTTP::kTimeOutEmpty);
    EXPECT_EQ(recorder.completions[0].data, "Connection Error(Timeout) - " + url("/hang?old=1"));
    EXPECT_EQ(serverCount(m_server.port(), "total"), 1) << "the new request never reached the server";

    recorder.completions.clear();
    pool.Connect(1, url("/reply?body=new"), QStringLiteral("GET"));
    ASSERT_TRUE(wait([&] { return !recorder.completions.empty(); }));
    EXPECT_EQ(recorder.completions[0].data, QStringLiteral("new"));
}

TEST_F(frmHTTPTest, DisconnectCancelsBusySlotsThenRaisesCancelled) {
    frmHTTP pool;
    pool.setConnections(4);
    PoolRecorder recorder(pool);
    pool.Connect(1, url("/hang?n=1"), QStringLiteral("GET"));
    pool.Connect(3, url("/hang?n=3"), QStringLiteral("GET"));
    pool.Connect(4, url("/partial?body=half+a+page"), QStringLiteral("GET"));
    // Each request must be in progress at the server before the cancel, so that it is open
    // connections that are dropped.
    ASSERT_TRUE(wait([&] { return serverCount(m_server.port(), "active") == 3; }));
    pause(200); // the partial body reaches slot 4

    QElapsedTimer clock;
    clock.start();
    pool.Disconnect();
    // Cancelled is not raised inside Disconnect but after a wait of its own, so a caller has to
    // wait for the signal.
    EXPECT_EQ(recorder.count("Cancelled"), 0);
    ASSERT_TRUE(wait([&] { return recorder.count("Cancelled") == 1; }));
    EXPECT_GE(clock.elapsed(), 700);
    // Three busy slots give three ends, all ahead of Cancelled; slot 2 had no request and reports
    // nothing.
    EXPECT_EQ(recorder.events, QStringList({"Completed", "Completed", "Completed", "Cancelled"}));
    // Sorted by slot, because the order of the three ends among themselves is not part of what is
    // checked.
    std::map<int, std::pair<qint32, QString>> bySlot;
    for (const Completion& c : recorder.completions)
        bySlot[c.index] = {c.status, c.data};
    EXPECT_EQ(bySlot[1], std::make_pair(frmHTTP::kCancelEmpty, "Connection Error(Cancel) - " + url("/hang?n=1")));
    EXPECT_EQ(bySlot[3], std::make_pair(frmHTTP::kCancelEmpty, "Connection Error(Cancel) - " + url("/hang?n=3")));
    EXPECT_EQ(bySlot[4], std::make_pair(qint32(200), QStringLiteral("half a page"))); // what had arrived
    // A cancelled slot still reads Cancelling after Cancelled was raised, not Idle or Done.
    EXPECT_EQ(pool.SlotState(1), frmHTTP::Cancelling);
    EXPECT_EQ(pool.SlotState(2), frmHTTP::Idle);

    // With nothing busy, Cancelled still follows after the cancel wait.
    recorder.events.clear();
    clock.restart();
    pool.Disconnect();
    ASSERT_TRUE(wait([&] { return recorder.count("Cancelled") == 1; }));
    EXPECT_GE(clock.elapsed(), 700);
    EXPECT_EQ(recorder.events, QStringList({"Cancelled"}));
    EXPECT_TRUE(pool.isLoaded());
}

// A window may go, and its pool with it, on the first cancelled request's end. Disconnect runs no
// Completed handler before it returns, so it never goes on with a pool such a handler deleted.
TEST_F(frmHTTPTest, DisconnectReportsTheEndsOnlyAfterItReturns) {
    auto window = std::make_unique<QObject>();
    // The pool is a child of the window, so resetting the window deletes it.
    auto* pool = new frmHTTP(window.get());
    pool->setConnections(2);
    // Set just around the call, so each recorded end tells whether it came while Disconnect was
    // still running.
    bool inDisconnect = false;
    QStringList ends;
    QObject::connect(pool, &frmHTTP::Completed, [&](qint16 index, qint32 status, const QString&) {
        ends << QStringLiteral("%1 %2 %3").arg(index).arg(status).arg(inDisconnect ? "inside" : "after");
        // Deletes the pool while it is emitting its own signal, so the pool must not touch its
        // members after the handler returns.
        window.reset();
    });
    pool->Connect(1, url("/hang?a"), QStringLiteral("GET"));
    pool->Connect(2, url("/hang?b"), QStringLiteral("GET"));
    ASSERT_TRUE(wait([&] { return serverCount(m_server.port(), "active") == 2; }));

    inDisconnect = true;
    pool->Disconnect();
    inDisconnect = false;
    ASSERT_TRUE(wait([&] { return !window; }));
    EXPECT_EQ(ends, QStringList({QStringLiteral("1 %1 after").arg(frmHTTP::kCancelEmpty)}))
        << "the pool went with its window: the second end has no one to reach";
    // Both requests were dropped, not left running.
    EXPECT_TRUE(wait([&] { return serverCount(m_server.port(), "active") == 0; }));
}

TEST_F(frmHTTPTest, ClosingABusyPoolWaitsForItsSlots) {
    frmHTTP pool;
    pool.setConnections(3);
    PoolRecorder recorder(pool);
    pool.Connect(1, url("/hang?a"), QStringLiteral("GET"));
    pool.Connect(2, url("/hang?b"), QStringLiteral("GET"));
    ASSERT_TRUE(wait([&] { return serverCount(m_server.port(), "active") == 2; }));

    // False means that busy slots put the closing off: they are cancelled first, the pool stays
    // loaded meanwhile, and Unloaded tells when it is done.
    EXPECT_FALSE(pool.Unload());
    EXPECT_TRUE(pool.isLoaded());
    ASSERT_TRUE(wait([&] { return recorder.count("Unloaded") == 1; }));
    EXPECT_FALSE(pool.isLoaded());
    EXPECT_EQ(recorder.events, QStringList({"Completed", "Completed", "Unloaded"})) << "no Cancelled";
    for (const Completion& c : recorder.completions)
        EXPECT_EQ(c.status, frmHTTP::kCancelEmpty);

    // An idle pool closes at once; a later Connect loads it again.
    recorder.events.clear();
    pool.Connect(3, url("/reply?body=again"), QStringLiteral("GET"));
    ASSERT_TRUE(wait([&] { return recorder.count("Completed") == 1; }));
    // With no slot busy, Unload returns true and has raised Unloaded before it returns; the next
    // check does not wait.
    EXPECT_TRUE(pool.Unload());
    EXPECT_EQ(recorder.events, QStringList({"Completed", "Unloaded"}));
    // An unloaded pool has no slots, so even a valid index reads -1.
    EXPECT_EQ(pool.SlotState(1), -1);
}

TEST_F(frmHTTPTest, BadSizesAndIndexesAreErrorsOfTheCaller) {
    frmHTTP pool;
    PoolRecorder recorder(pool);
    // The size is taken without complaint; the error comes when the first Connect has to load the
    // pool.
    pool.setConnections(0);
    try {
        pool.Connect(1, url("/reply?body=x"), QStringLiteral("GET"));
        ADD_FAILURE() << "loaded with no slotCount";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), frmHTTP::kInvalidConnections);
        // As a signed number this is -2147220504, the value that stands in the log line below.
        EXPECT_EQ(e.number(), int(0x800403E8u));
        EXPECT_EQ(e.source(), QStringLiteral("frmHttp.Form_load"));
        EXPECT_EQ(e.description(), QStringLiteral("frmHttp.Form_load: Invalid Connection Value"));
    }
    EXPECT_FALSE(pool.isLoaded());

    // Disconnect cannot load either: it logs and raises Cancelled at once.
    pool.Disconnect();
    EXPECT_EQ(recorder.events, QStringList({"Cancelled"}));
    EXPECT_EQ(errorLog(), "frmHttp_Disconnect_error: -2147220504 - frmHttp.Form_load: Invalid Connection Value\r\n");

    pool.setConnections(2);
    // Just outside the range 1 to 2 on both sides, and negative. The pool loads although the index
    // is refused, which is why setConnections throws afterwards.
    for (const qint16 index : {qint16(0), qint16(3), qint16(-1)}) {
        try {
            pool.Connect(index, url("/reply?body=x"), QStringLiteral("GET"));
            ADD_FAILURE() << "slot " << index;
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.number(), platform::errors::SubscriptOutOfRange);
        }
    }
    EXPECT_THROW(pool.setConnections(5), platform::RuntimeError) << "a loaded pool grows through ResetForm";
    pause(100);
    EXPECT_TRUE(recorder.completions.empty());
    EXPECT_EQ(serverCount(m_server.port(), "total"), 0);
}

TEST_F(frmHTTPTest, ResetFormGrowsThePoolAndKeepsItsSlots) {
    frmHTTP pool;
    pool.setConnections(1);
    PoolRecorder recorder(pool);
    // The 300 ms delay keeps slot 1 busy while the pool grows, and lets slot 3 answer first, which
    // is the order checked below.
    pool.Connect(1, url("/reply?delay=300&body=kept"), QStringLiteral("GET"));
    pool.ResetForm(1); // not above: nothing
    pool.ResetForm(3);
    EXPECT_EQ(pool.Connections(), 3);
    EXPECT_EQ(pool.SlotState(1), frmHTTP::Busy);
    EXPECT_EQ(pool.SlotState(3), frmHTTP::Idle);
    pool.Connect(3, url("/reply?body=new+slot"), QStringLiteral("GET"));
    ASSERT_TRUE(wait([&] { return recorder.completions.size() == 2; }));
    EXPECT_EQ(recorder.completions[0].index, 3);
    EXPECT_EQ(recorder.completions[0].data, QStringLiteral("new slot"));
    EXPECT_EQ(recorder.completions[1].index, 1);
    EXPECT_EQ(recorder.completions[1].data, QStringLiteral("kept"));
}

// A request that cannot start is reported once, with 10000, and its timer does not report it again.
TEST_F(frmHTTPTest, AStartFailureIsReportedOnceAndLoggedWithoutTheQuery) {
    g_oPreference().setTimeOut(QStringLiteral("1"));
    g_oPreference().setAccessType(2);
    g_oPreference().setProxy(QStringLiteral("proxy.invalid")); // no port: the control cannot use it
    g_oPreference().setPort(QString());
    frmHTTP pool;
    pool.setConnections(1);
    PoolRecorder recorder(pool);
    const QString submit = url("/submit?email=me%40example.org&password=hunter2");
    pool.Connect(1, submit, QStringLiteral("POST"), QStringLiteral("x=1"));
    // There is no wait here: the failure arrives while Connect is still running, so a caller's
    // handler must be ready before it calls.
    ASSERT_EQ(recorder.completions.size(), 1u) << "reported before Connect returns";
    EXPECT_EQ(recorder.completions[0].status, frmHTTP::kConnectError);
    EXPECT_EQ(recorder.completions[0].data, QStringLiteral("Connect Error: 380 - Invalid proxy address"));
    EXPECT_EQ(pool.SlotState(1), frmHTTP::Done);
    pause(2500); // two time-out intervals
    EXPECT_EQ(recorder.completions.size(), 1u);
    // The whole log is compared, so a second entry or a query that was not blanked out would fail.
    EXPECT_EQ(errorLog(),
              "frmHTTP_Connect_Error: 380 - Invalid proxy address\r\nURL: " + url("/submit?(redacted)") + "\r\n");
}

TEST_F(frmHTTPTest, ControlErrorsAreLoggedWhenAskedAndWithoutTheQuery) {
    const ClosedPort closed;
    const QString dead = QStringLiteral("http://127.0.0.1:%1/login?user=me&password=hunter2").arg(closed.port());
    // Both rounds write to the same log, which is read after them: the single entry counted below
    // has to come from the round with logging on.
    for (const bool logError : {true, false}) {
        frmHTTP pool;
        pool.setConnections(1);
        pool.setLogError(logError);
        PoolRecorder recorder(pool);
        pool.Connect(1, dead, QStringLiteral("GET"));
        ASSERT_TRUE(wait([&] { return !recorder.completions.empty(); }));
        // Nobody answered: a request that could not be made, not an empty answer.
        EXPECT_EQ(recorder.completions[0].status, frmHTTP::kConnectError);
        EXPECT_TRUE(recorder.completions[0].data.startsWith("Connect Error: "))
            << recorder.completions[0].data.toStdString();
        EXPECT_FALSE(recorder.completions[0].data.contains("hunter2"));
    }
    const QString log = errorLog();
    EXPECT_TRUE(log.startsWith("Http_Error: ")) << log.toStdString();
    // The address is kept up to the '?', which is enough to tell the page, and the marker replaces
    // the rest.
    EXPECT_TRUE(log.endsWith(". Error URL: " + dead.left(dead.indexOf('?')) + "?(redacted)\r\n")) << log.toStdString();
    EXPECT_EQ(log.count("Http_Error"), 1) << "nothing logged with LogError off";
    EXPECT_FALSE(log.contains("hunter2"));
}

// Adds a real tinyproxy that asks for a user name and password, in front of the same scripted
// server.
class frmHTTPProxyTest : public frmHTTPTest {
protected:
    void SetUp() override {
        frmHTTPTest::SetUp();
        const QString config = QStringLiteral("Port {port}\nListen 127.0.0.1\nTimeout 60\nMaxClients 100\n"
                                              "Allow 127.0.0.1\nBasicAuth orvel s3cret\nLogLevel Critical\n");
        m_proxyPort = LocalServer::freePort();
        // The port is known only at run time, so it is filled into the configuration here; the
        // file must be written before the proxy starts.
        writeFile(QStringLiteral("tinyproxy.conf"),
                  QString(config).replace("{port}", QString::number(m_proxyPort)).toLatin1());
        ASSERT_TRUE(m_proxy.start(QStringLiteral("/usr/bin/tinyproxy"), {"-d", "-c", tempPath("tinyproxy.conf")},
                                  m_proxyPort, 30000))
            << m_proxy.errorString().toStdString();
    }

    // The echo of one request through a fresh pool made from the preferences as they are now.
    Completion fetchEcho() {
        frmHTTP pool;
        pool.setConnections(1);
        PoolRecorder recorder(pool);
        pool.Connect(1, url("/echo"), QStringLiteral("GET"));
        if (!wait([&] { return !recorder.completions.empty(); }))
            return {0, -1, "no answer"};
        return recorder.completions[0];
    }

    quint16 m_proxyPort = 0;
    LocalServer m_proxy;
};

TEST_F(frmHTTPProxyTest, GoesThroughTheProxyWithItsCredentials) {
    const struct {
        qint16 accessType;
        QString proxy;
        QString user;
        QString password;
        // Checked just for the rows that succeed, since the others bring back no echo to read the
        // Via header from.
        bool throughProxy;
        bool succeeds;
    } cases[] = {
        {2, " 127.0.0.1 ", "orvel", "s3cret", true, true}, {2, "127.0.0.1", "orvel", "wrong", true, false},
        {2, "127.0.0.1", "orvel", "", true, false}, // a user name alone sets no credentials
        {2, "", "orvel", "s3cret", false, true},    // an empty proxy: direct
        {1, "127.0.0.1", "orvel", "s3cret", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proxy.toStdString() + "/" + c.password.toStdString() + "/" + std::to_string(c.accessType));
        g_oPreference().setAccessType(c.accessType);
        g_oPreference().setProxy(c.proxy);
        // The spaces around the port, and around the proxy in the first row, must be trimmed, or
        // that row could not succeed.
        g_oPreference().setPort(QStringLiteral(" %1 ").arg(m_proxyPort));
        g_oPreference().setHTTPUserName(c.user);
        g_oPreference().setHTTPPassword(c.password);
        const Completion echo = fetchEcho();
        if (c.succeeds) {
            EXPECT_EQ(echo.status, 200);
            const Echo seen = parseEcho(echo.data);
            EXPECT_EQ(seen.method, "GET");
            EXPECT_EQ(seen.agent, "Orvel Pool Test");
            // The proxy names itself in the Via header it adds; a direct request arrives without
            // one.
            EXPECT_EQ(seen.via.contains("tinyproxy"), c.throughProxy) << echo.data.toStdString();
        } else {
            EXPECT_NE(echo.status, 200) << echo.data.toStdString();
            // The refusal has to be an ending the pool reported, not a request left hanging.
            EXPECT_NE(echo.status, -1);
        }
    }
}
