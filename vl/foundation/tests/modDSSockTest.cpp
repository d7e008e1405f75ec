/*
 * Checks the URL text helpers against tables of input and expected output: escaping and unescaping
 * of query values, escaping by UTF-8 bytes, the test for dotted addresses, the cut of one line
 * break and the split of a URL. The loops use EXPECT and print the input, so one wrong row is
 * named and the rows after it still run.
 */
#include "vl/foundation/modDSSock.h"

#include <gtest/gtest.h>

using namespace vl;

namespace {
const QString kTableCharacters = QStringLiteral("~!#$%^&)+`={('}|[]\\:\";<>?,/ ");
// Parallel to kTableCharacters: entry i is the escape of character i, such as "%" and "%25" at
// index 4 or the blank and "%20" at index 27. A new pair goes to the same place in both, and the
// two 28s in the first test change with it.
const char* const kTableEscapes[] = {"%7E", "%21", "%23", "%24", "%25", "%5E", "%26", "%29", "%2B", "%60",
                                     "%3D", "%7B", "%28", "%27", "%7D", "%7C", "%5B", "%5D", "%5C", "%3A",
                                     "%22", "%3B", "%3C", "%3E", "%3F", "%2C", "%2F", "%20"};
} // namespace

TEST(modDSSock, EncodeQueryValueEscapesTheTableAndNothingElse) {
    // ASSERT, because the loop below indexes both tables up to 27.
    ASSERT_EQ(kTableCharacters.size(), 28);
    for (int i = 0; i < 28; ++i) {
        const QString one(kTableCharacters[i]);
        EXPECT_EQ(EncodeQueryValue(one), kTableEscapes[i]) << one.toStdString();
        EXPECT_EQ(DecodeQueryValue(kTableEscapes[i]), one) << kTableEscapes[i];
        // Escapes are matched without case.
        EXPECT_EQ(DecodeQueryValue(QString(kTableEscapes[i]).toLower()), one) << kTableEscapes[i];
    }
    // Tab and the characters beyond ASCII pass unchanged here, while EncodedString escapes them.
    const QString untouched = QStringLiteral("azAZ09-._*@\u00e9\u20ac\u4e2d\t");
    EXPECT_EQ(EncodeQueryValue(untouched), untouched);
    EXPECT_EQ(EncodeQueryValue("a b&c"), "a%20b%26c");
    EXPECT_EQ(EncodeQueryValue(""), "");
}

TEST(modDSSock, DecodeQueryValue) {
    const struct {
        QString in, out;
    } cases[] = {
        {"a%20b%26c", "a b&c"}, {"%2E%2d%5F", ".-_"}, // known to the decoder only
        {"a+b%2Bc", "a+b+c"},                         // "+" is no blank
        {"x%41y", "xy"},                              // unknown escape removed
        {"%41x%41", "x"},                             // ... everywhere
        {"%2541", "%41"},                             // one pass: the "%" made by %25 is not decoded again
        {"100%", "100"},                              // a lone "%" at the end is no escape
        {"a%2", "a"},           {"%20%20", "  "},     {"plain", "plain"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeQueryValue(c.in), c.out) << c.in.toStdString();
    // Holds because "%" is in the table too: it becomes "%25", and the single pass of the decoder
    // brings it back.
    EXPECT_EQ(DecodeQueryValue(EncodeQueryValue(kTableCharacters)), kTableCharacters);
}

TEST(modDSSock, EncodedStringGivesEveryUtf8Byte) {
    // Letters are escaped as well, and a character gives one escape for each UTF-8 byte: U+20AC
    // gives three. The emoji is two UTF-16 units in a QString but one code point, so it gives
    // four.
    const struct {
        QString in, out;
    } cases[] = {
        {"abc", "%61%62%63"},
        {"\t", "%09"},
        {"A z", "%41%20%7A"},
        {"\u00e9\u20ac\u00ff", "%C3%A9%E2%82%AC%C3%BF"},
        {"\u4e2d", "%E4%B8%AD"},
        {QStringLiteral(u"č😀"), "%C4%8D%F0%9F%98%80"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodedString(c.in), c.out) << c.in.toStdString();
}

TEST(modDSSock, IsDottedIP) {
    const struct {
        QString text;
        bool dotted;
    } cases[] = {
        {"10.0.0.1", true},        {"  10.0.0.1  ", true}, {"0.0.0.0", true},
        {"255.255.255.255", true}, {"1.2.3.4.5", true},    {"10.0.0.01", false},
        {"256.1.1.1", false},      {"1.2.3", false},       {"1..2.3", false},
        {"1.2.3.", false},         {"example.com", false}, {"a.b.c.d", false},
        {"-0.1.1.1", false},       {"+1.2.3.4", false},    {"1e2.1.1.1", false},
        {"1.2.3.4.50", false},     {"1.2.3.4.5.6", false}, {"1.2.3.255.5", false},
        {"\t1.2.3.4", false},      {"1. 2.3.4", false},    {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDottedIP(c.text), c.dotted) << '"' << c.text.toStdString() << '"';
}

TEST(modDSSock, TrimTrailingNewlineCutsOneLineBreak) {
    // "\r\n" counts as one break, so "a\r\n\r\n" keeps "a\r\n"; "\n\r" is no pair and loses just
    // its "\r".
    const struct {
        QString in, out;
    } cases[] = {
        {"", ""},     {"a", "a"},   {"a\r\n", "a"}, {"a\r\n\r\n", "a\r\n"}, {"a\n\r", "a\n"},
        {"a\r", "a"}, {"a\n", "a"}, {"\r\n", ""},   {"a\r\nb", "a\r\nb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrimTrailingNewline(c.in), c.out) << c.in.toStdString();

    // A long line keeps its text.
    const QString longLine = QString(40000, u'x') + u'\n';
    EXPECT_EQ(TrimTrailingNewline(longLine), QString(40000, u'x'));
}

TEST(modDSSock, HostNameKeepsWhatFollowsTheHostDirectly) {
    // Only a "/" ends the host.
    const struct {
        QString url, host;
    } cases[] = {
        {"http://host?x=1", "host?x=1"},
        {"http://user@host:8080/dir", "user@host:8080"},
        {"ftp://host", "host"},
        {"host", "host"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetHostName(c.url), c.host) << c.url.toStdString();
    EXPECT_EQ(GetURLPath("http://host?x=1"), "");
    EXPECT_EQ(GetBaseURL("http://host?x=1"), "host.");
}
