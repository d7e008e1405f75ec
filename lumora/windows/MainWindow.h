#pragma once

#include "lumora/engine/Accounts.h"
#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Arrangement.h"
#include "lumora/engine/Brain.h"
#include "lumora/engine/Dictionary.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/Filing.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Groups.h"
#include "lumora/engine/MailClient.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MailboxView.h"
#include "lumora/engine/Search.h"
#include "lumora/engine/Servers.h"
#include "lumora/engine/Settings.h"
#include "lumora/engine/StandardReplies.h"
#include "lumora/engine/Strings.h"
#include "lumora/windows/PaneGraphics.h"
#include "lumora/windows/Panes.h"
#include "lumora/windows/PopupContext.h"
#include "lumora/windows/ScrollBar.h"
#include "lumora/windows/Undos.h"
#include "lumora/windows/WindowIds.h"

#include <QCursor>
#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QPainter;
class QTimer;

namespace platform {
class SingleInstance;
}

namespace platform::ui {
class TrayIcon;
}

namespace lumora {

class DownloadedMailFiler;
class HoverText;
class MailSocket;
class Pop3Session;
class SmtpSession;
class MainClientArea;
class WindowAccountHost;
class WindowFilingHost;
class WindowMailboxHooks;
struct TransferState;

// What a paint of the client area hands its handler: the painter on the client area and the part to paint.
struct PaintContext {
    QPainter* painter = nullptr;
    QRect update;
};

// The mail client's main window (class "LUMORAEMAIL"): the windows and their painting over the mail client
// (MailClient), which owns the stores and the sessions. Every menu item,
// accelerator, pop-up menu item and clickable line carries a command number that runCommand looks up in the
// command table. The window has no child controls: its client area is painted from the panes' back buffers.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr char kCaption[] = "Lumora Email";
    static constexpr int kMinTrackWidth = 600;
    static constexpr int kMinTrackHeight = 530;
    static constexpr int kHotAreaCount = 64;

    explicit MainWindow(const QString& programFolder, QWidget* parent = nullptr);
    ~MainWindow() override;

    // A command and its parameter, carried out at once through the command table.
    void runCommand(int command, qintptr parameter = 0);
    // The same, queued behind what the UI thread is doing.
    void postCommand(int command, qintptr parameter = 0);
    // UpdateWindow: paints what waits to be painted now.
    void updateWindow();
    // The client area's size.
    int clientWidth() const;
    int clientHeight() const;
    QWidget* clientArea() const;

    // ---- start-up and end (shell) ----
    // Everything before the message loop, from the session idles to the start-up check. False when the
    // program ends before its loop (account choice or first account cancelled); `exitCode` then holds 0.
    bool startUp(const QString& commandLine, int showCommand);
    // After the message loop: the sessions told to quit, the state freed.
    void afterMessageLoop();
    // The end nobody can answer (SIGTERM, as a logout sends): no question, the sessions stopped and the stores
    // saved as Exit saves them, then every event loop ends. A box still asked for is answered as its close box
    // answers it, and its text goes to standard error.
    void endWithoutQuestion();
    const QString& programFolder() const { return m_programFolder; }
    // The text a "mailto:" command line carries for a new email: the address and its subject decoded,
    // with CR, LF and NUL removed (they would end a header line).
    static QString decodeMailtoText(const QString& afterScheme);

    // The channel on which later copies reach this one.
    void takeSingleInstance(std::unique_ptr<platform::SingleInstance> instance);
    // A message of a later copy: "activate", or "9060 <length>" after it wrote the hand-over file.
    void onInstanceMessage(const QString& message);

    // The mail client: the stores and the sessions, for the dialogs and the tests.
    MailClient& client() { return *m_mail; }
    PaneFonts& fonts() { return m_fonts; }
    PaneGraphics* graphics() { return m_graphics.get(); }

    // ---- what the dialogs ask of the window ----
    // The folder tabs, the icon field and the email pane drawn anew.
    void redrawPanes();
    void pushIconUndo(const IconUndo& record);
    Undos& undos() { return m_undos; }
    // What the last pop-up menu was opened for (its item, kind, misspelling and suggestions).
    PopupContext& popupContext() { return m_popupContext; }
    // The hover text window of the email pane's lines, made on first use; a view-all list hides it while
    // it shows its own.
    HoverText* hoverText();
    void hideHover();
    int hoveredHotArea() const { return m_hoveredHotArea; }
    // The email pane's clickable lines as the last paint left them.
    const QList<HotArea>& hotAreas() const { return m_hotAreas; }
    int hotAreaCount() const { return m_hotAreaCount; }

    // ---- window life (shell) ----
    // The notification-area icon added, changed or removed, with its new-mail picture or not.
    void updateTrayIcon(TrayOperation operation, bool newMail);
    void cmdNewEmail(const QString& addressText);
    // The accounts part of the menu, built anew from the list.
    void buildAccountsMenu();

