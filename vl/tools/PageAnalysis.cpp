/*
 * Examines a page's source for a keyword phrase and turns the findings into pieces of HTML for the
 * report. The PageAnalysis constructor does the heavy work once: it extracts tags and body text,
 * counts words, picks the density bands, keeps copies folded to one letter case and builds the
 * table rows. The const methods afterwards only read that state, so they can be called in
 * whichever order the report needs. A density travels from an occurrence count through
 * DensityPercent to Judge, which compares it with a band. Settings are loaded separately and
 * handed in, and the frame sources are collected by a free function that needs no analysis.
 */
#include "vl/tools/PageAnalysis.h"

#include "platform/RuntimeError.h"
#include "vl/foundation/clsConnect.h"
#include "vl/foundation/modCommon.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modHTMLParse.h"
#include "vl/foundation/modIni.h"
#include "vl/tools/modMetaTag.h"

#include <QStringMatcher>

namespace vl {

namespace {

constexpr Qt::CaseSensitivity CI = Qt::CaseInsensitive;
const QString kCrLf = QStringLiteral("\r\n");

// Lengths that have always been held in 16 bits.
qint16 length16(const QString& text) {
    // 32767 is the largest value of a qint16. One character more would wrap to -32768 in the cast,
    // and the advice methods would then pick the wrong range, so it throws instead.
    if (text.size() > 32767)
        throw platform::RuntimeError(platform::errors::Overflow);
    return static_cast<qint16>(text.size());
}

// Unlike QString::trimmed this removes only the blank itself, so tabs and line breaks at the ends
// stay. A text of nothing but blanks gives an empty one, because `start` runs up to `end`.
QString trimBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == u' ')
        ++start;
    while (end > start && text.at(end - 1) == u' ')
        --end;
    return text.mid(start, end - start);
}

// Stops after an opening apostrophe: the caller has to go on with the escaped keyword and a text
// that begins with the closing one. `anchorPath` must begin with "/", since the loaded base
// address has no slash at its end.
QString kbLink(const OptimizerSettings& settings, const char* anchorPath, const char* caption) {
    return QStringLiteral("<li><b><a href=") + settings.knowledgeBase + QLatin1String(anchorPath) + u'>' +
           QLatin1String(caption) + QStringLiteral("</a></b> Your keyword '");
}

// TooLow leaves the switch and shares the final return, so every path yields a mark. The three
// marks match the signs explained in the legends of the report's tables.
QString mark(DensityVerdict verdict) {
    switch (verdict) {
    case DensityVerdict::Right:
        return QStringLiteral("<font FACE=Arial SIZE=2 COLOR=#0000FF><b>OK</b></font>");
    case DensityVerdict::TooHigh:
        return QStringLiteral("<font FACE=Arial SIZE=3 COLOR=#000000><b>+</b></font>");
    case DensityVerdict::TooLow:
        break;
    }
    return QStringLiteral("<font FACE=Arial SIZE=4 COLOR=#FF0000><b>-</b></font>");
}

QString densityText(int percent) {
    return QString::number(percent) + u'%';
}

} // namespace

// Begins with the values a new OptimizerSettings has and replaces one only if the ini file holds
// something other than white space for it, so a missing or blank entry keeps the default.
OptimizerSettings OptimizerSettings::load() {
    OptimizerSettings settings;
    const QString file = WindowsFolder() + QLatin1String("vl7.ini");
    const QString kb = ReadIniValue(file, QLatin1String(kSection), QLatin1String(kKnowledgeBaseKey)).trimmed();
    const QString example = ReadIniValue(file, QLatin1String(kSection), QLatin1String(kRedirectExampleKey)).trimmed();
    // More than one slash may follow the address, hence the loop: "kb//" becomes "kb". A value of
    // slashes alone ends up empty, where the loop stops because an empty text ends with nothing.
    if (!kb.isEmpty()) {
        settings.knowledgeBase = kb;
        // The fixed paths bring their own "/".
        while (settings.knowledgeBase.endsWith(u'/'))
            settings.knowledgeBase.chop(1);
    }
    if (!example.isEmpty())
        settings.redirectExample = example;
    return settings;
}

