// The menu bar: SetMenu and GetMenu, the bar's rows in the non-client area
// (its height for the window's width, its painting), the rectangles of its
// items, GetMenuBarInfo, and where the window manager hands the bar over.
#include "platform/user/look/nonclient.h"
#include "platform/user/look/painters.h"
#include "platform/user/menu/menu.h"
#include "platform/user/menu_bar.h"

#include "platform/kernel/thread.h"

#include <win32/winerror.h>

namespace kestrel::user::menu {

namespace {

// A plain child keeps its control ID in the GWLP_ID slot where other windows keep their menu, so
// this test must come before that slot is read or written as a menu. A window with both WS_CHILD
// and WS_POPUP counts as having a bar.
bool has_bar(HWND hwnd) {
    return (GetWindowLongW(hwnd, GWL_STYLE) & (WS_CHILD | WS_POPUP)) != WS_CHILD;
}

// The bar's rectangle relative to the window's top-left corner.
RECT bar_rect_window(HWND hwnd) {
    HMENU m = GetMenu(hwnd);
    if (!m || !find_menu(m))
        return RECT{};
    RECT wr;
    GetWindowRect(hwnd, &wr);
    DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    DWORD ex = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE));
    // The first layout assumes one row and is used only for the bar's width. layout_bar wraps the
    // items to that width, and the second layout uses the height it answers; two rows, for
    // example, need 37 instead of 19. As a side effect the items' rectangles are brought up to
    // date.
    RECT one_row = look::nc_layout(wr, style, ex, true).menu;
    int height = layout_bar(m, hwnd, one_row.right - one_row.left);
    return look::nc_layout(wr, style, ex, true, height).menu;
}

// The initialiser runs with the program's static objects and hands the window manager its way into
// the menu code; the bool exists only to make that happen.
[[maybe_unused]] const bool g_callbacks_installed = [] {
    MenuBarCallbacks callbacks;
    callbacks.height = [](HWND hwnd, HMENU m, int width) {
        // A handle that no longer names a menu takes no height, so the window is laid out without
        // a bar.
        return find_menu(m) ? layout_bar(m, hwnd, width) : 0;
    };
    callbacks.paint = [](HWND hwnd, HMENU m, HDC dc, const RECT& bar) {
        if (find_menu(m))
            paint_bar(dc, m, hwnd, bar);
    };
    callbacks.track = track_system_command;
    callbacks.close_disabled = system_close_disabled;
    callbacks.destroyed = [](HWND hwnd) {
        system_menu_gone(hwnd);
        // The system menu is dropped for every window, but a child must stop here: its slot holds
        // an ID, not a menu to destroy.
        if (!has_bar(hwnd))
            return;
        if (HMENU m = GetMenu(hwnd); m && find_menu(m))
            destroy_menu(m);
    };
    set_menu_bar_callbacks(std::move(callbacks));
    return true;
}();

} // namespace

RECT bar_rect_screen(HWND hwnd) {
    RECT r = bar_rect_window(hwnd);
    // An absent bar stays all zeros instead of becoming an empty rectangle at the window's corner.
    if (look::empty_rect(r))
        return RECT{};
    RECT wr;
    GetWindowRect(hwnd, &wr);
    OffsetRect(&r, wr.left, wr.top);
    return r;
}

void redraw_bar_item(HWND hwnd, int index) {
    HMENU m = GetMenu(hwnd);
    // Window coordinates, not screen ones, because the window DC below has its origin at the
    // window's corner. The call also lays the bar out again, so the item is drawn where it now
    // belongs.
    RECT bar = bar_rect_window(hwnd);
    if (!m || look::empty_rect(bar) || !IsWindowVisible(hwnd))
        return;
    HDC dc = GetWindowDC(hwnd);
    if (!dc)
        return;
    paint_bar_item(dc, m, index, hwnd, bar, ODA_SELECT);
    ReleaseDC(hwnd, dc);
}

} // namespace kestrel::user::menu

using namespace kestrel;
using namespace kestrel::user::menu;

HMENU WINAPI GetMenu(HWND hwnd) {
    if (!kernel::gui_thread_check("GetMenu"))
        return nullptr;
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (!has_bar(hwnd))
        return nullptr;
    return reinterpret_cast<HMENU>(GetWindowLongPtrW(hwnd, GWLP_ID));
}

BOOL WINAPI SetMenu(HWND hwnd, HMENU m) {
    if (!kernel::gui_thread_check("SetMenu"))
        return FALSE;
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!has_bar(hwnd)) {
        SetLastError(ERROR_CHILD_WINDOW_MENU);
        return FALSE;
    }
    // Null is accepted and takes the bar away; any other handle must name a menu.
    if (m && !menu_from(m))
        return FALSE;
    // The menu attached before is only detached, not destroyed, so it remains the caller's to
    // reuse or destroy.
    SetWindowLongPtrW(hwnd, GWLP_ID, reinterpret_cast<LONG_PTR>(m));
    // The client area gives room to the bar or takes it back.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

