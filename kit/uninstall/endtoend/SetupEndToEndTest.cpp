// A setup set as the designer builds it, installed by the setup wizard driven by clicks on a real
// display, the installed browser started, and the install removed again by the uninstaller.
#include "kit/core/KitDir.h"
#include "kit/core/KitUtils.h"
#include "kit/designer/DesignerPictures.h"
#include "kit/designer/XFBrowser.h"
#include "kit/pictures/ProgramIcon.h"
#include "kit/setter/SetupForm.h"
#include "kit/setup/SetupInstaller.h"
#include "kit/setup/SetupLogBook.h"
#include "kit/skin/FelForm.h"
#include "kit/skin/FolderMan.h"
#include "kit/uninstall/UninstallForm.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/TextFile.h"
#include "platform/ui/DialogSeam.h"
#include "tests/support/OrvelTest.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace kit;
using platform::RegistryRoot;
using platform::ui::DialogSeam;
namespace registry = platform::registry;

namespace {

// The wizard copies a file at a time with its window live in between: a click that starts the copy waits for it to
// end (or the window to close), as the user does.
void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    if (auto* form = qobject_cast<TSetupForm*>(widget->window())) {
        const QDeadlineTimer deadline(60000);
        while (form->CurrentPage == TSetupForm::Copying && form->isVisible() && !deadline.hasExpired())
            QCoreApplication::processEvents();
    }
}

// A check box toggles only when its box or its text is hit: click the box.
void tick(QCheckBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(7, box->height() / 2));
}

void savePicture(const QString& path, int width, int height, QColor colour) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, width - 1, height - 1);
    painter.end();
    ASSERT_TRUE(image.save(path, "BMP")) << path.toStdString();
}

// A short silent 8-bit mono WAV.
QByteArray silentWave() {
    const QByteArray samples(800, char(0x80));
    QByteArray wave("RIFF");
    auto le32 = [&wave](quint32 v) {
        for (int i = 0; i < 4; ++i)
            wave.append(char((v >> (8 * i)) & 0xFF));
    };
    auto le16 = [&wave](quint16 v) {
        wave.append(char(v & 0xFF));
        wave.append(char(v >> 8));
    };
    le32(36 + samples.size());
    wave += "WAVEfmt ";
    le32(16);
    le16(1);
    le16(1);
    le32(8000);
    le32(8000);
    le16(1);
    le16(8);
    wave += "data";
    le32(samples.size());
    return wave + samples;
}

class SetupEndToEndTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        kit::SetKitProgramFolder(QStringLiteral(KIT_PROGRAM_FOLDER));
    }
    void TearDown() override {
        kit::SetKitProgramFolder(QString());
        registry::setWritesRefused(RegistryRoot::LocalMachine, false);
        OrvelTest::TearDown();
    }

    // A small design with a setup panel: three wizard buttons, a page area, a picture, a sound, an
    // additional file, a licence and a read-me.
    void makeDesign(TXFBrowser& p, const QString& dir) {
        savePicture(dir + "/pics/main.bmp", 400, 300, QColor(200, 210, 230));
        savePicture(dir + "/pics/go.bmp", 40, 20, QColor(90, 160, 90));
        savePicture(dir + "/setup/skin.bmp", 440, 320, QColor(220, 220, 220));
        savePicture(dir + "/setup/button.bmp", 70, 24, QColor(150, 150, 190));
        savePicture(dir + "/setup/button_over.bmp", 70, 24, QColor(170, 170, 210));
        writeFileAt(dir + "/snd/click.wav", silentWave());
        writeFileAt(dir + "/add/start.html", "<html><body>start</body></html>");
        writeFileAt(dir + "/texts/licence.txt", "Use it kindly.\r\n");
        writeFileAt(dir + "/texts/readme.txt", "Read me.\r\n");

        p.KitDir = kit::KitDir();
        p.Bitmaps.Add(dir + "/pics/main.bmp");
        p.Bitmaps.Add(dir + "/pics/go.bmp");
        p.Bitmaps.Add(dir + "/setup/skin.bmp");
        p.Bitmaps.Add(dir + "/setup/button.bmp");
        p.Bitmaps.Add(dir + "/setup/button_over.bmp");
        p.Sounds.Add(dir + "/snd/click.wav");
        TXFMainDialog* main = p.MainDialog();
        main->Bitmap = dir + "/pics/main.bmp";
        auto add = [&p](TXFFel* object, const char* name, TXFFel* holder) {
            object->SetName(QString::fromLatin1(name));
            p.RegisterObject(object->Name, object);
            object->PlaceOn(holder);
        };
        TXFButton* go = p.CreateButton(10, 10);
        add(go, "Go", main);
        go->Mask = dir + "/pics/go.bmp";
        go->Sound = dir + "/snd/click.wav";
        go->Action->Target = "Main Web";
        go->Action->Command = "Navigate Local";
        go->Action->Parameter = dir + "/add/start.html";

        TXFPanel* panel = p.CreatePanel(0, 0);
        add(panel, "SetupPanel", nullptr);
        panel->SetStyle("Ignore");
        panel->Bitmap = dir + "/setup/skin.bmp";
        panel->InvisibleColor = 0xFF00FF;
        TXFToolWeb* pages = p.CreateToolWeb(20, 20);
        add(pages, "Pages", panel);
        pages->Width = 400;
        pages->Height = 240;
        const char* commands[] = {"Back", "Forward", "Cancel"};
        const char* names[] = {"BackButton", "NextButton", "CancelButton"};
        for (int i = 0; i < 3; ++i) {
            TXFButton* b = p.CreateButton(130 + 90 * i, 280);
            add(b, names[i], panel);
            b->Mask = dir + "/setup/button.bmp";
            b->Touched = dir + "/setup/button_over.bmp";
            b->Action->Target = "Pages";
            b->Action->Command = QString::fromLatin1(commands[i]);
        }
        TXFSetup& setup = p.Setup();
        setup.Encrypted = true;
        setup.Method = "Setup";
        setup.TargetFile = dir + "/out/Surfer";
        setup.SetupName = "Install Surf";
        setup.AdditionalFiles << dir + "/add/start.html";
        setup.ControlPanel = "SetupPanel";
        setup.VistrelTitle = "Surf Board";
        setup.Destination = "Surf Board";
        setup.Folder = "Surf Board";
        setup.Licence = dir + "/texts/licence.txt";
        setup.ReadMe = dir + "/texts/readme.txt";
        setup.LaunchProg = true;
        setup.DesktopIcon = true;
        TXFState* first = p.AddState();
        p.RenameState(first->Name, "Main State");
        p.SetCurrentState("Main State");
    }

    // The designer's setup build of makeDesign's design, with `change` made to its setup panel; gives the folder
    // of the setup set.
    QString buildSet(TXFBrowser& p, const std::function<void(TXFSetup&)>& change = {}) {
        const QString dir = tempPath("my designs");
        makeDesign(p, dir);
        if (change)
            change(p.Setup());
        EXPECT_TRUE(QDir().mkpath(p.WorkDir()));
        p.Build(p.WorkDir() + "/Surfer", "Setup");
        p.BuildSetup();
        return dir + "/out";
    }

    static void writeFileAt(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }

    static QStringList tree(const QString& folder) {
        QStringList entries;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            entries << QDir(folder).relativeFilePath(it.next());
        entries.sort();
        return entries;
    }

    static QString xdotool(const QStringList& args) {
        QProcess run;
        run.start("xdotool", args);
        if (!run.waitForFinished(10000) || run.exitCode() != 0)
            return {};
        return QString::fromUtf8(run.readAllStandardOutput()).trimmed();
    }

    // The id of a shown top-level window titled exactly `title` once one is there, waiting up to `ms`;
    // "" when none came.
    static QString windowWith(const QString& title, int ms) {
        const QDeadlineTimer deadline(ms);
        do {
            const QString ids = xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"});
            if (!ids.isEmpty())
                return ids.section('\n', 0, 0);
            QTest::qWait(250);
        } while (!deadline.hasExpired());
        return {};
    }
};

