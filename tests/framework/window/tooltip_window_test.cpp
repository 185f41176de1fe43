// The tooltip that follows the mouse from window to window: made when the
// mouse enters a window that has one, shown after the delay, gone when the
// mouse moves on, the window loses the focus or a menu item lights up.
#include "tests/framework/window/events_support.h"

#include "source/winapi/create.h"
#include "source/winapi/tooltip.h"

#include <win32/commctrl.h>
#include <win32/windows.h>
#include <win32/winuser.h>

#include <string>

namespace kestrel::window_test {
namespace {

using rt::Value;

constexpr std::int64_t kChildStyle = WS_CHILD | WS_VISIBLE;

class TooltipWindow : public EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        parent_ = framework_window(20, 20, 300, 400, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE);
        ASSERT_TRUE(parent_ && parent_->hwnd());
        control_ = child_control(*parent_, 40, 40, kChildStyle);
        control_->member(TWindow::k_cToolTip) = "Hello";
        pump();
    }
    void move_to(const TWindow& w, int x, int y) {
        user::testing::mouse_move(client_to_screen(w.hwnd(), x, y));
        pump();
    }
    static HWND tip() {
        const WindowState& st = window_state();
        return st.tooltip.is_nil() ? nullptr : st.tooltip_control;
    }
    static std::wstring title_of(HWND tip, UINT* icon) {
        WCHAR buf[64] = {};
        TTGETTITLE t{sizeof t, 0, 64, buf};
        SendMessageW(tip, TTM_GETTITLE, 0, reinterpret_cast<LPARAM>(&t));
        *icon = t.uTitleBitmap;
        return std::wstring(buf, buf + std::char_traits<WCHAR>::length(buf));
    }

    rt::Ref<TWindow> parent_, control_;
};

TEST_F(TooltipWindow, AppearsAfterTheDelayAndGoesWhenTheMouseLeaves) {
    const Value default_before = registry_state().default_window;
    move_to(*control_, 10, 10);
    HWND t = tip();
    ASSERT_TRUE(t);
    EXPECT_TRUE(window_state().tooltip_shown);
    EXPECT_EQ(window_state().tooltip_owner, control_->hwnd());
    EXPECT_EQ(window_state().tooltip_owner_parent, parent_->hwnd());
    // The holder stands for the control and never became the default window.
    EXPECT_EQ(rt::object_cast<TWindow>(window_state().tooltip)->hwnd(), t);
    EXPECT_TRUE(registry_state().default_window.same(default_before));

    move_to(*control_, 12, 11);
    EXPECT_FALSE(IsWindowVisible(t));
    user::testing::advance(1000);
    pump();
    EXPECT_TRUE(IsWindowVisible(t));
    // Moving inside the window keeps the same tooltip.
    move_to(*control_, 14, 12);
    EXPECT_EQ(tip(), t);

    move_to(*parent_, 200, 200);
    EXPECT_FALSE(IsWindow(t));
    EXPECT_EQ(tip(), nullptr);
    EXPECT_EQ(window_state().tooltip_owner, parent_->hwnd());
}

TEST_F(TooltipWindow, ComingAndGoingKeepsNoBrushOrFontInUse) {
    // The holder takes a brush and a font when it is made and gives them
    // back when its own window goes at once; ending the tip ends nothing
    // twice.
    const std::size_t brushes = brush_state().brushes.len();
    const std::size_t fonts = font_state().fonts.size();
    for (int i = 0; i < 3; ++i) {
        move_to(*control_, 10, 10);
        ASSERT_TRUE(tip());
        move_to(*parent_, 200, 200);
        ASSERT_FALSE(tip());
    }
    EXPECT_EQ(brush_state().brushes.len(), brushes);
    EXPECT_EQ(font_state().fonts.size(), fonts);
}

