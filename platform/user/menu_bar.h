// Where other parts of USER plug into the window manager without reaching
// into it: the menu code owns the menu bar that the non-client area makes
// room for.
#pragma once

#include <win32/winuser.h>

#include <functional>

namespace kestrel::user {

struct MenuBarCallbacks {
    // The height of the bar for a top-level window's menu (the hMenu it was
    // made with or given) when the bar is `width` wide: the bar's rows wrap;
    // 0 when the handle is no menu. Unset: every non-zero handle gets the
    // standard height.
    std::function<int(HWND, HMENU, int width)> height;
    // Draws the bar's items on the window DC into `bar` (window coordinates)
    // once the frame is painted.
    std::function<void(HWND, HMENU, HDC, const RECT& bar)> paint;
    // SC_KEYMENU and SC_MOUSEMENU reach the menu code here (wParam and
    // lParam of WM_SYSCOMMAND).
    std::function<void(HWND, WPARAM, LPARAM)> track;
    // A window is being destroyed: its menu and system menu go with it.
    std::function<void(HWND)> destroyed;
    // Whether Close is grayed in the window's system menu (its close box
    // and Alt+F4 follow).
    std::function<bool(HWND)> close_disabled;
};

void set_menu_bar_callbacks(MenuBarCallbacks callbacks);
const MenuBarCallbacks& menu_bar_callbacks();

} // namespace kestrel::user
