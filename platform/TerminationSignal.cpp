/*
 * Bridges a signal handler to the event loop through a file-wide socket pair, since the handler
 * gets no object pointer; the pair exists before the handler is installed and is closed only after
 * the default action is back.
 */
#include "platform/TerminationSignal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// [0] written by the handler, [1] read by the event loop.
int g_pair[2] = {-1, -1};

void onSignal(int) {
    // write() may change errno, which the interrupted code may be about to test.
    const int saved = errno;
    const char byte = 1;
    // A full pair already holds a byte the loop has not read: the signal is seen either way.
    [[maybe_unused]] const ssize_t written = ::write(g_pair[0], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignal::TerminationSignal(QObject* parent) : QObject(parent) {
    // A second instance stops here without notifier or handler, so its destructor leaves the first
    // one's pair alone.
    if (g_pair[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_pair) != 0)
        return;
    m_notifier = new QSocketNotifier(qintptr(g_pair[1]), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignal::readSignal);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    m_installed = ::sigaction(SIGTERM, &action, nullptr) == 0;
}

TerminationSignal::~TerminationSignal() {
    if (m_installed) {
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGTERM, &action, nullptr);
    }
    if (m_notifier) {
        // Deleted before the close, so Qt never watches a closed descriptor.
        delete m_notifier;
        ::close(g_pair[0]);
        ::close(g_pair[1]);
        g_pair[0] = g_pair[1] = -1;
    }
}

void TerminationSignal::readSignal() {
    char bytes[16];
    bool any = false;
    // Empties the non-blocking socket: three signals waiting give one received().
    while (::read(g_pair[1], bytes, sizeof bytes) > 0)
        any = true;
    if (any)
        emit received();
}

} // namespace platform
