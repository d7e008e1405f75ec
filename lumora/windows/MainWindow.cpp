#include "lumora/windows/MainWindow.h"

#include "lumora/engine/MailSocket.h"
#include "lumora/engine/Pop3Session.h"
#include "lumora/engine/SmtpSession.h"
#include "lumora/windows/MainClientArea.h"
#include "lumora/windows/WindowHosts.h"

#include "platform/SingleInstance.h"
#include "platform/ui/TrayIcon.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QTimer>

namespace lumora {

MainWindow::MainWindow(const QString& programFolder, QWidget* parent)
    : QMainWindow(parent), m_accountHost(std::make_unique<WindowAccountHost>(*this)),
      m_filingHost(std::make_unique<WindowFilingHost>(*this)),
      m_mailboxHooks(std::make_unique<WindowMailboxHooks>(*this)), m_programFolder(programFolder) {
    setObjectName(QString::fromLatin1(kClassName));
    setWindowTitle(QString::fromLatin1(kCaption));
    m_client = new MainClientArea(*this);
    setCentralWidget(m_client);
    setMinimumSize(kMinTrackWidth, kMinTrackHeight);
    m_hotAreas.resize(kHotAreaCount);
    m_timer1 = new QTimer(this);
    m_timer1->setInterval(100);
    connect(m_timer1, &QTimer::timeout, this, [this] { sendMessage(WM_TIMER, TIMER_FAST, 0); });
    m_timer2 = new QTimer(this);
    m_timer2->setInterval(500);
    connect(m_timer2, &QTimer::timeout, this, [this] { sendMessage(WM_TIMER, TIMER_SLOW, 0); });
    buildMenus();
}

MainWindow::~MainWindow() = default;

QWidget* MainWindow::clientArea() const {
    return m_client;
}

int MainWindow::clientWidth() const {
    return m_client->width();
}

int MainWindow::clientHeight() const {
    return m_client->height();
}

void MainWindow::postMessage(unsigned message, WPARAM wParam, LPARAM lParam) {
    QMetaObject::invokeMethod(
        this, [this, message, wParam, lParam] { MainWndProc(message, wParam, lParam); }, Qt::QueuedConnection);
}

LRESULT MainWindow::sendMessage(unsigned message, WPARAM wParam, LPARAM lParam) {
    return MainWndProc(message, wParam, lParam);
}

void MainWindow::updateWindow() {
    m_client->repaint();
}

LRESULT MainWindow::MainWndProc(unsigned message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // The window's life.
    case WM_CREATE:
        return onCreate();
    case WM_CLOSE:
        // The close event asks onClose and goes on to WM_DESTROY.
        close();
        return 0;
    case WM_DESTROY:
        onDestroy();
        return 0;
    case WM_GETMINMAXINFO:
        return 0; // the limits are the window's minimum size
    case WM_SYSCOMMAND:
        return onSysCommand(wParam, lParam);
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
        return 0; // true-colour displays have no palette to realise
    case MSG_TRAY_NOTIFY:
        return onTrayNotify(wParam, lParam);
    case MSG_TRAY_ICON:
        return onTrayIcon(wParam, lParam);
    // Commands.
    case WM_COMMAND:
        return onCommand(wParam, lParam);
    case WM_INITMENUPOPUP:
        return onInitMenuPopup(int(lParam & 0xFFFF));
    // Sessions and timers.
    case WM_TIMER:
        return onTimer(wParam);
    case MSG_SOCKET_EVENT:
        return onSocketEvent(wParam, lParam);
    case MSG_POP3_HOST_FOUND:
        return onPop3HostFound(lParam);
    case MSG_SMTP_HOST_FOUND:
        return onSmtpHostFound(lParam);
    case MSG_UNDO_ICONS:
        return onUndoIcons(wParam, lParam);
    case MSG_START_RECEIVE:
        onStartReceive();
        return 0;
    // Layout, painting and input.
    case WM_SIZE:
        return onSize();
    case WM_PAINT:
        return wParam ? onPaint(*reinterpret_cast<const PaintContext*>(wParam)) : 0;
    case MSG_PAINT_ICON_FIELD:
        return onPaintIconField(int(wParam));
    case MSG_PAINT_TEXT_PANE:
        return onPaintTextPane();
    case MSG_PAINT_EMAIL_PANE:
        return onPaintEmailPane(int(wParam));
    case WM_KEYDOWN:
        return onKeyDown(int(wParam));
    case WM_KEYUP:
        return onKeyUp(int(wParam));
    case WM_CHAR:
        return onChar(int(wParam));
    case WM_MOUSEMOVE:
        return onMouseMove(lParam);
    case WM_LBUTTONDOWN:
        return onLButtonDown(lParam);
    case WM_LBUTTONUP:
        return onLButtonUp(lParam);
    case WM_LBUTTONDBLCLK:
        return onLButtonDblClk(lParam);
    case WM_RBUTTONDOWN:
        return onRButtonDown(lParam);
    case WM_RBUTTONUP:
        return onRButtonUp(lParam);
    case WM_MOUSEWHEEL:
        return onMouseWheel(int(std::int16_t(std::uint16_t((wParam >> 16) & 0xFFFF))));
    case WM_DROPFILES:
        return wParam ? onDropFiles(*reinterpret_cast<const QStringList*>(wParam)) : 0;
    default:
        return 0;
    }
}

AccountSwitchHost& MainWindow::accountSwitchHost() {
    return *m_accountHost;
}

FilingWindow& MainWindow::filingWindow() {
    return *m_filingHost;
}

MailboxHooks& MainWindow::mailboxHooks() {
    return *m_mailboxHooks;
}

bool MainWindow::pop3Idle() const {
    return !m_pop3 || m_pop3->isIdle();
}

bool MainWindow::smtpIdle() const {
    return !m_smtp || m_smtp->isIdle();
}

} // namespace lumora
