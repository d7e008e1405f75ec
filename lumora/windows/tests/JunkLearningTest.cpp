// A new user teaches the junk predictor: the first receive files everything in In, the user dismisses the junk
// among it with Ctrl+J, and after a restart new junk with the same words goes to Junk by its words alone.
#include "lumora/windows/tests/DialogDriver.h"
#include "lumora/windows/tests/ShellFixture.h"

#include "lumora/engine/Brain.h"
#include "lumora/engine/Filing.h"
#include "lumora/engine/MailSocket.h"
#include "lumora/engine/MailboxView.h"
#include "lumora/engine/Servers.h"
#include "lumora/engine/tests/FakeMailTransport.h"
#include "lumora/engine/tests/ScriptedPop3.h"

#include "platform/EventLoop.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace lumora {
namespace {

// Words of junk and of a user's own mail; each message draws a few sentences of its kind. No sentence carries a
// link, a mark that makes a subject suspect, or a word a speller would stop at often.
const char* const kJunkSubjects[] = {
    "Cheap pills from our online pharmacy",  "Lowest prices on viagra this week",
    "Exclusive offers on your prescription", "Discount pharmacy savings for you",
    "Your order of pills is waiting",        "Special offers on brand medication",
    "Save more on viagra and other pills",   "Guaranteed lowest prices on medication",
    "Wholesale pharmacy offers inside",      "Limited offers on discount pills",
};
const char* const kJunkSentences[] = {
    "Buy cheap pills from our online pharmacy and save on every order.",
    "We offer viagra at the lowest prices with no prescription needed.",
    "Exclusive offers for our valued customers on brand medication.",
    "Order today and receive discount pills delivered to your door.",
    "Our pharmacy guarantees the lowest prices on every prescription.",
    "Save big on viagra and other pills with this exclusive discount.",
    "Wholesale medication offers for a limited time only.",
    "Thousands of satisfied customers buy their pills from our pharmacy.",
    "No prescription is needed for our discount medication offers.",
    "Claim your exclusive savings on cheap viagra before the offers end.",
};
const char* const kGoodSubjects[] = {
    "Meeting notes from Tuesday",      "Dinner at our place on Saturday", "The garden plans",
    "Draft of the quarterly report",   "Photos from the school concert",  "Train times for the weekend",
    "Question about the budget",       "Thanks for the lovely evening",   "Book club this month",
    "Changes to the project schedule",
};
const char* const kGoodSentences[] = {
    "I have attached the notes we took during the meeting on Tuesday.",
    "Would you and the children like to come for dinner on Saturday evening?",
    "The roses along the fence need cutting back before the winter.",
    "Could you read through the draft of the report before Friday?",
    "The school concert was wonderful and the photos came out well.",
    "The first train leaves at nine and we should be there by lunch.",
    "I am not sure the budget covers the new chairs for the office.",
    "Thank you again for a lovely evening with your family.",
    "This month we are reading a novel about a lighthouse keeper.",
    "The project schedule moves the review to the end of next month.",
};

struct Sender {
    const char* name;
    const char* address;
};
const Sender kJunkSenders[] = {
    {"Carla Mendes", "carla.mendes@pharma-direct.example"},
    {"Online Pharmacy", "sales@pharma-direct.example"},
    {"Brand Medication", "orders@medshop.example"},
    {"Daniel Moreau", "daniel.moreau@medshop.example"},
};
const Sender kGoodSenders[] = {
    {"Helen Carter", "helen.carter@friends.example"},
    {"Peter Lowe", "peter.lowe@work.example"},
    {"Maria Santos", "maria.santos@friends.example"},
    {"Tom Becker", "tom.becker@work.example"},
};

bool isJunkAddress(const QString& address) {
    return address.endsWith(QStringLiteral("@pharma-direct.example")) ||
           address.endsWith(QStringLiteral("@medshop.example"));
}
bool isGoodAddress(const QString& address) {
    return address.endsWith(QStringLiteral("@friends.example")) || address.endsWith(QStringLiteral("@work.example"));
}

// Message `n` of its kind as a mail program writes it: a sender with a name, the user as recipient, a date of
// now, a known mailer, plain text. The later ones put the sentences together otherwise.
QByteArray message(bool junk, int n, bool later) {
    const Sender& from = junk ? kJunkSenders[n % 4] : kGoodSenders[n % 4];
    const char* subject = junk ? kJunkSubjects[(later ? n * 3 + 1 : n) % 10] : kGoodSubjects[n % 10];
    const char* const* sentences = junk ? kJunkSentences : kGoodSentences;
    QByteArray body;
    for (int i = 0; i < (later ? 2 : 3); ++i)
        body += QByteArray(sentences[(later ? n * 7 + i * 3 + 5 : n * 3 + i * 7) % 10]) + ' ';
    body += junk ? "\n\nReply to stop these letters.\n" : "\n\nSee you soon.\n";
    return "From: " + QByteArray(from.name) + " <" + from.address + ">\nTo: Ann Example <ann@example.org>\n" +
           "Subject: " + subject + "\nDate: " + QDateTime::currentDateTimeUtc().toString(Qt::RFC2822Date).toLatin1() +
           "\nMessage-ID: <" + QByteArray::number(n) + (junk ? ".j" : ".g") + (later ? ".l" : "") +
           "@example>\nMIME-Version: 1.0\n" + "Content-Type: text/plain; charset=us-ascii\nX-Mailer: Quillpad 3.1\n\n" +
           body;
}

struct Counts {
    int junk = 0;
    int good = 0;
};

class JunkLearningTest : public test::ShellTest {
protected:
    void TearDown() override {
        m_window.reset();
        ShellTest::TearDown();
    }

