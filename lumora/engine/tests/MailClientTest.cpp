#include "lumora/engine/MailClient.h"
#include "lumora/engine/Paths.h"

#include "lumora/engine/tests/BoxRecorder.h"

#include <QSignalSpy>

#include <climits>
#include <functional>

using namespace lumora;

namespace {

class MailClientTest : public EngineStoreTest {
protected:
    void SetUp() override {
        EngineStoreTest::SetUp();
        makeClient();
    }
    // A client with In open, two complete pairs and the account sending through the second.
    void makeClient() {
        client = std::make_unique<MailClient>(programFolder());
        MailClient::Stores& stores = client->stores();
        stores.folders = Folders_Create();
        stores.mailbox = Mailbox_Create(1);
        stores.user.fullName = "Ann";
        stores.user.emailAddress = "ann@example.org";
        for (int i = 0; i < 2; ++i) {
            ServerPair pair;
            ServerPair_SetDefaults(pair);
            pair.name = QString("pair %1").arg(i);
            pair.pop3Server = "pop.example.org";
            pair.smtpServer = "smtp.example.org";
            pair.userName = "ann";
            pair.password = "secret";
            Servers_Add(stores.serverPairs, pair);
        }
        stores.user.serverPairId = stores.serverPairs.pairs[1].id;
        client->createSessions();
    }

    std::unique_ptr<MailClient> client;
};

// What a send and receive lacks is said before anything starts; the sending takes the account's own pair.
TEST_F(MailClientTest, ASendAndReceiveSaysWhatThePairsOrTheAccountLack) {
    struct Case {
        const char* name;
        std::function<void(MailClient::Stores&)> change;
        MailClient::Missing missing;
    };
    const QList<Case> cases{
        {"complete", [](MailClient::Stores&) {}, MailClient::Missing::Nothing},
        {"no mailbox", [](MailClient::Stores& s) { s.mailbox.reset(); }, MailClient::Missing::NotReady},
        {"no pairs", [](MailClient::Stores& s) { s.serverPairs.pairs.clear(); }, MailClient::Missing::NotReady},
        {"first pair without POP3 server", [](MailClient::Stores& s) { s.serverPairs.pairs[0].pop3Server.clear(); },
         MailClient::Missing::Pop3Settings},
        {"first pair without password", [](MailClient::Stores& s) { s.serverPairs.pairs[0].password.clear(); },
         MailClient::Missing::Pop3Settings},
        {"own pair without SMTP server", [](MailClient::Stores& s) { s.serverPairs.pairs[1].smtpServer.clear(); },
         MailClient::Missing::SmtpSettings},
        {"another pair without SMTP server", [](MailClient::Stores& s) { s.serverPairs.pairs[0].smtpServer.clear(); },
         MailClient::Missing::Nothing},
        {"no address", [](MailClient::Stores& s) { s.user.emailAddress.clear(); },
         MailClient::Missing::AccountSettings},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeClient();
        c.change(client->stores());
        EXPECT_EQ(client->prepareSendReceive(), c.missing);
        if (c.missing != MailClient::Missing::NotReady) {
            EXPECT_EQ(client->pop3PairIndex(), 0);
            EXPECT_EQ(client->smtpPairIndex(), 1);
        }
        EXPECT_TRUE(client->pop3Idle());
        EXPECT_TRUE(client->smtpIdle());
    }
    EXPECT_TRUE(boxes.isEmpty());
}

// The receive pass passes over a pair no account uses a turn of the loop later, and ends at the last pair.
TEST_F(MailClientTest, TheReceivePassSkipsAPairNoAccountUsesAndEndsAtTheLast) {
    ASSERT_EQ(client->prepareSendReceive(), MailClient::Missing::Nothing);
    QSignalSpy skipped(client.get(), &MailClient::pairSkipped);
    QSignalSpy indicators(client.get(), &MailClient::indicatorsChanged);
    client->nextServerPair(ORIGIN_STARTUP);
    EXPECT_EQ(client->pop3PairIndex(), 1);
    ASSERT_EQ(skipped.count(), 1);
    EXPECT_EQ(skipped.at(0).at(0).toInt(), ORIGIN_STARTUP);
    EXPECT_TRUE(client->pop3Idle());
    client->nextServerPair(ORIGIN_STARTUP);
    EXPECT_EQ(client->pop3PairIndex(), 1);
    EXPECT_EQ(skipped.count(), 1);
    EXPECT_EQ(indicators.count(), 0);
    EXPECT_TRUE(boxes.isEmpty());
}

// The automatic check comes due once its minutes are up, and the counter starts again; without minutes it
// never comes, and the counter stops short of overflowing.
TEST_F(MailClientTest, TheAutomaticCheckComesDueWhenItsMinutesAreUp) {
    client->stores().general.autoCheckMinutes = 1;
    QSignalSpy due(client.get(), &MailClient::automaticCheckDue);
    for (int tick = 0; tick < 119; ++tick)
        client->advanceAutoCheck(500);
    EXPECT_EQ(due.count(), 0);
    EXPECT_EQ(client->autoCheckCounter(), 119 * 500);
    client->advanceAutoCheck(500);
    EXPECT_EQ(due.count(), 1);
    EXPECT_EQ(client->autoCheckCounter(), 0);

    client->stores().general.autoCheckMinutes = 0;
    for (int tick = 0; tick < 200; ++tick)
        client->advanceAutoCheck(INT_MAX / 100);
    EXPECT_EQ(due.count(), 1);
    EXPECT_GT(client->autoCheckCounter(), INT_MAX - INT_MAX / 100);
}

} // namespace
