#include "kit/uninstall/UninstallForm.h"

#include "kit/setup/SetupLogBook.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/TextFile.h"
#include "platform/ui/DialogSeam.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>

#include <functional>

using namespace kit;
using platform::RegistryRoot;
using platform::ui::DialogSeam;
namespace registry = platform::registry;

namespace {

class UninstallFormTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        m_dest = tempPath("Program Files/Surf Board");
        m_menu = platform::programsFolder() + "/Games";
        m_desktop = platform::desktopFolder();
    }

    // What the setter leaves: the install tree, a Start-menu folder that already held another entry, a
    // desktop link, the log and the uninstall entry.
    void install() {
        TSetupLogBook book;
        book.LogDirectory(m_dest);
        for (const char* sub : {"/Graphics", "/Sounds", "/Additional"}) {
            QDir().mkpath(m_dest + sub);
            book.LogDirectory(m_dest + sub);
        }
        for (const char* file : {"Graphics/back.png", "Sounds/click.wav", "Surfer", "Config.FEL", "Uninstall"}) {
            writeFile(QString("Program Files/Surf Board/") + file, file);
            book.LogCopyFile(m_dest + "/" + file);
        }
        QDir().mkpath(m_menu);
        writeFileAt(m_menu + "/Other.desktop");
        for (const char* link : {"/Surf Board.desktop", "/Uninstall.desktop"}) {
            writeEntry(m_menu + link);
            book.LogLink(m_menu + link);
        }
        writeEntry(m_desktop + "/Surf Board.desktop");
        book.LogLink(m_desktop + "/Surf Board.desktop");
        book.SetLogFile(m_dest + "/setup.log");
        book.SetKey("Surf Board");
        book.SetDisplayName("Surf Board");
        ASSERT_TRUE(book.WriteUninstallKey());
        ASSERT_TRUE(book.SaveLog());
    }

    // A menu or desktop entry as the setter writes it: it starts the installed program.
    void writeEntry(const QString& path) const {
        platform::DesktopEntry entry;
        entry.name = "Surf Board";
        entry.program = m_dest + "/Surfer";
        entry.workingFolder = m_dest;
        ASSERT_TRUE(platform::writeDesktopEntry(path, entry)) << path.toStdString();
    }

    // Runs the uninstaller on `lines` as the install folder's log, answering its question with OK.
    void uninstallWithLog(const QStringList& lines) {
        QDir().mkpath(m_dest);
        QFile log(m_dest + "/setup.log");
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write(platform::joinLines(lines).toUtf8());
        log.close();
        DialogSeam::queueButton(platform::ui::vbOK);
        TUninstallForm form({argument()});
        EXPECT_FALSE(form.Ended());
    }

    static void writeFileAt(const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write("x");
    }

    QString argument() const { return "\"" + m_dest + "/\""; }
    bool keyExists() const { return registry::keyExists(RegistryRoot::LocalMachine, UninstallKeyPath("Surf Board")); }

    QString m_dest;
    QString m_menu;
    QString m_desktop;
};

