/*
 * Reads numbers from text in two ways, rounds them to whole types, and compares, searches and
 * trims text. Val is lenient: it takes the longest numeric start and ignores the rest. IsNumeric,
 * CDbl and the text forms of CInt and CLng go through parseNumeric, which accepts a text only as a
 * whole. Both readings reduce a decimal number to plain ASCII for decimalValue, and send "&H" and
 * "&O" digits through accumulate and then radixValue. Failures of the conversions leave as
 * RuntimeErrors.
 */
#include "platform/Conversion.h"

#include "platform/RuntimeError.h"

#include <QByteArray>
#include <cmath>
#include <limits>
#include <locale.h>
#include <optional>
#include <stdlib.h>

namespace platform {

namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

int digitValue(QChar c, int base) {
    const char16_t u = c.unicode();
    int v = -1;
    if (u >= u'0' && u <= u'9')
        v = u - u'0';
    else if (u >= u'a' && u <= u'f')
        v = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        v = u - u'A' + 10;
    // A digit too large for the base is refused as well: "9" in base 8 gives -1.
    return v < base ? v : -1;
}

// The value of "&H"/"&O" digits: up to 16 bits read as signed 16-bit, up to 32 bits as signed 32-bit,
// as the run time's integer literals are.
double radixValue(quint64 magnitude) {
    // The size of the value decides, not the number of digits: &HFFFF and &H0000FFFF are both -1,
    // while &H10000 is 65536.
    if (magnitude <= 0xFFFF)
        return double(qint16(quint16(magnitude)));
    if (magnitude <= 0xFFFFFFFFu)
        return double(qint32(quint32(magnitude)));
    throw RuntimeError::overflow();
}

// Adds one digit to a "&H"/"&O" magnitude; false once it no longer fits in 32 bits.
bool accumulate(quint64& magnitude, int base, int digit) {
    // Cannot overflow 64 bits as long as the caller stops at the first false, since the magnitude
    // is then at most 32 bits wide beforehand.
    magnitude = magnitude * quint64(base) + quint64(digit);
    return magnitude <= 0xFFFFFFFFu;
}

// Converts the plain ASCII number in `ascii` ("-12.5e3"), throwing Overflow beyond a double.
double decimalValue(const QByteArray& ascii) {
    // strtod_l in the C locale: the process locale may use another decimal point. Unlike QByteArray's
    // conversion it tells overflow (infinity) from a value too small for a double (0, as the run time has it).
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    // The end pointer is not asked for, so the callers must pass only text they have already
    // checked.
    const double value = strtod_l(ascii.constData(), nullptr, cLocale);
    if (std::isinf(value))
        throw RuntimeError::overflow();
    return value;
}

// Walks a text the way Val reads it: skipping blanks, tabs and line feeds wherever they stand.
class ValCursor {
public:
    // The position rests on a character that counts or at the end, here and after each advance();
    // "1 2 3" therefore reads as 123.
    explicit ValCursor(QStringView text) : m_text(text) { skip(); }
    bool atEnd() const { return m_pos >= m_text.size(); }
    // The null character at the end matches no digit, sign or letter, so reading loops stop
    // without a separate test.
    QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }
    void advance() {
        ++m_pos;
        skip();
    }
    qsizetype mark() const { return m_pos; }
    // Does not skip blanks, so `pos` should come from mark().
    void reset(qsizetype pos) { m_pos = pos; }

private:
    void skip() {
        // A carriage return is not skipped and so ends the number.
        while (m_pos < m_text.size() && (m_text[m_pos] == u' ' || m_text[m_pos] == u'\t' || m_text[m_pos] == u'\n'))
            ++m_pos;
    }
    QStringView m_text;
    qsizetype m_pos = 0;
};

