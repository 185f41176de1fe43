/*
 * Checks how values turn into text under a picture, by comparing transform()'s result with tables
 * of expected strings. The table tests pass their rows to check(), which runs them in order and
 * goes on after a mismatch. The last test goes through call_function instead, to see what
 * unsuitable arguments lead to.
 */
#include "runtime/core/fixture.h"
#include "runtime/lib/functions.h"

#include <cmath>

using namespace kestrel::rt;

namespace {

class TransformTest : public RuntimeTest {};

// A Julian day number: 2461042 is 1 January 2026, and 358 days later is 25 December.
constexpr std::int32_t kChristmas2026 = 2461400;

struct Case {
    Value v;
    const char* picture;
    // Compared in full, so blanks at either end count.
    const char* expected;
};

void check(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
        EXPECT_EQ(transform(c->v, c->picture), c->expected) << "picture \"" << c->picture << "\"";
    }
}

TEST_F(TransformTest, NumberTemplates) {
    // With a template the result is as long as the template, and a sign needs a place in it: -123
    // does not fit "999" and turns to stars.
    const Case cases[] = {
        {Value(123.456), "999.99", "123.46"},
        {Value(-12), "9999", " -12"},
        {Value(12), "####", "  12"},
        {Value(1234567), "9,999,999", "1,234,567"},
        {Value(1234), "9,999,999", "    1,234"}, // leading separators blank out
        {Value(-1234), "9,999,999", "   -1,234"},
        {Value(-123), "9,999", " -123"}, // the sign may take a separator's place
        {Value(0), "999", "  0"},
        {Value(0.5), "9.99", "0.50"},
        {Value(0.5), ".99", ".50"},
        {Value(-0.5), "9.99", "-.50"}, // the zero gives way to the sign
        {Value(12.5), "***9.99", "**12.50"},
        {Value(1234.5), "***,***.99", "**1,234.50"},
        {Value(12), "$$$$", "$$12"},
        {Value(7), "99 units", " 7 units"}, // other characters are shown as they are
        {Value(1234.5), "99.99", "**.**"},  // overflow keeps only the point
        {Value(-123), "999", "***"},
        {Value::number(HUGE_VAL, 10, 0), "99.9", "**.*"},
        {Value(5), "", "         5"}, // no template: the number's own width
        {Value::number(2.5, 1), "", "         2.5"},
        {Value::integer(12345678901LL, 0), "", "         12345678901"}, // as wide as Str
    };
    check(std::begin(cases), std::end(cases));
}

TEST_F(TransformTest, NumberFunctions) {
    // @E swaps point and comma in the result only; the template keeps its decimal point. A closing
    // parenthesis, DB or CR comes on top of the template's width, so -5 under "999" takes four
    // characters with @( and six with @X.
    const Case cases[] = {
        {Value(0), "@Z 999", "   "},
        {Value(0.0), "@Z 9.99", "    "},
        {Value(1234.56), "@E 9,999.99", "1.234,56"},
        {Value(5), "@B 999", "5  "},
        {Value(5), "@B", "5         "},
        {Value(-5), "@( 999", "( 5)"},
        {Value(-123), "@( 999", "***"}, // no blank left for the parenthesis
        {Value(-5), "@) 999", " (5)"},
        {Value(-5), "@(B 9999", "(  5)"},
        {Value(5), "@( 999", "  5"},
        {Value(-5), "@X 999", "  5 DB"},
        {Value(5), "@C 999", "  5 CR"},
        {Value(-5), "@C 999", " -5"},
        {Value(42), "@L 9999", "0042"},
        {Value(-42), "@L 9999", "-042"},
        {Value(-4200), "@L 9999", "****"},
        {Value(1234.5), "@E 99.99", "**,**"},
    };
    check(std::begin(cases), std::end(cases));
}

TEST_F(TransformTest, StringsDatesLogicals) {
    // A template cuts or pads text to its own length, and under @R the literals still come out
    // after the text has run out.
    const Case cases[] = {
        {Value("abc"), "@!", "ABC"},
        {Value("abcdef"), "!!!", "ABC"},
        {Value("abc"), "!XX", "Abc"},
        {Value("5551234"), "@R 999-9999", "555-1234"},
        {Value("555x1234"), "999-9999", "555-1234"}, // without @R a literal covers a character
        {Value("ab"), "XXXX", "ab  "},
        {Value("abc"), "@! xx", "AB"},
        {Value("12"), "@R 99-99", "12-  "},
        {Value("abc"), "@R! X.X.X", "A.B.C"},
        {Value("hello"), "@S3", "hel"},
        {Value("122526"), "@D", "12/25/26"},
        {Value(""), "", ""},
        {Value::date(kChristmas2026), "", "12/25/26"},
        {Value::date(kChristmas2026), "@D", "12/25/26"},
        {Value::date(kChristmas2026), "@E", "25/12/26"},
        {Value::empty_date(), "", "  /  /  "},
        {Value(true), "", "T"},
        {Value(false), "Y", "N"},
        {Value(true), "L", "T"},
        {Value(true), "<L>", "<T>"},
        {Value(), "999", ""},
    };
    check(std::begin(cases), std::end(cases));
    // Switched after the table, whose date rows expect two-digit years.
    set_century(true);
    EXPECT_EQ(transform(Value::date(kChristmas2026), "@E"), "25/12/2026");
}

TEST_F(TransformTest, RejectsValuesWithoutText) {
    // Set before the call, since the array raises an error and this answer becomes the function's
    // result.
    answer_errors_with(Value("!"));
    EXPECT_EQ(call_function("TRANSFORM", {Value::array(), Value("999")}).str(), "!");
    EXPECT_EQ(error_count(), 1u);
    // An error here would give "!"; instead the default Value counts as no template and 12 comes
    // out ten wide.
    EXPECT_EQ(call_function("TRANSFORM", {Value(12), Value()}).str(), "        12");
}

} // namespace
