/*
 * Checks what the pop-up menus hold and which command a choice sends. Some tests fill a menu
 * directly and compare its entries with a list, others click the right mouse button in the window
 * and let the fixture's tracker record the menu and pick the entry named in `choose`. An email and
 * the settings have to be stored before `start`, which saves the user, opens the window and
 * selects the email. After that, tests change the shown email in place to turn a received one into
 * one being written, and fill the menu again to see the difference. The window's popup context
 * tells which line or mark the last menu was for.
 */
#include "lumora/windows/PopupMenus.h"
#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Dictionary.h"
#include "lumora/engine/MailSocket.h"
#include "lumora/engine/Servers.h"
#include "lumora/engine/tests/FakeMailTransport.h"
#include "lumora/windows/Editor.h"
#include "lumora/windows/EmailPane.h"
#include "lumora/windows/tests/PopupFixture.h"

#include "platform/EventLoop.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace lumora::test {

namespace {

using PopupMenusTest = PopupFixture;

// Has the values `shownItems` gives a separator, so whole lists can be compared with ==, which
// looks at text, command, enabled and checked together.
const ShownItem kSeparator{"-", 0, true, false};

// Fills a new menu per call, so a change to the window's state shows up in the next result. The
// menu dies on return, and what leaves here are copies of its entries.
QList<ShownItem> fieldMenu(MainWindow& window) {
    QMenu menu;
    Menus_FillFieldMenu(menu, window);
    return shownItems(menu);
}

// `kind` is the command of the line the menu is for, and `index` is the recipient or attachment
// counted from 0, or -1 for the sender. Filling also updates the window's popup context, which the
// tests read after the call.
QList<ShownItem> itemMenu(MainWindow& window, int kind, int index) {
    QMenu menu;
    Menus_FillItemMenu(menu, window, kind, index);
    return shownItems(menu);
}

TEST_F(PopupMenusTest, FieldMenuChecksTheAccountsArrangementAndGreysNextUnreadWithoutUnreadMail) {
    Email email = receivedEmail();
    const std::int32_t id = store(email);
    // Both settings have to be set before `start`, which saves `user` for the window to open with.
    // Sort order 8 puts the check mark on command 9305, so the stored number is not an offset from
    // 9300.
    user.iconSortOrder = 8;
    user.newestOnRight = 1;
    start(id);

    const QList<ShownItem> items = fieldMenu(*window);
    const QList<ShownItem> expected = {
        {"Send and receive emails", 32771, true, false},
        kSeparator,
        {"New...", 32779, true, false},
        {"Search...", 32786, true, false},
        {"Goto next unread email", 32812, false, false},
        kSeparator,
        {"Newest on left", 9310, true, false},
        {"Newest on right", 9311, true, true},
        kSeparator,
        {"Sort by date", 9300, true, false},
        {"Sort by name", 9303, true, false},
        {"Sort by email address", 9305, true, true},
        {"Sort by domain", 9308, true, false},
        {"Sort by subject", 9302, true, false},
        {"Sort by picture", 9304, true, false},
        {"Sort by status", 9306, true, false},
        {"Sort by junk score", 9307, true, false},
    };
    EXPECT_EQ(items, expected);

    // An unread email makes "Goto next unread email" available.
    window->client().mailbox()->icons[0].state = kStateUnread;
    // Entry 4 is the "Goto next unread email" line, since the separator at index 1 counts too. The
    // menu is filled afresh because an entry is enabled or greyed when it is filled.
    EXPECT_TRUE(fieldMenu(*window)[4].enabled);
}

// The sessions talk to peers that accept the connection and then say nothing, so they stay busy.
TEST_F(PopupMenusTest, FieldMenusFirstItemStopsWhatRuns) {
    ServerPair pair;
    ServerPair_SetDefaults(pair);
    pair.pop3Server = "pop.example.test";
    pair.smtpServer = "smtp.example.test";
    pair.userName = "me";
    pair.password = "secret";
    ServerPairList pairs;
    Servers_Add(pairs, pair);
    ASSERT_EQ(Servers_Save(pairs, program), 1);
    // Ties the user to the stored server pair by its id. `start` saves the user later, so this
    // must come before it.
    user.serverPairId = pairs.pairs[0].id;
    // No check at the start: only the test starts the sessions, on its own peers.
    GeneralSettings general;
    // Loads what SetUp saved, so that switching off the startup check leaves the other general
    // settings as they were.
    GeneralSettings_Load(general, program, 1024);
    general.noStartupCheck = 1;
    ASSERT_EQ(GeneralSettings_Save(general, program), 1);
    Email queued = receivedEmail();
    queued.received = 0;
    queued.state = kStateQueued;
    MailboxIcon icon;
    // `store` puts emails in In, so the icon for Out is built by hand here. It takes its id from
    // the same counter, which keeps the ids of the two emails apart.
    icon.id = ++user.lastEmailId;
    icon.state = queued.state;
    ASSERT_TRUE(Mailbox_StoreEmail(program, user, queued, icon, "Out", 1));
    Email email = receivedEmail();
    // `store` runs first as the argument of `start`, so the raised `lastEmailId` is already in
    // `user` when `start` saves it.
    start(store(email));
    auto silent = [] { return std::make_unique<FakeMailTransport>(); };
    // The sockets belong to the window's client, so the factories can be set only after `start`
    // and must be in place before the first command runs a session.
    window->client().pop3Socket()->setTransportFactory(silent);
    window->client().smtpSocket()->setTransportFactory(silent);

    const struct {
        int origin;
        const char* text;
    } cases[] = {
        {ORIGIN_SEND_ONLY, "Stop sending emails"},
        {ORIGIN_RECEIVE_ONLY, "Stop receiving emails"},
        {ORIGIN_USER, "Stop sending and receiving"},
    };
    // Every round relies on the one before having left both sessions idle. Otherwise the wait
    // below would end at once on an old session.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        window->runCommand(CMD_SEND_RECEIVE, c.origin);
        ASSERT_TRUE(
            platform::waitUntil([&] { return !window->client().smtpIdle() || !window->client().pop3Idle(); }, 30000));
        // The wait above ends as soon as one session is busy, while the label for ORIGIN_USER
        // speaks of sending and receiving. The extra 50 ms of event handling gives the other
        // session time to begin.
        QTest::qWait(50);
        EXPECT_EQ(fieldMenu(*window).first(), (ShownItem{c.text, CMD_STOP_SESSIONS, true, false}));
        window->runCommand(CMD_STOP_SESSIONS);
        // Checked with no wait in between, so the stop command must have ended both sessions by
        // the time it returns.
        ASSERT_TRUE(window->client().smtpIdle() && window->client().pop3Idle());
    }
    EXPECT_EQ(fieldMenu(*window).first().text, "Send and receive emails");
}

