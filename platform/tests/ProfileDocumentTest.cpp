/*
 * Checks that a document held in memory answers lookups and takes edits exactly as the functions
 * that work on the file one key at a time, while touching the file far less. The lookup and edit
 * tests run both routes on equal text and compare values or whole bytes, so line breaks, blank
 * lines and key spelling count too. Edits gather in memory until commit, which must replace the
 * file whole or leave it as it was. A child process with a file size limit plays the part of the
 * full disk.
 */
#include "platform/ProfileDocument.h"

#include "platform/PrivateProfile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileEvents.h"
#include "tests/support/OrvelTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace platform;

namespace {

class ProfileDocumentTest : public orvel::test::OrvelTest {};

// Turns bytes into a std::string so that a failed comparison prints readable text.
std::string show(const QByteArray& bytes) {
    return bytes.toStdString();
}

// One write call: without a value the key is removed, and without key and value the whole section
// goes.
struct Edit {
    const char* section;
    std::optional<QString> key;
    std::optional<QString> value;
};

// Comments, odd spacing, CR LF and LF lines, a duplicate section and a last line without a line break.
const QByteArray kMixed = "; settings\r\n"
                          "[General]\r\n"
                          "  Name =  Orvel  \r\n"
                          "Count=3\n"
                          "\r\n"
                          "[ Window ]   ; placement\n"
                          "Left = 10\r\n"
                          "TOP=20\n"
                          "; trailing comment\r\n"
                          "\n"
                          "[Empty]\r\n"
                          "[general]\r\n"
                          "Name=shadowed\r\n"
                          "[Last]\r\n"
                          "x=1";

} // namespace

// The first lookup scans and later ones go through an index of the document: both must give what the
// one-key read gives, for every rule a lookup follows.
TEST_F(ProfileDocumentTest, RepeatedLookupsFollowTheOneKeyRules) {
    // The names mix encodings: the Café section and its key are single-byte text that is not valid
    // UTF-8, the next section and key are UTF-8, and both must be found. Some literals are split
    // before an e because the hex escape would otherwise take it as another digit.
    const QString path = writeFile("rules.ini", "orphan=no section\r\n"
                                                "[Main]\r\n"
                                                "  Spaced  =  both sides  \r\n"
                                                "Quoted='x  '\r\n"
                                                "Dup=first\r\n"
                                                "DUP=second\r\n"
                                                "=empty name\r\n"
                                                "Long=" +
                                                    QByteArray(700, 'L') +
                                                    "\r\n"
                                                    "[Caf\xE9 \xB5]\r\n"
                                                    "Schl\xFC\x8Asel=umlaut\r\n"
                                                    "[\xCE\xA9mega \xC4\x8C"
                                                    "e\xC5\xA1tina]\r\n"
                                                    "\xC5\x98"
                                                    "e\xC5\x99icha=UTF-8 names\r\n"
                                                    "[ main ]\r\n"
                                                    "Late=in the duplicate section\r\n"
                                                    "Dup=third\r\n"
                                                    "[Open\r\n"
                                                    "k=no closing bracket");
    struct Case {
        QString section;
        QString key;
        QString expected;
    };
    // Names match without regard to case, but accents count, so CAFE misses Café. The first of two
    // equal keys or sections wins: Dup gives "first", and Late, present only in the second main
    // section, gives the default. Surrounding quotes are dropped while the blanks inside them
    // stay, and the default loses its trailing blanks. Long holds 700 characters but comes back
    // cut to 559.
    const Case cases[] = {
        {"main", "spaced", "both sides"},
        {"MAIN", "Quoted", "x  "},
        {"Main", "dup", "first"},
        {"Main", "", "empty name"},
        {"Main", "Long", QString(559, 'L')},
        {"Main", "Late", "default"},
        {"Main", "orphan", "default"},
        {"", "orphan", "default"},
        {QString::fromUtf8("CAFÉ µ"), QString::fromUtf8("SCHLÜšSEL"), "umlaut"},
        {QString::fromUtf8("café μ"), QString::fromUtf8("schlüšsel"), "umlaut"}, // µ folds to μ
        {QString::fromUtf8("ωMEGA čEŠTINA"), QString::fromUtf8("řEŘICHA"), "UTF-8 names"},
        {QString::fromUtf8("CAFE µ"), QString::fromUtf8("SCHLÜšSEL"), "default"},
        {"Open", "k", "no closing bracket"},
        {"Nowhere", "k", "default"},
    };
    const ProfileDocument document(path);
    // The second round puts the first case through the index as well, since in the first round it
    // is the lookup that scans.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            const std::string what = (c.section + "/" + c.key).toStdString();
            EXPECT_EQ(document.value(c.section, c.key, "default  "), c.expected) << what;
            EXPECT_EQ(readProfileString(path, c.section, c.key, "default  "), c.expected) << what;
        }
    }
    // The limit counts one place beyond the text, so 10 gives 9 characters.
    EXPECT_EQ(document.value("Main", "Long", {}, 10), QString(9, 'L'));
}

