/*
 * Formats dates and times by pattern, reads them from typed text, and does calendar arithmetic and
 * conversion to serial day numbers. Formatting goes through formatDate, which tries the named
 * formats first and otherwise walks the pattern code by code. Reading starts in CDate, which has
 * the text cut into tokens and hands them to readTime and readDate; nullopt comes back for text
 * that does not fit. Arithmetic works on wall-clock date and time without zones, and throws on bad
 * arguments. The zero date links the parts: a time without a date is stored on it, and the general
 * format shows such a value as a time alone.
 */
#include "platform/DateTime.h"

#include "platform/Conversion.h"
#include "platform/RuntimeError.h"

#include <QList>
#include <array>
#include <cmath>
#include <cstdlib>

namespace platform {

namespace {

// Full names only: the short forms are the first three letters, for writing and reading alike.
constexpr std::array<const char*, 12> kMonths = {"January", "February", "March",     "April",   "May",      "June",
                                                 "July",    "August",   "September", "October", "November", "December"};
// Sunday comes first to match Weekday, where Sunday is 1; the index is the weekday number minus 1.
constexpr std::array<const char*, 7> kDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};

constexpr qint64 kMsPerDay = 86400000;
// Both ends are allowed dates. inRange holds dates read from text, the input and result of
// DateAdd, and the result of fromSerial to them.
const QDate kMinDate(100, 1, 1);
const QDate kMaxDate(9999, 12, 31);

// Only the date and the time of day of a value are read: a wall-clock time that the local zone skips
// (a daylight-saving gap) makes QDateTime::isValid() false but is still a time the run time can hold.
bool hasParts(const QDateTime& value) {
    return value.date().isValid() && value.time().isValid();
}

bool inRange(QDate date) {
    return date.isValid() && date >= kMinDate && date <= kMaxDate;
}

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Milliseconds since the start of day 0 of the Julian day count: one line on which wall-clock values
// add and subtract without time zones.
qint64 wallClockMs(const QDateTime& value) {
    return value.date().toJulianDay() * kMsPerDay + value.time().msecsSinceStartOfDay();
}

QDateTime fromWallClockMs(qint64 ms) {
    qint64 day = ms / kMsPerDay;
    qint64 rest = ms % kMsPerDay;
    // C++ division cuts toward zero, so a moment before day 0 leaves a negative rest: -1 gives day
    // 0 and rest -1, corrected to day -1 and 86399999.
    if (rest < 0) {
        rest += kMsPerDay;
        --day;
    }
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(rest)));
}

// Hours run 1..12 when the pattern names the half of the day.
bool hasHalfDayCode(QStringView pattern) {
    return pattern.contains(u"am/pm", Qt::CaseInsensitive) || pattern.contains(u"a/p", Qt::CaseInsensitive) ||
           pattern.contains(u"ampm", Qt::CaseInsensitive);
}

int hourOf(QTime time, bool twelveHour) {
    const int h = time.hour();
    if (!twelveHour)
        return h;
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    return h % 12 == 0 ? 12 : h % 12;
}

// Week 1 holds 1 January, and weeks begin on Sunday. When 1 January is a Wednesday (4), Saturday
// the 4th gives (3 + 3) / 7 + 1 = 1 and Sunday the 5th gives (4 + 3) / 7 + 1 = 2.
int weekOfYear(QDate date) {
    const int jan1 = Weekday(QDate(date.year(), 1, 1));
    return (date.dayOfYear() - 1 + jan1 - 1) / 7 + 1;
}

// Tells through known whether the pattern was a name; an empty pattern counts as General Date.
// Some names call formatDate again with an explicit pattern, which is not itself a name, so the
// recursion ends after one step.
QString namedFormat(QStringView pattern, const QDateTime& value, bool* known) {
    *known = true;
    const QDate date = value.date();
    const QTime time = value.time();
    if (pattern.isEmpty() || textEquals(pattern, u"General Date"))
        return formatGeneralDate(value);
    if (textEquals(pattern, u"Long Date"))
        return formatLongDate(date);
    if (textEquals(pattern, u"Short Date"))
        return formatShortDate(date);
    if (textEquals(pattern, u"Medium Date"))
        return formatDate(value, u"dd-mmm-yy");
    if (textEquals(pattern, u"Long Time"))
        return formatLongTime(time);
    if (textEquals(pattern, u"Medium Time"))
        return formatDate(value, u"hh:nn AM/PM");
    if (textEquals(pattern, u"Short Time"))
        return formatDate(value, u"hh:nn");
    *known = false;
    return {};
}

