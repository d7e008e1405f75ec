/*
 * Checks the add-in menu of the main window, and the manager dialog behind its first entry,
 * against a menu built by hand. install() writes an add-in's folder to the registry; GetAddIns
 * turns what is registered into a list of codes, LoadAddIns shows the menu entries of those codes,
 * and choosing an entry starts the program found there. The menu keeps the locations from its
 * GetAddIns call, so a test that starts a program installs it before that call. Answers to boxes
 * are queued in DialogSeam before the action that shows them.
 */
#include "vl/mainwindow/frmAddIns.h"

#include "platform/EventLoop.h"
#include "platform/Registry.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"
#include "platform/ui/ListView.h"
#include "tests/support/OrvelTest.h"
#include "vl/foundation/clsRegister.h"
#include "vl/foundation/modLog.h"
#include "vl/mainwindow/tests/FakeDesktop.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <functional>

using namespace vl;
using platform::ui::DialogSeam;
using platform::ui::ListItem;

namespace {

// Where each add-in's folder is registered, and its program's name.
struct Installed {
    const char* code;
    const char* key;
    const char* program;
};
// install() looks a code up here by exact, case-sensitive comparison, so OTM and OTMOT cannot be
// taken for one another. Their registry keys are separate as well: the longer one is a key beside
// the other, not below it.
const Installed kInstalled[] = {
    {"OWR", "Software\\Korrindale\\Orvel ZevIdidide V4\\Preference", "ovr"},
    {"OLP", "Software\\Program Settings\\Orvel Devo Zedovazu\\Version", "ovlp"},
    {"OTM", "Software\\Korrindale\\Orvel Tollspire Zuzozevod\\Version", "otm20"},
    {"OTMOT", "Software\\Korrindale\\Orvel Tollspire Zuzozevod For Overture\\Version", "otmot20"},
};

} // namespace

// Menu entries are counted from 1 and m_items from 0: entry n is m_items[n - 1]. Entry 1 is the
// manager, 2 the separator, 3 OWR, 4 OTM, 5 OTMOT and 6 OLP, which is not the order of the code
// list.
class frmAddInsTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        m_window = std::make_unique<QMainWindow>();
        QMenu* menu = m_window->menuBar()->addMenu("&Add-Ins");
        m_items << menu->addAction("&Add-Ins Manager");
        m_items << menu->addSeparator();
        for (const char* caption : {"Orvel Web &Ranking", "Orvel Tollspire Zuzozevod &Advanced",
                                    "Orvel Tollspire Zuzozevod &Overture", "Orvel &Devo Zedovazu"})
            m_items << menu->addAction(caption);
        // Starts at 1 so that the manager entry stays visible. The rest begin hidden, so what
        // shownEntries() reports later was shown by the code under test.
        for (int i = 1; i < m_items.size(); ++i)
            m_items[i]->setVisible(false);
        m_window->show();
    }
    void TearDown() override {
        // The help opener and folder are set through static functions and outlive a test. The
        // opener of the help test captures a local list by reference, so it must not stay behind.
        platform::ui::Help::setOpener({});
        platform::ui::Help::setFolder({});
        m_window.reset();
        CloseLogs();
        OrvelTest::TearDown();
    }

    // Registers the add-in's folder; with `script` its program is a small script that notes where it ran.
    QString install(const QString& code, bool script = true) {
        for (const Installed& addIn : kInstalled) {
            if (code != addIn.code)
                continue;
            const QString folder = tempPath("addins/" + code);
            EXPECT_TRUE(
                platform::registry::setString(platform::RegistryRoot::CurrentUser, addIn.key, "Location", folder));
            const QString program = folder + "/" + addIn.program;
            // Without the script the registry names a folder in which this method puts no program,
            // as after a broken installation.
            if (script) {
                // The relative file name is resolved in the directory the program is started in,
                // so both the place of started.txt and the path inside it tell that directory.
                writeFile("addins/" + code + "/" + addIn.program, "#!/bin/sh\npwd > started.txt\n");
                QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
            return program;
        }
        ADD_FAILURE() << "no add-in " << code.toStdString();
        return {};
    }

    // Which of the menu entries 2 to 6 are shown, e.g. "2,3".
    QString shownEntries() const {
        QStringList shown;
        for (int index = 2; index <= m_items.size(); ++index)
            if (m_items[index - 1]->isVisible())
                shown << QString::number(index);
        return shown.join(',');
    }

    // Runs `drive` on the add-in dialog once it is shown modally.
    static void whenDialogShows(std::function<void(frmAddIns*)> drive) {
        // The caller goes on to trigger a menu action that blocks in the dialog's modal loop, so
        // the drive must be armed beforehand and outlive this call: the timer is on the heap and
        // looks every 10 ms until a frmAddIns is the active modal widget. If none appears it goes
        // on looking.
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, drive] {
            if (auto* dialog = qobject_cast<frmAddIns*>(QApplication::activeModalWidget())) {
                // Stopped before the drive runs, since clicks may process events and a further
                // timeout would drive the dialog twice. deleteLater, because deleting the timer
                // inside its own signal would destroy the lambda being run.
                timer->stop();
                timer->deleteLater();
                drive(dialog);
            }
        });
        timer->start();
    }

    static void tick(frmAddIns* dialog, const QString& code) {
        ListItem* item = dialog->lvwAddIns->listItems().item(code);
        QTest::mouseClick(dialog->lvwAddIns->viewport(), Qt::LeftButton, {}, checkBoxPoint(dialog->lvwAddIns, item));
    }
    // Aims 10 pixels in from the row's left edge at half its height: a row 20 high that starts at
    // y 40 is hit at y 49.
    static QPoint checkBoxPoint(platform::ui::ListView* list, ListItem* item) {
        const QRect row = list->visualItemRect(item);
        return QPoint(row.left() + 10, row.center().y());
    }

    std::unique_ptr<QMainWindow> m_window;
    QList<QAction*> m_items;
};

