// The profile editor's URL list and its online tools, driven through the real editor inside a small
// host window, against the scripted HTTP server on loopback.
#include "vl/projects/frmProfileURLs.h"
#include "vl/projects/frmProfile.h"
#include "vl/projects/frmProfileCategory.h"
#include "vl/projects/frmProfileEngines.h"

#include "platform/EventLoop.h"
#include "platform/ui/BoxText.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TabbedDialog.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/PageSamples.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modHTMLParse.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/frmAddURL.h"
#include "vl/projects/frmShowMetaTag.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

using namespace vl;
using namespace platform;
using namespace platform::ui;
using orvel::test::LocalServer;

namespace {

// The main window's part, recorded call by call.
class TestHost : public QWidget, public ProfileEditorHost {
public:
    // Both the latest text and the whole history are kept: statusText answers what the user sees
    // now, while statusTexts lets a test compare the order of messages, such as one "Connecting
    // to" line for each verified URL followed by an empty text.
    void setStatusText(const QString& text) override {
        statusText = text;
        statusTexts << text;
    }
    // Each call becomes one string in the history, so minimum 0, maximum 7 and value 1 read "show
    // 0 7 1". A test can then compare a whole progress run with one list and catch a missing,
    // doubled or misplaced step.
    void showProgress(int minimum, int maximum, int value) override {
        progressShown = true;
        progressValue = value;
        progress << QStringLiteral("show %1 %2 %3").arg(minimum).arg(maximum).arg(value);
    }
    void setProgressValue(int value) override {
        progressValue = value;
        progress << QStringLiteral("value %1").arg(value);
    }
    void hideProgress() override {
        progressShown = false;
        progress << QStringLiteral("hide");
    }
    // The interface asks for these two, but no test in this file looks at what they would do, so
    // they stay empty.
    void popupEngineMenu(const QPoint&) override {}
    void openSubmission() override {}
    QWidget* hostWindow() override { return this; }

    QString statusText;
    QStringList statusTexts;
    QStringList progress;
    // State after the last show or hide call, for checks that don't care how the bar got there;
    // the steps themselves are in the progress list.
    bool progressShown = false;
    int progressValue = 0;
};

class frmProfileURLsTest : public orvel::test::OrvelTest {
protected:
    // An assertion that fails in SetUp keeps the test body from running, so the tests may use
    // m_editor and its widgets without checking them first.
    void SetUp() override {
        OrvelTest::SetUp();
        // The dialog seam is reached through static functions, so queued answers and recorded
        // boxes outlive a test unless they are cleared. This happens before the editor is built,
        // so that nothing it shows can take an answer left from elsewhere.
        DialogSeam::reset();
        m_host = std::make_unique<TestHost>();
        m_host->resize(900, 700);
        // The fixture never deletes the editor itself. It is handed the host window and must not
        // be touched once TearDown has reset m_host.
        m_editor = new frmProfile(m_host.get());
        m_editor->resize(900, 700);
        m_host->show();
        // The tests read column widths from the laid-out list and send it focus and keys, which
        // needs a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.get(), 30000));
    }
    // The last of the meta tag windows shown, or null when none is.
    static frmShowMetaTag* shownMetaTag() {
        // The application's list of top-level widgets also holds hidden windows, so a meta tag
        // window counts for as long as it exists. A test that expects none has to delete earlier
        // ones first, as the character set test does.
        frmShowMetaTag* popup = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = dynamic_cast<frmShowMetaTag*>(widget))
                popup = found;
        return popup;
    }
    void TearDown() override {
        // The host goes first and then any meta tag window still alive, because a leftover one
        // would be found by shownMetaTag in the next test. The loop runs over a returned copy of
        // the widget list, so deleting inside it does not disturb the iteration.
        m_host.reset();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (dynamic_cast<frmShowMetaTag*>(widget))
                delete widget;
        // Every test ends with these two checks: the seam must list nothing unexpected, and no
        // queued answer may be left over. Queuing a button or an input in a test is therefore also
        // a claim that exactly such a box is asked for; if the box does not appear, the test fails
        // here.
        EXPECT_TRUE(DialogSeam::unexpected().isEmpty()) << DialogSeam::unexpected().join("; ").toStdString();
        EXPECT_EQ(DialogSeam::pendingAnswers(), 0);
        DialogSeam::reset();
        // The pointer shape belongs to the whole application, so a test that stopped in the middle
        // of a verify would otherwise leave the hourglass to the next one.
        setMousePointer(vbDefault);
        CloseLogs();
        OrvelTest::TearDown();
    }

    // Hands the editor a profile of project "Proj", web site "Site" with these URLs.
    std::shared_ptr<clsProfile> load(const QStringList& urls) {
        // The profile is built in memory and not saved, so its file does not exist until a test
        // calls SaveProfile or SaveSettings. The returned pointer is the object the editor works
        // on: changes made through it are seen by the editor, and what CollectURLs stores can be
        // read from it.
        auto profile = std::make_shared<clsProfile>();
        profile->Project = QStringLiteral("Proj");
        profile->WebSite = QStringLiteral("Site");
        URLCollection records;
        for (const QString& url : urls) {
            clsURL record;
            record.setURL(url);
            records.add(record, url);
        }
        profile->URL = records;
        // The profile has to be set before Prepare, since Prepare fills the list and the boxes
        // from the profile the editor holds.
        m_editor->setProfile(profile);
        m_editor->Prepare();
        return profile;
    }

    // Rows, columns and URL records count from 1, as in the loops below, while the tables in the
    // tests count from 0; hence the i + 1 wherever the two meet.
    ListItems& rows() { return m_editor->urls().lvwURL->listItems(); }
    QStringList rowTexts() {
        QStringList out;
        for (int i = 1; i <= rows().count(); ++i)
            out << rows().item(i)->text();
        return out;
    }
    // Sets the state of every row, not just the named ones, so select({}) clears the selection. It
    // does not choose the list's selected item; tests that edit a row or rely on the proposed URL
    // call setSelectedItem as well.
    void select(const QList<int>& positions) {
        for (int i = 1; i <= rows().count(); ++i)
            rows().item(i)->setSelected(positions.contains(i));
    }

    // The URL buttons' enabled states: Add, Verify, Delete, Meta Tag, View Report, then the list.
    QString enabledStates() {
        // One digit per widget in a fixed order makes the whole state one comparison. "111111" is
        // a list with rows, "100001" an empty list where only Add and the list itself stay usable,
        // and "000000" a running request.
        QString out;
        for (QWidget* w : std::initializer_list<QWidget*>{m_editor->urls().cmdAddURL, m_editor->urls().cmdVerify,
                                                          m_editor->urls().cmdDeleteURL, m_editor->urls().cmdMetaTag,
                                                          m_editor->urls().cmdViewReport, m_editor->urls().lvwURL})
            out += w->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return out;
    }

    // The folder is fixed to project "Proj" and site "Site", so this path fits only profiles made
    // with those names, as load() does. writeSummary spells the same place relative to the test's
    // own folder, and the two must stay in step.
    QString summaryFile(const QString& url) {
        return root() + QStringLiteral("/vl/Projects/Proj/Site/") + convertURLtoLocalFile(url) + QStringLiteral(".web");
    }
    QString writeSummary(const QString& url, const QByteArray& bytes) {
        return writeFile(QStringLiteral("root/vl/Projects/Proj/Site/") + convertURLtoLocalFile(url) + ".web", bytes);
    }

    static QString errorLog() {
        // The log is closed before it is read, so that what was written to it is in the file. No
        // log file gives an empty string, which lets a test ask contains() without first checking
        // that anything was logged.
        CloseLogs();
        return QFileInfo::exists(ErrorLogPath()) ? QString::fromLatin1(readFile(ErrorLogPath())) : QString();
    }

