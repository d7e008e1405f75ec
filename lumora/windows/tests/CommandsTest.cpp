/*
 * Runs the main window's commands through menu items, keys, mouse clicks and direct runCommand
 * calls, and checks the state they leave behind. A test first stores its folders, people and
 * emails, then calls start(), so that the window comes up over data that already exists. Message
 * boxes go through DialogSeam: a test queues the answer before the command runs, because the
 * command asks in the middle of its work, and reads the box's text afterwards. Where a command
 * must stay silent, the number of boxes shown is taken before and compared after. Results are read
 * from the shown email, from the mailbox icons and, for deletion and sorting, from what was
 * written to storage.
 */
#include "lumora/windows/Commands.h"
#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Groups.h"
#include "lumora/engine/Search.h"
#include "lumora/engine/Settings.h"
#include "lumora/windows/Editor.h"
#include "lumora/windows/EmailPane.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/tests/CommandsFixture.h"

#include "platform/EventLoop.h"
#include "platform/Folders.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/Help.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>

namespace lumora {
namespace {

using platform::ui::DialogSeam;

// Adds nothing of its own: start(), show(), item(), iconOf(), mailbox() and the store helpers come
// from the base. The window pointer is used only after start(), and iconOf() looks up an email of
// the folder that is open, so a test calls show() for the right folder first.
class CommandsTest : public test::CommandsTestBase {};

// What one item of a menu shows.
struct ItemState {
    // The number that the menu action keeps in its data(), by which expectItems finds it.
    int command;
    bool enabled;
    const char* text; // nullptr: the text is not checked
};

// Finds each item by its command number among the window's actions and compares its state with the
// expected one. It reads what the actions hold at that moment, so the menu has to be brought up to
// date with onInitMenuPopup before the call. The situation goes into the failure messages, since
// one test calls this for many situations.
void expectItems(const MainWindow& window, const char* situation, std::initializer_list<ItemState> items) {
    for (const ItemState& expected : items) {
        QAction* action = nullptr;
        // A command can have two actions, one in a menu and one named "accelerator..." that
        // carries its key. Only the name tells them apart, so without the "menu" prefix the
        // accelerator could be checked in place of the menu item.
        for (QAction* candidate : window.findChildren<QAction*>())
            if (candidate->data().toInt() == expected.command && candidate->objectName().startsWith("menu"))
                action = candidate;
        // A failed ASSERT returns from this helper only: the remaining items of this list go
        // unchecked, but the calling test carries on with its next situation.
        ASSERT_NE(action, nullptr) << situation << ": " << expected.command;
        EXPECT_EQ(action->isEnabled(), expected.enabled) << situation << ": " << expected.command;
        if (expected.text) {
            EXPECT_EQ(action->text(), QString::fromLatin1(expected.text)) << situation << ": " << expected.command;
        }
    }
}

// Checks the menus as start() leaves them, with no menu opened and no email stored by the test.
// Visibility is what counts here; whether items are enabled is left to the tests by situation.
TEST_F(CommandsTest, EveryMenuItemIsThereAndVisible) {
    start();
    const QList<QAction*> bar = window->menuBar()->actions();
    // Has to be an ASSERT, because the loop below indexes the bar up to 4.
    ASSERT_EQ(bar.size(), 5);
    const QStringList titles{"&File", "&Edit", "E&mail", "&Options", "&Help"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(bar[i]->text(), titles[i]);
        EXPECT_TRUE(bar[i]->isVisible());
    }
    // Command numbers are written out as plain numbers, so a changed constant shows up here as a
    // missing item.
    for (int command :
         {32771, 32777, 32787, 32795, 32789, 32788, 105,   32790, 32803, 32791, 32792, 32793, 32810, 32794,
          32804, 32801, 32779, 32786, 32812, 32780, 32781, 32782, 32799, 32805, 32785, 32783, 32807, 32816,
          32796, 32797, 32800, 32818, 32806, 32817, 32809, 32772, 32773, 32802, 32815, 104}) {
        QAction* action = item(command);
        ASSERT_NE(action, nullptr) << command;
        EXPECT_TRUE(action->isVisible()) << command;
    }
    EXPECT_EQ(item(32817)->text(), "&Manage servers...\tCtrl+E");
    EXPECT_EQ(item(32809)->text(), "&Manage accounts...\tCtrl+O");
    // A plain command carries no check mark, unlike 9600 below, which is already checked when the
    // window has just started.
    EXPECT_FALSE(item(32817)->isCheckable());
    ASSERT_NE(item(9600), nullptr);
    EXPECT_TRUE(item(9600)->isChecked());
}

// Walks one window through the kinds of email it can show and compares the menus each time. The
// folder is saved and the people and emails are stored before start(), so the window finds them
// when it comes up.
TEST_F(CommandsTest, MenuStatesBySituation) {
    std::unique_ptr<FolderList> folders = Folders_Create();
    Folders_Load(*folders, program, "Main");
    Folders_Add(*folders, "Friends");
    ASSERT_EQ(Folders_Save(*folders, program, "Main"), 1);
    // Folders_Add puts the new folder at the end of the list, so back() is "Friends".
    const std::int32_t friendsId = folders->folders.back().id;
    // Ties Bob to "Friends", which is what makes the dismiss item name that folder for his email
    // instead of 'Done'.
    addPerson("Bob", "bob@example.org", friendsId);
    const std::int32_t unknown = storeReceived("In", "Alice", "From a stranger");
    // Differs from the stranger's email in two ways: the sender is in the address book, and Carol
    // is a further recipient. The first changes the texts of 32785 and 32796, the second enables
    // 32781.
    const std::int32_t known = storeReceived("In", "Bob", "From a friend", {"Carol"});
    const std::int32_t draft = storeWritten(kStateWriting, "Draft", "text", {"x@example.org"});
    const std::int32_t queued = storeWritten(kStateQueued, "Queued", "text", {"x@example.org"});
    const std::int32_t sent = storeWritten(kStateSent, "Sent", "text", {"x@example.org"});
    start();
    // Brings one menu up to date, as opening it would. Positions count from the left of the menu
    // bar: 0 is File, 1 is Edit, 2 is Email.
    const auto open = [this](int position) { window->onInitMenuPopup(position); };

    // A received email from someone not in the address book, sent to the user alone.
    show(kInFolder, unknown);
    open(0);
    open(1);
    open(2);
    expectItems(*window, "received, unknown",
                {{32771, true, "&Send and receive emails\tCtrl+M"},
                 {32788, true, nullptr},
                 {32791, false, nullptr},
                 {32792, false, nullptr},
                 {32793, false, nullptr},
                 {32810, false, nullptr},
                 {32794, false, nullptr},
                 {32801, true, nullptr},
                 {32804, true, "Edit &standard replies...\tCtrl+Ins"},
                 {32780, true, nullptr},
                 {32781, false, nullptr},
                 {32782, true, nullptr},
                 {32799, false, nullptr},
                 {32805, false, nullptr},
                 {32785, true, "Dismiss to folder 'Done'\tDel"},
                 {32783, true, nullptr},
                 {32807, true, nullptr},
                 {32816, true, nullptr},
                 {32796, true, "Add sender to Address Book..."},
                 {32797, true, nullptr},
                 {32800, true, nullptr},
                 {32812, false, nullptr}}); // every email here has been read

    // From a person in the address book, sent to the user and Carol.
    show(kInFolder, known);
    // The unread email is not the one being shown: 32812 looks at the emails of the folder, so one
    // unread icon among them is enough to enable it.
    iconOf(unknown).state = kStateUnread;
    open(2);
    expectItems(*window, "received, known",
                {{32812, true, nullptr},
                 {32781, true, nullptr},
                 {32785, true, "Dismiss to folder 'Friends'\tDel"},
                 {32796, true, "Edit sender's Address Book entry..."}});

    // Written here: being written, queued, sent.
    QGuiApplication::clipboard()->setText("pasted");
    // The clipboard was given text just before, as the paste item of a draft is enabled only while
    // there is text to paste. For the received email above, 32793 was disabled.
    show(kOutFolder, draft);
    open(1);
    open(2);
    expectItems(*window, "being written",
                {{32791, false, nullptr},
                 {32793, true, nullptr},
                 {32804, true, "Insert &standard replies...\tCtrl+Ins"},
                 {32780, false, nullptr},
                 {32781, false, nullptr},
                 {32782, false, nullptr},
                 {32799, false, nullptr},
                 {32785, false, "Dismiss to 'Done'\tDel"},
                 {32783, false, nullptr},
                 {32796, false, nullptr},
                 {32797, true, nullptr},
                 {32800, true, nullptr},
                 {32807, true, nullptr},
                 {32805, true, "Queue email for sending\tCtrl+Q"}});
    // The same item 32805 both queues and takes back: its text follows the state of the shown
    // email. Once sent, the email keeps the first text but the item is disabled, and 32799 becomes
    // available.
    show(kOutFolder, queued);
    open(2);
    expectItems(*window, "queued", {{32805, true, "Un-queue email\tCtrl+Q"}, {32799, false, nullptr}});
    show(kOutFolder, sent);
    open(2);
    expectItems(*window, "sent", {{32805, false, "Queue email for sending\tCtrl+Q"}, {32799, true, nullptr}});

    // The Search folder, showing a received email found there.
    window->searchMemory().caseInsensitive = true;
    MailboxView& view = window->client().mailboxView();
    // The search puts its results into the Search folder and makes that the open one. Of the
    // stored emails only one matches "Bob", so position 0 below is that received email.
    Search_FindEmails(view, "Bob", "", "", "", true, false);
    ASSERT_EQ(window->client().folders()->current, kSearchFolder);
    ASSERT_EQ(mailbox().count(), 1);
    Mailbox_ShowSelectedEmail(view, 0);
    open(2);
    expectItems(*window, "search",
                {{32807, false, nullptr},
                 {32780, false, nullptr},
                 {32781, false, nullptr},
                 {32782, false, nullptr},
                 {32785, false, "Dismiss to 'Done'\tDel"},
                 {32783, false, nullptr},
                 {32805, false, "Queue email for sending\tCtrl+Q"},
                 {32816, true, nullptr},
                 {32800, true, nullptr}});

    // No email: an empty folder.
    show(kDoneFolder);
    // Makes sure the folder really is empty: nothing was stored in Done, so the expectations below
    // are about having no email at all and not about one that happens to be there.
    ASSERT_EQ(window->client().shownEmail()->state, kStateNone);
    open(0);
    open(1);
    open(2);
    expectItems(*window, "no email", {{32788, false, nullptr}, {32791, false, nullptr},
                                      {32792, false, nullptr}, {32793, false, nullptr},
                                      {32810, false, nullptr}, {32794, false, nullptr},
                                      {32801, false, nullptr}, {32804, true, "Edit &standard replies...\tCtrl+Ins"},
                                      {32780, false, nullptr}, {32781, false, nullptr},
                                      {32782, false, nullptr}, {32799, false, nullptr},
                                      {32783, false, nullptr}, {32785, false, nullptr},
                                      {32807, false, nullptr}, {32816, false, nullptr},
                                      {32805, false, nullptr}, {32796, false, nullptr},
                                      {32797, false, nullptr}, {32800, false, nullptr},
                                      {32779, true, nullptr},  {32786, true, nullptr}});
}

// Fills the undo and redo lists by hand, without carrying out any step, and checks the texts the
// Edit menu builds from them.
TEST_F(CommandsTest, UndoAndRedoItemsNameTheTopStep) {
    storeReceived("In", "Alice", "One");
    const std::int32_t two = storeReceived("In", "Bob", "Two");
    start();
    // Drops whatever steps start() may have recorded, so that the first check sees both lists
    // empty.
    window->undos() = Undos();
    window->onInitMenuPopup(1);
    expectItems(*window, "empty", {{32790, false, "Undo\tCtrl+Z"}, {32803, false, "Redo\tCtrl+Y"}});
    Undos_AddSelectIcon(window->undos(), two);
    // Added after the select step, so it is on top: the item must read "delete icon", although
    // "select icon" is also in the list. One deleted email gives the singular.
    Undos_AddDeleteIcons(window->undos(), {two}, 1);
    window->onInitMenuPopup(1);
    expectItems(*window, "delete one", {{32790, true, "&Undo delete icon\tCtrl+Z"}});
    // Goes into the redo list directly, with nothing undone; the redo item takes its name from
    // that list alone.
    Redos_AddSelectIcon(window->undos(), two);
    window->onInitMenuPopup(1);
    expectItems(*window, "redo select", {{32803, true, "&Redo select icon\tCtrl+Y"}});
}

// Sends the same key in two folders, one where its menu item is disabled and one where it is
// enabled, and compares the deleted flags.
TEST_F(CommandsTest, AnAcceleratorOfAGrayedItemSendsNothing) {
    storeReceived("In", "Alice", "One");
    const std::int32_t two = storeReceived("In", "Bob", "Two");
    start();
    // Taken after start(), so boxes from starting up do not count. An equal number at the end
    // proves that neither key press asked anything.
    const int boxes = int(DialogSeam::shown().size());
    // Qt delivers window shortcuts only to the active window, so without this the key presses
    // could do nothing and the first half would pass for the wrong reason.
    window->activateWindow();
    // In the Search folder "Delete email" is grayed: Ctrl+D deletes nothing there.
    Search_FindEmails(window->client().mailboxView(), "Bob", "", "", "", true, false);
    Mailbox_ShowSelectedEmail(window->client().mailboxView(), 0);
    QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(mailbox().count(), 1);
    // A deleted email keeps its icon and gets a flag, so the count alone would not show a
    // deletion.
    EXPECT_EQ(mailbox().icons[0].deleted, 0);
    // In In it is enabled, and the key deletes without a question.
    show(kInFolder, two);
    QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(iconOf(two).deleted, 1);
    EXPECT_EQ(int(DialogSeam::shown().size()), boxes);
}

// A key an enabled menu item shows belongs to that item alone, in every situation the menus are brought up
// to date for; and any item's shown key runs that item's command, never another one.
TEST_F(CommandsTest, NoTwoMenuItemsShowOneKeyAndEachShownKeyRunsItsItem) {
    // Bob is in the address book and Alice is not, which gives the two received cases below
    // different menu texts.
    addPerson("Bob", "bob@example.org");
    const std::int32_t unknown = storeReceived("In", "Alice", "From a stranger");
    const std::int32_t known = storeReceived("In", "Bob", "From a friend");
    const std::int32_t draft = storeWritten(kStateWriting, "Draft", "text", {"x@example.org"});
    const std::int32_t sent = storeWritten(kStateSent, "Sent", "text", {"x@example.org"});
    start();
    // Del and Shift+Del the client area takes itself: Del deletes text in an email being written and
    // dismisses any other one.
    const QMultiHash<QKeySequence, int> clientKeys{
        {QKeySequence(Qt::Key_Delete), CMD_DISMISS_TO},
        {QKeySequence(Qt::Key_Delete), CMD_DELETE_TEXT},
        {QKeySequence(Qt::ShiftModifier | Qt::Key_Delete), CMD_DELETE_EMAIL}};
    // Maps each key to the commands it runs from the window. It is a multi-hash so that a key held
    // by two accelerators shows up as two values instead of the later one hiding the earlier.
    QMultiHash<QKeySequence, int> accelerators;
    // The command is read from the object name: "accelerator" has 11 letters, so mid(11) of
    // "accelerator32805" leaves 32805.
    for (const QAction* action : window->actions())
        if (action->objectName().startsWith("accelerator"))
            accelerators.insert(action->shortcut(), action->objectName().mid(11).toInt());

    const struct {
        const char* situation;
        int folder;
        std::int32_t id; // 0: no email shown
    } cases[] = {
        {"no email", kDoneFolder, 0},
        {"received, unknown", kInFolder, unknown},
        {"received, known", kInFolder, known},
        {"being written", kOutFolder, draft},
        {"sent", kOutFolder, sent},
    };
    // Repeats the whole check for each situation, because both the texts and the enabled states
    // change with the shown email.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        show(c.folder, c.id);
        // All five menus are brought up to date before any is read, as a key is compared across
        // the whole bar.
        for (int position = 0; position < 5; ++position)
            window->onInitMenuPopup(position);
        // Starts empty in each situation: two items may show the same key as long as they are not
        // enabled at the same time.
        QHash<QKeySequence, QString> owners;
        QList<QMenu*> menus;
        for (QAction* top : window->menuBar()->actions())
            menus.append(top->menu());
        // Loops by index because submenus are appended to the list while it is being walked;
        // iterators would not survive that. The appended menus are reached later in the same loop.
        for (int m = 0; m < menus.size(); ++m) {
            for (QAction* action : menus[m]->actions()) {
                if (action->menu()) {
                    menus.append(action->menu());
                    continue;
                }
                // An item's text holds its key after a tab, as in "Un-queue email\tCtrl+Q", where
                // the part after the tab gives Ctrl+Q. An item without a tab shows no key and is
                // skipped.
                const qsizetype tab = action->text().indexOf(u'\t');
                if (action->isSeparator() || tab < 0)
                    continue;
                const std::string text = action->text().toStdString();
                const QKeySequence key = QKeySequence::fromString(action->text().mid(tab + 1));
                ASSERT_FALSE(key.isEmpty()) << text;
                const int command = action->data().toInt();
                // Keys the client area handles must belong to one of its own commands, and no
                // window accelerator may hold them, since it would compete with the client area
                // for the key press. Del allows two commands here because its meaning depends on
                // the email.
                if (clientKeys.contains(key)) {
                    EXPECT_TRUE(clientKeys.values(key).contains(command)) << text;
                    EXPECT_FALSE(accelerators.contains(key)) << text;
                } else {
                    // The list must be exactly this one command: a key with no accelerator gives
                    // an empty list, and a key shared by two gives a longer one, so both fail.
                    // This is checked for disabled items too.
                    EXPECT_EQ(accelerators.values(key), QList<int>{command}) << "the key shown on \"" << text << "\"";
                }
                // Disabled items are left out only from here on, because they may show a key that
                // an enabled item uses.
                if (!action->isEnabled())
                    continue;
                EXPECT_FALSE(owners.contains(key))
                    << "\"" << text << "\" and \"" << owners.value(key).toStdString() << "\"";
                // Remembers the text, so that a clash can name both items.
                owners.insert(key, action->text());
            }
        }
    }
}

// The replies window says what it was opened for: inserting into the email being written, or editing.
TEST_F(CommandsTest, TheStandardRepliesWindowIsCaptionedByWhatItOpensFor) {
    const std::int32_t received = storeReceived("In", "Alice", "One");
    const std::int32_t draft = storeWritten(kStateWriting, "Draft", "text", {"x@example.org"});
    start();
    const struct {
        const char* situation;
        int folder;
        std::int32_t id;
        const char* caption;
    } cases[] = {
        {"being written", kOutFolder, draft, "Insert Standard Reply"},
        {"received", kInFolder, received, "Edit Standard Replies"},
        {"no email", kDoneFolder, 0, "Edit Standard Replies"},
    };
    for (const auto& c : cases) {
        show(c.folder, c.id);
        // Has to exist before the command runs, so that it is there to close the replies window
        // and note its title. A new one for each case keeps the list to a single caption.
        test::ModalCloser closer;
        window->runCommand(CMD_STANDARD_REPLY);
        EXPECT_EQ(closer.titles, QStringList{c.caption}) << c.situation;
    }
}

TEST_F(CommandsTest, QueueAsksItsQuestionsInTurn) {
    // Mind the names: nobody has no recipients at all, while noBody has a recipient and a subject
    // but no message text.
    const std::int32_t nobody = storeWritten(kStateWriting, "", "", {});
    const std::int32_t blank = storeWritten(kStateWriting, "", "", {"x@example.org"});
    const std::int32_t noBody = storeWritten(kStateWriting, "Subject", "", {"x@example.org"});
    const std::int32_t ready = storeWritten(kStateWriting, "Subject", "Body", {"x@example.org"});
    start();

    // No recipients: told so, never asked about the subject.
    show(kOutFolder, nobody);
    // The answer is queued first, since the box comes up while runCommand is still running.
    DialogSeam::queueButton(platform::vbOK);
    window->runCommand(CMD_QUEUE);
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith("You haven't added any people to the To: field"));
    EXPECT_EQ(DialogSeam::lastShown().icon, platform::ui::MsgBoxIcon::Information);
    EXPECT_EQ(DialogSeam::lastShown().title, "Lumora Email");
    // The email also lacks a subject and a message, yet the last box is about the recipients: that
    // check comes first and ends the command.
    EXPECT_EQ(window->client().shownEmail()->state, kStateWriting);