TEST_F(frmAddInsTest, InstalledScriptShowsItsEntryAndSeparatorAndChoosingItStartsIt) {
    const QString program = install("OWR");
    AddInMenu menu(m_items, m_window.get());
    EXPECT_EQ(menu.GetAddIns(), "OWR,");
    menu.LoadAddIns("OWR,");
    EXPECT_EQ(shownEntries(), "2,3");

    m_items[2]->trigger();
    const QString started = QFileInfo(program).absolutePath() + "/started.txt";
    // The shell creates started.txt for the redirection before pwd has written to it, so the wait
    // is for content and not for the file's existence.
    ASSERT_TRUE(platform::waitUntil([&] { return QFileInfo(started).size() > 0; }, 30000));
    EXPECT_EQ(readFile(started).trimmed(), QFileInfo(program).absolutePath().toUtf8()) << "run in its own folder";
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
}

TEST_F(frmAddInsTest, NothingInstalledShowsOnlyTheManager) {
    AddInMenu menu(m_items, m_window.get());
    const QString codes = menu.GetAddIns();
    EXPECT_EQ(codes, "");
    menu.LoadAddIns(codes);
    EXPECT_EQ(shownEntries(), "");
    EXPECT_TRUE(m_items[0]->isVisible());
}

TEST_F(frmAddInsTest, CodeListOfTheInstalledAddIns) {
    AddInLocations locations;
    // OLP is installed first and still comes second in the full list: the order is fixed by
    // GetAddIns, not by installation. A comma follows OLP but none follows the last code OTMOT, so
    // LoadAddIns has to understand both forms.
    install("OLP");
    EXPECT_EQ(GetAddIns(locations), "OLP,");
    for (const char* code : {"OWR", "OTM", "OTMOT"})
        install(code);
    EXPECT_EQ(GetAddIns(locations), "OWR,OLP,OTM,OTMOT");
    EXPECT_EQ(locations.forCode("otmot"), tempPath("addins/OTMOT/otmot20"));
    EXPECT_EQ(locations.OLP, tempPath("addins/OLP/ovlp"));
    EXPECT_EQ(locations.forCode("XYZ"), "");
}