    // ASSERT_TRUE leaves the function it stands in with a plain return, so a helper that uses it
    // has to return void.
    void startServer() {
        ASSERT_TRUE(orvel::test::startScriptedHttpServer(m_server)) << m_server.errorString().toStdString();
    }
    QString url(const QString& target) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.port()).arg(target);
    }
    // A page the server sends with status 200.
    QString page(const QString& html, const QString& tag = {}) const {
        // Percent-encoding keeps the quotes, "&" and "=" of the HTML from being taken as part of
        // the query; the "&amp;" in kMetaPage would otherwise end the body early. As the body
        // comes last and is fully encoded, a test can append further parameters such as
        // "&hold=meta" to the result.
        return url(QStringLiteral("/reply?status=200&tag=") + tag + QStringLiteral("&body=") +
                   QString::fromLatin1(QUrl::toPercentEncoding(html)));
    }
    struct Seen {
        QString target;
        // The server's count of requests in progress as recorded with this one. The verify test
        // wants 1 for each, which shows that no two of them overlapped.
        int active;
    };
    QList<Seen> requests() const {
        QList<Seen> out;
        // The list comes from the server's own record, so it shows what really arrived and not
        // what the editor believes it sent. Control calls such as "/release" are expected not to
        // appear in it: two held fetches and two releases still have to give a size of 2.
        for (const orvel::test::RecordedRequest& r : orvel::test::serverRequests(m_server.port()))
            out.push_back({r.target, r.active});
        return out;
    }

    // Covers a verify as well as a page fetch, since both set Busy. Idle does not mean that a
    // message following the fetch has been answered, so tests that expect such a box wait for the
    // seam's pending answers to reach 0 as well.
    bool waitIdle(int timeoutMs = 30000) {
        return waitUntil([this] { return !m_editor->urls().Busy(); }, timeoutMs);
    }

    std::unique_ptr<TestHost> m_host;
    frmProfile* m_editor = nullptr;
    LocalServer m_server;
};

// The line break inside the title and the "&amp;" in the description are deliberate test data: the
// boxes must show "Blue Widgets Shop" on one line and "Widgets of every blue & green." with the
// entity resolved.
const char* kMetaPage = "<html><head><title>Blue\r\nWidgets Shop</title>"
                        "<meta name=\"keywords\" content=\"widgets, blue\">"
                        "<meta name=\"description\" content=\"Widgets of every blue &amp; green.\"></head>"
                        "<body>Hello</body></html>";

// ---- The list ------------------------------------------------------------------------------------

TEST_F(frmProfileURLsTest, ListShowsTheProfilesURLsAndTheButtonsFollowIt) {
    ColumnHeaders& columns = m_editor->urls().lvwURL->columnHeaders();
    ASSERT_EQ(columns.count(), 4);
    // The spelling is part of what is compared: these strings must match the keys and headers the
    // list really uses, letter by letter.
    const char* keys[] = {"URLs", "LastSubmit", "SucessEngines", "UnSucessEngines"};
    const char* headers[] = {"URLs", "Last Submit", "Sucess Engines", "UnSucess Engines"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(columns.item(i + 1)->key(), keys[i]);
        EXPECT_EQ(columns.item(i + 1)->text(), headers[i]);
    }
    // The URL half of the width inside the frame less a vertical scroll bar, the other three a sixth
    // each: no horizontal scroll bar, even when the rows need the vertical one.
    platform::ui::ListView* list = m_editor->urls().lvwURL;
    // Column widths are in twips and widget sizes in pixels, hence the conversion. The frame is
    // taken off twice, once for each side. With 6000 twips inside, the URL column should be near
    // 3000 and each of the others near 1000; a single column may be off by 15, but the sum may not
    // pass the inside width at all.
    const int inside = pixelsToTwips(list->width() - 2 * list->frameWidth() -
                                     list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));
    EXPECT_NEAR(columns.item(1)->width(), inside / 2, 15);
    int sum = 0;
    for (int i = 1; i <= 4; ++i)
        sum += columns.item(i)->width();
    for (int i = 2; i <= 4; ++i)
        EXPECT_NEAR(columns.item(i)->width(), inside / 6, 15);
    EXPECT_LE(sum, inside);
    EXPECT_EQ(m_editor->cmdFillMetaTag->toolTip(), "Load web site details from your web site");
    EXPECT_EQ(m_editor->urls().cmdDeleteURL->text(), "&Delete URL");

    auto profile = std::make_shared<clsProfile>();
    profile->Project = "Proj";
    profile->WebSite = "Site";
    URLCollection records;
    clsURL first;
    first.setURL("http://a.example/");
    first.setLastsubmit("03/March/2004");
    first.setSucessEngine(40);
    first.setUnSucessEngine(3);
    records.add(first, first.URL());
    clsURL second;
    // This record gets no date and no counts, so its row shows how unset counts are listed: as
    // "0", not as an empty cell.
    second.setURL("http://b.example/x.htm");
    records.add(second, second.URL());
    profile->URL = records;
    m_editor->setProfile(profile);
    m_editor->Prepare();

    ASSERT_EQ(rows().count(), 2);
    ListItem* row = rows().item(1);
    EXPECT_EQ(row->key(), "http://a.example/");
    EXPECT_EQ(row->text(), "http://a.example/");
    EXPECT_EQ(row->subItem(1), "03/March/2004");
    EXPECT_EQ(row->subItem(2), "40");
    EXPECT_EQ(row->subItem(3), "3");
    EXPECT_EQ(row->smallIcon(), "Normal");
    EXPECT_EQ(rows().item(2)->subItem(2), "0");
    // Filling the list from a profile is not a change by the user, so the editor must still count
    // as unchanged, though adding a single row later through AddURLItem does mark it.
    EXPECT_FALSE(m_editor->Dirty());
    EXPECT_EQ(enabledStates(), "111111");

    // The first selected row, in list order.
    select({});
    EXPECT_EQ(m_editor->urls().SelectedURL(), "");
    select({2});
    EXPECT_EQ(m_editor->urls().SelectedURL(), "http://b.example/x.htm");

    // The same URL in another case is not listed twice; the editor is changed all the same.
    clsURL again;
    again.setURL("HTTP://A.EXAMPLE/");
    m_editor->urls().AddURLItem(again);
    EXPECT_EQ(rows().count(), 2);
    EXPECT_TRUE(m_editor->Dirty());

    m_editor->ClearURLs();
    EXPECT_EQ(rows().count(), 0);
    EXPECT_EQ(enabledStates(), "100001");

    // A profile without URLs gives an empty list.
    profile->URL.reset();
    m_editor->Prepare();
    EXPECT_EQ(rows().count(), 0);
}

// CollectURLs works in the opposite direction to Prepare: it rebuilds the profile's URL collection
// from the rows, in row order. A row whose URL the profile already has keeps that record; for any
// other row the record is read from the columns, so "  02/June/2006 " is stored trimmed and "12"
// becomes the number 12.
TEST_F(frmProfileURLsTest, CollectKeepsKnownRecordsAndMakesNewOnesFromTheRows) {
    auto profile = load({"http://a.example/", "http://b.example/"});
    // The records are changed after the list was filled, so the row still shows the old values.
    // Finding 01/May/2005 and 7 after the collect proves that the record was used and not the row.
    profile->URL->item("http://a.example/").setLastsubmit("01/May/2005");
    profile->URL->item("http://a.example/").setSucessEngine(7);
    // A row the profile does not know: its columns become the record.
    ListItem* row = rows().add("http://c.example/", "http://c.example/", "Normal");
    row->setSubItem(1, "  02/June/2006 ");
    row->setSubItem(2, "12");
    row->setSubItem(3, "99999"); // beyond 16 bits: the count stays 0, the record stays
    m_editor->urls().CollectURLs();

    ASSERT_TRUE(profile->URL);
    ASSERT_EQ(profile->URL->count(), 3);
    const clsURL& a = profile->URL->item(1);
    EXPECT_EQ(a.URL(), "http://a.example/");
    EXPECT_EQ(a.Lastsubmit(), "01/May/2005") << "a known record is taken unchanged, not from its row";
    EXPECT_EQ(a.SucessEngine(), 7);
    const clsURL& c = profile->URL->item(3);
    EXPECT_EQ(c.URL(), "http://c.example/");
    EXPECT_EQ(c.Lastsubmit(), "02/June/2006");
    EXPECT_EQ(c.SucessEngine(), 12);
    EXPECT_EQ(c.UnSucessEngine(), 0);
}

