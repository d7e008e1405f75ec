#include "kit/setter/SetupForm.h"

#include "kit/core/KitUtils.h"
#include "kit/core/ResourceFile.h"
#include "kit/core/ZLBArchive.h"
#include "kit/pictures/ProgramIcon.h"
#include "kit/skin/FolderMan.h"
#include "kit/skin/tests/SkinTestSupport.h"
#include "kit/uninstall/UninstallForm.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/TextFile.h"
#include "platform/ui/DialogSeam.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <sys/mount.h>
#include <sys/resource.h>

namespace {

using kit::TFelButton;
using kit::TSetupForm;
using kit::TSetupInstaller;
using platform::RegistryRoot;
using platform::ui::DialogSeam;

const QRgb kKey = qRgb(255, 0, 255);
const char* const kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The wizard copies a file at a time with its window live in between; as its user, a test waits for the copy to
// end (or the window to close).
void waitWhileCopying(TSetupForm* form) {
    const QDeadlineTimer deadline(60000);
    while (form->CurrentPage == TSetupForm::Copying && form->isVisible() && !deadline.hasExpired())
        QCoreApplication::processEvents();
}

// A click where a user aims: a check box on its box, anything else in its middle. One that starts the copy waits
// for it.
void click(QWidget* widget) {
    const QPoint at = qobject_cast<QCheckBox*>(widget) ? QPoint(8, widget->height() / 2) : widget->rect().center();
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    if (auto* form = qobject_cast<TSetupForm*>(widget->window()))
        waitWhileCopying(form);
}

// A skin: grey with its four corners in the key colour, so that the window's shape is cut.
QImage skinPicture(int w, int h, QRgb colour) {
    QImage image = kit::test::filled(w, h, colour);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            image.setPixel(x, y, kKey);
            image.setPixel(w - 1 - x, y, kKey);
            image.setPixel(x, h - 1 - y, kKey);
            image.setPixel(w - 1 - x, h - 1 - y, kKey);
        }
    return image;
}

class SetupFormTest : public kit::test::SkinTest {
protected:
    void SetUp() override {
        SkinTest::SetUp();
        resetSetup();
    }

public:
    // The table tests change the set through these.
    void resetSetup() {
        m_dropLastEnd = false;
        m_setup = {QStringLiteral("Object=Setup"),
                   QStringLiteral("TargetFile=Vistrel"),
                   QStringLiteral("Method=Setup"),
                   QStringLiteral("Description=A browser"),
                   QStringLiteral("Encrypted=0"),
                   QStringLiteral("Icon=\\data\\icon.ico"),
                   QStringLiteral("AlphaColor=0"),
                   QStringLiteral("Addfile=Graphics\\skin.bmp"),
                   QStringLiteral("Addfile=Additional\\notes.txt"),
                   QStringLiteral("Addfile=Vistrel"),
                   QStringLiteral("Addfile=Config.FEL"),
                   QStringLiteral("Addfile=Uninstall"),
                   QStringLiteral("Addfile=licence.txt"),
                   QStringLiteral("Addfile=readme.txt"),
                   QStringLiteral("SetupName=setup"),
                   QStringLiteral("ControlPanel=Panel1"),
                   QStringLiteral("TextBoxColor=16777215"),
                   QStringLiteral("Fontname=DejaVu Sans"),
                   QStringLiteral("Fontcolor=128"),
                   QStringLiteral("Fontheight=-12"),
                   QStringLiteral("VistrelTitle=Vistrel Browser"),
                   QStringLiteral("Language=English"),
                   QStringLiteral("Licence=C:\\texts\\licence.txt"),
                   QStringLiteral("Destination=Vistrel"),
                   QStringLiteral("Folder=Vistrel Group"),
                   QStringLiteral("ReadMe=\\texts\\readme.txt"),
                   QStringLiteral("LaunchProg=1"),
                   QStringLiteral("DesktopIcon=1"),
                   QStringLiteral("end")};
    }

    void TearDown() override {
        m_form.reset();
        SkinTest::TearDown();
    }

    // Replaces the value of `key` in the Setup block (the first line of that key).
    void setKey(const QString& key, const QString& value) {
        for (QString& line : m_setup) {
            if (kit::GetKey(line) == key) {
                line = key + '=' + value;
                return;
            }
        }
        ADD_FAILURE() << "no key " << key.toStdString();
    }

    QStringList iniLines() const {
        QStringList lines{QStringLiteral("Ostrafel 2.0 Setup.ini")};
        lines << m_setup;
        lines << QStringList{"Object=Panel", "Name=Panel1", "Bitmap=" + m_panelBitmap, "InvisibleColor=16711935",
                             "end"};
        lines << QStringList{"Object=Toolweb",
                             "Name=Web1",
                             "Top=20",
                             "Left=20",
                             "Height=" + QString::number(m_web.height()),
                             "Width=" + QString::number(m_web.width())};
        lines << m_webExtra << QStringList{"ZOrder=1", "end"};
        const char* const actions[] = {"Back", "Forward", "Cancel"};
        for (int i = 0; i < (m_noButtons ? 0 : 3); ++i) {
            const QString name = QString::fromLatin1(actions[i]).toLower();
            lines << QStringList{"Object=Button",
                                 "Name=Button" + QString::number(i + 1),
                                 QStringLiteral("Action=") + actions[i],
                                 "Top=256",
                                 "Left=" + QString::number(150 + 80 * i),
                                 "Mask=Graphics\\" + name + ".bmp",
                                 "Touched=Graphics\\" + name + "_over.bmp",
                                 "Pressed=Graphics\\" + name + "_down.bmp",
                                 m_noDisabledPictures ? QStringLiteral("Disabled=")
                                                      : "Disabled=Graphics\\" + name + "_off.bmp",
                                 "InvisibleColor=16711935",
                                 "Sound=",
                                 "ZOrder=2",
                                 "end"};
        }
        if (m_dropLastEnd)
            lines.removeLast();
        return lines;
    }

    // The setup set in "set/": "Data.Fel" with the program, the uninstaller, the design, "Setup.ini",
    // "gfx.x", "add.x", the licence and the read-me, as the designer packs it.
    QString makeSet(const QString& name = QStringLiteral("set")) {
        const QString pack = tempPath(name + "-pack");
        QDir().mkpath(pack + "/Graphics");
        QDir().mkpath(pack + "/Additional");
        savePicture(pack + "/Graphics/skin.bmp", skinPicture(400, 300, qRgb(200, 200, 210)));
        QStringList pictures{"skin.bmp"};
        for (const char* name : {"back", "forward", "cancel"}) {
            for (const char* state : {"", "_over", "_down", "_off"}) {
                const QString file = QString::fromLatin1(name) + QString::fromLatin1(state) + ".bmp";
                savePicture(pack + "/Graphics/" + file, kit::test::filled(60, 24, qRgb(40, 90, 160)));
                pictures << file;
            }
        }
        const QString p = name + "-pack/";
        writeFile(p + "Additional/notes.txt", "notes\r\n");
        // The program records where it was started, so that the launch can be seen.
        writeFile(p + "Vistrel", "#!/bin/sh\npwd > \"$HOME/launched.part\" && mv \"$HOME/launched.part\" "
                                 "\"$HOME/launched\"\n");
        if (m_programIcon)
            kit::WriteProgramResourceBlock(tempPath(p + "Vistrel"), kit::DefaultProgramResources());
        writeFile(p + "Uninstall", "#!/bin/sh\nexit 0\n" + QByteArray(m_uninstallPadding, '#'));
        QStringList additional{pack + "/Additional/notes.txt"};
        for (int i = 0; i < m_bulkFiles; ++i)
            additional << writeFile(p + QStringLiteral("Additional/bulk%1.dat").arg(i), QByteArray(m_bulkBytes, 'b'));
        writeFile(p + "Config.FEL", "Ostrafel=V2.0\r\n");
        writeFile(p + "licence.txt", "Use it kindly.\r\nSecond line.\r\n");
        writeFile(p + "readme.txt", "Read me.\r\n");
        EXPECT_TRUE(platform::writeTextLines(pack + "/Setup.ini", iniLines()));

        auto archive = [&](const QString& name, const QStringList& files) {
            kit::TZLBArchive zlb;
            zlb.CreateArchive(name);
            for (const QString& file : files)
                zlb.AddFile(file);
            zlb.CloseArchive();
        };
        QStringList graphics;
        for (const QString& picture : pictures) {
            if (!m_noButtonPictures || picture == "skin.bmp")
                graphics << pack + "/Graphics/" + picture;
        }
        archive(pack + "/gfx.x", graphics);
        archive(pack + "/add.x", additional);
        const QString set = tempPath(name);
        QDir().mkpath(set);
        QStringList top;
        for (const char* name :
             {"Vistrel", "Uninstall", "Config.FEL", "Setup.ini", "gfx.x", "add.x", "licence.txt", "readme.txt"})
            top << pack + '/' + QLatin1String(name);
        archive(set + "/Data.Fel", top);
        return set;
    }

    // A wizard started on the set (named `name`: each case of a table has its own); fails the test when the start-up
    // fails.
    TSetupForm* startWizard(const QString& name = QStringLiteral("set")) {
        m_form = std::make_unique<TSetupForm>(makeSet(name));
        EXPECT_TRUE(m_form->Start());
        m_form->show();
        return m_form.get();
    }
    // Past the welcome, licence and destination pages to the folder page.
    static void toFolderPage(TSetupForm* form) {
        click(form->Forwardbutton);
        click(form->LicenceCheck);
        click(form->Forwardbutton);
        click(form->Forwardbutton);
        ASSERT_EQ(form->CurrentPage, TSetupForm::FolderPage) << DialogSeam::lastShown().text.toStdString();
    }

    QString destination() const { return kit::GetProgramFilesDir() + m_destName; }
    QString home() const { return QString::fromLocal8Bit(qgetenv("HOME")); }
    QString menuFolder() const { return platform::programsFolder() + "/Vistrel Group"; }

    QStringList m_setup;
    QString m_panelBitmap = QStringLiteral("Graphics\\skin.bmp");
    QStringList m_webExtra; // lines added to the page area's block
    bool m_dropLastEnd = false;
    bool m_noDisabledPictures = false;
    bool m_noButtons = false;
    bool m_noButtonPictures = false; // the blocks name pictures the set lacks
    QSize m_web{360, 220};
    bool m_programIcon = false;
    int m_uninstallPadding = 0; // bytes added to the set's Uninstall
    int m_bulkFiles = 0;        // additional files of the set, "Additional\bulk<n>.dat"
    int m_bulkBytes = 0;        // each this big
    QString m_destName = QStringLiteral("Vistrel");
    std::unique_ptr<TSetupForm> m_form;
};

TEST_F(SetupFormTest, StartUpReadsTheSetupAndSkinsTheWizard) {
    TSetupForm* form = startWizard();
    EXPECT_EQ(form->TargetFile, "Vistrel");
    EXPECT_EQ(form->Title, "Vistrel Browser");
    EXPECT_EQ(form->FilesToInstall.size(), 7);
    EXPECT_EQ(form->FilesToInstall.first(), "Graphics\\skin.bmp");
    EXPECT_TRUE(form->LaunchProgram);
    EXPECT_TRUE(form->DesktopIcon);
    EXPECT_EQ(form->SetupFont.family(), "DejaVu Sans");
    EXPECT_EQ(form->SetupFont.pixelSize(), 12);
    EXPECT_EQ(form->SetupFontColor, QColor(128, 0, 0));
    EXPECT_EQ(form->MainPanel->geometry(), QRect(20, 20, 360, 220));
    EXPECT_EQ(form->size(), QSize(400, 300));
    EXPECT_FALSE(form->ShapeIsWhole());
    EXPECT_FALSE(form->ShapeRegion().contains(QPoint(0, 0)));
    EXPECT_TRUE(form->ShapeRegion().contains(QPoint(200, 150)));
    EXPECT_EQ(form->Forwardbutton->pos(), QPoint(230, 256));
    EXPECT_EQ(form->Forwardbutton->size(), QSize(60, 24));
    EXPECT_TRUE(form->WorkFolder.contains("/set/Setup-")) << form->WorkFolder.toStdString();
    EXPECT_TRUE(QFileInfo::exists(form->WorkFolder + "Graphics/skin.bmp"));
    EXPECT_TRUE(QFileInfo::exists(form->WorkFolder + "Additional/notes.txt"));
    EXPECT_EQ(form->LicenceMemo->toPlainText(), "Use it kindly.\nSecond line.\n");
    EXPECT_EQ(form->Destination, destination());
    EXPECT_EQ(form->DestinationText->text(), destination());
    EXPECT_EQ(form->FolderEdit->text(), "Vistrel Group");
    EXPECT_EQ(form->WelcomeHead->text(), "Welcome to the Setup Wizard for Vistrel Browser");
    EXPECT_TRUE(form->WelcomeHead->font().bold());
    EXPECT_FALSE(form->FinishLaunchProgPanel->isHidden());
    EXPECT_TRUE(form->ReadMeCheck->isChecked());
    EXPECT_EQ(form->CurrentPage, TSetupForm::Welcome);
    EXPECT_FALSE(form->Backbutton->isEnabled());

    const QString work = form->WorkFolder;
    m_form.reset();
    EXPECT_FALSE(QFileInfo::exists(work)) << "the work folder goes with the window";
}

