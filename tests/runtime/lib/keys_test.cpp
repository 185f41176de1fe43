/*
 * Checks the table that binds keys to blocks, written by SETKEY and read by key_action. SETKEY
 * answers the block bound before the call, while key_action answers the block that applies now,
 * after asking its condition if it has one. The blocks are compared by identity.
 */
#include "runtime/core/fixture.h"
#include "runtime/lib/keys.h"

using namespace kestrel::rt;

namespace {

class KeysTest : public RuntimeTest {
protected:
    // Bindings are kept outside the fixture, so they are cleared here lest one test leave keys
    // bound for the next.
    void TearDown() override {
        reset_keys();
        RuntimeTest::TearDown();
    }
};

Value answering(int n) {
    return make_block([n](Args) { return Value(n); });
}

TEST_F(KeysTest, SetKeyBindsAnswersThePreviousAndUnbindsWithNil) {
    const Value first = answering(1), second = answering(2);
    EXPECT_TRUE(call_function("SETKEY", {-1, first}).is_nil());
    EXPECT_TRUE(call_function("SETKEY", {-1}).same(first));
    // The key alone changes nothing; anything but a block or NIL neither.
    EXPECT_TRUE(call_function("SETKEY", {-1, "x"}).same(first));
    EXPECT_TRUE(call_function("SETKEY", {-1}).same(first));
    // The answer is the old block although the new one is already in force, as the next line
    // shows.
    EXPECT_TRUE(call_function("SETKEY", {-1, second}).same(first));
    EXPECT_TRUE(key_action(-1).same(second));
    // A NIL that is passed unbinds the key; leaving the argument out merely asks.
    EXPECT_TRUE(call_function("SETKEY", {-1, Value()}).same(second));
    EXPECT_TRUE(call_function("SETKEY", {-1}).is_nil());
    EXPECT_TRUE(key_action(-1).is_nil());
    // No key, no binding.
    EXPECT_TRUE(call_function("SETKEY", {"F1", first}).is_nil());
    EXPECT_TRUE(call_function("SETKEY", {}).is_nil());
}

TEST_F(KeysTest, TheConditionDecidesWhetherTheActionApplies) {
    Value seen;
    const Value action = answering(1);
    // Just a logical true lets the action apply: the number 1 and NIL count as no.
    for (const Value& answer : {Value(true), Value(false), Value(1), Value()}) {
        call_function("SETKEY", {28, action, make_block([&](Args a) {
                                     seen = a[0];
                                     return answer;
                                 })});
        const bool on = answer.is_logical() && answer.logical();
        // This call runs the condition with the key as its argument and so fills seen, which the
        // next line checks.
        EXPECT_EQ(key_action(28).same(action), on);
        EXPECT_EQ(seen.as_int(), 28);
        // SetKey itself answers the action whatever the condition says.
        EXPECT_TRUE(call_function("SETKEY", {28}).same(action));
    }
}

} // namespace
