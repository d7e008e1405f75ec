/*
 * Drives the profile editor as a user would and checks the boxes it raises, the state of its
 * controls and the bytes it leaves on disk. A test builds profiles with profile(), which reads
 * what is on disk for a project and web site, opens an editor inside a recording host, and hands
 * the profile over with show(). After an edit and SaveProfile(), the result is read back through a
 * fresh profile object or straight from the file, so that nothing is compared with memory alone.
 * Message boxes run through DialogSeam: an answer has to be queued before the call that raises the
 * box, and the fixture fails a test that leaves an answer unused or meets a box it did not queue
 * for. The later tests measure the layout in twips, converting from the pixels of the shown
 * widgets.
 */
#include "vl/projects/frmProfile.h"
#include "vl/projects/frmProfileCategory.h"
#include "vl/projects/frmProfileEngines.h"
#include "vl/projects/frmProfileURLs.h"

#include "platform/ui/DialogSeam.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TabbedDialog.h"
#include "platform/ui/TextLimit.h"
#include "tests/support/DeniedFolder.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/frmPreference.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/clsProfile.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace vl;
using namespace platform;
using namespace platform::ui;

namespace {

// The country list is the names left of "=" before "[Country Code]": United States, Germany and
// Austria. The comment line, the blank line in the middle and the first section header add
// nothing, and the two lines after the code header must not appear as countries again.
constexpr const char* kCountries = "# countries offered\r\n"
                                   "[Country Name]\r\n"
                                   "United States=US\r\n"
                                   "\r\n"
                                   "Germany=DE\r\n"
                                   "Austria=AT\r\n"
                                   "[Country Code]\r\n"
                                   "US=United States\r\n"
                                   "DE=Germany\r\n";

// A stand-in for the main window: what the editor asks of its host, recorded.
class TestHost : public QWidget, public ProfileEditorHost {
public:
    // One entry for each request, in the order they came, so a test can compare the whole list or
    // require it to be empty. hostWindow() leaves no entry.
    QStringList calls;
    void setStatusText(const QString& text) override { calls << "status:" + text; }
    // showProgress(0, 10, 3) is recorded as "progress:0-10@3".
    void showProgress(int minimum, int maximum, int value) override {
        calls << QStringLiteral("progress:%1-%2@%3").arg(minimum).arg(maximum).arg(value);
    }
    void setProgressValue(int value) override { calls << QStringLiteral("value:%1").arg(value); }
    void hideProgress() override { calls << "hide"; }
    // The position is dropped, since it depends on where the window stands on the screen.
    void popupEngineMenu(const QPoint&) override { calls << "menu"; }
    void openSubmission() override { calls << "submission"; }
    QWidget* hostWindow() override { return this; }
};

// The lines of two files that differ, for a failure's message.
std::string differentLines(const QByteArray& a, const QByteArray& b) {
    // Splitting at "\n" leaves a "\r" at the end of each part, so two lines that differ only in
    // their line ending count as different.
    const QList<QByteArray> left = a.split('\n'), right = b.split('\n');
    std::string out;
    // Runs to the end of the longer file. value() gives an empty array past the end of the shorter
    // one, so its missing lines show as an empty side in the message.
    for (qsizetype i = 0; i < qMax(left.size(), right.size()); ++i) {
        const QByteArray l = left.value(i), r = right.value(i);
        // Line numbers count from 1, and each side is cut to 60 bytes to keep the message readable
        // with values of several hundred characters.
        if (l != r)
            out += "line " + std::to_string(i + 1) + ": " + l.left(60).toStdString() + " | " +
                   r.left(60).toStdString() + "\n";
    }
    // Empty when no line differs. The callers stream it after a comparison of the whole files,
    // which is what decides the test.
    return out;
}

// Brings a widget's pixels into twips, so that the layout checks can be written with twips
// constants. At 15 twips to a pixel, 800 pixels are 12000 twips.
int tw(int pixels) {
    return pixelsToTwips(pixels);
}

// Each test starts with empty dialog records and a fresh country file, and gets its editor from
// open(). The helpers work on names alone: two profiles with the same Project and WebSite are
// separate objects over the same file.
class frmProfileTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        DialogSeam::reset();
        // Written before any editor exists, because the editor reads the country file while it is
        // being built. A test that wants other countries has to replace the file before it calls
        // open().
        writeCountries(kCountries);
    }
    void TearDown() override {
        // The host goes first and takes the editor with it, so a box raised while they are
        // destroyed is still seen by the checks below.
        m_host.reset();
        // The opener a test sets may capture that test's local variables, which are gone by now,
        // so it must not outlive the test.
        Help::setOpener({});
        Help::setFolder({});
        // A box for which no answer was queued fails the test here. This is how "asks nothing" is
        // checked throughout: the test simply queues no answer before the call.
        EXPECT_TRUE(DialogSeam::unexpected().isEmpty()) << DialogSeam::unexpected().join("; ").toStdString();
        // The opposite case: an answer left in the queue means that an expected box did not come.
        EXPECT_EQ(DialogSeam::pendingAnswers(), 0);
        DialogSeam::reset();
        CloseLogs();
        OrvelTest::TearDown();
    }

    // WriteOnly truncates, so each call replaces the whole list. The assertion leaves only this
    // helper when it fails, not the test that called it.
    static void writeCountries(const QByteArray& bytes) {
        QFile file(ProgramFolder() + "country.ovs");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The editor inside a shown host window.
    frmProfile* open(const QSize& size = QSize(800, 600)) {
        // A second open() in one test builds the new host and then destroys the old one together
        // with its editor. Pointers to the earlier editor or its controls are dangling from here
        // on.
        m_host = std::make_unique<TestHost>();
        m_host->resize(size);
        // The host owns the editor as its Qt parent, and m_editor only borrows it. Deleting it
        // elsewhere is not needed.
        m_editor = new frmProfile(m_host.get());
        // No layout manager places the editor in the host, so it gets its size here. Later resizes
        // of the editor in the layout tests do not depend on the host's size.
        m_editor->setGeometry(QRect(QPoint(0, 0), size));
        m_host->show();
        return m_editor;
    }

    // The names have to be set before GetSettings(), which uses them to find the file. Without a
    // file the result is a new profile with its starting values; after a save by another object of
    // the same name it holds what that one wrote.
    static std::shared_ptr<clsProfile> profile(const QString& project = "Alpha", const QString& webSite = "Shop") {
        auto result = std::make_shared<clsProfile>();
        result->Project = project;
        result->WebSite = webSite;
        result->GetSettings();
        return result;
    }

    // Hands the editor a profile as the main window does.
    void show(const std::shared_ptr<clsProfile>& edited) {
        // The order matters: setProfile() first writes the pending edits of the profile being
        // left, while the controls still hold them, and Prepare() then fills the controls from the
        // new one.
        m_editor->setProfile(edited);
        m_editor->Prepare();
    }

    // A new object read from disk, so a value that was set in memory but not written shows up as a
    // difference.
    static std::shared_ptr<clsProfile> reread(const std::shared_ptr<clsProfile>& saved) {
        return profile(saved->Project, saved->WebSite);
    }
    // For the default names this is "Projects/Alpha/Shop/Profile.dat" under the program folder.
    // The path is built here independently of clsProfile, so the tests also hold the place of the
    // file fixed.
    static QString profileFile(const std::shared_ptr<clsProfile>& p) {
        return ProgramFolder() + "Projects/" + p->Project + "/" + p->WebSite + "/Profile.dat";
    }
    // What the profile's file holds for `key` of `section`, whole, however long ("<absent>" without it).
    static QString storedValue(const std::shared_ptr<clsProfile>& p, const QString& section, const QString& key) {
        // Reads the raw text instead of going through clsProfile, which cuts values at 559
        // characters and would hide a longer one in the file.
        bool inSection = false;
        for (const QString& line : QString::fromUtf8(readFile(profileFile(p))).split(QStringLiteral("\r\n"))) {
            // A header switches the search on or off, so the same key in another section is not
            // taken. Section and key are compared with their letter case: the postcode is stored
            // under "postcode", not "Postcode".
            if (line.startsWith(u'['))
                inSection = line == "[" + section + "]";
            else if (inSection && line.startsWith(key + "="))
                return line.mid(key.size() + 1);
        }
        // Keeps a missing key apart from one that is present with an empty value, which gives an
        // empty string.
        return QStringLiteral("<absent>");
    }
    // Writes `bytes` as the profile's file, as a hand or an older build wrote it.
    static void placeProfileFile(const std::shared_ptr<clsProfile>& p, const QByteArray& bytes) {
        // A profile that was not saved yet has no folder, and opening a file for writing does not
        // create one.
        QDir().mkpath(QFileInfo(profileFile(p)).path());
        QFile file(profileFile(p));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Empty when nothing has been logged, so callers can search the text without checking for the
    // file.
    static QString errorLog() {
        return QFileInfo::exists(ErrorLogPath()) ? QString::fromLatin1(readFile(ErrorLogPath())) : QString();
    }

    // Owns the host window and, through Qt's parent relation, the editor.
    std::unique_ptr<TestHost> m_host;
    // Valid from open() until the next open() or TearDown().
    frmProfile* m_editor = nullptr;
};

// A new profile holds no web type, language or country: the lists show no entry rather than one the user
// never chose.
TEST_F(frmProfileTest, NewProfileShowsNoListEntryAndIsNotDirty) {
    frmProfile* editor = open();
    show(profile());
    // An index of -1 together with an empty text shows that nothing is selected. Checking the text
    // alone would let a selected blank entry pass.
    for (QComboBox* list : {editor->cboWebType, editor->cboLanguage, editor->cboCountry}) {
        EXPECT_EQ(list->currentIndex(), -1) << list->objectName().toStdString();
        EXPECT_EQ(list->currentText(), "") << list->objectName().toStdString();
    }
    EXPECT_EQ(editor->txtLogoURL->text(), "http://");
    EXPECT_EQ(editor->lblFormTitle->text(), "Web Site Profile - Shop");
    EXPECT_EQ(editor->windowTitle(), "Web Site Profile");
    EXPECT_FALSE(editor->Dirty());
    // Neither report box is ticked in a new profile, so the mail fields are disabled.
    EXPECT_FALSE(editor->txtSendTo->isEnabled());
    EXPECT_EQ(characterLimit(editor->txtPassword), 10);
    EXPECT_EQ(editor->txtPassword->echoMode(), QLineEdit::Password);

    // The entries are collected in order, because the tests further down choose them by index: web
    // type 3 is "General", language 2 is "French" and country 1 is "Germany".
    QStringList webTypes, languages, countries, links;
    for (int i = 0; i < editor->cboWebType->count(); ++i)
        webTypes << editor->cboWebType->itemText(i);
    for (int i = 0; i < editor->cboLanguage->count(); ++i)
        languages << editor->cboLanguage->itemText(i);
    for (int i = 0; i < editor->cboCountry->count(); ++i)
        countries << editor->cboCountry->itemText(i);
    for (int i = 0; i < editor->cboLinks->count(); ++i)
        links << editor->cboLinks->itemText(i);
    EXPECT_EQ(webTypes, (QStringList{"Commercial Site", "Personal Site", "Adult Only Site", "General"}));
    EXPECT_EQ(languages,
              (QStringList{"English", "German", "French", "Italian", "Spanish", "Japanese", "Chinese", "Others"}));
    EXPECT_EQ(countries, (QStringList{"United States", "Germany", "Austria"}));
    EXPECT_EQ(links, (QStringList{"10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}));
}

TEST_F(frmProfileTest, EveryFieldGoesToTheProfileFilesAndComesBack) {
    // Saved first in another letter case than the lists use, to show that stored values are
    // matched to list entries regardless of case.
    auto stored = profile();
    stored->Title = "Old";
    stored->WebType = "personal SITE"; // other letter case than the list
    stored->Language = "GERMAN";
    stored->Country = "austria";
    stored->SaveSettings();

    frmProfile* editor = open();
    auto edited = profile();
    show(edited);
    EXPECT_EQ(editor->cboWebType->currentText(), "Personal Site");
    EXPECT_EQ(editor->cboLanguage->currentText(), "German");
    EXPECT_EQ(editor->cboCountry->currentText(), "Austria");

    editor->txtSiteTitle->setText("Fine Shop");
    editor->txtKeywords->setPlainText(QStringLiteral(u"shoes,\u00A0boots")); // a non-breaking space stays one
    editor->txtDescription->setPlainText("All about shoes");
    // Index 3 is "General", index 2 of the languages below is "French", and country 1 is
    // "Germany". These texts, not the indexes, are expected in the file.
    editor->cboWebType->setCurrentIndex(3);
    editor->cboLanguage->setCurrentIndex(2);
    editor->txtName->setText("Ann Example");
    editor->txtEmail->setText("ann@example.org");
    editor->txtCompany->setText("Example Ltd");
    editor->txtAddress->setText("1 Main Street");
    editor->txtCity->setText("Springfield");
    editor->txtState->setText("IL");
    editor->txtPostcode->setText("62701");
    editor->cboCountry->setCurrentIndex(1);
    editor->txtPhone->setText("555-0100");
    editor->txtFax->setText("555-0101");
    editor->txtPassword->setText("secret");
    editor->chkRankingReport->setChecked(true);
    editor->txtSendTo->setText("boss@example.org");
    editor->txtSubject->setText("Report");
    editor->txtCC->setText("me@example.org");
    // 25 is not among the offered 10, 20 and so on up to 100: the box takes a typed number as
    // well.
    editor->cboLinks->setCurrentText("25");
    editor->txtLogoURL->setText("www.example.org/logo.gif");
    editor->SaveProfile();
    EXPECT_FALSE(editor->Dirty());
    EXPECT_TRUE(QFileInfo::exists(profileFile(edited)));
    // One save writes two files side by side, the profile itself and "eng.dat".
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(profileFile(edited)).path() + "/eng.dat"));

    auto back = reread(edited);
    EXPECT_EQ(back->Title, "Fine Shop");
    EXPECT_EQ(back->Keywords, QStringLiteral(u"shoes,\u00A0boots"));
    EXPECT_EQ(back->Description, "All about shoes");
    EXPECT_EQ(back->WebType, "General");
    EXPECT_EQ(back->Language, "French");
    EXPECT_EQ(back->ContactName, "Ann Example");
    EXPECT_EQ(back->Email, "ann@example.org");
    EXPECT_EQ(back->Company, "Example Ltd");
    EXPECT_EQ(back->Address, "1 Main Street");
    EXPECT_EQ(back->City, "Springfield");
    EXPECT_EQ(back->State, "IL");
    EXPECT_EQ(back->Postcode, "62701");
    EXPECT_EQ(back->Country, "Germany");
    EXPECT_EQ(back->Phone, "555-0100");
    EXPECT_EQ(back->Fax, "555-0101");
    EXPECT_EQ(back->Password, "secret");
    // Only the ranking box was ticked, so the two report flags must come back different. One
    // stored in place of the other would fail here.
    EXPECT_EQ(back->SubmitReport, 0);
    EXPECT_EQ(back->RankingReport, 1);
    EXPECT_EQ(back->SentTo, "boss@example.org");
    EXPECT_EQ(back->Subject, "Report");
    EXPECT_EQ(back->CC, "me@example.org");
    EXPECT_EQ(back->NumLinks, 25);
    EXPECT_EQ(back->LogoURL, "http://www.example.org/logo.gif");

    // Shown again, the window holds what was saved.
    show(back);
    // The controls still held the typed values before show(back), so the entries that prove the
    // reading are those the save changed or that depend on it, such as the enabled mail field.
    EXPECT_EQ(editor->txtSiteTitle->text(), "Fine Shop");
    EXPECT_EQ(editor->cboCountry->currentText(), "Germany");
    EXPECT_EQ(editor->cboLinks->currentText(), "25");
    EXPECT_TRUE(editor->chkRankingReport->isChecked());
    EXPECT_TRUE(editor->txtSendTo->isEnabled());
    EXPECT_EQ(editor->txtPassword->text(), "secret");
}

TEST_F(frmProfileTest, EveryEditMarksTheProfileChanged) {
    frmProfile* editor = open();
    // One entry for each way of changing a control. They are kept as functions because each has to
    // run after a profile has been shown afresh. cboLinks appears twice, since choosing an entry
    // and typing a number are separate paths.
    const std::vector<std::pair<const char*, std::function<void()>>> edits{
        {"txtSiteTitle", [editor] { editor->txtSiteTitle->setText("x"); }},
        {"txtKeywords", [editor] { editor->txtKeywords->setPlainText("x"); }},
        {"txtDescription", [editor] { editor->txtDescription->setPlainText("x"); }},
        {"txtName", [editor] { editor->txtName->setText("x"); }},
        {"txtEmail", [editor] { editor->txtEmail->setText("x"); }},
        {"txtCompany", [editor] { editor->txtCompany->setText("x"); }},
        {"txtAddress", [editor] { editor->txtAddress->setText("x"); }},
        {"txtCity", [editor] { editor->txtCity->setText("x"); }},
        {"txtState", [editor] { editor->txtState->setText("x"); }},
        {"txtPostcode", [editor] { editor->txtPostcode->setText("x"); }},
        {"txtPhone", [editor] { editor->txtPhone->setText("x"); }},
        {"txtFax", [editor] { editor->txtFax->setText("x"); }},
        {"txtPassword", [editor] { editor->txtPassword->setText("x"); }},
        {"txtSendTo", [editor] { editor->txtSendTo->setText("x"); }},
        {"txtSubject", [editor] { editor->txtSubject->setText("x"); }},
        {"txtCC", [editor] { editor->txtCC->setText("x"); }},
        {"txtLogoURL", [editor] { editor->txtLogoURL->setText("x"); }},
        {"cboWebType", [editor] { editor->cboWebType->setCurrentIndex(1); }},
        {"cboLanguage", [editor] { editor->cboLanguage->setCurrentIndex(1); }},
        {"cboCountry", [editor] { editor->cboCountry->setCurrentIndex(1); }},
        {"cboLinks chosen", [editor] { editor->cboLinks->setCurrentIndex(4); }},
        {"cboLinks typed", [editor] { editor->cboLinks->setEditText("35"); }},
        {"chkSubmitReport", [editor] { editor->chkSubmitReport->setChecked(true); }},
        {"chkRankingReport", [editor] { editor->chkRankingReport->setChecked(true); }},
    };
    for (const auto& [name, edit] : edits) {
        // Filling the controls changes their contents too. The assertion below shows that
        // Prepare() leaves the profile unmarked, without which the check after the edit would
        // prove nothing.
        show(profile());
        ASSERT_FALSE(editor->Dirty()) << name;
        edit();
        EXPECT_TRUE(editor->Dirty()) << name;
        // With the mark left on, the next setProfile() would write this edit to the file, and the
        // following case would start from a stored profile instead of a new one.
        editor->setDirty(false); // nothing to save between the cases
    }
}

TEST_F(frmProfileTest, KeywordsAndDescriptionKeepTheirMaximumLength) {
    frmProfile* editor = open();
    show(profile());
    // The first box is filled by key strokes and the second by code, so the limit is shown to hold
    // on both paths: 205 typed characters leave 200, and 260 set at once leave 250.
    editor->txtKeywords->setFocus();
    QTest::keyClicks(editor->txtKeywords, QString(205, QLatin1Char('k')));
    EXPECT_EQ(editor->txtKeywords->toPlainText().size(), 200);
    editor->txtDescription->setPlainText(QString(260, QLatin1Char('d')));
    EXPECT_EQ(editor->txtDescription->toPlainText().size(), 250);
}

// The fields stored as one value of "Profile.dat" take no more than the file reads back (559 characters),
// so what they hold is saved and read back whole.
TEST_F(frmProfileTest, SingleValueFieldsTakeNoMoreThanTheFileReadsBack) {
    frmProfile* editor = open();
    auto edited = profile();
    show(edited);
    const QString longest = "http://" + QString(552, u'v');
    // Pairs a box with the member of clsProfile it is saved to, so one loop can fill the boxes and
    // another can check what came back.
    struct Field {
        QLineEdit* box;
        QString clsProfile::*stored;
    };
    const Field fields[] = {
        {editor->txtSiteTitle, &clsProfile::Title}, {editor->txtName, &clsProfile::ContactName},
        {editor->txtEmail, &clsProfile::Email},     {editor->txtCompany, &clsProfile::Company},
        {editor->txtAddress, &clsProfile::Address}, {editor->txtCity, &clsProfile::City},
        {editor->txtState, &clsProfile::State},     {editor->txtPostcode, &clsProfile::Postcode},
        {editor->txtPhone, &clsProfile::Phone},     {editor->txtFax, &clsProfile::Fax},
        {editor->txtSendTo, &clsProfile::SentTo},   {editor->txtSubject, &clsProfile::Subject},
        {editor->txtCC, &clsProfile::CC},           {editor->txtLogoURL, &clsProfile::LogoURL},
    };
    for (const Field& field : fields) {
        SCOPED_TRACE(field.box->objectName().toStdString());
        EXPECT_EQ(characterLimit(field.box), 559);
        // 561 characters are offered and the last two must be dropped. The letters "ww" differ
        // from the rest, so a box that cut the start instead of the end would be noticed.
        field.box->setText(longest + "ww");
        EXPECT_EQ(field.box->text(), longest);
    }
    editor->SaveProfile();
    ASSERT_FALSE(editor->Dirty());
    const auto saved = reread(edited);
    for (const Field& field : fields)
        EXPECT_EQ((*saved).*field.stored, longest) << field.box->objectName().toStdString();
    // Nothing was cut on reading, so the saved values lie within what the reader takes.
    EXPECT_TRUE(saved->ValuesCutOnReading().isEmpty());
    // Read back, a longer value would look the same: the file itself holds exactly what the box showed.
    const QString keys[][2] = {{"Web Site Info", "Title"},
                               {"Contact Details", "ContactName"},
                               {"Contact Details", "Email"},
                               {"Contact Details", "Company"},
                               {"Contact Details", "Address"},
                               {"Contact Details", "City"},
                               {"Contact Details", "State"},
                               {"Contact Details", "postcode"},
                               {"Contact Details", "Phone"},
                               {"Contact Details", "Fax"},
                               {"Report", "SentTo"},
                               {"Report", "Subject"},
                               {"Report", "CC"},
                               {"Web Site Info", "LogoURL"}};
    // Compares the raw lines of the file. If the boxes had let 561 characters through, reading
    // them back would have cut them to 559 and the check above would still pass.
    for (const auto& [section, key] : keys)
        EXPECT_EQ(storedValue(edited, section, key), longest) << key.toStdString();
}

// Every box counts characters as "Profile.dat" reads them back: emoji and CJK beyond the Basic Multilingual
// Plane, pasted at the box's limit, are kept and saved whole; past it the box keeps its limit of whole
// characters, and a letter whose combining mark would lie past it is left out with the mark. The file holds
// exactly what each box shows, with no "?" for a character the user gave.
TEST_F(frmProfileTest, BoxesKeepWholeCharactersUpToTheirLimitsAndSaveThemByteForByte) {
    // Both characters lie outside the Basic Multilingual Plane: each is one character to the user
    // but two QChar units in a QString and four bytes in UTF-8. Counting QString::size() would
    // halve the room and could split a pair.
    const QString emoji = QStringLiteral(u"😀"), cjk = QStringLiteral(u"\U00020000");
    // Two characters, "e" and a combining accent, that are shown as one letter.
    const QString accented = QStringLiteral(u"e\u0301");
    // Both functions get the limit of the box being filled, so the same case tests a box of 10
    // characters and one of 559.
    struct Value {
        const char* name;
        std::function<QString(int)> typed; // for a box of this limit
        std::function<QString(int)> kept;
    };
    // With a limit of 10, the mark "at the limit" follows 8 letters and an "e" and makes 10, so
    // all of it stays. "Past the limit" has 9 letters, "e" and the mark, 11 in all: cutting after
    // the tenth would keep the "e" without its accent, so only the 9 letters are kept.
    const Value values[] = {
        {"emoji at the limit", [&](int n) { return emoji.repeated(n); }, [&](int n) { return emoji.repeated(n); }},
        {"emoji past the limit", [&](int n) { return emoji.repeated(n + 1); },
         [&](int n) { return emoji.repeated(n); }},
        {"CJK at the limit", [&](int n) { return cjk.repeated(n); }, [&](int n) { return cjk.repeated(n); }},
        {"CJK past the limit", [&](int n) { return cjk.repeated(n + 3); }, [&](int n) { return cjk.repeated(n); }},
        {"letters and an emoji at the limit", [&](int n) { return QString(n - 1, u'a') + emoji; },
         [&](int n) { return QString(n - 1, u'a') + emoji; }},
        {"letters and an emoji past the limit", [&](int n) { return QString(n, u'a') + emoji; },
         [&](int n) { return QString(n, u'a'); }},
        {"a combining mark at the limit", [&](int n) { return QString(n - 2, u'a') + accented; },
         [&](int n) { return QString(n - 2, u'a') + accented; }},
        {"a combining mark past the limit", [&](int n) { return QString(n - 1, u'a') + accented; },
         [&](int n) { return QString(n - 1, u'a'); }},
    };
    frmProfile* editor = open();
    // A box with the place of its value in the file and its limit counted in characters.
    struct Box {
        QWidget* box;
        const char* section;
        const char* key;
        int limit;
    };
    const Box boxes[] = {
        {editor->txtSiteTitle, "Web Site Info", "Title", 559},
        {editor->txtKeywords, "Web Site Info", "Keywords", 200},
        {editor->txtDescription, "Web Site Info", "Description", 250},
        {editor->txtName, "Contact Details", "ContactName", 559},
        {editor->txtEmail, "Contact Details", "Email", 559},
        {editor->txtCompany, "Contact Details", "Company", 559},
        {editor->txtAddress, "Contact Details", "Address", 559},
        {editor->txtCity, "Contact Details", "City", 559},
        {editor->txtState, "Contact Details", "State", 559},
        {editor->txtPostcode, "Contact Details", "postcode", 559},
        {editor->txtPhone, "Contact Details", "Phone", 559},
        {editor->txtFax, "Contact Details", "Fax", 559},
        {editor->txtSendTo, "Report", "SentTo", 559},
        {editor->txtSubject, "Report", "Subject", 559},
        {editor->txtCC, "Report", "CC", 559},
        {editor->txtPassword, "Contact Details", "Password", 10},
    };
    auto edited = profile();
    edited->NumLinks = 10;
    show(edited);
    // Enables the mail boxes for the pastes below. Ticking it from code raises no notice about the
    // mail server.
    editor->chkSubmitReport->setChecked(true);
    for (const Value& value : values) {
        SCOPED_TRACE(value.name);
        // Pasted, as a user fills a box with a long value.
        for (const Box& b : boxes) {
            // The value goes through the clipboard and paste(), the path a user's input takes, and
            // not through setText().
            QApplication::clipboard()->setText(value.typed(b.limit));
            // The single-line and multi-line boxes share no Qt base class with paste() and a text
            // getter, hence the two branches. clear() comes first in both, since paste() inserts
            // into what the box already holds.
            if (auto* line = qobject_cast<QLineEdit*>(b.box)) {
                line->clear();
                line->paste();
                EXPECT_EQ(line->text(), value.kept(b.limit)) << b.key;
            } else {
                auto* area = qobject_cast<QPlainTextEdit*>(b.box);
                area->clear();
                area->paste();
                EXPECT_EQ(area->toPlainText(), value.kept(b.limit)) << b.key;
            }
        }
        editor->SaveProfile();
        ASSERT_FALSE(editor->Dirty());
        const QByteArray file = readFile(profileFile(edited));
        // The pattern starts and ends with a line break, so it matches the complete line. A value
        // that is longer or shorter than expected fails, and so does a "?" written in place of a
        // character.
        for (const Box& b : boxes) {
            if (qstrcmp(b.key, "Password") == 0)
                continue; // stored protected
            EXPECT_TRUE(file.contains("\r\n" + QByteArray(b.key) + "=" + value.kept(b.limit).toUtf8() + "\r\n"))
                << b.key;
        }
        const auto back = reread(edited);
        // The password's line cannot be compared as text, so it is checked after reading: 10
        // characters kept, whichever kind they are.
        EXPECT_EQ(back->Password, value.kept(10));
        EXPECT_TRUE(back->CutOnReading().isEmpty());
        // Shown again and saved, nothing is asked and nothing changes (the password is protected anew).
        show(back);
        // Nothing was edited since the profile was shown, so the mark is set by hand to give the
        // save something to do.
        editor->setDirty(true);
        editor->SaveProfile();
        // Cuts the password's line out of the file before the comparison. For
        // "A=1\r\nPassword=zz\r\nB=2" the match is at 3, the next line break, searched from 5, is
        // at 16, and removing 13 bytes leaves "A=1\r\nB=2". Searching from the match itself would
        // find the same break again and remove nothing.
        const auto withoutPassword = [](QByteArray bytes) {
            const qsizetype at = bytes.indexOf("\r\nPassword=");
            return at < 0 ? bytes : bytes.remove(at, bytes.indexOf("\r\n", at + 2) - at);
        };
        const QByteArray again = readFile(profileFile(edited));
        EXPECT_EQ(withoutPassword(again), withoutPassword(file)) << differentLines(again, file);
    }
}

// Values of the file that fit counted in characters are shown and saved whole, without a question: a
// title of 300 emoji, a company of 558 letters and an emoji, keywords of 199 letters and an emoji, a
// description of 150 emoji.
TEST_F(frmProfileTest, ValuesOfTheFileThatFitInCharactersStayWholeWithoutAQuestion) {
    const QString emoji = QStringLiteral(u"😀"), cjk = QStringLiteral(u"\U00020000");
    // The lengths are chosen so that counting QChar units would go wrong: the title has 300
    // characters but 600 units, and the company 559 characters but 560 units, against a limit of
    // 559.
    const QString title = emoji.repeated(300), company = QString(558, u'a') + emoji;
    // The keywords have 200 characters in 201 units, exactly at their limit; the description has
    // 150 characters in 300 units, over 250 only if units were counted.
    const QString keywords = QString(199, u'a') + cjk, description = emoji.repeated(150);
    const QByteArray fixture = "[Web Site Info]\r\nTitle=" + title.toUtf8() + "\r\nKeywords=" + keywords.toUtf8() +
                               "\r\nDescription=" + description.toUtf8() +
                               "\r\n\r\n[Contact Details]\r\nCompany=" + company.toUtf8() + "\r\nCity=Old\r\n";
    // This first object only supplies the names for the path. It has to be replaced after the file
    // is placed, since reading takes place in profile().
    auto edited = profile();
    placeProfileFile(edited, fixture);
    edited = profile();
    EXPECT_TRUE(edited->CutOnReading().isEmpty());
    frmProfile* editor = open();
    show(edited);
    EXPECT_EQ(editor->txtSiteTitle->text(), title);
    EXPECT_EQ(editor->txtKeywords->toPlainText(), keywords);
    EXPECT_EQ(editor->txtDescription->toPlainText(), description);
    EXPECT_EQ(editor->txtCompany->text(), company);
    // Another field is edited, so the long values are written again without having been touched in
    // their boxes.
    editor->txtCity->setText("New");
    editor->SaveProfile(); // a question would be an unexpected box
    ASSERT_FALSE(editor->Dirty());
    const QByteArray file = readFile(profileFile(edited));
    // The four long values must stand in the file as complete lines, as they did before the save.
    for (const auto& [key, value] : std::initializer_list<std::pair<QByteArray, QString>>{
             {"Title", title}, {"Keywords", keywords}, {"Description", description}, {"Company", company}})
        EXPECT_TRUE(file.contains("\r\n" + key + "=" + value.toUtf8() + "\r\n")) << key.constData();
    EXPECT_TRUE(file.contains("\r\nCity=New\r\n"));
}

// An import counts as the boxes and the file do: values of emoji and CJK beyond the Basic Multilingual Plane
// at their limits come in whole and stay whole through the editor's save; past them they are cut between two
// characters (a letter kept with its combining mark or left out with it) and named with what they keep.
TEST_F(frmProfileTest, ImportedValuesBeyondTheBasicPlaneKeepTheirLengthThroughTheEditor) {
    const QString emoji = QStringLiteral(u"😀"), cjk = QStringLiteral(u"\U00020000");
    const QString accented = QStringLiteral(u"e\u0301");
    // At the limits exactly: 559 characters for the title, 200 for the keywords and, below, 249
    // letters and one emoji for the description's 250.
    const QString title = emoji.repeated(559), keywords = cjk.repeated(200);
    const QString description = QString(249, u'd') + emoji;
    // The company is 3 characters too long and is cut to 559. The address has 558 letters, an "e"
    // and its mark, 560 in all: a cut at 559 would part the "e" from its mark, so both go and 558
    // remain.
    const QString company = emoji.repeated(562), address = QString(558, u'a') + accented;
    writeFile("site.txt", ("Title: " + title + "\r\nKeywords: " + keywords + "\r\nDescription: " + description +
                           "\r\nCompany: " + company + "\r\nAddress: " + address + "\r\nCity: Old\r\n")
                              .toUtf8());
    auto imported = profile();
    imported->NumLinks = 10;
    // The box that names the cut values comes up during the import, so its answer must be waiting
    // already.
    DialogSeam::queueButton(vbOK);
    imported->SetWebFormProfile(tempPath("site.txt"));
    // Only the two values that were too long are named. The title, keywords and description, which
    // fill their limits exactly, must not appear.
    EXPECT_EQ(DialogSeam::lastShown().text, "2 values were longer than the profile holds:\r\n\r\n"
                                            "Company: cut to 559 of its 562 characters\r\n"
                                            "Address: cut to 558 of its 560 characters");
    ASSERT_TRUE(imported->SaveSettings());
    const QByteArray saved = readFile(profileFile(imported));
    const QList<QPair<QByteArray, QString>> kept{{"Title", title},
                                                 {"Keywords", keywords},
                                                 {"Description", description},
                                                 {"Company", emoji.repeated(559)},
                                                 {"Address", QString(558, u'a')}};
    for (const auto& [key, value] : kept)
        EXPECT_TRUE(saved.contains("\r\n" + key + "=" + value.toUtf8() + "\r\n")) << key.constData();

    // The second half takes the imported file through the editor, where the boxes apply their own
    // limits.
    frmProfile* editor = open();
    show(reread(imported));
    EXPECT_EQ(editor->txtSiteTitle->text(), title);
    EXPECT_EQ(editor->txtKeywords->toPlainText(), keywords);
    EXPECT_EQ(editor->txtCompany->text(), emoji.repeated(559));
    editor->txtCity->setText("New");
    editor->SaveProfile();
    ASSERT_FALSE(editor->Dirty());
    // replace() changes the array it is called on, so it works on a copy. Apart from the city the
    // file must be the same byte for byte, which shows that the boxes neither shortened nor
    // rewrote the imported values.
    const QByteArray expected = QByteArray(saved).replace("\r\nCity=Old\r\n", "\r\nCity=New\r\n");
    EXPECT_EQ(readFile(profileFile(imported)), expected) << differentLines(readFile(profileFile(imported)), expected);
}

// A value the file lacks stays absent, and a value a list does not offer is kept as the file holds it: a save
// after another change leaves those keys byte for byte. A logo URL without its scheme and a count of links of
// 0 show as the file holds them.
TEST_F(frmProfileTest, ListValuesTheFileLacksOrTheListsDoNotOfferAreSavedAsTheFileHoldsThem) {
    auto stored = profile();
    stored->Title = "Harbour";
    stored->WebType = "Personal Site";
    stored->Language = "German";
    stored->Country = "Germany";
    stored->LogoURL = "http://harbour.example/logo.png";
    stored->City = "Old";
    stored->NumLinks = 10;
    ASSERT_TRUE(stored->SaveSettings());
    // A complete file as the program writes it. Each case is made from it by replacing single
    // lines, so the fixtures follow the real order of sections and keys.
    const QByteArray full = readFile(profileFile(stored));
    struct Case {
        const char* name;
        // The first of each pair is the line as the full file has it, with its line break, and the
        // second is what takes its place.
        QList<QPair<QByteArray, QByteArray>> lines; // each key's line replaced (an empty line: left out)
        const char* webType;
        const char* language;
        const char* country;
        const char* logo;
        // Only the last case changes the number of links; the others leave this member out and get
        // "10".
        const char* links = "10";
    };
    const Case cases[] = {
        {"absent",
         {{"WebType=Personal Site\r\n", ""},
          {"Language=German\r\n", ""},
          {"Country=Germany\r\n", ""},
          {"LogoURL=http://harbour.example/logo.png\r\n", ""}},
         "",
         "",
         "",
         "http://"},
        {"empty",
         {{"WebType=Personal Site\r\n", "WebType=\r\n"},
          {"Country=Germany\r\n", "Country=\r\n"},
          {"LogoURL=http://harbour.example/logo.png\r\n", "LogoURL=\r\n"}},
         "",
         "German",
         "",
         "http://"},
        {"not offered",
         {{"WebType=Personal Site\r\n", "WebType=Business\r\n"},
          {"Language=German\r\n", "Language=Klingon\r\n"},
          {"Country=Germany\r\n", "Country=Narnia\r\n"},
          {"LogoURL=http://harbour.example/logo.png\r\n", "LogoURL=harbour.example/logo.png\r\n"},
          {"NumLinks=10\r\n", "NumLinks=0\r\n"}},
         "Business",
         "Klingon",
         "Narnia",
         "harbour.example/logo.png",
         "0"},
    };
    frmProfile* editor = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray fixture = full;
        for (const auto& [from, to] : c.lines) {
            // Stops if the line is not there. Otherwise replace() would do nothing and the case
            // would pass on the unchanged file.
            ASSERT_TRUE(fixture.contains(from));
            fixture.replace(from, to);
        }
        placeProfileFile(stored, fixture);
        auto edited = profile();
        show(edited);
        EXPECT_EQ(editor->cboWebType->currentText(), c.webType);
        EXPECT_EQ(editor->cboLanguage->currentText(), c.language);
        EXPECT_EQ(editor->cboCountry->currentText(), c.country);
        EXPECT_EQ(editor->txtLogoURL->text(), c.logo);
        EXPECT_EQ(editor->cboLinks->currentText(), c.links);
        editor->txtCity->setText("New");
        // Only the city was edited, so this save shows what happens to values the user did not
        // touch.
        editor->SaveProfile();
        ASSERT_FALSE(editor->Dirty());
        const QByteArray expected = QByteArray(fixture).replace("City=Old\r\n", "City=New\r\n");
        EXPECT_EQ(readFile(profileFile(edited)), expected) << differentLines(readFile(profileFile(edited)), expected);
    }
    // A value the list offers, chosen, is saved; the value of another profile is not offered to the next.
    show(profile());
    // The file still holds the last case, "not offered", with "Business" as its web type.
    ASSERT_EQ(editor->cboWebType->currentText(), "Business");
    // Entry 1 is still "Personal Site" while a value that is not offered is being shown, so the
    // order of the offered entries is not disturbed.
    editor->cboWebType->setCurrentIndex(1);
    editor->SaveProfile();
    EXPECT_EQ(reread(stored)->WebType, "Personal Site");
    show(profile("Alpha", "Other"));
    EXPECT_EQ(editor->cboWebType->currentIndex(), -1);
    // Back to the four web types and, below, the three countries: "Business" and "Narnia" must not
    // stay behind as entries for the next profile.
    EXPECT_EQ(editor->cboWebType->count(), 4);
    EXPECT_EQ(editor->cboCountry->count(), 3);
}

// A value that the file holds longer than it reads back is read cut; a save that would write the cut value
// over the whole one asks first and names it, and No leaves the file as it was.
TEST_F(frmProfileTest, SavingOverAValueCutOnReadingAsksFirstAndNamesIt) {
    // The start of the URL is 27 characters long, so the whole has 1100, far beyond the 559 that
    // are read back.
    const QString longURL = "http://www.harbour.example/" + QString(1100 - 27, u'u');
    const QString longAddress = QString(600, u'a');
    // Two values are too long, one with a key of its own and one in the list of URLs. The short
    // URLs around the long one show that only the long one is named.
    const QByteArray fixture = ("[Web Site Info]\r\nTitle=Harbour\r\n\r\n[Contact Details]\r\nAddress=" + longAddress +
                                "\r\n\r\n[URL]\r\n1=http://www.harbour.example/\r\n2=" + longURL +
                                "\r\n3=http://www.harbour.example/cakes.html\r\nNumURL=3\r\n")
                                   .toUtf8();
    // Used again further down, since the save after Yes replaces the file with the cut values.
    const auto place = [fixture] { placeProfileFile(profile(), fixture); };
    // The address is named by section and key, but a URL by its own first 80 characters and "...",
    // as its key would be only a number.
    const QString question = "The file of the web site profile 'Shop' holds values longer than the profile keeps, "
                             "which were cut when it was read:\r\n\r\n[Contact Details] Address: cut to 559 "
                             "characters\r\n" +
                             longURL.left(80) +
                             "...: cut to 559 characters\r\n\r\nSaving the profile writes the cut values over the "
                             "whole ones. Do you want to save it anyway?";

    place();
    frmProfile* editor = open();
    auto edited = profile();
    show(edited);
    // List items count from 1, so item 2 is the long URL, already cut to 559 characters.
    EXPECT_EQ(editor->urls().lvwURL->listItems().item(2)->text(), longURL.left(559));
    editor->txtSiteTitle->setText("Harbour Lights");
    DialogSeam::queueButton(vbNo);
    editor->SaveProfile();
    const ShownDialog asked = DialogSeam::lastShown();
    EXPECT_EQ(asked.text, question);
    EXPECT_EQ(asked.icon, MsgBoxIcon::Exclamation);
    EXPECT_EQ(asked.buttons, (QList<int>{vbYes, vbNo}));
    EXPECT_EQ(asked.defaultButton, vbNo);
    EXPECT_EQ(asked.title, "Web Site Profile");
    // After No the file is the fixture byte for byte, including the new title's absence, and the
    // edit is still marked as unsaved so that the user can try again.
    EXPECT_EQ(readFile(profileFile(edited)), fixture);
    EXPECT_TRUE(editor->Dirty());

    DialogSeam::queueButton(vbYes);
    editor->SaveProfile();
    EXPECT_FALSE(editor->Dirty());
    const auto saved = reread(edited);
    EXPECT_EQ(saved->Title, "Harbour Lights");
    // The file holds what the question said: the values cut to 559 characters, no more and no less.
    EXPECT_EQ(storedValue(edited, "Contact Details", "Address"), longAddress.left(559));
    EXPECT_EQ(storedValue(edited, "URL", "2"), longURL.left(559));
    // What the file holds now reads back whole: the next save asks nothing.
    editor->txtSiteTitle->setText("Harbour Lights Bakery");
    // No answer is queued: the cut values were written by the last save, so nothing longer is left
    // in the file to lose.
    editor->SaveProfile();
    EXPECT_FALSE(editor->Dirty());

    // A cut URL the user deleted is not named.
    place();
    show(profile());
    ListItems& rows = editor->urls().lvwURL->listItems();
    // Selects the second row alone. The others are deselected explicitly, because a row selected
    // when the list was filled would be deleted along with it.
    for (int i = 1; i <= rows.count(); ++i)
        rows.item(i)->setSelected(i == 2);
    // Answers the question that comes before the deletion; the No queued after the click is for
    // the save.
    DialogSeam::queueButton(vbYes);
    QTest::mouseClick(editor->urls().cmdDeleteURL, Qt::LeftButton);
    DialogSeam::queueButton(vbNo);
    editor->SaveProfile();
    // The address is still named, but the deleted URL is not: its whole value is no longer
    // something the user wants kept.
    EXPECT_EQ(DialogSeam::lastShown().text,
              "The file of the web site profile 'Shop' holds values longer than the profile keeps, which were cut "
              "when it was read:\r\n\r\n[Contact Details] Address: cut to 559 characters\r\n\r\nSaving the "
              "profile writes the cut values over the whole ones. Do you want to save it anyway?");
    // The answer was No, so the deletion has not reached the file either.
    EXPECT_EQ(readFile(profileFile(edited)), fixture);
    editor->setDirty(false);
}

// Values the editor's boxes keep shorter than the file holds them (Keywords 200, Description 250, Password
// 10, the rest 559) are marked cut like a value cut on reading: the save asks, naming each with what it
// keeps, No writes nothing, and after Yes the file holds exactly what the question said.
TEST_F(frmProfileTest, ValuesLongerThanTheirBoxesAreNamedAtSaveAndKeptAtWhatTheQuestionSays) {
    // Lengths in characters: what the file holds and what remains of it after reading and showing.
    struct Case {
        const char* section;
        const char* key;
        int stored;
        int kept;
    };
    const Case cases[] = {
        {"Web Site Info", "Keywords", 300, 200},
        {"Web Site Info", "Description", 1100, 250},
        {"Contact Details", "Company", 700, 559},
        {"Contact Details", "Password", 15, 10},
    };
    // Each value's characters tell where they stood, so that a value kept from elsewhere than its start
    // differs as well.
    const auto value = [](const Case& c) {
        // The letter at position i is (i * 7 + stored) % 26 counted from "a". For the keywords,
        // 300 % 26 is 14, so the text starts "ovc". As 7 and 26 have no common factor, 26
        // neighbouring letters all differ, and a piece that starts one or a few characters late
        // does not match.
        QString text;
        for (int i = 0; i < c.stored; ++i)
            text += QChar(char16_t(u'a' + (i * 7 + c.stored) % 26));
        return text;
    };
    QByteArray fixture = "[Web Site Info]\r\nTitle=Harbour\r\n";
    QString section = "Web Site Info";
    QString named;
    for (const Case& c : cases) {
        // A new header is written only when the section changes, so the cases have to stay grouped
        // by section. The question's lines are collected in the same pass and so come in the order
        // of the file.
        if (section != c.section) {
            section = c.section;
            fixture += "\r\n[" + section.toUtf8() + "]\r\n";
        }
        fixture += QByteArray(c.key) + "=" + value(c).toUtf8() + "\r\n";
        named += QStringLiteral("[%1] %2: cut to %3 characters\r\n").arg(c.section, c.key).arg(c.kept);
    }
    auto edited = profile();
    placeProfileFile(edited, fixture);
    frmProfile* editor = open();
    edited = profile();
    show(edited);
    // The boxes show the start of each value at their own limits. The description has 1100
    // characters, so it is over both the 559 the file reads back and the 250 of its box, and it
    // must be named once, with 250.
    EXPECT_EQ(editor->txtKeywords->toPlainText(), value(cases[0]).left(200));
    EXPECT_EQ(editor->txtDescription->toPlainText(), value(cases[1]).left(250));
    EXPECT_EQ(editor->txtPassword->text(), value(cases[3]).left(10));
    editor->txtSiteTitle->setText("Harbour Lights");

    DialogSeam::queueButton(vbNo);
    editor->SaveProfile();
    const ShownDialog asked = DialogSeam::lastShown();
    EXPECT_EQ(asked.text, "The file of the web site profile 'Shop' holds values longer than the profile keeps, which "
                          "were cut when it was read:\r\n\r\n" +
                              named +
                              "\r\nSaving the profile writes the cut values over the whole ones. Do you want to "
                              "save it anyway?");
    EXPECT_EQ(asked.defaultButton, vbNo);
    EXPECT_EQ(readFile(profileFile(edited)), fixture);

    DialogSeam::queueButton(vbYes);
    editor->SaveProfile();
    EXPECT_FALSE(editor->Dirty());
    // The values are looked up in the raw file, where a description kept at 559 instead of the
    // promised 250 would be seen.
    for (const Case& c : cases) {
        if (QLatin1String(c.key) != QLatin1String("Password")) { // stored protected
            EXPECT_EQ(storedValue(edited, c.section, c.key), value(c).left(c.kept)) << c.key;
        }
    }
    const auto saved = reread(edited);
    // The password was placed in the file as plain text and is saved protected, so it is compared
    // after reading.
    EXPECT_EQ(saved->Password, value(cases[3]).left(10));
    EXPECT_TRUE(saved->CutOnReading().isEmpty());
    // Kept at what the boxes show, the values come back whole: the next saves ask nothing.
    show(saved);
    editor->txtSiteTitle->setText("Harbour Lights Bakery");
    // Without a queued answer, a question here would fail the test.
    editor->SaveProfile();
    EXPECT_FALSE(editor->Dirty());
}

// Such a profile is never written, whatever was edited; Save says that it needs a name and keeps what
// was typed, and leaving it says that it was not saved.
TEST_F(frmProfileTest, AProfileWithoutProjectOrWebSiteIsNeverWrittenAndSaveSaysItNeedsAName) {
    // One name missing at a time, then both. The first pair spells out its type so that the other
    // two can be written as plain braces.
    for (const auto& [project, webSite] : {std::pair<QString, QString>{"", "Shop"}, {"Alpha", ""}, {"", ""}}) {
        SCOPED_TRACE((project + "/" + webSite).toStdString());
        // A new editor for each round, because closing at the end of the round drops the profile.
        frmProfile* editor = open();
        show(profile(project, webSite));
        editor->txtSiteTitle->setText("Edited");
        editor->txtKeywords->setPlainText("shoes, boots");
        DialogSeam::queueButton(vbOK);
        editor->SaveProfile();
        EXPECT_EQ(DialogSeam::lastShown().text,
                  "This web site profile has no name yet, so it cannot be saved. What you entered stays in this "
                  "window: name the profile with \"New Website Profile\" in the File menu and it is saved under that "
                  "name.");
        EXPECT_EQ(DialogSeam::lastShown().title, "Web Site Profile");
        EXPECT_EQ(DialogSeam::lastShown().icon, MsgBoxIcon::Exclamation);
        // The refused save keeps the mark and the typed text, which is what allows the profile to
        // be named and saved afterwards.
        EXPECT_TRUE(editor->Dirty());
        EXPECT_EQ(editor->txtSiteTitle->text(), "Edited");
        EXPECT_EQ(editor->txtKeywords->toPlainText(), "shoes, boots");
        // Leaving the window raises a different box from Save: here the edits are lost, so the
        // text no longer says that they stay.
        DialogSeam::queueButton(vbOK);
        editor->close();
        EXPECT_EQ(DialogSeam::lastShown().text,
                  "This web site profile has no name, so what you entered in it could not be saved.");
        // Not even an empty folder may be left, neither by the save nor by the closing.
        EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + "Projects"));
    }
}

