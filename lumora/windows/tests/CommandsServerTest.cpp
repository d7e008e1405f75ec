// The whole road of an email written in the window: composed, queued with Ctrl+Q, sent with Ctrl+M to a
// real SMTP server (aiosmtpd, or postfix with dovecot's log-in, on port 25) while the POP3 session asks a real
// dovecot (port 110), and sent again. These tests need root; under CTest they hold both ports' locks.
#include "lumora/engine/Attachments.h"
#include "lumora/engine/Brain.h"
#include "lumora/engine/MailSocket.h"
#include "lumora/engine/Servers.h"
#include "lumora/engine/SmtpSession.h"
#include "lumora/engine/tests/DovecotServer.h"
#include "lumora/windows/AddRecipientsDialog.h"
#include "lumora/windows/Editor.h"
#include "lumora/windows/SettingsDialogs.h"
#include "lumora/windows/tests/CommandsFixture.h"
#include "lumora/windows/tests/DialogDriver.h"

#include "platform/EventLoop.h"
#include "tests/support/LocalServer.h"
#include "tests/support/PostfixServer.h"
#include "tests/support/ScriptedHttpServer.h"
#include "tests/support/TextSamples.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace lumora {
namespace {

class CommandsServerTest : public test::CommandsTestBase {
protected:
    void SetUp() override {
        CommandsTestBase::SetUp();
        if (!DovecotServer::available())
            GTEST_SKIP() << "needs root and dovecot-pop3d";
        dovecot = std::make_unique<DovecotServer>();
        dovecot->addUser("ann", "secret");
        record = tempPath("delivered.jsonl");
    }
    void TearDown() override {
        window.reset();
        smtp.stop();
        dovecot.reset();
        CommandsTestBase::TearDown();
    }

    QList<QJsonObject> delivered() const {
        QList<QJsonObject> out;
        QFile file(record);
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    out.append(QJsonDocument::fromJson(line).object());
        return out;
    }

    // aiosmtpd on the SMTP port for "ann" with `password`, saving what it takes in `record`.
    bool startSmtp(const QStringList& extra = {}) {
        const bool started =
            smtp.start(orvel::test::python(),
                       QStringList{QStringLiteral(ORVEL_TEST_DATA_DIR "/../../../engine/tests/data/smtp_server.py"),
                                   "{port}", record, "ann", "secret"} +
                           extra,
                       kSmtpPort, 60000);
        EXPECT_TRUE(started) << smtp.errorString().toStdString();
        return started;
    }

    // The account sends through the local servers, logging in as "ann"; no check at the start.
    void useLocalServers(const QString& password) {
        general.noStartupCheck = 1;
        ServerPairList pairs;
        ServerPair pair;
        ServerPair_SetDefaults(pair);
        pair.name = "Main servers";
        pair.pop3Server = "127.0.0.1";
        pair.smtpServer = "127.0.0.1";
        pair.userName = "ann";
        pair.password = password;
        pair.smtpAuthentication = 1;
        pair.timeoutSeconds = 20;
        Servers_Add(pairs, pair);
        ASSERT_EQ(Servers_Save(pairs, program), 1);
        user.serverPairId = pairs.pairs[0].id;
        Brain_Save(*Brain_Create(), program);
    }

    static QStringList boxTexts() {
        QStringList texts;
        for (const platform::ui::ShownDialog& d : platform::ui::DialogSeam::shown())
            texts << d.text;
        return texts;
    }

    // The Send and receive dialog's "Send": the sending session alone. True once it ended and `boxes` boxes were
    // shown (real ones, each up a while with the event loop running) and answered.
    bool sendOnly(int boxes) {
        platform::ui::DialogSeam::setMode(platform::ui::DialogSeam::Mode::DriveWidgetsLate);
        for (int i = int(boxTexts().size()); i < boxes; ++i)
            platform::ui::DialogSeam::queueButton(1);
        window->postCommand(CMD_SEND_RECEIVE, ORIGIN_SEND_ONLY);
        return platform::waitUntil(
            [&] {
                return boxTexts().size() >= boxes && window->client().smtpIdle() &&
                       platform::ui::DialogSeam::pendingAnswers() == 0;
            },
            60000);
    }