// Many edits in one document end in exactly the bytes that the same edits made one by one on the file
// give, also when lookups run between them; the file is untouched until the commit.
TEST_F(ProfileDocumentTest, ManyEditsEndAsTheSameEditsOneByOne) {
    // The order matters: Window is changed, deleted and then written again, so it must come back
    // at the end with Left alone. Deleting the absent section Nowhere must succeed and change
    // nothing.
    const Edit edits[] = {
        {"window", QString("top"), QString("25")},     {"Window", QString("Width"), QString("300")},
        {"GENERAL", QString("name"), QString("New")},  {"Empty", QString("k"), QString("v")},
        {"last", QString("y"), QString("2")},          {"New", QString("a"), QString(" spaced value ")},
        {"General", QString("COUNT"), std::nullopt},   {"Window", std::nullopt, std::nullopt},
        {"Window", QString("Left"), QString("again")}, {"New", QString("b"), QString("'q'")},
        {"Nowhere", std::nullopt, std::nullopt},       {"Last", QString("X"), QString("1")},
    };
    const QString onePath = writeFile("one.ini", kMixed);
    const QString docPath = writeFile("doc.ini", kMixed);
    ProfileDocument document(docPath);
    for (const Edit& e : edits) {
        ASSERT_TRUE(writeProfileString(onePath, e.section, e.key, e.value));
        ASSERT_TRUE(document.write(e.section, e.key, e.value));
        // Comparing after each step shows a difference at the edit that caused it, not only in the
        // final text.
        EXPECT_EQ(show(document.bytes()), show(readFile(onePath))) << e.section;
        // Lookups between the edits see each edit.
        if (e.key) {
            // The same question is put twice because a first and a repeated lookup can take
            // different routes, and neither may answer from the text before the edit.
            EXPECT_EQ(document.value(e.section, *e.key, "gone"), readProfileString(onePath, e.section, *e.key, "gone"));
            EXPECT_EQ(document.value(e.section, *e.key, "gone"), readProfileString(onePath, e.section, *e.key, "gone"));
        }
        EXPECT_EQ(document.sectionNames(), readSectionNames(onePath));
        EXPECT_EQ(document.sectionKeys(e.section, 1000), readSectionKeys(onePath, e.section, 1000));
    }
    EXPECT_EQ(readFile(docPath), kMixed);
    EXPECT_TRUE(document.isModified());
    ASSERT_TRUE(document.commit());
    EXPECT_FALSE(document.isModified());
    EXPECT_EQ(show(readFile(docPath)), show(readFile(onePath)));
    // The literal text catches an error that both routes share. Replaced keys keep the spelling of
    // the file (Name, x), the comment inside Window goes with its section, x=1 gains the line
    // break it lacked before y=2 follows, and a new section is set off by a blank line.
    EXPECT_EQ(show(readFile(docPath)), show("; settings\r\n[General]\r\nName=New\r\n\r\n"
                                            "[Empty]\r\nk=v\r\n[general]\r\nName=shadowed\r\n"
                                            "[Last]\r\nx=1\r\ny=2\r\n\r\n[New]\r\na= spaced value \r\nb='q'\r\n"
                                            "\r\n[Window]\r\nLeft=again\r\n"));
}

// The file is read once however many lookups follow, and a commit is one rename over it; a save that
// ends where it began writes nothing.
TEST_F(ProfileDocumentTest, ReadsOnceAndCommitsInOneRename) {
    QByteArray text = "[Big]\r\nLine=" + QByteArray(4 << 20, 'b') + "\r\n";
    for (int s = 0; s < 20; ++s) {
        text += "\r\n[S" + QByteArray::number(s) + "]\r\n";
        // Each value is s * 100 + k, so S7/K3 holds 703 and no two keys share a value; a lookup
        // that lands on the wrong key cannot pass.
        for (int k = 0; k < 20; ++k)
            text += "K" + QByteArray::number(k) + "=" + QByteArray::number(s * 100 + k) + "\r\n";
    }
    const QString path = writeFile("big.ini", text);
    // Watching starts after the file is written and before the document opens it, so the first
    // count holds the document's own read and not the setup.
    orvel::test::FileEvents events(path);
    ProfileDocument document(path);
    for (int s = 0; s < 20; ++s)
        for (int k = 0; k < 20; ++k)
            ASSERT_EQ(document.value("S" + QString::number(s), "k" + QString::number(k)), QString::number(s * 100 + k));
    auto counts = events.take();
    EXPECT_EQ(counts.opened, 1);

    // Values written as they stand, and the last section rebuilt as list sections are on every save:
    // deleted and written anew, unchanged.
    for (int s = 0; s < 20; ++s)
        ASSERT_TRUE(document.setValue("S" + QString::number(s), "K5", QString::number(s * 100 + 5)));
    // S19 is the last section, so writing it anew puts it back in the same place. An earlier
    // section would move to the end, and the bytes would differ.
    ASSERT_TRUE(document.removeSection("S19"));
    for (int k = 0; k < 20; ++k)
        ASSERT_TRUE(document.setValue("S19", "K" + QString::number(k), QString::number(1900 + k)));
    ASSERT_TRUE(document.commit());
    counts = events.take();
    EXPECT_EQ(counts.opened, 0);
    EXPECT_EQ(counts.renamedOver, 0);

    for (int s = 0; s < 20; ++s)
        ASSERT_TRUE(document.setValue("S" + QString::number(s), "K0", "new"));
    ASSERT_TRUE(document.commit());
    // The counts are taken before the checks below read the file, as those reads would add opens
    // of their own.
    counts = events.take();
    EXPECT_EQ(counts.renamedOver, 1);
    EXPECT_EQ(counts.opened, 0);
    EXPECT_EQ(readFile(path), document.bytes());
    EXPECT_EQ(readProfileString(path, "S19", "K0"), "new");
    EXPECT_EQ(readProfileString(path, "S19", "K1"), "1901");
}

