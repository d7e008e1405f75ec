#include "vl/submission/frmEngineBuilder.h"

#include "platform/EventLoop.h"
#include "platform/Folders.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ListView.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TabbedDialog.h"
#include "platform/ui/Toolbar.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/ScriptedHttpServer.h"
#include "vl/foundation/clsEngines.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modStartUp.h"
#include "vl/submission/modCustomEngines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace vl;
using namespace platform;
using namespace platform::ui;
using orvel::test::LocalServer;

namespace {

QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(ORVEL_TEST_DATA_DIR "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// File contents compared byte for byte, shown as text when they differ.
std::string bytes(const QByteArray& data) {
    return data.toStdString();
}

using Rows = QList<std::pair<QString, QString>>;

// A source text as a user would leave it: one form, its fields one a line.
const QString kBetaSource = QStringLiteral("<form method=\"post\" action=\"http://beta.example/cgi/add\">\r\n"
                                           "<input name=\"url\">\r\n<input name=\"title\">\r\n"
                                           "<input type=\"hidden\" name=\"src\" value=\"a b\">\r\n"
                                           "<input name=\"note\">\r\n");

class frmEngineBuilderTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        DialogSeam::reset();
        m_savedEngines = std::move(colEngines());
        colEngines().reset();
    }
    void TearDown() override {
        m_window.reset();
        EXPECT_TRUE(DialogSeam::unexpected().isEmpty()) << DialogSeam::unexpected().join("; ").toStdString();
        EXPECT_EQ(DialogSeam::pendingAnswers(), 0);
        DialogSeam::reset();
        setMousePointer(vbDefault);
        colEngines() = std::move(m_savedEngines);
        CloseLogs();
        OrvelTest::TearDown();
    }

    frmEngineBuilder* open() {
        m_window = std::make_unique<frmEngineBuilder>(nullptr, [] { return QDate(2026, 3, 5); });
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get(), 30000));
        return m_window.get();
    }
    // Closes the window as its close box does, which writes the custom files.
    void closeWindow() {
        m_window->close();
        m_window.reset();
    }

    static void putCategories() {
        QFile file(ProgramFolder() + "cat.ovs");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(fixture("builder.cat.ovs"));
    }
    static QString errorLog() {
        CloseLogs();
        return QString::fromLatin1(readFile(ErrorLogPath()));
    }

    Rows fieldRows() const {
        Rows rows;
        const ListItems& items = m_window->lsvDataFields->listItems();
        for (int i = 1; i <= items.count(); ++i)
            rows.append({items.item(i)->text(), items.item(i)->subItem(1)});
        return rows;
    }
    QStringList listed() const {
        QStringList names;
        for (int i = 0; i < m_window->lstEngines->count(); ++i)
            names << m_window->lstEngines->item(i)->text();
        return names;
    }
    ListItem* row(ListView* list, const QString& key) const {
        ListItem* item = list->listItems().find(key);
        EXPECT_TRUE(item) << key.toStdString();
        return item;
    }
    // A click on a row of a list view, in the middle of its first column.
    static void clickRow(ListView* list, ListItem* item) {
        list->scrollToItem(item);
        const QRect rect = list->visualItemRect(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    void toolbar(const char* key) { m_window->tlbEngineBuilder->clickByKey(QLatin1String(key)); }
    void newEngine(const QString& name) {
        DialogSeam::queueInput(name);
        toolbar("New");
    }
    void mapCategory(const QString& key, const QString& engineCategory) {
        m_window->sstEngineBuilder->setTab(2);
        clickRow(m_window->lsvCategory, row(m_window->lsvCategory, key));
        m_window->txtEngineCategory->setText(engineCategory);
        QTest::mouseClick(m_window->cmdUpdateCategory, Qt::LeftButton);
    }

    // The two engines of the fixture files, entered as a user enters them.
    void enterBetaSearch() {
        newEngine("Beta Search");
        m_window->txtEngineURL->setText("beta.example");
        m_window->txtSubmitURL->setText("http://beta.example/add");
        m_window->txtSource->setPlainText(kBetaSource);
        QTest::mouseClick(m_window->cmdGetFields, Qt::LeftButton);
        clickRow(m_window->lsvDataFields, row(m_window->lsvDataFields, "note"));
        QTest::keyClicks(m_window->txtValue, "x&y");
        QTest::keyClick(m_window->txtValue, Qt::Key_Return);
        mapCategory("Arts", "arts-dir");
        mapCategory("Software", "soft");
        m_window->txtCountry->setText("DE");
        m_window->chkCountry->setChecked(true);
        m_window->cboEngineType->setCurrentIndex(1);
        m_window->txtLanguage->setText("German");
        m_window->txtMaxTitle->setText("60");
        m_window->txtMaxDescription->setText("250.6");
        m_window->chkAllowAdultSite->setChecked(true);
        toolbar("Save");
    }
    void enterAlpha() {
        newEngine("alpha");
        m_window->txtAction->setText("http://alpha.example/a");
        m_window->cboEngineType->setCurrentIndex(2);
        toolbar("Save");
    }

    std::unique_ptr<frmEngineBuilder> m_window;
    std::optional<platform::Collection<clsEngines>> m_savedEngines;
};

} // namespace