    // The state of an email in Out as the window shows it, and as its index and record hold it on the disk.
    std::tuple<int, int, int> outState(std::int32_t id) {
        const int shown = Mailbox_FindById(mailbox(), id);
        Mailbox out;
        Mailbox_LoadIndex(out, program, window->client().userSettings(), "Out");
        const int index = Mailbox_FindById(out, id);
        if (shown < 0 || index < 0)
            return {-1, -1, -1};
        Email email;
        Emails_Load(email, program, "Main", "Out", out.icons[std::size_t(index)].recordOffset);
        return {mailbox().icons[std::size_t(shown)].state, out.icons[std::size_t(index)].state, email.state};
    }

    // aiosmtpd, then the window with one server pair for both local servers (ann's log-in).
    void startSmtpAndWindow() {
        ASSERT_TRUE(startSmtp());
        ASSERT_NO_FATAL_FAILURE(useLocalServers("secret"));
        start(false);
    }

    std::unique_ptr<DovecotServer> dovecot;
    orvel::test::LocalServer smtp;
    QString record;
};

TEST_F(CommandsServerTest, ComposeQueueSendAndSendAgain) {
    ASSERT_TRUE(dovecot->start(kPop3Port)) << dovecot->log().data();
    ASSERT_TRUE(startSmtp());
    ASSERT_NO_FATAL_FAILURE(useLocalServers("secret"));
    start(false);
    window->activateWindow();
    QWidget* client = window->clientArea();

    // Ctrl+N: a new email in Out, its subject typed, an address added through the To: dialog.
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(window->client().folders()->current, kOutFolder);
    ASSERT_EQ(window->client().shownEmail()->state, kStateWriting);
    QTest::keyClicks(client, "Lunch on Friday");
    Editor_InsertText(*window->client().shownEmail(), kFieldBody, 0, "Shall we meet at noon?");
    QTimer::singleShot(50, window.get(), [] {
        auto* dialog = qobject_cast<AddRecipientsDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->addressEdit()->setText("Bob <bob@example.org>");
        dialog->cmdOK_Click();
    });
    window->runCommand(CMD_ADD_ADDRESS);
    ASSERT_EQ(window->client().shownEmail()->recipients.size(), 1);
    EXPECT_EQ(window->client().shownEmail()->subject, "Lunch on Friday");
    const Mailbox& out = *window->client().mailbox();
    const std::int32_t id = out.icons[std::size_t(out.selected)].id;

    // Ctrl+Q queues it (no question: it has a subject and a body), Ctrl+M sends it.
    window->activateWindow();
    QCoreApplication::processEvents();
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(window->client().shownEmail()->state, kStateQueued);
    QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier);
    // While both sessions run, File's first item stops them.
    window->onInitMenuPopup(0);
    const QAction* first = window->menuAt(0)->actions().first();
    EXPECT_EQ(first->text(), "&Stop sending and receiving\tCtrl+M");
    EXPECT_EQ(first->data().toInt(), CMD_STOP_SESSIONS);
    ASSERT_TRUE(platform::waitUntil(
        [&] { return delivered().size() == 1 && window->client().smtpIdle() && window->client().pop3Idle(); }, 30000))
        << dovecot->log().data();
    const QJsonObject mail = delivered().first();
    EXPECT_EQ(mail["to"].toArray().first().toString(), "bob@example.org");
    EXPECT_TRUE(mail["content"].toString().contains("Subject: Lunch on Friday"));
    EXPECT_TRUE(mail["content"].toString().contains("Shall we meet at noon?"));

    window->onInitMenuPopup(0);
    EXPECT_EQ(first->text(), "&Send and receive emails\tCtrl+M");
    EXPECT_EQ(first->data().toInt(), CMD_SEND_RECEIVE);

    // The icon shows it sent, in the window and in the stored index.
    const int index = Mailbox_FindById(*window->client().mailbox(), id);
    ASSERT_GE(index, 0);
    EXPECT_EQ(window->client().mailbox()->icons[std::size_t(index)].state, kStateSent);
    Mailbox storedOut;
    Mailbox_LoadIndex(storedOut, program, window->client().userSettings(), "Out");
    EXPECT_EQ(storedOut.icons[std::size_t(Mailbox_FindById(storedOut, id))].state, kStateSent);

