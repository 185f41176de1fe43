// One dialog with a control of each kind, built in memory: every control at
// its pixel rectangle, the picture of the whole, and the bound variables
// following clicks, Space, the arrows and mnemonics; huge and negative
// places and sizes.
#include "framework/dialog/dialog_fixture.h"

#include "source/classes/button.h"
#include "source/classes/checkbox.h"
#include "source/classes/group.h"
#include "source/classes/radio.h"
#include "source/classes/radmenu.h"
#include "source/classes/say.h"
#include "source/function/blocks.h"
#include "support/controls_dialog.h"
#include "support/expected_picture.h"

#include <deque>
#include <filesystem>
#include <functional>

namespace kestrel::dialog_test {
namespace {

class ControlsDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        form_.told = [this](const std::string& line) { told_.push_back(line); };
        form_.build(std::filesystem::current_path());
        form_.show();
        pump_through_dialogs();
    }

    void TearDown() override {
        // The objects go with the windows, collected once nothing here
        // holds them.
        form_ = test::ControlsDialog{};
        DialogTest::TearDown();
    }

    // What the dialog told since the last call, in order.
    std::vector<std::string> told() {
        std::vector<std::string> out(told_.begin(), told_.end());
        told_.clear();
        return out;
    }

    static void alt(UINT vk) {
        user::testing::key(VK_MENU, true);
        press(vk);
        user::testing::key(VK_MENU, false);
        pump_through_dialogs();
    }

    test::ControlsDialog form_;
    std::deque<std::string> told_;
};

TEST_F(ControlsDialogTest, EveryControlSitsAtItsPixelRectangle) {
    const HWND dlg = form_.dlg->hwnd();
    std::vector<rt::Ref<TWindow>> controls{form_.say, form_.group,   form_.check,
                                           form_.go,  form_.picture, form_.close};
    for (const Value& radio : rt::send(Value(form_.radios), "aItems").array_ptr()->items())
        controls.push_back(rt::Ref<TWindow>(rt::object_cast<TWindow>(radio)));
    for (const auto& c : controls) {
        SCOPED_TRACE(c->class_name() + " " + c->member(TWindow::k_cCaption).to_std_string());
        RECT r;
        ASSERT_TRUE(GetWindowRect(c->hwnd(), &r));
        MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, c->member(TWindow::k_nLeft).as_int());
        EXPECT_EQ(r.top, c->member(TWindow::k_nTop).as_int());
        EXPECT_EQ(r.right, c->member(TWindow::k_nRight).as_int() + 1);
        EXPECT_EQ(r.bottom, c->member(TWindow::k_nBottom).as_int() + 1);
    }
    test::expect_picture(dlg, "framework/controls_dialog.png");
}

// The variables change through the controls, and only through what the
// input reached.
TEST_F(ControlsDialogTest, RealInputReachesTheBoundVariables) {
    const auto items = rt::send(Value(form_.radios), "aItems").array_ptr()->items();
    const HWND third = hwnd_of(items[2]);

    click_on(form_.check->hwnd());
    pump_through_dialogs();
    EXPECT_TRUE(form_.checked);
    press(VK_SPACE);
    pump_through_dialogs();
    EXPECT_FALSE(form_.checked);
    EXPECT_EQ(told(), (std::vector<std::string>{"check T", "check F"}));

    click_on(third);
    pump_through_dialogs();
    EXPECT_EQ(form_.option, 3);
    EXPECT_EQ(SendMessageA(third, BM_GETCHECK, 0, 0), BST_CHECKED);
    press(VK_UP);
    pump_through_dialogs();
    EXPECT_EQ(form_.option, 2);
    EXPECT_EQ(GetFocus(), hwnd_of(items[1]));
    alt('1');
    EXPECT_EQ(form_.option, 1);
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(SendMessageA(hwnd_of(items[i]), BM_GETCHECK, 0, 0),
                  i == 0 ? BST_CHECKED : BST_UNCHECKED);
    const auto radio_lines = told();
    ASSERT_FALSE(radio_lines.empty());
    EXPECT_EQ(radio_lines.back(), "radio 1");

    alt('G');
    press(VK_RETURN);
    pump_through_dialogs();
    click_on(form_.picture->hwnd());
    pump_through_dialogs();
    alt('C');
    EXPECT_TRUE(form_.checked);
    EXPECT_EQ(told(), (std::vector<std::string>{"go", "go", "picture", "check T"}));

    // Enter on a check box presses the default button.
    press(VK_RETURN);
    pump_through_dialogs();
    EXPECT_EQ(told(), (std::vector<std::string>{"close T 1"}));
    EXPECT_FALSE(IsWindow(form_.dlg->hwnd()));
}