TEST_F(PopupMenusTest, RightClickAboveTheSplitLineOpensTheFieldMenuAndSendsTheChosenCommand) {
    Email email = receivedEmail();
    start(store(email));
    choose = "Sort by subject";
    // The click is given in coordinates of the client area, but the menu is expected at the same
    // point in screen coordinates, hence the mapToGlobal below.
    QTest::mouseClick(window->clientArea(), Qt::RightButton, Qt::NoModifier, QPoint(300, 40));
    ASSERT_EQ(menusShown, 1);
    EXPECT_EQ(lastMenu.first().text, "Send and receive emails");
    EXPECT_EQ(lastMenuPoint, window->clientArea()->mapToGlobal(QPoint(300, 40)));
    EXPECT_EQ(issued(), QList<int>{CMD_SORT_BY_SUBJECT});

    // A greyed item sends nothing.
    choose = "Goto next unread email";
    // The tracker picks an entry by its text alone and returns it even when greyed, so it is the
    // window that has to drop the choice. The list of commands therefore still holds just the one
    // from the first click.
    QTest::mouseClick(window->clientArea(), Qt::RightButton, Qt::NoModifier, QPoint(300, 40));
    EXPECT_EQ(issued(), QList<int>{CMD_SORT_BY_SUBJECT});
}

TEST_F(PopupMenusTest, ItemMenuOfAnUnknownSenderOffersToAddThemFirst) {
    Email email = receivedEmail();
    start(store(email));
    const QList<ShownItem> expected = {
        {"Add to Address Book...", 9111, true, false},
        {"Send an email to Bob Stone", 9112, true, false},
        kSeparator,
        {"Copy name", 9120, true, false},
        {"Copy email address", 9121, true, false},
        kSeparator,
        {"Show Bob Stone's emails", 9130, true, false},
        {"Show @example.org emails", 9131, true, false},
        {"Show emails with same icon", 9133, true, false},
        {"Show \"hello\" conversation", 9132, true, false},
        kSeparator,
        {"View email's properties", 32800, true, false},
    };
    EXPECT_EQ(itemMenu(*window, CMD_ADD_PERSON, -1), expected);
    EXPECT_EQ(window->popupContext().item, -1);
}

