/*
 * Checks an account's folder list from loading to saving: fixed folders, names and the stems
 * derived from them, ids, mailbox files, tab hit tests and failures. Tests about an account first
 * call Folders_Load, which fills in the five fixed folders with ids 0 to 4, so the ids written out
 * below count on the first added folder being 5. They then change the list in memory and compare
 * it as flat strings from names(). What reaches the disk is compared byte by byte, and messages to
 * the user are checked through the fixture's boxes.
 */
#include "EngineTest.h"

#include "lumora/engine/Folders.h"
#include "lumora/engine/StoreIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace lumora;

namespace {

// Flattens each folder to "name|stem|id", so one comparison covers the order and all three values,
// and a failure prints them readably.
QStringList names(const FolderList& list) {
    QStringList out;
    for (const Folder& f : list.folders)
        out << f.name + "|" + f.stem + "|" + QString::number(f.id);
    return out;
}

// Packs x into the low 16 bits and y into the high 16. Both go through uint16 first, or the sign
// bits of a negative x would spill into y's half: point(-40, -5) is 0xFFFBFFD8, from 0xFFD8 and
// 0xFFFB.
std::int32_t point(int x, int y) {
    return std::int32_t(std::uint32_t(std::uint16_t(x)) | std::uint32_t(std::uint16_t(y)) << 16);
}

} // namespace

class FoldersTest : public AccountStoreTest {};