// A served add-URL page with two forms: ">>" fetches it into the source text, Get Fields lists the
// first form's fields; keeping only the second form in the text gives that form's method, action and rows.
TEST_F(frmEngineBuilderTest, FetchedPageGivesSourceTextAndFieldRows) {
    QDir().mkpath(tempPath("site"));
    QFile::copy(QStringLiteral(ORVEL_TEST_DATA_DIR "/addurl.htm"), tempPath("site/addurl.htm"));
    LocalServer server;
    ASSERT_TRUE(orvel::test::startStaticHttpServer(server, tempPath("site"))) << server.errorString().toStdString();
    open();
    m_window->txtSubmitURL->setText(QStringLiteral("127.0.0.1:%1/addurl.htm").arg(server.port()));
    QTest::mouseClick(m_window->cmdGetSource, Qt::LeftButton);
    EXPECT_EQ(mousePointer(), vbHourglass);
    EXPECT_TRUE(m_window->StatusBar1->panelText(1).startsWith("Retrieving data from 127.0.0.1:"));
    ASSERT_TRUE(waitUntil([&] { return !m_window->txtSource->toPlainText().isEmpty(); }, 30000));
    QString expected = QString::fromLatin1(fixture("addurl.source.txt"));
    expected.replace("\r\n", "\n");
    EXPECT_EQ(m_window->txtSource->toPlainText(), expected);
    EXPECT_EQ(mousePointer(), vbDefault);
    EXPECT_EQ(m_window->StatusBar1->panelText(1), "");
    EXPECT_TRUE(m_window->cmdGetFields->isEnabled());

    QTest::mouseClick(m_window->cmdGetFields, Qt::LeftButton);
    EXPECT_EQ(m_window->cboMethod->currentText(), "POST");
    EXPECT_EQ(m_window->txtAction->text(), "http://engine.example/cgi-bin/add.cgi");
    const Rows first = {{"URL", "<URL>"},
                        {"Comment", "<DESCRIPTION>"},
                        {"section", "<CATEGORY>"},
                        {"mode", ""},
                        {"Email", "<EMAIL>"},
                        {"e-mail", ""},
                        {"go", ""},
                        {"notes", ""},
                        {"keywords", "<KEYWORD>"},
                        {"lang", "en"}};
    EXPECT_EQ(fieldRows(), first);
    EXPECT_EQ(m_window->sstEngineBuilder->tab(), 1);
    EXPECT_EQ(m_window->cboCategory->currentText(), "No");
    EXPECT_FALSE(m_window->cmdGetFields->isEnabled());

    // The user keeps the second form only.
    const QString source = m_window->txtSource->toPlainText();
    m_window->txtSource->setPlainText(source.mid(source.indexOf("<form action")));
    EXPECT_TRUE(m_window->cmdGetFields->isEnabled());
    QTest::mouseClick(m_window->cmdGetFields, Qt::LeftButton);
    EXPECT_EQ(m_window->cboMethod->currentText(), "GET");
    EXPECT_EQ(m_window->txtAction->text(), "/search.cgi");
    EXPECT_EQ(fieldRows(), (Rows{{"notes", ""}, {"keywords", "<KEYWORD>"}, {"lang", "en"}}));
}

// No address asks for one; a page the server does not have is reported, and the log keeps the status
// and the body.
TEST_F(frmEngineBuilderTest, FailedFetchIsReported) {
    QDir().mkpath(tempPath("site"));
    LocalServer server;
    ASSERT_TRUE(orvel::test::startStaticHttpServer(server, tempPath("site"))) << server.errorString().toStdString();
    open();
    DialogSeam::queueButton(vbOK);
    QTest::mouseClick(m_window->cmdGetSource, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::lastShown().text, "Please specify the URL of the Search Engine 'Add-A-Site' page.");
    EXPECT_EQ(DialogSeam::lastShown().title, "Engine Builder");

    m_window->txtSubmitURL->setText(QStringLiteral("http://127.0.0.1:%1/missing.htm").arg(server.port()));
    DialogSeam::queueButton(vbOK);
    QTest::mouseClick(m_window->cmdGetSource, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([] { return DialogSeam::shown().size() == 2; }, 30000));
    EXPECT_EQ(DialogSeam::lastShown().text,
              "Unable to connect to this web site. Please check the web site URL and try again.");
    EXPECT_EQ(DialogSeam::lastShown().icon, MsgBoxIcon::Critical);
    EXPECT_EQ(m_window->StatusBar1->panelText(1), "Unable to connect to this web site");
    EXPECT_EQ(mousePointer(), vbDefault);
    EXPECT_EQ(m_window->txtSource->toPlainText(), "");
    const QString log = errorLog();
    EXPECT_TRUE(log.contains(" m_frmEngineBuilder_Http_Completed: 404 - ")) << log.toStdString();
    EXPECT_TRUE(log.contains("File not found")) << log.toStdString();
}

