#include "lumora/windows/MainWindow.h"

#include "lumora/windows/Editor.h"
#include "lumora/windows/EmailPane.h"

#include "lumora/engine/DownloadFiling.h"
#include "lumora/engine/MailSocket.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/MessageSink.h"
#include "lumora/engine/Pop3Session.h"
#include "lumora/engine/SmtpSession.h"

#include <QObject>

#include <climits>
#include <cmath>

// The mail sessions, the private socket messages, the timers and the mailbox side of undo.
namespace lumora {

namespace {

// The blink counter runs -15 .. 16: a cycle of 32 ticks of timer 1.
constexpr int kBlinkHigh = 16;
constexpr int kBlinkCycle = 32;
// A dismissed icon flies this many pixels a tick, and rests on its target for the rest of its steps.
constexpr int kFlightStep = 130;
constexpr int kShrinkStep = 100;
constexpr int kShrinkLast = 200;
// The target point lies this far above the middle of the folder's tab (the composite adds the field's
// own offset back).
constexpr int kFlightLift = 26;
// The margin kept around the selected icon when the field scrolls to it after a flight.
constexpr int kScrollToSelectedStepwise = 1;
constexpr int kTimer2Ms = 500;

// Origin codes read as bits: 2 sends, 4 receives; 0 does both.
bool originSends(int origin) {
    return origin == ORIGIN_USER || (origin & 2) != 0;
}
bool originReceives(int origin) {
    return origin == ORIGIN_USER || (origin & 4) != 0;
}

// The index of the folder with this id, -1 when the list no longer has it.
int folderIndexOfId(const FolderList& folders, std::int32_t id) {
    for (int i = 0; i < folders.count(); ++i)
        if (folders.folders[std::size_t(i)].id == id)
            return i;
    return -1;
}

void unmarkAll(Mailbox& box) {
    for (MailboxIcon& icon : box.icons)
        icon.marked = 0;
}

std::int32_t selectedId(const Mailbox& box) {
    if (box.selected < 0 || box.selected >= box.count())
        return -1;
    return box.icons[std::size_t(box.selected)].id;
}

} // namespace

void MainWindow::createSessions() {
    m_sessionLink = std::make_unique<QObject>();
    QObject* link = m_sessionLink.get();
    m_pop3Socket = std::make_unique<MailSocket>(MailSocket::Kind::Pop3);
    m_smtpSocket = std::make_unique<MailSocket>(MailSocket::Kind::Smtp);
    // Wired before the sessions are made, so that the held parts are let go before a session shows its
    // time-out box.
    connect(m_pop3Socket.get(), &MailSocket::timedOut, link, [this] { releaseHeldParts(); });
    connect(m_smtpSocket.get(), &MailSocket::timedOut, link, [this] { releaseHeldParts(); });
    m_pop3 = std::make_unique<Pop3Session>(*m_pop3Socket);
    m_smtp = std::make_unique<SmtpSession>(*m_smtpSocket);
    // The session posts its end itself: command 9080 runs after whatever ended the session.
    connect(m_pop3.get(), &Pop3Session::finished, link,
            [this](int origin) { runCommand(CMD_NEXT_SERVER_PAIR, origin); });
    connect(m_pop3.get(), &Pop3Session::indicatorsChanged, link, [this] {
        onPaintEmailPane(kEmailPaneIndicators);
        updateWindow();
    });
    connect(m_smtp.get(), &SmtpSession::finished, link, [this] {
        if (m_mailbox)
            m_mailbox->sending = Mailbox_IsSending(*m_mailbox);
        onPaintEmailPane(kEmailPaneIndicators);
        updateWindow();
    });
}

bool MainWindow::startPop3Session(int origin) {
    if (!m_pop3 || m_pop3PairIndex < 0 || m_pop3PairIndex >= m_serverPairs.count())
        return false;
    const ServerPair& pair = m_serverPairs.pairs[m_pop3PairIndex];
    auto filer = std::make_unique<FilingMailFiler>(m_filingStores, pair, origin);
    if (!m_pop3->start(pair, origin, m_programFolder, *filer, &m_accounts))
        return false;
    // The session now files through the new filer; the old one is no longer used.
    m_pop3Filer = std::move(filer);
    return true;
}

void MainWindow::cmdSendReceive(int origin) {
    m_ctrlHeld = false;
    m_shiftHeld = false;
    if (!m_folders || !m_mailbox || !m_pop3 || !m_smtp || m_serverPairs.count() == 0)
        return;
    m_pop3PairIndex = 0;
    m_smtpPairIndex = Servers_IndexOfId(m_serverPairs, m_user.serverPairId);

    // What a session would need and does not have is asked for instead.
    const ServerPair& first = m_serverPairs.pairs[0];
    if (first.pop3Server.isEmpty() || first.userName.isEmpty() || first.password.isEmpty()) {
        runCommand(CMD_CONNECTION_SETTINGS, 1);
        return;
    }
    if (m_serverPairs.pairs[m_smtpPairIndex].smtpServer.isEmpty()) {
        runCommand(CMD_CONNECTION_SETTINGS, m_smtpPairIndex + 1);
        return;
    }
    if (m_user.fullName.isEmpty() || m_user.emailAddress.isEmpty()) {
        runCommand(CMD_ACCOUNT_SETTINGS, 0);
        return;
    }

    Undos_Clear(m_undos);
    m_view.clientWidth = clientWidth();
    m_view.clientHeight = clientHeight();
    if (originSends(origin) && m_smtp->isIdle())
        Smtp_StartSending(*m_smtp, m_serverPairs, m_view, m_addressBook.get(), origin);
    // Pair 0 is fetched whether or not an account uses it.
    if (originReceives(origin) && m_pop3->isIdle())
        startPop3Session(origin);

    m_mailbox->sending = Mailbox_IsSending(*m_mailbox);
    onPaintEmailPane(kEmailPaneIndicators);
    updateWindow();
    if (origin == ORIGIN_USER)
        m_autoCheckCounter = 0;
}

void MainWindow::cmdStopSessions() {
    // stop() sends QUIT on an open connection and closes without asking for the next pair.
    if (m_pop3 && !m_pop3->isIdle())
        m_pop3->stop();
    if (m_smtp && !m_smtp->isIdle())
        m_smtp->stop();
}

void MainWindow::cmdNextServerPair(int origin) {
    if (m_pop3PairIndex >= m_serverPairs.count() - 1)
        return; // the last pair was fetched: the receive pass is over
    ++m_pop3PairIndex;
    const ServerPair& pair = m_serverPairs.pairs[m_pop3PairIndex];
    if (!Accounts_IsServerPairUsed(m_accounts, pair.id, m_programFolder)) {
        // Posted, so that each pair skipped is one turn of the loop.
        postCommand(CMD_NEXT_SERVER_PAIR, origin);
        return;
    }
    // A session still running (its QUIT on the way) posts its own end, which goes on from here.
    startPop3Session(origin);
    onPaintEmailPane(kEmailPaneIndicators);
    updateWindow();
    m_autoCheckCounter = 0;
}

void MainWindow::onTimer1() {
    // A box or dialog opened from inside a tick runs its own loop, in which further ticks arrive.
    if (m_timerGuard)
        return;
    m_timerGuard = true;

    if (++m_blinkCounter > kBlinkHigh)
        m_blinkCounter -= kBlinkCycle;
    if ((!pop3Idle() || !smtpIdle()) && m_blinkCounter % 2 == 0) {
        onPaintEmailPane(kEmailPaneIndicators);
        updateWindow();
    }
    if (!isActiveWindow() || !m_mailbox) {
        m_timerGuard = false;
        return;
    }

    bool flew = false;
    if (m_mailbox->hasPendingDismissals == 1 && m_mailbox->count() > 0)
        flew = dismissalFlight();
    if (m_mailbox->hasUnreadOrDrafts || m_mailbox->sending) {
        onPaintIconField(kPaintAnimatedIcons);
        updateWindow();
    } else if (flew) {
        onPaintIconField(kPaintComposeOnly);
        updateWindow();
    }

    if (m_textScrollBar) {
        if (ScrollBar_Repeat(*m_textScrollBar)) {
            onPaintTextPane();
            updateWindow();
        }
        // A selection dragged past the pane scrolls it a line a tick, the caret and the selection with it.
        const int scrolled = ScrollBar_AutoScroll(*m_textScrollBar, m_general.fontSize);
        if (scrolled != 0) {
            if (m_shown)
                Editor_MoveCaret(*m_shown, m_dictionary.get(), m_general, m_programFolder,
                                 scrolled == 1 ? kCaretUp : kCaretDown, 1, 0, *m_textScrollBar);
            onPaintTextPane();
            updateWindow();
        }
    }
    if (m_iconScrollBar && ScrollBar_Repeat(*m_iconScrollBar)) {
        ScrollBar_GiveIconScroll(*m_iconScrollBar, m_iconScroll);
        onPaintIconField(kPaintIconField);
        updateWindow();
    }
    m_timerGuard = false;
}

bool MainWindow::dismissalFlight() {
    Mailbox& box = *m_mailbox;
    const FolderList& folders = *m_folders;
    const int scroll = m_iconScrollBar ? m_iconScrollBar->position : 0;
    bool moved = false;
    bool arrived = false;
    bool stillMoving = false;
    for (MailboxIcon& icon : box.icons) {
        if (icon.deleted || icon.dismissTarget == -1)
            continue;
        icon.flightDone = 0;
        moved = true;
        const int folder = folderIndexOfId(folders, icon.dismissTarget);
        if (folder < 0)
            continue;
        const FolderTab& tab = folders.folders[std::size_t(folder)].tab;
        const int targetX = scroll + tab.left + tab.width / 2;
        const int targetY = tab.top + tab.height / 2 - kFlightLift;
        const qint64 dx = qint64(targetX) - icon.drawX;
        const qint64 dy = qint64(targetY) - icon.drawY;
        const double dist = std::sqrt(double(dx * dx + dy * dy));
        if (dist >= kFlightStep) {
            icon.drawX += std::int32_t(std::trunc((0.5 * dist + double(kFlightStep) * double(dx)) / dist));
            icon.drawY += std::int32_t(std::trunc((0.5 * dist + double(kFlightStep) * double(dy)) / dist));
            stillMoving = true;
        } else {
            icon.drawX = targetX;
            icon.drawY = targetY;
            icon.shrinkStep += kShrinkStep;
            if (icon.shrinkStep <= kShrinkLast)
                stillMoving = true;
            else {
                icon.flightDone = 1;
                arrived = true;
            }
        }
    }
    if (!arrived)
        return moved;

    const std::int32_t keptId = selectedId(box);
    Mailbox_SaveCurrentEmail(m_view);
    for (;;) {
        int landed = -1;
        for (int i = box.count() - 1; i >= 0 && landed < 0; --i) {
            const MailboxIcon& icon = box.icons[std::size_t(i)];
            if (!icon.deleted && icon.dismissTarget != -1 && icon.flightDone)
                landed = i;
        }
        if (landed < 0)
            break;
        MailboxIcon& icon = box.icons[std::size_t(landed)];
        const int folder = folderIndexOfId(folders, icon.dismissTarget);
        icon.dismissTarget = -1;
        if (folder < 0)
            continue;
        // The move with its junk learning and its undo record.
        Mailbox_DismissIcon(m_view, landed, folders.folders[std::size_t(folder)].stem);
    }
    box.selected = keptId < 0 ? -1 : Mailbox_FindById(box, keptId);
    if (!stillMoving) {
        box.hasPendingDismissals = 0;
        if (m_iconScrollBar)
            ScrollBar_GiveIconScroll(*m_iconScrollBar, m_iconScroll);
        Mailbox_ArrangeIcons(&m_iconScroll, box, clientWidth(), clientHeight(), m_user.iconSortOrder,
                             m_user.newestOnRight);
        Mailbox_ScrollToSelected(box, &m_iconScroll, kScrollToSelectedStepwise);
        if (m_iconScrollBar)
            ScrollBar_TakeIconScroll(*m_iconScrollBar, m_iconScroll);
        onPaintIconField(kPaintIconField);
    }
    return moved;
}

void MainWindow::onTimer2() {
    if (m_shown && m_shown->state == kStateWriting) {
        Editor_ToggleCaretBlink();
        onPaintTextPane();
        updateWindow();
    }
    // The counter stops short of overflowing when nothing ever resets it.
    if (m_autoCheckCounter <= INT_MAX - kTimer2Ms)
        m_autoCheckCounter += kTimer2Ms;
    // A session still running holds the check back until both are idle again.
    if (m_general.autoCheckMinutes > 0 && m_autoCheckCounter / 1000 >= qint64(m_general.autoCheckMinutes) * 60 &&
        pop3Idle() && smtpIdle()) {
        postCommand(CMD_SEND_RECEIVE, ORIGIN_AUTOMATIC);
        m_autoCheckCounter = 0;
    }
}

void MainWindow::releaseHeldParts() {
    m_iconDragArmed = false;
    m_selecting = false;
    if (m_textScrollBar) {
        ScrollBar_SetAutoScroll(*m_textScrollBar, 0);
        if (ScrollBar_MouseUp(*m_textScrollBar)) {
            onPaintTextPane();
            updateWindow();
        }
    }
    if (m_iconScrollBar && ScrollBar_MouseUp(*m_iconScrollBar)) {
        onPaintIconField(kPaintEverything);
        updateWindow();
    }
    onPaintEmailPane(kEmailPaneWhole);
    updateWindow();
}

qintptr MainWindow::onUndoIcons(int kind, qintptr value) {
    if (!m_mailbox || !m_folders)
        return 0;
    Mailbox& box = *m_mailbox;
    m_view.clientWidth = clientWidth();
    m_view.clientHeight = clientHeight();
    const auto arrange = [this, &box] {
        if (m_iconScrollBar)
            ScrollBar_GiveIconScroll(*m_iconScrollBar, m_iconScroll);
        Mailbox_ArrangeIcons(&m_iconScroll, box, clientWidth(), clientHeight(), m_user.iconSortOrder,
                             m_user.newestOnRight);
        if (m_iconScrollBar)
            ScrollBar_TakeIconScroll(*m_iconScrollBar, m_iconScroll);
    };
    const auto repaintAll = [this] {
        onPaintIconField(kPaintEverything);
        onPaintTextPane();
        onPaintEmailPane(kEmailPaneWhole);
        updateWindow();
    };

    switch (int(kind)) {
    case IconUndo::ChangeFolder: {
        const int before = m_folders->current;
        if (value >= 0 && value < m_folders->count())
            Mailbox_OpenFolder(m_view, int(value));
        updateWindow();
        return before;
    }
    case IconUndo::SelectIcon: {
        const std::int32_t before = selectedId(box);
        unmarkAll(box);
        const int index = Mailbox_FindById(box, std::int32_t(value));
        if (index < 0) {
            box.markedCount = 0;
        } else {
            box.icons[std::size_t(index)].marked = 1;
            box.markedCount = 1;
        }
        Mailbox_ShowSelectedEmail(m_view, index);
        updateWindow();
        return before;
    }
    case IconUndo::MoveIcons: {
        unmarkAll(box);
        Mailbox_SaveCurrentEmail(m_view);
        if (!m_undos.undo.empty()) {
            const UndoRecord record = m_undos.undo.back();
            for (const std::int32_t id : record.ids)
                Mailbox_MoveIconBack(m_view, id, record.targetStem, record.sourceStem);
            if (!record.ids.isEmpty())
                Mailbox_ShowSelectedEmail(m_view, Mailbox_FindById(box, record.ids.last()));
        }
        box.markedCount = Mailbox_CountMarked(box);
        arrange();
        repaintAll();
        return 0;
    }
    case IconUndo::DeleteIcons: {
        unmarkAll(box);
        box.markedCount = 0;
        int found = -1;
        if (!m_undos.undo.empty()) {
            const UndoRecord record = m_undos.undo.back();
            for (const std::int32_t id : record.ids) {
                found = Mailbox_FindLastById(box, id);
                if (found < 0) {
                    showMessage(QString::fromLatin1(kCaption), QStringLiteral("Couldn't find Icons ID to undelete"),
                                MessageIcon::Warning);
                    continue;
                }
                MailboxIcon& icon = box.icons[std::size_t(found)];
                icon.deleted = 0;
                icon.marked = 1;
                ++box.markedCount;
            }
        }
        Mailbox_ShowSelectedEmail(m_view, found);
        arrange();
        repaintAll();
        return 0;
    }
    default:
        return 0;
    }
}

void MainWindow::onStartReceive() {
    postCommand(CMD_SEND_RECEIVE, ORIGIN_RECEIVE_ONLY);
}

} // namespace lumora
