#include "lumora/engine/Accounts.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Servers.h"
#include "lumora/engine/Settings.h"
#include "lumora/engine/StoreIO.h"
#include "lumora/engine/tests/BoxRecorder.h"

#include <QDir>

#include <functional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace lumora;

namespace {

// One store: how to write a good file, how to load it, and whether the load refused it.
struct Store {
    QString name;
    std::function<QString(const QString& programFolder)> path;
    std::function<void(const QString& programFolder)> writeGood;
    // Loads; true when the store was refused as damaged (and what was in memory is sound).
    std::function<bool(const QString& programFolder)> loadRefused;
};

QList<Store> stores() {
    QList<Store> list;
    list.append({"Accounts.dat", [](const QString& f) { return accountsFolder(f) + "/Accounts.dat"; },
                 [](const QString& f) {
                     AccountList a;
                     a.downloadCount = 9;
                     Accounts_Add(a, "Home", "Home", "", {"me@home.example", "me2@home.example"});
                     Accounts_Add(a, "Work", "Work", "x", {"me@work.example"});
                     ASSERT_EQ(Accounts_Save(a, f), 1);
                 },
                 [](const QString& f) {
                     AccountList a;
                     Accounts_Add(a, "stale", "stale", "", {});
                     const int r = Accounts_Load(a, f);
                     EXPECT_TRUE(r == 1 || a.count() == 0);
                     return r == -1;
                 }});
    list.append({"Servers.dat", [](const QString& f) { return accountsFolder(f) + "/Servers.dat"; },
                 [](const QString& f) {
                     ServerPairList s;
                     ServerPair p;
                     p.name = "First";
                     Servers_Add(s, p);
                     p.name = "Second";
                     Servers_Add(s, p);
                     ASSERT_EQ(Servers_Save(s, f), 1);
                 },
                 [](const QString& f) {
                     ServerPairList s;
                     const int r = Servers_Load(s, f);
                     EXPECT_GE(s.count(), r == 1 ? 0 : 1); // a refused file leaves the default pair
                     return r == -1;
                 }});
    list.append({"ServerPasswords.dat", [](const QString& f) { return accountsFolder(f) + "/ServerPasswords.dat"; },
                 [](const QString& f) {
                     ServerPairList s;
                     ServerPair p;
                     p.password = "pw";
                     Servers_Add(s, p);
                     p.password = "pw2";
                     Servers_Add(s, p);
                     ASSERT_EQ(Servers_Save(s, f), 1);
                 },
                 [](const QString& f) {
                     ServerPairList s;
                     EXPECT_EQ(Servers_Load(s, f), 1);
                     return s.count() == 2 && s.pairs[0].password.isEmpty() && s.pairs[1].password.isEmpty();
                 }});
    list.append({"GeneralSettings.dat", [](const QString& f) { return f + "/GeneralSettings.dat"; },
                 [](const QString& f) {
                     GeneralSettings g;
                     ASSERT_EQ(GeneralSettings_Save(g, f), 1);
                 },
                 [](const QString& f) {
                     GeneralSettings g;
                     return GeneralSettings_Load(g, f, 1024) == 0;
                 }});
    list.append({"UserSettings.dat",
                 [](const QString& f) { return accountFolderPath(f, "Home") + "/UserSettings.dat"; },
                 [](const QString& f) {
                     UserSettings u;
                     UserSettings_SetDefaults(u, "Home");
                     ASSERT_EQ(UserSettings_Save(u, f, "Home"), 1);
                 },
                 [](const QString& f) {
                     UserSettings u;
                     u.accountFolder = "Other";
                     const bool refused = UserSettings_Load(u, f, "Home") == 0;
                     if (refused) {
                         EXPECT_EQ(u.accountFolder, "Home"); // never another account's folder
                     }
                     return refused;
                 }});
    list.append({"ConnectionSettings.dat", [](const QString& f) { return f + "/ConnectionSettings.dat"; },
                 [](const QString& f) {
                     QByteArray b(1664, '\0');
                     b[0] = char(0xE8); // 1000
                     b[1] = 0x03;
                     QFile out(f + "/ConnectionSettings.dat");
                     ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                     out.write(b);
                 },
                 [](const QString& f) {
                     ConnectionSettings c;
                     return ConnectionSettings_Load(c, f, 1024, 768) == 0;
                 }});
    return list;
}

class DamagedStoresTest : public EngineStoreTest {
protected:
    void SetUp() override {
        EngineStoreTest::SetUp();
        folder = programFolder();
        QDir().mkpath(accountsFolder(folder));
    }

    // Puts `bytes` in place of the store, loads it, and checks that it was refused with the box and
    // that the file is as it was.
    void expectRefused(const Store& store, const QByteArray& bytes, const std::string& what) {
        const QString path = store.path(folder);
        writeBytes(path, bytes);
        boxes.clear();
        EXPECT_TRUE(store.loadRefused(folder)) << store.name.toStdString() << " " << what;
        EXPECT_TRUE(takeCorruptBox(store.name)) << store.name.toStdString() << " " << what;
        EXPECT_EQ(readFile(path), bytes) << store.name.toStdString() << " " << what;
    }

