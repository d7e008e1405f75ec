#include "kit/uninstall/UninstallForm.h"

#include "kit/setup/SetupInstaller.h"
#include "kit/setup/SetupLogBook.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/TextFile.h"
#include "platform/ui/DialogSeam.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DeniedFolder.h"
#include "tests/support/OrvelTest.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <thread>
#include <unistd.h>

using namespace kit;
using platform::RegistryRoot;
using platform::ui::DialogSeam;
namespace registry = platform::registry;

namespace {

// Puts environment variables back as they were when the guard goes, however the test ends.
class EnvironmentGuard {
public:
    explicit EnvironmentGuard(std::initializer_list<const char*> names) {
        for (const char* name : names)
            m_saved.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    }
    ~EnvironmentGuard() {
        for (const Saved& saved : m_saved) {
            if (saved.set)
                qputenv(saved.name, saved.value);
            else
                qunsetenv(saved.name);
        }
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    struct Saved {
        const char* name;
        bool set;
        QByteArray value;
    };
    QList<Saved> m_saved;
};

class UninstallFormTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        m_dest = tempPath("Program Files/Surf Board");
        m_menu = platform::programsFolder() + "/Games";
        m_desktop = platform::desktopFolder();
    }
    // A test that ends early leaves no hook or program file behind for the next.
    void TearDown() override {
        TUninstallForm::SetBeforeRemoval({});
        TUninstallForm::SetProgramFile({});
        OrvelTest::TearDown();
    }

