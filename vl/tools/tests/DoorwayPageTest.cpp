// Doorway pages: the built-in template and the filling of its placeholders, against a golden page.
#include "vl/tools/DoorwayPage.h"

#include "tests/support/OrvelTest.h"
#include "vl/foundation/clsReporter.h"

#include <QFile>

using namespace vl;

namespace {

// Fills page templates from a set of fields and a reporter and compares the whole result, so that
// a stray blank or quote counts as a failure. The helpers give fixed inputs for the run against
// the golden page, while the later tests write short templates of their own in which each
// substitution can be read off the expected string. The tests share no state: the inputs are built
// anew wherever they are needed, and a test may change its own copy.
class DoorwayPageTest : public orvel::test::OrvelTest {};

// Gives an empty array for a file that cannot be opened as well as for an empty one, so the caller
// has to check for that first. The file is opened without text mode, which keeps its CRLF line
// ends as they are.
QByteArray golden(const char* name) {
    QFile file(QStringLiteral(ORVEL_TEST_DATA_DIR "/pagecreator/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

clsReporter reporter() {
    clsReporter r;
    r.setLogoURL(QStringLiteral("http://r.example.test/logo.gif"));
    r.setReporterURL(QStringLiteral("http://r.example.test"));
    r.setReporterCompany(QStringLiteral("Reporter Co"));
    r.setReporterEmail(QStringLiteral("rep@r.example.test"));
    r.setReporterName(QStringLiteral("Rep"));
    return r;
}

// The awkward values are deliberate: the title holds the name of a placeholder, the keywords and
// the URL have blanks around them, and the body runs over two lines.
DoorwayFields fields() {
    DoorwayFields f;
    f.title = QStringLiteral("Blue [Body] Widgets");
    f.keywords = QStringLiteral("  widgets ");
    f.description = QStringLiteral("Cheap widgets");
    f.linkedURL = QStringLiteral(" www.example.test/shop ");
    f.header = QStringLiteral("Widget header");
    f.body = QStringLiteral("Line one\r\nLine two");
    f.company = QStringLiteral("Acme Ltd");
    return f;
}

TEST_F(DoorwayPageTest, BuiltInTemplateHasThirtyLines) {
    const QString text = BuiltInPageTemplate();
    // Counts CRLF pairs, so a line ended by a bare LF would lower the number. The next check shows
    // that the last line is ended too, which makes 30 line ends 30 lines.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 30);
    EXPECT_TRUE(text.endsWith(QStringLiteral("</HTML>\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nThis Page is created by \r\n")));
}

TEST_F(DoorwayPageTest, FillsTheBuiltInTemplateAsTheGoldenPage) {
    const QByteArray expected = golden("doorway.html");
    ASSERT_FALSE(expected.isEmpty());
    // Compares bytes, line ends included. A character outside Latin-1 would be lost in the
    // conversion, so the inputs keep to that range.
    EXPECT_EQ(FillDoorwayPage(BuiltInPageTemplate(), fields(), reporter()).toLatin1(), expected);
}

TEST_F(DoorwayPageTest, PlaceholdersInAnyCaseAndKeywordItems) {
    // With no keywords, [keyword1] becomes empty but [KEYWORD2] stays as written, and the links
    // shrink to one with no text. The separator follows the last link as well, hence the "| |" in
    // the expected pages.
    const QString templ = QStringLiteral("[keyword1]|[KEYWORD2]|[keywordlinks]|[url]|[reportername]|[logo]");
    const struct {
        const char* keywords;
        const char* url;
        const char* page;
    } cases[] = {
        {"", "example.test",
         "|[KEYWORD2]|<a href=\"http://example.test\"></a> | |http://example.test|Rep|"
         "http://r.example.test/logo.gif"},
        {" one , two words ,three", "  HTTPS://example.test  ",
         "one|two words|<a href=\"HTTPS://example.test\">one</a> | <a href=\"HTTPS://example.test\">two words</a> | "
         "<a href=\"HTTPS://example.test\">three</a> | |HTTPS://example.test|Rep|http://r.example.test/logo.gif"},
    };
    for (const auto& c : cases) {
        DoorwayFields f;
        // The list is split at commas and trimmed: " one , two words ,three" gives three items,
        // and the blank inside "two words" stays.
        f.keywords = QString::fromUtf8(c.keywords);
        f.linkedURL = QString::fromUtf8(c.url);
        EXPECT_EQ(FillDoorwayPage(templ, f, reporter()), QString::fromUtf8(c.page)) << c.keywords;
    }
}

// What the user typed is text, never a template: a value that holds a placeholder keeps it as typed,
// wherever the template puts the value.
TEST_F(DoorwayPageTest, APlaceholderInAValueStaysAsTyped) {
    // [Title] stands once as text and once as a bare attribute value, where the filling adds the
    // quotes. Replacing one placeholder after another over the whole text would fail here: "Offer
    // [Header]" would turn into "Offer Big sale".
    const QString templ =
        QStringLiteral("<TITLE>[Title]</TITLE><IMG alt=[Title]><h4>[Header]</h4>[Body]|[Keyword1]|[Company]");
    const struct {
        const char* title;
        const char* header;
        const char* body;
        const char* keywords;
        const char* page;
    } cases[] = {
        {"Offer [Header]", "Big sale", "text", "one",
         "<TITLE>Offer [Header]</TITLE><IMG alt=\"Offer [Header]\"><h4>Big sale</h4>text|one|Acme"},
        {"T", "[body] and [URL]", "[Title] [Company]", "[ReporterName], two",
         "<TITLE>T</TITLE><IMG alt=\"T\"><h4>[body] and [URL]</h4>[Title] [Company]|[ReporterName]|Acme"},
        {"[Keyword1]", "[Header]", "[KeywordLinks]", "x",
         "<TITLE>[Keyword1]</TITLE><IMG alt=\"[Keyword1]\"><h4>[Header]</h4>[KeywordLinks]|x|Acme"},
    };
    for (const auto& c : cases) {
        DoorwayFields f;
        f.title = QString::fromUtf8(c.title);
        f.header = QString::fromUtf8(c.header);
        f.body = QString::fromUtf8(c.body);
        f.keywords = QString::fromUtf8(c.keywords);
        f.company = QStringLiteral("Acme");
        EXPECT_EQ(FillDoorwayPage(templ, f, reporter()), QString::fromUtf8(c.page)) << c.title;
    }
}

// No logo in the preferences (which keep "http://" for none): the page has no picture of nothing.
TEST_F(DoorwayPageTest, WithoutALogoThePageHasNoLogoPicture) {
    const QString line = QStringLiteral("<p> <A href=\"[URL]\"><IMG alt=[Title] src=[Logo] border=0></A>\r\n"
                                        "<img src='[LOGO]'>|[Logo]|<IMG src=other.gif>");
    const struct {
        const char* logo;
        const char* page;
    } cases[] = {
        {"", "<p> <A href=\"http://x.test\"></A>\r\n||<IMG src=other.gif>"},
        {"http://", "<p> <A href=\"http://x.test\"></A>\r\n|http://|<IMG src=other.gif>"},
        {" HTTPS:// ", "<p> <A href=\"http://x.test\"></A>\r\n| HTTPS:// |<IMG src=other.gif>"},
        {"logo.gif", "<p> <A href=\"http://x.test\"><IMG alt=\"T\" src=\"logo.gif\" border=0></A>\r\n"
                     "<img src='logo.gif'>|logo.gif|<IMG src=other.gif>"},
    };
    DoorwayFields f;
    f.title = QStringLiteral("T");
    f.linkedURL = QStringLiteral("x.test");
    for (const auto& c : cases) {
        clsReporter r = reporter();
        r.setLogoURL(QString::fromLatin1(c.logo));
        EXPECT_EQ(FillDoorwayPage(line, f, r), QString::fromLatin1(c.page)) << c.logo;
    }
    clsReporter none = reporter();
    none.setLogoURL(QStringLiteral("http://"));
    // The scheme alone must also take the picture out of the built-in template.
    EXPECT_FALSE(FillDoorwayPage(BuiltInPageTemplate(), fields(), none).contains(QStringLiteral("<IMG")));
}

} // namespace
