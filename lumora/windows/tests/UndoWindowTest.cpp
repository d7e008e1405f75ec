/*
 * Drives a running main window by key presses and menu commands, then reads the outcome from the
 * shown email, the caret and the window's undo and redo lists. The fixture stores an account, its
 * settings and one received email before it starts the window, which works from the same program
 * folder. Text tests begin with a new email and compare its body with what it held at the start;
 * the move test uses the stored email instead. Caret, anchor and active field are set through
 * calls that name no window, so they have to be set again for each new email.
 */
#include "lumora/engine/Accounts.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Settings.h"
#include "lumora/windows/Application.h"
#include "lumora/windows/Editor.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/Undos.h"
#include "lumora/windows/tests/AccountFixture.h"

#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QTest>

#include <memory>

// Editing a new email in the real main window by its keys, and Edit > Undo and Redo on it.
namespace lumora {
namespace {

class UndoWindowTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        program = lumora::programFolder();
        GeneralSettings general;
        // A fatal failure inside the helper ends only the helper; this wrapper makes it end SetUp
        // too, so no window starts on a half-made account.
        ASSERT_NO_FATAL_FAILURE(test::SeedMainAccount(program, user, general, "Me Myself", "me@home.example"));
        general.underlineSpelling = 0;
        ASSERT_EQ(GeneralSettings_Save(general, program), 1);

        // One received email in the In folder.
        Email email;
        Email_Clear(email);
        email.received = 1;
        email.state = kStateRead;
        email.senderName = "Sender";
        email.senderAddress = "sender@example.org";
        email.subject = "Hello";
        Email_SetText(email, "Hello");
        MailboxIcon icon;
        // Counting up here changes user as well, which is why the user settings are saved only
        // after the email is stored.
        icon.id = ++user.lastEmailId;
        icon.state = email.state;
        icon.received = 1;
        icon.setName(email.senderName);
        icon.setAddress(email.senderAddress);
        icon.setSubject(email.subject);
        ASSERT_TRUE(Mailbox_StoreEmail(program, user, email, icon, "In", 1));
        ASSERT_EQ(UserSettings_Save(user, program, "Main"), 1);

        window = std::make_unique<MainWindow>(program);
        // The answer is queued before startUp, so that a question asked on the way does not wait
        // for a person.
        platform::ui::DialogSeam::queueButton(platform::vbNo);
        ASSERT_TRUE(window->startUp(QString(), SW_SHOWNORMAL));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 30000));
    }

    void TearDown() override {
        // The window goes before the base fixture's teardown, while what the base set up still
        // stands.
        window.reset();
        OrvelTest::TearDown();
    }

    // A new email, the caret at the end of its body.
    Email& newEmail() {
        window->runCommand(CMD_NEW_EMAIL);
        Email& email = *window->client().shownEmail();
        // ASSERT_EQ cannot be used here, because it returns without a value and this method
        // returns a reference.
        EXPECT_EQ(email.state, kStateWriting);
        Editor_SetActiveField(kFieldBody);
        // Anchor and caret at the same place mean that nothing is selected, so the first key
        // inserts and replaces nothing.
        Editor_SetSelectionAnchor(int(email.body.size()));
        Editor_SetCaret(int(email.body.size()));
        return email;
    }

    QWidget* client() const { return window->clientArea(); }
    void undoKey() { QTest::keyClick(client(), Qt::Key_Z, Qt::ControlModifier); }
    void redoKey() { QTest::keyClick(client(), Qt::Key_Y, Qt::ControlModifier); }

    QString program;
    UserSettings user;
    std::unique_ptr<MainWindow> window;
};

TEST_F(UndoWindowTest, ThreeTypedLettersGoWithOneUndo) {
    Email& email = newEmail();
    const QString before = email.body;
    QTest::keyClicks(client(), "abc");
    EXPECT_EQ(email.body, before + "abc");
    EXPECT_EQ(Editor_GetCaret(), before.size() + 3);
    undoKey();
    EXPECT_EQ(email.body, before);
    EXPECT_EQ(Editor_GetCaret(), before.size());
    redoKey();
    EXPECT_EQ(email.body, before + "abc");
    // The menu's command does the same.
    window->runCommand(CMD_UNDO);
    EXPECT_EQ(email.body, before);
    window->runCommand(CMD_REDO);
    EXPECT_EQ(email.body, before + "abc");
}

TEST_F(UndoWindowTest, BackspaceOverCrLfAndANewEditAfterUndo) {
    Email& email = newEmail();
    const QString before = email.body;
    QTest::keyClicks(client(), "ab");
    QTest::keyClick(client(), Qt::Key_Return);
    EXPECT_EQ(email.body, before + "ab\r\n");
    QTest::keyClick(client(), Qt::Key_Backspace);
    EXPECT_EQ(email.body, before + "ab");
    QTest::keyClick(client(), Qt::Key_Backspace);
    EXPECT_EQ(email.body, before + "a");
    // One Undo brings back both Backspaces, from "a" to "ab\r\n", so deletions in a row form one
    // step. The next Undo takes away the typing, Return included, as another single step.
    undoKey();
    EXPECT_EQ(email.body, before + "ab\r\n");

    // Undo, a new edit, Redo: what the first Undo left to redo no longer applies, so Redo does nothing.
    undoKey();
    EXPECT_EQ(email.body, before);
    QTest::keyClicks(client(), "x");
    redoKey();
    EXPECT_EQ(email.body, before + "x");
    EXPECT_TRUE(window->undos().redo.empty());
}

TEST_F(UndoWindowTest, UndoOfAMoveThenRedoDoesNothing) {
    Mailbox& box = *window->client().mailbox();
    ASSERT_EQ(box.count(), 1);
    Mailbox_DismissIcon(window->client().mailboxView(), 0, "Done");
    // The dismissed icon keeps its place in the list and is only marked, so index 0 means the same
    // icon before and after the Undo.
    ASSERT_EQ(box.icons[0].deleted, 1);
    ASSERT_EQ(window->undos().undo.size(), 1u);
    EXPECT_EQ(window->undos().undo.back().type, kUndoMoveIcons);
    undoKey();
    EXPECT_EQ(box.icons[0].deleted, 0);
    EXPECT_TRUE(window->undos().undo.empty());
    EXPECT_TRUE(window->undos().redo.empty());
    redoKey();
    EXPECT_EQ(box.icons[0].deleted, 0);
}

} // namespace
} // namespace lumora