// The designer writes an empty value for a state without its own picture: the button keeps its normal one.
TEST_F(SetupFormTest, AButtonWithoutADisabledPictureKeepsItsNormalOne) {
    m_noDisabledPictures = true;
    TSetupForm* form = startWizard();
    ASSERT_FALSE(form->Backbutton->isEnabled());
    EXPECT_TRUE(form->Backbutton->ImageDisabled().isEmpty());
    EXPECT_TRUE(form->Backbutton->Skin()->FileName().endsWith("/Graphics/back.bmp"))
        << form->Backbutton->Skin()->FileName().toStdString();
    EXPECT_EQ(form->Backbutton->size(), QSize(60, 24));
}

TEST_F(SetupFormTest, TheWizardInstallsTheFilesTheMenuEntriesTheDesktopLinkAndTheLog) {
    QDir().mkpath(platform::programsFolder() + "/Games");
    QDir().mkpath(platform::programsFolder() + "/.hidden");
    QFile loose(platform::programsFolder() + "/loose.desktop");
    ASSERT_TRUE(loose.open(QIODevice::WriteOnly));
    loose.close();
    // A blank in the install folder: every shortcut must still name the program as one argument.
    m_destName = "My Vistrel";
    setKey("Destination", m_destName);
    TSetupForm* form = startWizard();
    ASSERT_EQ(form->FolderList->count(), 1) << "only folders, none hidden";
    // The programs folder is made by the install alone, and logged so that the uninstall removes it.
    EXPECT_FALSE(QFileInfo::exists(kit::GetProgramFilesDir()));

    click(form->Forwardbutton);
    ASSERT_EQ(form->CurrentPage, TSetupForm::LicencePage);
    EXPECT_FALSE(form->Forwardbutton->isEnabled());
    click(form->Forwardbutton);
    EXPECT_EQ(form->CurrentPage, TSetupForm::LicencePage) << "Next waits for the licence to be accepted";
    click(form->LicenceCheck);
    ASSERT_TRUE(form->Forwardbutton->isEnabled());
    click(form->Backbutton);
    click(form->Forwardbutton);
    EXPECT_FALSE(form->LicenceCheck->isChecked()) << "showing the licence again asks again";
    click(form->LicenceCheck);
    click(form->Forwardbutton);
    ASSERT_EQ(form->CurrentPage, TSetupForm::DestinationPage);
    click(form->Forwardbutton);
    ASSERT_EQ(form->CurrentPage, TSetupForm::FolderPage);
    QListWidgetItem* games = form->FolderList->item(0);
    QTest::mouseClick(form->FolderList->viewport(), Qt::LeftButton, {},
                      form->FolderList->visualItemRect(games).center());
    EXPECT_EQ(form->ProgramFolder, "Games");
    EXPECT_EQ(form->FolderEdit->text(), "Games");
    form->FolderEdit->selectAll();
    QTest::keyClicks(form->FolderEdit, "Vistrel Group");
    EXPECT_EQ(form->ProgramFolder, "Vistrel Group");
    click(form->Forwardbutton);
    ASSERT_EQ(form->CurrentPage, TSetupForm::Finish);
    EXPECT_TRUE(DialogSeam::shown().isEmpty()) << "nothing failed";
    EXPECT_EQ(form->FinshHead2->text(), "Vistrel Browser has been installed successfully. Click Next to finish Setup.");
    EXPECT_FALSE(form->Cancelbutton->isEnabled()) << "nothing is left to cancel on the finish page";
    EXPECT_FALSE(form->Cancelbutton->isVisible());
    EXPECT_FALSE(form->Backbutton->isVisible());
    click(form->Cancelbutton);
    EXPECT_TRUE(form->isVisible());

    const QString dest = destination();
    for (const char* file : {"Graphics/skin.bmp", "Additional/notes.txt", "Vistrel", "Config.FEL", "Uninstall",
                             "licence.txt", "readme.txt"})
        EXPECT_TRUE(QFileInfo(dest + '/' + file).isFile()) << file;
    EXPECT_TRUE(QDir(dest + "/Sounds").exists());
    EXPECT_EQ(readFile(dest + "/Config.FEL"), "Ostrafel=V2.0\r\n");
    EXPECT_TRUE(QFileInfo(dest + "/Vistrel").isExecutable());
    EXPECT_TRUE(QFileInfo(dest + "/Uninstall").isExecutable());
    EXPECT_FALSE(QFileInfo(dest + "/Config.FEL").isExecutable());

    const QString menu = menuFolder();
    EXPECT_EQ(readFile(menu + "/Vistrel Browser.desktop"),
              "[Desktop Entry]\nType=Application\nName=Vistrel Browser\nExec=\"" + (dest + "/Vistrel").toUtf8() +
                  "\"\nPath=" + dest.toUtf8() + "\nComment=Vistrel Browser\nTerminal=false\n");
    EXPECT_EQ(readFile(menu + "/Uninstall.desktop"),
              "[Desktop Entry]\nType=Application\nName=Uninstall Vistrel Browser\nExec=\"" +
                  (dest + "/Uninstall").toUtf8() + "\"\nPath=" + dest.toUtf8() +
                  "\nComment=Uninstall Vistrel Browser\nTerminal=false\n");
    EXPECT_EQ(readFile(menu + "/readme.txt.desktop"),
              "[Desktop Entry]\nType=Application\nName=readme.txt\nExec=xdg-open \"" + (dest + "/readme.txt").toUtf8() +
                  "\"\nComment=readme.txt\nTerminal=false\n");

    // The read-me would open in the desktop's viewer: not here.
    click(form->ReadMeCheck);
    click(form->Forwardbutton);
    EXPECT_FALSE(form->isVisible()) << "Next on the finish page ends the wizard";

    const QString desktop = platform::desktopFolder() + "/Vistrel Browser.desktop";
    EXPECT_EQ(readFile(desktop), readFile(menu + "/Vistrel Browser.desktop"));
    const QString log = dest + "/setup.log";
    QStringList expected{"SetupLOG", "NAME=Vistrel Browser", "KEY=Vistrel Browser", "LINK=" + desktop,
                         // The new user had no desktop folder: the install made it, so the uninstall removes it.
                         "DIRECTORY=" + platform::desktopFolder(), "LINK=" + menu + "/readme.txt.desktop",
                         "LINK=" + menu + "/Vistrel Browser.desktop"};
    for (const char* file :
         {"readme.txt", "licence.txt", "Config.FEL", "Vistrel", "Additional\\notes.txt", "Graphics\\skin.bmp"})
        expected << "COPYFILE=" + dest + '/' + QString::fromLatin1(file).replace('\\', '/');
    // The uninstaller and its entries are in place first, so that an install stopped anywhere can be removed; the
    // lock file stays with the install.
    expected << "DIRECTORY=" + dest + "/Additional"
             << "DIRECTORY=" + dest + "/Sounds"
             << "DIRECTORY=" + dest + "/Graphics"
             << "LINK=" + menu + "/Uninstall.desktop"
             << "DIRECTORY=" + menu << "COPYFILE=" + dest + "/Uninstall"
             << "COPYFILE=" + dest + "/setup.lock"
             << "DIRECTORY=" + dest << "DIRECTORY=" + QDir::cleanPath(kit::GetProgramFilesDir());
    EXPECT_EQ(readFile(log), platform::joinLines(expected).toUtf8());
    const QString key = QString::fromLatin1(kUninstallKey) + "Vistrel Browser";
    EXPECT_EQ(platform::registry::readString(RegistryRoot::LocalMachine, key, "DisplayName", {}), "Vistrel Browser");
    EXPECT_EQ(platform::registry::readString(RegistryRoot::LocalMachine, key, "UninstallString", {}),
              '"' + dest + "/Uninstall\"");

    // The program was started in its own folder.
    const QString launched = home() + "/launched";
    const QDeadlineTimer deadline(30000);
    while (!QFileInfo::exists(launched) && !deadline.hasExpired())
        QTest::qWait(20);
    EXPECT_EQ(readFile(launched), dest.toUtf8() + "\n");
}

