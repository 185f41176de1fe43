// TControl: ids, attaching to dialog items, what it reads from messages,
// validation as the focus moves, keys through the dialog, the end of a
// control, docking, dragging and the design mode's grid and band.
#include "framework/dialog/dialog_fixture.h"

#include "source/winapi/dispatch.h"
#include "source/winapi/registry.h"

#include <vector>

namespace kestrel::dialog_test {
namespace {

using ControlTest = DialogTest;

int errors_raised(std::vector<std::string>& seen, const std::function<void()>& body) {
    const Value previous = rt::set_error_block(rt::make_block([&seen](Args a) {
        auto* e = rt::object_cast<rt::Error>(a[0]);
        seen.push_back(std::to_string(e->subcode()) + ":" + std::string(e->operation()));
        return Value();
    }));
    body();
    rt::set_error_block(previous);
    return static_cast<int>(seen.size());
}

// Controls described in a row get 101, 102, ...; a duplicate id is refused
// with error 2; a wrapped counter passes over ids still held.
TEST_F(ControlTest, IdsAreHandedOutInTurnAndNeverTwice) {
    auto dlg = pixel_dialog(0, 0, 100, 200);
    std::vector<std::int64_t> ids;
    ids.reserve(4);
    for (int i = 0; i < 4; ++i)
        ids.push_back(rt::send(button(*dlg, {0, 0, 10, 10}, "B", 0), "nId").as_int());
    EXPECT_EQ(ids, (std::vector<std::int64_t>{101, 102, 103, 104}));

    std::vector<std::string> seen;
    errors_raised(seen, [&] { button(*dlg, {0, 0, 10, 10}, "Dup", 0, Value(103)); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "2:No:    103");
    EXPECT_EQ(dlg->member(TWindow::k_aControls).array_ptr()->size(), 4u);

    // 29999 -> 30000 (held) -> 100 (held) -> 101..104 (held) -> 105.
    button(*dlg, {0, 0, 10, 10}, "Top", 0, Value(30000));
    button(*dlg, {0, 0, 10, 10}, "Low", 0, Value(100));
    *TControl::klass().class_data("nInitID") = Value(29999);
    EXPECT_EQ(rt::send(button(*dlg, {0, 0, 10, 10}, "Next", 0), "nId").as_int(), 105);
}

// An item missing from the dialog raises error 1 with its id.
TEST_F(ControlTest, AnItemTheDialogDoesNotHaveRaisesErrorOne) {
    auto dlg = pixel_dialog(0, 0, 100, 200);
    const Value b = button(*dlg, {10, 10, 60, 30}, "B", BS_PUSHBUTTON, Value(7));
    std::vector<std::string> seen;
    errors_raised(seen, [&] {
        dlg->member(TWindow::k_bInit) = rt::make_block([](Args a) {
            rt::send(rt::send(a[0], "aControls").array_ptr()->at1(1), "_nId", {Value(8)});
            rt::send(rt::send(a[0], "aControls").array_ptr()->at1(1), "Initiate",
                     {rt::send(a[0], "hWnd")});
            rt::send(a[0], "End", {Value(1)});
            return Value();
        });
        run(*dlg);
    });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "1:No:      8");
    (void)b;
}

// What a control reads from its messages: the last key only from key
// presses (a typed '(' is 40 and '&' is 38, the codes of Down and Up), and
// mouse positions as signed numbers.
TEST_F(ControlTest, KeysFromKeyPressesAndSignedMousePositions) {
    auto dlg = pixel_dialog(0, 0, 100, 200);
    const Value b = button(*dlg, {10, 10, 60, 30}, "B", BS_AUTOCHECKBOX);
    // A control that takes the arrows itself, so Up counts as well.
    rt::object_cast<TControl>(b)->member(TControl::k_nDlgCode) = Value(DLGC_WANTARROWS);
    show_modeless(*dlg);
    const HWND h = hwnd_of(b);
    struct KeyCase {
        UINT message;
        WPARAM key;
        std::int64_t last_key;
    };
    const KeyCase keys[] = {
        {WM_KEYDOWN, VK_UP, 38}, {WM_CHAR, '(', 0},    {WM_CHAR, '&', 0},
        {WM_KEYDOWN, VK_TAB, 9}, {WM_KEYDOWN, 'A', 0}, {WM_CHAR, '\r', 0},
    };
    for (const KeyCase& k : keys) {
        SCOPED_TRACE(k.key);
        dlg->member(TWindow::k_nLastKey) = Value(0);
        MSG msg{h, k.message, k.key, 0, 0, {}};
        SendMessageA(h, WM_GETDLGCODE, k.key, reinterpret_cast<LPARAM>(&msg));
        EXPECT_EQ(dlg->member(TWindow::k_nLastKey).as_int(), k.last_key);
    }
    struct MouseCase {
        int x, y;
    };
    for (const MouseCase m : {MouseCase{-1, -1}, MouseCase{-32768, 32767}, MouseCase{5, 7}}) {
        SendMessageA(h, WM_LBUTTONDOWN, 0, MAKELPARAM(m.x, m.y));
        EXPECT_EQ(rt::send(b, "nLastCol").as_int(), m.x);
        EXPECT_EQ(rt::send(b, "nLastRow").as_int(), m.y);
        SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(m.x, m.y));
    }
}

// Tab and Shift+Tab in controls that take every key go through the
// dialog's GoNextCtrl and GoPrevCtrl.
TEST_F(ControlTest, TabAndShiftTabMoveThroughTheDialog) {
    auto dlg = pixel_dialog(0, 0, 200, 300);
    std::vector<Value> c;
    c.reserve(3);
    for (int i = 0; i < 3; ++i) {
        c.push_back(button(*dlg, {10, 10 + 30 * i, 120, 34 + 30 * i}, "C", BS_AUTOCHECKBOX));
        rt::object_cast<TControl>(c.back())->member(TControl::k_nDlgCode) = Value(DLGC_WANTALLKEYS);
    }
    show_modeless(*dlg);
    SetFocus(hwnd_of(c[0]));
    pump();
    press(VK_TAB);
    pump();
    EXPECT_EQ(GetFocus(), hwnd_of(c[1]));
    press(VK_TAB);
    pump();
    EXPECT_EQ(GetFocus(), hwnd_of(c[2]));
    press(VK_TAB, true);
    pump();
    EXPECT_EQ(GetFocus(), hwnd_of(c[1]));
}

// A control whose bValid refuses keeps the focus when it moves to an
// ordinary button, but a click on a cancel button leaves it unvalidated.
TEST_F(ControlTest, ValidationAfterTheFocusMovesAndCancelButtons) {
    struct Case {
        const char* what;
        bool cancel;
        int validations;
        bool focus_back;
    };
    for (const Case& k :
         {Case{"an ordinary button", false, 1, true}, Case{"a cancel button", true, 0, false}}) {
        SCOPED_TRACE(k.what);
        auto dlg = pixel_dialog(0, 0, 200, 300);
        const Value field = button(*dlg, {10, 10, 120, 34}, "Field", BS_AUTOCHECKBOX);
        const Value other = button(*dlg, {10, 100, 90, 124}, "Other", BS_PUSHBUTTON);
        rt::object_cast<TControl>(other)->member(TWindow::k_lCancel) = k.cancel;
        int validations = 0;
        rt::object_cast<TControl>(field)->member(TWindow::k_bValid) =
            rt::make_block([&validations](Args) {
                ++validations;
                return Value(false);
            });
        show_modeless(*dlg);
        SetFocus(hwnd_of(field));
        pump();
        click_on(hwnd_of(other));
        pump();
        EXPECT_EQ(validations, k.validations);
        EXPECT_EQ(GetFocus() == hwnd_of(field), k.focus_back);
        EXPECT_FALSE(dlg->member(TWindow::k_lValidating).logical());
    }
}

// End validates first: a refusal leaves the control where it was, in its
// parent's list; the control leaves the list when its window goes.
TEST_F(ControlTest, AControlLeavesItsParentWhenItsWindowGoes) {
    auto dlg = pixel_dialog(0, 0, 200, 300);
    const Value b = button(*dlg, {10, 10, 120, 34}, "B", BS_PUSHBUTTON);
    show_modeless(*dlg);
    bool valid = false;
    rt::object_cast<TControl>(b)->member(TWindow::k_bValid) =
        rt::make_block([&valid](Args) { return Value(valid); });
    const rt::Array& list = *dlg->member(TWindow::k_aControls).array_ptr();
    EXPECT_FALSE(rt::send(b, "End").logical());
    pump();
    EXPECT_EQ(list.size(), 1u);
    EXPECT_TRUE(IsWindow(hwnd_of(b)));
    valid = true;
    const HWND h = hwnd_of(b);
    EXPECT_TRUE(rt::send(b, "End").logical());
    pump();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(list.size(), 0u);
}

// nAlign reads the parent's side that holds the control and assigning
// moves it there.
TEST_F(ControlTest, DockingSides) {
    auto dlg = pixel_dialog(0, 0, 200, 300);
    const Value b = button(*dlg, {10, 10, 120, 34}, "B", BS_PUSHBUTTON);
    show_modeless(*dlg);
    EXPECT_EQ(rt::send(b, "nAlign").as_int(), 1);
    const char* sides[] = {"oTop", "oLeft", "oBottom", "oRight", "oClient"};
    for (int n = 2; n <= 6; ++n) {
        SCOPED_TRACE(n);
        rt::send(b, "_nAlign", {Value(n)});
        EXPECT_EQ(rt::send(b, "nAlign").as_int(), n);
        for (int s = 2; s <= 6; ++s)
            EXPECT_EQ(rt::send(dlg->self_value(), sides[s - 2]).same(b), s == n);
    }
    rt::send(b, "_nAlign", {Value(1)});
    EXPECT_EQ(rt::send(b, "nAlign").as_int(), 1);
}

// ---------------------------------------------------------------------------
// Drawing the band, the grid and dragging

// Whether the screen around a window's rectangle is the colour it was.
struct Ring {
    COLORREF outside, inside;
};
Ring ring_at(const RECT& r) {
    return {user::testing::screen_pixel(r.left - 1, r.top + 3),
            user::testing::screen_pixel(r.left + 1, r.top + 3)};
}

RECT screen_rect(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
}

// The band lines up with the control on the screen, outside it, and a
// second drawing puts the screen back.
TEST_F(ControlTest, TheBandLinesUpWithTheControlAndErasesItself) {
    auto dlg = pixel_dialog(40, 60, 240, 360);
    const Value b = button(*dlg, {30, 20, 130, 44}, "B", BS_PUSHBUTTON);
    show_modeless(*dlg);
    const HWND h = hwnd_of(b);
    const RECT r = screen_rect(h);
    const Ring before = ring_at(r);
    rt::call_function("CTRLDRAWFOCUS", {rt::send(b, "hWnd")});
    const Ring drawn = ring_at(r);
    EXPECT_NE(drawn.outside, before.outside);
    EXPECT_EQ(drawn.inside, before.inside);
    EXPECT_NE(screen_pixel(r.left - 2, r.top + 3), before.outside); // 2 pixels wide
    rt::call_function("CTRLDRAWFOCUS", {rt::send(b, "hWnd")});
    EXPECT_EQ(ring_at(r).outside, before.outside);
}

// In design mode with the 8-pixel grid a move of 5 draws nothing new, one
// of 8 moves the band one step, and the release moves the control there.
// The handles are internal windows: the default window stays the dialog.
TEST_F(ControlTest, DesignModeMovesOnTheGrid) {
    auto dlg = pixel_dialog(40, 60, 240, 360);
    const Value b = button(*dlg, {32, 24, 128, 48}, "B", BS_PUSHBUTTON);
    show_modeless(*dlg);
    auto& c = *rt::object_cast<TControl>(b);
    c.member(TControl::k_lDrag) = true;
    rt::send(b, "CheckDots");
    EXPECT_TRUE(rt::call_function("GETWNDDEFAULT").same(dlg->self_value()));
    const HWND h = c.hwnd();
    const RECT r = screen_rect(h);
    pump();
    const Ring clear = ring_at(r);
    const auto at = [&](int x, int y) { return static_cast<LPARAM>(MAKELPARAM(x, y)); };

    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, at(8, 8));
    EXPECT_NE(ring_at(r).outside, clear.outside); // the band at the start
    SendMessageA(h, WM_MOUSEMOVE, MK_LBUTTON, at(13, 8));
    EXPECT_NE(ring_at(r).outside, clear.outside); // 5 pixels: the same band
    RECT moved = r;
    OffsetRect(&moved, 8, 0);
    SendMessageA(h, WM_MOUSEMOVE, MK_LBUTTON, at(16, 8));
    EXPECT_EQ(ring_at(r).outside, clear.outside);     // gone from the start
    EXPECT_NE(ring_at(moved).outside, clear.outside); // one grid step on
    SendMessageA(h, WM_LBUTTONUP, 0, at(16, 8));
    pump();
    RECT client = screen_rect(h);
    MapWindowPoints(nullptr, dlg->hwnd(), reinterpret_cast<POINT*>(&client), 2);
    EXPECT_EQ(client.left, 40);
    EXPECT_EQ(client.top, 24);
    EXPECT_FALSE(c.member(TControl::k_lCaptured).logical());
    // The handles are back around the control where it now is.
    const Value dots = *TControl::klass().class_data("aDots");
    ASSERT_EQ(dots.len(), 8u);
    const HWND first = hwnd_of(dots.array_ptr()->at1(1));
    EXPECT_TRUE(IsWindowVisible(first));
    RECT corner = screen_rect(first);
    const RECT now = screen_rect(h);
    EXPECT_EQ(corner.left, now.left - 3);
    EXPECT_EQ(corner.top, now.top - 2);
    EXPECT_EQ(corner.right - corner.left, 5);
}

