/*
 * Exercises the basic value layer of the runtime: type letters, equality, by-reference cells,
 * shared payloads, number formats, arrays, hashes, Julian dates, and the lookup of functions and
 * symbols. Copied values share a counted payload, so several tests change data through one value
 * and read it back through another. Tests of failing calls first install a substitute answer with
 * answer_errors_with, then check that answer together with the error count or last_error().
 */
#include "fixture.h"

#include <string>

using namespace kestrel::rt;

namespace {

class ValueTest : public RuntimeTest {};

TEST_F(ValueTest, ValTypeLettersAndNilIsItsOwnValue) {
    struct Case {
        Value v;
        char letter;
    };
    // The letter also drives the two equality checks in the loop: a row marked 'U' must equal NIL
    // and the others must not, so a new row needs no separate expectation.
    const Case cases[] = {
        {Value(), 'U'},
        {Value(false), 'L'},
        {Value(0), 'N'},
        {Value(1.5), 'N'},
        {Value(""), 'C'},
        {Value::date(2440588), 'D'},
        {Value::array(), 'A'},
        {make_block([] { return 1; }), 'B'},
        {Value(Class::define("VALUETESTOBJ").instantiate()), 'O'},
        {Value::pointer(nullptr), 'P'},
        {Value::hash(), 'H'},
        {Value(Ref<Array>()), 'U'}, // a null reference is NIL
        {Value(Ref<Object>()), 'U'},
        {Value(Ref<String>()), 'C'}, // and a null string the empty one
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v.valtype(), c.letter);
        // NIL equals only NIL: not .F., not 0, not "".
        EXPECT_EQ(equal(Value(), c.v), c.letter == 'U') << c.letter;
        EXPECT_EQ(exact_equal(c.v, Value()), c.letter == 'U') << c.letter;
    }
}

// A by-reference argument: the callee assigns through it and the caller
// reads the answer; everything that looks at a value sees the one inside.
TEST_F(ValueTest, ReferencesCarryTheCalleesAnswer) {
    Value ref = make_reference(5);
    Value copy = ref; // the same cell, as the callee's parameter is
    EXPECT_TRUE(ref.is_reference());
    EXPECT_EQ(ref.valtype(), 'N');
    EXPECT_EQ(class_name(ref), "NUMERIC");
    // Assigning through the copy changes the cell both share, so ref sees it too. The type may
    // change with the value, here from 'N' to 'C'.
    assign_ref(copy, "answer");
    EXPECT_EQ(ref.deref(), Value("answer"));
    EXPECT_EQ(ref.valtype(), 'C');
    Value by_value = 7;
    assign_ref(by_value, 8); // not a reference: left alone
    EXPECT_EQ(by_value, Value(7));
    EXPECT_EQ(by_value.deref(), Value(7));
}

TEST_F(ValueTest, CopiesShareThePayload) {
    Value s(std::string("abc\0def", 7));
    EXPECT_EQ(s.len(), 7u); // embedded NUL kept
    Value t = s;
    EXPECT_EQ(s.string_ptr(), t.string_ptr());
    EXPECT_EQ(s.string_ptr()->ref_count(), 2u);

    Value a = Value::array({1, 2});
    Value b = a;
    b.array_ptr()->set1(1, "changed");
    EXPECT_EQ(a.array_ptr()->at1(1).str(), "changed"); // reference semantics

    // The move hands t's reference over and leaves t NIL, so the count stays at 2: s and moved. A
    // copy would have made it 3.
    Value moved = std::move(t);
    EXPECT_TRUE(t.is_nil());
    EXPECT_EQ(s.string_ptr()->ref_count(), 2u);
}

TEST_F(ValueTest, NumbersCarryWidthAndDecimals) {
    struct Case {
        Value v;
        bool is_int;
        int width, decimals;
    };
    // The width steps from 10 to 20 when the text no longer fits: -1000000000 has ten digits, but
    // its sign makes eleven characters. A width given explicitly, as in number(1.5, 6, 1), is
    // kept.
    const Case cases[] = {
        {Value(1), true, 10, 0},
        {Value(12345678901LL), true, 20, 0},
        {Value(-1000000000LL), true, 20, 0},
        {Value::number(1.50, 2), false, 10, 2},
        {Value::number(1.5, 6, 1), false, 6, 1},
        {Value(2.5), false, 10, 2}, // computed doubles take SET DECIMALS
        {Value::number(1e12, 3), false, 20, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v.is_int(), c.is_int);
        EXPECT_EQ(c.v.width(), c.width);
        EXPECT_EQ(c.v.decimals(), c.decimals);
    }
}

TEST_F(ValueTest, ArraysAreOneBasedAndCheckBounds) {
    answer_errors_with(Value("sub"));
    Value a = Value::array({10, 20, 30});
    Array& arr = *a.array_ptr();
    EXPECT_EQ(arr.at1(1).as_int(), 10);
    EXPECT_EQ(arr.at1(3).as_int(), 30);
    EXPECT_EQ(arr[0].as_int(), 10);
    EXPECT_EQ(error_count(), 0u);

    for (std::int64_t bad : {0LL, 4LL, -1LL}) {
        EXPECT_EQ(arr.at1(bad).str(), "sub");
        ASSERT_NE(last_error(), nullptr);
        EXPECT_EQ(last_error()->gencode(), EG_BOUND);
    }
    // Writing past the end raises an error and does not grow the array. It is the fourth error,
    // after the three bad reads.
    arr.set1(9, 1);
    EXPECT_EQ(arr.size(), 3u);
    EXPECT_EQ(error_count(), 4u);

    // {10,20,30} becomes {NIL,10,20} here, and del1(1) then gives {10,20,NIL}, so the 30 is gone
    // for good.
    arr.ins1(1); // AIns: same size, last falls off
    EXPECT_TRUE(arr.at1(1).is_nil());
    EXPECT_EQ(arr.at1(3).as_int(), 20);
    arr.del1(1); // ADel: NIL fills the end
    EXPECT_EQ(arr.at1(1).as_int(), 10);
    EXPECT_TRUE(arr.at1(3).is_nil());
}