// Engines entered through the window give both custom files byte for byte, in list order; a new window
// shows them again, and storing a reloaded engine writes the same bytes.
TEST_F(frmEngineBuilderTest, SaveWritesTheCustomFilesAndReloadIsStable) {
    putCategories();
    open();
    enterBetaSearch();
    EXPECT_EQ(m_window->txtEngineURL->text(), "http://beta.example");
    enterAlpha();
    EXPECT_EQ(listed(), (QStringList{"alpha", "Beta Search"}));
    EXPECT_EQ(m_window->lblEngines->text(), "Engine 2");
    EXPECT_EQ(m_window->lstEngines->currentItem()->text(), "alpha");
    EXPECT_EQ(bytes(readFile(CustomEngineFilePath())), bytes(fixture("builder.vl2engc.dat")));
    EXPECT_EQ(bytes(readFile(CustomCategoryFilePath())), bytes(fixture("builder.catcus.dat")));
    closeWindow();
    EXPECT_EQ(bytes(readFile(CustomEngineFilePath())), bytes(fixture("builder.vl2engc.dat")));

    open();
    EXPECT_EQ(listed(), (QStringList{"alpha", "Beta Search"}));
    EXPECT_EQ(m_window->lblEngines->text(), "Engine 2");
    m_window->lstEngines->setCurrentRow(1);
    EXPECT_EQ(m_window->txtEngineName->text(), "Beta Search");
    EXPECT_EQ(m_window->txtAction->text(), "http://beta.example/cgi/add");
    EXPECT_EQ(m_window->cboMethod->currentText(), "POST");
    EXPECT_EQ(fieldRows(), (Rows{{"url", "<URL>"}, {"title", "<TITLE>"}, {"src", "a b"}, {"note", "x&y"}}));
    EXPECT_EQ(row(m_window->lsvCategory, "Arts")->subItem(1), "arts-dir");
    EXPECT_EQ(row(m_window->lsvCategory, "Arts")->smallIcon(), "Tick");
    EXPECT_EQ(row(m_window->lsvCategory, "Music")->smallIcon(), "TickOff");
    EXPECT_EQ(m_window->cboEngineType->currentText(), "Directory");
    EXPECT_EQ(m_window->cboCategory->currentText(), "Yes");
    EXPECT_EQ(m_window->cboSiteLevel->currentText(), "1");
    EXPECT_EQ(m_window->txtMaxDescription->text(), "251");
    EXPECT_EQ(m_window->txtMaxKeywords->text(), "0");
    EXPECT_TRUE(m_window->chkAllowAdultSite->isChecked());
    EXPECT_FALSE(m_window->chkAdultOnlySite->isChecked());
    EXPECT_TRUE(m_window->chkCountry->isChecked());
    toolbar("Save");
    // The engine not stored again keeps its adult flags as read: their first letter.
    QByteArray resaved = fixture("builder.vl2engc.dat");
    resaved.replace("Adults=No\r\nAdultOnlySites=No\r\nLanguage=\r\n", "Adults=N\r\nAdultOnlySites=N\r\nLanguage=\r\n");
    EXPECT_EQ(bytes(readFile(CustomEngineFilePath())), bytes(resaved));
    EXPECT_EQ(bytes(readFile(CustomCategoryFilePath())), bytes(fixture("builder.catcus.dat")));
    closeWindow();
    open();
    m_window->lstEngines->setCurrentRow(1);
    toolbar("Save");
    EXPECT_EQ(bytes(readFile(CustomEngineFilePath())), bytes(resaved));
    EXPECT_EQ(bytes(readFile(CustomCategoryFilePath())), bytes(fixture("builder.catcus.dat")));

    // Deleting asks first; the files follow when the window closes.
    m_window->lstEngines->setCurrentRow(0);
    DialogSeam::queueButton(vbNo);
    toolbar("Delete");
    EXPECT_EQ(listed().size(), 2);
    DialogSeam::queueButton(vbYes);
    toolbar("Delete");
    EXPECT_TRUE(DialogSeam::lastShown().text.endsWith("Are you sure you want delete this engine : alpha ?"));
    EXPECT_EQ(listed(), QStringList{"Beta Search"});
    EXPECT_EQ(m_window->txtEngineName->text(), "Beta Search");
    EXPECT_EQ(m_window->lblEngines->text(), "Engine 1");
    closeWindow();
    CustomEngines reread;
    ASSERT_TRUE(reread.loadEngines());
    ASSERT_EQ(reread.engines().size(), 1);
    EXPECT_EQ(reread.engines()[0].Name, "Beta Search");
}