    // With both subject and message missing there is one combined question and not two in a row;
    // with only the message missing the shorter question is asked.
    const struct {
        std::int32_t id;
        const char* question;
    } cases[] = {
        {blank,
         "You have left the Subject field empty and there is no message\n\nAre you sure you want to send this email?"},
        {noBody, "You haven't typed in a message.\n\nAre you sure you want to send this email?"},
    };
    for (const auto& c : cases) {
        show(kOutFolder, c.id);
        // Answering No must leave the email as it was, in the shown email and in its icon alike.
        // The second run therefore asks the same question again, and Yes then queues it.
        DialogSeam::queueButton(platform::vbNo);
        window->runCommand(CMD_QUEUE);
        EXPECT_EQ(DialogSeam::lastShown().text, QString::fromLatin1(c.question));
        EXPECT_EQ(window->client().shownEmail()->state, kStateWriting);
        EXPECT_EQ(iconOf(c.id).state, kStateWriting);
        DialogSeam::queueButton(platform::vbYes);
        window->runCommand(CMD_QUEUE);
        EXPECT_EQ(window->client().shownEmail()->state, kStateQueued);
        EXPECT_EQ(iconOf(c.id).state, kStateQueued);
    }

    // A full email queues without a question, and Ctrl+Q takes it back.
    show(kOutFolder, ready);
    const int boxes = int(DialogSeam::shown().size());
    window->activateWindow();
    // One key does both directions: the first press moves the email from being written to queued,
    // the second moves it back.
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(window->client().shownEmail()->state, kStateQueued);
    // Queueing changes the email itself and not only its icon, so the shown email counts as
    // modified.
    EXPECT_EQ(window->client().shownEmail()->modified, 1);
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(window->client().shownEmail()->state, kStateWriting);
    EXPECT_EQ(iconOf(ready).state, kStateWriting);
    EXPECT_EQ(int(DialogSeam::shown().size()), boxes);
    // Only the Out folder queues.
    show(kInFolder);
    // No answer is queued here, and the unchanged count shows that the command stops before asking
    // anything.
    window->runCommand(CMD_QUEUE);
    EXPECT_EQ(int(DialogSeam::shown().size()), boxes);
}

