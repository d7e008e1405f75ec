// The SMTP session against a stock mail server: postfix on the session's fixed port 25, checking log-ins with
// dovecot. These tests need root; under CTest they hold the port's lock.
#include "SmtpFixture.h"

#include "lumora/engine/AddressList.h"
#include "lumora/engine/MailSocket.h"
#include "lumora/engine/MessageWriter.h"

#include "tests/support/PostfixServer.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

using namespace lumora;
using orvel::test::PostfixServer;

class SmtpPostfixTest : public SmtpTestBase {
protected:
    void SetUp() override {
        SmtpTestBase::SetUp();
        if (const QString reason = PostfixServer::unavailableReason(); !reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        server.addUser("ann", "s3cret pass");
        server.addMailbox("bob@example.test");
    }

    void start(PostfixServer::Passwords passwords) {
        server.setPasswords(passwords);
        ASSERT_TRUE(server.start(kSmtpPort)) << server.errorString().toStdString();
    }

    void send() {
        MailSocket socket(MailSocket::Kind::Smtp);
        SmtpSession session(socket);
        ASSERT_TRUE(session.start(pair, view, book.get(), 0));
        ASSERT_TRUE(waitIdle(session, 60000));
    }

    // The value of a header field of a delivered message (its lines end in LF).
    static QString field(const QByteArray& message, const QString& name) {
        return HeaderBlock_FieldValue(QString::fromUtf8(message.left(message.indexOf("\n\n"))), name);
    }

    PostfixServer server;
};

// The session logs in with what the server offers, as the order CRAM-MD5, LOGIN, PLAIN has it: LOGIN where
// the passwords are hashed (no CRAM-MD5 on offer), CRAM-MD5 where they are not.
TEST_F(SmtpPostfixTest, LogsInWithAMethodTheServerOffers) {
    const QList<QPair<PostfixServer::Passwords, QByteArray>> cases{
        {PostfixServer::Passwords::Hashed, "sasl_method=LOGIN, sasl_username=ann"},
        {PostfixServer::Passwords::PlainText, "sasl_method=CRAM-MD5, sasl_username=ann"},
    };
    int sent = 0;
    for (const auto& [passwords, logged] : cases) {
        SCOPED_TRACE(logged.toStdString());
        boxes.clear();
        ASSERT_NO_FATAL_FAILURE(start(passwords));
        const std::int32_t id = queue("Lunch", {"bob@example.test"}, "Noon at the usual place?");
        showOut();
        send();
        ASSERT_TRUE(server.waitForMessages("bob@example.test", ++sent)) << server.log().toStdString();
        EXPECT_TRUE(server.log().contains(logged)) << server.log().toStdString();
        const QByteArray message = server.messages("bob@example.test").last();
        EXPECT_TRUE(message.contains("(Authenticated sender: ann)")) << message.toStdString();
        EXPECT_EQ(field(message, "Subject"), "Lunch");
        EXPECT_EQ(stored(id), qMakePair(int(kStateSent), int(kStateSent)));
        EXPECT_TRUE(boxes.isEmpty()) << boxes.value(0).text.toStdString();
        server.stop();
    }
}

// A wrong password, whichever method it went with, is said with the server's own words; nothing is sent and the
// email stays queued in Out.
TEST_F(SmtpPostfixTest, AWrongPasswordIsSaidWithTheServersReply) {
    pair.password = "not the password";
    for (const PostfixServer::Passwords passwords :
         {PostfixServer::Passwords::Hashed, PostfixServer::Passwords::PlainText}) {
        SCOPED_TRACE(int(passwords));
        boxes.clear();
        ASSERT_NO_FATAL_FAILURE(start(passwords));
        const std::int32_t id = queue("Lunch", {"bob@example.test"});
        showOut();
        send();
        EXPECT_EQ(stored(id), qMakePair(int(kStateQueued), int(kStateQueued)));
        EXPECT_EQ(shownState(id), kStateQueued);
        ASSERT_EQ(boxes.size(), 1) << server.log().toStdString();
        EXPECT_TRUE(boxes[0].text.contains("535 5.7.8 Error: authentication failed")) << boxes[0].text.toStdString();
        server.stop();
        EXPECT_TRUE(server.messages("bob@example.test").isEmpty());
    }
}

// A server that takes no log-in at all, for an account set to log in: the password never goes in the clear, and
// the box gives the server's own words, which say why; the email stays queued.
TEST_F(SmtpPostfixTest, AServerThatTakesNoLogInIsSaidWithItsReply) {
    server.addConfig("smtpd_sasl_auth_enable = no\n");
    ASSERT_NO_FATAL_FAILURE(start(PostfixServer::Passwords::Hashed));
    const std::int32_t id = queue("Lunch", {"bob@example.test"});
    showOut();
    send();
    EXPECT_EQ(stored(id), qMakePair(int(kStateQueued), int(kStateQueued)));
    ASSERT_EQ(boxes.size(), 1) << server.log().toStdString();
    EXPECT_TRUE(boxes[0].text.startsWith("Your SMTP server:\n\n       127.0.0.1\n\ndoesn't offer a way to log in"))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.endsWith("\n\nThe server said:\n\n       503 5.5.1 Error: authentication not enabled"))
        << boxes[0].text.toStdString();
    EXPECT_FALSE(server.log().contains("sasl_method")) << server.log().toStdString();
}