TEST_F(SetupFormTest, PagesWithoutALicenceAndCancelAsksFirst) {
    setKey("Licence", "   ");
    TSetupForm* form = startWizard();
    click(form->Forwardbutton);
    EXPECT_EQ(form->CurrentPage, TSetupForm::DestinationPage) << "no licence page";
    click(form->Backbutton);
    EXPECT_EQ(form->CurrentPage, TSetupForm::Welcome);

    DialogSeam::queueButton(platform::vbNo);
    click(form->Cancelbutton);
    EXPECT_EQ(DialogSeam::lastShown().text, "Do you want to cancel setup?");
    EXPECT_TRUE(form->isVisible());
    DialogSeam::queueButton(platform::vbYes);
    click(form->Cancelbutton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(QFileInfo::exists(destination())) << "nothing is installed before the copying page";
}

// A set built without the wizard's buttons still lets its user on and out: by the keys a wizard answers to.
TEST_F(SetupFormTest, WithoutButtonPicturesTheKeysGoOnBackAndOut) {
    m_noButtons = true;
    TSetupForm* form = startWizard();
    ASSERT_TRUE(form->Forwardbutton->ImageNormal().endsWith("/Graphics/plain_next.png"))
        << "the set gives no picture of its own";
    // Keys go to the widget with the focus; what it does not use reaches the wizard.
    auto press = [form](QWidget* to, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(to ? to : form, key, modifiers);
    };
    press(nullptr, Qt::Key_Return);
    EXPECT_EQ(form->CurrentPage, TSetupForm::LicencePage);
    press(form->LicenceMemo, Qt::Key_Return);
    EXPECT_EQ(form->CurrentPage, TSetupForm::LicencePage) << "Next waits for the licence to be accepted";
    press(form->LicenceMemo, Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(form->CurrentPage, TSetupForm::Welcome);
    press(nullptr, Qt::Key_N, Qt::AltModifier);
    ASSERT_EQ(form->CurrentPage, TSetupForm::LicencePage);
    click(form->LicenceCheck);
    press(form->LicenceCheck, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(form->CurrentPage, TSetupForm::DestinationPage);
    press(form->DestinationButton, Qt::Key_Return);
    EXPECT_EQ(form->CurrentPage, TSetupForm::FolderPage);

    DialogSeam::queueButton(platform::vbNo);
    press(form->FolderEdit, Qt::Key_Escape);
    EXPECT_EQ(DialogSeam::lastShown().text, "Do you want to cancel setup?");
    EXPECT_TRUE(form->isVisible());
    DialogSeam::queueButton(platform::vbYes);
    press(form->FolderEdit, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(QFileInfo::exists(destination())) << "nothing was installed";
}

// A set whose buttons have no picture to show (no button blocks, or pictures the set lacks) shows plain
// buttons with their captions inside the window, never the picture of a missing file nor nothing.
TEST_F(SetupFormTest, ButtonsWithoutPicturesArePlainButtonsInsideTheWindow) {
    for (const bool blocks : {false, true}) {
        SCOPED_TRACE(blocks ? "pictures the set lacks" : "no button blocks");
        m_noButtons = !blocks;
        m_noButtonPictures = blocks;
        m_form = std::make_unique<TSetupForm>(makeSet(blocks ? "lacking" : "bare"));
        ASSERT_TRUE(m_form->Start());
        m_form->show();
        TSetupForm* form = m_form.get();
        QRect taken;
        for (TFelButton* button : {form->Backbutton, form->Forwardbutton, form->Cancelbutton}) {
            SCOPED_TRACE(button->objectName().toStdString());
            EXPECT_TRUE(QFileInfo(button->ImageNormal()).isFile()) << button->ImageNormal().toStdString();
            EXPECT_EQ(button->height(), 23) << "a plain button, not the picture of a missing file";
            EXPECT_TRUE(form->rect().contains(button->geometry()));
            EXPECT_FALSE(taken.intersects(button->geometry()));
            taken = taken.united(button->geometry());
        }
        EXPECT_LT(form->Backbutton->x(), form->Forwardbutton->x());
        EXPECT_LT(form->Forwardbutton->x(), form->Cancelbutton->x());
    }
}

// A web smaller than a page needs: every text keeps its wrapped lines at the web's width, and the page
// scrolls to what lies below, the Browse button among it.
TEST_F(SetupFormTest, PagesWrapToASmallWebAndScrollToWhatDoesNotFit) {
    m_web = {220, 140};
    TSetupForm* form = startWizard();
    // Where the pages show: the panel's web less its margins, or the part of it a scroll area shows.
    auto* scroll = form->MainPanel->findChild<QScrollArea*>();
    QWidget* window = scroll ? scroll->viewport() : form->TextBox;
    const QList<std::pair<int, QWidget*>> pages = {{TSetupForm::Welcome, form->WelcomeBox},
                                                   {TSetupForm::LicencePage, form->LicenceBox},
                                                   {TSetupForm::DestinationPage, form->DestinationBox},
                                                   {TSetupForm::FolderPage, form->FolderBox},
                                                   {TSetupForm::Finish, form->FinishBox}};
    for (const auto& [page, box] : pages) {
        SCOPED_TRACE(page);
        form->ShowPage(page);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (scroll) {
            EXPECT_EQ(scroll->verticalScrollBar()->value(), 0) << "a page shows from its heading";
        }
        for (QLabel* label : box->findChildren<QLabel*>()) {
            if (!label->isVisibleTo(box) || label->text().isEmpty())
                continue;
            SCOPED_TRACE(label->objectName().toStdString());
            EXPECT_LE(label->width(), window->width());
            if (label->wordWrap()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "no line cut off";
            }
        }
    }
    form->ShowPage(TSetupForm::DestinationPage);
    QCoreApplication::processEvents();
    if (scroll)
        scroll->ensureWidgetVisible(form->DestinationButton);
    const QRect button(form->DestinationButton->mapTo(window, QPoint(0, 0)), form->DestinationButton->size());
    EXPECT_TRUE(window->rect().contains(button)) << "Browse can be reached";
    EXPECT_GE(form->DestinationButton->height(), form->DestinationButton->minimumSizeHint().height());
}

// A destination with a part longer than a small page's line is shown whole, broken inside that part,
// not cut at the page's edge: as much of it shows as on one wide line.
TEST_F(SetupFormTest, ALongDestinationIsShownWholeInASmallPage) {
    m_web = {220, 140};
    setKey("Destination", "MyBrowserDeluxeEditionForTheWholeFamily");
    TSetupForm* form = startWizard();
    form->ShowPage(TSetupForm::DestinationPage);
    QCoreApplication::processEvents();
    QLabel* label = form->DestinationText;
    ASSERT_LT(label->width(), label->fontMetrics().horizontalAdvance("MyBrowserDeluxeEditionForTheWholeFamily"));
    // The dark pixels of the text as painted at a width.
    auto ink = [label](int width) {
        label->resize(width, label->heightForWidth(width));
        const QImage image = label->grab().toImage();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
        }
        return dark;
    };
    const int narrow = ink(label->width());
    const int wide = ink(3000);
    EXPECT_GT(narrow, wide * 9 / 10) << narrow << " of " << wide;
}

// A narrow page with the German texts: the destination breaks between its folders into a few lines, and
// "Durchsuchen..." stands inside the page, where the page scrolls it into view.
TEST_F(SetupFormTest, ANarrowGermanDestinationPageKeepsThePathReadableAndBrowseInView) {
    m_web = {200, 140};
    setKey("Language", "German");
    TSetupForm* form = startWizard();
    form->ShowPage(TSetupForm::DestinationPage);
    QCoreApplication::processEvents();
    auto* scroll = form->MainPanel->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    QWidget* window = scroll->viewport();
    ASSERT_EQ(form->DestinationButton->text(), "Durchsuchen...");
    scroll->ensureWidgetVisible(form->DestinationButton);
    QCoreApplication::processEvents();
    const QRect button(form->DestinationButton->mapTo(window, QPoint(0, 0)), form->DestinationButton->size());
    EXPECT_TRUE(window->rect().contains(button))
        << "button " << button.x() << "," << button.y() << " " << button.width() << "x" << button.height()
        << " in a page of " << window->width() << "x" << window->height();
    EXPECT_GE(form->DestinationButton->width(),
              form->DestinationButton->fontMetrics().horizontalAdvance("Durchsuchen...") + 4)
        << "the caption is whole";
    QLabel* path = form->DestinationText;
    const QString destination = path->text();
    ASSERT_EQ(destination, form->Destination) << "the label holds the path as it is";
    const int lines = path->height() / path->fontMetrics().lineSpacing();
    const int folders = int(destination.count('/'));
    EXPECT_LE(lines, std::max(4, folders / 2)) << lines << " lines for " << destination.toStdString();
    EXPECT_GE(path->height(), path->heightForWidth(path->width())) << "no line cut off";
}

TEST_F(SetupFormTest, BrowseTakesTheChosenFolder) {
    TSetupForm* form = startWizard();
    click(form->Forwardbutton);
    click(form->LicenceCheck);
    click(form->Forwardbutton);
    const QString chosen = tempPath("elsewhere");
    QDir().mkpath(chosen);
    QTimer::singleShot(0, form->FolderMan, [&] {
        EXPECT_EQ(form->FolderMan->PathEdit->text(), destination());
        form->FolderMan->PathEdit->setText(chosen);
        emit form->FolderMan->PathEdit->textEdited(chosen);
        form->FolderMan->OKBut->click();
    });
    click(form->DestinationButton);
    EXPECT_EQ(form->Destination, chosen);
    EXPECT_EQ(form->DestinationText->text(), chosen);
}

TEST_F(SetupFormTest, GermanTextsAndFontStylesAddUp) {
    setKey("Language", "German");
    m_setup.insert(m_setup.size() - 1, "Fontstyle=Bold");
    m_setup.insert(m_setup.size() - 1, "Fontstyle=Italic");
    TSetupForm* form = startWizard();
    EXPECT_TRUE(form->SetupFont.bold());
    EXPECT_TRUE(form->SetupFont.italic());
    EXPECT_FALSE(form->SetupFont.underline());
    EXPECT_EQ(form->WelcomeHead->text(), "Willkommen zum Setup Assistenten für Vistrel Browser");
    EXPECT_EQ(form->CopyHead2->text(), "Vistrel Browser  wird jetzt auf Ihrem Computer installiert. Bitte warten.");
    EXPECT_EQ(form->LaunchProgCheck->text(), "Vistrel Browser starten.");
    DialogSeam::queueButton(platform::vbNo);
    click(form->Cancelbutton);
    EXPECT_EQ(DialogSeam::lastShown().text, "Wollen Sie das Setup abbrechen?");
}

// The start-up stops with the error's text; nothing stays behind.
TEST_F(SetupFormTest, BadSetupSetsStopTheStartUp) {
    struct Case {
        const char* what;
        std::function<void(SetupFormTest*)> before;    // changes "Setup.ini" before the set is made
        std::function<void(const QString& set)> after; // damages the set once made
        QString message;                               // the start of the error shown
    };
    const QList<Case> cases{
        {"a byte flipped in Data.Fel", nullptr,
         [](const QString& set) {
             QFile data(set + "/Data.Fel");
             ASSERT_TRUE(data.open(QIODevice::ReadWrite));
             data.seek(100);
             char byte = 0;
             data.getChar(&byte);
             data.seek(100);
             data.putChar(char(byte ^ 0x5a));
         },
         "The archive file appears to be corrupted"},
        {"no Data.Fel", nullptr, [](const QString& set) { QFile::remove(set + "/Data.Fel"); },
         "Archive file not found"},
        {"a number that is not one", [](SetupFormTest* t) { t->setKey("TextBoxColor", "12a"); }, nullptr,
         "'12a' is not a valid integer value"},
        {"an absolute Addfile", [](SetupFormTest* t) { t->setKey("Addfile", "/etc/passwd"); }, nullptr,
         "The setup names a file outside its folder: \"/etc/passwd\""},
        {"an Addfile leaving the folder", [](SetupFormTest* t) { t->setKey("Addfile", "Graphics\\..\\..\\x"); },
         nullptr, "The setup names a file outside its folder: \"Graphics\\..\\..\\x\""},
        {"a drive in Addfile", [](SetupFormTest* t) { t->setKey("Addfile", "C:\\x"); }, nullptr,
         "The setup names a file outside its folder: \"C:\\x\""},
        {"a block without its end", [](SetupFormTest* t) { t->m_dropLastEnd = true; }, nullptr,
         "List index out of bounds"},
        {"a program folder leaving the menu",
         [](SetupFormTest* t) { t->setKey("Folder", "../../../.config/autostart"); }, nullptr,
         "The setup names a program folder that is not one name: \"../../../.config/autostart\""},
        {"a program folder with a backslash", [](SetupFormTest* t) { t->setKey("Folder", "..\\x"); }, nullptr,
         "The setup names a program folder that is not one name: \"..\\x\""},
        {"a program folder of dots", [](SetupFormTest* t) { t->setKey("Folder", ".."); }, nullptr,
         "The setup names a program folder that is not one name: \"..\""},
        {"a picture outside the set", [](SetupFormTest* t) { t->m_panelBitmap = "..\\..\\..\\etc\\passwd"; }, nullptr,
         "The setup names a file outside its folder: \"..\\..\\..\\etc\\passwd\""},
        {"a picture by an absolute path", [](SetupFormTest* t) { t->m_panelBitmap = "/etc/passwd"; }, nullptr,
         "The setup names a file outside its folder: \"/etc/passwd\""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetSetup();
        m_panelBitmap = "Graphics\\skin.bmp";
        if (c.before)
            c.before(this);
        const QString set = makeSet("set" + QString::number(++n));
        if (c.after)
            c.after(set);
        DialogSeam::queueButton(platform::vbOK);
        {
            TSetupForm form(set);
            EXPECT_FALSE(form.Start());
            EXPECT_TRUE(DialogSeam::lastShown().text.startsWith(c.message))
                << DialogSeam::lastShown().text.toStdString();
        }
        EXPECT_TRUE(QDir(set).entryList({"Setup-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(destination()));
}

// A crafted set's page area and font height at the ends of the integers are clamped as the set is read:
// the wizard starts with a page area and a font it can hold, and no sum of them overflows.
TEST_F(SetupFormTest, PlacesAndFontHeightsPastWhatAWindowTakesAreClamped) {
    const struct {
        QStringList web;
        const char* fontHeight;
        QRect panel;
        int pixelSize;
    } cases[] = {
        {{"Top=-2147483648", "Left=-2147483648"}, "2147483647", QRect(-10000, -10000, 360, 220), 200},
        {{"Width=2147483647", "Height=2147483647"}, "-2147483648", QRect(20, 20, 10000, 10000), 200},
        {{"Width=-2147483648", "Height=-5", "Top=2147483647"}, "-12", QRect(20, 10000, 0, 0), 12},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.web.join(' ').toStdString());
        resetSetup();
        setKey("Fontheight", c.fontHeight);
        m_webExtra = c.web;
        TSetupForm form(makeSet("set" + QString::number(++n)));
        ASSERT_TRUE(form.Start()) << DialogSeam::lastShown().text.toStdString();
        EXPECT_EQ(form.MainPanel->geometry(), c.panel);
        EXPECT_EQ(form.SetupFont.pixelSize(), c.pixelSize);
        form.show();
        form.ShowPage(TSetupForm::DestinationPage);
        QCoreApplication::processEvents();
    }
}

// "Setup.ini" is read as the kit reads its design texts: a crafted set's file past their cap is refused
// before it is read into memory.
TEST_F(SetupFormTest, ASetupIniPastTheDesignTextCapIsRefusedUnread) {
    const QString path = tempPath("Setup.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Ostrafel 2.0 Setup.ini\r\n");
    const QByteArray chunk = QByteArray("Object=Label\r\nend\r\n").repeated(64 * 1024);
    while (file.size() <= kit::kMaxDesignFileBytes)
        file.write(chunk);
    file.close();
    TSetupForm form(tempPath("set"));
    try {
        form.LoadSetupIni(path);
        ADD_FAILURE() << "a Setup.ini past the cap was read";
    } catch (const kit::KitError& error) {
        EXPECT_EQ(error.message(), "Cannot open file \"" + path + "\". The file is larger than 32 MB.");
    }
}

// The set is unpacked into a folder of this Setup's own, which goes when it ends. One that a Setup killed before it
// could remove it left is removed at the next start; one whose Setup still runs, and every other folder, stays.
TEST_F(SetupFormTest, TheUnpackedSetGoesAtTheEndAndAfterAKillAtTheNextStart) {
    const QString set = makeSet();
    writeFile("set/temp/keep.txt", "the user's");
    writeFile("set/Setup-123-mine/keep.txt", "the user's");
    // Left by Setups whose processes are gone (no process has such an id): marked, and (ended while it made the
    // folder) not marked yet.
    writeFile("set/Setup-999999999-a1B2c3/Data/big.dat", QByteArray(1000, 'x'));
    writeFile("set/Setup-999999999-a1B2c3/.owner", "999999999 12345\n");
    writeFile("set/Setup-999999998-Zz9Yy8/Graphics/a.bmp", "BM");
    // Left under the id of a process that runs (this one) but that another process had: its mark says which.
    const QString self = QString::number(QCoreApplication::applicationPid());
    writeFile("set/Setup-" + self + "-reused/.owner", (self + " 1\n").toUtf8());
    // A Setup that runs (this process, its start time as the mark says it).
    QFile stat("/proc/self/stat");
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    const QByteArray text = stat.readAll();
    const QByteArray start = text.mid(text.lastIndexOf(')') + 2).split(' ').at(19);
    writeFile("set/Setup-" + self + "-runsXX/.owner", self.toUtf8() + ' ' + start + '\n');
    // A link of that name, to a folder of the user's, is no work folder.
    writeFile("elsewhere/keep.txt", "the user's");
    ASSERT_TRUE(QFile::link(tempPath("elsewhere"), set + "/Setup-999999997-linked"));
    QString work;
    {
        TSetupForm form(set);
        ASSERT_TRUE(form.Start());
        work = form.WorkFolder;
        EXPECT_TRUE(work.startsWith(set + "/Setup-" + self + "-")) << work.toStdString();
        EXPECT_TRUE(QFileInfo::exists(work + "Setup.ini"));
        EXPECT_EQ(QFile::permissions(work) & (QFile::ReadOther | QFile::ReadGroup | QFile::WriteOther),
                  QFile::Permissions());
    }
    EXPECT_FALSE(QFileInfo::exists(work));
    QStringList left = QDir(set).entryList({"Setup-*", "temp*"}, QDir::AllEntries | QDir::Hidden | QDir::System);
    left.sort();
    QStringList expected{"Setup-123-mine", "Setup-999999997-linked", "Setup-" + self + "-runsXX", "temp"};
    expected.sort();
    EXPECT_EQ(left, expected);
    EXPECT_EQ(readFile(set + "/temp/keep.txt"), "the user's");
    EXPECT_EQ(readFile(set + "/Setup-123-mine/keep.txt"), "the user's");
    EXPECT_EQ(readFile(tempPath("elsewhere/keep.txt")), "the user's");
}

TEST_F(SetupFormTest, AFolderThatRefusesNewFoldersSendsTheWorkToTheTemporaryFolder) {
    // The kernel's sysfs refuses every new folder, whoever asks: a setup set on read-only media.
    if (!QFileInfo(QStringLiteral("/sys/kernel")).isDir())
        GTEST_SKIP() << "no sysfs";
    const QString work = TSetupInstaller::MakeWorkFolder(QStringLiteral("/sys/kernel"));
    EXPECT_TRUE(work.startsWith(platform::tempFolder() + "Setup-")) << work.toStdString();
    EXPECT_TRUE(QFileInfo(work + "Graphics").isDir());
    const QString second = TSetupInstaller::MakeWorkFolder(QStringLiteral("/sys/kernel"));
    EXPECT_TRUE(second.startsWith(platform::tempFolder() + "Setup-")) << second.toStdString();
    EXPECT_NE(second, work);
    EXPECT_TRUE(QFileInfo(work + "Graphics").isDir()) << "this Setup's own folder stays while it runs";
    EXPECT_EQ(QFile::permissions(work) & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
              QFile::Permissions())
        << "only this user reads what is unpacked there";
}

TEST_F(SetupFormTest, FailedCopiesAreReportedAndTheFinishPageSaysSo) {
    // A file the list names but the set lacks, and a start menu that exists already.
    m_setup.insert(m_setup.indexOf("Addfile=Vistrel"), "Addfile=Additional\\missing.dat");
    QDir().mkpath(menuFolder());
    setKey("LaunchProg", "0");
    TSetupForm* form = startWizard();
    click(form->Forwardbutton);
    click(form->LicenceCheck);
    click(form->Forwardbutton);
    click(form->Forwardbutton);
    // No: what installed stays.
    DialogSeam::queueButton(platform::vbNo);
    click(form->Forwardbutton);
    ASSERT_EQ(form->CurrentPage, TSetupForm::Finish);
    const QString missing = destination() + "/Additional/missing.dat";
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith("Setup could not install the following:\n" + missing))
        << DialogSeam::lastShown().text.toStdString();
    EXPECT_TRUE(DialogSeam::lastShown().text.endsWith(
        "\n\nTake the install back? Yes: Setup removes what it has installed. No: what it has installed stays, and "
        "Uninstall removes it."))
        << DialogSeam::lastShown().text.toStdString();
    EXPECT_EQ(form->FinishHead1->text(), "Setup Incomplete");
    EXPECT_FALSE(form->FinshHead2->text().contains("successfully"));
    EXPECT_TRUE(QFileInfo::exists(destination() + "/Vistrel")) << "the other files are installed";

    click(form->ReadMeCheck);
    click(form->DesktopCheck);
    click(form->Forwardbutton);
    const QStringList log = platform::readTextLines(destination() + "/setup.log");
    EXPECT_FALSE(log.contains("COPYFILE=" + missing)) << "nothing of that name was made: the log names nothing there";
    EXPECT_FALSE(log.contains("DIRECTORY=" + menuFolder())) << "a start menu that existed is not recorded";
    EXPECT_FALSE(QFileInfo::exists(platform::desktopFolder() + "/Vistrel Browser.desktop"));
}

TEST_F(SetupFormTest, TheBrowsersEntriesCarryTheIconItsBuildStampedIn) {
    m_programIcon = true;
    setKey("LaunchProg", "0");
    TSetupForm* form = startWizard();
    click(form->Forwardbutton);
    click(form->LicenceCheck);
    click(form->Forwardbutton);
    click(form->Forwardbutton);
    click(form->Forwardbutton);
    ASSERT_EQ(form->CurrentPage, TSetupForm::Finish);
    click(form->ReadMeCheck);
    click(form->Forwardbutton);
    ASSERT_FALSE(form->isVisible());

    const QString dest = destination();
    const QString icon = dest + "/Vistrel.png";
    const QImage picture(icon);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.convertToFormat(QImage::Format_ARGB32),
              kit::ProgramIconPicture(dest + "/Vistrel").convertToFormat(QImage::Format_ARGB32));
    for (const QString& entry :
         {menuFolder() + "/Vistrel Browser.desktop", platform::desktopFolder() + "/Vistrel Browser.desktop"})
        EXPECT_TRUE(readFile(entry).contains("\nIcon=" + icon.toUtf8() + "\n")) << entry.toStdString();
    // The uninstaller's and the read-me's entries are not the browser.
    for (const char* other : {"/Uninstall.desktop", "/readme.txt.desktop"})
        EXPECT_FALSE(readFile(menuFolder() + other).contains("Icon=")) << other;
    // Logged, so that the uninstall removes it with the program.
    EXPECT_TRUE(platform::readTextLines(dest + "/setup.log").contains("COPYFILE=" + icon));
}

TEST_F(SetupFormTest, AReadMeWithNoDesktopOpenerSaysSoInWords) {
    setKey("LaunchProg", "0");
    TSetupForm* form = startWizard();
    click(form->Forwardbutton);
    click(form->LicenceCheck);
    click(form->Forwardbutton);
    click(form->Forwardbutton);
    click(form->Forwardbutton);
    ASSERT_EQ(form->CurrentPage, TSetupForm::Finish);
    ASSERT_TRUE(form->ReadMeCheck->isChecked());
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", tempPath("no-programs").toLocal8Bit());
    DialogSeam::queueButton(platform::vbOK);
    click(form->Forwardbutton);
    qputenv("PATH", path);
    const QString text = DialogSeam::lastShown().text;
    EXPECT_EQ(text, "The read-me \"" + destination() +
                        "/readme.txt\" cannot be shown: no desktop opener (xdg-open) "
                        "is installed.\nOpen it with a text editor.");
    EXPECT_FALSE(form->isVisible()) << "the install is done all the same";
}

TEST_F(SetupFormTest, ABlankProgramFolderMakesNoStartMenuEntries) {
    setKey("Folder", "  ");
    setKey("ReadMe", "");
    setKey("VistrelTitle", "Vistrel/Browser");
    setKey("LaunchProg", "0");
    TSetupForm* form = startWizard();
    EXPECT_TRUE(form->FinishReadMePanel->isHidden());
    EXPECT_FALSE(form->ReadMeCheck->isChecked());
    click(form->Forwardbutton);
    click(form->LicenceCheck);
    click(form->Forwardbutton);
    click(form->Forwardbutton);
    click(form->Forwardbutton);
    ASSERT_EQ(form->CurrentPage, TSetupForm::Finish);
    EXPECT_EQ(QDir(platform::programsFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    click(form->Forwardbutton);
    const QStringList log = platform::readTextLines(destination() + "/setup.log");
    // A "/" in the title names no other folder.
    const QString link = platform::desktopFolder() + "/Vistrel_Browser.desktop";
    EXPECT_TRUE(QFileInfo::exists(link));
    EXPECT_EQ(log.filter("LINK="), QStringList{"LINK=" + link});
}

TEST_F(SetupFormTest, AStartMenuFolderThatCannotBeMadeStopsTheInstall) {
    // A file stands where the folder should be made.
    setKey("Folder", "Blocked");
    QFile blocker(platform::programsFolder() + "/Blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TSetupForm* form = startWizard();
    click(form->Forwardbutton);
    click(form->LicenceCheck);
    click(form->Forwardbutton);
    click(form->Forwardbutton);
    // No: what was copied stays, recorded.
    DialogSeam::queueButton(platform::vbNo);
    click(form->Forwardbutton);
    const QString dest = destination();
    EXPECT_EQ(DialogSeam::shown().size(), 1);
    EXPECT_EQ(DialogSeam::lastShown().text, "Cannot create folder \"" + platform::programsFolder() +
                                                "/Blocked\".\n\nSetup stops here. Take the install back? Yes: Setup "
                                                "removes what it has installed. No: what Setup installed into \"" +
                                                dest + "\" so far stays recorded: \"" + dest +
                                                "/Uninstall\" removes it.");
    EXPECT_FALSE(form->isVisible()) << "the wizard ends";
    EXPECT_TRUE(QFileInfo::exists(dest + "/Vistrel")) << "what was copied stays";
    // Recorded, so that Uninstall removes it.
    const QStringList log = platform::readTextLines(dest + "/setup.log");
    EXPECT_TRUE(log.contains("COPYFILE=" + dest + "/Vistrel")) << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter("LINK=").isEmpty());
    EXPECT_TRUE(log.contains("COPYFILE=" + dest + "/setup.lock")) << "the lock file stays with the install, logged";
    EXPECT_EQ(platform::registry::readString(RegistryRoot::LocalMachine,
                                             QString::fromLatin1(kUninstallKey) + "Vistrel Browser", "UninstallString",
                                             {}),
              '"' + dest + "/Uninstall\"");
}

TEST_F(SetupFormTest, ALogThatCannotBeWrittenKeepsTheFinishPage) {
    setKey("LaunchProg", "0");
    TSetupForm* form = startWizard();
    click(form->Forwardbutton);
    click(form->LicenceCheck);
    click(form->Forwardbutton);
    click(form->Forwardbutton);
    click(form->Forwardbutton);
    ASSERT_EQ(form->CurrentPage, TSetupForm::Finish);
    click(form->ReadMeCheck);
    // A folder where the log file should be (the log written while it copied replaced by it).
    ASSERT_TRUE(QFile::remove(destination() + "/setup.log"));
    ASSERT_TRUE(QDir().mkpath(destination() + "/setup.log"));
    DialogSeam::queueButton(platform::vbOK);
    click(form->Forwardbutton);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->CurrentPage, TSetupForm::Finish);
    QDir().rmdir(destination() + "/setup.log");
    click(form->Forwardbutton);
    EXPECT_FALSE(form->isVisible());
    const QStringList log = platform::readTextLines(destination() + "/setup.log");
    EXPECT_EQ(log.filter("Vistrel Browser.desktop").size(), 2) << "the desktop link is logged once";
}

TEST_F(SetupFormTest, TheProgressBarStepsByTheWholePercentOfOneFile) {
    TSetupForm* form = startWizard();
    QList<int> shown;
    form->FilesToInstall = {"Vistrel", "Config.FEL", "Uninstall"};
    form->ProgramFolder.clear();
    QObject::connect(form->CopyProgress, &QProgressBar::valueChanged, form, [&](int value) { shown << value; });
    ASSERT_TRUE(form->InstallFiles());
    EXPECT_EQ(shown, (QList<int>{33, 66}));
}

TEST_F(SetupFormTest, ACraftedDestinationStaysInTheProgramsFolder) {
    const QString autostart = home() + "/.config/autostart";
    const struct {
        const char* destination;
        const char* installed; // relative to the programs folder
    } cases[] = {
        {"../../../.config/autostart", ".config/autostart"},
        {"/home/someone/.config/autostart", "home/someone/.config/autostart"},
        {"C:\\..\\Vistrel", "Vistrel"},
        {"..", "Vistrel Browser"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination);
        resetSetup();
        // Each case a first install of the title (a second is asked about: see
        // ASecondInstallOfATitleInstalledElsewhereGoesOverTheFirstOrStops).
        platform::registry::deleteKey(RegistryRoot::LocalMachine,
                                      QString::fromLatin1(kUninstallKey) + "Vistrel Browser");
        setKey("Destination", c.destination);
        setKey("LaunchProg", "0");
        setKey("ReadMe", "");
        m_form = std::make_unique<TSetupForm>(makeSet("set" + QString::number(++n)));
        ASSERT_TRUE(m_form->Start());
        m_form->show();
        TSetupForm* form = m_form.get();
        const QString expected = kit::GetProgramFilesDir() + c.installed;
        // The page shows the folder the files go to.
        EXPECT_EQ(form->DestinationText->text(), expected);
        click(form->Forwardbutton);
        click(form->LicenceCheck);
        click(form->Forwardbutton);
        click(form->Forwardbutton);
        ASSERT_EQ(form->CurrentPage, TSetupForm::FolderPage);
        // A typed program folder that is a path is refused; the page stays.
        form->FolderEdit->selectAll();
        QTest::keyClicks(form->FolderEdit, "../../../.config/autostart");
        DialogSeam::queueButton(platform::vbOK);
        click(form->Forwardbutton);
        EXPECT_EQ(form->CurrentPage, TSetupForm::FolderPage);
        form->FolderEdit->selectAll();
        QTest::keyClicks(form->FolderEdit, "Vistrel Group");
        // From the second install on, the entries of the first are there: the wizard asks before it
        // replaces them.
        if (n > 1)
            DialogSeam::queueButton(platform::vbYes);
        click(form->Forwardbutton);
        ASSERT_EQ(form->CurrentPage, TSetupForm::Finish);
        click(form->Forwardbutton);
        EXPECT_TRUE(QFileInfo(expected + "/Vistrel").isFile());
        EXPECT_FALSE(QFileInfo::exists(autostart) && !QDir(autostart).isEmpty());
        EXPECT_FALSE(QFileInfo::exists("/home/someone"));
        m_form.reset();
    }
}

TEST_F(SetupFormTest, NoDesktopEntryGoesIntoTheHomeFolder) {
    // What the user folder settings say when there is no desktop folder.
    writeFile("home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/\"\n");
    setKey("LaunchProg", "0");
    setKey("ReadMe", "");
    TSetupForm* form = startWizard();
    click(form->Forwardbutton);
    click(form->LicenceCheck);
    click(form->Forwardbutton);
    click(form->Forwardbutton);
    click(form->Forwardbutton);
    ASSERT_EQ(form->CurrentPage, TSetupForm::Finish);
    ASSERT_TRUE(form->DesktopCheck->isChecked());
    click(form->Forwardbutton);
    EXPECT_FALSE(QFileInfo::exists(home() + "/Vistrel Browser.desktop"));
    EXPECT_TRUE(platform::readTextLines(destination() + "/setup.log").filter(home() + "/Vistrel").isEmpty());
}

// The wizard installs only into an empty or new folder (or over this program's earlier install), and asks,
// naming them, before it writes over entries it did not make; No leaves them as they are.
TEST_F(SetupFormTest, AFolderOfTheUsersIsRefusedAndEntriesItDidNotMakeAreAskedAboutByName) {
    setKey("LaunchProg", "0");
    setKey("ReadMe", "");
    const QString documents = home() + "/Documents";
    writeFile("home/Documents/Vistrel", "the user's program");
    writeFile("home/Documents/Config.FEL", "the user's design");
    const QString others = menuFolder() + "/Uninstall.desktop";
    const QString mine = platform::desktopFolder() + "/Vistrel Browser.desktop";
    QDir().mkpath(menuFolder());
    QDir().mkpath(platform::desktopFolder());
    for (const QString& path : {others, mine}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not the setup's");
    }
    TSetupForm* form = startWizard();
    click(form->Forwardbutton);
    click(form->LicenceCheck);
    click(form->Forwardbutton);
    ASSERT_EQ(form->CurrentPage, TSetupForm::DestinationPage);
    auto browse = [form](const QString& folder) {
        QTimer::singleShot(0, form->FolderMan, [form, folder] {
            form->FolderMan->PathEdit->setText(folder);
            emit form->FolderMan->PathEdit->textEdited(folder);
            form->FolderMan->OKBut->click();
        });
        click(form->DestinationButton);
    };
    for (const QString& folder : {documents, home()}) {
        browse(folder);
        ASSERT_EQ(form->Destination, folder);
        DialogSeam::queueButton(platform::vbOK);
        click(form->Forwardbutton);
        EXPECT_EQ(form->CurrentPage, TSetupForm::DestinationPage);
        EXPECT_EQ(DialogSeam::lastShown().text,
                  "The folder \"" + folder +
                      "\" holds files that are not an earlier install of Vistrel Browser. Choose an empty or a new "
                      "folder.");
    }
    const QString dest = home() + "/Apps/Vistrel";
    QDir().mkpath(dest);
    browse(dest);
    click(form->Forwardbutton);
    ASSERT_EQ(form->CurrentPage, TSetupForm::FolderPage);
    DialogSeam::queueButton(platform::vbNo);
    click(form->Forwardbutton);
    ASSERT_EQ(form->CurrentPage, TSetupForm::Finish);
    EXPECT_EQ(DialogSeam::lastShown().text, "These files are there already and were not made by this setup:\n" +
                                                others + "\n" + mine +
                                                "\n\nReplace them? (No leaves them as they are.)");
    ASSERT_TRUE(form->DesktopCheck->isChecked());
    click(form->Forwardbutton);
    ASSERT_FALSE(form->isVisible());

    EXPECT_EQ(readFile(documents + "/Vistrel"), "the user's program");
    EXPECT_EQ(readFile(documents + "/Config.FEL"), "the user's design");
    EXPECT_EQ(QDir(documents).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"Config.FEL", "Vistrel"}));
    EXPECT_EQ(readFile(others), "not the setup's");
    EXPECT_EQ(readFile(mine), "not the setup's");
    EXPECT_TRUE(QFileInfo(dest + "/Vistrel").isFile());
    const QStringList log = platform::readTextLines(dest + "/setup.log");
    EXPECT_EQ(log.filter("LINK="), QStringList({"LINK=" + menuFolder() + "/Vistrel Browser.desktop"}));
    EXPECT_FALSE(log.contains("DIRECTORY=" + dest)) << "the folder was there before";
}

// A desktop folder below a link to a folder elsewhere: the wizard names the link and where it leads before it
// writes anything. No writes nothing at all and keeps the folder page; Yes installs through the link, the
// desktop entry made there, and logs the link so that the uninstall goes the same way.
TEST_F(SetupFormTest, ALinkOnTheWayIsAskedAboutByNameAndGoneThroughOnlyOnYes) {
    setKey("LaunchProg", "0");
    setKey("ReadMe", "");
    const QString elsewhere = tempPath("elsewhere");
    QDir().mkpath(elsewhere + "/a");
    ASSERT_TRUE(QFile::link(elsewhere + "/a", home() + "/a"));
    writeFile("home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/a/Desk\"\n");
    TSetupForm* form = startWizard();
    click(form->Forwardbutton);
    click(form->LicenceCheck);
    click(form->Forwardbutton);
    click(form->Forwardbutton);
    ASSERT_EQ(form->CurrentPage, TSetupForm::FolderPage);
    const QString question = "These folders are links to folders elsewhere and were not made by this setup:\n" +
                             home() + "/a -> " + elsewhere +
                             "/a\n\nInstall through them? Setup then puts there what it installs and records it, "
                             "so that Uninstall removes it. (No: Setup writes nothing.)";
    DialogSeam::queueButton(platform::vbNo);
    DialogSeam::queueButton(platform::vbOK);
    click(form->Forwardbutton);
    ASSERT_EQ(DialogSeam::shown().size(), 2);
    EXPECT_EQ(DialogSeam::shown().at(0).text, question);
    EXPECT_EQ(DialogSeam::lastShown().text, "Setup has written nothing: it does not install through \"" + home() +
                                                "/a\". Choose another folder, or cancel.");
    EXPECT_EQ(form->CurrentPage, TSetupForm::FolderPage);
    EXPECT_FALSE(QFileInfo::exists(destination()));
    EXPECT_FALSE(QFileInfo::exists(menuFolder()));
    EXPECT_EQ(QDir(elsewhere + "/a").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    DialogSeam::queueButton(platform::vbYes);
    click(form->Forwardbutton);
    ASSERT_EQ(form->CurrentPage, TSetupForm::Finish);
    EXPECT_EQ(DialogSeam::lastShown().text, question);
    click(form->Forwardbutton);
    ASSERT_FALSE(form->isVisible());
    const QString entry = home() + "/a/Desk/Vistrel Browser.desktop";
    EXPECT_TRUE(QFileInfo(elsewhere + "/a/Desk/Vistrel Browser.desktop").isFile());
    const QStringList log = platform::readTextLines(destination() + "/setup.log");
    EXPECT_TRUE(log.contains("LINK=" + entry)) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains("DIRECTORY=" + home() + "/a/Desk"));
    EXPECT_TRUE(log.contains("FOLDERLINK=" + home() + "/a/" + elsewhere + "/a"));
}

// Every file and folder below `folder`, by its path there.
QStringList treeOf(const QString& folder) {
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next().mid(folder.size() + 1);
    paths.sort();
    return paths;
}

// However the wizard is ended once it has begun to install (its close box while it copies, after a No that lets it
// go on; Cancel while it copies; the close box on the finish page instead of Next), what it installed is recorded
// as far as it went: the log lists everything it put in place, the uninstall entry names Uninstall, and Uninstall
// removes all of it.
TEST_F(SetupFormTest, HoweverTheWizardEndsWhatItInstalledIsRecordedAndUninstallRemovesIt) {
    const struct {
        const char* what;
        const char* firstAt;  // the file after whose copy the user acts first ("" on the finish page)
        const char* secondAt; // and again, after a No, the file after which the question is answered Yes
        bool cancelButton;
    } cases[] = {
        {"close box while it copies, No, then Yes", "Config.FEL", "licence.txt", false},
        {"Cancel while it copies", "Vistrel", "", true},
        {"close box on the finish page", "", "", false},
    };
    const QString stopQuestion = "Do you want to cancel setup?\nWhat Setup has installed so far is recorded, so that "
                                 "Uninstall can remove it.";
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetSetup();
        setKey("LaunchProg", "0");
        DialogSeam::reset();
        m_form = std::make_unique<TSetupForm>(makeSet("set" + QString::number(++n)));
        ASSERT_TRUE(m_form->Start());
        m_form->show();
        TSetupForm* form = m_form.get();
        const QString dest = destination();
        // The user acts between two files, as the window takes a click or its close box.
        QStringList copiedWhenAsked;
        auto act = [form, &c, dest, &copiedWhenAsked] {
            copiedWhenAsked << treeOf(dest).join(',');
            if (c.cancelButton)
                QTest::mouseClick(form->Cancelbutton, Qt::LeftButton, {}, form->Cancelbutton->rect().center());
            else
                form->windowHandle()->close();
        };
        const auto announce = form->Installer.OnCopyProgress;
        form->Installer.OnCopyProgress = [&, announce](const QString& entry, int percent) {
            announce(entry, percent);
            const QString bare = QFileInfo(QString(entry).replace('\\', '/')).fileName();
            if (bare == QLatin1String(c.firstAt) || bare == QLatin1String(c.secondAt))
                QTimer::singleShot(0, form, act);
        };
        click(form->Forwardbutton);
        click(form->LicenceCheck);
        click(form->Forwardbutton);
        click(form->Forwardbutton);
        ASSERT_EQ(form->CurrentPage, TSetupForm::FolderPage);
        if (*c.secondAt) {
            DialogSeam::queueButton(platform::vbNo);
            DialogSeam::queueButton(platform::vbYes);
        } else if (*c.firstAt) {
            DialogSeam::queueButton(platform::vbYes);
        }
        if (*c.firstAt)
            DialogSeam::queueButton(platform::vbOK);
        click(form->Forwardbutton);
        if (!*c.firstAt) {
            ASSERT_EQ(form->CurrentPage, TSetupForm::Finish);
            form->windowHandle()->close();
            EXPECT_TRUE(DialogSeam::shown().isEmpty()) << "nothing to ask on the finish page";
        } else {
            const QList<platform::ui::ShownDialog> shown = DialogSeam::shown();
            ASSERT_EQ(shown.size(), *c.secondAt ? 3 : 2);
            EXPECT_EQ(shown.first().text, stopQuestion);
            EXPECT_EQ(shown.last().text, "Setup was cancelled. What Setup installed into \"" + dest +
                                             "\" so far is recorded: \"" + dest + "/Uninstall\" removes it.");
            if (*c.secondAt) {
                EXPECT_EQ(copiedWhenAsked.size(), 2);
                EXPECT_NE(copiedWhenAsked.first(), copiedWhenAsked.last()) << "No went on copying";
            }
            EXPECT_FALSE(QFileInfo::exists(dest + "/readme.txt")) << "the copy stopped";
            // Uninstall's own entry was made with it, before anything else; no other entry of a stopped install.
            EXPECT_EQ(QDir(menuFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList({"Uninstall.desktop"}));
        }
        EXPECT_FALSE(form->isVisible());

        // Recorded: every file in the install folder is in the log, which the uninstall entry names.
        const QStringList log = platform::readTextLines(dest + "/setup.log");
        ASSERT_FALSE(log.isEmpty());
        EXPECT_EQ(log.mid(0, 3), QStringList({"SetupLOG", "NAME=Vistrel Browser", "KEY=Vistrel Browser"}));
        for (const QString& path : treeOf(dest)) {
            if (path == "setup.log")
                continue;
            EXPECT_TRUE(log.contains("COPYFILE=" + dest + '/' + path) || log.contains("DIRECTORY=" + dest + '/' + path))
                << path.toStdString();
        }
        EXPECT_FALSE(TSetupInstaller::InstallUnderWay(dest));
        const QString key = QString::fromLatin1(kUninstallKey) + "Vistrel Browser";
        EXPECT_EQ(platform::registry::readString(RegistryRoot::LocalMachine, key, "UninstallString", {}),
                  '"' + dest + "/Uninstall\"");

        // Uninstall, given the install folder as its first run gives it to its copy, removes all of it.
        DialogSeam::reset();
        DialogSeam::queueButton(platform::vbOK);
        {
            kit::TUninstallForm uninstall({'"' + dest + "/\""});
            EXPECT_EQ(uninstall.CompLabel->text(), "Uninstall completed.");
        }
        EXPECT_EQ(DialogSeam::shown().size(), 1) << DialogSeam::lastShown().text.toStdString();
        // The programs folder is the system's own and stays; nothing of the install is left in it.
        EXPECT_FALSE(QFileInfo::exists(dest)) << treeOf(kit::GetProgramFilesDir()).join(' ').toStdString();
        EXPECT_TRUE(treeOf(kit::GetProgramFilesDir()).isEmpty())
            << treeOf(kit::GetProgramFilesDir()).join(' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(menuFolder()));
        EXPECT_FALSE(QFileInfo::exists(platform::desktopFolder() + "/Vistrel Browser.desktop"));
        EXPECT_FALSE(platform::registry::keyExists(RegistryRoot::LocalMachine, key));
        m_form.reset();
    }
}

// A folder that takes no more than `bytes`, for as long as it lives: a tmpfs of that size mounted there where the
// test may mount one (as root), else every file this process writes kept from growing past `fileBytes` (its file
// size limit), as a full disk refuses what does not fit.
class SmallDisk {
public:
    SmallDisk(const QString& folder, qint64 bytes, qint64 fileBytes) : m_folder(QFile::encodeName(folder)) {
        QDir().mkpath(folder);
        const QByteArray size = "size=" + QByteArray::number(bytes);
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, size.constData()) == 0;
        if (m_mounted)
            return;
        ::getrlimit(RLIMIT_FSIZE, &m_limit);
        const rlimit small{rlim_t(fileBytes), m_limit.rlim_max};
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        m_limited = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~SmallDisk() { release(); }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    void release() {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
        if (m_limited) {
            ::setrlimit(RLIMIT_FSIZE, &m_limit);
            std::signal(SIGXFSZ, m_oldSignal);
        }
        m_mounted = m_limited = false;
    }
    bool works() const { return m_mounted || m_limited; }
    bool mounted() const { return m_mounted; }
    // What the system says for a file that does not fit.
    QString reason() const { return QString::fromLocal8Bit(strerror(m_mounted ? ENOSPC : EFBIG)); }

private:
    QByteArray m_folder;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_limit{};
    void (*m_oldSignal)(int) = SIG_DFL;
};

// A full disk where the install goes: at Uninstall's copy, the install stops, takes back what it wrote and says why;
// part way, every failure is named in a box whose list scrolls, and the install is offered to be taken back: Yes
// leaves nothing of it, No leaves what Uninstall removes whole. Never an entry that starts a program no Uninstall could
// remove.
TEST_F(SetupFormTest, AFullDiskLeavesNothingThatUninstallCannotRemove) {
    const struct {
        const char* what;
        int uninstallPadding;
        int bulkFiles;
        int bulkBytes;
        int answer;       // to the question whether to take the install back; 0 where none is asked
        qint64 fileBytes; // without a tmpfs: no file may grow past this
    } cases[] = {
        {"no room for Uninstall", 2 << 20, 0, 0, 0, 1 << 20},
        {"full part way, taken back", 0, 30, 100 << 10, platform::vbYes, 64 << 10},
        {"full part way, kept", 0, 30, 100 << 10, platform::vbNo, 64 << 10},
    };
    const QString key = QString::fromLatin1(kUninstallKey) + "Vistrel Browser";
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetSetup();
        setKey("LaunchProg", "0");
        DialogSeam::reset();
        m_uninstallPadding = c.uninstallPadding;
        m_bulkFiles = c.bulkFiles;
        m_bulkBytes = c.bulkBytes;
        for (int i = 0; i < c.bulkFiles; ++i)
            m_setup.insert(m_setup.indexOf("Addfile=Vistrel"), QStringLiteral("Addfile=Additional\\bulk%1.dat").arg(i));
        const QString disk = tempPath("disk" + QString::number(++n));
        ASSERT_TRUE(platform::registry::setString(
            RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", disk + "/"));
        const QString dest = disk + "/Vistrel";
        TSetupForm* form = startWizard("set" + QString::number(n));
        ASSERT_EQ(form->Destination, dest);
        SmallDisk full(disk, 1 << 20, c.fileBytes);
        ASSERT_TRUE(full.works());
        toFolderPage(form);
        ASSERT_FALSE(HasFatalFailure());
        if (c.answer != 0)
            DialogSeam::queueButton(c.answer);
        // What follows the answer: what was taken back, or (the log itself no longer fitting) why it could not
        // be written once more.
        DialogSeam::queueButton(platform::vbOK);
        click(form->Forwardbutton);
        waitWhileCopying(form);
        const QList<platform::ui::ShownDialog> shown = DialogSeam::shown();
        ASSERT_FALSE(shown.isEmpty());
        const QString said = shown.first().text;
        if (c.answer == 0) {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_TRUE(said.startsWith(dest + "/Uninstall (")) << said.toStdString();
            EXPECT_TRUE(said.contains(full.reason() +
                                      ")\nWithout Uninstall nothing could remove the install: Setup "
                                      "stops.\n\nSetup has removed what it had installed into \"" +
                                      dest + "\"."))
                << said.toStdString();
        } else {
            // Each failure by name, Uninstall not among them.
            EXPECT_EQ(shown.first().buttons, QList<int>({platform::vbYes, platform::vbNo}));
            int named = 0;
            for (int i = 0; i < c.bulkFiles; ++i)
                named += said.contains(dest + QStringLiteral("/Additional/bulk%1.dat (").arg(i)) ? 1 : 0;
            EXPECT_GE(named, 20) << said.toStdString();
            EXPECT_FALSE(said.contains(dest + "/Uninstall (")) << said.toStdString();
            EXPECT_EQ(said.count(QLatin1Char('\n')) >= named, true);
        }
        if (c.answer == platform::vbYes) {
            ASSERT_GE(shown.size(), 2);
            EXPECT_EQ(shown.at(1).text, "Setup has removed what it had installed into \"" + dest + "\".");
        }
        // An install kept is Uninstall's to remove: from its finish page the wizard is closed as it stands.
        m_form.reset();
        if (c.answer == platform::vbNo) {
            EXPECT_TRUE(platform::registry::keyExists(RegistryRoot::LocalMachine, key));
            DialogSeam::reset();
            DialogSeam::queueButton(platform::vbOK);
            kit::TUninstallForm uninstall({dest});
            EXPECT_EQ(uninstall.CompLabel->text(), "Uninstall completed.")
                << DialogSeam::lastShown().text.toStdString();
        }
        EXPECT_EQ(treeOf(disk), QStringList()) << treeOf(disk).join(' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(menuFolder()));
        EXPECT_FALSE(QFileInfo::exists(platform::desktopFolder() + "/Vistrel Browser.desktop"));
        EXPECT_FALSE(platform::registry::keyExists(RegistryRoot::LocalMachine, key));
        DialogSeam::reset();
        full.release();
    }
}

// Uninstall that cannot be put in place (its copy fails) stops the install at once: nothing could remove it, so no
// entry is made and the wizard takes back what this run wrote (the folders it made, its lock file, the log) and says
// why, leaving what it did not make: an install folder that was there, a file the user put into the folder it made
// (that folder named in its box), an uninstall entry of another install, as it was.
TEST_F(SetupFormTest, UninstallThatCannotBePutInPlaceStopsTheInstallWhichTakesBackWhatItWrote) {
    const struct {
        const char* what;
        bool folderThere; // the install folder was there, empty, before
        bool usersFile;   // the user puts a file into the folder the install made, while Uninstall is copied
        bool otherKey;    // an uninstall entry of that name, another install's, was there before
    } cases[] = {
        {"a new folder", false, false, false},
        {"the install folder was there, and another install's entry", true, false, true},
        {"the user's file in the folder the install made", false, true, false},
    };
    const QString key = QString::fromLatin1(kUninstallKey) + "Vistrel Browser";
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetSetup();
        setKey("LaunchProg", "0");
        DialogSeam::reset();
        const QString dest = destination();
        if (c.folderThere) {
            ASSERT_TRUE(QDir().mkpath(dest));
        }
        if (c.otherKey) {
            ASSERT_TRUE(
                platform::registry::setString(RegistryRoot::LocalMachine, key, "DisplayName", "Vistrel Browser"));
            ASSERT_TRUE(platform::registry::setString(RegistryRoot::LocalMachine, key, "UninstallString",
                                                      "\"/opt/elsewhere/Uninstall\""));
        }
        TSetupForm* form = startWizard("set" + QString::number(++n));
        // The set's Uninstall is gone from the unpacked set: its copy fails.
        ASSERT_TRUE(QFile::remove(form->WorkFolder + "Uninstall"));
        const auto announce = form->Installer.OnCopyProgress;
        QStringList copied;
        form->Installer.OnCopyProgress = [&, announce](const QString& entry, int percent) {
            announce(entry, percent);
            copied << entry;
            if (c.usersFile && entry == "Uninstall")
                writeFile(dest.mid(tempPath().size() + 1) + "/mine.txt", "the user's\n");
        };
        toFolderPage(form);
        ASSERT_FALSE(HasFatalFailure());
        DialogSeam::queueButton(platform::vbOK);
        click(form->Forwardbutton);
        waitWhileCopying(form);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(copied, QStringList({"Uninstall"})) << "nothing is copied after it";
        const QList<platform::ui::ShownDialog> shown = DialogSeam::shown();
        ASSERT_EQ(shown.size(), 1);
        const QString said = shown.first().text;
        EXPECT_TRUE(said.startsWith(dest + "/Uninstall (")) << said.toStdString();
        EXPECT_TRUE(said.contains(")\nWithout Uninstall nothing could remove the install: Setup stops.\n\nSetup has "
                                  "removed what it had installed into \"" +
                                  dest + "\""))
            << said.toStdString();
        EXPECT_TRUE(said.endsWith(c.usersFile ? " except the following, which you need to remove yourself:\n" + dest
                                              : QString(".")))
            << said.toStdString();

        QStringList left;
        if (c.folderThere || c.usersFile)
            left << "Vistrel";
        if (c.usersFile)
            left << "Vistrel/mine.txt";
        EXPECT_EQ(treeOf(QFileInfo(dest).absolutePath()).join(' ').toStdString(), left.join(' ').toStdString());
        EXPECT_FALSE(QFileInfo::exists(menuFolder()));
        EXPECT_FALSE(QFileInfo::exists(platform::desktopFolder() + "/Vistrel Browser.desktop"));
        EXPECT_EQ(platform::registry::keyExists(RegistryRoot::LocalMachine, key), c.otherKey);
        if (c.otherKey) {
            EXPECT_EQ(platform::registry::readString(RegistryRoot::LocalMachine, key, "UninstallString", {}),
                      "\"/opt/elsewhere/Uninstall\"");
            EXPECT_EQ(platform::registry::readString(RegistryRoot::LocalMachine, key, "InstallLocation", "-"), "-");
        }
        m_form.reset();
        platform::registry::deleteKey(RegistryRoot::LocalMachine, key);
        QDir(dest).removeRecursively();
    }
}

// On the finish page there is nothing to cancel or go back to: neither button is shown there, whether or not the
// set gives it a picture for a disabled button (without one it would look as if it could be pressed).
TEST_F(SetupFormTest, TheFinishPageShowsNoCancelNorBack) {
    for (const bool disabledPictures : {false, true}) {
        SCOPED_TRACE(disabledPictures ? "with disabled pictures" : "without disabled pictures");
        m_noDisabledPictures = !disabledPictures;
        setKey("LaunchProg", "0");
        m_form = std::make_unique<TSetupForm>(makeSet(disabledPictures ? "with" : "without"));
        ASSERT_TRUE(m_form->Start());
        m_form->show();
        TSetupForm* form = m_form.get();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        const QPoint cancel = form->Cancelbutton->mapTo(form, form->Cancelbutton->rect().center());
        const QPoint back = form->Backbutton->mapTo(form, form->Backbutton->rect().center());
        const QRgb buttonFace = qRgb(40, 90, 160);
        EXPECT_EQ(form->grab().toImage().pixel(cancel), buttonFace) << "Cancel shows before the finish page";
        EXPECT_EQ(form->grab().toImage().pixel(back), buttonFace) << "Back shows before the finish page";
        click(form->Forwardbutton);
        click(form->LicenceCheck);
        click(form->Forwardbutton);
        click(form->Forwardbutton);
        click(form->Forwardbutton);
        ASSERT_EQ(form->CurrentPage, TSetupForm::Finish);
        EXPECT_FALSE(form->Cancelbutton->isVisible());
        EXPECT_NE(form->grab().toImage().pixel(cancel), buttonFace);
        EXPECT_FALSE(form->Backbutton->isVisible());
        EXPECT_NE(form->grab().toImage().pixel(back), buttonFace);
        // Its key does nothing there either.
        QTest::keyClick(form, Qt::Key_Escape);
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(DialogSeam::shown().isEmpty());
        click(form->ReadMeCheck);
        click(form->Forwardbutton);
        EXPECT_FALSE(form->isVisible());
        m_form.reset();
        QDir(destination()).removeRecursively();
        QDir(menuFolder()).removeRecursively();
        QFile::remove(platform::desktopFolder() + "/Vistrel Browser.desktop");
        platform::registry::deleteKey(RegistryRoot::LocalMachine,
                                      QString::fromLatin1(kUninstallKey) + "Vistrel Browser");
    }
}

// A second Setup into the folder a first one is installing into says so, and neither writes into the other's
// install; once the first has finished, the second takes the folder as the earlier install it is. A lock file left
// by a Setup that was ended holds nobody off.
TEST_F(SetupFormTest, ASecondSetupIntoTheFolderOfOneUnderWaySaysSo) {
    setKey("LaunchProg", "0");
    TSetupForm* first = startWizard();
    std::unique_ptr<TSetupForm> second = std::make_unique<TSetupForm>(makeSet("second"));
    ASSERT_TRUE(second->Start());
    second->show();
    const QString dest = destination();
    const QString underWay = "Another Setup is installing into the folder \"" + dest +
                             "\" now. Wait until it has finished, or choose another folder.";
    const QString titleHeld = "Another Setup is installing Vistrel Browser into the folder \"" + dest +
                              "\" now. A program is installed once only: wait until that Setup has finished.";
    // The second reaches the destination page while the first copies.
    bool tried = false;
    const auto announce = first->Installer.OnCopyProgress;
    first->Installer.OnCopyProgress = [&, announce](const QString& entry, int percent) {
        announce(entry, percent);
        if (entry != "Vistrel")
            return;
        QTimer::singleShot(0, second.get(), [&] {
            click(second->Forwardbutton);
            click(second->LicenceCheck);
            click(second->Forwardbutton);
            ASSERT_EQ(second->CurrentPage, TSetupForm::DestinationPage);
            DialogSeam::queueButton(platform::vbOK);
            click(second->Forwardbutton);
            tried = true;
        });
    };
    click(first->Forwardbutton);
    click(first->LicenceCheck);
    click(first->Forwardbutton);
    click(first->Forwardbutton);
    click(first->Forwardbutton);
    ASSERT_TRUE(tried);
    EXPECT_EQ(DialogSeam::lastShown().text, titleHeld);
    EXPECT_EQ(second->CurrentPage, TSetupForm::DestinationPage);
    ASSERT_EQ(first->CurrentPage, TSetupForm::Finish);
    EXPECT_EQ(DialogSeam::shown().size(), 1);
    // Even past the page (the two pressing Next at once), the second writes nothing while the first holds the
    // folder.
    second->ShowPage(TSetupForm::FolderPage);
    const QByteArray log = readFile(dest + "/setup.log");
    DialogSeam::queueButton(platform::vbOK);
    second->ShowPage(TSetupForm::Copying);
    EXPECT_EQ(DialogSeam::lastShown().text, underWay);
    EXPECT_EQ(readFile(dest + "/setup.log"), log);
    EXPECT_FALSE(second->isVisible());

    click(first->ReadMeCheck);
    click(first->Forwardbutton);
    ASSERT_FALSE(first->isVisible());
    EXPECT_FALSE(TSetupInstaller::InstallUnderWay(dest));
    // What a Setup ended while it copied leaves: its lock file, with the id of a process gone, logged.
    writeFile(dest.mid(tempPath().size() + 1) + "/setup.lock", "999999999\n");
    QStringList lines = platform::readTextLines(dest + "/setup.log");
    lines.insert(3, "COPYFILE=" + dest + "/setup.lock");
    ASSERT_TRUE(platform::writeTextLines(dest + "/setup.log", lines));
    second = std::make_unique<TSetupForm>(makeSet("third"));
    ASSERT_TRUE(second->Start());
    second->show();
    click(second->Forwardbutton);
    click(second->LicenceCheck);
    click(second->Forwardbutton);
    click(second->Forwardbutton);
    ASSERT_EQ(second->CurrentPage, TSetupForm::FolderPage) << DialogSeam::lastShown().text.toStdString();
    click(second->Forwardbutton);
    ASSERT_EQ(second->CurrentPage, TSetupForm::Finish);
    click(second->ReadMeCheck);
    click(second->Forwardbutton);
    // The lock file stays with the install, logged once, held by nobody.
    EXPECT_FALSE(TSetupInstaller::InstallUnderWay(dest));
    EXPECT_EQ(platform::readTextLines(dest + "/setup.log").filter("setup.lock").size(), 1);
}

// Two Setups of one title at once: the one past its destination page first holds the title to its end, and the other,
// at its destination page, is refused in words naming the first's folder and writes nothing; once the first has
// finished, the other is asked whether to install over it, in its folder. One install, one uninstall entry, and
// Uninstall removes all of it.
TEST_F(SetupFormTest, TwoSetupsOfOneTitleInstallOneAtATime) {
    setKey("LaunchProg", "0");
    TSetupForm* first = startWizard();
    std::unique_ptr<TSetupForm> second = std::make_unique<TSetupForm>(makeSet("second"));
    ASSERT_TRUE(second->Start());
    second->show();
    // The first goes elsewhere, through Browse.
    const QString chosen = tempPath("Apps/Vistrel");
    QDir().mkpath(tempPath("Apps"));
    click(first->Forwardbutton);
    click(first->LicenceCheck);
    click(first->Forwardbutton);
    QTimer::singleShot(0, first->FolderMan, [&] {
        first->FolderMan->PathEdit->setText(chosen);
        emit first->FolderMan->PathEdit->textEdited(chosen);
        first->FolderMan->OKBut->click();
    });
    click(first->DestinationButton);
    ASSERT_EQ(first->Destination, chosen);
    click(first->Forwardbutton);
    ASSERT_EQ(first->CurrentPage, TSetupForm::FolderPage) << DialogSeam::lastShown().text.toStdString();

    click(second->Forwardbutton);
    click(second->LicenceCheck);
    click(second->Forwardbutton);
    DialogSeam::queueButton(platform::vbOK);
    click(second->Forwardbutton);
    EXPECT_EQ(DialogSeam::lastShown().text, "Another Setup is installing Vistrel Browser into the folder \"" + chosen +
                                                "\" now. A program is installed once only: wait until that Setup has "
                                                "finished.");
    EXPECT_EQ(second->CurrentPage, TSetupForm::DestinationPage);
    EXPECT_FALSE(QFileInfo::exists(destination()));

    click(first->Forwardbutton);
    ASSERT_EQ(first->CurrentPage, TSetupForm::Finish);
    // Still the first's while its finish page shows.
    DialogSeam::queueButton(platform::vbOK);
    click(second->Forwardbutton);
    EXPECT_EQ(second->CurrentPage, TSetupForm::DestinationPage);
    click(first->ReadMeCheck);
    click(first->Forwardbutton);
    ASSERT_FALSE(first->isVisible());

    DialogSeam::reset();
    DialogSeam::queueButton(platform::vbYes);
    click(second->Forwardbutton);
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith("Vistrel Browser is installed already in the folder \"" +
                                                        chosen + "\"."))
        << DialogSeam::lastShown().text.toStdString();
    ASSERT_EQ(second->CurrentPage, TSetupForm::FolderPage);
    EXPECT_EQ(second->Destination, chosen);
    click(second->Forwardbutton);
    ASSERT_EQ(second->CurrentPage, TSetupForm::Finish);
    click(second->ReadMeCheck);
    click(second->Forwardbutton);
    ASSERT_FALSE(second->isVisible());
    const QString key = QString::fromLatin1(kUninstallKey) + "Vistrel Browser";
    EXPECT_EQ(platform::registry::readString(RegistryRoot::LocalMachine, key, "UninstallString", {}),
              '"' + chosen + "/Uninstall\"");
    EXPECT_FALSE(QFileInfo::exists(destination()));

    DialogSeam::reset();
    DialogSeam::queueButton(platform::vbOK);
    {
        kit::TUninstallForm uninstall({'"' + chosen + "/\""});
        EXPECT_EQ(uninstall.CompLabel->text(), "Uninstall completed.");
    }
    EXPECT_FALSE(QFileInfo::exists(chosen));
    EXPECT_FALSE(QFileInfo::exists(menuFolder()));
    EXPECT_FALSE(QFileInfo::exists(platform::desktopFolder() + "/Vistrel Browser.desktop"));
    EXPECT_FALSE(platform::registry::keyExists(RegistryRoot::LocalMachine, key));
}

// A second install of a title installed elsewhere is told so, naming the first folder, before anything is written:
// Yes installs over the first, into its folder, so that one install has the entries and the uninstall entry, and
// Uninstall removes all of it; No stops and writes nothing.
TEST_F(SetupFormTest, ASecondInstallOfATitleInstalledElsewhereGoesOverTheFirstOrStops) {
    setKey("LaunchProg", "0");
    TSetupForm* form = startWizard();
    click(form->Forwardbutton);
    click(form->LicenceCheck);
    click(form->Forwardbutton);
    click(form->Forwardbutton);
    click(form->Forwardbutton);
    ASSERT_EQ(form->CurrentPage, TSetupForm::Finish);
    click(form->ReadMeCheck);
    click(form->Forwardbutton);
    ASSERT_FALSE(form->isVisible());
    const QString first = destination();
    const QString key = QString::fromLatin1(kUninstallKey) + "Vistrel Browser";
    const QByteArray firstLog = readFile(first + "/setup.log");
    ASSERT_FALSE(firstLog.isEmpty());
    const QString question = "Vistrel Browser is installed already in the folder \"" + first +
                             "\". A program is installed once only.\n\nInstall over it, into the folder \"" + first +
                             "\"? (No: Setup stops and writes nothing.)";

    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        DialogSeam::reset();
        m_form = std::make_unique<TSetupForm>(makeSet(yes ? "second" : "refused"));
        ASSERT_TRUE(m_form->Start());
        m_form->show();
        form = m_form.get();
        click(form->Forwardbutton);
        click(form->LicenceCheck);
        click(form->Forwardbutton);
        const QString second = tempPath(yes ? "second/Vistrel" : "refused/Vistrel");
        QDir().mkpath(QFileInfo(second).absolutePath());
        QTimer::singleShot(0, form->FolderMan, [&] {
            form->FolderMan->PathEdit->setText(second);
            emit form->FolderMan->PathEdit->textEdited(second);
            form->FolderMan->OKBut->click();
        });
        click(form->DestinationButton);
        ASSERT_EQ(form->Destination, second);
        DialogSeam::queueButton(yes ? platform::vbYes : platform::vbNo);
        click(form->Forwardbutton);
        ASSERT_EQ(DialogSeam::shown().size(), 1);
        EXPECT_EQ(DialogSeam::lastShown().text, question);
        EXPECT_FALSE(QFileInfo::exists(second)) << "nothing is written in the folder chosen";
        if (!yes) {
            EXPECT_FALSE(form->isVisible()) << "No stops";
            EXPECT_EQ(readFile(first + "/setup.log"), firstLog);
            EXPECT_EQ(platform::registry::readString(RegistryRoot::LocalMachine, key, "UninstallString", {}),
                      '"' + first + "/Uninstall\"");
            m_form.reset();
            continue;
        }
        EXPECT_EQ(form->Destination, first);
        EXPECT_EQ(form->DestinationText->text(), first);
        ASSERT_EQ(form->CurrentPage, TSetupForm::FolderPage);
        click(form->Forwardbutton);
        ASSERT_EQ(form->CurrentPage, TSetupForm::Finish);
        click(form->ReadMeCheck);
        click(form->Forwardbutton);
        EXPECT_FALSE(form->isVisible());
    }
    EXPECT_EQ(platform::registry::readString(RegistryRoot::LocalMachine, key, "UninstallString", {}),
              '"' + first + "/Uninstall\"");
    EXPECT_TRUE(readFile(menuFolder() + "/Vistrel Browser.desktop").contains(first.toUtf8() + "/Vistrel"));

    // One install, which Uninstall removes whole: nothing of the title is left.
    DialogSeam::reset();
    DialogSeam::queueButton(platform::vbOK);
    {
        kit::TUninstallForm uninstall({'"' + first + "/\""});
        EXPECT_EQ(uninstall.CompLabel->text(), "Uninstall completed.");
    }
    EXPECT_EQ(DialogSeam::shown().size(), 1) << DialogSeam::lastShown().text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(QFileInfo::exists(menuFolder()));
    EXPECT_FALSE(QFileInfo::exists(platform::desktopFolder() + "/Vistrel Browser.desktop"));
    EXPECT_FALSE(platform::registry::keyExists(RegistryRoot::LocalMachine, key));
}

// What a Setup killed before its first log leaves in a folder (its lock file, the log's temporary file) is found by
// the next Setup into that folder, which says so and completes the install; Uninstall then removes all it installed.
TEST_F(SetupFormTest, AnInstallKilledBeforeItsFirstLogIsCompletedByTheNextSetupInWords) {
    setKey("LaunchProg", "0");
    const QString dest = destination();
    const QString relative = dest.mid(tempPath().size() + 1);
    writeFile(relative + "/setup.lock", "999999999\n");
    writeFile(relative + "/.setup.log.999999999.k2j4", "SetupLOG\r\nNAME=Vistrel");
    TSetupForm* form = startWizard();
    click(form->Forwardbutton);
    click(form->LicenceCheck);
    click(form->Forwardbutton);
    DialogSeam::queueButton(platform::vbOK);
    click(form->Forwardbutton);
    ASSERT_EQ(form->CurrentPage, TSetupForm::FolderPage) << DialogSeam::lastShown().text.toStdString();
    ASSERT_EQ(DialogSeam::shown().size(), 1);
    EXPECT_EQ(DialogSeam::lastShown().text,
              "A Setup of Vistrel Browser into the folder \"" + dest +
                  "\" was ended before it had finished. Setup completes it now: what it had installed is replaced "
                  "and recorded, so that Uninstall removes all of it.");
    click(form->Forwardbutton);
    ASSERT_EQ(form->CurrentPage, TSetupForm::Finish);
    click(form->ReadMeCheck);
    click(form->Forwardbutton);
    EXPECT_FALSE(QFileInfo::exists(dest + "/.setup.log.999999999.k2j4"));
    const QStringList log = platform::readTextLines(dest + "/setup.log");
    for (const QString& path : treeOf(dest)) {
        if (path != "setup.log") {
            EXPECT_TRUE(log.contains("COPYFILE=" + dest + '/' + path) || log.contains("DIRECTORY=" + dest + '/' + path))
                << path.toStdString();
        }
    }
    DialogSeam::reset();
    DialogSeam::queueButton(platform::vbOK);
    {
        kit::TUninstallForm uninstall({'"' + dest + "/\""});
        EXPECT_EQ(uninstall.CompLabel->text(), "Uninstall completed.");
    }
    EXPECT_EQ(DialogSeam::shown().size(), 1) << DialogSeam::lastShown().text.toStdString();
    // The folder no record names as made by a Setup was there before: it stays, empty.
    EXPECT_TRUE(QFileInfo(dest).isDir());
    EXPECT_EQ(treeOf(dest), QStringList());
}

// The question whether to cancel is titled in the set's language.
TEST_F(SetupFormTest, TheCancelQuestionIsTitledInTheSetsLanguage) {
    for (const char* language : {"English", "German"}) {
        SCOPED_TRACE(language);
        resetSetup();
        setKey("Language", language);
        DialogSeam::reset();
        m_form = std::make_unique<TSetupForm>(makeSet(QStringLiteral("set-") + QLatin1String(language)));
        ASSERT_TRUE(m_form->Start());
        m_form->show();
        DialogSeam::queueButton(platform::vbNo);
        click(m_form->Cancelbutton);
        ASSERT_EQ(DialogSeam::shown().size(), 1);
        EXPECT_EQ(DialogSeam::lastShown().title, QLatin1String(language) == "German" ? "Bestätigen" : "Confirm");
        EXPECT_TRUE(m_form->isVisible());
        m_form.reset();
    }
}

// A German set speaks German to its end: a failure is said in German before the finish page, which then does not
// say the install succeeded, and the boxes' buttons read "Ja" and "Nein". Through the real boxes.
TEST_F(SetupFormTest, AGermanSetSaysAFailureInGermanBeforeTheFinishPageWithGermanButtons) {
    // The kernel's sysfs takes no file, whoever asks: a desktop folder where no entry can be made.
    if (!QFileInfo(QStringLiteral("/sys/kernel")).isDir())
        GTEST_SKIP() << "no sysfs";
    writeFile("home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"/sys/kernel\"\n");
    setKey("Language", "German");
    setKey("LaunchProg", "0");
    // A menu entry of the install's name that it did not make: the replace question.
    QDir().mkpath(menuFolder());
    QFile others(menuFolder() + "/Uninstall.desktop");
    ASSERT_TRUE(others.open(QIODevice::WriteOnly));
    others.write("not the setup's");
    others.close();

    // What each box showed, read from the real box when it shows.
    QStringList boxes;
    struct BoxReader : QObject {
        QStringList* boxes;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show) {
                if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                    QStringList captions;
                    for (QAbstractButton* button : box->buttons())
                        captions << button->text().remove('&');
                    *boxes << box->text() + " [" + captions.join('|') + ']';
                }
            }
            return false;
        }
    } reader;
    reader.boxes = &boxes;
    qApp->installEventFilter(&reader);
    DialogSeam::setMode(DialogSeam::Mode::DriveWidgets);

    TSetupForm* form = startWizard();
    click(form->Forwardbutton);
    click(form->LicenceCheck);
    click(form->Forwardbutton);
    click(form->Forwardbutton);
    ASSERT_EQ(form->CurrentPage, TSetupForm::FolderPage);
    DialogSeam::queueButton(platform::vbNo);
    DialogSeam::queueButton(platform::vbNo);
    click(form->Forwardbutton);
    qApp->removeEventFilter(&reader);
    ASSERT_EQ(form->CurrentPage, TSetupForm::Finish);
    ASSERT_EQ(boxes.size(), 2) << boxes.join('\n').toStdString();
    EXPECT_EQ(boxes.at(0), "Diese Dateien gibt es schon; Setup hat sie nicht angelegt:\n" + menuFolder() +
                               "/Uninstall.desktop\n\nErsetzen? (Nein lässt sie, wie sie sind.) [Ja|Nein]");
    // The reason in German too, the system's words included.
    EXPECT_TRUE(
        boxes.at(1).startsWith("Setup konnte Folgendes nicht installieren:\n/sys/kernel/Vistrel Browser.desktop "
                               "(Neben \"/sys/kernel/Vistrel Browser.desktop\" kann keine Datei angelegt "
                               "werden: "))
        << boxes.at(1).toStdString();
    EXPECT_TRUE(
        boxes.at(1).endsWith(")\n\nDie Installation zurücknehmen? Ja: Setup entfernt, was es installiert hat. "
                             "Nein: Was installiert ist, bleibt, und die Deinstallation entfernt es. [Ja|Nein]"))
        << boxes.at(1).toStdString();
    for (const int code : {EACCES, EPERM, EROFS, ENOENT})
        EXPECT_FALSE(boxes.at(1).contains(QString::fromLocal8Bit(strerror(code)))) << boxes.at(1).toStdString();
    // The desktop entry was never made: the log does not name it.
    EXPECT_FALSE(readFile(destination() + "/setup.log").contains("/sys/kernel"));
    EXPECT_EQ(form->FinishHead1->text(), "Setup unvollständig");
    EXPECT_EQ(form->FinshHead2->text(),
              "Vistrel Browser wurde nicht vollständig installiert. Klicken Sie 'Weiter' um das Setup zu beenden.");
    EXPECT_EQ(readFile(menuFolder() + "/Uninstall.desktop"), "not the setup's");
}

// A typed install folder is the folder it names: one spelled with "..", "." or doubled "/" is installed to, logged and
// entered as its plain path, so that its Uninstall removes all of it; a relative one, which would be taken from
// wherever Setup was started, is refused in words before anything is written.
TEST_F(SetupFormTest, ATypedInstallFolderIsItsPlainPathAndARelativeOneIsRefused) {
    setKey("LaunchProg", "0");
    const QString apps = tempPath("Apps");
    QDir().mkpath(apps + "/sub");
    const QString dest = apps + "/Vistrel";
    const QString key = QString::fromLatin1(kUninstallKey) + "Vistrel Browser";
    const auto toDestination = [](TSetupForm* form, const QString& typed) {
        click(form->Forwardbutton);
        click(form->LicenceCheck);
        click(form->Forwardbutton);
        QTimer::singleShot(0, form->FolderMan, [form, typed] {
            form->FolderMan->PathEdit->setText(typed);
            emit form->FolderMan->PathEdit->textEdited(typed);
            form->FolderMan->OKBut->click();
        });
        click(form->DestinationButton);
    };
    int round = 0;
    for (const QString& typed : {apps + "/sub/../Vistrel", apps + "//./Vistrel//"}) {
        SCOPED_TRACE(typed.toStdString());
        DialogSeam::reset();
        TSetupForm* form = startWizard(QString("set%1").arg(++round));
        toDestination(form, typed);
        EXPECT_EQ(form->Destination, dest);
        EXPECT_EQ(form->DestinationText->text(), dest);
        click(form->Forwardbutton);
        ASSERT_EQ(form->CurrentPage, TSetupForm::FolderPage) << DialogSeam::lastShown().text.toStdString();
        click(form->Forwardbutton);
        ASSERT_EQ(form->CurrentPage, TSetupForm::Finish) << DialogSeam::lastShown().text.toStdString();
        click(form->ReadMeCheck);
        click(form->Forwardbutton);
        m_form.reset();
        EXPECT_EQ(platform::registry::readString(RegistryRoot::LocalMachine, key, "UninstallString", {}),
                  '"' + dest + "/Uninstall\"");
        const QStringList log = platform::readTextLines(dest + "/setup.log");
        ASSERT_FALSE(log.isEmpty());
        for (const QString& line : log)
            EXPECT_FALSE(line.contains("/../") || line.contains("//") || line.contains("/./")) << line.toStdString();

        DialogSeam::reset();
        DialogSeam::queueButton(platform::vbOK);
        {
            kit::TUninstallForm uninstall({'"' + dest + "/\""});
            EXPECT_EQ(uninstall.CompLabel->text(), "Uninstall completed.");
            EXPECT_EQ(uninstall.MessageLabel->text(), "");
        }
        EXPECT_FALSE(QFileInfo::exists(dest));
        EXPECT_FALSE(QFileInfo::exists(menuFolder()));
        EXPECT_FALSE(QFileInfo::exists(platform::desktopFolder() + "/Vistrel Browser.desktop"));
        EXPECT_FALSE(platform::registry::keyExists(RegistryRoot::LocalMachine, key));
        EXPECT_TRUE(QFileInfo(apps + "/sub").isDir()) << "the user's folder on the typed way stays";
    }

    const QString started = tempPath("started here");
    QDir().mkpath(started);
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(started));
    DialogSeam::reset();
    TSetupForm* form = startWizard("relative");
    toDestination(form, "rel/Vistrel");
    DialogSeam::queueButton(platform::vbOK);
    click(form->Forwardbutton);
    EXPECT_EQ(form->CurrentPage, TSetupForm::DestinationPage);
    EXPECT_EQ(DialogSeam::lastShown().text,
              "The destination folder must be a full path, beginning with \"/\": \"rel/Vistrel\".");
    m_form.reset();
    QDir::setCurrent(before);
    EXPECT_TRUE(QDir(started).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_FALSE(platform::registry::keyExists(RegistryRoot::LocalMachine, key));
}

// A link (to an empty folder, say) or a file chosen as the install folder is named for what it is, in the set's
// language, and the wizard stays on its page.
TEST_F(SetupFormTest, ALinkOrAFileChosenAsTheInstallFolderIsRefusedForWhatItIs) {
    QDir().mkpath(tempPath("empty"));
    ASSERT_TRUE(QFile::link(tempPath("empty"), tempPath("link")));
    writeFile("file", "the user's");
    const struct {
        const char* language;
        QString folder;
        QString said;
    } cases[] = {
        {"English", tempPath("link"), "is a link, not a folder: nothing is written through it."},
        {"English", tempPath("file"), "is not a folder: Setup installs into an empty or new folder only."},
        {"German", tempPath("link"), "ist eine Verknüpfung, kein Ordner: Setup schreibt nichts durch sie."},
        {"German", tempPath("file"), "ist kein Ordner: Setup installiert nur in einen leeren oder neuen Ordner."},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString() + " " + c.language);
        setKey("Language", c.language);
        DialogSeam::reset();
        TSetupForm* form = startWizard(QString("set%1").arg(++round));
        click(form->Forwardbutton);
        click(form->LicenceCheck);
        click(form->Forwardbutton);
        ASSERT_EQ(form->CurrentPage, TSetupForm::DestinationPage);
        const QString folder = c.folder;
        QTimer::singleShot(0, form->FolderMan, [form, folder] {
            form->FolderMan->PathEdit->setText(folder);
            emit form->FolderMan->PathEdit->textEdited(folder);
            form->FolderMan->OKBut->click();
        });
        click(form->DestinationButton);
        DialogSeam::queueButton(platform::vbOK);
        click(form->Forwardbutton);
        EXPECT_EQ(form->CurrentPage, TSetupForm::DestinationPage);
        EXPECT_EQ(DialogSeam::lastShown().text, '"' + c.folder + "\" " + c.said);
        m_form.reset();
    }
    EXPECT_TRUE(QDir(tempPath("empty")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_EQ(readFile(tempPath("file")), "the user's");
}

// A second Setup into an earlier install's folder that fails part way and is taken back leaves the earlier install as
// it was, its menu and desktop entries included, and says that it stays and what removes it, never that the folder
// holds nothing more of the program.
TEST_F(SetupFormTest, ASecondSetupTakenBackLeavesTheEarlierInstallAndSaysSo) {
    setKey("LaunchProg", "0");
    TSetupForm* form = startWizard();
    toFolderPage(form);
    click(form->Forwardbutton);
    ASSERT_EQ(form->CurrentPage, TSetupForm::Finish) << DialogSeam::lastShown().text.toStdString();
    click(form->ReadMeCheck);
    click(form->Forwardbutton);
    m_form.reset();
    const QString dest = destination();
    const QStringList entries = QDir(menuFolder()).entryList(QDir::Files);
    ASSERT_EQ(entries.size(), 3);
    const QString desktopEntry = platform::desktopFolder() + "/Vistrel Browser.desktop";
    ASSERT_TRUE(QFileInfo(desktopEntry).isFile());

    // The second set names a file it lacks: its copy fails.
    m_setup.insert(m_setup.indexOf("Addfile=Vistrel"), "Addfile=Additional\\missing.dat");
    DialogSeam::reset();
    form = startWizard("second");
    toFolderPage(form);
    DialogSeam::queueButton(platform::vbYes); // take it back
    DialogSeam::queueButton(platform::vbOK);
    click(form->Forwardbutton);
    const auto shown = DialogSeam::shown();
    ASSERT_EQ(shown.size(), 2) << DialogSeam::lastShown().text.toStdString();
    EXPECT_TRUE(
        shown.at(0).text.startsWith("Setup could not install the following:\n" + dest + "/Additional/missing.dat"))
        << shown.at(0).text.toStdString();
    EXPECT_EQ(shown.at(1).text, "Setup has removed what it had installed into \"" + dest +
                                    "\". The earlier install there stays: \"" + dest + "/Uninstall\" removes it.");
    m_form.reset();
    EXPECT_EQ(QDir(menuFolder()).entryList(QDir::Files), entries);
    EXPECT_TRUE(QFileInfo(desktopEntry).isFile());

    DialogSeam::reset();
    DialogSeam::queueButton(platform::vbOK);
    {
        kit::TUninstallForm uninstall({'"' + dest + "/\""});
        EXPECT_EQ(uninstall.CompLabel->text(), "Uninstall completed.");
    }
    EXPECT_FALSE(QFileInfo::exists(dest));
    EXPECT_FALSE(QFileInfo::exists(menuFolder()));
    EXPECT_FALSE(QFileInfo::exists(desktopEntry));
}

} // namespace
