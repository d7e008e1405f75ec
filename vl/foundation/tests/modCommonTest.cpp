/*
 * Compares the text, path and address helpers with tables of inputs and expected results. The
 * functions are called directly, with no fixture or dialogs. The tables also pin down results that
 * callers might not expect, such as an empty file name being valid.
 */
#include "vl/foundation/modCommon.h"
#include "vl/foundation/modDSSock.h"

#include <gtest/gtest.h>

using namespace vl;

// Runs of spaces are shortened only up to a point: ten become one, but eleven leave two, so the
// result can still hold double spaces.
TEST(modCommon, FlattenLineBreaks) {
    const struct {
        QString in, out;
    } cases[] = {
        {"a\r\n\r\nb", "a b"},
        {"a" + QString(10, ' ') + "b", "a b"},
        {"a" + QString(11, ' ') + "b", "a  b"},
        {"a\rb\nc", "a b c"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlattenLineBreaks(c.in), c.out) << c.in.toStdString();
}

// Outer spaces go, and the prefix is matched without case. It counts only with its dot, so "www"
// and "wwwx.com" stay whole.
TEST(modCommon, StripWWW) {
    EXPECT_EQ(StripWWW("  WWW.example.com "), "example.com");
    EXPECT_EQ(StripWWW("www"), "www");
    EXPECT_EQ(StripWWW("wwwx.com"), "wwwx.com");
}

// Fields count from 1, and 0 also gives the first. A field past the end is empty, so "a,b" and
// "a,b," cannot be told apart by asking for field 3.
TEST(modCommon, ParseString) {
    const struct {
        QString text;
        int field;
        QString out;
    } cases[] = {{"a,b", 0, "a"}, {"a,b", 1, "a"}, {"a,b", 2, "b"}, {"a,b", 3, ""}, {"a,b,", 3, ""}, {"a,b,", 2, "b"}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseString(c.text, ",", c.field), c.out) << c.text.toStdString() << " " << c.field;
    EXPECT_EQ(ParseString("GoogleXyahoo", "x", 2), "yahoo"); // separator found without case
}

// Both kinds of slash separate folders, and AppendPath adds one only where the folder lacks it.
// IsValidFileName accepts an empty name, so callers that need one must test for it themselves.
TEST(modCommon, PathsAndNames) {
    EXPECT_EQ(GetFileNameFromPath("name.ovs"), "name.ovs");
    EXPECT_EQ(GetFileNameFromPath("C:\\old\\site.ovs"), "site.ovs");
    EXPECT_EQ(GetFileNameFromPath("/home/u/site.ovs"), "site.ovs");
    EXPECT_EQ(AppendPath("/data/", "vl.hlp"), "/data/vl.hlp");
    EXPECT_EQ(AppendPath("C:\\", "vl.hlp"), "C:\\vl.hlp");
    EXPECT_EQ(AppendPath("/data", "vl.hlp"), "/data/vl.hlp");

    const struct {
        QString name;
        bool valid;
    } names[] = {{"", true},     {"My Site", true}, {"a|b", false},  {"a/b", false}, {"a\\b", false}, {"a:b", false},
                 {"a*b", false}, {"a?b", false},    {"a\"b", false}, {"a<b", false}, {"a>b", false},  {".", false},
                 {"..", false},  {"[x]", false},    {"x[1]", true},  {"...", true}};
    for (const auto& n : names)
        EXPECT_EQ(IsValidFileName(n.name), n.valid) << n.name.toStdString();
}

// The path keeps its query but not its leading slash. For the base, a last part with a dot or a
// query is dropped as a page, while a plain "dir" stays as a folder; "release.2" therefore counts
// as a page. A port stays with the host.
TEST(modDSSock, AddressParts) {
    const struct {
        QString url, path, base, host;
    } cases[] = {
        {"http://host/dir/page.htm?x=1", "dir/page.htm?x=1", "host/dir", "host"},
        {"http://host/dir/page?x=1", "dir/page?x=1", "host/dir", "host"},
        {"http://host/dir", "dir", "host/dir", "host"},
        {"http://host/dir/", "dir/", "host/dir", "host"},
        {"http://host/dir/index.htm", "dir/index.htm", "host/dir", "host"},
        {"http://host/", "", "host", "host"},
        {"http://host/release.2", "release.2", "host", "host"},
        {"http://host:8080", "", "host:8080", "host:8080"},
        {"host.com/a/b.html", "a/b.html", "host.com/a", "host.com"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetURLPath(c.url), c.path) << c.url.toStdString();
        EXPECT_EQ(GetBaseURL(c.url), c.base) << c.url.toStdString();
        EXPECT_EQ(GetHostName(c.url), c.host) << c.url.toStdString();
    }
}
