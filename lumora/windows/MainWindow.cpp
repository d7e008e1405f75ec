/*
 * Sets up the main window around the mail client and takes it down again. The constructor makes
 * the engine adapters before the client, links them to it, and then adds the painted client area,
 * the timers and the menus. Size and repaint requests are passed to the client area.
 */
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
#include <QTimer>

namespace lumora {

MainWindow::MainWindow(const QString& programFolder, QWidget* parent)
    : QMainWindow(parent), m_accountHost(std::make_unique<WindowAccountHost>(*this)),
      m_filingHost(std::make_unique<WindowFilingHost>(*this)),
      m_mailboxHooks(std::make_unique<WindowMailboxHooks>(*this)), m_mail(std::make_unique<MailClient>(programFolder)),
      m_programFolder(m_mail->programFolder()) {
    // The adapters are declared before m_mail and so outlive it, but m_search and m_iconScroll are
    // declared after it and are destroyed first. Keep this in mind when reordering members.
    m_mail->setWindowLinks({m_mailboxHooks.get(), m_filingHost.get(), &m_search, &m_iconScroll});
    setObjectName(QString::fromLatin1(kClassName));
    setWindowTitle(QString::fromLatin1(kCaption));
    m_client = new MainClientArea(*this);
    setCentralWidget(m_client);
    setMinimumSize(kMinTrackWidth, kMinTrackHeight);
    // All 64 places exist from the start while m_hotAreaCount is still 0, so the list's size does
    // not tell how many are in use.
    m_hotAreas.resize(kHotAreaCount);
    // The timers get their intervals here but are not started.
    m_timer1 = new QTimer(this);
    m_timer1->setInterval(100);
    connect(m_timer1, &QTimer::timeout, this, [this] { onTimer1(); });
    m_timer2 = new QTimer(this);
    m_timer2->setInterval(500);
    connect(m_timer2, &QTimer::timeout, this, [this] { onTimer2(); });
    buildMenus();
}

MainWindow::~MainWindow() {
    // Sessions end while every part of the window is there: a receive that ends draws the shown folder.
    if (m_mail)
        m_mail->stopSessions();
}

QWidget* MainWindow::clientArea() const {
    return m_client;
}

int MainWindow::clientWidth() const {
    return m_client->width();
}

int MainWindow::clientHeight() const {
    return m_client->height();
}

void MainWindow::updateWindow() {
    // Paints before returning, through MainClientArea::paintEvent and onPaint.
    m_client->repaint();
}

FilingWindow& MainWindow::filingWindow() {
    return *m_filingHost;
}

MailboxHooks& MainWindow::mailboxHooks() {
    return *m_mailboxHooks;
}

} // namespace lumora