namespace {

// Letters folded for comparing without case, one character for one; plain ASCII takes the quick way.
QString fold(const QString& text) {
    // The buffer starts uninitialised, so the loop must write exactly one character for each one
    // read. The equal length also means that a position in the folded copy is the same position in
    // the original, which keywordItems relies on.
    QString out(text.size(), Qt::Uninitialized);
    QChar* to = out.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // In ASCII a small letter lies 32 above its capital: "A" is 65 and "a" is 97. Other ASCII
        // characters are copied as they are.
        if (u < 0x80)
            *to++ = QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
        else
            *to++ = c.toCaseFolded();
    }
    return out;
}

// Occurrences in a text whose letters were already folded; the phrase is folded here.
qint32 countFolded(const QString& foldedText, const QString& phrase) {
    // An empty phrase would match everywhere and move the search on by nothing, so the loop below
    // would never end.
    if (foldedText.isEmpty() || phrase.isEmpty())
        return 0;
    // The search itself is case-sensitive, which works because both sides are folded. A text
    // passed in unfolded would lose its matches on capital letters.
    const QString folded = fold(phrase);
    const QStringMatcher matcher(folded, Qt::CaseSensitive);
    qint32 count = 0;
    qsizetype at = matcher.indexIn(foldedText, 0);
    while (at >= 0) {
        ++count;
        // Continues behind the match, so occurrences do not overlap: "ana" counts once in
        // "banana". Word limits are not looked at, so "car" is also counted in "scar".
        at = matcher.indexIn(foldedText, at + folded.size());
    }
    return count;
}

} // namespace

// Folds the whole text on each call. For several phrases in one text it is cheaper to fold once
// and use countFolded, as makeRows does.
qint32 CountPhrase(const QString& text, const QString& phrase) {
    return countFolded(fold(text), phrase);
}

// With 1 occurrence in 40 words, (200 + 40) / 80 gives 3 for the exact 2.5; with 1 in 201, (200 +
// 201) / 402 gives 0. A divisor below 1, as for an empty body, gives 0 instead of a division by
// zero. The result may exceed 100, because matches inside words count too: 3 in 2 words is 150.
int DensityPercent(qint64 occurrences, qint64 divisor) {
    if (divisor < 1)
        return 0;
    // occurrences * 100 / divisor, a half rounded up, in whole numbers so that 2.5 % is exactly a half.
    return static_cast<int>((occurrences * 200 + divisor) / (2 * divisor));
}

// Both ends of the band count as right: for 3 to 5, the values 3 and 5 pass, 2 is too low and 6
// too high. The percentage is already rounded, so an exact 2.5 arrives as 3 and passes.
DensityVerdict Judge(int percent, DensityBand band) {
    if (percent < band.Low)
        return DensityVerdict::TooLow;
    if (percent > band.High)
        return DensityVerdict::TooHigh;
    return DensityVerdict::Right;
}

// The longer the text, the lower the density asked for. 299 words still get 5 to 10, 300 and 800
// both get 3 to 5, and 801 gets 1 to 3.
DensityBand BodyBandFor(qint64 wordCount) {
    if (wordCount < 300)
        return {5, 10};
    if (wordCount <= 800)
        return {3, 5};
    return {1, 3};
}

// Chosen by the length in characters, while the density judged against it is taken per word. 19
// characters give 20 to 30, 20 and 100 give 10 to 20, and 101 gives 5 to 10.
DensityBand DescriptionBandFor(qint64 characters) {
    if (characters < 20)
        return {20, 30};
    if (characters <= 100)
        return {10, 20};
    return {5, 10};
}

// Counts the pieces between single blanks, the same number a split at u' ' would give. Two blanks
// in a row therefore add an empty piece, so "a  b" counts 3, while words parted by a tab or line
// break count as one. The empty text needs its own answer, or it would count 1.
qint32 BlankPieces(const QString& text) {
    if (text.isEmpty())
        return 0;
    return static_cast<qint32>(text.count(u' ')) + 1;
}

