// The head records: reading a head, the head text, and writing it into page texts.
#include "vl/tools/modMetaTag.h"

#include "vl/tools/PageFile.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vl;
using namespace vl::modMetaTag;

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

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
              QStringList({"Title=Blue Widgets & more", "Keywords=a, b",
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
    for (const char* tag : {"<meta property=\"og:site_name\" content=\"Example Shop\"",
                            "<meta itemprop=\"name\" content=\"Item\"", "<meta data-name=z content=no",
                            "<meta property=\"x\" content=\"see http-equiv\"", "<meta name=\"\" content=\"x\""})
        EXPECT_FALSE(IsReadMetaTag(QString::fromLatin1(tag))) << tag;
    const struct {
        const char* tag;
        const char* attribute;
        std::optional<QString> value;
    } cases[] = {
        {"<meta name=\"a\" content=\"b\"", "NAME", "a"},
        {"<meta content=\"name=q\" name = 'it''s'", "name", "it"},
        {"<meta name=\"two\r\nlines\" content=c", "name", "twolines"},
        {"<meta content=\"open", "content", "open"},
        {"<meta http-equiv content", "http-equiv", ""},
        {"<meta/name=x/>", "name", "x/>"},
        {"<meta name_x=1", "name", std::nullopt},
        {"<metaname=1", "name", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AttributeValue(QString::fromLatin1(c.tag), QLatin1String(c.attribute)), c.value) << c.tag;
}

TEST(modMetaTag, AMetaWithoutItsEndTakesTheRestAndEndsTheScan) {
    EXPECT_EQ(names(ParseHeadMetaTags("<head><meta name=\"a\" content=\"1\"><meta name=b content=2")),
              QStringList({"a=1", "b=2"}));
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
    EXPECT_EQ(back.item("Title").Content, "A & B <C> D"); // quotes never survive a title read
    EXPECT_EQ(back.item(2).Content, "say \"hi\" & <go>");
}

TEST(modMetaTag, EntityReferencesTheReaderLeavesGoBackAsTheyWere) {
    // A typed value keeps the entity references in it (the boxes show them as the page has them); a lone
    // "&" and the characters that need it are escaped.
    const auto typed =
        tagsOf({{"Title", "Caf&eacute; &#233;&#xE9; Tom & Jerry <b> &;"}, {"d", "x&nbsp;y &copy; &#x;"}});
    EXPECT_EQ(HeadText(typed).toStdString(), "<title>Caf&eacute; &#233;&#xE9; Tom &amp; Jerry &lt;b> &amp;;</title>\r\n"
                                             "<META NAME=\"d\" CONTENT=\"x&nbsp;y &copy; &amp;#x;\">\r\n");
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

TEST(modMetaTag, StripKeepsScriptsAndTagsTheEditorDoesNotRead) {
    const QString head = "<head>\r\n<title>t</title><meta name=a content=1>"
                         "<script><title>s</title><meta name=b></script>"
                         "<meta property=\"og:x\" content=\"y\"><meta charset=\"utf-8\"><meta http-equiv=x></head>";
    EXPECT_EQ(StripHeadMetaTags(head), "<head>\r\n<script><title>s</title><meta name=b></script>"
                                       "<meta property=\"og:x\" content=\"y\"><meta charset=\"utf-8\"></head>");
}

TEST(modMetaTag, AnUnclosedTitleIsCutAtTheHeadsEndAtMost) {
    EXPECT_EQ(StripHeadMetaTags("<head><title>open <meta name=a content=b>\r\n</head>"), "<head></head>");
    EXPECT_EQ(StripHeadMetaTags("<head><title>open and no end of head"), std::nullopt);
    // A META tag cut short stays rather than taking the rest of the head with it.
    EXPECT_EQ(StripHeadMetaTags("<head><meta name=a content=b</head>"), "<head><meta name=a content=b</head>");
    EXPECT_EQ(StripHeadMetaTags("<head><meta name=c content=d><meta name=a content=b"), "<head><meta name=a content=b");
}

TEST(modMetaTag, EditPageHeadCases) {
    const MetaTagCollection title = tagsOf({{"Title", "N"}});
    const struct {
        const char* page;
        PageEditOutcome outcome;
        const char* result;
    } cases[] = {
        {"<html><HEAD><title>old</title></HEAD><body>b</body></html>", PageEditOutcome::Changed,
         "<html><HEAD>\r\n<title>N</title>\r\n</HEAD><body>b</body></html>"},
        {"<HTML><BODY>x</BODY></HTML>", PageEditOutcome::Changed,
         "<HTML> <Head>\r\n<title>N</title>\r\n</Head>\r\n<BODY>x</BODY></HTML>"},
        {"<HTML>\n<BODY>x</BODY></HTML>", PageEditOutcome::Changed,
         "<HTML> <Head>\n<title>N</title>\n</Head>\n\n<BODY>x</BODY></HTML>"},
        {"<p>fragment</p>", PageEditOutcome::NoHead, ""},
        {"<html><head profile=\"x\"><title>a</title></head></html>", PageEditOutcome::NoHead, ""},
        {"<html><header>x</header><head><title>a</title></head></html>", PageEditOutcome::Changed,
         "<html><header>x</header><head>\r\n<title>N</title>\r\n</head></html>"},
        {"<html><head><title>unclosed<body>text</body></html>", PageEditOutcome::UnclosedTitle, ""},
        {"<html><head><title>unclosed</head><body>text</body></html>", PageEditOutcome::Changed,
         "<html><head>\r\n<title>N</title>\r\n</head><body>text</body></html>"},
        // The head holds these records already: the page keeps its own spelling.
        {"<html><head><TITLE> N </TITLE><meta property=\"og:title\" content=\"P\"></head></html>",
         PageEditOutcome::Unchanged, ""},
        {"<html><head>\r\n<title>N</title>\r\n<meta name=\"robots\" content=\"noindex\">\r\n</head></html>",
         PageEditOutcome::Changed, "<html><head>\r\n<title>N</title>\r\n</head></html>"},
    };
    for (const auto& c : cases) {
        const PageEdit edit = EditPageHead(c.page, title);
        EXPECT_EQ(edit.outcome, c.outcome) << c.page;
        if (c.outcome == PageEditOutcome::Changed) {
            EXPECT_EQ(edit.text, c.result) << c.page;
        }
    }
    EXPECT_EQ(EditPageHead("<HTML><BODY>x</BODY></HTML>", tagsOf({{"Title", ""}})).outcome, PageEditOutcome::Unchanged);
}

// A page's charset declaration keeps its place: browsers look for it in the first 1,024 bytes, so the
// new lines never push it down; a declaring HTTP-EQUIV record is not written beside the page's own.
TEST(modMetaTag, ACharsetDeclarationKeepsItsPlace) {
    const QString equiv = "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=iso-8859-1\">";
    const MetaTagCollection title = tagsOf({{"Title", "N"}});
    const MetaTagCollection withEquiv = tagsOf(
        {{"Title", "N"}, {"HTTP-EQUIV0", "<meta http-equiv=content-type content=\"text/html; charset=utf-8\">"}});
    const struct {
        QString page;
        MetaTagCollection tags;
        QString result;
    } cases[] = {
        {"<html><head><meta charset=\"utf-8\"><title>old</title></head></html>", title,
         "<html><head><meta charset=\"utf-8\">\r\n<title>N</title>\r\n</head></html>"},
        {"<html>\n<head>\n  <meta charset=\"utf-8\">\n  <title>old</title>\n</head>\n", title,
         "<html>\n<head>\n  <meta charset=\"utf-8\">\n<title>N</title>\n</head>\n"},
        // The page's own declaration stays, and the other page's record is not added beside it.
        {"<head>\n<meta charset=utf-8>\n<title>old</title>\n</head>", withEquiv,
         "<head>\n<meta charset=utf-8>\n<title>N</title>\n</head>"},
        {"<head>\n" + equiv + "\n<title>old</title>\n<meta name=\"keywords\" content=\"k\">\n</head>",
         [&] {
             MetaTagCollection tags = ParseHeadMetaTags("<head>" + equiv +
                                                        "<title>old</title><meta name=\"keywords\" "
                                                        "content=\"k\"></head>");
             SetMetaTagValue(tags, "Title", "N");
             return tags;
         }(),
         "<head>\n" + equiv + "\n<title>N</title>\n<META NAME=\"keywords\" CONTENT=\"k\">\n</head>"},
        // Declared after the edited tags, it stays after them.
        {"<head><title>old</title><meta charset=\"utf-8\"></head>", title,
         "<head>\r\n<title>N</title>\r\n<meta charset=\"utf-8\"></head>"},
        // Without a declaration of its own the page takes the record's.
        {"<head><title>old</title></head>", withEquiv,
         "<head>\r\n<title>N</title>\r\n<meta http-equiv=content-type content=\"text/html; charset=utf-8\">\r\n"
         "</head>"},
    };
    for (const auto& c : cases) {
        const PageEdit edit = EditPageHead(c.page, c.tags);
        EXPECT_EQ(edit.outcome, PageEditOutcome::Changed) << c.page.toStdString();
        EXPECT_EQ(edit.text, c.result) << c.page.toStdString();
    }
    // However long the new head, the declaration stays where it was.
    const QString page = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>t</title>\n</head>\n";
    MetaTagCollection tags = ParseHeadMetaTags(HeadSection(page));
    SetMetaTagValue(tags, "Keywords", QString(1500, 'k'));
    EXPECT_EQ(EditPageHead(page, tags).text.indexOf("<meta charset"), page.indexOf("<meta charset"));
    for (const char* tag : {"<meta charset=\"utf-8\"", "<META HTTP-EQUIV='content-type' content='text/html'>",
                            "<meta http-equiv=\" Content-Type \" content=x"})
        EXPECT_TRUE(IsCharsetDeclaration(QString::fromLatin1(tag))) << tag;
    for (const char* tag : {"<meta http-equiv=\"refresh\" content=\"30\"", "<meta name=\"charset\" content=\"UTF-8\"",
                            "<meta property=\"og:x\" content=\"charset=utf-8\""})
        EXPECT_FALSE(IsCharsetDeclaration(QString::fromLatin1(tag))) << tag;
}

TEST(modMetaTag, EditKeepsEveryOtherByte) {
    const QByteArray page = "<html>\n<head>\n<title>x</title>\n</head>\n<body>\xe9\x81\x8d\xff\n</body></html>";
    const MetaTagCollection tags = tagsOf({{"Title", "\xc3\x87"
                                                     "a \xe2\x82\xac"}});
    EXPECT_EQ(PageBytes(EditPageHead(PageText(page), tags).text),
              QByteArray("<html>\n<head>\n<title>\xc7"
                         "a \x80</title>\n</head>\n<body>\xe9\x81\x8d\xff\n</body></html>"));
    // In a UTF-8 page the value goes in as UTF-8; every other byte, a byte-order mark and bytes that are
    // not UTF-8 included, stays.
    const QByteArray utf8 =
        "\xef\xbb\xbf<html>\n<head>\n<title>x</title>\n</head>\n<body>\xe9\x81\xc3\xa9\n</body></html>";
    EXPECT_EQ(PageBytes(EditPageHead(PageText(utf8), tags, PageCharset::Utf8).text),
              QByteArray("\xef\xbb\xbf<html>\n<head>\n<title>\xc3\x87"
                         "a \xe2\x82\xac</title>\n</head>\n<body>\xe9\x81\xc3\xa9\n</body></html>"));
}

// Edits one after another: the removed tags take their lines along, new lines end as the page's do,
// and an edit that changes no value leaves the page as it is.
TEST(modMetaTag, RepeatedEditsLeaveNoBlankLinesAndKeepThePagesLineEnd) {
    const QString original =
        "<html>\n<head>\n  <meta charset=\"utf-8\">\n  <title>Old</title>\n"
        "  <meta name=\"description\" content=\"d0\">\n"
        "  <meta property=\"og:site_name\" content=\"Example Shop\">\n</head>\n<body></body>\n</html>\n";
    EXPECT_EQ(EditPageHead(original, ParseHeadMetaTags(HeadSection(original))).outcome, PageEditOutcome::Unchanged);
    QString page = original;
    for (int i = 1; i <= 4; ++i) {
        MetaTagCollection tags = ParseHeadMetaTags(HeadSection(page));
        SetMetaTagValue(tags, "Description", QString("d%1").arg(i));
        const PageEdit edit = EditPageHead(page, tags);
        ASSERT_EQ(edit.outcome, PageEditOutcome::Changed) << i;
        page = edit.text;
    }
    EXPECT_EQ(page, "<html>\n<head>\n  <meta charset=\"utf-8\">\n<title>Old</title>\n"
                    "<META NAME=\"description\" CONTENT=\"d4\">\n"
                    "  <meta property=\"og:site_name\" content=\"Example Shop\">\n</head>\n<body></body>\n</html>\n");
    EXPECT_EQ(EditPageHead(page, ParseHeadMetaTags(HeadSection(page))).outcome, PageEditOutcome::Unchanged);

    EXPECT_EQ(PageLineEnd("a\r\nb\nc"), "\r\n");
    EXPECT_EQ(PageLineEnd("a\nb\r\nc"), "\n");
    EXPECT_EQ(PageLineEnd("a\rb"), "\r");
    EXPECT_EQ(PageLineEnd("one line"), "\r\n");
}

TEST(modMetaTag, LongHeadsAreReadInOnePass) {
    // Many unclosed script openings and META tags: each is looked at once.
    QString head = "<head>";
    for (int i = 0; i < 20000; ++i)
        head += QStringLiteral("<meta name=\"n%1\" content=\"v\">").arg(i);
    head += "</head>";
    EXPECT_EQ(ParseHeadMetaTags(head).count(), 20000);
    EXPECT_EQ(StripHeadMetaTags(head), "<head></head>");
}

} // namespace
