/*
 * Checks the text helpers mostly through tables of inputs and expected results, each run by a loop
 * that prints the failing case. They cover trimming, shortening and measuring text, splitting
 * addresses and paths, judging file names, finding the area under a point and naming icons. Many
 * helpers write to arguments passed by reference, so some tests fill these with old text first to
 * show that it is replaced. The cases sit at the limits where a result changes, and a changed rule
 * usually shows in a neighbouring pair of them.
 */
#include "lumora/engine/Strings.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace lumora;

// Only the space character counts as a blank. In the third case the tabs are outermost, so they
// stay and shield the spaces inside them.
TEST(Strings, TrimRemovesBlanksOnly) {
    struct Case {
        QString in, out;
    } cases[] = {
        {"   ", ""},
        {"  a b  ", "a b"},
        {"\t a \t", "\t a \t"},
        {"", ""},
    };
    for (const auto& c : cases) {
        QString s = c.in;
        Util_Trim(s);
        EXPECT_EQ(s, c.out) << c.in.toStdString();
    }
}

// A lower-case letter takes one unit, and a text stays whole when its units plus two are within
// the width: ten letters fit 12 but not 11. A cut text leaves the width less three for letters, so
// 11 keeps eight. Capitals weigh more: width 10 has room for seven small letters but only four
// capitals, and at width 4 nothing but the dots is left.
TEST(Strings, AbbreviateCountsUnitsAndTheEnd) {
    struct Case {
        QString text;
        int width;
        QString out;
    } cases[] = {
        {"ABCDEFGHIJ", 10, "ABCD..."},
        {"abcdefghij", 12, "abcdefghij"},
        {"abcdefghij", 11, "abcdefgh..."},
        {"abc", 4, "a..."},
        {"abc", 5, "abc"},
        {"1234", 5, "1..."}, // digits are wide too
        {"abcd", 5, "ab..."},
        {"abcd", 6, "abcd"},
        {"ABCD", 4, "..."},
        {"", 13, ""},
    };
    for (const auto& c : cases) {
        QString out = "stale";
        // The returned length is that of the shortened text, its three dots included.
        EXPECT_EQ(Util_AbbreviateText(out, c.text, c.width), c.out.size()) << c.text.toStdString() << " " << c.width;
        EXPECT_EQ(out, c.out) << c.text.toStdString() << " " << c.width;
    }
}

