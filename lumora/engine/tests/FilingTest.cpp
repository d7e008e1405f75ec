#include "EngineTest.h"
#include "FakeMailTransport.h"
#include "ScriptedPop3.h"
#include "TextMarkHelpers.h"

#include "lumora/engine/Accounts.h"
#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Arrangement.h"
#include "lumora/engine/Brain.h"
#include "lumora/engine/Countries.h"
#include "lumora/engine/Dictionary.h"
#include "lumora/engine/DownloadFiling.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/EmailText.h"
#include "lumora/engine/Filing.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/MailboxOps.h"
#include "lumora/engine/MailboxView.h"
#include "lumora/engine/MessageCodecs.h"
#include "lumora/engine/MessageParser.h"
#include "lumora/engine/Pop3Session.h"
#include "lumora/engine/Servers.h"
#include "lumora/engine/Settings.h"

#include "platform/TextFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QtEndian>

#include <cerrno>
#include <functional>

#include <sys/inotify.h>
#include <unistd.h>

using namespace lumora;

namespace {

class RecordingWindow : public FilingWindow {
public:
    void setClassIcon(int resource) override { calls << QString("icon %1").arg(resource); }
    void postTrayNewMail() override { calls << "tray new mail"; }
    void queueSound(const QString& path) override { calls << "sound " + path; }
    QStringList calls;
};

class RecordingHooks : public MailboxHooks {
public:
    void repaint(int pane, int kind) override { repaints << QString("%1/%2").arg(pane).arg(kind); }
    void pushUndo(const IconUndo&) override {}
    void learnJunk(const Email&, bool) override {}
    void emailShown(Email&, bool) override {}
    void newMailSeen() override {}
    QStringList repaints;
};

constexpr std::int32_t kPair = 1;

} // namespace

// Two accounts on server pair 1: "Main" (the current one, me@home.example) and "Kid"
// (kid@home.example). Main's book holds Alice (with a sound and a picture), Bob, Carol and the user.
class FilingTest : public EngineStoreTest {
protected:
    void SetUp() override {
        EngineStoreTest::SetUp();
        program = platform::programFolder(QStringLiteral("lumora"));
        for (const char* folder : {"Main", "Kid"})
            ASSERT_TRUE(QDir().mkpath(program + "/Accounts/" + folder));
        Accounts_Add(accounts, "Main", "Main", "", {"me@home.example"});
        Accounts_Add(accounts, "Kid", "Kid", "", {"kid@home.example"});
        accounts.current = 0;
        writeUser("Main", [](UserSettings& u) { u.emailAddress = "me@home.example"; });
        writeUser("Kid", [](UserSettings&) {});
        UserSettings_Load(user, program, "Main");

        AddressBook book;
        AddressBook_AddPerson(book, person("Alice Smith", "alice@friends.example"), 3, 4, "Chime", 0);
        AddressBook_AddPerson(book, person("Bob", "bob@friends.example"), 0, 0, "", 0);
        AddressBook_AddPerson(book, person("Carol", "carol@friends.example"), 0, 0, "", 0);
        AddressBook_AddPerson(book, person("Me", "me@home.example"), 0, 0, "", 0);
        ASSERT_TRUE(AddressBook_Save(book, program, "Main"));
        AddressBook_Load(shownBook, program, "Main");

        GeneralSettings_SetDefaults(general, 1024);
        Brain_LoadFile(brain, program);
        stores.programFolder = program;
        stores.accounts = &accounts;
        stores.brain = brain.get();
        stores.general = &general;
        stores.user = &user;
        stores.addressBook = shownBook.get();
        stores.window = &window;
    }

    static PersonTexts person(const QString& name, const QString& address) {
        PersonTexts t;
        t.name = name;
        t.emailAddress = address;
        return t;
    }

    template <class F> void writeUser(const QString& folder, F&& change) {
        UserSettings u;
        UserSettings_SetDefaults(u, folder);
        u.serverPairId = kPair;
        change(u);
        ASSERT_TRUE(UserSettings_Save(u, program, folder));
    }

    // A message that raises no suspicion at all.
    static Email plainEmail() {
        Email e;
        Email_Clear(e);
        e.senderName = "Ann Other";
        e.senderAddress = "ann@example.org";
        e.recipients = {{"Me", "me@home.example"}};
        Email_SetSubject(e, "Plans", 0);
        e.body = "Hello there, see you soon.";
        e.mailer = "Mailer 1.0";
        e.date = 133000000000000000LL;
        e.receivedTime = e.date;
        return e;
    }

    // Main's In holds "Old 1".."Old <old>" then "New 1".."New <added>", each icon opening its own record.
    void expectOldThenNewInIn(int old, int added) {
        const QList<MailboxIcon> stored = icons("Main", "In");
        ASSERT_EQ(stored.size(), old + added);
        for (int i = 0; i < old + added; ++i) {
            Email e;
            ASSERT_TRUE(Emails_Load(e, program, "Main", "In", stored[i].recordOffset)) << i;
            EXPECT_EQ(e.subject,
                      i < old ? QStringLiteral("Old %1").arg(i + 1) : QStringLiteral("New %1").arg(i - old + 1));
        }
    }

    // The icons and first record of an account's folder.
    QList<MailboxIcon> icons(const QString& account, const QString& stem) {
        Mailbox index;
        UserSettings u;
        UserSettings_Load(u, program, account);
        Mailbox_ReadIndex(index, Emails_BoxPath(program, account, stem), u.ownerId);
        return QList<MailboxIcon>(index.icons.begin(), index.icons.end());
    }

    // In open in the window: the shown folder of the stores' view, with hooks that record repaints.
    struct ShownIn {
        FolderList folders;
        Mailbox box;
        IconScroll scroll;
        RecordingHooks hooks;
        MailboxView view;
    };
    void showIn(ShownIn& in) {
        Folders_Load(in.folders, program, "Main");
        in.folders.current = kInFolder;
        Mailbox_LoadIndex(in.box, program, user, "In");
        in.view.programFolder = program;
        in.view.user = &user;
        in.view.general = &general;
        in.view.folders = &in.folders;
        in.view.current = &in.box;
        in.view.iconScroll = &in.scroll;
        in.view.clientWidth = 800;
        in.view.clientHeight = 600;
        in.view.hooks = &in.hooks;
        stores.view = &in.view;
    }

