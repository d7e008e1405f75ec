/*
 * Checks the INI functions in two directions: what readProfileString, readSectionNames and
 * readSectionKeys make of given bytes, and which bytes writeProfileString leaves behind. Most
 * tests write a file, call a function with its path and compare the value or the whole file; the
 * path is what links one call to the next, as the tests hold no open file or handle. Names match
 * without regard to case, and the first match wins. Buffer sizes limit what reading returns,
 * counted in characters, and do not limit what is written.
 */
#include "platform/PrivateProfile.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/TextSamples.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace platform;
using orvel::test::TextSample;
using orvel::test::textSamples;

namespace {

class PrivateProfileTest : public orvel::test::OrvelTest {};

// Turns bytes into a std::string, which Google Test prints as text and, over several lines, as a
// line by line difference.
std::string show(const QByteArray& bytes) {
    return bytes.toStdString();
}

} // namespace

TEST_F(PrivateProfileTest, ReadsByThePlatformRules) {
    // A header needs [ as its first non-blank character, ends at ] or at the line's end, and
    // ignores text after it. Lines without = define nothing, text before the first header belongs
    // to no section, and CR LF and LF may be mixed. The second [main] is not searched, so Late
    // stays hidden.
    const QString path = writeFile("rules.ini", "orphan=before any section\r\n"
                                                "[Main]\r\n"
                                                "Trailing=value   \t\r\n"
                                                "  Spaced  =  both sides  \r\n"
                                                "Single='x'\r\n"
                                                "Double=\"x\"\r\n"
                                                "Twice=\"\"x\"\"\r\n"
                                                "Mixed=\"x'\r\n"
                                                "Lone=\"\r\n"
                                                "Inner=a \"b\" c\r\n"
                                                "Bracket=[not a header]\r\n"
                                                "x[=bracket in a key\r\n"
                                                "Equals=a=b=c\r\n"
                                                "Empty=\r\n"
                                                "no equals sign here\r\n"
                                                "Dup=first\r\n"
                                                "DUP=second\r\n"
                                                "Unix=lf line\n"
                                                "Tabbed\t=\ttab\n"
                                                " \t [ Other ]  trailing text\r\n"
                                                "Key=other\r\n"
                                                "[main]\r\n"
                                                "Late=in the duplicate section\r\n"
                                                "[Open\r\n"
                                                "k=no closing bracket");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // Blanks around a value go, then one pair of like quotes: ""x"" becomes "x", while the mixed
    // pair and the lone quote stay. The first = splits the line, so Equals yields a=b=c. Looking
    // up dup gives first, since the earlier of two like-named keys counts. Section and key given
    // by the caller are trimmed too. The text <default> marks what was not found and keeps it
    // apart from the empty value of Empty.
    const Case cases[] = {
        {"Main", "Trailing", "value"},
        {"Main", "Spaced", "both sides"},
        {"Main", "Single", "x"},
        {"Main", "Double", "x"},
        {"Main", "Twice", "\"x\""},
        {"Main", "Mixed", "\"x'"},
        {"Main", "Lone", "\""},
        {"Main", "Inner", "a \"b\" c"},
        {"Main", "Bracket", "[not a header]"},
        {"Main", "x[", "bracket in a key"},
        {"Main", "Equals", "a=b=c"},
        {"Main", "Empty", ""},
        {"Main", "no equals sign here", "<default>"},
        {"MAIN", "dup", "first"},
        {"main", "UNIX", "lf line"},
        {"Main", "Tabbed", "tab"},
        {" Main\t", "  Trailing ", "value"},
        {"Other", "Key", "other"},
        {"Main", "Late", "<default>"},
        {"Main", "Key", "<default>"},
        {"Open", "k", "no closing bracket"},
        {"", "orphan", "<default>"},
        {"Missing", "Trailing", "<default>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readProfileString(path, c.section, c.key, "<default>"), c.expected) << c.section << " / " << c.key;
}

TEST_F(PrivateProfileTest, MissingFileSectionOrKeyGivesTheDefault) {
    const QString path = writeFile("a.ini", "[S]\r\nk=v\r\n");
    struct Case {
        QString path;
        const char* section;
        const char* key;
    };
    const Case cases[] = {
        {tempPath("missing.ini"), "S", "k"},
        {tempPath("no/folder/missing.ini"), "S", "k"},
        {path, "T", "k"},
        {path, "S", "other"},
        {QString(), "S", "k"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readProfileString(c.path, c.section, c.key), "") << c.section << c.key;
        // The platform drops a default's trailing blanks and cuts it to the buffer like a value.
        EXPECT_EQ(readProfileString(c.path, c.section, c.key, "dflt  \t"), "dflt");
        // A buffer of 4 leaves room for three characters and the end mark: default becomes def.
        EXPECT_EQ(readProfileString(c.path, c.section, c.key, "default", 4), "def");
    }
}

TEST_F(PrivateProfileTest, ValueIsCutToTheBuffer) {
    const QString path = tempPath("long.ini");
    // 600 characters, the halves in different letters so that a wrong cut shows. Writing keeps
    // them all; the default read buffer returns 559, which makes 560 with the end mark.
    const QString value = QString(300, 'a') + QString(300, 'b');
    ASSERT_TRUE(writeProfileString(path, "S", QString("k"), value));
    EXPECT_EQ(readFile(path), "[S]\r\nk=" + value.toLatin1() + "\r\n"); // written whole
    EXPECT_EQ(readProfileString(path, "S", "k"), value.left(559));
    EXPECT_EQ(readProfileString(path, "S", "k", {}, 601), value);
    EXPECT_EQ(readProfileString(path, "S", "k", {}, 6), "aaaaa");
    // With room for the end mark alone, or for nothing at all, the result is empty; 0 must not
    // turn into a negative or huge length.
    EXPECT_EQ(readProfileString(path, "S", "k", {}, 1), "");
    EXPECT_EQ(readProfileString(path, "S", "k", {}, 0), "");
}

TEST_F(PrivateProfileTest, SectionNamesInFileOrder) {
    // The list keeps file order and repeats first beside First, although a lookup would reach just
    // the earlier one. The empty name is left out, blanks and text around a name are dropped, and
    // an unclosed header still counts.
    const QString path = writeFile("names.ini", "x=no section\n"
                                                "[First]\r\n"
                                                "[]\r\n"
                                                " [ Second ] text\n"
                                                "a=1\r\n"
                                                "[first]\r\n"
                                                "[Third\r\n");
    EXPECT_EQ(readSectionNames(path), QStringList({"First", "Second", "first", "Third"}));
    EXPECT_TRUE(readSectionNames(writeFile("none.ini", "a=1\r\nb=2\r\n")).isEmpty());
    EXPECT_TRUE(readSectionNames(tempPath("missing.ini")).isEmpty());
}

TEST_F(PrivateProfileTest, SectionListIsCutByTheBuffer) {
    // "Alpha\0Beta\0Gamma\0" and the list's end need 18 characters.
    const QString path = writeFile("cut.ini", "[Alpha]\r\n[Beta]\r\n[Gamma]\r\n");
    struct Case {
        int buffer;
        QStringList expected;
    };
    // A buffer of n keeps n - 2 characters of the list, separators included. For 17 that is 15:
    // Alpha and its end take 6, Beta and its end 5, which leaves 4 for Gamm. For 11 it is 9, so
    // Beta shrinks to Bet. Buffers of 2 and 0 leave nothing.
    const Case cases[] = {
        {100, {"Alpha", "Beta", "Gamma"}},
        {18, {"Alpha", "Beta", "Gamma"}},
        {17, {"Alpha", "Beta", "Gamm"}}, // 15 characters kept: the last name is cut
        {13, {"Alpha", "Beta"}},         // the cut falls on Gamma's first character: it is lost
        {12, {"Alpha", "Beta"}},
        {11, {"Alpha", "Bet"}},
        {3, {"A"}},
        {2, {}},
        {0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readSectionNames(path, c.buffer), c.expected) << c.buffer;
}

// The list counts characters as a value does: a name of emoji or CJK beyond the Basic Multilingual Plane
// costs one a character, and a cut name keeps whole characters.
TEST_F(PrivateProfileTest, SectionListCountsWholeCharacters) {
    const QString emoji = QStringLiteral(u"😀"), cjk = QStringLiteral(u"\U00020000");
    const QString path = writeFile("chars.ini", ("[" + emoji.repeated(2) + "]\r\n[" + cjk + "b]\r\n").toUtf8());
    struct Case {
        int buffer;
        QStringList expected;
    };
    // The whole list needs 7: two emoji and an end, the ideograph, b and an end, and the list's
    // end. With 6, four characters are kept and b falls away. With 3, one is kept, which is a
    // whole emoji and not one of its two UTF-16 units.
    const Case cases[] = {
        {7, {emoji.repeated(2), cjk + "b"}},
        {6, {emoji.repeated(2), cjk}},
        {4, {emoji.repeated(2)}},
        {3, {emoji}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readSectionNames(path, c.buffer), c.expected) << c.buffer;
}

TEST_F(PrivateProfileTest, DefaultSectionListHoldsTenThousandCharacters) {
    // 1,200 names of 9 characters cost 10 each: 999 fit whole and the 1,000th comes back cut to 8.
    QByteArray text;
    for (int i = 1; i <= 1200; ++i)
        text += QStringLiteral("[Site%1]\r\nk=v\r\n").arg(i, 5, 10, QChar('0')).toLatin1();
    const QStringList names = readSectionNames(writeFile("many.ini", text));
    ASSERT_EQ(names.size(), 1000);
    EXPECT_EQ(names[998], "Site00999");
    // Of 10,000 characters two are set aside, as in the cuts above, leaving 9,998. The 999 whole
    // names use 9,990, and the last 8 hold Site0100 out of Site01000.
    EXPECT_EQ(names[999], "Site0100");
}

TEST_F(PrivateProfileTest, SectionKeys) {
    const QString path = writeFile("keys.ini", "[A]\r\n"
                                               "One=1\r\n"
                                               "comment line\r\n"
                                               "  Two  = 2\n"
                                               "one=again\r\n"
                                               "=no name\r\n"
                                               "[B]\r\n"
                                               "Three=3\r\n"
                                               "[a]\r\n"
                                               "Four=4\r\n");
    // Keys are listed in file order, repeats included. The line without = and the one without a
    // name are skipped, and Four is missing because the second [a] is not read.
    EXPECT_EQ(readSectionKeys(path, "a", 1000), QStringList({"One", "Two", "one"}));
    // 8 keeps 6 characters: One and its end take 4, which leaves Tw.
    EXPECT_EQ(readSectionKeys(path, "A", 8), QStringList({"One", "Tw"}));
    EXPECT_TRUE(readSectionKeys(path, "C", 1000).isEmpty());
    EXPECT_TRUE(readSectionKeys(tempPath("missing.ini"), "A", 1000).isEmpty());
}

// The fixture mixes CR LF and LF lines, odd spacing, a comment, blank lines, a duplicate section
// and a last line without a line break; every edit must leave all other bytes as they were.
TEST_F(PrivateProfileTest, EditsInPlaceLeavingEveryOtherByte) {
    const QByteArray original = "; settings\r\n"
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
    struct Case {
        const char* what;
        const char* section;
        // Without a key the whole section is deleted, whatever the value; with a key but no value
        // that key is deleted.
        std::optional<QString> key;
        std::optional<QString> value;
        QByteArray expected;
    };
    // A replaced line is written anew as key=value with the old spelling and line end, so the
    // blanks around Name go. A new key goes behind the section's last key, before the trailing
    // comment, and gets CR LF; if the last line has no break, one is added first. A new section is
    // set off by an empty line. Deleting a section takes everything up to the next header, comment
    // and blank lines included. A request that changes nothing leaves the file byte for byte.
    const Case cases[] = {
        {"replace keeps the key's spelling and the line's LF", "window", QString("top"), QString("25"),
         "; settings\r\n[General]\r\n  Name =  Orvel  \r\nCount=3\n\r\n[ Window ]   ; placement\n"
         "Left = 10\r\nTOP=25\n; trailing comment\r\n\n[Empty]\r\n[general]\r\nName=shadowed\r\n[Last]\r\nx=1"},
        {"replace in the first of two like-named sections", "GENERAL", QString("name"), QString("New"),
         "; settings\r\n[General]\r\nName=New\r\nCount=3\n\r\n[ Window ]   ; placement\n"
         "Left = 10\r\nTOP=20\n; trailing comment\r\n\n[Empty]\r\n[general]\r\nName=shadowed\r\n[Last]\r\nx=1"},
        {"new key after the section's last key", "Window", QString("Width"), QString("300"),
         "; settings\r\n[General]\r\n  Name =  Orvel  \r\nCount=3\n\r\n[ Window ]   ; placement\n"
         "Left = 10\r\nTOP=20\nWidth=300\r\n; trailing comment\r\n\n[Empty]\r\n[general]\r\nName=shadowed\r\n"
         "[Last]\r\nx=1"},
        {"new key in a section without keys", "Empty", QString("k"), QString("v"),
         "; settings\r\n[General]\r\n  Name =  Orvel  \r\nCount=3\n\r\n[ Window ]   ; placement\n"
         "Left = 10\r\nTOP=20\n; trailing comment\r\n\n[Empty]\r\nk=v\r\n[general]\r\nName=shadowed\r\n"
         "[Last]\r\nx=1"},
        {"new key after a last line without line break", "last", QString("y"), QString("2"),
         "; settings\r\n[General]\r\n  Name =  Orvel  \r\nCount=3\n\r\n[ Window ]   ; placement\n"
         "Left = 10\r\nTOP=20\n; trailing comment\r\n\n[Empty]\r\n[general]\r\nName=shadowed\r\n"
         "[Last]\r\nx=1\r\ny=2\r\n"},
        {"new section at the end", "New", QString("a"), QString(" spaced value "),
         "; settings\r\n[General]\r\n  Name =  Orvel  \r\nCount=3\n\r\n[ Window ]   ; placement\n"
         "Left = 10\r\nTOP=20\n; trailing comment\r\n\n[Empty]\r\n[general]\r\nName=shadowed\r\n"
         "[Last]\r\nx=1\r\n\r\n[New]\r\na= spaced value \r\n"},
        {"delete a key", "General", QString("COUNT"), std::nullopt,
         "; settings\r\n[General]\r\n  Name =  Orvel  \r\n\r\n[ Window ]   ; placement\n"
         "Left = 10\r\nTOP=20\n; trailing comment\r\n\n[Empty]\r\n[general]\r\nName=shadowed\r\n[Last]\r\nx=1"},
        {"delete a section with its trailing lines", "Window", std::nullopt, std::nullopt,
         "; settings\r\n[General]\r\n  Name =  Orvel  \r\nCount=3\n\r\n"
         "[Empty]\r\n[general]\r\nName=shadowed\r\n[Last]\r\nx=1"},
        {"delete a section whatever the value", "Last", std::nullopt, QString("ignored"),
         "; settings\r\n[General]\r\n  Name =  Orvel  \r\nCount=3\n\r\n[ Window ]   ; placement\n"
         "Left = 10\r\nTOP=20\n; trailing comment\r\n\n[Empty]\r\n[general]\r\nName=shadowed\r\n"},
        {"delete a missing key", "Window", QString("Height"), std::nullopt, original},
        {"delete a missing section", "Nowhere", std::nullopt, std::nullopt, original},
        {"write the value a key already has", "Last", QString("X"), QString("1"), original},
    };
    for (const Case& c : cases) {
        const QString path = writeFile("edit.ini", original);
        ASSERT_TRUE(writeProfileString(path, c.section, c.key, c.value)) << c.what;
        EXPECT_EQ(show(readFile(path)), show(c.expected)) << c.what;
    }
}

TEST_F(PrivateProfileTest, EditsReadBack) {
    const QString path = writeFile("edit.ini", "[A]\r\nk=1\r\n[B]\r\nk=2\r\n");
    // The value is stored as given, but reading drops the trailing blanks and then the quotes.
    // Values with blanks at the ends or a pair of quotes around them therefore do not come back as
    // written.
    ASSERT_TRUE(writeProfileString(path, "a", QString("K"), QString("'quoted'  ")));
    EXPECT_EQ(readProfileString(path, "A", "k"), "quoted");
    ASSERT_TRUE(writeProfileString(path, "A", QString("k"), std::nullopt));
    EXPECT_EQ(readProfileString(path, "A", "k", "gone"), "gone");
    ASSERT_TRUE(writeProfileString(path, "B", std::nullopt, std::nullopt));
    EXPECT_EQ(readSectionNames(path), QStringList({"A"}));
    EXPECT_EQ(readProfileString(path, "B", "k", "gone"), "gone");
}

TEST_F(PrivateProfileTest, NewFileIsCreatedAndSectionsAreSpacedOnce) {
    const QString path = tempPath("new.ini");
    ASSERT_TRUE(writeProfileString(path, "One", QString("a"), QString("1")));
    EXPECT_EQ(show(readFile(path)), "[One]\r\na=1\r\n");
    ASSERT_TRUE(writeProfileString(path, "Two", QString("b"), QString("2")));
    const QByteArray twoSections = "[One]\r\na=1\r\n\r\n[Two]\r\nb=2\r\n";
    EXPECT_EQ(show(readFile(path)), show(twoSections));

    // Removing a list section and writing it anew, as callers do on every save, adds no blank lines.
    for (int round = 0; round < 3; ++round) {
        // Deletion leaves the empty line that stood before [Two]. Writing the section again has to
        // make do with it; adding another would make the file grow on every save.
        ASSERT_TRUE(writeProfileString(path, "Two", std::nullopt, std::nullopt));
        ASSERT_TRUE(writeProfileString(path, "Two", QString("b"), QString("2")));
    }
    EXPECT_EQ(show(readFile(path)), show(twoSections));
}

TEST_F(PrivateProfileTest, DeletingFromAMissingFileCreatesNothing) {
    const QString path = tempPath("missing.ini");
    // Deleting what is not there counts as done, for a key as for a section, and must not create
    // an empty file on the way.
    EXPECT_TRUE(writeProfileString(path, "S", QString("k"), std::nullopt));
    EXPECT_TRUE(writeProfileString(path, "S", std::nullopt, std::nullopt));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(PrivateProfileTest, MissingFolderFailsAndCreatesNothing) {
    const QString path = tempPath("absent/sub/new.ini");
    QString error;
    // Writing creates a missing file but not a missing folder, which the caller has to provide.
    EXPECT_FALSE(writeProfileString(path, "S", QString("k"), QString("v"), &error));
    EXPECT_TRUE(error.contains("folder")) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(tempPath("absent")));
}

TEST_F(PrivateProfileTest, BadInputIsRefusedAndTheFileKept) {
    const QByteArray original = "[S]\r\nk=v\r\n";
    struct Case {
        QString section;
        std::optional<QString> key;
        std::optional<QString> value;
    };
    // These texts would change how the line is read later: ] ends the header early, = splits the
    // key, [ at its start makes the key a header, and CR or LF breaks the line in two. The last
    // case would be a deletion, and its section name is checked all the same.
    const Case cases[] = {
        {"a]b", QString("k"), QString("v")}, {"a\nb", QString("k"), QString("v")},
        {"S", QString("k=x"), QString("v")}, {"S", QString("[k"), QString("v")},
        {"S", QString("k\r"), QString("v")}, {"S", QString("k"), QString("line\r\nbreak")},
        {"S\n", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const QString path = writeFile("bad.ini", original);
        QString error;
        EXPECT_FALSE(writeProfileString(path, c.section, c.key, c.value, &error)) << c.section.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(readFile(path), original);
    }
    EXPECT_FALSE(writeProfileString(QString(), "S", QString("k"), QString("v")));
}

TEST_F(PrivateProfileTest, UnreadableFileIsNotReplaced) {
    // A folder where the file should be: it exists but cannot be read as a file.
    const QString path = tempPath("dir.ini");
    // Writing creates a missing file, but one that exists and cannot be read must not be taken for
    // missing, or its contents would give way to the one new key. Reading reports no error and
    // falls back to the default.
    ASSERT_TRUE(QDir().mkpath(path));
    QString error;
    EXPECT_FALSE(writeProfileString(path, "S", QString("k"), QString("v"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(readProfileString(path, "S", "k", "d"), "d");
}

TEST_F(PrivateProfileTest, TextInEveryScriptIsKeptWhole) {
    const QString path = tempPath("texts.ini");
    for (const TextSample& s : textSamples())
        ASSERT_TRUE(writeProfileString(path, s.text, s.text, s.text)) << s.name;
    const QByteArray first = readFile(path);
    QStringList sections;
    for (const TextSample& s : textSamples()) {
        EXPECT_TRUE(first.contains("[" + s.text.toUtf8() + "]\r\n" + s.text.toUtf8() + "=" + s.text.toUtf8()))
            << s.name;
        // Case is blind beyond ASCII too.
        EXPECT_EQ(readProfileString(path, s.text.toLower(), s.text.toLower()), s.text) << s.name;
        sections.append(s.text);
    }
    EXPECT_EQ(readSectionNames(path), sections);

    // Read and written again: the same bytes.
    const QString again = tempPath("again.ini");
    // Sections and keys come back in file order and the writer appends, which is why copying
    // through these functions rebuilds the same bytes. kProfileSectionListBuffer gives the key
    // list room enough not to be cut.
    for (const QString& section : readSectionNames(path))
        for (const QString& key : readSectionKeys(path, section, kProfileSectionListBuffer))
            ASSERT_TRUE(writeProfileString(again, section, key, readProfileString(path, section, key)));
    EXPECT_EQ(show(readFile(again)), show(first));
}

// In the literal the text is split after \xDF, because the e that follows would otherwise be read
// as another hex digit.
TEST_F(PrivateProfileTest, ANameIsFoundOnlyWhole) {
    // Names that begin alike or differ in length alone, in ASCII and beyond it, looked up both ways round.
    const QString path = writeFile("names.ini", QByteArray("[Engine 1]\r\nk=1\r\n"
                                                           "[Engine 10]\r\nk=10\r\nkey=10b\r\n"
                                                           "[Čeština]\r\nk=cz\r\n"
                                                           "[Češ]\r\nk=cz short\r\n"
                                                           "[Strasse]\r\nk=ss\r\n"
                                                           "[Stra\xDF"
                                                           "e]\r\nk=old\r\n"));
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // A dash means not found. The whole name has to match: Engine 1 must not find Engine 10, nor
    // ke find key. Case is ignored beyond ASCII as well, but ß and ss stay different, although
    // full Unicode case folding would make them one. The header with the single byte DF is read as
    // Windows-1252 among UTF-8 lines.
    const Case cases[] = {
        {"ENGINE 1", "K", "1"},   {"engine 10", "k", "10"}, {"Engine 10", "KEY", "10b"}, {"Engine", "k", "-"},
        {"Engine 100", "k", "-"}, {"Engine 10", "ke", "-"}, {"ČEŠTINA", "k", "cz"},      {"češ", "k", "cz short"},
        {"ČeštinaX", "k", "-"},   {"STRASSE", "k", "ss"},   {"straße", "k", "old"},      {"Straß", "k", "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readProfileString(path, QString::fromUtf8(c.section), QString::fromUtf8(c.key), "-"),
                  QString::fromUtf8(c.expected))
            << c.section << " / " << c.key;
}

TEST_F(PrivateProfileTest, AFileOfAnEarlierRunReadsAsItDid) {
    const QByteArray old = orvel::test::earlierRunBytes();
    const QString path = writeFile("cp.ini", "[" + old + "]\r\nSchl\xFCssel=" + old + "\r\n");
    const QString text = orvel::test::earlierRunText();
    EXPECT_EQ(readProfileString(path, text.toLower(), QString::fromUtf8("SCHLÜSSEL")), text);
    EXPECT_EQ(readSectionNames(path), QStringList{text});
    // A new key goes beside the old ones in UTF-8; the old lines keep their bytes and still read.
    ASSERT_TRUE(writeProfileString(path, text, QString("new"), text));
    // The file now mixes two encodings and is not converted as a whole. The encoding therefore has
    // to be judged in pieces smaller than the file, or the old lines would stop reading correctly
    // beside the new one.
    EXPECT_EQ(show(readFile(path)), show("[" + old + "]\r\nSchl\xFCssel=" + old + "\r\nnew=" + text.toUtf8() + "\r\n"));
    EXPECT_EQ(readProfileString(path, text, QString::fromUtf8("Schlüssel")), text);
    EXPECT_EQ(readProfileString(path, text, "new"), text);

    // Every byte but the line structure's own reads as Windows-1252 and, written and read again, stays.
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            all.append(char(b));
    // These are 253 byte values, among them blank, tab, = and quotes. The angle brackets keep the
    // trimming of blanks and quotes away from the value's ends.
    const QString raw = writeFile("raw.ini", "[R]\r\nv=<" + all + ">\r\n");
    const QString value = readProfileString(raw, "R", "v", {}, 1000);
    // 253 + 2 gives 255 characters, one for each byte, so the bytes that Windows-1252 leaves
    // undefined must be kept too.
    EXPECT_EQ(value.size(), all.size() + 2);
    ASSERT_TRUE(writeProfileString(raw, "R", QString("w"), value));
    EXPECT_EQ(readProfileString(raw, "R", "w", {}, 1000), value);
}

TEST_F(PrivateProfileTest, TheValueCapCountsWholeCharacters) {
    const QString path = tempPath("cap.ini");
    ASSERT_TRUE(writeProfileString(path, "S", QString("emoji"), QString("a") + QString::fromUtf8("😀").repeated(600)));
    ASSERT_TRUE(writeProfileString(path, "S", QString("czech"), QString::fromUtf8("č").repeated(600)));
    // 559 characters are kept here and in the next check: a and 558 emoji, which make 1,117 UTF-16
    // units, and 559 letters č of two bytes each in UTF-8.
    EXPECT_EQ(readProfileString(path, "S", "emoji"), QString("a") + QString::fromUtf8("😀").repeated(558));
    EXPECT_EQ(readProfileString(path, "S", "czech"), QString::fromUtf8("č").repeated(559));
    // A letter whose combining mark lies past the cap is left out with it, not read without it.
    const QString accented = QString(558, u'a') + QStringLiteral(u"e\u0301");
    // 558 letters a, e and the mark U+0301 are 560 code points. A cut at 559 would fall between e
    // and its mark, so both go and 558 remain. One a fewer makes exactly 559, and that text comes
    // back whole.
    ASSERT_TRUE(writeProfileString(path, "S", QString("accent"), accented));
    EXPECT_EQ(readProfileString(path, "S", "accent"), QString(558, u'a'));
    ASSERT_TRUE(writeProfileString(path, "S", QString("whole"), accented.mid(1)));
    EXPECT_EQ(readProfileString(path, "S", "whole"), accented.mid(1));
}

// Runs in the child process that runChild starts, with path, key and value as arguments. The exit
// code carries the result back to the parent: 0 for written, 1 for failed.
ORVEL_TEST_CHILD(privateProfileWrite) {
    return writeProfileString(args.value(0), "S", args.value(1), args.value(2)) ? 0 : 1;
}

TEST_F(PrivateProfileTest, ChangesByOthersAreSeenAtOnce) {
    const QString path = writeFile("shared.ini", "[S]\r\nk=aaaa\r\n");
    // The first read gives a cache its chance to fill. The rewrite after it has the same length
    // and may carry the same time stamp, so size and modification time together need not reveal
    // the change.
    ASSERT_EQ(readProfileString(path, "S", "k"), "aaaa");

    // A direct rewrite of the same size, within the same moment.
    writeFile("shared.ini", "[S]\r\nk=bbbb\r\n");
    EXPECT_EQ(readProfileString(path, "S", "k"), "bbbb");

    // Another process.
    const auto result = orvel::test::runChild("privateProfileWrite", {path, "k", "cccc"});
    ASSERT_TRUE(result.finished) << result.output.toStdString();
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_EQ(readProfileString(path, "S", "k"), "cccc");
}
