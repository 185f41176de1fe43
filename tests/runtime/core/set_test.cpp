/*
 * Checks the runtime settings through the set function, its runtime counterpart SET and the
 * settings() structure, which all work on the same state. Passing a value of a suitable type
 * assigns it and answers the old one. The fixture's reset before each test is what makes the
 * expected defaults hold.
 */
#include "fixture.h"

using namespace kestrel::rt;

namespace {

class SetTest : public RuntimeTest {};

TEST_F(SetTest, DefaultsAndNumbering) {
    struct Case {
        int id;
        Value def;
    };
    const Case cases[] = {
        {1, false},      // _SET_EXACT
        {2, false},      // _SET_FIXED
        {3, 2},          // _SET_DECIMALS
        {4, "mm/dd/yy"}, // _SET_DATEFORMAT
        {5, 1900},       // _SET_EPOCH
        {26, false},     // _SET_BELL
        {27, false},     // _SET_CONFIRM
        {29, false},     // _SET_INSERT
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(exact_equal(set(c.id), c.def)) << c.id;
        EXPECT_TRUE(exact_equal(call_function("SET", {Value(c.id)}), c.def)) << c.id;
    }
    EXPECT_TRUE(set(999).is_nil());
    EXPECT_FALSE(century());
}

TEST_F(SetTest, AssigningAnswersTheOldValue) {
    EXPECT_FALSE(set(SET_EXACT, true).logical());
    EXPECT_TRUE(settings().exact);
    // Text is accepted for a logical setting; the .T. answered is the value left by the assignment
    // above.
    EXPECT_TRUE(set(SET_EXACT, "OFF").logical());
    EXPECT_FALSE(settings().exact);
    EXPECT_EQ(set(SET_DECIMALS, 4).as_int(), 2);
    EXPECT_EQ(settings().decimals, 4);
    EXPECT_EQ(set(SET_INSERT, "nonsense").logical(), false); // wrong type: unchanged
    EXPECT_FALSE(settings().insert);
    EXPECT_EQ(call_function("SET", {Value(SET_EPOCH), Value(1950)}).as_int(), 1900);
    EXPECT_EQ(settings().epoch, 1950);

    reset_settings();
    EXPECT_EQ(settings().epoch, 1900);
    EXPECT_EQ(settings().decimals, 2);
}

TEST_F(SetTest, CenturyWidensTheDateFormat) {
    // The century flag and the date format move together: turning it on answers the old .F. and
    // stretches yy to yyyy, and the OFF call answers .T. and shortens it again.
    EXPECT_FALSE(set_century(true));
    EXPECT_EQ(set(SET_DATEFORMAT).str(), "mm/dd/yyyy");
    EXPECT_TRUE(call_function("__SETCENTURY", {Value("OFF")}).logical());
    EXPECT_EQ(set(SET_DATEFORMAT).str(), "mm/dd/yy");

    set(SET_DATEFORMAT, "dd.mm.yyyy"); // a four-digit format turns the century on
    EXPECT_TRUE(century());
    set_century(false);
    EXPECT_EQ(set(SET_DATEFORMAT).str(), "dd.mm.yy");
}

TEST_F(SetTest, FixedShowsSetDecimalsForDoubles) {
    Value d = Value::number(1.5, 1);
    EXPECT_EQ(display_decimals(d), 1);
    set(SET_FIXED, true);
    set(SET_DECIMALS, 3);
    // FIXED replaces the value's own single decimal with SET DECIMALS, 3 here; an integer still
    // shows none.
    EXPECT_EQ(display_decimals(d), 3);
    EXPECT_EQ(display_decimals(Value(7)), 0);
}

} // namespace
