/*
 * Checks how numbers become text and back, and how rounding, remainder and the small numeric
 * functions behave at their limits. A number carries a type, integer or double, and may also carry
 * a width and decimals for display. Str uses these when no width is given, so several tests check
 * a result both by value and by its shown text. Ties are rounded on the decimal form, away from
 * zero.
 */
#include "runtime/core/fixture.h"
#include "runtime/lib/functions.h"
#include "runtime/lib/numbers.h"

#include <cmath>

using namespace kestrel::rt;

namespace {

class NumbersTest : public RuntimeTest {};

TEST_F(NumbersTest, StrWithWidthAndDecimals) {
    struct Case {
        Value n;
        int width;
        int decimals; // -1: not given
        const char* expected;
    };
    // The rounded text has to fit the width, or stars fill it. "0.50" needs four places, so width
    // 3 drops the zero; "-.50" needs four as well, so width 3 gives stars. The smallest 64-bit
    // integer has exactly 20 characters and just fits. Infinity gives stars at once.
    const Case cases[] = {
        {Value(123.456), 7, 2, " 123.46"},
        {Value(123.456), 5, -1, "  123"}, // width alone means no decimals
        {Value(12345), 3, -1, "***"},     // overflow fills the width
        {Value(-1.5), 4, 1, "-1.5"},
        {Value(-1.5), 3, 1, "***"},     // the sign needs a place too
        {Value(2.675), 6, 2, "  2.68"}, // 2.675 is a hair below in binary
        {Value(-2.5), 3, -1, " -3"},    // half away from zero
        {Value(0.5), 3, -1, "  1"},
        {Value(-0.001), 5, 2, " 0.00"}, // no negative zero
        {Value(0.5), 3, 2, ".50"},      // the leading zero goes to make it fit
        {Value(-0.5), 4, 2, "-.50"},
        {Value(0.5), 4, 2, "0.50"},
        {Value(0.5), 2, 2, "**"},
        {Value(-0.5), 3, 2, "***"},
        {Value(5), 6, 2, "  5.00"},
        {Value(5), 0, -1, "         5"}, // a width below 1 takes the default
        {Value::integer(INT64_MIN), 20, -1, "-9223372036854775808"},
        {Value::number(HUGE_VAL, 10, 2), 6, 2, "******"},
        {Value(1e300), 8, -1, "********"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(str(c.n, c.width, c.decimals), c.expected) << c.expected;
    }
}

TEST_F(NumbersTest, StrDefaultsComeFromTheNumber) {
    EXPECT_EQ(str(Value(5)), "         5");
    EXPECT_EQ(str(Value(-5)), "        -5");
    // Eleven digits do not fit the usual width of 10.
    EXPECT_EQ(str(Value(12345678901LL)), "         12345678901"); // wide integers get 20
    // A computed double takes SET DECIMALS: ten integer places, the point and two.
    EXPECT_EQ(str(Value(10.0) / Value(3.0)), "         3.33");
    // A number with decimals of its own shows those: ten places, the point and five decimals make
    // 16 characters.
    EXPECT_EQ(str(Value::number(3.14159, 5)), "         3.14159");
    // SET FIXED shows every double with SET DECIMALS.
    settings().fixed = true;
    settings().decimals = 3;
    EXPECT_EQ(str(Value::number(1.5, 1)), "         1.500");
    // SET FIXED leaves integers alone.
    EXPECT_EQ(str(Value(7)), "         7");
}

TEST_F(NumbersTest, StrThroughTheRegistryRejectsNonNumbers) {
    // The "?" stands in as the answer of the failing call, so the next line can tell that the
    // error was raised.
    answer_errors_with(Value("?"));
    EXPECT_EQ(call_function("STR", {Value("x")}).str(), "?");
    ASSERT_NE(last_error(), nullptr);
    EXPECT_EQ(last_error()->gencode(), EG_ARG);
    // The registry finds a function by its name in either case.
    EXPECT_EQ(call_function("str", {Value(42), Value(4)}).str(), "  42");
}

TEST_F(NumbersTest, RoundOnTheDecimalForm) {
    struct Case {
        double value;
        int decimals;
        double expected;
    };
    // 1.005 is stored slightly below the tie, so scaling by 100 and rounding would give 1.0 where
    // 1.01 is wanted. Negative decimals round to the left of the point: -2 makes 1234.5678 into
    // 1200. Results are compared exactly, with no tolerance.
    const Case cases[] = {
        {2.675, 2, 2.68}, {1.005, 2, 1.01},  {8.325, 2, 8.33}, {0.285, 2, 0.29},
        {-1.45, 1, -1.5}, {2.5, 0, 3.0},     {-2.5, 0, -3.0},  {1234.5678, -2, 1200.0},
        {0.0, 2, 0.0},    {1e300, 2, 1e300}, {0.004, 2, 0.0},  {999.995, 2, 1000.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lib::round_number(c.value, c.decimals), c.expected) << c.value;
    }
    // The result keeps its two decimals, which is why Str shows 2.68 without being told.
    const Value r = call_function("ROUND", {Value(2.675), Value(2)});
    EXPECT_EQ(str(r), "         2.68");
    EXPECT_TRUE(call_function("ROUND", {Value(2.5), Value(0)}).is_int());
    // 1250 lies halfway and goes up to 1300; rounding to even would give 1200.
    EXPECT_EQ(call_function("ROUND", {Value(1250), Value(-2)}).as_int(), 1300);
}

TEST_F(NumbersTest, ValReadsLeadingNumber) {
    struct Case {
        const char* text;
        double value;
        bool integer;
        const char* shown; // Str() of the result
    };
    // Val remembers the width and decimals of the text it read: "12abc" has five characters, so 12
    // shows with three blanks before it. Reading stops at the first character that does not
    // belong, and the e of an exponent is one, so "1.5e3" is 1.5.
    const Case cases[] = {
        {"  12.50", 12.5, false, "  12.50"},
        {"-7", -7, true, "-7"},
        {"+3", 3, true, " 3"},
        {"12abc", 12, true, "   12"},
        {".5", 0.5, false, "0.5"},
        {"abc", 0, true, "  0"},
        {"", 0, true, "0"},
        {"1.5e3", 1.5, false, "1.5"},
    };
    for (const Case& c : cases) {
        const Value v = val(c.text);
        EXPECT_DOUBLE_EQ(v.as_double(), c.value) << c.text;
        EXPECT_EQ(v.is_int(), c.integer) << c.text;
        EXPECT_EQ(str(v), c.shown) << c.text;
    }
}

TEST_F(NumbersTest, ModFollowsTheDivisorsSign) {
    struct Case {
        Value n, base;
        double expected;
    };
    // -1 mod 3 is -1+3 = 2, where the C++ operator % gives -1. For -5.5 and 2 the quotient is
    // rounded down to -3, leaving 0.5. A divisor of 0 answers the number itself. The last row
    // needs its own path, since INT64_MIN % -1 overflows in C++.
    const Case cases[] = {
        {Value(5), Value(3), 2},      {Value(-1), Value(3), 2},         {Value(1), Value(-3), -2},
        {Value(-1), Value(-3), -1},   {Value(5), Value(0), 5},          {Value(5.5), Value(2), 1.5},
        {Value(-5.5), Value(2), 0.5}, {Value(INT64_MIN), Value(-1), 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(call_function("MOD", {c.n, c.base}).as_double(), c.expected);
    }
}

TEST_F(NumbersTest, IntAbsMaxMin) {
    // INT cuts towards zero; rounding down would give -4.
    EXPECT_EQ(call_function("INT", {Value(-3.7)}).as_int(), -3);
    EXPECT_TRUE(call_function("INT", {Value(3.7)}).is_int());
    EXPECT_EQ(call_function("ABS", {Value(-4)}).as_int(), 4);
    // The positive counterpart does not fit 64 bits, so the answer becomes a double.
    EXPECT_DOUBLE_EQ(call_function("ABS", {Value::integer(INT64_MIN)}).as_double(),
                     9.2233720368547758e18);
    EXPECT_EQ(call_function("MAX", {Value(2), Value(7.5)}).as_double(), 7.5);
    EXPECT_EQ(call_function("MIN", {Value::date(10), Value::date(3)}).julian(), 3);
    answer_errors_with(Value(0));
    // A number and a string have no common order, so this raises one error.
    call_function("MAX", {Value(1), Value("a")});
    EXPECT_EQ(error_count(), 1u);
}

} // namespace
