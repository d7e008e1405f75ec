// The SMTP session against a scripted peer: authentication methods and their fallbacks, refusals, and
// servers that misbehave.
#include "FakeMailTransport.h"
#include "SmtpFixture.h"

#include "lumora/engine/AddressList.h"
#include "lumora/engine/MailSocket.h"
#include "lumora/engine/MessageCodecs.h"

#include "platform/Base64.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QString>

#include <functional>
#include <utility>

using namespace lumora;

namespace {

// One exchange: the line the client must send, and the server's reply lines (sent together).
struct Step {
    QByteArray client;
    QList<QByteArray> server;
};

// A peer that follows a script. The lines of a message after DATA are collected, not matched: the step
// after DATA expects the message's final ".".
class ScriptedPeer {
public:
    ScriptedPeer(QList<QByteArray> greeting, QList<Step> steps) : m_greeting(greeting), m_steps(steps) {}

    void attach(FakeMailTransport& fake) {
        fake.onConnected = [this](FakeMailTransport& f) { say(f, m_greeting); };
        fake.onLine = [this](FakeMailTransport& f, const QByteArray& line) { take(f, line); };
    }

    bool finished() const { return m_next == m_steps.size() && m_wrong.isEmpty(); }
    QString report() const {
        return QStringLiteral("at step %1 of %2; unexpected: %3")
            .arg(m_next)
            .arg(m_steps.size())
            .arg(QString::fromLatin1(m_wrong.join(" | ")));
    }

    QList<QByteArray> messages;

private:
    static void say(FakeMailTransport& f, const QList<QByteArray>& lines) {
        QByteArray bytes;
        for (const QByteArray& l : lines)
            bytes += l + "\r\n";
        if (!bytes.isEmpty())
            f.reply(bytes);
    }
    void take(FakeMailTransport& f, const QByteArray& line) {
        if (m_inData && line != ".") {
            m_message += line + "\r\n";
            return;
        }
        if (m_inData) {
            messages.append(m_message);
            m_message.clear();
            m_inData = false;
        }
        if (m_next >= m_steps.size() || line != m_steps[m_next].client) {
            m_wrong.append(line);
            return;
        }
        const Step& step = m_steps[m_next++];
        m_inData = line == "DATA" && !step.server.isEmpty() && step.server.first().startsWith("354");
        say(f, step.server);
    }

    QList<QByteArray> m_greeting;
    QList<Step> m_steps;
    qsizetype m_next = 0;
    QList<QByteArray> m_wrong;
    bool m_inData = false;
    QByteArray m_message;
};

// The exchange of one accepted email to bob.
QList<Step> deliverTo(const QByteArray& rcpt = "bob@example.test") {
    return {{"MAIL FROM:<ann@example.test>", {"250 OK"}},
            {"RCPT TO:<" + rcpt + ">", {"250 OK"}},
            {"DATA", {"354 End data with <CR><LF>.<CR><LF>"}},
            {".", {"250 Queued"}}};
}

const QList<QByteArray> kGreeting{"220 mail.test ESMTP"};
const QByteArray kPlainAnswer = "AGFubgBzM2NyZXQgcGFzcw=="; // NUL ann NUL s3cret pass

} // namespace

TEST(SmtpCramMd5Test, Rfc2195Vector) {
    EXPECT_EQ(Smtp_CramMd5Answer("tim", "tanstaaftanstaaf", "PDE4OTYuNjk3MTcwOTUyQHBvc3RvZmZpY2UucmVzdG9uLm1jaS5uZXQ+"),
              "dGltIGI5MTNhNjAyYzdlZGE3YTQ5NWI0ZTZlNzMzNGQzODkw");
}

// A password of 64 bytes fills the key block as it is; a longer one is replaced by its digest first.
TEST(SmtpCramMd5Test, KeyBlockEdges) {
    const QByteArray challenge = "<12345.678@mail.test>";
    for (int length : {0, 1, 63, 64, 65, 200}) {
        const QByteArray password(length, 'p');
        const QByteArray hex = QMessageAuthenticationCode::hash(challenge, password, QCryptographicHash::Md5).toHex();
        EXPECT_EQ(platform::base64::decode(Smtp_CramMd5Answer("user", password, platform::base64::encode(challenge))),
                  "user " + hex)
            << length;
    }
}

class SmtpSessionTest : public SmtpTestBase {
protected:
    void SetUp() override {
        SmtpTestBase::SetUp();
        // Long enough that a busy machine never makes a scripted server look silent; the tests of the
        // time-out shorten it.
        pair.timeoutSeconds = 30;
        useFakeTransport(socket, fake, [this](FakeMailTransport& f) {
            if (peer)
                peer->attach(f);
            if (setUpFake)
                setUpFake(f);
        });
    }

    // Runs a session against the script; true when it ended with the script done.
    void converse(QList<QByteArray> greeting, QList<Step> steps, int timeoutMs = 60000) {
        peer = std::make_unique<ScriptedPeer>(greeting, steps);
        ASSERT_TRUE(session.start(pair, view, book.get(), 0));
        EXPECT_TRUE(waitIdle(session, timeoutMs)) << "the session did not end";
        EXPECT_TRUE(peer->finished()) << peer->report().toStdString();
    }
    static QList<Step> concat(std::initializer_list<QList<Step>> parts) {
        QList<Step> all;
        for (const QList<Step>& p : parts)
            all += p;
        return all;
    }

