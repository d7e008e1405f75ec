// The page creator window on the offscreen platform with a scripted browser: page records and their
// file byte for byte, the doorway page from the template, loading fields from a local HTTP server and the
// profile's FTP upload list, which the FTP window then uploads to a real FTP server on loopback.
#include "vl/tools/frmPageCreater.h"

#include "platform/EventLoop.h"
#include "platform/MessageBox.h"
#include "platform/ui/BoxText.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/ListView.h"
#include "platform/ui/OutlineGrid.h"
#include "platform/ui/TabbedDialog.h"
#include "platform/ui/Toolbar.h"
#include "platform/web/FakeWebBrowser.h"
#include "tests/support/LocalServer.h"
#include "tests/support/LoopbackFtp.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/PageSamples.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modIni.h"
#include "vl/foundation/modLog.h"
#include "vl/net/frmFTPLogin.h"
#include "vl/projects/frmFTPClient.h"
#include "vl/tools/DoorwayPage.h"
#include "vl/tools/PageCreatorFile.h"
#include "vl/tools/tests/ToolsTestHost.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>

using namespace vl;
using namespace platform;
using namespace platform::ui;

namespace {

using TestHost = vl::test::ToolsTestHost;

// Reads a reference file from the test data folder as raw bytes. A file that cannot be opened
// gives an empty array, so a comparison with a written page then fails at that comparison.
QByteArray golden(const char* name) {
    QFile file(QStringLiteral(ORVEL_TEST_DATA_DIR "/pagecreator/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets a fresh host and window from SetUp and works through the window's own widgets.
// Dialogs are answered from DialogSeam's queue, which has to be filled before the click that
// raises them. The host owns the window and the window owns the browser, so resetting m_host ends
// all three.
class frmPageCreaterTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        DialogSeam::reset();
        QDir().mkpath(ProgramFolder() + "Projects");
        m_out = tempPath("out");
        QDir().mkpath(m_out);
        m_host = std::make_unique<TestHost>();
        openWindow();
    }
    // The host goes first, so a dialog raised while the window is being destroyed still counts in
    // the two checks. They catch both directions: a dialog that no test expected, and a queued
    // answer that no dialog ever took.
    void TearDown() override {
        m_host.reset();
        EXPECT_TRUE(DialogSeam::unexpected().isEmpty()) << DialogSeam::unexpected().join("; ").toStdString();
        EXPECT_EQ(DialogSeam::pendingAnswers(), 0);
        DialogSeam::reset();
        CloseLogs();
        OrvelTest::TearDown();
    }

    // Tests call this again after closeWindow to stand for a later run of the program: the host
    // stays, while the window and browser are new and know just what the files hold.
    void openWindow() {
        m_browser = new web::FakeWebBrowser;
        m_window = new frmPageCreater(m_browser, m_host.get());
        m_host->resize(m_window->size());
        m_host->show();
        // An ASSERT in a helper leaves only the helper, but GoogleTest sees the fatal failure
        // after SetUp and skips the test body, so no test starts on a window that was never
        // exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.get(), 30000));
    }
    // Closing the window writes what it holds, as the main window's unloading does.
    void closeWindow() {
        // close() runs the closing code while the window is still whole, and the delete follows.
        // The browser goes with the window, so m_browser must not be used until openWindow sets it
        // again.
        m_window->close();
        delete m_window;
        m_window = nullptr;
    }

    // Makes a new profile record on every call, even for the same project and site, so calling it
    // twice is how a test reopens a site. setProfile comes before Prepare because setProfile
    // settles the previous profile's pages and Prepare then brings in those of the new one.
    std::shared_ptr<clsProfile> open(const QString& project = "Proj", const QString& site = "Site") {
        auto profile = std::make_shared<clsProfile>();
        profile->Project = project;
        profile->WebSite = site;
        profile->Company = "Acme Ltd";
        profile->Title = "Profile title";
        profile->Keywords = "p1, p2";
        profile->Description = "Profile description";
        m_window->setProfile(profile);
        m_window->Prepare();
        return profile;
    }
    // Fits the default arguments of open(). A test that opens another project or site has to build
    // its own path.
    QString pageFile() const { return ProgramFolder() + "Projects/Proj/Site/PageCreator.dat"; }
    // A log that was never written counts as empty, so a test looking for a message fails on its
    // own check instead of on reading the file.
    QString errorLog() const {
        return QFileInfo::exists(ErrorLogPath()) ? QString::fromLatin1(readFile(ErrorLogPath())) : QString();
    }
    QStringList shownTexts() const {
        QStringList out;
        for (const ShownDialog& shown : DialogSeam::shown())
            out << shown.text;
        return out;
    }

    // New with `name` answered Yes to the offered name when it holds a blank.
    void newPage(const QString& name) {
        // The answers are queued in the order the dialogs come, the name first and then the Yes.
        // They must be there before click(), since the dialogs run inside it.
        DialogSeam::queueInput(name);
        if (name.contains(' '))
            DialogSeam::queueButton(vbYes);
        m_window->cmdNew->click();
    }
    // Five keywords is the least that the form's check accepts, so the default passes and "one,
    // two, three, four" fails. The blanks around the title and the two lines of the body let the
    // tests see what the file and the page do with them.
    void fill(const QString& keywords = "one, two, three, four, five") {
        m_window->txtFileLocation->setText(m_out);
        m_window->cboLinkedURL->setEditText("www.example.test/shop");
        m_window->txtTitle->setText("  My title ");
        m_window->txtHeader->setText("Head");
        m_window->txtKeyword->setText(keywords);
        m_window->txtDescription->setPlainText("Short");
        m_window->txtBody->setPlainText("Line one\nLine two");
    }
    // These are program-wide preferences and not part of the window, so a test sets them before it
    // has the page written.
    void setReporter() {
        clsPreference& preference = g_oPreference();
        preference.setWebSite("http://r.example.test");
        preference.setCompanyName("Reporter Co");
        preference.setReporterName("Rep");
        preference.setEmail("rep@r.example.test");
        preference.setLogoURL("http://r.example.test/logo.gif");
    }

    std::unique_ptr<TestHost> m_host;
    frmPageCreater* m_window = nullptr;       // owned by the host
    web::FakeWebBrowser* m_browser = nullptr; // owned by the window
    // SetUp makes this folder, so a page can be written there at once; fill() puts it in the file
    // location box.
    QString m_out;
};

TEST_F(frmPageCreaterTest, NewSaveAndReopenKeepTheRecord) {
    open();
    // An open profile without pages leaves New usable and keeps the fields disabled, as there is
    // no record yet for typed text to go to.
    EXPECT_TRUE(m_window->cmdNew->isEnabled());
    EXPECT_FALSE(m_window->txtTitle->isEnabled());
    newPage("page one");
    // The blank in "page one" costs a second dialog: shown()[0] is the name box and shown()[1] the
    // question offering "page_one".
    ASSERT_EQ(DialogSeam::shown().size(), 2);
    EXPECT_EQ(DialogSeam::shown()[0].title, "Page Creator");
    EXPECT_EQ(DialogSeam::shown()[1].text, "A page name can not contain any spaces. Do you want to use the following "
                                           "name instead: \r\npage_one");
    EXPECT_EQ(m_window->cboName->currentText(), "page_one");
    EXPECT_TRUE(m_window->txtTitle->isEnabled());
    fill();
    EXPECT_TRUE(m_window->cmdSave->isEnabled());
    m_window->cmdSave->click();
    EXPECT_FALSE(m_window->cmdSave->isEnabled());
    // Name leads the record, the other fields follow in alphabetical order and a blank line ends
    // it. The body's line break becomes <br>, which keeps the value on one line, and the title
    // keeps its blanks as typed.
    const QByteArray expected = "Name=page_one\r\nAddToFTP=0\r\nBody=Line one<br>Line two\r\nDescription=Short\r\n"
                                "FileLocation=" +
                                m_out.toUtf8() +
                                "\r\nHeader=Head\r\nKeyword=one, two, three, four, five\r\n"
                                "LinkedURL=www.example.test/shop\r\nTitle=  My title \r\n\r\n";
    EXPECT_EQ(readFile(pageFile()), expected);

    closeWindow();
    // The page was saved just before, so closing has to leave the same bytes and not add a second
    // record.
    EXPECT_EQ(readFile(pageFile()), expected);
    openWindow();
    // The new window reads the file back: <br> turns into a line break again, and the title,
    // stored as "  My title ", is shown trimmed.
    open();
    EXPECT_EQ(m_window->cboName->currentText(), "page_one");
    EXPECT_EQ(m_window->txtBody->toPlainText(), "Line one\nLine two");
    EXPECT_EQ(m_window->txtTitle->text(), "My title");
    EXPECT_EQ(m_window->cboLinkedURL->currentText(), "www.example.test/shop");
    // Filling the boxes from the file must not count as an edit, or Save would be enabled before
    // the user has changed something.
    EXPECT_FALSE(m_window->cmdSave->isEnabled());
}

TEST_F(frmPageCreaterTest, SwitchingPagesKeepsRecordsInMemoryUntilTheWindowCloses) {
    open();
    newPage("first");
    fill();
    // With this box unchecked, New carries the values of the page shown into the new one instead
    // of starting it with empty fields.
    m_window->chkClearAll->setChecked(false);
    newPage("second"); // starts with the fields of the page shown before
    EXPECT_EQ(m_window->txtHeader->text(), "Head");
    m_window->txtHeader->setText("Second head");
    // Making a second page moves the first one's fields into its record in memory. The disk is not
    // touched until a save, a change of profile or the closing.
    EXPECT_FALSE(QFileInfo::exists(pageFile()));
    m_window->cboName->setCurrentIndex(m_window->cboName->findText("first"));
    // QComboBox emits activated just for a choice made by the user and not for setCurrentIndex, so
    // the test emits it to make the window switch pages.
    emit m_window->cboName->activated(m_window->cboName->currentIndex());
    EXPECT_EQ(m_window->txtHeader->text(), "Head");
    EXPECT_FALSE(QFileInfo::exists(pageFile()));
    // Nothing was saved by hand here, so both records reach the file through the closing alone.
    closeWindow();
    const QString text = QString::fromLatin1(readFile(pageFile()));
    // File order is the order the records were made, whatever the list shows on top.
    EXPECT_TRUE(text.startsWith("Name=first\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\r\n\r\nName=second\r\n"));
    EXPECT_TRUE(text.contains("Header=Second head\r\n"));
}

TEST_F(frmPageCreaterTest, AnotherProfileWritesThePreviousFileAndNothingOfItIntoTheNext) {
    open();
    newPage("mine");
    fill();
    // Same project, other site: the two page files lie in neighbouring folders, and a mix-up of
    // the paths would show as a file under Other.
    auto other = std::make_shared<clsProfile>();
    other->Project = "Proj";
    other->WebSite = "Other";
    // setProfile alone writes the pages of the profile being left. Prepare has not run for the new
    // one, so the window holds no pages for it and has nothing to write there.
    m_window->setProfile(other);
    EXPECT_TRUE(QString::fromLatin1(readFile(pageFile())).startsWith("Name=mine\r\n"));
    // Closed before Prepare: the other profile's file is not touched.
    closeWindow();
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + "Projects/Proj/Other/PageCreator.dat"));
}

