#include "vl/foundation/modHTMLParse.h"

#include <QByteArray>
#include <QFile>
#include <gtest/gtest.h>

using namespace vl;

namespace {

std::string s(const QString& text) {
    return text.toStdString();
}

QByteArray readData(const QString& name) {
    QFile f(QStringLiteral(ORVEL_TEST_DATA_DIR "/html/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << s(f.fileName());
    return f.readAll();
}

struct Meta {
    QString keywords = "keep K", description = "keep D", title = "keep T", body = "old body";
};

Meta read(const QString& page) {
    Meta m;
    retrieveMetaTag(page, m.keywords, m.description, m.title, m.body);
    return m;
}

// Pages from installed package documentation; the expected body texts and plain texts beside them
// were checked by hand against the rules of both readers.
TEST(modHTMLParse, PagesOfTheCorpus) {
    const struct {
        QString name, keywords, description, title;
    } pages[] = {
        {"home", "home, homepage, default", "The user's default home page", "My Home Page"},
        {"missing-features", "Missing Features (libffi: the portable foreign function interface library)",
         "Missing Features (libffi: the portable foreign function interface library)",
         "Missing Features (libffi: the portable foreign function interface library)"},
        // Meta tags that name neither keywords nor description leave the caller's values.
        {"api-template", "keep K", "keep D", "__SECTION__ | Node.js __VERSION__ Documentation"},
    };
    for (const auto& p : pages) {
        const QString page = QString::fromUtf8(readData(p.name + ".html"));
        const Meta m = read(page);
        EXPECT_EQ(m.keywords, p.keywords) << s(p.name);
        EXPECT_EQ(m.description, p.description) << s(p.name);
        EXPECT_EQ(m.title, p.title) << s(p.name);
        EXPECT_EQ(m.body.toUtf8(), readData(p.name + ".body.txt")) << s(p.name);
        EXPECT_EQ(StripHTML(page).toUtf8(), readData(p.name + ".text.txt")) << s(p.name);
    }
}

TEST(modHTMLParse, retrieveMetaTagValues) {
    const struct {
        QString page, keywords, description;
    } cases[] = {
        {"<META NAME=\"Keywords\" CONTENT=\"a, b\"><meta name=\"description\" content = \" Some site \">", "a, b",
         " Some site "},
        {"<meta name='keywords' content='x y'>", "'x y'", "keep D"},
        // "content" ahead of the name: the name part holds no "keywords", and the rest is the value.
        {"<meta content=\"k1\" name=\"keywords\">", "keep K", "k1\" name=\"keywords"},
        {"<meta name=\"description\" content=\"d\" />", "keep K", "d\" /"},
        // After "</head>" or once "body" has begun, meta tags are text of the page, not its data.
        {"<head></head><meta name=\"keywords\" content=\"late\">", "keep K", "keep D"},
        {"<body><meta name=\"description\" content=\"late\">", "keep K", "keep D"},
        {"<bodyx><meta name=\"description\" content=\"late\">", "keep K", "keep D"},
        {"<HEAD><meta name=description content=early></Head><meta name=keywords content=late>", "keep K", "early"},
        // Without "content" followed by "=" the tag gives nothing.
        {"<meta name=\"keywords\" content=\"k\"><meta name=\"description\"><meta name=\"keywords\" content>", "k",
         "keep D"},
        {"<meta name=\"keywords\" content=\"\">", "", "keep D"},
    };
    for (const auto& c : cases) {
        const Meta m = read(c.page);
        EXPECT_EQ(m.keywords, c.keywords) << s(c.page);
        EXPECT_EQ(m.description, c.description) << s(c.page);
    }
}

TEST(modHTMLParse, retrieveMetaTagBodyText) {
    const struct {
        QString page, body;
    } cases[] = {
        {"<html><body><p>one</p>\r\n<script type=x>if (a<b) x();</script>lost<p>two</p></body>", "one two"},
        {"<body><p>A</p><SCRIPT>x</Script> lost <p>B</p>", "AB"},
        // An unclosed script skips only "<script" and the next character.
        {"<body><p>A</p><script>rest<p>B</p>", "AB"},
        {"<body>A<script<i>x</i>B<p>", "AB"},
        {"<body>&QUOT;q&quot;&nbsp;&nbsp;x\ty\r\nz<br>  w</body>after the last tag", "\"q\" x y z w"},
        {"text before<head><title>T</title></head>\nvisible<i>1</i>", "visible1"},
        {"no tags at all", ""},
        {"<body>unclosed < tag", "unclosed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read(c.page).body, c.body) << s(c.page);
}

TEST(modHTMLParse, retrieveMetaTagTitle) {
    const struct {
        QString page, title;
    } cases[] = {
        {"<TITLE>Two\r\nlines</Title>", "Two lines"},
        {"<title> padded </title>", " padded "},
        {"<title>first</title><title>second</title>", "first"},
        {"<body>no title here</body>", "keep T"},
        {"<title>never closed", "keep T"},
        {"</title> before <title>", "keep T"},
        {"<title></title>", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read(c.page).title, c.title) << s(c.page);
}

// The boxes' reading: the page's tags as a browser's tokenizer reads them. "-" stands for a field the page
// lacks.
TEST(modHTMLParse, PageMetaTagTextsReadTagsAsBrowsersDo) {
    const struct {
        QString page, title, keywords, description;
    } cases[] = {
        {"<meta name=\"keywords\" content=\"k\" /><meta name='description' content='d'>", "-", "k", "d"},
        {"<meta content=\"k\" name=\"keywords\"><meta NAME=Description CONTENT=d/>", "-", "k", "d/"},
        {"<meta name=\"description\" content=\"a > b\"><title id=\"t\">T</title >", "T", "-", "a > b"},
        // Another field that holds the word, and a meta tag without a name or a content, give nothing.
        {"<meta property=\"og:description\" content=\"o\"><meta name=\"twitter:keywords\" content=\"t\">", "-", "-",
         "-"},
        {"<meta name=\"keywords\"><meta content=\"c\"><meta name=keywords content>", "-", "", "-"},
        // Comments, scripts and styles hold no tags; "<!-->" is an empty comment and "--!>" ends one.
        {"<!-- <title>A</title> --><!--><title>B</title>", "B", "-", "-"},
        {"<!-- x --!><script>'<meta name=keywords content=s>'</script ><title>C</title>", "C", "-", "-"},
        {"<style>a<title>s</title></style><meta name=description content=\"e\">", "-", "-", "e"},
        {"<!-- never closed <title>D</title>", "-", "-", "-"},
        // After the head's end meta tags are the body's; a title in the body is still the page's.
        {"<head></head><meta name=keywords content=late><body><title>E &amp; F</title>", "E & F", "-", "-"},
        // A page that ends inside a tag or a title: a browser drops the tag and reads no title.
        {"<title>G</title><meta name=\"keywords\" content=\"open", "G", "-", "-"},
        {"<title>never closed", "-", "-", "-"},
        // Of two attributes of a name the first counts; of two tags of a field the later one.
        {"<meta name=keywords name=x content=1 content=2><meta name=keywords content=3>", "-", "3", "-"},
    };
    const auto shown = [](const std::optional<QString>& value) { return value.value_or(QStringLiteral("-")); };
    for (const auto& c : cases) {
        const PageMetaTags read = ReadPageMetaTagTexts(c.page);
        EXPECT_EQ(shown(read.title), c.title) << s(c.page);
        EXPECT_EQ(shown(read.keywords), c.keywords) << s(c.page);
        EXPECT_EQ(shown(read.description), c.description) << s(c.page);
    }
}

TEST(modHTMLParse, StripHTMLTags) {
    const QString rule = "\r\n" + QString(50, u'-') + "\r\n";
    const struct {
        QString html, text;
    } cases[] = {
        {"a<p align=center>b", "a\r\n\r\nb"},
        {"a<P>b</p>c", "a\r\n\r\nbc"},
        {"a<br>b<BR >c<br/>d", "a\r\nb\r\ncd"},
        {"a<hr>b", "a" + rule + "b"},
        {"<h1>T</H1><h2>U</h2><h3>V</h3><h4>W</h4><h5>X</h5><h6>Y</h6>Z",
         "T\r\n\r\nU\r\n\r\nV\r\n\r\nW\r\n\r\nX\r\n\r\nYZ"},
        {"<dl><dt>term</dl>", "\r\n\r\nterm"},
        {"<b>bold</b> <a href=\"x\">link</a>", "bold link"},
        // An unclosed "<" is dropped and the rest kept as it is.
        {"a <b>b</b> < c <d", "a b  c <d"},
        // Lines after a break lose their leading blanks, the end its trailing ones; the first line keeps its own.
        {"  first  \r\n   second  \n  third  ", "  first  \r\nsecond  \r\nthird"},
        {"  one line  ", "  one line  "},
        {"a\r\rb\n", "ab\r\n"}, // only LF makes a line break,
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripHTML(c.html), c.text) << s(c.html);
}

TEST(modHTMLParse, LongPagesWork) {
    // Beyond 32,767 characters everything behaves as on a short page.
    const QString filler(40000, u'x');
    const QString page = "<head><title>T</title></head><body>" + filler + "<p>end &nbsp;</p>";
    EXPECT_EQ(StripHTML(page), "T" + filler + "\r\n\r\nend &nbsp;");
    const Meta m = read(page);
    EXPECT_EQ(m.title, "T");
    EXPECT_EQ(m.body, filler + "end");
    EXPECT_EQ(convertURLtoLocalFile("http://host/" + filler + ".htm"), "host_" + filler.left(45));
}

TEST(modHTMLParse, IsWebPageFile) {
    const struct {
        QString name;
        bool web;
    } cases[] = {
        {"index.html", true}, {"INDEX.HTM", true}, {"default.asp", true}, {"page.aspx", true}, {"a.shtml", true},
        {"x.cfm", true},      {"dir.htm/x", true}, {"a.htm.bak", false},  {"README", false},   {"photo.jpeg", false},
        {"page.php", false},  {"", false},         {"htm", false},        {".htm", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsWebPageFile(c.name), c.web) << s(c.name);
}

TEST(modHTMLParse, AddressCompletionAndCheck) {
    const struct {
        QString in, completed;
        bool valid;
    } cases[] = {
        {"  www.host.com ", "http://www.host.com", false},
        {"HTTP://Host.com/", "HTTP://Host.com/", true},
        {"https://host.com", "https://host.com", true},
        {"ftp://host.com", "http://ftp://host.com", false},
        {"httpfoo", "httpfoo", false},
        {"http:/host", "http:/host", false},
        {"", "http://", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddHTTPToURL(c.in), c.completed) << s(c.in);
        EXPECT_EQ(IsValidURL(c.in), c.valid) << s(c.in);
    }
    EXPECT_FALSE(IsValidURL(" http://host")); // no trimming in the check
}

TEST(modHTMLParse, convertURLtoLocalFile) {
    const struct {
        QString url, name;
    } cases[] = {
        {"http://www.host.com/folder/page.html", "www.host.com_folder_page"},
        {"http://www.host.com/", "www.host.com_"},
        {"http://www.host.com", "www.host.com"},
        {"https://host.com:8080/a?b=c*d\\e", "host.com_8080_a_b=c_d_e"},
        {"http://host.com/list.asp?id=7", "host.com_list"},
        {"http://host.com/Shop.JSP?x", "host.com_Shop"},
        {"http://host.com/page.HTM#top", "host.com_page"},
        {"http://my-site.com/new-", "my-site.com_new"},
        {"http://my-site.com/new--", "my-site.com_new-"},
        // A name that starts with an extension keeps it.
        {".htm", ".htm"},
        {"host.com/a.b", "host.com_a.b"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convertURLtoLocalFile(c.url), c.name) << s(c.url);

    // At most 50 characters: addresses that agree that far share one name.
    const QString base = "http://www.a-rather-long-host-name.com/with/a/deeper/path/";
    const QString one = convertURLtoLocalFile(base + "one.html");
    EXPECT_EQ(one.size(), 50);
    EXPECT_EQ(one, convertURLtoLocalFile(base + "two.html"));
    EXPECT_EQ(one, QString("www.a-rather-long-host-name.com_with_a_deeper_path"));
}

} // namespace

// Scripts without "</script>": the page is not searched to its end again for each one, so a page of
// nothing else (10 MB) is read at once.
TEST(modHTMLParse, UnclosedScriptsAreReadInOnePass) {
    const QString scripts = QStringLiteral("<script").repeated(10 * 1024 * 1024 / 7);
    EXPECT_EQ(read("<body>A<p>B" + scripts).body, "AB");
    EXPECT_EQ(read("<body>A<script>x</script>B<p>C" + scripts + "</script>D<p>E</p>").body, "ACE");
}

// Whatever the outside text holds, it stays one unquoted attribute value: no blank, line break, quote or
// markup character survives to end it.
TEST(modHTMLParse, EscapeUnquotedAttribute) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"www.example.org", "www.example.org"},      {"a b", "a&#32;b"},
        {"a\tb\r\nc", "a&#9;b&#13;&#10;c"},          {"x'y`z", "x&#39;y&#96;z"},
        {"\"><script>", "&quot;&gt;&lt;script&gt;"}, {"a&b", "a&amp;b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeUnquotedAttribute(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(modHTMLParse, DecodeHtmlEntitiesOnce) {
    const struct {
        const char* in;
        const char* out; // UTF-8
    } cases[] = {
        {"Smith &amp; co", "Smith & co"},
        {"&amp;amp; &amp;lt;", "&amp; &lt;"}, // once, never twice
        {"&lt;b&gt; &quot;q&quot; &apos;a&#39;", "<b> \"q\" 'a'"},
        {"caf&eacute; &Eacute;t&eacute; &nbsp;&yuml;", "caf\xc3\xa9 \xc3\x89t\xc3\xa9 \xc2\xa0\xc3\xbf"},
        {"&#38; &#x26; &#X41; &#8364; &euro; &hellip;", "& & A \xe2\x82\xac \xe2\x82\xac \xe2\x80\xa6"},
        {"&#128512;", "\xf0\x9f\x98\x80"},
        // Unknown, malformed or out of range: as written.
        {"AT&T; a & b; &bogus; &#; &#x; &#xZZ; &#0; &#xD800; &#1114112;",
         "AT&T; a & b; &bogus; &#; &#x; &#xZZ; &#0; &#xD800; &#1114112;"},
        {"&EACUTE; &amp", "&EACUTE; &amp"},
        {"&;&&amp;", "&;&&"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeHtmlEntities(QString::fromLatin1(c.in)), QString::fromUtf8(c.out)) << c.in;
}
