#include "EngineTest.h"

#include "lumora/engine/AddressBook.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Groups.h"
#include "lumora/engine/StandardReplies.h"
#include "lumora/engine/StoreIO.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Sanitizer.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lumora;

namespace {

// Counts the boxes the child's loads show.
struct BoxCounter : MessageSink {
    int boxes = 0;
    int show(const QString&, const QString&, MessageIcon, int) override {
        ++boxes;
        return 1;
    }
};

struct LoadOutcome {
    int result = 0;
    int count = 0; // entries in memory afterwards
};

struct StoreKind {
    const char* kind;
    QString file;
    QByteArray (*valid)();
    bool (*parse)(const QByteArray& bytes); // the reader alone: true when it took the bytes
    LoadOutcome (*load)(const QString& program);
    int countWhenRefused;
    std::vector<int> countAndLengthOffsets; // where a count or a text length of the valid file stands
};

QByteArray validAddressBook() {
    AddressBook book;
    PersonTexts t;
    t.name = "Ann Lee";
    t.emailAddress = "ann@example.org";
    t.town = "York";
    AddressBook_AddPerson(book, t, 1, 2, "Boing", 4);
    AddressBook_AddPerson(book, {}, 0, 0, "", 6);
    book.people[1].emailsSent = 3;
    return AddressBook_Serialize(book);
}

QByteArray validFolders() {
    FolderList list;
    for (const char* name : {"In", "Out", "Junk", "Search", "Done", "Friends"})
        Folders_Add(list, name);
    return Folders_Serialize(list);
}

QByteArray validGroups() {
    GroupList list;
    Groups_AddMember(list, Groups_New(list), 4);
    Groups_AddMember(list, 0, 7);
    Groups_New(list);
    return Groups_Serialize(list);
}

QByteArray validReplies() {
    StandardReplyList list;
    StandardReplies_Add(list, "Thanks");
    StandardReplies_SetText(list, 0, "Thank you.\r\n");
    StandardReplies_Add(list, "");
    return StandardReplies_Serialize(list);
}

const StoreKind kStores[] = {
    {"AddressBook",
     kAddressBookFile,
     validAddressBook,
     [](const QByteArray& bytes) {
         AddressBook book;
         return AddressBook_Parse(bytes, book, nullptr);
     },
     [](const QString& program) {
         std::unique_ptr<AddressBook> book;
         const int r = AddressBook_Load(book, program, "Main");
         return LoadOutcome{r, book->count()};
     },
     0,
     {4, 24}},
    {"Folders",
     kFoldersFile,
     validFolders,
     [](const QByteArray& bytes) {
         FolderList list;
         return Folders_Parse(bytes, list);
     },
     [](const QString& program) {
         FolderList list;
         const int r = Folders_Load(list, program, "Main");
         return LoadOutcome{r, list.count()};
     },
     5,
     {8, 16, 23}},
    {"Groups",
     kGroupsFile,
     validGroups,
     [](const QByteArray& bytes) {
         GroupList list;
         return Groups_Parse(bytes, list);
     },
     [](const QString& program) {
         std::unique_ptr<GroupList> list;
         const int r = Groups_Load(list, program, "Main");
         return LoadOutcome{r, list->count()};
     },
     0,
     {4, 8, 24}},
    {"StandardReplies",
     kStandardRepliesFile,
     validReplies,
     [](const QByteArray& bytes) {
         StandardReplyList list;
         return StandardReplies_Parse(bytes, list);
     },
     [](const QString& program) {
         std::unique_ptr<StandardReplyList> list;
         const int r = StandardReplies_Load(list, program, "Main");
         return LoadOutcome{r, list->count()};
     },
     0,
     {4, 8, 19}},
};

const StoreKind* storeKind(const QString& kind) {
    for (const StoreKind& s : kStores)
        if (kind == s.kind)
            return &s;
    return nullptr;
}

// Caps the address space a little above what the process already uses, so that an allocation sized
// from an unchecked count fails at once instead of going unnoticed. The sanitizer's shadow memory alone
// passes any such cap; there its largest-allocation option does the same.
void capAddressSpace() {
    if (orvel::test::kUnderSanitizer)
        return;
    QFile status("/proc/self/status");
    qint64 vmKb = 0;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:"))
                vmKb = line.mid(7).trimmed().split(' ').value(0).toLongLong();
    const rlim_t limit = rlim_t(vmKb) * 1024 + 512ull * 1024 * 1024;
    rlimit cap{limit, limit};
    setrlimit(RLIMIT_AS, &cap);
}

} // namespace

