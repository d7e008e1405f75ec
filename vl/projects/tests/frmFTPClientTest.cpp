/*
 * Drives a real FTP client window, pressing its buttons and calling its handlers, and checks what
 * the user sees, what is stored in the registry and what ends up on a loopback server. The base
 * fixture supplies the project outline a window is built from; a derived one adds the server and
 * the helpers that log on, start an upload and wait for it. Message boxes go through the dialog
 * seam: a test queues the answer and notes the number of boxes shown before it acts, then
 * compares. Uploads run on after the click returns, so tests pump the event loop until the window
 * or the server's folder shows the awaited state. The profile's stored upload list, the noted
 * leftovers and the server's folder are the state shared between windows, sessions and loop
 * passes.
 */
#include "vl/projects/frmFTPClient.h"

#include "platform/EventLoop.h"
#include "platform/Registry.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ListView.h"
#include "platform/ui/OutlineGrid.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/TreeView.h"
#include "tests/support/FtpLeftovers.h"
#include "tests/support/LocalServer.h"
#include "tests/support/LoopbackFtp.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/QtPrintTo.h"
#include "vl/foundation/RegistryAPI.h"
#include "vl/foundation/clsPreference.h"
#include "vl/net/FTPRemoteSite.h"
#include "vl/net/frmFTPLogin.h"
#include "vl/projects/clsProfile.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <functional>

using namespace vl;
namespace ui = platform::ui;

namespace {

// The fallback "<missing>" keeps a value that was never written distinguishable from one stored as
// an empty string.
QString registryValue(const QString& name) {
    return RegistryAPI::GetRegistryString(RegistryAPI::HKEY_CURRENT_USER, clsPreference::PreferenceKey(), name,
                                          "<missing>");
}

// Holds the outline the windows read their projects from: one project, Shop, with the profiles
// Main and Blog. Windows declared in a test body are destroyed before this fixture, so the grid
// they point to outlives them.
class frmFTPClientTest : public orvel::test::OrvelTest {
protected:
    ui::OutlineGrid grid;

    void SetUp() override {
        OrvelTest::SetUp();
        grid.setCols(2);
        // A tab separates the columns: "Shop\t" fills the first, "\tMain" leaves it empty and
        // fills the second. The row data names the parent, "Root" for a project and the project's
        // name for a profile, and its index must follow the order in which the rows are added.
        grid.addItem("Shop\t");
        grid.setRowData(0, "Root");
        grid.addItem("\tMain");
        grid.setRowData(1, "Shop");
        grid.addItem("\tBlog");
        grid.setRowData(2, "Shop");
    }