TEST_F(frmAddInsTest, LoadAddInsShowsTheEntriesOfItsCodesAndNeverHides) {
    // OTMOT shows entry 5 and not entry 4, so OTM must not be found inside it. Lower case is
    // accepted, and an unknown code shows nothing, not even the separator 2.
    const struct {
        const char* codes;
        const char* shown;
    } cases[] = {
        {"", ""}, {"XYZ,", ""}, {"olp,", "2,6"}, {"OTMOT", "2,5"}, {"OTM,", "2,4"}, {"OWR,OLP,OTM,OTMOT", "2,3,4,5,6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codes);
        for (int i = 1; i < m_items.size(); ++i)
            m_items[i]->setVisible(false);
        AddInMenu menu(m_items, m_window.get());
        menu.LoadAddIns(c.codes);
        EXPECT_EQ(shownEntries(), c.shown);
        menu.LoadAddIns("");
        EXPECT_EQ(shownEntries(), c.shown);
    }
}

TEST_F(frmAddInsTest, LoadAddInsWithoutItsMenuEntriesLogsTheError) {
    // The shortened menu ends at entry 3. OWR still gets its entry, then OLP asks for entry 6,
    // which is logged and leaves the entries already shown as they are.
    AddInMenu menu(m_items.mid(0, 3), m_window.get());
    menu.LoadAddIns("OWR,OLP,");
    EXPECT_EQ(shownEntries(), "2,3");
    EXPECT_EQ(QString::fromLatin1(readFile(ErrorLogPath())), "frmMain_LoadAddIns error: The menu has no entry 6\r\n");
}

TEST_F(frmAddInsTest, MissingProgramGivesMsg107AndStartsNothing) {
    // Registered without its program; and installed only after the menu read the locations.
    const QString missing = install("OTM", false);
    AddInMenu menu(m_items, m_window.get());
    menu.GetAddIns();
    install("OLP");

    // Entry 4 has a registered path without a program, so the box names that path. Entry 6 was
    // installed after GetAddIns and entry 3 not at all; for both the menu knows no location and
    // the quotes in the box are empty.
    const struct {
        int index;
        QString location;
    } cases[] = {{4, missing}, {6, ""}, {3, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        DialogSeam::queueButton(platform::vbOK);
        menu.mnuAddInsItems_Click(c.index);
        const platform::ui::ShownDialog box = DialogSeam::lastShown();
        EXPECT_EQ(box.text, "File not found for '" + c.location + "'. Please re-install the program and try again");
        EXPECT_EQ(box.title, "Run Add Ins");
        EXPECT_EQ(box.icon, platform::ui::MsgBoxIcon::Information);
    }
    platform::doEvents();
    EXPECT_FALSE(QFileInfo::exists(tempPath("addins/OLP/started.txt")));
}

TEST_F(frmAddInsTest, DialogListsTheFourAddInsUntickedWithTheFirstDescription) {
    frmAddIns dialog(m_window.get());
    dialog.show();
    platform::ui::ListView* list = dialog.lvwAddIns;
    ASSERT_EQ(list->listItems().count(), 4);
    const QStringList keys = {"OWR", "OLP", "OTM", "OTMOT"};
    const QStringList captions = {"Orvel Web Ranking 4.0", "Orvel Devo Zedovazu", "Orvel Tollspire Zuzozevod Advanced",
                                  "Orvel Tollspire Zuzozevod Overture"};
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(list->listItems().item(i)->key(), keys[i - 1]);
        EXPECT_EQ(list->listItems().item(i)->text(), captions[i - 1]);
        EXPECT_FALSE(list->listItems().item(i)->checked());
    }
    EXPECT_EQ(list->columnHeaders().count(), 1);
    EXPECT_EQ(list->columnHeaders().item(1)->text(), "Applications");
    EXPECT_EQ(list->columnWidth(0), list->width() - 2 * list->frameWidth()) << "the column is as wide as the list";
    EXPECT_EQ(dialog.windowTitle(), "Add In Manager");
    EXPECT_EQ(dialog.cmdHelp->toolTip(), "Help for Add-In Manager");
    EXPECT_TRUE(dialog.txtDescription->isReadOnly());

    // Each add-in has its own description; clicking a row or its check box shows it.
    const QString first = dialog.txtDescription->toPlainText();
    EXPECT_TRUE(first.contains("search engines")) << first.toStdString();
    QStringList seen = {first};
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->listItems().item("OTM")).center());
    seen << dialog.txtDescription->toPlainText();
    tick(&dialog, "OTMOT");
    EXPECT_TRUE(list->listItems().item("OTMOT")->checked());
    EXPECT_TRUE(list->listItems().item("OTMOT")->selected());
    seen << dialog.txtDescription->toPlainText();
    seen.removeDuplicates();
    EXPECT_EQ(seen.size(), 3);
    EXPECT_TRUE(seen[2].contains("Overture")) << seen[2].toStdString();
}