TEST_F(PopupMenusTest, ItemMenuOfRecipientsByKindAndByWhetherTheEmailIsBeingWritten) {
    Email email = receivedEmail();
    // The three recipients stand for three cases, by index: 0 is in the address book under another
    // name, 1 has its address as its name, and 2 has the user's own address.
    email.recipients = {{"Ann Lee", "ann@example.net"}, {"bob@x.example", "bob@x.example"}, {"Me", "me@home.example"}};
    start(store(email));
    PersonTexts ann;
    ann.name = "Ann Lee-Smith";
    ann.emailAddress = "ann@example.net";
    // Added to the running client's book after `start`. The menu is expected to use the book's
    // "Ann Lee-Smith" and not the "Ann Lee" written in the email.
    AddressBook_AddPerson(*window->client().addressBook(), ann, 0, 0, QString(), 0);

    // A recipient in the address book of a received email: the book's name; removal greyed (kind 0).
    QList<ShownItem> items = itemMenu(*window, CMD_EDIT_PERSON, 0);
    EXPECT_EQ(items[0], (ShownItem{"Remove from To: list", 9100, false, false}));
    EXPECT_EQ(items[1], kSeparator);
    EXPECT_EQ(items[2], (ShownItem{"Edit Address Book entry...", 9110, true, false}));
    EXPECT_EQ(items[3].text, "Send an email to Ann Lee-Smith");
    EXPECT_EQ(window->popupContext().kind, 0);
    EXPECT_EQ(window->popupContext().item, 0);

    // A name that is its address: the person's emails are found by the address.
    items = itemMenu(*window, CMD_ADD_PERSON, 1);
    EXPECT_EQ(items[2], (ShownItem{"Add to Address Book...", 9111, true, false}));
    // Index 8 matches index 6 of the sender's menu, moved down by the Remove entry and its
    // separator. The command is 9134 here, where a sender with a real name gets 9130.
    EXPECT_EQ(items[8], (ShownItem{"Show bob@x.example's emails", 9134, true, false}));
    EXPECT_EQ(items[9], (ShownItem{"Show @x.example emails", 9131, true, false}));

    // The user's own line: the settings' name and the settings item.
    items = itemMenu(*window, CMD_ACCOUNT_SETTINGS, 2);
    EXPECT_EQ(items[2], (ShownItem{"Change your settings...", 32773, true, false}));
    EXPECT_EQ(items[3].text, "Send an email to Me Myself");

    // Being written here: the recipient may be removed (kind 1).
    window->client().shownEmail()->received = 0;
    window->client().shownEmail()->state = kStateWriting;
    items = itemMenu(*window, CMD_ADD_PERSON, 1);
    EXPECT_EQ(items[0], (ShownItem{"Remove bob@x.example from To: list", 9100, true, false}));
    EXPECT_EQ(window->popupContext().kind, 1);
}

TEST_F(PopupMenusTest, ItemMenuOfAnAttachmentByFileTypeAndOrigin) {
    Email email = receivedEmail();
    email.attachments = {{"setup.exe", "C:\\Mail\\", 10}, {"notes.txt", "C:\\Mail\\", 20}};
    start(store(email));

    const QList<ShownItem> received = {
        {"Remove this attachment", 9142, false, false},
        kSeparator,
        {"Run attachment", 9140, true, false},
        {"Open attachment's location", 9141, true, false},
        kSeparator,
        {"Save this attachment to...", 9143, true, false},
    };
    EXPECT_EQ(itemMenu(*window, CMD_OPEN_ATTACHMENT, 0), received);
    EXPECT_EQ(window->popupContext().kind, 2);
    EXPECT_EQ(window->popupContext().item, 0);
    // The file type decides the wording: setup.exe at index 0 is "Run", notes.txt at index 1 is
    // "Open".
    EXPECT_EQ(itemMenu(*window, CMD_OPEN_ATTACHMENT, 1)[2].text, "Open attachment");

    window->client().shownEmail()->received = 0;
    window->client().shownEmail()->state = kStateWriting;
    const QList<ShownItem> written = itemMenu(*window, CMD_OPEN_ATTACHMENT, 1);
    // Removing and saving swap places: a received email lets its attachment be saved but not
    // removed, and an email being written the reverse.
    EXPECT_TRUE(written[0].enabled);
    EXPECT_FALSE(written[5].enabled);
}

