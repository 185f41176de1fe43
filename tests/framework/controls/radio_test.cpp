// TRadMenu and TRadio: the bound number through clicks, the arrows and
// Refresh, numbers that name no button, moves with no enabled button and
// the layout in cells.
#include "framework/dialog/dialog_fixture.h"

#include "source/classes/button.h"
#include "source/classes/radio.h"
#include "source/classes/radmenu.h"
#include "source/function/blocks.h"
#include "source/winapi/kit.h"

namespace kestrel::dialog_test {
namespace {

using RadioTest = DialogTest;

Value three() {
    return Value::array({Value("One"), Value("Two"), Value("Three")});
}

std::vector<bool> marks(const rt::Ref<TRadMenu>& menu) {
    std::vector<bool> out;
    for (std::size_t i = 1; i <= menu->count(); ++i)
        out.push_back(SendMessageA(kestrel::hwnd_of(menu->item(i)), BM_GETCHECK, 0, 0) ==
                      BST_CHECKED);
    return out;
}

// Bound to 2, button 2 starts marked; a click on button 3 stores 3, moves
// the mark and evaluates bChange once; Select finds a button by itself.
TEST_F(RadioTest, AClickSelectsThroughTheBoundNumber) {
    auto dlg = pixel_dialog(0, 0, 200, 300);
    Value option(2);
    int changes = 0;
    auto menu = TRadMenu::make({.nRow = 10,
                                .nCol = 10,
                                .aPrompts = three(),
                                .bSetGet = setget(option),
                                .oWnd = dlg,
                                .bChange = rt::make_block([&changes](Args) {
                                    ++changes;
                                    return Value();
                                }),
                                .nWidth = 80,
                                .nHeight = 20,
                                .lPixel = true});
    show_modeless(*dlg);
    EXPECT_EQ(marks(menu), (std::vector<bool>{false, true, false}));
    for (std::size_t i = 1; i <= 3; ++i)
        EXPECT_EQ(rt::send(menu->item(i), "nHelpId").as_int(), 99 + static_cast<int>(i));
    click_on(kestrel::hwnd_of(menu->item(3)));
    user::testing::pump();
    EXPECT_EQ(option.as_int(), 3);
    EXPECT_EQ(marks(menu), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(changes, 1);

    // A number that names no button leaves every button unmarked.
    for (const Value& v : {Value(0), Value(7)}) {
        option = v;
        rt::send(Value(menu), "Refresh");
        EXPECT_EQ(marks(menu), (std::vector<bool>{false, false, false}));
    }

    // Before the dialog makes their windows the buttons are told apart as
    // objects.
    Value unmade_option(1);
    auto unmade = TRadMenu::make({.aPrompts = three(),
                                  .bSetGet = setget(unmade_option),
                                  .oWnd = pixel_dialog(0, 0, 90, 90)});
    rt::send(Value(unmade), "Select", {unmade->item(3)});
    EXPECT_EQ(unmade_option.as_int(), 3);
}

// Down on the last button wraps to the first, skipping a button whose
// bWhen answers .F., also from a number outside the buttons; with no
// button enabled the selection stays.
TEST_F(RadioTest, ArrowsWrapAndSkipDisabledButtons) {
    auto dlg = pixel_dialog(0, 0, 200, 300);
    Value option(3);
    auto menu = TRadMenu::make({.nRow = 10,
                                .nCol = 10,
                                .aPrompts = three(),
                                .bSetGet = setget(option),
                                .oWnd = dlg,
                                .nWidth = 80,
                                .nHeight = 20,
                                .lPixel = true});
    show_modeless(*dlg);
    rt::object_cast<TControl>(menu->item(1))->member(TWindow::k_bWhen) =
        rt::make_block([](Args) { return Value(false); });
    SetFocus(kestrel::hwnd_of(menu->item(3)));
    user::testing::pump();
    press(VK_DOWN);
    user::testing::pump();
    EXPECT_EQ(option.as_int(), 2);
    // From a number that names no button the moves come in from the end.
    option = Value(7);
    rt::send(Value(menu), "GoPrev");
    EXPECT_EQ(option.as_int(), 3);
    option = Value(-4);
    rt::send(Value(menu), "GoNext");
    EXPECT_EQ(option.as_int(), 2);

    for (std::size_t i = 1; i <= 3; ++i)
        rt::object_cast<TControl>(menu->item(i))->member(TWindow::k_bWhen) =
            rt::make_block([](Args) { return Value(false); });
    rt::send(Value(menu), "GoNext");
    rt::send(Value(menu), "GoPrev");
    EXPECT_EQ(option.as_int(), 2);
}

// The group's first button is its tab stop: Tab from the button before it
// lands on the checked button, leaving the bound value, and Shift+Tab goes
// back out; the arrows then change the value.
TEST_F(RadioTest, TabReachesTheGroupAtItsCheckedButton) {
    auto dlg = pixel_dialog(0, 0, 200, 300);
    auto before =
        TButton::make({.nRow = 100, .nCol = 10, .cCaption = "Before", .oWnd = dlg, .lPixel = true});
    Value option(2);
    auto menu = TRadMenu::make({.nRow = 10,
                                .nCol = 10,
                                .aPrompts = three(),
                                .bSetGet = setget(option),
                                .oWnd = dlg,
                                .nWidth = 80,
                                .nHeight = 20,
                                .lPixel = true});
    show_modeless(*dlg);
    for (std::size_t i = 1; i <= 3; ++i)
        EXPECT_EQ((GetWindowLongA(kestrel::hwnd_of(menu->item(i)), GWL_STYLE) & WS_TABSTOP) != 0,
                  i == 1)
            << i;
    SetFocus(before->hwnd());
    press(VK_TAB);
    pump_through_dialogs();
    EXPECT_EQ(GetFocus(), kestrel::hwnd_of(menu->item(2)));
    EXPECT_EQ(option.as_int(), 2);
    press(VK_DOWN);
    pump_through_dialogs();
    EXPECT_EQ(option.as_int(), 3);
    EXPECT_EQ(GetFocus(), kestrel::hwnd_of(menu->item(3)));
    press(VK_TAB, true);
    pump_through_dialogs();
    EXPECT_EQ(GetFocus(), before->hwnd());
    EXPECT_EQ(option.as_int(), 3);
}

// A bound value that is no number becomes 1 (bChange sees it); in cells a
// button's height is the row step; l3D gives every button the 3-D look.
TEST_F(RadioTest, ANonNumberBecomesOneAndCellsStepByTheHeight) {
    auto dlg = pixel_dialog(0, 0, 300, 300);
    Value option("x");
    int changes = 0;
    auto menu = TRadMenu::make({.nRow = 2,
                                .nCol = 1,
                                .aPrompts = three(),
                                .bSetGet = setget(option),
                                .oWnd = dlg,
                                .bChange = rt::make_block([&changes](Args) {
                                    ++changes;
                                    return Value();
                                }),
                                .nHeight = 20,
                                .l3D = true});
    EXPECT_EQ(option.as_int(), 1);
    EXPECT_EQ(changes, 1);
    for (std::size_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(rt::send(menu->item(i), "nTop").as_int(), (2 + static_cast<int>(i) - 1) * 20);
        EXPECT_TRUE(rt::send(menu->item(i), "l3D").logical());
    }
    EXPECT_EQ(rt::send(menu->item(1), "nLeft").as_int(), 7 + 4);
}

} // namespace
} // namespace kestrel::dialog_test
