/*
 * Checks how doubles and texts become numbers, how texts compare without regard to case, and what
 * a RuntimeError carries. Most tests walk a table of cases and stream the input into the failure
 * message, so a failing row names itself. Expected failures are run-time error numbers: 6 for a
 * value out of range and 13 for text that is no number. The helper errorOf turns a throw into that
 * number and gives 0 when nothing is thrown.
 */
#include "platform/Conversion.h"
#include "platform/RuntimeError.h"

#include "platform/tests/ErrorNumber.h"
#include <QString>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>
#include <limits>

using namespace platform;
using platform::test::errorOf;

namespace {} // namespace

// Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, while 2.4999 and 2.5000001 sit
// just beside a tie and round normally. The range applies to the rounded value: -32768.5 becomes
// -32768 and still fits.
TEST(Conversion, CIntRoundsHalvesToEven) {
    struct Case {
        double in;
        int out;
    };
    const Case cases[] = {
        {2.5, 2},       {3.5, 4},         {-2.5, -2},       {-3.5, -4},         {0.5, 0},
        {1.5, 2},       {-0.5, 0},        {2.4999, 2},      {2.5000001, 3},     {-2.6, -3},
        {32767, 32767}, {32767.4, 32767}, {-32768, -32768}, {-32768.5, -32768}, {0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CInt(c.in), c.out) << c.in;
}

// The smallest failing values follow from rounding first: 32767.5 is a tie that goes to the even
// 32768, and -32768.6 goes to -32769. Infinities and NaN report the same overflow.
TEST(Conversion, CIntOverflowsBeyondSixteenBits) {
    const double inf = std::numeric_limits<double>::infinity();
    for (double v : {32768.0, 32767.5, -32768.6, -32769.0, 1e300, inf, -inf, std::nan("")}) {
        try {
            CInt(v);
            // Reached only when CInt returns. The exception is caught here rather than through
            // errorOf because the description is checked as well as the number.
            ADD_FAILURE() << "no overflow for " << v;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), 6) << v;
            EXPECT_EQ(e.description(), "Overflow");
        }
    }
}

TEST(Conversion, CLngRangeAndRounding) {
    EXPECT_EQ(CLng(2147483647.0), 2147483647);
    // The tie goes to the even -2147483648, the lowest 32-bit value, whereas 2147483647.5 below
    // goes to 2147483648, one too many.
    EXPECT_EQ(CLng(-2147483648.5), std::numeric_limits<qint32>::min());
    EXPECT_EQ(CLng(40000.5), 40000);
    EXPECT_EQ(CLng(40001.5), 40002);
    EXPECT_EQ(errorOf([] { CLng(2147483647.5); }), 6);
    EXPECT_EQ(errorOf([] { CLng(-2147483649.0); }), 6);
}

// The whole text must be a number, so "12abc" is a type mismatch. A number that is well formed but
// too large, such as "1e400", is an overflow instead. Hexadecimal of four digits is read as a
// signed 16-bit value: &HFFFF is -1, while &H10000 is 65536 and does not fit CInt.
TEST(Conversion, TextToWholeNumber) {
    struct Case {
        const char16_t* text;
        int value; // when error is 0
        int error;
    };
    const Case cases[] = {
        {u" 2.5 ", 2, 0},      {u"3.5", 4, 0},     {u"1,234", 1234, 0}, {u"$12", 12, 0},    {u"-1e3", -1000, 0},
        {u"&H7FFF", 32767, 0}, {u"&HFFFF", -1, 0}, {u"&O17", 15, 0},    {u"abc", 0, 13},    {u"", 0, 13},
        {u"12abc", 0, 13},     {u"40000", 0, 6},   {u"1e400", 0, 6},    {u"&H10000", 0, 6}, {u"&H100000000", 0, 6},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        // Stays 0 when the conversion throws, so it is compared only for rows that expect no
        // error.
        int got = 0;
        const int error = errorOf([&] { got = CInt(text); });
        EXPECT_EQ(error, c.error) << text.toStdString();
        if (c.error == 0) {
            EXPECT_EQ(got, c.value) << text.toStdString();
        }
    }
    EXPECT_EQ(CLng(u"&H10000"), 65536);
    // Eight hexadecimal digits fill 32 bits, so the top bit makes the value negative.
    EXPECT_EQ(CLng(u"&HFFFFFFFF"), -1);
    EXPECT_EQ(errorOf([] { CLng(u"x"); }), 13);
}