TEST_F(SetupEndToEndTest, ABuiltSetupSetInstallsStartsAndUninstalls) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "runs under a virtual X server (kit_setup_end_to_end)";
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "needs xdotool to find and answer the windows of other processes";

    // The designer's setup build.
    TXFBrowser p(DesignerPictures());
    const QString set = buildSet(p);
    ASSERT_EQ(QDir(set).entryList(QDir::Files), QStringList({"Data.Fel", "Install Surf"}));
    QStringList addfiles;
    for (const QString& line : p.SetupIniText())
        if (kit::GetKey(line) == "Addfile")
            addfiles << kit::GetValue(line).replace('\\', '/');
    ASSERT_FALSE(addfiles.isEmpty());

    // The wizard, page by page.
    const QString dest = platform::programFilesFolder() + "Surf Board";
    const QString menu = platform::programsFolder() + "/Surf Board";
    const QString desktop = platform::desktopFolder();
    {
        TSetupForm form(set);
        ASSERT_TRUE(form.Start());
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(form.CurrentPage, TSetupForm::Welcome);
        EXPECT_EQ(form.WelcomeHead->text(), "Welcome to the Setup Wizard for Surf Board");
        click(form.Forwardbutton);
        ASSERT_EQ(form.CurrentPage, TSetupForm::LicencePage);
        EXPECT_EQ(form.LicenceMemo->toPlainText().trimmed(), "Use it kindly.");
        click(form.Forwardbutton); // not before the licence is accepted
        EXPECT_EQ(form.CurrentPage, TSetupForm::LicencePage);
        tick(form.LicenceCheck);
        ASSERT_TRUE(form.LicenceCheck->isChecked());
        click(form.Forwardbutton);
        ASSERT_EQ(form.CurrentPage, TSetupForm::DestinationPage);
        EXPECT_EQ(form.DestinationText->text(), dest);
        click(form.Forwardbutton);
        ASSERT_EQ(form.CurrentPage, TSetupForm::FolderPage);
        EXPECT_EQ(form.FolderEdit->text(), "Surf Board");
        click(form.Forwardbutton);
        ASSERT_EQ(form.CurrentPage, TSetupForm::Finish);
        EXPECT_EQ(form.FinshHead2->text(), "Surf Board has been installed successfully. Click Next to finish Setup.");
        // The read-me and the program are not opened by the test's desktop.
        tick(form.ReadMeCheck);
        tick(form.LaunchProgCheck);
        EXPECT_FALSE(form.ReadMeCheck->isChecked());
        EXPECT_FALSE(form.LaunchProgCheck->isChecked());
        EXPECT_TRUE(form.DesktopCheck->isChecked());
        click(form.Forwardbutton);
        EXPECT_FALSE(form.isVisible());
    }
    EXPECT_TRUE(DialogSeam::unexpected().isEmpty()) << DialogSeam::unexpected().join('\n').toStdString();
    // The work folder beside the setup program went with the wizard.
    EXPECT_EQ(QDir(set).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"Data.Fel", "Install Surf"}));

    // The installed tree: every "Addfile", the three folders, the log and the lock file Setup held.
    // The icon the build stamped into the program, beside it for the desktop entries.
    QStringList expectedTree{"Additional", "Graphics", "Sounds", "setup.lock", "setup.log", "Surfer.png"};
    for (const QString& file : addfiles)
        expectedTree << file;
    expectedTree.removeDuplicates();
    expectedTree.sort();
    EXPECT_EQ(tree(dest), expectedTree);
    EXPECT_TRUE(QFileInfo(dest + "/Surfer").isExecutable());
    EXPECT_TRUE(QFileInfo(dest + "/Uninstall").isExecutable());
    EXPECT_FALSE(QFileInfo(dest + "/Config.FEL").isExecutable());
    EXPECT_EQ(readFile(dest + "/Surfer"), readFile(QStringLiteral(KIT_PROGRAM_FOLDER "/Builder")));
    EXPECT_EQ(readFile(dest + "/Uninstall"), readFile(QStringLiteral(KIT_PROGRAM_FOLDER "/Uninstall")));

    // The desktop entries.
    EXPECT_EQ(tree(menu), QStringList({"Surf Board.desktop", "Uninstall.desktop", "readme.txt.desktop"}));
    const QString entry = QString::fromUtf8(readFile(desktop + "/Surf Board.desktop"));
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nName=Surf Board\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nExec=\"" + dest + "/Surfer\"\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nPath=" + dest + "\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nIcon=" + dest + "/Surfer.png\n")) << entry.toStdString();
    EXPECT_EQ(QImage(dest + "/Surfer.png").convertToFormat(QImage::Format_ARGB32),
              kit::ProgramIconPicture(dest + "/Surfer").convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(readFile(menu + "/Surf Board.desktop"), entry.toUtf8());
    const QString uninstallEntry = QString::fromUtf8(readFile(menu + "/Uninstall.desktop"));
    EXPECT_TRUE(uninstallEntry.contains("\nExec=\"" + dest + "/Uninstall\"\n")) << uninstallEntry.toStdString();

    // The uninstall entry.
    const QString key = UninstallKeyPath("Surf Board");
    EXPECT_EQ(registry::readString(RegistryRoot::LocalMachine, key, "DisplayName", "-"), "Surf Board");
    EXPECT_EQ(registry::readString(RegistryRoot::LocalMachine, key, "UninstallString", "-"),
              "\"" + dest + "/Uninstall\"");

    // The log, newest first.
    QStringList expectedLog{"SetupLOG",
                            "NAME=Surf Board",
                            "KEY=Surf Board",
                            "LINK=" + desktop + "/Surf Board.desktop",
                            "LINK=" + menu + "/readme.txt.desktop",
                            "LINK=" + menu + "/Surf Board.desktop",
                            "COPYFILE=" + dest + "/Surfer.png"};
    for (auto it = addfiles.crbegin(); it != addfiles.crend(); ++it) {
        if (*it != "Uninstall")
            expectedLog << "COPYFILE=" + dest + "/" + *it;
    }
    // The uninstaller and its menu entry are in place first, so that an install stopped anywhere can be removed;
    // the lock file stays with the install.
    ASSERT_TRUE(addfiles.contains("Uninstall"));
    expectedLog << "DIRECTORY=" + dest + "/Additional"
                << "DIRECTORY=" + dest + "/Sounds"
                << "DIRECTORY=" + dest + "/Graphics"
                << "LINK=" + menu + "/Uninstall.desktop"
                << "DIRECTORY=" + menu << "COPYFILE=" + dest + "/Uninstall"
                << "COPYFILE=" + dest + "/setup.lock"
                << "DIRECTORY=" + dest;
    EXPECT_EQ(platform::readTextLines(dest + "/setup.log"), expectedLog);
    EXPECT_TRUE(readFile(dest + "/setup.log").endsWith("DIRECTORY=" + dest.toUtf8() + "\r\n"));

    // The installed browser, started from the home folder (a launcher may ignore the entry's folder), finds
    // its design beside itself and shows its window under its own name.
    {
        QProcess browser;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
        browser.setProcessEnvironment(env);
        QDir().mkpath(QDir::homePath());
        browser.setWorkingDirectory(QDir::homePath());
        browser.start(dest + "/Surfer", {});
        ASSERT_TRUE(browser.waitForStarted(10000));
        EXPECT_FALSE(windowWith("Surfer", 30000).isEmpty()) << browser.readAll().toStdString();
        EXPECT_EQ(browser.state(), QProcess::Running);
        browser.terminate();
        if (!browser.waitForFinished(10000)) {
            browser.kill();
            browser.waitForFinished(10000);
        }
    }

    // A file the browser made after the install keeps its folder.
    writeFileAt(dest + "/Additional/visited.txt", "made later");

    // The installed uninstaller, as its Start-menu entry starts it: it copies itself away and ends; the
    // copy, given the quoted folder, asks, and OK removes the install.
    EXPECT_EQ(QProcess::execute(dest + "/Uninstall", {}), 0);
    const QString question = windowWith("Uninstall", 30000);
    ASSERT_FALSE(question.isEmpty()) << "no question from the uninstaller";
    xdotool({"windowfocus", "--sync", question, "key", "Return"});
    // The box that names the folder kept for the browser's file.
    const QDeadlineTimer asked(10000);
    while (xdotool({"search", "--onlyvisible", "--name", "^Uninstall$"}).contains(question) && !asked.hasExpired())
        QTest::qWait(100);
    const QString kept = windowWith("Uninstall", 30000);
    ASSERT_FALSE(kept.isEmpty()) << "no box naming the folder kept";
    xdotool({"windowfocus", "--sync", kept, "key", "Return"});
    const QString done = windowWith("UninstallForm", 30000);
    ASSERT_FALSE(done.isEmpty()) << "no window after the removal";
    EXPECT_EQ(tree(dest), QStringList({"Additional", "Additional/visited.txt"}));
    EXPECT_FALSE(QFileInfo::exists(menu));
    EXPECT_FALSE(QFileInfo::exists(desktop + "/Surf Board.desktop"));
    EXPECT_FALSE(registry::keyExists(RegistryRoot::LocalMachine, key));
    // OK ends the uninstaller.
    xdotool({"mousemove", "--window", done, "261", "140", "click", "1"});
    const QDeadlineTimer closing(10000);
    while (!windowWith("UninstallForm", 0).isEmpty() && !closing.hasExpired())
        QTest::qWait(100);
    EXPECT_TRUE(windowWith("UninstallForm", 0).isEmpty());

    // A second run finds no log: it says so and removes nothing.
    DialogSeam::queueButton(platform::ui::vbOK);
    TUninstallForm again({"\"" + dest + "/\""});
    EXPECT_TRUE(again.Ended());
    EXPECT_EQ(DialogSeam::lastShown().text,
              "Uninstall cannot tell what to remove from \"" + dest +
                  "\": there is no setup log (\"setup.log\") in it.\n\nNothing was removed.");
    EXPECT_EQ(tree(dest), QStringList({"Additional", "Additional/visited.txt"}));
}