// A save that cannot be written says why, and the window keeps its edits as unsaved until a save
// goes through.
TEST_F(frmProfileTest, AFailedSaveSaysWhyAndKeepsTheEditsUnsaved) {
    auto stored = profile();
    stored->Title = "Before";
    ASSERT_TRUE(stored->SaveSettings());
    // The comparison needs the bytes of an earlier successful save, to show that a failed one does
    // not empty or shorten the existing file.
    const QByteArray before = readFile(profileFile(stored));
    frmProfile* editor = open();
    auto edited = profile();
    show(edited);
    editor->txtSiteTitle->setText("After");
    {
        // Writing in the profile's folder is denied for as long as this object lives. The braces
        // end that before the second save.
        orvel::test::DeniedFolder denied(QFileInfo(profileFile(edited)).path());
        // Where the denial does not take effect, the save would succeed and the checks below would
        // mislead, so the test stops here.
        ASSERT_TRUE(denied.denied());
        DialogSeam::queueButton(vbOK);
        editor->SaveProfile();
        const ShownDialog box = DialogSeam::lastShown();
        EXPECT_TRUE(box.text.startsWith("The web site profile 'Shop' could not be saved: cannot write "))
            << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(profileFile(edited))) << box.text.toStdString();
        EXPECT_EQ(box.icon, MsgBoxIcon::Exclamation);
        EXPECT_EQ(box.title, "Web Site Profile");
        EXPECT_TRUE(editor->Dirty());
        EXPECT_EQ(readFile(profileFile(stored)), before);
    }
    // No new edit is made: the mark left by the failed save is enough for the next one to write
    // "After".
    editor->SaveProfile();
    EXPECT_FALSE(editor->Dirty());
    EXPECT_EQ(reread(edited)->Title, "After");
}