TEST_F(UninstallFormTest, EveryLoggedItemGoesWhileWhatWasThereBeforeOrCameAfterStays) {
    install();
    writeFile("Program Files/Surf Board/Additional/notes.txt", "made by the browser after the install");

    DialogSeam::queueButton(platform::ui::vbOK);
    TUninstallForm form({argument()});
    ASSERT_FALSE(form.Ended());
    const auto question = DialogSeam::lastShown();
    EXPECT_EQ(question.text, "Are you sure to remove Surf Board from your computer?");
    EXPECT_EQ(question.icon, platform::ui::MsgBoxIcon::Question);
    EXPECT_EQ(question.buttons, QList<int>({platform::ui::vbOK, platform::ui::vbCancel}));
    EXPECT_EQ(form.HeadLabel->text(),
              "The Unistall Wizard will remove Surf Board from your computer. Please wait while "
              "each of the following components is removed...");

    for (const char* gone : {"Graphics/back.png", "Graphics", "Sounds/click.wav", "Sounds", "Surfer", "Config.FEL",
                             "Uninstall", "setup.log"})
        EXPECT_FALSE(QFile::exists(m_dest + "/" + gone)) << gone;
    EXPECT_FALSE(QFile::exists(m_menu + "/Surf Board.desktop"));
    EXPECT_FALSE(QFile::exists(m_menu + "/Uninstall.desktop"));
    EXPECT_FALSE(QFile::exists(m_desktop + "/Surf Board.desktop"));
    EXPECT_FALSE(keyExists());
    // The late file keeps its folders; the Start-menu folder was not the setter's.
    EXPECT_TRUE(QFile::exists(m_dest + "/Additional/notes.txt"));
    EXPECT_TRUE(QFile::exists(m_menu + "/Other.desktop"));

    EXPECT_EQ(form.CompLabel->text(), "Uninstall completed.");
    EXPECT_EQ(form.MessageLabel->text(), "");
    EXPECT_EQ(form.SkippedCount(), 0);
    EXPECT_TRUE(form.OKBut->isEnabled());
    EXPECT_EQ(form.ProgressBar->maximum(), 14);
    EXPECT_EQ(form.ProgressBar->value(), 14);

    // Nothing left to do: the second run asks nothing and ends.
    const auto shownBefore = DialogSeam::shown().size();
    TUninstallForm again({argument()});
    EXPECT_TRUE(again.Ended());
    EXPECT_EQ(again.ExitCode(), 0);
    EXPECT_EQ(DialogSeam::shown().size(), shownBefore);
}

TEST_F(UninstallFormTest, TheLogIsFoundWhateverItsCaseAndAFolderWithoutTrailingSeparatorWorks) {
    install();
    ASSERT_TRUE(QFile::rename(m_dest + "/setup.log", m_dest + "/Setup.Log"));
    DialogSeam::queueButton(platform::ui::vbOK);
    TUninstallForm form({"\"" + m_dest + "\""});
    ASSERT_FALSE(form.Ended());
    EXPECT_FALSE(QFileInfo::exists(m_dest));
    EXPECT_FALSE(QFile::exists(m_dest + "/Setup.Log"));
}

TEST_F(UninstallFormTest, CancelLeavesEverythingTheLogIncluded) {
    install();
    DialogSeam::queueButton(platform::ui::vbCancel);
    TUninstallForm form({argument()});
    EXPECT_TRUE(form.Ended());
    EXPECT_TRUE(QFile::exists(m_dest + "/setup.log"));
    EXPECT_TRUE(QFile::exists(m_dest + "/Surfer"));
    EXPECT_TRUE(QFile::exists(m_desktop + "/Surf Board.desktop"));
    EXPECT_TRUE(keyExists());
}

TEST_F(UninstallFormTest, ALogNamingPathsElsewhereLeavesThemAloneAndCountsThem) {
    const QString documents = qEnvironmentVariable("HOME") + "/Documents";
    QDir().mkpath(documents);
    writeFileAt(documents + "/x");
    writeFile("outside.txt", "keep");
    QDir().mkpath(m_dest);
    writeFile("Program Files/Surf Board/Surfer", "program");
    const QStringList lines{"SetupLOG",
                            "NAME=Surf Board",
                            "KEY=Surf Board",
                            "COPYFILE=/etc/passwd",
                            "COPYFILE=~/Documents/x",
                            "COPYFILE=" + documents + "/x",
                            "LINK=" + m_dest + "/../../outside.txt",
                            "DIRECTORY=" + documents,
                            "COPYFILE=" + m_dest + "/Surfer",
                            "DIRECTORY=" + m_dest};
    // The real run below must never reach a system file: stop here should the scope let it through.
    ASSERT_FALSE(TUninstallScope(m_dest + "/", lines, platform::programsFolder(), m_desktop).Allows("/etc/passwd"));
    writeFile("Program Files/Surf Board/setup.log", platform::joinLines(lines).toUtf8());

    DialogSeam::queueButton(platform::ui::vbOK);
    TUninstallForm form({argument()});
    EXPECT_TRUE(QFile::exists("/etc/passwd"));
    EXPECT_TRUE(QFile::exists(documents + "/x"));
    EXPECT_TRUE(QFile::exists(tempPath("outside.txt")));
    EXPECT_FALSE(QFile::exists(m_dest + "/Surfer"));
    EXPECT_FALSE(QFileInfo::exists(m_dest));
    EXPECT_EQ(form.SkippedCount(), 5);
    EXPECT_EQ(form.MessageLabel->text(), "5 logged items outside the install were left alone.");
}