    // In: `count` emails "Old 1" .., records end to end, the index the last thing in the file (no room before it).
    void writeLargeIn(int count) {
        Mailbox written;
        written.ownerId = user.ownerId;
        QByteArray records;
        for (int i = 1; i <= count; ++i) {
            Email e = plainEmail();
            Email_SetSubject(e, QStringLiteral("Old %1").arg(i), 0);
            const QByteArray record = Email_Serialize(e);
            MailboxIcon icon;
            icon.id = i;
            icon.recordOffset = std::int32_t(4 + records.size());
            icon.recordSize = std::int32_t(record.size());
            icon.setSubject(e.subject);
            written.icons.push_back(icon);
            records += record;
        }
        QByteArray head(4, '\0');
        qToLittleEndian<std::int32_t>(std::int32_t(4 + records.size()), head.data());
        QFile file(Emails_BoxPath(program, "Main", "In"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(head + records + Mailbox_SerializeIndex(written));
        file.close();
        user.lastEmailId = count;
        ASSERT_TRUE(UserSettings_Save(user, program, "Main"));
    }

    // Messages "New 1" .. "New <count>" from Alice on the scripted server, with the ids "new-1" ...
    static void serveNew(ScriptedPop3& server, int count) {
        for (int i = 1; i <= count; ++i) {
            server.messages << "From: Alice Smith <alice@friends.example>\nTo: me@home.example\nSubject: New " +
                                   QByteArray::number(i) + "\n\nText.\n";
            server.ids << "new-" + QByteArray::number(i);
        }
    }

    // The pair whose sessions talk to a scripted server.
    static ServerPair scriptedPair(int timeoutSeconds) {
        ServerPair pair;
        ServerPair_SetDefaults(pair);
        pair.id = kPair;
        pair.pop3Server = QStringLiteral("pop.example.org");
        pair.userName = QStringLiteral("me");
        pair.password = QStringLiteral("secret");
        pair.timeoutSeconds = timeoutSeconds;
        return pair;
    }

    // One session of `pair` with the scripted server and `filer`, run until it ends; false when it never does.
    bool receiveFrom(ScriptedPop3& server, const ServerPair& pair, DownloadedMailFiler& filer) {
        MailSocket socket{MailSocket::Kind::Pop3};
        QPointer<FakeMailTransport> fake;
        useFakeTransport(socket, fake, [&server](FakeMailTransport& f) { server.attach(f); });
        Pop3Session session{socket};
        bool finished = false;
        QObject::connect(&session, &Pop3Session::finished, [&finished] { finished = true; });
        if (!session.start(pair, 0, program, filer))
            return false;
        QDeadlineTimer deadline(60000);
        while (!finished && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return finished;
    }

    QString attachment(const QString& name, const QByteArray& content) {
        QDir().mkpath(program + "/Attachments");
        QFile f(program + "/Attachments/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return program + "/Attachments/" + name;
    }
    QString attachmentsFolder() const { return QString(program + "/Attachments/").replace('/', '\\'); }

    // A leaf part whose file lies in the Attachments folder.
    MimePart* leaf(MimePart* parent, std::int32_t kind, const QString& name, const QByteArray& content) {
        MimePart* p = MimePart_Create(parent, kind, 2);
        p->fileName = name;
        p->folder = attachmentsFolder();
        p->bytesWritten = std::int32_t(content.size());
        attachment(name, content);
        return p;
    }

    QString program;
    AccountList accounts;
    UserSettings user;
    GeneralSettings general;
    std::unique_ptr<AddressBook> shownBook;
    std::unique_ptr<Brain> brain;
    RecordingWindow window;
    FilingStores stores;
};

TEST_F(FilingTest, DecisionTable) {
    // The subject's punctuation scores 98 and its three blanks 98 more (together 100): the words and
    // the other suspicions score nothing in this Brain.
    const QString junky = "Win!", certain = "Win!   now", plain = "Plans";
    const QString stranger = "ann@example.org";
    const struct Row {
        const char* what;
        QString sender;
        QStringList to;
        QString subject;
        int threshold;
        const char* stem; // "" when nothing is stored
        int score;
    } rows[] = {
        {"stranger, junk score", stranger, {"me@home.example"}, junky, 75, "Junk", 98},
        {"stranger, clean", stranger, {"me@home.example"}, plain, 75, "In", 0},
        {"stranger at threshold 0", stranger, {"me@home.example"}, plain, 0, "Junk", 0},
        {"stranger at threshold 100, 98", stranger, {"me@home.example"}, junky, 100, "In", 98},
        {"stranger at threshold 100, 100", stranger, {"me@home.example"}, certain, 100, "Junk", 100},
        {"sender in the book", "Alice@Friends.example", {"me@home.example"}, junky, 0, "In", 0},
        {"own address in the book, threshold 0", "me@home.example", {"me@home.example"}, junky, 0, "Junk", 0},
        {"own address in the book, threshold 75", "me@home.example", {"me@home.example"}, junky, 75, "In", 0},
        {"two recipients in the book", stranger, {"bob@friends.example", "carol@friends.example"}, junky, 75, "In", 0},
        {"two recipients in the book, threshold 0",
         stranger,
         {"bob@friends.example", "carol@friends.example"},
         junky,
         0,
         "Junk",
         0},
        {"one recipient in the book", stranger, {"bob@friends.example", "x@y.example"}, junky, 75, "Junk", 98},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QDir(program + "/Accounts/Main").removeRecursively();
        QDir().mkpath(program + "/Accounts/Main");
        writeUser("Main", [&](UserSettings& u) {
            u.emailAddress = "me@home.example";
            u.junkThreshold = row.threshold;
        });
        AddressBook book;
        for (const Person& p : shownBook->people)
            AddressBook_AddPerson(book, p, p.pictureColumn, p.pictureRow, p.sound, 0);
        AddressBook_Save(book, program, "Main");
        Brain_LoadFile(brain, program);
        stores.brain = brain.get();
        brain->suspicionJunk[4] = 100;
        brain->suspicionJunk[23 - 1] = 100;

        Email e = plainEmail();
        e.senderAddress = row.sender;
        e.recipients.clear();
        for (const QString& to : row.to)
            e.recipients.append({"", to});
        Email_SetSubject(e, row.subject, 0);
        const FilingResult r = Filing_ProcessNewEmail(stores, 0, 0, e, nullptr);
        EXPECT_TRUE(r.stored);
        EXPECT_EQ(r.score, row.score);
        EXPECT_EQ(r.junk, QString(row.stem) == "Junk");
        const QList<MailboxIcon> in = icons("Main", "In"), junk = icons("Main", "Junk");
        const QList<MailboxIcon>& there = r.junk ? junk : in;
        ASSERT_EQ(there.size(), 1);
        EXPECT_EQ((r.junk ? in : junk).size(), 0);
        EXPECT_EQ(there[0].junkScore, row.score);
        EXPECT_EQ(there[0].id, 1);
        EXPECT_EQ(there[0].state, kStateUnread);
        // What the Brain learnt: the subject's suspicion on the side decided.
        EXPECT_EQ((r.junk ? brain->suspicionJunk : brain->suspicionGood)[4],
                  (r.junk ? 100 : 0) + (row.subject.contains('!') ? 1 : 0));
    }
}

TEST_F(FilingTest, AChildsJunkIsDroppedButLearnt) {
    writeUser("Kid", [](UserSettings& u) {
        u.childAccount = 1;
        u.junkThreshold = 10;
    });
    brain->suspicionJunk[4] = 100;
    Email junk = plainEmail();
    Email_SetSubject(junk, "Win!", 0);
    const FilingResult r = Filing_ProcessNewEmail(stores, 1, 0, junk, nullptr);
    EXPECT_TRUE(r.junk);
    EXPECT_FALSE(r.stored);
    EXPECT_TRUE(r.dropped);
    EXPECT_TRUE(r.handled()) << "the session must not fetch it again";
    EXPECT_TRUE(icons("Kid", "Junk").isEmpty());
    EXPECT_TRUE(icons("Kid", "In").isEmpty());
    EXPECT_EQ(brain->suspicionJunk[4], 101);
    EXPECT_TRUE(window.calls.isEmpty());

    Email good = plainEmail();
    EXPECT_TRUE(Filing_ProcessNewEmail(stores, 1, 0, good, nullptr).stored);
    EXPECT_EQ(icons("Kid", "In").size(), 1);
    UserSettings kid;
    UserSettings_Load(kid, program, "Kid");
    EXPECT_EQ(kid.lastEmailId, 2) << "the dropped email used an id too";
}

TEST_F(FilingTest, ExecutableAttachmentsOfJunk) {
    brain->suspicionJunk[4] = 100;
    const struct {
        const char* what;
        QString subject;
        int deleteExecutables;
        bool junk, kept;
    } rows[] = {
        {"junk, deletion on", "Win!", 1, true, false},
        {"junk, deletion off", "Win!", 0, true, true},
        {"not junk", "Plans", 1, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        writeUser("Main", [&](UserSettings& u) { u.deleteJunkExecutables = row.deleteExecutables; });
        const QString exe = attachment("setup.exe", "MZ");
        const QString photo = attachment("photo.jpg", "JPEG");
        Email e = plainEmail();
        Email_SetSubject(e, row.subject, 0);
        Email_AddAttachment(e, attachmentsFolder(), "photo.jpg", 4);
        Email_AddAttachment(e, attachmentsFolder(), "setup.exe", 2);
        const FilingResult r = Filing_ProcessNewEmail(stores, 0, 0, e, nullptr);
        EXPECT_EQ(r.junk, row.junk);
        EXPECT_TRUE(e.suspicions & kSuspectExecutable);
        EXPECT_EQ(QFile::exists(exe), row.kept);
        EXPECT_TRUE(QFile::exists(photo));
        EXPECT_EQ(e.attachments.size(), 2) << "a deleted file stays listed";
    }

    // A known sender of programs whose first attachment is one scores 99, whatever the words say.
    Email e = plainEmail();
    e.senderAddress = "Virus-Sender@mailer.invalid";
    Email_AddAttachment(e, attachmentsFolder(), "run.exe", 2);
    FilingResult r = Filing_ProcessNewEmail(stores, 0, 0, e, nullptr);
    EXPECT_EQ(r.score, 99);
    EXPECT_TRUE(r.junk);
    // ...but not when the program is not the first attachment.
    e = plainEmail();
    e.senderAddress = "virus-sender@mailer.invalid";
    Email_AddAttachment(e, attachmentsFolder(), "photo.jpg", 4);
    Email_AddAttachment(e, attachmentsFolder(), "run.exe", 2);
    r = Filing_ProcessNewEmail(stores, 0, 0, e, nullptr);
    EXPECT_LT(r.score, 75);
    EXPECT_FALSE(r.junk);
}

TEST_F(FilingTest, SuspicionBits) {
    const WordSet dictionary({"the"});
    const struct Row {
        int bit; // -1: no bit
        const char* what;
        std::function<void(Email&)> change;
        int notYou = 0;
        bool spelling = false;
    } rows[] = {
        {-1, "a plain email", [](Email&) {}},
        {0, "parts did not match (session)", [](Email& e) { e.suspicions |= 1 << 0; }},
        {1, "no date (parser)", [](Email& e) { e.suspicions |= 1 << 1; }},
        {2, "future date (parser)", [](Email& e) { e.suspicions |= 1 << 2; }},
        {3, "old date (parser)", [](Email& e) { e.suspicions |= 1 << 3; }},
        {4, "subject with $", [](Email& e) { Email_SetSubject(e, "Only $5", 0); }},
        {4, "subject with #", [](Email& e) { Email_SetSubject(e, "No #1", 0); }},
        {4, "subject with ?", [](Email& e) { Email_SetSubject(e, "Lunch?", 0); }},
        {5, "single-part HTML (parser)", [](Email& e) { e.suspicions |= 1 << 5; }},
        {7, "no recipients", [](Email& e) { e.recipients.clear(); }},
        {7, "no recipient with an at sign",
         [](Email& e) {
             e.recipients = {{"All", "undisclosed-recipients"}};
         }},
        {8, "sender without an at sign", [](Email& e) { e.senderAddress = "ann4567xkcd"; }},
        {9, "a program attached", [](Email& e) { Email_AddAttachment(e, "C:\\", "game.scr", 1); }},
        {10, "only line breaks and blanks", [](Email& e) { e.body = "\r\n  \r\n"; }},
        {10, "no body", [](Email& e) { e.body.clear(); }},
        {11, "a single name", [](Email& e) { e.senderName = "Ann"; }},
        {12, "bad time zone (parser)", [](Email& e) { e.suspicions |= 1 << 12; }},
        {13, "five recipients beginning alike",
         [](Email& e) {
             e.recipients = {
                 {"", "amy@x.org"}, {"", "al@x.org"}, {"", "ann@x.org"}, {"", "abe@x.org"}, {"", "ad@x.org"}};
         }},
        {-1, "four recipients beginning alike",
         [](Email& e) {
             e.recipients = {{"", "amy@x.org"}, {"", "al@x.org"}, {"", "ann@x.org"}, {"", "abe@x.org"}};
         }},
        {-1, "five recipients, one different",
         [](Email& e) {
             e.recipients = {
                 {"", "amy@x.org"}, {"", "al@x.org"}, {"", "ann@x.org"}, {"", "abe@x.org"}, {"", "bo@x.org"}};
         }},
        {14, "no name", [](Email& e) { e.senderName = e.senderAddress; }},
        {15, "not you", [](Email&) {}, 1},
        {17, "thirty recipients",
         [](Email& e) {
             e.recipients.clear();
             for (int i = 0; i < 30; ++i)
                 e.recipients.append({"", QString(QChar('a' + i % 26)) + "@x.org"});
         }},
        {18, "unknown mailer", [](Email& e) { e.mailer.clear(); }},
        {19, "feedback form", [](Email& e) { e.body = "Dear owner,\r\nBelow is the result of your feedback form."; }},
        {20, "digits in the address", [](Email& e) { e.senderAddress = "ann2@example.org"; }},
        {21, "four consonants in a row", [](Email& e) { e.senderAddress = "bcdf@example.org"; }},
        {-1, "y is no consonant", [](Email& e) { e.senderAddress = "bcyd@example.org"; }},
        {-1, "consonants after the at sign", [](Email& e) { e.senderAddress = "an@xkcdq.org"; }},
        {22, "a link in the body", [](Email& e) { e.body = "See http://example.org/page today."; }},
        {22, "a link in the subject", [](Email& e) { Email_SetSubject(e, "www.example.org", 0); }},
        {23, "three blanks in the subject", [](Email& e) { Email_SetSubject(e, "Plans   ahead", 0); }},
        {-1, "two blanks in the subject", [](Email& e) { Email_SetSubject(e, "Plans  ahead", 0); }},
        {24, "many spelling mistakes",
         [](Email& e) { e.body = "blorp fnarg zzyzx quux the the the the the the the the"; }, 0, true},
        {-1, "few spelling mistakes", [](Email& e) { e.body = "blorp the the the the the the the the the the the"; }, 0,
         true},
        {25, "free-mail provider", [](Email& e) { e.senderAddress = "ann@yahoo.co.uk"; }},
        {-1, "a provider word in another case", [](Email& e) { e.senderAddress = "ann@Yahoo.co.uk"; }},
        {-1, "a provider word not after the at sign", [](Email& e) { e.senderAddress = "msn@example.org"; }},
    };
    QSet<int> covered;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Brain_LoadFile(brain, program);
        stores.brain = brain.get();
        stores.dictionary = row.spelling ? &dictionary : nullptr;
        Email e = plainEmail();
        row.change(e);
        Filing_ProcessNewEmail(stores, 0, row.notYou, e, nullptr);
        const std::int32_t expected = row.bit < 0 ? 0 : 1 << row.bit;
        EXPECT_EQ(e.suspicions, expected) << std::hex << e.suspicions;
        // Learnt as good on the suspicion's own pair; bit 16 has none.
        if (row.bit >= 0) {
            const int pair = row.bit < 16 ? row.bit : row.bit - 1;
            EXPECT_EQ(brain->suspicionGood[std::size_t(pair)], 1);
            covered.insert(row.bit);
        }
    }
    // Bit 6, and bit 5 as filing sets it, are in MultipartText.
    EXPECT_EQ(covered.size(), 24);

    // The spelling suspicion needs the option.
    general.underlineSpelling = 0;
    stores.dictionary = &dictionary;
    Email e = plainEmail();
    e.body = "blorp fnarg zzyzx quux the the the the the the the the";
    Filing_ProcessNewEmail(stores, 0, 0, e, nullptr);
    EXPECT_EQ(e.suspicions, 0);
}

TEST_F(FilingTest, MultipartText) {
    struct Result {
        QString body;
        QStringList attachments;
        QStringList filesLeft;
        std::int32_t suspicions;
    };
    auto file = [&](std::unique_ptr<MimePart> root, float mimeVersion, int origin = 1) {
        Email e = plainEmail();
        e.body.clear();
        e.mimeVersion = mimeVersion;
        stores.origin = origin;
        Filing_ProcessNewEmail(stores, 0, 0, e, root.get());
        Result r;
        r.body = e.body;
        for (const EmailAttachment& a : e.attachments)
            r.attachments << a.fileName + ":" + QString::number(a.size);
        r.filesLeft = QDir(program + "/Attachments").entryList(QDir::Files, QDir::Name);
        QDir(program + "/Attachments").removeRecursively();
        r.suspicions = e.suspicions;
        return r;
    };

    auto root = MimePart_CreateRoot(kMimeAlternative, -1);
    leaf(root.get(), kMimeText, "Unnamed.txt", "Hello plain\r\n");
    leaf(root.get(), kMimeHtml, "Unnamed.html", "<p>Hello html</p>\r\n");
    Result r = file(std::move(root), 1.0f);
    EXPECT_EQ(r.body, "Hello plain\r\n");
    EXPECT_TRUE(r.attachments.isEmpty());
    EXPECT_TRUE(r.filesLeft.isEmpty());
    EXPECT_EQ(r.suspicions, 0);

    root = MimePart_CreateRoot(kMimeMixed, -1);
    leaf(root.get(), kMimeText, "Unnamed.txt", "See the picture.");
    leaf(root.get(), kMimeJpeg, "cat.jpg", "JPEGDATA");
    MimePart_Create(root.get(), kMimeNoFile, 2);
    r = file(std::move(root), 0.0f);
    EXPECT_EQ(r.body, "See the picture.");
    EXPECT_EQ(r.attachments, QStringList{"cat.jpg:8"});
    EXPECT_EQ(r.filesLeft, QStringList{"cat.jpg"});
    EXPECT_EQ(r.suspicions, kSuspectNoMimeVersion);

    // Only HTML: its text through the HTML conversion, and it stays an attachment of a mixed message.
    root = MimePart_CreateRoot(kMimeMixed, -1);
    const QByteArray page = "<p>Hello <b>there</b></p>\r\n.\r\n<p>not read</p>\r\n";
    leaf(root.get(), kMimeHtml, "page.html", page);
    r = file(std::move(root), 1.0f);
    EXPECT_TRUE(r.body.contains("Hello") && r.body.contains("there")) << r.body.toStdString();
    EXPECT_FALSE(r.body.contains("<b>") || r.body.contains("not read")) << r.body.toStdString();
    EXPECT_EQ(r.attachments, QStringList{"page.html:" + QString::number(page.size())});
    EXPECT_EQ(r.suspicions, kSuspectNoPlainText);

    // Nested: a mixed message whose first part is an alternative.
    root = MimePart_CreateRoot(kMimeMixed, -1);
    MimePart* alt = MimePart_Create(root.get(), kMimeAlternative, -1);
    leaf(alt, kMimeText, "a.txt", "Plain first");
    leaf(alt, kMimeHtml, "a.html", "<p>Html</p>");
    leaf(root.get(), kMimeOther, "report.pdf", "%PDF");
    r = file(std::move(root), 1.0f);
    EXPECT_EQ(r.body, "Plain first");
    EXPECT_EQ(r.attachments, QStringList{"report.pdf:4"});
    EXPECT_EQ(r.filesLeft, QStringList{"report.pdf"});

    // A missing part file: the box (not during the start-up check or the timer), then the HTML part.
    for (int origin : {1, 2}) {
        root = MimePart_CreateRoot(kMimeMixed, -1);
        MimePart* gone = leaf(root.get(), kMimeText, "gone.txt", "x");
        leaf(root.get(), kMimeHtml, "b.html", "<i>Fallback</i>");
        QFile::remove(program + "/Attachments/" + gone->fileName);
        boxes.clear();
        r = file(std::move(root), 1.0f, origin);
        EXPECT_EQ(r.body.trimmed(), "Fallback");
        EXPECT_TRUE(r.suspicions & kSuspectNoPlainText);
        if (origin == 1) {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_EQ(boxes[0].title, "MakeAttachmentIntoEmailsText()");
            EXPECT_EQ(boxes[0].text, "Couldn't find file");
            EXPECT_EQ(boxes[0].icon, MessageIcon::Warning);
        } else {
            EXPECT_TRUE(boxes.isEmpty());
        }
    }

    // A part file that names something outside the Attachments folder is neither read nor deleted.
    const QString outside = program + "/secret.txt";
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("secret");
    }
    root = MimePart_CreateRoot(kMimeAlternative, -1);
    MimePart* bad = MimePart_Create(root.get(), kMimeText, 2);
    bad->folder = attachmentsFolder();
    bad->fileName = "..\\secret.txt";
    boxes.clear();
    r = file(std::move(root), 1.0f);
    EXPECT_FALSE(r.body.contains("secret"));
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(FilingTest, TheReceivingAccount) {
    ServerPair pair;
    pair.id = kPair;
    const struct {
        const char* what;
        std::int32_t pair;
        QString to;
        int account;
        bool notYou;
    } rows[] = {
        {"addressed to the second account", kPair, "kid@home.example", 1, false},
        {"addresses compared without case", kPair, "KID@Home.Example", 1, false},
        {"addressed to nobody of the pair", kPair, "other@x.example", 0, true},
        {"a pair no account uses", 7, "kid@home.example", 1, true},
    };
    accounts.mainAccount = 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        pair.id = row.pair;
        Email e = plainEmail();
        e.recipients = {{"", row.to}};
        const FilingResult r = Filing_FileDownloadedEmail(stores, pair, e, nullptr);
        EXPECT_EQ(r.accountIndex, row.account);
        EXPECT_EQ(bool(e.suspicions & kSuspectNotYou), row.notYou);
        EXPECT_TRUE(r.stored);
    }
    EXPECT_EQ(icons("Kid", "In").size(), 3);
    EXPECT_EQ(icons("Main", "In").size(), 1);

    AccountList none;
    Email e = plainEmail();
    stores.accounts = &none;
    EXPECT_FALSE(Filing_FileDownloadedEmail(stores, pair, e, nullptr).handled());
}

TEST_F(FilingTest, TheCurrentAccountsWindowSoundAndBook) {
    ShownIn in;
    showIn(in);
    Mailbox& shown = in.box;
    RecordingHooks& hooks = in.hooks;
    general.minimizeToTray = 1;

    Email e = plainEmail();
    e.senderName = "alice";
    e.senderAddress = "alice@friends.example";
    FilingResult r = Filing_ProcessNewEmail(stores, 0, 0, e, nullptr);
    ASSERT_TRUE(r.stored);
    EXPECT_EQ(window.calls, (QStringList{"icon 107", "tray new mail", "sound " + program + "/Sounds/Chime.wav"}));
    EXPECT_EQ(hooks.repaints, QStringList{"33772/3"});
    ASSERT_EQ(shown.count(), 1) << "the shown In folder is read anew";
    EXPECT_EQ(shown.icons[0].name(), "Alice Smith");
    EXPECT_EQ(shown.icons[0].pictureColumn, 3);
    EXPECT_EQ(shown.icons[0].pictureRow, 4);
    EXPECT_EQ(shown.hasUnreadOrDrafts, 1);
    EXPECT_EQ(user.lastEmailId, 1) << "the current settings are read back";
    EXPECT_EQ(shownBook->people[0].emailsReceived, 1);

    // Junk goes quietly past the In folder on screen.
    window.calls.clear();
    hooks.repaints.clear();
    brain->suspicionJunk[4] = 100;
    e = plainEmail();
    e.senderAddress = "ann@example.de";
    Email_SetSubject(e, "Win!", 0);
    r = Filing_ProcessNewEmail(stores, 0, 0, e, nullptr);
    EXPECT_TRUE(r.junk);
    EXPECT_TRUE(window.calls.isEmpty());
    EXPECT_TRUE(hooks.repaints.isEmpty());
    EXPECT_EQ(shown.count(), 1);
    const QList<MailboxIcon> junk = icons("Main", "Junk");
    ASSERT_EQ(junk.size(), 1);
    const FlagPicture flag = Geo_GetFlagPicture("ann@example.de");
    EXPECT_EQ(junk[0].pictureColumn, flag.column);
    EXPECT_EQ(junk[0].pictureRow, flag.row);

    // No sound when sounds are off; the Junk folder on screen is refreshed for junk.
    general.playSounds = 0;
    in.folders.current = kJunkFolder;
    Mailbox_LoadIndex(shown, program, user, "Junk");
    r = Filing_ProcessNewEmail(stores, 0, 0, e, nullptr);
    EXPECT_TRUE(r.junk);
    EXPECT_EQ(hooks.repaints, QStringList{"33772/3"});
    EXPECT_EQ(shown.count(), 2);
    e = plainEmail();
    e.senderAddress = "alice@friends.example";
    window.calls.clear();
    Filing_ProcessNewEmail(stores, 0, 0, e, nullptr);
    EXPECT_EQ(window.calls, (QStringList{"icon 107", "tray new mail"}));

    // Another account's book counts the email in its file.
    AddressBook kidBook;
    AddressBook_AddPerson(kidBook, person("Grandma", "gran@family.example"), 0, 0, "Bell", 0);
    ASSERT_TRUE(AddressBook_Save(kidBook, program, "Kid"));
    window.calls.clear();
    e = plainEmail();
    e.senderAddress = "gran@family.example";
    r = Filing_ProcessNewEmail(stores, 1, 0, e, nullptr);
    EXPECT_TRUE(window.calls.isEmpty());
    std::unique_ptr<AddressBook> read;
    AddressBook_Load(read, program, "Kid");
    EXPECT_EQ(read->people[0].emailsReceived, 1);
    EXPECT_EQ(icons("Kid", "In")[0].name(), "Grandma");
}

TEST_F(FilingTest, APartPastTheTextCapIsCut) {
    // A plain part and an HTML part without a single line end, both longer than a received text may be.
    for (std::int32_t kind : {kMimeText, kMimeHtml}) {
        SCOPED_TRACE(kind);
        auto root = MimePart_CreateRoot(kMimeMixed, -1);
        leaf(root.get(), kind, kind == kMimeText ? "big.txt" : "big.html",
             QByteArray("word ").repeated(int(kMaxBodyTextChars / 5 + 1000)));
        Email e = plainEmail();
        e.body.clear();
        Filing_ProcessNewEmail(stores, 0, 0, e, root.get());
        EXPECT_GE(e.body.size(), kMaxBodyTextChars - 64 * 1024);
        EXPECT_LE(e.body.size(), kMaxBodyTextChars + 64 * 1024);
        QDir(program + "/Attachments").removeRecursively();
    }
}

TEST_F(FilingTest, AFolderThatCannotBeWrittenLeavesTheMessageUnhandled) {
    // The In folder's file belongs to another owner: nothing is stored into it.
    UserSettings stranger;
    UserSettings_SetDefaults(stranger, "Main");
    stranger.ownerId = user.ownerId + 1;
    Email first = plainEmail();
    ASSERT_TRUE(Mailbox_StoreEmail(program, stranger, first, MailboxIcon(), "In", 1));
    const QByteArray before = [&] {
        QFile f(Emails_BoxPath(program, "Main", "In"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    Email e = plainEmail();
    const FilingResult r = Filing_ProcessNewEmail(stores, 0, 0, e, nullptr);
    EXPECT_FALSE(r.stored);
    EXPECT_FALSE(r.handled()) << "the session leaves it on the server";
    QFile f(Emails_BoxPath(program, "Main", "In"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_TRUE(window.calls.isEmpty()) << "no new-mail signs for what was not stored";
    EXPECT_EQ(brain->suspicionGood, (std::array<std::int32_t, kBrainSuspicionPairs>{})) << "nor is it learnt";
    EXPECT_EQ(brain->storeUsed, kBrainTableBytes);
}

// The session hands each retrieved message to filing: a friend's mail lands in In, a stranger's in Junk
// (threshold 0), and both are recorded as downloaded and deleted on the server.
TEST_F(FilingTest, TheSessionFilesWhatItRetrieves) {
    writeUser("Main", [](UserSettings& u) {
        u.emailAddress = "me@home.example";
        u.junkThreshold = 0;
    });
    UserSettings_Load(user, program, "Main");
    ScriptedPop3 server;
    server.messages = {"From: Alice Smith <alice@friends.example>\nTo: me@home.example\nSubject: Plans\n\nSee you.\n",
                       "From: Ann Other <ann@example.org>\nTo: me@home.example\nSubject: Win!\n\nNow.\n"};
    server.ids = {"id-1", "id-2"};
    const ServerPair pair = scriptedPair(1);

    FilingMailFiler filer(stores, pair, 0);
    ASSERT_TRUE(receiveFrom(server, pair, filer));

    EXPECT_EQ(icons("Main", "In").size(), 1);
    EXPECT_EQ(icons("Main", "Junk").size(), 1);
    EXPECT_EQ(Pop3_LoadDownloaded(program, kPair), (QSet<QByteArray>{"id-1", "id-2"}));
    EXPECT_EQ(server.deleted, (QList<int>{1, 2}));
}

// Filed in a batch, messages wait in memory: no file changes, no id is written and nothing shows until the
// batch is stored; then In's file and the shown In take them all at once, the shown one as it stands in memory
// (not read anew), with one repaint, and the settings hold the last id.
TEST_F(FilingTest, ABatchIsStoredAtOnceAndTheShownFolderTakesItsIconsAsTheyAre) {
    Email first = plainEmail();
    ASSERT_TRUE(Filing_ProcessNewEmail(stores, 0, 0, first, nullptr).stored);
    ShownIn in;
    showIn(in);
    Mailbox& shown = in.box;
    RecordingHooks& hooks = in.hooks;
    ASSERT_EQ(shown.count(), 1);
    // Read on screen, not yet written.
    shown.icons[0].state = kStateRead;
    window.calls.clear();
    const QByteArray boxBefore = [&] {
        QFile f(Emails_BoxPath(program, "Main", "In"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const std::int32_t brainBefore = brain->storeUsed;

    FilingBatch batch;
    stores.batch = &batch;
    QList<std::int32_t> ids;
    for (const char* subject : {"One", "Two", "Three"}) {
        Email e = plainEmail();
        Email_SetSubject(e, subject, 0);
        const FilingResult r = Filing_ProcessNewEmail(stores, 0, 0, e, nullptr);
        ASSERT_TRUE(r.stored);
        ids << r.id;
    }
    stores.batch = nullptr;
    EXPECT_EQ(ids, (QList<std::int32_t>{2, 3, 4}));
    EXPECT_EQ(batch.count(), 3);
    EXPECT_EQ(user.lastEmailId, 4) << "what the window gives out next must not take a waiting id";
    UserSettings onDisk;
    UserSettings_Load(onDisk, program, "Main");
    EXPECT_EQ(onDisk.lastEmailId, 1) << "the settings are not written per message";
    QFile box(Emails_BoxPath(program, "Main", "In"));
    ASSERT_TRUE(box.open(QIODevice::ReadOnly));
    EXPECT_EQ(box.readAll(), boxBefore);
    box.close();
    EXPECT_EQ(shown.count(), 1);
    EXPECT_TRUE(hooks.repaints.isEmpty());
    EXPECT_TRUE(window.calls.isEmpty());
    EXPECT_EQ(brain->storeUsed, brainBefore) << "nothing is learnt before it is stored";

    EXPECT_EQ(Filing_CommitBatch(stores, batch), (QList<bool>{true, true, true}));
    EXPECT_EQ(batch.count(), 0);
    UserSettings_Load(onDisk, program, "Main");
    EXPECT_EQ(onDisk.lastEmailId, 4);
    const QList<MailboxIcon> stored = icons("Main", "In");
    ASSERT_EQ(stored.size(), 4);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(stored[i].id, ids[i - 1]);
        Email e;
        ASSERT_TRUE(Emails_Load(e, program, "Main", "In", stored[i].recordOffset));
        EXPECT_EQ(e.subject, stored[i].subject());
    }
    ASSERT_EQ(shown.count(), 4);
    EXPECT_EQ(shown.icons[0].state, kStateRead) << "the shown folder was read anew";
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(shown.icons[std::size_t(i)].id, ids[i - 1]);
        EXPECT_EQ(shown.icons[std::size_t(i)].recordOffset, stored[i].recordOffset);
        EXPECT_GT(shown.icons[std::size_t(i)].x, 0) << "placed in the field";
    }
    EXPECT_EQ(shown.hasUnreadOrDrafts, 1);
    EXPECT_EQ(hooks.repaints, QStringList{"33772/3"});
    EXPECT_TRUE(window.calls.contains("icon 107"));
    EXPECT_GT(brain->storeUsed, brainBefore);
}

// Texts assessed on the batch's threads are judged by the Brain and the dictionary as they are when each message is
// filed, however they change while others are still being assessed, and the batch keeps the messages in order.
TEST_F(FilingTest, TextsAssessedAsideAreJudgedByTheStoresAsTheyWereWhenFiled) {
    Dictionary dictionary;
    dictionary.mainStore = Dictionary_BuildStore({"the", "cat", "sat", "on", "mat"});
    stores.dictionary = &dictionary;
    ASSERT_EQ(general.underlineSpelling, 1);
    FilingBatch batch;
    Filing_AssessAside(batch);
    stores.batch = &batch;
    const auto file = [&](const QString& subject, const QString& body) {
        Email e = plainEmail();
        Email_SetSubject(e, subject, 0);
        e.body = body;
        const FilingResult r = Filing_ProcessNewEmail(stores, 0, 0, e, nullptr);
        EXPECT_TRUE(r.handled());
        return r.id;
    };
    const QString spelt = "the cat sat on the mat the cat sat on the mat";
    const QString misspelt = "the cat sat on the mat the cat zorbly zorbly zorbly";
    QList<std::int32_t> ids;
    // The subject's punctuation scores 98 while the Brain counts it on 100 junk messages.
    Brain_Learn(*brain, kSuspectSubjectPunctuation, 1, 100);
    // Enough messages first that every thread reads the copies when the stores change.
    ids << file("Win! 1", spelt) << file("Plans 2", misspelt) << file("Plans 3", spelt) << file("Plans 4", spelt);
    Brain_Learn(*brain, kSuspectSubjectPunctuation, 1, -100);
    UserDictionary_AddWord(dictionary, "zorbly");
    ids << file("Win! 5", spelt) << file("Plans 6", misspelt) << file("Win! 7", spelt) << file("Plans 8", misspelt);
    stores.batch = nullptr;
    EXPECT_EQ(batch.count(), 8);
    EXPECT_EQ(Filing_CommitBatch(stores, batch), QList<bool>(8, true));

    const QList<MailboxIcon> junk = icons("Main", "Junk");
    ASSERT_EQ(junk.size(), 1);
    EXPECT_EQ(junk[0].subject(), "Win! 1");
    EXPECT_EQ(junk[0].junkScore, 98);
    const QList<MailboxIcon> in = icons("Main", "In");
    ASSERT_EQ(in.size(), 7);
    const QStringList order{"Plans 2", "Plans 3", "Plans 4", "Win! 5", "Plans 6", "Win! 7", "Plans 8"};
    for (int i = 0; i < in.size(); ++i) {
        SCOPED_TRACE(order[i].toStdString());
        EXPECT_EQ(in[i].subject(), order[i]);
        EXPECT_EQ(in[i].id, ids[i + 1]);
        EXPECT_EQ(in[i].junkScore, 0);
        Email e;
        ASSERT_TRUE(Emails_Load(e, program, "Main", "In", in[i].recordOffset));
        // Three words of eleven unknown until the user's dictionary took the word.
        EXPECT_EQ((e.suspicions & kSuspectSpelling) != 0, order[i] == "Plans 2");
    }
}

// A batch reads the account's book once, and again once it was written: a person added while a receive runs is
// known to the next message.
TEST_F(FilingTest, ABatchSeesTheBookAsItIsNow) {
    FilingBatch batch;
    stores.batch = &batch;
    for (int i = 0; i < 3; ++i) {
        if (i == 2) {
            std::unique_ptr<AddressBook> book;
            AddressBook_Load(book, program, "Main");
            AddressBook_AddPerson(*book, person("Bob Brown", "bob@new.example"), 5, 6, QString(), 0);
            ASSERT_TRUE(AddressBook_Save(*book, program, "Main"));
        }
        Email e = plainEmail();
        e.senderAddress = "bob@new.example";
        ASSERT_TRUE(Filing_ProcessNewEmail(stores, 0, 0, e, nullptr).stored);
    }
    stores.batch = nullptr;
    EXPECT_EQ(Filing_CommitBatch(stores, batch), (QList<bool>{true, true, true}));
    const QList<MailboxIcon> in = icons("Main", "In");
    ASSERT_EQ(in.size(), 3);
    EXPECT_EQ(in[1].name(), "Ann Other");
    EXPECT_EQ(in[2].name(), "Bob Brown");
    EXPECT_EQ(in[2].pictureColumn, 5);
    EXPECT_EQ(in[2].pictureRow, 6);
}

// A batch reads an account's settings once, and again once they were written: an id the window gave out
// meanwhile is not given again, and an account that no longer takes the server pair's mail gets none.
TEST_F(FilingTest, ABatchSeesTheSettingsAsTheyAreNow) {
    FilingBatch batch;
    stores.batch = &batch;
    ServerPair pair;
    ServerPair_SetDefaults(pair);
    pair.id = kPair;
    const auto file = [&] {
        Email e = plainEmail();
        return Filing_FileDownloadedEmail(stores, pair, e, nullptr);
    };
    const FilingResult first = file();
    UserSettings shown;
    UserSettings_Load(shown, program, "Main");
    shown.lastEmailId = 50; // given out by the window
    ASSERT_TRUE(UserSettings_Save(shown, program, "Main"));
    const FilingResult second = file();
    writeUser("Main", [](UserSettings& u) {
        u.emailAddress = "me@home.example";
        u.serverPairId = kPair + 1;
    });
    const FilingResult third = file();
    stores.batch = nullptr;
    EXPECT_EQ(first.accountIndex, 0);
    EXPECT_EQ(second.accountIndex, 0);
    EXPECT_EQ(second.id, 51);
    EXPECT_EQ(third.accountIndex, 1);
    Filing_DropBatch(batch);
}

// A session whose filer stores in batches of two: each batch is stored before any of its messages is
// recorded as downloaded or deleted on the server, and the last one before QUIT.
TEST_F(FilingTest, TheSessionRecordsAndDeletesABatchOnlyOnceItIsStored) {
    ScriptedPop3 server;
    for (int i = 1; i <= 5; ++i) {
        server.messages << "From: Alice Smith <alice@friends.example>\nTo: me@home.example\nSubject: Note " +
                               QByteArray::number(i) + "\n\nText.\n";
        server.ids << "id-" + QByteArray::number(i);
    }
    const ServerPair pair = scriptedPair(5);

    // What the server and the disk hold as each commit begins and ends.
    struct Seen {
        qsizetype deleted, recorded, inFolder;
        bool operator==(const Seen&) const = default;
    };
    struct WatchedFiler : FilingMailFiler {
        using FilingMailFiler::FilingMailFiler;
        std::function<Seen()> look;
        QList<Seen> seen;
        QList<bool> commitTaken(int taken) override {
            seen << look();
            const QList<bool> stored = FilingMailFiler::commitTaken(taken);
            seen << look();
            return stored;
        }
    } filer(stores, pair, 0);
    filer.look = [&] {
        return Seen{server.deleted.size(), Pop3_LoadDownloaded(program, kPair).size(), icons("Main", "In").size()};
    };
    filer.setBatchLimits(2, 60 * 60 * 1000);
    ASSERT_TRUE(receiveFrom(server, pair, filer));

    EXPECT_EQ(filer.seen, (QList<Seen>{{0, 0, 0}, {0, 0, 2}, {2, 2, 2}, {2, 2, 4}, {4, 4, 4}, {4, 4, 5}}));
    EXPECT_EQ(server.deleted, (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Pop3_LoadDownloaded(program, kPair).size(), 5);
    EXPECT_EQ(server.log.last(), "QUIT");
    const qsizetype lastDele = server.log.lastIndexOf("DELE 5");
    EXPECT_EQ(lastDele, server.log.size() - 2) << "the last batch is deleted before QUIT";
}

// The Brain learns a stored batch after its store, in a later turn (the window is held for the store alone), but
// before the next message is judged, and the last batch before the session's end.
TEST_F(FilingTest, AStoredBatchIsLearntBeforeTheNextMessageIsJudgedAndByTheSessionsEnd) {
    ScriptedPop3 server;
    for (int i = 1; i <= 5; ++i) {
        server.messages << "From: Alice Smith <alice@friends.example>\nTo: me@home.example\nSubject: Note " +
                               QByteArray::number(i) + "\n\nText of note " + QByteArray::number(i) +
                               ", see https://notes.example/.\n";
        server.ids << "id-" + QByteArray::number(i);
    }
    const ServerPair pair = scriptedPair(5);
    // Each message sets the same suspicions (a link among them), whose counters grow alike for each message learnt.
    const auto suspicionCounts = [&] {
        int n = 0;
        for (std::size_t i = 0; i < brain->suspicionGood.size(); ++i)
            n += brain->suspicionGood[i] + brain->suspicionJunk[i];
        return n;
    };
    const int before = suspicionCounts();
    const auto learnt = [&] { return suspicionCounts() - before; };
    struct WatchedFiler : FilingMailFiler {
        using FilingMailFiler::FilingMailFiler;
        std::function<int()> learnt;
        QList<int> atFiling, atStore;
        bool fileDownloadedEmail(Email& email, MimePart& root) override {
            const bool taken = FilingMailFiler::fileDownloadedEmail(email, root);
            atFiling << learnt();
            return taken;
        }
        QList<bool> commitTaken(int taken) override {
            const QList<bool> stored = FilingMailFiler::commitTaken(taken);
            atStore << learnt();
            return stored;
        }
    } filer(stores, pair, 0);
    filer.learnt = learnt;
    filer.setBatchLimits(2, 60 * 60 * 1000);
    ASSERT_TRUE(receiveFrom(server, pair, filer));
    const int each = learnt() / 5; // the counters one message adds
    ASSERT_GT(each, 0);
    EXPECT_EQ(learnt(), 5 * each) << "every message learnt once, the last batch by the session's end";
    EXPECT_EQ(filer.atStore, (QList<int>{0, 2 * each, 4 * each}));
    EXPECT_EQ(filer.atFiling, (QList<int>{0, 0, 2 * each, 2 * each, 4 * each}));
    EXPECT_EQ(server.deleted, (QList<int>{1, 2, 3, 4, 5}));
}

// Every file a stored record names (an attachment, a text part kept as one) is on the disk, and so is its entry in
// its folder, before the batch's ids are recorded as downloaded and before DELE: each file synced once, the folder
// once a batch.
TEST_F(FilingTest, WhatARecordNamesIsDurableBeforeItsIdIsRecordedAndItIsDeleted) {
    ScriptedPop3 server;
    for (int i = 1; i <= 4; ++i) {
        const QByteArray n = QByteArray::number(i);
        server.messages << "From: Alice Smith <alice@friends.example>\nTo: me@home.example\nSubject: Note " + n +
                               "\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"b\"\n\n"
                               "--b\nContent-Type: text/plain\n\nText " +
                               n +
                               ".\n--b\nContent-Type: text/plain\nContent-Disposition: attachment; filename=\"notes" +
                               n + ".txt\"\n\nNotes.\n--b\nContent-Type: application/octet-stream; name=\"data" + n +
                               ".bin\"\nContent-Transfer-Encoding: base64\n\nAAECAw==\n--b--\n";
        server.ids << "id-" + n;
    }
    const ServerPair pair = scriptedPair(5);
    // In order: "file <path>", "folder <path>" (a folder's sync, by the file that needed it), "ids <the ids on the
    // disk as the record of downloaded ids is synced>", "DELE <n>" as the server takes it.
    QStringList events;
    const QString downloaded = Pop3_DownloadedFilePath(program, kPair);
    platform::setSyncObserver([&](platform::SyncKind kind, const QString& path) {
        if (path == downloaded) {
            QStringList ids;
            for (const QByteArray& id : Pop3_LoadDownloaded(program, kPair))
                ids << QString::fromLatin1(id);
            ids.sort();
            events << "ids " + ids.join(' ');
            return;
        }
        events << (kind == platform::SyncKind::File ? "file " : "folder ") + path;
    });
    server.special = [&](FakeMailTransport&, const QByteArray& line) {
        if (line.startsWith("DELE"))
            events << QString::fromLatin1(line);
        return false;
    };
    FilingMailFiler filer(stores, pair, 0);
    filer.setBatchLimits(2, 60 * 60 * 1000);
    const bool received = receiveFrom(server, pair, filer);
    platform::setSyncObserver(nullptr);
    ASSERT_TRUE(received);
    ASSERT_EQ(server.deleted, (QList<int>{1, 2, 3, 4}));

    const QString attachments = program + "/Attachments";
    const auto isAttachmentsSync = [&](const QString& event) {
        return event.startsWith("folder ") && QFileInfo(event.mid(7)).absolutePath() == attachments;
    };
    EXPECT_EQ(std::count_if(events.cbegin(), events.cend(), isAttachmentsSync), 2) << "once a batch";
    const QList<MailboxIcon> in = icons("Main", "In");
    ASSERT_EQ(in.size(), 4);
    for (const MailboxIcon& icon : in) {
        Email e;
        ASSERT_TRUE(Emails_Load(e, program, "Main", "In", icon.recordOffset));
        const QString n = e.subject.section(' ', 1);
        SCOPED_TRACE(e.subject.toStdString());
        ASSERT_EQ(e.attachments.size(), 2);
        const auto recorded = std::find_if(events.cbegin(), events.cend(), [&](const QString& event) {
            return event.startsWith("ids ") && event.split(' ').contains("id-" + n);
        });
        ASSERT_NE(recorded, events.cend());
        const qsizetype recordedAt = recorded - events.cbegin();
        EXPECT_GT(events.indexOf("DELE " + n), recordedAt);
        qsizetype lastFile = -1;
        for (const EmailAttachment& a : e.attachments) {
            const QString path = QDir::cleanPath(QString(a.folder).replace('\\', '/') + a.fileName);
            EXPECT_EQ(events.count("file " + path), 1) << path.toStdString();
            lastFile = std::max(lastFile, events.indexOf("file " + path));
        }
        ASSERT_GE(lastFile, 0);
        EXPECT_LT(lastFile, recordedAt) << "a file synced after its id was recorded";
        EXPECT_TRUE(std::any_of(events.cbegin() + lastFile, events.cbegin() + recordedAt, isAttachmentsSync))
            << "the folder is not synced between the files and the record of the ids";
    }
}

// A batch whose safety net cannot be written first (the ids being stored, so that a kill after the store does not
// store it twice) is not stored, recorded or deleted; a message whose attachment cannot be made durable is not
// stored either. Each says so once, and what stays on the server comes next time.
TEST_F(FilingTest, WhatCannotBeMadeSafeFirstIsNotStoredAndSaysSo) {
    const QString pending = Pop3_PendingFilePath(program, kPair);
    const struct {
        const char* name;
        bool pendingUnwritable;
        const char* unsyncedFile;
        QStringList stored;
        QList<int> deleted;
    } cases[] = {
        {"the ids being stored unwritten", true, "", {}, {}},
        {"an attachment not synced", false, "data1.bin", {"Note 2"}, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(Emails_BoxPath(program, "Main", "In"));
        QFile::remove(Pop3_DownloadedFilePath(program, kPair));
        QDir(program + "/Attachments").removeRecursively();
        boxes.clear();
        if (c.pendingUnwritable) {
            ASSERT_TRUE(QDir().mkpath(pending)); // nothing can be renamed over it
        }
        QString unsynced;
        platform::setSyncFault([&](platform::SyncKind kind, const QString& path) {
            if (kind != platform::SyncKind::File || !*c.unsyncedFile || QFileInfo(path).fileName() != c.unsyncedFile)
                return 0;
            unsynced = path;
            return EIO;
        });
        ScriptedPop3 server;
        for (int i = 1; i <= 2; ++i) {
            const QByteArray n = QByteArray::number(i);
            server.messages << "From: Alice Smith <alice@friends.example>\nTo: me@home.example\nSubject: Note " + n +
                                   "\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"b\"\n\n--b\n"
                                   "Content-Type: text/plain\n\nText.\n--b\nContent-Type: application/octet-stream; "
                                   "name=\"data" +
                                   n + ".bin\"\nContent-Transfer-Encoding: base64\n\nAAECAw==\n--b--\n";
            server.ids << "id-" + n;
        }
        const ServerPair pair = scriptedPair(5);
        FilingMailFiler filer(stores, pair, 0);
        filer.setBatchLimits(2, 60 * 60 * 1000);
        const bool received = receiveFrom(server, pair, filer);
        platform::setSyncFault(nullptr);
        QDir(pending).removeRecursively();
        ASSERT_TRUE(received);
        QCoreApplication::processEvents(); // the box, shown after the socket's callback

        QStringList stored;
        for (const MailboxIcon& icon : icons("Main", "In"))
            stored << icon.subject();
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(server.deleted, c.deleted);
        EXPECT_EQ(Pop3_LoadDownloaded(program, kPair).size(), c.deleted.size());
        EXPECT_EQ(QDir(program + "/Attachments").entryList(QDir::Files).size(), c.stored.size())
            << "files of what was not stored are left";
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].text, Pop3_StoreFailureText(c.pendingUnwritable ? pending : unsynced, false));
    }
}

// A receive into a shown In whose large index has no room before it: the index is moved aside off the
// window's thread while the session waits, sending nothing; then the batches go in where it now lies (it is
// not written anew), every message whole, and each is recorded and deleted only once it is stored.
TEST_F(FilingTest, ALargeIndexWithoutRoomIsMovedAsideAndTheBatchesGoInWhereItThenLies) {
    // In: 200 emails, records end to end, the index the last thing in the file.
    constexpr int kOld = 200;
    writeLargeIn(kOld);
    const qint64 sizeBefore = QFileInfo(Emails_BoxPath(program, "Main", "In")).size();

    ShownIn in;
    showIn(in);
    Mailbox& shown = in.box;
    ASSERT_EQ(shown.count(), kOld);
    ASSERT_EQ(Mailbox_RoomBeforeIndex(shown), 0);

    ScriptedPop3 server;
    serveNew(server, 4);
    const ServerPair pair = scriptedPair(5);

    // Where In's index lies as each commit begins.
    struct WatchedFiler : FilingMailFiler {
        using FilingMailFiler::FilingMailFiler;
        Mailbox* box = nullptr;
        QList<std::int32_t> offsets;
        QList<bool> commitTaken(int taken) override {
            offsets << box->indexOffset;
            return FilingMailFiler::commitTaken(taken);
        }
    } filer(stores, pair, 0);
    filer.box = &shown;
    filer.setBatchLimits(2, 60 * 60 * 1000);
    ASSERT_TRUE(receiveFrom(server, pair, filer));

    ASSERT_EQ(filer.offsets.size(), 2);
    EXPECT_GT(filer.offsets[0], sizeBefore) << "the index was not moved aside before the first batch";
    EXPECT_EQ(filer.offsets[1], filer.offsets[0]) << "the index was written anew for the second batch";
    EXPECT_EQ(shown.indexOffset, filer.offsets[0]);
    expectOldThenNewInIn(kOld, 4);
    EXPECT_EQ(shown.count(), kOld + 4);
    EXPECT_EQ(server.deleted, (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(Pop3_LoadDownloaded(program, kPair).size(), 4);
    EXPECT_EQ(server.log.last(), "QUIT");
}

// The same receive into In while another folder is shown: In's index is kept from commit to commit, and once
// it was moved aside it is not read again (on the window's thread) for the batches that follow.
TEST_F(FilingTest, AKeptIndexMovedAsideIsNotReadAgain) {
    constexpr int kOld = 200;
    writeLargeIn(kOld);
    const QString path = Emails_BoxPath(program, "Main", "In");
    ScriptedPop3 server;
    serveNew(server, 4);
    const ServerPair pair = scriptedPair(5);
    FilingMailFiler filer(stores, pair, 0);
    filer.setBatchLimits(2, 60 * 60 * 1000);

    // Each read of the index opens the file for reading only; writes open it for writing. Opens are watched too,
    // so that the kernel does not fold two reads in a row into one event.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(
        inotify_add_watch(watch, QFile::encodeName(path).constData(), IN_CLOSE_NOWRITE | IN_OPEN | IN_CLOSE_WRITE), 0);
    ASSERT_TRUE(receiveFrom(server, pair, filer));
    int reads = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
        for (char* at = events; at < events + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            reads += (event->mask & IN_CLOSE_NOWRITE) ? 1 : 0;
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    EXPECT_EQ(reads, 1) << "the index was read again after its move";

    expectOldThenNewInIn(kOld, 4);
    EXPECT_EQ(Pop3_LoadDownloaded(program, kPair).size(), 4);
}