TEST_F(FoldersTest, WithoutAFileTheFiveFixedFoldersAreThereAndNothingIsWritten) {
    FolderList list;
    // Set to something other than 0 so that the check below proves the load resets it.
    list.current = 3;
    EXPECT_EQ(Folders_Load(list, program, "Main"), 0);
    EXPECT_EQ(names(list), (QStringList{"In|In|0", "Out|Out|1", "Junk|Junk|2", "Search|Search|3", "Done|Done|4"}));
    EXPECT_EQ(list.nextId, 5);
    EXPECT_EQ(list.current, 0);
    // A missing file is a normal start: the load returns 0, creates nothing and shows no message.
    EXPECT_FALSE(QFile::exists(accountFile(kFoldersFile)));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(FoldersTest, TheFileIsWrittenFieldByFieldAndReadBackAsItWas) {
    FolderList list;
    Folders_Load(list, program, "Main");
    ASSERT_EQ(Folders_Add(list, "Friends!"), 1);
    ASSERT_EQ(Folders_Add(list, QString::fromUtf8("Café")), 1);
    list.current = 6; // a user folder: read back as it was
    ASSERT_EQ(Folders_Save(list, program, "Main"), 1);

    StoreWriter expected;
    // After the leading 1000 comes current, 6, then two sevens: the folder count and nextId, which
    // are equal here because no folder has been deleted.
    for (int v : {1000, 6, 7, 7})
        expected.int32(v);
    const char* folders[][2] = {{"In", "In"},
                                {"Out", "Out"},
                                {"Junk", "Junk"},
                                {"Search", "Search"},
                                {"Done", "Done"},
                                {"Friends!", "Friends"},
                                {"Caf\xC3\xA9", "Caf\xC3\xA9"}};
    // Ids match positions only because nothing was deleted; they run from 0 to 6.
    int id = 0;
    for (const auto& f : folders) {
        expected.text(QString::fromUtf8(f[0]));
        expected.text(QString::fromUtf8(f[1]));
        expected.int32(id++);
    }
    const QByteArray saved = readFile(accountFile(kFoldersFile));
    EXPECT_EQ(saved, expected.data());
    // Spelled-out bytes pin the little-endian layout without relying on StoreWriter, which a
    // change in the writer itself would otherwise carry into both sides. The length 16 is given
    // because the literal holds zero bytes.
    EXPECT_TRUE(saved.startsWith(QByteArray("\xE8\x03\0\0\x06\0\0\0\x07\0\0\0\x07\0\0\0", 16)));
    // Each text is a 4-byte length, its UTF-8 bytes and a zero that the length leaves out: 4 + 5 +
    // 1 = 10 for "Café". Name and stem take 20, and the id 4 more, giving 24.
    EXPECT_TRUE(saved.endsWith(QByteArray("\x05\0\0\0Caf\xC3\xA9\0\x05\0\0\0Caf\xC3\xA9\0\x06\0\0\0", 24)));

    FolderList again;
    EXPECT_EQ(Folders_Load(again, program, "Main"), 1);
    EXPECT_EQ(names(again), names(list));
    EXPECT_EQ(again.current, 6);
    EXPECT_EQ(again.nextId, 7);
    // Saving what was just loaded must give the same bytes, so a round trip neither loses nor
    // reorders anything.
    ASSERT_EQ(Folders_Save(again, program, "Main"), 1);
    EXPECT_EQ(readFile(accountFile(kFoldersFile)), saved);
}

TEST_F(FoldersTest, StemsKeepTheLettersAndDigitsOfEveryScript) {
    const QString cjk = QString::fromUtf8("\xF0\xA0\x80\x8B"); // a letter beyond the BMP: 4 bytes, 2 units
    // Spaces, hyphens and underscores stay, other punctuation and symbols go. The limit of 63
    // counts characters of the name before any are dropped: with 62 x's and "!yz" the mark is the
    // 63rd, so "yz" is lost too. It counts whole characters, not UTF-16 units: 60 x's leave room
    // for three of the 4-byte letters, though these take six units.
    const struct {
        QString name;
        QString stem;
    } stems[] = {
        {"Work - 2024_old", "Work - 2024_old"},
        {"a/b\\c.d:e*?", "abcde"},
        {QString::fromUtf8("\xC3\x84rger\xE2\x82\xAC"), QString::fromUtf8("\xC3\x84rger")},
        {"!!!", ""},
        {"", ""},
        {"  \t ", ""},                                        // only blanks are no stem
        {QString::fromUtf8("\xE2\x98\x85 \xE2\x98\x83"), ""}, // symbols and a blank
        {QString(70, 'x'), QString(63, 'x')},
        {QString(62, 'x') + "!yz", QString(62, 'x')},
        {QString::fromUtf8("\xCE\x9E\xCE\xB5\xCF\x83\xCE\xBA\xCE\xB5\xCF\x80\xCE\xAC\xCE\xB6\xCF\x89 2"),
         QString::fromUtf8("\xCE\x9E\xCE\xB5\xCF\x83\xCE\xBA\xCE\xB5\xCF\x80\xCE\xAC\xCE\xB6\xCF\x89 2")},
        {QString::fromUtf8("\xE3\x81\x84\xE3\x82\x8D\xE3\x81\xAF\xE3\x83\xBC\xE3\x83\xBB\xE4\xBA\x8C"),
         QString::fromUtf8(
             "\xE3\x81\x84\xE3\x82\x8D\xE3\x81\xAF\xE3\x83\xBC\xE4\xBA\x8C")}, // "\xE3\x83\xBB" is punctuation
        {QString::fromUtf8("D\xC5\xAFle\xC5\xBEit\xC3\xA9 P\xC5\x99\xC3\xADli\xC5\xA1!"),
         QString::fromUtf8("D\xC5\xAFle\xC5\xBEit\xC3\xA9 P\xC5\x99\xC3\xADli\xC5\xA1")},
        {QString::fromUtf8("Du\xCC\x8Ale\xCC\x8C"), QString::fromUtf8("Du\xCC\x8Ale\xCC\x8C")}, // combining marks
        {QString::fromUtf8("\xD0\x9C\xD0\xBE\xD0\xB9 \xD1\x8F\xD1\x89\xD0\xB8\xD0\xBA"),
         QString::fromUtf8("\xD0\x9C\xD0\xBE\xD0\xB9 \xD1\x8F\xD1\x89\xD0\xB8\xD0\xBA")},
        {QString::fromUtf8("\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87 \xD9\xA3"),
         QString::fromUtf8("\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87 \xD9\xA3")},
        {QString::fromUtf8("a\0b/c\x01.", 7), "abc"},
        // 63 characters of 4 bytes would make a file name past 255 bytes with ".box": cut on whole characters.
        {cjk.repeated(70), cjk.repeated(61)},
        {QString(60, 'x') + cjk.repeated(5), QString(60, 'x') + cjk.repeated(3)},
    };
    for (const auto& c : stems) {
        // Starts with old text so that a name without a usable stem is seen to clear it, not just
        // to return 0.
        QString stem = "old";
        EXPECT_EQ(Folders_MakeStem(c.name, stem), c.stem.isEmpty() ? 0 : 1) << c.name.toStdString();
        EXPECT_EQ(stem, c.stem) << c.name.toStdString();
        // Measured in UTF-8 bytes, with 11 kept for the suffix: 61 letters of 4 bytes give 244 +
        // 11 = 255, while 62 would give 259.
        EXPECT_LE(stem.toUtf8().size() + QByteArray(".box.XXXXXX").size(), 255);
    }
}

TEST_F(FoldersTest, AClashIsANameOrStemTakenAndANameOfNoLettersGetsAStemOfItsOwn) {
    const QString greek = QString::fromUtf8("\xCE\x9E\xCE\xB5\xCF\x83\xCE\xBA\xCE\xB5\xCF\x80\xCE\xAC\xCE\xB6\xCF\x89");
    FolderList list;
    Folders_Load(list, program, "Main");
    ASSERT_EQ(Folders_Add(list, "Friends"), 1);
    ASSERT_EQ(Folders_Add(list, greek), 1);
    // The skipped folder is the one being renamed, 5 for "Friends" and 6 for the Greek name; -1
    // skips none. Skipping 5 still lets "junk" clash with the fixed folder, as case is ignored, in
    // Greek as well.
    const struct {
        QString name;
        int skip;
        int clashes;
    } cases[] = {
        {"Friends!", -1, 1}, // the mark is dropped: the same stem
        {"FRIENDS", -1, 1},
        {"Friends", 5, 0}, // its own name
        {"junk", 5, 1},
        {greek.toUpper(), -1, 1},
        {greek + "!", -1, 1},
        {greek, 6, 0},
        {QString::fromUtf8("\xE3\x81\x84\xE3\x82\x8D\xE3\x81\xAF"), -1, 0},
        {"?!", -1, 0}, // no stem: one of its own
        {"", -1, 1},   // no folder is without a name
        {"   ", -1, 1},
        {"Family", -1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Folders_NameClashes(list, c.name, c.skip), c.clashes) << c.name.toStdString();

    // A blank name is refused and uses up no id, so the next folder gets 7.
    EXPECT_EQ(Folders_Add(list, " "), 0);
    ASSERT_EQ(Folders_Add(list, "***"), 1);
    ASSERT_EQ(Folders_Add(list, QString::fromUtf8("\xE2\x98\x83")), 1);
    EXPECT_EQ(names(list).mid(5), (QStringList{"Friends|Friends|5", greek + "|" + greek + "|6", "***|Folder 1|7",
                                               QString::fromUtf8("\xE2\x98\x83") + "|Folder 2|8"}));
    EXPECT_EQ(Folders_NameClashes(list, "***", -1), 1);      // the name is taken
    EXPECT_EQ(Folders_NameClashes(list, "folder 2", -1), 1); // the stem is taken
    // A rename to another name without letters keeps a stem no other folder has.
    ASSERT_EQ(Folders_Rename(list, 8, "!"), 1);
    EXPECT_EQ(names(list).last(), "!|Folder 2|8");
    // The new name has a letter and so a stem of its own, which frees "Folder 1". Folder 8 then
    // moves from "Folder 2" to "Folder 1": a rename looks for the lowest free number again and
    // does not hold on to the old stem.
    ASSERT_EQ(Folders_Rename(list, 7, QString::fromUtf8("\xE3\x81\x84")), 1);
    ASSERT_EQ(Folders_Rename(list, 8, "?"), 1);
    EXPECT_EQ(names(list).last(), "?|Folder 1|8");
    EXPECT_EQ(list.nextId, 9);

    // The stems in any script are written and read back as they are.
    ASSERT_EQ(Folders_Save(list, program, "Main"), 1);
    FolderList again;
    ASSERT_EQ(Folders_Load(again, program, "Main"), 1);
    EXPECT_EQ(names(again), names(list));
}

TEST_F(FoldersTest, RenameDeleteAndLookupsById) {
    FolderList list;
    Folders_Load(list, program, "Main");
    Folders_Add(list, "Friends");
    Folders_Add(list, "Family");
    // Both folders get a mailbox file, so the deletion below can be seen to remove one and leave
    // the other.
    writeFile("root/lumora/Accounts/Main/Friends.box", "mail");
    writeFile("root/lumora/Accounts/Main/Family.box", "mail");

    EXPECT_EQ(Folders_Rename(list, 6, " "), 0);
    EXPECT_EQ(names(list).last(), "Family|Family|6");
    EXPECT_EQ(Folders_Rename(list, 6, "Kin & Co"), 1);
    // Only the "&" is dropped; the spaces on both sides of it stay, which leaves two in the stem.
    EXPECT_EQ(names(list).last(), "Kin & Co|Kin  Co|6");
    EXPECT_TRUE(QFile::exists(accountFile("Family.box"))); // the dialog moves the file, not the list

    EXPECT_EQ(Folders_Delete(list, 5, program, "Main"), 1);
    EXPECT_FALSE(QFile::exists(accountFile("Friends.box")));
    EXPECT_TRUE(QFile::exists(accountFile("Family.box")));
    // The name is free again after the deletion but the id is not reused: the new folder gets 7,
    // so an old reference to 5 cannot end up meaning another folder.
    Folders_Add(list, "Friends");
    EXPECT_EQ(names(list).mid(5), (QStringList{"Kin & Co|Kin  Co|6", "Friends|Friends|7"}));

    // After the deletion ids and positions differ: id 6 is at index 5. Ids not in the list, such
    // as the deleted 5 or -1, fall back to index 4, "Done", so callers get a valid index here and
    // not -1.
    const struct {
        int id;
        int index;
        const char* name;
    } lookups[] = {{0, 0, "In"}, {6, 5, "Kin & Co"}, {7, 6, "Friends"}, {5, 4, "Done"}, {-1, 4, "Done"}};
    for (const auto& c : lookups) {
        EXPECT_EQ(Folders_IndexOfId(list, c.id), c.index) << c.id;
        EXPECT_EQ(Folders_GetNameById(list, c.id), c.name) << c.id;
    }
    // Mailbox files are named by the stem, not by the name shown; an unknown id again gives
    // "Done".
    EXPECT_EQ(Folders_GetBoxNameById(list, 6), "Kin  Co");
    EXPECT_EQ(Folders_GetBoxNameById(list, 99), "Done");
    EXPECT_EQ(Folders_MailboxPath(program, "Main", "Kin  Co"), program + "/Accounts/Main/Kin  Co.box");
}

TEST_F(FoldersTest, AMailboxFileThatCannotBeDeletedKeepsItsFolder) {
    FolderList list;
    Folders_Load(list, program, "Main");
    Folders_Add(list, "Friends");
    Folders_Add(list, "Empty");
    // A directory in the mailbox file's place cannot be removed as a file (whoever runs the test).
    ASSERT_TRUE(QDir().mkpath(accountFile("Friends.box") + "/held"));
    // The folder may leave the list only once its file is gone; otherwise mail would stay on disk
    // with no folder showing it. The subdirectory keeps the directory from being empty.
    EXPECT_EQ(Folders_Delete(list, 5, program, "Main"), 0);
    EXPECT_EQ(names(list).mid(5), (QStringList{"Friends|Friends|5", "Empty|Empty|6"}));
    EXPECT_TRUE(QFileInfo(accountFile("Friends.box")).isDir());
    // A folder without a file goes.
    EXPECT_EQ(Folders_Delete(list, 6, program, "Main"), 1);
    EXPECT_EQ(names(list).mid(5), QStringList{"Friends|Friends|5"});
}

TEST_F(FoldersTest, HitTestIncludesTheEdges) {
    FolderList tabs; // the icon picker's page tabs are a list of their own
    Folders_Add(tabs, "One");
    Folders_Add(tabs, "Two");
    tabs.folders[0].tab = {10, 20, 30, 15};
    tabs.folders[1].tab = {40, 20, 30, 15}; // shares the edge x = 40 with the first
    // Both far edges count: the first tab covers x 10 to 40 and y 20 to 35. The point (40, 35)
    // lies in both tabs and goes to the first in the list; x = 41 is the second's alone. The
    // second ends at 40 + 30 = 70, so 71 misses.
    const struct {
        int x, y, index;
    } cases[] = {{10, 20, 0}, {40, 35, 0}, {41, 35, 1}, {70, 20, 1}, {71, 20, -1}, {9, 25, -1}, {25, 36, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(Folders_HitTest(tabs, point(c.x, c.y)), c.index) << c.x << "," << c.y;

    // Covers x -50 to -30 and y -10 to 10, so y = 5 hits and y = 11 misses.
    tabs.folders[0].tab = {-50, -10, 20, 20}; // both halves of the point are signed
    EXPECT_EQ(Folders_HitTest(tabs, point(-40, -5)), 0);
    EXPECT_EQ(Folders_HitTest(tabs, point(-40, 5)), 0);
    EXPECT_EQ(Folders_HitTest(tabs, point(-40, 11)), -1);
}

TEST_F(FoldersTest, ADamagedFileGivesTheFixedFoldersAndStaysOnDisk) {
    StoreWriter w;
    for (int v : {1000, 0, 1, 1})
        w.int32(v);
    w.text("Out");
    w.text("../../Out"); // a stem reaching outside the account's folder is not one this program made
    w.int32(5);
    writeFile("root/lumora/Accounts/Main/Folders.dat", w.data());

    FolderList list;
    // A refused load still leaves a usable list of the fixed folders, with nextId back at 5. The
    // file must keep its bytes, so that whatever it holds is not overwritten by the defaults.
    EXPECT_EQ(Folders_Load(list, program, "Main"), kStoreRefused);
    EXPECT_TRUE(takeCorruptBox("Folders.dat"));
    EXPECT_EQ(list.count(), 5);
    EXPECT_EQ(list.nextId, 5);
    EXPECT_EQ(readFile(accountFile(kFoldersFile)), w.data());
}

TEST_F(FoldersTest, AFailedSaveSaysSo) {
    FolderList list;
    Folders_Load(list, program, "Main");
    // The save does not create a missing account folder: it returns 0, tells the user the path,
    // and leaves the list in memory as it was.
    EXPECT_EQ(Folders_Save(list, program, "Gone"), 0);
    EXPECT_TRUE(takeCouldntSaveBox(program + "/Accounts/Gone/Folders.dat"));
    EXPECT_EQ(list.count(), 5);
}
