/*
 * Drives the Add URL dialog through its own widgets and judges it by its rows, ticks, message
 * boxes, mouse pointer and error log. The base fixture owns one dialog at a time, and derived
 * fixtures add a served web page or a folder tree. Answers to message boxes are queued in
 * DialogSeam before the click that raises them, and TearDown checks that none is left over and
 * that no dialog came unasked. Retrieval from the web goes on after the click returns, so those
 * tests wait for the Get button to be enabled again. Link resolution is checked on its own,
 * without a dialog.
 */
#include "vl/projects/frmAddURL.h"

#include "platform/EventLoop.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TabbedDialog.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/frmDomainManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

#include <unistd.h>

using namespace vl;
using namespace platform;
using namespace platform::ui;
using orvel::test::LocalServer;

namespace {

// Used where the order of the rows is not the point. A set also hides repeated rows, so a test
// that cares about repeats must count them separately, as the import test does with its ticks.
QSet<QString> asSet(const QStringList& list) {
    return QSet<QString>(list.begin(), list.end());
}

class frmAddURLTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        DialogSeam::reset();
    }
    // The dialog goes first, so a message raised while it is destroyed still counts as unexpected.
    // An answer left in the queue means that a message box the test relied on did not appear. The
    // mouse pointer belongs to the whole application and is put back for the next test.
    void TearDown() override {
        m_dialog.reset();
        EXPECT_TRUE(DialogSeam::unexpected().isEmpty()) << DialogSeam::unexpected().join("; ").toStdString();
        EXPECT_EQ(DialogSeam::pendingAnswers(), 0);
        DialogSeam::reset();
        setMousePointer(vbDefault);
        CloseLogs();
        OrvelTest::TearDown();
    }

    // Replaces the dialog of an earlier call, so a pointer kept from that call is dangling
    // afterwards. Loops use this to start each case with an empty list. The proposed address is
    // set before the window is shown, so it is in place when the dialog appears.
    frmAddURL* open(const QString& defaultWebsite = {}) {
        m_dialog = std::make_unique<frmAddURL>();
        m_dialog->setDefultWebsite(defaultWebsite);
        m_dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get(), 30000));
        return m_dialog.get();
    }

    // Rows are counted from 1. The check that key and text agree matters to tests that look a row
    // up by its URL. The list is sorted, so the result is in sorted order and not in the order of
    // adding.
    QStringList listed() const {
        QStringList out;
        const ListItems& rows = m_dialog->lvwURLs->listItems();
        for (int i = 1; i <= rows.count(); ++i) {
            EXPECT_EQ(rows.item(i)->key(), rows.item(i)->text());
            out << rows.item(i)->text();
        }
        return out;
    }
    // Goes through the rows in the same order as listed(), so the two being equal means that every
    // row is ticked.
    QStringList ticked() const {
        QStringList out;
        const ListItems& rows = m_dialog->lvwURLs->listItems();
        for (int i = 1; i <= rows.count(); ++i)
            if (rows.item(i)->checked())
                out << rows.item(i)->text();
        return out;
    }

    // The one message box shown since the seam was last reset, answered with OK.
    static ShownDialog onlyMessage() {
        EXPECT_EQ(DialogSeam::shown().size(), 1);
        return DialogSeam::lastShown();
    }

    // A log that does not exist yet reads as empty, so tests can compare without checking for the
    // file first.
    static QString errorLog() {
        return QFileInfo::exists(ErrorLogPath()) ? QString::fromLatin1(readFile(ErrorLogPath())) : QString();
    }

    // A static web server over tempPath("www") on loopback.
    void startWebServer() {
        // The folder is made before the server starts, and pages may be written into it later. An
        // ASSERT in this helper ends the helper and not the test that called it.
        QDir().mkpath(tempPath("www"));
        ASSERT_TRUE(orvel::test::startStaticHttpServer(m_server, tempPath("www")))
            << m_server.errorString().toStdString();
    }
    QString port() const { return QString::number(m_server.port()); }

    // Clicks Get and waits for the page's answer.
    void getFromWeb() {
        // The button is disabled by the click and enabled when the answer has been handled, so its
        // state marks the end of a retrieval. An address that is refused leaves it enabled, and
        // the wait then ends at once.
        m_dialog->sstAddURL->setTab(2);
        QTest::mouseClick(m_dialog->cmdGetFromWeb, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([this] { return m_dialog->cmdGetFromWeb->isEnabled(); }, 30000));
    }

    std::unique_ptr<frmAddURL> m_dialog;
    // Not started until a test asks for it, so port() has a meaning only after that. It runs as
    // the static server in the web tests and as the scripted one in
    // ClosingDuringARetrievalLeavesNothingBehind.
    LocalServer m_server;
};

// ---- Loading ------------------------------------------------------------------------------------

