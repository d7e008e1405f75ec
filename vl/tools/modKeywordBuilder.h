#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

// The keyword builder's logic without its window: the engine list and queries from the ranking engine
// data file, the two reply parsers, a fetched page's keywords meta tag, the saved list files and the
// keyword library's files. Every scan runs once through its text.
namespace vl::modKeywordBuilder {

// The display name of the suggestion service (compared without case); every other engine is a
// result-page engine.
inline constexpr const char* kSuggestionEngine = "Overture";
// The section of the engine data file that lists the builder's engines.
inline constexpr const char* kEngineListSection = "KeywordBuilder-VL7";
// The most result links one query follows: the harvest's progress runs to 27, the query's two steps
// and one per page.
inline constexpr int kMaxResultLinks = 25;

bool IsSuggestionService(const QString& engine);

// The marker pairs of one engine, read by ReadEngineFileData.
struct EngineMarkers {
    QString m_sOuterStart, m_sOuterEnd;
    QString m_sSectionStart, m_sSectionEnd;
    QString m_sCountStart, m_sCountEnd;
    QString m_sItemStart, m_sItemEnd;
};

// One request of an engine query.
struct QueryData {
    QString URL;
    QString method;
    QString postData;
};

// One row of the keyword list: the keyword is its key (compared without case), the count may be empty.
struct KeywordRow {
    QString keyword;
    QString count;
};

// The keyword list's rows in order, each keyword at most once.
class KeywordRows {
public:
    // Trims both; an empty keyword or one already listed adds nothing. True when a row was added.
    bool AddListItem(const QString& keyword, const QString& count);
    bool contains(const QString& keyword) const;
    const std::vector<KeywordRow>& rows() const { return m_rows; }
    int count() const { return static_cast<int>(m_rows.size()); }

private:
    std::vector<KeywordRow> m_rows;
    QSet<QString> m_keys; // case-folded keywords, so that a long keywords text is taken in linear time
};

// The engines of the list section in key order 1, 2, 3, ... up to the first empty value, as read (not
// trimmed). A missing file gives none and writes the error-log entry.
QStringList PopulateEngine(const QString& engineFile);

// The markers of `engine` (its section), each trimmed; all empty for an empty name.
EngineMarkers ReadEngineFileData(const QString& engineFile, const QString& engine);

// The request for `engine` and the keyword box's text. The suggestion service's address is the
// setting's (ServiceSettings::SuggestionServiceAddress): it takes the place of the scheme and host of
// the engine data's "QuerySuggest1", whose path and query stay.
QueryData GetQueryData(const QString& engineFile, const QString& engine, const QString& keywordText);

// The suggestions of the suggestion service's reply, each with its count, added to `rows`.
void GetResultOverture(const QString& reply, const EngineMarkers& markers, KeywordRows& rows);

// The result links of a result page, in page order, duplicates kept, at most kMaxResultLinks.
QStringList GetResult(const QString& reply, const EngineMarkers& markers, const QString& engine);

// The content of the first keywords META tag in the page's head, or "".
QString GetPageKeywords(const QString& page);

// The keywords texts of the fetched pages, in order, split into rows (at commas, else semicolons,
// else blanks).
void FillKeywordList(const QStringList& pageKeywords, KeywordRows& rows);

// ---- Files ----------------------------------------------------------------------------------------

// A name that may become one file or folder name: not empty, none of \ / : * ? " < > |, no "..", not
// dots only.
bool IsKeywordFileName(const QString& name);

// "<program folder>KeywordLibrary/" and "<program folder>KeywordBuilder/".
QString LibraryFolder();
QString BuilderFolder();

// The master keywords of the library folder: the names of its files that hold ".dat" (any case) after
// their first character, cut before it, sorted without case. None when the folder is missing.
QStringList MasterKeywords(const QString& folder);

// The saved list of an engine and keyword: "<keyword>;<count>" lines, each ended by CR LF; the file
// holds this text followed by one more CR LF. Rows with an empty keyword are left out.
QString KeywordListFileText(const std::vector<KeywordRow>& rows);
// The rows of a saved list's text: empty lines, lines without ";" and lines with an empty keyword are
// skipped; fields after the second are ignored.
KeywordRows ParseKeywordListFile(const QString& text);

// A library file's keywords for the text box: every non-empty line followed by CR LF.
QString ReadLibraryKeywords(const QString& path);
// Appends one line per keyword to a library file, making it when missing. Atomic write.
bool AppendLibraryKeywords(const QString& path, const QStringList& keywords, QString* error = nullptr);
// Index 1 joins the lines with commas, index 0 puts each comma's part on its own line.
QString ChangeSeparator(const QString& text, int index);

} // namespace vl::modKeywordBuilder