// What Save refuses, with the tab it shows; nothing is stored then. The category kind follows the
// type and the mapping; a literal value is encoded in the query, a placeholder is not.
TEST_F(frmEngineBuilderTest, SaveValidatesAndBuildsTheRecord) {
    putCategories();
    open();
    struct Refusal {
        QString name;
        QString action;
        QString siteLevel;
        QString message;
        int tab;
    };
    const Refusal refusals[] = {
        {"", "http://x/", "1", "Please enter an engine name.", 0},
        {"E", "/cgi/add", "1", "Invalid 'Action Field' ! Please make sure to use the FULL URL path.", 1},
        {"E", "http://x/", "abc", "Invalid 'Site Level' ! Please enter a number such as 1 to 5.", 3},
        {"E", "http://x/", "70000", "Invalid 'Site Level' ! Please enter a number such as 1 to 5.", 3},
    };
    for (const Refusal& r : refusals) {
        m_window->txtEngineName->setText(r.name);
        m_window->txtAction->setText(r.action);
        m_window->cboSiteLevel->setCurrentText(r.siteLevel);
        m_window->sstEngineBuilder->setTab(2);
        DialogSeam::queueButton(vbOK);
        toolbar("Save");
        EXPECT_EQ(DialogSeam::lastShown().text, r.message);
        EXPECT_EQ(m_window->sstEngineBuilder->tab(), r.tab) << r.message.toStdString();
        EXPECT_EQ(m_window->lstEngines->count(), 0);
        EXPECT_FALSE(QFileInfo::exists(CustomEngineFilePath()));
    }

    // FFA with "Request Category" Yes and nothing mapped: "F"; one mapped row makes it "Y".
    newEngine("Links");
    m_window->txtAction->setText("http://links.example/add");
    m_window->cboEngineType->setCurrentIndex(2);
    EXPECT_EQ(m_window->cboSiteLevel->currentText(), "5");
    EXPECT_EQ(m_window->cboCategory->currentText(), "Yes");
    m_window->txtSource->setPlainText("<form action=\"http://links.example/add\">\r\n<input name=\"site name\">\r\n"
                                      "<input name=\"url\">\r\n<input name=\"go\">\r\n");
    QTest::mouseClick(m_window->cmdGetFields, Qt::LeftButton);
    clickRow(m_window->lsvDataFields, row(m_window->lsvDataFields, "site name"));
    m_window->txtValue->setText("My Site");
    QTest::mouseClick(m_window->cmdUpdate[0], Qt::LeftButton);
    clickRow(m_window->lsvDataFields, row(m_window->lsvDataFields, "go"));
    m_window->txtValue->setText("a&b");
    QTest::mouseClick(m_window->cmdUpdate[0], Qt::LeftButton);
    m_window->cboCategory->setCurrentIndex(1);
    m_window->cboEngineType->setCurrentIndex(2);
    toolbar("Save");
    CustomEngine stored = m_window->engines().engines().at(0);
    EXPECT_EQ(stored.Category, "F");
    EXPECT_EQ(stored.Type, "FFA");
    EXPECT_EQ(stored.Query, "site name=My%20Site&url=<URL>&go=a%26b");
    mapCategory("Music", "tunes");
    toolbar("Save");
    stored = m_window->engines().engines().at(0);
    EXPECT_EQ(stored.Category, "Y");
    EXPECT_EQ(stored.CategoryData, "Music=tunes");

    // A name already listed (case ignored) is refused by New and overwritten by Save.
    DialogSeam::queueInput("LINKS");
    DialogSeam::queueButton(vbOK);
    toolbar("New");
    EXPECT_EQ(DialogSeam::lastShown().text,
              "This engine name is already exsit in the engine database. Please choose a different name.");
    EXPECT_EQ(m_window->txtEngineName->text(), "Links");
    m_window->txtEngineName->setText("LINKS");
    m_window->cboSiteLevel->setCurrentText("2");
    toolbar("Save");
    ASSERT_EQ(m_window->engines().engines().size(), 1);
    EXPECT_EQ(m_window->engines().engines()[0].Name, "LINKS");
    EXPECT_EQ(m_window->engines().engines()[0].SiteLevel, 2);
}

// Merge asks first, inserts before "END:Version 6.0", and the next start's engine collection has the
// engine with its category set; after an edit a second merge leaves the edited engine there once.
TEST_F(frmEngineBuilderTest, MergeReachesTheEngineCollection) {
    putCategories();
    QFile data(EngineFilePath());
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write("Name=Stock\r\nType=Eng\r\nCategory=N\r\nSiteLevel=1\r\n\r\nEND:Version 6.0\r\n");
    data.close();
    QFile sets(CategoryFilePath());
    ASSERT_TRUE(sets.open(QIODevice::WriteOnly));
    sets.write("[Stock]\r\nS=1\r\n");
    sets.close();

    open();
    enterBetaSearch();
    DialogSeam::queueButton(vbNo);
    toolbar("Merge");
    EXPECT_FALSE(readFile(EngineFilePath()).contains("Beta Search"));
    DialogSeam::queueButton(vbYes);
    DialogSeam::queueButton(vbOK);
    toolbar("Merge");
    EXPECT_EQ(DialogSeam::lastShown().text, "Merge engine data is completed. You need to close the program and "
                                            "re-open again to load the new engine data.");
    const QByteArray merged = readFile(EngineFilePath());
    EXPECT_LT(merged.indexOf("Name=Beta Search"), merged.indexOf("END:Version 6.0"));
    EXPECT_TRUE(merged.endsWith("END:Version 6.0\r\n"));

    // An edit, stored by the merge itself.
    m_window->txtLanguage->setText("French");
    mapCategory("Software", "apps");
    toolbar("Save");
    DialogSeam::queueButton(vbYes);
    DialogSeam::queueButton(vbOK);
    toolbar("Merge");
    EXPECT_EQ(readFile(EngineFilePath()).count("Name=Beta Search"), 1);
    EXPECT_EQ(readFile(CategoryFilePath()).count("[Beta Search]"), 1);

    const std::optional<CategorySets> loaded = LoadEngineCategories();
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(LoadSubmitEngines(&*loaded));
    ASSERT_TRUE(colEngines() && colEngines()->contains("Beta Search"));
    const clsEngines& engine = colEngines()->item(QStringLiteral("Beta Search"));
    EXPECT_EQ(engine.Language, "French");
    EXPECT_EQ(engine.CategoryData, "Arts=arts-dir>Software=apps>");
    EXPECT_EQ(engine.Query, "url=<URL>&title=<TITLE>&src=a%20b&note=x%26y");
    EXPECT_TRUE(colEngines()->contains("Stock"));
}

