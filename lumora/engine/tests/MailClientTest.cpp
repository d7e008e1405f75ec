#include "lumora/engine/MailClient.h"
#include "lumora/engine/MailSocket.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Pop3Session.h"

#include "lumora/engine/tests/BoxRecorder.h"
#include "lumora/engine/tests/ScriptedPop3.h"

#include "platform/ByteReader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QStringList>

#include <climits>
#include <csignal>
#include <functional>

#include <sys/resource.h>

using namespace lumora;

namespace {

// A pair with every setting a receive and a send need.
ServerPair completePair(const QString& name, const QString& pop3Server) {
    ServerPair pair;
    ServerPair_SetDefaults(pair);
    pair.name = name;
    pair.pop3Server = pop3Server;
    pair.smtpServer = "smtp.example.org";
    pair.userName = "ann";
    pair.password = "secret";
    return pair;
}

// The program's start on the accounts of the program folder: the first account opened, on a new install.
void openFirstAccount(MailClient& client) {
    client.loadProgramSettings(1024, 768);
    ASSERT_EQ(client.loadAccountList(), 1);
    MailClient::AccountOpening opening;
    opening.newInstall = true;
    client.openAccount(opening);
}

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
        for (int i = 0; i < 2; ++i)
            Servers_Add(stores.serverPairs, completePair(QString("pair %1").arg(i), "pop.example.org"));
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

// What the switch asks of the windows, in order.
class MailClientTestWindow : public AccountSwitchWindow {
public:
    QStringList calls;
    void setWaitCursor(bool wait) override { calls << (wait ? "wait" : "arrow"); }
    void setMenuItemChecked(int position, bool checked) override {
        calls << QString("%1 %2").arg(checked ? "check" : "uncheck").arg(position);
    }
    void openInFolder() override { calls << "open In"; }
    void setWindowIcon(int resource) override { calls << QString("icon %1").arg(resource); }
    void setTrayIcon(bool unread) override { calls << QString("tray %1").arg(unread); }
    void setCaption(const QString& caption) override { calls << caption; }
    void redraw() override { calls << "redraw"; }
};

// Two accounts on disk, Home open; Work has a full name and a group of its own.
class MailClientAccountTest : public EngineStoreTest {
protected:
    void SetUp() override {
        EngineStoreTest::SetUp();
        AccountList list;
        Accounts_Add(list, "Home", "Home", "", {});
        Accounts_Add(list, "Work", "WorkFolder", "", {});
        // A damaged list may name a folder outside the accounts folder.
        Accounts_Add(list, "Stray", "../Home", "", {});
        ASSERT_EQ(Accounts_Save(list, programFolder()), 1);
        UserSettings work;
        UserSettings_SetDefaults(work, "WorkFolder");
        work.fullName = "Joe";
        ASSERT_EQ(UserSettings_Save(work, programFolder(), "WorkFolder"), 1);
        GroupList groups;
        groups.items.push_back(Group{"Colleagues", {}});
        ASSERT_EQ(Groups_Save(groups, programFolder(), "WorkFolder"), 1);

        client = std::make_unique<MailClient>(programFolder());
        ASSERT_NO_FATAL_FAILURE(openFirstAccount(*client));
        ASSERT_EQ(client->userSettings().accountFolder, "Home");
        ASSERT_TRUE(client->groups() && client->folders() && client->mailbox() && client->addressBook());
        boxes.clear();
    }

