// The meta-tag editor window, driven on the offscreen platform: folder list, opening pages, writing
// heads into page files byte for byte, the FTP upload list and the import (local pages and the scripted
// HTTP server on loopback).
#include "vl/tools/frmMetatag.h"

#include "platform/MessageBox.h"
#include "platform/ui/BoxText.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TabbedDialog.h"
#include "tests/support/DeniedFolder.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/PageSamples.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/frmInput.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/clsURL.h"
#include "vl/projects/frmProfile.h"
#include "vl/tools/modMetaTag.h"
#include "vl/tools/tests/ToolsTestHost.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <functional>

using namespace vl;
using namespace platform;
using namespace platform::ui;

namespace {

using TestHost = vl::test::ToolsTestHost;

QString fixture(const QString& name) {
    return QStringLiteral(ORVEL_TEST_DATA_DIR "/pages/") + name;
}

QByteArray fixtureBytes(const QString& name) {
    QFile file(fixture(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class frmMetatagTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        DialogSeam::reset();
        m_host = std::make_unique<TestHost>();
        m_window = new frmMetatag(m_host.get());
        m_host->resize(m_window->size());
        m_host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.get(), 30000));
        m_site = tempPath("site");
        QDir().mkpath(m_site);
        for (const char* name : {"duplicates.html", "unquoted.html", "equiv.htm", "nohead.html", "fragment.html"})
            QFile::copy(fixture(name), m_site + '/' + name);
        for (const QFileInfo& info : QDir(m_site).entryInfoList(QDir::Files))
            QFile::setPermissions(info.filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // The pages in a character set other than the code page's and with tags the editor does not read.
    void copyMorePages() {
        for (const char* name : {"og.html", "utf8.html", "bom.html"}) {
            QFile::copy(fixture(name), m_site + '/' + name);
            QFile::setPermissions(m_site + '/' + name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
    void TearDown() override {
        m_host.reset();
        EXPECT_TRUE(DialogSeam::unexpected().isEmpty()) << DialogSeam::unexpected().join("; ").toStdString();
        EXPECT_EQ(DialogSeam::pendingAnswers(), 0);
        DialogSeam::reset();
        CloseLogs();
        OrvelTest::TearDown();
    }

    // A profile of project "Proj", web site "Site" whose meta-tag folder is `folder`.
    std::shared_ptr<clsProfile> open(const QString& folder, const QString& webSite = "Site") {
        auto profile = std::make_shared<clsProfile>();
        profile->Project = "Proj";
        profile->WebSite = webSite;
        profile->SaveMetatag(folder);
        m_window->setProfile(profile);
        m_window->Prepare();
        return profile;
    }

    ListItems& rows() { return m_window->lvwDirs->listItems(); }
    QStringList rowTexts() {
        QStringList out;
        for (int i = 1; i <= rows().count(); ++i)
            out << rows().item(i)->text() + '|' + rows().item(i)->subItem(1);
        return out;
    }
    void select(const QStringList& keys) {
        m_window->lvwDirs->clearSelection();
        for (const QString& key : keys)
            rows().item(key)->setSelected(true);
    }
    // A click on the row, as the mouse sends it.
    void clickRow(const QString& key) {
        ListItem* row = rows().item(key);
        m_window->lvwDirs->scrollToItem(row);
        QTest::mouseClick(m_window->lvwDirs->viewport(), Qt::LeftButton, {},
                          m_window->lvwDirs->visualItemRect(row).center());
    }
    void type(QWidget* box, const QString& text) {
        box->setFocus();
        QTest::keyClicks(box, text);
    }
    void openPage(const QString& key) {
        select({key});
        m_window->lvwDirs->setCurrentItem(rows().item(key));
        m_window->RetrieveFileMetaTag();
    }
    QString errorLog() const {
        return QFileInfo::exists(ErrorLogPath()) ? QString::fromLatin1(readFile(ErrorLogPath())) : QString();
    }
    QStringList shownTexts() const {
        QStringList out;
        for (const ShownDialog& shown : DialogSeam::shown())
            out << shown.text;
        return out;
    }

    std::unique_ptr<TestHost> m_host;
    frmMetatag* m_window = nullptr; // owned by the host
    QString m_site;
};

TEST_F(frmMetatagTest, ListsTheProfilesFolderWithKindsAndSortsByName) {
    for (const char* name : {"a.shtml", "b.aspx", "c.php"})
        writeFile(QStringLiteral("site/") + name, "x");
    QDir().mkpath(m_site + "/images");
    open(m_site);
    EXPECT_EQ(m_window->txtFolder->text(), m_site);
    EXPECT_EQ(m_window->lblFormTitle->text(), "Meta Tag Editor - Site");
    EXPECT_EQ(rowTexts(), QStringList({" ..| Up", " images|Folder", "a.shtml|HTML File", "b.aspx|HTML File",
                                       "c.php|File", "duplicates.html|HTML File", "equiv.htm|HTML File",
                                       "fragment.html|HTML File", "nohead.html|HTML File", "unquoted.html|HTML File"}));

    // The first click on "Name" sorts it descending, the next one ascending again.
    QHeaderView* header = m_window->lvwDirs->header();
    const QPoint name(header->sectionViewportPosition(0) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, name);
    EXPECT_EQ(rows().item(1)->text(), "unquoted.html");
    EXPECT_EQ(rows().item(rows().count())->text(), " ..");
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, name);
    EXPECT_EQ(rows().item(1)->text(), " ..");
}

TEST_F(frmMetatagTest, FoldersUpAndDownAndTheRootHasNoParentEntry) {
    QDir().mkpath(m_site + "/sub");
    open(m_site);
    select({"sub"});
    m_window->lvwDirs->setCurrentItem(rows().item("sub"));
    emit m_window->lvwDirs->itemDoubleClicked(rows().item("sub"), 0);
    EXPECT_EQ(m_window->txtFolder->text(), m_site + "/sub");
    EXPECT_EQ(rowTexts(), QStringList({" ..| Up"}));
    m_window->lvwDirs->setCurrentItem(rows().item(".."));
    emit m_window->lvwDirs->itemDoubleClicked(rows().item(".."), 0);
    EXPECT_EQ(m_window->txtFolder->text(), QDir(m_site).absolutePath());

    m_window->txtFolder->setText("/");
    QTest::keyClick(m_window->txtFolder, Qt::Key_Return);
    EXPECT_FALSE(rows().contains(".."));

    // A folder that does not exist keeps the old entries and is the folder the profile keeps.
    const int before = rows().count();
    DialogSeam::queueButton(vbOK);
    m_window->txtFolder->setText(m_site + "/gone");
    QTest::keyClick(m_window->txtFolder, Qt::Key_Return);
    EXPECT_EQ(DialogSeam::lastShown().text, "Path not found: " + m_site + "/gone");
    EXPECT_EQ(rows().count(), before);
    auto profile = m_window->Profile();
    m_window->setProfile(nullptr);
    EXPECT_EQ(profile->LoadMetatag(), ProgramFolder()); // stored, but no such folder: the program folder
}

// The folder the editor keeps in the profile: a save that cannot be written is said, with its reason.
TEST_F(frmMetatagTest, AFolderThatCannotBeKeptInTheProfileIsSaid) {
    open(m_site);
    QDir().mkpath(m_site + "/sub");
    m_window->txtFolder->setText(m_site + "/sub");
    QTest::keyClick(m_window->txtFolder, Qt::Key_Return);
    const QString webSiteFolder = ProgramFolder() + "Projects/Proj/Site";
    orvel::test::DeniedFolder denied(webSiteFolder);
    ASSERT_TRUE(denied.denied());
    DialogSeam::queueButton(vbOK);
    m_window->setProfile(nullptr);
    const ShownDialog box = DialogSeam::lastShown();
    EXPECT_TRUE(box.text.startsWith("The meta tag folder of the web site profile 'Site' could not be saved: cannot "
                                    "write " +
                                    webSiteFolder + "/Profile.dat: "))
        << box.text.toStdString();
    EXPECT_EQ(box.icon, MsgBoxIcon::Exclamation);
}

TEST_F(frmMetatagTest, OpeningAPageFillsTheFieldsAndTheSourceTab) {
    open(m_site);
    EXPECT_EQ(m_window->lblNumCharTitle->text(), ""); // blank until a box changes
    EXPECT_FALSE(m_window->changed());
    openPage("duplicates.html");
    EXPECT_EQ(m_window->txtTitle->text(), "Blue & Green Widgets");
    EXPECT_EQ(m_window->txtKeyword->toPlainText(), "widgets, blue");
    EXPECT_EQ(m_window->txtDescription->toPlainText(), QString::fromUtf8("Café widgets \"best\""));
    EXPECT_EQ(m_window->cboRobots->currentIndex(), -1);
    EXPECT_EQ(m_window->lblNumCharTitle->text(), "(20 characters)");
    m_window->sstMetaTag->setTab(1);
    EXPECT_EQ(m_window->txtMetaTagSource->toPlainText(),
              QString::fromUtf8("<title>Blue &amp; Green Widgets</title>\n<META NAME=\"Keywords\" CONTENT=\"widgets, "
                                "blue\">\n<META NAME=\"Description\" CONTENT=\"Café widgets &quot;best&quot;\">\n"));

    m_window->sstMetaTag->setTab(0);
    m_window->txtKeyword->selectAll();
    QTest::keyClick(m_window->txtKeyword, Qt::Key_Delete);
    EXPECT_EQ(m_window->lblNumCharKeyword->text(), "(0 characters)");
    // A box holds what a page holds: no length of its own.
    m_window->txtKeyword->setPlainText(QString(1200, 'k'));
    EXPECT_EQ(m_window->txtKeyword->toPlainText().size(), 1200);

    openPage("unquoted.html");
    EXPECT_EQ(m_window->txtTitle->text(), "Plain page");
    EXPECT_EQ(m_window->txtDescription->toPlainText(), "plain");
    EXPECT_EQ(m_window->txtAuthor->text(), "Ann");
    EXPECT_EQ(m_window->cboRobots->currentIndex(), -1); // "noindex" is not one of the entries
    EXPECT_EQ(m_window->sstMetaTag->tab(), 0);
}

// The counters count characters as every limit does: an emoji or a CJK character beyond the Basic
// Multilingual Plane is one.
TEST_F(frmMetatagTest, TheCountersCountCharactersNotUnits) {
    open(m_site);
    openPage("duplicates.html");
    const QString emoji = QStringLiteral(u"😀"), cjk = QStringLiteral(u"\U00020000");
    m_window->txtTitle->setText(QString(700, u'a') + emoji);
    EXPECT_EQ(m_window->lblNumCharTitle->text(), "(701 characters)");
    m_window->txtKeyword->setPlainText(cjk.repeated(3));
    EXPECT_EQ(m_window->lblNumCharKeyword->text(), "(3 characters)");
    m_window->txtDescription->setPlainText(emoji + "ab");
    EXPECT_EQ(m_window->lblNumCharDescription->text(), "(3 characters)");
}

// Each fixture page, opened, its description edited and written back, with and without the stay-on-top
// box. The results are compared byte for byte.
TEST_F(frmMetatagTest, UpdateWritesFixturePagesByteForByte) {
    const bool regenerate = qEnvironmentVariableIsSet("ORVEL_WRITE_GOLDEN");
    for (const char* page : {"duplicates.html", "unquoted.html", "equiv.htm", "nohead.html", "og.html", "utf8.html"}) {
        for (const bool top : {false, true}) {
            const QString name = QString::fromLatin1(page);
            QFile::remove(m_site + '/' + name);
            QFile::copy(fixture(name), m_site + '/' + name);
            QFile::setPermissions(m_site + '/' + name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            open(m_site);
            openPage(name);
            m_window->txtDescription->setPlainText("Edited <description> & more");
            m_window->chkReorder->setChecked(top);
            m_window->chkddFTP->setChecked(true);
            DialogSeam::queueButton(vbOK);
            m_window->cmdUpdate->click();
            EXPECT_EQ(DialogSeam::lastShown().text, "Update Completed.") << page;
            EXPECT_EQ(DialogSeam::lastShown().icon, MsgBoxIcon::Exclamation);
            const QString golden = fixture(QStringLiteral("expected/") + name + (top ? ".top" : ".plain"));
            if (regenerate) {
                QFile::remove(golden);
                QFile::copy(m_site + '/' + name, golden);
            }
            EXPECT_EQ(readFile(m_site + '/' + name), readFile(golden)) << page << (top ? " top" : " plain");
        }
    }
    // Every page once in the upload list, however often it was written.
    const auto profile = m_window->Profile();
    const QString ini = QString::fromLatin1(readFile(profile->ProfileFile()));
    EXPECT_TRUE(ini.contains("[FTP UpLoad]\r\nLast=6\r\n")) << ini.toStdString();
    for (const char* page : {"duplicates.html", "unquoted.html", "equiv.htm", "nohead.html", "og.html", "utf8.html"})
        EXPECT_EQ(ini.count(m_site + '/' + page), 1) << page;
}

// Opened and updated with no value changed, every page stays byte for byte, whatever its spelling of
// the tags, its line ends, its character set or the robots value the list does not offer.
TEST_F(frmMetatagTest, AnUpdateOfUnchangedValuesLeavesEveryPageAsItWas) {
    copyMorePages();
    open(m_site);
    for (const char* page : {"duplicates.html", "unquoted.html", "equiv.htm", "og.html", "utf8.html", "bom.html"}) {
        const QString name = QString::fromLatin1(page);
        const QByteArray before = readFile(m_site + '/' + name);
        openPage(name);
        m_window->chkddFTP->setChecked(true);
        DialogSeam::queueButton(vbOK);
        m_window->cmdUpdate->click();
        EXPECT_EQ(DialogSeam::lastShown().text, "Update Completed.") << page;
        EXPECT_EQ(readFile(m_site + '/' + name), before) << page;
    }
}

// A UTF-8 page: its values read as UTF-8, and an edit writes them in UTF-8, every byte outside the
// edited tags as it was (a byte that is no UTF-8 in its body included).
TEST_F(frmMetatagTest, AUtf8PageIsEditedInUtf8) {
    copyMorePages();
    open(m_site);
    openPage("utf8.html");
    EXPECT_EQ(m_window->txtTitle->text(), QString::fromUtf8("Caf\xc3\xa9 \xe2\x98\x95 corner"));
    EXPECT_EQ(m_window->txtDescription->toPlainText(), QString::fromUtf8("Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9"
                                                                         "e"));
    m_window->txtKeyword->setPlainText(QString::fromUtf8("caf\xc3\xa9, \xe2\x82\xac, \xe2\x98\x95"));
    DialogSeam::queueButton(vbOK);
    m_window->cmdUpdate->click();
    EXPECT_EQ(DialogSeam::lastShown().text, "Update Completed.");
    EXPECT_EQ(readFile(m_site + "/utf8.html"), fixtureBytes("expected/utf8.html.keywords"));

    openPage("bom.html");
    EXPECT_EQ(m_window->txtTitle->text(), QString::fromUtf8("Na\xc3\xafve"));
    m_window->txtTitle->setText(QString::fromUtf8("Na\xc3\xafve \xe2\x86\x92 wise"));
    DialogSeam::queueButton(vbOK);
    m_window->cmdUpdate->click();
    EXPECT_EQ(readFile(m_site + "/bom.html"),
              QByteArray("\xef\xbb\xbf<html>\n<head>\n<title>Na\xc3\xafve \xe2\x86\x92 wise</title>\n"
                         "</head>\n<body>\xc3\xa9</body>\n</html>\n"));
}

// Pages as browsers read them: UTF-16 by its mark (and written back in UTF-16, its mark and every other
// code unit as they were), a head after text that stands before <html>, a title in the body when the head
// has none. A UTF-16 page whose bytes are no UTF-16 text is said to be unreadable and leaves nothing to write.
TEST_F(frmMetatagTest, PagesAreOpenedAndWrittenAsBrowsersReadThem) {
    const QString page = QStringLiteral(u"<html>\r\n<head>\r\n<title>Café Ж</title>\r\n"
                                        u"<meta name=\"keywords\" content=\"k1, k2\">\r\n</head>\r\n<body>b</body>\r\n"
                                        u"</html>\r\n");
    const QString added = "<head>\r\n<META NAME=\"Description\" CONTENT=\"New &amp; &lt;d&gt;\">\r\n";
    const QString warning = "Warning: x<br>\r\n";
    const QByteArray bodyTitle = "<html><head><meta name=\"keywords\" content=\"k1, k2\"></head><body><p>x</p>"
                                 "<title>Caf\xE9</title></body></html>";
    struct Case {
        const char* name;
        QByteArray bytes;
        QByteArray written; // after the description (or, for a page whose title is in its body, the title) is typed
        bool title = false;
    };
    const Case cases[] = {
        {"utf16le.html", orvel::test::utf16Bytes(page, false),
         orvel::test::utf16Bytes(QString(page).replace("<head>\r\n", added), false)},
        {"utf16be.html", orvel::test::utf16Bytes(page, true),
         orvel::test::utf16Bytes(QString(page).replace("<head>\r\n", added), true)},
        {"warning.html", (warning + page).toUtf8(), (warning + QString(page).replace("<head>\r\n", added)).toUtf8()},
        {"bodytitle.html", bodyTitle, QByteArray(bodyTitle).replace("Caf\xE9", "New &amp; &lt;d>"), true},
    };
    open(m_site);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(QStringLiteral("site/") + c.name, c.bytes);
        open(m_site);
        openPage(c.name);
        EXPECT_EQ(m_window->txtTitle->text(), c.title ? QStringLiteral(u"Café") : QStringLiteral(u"Café Ж"));
        EXPECT_EQ(m_window->txtKeyword->toPlainText(), "k1, k2");
        if (c.title)
            m_window->txtTitle->setText("New & <d>");
        else
            m_window->txtDescription->setPlainText("New & <d>");
        DialogSeam::queueButton(vbOK);
        m_window->cmdUpdate->click();
        EXPECT_EQ(DialogSeam::lastShown().text, "Update Completed.");
        EXPECT_EQ(readFile(m_site + '/' + c.name), c.written);
    }

    const QByteArray broken = QByteArray("\xFF\xFE<\0h\0\x3D\xD8", 8); // half a surrogate pair at its end
    writeFile("site/broken16.html", broken);
    open(m_site);
    DialogSeam::queueButton(vbOK);
    openPage("broken16.html");
    EXPECT_EQ(DialogSeam::lastShown().text, "The page '" + m_site +
                                                "/broken16.html' cannot be opened: the page begins with a UTF-16 "
                                                "byte-order mark, but what follows it is not UTF-16 text.");
    EXPECT_FALSE(m_window->cmdUpdate->isEnabled());
    EXPECT_EQ(readFile(m_site + "/broken16.html"), broken);
}

// What is typed is what the page holds: a character reference typed reads back as typed, in the boxes and
// in a browser, not as the character it names.
TEST_F(frmMetatagTest, ATypedReferenceReadsBackAsTyped) {
    writeFile("site/ref.html", "<html><head><title>Old</title><meta name=\"keywords\" content=\"k\"></head></html>");
    open(m_site);
    openPage("ref.html");
    for (QWidget* box : std::initializer_list<QWidget*>{m_window->txtTitle, m_window->txtKeyword}) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, "&#65; &amp; &eacute;");
    }
    DialogSeam::queueButton(vbOK);
    m_window->cmdUpdate->click();
    EXPECT_EQ(readFile(m_site + "/ref.html"),
              QByteArray("<html><head><title>&amp;#65; &amp;amp; &amp;eacute;</title><meta name=\"keywords\" "
                         "content=\"&amp;#65; &amp;amp; &amp;eacute;\"></head></html>"));
    openPage("duplicates.html");
    openPage("ref.html");
    EXPECT_EQ(m_window->txtTitle->text(), "&#65; &amp; &eacute;");
    EXPECT_EQ(m_window->txtKeyword->toPlainText(), "&#65; &amp; &eacute;");
}

// A page with two tags of a name: the window says that it shows and updates the first, and Update leaves
// the second where it is, as it is.
TEST_F(frmMetatagTest, OfTwoTagsOfANameTheFirstIsEditedAndSaidSo) {
    writeFile("site/two.html", "<html>\r\n<head>\r\n<title>Shop</title>\r\n"
                               "<meta name=\"description\" content=\"English\" lang=\"en\">\r\n"
                               "<meta name=\"description\" content=\"Deutsch\" lang=\"de\">\r\n"
                               "</head>\r\n<body></body>\r\n</html>\r\n");
    open(m_site);
    m_host->statusTexts.clear();
    openPage("two.html");
    EXPECT_EQ(m_window->txtDescription->toPlainText(), "English");
    ASSERT_FALSE(m_host->statusTexts.isEmpty());
    EXPECT_EQ(m_host->statusTexts.last(), "The page holds 2 Description tags: the boxes show the first of each, and "
                                          "Update changes only that one.");
    m_window->txtDescription->setPlainText("Words");
    DialogSeam::queueButton(vbOK);
    m_window->cmdUpdate->click();
    EXPECT_EQ(DialogSeam::lastShown().text, "Update Completed.");
    EXPECT_EQ(readFile(m_site + "/two.html"),
              QByteArray("<html>\r\n<head>\r\n<title>Shop</title>\r\n"
                         "<meta name=\"description\" content=\"Words\" lang=\"en\">\r\n"
                         "<meta name=\"description\" content=\"Deutsch\" lang=\"de\">\r\n"
                         "</head>\r\n<body></body>\r\n</html>\r\n"));
}

TEST_F(frmMetatagTest, PagesThatCannotBeWrittenAreReportedAndNotCounted) {
    writeFile("site/binary.html", QByteArray("<html>\0\0", 8));
    writeFile("site/sjis.html", "<html><head><meta charset=\"shift_jis\"><title>x</title></head></html>");
    writeFile("site/open-title.html", "<html><head><title>never closed<body>text</body></html>");
    QFile big(m_site + "/big.html");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write("<html><head></head>");
    ASSERT_TRUE(big.resize(50 * 1024 * 1024));
    big.close();
    struct Case {
        QString name;
        QString why;
        bool opens; // a page that cannot be read says why in the status line when selected
    };
    const Case cases[] = {
        {"big.html", "the file is larger than 16 MB", false},
        {"binary.html", "the file is not a text file", false},
        {"fragment.html", "the page has neither a <head> nor an <HTML> tag", true},
        {"open-title.html", "the title has no </title>", true},
        {"sjis.html", "the page's character set is neither Western (ISO-8859-1) nor UTF-8", false},
    };
    open(m_site);
    m_window->chkddFTP->setChecked(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QByteArray before = readFile(m_site + '/' + c.name);
        m_host->statusTexts.clear();
        select({c.name});
        EXPECT_EQ(m_window->cmdUpdate->isEnabled(), c.opens);
        if (!c.opens) {
            ASSERT_FALSE(m_host->statusTexts.isEmpty());
            EXPECT_EQ(m_host->statusTexts.last(),
                      "The page '" + m_site + '/' + c.name + "' cannot be opened: " + c.why + '.');
        }
        m_window->txtTitle->setText("New");
        const qsizetype shownBefore = DialogSeam::shown().size();
        DialogSeam::queueButton(vbOK);
        m_window->cmdUpdate->click();
        ASSERT_EQ(DialogSeam::shown().size(), shownBefore + 1); // no "Update Completed."
        EXPECT_EQ(DialogSeam::lastShown().text, "These pages were not changed:\r\n" + c.name + ": " + c.why);
        EXPECT_EQ(readFile(m_site + '/' + c.name), before);
    }
    EXPECT_FALSE(QString::fromLatin1(readFile(m_window->Profile()->ProfileFile())).contains("FTP UpLoad"));

    // Opening one shows why.
    DialogSeam::queueButton(vbOK);
    openPage("binary.html");
    EXPECT_EQ(DialogSeam::lastShown().text,
              "The page '" + m_site + "/binary.html' cannot be opened: the file is not a text file.");
}

// A page that cannot be opened takes the values of the page opened before with it: they are not its
// values, and Update waits until the user gives some.
TEST_F(frmMetatagTest, APageThatCannotBeOpenedLeavesNothingToWrite) {
    writeFile("site/binary.html", QByteArray("<html>\0\0", 8));
    open(m_site);
    openPage("duplicates.html");
    ASSERT_EQ(m_window->txtTitle->text(), "Blue & Green Widgets");
    DialogSeam::queueButton(vbOK);
    openPage("binary.html");
    EXPECT_EQ(DialogSeam::lastShown().text,
              "The page '" + m_site + "/binary.html' cannot be opened: the file is not a text file.");
    EXPECT_EQ(m_window->txtTitle->text(), "");
    EXPECT_EQ(m_window->txtKeyword->toPlainText(), "");
    EXPECT_EQ(m_window->txtDescription->toPlainText(), "");
    ASSERT_TRUE(m_window->metaTags().has_value());
    EXPECT_TRUE(m_window->metaTags()->isEmpty());
    EXPECT_EQ(m_window->CreateHTMLText(), "");
    EXPECT_FALSE(m_window->cmdUpdate->isEnabled());
    m_window->cmdUpdate->click();
    EXPECT_EQ(DialogSeam::shown().size(), 1); // nothing asked, nothing tried
    EXPECT_EQ(readFile(m_site + "/binary.html"), QByteArray("<html>\0\0", 8));

    // No page is shown: the fields take no value for it, and Update stays held back. Another page opened
    // offers Update again.
    EXPECT_FALSE(m_window->txtTitle->isEnabled());
    QTest::keyClicks(m_window->txtTitle, "T");
    EXPECT_EQ(m_window->txtTitle->text(), "");
    EXPECT_FALSE(m_window->cmdUpdate->isEnabled());
    DialogSeam::queueButton(vbOK);
    openPage("binary.html");
    EXPECT_FALSE(m_window->cmdUpdate->isEnabled());
    openPage("unquoted.html");
    EXPECT_TRUE(m_window->cmdUpdate->isEnabled());
    EXPECT_EQ(m_window->txtTitle->text(), "Plain page");
}

TEST_F(frmMetatagTest, AFileThatIsNotAWebPageIsAskedFor) {
    writeFile("site/notes.txt", "<html><head><title>t</title></head></html>");
    open(m_site);
    select({"notes.txt"});
    EXPECT_EQ(m_window->txtTitle->text(), ""); // read only when the user says so
    m_window->txtTitle->setText("Asked");
    DialogSeam::queueButton(vbNo);
    m_window->cmdUpdate->click();
    EXPECT_EQ(DialogSeam::lastShown().text, "File 'notes.txt' is not a valid web page file. Do you want to continue?");
    EXPECT_EQ(readFile(m_site + "/notes.txt"), QByteArray("<html><head><title>t</title></head></html>"));
    DialogSeam::queueButton(vbYes);
    DialogSeam::queueButton(vbOK);
    m_window->cmdUpdate->click();
    EXPECT_EQ(readFile(m_site + "/notes.txt"), QByteArray("<html><head><title>Asked</title></head></html>"));
}

TEST_F(frmMetatagTest, ImportFromALocalPageFillsTheThreeFields) {
    open(m_site);
    select({"fragment.html"}); // the fields take values for a page
    m_window->GetMetaTagFromWeb(m_site + "/duplicates.html");
    EXPECT_EQ(m_window->txtTitle->text(), "Blue & Green Widgets");
    EXPECT_EQ(m_window->txtKeyword->toPlainText(), "second, dropped"); // the import takes a page's last one
    EXPECT_EQ(m_window->txtDescription->toPlainText(), QString::fromUtf8("Café widgets \"best\""));

    // Through the dialog, as a "file:" address.
    QTimer::singleShot(0, [this] {
        auto* input = qobject_cast<frmInput*>(QApplication::activeModalWidget());
        ASSERT_NE(input, nullptr);
        auto* combo = input->findChild<QComboBox*>();
        combo->setEditText("file://" + m_site + "/unquoted.html");
        input->findChild<QPushButton*>("cmdOK")->click();
    });
    m_window->cmdGetMetaTag->click();
    EXPECT_EQ(m_window->txtTitle->text(), "Plain page");
    EXPECT_EQ(m_window->txtDescription->toPlainText(), "plain");
    EXPECT_TRUE(m_host->progress.isEmpty()); // nothing was fetched
}

// Imports read pages as browsers do: by their byte-order mark, past text before <html>. A field the page
// lacks keeps what its box holds unless the user says to empty it (No is the answer offered); a page that is
// no text fills nothing and says so. Update then writes what the boxes show.
TEST_F(frmMetatagTest, ImportReadsPagesAsBrowsersDoAndEmptiesNoBoxUnasked) {
    orvel::test::LocalServer server;
    ASSERT_TRUE(orvel::test::startScriptedHttpServer(server)) << server.errorString().toStdString();
    using namespace orvel::test;
    const QByteArray shown = "<html><head><title>" + kOldTitle.toUtf8() + "</title><meta name=\"keywords\" content=\"" +
                             kOldKeywords.toUtf8() + "\"><meta name=\"description\" content=\"" +
                             kOldDescription.toUtf8() + "\"></head><body></body></html>";
    for (const bool local : {false, true}) {
        for (const FilledPage& c : filledPages()) {
            SCOPED_TRACE(std::string(c.name) + (local ? " from a local file" : " over HTTP"));
            writeFile("site/a.html", shown);
            open(m_site);
            select({"a.html"});
            ASSERT_EQ(m_window->txtKeyword->toPlainText(), kOldKeywords);
            const QString address = local ? writeFile(QStringLiteral("in/") + c.name + ".html", c.body)
                                          : QStringLiteral("127.0.0.1:%1/reply?status=200&body=").arg(server.port()) +
                                                QString::fromLatin1(c.body.toPercentEncoding());
            if (!c.lacking.isEmpty())
                DialogSeam::queueButton(vbNo);
            if (c.unreadable)
                DialogSeam::queueButton(vbOK);
            m_window->GetMetaTagFromWeb(address);
            ASSERT_TRUE(QTest::qWaitFor([this] { return m_window->cmdGetMetaTag->isEnabled(); }, 30000));
            ASSERT_TRUE(QTest::qWaitFor([] { return DialogSeam::pendingAnswers() == 0; }, 30000));
            QCoreApplication::processEvents();
            EXPECT_EQ(m_window->txtTitle->text(), c.title);
            EXPECT_EQ(typedText(m_window->txtKeyword), c.keywords);
            EXPECT_EQ(typedText(m_window->txtDescription), c.description);
            const ShownDialog said = DialogSeam::lastShown();
            if (!c.lacking.isEmpty()) {
                EXPECT_EQ(said.text, "The page '" + address + "' has no " + c.lacking +
                                         ".\r\n\r\nDo you want to empty these boxes? No keeps what they hold.");
                EXPECT_EQ(said.defaultButton, vbNo);
            }
            if (c.unreadable) {
                EXPECT_EQ(said.text, local ? "The page '" + address + "' cannot be opened: the file is not a text file."
                                           : "The page '" + address +
                                                 "' cannot be read: it is not a text page (UTF-16 text needs its "
                                                 "byte-order mark). Nothing was filled.");
                EXPECT_EQ(readFile(m_site + "/a.html"), shown);
                continue;
            }
            DialogSeam::queueButton(vbOK);
            m_window->cmdUpdate->click();
            const PageRead written = ReadPageFile(m_site + "/a.html");
            const MetaTagCollection tags = modMetaTag::ParseHeadMetaTags(PageText(written.bytes), written.charset);
            EXPECT_EQ(tags.item("Title").Content, c.title);
            EXPECT_EQ(tags.item("Keywords").Content, c.keywords);
            EXPECT_EQ(tags.item("Description").Content, c.description);
            m_window->ShareKeptWork(nullptr)->discard();
        }
    }
}

// A fetched page declaring a character set the text table does not read fills nothing and says which set it
// is, as a local page of it is refused; a Western or UTF-8 page, or one declaring only in a comment, fills.
TEST_F(frmMetatagTest, AnImportedPageInACharsetNotReadFillsNothing) {
    orvel::test::LocalServer server;
    ASSERT_TRUE(orvel::test::startScriptedHttpServer(server)) << server.errorString().toStdString();
    using namespace orvel::test;
    const QByteArray shown = "<html><head><title>" + kOldTitle.toUtf8() + "</title><meta name=\"keywords\" content=\"" +
                             kOldKeywords.toUtf8() + "\"><meta name=\"description\" content=\"" +
                             kOldDescription.toUtf8() + "\"></head><body></body></html>";
    for (const DeclaredCharsetPage& c : declaredCharsetPages()) {
        SCOPED_TRACE(c.name);
        writeFile("site/a.html", shown);
        open(m_site);
        select({"a.html"});
        DialogSeam::reset();
        const QString address = QStringLiteral("127.0.0.1:%1/reply?status=200&body=").arg(server.port()) +
                                QString::fromLatin1(c.body.toPercentEncoding());
        if (!c.refused.isEmpty())
            DialogSeam::queueButton(vbOK);
        m_window->GetMetaTagFromWeb(address);
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_window->cmdGetMetaTag->isEnabled(); }, 30000));
        EXPECT_TRUE(QTest::qWaitFor([] { return DialogSeam::pendingAnswers() == 0; }, 30000));
        QCoreApplication::processEvents();
        EXPECT_EQ(m_window->txtTitle->text(), c.title);
        EXPECT_EQ(typedText(m_window->txtKeyword), c.keywords);
        EXPECT_EQ(typedText(m_window->txtDescription), c.description);
        if (c.refused.isEmpty()) {
            EXPECT_TRUE(DialogSeam::shown().isEmpty());
        } else {
            ASSERT_EQ(DialogSeam::shown().size(), 1);
            EXPECT_EQ(DialogSeam::lastShown().text, charsetRefusal("'" + address + "'", c.refused));
            EXPECT_EQ(DialogSeam::lastShown().icon, MsgBoxIcon::Exclamation);
        }
        EXPECT_EQ(readFile(m_site + "/a.html"), shown);
        m_window->ShareKeptWork(nullptr)->discard();
    }
}

