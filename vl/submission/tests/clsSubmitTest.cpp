/*
 * Runs clsSubmit against a scripted HTTP server on loopback, or against addresses that cannot be
 * reached, and compares the events it raises, the requests that arrive and the error log with
 * exact expectations. A test fills the engine collection and the profile first, then creates the
 * run, attaches a Driver to it and calls start, which hands over profile and URLs before
 * Initialise. The run does not advance by itself: it raises SubmitNextURL and SubmitNextEngine,
 * and the Driver answers from the event loop with NextURL and SubmitNextEngineOn. The engine
 * collection, the preferences and the log are shared through globals that the base fixture sets up
 * and clears, so engines and settings must be in place before start.
 */
#include "vl/submission/clsSubmit.h"

#include "platform/DateTime.h"
#include "platform/EventLoop.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/net/frmHTTP.h"
#include "vl/projects/clsProfile.h"
#include "vl/submission/tests/SubmitTestSupport.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

using namespace vl;
using orvel::test::LocalServer;
using orvel::test::percentBytes;
using orvel::test::serverGet;
using orvel::test::serverRequests;
using Request = orvel::test::RecordedRequest;

namespace {

// A GET request target as the HTTP control puts it on the wire: its URL parser decodes "%XX" of the
// unreserved characters (letters, digits, "-", ".", "_", "~"), equivalent by RFC 3986, and encodes
// "<" and ">". POST bodies go out unchanged.
QString onTheWire(const QString& target) {
    QString out;
    for (qsizetype i = 0; i < target.size(); ++i) {
        const QChar c = target[i];
        // Two characters must follow the "%", so a cut-off escape at the end of the text is copied
        // as it stands. "%41" becomes "A", while "%20" and "%C3" stay encoded.
        if (c == '%' && i + 2 < target.size()) {
            // Text that is not hexadecimal converts to 0, which is in neither accepted set, so
            // such a "%" is copied through unchanged.
            const QChar decoded(target.mid(i + 1, 2).toUShort(nullptr, 16));
            // The limit of 0x80 matters because a single byte of a UTF-8 sequence can look like a
            // letter: 0xE2 alone reads as "â", and decoding it would break the three-byte dash
            // "%E2%80%93".
            if ((decoded.isLetterOrNumber() && decoded.unicode() < 0x80) || QStringLiteral("-._~").contains(decoded)) {
                out += decoded;
                // Skips the two hex digits; the loop's own increment passes the "%".
                i += 2;
                continue;
            }
        }
        // The angle brackets come from placeholders the run does not know: "<webtype>" stays in
        // the query and reaches the server as "%3Cwebtype%3E".
        out += c == '<' ? QStringLiteral("%3C") : c == '>' ? QStringLiteral("%3E") : QString(c);
    }
    return out;
}

// The last submission is kept as text, so a test can also store something that is no date, such as
// "yesterday", or leave it empty.
clsURL urlRecord(const QString& url, const QString& lastSubmit) {
    clsURL record;
    record.setURL(url);
    record.setLastsubmit(lastSubmit);
    return record;
}

// Counts back from today, so the distance to the resubmission period stays the same on whatever
// day the tests run.
QString daysAgo(int days) {
    return platform::formatShortDate(QDate::currentDate().addDays(-days));
}

// A driver as the submission window is one, minus its pacing: every call the run asks for is made from
// the message loop once the handler has returned. Records each event as a line of text.
struct Driver {
    // Must be constructed before start, because Initialise can raise Completed before it returns.
    // The handlers capture this object's address, so a Driver has to stay in place while the run
    // raises events.
    explicit Driver(clsSubmit& run) : run(run) {
        QObject::connect(&run, &clsSubmit::Completed, [this](qint32 code) {
            add(QStringLiteral("Completed %1").arg(code));
            // Doubles as the flag waitDone polls, which works because both codes expected here,
            // 1000 and 1001, are non-zero.
            completed = code;
        });
        QObject::connect(&run, &clsSubmit::Cancelled, [this] {
            add(QStringLiteral("Cancelled"));
            // Set after the line has been added, so "Cancelled" itself goes to events alone and
            // afterCancel holds just what follows it.
            cancelled = true;
        });
        QObject::connect(&run, &clsSubmit::EngineConnect, [this](const QString& url, const QString& engine) {
            add(QStringLiteral("EngineConnect %1 %2").arg(url, engine));
        });
        QObject::connect(&run, &clsSubmit::EngineCompleted,
                         [this](const QString& url, const QString& engine, qint32 status, const QString& text) {
                             add(QStringLiteral("EngineCompleted %1 %2 %3 %4").arg(url, engine).arg(status).arg(text));
                             statuses.push_back(status);
                         });
        QObject::connect(&run, &clsSubmit::StartNewURL, [this](const QString& url) { add("StartNewURL " + url); });
        QObject::connect(&run, &clsSubmit::URLCompleted, [this](const QString& url) { add("URLCompleted " + url); });
        QObject::connect(&run, &clsSubmit::SubmitNextURL, [this] {
            add(QStringLiteral("SubmitNextURL"));
            // The call is put off with a zero timer so that NextURL is not entered from inside the
            // run's own event. The run is the timer's context object, so a pending call is dropped
            // if the run is destroyed first.
            if (autoNext)
                QTimer::singleShot(0, &this->run, [this] { this->run.NextURL(); });
        });
        QObject::connect(&run, &clsSubmit::SubmitNextEngine, [this](qint16 index) {
            add(QStringLiteral("SubmitNextEngine %1").arg(index));
            // The index names the connection slot that has become free, counted from 1, and is
            // handed back unchanged so that the next queued engine goes out on that slot.
            QTimer::singleShot(0, &this->run, [this, index] { this->run.SubmitNextEngineOn(index); });
        });
        QObject::connect(&run, &clsSubmit::Progress, [this] { ++progress; });
    }
    // A line raised after the cancellation lands in both lists: events keeps the whole order, and
    // afterCancel lets a test demand silence with one check.
    void add(const QString& line) {
        if (cancelled)
            afterCancel << line;
        events << line;
    }
    // Runs the event loop until Completed has been seen and returns false when the time is up. A
    // cancelled run leaves completed at 0, so tests that stop the run wait on cancelled instead.
    bool waitDone(int ms = 30000) {
        return platform::waitUntil([this] { return completed != 0; }, ms);
    }