    std::unique_ptr<MailClient> client;
    MailClientTestWindow window;
};

// A switch saves the open account's stores and loads the other account's in their place.
TEST_F(MailClientAccountTest, ASwitchLoadsTheOtherAccountsStores) {
    EXPECT_EQ(client->groups()->count(), 0);
    EXPECT_EQ(client->switchAccount(1, window), MailClient::Switch::Switched);
    EXPECT_EQ(client->accounts().current, 1);
    EXPECT_EQ(client->userSettings().accountFolder, "WorkFolder");
    EXPECT_EQ(client->userSettings().fullName, "Joe");
    ASSERT_TRUE(client->groups());
    ASSERT_EQ(client->groups()->count(), 1);
    EXPECT_EQ(client->groups()->items[0].name, "Colleagues");
    EXPECT_EQ(client->mailboxView().addressBook, client->addressBook());
    EXPECT_EQ(client->stores().filing.addressBook, client->addressBook());
    EXPECT_TRUE(window.calls.contains("open In"));
    EXPECT_TRUE(window.calls.contains("Lumora Email - Work"));
    // Home's stores were written into Home's folder on the way out.
    EXPECT_TRUE(QFile::exists(accountFolderPath(programFolder(), "Home") + "/Folders.dat"));
    EXPECT_TRUE(boxes.isEmpty());
}

// A switch that cannot be made leaves the open account, its stores and the windows as they were, and
// writes nothing.
TEST_F(MailClientAccountTest, ARefusedSwitchKeepsTheOpenAccountsStores) {
    const struct {
        const char* name;
        int index;
        MailClient::Switch result;
    } cases[] = {
        {"no such account", 7, MailClient::Switch::NoSuchAccount},
        {"folder outside the accounts folder", 2, MailClient::Switch::DamagedFolderName},
    };
    const GroupList* groups = client->groups();
    const AddressBook* book = client->addressBook();
    const FolderList* folders = client->folders();
    const Mailbox* mailbox = client->mailbox();
    const QString foldersFile = accountFolderPath(programFolder(), "Home") + "/Folders.dat";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(client->switchAccount(c.index, window), c.result);
        EXPECT_EQ(client->accounts().current, 0);
        EXPECT_EQ(client->userSettings().accountFolder, "Home");
        EXPECT_EQ(client->groups(), groups);
        EXPECT_EQ(client->addressBook(), book);
        EXPECT_EQ(client->folders(), folders);
        EXPECT_EQ(client->mailbox(), mailbox);
        EXPECT_EQ(client->mailboxView().addressBook, book);
        EXPECT_TRUE(window.calls.isEmpty());
        EXPECT_FALSE(QFile::exists(foldersFile));
    }
    EXPECT_TRUE(boxes.isEmpty());
}

