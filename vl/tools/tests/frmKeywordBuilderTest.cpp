// The keyword builder window, driven on the offscreen platform against a suggestion service and a
// result-page engine played on loopback: the query, the page harvest over the pool, the saved list
// files and the move into the keyword library.
#include "vl/tools/frmKeywordBuilder.h"

#include "platform/EventLoop.h"
#include "platform/MessageBox.h"
#include "platform/TextFile.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/ListView.h"
#include "platform/ui/StatusBar.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/QtPrintTo.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/RegistryAPI.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modGlobals.h"
#include "vl/ranking/ServiceSettings.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QTest>

#include <algorithm>

using namespace vl;
using namespace platform::ui;
using orvel::test::ClosedPort;
using orvel::test::LocalServer;
using orvel::test::serverRequests;

namespace {

// A file that cannot be opened gives an empty array, so a missing file and an empty one look the
// same here; tests that care about the difference ask QFileInfo::exists.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class frmKeywordBuilderTest : public orvel::test::OrvelTest {
protected:
    // The server has to run before the engine file is written, because its port goes into Finder's
    // EngineURL through base().
    void SetUp() override {
        OrvelTest::SetUp();
        DialogSeam::reset();
        const QString support =
            QFileInfo(orvel::test::supportFile(QStringLiteral("http_test_server.py"))).absolutePath();
        ASSERT_TRUE(m_server.start(
            orvel::test::python(),
            {QStringLiteral(ORVEL_TEST_DATA_DIR "/keyword_engine.py"), QStringLiteral("{port}"), support}, 0, 60000))
            << m_server.errorString().toStdString();
        // Ten connections are the bound the harvest tests count on: at most 10 page fetches at
        // once, and 11 requests in all when the pages hang.
        g_oPreference().setConnections(10);
        g_sRankingEngineFile = WindowsFolder() + QStringLiteral("ovreng4.dat");
        // Overture is a suggestion service and Finder a result-page engine, each with its own
        // markers for cutting up the answer. Finder's query is EngineURL, QueryKeyword1, the
        // keyword and QueryKeyword2 joined, so "widgets" asks for /search?q=widgets&n=25. Some
        // tests replace "&n=25" or QueryKeyword1 in this text to get another answer, so both must
        // stay findable.
        const QString engines =
            QStringLiteral("[KeywordBuilder-VL7]\r\n1=Overture\r\n2=Finder\r\n"
                           "[Overture]\r\nQuerySuggest1=http://suggest.old.example/suggest?term=\r\n"
                           "SuggestStartString=<list>\r\nSuggestEndString=</list>\r\n"
                           "SuggestSectionStart=<item>\r\nSuggestSectionEnd=</item>\r\n"
                           "beginCountSection=<c>\r\nendCountSection=</c>\r\n"
                           "begineKeywordSection=<k>\r\nendKeywordSection=</k>\r\n"
                           "[Finder]\r\nSubmitMethod=GET\r\nEngineURL=%1/\r\n"
                           "QueryKeyword1=search?q=\r\nQueryKeyword2=&n=25\r\n"
                           "ResultStartString=<ol>\r\nResultEndString=</ol>\r\n"
                           "Sectionstart=<li>\r\nSectionEnd=</li>\r\n"
                           "beginURL=href=\"\r\nendURL=\"\r\n")
                .arg(base());
        ASSERT_TRUE(platform::writeTextFile(g_sRankingEngineFile, engines));
        // The address in the registry takes the place of the host in QuerySuggest1, while path and
        // query still come from the engine file: the request reaches the loopback server as
        // /suggest?term=...
        setSuggestionAddress(base());
        // The folder exists from the start, so a test can show that it stays empty; the test for a
        // fresh install removes it again.
        ASSERT_TRUE(QDir().mkpath(ProgramFolder() + "KeywordLibrary"));
    }
    void TearDown() override {
        // The window goes before the base fixture takes down its surroundings. A test that deletes
        // its window itself must set m_window to null, or it would be deleted twice.
        delete m_window;
        OrvelTest::TearDown();
    }