// Takes plain text only: text that is already escaped would be escaped again, so "&lt;" would
// become "&amp;lt;". The apostrophe passes unchanged, so the result belongs in element text or
// between double quotes.
QString HtmlText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Text taken from a page may hold entities already. Decoding before escaping keeps "&amp;" as it
// is; escaping alone would turn it into "&amp;amp;" and show the code to the reader.
QString PageHtml(const QString& text) {
    return HtmlText(modMetaTag::DecodeEntities(text));
}

// The order of the steps matters, since the counts need the extracted texts, the bands need the
// counts, and the rows need all of these. An overlong tag throws from here, so no half-built
// analysis exists.
PageAnalysis::PageAnalysis(const QString& page, const QString& address, const QString& keyword,
                           const OptimizerSettings& settings)
    : Page(page), Address(address), Keyword(keyword), m_settings(settings) {
    retrieveMetaTag(Page, KeywordsTag, Description, Title, BodyText);
    // The return values of these three calls are dropped on purpose: they only check the lengths.
    // Once they pass, the same checks in the advice methods give the same result. The body text
    // has no such limit.
    length16(KeywordsTag);
    length16(Description);
    length16(Title);
    WordCount = BlankPieces(BodyText);
    DescriptionWords = static_cast<qint16>(BlankPieces(Description));
    BodyBand = BodyBandFor(WordCount);
    DescriptionBand = DescriptionBandFor(Description.size());
    // Splitting an empty text gives a list with one empty item, so the test keeps the list truly
    // empty for a page without the tag.
    if (!KeywordsTag.isEmpty())
        KeywordItems = KeywordsTag.split(u',');
    // These copies serve all later searches that ignore case, so the large page is folded only
    // once. They must be renewed if Page or BodyText is ever changed after construction.
    m_foldedPage = fold(Page);
    m_foldedBody = fold(BodyText);
    // Has to come last: it reads the folded body, both word counts and both bands. Run before the
    // folding it would find no matches in the body.
    makeRows();
}

// Folds only the needle, so the first argument must be one of the folded texts or a part of one.
// Needles can then be written in any letter case.
bool PageAnalysis::has(const QString& folded, const QString& needle) {
    return folded.contains(fold(needle));
}

// Writes five list items in a fixed order: title, keywords tag, description, start and end of the
// body. Each looks for the whole phrase as one piece of text, so words that appear separately do
// not count.
QString PageAnalysis::keywordItems() const {
    // An empty phrase is contained in every text, so without this return each item would report it
    // as found.
    if (Keyword.isEmpty())
        return {};
    const QString k = HtmlText(Keyword);
    // The short tag texts are compared as they are, ignoring case; the body goes through the
    // folded copy instead.
    const auto found = [this](const QString& text) { return text.contains(Keyword, CI); };
    const auto inBody = [this](const QString& foldedPart) { return has(foldedPart, Keyword); };
    QString r;
    r += kbLink(m_settings, "/knowledgebase/kb/submission/metatag.html#title", "Title:") + k +
         (found(Title) ? QStringLiteral("' is included in the title, which is fine.")
                       : QStringLiteral("' is <b>NOT</b> included in the title, you might consider to add this "
                                        "keyword to the Title tag.")) +
         QStringLiteral("<br><br>");
    r += kbLink(m_settings, "/knowledgebase/kb/submission/metatag.html#keyword", "Keyword Meta Tag:") + k +
         (found(KeywordsTag) ? QStringLiteral("' is included in the Keyword meta tag, which is fine.")
                             : QStringLiteral("' is <b>NOT</b> found in the Keyword meta tag, you might consider to "
                                              "add this keyword to the Keyword meta tag.")) +
         QStringLiteral("<br><br>");
    r += kbLink(m_settings, "/knowledgebase/kb/submission/metatag.html#description", "Description Meta Tag:") + k +
         (found(Description) ? QStringLiteral("' is included in the Description Meta Tag, which is fine.")
                             : QStringLiteral("' is <b>NOT</b> found in the Description meta tag, you might consider "
                                              "to add this keyword to the Description meta tag.")) +
         QStringLiteral("<br><br>");
    // Looks at the first 500 characters, although the advice speaks of words. A phrase that starts
    // before the limit and ends behind it is not found.
    r += kbLink(m_settings, "/knowledgebase/kb/submission/metatag.html", "Beginning of Body Text:") + k +
         (inBody(m_foldedBody.left(500))
              ? QStringLiteral("' is found at the beginning of Body Text, which is fine. ")
              : QStringLiteral("' is <b>NOT</b> found at the Beginning of Body Text, you might consider to add this "
                               "keyword to the first paragraph of the Body text, normally within first 100 words of "
                               "the Body text.")) +
         QStringLiteral("<br><br>");
    // For a body of 500 characters or fewer this is the same text as in the item above, so both
    // items then agree.
    r += kbLink(m_settings, "/knowledgebase/kb/submission/metatag.html", "End of Body Text:") + k +
         (inBody(m_foldedBody.right(500))
              ? QStringLiteral("' is found at the end of Body Text, which is fine. ")
              : QStringLiteral("' is <b>NOT</b> found at the End of Body Text, you might consider to add this keyword "
                               "to the last paragraph of the Body text, normally within last 100 words of the Body "
                               "text.")) +
         QStringLiteral("<br><br>");
    return r;
}

