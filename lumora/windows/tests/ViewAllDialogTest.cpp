/*
 * Checks the window that lists all recipients or all attachments of an email: its size and place,
 * the order of its rows, and what pointer and commands do to them. A test stores an email, starts
 * the main window with it and builds the dialog on that window. drawList then makes the hot areas,
 * one for each row, and has to run before they are read or clicked. A hot area's parameter is the
 * entry's index in the email, not its row on the screen, and commands use that index.
 */
#include "lumora/windows/ViewAllDialog.h"
#include "lumora/windows/EmailPane.h"
#include "lumora/windows/HoverText.h"
#include "lumora/windows/tests/PopupFixture.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

namespace lumora::test {

namespace {

using ViewAllDialogTest = PopupFixture;

// The expected rectangles are centred on the owner, here at (500, 400), but kept 32 from the work
// area's top and bottom. A height of 704 centred there would run from 48 to 752, so it moves up to
// 32 and ends at 736. Sideways there is no such limit in the first case: 500 - 625 puts the left
// edge at -125.
TEST_F(ViewAllDialogTest, PlacementFitsTheWorkAreaInColumns) {
    const QRect work(0, 0, 1024, 768);
    const QRect owner(100, 100, 800, 600);
    // 200 people on a work area to y 768: ceiling(3200 / 656) = 5 columns, 704 high from y 32.
    EXPECT_EQ(ViewAllDialog::placement(200, 250, work, owner, 0), QRect(500 - 625, 32, 1250, 704));
    // A short list: one column, centred on the window by its wanted height.
    EXPECT_EQ(ViewAllDialog::placement(3, 250, work, owner, 30), QRect(375, 400 - 63, 250, 126));
    // The column width changes only the width. The height stays 3 * 16 for the rows, 48 around
    // them and 30 from the last argument, together 126.
    EXPECT_EQ(ViewAllDialog::placement(3, 160, work, owner, 30).size(), QSize(160, 126));
    // Just too many for one column: two.
    EXPECT_EQ(ViewAllDialog::placement(41, 160, work, owner, 0).width(), 160);
    // 41 rows need 41 * 16 = 656, just the height a column has here; 42 need 672 and so spill into
    // a second column.
    EXPECT_EQ(ViewAllDialog::placement(42, 160, work, owner, 0).width(), 320);
}

TEST_F(ViewAllDialogTest, PeopleListShowsEveryRecipientInNameOrderAsClickableRows) {
    Email email = receivedEmail();
    email.recipients = {{"Zoe", "zoe@example.org"}, {"Adam", "adam@example.org"}, {"Me", "me@home.example"}};
    start(store(email));
    ViewAllDialog dialog(*window, CMD_VIEW_ALL_RECIPIENTS);
    EXPECT_EQ(dialog.windowTitle(), "View all 3 recipients");
    EXPECT_EQ(dialog.width(), 250);
    EXPECT_EQ(dialog.cmdOK()->text(), "OK");
    EXPECT_EQ(dialog.cmdOK()->geometry().top(), dialog.height() - 32);
    // Twice the left margin plus the button's width equals the dialog's width only when the button
    // is centred.
    EXPECT_EQ(dialog.cmdOK()->geometry().left() * 2 + dialog.cmdOK()->width(), dialog.width());

    dialog.drawList();
    ASSERT_EQ(dialog.hotAreaCount(), 3);
    const QList<HotArea>& rows = dialog.hotAreas();
    // Adam is drawn first but is the second recipient of the email, so his parameter is 1.
    EXPECT_EQ(rows[0].parameter, 1); // Adam
    EXPECT_EQ(rows[1].parameter, 2); // Me Myself, the user's own line
    EXPECT_EQ(rows[2].parameter, 0); // Zoe
    EXPECT_EQ(rows[1].command, kCmdOwnAddress);
    EXPECT_EQ(rows[0].command, kCmdSenderUnknown);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].left, 8);
        // The rows begin at 10, 26 and 42, a fixed 16 apart.
        EXPECT_EQ(rows[i].top, 8 + 1 + 1 + 16 * i);
    }
    EXPECT_EQ(rows[2].hoverText, "zoe@example.org");
}

