// The engine builder's custom engine files, their merge into the engine data, export and import.

#include "vl/submission/modCustomEngines.h"

#include "platform/Conversion.h"
#include "platform/DateTime.h"
#include "platform/Folders.h"
#include "platform/RuntimeError.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "vl/foundation/EngineRecordKeys.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modStartUp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QStringView>
#include <algorithm>

namespace vl {

namespace {

// Keeps custom search engines as a list sorted by name and stores them in two text files, one with
// the engine records and one with their category sets. Reading runs from bytes to decoded text,
// then category sets, then records that look up their set by name. Saving turns the list back into
// both texts, and merging splices the saved bytes into the program's own engine and category data.
// A list must have loaded completely before it can be saved, and merging saves first. Failures
// come back as a false or empty result, with the reason in an optional error string.
const QString kCrLf = QStringLiteral("\r\n");
const QString kRule = QStringLiteral("# ----------------------------------");
const QString kTitleLine = QStringLiteral("# Customized Engine Data File of Orvel Submission Web Promoter.");

QString windowsFile(const char* name) {
    return platform::resolveCaseInsensitive(platform::windowsFolder(), QString::fromLatin1(name));
}

QString programFile(const char* name) {
    return platform::resolveCaseInsensitive(ProgramFolder(), QString::fromLatin1(name));
}

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// Each header line starts with "#", so both parsers skip it. The rule line directly above the
// title is also how earlierMerge recognises a block merged before, so a changed title or order
// would leave old blocks unrecognised and the next merge would add a second one.
QString header(qsizetype count, QDate date) {
    return kRule + kCrLf + kTitleLine + kCrLf + QStringLiteral("# Copyright (C) Orvel Software. All rights reserved.") +
           kCrLf + QStringLiteral("# Date Update: ") + platform::formatShortDate(date) + kCrLf +
           QStringLiteral("# Number of Engines: ") + QString::number(count) + kCrLf + kRule + kCrLf + kCrLf;
}

// Both parts are needed: a category value starting with "Y" in either case, and data to write. An
// engine marked "Y" without data gets no section in the category file.
bool hasCategorySet(const CustomEngine& engine) {
    return engine.Category.startsWith(u'Y', Qt::CaseInsensitive) && !engine.CategoryData.isEmpty();
}

void setField(CustomEngine& engine, EngineKey key, const QString& value, const QList<CategorySet>& sets) {
    // Keys that SetCommonEngineField accepts end here; the switch sees only those it turns down.
    if (SetCommonEngineField(engine, key, value))
        return;
    switch (key) {
    case EngineKey::Name:
        engine.Name = value;
        break;
    case EngineKey::Country:
        engine.Country = value.toUpper();
        break;
    case EngineKey::EngineType:
        engine.Type = value.toUpper();
        break;
    case EngineKey::Category:
        engine.Category = value;
        // The lookup uses engine.Name, so Name has to be set before Category. The parser opens a
        // record at its Name line, which ensures that order.
        if (value.startsWith(u'Y', Qt::CaseInsensitive))
            engine.CategoryData = getEngineCategoryData(sets, engine.Name);
        break;
    default:
        break; // the file has no other keys
    }
}

// Where a new engine of that name goes: after every name that sorts before it or equal to it.
qsizetype sortedPosition(const QList<CustomEngine>& engines, const QString& name) {
    // The binary search relies on the list already being sorted by the same textCompare. With
    // Alpha, Beta, Beta, Gamma, another Beta gets position 3, after its equals, so records with
    // the same name keep their order of arrival.
    const auto at =
        std::upper_bound(engines.cbegin(), engines.cend(), name,
                         [](const QString& n, const CustomEngine& e) { return platform::textCompare(n, e.Name) < 0; });
    return at - engines.cbegin();
}

// ---- Lines of a byte text (the engine data stays byte for byte as it was) ----------------------------

QByteArray trimmedLine(const QByteArray& text, qsizetype start) {
    // A last line without a line feed runs to the end of the text. Trimming also takes off the CR
    // of a CR LF ending, so callers can compare with plain strings.
    qsizetype end = text.indexOf('\n', start);
    if (end < 0)
        end = text.size();
    return text.mid(start, end - start).trimmed();
}

// The start of the first line at or after `from` (a line start) for which `match` holds; -1 when none.
template <typename Match> qsizetype findLine(const QByteArray& text, qsizetype from, Match match) {
    // The result is an offset into the untrimmed text, so it can be used directly as a cut
    // position. Text that ends in a line feed has no further line after it, because start then
    // equals the size.
    qsizetype start = from;
    while (start < text.size()) {
        if (match(trimmedLine(text, start)))
            return start;
        const qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            break;
        start = end + 1;
    }
    return -1;
}

// Where an earlier merge began: the rule line above the custom files' title line; -1 when none.
qsizetype earlierMerge(const QByteArray& text) {
    const QByteArray title = kTitleLine.toLatin1();
    const qsizetype at =
        findLine(text, 0, [&](const QByteArray& line) { return line.compare(title, Qt::CaseInsensitive) == 0; });
    // This covers both -1, no title found, and 0, where the title is the first line and has no
    // line above it.
    if (at <= 0)
        return at;
    // Byte at - 1 is the line feed ending the line above, so the search for that line's start
    // begins one byte earlier. In "x\nR\nT" the title T is at 4, the search from 2 finds the line
    // feed at 1, and the line above starts at 2. With at == 1 the argument would be -1, which Qt
    // takes as the last character, hence the guard.
    const qsizetype before = at >= 2 ? text.lastIndexOf('\n', at - 2) + 1 : 0;
    return trimmedLine(text, before) == kRule.toLatin1() ? before : at;
}

// `text` with [start, end) replaced by `insert` and CR LF, on a line of its own.
QByteArray spliceIn(const QByteArray& text, qsizetype start, qsizetype end, const QByteArray& insert) {
    QByteArray out = text.left(start);
    // A cut after text without a final line feed gets a line break first, so "a" with "X" inserted
    // at its end becomes "a\r\nX\r\n".
    if (!out.isEmpty() && !out.endsWith('\n'))
        out += "\r\n";
    out += insert;
    out += "\r\n";
    out += text.mid(end);
    return out;
}

std::optional<QByteArray> readExisting(const QString& path, QString* error) {
    // A missing file counts as empty and is no error; nullopt means only that an existing file
    // could not be read. Callers depend on that difference.
    if (!QFileInfo::exists(path))
        return QByteArray();
    QString why;
    std::optional<QByteArray> bytes = platform::readFileBytes(path, &why);
    if (!bytes)
        setError(error, QStringLiteral("Cannot read %1: %2").arg(path, why));
    return bytes;
}

bool writeBytes(const QString& path, const QByteArray& bytes, QString* error) {
    QString why;
    if (platform::writeFileAtomic(path, bytes, &why))
        return true;
    setError(error, QStringLiteral("Cannot write %1: %2").arg(path, why));
    return false;
}

// Reads both custom files at the given paths into engines; false with `error` when it cannot.
bool readCustomFiles(const QString& enginePath, const QString& categoryPath, QList<CustomEngine>& engines,
                     QString* error) {
    const std::optional<QByteArray> engineBytes = readExisting(enginePath, error);
    if (!engineBytes)
        return false;
    // No engine records means an empty list and success, and the category file is then not even
    // read.
    if (engineBytes->isEmpty())
        return true;
    const std::optional<QByteArray> categoryBytes = readExisting(categoryPath, error);
    if (!categoryBytes)
        return false;
    // The sets must be parsed first, because ParseCustomEngines copies each engine's category data
    // out of them while it reads.
    const QList<CategorySet> sets = ParseCustomCategories(platform::text::decodeFile(*categoryBytes));
    return ParseCustomEngines(platform::text::decodeFile(*engineBytes), sets, engines, error);
}

} // namespace

QString CustomEngineFilePath() {
    return windowsFile(kCustomEngineFileName);
}

QString CustomCategoryFilePath() {
    return windowsFile(kCustomCategoryFileName);
}

std::optional<qint16> SiteLevelFromText(const QString& text) {
    // Text that is not numeric and a number that CInt rejects with a RuntimeError give the same
    // nullopt, so the caller has one case to handle.
    if (!platform::IsNumeric(text))
        return std::nullopt;
    try {
        return platform::CInt(text);
    } catch (const platform::RuntimeError&) {
        return std::nullopt;
    }
}

qint32 LimitFromText(const QString& text) {
    // Unlike SiteLevelFromText, a failed conversion is not reported: it becomes a limit of 0.
    try {
        return platform::CLng(platform::Val(text));
    } catch (const platform::RuntimeError&) {
        return 0;
    }
}

QString CustomEngineFileText(const QList<CustomEngine>& engines, QDate date) {
    QString text = header(engines.size(), date);
    const auto line = [&text](const char* key, const QString& value) {
        text += QLatin1String(key) + u'=' + value + kCrLf;
    };
    for (const CustomEngine& e : engines) {
        // Name has to stay the first key of a record: ParseCustomEngines starts a new record at it
        // and ignores keys that come before the first one.
        line("Name", e.Name);
        line("Home", e.Home);
        line("AddURL", e.AddURL);
        line("Country", e.Country);
        line("CountryOnly", e.CountryOnly);
        line("Type", e.Type);
        line("Category", e.Category);
        line("Method", e.Method);
        line("Action", e.Action);
        line("Query", e.Query);
        line("WebType", QString());
        line("Adults", e.Adults);
        line("AdultOnlySites", e.AdultOnlySites);
        line("Language", e.Language);
        line("MaxTitle", QString::number(e.MaxTitle));
        line("MaxKeywords", QString::number(e.MaxKeywords));
        line("MaxDescription", QString::number(e.MaxDescriptions));
        line("SiteLevel", QString::number(e.SiteLevel));
        // The blank lines are for readers only; when the file is parsed, the next Name line or the
        // end of the text closes a record.
        text += kCrLf + kCrLf;
    }
    return text;
}

QString CustomCategoryFileText(const QList<CustomEngine>& engines, QDate date) {
    // The count is of all engines passed in, including those that get no section below.
    QString text = header(engines.size(), date);
    for (const CustomEngine& e : engines) {
        if (!hasCategorySet(e))
            continue;
        text += u'[' + e.Name + u']' + kCrLf;
        // The data holds entries that each end in ">". "A>B>" splits into "A", "B" and an empty
        // last piece, and gives two lines; ParseCustomCategories turns them back into "A>B>".
        const QStringList pieces = e.CategoryData.split(u'>');
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            // The piece after the last ">" is an entry only when something follows that ">".
            if (i + 1 < pieces.size() || !pieces[i].isEmpty())
                text += pieces[i] + kCrLf;
        }
        text += kCrLf + kCrLf;
    }
    return text;
}