// Judges the rounded percentage against the band chosen for the body's length. A phrase found 4
// times in 100 words has 4%, below the 5 to 10 for short texts, so the advice is to increase it.
QString PageAnalysis::densityVerdict() const {
    if (Keyword.isEmpty())
        return {};
    const int d = DensityPercent(countFolded(m_foldedBody, Keyword), WordCount);
    QString r = QStringLiteral("<li><b><font FACE=Arial SIZE=2 COLOR=#0000ff>Keyword density in Body Text:</font></b> "
                               "Keyword density of '") +
                HtmlText(Keyword) + QStringLiteral("' for Body Text is ") + densityText(d) + u'.';
    // Ends in the middle of a sentence; the two cases that use it add "increase" or "decrease" and
    // the rest.
    const QString suggested = QStringLiteral(" Keyword density ") + QString::number(BodyBand.Low) + u'%' +
                              QStringLiteral(" to ") + QString::number(BodyBand.High) +
                              QStringLiteral(" is suggested for the Body Text. You might consider to ");
    switch (Judge(d, BodyBand)) {
    case DensityVerdict::Right:
        r += QStringLiteral(" Correct keyword density has been used and it is fine.");
        break;
    case DensityVerdict::TooLow:
        r += suggested + QStringLiteral("increase your keyword count in the Body text.");
        break;
    case DensityVerdict::TooHigh:
        r += suggested + QStringLiteral("decrease your keyword count in the Body text.");
        break;
    }
    return r + QStringLiteral("<br><br>");
}

// The ranges are 0, 1 to 299, 300 to 1000 and above 1000 characters, tested from low to high so
// that each branch needs only its upper limit.
QString PageAnalysis::keywordsTagAdvice() const {
    const int n = length16(KeywordsTag);
    QString r;
    if (n == 0) {
        r = QStringLiteral("No <META> keywords tag was found in the <font COLOR=#0000ff>&lt;HEAD&gt;</font>...<font "
                           "COLOR=#0000ff>&lt;/HEAD&gt;</font> portion. "
                           "Please make sure to add one before submitting your web site. "
                           "This meta tag will be used by search engine how to index your web site.");
    } else if (n < 300) {
        r = QStringLiteral("The keywords are ") + QString::number(n) +
            QStringLiteral(" characters, which is fine. "
                           "However, they are less than 35% of the permitted length of 1000 characters. "
                           "For optimal results we suggest a keyword tag sized between 300 and 500 characters. "
                           "Consider adding more keywords to this tag to make the most out of it. ");
    } else if (n <= 1000) {
        r = QStringLiteral("The keywords are ") + QString::number(n) +
            QStringLiteral(" characters, which is fine. For optimal results we suggest a tag sized between 300 and "
                           "500 characters. ");
    } else {
        r = QStringLiteral("The keywords are ") + QString::number(n) +
            QStringLiteral(" characters, which is more than "
                           "the permitted length. They should be no longer than 1000 characters. Otherwise, "
                           "search engines will simply use the words in the first 1000 characters.");
    }
    // Can follow any of the length texts above. An empty tag is excluded because its text already
    // says that the tag is absent.
    if (!KeywordsTag.isEmpty() && !KeywordsTag.contains(u','))
        r += QStringLiteral(" Note that the keywords should be separated with commas rather than spaces.");
    return r;
}