TEST_F(PopupMenusTest, RightClickOutsideEveryLineGivesTheFourEntryMenu) {
    Email email = receivedEmail();
    start(store(email));
    const QList<ShownItem> expected = {
        {"Show emails with same icon", 9133, true, false},
        {"Show \"hello\" conversation", 9132, true, false},
        kSeparator,
        {"View email's properties", 32800, true, false},
    };
    // A point of the email pane on no line.
    QPoint free;
    // Goes up from the lowest row of the 560 pixel client area in steps of 4 until a point hits no
    // area. A found point has x = 120, so isNull() stays true just as long as nothing was found.
    for (int y = 559; y > 300 && free.isNull(); y -= 4)
        if (Util_HitTest(window->hotAreas(), window->hotAreaCount(), packPoint(120, y)) < 0)
            free = QPoint(120, y);
    ASSERT_FALSE(free.isNull());
    QTest::mouseClick(window->clientArea(), Qt::RightButton, Qt::NoModifier, free);
    ASSERT_EQ(menusShown, 1);
    EXPECT_EQ(lastMenu, expected);

    // On the sender's line: the item menu for that line.
    const int sender = areaOf(kCmdSenderUnknown, -1);
    // Parameter -1 marks the sender's line. `areaOf` gives -1 when nothing matches, and
    // `areaPoint` would then index outside the areas, hence the ASSERT.
    ASSERT_GE(sender, 0);
    choose = "Copy email address";
    QTest::mouseClick(window->clientArea(), Qt::RightButton, Qt::NoModifier, areaPoint(sender));
    ASSERT_EQ(menusShown, 2);
    EXPECT_EQ(lastMenu.first().text, "Add to Address Book...");
    EXPECT_EQ(issued(), QList<int>{CMD_COPY_ADDRESS});
    EXPECT_EQ(window->popupContext().item, -1);
}