    // A box the user leaves open for a while: its nested event loop runs meanwhile.
    int show(const QString& title, const QString& text, MessageIcon icon, int buttons) override {
        const int answer = SmtpTestBase::show(title, text, icon, buttons);
        // The user (or a timer) acts while the first box is open.
        if (std::function<void()> now = std::exchange(whileBoxOpen, {}))
            now();
        if (holdBoxesMs > 0)
            platform::waitUntil([] { return false; }, holdBoxesMs);
        return answer;
    }

    int holdBoxesMs = 0;
    std::function<void()> whileBoxOpen;
    MailSocket socket{MailSocket::Kind::Smtp};
    SmtpSession session{socket};
    QPointer<FakeMailTransport> fake;
    std::unique_ptr<ScriptedPeer> peer;
    std::function<void(FakeMailTransport&)> setUpFake;
};

// The RFC 2195 exchange, after a greeting and an EHLO reply of several lines each.
TEST_F(SmtpSessionTest, CramMd5AfterMultiLineGreeting) {
    pair.userName = "tim";
    pair.password = "tanstaaftanstaaf";
    const std::int32_t id = queue("One", {"bob@example.test"});
    showOut();
    converse({"220-mail.test ESMTP", "220-no UCE", "220 ready"},
             concat({{{"EHLO 127.0.0.1", {"250-mail.test", "250-AUTH CRAM-MD5", "250-8BITMIME", "250 HELP"}},
                      {"AUTH CRAM-MD5", {"334 PDE4OTYuNjk3MTcwOTUyQHBvc3RvZmZpY2UucmVzdG9uLm1jaS5uZXQ+"}},
                      {"dGltIGI5MTNhNjAyYzdlZGE3YTQ5NWI0ZTZlNzMzNGQzODkw", {"235 2.7.0 Authentication successful"}},
                      {"NOOP", {"250 OK"}}},
                     deliverTo(),
                     {{"QUIT", {"221 Bye"}}}}));
    EXPECT_EQ(fake->port, kSmtpPort);
    EXPECT_EQ(fake->host, "127.0.0.1");
    EXPECT_EQ(stored(id), qMakePair(int(kStateSent), int(kStateSent)));
    EXPECT_EQ(shownEmail.state, kStateSent);
    EXPECT_TRUE(repaints.contains(qMakePair(kRepaintIconField, 3)));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(SmtpSessionTest, Fallbacks504To504ToPlain) {
    const std::int32_t id = queue("One", {"bob@example.test"});
    converse(kGreeting, concat({{{"EHLO 127.0.0.1", {"250-mail.test", "250 AUTH CRAM-MD5 LOGIN PLAIN"}},
                                 {"AUTH CRAM-MD5", {"504 5.5.4 Unrecognized authentication type"}},
                                 {"NOOP", {"250 OK"}},
                                 {"AUTH LOGIN", {"504 5.5.4 Unrecognized authentication type"}},
                                 {"NOOP", {"250 OK"}},
                                 {"AUTH PLAIN " + kPlainAnswer, {"235 OK"}},
                                 {"NOOP", {"250 OK"}}},
                                deliverTo(),
                                {{"QUIT", {"221 Bye"}}}}));
    EXPECT_EQ(stored(id).first, kStateSent);
}

TEST_F(SmtpSessionTest, LoginAfterCramMd5Refused) {
    const std::int32_t id = queue("One", {"bob@example.test"});
    converse(kGreeting, concat({{{"EHLO 127.0.0.1", {"250-mail.test", "250 AUTH=CRAM-MD5 LOGIN"}},
                                 {"AUTH CRAM-MD5", {"503 5.5.1 Not now"}},
                                 {"NOOP", {"250 OK"}},
                                 {"AUTH LOGIN", {"334 VXNlcm5hbWU6"}},
                                 {"YW5u", {"334 UGFzc3dvcmQ6"}},
                                 {"czNjcmV0IHBhc3M=", {"235 OK"}}},
                                deliverTo(),
                                {{"QUIT", {"221 Bye"}}}}));
    EXPECT_EQ(stored(id).first, kStateSent);
}

TEST_F(SmtpSessionTest, Refused502SendsWithoutAuthentication) {
    const std::int32_t id = queue("One", {"bob@example.test"});
    converse(kGreeting, concat({{{"EHLO 127.0.0.1", {"250 mail.test"}},
                                 {"AUTH CRAM-MD5", {"502 5.5.2 Command not implemented"}},
                                 {"NOOP", {"250 OK"}}},
                                deliverTo(),
                                {{"QUIT", {"221 Bye"}}}}));
    EXPECT_EQ(stored(id).first, kStateSent);
}

// A wrong password for LOGIN is refused in the state that would start the first email: the box shows the
// server's reply under the server's name.
TEST_F(SmtpSessionTest, WrongLoginPassword) {
    const std::int32_t id = queue("One", {"bob@example.test"});
    converse(kGreeting, {{"EHLO 127.0.0.1", {"250-mail.test", "250 AUTH LOGIN"}},
                         {"AUTH LOGIN", {"334 VXNlcm5hbWU6"}},
                         {"YW5u", {"334 UGFzc3dvcmQ6"}},
                         {"czNjcmV0IHBhc3M=", {"535 5.7.8 Authentication credentials invalid"}},
                         {"NOOP", {"250 OK"}},
                         {"QUIT", {"221 Bye"}}});
    EXPECT_EQ(stored(id).first, kStateQueued);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "127.0.0.1");
    EXPECT_EQ(boxes[0].text, "535 5.7.8 Authentication credentials invalid");
}

