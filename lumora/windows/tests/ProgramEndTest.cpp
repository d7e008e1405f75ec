#include "lumora/engine/Email.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/Settings.h"
#include "lumora/windows/Editor.h"
#include "lumora/windows/tests/ShellFixture.h"

#include "platform/EventLoop.h"
#include "tests/support/ChildProcess.h"

#include <QProcess>
#include <QTest>

#include <csignal>
#include <cstdio>

using namespace lumora;
using namespace lumora::test;

namespace {

constexpr char kTyped[] = "Dear Bob, see you at noon.";

} // namespace

// The mail client as the program runs it, a new email being written: its body typed, nothing saved yet. It
// says "ready" and runs until something ends it.
ORVEL_TEST_CHILD(lumoraWritingUntilEnded) {
    installWindowMessageSink();
    DialogSeam::queueButton(platform::vbNo); // the default e-mail client?
    NewAccountAnswer answer(QStringLiteral("Ann Example"), QStringLiteral("ann@example.org"), false);
    std::unique_ptr<MainWindow> window = StartFirstCopy({}, SW_SHOWDEFAULT);
    if (!window) {
        std::printf("the program did not start\n");
        return 2;
    }
    EndOnTermination(*window);
    window->runCommand(CMD_NEW_EMAIL);
    Email& email = *window->client().shownEmail();
    Editor_SetActiveField(kFieldBody);
    Editor_SetSelectionAnchor(int(email.body.size()));
    Editor_SetCaret(int(email.body.size()));
    QTest::keyClicks(window->clientArea(), QString::fromLatin1(kTyped));
    std::printf("ready\n");
    std::fflush(stdout);
    QApplication::exec();
    window->afterMessageLoop();
    return 0;
}

namespace {

// SIGTERM (a logout, a shutdown) while an email is being written: the program ends by itself, with no question,
// and keeps the email in Out as Exit keeps it.
TEST_F(ShellTest, SigtermWhileAnEmailIsWrittenKeepsItAsExitDoes) {
    std::unique_ptr<QProcess> child = orvel::test::startChild(QStringLiteral("lumoraWritingUntilEnded"));
    QByteArray output;
    ASSERT_TRUE(platform::waitUntil(
        [&] {
            output += child->readAll();
            return output.contains("ready\n") || child->state() == QProcess::NotRunning;
        },
        60000));
    ASSERT_TRUE(output.contains("ready\n")) << output.toStdString();
    ::kill(pid_t(child->processId()), SIGTERM);
    ASSERT_TRUE(child->waitForFinished(20000)) << "still running after SIGTERM";
    output += child->readAll();
    EXPECT_EQ(child->exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child->exitCode(), 0) << output.toStdString();

    const QString account = QStringLiteral("Ann Example");
    UserSettings user;
    UserSettings_Load(user, programFolder(), account);
    Mailbox out;
    ASSERT_EQ(Mailbox_ReadIndex(out, Emails_BoxPath(programFolder(), account, QStringLiteral("Out")), user.ownerId),
              IndexRead::Read);
    QStringList bodies;
    for (const MailboxIcon& icon : out.icons) {
        Email email;
        if (!icon.deleted && Emails_Load(email, programFolder(), account, QStringLiteral("Out"), icon.recordOffset))
            bodies << email.body;
    }
    EXPECT_EQ(bodies, QStringList{QString::fromLatin1(kTyped)});
}

} // namespace