TEST_F(frmAddURLTest, LoadsWithItsListTabsAndProposedAddress) {
    // The address goes in through DefultWebsite and must turn up unchanged in the page box of the
    // web tab.
    frmAddURL* dialog = open(QStringLiteral("http://www.example.com/start.htm"));
    EXPECT_EQ(dialog->windowTitle(), "Add URL");
    EXPECT_EQ(dialog->txtWebURL->text(), "http://www.example.com/start.htm");
    EXPECT_EQ(dialog->DefultWebsite(), "http://www.example.com/start.htm");
    EXPECT_EQ(dialog->txtFolder->text(), ProgramFolder());
    EXPECT_EQ(dialog->txtEnterURL->text(), "http://");
    EXPECT_EQ(dialog->sstAddURL->tab(), 0);
    ASSERT_EQ(dialog->sstAddURL->tabCount(), 4);
    EXPECT_EQ(dialog->sstAddURL->tabCaption(3), "Create From Folder");

    ColumnHeaders& columns = dialog->lvwURLs->columnHeaders();
    ASSERT_EQ(columns.count(), 1);
    EXPECT_EQ(columns.item(1)->key(), "URLs");
    EXPECT_EQ(columns.item(1)->text(), "URLs");
    EXPECT_EQ(columns.item(1)->width(), pixelsToTwips(dialog->lvwURLs->width()) - 335);
    EXPECT_TRUE(dialog->lvwURLs->checkboxes());
    EXPECT_TRUE(dialog->lvwURLs->sorted());
    EXPECT_EQ(dialog->lvwURLs->listItems().count(), 0);

    EXPECT_TRUE(dialog->chkSomeDomain->isChecked());
    // The three boxes are addressed by index: 0 stands for HTML files, 1 for ASP and 2 for CGI, as
    // the folder tests set them. HTML being ticked from the start is why some folder tests do not
    // touch these boxes.
    EXPECT_TRUE(dialog->chkExtention[0]->isChecked());
    EXPECT_FALSE(dialog->chkExtention[1]->isChecked());
    EXPECT_FALSE(dialog->chkExtention[2]->isChecked());
    EXPECT_FALSE(dialog->chkSubDirectory->isChecked());
    EXPECT_EQ(controlIndex(dialog->chkExtention[2]), 2);
    EXPECT_FALSE(dialog->prgProgress->isVisible());
    EXPECT_EQ(dialog->prgProgress->maximum(), 3);
    EXPECT_TRUE(dialog->cmdGetFromWeb->isEnabled());
    EXPECT_FALSE(dialog->Cancelled());
}

// ---- Typed URLs ----------------------------------------------------------------------------------

TEST_F(frmAddURLTest, TypedURLGetsSchemeAndIsListedOnceWithItsTickKept) {
    frmAddURL* dialog = open();
    dialog->txtEnterURL->setText(QStringLiteral("www.example.com/a.htm"));
    QTest::mouseClick(dialog->cmdAddEnterURL, Qt::LeftButton);
    EXPECT_EQ(listed(), QStringList{"http://www.example.com/a.htm"});
    EXPECT_EQ(ticked(), listed());
    EXPECT_TRUE(dialog->txtEnterURL->text().isEmpty());
    EXPECT_FALSE(dialog->cmdAddEnterURL->isEnabled());

    // The tick is taken away first, so a repeat that added the row again or ticked it anew would
    // be noticed. The repeat is recognised without regard to case, in the path as well as in the
    // host.
    dialog->lvwURLs->listItems().item(1)->setChecked(false);
    // The same URL in other capitals, added with Enter: Add is the default button on the first tab.
    dialog->txtEnterURL->setText(QStringLiteral("HTTP://WWW.example.com/A.htm"));
    EXPECT_TRUE(dialog->cmdAddEnterURL->isEnabled());
    QTest::keyClick(dialog->txtEnterURL, Qt::Key_Return);
    EXPECT_EQ(listed(), QStringList{"http://www.example.com/a.htm"});
    EXPECT_TRUE(ticked().isEmpty());
    EXPECT_TRUE(dialog->txtEnterURL->text().isEmpty());

    // Blanks are kept as typed; an empty box adds nothing.
    dialog->txtEnterURL->setText(QStringLiteral("b.example.com "));
    QTest::mouseClick(dialog->cmdAddEnterURL, Qt::LeftButton);
    // The first click emptied the box, so this second one has nothing to add. The blank at the end
    // of the first text stays part of the listed URL.
    QTest::mouseClick(dialog->cmdAddEnterURL, Qt::LeftButton);
    EXPECT_EQ(listed(), (QStringList{"http://b.example.com ", "http://www.example.com/a.htm"}));
}

// Enter presses the default button. On the other tabs neither Add nor OK holds that role, so Enter
// in one of their boxes neither adds the text of the first tab nor closes the dialog by that
// route.
TEST_F(frmAddURLTest, AddIsTheDefaultButtonOnlyOnTheFirstTab) {
    frmAddURL* dialog = open();
    EXPECT_TRUE(dialog->cmdAddEnterURL->isDefault());
    for (int tab : {1, 2, 3}) {
        dialog->sstAddURL->setTab(tab);
        EXPECT_FALSE(dialog->cmdAddEnterURL->isDefault()) << tab;
        EXPECT_FALSE(dialog->cmdOK->isDefault()) << tab;
    }
    dialog->sstAddURL->setTab(0);
    EXPECT_TRUE(dialog->cmdAddEnterURL->isDefault());
}

// ---- Import from a file --------------------------------------------------------------------------

TEST_F(frmAddURLTest, ImportAddsEachLineOfTheFile) {
    // Five lines give three rows: the empty line is skipped and the repeat in capitals is dropped.
    // Both CRLF and a lone LF end a line. The byte E9 must be read as a one-byte character, "é",
    // as it would not be valid UTF-8 here. The escape ends at the full stop, which is not a
    // hexadecimal digit.
    const QString file = writeFile("urls.txt", "http://a.example.com/1.htm\r\n"
                                               "b.example.com/2.htm\r\n"
                                               "\r\n"
                                               "HTTP://A.EXAMPLE.COM/1.htm\n"
                                               "https://c.example.com/caf\xe9.htm\r\n");
    frmAddURL* dialog = open();
    dialog->sstAddURL->setTab(1);
    dialog->txtFileLocation->setText(file);
    QTest::mouseClick(dialog->cmdImport, Qt::LeftButton);
    EXPECT_EQ(asSet(listed()), asSet({"http://a.example.com/1.htm", "http://b.example.com/2.htm",
                                      QStringLiteral("https://c.example.com/caf\u00e9.htm")}));
    // Counts rows rather than distinct URLs, so a repeat that the set comparison hides would show
    // here.
    EXPECT_EQ(ticked().size(), 3);
    EXPECT_EQ(mousePointer(), vbDefault);
}

