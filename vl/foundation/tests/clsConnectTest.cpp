#include "vl/foundation/clsConnect.h"

#include <gtest/gtest.h>

namespace {

std::string s(const QString& text) {
    return text.toStdString();
}

TEST(clsConnect, FindSectionConsumesThePageItemByItem) {
    const clsConnect c;
    // One character between the items: it is dropped together with the end marker.
    QString page = "<li>one</li>\n<li>two</li>";
    EXPECT_EQ(c.FindSection(page, "<li>", "</li>"), "<li>one");
    EXPECT_EQ(page, "<li>two</li>");
    EXPECT_EQ(c.FindSection(page, "<li>", "</li>"), "<li>two");
    EXPECT_EQ(page, "");
    EXPECT_EQ(c.FindSection(page, "<li>", "</li>"), "");
    EXPECT_EQ(page, "");

    // Adjacent items: the dropped character is the second item's "<".
    page = "<LI> one </LI><li>two</li>";
    EXPECT_EQ(c.FindSection(page, "<li>", "</li>"), "<LI> one");
    EXPECT_EQ(page, "li>two</li>");
    EXPECT_EQ(c.FindSection(page, "<li>", "</li>"), "li>two<");
    EXPECT_EQ(page, "/li>");
}

TEST(clsConnect, FindSectionWithMissingMarkers) {
    const clsConnect c;
    const struct {
        QString page, start, end, section, pageAfter;
    } cases[] = {
        // Start without an end after it: the section and the page are the trimmed rest.
        {"junk <td> last item  ", "<TD>", "</td>", "<td> last item", "<td> last item"},
        // An end marker before the start does not count.
        {"</td> x <td>y", "<td>", "</td>", "<td>y", "<td>y"},
        // No start: up to the end marker's first character, untrimmed.
        {" a </td>b", "<td>", "</td>", " a <", "/td>b"},
        // Neither marker: the page is the section and stays.
        {" plain ", "<td>", "</td>", " plain ", " plain "},
    };
    for (const auto& t : cases) {
        QString page = t.page;
        EXPECT_EQ(c.FindSection(page, t.start, t.end), t.section) << s(t.page);
        EXPECT_EQ(page, t.pageAfter) << s(t.page);
    }
}

TEST(clsConnect, FindSectionA) {
    const clsConnect c;
    const struct {
        QString text, start, end, section;
    } cases[] = {
        {"x [Main]\r\nA=1\r\n[Next] y", "[main]", "[", "[Main]\r\nA=1\r\n["},
        {"x <b> bold </B> y", "<b>", "</b>", "<b> bold </B>"},
        {"no marker here", "<b>", "</b>", ""},
        {"x <b> open to the end  ", "<b>", "</b>", "<b> open to the end"},
        {"", "", "", ""},
    };
    for (const auto& t : cases) {
        const QString text = t.text;
        EXPECT_EQ(c.FindSectionA(text, t.start, t.end), t.section) << s(t.text);
        EXPECT_EQ(text, t.text);
    }
}

TEST(clsConnect, GetRankingElement) {
    const clsConnect c;
    const struct {
        QString section, start, end, element;
    } cases[] = {
        {"<a href=\"x\"><b>Site</b> &nbsp;title</a><br>", "<a href=\"x\">", "</a>", "Site title"},
        {"<h3>Don't \"quote\"\tme</h3>", "<H3>", "</h3>", "Dont quoteme"},
        {"<h3>no end", "<h3>", "</h3>", "no end"},
        {"before</h3>after", "<h3>", "</h3>", "before"},
        {"  neither  ", "<h3>", "</h3>", "neither"},
        {"<h3>x</h3>", "", "</h3>", ""},
        // Only text holding both "<" and ">" is stripped.
        {"[a < b]", "[", "]", "a < b"},
    };
    for (const auto& t : cases)
        EXPECT_EQ(c.GetRankingElement(t.section, t.start, t.end), t.element) << s(t.section);
}

TEST(clsConnect, GetMatchesCounts) {
    const clsConnect c;
    const struct {
        QString section, start, end, count;
    } cases[] = {
        {"<td>Results 1 - 10 of about 1,234</td>", "<td>", "</td>", "1,234"},
        // The separators run on: a full stop after the count comes along; callers convert it.
        {"<p class=r>Results <b>1</b> - <b>10</b> of about <b>1,234</b>.</p>", "<p class=r>", "</p>", "1,234."},
        {"<div>Results 1 - 10 OF 2.345.678 for x</div>", "<div>", "</div>", "2.345.678"},
        {"<div>About 9,870 results</div>", "<div>", "</div>", "9,870"},
        {"<div>No results</div>", "<div>", "</div>", ""},
        // "of" inside a word counts as well: "software" ends the cut before the 5.
        {"<div>5 software titles, 12 found</div>", "<div>", "</div>", "12"},
        {"<div>1 - 10 of 50</div>", "", "</div>", ""},
    };
    for (const auto& t : cases)
        EXPECT_EQ(c.GetMatchesCounts(t.section, t.start, t.end), t.count) << s(t.section);
}

TEST(clsConnect, FindValue) {
    const clsConnect c;
    const struct {
        QString tag, name, value;
    } cases[] = {
        {"frame src='a.htm' name=x", "src", "a.htm"},
        {"frame src='a.htm' name=x", "NAME", "x"},
        {"img lowsrc=\"low.gif\" src=\"a.gif\"", "src", "low.gif"},
        {"a href = \"/p q.htm\" target=_top", "href", "/p q.htm"},
        {"a href=\r\n\"x\r\ny.htm\"", "href", "xy.htm"},
        // The last quote dropped is the delimiter.
        {"a href=\"'x' y\"", "href", "x"},
        {"a href=/plain>", "href", "/plain>"},
        {"a target=_top", "href", ""},
    };
    for (const auto& t : cases)
        EXPECT_EQ(c.FindValue(t.tag, t.name), t.value) << s(t.tag) << " " << s(t.name);
}

TEST(clsConnect, RemoveSpace) {
    const clsConnect c;
    EXPECT_EQ(c.RemoveSpace("  a&NBSP;b \"c\"\r\n'd'\te  "), "ab cde");
    EXPECT_EQ(c.RemoveSpace("&nbsp; x &nbsp;"), "x");
}

TEST(clsConnect, DecodedHTMLStringTable) {
    const clsConnect c;
    // Every escape of the table, in its order, alone and in small letters.
    const struct {
        const char* code;
        QChar character;
    } table[] = {
        {"%7E", u'~'}, {"%2E", u'.'},  {"%2D", u'-'}, {"%21", u'!'}, {"%23", u'#'},  {"%24", u'$'},
        {"%25", u'%'}, {"%5E", u'^'},  {"%26", u'&'}, {"%28", u'('}, {"%29", u')'},  {"%2B", u'+'},
        {"%60", u'`'}, {"%3D", u'='},  {"%7B", u'{'}, {"%7D", u'}'}, {"%7C", u'|'},  {"%5B", u'['},
        {"%5D", u']'}, {"%5C", u'\\'}, {"%5F", u'_'}, {"%3A", u':'}, {"%27", u'\''}, {"%3B", u';'},
        {"%3C", u'<'}, {"%3E", u'>'},  {"%3F", u'?'}, {"%2C", u','}, {"%2F", u'/'},
    };
    EXPECT_EQ(std::size(table), 29u);
    for (const auto& e : table) {
        const QString code = QString::fromLatin1(e.code);
        if (e.character == u'%') {
            // The decoded "%" starts an escape of its own; here it meets the end of the text.
            EXPECT_EQ(c.DecodedHTMLString("a" + code + "b"), "a") << e.code;
            continue;
        }
        EXPECT_EQ(c.DecodedHTMLString("a" + code + "b" + code), QString("a") + e.character + "b" + e.character)
            << e.code;
        EXPECT_EQ(c.DecodedHTMLString(code.toLower()), QString(e.character)) << e.code;
    }
}

TEST(clsConnect, DecodedHTMLStringOutsideTheTable) {
    const clsConnect c;
    const struct {
        QString in, out;
    } cases[] = {
        {"a%20b+c", "ab+c"},  // escapes outside the table go; "+" stays
        {"100%2541", "100"},  // "%25" gives "%41", which is removed whole
        {"%252E", "."},       // a decoded "%" is read again
        {"%2525", ""},        // ... until it meets no escape of the table
        {"50%", "50"},        // a short escape at the end is removed too
        {"%3a%3A%7e", "::~"}, // any case, every copy
        {"%7e%25%7E", "~"},   // both copies go at once, before the "%" can meet the second
        {"q=%22x%22%26y", "q=x&y"},
        {"http%3A%2F%2Fhost%2Fa%2Eb", "http://host/a.b"},
    };
    for (const auto& t : cases)
        EXPECT_EQ(c.DecodedHTMLString(t.in), t.out) << s(t.in);
}

TEST(clsConnect, FormatURL) {
    const clsConnect c;
    const struct {
        QString link, page, url;
    } cases[] = {
        {"page2.htm", "http://host.com/dir/sub/page.htm", "http://host.com/dir/sub/page2.htm"},
        {"/top.htm", "http://host.com/dir/sub/page.htm", "http://host.com/top.htm"},
        {"next.htm", "https://host.com/dir/", "https://host.com/dir/next.htm"},
        {"/x", "HTTPS://Host.com/dir/page.htm", "HTTPS://Host.com/x"},
        {"HTTP://other.org/a", "http://host.com/dir/page.htm", "HTTP://other.org/a"},
        {"b.htm", "host.com/dir/a.htm", "http://host.com/dir/b.htm"},
        {"b.htm?q=1", "http://host.com/search?q=a/b", "http://host.com/b.htm?q=1"},
        {"", "http://host.com/", ""},
    };
    for (const auto& t : cases)
        EXPECT_EQ(c.FormatURL(t.link, t.page), t.url) << s(t.link) << " on " << s(t.page);
}

TEST(clsConnect, LongPagesAreCutWhole) {
    // Pages beyond 32,767 characters work like short ones.
    const clsConnect c;
    const QString filler(40000, u'x');
    QString page = filler + "<li>far</li>" + filler + "Results 1 - 10 of 7,654 %41%2E";
    EXPECT_EQ(c.FindSectionA(page, "<li>", "</li>"), "<li>far</li>");
    EXPECT_EQ(c.GetMatchesCounts(page, "<li>", "</li>"), "");
    EXPECT_EQ(c.GetMatchesCounts(page.mid(40000), "</li>", "%"), "7,654");
    EXPECT_EQ(c.DecodedHTMLString(page).right(10), "of 7,654 .");
    EXPECT_EQ(c.FindSection(page, "<li>", "</li>"), "<li>far");
    EXPECT_EQ(page.size(), 40000 - 1 + 30);
}

} // namespace
