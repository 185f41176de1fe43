// Menu objects as the menu code keeps them: items with their type, state,
// text and pictures, where each item was last laid out, and which item is
// selected while the menu is shown. Shared by the units of platform/user/menu.
#pragma once

#include "platform/kernel/handle_table.h"

#include <win32/winbase.h>
#include <win32/winerror.h>
#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <string>
#include <string_view>
#include <vector>

namespace kestrel::user::menu {

struct MenuItem {
    UINT type = MFT_STRING; // MFT_* bits
    UINT state = 0;         // MFS_* bits
    UINT id = 0;
    HMENU submenu = nullptr;
    HBITMAP check_on = nullptr; // custom check marks (SetMenuItemBitmaps)
    HBITMAP check_off = nullptr;
    ULONG_PTR data = 0;
    std::u16string text; // with its & mnemonic and \t accelerator part
    // An MFT_BITMAP item's picture, or the picture beside the text
    // (MIIM_BITMAP); HBMMENU_* values stand for the system's pictures.
    HBITMAP bitmap = nullptr;

    // Where the item was laid out: popup client or menu-bar coordinates.
    RECT rect{};
    // Owner-drawn items are measured once (WM_MEASUREITEM).
    bool measured = false;
    SIZE owner_size{};
};

struct Menu {
    HMENU handle = nullptr;
    bool popup = false; // made by CreatePopupMenu
    std::vector<MenuItem> items;
    // MENUINFO
    DWORD style = 0;
    UINT max_height = 0;
    HBRUSH background = nullptr;
    DWORD help_id = 0;
    ULONG_PTR data = 0;

    // While shown.
    HWND window = nullptr; // the "#32768" window of an open popup
    int selected = -1;
    bool system = false; // a window's system menu
    SIZE size{};         // a popup's client size, from the last layout
};

// The menu behind a handle; nullptr (and ERROR_INVALID_MENU_HANDLE) for a
// stale, foreign or garbage one. find_menu leaves the last error alone.
Menu* menu_from(HMENU h);
Menu* find_menu(HMENU h);
HMENU new_menu(bool popup);
// Destroys a menu and every submenu it holds.
void destroy_menu(HMENU h);

// An item by command (searched depth first through the submenus) or by
// position. `owner` receives the menu that holds it.
MenuItem* find_item(HMENU h, UINT item, bool by_position, Menu** owner = nullptr,
                    int* index = nullptr);

// The character after the item's single &, upper-cased; 0 when none.
WCHAR mnemonic_of(std::u16string_view text);
// The state bits MF_* calls answer for an item (GetMenuState, WM_MENUSELECT).
UINT old_style_flags(const Menu& m, const MenuItem& item);
bool item_disabled(const MenuItem& item);
bool item_selectable(const MenuItem& item); // not a separator

// --- Layout and painting (draw.cpp) -----------------------------------------
// These send WM_MEASUREITEM and WM_DRAWITEM to `owner`, so they take the
// handle and look the menu up again after every message.
//
// Lays a popup's items out and answers its client size; owner-drawn items
// are measured once.
SIZE layout_popup(HMENU m, HWND owner);
// Lays a menu bar's items out in rows of `width`; answers the bar's height,
// the line under it included.
int layout_bar(HMENU m, HWND owner, int width);
// Paints a popup's client area, or one item of it (an item whose selection
// changed: ODA_SELECT for owner-drawn items).
void paint_popup(HDC dc, HMENU m, HWND owner);
void paint_popup_item(HDC dc, HMENU m, int index, HWND owner, UINT action);
// Paints a menu bar's items into `bar` (window coordinates), or one item.
void paint_bar(HDC dc, HMENU m, HWND owner, const RECT& bar);
void paint_bar_item(HDC dc, HMENU m, int index, HWND owner, const RECT& bar, UINT action);

// --- The menu bar (bar.cpp) ---------------------------------------------------
// The bar's rectangle in screen coordinates; empty when the window has none.
RECT bar_rect_screen(HWND hwnd);
// Redraws one item of a window's bar at once (selection changes).
void redraw_bar_item(HWND hwnd, int index);

// --- The system menu (sysmenu.cpp) ------------------------------------------
// The window's system menu with its items enabled for the window's state;
// nullptr when it has none.
HMENU system_menu_for(HWND hwnd);
// Forgets the system menu of a window that goes away.
void system_menu_gone(HWND hwnd);
// The window a system menu belongs to; nullptr for any other menu.
HWND system_menu_owner(HMENU m);
// Whether Close is grayed in the window's own system menu.
bool system_close_disabled(HWND hwnd);

// --- The menu loop (loop.cpp) -----------------------------------------------
// Enters the loop for the bar or the system menu (SC_KEYMENU, SC_MOUSEMENU).
void track_system_command(HWND hwnd, WPARAM wp, LPARAM lp);
// Whether the loop is running.
bool tracking();
// The popup window class ("#32768"), registered on first use.
ATOM popup_class();

} // namespace kestrel::user::menu
