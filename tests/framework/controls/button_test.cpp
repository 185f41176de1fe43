// TButton: sizes and captions from New, clicks guarded against re-entry,
// bWhen and errors, validation of the focused control before a click
// without the focus, the default look and the keys.
#include "framework/dialog/dialog_fixture.h"

#include "source/classes/button.h"
#include "source/winapi/kit.h"

#include <stdexcept>

namespace kestrel::dialog_test {
namespace {

using ButtonTest = DialogTest;

Value counting(int& count) {
    return rt::make_block([&count](Args) {
        ++count;
        return Value();
    });
}

TEST_F(ButtonTest, CaptionAndSizeDefaults) {
    auto dlg = pixel_dialog(0, 0, 200, 300);
    struct Case {
        Value caption;
        const char* shown;
        std::int64_t width;
    };
    const Case cases[] = {{Value(), "&Button", 42},
                          {Value("0123456789"), "0123456789", 60},
                          {Value("abc"), "abc", 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        std::vector<Value> args(11);
        args[2] = c.caption;
        args[3] = Value(dlg);
        args[10] = true;
        auto b = TButton::make(args);
        EXPECT_EQ(b->member(TWindow::k_cCaption).str(), c.shown);
        EXPECT_EQ(b->member(TWindow::k_nRight).as_int() - b->member(TWindow::k_nLeft).as_int(),
                  c.width);
        EXPECT_EQ(b->member(TWindow::k_nBottom).as_int() - b->member(TWindow::k_nTop).as_int(), 13);
    }
    // Cells: 18 rows and 6 columns.
    auto cells = TButton::make({.nRow = 2, .nCol = 3, .oWnd = dlg});
    EXPECT_EQ(cells->member(TWindow::k_nTop).as_int(), 36);
    EXPECT_EQ(cells->member(TWindow::k_nLeft).as_int(), 18);
}

// A click inside the action is dropped; bWhen .F. drops the click; an
// action that fails leaves the button ready for the next click.
TEST_F(ButtonTest, ClicksAreGuardedAndAFailedActionClearsTheGuard) {
    auto dlg = pixel_dialog(0, 0, 200, 300);
    int runs = 0;
    bool fail = false;
    auto b = TButton::make({.nRow = 10, .nCol = 10, .cCaption = "Go", .oWnd = dlg, .lPixel = true});
    b->member(TButton::k_bAction) = rt::make_block([&](Args a) {
        ++runs;
        rt::send(a[0], "Click");
        if (fail)
            throw std::runtime_error("action failed");
        return Value();
    });
    show_modeless(*dlg);
    const Value button(b);
    rt::send(button, "Click");
    EXPECT_EQ(runs, 1);

    fail = true;
    EXPECT_THROW(rt::send(button, "Click"), std::runtime_error);
    EXPECT_FALSE(b->member(TButton::k_lProcessing).logical());
    fail = false;
    rt::send(button, "Click");
    EXPECT_EQ(runs, 3);

    b->member(TWindow::k_bWhen) = rt::make_block([](Args) { return Value(false); });
    rt::send(button, "Click");
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(b->member(TButton::k_lProcessing).logical());
}

// A click that comes without the focus (a mnemonic, BM_CLICK) asks the focused control
// first: its refusal drops the click and keeps the focus; a cancel button
// is clicked all the same; a button without a window takes no focus.
TEST_F(ButtonTest, AClickWithoutTheFocusValidatesTheFocusedControlFirst) {
    auto dlg = pixel_dialog(0, 0, 200, 300);
    const Value field = button(*dlg, {10, 10, 100, 30}, "Field", BS_AUTOCHECKBOX);
    bool valid = false;
    rt::object_cast<TControl>(field)->member(TWindow::k_bValid) =
        rt::make_block([&valid](Args) { return Value(valid); });
    int ok_runs = 0, cancel_runs = 0;
    auto ok = TButton::make({.nRow = 50,
                             .nCol = 10,
                             .cCaption = "&Ok",
                             .oWnd = dlg,
                             .bAction = counting(ok_runs),
                             .lPixel = true});
    auto cancel = TButton::make({.nRow = 80,
                                 .nCol = 10,
                                 .cCaption = "&Cancel",
                                 .oWnd = dlg,
                                 .bAction = counting(cancel_runs),
                                 .lPixel = true,
                                 .lCancel = true});
    show_modeless(*dlg);
    SetFocus(hwnd_of(field));
    user::testing::pump();

    // A mnemonic reaches Click straight; BM_CLICK goes through the parent.
    rt::send(Value(ok), "Click");
    user::testing::pump();
    SendMessageA(ok->hwnd(), BM_CLICK, 0, 0);
    user::testing::pump();
    EXPECT_EQ(ok_runs, 0);
    EXPECT_EQ(GetFocus(), hwnd_of(field));

    SendMessageA(cancel->hwnd(), BM_CLICK, 0, 0);
    user::testing::pump();
    EXPECT_EQ(cancel_runs, 1);

    valid = true;
    SetFocus(hwnd_of(field));
    user::testing::pump();
    SendMessageA(ok->hwnd(), BM_CLICK, 0, 0);
    user::testing::pump();
    EXPECT_EQ(ok_runs, 1);
    EXPECT_EQ(GetFocus(), ok->hwnd());

    // A button with no window yet runs its action and leaves the focus
    // where it is.
    int unmade_runs = 0;
    auto unmade =
        TButton::make({.oWnd = pixel_dialog(0, 0, 100, 100), .bAction = counting(unmade_runs)});
    rt::send(Value(unmade), "Click");
    EXPECT_EQ(unmade_runs, 1);
    EXPECT_EQ(GetFocus(), ok->hwnd());
}

// Enter on a focused button clicks it; the arrows move the focus and do
// not click; the focused button looks like the default one.
TEST_F(ButtonTest, EnterClicksAndArrowsMoveTheFocus) {
    auto dlg = pixel_dialog(0, 0, 200, 300);
    int first_runs = 0, second_runs = 0;
    auto first = TButton::make({.nRow = 10,
                                .nCol = 10,
                                .cCaption = "One",
                                .oWnd = dlg,
                                .bAction = counting(first_runs),
                                .lPixel = true});
    auto second = TButton::make({.nRow = 40,
                                 .nCol = 10,
                                 .cCaption = "Two",
                                 .oWnd = dlg,
                                 .bAction = counting(second_runs),
                                 .lPixel = true});
    show_modeless(*dlg);
    SetFocus(first->hwnd());
    user::testing::pump();
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(first->hwnd(), GWL_STYLE)) & 0x0F,
              DWORD{BS_DEFPUSHBUTTON});