// A method's last step refused: NOOP, QUIT, the method's box with the server's reply, the queue as it was.
TEST_F(SmtpSessionTest, RefusedAuthenticationShowsTheMethodsBox) {
    const QList<QPair<const char*, QList<Step>>> cases{
        {"CRAM-MD5", {{"AUTH CRAM-MD5", {"334 PDEyMzQ1QG1haWwudGVzdD4="}}, {"*", {"535 5.7.8 Bad"}}}},
        {"LOGIN",
         {{"AUTH CRAM-MD5", {"504 no"}},
          {"NOOP", {"250 OK"}},
          {"AUTH LOGIN", {"334 VXNlcm5hbWU6"}},
          {"YW5u", {"535 5.7.8 Bad"}}}},
        {"PLAIN",
         {{"AUTH CRAM-MD5", {"504 no"}},
          {"NOOP", {"250 OK"}},
          {"AUTH LOGIN", {"504 no"}},
          {"NOOP", {"250 OK"}},
          {"AUTH PLAIN " + kPlainAnswer, {"535 5.7.8 Bad"}}}},
    };
    const std::int32_t id = queue("Kept", {"bob@example.test"});
    for (const auto& [method, steps] : cases) {
        SCOPED_TRACE(method);
        boxes.clear();
        QList<Step> all{{"EHLO 127.0.0.1", {"250-mail.test", "250 AUTH CRAM-MD5 LOGIN PLAIN"}}};
        all += steps;
        if (all.last().client == "*") // the CRAM-MD5 answer, whatever it is
            all.last().client = Smtp_CramMd5Answer("ann", "s3cret pass", "PDEyMzQ1QG1haWwudGVzdD4=");
        all += QList<Step>{{"NOOP", {"250 OK"}}, {"QUIT", {"221 Bye"}}};
        converse(kGreeting, all);
        EXPECT_EQ(stored(id).first, kStateQueued);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].text, QStringLiteral("Tried to authenticate with the %1 method but failed.\nCheck that your "
                                                "username and password are entered correctly!\n\nThe server said:\n\n"
                                                "       535 5.7.8 Bad")
                                     .arg(method));
        EXPECT_EQ(boxes[0].title, "Lumora Email");
    }
}

// Whatever the server answers when the log-in fails, or when it offers no method that can be used, the box
// says so in words with the server's reply; nothing is sent and the email stays queued.
TEST_F(SmtpSessionTest, EveryFailedLogInIsSaid) {
    const auto notSent = [](const QString& refused, const QString& reply) {
        return "Your SMTP server:\n\n       127.0.0.1\n\n" + refused +
               ", so your emails have not been sent. They stay queued in your Out folder.\n\nThe server said:\n\n"
               "       " +
               reply;
    };
    const QList<Step> quit{{"NOOP", {"250 OK"}}, {"QUIT", {"221 Bye"}}};
    struct Case {
        const char* name;
        QList<QByteArray> greeting;
        QList<Step> steps;
        QString box;
    };
    const QList<Case> cases{
        {"greeting refused",
         {"554 5.3.2 No service here"},
         {},
         notSent("refused the connection", "554 5.3.2 No service here")},
        {"EHLO refused",
         kGreeting,
         {{"EHLO 127.0.0.1", {"554 5.7.1 Not you"}}},
         notSent("refused to log you in", "554 5.7.1 Not you")},
        {"CRAM-MD5 refused for now",
         kGreeting,
         {{"EHLO 127.0.0.1", {"250-mail.test", "250 AUTH CRAM-MD5 LOGIN"}},
          {"AUTH CRAM-MD5", {"454 4.7.0 Temporary authentication failure"}}},
         notSent("refused to log you in with the CRAM-MD5 method", "454 4.7.0 Temporary authentication failure")},
        {"CRAM-MD5 answer refused for now",
         kGreeting,
         {{"EHLO 127.0.0.1", {"250-mail.test", "250 AUTH CRAM-MD5"}},
          {"AUTH CRAM-MD5", {"334 PDEyMzQ1QG1haWwudGVzdD4="}},
          {Smtp_CramMd5Answer("ann", "s3cret pass", "PDEyMzQ1QG1haWwudGVzdD4="), {"454 4.7.0 Try later"}}},
         notSent("refused to log you in with the CRAM-MD5 method", "454 4.7.0 Try later")},
        {"the one method offered refused as unknown",
         kGreeting,
         {{"EHLO 127.0.0.1", {"250-mail.test", "250 AUTH CRAM-MD5"}}, {"AUTH CRAM-MD5", {"504 5.5.4 No"}}},
         notSent("refused to log you in with the CRAM-MD5 method", "504 5.5.4 No")},
        {"LOGIN wants encryption",
         kGreeting,
         {{"EHLO 127.0.0.1", {"250-mail.test", "250 AUTH PLAIN LOGIN"}},
          {"AUTH LOGIN", {"538 5.7.11 Encryption required for requested authentication mechanism"}}},
         notSent("refused to log you in with the LOGIN method",
                 "538 5.7.11 Encryption required for requested authentication mechanism")},
        {"PLAIN too weak",
         kGreeting,
         {{"EHLO 127.0.0.1", {"250-mail.test", "250 AUTH PLAIN"}},
          {"AUTH PLAIN " + kPlainAnswer, {"534 5.7.9 Authentication mechanism is too weak"}}},
         "Tried to authenticate with the PLAIN method but failed.\nCheck that your username and password are entered "
         "correctly!\n\nThe server said:\n\n       534 5.7.9 Authentication mechanism is too weak"},
        {"no method known",
         kGreeting,
         {{"EHLO 127.0.0.1", {"250-mail.test", "250-AUTH GSSAPI", "250 AUTH=NTLM XOAUTH2"}}},
         "Your SMTP server:\n\n       127.0.0.1\n\noffers no way to log in that this program knows (it offers GSSAPI "
         "NTLM XOAUTH2), so your emails have not been sent. They stay queued in your Out folder."},
    };
    const std::int32_t id = queue("Kept", {"bob@example.test"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        // A refused greeting closes the connection at once.
        converse(c.greeting, c.steps + (c.greeting == kGreeting ? quit : QList<Step>()));
        EXPECT_EQ(stored(id), qMakePair(int(kStateQueued), int(kStateQueued)));
        // The box of a session closed at once follows once the reply's callback has ended.
        platform::waitUntil([&] { return !boxes.isEmpty(); }, 10000);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].text.toStdString(), c.box.toStdString());
        EXPECT_EQ(boxes[0].title, "Lumora Email");
    }
}

