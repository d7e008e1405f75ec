#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The optimizer's judging of one page against one keyword phrase: the texts taken from the page, the
// word and phrase counts, the target density bands and every advice text (an HTML fragment) of the
// report. Widget-free; the report (OptimizerReport.h) lays the fragments out.
//
// Page texts placed in a fragment are HTML-escaped; the fixed texts are written exactly as they have
// always read, typos included.
namespace vl {

// The addresses the fixed texts link to: settings with reserved example values by default.
struct OptimizerSettings {
    static constexpr const char* kDefaultKnowledgeBase = "https://www.korrindale.example";
    static constexpr const char* kDefaultRedirectExample = "http://www.another-site.example/";
    // Section and keys in "vl7.ini" (the dealer file of the Windows folder).
    static constexpr const char* kSection = "Optimizer";
    static constexpr const char* kKnowledgeBaseKey = "KnowledgeBase";
    static constexpr const char* kRedirectExampleKey = "RedirectExample";

    // Scheme and host of the knowledge base (followed by paths beginning "/knowledgebase/").
    QString knowledgeBase = QLatin1String(kDefaultKnowledgeBase);
    // The address on another domain in the redirect item's example tag.
    QString redirectExample = QLatin1String(kDefaultRedirectExample);

    // The values of "vl7.ini", the defaults where it has none.
    static OptimizerSettings load();
};

// A target density in percent.
struct DensityBand {
    int Low = 0;
    int High = 0;
    bool operator==(const DensityBand&) const = default;
};

enum class DensityVerdict { TooLow, Right, TooHigh };

// Occurrences of `phrase` in `text`, letters compared without case, non-overlapping from the left;
// 0 for an empty text or phrase. 32-bit: a short phrase on a large page is counted, not refused.
qint32 CountPhrase(const QString& text, const QString& phrase);
// The whole percentage of occurrences / divisor (a half rounds up); 0 when the divisor is below 1.
int DensityPercent(qint64 occurrences, qint64 divisor);
DensityVerdict Judge(int percent, DensityBand band);
DensityBand BodyBandFor(qint64 wordCount);
DensityBand DescriptionBandFor(qint64 characters);
// Pieces when split at every single blank; 0 for an empty text.
qint32 BlankPieces(const QString& text);

// Text typed by the user made safe inside the HTML written: & < > and " escaped.
QString HtmlText(const QString& text);
// Text taken from a page's source: its common entities read, then escaped as HtmlText does, so that
// "&amp;" shows as "&" and a tag shows as text.
QString PageHtml(const QString& text);

// What one run works out of a page. Throws platform::RuntimeError (Overflow) when the keywords tag,
// the description or the title is longer than 32767 characters: their lengths have always been 16-bit.
class PageAnalysis {
public:
    PageAnalysis(const QString& page, const QString& address, const QString& keyword,
                 const OptimizerSettings& settings = {});

    QString Page;
    QString Address;
    QString Keyword;
    QString Title;
    QString KeywordsTag;
    QString Description;
    QString BodyText;
    qint32 WordCount = 0;
    qint16 DescriptionWords = 0;
    DensityBand BodyBand;
    DensityBand DescriptionBand;
    QStringList KeywordItems;

    // The fragments; the keyword ones are "" when Keyword is empty.
    QString keywordItems() const;
    QString densityVerdict() const;
    QString keywordsTagAdvice() const;
    QString descriptionAdvice() const;
    QString titleAdvice() const;
    bool isFrameset() const;
    QString frameWarning() const;
    QString contentAdvice() const;
    // The rows of the two keyword utilisation tables, in the order of the keywords tag's items.
    QString bodyRows() const { return m_bodyRows; }
    QString descriptionRows() const { return m_descriptionRows; }
    QString problemItems() const;

private:
    void makeRows();
    // Whether `needle` occurs in a folded text, letters compared without case.
    static bool has(const QString& folded, const QString& needle);

    OptimizerSettings m_settings;
    // The texts with their letters folded once: a large page is searched many times.
    QString m_foldedPage;
    QString m_foldedBody;
    QString m_bodyRows;
    QString m_descriptionRows;
};

// The frame sources of a frameset page, each made absolute against `address` (the URL box's text).
QStringList GetFramesetURL(const QString& page, const QString& address);

} // namespace vl
