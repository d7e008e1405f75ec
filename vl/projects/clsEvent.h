#pragma once

#include "platform/Collection.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

namespace scheduler {

// The last-run date of an event that never ran.
inline const QDate kNeverRun{1900, 1, 1};

// One scheduled event: which URLs the main program submits, from which day and how often.
struct clsEvent {
    QString Name;
    // The URL node keys, "URL/" + web-site name + "/" + URL text, in the order they were added.
    QStringList URL;
    QString Action;
    QDate StartDate;
    // "Daily-<days>", "Weekly-<weekday name>", "Forthnight", "Monthly" or "Quarterly".
    QString Frequency;
    QDate LastLookup;
};

// The scheduler's events keyed by name (without case), in list order. The event dialog edits the
// collection's own objects, hence the shared pointers.
using EventPtr = std::shared_ptr<clsEvent>;
using EventCollection = platform::Collection<EventPtr>;

} // namespace scheduler
