/*
 * Drives a real MainWindow over a seeded account and checks what its client area makes of keys,
 * clicks, drags, wheel turns and dropped files. Each test calls start, which can add received
 * emails to In, saves the user's settings, opens the window and brings its client area to 800 x
 * 560. Input then goes in as Qt events through QTest or as direct calls to the window's handlers.
 * Results are read from the mailbox, the layout fields and a signal spy on the issued commands.
 * Emails are stored before the window starts, because storing raises the id counter that start
 * saves.
 */
#include "lumora/engine/Accounts.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Settings.h"
#include "lumora/windows/Application.h"
#include "lumora/windows/Editor.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/Panes.h"
#include "lumora/windows/tests/AccountFixture.h"

#include "platform/EventLoop.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace lumora {

// The main window started on an account "Main" whose In folder holds received emails, driven by the
// client area's real key and mouse events (or by its messages where a drag needs exact steps).
class WindowInputTest : public orvel::test::OrvelTest {
protected:
    // Leaves a seeded account on disk and no window yet. A fatal assertion inside a helper returns
    // only from that helper, so ASSERT_NO_FATAL_FAILURE is what ends SetUp too. The general
    // settings are saved after the seeding, which is handed the same object.
    void SetUp() override {
        OrvelTest::SetUp();
        program = lumora::programFolder();
        GeneralSettings general;
        ASSERT_NO_FATAL_FAILURE(test::SeedMainAccount(program, user, general, "Me Myself", "me@home.example"));
        ASSERT_EQ(GeneralSettings_Save(general, program), 1);
    }

    // The window goes before the base class cleans up. Left to the member destructors it would
    // outlive TearDown, since those run only afterwards.
    void TearDown() override {
        window.reset();
        OrvelTest::TearDown();
    }

    // Stores a received email into a folder before the window starts.
    std::int32_t storeReceived(const QString& stem, const QString& sender, const QString& subject) {
        Email email;
        Email_Clear(email);
        email.received = 1;
        email.state = kStateRead;
        email.senderName = sender;
        email.senderAddress = sender.toLower() + "@example.org";
        email.subject = subject;
        Email_SetText(email, "Hello");
        MailboxIcon icon;
        // The id comes from the fixture's own counter, which start saves later, so the window
        // begins with a counter past the stored emails. With a counter that starts at 0 the ids
        // are 1, 2, 3 and so on; the marking test looks up ids 1 and 5 on that footing.
        icon.id = ++user.lastEmailId;
        icon.state = email.state;
        icon.received = 1;
        icon.setName(email.senderName);
        icon.setAddress(email.senderAddress);
        icon.setSubject(email.subject);
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void
        // and this one returns the id.
        EXPECT_TRUE(Mailbox_StoreEmail(program, user, email, icon, stem, 1));
        return icon.id;
    }

    // Starts the window with a client area of 800 x 560 (three icon rows).
    void start(int receivedCount = 3) {
        for (int i = 0; i < receivedCount; ++i)
            storeReceived("In", QString("Sender%1").arg(i), QString("Subject %1").arg(i));
        // Comes after the loop, since each stored email raised user.lastEmailId. Saved earlier,
        // the file would hold a counter below ids already in use.
        ASSERT_EQ(UserSettings_Save(user, program, "Main"), 1);
        window = std::make_unique<MainWindow>(program);
        // A new junk filter, not built from the folders.
        platform::ui::DialogSeam::queueButton(platform::vbNo);
        // The answer queued above has to be waiting before this call, because the question it
        // answers belongs to the start.
        ASSERT_TRUE(window->startUp(QString(), SW_SHOWNORMAL));
        // What the window spends around its client area. Adding it to 560 makes the client area
        // itself 560 high: with a menu of 22 the window becomes 582 high.
        const int menuHeight = window->height() - window->clientHeight();
        window->resize(800, 560 + menuHeight);
        QCoreApplication::processEvents();
        ASSERT_EQ(window->clientHeight(), 560);
        ASSERT_EQ(window->clientWidth(), 800);
        // The spy is attached last, so commands issued while the window starts and resizes are not
        // in the list a test compares.
        commands = std::make_unique<QSignalSpy>(window.get(), &MainWindow::inputCommand);
    }

