// The head records: reading a head, the head text, and writing it into page texts.
#include "vl/tools/modMetaTag.h"

#include "vl/tools/PageFile.h"

#include <gtest/gtest.h>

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

TEST(modMetaTag, AnAttributeWordInsideAnotherValueIsFoundThere) {
    // The word "name" in the content comes first: the name is read from the text after it.
    const auto tags = ParseHeadMetaTags("<head><meta content=\"a name here\" name=\"x\"></head>");
    EXPECT_EQ(names(tags), QStringList({"here\"=a name here"}));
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
    const QString head = "<title>N</title>\r\n";
    const struct {
        const char* page;
        PageEditOutcome outcome;
        const char* result;
    } cases[] = {
        {"<html><HEAD><title>old</title></HEAD><body>b</body></html>", PageEditOutcome::Changed,
         "<html><head>\r\n<title>N</title>\r\n</HEAD><body>b</body></html>"},
        {"<HTML><BODY>x</BODY></HTML>", PageEditOutcome::Changed,
         "<HTML> <Head>\r\n<title>N</title>\r\n</Head>\r\n<BODY>x</BODY></HTML>"},
        {"<p>fragment</p>", PageEditOutcome::NoHead, ""},
        {"<html><head profile=\"x\"><title>a</title></head></html>", PageEditOutcome::NoHead, ""},
        {"<html><header>x</header><head><title>a</title></head></html>", PageEditOutcome::Changed,
         "<html><header>x</header><head>\r\n<title>N</title>\r\n</head></html>"},
        {"<html><head><title>unclosed<body>text</body></html>", PageEditOutcome::UnclosedTitle, ""},
        {"<html><head><title>unclosed</head><body>text</body></html>", PageEditOutcome::Changed,
         "<html><head>\r\n<title>N</title>\r\n</head><body>text</body></html>"},
    };
    for (const auto& c : cases) {
        const PageEdit edit = EditPageHead(c.page, head);
        EXPECT_EQ(edit.outcome, c.outcome) << c.page;
        if (c.outcome == PageEditOutcome::Changed) {
            EXPECT_EQ(edit.text, c.result) << c.page;
        }
    }
}

TEST(modMetaTag, EditKeepsEveryOtherByte) {
    const QByteArray page = "<html>\n<head>\n<title>x</title>\n</head>\n<body>\xe9\x81\x8d\xff\n</body></html>";
    const PageEdit edit = EditPageHead(PageText(page), QString::fromUtf8("<title>Ça €</title>\r\n"));
    EXPECT_EQ(PageBytes(edit.text),
              QByteArray("<html>\n<head>\r\n<title>\xc7"
                         "a \x80</title>\r\n\n\n</head>\n<body>\xe9\x81\x8d\xff\n</body></html>"));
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
