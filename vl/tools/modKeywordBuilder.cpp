/*
 * Turns a keyword into an engine query, cuts keywords or links out of the reply, and reads and
 * writes the keyword lists kept on disk. The engine file drives the first half: PopulateEngine
 * lists the engines, GetQueryData builds a request for one, and ReadEngineFileData reads the
 * markers that GetResultOverture or GetResult then needs for the reply text. Keywords found in
 * suggestion replies, page meta tags and list files all pass through KeywordRows::AddListItem,
 * which trims them and drops repeats. The engine and reply functions catch standard exceptions and
 * return whatever they had gathered by then.
 */
#include "vl/tools/modKeywordBuilder.h"

#include "platform/Conversion.h"
#include "platform/RuntimeError.h"
#include "platform/TextFile.h"
#include "vl/foundation/clsConnect.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modHTMLParse.h"
#include "vl/foundation/modIni.h"
#include "vl/foundation/modLog.h"
#include "vl/ranking/ServiceSettings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <exception>

namespace vl::modKeywordBuilder {

namespace {

constexpr auto CI = Qt::CaseInsensitive;
const QString kCrLf = QStringLiteral("\r\n");

using platform::describe;

// The sections of `text` from `pos` on, as a loop of clsConnect::FindSection cuts them, but by position
// so that a long page is read once: each section runs from its start marker (included) to its end
// marker (excluded), trimmed, and the next search begins one character past the end marker. When the
// end marker is missing after a start, `lastOpen` decides whether the rest from that start is one more
// section (the result-page loop) or the scan ends (the suggestion loop).
template <typename Visit>
void forEachSection(const QString& text, const QString& start, const QString& end, bool lastOpen, Visit visit) {
    qsizetype pos = 0;
    const qsizetype size = text.size();
    // Example with markers "<li>" and "</li>" on "<li>a</li> <li>b</li>": s is 0 and e is 5, so
    // the visitor gets "<li>a", and the search goes on at 5 + 5 + 1 = 11, where the second "<li>"
    // begins.
    while (pos < size) {
        const qsizetype s = text.indexOf(start, pos, CI);
        if (s < 0)
            return;
        const qsizetype e = text.indexOf(end, s + start.size(), CI);
        if (e < 0) {
            // The loop only runs while the rest holds both markers somewhere.
            if (lastOpen && text.indexOf(end, pos, CI) >= 0)
                visit(platform::Trim(QStringView(text).mid(s)));
            return;
        }
        // A visitor returns false to end the scan early, as GetPageKeywords does at its first
        // match and GetResult at its cap.
        if (!visit(platform::Trim(QStringView(text).mid(s, e - s))))
            return;
        // The added one also moves the position forward when the markers are empty, so the loop
        // ends for such markers too.
        pos = e + end.size() + 1;
    }
}

QString outerCut(const QString& reply, const EngineMarkers& m) {
    // An engine without both outer markers has its whole reply searched for sections.
    if (m.m_sOuterStart.isEmpty() || m.m_sOuterEnd.isEmpty())
        return reply;
    QString page = reply;
    return clsConnect().FindSection(page, m.m_sOuterStart, m.m_sOuterEnd);
}

QString engineValue(const QString& engineFile, const QString& engine, const char* key) {
    return platform::Trim(ReadIniValue(engineFile, engine, QString::fromLatin1(key)));
}

// The keyword box's text for a URL: trimmed, every blank a "+".
QString urlKeyword(const QString& keywordText) {
    QString keyword = platform::Trim(keywordText);
    keyword.replace(QLatin1Char(' '), QLatin1Char('+'));
    return keyword;
}

// The suggestion query's first part with the setting's scheme and host in place of its own.
QString suggestionAddress(const QString& querySuggest1) {
    // Only the path and query of the engine file's entry survive here. An entry with a host but no
    // path leaves nothing, so the setting's address stands alone; an entry without "://" is taken
    // as a path and given a leading slash if it lacks one.
    const QString address = ServiceSettings::SuggestionServiceAddress();
    QString rest = querySuggest1;
    const qsizetype scheme = rest.indexOf(QStringLiteral("://"));
    if (scheme >= 0) {
        // The search starts past the three characters of "://", because its own slashes would
        // otherwise be taken for the start of the path.
        const qsizetype path = rest.indexOf(QLatin1Char('/'), scheme + 3);
        rest = path >= 0 ? rest.mid(path) : QString();
    }
    if (!rest.isEmpty() && !rest.startsWith(QLatin1Char('/')))
        rest.prepend(QLatin1Char('/'));
    return address + rest;
}

QString fileText(const QString& path) {
    return platform::readTextFile(path);
}

} // namespace

// ReadEngineFileData and GetQueryData both branch on this test, so for one engine name the markers
// and the query are of the same kind.
bool IsSuggestionService(const QString& engine) {
    return platform::textEquals(engine, QString::fromLatin1(kSuggestionEngine));
}

// ---- KeywordRows ------------------------------------------------------------------------------------

bool KeywordRows::contains(const QString& keyword) const {
    // The key must be built exactly as in AddListItem, trimmed and case-folded, or keywords
    // already held would not be found.
    return m_keys.contains(platform::Trim(keyword).toCaseFolded());
}

// Returns false and changes nothing for a blank keyword or one already held. After "Red Shoes"
// with count 120, " red shoes " with count 80 is refused, so the first spelling and the first
// count stay.
bool KeywordRows::AddListItem(const QString& keyword, const QString& count) {
    const QString key = platform::Trim(keyword);
    if (key.isEmpty() || m_keys.contains(key.toCaseFolded()))
        return false;
    m_keys.insert(key.toCaseFolded());
    m_rows.push_back({key, platform::Trim(count)});
    return true;
}

// ---- Engines and queries ----------------------------------------------------------------------------

QStringList PopulateEngine(const QString& engineFile) {
    QStringList engines;
    // Declared outside the try block so that the log line in the handler can name the last value
    // read.
    QString value;
    try {
        if (!QFileInfo::exists(engineFile)) {
            WriteErrorLog(QStringLiteral("frmKeywordBulider_PopulateEngine:  - "));
            return engines;
        }
        const platform::ProfileDocument file(engineFile);
        // The engines are stored under the keys 1, 2, 3 and so on, and the first empty value ends
        // the list: with keys 1, 2 and 4 only two engines are returned.
        for (int n = 1;; ++n) {
            value = ReadIniValue(file, QString::fromLatin1(kEngineListSection), QString::number(n));
            if (value.isEmpty())
                break;
            engines << value;
        }
    } catch (const std::exception& e) {
        WriteErrorLog("frmKeywordBulider_PopulateEngine: " + value + " - " + describe(e));
    }
    return engines;
}

// An empty engine name gives empty markers. The count markers are filled only for the suggestion
// service, since GetResult reads links and has no use for a count.
EngineMarkers ReadEngineFileData(const QString& engineFile, const QString& engine) {
    EngineMarkers m;
    if (engine.isEmpty())
        return m;
    try {
        const platform::ProfileDocument file(engineFile);
        const auto read = [&](const char* key) {
            return platform::Trim(ReadIniValue(file, engine, QString::fromLatin1(key)));
        };
        if (IsSuggestionService(engine)) {
            m.m_sOuterStart = read("SuggestStartString");
            m.m_sOuterEnd = read("SuggestEndString");
            m.m_sSectionStart = read("SuggestSectionStart");
            m.m_sSectionEnd = read("SuggestSectionEnd");
            m.m_sCountStart = read("beginCountSection");
            m.m_sCountEnd = read("endCountSection");
            m.m_sItemStart = read("begineKeywordSection");
            m.m_sItemEnd = read("endKeywordSection");
        } else {
            m.m_sOuterStart = read("ResultStartString");
            m.m_sOuterEnd = read("ResultEndString");
            m.m_sSectionStart = read("Sectionstart");
            m.m_sSectionEnd = read("SectionEnd");
            m.m_sItemStart = read("beginURL");
            m.m_sItemEnd = read("endURL");
        }
    } catch (const std::exception& e) {
        WriteErrorLog("frmKeywordBuilder_ReadEngineFileData error: " + describe(e));
    }
    return m;
}

// Three request shapes leave here: the suggestion query and the ordinary query carry the keyword
// in the URL with "+" for blanks, while a POST carries it in postData.
QueryData GetQueryData(const QString& engineFile, const QString& engine, const QString& keywordText) {
    QueryData q;
    try {
        const QString keyword = urlKeyword(keywordText);
        if (IsSuggestionService(engine)) {
            q.URL = suggestionAddress(engineValue(engineFile, engine, "QuerySuggest1")) + keyword +
                    engineValue(engineFile, engine, "QuerySuggest2");
            q.method = QStringLiteral("Get");
            return q;
        }
        q.method = engineValue(engineFile, engine, "SubmitMethod");
        const QString start =
            engineValue(engineFile, engine, "EngineURL") + engineValue(engineFile, engine, "QueryKeyword1");
        // Whatever is not POST, a missing SubmitMethod included, is built as a URL query with
        // postData left empty.
        if (!platform::textEquals(q.method, u"POST")) {
            q.URL = start + keyword + engineValue(engineFile, engine, "QueryKeyword2");
            return q;
        }
        q.URL = start;
        q.postData = engineValue(engineFile, engine, "PostString");
        // The keyword goes in before blanks are encoded, so its own blanks are covered as well:
        // "q=[KEYWORD]&n=10" with "red shoes" becomes "q=red%20shoes&n=10". For that reason the
        // box's text is used here and not the form with "+".
        q.postData.replace(QStringLiteral("[KEYWORD]"), platform::Trim(keywordText), CI);
        q.postData.replace(QLatin1Char(' '), QStringLiteral("%20"));
    } catch (const std::exception& e) {
        WriteErrorLog("frmKeywordBulider_GetQueryData error: " + describe(e));
    }
    return q;
}

// ---- Reply parsers ------------------------------------------------------------------------------------

void GetResultOverture(const QString& reply, const EngineMarkers& m, KeywordRows& rows) {
    try {
        const QString text = outerCut(reply, m);
        if (text.isEmpty() || m.m_sSectionStart.isEmpty() || m.m_sSectionEnd.isEmpty())
            return;
        const clsConnect connect;
        // An unclosed last section is ignored here, because the flag for the open rest is false.
        forEachSection(text, m.m_sSectionStart, m.m_sSectionEnd, false, [&](const QString& sectionText) {
            QString section = sectionText;
            // Kept as a statement of its own: C++ does not fix the order in which arguments are
            // evaluated, and the count has to be cut before the keyword is searched.
            const QString count =
                connect.RemoveSpace(StripHTML(connect.FindSection(section, m.m_sCountStart, m.m_sCountEnd)));
            // The keyword is looked for after the count.
            rows.AddListItem(connect.GetRankingElement(section, m.m_sItemStart, m.m_sItemEnd), count);
            return true;
        });
    } catch (const std::exception& e) {
        WriteErrorLog("clsKeywordBuilder_GetResultOverture: " + describe(e));
    }
}

// Returns the links in page order, without a test for repeats. Unlike the suggestion parser it
// also takes a last section whose end marker is missing.
QStringList GetResult(const QString& reply, const EngineMarkers& m, const QString& engine) {
    QStringList links;
    try {
        const QString text = outerCut(reply, m);
        if (m.m_sSectionStart.isEmpty() && m.m_sSectionEnd.isEmpty())
            return links;
        const clsConnect connect;
        const QString engineName = platform::Trim(engine);
        forEachSection(text, m.m_sSectionStart, m.m_sSectionEnd, true, [&](const QString& section) {
            if (section.isEmpty())
                return true;
            QString link = connect.GetRankingElement(section, m.m_sItemStart, m.m_sItemEnd);
            // Links that contain the engine's own name are skipped. The name is tested for
            // emptiness first, because every string contains the empty string and all links would
            // be dropped.
            if (!engineName.isEmpty() && link.contains(engineName, CI))
                return true;
            // The test looks for "http" anywhere in the link, not just at its start, and an empty
            // link is left without a prefix.
            if (!link.isEmpty() && !link.contains(QStringLiteral("http"), CI))
                link.prepend(QStringLiteral("http://"));
            link = connect.DecodedHTMLString(link);
            if (IsValidURL(link))
                links << link;
            // A page of thousands of results is not followed past the cap.
            return links.size() < kMaxResultLinks;
        });
    } catch (const std::exception& e) {
        WriteErrorLog("clsKeywordBuilder_GetResult: " + describe(e));
    }
    return links;
}

// Looks at the META tags of the head only and returns the Content of the first one whose NAME is
// "keywords". The result is empty when there is none or when reading fails, and a failure is not
// logged.
QString GetPageKeywords(const QString& page) {
    try {
        const clsConnect connect;
        const QString head = connect.FindSectionA(page, QStringLiteral("<head>"), QStringLiteral("</head>"));
        QString result;
        forEachSection(head, QStringLiteral("<META"), QStringLiteral(">"), false, [&](const QString& tag) {
            if (tag.isEmpty())
                return true;
            // The tag text arrives without its closing ">", since sections exclude the end marker.
            if (!platform::textEquals(connect.FindValue(tag, QStringLiteral("NAME")), u"keywords"))
                return true;
            result = connect.FindValue(tag, QStringLiteral("Content"));
            return false;
        });
        return result;
    } catch (const std::exception&) {
        return QString();
    }
}

// One separator is chosen for each text: a comma if it has one, else a semicolon, else a blank.
// "red shoes, boots" therefore gives "red shoes" and "boots", while "red shoes" alone gives two
// keywords. The rows get an empty count.
void FillKeywordList(const QStringList& pageKeywords, KeywordRows& rows) {
    for (const QString& text : pageKeywords) {
        if (text.isEmpty())
            continue;
        QChar separator = QLatin1Char(' ');
        if (text.contains(QLatin1Char(',')))
            separator = QLatin1Char(',');
        else if (text.contains(QLatin1Char(';')))
            separator = QLatin1Char(';');
        for (const QString& part : text.split(separator, Qt::SkipEmptyParts))
            rows.AddListItem(part, QString());
    }
}

// ---- Files ----------------------------------------------------------------------------------------------

bool IsKeywordFileName(const QString& name) {
    // Two dots in a row are refused anywhere in the name, so it cannot step up to a parent folder.
    if (name.isEmpty() || name.contains(QStringLiteral("..")))
        return false;
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    if (std::any_of(name.begin(), name.end(), [](QChar c) { return forbidden.contains(c) || c.unicode() < 32; }))
        return false;
    // At least one character must not be a dot, which rules out ".", the folder itself.
    return std::any_of(name.begin(), name.end(), [](QChar c) { return c != QLatin1Char('.'); });
}

QString LibraryFolder() {
    return ProgramFolder() + QStringLiteral("KeywordLibrary/");
}

QString BuilderFolder() {
    return ProgramFolder() + QStringLiteral("KeywordBuilder/");
}

QStringList MasterKeywords(const QString& folder) {
    QStringList names;
    const QDir dir(folder);
    if (!dir.exists())
        return names;
    for (const QString& file : dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        // The search starts at 1 so that a file called just ".dat" does not yield an empty name;
        // "shoes.dat" matches at 5 and gives "shoes".
        const qsizetype at = file.indexOf(QStringLiteral(".dat"), 1, CI);
        if (at >= 1)
            names << file.left(at);
    }
    return names;
}

// The semicolon is written even when the count is empty, because ParseKeywordListFile skips lines
// with fewer than two fields.
QString KeywordListFileText(const std::vector<KeywordRow>& rows) {
    QString text;
    for (const KeywordRow& row : rows)
        if (!row.keyword.isEmpty())
            text += row.keyword + QLatin1Char(';') + row.count + kCrLf;
    return text;
}

KeywordRows ParseKeywordListFile(const QString& text) {
    KeywordRows rows;
    for (const QString& line : platform::splitLines(text)) {
        if (line.isEmpty())
            continue;
        // Empty parts are kept by this split, so "boots;" gives "boots" and an empty count and is
        // accepted. Fields after the second are ignored.
        const QStringList fields = line.split(QLatin1Char(';'));
        if (fields.size() < 2 || fields[0].isEmpty())
            continue;
        rows.AddListItem(fields[0], fields[1]);
    }
    return rows;
}

// Every line returned ends in CR LF, the last one too, which is the form ChangeSeparator looks for
// when it turns lines into commas.
QString ReadLibraryKeywords(const QString& path) {
    QString text;
    for (const QString& line : platform::splitLines(fileText(path)))
        if (!line.isEmpty())
            text += line + kCrLf;
    return text;
}

// Adds by reading the whole file and writing it back with the new lines at its end. Keywords the
// file already holds are not filtered out.
bool AppendLibraryKeywords(const QString& path, const QStringList& keywords, QString* error) {
    QString text = fileText(path);
    for (const QString& keyword : keywords)
        text += keyword + kCrLf;
    return platform::writeTextFile(path, text, error);
}

// Index 1 turns line ends into commas and index 0 turns commas into line ends; another index
// returns the text unchanged. The lines "a" and "b", each ended by CR LF, become "a,b,", and index
// 0 restores them.
QString ChangeSeparator(const QString& text, int index) {
    QString result = text;
    if (index == 1)
        result.replace(kCrLf, QStringLiteral(","));
    else if (index == 0)
        result.replace(QLatin1Char(','), kCrLf);
    return result;
}

} // namespace vl::modKeywordBuilder