// A recipient that is no address is said when the email is queued, before any server is asked.
TEST_F(CommandsTest, QueueRefusesARecipientThatIsNoAddress) {
    // The first address is good and the second is a lone opening quote with a name. Queueing has
    // to look at each recipient, and the message must name the bad one.
    const std::int32_t bad = storeWritten(kStateWriting, "Subject", "Body", {"x@example.org", "\"Doe"});
    start();
    show(kOutFolder, bad);
    DialogSeam::queueButton(platform::vbOK);
    window->runCommand(CMD_QUEUE);
    EXPECT_EQ(DialogSeam::lastShown().text,
              "This email can't be sent to the address:\n\n       \"Doe\n\nPlease correct "
              "the address and send the email again.");
    // One bad address holds back the whole email, and its state stays the same in both places.
    EXPECT_EQ(window->client().shownEmail()->state, kStateWriting);
    EXPECT_EQ(iconOf(bad).state, kStateWriting);
}

// Marks several icons and dismisses them in one go. Dismissing only records a target folder in
// each icon; the icons stay in the mailbox with the move pending, which is why they can still be
// looked up afterwards.
TEST_F(CommandsTest, DismissGivesEachMarkedIconItsTarget) {
    std::unique_ptr<FolderList> folders = Folders_Create();
    Folders_Load(*folders, program, "Main");
    Folders_Add(*folders, "Friends");
    ASSERT_EQ(Folders_Save(*folders, program, "Main"), 1);
    const std::int32_t friendsId = folders->folders.back().id;
    addPerson("Bob", "bob@example.org", friendsId);
    addPerson("Dan", "dan@example.org", 0); // dismissed to In, the open folder
    const std::int32_t alice = storeReceived("In", "Alice", "One");
    const std::int32_t bob = storeReceived("In", "Bob", "Two");
    const std::int32_t dan = storeReceived("In", "Dan", "Three");
    const std::int32_t eve = storeReceived("In", "Eve", "Four");
    start();
    // Eve's email is the shown one but is not marked below, which separates "selected" from
    // "marked".
    show(kInFolder, eve);
    for (std::int32_t id : {alice, bob, dan})
        iconOf(id).marked = 1;
    iconOf(eve).marked = 0;
    window->runCommand(CMD_DISMISS_TO);
    // Alice has no address book entry, so she gets folder 4, the same number a person added by the
    // group command gets as dismiss folder.
    EXPECT_EQ(iconOf(alice).dismissTarget, 4);
    // Bob's own folder from the address book wins over the general one.
    EXPECT_EQ(iconOf(bob).dismissTarget, friendsId);
    // Dan's folder is the one already open, so there is nothing to move and the target keeps -1,
    // the value for none.
    EXPECT_EQ(iconOf(dan).dismissTarget, -1);
    EXPECT_EQ(iconOf(eve).dismissTarget, -1);
    EXPECT_EQ(mailbox().hasPendingDismissals, 1);
    // With the marked emails on their way out, the selection ends on Eve, the email that stays,
    // and hers is the one mark left.
    EXPECT_EQ(mailbox().markedCount, 1);
    EXPECT_EQ(mailbox().icons[std::size_t(mailbox().selected)].id, eve);

    // To Junk: every marked icon.
    for (MailboxIcon& icon : mailbox().icons)
        icon.dismissTarget = -1;
    // Dan was passed over above because his folder is the open one. Dismissing to Junk does not
    // look at the address book, so now he gets a target as well.
    iconOf(dan).marked = 1;
    window->runCommand(CMD_DISMISS_TO_JUNK);
    EXPECT_EQ(iconOf(dan).dismissTarget, 2);
}