// A description of exactly 200 characters still counts as fine; 201 is the first that is too long.
// An absent tag and an empty one have the same length, 0, and get the same text.
QString PageAnalysis::descriptionAdvice() const {
    const int n = length16(Description);
    if (n == 0)
        return QStringLiteral("No <META> description tag was found in the  <font COLOR=#0000ff>&lt;HEAD&gt;</font>..."
                              "<font COLOR=#0000ff>&lt;/HEAD&gt;</font>> portion. "
                              "Please make sure to add one before submitting your web site. "
                              "This meta tag will be used by search engine to index your web site.");
    if (n <= 200)
        return QStringLiteral("The description tag is ") + QString::number(n) +
               QStringLiteral(" characters, which is fine. "
                              "Make sure it is attractive, and well describes your web site's purpose.");
    return QStringLiteral("The description is ") + QString::number(n) +
           QStringLiteral(" characters, which is more than "
                          "the permitted length. It should be no longer than 200 characters. Otherwise, "
                          "search engines will use the first 200 characters in your description.");
}

QString PageAnalysis::titleAdvice() const {
    const int n = length16(Title);
    QString r;
    // Three ranges: no title, 1 to 100 characters, and longer. Exactly 100 is still fine.
    if (n == 0) {
        r = QStringLiteral("No title tag was found in the  <font COLOR=#0000ff>&lt;HEAD&gt;</font>...<font "
                           "COLOR=#0000ff>&lt;/HEAD&gt;</font> portion. "
                           "This meta tag will be used to display your web site title "
                           "by search engine when index your web site. "
                           "Do not submit your site before it has a title. ");
    } else if (n <= 100) {
        r = QStringLiteral("The title tag is ") + QString::number(n) +
            QStringLiteral(" characters, which is fine. "
                           "For best results, make sure it is descriptive, attractive, containing your important "
                           "keywords and well describes your web site's purpose.");
    } else {
        r = QStringLiteral("The title is ") + QString::number(n) +
            QStringLiteral(" characters, which is more than "
                           "the permitted length. It should be no longer than 100 characters. Otherwise, "
                           "search engines will use first 100 characters in the title.");
    }
    // The test for an empty title must come first, because at(0) needs at least one character.
    if (!Title.isEmpty() && (Title.at(0) == u' ' || Title.at(0) == u'\r'))
        r += QStringLiteral(" Note that the title should not start or end with a space or carriage return.");
    return r;
}

// A plain search in the source, not a parse, so the tag counts wherever its text appears. The
// report's frame section, the warning and the problem list all ask here and therefore always
// agree.
bool PageAnalysis::isFrameset() const {
    return has(m_foldedPage, QStringLiteral("<frameset"));
}

// Returns an empty text for a page without frames, so the report can append the result without
// asking first.
QString PageAnalysis::frameWarning() const {
    if (!isFrameset())
        return {};
    return QStringLiteral(
        "<font face=arial COLOR=#ff0000><blink>Warning:</blink> Your web site is in a Frame style or there is no "
        "text contents in the body of your web page. "
        "Search engines do not like 'Frame' style web site and your web site will not be indexed. If you would like "
        "your web site to be indexed, "
        "please consider to change your web site style to a normal static HTML format.</font>");
}