// Uninstall as a user starts it: its menu entry's command starts the installed program, whose first run copies
// it into the temporary folder and starts the copy; the copy asks and removes. Each run below is driven
// through the real windows of both processes.
class UninstallByMenuTest : public SetupEndToEndTest {
protected:
    void SetUp() override {
        SetupEndToEndTest::SetUp();
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "runs under a virtual X server (kit_setup_end_to_end)";
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            GTEST_SKIP() << "needs xdotool to find and answer the windows of other processes";
        m_dest = tempPath("home/Apps/Surf Board");
        m_menu = platform::programsFolder() + "/Surf Board";
        m_desktopEntry = platform::desktopFolder() + "/Surf Board.desktop";
    }

    // Installs with the real Uninstall program, as Setup does with every question answered Yes.
    void install() {
        const QString work = tempPath("work");
        writeFileAt(work + "/Surfer", "#!/bin/sh\n");
        writeFileAt(work + "/Graphics/back.png", "png");
        QDir().mkpath(work + "/Sounds");
        QFile uninstall(QStringLiteral(KIT_PROGRAM_FOLDER "/Uninstall"));
        ASSERT_TRUE(uninstall.open(QIODevice::ReadOnly));
        writeFileAt(work + "/Uninstall", uninstall.readAll());
        TSetupInstaller setup{QStringLiteral("/nowhere")};
        setup.WorkFolder = work + "/";
        setup.Destination = m_dest;
        setup.TargetFile = "Surfer";
        setup.Title = "Surf Board";
        setup.ProgramFolder = "Surf Board";
        setup.DesktopIcon = true;
        setup.FilesToInstall = {"Surfer", "Uninstall", "Graphics\\back.png"};
        QString error;
        ASSERT_TRUE(setup.InstallFiles(&error)) << error.toStdString();
        ASSERT_TRUE(setup.FinishInstall(true, &error)) << error.toStdString();
        ASSERT_EQ(setup.Failures, QStringList());
        ASSERT_TRUE(QFileInfo(m_menu + "/Uninstall.desktop").isFile());
        ASSERT_TRUE(keyExists());
    }