    clsSubmit& run;
    bool autoNext = true;
    QStringList events;
    QStringList afterCancel;
    std::vector<qint32> statuses;
    qint32 completed = 0;
    bool cancelled = false;
    int progress = 0;
};

// Adds to the base fixture a filled-in profile and helpers that load engines, choose them and add
// URLs. Loading and choosing are separate steps: the engine collection holds the records, and the
// profile's AutoEngine holds the names to submit to, so a test can have one without the other.
class clsSubmitTest : public vl::test::SubmitTest {
protected:
    // The base set-up has to come first, since it creates the engine collection and the
    // preferences. The values are picked to strain the encoding and the limits: accents, a dash,
    // "&", a euro sign and a space in the password, a line break in the description, and a title
    // of 68 characters, longer than the 60 that one engine allows.
    void SetUp() override {
        SubmitTest::SetUp();
        m_profile = std::make_shared<clsProfile>();
        m_profile->Project = "Shop";
        m_profile->WebSite = "Bakery";
        m_profile->ContactName = QStringLiteral("Ann Lee Smith");
        m_profile->Email = QStringLiteral("ann@example.org");
        m_profile->Password = QStringLiteral("s3cr\u20act pass");
        m_profile->Title =
            QStringLiteral("Caf\u00e9 Ol\u00e9 \u2013 the best \u00abbakery\u00bb in town, fresh bread & cakes "
                           "every day!");
        m_profile->Company = QStringLiteral("M\u00fcller & S\u00f6hne");
        m_profile->Keywords = QStringLiteral("bread,cakes,caf\u00e9");
        m_profile->Description = QStringLiteral("Fresh\r\nbread");
        m_profile->Country = QStringLiteral("United Kingdom");
        m_profile->Phone = QStringLiteral("+44 1234");
        m_profile->Language = QStringLiteral("English");
        m_profile->Category = QStringLiteral("Business");
        m_profile->MainCategory = QStringLiteral("Arts");
        // Both collections are optional and start out empty here rather than absent; without
        // AutoEngine, Initialise ends at once with code 1001.
        m_profile->URL.emplace();
        m_profile->AutoEngine.emplace();
    }
    // With chosen set to false the record is loaded but not submitted to by itself, which is how a
    // parent is made reachable solely through its support engines.
    void addEngine(const clsEngines& e, bool chosen = true) {
        colEngines()->add(e, e.Name);
        if (chosen)
            chooseEngine(e.Name);
    }
    void chooseEngine(const QString& name) { m_profile->AutoEngine->add(name, name); }
    static clsEngines engine(const QString& name, const QString& method, const QString& action, const QString& query) {
        return vl::test::submitEngine(name, method, action, query);
    }
    // The record has no method, action or query of its own. A request for it is built from the
    // parent named here, while the events carry the support engine's name: "Echo" is reported with
    // the reply "Parent1".
    clsEngines supportEngine(const QString& name, const QString& parent) {
        clsEngines e;
        e.Name = name;
        e.AddURL = parent;
        e.SupportEngines = parent;
        return e;
    }
    void addURL(const QString& address, const QString& lastSubmit = {}) {
        m_profile->URL->add(urlRecord(address, lastSubmit), address);
    }
    // Profile and URLs must be set before Initialise, which starts the run. Options such as
    // setSubmitFailEngineOnly are set by the test before it calls this.
    void start(clsSubmit& run, const QStringList& urls) {
        run.setProfile(m_profile);
        run.setURLs(urls);
        run.Initialise();
    }
    // Gives an empty string when no log file exists, so a test that looks for the absence of a
    // text should first check that something was logged.
    static QString errorLog() {
        return QFileInfo::exists(ErrorLogPath()) ? QString::fromLatin1(readFile(ErrorLogPath())) : QString();
    }

