/*
 * Checks two stores: the program-wide GeneralSettings.dat and the UserSettings.dat in an account's
 * folder. The tests compare files with images packed in Python or look at bytes at fixed offsets,
 * so a moved field fails even if the code still reads back what it wrote. Loading a missing file
 * normally writes the defaults and answers 0; a file read in full answers 1. The random owner id
 * is made predictable by seeding the program's generator.
 */
#include "lumora/engine/Settings.h"
#include "lumora/engine/Paths.h"
#include "lumora/engine/tests/BoxRecorder.h"
#include "platform/Random.h"

#include <QDir>

using namespace lumora;

namespace {

class SettingsTest : public EngineStoreTest {
protected:
    void SetUp() override {
        EngineStoreTest::SetUp();
        folder = programFolder();
        generalPath = folder + "/GeneralSettings.dat";
    }
    QString folder, generalPath;
};

TEST_F(SettingsTest, FirstStartWritesTheDefaultsForTheScreen) {
    // On a screen 1024 wide the window is 800 by 650 at (80, 60). On one 800 wide that would reach
    // past the right edge (880 > 800), so it becomes 800 by 600 at the corner.
    const QList<QByteArray> images = pythonImages(R"(
for rect in ((80, 60, 880, 710), (0, 0, 800, 600)):
    emit(struct.pack('<19i88s', 2000, *rect, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 15, 0, 0, 0, b''))
)");
    ASSERT_EQ(images.size(), 2);
    struct Case {
        int screenWidth;
        int right;
    } cases[] = {{1024, 880}, {800, 800}};
    for (int i = 0; i < 2; ++i) {
        // Without this the second pass would load the file of the first one and never reach the
        // defaults.
        QFile::remove(generalPath);
        GeneralSettings s;
        EXPECT_EQ(GeneralSettings_Load(s, folder, cases[i].screenWidth), 0);
        EXPECT_EQ(readFile(generalPath), images[i]) << cases[i].screenWidth;
        GeneralSettings read;
        EXPECT_EQ(GeneralSettings_Load(read, folder, cases[i].screenWidth), 1);
        EXPECT_EQ(read.windowRight, cases[i].right);
    }
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(SettingsTest, ReservedBytesAndASmallFontSurviveUntilTheNextSave) {
    QByteArray image = pythonBytes("emit(struct.pack('<19i88s', 2000, 1, 2, 3, 4, 0, 0, 0, 0, 0, "
                                   "0, 0, 0, 5, 9, 0, 64, 1, 1, b'\\x01\\x02'))");
    writeBytes(generalPath, image);
    GeneralSettings s;
    ASSERT_EQ(GeneralSettings_Load(s, folder, 1024), 1);
    EXPECT_EQ(s.fontSize, 0);
    EXPECT_EQ(s.autoCheckMinutes, 5);
    EXPECT_EQ(s.wrapColumn, 64);
    // The save writes the font size 0 as it was loaded and only then raises it to 15 in memory, so
    // s changes while the file stays the same. The 9 at offset 56 and the two bytes behind the
    // numbers pass through untouched.
    ASSERT_EQ(GeneralSettings_Save(s, folder), 1);
    EXPECT_EQ(s.fontSize, 15);
    EXPECT_EQ(readFile(generalPath), image); // the file keeps what was written
}

TEST_F(SettingsTest, AnotherVersionWarnsAndKeepsTheValuesRead) {
    writeBytes(generalPath, pythonBytes("emit(struct.pack('<19i88s', 1000, 7, 7, 7, 7, 0, 0, 0, 0, "
                                        "0, 0, 0, 0, 0, 0, 17, 0, 0, 0, b''))"));
    GeneralSettings s;
    // A 0 doesn't mean defaults here: the fields hold what the file had, although its version is
    // 1000 and not 2000. The box sets this case apart from a missing file.
    EXPECT_EQ(GeneralSettings_Load(s, folder, 1024), 0);
    EXPECT_TRUE(takeCorruptBox("GeneralSettings.dat"));
    EXPECT_EQ(s.windowLeft, 7);
    EXPECT_EQ(s.fontSize, 17);
}

TEST_F(SettingsTest, FailedSavesShowThePath) {
    QDir().mkpath(generalPath);
    GeneralSettings g;
    EXPECT_EQ(GeneralSettings_Save(g, folder), 0);
    EXPECT_TRUE(takeCouldntSaveBox(generalPath));

    const QString userPath = accountFolderPath(folder, "Acc") + "/UserSettings.dat";
    QDir().mkpath(userPath);
    UserSettings u;
    EXPECT_EQ(UserSettings_Save(u, folder, "Acc"), 0);
    EXPECT_TRUE(takeCouldntSaveBox(userPath));
}

TEST_F(SettingsTest, NewUserSettingsDrawAnOwnerIdOnceAndKeepIt) {
    platform::programRandom().seed(42);
    platform::Random same(42);
    // Separate initializers run in order; inside one expression C++ would leave the order of the
    // draws open. Each draw gives three digits: 1234, 5 and 2007 would make 234005007. The largest
    // id, 999999999, fits in 32 bits.
    const int r1 = same.next(), r2 = same.next(), r3 = same.next();
    const int expectedId = (r1 % 1000) * 1000000 + (r2 % 1000) * 1000 + r3 % 1000;

    UserSettings s;
    EXPECT_EQ(UserSettings_Load(s, folder, "Home"), 0);
    EXPECT_EQ(s.ownerId, expectedId);
    EXPECT_LE(s.ownerId, 999999999);
    const QString path = accountFolderPath(folder, "Home") + "/UserSettings.dat";
    const QByteArray written = readFile(path);
    ASSERT_EQ(written.size(), 2700);
    const QByteArray expected = pythonBytes(QString(R"(
b = bytearray(2700)
struct.pack_into('<iii', b, 0, 1000, %1, 0)
struct.pack_into('<ii', b, 268, 75, 50)
struct.pack_into('<i', b, 288, 1)
struct.pack_into('<260s', b, 1316, b'Home')
struct.pack_into('<i', b, 1620, 1)
emit(bytes(b))
)")
                                                .arg(expectedId));
    EXPECT_EQ(written, expected);

    UserSettings again;
    EXPECT_EQ(UserSettings_Load(again, folder, "Home"), 1);
    EXPECT_EQ(again.ownerId, expectedId);
    EXPECT_EQ(again.accountFolder, "Home");

    // Without its file the account gets a new id.
    QFile::remove(path);
    // The generator isn't seeded again and has moved on, so this id comes from later draws.
    UserSettings fresh;
    UserSettings_Load(fresh, folder, "Home");
    EXPECT_NE(fresh.ownerId, expectedId);
}

TEST_F(SettingsTest, UserSettingsFieldsRoundTripAtTheirOffsets) {
    UserSettings s;
    UserSettings_SetDefaults(s, "Work");
    s.lastEmailId = 12;
    s.fullName = QString::fromUtf8("Jos\xC3\xA9 Smith");
    s.emailAddress = "jose@example.org";
    s.signature = "Regards\r\nJose";
    s.childAccount = 1;
    s.newestOnRight = 1;
    s.junkDeletion = 4;
    s.iconSortOrder = 14;
    s.serverPairId = 3;
    ASSERT_EQ(UserSettings_Save(s, folder, "Work"), 1);
    const QByteArray b = readFile(accountFolderPath(folder, "Work") + "/UserSettings.dat");
    // Bytes are counted, not characters: the accented letter takes two in UTF-8, so 10 characters
    // fill 11 bytes and the twelfth is the closing zero.
    EXPECT_EQ(b.mid(12, 12), QByteArray("Jos\xC3\xA9 Smith\0", 12));
    EXPECT_EQ(b.mid(1628, 4), QByteArray("\x03\0\0\0", 4));
    EXPECT_EQ(b.mid(1624, 4), QByteArray("\x0e\0\0\0", 4));

    UserSettings r;
    ASSERT_EQ(UserSettings_Load(r, folder, "Work"), 1);
    EXPECT_EQ(r.fullName, s.fullName);
    EXPECT_EQ(r.signature, s.signature);
    EXPECT_EQ(r.lastEmailId, 12);
    EXPECT_EQ(r.childAccount, 1);
    EXPECT_EQ(r.newestOnRight, 1);
    EXPECT_EQ(r.junkDeletion, 4);
    EXPECT_EQ(r.serverPairId, 3);
    ASSERT_EQ(UserSettings_Save(r, folder, "Work"), 1);
    EXPECT_EQ(readFile(accountFolderPath(folder, "Work") + "/UserSettings.dat"), b);
}

// The results are two thirds, rounded down: 100 gives 200 / 3 = 66, and 1 gives 0.
TEST_F(SettingsTest, JunkShowThreshold) {
    const int cases[][2] = {{75, 50}, {60, 40}, {100, 66}, {1, 0}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(junkShowThresholdFor(c[0]), c[1]) << c[0];
}

TEST_F(SettingsTest, AStoredFolderNameNeverLeavesTheAccountsFolder) {
    // A backslash separates folders on Windows, so it is refused like the slash. An empty path is
    // the sign of a refused name.
    for (const char* bad : {"..", ".", "", "a/b", "..\\x"})
        EXPECT_TRUE(accountFolderPath(folder, QString::fromLatin1(bad)).isEmpty()) << bad;
    UserSettings s;
    EXPECT_EQ(UserSettings_Load(s, folder, ".."), 0);
    EXPECT_FALSE(QFile::exists(folder + "/UserSettings.dat"));
    EXPECT_EQ(UserSettings_Save(s, folder, ".."), 0);
    EXPECT_EQ(boxes.size(), 1);
    boxes.clear();
}

} // namespace
