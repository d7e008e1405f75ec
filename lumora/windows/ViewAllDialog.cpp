/*
 * Runs a modal list whose rows are hot areas, the same clickable records the main window uses. The
 * constructor fixes the window's size from the item count; a paint then draws the whole list into
 * an image and refills the hot areas on the way, so the mouse handlers test against the rows last
 * drawn. Left clicks and the people menu both end in handleCommand, which asks the client for the
 * shown email again instead of keeping a pointer. A command that changes the rows must drop the
 * hot areas until the next paint.
 */
#include "lumora/windows/ViewAllDialog.h"

#include "lumora/engine/Attachments.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/NewEmail.h"
#include "lumora/engine/Search.h"
#include "lumora/windows/Dialogs.h"
#include "lumora/windows/EmailPane.h"
#include "lumora/windows/HoverText.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/PopupMenus.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace lumora {

namespace {

constexpr int kRowHeight = 16;
constexpr int kListLeft = 8;
constexpr int kListTop = 8;

int columnWidthFor(bool people) {
    return people ? ViewAllDialog::kPeopleColumn : ViewAllDialog::kAttachmentColumn;
}

} // namespace

QRect ViewAllDialog::placement(int items, int columnWidth, const QRect& workArea, const QRect& owner, int frameExtra) {
    const int workTop = workArea.top();
    // QRect::bottom() is one less than top plus height, so the edge is worked out by hand.
    const int workBottom = workArea.top() + workArea.height();
    const int wanted = frameExtra + kRowHeight * items + 48;
    const int centreX = owner.left() + owner.width() / 2;
    // Ten rows with no frame want 16 * 10 + 48 = 208 pixels. On a work area from 0 to 1080 the
    // limit is 1016, so they stay in one column centred on the owner.
    if (wanted <= workBottom - 64)
        return QRect(centreX - columnWidth / 2, owner.top() + owner.height() / 2 - wanted / 2, columnWidth, wanted);
    const int height = workBottom - 64;
    const int available = std::max(workBottom - 112, kRowHeight);
    // Division rounded up. With a work area from 0 to 1080 and 121 rows, available is 968 and
    // (1936 + 967) / 968 gives 2 columns.
    int columns = (kRowHeight * items + available - 1) / available;
    // Enough columns for the rows that the client area really holds, so that no row is drawn off the list.
    const int rows = std::max((height - frameExtra - 48) / kRowHeight, 1);
    // The larger of the two counts wins. In the same case a column holds (1016 - 48) / 16 = 60
    // rows, and (121 + 59) / 60 = 3 columns, so the third column comes from here. The final 1
    // keeps the width above zero for an empty list.
    columns = std::max({columns, (items + rows - 1) / rows, 1});
    const int width = columns * columnWidth;
    return QRect(centreX - width / 2, workTop + 32, width, height);
}

ViewAllDialog::ViewAllDialog(MainWindow& window, int command)
    : QDialog(&window), m_window(window), m_people(command != CMD_VIEW_ALL_ATTACHMENTS) {
    setObjectName(QStringLiteral("ViewAll"));
    // Without tracking, Qt sends move events only while a button is down, and neither the hover
    // text nor the hand pointer would follow the mouse.
    setMouseTracking(true);
    const Email* email = window.client().shownEmail();
    if (email)
        m_items = int(m_people ? email->recipients.size() : email->attachments.size());
    setWindowTitle(m_people ? QStringLiteral("View all %1 recipients").arg(m_items)
                            : QStringLiteral("View all %1 attachments").arg(m_items));

    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    const QRect workArea = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    const QRect frame = placement(m_items, columnWidthFor(m_people), workArea, window.frameGeometry(), 0);
    move(frame.topLeft());
    // The size never follows later changes: after a recipient is removed the window stays as it is
    // and drawList simply fills less of it.
    setFixedSize(frame.size());

    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    // The button starts 32 pixels above the bottom edge, inside the 40-pixel foot that drawList
    // leaves out of its image, so the list is not drawn over it.
    m_cmdOK->setGeometry((frame.width() - 80) / 2, frame.height() - 32, 80, 24);
    connect(m_cmdOK, &QPushButton::clicked, this, &ViewAllDialog::cmdOK_Click);

    // The main window's hover text gives way to the list's own.
    window.hideHover();
    m_hover = new HoverText(this, window.fonts().hoverText);
    // The list gets its length here, but m_hotAreaCount stays 0 until the first paint, so no row
    // can be hit before it is drawn.
    m_hotAreas.resize(std::max(m_items, 0));
}