QList<CategorySet> ParseCustomCategories(const QString& text) {
    QList<CategorySet> sets;
    for (const QString& raw : platform::splitLines(text)) {
        const QString line = platform::Trim(raw);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // END closes the file's data; whatever follows it is ignored.
        if (line.compare(u"END", Qt::CaseInsensitive) == 0)
            break;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // For "[Abc]" the bracket is at 4, so mid(1, 3) gives "Abc".
            if (close >= 0)
                sets.append(CategorySet{line.mid(1, close - 1), QString()});
            continue;
        }
        // Entries before the first section header belong to no engine and are dropped.
        if (!sets.isEmpty())
            sets.last().Data += line + u'>';
    }
    return sets;
}

QString getEngineCategoryData(const QList<CategorySet>& sets, const QString& engineName) {
    // Searching from the back lets the last section win when a name occurs twice. An engine
    // without a section gets an empty string.
    for (auto set = sets.crbegin(); set != sets.crend(); ++set) {
        if (platform::textEquals(set->Name, engineName))
            return set->Data;
    }
    return {};
}

// Adds to `engines` without clearing it, and does not merge records of the same name. On failure,
// the records completed before the bad line stay in the list, so a caller must not treat the list
// as whole when this returns false.
bool ParseCustomEngines(const QString& text, const QList<CategorySet>& sets, QList<CustomEngine>& engines,
                        QString* error) {
    std::optional<CustomEngine> record;
    const auto finish = [&] {
        if (record)
            engines.insert(sortedPosition(engines, record->Name), *record);
        record.reset();
    };
    int lineNumber = 0;
    for (const QString& raw : platform::splitLines(text)) {
        // Skipped lines count too, so the number in an error message matches the line in the file.
        ++lineNumber;
        const QString line = platform::Trim(raw);
        const qsizetype equals = line.indexOf(u'=');
        if (line.isEmpty() || line.startsWith(u'#') || equals < 0)
            continue;
        const std::optional<EngineKey> key = EngineRecordKey(line.left(equals), EngineFile::CustomEngines);
        if (!key)
            continue;
        if (*key == EngineKey::Name) {
            finish();
            record.emplace();
        } else if (!record) {
            continue; // keys before the first engine mean nothing
        }
        try {
            // The split is at the first "=", so a value may contain more of them: "Query=a=b"
            // gives the value "a=b".
            setField(*record, *key, platform::Trim(QStringView(line).mid(equals + 1)), sets);
        } catch (const platform::RuntimeError& e) {
            setError(error, QStringLiteral("line %1: %2 (%3)").arg(lineNumber).arg(e.description(), line));
            record.reset();
            return false;
        }
    }
    // No Name line follows the last record, so it is added here.
    finish();
    return true;
}

