/*
 * Checks the string functions, partly through the lib functions and partly by name where missing
 * arguments, conversion of other types or errors matter. Positions count from 1, and 0 means not
 * found. Strings are bytes in code page 1252 and may hold zero bytes, so such test strings are
 * built with an explicit length. Counts that are out of range are cut to what exists, while sizes
 * too large to build raise an error.
 */
#include "runtime/core/fixture.h"
#include "runtime/lib/functions.h"
#include "runtime/lib/text.h"

using namespace kestrel::rt;

namespace {

class TextTest : public RuntimeTest {};

constexpr std::int32_t kChristmas2026 = 2461400; // 2026-12-25

TEST_F(TextTest, SubStrLeftRight) {
    struct Case {
        std::int64_t start, count;
        const char* expected;
    };
    // A negative start counts from the end, so -3 is the first of "llo". Start 0 reads as 1, and
    // -10 stops at the first character. A count past the end is cut, and a negative one gives
    // nothing.
    const Case cases[] = {
        {-3, lib::kToEnd, "llo"}, {-3, 2, "ll"}, {0, 2, "he"},     {10, lib::kToEnd, ""},
        {-10, 2, "he"},           {2, -1, ""},   {2, 100, "ello"}, {5, 1, "o"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lib::substr("hello", c.start, c.count), c.expected) << c.start << "," << c.count;
    }
    // Without a count the rest of the string is taken, as with kToEnd.
    EXPECT_EQ(call_function("SUBSTR", {Value("hello"), Value(-3)}).str(), "llo");
    EXPECT_EQ(lib::left("abc", 5), "abc");
    EXPECT_EQ(lib::left("abc", -1), "");
    EXPECT_EQ(lib::right("abc", 2), "bc");
    EXPECT_EQ(lib::right("abc", 0), "");
}

TEST_F(TextTest, Pads) {
    struct Case {
        Value v;
        std::int64_t length;
        const char* fill;
        const char* r;
        const char* l;
        const char* c;
    };
    // PADC puts the odd fill character on the right: "ab" in 5 leaves three, one before and two
    // after. A negative length gives an empty string.
    const Case cases[] = {
        {Value("ab"), 5, "*", "ab***", "***ab", "*ab**"},
        {Value("abcdef"), 3, " ", "abc", "abc", "abc"}, // too long: the first characters
        {Value(42), 5, " ", "42   ", "   42", " 42  "}, // numbers pad as their text
        {Value::date(kChristmas2026), 10, "-", "12/25/26--", "--12/25/26", "-12/25/26-"},
        {Value("ab"), -1, " ", "", "", ""},
    };
    for (const Case& c : cases) {
        const Value fill(c.fill);
        EXPECT_EQ(call_function("PADR", {c.v, Value(c.length), fill}).str(), c.r);
        EXPECT_EQ(call_function("PADL", {c.v, Value(c.length), fill}).str(), c.l);
        EXPECT_EQ(call_function("PADC", {c.v, Value(c.length), fill}).str(), c.c);
    }
}

TEST_F(TextTest, StrTranStartAndCount) {
    struct Case {
        const char* s;
        const char* search;
        const char* replace;
        std::int64_t start, count;
        const char* expected;
    };
    // The start is the number of a match, not a position: 2 passes over the first dot, and a count
    // of 1 then replaces just the second. A count of -1 has no limit. The search goes on behind a
    // replaced match, so "aaa" gives "ba". An empty search text changes nothing.
    const Case cases[] = {
        {"a.b.c", ".", "-", 1, -1, "a-b-c"}, {"a.b.c", ".", "-", 2, -1, "a.b-c"},
        {"a.b.c", ".", "-", 1, 1, "a-b.c"},  {"a.b.c.d", ".", "-", 2, 1, "a.b-c.d"},
        {"a.b.c", ".", "", 1, -1, "abc"},    {"abc", "", "x", 1, -1, "abc"},
        {"aaa", "aa", "b", 1, -1, "ba"},     {"a.b", ".", "-", 5, -1, "a.b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lib::strtran(c.s, c.search, c.replace, c.start, c.count), c.expected)
            << c.s << " " << c.start << " " << c.count;
    }
    // Missing replacement removes; an explicit count of 0 changes nothing.
    EXPECT_EQ(call_function("STRTRAN", {Value("a b c"), Value(" ")}).str(), "abc");
    EXPECT_EQ(
        call_function("STRTRAN", {Value("a b"), Value(" "), Value("_"), Value(1), Value(0)}).str(),
        "a b");
}

TEST_F(TextTest, TrimsCaseAndSearch) {
    // On the left, tabs and line breaks go as well as blanks, unlike on the right.
    EXPECT_EQ(lib::ltrim(" \t\r\n x "), "x ");
    EXPECT_EQ(lib::rtrim(" x \r\n"), " x \r\n"); // only blanks go from the right
    EXPECT_EQ(lib::alltrim("  x  "), "x");
    // Not every pair lies 0x20 apart: \xFF has its capital at \x9F and \x9A at \x8A. \xDF has no
    // capital and stays. In the next line \xD7 lies among the capitals, but adding 0x20 would turn
    // the multiplication sign into the division sign.
    EXPECT_EQ(lib::upper("abc\xE9\xFF\x9A\xDF"), "ABC\xC9\x9F\x8A\xDF"); // 1252 letters
    EXPECT_EQ(lib::lower("ABC\xC9\xD7"), "abc\xE9\xD7");                 // x sign stays
    EXPECT_EQ(lib::upper(std::string("a\0b", 3)), std::string("A\0B", 3));
    EXPECT_EQ(lib::at("lo", "hello"), 4u);
    EXPECT_EQ(lib::at("", "hello"), 0u);
    EXPECT_EQ(lib::rat("l", "hello"), 4u);
    EXPECT_EQ(lib::rat("z", "hello"), 0u);
    EXPECT_EQ(call_function("CHR", {Value(321)}).str(), "A"); // modulo 256
    EXPECT_EQ(call_function("ASC", {Value("")}).as_int(), 0);
    // Bytes read as unsigned; a signed char would give -23.
    EXPECT_EQ(call_function("ASC", {Value("\xE9")}).as_int(), 0xE9);
    EXPECT_EQ(lib::replicate("ab", 3), "ababab");
    EXPECT_EQ(lib::space(-2), "");
}

TEST_F(TextTest, HugeCountsRaiseStringOverflow) {
    answer_errors_with(Value(""));
    // 2 to the power of 40 characters. The size has to be checked before memory is asked for, and
    // the three calls below must raise one error apiece.
    const std::int64_t huge = std::int64_t(1) << 40;
    EXPECT_EQ(call_function("REPLICATE", {Value("ab"), Value(huge)}).str(), "");
    EXPECT_EQ(call_function("SPACE", {Value(huge)}).str(), "");
    EXPECT_EQ(call_function("PADL", {Value("x"), Value(huge)}).str(), "");
    ASSERT_EQ(error_count(), 3u);
    EXPECT_EQ(last_error()->gencode(), EG_STROVERFLOW);
}

TEST_F(TextTest, BinaryFormsAreLittleEndian) {
    // The low byte comes first: 0x1234 is stored as 34 12.
    EXPECT_EQ(lib::i2bin(0x1234), std::string("\x34\x12", 2));
    EXPECT_EQ(lib::l2bin(-2), std::string("\xFE\xFF\xFF\xFF", 4));
    // BIN2I and BIN2W read the same two bytes, one with a sign and one without, hence -1 and
    // 65535.
    EXPECT_EQ(lib::bin2i(std::string("\xFF\xFF", 2)), -1);
    EXPECT_EQ(lib::bin2w(std::string("\xFF\xFF", 2)), 65535);
    EXPECT_EQ(lib::bin2l(std::string("\x01\x02\x03\x04", 4)), 0x04030201);
    EXPECT_EQ(lib::bin2l("\x01"), 1); // short input reads as zero-filled
    EXPECT_EQ(call_function("BIN2L", {call_function("L2BIN", {Value(-123456)})}).as_int(), -123456);
}

TEST_F(TextTest, EmptyOfEveryType) {
    struct Case {
        Value v;
        bool empty;
    };
    // Strings are empty when they hold nothing but blanks, tabs and line breaks. Arrays go by
    // their length, so one holding a single NIL is not empty. A block is not empty even when it
    // does nothing.
    const Case cases[] = {
        {Value(), true},
        {Value(false), true},
        {Value(true), false},
        {Value(0), true},
        {Value(0.0), true},
        {Value(1), false},
        {Value(""), true},
        {Value(" \t\r\n"), true},
        {Value(" a"), false},
        {Value::empty_date(), true},
        {Value::date(2461035), false},
        {Value::array(), true},
        {Value::array({Value()}), false},
        {Value::hash(), true},
        {make_block([] {}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call_function("EMPTY", {c.v}).logical(), c.empty) << c.v.valtype();
    }
    // An empty date is still a date, not NIL.
    EXPECT_EQ(call_function("VALTYPE", {Value::empty_date()}).str(), "D");
    EXPECT_EQ(call_function("LEN", {Value::array({Value(1), Value(2)})}).as_int(), 2);
    EXPECT_EQ(call_function("LEN", {Value("abc")}).as_int(), 3);
}

} // namespace