TEST_F(frmAddInsTest, OkListsMissingAddInsAndOffersTheDealerSite) {
    FakeDesktop desktop(tempPath("bin"));
    install("OTMOT");
    g_oRegister().setDealerURL("https://dealer.example/addins");
    for (const int answer : {platform::vbNo, platform::vbYes}) {
        SCOPED_TRACE(answer);
        frmAddIns dialog(m_window.get());
        dialog.show();
        // Ticked in the order OTM, OTMOT, OLP, while the box names OLP before OTM: the dialog goes
        // by its rows, not by the clicks. OTMOT is installed and therefore goes to m_sLoadAddIns
        // instead of the box.
        for (const char* code : {"OTM", "OTMOT", "OLP"})
            tick(&dialog, code);
        // Queued first because the click on OK shows the box and needs its answer before it
        // returns.
        DialogSeam::queueButton(answer);
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);

        EXPECT_EQ(dialog.m_sLoadAddIns, "OTMOT");
        EXPECT_FALSE(dialog.isVisible());
        const platform::ui::ShownDialog box = DialogSeam::lastShown();
        EXPECT_EQ(box.text, "Following application(s) can not be found on your PC: \r\n\r\n"
                            "Orvel Devo Zedovazu\r\nOrvel Tollspire Zuzozevod Advanced\r\n\r\n\r\n"
                            "Do you want to download and install these software(s) on your PC?");
        EXPECT_EQ(box.title, "Add In Manager");
        EXPECT_EQ(box.icon, platform::ui::MsgBoxIcon::Information);
        EXPECT_EQ(box.buttons, QList<int>({platform::vbYes, platform::vbNo}));
    }
    EXPECT_EQ(desktop.waitForOpened(1), QStringList{"https://dealer.example/addins"}) << "only after Yes";
}

TEST_F(frmAddInsTest, ManagerEntryShowsTheChosenAddInsAndCancelChangesNothing) {
    install("OTM");
    install("OLP");
    AddInMenu menu(m_items, m_window.get());
    menu.GetAddIns();

    whenDialogShows([](frmAddIns* dialog) {
        tick(dialog, "OTM");
        QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton);
    });
    // trigger() returns once the dialog is closed, so the entries can be checked on the next line.
    m_items[0]->trigger();
    EXPECT_EQ(shownEntries(), "");

    whenDialogShows([](frmAddIns* dialog) {
        tick(dialog, "OTM");
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    });
    m_items[0]->trigger();
    EXPECT_EQ(shownEntries(), "2,4");

    // The dialog starts unticked again; OK with nothing ticked hides nothing.
    whenDialogShows([](frmAddIns* dialog) {
        EXPECT_FALSE(dialog->lvwAddIns->listItems().item("OTM")->checked());
        tick(dialog, "OLP");
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    });
    // OTM is unticked this time, yet entry 4 stays beside the new entry 6, since loading adds
    // entries and takes none away.
    m_items[0]->trigger();
    EXPECT_EQ(shownEntries(), "2,4,6");
    EXPECT_TRUE(DialogSeam::shown().isEmpty());
}

TEST_F(frmAddInsTest, HelpButtonOpensItsTopic) {
    writeFile("help/index.html", "<html></html>");
    writeFile("help/580.html", "<html></html>");
    platform::ui::Help::setFolder(tempPath("help"));
    QList<QUrl> opened;
    platform::ui::Help::setOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    frmAddIns dialog(m_window.get());
    dialog.show();
    QTest::mouseClick(dialog.cmdHelp, Qt::LeftButton);
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(tempPath("help/580.html"))});
    EXPECT_TRUE(dialog.isVisible());
}
