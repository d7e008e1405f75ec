// Locating a page's head: as a browser finds it, and with the parser given what the head needs alone.
#include "vl/tools/PageHead.h"
#include "vl/tools/HeadScanner.h"
#include "vl/tools/modMetaTag.h"

#include <gtest/gtest.h>

using namespace vl;
using namespace vl::modMetaTag;

namespace {

// Supplies the bulk of the oversized pages, such as 160,000 times "<b>" for 480,000 bytes. Such
// pages go through the head locator, which reports how many bytes the parser was given, and
// through the tag reader, whose title and keywords must still be right. The second test drops the
// byte limit and checks, on small pages, which of several possible titles and keywords is taken.
QByteArray repeated(const char* unit, int times) {
    return QByteArray(unit).repeated(times);
}

// Turns a missing tag into "(none)", so the tables can expect its absence as plain text.
QString field(const MetaTagCollection& tags, const char* name) {
    return tags.contains(name) ? tags.item(name).Content : QStringLiteral("(none)");
}

// Pages that make an HTML parser take seconds when it is given the whole of them (its checks of what is
// open grow with each unclosed element, its check of duplicate attributes with each attribute): the parser
// is given the head, whatever follows it or hides in it, and the head still reads right.
TEST(PageHead, HostilePagesGiveTheParserTheHeadAlone) {
    // This head is 77 bytes long, so the limit of 200 leaves room for it but not for the bulk that
    // follows it in the cases below.
    const QByteArray head = "<html><head><title>Blue</title><meta name=\"keywords\" content=\"k1, k2\"></head>";
    QByteArray comment = "<!-- ";
    // 64 tags of 13 bytes make 832 bytes, so a comment passed on to the parser would break the
    // limit by itself.
    for (int i = 0; i < 64; ++i)
        comment += "<p class=\"x\">";
    comment += " -->";
    QByteArray attributes = "<meta name=\"keywords\" content=\"k1, k2\"";
    // The names a0 to a49999 all differ, so none can be dropped as a duplicate of another. Name
    // and content stand at the front of the tag and must be read even though the whole tag, over
    // 300,000 bytes, cannot be passed on.
    for (int i = 0; i < 50000; ++i)
        attributes += " a" + QByteArray::number(i);
    attributes += ">";
    struct Case {
        const char* name;
        QByteArray page;
        QString title;
        // The limit counts bytes rather than time, so the check gives the same answer on a slow
        // machine as on a fast one.
        qsizetype most; // bytes the parser may be given
    };
    // In several cases the keywords stand behind the bulk, after a template, comment or script, so
    // stopping early is not enough: the bulk has to be left out and the reading continued. Without
    // a title in the head the limit grows by 6 bytes for each body tag looked at, 12,000 for 2,000
    // tags. "Late" stands behind 100,000 tags, beyond that reach, and is not found.
    const Case cases[] = {
        {"bold x 160,000", head + "<body>" + repeated("<b>", 160000), "Blue", 200},
        {"div x 100,000", head + "<body>" + repeated("<div>", 100000), "Blue", 200},
        {"64 tags in a comment, then divs",
         "<html><head><title>Blue</title>" + comment + "<meta name=\"keywords\" content=\"k1, k2\"></head><body>" +
             repeated("<div>", 100000),
         "Blue", 200},
        {"a template of divs in the head",
         "<html><head><title>Blue</title><template>" + repeated("<div>", 100000) +
             "</template><meta name=\"keywords\" content=\"k1, k2\"></head>" + repeated("<div>", 1000),
         "Blue", 200},
        {"an unclosed template",
         "<html><head><title>Blue</title><meta name=\"keywords\" content=\"k1, k2\"><template>" +
             repeated("<b>", 160000),
         "Blue", 200},
        {"a tag of 50,000 attributes", "<html><head><title>Blue</title>" + attributes + "</head>", "Blue", 200},
        {"text before <html>, then bold", "Warning: <b>x</b>\r\n" + head + "<body>" + repeated("<b>", 160000), "Blue",
         200},
        {"an unclosed comment",
         "<html><head><title>Blue</title><meta name=\"keywords\" content=\"k1, k2\"><!--" + repeated("<div>", 100000),
         "Blue", 200},
        {"a script of tags",
         "<html><head><title>Blue</title><script>" + repeated("<div>", 100000) +
             "</script><meta name=\"keywords\" content=\"k1, k2\"></head>",
         "Blue", 200},
        // Without a title in its head the body is looked through for one, as far as its first 2,000 tags.
        {"no title in the head",
         "<html><head><meta name=\"keywords\" content=\"k1, k2\"></head><body>" + repeated("<div>", 100000) +
             "<title>Late</title>",
         "(none)", 200 + 6 * kBodyTitleTags},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The locator is called directly for its byte count. The tags are then read through the
        // normal entry point, so both the cost and the result are checked on the same page.
        const PageHeadMap map = LocatePageHead(c.page, PageCharset::Western);
        EXPECT_LE(map.parsedBytes, c.most);
        EXPECT_EQ(map.error, PageReadError::None);
        const MetaTagCollection tags = ParseHeadMetaTags(PageText(c.page));
        EXPECT_EQ(field(tags, "Title"), c.title);
        EXPECT_EQ(field(tags, "keywords"), "k1, k2");
    }
}

// The title and keywords a browser reads, whatever stands before the page's <html> tag, whatever hides in
// its comments, scripts, styles and templates; a title in the body when the head has none.
TEST(PageHead, TheHeadIsFoundWhereABrowserFindsIt) {
    // The first 12 bytes are "<html><head>". Cases that put something of their own into the head
    // write those tags themselves and append head.mid(12), which goes on at the title.
    const QByteArray head = "<html><head><title>T</title><meta name=keywords content=k></head><body>x</body></html>";
    struct Case {
        const char* name;
        QByteArray page;
        // Expected values are UTF-8 whatever the page's own charset is; the page's byte E9 is
        // expected here as C3 A9.
        const char* title;
        const char* keywords;
        // Only the two cases with a byte-order mark need another value. With two marks, the second
        // is text before the <html> tag.
        PageCharset charset = PageCharset::Western;
    };
    // A title reading "No", "x" or "S" is a decoy. In a script, "<!--<script>" makes the next
    // </script> close the inner script only, so "No" is still script text. Inside SVG a title's
    // content is ordinary markup, so the comment there is a real one and its </template> ends
    // nothing. A <p> before a later <html> has already opened the body, so the first title stands.
    // An empty title yields no tag, yet still keeps the body's title from being used.
    const Case cases[] = {
        {"text before <html>", "hello" + head, "T", "k"},
        {"blank lines before <html>", "\r\n\r\n" + head, "T", "k"},
        {"a byte-order mark, then text", "\xEF\xBB\xBFhello" + head, "T", "k", PageCharset::Utf8},
        {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF" + head, "T", "k", PageCharset::Utf8},
        {"a PHP warning with tags",
         "<br />\n<b>Warning</b>: in <b>x.php</b> on line <b>3</b><br />\n<!DOCTYPE html>" + head, "T", "k"},
        {"text between <html> and <head>",
         "<html>stray<head><title>T</title><meta name=keywords content=k></head></html>", "T", "k"},
        {"a comment before <html>", "<!-- <title>No</title> -->" + head, "T", "k"},
        {"no <html> nor <head> tag", "<title>T</title><meta name=keywords content=k><p>x</p>", "T", "k"},
        {"a head of its own before a later <html>",
         "<title>T</title><meta name=keywords content=k><p>x</p><html><head><title>No</title>", "T", "k"},
        {"head elements after </head>",
         "<html><head></head><title>T</title><meta name=keywords content=k><body></body></html>", "T", "k"},
        {"noscript in the head",
         "<html><head><noscript><meta name=keywords content=k></noscript><title>T</title></head></html>", "T", "k"},
        {"a script's string", "<html><head><script>var s = '</head><title>x</title>';</script>" + head.mid(12), "T",
         "k"},
        {"a script with a script in its comment",
         "<html><head><script><!--<script>x</script><title>No</title>--></script>" + head.mid(12), "T", "k"},
        {"a template",
         "<html><head><template><title>No</title><meta name=keywords content=no></template>" + head.mid(12), "T", "k"},
        {"a template whose SVG comment holds its end tag",
         "<html><head><template><svg><title><!--</template>--></title></svg></template>" + head.mid(12), "T", "k"},
        {"a style", "<html><head><style></head><title>x</title></style>" + head.mid(12), "T", "k"},
        {"a quoted \">\"", "<html><head><meta name=\"a>b\" content='<title>x</title>'>" + head.mid(12), "T", "k"},
        {"capitals", "<HTML><HEAD><TITLE>T</TITLE><META NAME=keywords CONTENT=k></HEAD></HTML>", "T", "k"},
        {"a frameset", "<html><head><title>T</title><meta name=keywords content=k></head><frameset></frameset>", "T",
         "k"},
        {"the code page", "<html><head><title>Caf\xE9</title><meta name=keywords content=\"\xE9t\xE9\"></head>",
         "Caf\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"a title in the body", "<html><head><meta name=keywords content=k></head><body><p>x</p><title>B</title>", "B",
         "k"},
        {"an SVG title in the body is none",
         "<html><head><meta name=keywords content=k></head><body><svg><title>S</title></svg><title>B</title>", "B",
         "k"},
        {"a template's title in the body is none",
         "<html><head><meta name=keywords "
         "content=k></head><body><template><title>No</title></template><title>B</title>",
         "B", "k"},
        {"a textarea's text in the body is none",
         "<html><head><meta name=keywords "
         "content=k></head><body><textarea><title>No</title></textarea><title>B</title>",
         "B", "k"},
        {"an empty title in the head is the title",
         "<html><head><title></title><meta name=keywords content=k></head><body><title>B</title>", "(none)", "k"},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, as the checks below are shared by the whole table.
        SCOPED_TRACE(c.name);
        // The charset has to be passed along, because with the default the pages carrying a
        // byte-order mark would be read as Western.
        const MetaTagCollection tags = ParseHeadMetaTags(PageText(c.page), c.charset);
        EXPECT_EQ(field(tags, "Title"), QString::fromUtf8(c.title));
        EXPECT_EQ(field(tags, "keywords"), QString::fromUtf8(c.keywords));
    }
}

} // namespace