// Reads every damaged form of one store's file and loads one of each kind; prints each case that went
// wrong and returns their number. A crash or a failed allocation ends the process with another code.
ORVEL_TEST_CHILD(loadDamagedStores) {
    const StoreKind* store = storeKind(args.value(0));
    if (!store)
        return 100;
    const QString program = platform::programFolder("lumora");
    QDir().mkpath(program + "/Accounts/Main");
    const QString path = accountFilePath(program, "Main", store->file);
    BoxCounter sink;
    setMessageSink(&sink);
    capAddressSpace();

    int failures = 0;
    // The whole load: refused with one box and a sound list in memory, or read without a box; the file
    // on disk as it was either way. What the load adds to the reader is the same for any damage, so one
    // file of each kind goes through it.
    const auto load = [&](const QByteArray& bytes, bool mustRefuse, const QString& what) {
        {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
                return void(++failures);
        }
        sink.boxes = 0;
        const LoadOutcome outcome = store->load(program);
        const bool refused = outcome.result == kStoreRefused;
        QFile f(path);
        const bool unchanged = f.open(QIODevice::ReadOnly) && f.readAll() == bytes;
        const bool consistent = refused ? outcome.count == store->countWhenRefused && sink.boxes == 1 : sink.boxes == 0;
        if ((mustRefuse && !refused) || !unchanged || !consistent) {
            std::printf("%s: loading %s refused=%d unchanged=%d boxes=%d\n", store->kind, qPrintable(what), refused,
                        unchanged, sink.boxes);
            ++failures;
        }
    };
    // The reader alone, for every form of damage: refused where it must be, never a crash or an
    // allocation sized from a damaged number.
    const auto read = [&](const QByteArray& bytes, bool mustRefuse, const QString& what) {
        if (store->parse(bytes) && mustRefuse) {
            std::printf("%s: reading %s was not refused\n", store->kind, qPrintable(what));
            ++failures;
        }
    };
    const auto put = [](QByteArray bytes, qsizetype offset, quint32 value) {
        for (int b = 0; b < 4; ++b)
            bytes[offset + b] = char((value >> (8 * b)) & 0xFF);
        return bytes;
    };

    const QByteArray valid = store->valid();
    load(valid, false, "the valid file");
    if (!store->parse(valid)) {
        std::printf("%s: the valid file was refused by the reader\n", store->kind);
        ++failures;
    }

    // One file of each kind through the whole load: cut inside the version, inside each count or length,
    // in the middle and by the last byte; a huge and a negative value in each count or length; noise.
    for (qsizetype n : {qsizetype(0), qsizetype(2), valid.size() / 2, valid.size() - 1})
        load(valid.left(n), true, QString("cut to %1 bytes").arg(n));
    for (int offset : store->countAndLengthOffsets) {
        load(valid.left(offset + 2), true, QString("cut inside the number at %1").arg(offset));
        for (quint32 big : {0x7FFFFFFFu, 0xFFFFFFFFu})
            load(put(valid, offset, big), true, QString("0x%1 at %2").arg(big, 0, 16).arg(offset));
    }
    std::mt19937 random(20261214);
    {
        QByteArray noise(399, '\0');
        for (char& c : noise)
            c = char(random());
        load(noise, true, "random bytes");
    }

    // Every form through the reader.
    for (qsizetype n = 0; n < valid.size(); ++n)
        read(valid.left(n), true, QString("cut to %1 bytes").arg(n));
    for (int offset : store->countAndLengthOffsets)
        for (quint32 big : {0x7FFFFFFFu, 0x10000000u, 0x80000000u, 0xFFFFFFFFu})
            read(put(valid, offset, big), true, QString("0x%1 at %2").arg(big, 0, 16).arg(offset));
    // A large value at every offset: read or refused, never a crash.
    for (qsizetype offset = 0; offset + 4 <= valid.size(); ++offset)
        read(put(valid, offset, 0x7FFFFFF0u), false, QString("large value at %1").arg(offset));
    for (int i = 0; i < 200; ++i) {
        QByteArray bytes(qsizetype(random() % 400), '\0');
        for (char& c : bytes)
            c = char(random());
        read(bytes, true, QString("random bytes %1").arg(i));
    }
    for (int i = 0; i < 200; ++i) {
        QByteArray bytes = valid;
        for (int k = 1 + int(random() % 4); k > 0; --k)
            bytes[qsizetype(random() % std::uint32_t(bytes.size()))] = char(random());
        read(bytes, false, QString("changed bytes %1").arg(i));
    }

    // A file larger than any store may be is refused.
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || !f.resize(kMaxStoreBytes + 1))
            return 101;
    }
    sink.boxes = 0;
    if (store->load(program).result != kStoreRefused || sink.boxes != 1 ||
        QFileInfo(path).size() != kMaxStoreBytes + 1) {
        std::printf("%s: oversized file\n", store->kind);
        ++failures;
    }
    std::printf("all cases ran\n");
    return std::min(failures, 99);
}

