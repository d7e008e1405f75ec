#pragma once

#include "lumora/engine/Folders.h"
#include "lumora/engine/Paths.h"
#include "lumora/windows/AccountDialogs.h"
#include "lumora/windows/Application.h"
#include "lumora/windows/MainWindow.h"

#include "platform/MessageBox.h"
#include "platform/ui/DialogSeam.h"
#include "tests/support/OrvelTest.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <memory>

// A first start of the mail client in the test's own per-user root, with its questions answered.
namespace lumora::test {

using platform::ui::DialogSeam;

// Answers "New Account" when it opens: fills it in and presses OK (or closes it with Quit).
class NewAccountAnswer : public QObject {
public:
    NewAccountAnswer(const QString& name, const QString& address, bool quit) {
        auto* timer = new QTimer(this);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, this, [this, timer, name, address, quit] {
            auto* dialog = qobject_cast<NewAccountDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            timer->stop();
            shown = true;
            nameLabel = dialog->findChild<QWidget*>(QStringLiteral("label1090"))->property("text").toString();
            quitText = dialog->findChild<QWidget*>(QStringLiteral("cmdCancel"))->property("text").toString();
            if (quit) {
                dialog->reject();
                return;
            }
            dialog->nameEdit()->setText(name);
            dialog->addressEdit()->setText(address);
            dialog->cmdOK_Click();
        });
        timer->start();
    }
    bool shown = false;
    QString nameLabel;
    QString quitText;
};

class ShellTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        installWindowMessageSink();
    }
    void TearDown() override {
        m_window.reset();
        OrvelTest::TearDown();
    }

    // A first start with no accounts: the new account "Ann Example"; the Brain and default-client questions
    // answered No.
    MainWindow* firstStart(const QString& commandLine = {}) {
        DialogSeam::queueButton(platform::vbNo); // base a new Brain on the folders?
        DialogSeam::queueButton(platform::vbNo); // the default e-mail client?
        NewAccountAnswer answer(QStringLiteral("Ann Example"), QStringLiteral("ann@example.org"), false);
        m_window = StartFirstCopy(commandLine, SW_SHOWDEFAULT);
        EXPECT_TRUE(answer.shown);
        return m_window.get();
    }

    // Ends the running copy as "Exit" does: the stores are written.
    void exitProgram() {
        if (m_window)
            m_window->sendCommand(CMD_EXIT);
        m_window.reset();
    }

    static QString inboxPath() {
        return Folders_MailboxPath(programFolder(), QStringLiteral("Ann Example"), QStringLiteral("In"));
    }

    std::unique_ptr<MainWindow> m_window;
};

} // namespace lumora::test
