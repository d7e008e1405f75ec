#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Times are 64-bit counts of 100-nanosecond units since 1 January 1601 of the machine's local clock (not
// UTC); 0 means no time.
namespace lumora {

inline constexpr std::int64_t kTicksPerSecond = 10000000;
inline constexpr std::int64_t kTicksPerMinute = 600000000;
inline constexpr std::int64_t kTicksPerDay = 864000000000;

// A broken-down local date and time.
struct SystemTime {
    int year = 1601;
    int month = 1;     // 1..12
    int dayOfWeek = 1; // 0 Sunday .. 6 Saturday
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
};

std::int64_t Dates_Now();
// 0 when the fields make no valid date and time.
std::int64_t Dates_FromSystemTime(const SystemTime& st);
// The broken-down form of a time (weekday filled in).
SystemTime Dates_ToSystemTime(std::int64_t time);
std::int32_t Dates_ToDays(std::int64_t time);

// Minutes to add to local time to get UTC (east of UTC negative), daylight saving included.
int Dates_GetBias();
// The machine's offset from UTC in minutes, east positive.
std::int32_t Dates_GetUtcOffsetMinutes();

// Pins the clock and the zone (tests); nullopt goes back to the machine's.
void Dates_SetFixedClock(std::optional<std::int64_t> now, std::optional<int> biasMinutes);

// The "Date:" header text: "Sun, 5 Jan 2003 09:05:07 +0100" (the hour in two digits, as the standard asks).
QString Dates_FormatRfc822SystemTime(const SystemTime& st);
QString Dates_FormatRfc822Now();
QString Dates_FormatRfc822FileTime(std::int64_t time);

// Reads a "Date:" header value into the local time of the same instant and the sender's offset from UTC
// in minutes. False when a piece is missing or the numeric zone is out of range (the time may still be
// set); an impossible date gives time 0.
bool Dates_ParseRfc822(const QString& value, std::int64_t& time, std::int32_t& offsetMinutes);

// Date texts: style 0 relative to today ("Today", "Yesterday", a weekday of this week, else the full
// form), 1 "Monday 5-Jan-2004", 2 "Mon 5-Jan-2004", 3 "5-Jan-2004", 4 "Monday 5th January 2004".
QString Dates_FormatListDate(std::int64_t time, int style);
// The same with today taken from `now` (a Dates_Now), for many dates formatted at once.
QString Dates_FormatListDate(std::int64_t time, int style, std::int64_t now);
// "13:05", or "1:05 pm" / "0:30 am" in the 12-hour form; "" for time 0.
QString Dates_FormatClock(std::int64_t time, bool is24Hour);
// "1 hour and 2 minutes", "Immediate", "Unknown".
QString Dates_FormatDuration(std::int64_t start, std::int64_t end);

} // namespace lumora
