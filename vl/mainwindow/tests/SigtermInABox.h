#pragma once

// vl ended by SIGTERM while a window opened from the main window is being made and says something in a box: the
// signal is taken by the box's own event loop, as when it comes while the user reads the box.
#include "MainWindowFixture.h"

#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "tests/support/ChildProcess.h"
#include "vl/foundation/clsPreference.h"
#include "vl/net/ProgramEnd.h"

#include <QProcess>

#include <csignal>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace vl::test {

// The child's side, as the program runs: the main window up, then `open` with the signal waiting. Prints every
// window left visible besides the main window ("visible: <class>") and every box shown ("box: <text>"); returns
// what the program's loop returned.
inline int endBySigtermInTheBoxOf(const std::function<void(frmMain&)>& open) {
    ProgramEnd::Install();
    auto* window = new frmMain;
    window->show();
    platform::ui::DialogSeam::setMode(platform::ui::DialogSeam::Mode::DriveWidgetsLate);
    platform::ui::DialogSeam::queueButton(platform::vbOK);
    ::kill(::getpid(), SIGTERM);
    open(*window);
    const int code = ProgramEnd::Exec();
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget != window)
            std::printf("visible: %s\n", widget->metaObject()->className());
    for (const platform::ui::ShownDialog& shown : platform::ui::DialogSeam::shown())
        std::printf("box: %s\n", qPrintable(shown.text));
    std::fflush(stdout);
    CloseLogs();
    return code;
}

class SigtermInABoxTest : public MainWindowTest {
protected:
    // The parent's side: the child `name` ends by itself, at once and with no fault, after the box that begins
    // with `box`; nothing is shown after the end, and the main window's settings are saved as Exit saves them.
    void expectCleanEnd(const QString& name, const QStringList& args, const QString& box) {
        std::unique_ptr<QProcess> child = orvel::test::startChild(name, args);
        ASSERT_TRUE(child->waitForFinished(60000)) << "vl stays after SIGTERM";
        const QString output = QString::fromUtf8(child->readAll());
        EXPECT_EQ(child->exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(child->exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("box: " + box)) << output.toStdString();
        EXPECT_FALSE(output.contains("visible: ")) << output.toStdString();
        EXPECT_TRUE(errorLog().contains("The program was ended by SIGTERM: 0 report mail(s) stopped.\r\n"))
            << errorLog().toStdString();
        EXPECT_FALSE(platform::registry::readString(platform::RegistryRoot::CurrentUser, clsPreference::PreferenceKey(),
                                                    QStringLiteral("MainFormPos"), {})
                         .isEmpty());
    }
};

} // namespace vl::test
