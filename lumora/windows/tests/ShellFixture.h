#pragma once

#include "lumora/engine/Folders.h"
#include "lumora/engine/Paths.h"
#include "lumora/windows/AccountDialogs.h"
#include "lumora/windows/Application.h"
#include "lumora/windows/MainWindow.h"
#include "lumora/windows/SettingsDialogs.h"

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

// Answers "New Account" when it opens: fills it in and presses OK (or closes it with Quit). The server
// pair's settings that a new account without servers opens next are closed with Cancel, unless the test
// answers them itself.
class NewAccountAnswer : public QObject {
public:
    NewAccountAnswer(const QString& name, const QString& address, bool quit, bool cancelServers = true) {
        auto* timer = new QTimer(this);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, this, [this, timer, name, address, quit, cancelServers] {
            if (auto* servers = qobject_cast<ConnectionSettingsDialog*>(QApplication::activeModalWidget());
                servers && shown && cancelServers) {
                timer->stop();
                serversTitle = servers->windowTitle();
                servers->reject();
                return;
            }
            auto* dialog = qobject_cast<NewAccountDialog*>(QApplication::activeModalWidget());
            if (!dialog || shown)
                return;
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
    QString serversTitle; // the server pair's settings, when they opened after the account was made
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

    // A first start with no accounts: the new account "Ann Example", its servers left for later; the
    // default-client question answered No.
    MainWindow* firstStart(const QString& commandLine = {}, bool cancelServers = true) {
        DialogSeam::queueButton(platform::vbNo); // the default e-mail client?
        NewAccountAnswer answer(QStringLiteral("Ann Example"), QStringLiteral("ann@example.org"), false, cancelServers);
        m_window = StartFirstCopy(commandLine, SW_SHOWDEFAULT);
        EXPECT_TRUE(answer.shown);
        m_serversTitle = answer.serversTitle;
        return m_window.get();
    }

    // Ends the running copy as "Exit" does: the stores are written.
    void exitProgram() {
        if (m_window)
            m_window->runCommand(CMD_EXIT);
        m_window.reset();
    }

    static QString inboxPath() {
        return Folders_MailboxPath(programFolder(), QStringLiteral("Ann Example"), QStringLiteral("In"));
    }

    std::unique_ptr<MainWindow> m_window;
    QString m_serversTitle; // what the first start's server settings were captioned, "" when they did not open
};

} // namespace lumora::test