TEST_F(frmProfileURLsTest, RefreachReadsTheStoredURLsAndSummariesAgain) {
    auto profile = load({"http://a.example/"});
    // Three states are made to differ: the list still shows a.example, the saved profile holds
    // stored.example, and the date and counts stand only in the summary file. A refresh that
    // missed either file would then show in the row.
    clsURL stored;
    stored.setURL("http://stored.example/");
    URLCollection records;
    records.add(stored, stored.URL());
    profile->URL = records;
    profile->SaveSettings();
    // The copy is changed after the original went into the profile, so the profile's own record
    // has no date and zero counts. The "04/April/2007" expected below can therefore come only from
    // the summary.
    clsURL summary = stored;
    summary.setLastsubmit("04/April/2007");
    summary.setSucessEngine(5);
    summary.setUnSucessEngine(2);
    SaveSubmitResult(profile->WebSiteFolder(), summary, SubmitResultCollection());

    m_editor->RefreachURL();
    EXPECT_EQ(rowTexts(), QStringList{"http://stored.example/"});
    EXPECT_EQ(rows().item(1)->subItem(1), "04/April/2007");
    EXPECT_EQ(rows().item(1)->subItem(3), "2");
    EXPECT_TRUE(m_editor->Dirty());
}

// ---- Add, delete, edit ---------------------------------------------------------------------------

TEST_F(frmProfileURLsTest, AddURLListsTheTickedURLsOnce) {
    load({"http://a.example/", "http://b.example/"});
    // The selected row's URL is what the dialog should propose, and starting on tab 3 makes the
    // return to tab 0 visible.
    select({2});
    m_editor->sstProfile->setTab(3);
    QString proposed;
    bool driven = false;
    // AddNewURL does not return while its modal dialog is open, so the dialog has to be driven
    // from inside its own event loop. The timer must be started before the call. An ASSERT in the
    // lambda leaves only the lambda, so the driven flag tells the test afterwards whether the
    // dialog was found.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<frmAddURL*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        driven = true;
        proposed = dialog->DefultWebsite();
        // The second URL differs from row 1 only in the case of its letters. It must not become
        // another row, so two rows and two typed URLs give three rows and not four.
        for (const char* typed : {"http://new.example/", "http://A.example/"}) {
            dialog->txtEnterURL->setText(typed);
            QTest::mouseClick(dialog->cmdAddEnterURL, Qt::LeftButton);
        }
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    });
    m_editor->AddNewURL();

    ASSERT_TRUE(driven);
    EXPECT_EQ(proposed, "http://b.example/");
    EXPECT_EQ(rowTexts(), (QStringList{"http://a.example/", "http://b.example/", "http://new.example/"}));
    ListItem* added = rows().item(3);
    EXPECT_EQ(added->subItem(1), "");
    EXPECT_EQ(added->subItem(2), "0");
    EXPECT_EQ(added->smallIcon(), "Normal");
    EXPECT_TRUE(m_editor->Dirty());
    EXPECT_EQ(m_editor->sstProfile->tab(), 0);

    // Cancel adds nothing.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<frmAddURL*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->txtEnterURL->setText("http://other.example/");
        QTest::mouseClick(dialog->cmdAddEnterURL, Qt::LeftButton);
        QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton);
    });
    // This time the dialog is opened with the button and not by calling AddNewURL, so both ways
    // into the command are covered.
    QTest::mouseClick(m_editor->urls().cmdAddURL, Qt::LeftButton);
    EXPECT_EQ(rows().count(), 3);
}

TEST_F(frmProfileURLsTest, DeleteRemovesTheSelectedRowsAndTheirSummaryFiles) {
    const QStringList urls = {"http://a.example/", "http://b.example/", "http://c.example/", "http://d.example/"};
    load(urls);
    const QString a = writeSummary(urls[0], "[Summary]\r\nLastsubmit=\r\n");
    const QString c = writeSummary(urls[2], "[Summary]\r\n");
    const QString d = writeSummary(urls[3], "[Summary]\r\n");
    select({1, 2, 3}); // b has no summary file

    // Answering No has to leave the rows, the files and the unchanged state as they were. The same
    // selection is then deleted with Yes, so the two runs differ only in the answer and in how the
    // command was started.
    DialogSeam::queueButton(vbNo);
    QTest::mouseClick(m_editor->urls().cmdDeleteURL, Qt::LeftButton);
    EXPECT_EQ(rows().count(), 4);
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_FALSE(m_editor->Dirty());
    const ShownDialog asked = DialogSeam::lastShown();
    EXPECT_EQ(asked.text, "Are you sure you want to delete the selected URL?");
    EXPECT_EQ(asked.title, "Web Site Profile");
    EXPECT_EQ(asked.icon, MsgBoxIcon::Information);
    EXPECT_EQ(asked.buttons, (QList<int>{vbYes, vbNo}));

    // The Delete key in the list is the same command.
    DialogSeam::queueButton(vbYes);
    m_editor->urls().lvwURL->setFocus();
    QTest::keyClick(m_editor->urls().lvwURL, Qt::Key_Delete);
    // Three adjacent rows go in one command. Each removal moves the rows below it up by one, so a
    // loop that walked upwards by position would skip some; only d, which was not selected, may
    // remain. Row b has no summary file, and that must not stop the rows after it.
    EXPECT_EQ(rowTexts(), QStringList{"http://d.example/"});
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(c));
    EXPECT_TRUE(QFileInfo::exists(d));
    EXPECT_TRUE(m_editor->Dirty());
    EXPECT_EQ(enabledStates(), "111111");
    EXPECT_TRUE(m_editor->Profile()->URL->contains("http://a.example/")) << "not before the profile is saved";
    // Deleting changes the list alone; the profile's collection follows when the rows are
    // collected, going from four records to one.
    m_editor->urls().CollectURLs();
    EXPECT_EQ(m_editor->Profile()->URL->count(), 1);
}