// The match depends on case and needs the space: "Re: ", "RE: ", "FW: " and "fw: " go, while "rE:
// ", "Fwd: " and "Re:" stay. A subject that is nothing but "Re: " is kept whole, so the menu text
// does not become empty.
TEST_F(PopupMenusTest, ConversationTextDropsOnlyTheKnownPrefixesOfLongerSubjects) {
    const struct {
        const char* subject;
        const char* text;
    } cases[] = {
        {"Re: hello", "hello"}, {"Re: ", "Re: "},           {"rE: hello", "rE: hello"}, {"FW: news", "news"},
        {"fw: news", "news"},   {"Fwd: news", "Fwd: news"}, {"Re:hello", "Re:hello"},   {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Menus_ConversationText(c.subject), QString(c.text)) << c.subject;
    // A long subject is cut to 30 units, after its prefix goes.
    QString cut;
    // The expected text is cut from the subject without its prefix. Cutting first and dropping
    // "RE: " afterwards would give a text four characters shorter.
    Util_AbbreviateText(cut, "a subject that is much too long for the menu", 30);
    EXPECT_EQ(Menus_ConversationText("RE: a subject that is much too long for the menu"), cut);
    EXPECT_TRUE(cut.endsWith("...")) << cut.toStdString();
}

TEST_F(PopupMenusTest, AnAmpersandOfANameIsShownNotTakenForAShortcut) {
    Email email = receivedEmail();
    email.senderName = "Tom & Jerry";
    start(store(email));
    QMenu menu;
    Menus_FillItemMenu(menu, *window, CMD_ADD_PERSON, -1);
    // Qt takes a single & in an action's text as the mark of a shortcut letter and shows && as one
    // &, so the name has to be doubled.
    EXPECT_EQ(menu.actions()[1]->text(), "Send an email to Tom && Jerry");
}

TEST_F(PopupMenusTest, SpellingMenuAlwaysHasSixSuggestionsAndAnAddCarryingTheMark) {
    Email email = receivedEmail();
    start(store(email));
    Email& shown = *window->client().shownEmail();
    shown.received = 0;
    shown.state = kStateWriting;
    Email_SetText(shown, "one twoo three four five");
    // Each mark is a start and an end position, the end not included: "four" takes up 15 to 18 and
    // is stored as 15, 19.
    shown.misspeltWords = {{0, 3, {}}, {4, 8, {}}, {9, 14, {}}, {15, 19, {}}};
    ASSERT_NE(window->client().dictionary(), nullptr);
    // "pour" differs from "four" in one letter, so it is sure to be a known word near the marked
    // one when the suggestions are checked below.
    UserDictionary_AddWord(*window->client().dictionary(), "pour");

    QMenu menu;
    Menus_FillSpellingMenu(menu, *window, 3); // "four"
    const QList<ShownItem> items = shownItems(menu);
    ASSERT_EQ(items.size(), 8);
    for (int slot = 0; slot < 6; ++slot) {
        // The six slots keep the commands 9200 to 9205 whether or not they hold a word. A slot
        // without a suggestion is an empty, greyed entry, so the separator stays at index 6 and
        // "Add" at 7.
        EXPECT_EQ(items[slot].command, 9200 + slot);
        EXPECT_EQ(items[slot].enabled, !items[slot].text.isEmpty()) << slot;
    }
    EXPECT_EQ(items[6], kSeparator);
    // The mark's index sits above the low 16 bits of the command: 9210 + 65536 * 3 = 205818, from
    // which % 65536 gives 9210 and / 65536 gives 3.
    EXPECT_EQ(items[7], (ShownItem{"Add", 9210 + 65536 * 3, true, false}));
    EXPECT_TRUE(shownTexts(items).contains("pour")) << shownTexts(items).join('|').toStdString();
    EXPECT_EQ(window->popupContext().markIndex, 3);
}

TEST_F(PopupMenusTest, EditMenuFollowsTheSelectionTheClipboardAndWhetherTheEmailIsWritten) {
    Email email = receivedEmail();
    start(store(email));
    QGuiApplication::clipboard()->setText("pasted");
    // The editor calls take no window, so they set the state of the one active editor. Anchor 0
    // and caret 5 select "Hello" in "Hello there".
    Editor_SetActiveField(kFieldBody);
    Editor_SetSelectionAnchor(0);
    Editor_SetCaret(5);

    auto editMenu = [&] {
        QMenu menu;
        Menus_FillEditMenu(menu, *window);
        return shownItems(menu);
    };
    const QList<ShownItem> received = {
        {"Cut", 32791, false, false},
        {"Copy", 32792, true, false},
        {"Paste", 32793, false, false},
        {"Paste as quotation", 32810, false, false},
        kSeparator,
        {"Insert...", 32804, false, false},
    };
    EXPECT_EQ(editMenu(), received);

    window->client().shownEmail()->received = 0;
    window->client().shownEmail()->state = kStateWriting;
    // Putting the caret back on the anchor empties the selection, so Cut and Copy are greyed
    // although the email can now be edited. The clipboard still holds "pasted", which enables both
    // Paste entries.
    Editor_SetCaret(0);
    const QList<ShownItem> written = {
        {"Cut", 32791, false, false},
        {"Copy", 32792, false, false},
        {"Paste", 32793, true, false},
        {"Paste as quotation", 32810, true, false},
        kSeparator,
        {"Insert...", 32804, true, false},
    };
    EXPECT_EQ(editMenu(), written);
}

TEST_F(PopupMenusTest, RightClickInTheBodyOpensTheEditMenuOnRelease) {
    Email email = receivedEmail();
    start(store(email));
    Editor_ResetCaret();
    const QPoint body(500, window->clientHeight() - 40);
    QTest::mousePress(window->clientArea(), Qt::RightButton, Qt::NoModifier, body);
    EXPECT_EQ(menusShown, 0);
    // Set between press and release, which is early enough because the menu, and with it the
    // tracker's choice, comes with the release.
    choose = "Copy";
    QTest::mouseRelease(window->clientArea(), Qt::RightButton, Qt::NoModifier, body);
    ASSERT_EQ(menusShown, 1);
    EXPECT_EQ(shownTexts(lastMenu), (QStringList{"Cut", "Copy", "Paste", "Paste as quotation", "-", "Insert..."}));
    // Nothing is selected: the chosen "Copy" is greyed and sends nothing.
    EXPECT_TRUE(issued().isEmpty());
}

TEST_F(PopupMenusTest, TrayMenuHasItsTwoCommands) {
    QMenu menu;
    // This menu is filled without a window, yet its first entry carries the same command, 32771,
    // as the first entry of the field menu.
    Menus_FillTrayMenu(menu);
    const QList<ShownItem> expected = {{"Send and receive emails", 32771, true, false}, {"Exit", 105, true, false}};
    EXPECT_EQ(shownItems(menu), expected);
}

} // namespace

} // namespace lumora::test