// The category list from "cat.ovs": sections and entries, "Other" only under "Miscellaneous", one row
// per key; clicking, Find, Update, the Delete key and the header sort.
TEST_F(frmEngineBuilderTest, CategoryMapping) {
    putCategories();
    open();
    m_window->sstEngineBuilder->setTab(2);
    ListView* list = m_window->lsvCategory;
    QStringList texts;
    for (int i = 1; i <= list->listItems().count(); ++i)
        texts << list->listItems().item(i)->text();
    EXPECT_EQ(texts, (QStringList{"Arts", "Arts >> Music", "Computers", "Computers >> Software", "Miscellaneous",
                                  "Miscellaneous >> Other"}));

    clickRow(list, row(list, "Computers"));
    EXPECT_EQ(m_window->txtDefaultCategory->text(), "Computers");
    EXPECT_EQ(m_window->txtEngineCategory->text(), "Computers");
    clickRow(list, row(list, "Software"));
    EXPECT_EQ(m_window->txtDefaultCategory->text(), "Computers >> Software");
    EXPECT_EQ(m_window->txtEngineCategory->text(), "Software");
    m_window->txtEngineCategory->setText("Programs");
    QTest::mouseClick(m_window->cmdUpdateCategory, Qt::LeftButton);
    EXPECT_EQ(row(list, "Software")->subItem(1), "Programs");
    EXPECT_EQ(row(list, "Software")->smallIcon(), "Tick");
    clickRow(list, row(list, "Arts"));
    clickRow(list, row(list, "Software"));
    EXPECT_EQ(m_window->txtEngineCategory->text(), "Programs");

    // Find: nothing found changes nothing; a hit is selected and ticked.
    DialogSeam::queueInput("nowhere");
    QTest::mouseClick(m_window->cmdFind, Qt::LeftButton);
    EXPECT_EQ(list->selectedItem()->key(), "Software");
    DialogSeam::queueInput("OTHER");
    QTest::mouseClick(m_window->cmdFind, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::lastShown().title, "Find Category");
    EXPECT_EQ(list->selectedItem()->key(), "Other");
    EXPECT_EQ(row(list, "Other")->smallIcon(), "Tick");
    EXPECT_EQ(m_window->txtDefaultCategory->text(), "Miscellaneous >> Other");

    // The Delete key unmaps the selected row.
    clickRow(list, row(list, "Software"));
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(row(list, "Software")->subItem(1), "");

    // Header clicks sort by the column, ascending then descending.
    const auto clickHeader = [list] {
        QHeaderView* header = list->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionPosition(0) + 5, header->height() / 2));
    };
    const auto firstKey = [list] { return list->listItems().item(1)->key(); };
    clickHeader();
    EXPECT_EQ(firstKey(), "Arts");
    clickHeader();
    EXPECT_EQ(firstKey(), "Other");
}

// An engine's data naming a category that "cat.ovs" no longer has still shows its other mappings.
TEST_F(frmEngineBuilderTest, StoredMappingOfAVanishedCategory) {
    putCategories();
    QDir().mkpath(platform::windowsFolder());
    QFile engines(platform::windowsFolder() + "vl2engc.dat");
    ASSERT_TRUE(engines.open(QIODevice::WriteOnly));
    engines.write("Name=Old\r\nCategory=Y\r\nAction=http://old/\r\nSiteLevel=3\r\n");
    engines.close();
    QFile sets(platform::windowsFolder() + "catcus.dat");
    ASSERT_TRUE(sets.open(QIODevice::WriteOnly));
    sets.write("[Old]\r\nGone=1\r\nMusic=m\r\nbroken\r\n");
    sets.close();
    open();
    m_window->lstEngines->setCurrentRow(0);
    EXPECT_EQ(row(m_window->lsvCategory, "Music")->subItem(1), "m");
    EXPECT_EQ(row(m_window->lsvCategory, "Music")->smallIcon(), "Tick");
    EXPECT_EQ(row(m_window->lsvCategory, "Arts")->smallIcon(), "TickOff");
}