TEST_F(frmProfileURLsTest, EditInPlaceRenamesTheSummaryFileButNeverOverAnother) {
    // One row of the table is one edit of the first row's URL. The flags oldFile and newFile say
    // which summary files exist beforehand, renamed whether the old file must move to the new
    // URL's name, and logged whether the edit must leave an error in the log.
    struct Case {
        const char* what;
        bool oldFile;
        bool newFile;
        const char* typed;
        const char* rowAfter;
        bool renamed;
        bool logged;
    };
    // Two of these outcomes are easy to mix up. When only a summary file is in the way, the row
    // still takes the new URL and both files keep their content. When another row has the URL,
    // compared without regard to case, the edit is refused and the row keeps its own. Both are
    // logged, while an emptied text is refused without a log entry.
    const Case cases[] = {
        {"submitted URL", true, false, "http://new.example/", "http://new.example/", true, false},
        {"never submitted", false, false, "http://new.example/", "http://new.example/", false, false},
        {"onto another summary", true, true, "http://new.example/", "http://new.example/", false, true},
        {"onto another row's URL", true, false, "HTTP://B.example/", "http://a.example/", false, true},
        {"emptied", true, false, "", "http://a.example/", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one test folder. Without this, a summary file or a logged error from an
        // earlier case would still be there, and the last case, which expects no error, would find
        // those of the two before it.
        QDir(root() + "/vl/Projects").removeRecursively();
        QFile::remove(ErrorLogPath());
        load({"http://a.example/", "http://b.example/"});
        // The two files differ in their date, so the content shows which one ended up under which
        // name.
        const QByteArray oldBytes = "[Summary]\r\nLastsubmit=01/May/2005\r\n";
        const QByteArray newBytes = "[Summary]\r\nLastsubmit=09/May/2009\r\n";
        if (c.oldFile)
            writeSummary("http://a.example/", oldBytes);
        if (c.newFile)
            writeSummary(c.typed, newBytes);

        // The pointer is fetched again in every pass, because load() has just refilled the list
        // and a row from the pass before can't be relied on.
        ListItem* row = rows().item(1);
        select({1});
        m_editor->urls().lvwURL->setSelectedItem(row);
        m_editor->urls().lvwURL->setFocus();
        QTest::keyClick(m_editor->urls().lvwURL, Qt::Key_F2);
        QLineEdit* editor = nullptr; // the editor of an earlier edit may still wait for its deletion
        for (QLineEdit* found : m_editor->urls().lvwURL->viewport()->findChildren<QLineEdit*>())
            if (found->isVisible())
                editor = found;
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        // Typing an empty text would send no keys and leave the old URL in place, so the selected
        // text is removed with the Delete key instead.
        if (QString::fromLatin1(c.typed).isEmpty())
            QTest::keyClick(editor, Qt::Key_Delete);
        else
            QTest::keyClicks(editor, c.typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // the view commits the edit from a queued call

        EXPECT_EQ(row->text(), c.rowAfter);
        EXPECT_EQ(rows().find(c.rowAfter), row) << "the row is found under the URL it shows";
        // Expected in every case, even where the edit was refused and the row kept its URL.
        EXPECT_TRUE(m_editor->Dirty());
        // After a rename the old name must be gone and the new one must hold the old bytes. In the
        // cases without a rename, a file that existed under the old URL must still be there
        // unchanged.
        if (c.renamed) {
            EXPECT_FALSE(QFileInfo::exists(summaryFile("http://a.example/")));
            EXPECT_EQ(readFile(summaryFile(c.typed)), oldBytes);
        } else if (c.oldFile) {
            EXPECT_EQ(readFile(summaryFile("http://a.example/")), oldBytes);
        }
        if (!c.renamed && !c.newFile) {
            EXPECT_FALSE(QFileInfo::exists(summaryFile(c.typed))) << "no file is made";
        }
        if (c.newFile) {
            EXPECT_EQ(readFile(summaryFile(c.typed)), newBytes);
        }
        EXPECT_EQ(errorLog().contains("frmProfile_lvwURL_AfterLabelEdit error: "), c.logged)
            << errorLog().toStdString();
    }
}

// A URL as long as "Profile.dat" reads back (559 characters) is added, saved and read back whole; a longer
// one, typed in the Add URL dialog or over a row, is refused in words.
TEST_F(frmProfileURLsTest, AURLLongerThanTheFileReadsBackIsRefusedAndOneThatFitsReadsBackWhole) {
    const QString fits = "http://a.example/" + QString(559 - 17, u'f');
    const QString over = fits + "x";
    auto profile = load({"http://a.example/"});
    bool driven = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<frmAddURL*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        driven = true;
        // A single OK is queued because only the URL that is too long may raise a message. It is
        // typed first, which also shows that the dialog can still be used after the refusal.
        DialogSeam::queueButton(vbOK);
        for (const QString& typed : {over, fits}) {
            dialog->txtEnterURL->setText(typed);
            QTest::mouseClick(dialog->cmdAddEnterURL, Qt::LeftButton);
        }
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    });
    m_editor->AddNewURL();
    ASSERT_TRUE(driven);
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith("The URL you entered is longer than 559 characters"));
    EXPECT_EQ(rowTexts(), (QStringList{"http://a.example/", fits}));

    // Typed over a row: the row keeps its URL.
    ListItem* row = rows().item(1);
    select({1});
    m_editor->urls().lvwURL->setSelectedItem(row);
    m_editor->urls().lvwURL->setFocus();
    QTest::keyClick(m_editor->urls().lvwURL, Qt::Key_F2);
    QLineEdit* editor = nullptr;
    for (QLineEdit* found : m_editor->urls().lvwURL->viewport()->findChildren<QLineEdit*>())
        if (found->isVisible())
            editor = found;
    ASSERT_NE(editor, nullptr);
    editor->setText(over);
    DialogSeam::queueButton(vbOK);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the view commits the edit from a queued call
    const ShownDialog refused = DialogSeam::lastShown();
    EXPECT_EQ(refused.text, "The URL you entered is longer than 559 characters, which is more than a web site "
                            "profile can hold. The URL was not changed.");
    EXPECT_EQ(refused.icon, MsgBoxIcon::Exclamation);
    EXPECT_EQ(refused.title, "Web Site Profile");
    EXPECT_EQ(row->text(), "http://a.example/");

    m_editor->SaveProfile();
    // SaveProfile returns nothing that is checked here, so the cleared Dirty flag is the sign that
    // the save went through.
    ASSERT_FALSE(m_editor->Dirty());
    // A second profile object with the same project and site reads the file afresh, so the checks
    // see what was stored and not what the editor still has in memory. An empty ValuesCutOnReading
    // confirms that the URL of 559 characters came back without being shortened.
    clsProfile back;
    back.Project = profile->Project;
    back.WebSite = profile->WebSite;
    back.GetSettings();
    ASSERT_TRUE(back.URL.has_value());
    EXPECT_TRUE(back.URL->contains(fits));
    EXPECT_EQ(back.URL->count(), 2);
    EXPECT_TRUE(back.ValuesCutOnReading().isEmpty());
}

// ---- Verify --------------------------------------------------------------------------------------

TEST_F(frmProfileURLsTest, VerifyAsksTheSelectedURLsOneAfterAnotherAndMarksThem) {
    startServer();
    g_oPreference().setTimeOut(QStringLiteral("1")); // the stall ends after a second
    // The icon is what the row must show in the end; for the unselected row that is "Normal",
    // since a verify may not touch it.
    struct Row {
        QString target;
        bool selected;
        const char* icon;
    };
    // A redirect counts as valid here, although reading meta tags accepts nothing but status 200.
    // An answer of 200 with an empty body is invalid. The valid and invalid rows and the skipped
    // one are mixed, so a mark set one row too far would show up.
    const QList<Row> table = {
        {"/reply?status=200&body=ok", true, "ValidURL"},
        {"/reply?status=301&body=moved&location=/elsewhere", true, "ValidURL"},
        {"/reply?status=200&body=skipped", false, "Normal"},
        {"/reply?status=404&body=missing", true, "InvalidURL"},
        {"/reply?status=500&body=broken", true, "InvalidURL"},
        {"/reply?status=200", true, "InvalidURL"}, // an empty page
        {"/hang", true, "InvalidURL"},             // the pool's time-out
    };
    QStringList urls;
    QList<int> selected;
    for (int i = 0; i < table.size(); ++i) {
        urls << url(table[i].target);
        if (table[i].selected)
            selected << i + 1;
    }
    load(urls);
    select(selected);

    // The click only sends the first request. The checks up to the wait run before any answer can
    // be handled, so they see the state at the start: list and URL buttons disabled, but Load Site
    // Info still enabled, since it may take over from a verify.
    QTest::mouseClick(m_editor->urls().cmdVerify, Qt::LeftButton);
    EXPECT_TRUE(m_editor->urls().Busy());
    EXPECT_EQ(enabledStates(), "000000");
    EXPECT_TRUE(m_editor->cmdFillMetaTag->isEnabled());
    EXPECT_EQ(mousePointer(), vbHourglass);
    EXPECT_EQ(m_host->statusText, "Connecting to " + urls[0] + " ...");
    // The maximum is one more than the number of selected URLs. Six are selected, so the bar
    // starts at 1 of 7, moves one step with each answer up to 7, then goes back to 0 and is
    // hidden.
    EXPECT_EQ(m_host->progress.value(0), "show 0 7 1");

    ASSERT_TRUE(waitIdle());
    for (int i = 0; i < table.size(); ++i)
        EXPECT_EQ(rows().item(i + 1)->smallIcon(), table[i].icon) << table[i].target.toStdString();
    EXPECT_EQ(m_host->progress, (QStringList{"show 0 7 1", "value 2", "value 3", "value 4", "value 5", "value 6",
                                             "value 7", "value 0", "hide"}));
    // The expected messages are one for each selected URL, in list order, and an empty one at the
    // end that clears the status line. The unselected URL must not be mentioned.
    QStringList asked;
    for (const int i : selected)
        asked << "Connecting to " + urls[i - 1] + " ...";
    asked << "";
    EXPECT_EQ(m_host->statusTexts, asked);
    EXPECT_EQ(mousePointer(), vbDefault);
    EXPECT_EQ(enabledStates(), "111111");
    EXPECT_FALSE(m_host->progressShown);

    // Requested in list order, each only after the one before had answered.
    const QList<Seen> seen = requests();
    // Seven rows, six selected, so six requests. The count also shows that the redirect to
    // "/elsewhere" was not followed, as that would have been a seventh.
    ASSERT_EQ(seen.size(), selected.size());
    for (int i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].target, table[selected[i] - 1].target);
        EXPECT_EQ(seen[i].active, 1) << seen[i].target.toStdString();
    }
}

TEST_F(frmProfileURLsTest, VerifyWithNothingSelectedDoesNothing) {
    // No server is started, because nothing may be sent. An empty progress list and status history
    // show that the command stopped before it touched the main window.
    load({"http://127.0.0.1:9/"});
    select({});
    QTest::mouseClick(m_editor->urls().cmdVerify, Qt::LeftButton);
    EXPECT_FALSE(m_editor->urls().Busy());
    EXPECT_TRUE(m_host->progress.isEmpty());
    EXPECT_TRUE(m_host->statusTexts.isEmpty());
    EXPECT_EQ(rows().item(1)->smallIcon(), "Normal");
}