// The address box of the import opens with its choice selected: what the user types replaces it.
TEST_F(frmMetatagTest, TheImportAddressIsSelectedSoTypingReplacesIt) {
    const auto profile = open(m_site);
    clsURL listed;
    listed.setURL("file:///nowhere/listed.html");
    profile->URL = URLCollection();
    profile->URL->add(listed, listed.URL());
    select({"fragment.html"});
    QString selected;
    QTimer::singleShot(0, [this, &selected] {
        auto* input = qobject_cast<frmInput*>(QApplication::activeModalWidget());
        ASSERT_NE(input, nullptr);
        auto* combo = input->findChild<QComboBox*>();
        // As a window manager shows the box: active only after it is shown, the focus coming with that.
        combo->lineEdit()->deselect();
        QEvent activated(QEvent::WindowActivate);
        QCoreApplication::sendEvent(input, &activated);
        QFocusEvent focused(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(combo->lineEdit(), &focused);
        selected = combo->lineEdit()->selectedText();
        QTest::keyClicks(combo, m_site + "/unquoted.html");
        input->findChild<QPushButton*>("cmdOK")->click();
    });
    m_window->cmdGetMetaTag->click();
    EXPECT_EQ(selected, "file:///nowhere/listed.html");
    EXPECT_EQ(m_window->txtTitle->text(), "Plain page");
    EXPECT_EQ(m_window->txtDescription->toPlainText(), "plain");
}

TEST_F(frmMetatagTest, ImportOverHttpFillsTheFieldsOrReportsTheAddress) {
    orvel::test::LocalServer server;
    ASSERT_TRUE(orvel::test::startScriptedHttpServer(server)) << server.errorString().toStdString();
    open(m_site);
    select({"fragment.html"}); // the fields take values for a page
    const QString base = QStringLiteral("127.0.0.1:%1").arg(server.port());
    const QByteArray page = "<html><head><title>Fetched</title><meta name=\"keywords\" content=\"k1, k2\">"
                            "<meta name=\"description\" content=\"Far away\"></head><body></body></html>";
    m_window->GetMetaTagFromWeb(base + "/reply?status=200&body=" + QString::fromLatin1(page.toPercentEncoding()));
    EXPECT_FALSE(m_window->cmdGetMetaTag->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_window->cmdGetMetaTag->isEnabled(); }, 30000));
    EXPECT_EQ(m_window->txtTitle->text(), "Fetched");
    EXPECT_EQ(m_window->txtKeyword->toPlainText(), "k1, k2");
    EXPECT_EQ(m_window->txtDescription->toPlainText(), "Far away");
    EXPECT_EQ(m_host->statusTexts.first(), "Connecting to http://" + base + "/reply?status=200&body=" +
                                               QString::fromLatin1(page.toPercentEncoding()) + " ...");
    EXPECT_EQ(m_host->progress, QStringList({"show 0 2 1", "value 2", "value 0", "hide"}));

    DialogSeam::queueButton(vbOK);
    const QString missing = base + "/reply?status=404&body=gone";
    m_window->GetMetaTagFromWeb(missing);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_window->cmdGetMetaTag->isEnabled(); }, 30000));
    EXPECT_EQ(DialogSeam::lastShown().text,
              "Unable to connect to web site '" + missing +
                  "'. Please verify your web site and make sure it is correct then try again.");
    EXPECT_EQ(DialogSeam::lastShown().title, "Meta Tag Editor");
    EXPECT_TRUE(errorLog().contains("frmMetaTag_Http_Completed_InvalidURL: " + missing)) << errorLog().toStdString();
    EXPECT_EQ(m_window->txtTitle->text(), "Fetched");
}