QString PageAnalysis::contentAdvice() const {
    QString r = QStringLiteral(
        "Some search engines use the text near the top of a Web page to index your web site, "
        "so make sure you place the most important stuff at the top. Search engines "
        "that do not support <font COLOR=#ff0000>&lt;META&gt;</font> tags will use the first 200 (or 250) "
        "characters for the "
        "site's description, so the first paragraph should describe/sell your service."
        "<br><br>");
    const QString words = QString::number(WordCount);
    // 300 is also a limit in BodyBandFor and problemItems, so the three belong together when it
    // changes. The upper limit here is 1000 and not the 800 of the bands: a page of 900 words is
    // called fine and is judged by 1 to 3%.
    if (WordCount < 300)
        r += QStringLiteral("<font color=#FF0000>Note: </font>The contents of your web page is ") + words +
             QStringLiteral(" words, which is too short. "
                            "Search engines will not consider your web page important to be indexed. Please consider "
                            "to add more text contents to your web page.");
    else if (WordCount <= 1000)
        r += QStringLiteral("Note: The contents of your web page is ") + words +
             QStringLiteral(" words, which it is fine. "
                            "For best results, make sure it is descriptive, attractive, containing your important "
                            "keywords and well describes your web site's purpose.");
    else
        r += QStringLiteral("<font color=#FF0000>Note: </font>The contents of your web page is ") + words +
             QStringLiteral(" words, which may be too long. "
                            "For best results, please consider to shorten your contents between 500 to 800 words  and "
                            "well describes your web site's purpose.");
    return r;
}

// Fills the rows of both tables in one pass, one pair for each item in the order of the tag. It
// appends to the members, so a second call would double the rows.
void PageAnalysis::makeRows() {
    // Letters folded once for all the items: a large page is searched ten times or more.
    const QString& body = m_foldedBody;
    const QString description = fold(Description);
    for (const QString& item : std::as_const(KeywordItems)) {
        // Two commas in a row or one at the end leave an empty item, which gets no row. An item of
        // blanks alone is not empty at this point and does get one.
        if (item.isEmpty())
            continue;
        // In "red, blue" the second item is " blue". With its blank kept, it would not match at
        // the very start of a text or behind a bracket.
        const QString phrase = FlattenLineBreaks(trimBlanks(item));
        // Ends inside the opened cell for the matches, which the lambda below fills and closes.
        // The item is shown as it stood in the tag, while the trimmed phrase is used only for
        // counting.
        const QString lead = QStringLiteral("<tr bgcolor=#FFFFFF>") +
                             QStringLiteral("<td><font FACE=Arial SIZE=2 COLOR=#000000>") + PageHtml(item) +
                             QStringLiteral("</font></td>") +
                             QStringLiteral("<td align=center><font FACE=Arial SIZE=2 COLOR=#000000>");
        // Used for both tables with different figures. With 3 matches in a body of 500 words the
        // density is 1% (0.6 rounded), below 3 to 5, and the mark is "-"; with 2 matches in a
        // description of 12 words and 80 characters it is 17%, within 10 to 20, and the mark is
        // "OK".
        const auto row = [&](qint32 matches, qint64 divisor, DensityBand band) {
            const int d = DensityPercent(matches, divisor);
            return lead + QString::number(matches) + QStringLiteral("</font></td>") +
                   QStringLiteral("<td align=center>") + densityText(d) + QStringLiteral("</td>") + kCrLf +
                   QStringLiteral("<td align=center>") + mark(Judge(d, band)) + QStringLiteral("</td></tr>") + kCrLf;
        };
        m_bodyRows += row(countFolded(body, phrase), WordCount, BodyBand);
        m_descriptionRows += row(countFolded(description, phrase), DescriptionWords, DescriptionBand);
    }
}

