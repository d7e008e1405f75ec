/*
 * Checks the writing, reading and arithmetic of dates, their weekday and month names, and their
 * conversion to serial day numbers. Day 0 is 30 December 1899: a time without a date lies on that
 * day, and a date without a time means midnight. Values are wall-clock times, so a daylight saving
 * change must not shift them. Text that is no date gives an empty optional, while a bad argument
 * throws error 5 and a number out of range error 6.
 */
#include "platform/DateTime.h"
#include "platform/RuntimeError.h"

#include "platform/tests/ErrorNumber.h"
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtGlobal>
#include <functional>

#include <gtest/gtest.h>
#include <time.h>

using namespace platform;
using platform::test::errorOf;

namespace {

// Builds a local wall-clock time; the parts left out make it midnight.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// Includes the milliseconds, so a comparison of two such texts also catches a rounding error below
// a second.
std::string show(const QDateTime& v) {
    return v.toString(Qt::ISODateWithMs).toStdString();
}

} // namespace

// The letter m means minutes after an hour and months elsewhere. The sample has month 3 and minute
// 5, so mixing them up shows. An AM/PM mark turns the whole pattern to twelve hours, even though
// it stands after the hour: 13 becomes 01.
TEST(DateTime, FixedEnglishFormats) {
    const QDateTime v = at(2026, 3, 5, 13, 5, 9);
    struct Case {
        const char16_t* pattern;
        const char* out;
    };
    // In the row "q y w ww", 5 March is day 31 + 28 + 5 = 64 of the year. Thursday is day 5
    // counted from Sunday. The week is 10, because week 1 holds 1 January and a new week starts
    // each Sunday: 4 January opens week 2 and 1 March week 10.
    const Case cases[] = {
        {u"yyyy-mm-dd", "2026-03-05"},
        {u"dd/mm/yyyy", "05/03/2026"},
        {u"mm/dd/yyyy", "03/05/2026"},
        {u"hh:mm:ss", "13:05:09"},
        {u"h:mm AM/PM", "1:05 PM"},
        {u"h:mm am/pm", "1:05 pm"},
        {u"h:mm a/p", "1:05 p"},
        {u"dddd", "Thursday"},
        {u"ddd", "Thu"},
        {u"mmmm", "March"},
        {u"mmm", "Mar"},
        {u"yy", "26"},
        {u"dd/mmm/yyyy", "05/Mar/2026"},
        {u"dd/mmmm/yyyy", "05/March/2026"},
        {u"dd/mmm/yyyy hh:mm:ss AMPM", "05/Mar/2026 01:05:09 PM"},
        {u"hh:mm:ss AM/PM", "01:05:09 PM"},
        {u"hh:nn:ss", "13:05:09"},
        {u"d mmm yyyy", "5 Mar 2026"},
        {u"d-mmm-yyyy", "5-Mar-2026"},
        {u"DD/MM/YYYY", "05/03/2026"},
        {u"d/m/yy h:n:s", "5/3/26 13:5:9"},
        {u"q y w ww", "1 64 5 10"},
        {u"\"Date:\" dd \\d", "Date: 05 d"},
        {u"ddddd", "05/03/2026"},
        {u"dddddd", "Thursday, 5 March 2026"},
        {u"c", "05/03/2026 1:05:09 PM"},
        {u"", "05/03/2026 1:05:09 PM"},
        {u"General Date", "05/03/2026 1:05:09 PM"},
        {u"long date", "Thursday, 5 March 2026"},
        {u"Short Date", "05/03/2026"},
        {u"Medium Date", "05-Mar-26"},
        {u"Long Time", "1:05:09 PM"},
        {u"Medium Time", "01:05 PM"},
        {u"Short Time", "13:05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatDate(v, c.pattern).toStdString(), c.out) << QString::fromUtf16(c.pattern).toStdString();

    // The functions with a fixed format must give the same text as the named patterns above.
    EXPECT_EQ(formatShortDate(v.date()), "05/03/2026");
    EXPECT_EQ(formatLongDate(v.date()), "Thursday, 5 March 2026");
    EXPECT_EQ(formatLongTime(v.time()), "1:05:09 PM");
    EXPECT_EQ(formatGeneralDate(v), "05/03/2026 1:05:09 PM");
}

// The general format leaves out a part that says nothing: the time at midnight, and the date on
// day 0. When both apply, the time is written, so a valid value never becomes an empty text. On
// the twelve-hour clock both hour 0 and hour 12 are written as 12.
TEST(DateTime, HalvesOfTheDayAndTheGeneralDate) {
    struct Case {
        QDateTime value;
        const char* general;
        const char* twelveHour; // "hh:nn AM/PM"
    };
    const Case cases[] = {
        {at(2026, 3, 5), "05/03/2026", "12:00 AM"}, // midnight: the date alone
        {at(2026, 3, 5, 0, 30), "05/03/2026 12:30:00 AM", "12:30 AM"},
        {at(2026, 3, 5, 12), "05/03/2026 12:00:00 PM", "12:00 PM"},
        {at(2026, 3, 5, 23, 59, 59), "05/03/2026 11:59:59 PM", "11:59 PM"},
        {at(1899, 12, 30, 9, 7), "9:07:00 AM", "09:07 AM"}, // zero date: the time alone
        {at(1899, 12, 30), "12:00:00 AM", "12:00 AM"},
        {at(1900, 1, 1), "01/01/1900", "12:00 AM"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatGeneralDate(c.value).toStdString(), c.general) << show(c.value);
        EXPECT_EQ(formatDate(c.value, u"hh:nn AM/PM").toStdString(), c.twelveHour) << show(c.value);
    }
    // An invalid value is written as nothing, whatever the pattern.
    EXPECT_EQ(formatGeneralDate(QDateTime()), "");
    EXPECT_EQ(formatDate(QDateTime(), u"dd/mm/yyyy"), "");
}

// Writes each value in each format, reads the text back and expects every part that the format
// contains to survive.
TEST(DateTime, EveryWrittenFormatReadsBack) {
    // The values include a leap day, midnight, half past midnight, noon, and both ends of the
    // range in which two-digit years read back.
    const QDateTime values[] = {
        at(2026, 3, 5, 13, 5, 9),     at(2026, 3, 5),
        at(2024, 2, 29, 12, 0, 0),    at(1900, 1, 1, 0, 0, 1),
        at(2029, 12, 31, 23, 59, 59), at(1930, 1, 1, 11, 59, 0),
        at(2026, 11, 15, 0, 30, 0),
    };
    struct Format {
        const char16_t* pattern;
        bool date;
        bool time;
        bool twoDigitYear = false; // reads back within 1930..2029 only
    };
    // The formats with a time all write seconds. One without them would lose part of a value:
    // 13:05:09 would come back as 13:05:00.
    const Format formats[] = {
        {u"General Date", true, true},
        {u"Short Date", true, false},
        {u"Long Date", true, false},
        {u"Long Time", false, true},
        {u"dd/mmm/yyyy", true, false},
        {u"dd/mmmm/yyyy", true, false},
        {u"dd/mmm/yyyy hh:mm:ss AMPM", true, true},
        {u"dd/mmm/yyyy hh:nn:ss", true, true},
        {u"hh:mm:ss AM/PM", false, true},
        {u"hh:nn:ss", false, true},
        {u"yyyy-mm-dd", true, false},
        {u"yyyy-mm-dd hh:nn:ss", true, true},
        {u"d mmm yyyy", true, false},
        {u"d-mmm-yyyy", true, false},
        {u"dd.mm.yy", true, false, true},
        {u"Medium Date", true, false, true},
    };
    for (const auto& v : values) {
        for (const auto& f : formats) {
            // Outside that range a two-digit year names another century: 1900 is written 00 and
            // would be read as 2000.
            if (f.twoDigitYear && (v.date().year() < 1930 || v.date().year() > 2029))
                continue;
            const QString text = formatDate(v, f.pattern);
            // What the format does not write comes back as its default: day 0 for the date,
            // midnight for the time.
            const QDateTime expected(f.date ? v.date() : zeroDate(), f.time ? v.time() : QTime(0, 0));
            EXPECT_TRUE(IsDate(text)) << text.toStdString();
            const auto back = CDate(text);
            // Stops the test here, because the lines below dereference the result.
            ASSERT_TRUE(back.has_value()) << text.toStdString();
            EXPECT_EQ(back->date(), expected.date()) << text.toStdString();
            EXPECT_EQ(back->time(), expected.time()) << text.toStdString();
        }
    }
}

// Numbers are read day first, so 5/3/2026 is 5 March, unless a four-digit year leads. Years 0 to
// 29 fall in the 2000s and 30 to 99 in the 1900s. Month names may stand before or after the day in
// any letter case, and a weekday name may come first.
TEST(DateTime, ReadsTheAcceptedForms) {
    struct Case {
        const char16_t* text;
        QDateTime value;
    };
    const Case cases[] = {
        {u"5/3/2026", at(2026, 3, 5)},
        {u"05-03-2026", at(2026, 3, 5)},
        {u"5.3.26", at(2026, 3, 5)},
        {u"5/3/29", at(2029, 3, 5)},
        {u"5/3/30", at(1930, 3, 5)},
        {u"1/1/0", at(2000, 1, 1)},
        {u"2026-03-05", at(2026, 3, 5)},
        {u"2026/3/5", at(2026, 3, 5)},
        {u"March 5, 2026", at(2026, 3, 5)},
        {u"mar 5 2026", at(2026, 3, 5)},
        {u"5 MARCH 2026", at(2026, 3, 5)},
        {u"05/mar/2026", at(2026, 3, 5)},
        {u"Thu, 5 Mar 2026", at(2026, 3, 5)},
        {u"thursday 5 march 2026", at(2026, 3, 5)},
        {u"  05/03/2026  ", at(2026, 3, 5)},
        {u"29/02/2024", at(2024, 2, 29)},
        {u"05/03/2026 13:05", at(2026, 3, 5, 13, 5)},
        {u"05/03/2026   1:05:09 PM", at(2026, 3, 5, 13, 5, 9)},
        {u"13:05", at(1899, 12, 30, 13, 5)},
        {u"1:05 pm", at(1899, 12, 30, 13, 5)},
        {u"1:05:09PM", at(1899, 12, 30, 13, 5, 9)},
        {u"12:00 AM", at(1899, 12, 30, 0, 0)},
        {u"12:00:00 PM", at(1899, 12, 30, 12, 0)},
        {u"12:00:00", at(1899, 12, 30, 12, 0)},
        {u"0:00:00", at(1899, 12, 30, 0, 0)},
        {u"23:59:59", at(1899, 12, 30, 23, 59, 59)},
    };
    for (const auto& c : cases) {
        const auto got = CDate(c.text);
        ASSERT_TRUE(got.has_value()) << QString::fromUtf16(c.text).toStdString();
        // Compared as text, so a failure prints both values in readable form.
        EXPECT_EQ(show(*got), show(c.value)) << QString::fromUtf16(c.text).toStdString();
    }
}

// A date needs all three parts and the same separator twice, so "5/3" and "05/03-2026" both fail.
// A bare number is no date, an hour above 12 cannot take PM, and years outside 100 to 9999 are
// refused. Only spaces may part the date from the time; a tab or a comma may not.
TEST(DateTime, RejectsImpossibleDatesAndJunk) {
    const char16_t* cases[] = {
        u"",
        u"   ",
        u"31/02/2026",
        u"29/02/2025",
        u"13/13/2026",
        u"0/1/2026",
        u"25:00",
        u"12:60",
        u"13:00 PM",
        u"12:00:60",
        u"abc",
        u"5/3",
        u"05/03-2026",
        u"05//03/2026",
        u"05/03/2026 junk",
        u"2026",
        u"12",
        u"1e3",
        u"5 Smarch 2026",
        u"Funday, 5 Mar 2026",
        u"05/03/2026 13:05:09 XM",
        u"1/1/99999",
        u"1/1/099",
        u"05/03/2026\t13:05",
        u"13:05:09:01",
        u"05/03/2026 13",
        u":05",
        u"13:",
        u"5 Mar",
        u"05/03/2026,13:05",
        u"1/1/0099",
        u"2026-13-01",
        u"Mar 2026 5",
        u"05 03 2026",
        u"5/March/2026/1",
    };
    for (const char16_t* text : cases) {
        // IsDate and CDate must agree on every text, and CDate reports the failure through an
        // empty result rather than an exception.
        EXPECT_FALSE(IsDate(text)) << QString::fromUtf16(text).toStdString();
        EXPECT_FALSE(CDate(text).has_value()) << QString::fromUtf16(text).toStdString();
    }
}

// Adding months, quarters or years keeps the day where it exists and otherwise takes the last day
// of the month: 31 January plus one month is 28 February, or 29 in a leap year. The time of day
// stays. Interval letters may be in either case.
TEST(DateTime, DateAdd) {
    struct Case {
        const char16_t* interval;
        // May be fractional; it is rounded to a whole count first, with halves going to the even
        // number, so 2.5 days adds 2 and 3.5 adds 4.
        double number;
        QDateTime from;
        QDateTime to;
    };
    const Case cases[] = {
        {u"m", 1, at(2026, 1, 31), at(2026, 2, 28)},
        {u"m", 1, at(2024, 1, 31), at(2024, 2, 29)},
        {u"m", -1, at(2026, 3, 31, 8), at(2026, 2, 28, 8)},
        {u"m", 13, at(2025, 12, 15), at(2027, 1, 15)},
        {u"q", 1, at(2025, 11, 30), at(2026, 2, 28)},
        {u"yyyy", 1, at(2024, 2, 29), at(2025, 2, 28)},
        {u"d", 1, at(2026, 2, 28, 23, 59), at(2026, 3, 1, 23, 59)},
        {u"D", -14, at(2026, 3, 5), at(2026, 2, 19)},
        {u"ww", 2, at(2026, 3, 5), at(2026, 3, 19)},
        {u"h", 25, at(2026, 3, 28, 1, 30), at(2026, 3, 29, 2, 30)},
        {u"n", -1, at(2026, 3, 5), at(2026, 3, 4, 23, 59)},
        {u"s", 86400, at(2026, 3, 5, 13, 5, 9), at(2026, 3, 6, 13, 5, 9)},
        {u"d", 2.5, at(2026, 3, 5), at(2026, 3, 7)}, // halves to even
        {u"d", 3.5, at(2026, 3, 5), at(2026, 3, 9)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(show(DateAdd(c.interval, c.number, c.from)), show(c.to))
            << QString::fromUtf16(c.interval).toStdString() << " " << c.number << " " << show(c.from);

    EXPECT_EQ(errorOf([] { DateAdd(u"x", 1, at(2026, 3, 5)); }), 5);
    // The result would lie in the year 10000, past the last one allowed. The next line fails at
    // the other end: 1999 - 1900 is 99, and the first year allowed is 100.
    EXPECT_EQ(errorOf([] { DateAdd(u"d", 1, at(9999, 12, 31)); }), 5);
    EXPECT_EQ(errorOf([] { DateAdd(u"yyyy", -1900, at(1999, 1, 1)); }), 5);
    // Here the count itself is too large, which is an overflow and not a bad argument.
    EXPECT_EQ(errorOf([] { DateAdd(u"d", 1e12, at(2026, 3, 5)); }), 6);
}

// Counts how often the unit changes on the way from a to b, not how much time passes. From 10:59
// to 11:00 is one hour, yet from 10:00 to 10:59:59 is none, and 31 January to 1 February is a
// whole month. The result is negative when b comes first.
TEST(DateTime, DateDiffCountsBoundaries) {
    struct Case {
        const char16_t* interval;
        QDateTime a;
        QDateTime b;
        qint64 diff;
    };
    const Case cases[] = {
        {u"d", at(2026, 3, 5, 23, 59), at(2026, 3, 6, 0, 1), 1}, // crossing midnight counts
        {u"d", at(2026, 3, 5, 0, 1), at(2026, 3, 5, 23, 59), 0},
        {u"d", at(2026, 3, 6), at(2026, 3, 5, 23, 59), -1},
        {u"d", at(2025, 3, 5), at(2026, 3, 5), 365},
        {u"m", at(2026, 1, 31), at(2026, 2, 1), 1},
        {u"m", at(2026, 3, 1), at(2025, 3, 31), -12},
        {u"yyyy", at(2025, 12, 31), at(2026, 1, 1), 1},
        {u"h", at(2026, 3, 5, 10, 59), at(2026, 3, 5, 11, 0), 1},
        {u"h", at(2026, 3, 5, 10, 0), at(2026, 3, 5, 10, 59, 59), 0},
        {u"H", at(2026, 3, 5, 23, 30), at(2026, 3, 6, 1, 10), 2},
        {u"n", at(2026, 3, 5, 10, 0, 59), at(2026, 3, 5, 10, 1, 0), 1},
        {u"s", at(2026, 3, 5, 23, 59, 59), at(2026, 3, 6), 1},
        {u"s", at(2026, 3, 6), at(2026, 3, 5), -86400},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateDiff(c.interval, c.a, c.b), c.diff)
            << QString::fromUtf16(c.interval).toStdString() << " " << show(c.a) << " " << show(c.b);
    EXPECT_EQ(errorOf([] { DateDiff(u"fortnight", at(2026, 3, 5), at(2026, 3, 6)); }), 5);
}

// Days count from Sunday as 1 to Saturday as 7, unlike QDate::dayOfWeek, which starts at Monday.
TEST(DateTime, WeekdayAndNames) {
    struct Case {
        QDate date;
        int weekday;
        const char* name;
    };
    const Case cases[] = {
        {QDate(2026, 3, 1), 1, "Sunday"},   {QDate(2026, 3, 2), 2, "Monday"},     {QDate(2026, 3, 5), 5, "Thursday"},
        {QDate(2026, 3, 7), 7, "Saturday"}, {QDate(1899, 12, 30), 7, "Saturday"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Weekday(c.date), c.weekday) << c.name;
        // WeekdayName takes the number that Weekday returns, so both must count from the same day.
        EXPECT_EQ(WeekdayName(Weekday(c.date)), c.name);
    }
    EXPECT_EQ(MonthName(9), "September");
    EXPECT_EQ(MonthName(9, true), "Sep");
    EXPECT_EQ(WeekdayName(4, true), "Wed");
    // Month 13 and weekday 0 lie just outside the ranges and are bad arguments.
    EXPECT_EQ(errorOf([] { MonthName(13); }), 5);
    EXPECT_EQ(errorOf([] { WeekdayName(0); }), 5);
}

TEST(DateTime, SerialNumbers) {
    struct Case {
        QDateTime value;
        double serial;
    };
    const Case cases[] = {
        {at(1899, 12, 30), 0},          {at(1900, 1, 1), 2},          {at(2026, 3, 5, 12), 46086.5},
        {at(2026, 3, 5, 18), 46086.75}, {at(1899, 12, 29, 6), -1.25}, // before day 0 the fraction still counts forward
        {at(100, 1, 1), -657434},       {at(9999, 12, 31), 2958465},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(toSerial(c.value), c.serial) << show(c.value);
        EXPECT_EQ(show(fromSerial(c.serial)), show(c.value)) << c.serial;
    }
    // The whole part is 0 and the fraction half a day, so this is noon on day 0, the same moment
    // as 0.5.
    EXPECT_EQ(show(fromSerial(-0.5)), show(at(1899, 12, 30, 12)));
    // The time rounds up to a full day here, and that must carry into the next date instead of
    // giving hour 24.
    EXPECT_EQ(show(fromSerial(46086.99999999999)), show(at(2026, 3, 6)));
    const QDateTime withSeconds = at(2026, 3, 5, 13, 5, 9);
    // 13:05:09 has no exact binary fraction of a day, so the way back has to round to the second
    // it came from.
    EXPECT_EQ(show(fromSerial(toSerial(withSeconds))), show(withSeconds));
    // The first two values are one day beyond the last and the first serial in the table; NaN has
    // to be refused as well.
    for (double bad : {2958466.0, -657435.0, 1e10, std::nan("")})
        EXPECT_EQ(errorOf([&] { fromSerial(bad); }), 6) << bad;
}

namespace {
// Puts the process in a time zone for one test and back afterwards.
class TimeZoneScope {
public:
    // Both members are set before the body runs, so they hold the state from before qputenv. The
    // call to tzset makes the C library take up the new TZ.
    explicit TimeZoneScope(const char* zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    // Runs however the test ends, including the early return of a failed ASSERT or a skip, so
    // later tests keep their own zone.
    ~TimeZoneScope() {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    // Kept apart from the old value, because qgetenv returns an empty array both for an unset
    // variable and for an empty one.
    bool m_had;
    QByteArray m_old;
};
} // namespace

// Hours are counted on the clock face, as if every day had 24 of them, so a time that the change
// skips is still written, read and converted like any other.
TEST(DateTime, WallClockTimesInADaylightSavingGap) {
    // Must come before the first QDateTime is built, since validity depends on the zone in force.
    TimeZoneScope zone("Europe/London");
    // 01:30 on 29 March 2026 does not exist in this zone: clocks go from 01:00 to 02:00.
    const QDateTime gap = at(2026, 3, 29, 1, 30);
    // A valid value means that the gap is not seen here, which leaves nothing to test.
    if (gap.isValid())
        GTEST_SKIP() << "the zone database does not know the change";
    // Though the value is not valid, its date and time are still written, unlike those of an empty
    // QDateTime.
    EXPECT_EQ(formatGeneralDate(gap), "29/03/2026 1:30:00 AM");
    EXPECT_EQ(show(DateAdd(u"h", 1, at(2026, 3, 29, 0, 30))), show(gap));
    // Three hours by the clock, though only two really pass that night.
    EXPECT_EQ(DateDiff(u"h", at(2026, 3, 29), at(2026, 3, 29, 3)), 3);
    const auto read = CDate(u"29/03/2026 01:30");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->date(), QDate(2026, 3, 29));
    EXPECT_EQ(read->time(), QTime(1, 30));
    // 29 March is 24 days after serial 46086, which gives 46110, and 01:30 is 1.5 of 24 hours.
    EXPECT_DOUBLE_EQ(toSerial(gap), 46110 + 1.5 / 24);
}