// Without authentication; three recipients, each RCPT TO after the reply to the one before; hidden
// recipients still get their RCPT TO.
TEST_F(SmtpSessionTest, ThreeRecipientsWithoutAuthentication) {
    pair.smtpAuthentication = 0;
    const std::int32_t id = queue("One", {"bob@example.test", "carol@example.test", "dave@example.test"});
    converse(kGreeting, {{"EHLO 127.0.0.1", {"250-mail.test", "250 8BITMIME"}},
                         {"MAIL FROM:<ann@example.test>", {"250 OK"}},
                         {"RCPT TO:<bob@example.test>", {"250 OK"}},
                         {"RCPT TO:<carol@example.test>", {"250 OK"}},
                         {"RCPT TO:<dave@example.test>", {"250 OK"}},
                         {"DATA", {"354 go on"}},
                         {".", {"250 Queued"}},
                         {"QUIT", {"221 Bye"}}});
    EXPECT_EQ(stored(id).first, kStateSent);
    ASSERT_EQ(peer->messages.size(), 1);
    EXPECT_TRUE(peer->messages[0].contains("\r\nSubject: One\r\n"));
    EXPECT_EQ(sentCount("bob@example.test"), 1);
    EXPECT_EQ(sentCount("carol@example.test"), 1);
}

// Permanent refusals of one email, wherever they come: that email goes back to being written, the box
// names what was refused (an address, or the email), says the email stays in Out and keeps the reply, and
// the next email follows in the same connection.
TEST_F(SmtpSessionTest, PermanentRefusalOfOneEmailDoesNotBlockTheQueue) {
    pair.smtpAuthentication = 0;
    struct Case {
        const char* name;
        QStringList to;
        QList<Step> refused;
        QString box;
    };
    const QString emailRefused = "The server refused the email \"Refused\", so it wasn't sent. It stays in your Out "
                                 "folder.\n\nThe server said:\n\n       ";
    const auto addressRefused = [](const QString& address) {
        return "The server refused the address:\n\n       " + address +
               "\n\nso the email \"Refused\" wasn't sent. It stays in your Out folder.\n\nThe server said:\n\n       ";
    };
    const QList<Case> cases{
        {"first recipient",
         {"bob@example.test", "carol@example.test"},
         {{"MAIL FROM:<ann@example.test>", {"250 OK"}}, {"RCPT TO:<bob@example.test>", {"550 No such user"}}},
         addressRefused("bob@example.test") + "550 No such user"},
        {"last recipient",
         {"bob@example.test", "carol@example.test"},
         {{"MAIL FROM:<ann@example.test>", {"250 OK"}},
          {"RCPT TO:<bob@example.test>", {"250 OK"}},
          {"RCPT TO:<carol@example.test>", {"553 Not here"}}},
         addressRefused("carol@example.test") + "553 Not here"},
        {"DATA",
         {"bob@example.test"},
         {{"MAIL FROM:<ann@example.test>", {"250 OK"}},
          {"RCPT TO:<bob@example.test>", {"250 OK"}},
          {"DATA", {"554 No"}}},
         emailRefused + "554 No"},
        {"message",
         {"bob@example.test"},
         {{"MAIL FROM:<ann@example.test>", {"250 OK"}},
          {"RCPT TO:<bob@example.test>", {"250 OK"}},
          {"DATA", {"354 go on"}},
          {".", {"552 Message too big"}}},
         emailRefused + "552 Message too big"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        const std::int32_t refused = queue("Refused", c.to);
        const std::int32_t next = queue("Next", {"carol@example.test"});
        showOut();
        converse(kGreeting, concat({{{"EHLO 127.0.0.1", {"250 mail.test"}}},
                                    c.refused,
                                    {{"RSET", {"250 OK"}}},
                                    deliverTo("carol@example.test"),
                                    {{"QUIT", {"221 Bye"}}}}));
        EXPECT_EQ(stored(refused), qMakePair(int(kStateWriting), int(kStateWriting)));
        EXPECT_EQ(shownState(refused), kStateWriting);
        EXPECT_EQ(stored(next).first, kStateSent);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].title, "127.0.0.1");
        EXPECT_EQ(boxes[0].text, c.box);
    }
}