// Files that do not load completely are shown as far as they were read and never rewritten, not even
// when the window closes.
TEST_F(frmEngineBuilderTest, BrokenCustomFileIsLeftAlone) {
    const QByteArray broken = "Name=First\r\nSiteLevel=2\r\nName=Second\r\nSiteLevel=99999\r\n";
    QDir().mkpath(platform::windowsFolder());
    QFile file(platform::windowsFolder() + "vl2engc.dat");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(broken);
    file.close();
    open();
    EXPECT_EQ(listed(), QStringList{"First"});
    EXPECT_TRUE(m_window->StatusBar1->panelText(1).startsWith("Error: "))
        << m_window->StatusBar1->panelText(1).toStdString();
    m_window->lstEngines->setCurrentRow(0);
    m_window->txtAction->setText("http://first/");
    toolbar("Save");
    EXPECT_TRUE(m_window->StatusBar1->panelText(1).startsWith("Error: "));
    closeWindow();
    EXPECT_EQ(readFile(platform::windowsFolder() + "vl2engc.dat"), broken);
    EXPECT_TRUE(errorLog().contains("loadEngines_Error: "));
}

// A stored engine whose query is longer than the field rows read shows no rows; Save says so by the
// engine's name and writes nothing, so the query is never written over with none.
TEST_F(frmEngineBuilderTest, AQueryLongerThanTheRowsReadIsNeverSavedOverEmpty) {
    QByteArray stored = fixture("builder.vl2engc.dat");
    const QByteArray query = "url=<URL>&note=" + QByteArray(32767, 'x');
    stored.replace("Query=url=<URL>&title=<TITLE>&src=a%20b&note=x%26y", "Query=" + query);
    QDir().mkpath(platform::windowsFolder());
    QFile file(CustomEngineFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(stored);
    file.close();
    open();
    m_window->lstEngines->setCurrentRow(1);
    ASSERT_EQ(m_window->txtEngineName->text(), "Beta Search");
    EXPECT_EQ(fieldRows(), Rows{});
    m_window->txtLanguage->setText("French");
    DialogSeam::queueButton(vbOK);
    toolbar("Save");
    EXPECT_EQ(DialogSeam::lastShown().text,
              "The data fields of the engine Beta Search are not shown: its query is longer than the 32767 characters "
              "the builder reads. Saving it here would write it without them, so it is not saved.");
    closeWindow();
    const QByteArray kept = readFile(CustomEngineFilePath());
    EXPECT_TRUE(kept.contains("\r\nQuery=" + query + "\r\n"));
    EXPECT_FALSE(kept.contains("French"));

    // Another engine of the same file is saved as before, and the long query with it, whole.
    open();
    m_window->lstEngines->setCurrentRow(0);
    ASSERT_EQ(m_window->txtEngineName->text(), "alpha");
    m_window->txtLanguage->setText("French");
    toolbar("Save");
    closeWindow();
    const QByteArray saved = readFile(CustomEngineFilePath());
    EXPECT_TRUE(saved.contains("\r\nQuery=" + query + "\r\n"));
    EXPECT_TRUE(saved.contains("Language=French\r\n"));
}

// List writes the names and opens the file; Export copies the files out and Import takes a folder's
// copies back; a folder that lacks one of them changes nothing.
TEST_F(frmEngineBuilderTest, ListExportAndImport) {
    const QByteArray path = qgetenv("PATH");
    const QString tool =
        writeFile("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + tempPath("opened.txt").toUtf8() + "\"\n");
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", tempPath("bin").toLocal8Bit());
    open();
    toolbar("List");
    EXPECT_EQ(readFile(ProgramFolder() + "nenglist.txt"), "\r\n");
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(tempPath("opened.txt")).size() > 0; }, 30000));
    qputenv("PATH", path);

    // A list that cannot be written (a folder in its place) is said, not only logged.
    QFile::remove(ProgramFolder() + "nenglist.txt");
    QDir().mkpath(ProgramFolder() + "nenglist.txt");
    DialogSeam::queueButton(vbOK);
    toolbar("List");
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith("The engine list could not be exported: Cannot write " +
                                                        ProgramFolder() + "nenglist.txt: "))
        << DialogSeam::lastShown().text.toStdString();
    EXPECT_EQ(DialogSeam::lastShown().title, "Engine List");
    QDir(ProgramFolder() + "nenglist.txt").removeRecursively();

    DialogSeam::queueButton(vbOK);
    toolbar("Export");
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith("exportEngineData_Error: "));
    EXPECT_EQ(DialogSeam::lastShown().title, "Engine List");
    EXPECT_EQ(DialogSeam::lastShown().icon, MsgBoxIcon::Critical);

    enterAlpha();
    DialogSeam::queueButton(vbOK);
    toolbar("Export");
    EXPECT_EQ(DialogSeam::lastShown().title, "Export Engine Data");
    EXPECT_EQ(readFile(ProgramFolder() + "cengdata.dat"), readFile(CustomEngineFilePath()));
    EXPECT_EQ(readFile(ProgramFolder() + "ccatdata.dat"), readFile(CustomCategoryFilePath()));

    writeFile("half/cengdata.dat", "Name=Other\r\n");
    DialogSeam::queueInput(tempPath("half"));
    toolbar("Import");
    EXPECT_EQ(DialogSeam::lastShown().defaultText, ProgramFolder());
    EXPECT_EQ(listed(), QStringList{"alpha"});
    EXPECT_TRUE(errorLog().contains("ccatdata.dat"));

    DialogSeam::queueInput(tempPath("nowhere"));
    DialogSeam::queueButton(vbOK);
    toolbar("Import");
    EXPECT_EQ(DialogSeam::lastShown().text, "The file you specified does not exist. Please check file name and path "
                                            "to make sure it is correct.");

    writeFile("good/cengdata.dat", "Name=Other\r\nCategory=Y\r\nAction=http://o/\r\n");
    writeFile("good/ccatdata.dat", "[Other]\r\nx=1\r\n");
    DialogSeam::queueInput(tempPath("good"));
    toolbar("Import");
    EXPECT_EQ(listed(), QStringList{"Other"});
    EXPECT_EQ(m_window->lblEngines->text(), "Engine 1");
}