// One token of a date text being read.
struct Token {
    enum Kind { Number, Word, Separator } kind;
    QString text;   // the word, or the separator characters other than blanks (" " for blanks alone)
    int value = 0;  // a number's value
    int digits = 0; // a number's length
};

// Splits the text into numbers, words of ASCII letters and separators; another character ends the
// reading. Runs are taken whole, so two separators never stand side by side, and readDate and
// readTime can go by position: "5 Mar 2024" is five tokens, and "5pm" is a number and a word.
std::optional<QList<Token>> tokenize(QStringView s) {
    QList<Token> tokens;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c >= u'0' && c <= u'9') {
            Token t{Token::Number, {}, 0, 0};
            while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
                // No part of a date or time takes more than four digits, and the limit also keeps
                // value far from overflowing.
                if (++t.digits > 4)
                    return std::nullopt;
                t.value = t.value * 10 + (s[i].unicode() - u'0');
                ++i;
            }
            tokens.append(t);
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
            Token t{Token::Word, {}, 0, 0};
            while (i < s.size() && ((s[i] >= u'a' && s[i] <= u'z') || (s[i] >= u'A' && s[i] <= u'Z')))
                t.text.append(s[i++]);
            tokens.append(t);
        } else if (c == u' ' || c == u'/' || c == u'-' || c == u'.' || c == u',' || c == u':') {
            Token t{Token::Separator, {}, 0, 0};
            while (i < s.size() &&
                   (s[i] == u' ' || s[i] == u'/' || s[i] == u'-' || s[i] == u'.' || s[i] == u',' || s[i] == u':')) {
                // Blanks around a mark vanish, so "1 / 2" reads like "1/2". The text stays empty
                // only for a run of blanks alone.
                if (s[i] != u' ')
                    t.text.append(s[i]);
                ++i;
            }
            // Two marks in one run, such as "//" or ", -", fit no accepted form.
            if (t.text.size() > 1)
                return std::nullopt;
            if (t.text.isEmpty())
                t.text = QStringLiteral(" ");
            tokens.append(t);
        } else {
            return std::nullopt;
        }
    }
    return tokens;
}

// 1..12 for a month name, full or in three letters; 0 otherwise.
int monthFromName(const QString& word) {
    for (int m = 1; m <= 12; ++m) {
        const QString name = QString::fromLatin1(kMonths[m - 1]);
        if (textEquals(word, name) || textEquals(word, QStringView(name).left(3)))
            return m;
    }
    return 0;
}

bool isDayName(const QString& word) {
    for (const char* day : kDays) {
        const QString name = QString::fromLatin1(day);
        if (textEquals(word, name) || textEquals(word, QStringView(name).left(3)))
            return true;
    }
    return false;
}

// Goes by the digits typed, not by the value alone: "29" is 2029 and "30" is 1930, while "0030"
// stays the year 30, which inRange then refuses.
int fullYear(const Token& t) {
    if (t.digits <= 2)
        return t.value < 30 ? 2000 + t.value : 1900 + t.value;
    return t.value;
}

