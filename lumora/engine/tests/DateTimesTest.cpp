/*
 * Checks the parsing and formatting of mail dates, list dates, clock texts and durations, and the
 * tick count beneath them. Times are 64-bit tick counts from 1 January 1601, built here with at()
 * from calendar fields, and 0 doubles as the value for no usable date. Results that depend on the
 * current time or the machine's zone are made repeatable by fixing the clock before the call. That
 * clock outlives a single test, so the fixture releases it after each one.
 */
#include "lumora/engine/DateTimes.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace lumora;

namespace {

// An impossible date gives 0 instead of an error, so a mistyped date in a table would turn into
// the "no date" value. The weekday is not set.
std::int64_t at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    SystemTime st;
    st.year = y;
    st.month = mo;
    st.day = d;
    st.hour = h;
    st.minute = mi;
    st.second = s;
    return Dates_FromSystemTime(st);
}

class DateTimesTest : public ::testing::Test {
protected:
    // Two empty values hand back the machine's own clock and zone. Without this, a later test that
    // reads the real time, such as TimesCountFrom1601, would see the last fixed one.
    void TearDown() override { Dates_SetFixedClock(std::nullopt, std::nullopt); }
};

// The parsed time is local to the machine: the header's offset is taken off to reach UTC, then the
// bias is taken off too. With bias 300, 10:20:30 GMT becomes 5:20:30. Two-digit years turn at 80,
// so 81 is 1981 and 80 is 2080. The return value and the time are separate answers: 31 April
// returns true with time 0.
TEST_F(DateTimesTest, ParsesDateHeaders) {
    struct Case {
        int bias; // the machine's, minutes to add to local time for UTC
        const char* value;
        bool ok;
        std::int64_t time;
        int offset;
    } const cases[] = {
        {0, "Mon, 5 Jan 2004 10:20:30 +0100", true, at(2004, 1, 5, 9, 20, 30), 60},
        {0, "Mon, 5 Jan 2004 10:20:30 CET", true, at(2004, 1, 5, 9, 20, 30), 60},
        {0, "Mon, 5 Jan 2004 10:20:30 EST", true, at(2004, 1, 5, 15, 20, 30), -300},
        {0, "Mon, 5 Jan 2004 10:20:30 +0000 (UTC)", true, at(2004, 1, 5, 10, 20, 30), 0},
        {0, "5 Jan 04 10:20 GMT", true, at(2004, 1, 5, 10, 20), 0},
        {0, "5 jan 81 10:20:00 +0000", true, at(1981, 1, 5, 10, 20), 0},
        {0, "5 JANUARY 80 10:20:00 +0000", true, at(2080, 1, 5, 10, 20), 0},
        {0, "Thu, 1 Jan 2004 10:20:30 -0530", true, at(2004, 1, 1, 15, 50, 30), -330},
        {0, "Tue, 6 Jan 2004 23:59:59 -1200", true, at(2004, 1, 7, 11, 59, 59), -720},
        {0, "Mon, 5 Jan 2004 10:20:30", true, at(2004, 1, 5, 10, 20, 30), 0},
        {0, "Mon, 5 Jan 2004 10:20:30 +1400", false, at(2004, 1, 4, 20, 20, 30), 840},
        {0, "Mon, 5 Jan 2004 10", false, 0, 0},
        {0, "Mon, 5 Jan 2004", false, 0, 0},
        {0, "Mon,", false, 0, 0},
        {0, "", false, 0, 0},
        {0, "Fri, 31 Apr 2004 10:00:00 +0000", true, 0, 0},
        {0, "Mon, 5 Foo 2004 10:00:00 +0000", true, 0, 0},
        {-60, "Mon, 5 Jan 2004 10:20:30 +0100", true, at(2004, 1, 5, 10, 20, 30), 60},
        {300, "Mon, 5 Jan 2004 10:20:30 GMT", true, at(2004, 1, 5, 5, 20, 30), 0},
        {0, "Mon, 99999999999999999999 Jan 2004 10:20:30 +0000", true, 0, 0},
    };
    for (const auto& c : cases) {
        Dates_SetFixedClock(std::nullopt, c.bias);
        // Starting from -1 proves that the call itself writes the zeros expected of unusable
        // input.
        std::int64_t time = -1;
        std::int32_t offset = -1;
        EXPECT_EQ(Dates_ParseRfc822(QString::fromLatin1(c.value), time, offset), c.ok) << c.value;
        EXPECT_EQ(time, c.time) << c.value;
        EXPECT_EQ(offset, c.offset) << c.value;
    }
}