TEST_F(frmProfileURLsTest, ClosingDuringAVerifyPutsTheMainWindowBack) {
    startServer();
    load({url("/hang")});
    select({1});
    QTest::mouseClick(m_editor->urls().cmdVerify, Qt::LeftButton);
    ASSERT_TRUE(m_host->progressShown);
    // Closing has to cancel the request and put the host back at once, so the checks follow
    // without waiting. The short wait afterwards gives a late answer the chance to mark the row,
    // which it must not do.
    m_editor->close();
    EXPECT_FALSE(m_host->progressShown);
    EXPECT_EQ(m_host->statusText, "");
    EXPECT_EQ(mousePointer(), vbDefault);
    EXPECT_FALSE(m_editor->urls().Busy());
    QTest::qWait(300);
    EXPECT_EQ(rows().item(1)->smallIcon(), "Normal") << "the cancelled request marks nothing";
}

TEST_F(frmProfileURLsTest, AVerifiedRowThatIsGoneEndsTheVerifyAndIsLogged) {
    startServer();
    // The delay keeps the first answer away until the list has been emptied. When it arrives there
    // is no row to mark: the verify logs an error, restores the main window and ends without
    // asking for the second URL, hence the single request. The buttons then match an empty list.
    load({url("/reply?status=200&body=ok&delay=300"), url("/reply?status=200&body=next")});
    select({1, 2});
    QTest::mouseClick(m_editor->urls().cmdVerify, Qt::LeftButton);
    // The main window empties the list of a new profile while the answer is on its way.
    m_editor->ClearURLs();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(errorLog().startsWith("frmProfile_NextVerify error: ")) << errorLog().toStdString();
    EXPECT_EQ(requests().size(), 1);
    EXPECT_FALSE(m_host->progressShown);
    EXPECT_EQ(mousePointer(), vbDefault);
    EXPECT_EQ(enabledStates(), "100001");
}

// ---- Meta tags and site info ---------------------------------------------------------------------