    // What the setter leaves: the install tree, a Start-menu folder that already held another entry, a
    // desktop link, the log and the uninstall entry.
    void install(const QStringList& files = {"Graphics/back.png", "Sounds/click.wav", "Surfer", "Config.FEL",
                                             "Uninstall"}) {
        TSetupLogBook book;
        book.LogDirectory(m_dest);
        for (const char* sub : {"/Graphics", "/Sounds", "/Additional"}) {
            QDir().mkpath(m_dest + sub);
            book.LogDirectory(m_dest + sub);
        }
        for (const QString& file : files) {
            writeFile(m_dest.mid(tempPath().size() + 1) + "/" + file, file.toUtf8());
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

    // Runs the uninstaller on `lines` as the install folder's log, answering its question with OK. With
    // `unreachableLink` it must instead say that this link keeps it from the install, remove nothing and
    // keep the log.
    void uninstallWithLog(const QStringList& lines, const QString& unreachableLink = {}) {
        QDir().mkpath(m_dest);
        QFile log(m_dest + "/setup.log");
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write(platform::joinLines(lines).toUtf8());
        log.close();
        DialogSeam::queueButton(platform::ui::vbOK);
        TUninstallForm form({argument()});
        EXPECT_FALSE(form.Ended());
        if (!unreachableLink.isEmpty()) {
            EXPECT_TRUE(DialogSeam::lastShown().text.startsWith("Uninstall cannot reach what Surf Board installed: \"" +
                                                                unreachableLink + "\" on the way is a link"))
                << DialogSeam::lastShown().text.toStdString();
            EXPECT_TRUE(QFileInfo::exists(m_dest + "/setup.log"));
            // The window says that the install stays.
            EXPECT_EQ(form.CompLabel->text(), "Uninstall not completed.");
            EXPECT_TRUE(form.OKBut->isEnabled());
        }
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
    DialogSeam::queueButton(platform::ui::vbOK);
    TUninstallForm form({argument()});
    ASSERT_FALSE(form.Ended());
    ASSERT_EQ(DialogSeam::shown().size(), 2);
    const auto question = DialogSeam::shown().first();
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
    // The folder kept for the late file is named, with what it holds.
    EXPECT_EQ(DialogSeam::lastShown().text,
              "Surf Board is removed. This folder is kept because it holds files that were not installed:\n\n\"" +
                  m_dest + "/Additional\" (1 item)");
    EXPECT_EQ(DialogSeam::lastShown().icon, platform::ui::MsgBoxIcon::Information);
    // No empty key is left where the entry was.
    EXPECT_FALSE(registry::keyExists(RegistryRoot::LocalMachine, "SOFTWARE"));

    // Nothing left to do: the second run asks nothing, says that there is no log, and ends.
    const auto shownBefore = DialogSeam::shown().size();
    DialogSeam::queueButton(platform::ui::vbOK);
    TUninstallForm again({argument()});
    EXPECT_TRUE(again.Ended());
    EXPECT_EQ(again.ExitCode(), 0);
    EXPECT_EQ(DialogSeam::shown().size(), shownBefore + 1);
    EXPECT_EQ(DialogSeam::lastShown().text,
              "Uninstall cannot tell what to remove from \"" + m_dest +
                  "\": there is no setup log (\"setup.log\") in it.\n\nNothing was removed.");
    EXPECT_TRUE(QFile::exists(m_dest + "/Additional/notes.txt"));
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
        QString unreachable = {};             // a link that keeps the uninstall from the whole install
        QString stillStarts = {};             // an entry kept that starts the install, which keeps the run incomplete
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
         {},
         {},
         home + "/Surf Board.desktop"},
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
        // A link of the user's that leads into the install, where the log has the install folder: the install is
        // out of reach through it, and the link is not removed.
        {"a link beside the install leading into it, logged as the install's folder and as an entry",
         [&] {
             QDir().mkpath(m_dest);
             writeFileAt(m_dest + "/Surfer");
             QFile::link(m_dest, home + "/Surf Board");
             return QStringList{"LINK=" + home + "/Surf Board", "DIRECTORY=" + home + "/Surf Board"};
         },
         {home + "/Surf Board/Surfer"},
         {},
         home + "/Surf Board"},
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
         {},
         programs + "/Surf Board"},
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
         {},
         m_desktop},
        {"that link logged as the desktop folder made and as an entry",
         [&] {
             return QStringList{"LINK=" + m_desktop, "DIRECTORY=" + m_desktop};
         },
         {m_desktop + "/Surf Board.desktop"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList entries = c.prepare();
        QMap<QString, QByteArray> before;
        for (const QString& path : c.kept)
            before.insert(path, readFile(path));
        if (!c.stillStarts.isEmpty())
            DialogSeam::queueButton(platform::ui::vbOK);
        uninstallWithLog(QStringList{"SetupLOG", "NAME=Surf Board", "KEY=Surf Board"} + entries, c.unreachable);
        if (!c.stillStarts.isEmpty()) {
            EXPECT_TRUE(DialogSeam::lastShown().text.contains(
                "\"" + c.stillStarts +
                "\" still starts Surf Board; it was left alone, as it is not where Setup puts entries.\n"))
                << DialogSeam::lastShown().text.toStdString();
        }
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
    m_dest = home + "/Apps/Vendor/Surf Board";
    writeFileAt(home + "/keep.txt");
    QDir().mkpath(m_dest);
    QDir().mkpath(home + "/.local/share/programs");
    writeFile(m_dest.mid(tempPath().size() + 1) + "/Surfer", "program");
    uninstallWithLog({"SetupLOG", "NAME=Surf Board", "KEY=Surf Board", "COPYFILE=" + m_dest + "/Surfer",
                      "DIRECTORY=" + m_dest, "DIRECTORY=" + home + "/Apps/Vendor", "DIRECTORY=" + home + "/Apps",
                      "DIRECTORY=" + home + "/.local/share/programs", "DIRECTORY=" + home + "/.local/share",
                      "DIRECTORY=" + home, "DIRECTORY=" + tempPath()});
    EXPECT_FALSE(QFileInfo::exists(home + "/Apps"));
    // A folder that holds something else stays, and so do the home folder and what lies above it; the programs
    // folder, empty, is not on the install folder's way.
    EXPECT_TRUE(QFileInfo::exists(home + "/keep.txt"));
    EXPECT_TRUE(QFileInfo(home).isDir());
    EXPECT_TRUE(QFileInfo(home + "/.local/share/programs").isDir());
}

// Every file, folder and link in the test's folder but the per-user root (the registry store): its kind and,
// for a file, its bytes' hash; for a link, where it leads. Links are listed, not followed.
QMap<QString, QString> everything(const QString& top, const QString& skip) {
    QMap<QString, QString> found;
    QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!skip.isEmpty() && (path == skip || path.startsWith(skip + '/')))
            continue;
        const QFileInfo info(path);
        if (info.isSymLink()) {
            found.insert(path, "link to " + info.symLinkTarget());
        } else if (info.isDir()) {
            found.insert(path, "folder");
        } else {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            found.insert(path, QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
        }
    }
    return found;
}

// A folder the install made that the user replaced afterwards (with a link to a folder elsewhere, say): what
// is there now stays, everything else goes, and the box names what is left and why; the log and the uninstall
// entry stay, so that once it is put right Uninstall removes the rest.
TEST_F(UninstallFormTest, WhatStandsInAnInstalledFolderSteadIsNamedAndTheLogAndEntryStay) {
    const QString outside = tempPath("outside");
    const QString graphics = m_dest + "/Graphics";
    const struct {
        const char* what;
        std::function<void()> replace;
        QString said;
    } cases[] = {
        {"a link to a folder elsewhere holding a file",
         [&] {
             QDir().mkpath(outside);
             writeFileAt(outside + "/photo.png");
             QFile::link(outside, graphics);
         },
         "\"" + graphics + "\" is now a link to \"" + outside + "\"."},
        {"a link that leads nowhere", [&] { QFile::link(tempPath("nowhere"), graphics); },
         "\"" + graphics + "\" is now a link to \"" + tempPath("nowhere") + "\"."},
        {"a file", [&] { writeFileAt(graphics); }, "\"" + graphics + "\" is no longer a folder."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // As a set without pictures installs: its Graphics folder stays empty.
        install({"Sounds/click.wav", "Surfer", "Config.FEL", "Uninstall"});
        ASSERT_TRUE(QDir(graphics).removeRecursively());
        c.replace();
        const QByteArray log = readFile(m_dest + "/setup.log");
        const QMap<QString, QString> outsideBefore = everything(outside, {});
        DialogSeam::queueButton(platform::ui::vbOK);
        DialogSeam::queueButton(platform::ui::vbOK);
        TUninstallForm form({argument()});
        ASSERT_FALSE(form.Ended());
        EXPECT_EQ(DialogSeam::lastShown().text,
                  "Uninstall has not removed all of Surf Board:\n\n" + c.said + "\nThe install folder \"" + m_dest +
                      "\" is kept because it is not empty.\n\nThe setup log, the uninstall entry and Uninstall itself "
                      "(\"" +
                      m_dest + "/Uninstall\") are kept, so that Uninstall can be run again once that is put right.");
        EXPECT_EQ(DialogSeam::lastShown().icon, platform::ui::MsgBoxIcon::Exclamation);
        EXPECT_EQ(form.CompLabel->text(), "Uninstall not completed.");
        EXPECT_EQ(readFile(m_dest + "/setup.log"), log);
        EXPECT_TRUE(keyExists());
        // Uninstall and its menu entry stay for the next run; all else the install made is gone.
        EXPECT_EQ(QDir(m_dest).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                  QStringList({"Graphics", "setup.log", "Uninstall"}));
        EXPECT_EQ(QDir(m_menu).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                  QStringList({"Other.desktop", "Uninstall.desktop"}));
        EXPECT_FALSE(QFileInfo::exists(m_desktop + "/Surf Board.desktop"));
        EXPECT_EQ(everything(outside, {}), outsideBefore);

        // Put right, the next run removes the rest and says it is done.
        ASSERT_TRUE(QFile::remove(graphics));
        DialogSeam::queueButton(platform::ui::vbOK);
        TUninstallForm again({argument()});
        EXPECT_EQ(again.CompLabel->text(), "Uninstall completed.");
        EXPECT_FALSE(QFileInfo::exists(m_dest));
        EXPECT_FALSE(keyExists());
        EXPECT_EQ(QDir(m_menu).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                  QStringList({"Other.desktop"}));
        EXPECT_EQ(everything(outside, {}), outsideBefore);
    }
}

// Without Uninstall itself in the install folder (deleted by hand), a run that cannot complete does not promise
// another run: it says what is left to remove by hand.
TEST_F(UninstallFormTest, ARunThatCannotCompleteWithoutUninstallItselfPromisesNoOtherRun) {
    install({"Surfer", "Config.FEL"});
    const QString graphics = m_dest + "/Graphics";
    ASSERT_TRUE(QDir(graphics).removeRecursively());
    writeFileAt(graphics);
    DialogSeam::queueButton(platform::ui::vbOK);
    DialogSeam::queueButton(platform::ui::vbOK);
    TUninstallForm form({argument()});
    EXPECT_EQ(DialogSeam::lastShown().text,
              "Uninstall has not removed all of Surf Board:\n\n\"" + graphics +
                  "\" is no longer a folder.\nThe install folder \"" + m_dest +
                  "\" is kept because it is not empty.\n\nThe setup log and the uninstall entry are kept, but "
                  "Uninstall itself is no longer in \"" +
                  m_dest + "\": what is named above is left to be removed by hand.");
    EXPECT_EQ(form.CompLabel->text(), "Uninstall not completed.");
    EXPECT_TRUE(keyExists());
}

// Installs the set in the installer's work folder as Setup does when every question is answered Yes: the links on the
// way are gone through and the user's files of the install's names replaced.
void installAnsweringYes(TSetupInstaller& setup, const QString& destination) {
    setup.Destination = destination;
    setup.TargetFile = "Surfer";
    setup.Title = "Surf Board";
    setup.ProgramFolder = "Surf Board";
    setup.DesktopIcon = true;
    setup.FilesToInstall = {"Surfer", "Uninstall", "Graphics\\back.png"};
    setup.AllowedLinks = setup.FolderLinks(true);
    setup.Replaceable = setup.Conflicts(true);
    QString error;
    ASSERT_TRUE(setup.InstallFiles(&error)) << error.toStdString();
    ASSERT_TRUE(setup.FinishInstall(true, &error)) << error.toStdString();
    EXPECT_EQ(setup.Failures, QStringList());
}

// A folder on the way that is a link to a folder elsewhere, every question answered Yes: the install goes
// through it for everything it puts there and logs the link, and Uninstall, started as the menu entry starts
// it (with the folder as the system names it), removes exactly that: every file and folder outside the
// install is as it was, byte for byte. Tried for a desktop folder below a link (its last folder there or
// missing) and for a programs folder that is a link (holding an empty install folder or none).
TEST_F(UninstallFormTest, ALinkOnTheWayThatTheUserAllowedIsGoneThroughAtInstallAndAtUninstall) {
    const EnvironmentGuard environment{"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};
    const struct {
        const char* what;
        bool desktopLink;  // XDG_DESKTOP_DIR="$HOME/a/Desk", "a" a link to "elsewhere/a"
        bool desktopThere; // "Desk" there, with the user's file in it
        bool programsLink; // the programs folder a link to "elsewhere/programs"
        bool emptyInstall; // an empty "Surf Board" there
    } cases[] = {
        {"desktop below a link", true, true, false, false},
        {"desktop below a link, its folder missing", true, false, false, false},
        {"programs folder a link to a folder with an empty install folder", false, false, true, true},
        {"programs folder a link to a folder without it", false, false, true, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case in a home of its own.
        const QString caseHome = tempPath("case" + QString::number(++n) + "/home");
        const QString elsewhere = tempPath("case" + QString::number(n) + "/elsewhere");
        QDir().mkpath(caseHome + "/.config");
        QDir().mkpath(caseHome + "/.local/share/applications");
        QDir().mkpath(elsewhere);
        qputenv("HOME", caseHome.toLocal8Bit());
        qputenv("XDG_DATA_HOME", (caseHome + "/.local/share").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (caseHome + "/.config").toLocal8Bit());
        writeFileAt(elsewhere + "/theirs.txt");
        QString desktop = caseHome + "/Desktop";
        if (c.desktopLink) {
            QDir().mkpath(elsewhere + "/a");
            ASSERT_TRUE(QFile::link(elsewhere + "/a", caseHome + "/a"));
            writeFile(QDir(tempPath()).relativeFilePath(caseHome + "/.config/user-dirs.dirs"),
                      "XDG_DESKTOP_DIR=\"$HOME/a/Desk\"\n");
            desktop = caseHome + "/a/Desk";
            if (c.desktopThere) {
                QDir().mkpath(elsewhere + "/a/Desk");
                writeFileAt(elsewhere + "/a/Desk/notes.txt");
            }
        } else {
            QDir().mkpath(desktop);
        }
        ASSERT_EQ(TSetupInstaller::GetDesktopFolder(), desktop);
        QString programs = caseHome + "/.local/share/programs";
        if (c.programsLink) {
            QDir().mkpath(elsewhere + "/programs");
            ASSERT_TRUE(QFile::link(elsewhere + "/programs", programs));
            if (c.emptyInstall)
                QDir().mkpath(elsewhere + "/programs/Surf Board");
        }
        const QString work = tempPath("case" + QString::number(n) + "/work");
        for (const char* file : {"Surfer", "Uninstall", "Graphics/back.png"})
            writeFile(QDir(tempPath()).relativeFilePath(work + "/" + file), file);
        QDir().mkpath(work + "/Sounds");
        QDir().mkpath(work + "/Additional");

        const QMap<QString, QString> before = everything(tempPath("case" + QString::number(n)), {});
        TSetupInstaller setup{QStringLiteral("/nowhere")};
        setup.WorkFolder = work + "/";
        const QString dest = programs + "/Surf Board";
        installAnsweringYes(setup, dest);
        if (HasFatalFailure())
            return;
        const QString real = QFileInfo(dest).canonicalFilePath();
        EXPECT_EQ(readFile(real + "/Surfer"), "Surfer");
        const QStringList log = platform::readTextLines(real + "/setup.log");
        const QString entry = desktop + "/Surf Board.desktop";
        EXPECT_TRUE(log.contains("LINK=" + entry)) << log.join('\n').toStdString();
        EXPECT_TRUE(QFileInfo(entry).isFile());
        if (c.desktopLink) {
            EXPECT_TRUE(log.contains("FOLDERLINK=" + caseHome + "/a/" + elsewhere + "/a"));
        }
        if (c.programsLink) {
            EXPECT_TRUE(log.contains("FOLDERLINK=" + programs + "/" + elsewhere + "/programs"));
        }

        // The installed uninstaller's first run hands its copy the folder with every link resolved.
        DialogSeam::queueButton(platform::ui::vbOK);
        TUninstallForm form({"\"" + real + "/\""});
        EXPECT_FALSE(form.Ended());
        EXPECT_EQ(form.SkippedCount(), 0);
        EXPECT_EQ(form.CompLabel->text(), "Uninstall completed.");
        EXPECT_FALSE(keyExists());
        const QMap<QString, QString> after = everything(tempPath("case" + QString::number(n)), {});
        // The desktop folder the install made stays: the system's own folders are never removed. The programs
        // folder goes when the install made it.
        const QStringList systemFolders{QFileInfo(desktop).canonicalFilePath()};
        for (auto it = after.constBegin(); it != after.constEnd(); ++it)
            EXPECT_EQ(it.value(), before.value(it.key(), systemFolders.contains(it.key()) ? "folder" : "(none before)"))
                << it.key().toStdString();
        for (auto it = before.constBegin(); it != before.constEnd(); ++it)
            EXPECT_TRUE(after.contains(it.key())) << it.key().toStdString() << " is gone";
    }
}

// After the install a folder is moved elsewhere and linked back (the programs folder above the install, or the
// install folder itself): Uninstall, started for the folder as the system names it, says which link keeps it
// from the install and where that leads, and removes nothing, the link, the log and the uninstall entry
// included; with the folder back where it was, it removes the install as it should.
TEST_F(UninstallFormTest, AFolderMadeALinkAfterTheInstallIsNotGoneThroughAndTheInstallStaysUninstallable) {
    const QString home = qEnvironmentVariable("HOME");
    const QString programs = home + "/.local/share/programs";
    const QString install = programs + "/Surf Board";
    const QString elsewhere = tempPath("elsewhere");
    const struct {
        const char* what;
        QString moved; // the folder moved
        QString to;
        bool linked; // and linked back
        QString said;
    } cases[] = {
        {"the programs folder", programs, elsewhere + "/programs", true,
         "Uninstall cannot reach what Surf Board installed: \"" + programs + "\" on the way is a link to \"" +
             elsewhere +
             "/programs\" that was not on its way when it was installed, or leads elsewhere now.\n\n"
             "Nothing was removed. The setup log and the uninstall entry are kept, so that Uninstall can "
             "remove Surf Board once the folders are as they were."},
        {"the install folder", install, elsewhere + "/Surf Board", true,
         "Uninstall cannot reach what Surf Board installed: \"" + install + "\" on the way is a link to \"" +
             elsewhere +
             "/Surf Board\" that was not on its way when it was installed, or leads elsewhere now.\n\n"
             "Nothing was removed. The setup log and the uninstall entry are kept, so that Uninstall can "
             "remove Surf Board once the folders are as they were."},
        {"the install folder, with no link left", install, elsewhere + "/Surf Board", false,
         "The setup log in \"" + elsewhere + "/Surf Board\" is the log of Surf Board as it was installed in \"" +
             install + "\", and nothing it names is in \"" + elsewhere +
             "/Surf Board\".\n\nNothing was removed. The setup log and the uninstall entry are kept, so that "
             "Uninstall can remove Surf Board once it is back in \"" +
             install + "\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString work = tempPath("work");
        for (const char* file : {"Surfer", "Uninstall", "Graphics/back.png"})
            writeFile(QString("work/") + file, file);
        QDir().mkpath(work + "/Sounds");
        QDir().mkpath(tempPath("elsewhere"));
        const QMap<QString, QString> beforeInstall = everything(tempPath(), root());
        TSetupInstaller setup{QStringLiteral("/nowhere")};
        setup.WorkFolder = work + "/";
        installAnsweringYes(setup, install);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(setup.AllowedLinks, QStringList());
        ASSERT_TRUE(keyExists());

        ASSERT_TRUE(QDir().rename(c.moved, c.to));
        if (c.linked) {
            ASSERT_TRUE(QFile::link(c.to, c.moved));
        }
        const QMap<QString, QString> moving = everything(tempPath(), root());
        // Started as its program in the new place starts it: with the folder as the system names it.
        const QString now = c.to + (c.moved == install ? "" : "/Surf Board");
        DialogSeam::queueButton(platform::ui::vbOK);
        TUninstallForm blocked({"\"" + now + "/\""});
        EXPECT_FALSE(blocked.Ended());
        EXPECT_EQ(blocked.CompLabel->text(), "Uninstall not completed.");
        EXPECT_EQ(DialogSeam::lastShown().text, c.said);
        EXPECT_EQ(DialogSeam::lastShown().icon, platform::ui::MsgBoxIcon::Exclamation);
        EXPECT_EQ(everything(tempPath(), root()), moving);
        EXPECT_TRUE(keyExists());

        if (c.linked) {
            ASSERT_TRUE(QFile::remove(c.moved));
        }
        ASSERT_TRUE(QDir().rename(c.to, c.moved));
        DialogSeam::queueButton(platform::ui::vbOK);
        TUninstallForm again({"\"" + install + "/\""});
        EXPECT_FALSE(again.Ended());
        EXPECT_EQ(again.SkippedCount(), 0);
        EXPECT_EQ(again.CompLabel->text(), "Uninstall completed.");
        EXPECT_FALSE(keyExists());
        // The programs folder the install made goes with it: all is as it was before the install.
        EXPECT_EQ(everything(tempPath(), root()), beforeInstall);
    }
}

// The desktop and data folders set elsewhere after the install: the desktop entry and the menu entries the
// install made go where they were made while they still start the install, and so does the menu folder; a desktop
// entry the user has since made start something else stays, counted as left alone.
TEST_F(UninstallFormTest, TheEntriesGoFromTheFoldersTheyWereMadeInAfterThoseFoldersMoved) {
    const QString home = qEnvironmentVariable("HOME");
    const QString install = home + "/Apps/Surf Board";
    const EnvironmentGuard environment{"XDG_DATA_HOME"};
    const struct {
        const char* what;
        bool changed;        // the desktop entry made to start something else
        bool uninstallEntry; // the menu's Uninstall entry still there
        bool programEntry;   // the menu's entry of the program still there
    } cases[] = {
        {"the entries as the install wrote them", false, true, true},
        {"the desktop entry changed by the user", true, true, true},
        {"the menu's Uninstall entry removed by the user", false, false, true},
        {"both menu entries removed by the user", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool changed = c.changed;
        const QString work = tempPath("work");
        for (const char* file : {"Surfer", "Uninstall", "Graphics/back.png"})
            writeFile(QString("work/") + file, file);
        writeFile("home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Desk A\"\n");
        QDir().mkpath(home + "/Desk A");
        qputenv("XDG_DATA_HOME", (home + "/data A").toLocal8Bit());
        TSetupInstaller setup{QStringLiteral("/nowhere")};
        setup.WorkFolder = work + "/";
        installAnsweringYes(setup, install);
        ASSERT_FALSE(HasFatalFailure());
        const QString entry = home + "/Desk A/Surf Board.desktop";
        const QString menu = home + "/data A/applications/Surf Board";
        ASSERT_TRUE(QFileInfo(entry).isFile());
        ASSERT_TRUE(QFileInfo(menu + "/Uninstall.desktop").isFile());
        if (changed)
            writeFileAt(entry);
        if (!c.uninstallEntry) {
            ASSERT_TRUE(QFile::remove(menu + "/Uninstall.desktop"));
        }
        if (!c.programEntry) {
            ASSERT_TRUE(QFile::remove(menu + "/Surf Board.desktop"));
        }
        writeFile("home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Desk B\"\n");
        QDir().mkpath(home + "/Desk B");
        qputenv("XDG_DATA_HOME", (home + "/data B").toLocal8Bit());

        DialogSeam::queueButton(platform::ui::vbOK);
        if (!c.programEntry) {
            // Nothing shows the empty menu folder to be the install's: it stays, named, and the run is not
            // complete; with the folder removed by hand, the run the box names completes.
            DialogSeam::queueButton(platform::ui::vbOK);
            TUninstallForm form({"\"" + install + "/\""});
            EXPECT_EQ(form.CompLabel->text(), "Uninstall not completed.");
            EXPECT_EQ(DialogSeam::lastShown().text,
                      "Uninstall has not removed all of Surf Board:\n\n\"" + menu +
                          "\" is kept because nothing in it shows that it is the menu folder the install made.\n\nThe "
                          "setup log, the uninstall entry and Uninstall itself (\"" +
                          install +
                          "/Uninstall\") are kept, so that Uninstall can be run again once that is put right.");
            EXPECT_TRUE(QFileInfo(menu).isDir());
            EXPECT_TRUE(QFileInfo(install + "/Uninstall").isFile());
            ASSERT_TRUE(QDir().rmdir(menu));
            DialogSeam::queueButton(platform::ui::vbOK);
        }
        TUninstallForm form({"\"" + install + "/\""});
        EXPECT_EQ(form.CompLabel->text(), "Uninstall completed.");
        EXPECT_EQ(QFileInfo::exists(entry), changed);
        EXPECT_FALSE(QFileInfo::exists(menu));
        EXPECT_TRUE(QFileInfo(home + "/data A/applications").isDir());
        if (c.programEntry) {
            EXPECT_EQ(form.SkippedCount(), changed ? 1 : 0);
        }
        EXPECT_FALSE(QFileInfo::exists(install));
        QFile::remove(entry);
    }
}

// The install folder read-only: nothing right in it can go, and the log, which goes only once all else has, stays as
// it is. The box names every file and folder left, the empty folders too, calls the log kept and names Uninstall as
// the way to run again; that run completes once the folder may be written.
TEST_F(UninstallFormTest, AReadOnlyInstallFolderIsNamedWithEveryFolderLeftAndTheLogIsCalledKept) {
    install();
    const QByteArray log = readFile(m_dest + "/setup.log");
    {
        orvel::test::DeniedFolder readOnly(m_dest);
        if (!readOnly.denied())
            GTEST_SKIP() << "the file system keeps no folder from root";
        DialogSeam::queueButton(platform::ui::vbOK);
        DialogSeam::queueButton(platform::ui::vbOK);
        TUninstallForm form({argument()});
        EXPECT_EQ(
            DialogSeam::lastShown().text,
            "Uninstall has not removed all of Surf Board:\n\n\"" + m_dest + "/Config.FEL\" could not be deleted.\n\"" +
                m_dest + "/Surfer\" could not be deleted.\n\"" + m_dest + "/Additional\" could not be removed.\n\"" +
                m_dest + "/Sounds\" could not be removed.\n\"" + m_dest +
                "/Graphics\" could not be removed.\nThe install folder \"" + m_dest +
                "\" is kept because it is not empty.\n\nThe setup log, the uninstall entry and Uninstall itself (\"" +
                m_dest + "/Uninstall\") are kept, so that Uninstall can be run again once that is put right.");
        EXPECT_EQ(form.CompLabel->text(), "Uninstall not completed.");
        EXPECT_EQ(readFile(m_dest + "/setup.log"), log);
        EXPECT_TRUE(QFileInfo(m_menu + "/Uninstall.desktop").isFile());
        EXPECT_TRUE(keyExists());
    }
    DialogSeam::queueButton(platform::ui::vbOK);
    TUninstallForm again({argument()});
    EXPECT_EQ(again.CompLabel->text(), "Uninstall completed.");
    EXPECT_FALSE(QFileInfo::exists(m_dest));
    EXPECT_FALSE(QFileInfo::exists(m_menu + "/Uninstall.desktop"));
    EXPECT_FALSE(keyExists());
}

// Two sets of the same title installed into two folders: the second wrote the uninstall entry over the first's.
// Uninstalling the first leaves that entry, which starts the second's Uninstall; uninstalling the second removes it.
TEST_F(UninstallFormTest, TheUninstallEntryGoesOnlyWhileItStartsThisInstallsUninstall) {
    const QString first = m_dest;
    const QString second = tempPath("Program Files/Surf Board 2");
    install();
    m_dest = second;
    install();
    const QString key = UninstallKeyPath("Surf Board");
    ASSERT_EQ(registry::readString(RegistryRoot::LocalMachine, key, "UninstallString", "-"),
              "\"" + second + "/Uninstall\"");

    DialogSeam::queueButton(platform::ui::vbOK);
    TUninstallForm form({"\"" + first + "/\""});
    EXPECT_EQ(form.CompLabel->text(), "Uninstall completed.");
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_EQ(registry::readString(RegistryRoot::LocalMachine, key, "UninstallString", "-"),
              "\"" + second + "/Uninstall\"");

    DialogSeam::queueButton(platform::ui::vbOK);
    TUninstallForm again({"\"" + second + "/\""});
    EXPECT_EQ(again.CompLabel->text(), "Uninstall completed.");
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_FALSE(keyExists());
}

// A log Uninstall cannot read, or none: a box names the folder and why, and nothing is removed.
TEST_F(UninstallFormTest, ALogThatCannotBeReadIsSaidWithTheFolderAndTheReason) {
    install();
    const QString logFile = m_dest + "/setup.log";
    const QByteArray log = readFile(logFile);
    const struct {
        const char* what;
        std::function<void()> spoil;
        QString folder;
        QString reason;
    } cases[] = {
        {"no log", [&] { QFile::remove(logFile); }, m_dest, "there is no setup log (\"setup.log\") in it"},
        {"no folder", [] {}, tempPath("Program Files/Gone"), "the folder does not exist"},
        {"too large",
         [&] {
             QFile file(logFile);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write(QByteArray(kMaxSetupLogBytes, '#'));
         },
         m_dest, "its setup log \"" + logFile + "\" is larger than 4 MB, more than any install writes"},
        {"unreadable", [&] { QFile::setPermissions(logFile, {}); }, m_dest,
         "its setup log \"" + logFile + "\" cannot be read (Permission denied)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (QString(c.what) == "unreadable" && ::geteuid() == 0)
            continue; // root reads every file (the end-to-end test runs Uninstall without that right)
        c.spoil();
        // All but the spoilt log itself, which may not be read.
        const QMap<QString, QString> before = everything(tempPath("home"), {});
        const QMap<QString, QString> installed = everything(tempPath("Program Files"), logFile);
        DialogSeam::queueButton(platform::ui::vbOK);
        TUninstallForm form({"\"" + c.folder + "/\""});
        EXPECT_TRUE(form.Ended());
        EXPECT_EQ(DialogSeam::lastShown().text, "Uninstall cannot tell what to remove from \"" + c.folder +
                                                    "\": " + c.reason + ".\n\nNothing was removed.");
        EXPECT_EQ(DialogSeam::lastShown().icon, platform::ui::MsgBoxIcon::Exclamation);
        EXPECT_EQ(everything(tempPath("home"), {}), before);
        EXPECT_EQ(everything(tempPath("Program Files"), logFile), installed);
        EXPECT_TRUE(keyExists());
        QFile::remove(logFile);
        writeFile(logFile.mid(tempPath().size() + 1), log);
    }
}

// A log without the program's name or the uninstall entry's key: the question could not name the program, nor the
// entry be found. Uninstall says what the log lacks, removes nothing, and does not call it completed.
TEST_F(UninstallFormTest, ALogWithoutItsNameOrKeyIsSaidAndNothingIsRemoved) {
    install();
    const QString logFile = m_dest + "/setup.log";
    const QStringList lines = platform::readTextLines(logFile);
    const struct {
        const char* what;
        QStringList dropped;
        QString lacks;
    } cases[] = {
        {"no name", {"NAME=Surf Board"}, "the program's name (a \"NAME=\" line)"},
        {"no key", {"KEY=Surf Board"}, "the uninstall entry's key (a \"KEY=\" line)"},
        {"neither",
         {"NAME=Surf Board", "KEY=Surf Board"},
         "the program's name (a \"NAME=\" line) and the uninstall entry's key (a \"KEY=\" line)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList spoilt = lines;
        for (const QString& line : c.dropped)
            spoilt.removeAll(line);
        QFile::remove(logFile);
        writeFile(logFile.mid(tempPath().size() + 1), platform::joinLines(spoilt).toUtf8());
        const QMap<QString, QString> before = everything(tempPath(), root());
        DialogSeam::queueButton(platform::ui::vbOK);
        TUninstallForm form({argument()});
        EXPECT_FALSE(form.Ended());
        EXPECT_EQ(DialogSeam::lastShown().text, "The setup log \"" + logFile + "\" lacks " + c.lacks +
                                                    ", so it is not the log of an install that Uninstall can "
                                                    "remove.\n\nNothing was removed.");
        EXPECT_EQ(form.CompLabel->text(), "Uninstall not completed.");
        EXPECT_EQ(everything(tempPath(), root()), before);
        EXPECT_TRUE(keyExists());
    }
}

// The installed Uninstall as a script: it records the arguments the first run starts it with, each ended by a NUL,
// into `out`, and removes itself and the folder the first run made for it.
QByteArray argumentRecorder(const QString& out) {
    return ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\000' \"$a\"; done > '" + out + ".part' && mv '" + out +
            ".part' '" + out + "'\nrm -f \"$0\"; rmdir \"$(dirname \"$0\")\"\n")
        .toUtf8();
}

// The arguments `argumentRecorder` wrote into `out`, once it has; nullopt when it did not within a generous bound.
std::optional<QStringList> recordedArguments(const QString& out) {
    const QDeadlineTimer deadline(30000);
    while (!QFileInfo::exists(out) && !deadline.hasExpired())
        QThread::msleep(10);
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList arguments;
    for (const QByteArray& argument : file.readAll().split('\0'))
        arguments << QString::fromUtf8(argument);
    arguments.removeLast();
    return arguments;
}

// The Exec line of the desktop entry `path`, read as a launcher reads it.
std::optional<QStringList> execOf(const QString& path) {
    const QStringList lines = platform::readTextLines(path);
    const QStringList exec = lines.filter(QRegularExpression("^Exec="));
    if (exec.size() != 1)
        return std::nullopt;
    return platform::execCommandArguments(platform::desktopStringValue(exec.first().mid(5)));
}

// Another install in a folder whose name is the start of this one's: every name, whatever it holds, reaches
// Uninstall whole, from the menu entry's command (read by the desktop's rules) through the first run to the copy,
// and the uninstall entry names that Uninstall whole too. Only this install goes; the other stays as it was, with
// its entries and its key.
TEST_F(UninstallFormTest, AFolderReachesUninstallWholeWhateverItsNameAndOnlyItsInstallGoes) {
    const QString programs = tempPath("programs");
    const QString out = tempPath("arguments");
    writeFile("work/Surfer", "program");
    writeFile("work/Graphics/back.png", "png");
    writeFile("work/Uninstall", argumentRecorder(out));
    const auto install = [&](TSetupInstaller& setup, const QString& title, const QString& folder) {
        setup.WorkFolder = tempPath("work") + "/";
        setup.Destination = folder;
        setup.TargetFile = "Surfer";
        setup.Title = title;
        setup.ProgramFolder = title;
        setup.DesktopIcon = true;
        setup.FilesToInstall = {"Surfer", "Uninstall", "Graphics\\back.png"};
        setup.AllowedLinks = setup.FolderLinks(true);
        setup.Replaceable = setup.Conflicts(true);
        QString error;
        ASSERT_TRUE(setup.InstallFiles(&error)) << error.toStdString();
        ASSERT_TRUE(setup.FinishInstall(true, &error)) << error.toStdString();
        EXPECT_EQ(setup.Failures, QStringList());
    };
    TSetupInstaller other{QStringLiteral("/nowhere")};
    install(other, "Other Tool", programs + "/My");
    ASSERT_FALSE(HasFatalFailure());
    const QString menus = QDir::cleanPath(TSetupInstaller::GetProgramsFolder());
    const QMap<QString, QString> otherBefore = everything(programs + "/My", root());
    const QMap<QString, QString> otherMenu = everything(menus + "/Other Tool", root());
    const QString otherDesktop = readFile(m_desktop + "/Other Tool.desktop");
    const QString otherKey = UninstallKeyPath("Other Tool");
    const QString otherCommand = registry::readString(RegistryRoot::LocalMachine, otherKey, "UninstallString", {});
    ASSERT_EQ(otherMenu.size(), 2) << menus.toStdString();
    ASSERT_FALSE(otherDesktop.isEmpty());

    for (const QString& name :
         {QString("My\"Browser"), QString("My Browser"), QString("My\\Browser"), QString("My$Browser"),
          QString("My`Browser"), QString("My%Browser"), QString("My%%Browser"), QString("-My Browser"),
          QString("My Браузер 浏览器"), QString("My\" \\$`%Browser\"")}) {
        SCOPED_TRACE(name.toStdString());
        const QString dest = programs + "/" + name;
        TSetupInstaller setup{QStringLiteral("/nowhere")};
        install(setup, "My Browser", dest);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(QFileInfo(dest + "/Uninstall").isExecutable());
        // The menu entry starts this install's Uninstall, and the uninstall entry names it, both read whole.
        const std::optional<QStringList> exec = execOf(menus + "/My Browser/Uninstall.desktop");
        ASSERT_EQ(exec, QStringList{dest + "/Uninstall"});
        EXPECT_EQ(execOf(m_desktop + "/My Browser.desktop"), QStringList{dest + "/Surfer"});
        EXPECT_EQ(UninstallCommandProgram(registry::readString(RegistryRoot::LocalMachine,
                                                               UninstallKeyPath("My Browser"), "UninstallString", {})),
                  dest + "/Uninstall");

        // Started as the launcher starts it: the first run hands its copy the folder.
        QFile::remove(out);
        TUninstallForm::SetProgramFile(exec->first());
        TUninstallForm first({});
        TUninstallForm::SetProgramFile({});
        EXPECT_TRUE(first.Ended());
        EXPECT_EQ(first.ExitCode(), 0) << DialogSeam::lastShown().text.toStdString();
        const std::optional<QStringList> arguments = recordedArguments(out);
        ASSERT_TRUE(arguments);

        const auto shownBefore = DialogSeam::shown().size();
        DialogSeam::queueButton(platform::ui::vbOK);
        TUninstallForm form(*arguments);
        ASSERT_FALSE(form.Ended()) << DialogSeam::lastShown().text.toStdString();
        ASSERT_EQ(DialogSeam::shown().size(), shownBefore + 1);
        EXPECT_EQ(DialogSeam::lastShown().text, "Are you sure to remove My Browser from your computer?");
        EXPECT_EQ(form.CompLabel->text(), "Uninstall completed.");
        EXPECT_EQ(form.SkippedCount(), 0);
        EXPECT_FALSE(QFileInfo::exists(dest));
        EXPECT_FALSE(QFileInfo::exists(menus + "/My Browser"));
        EXPECT_FALSE(QFileInfo::exists(m_desktop + "/My Browser.desktop"));
        EXPECT_FALSE(registry::keyExists(RegistryRoot::LocalMachine, UninstallKeyPath("My Browser")));

        EXPECT_EQ(everything(programs + "/My", root()), otherBefore);
        EXPECT_EQ(everything(menus + "/Other Tool", root()), otherMenu);
        EXPECT_EQ(readFile(m_desktop + "/Other Tool.desktop"), otherDesktop);
        EXPECT_EQ(registry::readString(RegistryRoot::LocalMachine, otherKey, "UninstallString", {}), otherCommand);
    }
}

// What Uninstall is started with, when it cannot be read as one folder, is refused in words: nothing is cut from
// it to name another install, and nothing is removed.
TEST_F(UninstallFormTest, AnArgumentThatIsNotOneFolderIsRefusedInWords) {
    install();
    const QMap<QString, QString> before = everything(tempPath(), root());
    const struct {
        QStringList arguments;
        QString reason;
    } cases[] = {
        {{"\"" + m_dest + "\"Browser/\""}, "the quotes in \"\"" + m_dest + "\"Browser/\"\" do not hold one folder"},
        {{m_dest, "Browser"}, "it was given 2 arguments where it takes the install folder as one"},
        {{"Surf Board"}, "\"Surf Board\" is not a folder's full path"},
    };
    for (const auto& c : cases) {
        DialogSeam::queueButton(platform::ui::vbOK);
        TUninstallForm form(c.arguments);
        EXPECT_TRUE(form.Ended());
        EXPECT_EQ(DialogSeam::lastShown().text,
                  "Uninstall cannot tell which install to remove: " + c.reason + ".\n\nNothing was removed.");
        EXPECT_EQ(everything(tempPath(), root()), before);
    }
}

// A log that records its Uninstall in another folder is another install's, though it names files here: nothing is
// removed.
TEST_F(UninstallFormTest, ALogRecordingItsUninstallInAnotherFolderRemovesNothing) {
    writeFile("Program Files/Surf Board/Surfer", "program");
    const QString elsewhere = tempPath("Program Files/Other");
    const QStringList lines{"SetupLOG",
                            "NAME=Surf Board",
                            "KEY=Surf Board",
                            "COPYFILE=" + m_dest + "/Surfer",
                            "COPYFILE=" + elsewhere + "/Uninstall",
                            "DIRECTORY=" + m_dest};
    writeFile("Program Files/Surf Board/setup.log", platform::joinLines(lines).toUtf8());
    const QMap<QString, QString> before = everything(tempPath(), root());
    DialogSeam::queueButton(platform::ui::vbOK);
    TUninstallForm form({m_dest});
    EXPECT_EQ(DialogSeam::lastShown().text,
              "The setup log in \"" + m_dest + "\" is the log of Surf Board with its Uninstall in \"" + elsewhere +
                  "\", not of the install in \"" + m_dest + "\".\n\nNothing was removed.");
    EXPECT_EQ(form.CompLabel->text(), "Uninstall not completed.");
    EXPECT_EQ(everything(tempPath(), root()), before);
}

// The uninstall entry's command, when it cannot be read whole, is no proof that the entry is this install's: it
// stays, the user is told so, and the run, which leaves it, is not called completed.
TEST_F(UninstallFormTest, AnUninstallEntryWhoseCommandCannotBeReadStaysAndIsSaid) {
    install();
    const QString command = "\"" + m_dest + "/Uninstall\" \"" + m_dest + "/Uninstall\"x";
    ASSERT_TRUE(
        registry::setString(RegistryRoot::LocalMachine, UninstallKeyPath("Surf Board"), "UninstallString", command));
    DialogSeam::queueButton(platform::ui::vbOK);
    DialogSeam::queueButton(platform::ui::vbOK);
    TUninstallForm form({m_dest});
    EXPECT_EQ(form.CompLabel->text(), "Uninstall not completed.");
    EXPECT_FALSE(QFileInfo::exists(m_dest));
    EXPECT_TRUE(keyExists());
    EXPECT_EQ(DialogSeam::lastShown().text,
              "Uninstall has not removed all of Surf Board:\n\nIts uninstall entry \"HKEY_LOCAL_MACHINE\\" +
                  UninstallKeyPath("Surf Board") + "\" is kept: its command (" + command +
                  ") cannot be read whole, so it may start another install's Uninstall. Remove the entry by hand once "
                  "you are sure it is this one's.\n\nAll else that Setup installed is removed.");
    EXPECT_EQ(DialogSeam::lastShown().icon, platform::ui::MsgBoxIcon::Exclamation);
}

// Between the check and the removal, the folder holding what goes is swapped for a link to a folder elsewhere that
// holds the same names: nothing there is removed, and the run says what stands in the folder's stead.
TEST_F(UninstallFormTest, AFolderSwappedForALinkAfterTheCheckIsNotFollowed) {
    const struct {
        const char* what;
        QString swapped; // the logged folder swapped for a link
        QString removed; // the path whose removal the swap comes before
        QString file;    // a file, or else an empty folder, of that name in the folder linked to
    } cases[] = {
        {"a file", "Graphics", "Graphics/back.png", "back.png"},
        {"an empty folder", "Additional", "Additional/Deep", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString outside = tempPath(QString("outside-") + c.what);
        QDir().mkpath(outside);
        QString thing;
        if (!c.file.isEmpty()) {
            thing = outside + "/" + c.file;
            writeFileAt(thing);
        } else {
            thing = outside + "/Deep";
            QDir().mkpath(thing);
        }
        QDir(m_dest).removeRecursively();
        writeFile("Program Files/Surf Board/Graphics/back.png", "png");
        QDir().mkpath(m_dest + "/Additional/Deep");
        const QString moved = tempPath(QString("moved-") + c.what);
        bool swapped = false;
        TUninstallForm::SetBeforeRemoval([&](const QString& path) {
            if (swapped || path != m_dest + "/" + c.removed)
                return;
            swapped = QDir().rename(m_dest + "/" + c.swapped, moved) && QFile::link(outside, m_dest + "/" + c.swapped);
        });
        DialogSeam::queueButton(platform::ui::vbOK);
        uninstallWithLog({"SetupLOG", "NAME=Surf Board", "KEY=Surf Board", "COPYFILE=" + m_dest + "/Graphics/back.png",
                          "DIRECTORY=" + m_dest + "/Additional/Deep", "DIRECTORY=" + m_dest + "/Additional",
                          "DIRECTORY=" + m_dest + "/Graphics", "DIRECTORY=" + m_dest});
        TUninstallForm::SetBeforeRemoval({});
        EXPECT_TRUE(swapped);
        if (c.file.isEmpty()) {
            EXPECT_TRUE(QFileInfo(thing).isDir());
        } else {
            EXPECT_EQ(readFile(thing), "x");
        }
        EXPECT_TRUE(QFileInfo(m_dest + "/" + c.swapped).isSymLink());
        QFile::remove(m_dest + "/" + c.swapped);
        QDir(moved).removeRecursively();
    }
}

// A crafted "LINK=" line naming an entry that starts the install, in a place where Setup makes no entries (the
// documents, a folder anyone may write to): the entry stays as it is, and the run, which leaves something that
// starts the removed program, is not called complete.
TEST_F(UninstallFormTest, AnEntryGoesOnlyFromAPlaceSetupMakesEntriesIn) {
    const QString home = qEnvironmentVariable("HOME");
    const struct {
        const char* what;
        QString folder;
        QFile::Permissions permissions;
    } cases[] = {
        {"the documents", home + "/Documents", {}},
        {"a folder in the documents", home + "/Documents/Old Desktop", {}},
        {"a folder anyone may write to", tempPath("shared"), QFile::Permissions(0x7777)},
        {"a folder the group may write to", tempPath("team"), QFile::Permissions(0x7770)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir().mkpath(c.folder);
        const QString entry = c.folder + "/Surf Board.desktop";
        writeEntry(entry);
        const QByteArray bytes = readFile(entry);
        if (c.permissions != QFile::Permissions()) {
            ASSERT_TRUE(QFile::setPermissions(c.folder, c.permissions));
        }
        writeFile("Program Files/Surf Board/Surfer", "program");
        DialogSeam::queueButton(platform::ui::vbOK);
        uninstallWithLog({"SetupLOG", "NAME=Surf Board", "KEY=Surf Board", "LINK=" + entry,
                          "COPYFILE=" + m_dest + "/Surfer", "DIRECTORY=" + m_dest});
        EXPECT_EQ(readFile(entry), bytes);
        EXPECT_FALSE(QFileInfo::exists(m_dest + "/Surfer"));
        EXPECT_TRUE(DialogSeam::lastShown().text.startsWith(
            "Uninstall has not removed all of Surf Board:\n\n\"" + entry +
            "\" still starts Surf Board; it was left alone, as it is not where Setup puts entries.\n"))
            << DialogSeam::lastShown().text.toStdString();
        QFile::setPermissions(c.folder, QFile::Permissions(0x7700));
        QFile::remove(entry);
        QDir(m_dest).removeRecursively();
    }
}

// Installed through Browse into new folders outside the home folder: the folders the install made on the way go
// with it when it leaves them empty, and the run is complete with nothing left alone; the folder that was there
// before stays.
TEST_F(UninstallFormTest, FoldersTheInstallMadeOnTheWayOutsideTheHomeFolderGoAndTheRunIsComplete) {
    for (const char* file : {"Surfer", "Uninstall", "Graphics/back.png"})
        writeFile(QString("work/") + file, file);
    const QString outside = tempPath("outside");
    QDir().mkpath(outside);
    writeFileAt(outside + "/theirs.txt");
    const QString install = outside + "/new1/new2/Surf Board";
    TSetupInstaller setup{QStringLiteral("/nowhere")};
    setup.WorkFolder = tempPath("work") + "/";
    installAnsweringYes(setup, install);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(platform::readTextLines(install + "/setup.log").contains("DIRECTORY=" + outside + "/new1"));

    DialogSeam::queueButton(platform::ui::vbOK);
    TUninstallForm form({install});
    EXPECT_EQ(form.CompLabel->text(), "Uninstall completed.");
    EXPECT_EQ(form.SkippedCount(), 0);
    EXPECT_EQ(form.MessageLabel->text(), "");
    EXPECT_FALSE(QFileInfo::exists(outside + "/new1"));
    EXPECT_EQ(readFile(outside + "/theirs.txt"), "x");
    EXPECT_FALSE(keyExists());
}

// The desktop folder set elsewhere since the install, and the one the entry was made in now the documents folder:
// the entry there, which still starts the program, is not Setup's to take from the documents, so it stays, named,
// and the run is not called complete; once the user removes it, the run the box names completes.
TEST_F(UninstallFormTest, AnEntryLeftThatStillStartsTheProgramKeepsTheRunIncomplete) {
    const QString home = qEnvironmentVariable("HOME");
    const QString install = home + "/Apps/Surf Board";
    for (const char* file : {"Surfer", "Uninstall", "Graphics/back.png"})
        writeFile(QString("work/") + file, file);
    writeFile("home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Desk A\"\n");
    QDir().mkpath(home + "/Desk A");
    TSetupInstaller setup{QStringLiteral("/nowhere")};
    setup.WorkFolder = tempPath("work") + "/";
    installAnsweringYes(setup, install);
    ASSERT_FALSE(HasFatalFailure());
    const QString entry = home + "/Desk A/Surf Board.desktop";
    ASSERT_TRUE(QFileInfo(entry).isFile());
    const QByteArray bytes = readFile(entry);
    writeFile("home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Desk B\"\nXDG_DOCUMENTS_DIR=\"$HOME/Desk A\"\n");
    QDir().mkpath(home + "/Desk B");

    DialogSeam::queueButton(platform::ui::vbOK);
    DialogSeam::queueButton(platform::ui::vbOK);
    TUninstallForm form({install});
    EXPECT_EQ(form.CompLabel->text(), "Uninstall not completed.");
    EXPECT_EQ(DialogSeam::lastShown().text,
              "Uninstall has not removed all of Surf Board:\n\n\"" + entry +
                  "\" still starts Surf Board; it was left alone, as it is not where Setup puts entries.\n\nThe setup "
                  "log, the uninstall entry and Uninstall itself (\"" +
                  install + "/Uninstall\") are kept, so that Uninstall can be run again once that is put right.");
    EXPECT_EQ(readFile(entry), bytes);
    EXPECT_FALSE(QFileInfo::exists(install + "/Surfer"));
    EXPECT_TRUE(keyExists());

    ASSERT_TRUE(QFile::remove(entry));
    DialogSeam::queueButton(platform::ui::vbOK);
    TUninstallForm again({install});
    EXPECT_EQ(again.CompLabel->text(), "Uninstall completed.");
    EXPECT_FALSE(QFileInfo::exists(install));
    EXPECT_FALSE(keyExists());
}

// Installs Surf Board into `dest` from the work folder `work` as Setup does (installAnsweringYes), its files made
// there first (the program, Uninstall and a picture) when they are missing.
void installSurfBoard(TSetupInstaller& setup, const QString& work, const QString& dest) {
    for (const char* file : {"Surfer", "Uninstall", "Graphics/back.png"}) {
        QFile out(work + "/" + file);
        if (out.exists())
            continue;
        QDir().mkpath(QFileInfo(out).absolutePath());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file);
    }
    setup.WorkFolder = work + "/";
    installAnsweringYes(setup, dest);
}

} // namespace

// Uninstall's run on `args[0]`, answered OK, killed (as a power cut would end it) just before its removal number
// `args[1]` (a file, a folder, the log, Uninstall itself or the uninstall entry). It exits with 0 when it had fewer
// removals to make and completed.
ORVEL_TEST_CHILD(uninstallKilledAtRemoval) {
    DialogSeam::setArmed(true);
    DialogSeam::queueButton(platform::ui::vbOK);
    const int killAt = args.at(1).toInt();
    int removals = 0;
    TUninstallForm::SetBeforeRemoval([&](const QString&) {
        if (++removals == killAt)
            ::raise(SIGKILL);
    });
    TUninstallForm form({args.at(0)});
    return form.CompLabel->text() == "Uninstall completed." ? 0 : 3;
}

namespace {

// Killed before any of its removals in turn, Uninstall leaves an install that Uninstall run again removes whole and
// calls completed: the log stays until all else is gone, and once it is gone the lines the run recorded ahead stand
// for it. Nothing else of the user's is touched, and nothing of the title is left to settle.
TEST_F(UninstallFormTest, KilledAtAnyRemovalItRunsAgainAndFinishes) {
    const QString dest = qEnvironmentVariable("HOME") + "/.local/share/programs/Surf Board";
    platform::programsFolder();
    for (const char* file : {"Surfer", "Uninstall", "Graphics/back.png"})
        writeFile(QString("work/") + file, file);
    const QMap<QString, QString> before = everything(tempPath(), root());
    int killed = 0;
    for (int killAt = 1; killAt < 100; ++killAt) {
        SCOPED_TRACE("killed before removal " + std::to_string(killAt));
        {
            TSetupInstaller setup{QStringLiteral("/nowhere")};
            installSurfBoard(setup, tempPath("work"), dest);
            ASSERT_FALSE(HasFatalFailure());
        }
        const QMap<QString, QString> installed = everything(tempPath(), root());
        auto child = orvel::test::startChild("uninstallKilledAtRemoval", {dest, QString::number(killAt)});
        ASSERT_TRUE(child->waitForFinished(60000));
        const bool wasKilled = child->exitStatus() == QProcess::CrashExit;
        ASSERT_TRUE(wasKilled || child->exitCode() == 0) << child->readAll().toStdString();
        if (wasKilled) {
            ++killed;
            // Nothing but the install was touched.
            const QMap<QString, QString> left = everything(tempPath(), root());
            for (auto it = left.constBegin(); it != left.constEnd(); ++it)
                EXPECT_EQ(installed.value(it.key()), it.value()) << it.key().toStdString();
            DialogSeam::reset();
            DialogSeam::queueButton(platform::ui::vbOK);
            TUninstallForm again({dest});
            EXPECT_EQ(again.CompLabel->text(), "Uninstall completed.") << DialogSeam::lastShown().text.toStdString();
        }
        const QMap<QString, QString> after = everything(tempPath(), root());
        for (auto it = after.constBegin(); it != after.constEnd(); ++it)
            EXPECT_EQ(it.value(), before.value(it.key(), "(none before)")) << it.key().toStdString();
        EXPECT_EQ(after.size(), before.size());
        EXPECT_FALSE(keyExists());
        EXPECT_EQ(QDir(TInstallLock::Folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
        if (!wasKilled || HasFailure())
            break;
    }
    EXPECT_GT(killed, 10) << "a kill before each removal";
}

// Swaps two names atomically (the install folder and a link to another folder of the user's), back and forth as
// fast as it can, until it is stopped.
class Swapper {
public:
    Swapper(const QString& a, const QString& b)
        : m_a(QFile::encodeName(a)), m_b(QFile::encodeName(b)), m_thread([this] {
              while (!m_stop.load()) {
                  if (::renameat2(AT_FDCWD, m_a.constData(), AT_FDCWD, m_b.constData(), RENAME_EXCHANGE) == 0)
                      ++m_swaps;
              }
          }) {}
    ~Swapper() { stop(); }
    // Stops, and puts the names as they were.
    void stop() {
        if (!m_thread.joinable())
            return;
        m_stop = true;
        m_thread.join();
        if (m_swaps % 2 != 0)
            ::renameat2(AT_FDCWD, m_a.constData(), AT_FDCWD, m_b.constData(), RENAME_EXCHANGE);
    }
    int swaps() const { return m_swaps; }

private:
    QByteArray m_a;
    QByteArray m_b;
    std::atomic<bool> m_stop{false};
    int m_swaps = 0;
    std::thread m_thread;
};

// The install folder swapped for a link to another folder of the user's that holds the same names (another install's
// log, lock file and an empty "Sounds"): at the question, nothing is removed and the run says what stands in the
// folder's stead; swapped back and forth all through the run, nothing of the other folder is ever removed, and what
// is left of the install is removed by Uninstall run again.
TEST_F(UninstallFormTest, TheInstallFolderSwappedForALinkIsNeverFollowed) {
    const QString dest = tempPath("Program Files/Surf Board");
    const QString victim = tempPath("victim");
    const QString link = tempPath("Program Files/link");
    const auto makeVictim = [&] {
        QDir(victim).removeRecursively();
        for (const char* file : {"setup.log", "setup.lock", "Surfer", "Uninstall", "Graphics/back.png"})
            writeFile(QString("victim/") + file, "the user's own");
        QDir().mkpath(victim + "/Sounds");
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(victim, link));
    };

    // At the question.
    QDir().mkpath(tempPath("Program Files"));
    makeVictim();
    {
        TSetupInstaller setup{QStringLiteral("/nowhere")};
        installSurfBoard(setup, tempPath("work"), dest);
        ASSERT_FALSE(HasFatalFailure());
    }
    const QMap<QString, QString> victimBefore = everything(victim, {});
    const QMap<QString, QString> installed = everything(dest, {});
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QDir().rename(dest, dest + ".orig"));
        ASSERT_TRUE(QFile::link(victim, dest));
    });
    DialogSeam::setMode(DialogSeam::Mode::DriveWidgets);
    DialogSeam::queueButton(platform::ui::vbOK);
    DialogSeam::queueButton(platform::ui::vbOK);
    {
        TUninstallForm form({dest});
        EXPECT_EQ(form.CompLabel->text(), "Uninstall not completed.");
        EXPECT_EQ(DialogSeam::lastShown().text,
                  "\"" + dest + "\" is no longer the folder whose setup log Uninstall read: it is a link to \"" +
                      victim +
                      "\" now.\n\nNothing was removed. The setup log and the uninstall entry are kept, so that "
                      "Uninstall can remove Surf Board once the folder is back.");
    }
    DialogSeam::setMode(DialogSeam::Mode::Answer);
    EXPECT_EQ(everything(victim, {}), victimBefore);
    EXPECT_EQ(everything(dest + ".orig", {}).size(), installed.size()) << "nothing of the install was removed";
    EXPECT_TRUE(keyExists());
    ASSERT_TRUE(QFile::remove(dest));
    ASSERT_TRUE(QDir().rename(dest + ".orig", dest));
    DialogSeam::queueButton(platform::ui::vbOK);
    {
        TUninstallForm back({dest});
        EXPECT_EQ(back.CompLabel->text(), "Uninstall completed.");
    }
    EXPECT_FALSE(QFileInfo::exists(dest));

    // Swapped back and forth all the while.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        makeVictim();
        {
            TSetupInstaller setup{QStringLiteral("/nowhere")};
            installSurfBoard(setup, tempPath("work"), dest);
            ASSERT_FALSE(HasFatalFailure());
        }
        const QMap<QString, QString> victimAtStart = everything(victim, {});
        {
            Swapper swapper(dest, link);
            DialogSeam::reset();
            DialogSeam::queueButton(platform::ui::vbOK);
            DialogSeam::queueButton(platform::ui::vbOK);
            TUninstallForm form({dest});
            swapper.stop();
            EXPECT_GT(swapper.swaps(), 0);
        }
        // Refused at once, or the question and how it ended: as the swaps fell.
        DialogSeam::reset();
        EXPECT_EQ(everything(victim, {}), victimAtStart);
        ASSERT_TRUE(QFileInfo(link).isSymLink());
        // What is left of the install is still the install's to remove.
        if (QFileInfo::exists(dest) || keyExists()) {
            DialogSeam::reset();
            DialogSeam::queueButton(platform::ui::vbOK);
            DialogSeam::queueButton(platform::ui::vbOK);
            TUninstallForm again({dest});
            EXPECT_EQ(again.CompLabel->text(), "Uninstall completed.") << DialogSeam::lastShown().text.toStdString();
            DialogSeam::reset();
        }
        EXPECT_FALSE(QFileInfo::exists(dest));
        EXPECT_FALSE(keyExists());
        EXPECT_EQ(everything(victim, {}), victimAtStart);
    }
}

// While a Setup of the title runs (copying, or on its finish page), Uninstall removes nothing and says which Setup
// holds it, naming its folder; once that Setup has ended, Uninstall removes the whole install.
TEST_F(UninstallFormTest, UninstallDuringARunningSetupRemovesNothingAndSaysSo) {
    const QString dest = tempPath("Program Files/Surf Board");
    for (const char* file : {"Surfer", "Uninstall", "Graphics/back.png"})
        writeFile(QString("work/") + file, file);
    TSetupInstaller setup{QStringLiteral("/nowhere")};
    setup.WorkFolder = tempPath("work") + "/";
    setup.Destination = dest;
    setup.TargetFile = "Surfer";
    setup.Title = "Surf Board";
    setup.ProgramFolder = "Surf Board";
    setup.FilesToInstall = {"Uninstall", "Surfer", "Graphics\\back.png"};
    QString error;
    ASSERT_TRUE(setup.BeginInstall(&error)) << error.toStdString();
    ASSERT_TRUE(setup.CopyNext());
    ASSERT_TRUE(setup.CopyNext());
    const QString said = "Setup is installing Surf Board into the folder \"" + dest +
                         "\" now: Uninstall removes nothing while it runs. Run Uninstall again once that Setup has "
                         "ended.\n\nNothing was removed.";
    const auto refused = [&](const char* when) {
        SCOPED_TRACE(when);
        const QMap<QString, QString> before = everything(tempPath(), root());
        DialogSeam::reset();
        DialogSeam::queueButton(platform::ui::vbOK);
        TUninstallForm form({dest});
        EXPECT_TRUE(form.Ended());
        EXPECT_EQ(DialogSeam::lastShown().text, said);
        EXPECT_EQ(DialogSeam::shown().size(), 1);
        EXPECT_EQ(everything(tempPath(), root()), before);
        EXPECT_TRUE(keyExists());
    };
    refused("while it copies");
    while (setup.CopyNext()) {
    }
    ASSERT_TRUE(setup.EndInstall(&error)) << error.toStdString();
    refused("on its finish page");
    ASSERT_TRUE(setup.FinishInstall(false, &error)) << error.toStdString();

    DialogSeam::reset();
    DialogSeam::queueButton(platform::ui::vbOK);
    TUninstallForm form({dest});
    EXPECT_EQ(form.CompLabel->text(), "Uninstall completed.");
    EXPECT_FALSE(QFileInfo::exists(dest));
    EXPECT_FALSE(keyExists());
}

// The uninstall entry that cannot be deleted (the store refuses the write) is named, and the run is not called
// completed while it stays.
TEST_F(UninstallFormTest, AnUninstallEntryThatCannotBeDeletedKeepsTheRunIncomplete) {
    install();
    registry::setWritesRefused(RegistryRoot::LocalMachine, true);
    DialogSeam::queueButton(platform::ui::vbOK);
    DialogSeam::queueButton(platform::ui::vbOK);
    {
        TUninstallForm form({m_dest});
        EXPECT_EQ(form.CompLabel->text(), "Uninstall not completed.");
    }
    registry::setWritesRefused(RegistryRoot::LocalMachine, false);
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith("Uninstall has not removed all of Surf Board:\n\nIts uninstall "
                                                        "entry \"HKEY_LOCAL_MACHINE\\" +
                                                        UninstallKeyPath("Surf Board") + "\" could not be deleted: "))
        << DialogSeam::lastShown().text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_dest));
    EXPECT_TRUE(keyExists());
}

} // namespace