    static void setSuggestionAddress(const QString& address) {
        RegistryAPI::SetRegistryValue(RegistryAPI::HKEY_CURRENT_USER, clsPreference::PreferenceKey(),
                                      QString::fromLatin1(ServiceSettings::kSuggestionServiceValue),
                                      RegistryAPI::REG_SZ, address);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.port()); }

    frmKeywordBuilder* open() {
        // The old pointer is overwritten without a delete, so a test that opens a second window
        // deletes the first one before.
        m_window = new frmKeywordBuilder();
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window, 30000));
        return m_window;
    }
    // The handlers are called directly and in this order, so KeywordChanged looks up the saved
    // list with the new engine already chosen.
    void choose(const QString& engine, const QString& keyword) {
        m_window->cboEngine->setCurrentText(engine);
        m_window->cboEngine_Click();
        m_window->cboKeyword->setEditText(keyword);
        m_window->KeywordChanged();
    }
    // Presses Get and waits for the run to end.
    bool get() {
        QTest::mouseClick(m_window->cmdGet, Qt::LeftButton);
        // Waits for the start first: straight after the click a run that has not begun would look
        // like one that has ended. False means no start within 5 seconds or no end within 60.
        if (!platform::waitUntil([this] { return m_window->isRunning(); }, 5000))
            return false;
        return platform::waitUntil([this] { return !m_window->isRunning(); }, 60000);
    }
    // Gives each row as "keyword|count"; a row without a count ends in the bar, as in "common|".
    // The list counts its items from 1.
    QStringList rows() const {
        QStringList out;
        ListItems& items = m_window->lvwKeywords->listItems();
        for (int i = 1; i <= items.count(); ++i)
            out << items.item(i)->text() + '|' + items.item(i)->subItem(1);
        return out;
    }
    QStringList targets() const {
        QStringList out;
        for (const auto& r : serverRequests(m_server.port()))
            out << r.target;
        return out;
    }

    LocalServer m_server;
    frmKeywordBuilder* m_window = nullptr;
};

} // namespace

TEST_F(frmKeywordBuilderTest, SuggestionsListWithCountsAndAreSavedUnderEngineAndKeyword) {
    open();
    EXPECT_EQ(m_window->cboEngine->count(), 2);
    choose(QStringLiteral("Overture"), QStringLiteral(" blue  widgets"));
    ASSERT_TRUE(get());
    // The leading space is dropped, while each of the two inner spaces becomes a plus sign.
    EXPECT_EQ(targets(), QStringList({"/suggest?term=blue++widgets"}));
    EXPECT_EQ(rows(), QStringList({"blue widgets|1,200", "cheap widgets|45"}));
    EXPECT_EQ(m_window->stbStatus->panelText(1), "2 Relavent Keywords");
    EXPECT_EQ(m_window->cmdGet->text(), "&Get...");
    EXPECT_TRUE(m_window->cmdAddToList->isEnabled());
    // The fetched list is not on disk yet; this flag is what makes the next change of engine save
    // it.
    EXPECT_TRUE(m_window->listChanged());

    // Changing the engine saves the list under the engine and keyword it was built for.
    choose(QStringLiteral("Finder"), QStringLiteral("blue  widgets"));
    // One "keyword;count" line for each row, then an empty line. The file name keeps both inner
    // spaces but not the leading one.
    EXPECT_EQ(fileBytes(ProgramFolder() + "KeywordBuilder/Overture/blue  widgets.dat"),
              "blue widgets;1,200\r\ncheap widgets;45\r\n\r\n");
    // Nothing was saved for Finder under this keyword, so the list is emptied rather than left
    // with Overture's rows.
    EXPECT_EQ(rows(), QStringList());
    // Typed in capitals, the keyword still finds its saved list: the lookup must not depend on
    // letter case.
    choose(QStringLiteral("Overture"), QStringLiteral("BLUE  WIDGETS"));
    EXPECT_EQ(rows(), QStringList({"blue widgets|1,200", "cheap widgets|45"}));
}

