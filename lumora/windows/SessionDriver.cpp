#include "lumora/windows/MainWindow.h"

// The mail sessions, the private socket messages, the timers and the mailbox side of undo.
namespace lumora {

void MainWindow::cmdSendReceive(int origin) {
    Q_UNUSED(origin);
}

void MainWindow::cmdStopSessions() {}

void MainWindow::cmdNextServerPair(int origin) {
    Q_UNUSED(origin);
}

LRESULT MainWindow::onTimer(WPARAM timerId) {
    if (timerId == WPARAM(TIMER_FAST))
        onTimer1();
    else if (timerId == WPARAM(TIMER_SLOW))
        onTimer2();
    return 0;
}

void MainWindow::onTimer1() {}

void MainWindow::onTimer2() {}

bool MainWindow::dismissalFlight() {
    return false;
}

LRESULT MainWindow::onSocketEvent(WPARAM socket, LPARAM event) {
    Q_UNUSED(socket);
    Q_UNUSED(event);
    return 0;
}

LRESULT MainWindow::onPop3HostFound(LPARAM answer) {
    Q_UNUSED(answer);
    return 0;
}

LRESULT MainWindow::onSmtpHostFound(LPARAM answer) {
    Q_UNUSED(answer);
    return 0;
}

LRESULT MainWindow::onUndoIcons(WPARAM kind, LPARAM value) {
    Q_UNUSED(kind);
    Q_UNUSED(value);
    return 0;
}

void MainWindow::onStartReceive() {
    postCommand(CMD_SEND_RECEIVE, ORIGIN_RECEIVE_ONLY);
}

} // namespace lumora