// A damaged profile file is said to be damaged when it is read, and is written over only when the user
// agrees at a save.
TEST_F(frmProfileTest, ADamagedProfileFileIsReplacedOnlyWhenTheUserAgrees) {
    // Made before the file exists, only for its names. The object under test is the one read after
    // the bytes are in place.
    auto damaged = profile();
    QDir().mkpath(QFileInfo(profileFile(damaged)).path());
    const QByteArray garbage = QByteArray::fromHex("8f00a3ff1b5d7e0102fe5b41") + QByteArray(200, '\x07');
    {
        // The braces close the file, and so write out its contents, before the profile is read
        // from it.
        QFile file(profileFile(damaged));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    auto edited = profile();
    // The damage is found while reading and kept as a flag on the object. It is also logged at
    // once, although no box appears until a save.
    EXPECT_TRUE(edited->IsDamaged());
    EXPECT_TRUE(errorLog().contains("clsProfile_GetSettings error: " + profileFile(edited) +
                                    " is damaged: it holds binary data, not text"))
        << errorLog().toStdString();
    frmProfile* editor = open();
    show(edited);
    editor->txtSiteTitle->setText("Typed");
    DialogSeam::queueButton(vbNo);
    editor->SaveProfile();
    EXPECT_EQ(DialogSeam::lastShown().text,
              "The web site profile 'Shop' could not be read: " + profileFile(edited) +
                  " is damaged: it holds binary data, not text.\r\n\r\nDo you want to replace its file with the "
                  "profile as this window shows it?");
    // No leaves the damaged bytes exactly as they were, in case something can still be recovered
    // from them.
    EXPECT_EQ(readFile(profileFile(edited)), garbage);
    EXPECT_TRUE(editor->Dirty());

    DialogSeam::queueButton(vbYes);
    editor->SaveProfile();
    EXPECT_FALSE(editor->Dirty());
    const auto saved = reread(edited);
    EXPECT_FALSE(saved->IsDamaged());
    EXPECT_EQ(saved->Title, "Typed");
    // The replacement is a regular file from its first byte, with nothing of the old contents in
    // front or mixed in.
    EXPECT_TRUE(readFile(profileFile(edited)).startsWith("[Web Site Info]\r\n"));
}

TEST_F(frmProfileTest, LinksToScanTakeAnyNumberAndNothingElse) {
    // For a row that is not saved, the stored number is not looked at.
    struct Case {
        const char* typed;
        bool saved;
        qint16 stored;
    };
    // Blanks inside a number are skipped, so "7 5" is 75, and text without digits counts as 0.
    // 70000 and -32769 lie outside the 16-bit range of -32768 to 32767, so those saves fail with
    // "Overflow".
    for (const Case& c : {Case{"25", true, 25}, Case{"7 5", true, 75}, Case{"abc", true, 0}, Case{"70000", false, 0},
                          Case{"-32769", false, 0}}) {
        frmProfile* editor = open();
        // Each case has a web site of its own, named after the text without blanks. With a shared
        // name, the file of an earlier case would make the check for its existence meaningless.
        auto edited = profile("Alpha", QString::fromLatin1(c.typed).remove(' '));
        show(edited);
        editor->cboLinks->setEditText(QString::fromLatin1(c.typed));
        // Only a failed save raises a box. An answer queued for the others would be left over and
        // fail the test.
        if (!c.saved)
            DialogSeam::queueButton(vbOK);
        editor->SaveProfile();
        EXPECT_EQ(editor->Dirty(), !c.saved) << c.typed;
        // The number is refused before anything is written: after an overflow there is no file at
        // all, not one with the other fields.
        EXPECT_EQ(QFileInfo::exists(profileFile(edited)), c.saved) << c.typed;
        if (c.saved) {
            EXPECT_EQ(reread(edited)->NumLinks, c.stored) << c.typed;
        } else {
            EXPECT_TRUE(errorLog().endsWith("frmProfile_SaveProfile error: Overflow\r\n")) << errorLog().toStdString();
            EXPECT_EQ(DialogSeam::lastShown().text,
                      "The web site profile '" + edited->WebSite + "' could not be saved: Overflow");
        }
    }
}

TEST_F(frmProfileTest, AnEmptiedLogoBoxStoresTheBareScheme) {
    auto stored = profile();
    stored->LogoURL = "http://example.org/logo.png";
    stored->SaveSettings();
    frmProfile* editor = open();
    auto edited = profile();
    show(edited);
    EXPECT_EQ(editor->txtLogoURL->text(), "http://example.org/logo.png");
    editor->txtLogoURL->clear();
    editor->SaveProfile();
    EXPECT_EQ(reread(edited)->LogoURL, "http://");
}

// "http://" goes before a logo URL only where the URL then still fits what the file reads back; a pasted
// URL the box keeps at 559 characters is saved as the box shows it, the user told once, and it comes back
// whole: no later save or change of profile asks about it.
TEST_F(frmProfileTest, ALogoURLWithoutSchemeIsKeptAsTheBoxShowsItWhenTheSchemeWouldNotFit) {
    const QString pasted = "www.harbour.example/" + QString(980, u'l');
    frmProfile* editor = open();
    auto edited = profile();
    show(edited);
    editor->txtLogoURL->clear();
    QApplication::clipboard()->setText(pasted);
    editor->txtLogoURL->paste();
    const QString shown = pasted.left(559);
    ASSERT_EQ(editor->txtLogoURL->text(), shown);

    // One answer for the whole test: the saves further down must not raise this box again.
    DialogSeam::queueButton(vbOK);
    editor->SaveProfile();
    const ShownDialog told = DialogSeam::lastShown();
    EXPECT_EQ(told.text, "The Logo Image URL does not start with \"http://\", and with it the URL would be longer "
                         "than 559 characters, more than a web site profile can hold. It is saved as you entered it.");
    EXPECT_EQ(told.icon, MsgBoxIcon::Information);
    EXPECT_FALSE(editor->Dirty());
    EXPECT_EQ(storedValue(edited, "Web Site Info", "LogoURL"), shown);

    // Saved again with another change, and after the user went to another profile and came back: no box.
    editor->txtSiteTitle->setText("Harbour");
    // The stored URL still has no scheme, but it was not edited since, so the save passes it on
    // without telling the user again.
    editor->SaveProfile();
    EXPECT_FALSE(editor->Dirty());
    // Going to another profile and back makes the editor read the URL from the file, so the
    // silence does not rest on anything remembered from the first save.
    show(profile("Alpha", "Other"));
    show(profile());
    EXPECT_EQ(editor->txtLogoURL->text(), shown);
    editor->txtSiteTitle->setText("Harbour Lights");
    editor->SaveProfile();
    EXPECT_FALSE(editor->Dirty());
    EXPECT_EQ(storedValue(edited, "Web Site Info", "LogoURL"), shown);

    // One that fits with it takes it.
    editor->txtLogoURL->setText(pasted.left(552));
    // 552 characters and the 7 of the scheme make exactly 559, the longest URL that still gets the
    // scheme.
    editor->SaveProfile();
    EXPECT_EQ(storedValue(edited, "Web Site Info", "LogoURL"), "http://" + pasted.left(552));
}

TEST_F(frmProfileTest, HandingOverAProfileSavesTheOneLeftAndArmsTheFFAWarning) {
    frmProfile* editor = open();
    auto first = profile("Alpha", "Shop");
    show(first);
    // Switched off first, so that the check below shows setProfile() switching it on.
    editor->engines().setFFAWarning(false);
    editor->txtSiteTitle->setText("Pending");
    // The same object again: the pending edit is written all the same.
    editor->setProfile(first);
    EXPECT_TRUE(editor->engines().FFAWarning());
    EXPECT_FALSE(editor->Dirty());
    EXPECT_EQ(reread(first)->Title, "Pending");
    EXPECT_EQ(editor->Profile(), first);

    // A clean profile is not written again when another one is handed over.
    editor->Prepare();
    // With the file gone, any write of the unchanged profile would bring it back, which is easier
    // to see than a rewrite with the same contents.
    QFile::remove(profileFile(first));
    auto second = profile("Alpha", "Home");
    show(second);
    EXPECT_FALSE(QFileInfo::exists(profileFile(first)));
    EXPECT_EQ(editor->lblFormTitle->text(), "Web Site Profile - Home");
}

TEST_F(frmProfileTest, ClosingSavesAndDropsTheProfile) {
    frmProfile* editor = open();
    auto edited = profile();
    show(edited);
    editor->txtCity->setText("Closing Town");
    editor->close();
    // The editor lets go of the profile, but the test holds its own reference, so the names are
    // still there for the reading below.
    EXPECT_EQ(editor->Profile(), nullptr);
    EXPECT_EQ(reread(edited)->City, "Closing Town");
}

TEST_F(frmProfileTest, WizardButtonsFollowTheTab) {
    frmProfile* editor = open();
    show(profile());
    // Each round checks one tab and then moves on with the button itself, so the starting tab and
    // the steps of Next are tested as well.
    for (int tab = 0; tab < 6; ++tab) {
        EXPECT_EQ(editor->sstProfile->tab(), tab);
        EXPECT_EQ(editor->cmdNext->text(), tab < 5 ? "Next >>" : "Submit") << tab;
        EXPECT_TRUE(editor->cmdNext->isEnabled()) << tab;
        EXPECT_EQ(editor->cmdBack->isEnabled(), tab > 0) << tab;
        EXPECT_EQ(editor->cmdSelectEngines->isVisible(), tab == 3) << tab;
        // Not pressed on the last tab, where the same button submits.
        if (tab < 5)
            QTest::mouseClick(editor->cmdNext, Qt::LeftButton);
    }
    QTest::mouseClick(editor->cmdBack, Qt::LeftButton);
    EXPECT_EQ(editor->sstProfile->tab(), 4);
    EXPECT_EQ(editor->cmdNext->text(), "Next >>");
    // A tab chosen directly sets the buttons too.
    editor->sstProfile->setCurrentIndex(0);
    EXPECT_FALSE(editor->cmdBack->isEnabled());
    // Moving between the tabs is the editor's own business; the host hears nothing of it.
    EXPECT_TRUE(m_host->calls.isEmpty()) << m_host->calls.join(", ").toStdString();
}

TEST_F(frmProfileTest, SubmitWithoutURLsAsksFirst) {
    frmProfile* editor = open();
    auto edited = profile();
    show(edited);
    editor->txtSiteTitle->setText("To submit");
    // On the last tab cmdNext is the Submit button.
    editor->sstProfile->setTab(5);

    DialogSeam::queueButton(vbNo);
    QTest::mouseClick(editor->cmdNext, Qt::LeftButton);
    const ShownDialog asked = DialogSeam::lastShown();
    EXPECT_EQ(asked.text, "You did not enter any URL for this profile, you can not submit a web site without an "
                          "URL.\r\n\r\nAre you sure you want to save it ?");
    EXPECT_EQ(asked.title, "Web Site Profile");
    EXPECT_EQ(asked.icon, MsgBoxIcon::Information);
    EXPECT_EQ(asked.buttons, (QList<int>{vbYes, vbNo}));
    // No cancels all of it: the tab stays, the edit stays pending, no file is written and the host
    // is not called.
    EXPECT_EQ(editor->sstProfile->tab(), 5);
    EXPECT_TRUE(editor->Dirty());
    EXPECT_FALSE(QFileInfo::exists(profileFile(edited)));
    EXPECT_TRUE(m_host->calls.isEmpty());

    DialogSeam::queueButton(vbYes);
    QTest::mouseClick(editor->cmdNext, Qt::LeftButton);
    // Yes saves, returns to the first tab and only then leaves the rest to the host, which is
    // asked once to open the submission.
    EXPECT_EQ(editor->sstProfile->tab(), 0);
    EXPECT_FALSE(editor->Dirty());
    EXPECT_EQ(reread(edited)->Title, "To submit");
    EXPECT_EQ(m_host->calls, QStringList{"submission"});
}

TEST_F(frmProfileTest, ReportBoxEnablesTheMailFields) {
    frmProfile* editor = open();
    show(profile());
    editor->sstProfile->setTab(5);
    // The four combinations show that either box is enough, and that unticking one while the other
    // stays ticked does not disable the fields.
    for (const auto& [submit, ranking] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
        editor->chkSubmitReport->setChecked(submit);
        editor->chkRankingReport->setChecked(ranking);
        for (QLineEdit* box : {editor->txtSendTo, editor->txtSubject, editor->txtCC})
            EXPECT_EQ(box->isEnabled(), submit || ranking) << box->objectName().toStdString();
    }
}

TEST_F(frmProfileTest, SmtpNoticeComesOnlyAfterTheUserTicksTheBoxWithTheMouse) {
    frmProfile* editor = open();
    // Stored as ticked, so that showing the profile has to tick the box without the user doing
    // anything.
    auto stored = profile();
    stored->SubmitReport = 1;
    stored->SaveSettings();
    // Prepare ticking the box asks nothing.
    show(profile());
    EXPECT_TRUE(editor->chkSubmitReport->isChecked());
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
    // Nor does the keyboard.
    editor->sstProfile->setTab(5);
    editor->chkSubmitReport->setFocus();
    // The first key press unticks the box and the second ticks it again, so the ticking that could
    // raise the notice is included.
    QTest::keyClick(editor->chkSubmitReport, Qt::Key_Space);
    QTest::keyClick(editor->chkSubmitReport, Qt::Key_Space);
    EXPECT_TRUE(editor->chkSubmitReport->isChecked());
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
    // Unticking with the mouse asks nothing either, and leaves nothing armed.
    QTest::mouseClick(editor->chkSubmitReport, Qt::LeftButton);
    EXPECT_FALSE(editor->chkSubmitReport->isChecked());
    // The new profile is read before setProfile() saves the unticked one, so it still has the
    // report switched on and Prepare() ticks the box again. A note of the last mouse click that
    // was still waiting would raise the notice here.
    show(profile());
    EXPECT_TRUE(DialogSeam::shown().isEmpty());

    // Ticking with the mouse and no SMTP server: the notice, then the preferences dialog.
    editor->chkSubmitReport->setChecked(false);
    QString modalName;
    QTimer closer;
    // The preferences dialog is modal and the click below does not return until it closes. The
    // timer fires inside the dialog's own event loop, notes what kind of window it is and closes
    // it. While no modal window is open it does nothing.
    QObject::connect(&closer, &QTimer::timeout, [&modalName] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modalName = dynamic_cast<frmPreference*>(modal) ? "frmPreference" : "other";
            modal->close();
        }
    });
    // Has to run before the click, as no line after the click is reached while the dialog is open.
    closer.start(10);
    DialogSeam::queueButton(vbOK);
    QTest::mouseClick(editor->chkSubmitReport, Qt::LeftButton);
    ASSERT_EQ(DialogSeam::shown().size(), 1);
    EXPECT_EQ(DialogSeam::lastShown().text, "By choosing this option, you need to set up your SMTP mail server under "
                                            "the 'Configuration' setting.");
    EXPECT_EQ(DialogSeam::lastShown().icon, MsgBoxIcon::Information);
    EXPECT_EQ(modalName, "frmPreference");
    EXPECT_TRUE(editor->chkSubmitReport->isChecked());

    // With a server set, ticking asks nothing.
    clsPreference preference;
    // Loads the stored preferences first, so that saving them with the new server does not reset
    // the others.
    preference.GetSettings();
    preference.setSMTPServer("mail.example.org");
    preference.SaveSettings();
    // The box is ticked at this point: the first click unticks it and the second is the one under
    // test.
    QTest::mouseClick(editor->chkSubmitReport, Qt::LeftButton);
    QTest::mouseClick(editor->chkSubmitReport, Qt::LeftButton);
    EXPECT_TRUE(editor->chkSubmitReport->isChecked());
    // Still the one notice from before.
    EXPECT_EQ(DialogSeam::shown().size(), 1);
}

