/*
 * Paints the email pane into an off-screen image and, in the same pass, rebuilds the table of
 * clickable areas that belongs to it. Panes_DrawEmailPane drives the work: it clears the image,
 * draws the buttons, then the sender, recipients and attachments, and lays the transfer arrows on
 * top at the end. Panes_EmailPaneLines splits the rows between the two lists beforehand, so that
 * the drawing functions know how many lines to show. They share the table and its running count,
 * so the drawing order decides which slot an area gets, and the buttons must come first.
 */
#include "lumora/windows/EmailPane.h"

#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/EmailText.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Settings.h"
#include "lumora/engine/Strings.h"
#include "lumora/windows/PaneGraphics.h"
#include "lumora/windows/Panes.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

namespace lumora {

namespace {

// The button sheet: images 34 x 35 side by side, rows raised, pressed and greyed.
constexpr int kButtonWidth = 34;
constexpr int kButtonHeight = 35;
constexpr int kButtonPressedY = 35;
constexpr int kButtonGreyedY = 70;

// Images of the button sheet.
enum ButtonImage : int {
    kImageNewEmail = 0,
    kImageGoto = 1,
    kImageReply = 2,
    kImageReplyAll = 3,
    kImageForward = 4,
    kImageJunk = 5,
    kImageDismiss = 6,
    // The values from here to kImageSend must stay consecutive and in this order: with no email
    // shown, buttonsFor computes the images of buttons 1 to 6 as kImageTypeAddress + k - 1, which
    // gives 7 to 12.
    kImageTypeAddress = 7,
    kImageAddressBook = 8,
    kImageGroup = 9,
    kImageAttachment = 10,
    kImageDelete = 11,
    kImageSend = 12,
    kImageEdit = 13,
    kImageSendAgain = 14,
};

// The strip sheet: 32 x 32 cells in one row at y 1.
constexpr int kStripCell = 32;
constexpr int kStripY = 1;
constexpr int kStripMaskOffset = 33;
constexpr int kStripUnknownPerson = 1;
constexpr int kStripKnownPerson = 34;
constexpr int kStripAttachment = 67;
constexpr int kStripExecutable = 100;

// The indicator sheets: 32 x 32 arrows, receiving at x 1, sending at x 34; eight frames 33 apart.
constexpr int kArrowSize = 32;
constexpr int kReceiveSheetX = 1;
constexpr int kSendSheetX = 34;
constexpr int kFramePitch = 33;
constexpr int kFrames = 8;

// The check box sheet: 13 x 13 boxes at y 0 (clear), 13 (checked) and 39 (checked, greyed).
constexpr int kBoxSize = 13;
constexpr int kBoxCheckedY = 13;
constexpr int kBoxGreyedY = 39;

constexpr int kRowHeight = 16;
constexpr int kNameUnits = 42;
constexpr int kHoverTextLength = 255;
constexpr int kRecipientColumn = 250;
constexpr int kAttachmentColumn = 160;
constexpr int kMoreX = 120;
// A nominal length for the "more" rows, not that of their text: Panes_AddHotArea turns 7 into an
// area 7 * 7 + 12 = 61 pixels wide, from x 120 to 181.
constexpr int kMoreNameLength = 7;

const QColor kNavy(0, 0, 128);
const QColor kGrey(128, 128, 128);

// What one button shows and sends. Placeholders that merely fill a slot have no text, command 0
// and active false.
struct Button {
    QString text;
    int command = 0;
    int image = 0;
    bool active = true;
};

// Writes `text` with its top-left corner at (x, y), transparent.
void drawText(QPainter& painter, const QFont& font, int x, int y, const QString& text,
              const QColor& colour = Qt::black) {
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(colour);
    // QPainter places text by its baseline, so the ascent is added to turn the caller's top edge
    // into one.
    painter.drawText(QPoint(x, y + metrics.ascent()), text);
}

// Writes `text` with its top at y and its centre at x; an opaque one on `background`.
void drawCentred(QPainter& painter, const QFont& font, int x, int y, const QString& text, const QColor& colour,
                 const QBrush* background = nullptr) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(text);
    const int left = x - width / 2;
    if (background)
        painter.fillRect(QRect(left, y, width, metrics.height()), *background);
    drawText(painter, font, left, y, text, colour);
}

// Case is ignored, so the user's address is recognised however a sender typed it.
bool isOwnAddress(const QString& address, const UserSettings& user) {
    return address.compare(user.emailAddress, Qt::CaseInsensitive) == 0;
}

// A person's line: the command its area sends, the name shown and the hover text.
struct PersonLine {
    int command = kCmdSenderUnknown;
    QString name;
    QString hover;
};

PersonLine personLine(const QString& name, const QString& address, const UserSettings& user,
                      const AddressBook& addressBook) {
    // The user's own address is tested before the address book, so an entry for the user there
    // does not turn the line into that of an ordinary known person.
    if (isOwnAddress(address, user))
        return {kCmdOwnAddress, user.fullName, user.emailAddress};
    // A negative result means not found. For a known person the address book's name and address
    // replace those carried by the email.
    const int known = AddressBook_FindByAddress(&addressBook, address);
    if (known >= 0) {
        const Person& person = addressBook.people[std::size_t(known)];
        return {kCmdSenderKnown, person.name, person.emailAddress};
    }
    return {kCmdSenderUnknown, name, address};
}

// The indexes 0..n-1 ordered by the key, without regard to case; equal keys keep their order.
template <typename KeyOf> std::vector<int> listingOrder(int n, KeyOf keyOf) {
    // A negative count is treated as zero, which would otherwise become a huge unsigned size.
    std::vector<int> order(std::size_t(std::max(n, 0)));
    std::iota(order.begin(), order.end(), 0);
    // The indexes are sorted, not the items, so callers can still hand the item's original
    // position to its hot area.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return QString::compare(keyOf(a), keyOf(b), Qt::CaseInsensitive) < 0; });
    return order;
}

bool isWriting(const Email& email) {
    return email.state == kStateWriting;
}

bool writtenHere(const Email& email) {
    return email.received == 0;
}

// Chooses the seven buttons from the open folder and the email's state. Slot 0 is "New email" in
// all cases; the other six depend on whether the search folder is open, the email was received,
// none is shown, or it was written here. The search folder is tested first and so overrides the
// email's own kind.
std::array<Button, kEmailPaneButtons> buttonsFor(const Email& email, const AddressBook& addressBook,
                                                 const GeneralSettings& general, const UserSettings& user,
                                                 const FolderList& folders) {
    std::array<Button, kEmailPaneButtons> b;
    b[0] = {QStringLiteral("New email"), kCmdNewEmail, kImageNewEmail, true};
    const bool shown = email.state != kStateNone;

    if (folders.current == kSearchFolder) {
        const int images[] = {kImageReply, kImageReplyAll, kImageForward, kImageJunk, kImageDelete};
        for (int k = 1; k <= 5; ++k)
            b[std::size_t(k)] = {QString(), 0, images[k - 1], false};
        b[6] = {QStringLiteral("Goto this email"), kCmdGotoEmail, kImageGoto, shown};
        return b;
    }

    if (shown && email.received == 1) {
        const int known = AddressBook_FindByAddress(&addressBook, email.senderAddress);
        const QString senderName = known >= 0 ? addressBook.people[std::size_t(known)].name : email.senderName;
        b[1] = {QStringLiteral("Reply to %1").arg(senderName), kCmdReply, kImageReply, true};
        // The sender is not among the others, hence the + 1 in the text: one other recipient gives
        // "both people", three others give "Reply to all 4 people". With none, the button stays in
        // place but is greyed and has no text.
        const int others = Email_CountOtherRecipients(email, user.emailAddress);
        QString replyAll;
        if (others == 1)
            replyAll = QStringLiteral("Reply to both people");
        else if (others > 1)
            replyAll = QStringLiteral("Reply to all %1 people").arg(others + 1);
        b[2] = {replyAll, kCmdReplyAll, kImageReplyAll, others >= 1};
        b[3] = {QStringLiteral("Forward"), kCmdForward, kImageForward, true};
        const bool dismissActs = Panes_DismissActsIn(folders);
        b[4] = {QStringLiteral("Dismiss to folder 'Junk'"), kCmdDismissToJunk, kImageJunk, dismissActs};
        b[5] = {QStringLiteral("Delete Email"), kCmdDeleteEmail, kImageDelete, true};
        // A sender in the address book has a dismiss folder of their own, looked up by id; anyone
        // else's email goes by the label 'Done'.
        const QString folder =
            known >= 0 ? Folders_GetNameById(folders, addressBook.people[std::size_t(known)].dismissFolderId)
                       : QStringLiteral("Done");
        b[6] = {QStringLiteral("Dismiss to folder '") + folder + QLatin1Char('\''), kCmdDismissTo, kImageDismiss,
                dismissActs};
        return b;
    }

    // With no email shown, the slots keep the images of the writing buttons but are greyed and
    // carry no command.
    if (!shown) {
        for (int k = 1; k < kEmailPaneButtons; ++k)
            b[std::size_t(k)] = {QString(), 0, kImageTypeAddress + k - 1, false};
        return b;
    }

    // Recipients and attachments can be changed until sending begins; from then on these four
    // buttons are greyed.
    const bool editable = email.state != kStateSending && email.state != kStateSent;
    b[1] = {QStringLiteral("Type in an email address"), kCmdTypeAddress, kImageTypeAddress, editable};
    b[2] = {QStringLiteral("Add from Address Book"), kCmdAddFromBook, kImageAddressBook, editable};
    b[3] = {QStringLiteral("Add a group"), kCmdAddGroup, kImageGroup, editable};
    b[4] = {QStringLiteral("Add an attachment"), kCmdAddAttachment, kImageAttachment, editable};
    b[5] = {QStringLiteral("Delete Email"), kCmdDeleteEmail, kImageDelete, true};
    // Sending and editing share one command, so whatever handles kCmdSendOrEdit has to look at the
    // email's state to tell them apart. The label in the writing state follows the setting for
    // immediate sending.
    if (email.state == kStateSent)
        b[6] = {QStringLiteral("Send this email again"), kCmdSendAgain, kImageSendAgain, true};
    else if (email.state == kStateWriting)
        b[6] = {general.sendImmediately ? QStringLiteral("Send email") : QStringLiteral("Queue email for sending"),
                kCmdSendOrEdit, kImageSend, true};
    else
        b[6] = {QStringLiteral("Edit this email"), kCmdSendOrEdit, kImageEdit, true};
    return b;
}

// Appends an area without drawing anything; the table's size is its capacity.
void appendArea(QList<HotArea>& hotAreas, int& hotAreaCount, bool active, int command, int parameter,
                const QRect& clientRect, const QString& text) {
    if (hotAreaCount < 0)
        hotAreaCount = 0;
    // A full table drops the area silently: the line is still drawn but cannot be clicked.
    if (hotAreaCount >= hotAreas.size())
        return;
    // The slot's raised field is deliberately not written, because drawButtons reads it on the
    // next redraw to show a pressed button.
    HotArea& area = hotAreas[hotAreaCount++];
    area.active = active ? 1 : 0;
    area.command = command;
    area.parameter = parameter;
    area.left = clientRect.left();
    area.top = clientRect.top();
    area.right = clientRect.right();
    area.bottom = clientRect.bottom();
    area.hoverText = text.left(kHoverTextLength);
}

void drawButtons(QPainter& painter, const std::array<Button, kEmailPaneButtons>& buttons, QList<HotArea>& hotAreas,
                 int& hotAreaCount, const PaneGraphics& graphics, int paneTop) {
    for (int k = 0; k < kEmailPaneButtons; ++k) {
        const Button& button = buttons[std::size_t(k)];
        const int x = 1 + kButtonWidth * k;
        // A press leaves its flag on the area that the button had in the last redraw.
        const bool pressed = hotAreaCount < hotAreas.size() && hotAreas[hotAreaCount].raised == 0;
        // Greyed wins over pressed, so a button that has become inactive does not appear held
        // down. The slot is read before appendArea advances the count; once the count has moved,
        // it would be the next button's flag.
        const int row = !button.active ? kButtonGreyedY : pressed ? kButtonPressedY : 0;
        painter.drawImage(QPoint(x, 0), graphics.buttons,
                          QRect(kButtonWidth * button.image, row, kButtonWidth, kButtonHeight));
        // A QRect made from two corner points returns exactly those values as right and bottom,
        // without the minus one that a width and height would bring. The first button's area
        // therefore runs from x 1 to 35.
        appendArea(hotAreas, hotAreaCount, button.active, button.command, 0,
                   QRect(QPoint(x, paneTop), QPoint(x + kButtonWidth, paneTop + kButtonHeight)), button.text);
    }
}

} // namespace

