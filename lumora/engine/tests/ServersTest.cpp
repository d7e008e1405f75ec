/*
 * Checks how the list of mail server pairs is kept on disk: the records go to Servers.dat in the
 * accounts folder, the passwords to ServerPasswords.dat beside it, by pair id. Most tests load a
 * list, change it, save it and load it into a second list, so what they compare has been through
 * the files. Others start from bytes packed in Python, which pins the layout apart from the C++
 * code that writes it. Servers_Load answers 0 when it falls back to the default pair and 1 when it
 * has read a file.
 */
#include "lumora/engine/Servers.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/Settings.h"
#include "lumora/engine/StoreIO.h"
#include "lumora/engine/tests/BoxRecorder.h"

#include <QDir>

using namespace lumora;

namespace {

class ServersTest : public EngineStoreTest {
protected:
    void SetUp() override {
        EngineStoreTest::SetUp();
        folder = programFolder();
        path = accountsFolder(folder) + "/Servers.dat";
    }
    QString folder, path;
};

TEST_F(ServersTest, FirstRunWritesTheDefaultPair) {
    ServerPairList list;
    EXPECT_EQ(Servers_Load(list, folder), 0);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.pairs[0].name, "Main servers");
    EXPECT_EQ(list.pairs[0].id, 0);
    EXPECT_EQ(list.nextId, 1);

    // The '<' packs the fields little-endian without padding: a header of three 4-byte numbers
    // (version, count of pairs, next id), then one record of 948 bytes. The default pair uses up
    // id 0, so the next id is 1.
    const QByteArray expected = pythonBytes(R"(
record = struct.pack('<i64si128s128s128s128siii32si60s256s', 1000, b'Main servers', 0, b'', b'', b'', b'',
                     0, 0, 0, b'', 30, b'', b'')
assert len(record) == 948
emit(struct.pack('<iii', 1000, 1, 1) + record)
)");
    EXPECT_EQ(readFile(path).size(), 12 + 948);
    EXPECT_EQ(readFile(path), expected);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ServersTest, PasswordsRoundTripWithoutEverBeingWrittenInClear) {
    ServerPairList list;
    Servers_Load(list, folder);
    ServerPair pair;
    ServerPair_SetDefaults(pair);
    const QString password = "  s3cret pass\xE9 ";
    ServerPair_SetFromInput(pair, "  Work  ", " pop.example.org ", "smtp.example.org  ", " joe ", password);
    pair.timeoutSeconds = 120;
    Servers_Add(list, pair);
    ASSERT_EQ(Servers_Save(list, folder), 1);

    const QByteArray clear = password.toLatin1();
    // Looks through the folder's files, not just Servers.dat, because the password is stored in
    // another file beside it.
    for (const QString& file : QDir(accountsFolder(folder)).entryList(QDir::Files))
        EXPECT_FALSE(readFile(accountsFolder(folder) + "/" + file).contains("s3cret")) << file.toStdString();
    EXPECT_FALSE(readFile(path).contains(clear));

    ServerPairList read;
    ASSERT_EQ(Servers_Load(read, folder), 1);
    ASSERT_EQ(read.count(), 2);
    const ServerPair& p = read.pairs[1];
    EXPECT_EQ(p.name, "Work");
    EXPECT_EQ(p.pop3Server, "pop.example.org");
    EXPECT_EQ(p.smtpServer, "smtp.example.org");
    EXPECT_EQ(p.userName, "joe");
    EXPECT_EQ(p.password, password); // blanks belong to the password
    EXPECT_EQ(p.timeoutSeconds, 120);
    EXPECT_EQ(p.id, 1);
    EXPECT_TRUE(read.pairs[0].password.isEmpty());
}

// A field keeps one character less than its width: 63 of 64 for the name, 127 of 128 for a server.
// The password isn't trimmed, so its 131 characters lose the blank only through the cut to 127.
TEST_F(ServersTest, InputIsCutToTheFieldWidths) {
    ServerPair pair;
    ServerPair_SetFromInput(pair, QString(70, 'n'), QString(130, 'p'), "", "", QString(130, 'x') + " ");
    EXPECT_EQ(pair.name.size(), 63);
    EXPECT_EQ(pair.pop3Server.size(), 127);
    EXPECT_EQ(pair.password, QString(127, 'x'));
}

