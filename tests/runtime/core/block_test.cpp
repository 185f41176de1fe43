/*
 * Exercises code blocks from C++: how arguments arrive, how a variable is wrapped as a read/assign
 * block, what evaluating a non-block raises, and how captures are kept. The tests build a block
 * with make_block or setget_block, evaluate it, and check the returned Value or the wrapped
 * variable. The error case needs answer_errors_with to run before the failing eval, since that
 * installs the recorder last_error reads.
 */
#include "fixture.h"

#include <string>

using namespace kestrel::rt;

namespace {

class BlockTest : public RuntimeTest {};

TEST_F(BlockTest, PCountIsRealAndMissingArgumentsAreNil) {
    // Answers {count, first argument, third argument}. The checks read it with the 1-based at1, so
    // at1(3) holds a[2].
    Value blk = make_block([](Args a) {
        Value out = Value::array();
        out.array_ptr()->push_back(Value(a.pcount()));
        out.array_ptr()->push_back(a[0]);
        out.array_ptr()->push_back(a[2]); // may be past the end
        return out;
    });
    struct Case {
        Args args;
        std::int64_t pcount;
        bool first_nil, third_nil;
    };
    const Value one[] = {Value(1)};
    const Value nil_then_two[] = {Value(), Value(2)};
    const Value three[] = {Value(1), Value(2), Value(3)};
    const Case cases[] = {
        {Args(), 0, true, true},
        {Args(one), 1, false, true},
        {Args(nil_then_two), 2, true, true}, // an explicit NIL still counts
        {Args(three), 3, false, false},
    };
    for (const Case& c : cases) {
        Value r = blk.eval(c.args);
        EXPECT_EQ(r.array_ptr()->at1(1).as_int(), c.pcount);
        EXPECT_EQ(r.array_ptr()->at1(2).is_nil(), c.first_nil);
        EXPECT_EQ(r.array_ptr()->at1(3).is_nil(), c.third_nil);
    }
    EXPECT_EQ(blk(1, "x").array_ptr()->at1(1).as_int(), 2);
    // EVAL takes the block as its own first argument and passes on the rest, so 9 arrives as a[0]
    // and lands in element 2.
    EXPECT_EQ(call_function("EVAL", {blk, Value(9)}).array_ptr()->at1(2).as_int(), 9);
}

TEST_F(BlockTest, SetGetReadsWithoutAndAssignsWithAnArgument) {
    Value v = 1;
    Value sg = setget_block(v);
    EXPECT_EQ(sg().as_int(), 1);
    EXPECT_EQ(sg(5).as_int(), 5);
    EXPECT_EQ(v.as_int(), 5);
    sg(Value()); // NIL passed is an assignment, not a read
    EXPECT_TRUE(v.is_nil());

    std::string text = "abc";
    Value ts = setget_block(text);
    EXPECT_EQ(ts().str(), "abc");
    ts("xyz");
    EXPECT_EQ(text, "xyz");
    ts(3); // a C++ string only takes strings
    EXPECT_EQ(text, "xyz");

    bool flag = false;
    setget_block(flag)(true);
    EXPECT_TRUE(flag);
    double d = 0;
    setget_block(d)(Value::number(1.25, 2));
    EXPECT_DOUBLE_EQ(d, 1.25);
}

TEST_F(BlockTest, EvalOfANonBlockRaises) {
    answer_errors_with("sub");
    EXPECT_EQ(Value(3).eval().str(), "sub");
    ASSERT_NE(last_error(), nullptr);
    EXPECT_EQ(last_error()->gencode(), EG_NOMETHOD);
    EXPECT_EQ(last_error()->operation(), "EVAL");
}

TEST_F(BlockTest, BlocksKeepWhatTheyCaptureAlive) {
    Value captured = Value::array({1, 2, 3});
    Array* raw = captured.array_ptr();
    Value blk = make_block([](Args, Captures c) { return c[0].len(); }, captured);
    captured = Value();
    // With the local cleared, the block's capture is the one reference left. It is also what keeps
    // raw valid here.
    EXPECT_EQ(raw->ref_count(), 1u);
    EXPECT_EQ(blk().as_int(), 3);
}

} // namespace