TEST_F(frmAddURLTest, ImportWithoutAFileSaysSoAndAddsNothing) {
    QDir().mkpath(tempPath("folder"));
    // An empty box, a missing file and a folder in place of a file give the same message.
    for (const QString& location : {QString(), tempPath("missing.txt"), tempPath("folder")}) {
        frmAddURL* dialog = open();
        dialog->txtFileLocation->setText(location);
        DialogSeam::reset();
        // The message box is answered inside the click, so its answer has to be waiting
        // beforehand.
        DialogSeam::queueButton(vbOK);
        QTest::mouseClick(dialog->cmdImport, Qt::LeftButton);
        const ShownDialog shown = onlyMessage();
        EXPECT_EQ(shown.text, "InValid file location.") << location.toStdString();
        EXPECT_EQ(shown.icon, MsgBoxIcon::Information);
        EXPECT_EQ(shown.title, "Add URL");
        EXPECT_TRUE(listed().isEmpty());
        EXPECT_EQ(mousePointer(), vbDefault);
    }
}

// Cancelling leaves the typed text alone, unlike the folder button, where cancelling empties the
// box.
TEST_F(frmAddURLTest, BrowseFillsTheFileBoxAndCancelLeavesIt) {
    frmAddURL* dialog = open();
    dialog->txtFileLocation->setText(QStringLiteral("before.txt"));
    DialogSeam::queue(DialogAnswer::cancel(DialogKind::OpenFile));
    QTest::mouseClick(dialog->cmdOpenFile, Qt::LeftButton);
    EXPECT_EQ(dialog->txtFileLocation->text(), "before.txt");
    const ShownDialog shown = DialogSeam::lastShown();
    EXPECT_EQ(shown.kind, DialogKind::OpenFile);
    // value(0) gives an empty string for a list without entries, so a missing filter fails the
    // comparison instead of reaching past the end.
    EXPECT_EQ(shown.nameFilters.value(0), "Text files (*.txt)");
    // Compared as folders and not as text, so a slash at the end makes no difference.
    EXPECT_EQ(QDir(shown.folder), QDir(ProgramFolder()));

    const QString file = writeFile("list.txt", "x.example.com\r\n");
    DialogSeam::queue(DialogAnswer::openFile(file));
    QTest::mouseClick(dialog->cmdOpenFile, Qt::LeftButton);
    EXPECT_EQ(dialog->txtFileLocation->text(), file);
}

// ---- Import from the web -------------------------------------------------------------------------

class frmAddURLWebTest : public frmAddURLTest {
protected:
    // The server starts before the page is written because the page's own links must hold the
    // server's port. The page lies two folders deep, which gives "../" and "../../" links
    // somewhere to climb to.
    void SetUp() override {
        frmAddURLTest::SetUp();
        startWebServer();
        const QByteArray host = "http://localhost:" + port().toLatin1();
        writeFile("www/site/sub/page.htm",
                  "<html><head><link href=\"style.css\"/></head><body>\r\n"
                  "<a href=\"" +
                      host +
                      "/abs.htm\">absolute</a>\r\n"
                      "<a HREF=\"/root.htm\">root</a>\r\n"
                      "<a href=\"./dot.htm\">dot</a>\r\n"
                      "<a href=\"../up.htm\" target=\"_blank\">up</a>\r\n"
                      "<a href=\"../../top.htm\">top</a>\r\n"
                      "<a href=file.htm>bare</a>\r\n"
                      "<a href=\"deeper/inner.htm\">inner</a>\r\n"
                      "<a href='single.htm'>single</a>\r\n"
                      "<a href=\"mailto:me@example.com\">mail</a> <a href=\"x.htm?to=MAILTO:x\">mail2</a>\r\n"
                      "<a href=>nothing</a>\r\n"
                      "<a href=\"\">folder</a>\r\n"
                      "<a href=\"http://other.example.com/x.htm\">other</a>\r\n"
                      "<a href=\"//other.example.com/proto.htm\">other too</a>\r\n"
                      "<a href=\"http://LOCALHOST:" +
                      port().toLatin1() +
                      "/caps.htm\">capitals</a>\r\n"
                      "<a href=\"" +
                      host +
                      "/abs.htm\">again</a>\r\n"
                      "</body></html>\r\n");
    }

    QString page() const { return "http://localhost:" + port() + "/site/sub/page.htm"; }
    // Makes the full URL that a path on the server has once resolved. With an empty path it gives
    // just scheme, host and port, whose length another test uses to cut them off again.
    QString at(const QString& path) const { return "http://localhost:" + port() + path; }
};

