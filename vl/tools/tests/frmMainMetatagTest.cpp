// The meta tag editor inside the real main window: moving from one profile to another, in another
// project, writes each profile only with its own meta tag folder; what is typed for a page stays over
// every way to another view and back, and the exit asks about it.
#include "vl/mainwindow/tests/MainWindowFixture.h"

#include "platform/MessageBox.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Toolbar.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modIni.h"
#include "vl/tools/frmMetatag.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <functional>

using namespace vl;
using platform::ui::DialogSeam;

namespace {

class MainWindowMetatagTest : public vl::test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        RegisterFormFactory(QStringLiteral("frmMetatag"), [](QWidget* parent) { return new frmMetatag(parent); });
    }
    static QString profileFile(const QString& project, const QString& site) {
        return ProgramFolder() + "Projects/" + project + "/" + site + "/Profile.dat";
    }
    static QString storedFolder(const QString& project, const QString& site) {
        return ReadIniValue(profileFile(project, site), " Metatag", "defaultPath");
    }
    QString folder(const QString& name) const {
        const QString path = tempPath(name);
        QDir().mkpath(path);
        return path;
    }

    // Project "Alpha" with the profiles "Home", whose meta tag folder holds page.html (a page without a
    // title), and "Shop"; the window open with the editor in front.
    void openEditorOnPage() {
        writeProjectFile("[Alpha]\r\nHome\r\nShop\r\n");
        m_pages = folder("pages");
        m_page = m_pages + "/page.html";
        writeFile("pages/page.html", kPage);
        clsProfile profile;
        profile.Project = "Alpha";
        profile.WebSite = "Home";
        ASSERT_TRUE(profile.SaveMetatag(m_pages));
        open()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window(), 30000));
        window()->ToolbarMain->clickByKey("MetaTag");
        ASSERT_NE(editor(), nullptr);
        ASSERT_EQ(activeName(), "frmMetatag");
    }
    frmMetatag* editor() const { return qobject_cast<frmMetatag*>(window()->ToolForm(QStringLiteral("frmMetatag"))); }
    // A click on the list's row, as the mouse sends it.
    void clickRow(const QString& key) const {
        platform::ui::ListView* list = editor()->lvwDirs;
        platform::ui::ListItem* row = list->listItems().item(key);
        list->scrollToItem(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
    }
    static void type(QWidget* box, const QString& text) {
        box->setFocus();
        QTest::keyClicks(box, text);
    }
    // The page with the title "Typed title", as Update writes it.
    static QByteArray titled() {
        return "<html><head>\r\n<title>Typed title</title>\r\n</head><body>page</body></html>";
    }

    static constexpr const char* kPage = "<html><head></head><body>page</body></html>";
    QString m_pages;
    QString m_page;
};

TEST_F(MainWindowMetatagTest, EachProfileKeepsItsOwnFolder) {
    writeProjectFile("[Alpha]\r\nHome\r\n[Beta]\r\nMain\r\nNone\r\n");
    const QString alpha = folder("alpha-pages");
    const QString beta = folder("beta-pages");
    for (const auto& [project, site, path] : {std::tuple{"Alpha", "Home", alpha}, std::tuple{"Beta", "Main", beta}}) {
        clsProfile profile;
        profile.Project = project;
        profile.WebSite = site;
        ASSERT_TRUE(profile.SaveMetatag(path));
    }
    open();
    window()->show();
    window()->ToolbarMain->clickByKey("MetaTag");
    auto* editor = qobject_cast<frmMetatag*>(window()->ToolForm(QStringLiteral("frmMetatag")));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->txtFolder->text(), alpha);

    window()->grdTree->select(findRow("Main"), 1);
    EXPECT_EQ(editor->txtFolder->text(), beta);
    window()->grdTree->select(findRow("None"), 1);
    window()->grdTree->select(findRow("Home"), 1);
    EXPECT_EQ(editor->txtFolder->text(), alpha);
    m_window.reset();

    EXPECT_EQ(storedFolder("Alpha", "Home"), alpha);
    EXPECT_EQ(storedFolder("Beta", "Main"), beta);
    EXPECT_EQ(storedFolder("Beta", "None"), "") << "a profile the user chose no folder for";
}