    static int tw(int pixels) { return ui::pixelsToTwips(pixels); }
};

TEST_F(frmFTPClientTest, LayoutFollowsTheWindowSize) {
    frmFTPClient window(&grid);
    window.show();
    window.resize(600, 500);
    // The layout is run directly, so the sizes below do not depend on when the resize event
    // arrives.
    window.Resize();
    const int W = tw(600), H = tw(500);
    const QWidget* spl = window.picSpliter;
    // Each formula in twips, compared in whole pixels.
    const auto px = [](int twips) { return ui::twipsToPixels(twips); };
    // With 15 twips to a pixel, 600 px are 9000 twips, so the splitter belongs at 9000 / 2 + 200 =
    // 4700 twips, which is 313 px. Its height is 7500 - 2300 = 5200 twips, about 346 px.
    EXPECT_EQ(spl->x(), px(W / 2 + 200));
    EXPECT_EQ(spl->height(), px(H - 2300));
    EXPECT_EQ(spl->y(), window.fraLocal->y());
    // From here on each expectation starts from the real pixel size of a neighbour or parent,
    // turned back into twips, so the rounding of every earlier step is carried along. A splitter
    // at 313 px counts as 4695 twips, and 4695 - 430 = 4265 twips gives the local frame about 284
    // px. Computing straight from W could be a pixel off.
    EXPECT_EQ(window.fraLocal->width(), px(tw(spl->x()) - 430));
    EXPECT_EQ(window.fraLocal->height(), px(tw(spl->height()) - 50));
    EXPECT_EQ(window.SSTab1->width(), px(tw(window.fraLocal->width()) - 180));
    EXPECT_EQ(window.SSTab1->height(), px(tw(window.fraLocal->height()) - 400));
    EXPECT_EQ(window.fraUploadFile->width(), px(tw(window.SSTab1->width()) - 100));
    EXPECT_EQ(window.fraUploadFile->height(), px(tw(window.SSTab1->height()) - 450));
    EXPECT_EQ(window.picCombo->width(), px(tw(window.fraUploadFile->width()) - 100));
    EXPECT_EQ(window.lvwUploadFiles->width(), px(tw(window.picCombo->width()) + 40));
    EXPECT_EQ(window.lvwUploadFiles->height(),
              px(tw(window.fraUploadFile->height()) - tw(window.picCombo->height()) - 150));
    EXPECT_EQ(window.lsvDirs->width(), px(tw(window.picCombo->width()) + 40));
    EXPECT_EQ(window.lsvDirs->height(), window.lvwUploadFiles->height());
    // Column widths are kept in twips, unlike the widget sizes around them, so this one is
    // compared without converting to pixels.
    EXPECT_EQ(window.lsvDirs->columnHeaders().item(1)->width(), tw(window.lsvDirs->width()) / 2);
    EXPECT_EQ(window.cmdSendFile->x(), px(tw(window.fraLocal->x() + window.fraLocal->width()) + 50));
    EXPECT_EQ(window.fraRemote->x(), px(tw(spl->x()) + 50));
    EXPECT_EQ(window.fraRemote->width(), px(W - tw(window.fraRemote->x()) - 200));
    EXPECT_EQ(window.lsvRemote->width(), px(tw(window.fraRemote->width()) - tw(window.lsvRemote->x()) - 100));
    EXPECT_EQ(window.txtRemotePath->width(), window.lsvRemote->width());
    EXPECT_EQ(window.lstLog->y(), spl->y() + spl->height());
    EXPECT_EQ(window.lstLog->width(), px(W - 200));

    // The send button reaches to the remote frame; the frame's border does not cover it.
    for (const QPoint inside : {QPoint(1, window.cmdSendFile->height() / 2),
                                QPoint(window.cmdSendFile->width() - 2, window.cmdSendFile->height() / 2)})
        EXPECT_EQ(window.childAt(window.cmdSendFile->mapTo(&window, inside)), window.cmdSendFile);

    // A window too small for its parts keeps a usable layout rather than failing.
    window.resize(60, 60);
    // 60 px are only 900 twips, so the splitter's height formula gives 900 - 2300, well below
    // zero, and the chain of widths inside the local frame runs out as well. The layout must cope
    // with such negative results.
    window.Resize();
    EXPECT_GE(window.fraLocal->width(), 0);
}

TEST_F(frmFTPClientTest, LocalFolderSizesAndRegistryValues) {
    writeFile("local/small.txt", QByteArray(100, 'a'));
    writeFile("local/page.htm", QByteArray(3 * 1024 + 5, 'b'));
    QDir().mkpath(tempPath("local/sub"));
    {
        // The first window lives in its own block because closing it is what stores the folder and
        // the profile; the second window has to be built after that to read them back.
        frmFTPClient window(&grid);
        // First opening: the program folder and the first profile.
        EXPECT_EQ(window.lblCombo->text(), "Shop\\Main");
        window.txtFolder->setText(tempPath("local"));
        window.addDirs(window.txtFolder->text());
        const ui::ListItems& items = window.lsvDirs->listItems();
        // The four rows are the parent entry, the subfolder and the two files. Folders come first
        // and carry a leading space in their text, while files are looked up by their full path.
        ASSERT_EQ(items.count(), 4);
        EXPECT_EQ(items.item(1)->text(), " ..");
        EXPECT_EQ(items.item(2)->text(), " sub");
        EXPECT_EQ(items.item(2)->subItem(1), "Folder");
        const ui::ListItem* page = items.find(tempPath("local/page.htm"));
        ASSERT_TRUE(page);
        EXPECT_EQ(page->subItem(1), "HTML File");
        // 3 * 1024 + 5 = 3077 bytes are shown as 3KB, so the odd five bytes do not round up to 4,
        // yet the 100-byte file is shown as 1KB and not as 0. The leading space belongs to the
        // expected text.
        EXPECT_EQ(page->subItem(2), " 3KB");
        EXPECT_EQ(items.find(tempPath("local/small.txt"))->subItem(2), "1KB");
        // A profile's node key is the project and profile names run together, "ShopBlog", whereas
        // the label shows them with a backslash between. The key is what gets stored on closing.
        window.chooseNode(window.tvwCombo->nodes().find("ShopBlog"));
        window.close();
    }
    // The folder was typed without a final slash; it is stored with one, and the next window shows
    // it that way.
    EXPECT_EQ(registryValue("FTPLocalFolder"), tempPath("local") + "/");
    EXPECT_EQ(registryValue("FTPUpload"), "ShopBlog");

    frmFTPClient again(&grid);
    EXPECT_EQ(again.txtFolder->text(), tempPath("local") + "/");
    EXPECT_EQ(again.lblCombo->text(), "Shop\\Blog");
    // A project shows its profiles.
    again.chooseNode(again.tvwCombo->nodes().find("Shop"));
    // With a project node chosen, the upload list holds a row for each of its profiles in place of
    // queued files.
    ASSERT_EQ(again.lvwUploadFiles->listItems().count(), 2);
    EXPECT_EQ(again.lvwUploadFiles->listItems().item(1)->subItem(1), "Profile");
}

TEST_F(frmFTPClientTest, DeleteKeySelectsTheNextEntryAndSavesTheList) {
    clsProfile profile;
    profile.Project = "Shop";
    profile.WebSite = "Main";
    NameCollection files;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) {
        const QString path = writeFile(QStringLiteral("up/%1").arg(name), "x");
        // The path is passed as both arguments, which lets the tests look an entry up by its path
        // and also read the path back when they walk through the collection.
        files.add(path, path);
    }
    // This file is never written, so the stored list has six entries and the window shows five.
    files.add(tempPath("up/gone.txt"), tempPath("up/gone.txt"));
    profile.SaveFTPupLoad(files);

    frmFTPClient window(&grid);
    ui::ListItems& items = window.lvwUploadFiles->listItems();
    ASSERT_EQ(items.count(), 5); // the missing file is not shown
    EXPECT_EQ(items.item(1)->subItem(2), "1Kb");
    // Rows count from 1, so this is d.txt. Once it is removed, e.txt moves up from row 5 to row 4
    // and must be the selected one, so that pressing Delete again carries on down the list.
    items.item(4)->setSelected(true);
    window.DeleteUploadFiles();
    ASSERT_EQ(items.count(), 4);
    EXPECT_TRUE(items.item(4)->selected());
    EXPECT_EQ(items.item(4)->text(), tempPath("up/e.txt"));
    const NameCollection stored = profile.LoadFTPupLoad();
    // Left are a, b, c and e. Deleting a row also drops the entry whose file is missing, whereas
    // an entry of that kind survives the removal that follows an upload.
    EXPECT_EQ(stored.count(), 4);
    EXPECT_FALSE(stored.contains(tempPath("up/d.txt")));
    EXPECT_FALSE(stored.contains(tempPath("up/gone.txt")));
}

// Adds a running FTP server whose root is a folder in the test's temporary directory, so a remote
// path "/x" can be checked on disk as home + "/x".
class frmFTPClientUploadTest : public frmFTPClientTest {
protected:
    orvel::test::LocalServer server;
    QString home;

    void SetUp() override {
        frmFTPClientTest::SetUp();
        home = tempPath("ftphome");
        // The www folder exists before the server starts, so even an otherwise empty root gives a
        // listing with the two rows that connect() waits for.
        QDir().mkpath(home + "/www");
        // A fatal assertion inside a helper only returns from that helper. This wrapper also ends
        // SetUp, so no test goes on without a server.
        ASSERT_NO_FATAL_FAILURE(orvel::test::startFtpServerWithAccount(server, home));
    }