// A surrogate pair (an emoji) is one character: it counts one unit and a cut keeps it or drops it whole, never
// leaving half of it to be drawn as a box.
TEST(Strings, AbbreviateTakesASurrogatePairAsOneCharacter) {
    struct Case {
        const char16_t* text;
        int width;
        const char16_t* out;
    } cases[] = {
        {u"ab😀cd", 6, u"ab😀..."}, {u"ab😀cd", 7, u"ab😀cd"}, {u"😀😀😀😀", 4, u"😀..."},
        {u"😀😀😀😀", 6, u"😀😀😀😀"},    {u"abcd😀", 5, u"ab..."}, {u"😀", 3, u"😀"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        QString out;
        // The length returned is in UTF-16 units, unlike the width: one emoji and three dots
        // return 5, though the emoji took one unit of width.
        EXPECT_EQ(Util_AbbreviateText(out, text, c.width), QString::fromUtf16(c.out).size()) << text.toStdString();
        EXPECT_EQ(out, QString::fromUtf16(c.out)) << text.toStdString() << " " << c.width;
    }
}

TEST(Strings, TextWidthMeasuresACharacterOutsideTheTableWhole) {
    // Codes from 128 up get a width of 1000 plus the code, so a sum shows which entry of the table
    // was used.
    std::array<int, 256> widths{};
    for (int i = 0; i < 256; ++i)
        widths[i] = i < 128 ? 1 : 1000 + i;
    QStringList asked;
    const auto other = [&asked](QStringView character) {
        asked.append(character.toString());
        return 100;
    };
    const QString text = QStringLiteral(u"a😀é日") + QChar(char16_t(0xD800)) + QStringLiteral(u"?");
    // Only "é" comes from the high half of the table. The emoji, the Japanese character and the
    // lone surrogate go to the measure at 100 each, and the pair is asked for once, as a single
    // string.
    EXPECT_EQ(Util_GetTextWidth(widths, text, other), 1 + 100 + (1000 + 0xE9) + 100 + 100 + 1);
    EXPECT_EQ(asked, (QStringList{QStringLiteral(u"😀"), QStringLiteral(u"日"), QString(QChar(char16_t(0xD800)))}));
    // Without a measure, a pair is one "?".
    EXPECT_EQ(Util_GetTextWidth(widths, QStringLiteral(u"😀😀")), 2);
}

TEST(Strings, TextWidthTakesHighCodesFromTheTable) {
    std::array<int, 256> widths{};
    for (int i = 0; i < 256; ++i)
        widths[i] = i < 128 ? 1 : 1000 + i;
    // "é" is 0xE9 and the euro sign 0x80 in the 8-bit code page.
    EXPECT_EQ(Util_GetTextWidth(widths, QString::fromUtf8("a\xC3\xA9\xE2\x82\xAC")), 1 + (1000 + 0xE9) + (1000 + 0x80));
    EXPECT_EQ(Util_GetTextWidth(widths, ""), 0);
}

// The address is split at the first "@", which stays with the second part. A path is split after
// its last backslash, so folder and file joined give the path again.
TEST(Strings, AddressAndPathSplits) {
    EXPECT_EQ(Util_SplitAddress("joe@example.org"), "@example.org");
    EXPECT_EQ(Util_SplitAddress("a@b@c"), "@b@c");
    EXPECT_EQ(Util_SplitAddress("nobody"), "");

    struct Case {
        QString path, folder, file;
    } cases[] = {
        {"C:\\dir\\file.txt", "C:\\dir\\", "file.txt"},
        {"file.txt", "", "file.txt"},
        {"dir\\", "dir\\", ""},
    };
    for (const auto& c : cases) {
        QString folder = "x", file = "y";
        Util_SplitPath(folder, file, c.path);
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(file, c.file);
    }
}

// The last extension decides, in either case of letters, and a name without one counts as
// executable, though an empty name does not. An extension that merely begins with a listed one
// also counts, as "exe1" does, while the shorter "ex" does not.
TEST(Strings, ExecutableNames) {
    struct Case {
        QString name;
        bool executable;
    } cases[] = {
        {"README", true},  {"photo.JPG", false}, {"setup.exe1", true}, {"notes.txt", false},       {"virus.ScR", true},
        {"a.b.wsc", true}, {"mail.eml", true},   {"", false},          {"archive.exe.txt", false}, {"x.ex", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Util_IsExecutable(c.name), c.executable) << c.name.toStdString();
}

TEST(Strings, HitTestTakesTheFirstActiveAreaEdgesIncluded) {
    QList<HotArea> areas(3);
    areas[0] = {1, 0, 1, 0, 0, 0, 100, 100, {}}; // inactive
    areas[1] = {1, 1, 2, 0, 10, 10, 20, 20, {}};
    areas[2] = {1, 1, 3, 0, -50, -50, 50, 50, {}};
    // Packs a point as y in the high 16 bits and x in the low 16. (-5, -7) becomes 0xFFF9FFFB,
    // which gives the right place only if each half is read back as signed.
    auto point = [](int x, int y) { return int((quint32(quint16(y)) << 16) | quint16(x)); };
    // The point lies on the edge of area 1 and also inside area 2, so the earlier area wins. One
    // step right, at x = 21, only area 2 is left.
    EXPECT_EQ(Util_HitTest(areas, 3, point(10, 20)), 1);
    EXPECT_EQ(Util_HitTest(areas, 3, point(21, 20)), 2);
    EXPECT_EQ(Util_HitTest(areas, 3, point(-5, -7)), 2); // signed halves
    // Only the inactive area 0 covers this point, so nothing is hit.
    EXPECT_EQ(Util_HitTest(areas, 3, point(60, 60)), -1);
    EXPECT_EQ(Util_HitTest(areas, 1, point(15, 15)), -1); // only `count` areas are looked at
}

// Without angle brackets, or without a name before them, the one text found serves as both name
// and address. Quotes around a name and blanks or tabs before it are dropped.
TEST(Strings, NameAndAddress) {
    struct Case {
        QString text, name, address;
    } cases[] = {
        {"\"Joe Bloggs\" <joe.bloggs@example.org>", "Joe Bloggs", "joe.bloggs@example.org"},
        {"joe@example.org", "joe@example.org", "joe@example.org"},
        {"<joe@example.org>", "joe@example.org", "joe@example.org"},
        {" \tJust a name", "Just a name", "Just a name"},
        {"O'Neil <o'neil+tag@mail-host.example.ie>", "O'Neil", "o'neil+tag@mail-host.example.ie"},
        {"a@b <c@d>", "a@b", "c@d"}, // the last "@" is the address
    };
    for (const auto& c : cases) {
        QString name, address;
        Util_SplitNameAndAddress(name, address, c.text);
        EXPECT_EQ(name, c.name) << c.text.toStdString();
        EXPECT_EQ(address, c.address) << c.text.toStdString();
    }
}

TEST(Strings, FindNoCase) {
    EXPECT_EQ(Util_FindNoCase("Hello World", "WORLD"), 6);
    EXPECT_EQ(Util_FindNoCase("Hello World", "planet"), -1);
}

// An icon's number is page * 72 + column * 6 + row, all from 0. Number 431 is page 5, column 11,
// row 5, the last place, so 432 has no name.
TEST(Strings, IconNamesFollowPageColumnRow) {
    struct Case {
        int icon;
        QString name;
    } cases[] = {
        {0, "Mail"},
        {1, "Mail"},
        {6, "Mailbox"},
        {72, "Afghanistan"},
        {72 + 11 * 6 + 1, "UK"},
        {144 + 2 * 6 + 5, "Marble 6"},
        {144 + 1 * 6 + 3, "Diamond 1"},
        {431, "Padlock"},
        {360 + 11 * 6 + 5, "Padlock"},
        {360, "Computer"},
        {432, ""},
        {-1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Util_GetIconName(c.icon), c.name) << c.icon;
    // The table above samples a few places; this loop finds a gap or an overlong name at any
    // other.
    for (int i = 0; i < kIconCount; ++i) {
        EXPECT_FALSE(Util_GetIconName(i).isEmpty()) << i;
        EXPECT_LE(Util_GetIconName(i).size(), 31) << i;
    }
}