// A title typed for a page is there again, with its page shown, whichever way the user goes to another
// view and comes back, and Update then writes it; nothing is written into the page on the way.
TEST_F(MainWindowMetatagTest, TypingForAPageStaysOverEveryWayToAnotherViewAndBack) {
    const auto metaTagButton = [](frmMain& w) { w.ToolbarMain->clickByKey("MetaTag"); };
    struct Way {
        const char* name;
        std::function<void(frmMain&)> leave;
        std::function<void(frmMain&)> back;
    };
    const Way ways[] = {
        {"toolbar Page, toolbar Meta Tag", [](frmMain& w) { w.ToolbarMain->clickByKey("PageGenerator"); },
         metaTagButton},
        {"menu Tools, Page Creator, menu Tools, Meta Tag Editor",
         [](frmMain& w) { w.menus().mnuToolsItems[3]->trigger(); },
         [](frmMain& w) { w.menus().mnuToolsItems[4]->trigger(); }},
        {"toolbar Optimizer", [](frmMain& w) { w.ToolbarMain->clickByKey("Optimizer"); }, metaTagButton},
        {"toolbar Ranking", [](frmMain& w) { w.ToolbarMain->clickByKey("Ranking"); }, metaTagButton},
        {"toolbar Stats", [](frmMain& w) { w.ToolbarMain->clickByKey("Stats"); }, metaTagButton},
        {"menu Tools, Web Search", [](frmMain& w) { w.menus().mnuToolsItems[8]->trigger(); }, metaTagButton},
        {"menu File, Show Website Profile", [](frmMain& w) { w.menus().mnuFileItem[4]->trigger(); }, metaTagButton},
        {"toolbar Profile", [](frmMain& w) { w.ToolbarMain->clickByKey("Website"); }, metaTagButton},
        {"toolbar Tutorial (the start page covers the editor)",
         [](frmMain& w) { w.ToolbarMain->clickByKey("Tutorial"); }, metaTagButton},
        {"the editor's own close box", [](frmMain& w) { w.mdiArea->activeSubWindow()->close(); }, metaTagButton},
        {"tree: another profile, then back", [this](frmMain& w) { w.grdTree->select(findRow("Shop"), 1); },
         [this](frmMain& w) { w.grdTree->select(findRow("Home"), 1); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        m_window.reset();
        QDir(ProgramFolder() + "Projects").removeRecursively();
        openEditorOnPage();
        clickRow("page.html");
        ASSERT_EQ(editor()->shownPage(), m_page);
        type(editor()->txtTitle, "Typed title");

        way.leave(*window());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // windows closed go
        way.back(*window());
        ASSERT_NE(editor(), nullptr);
        EXPECT_EQ(activeName(), "frmMetatag");
        EXPECT_EQ(editor()->shownPage(), m_page);
        EXPECT_EQ(editor()->txtTitle->text(), "Typed title");
        EXPECT_EQ(readFile(m_page), QByteArray(kPage));

        DialogSeam::queueButton(platform::vbOK);
        QTest::mouseClick(editor()->cmdUpdate, Qt::LeftButton);
        EXPECT_EQ(DialogSeam::lastShown().text, "Update Completed.");
        EXPECT_EQ(readFile(m_page), titled());
        EXPECT_EQ(DialogSeam::pendingAnswers(), 0);
        DialogSeam::reset();
    }
}

// Typing not written into its page is asked about at exit, after "Are you sure you want to exit?", as the
// profile editor asks about a profile without a name: Yes writes it as Update does, No drops it, Cancel
// keeps the program and the typing. A page that cannot be written keeps the program and the typing too.
TEST_F(MainWindowMetatagTest, TypingNotWrittenIsAskedForAtExit) {
    enum class End { Stays, Written, Dropped, NotWritable };
    struct Way {
        const char* name;
        bool leaveEditor;   // the typing waits in the editor's closed window: the Page Creator is in front
        QList<int> answers; // the boxes the exit shows, answered in turn
        End end;
    };
    const Way ways[] = {
        {"close box, Cancel", false, {platform::vbYes, platform::vbCancel}, End::Stays},
        {"File Exit, No", false, {platform::vbYes, platform::vbNo}, End::Dropped},
        {"File Exit, Yes", false, {platform::vbYes, platform::vbYes}, End::Written},
        {"from the Page Creator: File Exit, Cancel", true, {platform::vbYes, platform::vbCancel}, End::Stays},
        {"from the Page Creator: File Exit, No", true, {platform::vbYes, platform::vbNo}, End::Dropped},
        {"from the Page Creator: File Exit, Yes", true, {platform::vbYes, platform::vbYes}, End::Written},
        {"File Exit, Yes, the page cannot take it",
         false,
         {platform::vbYes, platform::vbYes, platform::vbOK},
         End::NotWritable},
    };
    const QString question = "The meta tags you typed for these pages are not written into them yet:\r\n%1\r\n\r\n"
                             "Do you want to update the pages now?";
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        m_window.reset();
        QDir(ProgramFolder() + "Projects").removeRecursively();
        openEditorOnPage();
        // Update would put the page on the upload list: so does Yes.
        editor()->chkddFTP->setChecked(true);
        clickRow("page.html");
        type(editor()->txtTitle, "Typed title");
        if (way.leaveEditor) {
            window()->ToolbarMain->clickByKey("PageGenerator");
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_EQ(editor(), nullptr);
        }
        const QByteArray fragment = "<p>no head</p>";
        if (way.end == End::NotWritable)
            writeFile("pages/page.html", fragment);
        const QByteArray before = readFile(m_page);

        DialogSeam::reset();
        for (int answer : way.answers)
            DialogSeam::queueButton(answer);
        if (QString(way.name).startsWith("close box"))
            window()->close();
        else
            window()->menus().mnuFileItem[17]->trigger();
        EXPECT_EQ(DialogSeam::pendingAnswers(), 0);
        ASSERT_GE(DialogSeam::shown().size(), 2);
        EXPECT_EQ(DialogSeam::shown()[0].text, "Are you sure you want to exit?");
        const platform::ui::ShownDialog asked = DialogSeam::shown()[1];
        EXPECT_EQ(asked.text, question.arg(m_page));
        EXPECT_EQ(asked.buttons, QList<int>({platform::vbYes, platform::vbNo, platform::vbCancel}));
        EXPECT_EQ(asked.icon, platform::ui::MsgBoxIcon::Question);
        EXPECT_EQ(asked.title, window()->windowTitle());

        const QString upload = QString::fromLatin1(readFile(ProgramFolder() + "Projects/Alpha/Home/Profile.dat"));
        switch (way.end) {
        case End::Stays:
        case End::NotWritable:
            EXPECT_TRUE(window()->isVisible());
            EXPECT_EQ(readFile(m_page), before);
            EXPECT_FALSE(upload.contains("FTP UpLoad"));
            if (way.end == End::NotWritable) {
                EXPECT_EQ(DialogSeam::lastShown().text, "These pages were not changed:\r\n" + m_page +
                                                            ": the page has neither a <head> nor an <HTML> tag");
            }
            // The typing is still there, in the editor and for the next exit.
            if (way.leaveEditor)
                window()->ToolbarMain->clickByKey("MetaTag");
            ASSERT_NE(editor(), nullptr);
            EXPECT_EQ(editor()->shownPage(), m_page);
            EXPECT_EQ(editor()->txtTitle->text(), "Typed title");
            DialogSeam::reset();
            DialogSeam::queueButton(platform::vbYes);
            DialogSeam::queueButton(platform::vbNo);
            window()->close();
            EXPECT_FALSE(window()->isVisible());
            EXPECT_EQ(DialogSeam::shown().size(), 2);
            EXPECT_EQ(readFile(m_page), before);
            break;
        case End::Written:
            EXPECT_FALSE(window()->isVisible());
            EXPECT_EQ(readFile(m_page), titled());
            EXPECT_TRUE(upload.contains("[FTP UpLoad]\r\nLast=1\r\n1=" + m_page)) << upload.toStdString();
            EXPECT_EQ(DialogSeam::shown().size(), 2); // nothing more to say
            break;
        case End::Dropped:
            EXPECT_FALSE(window()->isVisible());
            EXPECT_EQ(readFile(m_page), before);
            EXPECT_FALSE(upload.contains("FTP UpLoad"));
            break;
        }
        EXPECT_EQ(DialogSeam::pendingAnswers(), 0);
        DialogSeam::reset();
    }
}

} // namespace
