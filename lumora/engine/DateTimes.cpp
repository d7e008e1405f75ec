/*
 * Converts between 64-bit tick counts, calendar fields and text: mail header dates in both
 * directions, and the dates, clock times and durations shown to the user. Times are local and
 * count from 1 January 1601, with 0 doubling as "no date", which the formatting functions test
 * for. Everything passes through Dates_FromSystemTime and Dates_ToSystemTime, so range checks live
 * there and the header parser only has to keep its numbers small. The current time and bias come
 * from the system unless Dates_SetFixedClock has put fixed values in their place.
 */
#include "lumora/engine/DateTimes.h"

#include "platform/DateTime.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <limits>

namespace lumora {

namespace {

// When set, these replace the system's clock and bias. Each works by itself, so the time can be
// fixed while the bias stays live.
std::optional<std::int64_t> g_fixedNow;
std::optional<int> g_fixedBias;

// The fixed English names; months 1..12, days 0 (Sunday)..6.
QString shortMonth(int month) {
    return platform::MonthName(month, true);
}
QString longMonth(int month) {
    return platform::MonthName(month);
}
QString shortDay(int dayOfWeek) {
    // The platform call counts days from 1, so Sunday, 0 here, goes in as 1.
    return platform::WeekdayName(dayOfWeek + 1, true);
}
QString longDay(int dayOfWeek) {
    return platform::WeekdayName(dayOfWeek + 1);
}

// A zone a header may name instead of giving digits. Only whole hours fit, and the parser compares
// names with exact case.
struct Zone {
    const char* name;
    int hours;
};
const Zone kZones[] = {{"HST", -10}, {"AKST", -9}, {"PST", -8}, {"AKDT", -8}, {"YST", -8}, {"MST", -7},
                       {"PDT", -7},  {"CST", -6},  {"MDT", -6}, {"EST", -5},  {"CDT", -5}, {"AST", -4},
                       {"EDT", -4},  {"ADT", -3},  {"GMT", 0},  {"UTC", 0},   {"BST", 1},  {"IST", 1},
                       {"CET", 1},   {"CEST", 2},  {"EET", 2},  {"EEST", 3},  {"AEST", 10}};

const qint64 kEpochJulianDay = QDate(1601, 1, 1).toJulianDay();

// The C library's decimal reading: leading blanks, a sign, digits up to the first other character;
// clamped instead of overflowing.
std::int64_t readNumber(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    std::int64_t n = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // Once n reaches the 32-bit maximum, further digits are passed over without being added.
        // The largest value is therefore about ten times that maximum, well within 64 bits. Text
        // without digits reads as 0.
        if (n < std::numeric_limits<std::int32_t>::max())
            n = n * 10 + (text[i].unicode() - u'0');
    }
    return negative ? -n : n;
}

// Cuts a header value into its pieces, one after another.
class Pieces {
public:
    // Only a view is kept, so the text must outlive this object and the pieces it hands out.
    explicit Pieces(QStringView text) : m_text(text) {}
    // Skips a leading day name, as in "Mon, 5 Jan 2004"; without a comma, reading starts at the
    // beginning.
    void startAfterFirstComma() {
        const qsizetype comma = m_text.indexOf(u',');
        if (comma >= 0)
            m_pos = comma + 1;
    }
    // The text up to the next of `stops` (the stop itself is passed over). Without one: false, unless
    // `endAllowed`, when the rest of the text is the piece.
    bool next(QStringView stops, bool endAllowed, QStringView& piece, QChar* stop = nullptr) {
        // Runs of blanks and commas before a piece are swallowed, so double spaces in a header
        // don't produce empty pieces. A colon is not skipped.
        while (m_pos < m_text.size() && (m_text[m_pos] == u' ' || m_text[m_pos] == u','))
            ++m_pos;
        qsizetype end = m_pos;
        while (end < m_text.size() && !stops.contains(m_text[end]))
            ++end;
        if (end == m_text.size() && !endAllowed)
            return false;
        piece = m_text.mid(m_pos, end - m_pos);
        if (stop)
            *stop = end < m_text.size() ? m_text[end] : QChar();
        // At the end of the text the position stays there, so later calls with `endAllowed` give
        // an empty piece and a null stop.
        m_pos = end < m_text.size() ? end + 1 : end;
        return true;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

// A date or time field read from a header, kept small enough that no arithmetic on it overflows.
int clampField(std::int64_t v, std::int64_t max) {
    // Clamping doesn't make a bad field valid: day 150 becomes 99 and a negative one -1, and
    // Dates_FromSystemTime refuses both.
    return int(std::clamp<std::int64_t>(v, -1, max));
}

int monthFromName(QStringView name) {
    for (int i = 0; i < 12; ++i) {
        if (name.compare(shortMonth(i + 1), Qt::CaseInsensitive) == 0 ||
            name.compare(longMonth(i + 1), Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    // No month is numbered 0, so an unknown name makes the whole date invalid later on.
    return 0;
}

QString ordinal(int day) {
    // 11, 12 and 13 take "th" despite their last digit, while 21, 22 and 23 follow the switch
    // below.
    if (day % 100 >= 11 && day % 100 <= 13)
        return QStringLiteral("th");
    switch (day % 10) {
    case 1:
        return QStringLiteral("st");
    case 2:
        return QStringLiteral("nd");
    case 3:
        return QStringLiteral("rd");
    default:
        return QStringLiteral("th");
    }
}

QString twoDigits(int v) {
    return QString::number(v).rightJustified(2, u'0');
}

} // namespace

std::int64_t Dates_FromSystemTime(const SystemTime& st) {
    const QDate date(st.year, st.month, st.day);
    // QDate rejects days such as 30 February; the rest bounds the year and the clock fields. A
    // refused date gives 0, the "no date" value. `dayOfWeek` is not looked at, so callers may
    // leave it unset.
    if (!date.isValid() || st.year < 1601 || st.year > 30827 || st.hour < 0 || st.hour > 23 || st.minute < 0 ||
        st.minute > 59 || st.second < 0 || st.second > 59 || st.milliseconds < 0 || st.milliseconds > 999)
        return 0;
    // A millisecond is 10000 ticks, so one tick is 100 nanoseconds.
    return (date.toJulianDay() - kEpochJulianDay) * kTicksPerDay + st.hour * 3600 * kTicksPerSecond +
           st.minute * kTicksPerMinute + st.second * kTicksPerSecond + st.milliseconds * std::int64_t(10000);
}

SystemTime Dates_ToSystemTime(std::int64_t time) {
    if (time < 0)
        time = 0;
    const std::int64_t days = time / kTicksPerDay;
    std::int64_t rest = time % kTicksPerDay;
    const QDate date = QDate::fromJulianDay(kEpochJulianDay + days);
    SystemTime st;
    st.year = date.year();
    st.month = date.month();
    st.day = date.day();
    // QDate counts Monday as 1 to Sunday as 7; the remainder turns Sunday into 0 and leaves the
    // others alone.
    st.dayOfWeek = date.dayOfWeek() % 7;
    st.hour = int(rest / (3600 * kTicksPerSecond));
    rest %= 3600 * kTicksPerSecond;
    st.minute = int(rest / kTicksPerMinute);
    rest %= kTicksPerMinute;
    st.second = int(rest / kTicksPerSecond);
    st.milliseconds = int(rest % kTicksPerSecond / 10000);
    return st;
}

std::int32_t Dates_ToDays(std::int64_t time) {
    // Counts midnights, not spans of 24 hours: 23:59 and 00:01 the next day are one apart.
    return std::int32_t(time / kTicksPerDay);
}

std::int64_t Dates_Now() {
    if (g_fixedNow)
        return *g_fixedNow;
    // Date and time come from a single reading, so midnight can't fall between them.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return Dates_FromSystemTime(
        {d.year(), d.month(), d.dayOfWeek() % 7, d.day(), t.hour(), t.minute(), t.second(), t.msec()});
}

int Dates_GetBias() {
    if (g_fixedBias)
        return *g_fixedBias;
    // Minutes to add to local time to get UTC, hence the sign: one hour ahead of UTC gives -60.
    return -QDateTime::currentDateTime().offsetFromUtc() / 60;
}

std::int32_t Dates_GetUtcOffsetMinutes() {
    return -Dates_GetBias();
}

void Dates_SetFixedClock(std::optional<std::int64_t> now, std::optional<int> biasMinutes) {
    g_fixedNow = now;
    g_fixedBias = biasMinutes;
}

QString Dates_FormatRfc822SystemTime(const SystemTime& st) {
    QString s;
    if (st.dayOfWeek >= 0 && st.dayOfWeek <= 6)
        s += shortDay(st.dayOfWeek) + QStringLiteral(", ");
    s += QString::number(st.day) + u' ';
    if (st.month >= 1 && st.month <= 12)
        s += shortMonth(st.month) + u' ';
    s += QString::number(st.year) + u' ';
    s += twoDigits(st.hour) + u':' + twoDigits(st.minute) + u':' + twoDigits(st.second) + u' ';
    // The header's sign is the opposite of the bias: -60 is written "+0100" and 300 is written
    // "-0500".
    const int bias = Dates_GetBias();
    const int magnitude = bias <= 0 ? -bias : bias;
    s += bias <= 0 ? u'+' : u'-';
    s += twoDigits(magnitude / 60) + twoDigits(magnitude % 60);
    return s;
}

QString Dates_FormatRfc822Now() {
    return Dates_FormatRfc822SystemTime(Dates_ToSystemTime(Dates_Now()));
}

QString Dates_FormatRfc822FileTime(std::int64_t time) {
    return Dates_FormatRfc822SystemTime(Dates_ToSystemTime(time));
}

// False doesn't always mean no time: a zone out of range still sets `time`. Nor does true promise
// one, since impossible fields, such as day 99, leave it 0. Callers need to look at both.
bool Dates_ParseRfc822(const QString& value, std::int64_t& time, std::int32_t& offsetMinutes) {
    time = 0;
    offsetMinutes = 0;
    Pieces pieces(value);
    pieces.startAfterFirstComma();
    QStringView piece;
    SystemTime st;
    if (!pieces.next(u" ", false, piece))
        return false;
    st.day = clampField(readNumber(piece), 99);
    if (!pieces.next(u" ", false, piece))
        return false;
    st.month = monthFromName(piece);
    if (!pieces.next(u" ", false, piece))
        return false;
    std::int64_t year = readNumber(piece);
    // Two-digit years up to 80 belong to this century and 81 to 99 to the last: 4 is 2004, 99 is
    // 1999.
    if (year < 100)
        year += year < 81 ? 2000 : 1900;
    st.year = clampField(year, 99999);
    if (!pieces.next(u":", false, piece))
        return false;
    st.hour = clampField(readNumber(piece), 99);
    QChar stop;
    pieces.next(u" ,:", true, piece, &stop);
    st.minute = clampField(readNumber(piece), 99);
    st.second = 0;
    // Seconds are optional; only a colon after the minutes announces them. In "10:30 +0100" the
    // stop is a blank, and the next piece is the zone.
    if (stop == u':') {
        pieces.next(u" ,:", true, piece, &stop);
        st.second = clampField(readNumber(piece), 99);
    }
    pieces.next(u" ,:", true, piece);
    bool ok = true;
    if (!piece.isEmpty()) {
        std::int64_t n = 0;
        std::int64_t hours = 0;
        bool named = false;
        for (const Zone& z : kZones) {
            if (piece == QLatin1String(z.name)) {
                hours = z.hours;
                named = true;
                break;
            }
        }
        if (!named) {
            n = readNumber(piece);
            hours = n / 100;
            if (hours < -12 || hours > 13)
                ok = false;
        }
        // Division and remainder both keep the sign, so "-0530" gives -5 hours and -30 minutes,
        // -330 in all. A named zone leaves n at 0, and an unknown word reads as 0, the same as
        // UTC.
        offsetMinutes = std::int32_t(n % 100 + hours * 60);
    }
    const std::int64_t local = Dates_FromSystemTime(st);
    // Moves the sender's local time to ours. With a bias of -60, 10:30 at "-0500" subtracts -60 -
    // 300 = -360 minutes and becomes 16:30.
    if (local != 0)
        time = local - (std::int64_t(Dates_GetBias()) + offsetMinutes) * kTicksPerMinute;
    return ok;
}

QString Dates_FormatListDate(std::int64_t time, int style) {
    // The clock is read only when the text depends on it.
    return Dates_FormatListDate(time, style, time != 0 && style == 0 ? Dates_Now() : 0);
}

QString Dates_FormatListDate(std::int64_t time, int style, std::int64_t now) {
    if (time == 0)
        return QStringLiteral("(No date)");
    const SystemTime st = Dates_ToSystemTime(time);
    if (style == 0) {
        const std::int64_t today = now / kTicksPerDay * kTicksPerDay;
        const int weekday = Dates_ToSystemTime(now).dayOfWeek;
        // Weeks start on Monday: on a Wednesday (3) this goes back two days, on a Sunday (0) six.
        const std::int64_t weekStart = today - std::int64_t(weekday == 0 ? 6 : weekday - 1) * kTicksPerDay;
        // The tests run from newest to oldest, each relying on those before it. On a Monday, the
        // day before is therefore still "Yesterday" although it lies in the previous week.
        if (time >= today + kTicksPerDay) {
            // falls through to the full form
        } else if (time >= today) {
            return QStringLiteral("Today");
        } else if (time >= today - kTicksPerDay) {
            return QStringLiteral("Yesterday");
        } else if (time >= weekStart) {
            return longDay(st.dayOfWeek);
        }
    }
    QString s;
    if (style == 1 || style == 4)
        s = longDay(st.dayOfWeek) + u' ';
    else if (style == 2)
        s = shortDay(st.dayOfWeek) + u' ';
    // Style 4 reads "Monday 5th January 2004"; the others end in "5-Jan-2004", with the day name
    // in front for styles 1 and 2.
    if (style == 4)
        return s + QString::number(st.day) + ordinal(st.day) + u' ' + longMonth(st.month) + u' ' +
               QString::number(st.year);
    return s + QString::number(st.day) + u'-' + shortMonth(st.month) + u'-' + QString::number(st.year);
}

QString Dates_FormatClock(std::int64_t time, bool is24Hour) {
    if (time == 0)
        return {};
    const SystemTime st = Dates_ToSystemTime(time);
    if (is24Hour)
        return QString::number(st.hour) + u':' + twoDigits(st.minute);
    if (st.hour < 12)
        return QString::number(st.hour) + u':' + twoDigits(st.minute) + QStringLiteral(" am");
    // Noon stays 12 and 13 becomes 1. Midnight is handled above and shows as "0:05 am", not 12.
    return QString::number(st.hour == 12 ? 12 : st.hour - 12) + u':' + twoDigits(st.minute) + QStringLiteral(" pm");
}

QString Dates_FormatDuration(std::int64_t start, std::int64_t end) {
    if (start == 0)
        return QStringLiteral("Unknown");
    const std::int64_t seconds = (end - start) / kTicksPerSecond;
    // Also catches an end before the start, and ensures that at least one unit below is above
    // zero.
    if (seconds <= 4)
        return QStringLiteral("Immediate");
    struct Unit {
        std::int64_t value;
        const char* one;
        const char* many;
    } const units[] = {
        {seconds / 31449600, "1 year and ", " years and "},    {seconds / 604800 % 52, "1 week and ", " weeks and "},
        {seconds / 86400 % 7, "1 day and ", " days and "},     {seconds / 3600 % 24, "1 hour and ", " hours and "},
        {seconds / 60 % 60, "1 minute and ", " minutes and "}, {seconds % 60, "1 second and ", " seconds and "},
    };
    QString s;
    int added = 0;
    for (const Unit& u : units) {
        // Takes the two largest units that aren't zero, which need not be neighbours: 3605 seconds
        // is "1 hour and 5 seconds".
        if (u.value <= 0 || added >= 2)
            continue;
        s += u.value == 1 ? QLatin1String(u.one) : QString::number(u.value) + QLatin1String(u.many);
        ++added;
    }
    // Each unit's text ends in " and ", five characters, so the last one is cut off.
    s.chop(5);
    return s;
}

} // namespace lumora