TEST_F(frmProfileTest, CountryFileReading) {
    struct Case {
        const char* file;
        QStringList countries;
    };
    // In the first case "#B=2" is a comment and "no equals" has no name to offer, while "US=United
    // States" counts as a country because no code header came before it. The second case has bare
    // "\n" line ends and a header in lower case, which still ends the list. An empty file gives an
    // empty list and no box.
    const Case cases[] = {
        // Without the "[Country Code]" line every "=" line is a country; names stay untrimmed.
        {"A=1\r\n#B=2\r\n C =3\r\nno equals\r\nUS=United States\r\n", {"A", " C ", "US"}},
        {"X=1\n[country code]\nY=2\n", {"X"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        // Has to come before open(), since the list is filled while the editor is built; for the
        // same reason each case needs a new editor.
        writeCountries(c.file);
        frmProfile* editor = open();
        QStringList countries;
        for (int i = 0; i < editor->cboCountry->count(); ++i)
            countries << editor->cboCountry->itemText(i);
        EXPECT_EQ(countries, c.countries) << c.file;
    }
}

TEST_F(frmProfileTest, MissingCountryFileIsReportedAndAProfileCountryIsStillSaved) {
    QFile::remove(ProgramFolder() + "country.ovs");
    // The box comes up during the building of the editor, so the answer is queued before open().
    DialogSeam::queueButton(vbOK);
    frmProfile* editor = open();
    EXPECT_EQ(DialogSeam::lastShown().icon, MsgBoxIcon::Critical);
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith("The country file is missing ! You need to re-install"));
    EXPECT_EQ(DialogSeam::lastShown().title, "Web Site Profile");
    EXPECT_EQ(editor->cboCountry->count(), 0);
    auto edited = profile();
    show(edited);
    editor->txtCity->setText("Anywhere");
    // The list has no entries to choose from, and the save must go through all the same, with the
    // country left empty.
    editor->SaveProfile();
    EXPECT_EQ(reread(edited)->Country, "");
}

TEST_F(frmProfileTest, AnUnknownCountryIsShownAndKeptOnSave) {
    auto stored = profile();
    stored->Country = "Atlantis";
    stored->SaveSettings();
    frmProfile* editor = open();
    auto edited = profile();
    show(edited);
    EXPECT_EQ(editor->cboCountry->currentText(), "Atlantis");
    // Another field is changed, so that the save writes a country the list does not offer and the
    // user did not touch.
    editor->txtCity->setText("Somewhere");
    editor->SaveProfile();
    EXPECT_EQ(reread(edited)->Country, "Atlantis");
}

TEST_F(frmProfileTest, ResetTitleUsesTheEnglishHead) {
    frmProfile* editor = open();
    auto edited = profile();
    show(edited);
    // The name is changed in the object the editor already holds. The title follows only when
    // ResetTitle() is called, without the controls being filled again.
    edited->WebSite = "Renamed";
    editor->ResetTitle();
    EXPECT_EQ(editor->lblFormTitle->text(), "Web Site Profile - Renamed");
}

TEST_F(frmProfileTest, HelpOpensTheTopicOfTheShownTab) {
    writeFile("help/index.html", "contents");
    // A page for each of the topics expected below. The pages exist as files so that the help has
    // something to open.
    for (int topic : {160, 200, 210, 220, 230, 240})
        writeFile(QStringLiteral("help/%1.html").arg(topic), "topic");
    Help::setFolder(tempPath("help"));
    QStringList opened;
    // Takes the place of the browser: it notes the page's file name and returns true as a sign
    // that it was opened.
    Help::setOpener([&opened](const QUrl& url) {
        opened << QFileInfo(url.toLocalFile()).fileName();
        return true;
    });
    frmProfile* editor = open();
    show(profile());
    for (int tab = 0; tab < 6; ++tab) {
        editor->sstProfile->setTab(tab);
        QTest::mouseClick(editor->imgHelp, Qt::LeftButton);
    }
    // The order ties each tab to its topic: the first tab opens 160, and the next five open 200 to
    // 240 in steps of ten.
    EXPECT_EQ(opened, (QStringList{"160.html", "200.html", "210.html", "220.html", "230.html", "240.html"}));

    // Without the help the warning is all that happens.
    Help::setFolder(tempPath("nohelp"));
    DialogSeam::queueButton(vbOK);
    QTest::mouseClick(editor->imgHelp, Qt::LeftButton);
    EXPECT_EQ(opened.size(), 6);
    EXPECT_EQ(DialogSeam::lastShown().icon, MsgBoxIcon::Exclamation);
}

// ---- Layout ----------------------------------------------------------------------------------------

// Checks a control's place in twips as the window layer shows it: a twips value becomes whole pixels.
#define EXPECT_TWIPS(pixels, twips) EXPECT_EQ(pixels, twipsToPixels(twips)) << #pixels " vs " #twips

// The frame around the pages, computed from the editor's size. For a window 800 pixels wide, cw is
// 12000 twips and the tab control must be 11760 twips, or 784 pixels, wide. Call it after the
// profile has been shown.
void expectFrameLayout(frmProfile* e) {
    const int cw = tw(e->width());
    const int ch = tw(e->height());
    EXPECT_TWIPS(e->sstProfile->x(), 80);
    EXPECT_TWIPS(e->sstProfile->width(), cw - 240);
    EXPECT_TWIPS(e->sstProfile->height(), ch - 355 - 120 - tw(e->cmdNext->height()));
    // Taken from where the tab control really ends, already rounded to pixels, and not from the
    // formula. The places that follow depend on it in the same way, so roundings do not add up
    // differently here and in the editor.
    const int t = tw(e->sstProfile->y() + e->sstProfile->height());
    EXPECT_TWIPS(e->cmdNext->y(), t + 90);
    EXPECT_TWIPS(e->cmdNext->x(), cw - 120 - tw(e->cmdNext->width()));
    EXPECT_EQ(e->cmdBack->y(), e->cmdNext->y());
    EXPECT_TWIPS(e->cmdBack->x(), tw(e->cmdNext->x()) - 45 - tw(e->cmdBack->width()));
    EXPECT_EQ(e->cmdSelectEngines->y(), e->cmdNext->y());
    EXPECT_TWIPS(e->imgHelp->x(), cw - tw(e->imgHelp->width()) - 300);
    // While nobody drags it, the guide line is parked just outside the left edge but keeps the
    // full height.
    EXPECT_EQ(e->picSpliterViewer->x(), -e->picSpliterViewer->width());
    EXPECT_EQ(e->picSpliterViewer->height(), e->height());
}

TEST_F(frmProfileTest, LayoutFollowsTheWindowAtTwoSizes) {
    for (const QSize size : {QSize(800, 600), QSize(1100, 760)}) {
        frmProfile* e = open(size);
        show(profile());
        SCOPED_TRACE(size.width());
        expectFrameLayout(e);
        // The pages are measured against the tab control as it stands; its own size was checked
        // just before.
        const int tWidth = tw(e->sstProfile->width());
        const int tHeight = tw(e->sstProfile->height());

        // Site Info.
        EXPECT_TWIPS(e->fraTabSiteInfo->width(), tWidth - 100);
        EXPECT_TWIPS(e->fraTabSiteInfo->height(), tHeight - 450);
        EXPECT_TWIPS(e->fraSiteInfo->width(), tWidth - 240);
        EXPECT_TWIPS(e->txtSiteTitle->width(), tw(e->fraSiteInfo->width()) - 240);
        EXPECT_EQ(e->txtKeywords->width(), e->txtSiteTitle->width());
        EXPECT_EQ(e->txtDescription->width(), e->txtSiteTitle->width());
        // The controls are stacked from the top: each one's place is derived from the bottom of
        // the one above, with 90 twips between a box and the next label and none between a label
        // and its box.
        EXPECT_TWIPS(e->lblDescription->y(), tw(e->txtKeywords->y() + e->txtKeywords->height()) + 90);
        EXPECT_EQ(e->txtDescription->y(), e->lblDescription->y() + e->lblDescription->height());
        EXPECT_TWIPS(e->lblWebType->y(), tw(e->txtDescription->y() + e->txtDescription->height()) + 90);
        EXPECT_EQ(e->lblLanguage->y(), e->lblWebType->y());
        EXPECT_EQ(e->cboWebType->y(), e->lblWebType->y() + e->lblWebType->height());
        EXPECT_EQ(e->cboLanguage->y(), e->lblLanguage->y() + e->lblLanguage->height());
        EXPECT_EQ(e->cmdFillMetaTag->y(), e->cboLanguage->y());
        EXPECT_TWIPS(e->cmdFillMetaTag->x(), tw(e->fraTabSiteInfo->width()) - tw(e->cmdFillMetaTag->width()) - 250);
        EXPECT_TWIPS(e->fraSiteInfo->height(), tw(e->cboWebType->y() + e->cboWebType->height()) + 180);
        EXPECT_EQ(e->fraURL->y(), e->fraSiteInfo->y() + e->fraSiteInfo->height());
        EXPECT_EQ(e->fraURL->width(), e->fraSiteInfo->width());
        // The URL frame takes what height is left under the site information, less 150 twips. At
        // both sizes there is enough of it, so the least height it needs for its list does not
        // come into play.
        EXPECT_TWIPS(e->fraURL->height(), tw(e->fraTabSiteInfo->height()) - tw(e->fraURL->y()) - 150);

        // Contact Details.
        e->sstProfile->setTab(1);
        // The tab has to be shown before it is measured, since a page that is not shown is not
        // laid out.
        EXPECT_TWIPS(e->fraContactInfo->x(), 120);
        EXPECT_TWIPS(e->fraContactInfo->width(), tWidth - 240);
        // The left edges are fixed by the labels and only the width follows the window, so the
        // check is on the right edge.
        EXPECT_TWIPS(e->txtName->x() + e->txtName->width(), tw(e->fraContactInfo->width()) - 90);
        for (QLineEdit* box : {e->txtEmail, e->txtCompany, e->txtAddress, e->txtCity})
            EXPECT_EQ(box->width(), e->txtName->width()) << box->objectName().toStdString();

        // Setting.
        e->sstProfile->setTab(5);
        for (QFrame* frame : {e->fraSendReport, e->fraRanking, e->fraPageCreater})
            EXPECT_TWIPS(frame->width(), tWidth - 240);
        EXPECT_TWIPS(e->txtSendTo->x() + e->txtSendTo->width(), tw(e->fraSendReport->width()) - 150);
        EXPECT_EQ(e->txtSubject->width(), e->txtSendTo->width());
        EXPECT_EQ(e->txtCC->width(), e->txtSendTo->width());
        EXPECT_TWIPS(e->txtLogoURL->x() + e->txtLogoURL->width(), tw(e->fraPageCreater->width()) - 150);
    }
}

TEST_F(frmProfileTest, KeywordBoxesGrowInStepsWithTheTabControl) {
    // The tab control is the window's height less 850 twips; 15 twips make a pixel.
    struct Case {
        // Height in pixels; the two below are in twips.
        int windowHeight;
        int tabHeight;
        int boxHeight;
    };
    // The rows stand just below and at each step. 419 pixels are 6285 twips, less 850 is 5435,
    // which becomes 362 whole pixels or 5430 twips; one pixel more gives 5445 and the boxes grow
    // from 450 to 600. The second step, from 600 to 900, lies between 6900 and 6915.
    for (const Case& c : {Case{419, 5430, 450}, Case{420, 5445, 600}, Case{517, 6900, 600}, Case{518, 6915, 900}}) {
        frmProfile* e = open(QSize(900, c.windowHeight));
        show(profile());
        EXPECT_EQ(tw(e->sstProfile->height()), c.tabHeight) << c.windowHeight;
        EXPECT_EQ(tw(e->txtKeywords->height()), c.boxHeight) << c.windowHeight;
        EXPECT_EQ(tw(e->txtDescription->height()), c.boxHeight) << c.windowHeight;
    }
}

TEST_F(frmProfileTest, SmallWindowsKeepTheTabHeightAndShrinkTheURLFrameToNothing) {
    frmProfile* e = open(QSize(800, 600));
    show(profile());
    // A tab control 1100 twips high has no room for the URL frame: the frame keeps what its list's first
    // four rows need, and the page scrolls to it.
    e->resize(300, 130);
    // 130 pixels are 1950 twips; less 850 that is 1100, which is 73 whole pixels or 1095 twips.
    EXPECT_EQ(tw(e->sstProfile->height()), 1095);
    ASSERT_TRUE(e->urls().lvwURL);
    // The height of one row is taken from the list's own font, so the check holds with whatever
    // font the platform supplies.
    const int row = e->urls().lvwURL->fontMetrics().height() + 4;
    EXPECT_GE(e->urls().lvwURL->height(), e->urls().lvwURL->header()->sizeHint().height() + 4 * row);
    // The page is taller than its view, so it can be scrolled; otherwise the lower part could not
    // be reached.
    EXPECT_GT(e->scrSiteInfo->verticalScrollBar()->maximum(), 0);
    // Lower still, the tab control would get no height at all and keeps the one it has.
    e->resize(300, 50);
    // 50 pixels are 750 twips, 100 less than the 850 needed around the tab control, so the height
    // from the previous size stays.
    EXPECT_EQ(tw(e->sstProfile->height()), 1095);
    // Narrow: "&Load Site Info" starts where the language box ends.
    EXPECT_EQ(e->cmdFillMetaTag->x(), e->cboLanguage->x() + e->cboLanguage->width());
}

TEST_F(frmProfileTest, OnlyTheShownTabIsLaidOutAndAMinimisedWindowWaits) {
    frmProfile* e = open(QSize(800, 600));
    show(profile());
    // Remembered before the resize, to show that the hidden page keeps its old width until its tab
    // is chosen.
    const int contactWidth = e->fraContactInfo->width();
    e->resize(1000, 700);
    EXPECT_EQ(e->fraContactInfo->width(), contactWidth); // tab 1 not shown
    e->sstProfile->setTab(1);
    EXPECT_TWIPS(e->fraContactInfo->width(), tw(e->sstProfile->width()) - 240);

    e->setWindowState(Qt::WindowMinimized);
    // Taken after minimising, so that the comparison sees only the effect of the resize that
    // follows.
    const int tabWidth = e->sstProfile->width();
    e->resize(1200, 700);
    EXPECT_EQ(e->sstProfile->width(), tabWidth);
    // The resize is not lost but noted, to be carried out later.
    EXPECT_TRUE(e->m_bResizePending);
    e->setWindowState(Qt::WindowNoState);
    show(profile("Alpha", "Next"));
    // By the time a profile has been shown in the restored window, the waiting layout has been
    // done for the width of 1200 pixels, and the note is cleared.
    EXPECT_FALSE(e->m_bResizePending);
    EXPECT_TWIPS(e->sstProfile->width(), tw(1200) - 240);
}

TEST_F(frmProfileTest, SplitterGuideFollowsTheDrag) {
    frmProfile* e = open();
    // Measured beforehand, because the guide's place depends on its own width: it stands two
    // widths left of the point given. A guide 60 twips wide would be at 2880 for 3000.
    const int guide = tw(e->picSpliterViewer->width());
    e->MoveSpliter(3000);
    EXPECT_TWIPS(e->picSpliterViewer->x(), 3000 - 2 * guide);
}

} // namespace