    bool keyExists() const { return registry::keyExists(RegistryRoot::LocalMachine, UninstallKeyPath("Surf Board")); }

    // The program a menu entry starts, read from its Exec line as a launcher reads it.
    static QString entryProgram(const QString& entry) {
        for (const QString& line : platform::readTextLines(entry)) {
            if (!line.startsWith("Exec="))
                continue;
            const QString exec = line.mid(5);
            return exec.startsWith('"') ? exec.mid(1, exec.indexOf('"', 1) - 1) : exec.section(' ', 0, 0);
        }
        return {};
    }

    // Starts Uninstall by the menu entry's command, run by `wrapper` (a command that runs the rest of its
    // arguments) when one is given; or `uninstall` itself, as a user starts it from the install folder.
    void startFirst(QProcess& first, const QStringList& wrapper = {}, const QString& uninstall = {}) {
        const QString program = uninstall.isEmpty() ? entryProgram(m_menu + "/Uninstall.desktop") : uninstall;
        ASSERT_TRUE(QFileInfo(program).isExecutable()) << "the menu entry's command: " << program.toStdString();
        const QStringList command = wrapper + QStringList{program};
        first.start(command.first(), command.mid(1));
        ASSERT_TRUE(first.waitForStarted(10000));
    }

    // Starts Uninstall by the menu entry's command (or `uninstall`); its first run ends at once, leaving the copy
    // running.
    void startFromMenu(const QStringList& wrapper = {}, const QString& uninstall = {}) {
        QProcess first;
        startFirst(first, wrapper, uninstall);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(first.waitForFinished(30000));
        ASSERT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    }

    // A command that runs the rest of its arguments, and every program they start, where `folder` is mounted
    // again with `options` ("ro", "noexec"), as a read-only or noexec file system shows it; the test's own view
    // stays as it is. Empty when the system cannot give the programs a mount table of their own.
    static QStringList withMount(const QString& folder, const QString& options) {
        QStringList command{"unshare", "--mount"};
        if (::geteuid() != 0)
            command << "--map-root-user";
        command << "sh"
                << "-c"
                << "mount --bind \"$1\" \"$1\" && mount -o remount,bind," + options + " \"$1\" && shift && exec \"$@\""
                << "sh" << folder;
        QProcess probe;
        probe.start(command.first(), command.mid(1) + QStringList{"true"});
        if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            return {};
        return command;
    }

    // Every file and folder in `folder`, with each file's bytes.
    static QMap<QString, QByteArray> contents(const QString& folder) {
        QMap<QString, QByteArray> found;
        for (const QString& entry : tree(folder)) {
            const QFileInfo info(folder + "/" + entry);
            found.insert(entry, info.isSymLink() ? "link to " + info.symLinkTarget().toUtf8()
                                : info.isDir()   ? QByteArray("folder")
                                                 : readFile(folder + "/" + entry));
        }
        return found;
    }

    // Presses Return in the next box of the copy (its question and its boxes all carry its name).
    static void answerBox() {
        const QString box = windowWith("Uninstall", 30000);
        ASSERT_FALSE(box.isEmpty()) << "no box from the uninstaller";
        xdotool({"windowfocus", "--sync", box, "key", "Return"});
        const QDeadlineTimer gone(10000);
        while (xdotool({"search", "--onlyvisible", "--name", "^Uninstall$"}).contains(box) && !gone.hasExpired())
            QTest::qWait(100);
    }

    // Ends the copy's window with its OK button.
    static void closeWindow() {
        const QString done = windowWith("UninstallForm", 30000);
        ASSERT_FALSE(done.isEmpty()) << "no window after the removal";
        xdotool({"mousemove", "--window", done, "261", "140", "click", "1"});
    }