TEST_F(ValueTest, CloneCopiesNestedArraysAndSurvivesCycles) {
    Value inner = Value::array({1});
    Value outer = Value::array({inner, inner});
    outer.array_ptr()->push_back(outer); // a cycle

    // clone() has to keep track of the arrays it has already copied: inner appears twice and must
    // come out as one new array, and outer's link to itself must end at the copy, or the walk
    // would not finish.
    Ref<Array> c = outer.array_ptr()->clone();
    EXPECT_NE((*c)[0].array_ptr(), inner.array_ptr());
    EXPECT_EQ((*c)[0].array_ptr(), (*c)[1].array_ptr()); // sharing kept
    EXPECT_EQ((*c)[2].array_ptr(), c.get());             // cycle mapped to the copy

    // Break both cycles so the suite's leak check stays clean.
    outer.array_ptr()->clear();
    c->clear();
}

TEST_F(ValueTest, HashKeepsInsertionOrderAndMatchesNumbersByValue) {
    Value h = Value::hash();
    Hash& m = *h.hash_ptr();
    EXPECT_TRUE(m.set("b", 1));
    EXPECT_TRUE(m.set(Value(1), "one"));
    EXPECT_TRUE(m.set("a", 2));
    EXPECT_FALSE(m.set(Value::array(), 3));           // arrays are not keys
    EXPECT_TRUE(m.set(Value::number(1.0, 1), "uno")); // same key as 1

    // Replacing the value of key 1 kept its place, so the order is still b, 1, a and the size 3.
    // The string "1" checked below is a different key from the number 1.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m.key_at(0).str(), "b");
    EXPECT_EQ(m.key_at(2).str(), "a");
    EXPECT_EQ(m.get(Value(1)).str(), "uno");
    EXPECT_TRUE(m.get("B").is_nil()); // keys are case-sensitive
    EXPECT_FALSE(m.has("1"));

    EXPECT_TRUE(m.remove("b"));
    EXPECT_EQ(m.key_at(0).as_int(), 1);
    EXPECT_EQ(m.get("a").as_int(), 2);
}

TEST_F(ValueTest, DatesRoundTripThroughJulianDays) {
    struct Case {
        int y, m, d;
        std::int32_t jd;
        int dow;
    };
    // Weekdays count from Sunday as 1, so Thursday 1 January 1970 is 5. The 1900 row falls right
    // after the end of a February without a leap day, where a plain divide-by-four rule would be a
    // day off.
    const Case cases[] = {
        {1970, 1, 1, 2440588, 5},
        {2000, 2, 29, 2451604, 3},
        {1900, 3, 1, 2415080, 5},
        {2026, 12, 22, 2461397, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(julian_from_ymd(c.y, c.m, c.d), c.jd);
        Ymd back = ymd_from_julian(c.jd);
        EXPECT_EQ(back.year, c.y);
        EXPECT_EQ(back.month, c.m);
        EXPECT_EQ(back.day, c.d);
        EXPECT_EQ(day_of_week(c.jd), c.dow);
    }
    EXPECT_EQ(julian_from_ymd(1900, 2, 29), 0); // not a leap year
    EXPECT_EQ(julian_from_ymd(2023, 13, 1), 0);
    EXPECT_EQ(ymd_from_julian(0).year, 0);
}

TEST_F(ValueTest, FunctionsAreFoundByAnyCaseAndUnknownOnesRaise) {
    register_function("RtCoreTwice", [](Args a) { return a[0] * Value(2); });
    EXPECT_EQ(call_function("rtcoretwice", {Value(21)}).as_int(), 42);
    EXPECT_EQ(call_function(intern("RTCORETWICE"), {Value(4)}).as_int(), 8);
    EXPECT_EQ(find_function("RTCORETWICE"), find_function(intern("rtCoreTwice")));

    answer_errors_with(Value("none"));
    EXPECT_EQ(call_function("NoSuchFunctionAnywhere").str(), "none");
    ASSERT_NE(last_error(), nullptr);
    EXPECT_EQ(last_error()->gencode(), EG_NOFUNC);
    EXPECT_EQ(last_error()->operation(), "NOSUCHFUNCTIONANYWHERE");
}

TEST_F(ValueTest, SymbolsAreInternedOnceInUpperCase) {
    Symbol a = intern("HandleEvent");
    EXPECT_EQ(a, intern("HANDLEEVENT"));
    EXPECT_EQ(a, find_symbol("handleevent"));
    EXPECT_EQ(a.name(), "HANDLEEVENT");
    // find_symbol looks a name up without adding it, so this name must not be interned anywhere
    // else in the test program.
    EXPECT_FALSE(find_symbol("NeverInternedSymbolName"));
}

} // namespace