// The list stays usable while an import waits for its reply: the reply fills the page it was started for,
// and when the user has gone to another page or profile meanwhile it fills nothing (neither the page shown
// nor the one left) and the status line says so, naming the profile when the same file is shown for
// another one. The server holds each reply until the user has moved.
TEST_F(frmMetatagTest, AnImportFillsOnlyThePageItWasStartedFor) {
    orvel::test::LocalServer server;
    ASSERT_TRUE(orvel::test::startScriptedHttpServer(server)) << server.errorString().toStdString();
    const QByteArray pageA = "<html><head><title>Page A</title></head><body>a</body></html>";
    const QByteArray pageB = "<html><head><title>Page B</title></head><body>b</body></html>";
    writeFile("site/a.html", pageA);
    writeFile("site/b.html", pageB);
    const QString a = m_site + "/a.html";
    const QByteArray fetched = "<html><head><title>Fetched</title><meta name=\"keywords\" content=\"k1, k2\">"
                               "<meta name=\"description\" content=\"Far away\"></head><body></body></html>";
    const QString left = "The imported tags were for " + a + ", which is no longer shown: nothing was filled.";
    const QString leftProfile = "The imported tags were for " + a +
                                " of the web site profile 'Site', which is no longer shown: nothing "
                                "was filled.";

    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        QString title; // the title shown when the reply has come
        QString status;
    };
    const Case cases[] = {
        {"stays on the page", [] {}, "Fetched", ""},
        {"another page", [this] { select({"b.html"}); }, "Page B", left},
        // The same folder in another profile: the same page there is not the page the import was for.
        {"another profile, the same page",
         [this] {
             open(m_site, "Other");
             select({"a.html"});
         },
         "Page A", leftProfile},
        {"another profile, another page",
         [this] {
             open(m_site, "Other");
             select({"b.html"});
         },
         "Page B", left},
    };
    int held = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray hold = "import" + QByteArray::number(++held);
        const QString address = QStringLiteral("127.0.0.1:%1/reply?status=200&hold=%2&body=")
                                    .arg(server.port())
                                    .arg(QString::fromLatin1(hold)) +
                                QString::fromLatin1(fetched.toPercentEncoding());
        m_window->ShareKeptWork(nullptr)->discard();
        open(m_site);
        select({"a.html"});
        m_host->progress.clear();
        m_host->statusTexts.clear();
        m_window->GetMetaTagFromWeb(address);
        c.meanwhile();
        // The reply comes only now, after the user's move.
        ASSERT_EQ(orvel::test::serverGet(server.port(), ("/release?name=" + hold).constData()), "released");
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_host->progress.contains("hide"); }, 30000));
        EXPECT_EQ(m_window->txtTitle->text(), c.title);
        const bool filled = c.title == "Fetched";
        EXPECT_EQ(m_window->txtKeyword->toPlainText(), filled ? QString("k1, k2") : QString());
        EXPECT_EQ(m_window->txtDescription->toPlainText(), filled ? QString("Far away") : QString());
        EXPECT_EQ(m_host->statusTexts.last(), c.status);
        // Only a page filled keeps the tags as typed for it, for the exit to ask about.
        const QString kept = m_window->ShareKeptWork(nullptr)->exitQuestion();
        EXPECT_EQ(kept.contains(a), filled) << kept.toStdString();
        EXPECT_EQ(kept.isEmpty(), !filled) << kept.toStdString();
        if (!filled) {
            // Back on the page left, it shows its own tags.
            open(m_site);
            select({"a.html"});
            EXPECT_EQ(m_window->txtTitle->text(), "Page A");
            EXPECT_EQ(m_window->txtKeyword->toPlainText(), "");
        }
        EXPECT_EQ(readFile(a), pageA);
        EXPECT_EQ(readFile(m_site + "/b.html"), pageB);
    }
}