    press(VK_DOWN);
    user::testing::pump();
    EXPECT_EQ(GetFocus(), second->hwnd());
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(first->hwnd(), GWL_STYLE)) & 0x0F,
              DWORD{BS_PUSHBUTTON});
    press(VK_RETURN);
    user::testing::pump();
    EXPECT_EQ(second_runs, 1);
    press(VK_UP);
    user::testing::pump();
    EXPECT_EQ(GetFocus(), first->hwnd());
    EXPECT_EQ(first_runs + second_runs, 1);
}

// The default look changes the button's type alone: its alignment and
// line breaking stay.
TEST_F(ButtonTest, TheDefaultLookKeepsTheRestOfTheStyle) {
    auto dlg = pixel_dialog(0, 0, 200, 300);
    auto first =
        TButton::make({.nRow = 10, .nCol = 10, .cCaption = "One", .oWnd = dlg, .lPixel = true});
    auto second =
        TButton::make({.nRow = 40, .nCol = 10, .cCaption = "Two", .oWnd = dlg, .lPixel = true});
    show_modeless(*dlg);
    const HWND h = first->hwnd();
    constexpr DWORD kKept = BS_BOTTOM | BS_RIGHT | BS_MULTILINE;
    SetWindowLongA(h, GWL_STYLE, GetWindowLongA(h, GWL_STYLE) | static_cast<LONG>(kKept));
    for (const HWND focus : {h, second->hwnd()}) {
        SetFocus(focus);
        user::testing::pump();
        const auto style = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
        EXPECT_EQ(style & kKept, kKept);
        EXPECT_EQ(style & 0x0F, static_cast<DWORD>(focus == h ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON));
    }
}

} // namespace
} // namespace kestrel::dialog_test
