// Moving the keyboard focus between a window's controls: Tab and Shift+Tab
// in a plain window, the dialog-manager order for windows it does not list,
// the first and last active control, and where the focus goes back to.
#include "tests/framework/window/events_support.h"

#include <win32/windows.h>
#include <win32/winuser.h>
#include <win32/winuser_dlg.h>

namespace kestrel::window_test {
namespace {

using rt::Value;

constexpr std::int64_t kChildStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr std::int64_t kPlainStyle = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;

class FocusNavigation : public EventsTest {
protected:
    // A plain window with three controls in a column.
    void make_window(bool tab_stop_on_parent) {
        window_ =
            framework_window(20, 20, 300, 300, kPlainStyle | (tab_stop_on_parent ? WS_TABSTOP : 0));
        ASSERT_TRUE(window_ && window_->hwnd());
        for (int i = 0; i < 3; ++i)
            controls_.push_back(child_control(*window_, 10 + 30 * i, 10, kChildStyle));
        ShowWindow(window_->hwnd(), SW_SHOW);
        pump();
    }
    int focused_index() const {
        for (std::size_t i = 0; i < controls_.size(); ++i)
            if (GetFocus() == controls_[i]->hwnd())
                return static_cast<int>(i);
        return -1;
    }
    static void press(UINT vk, bool shift) {
        if (shift)
            user::testing::key(VK_SHIFT, true);
        user::testing::key(vk, true);
        user::testing::key(vk, false);
        if (shift)
            user::testing::key(VK_SHIFT, false);
        pump();
    }