TEST_F(frmMetatagTest, EmptyFieldsAskBeforeUpdating) {
    open(m_site);
    select({"unquoted.html"});
    for (QWidget* box : std::initializer_list<QWidget*>{m_window->txtTitle, m_window->txtDescription}) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
    }
    DialogSeam::queueButton(vbNo);
    m_window->cmdUpdate->click();
    EXPECT_EQ(DialogSeam::lastShown().text,
              "The title, keywords and description are empty. Are you sure you want to update?");
    // Yes takes the page's values away: No is the answer offered.
    EXPECT_EQ(DialogSeam::lastShown().defaultButton, vbNo);
    EXPECT_EQ(readFile(m_site + "/unquoted.html"), fixtureBytes("unquoted.html"));
    // Yes: the emptied title and description go with their lines; the page's other tags stay as written.
    DialogSeam::queueButton(vbYes);
    DialogSeam::queueButton(vbOK);
    m_window->cmdUpdate->click();
    EXPECT_EQ(readFile(m_site + "/unquoted.html"),
              QByteArray("<html>\n<head>\n<meta name=Robots content=noindex><meta name=author content=Ann>\n</head>\n"
                         "<body>unquoted</body>\n</html>\n"));
}

// Two pages without a title: what is typed for one stays with it while the other is shown, and Update
// writes the page selected, nothing else; with no page selected it says so and writes nothing.
TEST_F(frmMetatagTest, EachPageShowsItsOwnValuesAndUpdateWritesTheSelectedOneOnly) {
    const QByteArray small = "<html><head></head><body>small</body></html>";
    const QByteArray big =
        "<html><head><meta name=\"author\" content=\"Bo\"></head><body>" + QByteArray(4000, 'b') + "</body></html>";
    writeFile("site/small.html", small);
    writeFile("site/big.html", big);
    open(m_site);
    clickRow("small.html");
    EXPECT_EQ(m_window->shownPage(), m_site + "/small.html");
    type(m_window->txtTitle, "Small title");
    clickRow("big.html");
    EXPECT_EQ(m_window->txtTitle->text(), "");
    EXPECT_EQ(m_window->txtAuthor->text(), "Bo");
    m_window->sstMetaTag->setTab(1);
    EXPECT_EQ(m_window->txtMetaTagSource->toPlainText(), "<META NAME=\"author\" CONTENT=\"Bo\">\n");
    m_window->sstMetaTag->setTab(0);
    DialogSeam::queueButton(vbNo);
    QTest::mouseClick(m_window->cmdUpdate, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::lastShown().text,
              "The title, keywords and description are empty. Are you sure you want to update?");

    clickRow("small.html");
    EXPECT_EQ(m_window->txtTitle->text(), "Small title");
    EXPECT_EQ(m_window->txtAuthor->text(), "");
    DialogSeam::queueButton(vbOK);
    QTest::mouseClick(m_window->cmdUpdate, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::lastShown().text, "Update Completed.");
    EXPECT_EQ(readFile(m_site + "/small.html"), QByteArray("<html><head>\r\n<title>Small title</title>\r\n</head>"
                                                           "<body>small</body></html>"));
    EXPECT_EQ(readFile(m_site + "/big.html"), big);

    // The list listed again: no page is selected, none shown, and Update says so.
    type(m_window->txtTitle, " more");
    QTest::keyClick(m_window->txtFolder, Qt::Key_Return);
    EXPECT_EQ(m_window->shownPage(), "");
    EXPECT_EQ(m_window->txtTitle->text(), "");
    const QByteArray written = readFile(m_site + "/small.html");
    DialogSeam::queueButton(vbOK);
    QTest::mouseClick(m_window->cmdUpdate, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::lastShown().text,
              "No page is selected. Please select the page to update in the folder list and try again.");
    EXPECT_EQ(readFile(m_site + "/small.html"), written);
    EXPECT_EQ(readFile(m_site + "/big.html"), big);
    // The parent entry is no page either.
    clickRow("..");
    DialogSeam::queueButton(vbOK);
    QTest::mouseClick(m_window->cmdUpdate, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::lastShown().text,
              "No page is selected. Please select the page to update in the folder list and try again.");
    // What was typed and not written comes back with its page.
    clickRow("small.html");
    EXPECT_EQ(m_window->txtTitle->text(), "Small title more");
}