TEST_F(frmAddURLWebTest, SameDomainLinksOfThePageAreResolvedAndListed) {
    frmAddURL* dialog = open(page());
    getFromWeb();
    // The page lies in /site/sub/, so "../up.htm" becomes /site/up.htm and "../../top.htm" becomes
    // /top.htm. A link element counts like an anchor, and an empty quoted link gives the folder
    // itself. Left out are the links to other hosts, the repeat of /abs.htm and both links
    // containing "mailto:", even where it stands inside a query in capitals. A host in other
    // capitals passes as the same one and keeps its spelling.
    EXPECT_EQ(asSet(listed()), asSet({
                                   at("/abs.htm"),
                                   at("/root.htm"),
                                   at("/site/sub/dot.htm"),
                                   at("/site/up.htm"),
                                   at("/top.htm"),
                                   at("/site/sub/file.htm"),
                                   at("/site/sub/deeper/inner.htm"),
                                   at("/site/sub/single.htm"),
                                   at("/site/sub/style.css"),
                                   at("/site/sub/"),
                                   "http://LOCALHOST:" + port() + "/caps.htm",
                               }))
        << listed().join("\n").toStdString();
    EXPECT_EQ(ticked().size(), listed().size());
    EXPECT_EQ(dialog->prgProgress->value(), 2);
    EXPECT_FALSE(dialog->prgProgress->isVisible());
    EXPECT_EQ(mousePointer(), vbDefault);
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
}

TEST_F(frmAddURLWebTest, OtherHostsPassWhenAskedAndFilterWordsDropLinks) {
    frmAddURL* dialog = open(page());
    // Lets in the two links to other.example.com that the same-domain tick kept out in the
    // previous test.
    dialog->chkSomeDomain->setChecked(false);
    // Words match without case, and a blank typed before a word is part of it.
    dialog->txtFilterKeyword->setText(QStringLiteral("DOT.HTM,inner, file,"));
    getFromWeb();
    const QSet<QString> urls = asSet(listed());
    EXPECT_TRUE(urls.contains("http://other.example.com/x.htm"));
    EXPECT_TRUE(urls.contains("http://other.example.com/proto.htm"));
    EXPECT_TRUE(urls.contains(at("/site/sub/file.htm")));
    EXPECT_FALSE(urls.contains(at("/site/sub/dot.htm")));
    EXPECT_FALSE(urls.contains(at("/site/sub/deeper/inner.htm")));
    // Eleven links of the same host and two of the other make 13, and the filter takes away
    // dot.htm and deeper/inner.htm, which leaves 11. The word " file" with its blank matches no
    // link, and the empty word after the last comma drops nothing.
    EXPECT_EQ(urls.size(), 11) << listed().join("\n").toStdString();
}

// The links are chosen by the filter and the same-domain tick as they were when Get was pressed: the
// user may change them while the page is on its way.
TEST_F(frmAddURLTest, TheLinksAreChosenAsTheBoxesSaidAtTheRequest) {
    LocalServer scripted;
    ASSERT_TRUE(orvel::test::startScriptedHttpServer(scripted)) << scripted.errorString().toStdString();
    const QString base = "http://127.0.0.1:" + QString::number(scripted.port());
    // The server holds this answer back under the name "links" until the release request further
    // down. The page travels inside the query, so it is percent-encoded to keep its own quotes and
    // slashes from being read as part of the address.
    const QString page = base + "/reply?hold=links&body=" +
                         QString::fromLatin1(QUrl::toPercentEncoding(
                             "<a href=\"http://other.example/x.htm\">other</a><a href=\"http://127.0.0.1:" +
                             QByteArray::number(scripted.port()) + "/same.htm\">same</a>"));
    frmAddURL* dialog = open(page);
    ASSERT_TRUE(dialog->chkSomeDomain->isChecked());
    dialog->txtFilterKeyword->setText("");
    dialog->sstAddURL->setTab(2);
    QTest::mouseClick(dialog->cmdGetFromWeb, Qt::LeftButton);
    // Waits until the server has received the request, so the boxes are changed while the
    // retrieval is surely under way.
    ASSERT_TRUE(waitUntil([&] { return orvel::test::serverRequests(scripted.port()).size() == 1; }, 30000));
    dialog->chkSomeDomain->setChecked(false);
    // Settings chosen so that applying them late would turn the result round: the filter word
    // would drop same.htm, and the cleared tick would let other.example in.
    dialog->txtFilterKeyword->setText("same");
    ASSERT_EQ(orvel::test::serverGet(scripted.port(), "/release?name=links"), "released");
    ASSERT_TRUE(waitUntil([dialog] { return dialog->cmdGetFromWeb->isEnabled(); }, 30000));
    EXPECT_EQ(listed(), QStringList{base + "/same.htm"});
}

// The busy state is checked straight after the click, before waitUntil gives the reply a chance to
// be handled.
TEST_F(frmAddURLWebTest, BusyWhileTheRequestRuns) {
    frmAddURL* dialog = open(page());
    dialog->sstAddURL->setTab(2);
    QTest::mouseClick(dialog->cmdGetFromWeb, Qt::LeftButton);
    EXPECT_FALSE(dialog->cmdGetFromWeb->isEnabled());
    EXPECT_TRUE(dialog->prgProgress->isVisible());
    EXPECT_EQ(dialog->prgProgress->value(), 1);
    EXPECT_EQ(mousePointer(), vbHourglass);
    // The retrieval is seen through to its end, which also shows that the pointer goes back to
    // normal.
    ASSERT_TRUE(waitUntil([dialog] { return dialog->cmdGetFromWeb->isEnabled(); }, 30000));
    EXPECT_EQ(mousePointer(), vbDefault);
}