EmailPaneLines Panes_EmailPaneLines(const Email& email, int contentHeight) {
    // Rows are counted from y 92, where "To:" stands. An email that was not received keeps 24
    // pixels more free at the foot, where the hide-recipients line is drawn. A received email with
    // a content height of 420 has (420 - 92) / 16 = 20 rows.
    const int l = (contentHeight - (email.received == 1 ? 92 : 116)) / kRowHeight;
    if (l <= 0)
        return {};
    const int r = int(email.recipients.size());
    const int a = int(email.attachments.size());
    // The first limit on the attachment block, a little under three quarters of the rows: 20 rows
    // give (60 - 9) / 4 = 12. Recipients may use what the attachments leave, and the reverse is
    // settled below.
    const int q = (3 * l - 9) / 4;
    int fr = 0;
    int fa = 0;
    if (isWriting(email)) {
        // fr and fa count a block's heading as well as its lines. The 3 stands for the two
        // headings and the gap between the blocks. While writing, an empty attachment list still
        // needs one row for its "drop files here" hint, hence max(a, 1).
        if (std::max(a, 1) + r + 3 <= l) {
            fa = a + 1;
            fr = r + 1;
        } else {
            fa = std::min(q, std::max(a, 1) + 1);
            fr = std::min(std::max(r, 1) + 1, l - fa - 1);
            if (fr + fa + 1 < l)
                fa = std::min(a + 1, l - fr - 1);
        }
    } else if (a == 0) {
        fr = l;
        fa = 0;
    } else if (r + a + 3 <= l) {
        fa = a + 1;
        fr = r + 1;
    } else {
        // With 20 rows, 30 recipients and 2 attachments, fa is min(12, 3) = 3 and fr is min(31,
        // 16) = 16, which uses all the rows. With 2 recipients and 30 attachments, fa starts at 12
        // and fr is 3; four rows are left over, so the next step raises fa to 16.
        fa = std::min(q, a + 1);
        fr = std::min(r + 1, l - fa - 1);
        if (fr + fa + 1 < l)
            fa = std::min(a + 1, l - fr - 1);
    }
    EmailPaneLines lines;
    // fr - 1 rows remain below the heading. If the list does not fit, one more is given up for the
    // "more" row: 30 recipients with fr 16 list 14 names. The floor of one can overshoot an empty
    // list in a very low pane, which the limits below correct.
    lines.recipients = r <= fr - 1 ? r : std::max(fr - 2, 1);
    lines.attachments = fa == 0 ? 0 : a <= fa - 1 ? a : std::max(fa - 2, 1);
    // A count never exceeds what there is to list.
    lines.recipients = std::min(lines.recipients, r);
    lines.attachments = std::min(lines.attachments, a);
    return lines;
}

