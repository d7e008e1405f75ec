/*
 * Loads and saves the link-popularity data: engines and domains come from profile files, the state
 * of each domain from a text file of "key=value" lines. The order of calls matters: the engines
 * come first, since LoadDomains gives every record an empty count per engine, and
 * LoadLinkPopularity then fills only records and counts that already exist. SaveLinkPopularity
 * writes the same records back in the form that LoadLinkPopularity reads.
 */
#include "vl/ranking/LinkPopularityFile.h"

#include "platform/Conversion.h"
#include "platform/ProfileDocument.h"
#include "platform/RuntimeError.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modIni.h"
#include "vl/foundation/modLog.h"

#include <QFileInfo>

#include <limits>

namespace vl {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The leading number of a text rounded to a whole number, 0 when it does not begin with one. Throws
// Overflow outside the 16-bit range.
qint16 leadingInteger(const QString& text) {
    return platform::CInt(platform::Val(text));
}

} // namespace

QString DomainListFile() {
    return GetWindowsFolder() + QStringLiteral("vlsysdmf.dmc");
}

QString LinkPopularityFile() {
    return ProgramFolder() + QStringLiteral("LinkPopularity.dat");
}

RankingEngineCollection LoadLinkPopularityEngines(const QString& engineFile) {
    RankingEngineCollection engines;
    QString name;
    try {
        if (engineFile.isEmpty() || !QFileInfo(engineFile).isFile()) {
            WriteErrorLog(QStringLiteral("frmLinkPopularity_LoadEngineData: ") + QStringLiteral(" - "));
            return engines;
        }
        QString error;
        const platform::ProfileDocument file(engineFile, &error);
        if (!file.isReadable())
            throw platform::RuntimeError(platform::errors::PathFileAccessError, error, {});
        // The list ends at its first empty key: a gap in the numbering ends it.
        for (int a = 1;; ++a) {
            name = ReadIniValue(file, QStringLiteral("LinkPopularity"), QString::number(a));
            if (name.isEmpty())
                break;
            auto e = std::make_shared<clsRankingEngine>();
            e->EngineName = platform::Trim(name);
            // The name just read is also the section that holds the engine's own settings, so the
            // names in the list and the section titles must agree. Call it only after EngineName
            // is set, since it takes the section name from there.
            const auto value = [&](const char* key) {
                return platform::Trim(ReadIniValue(file, e->EngineName, QLatin1String(key)));
            };
            e->EngineKey = value("EngineKey");
            e->URL = value("EngineURL");
            e->PostData = value("PostString");
            e->SubmitMethod = value("SubmitMethod");
            e->beginMatches = value("beginMatches");
            e->endMatches = value("endMatches");
            e->QueryKeyword1 = value("QueryKeyword1");
            e->QueryKeyword2 = value("QueryKeyword2");
            e->LinkPopularity = value("LinkPopularity");
            const QString key = e->EngineName;
            engines.add(std::move(e), key); // a name met twice throws
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmLinkPopularity_LoadEngineData: ") + name + QStringLiteral(" - ") +
                      platform::describe(e));
    }
    return engines;
}

