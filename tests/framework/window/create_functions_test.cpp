// The helpers window creation reports and converts with: the framework's
// error builder, the last system error's text, cValToChar and colour
// specifications.
#include "runtime/error.h"
#include "runtime/object.h"
#include "runtime/set.h"
#include "runtime/value.h"
#include "source/function/colors.h"
#include "source/function/errors.h"
#include "source/function/valtochar.h"

#include <win32/windows.h>
#include <win32/winerror.h>

#include <gtest/gtest.h>
#include <string>

namespace kestrel {
namespace {

using rt::Value;

// What _KSGENERROR should build for one number. The subcode repeats the number except for 4, which
// carries 5300 under BASE.
struct ErrorRow {
    int number;
    const char* description;
    int severity;
    const char* subsystem;
    int subcode;
};

TEST(KsGenError, TheSixErrorsAndNothingElse) {
    const ErrorRow rows[] = {
        {1, "Non defined Id", 3, "Kestrel", 1},
        {2, "Duplicated Id", 3, "Kestrel", 2},
        {3, "Cannot create Dialog Box", 3, "Kestrel", 3},
        {4, "Memory Low", 1, "BASE", 5300},
        {5, "GPF occurred", 3, "Kestrel", 5},
        {6, "Cannot create window or control", 3, "Kestrel", 6},
    };
    for (const ErrorRow& row : rows) {
        SCOPED_TRACE(row.number);
        const Value made = rt::call_function("_KSGENERROR", {Value(row.number), Value("op")});
        auto* e = rt::object_cast<rt::Error>(made);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->description(), row.description);
        EXPECT_EQ(e->severity(), row.severity);
        EXPECT_EQ(e->subsystem(), row.subsystem);
        EXPECT_EQ(e->subcode(), row.subcode);
        // Only an error below severity 3 may be defaulted: of the six, that is Memory Low with
        // severity 1.
        EXPECT_EQ(e->can_default(), row.severity < 3);
        EXPECT_EQ(e->operation(), "op");
    }
    // One below and one above the range 1 to 6, a negative number and NIL all answer NIL and not
    // an error object.
    for (const Value& outside : {Value(0), Value(7), Value(-1), Value()})
        EXPECT_TRUE(rt::call_function("_KSGENERROR", {outside, Value("op")}).is_nil());
}

TEST(KsGenError, RaisingEvaluatesTheErrorBlockAndIgnoresItsAnswer) {
    int calls = 0;
    // The block holds calls by reference, so the previous one must be back before this test
    // returns.
    const Value previous = rt::set_error_block(rt::make_block([&](rt::Args a) {
        ++calls;
        EXPECT_TRUE(rt::object_cast<rt::Error>(a[0]));
        return Value("ignored");
    }));
    rt::call_function("WNDCREATEERROR", {Value()});
    rt::set_error_block(previous);
    EXPECT_EQ(calls, 1);
}

TEST(GetErrMsg, TextOfTheLastSystemError) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    const Value text = rt::call_function("GETERRMSG");
    ASSERT_TRUE(text.is_string());
    EXPECT_FALSE(text.str().empty());
    // Set again because the first call may itself change the last error; both calls must start
    // from the same code to give the same text.
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(get_err_msg(), text.str());
}

TEST(ValToChar, EveryKindOfValue) {
    // The date row needs this format; reset_settings at the end takes it back for the tests that
    // follow.
    rt::set(rt::SET_DATEFORMAT, Value("dd/mm/yyyy"));
    const struct {
        Value v;
        const char* text;
    } cases[] = {
        {Value("as is "), "as is "},
        {Value(42), "42"},
        {Value(-3.25), "-3.25"},
        {Value::date(rt::julian_from_ymd(2026, 12, 22)), "22/12/2026"},
        {Value(true), ".T."},
        {Value(false), ".F."},
        {Value(), ""},
        {Value::array({1, 2}), "{ ... }"},
        {rt::make_block([] { return Value(); }), "{|| ... }"},
        {Value::hash(), "{=>}"},
        {Value::pointer(reinterpret_cast<void*>(0xBEEF)), "0xBEEF"},
        {Value(rt::error_new()), "ERROR"},
    };
    for (const auto& c : cases) {
        // Each value goes through the C++ function and the native called by name, which must
        // agree.
        EXPECT_EQ(val_to_char(c.v), c.text);
        EXPECT_EQ(rt::call_function("CVALTOCHAR", {c.v}).str(), c.text);
    }
    rt::reset_settings();
}

TEST(ColorStrings, LettersNumbersAndBrightness) {
    // Letters count in either case and order, GR as rg. A + brightens either side, N+ to grey,
    // while the * after bg leaves it dark. Only the pair before the comma counts, and a missing
    // background is black. 17 modulo 16 is 1, the blue of 15/1; a run of four or more nines is one
    // below a multiple of 10000, hence of 16, and leaves 15, white.
    const struct {
        const char* text;
        COLORREF fore, back;
    } cases[] = {
        {"W+/B", RGB(255, 255, 255), RGB(0, 0, 128)},
        {"N/W", RGB(0, 0, 0), RGB(192, 192, 192)},
        {"GR+/RB", RGB(255, 255, 0), RGB(128, 0, 128)},
        {"rg+/bg*", RGB(255, 255, 0), RGB(0, 128, 128)},
        {"R/G,W/N", RGB(128, 0, 0), RGB(0, 128, 0)},
        {"15/1", RGB(255, 255, 255), RGB(0, 0, 128)},
        // Numbers count modulo 16, however many digits they have.
        {"17/99999999999999999999", RGB(0, 0, 128), RGB(255, 255, 255)},
        {"N+/GB+", RGB(128, 128, 128), RGB(0, 255, 255)},
        {"R+", RGB(255, 0, 0), RGB(0, 0, 0)},
        {"", RGB(0, 0, 0), RGB(0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ColorPair pair = color_pair_from_string(c.text);
        EXPECT_EQ(pair.fore, c.fore);
        EXPECT_EQ(pair.back, c.back);
    }
}

} // namespace
} // namespace kestrel