// The program ends while a receive holds a message it took and has not stored, and the exit compacts In: the
// session stops first and stores what it took through the index as it stands, and only then is In compacted.
// Every message of In opens its own text.
TEST_F(EngineStoreTest, AnExitDuringAReceiveStoresWhatWasTakenBeforeCompactingAFolder) {
    AccountList list;
    Accounts_Add(list, "Home", "Home", "", {"me@home.example"});
    ASSERT_EQ(Accounts_Save(list, programFolder()), 1);
    UserSettings user;
    UserSettings_Load(user, programFolder(), "Home");
    user.fullName = "Me Myself";
    user.emailAddress = "me@home.example";
    user.lastEmailId = 4;
    ASSERT_EQ(UserSettings_Save(user, programFolder(), "Home"), 1);
    // In: four emails, the first two deleted, so that a compaction moves the others' records.
    for (std::int32_t id = 1; id <= 4; ++id) {
        Email e;
        Email_SetSubject(e, QString("Old %1").arg(id), kSubjectAsIs);
        Email_SetText(e, QString("The text of old %1. ").repeated(20 * id).arg(id));
        e.received = 1;
        MailboxIcon icon;
        icon.id = id;
        icon.received = 1;
        icon.deleted = id <= 2;
        icon.setSubject(e.subject);
        ASSERT_TRUE(Mailbox_StoreEmail(programFolder(), user, e, icon, "In", 1));
    }
    ServerPairList pairs;
    ServerPair pair;
    ServerPair_SetDefaults(pair);
    pair.pop3Server = "pop.example.org";
    pair.smtpServer = "smtp.example.org";
    pair.userName = "me";
    pair.password = "secret";
    pair.timeoutSeconds = 60;
    Servers_Add(pairs, pair);
    ASSERT_EQ(Servers_Save(pairs, programFolder()), 1);

    MailClient client(programFolder());
    ASSERT_NO_FATAL_FAILURE(openFirstAccount(client));
    ASSERT_EQ(client.mailbox()->count(), 4);
    client.createSessions();

    // The server sends the first message and never the second: the session holds the first, taken.
    ScriptedPop3 server;
    for (int i = 1; i <= 2; ++i) {
        server.messages << "From: Alice Smith <alice@friends.example>\nTo: me@home.example\nSubject: New " +
                               QByteArray::number(i) + "\n\nThe text of new " + QByteArray::number(i) + ".\n";
        server.ids << "new-" + QByteArray::number(i);
    }
    server.special = [](FakeMailTransport&, const QByteArray& line) { return line == "RETR 2"; };
    QPointer<FakeMailTransport> fake;
    useFakeTransport(*client.pop3Socket(), fake, [&server](FakeMailTransport& f) { server.attach(f); });
    client.startSendReceive(ORIGIN_RECEIVE_ONLY);
    QDeadlineTimer deadline(60000);
    while (!server.log.contains("RETR 2") && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(server.log.contains("RETR 2"));
    ASSERT_FALSE(client.pop3Idle());

    makeTheNextExitCompact(client.folders()->count(), kInFolder);
    client.saveOnExit();
    client.stopSessions(); // as the window's end does after its loop

    Mailbox in;
    ASSERT_EQ(Mailbox_ReadIndex(in, Emails_BoxPath(programFolder(), "Home", "In"), user.ownerId), IndexRead::Read);
    QStringList subjects;
    for (const MailboxIcon& icon : in.icons) {
        ASSERT_FALSE(icon.deleted) << "an icon the compaction dropped came back with an index of before it";
        Email e;
        ASSERT_TRUE(Emails_Load(e, programFolder(), "Home", "In", icon.recordOffset)) << icon.subject().toStdString();
        EXPECT_EQ(e.subject, icon.subject());
        const QString number = icon.subject().section(' ', 1);
        EXPECT_TRUE(e.body.contains("The text of " + icon.subject().section(' ', 0, 0).toLower() + " " + number + "."))
            << "the email " << icon.subject().toStdString() << " opens another's text";
        subjects << e.subject;
    }
    EXPECT_EQ(subjects, (QStringList{"Old 3", "Old 4", "New 1"}));
    EXPECT_EQ(Pop3_LoadDownloaded(programFolder(), client.serverPairs().pairs[0].id), QSet<QByteArray>{"new-1"});
    EXPECT_TRUE(boxes.isEmpty()) << boxes.value(0).text.toStdString();
}

// While it lives, a write that would take a file past `bytes` fails, as on a full disk.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit cap = m_old;
        cap.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &cap);
    }
    ~FileSizeCap() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// The email ids the file of ids being stored names.
QList<std::int32_t> pendingEmailIds(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    platform::ByteReader r(file.readAll());
    QList<std::int32_t> ids;
    for (std::int32_t i = 0, n = r.i32(); i < n && r.ok(); ++i) {
        r.skip(kDownloadedRecordBytes);
        ids << r.i32();
        r.skip(r.i32());
    }
    return r.ok() ? ids : QList<std::int32_t>{};
}