// A refused sender or a temporary failure is not the email's fault: the queue stays as it was.
TEST_F(SmtpSessionTest, RefusedSenderOrTemporaryFailureKeepsTheQueue) {
    pair.smtpAuthentication = 0;
    const QList<QPair<QList<Step>, QString>> cases{
        {{{"MAIL FROM:<ann@example.test>", {"550 Sender refused"}}},
         "The server refused your own address:\n\n       ann@example.test\n\nso no email was sent. They stay queued in "
         "your Out folder.\n\nThe server said:\n\n       550 Sender refused"},
        {{{"MAIL FROM:<ann@example.test>", {"250 OK"}}, {"RCPT TO:<bob@example.test>", {"451 Try again later"}}},
         "451 Try again later"},
        {{{"MAIL FROM:<ann@example.test>", {"250 OK"}},
          {"RCPT TO:<bob@example.test>", {"250 OK"}},
          {"DATA", {"354 go on"}},
          {".", {"452 Insufficient storage"}}},
         "452 Insufficient storage"},
    };
    for (const auto& [steps, box] : cases) {
        boxes.clear();
        const std::int32_t id = queue("Kept", {"bob@example.test"});
        showOut();
        converse(
            kGreeting,
            concat({{{"EHLO 127.0.0.1", {"250 mail.test"}}}, steps, {{"NOOP", {"250 OK"}}, {"QUIT", {"221 Bye"}}}}));
        EXPECT_EQ(stored(id), qMakePair(int(kStateQueued), int(kStateQueued)));
        EXPECT_EQ(shownState(id), kStateQueued);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].text, box);
        // Leave nothing queued for the next case.
        ASSERT_TRUE(Mailbox_LoadIndex(shown, program, user, "Out") >= 0);
        for (MailboxIcon& icon : shown.icons)
            icon.deleted = 1;
        Mailbox_SaveIndex(shown, program, user, "Out");
    }
}

// An address that may not go into a command, or no recipient at all: the email leaves the queue before
// any transaction.
TEST_F(SmtpSessionTest, UnsendableEmailLeavesTheQueueBeforeItsTransaction) {
    pair.smtpAuthentication = 0;
    const std::int32_t bad = queue("Bad", {"bob@example.test>\r\nRCPT TO:<evil@example.test"});
    const std::int32_t none = queue("None", {});
    const std::int32_t good = queue("Good", {"bob@example.test"});
    converse(kGreeting, concat({{{"EHLO 127.0.0.1", {"250 mail.test"}}}, deliverTo(), {{"QUIT", {"221 Bye"}}}}));
    EXPECT_EQ(stored(bad).first, kStateWriting);
    EXPECT_EQ(stored(none).first, kStateWriting);
    EXPECT_EQ(stored(good).first, kStateSent);
    EXPECT_EQ(boxes.size(), 2);
}

// The time-out strikes while a box is up: the session ends for good and does not go on after the box.
TEST_F(SmtpSessionTest, TimeOutWhileABoxIsUp) {
    pair.smtpAuthentication = 0;
    pair.timeoutSeconds = 1;
    holdBoxesMs = 1800;
    const std::int32_t bad = queue("Bad", {"bob@example.test>"});
    const std::int32_t kept = queue("Kept", {"bob@example.test"});
    // The last line the client wrote before it closed the connection.
    QByteArray lastLine;
    setUpFake = [&lastLine](FakeMailTransport& f) {
        f.onConnected = [](FakeMailTransport& t) { t.replyLine("220 hello"); };
        f.onLine = [](FakeMailTransport& t, const QByteArray& line) {
            if (line.startsWith("EHLO"))
                t.replyLine("250 mail.test"); // and then silence
        };
        f.onClose = [&lastLine](FakeMailTransport& t) { lastLine = t.lines.isEmpty() ? QByteArray() : t.lines.last(); };
    };
    ASSERT_TRUE(session.start(pair, view, book.get(), 0));
    ASSERT_TRUE(waitIdle(session));
    EXPECT_EQ(session.state(), SmtpSession::kIdle);
    EXPECT_EQ(stored(bad).first, kStateWriting);
    EXPECT_EQ(stored(kept).first, kStateQueued);
    // The time-out's box follows once its callback has ended.
    ASSERT_TRUE(platform::waitUntil([&] { return boxes.size() >= 2; }, 30000));
    platform::waitUntil([] { return false; }, 100);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].text.startsWith("Got tired of waiting")) << boxes[1].text.toStdString();
    EXPECT_TRUE(session.isIdle());
    EXPECT_EQ(lastLine, "QUIT");
}

