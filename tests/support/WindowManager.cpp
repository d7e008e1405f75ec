/*
 * Runs openbox as a child process: the platform and the executable are checked before anything is
 * launched, so an early reason text leaves no process behind.
 */
#include "tests/support/WindowManager.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

namespace orvel::test {

QString WindowManager::start() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QStringLiteral("needs an X server (run under xvfb-run)");
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty())
        return QStringLiteral("needs the openbox window manager");
    m_process.start(openbox, {});
    if (!m_process.waitForStarted()) {
        ADD_FAILURE() << "openbox did not start: " << m_process.errorString().toStdString();
        return QStringLiteral("openbox did not start");
    }
    QThread::msleep(500); // the manager takes over the screen
    return {};
}

void WindowManager::stop() {
    if (m_process.state() != QProcess::NotRunning) {
        // The wait after the kill lets the process end before its QProcess is destroyed; a second
        // call, such as the destructor's, finds it not running and does nothing.
        m_process.kill();
        m_process.waitForFinished();
    }
}

} // namespace orvel::test
