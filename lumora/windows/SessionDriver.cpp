#include "lumora/windows/MainWindow.h"

#include "lumora/windows/Editor.h"
#include "lumora/windows/EmailPane.h"

#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/MessageSink.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cmath>

// The window's side of the mail sessions (the client runs them), the timers and the mailbox side of undo.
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

// The receive benchmark's measure (bench/pop3-filing.py), made only when ORVEL_RECEIVE_MARKER names a file:
// from the receive command to the end of the receive (the server's reply to QUIT), and the longest the event
// loop was held meanwhile (the longest gap between two ticks of a 5 ms timer), in milliseconds, appended to
// that file as one line "<elapsed> <longest stall>".
class ReceiveMeter : public QObject {
public:
    ReceiveMeter(const QString& marker, QObject* parent) : QObject(parent), m_marker(marker) {
        m_heartbeat.setTimerType(Qt::PreciseTimer);
        m_heartbeat.setInterval(5);
        connect(&m_heartbeat, &QTimer::timeout, this, [this] {
            m_longestGapNs = std::max(m_longestGapNs, m_sinceTick.nsecsElapsed());
            m_sinceTick.start();
        });
    }
    void begin() {
        if (m_heartbeat.isActive())
            return; // a command while a receive runs joins it
        m_longestGapNs = 0;
        m_elapsed.start();
        m_sinceTick.start();
        m_heartbeat.start();
    }
    void end() {
        if (!m_heartbeat.isActive())
            return;
        m_heartbeat.stop();
        const QByteArray line = QByteArray::number(m_elapsed.nsecsElapsed() / 1e6, 'f', 1) + ' ' +
                                QByteArray::number(m_longestGapNs / 1e6, 'f', 1) + '\n';
        QFile file(m_marker);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(line); // one write: the benchmark never reads half a line
    }

private:
    QString m_marker;
    QTimer m_heartbeat;
    QElapsedTimer m_elapsed;
    QElapsedTimer m_sinceTick;
    qint64 m_longestGapNs = 0;
};

ReceiveMeter* g_receiveMeter = nullptr;

std::int32_t selectedId(const Mailbox& box) {
    if (box.selected < 0 || box.selected >= box.count())
        return -1;
    return box.icons[std::size_t(box.selected)].id;
}

} // namespace

void MainWindow::createSessions() {
    MailClient* mail = m_mail.get();
    m_mail->createSessions();
    // Told before the session shows its time-out box.
    connect(mail, &MailClient::sessionTimedOut, this, [this] { releaseHeldParts(); });
    static const QString receiveMarker = qEnvironmentVariable("ORVEL_RECEIVE_MARKER");
    if (!receiveMarker.isEmpty() && !g_receiveMeter) {
        g_receiveMeter = new ReceiveMeter(receiveMarker, this);
        connect(g_receiveMeter, &QObject::destroyed, [] { g_receiveMeter = nullptr; });
    }
    // The session posts its end itself: command 9080 runs after whatever ended the session.
    connect(mail, &MailClient::pop3Finished, this, [this](int origin) {
        runCommand(CMD_NEXT_SERVER_PAIR, origin);
        if (g_receiveMeter && pop3Idle())
            g_receiveMeter->end();
    });
    // Posted, so that each pair skipped is one turn of the loop.
    connect(mail, &MailClient::pairSkipped, this, [this](int origin) { postCommand(CMD_NEXT_SERVER_PAIR, origin); });
    connect(mail, &MailClient::indicatorsChanged, this, [this] {
        onPaintEmailPane(kEmailPaneIndicators);
        updateWindow();
    });
    connect(mail, &MailClient::automaticCheckDue, this, [this] { postCommand(CMD_SEND_RECEIVE, ORIGIN_AUTOMATIC); });
}