    // True while a program runs from a file in the temporary folder (gone from disk or not): the copy.
    static bool copyRunning() {
        const QString temp = QFileInfo(platform::tempFolder()).canonicalFilePath() + "/";
        for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
            if (QFile::symLinkTarget("/proc/" + pid + "/exe").startsWith(temp))
                return true;
        }
        return false;
    }

    // Waits for the copy to end; then the temporary folder holds what it held before the run, byte for byte: no
    // copy, nor its folder, is left, and nothing else there was touched.
    void copyEnded() {
        const QDeadlineTimer deadline(30000);
        while (copyRunning() && !deadline.hasExpired())
            QTest::qWait(100);
        EXPECT_FALSE(copyRunning()) << "the copy still runs";
        EXPECT_EQ(contents(platform::tempFolder()), m_tempBefore) << "the temporary folder is not as it was";
    }

    // Uninstall started by the menu entry's command (or `uninstall`), its question answered OK, removes the whole
    // install.
    void uninstallFromMenuCompletes(const QString& uninstall = {}) {
        m_tempBefore = contents(platform::tempFolder());
        startFromMenu({}, uninstall);
        ASSERT_FALSE(HasFatalFailure());
        answerBox();
        closeWindow();
        copyEnded();
        EXPECT_FALSE(QFileInfo::exists(m_dest));
        EXPECT_FALSE(QFileInfo::exists(m_menu));
        EXPECT_FALSE(QFileInfo::exists(m_desktopEntry));
        EXPECT_FALSE(keyExists());
    }

    QString m_dest;
    QString m_menu;
    QString m_desktopEntry;
    QMap<QString, QByteArray> m_tempBefore; // the temporary folder before a run
};

// The install folder moved elsewhere with a link left at its old path: Uninstall says that link keeps it from the
// install and removes nothing; with the folder back, the menu entry's command removes it all.
TEST_F(UninstallByMenuTest, AnInstallFolderMovedAndLinkedBackIsLeftWholeUntilItIsBack) {
    install();
    ASSERT_FALSE(HasFatalFailure());
    const QString moved = tempPath("home/Moved/Surf Board");
    QDir().mkpath(tempPath("home/Moved"));
    ASSERT_TRUE(QDir().rename(m_dest, moved));
    ASSERT_TRUE(QFile::link(moved, m_dest));
    const QStringList installed = tree(moved);
    const QByteArray log = readFile(moved + "/setup.log");

    m_tempBefore = contents(platform::tempFolder());
    startFromMenu();
    ASSERT_FALSE(HasFatalFailure());
    answerBox();
    closeWindow(); // it says "Uninstall not completed." until it is ended
    copyEnded();
    EXPECT_TRUE(QFileInfo(m_dest).isSymLink());
    EXPECT_EQ(tree(moved), installed);
    EXPECT_EQ(readFile(moved + "/setup.log"), log);
    EXPECT_TRUE(QFileInfo(m_menu + "/Uninstall.desktop").isFile());
    EXPECT_TRUE(QFileInfo(m_desktopEntry).isFile());
    EXPECT_TRUE(keyExists());

    ASSERT_TRUE(QFile::remove(m_dest));
    ASSERT_TRUE(QDir().rename(moved, m_dest));
    uninstallFromMenuCompletes();
}

// A run that cannot remove everything (a file of the user's where an installed folder was) keeps Uninstall, its
// menu entry, the log and the uninstall entry; put right, the menu entry's command removes the rest.
TEST_F(UninstallByMenuTest, ARunThatCannotCompleteLeavesTheWayItsBoxNamesToRunItAgain) {
    install();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QDir(m_dest + "/Sounds").removeRecursively());
    writeFileAt(m_dest + "/Sounds", "the user's");

    m_tempBefore = contents(platform::tempFolder());
    startFromMenu();
    ASSERT_FALSE(HasFatalFailure());
    answerBox(); // the question
    answerBox(); // what is left
    EXPECT_TRUE(QFileInfo(m_dest + "/Uninstall").isExecutable());
    EXPECT_TRUE(QFileInfo(m_menu + "/Uninstall.desktop").isFile());
    EXPECT_TRUE(QFileInfo(m_dest + "/setup.log").isFile());
    EXPECT_TRUE(keyExists());
    EXPECT_FALSE(QFileInfo::exists(m_dest + "/Surfer"));
    EXPECT_FALSE(QFileInfo::exists(m_desktopEntry));
    closeWindow();
    copyEnded();

    ASSERT_TRUE(QFile::remove(m_dest + "/Sounds"));
    uninstallFromMenuCompletes();
}