void Panes_AddHotArea(QPainter& pane, int x, int y, int paneTop, QList<HotArea>& hotAreas, int& hotAreaCount,
                      const PaneGraphics& graphics, int command, int parameter, const QString& text, int nameLength,
                      int rightLimit) {
    // Other commands, such as those of attachments and "more" rows, get an area but no icon here.
    int cell = -1;
    if (command == kCmdSenderUnknown)
        cell = kStripUnknownPerson;
    else if (command == kCmdSenderKnown || command == kCmdOwnAddress)
        cell = kStripKnownPerson;
    if (cell >= 0)
        Graphics_DrawMasked(pane, QRect(x, y, kStripCell, kStripCell), graphics.stripIcons,
                            QRect(cell, kStripY, kStripCell, kStripCell), kStripMaskOffset);
    // The width is estimated at 7 pixels a character plus 12 for the icon, not measured. At x 8 a
    // name of 10 characters ends at 90; one of 42 would end at 314 and is cut to the limit.
    const int right = std::min(x + 7 * nameLength + 12, rightLimit);
    appendArea(hotAreas, hotAreaCount, true, command, parameter,
               QRect(QPoint(x, y + 1 + paneTop), QPoint(right, y + 13 + paneTop)), text);
}

int Panes_DrawRecipients(QPainter& pane, const Email& email, int count, QList<HotArea>& hotAreas, int& hotAreaCount,
                         const PaneFonts& fonts, const PaneGraphics& graphics, const UserSettings& user,
                         const AddressBook& addressBook, int startY, int rowsPerColumn, int paneTop,
                         int firstColumnRight) {
    const int n = int(email.recipients.size());
    count = std::clamp(count, 0, n);
    std::vector<PersonLine> lines;
    lines.reserve(std::size_t(n));
    for (const EmailRecipient& recipient : email.recipients)
        lines.push_back(personLine(recipient.name, recipient.address, user, addressBook));
    // Sorting uses the names as displayed, after the address book lookup, and covers the whole
    // list before the first `count` are taken. A shortened list therefore shows the first names of
    // the full order.
    const std::vector<int> order = listingOrder(n, [&](int i) -> const QString& { return lines[std::size_t(i)].name; });

    int x = 8;
    int y = startY;
    int rows = 0;
    int greatest = startY;
    for (int listed = 0; listed < count; ++listed) {
        const int index = order[std::size_t(listed)];
        const PersonLine& line = lines[std::size_t(index)];
        QString name;
        const int length =
            Util_AbbreviateText(name, line.name.isEmpty() ? QStringLiteral("(no name)") : line.name, kNameUnits);
        const QString hover = line.hover.isEmpty() ? QStringLiteral("(no email address)") : line.hover;
        // The parameter is the position in email.recipients, not the row on screen, so the
        // command's handler can find the person despite the sorting. As x starts at 8, the limit
        // is firstColumnRight in the first column and moves along with later ones.
        Panes_AddHotArea(pane, x, y + 1, paneTop, hotAreas, hotAreaCount, graphics, line.command, index, hover, length,
                         firstColumnRight + x - 8);
        drawText(pane, fonts.paneText, x + 15, y, name);
        y += kRowHeight;
        greatest = std::max(greatest, y);
        if (++rows == rowsPerColumn + 1) {
            rows = 0;
            x += kRecipientColumn;
            y = startY;
        }
    }
    // The lowest row end over all columns, not the last y, so that what follows clears the longest
    // column. With nothing listed it is startY.
    return greatest;
}