TEST_F(frmPageCreaterTest, NewRefusesBadAndExistingNames) {
    open();
    newPage("first");
    // One click of New asks until it gets a usable name or a cancel. Counting "first" as shown[0],
    // the name boxes are 1, 3, 5, 7 and 9 and the replies to bad names are 2, 4, 6 and 8, which
    // makes ten.
    DialogSeam::queueInput("two words");
    DialogSeam::queueButton(vbNo); // asked again, with the two words as the default
    DialogSeam::queueInput("a/b");
    DialogSeam::queueButton(vbOK);
    // Two dots in a row are refused with the same message as a slash, although a dot is not among
    // the characters it lists.
    DialogSeam::queueInput("x..y");
    DialogSeam::queueButton(vbOK);
    // Names are compared without regard to case, so "FIRST" clashes with the existing "first". The
    // message repeats the name as it was typed.
    DialogSeam::queueInput("FIRST");
    DialogSeam::queueButton(vbOK);
    // Cancelling ends the loop without making a page, so the list still holds one name.
    DialogSeam::queueCancel(DialogKind::InputBox);
    m_window->cmdNew->click();
    const QList<ShownDialog>& shown = DialogSeam::shown();
    ASSERT_EQ(shown.size(), 10);
    EXPECT_EQ(shown[3].defaultText, "two words");
    EXPECT_EQ(shown[4].text, "A filename cannot contain any of the following characters:\r\n\\ / : * ? \" < > |");
    EXPECT_EQ(shown[6].text, shown[4].text);
    EXPECT_EQ(shown[8].text,
              "A doorway page filename 'FIRST' already exists, please specify a different name and try again.");
    EXPECT_EQ(m_window->cboName->count(), 1);
}

