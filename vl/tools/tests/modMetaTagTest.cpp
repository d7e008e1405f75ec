// The head records: reading a head, the head text, and writing it into page texts.
#include "vl/tools/modMetaTag.h"

#include "tests/support/QtPrintTo.h"

#include "vl/tools/PageFile.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vl;
using namespace vl::modMetaTag;

namespace {

QStringList names(const MetaTagCollection& tags) {
    QStringList out;
    for (const clsMetaTag& tag : tags)
        out << tag.Name + '=' + tag.Content;
    return out;
}

MetaTagCollection tagsOf(std::initializer_list<std::pair<const char*, const char*>> records) {
    MetaTagCollection tags;
    for (const auto& [name, content] : records)
        tags.add(clsMetaTag{name, content}, name);
    return tags;
}

TEST(modMetaTag, ReadsTitleNamesAndHttpEquivAndSkipsScriptsAndOtherTags) {
    const QString head = "<head><TITLE>\t'Blue' \"Widgets\"\r\n &amp; more</TITLE>"
                         "<META NAME=\"Keywords\" CONTENT=\"a, b\"><meta name=\"keywords\" content=\"dropped\">"
                         "<script>var s = '<meta name=\"inscript\" content=\"x\">';</script>"
                         "<meta http-equiv=\"refresh\" content=\"30\"><meta property=\"og:title\" content=\"P\">"
                         "<meta charset=\"utf-8\"><META NAME=description CONTENT=plain words>"
                         "<meta name=\"Title\" content=\"ignored\"><meta http-equiv=\"expires\" content=\"0\"></head>";
    EXPECT_EQ(names(ParseHeadMetaTags(head)),
              QStringList({"Title='Blue' \"Widgets\" & more", "Keywords=a, b",
                           "HTTP-EQUIV0=<meta http-equiv=\"refresh\" content=\"30\">", "description=plain",
                           "HTTP-EQUIV1=<meta http-equiv=\"expires\" content=\"0\">"}));
}

// NAME and HTTP-EQUIV are attributes: the same letters inside another attribute's value are not.
TEST(modMetaTag, NameAndHttpEquivAreAttributesNotTextInValues) {
    const QString head = "<head><meta property=\"og:site_name\" content=\"Example Shop\">"
                         "<meta itemprop=\"name\" content=\"Item\">"
                         "<meta property=\"og:title\" content=\"My name is Bob\">"
                         "<meta content=\"a name here\" name=\"x\"><meta name=\"content-language\" content=\"en\">"
                         "<meta property=\"x\" content=\"see http-equiv\"><meta data-name=z content=no>"
                         "<META\r\nNAME='y'\tCONTENT = 'v w'><meta name=\"\" content=\"nameless\">"
                         "<meta http-equiv content=bare></head>";
    EXPECT_EQ(names(ParseHeadMetaTags(head)), QStringList({"x=a name here", "content-language=en", "y=v w",
                                                           "HTTP-EQUIV0=<meta http-equiv content=bare>"}));
    const struct {
        const char* tag;
        const char* record;
    } cases[] = {
        {"<meta name=\"a\" content=\"b\">", "a=b"},
        {"<meta content=\"name=q\" name = 'it''s'>", "it=name=q"},
        {"<meta name=\"two\r\nlines\" content=c>", "two\nlines=c"},
        {"<meta NAME=x content=\"one\r\ntwo\">", "x=onetwo"},
        {"<meta/name=x/>", "x/="},
        {"<meta name=\"a\" name=\"b\" content=c>", "a=c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(ParseHeadMetaTags(QStringLiteral("<head>") + c.tag + "</head>")), QStringList{c.record})
            << c.tag;
    for (const char* tag : {"<meta name_x=1>", "<metaname=1>", "<meta property=\"og:site_name\" content=\"x\">"})
        EXPECT_TRUE(ParseHeadMetaTags(QStringLiteral("<head>") + tag + "</head>").isEmpty()) << tag;
}

// As a browser reads it: a tag cut short by the end of the page is no tag.
TEST(modMetaTag, AMetaWithoutItsEndIsNoTag) {
    EXPECT_EQ(names(ParseHeadMetaTags("<head><meta name=\"a\" content=\"1\"><meta name=b content=2")),
              QStringList({"a=1"}));
}

TEST(modMetaTag, ValuesReadDecodeTheCodePageAndTheEntities) {
    const QString head =
        PageText("<head><meta name=\"d\" content=\"Caf\xe9 &lt;b&gt; &quot;x&quot; &#39;y&#39; \x80\"></head>");
    const auto tags = ParseHeadMetaTags(head);
    EXPECT_EQ(tags.item("d").Content, QString::fromUtf8("Café <b> \"x\" 'y' €"));
}

TEST(modMetaTag, ValuesOfAUtf8PageAreReadAsUtf8) {
    const QString head =
        PageText("<head><title>Caf\xc3\xa9</title><meta name=\"d\" content=\"\xe2\x82\xac &amp; \xc3\xa9\">"
                 "<meta http-equiv=\"x\" content=\"\xc3\xa9\"></head>");
    const auto tags = ParseHeadMetaTags(head, PageCharset::Utf8);
    EXPECT_EQ(names(tags),
              QStringList({QString::fromUtf8("Title=Caf\xc3\xa9"), QString::fromUtf8("d=\xe2\x82\xac & \xc3\xa9"),
                           QString::fromUtf8("HTTP-EQUIV0=<meta http-equiv=\"x\" content=\"\xc3\xa9\">")}));
}

TEST(modMetaTag, FieldsGoInFrontInTheirOrderAndStayInPlaceWhenPresent) {
    MetaTagCollection tags = tagsOf({{"generator", "ed"}, {"keywords", "old"}});
    UpdateMetaTagCol(tags, {"T", "new", "D", "", "A", ""});
    EXPECT_EQ(names(tags), QStringList({"Title=T", "Description=D", "Robots=", "Author=A", "charset=", "generator=ed",
                                        "keywords=new"}));
    // Written once, with the name as the page had it; empty records are left out.
    EXPECT_EQ(HeadText(tags), "<title>T</title>\r\n<META NAME=\"Description\" CONTENT=\"D\">\r\n"
                              "<META NAME=\"Author\" CONTENT=\"A\">\r\n<META NAME=\"generator\" CONTENT=\"ed\">\r\n"
                              "<META NAME=\"keywords\" CONTENT=\"new\">\r\n");
    ReorderMetaTagCol(tags);
    EXPECT_EQ(names(tags).mid(0, 3), QStringList({"Title=T", "keywords=new", "Description=D"}));
    EXPECT_EQ(tags.item(2).Name, "keywords"); // the key is the asked name; the name stays as read
}

TEST(modMetaTag, MoveToTopPassesOverMissingAndEmptyRecords) {
    MetaTagCollection tags = tagsOf({{"a", "1"}, {"Title", ""}});
    MoveMetaTagToTop(tags, "Title");
    MoveMetaTagToTop(tags, "Keywords");
    EXPECT_EQ(names(tags), QStringList({"a=1", "Title="}));
}

TEST(modMetaTag, WrittenValuesAreEscapedAndHttpEquivStaysAsRead) {
    const MetaTagCollection tags =
        tagsOf({{"Title", "A & B <C> \"D\""}, {"de\"sc", "say \"hi\" & <go>"}, {"HTTP-EQUIV0", "<meta http-equiv=a>"}});
    EXPECT_EQ(HeadText(tags), "<title>A &amp; B &lt;C> \"D\"</title>\r\n"
                              "<META NAME=\"de&quot;sc\" CONTENT=\"say &quot;hi&quot; &amp; &lt;go&gt;\">\r\n"
                              "<meta http-equiv=a>\r\n");
    // What is written reads back as it was typed.
    const auto back = ParseHeadMetaTags("<head>" + HeadText(tags) + "</head>");
    EXPECT_EQ(back.item("Title").Content, "A & B <C> \"D\"");
    EXPECT_EQ(back.item(2).Content, "say \"hi\" & <go>");
}

TEST(modMetaTag, TypedReferencesAreWrittenAsTypedAndReadReferencesAsTheyWere) {
    // A typed value is what the page reads afterwards: a reference typed is escaped like any "&" (the boxes
    // show the page's references decoded, so none of the page's comes back through them).
    const auto typed =
        tagsOf({{"Title", "Caf&eacute; &#233;&#xE9; Tom & Jerry <b> &;"}, {"d", "x&nbsp;y &copy; &#x;"}});
    EXPECT_EQ(HeadText(typed).toStdString(),
              "<title>Caf&amp;eacute; &amp;#233;&amp;#xE9; Tom &amp; Jerry &lt;b> &amp;;</title>\r\n"
              "<META NAME=\"d\" CONTENT=\"x&amp;nbsp;y &amp;copy; &amp;#x;\">\r\n");
    const auto back = ParseHeadMetaTags("<head>" + HeadText(typed) + "</head>");
    EXPECT_EQ(back.item("Title").Content, "Caf&eacute; &#233;&#xE9; Tom & Jerry <b> &;");
    EXPECT_EQ(back.item("d").Content, "x&nbsp;y &copy; &#x;");
    // Records left as read go back as the page spelled them.
    const auto read = ParseHeadMetaTags("<head><title>Caf&eacute; &#233;&#xE9; Tom & Jerry &lt;b&gt; &;</title>"
                                        "<meta name=d content=\"x&nbsp;y &copy; &#x;\"></head>");
    EXPECT_EQ(HeadText(read).toStdString(), "<title>Caf&eacute; &#233;&#xE9; Tom & Jerry &lt;b&gt; &;</title>\r\n"
                                            "<META NAME=\"d\" CONTENT=\"x&nbsp;y &copy; &#x;\">\r\n");
    // A value that holds quotes keeps them, in quotes that do not end it; one without quotes around it
    // that holds both kinds has its double quotes as the entity that reads as them.
    const auto quoted = ParseHeadMetaTags("<head><meta name=a content='say \"hi\"'><meta name=b content=\"it's\">"
                                          "<meta name=c content=say\"it's\"></head>");
    EXPECT_EQ(HeadText(quoted).toStdString(), "<META NAME=\"a\" CONTENT='say \"hi\"'>\r\n"
                                              "<META NAME=\"b\" CONTENT=\"it's\">\r\n"
                                              "<META NAME=\"c\" CONTENT=\"say&quot;it's&quot;\">\r\n");
}

PageEdit edited(const QString& page, const QList<FieldValue>& fields, bool reorder = false,
                PageCharset charset = PageCharset::Western) {
    return EditPageHead(PageBytes(page), fields, reorder, charset);
}

TEST(modMetaTag, EditPageHeadCases) {
    const QList<FieldValue> title{{"Title", "N"}};
    const struct {
        const char* page;
        QList<FieldValue> fields;
        PageEditOutcome outcome;
        const char* result;
    } cases[] = {
        {"<html><HEAD><title>old</title></HEAD><body>b</body></html>", title, PageEditOutcome::Changed,
         "<html><HEAD><title>N</title></HEAD><body>b</body></html>"},
        {"<HTML><BODY>x</BODY></HTML>", title, PageEditOutcome::Changed,
         "<HTML> <Head>\r\n<title>N</title>\r\n</Head>\r\n<BODY>x</BODY></HTML>"},
        {"<HTML>\n<BODY>x</BODY></HTML>", title, PageEditOutcome::Changed,
         "<HTML> <Head>\n<title>N</title>\n</Head>\n\n<BODY>x</BODY></HTML>"},
        {"<p>fragment</p>", title, PageEditOutcome::NoHead, ""},
        {"<html><head profile=\"x\"><title>a</title></head></html>", title, PageEditOutcome::Changed,
         "<html><head profile=\"x\"><title>N</title></head></html>"},
        {"<html><head profile=\"x\"></head></html>", title, PageEditOutcome::Changed,
         "<html><head profile=\"x\">\r\n<title>N</title>\r\n</head></html>"},
        // An unclosed title runs to the end of the page: nothing is put in its place.
        {"<html><head><title>unclosed<body>text</body></html>", title, PageEditOutcome::UnclosedTitle, ""},
        {"<html><head><title>unclosed</head><body>text</body></html>", title, PageEditOutcome::UnclosedTitle, ""},
        // The page holds these values already: it keeps its own spelling.
        {"<html><head><TITLE> N </TITLE><meta property=\"og:title\" content=\"P\"></head></html>", title,
         PageEditOutcome::Unchanged, ""},
        {"<html><head><title>N</title></head></html>", {{"Robots", ""}}, PageEditOutcome::Unchanged, ""},
        // A value taken away takes its tag, and its line when it stands alone on it.
        {"<html><head>\r\n<title>N</title>\r\n  <meta name=\"robots\" content=\"noindex\">\r\n</head></html>",
         {{"Robots", ""}},
         PageEditOutcome::Changed,
         "<html><head>\r\n<title>N</title>\r\n</head></html>"},
        {"<html><head><title>N</title><meta name=\"robots\" content=\"noindex\"></head></html>",
         {{"Robots", ""}},
         PageEditOutcome::Changed,
         "<html><head><title>N</title></head></html>"},
        // A META tag without a value gets one after its last attribute.
        {"<head><META NAME=author></head>",
         {{"Author", "A"}},
         PageEditOutcome::Changed,
         "<head><META NAME=author CONTENT=\"A\"></head>"},
        {"<head><meta name=\"author\" lang=en /></head>",
         {{"Author", "A b"}},
         PageEditOutcome::Changed,
         "<head><meta name=\"author\" lang=en content=\"A b\" /></head>"},
        {"<head><meta name=author content></head>",
         {{"Author", "A"}},
         PageEditOutcome::Changed,
         "<head><meta name=author content=\"A\"></head>"},
        // A META tag named "title" is not the title.
        {"<head><meta name=\"title\" content=\"M\"></head>", title, PageEditOutcome::Changed,
         "<head>\r\n<title>N</title>\r\n<meta name=\"title\" content=\"M\"></head>"},
    };
    for (const auto& c : cases) {
        const PageEdit edit = edited(c.page, c.fields);
        EXPECT_EQ(edit.outcome, c.outcome) << c.page;
        if (c.outcome == PageEditOutcome::Changed) {
            EXPECT_EQ(edit.bytes.toStdString(), std::string(c.result)) << c.page;
        }
    }
    EXPECT_EQ(edited("<HTML><BODY>x</BODY></HTML>", {{"Title", ""}}).outcome, PageEditOutcome::Unchanged);
}

// A page's charset declaration keeps its place: browsers look for it in the first 1,024 bytes, so new
// lines never push it down.
TEST(modMetaTag, ACharsetDeclarationKeepsItsPlace) {
    const QString equiv = "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=iso-8859-1\">";
    const QList<FieldValue> keywords{{"Keywords", "k"}};
    const struct {
        QString page;
        QString result;
    } cases[] = {
        {"<html><head><meta charset=\"utf-8\"><title>old</title></head></html>",
         "<html><head><meta charset=\"utf-8\">\r\n<META NAME=\"Keywords\" CONTENT=\"k\">\r\n<title>old</title></head>"
         "</html>"},
        {"<html>\n<head>\n  <meta charset=\"utf-8\">\n  <title>old</title>\n</head>\n",
         "<html>\n<head>\n  <meta charset=\"utf-8\">\n<META NAME=\"Keywords\" CONTENT=\"k\">\n  <title>old</title>\n"
         "</head>\n"},
        {"<head>\n" + equiv + "\n<title>old</title>\n</head>",
         "<head>\n" + equiv + "\n<META NAME=\"Keywords\" CONTENT=\"k\">\n<title>old</title>\n</head>"},
        // Declared after the editor's tags, it stays after them.
        {"<head><title>old</title><meta charset=\"utf-8\"></head>",
         "<head>\r\n<META NAME=\"Keywords\" CONTENT=\"k\">\r\n<title>old</title><meta charset=\"utf-8\"></head>"},
    };
    for (const auto& c : cases) {
        const PageEdit edit = edited(c.page, keywords);
        EXPECT_EQ(edit.outcome, PageEditOutcome::Changed) << c.page.toStdString();
        EXPECT_EQ(edit.bytes.toStdString(), c.result.toStdString()) << c.page.toStdString();
    }
    // However long the new tags, the declaration stays where it was.
    const QString page = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>t</title>\n</head>\n";
    const PageEdit edit = edited(page, {{"Keywords", QString(1500, 'k')}, {"Description", QString(1500, 'd')}}, true);
    EXPECT_EQ(edit.bytes.indexOf("<meta charset"), page.indexOf("<meta charset"));
}

TEST(modMetaTag, EditKeepsEveryOtherByte) {
    const QByteArray page = "<html>\n<head>\n<title>x</title>\n</head>\n<body>\xe9\x81\x8d\xff\n</body></html>";
    const QList<FieldValue> title{{"Title", QString::fromUtf8("\xc3\x87"
                                                              "a \xe2\x82\xac \xd0\x96")}};
    EXPECT_EQ(EditPageHead(page, title, false).bytes,
              QByteArray("<html>\n<head>\n<title>\xc7"
                         "a \x80 &#1046;</title>\n</head>\n<body>\xe9\x81\x8d\xff\n</body></html>"));
    // In a UTF-8 page the value goes in as UTF-8; every other byte, a byte-order mark and bytes that are
    // not UTF-8 included, stays.
    const QByteArray utf8 =
        "\xef\xbb\xbf<html>\n<head>\n<title>x</title>\n</head>\n<body>\xe9\x81\xc3\xa9\n</body></html>";
    EXPECT_EQ(EditPageHead(utf8, title, false, PageCharset::Utf8).bytes,
              QByteArray("\xef\xbb\xbf<html>\n<head>\n<title>\xc3\x87"
                         "a \xe2\x82\xac \xd0\x96</title>\n</head>\n<body>\xe9\x81\xc3\xa9\n</body></html>"));
}

// The head a browser finds is the one written into: past text before the page's own <html> or <head> tag,
// in a head whose tags are implied, and a title in the body (when the head has none) in its place.
TEST(modMetaTag, EditWritesIntoTheHeadABrowserFinds) {
    const QList<FieldValue> keywords{{"Keywords", "k"}};
    const QList<FieldValue> title{{"Title", "N"}};
    const struct {
        const char* name;
        QByteArray page;
        QList<FieldValue> fields;
        QByteArray result;
        PageCharset charset = PageCharset::Western;
    } cases[] = {
        {"text before <html>", "Warning: x<br>\r\n<html>\r\n<head>\r\n<title>T</title>\r\n</head>\r\n<body>b</body>",
         keywords,
         "Warning: x<br>\r\n<html>\r\n<head>\r\n<META NAME=\"Keywords\" "
         "CONTENT=\"k\">\r\n<title>T</title>\r\n</head>\r\n"
         "<body>b</body>"},
        {"text before <html>, its title changed", "hello<html><head><title>T</title></head><body>b</body>", title,
         "hello<html><head><title>N</title></head><body>b</body>"},
        {"a mark and text before <html>", "\xEF\xBB\xBFx\n<html><head><title>T</title></head>", title,
         "\xEF\xBB\xBFx\n<html><head><title>N</title></head>", PageCharset::Utf8},
        {"text before an <html> without a head", "hello\n<html>\n<body>b</body>", keywords,
         "hello\n<html> <Head>\n<META NAME=\"Keywords\" CONTENT=\"k\">\n</Head>\n\n<body>b</body>"},
        {"text between <html> and <head>", "<html>x<head><title>T</title></head>", keywords,
         "<html>x<head>\r\n<META NAME=\"Keywords\" CONTENT=\"k\">\r\n<title>T</title></head>"},
        {"an implied head", "<title>T</title><meta name=keywords content=old><p>x</p>", keywords,
         "<title>T</title><meta name=keywords content=k><p>x</p>"},
        {"a title in the body", "<html><head></head><body><p>x</p><title>B</title></body>", title,
         "<html><head></head><body><p>x</p><title>N</title></body>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PageEdit edit = EditPageHead(c.page, c.fields, false, c.charset);
        EXPECT_EQ(edit.outcome, PageEditOutcome::Changed);
        EXPECT_EQ(edit.bytes.toStdString(), c.result.toStdString());
    }
}

QByteArray utf16(const QString& text, bool bigEndian) {
    QByteArray out = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        out.append(bigEndian ? high : low);
        out.append(bigEndian ? low : high);
    }
    return out;
}

// A UTF-16 page is read by its mark and written in UTF-16: its mark and every code unit outside the values
// changed stay as they were, characters beyond the Basic Multilingual Plane too.
TEST(modMetaTag, AUtf16PageIsReadAndWrittenInUtf16) {
    const QString page =
        QStringLiteral(u"<html>\r\n<head>\r\n<meta charset=\"utf-16\">\r\n<title>Café 😀</title>\r\n"
                       u"<meta name=\"keywords\" content=\"Ж, k\">\r\n</head>\r\n<body>Größe</body>\r\n");
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
        const PageCharset charset = bigEndian ? PageCharset::Utf16BE : PageCharset::Utf16LE;
        const QByteArray bytes = utf16(page, bigEndian);
        const MetaTagCollection tags = ParseHeadMetaTags(PageText(bytes), charset);
        EXPECT_EQ(tags.item("Title").Content, QStringLiteral(u"Café 😀"));
        EXPECT_EQ(tags.item("keywords").Content, QStringLiteral(u"Ж, k"));
        const PageEdit edit =
            EditPageHead(bytes, {{"Title", QStringLiteral(u"Новый 😀")}, {"Description", "d"}}, false, charset);
        ASSERT_EQ(edit.outcome, PageEditOutcome::Changed);
        QString expected = page;
        expected.replace(QStringLiteral(u"Café 😀"), QStringLiteral(u"Новый 😀"));
        expected.replace("<meta charset=\"utf-16\">\r\n",
                         "<meta charset=\"utf-16\">\r\n<META NAME=\"Description\" CONTENT=\"d\">\r\n");
        EXPECT_EQ(edit.bytes, utf16(expected, bigEndian));
        EXPECT_EQ(EditPageHead(bytes, {{"Title", QStringLiteral(u"Café 😀")}}, false, charset).outcome,
                  PageEditOutcome::Unchanged);
    }
}

// Edits one after another: each changes its value alone, and an edit that changes no value leaves the
// page as it is.
TEST(modMetaTag, RepeatedEditsChangeOnlyTheValue) {
    const QString original =
        "<html>\n<head>\n  <meta charset=\"utf-8\">\n  <title>Old</title>\n"
        "  <meta name=\"description\" content=\"d0\">\n"
        "  <meta property=\"og:site_name\" content=\"Example Shop\">\n</head>\n<body></body>\n</html>\n";
    EXPECT_EQ(edited(original, {{"Description", "d0"}}).outcome, PageEditOutcome::Unchanged);
    QByteArray page = PageBytes(original);
    for (int i = 1; i <= 4; ++i) {
        const PageEdit edit = EditPageHead(page, {{"Description", QString("d%1").arg(i)}}, false);
        ASSERT_EQ(edit.outcome, PageEditOutcome::Changed) << i;
        page = edit.bytes;
    }
    EXPECT_EQ(page, PageBytes(original).replace("\"d0\"", "\"d4\""));

    EXPECT_EQ(PageLineEnd("a\r\nb\nc"), "\r\n");
    EXPECT_EQ(PageLineEnd("a\nb\r\nc"), "\n");
    EXPECT_EQ(PageLineEnd("a\rb"), "\r");
    EXPECT_EQ(PageLineEnd("one line"), "\r\n");
}

TEST(modMetaTag, LongHeadsAreReadInOnePass) {
    QString head = "<head>";
    for (int i = 0; i < 20000; ++i)
        head += QStringLiteral("<meta name=\"n%1\" content=\"v\">").arg(i);
    head += "</head>";
    EXPECT_EQ(ParseHeadMetaTags(head).count(), 20000);
    EXPECT_EQ(edited(head, {{"Keywords", "k"}}).bytes,
              PageBytes("<head>\r\n<META NAME=\"Keywords\" CONTENT=\"k\">\r\n" + head.mid(6)));
}

} // namespace