    // Connects through the account dialog and waits for the first listing.
    void connect(frmFTPClient& window) {
        // The timer is armed before the click because Connect opens a modal dialog; the dialog's
        // own event loop then fires the timer, which presses the button. If another modal window
        // is active, or none, nothing is pressed and the wait for the logon fails.
        QTimer::singleShot(100, [] {
            if (auto* dialog = qobject_cast<frmFTPLogin*>(QApplication::activeModalWidget()))
                dialog->cmdConnect->click();
        });
        // The list of an earlier session does not count.
        window.lsvRemote->listItems().clear();
        window.tlbFTP->clickByKey("Connect");
        // Connect must be grey as soon as the dialog is done, before the server has accepted the
        // logon, so that a second logon cannot be started meanwhile.
        EXPECT_FALSE(window.tlbFTP->isButtonEnabled("Connect"));
        ASSERT_TRUE(platform::waitUntil([&] { return window.client().isLoggedOn(); }, 30000));
        EXPECT_FALSE(window.tlbFTP->isButtonEnabled("Connect"));
        EXPECT_TRUE(window.tlbFTP->isButtonEnabled("Disconnect"));
        // The logon is complete before the first listing arrives. Returning only after the listing
        // gives the tests a filled remote list and an idle connection.
        ASSERT_TRUE(platform::waitUntil([&] { return window.lsvRemote->listItems().count() >= 2; }, 30000));
    }

    // Waits for the next box after the `shown` ones.
    static bool boxAfter(int shown) {
        return platform::waitUntil([&] { return ui::DialogSeam::shown().size() > shown; }, 60000);
    }

    // Starts the server again on its port with `options` (its transfers slowed, its deletes refused, ...).
    void restartServer(const QStringList& options) {
        const quint16 port = server.port();
        server.stop();
        ASSERT_TRUE(
            server.start("/usr/bin/python3",
                         QStringList{QStringLiteral(ORVEL_TEST_DATA_DIR "/../../../net/tests/data/ftp_server.py"),
                                     "{port}", home, "user", "secret"} +
                             options,
                         port))
            << server.errorString().toStdString();
    }

    // Comparing digests keeps a failure message short where the contents themselves would fill the
    // output.
    static QByteArray md5(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Md5); }

    // The profile the window chooses first.
    static clsProfile mainProfile() {
        clsProfile profile;
        profile.Project = "Shop";
        profile.WebSite = "Main";
        return profile;
    }
    // Queues `paths` in the chosen profile's upload list, for a window opened after.
    static void queueInProfile(const QStringList& paths) {
        NameCollection queued;
        for (const QString& path : paths)
            queued.add(path, path);
        mainProfile().SaveFTPupLoad(queued);
    }
    // Sends the first queued file; `onSending` runs once its bytes start to go.
    static void startUpload(frmFTPClient& window, const std::function<void()>& onSending) {
        // This object is the context of the connection, so deleting it ends the connection, and as
        // a child of the window it cannot outlive it. It goes by deleteLater() because the slot is
        // still running on its behalf at that point.
        auto* once = new QObject(&window);
        QObject::connect(&window.client(), &FTPClient::message, once, [once, onSending](const QString& text) {
            if (text.startsWith("Sending ")) {
                once->deleteLater();
                // The delay lets the client return from its signal and put some bytes on the wire,
                // so `onSending` acts from the event loop on an upload under way and not from
                // inside the client's own call.
                QTimer::singleShot(200, onSending);
            }
        });
        window.lvwUploadFiles->listItems().item(1)->setSelected(true);
        // The click returns while the upload is still running, which is why the send button can be
        // checked as disabled on the next line and why callers wait for the end themselves.
        window.cmdSendFile_Click();
        EXPECT_FALSE(window.cmdSendFile->isEnabled()) << "a second upload can start during the first";
    }
    // Shows `window`, connects it as connect() does and gathers its client's messages and raw replies in `log`.
    void connectLogging(frmFTPClient& window, QStringList& log) {
        window.show();
        ASSERT_NO_FATAL_FAILURE(connect(window));
        // These connections have no context object and write to `log` by reference, so the log
        // must outlive the window. Callers declare it before the window, which makes it the later
        // of the two to be destroyed.
        QObject::connect(&window.client(), &FTPClient::message, [&log](const QString& text) { log << text; });
        QObject::connect(&window.client(), &FTPClient::rawMessage, [&log](const QString& text) { log << text; });
    }
    // Gathers the lines of the window's own log for failure messages.
    static std::string logOf(const frmFTPClient& window) {
        QStringList lines;
        for (int i = 0; i < window.lstLog->count(); ++i)
            lines << window.lstLog->item(i)->text();
        return lines.join('\n').toStdString();
    }
    // The parts of uploads on the server.
    QStringList partsOnServer() const { return QDir(home).entryList({"*.part"}, QDir::Files); }
};