TEST_F(frmPageCreaterTest, CreateWritesTemplatePageAndUploadList) {
    auto profile = open();
    newPage("door");
    fill();
    m_window->chkAddToFTP->setChecked(true);
    // Guards the check after it: without a template file beforehand, the one found after Create
    // must have been written by Create itself from the built-in text.
    ASSERT_FALSE(QFileInfo::exists(PageTemplatePath()));
    m_window->cmdCreate->click();
    EXPECT_EQ(readFile(PageTemplatePath()), BuiltInPageTemplate().toLatin1());
    const QString page = m_out + "/door.html";
    ASSERT_TRUE(QFileInfo::exists(page));
    // Create ends on the preview tab, with the browser sent to the page just written and not to a
    // temporary copy.
    EXPECT_EQ(m_window->sstPageCreater->tab(), 2);
    EXPECT_EQ(m_browser->navigations().last(), QUrl::fromLocalFile(page).toString());
    const QString profileFile = ProgramFolder() + "Projects/Proj/Site/Profile.dat";
    // The upload list is a numbered section of the profile's file: "Last" holds the highest
    // number, here 1, and the entry stands under that number with the page's full path.
    EXPECT_EQ(ReadIniValue(profileFile, "FTP UpLoad", "Last"), "1");
    EXPECT_EQ(ReadIniValue(profileFile, "FTP UpLoad", "1"), page);

    m_window->sstPageCreater->setTab(0);
    m_window->chkAddToFTP->setChecked(false);
    // Saving with the box unchecked takes the page off the upload list again, without a new
    // Create. The tab goes back to the form first, as Create had left the preview showing.
    m_window->cmdSave->click();
    EXPECT_EQ(profile->LoadFTPupLoad().count(), 0);
}

TEST_F(frmPageCreaterTest, ThePageEqualsTheGoldenPage) {
    setReporter();
    open();
    newPage("golden");
    // The folder ends in a slash here and has none in fill(). Both must lead to a file directly
    // inside m_out.
    m_window->txtFileLocation->setText(m_out + "/");
    m_window->cboLinkedURL->setEditText(" www.example.test/shop ");
    // Square brackets inside a value, and the blanks around the URL and the keyword, are there so
    // that the golden page fixes how they come out.
    m_window->txtTitle->setText("Blue [Body] Widgets");
    m_window->txtKeyword->setText("  widgets ");
    m_window->txtDescription->setPlainText("Cheap widgets");
    m_window->txtHeader->setText("Widget header");
    m_window->txtBody->setPlainText("Line one\nLine two");
    // One keyword fails the form's check, so the page is written directly.
    m_window->CreatePage();
    EXPECT_EQ(readFile(m_out + "/golden.html"), golden("doorway.html"));
    // The HTML tab shows the same text.
    m_window->sstPageCreater->setTab(1);
    // A text box gives its lines back with a bare line feed, so the golden page's CRLF pairs are
    // reduced before the two are compared.
    EXPECT_EQ(m_window->txtHTML->toPlainText().toLatin1(), golden("doorway.html").replace("\r\n", "\n"));
}

// What the user types comes back from the written page as typed when a browser's parser reads it by the
// charset the page declares: text and attribute values are escaped, the page is UTF-8 and says so.
TEST_F(frmPageCreaterTest, TypedTextComesBackFromThePageAsTyped) {
    setReporter();
    // Replaces the plain company name from setReporter, so that a value coming from the
    // preferences is put to the same escaping test as the typed fields.
    g_oPreference().setCompanyName("Reporter & \"Sons\" <Ltd>");
    open();
    newPage("typed");
    const QString title = QStringLiteral("Cheap \"widgets\" & <gadgets> café");
    // A non-breaking space typed stays one, in the text areas too.
    const QString description = QStringLiteral(u"Buy \"widgets\" <here>\u00A0now");
    // The body mixes markup characters, an ellipsis and a euro sign, Japanese and an emoji that
    // takes two UTF-16 units. A page written as Latin-1 could not carry it, and one written
    // without escaping would lose "<b>" as a tag.
    const QString body = QStringLiteral(u"5 < 6 & 7 > 3 … €5\n<b>not bold</b> 日本\u00A0😀");
    const QString header = QStringLiteral("Zoë's <header> & more");
    m_window->txtFileLocation->setText(m_out + "/");
    m_window->cboLinkedURL->setEditText("www.example.test/shop?a=1&b=\"2\"");
    m_window->txtTitle->setText(title);
    m_window->txtKeyword->setText(QStringLiteral("fish & chips, \"quoted\" <kw>"));
    m_window->txtDescription->setPlainText(description);
    m_window->txtHeader->setText(header);
    m_window->txtBody->setPlainText(body);
    m_window->CreatePage();

    // A separate script reads the page and reports as JSON what it found, so the check does not
    // lean on the code that did the escaping.
    QProcess reader;
    reader.start("/usr/bin/python3", {QStringLiteral(ORVEL_TEST_DATA_DIR "/read_page.py"), m_out + "/typed.html"});
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QJsonObject page = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    EXPECT_EQ(page["charset"].toString().toLower(), "utf-8");
    EXPECT_EQ(page["title"].toString(), title);
    EXPECT_EQ(page["meta"].toObject()["description"].toString(), description);
    EXPECT_EQ(page["meta"].toObject()["keywords"].toString(), QStringLiteral("fish & chips, \"quoted\" <kw>"));
    EXPECT_EQ(page["alts"].toArray().first().toString(), title);
    EXPECT_EQ(page["links"].toArray().first().toString(), "http://www.example.test/shop?a=1&b=\"2\"");
    QString text = page["body"].toString();
    // The written page has CRLF line ends and the typed body bare line feeds. Without this the
    // two-line body could not be found in the text.
    text.replace("\r\n", "\n");
    // The keyword phrases are looked for one by one, so the check does not depend on what the page
    // puts between them.
    for (const QString& typed : {body, header, QStringLiteral("fish & chips"), QStringLiteral("\"quoted\" <kw>"),
                                 QStringLiteral("Reporter & \"Sons\" <Ltd>")})
        EXPECT_TRUE(text.contains(typed)) << typed.toStdString() << " not in:\n" << text.toStdString();
}

