// The message-box family answered through real keys and clicks: each
// member's caption, text, sound and answer; the text of every kind of
// value; MsgBoxType, the About box, the beeps, the framework's own alerts;
// and the two waits on the test clock.
#include "framework/function/box_answerer.h"
#include "framework/window/window_fixture.h"

#include "runtime/function.h"
#include "runtime/lib/functions.h"
#include "source/classes/dialog.h"
#include "source/function/blocks.h"
#include "source/function/msgbox.h"
#include "source/winapi/dispatch.h"
#include "source/winapi/handles.h"

#include <win32/windows.h>
#include <win32/winuser.h>
#include <win32/winuser_ctl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrel::window_test {
namespace {

using rt::Value;
using test::BoxAnswerer;

class MsgBoxTest : public WindowTest {};

// Runs one table through the functions by name, as a program would call them. The first argument
// is the text and the second the caption, which is optional. Members with a single button answer
// nil, and those with a choice answer a logical.
TEST_F(MsgBoxTest, EachMemberShowsItsCaptionAndAnswersForItsButtons) {
    struct Case {
        const char* name;
        std::vector<Value> args;
        BoxAnswerer::Step step;
        const char* caption;
        UINT sound;
        Value answer;
    };
    const Value nil;
    // The first row passes no arguments at all, so it also covers the empty text and the default
    // caption.
    const std::vector<Case> cases = {
        {"MSGINFO", {}, BoxAnswerer::press(VK_RETURN), "Information", MB_ICONINFORMATION, nil},
        {"MSGALERT",
         {Value("t"), Value("Mine")},
         BoxAnswerer::press(VK_ESCAPE),
         "Mine",
         MB_ICONWARNING,
         nil},
        {"MSGWARNING", {Value("t")}, BoxAnswerer::press(VK_RETURN), "Alert", MB_ICONWARNING, nil},
        // A third argument keeps the member's own caption.
        {"MSGSTOP",
         {Value("t"), Value("Mine"), Value(3)},
         BoxAnswerer::press(VK_RETURN),
         "Stop",
         MB_ICONERROR,
         nil},
        {"MSGYESNO",
         {Value("t"), Value("Mine"), Value(3)},
         BoxAnswerer::press('Y'),
         "Select an option",
         MB_ICONQUESTION,
         Value(true)},
        {"MSGYESNO",
         {Value("t")},
         BoxAnswerer::press(VK_RETURN),
         "Select an option",
         MB_ICONQUESTION,
         Value(true)},
        {"MSGYESNO",
         {Value("t")},
         BoxAnswerer::click_item(IDNO),
         "Select an option",
         MB_ICONQUESTION,
         Value(false)},
        // No is the default of these two.
        {"MSGYESNODEFNO",
         {Value("t")},
         BoxAnswerer::press(VK_RETURN),
         "Select an option",
         MB_ICONQUESTION,
         Value(false)},
        {"MSGYESNODEFNO",
         {Value("t")},
         BoxAnswerer::click_item(IDYES),
         "Select an option",
         MB_ICONQUESTION,
         Value(true)},
        {"MSGNOYES",
         {Value("t")},
         BoxAnswerer::press(VK_RETURN),
         "Select an option",
         MB_ICONQUESTION,
         Value(false)},
        {"MSGRETRYCANCEL",
         {Value("t")},
         BoxAnswerer::press('R'),
         "Select an option",
         MB_ICONQUESTION,
         Value(true)},
        {"MSGRETRYCANCEL",
         {Value("t")},
         BoxAnswerer::press(VK_ESCAPE),
         "Select an option",
         MB_ICONQUESTION,
         Value(false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must exist before the call, which is modal and returns only once the step has answered
        // the box. A new one for each row also makes seen() start empty.
        BoxAnswerer user({c.step});
        // The log of beeps is not cleared between rows, so each row counts from the length found
        // here and expects exactly one more.
        const std::size_t beeps = user::testing::headless().beeps().size();
        const Value answer = rt::call_function(c.name, c.args);
        ASSERT_EQ(user.seen().size(), 1u);
        EXPECT_EQ(user.seen()[0].caption, c.caption);
        EXPECT_EQ(user.seen()[0].text, c.args.empty() ? "" : "t");
        ASSERT_EQ(user::testing::headless().beeps().size(), beeps + 1);
        EXPECT_EQ(user::testing::headless().beeps().back(), c.sound);
        // The type is compared first, so a nil cannot pass for false. The logical value is read
        // only where the row expects one; for nil the type says it all.
        EXPECT_EQ(answer.type(), c.answer.type());
        if (c.answer.is_logical()) {
            EXPECT_EQ(answer.logical(), c.answer.logical());
        }
    }
}

TEST_F(MsgBoxTest, AnyValueIsShownAsText) {
    // The reference keeps the dialog object alive while the table holds its value.
    rt::Ref<TDialog> object = TDialog::make({.cCaption = "x"});
    const Value date = rt::call_function("CTOD", {Value("01/02/2003")});
    // A fraction gets six decimals and a whole number none, and 12345678901234 shows that integers
    // beyond 32 bits are not cut. The date's text is taken from dtoc, so no date format is fixed
    // here. A block stands for the kinds with no text of their own and gets the fallback sentence.
    const std::vector<std::pair<Value, std::string>> cases = {
        {Value(), "nil"},
        {Value(3.5), "3.500000"},
        {Value(42), "42"},
        {Value::integer(12345678901234), "12345678901234"},
        {Value(true), ".T."},
        {Value(false), ".F."},
        {Value::array(), "Array"},
        {object->self_value(), "Object"},
        {date, rt::dtoc(date)},
        {Value("as it is"), "as it is"},
        {rt::make_block([](rt::Args, rt::Captures) { return Value(); }),
         "ValtoChar not suported type yet"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        // Checked twice: the conversion by itself, and then the text that reaches the box through
        // msg_info, which must convert in the same way.
        EXPECT_EQ(msg_text(value), text);
        BoxAnswerer user({BoxAnswerer::press(VK_RETURN)});
        msg_info(value);
        ASSERT_EQ(user.seen().size(), 1u);
        EXPECT_EQ(user.seen()[0].text, text);
    }
}

TEST_F(MsgBoxTest, MsgBoxTypeAnswersThePressedButtonsId) {
    // Escape is the Cancel button of a box with Yes, No and Cancel, so the answer is the button's
    // numeric id and not a logical as with the members above.
    BoxAnswerer user({BoxAnswerer::press(VK_ESCAPE)});
    const Value id = rt::call_function(
        "MSGBOXTYPE", {Value(0), Value("t"), Value("c"), Value(int(MB_YESNOCANCEL))});
    EXPECT_EQ(id.as_int(), IDCANCEL);
    ASSERT_EQ(user.seen().size(), 1u);
    EXPECT_EQ(user.seen()[0].caption, "c");
}

TEST_F(MsgBoxTest, BeepsRingTheirSound) {
    const std::size_t before = user::testing::headless().beeps().size();
    // Without an argument the sound is MB_OK; the next call passes its own code. Both are looked
    // up from the old length of the log, at before and before + 1.
    rt::call_function("MSGBEEP");
    rt::call_function("MESSAGEBEEP", {Value(int(MB_ICONERROR))});
    const std::vector<UINT>& beeps = user::testing::headless().beeps();
    ASSERT_EQ(beeps.size(), before + 2);
    EXPECT_EQ(beeps[before], UINT(MB_OK));
    EXPECT_EQ(beeps[before + 1], UINT(MB_ICONERROR));
}

TEST_F(MsgBoxTest, MsgAboutShowsTheAboutBoxWithItsDefaultText) {
    // Control ids inside the about box: the first text line, and the line that carries the second
    // argument.
    constexpr int kFirstLine = 0x3500, kOther = 0x3502;
    struct Case {
        std::vector<Value> args;
        const char* caption;
        const char* first;
        const char* other;
    };
    // A # splits the first argument: the part before it goes to the caption, the part after it
    // becomes the first line. The second argument is turned into text, so 7 reads as "7". With
    // three arguments "x" is not used and the default "About" shows, as a third argument also
    // drops the caller's caption in MSGSTOP.
    const std::vector<Case> cases = {
        {{Value("Demo")}, "About Demo", "Demo", "About"},
        {{Value("Demo#Line"), Value(7)}, "About Demo", "Line", "7"},
        {{Value("Demo"), Value("x"), Value("y")}, "About Demo", "Demo", "About"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        std::string first, other;
        // The controls exist only while the box is up, so their text is copied out here, before
        // the Return that closes it.
        BoxAnswerer user({[&](HWND box) {
            char text[128] = {};
            GetDlgItemTextA(box, kFirstLine, text, sizeof text);
            first = text;
            GetDlgItemTextA(box, kOther, text, sizeof text);
            other = text;
            BoxAnswerer::tap(VK_RETURN);
        }});
        EXPECT_TRUE(rt::call_function("MSGABOUT", c.args).is_nil());
        ASSERT_EQ(user.seen().size(), 1u);
        EXPECT_EQ(user.seen()[0].caption, c.caption);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(other, c.other);
    }
}

TEST_F(MsgBoxTest, MsgAboutIconShowsTheIconAndAnswersTheBox) {
    constexpr int kIcon = 0x3023;
    // With a null instance this is a shared system icon, which must not be destroyed, so the test
    // has nothing to free.
    const HICON icon = LoadIconA(nullptr, IDI_QUESTION);
    HICON shown = nullptr;
    BoxAnswerer user({[&](HWND box) {
        // Asks the static control for its icon while the box is up, which shows that the caller's
        // handle arrived there and not a copy or a default.
        shown = reinterpret_cast<HICON>(SendDlgItemMessageA(box, kIcon, STM_GETICON, 0, 0));
        BoxAnswerer::tap(VK_RETURN);
    }});
    const Value answer =
        rt::call_function("MSGABOUTICON", {Value("Demo"), Value("Other"), handle_value(icon)});
    // Unlike MSGABOUT, which answers nil, this function passes on a numeric result.
    EXPECT_EQ(answer.as_int(), TRUE);
    EXPECT_EQ(shown, icon);
}

// Padding to a width in pixels of the screen's default font.
TEST_F(MsgBoxTest, PixelPaddingReachesTheWidth) {
    HDC dc = GetDC(nullptr);
    // Measures in the font selected in the screen DC, so the limits below follow from that font
    // and need no fixed pixel counts.
    auto width = [dc](const std::string& s) {
        SIZE size{};
        GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &size);
        return static_cast<int>(size.cx);
    };
    const int dot = width(".");
    const std::string right = xpad_right("ab", 100, '.');
    const std::string left = xpad_left("ab", 100, '.');
    EXPECT_EQ(right.substr(0, 2), "ab");
    EXPECT_EQ(left.substr(left.size() - 2), "ab");
    // Padding adds whole characters until the width is reached, so the result may pass 100 pixels,
    // but by less than one dot.
    for (const std::string& s : {right, left}) {
        EXPECT_GE(width(s), 100);
        EXPECT_LT(width(s), 100 + dot);
    }
    // Centred: trimmed first, the fill split evenly (one more after).
    const std::string centred = xpad_centre("  ab  ", 100, '.');
    // The position of the a equals the number of dots before the text, and the rest, less the two
    // letters, is the fill after it.
    const std::size_t before = centred.find('a');
    const std::size_t after = centred.size() - before - 2;
    EXPECT_EQ(centred.substr(before, 2), "ab");
    // Both counts are unsigned, so if more dots stood before than after, the difference would wrap
    // to a huge number and fail. The check therefore also proves that an odd dot goes after the
    // text.
    EXPECT_LE(after - before, 1u);
    // Centring stays within the width instead of passing it as the one-sided forms do, and it
    // falls short by less than two dots, one for each side.
    EXPECT_LE(width(centred), 100);
    EXPECT_GT(width(centred), 100 - 2 * dot);
    // Wide enough already: nothing is added.
    EXPECT_EQ(xpad_centre("ab", 1), "ab");
    EXPECT_EQ(xpad_right("ab", 1), "ab");
    ReleaseDC(nullptr, dc);
}

// The framework's own warnings are real boxes, owned by the active window.
TEST_F(MsgBoxTest, FrameworkAlertsAreAlertBoxes) {
    BoxAnswerer user({BoxAnswerer::press(VK_RETURN)});
    framework_alert("VBX support not available");
    ASSERT_EQ(user.seen().size(), 1u);
    EXPECT_EQ(user.seen()[0].caption, "Alert");
    EXPECT_EQ(user.seen()[0].text, "VBX support not available");
}

// ---------------------------------------------------------------------------
// Waiting

class WaitTest : public WindowTest {
protected:
    // Static because a timer procedure is a plain function with no object to reach, so the count
    // outlives a test and has to be set back to zero before each use.
    static inline int fired = 0;
    static void CALLBACK count_tick(HWND, UINT, UINT_PTR id, DWORD) {
        ++fired;
        // A timer repeats until it is killed. Killing it by the id passed in makes it fire once,
        // so a count of exactly 1 can be expected.
        KillTimer(nullptr, id);
    }
    static void CALLBACK quit_tick(HWND, UINT, UINT_PTR id, DWORD) {
        // Stopped before the quit is posted, so one timer cannot post a second quit into a later
        // wait.
        KillTimer(nullptr, id);
        PostQuitMessage(7);
    }
    void SetUp() override {
        WindowTest::SetUp();
        fired = 0;
    }
};

// The wait runs on the 64-bit clock, so it lasts its time across the
// 32-bit tick count's wrap, and the messages that come meanwhile run.
TEST_F(WaitTest, WaitSecondsLastsItsTimeAndKeepsMessagesFlowing) {
    // The second start lies 256 ms before the 32-bit count wraps, so both the timer at 500 ms and
    // the end of the wait at 1500 ms fall after the wrap.
    for (DWORD start : {DWORD{1000}, DWORD{0xFFFFFF00}}) {
        SCOPED_TRACE(start);
        user::testing::reset(user::kDefaultScreen, start);
        fired = 0;
        // Its procedure runs only when messages are dispatched, so fired == 1 proves that the wait
        // kept doing so. With no window, the id given is ignored and the system assigns one.
        SetTimer(nullptr, 0, 500, &count_tick);
        const ULONGLONG before = GetTickCount64();
        EXPECT_TRUE(wait_seconds(1.5));
        const ULONGLONG waited = GetTickCount64() - before;
        EXPECT_GE(waited, 1500u);
        EXPECT_LT(waited, 1600u);
        EXPECT_EQ(fired, 1);
    }
    // Called without an argument, the wait lasts at least one second.
    const ULONGLONG before = GetTickCount64();
    rt::call_function("WAITSECONDS");
    EXPECT_GE(GetTickCount64() - before, 1000u);
}

// WM_QUIT ends both waits; a running loop gets it back.
TEST_F(WaitTest, WaitsStopAtQuit) {
    LoopRunningScope loop;
    SetTimer(nullptr, 0, 200, &quit_tick);
    const ULONGLONG before = GetTickCount64();
    // The quit comes after 200 ms, so a return within one second shows that it cut the ten-second
    // wait short.
    EXPECT_FALSE(wait_seconds(10));
    EXPECT_LT(GetTickCount64() - before, 1000u);
    MSG msg{};
    // Also removes the quit that was handed back. Left in the queue, it would end the next wait at
    // once, before its own timer had fired.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));

    SetTimer(nullptr, 0, 200, &quit_tick);
    // The condition is false for good, so only the quit can end this wait; the false result tells
    // that from a condition that was met.
    EXPECT_FALSE(stop_until(block([] { return false; })));
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(WaitTest, StopUntilRunsMessagesUntilTheConditionHolds) {
    SetTimer(nullptr, 0, 300, &count_tick);
    int evaluations = 0;
    const ULONGLONG before = GetTickCount64();
    // The condition depends on the timer's procedure, so it can turn true only if messages are
    // dispatched between evaluations. At least two are needed: one before the tick and one after
    // it.
    rt::call_function("STOPUNTIL", {block([&evaluations] {
                          ++evaluations;
                          return fired > 0;
                      })});
    EXPECT_EQ(fired, 1);
    EXPECT_GE(GetTickCount64() - before, 300u);
    EXPECT_GE(evaluations, 2);
    // Already true: no wait at all.
    EXPECT_TRUE(stop_until(block([] { return true; })));
}

} // namespace
} // namespace kestrel::window_test