// Val takes the longest number at the start and gives 0 when there is none, with no type mismatch.
// Spaces, tabs and line feeds are skipped even between digits, so "\t-4.5\n6" is -4.56, but a
// carriage return stops it. An exponent without digits is dropped: "1e+" is 1.
TEST(Conversion, ValReadsTheLeadingNumber) {
    struct Case {
        const char16_t* text;
        double value;
    };
    const Case cases[] = {
        {u"12abc", 12},
        {u"", 0},
        {u"abc", 0},
        {u"  1 2 3", 123},
        {u"\t-4.5\n6", -4.56},
        {u"1.2.3", 1.2},
        {u"1e3", 1000},
        {u"1D2", 100},
        {u"2E-2", 0.02},
        {u"1e", 1},
        {u"1e+", 1},
        {u"1ex", 1},
        {u"+5", 5},
        {u"-.5", -0.5},
        {u".", 0},
        {u"1,000", 1},
        {u"--5", 0},
        {u"&H1F", 31},
        {u"&h ff", 255},
        {u"&HFFFF", -1},
        {u"&H8000", -32768},
        {u"&H10000", 65536},
        {u"&HFFFFFFFF", -1},
        {u"&O17", 15},
        {u"&O8", 0},
        {u"&H", 0},
        {u"&X1", 0},
        {u"1e-400", 0},
        {u"$5", 0},
        {u"\r5", 0},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_DOUBLE_EQ(Val(text), c.value) << text.toStdString();
    }
    // Too large a number is still an error: 1e400 exceeds a double and &H100000000 needs 33 bits.
    // Too small a one, 1e-400 in the table, quietly becomes 0.
    EXPECT_EQ(errorOf([] { Val(u"1e400"); }), 6);
    EXPECT_EQ(errorOf([] { Val(u"&H100000000"); }), 6);
}

// Stricter than Val: nothing may be left over. One sign and one $ may stand in either order, and
// blanks only at the ends. A comma needs a digit on both sides, but groups need not have three
// digits, so "1,2" passes and "1,,2" does not.
TEST(Conversion, IsNumeric) {
    struct Case {
        const char16_t* text;
        bool numeric;
    };
    const Case cases[] = {
        {u" 1e3 ", true},  {u"abc", false},   {u"", false},       {u".", false},   {u"1.", true},
        {u".5", true},     {u"\t7\t", true},  {u"-3", true},      {u"+3", true},   {u"$5", true},
        {u"-$5", true},    {u"$-5", true},    {u"1,234.5", true}, {u"1,2", true},  {u"1,,2", false},
        {u",1", false},    {u"1,", false},    {u"1.2.3", false},  {u"1e", false},  {u"1d-2", true},
        {u"&H1F", true},   {u"&h1f", true},   {u"&O17", true},    {u"&H", false},  {u"&HG", false},
        {u"&O8", false},   {u"12abc", false}, {u"1 2", false},    {u"--1", false}, {u"$$1", false},
        {u"1e400", false}, {u"   ", false},   {u"-", false},      {u"$", false},   {u"1.5e+10", true},
        {u"\n1", false},   {u"1.,5", false},  {u"1,000.5", true}, {u"&H1 ", true}, {u"& H1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNumeric(c.text), c.numeric) << QString::fromUtf16(c.text).toStdString();
    EXPECT_DOUBLE_EQ(CDbl(u" 1,234.5 "), 1234.5);
    // D marks an exponent just as E does, so this is -(1 * 10^2).
    EXPECT_DOUBLE_EQ(CDbl(u"-$1D2"), -100);
}

// The result is exactly -1, 0 or 1, and textEquals must agree with a result of 0. "a" sorts before
// "B" although its character code, 0x61, is above 0x42.
TEST(Conversion, TextCompareWithoutCase) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int result;
    };
    const Case cases[] = {
        {u"abc", u"ABC", 0}, {u"a", u"B", -1}, {u"B", u"a", 1},  {u"École", u"éCOLE", 0},
        {u"", u"", 0},       {u"", u"a", -1},  {u"ab", u"a", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textCompare(c.a, c.b), c.result);
        EXPECT_EQ(textEquals(c.a, c.b), c.result == 0);
    }
    EXPECT_EQ(textIndexOf(u"Hello World", u"WORLD"), 6);
    // Positions count from 0 and the search begins at 5, so the o at 4 is passed over and the one
    // at 7 is found.
    EXPECT_EQ(textIndexOf(u"Hello World", u"o", 5), 7);
    EXPECT_EQ(textIndexOf(u"Hello World", u"WORLD", 7), -1);
    EXPECT_EQ(textIndexOf(u"Hello", u"x"), -1);
    // A start beyond the end finds nothing and is no error.
    EXPECT_EQ(textIndexOf(u"Hello", u"h", 99), -1);
}

TEST(RuntimeError, CarriesNumberDescriptionAndSource) {
    const RuntimeError standard(9, "modCommon");
    EXPECT_EQ(standard.number(), 9);
    EXPECT_EQ(standard.description(), "Subscript out of range");
    EXPECT_EQ(standard.source(), "modCommon");
    EXPECT_STREQ(standard.what(), "Subscript out of range");

    // A description given by the caller replaces the standard one. The dash and the accented
    // letter show that what() returns it as UTF-8.
    const RuntimeError own(1001, QString::fromUtf8("Archive file not found – é"), "TZLBArchive");
    EXPECT_EQ(own.description(), QString::fromUtf8("Archive file not found – é"));
    EXPECT_STREQ(own.what(), "Archive file not found – é");

    EXPECT_EQ(RuntimeError(5).description(), "Invalid procedure call or argument");
    EXPECT_EQ(RuntimeError(13).description(), "Type mismatch");
    // A number without a standard text of its own gets this general one.
    EXPECT_EQ(RuntimeError(31999).description(), "Application-defined or object-defined error");
}
