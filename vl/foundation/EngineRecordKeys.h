#pragma once

#include "platform/Conversion.h"

#include <QString>
#include <optional>

// The record keys of the engine data files: the engine data "vl2eng5.dat" (modStartUp.h), the engine
// builder's custom engine file (modCustomEngines.h) and the manual engine data "vl2engm.dat"
// (modManualEngines.h). A "Name" line opens a record, the keys after it fill it. One table serves the
// three, aliases included; each file reads its own share of the keys and passes over the others as it
// passes over any unknown key.
namespace vl {

enum class EngineKey {
    Name,
    Home,
    AddURL,
    Country,
    CountryOnly,
    EngineType,
    Category,
    Method,
    Action,
    Query,
    AdultOnlySites,
    Adults,
    Language,
    MaxTitle,
    MaxKeywords,
    MaxDescriptions,
    SiteLevel,
    SubType,
    LimitPerDay,
    ResubmitPeriod,
    SupportEngines,
    LoginURL,
    SubmitTips,
    Description,
    BasicCost,
};

enum class EngineFile { EngineData, CustomEngines, ManualEngines };

// The key `keyText` (compared without case, blanks and all) stands for in `file`; nullopt for a key that
// file does not read.
std::optional<EngineKey> EngineRecordKey(QString keyText, EngineFile file);

struct clsEngines;

// The text field of an engine record that `key` fills with its value as it stands: the home and add-URL
// pages, the kept texts of the engine data (country list, form, language, sub-type, limits per day and
// resubmission period, support engines) and of the manual engine data (type, login page, tips,
// description, cost). Null for the keys a file reads in its own way (Name, Country, Category, the adult
// marks, the numbers); EngineType only with `typeAsWritten`, as the manual engine data keeps it.
QString* EngineTextField(clsEngines& engine, EngineKey key, bool typeAsWritten);

// Sets a field that the engine data and the custom engine file read the same way: the texts as they
// stand, the adult marks as their first letter in capitals, the limits and the level as numbers
// (a value out of range throws platform::RuntimeError). False, and nothing set, for a key each file
// reads in its own way (Name, Country, EngineType, Category and the keys of one file only).
template <class Record> bool SetCommonEngineField(Record& engine, EngineKey key, const QString& value) {
    switch (key) {
    case EngineKey::Home:
        engine.Home = value;
        return true;
    case EngineKey::AddURL:
        engine.AddURL = value;
        return true;
    case EngineKey::CountryOnly:
        engine.CountryOnly = value;
        return true;
    case EngineKey::Method:
        engine.Method = value;
        return true;
    case EngineKey::Action:
        engine.Action = value;
        return true;
    case EngineKey::Query:
        engine.Query = value;
        return true;
    case EngineKey::AdultOnlySites:
        engine.AdultOnlySites = value.left(1).toUpper();
        return true;
    case EngineKey::Adults:
        engine.Adults = value.left(1).toUpper();
        return true;
    case EngineKey::Language:
        engine.Language = value;
        return true;
    case EngineKey::MaxTitle:
        engine.MaxTitle = platform::CLng(platform::Val(value));
        return true;
    case EngineKey::MaxKeywords:
        engine.MaxKeywords = platform::CLng(platform::Val(value));
        return true;
    case EngineKey::MaxDescriptions:
        engine.MaxDescriptions = platform::CLng(platform::Val(value));
        return true;
    case EngineKey::SiteLevel:
        engine.SiteLevel = platform::CInt(platform::Val(value));
        return true;
    default:
        return false;
    }
}

} // namespace vl