    QString folder;
};

TEST_F(DamagedStoresTest, TruncatedStoresAreRefused) {
    for (const Store& store : stores()) {
        store.writeGood(folder);
        const QByteArray good = readFile(store.path(folder));
        ASSERT_FALSE(good.isEmpty());
        boxes.clear();
        ASSERT_FALSE(store.loadRefused(folder)) << store.name.toStdString();
        ASSERT_TRUE(boxes.isEmpty()) << store.name.toStdString();
        // A cut of each kind: none left, inside the first numbers at each of their bytes, by the last
        // byte, and then every 37th length, which falls at every place within a four-byte number and
        // inside texts along the way.
        QList<qsizetype> cuts = {0, 1, 2, 3, 4, 5, 6, 7, 8, good.size() - 1};
        for (qsizetype n = 37; n < good.size() - 1; n += 37)
            cuts.append(n);
        for (qsizetype n : cuts)
            expectRefused(store, good.left(n), "truncated to " + std::to_string(n));
        if (::testing::Test::HasFailure())
            return;
    }
}

TEST_F(DamagedStoresTest, CountsAndLengthsPastTheEndAreRefused) {
    auto put = [](QByteArray b, qsizetype offset, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b[offset + i] = char((v >> (8 * i)) & 0xFF);
        return b;
    };
    const QList<Store> all = stores();
    const Store& accounts = all[0];
    accounts.writeGood(folder);
    const QByteArray a = readFile(accounts.path(folder));
    // version, count, main account, download count, then the first name's length at 16.
    expectRefused(accounts, put(a, 4, 0x7FFFFFFF), "huge count");
    expectRefused(accounts, put(a, 4, 0xFFFFFFFF), "negative count");
    expectRefused(accounts, put(a, 16, 0x7FFFFFF0), "huge text");
    expectRefused(accounts, put(a, 16, 0x80000000), "negative text");
    expectRefused(accounts, put(a, 0, 3000), "unknown version");
    // The first account's address count stands after three texts: "Home", "Home", "".
    expectRefused(accounts, put(a, 16 + 9 + 9 + 5, 0x40000000), "huge address count");

    const Store& servers = all[1];
    servers.writeGood(folder);
    const QByteArray s = readFile(servers.path(folder));
    expectRefused(servers, put(s, 4, 3), "one record more than the file holds");
    expectRefused(servers, put(s, 4, 0x7FFFFFFF), "huge count");
    expectRefused(servers, put(s, 4, 0xFFFFFFFE), "negative count");

    const Store& passwords = all[2];
    passwords.writeGood(folder);
    const QByteArray p = readFile(passwords.path(folder));
    expectRefused(passwords, put(p, 4, 0x10000000), "huge count");
    expectRefused(passwords, put(p, 12, 0x7FFFFFFF), "huge text");

    // A file larger than any store may be is refused without being read.
    for (const Store& store : all) {
        const QString path = store.path(folder);
        store.writeGood(folder);
        QFile f(path);
        ASSERT_TRUE(f.resize(kMaxStoreBytes + 1));
        boxes.clear();
        EXPECT_TRUE(store.loadRefused(folder)) << store.name.toStdString();
        EXPECT_TRUE(takeCorruptBox(store.name)) << store.name.toStdString();
        EXPECT_EQ(QFileInfo(path).size(), kMaxStoreBytes + 1);
        QFile::remove(path);
    }
}

TEST_F(DamagedStoresTest, RandomBytesAreRefusedAndDamagedCopiesNeverCrash) {
    std::mt19937 random(20261214);
    for (const Store& store : stores()) {
        store.writeGood(folder);
        const QByteArray good = readFile(store.path(folder));
        // A dozen of each: the readers' bounds are the same for any noise and any changed byte.
        for (int round = 0; round < 12; ++round) {
            QByteArray noise(qsizetype(random() % 3000), '\0');
            for (char& c : noise)
                c = char(random() & 0xFF);
            expectRefused(store, noise, "random bytes, round " + std::to_string(round));

            // A good file with a few bytes changed may still be readable; it must never crash, and the
            // file must stay as it is.
            QByteArray changed = good;
            for (int i = 0; i < 4; ++i)
                changed[qsizetype(random() % changed.size())] = char(random() & 0xFF);
            const QString path = store.path(folder);
            writeBytes(path, changed);
            store.loadRefused(folder);
            EXPECT_EQ(readFile(path), changed);
            boxes.clear();
        }
        if (::testing::Test::HasFailure())
            return;
    }
}

TEST_F(DamagedStoresTest, SavesReplaceTheWholeFileByRenaming) {
    // A second name for the old file keeps the old bytes only when the save wrote a new file and renamed
    // it over the old one; a write in place would change both names.
    for (const Store& store : stores()) {
        if (store.name == "ConnectionSettings.dat")
            continue; // only ever read
        const QString path = store.path(folder);
        store.writeGood(folder);
        writeBytes(path, readFile(path) + "old");
        const QString second = tempPath("second");
        QFile::remove(second);
        ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()), 0);
        store.writeGood(folder);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_nlink, 1u) << store.name.toStdString();
        EXPECT_TRUE(readFile(second).endsWith("old")) << store.name.toStdString();
        EXPECT_FALSE(readFile(path).endsWith("old")) << store.name.toStdString();
    }
}

} // namespace
