#pragma once

#include <QProcess>
#include <QString>

namespace orvel::test {

// An openbox window manager on the test's X display, for tests of what a framed, placed window does.
class WindowManager {
public:
    ~WindowManager() { stop(); }
    // Starts it; returns why the test cannot run here (no X server, no openbox), empty when it runs.
    // A manager that is found but does not start fails the test.
    QString start();
    void stop();

private:
    QProcess m_process;
};

} // namespace orvel::test