bool Panes_DismissActsIn(const FolderList& folders) {
    // An index outside the list has no folder to examine, so dismissing is refused.
    if (folders.current < 0 || folders.current >= folders.count())
        return false;
    // A fixed folder's id is its place in the list.
    const std::int32_t id = folders.folders[std::size_t(folders.current)].id;
    return id != kOutFolder && id != kJunkFolder;
}

QString Panes_AttachmentText(const EmailAttachment& attachment) {
    // One multi-argument arg(), so that a "%" in a name is never taken for a place holder.
    const qint64 size = attachment.size;
    // Folder and file name are joined as they are, so the folder must already end with its
    // separator.
    const QString file = attachment.folder + attachment.fileName;
    if (size <= 1023)
        return QStringLiteral("%1  (%2 Bytes)").arg(file, QString::number(size));
    const bool kilo = size <= 1048575;
    const qint64 unit = kilo ? 1024 : 1048576;
    const QString name = kilo ? QStringLiteral("KB") : QStringLiteral("MB");
    const qint64 m = size / unit;
    // From 10 units up the decimal is dropped, so 20480 bytes read "20 KB".
    if (m > 9)
        return QStringLiteral("%1  (%2 %3)").arg(file, QString::number(m), name);
    // The decimal is cut off, not rounded: 1536 * 10 / 1024 = 15, whose last digit gives "1.5 KB",
    // and 10239 bytes give "9.9 KB".
    return QStringLiteral("%1  (%2.%3 %4)").arg(file, QString::number(m), QString::number(size * 10 / unit % 10), name);
}