std::optional<QDate> readDate(QList<Token> tokens) {
    // A leading day name is skipped with the blanks or comma after it; it is not compared with the
    // date and has no part in the result.
    if (!tokens.isEmpty() && tokens.front().kind == Token::Word && isDayName(tokens.front().text)) {
        tokens.removeFirst();
        if (tokens.isEmpty() || tokens.front().kind != Token::Separator ||
            (tokens.front().text != u" " && tokens.front().text != u","))
            return std::nullopt;
        tokens.removeFirst();
    }
    // Three parts with a separator between neighbours make five tokens.
    if (tokens.size() != 5 || tokens[1].kind != Token::Separator || tokens[3].kind != Token::Separator)
        return std::nullopt;
    const Token& a = tokens[0];
    const Token& b = tokens[2];
    const Token& c = tokens[4];
    if (a.kind == Token::Separator || b.kind == Token::Separator || c.kind == Token::Separator)
        return std::nullopt;

    int year = 0;
    int month = 0;
    int day = 0;
    if (a.kind == Token::Number && b.kind == Token::Number && c.kind == Token::Number) {
        const QString& sep = tokens[1].text;
        // An all-number date needs the same mark twice, so "1/2-2024" and "1 2 2024" are refused.
        // The forms with a month name accept other separators.
        if (sep != tokens[3].text || (sep != u"/" && sep != u"-" && sep != u"."))
            return std::nullopt;
        // Three or more digits in front mean the year comes first: "2024-03-05" is 5 March 2024.
        // Otherwise the day leads, so "05/03/2024" is that same date.
        if (a.digits >= 3) {
            if (b.digits > 2 || c.digits > 2)
                return std::nullopt;
            year = a.value, month = b.value, day = c.value;
        } else {
            if (b.digits > 2)
                return std::nullopt;
            day = a.value, month = b.value, year = fullYear(c);
        }
    } else if (a.kind == Token::Number && b.kind == Token::Word && c.kind == Token::Number) {
        month = monthFromName(b.text);
        // The name settles the month, and the length of the first number tells year from day:
        // "2024 Mar 5" and "5 Mar 2024" are equal.
        if (a.digits >= 3) {
            if (c.digits > 2)
                return std::nullopt;
            year = a.value, day = c.value;
        } else {
            day = a.value, year = fullYear(c);
        }
    } else if (a.kind == Token::Word && b.kind == Token::Number && c.kind == Token::Number) {
        month = monthFromName(a.text);
        // With the name in front the day must come second: "March 5, 2024" is read, "March 2024 5"
        // is not.
        if (b.digits > 2)
            return std::nullopt;
        day = b.value, year = fullYear(c);
    } else {
        return std::nullopt;
    }
    // An unknown month word gives 0 and stops here, as does a day the month does not have, such as
    // 30 February.
    if (month == 0 || !QDate::isValid(year, month, day))
        return std::nullopt;
    const QDate date(year, month, day);
    if (!inRange(date))
        return std::nullopt;
    return date;
}

// Reads "h:mm", "h:mm:ss", either followed by AM or PM.
std::optional<QTime> readTime(const QList<Token>& t) {
    qsizetype n = t.size();
    int half = -1; // 0 AM, 1 PM
    // The AM or PM word and the blanks before it are taken off the end first, so that n counts the
    // clock tokens alone: "2:30 PM" goes from 5 tokens to 3.
    if (n > 0 && t[n - 1].kind == Token::Word) {
        if (textEquals(t[n - 1].text, u"AM"))
            half = 0;
        else if (textEquals(t[n - 1].text, u"PM"))
            half = 1;
        else
            return std::nullopt;
        --n;
        if (n > 0 && t[n - 1].kind == Token::Separator && t[n - 1].text == u" ")
            --n;
    }
    if (n != 3 && n != 5)
        return std::nullopt;
    // Even places must hold numbers of one or two digits and odd places a ":"; "2:30.5" fails at
    // its second separator.
    for (qsizetype i = 0; i < n; ++i) {
        const bool number = i % 2 == 0;
        if (number ? (t[i].kind != Token::Number || t[i].digits > 2)
                   : (t[i].kind != Token::Separator || t[i].text != u":"))
            return std::nullopt;
    }
    int hour = t[0].value;
    const int minute = t[2].value;
    const int second = n == 5 ? t[4].value : 0;
    if (half >= 0) {
        if (hour > 12)
            return std::nullopt;
        // 12 % 12 is 0, so 12 AM becomes 0 and 12 PM becomes 12, while 1 PM becomes 13. An hour of
        // 0 passes with either word.
        hour = hour % 12 + (half == 1 ? 12 : 0);
    }
    // Lower limits need no test, because a token's value is never negative.
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return QTime(hour, minute, second);
}

} // namespace

// Serial number 0, which makes 31 December 1899 number 1 and 1 January 1900 number 2.
QDate zeroDate() {
    return QDate(1899, 12, 30);
}

QString MonthName(int month, bool abbreviate) {
    if (month < 1 || month > 12)
        throw RuntimeError::invalidProcedureCall();
    const QString name = QString::fromLatin1(kMonths[month - 1]);
    return abbreviate ? name.left(3) : name;
}

// Counts as Weekday does, from 1 for Sunday to 7 for Saturday; other numbers throw, since the
// table has no entry for them.
QString WeekdayName(int weekday, bool abbreviate) {
    if (weekday < 1 || weekday > 7)
        throw RuntimeError::invalidProcedureCall();
    const QString name = QString::fromLatin1(kDays[weekday - 1]);
    return abbreviate ? name.left(3) : name;
}