// Editing the rows: Update needs a name and renames the row last clicked (its key stays), the name box
// unlocks on a double click, Delete removes the selected row. While a row is current, choosing another
// engine stores the one on screen first.
TEST_F(frmEngineBuilderTest, FieldRowEditing) {
    open();
    enterAlpha();
    newEngine("Gamma");
    m_window->txtAction->setText("http://gamma.example/add");
    m_window->txtSource->setPlainText(kBetaSource);
    QTest::mouseClick(m_window->cmdGetFields, Qt::LeftButton);
    EXPECT_EQ(m_window->txtAction->text(), "http://beta.example/cgi/add");

    DialogSeam::queueButton(vbOK);
    QTest::mouseClick(m_window->cmdUpdate[0], Qt::LeftButton);
    EXPECT_EQ(DialogSeam::lastShown().text, "Please select an item for update.");

    ListView* rows = m_window->lsvDataFields;
    clickRow(rows, row(rows, "title"));
    EXPECT_EQ(m_window->txtFieldName->text(), "title");
    EXPECT_EQ(m_window->txtValue->text(), "<TITLE>");
    EXPECT_TRUE(m_window->txtFieldName->isReadOnly());
    QTest::mouseDClick(m_window->txtFieldName, Qt::LeftButton);
    EXPECT_FALSE(m_window->txtFieldName->isReadOnly());
    m_window->txtFieldName->setText("headline");
    QTest::mouseClick(m_window->cmdUpdate[0], Qt::LeftButton);
    EXPECT_TRUE(m_window->txtFieldName->isReadOnly());
    EXPECT_EQ(row(rows, "title")->text(), "headline");

    clickRow(rows, row(rows, "src"));
    QTest::mouseClick(m_window->cmdUpdate[1], Qt::LeftButton);
    EXPECT_EQ(fieldRows(), (Rows{{"url", "<URL>"}, {"headline", "<TITLE>"}, {"note", ""}}));
    EXPECT_EQ(m_window->txtFieldName->text(), "");

    // Clicking "alpha", still the chosen entry, stores "Gamma" first, as it stands.
    ASSERT_EQ(m_window->lstEngines->currentRow(), 0);
    QListWidget* list = m_window->lstEngines;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(listed(), (QStringList{"alpha", "Gamma"}));
    EXPECT_EQ(m_window->txtEngineName->text(), "alpha");
    const CustomEngine gamma = m_window->engines().engines().at(1);
    EXPECT_EQ(gamma.Query, "url=<URL>&headline=<TITLE>&note=");
    EXPECT_EQ(gamma.Method, "POST");

    // Deleting the second of three and adding another leaves three, each showing its own data.
    newEngine("Beta");
    m_window->txtAction->setText("http://b.example/");
    toolbar("Save");
    EXPECT_EQ(listed(), (QStringList{"alpha", "Beta", "Gamma"}));
    DialogSeam::queueButton(vbYes);
    toolbar("Delete");
    EXPECT_EQ(listed(), (QStringList{"alpha", "Gamma"}));
    newEngine("Delta");
    m_window->txtAction->setText("http://d.example/");
    toolbar("Save");
    EXPECT_EQ(listed(), (QStringList{"alpha", "Delta", "Gamma"}));
    const QStringList actions = {"http://alpha.example/a", "http://d.example/", "http://beta.example/cgi/add"};
    for (int i = 0; i < 3; ++i) {
        m_window->lstEngines->setCurrentRow(i);
        EXPECT_EQ(m_window->txtEngineName->text(), listed().at(i));
        EXPECT_EQ(m_window->txtAction->text(), actions.at(i));
    }
}

namespace {

// The add-URL page as the scripted server sends it, held under `hold` until the test lets it go.
QString heldPage(quint16 port, const QString& hold) {
    const QByteArray page = "<html><body><form method=\"post\" action=\"http://engine.example/add\">"
                            "<input name=\"url\"></form></body></html>";
    return QStringLiteral("http://127.0.0.1:%1/reply?hold=%2&body=").arg(port).arg(hold) +
           QString::fromLatin1(page.toPercentEncoding());
}

} // namespace