// The calendar fields are already local, so the bias changes only the zone at the end, with its
// sign turned round: 300 prints as -0500.
TEST_F(DateTimesTest, FormatsDateHeaders) {
    struct Case {
        int bias;
        const char* text;
    } const cases[] = {
        {-60, "Sun, 5 Jan 2003 09:05:07 +0100"},
        {0, "Sun, 5 Jan 2003 09:05:07 +0000"},
        {300, "Sun, 5 Jan 2003 09:05:07 -0500"},
        {-330, "Sun, 5 Jan 2003 09:05:07 +0530"},
    };
    const std::int64_t time = at(2003, 1, 5, 9, 5, 7);
    const SystemTime st = Dates_ToSystemTime(time);
    // Weekdays count from 0 for Sunday. at() left the field unset, so the value comes from the
    // conversion.
    EXPECT_EQ(st.dayOfWeek, 0);
    for (const auto& c : cases) {
        // The current time is fixed as well, so that the variant without an argument must print
        // the same text.
        Dates_SetFixedClock(time, c.bias);
        EXPECT_EQ(Dates_FormatRfc822SystemTime(st), c.text);
        EXPECT_EQ(Dates_FormatRfc822FileTime(time), c.text);
        EXPECT_EQ(Dates_FormatRfc822Now(), c.text);
        EXPECT_EQ(Dates_GetUtcOffsetMinutes(), -c.bias);
    }
    // A month outside 1..12 adds nothing.
    SystemTime odd = st;
    odd.month = 13;
    // The loop ends with bias -330, which would print +0530 here.
    Dates_SetFixedClock(std::nullopt, 0);
    EXPECT_EQ(Dates_FormatRfc822SystemTime(odd), "Sun, 5 2003 09:05:07 +0000");
}

// Style 0 words the date relative to now, with weeks starting on Monday. On Sunday 11 January, the
// 5th is still "Monday" but the 4th is a plain date; a day later, Saturday the 10th has dropped
// out of the week too. "Yesterday" holds across that border, and a future day gets a plain date.
// In style 4, 11 to 13 take "th", unlike 1 to 3 and 21 to 23.
TEST_F(DateTimesTest, ListDates) {
    struct Case {
        std::int64_t now;
        std::int64_t time;
        int style;
        const char* text;
    } const cases[] = {
        // Sunday 11 January 2004
        {at(2004, 1, 11, 15), at(2004, 1, 11, 8), 0, "Today"},
        {at(2004, 1, 11, 15), at(2004, 1, 10, 23, 59), 0, "Yesterday"},
        {at(2004, 1, 11, 15), at(2004, 1, 5), 0, "Monday"},
        {at(2004, 1, 11, 15), at(2004, 1, 4, 23), 0, "4-Jan-2004"},
        {at(2004, 1, 11, 15), at(2004, 1, 12), 0, "12-Jan-2004"},
        // Monday 12 January 2004
        {at(2004, 1, 12, 10), at(2004, 1, 10, 12), 0, "10-Jan-2004"},
        {at(2004, 1, 12, 10), at(2004, 1, 11, 12), 0, "Yesterday"},
        {at(2004, 1, 12, 10), 0, 0, "(No date)"},
        {at(2004, 1, 12, 10), at(2004, 1, 12, 9), 1, "Monday 12-Jan-2004"},
        {at(2004, 1, 12, 10), at(2004, 1, 5), 2, "Mon 5-Jan-2004"},
        {at(2004, 1, 12, 10), at(2004, 1, 5), 3, "5-Jan-2004"},
        {0, at(2004, 1, 21), 4, "Wednesday 21st January 2004"},
        {0, at(2004, 1, 1), 4, "Thursday 1st January 2004"},
        {0, at(2004, 1, 2), 4, "Friday 2nd January 2004"},
        {0, at(2004, 1, 3), 4, "Saturday 3rd January 2004"},
        {0, at(2004, 1, 11), 4, "Sunday 11th January 2004"},
        {0, at(2004, 1, 12), 4, "Monday 12th January 2004"},
        {0, at(2004, 1, 13), 4, "Tuesday 13th January 2004"},
        {0, at(2004, 1, 22), 4, "Thursday 22nd January 2004"},
        {0, at(2004, 1, 23), 4, "Friday 23rd January 2004"},
        {0, at(2004, 1, 31), 4, "Saturday 31st January 2004"},
    };
    for (const auto& c : cases) {
        Dates_SetFixedClock(c.now, 0);
        EXPECT_EQ(Dates_FormatListDate(c.time, c.style), c.text) << c.text;
    }
}