// The head text keeps all its wrapped lines, however wide the font that stands in and however long the
// name; what stands below moves down, inside the window.
TEST_F(UninstallFormTest, TheHeadTextShowsEveryLineAndPushesTheRestDown) {
    for (const QString& name : {QString("Surf Board"), QString("Surf Board Explorer Deluxe Edition for Families")}) {
        SCOPED_TRACE(name.toStdString());
        QDir().mkpath(m_dest);
        writeFile("Program Files/Surf Board/setup.log",
                  platform::joinLines({"SetupLOG", "NAME=" + name, "KEY=" + name}).toUtf8());
        DialogSeam::queueButton(platform::ui::vbOK);
        TUninstallForm form({argument()});
        form.show();
        const QLabel* head = form.HeadLabel;
        EXPECT_TRUE(head->text().endsWith("each of the following components is removed..."));
        EXPECT_GE(head->height(), head->heightForWidth(head->width()));
        QWidget* previous = form.HeadLabel;
        for (QWidget* below : {static_cast<QWidget*>(form.MessageLabel), static_cast<QWidget*>(form.ProgressBar),
                               static_cast<QWidget*>(form.OKBut)}) {
            EXPECT_GT(below->y(), previous->geometry().bottom()) << below->objectName().toStdString();
            EXPECT_TRUE(form.rect().contains(below->geometry())) << below->objectName().toStdString();
            previous = below;
        }
        EXPECT_EQ(form.windowTitle(), "UninstallForm");
    }
}

TEST_F(UninstallFormTest, TheFirstRunCopiesItselfToTheTemporaryFolderAndEnds) {
    // The installed program, with no log beside it: the copy it starts ends silently.
    QDir().mkpath(m_dest);
    const QString installed = m_dest + "/Uninstall";
    ASSERT_TRUE(QFile::copy(KIT_UNINSTALL_PROGRAM, installed));
    const QString copy = platform::tempFolder() + "Uninstall";
    writeFile(copy.mid(tempPath().size() + 1), "an older copy");

    QProcess process;
    process.start(installed, {});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(readFile(copy), readFile(installed));
    EXPECT_TRUE(QFileInfo(copy).isExecutable());
    EXPECT_FALSE(QFile::exists(copy + ".part"));
}

TEST_F(UninstallFormTest, ALogWithoutAKeyNameLeavesOtherProgramsEntriesAlone) {
    const QString other = UninstallKeyPath("Other Program");
    ASSERT_TRUE(registry::setString(RegistryRoot::LocalMachine, other, "DisplayName", "Other Program"));
    for (const char* key : {"", "  ", "\\\\"}) {
        QDir().mkpath(m_dest);
        writeFile("Program Files/Surf Board/setup.log", QByteArray("SetupLOG\r\nNAME=Surf\r\nKEY=") + key + "\r\n");
        DialogSeam::queueButton(platform::ui::vbOK);
        TUninstallForm form({argument()});
        EXPECT_FALSE(form.Ended());
        EXPECT_TRUE(registry::keyExists(RegistryRoot::LocalMachine, other)) << key;
    }
}