// The dismiss commands cannot act in Junk: there their menu items and the email pane's buttons are grayed
// (a message leaves Junk by a drag), and neither the commands nor their keys move anything. In In they act.
TEST_F(CommandsTest, DismissIsGrayedInJunkWhereItCannotAct) {
    const std::int32_t junk = storeReceived("Junk", "Spammer", "Buy");
    const std::int32_t in = storeReceived("In", "Alice", "Hello");
    start();
    // Repaints the whole email pane first, because painting is what fills the list of hot areas;
    // reading the list without it could give the buttons of the email shown before. A command
    // without a button is reported as a failure, so it is not mistaken for a grayed one.
    const auto paneButtonActive = [this](int command) {
        window->onPaintEmailPane(kEmailPaneWhole);
        for (int i = 0; i < window->hotAreaCount(); ++i)
            if (window->hotAreas()[i].command == command)
                return window->hotAreas()[i].active == 1;
        ADD_FAILURE() << "no button for " << command;
        return false;
    };
    for (const auto& [folder, id, acts] : {std::tuple{kJunkFolder, junk, false}, {kInFolder, in, true}}) {
        SCOPED_TRACE(folder);
        show(folder, id);
        // The mark and the count are set together, as the mailbox keeps both. With nothing marked
        // the commands would have nothing to move, and the check that nothing moves in Junk would
        // prove little.
        iconOf(id).marked = 1;
        mailbox().markedCount = 1;
        window->onInitMenuPopup(2);
        EXPECT_EQ(item(CMD_DISMISS_TO)->isEnabled(), acts);
        // The text stays the same in both folders, because neither sender is in the address book;
        // only the enabled state differs.
        EXPECT_EQ(item(CMD_DISMISS_TO)->text(), "Dismiss to folder 'Done'\tDel");
        EXPECT_EQ(item(CMD_DISMISS_TO_JUNK)->isEnabled(), acts);
        EXPECT_EQ(paneButtonActive(CMD_DISMISS_TO), acts);
        EXPECT_EQ(paneButtonActive(CMD_DISMISS_TO_JUNK), acts);
        // The other commands of a received email stay as they are.
        EXPECT_TRUE(item(CMD_DELETE_EMAIL)->isEnabled());
        EXPECT_TRUE(paneButtonActive(CMD_DELETE_EMAIL));
        // Commands and keys are run for Junk only. In the In folder just the states are checked,
        // so its email must still have no target after the loop.
        if (!acts) {
            window->runCommand(CMD_DISMISS_TO);
            window->runCommand(CMD_DISMISS_TO_JUNK);
            // Del goes to the client area, which handles that key itself, while Ctrl+J goes to the
            // window, where the accelerators are.
            QTest::keyClick(window->clientArea(), Qt::Key_Delete);
            QTest::keyClick(window.get(), Qt::Key_J, Qt::ControlModifier);
        }
    }
    EXPECT_EQ(iconOf(in).dismissTarget, -1);
    // Junk has to be opened again, since the loop ended in In and the icon is looked up in the
    // open folder.
    show(kJunkFolder, junk);
    EXPECT_EQ(iconOf(junk).dismissTarget, -1);
    EXPECT_EQ(iconOf(junk).deleted, 0);
    EXPECT_EQ(mailbox().hasPendingDismissals, 0);
    EXPECT_TRUE(DialogSeam::unexpected().isEmpty()) << DialogSeam::unexpected().join("|").toStdString();
}