    rt::Ref<TWindow> window_;
    std::vector<rt::Ref<TWindow>> controls_;
};

TEST_F(FocusNavigation, TabCyclesThroughTheControlsOfAPlainWindow) {
    const struct {
        bool tab_stop_on_parent;
        int from;
        bool shift;
        int expect;
    } cases[] = {
        {true, 0, false, 1}, {true, 2, false, 0},  // wraps to the first
        {true, 0, true, 2},                        // and backwards to the last
        {true, 1, true, 0},  {false, 0, false, 0}, // without WS_TABSTOP on the parent: stays
        {false, 2, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "parent tab stop " << c.tab_stop_on_parent << ", from "
                                        << c.from << (c.shift ? ", shift" : ""));
        if (window_)
            DestroyWindow(window_->hwnd());
        controls_.clear();
        make_window(c.tab_stop_on_parent);
        ::SetFocus(controls_[std::size_t(c.from)]->hwnd());
        ASSERT_EQ(focused_index(), c.from);
        press(VK_TAB, c.shift);
        EXPECT_EQ(focused_index(), c.expect);
    }
}

TEST_F(FocusNavigation, ControlsTheWindowDoesNotListFollowTheDialogOrder) {
    make_window(true);
    // Two plain child windows, tab stops, not in aControls.
    HWND first = plain_child(window_->hwnd(), 201, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    HWND second = plain_child(window_->hwnd(), 202, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    ASSERT_TRUE(first && second);
    const HWND expect_next = GetNextDlgTabItem(window_->hwnd(), first, FALSE);
    ::SetFocus(first);
    rt::send(window_->self_value(), "GoNextCtrl", {handle_value(first)});
    EXPECT_EQ(GetFocus(), expect_next);
    EXPECT_EQ(value_handle<HWND>(window_->member(TWindow::k_hCtlFocus)), expect_next);

    const HWND expect_prev = GetNextDlgTabItem(window_->hwnd(), second, TRUE);
    ::SetFocus(second);
    rt::send(window_->self_value(), "GoPrevCtrl", {handle_value(second)});
    EXPECT_EQ(GetFocus(), expect_prev);
    EXPECT_EQ(value_handle<HWND>(window_->member(TWindow::k_hCtlFocus)), expect_prev);
}

TEST_F(FocusNavigation, GotFocusReturnsToTheRememberedControl) {
    make_window(true);
    window_->member(TWindow::k_hCtlFocus) = handle_value(controls_[2]->hwnd());
    window_->member(TWindow::k_bGotFocus) = recording_block("got");
    EXPECT_EQ(rt::send(window_->self_value(), "GotFocus", {0}).as_int(), 0);
    EXPECT_EQ(focused_index(), 2);
    EXPECT_TRUE(window_->member(TWindow::k_lFocused).logical());
    EXPECT_EQ(journal(), std::vector<std::string>{"got(obj)"});

    // Nothing remembered: the first tab stop, which is remembered from now on.
    window_->member(TWindow::k_hCtlFocus) = Value();
    rt::send(window_->self_value(), "GotFocus", {0});
    EXPECT_EQ(focused_index(), 0);
    EXPECT_EQ(value_handle<HWND>(window_->member(TWindow::k_hCtlFocus)), controls_[0]->hwnd());
}

TEST_F(FocusNavigation, TabLeavesAFolderPageForTheControlsAroundTheFolder) {
    // A dialog holding: a tab stop, a folder with one page of two controls,
    // another tab stop.
    rt::Ref<TWindow> dialog = framework_window(20, 20, 300, 400, kPlainStyle | WS_VISIBLE);
    HWND before = plain_child(dialog->hwnd(), 301, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    WNDCLASSA folder_class{};
    folder_class.lpfnWndProc = DefWindowProcA;
    folder_class.lpszClassName = "TFolderEx";
    ASSERT_TRUE(RegisterClassA(&folder_class));
    HWND folder = CreateWindowExA(0, "TFolderEx", "", WS_CHILD | WS_VISIBLE, 0, 30, 200, 100,
                                  dialog->hwnd(), nullptr, nullptr, nullptr);
    HWND after = plain_child(dialog->hwnd(), 303, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    ASSERT_TRUE(before && folder && after);

    // The page is a dialog object of its own (the class, or a stand-in).
    rt::Class* dialog_class = rt::Class::find("TDIALOG");
    if (!dialog_class)
        dialog_class = &rt::Class::define("TDialog", &TWindow::klass());
    rt::Ref<TWindow> page(rt::object_cast<TWindow>(Value(dialog_class->instantiate())));
    ASSERT_TRUE(page);
    made_windows().push_back(page);
    page->member(TWindow::k_hWnd) = handle_value(plain_child(folder, 0));
    link_window(*page);
    auto first = child_control(*page, 0, 0, kChildStyle);
    auto last = child_control(*page, 30, 0, kChildStyle);
    pump();

    ::SetFocus(last->hwnd());
    page->TWindow::GoNextCtrl({handle_value(last->hwnd())});
    EXPECT_EQ(GetFocus(), after);
    EXPECT_EQ(value_handle<HWND>(page->member(TWindow::k_hCtlFocus)), last->hwnd());

    ::SetFocus(first->hwnd());
    page->TWindow::GoPrevCtrl({handle_value(first->hwnd())});
    EXPECT_EQ(GetFocus(), before);
    EXPECT_EQ(value_handle<HWND>(page->member(TWindow::k_hCtlFocus)), first->hwnd());
}

// Radio buttons and groups as their own area will define them, with only
// what the walk reads.
struct RadioGroup {
    Value group;
    std::vector<Value> buttons;
};

RadioGroup radio_group(std::vector<bool> checked, std::vector<bool> active) {
    rt::Class& radio = rt::Class::define("TRadio", &TWindow::klass());
    if (radio.data_index("lChecked") < 0) {
        radio.add_data("lChecked");
        radio.add_data("oRadMenu");
    }
    rt::Class& menu = recording_class("TRadMenu", {}, {"aItems"});
    RadioGroup g{instance_of(menu), {}};
    Value items = Value::array();
    for (std::size_t i = 0; i < checked.size(); ++i) {
        Value b = instance_of(radio);
        b.object_ptr()->set("lChecked", Value(bool(checked[i])));
        b.object_ptr()->set("lActive", Value(bool(active[i])));
        b.object_ptr()->set("oRadMenu", g.group);
        items.array_ptr()->push_back(b);
        g.buttons.push_back(b);
    }
    g.group.object_ptr()->set("aItems", items);
    return g;
}

// The buttons and their group hold each other; the test lets go of both.
void release(RadioGroup& g) {
    for (Value& b : g.buttons)
        b.object_ptr()->clear_members();
    g.group.object_ptr()->clear_members();
}

TEST_F(FocusNavigation, FirstAndLastActiveControlSkipWhatCannotTakeTheFocus) {
    // Enabled tab stop, disabled tab stop, enabled without WS_TABSTOP.
    rt::Ref<TWindow> plain = framework_window(20, 20, 300, 300, kPlainStyle);
    auto ok = child_control(*plain, 0, 0, kChildStyle);
    auto off = child_control(*plain, 30, 0, kChildStyle);
    off->member(TWindow::k_lActive) = false;
    auto no_tab = child_control(*plain, 60, 0, WS_CHILD | WS_VISIBLE);
    EXPECT_EQ(rt::send(plain->self_value(), "FirstActiveCtrl").object_ptr(), ok.get());
    EXPECT_EQ(rt::send(plain->self_value(), "LastActiveCtrl").object_ptr(), ok.get());

    // A radio group stands for its checked, enabled button.
    RadioGroup g = radio_group({false, true, false}, {true, true, true});
    for (const Value& b : g.buttons)
        rt::send(plain->self_value(), "AddControl", {b});
    EXPECT_EQ(rt::send(plain->self_value(), "LastActiveCtrl").object_ptr(),
              g.buttons[1].object_ptr());
    release(g);
}

TEST_F(FocusNavigation, ARadioGroupWithoutACheckedButtonAnswersItsFirstButton) {
    const struct {
        std::vector<bool> checked, active;
        std::size_t expect;
    } cases[] = {
        {{false, false}, {true, true}, 0},
        {{true, false}, {false, true}, 0}, // checked but disabled counts as none
        {{false, true}, {true, true}, 1},
    };
    for (const auto& c : cases) {
        rt::Ref<TWindow> w = framework_window(20, 20, 300, 300, kPlainStyle);
        RadioGroup g = radio_group(c.checked, c.active);
        // The group alone fills aControls: the walk cannot step past it.
        for (const Value& b : g.buttons)
            rt::send(w->self_value(), "AddControl", {b});
        EXPECT_EQ(rt::send(w->self_value(), "FirstActiveCtrl").object_ptr(),
                  g.buttons[c.expect].object_ptr());
        EXPECT_EQ(rt::send(w->self_value(), "LastActiveCtrl").object_ptr(),
                  g.buttons[c.expect].object_ptr());
        release(g);
    }
}

} // namespace
} // namespace kestrel::window_test