TEST_F(UninstallFormTest, CraftedLogsRemoveNothingTheInstallDidNotMake) {
    const QString home = qEnvironmentVariable("HOME");
    const QString programs = platform::programsFolder();
    struct Case {
        const char* what;
        std::function<QStringList()> prepare; // writes the user's files; gives the log's entries
        QStringList kept;                     // files that must stay, byte for byte
        QStringList gone;                     // what the install made, which goes
    };
    const QList<Case> cases{
        {"a document on the desktop",
         [&] {
             writeFileAt(m_desktop + "/thesis.odt");
             return QStringList{"LINK=" + m_desktop + "/thesis.odt", "COPYFILE=" + m_desktop + "/thesis.odt",
                                "DIRECTORY=" + m_desktop};
         },
         {m_desktop + "/thesis.odt"},
         {}},
        {"a desktop entry of the same name that the setter did not write",
         [&] {
             writeFileAt(m_desktop + "/Surf Board.desktop");
             return QStringList{"LINK=" + m_desktop + "/Surf Board.desktop"};
         },
         {m_desktop + "/Surf Board.desktop"},
         {}},
        {"the home folder as the desktop",
         [&] {
             writeFile("home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/\"\n");
             writeFileAt(home + "/.bashrc");
             writeEntry(home + "/Surf Board.desktop");
             return QStringList{"LINK=" + home + "/.bashrc", "COPYFILE=" + home + "/.bashrc",
                                "LINK=" + home + "/Surf Board.desktop"};
         },
         {home + "/.bashrc", home + "/Surf Board.desktop"},
         {}},
        {"another program's menu folder",
         [&] {
             QDir().mkpath(programs + "/Other");
             writeFileAt(programs + "/Other/Other.desktop");
             QDir().mkpath(m_menu);
             writeEntry(m_menu + "/Surf Board.desktop");
             return QStringList{"LINK=" + m_menu + "/Surf Board.desktop", "LINK=" + programs + "/Other/Other.desktop",
                                "DIRECTORY=" + programs + "/Other", "DIRECTORY=" + m_menu};
         },
         {programs + "/Other/Other.desktop"},
         {m_menu + "/Surf Board.desktop", m_menu}},
        {"a menu folder that is a link to the autostart folder",
         [&] {
             const QString autostart = home + "/.config/autostart";
             QDir().mkpath(autostart);
             QFile::link(autostart, programs + "/Surf Board");
             writeEntry(autostart + "/Surf Board.desktop");
             writeEntry(autostart + "/Uninstall.desktop");
             return QStringList{"LINK=" + programs + "/Surf Board/Surf Board.desktop",
                                "LINK=" + programs + "/Surf Board/Uninstall.desktop",
                                "DIRECTORY=" + programs + "/Surf Board"};
         },
         {home + "/.config/autostart/Surf Board.desktop", home + "/.config/autostart/Uninstall.desktop"},
         {}},
        // Last: the desktop stays a link.
        {"a desktop folder that is a link",
         [&] {
             QDir(m_desktop).removeRecursively();
             QDir().mkpath(tempPath("elsewhere"));
             QFile::link(tempPath("elsewhere"), m_desktop);
             writeEntry(tempPath("elsewhere/Surf Board.desktop"));
             return QStringList{"LINK=" + m_desktop + "/Surf Board.desktop"};
         },
         {tempPath("elsewhere/Surf Board.desktop")},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList entries = c.prepare();
        QMap<QString, QByteArray> before;
        for (const QString& path : c.kept)
            before.insert(path, readFile(path));
        uninstallWithLog(QStringList{"SetupLOG", "NAME=Surf Board", "KEY=Surf Board"} + entries);
        for (const QString& path : c.kept) {
            EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
            EXPECT_EQ(readFile(path), before.value(path)) << path.toStdString();
        }
        for (const QString& path : c.gone)
            EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
        QFile::remove(tempPath("home/.config/user-dirs.dirs"));
    }
    EXPECT_TRUE(QFileInfo(programs + "/Other").isDir());
}

TEST_F(UninstallFormTest, EmptyFoldersTheInstallMadeAboveItsFolderGo) {
    const QString home = qEnvironmentVariable("HOME");
    m_dest = home + "/.local/share/programs/Surf Board";
    writeFileAt(home + "/.local/share/keep.txt");
    QDir().mkpath(m_dest);
    writeFile(m_dest.mid(tempPath().size() + 1) + "/Surfer", "program");
    uninstallWithLog({"SetupLOG", "NAME=Surf Board", "KEY=Surf Board", "COPYFILE=" + m_dest + "/Surfer",
                      "DIRECTORY=" + m_dest, "DIRECTORY=" + home + "/.local/share/programs",
                      "DIRECTORY=" + home + "/.local/share", "DIRECTORY=" + home, "DIRECTORY=" + tempPath()});
    EXPECT_FALSE(QFileInfo::exists(home + "/.local/share/programs"));
    // A folder that holds something else stays, and so do the home folder and what lies above it.
    EXPECT_TRUE(QFileInfo::exists(home + "/.local/share/keep.txt"));
    EXPECT_TRUE(QFileInfo(home).isDir());
}

} // namespace
