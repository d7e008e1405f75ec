/*
 * Checks the HTML of the link popularity report in its two steps: ResultTable turns headings and
 * rows into a table, and Fill puts that table, the date and the reporter's details into a
 * template. The expected strings are compared whole, so any change to the markup, even to a line
 * break, shows here. Nothing is read from or written to disk, and the tests share no state.
 */
#include "vl/ranking/LinkPopularityReport.h"

#include "tests/support/OrvelTest.h"
#include "vl/foundation/clsReporter.h"

using namespace vl;

namespace {

class LinkPopularityReportTest : public orvel::test::OrvelTest {};

} // namespace

TEST_F(LinkPopularityReportTest, TheTableHasAHeaderRowAndOneRowPerDomain) {
    const QString table = LinkPopularityReport::ResultTable(
        {"Domain", "Finder", "Other"}, {{"www.bakery.example", "1,234", ""}, {"127.0.0.1:8080", "", "7"}});
    EXPECT_EQ(table, "<table border=1 cellspacing=1><tr>\r\n"
                     "<td align=center>Domain</td>\r\n"
                     "<td align=center>Finder</td>\r\n"
                     "<td align=center>Other</td>\r\n"
                     "</tr>"
                     "<tr><td><a href=\"http://www.bakery.example\">www.bakery.example</a></td>"
                     "<td align=center>1,234&nbsp;</td><td align=center>&nbsp;</td></td></tr>\r\n"
                     "<tr><td><a href=\"http://127.0.0.1:8080\">127.0.0.1:8080</a></td>"
                     "<td align=center>&nbsp;</td><td align=center>7&nbsp;</td></td></tr>\r\n"
                     "</table>");
    EXPECT_EQ(LinkPopularityReport::ResultTable({"Domain"}, {}),
              "<table border=1 cellspacing=1><tr>\r\n<td align=center>Domain</td>\r\n</tr></table>");
    // An address that brings its own scheme is linked unchanged.
    EXPECT_EQ(LinkPopularityReport::ResultTable({"Domain"}, {{"https://a.example/x"}}),
              "<table border=1 cellspacing=1><tr>\r\n<td align=center>Domain</td>\r\n</tr>"
              "<tr><td><a href=\"https://a.example/x\">https://a.example/x</a></td></td></tr>\r\n</table>");
}

// The report is written in UTF-8 and says so: in its head, or instead of a charset its template names.
TEST_F(LinkPopularityReportTest, TheReportDeclaresUtf8) {
    const clsReporter reporter;
    const QString meta = "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">";
    // One case for each way to declare the charset: put in right after an existing head tag,
    // written over the charset already named, or placed in a head made for a template that has
    // none.
    const struct {
        const char* templ;
        QString page;
    } cases[] = {
        {"<html><HEAD><title>[Date]</title></head><body>[Results]</body></html>",
         "<html><HEAD>\r\n" + meta + "<title>d</title></head><body>T</body></html>"},
        {"<html><head><meta charset=\"iso-8859-1\"></head>[Results]</html>",
         "<html><head><meta charset=\"utf-8\"></head>T</html>"},
        {"<HTML>[Results]</HTML>", "<HTML>\r\n<HEAD>" + meta + "</HEAD>T</HTML>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinkPopularityReport::Fill(c.templ, "T", "d", reporter), c.page) << c.templ;
}

// Domains, engine names and counts come from outside: none of them can open markup or leave the link.
TEST_F(LinkPopularityReportTest, OutsideTextsAreEscaped) {
    const QString table = LinkPopularityReport::ResultTable({"Domain", "<b>Eng</b>"},
                                                            {{"x.example onmouseover='go()'", "<script>1</script>"}});
    // In the link address the blank and the apostrophes become character references, so the text
    // cannot end the attribute or start another. In the visible text they may stand as they are,
    // since they open no markup there.
    EXPECT_EQ(
        table,
        "<table border=1 cellspacing=1><tr>\r\n"
        "<td align=center>Domain</td>\r\n"
        "<td align=center>&lt;b&gt;Eng&lt;/b&gt;</td>\r\n"
        "</tr>"
        "<tr><td><a href=\"http://x.example&#32;onmouseover=&#39;go()&#39;\">x.example onmouseover='go()'</a></td>"
        "<td align=center>&lt;script&gt;1&lt;/script&gt;&nbsp;</td></td></tr>\r\n"
        "</table>");
}

TEST_F(LinkPopularityReportTest, PlaceholdersAreReplacedInAnyCase) {
    clsReporter reporter;
    reporter.setReporterName(QStringLiteral("Ann & Bo"));
    reporter.setReporterEmail(QStringLiteral("ann@bakery.example"));
    reporter.setReporterURL(QStringLiteral("http://bakery.example/?a=1&b=2"));
    reporter.setReporterCompany(QStringLiteral("<Bakery>"));
    const QString page = LinkPopularityReport::Fill(
        "[DATE]|[results]|[RankingDetails]|[CompanyURL]|[reportercompany]|[ReporterEmail]|[ReporterName]|[Date]",
        "<table/>", "15/12/2026", reporter);
    // The reporter's values are escaped, "&" to "&amp;", while the table goes in as markup.
    // [RankingDetails] is replaced by nothing, which leaves the two bars side by side.
    EXPECT_EQ(page, "15/12/2026|<table/>||http://bakery.example/?a=1&amp;b=2|&lt;Bakery&gt;|ann@bakery.example|"
                    "Ann &amp; Bo|15/12/2026");
    // A template without placeholders comes back unchanged: the table is not appended.
    EXPECT_EQ(LinkPopularityReport::Fill("no placeholders", "<table/>", "d", reporter), "no placeholders");
}