TEST_F(frmPageCreaterTest, ValidFormAndPreviewOfAMissingFolder) {
    open();
    newPage("check");
    // Four keywords are one short of the five needed, and the other fields are filled, so the
    // keyword message is the one that comes.
    fill("one, two, three, four");
    DialogSeam::queueButton(vbOK);
    m_window->cmdCreate->click();
    EXPECT_EQ(shownTexts().last(),
              "Please provide at least 5 keywords or keyword phrases that best describe your website.");
    // The check runs before the page is written, so a refused form leaves no file behind.
    EXPECT_FALSE(QFileInfo::exists(m_out + "/check.html"));

    m_window->txtFileLocation->setText(tempPath("nowhere"));
    DialogSeam::queueButton(vbOK);
    // Opening the preview tab builds the page too. A missing folder brings a message but does not
    // stop the preview, which is written to Temp.html in the program folder.
    m_window->sstPageCreater->setTab(2);
    EXPECT_EQ(shownTexts().last(), "Invalid file path location. Please specify a valid file location and try again.");
    const QString preview = ProgramFolder() + "Temp.html";
    EXPECT_EQ(m_browser->navigations().last(), QUrl::fromLocalFile(preview).toString());
    // The title goes into the page with its blanks as typed, just as it does into the page file.
    EXPECT_TRUE(QString::fromLatin1(readFile(preview)).contains("<TITLE>  My title </TITLE>"));
}

