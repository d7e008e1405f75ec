// The meta tag editor's page writer and its store of typing, without the window: a value the user did not
// type is written as the page holds it, whole; a page that cannot be written stays as it was and keeps
// what was typed for it.
#include "vl/tools/MetaTagDrafts.h"

#include "tests/support/OrvelTest.h"
#include "vl/tools/PageFile.h"
#include "vl/tools/modMetaTag.h"

#include <QFileInfo>

using namespace vl;

namespace {

// `length` characters of numbered words, so that any cut or shift shows.
QString longText(const char* word, int length) {
    QString text;
    for (int i = 1; text.size() < length; ++i)
        text += QStringLiteral("%1%2 ").arg(QLatin1String(word)).arg(i);
    return text.left(length);
}

// A page in the form the writer writes its head, so that only the values changed differ.
QByteArray page(const QString& title, const QString& keywords, const QString& description) {
    return ("<html>\n<head>\n<title>" + title + "</title>\n<META NAME=\"keywords\" CONTENT=\"" + keywords +
            "\">\n<META NAME=\"description\" CONTENT=\"" + description +
            "\">\n<META NAME=\"author\" CONTENT=\"Ann\">\n</head>\n<body>text</body>\n</html>\n")
        .toLatin1();
}

class MetaTagDraftsTest : public orvel::test::OrvelTest {
protected:
    const QString m_title = longText("title", 1100);
    const QString m_description = longText("description", 1200);
};

TEST_F(MetaTagDraftsTest, ValuesNotTypedAreWrittenWholeAsThePageHoldsThem) {
    MetaTagDraft keywords;
    keywords.keywords = QStringLiteral("k1, k2, more");
    MetaTagDraft cleared;
    cleared.title = QString();
    const struct {
        const char* name;
        MetaTagDraft draft;
        QByteArray expected;
    } cases[] = {
        {"keywords typed", keywords, page(m_title, "k1, k2, more", m_description)},
        {"nothing typed", MetaTagDraft{}, page(m_title, "k1, k2", m_description)},
        // A field emptied by the user is the user's: the title goes.
        {"title emptied", cleared,
         page(m_title, "k1, k2", m_description).replace(("<title>" + m_title + "</title>\n").toLatin1(), "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile("long.html", page(m_title, "k1, k2", m_description));
        EXPECT_EQ(MetaTagDrafts::WritePage(path, c.draft, false), "");
        EXPECT_EQ(readFile(path), c.expected);
    }
}

// A page whose head holds `lines` in the writer's own layout, so that only what the writer changes differs.
QByteArray headPage(const QList<QByteArray>& lines) {
    QByteArray text = "<html>\n<head>\n";
    for (const QByteArray& line : lines)
        text += line + "\n";
    return text + "</head>\n<body>text</body>\n</html>\n";
}

// The reader drops quotes, "&nbsp;" and line breaks and decodes some entities: a field the user did not
// change goes back as the page spelled it, byte for byte; only a changed one is written from the typing.
TEST_F(MetaTagDraftsTest, AFieldNotChangedKeepsThePagesOwnText) {
    const QByteArray title = "<title>He said \"hi\"&nbsp;there &amp; caf&eacute;\n  'next' line</title>";
    const QByteArray utf8Title = "<title>Caf\xC3\xA9 \"Noir\"&nbsp;&#8211; &AMP; co</title>";
    const QByteArray description =
        "<META NAME=\"description\" CONTENT='Say \"cheese\" &amp; &#34;smile&#34; &lt;b&gt;\n&copy; 2026'>";
    const QByteArray keywords = "<META NAME=\"keywords\" CONTENT=\"k1, k2\">";
    const QByteArray keywordsTyped = "<META NAME=\"keywords\" CONTENT=\"k1, k2, more\">";
    MetaTagDraft keywordsDraft;
    keywordsDraft.keywords = QStringLiteral("k1, k2, more");
    MetaTagDraft titleDraft;
    titleDraft.title = QStringLiteral("Tom & \"Jerry\" <3");
    const struct {
        const char* name;
        QByteArray page;
        MetaTagDraft draft;
        QByteArray expected;
    } cases[] = {
        {"keywords changed", headPage({title, keywords, description}), keywordsDraft,
         headPage({title, keywordsTyped, description})},
        {"keywords added", headPage({title, description}), keywordsDraft,
         headPage({"<META NAME=\"Keywords\" CONTENT=\"k1, k2, more\">", title, description})},
        {"UTF-8 title", headPage({utf8Title, keywords, description}), keywordsDraft,
         headPage({utf8Title, keywordsTyped, description})},
        {"title changed", headPage({title, keywords, description}), titleDraft,
         headPage({"<title>Tom &amp; \"Jerry\" &lt;3</title>", keywords, description})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile("spelled.html", c.page);
        EXPECT_EQ(MetaTagDrafts::WritePage(path, c.draft, false), "");
        EXPECT_EQ(readFile(path).toStdString(), c.expected.toStdString());
    }
}

// Written pages leave the store; a page gone since it was typed for is named with its reason and keeps
// its typing, and nothing is made in its place.
TEST_F(MetaTagDraftsTest, APageThatCannotBeWrittenIsNamedAndKept) {
    const QString written = writeFile("long.html", page(m_title, "k1, k2", m_description));
    const QString gone = tempPath("gone.html");
    auto store = std::make_shared<MetaTagDrafts>();
    MetaTagDraft draft;
    draft.keywords = QStringLiteral("k1, k2, more");
    store->drafts.insert(written, draft);
    store->drafts.insert(gone, draft);
    store->reorder = true;

    QStringList calls;
    const QStringList skipped = store->writeKept([&calls](const QString& path, const MetaTagDraft&) { calls << path; });
    EXPECT_EQ(skipped, QStringList{gone + ": the file does not exist"});
    EXPECT_EQ(calls, QStringList{written});
    EXPECT_EQ(store->drafts.keys(), QStringList{gone});
    EXPECT_EQ(store->drafts.value(gone).keywords, "k1, k2, more");
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_EQ(readFile(written), page(m_title, "k1, k2, more", m_description));
    EXPECT_TRUE(store->exitQuestion().contains(gone));
}

// Pages as people write them. Each case changes one field; the page must come back byte for byte but for
// the one stretch named, and read back with the value typed.
TEST_F(MetaTagDraftsTest, OnlyTheChangedValuesBytesChangeInPagesAsUsersWriteThem) {
    const QByteArray upper =
        "<!DOCTYPE html>\r\n<HTML lang=\"en\">\r\n<HEAD>\r\n"
        "\t<META http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">\r\n"
        "\t<TITLE>Blue Widgets</TITLE>\r\n\t<META NAME='keywords' CONTENT='widgets, blue'>\r\n"
        "\t<meta name=description content=Widgets lang=\"en\" />\r\n\t<meta name=\"author\" content=\"Ann\" />\r\n"
        "</HEAD>\r\n<BODY>\r\n<p>Caf\xe9 &amp; more</p>\r\n</BODY>\r\n</HTML>\r\n";
    const QByteArray hidden = "<html>\n<head>\n<!-- <title>Old draft</title> -->\n"
                              "<script>var s = \"</head><title>x</title>\"; // '<meta name=keywords>'</script>\n"
                              "<style>/* <meta name=\"description\" content=\"css\"> */</style>\n"
                              "<title>Real\n  title</title>\n<meta name=\"keywords\" content=\"a, b\">\n"
                              "</head>\n<body><p>x</p></body></html>\n";
    const QByteArray western = "<html><head>\n<meta charset=\"windows-1252\">\n<title>Caf\xe9 \x80 5</title>\n"
                               "<meta name=\"keywords\" content=\"caf\xe9\">\n</head><body>\xe9</body></html>";
    const QByteArray bom = "\xef\xbb\xbf<html>\r\n<head>\r\n  <meta charset=\"utf-8\">\r\n"
                           "  <Title>Caf\xc3\xa9</Title>\r\n</head>\r\n<body>\xc3\xa9</body>\r\n</html>\r\n";
    const QByteArray noHead = "<HTML lang=\"de\">\n<BODY>\n<p>x</p>\n</BODY>\n</HTML>\n";
    const QByteArray twice = "<html>\n<head>\n  <title>Shop</title>\n"
                             "  <meta name=\"description\" content=\"English\" lang=\"en\">\n"
                             "  <meta name=\"description\" content=\"Deutsch\" lang=\"de\">\n"
                             "  <meta name=\"keywords\" content=\"one\">\n  <meta name=\"keywords\" content=\"two\">\n"
                             "</head>\n<body></body>\n</html>\n";
    const QByteArray lines = "<html>\n<head>\n<title\tlang=\"en\">\n\tMy\n\tSite\n</title>\n"
                             "<meta\n\tname=\"author\"\n\tcontent=\"Ann\">\n</head>\n<body></body>\n</html>\n";
    const QByteArray ascii = "<html><head><title>t</title><meta name=\"description\" content=\"old\"></head></html>";
    const QString cyrillic = QString::fromUtf8("\xd0\x96\xd1\x83\xd0\xba \xf0\x9f\x90\x9e Caf\xc3\xa9");
    const QString zhe = QString(700, QChar(0x416));
    QByteArray zheReferences;
    for (int i = 0; i < 700; ++i)
        zheReferences += "&#1046;";

    const struct {
        const char* name;
        QByteArray page;
        const char* field;
        QString value;
        QByteArray from; // the one stretch that changes
        QByteArray to;
    } cases[] = {
        {"upper-case title", upper, "Title", "Red Widgets", "Blue Widgets</TITLE>", "Red Widgets</TITLE>"},
        {"single-quoted keywords", upper, "Keywords", "widgets, it's red", "'widgets, blue'",
         "'widgets, it&#39;s red'"},
        {"unquoted description", upper, "Description", "Red widgets", "content=Widgets lang",
         "content=\"Red widgets\" lang"},
        {"unquoted stays unquoted", upper, "Description", "Gadgets", "content=Widgets ", "content=Gadgets "},
        {"author before />", upper, "Author", "Bob & Co", "\"Ann\" />", "\"Bob &amp; Co\" />"},
        {"robots added after the declaration", upper, "Robots", "noindex", "charset=windows-1252\">\r\n",
         "charset=windows-1252\">\r\n<META NAME=\"Robots\" CONTENT=\"noindex\">\r\n"},
        {"the title, not the comment's", hidden, "Title", "New", "<title>Real\n  title</title>", "<title>New</title>"},
        {"keywords past a script", hidden, "Keywords", "c", "content=\"a, b\"", "content=\"c\""},
        {"description added at the top", hidden, "Description", "d", "<head>\n",
         "<head>\n<META NAME=\"Description\" CONTENT=\"d\">\n"},
        {"Cyrillic and emoji in windows-1252", western, "Title", cyrillic, "<title>Caf\xe9 \x80 5</title>",
         "<title>&#1046;&#1091;&#1082; &#128030; Caf\xe9</title>"},
        {"windows-1252 keywords", western, "Keywords", QString::fromUtf8("\xe2\x82\xac, caf\xc3\xa9"), "\"caf\xe9\"",
         "\"\x80, caf\xe9\""},
        {"UTF-8 with a mark", bom, "Title", cyrillic, "<Title>Caf\xc3\xa9</Title>",
         "<Title>" + cyrillic.toUtf8() + "</Title>"},
        {"UTF-8 keywords added", bom, "Keywords", QString::fromUtf8("\xd0\x96"), "charset=\"utf-8\">\r\n",
         "charset=\"utf-8\">\r\n<META NAME=\"Keywords\" CONTENT=\"\xd0\x96\">\r\n"},
        {"no head", noHead, "Title", "T", "<HTML lang=\"de\">\n",
         "<HTML lang=\"de\"> <Head>\n<title>T</title>\n</Head>\n\n"},
        {"first of two descriptions", twice, "Description", "Words", "\"English\"", "\"Words\""},
        {"first of two keywords taken away", twice, "Keywords", "", "  <meta name=\"keywords\" content=\"one\">\n", ""},
        {"title over lines", lines, "Title", "Mine", "\n\tMy\n\tSite\n</title>", "Mine</title>"},
        {"author over lines", lines, "Author", "Bob", "\"Ann\"", "\"Bob\""},
        {"700 Zhe into ASCII", ascii, "Description", zhe, "\"old\"", "\"" + zheReferences + "\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.page.count(c.from), 1);
        MetaTagDraft draft;
        const QString field = QLatin1String(c.field);
        if (field == "Title")
            draft.title = c.value;
        else if (field == "Keywords")
            draft.keywords = c.value;
        else if (field == "Description")
            draft.description = c.value;
        else if (field == "Author")
            draft.author = c.value;
        else
            draft.robots = c.value;
        const QString path = writeFile("user.html", c.page);
        EXPECT_EQ(MetaTagDrafts::WritePage(path, draft, false), "");
        const QByteArray written = readFile(path);
        EXPECT_EQ(written.toStdString(), QByteArray(c.page).replace(c.from, c.to).toStdString());
        // What was typed reads back whole, and nothing else of the page's fields moved.
        const PageRead read = ReadPageFile(path);
        const MetaTagCollection tags = modMetaTag::ParseHeadMetaTags(PageText(read.bytes), read.charset);
        // (The one value taken away leaves the second keywords tag.)
        EXPECT_EQ(tags.item(field).Content, c.value.isEmpty() ? QStringLiteral("two") : c.value);
    }
}

// What the editor shows of such pages: the title is the page's, not a comment's or a script's, and a
// "</head>" in a script's string ends nothing; of two tags of a name the first is shown, and counted.
TEST_F(MetaTagDraftsTest, TheFieldsReadAreThoseABrowserSees) {
    const QByteArray page = "<html>\n<head>\n<!-- <title>Old draft</title> -->\n"
                            "<script>var s = \"</head><title>x</title>\";</script>\n"
                            "<meta name=\"author\" content=\"<b>Ann</b>\">\n<title>Real\n  title</title>\n<meta "
                            "name=\"keywords\" content=\"a, &#1046;\">\n"
                            "<meta name=\"keywords\" content=\"b\">\n<![CDATA[ <meta name=description content=c> ]]>\n"
                            "</head>\n<body></body></html>\n";
    const MetaTagCollection tags = modMetaTag::ParseHeadMetaTags(PageText(page));
    EXPECT_EQ(tags.item("Title").Content, "Real  title");
    EXPECT_EQ(tags.item("Keywords").Content, QString::fromUtf8("a, \xd0\x96"));
    EXPECT_EQ(tags.item("Keywords").Count, 2);
    EXPECT_FALSE(tags.contains("Description"));
    EXPECT_EQ(tags.item("Author").Content, "<b>Ann</b>");
}

// Only the head is read: a body of thousands of unclosed elements to the page's end (which costs an HTML
// parser time and memory out of all proportion) is never parsed, whatever markup-like text the head holds.
TEST_F(MetaTagDraftsTest, ABodyOfDeeplyNestedElementsIsNotParsed) {
    QByteArray body;
    for (int i = 0; i < 30000; ++i)
        body += "<div>";
    const QByteArray page = "<html><head>\n<script>document.write('<div><p>x</p></div>');</script>\n"
                            "<!-- <span> --><title>Deep</title>\n</head>\n<body>" +
                            body + "x";
    const QString path = writeFile("deep.html", page);
    MetaTagDraft draft;
    draft.title = QStringLiteral("Shallow");
    EXPECT_EQ(MetaTagDrafts::WritePage(path, draft, false), "");
    EXPECT_EQ(readFile(path), QByteArray(page).replace("<title>Deep</title>", "<title>Shallow</title>"));
}

// "Make sure above Meta Tags stay on the top of the page": title, keywords and description move to the
// head's top as the page spells them; pages where they stand there already stay as they are.
TEST_F(MetaTagDraftsTest, ReorderMovesTheTagsAsThePageSpellsThem) {
    const QByteArray page = "<html>\n<head>\n  <link rel=\"icon\" href=\"i.png\">\n  <TITLE>T</TITLE>\n"
                            "  <meta name=description content='D' />\n</head>\n</html>\n";
    const QString path = writeFile("top.html", page);
    MetaTagDraft keywords;
    keywords.keywords = QStringLiteral("k");
    EXPECT_EQ(MetaTagDrafts::WritePage(path, keywords, true), "");
    const QByteArray moved = "<html>\n<head>\n<TITLE>T</TITLE>\n<META NAME=\"Keywords\" CONTENT=\"k\">\n"
                             "<meta name=description content='D' />\n  <link rel=\"icon\" href=\"i.png\">\n"
                             "</head>\n</html>\n";
    EXPECT_EQ(readFile(path).toStdString(), moved.toStdString());
    EXPECT_EQ(MetaTagDrafts::WritePage(path, MetaTagDraft{}, true), "");
    EXPECT_EQ(readFile(path).toStdString(), moved.toStdString());
}

} // namespace