TEST_F(frmKeywordBuilderTest, ResultPagesAreFetchedOnceEachOverTenSlotsAndMovedToTheLibrary) {
    open();
    choose(QStringLiteral("Finder"), QStringLiteral("widgets"));
    ASSERT_TRUE(get());
    const auto requests = serverRequests(m_server.port());
    // One result page and the 25 pages it links to.
    ASSERT_EQ(requests.size(), 26u);
    EXPECT_EQ(requests[0].target, "/search?q=widgets&n=25");
    QStringList pages;
    int most = 0;
    // Starts at 1 because request 0 is the result page, which is not part of the harvest.
    for (size_t i = 1; i < requests.size(); ++i) {
        pages << requests[i].target;
        most = std::max(most, requests[i].active);
    }
    // The pool fetches pages in no fixed order, so both lists are sorted as text before they are
    // compared; "/kw/10" then comes before "/kw/2" in both.
    pages.sort();
    QStringList expected;
    for (int i = 1; i <= 25; ++i)
        expected << QStringLiteral("/kw/%1").arg(i);
    expected.sort();
    EXPECT_EQ(pages, expected);
    EXPECT_LE(most, 10);
    const QStringList listed = rows();
    // 25 keywords of the form "page N" plus "common", which is listed once.
    ASSERT_EQ(listed.size(), 26);
    EXPECT_TRUE(listed.contains("common|"));
    EXPECT_TRUE(listed.contains("page 25|"));
    EXPECT_EQ(m_window->stbStatus->panelText(1), "26 Relavent Keywords");

    // Two selected rows move to the library; the rest stays and is saved on closing.
    ListItems& items = m_window->lvwKeywords->listItems();
    m_window->lvwKeywords->clearSelection();
    items.find("common")->setSelected(true);
    items.find("page 7")->setSelected(true);
    // The row order depends on which page was answered first, so the expected order in the file is
    // read from the list, and before AddToLibrary takes the rows out.
    const QString first = items.find("common")->index() < items.find("page 7")->index() ? "common" : "page 7";
    const QString second = first == "common" ? "page 7" : "common";
    // The answer has to be queued before the call, as the message box comes up inside
    // AddToLibrary.
    DialogSeam::queueButton(platform::vbOK);
    m_window->AddToLibrary();
    EXPECT_EQ(DialogSeam::lastShown().text, "2 keyword(s) added to the Keyword Library under 'widgets'.");
    EXPECT_EQ(fileBytes(ProgramFolder() + "KeywordLibrary/widgets.dat"), (first + "\r\n" + second + "\r\n").toLatin1());
    EXPECT_EQ(items.count(), 24);
    EXPECT_FALSE(items.contains("common"));
    m_window->done(0);
    const QString saved = QString::fromLatin1(fileBytes(ProgramFolder() + "KeywordBuilder/Finder/widgets.dat"));
    // 26 rows less the 2 moved leave 24 lines, and the closing empty line makes the 25th line end.
    EXPECT_EQ(saved.count("\r\n"), 25);
    EXPECT_FALSE(saved.contains("common"));
    // A row without a count keeps its semicolon, so the line still splits into keyword and count.
    EXPECT_TRUE(saved.contains("page 1;\r\n"));
}

// Thousands of result links or a page past the reply cap: at most the cap's pages are fetched, and the
// run ends.
TEST_F(frmKeywordBuilderTest, HugeResultPagesAreBounded) {
    // Both changes below start from this unchanged text; the second would not find "&n=25" in the
    // file the first one wrote.
    const QString engines = QString::fromLatin1(fileBytes(g_sRankingEngineFile));
    ASSERT_TRUE(platform::writeTextFile(g_sRankingEngineFile, QString(engines).replace("&n=25", "&n=10000")));
    open();
    choose(QStringLiteral("Finder"), QStringLiteral("many"));
    ASSERT_TRUE(get());
    // Of the 10000 links asked for, 25 are followed: 1 result page + 25 pages = 26 requests.
    EXPECT_EQ(serverRequests(m_server.port()).size(), 26u);
    EXPECT_EQ(rows().size(), 26);
    m_window->done(0);
    delete m_window;
    // The pointer is cleared so that TearDown does not delete the window again if the test stops
    // before the next open().
    m_window = nullptr;

    // Clears the server's record of requests, so the count below covers the second run alone.
    orvel::test::serverGet(m_server.port(), "/reset");
    ASSERT_TRUE(platform::writeTextFile(g_sRankingEngineFile, QString(engines).replace("&n=25", "&n=30&pad=20000000")));
    open();
    choose(QStringLiteral("Finder"), QStringLiteral("huge"));
    ASSERT_TRUE(get());
    // Just the query was sent: an answer over the cap is given up whole, and none of its links is
    // followed.
    EXPECT_EQ(serverRequests(m_server.port()).size(), 1u);
    EXPECT_EQ(rows(), QStringList());
    EXPECT_EQ(m_window->stbStatus->panelText(1), "Query failed: the engine's answer was too large.");
}

