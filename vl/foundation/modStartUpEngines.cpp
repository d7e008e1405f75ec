// Start-up loading of the submission engines ("vl2eng5.dat") and their category sets ("catovs.dat").

#include "platform/Conversion.h"
#include "platform/Folders.h"
#include "platform/RuntimeError.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "vl/foundation/EngineRecordKeys.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modStartUp.h"

#include <QFileInfo>
#include <QStringView>

namespace vl {

namespace {

using platform::RuntimeError;

QString windowsFile(const char* name) {
    return platform::resolveCaseInsensitive(platform::windowsFolder(), QString::fromLatin1(name));
}

bool isLineEnd(QChar c) {
    return c == u'\r' || c == u'\n';
}

// Steps over one line end (CR LF, a lone CR or a lone LF) at `pos`, if there is one.
qsizetype skipLineEnd(QStringView text, qsizetype pos) {
    if (pos < text.size() && text[pos] == u'\r')
        ++pos;
    if (pos < text.size() && text[pos] == u'\n')
        ++pos;
    return pos;
}

// The first character of a text, in capitals; "" for "".
QString firstLetter(const QString& value) {
    return value.left(1).toUpper();
}

// The set a "Category" value names for `engine`; null when it names none.
std::optional<QString> categorySetName(const QString& kind, const clsEngines& engine) {
    if (kind == u"F")
        return QStringLiteral("Free For All Links");
    if (kind == u"G")
        return QStringLiteral("General For All Links");
    if (kind == u"Y" || kind == u"C")
        return engine.Name;
    if (kind == u"N" && engine.EngineType == u"FFA")
        return QStringLiteral("Free For All Links");
    return std::nullopt;
}

void setField(clsEngines& engine, EngineKey key, const QString& value, const CategorySets* categories) {
    if (SetCommonEngineField(engine, key, value))
        return;
    switch (key) {
    case EngineKey::Country: {
        const QString country = platform::Trim(value).toUpper();
        engine.Country = country.isEmpty() || country == u"NN" || country == u"USA" ? QStringLiteral("US") : country;
        break;
    }
    case EngineKey::EngineType: {
        const QString type = value.toUpper();
        engine.EngineType = type == u"FFA" || type == u"DIR" ? type : QStringLiteral("Eng");
        break;
    }
    case EngineKey::Category: {
        engine.Category = value;
        const QString kind = value.toUpper();
        if (const std::optional<QString> set = categorySetName(kind, engine))
            engine.CategoryData = GetCategoryData(*set, categories);
        if (engine.CategoryData.isEmpty() && kind != u"N")
            WriteErrorLog("CategoryData missing. Engine: " + engine.Name);
        break;
    }
    default:
        // Name starts a record and is handled by the reader.
        if (QString* field = EngineTextField(engine, key, false))
            *field = value;
        break;
    }
}

// Hands a finished record on, with the level every engine must have.
void completeRecord(std::optional<clsEngines>& record) {
    if (!record)
        return;
    if (record->SiteLevel < 1)
        record->SiteLevel = 5;
    AddEngineToCol(std::move(*record));
    record.reset();
}

// Adds under the record's name; a name already present keeps its first record.
void addKeepingFirst(clsEngines engine) {
    if (engine.Name.isEmpty())
        return;
    if (!colEngines())
        colEngines().emplace();
    if (colEngines()->contains(engine.Name))
        return;
    const QString key = engine.Name;
    colEngines()->add(std::move(engine), key);
}

} // namespace

QString EngineFilePath() {
    return windowsFile(kEngineFileName);
}

QString CategoryFilePath() {
    return windowsFile(kCategoryFileName);
}

QString GetCategoryData(const QString& setName, const CategorySets* categories) {
    if (!categories || !categories->contains(setName))
        return {};
    return categories->item(setName);
}

std::optional<CategorySets> LoadEngineCategories() {
    const std::optional<QByteArray> bytes = platform::readFileBytes(CategoryFilePath());
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    const QString text = platform::text::decodeFile(*bytes);

    CategorySets sets;
    QString name;
    QString entries;
    bool open = false;
    const auto store = [&] {
        if (!name.isEmpty() && !entries.isEmpty() && !sets.contains(name))
            sets.add(entries, name);
    };

    const QStringView all(text);
    qsizetype pos = 0;
    while (pos < all.size()) {
        qsizetype end = pos;
        while (end < all.size() && !isLineEnd(all[end]))
            ++end;
        const QString line = platform::Trim(all.mid(pos, end - pos));
        pos = skipLineEnd(all, end);

        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.compare(u"END", Qt::CaseInsensitive) == 0)
            break;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            if (close < 0)
                continue;
            store();
            name = line.mid(1, close - 1);
            entries.clear();
            open = true;
        } else if (open && line.contains(u'=')) {
            entries += line;
            entries += u'>';
        }
    }
    store();
    return sets;
}