TEST_F(ServersTest, AClearPasswordOfAnOlderFileMovesIntoProtection) {
    // An older version kept the password in the record; the time-out 0 reads as 30; bytes after the
    // records are left over from a longer file.
    const QByteArray old = pythonBytes(R"(
def rec(name, id, password, timeout):
    return struct.pack('<i64si128s128s128s128siii32si60s256s', 1000, name, id, b'pop', b'smtp', b'user', password,
                       1, 500, 1, b'', timeout, b'', b'')
emit(struct.pack('<iii', 1000, 1, 5) + rec(b'Old', 4, b'oldpass', 0) + b'\xAB' * 948)
)");
    QDir().mkpath(accountsFolder(folder));
    writeBytes(path, old);
    ServerPairList list;
    // The header counts one pair, so reading ends after 12 + 948 bytes and the 0xAB bytes behind
    // are ignored.
    ASSERT_EQ(Servers_Load(list, folder), 1);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.nextId, 5);
    EXPECT_EQ(list.pairs[0].password, "oldpass");
    EXPECT_EQ(list.pairs[0].timeoutSeconds, 30);
    EXPECT_EQ(list.pairs[0].sizeLimitK, 500);
    EXPECT_EQ(list.pairs[0].leaveOnServer, 1);

    ASSERT_EQ(Servers_Save(list, folder), 1);
    const QByteArray written = readFile(path);
    // The leftover bytes go with the save: the file shrinks from 1908 bytes to 960.
    ASSERT_EQ(written.size(), 12 + 948);
    // The password field starts at 456 in the record: 4 (version) + 64 (name) + 4 (id) + 3 * 128
    // (two servers and the user name).
    EXPECT_EQ(written.mid(12 + 456, 128), QByteArray(128, '\0'));
    EXPECT_FALSE(written.contains("oldpass"));
    ServerPairList read;
    // With the field in the record zeroed, the password can only come back from the password
    // store.
    ASSERT_EQ(Servers_Load(read, folder), 1);
    EXPECT_EQ(read.pairs[0].password, "oldpass");
}

TEST_F(ServersTest, IdsAreNeverReusedAndRemovedPasswordsGo) {
    ServerPairList list;
    Servers_Load(list, folder);
    ServerPair a, b;
    a.password = "first";
    b.password = "second";
    // The default pair has id 0, so a and b get 1 and 2, and nextId becomes 3. Removing a pair
    // leaves nextId alone; if id 1 were given out again, an account that still names it would get
    // another pair's servers.
    Servers_Add(list, a);
    Servers_Add(list, b);
    Servers_Remove(list, 1);
    EXPECT_EQ(list.nextId, 3);
    Servers_Add(list, a);
    EXPECT_EQ(list.pairs.last().id, 3);
    ASSERT_EQ(Servers_Save(list, folder), 1);

    // The password store holds entries for the pairs that are left, by id.
    StoreReader in(readFile(accountsFolder(folder) + "/ServerPasswords.dat"));
    EXPECT_EQ(in.int32(), 1000);
    // Three pairs are left but only two entries are stored: the default pair has an empty password
    // and gets none.
    ASSERT_EQ(in.int32(), 2);
    EXPECT_EQ(in.int32(), 2);
    in.text();
    EXPECT_EQ(in.int32(), 3);
    in.text();
    EXPECT_TRUE(in.ok() && in.atEnd());

    EXPECT_EQ(Servers_IndexOfId(list, 3), 2);
    EXPECT_EQ(Servers_IndexOfId(list, 1), 0); // removed: the first pair stands in
    // An empty list gives 0 too, so the result is a valid index only when the list has a pair.
    EXPECT_EQ(Servers_IndexOfId(ServerPairList{}, 0), 0);
}

TEST_F(ServersTest, FailedSaveShowsThePath) {
    ServerPairList list;
    Servers_Load(list, folder);
    // A folder can't be made where a file of that name exists, so the file written by the load has
    // to go first.
    QFile::remove(path);
    QDir().mkpath(path); // a folder where the file should be
    list.pairs[0].name = "Changed";
    EXPECT_EQ(Servers_Save(list, folder), 0);
    EXPECT_TRUE(takeCouldntSaveBox(path));
    EXPECT_EQ(list.pairs[0].name, "Changed");
}

TEST_F(ServersTest, AFirstRunWhoseWriteFailsGoesOnWithTheDefaultPair) {
    QDir(accountsFolder(folder)).removeRecursively();
    writeBytes(accountsFolder(folder), "not a folder");
    ServerPairList list;
    EXPECT_EQ(Servers_Load(list, folder), 0);
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.pairs[0].name, "Main servers");
    // The 0 from the load is the same as for an ordinary first run; only the box tells that the
    // write failed.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "Couldn't save");
}

