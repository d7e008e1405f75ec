#include "vl/projects/modManualEngines.h"

#include "platform/Conversion.h"
#include "platform/Folders.h"
#include "platform/TextFile.h"
#include "vl/foundation/EngineRecordKeys.h"
#include "vl/foundation/modIni.h"

#include <QHash>
#include <QStringView>

#include <optional>

namespace vl {

namespace {

// Every key of the file but Name (which opens a record and is handled by the reader) fills a text as it stands.
void setField(clsEngines& engine, EngineKey key, const QString& value) {
    if (QString* field = EngineTextField(engine, key, true))
        *field = value;
}

QString editorType(const QString& type) {
    if (type.compare(u"PPC", Qt::CaseInsensitive) == 0 || type.compare(u"PPI", Qt::CaseInsensitive) == 0)
        return type;
    return QStringLiteral("Eng");
}

} // namespace

QString ManualEngineFilePath() {
    return platform::resolveCaseInsensitive(GetWindowsFolder(), QString::fromLatin1(kManualEngineFileName));
}

QList<clsEngines> ReadManualEngines(const QString& path, ManualEngineReader reader) {
    QList<clsEngines> records;
    try {
        bool exists = false;
        const QStringList lines = platform::readTextLines(path, &exists);
        if (!exists)
            return records;

        const bool editor = reader == ManualEngineReader::ProfileEditor;
        QHash<QString, qsizetype> byName;  // case-folded name -> position in `records`
        std::optional<clsEngines> current; // the editor's record being read
        bool typed = false;                // the editor's record had a type line
        qsizetype merged = -1;             // the window's record being read, by position
        const auto finish = [&] {
            if (editor && current && typed) {
                current->EngineType = editorType(current->EngineType);
                byName.insert(current->Name.toCaseFolded(), records.size());
                records.append(std::move(*current));
            }
            current.reset();
            merged = -1;
        };

        for (const QString& raw : lines) {
            const QString line = platform::Trim(raw);
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            const qsizetype equals = line.indexOf(u'=');
            if (equals < 0)
                continue;
            const QStringView keyText = QStringView(line).left(equals);
            const std::optional<EngineKey> found =
                EngineRecordKey(editor ? platform::Trim(keyText) : keyText.toString(), EngineFile::ManualEngines);
            if (!found)
                continue;
            const QString value = platform::Trim(QStringView(line).mid(equals + 1));

            if (*found == EngineKey::Name) {
                finish();
                // A record without a name could never be found again; its lines belong to none.
                if (value.isEmpty())
                    continue;
                const auto known = byName.constFind(value.toCaseFolded());
                if (editor) {
                    // A repeated name is skipped whole, and the records after it still count.
                    if (known == byName.cend()) {
                        current.emplace();
                        current->Name = value;
                        typed = false;
                    }
                } else if (known != byName.cend()) {
                    merged = *known;
                } else {
                    merged = records.size();
                    byName.insert(value.toCaseFolded(), merged);
                    clsEngines engine;
                    engine.Name = value;
                    records.append(std::move(engine));
                }
                continue;
            }
            if (editor && current) {
                if (*found == EngineKey::EngineType)
                    typed = true;
                setField(*current, *found, value);
            } else if (!editor && merged >= 0) {
                setField(records[merged], *found, value);
            }
        }
        finish();
    } catch (const std::exception&) {
        // An unreadable file ends the reading; the records read so far stay.
    }
    return records;
}

} // namespace vl