QString formatShortDate(QDate date) {
    if (!date.isValid())
        return {};
    // Day before month, the order in which readDate takes it back; the year is padded to four
    // digits, as in 05/03/0850.
    return twoDigits(date.day()) + u'/' + twoDigits(date.month()) + u'/' +
           QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString formatLongDate(QDate date) {
    if (!date.isValid())
        return {};
    // Day and year are not padded: 5 March 2024 gives "Tuesday, 5 March 2024".
    return WeekdayName(Weekday(date)) + QStringLiteral(", ") + QString::number(date.day()) + u' ' +
           MonthName(date.month()) + u' ' + QString::number(date.year());
}

QString formatLongTime(QTime time) {
    if (!time.isValid())
        return {};
    return QString::number(hourOf(time, true)) + u':' + twoDigits(time.minute()) + u':' + twoDigits(time.second()) +
           (time.hour() < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

QString formatGeneralDate(const QDateTime& value) {
    if (!hasParts(value))
        return {};
    // Tested before the midnight case, so midnight on the zero date shows as "12:00:00 AM" and not
    // as a date.
    if (value.date() == zeroDate())
        return formatLongTime(value.time());
    if (value.time().msecsSinceStartOfDay() == 0)
        return formatShortDate(value.date());
    return formatShortDate(value.date()) + u' ' + formatLongTime(value.time());
}

QString formatDate(const QDateTime& value, QStringView pattern) {
    if (!hasParts(value))
        return {};
    bool known = false;
    QString named = namedFormat(pattern, value, &known);
    if (known)
        return named;

    const QDate date = value.date();
    const QTime time = value.time();
    // Settled before the walk, because the hour usually stands ahead of the mark that changes how
    // it is written.
    const bool twelveHour = hasHalfDayCode(pattern);
    QString out;
    bool afterHour = false; // the last code was an hour: a following m or mm is minutes
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        const QStringView rest = pattern.sliced(i);
        if (c == u'"') {
            // Quoted text is copied without its quotes; when the closing quote is absent, the rest
            // of the pattern is copied.
            const qsizetype close = pattern.indexOf(u'"', i + 1);
            const qsizetype end = close < 0 ? pattern.size() : close;
            out += pattern.sliced(i + 1, end - i - 1);
            i = close < 0 ? end : end + 1;
            continue;
        }
        // The character after a backslash is copied even if it is a code. A backslash at the very
        // end adds nothing, and i passes the end, which stops the loop.
        if (c == u'\\') {
            if (i + 1 < pattern.size())
                out += pattern[i + 1];
            i += 2;
            continue;
        }
        // The half-day marks are tested before the single letters; otherwise the "m" in "am/pm"
        // would be read as a month or minute code. The case of the first letter sets the case of
        // the output.
        if (rest.startsWith(u"am/pm", Qt::CaseInsensitive)) {
            const bool upper = c.isUpper();
            const QString half = time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            out += upper ? half : half.toLower();
            i += 5;
            continue;
        }
        if (rest.startsWith(u"a/p", Qt::CaseInsensitive)) {
            const QChar half = time.hour() < 12 ? u'A' : u'P';
            out += c.isUpper() ? half : half.toLower();
            i += 3;
            continue;
        }
        // Unlike the two marks above, this one gives capitals whatever its own case.
        if (rest.startsWith(u"ampm", Qt::CaseInsensitive)) {
            out += time.hour() < 12 ? u"AM" : u"PM";
            i += 4;
            continue;
        }
        const QChar code = c.toLower();
        if (QStringView(u"dwmqyhnsc").contains(code)) {
            // A run of one letter, in either case, is a single code whose length picks the form.
            // For Tuesday 5 March 2024, "d" is 5, "dd" 05, "ddd" Tue and "dddd" Tuesday; five give
            // the short date, more the long one.
            qsizetype run = 1;
            while (i + run < pattern.size() && pattern[i + run].toLower() == code)
                ++run;
            i += run;
            switch (code.unicode()) {
            case u'd':
                if (run == 1)
                    out += QString::number(date.day());
                else if (run == 2)
                    out += twoDigits(date.day());
                else if (run <= 4)
                    out += WeekdayName(Weekday(date), run == 3);
                else if (run == 5)
                    out += formatShortDate(date);
                else
                    out += formatLongDate(date);
                break;
            case u'w':
                // One "w" is the day of the week, two or more the week of the year.
                out += QString::number(run == 1 ? Weekday(date) : weekOfYear(date));
                break;
            case u'm':
                if (afterHour && run <= 2)
                    out += run == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
                else if (run <= 2)
                    out += run == 1 ? QString::number(date.month()) : twoDigits(date.month());
                else
                    out += MonthName(date.month(), run == 3);
                break;
            case u'q':
                // Whole division groups the months by three: March gives 2 / 3 + 1 = 1, December
                // 11 / 3 + 1 = 4.
                out += QString::number((date.month() - 1) / 3 + 1);
                break;
            case u'y':
                // A single "y" is the day of the year: 5 March 2024 gives 65 for "y", 24 for "yy"
                // and 2024 for "yyyy".
                if (run == 1)
                    out += QString::number(date.dayOfYear());
                else if (run <= 3)
                    out += twoDigits(date.year() % 100);
                else
                    out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
                break;
            case u'h': {
                const int h = hourOf(time, twelveHour);
                out += run == 1 ? QString::number(h) : twoDigits(h);
                break;
            }
            case u'n':
                out += run == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
                break;
            case u's':
                out += run == 1 ? QString::number(time.second()) : twoDigits(time.second());
                break;
            case u'c':
                out += formatGeneralDate(value);
                break;
            }
            // Only code letters change this, so the ":" in "hh:mm" does not come between hour and
            // minutes. In "hh:mm:mm" the second "mm" is the month again.
            afterHour = code == u'h';
            continue;
        }
        // "/" and ":" are the locale's separators, which are these same characters.
        out += c;
        ++i;
    }
    return out;
}

std::optional<QDateTime> CDate(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Outer blanks would become separator tokens and shift the positions that readDate and
    // readTime count on.
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    if (begin == end)
        return std::nullopt;
    const auto tokens = tokenize(text.sliced(begin, end - begin));
    if (!tokens)
        return std::nullopt;

    // The time starts at the number before the first ":"; the date, when there is one, stands before
    // it and is separated from it by blanks.
    qsizetype colon = -1;
    // In "5/3/2024 14:30" the first ":" is token 7, so the time starts at token 6, and tokens 0 to
    // 5 are the date with its blank.
    for (qsizetype i = 0; i < tokens->size(); ++i) {
        if ((*tokens)[i].kind == Token::Separator && (*tokens)[i].text == u":") {
            colon = i;
            break;
        }
    }
    QList<Token> dateTokens = *tokens;
    // Midnight stands when the text has no ":" and so no time.
    std::optional<QTime> time = QTime(0, 0);
    if (colon >= 0) {
        const qsizetype timeStart = colon - 1;
        if (timeStart < 0)
            return std::nullopt;
        time = readTime(tokens->mid(timeStart));
        if (!time)
            return std::nullopt;
        dateTokens = tokens->mid(0, timeStart);
        if (!dateTokens.isEmpty()) {
            // Only blanks may part date and time, so "5/3/2024,14:30" is refused. They are removed
            // because readDate wants exactly its own tokens.
            if (dateTokens.back().kind != Token::Separator || dateTokens.back().text != u" ")
                return std::nullopt;
            dateTokens.removeLast();
        }
    }
    if (dateTokens.isEmpty()) {
        if (colon < 0)
            return std::nullopt;
        return QDateTime(zeroDate(), *time);
    }
    const auto date = readDate(dateTokens);
    if (!date)
        return std::nullopt;
    return QDateTime(*date, *time);
}

bool IsDate(QStringView text) {
    return CDate(text).has_value();
}

QDateTime DateAdd(QStringView interval, double number, const QDateTime& value) {
    if (!hasParts(value) || !inRange(value.date()))
        throw RuntimeError::invalidProcedureCall();
    // CLng rounds halves to the even neighbour, so 2.5 adds 2 units, and it throws when the number
    // is beyond 32 bits.
    const qint32 n = CLng(number);
    const QString unit = interval.toString().toLower();
    QDateTime result;
    if (unit == u"yyyy")
        result = QDateTime(value.date().addYears(n), value.time());
    else if (unit == u"q" || unit == u"m") {
        // Tripling a 32-bit number needs 64 bits. The limit of 120000 months exceeds the whole
        // range of dates, so it turns away nothing that could succeed, and it makes the cast to
        // int fit.
        const qint64 months = qint64(n) * (unit == u"q" ? 3 : 1);
        if (std::llabs(months) > 12 * 10000)
            throw RuntimeError::invalidProcedureCall();
        // Qt keeps the day within the target month: 31 January plus one month is the last day of
        // February.
        result = QDateTime(value.date().addMonths(int(months)), value.time());
    } else if (unit == u"y" || unit == u"d" || unit == u"w")
        result = QDateTime(value.date().addDays(n), value.time());
    else if (unit == u"ww")
        result = QDateTime(value.date().addDays(qint64(n) * 7), value.time());
    else if (unit == u"h" || unit == u"n" || unit == u"s") {
        // Clock units go through one line of milliseconds, so they carry into the date: 23:30 plus
        // one hour is 00:30 the next day.
        const qint64 unitMs = unit == u"h" ? 3600000 : unit == u"n" ? 60000 : 1000;
        result = fromWallClockMs(wallClockMs(value) + qint64(n) * unitMs);
    } else
        throw RuntimeError::invalidProcedureCall();
    // Qt may return an invalid date or one outside the allowed years; both end in the same
    // exception as a bad argument.
    if (!hasParts(result) || !inRange(result.date()))
        throw RuntimeError::invalidProcedureCall();
    return result;
}

// Counts the boundaries crossed from a to b, not the full units elapsed: 31 December 2023 to 1
// January 2024 is 1 in "d", "m", "q" and "yyyy" alike. The result is negative when b lies on the
// earlier side.
qint64 DateDiff(QStringView interval, const QDateTime& a, const QDateTime& b) {
    const QString unit = interval.toString().toLower();
    const QDate da = a.date();
    const QDate db = b.date();
    const qint64 days = da.daysTo(db);
    if (unit == u"d" || unit == u"y")
        return days;
    if (unit == u"m")
        return qint64(db.year() - da.year()) * 12 + (db.month() - da.month());
    if (unit == u"q")
        return qint64(db.year() - da.year()) * 4 + ((db.month() - 1) / 3 - (da.month() - 1) / 3);
    if (unit == u"yyyy")
        return db.year() - da.year();
    const QTime ta = a.time();
    const QTime tb = b.time();
    // Minutes are ignored, so 10:59 to 11:01 counts as one hour.
    if (unit == u"h")
        return days * 24 + (tb.hour() - ta.hour());
    if (unit == u"n")
        return days * 1440 + (tb.hour() * 60 + tb.minute()) - (ta.hour() * 60 + ta.minute());
    // Each time is cut to whole seconds before subtracting: 0.9 s to 1.1 s counts as 1.
    if (unit == u"s")
        return days * 86400 + (tb.msecsSinceStartOfDay() / 1000 - ta.msecsSinceStartOfDay() / 1000);
    throw RuntimeError::invalidProcedureCall();
}

int Weekday(QDate date) {
    // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0, so it comes out as 1 and
    // Saturday as 7.
    return date.dayOfWeek() % 7 + 1;
}

double toSerial(const QDateTime& value) {
    const double days = double(zeroDate().daysTo(value.date()));
    const double fraction = double(value.time().msecsSinceStartOfDay()) / double(kMsPerDay);
    // Before the zero date the time of day is subtracted, so that it is always the distance from
    // the whole number: 29 December 1899 at 06:00 is -1.25. Within such a day a later time has a
    // smaller serial.
    return days < 0 ? days - fraction : days + fraction;
}

QDateTime fromSerial(double serial) {
    // The range of dates: 1 January 100 (day -657434) to the last moment of 31 December 9999.
    if (!std::isfinite(serial) || serial <= -657435.0 || serial >= 2958466.0)
        throw RuntimeError::overflow();
    // The reverse of toSerial: the whole part, cut toward zero, is the day and the size of the
    // fraction is the time. -1.25 is 06:00 on 29 December 1899; 0.25 and -0.25 both mean 06:00 on
    // the zero date.
    double whole = std::trunc(serial);
    qint64 ms = std::llround(std::fabs(serial - whole) * double(kMsPerDay));
    if (ms >= kMsPerDay) {
        // Rounded up to the next whole day, which lies further from the zero date.
        whole += serial < 0 ? -1 : 1;
        ms = 0;
    }
    const QDate date = zeroDate().addDays(qint64(whole));
    // Needed after the first range test because rounding can add a day: a serial just under
    // 2958466 may become 1 January 10000.
    if (!inRange(date))
        throw RuntimeError::overflow();
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

} // namespace platform