QByteArray MergeEngineData(const QByteArray& engineData, const QByteArray& customEngines) {
    const qsizetype earlier = earlierMerge(engineData);
    // The marker is found without regard to case; it is plain ASCII, so lower case keeps the positions.
    qsizetype end =
        engineData.toLower().indexOf(QByteArray(kEngineDataEndMarker).toLower(), std::max<qsizetype>(earlier, 0));
    if (end < 0)
        end = engineData.size();
    // With an earlier merge at 500 and the marker at 800, bytes 500 to 799 give way to the new
    // block, so repeated merges do not pile up. Without an earlier merge, start and end are both
    // 800 and nothing is removed. Without a marker, the block goes to or runs up to the end of the
    // data.
    return spliceIn(engineData, earlier >= 0 ? earlier : end, end, customEngines);
}

QByteArray MergeCategoryData(const QByteArray& categoryData, const QByteArray& customCategories) {
    const qsizetype earlier = earlierMerge(categoryData);
    // Here END must be a whole line, not just part of one, so an entry such as "Weekend" does not
    // end the data early.
    qsizetype end = findLine(categoryData, earlier >= 0 ? earlier : 0,
                             [](const QByteArray& line) { return line.compare("END", Qt::CaseInsensitive) == 0; });
    if (end < 0)
        end = categoryData.size();
    return spliceIn(categoryData, earlier >= 0 ? earlier : end, end, customCategories);
}

