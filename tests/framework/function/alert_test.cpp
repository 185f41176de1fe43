// Alert answered through real keys and clicks: rows of 1, 3 and 9 buttons
// as pictures, centred with their gaps and never clipped; Esc; the focus
// of the default option in and out of range; the text area's scroll bars
// and the defaults of message, title, button and icon.
#include "framework/function/box_answerer.h"
#include "framework/window/window_fixture.h"
#include "support/expected_picture.h"

#include "runtime/collector.h"
#include "runtime/function.h"
#include "source/function/msgbox.h"

#include <win32/windows.h>
#include <win32/winuser.h>
#include <win32/winuser_ctl.h>
#include <win32/winuser_edit.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrel::window_test {
namespace {

using rt::Value;
using test::BoxAnswerer;

// Each test opens a real modal alert, which blocks its caller. A BoxAnswerer therefore has to
// exist before the call: its timer runs the step inside the alert's own message loop, and the step
// measures the dialog and ends it with a key or a click.
class AlertTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The reset follows the base SetUp and fixes the size at 1280 by 800, so the pictures and
        // pixel positions below are compared on the same ground in each run.
        user::testing::reset(SIZE{1280, 800});
    }
    void TearDown() override {
        // Collects what the test has dropped while the base fixture is still standing.
        rt::collect();
        WindowTest::TearDown();
    }

    // options(3) gives "Option &1", "Option &2" and "Option &3"; the ampersand makes the digit the
    // button's mnemonic.
    static Value options(int n) {
        Value list = Value::array();
        for (int i = 1; i <= n; ++i)
            list.array_ptr()->push_back(Value("Option &" + std::to_string(i)));
        return list;
    }

    static RECT client_rect_of(HWND child) {
        RECT r{};
        GetWindowRect(child, &r);
        // A null source window means screen coordinates. The RECT is passed as two POINTs, so both
        // corners are moved into the parent's client area.
        MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    static HWND child_of_class(HWND box, const char* cls) {
        // Looks at direct children only and takes the first match, so it suits classes the dialog
        // has once.
        for (HWND h = GetWindow(box, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
            if (BoxAnswerer::class_of(h) == cls)
                return h;
        return nullptr;
    }
};

TEST_F(AlertTest, ButtonsMakeOneCentredRowThatWidensTheDialog) {
    struct Case {
        int buttons;
        int pressed;
        const char* picture;
    };
    for (const Case& c : {Case{1, 1, "alert/one_button.png"}, Case{3, 2, "alert/three_buttons.png"},
                          Case{9, 9, "alert/nine_buttons.png"}}) {
        SCOPED_TRACE(c.buttons);
        // The step captures by reference, which holds because the alert is called and returns
        // within the same turn of the loop.
        BoxAnswerer user({[&](HWND box) {
            user::testing::pump();
            const std::vector<HWND> buttons = BoxAnswerer::buttons_of(box);
            // The exact count also guards front(), back() and the index of the pressed button
            // below.
            ASSERT_EQ(buttons.size(), static_cast<std::size_t>(c.buttons));
            RECT window{}, client{};
            GetWindowRect(box, &window);
            GetClientRect(box, &client);
            const RECT first = client_rect_of(buttons.front());
            // A button's window takes one pixel more than the width it is
            // given (its right edge is nLeft + nWidth).
            const int width = first.right - first.left - 1;
            EXPECT_GE(width, 100);
            for (std::size_t i = 1; i < buttons.size(); ++i) {
                const RECT b = client_rect_of(buttons[i]);
                const RECT before = client_rect_of(buttons[i - 1]);
                EXPECT_EQ(b.top, first.top);
                EXPECT_EQ(b.right - b.left - 1, width);
                // The step from one left edge to the next is the given width plus 7. With a width
                // of 100 the windows start 107 apart and, each covering 101 pixels, leave 6
                // uncovered between them.
                EXPECT_EQ(b.left - before.left, width + 7);
            }
            // The row with its gaps is centred on the dialog's width, and
            // its last button ends inside the client area.
            const int row = c.buttons * width + (c.buttons - 1) * 7;
            const int window_width = window.right - window.left;
            // Twice the left margin plus the row should fill the window's width; the 1 allows for
            // an odd remainder. Nine buttons of 100 make a row of 9 * 100 + 8 * 7 = 956, so in a
            // window 1000 wide the first one starts at 22, as 2 * 22 + 956 = 1000.
            EXPECT_LE(std::abs(2 * first.left + row - window_width), 1);
            EXPECT_LE(client_rect_of(buttons.back()).right, client.right);
            EXPECT_TRUE(test::matches_picture(*test::capture_window(box), c.picture));
            // Options count from 1 and the vector from 0, so option 9 is buttons[8].
            BoxAnswerer::click_window(buttons[c.pressed - 1]);
        }});
        const Value chosen = rt::call_function(
            "ALERT", {Value("Shall the work go on?"), options(c.buttons), Value("Question")});
        EXPECT_EQ(chosen.as_int(), c.pressed);
        ASSERT_EQ(user.seen().size(), 1u);
        EXPECT_EQ(user.seen()[0].caption, "Question");
    }
}

TEST_F(AlertTest, EscClosesWithoutAChoice) {
    BoxAnswerer user({BoxAnswerer::press(VK_ESCAPE)});
    // 0 lies outside the options' numbers, 1 to 3, so a caller can tell Esc from a choice.
    EXPECT_EQ(alert({.cMsg = Value("Go?"), .aOptions = options(3)}), 0);
    EXPECT_EQ(user.seen().size(), 1u);
}

// Enter presses the button that has the focus, so one number per case serves both as the expected
// focus and as the expected answer.
TEST_F(AlertTest, TheDefaultOptionHasTheFocusAndEnterChoosesIt) {
    struct Case {
        Value chosen_default;
        int focused;
    };
    // Out of range, the first button has the focus.
    for (const Case& c : {Case{Value(2), 2}, Case{Value(3), 3}, Case{Value(5), 1},
                          Case{Value(0), 1}, Case{Value(-1), 1}, Case{Value(), 1}}) {
        SCOPED_TRACE(c.focused);
        BoxAnswerer user({[&](HWND box) {
            user::testing::pump();
            EXPECT_EQ(GetFocus(), BoxAnswerer::nth_button(box, c.focused));
            BoxAnswerer::tap(VK_RETURN);
        }});
        // A nil default becomes an empty param::Number, which is the same as not passing nDefault
        // at all; the other cases pass their integer, even 0 and -1.
        EXPECT_EQ(alert({.cMsg = Value("Which?"),
                         .aOptions = options(3),
                         .nDefault = c.chosen_default.is_nil()
                                         ? param::Number()
                                         : param::Number(c.chosen_default.as_int())}),
                  c.focused);
    }
}

TEST_F(AlertTest, TheTextAreaScrollsBeyondItsLimits) {
    std::string tall;
    for (int i = 0; i < 30; ++i)
        tall += "Line " + std::to_string(i) + "   \r\n";
    // 120 letters without a blank give no place to wrap, which forces the horizontal bar.
    const std::string wide(120, 'W');
    struct Case {
        std::string message;
        bool vscroll;
        bool hscroll;
    };
    for (const Case& c :
         {Case{"Short", false, false}, Case{tall, true, false}, Case{wide, true, true}}) {
        SCOPED_TRACE(c.message.substr(0, 10));
        RECT area{};
        LONG style = 0;
        std::string text;
        // The edit control is gone once alert returns, so the step copies its place, style and
        // text out and the checks follow the call.
        BoxAnswerer user({[&](HWND box) {
            HWND edit = child_of_class(box, "Edit");
            ASSERT_TRUE(edit);
            area = client_rect_of(edit);
            style = GetWindowLongA(edit, GWL_STYLE);
            // The longest text is tall with 10 * 11 + 20 * 12 = 350 characters before trimming, so
            // the buffer does not cut it.
            char buffer[2048] = {};
            GetWindowTextA(edit, buffer, sizeof buffer);
            text = buffer;
            BoxAnswerer::tap(VK_ESCAPE);
        }});
        alert({.cMsg = Value(c.message)});
        EXPECT_EQ(area.left, 70);
        EXPECT_EQ(area.top, 25);
        EXPECT_TRUE(style & ES_READONLY);
        EXPECT_TRUE(style & ES_MULTILINE);
        // Without a tab stop, Tab moves among the buttons and passes the text by.
        EXPECT_FALSE(style & WS_TABSTOP);
        EXPECT_EQ((style & WS_VSCROLL) != 0, c.vscroll);
        EXPECT_EQ((style & WS_HSCROLL) != 0, c.hscroll);
        const int height = area.bottom - area.top, width = area.right - area.left;
        if (c.vscroll) {
            EXPECT_GE(height, 100);
            EXPECT_LE(height, 400);
        }
        if (c.hscroll) {
            EXPECT_EQ(width, 500);
        }
        // Each line loses its trailing blanks and ends in CR LF.
        if (c.message == tall) {
            // Thirty lines reach the upper limit of the height exactly, where the check above only
            // asks for the range.
            EXPECT_EQ(height, 400);
            EXPECT_EQ(text.substr(0, 14), "Line 0\r\nLine 1");
        }
        if (c.message == "Short") {
            EXPECT_EQ(text, "Short\r\n");
        }
    }
}

// A click into the text gives it the focus but leaves no caret position or
// selection behind.
TEST_F(AlertTest, TheTextAreaKeepsNothingSelected) {
    // Both start at 1 so that the zeros expected at the end can only come from the answer to
    // EM_GETSEL.
    DWORD start = 1, end = 1;
    BoxAnswerer user({[&](HWND box) {
        HWND edit = child_of_class(box, "Edit");
        RECT r{};
        GetWindowRect(edit, &r);
        user::testing::click({r.right - 4, (r.top + r.bottom) / 2});
        user::testing::pump();
        // Shows that the click did land in the text; without it an empty selection would prove
        // nothing.
        EXPECT_EQ(GetFocus(), edit);
        SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        BoxAnswerer::tap(VK_ESCAPE);
    }});
    alert({.cMsg = Value("Some words to click into")});
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u);
}

TEST_F(AlertTest, DefaultsAndIcons) {
    struct Case {
        Value icon;
        LPCSTR system;
    };
    for (const Case& c : {Case{Value(), IDI_EXCLAMATION}, Case{Value(32513), IDI_HAND}}) {
        HICON shown = nullptr;
        RECT place{};
        std::string text;
        std::vector<std::string> captions;
        BoxAnswerer user({[&](HWND box) {
            HWND icon = child_of_class(box, "Static");
            ASSERT_TRUE(icon);
            place = client_rect_of(icon);
            // The icon's handle can be compared after the dialog has closed, since system icons
            // are shared and LoadIconA gives the same handle for the same icon again.
            shown = reinterpret_cast<HICON>(SendMessageA(icon, STM_GETICON, 0, 0));
            char buffer[256] = {};
            GetWindowTextA(child_of_class(box, "Edit"), buffer, sizeof buffer);
            // Copied out at once because the loop below reuses the buffer for the captions.
            text = buffer;
            for (HWND b : BoxAnswerer::buttons_of(box)) {
                GetWindowTextA(b, buffer, sizeof buffer);
                captions.push_back(buffer);
            }
            BoxAnswerer::click_window(BoxAnswerer::nth_button(box, 1));
        }});
        // Taken before the call so that the check after it shows the alert left no font behind in
        // the table.
        const std::size_t fonts = font_state().fonts.size();
        // Only the icon is passed, so message, title and the single button all come from the
        // defaults.
        EXPECT_EQ(alert({.xIcon = c.icon}), 1);
        EXPECT_EQ(font_state().fonts.size(), fonts);
        ASSERT_EQ(user.seen().size(), 1u);
        EXPECT_EQ(user.seen()[0].caption, "Attention");
        EXPECT_EQ(text, "Alert dialog box\r\n");
        EXPECT_EQ(captions, std::vector<std::string>{"&OK"});
        EXPECT_EQ(shown, LoadIconA(nullptr, c.system));
        EXPECT_EQ(place.left, 18);
        EXPECT_EQ(place.top, 20);
        EXPECT_EQ(place.right - place.left, 32);
    }
}

} // namespace
} // namespace kestrel::window_test