// Stop during the harvest: no fetch follows, the run ends and the shown list is the saved one.
TEST_F(frmKeywordBuilderTest, StopEndsTheHarvestWithoutFurtherFetches) {
    const QString engines = QString::fromLatin1(fileBytes(g_sRankingEngineFile));
    // With hang=1 the pages stay unanswered, which holds the pool's slots until the run is
    // stopped.
    ASSERT_TRUE(platform::writeTextFile(g_sRankingEngineFile, QString(engines).replace("&n=25", "&n=25&hang=1")));
    const QString path = ProgramFolder() + "KeywordBuilder/Finder/slow.dat";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    // A list already saved for this engine and keyword is loaded by choose(), so the test can see
    // whether a stopped run changes it.
    ASSERT_TRUE(platform::writeTextFile(path, u"kept;\r\n\r\n"));
    open();
    choose(QStringLiteral("Finder"), QStringLiteral("slow"));
    QTest::mouseClick(m_window->cmdGet, Qt::LeftButton);
    // 1 result page and 10 fetches, one for each connection; the other 15 pages are still waiting
    // for a slot when Stop is pressed.
    ASSERT_TRUE(platform::waitUntil([this] { return serverRequests(m_server.port()).size() >= 11; }, 30000));
    EXPECT_EQ(m_window->cmdGet->text(), "S&top");
    EXPECT_FALSE(m_window->cmdClose->isEnabled());
    // The same button starts and stops: while a run is on, a click on it means Stop.
    QTest::mouseClick(m_window->cmdGet, Qt::LeftButton);
    ASSERT_TRUE(platform::waitUntil([this] { return !m_window->isRunning(); }, 30000));
    // The condition is never true, so this just keeps the event loop going for half a second, in
    // which a late fetch would reach the server and raise the count.
    platform::waitUntil([] { return false; }, 500);
    EXPECT_EQ(serverRequests(m_server.port()).size(), 11u);
    EXPECT_EQ(rows(), QStringList({"kept|"}));
    EXPECT_EQ(m_window->cmdGet->text(), "&Get...");
    m_window->done(0);
    EXPECT_EQ(fileBytes(path), "kept;\r\n\r\n");
}

// A failed query says in words what failed, in a status text shown whole, and keeps the saved list as
// it is.
TEST_F(frmKeywordBuilderTest, AFailedQueryKeepsTheSavedList) {
    const QString engines = QString::fromLatin1(fileBytes(g_sRankingEngineFile));
    const ClosedPort closed;
    // Each case breaks the query in another way: Overture is sent to a port where nothing listens,
    // Finder to a path that answers 503. A null query leaves the engine file alone. The query ends
    // in "q=" because the keyword is put straight after it, giving
    // other?status=503&body=busy&q=blue&n=25.
    const struct {
        const char* engine;
        QString suggestionAddress; // empty: the working one
        const char* query;         // the result-page engine's query, in place of its own
        const char* status;
    } cases[] = {
        {"Overture", QStringLiteral("http://127.0.0.1:%1").arg(closed.port()), nullptr,
         "Query failed: the engine could not be reached."},
        {"Finder", {}, "other?status=503&body=busy&q=", "Query failed: the engine answered with HTTP error 503."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const QString path = ProgramFolder() + "KeywordBuilder/" + c.engine + "/blue.dat";
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        // Written before the window opens, so the list comes from the disk and its content is
        // known exactly when it is compared at the end.
        ASSERT_TRUE(platform::writeTextFile(path, u"kept;3\r\n\r\n"));
        if (!c.suggestionAddress.isEmpty())
            setSuggestionAddress(c.suggestionAddress);
        if (c.query) {
            ASSERT_TRUE(platform::writeTextFile(
                g_sRankingEngineFile,
                QString(engines).replace("QueryKeyword1=search?q=", "QueryKeyword1=" + QLatin1String(c.query))));
        }
        open();
        choose(QString::fromLatin1(c.engine), QStringLiteral("blue"));
        EXPECT_EQ(rows(), QStringList({"kept|3"}));
        ASSERT_TRUE(get());
        EXPECT_EQ(rows(), QStringList({"kept|3"}));
        // A failed run must not mark the list as changed, or closing the window would save it
        // again.
        EXPECT_FALSE(m_window->listChanged());
        const StatusBar* status = m_window->stbStatus;
        EXPECT_EQ(status->panelText(1), c.status);
        // The message is measured in the status bar's own font and must fit the panel's width, or
        // the user would see it cut off. A longer wording can fail here.
        EXPECT_LE(QFontMetrics(status->font()).horizontalAdvance(status->panelText(1)), status->panelRect(1).width());
        m_window->done(0);
        delete m_window;
        m_window = nullptr;
        EXPECT_EQ(fileBytes(path), "kept;3\r\n\r\n");
    }
}

TEST_F(frmKeywordBuilderTest, GetWithoutKeywordAsksForOne) {
    open();
    choose(QStringLiteral("Overture"), QString());
    DialogSeam::queueButton(platform::vbOK);
    // Called directly instead of through get(), which would wait 5 seconds for a run that never
    // starts.
    m_window->ConnectSearchEngine();
    EXPECT_EQ(DialogSeam::lastShown().text, "Please enter a Keyword.");
    EXPECT_FALSE(m_window->isRunning());
    EXPECT_TRUE(targets().isEmpty());
}

// Engine or keyword names that would leave their folder are neither saved nor written to the library.
TEST_F(frmKeywordBuilderTest, NamesWithPathPartsWriteNothing) {
    open();
    choose(QStringLiteral("Overture"), QStringLiteral("../escape"));
    ASSERT_TRUE(get());
    // The name matters just for files: the query itself runs and lists its two rows.
    EXPECT_EQ(rows().size(), 2);
    m_window->lvwKeywords->selectAll();
    DialogSeam::queueButton(platform::vbOK);
    m_window->AddToLibrary();
    EXPECT_EQ(DialogSeam::lastShown().text,
              "The keywords were not added to the Keyword Library: the keyword '../escape' cannot name a library "
              "file (it may not contain .. or any of \\ / : * ? \" < > |).");
    // The rows stay in the list, since they were written nowhere.
    EXPECT_EQ(rows().size(), 2);
    m_window->done(0);
    // These are the places the name would lead to: from KeywordBuilder/Overture, "../escape" ends
    // in KeywordBuilder/escape.dat, and from KeywordLibrary in escape.dat right under the program
    // folder.
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + "KeywordBuilder/escape.dat"));
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + "escape.dat"));
    EXPECT_EQ(QDir(ProgramFolder() + "KeywordLibrary").entryList(QDir::Files), QStringList());
}