// A control with a drag cursor dragged over a window without bDropOver
// shows the "no" cursor, and the window still gets UM_DROPOVER with the
// point in the control's client coordinates.
UINT g_drop_message = 0;
LPARAM g_drop_point = 0;
LRESULT CALLBACK drop_target_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == UM_DROPOVER) {
        g_drop_message = msg;
        g_drop_point = lp;
        return 0;
    }
    return DefWindowProcA(h, msg, wp, lp);
}

TEST_F(ControlTest, DroppingOverAWindowWithoutDropOver) {
    auto dlg = pixel_dialog(40, 60, 240, 400);
    const Value b = button(*dlg, {10, 10, 90, 34}, "Drag", BS_PUSHBUTTON);
    show_modeless(*dlg);
    WNDCLASSA wc{};
    wc.lpfnWndProc = &drop_target_proc;
    wc.lpszClassName = "DROPTARGET";
    RegisterClassA(&wc);
    const HWND target = CreateWindowExA(0, "DROPTARGET", "", WS_CHILD | WS_VISIBLE, 200, 10, 80, 80,
                                        dlg->hwnd(), nullptr, nullptr, nullptr);
    ASSERT_TRUE(target);
    rt::Class& cursor_class = rt::Class::define("TTestDragCursor");
    if (!cursor_class.class_data("lMade")) {
        cursor_class.add_data("hCursor");
        cursor_class.add_class_data("lMade", Value(true));
    }
    const Value cursor(cursor_class.instantiate());
    const HCURSOR drag = LoadCursorA(nullptr, IDC_HAND);
    cursor.object_ptr()->set("hCursor", handle_value(drag));
    rt::object_cast<TControl>(b)->member(TWindow::k_oDragCursor) = cursor;

    const HWND h = hwnd_of(b);
    POINT over{230, 40};
    MapWindowPoints(dlg->hwnd(), h, &over, 1);
    g_drop_message = 0;
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 5)); // the drag starts
    EXPECT_EQ(GetCursor(), drag);
    SendMessageA(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(over.x, over.y));
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_NO));
    SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(over.x, over.y));
    EXPECT_EQ(g_drop_message, UM_DROPOVER);
    EXPECT_EQ(LOWORD(g_drop_point), over.y);
    EXPECT_EQ(HIWORD(g_drop_point), over.x);
    EXPECT_FALSE(control_state().dragging);
}

} // namespace
} // namespace kestrel::dialog_test