    // "Send again" on it: a new draft with a new id and new times, the same people, subject and body.
    Mailbox_ShowSelectedEmail(window->client().mailboxView(), index);
    ASSERT_EQ(window->client().shownEmail()->state, kStateSent);
    const std::int64_t sentCreated = window->client().shownEmail()->createdTime;
    QTest::qWait(1100);
    window->onInitMenuPopup(2);
    EXPECT_TRUE(item(CMD_SEND_AGAIN)->isEnabled());
    item(CMD_SEND_AGAIN)->trigger();
    const Mailbox& again = *window->client().mailbox();
    const MailboxIcon& draft = again.icons[std::size_t(again.selected)];
    EXPECT_NE(draft.id, id);
    EXPECT_EQ(draft.state, kStateWriting);
    EXPECT_GT(draft.createdTime, sentCreated);
    const Email& copy = *window->client().shownEmail();
    EXPECT_EQ(copy.state, kStateWriting);
    EXPECT_GT(copy.createdTime, sentCreated);
    EXPECT_EQ(copy.subject, "Lunch on Friday");
    ASSERT_EQ(copy.recipients.size(), 1);
    EXPECT_EQ(copy.recipients[0].address, "bob@example.org");
    EXPECT_TRUE(copy.body.startsWith("Shall we meet at noon?"));
}