// A page whose description and body are longer than the boxes take by typing: the boxes show them whole
// and a save after another change writes them back whole; typing past the limit is still dropped.
TEST_F(frmPageCreaterTest, APageLongerThanTheBoxesTakeIsShownAndSavedWhole) {
    QDir().mkpath(QFileInfo(pageFile()).path());
    // The description box takes 1,000 characters by typing, so 1,100 can reach it only from a
    // file.
    const QString description(1100, u'd');
    const QString body(7000, u'b');
    QFile file(pageFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The fields stand in another order than a save writes them, some are absent and no blank line
    // ends the record; the loader has to cope with that.
    file.write(("Name=long\r\nDescription=" + description + "\r\nBody=" + body + "\r\nTitle=old\r\n").toUtf8());
    file.close();
    open();
    ASSERT_EQ(m_window->cboName->currentText(), "long");
    EXPECT_EQ(m_window->txtDescription->toPlainText(), description);
    EXPECT_EQ(m_window->txtBody->toPlainText(), body);

    // Puts the cursor at the end of the text that is already too long, where three more characters
    // must change nothing and must not cut it back to the limit either.
    m_window->txtDescription->setFocus();
    m_window->txtDescription->moveCursor(QTextCursor::End);
    QTest::keyClicks(m_window->txtDescription, "xyz");
    EXPECT_EQ(m_window->txtDescription->toPlainText(), description) << "typing past the limit is dropped";
    // Changing another field makes the page worth saving, which has the long values written again
    // from what the window holds.
    m_window->txtTitle->setText("new");
    m_window->cmdSave->click();
    const QByteArray saved = readFile(pageFile());
    EXPECT_TRUE(saved.contains(("\r\nDescription=" + description + "\r\n").toUtf8()));
    EXPECT_TRUE(saved.contains(("\r\nBody=" + body + "\r\n").toUtf8()));
    EXPECT_TRUE(saved.contains("\r\nTitle=new\r\n"));

    // Within the limit, typing fills it up to the limit and no further.
    m_window->txtDescription->clear();
    // 998 and three more would make 1,001: "f" and "g" fill places 999 and 1,000, and "h" is
    // dropped.
    QTest::keyClicks(m_window->txtDescription, QString(998, u'e'));
    QTest::keyClicks(m_window->txtDescription, "fgh");
    EXPECT_EQ(m_window->txtDescription->toPlainText(), QString(998, u'e') + "fg");
}

// The description's limit counts characters: CJK beyond the Basic Multilingual Plane and emoji fill it up to
// its 1,000 characters whole, and what goes past it is dropped between two characters.
TEST_F(frmPageCreaterTest, TypingFillsTheDescriptionWithWholeCharactersUpToItsLimit) {
    open();
    const QString cjk = QStringLiteral(u"\U00020000"), emoji = QStringLiteral(u"😀");
    m_window->txtDescription->setFocus();
    m_window->txtDescription->clear();
    // This character takes two UTF-16 units, so 998 of them are 1,996 units. A limit counted in
    // units would cut the text near its middle.
    m_window->txtDescription->insertPlainText(cjk.repeated(998)); // as a paste puts it in
    EXPECT_EQ(m_window->txtDescription->toPlainText(), cjk.repeated(998));
    // Two places are left, so two of the three emoji go in. The third is dropped whole and leaves
    // no half of a surrogate pair.
    m_window->txtDescription->insertPlainText(emoji.repeated(3));
    EXPECT_EQ(m_window->txtDescription->toPlainText(), cjk.repeated(998) + emoji.repeated(2));
    m_window->txtDescription->clear();
    // 998 letters, then an "e" with two combining marks: three code points where two places are
    // left. Cutting at 1,000 would keep the letter and lose one of its marks.
    m_window->txtDescription->insertPlainText(QString(998, u'a') + QStringLiteral(u"e\u0301\u0301"));
    // The letter and its two marks are one character to the eye: none of it is kept rather than part.
    EXPECT_EQ(m_window->txtDescription->toPlainText(), QString(998, u'a'));
}

TEST_F(frmPageCreaterTest, DuplicateRecordsStayInTheFileAfterClosing) {
    QDir().mkpath(QFileInfo(pageFile()).path());
    // "a" and "A" are the same name to the window, so the file holds three records but two pages.
    const QByteArray original = "Name=a\r\nTitle=first\r\n\r\nName=A\r\nTitle=again\r\n\r\nName=b\r\nTitle=bee\r\n";
    QFile file(pageFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(original);
    file.close();
    open();
    // The first record wins. The second "A" is set aside and noted in the error log, not merged
    // into the first and not forgotten.
    EXPECT_EQ(m_window->pages().count(), 2);
    EXPECT_TRUE(errorLog().contains("frmPageCreater_LoadPageCreaterFile error: a second page named 'A'"));
    closeWindow();
    EXPECT_EQ(readFile(pageFile()), original) << "nothing changed, so nothing is written";

    // A change writes the file: the second "A" goes with it as it was.
    openWindow();
    open();
    // Adding a page gives the closing a reason to write, which is when the record set aside could
    // be lost.
    newPage("c");
    closeWindow();
    const QByteArray written = readFile(pageFile());
    // Records the window holds are written in full, so "a" gains fields it lacked, such as
    // AddToFTP=0.
    EXPECT_TRUE(written.startsWith("Name=a\r\nAddToFTP=0\r\n")) << written.toStdString();
    EXPECT_TRUE(written.contains("\r\nTitle=bee\r\n\r\nName=c\r\n")) << written.toStdString();
    // The duplicate goes to the end after the new page and gains no fields: "Name=A" is followed
    // directly by its old title.
    EXPECT_TRUE(written.endsWith("\r\n\r\nName=A\r\nTitle=again\r\n\r\n")) << written.toStdString();
    openWindow();
    open();
    // Reading the result again gives a, b and c. As the duplicate stands last, "a" still finds the
    // record titled "first".
    EXPECT_EQ(m_window->pages().count(), 3);
    EXPECT_EQ(m_window->pages().item("a").Title(), "first");
}

TEST_F(frmPageCreaterTest, AFileNotReadWholeIsNotWrittenAndSaveSaysWhy) {
    QDir().mkpath(QFileInfo(pageFile()).path());
    QFile big(pageFile());
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write("Name=a\r\n");
    // Stretches the file to ten bytes over the limit behind a good first record, so a reader that
    // took what it could would come up with page "a".
    ASSERT_TRUE(big.resize(kMaxPageCreatorFileBytes + 10));
    big.close();
    open();
    // A file over the limit gives no pages at all. Showing part of them would invite a save that
    // drops the rest.
    EXPECT_EQ(m_window->pages().count(), 0);
    newPage("c");
    fill();
    DialogSeam::queueButton(vbOK);
    // The new page is filled in and valid, so the file that was not read whole is the one reason
    // to refuse the save.
    m_window->cmdSave->click();
    const QString why = "The pages cannot be saved: the page file '" + pageFile() +
                        "' could not be read whole (the file is larger than 8 MB), and writing it would lose the "
                        "pages it holds.";
    EXPECT_EQ(DialogSeam::lastShown().text, why);
    EXPECT_EQ(DialogSeam::lastShown().icon, MsgBoxIcon::Exclamation);
    // The size is as it was, so the refused save did not cut the file down to the new page.
    EXPECT_EQ(QFileInfo(pageFile()).size(), kMaxPageCreatorFileBytes + 10);
    // Closing with the new page unsaved says so again rather than dropping it silently.
    const int shown = int(DialogSeam::shown().size());
    // The list of shown dialogs keeps growing through the test, so the count taken before closing
    // shows that the closing raised exactly one more.
    DialogSeam::queueButton(vbOK);
    closeWindow();
    ASSERT_EQ(int(DialogSeam::shown().size()), shown + 1);
    EXPECT_EQ(DialogSeam::lastShown().text, why);
    EXPECT_EQ(QFileInfo(pageFile()).size(), kMaxPageCreatorFileBytes + 10);
}

TEST_F(frmPageCreaterTest, ASaveThatCannotWriteSaysWhy) {
    open();
    newPage("c");
    fill();
    // A folder where the file belongs: the write cannot replace it.
    ASSERT_TRUE(QDir().mkpath(pageFile()));
    DialogSeam::queueButton(vbOK);
    m_window->cmdSave->click();
    // Just the start of the message is compared, since the reason after the colon may differ from
    // one system to another.
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith("The pages cannot be saved to '" + pageFile() + "': "))
        << DialogSeam::lastShown().text.toStdString();
    // Nothing was saved, so Save stays there for the next try.
    EXPECT_TRUE(m_window->cmdSave->isEnabled());
    // With the folder gone, the same click succeeds. No answer is queued for it, so a second
    // failure message would be reported as an unexpected dialog.
    ASSERT_TRUE(QDir(pageFile()).removeRecursively());
    m_window->cmdSave->click();
    EXPECT_TRUE(readFile(pageFile()).startsWith("Name=c\r\n"));
    EXPECT_FALSE(m_window->cmdSave->isEnabled());
}

// The tips send the user to the help that the window has: the '?' picture of its title strip.
TEST_F(frmPageCreaterTest, TheTipsPointToTheHelpPictureTheWindowHas) {
    open();
    // Qt gives widgets their focus events while their window is active; without this the tips
    // would not follow the setFocus calls below.
    QApplication::setActiveWindow(m_host.get());
    EXPECT_TRUE(m_window->lblTips->text().contains("click the '" + m_window->imgHelp->text() + "'"))
        << m_window->lblTips->text().toStdString();
    EXPECT_TRUE(m_window->imgHelp->isVisible());
    EXPECT_FALSE(m_window->imgHelp->text().isEmpty());
    // The fields are disabled until a page exists, and a disabled field cannot take the focus or
    // show its tip.
    newPage("tips");
    QStringList tips{m_window->lblTips->text()};
    // Walks through every child widget, so a field added later has its tip checked without a
    // change here. Those that are hidden, disabled or unable to take the focus are passed over.
    for (QWidget* field : m_window->findChildren<QWidget*>()) {
        if (!field->isVisible() || !field->isEnabled() || field->focusPolicy() == Qt::NoFocus)
            continue;
        field->setFocus();
        QApplication::processEvents();
        tips << m_window->lblTips->text();
    }
    tips.removeDuplicates();
    // Several different tips prove that the focus really moved them on. If the first tip had
    // stayed in place, the loop below would pass without testing much.
    EXPECT_GT(tips.size(), 5);
    for (const QString& tip : tips)
        EXPECT_FALSE(tip.contains("'Help'")) << tip.toStdString();
}

// A long URL of the profile is whole in the opened list of the Linked URL box and in the closed box's tool tip.
TEST_F(frmPageCreaterTest, TheLinkedURLListHoldsItsLongestURL) {
    const QString longURL = "http://www.example.test/a/rather/long/path/to/the/linked/landing/page/of/this/site/"
                            "for/the/spring/season.html";
    auto profile = std::make_shared<clsProfile>();
    profile->Project = "Proj";
    profile->WebSite = "Site";
    // The URL list is optional and absent in a new profile, so it has to be created before entries
    // are added.
    profile->URL.emplace();
    for (const QString& url : {QStringLiteral("http://a.example.test/"), longURL}) {
        clsURL entry;
        entry.setURL(url);
        profile->URL->add(entry);
    }
    m_window->setProfile(profile);
    m_window->Prepare();
    QComboBox* box = m_window->cboLinkedURL;
    box->setCurrentIndex(1);
    // setCurrentIndex does not report a user's choice, so the signal is raised by hand to run what
    // the window does after one.
    box->activated(1);
    // With the cursor at the start, the closed box shows the beginning of a long URL and not its
    // tail.
    EXPECT_EQ(box->lineEdit()->cursorPosition(), 0);
    EXPECT_EQ(box->toolTip(), longURL);

    box->showPopup();
    ASSERT_TRUE(waitUntil([&] { return box->view()->isVisible(); }, 30000));
    QAbstractItemView* list = box->view();
    // The list's own width hint and the measured width of the text are both checked, as a hint
    // that came out too small would let a cut URL pass.
    EXPECT_GE(list->viewport()->width(), list->sizeHintForColumn(0));
    EXPECT_GE(list->viewport()->width(), list->fontMetrics().horizontalAdvance(longURL));
    box->hidePopup();

    box->setCurrentIndex(0);
    box->activated(0);
    // The short URL needs no tool tip, so the one from the long URL has to be taken away and not
    // left standing.
    EXPECT_TRUE(box->toolTip().isEmpty());
}

TEST_F(frmPageCreaterTest, DeletingTheLastPageDisablesTheFields) {
    open();
    newPage("only");
    fill();
    // Delete asks first, and this is the Yes to it.
    DialogSeam::queueButton(vbYes);
    m_window->cmdDelete->click();
    EXPECT_EQ(m_window->cboName->count(), 0);
    // With the last record gone, the window is back where it was before the first New: fields
    // empty and disabled, Create disabled and New still open.
    EXPECT_FALSE(m_window->txtTitle->isEnabled());
    EXPECT_TRUE(m_window->txtTitle->text().isEmpty());
    EXPECT_FALSE(m_window->cmdCreate->isEnabled());
    EXPECT_TRUE(m_window->cmdNew->isEnabled());
    EXPECT_EQ(readFile(pageFile()), QByteArray());
}

TEST_F(frmPageCreaterTest, LoadFromProfileAndFromWebSite) {
    const QString site = tempPath("www");
    QDir().mkpath(site);
    // The line break inside the title must become one blank. The description holds an entity and a
    // bare "<", which has to come back as "&lt;" while "&amp;" must not be escaped twice.
    writeFile("www/index.html", "<html><head><title>Fetched\r\ntitle</title>"
                                "<meta name=\"keywords\" content=\"k1, k2\">"
                                "<meta name=\"description\" content=\"Tom &amp; Jerry <3\"></head>"
                                "<body><p>Hello <b>world</b></p></body></html>");
    orvel::test::LocalServer server;
    ASSERT_TRUE(orvel::test::startStaticHttpServer(server, site)) << server.errorString().toStdString();
    open();
    newPage("web");
    // Values from the profile are at hand, so the boxes are filled when click() returns and no
    // wait is needed.
    m_window->cmdFromProfile->click();
    EXPECT_EQ(m_window->txtKeyword->text(), "p1, p2");
    EXPECT_EQ(m_window->txtTitle->text(), "Profile title");

    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(server.port());
    m_window->cboLinkedURL->setEditText(base + "index.html");
    m_window->cmdFromWebSite->click();
    // The fetch goes on after the click returns. The title taken from the profile serves as the
    // marker, and the wait ends when the fetched one replaces it.
    ASSERT_TRUE(waitUntil([&] { return m_window->txtTitle->text() != "Profile title"; }, 30000));
    EXPECT_EQ(m_window->txtTitle->text(), "Fetched title");
    EXPECT_EQ(m_window->txtKeyword->text(), "k1, k2");
    EXPECT_EQ(m_window->txtDescription->toPlainText(), "Tom &amp; Jerry &lt;3");
    EXPECT_EQ(m_window->txtBody->toPlainText(), "Hello world");
    EXPECT_EQ(m_host->statusTexts.first(), "Connecting to " + base + "index.html ...");

    // Queued before the click, since the failure message comes up during the wait, when the test
    // has no chance to answer.
    DialogSeam::queueButton(vbOK);
    m_window->cboLinkedURL->setEditText(base + "missing.html");
    m_window->cmdFromWebSite->click();
    // The first shown dialog was the name box of New, so the second is the failed fetch.
    ASSERT_TRUE(waitUntil([&] { return DialogSeam::shown().size() >= 2; }, 30000));
    EXPECT_EQ(shownTexts().last(), "Unable to connect to web site '" + base +
                                       "missing.html. Please verify your web site URL and Internet connection "
                                       "then try again.");
    EXPECT_TRUE(errorLog().contains("frmPageCreater_Http_compelte: URL - " + base + "missing.html"));

    DialogSeam::queueButton(vbOK);
    // This address is refused inside the click, before a fetch begins, so the message can be read
    // straight away.
    m_window->cboLinkedURL->setEditText("www.example.test");
    m_window->cmdFromWebSite->click();
    EXPECT_EQ(shownTexts().last(),
              "Invalid Linked URL. Please specify a valid web site URL in the 'Linked URL' box and try again.");
}

// Load From Website reads pages as Load Site Info does: by their byte-order mark, past text before <html>, their
// tags as a browser reads them. A field the page lacks keeps what its box holds unless the user says to empty
// it (No is the answer offered), and a page that is no text fills nothing and says so. The boxes hold the
// page's HTML: the values as a browser shows them, escaped.
TEST_F(frmPageCreaterTest, LoadFromWebsiteReadsPagesAsBrowsersDoAndEmptiesNoBoxUnasked) {
    orvel::test::LocalServer server;
    ASSERT_TRUE(orvel::test::startScriptedHttpServer(server)) << server.errorString().toStdString();
    using namespace orvel::test;
    open();
    newPage("web");
    for (const FilledPage& c : filledPages()) {
        SCOPED_TRACE(c.name);
        // The boxes get known values before every page. A field the page lacks then shows whether
        // its old value was kept, with nothing left over from the page before.
        m_window->txtTitle->setText(kOldTitle);
        m_window->txtKeyword->setText(kOldKeywords);
        m_window->txtDescription->setPlainText(kOldDescription);
        // The page travels inside the address and the server sends it back as the reply.
        // Percent-encoding carries its bytes unchanged, byte-order marks included.
        const QString address = QStringLiteral("http://127.0.0.1:%1/reply?status=200&body=").arg(server.port()) +
                                QString::fromLatin1(c.body.toPercentEncoding());
        // An answer is queued just for the pages that raise a dialog. One too many would never be
        // taken, and the wait for an empty queue would run out.
        if (!c.lacking.isEmpty())
            DialogSeam::queueButton(vbNo);
        if (c.unreadable)
            DialogSeam::queueButton(vbOK);
        // Without this, the "hide" of the previous fetch would end the wait below at once.
        m_host->progress.clear();
        m_window->cboLinkedURL->setEditText(address);
        m_window->cmdFromWebSite->click();
        ASSERT_TRUE(waitUntil([&] { return m_host->progress.contains("hide"); }, 30000));
        // The end of the progress display does not prove that the question was answered, so the
        // queue is waited for as well, and the events still pending then run before the boxes are
        // read.
        ASSERT_TRUE(waitUntil([] { return DialogSeam::pendingAnswers() == 0; }, 30000));
        QCoreApplication::processEvents();
        EXPECT_EQ(m_window->txtTitle->text(), c.title.toHtmlEscaped());
        EXPECT_EQ(m_window->txtKeyword->text(), c.keywords.toHtmlEscaped());
        // toPlainText would turn a non-breaking space into an ordinary one, so the descriptions
        // are compared through typedText.
        EXPECT_EQ(platform::ui::typedText(m_window->txtDescription), c.description.toHtmlEscaped());
        const ShownDialog said = DialogSeam::lastShown();
        if (!c.lacking.isEmpty()) {
            EXPECT_EQ(said.text, "The page '" + address + "' has no " + c.lacking +
                                     ".\r\n\r\nDo you want to empty these boxes? No keeps what they hold.");
            // With No as the default button, pressing Enter without reading keeps what the boxes
            // hold.
            EXPECT_EQ(said.defaultButton, vbNo);
        } else if (c.unreadable) {
            EXPECT_EQ(said.text, "The page '" + address +
                                     "' cannot be read: it is not a text page (UTF-16 text needs its byte-order "
                                     "mark). Nothing was filled.");
        }
    }
    // Yes empties the boxes of the fields the page lacks.
    DialogSeam::queueButton(vbYes);
    // The body decodes to a page with the title "T" and nothing else, so keywords and description
    // are lacking and the Yes empties both.
    m_window->cboLinkedURL->setEditText(
        QStringLiteral("http://127.0.0.1:%1/reply?status=200&body=%3Ctitle%3ET%3C%2Ftitle%3E").arg(server.port()));
    m_window->cmdFromWebSite->click();
    ASSERT_TRUE(waitUntil([] { return DialogSeam::pendingAnswers() == 0; }, 30000));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_window->txtTitle->text(), "T");
    EXPECT_EQ(m_window->txtKeyword->text(), "");
    EXPECT_EQ(m_window->txtDescription->toPlainText(), "");
}