    QWidget* client() const { return window->clientArea(); }
    Mailbox& mailbox() const { return *window->client().mailbox(); }
    // Returns a reference even though the method is const, so that a test can plant a value in the
    // window and see whether a handler replaces it.
    int& topHeight() const { return window->m_topHeight; }
    int iconRows() const { return window->m_iconRows; }
    QPoint& lastDragPoint() const { return window->m_lastDragPoint; }
    const PaneGraphics& graphics() const { return *window->m_graphics; }
    int pressedHotArea() const { return window->m_pressedHotArea; }
    ScrollBar& iconBar() const { return *window->m_iconScrollBar; }
    ScrollBar& textBar() const { return *window->m_textScrollBar; }
    QList<HotArea>& hotAreas() const { return window->m_hotAreas; }
    int& hotAreaCount() const { return window->m_hotAreaCount; }

    // The client point of an icon's picture.
    QPoint iconPoint(int index) const {
        const MailboxIcon& icon = mailbox().icons[std::size_t(index)];
        // Only x is corrected for scrolling, as the icon strip scrolls sideways. An icon at (200,
        // 10) with the strip scrolled by 50 gives the point (156, 38).
        return {icon.x - window->m_iconScroll.position + 6, icon.y + 28};
    }
    QPoint tabPoint(int folder) const {
        const FolderTab& tab = window->client().folders()->folders[std::size_t(folder)].tab;
        return {tab.left + tab.width / 2, tab.top + tab.height / 2};
    }
    int indexOfId(std::int32_t id) const { return Mailbox_FindById(mailbox(), id); }

    // The modifier travels as a key press before the click and a release after it, while the mouse
    // event itself carries none. Each press needs its release here, or the next click would still
    // count as modified.
    void click(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        if (modifiers & Qt::ShiftModifier)
            QTest::keyPress(client(), Qt::Key_Shift);
        if (modifiers & Qt::ControlModifier)
            QTest::keyPress(client(), Qt::Key_Control);
        QTest::mouseClick(client(), Qt::LeftButton, Qt::NoModifier, p);
        if (modifiers & Qt::ControlModifier)
            QTest::keyRelease(client(), Qt::Key_Control);
        if (modifiers & Qt::ShiftModifier)
            QTest::keyRelease(client(), Qt::Key_Shift);
    }
    // Presses on a point, moves in steps to another and releases there.
    void drag(QPoint from, QPoint to) {
        // Four moves divide the way evenly, and the last one lands on the release point itself.
        // From (10, 10) to (90, 50) they go to (30, 20), (50, 30), (70, 40) and (90, 50), so the
        // window has already reacted to the target when the button comes up.
        window->onLButtonDown(from);
        for (int i = 1; i <= 4; ++i)
            window->onMouseMove(from + (to - from) * i / 4);
        window->onLButtonUp(to);
    }
    // Takes the first argument of each recorded signal, the command number, in the order of issue.
    // The list grows until a test clears the spy.
    QList<int> issued() const {
        QList<int> result;
        for (const QList<QVariant>& call : *commands)
            result.append(call.at(0).toInt());
        return result;
    }

    QString program;
    UserSettings user;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<QSignalSpy> commands;
};