// A message in every script, made by Python's email package, received from dovecot: its sender, subject, body
// and attachment name read right in the window and on disk; the reply (with typed text in every script) and a
// forward of it (to a name beyond ASCII, with the attachment) go to aiosmtpd, and Python's email package reads
// back what was written.
TEST_F(CommandsServerTest, TextInEveryScriptIsReceivedShownRepliedForwardedAndSentWhole) {
    QStringList lines;
    for (const orvel::test::TextSample& sample : orvel::test::textSamples())
        lines << sample.text;
    const QString sender = QStringLiteral(u"Jiří Černý");
    const QString subject = lines[0] + u' ' + lines[5];
    const QString fileName = QStringLiteral(u"Příloha_Größe_č.txt");
    const QByteArray attached = lines.join(u'\n').toUtf8();
    const QString made = tempPath("made.eml");
    {
        QProcess python;
        python.start(orvel::test::python(),
                     {"-c", R"(import sys
from email.message import EmailMessage
from email.headerregistry import Address
import email.policy
m = EmailMessage(policy=email.policy.SMTP)
m["From"] = Address(sys.argv[2], "jiri", "example.cz")
m["To"] = "ann@example.org"
m["Subject"] = sys.argv[3]
m.set_content(sys.argv[4])
m.add_attachment(sys.argv[6].encode(), maintype="text", subtype="plain", filename=sys.argv[5])
open(sys.argv[1], "wb").write(m.as_bytes())
)",
                      made, sender, subject, lines.join(u'\n') + u'\n', fileName, QString::fromUtf8(attached)});
        ASSERT_TRUE(python.waitForFinished(60000) && python.exitCode() == 0) << python.readAllStandardError().data();
    }
    QFile madeFile(made);
    ASSERT_TRUE(madeFile.open(QIODevice::ReadOnly));
    ASSERT_TRUE(dovecot->start(kPop3Port)) << dovecot->log().data();
    dovecot->addMessage("ann", "1001.ann.test", madeFile.readAll());
    ASSERT_NO_FATAL_FAILURE(startSmtpAndWindow());
    const auto sendReceive = [&](qsizetype deliveredCount) {
        window->activateWindow();
        QCoreApplication::processEvents();
        QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier);
        return platform::waitUntil(
            [&] {
                return delivered().size() == deliveredCount && window->client().smtpIdle() &&
                       window->client().pop3Idle();
            },
            30000);
    };
    ASSERT_TRUE(sendReceive(0)) << dovecot->log().data();

    // Received and shown whole; the attachment is on disk under its own name.
    show(kInFolder);
    const Email& received = *window->client().shownEmail();
    EXPECT_EQ(received.senderName, sender);
    EXPECT_EQ(received.subject, subject);
    // The text part's own last line break stands before the next part's boundary line.
    EXPECT_EQ(received.body.toStdString(),
              (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n")).toStdString());
    ASSERT_EQ(received.attachments.size(), 1);
    EXPECT_EQ(received.attachments[0].fileName, fileName);
    EXPECT_EQ(readFile(Attachments_FilePath(received.attachments[0])), attached);
    const std::int32_t receivedId = mailbox().icons[std::size_t(mailbox().selected)].id;

    // The reply, with text typed in every script; then a forward of the message to a name beyond ASCII.
    const auto queueShown = [&] {
        window->activateWindow();
        QCoreApplication::processEvents();
        QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
        return window->client().shownEmail()->state == kStateQueued;
    };
    const QString typed = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    window->runCommand(CMD_REPLY);
    ASSERT_EQ(window->client().shownEmail()->state, kStateWriting);
    Editor_InsertText(*window->client().shownEmail(), kFieldBody, 0, typed);
    ASSERT_TRUE(queueShown());
    show(kInFolder, receivedId);
    window->runCommand(CMD_FORWARD);
    ASSERT_EQ(window->client().shownEmail()->state, kStateWriting);
    window->client().shownEmail()->recipients.append({QStringLiteral(u"Gerd Müller"), "gerd@example.org"});
    ASSERT_TRUE(queueShown());
    ASSERT_TRUE(sendReceive(2)) << dovecot->log().data();

    // What Python's email package reads from each message sent.
    const auto readBack = [&](const QJsonObject& mail) {
        QProcess python;
        python.start(orvel::test::python(), {"-c", R"(import sys, json, email, email.policy
m = email.message_from_bytes(sys.stdin.buffer.read(), policy=email.policy.default)
body = m.get_body(("plain",))
print(json.dumps({"subject": str(m["Subject"]), "to": [a.display_name for a in m["To"].addresses],
                  "body": body.get_content().replace("\r\n", "\n") if body else "",
                  "files": [[p.get_filename(), p.get_content() if isinstance(p.get_content(), str)
                             else p.get_content().decode()] for p in m.iter_attachments()]}))
)"});
        python.write(mail["content"].toString().toLatin1());
        python.closeWriteChannel();
        EXPECT_TRUE(python.waitForFinished(60000) && python.exitCode() == 0) << python.readAllStandardError().data();
        return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    };
    QJsonObject reply, forward;
    for (const QJsonObject& mail : delivered())
        (mail["to"].toArray().first().toString() == "jiri@example.cz" ? reply : forward) = readBack(mail);
    EXPECT_EQ(reply["subject"].toString(), "Re: " + subject);
    EXPECT_EQ(reply["to"].toArray().first().toString(), sender);
    EXPECT_TRUE(reply["body"].toString().startsWith(lines.join(u'\n') + u'\n'))
        << reply["body"].toString().toStdString();
    EXPECT_EQ(forward["subject"].toString(), "Fwd: " + subject);
    EXPECT_EQ(forward["to"].toArray().first().toString(), QStringLiteral(u"Gerd Müller"));
    for (const QString& line : lines)
        EXPECT_TRUE(forward["body"].toString().contains(line)) << line.toStdString();
    ASSERT_EQ(forward["files"].toArray().size(), 1);
    EXPECT_EQ(forward["files"].toArray().first().toArray().at(0).toString(), fileName);
    EXPECT_EQ(forward["files"].toArray().first().toArray().at(1).toString(), QString::fromUtf8(attached));
}

// Both servers show a certificate the client does not trust. Ctrl+M, a log-in that cannot happen, the settings
// changed in the client, the POP3 server stopped, Ctrl+M again: every end is told in a real box whose event loop
// runs while the sessions' sockets are let go, nothing crashes, and the queued email waits in Out as it was.
TEST_F(CommandsServerTest, UntrustedCertificatesThenNewSettingsThenStoppedServerKeepTheQueueAndShowBoxes) {
    const QString certs = tempPath("self");
    QDir().mkpath(certs);
    QProcess openssl;
    openssl.setWorkingDirectory(certs);
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                              "-keyout", "self.key", "-out", "self.pem", "-days", "2", "-subj", "/CN=127.0.0.1",
                              "-addext", "subjectAltName=IP:127.0.0.1"});
    ASSERT_TRUE(openssl.waitForFinished(60000) && openssl.exitCode() == 0) << openssl.readAllStandardError().data();
    ASSERT_TRUE(dovecot->start(kPop3Port, certs + "/self.pem", certs + "/self.key")) << dovecot->log().data();
    dovecot->addMessage("ann", "1001.ann.test", "From: Bob <bob@example.org>\r\nSubject: Waiting\r\n\r\nText\r\n");
    ASSERT_TRUE(startSmtp({"--tls", certs + "/self.pem", certs + "/self.key"}));
    ASSERT_NO_FATAL_FAILURE(useLocalServers("wrong"));
    const QString body = QStringLiteral("The minutes of Monday, as promised.");
    const std::int32_t queued = storeWritten(kStateQueued, "Minutes", body, {"bob@example.org"});
    start(false);
    platform::ui::DialogSeam::setMode(platform::ui::DialogSeam::Mode::DriveWidgetsLate);
    // Ctrl+M; true once both sessions ended and `boxes` boxes were shown and answered.
    const auto ctrlM = [&](int boxes) {
        for (int i = boxTexts().size(); i < boxes; ++i)
            platform::ui::DialogSeam::queueButton(1);
        // What Ctrl+M sends.
        window->postCommand(CMD_SEND_RECEIVE, 0);
        return platform::waitUntil(
            [&] {
                return boxTexts().size() >= boxes && window->client().pop3Idle() && window->client().smtpIdle() &&
                       platform::ui::DialogSeam::pendingAnswers() == 0;
            },
            60000);
    };
    // The queued email as Out holds it on the disk.
    const auto checkQueue = [&] {
        Mailbox out;
        Mailbox_LoadIndex(out, program, window->client().userSettings(), "Out");
        const int index = Mailbox_FindById(out, queued);
        ASSERT_GE(index, 0);
        const MailboxIcon& icon = out.icons[std::size_t(index)];
        EXPECT_EQ(icon.deleted, 0);
        EXPECT_EQ(icon.state, kStateQueued);
        Email email;
        ASSERT_TRUE(Emails_Load(email, program, "Main", "Out", icon.recordOffset));
        EXPECT_EQ(email.subject, "Minutes");
        EXPECT_TRUE(email.body.startsWith(body));
        EXPECT_EQ(email.state, kStateQueued);
        EXPECT_TRUE(delivered().isEmpty());
    };

    // Neither session logs in: each refuses the certificate and says so.
    ASSERT_TRUE(ctrlM(2)) << boxTexts().join("|").toStdString();
    EXPECT_EQ(boxTexts().size(), 2) << boxTexts().join("|").toStdString();
    // The verdict is the client's own: one wording and one icon for both sessions.
    for (const char* protocol : {"POP3", "SMTP"})
        EXPECT_EQ(boxTexts()
                      .filter(QStringLiteral("Couldn't make a secure connection with your %1 server:\n\n       ")
                                  .arg(QLatin1StringView(protocol)))
                      .size(),
                  1)
            << boxTexts().join("|").toStdString();
    for (const platform::ui::ShownDialog& d : platform::ui::DialogSeam::shown())
        EXPECT_EQ(d.icon, platform::ui::MsgBoxIcon::Exclamation) << d.text.toStdString();
    EXPECT_FALSE(dovecot->log().contains("Login:")) << dovecot->log().data();
    checkQueue();

    // The settings changed in the client: the right password.
    test::WhenModal<ConnectionSettingsDialog> settings([](ConnectionSettingsDialog* dialog) {
        dialog->passwordEdit()->setText("secret");
        dialog->cmdOK_Click();
    });
    window->runCommand(CMD_CONNECTION_SETTINGS, 0);
    EXPECT_EQ(settings.seen, 1);
    EXPECT_EQ(window->client().serverPairs().pairs[0].password, "secret");

    // The POP3 server stopped, Ctrl+M: its connection is refused, the SMTP server's certificate still refused.
    dovecot->stop();
    ASSERT_TRUE(ctrlM(4)) << boxTexts().join("|").toStdString();
    EXPECT_EQ(boxTexts().size(), 4) << boxTexts().join("|").toStdString();
    EXPECT_TRUE(boxTexts().mid(2).contains(MailSocket::connectErrorText(MailSocket::Kind::Pop3, true)))
        << boxTexts().join("|").toStdString();
    EXPECT_TRUE(platform::ui::DialogSeam::unexpected().isEmpty())
        << platform::ui::DialogSeam::unexpected().join("|").toStdString();
    checkQueue();

    // Still serving: the next Ctrl+M ends the same way.
    ASSERT_TRUE(ctrlM(6)) << boxTexts().join("|").toStdString();
    QStringList second = boxTexts().mid(2, 2);
    QStringList third = boxTexts().mid(4);
    second.sort();
    third.sort();
    EXPECT_EQ(third, second);
    checkQueue();
}

