/*
 * Translates the key text of an engine data line in two steps. EngineRecordKey lowers the text,
 * looks it up in one table shared by the three file kinds and uses a bit mask to refuse keys the
 * given file does not read. EngineTextField then maps an accepted key to the string member it
 * fills, or to null when the caller must convert the value itself. The second step knows nothing
 * of files, so the filtering has to happen in the first.
 */
#include "vl/foundation/EngineRecordKeys.h"

#include "vl/foundation/clsEngines.h"

#include <QHash>
#include <utility>

namespace vl {

namespace {

// Which files read a key.
enum EngineFileMask : unsigned {
    // Each file's bit is 1 shifted by its EngineFile number: EngineData gives 1, CustomEngines 2,
    // ManualEngines 4, so the pair below is 3 and all three are 7. EngineRecordKey builds the same
    // bit from its `file` argument, so both places must keep the same shift.
    kInEngineData = 1u << int(EngineFile::EngineData),
    kInCustomEngines = 1u << int(EngineFile::CustomEngines),
    kInManualEngines = 1u << int(EngineFile::ManualEngines),
    kInEngineAndCustom = kInEngineData | kInCustomEngines,
    kInAll = kInEngineData | kInCustomEngines | kInManualEngines,
};

// The mask belongs to the spelling, not to the key: two spellings of one EngineKey have an entry
// each and could be read by different files.
struct EngineKeyEntry {
    EngineKey key;
    unsigned files;
};

// By the key's spelling in lower case. "Desciption" is the manual file's own spelling; "LimitPerDay" and
// "ResumitPeriod" are the engine data's.
const QHash<QString, EngineKeyEntry>& engineKeyTable() {
    // Built on the first call and kept until the program ends, so references to it stay valid. The
    // spellings must be in lower case here, because the lookup lowers its text first and an entry
    // with a capital would never be found.
    static const QHash<QString, EngineKeyEntry> table = {
        {QStringLiteral("name"), {EngineKey::Name, kInAll}},
        {QStringLiteral("home"), {EngineKey::Home, kInAll}},
        {QStringLiteral("addurl"), {EngineKey::AddURL, kInAll}},
        {QStringLiteral("country"), {EngineKey::Country, kInEngineAndCustom}},
        {QStringLiteral("countryonly"), {EngineKey::CountryOnly, kInEngineAndCustom}},
        {QStringLiteral("type"), {EngineKey::EngineType, kInAll}},
        {QStringLiteral("enginetype"), {EngineKey::EngineType, kInAll}},
        {QStringLiteral("category"), {EngineKey::Category, kInEngineAndCustom}},
        {QStringLiteral("categorytype"), {EngineKey::Category, kInEngineAndCustom}},
        {QStringLiteral("method"), {EngineKey::Method, kInEngineAndCustom}},
        {QStringLiteral("action"), {EngineKey::Action, kInEngineAndCustom}},
        {QStringLiteral("query"), {EngineKey::Query, kInEngineAndCustom}},
        {QStringLiteral("adultonlysites"), {EngineKey::AdultOnlySites, kInEngineAndCustom}},
        {QStringLiteral("adultonlysite"), {EngineKey::AdultOnlySites, kInEngineAndCustom}},
        {QStringLiteral("adults"), {EngineKey::Adults, kInEngineAndCustom}},
        {QStringLiteral("adult"), {EngineKey::Adults, kInEngineAndCustom}},
        {QStringLiteral("adultsite"), {EngineKey::Adults, kInEngineAndCustom}},
        {QStringLiteral("adultsites"), {EngineKey::Adults, kInEngineAndCustom}},
        {QStringLiteral("language"), {EngineKey::Language, kInEngineAndCustom}},
        {QStringLiteral("maxtitle"), {EngineKey::MaxTitle, kInEngineAndCustom}},
        {QStringLiteral("maxkeywords"), {EngineKey::MaxKeywords, kInEngineAndCustom}},
        {QStringLiteral("maxkeyword"), {EngineKey::MaxKeywords, kInEngineAndCustom}},
        {QStringLiteral("maxdescription"), {EngineKey::MaxDescriptions, kInEngineAndCustom}},
        {QStringLiteral("maxdescr"), {EngineKey::MaxDescriptions, kInEngineAndCustom}},
        {QStringLiteral("sitelevel"), {EngineKey::SiteLevel, kInEngineAndCustom}},
        {QStringLiteral("subtype"), {EngineKey::SubType, kInEngineData}},
        {QStringLiteral("limitperday"), {EngineKey::LimitPerDay, kInEngineData}},
        {QStringLiteral("resumitperiod"), {EngineKey::ResubmitPeriod, kInEngineData}},
        {QStringLiteral("supportengines"), {EngineKey::SupportEngines, kInEngineData | kInManualEngines}},
        {QStringLiteral("loginurl"), {EngineKey::LoginURL, kInManualEngines}},
        {QStringLiteral("submittips"), {EngineKey::SubmitTips, kInManualEngines}},
        {QStringLiteral("desciption"), {EngineKey::Description, kInManualEngines}},
        {QStringLiteral("basiccost"), {EngineKey::BasicCost, kInManualEngines}},
    };
    return table;
}

} // namespace

// A spelling the table lacks and one that this file does not read give the same nullopt. For
// example "LoginURL" is found with mask 4; for EngineData the bit is 1, 4 & 1 is 0, and the key is
// refused.
std::optional<EngineKey> EngineRecordKey(QString keyText, EngineFile file) {
    const QHash<QString, EngineKeyEntry>& table = engineKeyTable();
    // Taking `keyText` by value and moving it lets toLower reuse its buffer. Nothing is trimmed,
    // so a key with a blank before it is not found.
    const auto found = table.constFind(std::move(keyText).toLower());
    // The test for the end must stay first, since the mask is read through the iterator.
    if (found == table.cend() || !(found->files & (1u << int(file))))
        return std::nullopt;
    return found->key;
}

// The pointer leads into `engine` itself, so it holds only as long as that record does, and the
// caller must test it for null before writing.
QString* EngineTextField(clsEngines& engine, EngineKey key, bool typeAsWritten) {
    switch (key) {
    case EngineKey::Home:
        return &engine.Home;
    case EngineKey::AddURL:
        return &engine.AddURL;
    case EngineKey::CountryOnly:
        return &engine.CountryOnly;
    case EngineKey::EngineType:
        return typeAsWritten ? &engine.EngineType : nullptr;
    case EngineKey::Method:
        return &engine.Method;
    case EngineKey::Action:
        return &engine.Action;
    case EngineKey::Query:
        return &engine.Query;
    case EngineKey::Language:
        return &engine.Language;
    case EngineKey::SubType:
        return &engine.SubType;
    case EngineKey::LimitPerDay:
        return &engine.Limidperday;
    case EngineKey::ResubmitPeriod:
        return &engine.Resumitperiod;
    case EngineKey::SupportEngines:
        return &engine.SupportEngines;
    case EngineKey::LoginURL:
        return &engine.LoginURL;
    case EngineKey::SubmitTips:
        return &engine.SubmitTips;
    case EngineKey::Description:
        return &engine.Description;
    case EngineKey::BasicCost:
        return &engine.BasicCost;
    // Keys that need a conversion or a rule of their own end here. So does a key newly added to
    // EngineKey, without a compiler warning because of the default, until it gets a case above.
    default:
        return nullptr;
    }
}

} // namespace vl
