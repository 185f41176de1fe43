// TCheckBox: the bound logical through clicks, the space bar and Refresh,
// a click the dialog refuses, bound values that are no logical, and the
// generated source line.
#include "framework/dialog/dialog_fixture.h"

#include "source/classes/checkbox.h"
#include "source/function/blocks.h"

namespace kestrel::dialog_test {
namespace {

using CheckBoxTest = DialogTest;

bool marked(const rt::Ref<TCheckBox>& box) {
    return SendMessageA(box->hwnd(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// A mouse click and the space bar flip the variable and the mark follows
// it; bChange sees the new value; Refresh shows a variable changed behind
// the box's back.
TEST_F(CheckBoxTest, ClicksAndSpaceFlipTheBoundLogical) {
    auto dlg = pixel_dialog(0, 0, 200, 300);
    Value flag(true);
    std::vector<bool> changes;
    auto box = TCheckBox::make({.nRow = 10,
                                .nCol = 10,
                                .cCaption = "&Flag",
                                .bSetGet = setget(flag),
                                .oWnd = dlg,
                                .nWidth = 100,
                                .bChange = rt::make_block([&changes](Args a) {
                                    changes.push_back(a[0].logical());
                                    return Value();
                                }),
                                .lPixel = true});
    show_modeless(*dlg);
    EXPECT_TRUE(marked(box));
    click_on(box->hwnd());
    user::testing::pump();
    EXPECT_FALSE(flag.logical());
    EXPECT_FALSE(marked(box));
    press(VK_SPACE);
    user::testing::pump();
    EXPECT_TRUE(flag.logical());
    EXPECT_TRUE(marked(box));
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));

    flag = Value(false);
    rt::send(Value(box), "Refresh");
    EXPECT_FALSE(marked(box));
}

// The dialog refuses the click while another control waits for its
// validation: the variable is unchanged and so is the mark.
TEST_F(CheckBoxTest, AClickTheDialogRefusesLeavesTheMarkAsTheVariableSays) {
    auto dlg = pixel_dialog(0, 0, 200, 300);
    const Value field = button(*dlg, {10, 100, 100, 120}, "Field", BS_AUTOCHECKBOX);
    Value flag(false);
    auto box = TCheckBox::make({.nRow = 10,
                                .nCol = 10,
                                .bSetGet = setget(flag),
                                .oWnd = dlg,
                                .nWidth = 100,
                                .lPixel = true});
    show_modeless(*dlg);
    SetFocus(box->hwnd());
    user::testing::pump();
    rt::object_cast<TControl>(field)->member(TWindow::k_bValid) =
        rt::make_block([](Args) { return Value(false); });
    dlg->member(TWindow::k_nResult) = field;
    press(VK_SPACE);
    user::testing::pump();
    ASSERT_EQ(GetFocus(), box->hwnd());
    EXPECT_FALSE(flag.logical());
    EXPECT_FALSE(marked(box));
}

// A bound value that is no logical is set to .F. by New and reads as .F.
// later, and Reset writes .F.; a block that ignores assignments keeps
// lChecked on the variable.
TEST_F(CheckBoxTest, BoundValuesThatAreNoLogical) {
    auto dlg = pixel_dialog(0, 0, 200, 300);
    Value text("yes");
    auto box = TCheckBox::make({.bSetGet = setget(text), .oWnd = dlg});
    EXPECT_TRUE(text.is_logical() && !text.logical());
    text = Value(7);
    EXPECT_FALSE(rt::send(Value(box), "lChecked").logical());
    // Reset leaves a logical behind.
    text = Value(true);
    rt::send(Value(box), "Reset");
    EXPECT_TRUE(text.is_logical() && !text.logical());

    auto stubborn = TCheckBox::make(
        {.nRow = 3, .bSetGet = rt::make_block([](Args) { return Value(false); }), .oWnd = dlg});
    show_modeless(*dlg);
    rt::send(Value(stubborn), "Check");
    EXPECT_TRUE(marked(stubborn));
    EXPECT_FALSE(rt::send(Value(stubborn), "lChecked").logical());
}

TEST_F(CheckBoxTest, DefaultsAndGeneratedSource) {
    auto dlg = pixel_dialog(0, 0, 200, 300);
    auto box = TCheckBox::make({.nRow = 2, .nCol = 3, .oWnd = dlg});
    EXPECT_EQ(box->member(TWindow::k_cCaption).str(), "&CheckBox");
    EXPECT_EQ(box->member(TWindow::k_nTop).as_int(), 26);
    EXPECT_EQ(box->member(TWindow::k_nLeft).as_int(), 21);
    EXPECT_EQ(box->member(TWindow::k_nRight).as_int(), 21 + 9 * 7 - 24);
    EXPECT_EQ(box->member(TWindow::k_nHelpId).as_int(), 100);
    auto quoted = TCheckBox::make(
        {.nRow = 1000, .nCol = 5, .cCaption = "a\"b", .oWnd = dlg, .nWidth = 50, .lPixel = true});
    EXPECT_EQ(rt::send(Value(quoted), "cGenPrg").str(),
              "\r\n   @ 1000, 5 CHECKBOX lVar PROMPT \"a\" + Chr( 34 ) + \"b\" SIZE 51, 20 PIXEL "
              "OF oWnd \r\n");
}

} // namespace
} // namespace kestrel::dialog_test