// A text whose lines end in LF or in CR alone (as an older version kept a pasted text) goes out with every line
// ending in CR LF, the server's rule, and arrives as those lines: no line break is encoded.
TEST_F(SmtpPostfixTest, EveryLineBreakGoesAsCrLf) {
    ASSERT_NO_FATAL_FAILURE(start(PostfixServer::Passwords::Hashed));
    const std::int32_t id = queue("Notes", {"bob@example.test"}, "one\ntwo\rthree\r\n\nfive");
    showOut();
    send();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.value(0).text.toStdString();
    EXPECT_EQ(stored(id).first, kStateSent);
    ASSERT_TRUE(server.waitForMessages("bob@example.test", 1)) << server.log().toStdString();
    const QByteArray message = server.messages("bob@example.test").first();
    EXPECT_EQ(message.mid(message.indexOf("\n\n") + 2).toStdString(), "one\ntwo\nthree\n\nfive\n");
}

// A message refused for now at the end of its data goes again later with the Message-ID it had: the server
// can tell it is the same message. The id names the account's mail domain.
TEST_F(SmtpPostfixTest, ARetryKeepsTheMessageId) {
    server.setRefuseEveryMessage("Not now, try again later");
    ASSERT_NO_FATAL_FAILURE(start(PostfixServer::Passwords::Hashed));
    const std::int32_t id = queue("Report", {"bob@example.test"}, "The figures");
    showOut();
    send();
    EXPECT_EQ(stored(id), qMakePair(int(kStateQueued), int(kStateQueued)));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, "451 4.7.1 Not now, try again later");
    const QRegularExpressionMatch refused =
        QRegularExpression("reject: header Message-ID: (<[^>\\s]+>)").match(QString::fromUtf8(server.log()));
    ASSERT_TRUE(refused.hasMatch()) << server.log().toStdString();
    const QString firstId = refused.captured(1);
    EXPECT_TRUE(firstId.endsWith("@example.test>")) << firstId.toStdString();
    // Kept with the email, in its record and in the window's copies of it.
    Mailbox out;
    Mailbox_LoadIndex(out, program, user, "Out");
    const int index = Mailbox_FindById(out, id);
    ASSERT_GE(index, 0);
    Email kept;
    ASSERT_TRUE(Emails_Load(kept, program, "Main", "Out", out.icons[std::size_t(index)].recordOffset));
    EXPECT_EQ(Message_StoredId(kept).toStdString(), firstId.toStdString());
    EXPECT_EQ(Message_StoredId(shownEmail).toStdString(), firstId.toStdString());
    EXPECT_EQ(shown.icons[std::size_t(Mailbox_FindById(shown, id))].recordOffset,
              out.icons[std::size_t(index)].recordOffset);

    server.setRefuseEveryMessage({});
    ASSERT_TRUE(server.restart()) << server.errorString().toStdString();
    boxes.clear();
    send();
    EXPECT_EQ(stored(id).first, kStateSent);
    EXPECT_TRUE(boxes.isEmpty());
    ASSERT_TRUE(server.waitForMessages("bob@example.test", 1)) << server.log().toStdString();
    EXPECT_EQ(field(server.messages("bob@example.test").first(), "Message-ID").toStdString(), firstId.toStdString());
}