int Panes_DrawAttachments(QPainter& pane, const Email& email, int count, QList<HotArea>& hotAreas, int& hotAreaCount,
                          const PaneFonts& fonts, const PaneGraphics& graphics, int startY, int rowsPerColumn,
                          int paneTop, int firstColumnRight) {
    const int n = int(email.attachments.size());
    count = std::clamp(count, 0, n);
    const std::vector<int> order =
        listingOrder(n, [&](int i) -> const QString& { return email.attachments[i].fileName; });

    int x = 8;
    int y = startY;
    int rows = 0;
    int greatest = startY;
    for (int listed = 0; listed < count; ++listed) {
        const int index = order[std::size_t(listed)];
        const EmailAttachment& attachment = email.attachments[index];
        const int cell = Util_IsExecutable(attachment.fileName) ? kStripExecutable : kStripAttachment;
        // Drawn here because Panes_AddHotArea has no icon for kCmdAttachment.
        Graphics_DrawMasked(pane, QRect(x, y + 1, kStripCell, kStripCell), graphics.stripIcons,
                            QRect(cell, kStripY, kStripCell, kStripCell), kStripMaskOffset);
        drawText(pane, fonts.paneText, x + 15, y, attachment.fileName);
        Panes_AddHotArea(pane, x, y + 1, paneTop, hotAreas, hotAreaCount, graphics, kCmdAttachment, index,
                         Panes_AttachmentText(attachment), int(attachment.fileName.size()), firstColumnRight + x - 8);
        y += kRowHeight;
        greatest = std::max(greatest, y);
        if (++rows == rowsPerColumn + 1) {
            rows = 0;
            x += kAttachmentColumn;
            y = startY;
        }
    }
    return greatest;
}