TEST_F(frmProfileURLsTest, MetaTagShowsThePagesTagsOrSaysItCannot) {
    startServer();
    // The second row answers with a redirect, which Verify would mark as valid but which is not
    // good enough for reading tags.
    load({page(kMetaPage), url("/reply?status=301&body=moved")});
    select({1});
    QTest::mouseClick(m_editor->urls().cmdMetaTag, Qt::LeftButton);
    // Fetching one page has two steps, so the bar starts at 1 of 2, goes to 2 when the answer is
    // there, and is then reset and hidden.
    EXPECT_EQ(m_host->progress.value(0), "show 0 2 1");
    EXPECT_EQ(enabledStates(), "000000");
    ASSERT_TRUE(waitIdle());

    frmShowMetaTag* popup = shownMetaTag();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->lblHeader->text(), "Meta Tag For : " + page(kMetaPage));
    EXPECT_EQ(popup->txtSiteTitle->text(), "Blue Widgets Shop");
    EXPECT_EQ(popup->txtKeywords->toPlainText(), "widgets, blue");
    EXPECT_EQ(popup->txtDescription->toPlainText(), "Widgets of every blue & green.");
    EXPECT_EQ(m_host->progress, (QStringList{"show 0 2 1", "value 2", "value 0", "hide"}));
    EXPECT_EQ(m_host->statusTexts.value(1), "Please wait while retrieving meta tag data from your page ...");
    EXPECT_EQ(m_host->statusText, "");
    EXPECT_EQ(enabledStates(), "111111");

    // Only 200 counts.
    select({2});
    // The answer is queued before the click because the message appears while the test waits for
    // the fetch, when the test code has no chance to supply one.
    DialogSeam::queueButton(vbOK);
    QTest::mouseClick(m_editor->urls().cmdMetaTag, Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    const ShownDialog shown = DialogSeam::lastShown();
    EXPECT_EQ(shown.text, "Unable to retrieve meta tag(s) from this web site.\r\n\r\nPlease verify your web site URL "
                          "and be sure it is correct then try again.");
    EXPECT_EQ(shown.icon, MsgBoxIcon::Information);
    EXPECT_EQ(shown.title, "Web Site Profile");
    EXPECT_EQ(mousePointer(), vbDefault);

    // A page that is no text shows no window of empty boxes: it is said.
    const QString unreadable =
        url("/reply?status=200&body=" +
            QString::fromLatin1(orvel::test::utf16Bytes("<title>T</title>", false, false).toPercentEncoding()));
    load({unreadable});
    select({1});
    DialogSeam::queueButton(vbOK);
    QTest::mouseClick(m_editor->urls().cmdMetaTag, Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(waitUntil([] { return DialogSeam::pendingAnswers() == 0; }, 30000));
    // The window from the first fetch is still open, so finding that same window means that the
    // unreadable page brought up no other.
    EXPECT_EQ(shownMetaTag(), popup);
    EXPECT_EQ(
        DialogSeam::lastShown().text,
        "The page " + ShortForDisplay(unreadable) +
            " cannot be read: it is not a text page (UTF-16 text needs its byte-order mark). Nothing was filled.");
    EXPECT_EQ(enabledStates(), "111111");
}

TEST_F(frmProfileURLsTest, LoadSiteInfoFillsTheSiteFieldsFromAServedPage) {
    startServer();
    load({"http://listed.example/"});
    select({1});
    // The list's selected item supplies the address that the input box proposes.
    m_editor->urls().lvwURL->setSelectedItem(rows().item(1));
    m_editor->txtKeywords->setPlainText("old keywords");
    // Setting text in the box may itself mark the editor as changed. Clearing the flag here makes
    // the later check speak for the fill alone.
    m_editor->setDirty(false);

    // A URL that is not in the list.
    DialogSeam::queueInput(page(kMetaPage));
    QTest::mouseClick(m_editor->cmdFillMetaTag, Qt::LeftButton);
    const ShownDialog asked = DialogSeam::lastShown();
    EXPECT_EQ(asked.kind, DialogKind::InputBox);
    EXPECT_EQ(asked.text, "Please enter the URL you want to retrieve the meta tag from:");
    EXPECT_EQ(asked.title, "Retrieve Meta Tag");
    EXPECT_EQ(asked.defaultText, "http://listed.example/");
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(m_editor->txtSiteTitle->text(), "Blue Widgets Shop");
    EXPECT_EQ(m_editor->txtKeywords->toPlainText(), "widgets, blue");
    EXPECT_EQ(m_editor->txtDescription->toPlainText(), "Widgets of every blue & green.");
    EXPECT_TRUE(m_editor->Dirty());
    EXPECT_EQ(m_host->progress, (QStringList{"show 0 2 1", "value 2", "value 0", "hide"}));
    EXPECT_EQ(m_host->statusText, "");
    // Fetching from an address that is not listed must not add it to the list.
    EXPECT_EQ(rowTexts(), QStringList{"http://listed.example/"});

    // A page without keywords and description empties those boxes when the user says so.
    const QString onlyTitle = page("<html><head><title>Only A Title</title></head><body></body></html>");
    DialogSeam::queueInput(onlyTitle);
    DialogSeam::queueButton(vbYes);
    QTest::mouseClick(m_editor->cmdFillMetaTag, Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(waitUntil([] { return DialogSeam::pendingAnswers() == 0; }, 30000));
    EXPECT_EQ(DialogSeam::lastShown().text, "The page " + ShortForDisplay(onlyTitle) +
                                                " has no Keywords and Description.\r\n\r\nDo you want to empty these "
                                                "boxes? No keeps what they hold.");
    EXPECT_EQ(m_editor->txtSiteTitle->text(), "Only A Title");
    EXPECT_EQ(m_editor->txtKeywords->toPlainText(), "");
    EXPECT_EQ(m_editor->txtDescription->toPlainText(), "");

    // A page that does not come with 200 leaves the fields and says so.
    DialogSeam::queueInput(url("/reply?status=404&body=gone"));
    DialogSeam::queueButton(vbOK);
    QTest::mouseClick(m_editor->cmdFillMetaTag, Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(DialogSeam::lastShown().text, "Unable to retrieve meta tag from this web site. Please verify your web "
                                            "site URL and make sure it is correct and try again.");
    EXPECT_EQ(m_editor->txtSiteTitle->text(), "Only A Title");
    EXPECT_TRUE(errorLog().contains("FillMetaTag_URL: \r\n"));

    // Cancelled: nothing is asked of the server.
    const int before = requests().size();
    DialogSeam::queueCancel(DialogKind::InputBox);
    QTest::mouseClick(m_editor->cmdFillMetaTag, Qt::LeftButton);
    EXPECT_FALSE(m_editor->urls().Busy());
    EXPECT_EQ(requests().size(), before);
}

// Pages as browsers read them: by their byte-order mark before anything they declare, and past text that
// stands before their <html> tag. A field a page lacks keeps what its box holds unless the user says to
// empty it (No is the answer offered), and a page that is no text fills nothing and says so; the profile's
// file then holds what the boxes show.
TEST_F(frmProfileURLsTest, LoadSiteInfoReadsPagesAsBrowsersDoAndEmptiesNoBoxUnasked) {
    startServer();
    using namespace orvel::test;
    for (const FilledPage& c : filledPages()) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<clsProfile> shown = load({"http://listed.example/"});
        // Known old values are saved first, so the file has a definite content to compare with,
        // and any box that is not filled can be recognised by its old text.
        m_editor->txtSiteTitle->setText(kOldTitle);
        m_editor->txtKeywords->setPlainText(kOldKeywords);
        m_editor->txtDescription->setPlainText(kOldDescription);
        m_editor->SaveProfile();
        ASSERT_FALSE(m_editor->Dirty());
        const QByteArray before = readFile(shown->ProfileFile());
        const QString address =
            url("/reply?status=200&body=" + QString::fromLatin1(c.body.toPercentEncoding()) + "&case=" + c.name);
        // The seam is not reset between the pages, so the number of boxes is compared with the
        // number before. A page that lacks nothing and can be read adds just one, the input box
        // for the address.
        const int shownBefore = int(DialogSeam::shown().size());
        DialogSeam::queueInput(address);
        // The boxes to expect depend on the sample: a question answered with No when fields are
        // missing, a plain message when the page is not text, and none otherwise. A wrong choice
        // shows up as an unexpected box or an unused answer.
        if (!c.lacking.isEmpty())
            DialogSeam::queueButton(vbNo);
        if (c.unreadable)
            DialogSeam::queueButton(vbOK);
        QTest::mouseClick(m_editor->cmdFillMetaTag, Qt::LeftButton);
        ASSERT_TRUE(waitIdle());
        ASSERT_TRUE(waitUntil([] { return DialogSeam::pendingAnswers() == 0; }, 30000));
        // Lets calls still waiting in the event queue run after the box was answered, before the
        // fields are compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(m_editor->txtSiteTitle->text(), c.title);
        EXPECT_EQ(platform::ui::typedText(m_editor->txtKeywords), c.keywords);
        EXPECT_EQ(platform::ui::typedText(m_editor->txtDescription), c.description);
        const ShownDialog said = DialogSeam::lastShown();
        if (!c.lacking.isEmpty()) {
            EXPECT_EQ(said.text, "The page " + ShortForDisplay(address) + " has no " + c.lacking +
                                     ".\r\n\r\nDo you want to empty these boxes? No keeps what they hold.");
            EXPECT_EQ(said.buttons, (QList<int>{vbYes, vbNo}));
            EXPECT_EQ(said.defaultButton, vbNo);
        } else if (c.unreadable) {
            EXPECT_EQ(said.text, "The page " + ShortForDisplay(address) +
                                     " cannot be read: it is not a text page (UTF-16 text needs its byte-order mark). "
                                     "Nothing was filled.");
            // An unreadable page must leave the editor unchanged and the file byte for byte as it
            // was. The save below is skipped for it, since there is nothing new to store.
            EXPECT_FALSE(m_editor->Dirty());
            EXPECT_EQ(readFile(shown->ProfileFile()), before);
            continue;
        } else {
            EXPECT_EQ(DialogSeam::shown().size(), shownBefore + 1) << said.text.toStdString(); // the address only
        }
        m_editor->SaveProfile();
        const QByteArray file = readFile(shown->ProfileFile());
        // The line breaks on both sides make the whole line count, so a value that was cut,
        // extended or split over two lines does not match.
        EXPECT_TRUE(file.contains("\r\nTitle=" + c.title.toUtf8() + "\r\n")) << file.toStdString();
        EXPECT_TRUE(file.contains("\r\nKeywords=" + c.keywords.toUtf8() + "\r\n")) << file.toStdString();
        EXPECT_TRUE(file.contains("\r\nDescription=" + c.description.toUtf8() + "\r\n")) << file.toStdString();
    }
}

// A fetched page declaring a character set the text table does not read fills nothing, neither the boxes nor
// the profile's file, and shows no window of its tags: the box says which set it is. A Western or UTF-8 page,
// or one declaring only in a comment, fills both.
TEST_F(frmProfileURLsTest, APageInACharsetNotReadFillsNothing) {
    startServer();
    using namespace orvel::test;
    for (const DeclaredCharsetPage& c : declaredCharsetPages()) {
        SCOPED_TRACE(c.name);
        const QString address =
            url("/reply?status=200&body=" + QString::fromLatin1(c.body.toPercentEncoding()) + "&case=" + c.name);
        // An empty c.refused marks a page that can be read; otherwise it names the character set
        // and the same refusal text is expected from both commands below.
        const QString refusal = charsetRefusal(ShortForDisplay(address), c.refused);
        // The address itself is listed, because the Meta Tag command takes its URL from the
        // selected row while Load Site Info asks for one.
        const std::shared_ptr<clsProfile> shown = load({address});
        m_editor->txtSiteTitle->setText(kOldTitle);
        m_editor->txtKeywords->setPlainText(kOldKeywords);
        m_editor->txtDescription->setPlainText(kOldDescription);
        m_editor->SaveProfile();
        ASSERT_FALSE(m_editor->Dirty());
        const QByteArray before = readFile(shown->ProfileFile());

        // Load Site Info.
        DialogSeam::reset();
        DialogSeam::queueInput(address);
        if (!c.refused.isEmpty())
            DialogSeam::queueButton(vbOK);
        QTest::mouseClick(m_editor->cmdFillMetaTag, Qt::LeftButton);
        ASSERT_TRUE(waitIdle());
        EXPECT_TRUE(waitUntil([] { return DialogSeam::pendingAnswers() == 0; }, 30000));
        QCoreApplication::processEvents();
        EXPECT_EQ(m_editor->txtSiteTitle->text(), c.title);
        EXPECT_EQ(platform::ui::typedText(m_editor->txtKeywords), c.keywords);
        EXPECT_EQ(platform::ui::typedText(m_editor->txtDescription), c.description);
        if (c.refused.isEmpty()) {
            EXPECT_EQ(DialogSeam::shown().size(), 1) << DialogSeam::lastShown().text.toStdString(); // the address
            m_editor->SaveProfile();
            const QByteArray file = readFile(shown->ProfileFile());
            EXPECT_TRUE(file.contains("\r\nTitle=" + c.title.toUtf8() + "\r\n")) << file.toStdString();
        } else {
            ASSERT_EQ(DialogSeam::shown().size(), 2);
            EXPECT_EQ(DialogSeam::lastShown().text, refusal);
            EXPECT_EQ(DialogSeam::lastShown().icon, MsgBoxIcon::Exclamation);
            EXPECT_FALSE(m_editor->Dirty());
            EXPECT_EQ(readFile(shown->ProfileFile()), before);
        }

        // The Meta Tag view of the listed address.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (dynamic_cast<frmShowMetaTag*>(widget))
                delete widget;
        // The Meta Tag command asks for no address, so after this reset a readable page must show
        // no box at all and a refused one just the refusal.
        DialogSeam::reset();
        if (!c.refused.isEmpty())
            DialogSeam::queueButton(vbOK);
        select({1});
        QTest::mouseClick(m_editor->urls().cmdMetaTag, Qt::LeftButton);
        ASSERT_TRUE(waitIdle());
        EXPECT_TRUE(waitUntil([] { return DialogSeam::pendingAnswers() == 0; }, 30000));
        QCoreApplication::processEvents();
        frmShowMetaTag* popup = shownMetaTag();
        if (c.refused.isEmpty()) {
            ASSERT_NE(popup, nullptr);
            EXPECT_EQ(popup->txtSiteTitle->text(), c.title);
            EXPECT_EQ(popup->txtKeywords->toPlainText(), c.keywords);
            EXPECT_EQ(popup->txtDescription->toPlainText(), c.description);
            EXPECT_TRUE(DialogSeam::shown().isEmpty());
        } else {
            EXPECT_EQ(popup, nullptr);
            ASSERT_EQ(DialogSeam::shown().size(), 1);
            EXPECT_EQ(DialogSeam::lastShown().text, refusal);
        }
    }
}

TEST_F(frmProfileURLsTest, LoadSiteInfoTakesOverARunningVerify) {
    startServer();
    // The first URL does not answer, so the verify is still waiting for it when the second command
    // comes. A request for "later" could only come from a verify that went on after being
    // replaced.
    load({url("/hang"), url("/reply?status=200&body=later")});
    select({1, 2});
    QTest::mouseClick(m_editor->urls().cmdVerify, Qt::LeftButton);
    ASSERT_TRUE(m_editor->urls().Busy());
    ASSERT_TRUE(m_editor->cmdFillMetaTag->isEnabled());

    // The address is asked for and the page fetched while the verify is still busy, so the wait
    // below ends with the new fetch and not with the old one.
    DialogSeam::queueInput(page(kMetaPage));
    QTest::mouseClick(m_editor->cmdFillMetaTag, Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(m_editor->txtKeywords->toPlainText(), "widgets, blue");
    QTest::qWait(300);
    // The verify ended with its pool: its rows stay unmarked and its second URL is never asked.
    EXPECT_EQ(rows().item(1)->smallIcon(), "Normal");
    EXPECT_EQ(rows().item(2)->smallIcon(), "Normal");
    for (const Seen& seen : requests())
        EXPECT_FALSE(seen.target.contains("later"));
    EXPECT_EQ(enabledStates(), "111111");
}

// Text of `size` letters whose place shows in them, so that a value kept from elsewhere than its start
// differs as well.
QString letters(int size, int seed) {
    QString text;
    // Steps of 7 through the 26 letters visit all of them before repeating, so neighbouring places
    // differ. With seed 1 the text starts "bip"; another seed shifts the sequence, so title,
    // keywords and description can't be mistaken for one another.
    for (int i = 0; i < size; ++i)
        text += QChar(char16_t(u'a' + (i * 7 + seed) % 26));
    return text;
}

// A page's values longer than the boxes keep go into them cut to their first characters, and a box names
// each field and what became of it before anything is saved.
TEST_F(frmProfileURLsTest, LoadSiteInfoSaysWhichFetchedValuesWereCut) {
    startServer();
    auto shown = load({"http://listed.example/"});
    // All three are longer than their limits of 559, 200 and 250, so the message must name each of
    // them. Comparing with left() then shows that the beginning was kept and not some other part.
    const QString title = letters(1100, 1), keywords = letters(700, 2), description = letters(700, 3);
    const QString address =
        page("<html><head><title>" + title + "</title><meta name=\"keywords\" content=\"" + keywords +
             "\"><meta name=\"description\" content=\"" + description + "\"></head><body></body></html>");
    DialogSeam::queueInput(address);
    DialogSeam::queueButton(vbOK);
    QTest::mouseClick(m_editor->cmdFillMetaTag, Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(waitUntil([] { return DialogSeam::pendingAnswers() == 0; }, 30000));
    const ShownDialog told = DialogSeam::lastShown();
    EXPECT_EQ(told.text, "The page " + ShortForDisplay(address) +
                             " holds values longer than the web site profile keeps; they were filled in cut:\r\n\r\n"
                             "Title: cut to 559 characters\r\nKeywords: cut to 200 characters\r\nDescription: cut "
                             "to 250 characters");
    EXPECT_EQ(told.icon, MsgBoxIcon::Exclamation);
    EXPECT_EQ(told.title, "Web Site Profile");
    EXPECT_EQ(m_editor->txtSiteTitle->text(), title.left(559));
    EXPECT_EQ(m_editor->txtKeywords->toPlainText(), keywords.left(200));
    EXPECT_EQ(m_editor->txtDescription->toPlainText(), description.left(250));
    // load() saves nothing, so a file existing here could come only from the fill.
    EXPECT_FALSE(QFileInfo::exists(shown->ProfileFile())) << "told before anything was saved";
    EXPECT_TRUE(m_editor->Dirty());

    // Values that fit are filled whole, without a word.
    const auto boxesBefore = DialogSeam::shown().size();
    DialogSeam::queueInput(page(kMetaPage));
    QTest::mouseClick(m_editor->cmdFillMetaTag, Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(platform::waitUntil([&] { return m_editor->txtKeywords->toPlainText() == "widgets, blue"; }, 30000));
    QCoreApplication::processEvents();
    // The input box for the address is the one box shown.
    EXPECT_EQ(DialogSeam::shown().size(), boxesBefore + 1) << DialogSeam::lastShown().text.toStdString();
}

// Fetched values count in characters as the boxes and the profile's file do: emoji and CJK beyond the Basic
// Multilingual Plane fill a box whole up to its limit, a longer one is cut between two characters and named
// with what it keeps, and the save writes exactly what the boxes show.
TEST_F(frmProfileURLsTest, LoadSiteInfoCountsCharactersBeyondTheBasicPlaneWhole) {
    startServer();
    auto shown = load({"http://listed.example/"});
    // Both characters take two UTF-16 units each, so QString's own size is larger than the number
    // of characters: the title has 559 characters in 1118 units. A limit counted in units would
    // cut it in half.
    const QString emoji = QStringLiteral(u"😀"), cjk = QStringLiteral(u"\U00020000");
    const QString title = emoji.repeated(559);             // at the limit
    // These are 200 characters in 201 units. Cutting at 200 units would leave half of the last
    // character behind.
    const QString keywords = QString(199, u'a') + cjk;     // at the limit
    // With 251 characters this is the one value that must be cut. The last character differs from
    // the rest, so the expected 250 show that it is the emoji that goes.
    const QString description = cjk.repeated(250) + emoji; // one past it
    const QString address =
        page("<html><head><meta charset=\"utf-8\"><title>" + title + "</title><meta name=\"keywords\" content=\"" +
             keywords + "\"><meta name=\"description\" content=\"" + description + "\"></head><body></body></html>");
    DialogSeam::queueInput(address);
    DialogSeam::queueButton(vbOK);
    QTest::mouseClick(m_editor->cmdFillMetaTag, Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(waitUntil([] { return DialogSeam::pendingAnswers() == 0; }, 30000));
    EXPECT_EQ(DialogSeam::lastShown().text,
              "The page " + ShortForDisplay(address) +
                  " holds values longer than the web site profile keeps; they were filled in cut:\r\n\r\n"
                  "Description: cut to 250 characters");
    EXPECT_EQ(m_editor->txtSiteTitle->text(), title);
    EXPECT_EQ(m_editor->txtKeywords->toPlainText(), keywords);
    EXPECT_EQ(m_editor->txtDescription->toPlainText(), cjk.repeated(250));

    m_editor->SaveProfile();
    ASSERT_FALSE(m_editor->Dirty());
    const QByteArray file = readFile(shown->ProfileFile());
    EXPECT_TRUE(file.contains("\r\nTitle=" + title.toUtf8() + "\r\n"));
    EXPECT_TRUE(file.contains("\r\nKeywords=" + keywords.toUtf8() + "\r\n"));
    EXPECT_TRUE(file.contains("\r\nDescription=" + cjk.repeated(250).toUtf8() + "\r\n"));
    // A character split in the middle can't be written as UTF-8 and would come out as a
    // replacement such as "?", which no value on this page contains.
    EXPECT_FALSE(file.contains('?'));
}

// A reply fills only the profile it was asked for: when the user has opened another profile while the
// server held the reply, nothing of that one changes, going back saves nothing over it, and the status
// line says why nothing was filled.
TEST_F(frmProfileURLsTest, AReplyForAProfileTheUserLeftFillsNothingAndSaysSo) {
    startServer();
    // The name in hold is given to the server twice: in the page's address, to make it keep the
    // reply back, and later in "/release", to let it go. The %1 in the status text stands for the
    // address in its shortened form for display.
    struct Case {
        const char* hold;
        bool verify; // else Load Site Info
        const char* status;
    };
    const Case cases[] = {
        {"fill", false,
         "The site info from %1 was for the web site profile 'Site', which is no longer shown: "
         "nothing was filled."},
        {"verify", true,
         "The check of %1 was for the web site profile 'Site', which is no longer shown: nothing "
         "was marked."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hold);
        const QString held = page(kMetaPage) + "&hold=" + c.hold;
        const std::shared_ptr<clsProfile> asked = load({held});
        select({1});
        const int before = int(requests().size());
        if (c.verify) {
            QTest::mouseClick(m_editor->urls().cmdVerify, Qt::LeftButton);
        } else {
            DialogSeam::queueInput(held);
            QTest::mouseClick(m_editor->cmdFillMetaTag, Qt::LeftButton);
        }
        // The profile may be changed only when the request has reached the server; otherwise the
        // test could switch before there was any reply to wait for.
        ASSERT_TRUE(waitUntil([&] { return int(requests().size()) > before; }, 30000));

        // Another profile listing the same URL, as the main window opens it.
        auto other = std::make_shared<clsProfile>();
        other->Project = "Proj";
        // Each case gets its own site name, so the second does not work on the file of the first.
        other->WebSite = QStringLiteral("Other-%1").arg(c.hold);
        other->Title = "Other title";
        other->Keywords = "other keywords";
        clsURL record;
        // The other profile lists the very same URL, so finding a matching row is not enough
        // reason to mark it: the reply has to be tied to the profile it was asked for.
        record.setURL(held);
        other->URL->add(record, held);
        ASSERT_TRUE(other->SaveSettings());
        // The file is read before the editor gets the profile, as the state to compare with once
        // the late reply has come in and the editor has moved on to the first profile again.
        const QByteArray otherFile = readFile(other->ProfileFile());
        other->GetSettings();
        m_editor->setProfile(other);
        m_editor->Prepare();

        orvel::test::serverGet(m_server.port(), (QStringLiteral("/release?name=") + c.hold).toLatin1().constData());
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(m_editor->txtSiteTitle->text(), "Other title");
        EXPECT_EQ(m_editor->txtKeywords->toPlainText(), "other keywords");
        EXPECT_EQ(rows().item(1)->smallIcon(), "Normal");
        EXPECT_FALSE(m_editor->Dirty());
        EXPECT_EQ(m_host->statusText, QString::fromLatin1(c.status).arg(ShortForDisplay(held)));
        EXPECT_EQ(enabledStates(), "111111");

        // Back to the profile asked for: the other one's file is as it was.
        m_editor->setProfile(asked);
        m_editor->Prepare();
        EXPECT_EQ(readFile(other->ProfileFile()), otherFile);
    }
}

// The user leaves the profile while its reply is held and comes back to it (the main window reads a new
// record of it): the reply fills or marks the profile shown, which is the one asked for, and the status
// line says nothing of a profile no longer shown.
TEST_F(frmProfileURLsTest, AReplyForAProfileTheUserCameBackToFillsIt) {
    startServer();
    struct Case {
        const char* hold;
        bool verify; // else Load Site Info
    };
    // Both commands go through the same steps, each with its own hold name so that one release
    // can't free the other's reply.
    for (const Case& c : {Case{"fill-back", false}, Case{"verify-back", true}}) {
        SCOPED_TRACE(c.hold);
        const QString held = page(kMetaPage) + "&hold=" + c.hold;
        load({held});
        select({1});
        const int before = int(requests().size());
        if (c.verify) {
            QTest::mouseClick(m_editor->urls().cmdVerify, Qt::LeftButton);
        } else {
            DialogSeam::queueInput(held);
            QTest::mouseClick(m_editor->cmdFillMetaTag, Qt::LeftButton);
        }
        ASSERT_TRUE(waitUntil([&] { return int(requests().size()) > before; }, 30000));

        auto other = std::make_shared<clsProfile>();
        other->Project = "Proj";
        other->WebSite = "site1";
        m_editor->setProfile(other);
        m_editor->Prepare();
        // This makes a new profile object with the same project and site names, not the one the
        // request started with. The reply must still be accepted, so the profile has to be
        // recognised by what it is and not by its address in memory.
        load({held});

        orvel::test::serverGet(m_server.port(), (QStringLiteral("/release?name=") + c.hold).toLatin1().constData());
        ASSERT_TRUE(waitIdle());
        if (c.verify) {
            EXPECT_EQ(rows().item(1)->smallIcon(), "ValidURL");
        } else {
            EXPECT_EQ(m_editor->txtKeywords->toPlainText(), "widgets, blue");
            EXPECT_TRUE(m_editor->Dirty());
        }
        EXPECT_EQ(m_host->statusText, "");
        // The last status text is empty in either case, so the whole history is searched for a
        // message that was shown and cleared again.
        for (const QString& said : m_host->statusTexts)
            EXPECT_FALSE(said.contains("no longer shown")) << said.toStdString();
        // The host and the editor are the same for both passes, so the history and the changed
        // state are cleared before the next one.
        m_host->statusTexts.clear();
        m_editor->setDirty(false);
    }
}

// While a page fetch waits, Load Site Info is greyed and starts nothing: the waiting reply is the one that
// is shown or filled.
TEST_F(frmProfileURLsTest, LoadSiteInfoWaitsWhileAPageFetchWaits) {
    startServer();
    const QString held = page(kMetaPage) + "&hold=meta";
    load({held});
    select({1});
    QTest::mouseClick(m_editor->urls().cmdMetaTag, Qt::LeftButton);
    // The button is looked at once the server has the request, so the fetch is known to be waiting
    // and not merely about to start.
    ASSERT_TRUE(waitUntil([&] { return !requests().isEmpty(); }, 30000));
    EXPECT_FALSE(m_editor->cmdFillMetaTag->isEnabled());
    // Its shortcut reaches the command itself: it asks for no URL (the seam holds no answer) and starts nothing.
    m_editor->urls().cmdFillMetaTag_Click();
    EXPECT_EQ(requests().size(), 1);

    orvel::test::serverGet(m_server.port(), "/release?name=meta");
    ASSERT_TRUE(waitIdle());
    frmShowMetaTag* popup = shownMetaTag();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->lblHeader->text(), "Meta Tag For : " + held);
    // The Meta Tag command shows the tags in its own window and leaves the profile's boxes alone.
    EXPECT_EQ(m_editor->txtKeywords->toPlainText(), "");
    EXPECT_TRUE(m_editor->cmdFillMetaTag->isEnabled());

    // The same while Load Site Info's own fetch waits.
    const QString second = page(kMetaPage) + "&hold=site";
    DialogSeam::queueInput(second);
    QTest::mouseClick(m_editor->cmdFillMetaTag, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return requests().size() == 2; }, 30000));
    EXPECT_FALSE(m_editor->cmdFillMetaTag->isEnabled());
    // Called directly, since a click on a disabled button does nothing. No input is queued, so if
    // the command asked for an address the check in TearDown would report it, and if it started a
    // fetch the final count of 2 would be wrong.
    m_editor->urls().cmdFillMetaTag_Click();
    orvel::test::serverGet(m_server.port(), "/release?name=site");
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(requests().size(), 2);
    EXPECT_EQ(m_editor->txtKeywords->toPlainText(), "widgets, blue");
}

// ---- Report --------------------------------------------------------------------------------------

TEST_F(frmProfileURLsTest, ViewReportWarnsWhenTheURLWasNeverSubmitted) {
    // No summary file is written for this URL, which is what never submitted means here. The row
    // is selected, so the command gets as far as looking for the report and answers with the
    // warning.
    load({"http://a.example/"});
    select({1});
    DialogSeam::queueButton(vbOK);
    QTest::mouseClick(m_editor->urls().cmdViewReport, Qt::LeftButton);
    const ShownDialog shown = DialogSeam::lastShown();
    EXPECT_EQ(shown.text, "The submission report for this web site does not exist or is missing. Please submit this "
                          "URL before viewing submission report.");
    EXPECT_EQ(shown.icon, MsgBoxIcon::Exclamation);
    EXPECT_EQ(shown.title, "Web Site Profile");
}

} // namespace