    // ---- commands and menus (commands) ----
    // The items of the menu bar's menu at `position` (0 File to 4 Help) enabled, grayed and
    // titled for the situation, just before it opens.
    void onInitMenuPopup(int position);
    QMenu* menuAt(int position) const;
    // What the Search dialog remembers for the program's run.
    SearchMemory& searchMemory() { return m_search; }

    // ---- sessions and timers (session driver) ----
    void onTimer1();
    void onTimer2();
    // An icon step of the undo stacks taken back or again (kind 40, 50, 51, 52 and its value); what
    // Undos_Undo and Redos_Redo get back.
    qintptr onUndoIcons(int kind, qintptr value);
    void onStartReceive();
    int blinkCounter() const { return m_blinkCounter; }
    ScrollBar* iconScrollBar() { return m_iconScrollBar.get(); }
    ScrollBar* textScrollBar() { return m_textScrollBar.get(); }

    // ---- layout, painting and input (window input) ----
    void onSize();
    void onPaintIconField(int kind);
    void onPaintTextPane();
    void onPaintEmailPane(int kind);
    void onMouseMove(QPoint point);
    void onLButtonDown(QPoint point);
    void onLButtonUp(QPoint point);
    void onMouseWheel(int delta);
    void onDropFiles(const QStringList& files);
    int Folders_CanDropEmail(int folderIndex) const;

signals:
    // The window is destroyed: the message loop ends with this code.
    void quitRequested(int code);
    // A command that a key or a click issued, as it goes to the command table.
    void inputCommand(int command, qintptr parameter);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The window's engine adapters (WindowHosts.h) and its client area reach the handlers below.
    friend class WindowAccountHost;
    friend class WindowFilingHost;
    friend class WindowMailboxHooks;
    friend class MainClientArea;

    static constexpr char kClassName[] = "LUMORAEMAIL";
    // The default-client check of the start.
    void checkDefaultClient();
    // Whether the window hides into the notification area (the option is on and a tray exists).
    bool minimizesToTray() const;
    // What the email pane's send and receive indicators show.
    TransferState transferState() const;
    void setWaitCursor(bool wait);
    void setAccountMenuItemChecked(int submenuPosition, bool checked);
    void openInFolder();
    // Resource 107 (new mail) or 108, as the window's and the class's icon.
    void setWindowIconResource(int resource);
    // Told only while the program minimises to a tray icon.
    void setTrayIconUnread(bool unread);
    void setCaptionText(const QString& caption);
    // A pane's repaint (the engine's kRepaintIconField to kRepaintEmailPane) with its kind, carried out at once.
    void repaintPane(int pane, int kind);
    void learnJunkMove(const Email& email, bool junk);
    void onEmailShown(Email& email, bool inSearchFolder);
    void onNewMailSeen();
    // A received message's sound, played after the turn that filed it, behind those queued before it.
    void queueSound(const QString& path);
    void playQueuedSounds();
    void playSoundAndWait(const QString& path);
    FilingWindow& filingWindow();
    MailboxHooks& mailboxHooks();
    void onCreate();
    // False when closing was refused.
    bool onClose();
    void onDestroy();
    // Minimising (or closing) hides the window into the notification area where there is one: true when it did.
    bool hideIntoTray(bool minimize);
    void cmdMailtoHandover(qintptr length);
    void cmdMakeDefaultClient();
    // Edit > Undo (redo false) and Edit > Redo: the step taken back or again, the text laid out anew.
    void cmdUndo(bool redo);
    void switchAccount(int index);
    // 107 or 108 and the tray picture, from the open folder and its unread mail or drafts.
    void updateWindowIcon();
    // An accelerator's command: the menu that holds its item is brought up to date first, and a grayed
    // item sends nothing.
    void acceleratorCommand(int command);
    void cmdSendReceive(int origin);
    // One tick of the flight of dismissed icons; true when anything moved.
    bool dismissalFlight();
    void onPaint(const PaintContext& context);
    void onKeyDown(int virtualKey);
    void onKeyUp(int virtualKey);
    void onChar(int character);
    void onLButtonDblClk(QPoint point);
    void onRButtonDown(QPoint point);
    void onRButtonUp(QPoint point);

    void buildMenus();
    QAction* menuAction(int command) const;
    void freeState();
    void showWindowAtStart(int showCommand);
    // Makes the client's two sessions and wires their reports to the window.
    void createSessions();
    // A session gave up waiting: nothing the user holds stays pressed under its box.
    void releaseHeldParts();
    bool pop3Idle() const { return m_mail->pop3Idle(); }
    bool smtpIdle() const { return m_mail->smtpIdle(); }