// An arrow on a control that leaves the arrows to the dialog manager moves
// the focus once, through the group: no second move follows when the
// control it left has validated.
TEST_F(ControlsDialogTest, AnArrowMovesTheFocusOnce) {
    const auto items = rt::send(Value(form_.radios), "aItems").array_ptr()->items();
    struct Case {
        const char* what;
        HWND from;
        UINT key;
        HWND to;
    };
    const Case cases[] = {
        {"up from the check box to the last radio button", form_.check->hwnd(), VK_UP,
         hwnd_of(items[2])},
        {"down from the push button to the bitmap button", form_.go->hwnd(), VK_DOWN,
         form_.picture->hwnd()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetFocus(c.from);
        pump_through_dialogs();
        press(c.key);
        pump_through_dialogs();
        EXPECT_EQ(GetFocus(), c.to);
    }
    EXPECT_EQ(form_.option, 3); // a radio button focused by an arrow is clicked
}

using HugeNumbersTest = DialogTest;

// Rows, columns and sizes far outside any screen, in cells and in pixels,
// make huge or empty rectangles and windows, never an overflow.
TEST_F(HugeNumbersTest, ControlsTakeHugeAndNegativeNumbers) {
    Value logical(true), number(1);
    struct Case {
        const char* what;
        std::vector<std::size_t> numbers; // the row, column and size arguments
        std::size_t wnd, pixel;
        std::vector<std::pair<std::size_t, Value>> more;
        std::function<void(rt::Args)> make;
    };
    const Case cases[] = {
        {"TSay", {0, 1, 12, 13}, 3, 9, {}, [](rt::Args a) { TSay::make(a); }},
        {"TGroup", {0, 1, 2, 3}, 5, 8, {}, [](rt::Args a) { TGroup::make(a); }},
        {"TButton", {0, 1, 5, 6}, 3, 10, {}, [](rt::Args a) { TButton::make(a); }},
        {"TCheckBox",
         {0, 1, 5, 6},
         4,
         14,
         {{3, setget(logical)}},
         [](rt::Args a) { TCheckBox::make(a); }},
        {"TRadMenu",
         {0, 1, 12, 13},
         4,
         17,
         {{2, Value::array({Value("a"), Value("b")})}, {3, setget(number)}},
         [](rt::Args a) { TRadMenu::make(a); }},
    };
    const std::int64_t huge = std::int64_t{1} << 40;
    auto dlg = pixel_dialog(0, 0, 200, 300);
    show_modeless(*dlg);
    for (const Case& c : cases) {
        for (const std::int64_t n : {huge, -huge}) {
            for (const bool pixel : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + " " + std::to_string(n) +
                             (pixel ? " pixels" : " cells"));
                std::vector<Value> a(20);
                for (std::size_t at : c.numbers)
                    a[at] = Value(n);
                a[c.wnd] = Value(dlg);
                a[c.pixel] = pixel;
                for (const auto& [at, v] : c.more)
                    a[at] = v;
                c.make(a);
                pump();
            }
        }
    }
}

} // namespace
} // namespace kestrel::dialog_test