// ">>" pressed again while the page is still on its way replaces the first fetch: no box says the site
// could not be reached, and the source shown is the page's.
TEST_F(frmEngineBuilderTest, ASecondPressWhileTheSourceIsFetchedReplacesTheFirstWithoutABox) {
    LocalServer server;
    ASSERT_TRUE(orvel::test::startScriptedHttpServer(server)) << server.errorString().toStdString();
    open();
    newEngine("Held");
    const auto asked = DialogSeam::shown().size(); // the new engine's name
    m_window->txtSubmitURL->setText(heldPage(server.port(), "source"));
    QTest::mouseClick(m_window->cmdGetSource, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return orvel::test::serverRequests(server.port()).size() == 1; }, 30000));
    QTest::mouseClick(m_window->cmdGetSource, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return orvel::test::serverRequests(server.port()).size() == 2; }, 30000));
    ASSERT_EQ(orvel::test::serverGet(server.port(), "/release?name=source"), "released");
    ASSERT_TRUE(waitUntil([&] { return !m_window->txtSource->toPlainText().isEmpty(); }, 30000));
    // Whatever else was on its way has come by now.
    platform::doEvents();
    EXPECT_TRUE(m_window->txtSource->toPlainText().contains("action=\"http://engine.example/add\""))
        << m_window->txtSource->toPlainText().toStdString();
    EXPECT_EQ(DialogSeam::shown().size(), asked) << DialogSeam::lastShown().text.toStdString();
    EXPECT_EQ(m_window->StatusBar1->panelText(1), "");
    EXPECT_EQ(mousePointer(), vbDefault);
}

// The user goes on to another engine while the page is fetched: the page is not shown as that engine's
// source, and the status line says whose it was.
TEST_F(frmEngineBuilderTest, ASourceForAnEngineTheUserLeftFillsNothing) {
    QDir().mkpath(platform::windowsFolder());
    QFile file(CustomEngineFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(fixture("builder.vl2engc.dat"));
    file.close();
    LocalServer server;
    ASSERT_TRUE(orvel::test::startScriptedHttpServer(server)) << server.errorString().toStdString();
    open();
    m_window->lstEngines->setCurrentRow(1);
    ASSERT_EQ(m_window->txtEngineName->text(), "Beta Search");
    const QString address = heldPage(server.port(), "left");
    m_window->txtSubmitURL->setText(address);
    QTest::mouseClick(m_window->cmdGetSource, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return orvel::test::serverRequests(server.port()).size() == 1; }, 30000));
    m_window->lstEngines->setCurrentRow(0);
    ASSERT_EQ(m_window->txtEngineName->text(), "alpha");
    ASSERT_EQ(orvel::test::serverGet(server.port(), "/release?name=left"), "released");
    const QString said =
        "The source of " + address + " was for the engine 'Beta Search', which is no longer shown: nothing was filled.";
    ASSERT_TRUE(waitUntil([&] { return m_window->StatusBar1->panelText(1) == said; }, 30000))
        << m_window->StatusBar1->panelText(1).toStdString();
    EXPECT_EQ(m_window->txtSource->toPlainText(), "");
    EXPECT_TRUE(DialogSeam::shown().isEmpty()) << DialogSeam::lastShown().text.toStdString();
    EXPECT_EQ(mousePointer(), vbDefault);
}

// An engine whose query is longer than its rows can show, saved under a new name, is a copy with the
// query whole; the original stays as it was. A new engine after it starts with no query.
TEST_F(frmEngineBuilderTest, SavingUnderANewNameKeepsAQueryTooLongToShow) {
    QByteArray stored = fixture("builder.vl2engc.dat");
    const QByteArray query = "url=<URL>&note=" + QByteArray(32767, 'x');
    stored.replace("Query=url=<URL>&title=<TITLE>&src=a%20b&note=x%26y", "Query=" + query);
    QDir().mkpath(platform::windowsFolder());
    QFile file(CustomEngineFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(stored);
    file.close();
    open();
    m_window->lstEngines->setCurrentRow(1);
    ASSERT_EQ(m_window->txtEngineName->text(), "Beta Search");
    m_window->txtEngineName->setText("Beta Copy");
    toolbar("Save");
    EXPECT_TRUE(DialogSeam::shown().isEmpty()) << DialogSeam::lastShown().text.toStdString();
    EXPECT_EQ(listed(), (QStringList{"alpha", "Beta Copy", "Beta Search"}));

    newEngine("Fresh");
    m_window->txtAction->setText("http://fresh.example/a");
    toolbar("Save");
    closeWindow();
    const QByteArray saved = readFile(CustomEngineFilePath());
    EXPECT_EQ(saved.count("\r\nQuery=" + query + "\r\n"), 2);
    const qsizetype fresh = saved.indexOf("Name=Fresh\r\n");
    ASSERT_GE(fresh, 0);
    EXPECT_TRUE(saved.mid(fresh).contains("\r\nQuery=\r\n"));
}