TEST_F(TooltipWindow, GoesWithTheFocusAMenuItemAndTheFrame) {
    const struct {
        const char* name;
        UINT msg;
        WPARAM wp;
        LPARAM lp;
    } cases[] = {
        {"focus lost", WM_KILLFOCUS, 0, 0},
        {"menu item highlighted", WM_MENUSELECT, 3, 0},
        {"mouse over the frame", WM_NCMOUSEMOVE, HTCAPTION, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window_state().tooltip_owner = nullptr;
        move_to(*control_, 10, 10);
        HWND t = tip();
        ASSERT_TRUE(t);
        send(*control_, c.msg, c.wp, c.lp);
        pump();
        EXPECT_FALSE(IsWindow(t));
        EXPECT_EQ(tip(), nullptr);
    }
}

TEST_F(TooltipWindow, ATipMadeWhileAMenuItemLightsUpGoesToo) {
    // A mouse move still queued when the menu opens reaches the control
    // while the menu lets the screen update: the tip it makes is ended, not
    // left on screen unrecorded.
    const POINT at = client_to_screen(control_->hwnd(), 10, 10);
    PostMessageA(control_->hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    SetCursorPos(at.x, at.y);
    send(*parent_, WM_MENUSELECT, 3, 0);
    const HWND made = window_state().tooltip_control;
    ASSERT_TRUE(made) << "the queued move made a tip";
    EXPECT_FALSE(IsWindow(made));
    EXPECT_EQ(tip(), nullptr);
    EXPECT_FALSE(window_state().tooltip_shown);
}

TEST_F(TooltipWindow, TheArrayFormSetsTitleIconAndColours) {
    const struct {
        Value tip;
        std::wstring title;
        UINT icon;
    } cases[] = {
        {Value::array({"Text", "Title"}), L"Title", 1},
        {Value::array({"Text", "Careful", 2}), L"Careful", 2},
        {Value::array({"Text", "Title", 0}), L"Title", 1}, // empty icon: the info icon
        {Value::array({"Text"}), L"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(text_of(c.tip));
        rt::send(control_->self_value(), "DestroyToolTip");
        control_->member(TWindow::k_cToolTip) = c.tip;
        rt::send(control_->self_value(), "CheckToolTip");
        HWND t = tip();
        ASSERT_TRUE(t);
        UINT icon = 99;
        EXPECT_EQ(title_of(t, &icon), c.title);
        if (!c.title.empty()) {
            EXPECT_EQ(icon, c.icon);
        }
        EXPECT_EQ(SendMessageA(t, TTM_GETMAXTIPWIDTH, 0, 0), 300);
    }

    rt::send(control_->self_value(), "DestroyToolTip");
    control_->member(TWindow::k_cToolTip) = rt::make_block([] {
        return Value::array({"Made", "", Value(), 255, 65535});
    });
    rt::send(control_->self_value(), "CheckToolTip");
    ASSERT_TRUE(tip());
    EXPECT_EQ(SendMessageA(tip(), TTM_GETTIPTEXTCOLOR, 0, 0), 255);
    EXPECT_EQ(SendMessageA(tip(), TTM_GETTIPBKCOLOR, 0, 0), 65535);
}

TEST_F(TooltipWindow, TheWindowsBalloonSettingWinsOverTheProcessWide) {
    const struct {
        Value own;
        bool process_wide, expect;
    } cases[] = {
        {Value(), false, false}, {Value(), true, true}, {false, true, false}, {true, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(text_of(c.own) + (c.process_wide ? " / on" : " / off"));
        rt::send(control_->self_value(), "DestroyToolTip");
        create_state().balloon = c.process_wide;
        control_->member(TWindow::k_lBalloon) = c.own;
        rt::send(control_->self_value(), "CheckToolTip");
        ASSERT_TRUE(tip());
        EXPECT_EQ((GetWindowLongPtrA(tip(), GWL_STYLE) & TTS_BALLOON) != 0, c.expect);
    }
}

TEST_F(TooltipWindow, CreateToolTipMakesOneClientToolOwnedByTheWindow) {
    for (bool balloon : {false, true}) {
        const Value made =
            rt::call_function("CREATETOOLTIP", {handle_value(control_->hwnd()), "Tip", balloon});
        HWND t = value_handle<HWND>(made);
        ASSERT_TRUE(t);
        const auto style = static_cast<DWORD>(GetWindowLongPtrA(t, GWL_STYLE));
        EXPECT_TRUE(style & WS_POPUP);
        EXPECT_EQ(style & (TTS_NOPREFIX | TTS_ALWAYSTIP), DWORD(TTS_NOPREFIX | TTS_ALWAYSTIP));
        EXPECT_EQ((style & TTS_BALLOON) != 0, balloon);
        // A popup made for a child is owned by the child's top-level window.
        EXPECT_EQ(GetWindow(t, GW_OWNER), parent_->hwnd());
        EXPECT_EQ(SendMessageA(t, TTM_GETTOOLCOUNT, 0, 0), 1);
        EXPECT_EQ(SendMessageA(t, TTM_GETMAXTIPWIDTH, 0, 0), 120);
        DestroyWindow(t);
    }
    EXPECT_EQ(create_tooltip(nullptr, "x", false), nullptr);
}

} // namespace
} // namespace kestrel::window_test