QImage ViewAllDialog::drawList() {
    QImage list(width(), std::max(height() - kFootHeight, 1), QImage::Format_RGB32);
    list.fill(palette().window().color());
    // Cleared before the early return below, so that a list without an email or graphics leaves no
    // stale rows to click.
    m_hotAreaCount = 0;
    const Email* email = m_window.client().shownEmail();
    const PaneGraphics* graphics = m_window.graphics();
    if (!email || !graphics)
        return list;
    // Counted from the email again, since handleCommand may have removed a recipient; m_items and
    // the caption keep the count from construction.
    const int items = int(m_people ? email->recipients.size() : email->attachments.size());
    m_hotAreas.resize(items);
    // (client height - 48) div 16 rows to a column; the drawing routine starts a column after limit + 1.
    const int rowLimit = std::max((height() - 48) / kRowHeight, 1) - 1;
    // People get 250 + 8 - 2 = 256 as the right edge of the first column, attachments 160 + 8 - 2
    // = 166.
    const int right = columnWidthFor(m_people) + kListLeft - 2;
    QPainter painter(&list);
    if (m_people) {
        // Stands in when the client has no address book. It is declared outside the call because
        // the drawing routine is handed a reference.
        const AddressBook emptyBook;
        const AddressBook* book = m_window.client().addressBook();
        Panes_DrawRecipients(painter, *email, items, m_hotAreas, m_hotAreaCount, m_window.fonts(), *graphics,
                             m_window.client().userSettings(), book ? *book : emptyBook, kListTop, rowLimit, 0, right);
    } else {
        Panes_DrawAttachments(painter, *email, items, m_hotAreas, m_hotAreaCount, m_window.fonts(), *graphics, kListTop,
                              rowLimit, 0, right);
    }
    return list;
}

void ViewAllDialog::paintEvent(QPaintEvent*) {
    const QImage list = drawList();
    QPainter painter(this);
    painter.drawImage(0, 0, list);
}

int ViewAllDialog::hitTest(const QPoint& point) const {
    return Util_HitTest(m_hotAreas, m_hotAreaCount, packPoint(point.x(), point.y()));
}

void ViewAllDialog::hideHover() {
    if (m_hover)
        m_hover->hideText();
    // Forgetting the row lets the same row show its text again when the pointer next moves over
    // it.
    m_hovered = -1;
}

void ViewAllDialog::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const int hot = hitTest(point);
    if (hot >= 0) {
        setCursor(Qt::PointingHandCursor);
        // The text is shown once on entering a row; moves within the row leave it where it is.
        if (hot != m_hovered) {
            m_hovered = hot;
            m_hover->showArea(hot, m_hotAreas, this, point);
        }
    } else {
        setCursor(Qt::ArrowCursor);
        if (m_hovered >= 0)
            hideHover();
    }
    QDialog::mouseMoveEvent(event);
}

void ViewAllDialog::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const int hot = hitTest(point);
    if (event->button() == Qt::LeftButton) {
        // A press beside the rows stores -1, so dragging onto a row and releasing there runs
        // nothing.
        m_pressed = hot;
    } else if (event->button() == Qt::RightButton && m_people && hot >= 0) {
        hideHover();
        // Copied, so the row's numbers hold even if a paint refills m_hotAreas while the menu is
        // open.
        const HotArea area = m_hotAreas[hot];
        const int command =
            Menus_TrackItemMenu(m_window, this, event->globalPosition().toPoint(), area.command, area.parameter);
        if (command != 0)
            handleCommand(command, m_window.popupContext().item);
    }
    QDialog::mousePressEvent(event);
}

void ViewAllDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const int pressed = m_pressed;
        // Cleared before the command runs, because the command may close the dialog or open
        // another window.
        m_pressed = -1;
        if (pressed >= 0 && hitTest(event->position().toPoint()) == pressed) {
            hideHover();
            handleCommand(m_hotAreas[pressed].command, m_hotAreas[pressed].parameter);
        }
    }
    QDialog::mouseReleaseEvent(event);
}