    // The first start, answered as a new user answers it: the servers typed in; no check at start (it would go out
    // before the scripted server is in place).
    void startAsANewUser() {
        GeneralSettings general;
        GeneralSettings_SetDefaults(general, 1024);
        general.noStartupCheck = 1;
        ASSERT_EQ(GeneralSettings_Save(general, programFolder()), 1);
        test::WhenModal<ConnectionSettingsDialog> servers([](ConnectionSettingsDialog* dialog) {
            dialog->pop3Edit()->setText(QStringLiteral("pop.home.example"));
            dialog->smtpEdit()->setText(QStringLiteral("smtp.home.example"));
            dialog->userNameEdit()->setText(QStringLiteral("ann"));
            dialog->passwordEdit()->setText(QStringLiteral("secret"));
            dialog->cmdOK_Click();
        });
        ASSERT_NE(firstStart({}, false), nullptr);
        ASSERT_EQ(servers.seen, 1);
    }

    // The receive talks to `server`, over the scripted connection.
    void receiveFrom(ScriptedPop3& server) {
        m_window->client().pop3Socket()->setTransportFactory([this, &server] {
            auto t = std::make_unique<FakeMailTransport>();
            server.attach(*t);
            t->onClose = [this](FakeMailTransport&) { ++m_closed; };
            return t;
        });
    }

    // Ctrl+M as the keyboard sends it; returns once the receive ended: its mail stored and its connection
    // closed (the session ends there, once QUIT is answered, and the Brain learns the last batch).
    void pressCtrlM(int expectedIcons) {
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get(), 30000));
        const int closed = m_closed;
        QTest::keyClick(m_window.get(), Qt::Key_M, Qt::ControlModifier);
        ASSERT_TRUE(platform::waitUntil(
            [&] {
                return m_closed > closed && m_window->client().pop3Idle() &&
                       liveIcons("In") + liveIcons("Junk") >= expectedIcons;
            },
            60000))
            << "idle " << m_window->client().pop3Idle() << ", in " << liveIcons("In") << ", junk " << liveIcons("Junk");
    }

    Mailbox stored(const QString& stem) const {
        Mailbox box;
        Mailbox_LoadIndex(box, programFolder(), m_window->client().userSettings(), stem);
        return box;
    }
    int liveIcons(const QString& stem) const {
        int n = 0;
        for (const MailboxIcon& icon : stored(stem).icons)
            n += icon.deleted ? 0 : 1;
        return n;
    }
    // The junk and the good mail a folder holds (the Welcome is neither).
    Counts counts(const QString& stem) const {
        Counts c;
        for (const MailboxIcon& icon : stored(stem).icons) {
            if (icon.deleted)
                continue;
            if (isJunkAddress(icon.address()))
                ++c.junk;
            else if (isGoodAddress(icon.address()))
                ++c.good;
        }
        return c;
    }
    // No message of the test may be suspect: what it is filed by is its words.
    void expectNoSuspicion(const QString& stem) const {
        Email email;
        for (const MailboxIcon& icon : stored(stem).icons) {
            if (icon.deleted || !(isJunkAddress(icon.address()) || isGoodAddress(icon.address())))
                continue;
            ASSERT_TRUE(Emails_Load(email, programFolder(), QStringLiteral("Ann Example"), stem, icon.recordOffset));
            EXPECT_EQ(email.suspicions & ~(1 << 16), 0) << icon.subject().toStdString();
        }
    }

    // The user's way with junk: each junk icon of In selected and Ctrl+J pressed; it flies to Junk.
    void dismissJunkWithCtrlJ() {
        MailboxView& view = m_window->client().mailboxView();
        Mailbox& in = *m_window->client().mailbox();
        ASSERT_EQ(m_window->client().folders()->current, kInFolder);
        for (;;) {
            int index = -1;
            for (int i = 0; i < in.count() && index < 0; ++i)
                if (!in.icons[std::size_t(i)].deleted && in.icons[std::size_t(i)].dismissTarget == -1 &&
                    isJunkAddress(in.icons[std::size_t(i)].address()))
                    index = i;
            if (index < 0)
                break;
            // A click on the icon: it alone is marked and shown.
            for (int i = 0; i < in.count(); ++i)
                in.icons[std::size_t(i)].marked = i == index ? in.icons[std::size_t(i)].marked : 0;
            Mailbox_SelectIcon(view, index);
            ASSERT_EQ(Mailbox_CountMarked(in), 1);
            QTest::keyClick(m_window.get(), Qt::Key_J, Qt::ControlModifier);
            ASSERT_EQ(in.hasPendingDismissals, 1) << "Ctrl+J dismissed nothing";
            // The ticks of the window's timer fly it: it lands and moves within a few.
            for (int tick = 0; tick < 20 && in.hasPendingDismissals == 1; ++tick)
                m_window->onTimer1();
            ASSERT_EQ(in.hasPendingDismissals, 0);
        }
    }

    int m_closed = 0; // connections the receive closed
};

