/*
 * Turns resizing, keys and mouse events into changes to the mailbox, the editor and the scroll
 * bars, then redraws the panes concerned. onSize must run first: it sets the split height
 * m_topHeight and creates the buffers that onPaint copies to the screen. A left-button gesture
 * spans three handlers: the press arms a state such as selecting or dragging, moves act on it, and
 * the release ends it. Painting the panes also refills data that later hit tests read, such as the
 * email pane's hot areas.
 */
#include "lumora/engine/Attachments.h"
#include "lumora/engine/DesktopOpen.h"
#include "lumora/engine/EmailText.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/NewEmail.h"
#include "lumora/engine/Pop3Session.h"
#include "lumora/engine/SmtpSession.h"
#include "lumora/windows/Editor.h"
#include "lumora/windows/EmailPane.h"
#include "lumora/windows/HoverText.h"
#include "lumora/windows/MainClientArea.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/PopupMenus.h"
#include "lumora/windows/TextPane.h"

#include "platform/ui/Dialogs.h"

#include <QPainter>
#include <QUrl>

#include <algorithm>

// Resizing, painting from the back buffers, keys, mouse, wheel and dropped files.
namespace lumora {

namespace {

const QString kTitle = QStringLiteral("Lumora Email");

// How far the icon field scrolls to show the selected icon: step by step, keeping a 42-pixel margin.
constexpr int kScrollStepwise = 1;

// The text pane's scroll bar and the subject strip above the body.
constexpr int kTextBarWidth = 16;

// The pointer shapes the window sets itself.
enum PointerShape { kPointerArrow, kPointerHand, kPointerIBeam, kPointerNo, kPointerTextDrag };

// The hide-recipients box of an email being written, at the bottom of the email pane.
bool onHideRecipientsBox(int x, int y, int clientBottom) {
    // Both ends are excluded, which leaves a box of 12 by 12 pixels: with a client bottom of 600,
    // x runs from 7 to 18 and y from 581 to 592.
    return 6 < x && x < 19 && clientBottom - 20 < y && y < clientBottom - 7;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Helpers

bool MainWindow::isBeingWritten() const {
    // False also when no email is shown, so callers may use it without a check of their own.
    return m_mail->shownEmail() && m_mail->shownEmail()->state == kStateWriting;
}

bool MainWindow::inSearchFolder() const {
    return m_mail->folders() && m_mail->folders()->current == kSearchFolder;
}

void MainWindow::issueCommand(int command, qintptr parameter, bool post) {
    // Listeners hear of the command before it takes effect, whichever way it is then sent. The
    // mouse handlers ask for posting, because they still have their own state to reset and panes
    // to redraw.
    emit inputCommand(command, parameter);
    if (post)
        postCommand(command, parameter);
    else
        runCommand(command, parameter);
}

void MainWindow::relayoutText() {
    // Needs a shown email and the text scroll bar; neither is checked here. After a change to the
    // text it must come before onPaintTextPane, which draws from the layout.
    Editor_RecalculateLayout(this, *m_mail->shownEmail(), m_fonts, *m_textScrollBar,
                             m_mail->generalSettings().wrapColumn, m_topHeight, m_mail->generalSettings().fontSize);
}

void MainWindow::remarkShownText() {
    LayoutOptions options;
    options.dictionary = m_mail->dictionary();
    // Spelling is checked only in emails that were not received, and only if the setting asks for
    // it.
    options.checkSpelling = m_mail->generalSettings().underlineSpelling != 0 && m_mail->shownEmail()->received == 0;
    options.programFolder = m_programFolder;
    // The caret counts only while it is in the body; -1 tells the layout there is none to
    // consider.
    options.caretPosition = Editor_GetActiveField() == kFieldBody ? Editor_GetCaret() : -1;
    options.warnBySound = m_mail->generalSettings().spellingWarningSound != 0;
    Email_LayoutText(*m_mail->shownEmail(), options);
}

void MainWindow::subjectToIcon() {
    // Does nothing while the caret is in the body, so the typing handlers can call it after any
    // key.
    if (Editor_GetActiveField() != kFieldSubject || m_mail->mailbox()->selected < 0 ||
        m_mail->mailbox()->selected >= m_mail->mailbox()->count())
        return;
    // The icon keeps at most the first 127 characters; the email's own subject stays whole.
    m_mail->mailbox()->icons[std::size_t(m_mail->mailbox()->selected)].setSubject(
        m_mail->shownEmail()->subject.left(127));
    onPaintIconField(kPaintIconField);
}

void MainWindow::windowIconCheck() {
    // With the flag already 0 there is nothing to clear, which saves a walk over the mailbox.
    if (m_mail->mailbox()->hasUnreadOrDrafts != 1)
        return;
    m_mail->mailbox()->hasUnreadOrDrafts = Mailbox_HasUnreadOrDrafts(*m_mail->mailbox());
    // The mail counts as seen only when the last unread email or draft went while the In folder
    // was open.
    if (m_mail->mailbox()->hasUnreadOrDrafts == 0 && m_mail->folders()->current == kInFolder)
        onNewMailSeen();
}

void MainWindow::arrangeIcons() {
    // Updates both the scroll range and the row count; onSize derives the split height from the
    // latter.
    m_iconRows = Mailbox_ArrangeIcons(&m_iconScroll, *m_mail->mailbox(), clientWidth(), clientHeight(),
                                      m_mail->userSettings().iconSortOrder, m_mail->userSettings().newestOnRight);
}

// The engine arranges and scrolls the icon field through its IconScroll; the bar that draws it and takes
// the mouse follows it, and hands its own moves back.
void MainWindow::takeIconScroll() {
    ScrollBar_TakeIconScroll(*m_iconScrollBar, m_iconScroll);
}

void MainWindow::giveIconScroll() {
    ScrollBar_GiveIconScroll(*m_iconScrollBar, m_iconScroll);
}

void MainWindow::unmarkAllIcons() {
    for (MailboxIcon& icon : m_mail->mailbox()->icons)
        icon.marked = 0;
    // The count must match the marks: onMouseMove starts a drag only when it is above zero, and
    // the click handlers use it to tell one icon from a group.
    m_mail->mailbox()->markedCount = 0;
}

void MainWindow::openLink(const QString& address) {
    // The question is asked for links in the junk folder only, and before the address is looked
    // at.
    if (m_mail->folders()->current == kJunkFolder) {
        const int answer = platform::ui::msgBox(
            QStringLiteral("You have clicked on a link from a junk email. There is a chance\nthat by doing this the "
                           "junk emailer can record that you looked\nat their site and they can send you yet more "
                           "junk.\n\nIf they promise to remove you from their email lists they are\nprobably lying "
                           "and by clicking on the link you are just showing\nthem that you exist so they can send "
                           "you more junk.\n\nAre you sure you want to do this?"),
            platform::vbYesNo | platform::vbQuestion, kTitle, 0, this);
        if (answer == platform::vbNo)
            return;
    }
    // A link found as "www." has no scheme of its own; only web addresses leave the program.
    const QUrl url = QUrl::fromUserInput(address);
    // QUrl gives the scheme in lower case, so a link typed in capitals matches too. A file or
    // other non-web address is dropped without a message.
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        Desktop_Open(url.toString(), url.toString());
}

void MainWindow::setPointer(int shape) {
    QCursor cursor;
    switch (shape) {
    case kPointerHand:
        // A cursor whose picture failed to load has a null pixmap; the system's own shape is used
        // then.
        cursor = m_handCursor.pixmap().isNull() ? QCursor(Qt::PointingHandCursor) : m_handCursor;
        break;
    case kPointerTextDrag:
        cursor = m_textDragCursor.pixmap().isNull() ? QCursor(Qt::DragMoveCursor) : m_textDragCursor;
        break;
    case kPointerIBeam:
        cursor = QCursor(Qt::IBeamCursor);
        break;
    case kPointerNo:
        cursor = QCursor(Qt::ForbiddenCursor);
        break;
    default:
        cursor = QCursor(Qt::ArrowCursor);
        break;
    }
    m_client->setCursor(cursor);
}

// The pointer over anything but a drag of icons.
void MainWindow::updatePointer(QPoint point) {
    const int x = point.x();
    const int y = point.y();
    const int right = clientWidth();
    const int bottom = clientHeight();
    const int h = m_topHeight;
    const Email& email = *m_mail->shownEmail();
    const bool shown = email.state != kStateNone;
    const int tx = x - kTextLeft;
    // Turns a window height into a height within the text: with the bar at 300 and the pointer 50
    // pixels below the subject strip, bodyY is 350.
    const int bodyY = m_textScrollBar->position + y - h - kTextHeaderHeight;
    // Comes first, so a dragged thumb or an inactive window shows the arrow even above a link.
    if (m_textScrollBar->dragging || m_iconScrollBar->dragging || !isActiveWindow()) {
        setPointer(kPointerArrow);
        return;
    }
    const bool inStrip = y - h <= kTextHeaderHeight;
    // The strip has only subject links to test, while the body has links and plain email
    // addresses, each kept in a separate list.
    const bool overLink =
        shown && x >= kEmailPaneWidth && y >= h &&
        (inStrip ? Editor_SubjectLinkAt(email, tx, y - h) >= 0
                 : Editor_BodyLinkAt(email, tx, bodyY) >= 0 || Editor_AddressAt(email, tx, bodyY) >= 0);
    if (Util_HitTest(m_hotAreas, m_hotAreaCount, packPoint(x, y)) >= 0 || overLink ||
        Folders_HitTest(*m_mail->folders(), std::int32_t(packPoint(x, y))) >= 0) {
        setPointer(kPointerHand);
        return;
    }
    if (x < kEmailPaneWidth || y > bottom || y < h) {
        setPointer(kPointerArrow);
        return;
    }
    // m_subjectRightWidth comes from the last onPaintTextPane. The part of the strip to the right
    // of this edge opens the properties in onLButtonDown, hence the hand.
    const int stripRight = right - m_subjectRightWidth;
    if (shown && inStrip && x > stripRight) {
        setPointer(kPointerHand);
        return;
    }
    const bool inText = inStrip ? x <= stripRight : x <= right - kTextBarWidth;
    if (!inText) {
        setPointer(kPointerArrow);
        return;
    }
    // Over selected body text the arrow shows instead of the I-beam, unless a selection is being
    // made.
    if (m_textDragging)
        setPointer(kPointerTextDrag);
    else if (m_selecting || Editor_GetActiveField() == kFieldSubject || !Editor_IsInSelection(email, tx, bodyY))
        setPointer(kPointerIBeam);
    else
        setPointer(kPointerArrow);
}

// ---------------------------------------------------------------------------------------------------------
// Layout and painting

void MainWindow::onSize() {
    const int right = clientWidth();
    const int bottom = clientHeight();
    // Minimised or not yet started: nothing to lay out.
    if (right <= 0 || bottom <= 0 || !m_mail->mailbox() || !m_mail->shownEmail() || !m_textScrollBar ||
        !m_iconScrollBar || !m_graphics)
        return;
    // The mailbox view keeps its own copy of the client size, so it must be told before the icons
    // are arranged.
    m_mail->mailboxView().clientWidth = right;
    m_mail->mailboxView().clientHeight = bottom;
    arrangeIcons();
    // The icon rows decide how high the upper part is, and the rectangles and buffers below are
    // measured from that height. The icons must therefore be arranged first.
    m_topHeight = Panes_SplitY(m_iconRows);
    const int h = m_topHeight;

    ScrollBar& text = *m_textScrollBar;
    ScrollBar_SetBarRect(text, right - kTextBarWidth, h + kTextHeaderHeight, right, bottom);
    ScrollBar_SetViewRect(text, kEmailPaneWidth, h + kTextHeaderHeight, right, bottom);
    // One strip height is taken off for the strip itself and a second one from the page. With a
    // bottom of 600 and h at 200, the page is 400 less twice the strip height.
    text.page = bottom - (h + kTextHeaderHeight) - kTextHeaderHeight;
    // positionEnd is always position plus page, so it has to be renewed whenever the page changes.
    text.positionEnd = text.position + text.page;

    // The bar is 16 pixels high, from h - 28 to h - 12, and keeps 6 pixels clear at either side.
    ScrollBar_SetBarRect(*m_iconScrollBar, 6, h - 28, right - 6, h - 12);
    ScrollBar_SetViewRect(*m_iconScrollBar, 0, 0, right, h - 1);

    // The layout takes the text scroll bar, so it waits until the bar has its new rectangle and
    // page.
    if (m_mail->shownEmail()->state != kStateNone)
        relayoutText();
    Mailbox_ScrollToSelected(*m_mail->mailbox(), &m_iconScroll, kScrollStepwise);

    // The buffers have to fit the new size before the three paint calls draw into them.
    PaneGraphics_CreateBuffers(*m_graphics, right, bottom, h);
    onPaintIconField(kPaintEverything);
    onPaintTextPane();
    onPaintEmailPane(kEmailPaneWhole);
    m_lastDragPoint.setX(-999);
}

void MainWindow::onPaint(const PaintContext& context) {
    if (!context.painter)
        return;
    QPainter& painter = *context.painter;
    const int right = clientWidth();
    const int h = m_topHeight;
    const QRect& update = context.update;
    if (!m_graphics || m_graphics->composite.isNull()) {
        // Before the first layout there is nothing of the panes to show.
        painter.fillRect(update, QColor(220, 220, 255));
        return;
    }
    painter.setPen(Qt::black);
    // The split line takes row h, and the two lower pictures start at h + 1, so they leave it
    // visible.
    painter.drawLine(0, h, right - 1, h);
    // Only the pictures that the update rectangle touches are copied.
    if (update.top() < h)
        painter.drawImage(QPoint(0, 0), m_graphics->composite);
    if (update.bottom() > h) {
        if (update.left() < kEmailPaneWidth)
            painter.drawImage(QPoint(0, h + 1), m_graphics->emailPane);
        // QRect::right() is the last column inside the rectangle, so this holds as soon as the
        // update reaches the text pane's first column.
        if (update.right() > kEmailPaneWidth - 1)
            painter.drawImage(QPoint(kEmailPaneWidth, h + 1), m_graphics->textPane);
    }
}

void MainWindow::onPaintIconField(int kind) {
    if (!m_mail->mailbox() || !m_mail->folders() || !m_graphics || !m_iconScrollBar)
        return;
    // The bar is overwritten with the engine's scroll state on each paint. Code that moved the bar
    // with the mouse must therefore call giveIconScroll first, or the move is lost here.
    takeIconScroll();
    Panes_DrawIconArea(m_client, *m_mail->mailbox(), *m_mail->folders(), *m_iconScrollBar, m_fonts, *m_graphics,
                       m_mail->userSettings(), m_blinkCounter, m_topHeight, kind);
}

void MainWindow::onPaintTextPane() {
    if (!m_mail->shownEmail() || !m_graphics || !m_textScrollBar)
        return;
    // The returned width of the strip's right part is kept for updatePointer and onLButtonDown,
    // which would otherwise test against an old edge.
    m_subjectRightWidth = Editor_DrawTextPane(m_client, *m_mail->shownEmail(), *m_textScrollBar, m_fonts, *m_graphics,
                                              m_topHeight, m_mail->generalSettings());
}

TransferState MainWindow::transferState() const {
    TransferState state;
    // Receiving and sending are looked at separately, so both may be reported at once; a count
    // stays at its default while its session is idle.
    if (!pop3Idle()) {
        state.receiving = true;
        state.toFetch = m_mail->remainingToFetch();
    }
    if (!smtpIdle()) {
        state.sending = true;
        state.queued = m_mail->queuedToSend();
    }
    return state;
}

void MainWindow::onPaintEmailPane(int kind) {
    if (!m_mail->shownEmail() || !m_graphics || !m_mail->addressBook() || !m_mail->folders())
        return;
    // Drawn only while the account's server pair exists.
    if (Servers_IndexOfId(m_mail->serverPairs(), m_mail->userSettings().serverPairId) < 0)
        return;
    // Refills m_hotAreas and their count, so an index from an earlier hit test is only as good as
    // the rows stay unchanged.
    Panes_DrawEmailPane(m_client, *m_mail->shownEmail(), m_hotAreas, m_fonts, *m_graphics, *m_mail->addressBook(),
                        m_mail->generalSettings(), m_mail->userSettings(), *m_mail->folders(), m_hotAreaCount,
                        m_topHeight, m_blinkCounter + 16, kind, transferState());
}

// ---------------------------------------------------------------------------------------------------------
// Keys

void MainWindow::onKeyDown(int virtualKey) {
    if (!m_mail->shownEmail() || !m_mail->mailbox() || !m_textScrollBar)
        return;
    Email& email = *m_mail->shownEmail();
    const bool written = isBeingWritten();
    const bool shown = email.state != kStateNone;
    switch (virtualKey) {
    case VK_SHIFT:
        // Shift and Ctrl are remembered from their own key events, and the mouse handlers read the
        // same flags.
        m_shiftHeld = true;
        break;
    case VK_CONTROL:
        m_ctrlHeld = true;
        break;
    case VK_BACK:
    case VK_DELETE:
        if (written) {
            // The order matters: the text changes, is laid out again, is painted, and then a
            // changed subject is copied to the icon.
            Editor_Delete(email, m_mail->dictionary(), m_mail->generalSettings(), m_programFolder, &m_undos,
                          *m_textScrollBar, virtualKey == VK_BACK ? kDeleteBackward : kDeleteForward);
            relayoutText();
            onPaintTextPane();
            subjectToIcon();
            updateWindow();
        } else if (!inSearchFolder()) {
            // As the Email menu shows: Del dismisses, Shift+Del deletes.
            issueCommand(m_shiftHeld ? CMD_DELETE_EMAIL : CMD_DISMISS_TO, 0);
        }
        break;
    case VK_PRIOR:
    case VK_NEXT:
        if (!shown)
            break;
        // A caret moves by a page when the email is being written or Shift extends a selection;
        // otherwise the view scrolls and the caret stays.
        if (written || m_shiftHeld) {
            Editor_MoveCaret(email, m_mail->dictionary(), m_mail->generalSettings(), m_programFolder,
                             virtualKey == VK_PRIOR ? kCaretPageUp : kCaretPageDown, m_shiftHeld, m_ctrlHeld,
                             *m_textScrollBar);
        } else {
            // A page of 400 with a step of 16 scrolls 25 steps. A step of zero, before the bar is
            // set up, gives no scrolling instead of a division by zero.
            const int steps = m_textScrollBar->step > 0 ? m_textScrollBar->page / m_textScrollBar->step : 0;
            ScrollBar_ScrollBy(*m_textScrollBar, virtualKey == VK_PRIOR ? -steps : steps);
        }
        onPaintTextPane();
        updateWindow();
        break;
    case VK_HOME:
    case VK_END:
        if (virtualKey == VK_HOME)
            Editor_Home(email, *m_textScrollBar, m_shiftHeld, m_ctrlHeld, m_mail->generalSettings().fontSize);
        else
            Editor_End(email, *m_textScrollBar, m_shiftHeld, m_ctrlHeld, m_mail->generalSettings().fontSize);
        onPaintTextPane();
        break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
        if (!shown)
            break;
        // In an email that is only read, arrows belong to the text just when Shift is held and
        // some text is already selected. In all other cases they move through the icons.
        if (written || (m_shiftHeld && Editor_GetSelectionAnchor() != Editor_GetSelectionEnd())) {
            const int kind = virtualKey == VK_LEFT    ? kCaretLeft
                             : virtualKey == VK_RIGHT ? kCaretRight
                             : virtualKey == VK_UP    ? kCaretUp
                                                      : kCaretDown;
            Editor_MoveCaret(email, m_mail->dictionary(), m_mail->generalSettings(), m_programFolder, kind, m_shiftHeld,
                             m_ctrlHeld, *m_textScrollBar);
            onPaintTextPane();
            updateWindow();
            break;
        }
        // Left and right change the column, up and down the slot within it; one of the two steps
        // is zero for each key.
        const int columnStep = virtualKey == VK_LEFT ? -1 : virtualKey == VK_RIGHT ? 1 : 0;
        const int slotStep = virtualKey == VK_UP ? -1 : virtualKey == VK_DOWN ? 1 : 0;
        // A plain arrow moves the one marked icon; with Shift the marks stay, so that the marked group
        // grows (passing Shift through as is would do the opposite and leave a trail of marks).
        const int found =
            Mailbox_MoveSelection(*m_mail->mailbox(), columnStep, slotStep, m_iconRows, m_shiftHeld ? 0 : 1);
        // A negative result means no icon lies that way. Skipping the icon already selected avoids
        // loading the same email again.
        if (found >= 0 && found != m_mail->mailbox()->selected) {
            Mailbox_SelectIcon(m_mail->mailboxView(), found);
            Mailbox_ScrollToSelected(*m_mail->mailbox(), &m_iconScroll, kScrollStepwise);
            onPaintIconField(kPaintIconField);
        }
        updateWindow();
        break;
    }
    default:
        break;
    }
}

void MainWindow::onKeyUp(int virtualKey) {
    if (virtualKey == VK_SHIFT) {
        // Outside the Out folder the email pane is drawn again once Shift is released, if an email
        // is shown.
        m_shiftHeld = false;
        if (m_mail->shownEmail() && m_mail->shownEmail()->state != kStateNone && m_mail->folders() &&
            m_mail->folders()->current != kOutFolder) {
            onPaintEmailPane(kEmailPaneWhole);
            updateWindow();
        }
    } else if (virtualKey == VK_CONTROL) {
        m_ctrlHeld = false;
    }
}

void MainWindow::onChar(int character) {
    if (!m_mail->shownEmail() || !m_mail->mailbox() || !m_textScrollBar)
        return;
    Email& email = *m_mail->shownEmail();
    if (isBeingWritten()) {
        // Return is 13 and would fail the test for printable characters, so it is taken first.
        if (character == VK_RETURN) {
            Editor_Enter(email, m_mail->dictionary(), m_mail->generalSettings(), m_programFolder, &m_undos,
                         *m_textScrollBar);
        } else if (character == VK_TAB || character > 31) {
            // Of the control characters only Tab is typed into the text. Backspace, 8, also
            // arrives here but ends in the return below, since onKeyDown has already deleted for
            // it.
            Editor_TypeChar(email, m_mail->dictionary(), m_mail->generalSettings(), m_programFolder, &m_undos,
                            *m_textScrollBar, character);
            subjectToIcon();
        } else {
            return;
        }
        relayoutText();
        onPaintTextPane();
        updateWindow();
    } else if (character == VK_RETURN && email.received == 1 && !inSearchFolder()) {
        // With a received email open, Return dismisses it, except in the search folder.
        issueCommand(CMD_DISMISS_TO, 0);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Mouse

void MainWindow::onMouseMove(QPoint point) {
    if (!m_mail->shownEmail() || !m_mail->mailbox() || !m_textScrollBar || !m_iconScrollBar)
        return;
    const int x = point.x();
    const int y = point.y();
    const QPoint p(x, y);
    const int right = clientWidth();
    const int bottom = clientHeight();
    const int h = m_topHeight;
    Email& email = *m_mail->shownEmail();

    // 1. A dragged thumb.
    const bool textMoved = ScrollBar_MouseMove(*m_textScrollBar, p) != 0;
    const bool iconsMoved = ScrollBar_MouseMove(*m_iconScrollBar, p) != 0;
    if (textMoved)
        onPaintTextPane();
    if (iconsMoved) {
        // The bar has moved ahead of the engine, so its position is handed back before the paint
        // takes it over again.
        giveIconScroll();
        onPaintIconField(kPaintEverything);
    }
    if (textMoved || iconsMoved)
        updateWindow();

    // 2. The hover text of the line under the pointer.
    if (!m_textScrollBar->dragging && !m_iconScrollBar->dragging && isActiveWindow()) {
        const int hot = Util_HitTest(m_hotAreas, m_hotAreaCount, packPoint(x, y));
        if (hot < 0) {
            // The text is hidden once on leaving; later moves over empty ground do nothing.
            if (m_hoveredHotArea >= 0) {
                hoverText()->hideText();
                m_hoveredHotArea = -1;
            }
        } else if (hot != m_hoveredHotArea) {
            m_hoverPoint = p;
            m_hoveredHotArea = hot;
            hoverText()->showArea(hot, m_hotAreas, m_client, m_hoverPoint);
        }
    }

    // 3. A selection follows the pointer; past the pane the text scrolls by itself.
    if (m_selecting) {
        // Within the pane the selection follows directly and any automatic scrolling stops.
        if (x >= kEmailPaneWidth && x <= right && y >= h && y <= bottom) {
            if (Editor_GetActiveField() == kFieldSubject)
                Editor_DragInSubject(email, x - kTextLeft, y - h);
            else
                Editor_DragInBody(email, x - kTextLeft, m_textScrollBar->position + y - h - kTextHeaderHeight);
            ScrollBar_SetAutoScroll(*m_textScrollBar, 0);
            onPaintTextPane();
            updateWindow();
        } else if (Editor_GetActiveField() == kFieldBody) {
            if (y >= bottom)
                ScrollBar_SetAutoScroll(*m_textScrollBar, 2);
            else if (y < h)
                ScrollBar_SetAutoScroll(*m_textScrollBar, 1);
        }
    }

    // 4. Dragged text shows where it would land.
    if (m_textDragging) {
        Editor_PlaceDropCaret(email, x - kTextLeft, m_textScrollBar->position + y - h - kTextHeaderHeight);
        onPaintTextPane();
        updateWindow();
    }

    // 5. Marked icons follow the pointer.
    if (m_mail->mailbox()->markedCount > 0 && m_iconDragArmed && !inSearchFolder()) {
        // The icons move by the distance since the last event: from (100, 50) to (104, 48) adds 4
        // to drawX and takes 2 from drawY. Their places x and y stay untouched, so a refused drop
        // can put them back.
        const int dx = x - m_lastDragPoint.x();
        const int dy = y - m_lastDragPoint.y();
        for (MailboxIcon& icon : m_mail->mailbox()->icons) {
            if (!icon.marked)
                continue;
            icon.drawX += dx;
            icon.drawY += dy;
            icon.dragged = 1;
        }
        // At the first move the icon field is drawn once in full, with the marked icons already
        // flagged as dragged. Later moves only compose the picture again.
        if (!m_mail->mailbox()->iconsDragged) {
            onPaintIconField(kPaintIconField);
            m_mail->mailbox()->iconsDragged = 1;
        }
        m_lastDragPoint = p;
        const int tab = Folders_HitTest(*m_mail->folders(), packPoint(x, y));
        // The hand promises that a release here would move the emails, since onLButtonUp asks the
        // same Folders_CanDropEmail.
        if (tab >= 0)
            setPointer(Folders_CanDropEmail(tab) ? kPointerHand : kPointerNo);
        else if (y > h || x < 6 || x > right - 6)
            setPointer(kPointerNo);
        else
            setPointer(kPointerArrow);
        onPaintIconField(kPaintComposeOnly);
        updateWindow();
        // Leaves before updatePointer, which would replace the drag's pointer.
        return;
    }

    // 6. The pointer's shape.
    updatePointer(p);
}

void MainWindow::onLButtonDown(QPoint point) {
    if (!m_mail->shownEmail() || !m_mail->mailbox() || !m_textScrollBar || !m_iconScrollBar || !m_mail->folders())
        return;
    const int x = point.x();
    const int y = point.y();
    const QPoint p(x, y);
    const int right = clientWidth();
    const int bottom = clientHeight();
    const int h = m_topHeight;
    Email& email = *m_mail->shownEmail();

    // 1. A button or a line of the email pane.
    const int hot = Util_HitTest(m_hotAreas, m_hotAreaCount, packPoint(x, y));
    if (hot >= 0) {
        // Drawn pressed in until the release. The command waits for onLButtonUp, which compares
        // its own hit with the index kept here.
        m_hotAreas[hot].raised = 0;
        onPaintEmailPane(kEmailPaneWhole);
        updateWindow();
        m_pressedHotArea = hot;
    }

    // 2. The icon field's scroll bar.
    if (ScrollBar_MouseDown(*m_iconScrollBar, p)) {
        // Hands the new position to the engine before the paint, which would otherwise set the bar
        // back.
        giveIconScroll();
        onPaintIconField(kPaintIconField);
        updateWindow();
    }

    // 3. An icon: a drag may start from it.
    const int icon = Mailbox_HitTestIcon(*m_mail->mailbox(), packPoint(x, y), m_iconScroll.position);
    if (icon >= 0) {
        // The starting point for the distances that onMouseMove adds up.
        m_lastDragPoint = p;
        m_iconDragArmed = true;
        // A plain press selects at once if no group is marked. With several icons marked the press
        // changes nothing, so that the group can still be dragged; if no drag follows, onLButtonUp
        // reduces it to the clicked icon.
        if (!m_ctrlHeld && !m_shiftHeld && m_mail->mailbox()->markedCount <= 1) {
            unmarkAllIcons();
            m_mail->mailbox()->icons[std::size_t(icon)].marked = 1;
            m_mail->mailbox()->markedCount = 1;
            Mailbox_SelectIcon(m_mail->mailboxView(), icon);
            updateWindow();
        }
    }

    // 4. A folder tab.
    const int tab = Folders_HitTest(*m_mail->folders(), packPoint(x, y));
    if (tab >= 0) {
        Mailbox_ChangeFolder(m_mail->mailboxView(), tab);
        updateWindow();
        // Returns at once, so the steps below don't use an email reference taken before the folder
        // changed.
        return;
    }

    // 5.
    m_textDragging = false;
    // Both modes are off before the press is judged; the branches below turn on at most one of
    // them.
    m_selecting = false;

    const bool onTextBar = m_textScrollBar->bar.contains(p);
    if (x >= kEmailPaneWidth && y >= h && !onTextBar) {
        // 6. The text pane.
        const int tx = x - kTextLeft;
        if (y - h > kTextHeaderHeight) {
            const int ty = m_textScrollBar->position + y - h - kTextHeaderHeight;
            // A press on selected body text picks the text up instead of starting a new selection,
            // but only in an email being written.
            if (isBeingWritten() && Editor_GetActiveField() == kFieldBody && Editor_IsInSelection(email, tx, ty)) {
                m_textDragging = true;
                Editor_PlaceDropCaret(email, tx, ty);
            } else {
                m_selecting = true;
                const int link = Editor_BodyLinkAt(email, tx, ty);
                // The index is checked against the list again before the link's text is read.
                if (link >= 0 && link < email.bodyLinks.size()) {
                    openLink(email.bodyLinks[link].text);
                    // The question box or the browser may take the mouse release, and the
                    // selection would then go on following the pointer.
                    m_selecting = false;
                }
                const int address = Editor_AddressAt(email, tx, ty);
                if (address >= 0 && address < email.bodyAddresses.size()) {
                    if (smtpIdle()) {
                        // The undo records belong to the email being left, so they are cleared
                        // before a new one is composed.
                        Undos_Clear(m_undos);
                        Mailbox_ComposeEmail(m_mail->mailboxView(), m_mail->groups(), kComposeNew, -1,
                                             email.bodyAddresses[address].text);
                        // The reference taken at the top is not used after composing, because the
                        // shown email has changed.
                        return;
                    }
                    platform::ui::msgBox(
                        QStringLiteral("Please wait for all the emails to be sent before creating a new one"),
                        platform::vbOKOnly | platform::vbInformation, kTitle, 0, this);
                }
                // A press and a drag to the same point start with nothing selected; onMouseMove
                // then extends it with further drags.
                Editor_PressInBody(email, tx, ty);
                Editor_DragInBody(email, tx, ty);
                if (isBeingWritten())
                    remarkShownText();
            }
        } else {
            if (email.state != kStateNone && x > right - m_subjectRightWidth) {
                // Posted, so the properties open after this handler has returned.
                issueCommand(CMD_PROPERTIES, 0, true);
                return;
            }
            const int link = Editor_SubjectLinkAt(email, tx, y - h);
            if (link >= 0 && link < email.subjectLinks.size())
                openLink(email.subjectLinks[link].text);
            m_selecting = true;
            Editor_PressInSubject(email, tx, y - h);
            Editor_DragInSubject(email, tx, y - h);
        }
        onPaintTextPane();
        updateWindow();
    } else if (onTextBar) {
        // 7. The text pane's scroll bar.
        if (ScrollBar_MouseDown(*m_textScrollBar, p))
            onPaintTextPane();
        updateWindow();
    } else if (x < kEmailPaneWidth && y >= h) {
        // 8. The hide-recipients box of an email being written here.
        if (isBeingWritten() && email.received == 0 && email.recipients.size() > 1 &&
            onHideRecipientsBox(x, y, bottom)) {
            // The change is part of the email, so it is marked as modified along with it.
            email.hideRecipients = email.hideRecipients ? 0 : 1;
            email.modified = 1;
            onPaintEmailPane(kEmailPaneWhole);
            updateWindow();
        }
    }
}

void MainWindow::onLButtonUp(QPoint point) {
    if (!m_mail->shownEmail() || !m_mail->mailbox() || !m_textScrollBar || !m_iconScrollBar || !m_mail->folders())
        return;
    const int x = point.x();
    const int y = point.y();
    const int h = m_topHeight;
    Email& email = *m_mail->shownEmail();
    Mailbox& mailbox = *m_mail->mailbox();

    // 1. Whatever the press held ends.
    m_iconDragArmed = false;
    m_selecting = false;
    // Scrolling would otherwise continue after the button is up, since it runs without further
    // mouse moves.
    ScrollBar_SetAutoScroll(*m_textScrollBar, 0);
    if (ScrollBar_MouseUp(*m_textScrollBar)) {
        onPaintTextPane();
        updateWindow();
    }
    if (ScrollBar_MouseUp(*m_iconScrollBar)) {
        // The same order as during the drag: the engine learns the bar's position, then the field
        // is painted.
        giveIconScroll();
        onPaintIconField(kPaintEverything);
        updateWindow();
    }

    // 2. Dragged icons land on a tab that takes them, or go back to their places.
    if (mailbox.iconsDragged) {
        const int tab = Folders_HitTest(*m_mail->folders(), packPoint(x, y));
        if (tab >= 0 && Folders_CanDropEmail(tab)) {
            // Saved before the move, so that text still being edited goes along with its email.
            Mailbox_SaveCurrentEmail(m_mail->mailboxView());
            // The icon to show next is looked up while the marked ones still hold their slots.
            const int slot = Mailbox_FindNextUnmarked(mailbox, m_mail->userSettings().newestOnRight);
            const int next = slot >= 0 ? Mailbox_FindBySlot(mailbox, slot) : -1;
            // Kept by id, because positions in the icon list may change when the marked emails
            // leave it; -1 means no email is left to show.
            const std::int32_t nextId = next >= 0 ? mailbox.icons[std::size_t(next)].id : -1;
            Mailbox_DismissMarked(m_mail->mailboxView(), tab);
            // The old index may now name another icon, so it is dropped before the next email is
            // shown.
            mailbox.selected = -1;
            Mailbox_ShowSelectedEmail(m_mail->mailboxView(), nextId >= 0 ? Mailbox_FindById(mailbox, nextId) : -1);
            // A shown email counts as the one marked icon; an empty result leaves none.
            mailbox.markedCount = mailbox.selected >= 0 ? 1 : 0;
            windowIconCheck();
            // The gaps are closed before scrolling, because the selected icon may have a new
            // place.
            arrangeIcons();
            Mailbox_ScrollToSelected(mailbox, &m_iconScroll, kScrollStepwise);
            onPaintIconField(kPaintEverything);
        } else {
            for (MailboxIcon& icon : mailbox.icons) {
                if (!icon.marked)
                    continue;
                icon.dragged = 0;
                // Undoes the distances added by onMouseMove; x and y never changed during the
                // drag.
                icon.drawX = icon.x;
                icon.drawY = icon.y;
            }
            onPaintIconField(kPaintIconField);
        }
        mailbox.iconsDragged = 0;
        updateWindow();
        // A release that ends a drag is not treated as a click on the icon below it.
        return;
    }

    // 3. A click on an icon: Shift marks a rectangle of icons, Ctrl one more or one less.
    const int icon = Mailbox_HitTestIcon(mailbox, packPoint(x, y), m_iconScroll.position);
    if (icon >= 0) {
        MailboxIcon& clicked = mailbox.icons[std::size_t(icon)];
        if (m_shiftHeld) {
            // Without a valid selected icon there is no corner to measure from, so Shift acts like
            // a plain click.
            if (mailbox.selected < 0 || mailbox.selected >= mailbox.count()) {
                mailbox.markedCount = 1;
                Mailbox_SelectIcon(m_mail->mailboxView(), icon);
            } else {
                const MailboxIcon& selected = mailbox.icons[std::size_t(mailbox.selected)];
                // The selected and the clicked icon are opposite corners in either order. With
                // (10, 20) and (90, 60), icons from x 10 to 90 and y 20 to 60 are marked, edges
                // included.
                const int left = std::min(selected.x, clicked.x);
                const int right = std::max(selected.x, clicked.x);
                const int top = std::min(selected.y, clicked.y);
                const int bottom = std::max(selected.y, clicked.y);
                unmarkAllIcons();
                for (MailboxIcon& each : mailbox.icons) {
                    // Deleted icons stay in the list, so they are passed over to keep the count
                    // equal to the visible marks.
                    if (each.deleted || each.x < left || each.x > right || each.y < top || each.y > bottom)
                        continue;
                    each.marked = 1;
                    ++mailbox.markedCount;
                }
                onPaintIconField(kPaintIconField);
            }
        } else if (m_ctrlHeld) {
            // The mark is flipped first, and the count then follows its new value. Taking a mark
            // away selects -1, so no email is shown even if others are still marked.
            clicked.marked = clicked.marked ? 0 : 1;
            mailbox.markedCount += clicked.marked ? 1 : -1;
            Mailbox_SelectIcon(m_mail->mailboxView(), clicked.marked ? icon : -1);
        } else if (mailbox.markedCount > 1) {
            // The choice that onLButtonDown put off: the group was clicked and not dragged, so
            // just this icon remains.
            unmarkAllIcons();
            clicked.marked = 1;
            mailbox.markedCount = 1;
            Mailbox_SelectIcon(m_mail->mailboxView(), icon);
        }
        updateWindow();
    }

    // 4. A pressed button or line: its command runs only when the release is on it too.
    if (m_pressedHotArea >= 0) {
        HotArea& pressed = m_hotAreas[m_pressedHotArea];
        // The button comes up again even if the release is elsewhere and no command runs.
        pressed.raised = 1;
        if (Util_HitTest(m_hotAreas, m_hotAreaCount, packPoint(x, y)) == m_pressedHotArea)
            issueCommand(pressed.command, pressed.parameter, true);
        m_pressedHotArea = -1;
        // The posted command may open a window, so the hover text is taken away first.
        hideHover();
        onPaintEmailPane(kEmailPaneWhole);
        updateWindow();
    }

    // 5. Dragged text lands at the drop caret.
    if (m_textDragging) {
        const int tx = x - kTextLeft;
        const int ty = m_textScrollBar->position + y - h - kTextHeaderHeight;
        // Dropped on the selection itself, the text stays where it is and the gesture becomes a
        // plain click that places the caret.
        if (Editor_GetActiveField() == kFieldSubject || Editor_IsInSelection(email, tx, ty)) {
            Editor_PressInBody(email, tx, ty);
            Editor_DragInBody(email, tx, ty);
        } else {
            Editor_DropSelection(email, m_mail->dictionary(), m_mail->generalSettings(), m_programFolder, &m_undos,
                                 *m_textScrollBar);
            // The text has changed, so it needs a new layout before it is painted.
            relayoutText();
        }
        onPaintTextPane();
        updateWindow();
        m_textDragging = false;
    }
}

void MainWindow::onLButtonDblClk(QPoint point) {
    // Qt sends the second press of a double click as a double-click event only, so the normal
    // press is carried out here first.
    onLButtonDown(point);
    // Checked after the press, which may have changed folder or started a new email.
    if (!m_mail->shownEmail() || !m_textScrollBar)
        return;
    const int x = point.x();
    const int y = point.y();
    const int h = m_topHeight;
    if (x >= kEmailPaneWidth && y >= h && !m_textScrollBar->bar.contains(QPoint(x, y))) {
        // Selects the word over the caret position that the press has just set.
        Editor_SelectWord(*m_mail->shownEmail(), x - kTextLeft, m_textScrollBar->position + y - h - kTextHeaderHeight);
        onPaintTextPane();
        updateWindow();
    }
}

void MainWindow::onRButtonDown(QPoint point) {
    if (!m_mail->shownEmail() || !m_textScrollBar)
        return;
    const int x = point.x();
    const int y = point.y();
    const int h = m_topHeight;
    // The icon field's menu above the split line; the line's menu in the email pane.
    if (y < h) {
        // Hidden before the menu opens, so the hover text doesn't lie over it.
        hideHover();
        Menus_ShowFieldMenu(*this, QPoint(x, y));
    } else if (x < kEmailPaneWidth) {
        const int hot = Util_HitTest(m_hotAreas, m_hotAreaCount, packPoint(x, y));
        const int command = hot >= 0 ? m_hotAreas[hot].command : 0;
        hideHover();
        // Only people, attachments and the account line have a menu of their own. For other lines
        // and empty ground the menu gets kNoItemKind and -1.
        if (command == CMD_ADD_PERSON || command == CMD_EDIT_PERSON || command == CMD_OPEN_ATTACHMENT ||
            command == CMD_ACCOUNT_SETTINGS)
            Menus_ShowItemMenu(*this, QPoint(x, y), command, m_hotAreas[hot].parameter);
        else
            Menus_ShowItemMenu(*this, QPoint(x, y), kNoItemKind, -1);
    }
    // A command chosen from the menu may have left no email or bar, so both are tested again
    // before they are used; the same check follows the spelling menu.
    if (!m_mail->shownEmail() || !m_textScrollBar)
        return;
    // A misspelt word of an email being written offers its suggestions.
    if (isBeingWritten() && x >= kEmailPaneWidth && y >= h + kTextHeaderHeight) {
        const int mark = Editor_MisspellingAt(*m_mail->shownEmail(), x - kTextLeft,
                                              m_textScrollBar->position + y - h - kTextHeaderHeight);
        if (mark >= 0) {
            hideHover();
            Menus_ShowSpellingMenu(*this, QPoint(x, y), mark);
        }
    }
    if (!m_mail->shownEmail() || !m_textScrollBar)
        return;
    if (m_mail->shownEmail()->state != kStateNone && x >= kEmailPaneWidth && y >= h + kTextHeaderHeight) {
        const int tx = x - kTextLeft;
        const int ty = m_textScrollBar->position + y - h - kTextHeaderHeight;
        // A right press outside the selection moves the caret there first. Inside it the selection
        // is kept, so the edit menu opened on release applies to it.
        if (isBeingWritten() && !Editor_IsInSelection(*m_mail->shownEmail(), tx, ty)) {
            Editor_PressInBody(*m_mail->shownEmail(), tx, ty);
            Editor_DragInBody(*m_mail->shownEmail(), tx, ty);
            onPaintTextPane();
            updateWindow();
        }
    }
}

void MainWindow::onRButtonUp(QPoint point) {
    const int x = point.x();
    const int y = point.y();
    // Opened on release, after onRButtonDown has placed the caret. The subject strip is left out
    // by the added header height.
    if (m_mail->shownEmail() && m_mail->shownEmail()->state != kStateNone && x >= kEmailPaneWidth &&
        y >= m_topHeight + kTextHeaderHeight) {
        hideHover();
        Menus_ShowEditMenu(*this, QPoint(x, y));
    }
}

HoverText* MainWindow::hoverText() {
    // Created on first use and kept from then on; hideHover takes care not to create it just to
    // hide it.
    if (!m_hoverText)
        m_hoverText = new HoverText(this, m_fonts.hoverText);
    return m_hoverText;
}

void MainWindow::hideHover() {
    if (m_hoverText)
        m_hoverText->hideText();
    // With no area remembered, the next move over the same line shows its text again.
    m_hoveredHotArea = -1;
}

void MainWindow::onMouseWheel(int delta) {
    if (!m_textScrollBar)
        return;
    // One notch toward the user (-120) is two steps down.
    ScrollBar_ScrollBy(*m_textScrollBar, delta / -60);
    onPaintTextPane();
    updateWindow();
}

void MainWindow::onDropFiles(const QStringList& files) {
    // Files are attached only to an email being written here.
    if (!m_mail->shownEmail() || !m_mail->mailbox() || !isBeingWritten() || m_mail->shownEmail()->received != 0)
        return;
    Email& email = *m_mail->shownEmail();
    // Stops at the first file that can't be attached; the ones before it stay attached.
    for (const QString& file : files)
        if (!Attachments_Add(email, file))
            break;
    email.modified = 1;
    // The icon carries its own attachment count, which has to follow the email's. Without a valid
    // selection there is no icon to update.
    if (m_mail->mailbox()->selected >= 0 && m_mail->mailbox()->selected < m_mail->mailbox()->count())
        m_mail->mailbox()->icons[std::size_t(m_mail->mailbox()->selected)].attachmentCount =
            std::int32_t(email.attachments.size());
    onPaintEmailPane(kEmailPaneWhole);
    updateWindow();
}

int MainWindow::Folders_CanDropEmail(int folderIndex) const {
    // No tab, and the folder already open, both refuse the drop.
    if (!m_mail->folders() || !m_mail->shownEmail() || folderIndex == -1 || folderIndex == m_mail->folders()->current)
        return 0;
    switch (folderIndex) {
    case kInFolder:
    case kJunkFolder:
        // Received emails may go to In or Junk, the others to Out. The shown email decides for the
        // whole dragged group.
        return m_mail->shownEmail()->received == 1 ? 1 : 0;
    case kOutFolder:
        return m_mail->shownEmail()->received == 0 ? 1 : 0;
    case kSearchFolder:
        return 0;
    default:
        // Folders without a case above take both kinds of email.
        return 1;
    }
}

} // namespace lumora