// A fetched page declaring a character set the text table does not read fills nothing, its body neither, and
// says which set it is; a Western or UTF-8 page, or one declaring only in a comment, fills.
TEST_F(frmPageCreaterTest, LoadFromWebsiteOfAPageInACharsetNotReadFillsNothing) {
    orvel::test::LocalServer server;
    ASSERT_TRUE(orvel::test::startScriptedHttpServer(server)) << server.errorString().toStdString();
    using namespace orvel::test;
    open();
    newPage("web");
    for (const DeclaredCharsetPage& c : declaredCharsetPages()) {
        SCOPED_TRACE(c.name);
        m_window->txtTitle->setText(kOldTitle);
        m_window->txtKeyword->setText(kOldKeywords);
        m_window->txtDescription->setPlainText(kOldDescription);
        m_window->txtBody->setPlainText("old body");
        // Clears the dialogs shown so far, the name box of New among them, so the counts below
        // speak of this page alone.
        DialogSeam::reset();
        const QString address = QStringLiteral("http://127.0.0.1:%1/reply?status=200&body=").arg(server.port()) +
                                QString::fromLatin1(c.body.toPercentEncoding());
        // Pages that are refused raise one message; the others must fill without a dialog.
        if (!c.refused.isEmpty())
            DialogSeam::queueButton(vbOK);
        m_host->progress.clear();
        m_window->cboLinkedURL->setEditText(address);
        m_window->cmdFromWebSite->click();
        ASSERT_TRUE(waitUntil([&] { return m_host->progress.contains("hide"); }, 30000));
        EXPECT_TRUE(waitUntil([] { return DialogSeam::pendingAnswers() == 0; }, 30000));
        QCoreApplication::processEvents();
        EXPECT_EQ(m_window->txtTitle->text(), c.title.toHtmlEscaped());
        EXPECT_EQ(m_window->txtKeyword->text(), c.keywords.toHtmlEscaped());
        EXPECT_EQ(platform::ui::typedText(m_window->txtDescription), c.description.toHtmlEscaped());
        // The body is checked as well because it is not among the fields a page may lack: an
        // accepted page replaces it with "x", a refused one leaves it.
        EXPECT_EQ(platform::ui::typedText(m_window->txtBody), QString(c.refused.isEmpty() ? "x" : "old body"));
        if (c.refused.isEmpty()) {
            EXPECT_TRUE(DialogSeam::shown().isEmpty());
        } else {
            ASSERT_EQ(DialogSeam::shown().size(), 1);
            EXPECT_EQ(DialogSeam::lastShown().text, charsetRefusal("'" + address + "'", c.refused));
            EXPECT_EQ(DialogSeam::lastShown().icon, MsgBoxIcon::Exclamation);
        }
    }
}