TEST_F(JunkLearningTest, JunkDismissedByANewUserTeachesItsWordsAndTheNextJunkGoesToJunk) {
    ASSERT_NO_FATAL_FAILURE(startAsANewUser());

    // The first receive: 30 good messages and 30 junk, mixed. Nothing is learnt yet, so all go to In.
    ScriptedPop3 first;
    for (int n = 0; n < 60; ++n) {
        first.messages << message(n % 2 == 1, n / 2, false);
        first.ids << "first-" + QByteArray::number(n);
    }
    receiveFrom(first);
    ASSERT_NO_FATAL_FAILURE(pressCtrlM(60));
    ASSERT_EQ(counts("In").junk, 30);
    ASSERT_EQ(counts("In").good, 30);
    ASSERT_NO_FATAL_FAILURE(expectNoSuspicion("In"));

    ASSERT_NO_FATAL_FAILURE(dismissJunkWithCtrlJ());
    EXPECT_EQ(counts("Junk").junk, 30);
    EXPECT_EQ(counts("In").junk, 0);
    exitProgram();

    // The next start reads what was learnt; 40 new junk messages (the same words, put together anew) and 40
    // good ones arrive.
    m_window = StartFirstCopy(QString(), SW_SHOWDEFAULT);
    ASSERT_NE(m_window, nullptr);
    ScriptedPop3 second;
    for (int n = 0; n < 80; ++n) {
        second.messages << message(n % 2 == 0, n / 2, true);
        second.ids << "second-" + QByteArray::number(n);
    }
    receiveFrom(second);
    ASSERT_NO_FATAL_FAILURE(pressCtrlM(140));
    ASSERT_NO_FATAL_FAILURE(expectNoSuspicion("Junk"));
    const Counts junk = counts("Junk");
    const Counts in = counts("In");
    RecordProperty("new_junk_caught", junk.junk - 30);
    EXPECT_EQ(junk.junk + in.junk, 70);
    EXPECT_GE(junk.junk - 30, 35) << "new junk caught: " << junk.junk - 30 << " of 40";
    EXPECT_EQ(junk.good, 0) << "good mail marked junk";
    EXPECT_EQ(in.good, 70);
    EXPECT_TRUE(DialogSeam::unexpected().isEmpty()) << DialogSeam::unexpected().join(u'\n').toStdString();
}

// A server slow to answer QUIT: the receive's mail is stored and shown, the session no longer busy, but its filing
// has not ended. Junk the user dismisses then is learnt as junk, not as good mail after the move.
TEST_F(JunkLearningTest, JunkDismissedBeforeTheServerAnswersQuitIsLearntAsJunk) {
    ASSERT_NO_FATAL_FAILURE(startAsANewUser());

    ScriptedPop3 server;
    for (int n = 0; n < 20; ++n) {
        server.messages << message(n % 2 == 1, n / 2, false);
        server.ids << "slow-" + QByteArray::number(n);
    }
    FakeMailTransport* waitingForBye = nullptr;
    server.special = [&](FakeMailTransport& t, const QByteArray& line) {
        if (line != "QUIT")
            return false;
        waitingForBye = &t;
        return true;
    };
    receiveFrom(server);
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get(), 30000));
    QTest::keyClick(m_window.get(), Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(platform::waitUntil(
        [&] { return waitingForBye && m_window->client().pop3Idle() && liveIcons("In") >= 20; }, 60000));

    ASSERT_NO_FATAL_FAILURE(dismissJunkWithCtrlJ());
    waitingForBye->replyLine("+OK bye");
    waitingForBye->closeFromPeer();
    ASSERT_TRUE(platform::waitUntil([&] { return m_closed > 0; }, 30000));
    QCoreApplication::processEvents();

    const Brain& brain = *m_window->client().brain();
    EXPECT_EQ(brain.junkEmails, 10);
    EXPECT_EQ(brain.goodEmails, 10);
    for (const char* word : {"pills", "pharmacy", "viagra"})
        EXPECT_GT(Brain_ScoreWord(brain, QString::fromLatin1(word)), 0) << word << " learnt as good mail's";
    EXPECT_EQ(Brain_ScoreWord(brain, QStringLiteral("dinner")), 0);
}

} // namespace
} // namespace lumora