// Another profile shows its own folder with no page and empty fields; what was typed for a page of the
// first waits for that page.
TEST_F(frmMetatagTest, TheFieldsDoNotFollowTheWindowIntoAnotherProfile) {
    const QByteArray page = "<html><head></head><body>page</body></html>";
    writeFile("a/page.html", page);
    writeFile("b/page.html", page);
    const QString a = tempPath("a");
    const QString b = tempPath("b");
    const auto first = open(a);
    clickRow("page.html");
    type(m_window->txtTitle, "For A");

    open(b, "Other");
    EXPECT_EQ(m_window->shownPage(), "");
    EXPECT_EQ(m_window->txtTitle->text(), "");
    DialogSeam::queueButton(vbOK);
    QTest::mouseClick(m_window->cmdUpdate, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::lastShown().text,
              "No page is selected. Please select the page to update in the folder list and try again.");
    clickRow("page.html");
    EXPECT_EQ(m_window->txtTitle->text(), "");

    m_window->setProfile(first);
    m_window->Prepare();
    clickRow("page.html");
    EXPECT_EQ(m_window->txtTitle->text(), "For A");
    DialogSeam::queueButton(vbOK);
    QTest::mouseClick(m_window->cmdUpdate, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::lastShown().text, "Update Completed.");
    EXPECT_EQ(readFile(a + "/page.html"),
              QByteArray("<html><head>\r\n<title>For A</title>\r\n</head><body>page</body></html>"));
    EXPECT_EQ(readFile(b + "/page.html"), page);
}