// Pair 1's batch (the account's pair) cannot be stored: its account's settings, which take its ids first, cannot
// be written for a moment. Its messages stay on the server and its ids stay given. In the next pass pair 0's
// messages (no account uses pair 0: they go to the main account) get ids of their own, and pair 1's messages are
// then fetched and stored, not taken as stored under ids that hold pair 0's mail and deleted on the server.
TEST_F(EngineStoreTest, IdsOfABatchThatCouldNotBeStoredAreNeverGivenAgain) {
    AccountList list;
    Accounts_Add(list, "Home", "Home", "", {"me@home.example"});
    ASSERT_EQ(Accounts_Save(list, programFolder()), 1);
    ServerPairList pairs;
    for (int i = 0; i < 2; ++i) {
        ServerPair pair = completePair(QString("pair %1").arg(i), QString("pop%1.example.org").arg(i));
        pair.timeoutSeconds = 60;
        Servers_Add(pairs, pair);
    }
    ASSERT_EQ(Servers_Save(pairs, programFolder()), 1);
    UserSettings user;
    UserSettings_Load(user, programFolder(), "Home");
    user.fullName = "Me Myself";
    user.emailAddress = "me@home.example";
    user.serverPairId = pairs.pairs[1].id;
    ASSERT_EQ(UserSettings_Save(user, programFolder(), "Home"), 1);

    MailClient client(programFolder());
    ASSERT_NO_FATAL_FAILURE(openFirstAccount(client));
    client.createSessions();
    // The pass goes on from pair to pair as the window has it go.
    QObject::connect(&client, &MailClient::pop3Finished, &client, [&client](int o) { client.nextServerPair(o); });
    QObject::connect(&client, &MailClient::pairSkipped, &client, [&client](int o) { client.nextServerPair(o); });
    ScriptedPop3 servers[2];
    for (int i = 1; i <= 2; ++i) {
        servers[1].messages << "From: Alice <alice@friends.example>\nTo: me@home.example\nSubject: Pair 1 message " +
                                   QByteArray::number(i) + "\n\nText.\n";
        servers[1].ids << "p1-" + QByteArray::number(i);
    }
    QPointer<FakeMailTransport> fake;
    useFakeTransport(*client.pop3Socket(), fake, [&servers](FakeMailTransport& f) {
        f.onConnected = [](FakeMailTransport& t) { t.replyLine("+OK ready"); };
        f.onLine = [&servers](FakeMailTransport& t, const QByteArray& line) {
            ScriptedPop3& server = servers[t.host == "pop0.example.org" ? 0 : 1];
            server.log << line;
            server.answer(t, line);
        };
    });
    const auto pass = [&](int quits) {
        ASSERT_EQ(client.prepareSendReceive(), MailClient::Missing::Nothing);
        client.startSendReceive(ORIGIN_RECEIVE_ONLY);
        QDeadlineTimer deadline(60000);
        while (servers[1].log.count("QUIT") < quits && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(servers[1].log.count("QUIT"), quits);
        QDeadlineTimer after(300);
        while (!after.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };

    {
        // The settings record (2,700 bytes) cannot be written; the few bytes before it can.
        FileSizeCap full(2000);
        pass(1);
    }
    ASSERT_EQ(boxes.size(), 1) << "the store's failure is said";
    boxes.clear();
    const QList<std::int32_t> failedIds = pendingEmailIds(Pop3_PendingFilePath(programFolder(), pairs.pairs[1].id));
    ASSERT_EQ(failedIds.size(), 2);
    EXPECT_TRUE(servers[1].deleted.isEmpty());
    const qsizetype secondPass = servers[1].log.size();

    for (int i = 1; i <= 2; ++i) {
        servers[0].messages << "From: Bob <bob@friends.example>\nTo: me@home.example\nSubject: Pair 0 message " +
                                   QByteArray::number(i) + "\n\nText.\n";
        servers[0].ids << "p0-" + QByteArray::number(i);
    }
    pass(2);

    Mailbox in;
    ASSERT_EQ(Mailbox_ReadIndex(in, Emails_BoxPath(programFolder(), "Home", "In"), client.userSettings().ownerId),
              IndexRead::Read);
    QSet<std::int32_t> ids;
    QStringList subjects;
    for (const MailboxIcon& icon : in.icons) {
        EXPECT_FALSE(ids.contains(icon.id)) << "id " << icon.id << " twice";
        ids.insert(icon.id);
        subjects << icon.subject();
        if (icon.subject().startsWith("Pair 0")) {
            EXPECT_FALSE(failedIds.contains(icon.id))
                << "pair 0's message took id " << icon.id << " of the failed batch";
        }
    }
    subjects.sort();
    EXPECT_EQ(subjects, (QStringList{"Pair 0 message 1", "Pair 0 message 2", "Pair 1 message 1", "Pair 1 message 2",
                                     "Welcome!"}));
    EXPECT_EQ(Pop3_LoadDownloaded(programFolder(), pairs.pairs[1].id), (QSet<QByteArray>{"p1-1", "p1-2"}));
    const QList<QByteArray> pair1 = servers[1].log.mid(secondPass);
    EXPECT_TRUE(pair1.contains("RETR 1") && pair1.contains("RETR 2")) << "taken as stored without being fetched";
    EXPECT_TRUE(boxes.isEmpty()) << boxes.value(0).text.toStdString();
}

// A receive holds the first message it took, unstored, when it ends: by the user's Stop, or by the server hanging
// up during the automatic check (whose own boxes stay quiet). The store at that end fails, as on a full disk. The
// failure is said in one box, and the message stays on the server: neither recorded nor deleted.
class ReceiveEndTest : public EngineStoreTest {
protected:
    void endAReceiveWhileItsStoreFails(int origin, bool serverHangsUp);
};

void ReceiveEndTest::endAReceiveWhileItsStoreFails(int origin, bool serverHangsUp) {
    const QString program = programFolder();
    AccountList list;
    Accounts_Add(list, "Home", "Home", "", {"me@home.example"});
    ASSERT_EQ(Accounts_Save(list, program), 1);
    ServerPairList pairs;
    ServerPair pair = completePair("pair", "pop.example.org");
    pair.timeoutSeconds = 60;
    Servers_Add(pairs, pair);
    ASSERT_EQ(Servers_Save(pairs, program), 1);

    MailClient client(program);
    ASSERT_NO_FATAL_FAILURE(openFirstAccount(client));
    client.createSessions();
    const int before = client.mailbox()->count();
    ScriptedPop3 server;
    for (int i = 1; i <= 2; ++i) {
        server.messages << "From: Alice <alice@friends.example>\nTo: me@home.example\nSubject: New " +
                               QByteArray::number(i) + "\n\n" +
                               QByteArray("The text of a new message.\n").repeated(200);
        server.ids << "new-" + QByteArray::number(i);
    }
    // The second message never comes: the session holds the first, taken.
    server.special = [](FakeMailTransport&, const QByteArray& line) { return line == "RETR 2"; };
    QPointer<FakeMailTransport> fake;
    useFakeTransport(*client.pop3Socket(), fake, [&server](FakeMailTransport& f) { server.attach(f); });
    client.startSendReceive(origin);
    QDeadlineTimer deadline(60000);
    while (!server.log.contains("RETR 2") && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(server.log.contains("RETR 2"));
    ASSERT_FALSE(client.pop3Idle());
    ASSERT_TRUE(boxes.isEmpty());

    {
        FileSizeCap full(2000);
        if (serverHangsUp) {
            ASSERT_TRUE(fake);
            fake->closeFromPeer();
        } else {
            client.stopSessions();
        }
        QDeadlineTimer ended(60000);
        while (!client.pop3Idle() && !ended.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(client.pop3Idle());
        QDeadlineTimer after(300);
        while (!after.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_EQ(boxes.size(), 1) << "the store's failure is said once";
    EXPECT_TRUE(boxes[0].text.contains("disk is full")) << boxes[0].text.toStdString();
    EXPECT_TRUE(server.deleted.isEmpty());
    EXPECT_TRUE(Pop3_LoadDownloaded(program, pairs.pairs[0].id).isEmpty());
    EXPECT_EQ(client.mailbox()->count(), before);
}

TEST_F(ReceiveEndTest, AStoreThatFailsAsTheUserStopsAReceiveIsSaid) {
    endAReceiveWhileItsStoreFails(ORIGIN_RECEIVE_ONLY, false);
}

TEST_F(ReceiveEndTest, AStoreThatFailsAsTheServerEndsAnAutomaticCheckIsSaid) {
    endAReceiveWhileItsStoreFails(ORIGIN_AUTOMATIC, true);
}

} // namespace