// The Out folder cannot be read as an accepted email is marked sent: the box says so. While it is open the user
// stops the send, or the server stays silent until the time-out: the session ends once, with nothing of it used
// after its end, the email sent once and the next one still queued.
TEST_F(SmtpSessionTest, StopOrTimeOutWhileABoxOfAReplyIsOpen) {
    pair.smtpAuthentication = 0;
    for (const bool timeOut : {false, true}) {
        SCOPED_TRACE(timeOut ? "time-out" : "stop");
        boxes.clear();
        pair.timeoutSeconds = timeOut ? 1 : 30;
        const std::int32_t first = queue("First", {"bob@example.test"});
        const std::int32_t second = queue("Second", {"bob@example.test"});
        QFile file(box("Out"));
        QByteArray head;
        int messages = 0;
        setUpFake = [&](FakeMailTransport& f) {
            f.onConnected = [](FakeMailTransport& t) { t.replyLine("220 hello"); };
            f.onLine = [&](FakeMailTransport& t, const QByteArray& line) {
                if (line.startsWith("EHLO") || line.startsWith("MAIL") || line.startsWith("RCPT")) {
                    t.replyLine("250 OK");
                } else if (line == "DATA") {
                    t.replyLine("354 go on");
                } else if (line == ".") {
                    ++messages;
                    // The folder's index is unreadable from here on; the server falls silent after this reply.
                    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                    head = file.read(4);
                    file.seek(0);
                    file.write(QByteArray(4, '\0'));
                    file.close();
                    t.replyLine("250 Queued");
                }
            };
        };
        bool acted = false;
        whileBoxOpen = [&] {
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            file.write(head);
            file.close();
            if (timeOut)
                waitIdle(session, 30000);
            else
                session.stop();
            acted = true;
        };
        ASSERT_TRUE(session.start(pair, view, book.get(), 0));
        ASSERT_TRUE(platform::waitUntil([&] { return acted && session.isIdle() && !session.isRunning(); }, 60000));
        platform::waitUntil([] { return false; }, 200);
        EXPECT_TRUE(session.isIdle());
        EXPECT_EQ(messages, 1);
        EXPECT_EQ(stored(second).first, kStateQueued);
        EXPECT_NE(stored(first).first, -1);
        ASSERT_GE(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].text.startsWith("Sorry, but the email database file has become corrupted."));
        if (timeOut) {
            EXPECT_TRUE(boxes.last().text.startsWith("Got tired of waiting")) << boxes.last().text.toStdString();
        }
        // Nothing queued is left for the next case.
        Mailbox out;
        ASSERT_TRUE(Mailbox_LoadIndex(out, program, user, "Out") >= 0);
        for (MailboxIcon& icon : out.icons)
            icon.deleted = 1;
        Mailbox_SaveIndex(out, program, user, "Out");
    }
}

// The socket's box for a server that cannot be reached is open while the user stops the send and sends again:
// the new send goes on once the box is closed, and sends the email once.
TEST_F(SmtpSessionTest, ASendStartedWhileTheConnectBoxIsOpenGoesOn) {
    pair.smtpAuthentication = 0;
    for (const bool unknownHost : {false, true}) {
        SCOPED_TRACE(unknownHost ? "host not found" : "unable to connect");
        boxes.clear();
        const std::int32_t id = queue("One", {"bob@example.test"});
        int connections = 0;
        int messages = 0;
        setUpFake = [&](FakeMailTransport& f) {
            if (++connections == 1) {
                f.unknownHost = unknownHost;
                f.failConnect = !unknownHost;
                return;
            }
            f.onConnected = [](FakeMailTransport& t) { t.replyLine("220 hello"); };
            f.onLine = [&messages](FakeMailTransport& t, const QByteArray& line) {
                if (line == ".")
                    ++messages;
                if (line == "DATA")
                    t.replyLine("354 go on");
                else if (line == "QUIT")
                    t.replyLine("221 Bye");
                else if (line.startsWith("EHLO") || line.startsWith("MAIL") || line.startsWith("RCPT") || line == ".")
                    t.replyLine("250 OK");
            };
        };
        bool restarted = false;
        whileBoxOpen = [&] {
            session.stop();
            restarted = session.start(pair, view, book.get(), 0);
        };
        ASSERT_TRUE(session.start(pair, view, book.get(), 0));
        ASSERT_TRUE(platform::waitUntil([&] { return restarted && session.isIdle() && !session.isRunning(); }, 60000));
        EXPECT_EQ(connections, 2);
        EXPECT_EQ(messages, 1);
        EXPECT_EQ(stored(id).first, kStateSent);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].text, unknownHost ? MailSocket::lookupErrorText(MailSocket::Kind::Smtp, "127.0.0.1")
                                             : MailSocket::connectErrorText(MailSocket::Kind::Smtp, false));
    }
}

// A sender address that may not be sent is no fault of the emails: they all stay queued.
TEST_F(SmtpSessionTest, UnsendableSenderKeepsTheQueue) {
    pair.smtpAuthentication = 0;
    user.emailAddress = "ann@example.test>";
    const std::int32_t id = queue("One", {"bob@example.test"});
    converse(kGreeting, {{"EHLO 127.0.0.1", {"250 mail.test"}}, {"NOOP", {"250 OK"}}, {"QUIT", {"221 Bye"}}});
    EXPECT_EQ(stored(id), qMakePair(int(kStateQueued), int(kStateQueued)));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.startsWith("Your own email address:"));
}