namespace {

TEST_F(WindowInputTest, ThreeIconRowsPlaceTheSplitLineAndBothScrollBars) {
    start();
    // The numbers below depend on each other. The text bar starts 36 under the split line (276 +
    // 36 = 312), its page is 560 - 312 - 36 = 212, and the two lower panes share the width as 240
    // + 560 = 800 and are both 560 - 276 = 284 high. Changing one height in the layout moves
    // several of them.
    EXPECT_EQ(iconRows(), 3);
    EXPECT_EQ(topHeight(), 276);
    EXPECT_EQ(iconBar().bar.left, 6);
    EXPECT_EQ(iconBar().bar.top, 248);
    EXPECT_EQ(iconBar().bar.right, 794);
    EXPECT_EQ(iconBar().bar.bottom, 264);
    EXPECT_EQ(iconBar().view.bottom, 275);
    EXPECT_EQ(textBar().bar.left, 784);
    EXPECT_EQ(textBar().bar.top, 312);
    EXPECT_EQ(textBar().bar.bottom, 560);
    EXPECT_EQ(textBar().view.left, 240);
    EXPECT_EQ(textBar().page, 560 - 312 - 36);
    EXPECT_EQ(lastDragPoint().x(), -999);
    const PaneGraphics& g = graphics();
    EXPECT_EQ(g.composite.size(), QSize(800, 276));
    EXPECT_EQ(g.emailPane.size(), QSize(240, 560 - 276));
    EXPECT_EQ(g.textPane.size(), QSize(560, 560 - 276));

    // The window shows the buffers, with the black split line at H.
    const QImage shot = client()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(400, 276), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(100, 400), QColor(220, 220, 255)); // the email pane's background
    EXPECT_EQ(shot.pixelColor(500, 400), QColor(Qt::white));     // the body of the text pane
    shot.save(tempPath("main.png"));
}

TEST_F(WindowInputTest, AnEmptyClientAreaLaysNothingOut) {
    start();
    // These values serve as markers. The previous test shows that an ordinary layout leaves 276
    // and -999 here, so finding 1 and 5 afterwards means onSize changed neither.
    topHeight() = 1;
    lastDragPoint().setX(5);
    client()->resize(800, 0);
    window->onSize();
    EXPECT_EQ(topHeight(), 1);
    EXPECT_EQ(lastDragPoint().x(), 5);
}

TEST_F(WindowInputTest, KeysOnAReceivedEmailDeleteOrDismissItButNotInSearch) {
    // Five emails for the five In cases, as each of them may take one out of the folder.
    start(5);
    struct Case {
        int folder;
        Qt::Key key;
        bool shift;
        QList<int> commands;
    };
    const Case cases[] = {
        // As the Email menu shows them: "Dismiss to ... Del", "Delete email Shift+Del".
        {kInFolder, Qt::Key_Delete, false, {CMD_DISMISS_TO}},
        {kInFolder, Qt::Key_Delete, true, {CMD_DELETE_EMAIL}},
        {kInFolder, Qt::Key_Backspace, false, {CMD_DISMISS_TO}},
        {kInFolder, Qt::Key_Backspace, true, {CMD_DELETE_EMAIL}},
        {kInFolder, Qt::Key_Return, false, {CMD_DISMISS_TO}},
        {kSearchFolder, Qt::Key_Delete, false, {}},
        {kSearchFolder, Qt::Key_Delete, true, {}},
        {kSearchFolder, Qt::Key_Backspace, false, {}},
        {kSearchFolder, Qt::Key_Backspace, true, {}},
        {kSearchFolder, Qt::Key_Return, false, {}},
    };
    for (const Case& c : cases) {
        // Opened anew for each case, so that a row does not depend on the folder or selection the
        // row before it left behind.
        Mailbox_OpenFolder(window->client().mailboxView(), c.folder);
        // The commands really delete and dismiss: each key goes to an email still there.
        if (c.folder == kInFolder)
            for (int i = 0; i < mailbox().count(); ++i)
                if (!mailbox().icons[std::size_t(i)].deleted) {
                    Mailbox_SelectIcon(window->client().mailboxView(), i);
                    break;
                }
        // Cleared after opening and selecting, which leaves only what the key itself issues.
        commands->clear();
        if (c.shift)
            QTest::keyPress(client(), Qt::Key_Shift);
        QTest::keyClick(client(), c.key);
        if (c.shift)
            QTest::keyRelease(client(), Qt::Key_Shift);
        EXPECT_EQ(issued(), c.commands) << "folder " << c.folder << " key " << c.key << " shift " << c.shift;
    }
}