// A page the server does not have and a page without contents are treated alike: one message, no
// rows and a hidden progress bar.
TEST_F(frmAddURLWebTest, NoPageMeansInvalidWebSite) {
    writeFile("www/empty.htm", "");
    for (const QString& path : {QStringLiteral("/missing.htm"), QStringLiteral("/empty.htm")}) {
        frmAddURL* dialog = open(at(path));
        DialogSeam::reset();
        // The message comes up while getFromWeb waits for the button, so its answer is queued
        // before that call.
        DialogSeam::queueButton(vbOK);
        getFromWeb();
        const ShownDialog shown = onlyMessage();
        EXPECT_EQ(shown.text, "Invalid web site URL.") << path.toStdString();
        EXPECT_EQ(shown.icon, MsgBoxIcon::Information);
        EXPECT_TRUE(listed().isEmpty());
        EXPECT_FALSE(dialog->prgProgress->isVisible());
    }
}

TEST_F(frmAddURLWebTest, ClickOnARowPutsItIntoThePageBox) {
    frmAddURL* dialog = open(page());
    getFromWeb();
    ListItem* row = dialog->lvwURLs->listItems().item(at("/site/up.htm"));
    // The rectangle is in the coordinates of the viewport, which is why the click goes to the
    // viewport and not to the list widget.
    const QRect place = dialog->lvwURLs->visualItemRect(row);
    QTest::mouseClick(dialog->lvwURLs->viewport(), Qt::LeftButton, {}, place.center());
    // The clicked URL takes the place of the page it was found on, so the next Get would read that
    // page.
    EXPECT_EQ(dialog->txtWebURL->text(), at("/site/up.htm"));
}

// A URL longer than "Profile.dat" reads back (559 characters) would come back cut: every way into the
// list refuses it in words, and takes one of 559 characters whole.
TEST_F(frmAddURLWebTest, EveryWayInRefusesAURLLongerThanAProfileHolds) {
    // `prefix` made up to `length` characters.
    const auto sized = [](const QString& prefix, int length) { return prefix + QString(length - prefix.size(), u'p'); };
    // The form in which a refused URL appears in the message: its first 80 characters and three
    // dots.
    const auto named = [](const QString& url) { return url.left(80) + "..."; };

    // The first two lengths sit on either side of the limit: 559 is taken, 560 is refused. The
    // third, 1100, goes far beyond it and makes the message name two URLs.
    const QString fits = sized(at("/fit/"), 559);
    const QString over = sized(at("/over/"), 560);
    const QString far = sized(at("/far/"), 1100);
    const QString listed2 = "2 URLs longer than 559 characters were not added:\r\n\r\n";

    writeFile("long.txt", (fits + "\r\n" + over + "\r\n" + far + "\r\n").toUtf8());
    // The third link is written without scheme and host, so it grows back to the full 1100
    // characters when it is resolved. It must then appear in the message just as it does for the
    // file import.
    writeFile("www/long.htm", ("<a href=\"" + fits + "\">a</a><a href=\"" + over + "\">b</a><a href=\"" +
                               far.mid(at("").size()) + "\">c</a>")
                                  .toUtf8());
    // A domain that leaves room for "a.htm" and no more.
    const QString domain = sized("www.", 559 - int(QStringLiteral("http:///a.htm").size()) - 4) + ".com";
    writeFile("pages/a.htm", "<html></html>");
    writeFile("pages/ab.htm", "<html></html>");
    writeFile("pages/sub/abc.htm", "<html></html>");
    const QString folderFits = "http://" + domain + "/a.htm";
    const QString folderOver = "http://" + domain + "/ab.htm";
    const QString folderFar = "http://" + domain + "/sub/abc.htm";
    ASSERT_EQ(folderFits.size(), 559);

    // One way into the list: a name for the failure trace, the steps that offer the URLs, the
    // single URL that must be listed and the full text of the message.
    struct Case {
        const char* way;
        std::function<void(frmAddURL*)> add;
        QString fitting;
        QString message;
    };
    const Case cases[] = {
        {"typed",
         [&](frmAddURL* dialog) {
             for (const QString& url : {fits, over}) {
                 dialog->txtEnterURL->setText(url);
                 QTest::mouseClick(dialog->cmdAddEnterURL, Qt::LeftButton);
             }
             // The refused text stays in the box so that the user can shorten it, while an
             // accepted one is cleared away.
             EXPECT_EQ(dialog->txtEnterURL->text(), over) << "kept to be shortened";
         },
         fits,
         "The URL you entered is longer than 559 characters, which is more than a web site profile can hold. It "
         "was not added."},
        {"file",
         [&](frmAddURL* dialog) {
             dialog->sstAddURL->setTab(1);
             dialog->txtFileLocation->setText(tempPath("long.txt"));
             QTest::mouseClick(dialog->cmdImport, Qt::LeftButton);
         },
         fits, listed2 + named(over) + "\r\n" + named(far)},
        {"web",
         [&](frmAddURL* dialog) {
             dialog->txtWebURL->setText(at("/long.htm"));
             getFromWeb();
         },
         fits, listed2 + named(over) + "\r\n" + named(far)},
        {"folder",
         [&](frmAddURL* dialog) {
             dialog->sstAddURL->setTab(3);
             dialog->txtDomain->setText(domain);
             dialog->txtFolder->setText(tempPath("pages"));
             // Subfolders are included so that sub/abc.htm is reached and gives the second refused
             // URL.
             dialog->chkSubDirectory->setChecked(true);
             QTest::mouseClick(dialog->cmdGetFromFolder, Qt::LeftButton);
         },
         folderFits, listed2 + named(folderOver) + "\r\n" + named(folderFar)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        frmAddURL* dialog = open();
        DialogSeam::reset();
        // One answer is enough for each way, because the refused URLs are gathered into a single
        // message. A message for each URL would fail the count in onlyMessage().
        DialogSeam::queueButton(vbOK);
        c.add(dialog);
        EXPECT_EQ(listed(), QStringList{c.fitting});
        const ShownDialog shown = onlyMessage();
        EXPECT_EQ(shown.text, c.message);
        EXPECT_EQ(shown.icon, MsgBoxIcon::Exclamation);
        EXPECT_EQ(shown.title, "Add URL");
    }
}

TEST_F(frmAddURLTest, GetRefusesAnInvalidAddress) {
    // No address, an address without a scheme and one with a single slash after "http:" are
    // refused. Unlike the box for typed URLs, this one does not add a missing scheme.
    for (const QString& url : {QString(), QStringLiteral("www.example.com"), QStringLiteral("http:/x.com")}) {
        frmAddURL* dialog = open(url);
        dialog->sstAddURL->setTab(2);
        // The focus is asked of the application, which reports it for the active window, so the
        // dialog is made active first.
        QApplication::setActiveWindow(dialog);
        DialogSeam::reset();
        DialogSeam::queueButton(vbOK);
        QTest::mouseClick(dialog->cmdGetFromWeb, Qt::LeftButton);
        EXPECT_EQ(onlyMessage().text, "The URL you entered is invalid. Please enter a correct URL.");
        // The button being enabled right after the click shows that no request was begun.
        EXPECT_TRUE(dialog->cmdGetFromWeb->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), dialog->txtWebURL);
    }
}