TEST_F(ServersTest, ConnectionSettingsConvertIntoTheFirstPairAndTheGeneralSettings) {
    const QByteArray old = pythonBytes(R"(
b = bytearray(1664)
struct.pack_into('<i', b, 0, 1000)
struct.pack_into('<128s128s128s128s', b, 4, b'pop.old', b'smtp.old', b'olduser', b'oldpass')
struct.pack_into('<iii', b, 516, 1, 15, 250)
struct.pack_into('<iiii', b, 528, 2000, 10, 2600, 500)
struct.pack_into('<iiii', b, 544, 1, 1, 1, 0)
struct.pack_into('<ii', b, 576, 77, 1234)
emit(bytes(b))
)");
    writeBytes(folder + "/ConnectionSettings.dat", old);
    ConnectionSettings cs;
    ASSERT_EQ(ConnectionSettings_Load(cs, folder, 800, 600), 1);
    // Off the 800-pixel screen: the window comes back to a rectangle that is visible.
    EXPECT_EQ(cs.windowLeft, 100);
    EXPECT_EQ(cs.windowTop, 100);
    EXPECT_EQ(cs.windowRight, 900);
    EXPECT_EQ(cs.windowBottom, 700);

    ServerPairList list;
    Servers_ConvertConnectionSettings(list, cs);
    GeneralSettings general;
    // This conversion writes GeneralSettings.dat itself, while the pairs reach the disk through
    // Servers_Save. The old file is deleted last, since until both are written it holds the only
    // copy of the values.
    ASSERT_EQ(GeneralSettings_ConvertConnectionSettings(general, cs, folder, 800), 1);
    ASSERT_EQ(Servers_Save(list, folder), 1);
    ConnectionSettings_Delete(folder);
    EXPECT_FALSE(QFile::exists(folder + "/ConnectionSettings.dat"));

    ServerPairList read;
    ASSERT_EQ(Servers_Load(read, folder), 1);
    ASSERT_EQ(read.count(), 1);
    const ServerPair& p = read.pairs[0];
    EXPECT_EQ(p.name, "Main servers");
    EXPECT_EQ(p.id, 0);
    EXPECT_EQ(p.pop3Server, "pop.old");
    EXPECT_EQ(p.smtpServer, "smtp.old");
    EXPECT_EQ(p.userName, "olduser");
    EXPECT_EQ(p.password, "oldpass");
    EXPECT_EQ(p.leaveOnServer, 1);
    EXPECT_EQ(p.sizeLimitK, 250);
    EXPECT_EQ(p.smtpAuthentication, 1);
    EXPECT_FALSE(readFile(path).contains("oldpass"));

    EXPECT_EQ(general.autoCheckMinutes, 15);
    EXPECT_EQ(general.windowLeft, 100);
    EXPECT_EQ(general.windowBottom, 700);
    EXPECT_EQ(general.sendImmediately, 1);
    EXPECT_EQ(general.defaultClientDeclined, 1);
    EXPECT_EQ(general.noStartupCheck, 0);
    EXPECT_EQ(general.reserved56, 77);
    EXPECT_EQ(cs.downloadCount, 1234);
    // The 77 (0x4d) from offset 576 of the old file is carried over to offset 56 here. The length
    // 4 is given because the literal contains zero bytes, at which the text would otherwise end.
    EXPECT_EQ(readFile(folder + "/GeneralSettings.dat").mid(56, 4), QByteArray("\x4d\0\0\0", 4));
}

TEST_F(ServersTest, OnlyVersion1000OfTheOldFileConverts) {
    QByteArray old(1664, '\0');
    old[0] = char(0xD0); // 2000
    old[1] = 0x07;
    writeBytes(folder + "/ConnectionSettings.dat", old);
    ConnectionSettings cs;
    // The file has the size of a valid one, so its version is what makes it fail. A missing file
    // gives the same 0, and neither case opens a box.
    EXPECT_EQ(ConnectionSettings_Load(cs, folder, 1024, 768), 0);
    EXPECT_EQ(ConnectionSettings_Load(cs, tempPath("nowhere"), 1024, 768), 0);
    EXPECT_TRUE(boxes.isEmpty());
}

} // namespace