BOOL WINAPI DrawMenuBar(HWND hwnd) {
    if (!kernel::gui_thread_check("DrawMenuBar"))
        return FALSE;
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Items may have come or gone, so the bar may have more or fewer rows.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // Comes after the frame change so that the painting uses the new height, and RDW_UPDATENOW has
    // it done before the call returns.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    return TRUE;
}

// Answers the item's rectangle in screen coordinates. An open popup is placed by its own window,
// whatever hwnd is; otherwise the menu must be the bar of hwnd, as a closed popup has no place on
// the screen.
BOOL WINAPI GetMenuItemRect(HWND hwnd, HMENU h, UINT item, LPRECT out) {
    if (!kernel::gui_thread_check("GetMenuItemRect"))
        return FALSE;
    Menu* m = menu_from(h);
    if (!m)
        return FALSE;
    if (!out || item >= m->items.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECT r = m->items[item].rect;
    // An open popup's items are in its window's client coordinates; a bar's
    // in the bar's.
    if (m->window && IsWindow(m->window)) {
        // Two points make up the RECT, and a null target window means the screen.
        MapWindowPoints(m->window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    } else if (hwnd && GetMenu(hwnd) == h) {
        RECT bar = bar_rect_screen(hwnd);
        OffsetRect(&r, bar.left, bar.top);
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *out = r;
    return TRUE;
}

int WINAPI MenuItemFromPoint(HWND hwnd, HMENU h, POINT pt) {
    if (!kernel::gui_thread_check("MenuItemFromPoint"))
        return -1;
    Menu* m = menu_from(h);
    if (!m)
        return -1;
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        RECT r;
        if (GetMenuItemRect(hwnd, h, static_cast<UINT>(i), &r) && PtInRect(&r, pt))
            return static_cast<int>(i);
        // Asking for a bar item's rectangle can lay the bar out and send WM_MEASUREITEM to the
        // program, which may destroy the menu, so the handle is looked up again before the next
        // round.
        m = find_menu(h);
        if (!m)
            return -1;
    }
    return -1;
}

// Items count from 1 here, and 0 means the bar or popup as a whole: item 3 is items[2] in the
// menu. The object decides which menu is meant and which rectangle describes it.
BOOL WINAPI GetMenuBarInfo(HWND hwnd, LONG object, LONG item, PMENUBARINFO info) {
    if (!kernel::gui_thread_check("GetMenuBarInfo"))
        return FALSE;
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!info || info->cbSize != sizeof(MENUBARINFO) || item < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HMENU m = nullptr;
    RECT bar{};
    switch (object) {
    case OBJID_MENU:
        m = GetMenu(hwnd);
        bar = bar_rect_screen(hwnd);
        break;
    case OBJID_SYSMENU: {
        m = system_menu_for(hwnd);
        RECT wr;
        GetWindowRect(hwnd, &wr);
        user::look::NcLayout l = user::look::nc_layout(
            wr, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)),
            static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)), GetMenu(hwnd) != nullptr);
        bar = l.sys_icon;
        OffsetRect(&bar, wr.left, wr.top);
        break;
    }
    case OBJID_CLIENT:
        // A popup menu window: the menu it shows.
        m = reinterpret_cast<HMENU>(SendMessageW(hwnd, MN_GETHMENU, 0, 0));
        // Without a menu in the answer the call ends below with ERROR_INVALID_MENU_HANDLE.
        if (m)
            GetWindowRect(hwnd, &bar);
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Menu* menu = m ? find_menu(m) : nullptr;
    if (!menu) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (item > static_cast<LONG>(menu->items.size())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->hMenu = m;
    info->rcBar = bar;
    // The system menu keeps the icon's rectangle even when an item is asked for.
    if (item > 0 && object != OBJID_SYSMENU &&
        !GetMenuItemRect(hwnd, m, static_cast<UINT>(item - 1), &info->rcBar))
        return FALSE;
    // Looked up again because finding the item's rectangle may have run the program's code.
    menu = find_menu(m);
    info->hwndMenu = nullptr;
    if (menu && item > 0) {
        const MenuItem& it = menu->items[static_cast<std::size_t>(item - 1)];
        if (Menu* sub = it.submenu ? find_menu(it.submenu) : nullptr)
            info->hwndMenu = sub->window;
    }
    info->fBarFocused = menu && tracking() && menu->selected >= 0;
    // The selection counts from 0 and item from 1, hence the subtraction.
    info->fFocused = menu && item > 0 && menu->selected == item - 1;
    return TRUE;
}
