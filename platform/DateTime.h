#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>
#include <optional>

// Dates and times as the forms run time handles them, in the suite's one fixed English locale:
// short date "dd/mm/yyyy", long date "dddd, d mmmm yyyy", long time "h:mm:ss AM/PM", date separator
// "/", English month and day names. Everything that writes a date or reads one back goes through here.
//
// Values are wall-clock local times without time zones: QDateTime(date, time), of which only the date
// and the time of day are read, so a day is always 24 hours and a time that the local zone skips at a
// daylight-saving change is still handled (although QDateTime::isValid() is false for it). Dates run from 1 January 100
// to 31 December 9999. Errors are platform::RuntimeError (5 "Invalid procedure call or argument", 6 "Overflow").
namespace platform {

// 30/12/1899: day 0 of the serial numbering, and the date of a time given alone.
QDate zeroDate();

// English names; month 1..12, weekday 1 (Sunday)..7. Other numbers throw 5.
QString MonthName(int month, bool abbreviate = false);
QString WeekdayName(int weekday, bool abbreviate = false);

// "05/03/2026"
QString formatShortDate(QDate date);
// "Thursday, 5 March 2026"
QString formatLongDate(QDate date);
// "1:05:09 PM"; midnight is "12:00:00 AM".
QString formatLongTime(QTime time);
// Short date, a blank and the long time; the date alone when the time is midnight, the time alone
// when the date is the zero date.
QString formatGeneralDate(const QDateTime& value);

// Formats with a named format ("General Date", "Long Date", "Medium Date", "Short Date", "Long Time",
// "Medium Time", "Short Time"; any case) or a pattern of:
//   d dd ddd dddd    day, two-digit day, day name abbreviated or full; ddddd short date, dddddd long date
//   w ww             weekday number (Sunday 1), week of the year (the week of 1 January is 1)
//   m mm mmm mmmm    month, two-digit month, month name abbreviated or full; m and mm directly after an
//                    hour (literal characters between them aside) are minutes
//   q y yy yyyy      quarter, day of the year, two-digit year, four-digit year
//   h hh n nn s ss   hour, minute, second, one or two digits; hours run 1..12 when the pattern holds
//                    one of AM/PM am/pm A/P a/p AMPM, which print the half of the day
//   c                the general date
//   / :              the date and time separators
//   "text" \x        literal text; every other character stands for itself.
// Letters of the codes may be written in either case. "" gives the general date. A value without a
// valid date and time gives "".
QString formatDate(const QDateTime& value, QStringView pattern);

// Reads a date, a time, or a date followed by a blank and a time. Accepted dates: day/month/year in
// numbers with "/", "-" or "." (the same separator twice); year-month-day when the first number has
// four digits; day, month name, year and month name, day, year with the month name full or in three
// letters in any case, separated by blanks, commas, "/", "-" or "."; a leading day name (followed by a
// comma or a blank) is passed over. Years of one or two digits fall in 1930..2029. Times: h:mm or
// h:mm:ss, 24-hour, or 12-hour followed by AM or PM (any case, blank optional). A time alone stands on
// the zero date; a date alone at midnight. Blanks around the text are allowed. Anything else, and an
// impossible date or time (31/02/2026, 25:00), gives nullopt.
std::optional<QDateTime> CDate(QStringView text);
bool IsDate(QStringView text);

// Adds `number` intervals ("yyyy" years, "q" quarters, "m" months, "y" or "d" or "w" days, "ww" weeks,
// "h" hours, "n" minutes, "s" seconds; any case). `number` is rounded to a whole number as CLng does.
// Adding months or years keeps the day of the month, or takes the month's last day where that day
// does not exist (31/01/2026 + 1 month = 28/02/2026). An unknown interval, an invalid value or a result
// outside the date range throws 5.
QDateTime DateAdd(QStringView interval, double number, const QDateTime& value);

// The number of interval boundaries from `a` to `b` (negative when `b` is earlier): "d" or "y" calendar
// days (23:59 to 00:01 of the next day is 1), "m" months, "q" quarters, "yyyy" years, "h" hours, "n"
// minutes, "s" seconds (any case). An unknown interval throws 5.
qint64 DateDiff(QStringView interval, const QDateTime& a, const QDateTime& b);

// Sunday = 1 .. Saturday = 7.
int Weekday(QDate date);

// The run time's serial number of a date: days since the zero date, the time of day as a fraction
// (for dates before the zero date the fraction still counts forward: -1.25 is 29/12/1899 06:00).
double toSerial(const QDateTime& value);
// The value of a serial number, to the millisecond. Throws 6 outside the date range or for a NaN.
QDateTime fromSerial(double serial);

} // namespace platform