    // ---- commands (commands) ----
    // One row of the command table: the commands from `first` to `last` and what carries them out.
    struct CommandEntry {
        int first;
        int last;
        // Whether the command first lets go of Ctrl and Shift, as a dialog or another window will take the keys.
        bool releasesModifiers;
        void (*run)(MainWindow& window, int command, qintptr parameter);
    };
    static const std::vector<CommandEntry>& commandTable();
    // The tray icon's clicks: a double click shows the window, a right click its menu.
    void onTrayDoubleClick();
    void onTrayRightClick();
    void buildAccelerators();
    bool hasShownEmail() const;
    MailboxIcon* selectedIcon();
    // -1 (the sender) or a recipient of the shown email.
    bool isPersonIndex(int index) const;
    // A draft of the kind made from the shown email, shown in Out.
    void compose(int kind, int index);
    void cmdNewOrReply(int command);
    void cmdConnectionSettings(qintptr pairNumber);
    void cmdFolders();
    void cmdSaveAsText();
    void cmdAddressBook();
    void cmdGroups();
    void cmdOpenAttachmentLocation(int index);
    void cmdSaveAttachment(int index);
    void cmdCopyPerson(bool address, int index);
    void cmdAddRecipients(int command);
    // The selected icon's recipient count, and its name, address and picture while it has no name yet.
    void updateIconRecipients(const QString& firstAddress);
    void cmdAddAttachment();
    void cmdRemoveAttachment(int index);
    void cmdMakeGroup();
    void cmdOpenFoundEmail();
    void cmdQueue();
    // The icon nearest to the selected one that stays when the marked ones go; -1 for none.
    int afterMoveSelection() const;
    void cmdDismiss(int command);
    void cmdDeleteEmail();
    void cmdNextUnread();
    void cmdArrangeIcons(int command);
    void cmdCutCopy(bool cut);
    void cmdPaste(bool quotation);
    void cmdStandardReply();
    void cmdSpellingSuggestion(int slot);
    void cmdAddToDictionary(int mark);

    // ---- input helpers (window input) ----
    bool isBeingWritten() const;
    bool inSearchFolder() const;
    // Sends a command of a key or a click at once, or posts it.
    void issueCommand(int command, qintptr parameter, bool post = false);
    void relayoutText();
    void remarkShownText();
    void subjectToIcon();
    void windowIconCheck();
    void arrangeIcons();
    void takeIconScroll();
    void giveIconScroll();
    void unmarkAllIcons();
    void openLink(const QString& address);
    void setPointer(int shape);
    void updatePointer(QPoint point);
    friend class WindowInputTest;

    std::unique_ptr<WindowAccountHost> m_accountHost;
    std::unique_ptr<WindowFilingHost> m_filingHost;
    std::unique_ptr<WindowMailboxHooks> m_mailboxHooks;

    // ---- program-wide state ----
    // The mail client owns the stores and the sessions; the window's code reaches the stores through its
    // accessors.
    std::unique_ptr<MailClient> m_mail;
    const QString& m_programFolder;
    QString m_commandLine;
    QString m_lineEnd = QStringLiteral("\r\n");

    IconScroll m_iconScroll;
    SearchMemory m_search;
    // The one pair of undo and redo stacks: the editor's steps and the icon changes.
    Undos m_undos;
    PopupContext m_popupContext;

    // Timers and their state.
    QTimer* m_timer1 = nullptr;
    QTimer* m_timer2 = nullptr;
    bool m_timerGuard = false;
    int m_blinkCounter = 0;
    bool m_lookupBoxGuard = false;

    // Input state.
    bool m_ctrlHeld = false;
    bool m_shiftHeld = false;
    bool m_selecting = false;
    bool m_textDragging = false;
    bool m_iconDragArmed = false;
    QPoint m_lastDragPoint{-999, 0};
    int m_hoveredHotArea = -1;
    int m_pressedHotArea = -1;
    QPoint m_hoverPoint;
    HoverText* m_hoverText = nullptr;
    QList<HotArea> m_hotAreas;
    int m_hotAreaCount = 0;

    // Scroll bars, fonts and drawing resources.
    std::unique_ptr<ScrollBar> m_textScrollBar; // vertical, 15-pixel steps
    std::unique_ptr<ScrollBar> m_iconScrollBar; // horizontal, 85-pixel steps
    PaneFonts m_fonts;
    std::unique_ptr<PaneGraphics> m_graphics;
    QCursor m_handCursor;
    QCursor m_textDragCursor;

    // Layout.
    int m_topHeight = 84; // H
    int m_iconRows = 0;
    int m_subjectRightWidth = 0;

    // Window, menus, tray.
    MainClientArea* m_client = nullptr;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_editMenu = nullptr;
    QMenu* m_emailMenu = nullptr;
    QMenu* m_optionsMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    QMenu* m_accountsMenu = nullptr;
    QAction* m_makeDefaultAction = nullptr;
    std::unique_ptr<platform::SingleInstance> m_instance;
    QStringList m_pendingInstanceMessages;
    platform::ui::TrayIcon* m_tray = nullptr;
    QMenu* m_trayMenu = nullptr;
    int m_windowIcon = ICON_NORMAL;
    // The sounds of received messages waiting to play, and whether one is playing (or a player is posted).
    QStringList m_queuedSounds;
    bool m_soundsPlaying = false;
    bool m_soundsPosted = false;
    bool m_destroyed = false;
    bool m_exitRequested = false;
    bool m_started = false;
};

} // namespace lumora