// Overflow is a flag of its own so that CDbl can tell a number too large from a text that is no
// number.
struct Parsed {
    double value = 0;
    bool overflow = false;
};

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// The strict reading of IsNumeric and the text conversions: nullopt when `text` is not a number.
std::optional<Parsed> parseNumeric(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Only blanks and tabs at the two ends are dropped; a line feed, which Val skips, makes the
    // text non-numeric here.
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    const QStringView s = text.sliced(begin, end - begin);
    if (s.isEmpty())
        return std::nullopt;

    // A bare "&H" is too short for this branch and fails below for want of digits.
    if (s.size() >= 3 && s[0] == u'&') {
        const QChar kind = s[1].toUpper();
        const int base = kind == u'H' ? 16 : kind == u'O' ? 8 : 0;
        if (base == 0)
            return std::nullopt;
        quint64 magnitude = 0;
        bool fits = true;
        for (qsizetype i = 2; i < s.size(); ++i) {
            const int d = digitValue(s[i], base);
            if (d < 0)
                return std::nullopt;
            // After an overflow the magnitude is left alone, but the loop still checks the
            // remaining digits: "&H1FFFFFFFFZ" is no number rather than an overflow.
            fits = fits && accumulate(magnitude, base, d);
        }
        if (!fits)
            return Parsed{0, true};
        return Parsed{radixValue(magnitude), false};
    }

    QByteArray ascii;
    qsizetype i = 0;
    bool sign = false;
    bool dollar = false;
    // One sign and one "$" may stand in either order: "-$5" and "$-5" are both -5, "--5" is
    // refused.
    while (i < s.size() && (s[i] == u'+' || s[i] == u'-' || s[i] == u'$')) {
        if (s[i] == u'$') {
            if (dollar)
                return std::nullopt;
            dollar = true;
        } else {
            if (sign)
                return std::nullopt;
            sign = true;
            if (s[i] == u'-')
                ascii.append('-');
        }
        ++i;
    }
    int digits = 0;
    // The width of the groups is not checked: "1,2,3" reads as 123, while "1," and "1,,2" are
    // refused.
    while (i < s.size() && (isDigit(s[i]) || s[i] == u',')) {
        if (s[i] == u',') {
            // A thousands separator stands between digits.
            if (digits == 0 || i + 1 >= s.size() || !isDigit(s[i + 1]))
                return std::nullopt;
        } else {
            ascii.append(char(s[i].unicode()));
            ++digits;
        }
        ++i;
    }
    if (i < s.size() && s[i] == u'.') {
        ascii.append('.');
        ++i;
        while (i < s.size() && isDigit(s[i])) {
            ascii.append(char(s[i].unicode()));
            ++digits;
            ++i;
        }
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass and "." does
    // not.
    if (digits == 0)
        return std::nullopt;
    if (i < s.size() && (s[i].toUpper() == u'E' || s[i].toUpper() == u'D')) {
        // A "D" exponent is written as "e", the form strtod understands.
        ascii.append('e');
        ++i;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
            ascii.append(char(s[i++].unicode()));
        const qsizetype exponentStart = i;
        while (i < s.size() && isDigit(s[i]))
            ascii.append(char(s[i++].unicode()));
        // Stricter than Val: "1e" is no number here.
        if (i == exponentStart)
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;
    try {
        // The text now has a form strtod reads in full, so the one error to expect is Overflow,
        // which becomes the flag.
        return Parsed{decimalValue(ascii), false};
    } catch (const RuntimeError&) {
        return Parsed{0, true};
    }
}

double roundHalfEven(double value) {
    const double floor = std::floor(value);
    const double fraction = value - floor;
    if (fraction > 0.5)
        return floor + 1;
    if (fraction < 0.5)
        return floor;
    // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 has the floor
    // -3, which is odd, and gives -2.
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

template <typename Int> Int toWhole(double value) {
    // Catches NaN too, which would pass both range comparisons below.
    if (!std::isfinite(value))
        throw RuntimeError::overflow();
    const double rounded = roundHalfEven(value);
    // The range is tested after rounding. For qint16, 32767.4 becomes 32767 and fits, 32767.5
    // becomes 32768 and overflows, and -32768.5 becomes -32768 and fits.
    if (rounded < double(std::numeric_limits<Int>::min()) || rounded > double(std::numeric_limits<Int>::max()))
        throw RuntimeError::overflow();
    return Int(rounded);
}

} // namespace

// Gives 0 for a text that does not start with a number and ignores whatever follows one: "12abc"
// is 12 and "1,234" is 1.
double Val(QStringView text) {
    ValCursor c(text);
    if (c.peek() == u'&') {
        const qsizetype start = c.mark();
        c.advance();
        const QChar kind = c.peek().toUpper();
        const int base = kind == u'H' ? 16 : kind == u'O' ? 8 : 0;
        if (base == 0) {
            c.reset(start);
            return 0;
        }
        c.advance();
        quint64 magnitude = 0;
        // Stops at the first character that is no digit of the base; "&H" alone leaves the
        // magnitude 0.
        for (int d; (d = digitValue(c.peek(), base)) >= 0; c.advance()) {
            if (!accumulate(magnitude, base, d))
                throw RuntimeError::overflow();
        }
        return radixValue(magnitude);
    }

    QByteArray ascii;
    if (c.peek() == u'-' || c.peek() == u'+') {
        if (c.peek() == u'-')
            ascii.append('-');
        c.advance();
    }
    int digits = 0;
    while (isDigit(c.peek())) {
        ascii.append(char(c.peek().unicode()));
        ++digits;
        c.advance();
    }
    if (c.peek() == u'.') {
        ascii.append('.');
        c.advance();
        while (isDigit(c.peek())) {
            ascii.append(char(c.peek().unicode()));
            ++digits;
            c.advance();
        }
    }
    if (digits == 0)
        return 0;
    if (c.peek().toUpper() == u'E' || c.peek().toUpper() == u'D') {
        // The exponent counts only when a digit follows ("1e" and "1e+" are 1).
        const qsizetype start = c.mark();
        // Collected apart from the mantissa, so that an exponent without digits leaves `ascii` as
        // it was.
        QByteArray exponent("e");
        c.advance();
        if (c.peek() == u'-' || c.peek() == u'+') {
            exponent.append(char(c.peek().unicode()));
            c.advance();
        }
        bool any = false;
        while (isDigit(c.peek())) {
            exponent.append(char(c.peek().unicode()));
            any = true;
            c.advance();
        }
        if (any)
            ascii.append(exponent);
        else
            c.reset(start);
    }
    return decimalValue(ascii);
}

// A well-formed number beyond the range of a double, such as "1e400", counts as not numeric.
bool IsNumeric(QStringView text) {
    const auto parsed = parseNumeric(text);
    return parsed && !parsed->overflow;
}

// Raises a type mismatch for a text that is no number and Overflow for one too large.
double CDbl(QStringView text) {
    const auto parsed = parseNumeric(text);
    if (!parsed)
        throw RuntimeError::typeMismatch();
    if (parsed->overflow)
        throw RuntimeError::overflow();
    return parsed->value;
}

qint16 CInt(double value) {
    return toWhole<qint16>(value);
}
qint32 CLng(double value) {
    return toWhole<qint32>(value);
}
// Goes through a double, so the text may hold a fraction or a radix prefix: "2.5" gives 2 and
// "&HFFFF" gives -1.
qint16 CInt(QStringView text) {
    return CInt(CDbl(text));
}
qint32 CLng(QStringView text) {
    return CLng(CDbl(text));
}

int textCompare(QStringView a, QStringView b) {
    const int r = a.compare(b, Qt::CaseInsensitive);
    // Qt promises only the sign of its result; callers here get exactly -1, 0 or 1.
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

bool textEquals(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

qsizetype textIndexOf(QStringView haystack, QStringView needle, qsizetype from) {
    // A negative start would make Qt count from the end, so it is refused first.
    if (from < 0 || from > haystack.size())
        return -1;
    return haystack.indexOf(needle, from, Qt::CaseInsensitive);
}

QString LTrim(QStringView text) {
    qsizetype start = 0;
    // Only the space character is trimmed; tabs and line ends stay.
    while (start < text.size() && text[start] == u' ')
        ++start;
    return text.mid(start).toString();
}

QString RTrim(QStringView text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    return text.left(end).toString();
}

QString Trim(QStringView text) {
    // The temporary from RTrim lives until LTrim has returned its own copy, so the view into it
    // stays valid.
    return LTrim(RTrim(text));
}

} // namespace platform