void Panes_DrawTransferIndicators(QPainter& pane, const PaneFonts& fonts, const PaneGraphics& graphics,
                                  const QRect& paneRect, int frameCounter, const TransferState& transfers) {
    // The second modulo keeps the frame within 0 to 7 even for a negative counter: -1 gives 7.
    const int frame = ((frameCounter % kFrames) + kFrames) % kFrames;
    const int h = paneRect.bottom(); // the content height: the pane's last row
    auto arrow = [&](int x, int sheetX, int countX, int count) {
        // The mask is combined with the background by a bitwise AND, which blackens the pixels
        // under its black parts and keeps those under its white ones. The previous mode is
        // restored before the arrow itself is drawn. One mask serves all eight frames; only the
        // arrow's source row moves, to y 100 for frame 3.
        const QPainter::CompositionMode mode = pane.compositionMode();
        pane.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        pane.drawImage(QPoint(x, h - 34), graphics.indicatorMask, QRect(sheetX, 1, kArrowSize, kArrowSize));
        pane.setCompositionMode(mode);
        Graphics_DrawMasked(pane, QRect(x, h - 34, kArrowSize, kArrowSize), graphics.indicators,
                            QRect(sheetX, kFramePitch * frame + 1, kArrowSize, kArrowSize), 0);
        if (count > 0) {
            const QString text = QStringLiteral(" %1 ").arg(count);
            // The navy copy, one pixel right and down, is the shadow and also paints the
            // background behind the digits. It must come before the white copy, which has no
            // background and would be covered.
            drawCentred(pane, fonts.paneLabels, countX + 1, h - 53, text, kNavy, &graphics.paneBackgroundBrush);
            drawCentred(pane, fonts.paneLabels, countX, h - 54, text, Qt::white);
        }
    };
    if (transfers.receiving)
        arrow(2, kReceiveSheetX, 18, transfers.toFetch);
    if (transfers.sending)
        arrow(36, kSendSheetX, 50, transfers.queued);
}