// A file attached, the email queued with Ctrl+Q, the file moved away, then "Send": nothing of the email goes
// to the server, it stays in Out back to being written, and one box names the file, shown while no email is
// in a transaction (the session never waits on it).
TEST_F(CommandsServerTest, AnEmailWhoseAttachmentIsGoneStaysInOutAndNoSessionWaitsOnTheBox) {
    ASSERT_TRUE(startSmtp());
    ASSERT_NO_FATAL_FAILURE(useLocalServers("secret"));
    const std::int32_t id = storeWritten(kStateWriting, "The report", "Here it is.", {"bob@example.org"});
    const QString files = tempPath("files");
    QDir().mkpath(files);
    QFile report(files + "/report.pdf");
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    report.write(QByteArray(5000, 'r'));
    report.close();
    start(false);
    show(kOutFolder, id);
    ASSERT_TRUE(Attachments_Add(*window->client().shownEmail(), report.fileName()));
    window->client().shownEmail()->modified = 1;
    window->activateWindow();
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(window->client().shownEmail()->state, kStateQueued);
    ASSERT_TRUE(QFile::rename(report.fileName(), files + "/moved.pdf"));

    // What the sending session holds while a box is up.
    QList<std::int32_t> heldWhileBoxUp;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            heldWhileBoxUp.append(window->client().smtpSession()->currentId());
    });
    watch.start(5);
    ASSERT_TRUE(sendOnly(1)) << boxTexts().join("|").toStdString();
    watch.stop();

    EXPECT_TRUE(delivered().isEmpty());
    EXPECT_EQ(outState(id), std::make_tuple(int(kStateWriting), int(kStateWriting), int(kStateWriting)));
    ASSERT_EQ(boxTexts().size(), 1);
    EXPECT_EQ(boxTexts()[0], "Couldn't find the file:\n\n  " + files +
                                 "/report.pdf\n\nMaybe you've moved or deleted it?\n\nSo the email \"The report\" "
                                 "wasn't sent. It stays in your Out folder: attach the file again, then queue the "
                                 "email.");
    ASSERT_FALSE(heldWhileBoxUp.isEmpty());
    EXPECT_EQ(heldWhileBoxUp, QList<std::int32_t>(heldWhileBoxUp.size(), -1));
    EXPECT_TRUE(platform::ui::DialogSeam::unexpected().isEmpty())
        << platform::ui::DialogSeam::unexpected().join("|").toStdString();
}