TEST_F(SmtpSessionTest, StartTlsWhenOffered) {
    const std::int32_t id = queue("One", {"bob@example.test"});
    converse(kGreeting, concat({{{"EHLO 127.0.0.1", {"250-mail.test", "250 STARTTLS"}},
                                 {"STARTTLS", {"220 Go ahead"}},
                                 {"EHLO 127.0.0.1", {"250-mail.test", "250 AUTH PLAIN"}},
                                 {"AUTH PLAIN " + kPlainAnswer, {"235 OK"}},
                                 {"NOOP", {"250 OK"}}},
                                deliverTo(),
                                {{"QUIT", {"221 Bye"}}}}));
    EXPECT_EQ(fake->tlsPeerName, "127.0.0.1");
    EXPECT_EQ(stored(id).first, kStateSent);
}

// A server that offers STARTTLS and then refuses it is used as a plain server.
TEST_F(SmtpSessionTest, RefusedStartTlsGoesOnPlain) {
    pair.smtpAuthentication = 0;
    const std::int32_t id = queue("One", {"bob@example.test"});
    converse(kGreeting, concat({{{"EHLO 127.0.0.1", {"250-mail.test", "250 STARTTLS"}},
                                 {"STARTTLS", {"454 TLS not available due to temporary reason"}}},
                                deliverTo(),
                                {{"QUIT", {"221 Bye"}}}}));
    EXPECT_TRUE(fake->tlsPeerName.isEmpty());
    EXPECT_EQ(stored(id).first, kStateSent);
}

TEST_F(SmtpSessionTest, ServerClosingMidSessionEndsItWithTheQueueIntact) {
    pair.smtpAuthentication = 0;
    const std::int32_t id = queue("One", {"bob@example.test"});
    showOut();
    setUpFake = [](FakeMailTransport& f) {
        f.onConnected = [](FakeMailTransport& t) { t.replyLine("220 hello"); };
        f.onLine = [](FakeMailTransport& t, const QByteArray& line) {
            if (line.startsWith("EHLO"))
                t.replyLine("250 mail.test");
            else if (line.startsWith("MAIL"))
                t.closeFromPeer();
        };
    };
    ASSERT_TRUE(session.start(pair, view, book.get(), 0));
    ASSERT_TRUE(waitIdle(session));
    EXPECT_EQ(stored(id).first, kStateQueued);
    EXPECT_EQ(shownState(id), kStateQueued);
    // The box follows once the close's callback has ended.
    ASSERT_TRUE(platform::waitUntil([&] { return !boxes.isEmpty(); }, 30000));
    platform::waitUntil([] { return false; }, 100);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.startsWith("Your SMTP server closed the connection:"));
    EXPECT_EQ(boxes[0].icon, MessageIcon::Warning);
}

// Servers that never give a usable reply: silence ends by the time-out; endless continuation lines, garbage
// and one endless line end at once as a reply too long. Each session ends with its box, the queue intact and the
// session's memory bounded.
TEST_F(SmtpSessionTest, MisbehavingServersEndByTheTimeOutOrAsTooLong) {
    pair.smtpAuthentication = 0;
    pair.timeoutSeconds = 1;
    struct Case {
        const char* name;
        std::function<void(FakeMailTransport&)> feed; // feeds more whenever the client read everything
    };
    const QByteArray garbage("\x01\xff garbage that is no reply\r\n", 30);
    const QList<Case> cases{
        {"silent", {}},
        {"endless continuation lines", [](FakeMailTransport& f) { f.reply(QByteArray("250-more\r\n").repeated(500)); }},
        {"garbage", [garbage](FakeMailTransport& f) { f.reply(garbage.repeated(200)); }},
        {"one endless line", [](FakeMailTransport& f) { f.reply(QByteArray(64 * 1024, 'x')); }},
    };
    const QString tooLong = "Your SMTP server sent a reply that was too long:\n\n       127.0.0.1\n\nThe emails that "
                            "weren't sent stay in the Out folder.";
    const QString tired = "Got tired of waiting for the SMTP server to respond:\n\n       127.0.0.1\n\nIt may be "
                          "busy so please try again later.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        const std::int32_t id = queue("Kept", {"bob@example.test"});
        setUpFake = [&c](FakeMailTransport& f) {
            if (!c.feed)
                return;
            f.onConnected = [&c](FakeMailTransport& t) {
                t.replyLine("220 hello");
                t.onDrained = c.feed;
            };
        };
        ASSERT_TRUE(session.start(pair, view, book.get(), 0));
        // A time-out that what keeps coming puts off would never end the session.
        ASSERT_TRUE(waitIdle(session, 60000)) << "the time-out never ended the session";
        EXPECT_EQ(stored(id).first, kStateQueued);
        // The box follows once the callback that ended the session has ended.
        ASSERT_TRUE(platform::waitUntil([&] { return !boxes.isEmpty(); }, 30000));
        platform::waitUntil([] { return false; }, 100);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].text, c.feed ? tooLong : tired);
        EXPECT_EQ(socket.queuedBytes(), 0);
    }
}