void Panes_DrawEmailPane(QWidget* window, const Email& email, QList<HotArea>& hotAreas, const PaneFonts& fonts,
                         PaneGraphics& graphics, const AddressBook& addressBook, const GeneralSettings& general,
                         const UserSettings& user, const FolderList& folders, int& hotAreaCount, int split,
                         int frameCounter, int, const TransferState& transfers) {
    QImage& image = graphics.emailPane;
    // Without a buffer nothing is drawn, and the area table and its count stay as they were.
    if (image.isNull())
        return;
    QPainter pane(&image);
    const int h = image.height() - 1; // Hc - S - 1
    const int paneTop = split + 1;

    // The arrows and their counts stand over the lines at the pane's foot. Drawn alone they would leave a
    // finished session's arrow, or the digits of a longer count, behind; so the indicators' redraw draws
    // the lines anew under them as well (the table comes out the same).
    pane.fillRect(image.rect(), graphics.paneBackgroundBrush);
    // The pressed flags belong to the areas as they were; the new table starts from the top.
    int count = 0;
    drawButtons(pane, buttonsFor(email, addressBook, general, user, folders), hotAreas, count, graphics, paneTop);

    if (email.state != kStateNone) {
        drawText(pane, fonts.paneLabels, 8, 46, QStringLiteral("From:"));
        const PersonLine sender = personLine(email.senderName, email.senderAddress, user, addressBook);
        QString name;
        const int length = Util_AbbreviateText(name, sender.name, kNameUnits);
        // Parameter -1 marks the sender, since recipients use their index from 0 up.
        Panes_AddHotArea(pane, 8, 63, paneTop, hotAreas, count, graphics, sender.command, -1, sender.hover, length);
        drawText(pane, fonts.paneText, 23, 62, name);

        const EmailPaneLines lines = Panes_EmailPaneLines(email, h);
        const int r = int(email.recipients.size());
        const int a = int(email.attachments.size());

        drawText(pane, fonts.paneLabels, 8, 92, QStringLiteral("To:"));
        int y = 108;
        // The hint takes the first list row, so y moves one row on to place the attachments below
        // it.
        if (r == 0 && writtenHere(email)) {
            drawText(pane, fonts.paneText, 23, 108, QStringLiteral("[click a button above to add people]"));
            y = 124;
        }
        if (r > 0) {
            // Rows per column equals the number listed, so this list never wraps into a second
            // column.
            y = Panes_DrawRecipients(pane, email, lines.recipients, hotAreas, count, fonts, graphics, user, addressBook,
                                     y, lines.recipients, paneTop);
            if (lines.recipients < r) {
                drawText(pane, fonts.paneText, kMoreX, y, QStringLiteral("%1 more . . .").arg(r - lines.recipients));
                Panes_AddHotArea(pane, kMoreX, y + 1, paneTop, hotAreas, count, graphics, kCmdViewAllPeople, 0,
                                 QStringLiteral("View all people"), kMoreNameLength);
                y += kRowHeight;
            }
        }

        const bool beingWrittenHere = writtenHere(email) && isWriting(email);
        if (a > 0 || beingWrittenHere) {
            drawText(pane, fonts.paneLabels, 8, y + 14, QStringLiteral("Attachments:"));
            // With no attachments this returns its start y unchanged, and the hint below lands on
            // the first row.
            y = Panes_DrawAttachments(pane, email, lines.attachments, hotAreas, count, fonts, graphics, y + 30,
                                      lines.attachments, paneTop);
            if (a == 0 && beingWrittenHere) {
                drawText(pane, fonts.paneText, 23, y, QStringLiteral("[drop files here to attach them]"));
                y += kRowHeight;
            }
            if (lines.attachments < a) {
                drawText(pane, fonts.paneText, kMoreX, y, QStringLiteral("%1 more . . .").arg(a - lines.attachments));
                Panes_AddHotArea(pane, kMoreX, y + 1, paneTop, hotAreas, count, graphics, kCmdViewAllFiles, 0,
                                 QStringLiteral("View all attachments"), kMoreNameLength);
            }
        }

        // The choice appears only from two recipients on, and no hot area is registered for the
        // box here. Once the email has left the writing state, a hidden list is shown by a greyed
        // box and grey text over a white copy offset by one pixel, which makes it look engraved.
        if (isWriting(email) && r >= 2) {
            pane.drawImage(QPoint(6, h - 20), graphics.checkBoxes,
                           QRect(0, email.hideRecipients == 1 ? kBoxCheckedY : 0, kBoxSize, kBoxSize));
            drawText(pane, fonts.paneText, 23, h - 21, QStringLiteral("Hide recipients"));
        } else if (writtenHere(email) && !isWriting(email) && email.hideRecipients == 1) {
            pane.drawImage(QPoint(6, h - 20), graphics.checkBoxes, QRect(0, kBoxGreyedY, kBoxSize, kBoxSize));
            drawText(pane, fonts.paneText, 24, h - 20, QStringLiteral("Recipients were hidden"), Qt::white);
            drawText(pane, fonts.paneText, 23, h - 21, QStringLiteral("Recipients were hidden"), kGrey);
        }
    }
    // Published only now, when the table is complete. Entries past this count are left from
    // earlier redraws and must not be used.
    hotAreaCount = count;

    Panes_DrawTransferIndicators(pane, fonts, graphics, QRect(0, 0, kEmailPaneWidth, h + 1), frameCounter, transfers);
    pane.end();
    // The buffer is finished before the window is told to repaint. The rectangle is in client
    // coordinates, so it starts at paneTop.
    if (window)
        window->update(QRect(0, paneTop, image.width(), image.height()));
}

} // namespace lumora