class StoreCorruptionTest : public AccountStoreTest {};
class DamagedAccountStoreTest : public AccountStoreTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DamagedAccountStoreTest, DamagedFilesAreRefusedWithoutACrashAndLeftOnDisk) {
    const auto result = orvel::test::runChild("loadDamagedStores", {GetParam()}, 60000 * orvel::test::kSlowdown);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_TRUE(result.output.contains("all cases ran")) << result.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryAccountStore, DamagedAccountStoreTest,
                         ::testing::Values("AddressBook", "Folders", "Groups", "StandardReplies"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(StoreCorruptionTest, TheLimitCatchesAnAllocationFromAnUncheckedCount) {
    // The child's cap is what makes a huge allocation visible: without the stores' bounds, a count of
    // 0x10000000 people would be reserved and fail here. Under the sanitizer the cap is its largest
    // allocation (scripts/test sets it), which ends the child with a report.
    const auto result = orvel::test::runChild("allocateFromCount", {}, 60000 * orvel::test::kSlowdown);
    ASSERT_TRUE(result.finished);
    if (orvel::test::kUnderSanitizer)
        EXPECT_TRUE(result.output.contains("allocation-size-too-big")) << result.output.toStdString();
    else
        EXPECT_EQ(result.exitCode, 3);
}

ORVEL_TEST_CHILD(allocateFromCount) {
    capAddressSpace();
    try {
        std::vector<Person> people;
        people.reserve(0x10000000);
        return 0;
    } catch (const std::bad_alloc&) {
        return 3;
    }
}

TEST_F(StoreCorruptionTest, SavesReplaceTheWholeFileByRenaming) {
    const struct {
        QString file;
        std::function<int()> save;
    } saves[] = {
        {kAddressBookFile,
         [&] {
             AddressBook book;
             return AddressBook_Save(book, program, "Main");
         }},
        {kFoldersFile,
         [&] {
             FolderList list;
             Folders_Load(list, program, "Main");
             return Folders_Save(list, program, "Main");
         }},
        {kGroupsFile,
         [&] {
             GroupList list;
             return Groups_Save(list, program, "Main");
         }},
        {kStandardRepliesFile,
         [&] {
             StandardReplyList list;
             return StandardReplies_Save(list, program, "Main");
         }},
    };
    // A second name for the old file keeps the old bytes only when the save wrote a new file and renamed
    // it over the old one; a write in place would change both names.
    for (const auto& store : saves) {
        const QString path = accountFile(store.file);
        const QString second = tempPath("second-" + store.file);
        writeFile("root/lumora/Accounts/Main/" + store.file, "old");
        ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()), 0);
        ASSERT_EQ(store.save(), 1) << store.file.toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_nlink, 1u) << store.file.toStdString();
        EXPECT_EQ(readFile(second), "old") << store.file.toStdString();
        EXPECT_NE(readFile(path), "old") << store.file.toStdString();
    }
}