// With no page shown the fields take nothing: what was typed there would belong to no page, and a click
// on a page would drop it. A page shown takes typing; the parent entry selected shows none again, and
// the page shows its typing again when it is selected.
TEST_F(frmMetatagTest, WithNoPageSelectedTheFieldsTakeNoTyping) {
    open(m_site);
    ASSERT_EQ(m_window->shownPage(), "");
    for (QWidget* box : std::initializer_list<QWidget*>{m_window->txtTitle, m_window->txtKeyword,
                                                        m_window->txtDescription, m_window->txtAuthor}) {
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
        type(box, "typed");
    }
    EXPECT_EQ(m_window->txtTitle->text(), "");
    EXPECT_EQ(m_window->txtKeyword->toPlainText(), "");
    EXPECT_EQ(m_window->txtDescription->toPlainText(), "");
    EXPECT_EQ(m_window->txtAuthor->text(), "");
    EXPECT_FALSE(m_window->cboRobots->isEnabled());
    EXPECT_FALSE(m_window->cboCharset->isEnabled());
    EXPECT_FALSE(m_window->cmdGetMetaTag->isEnabled()); // an import would fill them too

    clickRow("unquoted.html");
    EXPECT_EQ(m_window->txtTitle->text(), "Plain page");
    EXPECT_EQ(m_window->txtAuthor->text(), "Ann");
    EXPECT_TRUE(m_window->cmdGetMetaTag->isEnabled());
    type(m_window->txtTitle, " typed");
    EXPECT_EQ(m_window->txtTitle->text(), "Plain page typed");

    clickRow("..");
    EXPECT_EQ(m_window->shownPage(), "");
    EXPECT_FALSE(m_window->txtTitle->isEnabled());
    type(m_window->txtTitle, "lost");
    EXPECT_EQ(m_window->txtTitle->text(), "");
    clickRow("unquoted.html");
    EXPECT_EQ(m_window->txtTitle->text(), "Plain page typed");
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
}