// A recipient refused by the server: the box names the address, says the email stays in Out and keeps the
// server's words; the next email goes.
TEST_F(CommandsServerTest, ARefusalBoxNamesTheAddressAndWhereTheEmailIs) {
    ASSERT_TRUE(startSmtp());
    ASSERT_NO_FATAL_FAILURE(useLocalServers("secret"));
    const std::int32_t refused =
        storeWritten(kStateQueued, "Party", "Saturday at eight.", {"bob@example.org", "reject-me@example.org"});
    const std::int32_t next = storeWritten(kStateQueued, "Minutes", "As promised.", {"carol@example.org"});
    start(false);
    show(kOutFolder, refused);
    ASSERT_TRUE(sendOnly(1)) << boxTexts().join("|").toStdString();

    ASSERT_EQ(delivered().size(), 1);
    EXPECT_EQ(delivered()[0]["to"].toArray(), QJsonArray({"carol@example.org"}));
    EXPECT_EQ(outState(refused), std::make_tuple(int(kStateWriting), int(kStateWriting), int(kStateWriting)));
    EXPECT_EQ(std::get<1>(outState(next)), kStateSent);
    ASSERT_EQ(platform::ui::DialogSeam::shown().size(), 1);
    EXPECT_EQ(platform::ui::DialogSeam::shown()[0].title, "127.0.0.1");
    EXPECT_EQ(boxTexts()[0],
              "The server refused the address:\n\n       reject-me@example.org\n\nso the email \"Party\" "
              "wasn't sent. It stays in your Out folder.\n\nThe server said:\n\n       550 5.1.1 No "
              "such user here");
}