TEST_F(frmFTPClientUploadTest, UploadsTheProfilesQueuedFiles) {
    // 7919 is odd, so any 256 bytes in a row hold every byte value once, line ends and zeros
    // included: byte 0 is 0, byte 1 is 7919 % 256 = 239. A transfer that altered line ends or
    // stopped at a zero would change the digest.
    QByteArray big(40000, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char((i * 7919) % 256);
    const QStringList paths = {writeFile("site/index.htm", "<html>hi</html>"), writeFile("site/logo.gif", big),
                               writeFile("site/notes.txt", "n\r\n")};
    clsProfile profile = mainProfile();
    queueInProfile(paths);

    frmFTPClient window(&grid);
    window.show();
    connect(window);
    EXPECT_EQ(window.client().gszRemotePath, "/");
    EXPECT_TRUE(window.lsvRemote->listItems().contains("/www"));

    for (int i = 1; i <= window.lvwUploadFiles->listItems().count(); ++i)
        window.lvwUploadFiles->listItems().item(i)->setSelected(true);
    window.cmdSendFile_Click();
    // The profile box is disabled for the length of a run and enabled again at its end. It has to
    // be seen disabled first, otherwise the wait below could succeed before the run had begun.
    EXPECT_FALSE(window.picCombo->isEnabled());
    ASSERT_TRUE(platform::waitUntil([&] { return window.picCombo->isEnabled(); }, 30000));
    for (const QString& p : paths)
        EXPECT_EQ(md5(readFile(home + "/" + QFileInfo(p).fileName())), md5(readFile(p))) << p.toStdString();
    EXPECT_EQ(window.lvwUploadFiles->listItems().count(), 0);
    EXPECT_EQ(profile.LoadFTPupLoad().count(), 0);
    // logo.gif was not on the server at the logon, so finding its row here shows that the run
    // lists the folder again once the files are up.
    EXPECT_TRUE(window.lsvRemote->listItems().contains("/logo.gif"));
}

TEST_F(frmFTPClientUploadTest, ARefusedFileIsNamedAndTheListStays) {
    const QStringList paths = {writeFile("site/a.htm", "a"), writeFile("site/b.htm", "b"),
                               writeFile("site/refuse.htm", "c")};
    clsProfile profile = mainProfile();
    queueInProfile(paths);

    frmFTPClient window(&grid);
    window.show();
    connect(window);
    for (int i = 1; i <= window.lvwUploadFiles->listItems().count(); ++i)
        window.lvwUploadFiles->listItems().item(i)->setSelected(true);
    // The answer is queued before the run starts, since the box comes up while the test is inside
    // a wait and nobody is there to press OK.
    ui::DialogSeam::queueButton(platform::vbOK);
    const int shown = ui::DialogSeam::shown().size();
    window.cmdSendFile_Click();
    ASSERT_TRUE(platform::waitUntil([&] { return window.picCombo->isEnabled(); }, 30000));
    ASSERT_TRUE(boxAfter(shown));
    // The user is told which file was not sent, and why.
    EXPECT_EQ(ui::DialogSeam::lastShown().text,
              "The file \"refuse.htm\" was not sent: the server answered \"550 Refused by the test server.\".")
        << ui::DialogSeam::lastShown().text.toStdString();
    EXPECT_EQ(ui::DialogSeam::lastShown().title, "FTP Client");
    EXPECT_TRUE(QFile::exists(home + "/a.htm"));
    EXPECT_TRUE(QFile::exists(home + "/b.htm"));
    EXPECT_FALSE(QFile::exists(home + "/refuse.htm"));
    EXPECT_TRUE(window.cmdSendFile->isEnabled());
    // The list changes only after a run in which every file was sent.
    EXPECT_EQ(profile.LoadFTPupLoad().count(), 3);
    EXPECT_TRUE(profile.LoadFTPupLoad().contains(paths[2]));
}

// A cut that leaves a part on the server says so in its box, naming the part as it lies on the server.
TEST_F(frmFTPClientUploadTest, ACutSaysThePartLeftOnTheServer) {
    // Kept here because the box names the port, and by then the server has been stopped.
    const quint16 port = server.port();
    // The slowed server and a file of 2,100,000 bytes keep the transfer going well past the 300 ms
    // after which the server is stopped.
    ASSERT_NO_FATAL_FAILURE(restartServer({"--throttle=65536"}));
    const QString local = writeFile("site/big.html", QByteArray(2100000, 'x'));
    queueInProfile({local});

    frmFTPClient window(&grid);
    window.show();
    connect(window);
    QObject::connect(&window.client(), &FTPClient::message, [&](const QString& text) {
        if (text.startsWith("Sending "))
            QTimer::singleShot(300, [&] { server.stop(); });
    });
    window.lvwUploadFiles->listItems().item(1)->setSelected(true);
    ui::DialogSeam::queueButton(platform::vbOK);
    const int shown = ui::DialogSeam::shown().size();
    window.cmdSendFile_Click();
    ASSERT_TRUE(platform::waitUntil([&] { return window.picCombo->isEnabled(); }, 60000));
    ASSERT_TRUE(boxAfter(shown));
    const QString text = ui::DialogSeam::lastShown().text;
    // An upload travels under a name made of the file's own name, a middle piece that varies and
    // ".part". Exactly one such file must be there, and its real name is then looked for in the
    // box.
    const QStringList parts = QDir(home).entryList({"big.html.*.part"}, QDir::Files);
    ASSERT_EQ(parts.size(), 1);
    EXPECT_TRUE(text.startsWith("The file \"big.html\" was not sent: ")) << text.toStdString();
    // arg() fills the lowest numbered marker still left, so the port takes %1 although it stands
    // later in the sentence, and the part's name takes %2.
    EXPECT_TRUE(text.endsWith(QStringLiteral(" Its part \"/%2\" stayed on the server and will be deleted "
                                             "at the next logon to user@127.0.0.1:%1.")
                                  .arg(port)
                                  .arg(parts[0])))
        << text.toStdString();
    // The cut bytes lie under the part's name alone; nothing incomplete may appear under the
    // file's final name.
    EXPECT_FALSE(QFile::exists(home + "/big.html"));
}

// A part noted for deletion that the server refuses to delete, or whose DELE it leaves unanswered, is named with
// its account in a box after the logon, which goes on; the part stays on the server and noted unless the user
// answers Yes, which is not the default.
TEST_F(frmFTPClientUploadTest, APartTheLogonCouldNotDeleteIsNamedAfterTheLogon) {
    // Both cases must end the same way and differ only in the reason shown: a delete answered with
    // an error, and a delete that gets no answer at all.
    const struct {
        const char* name;
        const char* option;
        const char* why;
    } cases[] = {
        {"refused", "--no-delete", "the server answered \"550 Not enough privileges.\""},
        {"never answered", "--silent-dele", "the server did not answer its DELE in time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const quint16 port = server.port();
        ASSERT_NO_FATAL_FAILURE(restartServer({c.option}));
        writeFile("ftphome/www/big.html.part", "a cut upload's first bytes");
        const QString account = QStringLiteral("user@127.0.0.1:%1").arg(port);
        // Notes the part by hand, as if an earlier session had been cut: a subkey under
        // FTPLeftovers with the account and the remote path. The account must be spelled as the
        // logon will spell it, port included, to be matched.
        const QString record = clsPreference::PreferenceKey() + "\\FTPLeftovers\\noted";
        RegistryAPI::SetRegistryValue(RegistryAPI::HKEY_CURRENT_USER, record, "Account", RegistryAPI::REG_SZ, account);
        RegistryAPI::SetRegistryValue(RegistryAPI::HKEY_CURRENT_USER, record, "Path", RegistryAPI::REG_SZ,
                                      "/www/big.html.part");

        frmFTPClient window(&grid);
        // Shortens the wait for a reply to 3 seconds, so the delete that is never answered is
        // given up soon. It is set before the logon, because the deletes are tried there.
        window.client().setReplyTimeout(3000);
        window.show();
        ui::DialogSeam::queueButton(platform::vbNo);
        const int shown = ui::DialogSeam::shown().size();
        ASSERT_NO_FATAL_FAILURE(connect(window));
        ASSERT_TRUE(boxAfter(shown));
        EXPECT_EQ(ui::DialogSeam::lastShown().text,
                  "Parts that cut uploads left on the server could not be deleted from " + account +
                      ":\r\n\r\n\"/www/big.html.part\": " + c.why +
                      "\r\n\r\nThey will be tried again at the next logon to this account; you can also delete them "
                      "there by hand.\r\n\r\nStop trying to delete them?")
            << ui::DialogSeam::lastShown().text.toStdString();
        EXPECT_EQ(ui::DialogSeam::lastShown().title, "FTP Client");
        // With No as the default, a user who just presses Enter keeps the note, and the part is
        // tried again at the next logon.
        EXPECT_EQ(ui::DialogSeam::lastShown().defaultButton, platform::vbNo);
        EXPECT_TRUE(QFile::exists(home + "/www/big.html.part"));
        EXPECT_EQ(RegistryAPI::GetRegistryString(RegistryAPI::HKEY_CURRENT_USER, record, "Path", {}),
                  "/www/big.html.part");
        // Ends the session before the next pass stops this server and starts one with the other
        // option.
        window.client().DisconnectSite();
    }
}

// A failed logon is said in a box, in the server's words.
TEST_F(frmFTPClientUploadTest, AFailedLogonIsSaidInTheServersWords) {
    // The login dialog takes its account from this file, so the wrong password must be in place
    // before Connect opens it.
    WriteIniValue(frmFTPLogin::AccountFile(), "Test", "Password", "wrong");
    frmFTPClient window(&grid);
    window.show();
    ui::DialogSeam::queueButton(platform::vbOK);
    const int shown = ui::DialogSeam::shown().size();
    // connect() cannot be used here, as it insists that the logon succeeds; only its step of
    // pressing the dialog's button is repeated.
    QTimer::singleShot(100, [] {
        if (auto* dialog = qobject_cast<frmFTPLogin*>(QApplication::activeModalWidget()))
            dialog->cmdConnect->click();
    });
    window.tlbFTP->clickByKey("Connect");
    ASSERT_TRUE(boxAfter(shown)) << logOf(window);
    EXPECT_EQ(ui::DialogSeam::lastShown().text,
              QStringLiteral("The logon to user@127.0.0.1:%1 failed: the server answered \"530 Authentication "
                             "failed.\".")
                  .arg(server.port()))
        << ui::DialogSeam::lastShown().text.toStdString();
    EXPECT_TRUE(window.tlbFTP->isButtonEnabled("Connect"));
    EXPECT_FALSE(window.tlbFTP->isButtonEnabled("Disconnect"));
}

// The pages selected when ">>" was pressed leave the upload list and the profile's stored list once the run has
// sent them all; a page selected during the upload stays, as do those never selected.
TEST_F(frmFTPClientUploadTest, OnlyThePagesSentLeaveTheUploadList) {
    QStringList pages;
    for (const char* name : {"p1.html", "p2.html", "p3.html", "p4.html"})
        pages << writeFile(QStringLiteral("site/%1").arg(name), QByteArray(300000, 'p'));
    clsProfile profile = mainProfile();
    queueInProfile(pages);

    QStringList log;
    frmFTPClient window(&grid);
    ASSERT_NO_FATAL_FAILURE(connectLogging(window, log));
    ui::ListItems& items = window.lvwUploadFiles->listItems();
    // Only p1 and p2 are selected when the run starts; rows are found by their local path.
    items.find(pages[0])->setSelected(true);
    items.find(pages[1])->setSelected(true);
    bool reselected = false;
    QObject::connect(&window.client(), &FTPClient::message, &window, [&](const QString& text) {
        if (reselected || !text.startsWith("Sending "))
            return;
        // Only the first "Sending " message changes the selection. At that moment p1 is on its way
        // and p2 is still to come, so p2 loses its selection before its turn and p4 gains one. The
        // run must keep to the choice made at the click: p2 is sent, p4 is not.
        reselected = true;
        window.lvwUploadFiles->clearSelection();
        items.find(pages[3])->setSelected(true);
    });
    window.cmdSendFile_Click();
    ASSERT_TRUE(platform::waitUntil([&] { return window.picCombo->isEnabled(); }, 60000))
        << log.join('\n').toStdString();
    EXPECT_TRUE(reselected);
    EXPECT_TRUE(QFile::exists(home + "/p1.html"));
    EXPECT_TRUE(QFile::exists(home + "/p2.html"));
    EXPECT_FALSE(QFile::exists(home + "/p3.html"));
    EXPECT_FALSE(QFile::exists(home + "/p4.html"));
    QStringList listed;
    for (int i = 1; i <= items.count(); ++i)
        listed << items.item(i)->tag();
    // The sent rows are taken out by path, not by what is selected at the end; otherwise p4 would
    // go and p2 would stay.
    EXPECT_EQ(listed, QStringList({pages[2], pages[3]}));
    const NameCollection stored = profile.LoadFTPupLoad();
    EXPECT_EQ(stored.count(), 2);
    EXPECT_TRUE(stored.contains(pages[2]));
    EXPECT_TRUE(stored.contains(pages[3]));
}

// Pages another window queues in the profile while the upload list is shown (the page creator, the meta tag
// editor) stay queued when the sent pages leave the list, and so do queued pages whose files are missing now.
TEST_F(frmFTPClientUploadTest, PagesQueuedMeanwhileStayQueuedAfterAnUpload) {
    // The third page is only a path, with no file behind it: it is in the stored list but gets no
    // row, so the window shows two of the three.
    const QStringList pages = {writeFile("site/p1.html", QByteArray(300000, '1')),
                               writeFile("site/p2.html", QByteArray(300000, '2')), tempPath("site/later.html")};
    clsProfile profile = mainProfile();
    queueInProfile(pages);
    const QString added = writeFile("site/added.html", "added by the page creator");

    QStringList log;
    frmFTPClient window(&grid);
    ASSERT_NO_FATAL_FAILURE(connectLogging(window, log));
    ui::ListItems& items = window.lvwUploadFiles->listItems();
    ASSERT_EQ(items.count(), 2);
    items.find(pages[0])->setSelected(true);
    items.find(pages[1])->setSelected(true);
    bool queued = false;
    QObject::connect(&window.client(), &FTPClient::message, &window, [&](const QString& text) {
        if (queued || !text.startsWith("Sending "))
            return;
        queued = true;
        // As another window adds a page: the stored list read, added to, written.
        clsProfile other = mainProfile();
        // The stored list now holds an entry that the window's rows do not. If the window wrote
        // its own rows back after the run, this entry and the missing page would both be lost.
        NameCollection list = other.LoadFTPupLoad();
        list.add(added, added);
        ASSERT_TRUE(other.SaveFTPupLoad(list));
    });
    window.cmdSendFile_Click();
    ASSERT_TRUE(platform::waitUntil([&] { return window.picCombo->isEnabled(); }, 60000))
        << log.join('\n').toStdString();
    ASSERT_TRUE(queued);
    EXPECT_TRUE(QFile::exists(home + "/p2.html")) << log.join('\n').toStdString();
    EXPECT_EQ(items.count(), 0);
    const NameCollection stored = profile.LoadFTPupLoad();
    QStringList storedPaths;
    for (const QString& path : stored)
        storedPaths << path;
    // Only the two sent paths are taken out, and the rest keep their order: the missing page from
    // the start, then the page added during the run.
    EXPECT_EQ(storedPaths, QStringList({pages[2], added}));
}

// The Delete key removes the selected entries from the stored list, not what other windows queued meanwhile.
TEST_F(frmFTPClientTest, TheDeleteKeyKeepsWhatOtherWindowsQueued) {
    clsProfile profile;
    profile.Project = "Shop";
    profile.WebSite = "Main";
    NameCollection files;
    for (const char* name : {"a.txt", "b.txt"}) {
        const QString path = writeFile(QStringLiteral("up/%1").arg(name), "x");
        files.add(path, path);
    }
    ASSERT_TRUE(profile.SaveFTPupLoad(files));
    frmFTPClient window(&grid);
    ui::ListItems& items = window.lvwUploadFiles->listItems();
    ASSERT_EQ(items.count(), 2);
    const QString added = writeFile("up/added.txt", "x");
    // `files` still holds a.txt and b.txt, so this save stores three entries while the window goes
    // on showing the two it read when it opened.
    files.add(added, added);
    ASSERT_TRUE(profile.SaveFTPupLoad(files));

    items.item(1)->setSelected(true);
    window.DeleteUploadFiles();
    QStringList stored;
    for (const QString& path : profile.LoadFTPupLoad())
        stored << path;
    // Row 1, a.txt, is gone from the stored list. added.txt never had a row in this window and
    // must still be there.
    EXPECT_EQ(stored, QStringList({tempPath("up/b.txt"), added}));
}

TEST_F(frmFTPClientUploadTest, SendingWhileNotConnectedExplains) {
    frmFTPClient window(&grid);
    ui::DialogSeam::queueButton(platform::vbOK);
    // No server session exists, so the box comes up within the click itself and can be read
    // straight after it, without a wait.
    window.cmdSendFile_Click();
    EXPECT_EQ(ui::DialogSeam::lastShown().text, "FTP Connection seems closed, Please re-connect and try again !");
    EXPECT_EQ(ui::DialogSeam::lastShown().title, "FTP Client");
}

// Pressed while the server holds its greeting: Connect is greyed, the remote list of the last session is gone, and
// `>>` and Refresh wait for the logon: the file pressed for is sent into the folder the window then shows.
TEST_F(frmFTPClientUploadTest, ActionsDuringTheLogonWaitForIt) {
    // The test and the server signal each other through this folder: the server creates "held"
    // once it is holding its greeting, and the test writes "release" to let it go on.
    const QString hold = tempPath("hold");
    QDir().mkpath(hold);
    ASSERT_NO_FATAL_FAILURE(restartServer({"--hold-greeting=" + hold}));
    const QString local = writeFile("site/during logon.txt", "sent after the logon");
    queueInProfile({local});
    frmFTPClient window(&grid);
    window.show();
    // Puts in a row by hand, as an earlier session would have left it, to see that pressing
    // Connect clears the list.
    window.lsvRemote->listItems().add("/stale.txt", "stale.txt", "WinFile");
    // The dialog's button is pressed without connect(), which would wait for a logon that cannot
    // finish while the greeting is held.
    QTimer::singleShot(100, [] {
        if (auto* dialog = qobject_cast<frmFTPLogin*>(QApplication::activeModalWidget()))
            dialog->cmdConnect->click();
    });
    window.tlbFTP->clickByKey("Connect");
    ASSERT_TRUE(platform::waitUntil([&] { return QFile::exists(hold + "/held"); }, 30000));
    EXPECT_FALSE(window.tlbFTP->isButtonEnabled("Connect"));
    EXPECT_EQ(window.lsvRemote->listItems().count(), 0) << "the last session's list is still shown";

    const int shown = ui::DialogSeam::shown().size();
    // The spy is attached before the click so that the end of the upload cannot be missed.
    QSignalSpy finished(&window.client(), &FTPClient::uploadFinished);
    window.lvwUploadFiles->listItems().item(1)->setSelected(true);
    // Both actions are given while nobody is logged on yet. They must be kept and carried out in
    // this order after the logon, not answered with the box about a closed connection, hence the
    // unchanged box count below.
    window.cmdSendFile_Click();
    window.tlbFTP->clickByKey("Refresh");
    writeFile("hold/release", {});
    ASSERT_TRUE(platform::waitUntil([&] { return finished.size() > 0; }, 30000)) << logOf(window);
    EXPECT_TRUE(finished[0][0].toBool()) << logOf(window);
    EXPECT_EQ(ui::DialogSeam::shown().size(), shown) << ui::DialogSeam::lastShown().text.toStdString();
    EXPECT_EQ(window.txtRemotePath->text(), "/");
    EXPECT_EQ(readFile(home + "/during logon.txt"), "sent after the logon");
    // Refresh's listing comes after the run's own.
    EXPECT_TRUE(
        platform::waitUntil([&] { return window.lsvRemote->listItems().find("/during logon.txt") != nullptr; }, 30000))
        << logOf(window);
    EXPECT_EQ(window.client().state(), FTPClient::State::Ready);
    window.client().DisconnectSite();
}

// Disconnect or the close box while an upload runs: the upload stops at once, its part is noted and said, and
// the toolbar offers Connect. A window opened again shows the connection as it is and no late box; the next
// logon deletes the part, and the next close ends the connection again.
TEST_F(frmFTPClientUploadTest, DisconnectOrCloseDuringAnUploadStopsItAndNotesItsPart) {
    const quint16 port = server.port();
    // One throttled server serves both passes, so the part left by an upload is still there for
    // the logon that has to delete it.
    ASSERT_NO_FATAL_FAILURE(restartServer({"--throttle=65536"}));
    const struct {
        const char* name;
        std::function<void(frmFTPClient&)> act;
        bool closes;
    } cases[] = {
        {"Disconnect", [](frmFTPClient& w) { w.tlbFTP->clickByKey("Disconnect"); }, false},
        {"the close box", [](frmFTPClient& w) { w.close(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString local = writeFile("site/big.html", QByteArray(2100000, 'x'));
        queueInProfile({local});
        frmFTPClient window(&grid);
        window.show();
        ASSERT_NO_FATAL_FAILURE(connect(window));
        const int shown = ui::DialogSeam::shown().size();
        ui::DialogSeam::queueButton(platform::vbOK);
        bool acted = false;
        startUpload(window, [&] {
            c.act(window);
            acted = true;
        });
        // Waits until the action has run, because startUpload() comes back as soon as the upload
        // has started.
        ASSERT_TRUE(platform::waitUntil([&] { return acted; }, 60000));
        ASSERT_TRUE(boxAfter(shown));
        EXPECT_FALSE(window.client().isUploading());
        const QStringList parts = partsOnServer();
        ASSERT_EQ(parts.size(), 1);
        EXPECT_EQ(ui::DialogSeam::lastShown().text,
                  QStringLiteral("The file \"big.html\" was not sent: it was stopped before the server confirmed it. "
                                 "Its part \"/%1\" stayed on the server and will be deleted at the next logon to "
                                 "user@127.0.0.1:%2.")
                      .arg(parts[0])
                      .arg(port));
        // The note holds the remote path with its leading slash, the same one the box names.
        EXPECT_EQ(orvel::test::notedFtpParts(), QStringList{"/" + parts[0]});
        EXPECT_FALSE(QFile::exists(home + "/big.html"));
        if (c.closes) {
            window.show();
            // The condition is never true, so this simply runs the event loop for half a second
            // and gives a late box the chance to show itself.
            platform::waitUntil([] { return false; }, 500);
            EXPECT_EQ(ui::DialogSeam::shown().size(), shown + 1) << "a box came late";
        }
        EXPECT_FALSE(window.client().isConnected());
        EXPECT_TRUE(window.tlbFTP->isButtonEnabled("Connect"));
        EXPECT_FALSE(window.tlbFTP->isButtonEnabled("Disconnect"));
        EXPECT_TRUE(window.cmdSendFile->isEnabled());

        // The server finishes with the cut transfer before the part can go.
        ASSERT_TRUE(platform::waitUntil([&] { return partsOnServer().size() == 1; }, 5000));
        // The logon deletes noted parts before the first listing is in, so when connect() returns
        // both the part and its note must be gone.
        ASSERT_NO_FATAL_FAILURE(connect(window));
        EXPECT_EQ(partsOnServer(), QStringList()) << logOf(window);
        EXPECT_EQ(orvel::test::notedFtpParts(), QStringList());
        window.close();
        EXPECT_FALSE(window.client().isConnected()) << "a second close left the connection open";
        EXPECT_TRUE(window.tlbFTP->isButtonEnabled("Connect"));
        // Closing with an idle connection asks nothing and reports nothing; the one box is still
        // that of the stopped upload.
        EXPECT_EQ(ui::DialogSeam::shown().size(), shown + 1);
    }
}

// Exit while an upload runs: its question names the upload and what becomes of it; the window goes (a deferred
// delete, as at exit) without a crash or another box, and the part is noted for the next logon.
TEST_F(frmFTPClientUploadTest, ExitDuringAnUploadNamesItAndNotesItsPart) {
    const quint16 port = server.port();
    ASSERT_NO_FATAL_FAILURE(restartServer({"--throttle=65536"}));
    queueInProfile({writeFile("site/big.html", QByteArray(2100000, 'x'))});
    // The window is on the heap because it is removed by deleteLater(). The QPointer turns null
    // when that happens, which is what the wait below looks for.
    QPointer<frmFTPClient> window = new frmFTPClient(&grid);
    window->show();
    ASSERT_NO_FATAL_FAILURE(connect(*window));
    EXPECT_EQ(window->exitNotice(), QString());
    const int shown = ui::DialogSeam::shown().size();
    QString notice;
    startUpload(*window, [&] {
        // The notice describes the upload that is running, so it is taken before stopForExit()
        // ends that upload. Then the window closes, and it is deleted only when control is back in
        // the event loop.
        notice = window->exitNotice();
        window->stopForExit();
        window->close();
        window->deleteLater();
    });
    ASSERT_TRUE(platform::waitUntil([&] { return !window; }, 60000));
    EXPECT_EQ(notice, QStringLiteral("The file \"big.html\" is being sent to user@127.0.0.1:%1. Exiting stops it; what "
                                     "went up of it stays on the server and is deleted at the next logon to this "
                                     "account.")
                          .arg(port));
    // Runs the loop a little longer after the window has gone. No answer was queued, as no box may
    // come at all.
    platform::waitUntil([] { return false; }, 300);
    EXPECT_EQ(ui::DialogSeam::shown().size(), shown);
    ASSERT_EQ(partsOnServer().size(), 1);
    EXPECT_EQ(orvel::test::notedFtpParts(), QStringList{"/" + partsOnServer()[0]});
}

// Refresh while an upload runs waits for it: the upload goes whole, then the folder is listed.
TEST_F(frmFTPClientUploadTest, RefreshDuringAnUploadWaitsForIt) {
    ASSERT_NO_FATAL_FAILURE(restartServer({"--throttle=262144"}));
    // The term i / 509 shifts the pattern as it goes on, so it does not repeat every 256 bytes:
    // byte 0 is 0, while byte 512 is 1. A block lost, doubled or put in the wrong place by the
    // refresh would therefore show in the comparison.
    QByteArray bytes(600000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 131 + i / 509) % 256);
    const QString local = writeFile("site/mid.html", bytes);
    queueInProfile({local});
    QStringList log;
    frmFTPClient window(&grid);
    ASSERT_NO_FATAL_FAILURE(connectLogging(window, log));
    const int shown = ui::DialogSeam::shown().size();
    bool refreshed = false;
    startUpload(window, [&] {
        window.tlbFTP->clickByKey("Refresh");
        refreshed = true;
    });
    // Both conditions are needed: the refresh was pressed while the upload ran, and the run has
    // come to its end. The refresh's listing may arrive later and has a wait of its own.
    ASSERT_TRUE(platform::waitUntil([&] { return refreshed && window.picCombo->isEnabled(); }, 60000));
    ASSERT_TRUE(platform::waitUntil([&] { return window.lsvRemote->listItems().contains("/mid.html"); }, 30000))
        << log.join('\n').toStdString();
    // Compared as a plain truth value, so a mismatch prints the log and not 600,000 bytes.
    EXPECT_TRUE(readFile(home + "/mid.html") == bytes) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains("File Sent")) << log.join('\n').toStdString();
    EXPECT_FALSE(log.contains("Time out !"));
    EXPECT_EQ(ui::DialogSeam::shown().size(), shown) << ui::DialogSeam::lastShown().text.toStdString();
    EXPECT_EQ(partsOnServer(), QStringList());
}

// While the server holds its 226 to the upload: Refresh waits for it, and the upload is confirmed; a part
// deleted on the server meanwhile is said to be gone, not sent; Disconnect stops the upload and notes the part.
TEST_F(frmFTPClientUploadTest, ActionsWhileTheServerHoldsItsConfirmation) {
    const quint16 port = server.port();
    const QString hold = tempPath("hold");
    QDir().mkpath(hold);
    // 226 is the FTP reply that confirms a finished transfer. The server has the bytes but holds
    // this reply, so the client cannot yet count the file as sent.
    ASSERT_NO_FATAL_FAILURE(restartServer({"--hold-226=" + hold}));
    const struct {
        const char* name;
        // `part` is the part's path on this machine's disk, as the server wrote it into "held", so
        // a case can remove the file directly. The box shows only its file name.
        std::function<void(frmFTPClient&, const QString& part)> act;
        bool sent;
        // Empty where no box is expected. The port is joined in beforehand, which leaves the
        // part's name as the only marker to fill.
        QString box; // "%1": the part's name
    } cases[] = {
        {"Refresh", [](frmFTPClient& w, const QString&) { w.tlbFTP->clickByKey("Refresh"); }, true, {}},
        {"the part deleted on the server", [](frmFTPClient&, const QString& part) { QFile::remove(part); }, false,
         "The file \"small.txt\" was not sent: its part \"%1\" is no longer on the server (\"550 No such file or "
         "directory.\"). The server's earlier copy is unchanged."},
        {"Disconnect", [](frmFTPClient& w, const QString&) { w.tlbFTP->clickByKey("Disconnect"); }, false,
         "The file \"small.txt\" was not sent: it was stopped before the server confirmed it. Its part \"/%1\" stayed "
         "on the server and will be deleted at the next logon to user@127.0.0.1:" +
             QString::number(port) + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An older copy under the same name shows when the replacement takes place: it must stay
        // as it was unless the upload is confirmed.
        writeFile("ftphome/small.txt", "the server's earlier copy");
        const QString local = writeFile("site/small.txt", "the newer text\r\n");
        queueInProfile({local});
        QStringList log;
        frmFTPClient window(&grid);
        ASSERT_NO_FATAL_FAILURE(connectLogging(window, log));
        const int shown = ui::DialogSeam::shown().size();
        // An answer is queued only where a box is due; in the Refresh case it would be left over
        // for the next pass.
        if (!c.sent)
            ui::DialogSeam::queueButton(platform::vbOK);
        // Nothing is to happen while the bytes go out. The moment to act is when "held" appears,
        // after the data has arrived.
        startUpload(window, [] {});
        ASSERT_TRUE(platform::waitUntil([&] { return QFile::exists(hold + "/held"); }, 60000))
            << log.join('\n').toStdString();
        const QString part = QString::fromUtf8(readFile(hold + "/held"));
        // The action has to come before the release, so that it meets an upload still without its
        // confirmation.
        c.act(window, part);
        writeFile("hold/release", {});
        ASSERT_TRUE(platform::waitUntil([&] { return window.picCombo->isEnabled(); }, 60000));
        EXPECT_FALSE(log.contains("Time out !")) << log.join('\n').toStdString();
        if (c.sent) {
            ASSERT_TRUE(
                platform::waitUntil([&] { return window.lsvRemote->listItems().contains("/small.txt"); }, 30000))
                << log.join('\n').toStdString();
            EXPECT_EQ(readFile(home + "/small.txt"), "the newer text\r\n");
            EXPECT_EQ(ui::DialogSeam::shown().size(), shown) << ui::DialogSeam::lastShown().text.toStdString();
            EXPECT_EQ(partsOnServer(), QStringList());
        } else {
            ASSERT_TRUE(boxAfter(shown)) << log.join('\n').toStdString();
            EXPECT_EQ(ui::DialogSeam::lastShown().text, c.box.arg(QFileInfo(part).fileName()))
                << ui::DialogSeam::lastShown().text.toStdString() << "\n"
                << log.join('\n').toStdString();
            EXPECT_EQ(readFile(home + "/small.txt"), "the server's earlier copy");
        }
        // Nothing in the test removes "release", so its disappearance shows that the server has
        // taken it. Going on earlier could let the next pass find it lying there and not be held
        // at all.
        ASSERT_TRUE(platform::waitUntil([&] { return !QFile::exists(hold + "/release"); }, 30000));
        // Disconnect leaves a part and a note behind. Both are cleared so that the next logon has
        // nothing to delete and the next pass counts only its own parts.
        for (const QString& left : partsOnServer())
            QFile::remove(home + "/" + left);
        platform::registry::deleteKey(platform::RegistryRoot::CurrentUser,
                                      clsPreference::PreferenceKey() + "\\FTPLeftovers");
    }
}

} // namespace
