/*
 * Checks the array functions by calling them by name through call_function. Many of them change
 * the array in place, so the tests keep a value that shares it and compare the contents
 * afterwards, often as the short text made by shape(). Blocks given to AEVAL and ASORT are also
 * made to misbehave, by shrinking the array during the walk or by giving no real order. Requests
 * for too many elements must raise a bound error and leave existing data alone.
 */
#include "runtime/core/fixture.h"
#include "runtime/lib/functions.h"

#include <vector>

using namespace kestrel::rt;

namespace {

class ArraysTest : public RuntimeTest {};

Value numbers(std::initializer_list<int> items) {
    Value a = Value::array();
    for (int i : items) {
        a.array_ptr()->push_back(Value(i));
    }
    return a;
}

// The array as text, NIL as "-": {1,NIL,2} reads "1-2".
std::string shape(const Value& a) {
    std::string out;
    for (const Value& v : *a.array_ptr()) {
        // Elements are joined without a separator, so keep numbers to one digit: {12} and {1,2}
        // would both read "12". Whatever is neither NIL nor a string goes through as_int().
        out += v.is_nil() ? "-" : v.is_string() ? v.to_std_string() : std::to_string(v.as_int());
    }
    return out;
}

TEST_F(ArraysTest, InsertDeleteResize) {
    struct Case {
        const char* fn;
        Value arg;
        const char* expected;
    };
    const Case cases[] = {
        {"AINS", Value(2), "1-2"},    {"AINS", Value(5), "123"}, // out of range: unchanged
        {"AINS", Value(0), "123"},    {"ADEL", Value(1), "23-"}, {"ADEL", Value(4), "123"},
        {"ASIZE", Value(5), "123--"}, {"ASIZE", Value(1), "1"},  {"ASIZE", Value(-1), ""},
    };
    for (const Case& c : cases) {
        // Each row gets a fresh array, since the calls change it in place; const covers the value,
        // not the elements behind it. same(a) checks that the function hands back the array it was
        // given.
        const Value a = numbers({1, 2, 3});
        EXPECT_TRUE(call_function(c.fn, {a, c.arg}).same(a));
        EXPECT_EQ(shape(a), c.expected) << c.fn << " " << c.arg.as_int();
    }
    const Value a = numbers({});
    EXPECT_EQ(call_function("AADD", {a, Value(7)}).as_int(), 7);
    EXPECT_EQ(call_function("ATAIL", {a}).as_int(), 7);
    EXPECT_TRUE(call_function("ATAIL", {Value::array()}).is_nil());
}

TEST_F(ArraysTest, ScanUsesEqualsSemantics) {
    const Value a =
        Value::array({Value("abc"), Value(5), Value("ab"), Value(), Value::date(100), Value(5.0)});
    struct Case {
        Value wanted;
        Value start, count;
        std::int64_t expected;
    };
    // NIL for start and count searches the whole array. From position 2, "ab" is found at 3; with
    // a count of 1 the search covers just element 2, the number 5, and answers 0. A start of 99
    // lies past the end and gives 0 too.
    const Case cases[] = {
        {Value("ab"), Value(), Value(), 1}, // "abc" = "ab" with EXACT off
        {Value(""), Value(), Value(), 1},   // and "" matches any string
        {Value(5.0), Value(), Value(), 2},  // 5 = 5.0
        {Value(), Value(), Value(), 4},      {Value::date(100), Value(), Value(), 5},
        {Value("ab"), Value(2), Value(), 3}, {Value("ab"), Value(2), Value(1), 0},
        {Value("zz"), Value(), Value(), 0},  {Value(5), Value(99), Value(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call_function("ASCAN", {a, c.wanted, c.start, c.count}).as_int(), c.expected)
            << c.wanted.valtype();
    }
    // With EXACT on, "abc" no longer equals "ab", so the hit moves from 1 to 3.
    settings().exact = true;
    EXPECT_EQ(call_function("ASCAN", {a, Value("ab")}).as_int(), 3);
    const Value is_date = make_block([](Args x) { return x[0].is_date(); });
    EXPECT_EQ(call_function("ASCAN", {a, is_date}).as_int(), 5);
}

TEST_F(ArraysTest, EvalPassesElementAndIndex) {
    const Value a = numbers({10, 20, 30, 40});
    std::vector<std::int64_t> seen;
    // Adding element and index checks both in one number: two elements from position 2 give 20 + 2
    // and 30 + 3.
    const Value record = make_block([&](Args x) { seen.push_back(x[0].as_int() + x[1].as_int()); });
    call_function("AEVAL", {a, record, Value(2), Value(2)});
    EXPECT_EQ(seen, (std::vector<std::int64_t>{22, 33}));
    // A block that shrinks the array stops the walk instead of reading past it.
    seen.clear();
    const Value shrink = make_block([&](Args x) {
        seen.push_back(x[1].as_int());
        a.array_ptr()->resize(1);
    });
    call_function("AEVAL", {a, shrink});
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1}));
}