// The server holds its reply to the end of the message's data, so it has the whole email unacknowledged, and
// the user leaves: by File > Exit, or by the tray's or a pop-up's Exit (one command), as by the close box, the
// question comes first. No keeps the program and the send, which then ends once: one copy delivered, the
// email sent.
TEST_F(CommandsServerTest, EveryExitDuringAHeldEndOfDataAsksFirst) {
    const QString hold = tempPath("hold");
    const auto holdFor = [&] {
        QFile file(hold);
        return file.open(QIODevice::WriteOnly);
    };
    ASSERT_TRUE(holdFor());
    ASSERT_TRUE(startSmtp({"--hold", hold}));
    ASSERT_NO_FATAL_FAILURE(useLocalServers("secret"));
    const std::int32_t id = storeWritten(kStateQueued, "Minutes", "As promised.", {"carol@example.org"});
    start(false);
    show(kOutFolder, id);
    window->show();
    const auto held = [&] { return int(readFile(hold + ".log").count('\n')); };
    window->postCommand(CMD_SEND_RECEIVE, ORIGIN_SEND_ONLY);
    ASSERT_TRUE(platform::waitUntil([&] { return held() == 1; }, 30000));

    const struct {
        const char* name;
        std::function<void(MainWindow&)> exit;
    } ways[] = {
        {"File Exit",
         [](MainWindow& w) {
             QAction* item = w.findChild<QAction*>(QStringLiteral("menu%1").arg(CMD_EXIT));
             ASSERT_NE(item, nullptr);
             item->trigger();
         }},
        {"Exit command", [](MainWindow& w) { w.runCommand(CMD_EXIT); }},
        {"close box", [](MainWindow& w) { w.close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        platform::ui::DialogSeam::reset();
        platform::ui::DialogSeam::queueButton(platform::vbNo);
        way.exit(*window);
        ASSERT_EQ(platform::ui::DialogSeam::shown().size(), 1);
        EXPECT_EQ(platform::ui::DialogSeam::lastShown().text,
                  "You are sending out emails. Are you sure you\nwant to quit Lumora Email?");
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->client().smtpIdle());
    }

    QFile::remove(hold);
    ASSERT_TRUE(platform::waitUntil([&] { return window->client().smtpIdle(); }, 30000));
    EXPECT_EQ(delivered().size(), 1);
    EXPECT_EQ(std::get<1>(outState(id)), kStateSent);
}

// Lines pasted from other programs, whatever ends them (LF, CR, CR LF), and a line typed after Return, are
// lines of the email: the body keeps each break as CR LF, and postfix (which refuses a line ending in a bare LF)
// delivers them as lines, none of them encoded.
TEST_F(CommandsServerTest, PastedLinesGoOutAsLines) {
    if (const QString reason = orvel::test::PostfixServer::unavailableReason(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    orvel::test::PostfixServer postfix;
    postfix.addUser("ann", "secret");
    postfix.addMailbox("bob@example.org");
    ASSERT_TRUE(postfix.start(kSmtpPort)) << postfix.errorString().toStdString();
    ASSERT_NO_FATAL_FAILURE(useLocalServers("secret"));
    start(false);
    window->activateWindow();
    QWidget* client = window->clientArea();

    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(window->client().shownEmail()->state, kStateWriting);
    QTest::keyClicks(client, "Pasted");
    QTest::keyClick(client, Qt::Key_Tab);
    for (const char* pasted : {"one\ntwo\n", "three\rfour\r", "five\r\nsix"}) {
        QGuiApplication::clipboard()->setText(QString::fromLatin1(pasted));
        QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier);
    }
    QTest::keyClick(client, Qt::Key_Return);
    QTest::keyClicks(client, "seven");
    EXPECT_EQ(window->client().shownEmail()->body.toStdString(), "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix\r\nseven");
    window->client().shownEmail()->recipients.append(EmailRecipient{"Bob", "bob@example.org"});
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(window->client().shownEmail()->state, kStateQueued);
    window->postCommand(CMD_SEND_RECEIVE, ORIGIN_SEND_ONLY);
    ASSERT_TRUE(postfix.waitForMessages("bob@example.org", 1)) << postfix.log().toStdString();
    ASSERT_TRUE(platform::waitUntil([&] { return window->client().smtpIdle(); }, 30000));
    const QByteArray message = postfix.messages("bob@example.org").first();
    EXPECT_EQ(message.mid(message.indexOf("\n\n") + 2).toStdString(), "one\ntwo\nthree\nfour\nfive\nsix\nseven\n");
    EXPECT_FALSE(message.contains('\r'));
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join("|").toStdString();
}

} // namespace
} // namespace lumora