// A page's title and description longer than the boxes once took (1,000 characters) are shown whole,
// and Update after a change of keywords writes them whole; a title as long imported from another page
// goes into the page whole too.
TEST_F(frmMetatagTest, LongValuesOfAPageAreShownAndWrittenWhole) {
    const auto longText = [](const char* word, int length) {
        QString text;
        for (int i = 1; text.size() < length; ++i)
            text += QStringLiteral("%1%2 ").arg(QLatin1String(word)).arg(i);
        return text.left(length);
    };
    const auto page = [](const QString& title, const QString& keywords, const QString& description) {
        return ("<html>\n<head>\n<title>" + title + "</title>\n<META NAME=\"keywords\" CONTENT=\"" + keywords +
                "\">\n<META NAME=\"description\" CONTENT=\"" + description +
                "\">\n</head>\n<body>text</body>\n</html>\n")
            .toLatin1();
    };
    const QString title = longText("title", 1100);
    const QString description = longText("description", 1200);
    const QString path = writeFile("site/long.html", page(title, "k1, k2", description));
    open(m_site);
    clickRow("long.html");
    EXPECT_EQ(m_window->txtTitle->text(), title);
    EXPECT_EQ(m_window->txtDescription->toPlainText(), description);

    m_window->txtKeyword->setFocus();
    m_window->txtKeyword->moveCursor(QTextCursor::End);
    QTest::keyClicks(m_window->txtKeyword, ", more");
    DialogSeam::queueButton(vbOK);
    QTest::mouseClick(m_window->cmdUpdate, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::lastShown().text, "Update Completed.");
    EXPECT_EQ(readFile(path), page(title, "k1, k2, more", description));

    const QString imported = longText("imported", 1300);
    writeFile("source.html", page(imported, "k1, k2, more", description));
    m_window->GetMetaTagFromWeb(tempPath("source.html"));
    EXPECT_EQ(m_window->txtTitle->text(), imported);
    DialogSeam::queueButton(vbOK);
    QTest::mouseClick(m_window->cmdUpdate, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::lastShown().text, "Update Completed.");
    EXPECT_EQ(readFile(path), page(imported, "k1, k2, more", description));
}