// The tests are independent, so a page can collect several items. An empty result means that none
// applied, and ComposeReport then leaves out the section with its heading.
QString PageAnalysis::problemItems() const {
    QString r;
    if (has(m_foldedPage, QStringLiteral("<javascript>")))
        r += QStringLiteral(
            "<li><b><font face=arial COLOR=#ff0000>JavaScript has been used in your web page.</font></b> If your web "
            "site URLs are embedded in JavaScript, "
            "most of the search engines will not recognize and index these pages. If you're serious about "
            "getting your web sites to be indexed by the search engines, please consider changing your web site "
            "style, "
            "either by putting your links in simple HTML format or making alternative TEXT links at the bottom of "
            "your page just for the search engines.</li>");
    if (WordCount < 300)
        r += QStringLiteral(
            "<li><b><font face=arial COLOR=#ff0000>There is not enough TEXT content on your web pages.</font></b> "
            "TEXT contents on your web page is less than 300 words. "
            "If your web site was designed for \"Nice looking\" which means that contains only the Image, "
            "Flash, Java, Image map etc, and there is no actual text information (or just little text) on your web "
            "pages, "
            "your web pages will be ignored by the search engines because search engines will index the web sites, "
            "which contain valuable information. Please put any real useful information in text format to your web "
            "pages.</li>");
    // Left out only when the source holds both pieces, though not necessarily in the same tag; a
    // page whose links are all relative and that has no "http" elsewhere gets the item. The blank
    // in "<a " keeps tags such as "<area" from counting.
    if (!(has(m_foldedPage, QStringLiteral("<a ")) && has(m_foldedPage, QStringLiteral("http"))))
        r += QStringLiteral(
            "<li><b><font face=arial COLOR=#ff0000>Your page is not Cross-Linked or there is no TEXT-LINK in your "
            "page.</font></b> "
            "Not all search engine spiders visit your website from your main index page (index.html). "
            "If you have not linked each of your pages with all your other pages, you stand the risk of having "
            "engines indexing only one or two of your pages. "
            "Just add text links at the bottom of your pages to all your other pages.</li>");
    if (isFrameset())
        r += QStringLiteral("<li><b><font face=arial COLOR=#ff0000>Your web site is a Frame style.</font></b> ") +
             kCrLf +
             QStringLiteral("Most major search engines do not support Frame style of the web sites. "
                            "If you wish your web sites to be indexed by the search engines and get good "
                            "results, please consider changing your web sites to a non-frame style.</li>");
    // Tests the address, not the page, and looks anywhere in it, so ".asp" covers ".aspx" as well
    // and a "?" with any query is enough.
    if (Address.contains(QLatin1String(".php"), CI) || Address.contains(u'?') ||
        Address.contains(QLatin1String(".asp"), CI))
        r += QStringLiteral("<li><b><font face=arial COLOR=#ff0000>Your web site URL is NOT in normal .html or .htm "
                            "format.</font></b> "
                            "If the contents of your web pages are generated at real time by using a script such "
                            "as .cgi, .asp etc rather than a normal .html (or .htm) file, you are taking the risk "
                            "that your web sites may be ignored by the search engines, because search engines want "
                            "to index the web pages where they knew what the information is.</li>");
    // The quotes are part of the text searched for, while letter case does not matter, because
    // has() folds the needle and the page copy is folded already.
    if (has(m_foldedPage, QStringLiteral("http-equiv=\"Refresh\"")))
        r += QStringLiteral("<li><b><font face=arial COLOR=#ff0000>Your web page RE-DIRECTS to other web "
                            "site.</font></b> "
                            "Check your codes for the following tags between the <head> and </head>.") +
             QStringLiteral("&lt;META HTTP-EQUIV=&quot;Refresh&quot; CONTENT=&quot;0; URL=") +
             HtmlText(m_settings.redirectExample) + QStringLiteral("&quot;&gt;") +
             QStringLiteral("his tag redirects your page to another web site. If you have this tag in your code, the "
                            "robots will "
                            "usually completely ignore your website altogether.</li>");
    return r;
}

// Collects the frame addresses in page order, each resolved against `address`; a source named
// twice is listed twice. The search runs on a copy, so the caller's page stays as it is.
QStringList GetFramesetURL(const QString& page, const QString& address) {
    const clsConnect connect;
    QStringList sources;
    QString rest = page;
    // Nothing in the loop body shortens `rest` directly, so the loop ends only because FindSection
    // takes what it has read out of it. Keep that in mind before replacing the call, also because
    // the `continue` below returns straight to this test.
    while (!rest.isEmpty() && rest.contains(QLatin1String("<FRAME"), CI) && rest.contains(u'>')) {
        const QString section = connect.FindSection(rest, QStringLiteral("<FRAME"), QStringLiteral(">"));
        if (section.isEmpty())
            continue;
        // "<FRAME" is also the beginning of "<FRAMESET", so that tag turns up as a section too.
        // Sections for which no SRC value is found add nothing to the list.
        const QString source = connect.FindValue(section, QStringLiteral("SRC"));
        if (!source.isEmpty())
            sources << connect.FormatURL(source, address);
    }
    return sources;
}

} // namespace vl