TEST_F(ViewAllDialogTest, ManyRecipientsFillColumnsWhoseRowsNeverReachTheNextColumn) {
    Email email = receivedEmail();
    email.recipients.clear();
    // At 16 a row, 120 rows need 1920 pixels, so the list has to break into columns on any screen
    // less high than that.
    for (int i = 0; i < 120; ++i)
        email.recipients.append(EmailRecipient{QString("Person number %1 with a long name").arg(i, 3, 10, QChar('0')),
                                               QString("p%1@example.org").arg(i)});
    start(store(email));
    ViewAllDialog dialog(*window, CMD_VIEW_ALL_RECIPIENTS);
    EXPECT_EQ(dialog.windowTitle(), "View all 120 recipients");
    dialog.drawList();
    ASSERT_EQ(dialog.hotAreaCount(), 120);
    const int columns = dialog.width() / 250;
    EXPECT_GT(columns, 1);
    for (int i = 0; i < 120; ++i) {
        const HotArea& row = dialog.hotAreas()[i];
        // The column is worked out from the row's left edge: 8 gives column 0, 258 gives column 1.
        const int column = (row.left - 8) / 250;
        EXPECT_LT(column, columns);
        EXPECT_GT(row.right, row.left + 100) << i; // wide enough for the name, past the email pane's edge
        // The bound is the left edge of the next column, 258 for the first, so a long name must be
        // cut off before it.
        EXPECT_LT(row.right, 8 + 250 * (column + 1)) << i;
        // In the recipient list OK starts 32 above the dialog's bottom, so this keeps at least 8
        // pixels between the last row and the button.
        EXPECT_LE(row.bottom, dialog.height() - 40) << i;
    }
}

