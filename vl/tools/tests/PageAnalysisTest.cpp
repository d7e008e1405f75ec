// The optimizer's judging of a page: counts, bands, densities and the advice texts, over generated pages.
#include "vl/tools/PageAnalysis.h"

#include "tests/support/QtPrintTo.h"

#include "platform/RuntimeError.h"

#include <gtest/gtest.h>

using namespace vl;

namespace {

// Builds small HTML pages in memory, runs the analysis over them and compares its counts, density
// bands and advice. Most cases sit on either side of a limit, so that moving the limit by one
// shows. The advice is compared word for word, with its doubled blanks and odd markup, so a change
// of wording has to be made here too. The analysis works in its constructor, and the tests then
// read its fields or ask for texts, in no required order.
const QString kKb = QStringLiteral("https://www.korrindale.example");

// Joins the copies with single blanks and none at the end, so the text has exactly n words; for 0
// it is empty.
QString words(int n, const QString& word = QStringLiteral("lorem")) {
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << word;
    return list.join(u' ');
}

// A page with a title, a keywords tag and a description (each left out when null) and a body.
QString makePage(const QString& title, const QString& keywords, const QString& description, const QString& body) {
    QString page = QStringLiteral("<html><head>");
    // Asks for null, not for empty: QString() leaves the tag out, while "" writes a tag with no
    // content. The tests use both. The values go in unescaped, which lets a test put a "<" into a
    // tag, but a double quote would end the attribute.
    if (!title.isNull())
        page += QStringLiteral("<title>") + title + QStringLiteral("</title>");
    if (!keywords.isNull())
        page += QStringLiteral("<meta name=\"keywords\" content=\"") + keywords + QStringLiteral("\">");
    if (!description.isNull())
        page += QStringLiteral("<meta name=\"description\" content=\"") + description + QStringLiteral("\">");
    return page + QStringLiteral("</head><body><p>") + body + QStringLiteral("</p></body></html>");
}

// Holds the title, the keywords and the description fixed, so that only the body and the keyword
// can change the result.
PageAnalysis analyse(const QString& body, const QString& keyword = {}) {
    return PageAnalysis(makePage("T", "a,b", "d", body), QStringLiteral("http://h.example/"), keyword);
}

// The three notes start with a blank because the word count is put directly before them.
const QString kShortNote = QStringLiteral(" words, which is too short. Search engines will not consider your web page "
                                          "important to be indexed. Please consider to add more text contents to your "
                                          "web page.");
const QString kFineNote = QStringLiteral(" words, which it is fine. For best results, make sure it is descriptive, "
                                         "attractive, containing your important keywords and well describes your web "
                                         "site's purpose.");
const QString kLongNote = QStringLiteral(" words, which may be too long. For best results, please consider to shorten "
                                         "your contents between 500 to 800 words  and well describes your web site's "
                                         "purpose.");

TEST(PageAnalysis, BodyWordCountsGiveBandsNotesAndTheTooLittleTextItem) {
    struct Case {
        int words;
        DensityBand band;
        QString note;
        bool tooLittle;
    };
    // The band and the note have separate limits. Fewer than 300 words give 5 to 10 percent, 300
    // to 800 give 3 to 5, and more give 1 to 3. At 801 words the band has already changed but the
    // note still says fine; at 1001 the note says too long.
    const Case cases[] = {
        {0,
         {5, 10},
         QStringLiteral("<font color=#FF0000>Note: </font>The contents of your web page is 0") + kShortNote,
         true},
        {299,
         {5, 10},
         QStringLiteral("<font color=#FF0000>Note: </font>The contents of your web page is 299") + kShortNote,
         true},
        {300, {3, 5}, QStringLiteral("Note: The contents of your web page is 300") + kFineNote, false},
        {800, {3, 5}, QStringLiteral("Note: The contents of your web page is 800") + kFineNote, false},
        {801, {1, 3}, QStringLiteral("Note: The contents of your web page is 801") + kFineNote, false},
        {1001,
         {1, 3},
         QStringLiteral("<font color=#FF0000>Note: </font>The contents of your web page is 1001") + kLongNote,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        const PageAnalysis a = analyse(words(c.words));
        EXPECT_EQ(a.WordCount, c.words);
        EXPECT_EQ(a.BodyBand, c.band);
        // Other advice comes before the note, so only the end is compared; the line breaks in
        // front fix where the note begins.
        EXPECT_TRUE(a.contentAdvice().endsWith(QStringLiteral("<br><br>") + c.note)) << a.contentAdvice().toStdString();
        // The item goes with the note on too short a text, at 0 and 299 words. A text that is too
        // long is no problem item.
        EXPECT_EQ(a.problemItems().contains(QLatin1String("There is not enough TEXT content")), c.tooLittle);
    }
}

TEST(PageAnalysis, DescriptionLengthsGiveBandsAndAdvice) {
    struct Case {
        int length;
        DensityBand band;
        QString advice;
    };
    // The band changes between 19 and 20 characters and again between 100 and 101, while the
    // advice changes only between 200 and 201. An advice left empty in a case means that the text
    // is not compared there, not that there is none.
    const Case cases[] = {
        {0,
         {20, 30},
         QStringLiteral("No <META> description tag was found in the  <font COLOR=#0000ff>&lt;HEAD&gt;</font>...<font "
                        "COLOR=#0000ff>&lt;/HEAD&gt;</font>> portion. Please make sure to add one before submitting "
                        "your web site. This meta tag will be used by search engine to index your web site.")},
        {19, {20, 30}, {}},
        {20, {10, 20}, {}},
        {100, {10, 20}, {}},
        {101, {5, 10}, {}},
        {200,
         {5, 10},
         QStringLiteral("The description tag is 200 characters, which is fine. Make sure it is attractive, and well "
                        "describes your web site's purpose.")},
        {201,
         {5, 10},
         QStringLiteral("The description is 201 characters, which is more than the permitted length. It should be no "
                        "longer than 200 characters. Otherwise, search engines will use the first 200 characters in "
                        "your description.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // Length 0 passes a null string, so the page has no description tag at all and the advice
        // on a missing tag is expected.
        const PageAnalysis a(makePage("T", "k", c.length ? QString(c.length, u'd') : QString(), "x"), "h", {});
        EXPECT_EQ(a.Description.size(), c.length);
        EXPECT_EQ(a.DescriptionBand, c.band);
        if (!c.advice.isEmpty()) {
            EXPECT_EQ(a.descriptionAdvice(), c.advice);
        }
    }
}

TEST(PageAnalysis, KeywordsTagLengthsGiveTheirAdvice) {
    const QString note = QStringLiteral(" Note that the keywords should be separated with commas rather than spaces.");
    struct Case {
        QString tag;
        QString advice;
    };
    // This text ends with a blank and the note on commas begins with one, so two blanks meet in
    // the last case.
    const QString fine =
        QStringLiteral(" characters, which is fine. For optimal results we suggest a tag sized between "
                       "300 and 500 characters. ");
    // The comma and the letter after it count towards the length: 298 and 2 make 300, which is
    // fine, while 299 brings the advice to add more. 1000 is still fine and 1001 is too long. The
    // last case has the same 300 characters (13 and 287), but with blanks and no comma, and so
    // gets the extra note.
    const Case cases[] = {
        {QString(),
         QStringLiteral("No <META> keywords tag was found in the <font COLOR=#0000ff>&lt;HEAD&gt;</font>...<font "
                        "COLOR=#0000ff>&lt;/HEAD&gt;</font> portion. Please make sure to add one before submitting "
                        "your web site. This meta tag will be used by search engine how to index your web site.")},
        {QString(298, u'k') + QStringLiteral(",k"),
         QStringLiteral("The keywords are 300 characters, which is fine. For optimal results we suggest a tag sized "
                        "between 300 and 500 characters. ")},
        {QString(297, u'k') + QStringLiteral(",k"),
         QStringLiteral("The keywords are 299 characters, which is fine. However, they are less than 35% of the "
                        "permitted length of 1000 characters. For optimal results we suggest a keyword tag sized "
                        "between 300 and 500 characters. Consider adding more keywords to this tag to make the most "
                        "out of it. ")},
        {QString(998, u'k') + QStringLiteral(",k"), QStringLiteral("The keywords are 1000") + fine},
        {QString(999, u'k') + QStringLiteral(",k"),
         QStringLiteral("The keywords are 1001 characters, which is more than the permitted length. They should be no "
                        "longer than 1000 characters. Otherwise, search engines will simply use the words in the "
                        "first 1000 characters.")},
        {QStringLiteral("blue widgets ") + QString(287, u'k'), QStringLiteral("The keywords are 300") + fine + note},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag.size());
        const PageAnalysis a(makePage("T", c.tag, "d", "x"), "h", {});
        EXPECT_EQ(a.keywordsTagAdvice(), c.advice);
    }
}

TEST(PageAnalysis, TitleLengthsAndALeadingBlank) {
    const QString fine = QStringLiteral(" characters, which is fine. For best results, make sure it is descriptive, "
                                        "attractive, containing your important keywords and well describes your web "
                                        "site's purpose.");
    // A title of 100 characters is still fine; the next check goes one over.
    EXPECT_EQ(PageAnalysis(makePage(QString(100, u't'), "k", "d", "x"), "h", {}).titleAdvice(),
              QStringLiteral("The title tag is 100") + fine);
    EXPECT_EQ(PageAnalysis(makePage(QString(101, u't'), "k", "d", "x"), "h", {}).titleAdvice(),
              QStringLiteral("The title is 101 characters, which is more than the permitted length. It should be no "
                             "longer than 100 characters. Otherwise, search engines will use first 100 characters in "
                             "the title."));
    // The leading blank is kept and counted, which makes " Blue" 5 characters long, and it brings
    // the extra note.
    EXPECT_EQ(PageAnalysis(makePage(" Blue", "k", "d", "x"), "h", {}).titleAdvice(),
              QStringLiteral("The title tag is 5") + fine +
                  QStringLiteral(" Note that the title should not start or end with a space or carriage return."));
    EXPECT_EQ(PageAnalysis(makePage(QString(), "k", "d", "x"), "h", {}).titleAdvice(),
              QStringLiteral("No title tag was found in the  <font COLOR=#0000ff>&lt;HEAD&gt;</font>...<font "
                             "COLOR=#0000ff>&lt;/HEAD&gt;</font> portion. This meta tag will be used to display your "
                             "web site title by search engine when index your web site. Do not submit your site "
                             "before it has a title. "));
}

TEST(PageAnalysis, DensitiesRoundHalfUpAndTheRoundedValueDecides) {
    struct Case {
        int hits;
        int total;
        QString verdict;
    };
    const QString suggested = QStringLiteral(" Keyword density 3% to 5 is suggested for the Body Text. You might "
                                             "consider to ");
    // The rounded percentage is what is held against the band: 10 of 400 is 2.5, becomes 3 and
    // passes, though 2.5 lies below the band. 22 of 400 is 5.5, becomes 6 and is too high. The
    // totals stay between 300 and 800 words so that the band is 3 to 5 throughout.
    const Case cases[] = {
        {10, 400, QStringLiteral("3%. Correct keyword density has been used and it is fine.")}, // 2.5 %
        {27, 500, QStringLiteral("5%. Correct keyword density has been used and it is fine.")}, // 5.4 %
        {22, 400, QStringLiteral("6%.") + suggested + QStringLiteral("decrease your keyword count in the Body text.")},
        {4, 400, QStringLiteral("1%.") + suggested + QStringLiteral("increase your keyword count in the Body text.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hits);
        // "art" is found inside "Party", so a hit need not be a whole word. The filler word does
        // not contain it, and the two parts together have exactly the total number of words.
        const PageAnalysis a = analyse(words(c.hits, "Party") + u' ' + words(c.total - c.hits), "art");
        EXPECT_EQ(
            a.densityVerdict(),
            QStringLiteral("<li><b><font FACE=Arial SIZE=2 COLOR=#0000ff>Keyword density in Body Text:</font></b> "
                           "Keyword density of 'art' for Body Text is ") +
                c.verdict + QStringLiteral("<br><br>"));
    }
    // A total of zero gives 0 instead of a division by zero.
    EXPECT_EQ(DensityPercent(1, 0), 0);
    // 2.5 becomes 3; rounding halves to the even number would give 2. The next line, 5.5 to 6,
    // comes out the same either way.
    EXPECT_EQ(DensityPercent(1, 40), 3);
    EXPECT_EQ(DensityPercent(11, 200), 6);
}

TEST(PageAnalysis, PhraseCountsAreNonOverlappingWithoutCaseAnd32Bit) {
    // The search goes on after the end of a match: hits at 0 and 2 make two, where overlapping
    // ones would make three.
    EXPECT_EQ(CountPhrase("aaaa", "aa"), 2);
    EXPECT_EQ(CountPhrase("Party ART", "art"), 2);
    EXPECT_EQ(CountPhrase("", "a"), 0);
    // An empty phrase counts as not found, though it could be said to match at every position.
    EXPECT_EQ(CountPhrase("abc", ""), 0);
    // 100000 is more than a 16-bit count can hold, and the phrase differs from the text in case.
    EXPECT_EQ(CountPhrase(QString(100000, u'a'), "A"), 100000);
    // A one-letter keyword on a large page still gives every fragment.
    const PageAnalysis a = analyse(words(40000, "a"), "a");
    // 40000 hits in 40000 words: both numbers lie above 32767, the top of a signed 16-bit integer.
    EXPECT_TRUE(a.densityVerdict().contains(QLatin1String(" is 100%.")));
}

TEST(PageAnalysis, KeywordItemsSayWhereTheKeywordStands) {
    // The keyword is in the title, inside "Widgets", and is the last word of the body in lower
    // case, behind 200 other words. So the title and the end of the body report it as found, and
    // the keywords, the empty description and the beginning of the body do not.
    const PageAnalysis a(makePage("Blue Widgets", "red, green", "", words(200) + " widget"), "h", "Widget");
    const QString items = a.keywordItems();
    // The whole string is compared, which fixes the order of the five items as well as their
    // wording.
    EXPECT_EQ(items,
              "<li><b><a href=" + kKb +
                  "/knowledgebase/kb/submission/metatag.html#title>Title:</a></b> Your keyword 'Widget' is included in "
                  "the title, which is fine.<br><br>"
                  "<li><b><a href=" +
                  kKb +
                  "/knowledgebase/kb/submission/metatag.html#keyword>Keyword Meta Tag:</a></b> Your keyword 'Widget' "
                  "is <b>NOT</b> found in the Keyword meta tag, you might consider to add this keyword to the Keyword "
                  "meta tag.<br><br>"
                  "<li><b><a href=" +
                  kKb +
                  "/knowledgebase/kb/submission/metatag.html#description>Description Meta Tag:</a></b> Your keyword "
                  "'Widget' is <b>NOT</b> found in the Description meta tag, you might consider to add this keyword "
                  "to the Description meta tag.<br><br>"
                  "<li><b><a href=" +
                  kKb +
                  "/knowledgebase/kb/submission/metatag.html>Beginning of Body Text:</a></b> Your keyword 'Widget' is "
                  "<b>NOT</b> found at the Beginning of Body Text, you might consider to add this keyword to the first "
                  "paragraph of the Body text, normally within first 100 words of the Body text.<br><br>"
                  "<li><b><a href=" +
                  kKb +
                  "/knowledgebase/kb/submission/metatag.html>End of Body Text:</a></b> Your keyword 'Widget' is found "
                  "at the end of Body Text, which is fine. <br><br>");
    // Without a keyword there is nothing to look for, and the result is empty.
    EXPECT_EQ(PageAnalysis(makePage("T", "k", "d", "x"), "h", {}).keywordItems(), QString());
    // The keyword is the user's text: escaped where it is written.
    EXPECT_TRUE(PageAnalysis(makePage("T", "k", "d", "x"), "h", "<b>").keywordItems().contains("'&lt;b&gt;'"));
}

TEST(PageAnalysis, KeywordRowsSkipEmptyItemsAndEscapeThePageText) {
    // The keywords split into "art", an empty item, a single blank and "x<y". Only the empty one
    // is skipped, so three rows are expected; the blank keeps its row with a count of 0. "art"
    // occurs in each of the ten words, which gives 10 and 100%.
    const PageAnalysis a(makePage("T", "art,, ,x<y", "", words(10, "party")), "h", {});
    const QString body = a.bodyRows();
    const QString row1 = QStringLiteral("<tr bgcolor=#FFFFFF><td><font FACE=Arial SIZE=2 COLOR=#000000>art</font></td>"
                                        "<td align=center><font FACE=Arial SIZE=2 COLOR=#000000>10</font></td>"
                                        "<td align=center>100%</td>\r\n"
                                        "<td align=center><font FACE=Arial SIZE=3 COLOR=#000000><b>+</b></font>"
                                        "</td></tr>\r\n");
    EXPECT_TRUE(body.startsWith(row1)) << body.toStdString();
    EXPECT_EQ(body.count(QLatin1String("<tr ")), 3);
    EXPECT_TRUE(body.contains(QLatin1String("COLOR=#000000> </font></td><td align=center><font FACE=Arial SIZE=2 "
                                            "COLOR=#000000>0</font>")));
    EXPECT_TRUE(body.contains(QLatin1String(">x&lt;y</font>")));
    // No description: every row 0 matches, "0%" and the minus mark.
    const QString description = a.descriptionRows();
    // An empty description has no words, so the percentage must come out as 0 without a division
    // by zero, in the rows of all three items.
    EXPECT_EQ(description.count(QLatin1String("COLOR=#000000>0</font></td><td align=center>0%</td>\r\n<td "
                                              "align=center><font FACE=Arial SIZE=4 COLOR=#FF0000><b>-</b></font>")),
              3);
    // A page without a keywords tag gives no rows at all.
    EXPECT_TRUE(PageAnalysis(makePage("T", QString(), "d", "x"), "h", {}).bodyRows().isEmpty());
}

TEST(PageAnalysis, ProblemItemsAndFrames) {
    const QString crossLink = QStringLiteral("Your page is not Cross-Linked");
    // The link itself points to "x"; the "http" that settles the matter stands in the text after
    // it. The page on the next line has a link but no "http" anywhere, and gets the item.
    EXPECT_FALSE(PageAnalysis("<body><A HREF=x>y</A> http</body>", "h", {}).problemItems().contains(crossLink));
    EXPECT_TRUE(PageAnalysis("<body><a href=x.html>y</a></body>", "h", {}).problemItems().contains(crossLink));
    // The address decides here, not the page: a .php ending brings the item, and so does a query
    // in the next check.
    EXPECT_TRUE(PageAnalysis("<body>x</body>", "h/p.php", {}).problemItems().contains("NOT in normal .html"));
    EXPECT_TRUE(PageAnalysis("<body>x</body>", "h/p?x", {}).problemItems().contains("NOT in normal .html"));
    const QString redirect =
        PageAnalysis("<head><meta HTTP-EQUIV=\"refresh\" content=\"0\"></head>", "h", {}).problemItems();
    // The tag shown as an example is escaped so that it can be read in the report, while the head
    // tags named before it are expected unescaped.
    EXPECT_TRUE(redirect.contains("Check your codes for the following tags between the <head> and </head>.&lt;META "
                                  "HTTP-EQUIV=&quot;Refresh&quot; "
                                  "CONTENT=&quot;0; URL=http://www.another-site.example/&quot;&gt;his tag redirects"));
    // The check on the start of the text also fixes that this item comes first.
    EXPECT_TRUE(PageAnalysis("<script><JavaScript></script>", "h", {})
                    .problemItems()
                    .startsWith("<li><b><font face=arial COLOR=#ff0000>JavaScript has been used"));

    const PageAnalysis frames("<html><FRAMESET cols=\"1,2\">\n<frame src=\"left.html\">\n<FRAME SRC=/top.html>\n"
                              "<frame name=x></frameset></html>",
                              "http://h.example/dir/index.html", {});
    EXPECT_TRUE(frames.isFrameset());
    EXPECT_TRUE(frames.frameWarning().startsWith("<font face=arial COLOR=#ff0000><blink>Warning:</blink>"));
    EXPECT_TRUE(frames.problemItems().contains("Your web site is a Frame style.</font></b> \r\nMost major"));
    // "left.html" is resolved against the folder of the address, "/top.html" against its host.
    // Quoted and bare sources are both read, in page order, and the frame without a source is left
    // out.
    EXPECT_EQ(GetFramesetURL(frames.Page, frames.Address),
              QStringList({"http://h.example/dir/left.html", "http://h.example/top.html"}));
    // A frameset that holds no frames gives an empty list.
    EXPECT_EQ(GetFramesetURL("<frameset rows=2></frameset>", "http://h.example/"), QStringList());
    EXPECT_TRUE(PageAnalysis("<body>x</body>", "h", {}).frameWarning().isEmpty());
}

TEST(PageAnalysis, OverlongHeadTextsOverflow) {
    try {
        // The constructor itself must throw, so no method is called on the result. A title of
        // 40000 characters is beyond 32767, in contrast to body text, whose counts may go higher.
        PageAnalysis(makePage(QString(40000, u't'), "k", "d", "x"), "h", {});
        // Reached only when nothing was thrown; without it the test would pass in that case.
        FAIL() << "no overflow";
    } catch (const platform::RuntimeError& e) {
        // Checks the error's number too, since another runtime error would also be caught here.
        EXPECT_EQ(e.number(), platform::errors::Overflow);
    }
}

} // namespace
