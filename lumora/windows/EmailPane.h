#pragma once

#include <QList>
#include <QString>

class QPainter;
class QRect;
class QWidget;

// The painting of the email pane, the left column under the split line: the seven action buttons, the
// sender, the recipients and the attachments of the shown email, each registered as a clickable hot area,
// the hide-recipients box and the send and receive indicators.
namespace lumora {

struct AddressBook;
struct Email;
struct EmailAttachment;
struct FolderList;
struct GeneralSettings;
struct HotArea;
struct PaneFonts;
struct PaneGraphics;
struct UserSettings;

// What to redraw: the whole pane, or only the transfer indicators.
inline constexpr int kEmailPaneWhole = 10;
inline constexpr int kEmailPaneIndicators = 11;

inline constexpr int kEmailPaneButtons = 7;

// The commands the pane's areas send.
inline constexpr int kCmdSenderUnknown = 9000;  // a person not in the address book
inline constexpr int kCmdSenderKnown = 9001;    // a person in the address book
inline constexpr int kCmdAttachment = 9002;     // an attachment line
inline constexpr int kCmdViewAllPeople = 9003;  // "View all people"
inline constexpr int kCmdViewAllFiles = 9004;   // "View all attachments"
inline constexpr int kCmdOwnAddress = 32773;    // the user's own line
inline constexpr int kCmdTypeAddress = 9020;    // "Type in an email address"
inline constexpr int kCmdAddGroup = 9021;       // "Add a group"
inline constexpr int kCmdAddFromBook = 9022;    // "Add from Address Book"
inline constexpr int kCmdAddAttachment = 9030;  // "Add an attachment"
inline constexpr int kCmdGotoEmail = 9090;      // "Goto this email"
inline constexpr int kCmdNewEmail = 32779;      // "New email"
inline constexpr int kCmdReply = 32780;         // "Reply to %s"
inline constexpr int kCmdReplyAll = 32781;      // "Reply to all %d people"
inline constexpr int kCmdForward = 32782;       // "Forward"
inline constexpr int kCmdDismissToJunk = 32783; // "Dismiss to folder 'Junk'"
inline constexpr int kCmdDismissTo = 32785;     // the sender's dismiss-to folder
inline constexpr int kCmdSendAgain = 32799;     // "Send this email again"
inline constexpr int kCmdSendOrEdit = 32805;    // "Send email", "Queue email for sending", "Edit this email"
inline constexpr int kCmdDeleteEmail = 32807;   // "Delete Email"

// What the sessions are doing, for the two indicators at the pane's foot.
struct TransferState {
    bool receiving = false; // the POP3 session is not idle
    int toFetch = 0;        // messages still to fetch
    bool sending = false;   // the SMTP session is not idle
    int queued = 0;         // emails still queued
};

// Draws the pane into the graphics' email pane buffer and invalidates the pane on `window` (may be null),
// filling the hot area table from the start and setting its count. `split` is S; `frameCounter` picks the
// indicators' frame. The indicators' redraw (`what` 11) draws the lines under them anew too: the arrows
// overlap the foot of the lists, and an arrow drawn alone would stay once its session is idle. `transfers`
// is the state of the window's two sessions.
void Panes_DrawEmailPane(QWidget* window, const Email& email, QList<HotArea>& hotAreas, const PaneFonts& fonts,
                         PaneGraphics& graphics, const AddressBook& addressBook, const GeneralSettings& general,
                         const UserSettings& user, const FolderList& folders, int& hotAreaCount, int split,
                         int frameCounter, int what, const TransferState& transfers);

// How many recipients and attachments the pane lists for a content height of `contentHeight` (Hc - S - 1).
struct EmailPaneLines {
    int recipients = 0;
    int attachments = 0;
};
EmailPaneLines Panes_EmailPaneLines(const Email& email, int contentHeight);

// The first `count` recipients in the order of their display names (without regard to case, ties in the
// email's order), from pane y `startY` on, 16 pixels a row; a new column 250 pixels to the right after
// rowsPerColumn + 1 rows. Each row is a hot area; `paneTop` is the client y of the pane's row 0. A row's area
// ends at most at `firstColumnRight` in the first column, and as far right of that in every later column
// (the email pane's own width by default). Returns the greatest y reached.
int Panes_DrawRecipients(QPainter& pane, const Email& email, int count, QList<HotArea>& hotAreas, int& hotAreaCount,
                         const PaneFonts& fonts, const PaneGraphics& graphics, const UserSettings& user,
                         const AddressBook& addressBook, int startY, int rowsPerColumn, int paneTop,
                         int firstColumnRight = 240);
// The attachments likewise, ordered by file name; columns 160 pixels apart.
int Panes_DrawAttachments(QPainter& pane, const Email& email, int count, QList<HotArea>& hotAreas, int& hotAreaCount,
                          const PaneFonts& fonts, const PaneGraphics& graphics, int startY, int rowsPerColumn,
                          int paneTop, int firstColumnRight = 240);
// Draws the person icon that the command calls for at pane point (x, y) and appends the area of a line of
// `nameLength` characters, ending at most at `right` (the email pane's width by default). The table's size
// is its capacity (the main window's holds 64): an area past it is not registered. An appended area keeps
// its raised flag.
void Panes_AddHotArea(QPainter& pane, int x, int y, int paneTop, QList<HotArea>& hotAreas, int& hotAreaCount,
                      const PaneGraphics& graphics, int command, int parameter, const QString& text, int nameLength,
                      int right = 240);
// The receiving and sending arrows with their counts at the foot of `paneRect` (pane coordinates).
void Panes_DrawTransferIndicators(QPainter& pane, const PaneFonts& fonts, const PaneGraphics& graphics,
                                  const QRect& paneRect, int frameCounter, const TransferState& transfers);

// An attachment's hover text: its folder, file name and size ("1023 Bytes", "1.5 KB", "20 MB").
QString Panes_AttachmentText(const EmailAttachment& attachment);

// Whether the two dismiss commands act in the open folder: not in Out, whose emails are written here, nor in
// Junk, whose emails leave it by a drag onto a folder tab. Where they cannot act, their menu items and buttons
// are grayed.
bool Panes_DismissActsIn(const FolderList& folders);

} // namespace lumora