TEST_F(CommandsTest, DeleteAsksOnlyInOutForAnEmailWithText) {
    // Has a subject but no message and no recipients. It still counts as an email with text, so
    // deleting it brings up the question.
    const std::int32_t draft = storeWritten(kStateWriting, "Subject", "", {});
    const std::int32_t empty = storeWritten(kStateWriting, "", "", {});
    const std::int32_t received = storeReceived("In", "Alice", "One");
    start();
    show(kOutFolder, draft);
    DialogSeam::queueButton(platform::vbNo);
    window->runCommand(CMD_DELETE_EMAIL);
    EXPECT_EQ(DialogSeam::lastShown().text, "Are you sure you want to delete this message?");
    EXPECT_EQ(iconOf(draft).deleted, 0);
    DialogSeam::queueButton(platform::vbYes);
    window->runCommand(CMD_DELETE_EMAIL);
    EXPECT_EQ(iconOf(draft).deleted, 1);

    // From here on no answer is queued: an empty draft in Out and a received email in In must both
    // be deleted without a box.
    const int boxes = int(DialogSeam::shown().size());
    show(kOutFolder, empty);
    window->runCommand(CMD_DELETE_EMAIL);
    EXPECT_EQ(iconOf(empty).deleted, 1);
    show(kInFolder, received);
    window->runCommand(CMD_DELETE_EMAIL);
    EXPECT_EQ(iconOf(received).deleted, 1);
    EXPECT_EQ(int(DialogSeam::shown().size()), boxes);
    // The deletion is in the stored index.
    Mailbox stored;
    // Loads the index into a mailbox of its own, so the flag is read from storage and not from the
    // window's memory. The entry is still there after the deletion, with the flag set.
    Mailbox_LoadIndex(stored, program, window->client().userSettings(), "In");
    bool found = false;
    for (const MailboxIcon& icon : stored.icons)
        if (icon.id == received) {
            found = true;
            EXPECT_EQ(icon.deleted, 1);
        }
    // Without this the loop would pass even if the email had vanished from the index.
    EXPECT_TRUE(found);
}

TEST_F(CommandsTest, ReplyInJunkAsksFirstAndForwardDoesNot) {
    const std::int32_t junk = storeReceived("Junk", "Spammer", "Buy");
    start();
    show(kJunkFolder, junk);
    // No ends the reply before a draft is made: Junk stays open with the same email, which the
    // forward below then uses.
    DialogSeam::queueButton(platform::vbNo);
    window->runCommand(CMD_REPLY);
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith("You are replying to an email that is in your Junk folder."));
    EXPECT_EQ(window->client().folders()->current, kJunkFolder);

    const int boxes = int(DialogSeam::shown().size());
    window->runCommand(CMD_FORWARD);
    EXPECT_EQ(int(DialogSeam::shown().size()), boxes);
    // Forwarding moves on to Out, where the new draft is shown with "Fwd: " put before the old
    // subject.
    EXPECT_EQ(window->client().folders()->current, kOutFolder);
    EXPECT_EQ(window->client().shownEmail()->state, kStateWriting);
    EXPECT_EQ(window->client().shownEmail()->subject, "Fwd: Buy");
}

TEST_F(CommandsTest, MakePeopleIntoAGroupCountsThePeopleMissing) {
    addPerson("Carol", "carol@example.org");
    // Dave appears twice, differing only in case, and must count once. Missing from the address
    // book are then Alice as sender, Dave and Erin, which makes the 3 in the question; Carol is
    // known.
    const std::int32_t mail = storeReceived("In", "Alice", "Party", {"Carol", "Dave", "Erin", "DAVE"});
    start();
    show(kInFolder, mail);

    DialogSeam::queueButton(platform::vbNo);
    window->runCommand(CMD_MAKE_GROUP);
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith("There are 3 people in this group who are not in your\n"));
    // No changes nothing: the address book keeps its single person and no group is made.
    EXPECT_EQ(window->client().addressBook()->people.size(), 1u);
    EXPECT_EQ(window->client().groups()->count(), 0);

    // Lives until the end of the test, so it also covers the second group below should the command
    // open a window of its own.
    test::ModalCloser closer;
    DialogSeam::queueButton(platform::vbYes);
    window->runCommand(CMD_MAKE_GROUP);
    const AddressBook& saved = *window->client().addressBook();
    // The one person known before plus the 3 who were missing.
    ASSERT_EQ(saved.people.size(), 4u);
    const int alice = AddressBook_FindByAddress(&saved, "alice@example.org");
    ASSERT_GE(alice, 0);
    // People added this way are given a sound and a dismiss folder, as the group command has no
    // one to ask for them.
    EXPECT_EQ(saved.people[std::size_t(alice)].sound, "Boing");
    EXPECT_EQ(saved.people[std::size_t(alice)].dismissFolderId, 4);
    ASSERT_EQ(window->client().groups()->count(), 1);
    EXPECT_EQ(Groups_GetName(*window->client().groups(), 0), "A new group");
    // Alice, Carol, Dave and Erin; never the user.
    EXPECT_EQ(Groups_GetMemberCount(*window->client().groups(), 0), 4);

    // Everyone known now: no question.
    const int boxes = int(DialogSeam::shown().size());
    window->runCommand(CMD_MAKE_GROUP);
    EXPECT_EQ(int(DialogSeam::shown().size()), boxes);
    EXPECT_EQ(window->client().groups()->count(), 2);
    // The name "A new group" is taken by the first group, so the second gets a number after it,
    // starting at 2.
    EXPECT_EQ(Groups_GetName(*window->client().groups(), 1), "A new group (2)");
}