void ViewAllDialog::handleCommand(int command, int parameter) {
    Email* email = m_window.client().shownEmail();
    if (!email)
        return;
    // Attachment rows know one command, opening; the index is checked because the email may have
    // changed since the rows were drawn.
    if (!m_people) {
        if (command == CMD_OPEN_ATTACHMENT && parameter >= 0 && parameter < email->attachments.size())
            Attachments_Open(*email, parameter, m_window.client().addressBook(),
                             m_window.client().userSettings().emailAddress);
        return;
    }
    // The person: the sender for -1, else that recipient; a number the email no longer has is ignored.
    const bool recipient = parameter >= 0 && parameter < email->recipients.size();
    if (parameter != -1 && !recipient)
        return;
    switch (command) {
    case CMD_ADD_PERSON:
    case CMD_EDIT_PERSON:
    case CMD_ADD_CONTEXT_PERSON:
    case CMD_EDIT_CONTEXT_PERSON: {
        // The pop-up menu's two commands are turned into the plain ones that a click on the row
        // carries, so both routes meet in one call.
        const int showCommand = command == CMD_ADD_CONTEXT_PERSON    ? CMD_ADD_PERSON
                                : command == CMD_EDIT_CONTEXT_PERSON ? CMD_EDIT_PERSON
                                                                     : command;
        if (AddressBook_ShowPerson(m_window, showCommand, parameter)) {
            done(QDialog::Accepted);
            return;
        }
        update();
        break;
    }
    case CMD_REMOVE_RECIPIENT:
        // The sender's -1 makes recipient false, so only a true recipient of an unsent email being
        // written can be removed.
        if (recipient && email->state == kStateWriting && email->received == 0) {
            Email_RemoveRecipientUpdateIcon(m_window.client().mailboxView(), parameter);
            email->modified = 1;
            // The rows are numbered anew by the next paint; until then none is clickable.
            m_hotAreaCount = 0;
            hideHover();
            // The email pane lists the same recipients, so it is redrawn at once, behind the open
            // dialog.
            m_window.onPaintEmailPane(kEmailPaneWhole);
            m_window.updateWindow();
            update();
        }
        break;
    case CMD_COPY_NAME:
    case CMD_COPY_ADDRESS: {
        const QString name = recipient ? email->recipients[parameter].name : email->senderName;
        const QString address = recipient ? email->recipients[parameter].address : email->senderAddress;
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(command == CMD_COPY_NAME ? name : address);
        done(QDialog::Accepted);
        break;
    }
    case CMD_SHOW_RELATED:
    case CMD_SHOW_RELATED + 1:
    case CMD_SHOW_CONVERSATION:
    case CMD_SHOW_SAME_ICON:
    case CMD_SHOW_ADDRESS_EMAILS: {
        // Gives 0 to 4: for example 9133, same icon, becomes kind 3. A conversation belongs to no
        // single person, so it passes -1 in place of the number.
        const int kind = command - CMD_SHOW_RELATED;
        Search_ShowRelatedEmails(m_window.client().mailboxView(), kind,
                                 command == CMD_SHOW_CONVERSATION ? -1 : parameter);
        done(QDialog::Accepted);
        break;
    }
    case CMD_EMAIL_CONTEXT_PERSON:
        // The main window writes to the person once the list is gone.
        done(QDialog::Accepted);
        m_window.postCommand(CMD_EMAIL_CONTEXT_PERSON, 0);
        break;
    case CMD_ACCOUNT_SETTINGS:
    case CMD_PROPERTIES:
        // Run directly while the list stays open, unlike the cases that close it first.
        m_window.runCommand(command, 0);
        break;
    default:
        break;
    }
}

void ViewAllDialog::cmdOK_Click() {
    accept();
}

void runViewAllDialog(MainWindow& window, int command) {
    if (!window.client().shownEmail())
        return;
    // The dialog lives on the stack and exec blocks until it closes, so the window reference it
    // holds stays valid throughout.
    ViewAllDialog dialog(window, command);
    dialog.exec();
}

} // namespace lumora