// A fetch from the web site fills the page it was asked for. When the user has gone to another page while
// the reply is held, nothing is filled, neither the page shown nor the one left, and the status line says so.
TEST_F(frmPageCreaterTest, AFetchedPageFillsOnlyThePageItWasAskedFor) {
    // A loopback server that holds its reply until the test releases it.
    QTcpServer server;
    // No port is given, so the system picks a free one, and the test asks for its number when it
    // builds the address.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // A QPointer turns null when the socket is destroyed, so it cannot go on pointing at a
    // connection from an earlier fetch.
    QPointer<QTcpSocket> held;
    QByteArray request;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        held = server.nextPendingConnection();
        QObject::connect(held, &QTcpSocket::readyRead, [&] { request += held->readAll(); });
    });
    const QByteArray body = "<html><head><title>Fetched</title><meta name=\"keywords\" content=\"k1\"></head>"
                            "<body>Fetched body</body></html>";
    // Sends the whole reply and closes. Content-Length lets the client know the page is complete
    // without having to wait for the closing.
    const auto release = [&] {
        held->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\n\r\n" + body);
        held->disconnectFromHost();
    };

    open();
    newPage("first");
    fill();
    newPage("second");
    m_window->txtTitle->setText("Second title");
    const auto show = [&](const char* page) {
        m_window->cboName->setCurrentIndex(m_window->cboName->findText(page));
        emit m_window->cboName->activated(m_window->cboName->currentIndex());
    };
    show("first");
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
    m_window->cboLinkedURL->setEditText(url);
    m_window->cmdFromWebSite->click();
    // The blank line ends the request's headers, so from here on the fetch is under way and
    // waiting for a reply.
    ASSERT_TRUE(waitUntil([&] { return request.contains("\r\n\r\n"); }, 30000));
    // The page changes between question and answer, so the reply finds another page shown than the
    // one that asked.
    show("second");
    release();
    const QString said = "The page fetched from " + url +
                         " was for the page first of Site, which is no longer "
                         "shown: nothing was filled.";
    EXPECT_TRUE(waitUntil([&] { return m_host->statusTexts.contains(said); }, 30000))
        << m_host->statusTexts.join(" | ").toStdString();
    // The page now shown keeps its title and empty body; the checks after the next switch show
    // that "first" was not filled behind the user's back either.
    EXPECT_EQ(m_window->txtTitle->text(), "Second title");
    EXPECT_EQ(m_window->txtBody->toPlainText(), ""); // a new page begins cleared
    show("first");
    EXPECT_EQ(m_window->txtTitle->text().trimmed(), "My title");
    EXPECT_EQ(m_window->txtBody->toPlainText(), "Line one\nLine two");
    EXPECT_EQ(m_window->pages().item("second").Title(), "Second title");

    // Asked and answered on the page shown, the reply fills it.
    request.clear();
    // The address typed for "first" came back with the page, so the second fetch needs no typing.
    m_window->cmdFromWebSite->click();
    ASSERT_TRUE(waitUntil([&] { return request.contains("\r\n\r\n"); }, 30000));
    release();
    ASSERT_TRUE(waitUntil([&] { return m_window->txtTitle->text() == "Fetched"; }, 30000));
    EXPECT_EQ(m_window->txtBody->toPlainText(), "Fetched body");
}