TEST_F(CommandsTest, MakingAGroupWithOneMissingPersonAsksInTheSingular) {
    // With the sender known, Dave is the only one missing. The count of one selects a sentence of
    // its own instead of "There are 1 people".
    addPerson("Alice", "alice@example.org");
    const std::int32_t mail = storeReceived("In", "Alice", "Party", {"Dave"});
    start();
    show(kInFolder, mail);
    DialogSeam::queueButton(platform::vbNo);
    window->runCommand(CMD_MAKE_GROUP);
    EXPECT_TRUE(DialogSeam::lastShown().text.startsWith("There is one person in this group who is not in your\n"));
}

TEST_F(CommandsTest, SortCommandsWriteTheUserSettings) {
    storeReceived("In", "Alice", "One");
    start();
    // For the first four commands the stored order is twice the distance from 9301: 9303 gives 4
    // and 9308 gives 14. The last two change only the direction, so they keep the 14 that 9308
    // left. The cases therefore depend on their order.
    const struct {
        int command;
        int order;
        int newestOnRight;
    } cases[] = {{9303, 4, 0}, {9301, 0, 0}, {9302, 2, 0}, {9308, 14, 0}, {9311, 14, 1}, {9310, 14, 0}};
    for (const auto& c : cases) {
        window->runCommand(c.command);
        // A new object for each command, filled from storage, so a value can't be left over from
        // the case before and the setting must have been written at once.
        UserSettings stored;
        ASSERT_EQ(UserSettings_Load(stored, program, "Main"), 1);
        EXPECT_EQ(stored.iconSortOrder, c.order) << c.command;
        EXPECT_EQ(stored.newestOnRight, c.newestOnRight) << c.command;
    }
}

TEST_F(CommandsTest, CopyNameAndAddressOfTheContextPerson) {
    const std::int32_t mail = storeReceived("In", "Alice", "Hello", {"Zoë Ωmega"});
    start();
    show(kInFolder, mail);
    // -1 stands for the sender; numbers from 0 up are positions in the list of recipients.
    window->popupContext().item = -1;
    window->runCommand(CMD_COPY_NAME);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Alice");
    window->runCommand(CMD_COPY_ADDRESS);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "alice@example.org");
    // Recipient 1: its name, whole.
    window->popupContext().item = 1;
    window->runCommand(CMD_COPY_NAME);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Zoë Ωmega");
    // Every character goes whole.
    Clipboard_SetText(window.get(), "Ωmega café");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Ωmega café");
    // Puts the name back on the clipboard, so that the check after the bad index can tell "left
    // alone" from "overwritten".
    window->runCommand(CMD_COPY_NAME);
    // An index the email no longer has is ignored.
    window->popupContext().item = 7;
    window->runCommand(CMD_COPY_ADDRESS);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Zoë Ωmega");
}

TEST_F(CommandsTest, AttachmentFolderAndWebsiteGoToTheDesktopAsOneArgumentEach) {
    const std::int32_t mail = storeReceived("In", "Alice", "Files");
    start();
    show(kInFolder, mail);
    Email& email = *window->client().shownEmail();
    // The semicolon, spaces and quotes would split or change the argument if a shell took the
    // command line apart, so they show whether the path arrives in one piece.
    email.attachments.append(EmailAttachment{"report; rm -rf.txt", "/tmp/some \"folder\"/", 10});
    // An opener that notes each argument it is given, one to a line.
    const QString log = tempPath("opened");
    // Writes the number of arguments, a bar and the first argument. It appends, because two runs
    // share the log.
    writeFile("bin/xdg-open", "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" + QFile::encodeName(log) + "'\n");
    // The script must be executable, or the desktop's opener would not be found in this folder.
    QFile::setPermissions(tempPath("bin/xdg-open"), QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // Put in front of the old PATH, so this xdg-open is found before an installed one.
    qputenv("PATH", QFile::encodeName(tempPath("bin")) + ':' + path);
    const qsizetype boxes = DialogSeam::shown().size();
    window->popupContext().item = 0;
    window->runCommand(CMD_OPEN_ATTACHMENT_LOCATION);
    window->runCommand(CMD_WEBSITE);
    // The openers run as processes of their own and may finish after runCommand has returned,
    // hence the wait for two lines.
    const bool both = platform::waitUntil([&log] { return readFile(log).count('\n') == 2; }, 30000);
    // Restored before the ASSERT, which would otherwise leave the test with the changed PATH still
    // in place for the tests that follow.
    qputenv("PATH", path);
    ASSERT_TRUE(both) << readFile(log).data();
    QStringList lines = QString::fromUtf8(readFile(log)).split('\n', Qt::SkipEmptyParts);
    // The two processes may write in either order, so the lines are sorted before they are
    // compared.
    lines.sort();
    // The leading 1 is the argument count. The folder arrives without the slash that ended the
    // stored path.
    EXPECT_EQ(lines, QStringList({"1|/tmp/some \"folder\"", "1|http://www.lumora-email.example/"}));
    EXPECT_EQ(DialogSeam::shown().size(), boxes) << DialogSeam::lastShown().text.toStdString();
}

// What the desktop cannot open is named in a box: when there is no opener at all (at once), and when the
// opener ends saying that no program opens it (later, from the event loop). The attachment of the shown
// email, its folder and the web site alike.
TEST_F(CommandsTest, WhatTheDesktopCannotOpenIsNamedInABox) {
    addPerson("Alice", "alice@example.org");
    const std::int32_t mail = storeReceived("In", "Alice", "Files");
    start();
    show(kInFolder, mail);
    const QString folder = tempPath("Attach");
    // The file really exists, so a box can only be about the opener and not about a missing
    // attachment.
    writeFile("Attach/Résumé.pdf", "%PDF-1.4\n");
    window->client().shownEmail()->attachments.append(EmailAttachment{"Résumé.pdf", folder + "/", 9});
    // Exit code 3 is how xdg-open says that a tool it needs was not found. The name in the box is
    // the file name for an attachment, the path without its closing slash for a folder, and the
    // address for the web site.
    const struct {
        const char* opener; // the desktop's opener on PATH; nullptr: none at all
        int command;
        QString name;
        const char* reason;
    } cases[] = {
        {nullptr, CMD_OPEN_ATTACHMENT, "Résumé.pdf", "no desktop opener (xdg-open) is installed"},
        {"#!/bin/sh\nexit 3\n", CMD_OPEN_ATTACHMENT, "Résumé.pdf", "no program to open it is installed"},
        {"#!/bin/sh\nexit 3\n", CMD_OPEN_ATTACHMENT_LOCATION, folder, "no program to open it is installed"},
        {nullptr, CMD_WEBSITE, "http://www.lumora-email.example/", "no desktop opener (xdg-open) is installed"},
    };
    const QByteArray path = qgetenv("PATH");
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + ": " + c.reason);
        // A folder of its own for each round, so that a script from an earlier round can't be
        // found in a round that wants no opener.
        const QString bin = QStringLiteral("opener%1").arg(++round);
        QDir().mkpath(tempPath(bin));
        if (c.opener) {
            writeFile(bin + "/xdg-open", c.opener);
            QFile::setPermissions(tempPath(bin + "/xdg-open"), QFile::ReadOwner | QFile::ExeOwner);
        }
        // Replaces PATH entirely instead of adding to it, as an xdg-open installed on the machine
        // would otherwise be found.
        qputenv("PATH", QFile::encodeName(tempPath(bin)));
        // Clears the boxes of the round before, which the wait below and the count of 1 rely on.
        // It comes ahead of arming and queueing so that it can't undo them.
        DialogSeam::reset();
        DialogSeam::setArmed(true);
        DialogSeam::queueButton(platform::vbOK);
        window->popupContext().item = 0;
        window->runCommand(c.command, 0);
        // Covers both ways the box can come: already shown when runCommand returns, or shown later
        // while the event loop runs.
        const bool shown = platform::waitUntil([] { return !DialogSeam::shown().isEmpty(); }, 30000);
        qputenv("PATH", path);
        ASSERT_TRUE(shown);
        ASSERT_EQ(DialogSeam::shown().size(), 1);
        EXPECT_EQ(DialogSeam::lastShown().text, "Couldn't open \"" + c.name + "\": " + c.reason +
                                                    ".\n\nInstall a program that opens it, then try again.");
        EXPECT_EQ(DialogSeam::lastShown().title, "Lumora Email");
        EXPECT_EQ(DialogSeam::lastShown().icon, platform::ui::MsgBoxIcon::Exclamation);
    }
}

