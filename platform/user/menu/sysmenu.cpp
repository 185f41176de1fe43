// The system menu: each window's own copy of the standard items, enabled
// for the window's state and styles each time it opens; GetSystemMenu hands
// the copy to the program, which may add its own items.
#include "platform/user/menu/menu.h"

#include "platform/kernel/thread.h"

#include <map>

namespace kestrel::user::menu {

namespace {

std::map<HWND, HMENU>& copies() {
    static auto* m = new std::map<HWND, HMENU>;
    return *m;
}

bool wants_system_menu(HWND hwnd) {
    return IsWindow(hwnd) && (GetWindowLongW(hwnd, GWL_STYLE) & WS_SYSMENU);
}

// Windows that can be neither sized nor minimised nor maximised (dialogs)
// offer only Move and Close.
bool fixed_frame(DWORD style) {
    return !(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
}

void add(HMENU m, UINT id, const char16_t* text, HBITMAP picture) {
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_ID | MIIM_STRING | MIIM_FTYPE | (picture ? MIIM_BITMAP : 0u);
    mi.fType = MFT_STRING;
    mi.wID = id;
    mi.dwTypeData = const_cast<LPWSTR>(text);
    mi.hbmpItem = picture;
    InsertMenuItemW(m, static_cast<UINT>(-1), TRUE, &mi);
}

HMENU standard_menu(HWND hwnd) {
    HMENU m = new_menu(true);
    if (!m)
        return nullptr;
    find_menu(m)->system = true;
    const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    if (fixed_frame(style)) {
        add(m, SC_MOVE, u"&Move", nullptr);
    } else {
        add(m, SC_RESTORE, u"&Restore", HBMMENU_POPUP_RESTORE);
        add(m, SC_MOVE, u"&Move", nullptr);
        add(m, SC_SIZE, u"&Size", nullptr);
        add(m, SC_MINIMIZE, u"Mi&nimize", HBMMENU_POPUP_MINIMIZE);
        add(m, SC_MAXIMIZE, u"Ma&ximize", HBMMENU_POPUP_MAXIMIZE);
    }
    AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    add(m, SC_CLOSE, u"&Close\tAlt+F4", HBMMENU_POPUP_CLOSE);
    SetMenuDefaultItem(m, SC_CLOSE, FALSE);
    return m;
}

void enable(HMENU m, UINT id, bool on) {
    EnableMenuItem(m, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

// The standard items follow the window: what it can do now is enabled.
void refresh(HWND hwnd, HMENU m) {
    const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    const bool min = style & WS_MINIMIZE, max = style & WS_MAXIMIZE;
    enable(m, SC_RESTORE, min || max);
    enable(m, SC_MOVE, !max);
    enable(m, SC_SIZE, (style & WS_THICKFRAME) && !min && !max);
    enable(m, SC_MINIMIZE, (style & WS_MINIMIZEBOX) && !min);
    enable(m, SC_MAXIMIZE, (style & WS_MAXIMIZEBOX) && !max);
    if (GetClassLongW(hwnd, GCL_STYLE) & CS_NOCLOSE)
        enable(m, SC_CLOSE, false);
}

HMENU copy_of(HWND hwnd) {
    auto& all = copies();
    auto at = all.find(hwnd);
    if (at != all.end() && find_menu(at->second))
        return at->second;
    HMENU m = standard_menu(hwnd);
    if (m)
        all[hwnd] = m;
    return m;
}

} // namespace

HMENU system_menu_for(HWND hwnd) {
    if (!wants_system_menu(hwnd))
        return nullptr;
    HMENU m = copy_of(hwnd);
    if (m)
        refresh(hwnd, m);
    return m;
}

HWND system_menu_owner(HMENU m) {
    for (const auto& [hwnd, copy] : copies())
        if (copy == m)
            return hwnd;
    return nullptr;
}

bool system_close_disabled(HWND hwnd) {
    auto at = copies().find(hwnd);
    if (at == copies().end() || !find_menu(at->second))
        return false;
    MenuItem* close = find_item(at->second, SC_CLOSE, false);
    return close && item_disabled(*close);
}

void system_menu_gone(HWND hwnd) {
    auto& all = copies();
    auto at = all.find(hwnd);
    if (at == all.end())
        return;
    destroy_menu(at->second);
    all.erase(at);
}

} // namespace kestrel::user::menu

using namespace kestrel;
using namespace kestrel::user::menu;

HMENU WINAPI GetSystemMenu(HWND hwnd, BOOL revert) {
    if (!kernel::gui_thread_check("GetSystemMenu"))
        return nullptr;
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (revert) {
        // Back to the standard items: the copy goes, and the next use
        // makes a fresh one.
        system_menu_gone(hwnd);
        return nullptr;
    }
    if (!wants_system_menu(hwnd)) {
        SetLastError(ERROR_NO_SYSTEM_MENU);
        return nullptr;
    }
    return copy_of(hwnd);
}