void MainWindow::cmdSendReceive(int origin) {
    m_ctrlHeld = false;
    m_shiftHeld = false;
    // What a session would need and does not have is asked for instead.
    switch (m_mail->prepareSendReceive()) {
    case MailClient::Missing::NotReady:
        return;
    case MailClient::Missing::Pop3Settings:
        runCommand(CMD_CONNECTION_SETTINGS, 1);
        return;
    case MailClient::Missing::SmtpSettings:
        runCommand(CMD_CONNECTION_SETTINGS, m_mail->smtpPairIndex() + 1);
        return;
    case MailClient::Missing::AccountSettings:
        runCommand(CMD_ACCOUNT_SETTINGS, 0);
        return;
    case MailClient::Missing::Nothing:
        break;
    }
    Undos_Clear(m_undos);
    m_mail->mailboxView().clientWidth = clientWidth();
    m_mail->mailboxView().clientHeight = clientHeight();
    if (g_receiveMeter)
        g_receiveMeter->begin();
    m_mail->startSendReceive(origin);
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
    if (!isActiveWindow() || !m_mail->mailbox()) {
        m_timerGuard = false;
        return;
    }

    bool flew = false;
    if (m_mail->mailbox()->hasPendingDismissals == 1 && m_mail->mailbox()->count() > 0)
        flew = dismissalFlight();
    if (m_mail->mailbox()->hasUnreadOrDrafts || m_mail->mailbox()->sending) {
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
        const int scrolled = ScrollBar_AutoScroll(*m_textScrollBar, m_mail->generalSettings().fontSize);
        if (scrolled != 0) {
            if (m_mail->shownEmail())
                Editor_MoveCaret(*m_mail->shownEmail(), m_mail->dictionary(), m_mail->generalSettings(),
                                 m_programFolder, scrolled == 1 ? kCaretUp : kCaretDown, 1, 0, *m_textScrollBar);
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
    Mailbox& box = *m_mail->mailbox();
    const FolderList& folders = *m_mail->folders();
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
    Mailbox_SaveCurrentEmail(m_mail->mailboxView());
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
        Mailbox_DismissIcon(m_mail->mailboxView(), landed, folders.folders[std::size_t(folder)].stem);
    }
    box.selected = keptId < 0 ? -1 : Mailbox_FindById(box, keptId);
    if (!stillMoving) {
        box.hasPendingDismissals = 0;
        if (m_iconScrollBar)
            ScrollBar_GiveIconScroll(*m_iconScrollBar, m_iconScroll);
        Mailbox_ArrangeIcons(&m_iconScroll, box, clientWidth(), clientHeight(), m_mail->userSettings().iconSortOrder,
                             m_mail->userSettings().newestOnRight);
        Mailbox_ScrollToSelected(box, &m_iconScroll, kScrollToSelectedStepwise);
        if (m_iconScrollBar)
            ScrollBar_TakeIconScroll(*m_iconScrollBar, m_iconScroll);
        onPaintIconField(kPaintIconField);
    }
    return moved;
}

void MainWindow::onTimer2() {
    if (m_mail->shownEmail() && m_mail->shownEmail()->state == kStateWriting) {
        Editor_ToggleCaretBlink();
        onPaintTextPane();
        updateWindow();
    }
    m_mail->advanceAutoCheck(kTimer2Ms);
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
    if (!m_mail->mailbox() || !m_mail->folders())
        return 0;
    Mailbox& box = *m_mail->mailbox();
    m_mail->mailboxView().clientWidth = clientWidth();
    m_mail->mailboxView().clientHeight = clientHeight();
    const auto arrange = [this, &box] {
        if (m_iconScrollBar)
            ScrollBar_GiveIconScroll(*m_iconScrollBar, m_iconScroll);
        Mailbox_ArrangeIcons(&m_iconScroll, box, clientWidth(), clientHeight(), m_mail->userSettings().iconSortOrder,
                             m_mail->userSettings().newestOnRight);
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
        const int before = m_mail->folders()->current;
        if (value >= 0 && value < m_mail->folders()->count())
            Mailbox_OpenFolder(m_mail->mailboxView(), int(value));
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
        Mailbox_ShowSelectedEmail(m_mail->mailboxView(), index);
        updateWindow();
        return before;
    }
    case IconUndo::MoveIcons: {
        unmarkAll(box);
        Mailbox_SaveCurrentEmail(m_mail->mailboxView());
        if (!m_undos.undo.empty()) {
            const UndoRecord record = m_undos.undo.back();
            for (const std::int32_t id : record.ids)
                Mailbox_MoveIconBack(m_mail->mailboxView(), id, record.targetStem, record.sourceStem);
            if (!record.ids.isEmpty())
                Mailbox_ShowSelectedEmail(m_mail->mailboxView(), Mailbox_FindById(box, record.ids.last()));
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
        Mailbox_ShowSelectedEmail(m_mail->mailboxView(), found);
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