TEST_F(CommandsTest, OpeningAFoundEmailShowsItInItsFolder) {
    storeReceived("In", "Alice", "One");
    const std::int32_t bob = storeReceived("In", "Bob", "Two");
    storeReceived("In", "Carol", "Three");
    start();
    Search_FindEmails(window->client().mailboxView(), "Bob", "", "", "", true, false);
    ASSERT_EQ(mailbox().count(), 1);
    Mailbox_ShowSelectedEmail(window->client().mailboxView(), 0);
    // Leaves the Search folder for the one the email is stored in, and selects and marks just that
    // email there.
    window->runCommand(CMD_OPEN_FOUND_EMAIL);
    EXPECT_EQ(window->client().folders()->current, kInFolder);
    ASSERT_GE(mailbox().selected, 0);
    EXPECT_EQ(mailbox().icons[std::size_t(mailbox().selected)].id, bob);
    EXPECT_EQ(mailbox().markedCount, 1);
    EXPECT_EQ(window->client().shownEmail()->subject, "Two");

    // Gone from its folder since the search: told so.
    Search_FindEmails(window->client().mailboxView(), "Bob", "", "", "", true, false);
    Mailbox_ShowSelectedEmail(window->client().mailboxView(), 0);
    show(kInFolder, bob);
    window->runCommand(CMD_DELETE_EMAIL);
    // Carol's result only provides an entry in the Search folder; its id is then swapped for that
    // of Bob's deleted email, which gives a result whose email can't be found any more.
    Search_FindEmails(window->client().mailboxView(), "Carol", "", "", "", true, false);
    Mailbox_ShowSelectedEmail(window->client().mailboxView(), 0);
    mailbox().icons[0].id = bob; // a result that points at the deleted email
    DialogSeam::queueButton(platform::vbOK);
    window->runCommand(CMD_OPEN_FOUND_EMAIL);
    EXPECT_EQ(DialogSeam::lastShown().text,
              "Couldn't find that email. Maybe it has been moved or\ndeleted since the search was carried out?");
}