    std::shared_ptr<clsProfile> m_profile;
};

// Two URLs to twelve engines on three connections: GET and POST forms, support engines, the
// resubmission period and every skip; the exact requests, their concurrency and the events in order.
TEST_F(clsSubmitTest, TwoURLsToTwelveEnginesOnThreeConnections) {
    startServer();
    // The lookup table behind <countrycode>: the profile's "United Kingdom" has to come out as
    // "UK" in BetaPost's body.
    QFile ovs(ProgramFolder() + "country.ovs");
    ASSERT_TRUE(ovs.open(QIODevice::WriteOnly));
    ovs.write("[Country Name]\r\nUnited Kingdom=UK\r\n");
    ovs.close();

    // Each form's delay puts the completions 150 ms or more apart, so their order is fixed.
    clsEngines alta = engine("AltaGet", "GET", url("/reply"), "delay=300&body=AltaGet&t=<title>&u=<url>&e=<email>");
    // The first URL was submitted three days ago, which is inside seven days, so AltaGet is
    // skipped for it and sent for the second URL.
    alta.Resumitperiod = "7";
    clsEngines beta = engine("BetaPost", "Post", url("/reply?delay=150&body=BetaPost"),
                             "title=<TITLE>&url=<URL>&name=<name>&first=<firstname>&last=<lastname>&pw=<password>"
                             "&cc=<countrycode>");
    beta.Resumitperiod = "3"; // three days ago is not inside three days
    clsEngines cosmo = engine("Cosmo", "get", url("/reply"),
                              "delay=450&body=Cosmo&t=<title>&c=<category>&s=<subcategory>&s2=<sub-category>&u=<url>");
    // With kind "C" the main category and the category are looked up separately: "Arts" gives 12
    // for <category>, and "Business" gives 34 for both spellings of the subcategory.
    cosmo.Category = "C";
    cosmo.CategoryData = "Arts=12>Business=34>Other=99>";
    clsEngines delta = engine("Delta", "post", url("/reply?delay=750&body=Delta"),
                              "t=<title>&k=<keyword>&d=<description>&c=<category>");
    delta.EngineType = "FFA";
    // With kind "F" <category> takes the profile's Category, "Business", and so sends 34 where
    // Cosmo sends 12.
    delta.Category = "F";
    delta.CategoryData = "Arts=12>Business=34>";
    clsEngines parent1 = engine("Parent1", "", url("/reply"), "delay=900&body=Parent1&t=<title>&u=<url>&x=<webtype>");
    // Cuts the title to its first ten characters, "Café Olé –". The limit counts characters, not
    // encoded bytes: these ten take fourteen bytes in UTF-8.
    parent1.MaxTitle = 10;
    clsEngines india = engine("India", "GET", url("/reply"), "body=India");
    india.AddURL = "www.india.example/add"; // no scheme: taken for a support engine's parent name
    // An empty method is sent as GET. The action already has a query of its own, and the empty
    // form query still adds a "?", which the server echoes as part of the body, hence "Kilo?".
    clsEngines kilo = engine("Kilo", "", url("/reply?delay=900&body=Kilo"), "");
    kilo.Resumitperiod = "0";
    clsEngines lima = engine("Lima", "POST", url("/reply?delay=900&body=Lima"),
                             "k=<keyword>&d=<description>&p=<phone>&l=<language>&eb=<entryby>");
    // Cuts "bread,cakes,café" to "bread" and, with the next limit, "Fresh" to "Fre".
    lima.MaxKeywords = 5;
    lima.MaxDescriptions = 3;
    lima.Resumitperiod = "2";

    addEngine(alta);
    addEngine(beta);
    addEngine(cosmo);
    addEngine(delta);
    // Echo comes before Fox in the list and uses up Parent1 for the URL, so Fox is skipped with
    // 50000. Golf meets the same fate because its parent Cosmo is itself a chosen engine.
    addEngine(supportEngine("Echo", "Parent1"));
    addEngine(supportEngine("Fox", "Parent1"));
    addEngine(supportEngine("Golf", "Cosmo"));
    addEngine(supportEngine("Hotel", "Ghost"));
    addEngine(india);
    chooseEngine("Juliet"); // not loaded: passed over without a word
    addEngine(kilo);
    addEngine(lima);
    // Loaded so that Echo and Fox can find their parent, but not chosen, so it gets no submission
    // under its own name.
    addEngine(parent1, false);
    // Twelve counts Juliet, which has no record, and leaves out Parent1; the progress total
    // further down rests on this number.
    ASSERT_EQ(m_profile->AutoEngine->count(), 12);

    const QString u1 = QStringLiteral("http://www.bakery.example/");
    const QString u2 = QStringLiteral("http://www.bakery.example/caf\u00e9.html");
    addURL(u1, daysAgo(3));
    addURL(u2);

    ASSERT_EQ(serverGet(m_server.port(), "/reset"), "reset");
    clsSubmit run;
    Driver driver(run);
    start(run, {u1, u2});
    ASSERT_TRUE(driver.waitDone());

    // Skips are announced while the queue for a URL is being built, so all of them come before the
    // first request. The first two lines belong to the resubmission period and the rest to support
    // engines, an order the loop for the second URL relies on.
    const QStringList skips1 = {
        "EngineConnect " + u1 + " AltaGet", "EngineCompleted " + u1 + " AltaGet 40000 In resubmit period limit",
        "EngineConnect " + u1 + " Fox",     "EngineCompleted " + u1 + " Fox 50000 Skip submit by Parent1",
        "EngineConnect " + u1 + " Golf",    "EngineCompleted " + u1 + " Golf 50000 Skip submit by Cosmo",
        "EngineConnect " + u1 + " Hotel",   "EngineCompleted " + u1 + " Hotel 50001 Error: support engine not found",
        "EngineConnect " + u1 + " India",   "EngineCompleted " + u1 + " India 50001 Error: support engine not found",
    };
    QStringList expected = {"SubmitNextURL", "StartNewURL " + u1};
    expected << skips1;
    // Three requests go out at once, and each completion frees its slot for the next engine in the
    // queue. BetaPost ends at 150 ms on slot 1, so Echo, with a delay of 900, ends at 1050. The
    // SubmitNextEngine after Echo finds the queue empty and starts nothing, and after the last
    // reply URLCompleted comes in its place.
    expected << QStringList{
        "EngineConnect " + u1 + " BetaPost",
        "EngineConnect " + u1 + " Cosmo",
        "EngineConnect " + u1 + " Delta",
        "EngineCompleted " + u1 + " BetaPost 200 BetaPost", // 150 ms
        "SubmitNextEngine 1",
        "EngineConnect " + u1 + " Echo",
        "EngineCompleted " + u1 + " Cosmo 200 Cosmo", // 450
        "SubmitNextEngine 2",
        "EngineConnect " + u1 + " Kilo",
        "EngineCompleted " + u1 + " Delta 200 Delta", // 750
        "SubmitNextEngine 3",
        "EngineConnect " + u1 + " Lima",
        "EngineCompleted " + u1 + " Echo 200 Parent1", // 1050
        "SubmitNextEngine 1",
        "EngineCompleted " + u1 + " Kilo 200 Kilo?", // 1350: the action's own query, then "?"
        "SubmitNextEngine 2",
        "EngineCompleted " + u1 + " Lima 200 Lima", // 1650
        "URLCompleted " + u1,
        "SubmitNextURL",
        "StartNewURL " + u2,
    };
    // No last submission for the second URL: only the support-engine skips.
    for (int i = 2; i < skips1.size(); ++i)
        expected << QString(skips1[i]).replace(u1, u2);
    // AltaGet now takes slot 1, which moves BetaPost to slot 2 and Cosmo to slot 3. Delta
    // therefore starts at 150 ms and ends at 900, and Lima follows it on slot 2 and ends at 1800.
    expected << QStringList{
        "EngineConnect " + u2 + " AltaGet",
        "EngineConnect " + u2 + " BetaPost",
        "EngineConnect " + u2 + " Cosmo",
        "EngineCompleted " + u2 + " BetaPost 200 BetaPost", // 150
        "SubmitNextEngine 2",
        "EngineConnect " + u2 + " Delta",
        "EngineCompleted " + u2 + " AltaGet 200 AltaGet", // 300
        "SubmitNextEngine 1",
        "EngineConnect " + u2 + " Echo",
        "EngineCompleted " + u2 + " Cosmo 200 Cosmo", // 450
        "SubmitNextEngine 3",
        "EngineConnect " + u2 + " Kilo",
        "EngineCompleted " + u2 + " Delta 200 Delta", // 900
        "SubmitNextEngine 2",
        "EngineConnect " + u2 + " Lima",
        "EngineCompleted " + u2 + " Echo 200 Parent1", // 1200
        "SubmitNextEngine 1",
        "EngineCompleted " + u2 + " Kilo 200 Kilo?", // 1350
        "SubmitNextEngine 3",
        "EngineCompleted " + u2 + " Lima 200 Lima", // 1800
        "URLCompleted " + u2,
        "SubmitNextURL",
        "Completed 1000",
    };
    EXPECT_EQ(driver.events.join('\n').toStdString(), expected.join('\n').toStdString());
    // Progress counts every chosen engine for each URL, whether sent, skipped or not loaded, plus
    // one more for the run: 25 here.
    EXPECT_EQ(driver.progress, 2 * 12 + 1);

    // The exact requests the server saw.
    const QString title = m_profile->Title;
    const QString email = percentBytes("ann@example.org");
    std::vector<Request> wanted;
    for (const QString& u : {u1, u2}) {
        const QString encodedURL = percentBytes(u);
        if (u == u2)
            wanted.push_back(
                {"GET", "/reply?delay=300&body=AltaGet&t=" + percentBytes(title) + "&u=" + encodedURL + "&e=" + email});
        // The first and last words of "Ann Lee Smith" become the first and last name, and "Lee" is
        // left out. The euro sign in the password travels as its three UTF-8 bytes.
        wanted.push_back(
            {"POST", "/reply?delay=150&body=BetaPost",
             "title=" + percentBytes(title) + "&url=" + encodedURL + "&name=" + percentBytes("Ann Lee Smith") +
                 "&first=%41%6E%6E&last=%53%6D%69%74%68&pw=%73%33%63%72%E2%82%AC%74%20%70%61%73%73&cc=%55%4B"});
        // Cosmo is expected to send the company in its <title> field, unlike AltaGet, which sends
        // the profile's title.
        wanted.push_back({"GET", "/reply?delay=450&body=Cosmo&t=" + percentBytes(m_profile->Company) +
                                     "&c=%31%32&s=%33%34&s2=%33%34&u=" + encodedURL});
        wanted.push_back({"POST", "/reply?delay=750&body=Delta",
                          "t=" + percentBytes(title.left(60)) + "&k=" + percentBytes("bread,cakes,caf\u00e9") +
                              "&d=%46%72%65%73%68%0D%0A%62%72%65%61%64&c=%33%34"});
        wanted.push_back({"GET", "/reply?delay=900&body=Parent1&t=%43%61%66%C3%A9%20%4F%6C%C3%A9%20%E2%80%93&u=" +
                                     encodedURL + "&x=<webtype>"});
        wanted.push_back({"GET", "/reply?delay=900&body=Kilo?"});
        wanted.push_back(
            {"POST", "/reply?delay=900&body=Lima",
             "k=%62%72%65%61%64&d=%46%72%65&p=" + percentBytes("+44 1234") + "&l=" + percentBytes("English") + "&eb="});
    }
    // Only GET targets are rewritten, because their form data is part of the address; a POST
    // carries it in the body, which arrives as it was built.
    for (Request& r : wanted) {
        if (r.method == "GET")
            r.target = onTheWire(r.target);
    }
    std::vector<Request> seen = serverRequests(m_server.port());
    // Six requests for the first URL, where AltaGet is skipped, and seven for the second. The
    // split at six below depends on this.
    ASSERT_EQ(seen.size(), 13u);
    // Each URL's requests all arrive before the next URL's.
    std::vector<Request> first(seen.begin(), seen.begin() + 6), second(seen.begin() + 6, seen.end());
    std::vector<Request> want1(wanted.begin(), wanted.begin() + 6), want2(wanted.begin() + 6, wanted.end());
    // Requests sent at the same time may arrive in any order, so both sides are sorted before they
    // are compared.
    for (auto* list : {&first, &second, &want1, &want2})
        std::sort(list->begin(), list->end());
    EXPECT_EQ(first, want1);
    EXPECT_EQ(second, want2);
    for (const Request& r : seen) {
        EXPECT_LE(r.active, 3) << r;
        EXPECT_LE(r.connections, 3) << r;
    }
    // The profile's secrets are not logged.
    EXPECT_FALSE(errorLog().contains("s3cr")) << errorLog().toStdString();
}

// Stop while three requests hang: each ends as cancelled, nothing else is started or reported, and the
// run is silent after Cancelled, even when the driver calls it again.
TEST_F(clsSubmitTest, DisconnectWhileThreeRequestsHang) {
    startServer();
    for (int i = 1; i <= 5; ++i)
        addEngine(
            engine(QStringLiteral("Hang%1").arg(i), "GET", url(QStringLiteral("/hang?n=%1").arg(i)), "p=<password>"));
    const QString u = "http://www.bakery.example/";
    addURL(u);
    ASSERT_EQ(serverGet(m_server.port(), "/reset"), "reset");

    clsSubmit run;
    Driver driver(run);
    start(run, {u});
    // Three of the five engines fill the connections and get no answer, so the other two are still
    // queued when the run is stopped.
    ASSERT_TRUE(platform::waitUntil([&] { return serverRequests(m_server.port()).size() == 3; }, 30000));
    // Marks where the stop begins, so the checks below see just the events it causes.
    const qsizetype before = driver.events.size();
    run.Disconnect();
    ASSERT_TRUE(platform::waitUntil([&] { return driver.cancelled; }, 30000));
    const QStringList afterStop = driver.events.mid(before);
    ASSERT_EQ(afterStop.size(), 4) << afterStop.join('\n').toStdString();
    QStringList engines;
    for (int i = 0; i < 3; ++i) {
        // A line splits into event, URL, engine and status, so index 2 is the engine and index 3
        // the code. The URL holds no spaces, which keeps these positions fixed.
        const QStringList words = afterStop[i].split(' ');
        ASSERT_GE(words.size(), 4);
        EXPECT_EQ(words[0], "EngineCompleted");
        EXPECT_EQ(words[3], "60000") << afterStop[i].toStdString();
        EXPECT_TRUE(afterStop[i].contains("Connection Error(Cancel) - "));
        engines << words[2];
    }
    // The order in which the three connections are cancelled is not part of the contract, so the
    // names are sorted first.
    engines.sort();
    EXPECT_EQ(engines, QStringList({"Hang1", "Hang2", "Hang3"}));
    EXPECT_EQ(afterStop[3], "Cancelled");

    // A driver whose timers were armed before the stop calls on: nothing starts, nothing is reported.
    run.SubmitNextEngineOn(1);
    run.NextURL();
    run.Disconnect();
    // The condition is never true, so this simply runs the event loop for 1.5 seconds and gives a
    // wrongly started request time to show itself.
    platform::waitUntil([] { return false; }, 1500);
    EXPECT_EQ(serverRequests(m_server.port()).size(), 3u);
    EXPECT_TRUE(driver.afterCancel.isEmpty()) << driver.afterCancel.join('\n').toStdString();
    EXPECT_EQ(driver.completed, 0);
}

// A stop from inside an event of the sending loop keeps every later request from starting.
TEST_F(clsSubmitTest, StopFromAHandlerOfTheSendingLoop) {
    startServer();
    for (int i = 1; i <= 4; ++i)
        addEngine(
            engine(QStringLiteral("E%1").arg(i), "GET", url(QStringLiteral("/reply?delay=200&body=E%1").arg(i)), ""));
    const QString u = "http://www.bakery.example/";
    addURL(u);
    ASSERT_EQ(serverGet(m_server.port(), "/reset"), "reset");

    clsSubmit run;
    Driver driver(run);
    int connects = 0;
    // Connected after the Driver's own handler, so the second EngineConnect is already recorded
    // when the stop arrives. Disconnect is called here directly, from inside the run's event, not
    // from a timer.
    QObject::connect(&run, &clsSubmit::EngineConnect, [&] {
        if (++connects == 2)
            run.Disconnect();
    });
    start(run, {u});
    ASSERT_TRUE(platform::waitUntil([&] { return driver.cancelled; }, 30000));
    // Longer than the 200 ms reply delay, so an answer to a request that should have been stopped
    // would still be noticed.
    platform::waitUntil([] { return false; }, 800);
    // The first request was cancelled, perhaps before it reached the server; the second was announced
    // and never sent.
    const std::vector<Request> seen = serverRequests(m_server.port());
    ASSERT_LE(seen.size(), 1u);
    if (!seen.empty()) {
        EXPECT_TRUE(seen[0].target.endsWith("body=E1?")) << seen[0];
    }
    // The first engine ends with one EngineCompleted; the second, although announced, gets none.
    EXPECT_EQ(driver.statuses.size(), 1u);
    EXPECT_FALSE(driver.events.contains("URLCompleted " + u));
    EXPECT_TRUE(driver.afterCancel.isEmpty());
}

// With a limit of one second the silent engine ends with 60010, the other engine is still
// answered, and the URL and the run finish normally. A time-out is an ordinary result for one
// engine, unlike a stop, which ends the run with Cancelled.
TEST_F(clsSubmitTest, AnEngineThatNeverAnswersTimesOut) {
    startServer();
    g_oPreference().setTimeOut(QStringLiteral("1"));
    addEngine(engine("Silent", "GET", url("/hang"), "q=1"));
    addEngine(engine("Quick", "GET", url("/reply"), "body=fine"));
    const QString u = "http://www.bakery.example/";
    addURL(u);

    clsSubmit run;
    Driver driver(run);
    QElapsedTimer clock;
    clock.start();
    start(run, {u});
    ASSERT_TRUE(driver.waitDone());
    // The lower bound shows that the run did wait for the time-out; it is set a little under one
    // second to leave room for timer tolerance.
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_EQ(driver.completed, clsSubmit::kAllDone);
    EXPECT_TRUE(driver.events.contains("EngineCompleted " + u + " Quick 200 fine"));
    EXPECT_TRUE(driver.events.contains("EngineCompleted " + u + " Silent 60010 Connection Error(Timeout) - " +
                                       url("/hang?q=1")))
        << driver.events.join('\n').toStdString();
}

// An engine is skipped while the days since the last submission are fewer than its period: with
// "7", six days is inside and seven is not. The period is read from the leading number, so "7
// days" acts as 7. A blank period skips nothing, while "0" still catches a date in the future,
// since -2 is less than 0.
TEST_F(clsSubmitTest, ResubmissionPeriod) {
    startServer();
    const struct {
        QString engine, period;
    } engines[] = {{"Seven", "7"}, {"SevenText", "7 days"}, {"Zero", "0"}, {"Blank", ""}};
    for (const auto& e : engines) {
        clsEngines record = engine(e.engine, "GET", url("/reply"), "body=ok");
        record.Resumitperiod = e.period;
        addEngine(record);
    }
    const struct {
        QString url, lastSubmit;
        QStringList skipped; // the others are submitted
    } urls[] = {
        {"http://a.example/", daysAgo(3), {"Seven", "SevenText"}},
        {"http://b.example/", daysAgo(6), {"Seven", "SevenText"}},
        {"http://c.example/", daysAgo(7), {}},
        {"http://d.example/", daysAgo(1), {"Seven", "SevenText"}},
        {"http://e.example/", "yesterday", {}}, // not a date
        {"http://f.example/", "", {}},
        // A date in the future: negative days, inside every positive period.
        {"http://g.example/",
         platform::formatShortDate(QDate::currentDate().addDays(2)),
         {"Seven", "SevenText", "Zero"}},
        // Further back than 16 bits of days: long past any period.
        {"http://h.example/", "01/01/1800", {}},
    };
    QStringList list;
    for (const auto& u : urls) {
        addURL(u.url, u.lastSubmit);
        list << u.url;
    }
    clsSubmit run;
    Driver driver(run);
    start(run, list);
    ASSERT_TRUE(driver.waitDone());
    EXPECT_EQ(driver.completed, clsSubmit::kAllDone);
    // Checks every pair of URL and engine by looking for its line anywhere in the events, since
    // replies without a delay may finish in any order.
    for (const auto& u : urls) {
        for (const auto& e : engines) {
            const QString prefix = "EngineCompleted " + u.url + " " + e.engine + " ";
            const QString want = prefix + (u.skipped.contains(e.engine) ? "40000 In resubmit period limit" : "200 ok");
            EXPECT_TRUE(driver.events.contains(want)) << want.toStdString();
        }
    }
}

// Stored results are matched by engine name for the URL at hand. "Completed" in any case and the
// text of an earlier skip both count as success and give 30000, while a failure or a missing
// result is sent again.
TEST_F(clsSubmitTest, SubmitFailEngineOnlySkipsStoredSuccesses) {
    startServer();
    for (const char* name : {"Done", "Skipped", "Failed", "Unknown"})
        addEngine(engine(name, "GET", url("/reply"), QStringLiteral("body=") + name));
    const QString u1 = "http://www.bakery.example/";
    const QString u2 = "http://www.bakery.example/more.html";
    addURL(u1);
    addURL(u2);
    SubmitResultCollection stored;
    for (const auto& [engineName, text] : QList<QPair<QString, QString>>{
             {"Done", "cOmPleted"}, {"Skipped", "Skip-Last submit success"}, {"Failed", "Failed"}}) {
        clsSubmitResult r;
        r.setEngine(engineName);
        r.setResult(text);
        stored.add(r, engineName);
    }
    // Stored under the first URL alone, so the same engines are submitted to for the second URL.
    SaveSubmitResult(m_profile->WebSiteFolder(), urlRecord(u1, {}), stored);

    clsSubmit run;
    Driver driver(run);
    // Has to be set before start, because the run begins with Initialise.
    run.setSubmitFailEngineOnly(true);
    start(run, {u1, u2});
    ASSERT_TRUE(driver.waitDone());
    for (const QString& line :
         {"EngineCompleted " + u1 + " Done 30000 Skip", "EngineCompleted " + u1 + " Skipped 30000 Skip",
          "EngineCompleted " + u1 + " Failed 200 Failed", "EngineCompleted " + u1 + " Unknown 200 Unknown",
          "EngineCompleted " + u2 + " Done 200 Done", "EngineCompleted " + u2 + " Skipped 200 Skipped"})
        EXPECT_TRUE(driver.events.contains(line)) << line.toStdString();
    // The results the driver sees are those stored for the URL at hand: none for the second.
    EXPECT_EQ(run.SubmitResult().item("Done").Result(), "");
}

// Skips and failures that need no server. Once ViaGopher has claimed "Gopher", ViaGo is skipped,
// because its parent "Go" is found inside the name already used. NotLoaded raises no event at all,
// and an empty parent name is reported as not found.
TEST_F(clsSubmitTest, RunsWithoutRequests) {
    // Every engine skipped, a URL the profile does not hold, and a parent whose name holds a used one's.
    addEngine(engine("Gopher", "GET", "http://127.0.0.1:9/", ""), false);
    addEngine(engine("Go", "GET", "http://127.0.0.1:9/", ""), false);
    addEngine(supportEngine("ViaGopher", "Gopher"));
    addEngine(supportEngine("ViaGo", "Go"));
    addEngine(supportEngine("Lost", ""));
    chooseEngine("NotLoaded");
    const QString u = "http://www.bakery.example/";
    addURL(u, daysAgo(1));

    clsSubmit run;
    Driver driver(run);
    start(run, {u, "http://unknown.example/"});
    // The failed request's own lines are not compared: the checks take six events after the
    // opening SubmitNextURL and the last five.
    ASSERT_TRUE(driver.waitDone(10000));
    // ViaGopher's request was queued; Connections 3 and the port is closed: the only request fails.
    EXPECT_EQ(driver.events.mid(1, 6), QStringList({
                                           "StartNewURL " + u,
                                           "EngineConnect " + u + " ViaGo",
                                           "EngineCompleted " + u + " ViaGo 50000 Skip submit by Go",
                                           "EngineConnect " + u + " Lost",
                                           "EngineCompleted " + u + " Lost 50001 Error: support engine not found",
                                           "EngineConnect " + u + " ViaGopher",
                                       }));
    // A URL that the profile does not hold is started and completed with no engine events between,
    // and the run goes on to its end.
    EXPECT_EQ(driver.events.mid(driver.events.size() - 5),
              QStringList({"SubmitNextURL", "StartNewURL http://unknown.example/",
                           "URLCompleted http://unknown.example/", "SubmitNextURL", "Completed 1000"}));
    // Four engines are chosen; the unknown URL and the engine that is not loaded count in full,
    // which gives 9.
    EXPECT_EQ(driver.progress, 2 * 4 + 1);
}

// With nothing queued there is no reply to wait for, so URLCompleted follows the last skip
// directly and no SubmitNextEngine is raised.
TEST_F(clsSubmitTest, EverySkippedURLCompletesAtOnce) {
    addEngine(supportEngine("A", "Ghost"));
    addEngine(supportEngine("B", "Ghost"));
    const QString u = "http://www.bakery.example/";
    addURL(u);
    clsSubmit run;
    Driver driver(run);
    start(run, {u});
    ASSERT_TRUE(driver.waitDone(10000));
    EXPECT_EQ(driver.events, QStringList({"SubmitNextURL", "StartNewURL " + u, "EngineConnect " + u + " A",
                                          "EngineCompleted " + u + " A 50001 Error: support engine not found",
                                          "EngineConnect " + u + " B",
                                          "EngineCompleted " + u + " B 50001 Error: support engine not found",
                                          "URLCompleted " + u, "SubmitNextURL", "Completed 1000"}));
}

TEST_F(clsSubmitTest, InitialiseFailsWithoutAnAutomaticEngineList) {
    m_profile->AutoEngine.reset();
    addURL("http://www.bakery.example/");
    clsSubmit run;
    Driver driver(run);
    start(run, {"http://www.bakery.example/"});
    // Read straight after start with no wait: Completed 1001 is raised inside Initialise, before
    // any SubmitNextURL.
    EXPECT_EQ(driver.events, QStringList({"Completed 1001"}));
    EXPECT_EQ(errorLog(), "clsSumit_Initialise error:  " + platform::standardErrorDescription(91) + " - Engine: \r\n");
}

// The pool takes the smaller of the queue and Connections (10 for a preference of 0 or less), and grows
// when a later URL needs more slots.
TEST_F(clsSubmitTest, PoolSizeFollowsTheQueue) {
    startServer();
    g_oPreference().setConnections(0);
    for (int i = 1; i <= 8; ++i) {
        // The delay keeps the requests of a URL open together, so the highest number active at
        // once shows the pool's size.
        clsEngines e = engine(QStringLiteral("E%1").arg(i), "GET", url("/reply"), "delay=400&body=ok");
        e.Resumitperiod = "5";
        // The first URL was submitted ten days ago: a period of 5 has passed and 30 has not, so
        // two engines are sent and six skipped. The second URL has no date and gets all eight, ten
        // requests in total.
        if (i > 2)
            e.Resumitperiod = "30"; // inside the period for the first URL
        addEngine(e);
    }
    const QString u1 = "http://a.example/", u2 = "http://b.example/";
    addURL(u1, daysAgo(10));
    addURL(u2);
    ASSERT_EQ(serverGet(m_server.port(), "/reset"), "reset");
    clsSubmit run;
    Driver driver(run);
    start(run, {u1, u2});
    ASSERT_TRUE(driver.waitDone());
    // The 0 set above is read back as 10 after the run, which is more than either queue, so the
    // queue length decides the pool size.
    EXPECT_EQ(g_oPreference().Connections(), 10);
    const std::vector<Request> seen = serverRequests(m_server.port());
    ASSERT_EQ(seen.size(), 10u);
    int most1 = 0, most2 = 0;
    // The first two requests belong to the first URL, because a URL's requests are finished before
    // the next URL starts. The peaks are then 2 and 8.
    for (size_t i = 0; i < seen.size(); ++i)
        (i < 2 ? most1 : most2) = std::max(i < 2 ? most1 : most2, seen[i].active);
    EXPECT_EQ(most1, 2);
    EXPECT_EQ(most2, 8);
}

// Requests that fail inside Connect are logged by the pool with their queries hidden; POST bodies never.
TEST_F(clsSubmitTest, NoSecretReachesTheErrorLog) {
    addEngine(engine("BadGet", "GET", "http:///nohost", "pw=<password>&e=<email>"));
    addEngine(engine("BadPost", "POST", "http:///nohost", "pw=<password>&e=<email>"));
    const QString u = "http://www.bakery.example/";
    addURL(u);
    clsSubmit run;
    Driver driver(run);
    start(run, {u});
    ASSERT_TRUE(driver.waitDone(10000));
    // Both fail on the address itself, so no server is needed and neither request leaves the
    // program.
    EXPECT_EQ(driver.statuses, std::vector<qint32>({frmHTTP::kConnectError, frmHTTP::kConnectError}));
    // Starts at index 2 to pass over SubmitNextURL and StartNewURL. BadGet is complete before
    // BadPost is announced, since its failure is reported during Connect.
    EXPECT_EQ(driver.events.mid(2, 7), QStringList({
                                           "EngineConnect " + u + " BadGet",
                                           "EngineCompleted " + u + " BadGet 10000 Connect Error: 380 - Invalid URL",
                                           "SubmitNextEngine 1",
                                           "EngineConnect " + u + " BadPost",
                                           "EngineCompleted " + u + " BadPost 10000 Connect Error: 380 - Invalid URL",
                                           "URLCompleted " + u,
                                           "SubmitNextURL",
                                       }));
    const QString log = errorLog();
    // Shows that the failure was logged, so the absence checks below are not met by an empty log.
    EXPECT_TRUE(log.contains("frmHTTP_Connect_Error")) << log.toStdString();
    // The secrets are looked for both as plain text and percent-encoded, and without regard to
    // case because hex digits can be written either way.
    for (const QString& secret : {QString("s3cr"), QString("ann@"), percentBytes("s3cr"), percentBytes("ann@")})
        EXPECT_FALSE(log.contains(secret, Qt::CaseInsensitive)) << secret.toStdString() << "\n" << log.toStdString();
}

} // namespace