// A fresh install has no library folder: the first Add to Library makes it. Where it cannot be made, the
// user is told why and the rows stay.
TEST_F(frmKeywordBuilderTest, AddToLibraryMakesTheLibraryFolderOrSaysWhyNot) {
    const QString library = ProgramFolder() + "KeywordLibrary";
    // Undoes the folder made by SetUp, to start as a fresh install does.
    ASSERT_TRUE(QDir(library).removeRecursively());
    open();
    choose(QStringLiteral("Overture"), QStringLiteral("widgets"));
    ASSERT_TRUE(get());
    ListItems& items = m_window->lvwKeywords->listItems();
    m_window->lvwKeywords->clearSelection();
    items.find("cheap widgets")->setSelected(true);
    DialogSeam::queueButton(platform::vbOK);
    m_window->AddToLibrary();
    // The row leaves the list, and the user is told where it went.
    EXPECT_EQ(DialogSeam::lastShown().text, "1 keyword(s) added to the Keyword Library under 'widgets'.");
    EXPECT_EQ(DialogSeam::lastShown().icon, MsgBoxIcon::Information);
    EXPECT_EQ(DialogSeam::lastShown().title, "Keyword Builder");
    // The library takes the keyword alone; its count, 45, is not written.
    EXPECT_EQ(fileBytes(library + "/widgets.dat"), "cheap widgets\r\n");
    EXPECT_EQ(rows(), QStringList({"blue widgets|1,200"}));
    EXPECT_EQ(m_window->stbStatus->panelText(1), "1 Relavent Keywords") << "the count follows the rows left";
    // With no row selected, it says that nothing was added.
    m_window->lvwKeywords->clearSelection();
    DialogSeam::queueButton(platform::vbOK);
    m_window->AddToLibrary();
    EXPECT_EQ(DialogSeam::lastShown().text, "No keyword was selected: nothing was added to the Keyword Library.");
    EXPECT_EQ(rows(), QStringList({"blue widgets|1,200"}));

    ASSERT_TRUE(QDir(library).removeRecursively());
    // A plain file now has the folder's name, so creating the folder must fail.
    ASSERT_TRUE(platform::writeTextFile(library, u"a file where the folder belongs"));
    m_window->lvwKeywords->selectAll();
    DialogSeam::queueButton(platform::vbOK);
    m_window->AddToLibrary();
    EXPECT_EQ(DialogSeam::lastShown().text,
              "The keywords were not added to the Keyword Library: the folder '" + library + "/' cannot be created.");
    EXPECT_EQ(DialogSeam::lastShown().icon, MsgBoxIcon::Exclamation);
    EXPECT_EQ(rows(), QStringList({"blue widgets|1,200"}));
}
