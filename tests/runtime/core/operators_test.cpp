/*
 * Checks the runtime's operators table by table: string equality under both EXACT settings,
 * ordering, arithmetic result types and decimals, date and string arithmetic, and the errors
 * raised for bad operands. Most tests walk an array of cases and compare each result with the
 * expected columns. The settings for EXACT and decimals are shared runtime state read by the
 * operators, so they must be set before the operation runs. Error tests install a recorder whose
 * answer becomes the operator's result.
 */
#include "fixture.h"

#include <cstdint>

using namespace kestrel::rt;

namespace {

class OperatorTest : public RuntimeTest {};

TEST_F(OperatorTest, StringEqualityUnderExactOffAndOn) {
    struct Case {
        const char* left;
        const char* right;
        bool eq_off, eq_on, exact;
    };
    // With EXACT off, "=" asks whether left begins with right; with it on, trailing blanks are
    // ignored and the rest must match. "==" wants the same bytes and length in both modes. So "abc
    // " against "abc" is equal either way but not exactly equal, while the swapped pair fails with
    // EXACT off because the right side is longer.
    const Case cases[] = {
        {"abc", "abc", true, true, true},
        {"abc", "ab", true, false, false},  // right is a prefix of left
        {"ab", "abc", false, false, false}, // but not the other way round
        {"abc", "", true, false, false},    // "" on the right matches anything
        {"", "abc", false, false, false},
        {"", "", true, true, true},
        {"abc  ", "abc", true, true, false}, // EXACT ON ignores trailing blanks
        {"abc", "abc  ", false, true, false},
        {"abc", "ABC", false, false, false}, // bytes, not case-folded
        {"   ", "", true, true, false},
    };
    for (const Case& c : cases) {
        settings().exact = false;
        EXPECT_EQ(equal(c.left, c.right), c.eq_off) << c.left << " = " << c.right;
        EXPECT_EQ(not_equal(c.left, c.right), !c.eq_off) << c.left << " != " << c.right;
        EXPECT_EQ(exact_equal(c.left, c.right), c.exact) << c.left << " == " << c.right;
        settings().exact = true;
        EXPECT_EQ(equal(c.left, c.right), c.eq_on) << c.left << " = " << c.right << " (exact)";
        EXPECT_EQ(exact_equal(c.left, c.right), c.exact)
            << c.left << " == " << c.right << " (exact)";
    }
}

TEST_F(OperatorTest, OrderingOfNumbersStringsDatesAndLogicals) {
    struct Case {
        Value a, b;
        int order; // -1, 0, 1
    };
    // Numbers compare by value whatever their decimals, and strings by their first differing byte,
    // not by length: "b" is above "abc". Comparing as signed char would make "\x80" negative and
    // put it below "a".
    const Case cases[] = {
        {1, 2, -1},
        {Value::number(2.5, 1), 2, 1},
        {3, Value::number(3.0, 1), 0},
        {"abc", "abd", -1},
        {"b", "abc", 1},
        {"\x80", "a", 1}, // byte order, unsigned
        {Value::date(10), Value::date(9), 1},
        {false, true, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(less(c.a, c.b), c.order < 0);
        EXPECT_EQ(less_equal(c.a, c.b), c.order <= 0);
        EXPECT_EQ(greater(c.a, c.b), c.order > 0);
        EXPECT_EQ(greater_equal(c.a, c.b), c.order >= 0);
        EXPECT_EQ(equal(c.a, c.b), c.order == 0);
    }
}

TEST_F(OperatorTest, ComparingUnlikeTypesRaisesAnArgumentError) {
    answer_errors_with(Value(true));
    // The comparison's result is the error block's answer, .T., which is why it counts as true
    // here.
    EXPECT_TRUE(less(1, "1")); // the substitute
    ASSERT_NE(last_error(), nullptr);
    EXPECT_EQ(last_error()->gencode(), EG_ARG);
    EXPECT_EQ(last_error()->subcode(), 1073);
    EXPECT_EQ(last_error()->operation(), "<");
    EXPECT_EQ(last_error()->args().len(), 2u);

    EXPECT_FALSE(equal(Value(), 0)); // NIL is never an error, just unequal
    // Still the one error from less(): comparing NIL with 0 added none.
    EXPECT_EQ(error_count(), 1u);
}

TEST_F(OperatorTest, ArithmeticFollowsXBaseTyping) {
    // Must come before the table, because the operators run while the cases are being built.
    settings().decimals = 2;
    const std::int64_t big = INT64_MAX;
    struct Case {
        const char* what;
        Value result;
        char type;
        bool is_int;
        double number;
        int decimals;
    };
    // Integers that overflow become doubles rather than wrapping. Sums and differences keep the
    // larger number of decimals (1 and 2 give 2), products add them (1 + 2 = 3), and a division
    // without an integer result takes the decimals setting. INT64_MIN / -1 is such a division,
    // since 2^63 does not fit. The remainder keeps the sign of the dividend.
    const Case cases[] = {
        {"int + int", Value(2) + Value(3), 'N', true, 5, 0},
        {"int + int overflows", Value(big) + Value(1), 'N', false, 9.2233720368547758e18, 0},
        {"int * int overflows", Value(big) * Value(2), 'N', false, 1.8446744073709552e19, 0},
        {"exact division", Value(6) / Value(3), 'N', true, 2, 0},
        {"inexact division", Value(7) / Value(2), 'N', false, 3.5, 2},
        {"min / -1", Value(INT64_MIN) / Value(-1), 'N', false, 9.2233720368547758e18, 2},
        {"int % int", Value(7) % Value(3), 'N', true, 1, 0},
        {"negative %", Value(-7) % Value(3), 'N', true, -1, 0},
        {"1.50 + 1", Value::number(1.50, 2) + Value(1), 'N', false, 2.5, 2},
        {"1.5 - 0.25", Value::number(1.5, 1) - Value::number(0.25, 2), 'N', false, 1.25, 2},
        {"1.5 * 1.25", Value::number(1.5, 1) * Value::number(1.25, 2), 'N', false, 1.875, 3},
        {"unary minus", -Value(5), 'N', true, -5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result.valtype(), c.type) << c.what;
        EXPECT_EQ(c.result.is_int(), c.is_int) << c.what;
        EXPECT_DOUBLE_EQ(c.result.as_double(), c.number) << c.what;
        EXPECT_EQ(c.result.decimals(), c.decimals) << c.what;
    }
    settings().decimals = 4;
    EXPECT_EQ((Value(1) / Value(3)).decimals(), 4);
}

TEST_F(OperatorTest, DatesAndStrings) {
    // Dates count in days, so adding 31 gives 2440619, and subtracting two dates gives a plain
    // integer, here 12.
    Value d = Value::date(2440588);
    EXPECT_EQ((d + Value(31)).julian(), 2440619);
    EXPECT_EQ((Value(1) + d).julian(), 2440589);
    EXPECT_EQ((d - Value(1)).julian(), 2440587);
    Value days = Value::date(2440600) - d;
    EXPECT_TRUE(days.is_int());
    EXPECT_EQ(days.as_int(), 12);

    EXPECT_EQ((Value("ab") + Value("cd")).str(), "abcd");
    // "-" moves the left side's trailing blanks to the end: "ab" + "cd " + two blanks makes "abcd"
    // with three blanks, and the total length stays 7.
    EXPECT_EQ((Value("ab  ") - Value("cd ")).str(), "abcd   ");
    EXPECT_EQ((Value("   ") - Value("x")).str(), "x   ");
    // The explicit length keeps the zero byte in the string; it counts like any other, giving 2 +
    // 1 = 3.
    EXPECT_EQ((Value(std::string("a\0", 2)) + Value("b")).len(), 3u);
}

TEST_F(OperatorTest, BadOperandsAndZeroDivisorsRaise) {
    struct Case {
        const char* what;
        // A function rather than a result, so the operation runs only after the loop has installed
        // its error block.
        Value (*op)();
        int gencode, subcode;
        // Binary operators report both operands; only the unary minus row overrides this with 1.
        std::size_t operands = 2;
    };
    const Case cases[] = {
        {"n + c", [] { return Value(1) + Value("a"); }, EG_ARG, 1081},
        {"d + d", [] { return Value::date(5) + Value::date(5); }, EG_ARG, 1081},
        {"n - d", [] { return Value(1) - Value::date(5); }, EG_ARG, 1082},
        {"c * n", [] { return Value("a") * Value(2); }, EG_ARG, 1083},
        {"NIL / n", [] { return Value() / Value(2); }, EG_ARG, 1084},
        {"n / 0", [] { return Value(1) / Value(0); }, EG_ZERODIV, 1340},
        {"n / 0.0", [] { return Value(1) / Value::number(0.0, 1); }, EG_ZERODIV, 1340},
        {"n % 0", [] { return Value(1) % Value(0); }, EG_ZERODIV, 1341},
        {"-c", [] { return -Value("a"); }, EG_ARG, 1080, 1},
    };
    for (const Case& c : cases) {
        // Renewed for each case, so last_error() cannot return an error left by the case before.
        answer_errors_with(Value(0));
        Value r = c.op();
        EXPECT_TRUE(r.is_number() && r.as_int() == 0) << c.what; // the substitute
        ASSERT_NE(last_error(), nullptr) << c.what;
        EXPECT_EQ(last_error()->gencode(), c.gencode) << c.what;
        EXPECT_EQ(last_error()->subcode(), c.subcode) << c.what;
        EXPECT_TRUE(last_error()->can_substitute()) << c.what;
        EXPECT_EQ(last_error()->args().len(), c.operands) << c.what;
    }
}

} // namespace