TEST_F(WindowInputTest, EnterAndDeleteOnAWrittenEmailIssueNoCommand) {
    start();
    window->cmdNewEmail("ann@example.org");
    ASSERT_EQ(window->client().shownEmail()->state, kStateWriting);
    commands->clear();
    // Being written: the keys go to the editor.
    QTest::keyClick(client(), Qt::Key_Return);
    QTest::keyClick(client(), Qt::Key_Delete);
    QTest::keyClick(client(), Qt::Key_Backspace);
    EXPECT_EQ(issued(), QList<int>{});
    // Written here and no longer being written: Enter does nothing.
    window->client().shownEmail()->state = kStateQueued;
    // The state was set by hand, which takes a written email out of kStateWriting without sending
    // it. The key handler therefore meets an email that is neither received nor open for editing.
    QTest::keyClick(client(), Qt::Key_Return);
    EXPECT_EQ(issued(), QList<int>{});
}

TEST_F(WindowInputTest, ShiftAndCtrlClicksMarkIcons) {
    start(6);
    Mailbox& box = mailbox();
    auto marked = [&] {
        QList<int> ids;
        for (const MailboxIcon& icon : box.icons)
            if (!icon.deleted && icon.marked)
                ids.append(icon.id);
        // Sorted, so that the comparison with the expected ids does not hang on the order of
        // box.icons.
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    // No selection: Shift-click selects the clicked icon.
    Mailbox_ShowSelectedEmail(window->client().mailboxView(), -1);
    // Showing no email clears the selection, and the marks are cleared by hand as well, so the
    // Shift-click starts with neither.
    for (MailboxIcon& icon : box.icons)
        icon.marked = 0;
    const int a = indexOfId(1);
    click(iconPoint(a), Qt::ShiftModifier);
    EXPECT_EQ(box.selected, a);
    EXPECT_EQ(box.markedCount, 1);

    // One selected: Shift-click marks the rectangle between the two arranged positions.
    const int b = indexOfId(5);
    click(iconPoint(b), Qt::ShiftModifier);
    const MailboxIcon& ia = box.icons[std::size_t(a)];
    const MailboxIcon& ib = box.icons[std::size_t(b)];
    QList<int> expected;
    // Works out the marked group independently of the window: an icon belongs to it if its place
    // lies within the rectangle that has the two clicked icons as corners, edges included. Corners
    // at column 0, row 0 and column 1, row 1 would take in four icons.
    for (const MailboxIcon& icon : box.icons)
        if (icon.x >= std::min(ia.x, ib.x) && icon.x <= std::max(ia.x, ib.x) && icon.y >= std::min(ia.y, ib.y) &&
            icon.y <= std::max(ia.y, ib.y))
            expected.append(icon.id);
    std::sort(expected.begin(), expected.end());
    // Both corners are in the rectangle, so fewer than two would mean that the expectation itself
    // is broken.
    EXPECT_GE(expected.size(), 2);
    EXPECT_EQ(marked(), expected);
    EXPECT_EQ(box.markedCount, expected.size());

    // Ctrl-click takes one out, and puts it back.
    click(iconPoint(b), Qt::ControlModifier);
    EXPECT_FALSE(box.icons[std::size_t(b)].marked);
    EXPECT_EQ(box.markedCount, expected.size() - 1);
    // Taking the clicked icon out leaves no selection at all, although other icons are still
    // marked. Putting it back selects it again.
    EXPECT_EQ(box.selected, -1);
    click(iconPoint(b), Qt::ControlModifier);
    EXPECT_TRUE(box.icons[std::size_t(b)].marked);
    EXPECT_EQ(box.selected, b);

    // A plain click on a marked icon leaves only that one marked.
    click(iconPoint(a));
    EXPECT_EQ(marked(), QList<int>{1});
    EXPECT_EQ(box.selected, a);
}

TEST_F(WindowInputTest, ArrowKeysMoveTheIconSelectionThroughRowsAndColumns) {
    start(6);
    Mailbox& box = mailbox();
    // Six icons in three rows fill two columns, so the walk (0, 0), (0, 1), (1, 1), (1, 0) stays
    // on occupied places.
    Mailbox_SelectIcon(window->client().mailboxView(), Mailbox_FindBySlot(box, 0));
    auto at = [&] {
        const MailboxIcon& icon = box.icons[std::size_t(box.selected)];
        return QPoint(icon.column, icon.row);
    };
    ASSERT_EQ(at(), QPoint(0, 0));
    QTest::keyClick(client(), Qt::Key_Down);
    EXPECT_EQ(at(), QPoint(0, 1));
    QTest::keyClick(client(), Qt::Key_Right);
    EXPECT_EQ(at(), QPoint(1, 1));
    QTest::keyClick(client(), Qt::Key_Up);
    EXPECT_EQ(at(), QPoint(1, 0));
    // Nothing to the left of the first column: the selection stays.
    QTest::keyClick(client(), Qt::Key_Left);
    // The first Left goes from (1, 0) back to (0, 0); this second one has no column to go to.
    QTest::keyClick(client(), Qt::Key_Left);
    EXPECT_EQ(at(), QPoint(0, 0));
    EXPECT_EQ(issued(), QList<int>{});
    // Plain arrows leave one marked icon behind them; Shift+arrows add to the marked group.
    EXPECT_EQ(Mailbox_CountMarked(box), 1);
    QTest::keyClick(client(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(client(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(at(), QPoint(0, 2));
    // Rows 0, 1 and 2 of column 0: the icon the walk ended on plus one for each Shift+Down.
    EXPECT_EQ(Mailbox_CountMarked(box), 3);
    QTest::keyClick(client(), Qt::Key_Right);
    EXPECT_EQ(Mailbox_CountMarked(box), 1);
}

TEST_F(WindowInputTest, TheDropRulesOfTheFolderTabs) {
    start();
    Email& shown = *window->client().shownEmail();
    struct Case {
        int open;
        int received;
        int target;
        int allowed;
    };
    const Case cases[] = {
        {kInFolder, 1, -1, 0},          {kInFolder, 1, kInFolder, 0},     {kInFolder, 1, kOutFolder, 0},
        {kInFolder, 1, kJunkFolder, 1}, {kInFolder, 1, kSearchFolder, 0}, {kInFolder, 1, kDoneFolder, 1},
        {kDoneFolder, 0, kInFolder, 0}, {kDoneFolder, 0, kOutFolder, 1},  {kDoneFolder, 0, kJunkFolder, 0},
        {kDoneFolder, 1, kInFolder, 1}, {kDoneFolder, 1, kDoneFolder, 0}, {kInFolder, 0, 5, 1},
    };
    for (const Case& c : cases) {
        // The open folder and the received flag are overwritten in place and nothing is loaded or
        // stored, so one shown email serves the whole table. From In a received email may go to
        // Junk or Done but not to Out; from Done a written one may go to Out but not to In or
        // Junk. No tab (-1) and the open folder itself are refused.
        window->client().folders()->current = c.open;
        shown.received = c.received;
        EXPECT_EQ(window->Folders_CanDropEmail(c.target), c.allowed)
            << "open " << c.open << " received " << c.received << " target " << c.target;
    }
}

TEST_F(WindowInputTest, DraggedIconsMoveToATabThatTakesThemAndReturnFromOneThatDoesNot) {
    start();
    const int index = 0;
    const std::int32_t id = mailbox().icons[std::size_t(index)].id;
    // A copy, because dragging changes the icon in place. Its x and y are what drawX and drawY
    // must come back to.
    const MailboxIcon before = mailbox().icons[std::size_t(index)];

    // Out takes no received email: the icon returns to its place.
    drag(iconPoint(index), tabPoint(kOutFolder));
    EXPECT_EQ(mailbox().iconsDragged, 0);
    EXPECT_FALSE(mailbox().icons[std::size_t(index)].deleted);
    EXPECT_EQ(mailbox().icons[std::size_t(index)].dragged, 0);
    EXPECT_EQ(mailbox().icons[std::size_t(index)].drawX, before.x);
    EXPECT_EQ(mailbox().icons[std::size_t(index)].drawY, before.y);

    // While over the Out tab the pointer says no; over Done it is the hand.
    window->onLButtonDown(iconPoint(index));
    window->onMouseMove(tabPoint(kOutFolder));
    EXPECT_EQ(client()->cursor().shape(), Qt::ForbiddenCursor);
    window->onMouseMove(tabPoint(kDoneFolder));
    EXPECT_NE(client()->cursor().shape(), Qt::ForbiddenCursor);
    EXPECT_EQ(mailbox().iconsDragged, 1);

    // Done takes it: the email is stored there and the next icon is shown.
    window->onLButtonUp(tabPoint(kDoneFolder));
    EXPECT_EQ(mailbox().iconsDragged, 0);
    EXPECT_EQ(Mailbox_FindById(mailbox(), id), -1);
    // The Done index is read from disk into a mailbox of its own, which proves that the email was
    // stored there and not merely taken off the screen.
    Mailbox done;
    Mailbox_LoadIndex(done, program, window->client().userSettings(), "Done");
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.icons[0].id, id);
    EXPECT_GE(mailbox().selected, 0);
    EXPECT_EQ(mailbox().markedCount, 1);
    EXPECT_EQ(window->client().folders()->current, kInFolder);
}

TEST_F(WindowInputTest, AClickOnAFolderTabOpensThatFolder) {
    start();
    click(tabPoint(kDoneFolder));
    EXPECT_EQ(window->client().folders()->current, kDoneFolder);
    EXPECT_EQ(mailbox().count(), 0);
    click(tabPoint(kInFolder));
    EXPECT_EQ(window->client().folders()->current, kInFolder);
    EXPECT_EQ(mailbox().count(), 3);
}

TEST_F(WindowInputTest, AHotAreaCarriesOutItsCommandOnlyWhenReleasedOnIt) {
    start();
    // The email pane's first button, "New email"; its table is drawn anew on each press and release.
    ASSERT_GE(hotAreaCount(), 1);
    // A copy, since the table is refilled on press and release and a reference into it could then
    // point at something else.
    const HotArea area = hotAreas()[0];
    ASSERT_EQ(area.command, CMD_NEW_EMAIL);
    const QPoint inside((area.left + area.right) / 2, (area.top + area.bottom) / 2);

    window->onLButtonDown(inside);
    EXPECT_EQ(hotAreas()[0].raised, 0);
    window->onLButtonUp(QPoint(120, topHeight() + 105));
    EXPECT_EQ(hotAreas()[0].raised, 1);
    EXPECT_EQ(pressedHotArea(), -1);
    EXPECT_EQ(issued(), QList<int>{});

    window->onLButtonDown(inside);
    window->onLButtonUp(inside);
    ASSERT_EQ(issued(), QList<int>{CMD_NEW_EMAIL});
    EXPECT_EQ(commands->at(0).at(1).toLongLong(), 0);
    // Posted: it runs once the events run, and starts a new email.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->client().shownEmail()->state, kStateWriting);
}

TEST_F(WindowInputTest, FilesDroppedOnAnEmailBeingWrittenBecomeItsAttachments) {
    start();
    const QString a = writeFile("files/a.txt", "alpha");
    const QString b = writeFile("files/b.bin", QByteArray(1536, 'x'));

    // A received email takes no files.
    QStringList files{a};
    window->onDropFiles(files);
    EXPECT_TRUE(window->client().shownEmail()->attachments.isEmpty());

    window->cmdNewEmail("ann@example.org");
    Email& draft = *window->client().shownEmail();
    ASSERT_EQ(draft.state, kStateWriting);
    // The repeated path checks that one file is attached once: three names give two attachments,
    // in the order of their first appearance.
    files = {a, b, a};
    window->onDropFiles(files);
    ASSERT_EQ(draft.attachments.size(), 2);
    EXPECT_EQ(draft.attachments[0].fileName, "a.txt");
    EXPECT_EQ(draft.attachments[1].fileName, "b.bin");
    EXPECT_EQ(draft.attachments[1].size, 1536);
    EXPECT_EQ(draft.modified, 1);
    EXPECT_EQ(mailbox().icons[std::size_t(mailbox().selected)].attachmentCount, 2);

    // A file that cannot be read stops the drop with its box; the files after it are not attached.
    const QString c = writeFile("files/c.txt", "gamma");
    // The answer is queued before the drop, because the box comes up while onDropFiles is still
    // running.
    platform::ui::DialogSeam::queueButton(platform::vbOK);
    files = {tempPath("files/missing.txt"), c};
    window->onDropFiles(files);
    EXPECT_EQ(platform::ui::DialogSeam::lastShown().text,
              "Couldn't attach that file. Is it open in another application?\nIf so, close it down there and try "
              "again.");
    EXPECT_EQ(draft.attachments.size(), 2);
}

TEST_F(WindowInputTest, TheWheelScrollsTheTextTwoStepsANotch) {
    start();
    // A message is shown: the text pane's repaint keeps the bar enabled only then.
    window->client().shownEmail()->state = kStateRead;
    ScrollBar& bar = textBar();
    bar.enabled = 1;
    // Large enough that neither scroll below is cut short at an end of the range.
    bar.range = 2000;
    bar.position = 0;
    // One notch is a delta of 120, and the negative sign scrolls down. The position goes from 0 to
    // 30, two steps of 15; the later call with 60 is half a notch up and takes back one step, to
    // 15.
    QWheelEvent down(QPointF(500, 400), client()->mapToGlobal(QPointF(500, 400)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(client(), &down);
    EXPECT_EQ(bar.position, 30);
    window->onMouseWheel(60);
    EXPECT_EQ(bar.position, 15);
}

// A web link of the shown email that the desktop cannot open is named in a box.
TEST_F(WindowInputTest, AWebLinkTheDesktopCannotOpenIsNamedInABox) {
    // Stored before start(0), which adds no emails of its own, so this is the only icon and has
    // index 0.
    storeReceived("In", "Ann", "Our new site: www.lumora-links.example");
    start(0);
    ASSERT_EQ(mailbox().count(), 1);
    click(iconPoint(0));
    ASSERT_NE(window->client().shownEmail(), nullptr);
    const Email& email = *window->client().shownEmail();
    ASSERT_EQ(email.subjectLinks.size(), 1);
    // The link's place on the subject line.
    QPoint link(-1, -1);
    // Finds a clickable spot by asking the editor about each point of the header, with coordinates
    // taken relative to the text pane. Both loops test link.x(), so the first hit ends the inner
    // and the outer one.
    for (int y = topHeight(); y < topHeight() + kTextHeaderHeight && link.x() < 0; ++y)
        for (int x = kTextLeft; x < window->clientWidth() && link.x() < 0; ++x)
            if (Editor_SubjectLinkAt(email, x - kTextLeft, y - topHeight()) == 0)
                link = {x, y};
    ASSERT_GE(link.x(), 0);

    const QByteArray path = qgetenv("PATH");
    QDir().mkpath(tempPath("empty"));
    qputenv("PATH", QFile::encodeName(tempPath("empty"))); // no desktop opener
    // Counted before the click, so that the wait below recognises a new box even if others were
    // shown earlier.
    const qsizetype boxes = platform::ui::DialogSeam::shown().size();
    platform::ui::DialogSeam::queueButton(platform::vbOK);
    click(link);
    const bool shown = platform::waitUntil([boxes] { return platform::ui::DialogSeam::shown().size() > boxes; }, 30000);
    // Put back before the assertions. ASSERT_TRUE returns at once on failure and would otherwise
    // leave the process with the empty search path.
    qputenv("PATH", path);
    ASSERT_TRUE(shown);
    EXPECT_EQ(platform::ui::DialogSeam::lastShown().text,
              "Couldn't open \"http://www.lumora-links.example\": no desktop opener (xdg-open) is installed.\n\n"
              "Install a program that opens it, then try again.");
}

} // namespace
} // namespace lumora
