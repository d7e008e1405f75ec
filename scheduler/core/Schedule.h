#pragma once

#include "vl/projects/clsEvent.h"

#include <QDate>
#include <QString>
#include <optional>

// The schedule rules of an event's frequency. Frequencies are recognised by case-insensitive substring
// tests in the order "Daily", "Weekly", "Forthnight", "Monthly", "Quarterly"; the day count or the
// weekday of "Daily" and "Weekly" is the text after the first "-".
namespace scheduler {

// The day count or weekday of a frequency: the text after its first "-", "" without one.
QString FrequencyArgument(const QString& frequency);

// Sunday 1 .. Saturday 7 for an English weekday name (any case); 0 for anything else.
int WeekdayNumber(const QString& name);

// The next run: the start date for an event that never ran, else the last run plus its interval.
// Throws platform::RuntimeError where the frequency's count is no number or the date leaves the range.
QDate NextRunDate(const clsEvent& event);

// The next run as "dd/mmm/yyyy", or "" after a failure (logged).
QString GetNextRunDate(const clsEvent& event);

// The schedule as the event list shows it ("every Monday Start at: 07/Dec/2026"), or "" after a
// failure (logged).
QString GetDisplaySchedle(const clsEvent& event);

// The last run as the list shows it: empty for an event that never ran.
QString LastRunText(const clsEvent& event);

} // namespace scheduler