LinkPopularityCollection LoadDomains(const RankingEngineCollection& engines, const QString& domainFile) {
    LinkPopularityCollection domains;
    try {
        const platform::ProfileDocument file(domainFile);
        // A "Last" beyond 16 bits throws here, before the loop, so the list comes back empty and
        // the overflow is logged. Text without a leading number gives 0, and the loop does not
        // run.
        const int last = leadingInteger(ReadIniValue(file, QStringLiteral("Domain"), QStringLiteral("Last")));
        for (int i = 1; i <= last; ++i) {
            // Read whole, as the Domain Manager keeps it: two long entries alike in their beginning are two.
            QString entry =
                file.value(QStringLiteral("Domain"), QString::number(i), QString(), std::numeric_limits<int>::max());
            // Only trailing spaces go; an entry made of spaces alone becomes empty and is skipped.
            // Unlike in the engine list, a gap does not end the reading here, as "Last" sets the
            // end.
            while (entry.endsWith(u' '))
                entry.chop(1);
            if (entry.isEmpty())
                continue;
            auto record = std::make_shared<clsLinkPopularity>();
            record->Domain = entry;
            record->LinkPopularity.emplace();
            // The counts must exist before the state is loaded: LoadLinkPopularity sets a count
            // only where contains finds the engine's name.
            for (const RankingEnginePtr& engine : engines)
                record->LinkPopularity->add(clsField{engine->EngineName, QString()}, engine->EngineName);
            record->Selected = 0;
            record->Online = -1;
            domains.add(std::move(record), entry); // a domain met twice throws
        }
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmLinkPopularity_LoadDomains error: ") + platform::describe(e));
    }
    return domains;
}

void LoadLinkPopularity(LinkPopularityCollection& domains, const QString& path) {
    const QFileInfo info(path);
    // The size is tested before reading, so an oversized file is never taken into memory.
    if (!info.isFile() || info.size() > kMaxLinkPopularityFileBytes)
        return;
    const std::optional<QByteArray> bytes = platform::readFileBytes(path);
    if (!bytes)
        return;
    // The record that the following lines belong to. It is null until a known "Domain" line and
    // again after an unknown one, so the lines of a domain no longer listed do not end up in the
    // domain before it. The pointer stays valid because the loop neither adds nor removes records.
    clsLinkPopularity* current = nullptr;
    for (const QString& raw : platform::splitLines(platform::text::decodeFile(*bytes))) {
        // Caught line by line: a bad number leaves that field as it was, and the next lines still
        // go to the same record.
        try {
            const QString line = platform::Trim(raw);
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            // Splits at the first "=", so a value may hold further ones: "Online=-1" gives the key
            // "Online" and the value "-1".
            const qsizetype equals = line.indexOf(u'=');
            if (equals < 0)
                continue;
            const QString key = platform::Trim(QStringView(line).left(equals));
            const QString value = platform::Trim(QStringView(line).mid(equals + 1));
            if (platform::textEquals(key, u"Domain")) {
                current = domains.contains(value) ? domains.item(value).get() : nullptr;
            } else if (!current) {
                continue;
            } else if (platform::textEquals(key, u"Selected")) {
                current->Selected = leadingInteger(value);
            } else if (platform::textEquals(key, u"Online")) {
                current->Online = leadingInteger(value);
            } else if (current->LinkPopularity && current->LinkPopularity->contains(key)) {
                current->LinkPopularity->item(key).Value = value;
            }
        } catch (const std::exception&) {
            // A line that cannot be read (a number beyond 16 bits) is passed over.
        }
    }
}

bool SaveLinkPopularity(const LinkPopularityCollection& domains, const QString& path, QString* error) {
    try {
        QString text;
        for (const LinkPopularityPtr& record : domains) {
            text += QStringLiteral("Domain=") + record->Domain + kCrLf;
            // LoadLinkPopularity looks for "Selected", so the round trip rests on textEquals
            // ignoring case.
            text += QStringLiteral("selected=") + QString::number(record->Selected) + kCrLf;
            text += QStringLiteral("Online=") + QString::number(record->Online) + kCrLf;
            if (record->LinkPopularity) {
                for (const clsField& field : *record->LinkPopularity)
                    text += field.Name + u'=' + field.Value + kCrLf;
            }
            text += kCrLf;
        }
        QString why;
        // Turned into an exception so that a failed write ends like any other error here: logged,
        // described in error, false returned.
        if (!platform::writeTextFile(path, text, &why))
            throw platform::RuntimeError(platform::errors::PathFileAccessError, why, {});
        return true;
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("frmLinkPopularity_SaveLinkPopularity error: ") + platform::describe(e));
        if (error)
            *error = platform::describe(e);
        return false;
    }
}

} // namespace vl