namespace {

TEST_F(frmProfileTest, URLListShowsFourWholeRowsAndItsButtonsWhole) {
    auto edited = profile();
    URLCollection records;
    // Six records, more than the four rows that must be visible, so the list needs its vertical
    // scroll bar while it is measured.
    for (const char* page : {"one", "two", "three", "four", "five", "six"}) {
        clsURL record;
        record.setURL(QStringLiteral("http://www.example.com/%1.html").arg(QLatin1String(page)));
        // Each record is added under its own address as the key.
        records.add(record, record.URL());
    }
    edited->URL = records;
    // The size the main window's first size gives the editor, narrower, and the old first size's.
    for (const QSize size : {QSize(582, 478), QSize(400, 478), QSize(582, 444), QSize(900, 700)}) {
        frmProfile* e = open(size);
        show(edited);
        // Lets the layout and the showing or hiding of scroll bars finish before anything is
        // measured.
        QApplication::processEvents();
        // At the first size and above, the whole page is shown: the buttons need no scrolling.
        if (size.width() >= 582 && size.height() >= 478) {
            EXPECT_FALSE(e->scrSiteInfo->verticalScrollBar()->isVisible()) << size.width() << "x" << size.height();
            // The frame's bottom edge is converted into the coordinates of the visible area, since
            // the frame lies on a page that can be scrolled.
            EXPECT_LE(e->fraURL->mapTo(e->scrSiteInfo->viewport(), e->fraURL->rect().bottomLeft()).y(),
                      e->scrSiteInfo->viewport()->height())
                << size.width() << "x" << size.height();
        }
        platform::ui::ListView* list = e->urls().lvwURL;
        ASSERT_EQ(list->topLevelItemCount(), 6);
        // A horizontal scroll bar would take height from the rows and mean that the columns are
        // wider than the list.
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << size.width();
        // bottom() is the last pixel that belongs to the row, so in a view of height h the row is
        // whole when bottom() is at most h - 1.
        for (int row = 0; row < 4; ++row)
            EXPECT_LE(list->visualItemRect(list->topLevelItem(row)).bottom(), list->viewport()->height() - 1)
                << size.width() << ": row " << row;
        const QRect frame = e->fraURL->rect();
        // The places of the buttons already checked. Each further button is compared with all of
        // them, so every pair is tested once.
        QList<QRect> taken;
        for (QPushButton* b : {e->urls().cmdAddURL, e->urls().cmdVerify, e->urls().cmdDeleteURL, e->urls().cmdMetaTag,
                               e->urls().cmdViewReport}) {
            const QRect at = b->geometry();
            EXPECT_TRUE(frame.contains(at)) << size.width() << ": " << b->text().toStdString();
            // The row of buttons stays within the left and right edges of the list and starts
            // below it, also in the window of 400 pixels.
            EXPECT_GE(at.left(), list->x()) << size.width() << ": " << b->text().toStdString();
            EXPECT_LE(at.right(), list->geometry().right()) << size.width() << ": " << b->text().toStdString();
            EXPECT_GT(at.top(), list->geometry().bottom()) << size.width() << ": " << b->text().toStdString();
            // Below its minimum size hint a button would cut off its own text.
            EXPECT_GE(at.width(), b->minimumSizeHint().width()) << size.width() << ": " << b->text().toStdString();
            for (const QRect& other : taken)
                EXPECT_FALSE(at.intersects(other)) << size.width() << ": " << b->text().toStdString();
            taken << at;
        }
    }
}

} // namespace