// The copy runs from a folder made for the run: the user's own files named like the copy in the temporary folder,
// and an entry of that name there that cannot be replaced (as another user's file in a folder shared by every
// user), neither are touched nor keep the run from completing.
TEST_F(UninstallByMenuTest, TheCopyRunsFromAFolderOfItsOwnAndTouchesNothingElseInTheTemporaryFolder) {
    const QString temp = platform::tempFolder();
    const struct {
        const char* what;
        std::function<void()> place;
    } cases[] = {
        {"the user's files of the copy's names",
         [&] {
             writeFileAt(temp + "Uninstall", "the user's own program");
             writeFileAt(temp + "Uninstall.part", "the user's own notes");
         }},
        {"an entry of the copy's name that cannot be replaced",
         [&] { writeFileAt(temp + "Uninstall/theirs.txt", "another user's"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        install();
        ASSERT_FALSE(HasFatalFailure());
        c.place();
        uninstallFromMenuCompletes();
        ASSERT_FALSE(HasFatalFailure());
        QDir(temp + "Uninstall").removeRecursively();
        QFile::remove(temp + "Uninstall");
        QFile::remove(temp + "Uninstall.part");
    }
}

// A temporary folder where no program may run (mounted noexec): the first run says it cannot start the copy, and
// leaves nothing there; the install stays whole.
TEST_F(UninstallByMenuTest, ATemporaryFolderThatRunsNoProgramIsSaidAndLeftAsItWas) {
    const QStringList noexec = withMount(platform::tempFolder(), "noexec");
    if (noexec.isEmpty())
        GTEST_SKIP() << "needs a mount table of its own for the programs it starts (unshare)";
    install();
    ASSERT_FALSE(HasFatalFailure());
    const QMap<QString, QByteArray> installed = contents(m_dest);
    m_tempBefore = contents(platform::tempFolder());

    QProcess first;
    startFirst(first, noexec);
    ASSERT_FALSE(HasFatalFailure());
    answerBox(); // the first run's box: it cannot start the copy
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitCode(), 1);
    EXPECT_EQ(contents(platform::tempFolder()), m_tempBefore);
    EXPECT_EQ(contents(m_dest), installed);
    EXPECT_TRUE(keyExists());
    uninstallFromMenuCompletes();
}

// The browser's menu entry deleted by the user and the menu folder read-only: Uninstall's own menu entry cannot be
// deleted, so Uninstall itself, the log and the uninstall entry stay, and the run the box names completes once the
// folder may be written again.
TEST_F(UninstallByMenuTest, UninstallStaysWhileItsOwnMenuEntryCannotBeDeleted) {
    install();
    ASSERT_FALSE(HasFatalFailure());
    const QStringList readOnlyMenu = withMount(m_menu, "ro");
    if (readOnlyMenu.isEmpty())
        GTEST_SKIP() << "needs a mount table of its own for the programs it starts (unshare)";
    ASSERT_TRUE(QFile::remove(m_menu + "/Surf Board.desktop"));
    const QByteArray log = readFile(m_dest + "/setup.log");
    const QByteArray uninstall = readFile(m_dest + "/Uninstall");

    m_tempBefore = contents(platform::tempFolder());
    startFromMenu(readOnlyMenu);
    ASSERT_FALSE(HasFatalFailure());
    answerBox(); // the question
    answerBox(); // what is left
    closeWindow();
    copyEnded();
    EXPECT_EQ(readFile(m_dest + "/Uninstall"), uninstall);
    EXPECT_TRUE(QFileInfo(m_dest + "/Uninstall").isExecutable());
    EXPECT_EQ(readFile(m_dest + "/setup.log"), log);
    EXPECT_TRUE(QFileInfo(m_menu + "/Uninstall.desktop").isFile());
    EXPECT_TRUE(keyExists());
    EXPECT_FALSE(QFileInfo::exists(m_dest + "/Surfer"));
    EXPECT_FALSE(QFileInfo::exists(m_desktopEntry));

    uninstallFromMenuCompletes();
}

// A log that is gone, too large or unreadable: the copy says so in a box (before, nothing showed at all), and the
// install stays whole; with the log back, the menu entry's command removes it.
TEST_F(UninstallByMenuTest, ALogThatCannotBeReadIsSaidAndTheInstallStaysWhole) {
    const struct {
        const char* what;
        std::function<void(const QString&)> spoil;
        bool unreadable;
    } cases[] = {
        {"deleted", [](const QString& log) { QFile::remove(log); }, false},
        {"too large",
         [](const QString& log) {
             QFile file(log);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write(QByteArray(kMaxSetupLogBytes, '#'));
         },
         false},
        {"unreadable", [](const QString& log) { QFile::setPermissions(log, {}); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        install();
        ASSERT_FALSE(HasFatalFailure());
        const QString logFile = m_dest + "/setup.log";
        const QByteArray log = readFile(logFile);
        c.spoil(logFile);
        ASSERT_FALSE(HasFatalFailure());
        // Root reads every file: the programs then run without that right.
        const QStringList wrapper = c.unreadable && ::geteuid() == 0
                                        ? QStringList{"setpriv", "--bounding-set", "-dac_override,-dac_read_search"}
                                        : QStringList();
        const QMap<QString, QByteArray> installed = contents(m_dest);
        m_tempBefore = contents(platform::tempFolder());
        startFromMenu(wrapper);
        ASSERT_FALSE(HasFatalFailure());
        answerBox(); // the box that says why nothing is removed
        ASSERT_FALSE(HasFatalFailure());
        copyEnded();
        EXPECT_EQ(contents(m_dest), installed);
        EXPECT_TRUE(QFileInfo(m_menu + "/Uninstall.desktop").isFile());
        EXPECT_TRUE(QFileInfo(m_desktopEntry).isFile());
        EXPECT_TRUE(keyExists());

        QFile::remove(logFile);
        writeFileAt(logFile, log);
        uninstallFromMenuCompletes();
        ASSERT_FALSE(HasFatalFailure());
    }
}

// Setup as its user runs it: the setup program of a built set, a process of its own, led through its pages by keys
// under a window manager, which closes a window on Alt+F4 as on its close box.
class SetupClosedTest : public UninstallByMenuTest {
protected:
    void SetUp() override {
        UninstallByMenuTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (QStandardPaths::findExecutable("openbox").isEmpty())
            GTEST_SKIP() << "needs a window manager (openbox) to close a window as its close box does";
        m_dest = platform::programFilesFolder() + "Surf Board";
        // It ends at once where the display has a window manager already; that one serves then.
        m_windowManager.start("openbox", {"--sm-disable"});
        ASSERT_TRUE(m_windowManager.waitForStarted(10000));
        const QDeadlineTimer deadline(30000);
        while (xdotool({"get_num_desktops"}).isEmpty() && !deadline.hasExpired())
            QTest::qWait(100);
        ASSERT_FALSE(xdotool({"get_num_desktops"}).isEmpty()) << "no window manager on the display";
    }

    void TearDown() override {
        if (m_windowManager.state() != QProcess::NotRunning) {
            m_windowManager.terminate();
            if (!m_windowManager.waitForFinished(10000)) {
                m_windowManager.kill();
                m_windowManager.waitForFinished(10000);
            }
        }
        UninstallByMenuTest::TearDown();
    }

    // A shown window titled exactly `title` other than `besides`, waiting up to `ms`; "" when none came.
    static QString otherWindowWith(const QString& title, const QString& besides, int ms) {
        const QDeadlineTimer deadline(ms);
        do {
            const QStringList ids = xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"}).split('\n');
            for (const QString& id : ids) {
                if (!id.isEmpty() && id != besides)
                    return id;
            }
            QTest::qWait(250);
        } while (!deadline.hasExpired());
        return {};
    }

    // Presses Return in the box titled `title` (other than `besides`), and waits until it has gone.
    static void answer(const QString& title, const QString& besides = {}) {
        const QString box = otherWindowWith(title, besides, 30000);
        ASSERT_FALSE(box.isEmpty()) << "no box titled " << title.toStdString();
        xdotool({"windowactivate", "--sync", box, "key", "Return"});
        const QDeadlineTimer gone(10000);
        while (xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"}).contains(box) && !gone.hasExpired())
            QTest::qWait(100);
    }

    // Returns once the window manager has handled every key sent before: it takes a request for another number
    // of desktops only after them, and shows it on the root window.
    static void windowManagerCaughtUp() {
        const QString desktops = xdotool({"get_num_desktops"});
        for (const QString& count : {QString::number(desktops.toInt() + 1), desktops}) {
            xdotool({"set_num_desktops", count});
            const QDeadlineTimer deadline(10000);
            while (xdotool({"get_num_desktops"}) != count && !deadline.hasExpired())
                QTest::qWait(50);
            ASSERT_EQ(xdotool({"get_num_desktops"}), count) << "the window manager does not answer";
        }
    }

    QProcess m_windowManager;
};

// However Setup's window is closed once it has begun to install, the installed Uninstall, started as its user starts
// it, removes the whole install: closed on the finish page instead of Finish, then the menu entry's Uninstall; closed
// while it copies and Yes to its question, then the Uninstall in the install folder that its box names (an install
// stopped while it copies has no menu entries). Before, such an install kept no log and no uninstall entry, and the
// menu entry's Uninstall showed nothing and removed nothing. When Uninstall itself cannot be copied, Setup stops at
// once, says why and leaves nothing of the install, so that nothing starts a program no Uninstall could remove.
TEST_F(SetupClosedTest, HoweverSetupIsClosedTheInstalledUninstallRemovesAllOfIt) {
    TXFBrowser p(DesignerPictures());
    // No licence to tick; nothing for the test's desktop to open.
    const QString set = buildSet(p, [](TXFSetup& setup) {
        setup.Licence.clear();
        setup.LaunchProg = false;
    });
    // The set's files as Setup copies them: Uninstall first.
    QStringList copyOrder;
    for (const QString& line : p.SetupIniText())
        if (kit::GetKey(line) == "Addfile")
            copyOrder << kit::GetValue(line).replace('\\', '/');
    ASSERT_TRUE(copyOrder.removeOne("Uninstall"));
    copyOrder.prepend("Uninstall");
    ASSERT_GE(copyOrder.size(), 5) << "files to copy after the one held";
    const QByteArray uninstall = readFile(QStringLiteral(KIT_PROGRAM_FOLDER "/Uninstall"));

    const struct {
        const char* what;
        bool whileCopying;
        bool uninstallFails; // Uninstall's own copy fails: Setup takes back what it made instead of recording it
    } cases[] = {
        {"closed on the finish page", false, false},
        {"closed while it copies, Yes", true, false},
        {"Uninstall not copied", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess setup;
        setup.start(set + "/Install Surf", {});
        ASSERT_TRUE(setup.waitForStarted(10000));
        const QString wizard = windowWith("Setup", 60000);
        ASSERT_FALSE(wizard.isEmpty()) << "no window from Setup";
        // The copy is held on the file after Uninstall: the set's unpacked file there made a pipe, which gives
        // Setup nothing until the test opens it.
        const QStringList works = QDir(set).entryList({"Setup-*"}, QDir::Dirs | QDir::Hidden);
        ASSERT_EQ(works.size(), 1) << works.join(' ').toStdString();
        const QString work = set + '/' + works.first() + '/';
        const QString held = work + copyOrder.at(1);
        if (c.whileCopying) {
            ASSERT_TRUE(QFile::remove(held)) << held.toStdString();
            ASSERT_EQ(::mkfifo(QFile::encodeName(held).constData(), 0600), 0) << held.toStdString();
        }
        if (c.uninstallFails) {
            ASSERT_TRUE(QFile::remove(work + "Uninstall"));
        }
        // Welcome, destination and program folder: the last Return starts the copy.
        xdotool({"windowactivate", "--sync", wizard, "key", "Return", "Return", "Return"});
        const QDeadlineTimer deadline(60000);
        if (c.uninstallFails) {
            // Setup says why it stopped, and ends.
            answer("Setup", wizard);
            ASSERT_FALSE(HasFatalFailure());
        } else if (c.whileCopying) {
            while (readFile(m_dest + "/Uninstall") != uninstall && !deadline.hasExpired())
                QTest::qWait(100);
            ASSERT_EQ(readFile(m_dest + "/Uninstall"), uninstall) << "Uninstall is not copied first";
        } else {
            // The finish page shows once the menu entries are made.
            const QStringList entries{"Surf Board.desktop", "Uninstall.desktop", "readme.txt.desktop"};
            while (tree(m_menu) != entries && !deadline.hasExpired())
                QTest::qWait(100);
            ASSERT_EQ(tree(m_menu), entries) << "no finish page";
        }
        if (!c.uninstallFails)
            xdotool({"windowactivate", "--sync", wizard, "key", "alt+F4"});
        if (c.whileCopying) {
            // The close reaches Setup before its copy may go on.
            windowManagerCaughtUp();
            ASSERT_FALSE(HasFatalFailure());
            bool released = false;
            QString question;
            const QDeadlineTimer asked(30000);
            while (question.isEmpty() && !asked.hasExpired()) {
                if (!released) {
                    // Opens only while Setup waits to read it.
                    const int fd = ::open(QFile::encodeName(held).constData(), O_WRONLY | O_NONBLOCK);
                    released = fd >= 0;
                    if (released)
                        ::close(fd);
                }
                question = windowWith("Confirm", 0);
            }
            ASSERT_FALSE(question.isEmpty()) << "no question while Setup copies";
            answer("Confirm");       // Yes
            answer("Setup", wizard); // what was recorded
            ASSERT_FALSE(HasFatalFailure());
        }
        ASSERT_TRUE(setup.waitForFinished(30000)) << "Setup has not ended";
        EXPECT_EQ(setup.exitCode(), 0);
        if (c.uninstallFails) {
            // Nothing is left that no Uninstall could remove.
            EXPECT_FALSE(QFileInfo::exists(m_dest)) << tree(m_dest).join(' ').toStdString();
            EXPECT_FALSE(keyExists());
            EXPECT_FALSE(QFileInfo::exists(m_menu));
            EXPECT_FALSE(QFileInfo::exists(m_desktopEntry));
            continue;
        }
        EXPECT_TRUE(QFileInfo(m_dest + "/setup.log").isFile());
        EXPECT_TRUE(keyExists());

        if (c.whileCopying) {
            // Uninstall's own entry came with it, before anything else; no other entry of a stopped install.
            EXPECT_EQ(tree(m_menu), QStringList({"Uninstall.desktop"}));
            uninstallFromMenuCompletes(m_dest + "/Uninstall");
        } else {
            EXPECT_TRUE(QFileInfo(m_desktopEntry).isFile());
            uninstallFromMenuCompletes();
        }
        ASSERT_FALSE(HasFatalFailure());
    }
}

TEST_F(SetupEndToEndTest, ABuiltSetWithAFlippedByteStopsTheSetterWhichDeletesOnlyItsOwnWorkFolder) {
    TXFBrowser p(DesignerPictures());
    const QString set = buildSet(p);
    QByteArray data = readFile(set + "/Data.Fel");
    ASSERT_GT(data.size(), 100);
    data[data.size() / 2] = char(data.at(data.size() / 2) ^ 0x01);
    writeFileAt(set + "/Data.Fel", data);
    // What an earlier setup run left.
    writeFileAt(set + "/temp/left.txt", "earlier");

    DialogSeam::queueButton(platform::vbOK);
    {
        TSetupForm form(set);
        EXPECT_FALSE(form.Start());
        EXPECT_TRUE(form.WorkFolder.startsWith(set + "/Setup-")) << form.WorkFolder.toStdString();
        EXPECT_EQ(DialogSeam::lastShown().text, "The archive file appears to be corrupted");
    }
    EXPECT_TRUE(QDir(set).entryList({"Setup-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
    EXPECT_EQ(readFile(set + "/temp/left.txt"), "earlier");
    EXPECT_FALSE(QFileInfo::exists(platform::programFilesFolder() + "Surf Board"));
}

// The user's own files of the install's names (in the folder the set proposes, on the desktop, and another
// program's entry in the menu folder the set names) stay byte for byte what they were through the whole
// path: the wizard refuses their folder and asks before it writes over entries it did not make, and the
// uninstaller removes only what the install made.
TEST_F(SetupEndToEndTest, TheUsersFilesOfTheSameNamesSurviveInstallAndUninstall) {
    TXFBrowser p(DesignerPictures());
    const QString set = buildSet(p);
    const QString proposed = platform::programFilesFolder() + "Surf Board";
    const QString menu = platform::programsFolder() + "/Surf Board";
    const QString desktop = platform::desktopFolder();
    const QStringList users{proposed + "/Surfer",        proposed + "/Config.FEL",
                            proposed + "/setup.log",     desktop + "/Surf Board.desktop",
                            menu + "/Uninstall.desktop", menu + "/Surf Board.desktop"};
    for (const QString& file : users)
        writeFileAt(file, "the user's own " + file.toUtf8());
    auto checksums = [&users] {
        QStringList sums;
        for (const QString& file : users) {
            QFile in(file);
            sums << (in.open(QIODevice::ReadOnly)
                         ? QString::fromLatin1(
                               QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha256).toHex())
                         : "missing " + file);
        }
        return sums;
    };
    const QStringList before = checksums();

    const QString dest = tempPath("home/Apps/Surf Board");
    {
        TSetupForm form(set);
        ASSERT_TRUE(form.Start());
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        click(form.Forwardbutton);
        tick(form.LicenceCheck);
        click(form.Forwardbutton);
        ASSERT_EQ(form.CurrentPage, TSetupForm::DestinationPage);
        ASSERT_EQ(form.DestinationText->text(), proposed);
        DialogSeam::queueButton(platform::vbOK);
        click(form.Forwardbutton);
        ASSERT_EQ(form.CurrentPage, TSetupForm::DestinationPage) << "the user's folder is refused";
        QTimer::singleShot(0, form.FolderMan, [&form, &dest] {
            form.FolderMan->PathEdit->setText(dest);
            emit form.FolderMan->PathEdit->textEdited(dest);
            form.FolderMan->OKBut->click();
        });
        click(form.DestinationButton);
        ASSERT_EQ(form.Destination, dest);
        click(form.Forwardbutton);
        ASSERT_EQ(form.CurrentPage, TSetupForm::FolderPage);
        DialogSeam::queueButton(platform::vbNo);
        click(form.Forwardbutton);
        ASSERT_EQ(form.CurrentPage, TSetupForm::Finish);
        for (const QString& entry :
             {menu + "/Surf Board.desktop", menu + "/Uninstall.desktop", desktop + "/Surf Board.desktop"})
            EXPECT_TRUE(DialogSeam::lastShown().text.contains("\n" + entry + "\n")) << entry.toStdString();
        tick(form.ReadMeCheck);
        tick(form.LaunchProgCheck);
        click(form.Forwardbutton);
        EXPECT_FALSE(form.isVisible());
    }
    EXPECT_TRUE(DialogSeam::unexpected().isEmpty()) << DialogSeam::unexpected().join('\n').toStdString();
    EXPECT_TRUE(QFileInfo(dest + "/Surfer").isExecutable());
    EXPECT_TRUE(QFileInfo(menu + "/readme.txt.desktop").isFile());
    EXPECT_EQ(checksums(), before);
    const QStringList log = platform::readTextLines(dest + "/setup.log");
    for (const QString& file : users)
        EXPECT_FALSE(log.contains("LINK=" + file) || log.contains("COPYFILE=" + file)) << file.toStdString();

    // The uninstaller, given the install folder as its Start-menu entry gives it, answered OK.
    DialogSeam::queueButton(platform::vbOK);
    TUninstallForm uninstall({"\"" + dest + "/\""});
    EXPECT_FALSE(uninstall.Ended());
    EXPECT_EQ(uninstall.CompLabel->text(), "Uninstall completed.");
    EXPECT_FALSE(QFileInfo::exists(dest));
    EXPECT_FALSE(QFileInfo::exists(menu + "/readme.txt.desktop"));
    EXPECT_EQ(checksums(), before);
    EXPECT_EQ(tree(proposed), QStringList({"Config.FEL", "Surfer", "setup.log"}));
    EXPECT_EQ(tree(menu), QStringList({"Surf Board.desktop", "Uninstall.desktop"}));
}

} // namespace