TEST_F(ViewAllDialogTest, ClicksAndThePersonMenuCopyAndCloseTheList) {
    Email email = receivedEmail();
    email.recipients = {{"Zoe", "zoe@example.org"}, {"Adam", "adam@example.org"}};
    start(store(email));
    ViewAllDialog dialog(*window, CMD_VIEW_ALL_RECIPIENTS);
    dialog.show();
    dialog.drawList();
    // A copy, so that the row's numbers stay usable whatever the dialog later does to its list.
    const HotArea zoe = dialog.hotAreas()[1];
    ASSERT_EQ(zoe.parameter, 0);
    const QPoint onZoe(zoe.left + 20, (zoe.top + zoe.bottom) / 2);

    // The hover text follows the pointer.
    QMouseEvent move(QEvent::MouseMove, QPointF(onZoe), dialog.mapToGlobal(QPointF(onZoe)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // The event goes straight to the dialog, so the result does not depend on where the real
    // pointer stands.
    QCoreApplication::sendEvent(&dialog, &move);
    EXPECT_TRUE(dialog.hoverText()->isVisible());
    EXPECT_EQ(dialog.hoverText()->text(), "zoe@example.org");

    // Right press: the person menu for that row; "Copy email address" copies and closes, with no search.
    choose = "Copy email address";
    // Emptied first, so that an address found afterwards can only have come from the menu's
    // command.
    QGuiApplication::clipboard()->clear();
    const int folderBefore = window->client().folders()->current;
    // The press alone opens the menu and carries out the chosen entry, so choose has to be set
    // before it and no release follows.
    QTest::mousePress(&dialog, Qt::RightButton, Qt::NoModifier, onZoe);
    ASSERT_EQ(menusShown, 1);
    EXPECT_EQ(lastMenu.first().text, "Remove from To: list");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "zoe@example.org");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(window->client().folders()->current, folderBefore);
}

TEST_F(ViewAllDialogTest, PressAndReleaseApartDoNothing) {
    Email email = receivedEmail();
    email.recipients = {{"Zoe", "zoe@example.org"}, {"Adam", "adam@example.org"}};
    start(store(email));
    ViewAllDialog dialog(*window, CMD_VIEW_ALL_RECIPIENTS);
    dialog.show();
    dialog.drawList();
    const HotArea& first = dialog.hotAreas()[0];
    const HotArea& second = dialog.hotAreas()[1];
    // Boxes may have been shown while the window started, so the count is compared with this one
    // and not with zero.
    const auto boxes = platform::ui::DialogSeam::shown().size();
    QTest::mousePress(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(first.left + 20, first.top + 4));
    // The release lands one row below the press; a click counts only when both fall on the same
    // row.
    QTest::mouseRelease(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(second.left + 20, second.top + 4));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(platform::ui::DialogSeam::shown().size(), boxes);
}

TEST_F(ViewAllDialogTest, RemovingARecipientOfADraftKeepsTheCaptionUntilReopened) {
    Email email = receivedEmail();
    email.received = 0;
    email.state = kStateWriting;
    email.recipients = {{"Zoe", "zoe@example.org"}, {"Adam", "adam@example.org"}, {"Cy", "cy@example.org"}};
    start(store(email));
    ViewAllDialog dialog(*window, CMD_VIEW_ALL_RECIPIENTS);
    dialog.drawList();
    // Index 1 is Adam in the email's own order, although he stands in row 0 of the sorted list.
    dialog.handleCommand(CMD_REMOVE_RECIPIENT, 1);
    EXPECT_EQ(window->client().shownEmail()->recipients.size(), 2);
    EXPECT_EQ(window->client().shownEmail()->recipients[0].name, "Zoe");
    EXPECT_EQ(window->client().shownEmail()->recipients[1].name, "Cy");
    // Removal moves Cy from index 2 to 1, so the old rows would name the wrong people; none are
    // left until drawList makes them anew.
    EXPECT_EQ(dialog.hotAreaCount(), 0);
    EXPECT_EQ(dialog.windowTitle(), "View all 3 recipients");
    dialog.drawList();
    EXPECT_EQ(dialog.hotAreaCount(), 2);
    // A number the email no longer has is ignored.
    dialog.handleCommand(CMD_REMOVE_RECIPIENT, 2);
    EXPECT_EQ(window->client().shownEmail()->recipients.size(), 2);
}

TEST_F(ViewAllDialogTest, AttachmentListClickOpensThroughTheWarningsAndStaysOpen) {
    Email email = receivedEmail();
    // a.txt is a real file; stored folders use backslashes.
    QString folder = program + "/Attach/";
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + "a.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("text");
    file.close();
    // The slashes are turned only after the file is written, because QDir and QFile need the
    // forward ones on every platform.
    folder.replace('/', '\\');
    email.attachments = {{"b.txt", "C:\\Mail\\", 2048}, {"a.txt", folder, 4}};
    start(store(email));
    ViewAllDialog dialog(*window, CMD_VIEW_ALL_ATTACHMENTS);
    EXPECT_EQ(dialog.windowTitle(), "View all 2 attachments");
    EXPECT_EQ(dialog.width(), 160);
    dialog.show();
    dialog.drawList();
    ASSERT_EQ(dialog.hotAreaCount(), 2);
    // Sorting by name puts a.txt on top, though it is the second attachment and keeps parameter 1.
    EXPECT_EQ(dialog.hotAreas()[0].parameter, 1); // a.txt first
    // Hover text joins folder and name, then gives the size: 2048 bytes are shown as 2.0 KB.
    EXPECT_EQ(dialog.hotAreas()[1].hoverText, "C:\\Mail\\b.txt  (2.0 KB)");

    // A right press opens no menu here.
    const HotArea row = dialog.hotAreas()[0];
    const QPoint onRow(row.left + 10, row.top + 4);
    QTest::mouseClick(&dialog, Qt::RightButton, Qt::NoModifier, onRow);
    EXPECT_EQ(menusShown, 0);

    // The sender is not in the address book: the question comes first; No opens nothing.
    const auto boxes = platform::ui::DialogSeam::shown().size();
    // The No has to be queued before the click, since the question is asked and answered while the
    // click is handled.
    platform::ui::DialogSeam::queueButton(platform::vbNo);
    QTest::mouseClick(&dialog, Qt::LeftButton, Qt::NoModifier, onRow);
    ASSERT_EQ(platform::ui::DialogSeam::shown().size(), boxes + 1);
    EXPECT_TRUE(platform::ui::DialogSeam::lastShown().text.startsWith("The person who sent you this file is not"));
    EXPECT_TRUE(dialog.isVisible());
}

} // namespace

} // namespace lumora::test