// The user leaves the profile while the page is fetched and comes back to it (a new record of it, as the
// main window gives): the reply fills the page it was asked for, which is shown, without a word of a page
// no longer shown.
TEST_F(frmPageCreaterTest, AFetchedPageFillsThePageOfAProfileTheUserCameBackTo) {
    orvel::test::LocalServer server;
    ASSERT_TRUE(orvel::test::startScriptedHttpServer(server)) << server.errorString().toStdString();
    open();
    newPage("first");
    fill();
    // The server keeps this reply back under the name "back" until /release is asked for that
    // name, so the test decides when it arrives.
    const QString url = QStringLiteral("http://127.0.0.1:%1/reply?hold=back&body=").arg(server.port()) +
                        QString::fromLatin1(QUrl::toPercentEncoding("<html><head><title>Fetched</title></head>"
                                                                    "<body>Fetched body</body></html>"));
    m_window->cboLinkedURL->setEditText(url);
    m_window->cmdFromWebSite->click();
    // The profile is left only after the server has the request, or the fetch might not have
    // started when the page changes.
    ASSERT_TRUE(waitUntil([&] { return orvel::test::serverRequests(server.port()).size() == 1; }, 30000));
    // Each call makes a new profile object, so the page can be recognised by its project, site and
    // name but not by the object that was there when the fetch began.
    open("Proj", "Other");
    open();
    m_window->cboName->setCurrentIndex(m_window->cboName->findText("first"));
    emit m_window->cboName->activated(m_window->cboName->currentIndex());
    ASSERT_EQ(m_window->cboName->currentText(), "first");
    // Checking the answer proves that a held reply was found and let go; otherwise a misspelt name
    // would show up only as a wait that runs out.
    ASSERT_EQ(orvel::test::serverGet(server.port(), "/release?name=back"), "released");
    ASSERT_TRUE(waitUntil([&] { return m_window->txtTitle->text() == "Fetched"; }, 30000))
        << m_host->statusTexts.join(" | ").toStdString();
    EXPECT_EQ(m_window->txtBody->toPlainText(), "Fetched body");
    // A passing "no longer shown" text in the status line would be wrong as well, so the whole
    // history is searched and not just the last text.
    for (const QString& said : m_host->statusTexts)
        EXPECT_FALSE(said.contains("no longer shown")) << said.toStdString();
}

TEST_F(frmPageCreaterTest, TheFTPWindowUploadsACreatedPage) {
    // The grid built below must name the same project and site, since the FTP window finds the
    // upload list through them.
    open("Shop", "Main");
    newPage("upload");
    fill();
    m_window->chkAddToFTP->setChecked(true);
    m_window->cmdCreate->click();
    const QString page = m_out + "/upload.html";
    ASSERT_TRUE(QFileInfo::exists(page));

    const QString home = tempPath("ftphome");
    orvel::test::LocalServer server;
    // The helper has assertions of its own, which would end only the helper. The macro makes such
    // a failure end this test too.
    ASSERT_NO_FATAL_FAILURE(orvel::test::startFtpServerWithAccount(server, home));

    // Builds the outline the FTP window reads its site from: the tab parts the two columns, so
    // "Shop" stands in the first and "Main" in the second, and the row data names the parent.
    OutlineGrid grid;
    grid.setCols(2);
    grid.addItem("Shop\t");
    grid.setRowData(0, "Root");
    grid.addItem("\tMain");
    grid.setRowData(1, "Shop");
    frmFTPClient window(&grid);
    window.show();
    // The login dialog is modal and holds up the Connect click. The timer fires inside the
    // dialog's own event loop and presses its button; if another window is the active one, the
    // cast gives null and nothing is pressed.
    QTimer::singleShot(100, [] {
        if (auto* dialog = qobject_cast<frmFTPLogin*>(QApplication::activeModalWidget()))
            dialog->cmdConnect->click();
    });
    window.tlbFTP->clickByKey("Connect");
    // The logon goes on after the click returns.
    ASSERT_TRUE(waitUntil([&] { return window.client().isLoggedOn(); }, 30000));
    ASSERT_TRUE(waitUntil([&] { return window.lsvRemote->listItems().count() >= 1; }, 30000));
    // One entry, the page Create put on the list. The next line picks it with item(1), as this
    // list counts from 1.
    ASSERT_EQ(window.lvwUploadFiles->listItems().count(), 1);
    window.lvwUploadFiles->listItems().item(1)->setSelected(true);
    window.cmdSendFile_Click();
    // The transfer goes on after the call returns, and picCombo being enabled is taken as its end,
    // so the server's copy is read only then.
    ASSERT_TRUE(waitUntil([&] { return window.picCombo->isEnabled(); }, 30000));
    EXPECT_EQ(readFile(home + "/upload.html"), readFile(page));
}

} // namespace