TEST_F(ArraysTest, SortOrdersAndToleratesBadBlocks) {
    const Value a = numbers({3, 1, 2, 5, 4});
    call_function("ASORT", {a});
    EXPECT_EQ(shape(a), "12345");
    const Value descending = make_block([](Args x) { return x[0].as_int() > x[1].as_int(); });
    call_function("ASORT", {a, Value(), Value(), descending});
    EXPECT_EQ(shape(a), "54321");
    // Start 2 and count 3 sort the middle of 54321: 4,3,2 becomes 2,3,4, while the outer 5 and 1
    // stay put.
    call_function("ASORT", {a, Value(2), Value(3)});
    EXPECT_EQ(shape(a), "52341");
    const Value mixed = Value::array({Value("b"), Value(2), Value(), Value("a"), Value(true)});
    call_function("ASORT", {mixed});
    EXPECT_EQ(mixed.array_ptr()->at1(1).type(), Type::Nil);
    EXPECT_EQ(mixed.array_ptr()->at1(4).str(), "a");
    // A block that is no order at all, and one that empties the array meanwhile.
    const Value big = numbers({9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 9, 8, 7});
    // Answering true for every pair claims that each element comes before the other, which breaks
    // the strict ordering that std::sort demands of a comparison. The resulting order is therefore
    // left unchecked, and the test asks for the length of 13 to survive.
    call_function("ASORT", {big, Value(), Value(), make_block([] { return true; })});
    EXPECT_EQ(big.len(), 13u);
    const Value empties = make_block([&](Args) {
        big.array_ptr()->clear();
        return false;
    });
    // Emptied in the middle of the sort, the array must stay empty: the sort may not put its
    // elements back.
    call_function("ASORT", {big, Value(), Value(), empties});
    EXPECT_EQ(big.len(), 0u);
}

TEST_F(ArraysTest, CloneFillAndDimensions) {
    const Value inner = numbers({1, 2});
    const Value outer = Value::array({inner, Value(3)});
    outer.array_ptr()->push_back(outer); // a cycle
    const Value copy = call_function("ACLONE", {outer});
    (*copy.array_ptr())[0].array_ptr()->set1(1, Value(99));
    EXPECT_EQ(inner.array_ptr()->at1(1).as_int(), 1); // deep
    EXPECT_TRUE((*copy.array_ptr())[2].same(copy));   // the cycle maps onto the copy
    outer.array_ptr()->clear();                       // let the cycles go
    copy.array_ptr()->clear();

    const Value a = numbers({1, 2, 3, 4});
    call_function("AFILL", {a, Value(0), Value(2), Value(2)});
    EXPECT_EQ(shape(a), "1004");
    const Value grid = call_function("ARRAY", {Value(2), Value(3)});
    ASSERT_EQ(grid.len(), 2u);
    EXPECT_EQ((*grid.array_ptr())[1].len(), 3u);
    answer_errors_with(Value());
    EXPECT_TRUE(call_function("ARRAY", {Value(-1)}).is_nil());
    EXPECT_EQ(error_count(), 1u);
}

TEST_F(ArraysTest, SizesPastTheLimitRaiseABoundError) {
    const Value a = numbers({1, 2, 3});
    struct Case {
        const char* fn;
        std::vector<Value> args;
    };
    // Each row is too large in its own way: one huge dimension, two smaller ones whose product is
    // 10^10, a product of 2 * 10^36 that overflows 64 bits, and a resize of an existing array.
    const Case cases[] = {
        {"ARRAY", {Value(1e12)}},
        {"ARRAY", {Value(100000), Value(100000)}},
        {"ARRAY", {Value(2), Value(1e18), Value(1e18)}},
        {"ASIZE", {a, Value(1e12)}},
    };
    for (const Case& c : cases) {
        answer_errors_with(Value());
        EXPECT_TRUE(call_function(c.fn, c.args).is_nil()) << c.fn;
        ASSERT_EQ(error_count(), 1u) << c.fn;
        EXPECT_EQ(last_error()->gencode(), EG_BOUND) << c.fn;
        EXPECT_EQ(last_error()->operation(), c.fn);
    }
    EXPECT_EQ(shape(a), "123");
    // Zero rows is a valid request and gives an empty array.
    EXPECT_EQ(call_function("ARRAY", {Value(0), Value(1000)}).len(), 0u);
}

} // namespace