// A reply line longer than the line buffer is handed on in pieces: its start is the reply, the rest is
// skipped, and the session goes on.
TEST_F(SmtpSessionTest, OverLongReplyLine) {
    pair.smtpAuthentication = 0;
    const std::int32_t id = queue("One", {"bob@example.test"});
    converse(kGreeting, concat({{{"EHLO 127.0.0.1", {"250-mail.test", "250 " + QByteArray(30000, '2')}}},
                                deliverTo(),
                                {{"QUIT", {"221 Bye"}}}}));
    EXPECT_EQ(stored(id).first, kStateSent);
}

TEST_F(SmtpSessionTest, NoBoxesForAutomaticChecks) {
    const std::int32_t id = queue("One", {"bob@example.test"});
    pair.timeoutSeconds = 1;
    ASSERT_TRUE(session.start(pair, view, book.get(), 6));
    ASSERT_TRUE(waitIdle(session));
    EXPECT_EQ(stored(id).first, kStateQueued);
    EXPECT_TRUE(boxes.isEmpty());
}

// Three server pairs of which the account uses the third: sending goes to that pair's server, once, and
// only when the origin asks for sending and Out holds an email to send.
TEST_F(SmtpSessionTest, SendingUsesTheAccountsPair) {
    pair.smtpAuthentication = 0;
    ServerPairList pairs;
    for (const char* server : {"smtp0.example.test", "smtp1.example.test", "smtp2.example.test"}) {
        ServerPair p = pair;
        p.smtpServer = server;
        Servers_Add(pairs, p);
    }
    user.serverPairId = pairs.pairs[2].id;
    int connections = 0;
    setUpFake = [&connections](FakeMailTransport& f) {
        ++connections;
        f.onConnected = [](FakeMailTransport& t) { t.replyLine("220 hello"); };
        f.onLine = [](FakeMailTransport& t, const QByteArray& line) {
            t.replyLine(line == "DATA" ? "354 go on" : line.startsWith("QUIT") ? "221 Bye" : "250 OK");
        };
    };
    EXPECT_FALSE(Smtp_StartSending(session, pairs, view, book.get(), 0)) << "nothing queued";
    const std::int32_t id = queue("One", {"bob@example.test"});
    EXPECT_FALSE(Smtp_StartSending(session, pairs, view, book.get(), 5)) << "receive only";
    EXPECT_EQ(connections, 0);

    ASSERT_TRUE(Smtp_StartSending(session, pairs, view, book.get(), 6));
    EXPECT_FALSE(Smtp_StartSending(session, pairs, view, book.get(), 6)) << "already sending";
    ASSERT_TRUE(waitIdle(session));
    EXPECT_EQ(connections, 1);
    EXPECT_EQ(fake->host, "smtp2.example.test");
    EXPECT_EQ(stored(id).first, kStateSent);

    // An account whose pair is gone sends through the first pair.
    user.serverPairId = 99;
    queue("Two", {"bob@example.test"});
    ASSERT_TRUE(Smtp_StartSending(session, pairs, view, book.get(), 3));
    ASSERT_TRUE(waitIdle(session));
    EXPECT_EQ(fake->host, "smtp0.example.test");
}

// A reply typed in another language, to a quoted name with a comma: one RCPT TO with the bare address, and a
// message whose header is plain ASCII that names the thread.
TEST_F(SmtpSessionTest, ForeignReplyToAQuotedNameGoesOutWhole) {
    pair.smtpAuthentication = 0;
    Email e = makeEmail(QString::fromUtf8("Re: Résumé"), kWritten, 0);
    for (const MailAddress& a : AddressList_Parse(QString::fromUtf8("\"Doe, Jané\" <jane@example.test>")))
        e.recipients.append({a.name, a.address});
    Email_SetText(e, QString::fromUtf8("Merci, Jané!"));
    Email_SetHeaderText(e, "In-Reply-To: <m1@example.test>\r\nReferences: <m1@example.test>\r\n");
    e.state = kStateQueued;
    ASSERT_TRUE(Mailbox_StoreEmail(program, user, e, makeIcon(e, 77), "Out", 1));
    converse(
        kGreeting,
        concat({{{"EHLO 127.0.0.1", {"250 mail.test"}}}, deliverTo("jane@example.test"), {{"QUIT", {"221 Bye"}}}}));
    EXPECT_EQ(stored(77).first, kStateSent);
    ASSERT_EQ(peer->messages.size(), 1);
    const QByteArray& message = peer->messages[0];
    const QByteArray header = message.left(message.indexOf("\r\n\r\n"));
    for (const char c : header)
        ASSERT_LT(static_cast<unsigned char>(c), 128) << header.toStdString();
    EXPECT_TRUE(header.contains("\r\nTo: =?UTF-8?B?" + QString::fromUtf8("Doe, Jané").toUtf8().toBase64() +
                                "?= <jane@example.test>\r\n"))
        << header.toStdString();
    EXPECT_TRUE(
        header.contains("\r\nSubject: =?UTF-8?B?" + QString::fromUtf8("Re: Résumé").toUtf8().toBase64() + "?="));
    EXPECT_TRUE(header.contains("\r\nIn-Reply-To: <m1@example.test>\r\nReferences: <m1@example.test>\r\n"));
    EXPECT_TRUE(message.contains("\r\nContent-Type: text/plain; charset=utf-8\r\n"));
    EXPECT_TRUE(message.contains("\r\n\r\nMerci, Jan=C3=A9!\r\n"));
}