TEST_F(frmAddURLTest, ClosingDuringARetrievalLeavesNothingBehind) {
    ASSERT_TRUE(orvel::test::startScriptedHttpServer(m_server)) << m_server.errorString().toStdString();
    // The address gets no answer, so the request is still open when the dialog goes away.
    frmAddURL* dialog = open("http://127.0.0.1:" + port() + "/hang");
    dialog->sstAddURL->setTab(2);
    QTest::mouseClick(dialog->cmdGetFromWeb, Qt::LeftButton);
    EXPECT_FALSE(dialog->cmdGetFromWeb->isEnabled());
    // Destroys the dialog instead of hiding it. The hourglass must be taken back at this point,
    // since no reply will come to do it.
    m_dialog.reset();
    EXPECT_EQ(mousePointer(), vbDefault);
    // The pool stops its request and goes by itself; no message follows.
    QTest::qWait(1500);
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
}

// ---- Making links absolute -----------------------------------------------------------------------

TEST(frmAddURLResolve, LinksResolveAgainstThePage) {
    // MakeAbsoluteURL takes the raw text after "href=" and the address of the page, so a link here
    // may still carry quotes, further attributes or a line break.
    struct Case {
        const char* page;
        const char* link;
        const char* expected;
    };
    const Case cases[] = {
        {"http://h.com/a/b/page.htm", "x.htm", "http://h.com/a/b/x.htm"},
        {"http://h.com/a/b/page.htm", "  \"x.htm\" class=\"y\"", "http://h.com/a/b/x.htm"},
        {"http://h.com/a/b/page.htm", "x.htm target=_top", "http://h.com/a/b/x.htm"},
        {"http://h.com/a/b/page.htm", "\"x.htm\r\nmore\"", "http://h.com/a/b/x.htm"},
        {"http://h.com/a/b/page.htm", "'single.htm'", "http://h.com/a/b/single.htm"},
        {"http://h.com/a/b/page.htm", "\"style.css\"/", "http://h.com/a/b/style.css"},
        {"http://h.com/a/b/page.htm", "\"\"", "http://h.com/a/b/"},
        {"http://h.com/a/b/page.htm", "sub/x.htm", "http://h.com/a/b/sub/x.htm"},
        {"http://h.com/a/b/page.htm", "/x.htm", "http://h.com/x.htm"},
        {"http://h.com/a/b/page.htm", "./x.htm", "http://h.com/a/b/x.htm"},
        {"http://h.com/a/b/page.htm", "./sub/x.htm", "http://h.com/a/b/sub/x.htm"},
        {"http://h.com/a/b/page.htm", "../x.htm", "http://h.com/a/x.htm"},
        {"http://h.com/a/b/page.htm", "../../x.htm", "http://h.com/x.htm"},
        {"http://h.com/a/b/page.htm", "../../../../x.htm", "http://h.com/x.htm"},
        {"http://h.com/a/b/page.htm", "HTTP://Other.com/Y.htm", "HTTP://Other.com/Y.htm"},
        {"http://h.com/a/b/page.htm", "//cdn.h.com/x.js", "http://cdn.h.com/x.js"},
        {"http://h.com/a/b/", "x.htm", "http://h.com/a/b/x.htm"},
        {"http://h.com/a/b/", "../x.htm", "http://h.com/a/x.htm"},
        {"http://h.com", "x.htm", "http://h.com/x.htm"},
        {"http://h.com", "../x.htm", "http://h.com/x.htm"},
        {"http://h.com:8080/p.htm", "/r.htm", "http://h.com:8080/r.htm"},
        {"https://h.com/a/p.asp?id=1/2", "x.htm", "https://h.com/a/x.htm"},
        {"https://h.com/a/p.asp?id=1/2", "../x.htm", "https://h.com/x.htm"},
        {"https://h.com/a/p.asp?id=1/2", "/r.htm", "https://h.com/r.htm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frmAddURL::MakeAbsoluteURL(QString::fromLatin1(c.link), QString::fromLatin1(c.page)),
                  QString::fromLatin1(c.expected))
            << c.page << " + " << c.link;
}

// ---- Create from a folder ------------------------------------------------------------------------

class frmAddURLFolderTest : public frmAddURLTest {
protected:
    void SetUp() override {
        frmAddURLTest::SetUp();
        // The names cover endings in capitals, an ending that is not the last one (f.htm.bak), a
        // hidden file, other file types and a folder two levels down.
        for (const char* name : {"site/index.HTML", "site/a.htm", "site/b.shtml", "site/c.asp", "site/d.CGI",
                                 "site/e.txt", "site/f.htm.bak", "site/.hidden.htm", "site/sub/g.html",
                                 "site/sub/h.ASP", "site/sub/deep/i.html", "site/other/j.txt"})
            writeFile(QString::fromLatin1(name), "<html></html>");
    }
};

TEST_F(frmAddURLFolderTest, CreatesURLsFromTheFolderFiles) {
    struct Case {
        const char* domain;
        const char* folder;
        bool html, asp, cgi, sub;
        QStringList expected;
    };
    const Case cases[] = {
        {"www.example.com",
         "site",
         true,
         false,
         false,
         false,
         {"http://www.example.com/a.htm", "http://www.example.com/b.shtml", "http://www.example.com/index.HTML"}},
        {"example.com/", "site", false, true, false, false, {"http://example.com/c.asp"}},
        {"https://example.com",
         "site/",
         true,
         true,
         true,
         true,
         {"https://example.com/a.htm", "https://example.com/b.shtml", "https://example.com/c.asp",
          "https://example.com/d.CGI", "https://example.com/index.HTML", "https://example.com/sub/g.html",
          "https://example.com/sub/h.ASP"}},
        {"www.example.com", "site", false, false, false, true, {}},
    };
    for (const Case& c : cases) {
        frmAddURL* dialog = open();
        dialog->sstAddURL->setTab(3);
        dialog->txtDomain->setText(QString::fromLatin1(c.domain));
        dialog->txtFolder->setText(tempPath(QString::fromLatin1(c.folder)));
        dialog->chkExtention[0]->setChecked(c.html);
        dialog->chkExtention[1]->setChecked(c.asp);
        dialog->chkExtention[2]->setChecked(c.cgi);
        dialog->chkSubDirectory->setChecked(c.sub);
        QTest::mouseClick(dialog->cmdGetFromFolder, Qt::LeftButton);
        EXPECT_EQ(listed(), c.expected) << c.domain << " " << c.folder;
        EXPECT_EQ(ticked(), c.expected);
    }
    // Checked once after the loop, because the log collects the errors of all the cases.
    EXPECT_TRUE(errorLog().isEmpty());
}

TEST_F(frmAddURLFolderTest, CreateChecksDomainAndFolderFirst) {
    struct Case {
        const char* domain;
        QString folder;
        const char* message;
        bool focusDomain;
    };
    // The domain is checked before the folder. The last case names a file that exists, which is
    // still not a folder.
    const Case cases[] = {
        {"", tempPath("site"), "Please specify a domain name that you want to merge with your local HTML file.", true},
        {"localhost", tempPath("site"), "The domain name you entered is invalid. Please enter a correct domain name.",
         true},
        {"www.example.com", QString(), "Invalid path name. Please specify a correct path and try again.", false},
        {"www.example.com", tempPath("nowhere"), "Invalid path name. Please specify a correct path and try again.",
         false},
        {"www.example.com", tempPath("site/a.htm"), "Invalid path name. Please specify a correct path and try again.",
         false},
    };
    for (const Case& c : cases) {
        frmAddURL* dialog = open();
        dialog->sstAddURL->setTab(3);
        QApplication::setActiveWindow(dialog);
        dialog->txtDomain->setText(QString::fromLatin1(c.domain));
        dialog->txtFolder->setText(c.folder);
        DialogSeam::reset();
        DialogSeam::queueButton(vbOK);
        QTest::mouseClick(dialog->cmdGetFromFolder, Qt::LeftButton);
        const ShownDialog shown = onlyMessage();
        EXPECT_EQ(shown.text, c.message) << c.domain << " " << c.folder.toStdString();
        EXPECT_EQ(shown.icon, MsgBoxIcon::Information);
        // The focus goes to the box that has to be corrected, so the domain cases and the folder
        // cases end in different boxes.
        EXPECT_EQ(QApplication::focusWidget(), c.focusDomain ? dialog->txtDomain : dialog->txtFolder);
        EXPECT_TRUE(listed().isEmpty());
    }
}

TEST_F(frmAddURLFolderTest, UnreadableFolderIsLoggedAndKeepsWhatWasAdded) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    // Takes away the owner's right to list and enter the folder, so reading it fails in the middle
    // of the run.
    QFile::setPermissions(tempPath("site/sub"), QFileDevice::WriteOwner);
    frmAddURL* dialog = open();
    dialog->txtDomain->setText(QStringLiteral("www.example.com"));
    dialog->txtFolder->setText(tempPath("site"));
    dialog->chkSubDirectory->setChecked(true);
    QTest::mouseClick(dialog->cmdGetFromFolder, Qt::LeftButton);
    // The rights are given back before anything is checked, so the temporary folder can be cleared
    // away even when a check fails.
    QFile::setPermissions(tempPath("site/sub"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // These are index.HTML, a.htm and b.shtml from the top folder. They were added before the
    // subfolder failed, and the failure does not take them back.
    EXPECT_EQ(listed().size(), 3);
    EXPECT_TRUE(errorLog().startsWith("AddURL_Error: ")) << errorLog().toStdString();
    EXPECT_TRUE(errorLog().endsWith("\r\nFolder: " + tempPath("site/sub") + "\r\n")) << errorLog().toStdString();
}

TEST_F(frmAddURLTest, FolderButtonReplacesTheFolderEvenWithNothing) {
    frmAddURL* dialog = open();
    QDir().mkpath(tempPath("chosen"));
    DialogSeam::queue(DialogAnswer::folderChosen(tempPath("chosen")));
    QTest::mouseClick(dialog->cmdOpenFolder, Qt::LeftButton);
    EXPECT_EQ(dialog->txtFolder->text(), tempPath("chosen"));
    EXPECT_EQ(DialogSeam::lastShown().text, "Select a folder.");
    // Cancelling counts as choosing nothing, and the nothing replaces the folder that was there.
    DialogSeam::queueCancel(DialogKind::Folder);
    QTest::mouseClick(dialog->cmdOpenFolder, Qt::LeftButton);
    EXPECT_TRUE(dialog->txtFolder->text().isEmpty());
}

// ---- Closing and other commands ------------------------------------------------------------------

TEST_F(frmAddURLTest, OKCancelAndTheCloseBoxOnlyHide) {
    struct Case {
        const char* how;
        bool cancelled;
    };
    for (const Case& c : {Case{"ok", false}, Case{"cancel", true}, Case{"close", true}, Case{"escape", true}}) {
        // Built here and not with open(), because showModal() must be the call that shows the
        // window. The row can be added before that, since the list works as soon as the dialog is
        // constructed.
        m_dialog = std::make_unique<frmAddURL>();
        frmAddURL* dialog = m_dialog.get();
        dialog->txtEnterURL->setText(QStringLiteral("kept.example.com"));
        QTest::mouseClick(dialog->cmdAddEnterURL, Qt::LeftButton);
        const QString how = QString::fromLatin1(c.how);
        // showModal() does not return until the dialog is closed, so the closing step is queued
        // first and runs inside its event loop.
        QTimer::singleShot(0, dialog, [dialog, how] {
            if (how == "ok")
                QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
            else if (how == "cancel")
                QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton);
            else if (how == "close")
                dialog->close();
            else
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        dialog->showModal();
        EXPECT_FALSE(dialog->isVisible()) << c.how;
        EXPECT_EQ(dialog->Cancelled(), c.cancelled) << c.how;
        // The rows and ticks can still be read after every way of closing, cancelled or not. It is
        // up to the caller to look at Cancelled() before using them.
        EXPECT_EQ(ticked(), QStringList{"http://kept.example.com"}) << c.how;
    }
}

TEST_F(frmAddURLTest, DeleteKeyRemovesTheSelectedRowsAfterAsking) {
    frmAddURL* dialog = open();
    for (const char* url : {"a.example.com", "b.example.com"}) {
        dialog->txtEnterURL->setText(QString::fromLatin1(url));
        QTest::mouseClick(dialog->cmdAddEnterURL, Qt::LeftButton);
    }
    // The last row: the shared helper also takes the rows after a removed one, which the list selects
    // in its place (reported to be fixed there).
    dialog->lvwURLs->setSelectedItem(dialog->lvwURLs->listItems().item(QStringLiteral("http://b.example.com")));
    // Answering No must leave both rows, which shows that the question comes before the removal.
    DialogSeam::queueButton(vbNo);
    QTest::keyClick(dialog->lvwURLs, Qt::Key_Delete);
    EXPECT_EQ(listed().size(), 2);
    DialogSeam::queueButton(vbYes);
    QTest::keyClick(dialog->lvwURLs, Qt::Key_Delete);
    EXPECT_EQ(listed(), QStringList{"http://a.example.com"});
    EXPECT_EQ(DialogSeam::lastShown().text, "Are you sure you want to delete the selected URL?");
}

TEST_F(frmAddURLTest, HelpOpensItsTopicWithoutCheckingFirst) {
    QList<QUrl> opened;
    // The opener records the address in place of starting a browser. Returning true tells Help
    // that the address was opened.
    Help::setOpener([&opened](const QUrl& url) {
        opened.append(url);
        return true;
    });
    Help::setFolder(tempPath("help"));
    writeFile("help/index.html", "<html></html>");
    writeFile("help/180.html", "<html></html>");
    frmAddURL* dialog = open();
    QTest::mouseClick(dialog->cmdHelp, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().toLocalFile(), tempPath("help/180.html"));
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
    // The opener refers to the local list, so it is taken out before the list goes out of scope.
    // Both settings belong to Help as a whole and would otherwise carry over into later tests.
    Help::setOpener({});
    Help::setFolder({});
}

TEST_F(frmAddURLTest, DomainManagerOpensModallyReadyForAdding) {
    frmAddURL* dialog = open();
    QString shownName;
    bool addVisible = false;
    // The click below blocks while the modal window is open, so the window is examined from a
    // timer that runs in its event loop. It has to be closed there as well, or the click would not
    // return.
    QTimer::singleShot(0, dialog, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // Without a modal window the name stays empty, and the comparison after the click fails.
        if (!modal)
            return;
        shownName = modal->objectName();
        // The domain box being visible is the sign that the manager has opened ready for a new
        // entry. This is read before the window is closed, as it would be hidden afterwards.
        if (auto* manager = dynamic_cast<frmDomainManager*>(modal))
            addVisible = manager->txtDomain->isVisible();
        modal->close();
    });
    QTest::mouseClick(dialog->cmdDomainManager, Qt::LeftButton);
    EXPECT_EQ(shownName, "frmDomainManager");
    EXPECT_TRUE(addVisible);
    // The domain file is there although the test neither wrote it nor entered a domain.
    EXPECT_TRUE(QFileInfo::exists(frmDomainManager::DomainFile()));
    EXPECT_TRUE(dialog->isVisible());
}

} // namespace
