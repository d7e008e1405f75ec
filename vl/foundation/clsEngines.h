#pragma once

#include "platform/Collection.h"

#include <QString>
#include <optional>

namespace vl {

// One search engine or directory a site can be submitted to, as the engine data files describe it.
// A plain record: the loaders and the submission fill and read its fields.
struct clsEngines {
    QString Name;               // the key in colEngines
    QString Home;               // home page
    QString AddURL;             // add-URL page; for a support engine the name of its parent engine
    QString Country;            // country code, upper case
    QString CountryOnly;        // as read
    QString EngineType;         // "FFA", "DIR", "Eng" (manual engines also "PPC", "PPI")
    QString Category;           // category kind: "F", "G", "Y", "C" or "N"
    QString CategoryData;       // the engine's category set: "key=value>" entries
    QString Method;             // "Post" for a form sent by POST; anything else is GET
    QString Action;             // URL of the form action
    QString Query;              // request template with placeholders
    QString AdultOnlySites;     // one upper-case letter; "Y" marks an engine for adult-only sites
    QString Adults;             // one upper-case letter
    QString WebType;            // "key=value" entries separated by "|"
    QString Language;           // as read
    qint32 MaxTitle = 0;        // longest title taken; 0 or less: no limit
    qint32 MaxKeywords = 0;     // longest keyword text; 0 or less: no limit
    qint32 MaxDescriptions = 0; // longest description; 0 or less: no limit
    qint16 SiteLevel = 0;       // the engine's level
    bool Selected = false;      // selection mark of the engine lists
    QString SubType;            // as read
    QString Limidperday;        // as read from "LimitPerDay"
    QString Resumitperiod;      // resubmission period in days, a number as text
    QString SupportEngines;     // after loading: "" for a parent, the parent's name for a support engine
    QString Description;        // manual engines
    QString SubmitTips;         // manual engines
    QString BasicCost;          // manual engines
    QString LoginURL;           // manual engines
};

using EngineCollection = platform::Collection<clsEngines>;

// The program-wide engine collection, keyed by name without regard to case. Absent (nullopt) until
// the first record is accepted; lives until the main window releases it.
std::optional<EngineCollection>& colEngines();

} // namespace vl