bool LoadSubmitEngines(const CategorySets* categories) {
    std::optional<clsEngines> record;
    try {
        const std::optional<QByteArray> bytes = platform::readFileBytes(EngineFilePath());
        if (!bytes || bytes->isEmpty())
            return false;
        const QString text = platform::text::decodeFile(*bytes);
        const QStringView all(text);

        // Comma-delimited items: an item ends at a comma or a line end; a quoted item runs to its
        // closing quote (or, when there is none, to the end of its line) and what follows the quote up
        // to the delimiter is dropped.
        qsizetype pos = 0;
        while (pos < all.size()) {
            while (pos < all.size() && (all[pos] == u' ' || all[pos] == u'\t'))
                ++pos;
            if (pos >= all.size())
                break;
            QStringView raw;
            if (all[pos] == u'"') {
                const qsizetype start = pos + 1;
                qsizetype close = start;
                while (close < all.size() && all[close] != u'"' && !isLineEnd(all[close]))
                    ++close;
                raw = all.mid(start, close - start);
                pos = close;
                if (pos < all.size() && all[pos] == u'"')
                    ++pos;
                while (pos < all.size() && all[pos] != u',' && !isLineEnd(all[pos]))
                    ++pos;
            } else {
                const qsizetype start = pos;
                while (pos < all.size() && all[pos] != u',' && !isLineEnd(all[pos]))
                    ++pos;
                raw = all.mid(start, pos - start);
            }
            if (pos < all.size())
                pos = all[pos] == u',' ? pos + 1 : skipLineEnd(all, pos);

            const QString item = platform::Trim(raw);
            if (item.isEmpty() || item.startsWith(u'#'))
                continue;
            const qsizetype equals = item.indexOf(u'=');
            if (equals < 0)
                continue;
            // A blank before "=" stays in the key: "Name =" is no known key.
            const std::optional<EngineKey> found = EngineRecordKey(item.left(equals), EngineFile::EngineData);
            if (!found)
                continue;
            const QString value = platform::Trim(QStringView(item).mid(equals + 1));
            if (*found == EngineKey::Name) {
                completeRecord(record);
                record.emplace();
                record->Name = value;
                continue;
            }
            if (!record)
                throw RuntimeError(platform::errors::ObjectNotSet, QStringLiteral("LoadSubmitEngines"));
            setField(*record, *found, value, categories);
        }
        completeRecord(record);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void AddEngineToCol(clsEngines engine) {
    if (firstLetter(engine.AdultOnlySites) == u"Y")
        return;
    for (const char* refused : {"", "Yahoo", "dmoz"}) {
        if (platform::textEquals(engine.Name, QString::fromLatin1(refused)))
            return;
    }
    try {
        engine.Selected = false;
        const QString parent = engine.Name;
        const QString support = engine.SupportEngines;
        // The stored record is the one whose list is cleared: clear it before it goes in.
        engine.SupportEngines.clear();
        const QString engineType = engine.EngineType;
        const QString country = engine.Country;
        const QString resubmit = engine.Resumitperiod;
        const qint16 siteLevel = engine.SiteLevel;
        addKeepingFirst(std::move(engine));

        if (support.isEmpty())
            return;
        for (const QString& element : support.split(u';')) {
            if (element.isEmpty())
                continue;
            clsEngines child;
            child.Name = platform::Trim(element);
            child.AddURL = parent;
            child.SupportEngines = parent;
            child.EngineType = engineType;
            child.Country = country;
            child.Resumitperiod = resubmit;
            child.SiteLevel = siteLevel;
            addKeepingFirst(std::move(child));
        }
    } catch (const std::exception&) {
        // A record that cannot be added is left out; loading goes on with the next one.
    }
}

} // namespace vl