// In the 12-hour form the hour after midnight is 0, while noon stays 12. Hours have no leading
// zero in either form, and time 0 gives an empty text.
TEST_F(DateTimesTest, ClockTexts) {
    struct Case {
        std::int64_t time;
        bool is24;
        const char* text;
    } const cases[] = {
        {at(2004, 1, 5, 0, 30), false, "0:30 am"},
        {at(2004, 1, 5, 12, 5), false, "12:05 pm"},
        {at(2004, 1, 5, 13, 5), false, "1:05 pm"},
        {at(2004, 1, 5, 11, 59), false, "11:59 am"},
        {at(2004, 1, 5, 13, 5), true, "13:05"},
        {at(2004, 1, 5, 0, 5), true, "0:05"},
        {0, true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Dates_FormatClock(c.time, c.is24), c.text) << c.text;
}

// At most two units are shown and the rest is dropped: 3725 seconds is 1 hour, 2 minutes and 5
// seconds, and the 5 are left out. Units that are zero are skipped, so 2 years and 1 day has no
// weeks between. A year here is 52 weeks, or 364 days. Less than 5 seconds, or an end before the
// start, is "Immediate".
TEST_F(DateTimesTest, Durations) {
    const std::int64_t start = at(2004, 1, 5);
    struct Case {
        std::int64_t seconds;
        const char* text;
    } const cases[] = {
        {4, "Immediate"},
        {-10, "Immediate"},
        {5, "5 seconds"},
        {60, "1 minute"},
        {61, "1 minute and 1 second"},
        {3725, "1 hour and 2 minutes"},
        {90000, "1 day and 1 hour"},
        {31449600, "1 year"},
        {2 * 604800 + 3 * 86400 + 4 * 3600, "2 weeks and 3 days"},
        {2 * 31449600 + 86400 + 1, "2 years and 1 day"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Dates_FormatDuration(start, start + c.seconds * kTicksPerSecond), c.text) << c.seconds;
    // A start of 0 means no date, not 1601, so no length is worked out.
    EXPECT_EQ(Dates_FormatDuration(0, start), "Unknown");
}

TEST_F(DateTimesTest, TimesCountFrom1601) {
    EXPECT_EQ(at(1601, 1, 1), 0);
    EXPECT_EQ(at(1601, 1, 2), kTicksPerDay);
    // The file-time value of 1 January 1970.
    EXPECT_EQ(at(1970, 1, 1), 116444736000000000LL);
    // The day number ignores the time of day.
    EXPECT_EQ(Dates_ToDays(at(2004, 1, 5, 23, 59)), Dates_ToDays(at(2004, 1, 5)));
    // 2004 is a leap year, but its February still ends at 29.
    EXPECT_EQ(at(2004, 2, 30), 0);
    EXPECT_EQ(Dates_ToSystemTime(Dates_Now()).year, QDate::currentDate().year());
}

} // namespace