CustomEngines::CustomEngines(Clock clock) : m_clock(std::move(clock)) {
    // saveEngineFile calls the clock without checking it, so an empty one is replaced by the
    // system date.
    if (!m_clock)
        m_clock = [] { return QDate::currentDate(); };
}

bool CustomEngines::loadEngines(QString* error) {
    m_engines.clear();
    m_dirty = false;
    // After a failure the list may hold only some of the records; m_loaded then stays false and
    // keeps saveEngineFile from writing that partial list over the files.
    m_loaded = readCustomFiles(CustomEngineFilePath(), CustomCategoryFilePath(), m_engines, error);
    return m_loaded;
}

int CustomEngines::indexOf(const QString& name) const {
    for (qsizetype i = 0; i < m_engines.size(); ++i) {
        if (platform::textEquals(m_engines[i].Name, name))
            return int(i);
    }
    return -1;
}

// An engine is matched by name alone. Storing one under a changed name therefore adds a second
// entry, and the old one stays until removeEngine takes it out. A new entry moves the indexes
// after it up by one, so callers should go by the returned index.
int CustomEngines::storeEngine(const CustomEngine& engine) {
    m_dirty = true;
    const int at = indexOf(engine.Name);
    if (at >= 0) {
        m_engines[at] = engine;
        return at;
    }
    const qsizetype position = sortedPosition(m_engines, engine.Name);
    m_engines.insert(position, engine);
    return int(position);
}

bool CustomEngines::removeEngine(int index) {
    if (index < 0 || index >= m_engines.size())
        return false;
    m_engines.removeAt(index);
    m_dirty = true;
    return true;
}

bool CustomEngines::saveEngineFile(QString* error) {
    if (!m_loaded) {
        setError(error, QStringLiteral("The custom engine files were not read completely; they are left as they are."));
        return false;
    }
    if (!m_dirty)
        return true;
    const QString enginePath = CustomEngineFilePath();
    const QString categoryPath = CustomCategoryFilePath();
    if (m_engines.isEmpty()) {
        // An empty list is stored as no files at all, not as files with only a header. A file that
        // is already missing is not a failure.
        for (const QString& path : {categoryPath, enginePath}) {
            QFile file(path);
            if (file.exists() && !file.remove()) {
                setError(error, QStringLiteral("Cannot delete %1: %2").arg(path, file.errorString()));
                return false;
            }
        }
        m_dirty = false;
        return true;
    }
    // The date is taken once, so both headers agree even when the save runs across midnight.
    const QDate today = m_clock();
    // The category file goes first; if writing it fails, the engine file is not touched. m_dirty
    // is cleared only after both writes succeed, so a failed save can be tried again.
    if (!writeBytes(categoryPath, platform::text::encode(CustomCategoryFileText(m_engines, today)), error) ||
        !writeBytes(enginePath, platform::text::encode(CustomEngineFileText(m_engines, today)), error))
        return false;
    m_dirty = false;
    return true;
}