TEST_F(ProfileDocumentTest, RefusedEditOrFailedCommitKeepsTheFile) {
    const QString path = writeFile("keep.ini", "[S]\r\nk=v\r\n");
    ProfileDocument document(path);
    ASSERT_TRUE(document.setValue("S", "a", "1"));
    QString error;
    // A line break in a value would start another line in the file, and a ] inside a section name
    // would end the header early.
    EXPECT_FALSE(document.setValue("S", "b", "two\r\nlines", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(document.removeSection("a]b", &error));
    EXPECT_EQ(show(document.bytes()), "[S]\r\nk=v\r\na=1\r\n"); // the refused edits changed nothing

    // The folder goes away: the commit fails and the edits stay for a later try.
    const QString gone = tempPath("gone/new.ini");
    ASSERT_TRUE(QDir().mkpath(tempPath("gone")));
    // A file that does not exist yet counts as an empty document and takes edits, unlike one that
    // cannot be read.
    ProfileDocument fresh(gone);
    ASSERT_TRUE(fresh.setValue("S", "k", "v"));
    ASSERT_TRUE(QDir(tempPath("gone")).removeRecursively());
    EXPECT_FALSE(fresh.commit(&error));
    EXPECT_TRUE(error.contains("folder")) << error.toStdString();
    ASSERT_TRUE(QDir().mkpath(tempPath("gone")));
    ASSERT_TRUE(fresh.commit());
    EXPECT_EQ(readFile(gone), "[S]\r\nk=v\r\n");

    // A file that is there but cannot be read is never replaced by what was not read.
    const QString folder = tempPath("folder.ini");
    // A folder at the file's path gives a read that fails. Lookups then return the default, while
    // edits and the commit are refused.
    ASSERT_TRUE(QDir().mkpath(folder));
    ProfileDocument unreadable;
    EXPECT_FALSE(unreadable.load(folder, &error));
    EXPECT_FALSE(unreadable.isReadable());
    EXPECT_EQ(unreadable.value("S", "k", "d"), "d");
    EXPECT_FALSE(unreadable.setValue("S", "k", "v"));
    EXPECT_FALSE(unreadable.commit(&error));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// Runs in a process of its own because the size limit covers the whole process and, with the hard
// limit lowered too, would hamper later tests. Exit code 0 means the commit failed as it must, 1
// that it succeeded or gave no error text, 2 that the edits no longer count as pending, and 3 that
// an edit was refused.
ORVEL_TEST_CHILD(profileCommitBeyondFileSizeLimit) {
    ProfileDocument document(args.value(0));
    // A hundred lines of over 100 characters come to more than 10,000 bytes, well past the limit
    // of 4096 set below.
    for (int i = 0; i < 100; ++i)
        if (!document.setValue("S", "k" + QString::number(i), QString(100, 'v')))
            return 3;
    // By default this signal ends the process; when it is ignored, the write past the limit
    // returns an error that commit can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    QString error;
    if (document.commit(&error) || error.isEmpty())
        return 1;
    return document.isModified() ? 0 : 2;
}

// A disk that fills during the commit leaves the old file whole.
TEST_F(ProfileDocumentTest, CommitThatCannotBeWrittenWholeLeavesTheOldFile) {
    const QByteArray old = "[S]\r\nk=old\r\n";
    // The file gets a folder to itself so that the listing at the end shows anything the failed
    // commit left behind.
    const QString path = writeFile("limit/p.ini", old);
    const auto result = orvel::test::runChild("profileCommitBeyondFileSizeLimit", {path});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_EQ(readFile(path), old);
    // Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
    // also be found.
    EXPECT_EQ(QDir(tempPath("limit")).entryList(QDir::Files | QDir::Hidden), QStringList{"p.ini"});
}