// Through the window as a user works it: the found email's green button, and Ctrl+J, which cannot dismiss a
// search result and says so.
TEST_F(CommandsTest, InTheSearchTabTheGotoButtonOpensTheEmailsFolderAndCtrlJSaysWhy) {
    storeReceived("In", "Alice", "One");
    const std::int32_t bob = storeReceived("In", "Bob", "Two");
    start();
    // The window has to be on screen for the click further down to reach the client area at its
    // position.
    window->show();
    Search_FindEmails(window->client().mailboxView(), "Bob", "", "", "", true, false);
    ASSERT_EQ(mailbox().count(), 1);
    Mailbox_ShowSelectedEmail(window->client().mailboxView(), 0);
    mailbox().icons[0].marked = 1;
    mailbox().markedCount = 1;
    // Painting fills the hot areas, from which the place of the button is taken below.
    window->onPaintEmailPane(kEmailPaneWhole);

    const int boxes = int(DialogSeam::shown().size());
    DialogSeam::queueButton(platform::vbOK);
    QTest::keyClick(window.get(), Qt::Key_J, Qt::ControlModifier);
    ASSERT_EQ(int(DialogSeam::shown().size()), boxes + 1);
    EXPECT_TRUE(DialogSeam::lastShown().text.contains("\"Goto this email\""))
        << DialogSeam::lastShown().text.toStdString();
    EXPECT_EQ(window->client().folders()->current, kSearchFolder);
    // The refusal changes nothing: the Search folder is still open and the result still listed.
    EXPECT_EQ(mailbox().count(), 1);

    int area = -1;
    for (int i = 0; i < window->hotAreaCount(); ++i)
        if (window->hotAreas()[i].command == CMD_OPEN_FOUND_EMAIL)
            area = i;
    ASSERT_GE(area, 0);
    const HotArea& hot = window->hotAreas()[area];
    // Clicks 4 pixels in from the left edge and halfway down: an area from top 100 to bottom 120
    // is hit at 110. The position is worked out from the painted area, so the test does not depend
    // on the layout.
    QTest::mouseClick(window->clientArea(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(hot.left + 4, (hot.top + hot.bottom) / 2));
    // The folder may change only after the click has been handled in the event loop, so the test
    // waits for up to 5 seconds.
    ASSERT_TRUE(platform::waitUntil([&] { return window->client().folders()->current != kSearchFolder; }, 5000));
    EXPECT_EQ(window->client().folders()->current, kInFolder);
    ASSERT_GE(mailbox().selected, 0);
    EXPECT_EQ(mailbox().icons[std::size_t(mailbox().selected)].id, bob);
    EXPECT_EQ(window->client().shownEmail()->subject, "Two");
}

// A saved attachment's dialog starts in the home folder, not in the program's working folder.
TEST_F(CommandsTest, SaveAttachmentStartsInTheHomeFolder) {
    const std::int32_t id = storeReceived("In", "Alice", "Files");
    start();
    show(kInFolder, id);
    const QString folder = QDir(program).absolutePath() + "/Attachments";
    QDir().mkpath(folder);
    QFile file(folder + "/notes.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("notes");
    file.close();
    // The stored path uses backslashes and ends in one, while the file itself was written with
    // forward slashes. The size 5 matches the text "notes".
    window->client().shownEmail()->attachments = {{"notes.txt", QString(folder).replace('/', '\\') + "\\", 5}};
    // Cancelling ends the command without a file being saved; what the dialog was given to start
    // with is all the test looks at.
    DialogSeam::queue(platform::ui::DialogAnswer::cancel(platform::ui::DialogKind::SaveFile));
    window->popupContext().item = 0;
    window->runCommand(CMD_SAVE_ATTACHMENT, 0);
    EXPECT_EQ(DialogSeam::lastShown().title, "Save attachment");
    EXPECT_EQ(DialogSeam::lastShown().defaultText, "notes.txt");
    EXPECT_EQ(DialogSeam::lastShown().folder, QDir::homePath());
}

TEST_F(CommandsTest, CutCopyAndPasteGoThroughTheClipboardAsText) {
    const std::int32_t draft = storeWritten(kStateWriting, "Subject", "Hello world", {"x@example.org"});
    const std::int32_t received = storeReceived("In", "Alice", "Read only");
    start();
    show(kOutFolder, draft);
    window->activateWindow();
    Editor_SetActiveField(kFieldBody);
    // Selects from 6 up to 11, and in "Hello world" that is "world", the last five letters.
    Editor_SetSelectionAnchor(6);
    Editor_SetCaret(11);
    QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "world");
    EXPECT_EQ(window->client().shownEmail()->body, "Hello world");
    // Works on the selection that copying left in place, so copying must not clear it. Afterwards
    // the caret stands behind "Hello ", where the paste goes.
    QTest::keyClick(window.get(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(window->client().shownEmail()->body, "Hello ");
    QGuiApplication::clipboard()->setText(QString::fromUtf8("there Ωmega"));
    QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(window->client().shownEmail()->body, "Hello there Ωmega");

    // A clipboard without text pastes nothing; the item is grayed and the key sends nothing.
    auto* picture = new QMimeData;
    picture->setData("image/png", QByteArray("\x89PNG", 4));
    // The clipboard takes ownership of the data, so the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(picture);
    window->onInitMenuPopup(1);
    EXPECT_FALSE(item(CMD_PASTE)->isEnabled());
    // Calls the command directly, past the grayed item, to show that the command itself also copes
    // with a clipboard that has no text.
    window->runCommand(CMD_PASTE);
    EXPECT_EQ(window->client().shownEmail()->body, "Hello there Ωmega");

    // A received email is copied from, never cut.
    show(kInFolder, received);
    Editor_SetActiveField(kFieldSubject);
    Editor_SetSelectionAnchor(0);
    Editor_SetCaret(4);
    // On an email that can't be edited, cutting works like copying: positions 0 to 4 put "Read" on
    // the clipboard and the subject stays whole.
    window->runCommand(CMD_CUT);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Read");
    EXPECT_EQ(window->client().shownEmail()->subject, "Read only");
}

TEST_F(CommandsTest, DialogCommandsOpenTheirDialogs) {
    storeReceived("In", "Alice", "One");
    start();
    // One closer for both commands: the titles come in the order the dialogs were opened, since
    // the second command runs after the first dialog has been closed.
    test::ModalCloser closer;
    window->runCommand(CMD_SEARCH);
    window->runCommand(CMD_SEND_RECEIVE_DIALOG);
    EXPECT_EQ(closer.titles, QStringList({"Search", "Send and receive emails"}));
}

// Help > Contents opens the contents page that the program's data puts into its folder, and every page the
// contents lead to is there too. A folder that lost its pages names the missing page and opens nothing.
TEST_F(CommandsTest, HelpContentsOpensTheShippedPagesInTheProgramFolder) {
    start();
    QList<QUrl> opened;
    // Takes the place of the real opener, so no browser starts and the addresses are collected
    // instead. Returning true reports the page as opened.
    platform::ui::Help::setOpener([&opened](const QUrl& url) {
        opened.append(url);
        return true;
    });
    item(CMD_HELP_CONTENTS)->trigger();
    const QString help = program + "/help/";
    ASSERT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(help + "index.html")});

    // Each page reached from the contents is a page of its own that leads back; none is left unreached.
    static const QRegularExpression link(QStringLiteral(R"re(href="([^"#]*)")re"));
    // Follows the links page by page from the contents: names are taken from the front and newly
    // found ones added at the end.
    QStringList toVisit{"index.html"};
    QSet<QString> reached;
    while (!toVisit.isEmpty()) {
        const QString name = toVisit.takeFirst();
        // Needed for the loop to end, as the pages link back to the contents and to pages already
        // seen.
        if (reached.contains(name))
            continue;
        reached.insert(name);
        // Each link is looked up as a file in the help folder, so a link to anything else fails
        // here.
        ASSERT_TRUE(QFileInfo(help + name).isFile()) << name.toStdString() << " is linked but missing";
        const QString page = QString::fromUtf8(readFile(help + name));
        EXPECT_TRUE(page.contains("<meta charset=\"utf-8\">")) << name.toStdString();
        EXPECT_TRUE(page.contains("</html>")) << name.toStdString();
        if (name != "index.html") {
            EXPECT_TRUE(page.contains("href=\"index.html\"")) << name.toStdString();
        }
        // The pattern stops at a quote or a number sign, so a link to "topic.html#part" leads to
        // topic.html.
        for (const QRegularExpressionMatch& m : link.globalMatch(page))
            toVisit << m.captured(1);
    }
    const QStringList shipped =
        QDir(platform::dataFolder("lumora") + "/help").entryList({QStringLiteral("*.html")}, QDir::Files);
    // Comparing whole sets works in both directions: a shipped page that no link reaches fails,
    // and so does a reached page that was not shipped.
    EXPECT_EQ(reached, QSet<QString>(shipped.begin(), shipped.end()));
    // Guards against a nearly empty set, for which the comparison above would hold as well.
    EXPECT_GE(reached.size(), 6) << "the contents lead to the topics";

    // Removes the pages in the program's folder only, after the shipped ones in the data folder
    // have been read.
    QDir(help).removeRecursively();
    DialogSeam::queueButton(platform::vbOK);
    item(CMD_HELP_CONTENTS)->trigger();
    // Still the one address from the first time: with the page missing, the opener is not called
    // and the box names the full path instead.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(DialogSeam::lastShown().title, "Help");
    EXPECT_TRUE(DialogSeam::lastShown().text.contains(help + "index.html"))
        << DialogSeam::lastShown().text.toStdString();
}

} // namespace
} // namespace lumora