bool CustomEngines::mergeEngineFile(QString* error) {
    // The merge below works from the files on disk, so changes in the list have to be saved before
    // it.
    if (!saveEngineFile(error))
        return false;
    const std::optional<QByteArray> engines = readExisting(CustomEngineFilePath(), error);
    if (!engines)
        return false;
    if (!engines->isEmpty()) {
        // Missing engine data reads as empty, and the merge then creates the file with just the
        // custom block.
        const std::optional<QByteArray> data = readExisting(EngineFilePath(), error);
        if (!data || !writeBytes(EngineFilePath(), MergeEngineData(*data, *engines), error))
            return false;
    }
    const std::optional<QByteArray> categories = readExisting(CustomCategoryFilePath(), error);
    if (!categories)
        return false;
    // A category file with only its header is not empty, so merging it still clears out the sets
    // of an earlier merge.
    if (!categories->isEmpty()) {
        const std::optional<QByteArray> data = readExisting(CategoryFilePath(), error);
        if (!data || !writeBytes(CategoryFilePath(), MergeCategoryData(*data, *categories), error))
            return false;
    }
    return true;
}

QString CustomEngines::exportEngineList(QString* error) {
    QString text;
    // The names come from the list in memory, so unsaved changes are included, unlike in
    // exportEngineData, which copies the saved files.
    for (const CustomEngine& engine : m_engines)
        text += engine.Name + kCrLf;
    text += kCrLf;
    const QString path = programFile(kEngineListFileName);
    return writeBytes(path, platform::text::encode(text), error) ? path : QString();
}

bool CustomEngines::exportEngineData(QString* error) {
    const QString enginePath = CustomEngineFilePath();
    const QString categoryPath = CustomCategoryFilePath();
    QString why;
    // Read directly, not through readExisting, so a missing file is not passed off as an empty
    // one. Both files are read before either copy is written.
    const std::optional<QByteArray> engines = platform::readFileBytes(enginePath, &why);
    if (!engines) {
        setError(error, QStringLiteral("Cannot read %1: %2").arg(enginePath, why));
        return false;
    }
    const std::optional<QByteArray> categories = platform::readFileBytes(categoryPath, &why);
    if (!categories) {
        setError(error, QStringLiteral("Cannot read %1: %2").arg(categoryPath, why));
        return false;
    }
    return writeBytes(programFile(kExportedEngineFileName), *engines, error) &&
           writeBytes(programFile(kExportedCategoryFileName), *categories, error);
}

CustomEngines::ImportResult CustomEngines::importEngineData(const QString& folder, QString* error) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        setError(error, QStringLiteral("%1 does not exist.").arg(folder));
        return ImportResult::NotFound;
    }
    QString from = folder;
    from.replace(u'\\', u'/');
    const QString enginePath = platform::resolveCaseInsensitive(from, QString::fromLatin1(kExportedEngineFileName));
    const QString categoryPath = platform::resolveCaseInsensitive(from, QString::fromLatin1(kExportedCategoryFileName));
    QString why;
    const std::optional<QByteArray> engines = platform::readFileBytes(enginePath, &why);
    if (!engines) {
        setError(error, QStringLiteral("Cannot read %1: %2").arg(enginePath, why));
        return ImportResult::Failed;
    }
    const std::optional<QByteArray> categories = platform::readFileBytes(categoryPath, &why);
    if (!categories) {
        setError(error, QStringLiteral("Cannot read %1: %2").arg(categoryPath, why));
        return ImportResult::Failed;
    }
    // Only files that load are taken, so that a bad import cannot leave the builder with files it refuses.
    QList<CustomEngine> imported;
    if (!readCustomFiles(enginePath, categoryPath, imported, error))
        return ImportResult::Failed;
    // The bytes are stored exactly as they came, not rebuilt from the parsed records.
    if (!writeBytes(CustomCategoryFilePath(), *categories, error) ||
        !writeBytes(CustomEngineFilePath(), *engines, error))
        return ImportResult::Failed;
    // Reloading replaces the list in memory, so changes not yet saved are lost with a successful
    // import.
    return loadEngines(error) ? ImportResult::Imported : ImportResult::Failed;
}

} // namespace vl