// A page gone since it was shown is judged as the exit's Yes judges it: Update names it with the reason,
// makes no file and keeps what was typed for it.
TEST_F(frmMetatagTest, UpdateOfAPageGoneSaysSoAndKeepsTheTyping) {
    const QString path = writeFile("site/gone.html", "<html><head></head><body>gone</body></html>");
    open(m_site);
    clickRow("gone.html");
    type(m_window->txtTitle, "Typed");
    ASSERT_TRUE(QFile::remove(path));
    DialogSeam::queueButton(vbOK);
    QTest::mouseClick(m_window->cmdUpdate, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::lastShown().text, "These pages were not changed:\r\ngone.html: the file does not exist");
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(m_window->ShareKeptWork(nullptr)->exitQuestion().contains(path));
}

// A folder or a page path longer than a profile value reads back is not written into the profile, where
// it would come back cut: the user is told, the page itself is written.
TEST_F(frmMetatagTest, PathsLongerThanTheProfileHoldsAreSaidAndNotKept) {
    const QString deep = m_site + '/' + QString(200, 'a') + '/' + QString(200, 'b') + '/' + QString(200, 'c');
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString path = deep + "/page.html";
    writeFile(path.mid(tempPath().size() + 1), "<html><head></head><body>deep</body></html>");
    const auto profile = open(m_site);
    m_window->txtFolder->setText(deep);
    QTest::keyClick(m_window->txtFolder, Qt::Key_Return);
    clickRow("page.html");
    type(m_window->txtTitle, "Deep");
    m_window->chkddFTP->setChecked(true);
    DialogSeam::queueButton(vbOK);
    DialogSeam::queueButton(vbOK);
    QTest::mouseClick(m_window->cmdUpdate, Qt::LeftButton);
    ASSERT_EQ(shownTexts().size(), 2);
    EXPECT_EQ(shownTexts()[0], "The page '" + path.left(80) +
                                   "...' was not added to the FTP upload list of the web site profile 'Site': its "
                                   "path is longer than the profile holds (559 characters).");
    EXPECT_EQ(shownTexts()[1], "Update Completed.");
    EXPECT_EQ(readFile(path), QByteArray("<html><head>\r\n<title>Deep</title>\r\n</head><body>deep</body></html>"));
    EXPECT_TRUE(profile->LoadFTPupLoad().isEmpty());

    DialogSeam::reset();
    DialogSeam::queueButton(vbOK);
    open(m_site, "Other");
    EXPECT_EQ(DialogSeam::lastShown().text,
              "The meta tag folder '" + deep.left(80) +
                  "...' is not kept in the web site profile 'Site': it is longer than the profile holds (559 "
                  "characters).");
    EXPECT_EQ(profile->LoadMetatag(), m_site);
}

// Update writes what was typed and nothing else: a list entry the page holds in another case is the page's
// value, a non-breaking space typed stays one (in the page's character set), and a charset declaration
// left in a comment is none (browsers read the page by the one that is not). Each page is read back as
// written.
TEST_F(frmMetatagTest, AnUpdateWritesOnlyWhatWasTypedAsTyped) {
    const QString nbsp = QStringLiteral(u"x\u00A0y \u00A0z");
    struct Case {
        const char* name;
        QByteArray bytes;
        std::function<void()> type;
        QByteArray written;
    };
    const Case cases[] = {
        {"lists.html",
         "<html><head><title>T</title><meta name=\"robots\" content=\"index, follow\">"
         "<meta name=\"charset\" content=\"utf-8\"></head></html>",
         [this] { m_window->txtTitle->setText("T2"); },
         "<html><head><title>T2</title><meta name=\"robots\" content=\"index, follow\">"
         "<meta name=\"charset\" content=\"utf-8\"></head></html>"},
        {"nbsp1252.html", "<html><head><meta name=\"keywords\" content=\"a\"></head></html>",
         [this, nbsp] { m_window->txtKeyword->setPlainText(nbsp); },
         "<html><head><meta name=\"keywords\" content=\"x\xA0y \xA0z\"></head></html>"},
        {"nbsp8.html", "<html><head><meta charset=\"utf-8\"><meta name=\"description\" content=\"a\"></head></html>",
         [this, nbsp] { m_window->txtDescription->setPlainText(nbsp); },
         "<html><head><meta charset=\"utf-8\"><meta name=\"description\" content=\"x\xC2\xA0y \xC2\xA0z\"></head>"
         "</html>"},
        {"comment1252.html",
         "<html><head><!-- <meta charset=\"utf-8\"> --><meta charset=\"windows-1252\"><title>Caf\xE9</title></head>"
         "</html>",
         [this] { m_window->txtTitle->setText(m_window->txtTitle->text() + QStringLiteral(u" €")); },
         "<html><head><!-- <meta charset=\"utf-8\"> --><meta charset=\"windows-1252\"><title>Caf\xE9 \x80</title>"
         "</head></html>"},
        {"comment8.html",
         "<html><head><!--<meta http-equiv=\"Content-Type\" content=\"text/html; charset=shift_jis\">-->"
         "<meta charset=\"utf-8\"><title>Caf\xC3\xA9</title></head></html>",
         [this] { m_window->txtTitle->setText(m_window->txtTitle->text() + QStringLiteral(u" €")); },
         "<html><head><!--<meta http-equiv=\"Content-Type\" content=\"text/html; charset=shift_jis\">-->"
         "<meta charset=\"utf-8\"><title>Caf\xC3\xA9 \xE2\x82\xAC</title></head></html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(QStringLiteral("site/") + c.name, c.bytes);
        open(m_site);
        openPage(c.name);
        ASSERT_TRUE(m_window->cmdUpdate->isEnabled());
        c.type();
        const QString title = m_window->txtTitle->text();
        const QString keywords = typedText(m_window->txtKeyword);
        const QString description = typedText(m_window->txtDescription);
        DialogSeam::queueButton(vbOK);
        m_window->cmdUpdate->click();
        EXPECT_EQ(DialogSeam::lastShown().text, "Update Completed.");
        EXPECT_EQ(readFile(m_site + '/' + c.name), c.written);
        openPage("duplicates.html");
        openPage(c.name);
        EXPECT_EQ(m_window->txtTitle->text(), title);
        EXPECT_EQ(typedText(m_window->txtKeyword), keywords);
        EXPECT_EQ(typedText(m_window->txtDescription), description);
    }
}

} // namespace
