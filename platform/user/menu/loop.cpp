// The menu loop, modal as the system's is: the bar, the system menu and
// TrackPopupMenu, driven by the mouse and the keyboard, with the popups as
// top-level "#32768" windows owned by the menu's owner.
#include "platform/user/hooks.h"
#include "platform/user/look/nonclient.h"
#include "platform/user/menu/menu.h"
#include "platform/user/sysparams.h"

#include "platform/kernel/codepage.h"
#include "platform/kernel/thread.h"

#include <win32/winerror.h>

#include <algorithm>
#include <vector>

namespace kestrel::user::menu {

namespace {

constexpr char16_t kPopupClass[] = u"#32768";

struct Level {
    HMENU menu = nullptr;
    HWND window = nullptr; // null for the menu bar
};

struct Tracker {
    HWND owner = nullptr;
    UINT flags = 0;          // TPM_*
    bool popup_call = false; // TrackPopupMenu
    bool bar = false;        // levels[0] is the owner's menu bar
    bool system = false;     // the system menu, opened on its own
    // The system menu's place is selected: before the bar's first item,
    // or the caption icon of a window without a bar.
    bool icon = false;
    bool notify = true; // TPM_NONOTIFY clears it
    bool done = false;
    bool chosen = false;
    UINT command = 0;
    bool by_position = false; // MNS_NOTIFYBYPOS: WM_MENUCOMMAND
    int chosen_index = -1;
    HMENU chosen_menu = nullptr;
    bool system_command = false;
    LPARAM command_lp = 0;
    DWORD opened_at = 0;
    std::vector<Level> levels;
    // A submenu waiting for the mouse to rest on its item.
    int pending_level = -1;
    int pending_index = -1;
};

Tracker* g_tracker = nullptr;

// The timer of a popup window whose item waits to open its submenu.
constexpr UINT_PTR kShowTimer = 1;

bool alive(const Tracker& t) {
    return g_tracker == &t && !t.done && IsWindow(t.owner);
}

void notify(const Tracker& t, UINT msg, WPARAM wp, LPARAM lp) {
    if (t.notify && IsWindow(t.owner))
        SendMessageW(t.owner, msg, wp, lp);
}

int deepest(const Tracker& t) {
    return static_cast<int>(t.levels.size()) - 1;
}

Menu* level_menu(const Tracker& t, int level) {
    if (level < 0 || level > deepest(t))
        return nullptr;
    return find_menu(t.levels[static_cast<std::size_t>(level)].menu);
}

const MenuItem* item_at(const Tracker& t, int level, int index) {
    Menu* m = level_menu(t, level);
    if (!m || index < 0 || index >= static_cast<int>(m->items.size()))
        return nullptr;
    return &m->items[static_cast<std::size_t>(index)];
}

bool is_bar_level(const Tracker& t, int level) {
    return t.bar && level == 0;
}

void redraw_item(const Tracker& t, int level, int index) {
    if (index < 0)
        return;
    const Level& lv = t.levels[static_cast<std::size_t>(level)];
    if (!lv.window) {
        redraw_bar_item(t.owner, index);
        return;
    }
    if (HDC dc = GetDC(lv.window)) {
        paint_popup_item(dc, lv.menu, index, t.owner, ODA_SELECT);
        ReleaseDC(lv.window, dc);
    }
}

// The MF_* flags WM_MENUSELECT reports.
UINT select_flags(const Menu& m, const MenuItem& it, bool mouse) {
    constexpr UINT kReported = MF_BITMAP | MF_CHECKED | MF_DISABLED | MF_GRAYED | MF_OWNERDRAW |
                               MF_POPUP | MF_SYSMENU | MF_SEPARATOR;
    return (old_style_flags(m, it) & kReported) | MF_HILITE | (mouse ? MF_MOUSESELECT : 0u);
}

void select(Tracker& t, int level, int index, bool mouse) {
    Menu* m = level_menu(t, level);
    if (!m) {
        t.done = true;
        return;
    }
    if (const MenuItem* it = item_at(t, level, index); it && !item_selectable(*it))
        index = -1;
    if (m->selected == index)
        return;
    int old = m->selected;
    m->selected = index;
    redraw_item(t, level, old);
    redraw_item(t, level, index);
    m = level_menu(t, level);
    const MenuItem* it = item_at(t, level, index);
    if (!m || !it)
        return;
    UINT id = it->submenu ? static_cast<UINT>(index) : it->id;
    notify(t, WM_MENUSELECT, MAKEWPARAM(id, select_flags(*m, *it, mouse)),
           reinterpret_cast<LPARAM>(m->handle));
}

void close_level(Tracker& t) {
    if (t.levels.empty() || !t.levels.back().window)
        return;
    Level lv = t.levels.back();
    t.levels.pop_back();
    bool system = false;
    if (Menu* m = find_menu(lv.menu)) {
        system = m->system;
        m->window = nullptr;
        m->selected = -1;
    }
    DestroyWindow(lv.window);
    notify(t, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(lv.menu),
           MAKELPARAM(0, system ? MF_SYSMENU : 0));
}

void close_levels_after(Tracker& t, int level) {
    while (deepest(t) > level && t.levels.back().window)
        close_level(t);
}

RECT screen_rect() {
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// Where a popup of size `sz` goes for TrackPopupMenu's point and flags:
// aligned as asked, flipped to the other side of the point where it would
// leave the screen, and clear of the excluded rectangle.
POINT place_at_point(SIZE sz, POINT pt, UINT flags, const RECT* exclude) {
    const RECT screen = screen_rect();
    int x = pt.x, y = pt.y;
    if (flags & TPM_CENTERALIGN)
        x -= sz.cx / 2;
    else if (flags & TPM_RIGHTALIGN)
        x -= sz.cx;
    if (flags & TPM_VCENTERALIGN)
        y -= sz.cy / 2;
    else if (flags & TPM_BOTTOMALIGN)
        y -= sz.cy;
    if (x + sz.cx > screen.right)
        x = (flags & (TPM_CENTERALIGN | TPM_RIGHTALIGN)) ? screen.right - sz.cx : pt.x - sz.cx;
    if (x < screen.left)
        x = (flags & TPM_RIGHTALIGN) ? pt.x : screen.left;
    if (y + sz.cy > screen.bottom)
        y = (flags & (TPM_VCENTERALIGN | TPM_BOTTOMALIGN)) ? screen.bottom - sz.cy : pt.y - sz.cy;
    if (y < screen.top)
        y = (flags & TPM_BOTTOMALIGN) ? pt.y : screen.top;
    if (exclude && !IsRectEmpty(exclude)) {
        RECT menu{x, y, x + sz.cx, y + sz.cy}, overlap;
        if (IntersectRect(&overlap, &menu, exclude)) {
            if (flags & TPM_VERTICAL)
                y = exclude->bottom + sz.cy <= screen.bottom ? exclude->bottom
                                                             : exclude->top - sz.cy;
            else
                x = exclude->right + sz.cx <= screen.right ? exclude->right : exclude->left - sz.cx;
        }
    }
    x = std::clamp<int>(x, screen.left, std::max<int>(screen.left, screen.right - sz.cx));
    y = std::clamp<int>(y, screen.top, std::max<int>(screen.top, screen.bottom - sz.cy));
    return POINT{x, y};
}

// A submenu opens beside its item, on the side with room; a bar's popup
// below its item, or above when the screen ends.
POINT place_beside(SIZE sz, const RECT& item, const RECT& parent, bool from_bar) {
    const RECT screen = screen_rect();
    int x, y;
    if (from_bar) {
        x = item.left;
        y = item.bottom;
        if (y + sz.cy > screen.bottom && item.top - sz.cy >= screen.top)
            y = item.top - sz.cy;
    } else {
        constexpr int kOverlap = look::kDialogFrame;
        x = parent.right - kOverlap;
        y = item.top - look::kDialogFrame;
        if (x + sz.cx > screen.right)
            x = parent.left - sz.cx + kOverlap;
    }
    x = std::clamp<int>(x, screen.left, std::max<int>(screen.left, screen.right - sz.cx));
    y = std::clamp<int>(y, screen.top, std::max<int>(screen.top, screen.bottom - sz.cy));
    return POINT{x, y};
}

constexpr DWORD kPopupStyle = WS_POPUP | WS_DLGFRAME | WS_CLIPSIBLINGS;
constexpr DWORD kPopupExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;

// Opens `sub` as the next level: WM_INITMENUPOPUP first (the program may
// change the menu there), then its window, placed by `where`.
template <class Where>
bool open_level(Tracker& t, HMENU sub, int position, Where&& where) {
    Menu* m = find_menu(sub);
    if (!m || m->window)
        return false;
    notify(t, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub),
           MAKELPARAM(position, m->system ? 1 : 0));
    if (!alive(t) || !find_menu(sub))
        return false;
    SIZE client = layout_popup(sub, t.owner);
    if (!alive(t) || !find_menu(sub))
        return false;
    RECT frame{0, 0, client.cx, client.cy};
    AdjustWindowRectEx(&frame, kPopupStyle, FALSE, kPopupExStyle);
    SIZE sz{frame.right - frame.left, frame.bottom - frame.top};
    POINT at = where(sz);
    popup_class();
    HWND w = CreateWindowExW(kPopupExStyle, kPopupClass, u"", kPopupStyle, at.x, at.y, sz.cx, sz.cy,
                             t.owner, nullptr, nullptr, nullptr);
    m = find_menu(sub);
    if (!w || !m || !alive(t)) {
        if (w)
            DestroyWindow(w);
        return false;
    }
    SetWindowLongPtrW(w, 0, reinterpret_cast<LONG_PTR>(sub));
    m->window = w;
    m->selected = -1;
    t.levels.push_back(Level{sub, w});
    SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateWindow(w);
    return alive(t);
}

void select_step(Tracker& t, int level, int step);

// Opens the submenu of an item, selecting its first item when the
// keyboard opened it.
void open_submenu(Tracker& t, int level, int index, bool select_first) {
    close_levels_after(t, level);
    const MenuItem* it = item_at(t, level, index);
    if (!it || !it->submenu || item_disabled(*it))
        return;
    HMENU sub = it->submenu;
    RECT item = it->rect;
    RECT parent{};
    const Level& lv = t.levels[static_cast<std::size_t>(level)];
    if (lv.window) {
        MapWindowPoints(lv.window, nullptr, reinterpret_cast<POINT*>(&item), 2);
        GetWindowRect(lv.window, &parent);
    } else {
        RECT bar = bar_rect_screen(t.owner);
        OffsetRect(&item, bar.left, bar.top);
    }
    const bool from_bar = !lv.window;
    if (!open_level(t, sub, index,
                    [&](SIZE sz) { return place_beside(sz, item, parent, from_bar); }))
        return;
    if (select_first)
        select_step(t, deepest(t), 1);
}

// The next selectable item from the selection in `step`'s direction,
// wrapping round.
void select_step(Tracker& t, int level, int step) {
    Menu* m = level_menu(t, level);
    if (!m || m->items.empty())
        return;
    const int n = static_cast<int>(m->items.size());
    int i = m->selected;
    for (int tries = 0; tries < n; ++tries) {
        i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
        if (item_selectable(m->items[static_cast<std::size_t>(i)])) {
            close_levels_after(t, level);
            select(t, level, i, false);
            return;
        }
    }
}

// Where the system menu opens: under the caption icon.
POINT below_system_icon(HWND hwnd) {
    RECT wr;
    GetWindowRect(hwnd, &wr);
    look::NcLayout l = look::nc_layout(wr, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)),
                                       static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)),
                                       GetMenu(hwnd) != nullptr);
    return POINT{wr.left + l.inner.left, wr.top + l.caption.bottom + 1};
}

// Opens the system menu as the next level.
bool open_system_level(Tracker& t, bool select_first) {
    HMENU sys = system_menu_for(t.owner);
    if (!sys)
        return false;
    const POINT at = below_system_icon(t.owner);
    if (!open_level(t, sys, 0, [&](SIZE sz) {
            return place_at_point(sz, at, TPM_LEFTALIGN | TPM_TOPALIGN, nullptr);
        }))
        return false;
    if (select_first)
        select_step(t, deepest(t), 1);
    return true;
}

bool has_system_menu(HWND hwnd) {
    return (GetWindowLongW(hwnd, GWL_STYLE) & WS_SYSMENU) != 0;
}

// The bar's selection moved to another item; its popup opens when one
// was open.
void switch_bar(Tracker& t, int index, bool open, bool select_first, bool mouse) {
    t.icon = false;
    close_levels_after(t, 0);
    select(t, 0, index, mouse);
    if (alive(t) && open)
        open_submenu(t, 0, index, select_first);
}

// The arrows walk the bar round, the system menu's place (-1) before its
// first item.
void move_bar(Tracker& t, int step, bool open) {
    Menu* bar = level_menu(t, 0);
    if (!bar)
        return;
    const int n = static_cast<int>(bar->items.size());
    const bool sys = has_system_menu(t.owner);
    int pos = t.icon ? -1 : bar->selected;
    if (!t.icon && pos < 0) {
        // Nothing selected yet (F10, a lone Alt): the first item.
        for (int i = 0; i < n; ++i)
            if (item_selectable(bar->items[static_cast<std::size_t>(i)])) {
                switch_bar(t, i, open, true, false);
                return;
            }
        return;
    }
    for (int tries = 0; tries <= n; ++tries) {
        pos += step;
        if (pos >= n)
            pos = sys ? -1 : 0;
        else if (pos < -1 || (pos == -1 && !sys))
            pos = n - 1;
        if (pos == -1 || (pos >= 0 && item_selectable(bar->items[static_cast<std::size_t>(pos)])))
            break;
    }
    if (pos >= 0) {
        switch_bar(t, pos, open, true, false);
        return;
    }
    close_levels_after(t, 0);
    select(t, 0, -1, false);
    t.icon = true;
    if (alive(t) && open)
        open_system_level(t, true);
}

// The user picked an item: a command ends the loop, a submenu opens.
void choose(Tracker& t, int level, int index, bool keyboard, POINT pt) {
    const MenuItem* it = item_at(t, level, index);
    if (!it || !item_selectable(*it) || item_disabled(*it))
        return;
    if (it->submenu) {
        open_submenu(t, level, index, keyboard);
        return;
    }
    Menu* m = level_menu(t, level);
    t.chosen = true;
    t.command = it->id;
    t.system_command = m->system;
    t.by_position = (m->style & MNS_NOTIFYBYPOS) != 0;
    t.chosen_index = index;
    t.chosen_menu = m->handle;
    t.command_lp = keyboard ? 0 : MAKELPARAM(pt.x, pt.y);
    t.done = true;
}

WCHAR typed_char(UINT vk) {
    BYTE state[256];
    GetKeyboardState(state);
    for (int k : {VK_MENU, VK_LMENU, VK_RMENU, VK_CONTROL, VK_LCONTROL, VK_RCONTROL})
        state[k] = 0;
    WCHAR c = 0;
    if (ToUnicode(vk, 0, state, &c, 1, 0) != 1 || c < 32)
        return 0;
    return c;
}

// A character typed in the menu: the item with that mnemonic is chosen
// (several: the next of them is selected); with none the owner is asked
// through WM_MENUCHAR.
void mnemonic(Tracker& t, int level, WCHAR ch) {
    Menu* m = level_menu(t, level);
    if (!m)
        return;
    std::vector<int> matches;
    const WCHAR key = kernel::upper_char(ch);
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (!(it.type & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW)) &&
            mnemonic_of(it.text) == key)
            matches.push_back(static_cast<int>(i));
    }
    auto take = [&](int index) {
        if (is_bar_level(t, level)) {
            switch_bar(t, index, false, false, false);
            if (alive(t))
                choose(t, 0, index, true, POINT{});
            return;
        }
        close_levels_after(t, level);
        select(t, level, index, false);
        if (alive(t))
            choose(t, level, index, true, POINT{});
    };
    if (matches.size() == 1) {
        take(matches.front());
        return;
    }
    if (matches.size() > 1) {
        auto next = std::upper_bound(matches.begin(), matches.end(), m->selected);
        close_levels_after(t, level);
        select(t, level, next == matches.end() ? matches.front() : *next, false);
        return;
    }
    UINT type = is_bar_level(t, level) ? 0u : static_cast<UINT>(MF_POPUP);
    if (m->system)
        type |= MF_SYSMENU;
    HMENU h = m->handle;
    LRESULT answer = IsWindow(t.owner) ? SendMessageW(t.owner, WM_MENUCHAR, MAKEWPARAM(ch, type),
                                                      reinterpret_cast<LPARAM>(h))
                                       : 0;
    if (!alive(t))
        return;
    const int index = LOWORD(answer);
    const bool valid = item_at(t, level, index) != nullptr;
    switch (HIWORD(answer)) {
    case MNC_CLOSE:
        t.done = true;
        return;
    case MNC_EXECUTE:
        if (valid)
            take(index);
        return;
    case MNC_SELECT:
        if (valid) {
            close_levels_after(t, level);
            select(t, level, index, false);
        }
        return;
    default:
        MessageBeep(0);
        return;
    }
}

// Keys while the system menu's place is selected and no popup is open.
void icon_key(Tracker& t, UINT vk) {
    switch (vk) {
    case VK_MENU:
    case VK_F10:
    case VK_ESCAPE:
        t.done = true;
        return;
    case VK_DOWN:
    case VK_UP:
    case VK_RETURN:
    case VK_SPACE:
        open_system_level(t, true);
        return;
    case VK_LEFT:
    case VK_RIGHT:
        if (t.bar)
            move_bar(t, vk == VK_RIGHT ? 1 : -1, false);
        return;
    default:
        if (WCHAR c = typed_char(vk)) {
            if (t.bar)
                mnemonic(t, 0, c);
            else
                MessageBeep(0);
        }
        return;
    }
}

void key_down(Tracker& t, const MSG& msg) {
    const UINT vk = static_cast<UINT>(msg.wParam);
    // Alt held down since it opened the menu (Alt and a mnemonic) repeats;
    // only a new press leaves.
    if (vk == VK_MENU && (msg.lParam & (1 << 30)))
        return;
    if (t.icon && deepest(t) == (t.bar ? 0 : -1)) {
        icon_key(t, vk);
        return;
    }
    const int level = deepest(t);
    Menu* m = level_menu(t, level);
    if (!m) {
        t.done = true;
        return;
    }
    const bool in_bar = is_bar_level(t, level);
    const int sel = m->selected;
    const MenuItem* it = item_at(t, level, sel);
    switch (vk) {
    case VK_MENU:
    case VK_F10:
        t.done = true;
        return;
    case VK_ESCAPE:
        // One level at a time; from the bar or the outermost popup, out
        // (back to the caption icon when the system menu opened from it).
        if (level == 0 && !(t.icon && !t.bar))
            t.done = true;
        else
            close_level(t);
        return;
    case VK_LEFT:
        if (in_bar)
            move_bar(t, -1, false);
        else if (level >= 2 || (!t.bar && level >= 1))
            close_level(t);
        else if (t.bar)
            move_bar(t, -1, true);
        return;
    case VK_RIGHT:
        if (!in_bar && it && it->submenu && !item_disabled(*it))
            open_submenu(t, level, sel, true);
        else if (t.bar)
            move_bar(t, 1, !in_bar);
        return;
    case VK_UP:
    case VK_DOWN:
        if (in_bar) {
            if (it && it->submenu)
                open_submenu(t, 0, sel, true);
            return;
        }
        select_step(t, level, vk == VK_DOWN ? 1 : -1);
        return;
    case VK_HOME:
    case VK_END:
        if (!in_bar) {
            m->selected = -1;
            redraw_item(t, level, sel);
            select_step(t, level, vk == VK_HOME ? 1 : -1);
        }
        return;
    case VK_RETURN:
        if (sel >= 0)
            choose(t, level, sel, true, POINT{});
        return;
    default:
        if (WCHAR c = typed_char(vk))
            mnemonic(t, level, c);
        return;
    }
}

struct Hit {
    int level = -1;
    int index = -1;
};

// Which open menu and item a screen point is over.
Hit hit_test(const Tracker& t, POINT pt) {
    for (int level = deepest(t); level >= 0; --level) {
        const Level& lv = t.levels[static_cast<std::size_t>(level)];
        RECT area;
        POINT local = pt;
        if (lv.window) {
            GetWindowRect(lv.window, &area);
            if (!PtInRect(&area, pt))
                continue;
            ScreenToClient(lv.window, &local);
        } else {
            area = bar_rect_screen(t.owner);
            if (!PtInRect(&area, pt))
                continue;
            local.x -= area.left;
            local.y -= area.top;
        }
        Menu* m = find_menu(lv.menu);
        if (!m)
            return Hit{level, -1};
        for (std::size_t i = 0; i < m->items.size(); ++i)
            if (PtInRect(&m->items[i].rect, local))
                return Hit{level, static_cast<int>(i)};
        return Hit{level, -1};
    }
    return Hit{};
}

// The mouse over an item of a popup: it is selected, and its submenu opens
// once the mouse has rested there for the menu show delay (at once for a
// click).
void hover(Tracker& t, const Hit& h, bool click) {
    Menu* m = level_menu(t, h.level);
    if (!m)
        return;
    const MenuItem* it = item_at(t, h.level, h.index);
    const bool open_here = deepest(t) > h.level && m->selected == h.index && it;
    const bool selectable = it && item_selectable(*it);
    // Closing a submenu tells the owner, who may change the menu.
    if (!open_here)
        close_levels_after(t, h.level);
    if (!open_here || click)
        select(t, h.level, selectable ? h.index : -1, true);
    it = item_at(t, h.level, h.index);
    if (!alive(t) || !it || !it->submenu || open_here)
        return;
    if (click) {
        open_submenu(t, h.level, h.index, false);
        return;
    }
    if (t.pending_level == h.level && t.pending_index == h.index)
        return;
    t.pending_level = h.level;
    t.pending_index = h.index;
    SetTimer(t.levels[static_cast<std::size_t>(h.level)].window, kShowTimer, kMenuShowDelay,
             nullptr);
}

// The show delay is over: the item's submenu opens if it is still selected.
void show_pending(Tracker& t, HWND popup) {
    KillTimer(popup, kShowTimer);
    const int level = t.pending_level, index = t.pending_index;
    t.pending_level = t.pending_index = -1;
    Menu* m = level_menu(t, level);
    if (!m || t.levels[static_cast<std::size_t>(level)].window != popup || m->selected != index)
        return;
    if (deepest(t) == level)
        open_submenu(t, level, index, false);
}

bool on_system_icon(const Tracker& t, POINT pt) {
    RECT wr;
    GetWindowRect(t.owner, &wr);
    look::NcLayout l = look::nc_layout(wr, static_cast<DWORD>(GetWindowLongW(t.owner, GWL_STYLE)),
                                       static_cast<DWORD>(GetWindowLongW(t.owner, GWL_EXSTYLE)),
                                       GetMenu(t.owner) != nullptr);
    RECT icon = l.sys_icon;
    OffsetRect(&icon, wr.left, wr.top);
    return PtInRect(&icon, pt);
}

void mouse(Tracker& t, const MSG& msg) {
    const UINT m = msg.message;
    const bool right = m == WM_RBUTTONDOWN || m == WM_RBUTTONUP || m == WM_RBUTTONDBLCLK;
    const bool down = m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDOWN ||
                      m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDOWN;
    const bool up = m == WM_LBUTTONUP || m == WM_RBUTTONUP;
    const Hit h = hit_test(t, msg.pt);
    if (down) {
        if (h.level < 0) {
            // A second click on the caption icon is the double click that
            // closes the window.
            if (t.system && !right && on_system_icon(t, msg.pt) &&
                msg.time - t.opened_at <= GetDoubleClickTime()) {
                t.chosen = true;
                t.command = SC_CLOSE;
                t.system_command = true;
            }
            t.done = true;
            return;
        }
        if (h.index < 0)
            return;
        if (is_bar_level(t, h.level)) {
            Menu* bar = level_menu(t, 0);
            if (bar && bar->selected == h.index && deepest(t) > 0) {
                t.done = true;
                return;
            }
            switch_bar(t, h.index, true, false, true);
            return;
        }
        hover(t, h, true);
        return;
    }
    if (up) {
        if (right && !(t.flags & TPM_RIGHTBUTTON)) {
            // The right button picks nothing; the owner may still act on it.
            if (Menu* menu = level_menu(t, h.level); menu && h.index >= 0)
                notify(t, WM_MENURBUTTONUP, static_cast<WPARAM>(h.index),
                       reinterpret_cast<LPARAM>(menu->handle));
            return;
        }
        const MenuItem* it = item_at(t, h.level, h.index);
        if (!it || it->submenu)
            return;
        if (is_bar_level(t, h.level) && level_menu(t, 0)->selected != h.index)
            return;
        choose(t, h.level, h.index, false, msg.pt);
        return;
    }
    if (m != WM_MOUSEMOVE)
        return;
    if (h.level < 0) {
        // Off every menu: the deepest popup forgets its selection, unless
        // it is the item whose submenu is open.
        int level = deepest(t);
        if (t.levels[static_cast<std::size_t>(level)].window)
            select(t, level, -1, true);
        return;
    }
    if (is_bar_level(t, h.level)) {
        Menu* bar = level_menu(t, 0);
        if (h.index >= 0 && deepest(t) > 0 && bar && bar->selected != h.index)
            switch_bar(t, h.index, true, false, true);
        return;
    }
    hover(t, h, false);
}

bool is_mouse_message(UINT m) {
    return (m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK) ||
           (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}

bool is_key_message(UINT m) {
    return m >= WM_KEYDOWN && m <= WM_SYSDEADCHAR;
}

// The loop reads the mouse and the keyboard itself and dispatches the rest.
// The owner hears, in order: WM_ENTERMENULOOP, WM_SETCURSOR, WM_INITMENU;
// WM_INITMENUPOPUP and WM_MENUSELECT as popups open and items are selected,
// WM_ENTERIDLE whenever nothing is waiting; at the end the closing
// WM_MENUSELECT, WM_UNINITMENUPOPUP for each popup, WM_EXITMENULOOP, and the
// chosen command posted (WM_COMMAND, or WM_SYSCOMMAND from the system menu).
void run(Tracker& t) {
    bool idle_sent = false;
    // Whoever takes the capture away (WM_CANCELMODE, another window) ends
    // the menu, as the system's does.
    while (alive(t) && GetCapture() == t.owner) {
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!idle_sent) {
                // Sent with TPM_NONOTIFY too: it tells of the loop, not of
                // a choice.
                idle_sent = true;
                HWND deepest_window = t.levels.empty() ? nullptr : t.levels.back().window;
                SendMessageW(t.owner, WM_ENTERIDLE, MSGF_MENU,
                             reinterpret_cast<LPARAM>(deepest_window));
                continue;
            }
            WaitMessage();
            continue;
        }
        idle_sent = false;
        if (msg.message == WM_QUIT) {
            // The loop ends and leaves WM_QUIT to the program's own loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            t.done = true;
            break;
        }
        // Message-filter hooks see every message of the loop first; one
        // they take is not handled here.
        if (message_filter(msg, MSGF_MENU) || !alive(t))
            continue;
        if (is_mouse_message(msg.message)) {
            // Non-client forms come when the capture was lost; the point
            // is in screen coordinates either way.
            if (msg.message <= WM_NCMBUTTONDBLCLK)
                msg.message += WM_MOUSEMOVE - WM_NCMOUSEMOVE;
            mouse(t, msg);
            continue;
        }
        if (is_key_message(msg.message)) {
            if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)
                key_down(t, msg);
            continue;
        }
        DispatchMessageW(&msg);
    }
}

// The opening messages, with the capture on the owner so that every click
// reaches the loop.
void begin(Tracker& t, HMENU first) {
    t.opened_at = GetTickCount();
    SetCapture(t.owner);
    notify(t, WM_ENTERMENULOOP, t.popup_call, 0);
    notify(t, WM_SETCURSOR, reinterpret_cast<WPARAM>(t.owner), MAKELPARAM(HTCAPTION, 0));
    notify(t, WM_INITMENU, reinterpret_cast<WPARAM>(first), 0);
}

void finish(Tracker& t) {
    const bool owner_lives = IsWindow(t.owner) != FALSE;
    if (owner_lives)
        notify(t, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    while (!t.levels.empty() && t.levels.back().window)
        close_level(t);
    if (t.bar && !t.levels.empty()) {
        if (Menu* bar = find_menu(t.levels[0].menu)) {
            int old = bar->selected;
            bar->selected = -1;
            if (owner_lives)
                redraw_bar_item(t.owner, old);
        }
    }
    t.levels.clear();
    if (owner_lives && GetCapture() == t.owner)
        ReleaseCapture();
    if (owner_lives)
        notify(t, WM_EXITMENULOOP, t.popup_call, 0);
    if (!t.chosen || !owner_lives || (t.flags & (TPM_RETURNCMD | TPM_NONOTIFY)))
        return;
    if (t.system_command)
        PostMessageW(t.owner, WM_SYSCOMMAND, t.command, t.command_lp);
    else if (t.by_position)
        PostMessageW(t.owner, WM_MENUCOMMAND, static_cast<WPARAM>(t.chosen_index),
                     reinterpret_cast<LPARAM>(t.chosen_menu));
    else
        PostMessageW(t.owner, WM_COMMAND, MAKEWPARAM(t.command, 0), 0);
}

// One run of the loop: the tracker is the current one for its duration
// (a TPM_RECURSE popup runs inside another and gives it back).
class Session {
public:
    explicit Session(Tracker& t) : t_(t), outer_(g_tracker) { g_tracker = &t; }
    ~Session() {
        t_.done = true;
        g_tracker = outer_;
        // The loop this one ran inside keeps the mouse.
        if (outer_ && !outer_->done && IsWindow(outer_->owner))
            SetCapture(outer_->owner);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

private:
    Tracker& t_;
    Tracker* outer_;
};

void run_and_finish(Tracker& t) {
    run(t);
    finish(t);
}

LRESULT CALLBACK popup_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto menu = reinterpret_cast<HMENU>(GetWindowLongPtrW(h, 0));
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        HWND owner = g_tracker ? g_tracker->owner : GetWindow(h, GW_OWNER);
        if (dc && find_menu(menu))
            paint_popup(dc, menu, owner);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // WM_PAINT paints every pixel
    case WM_TIMER:
        if (wp == kShowTimer && g_tracker)
            show_pending(*g_tracker, h);
        else
            KillTimer(h, wp);
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case MN_GETHMENU:
        return reinterpret_cast<LRESULT>(menu);
    default:
        return DefWindowProcW(h, msg, wp, lp);
    }
}

// The system menu opens under the caption icon (Alt+Space, a click on the
// icon), or the icon alone is selected (F10 or a lone Alt in a window
// without a bar), from which the arrows, Enter or Space open the menu.
enum class SystemMenuStart { Open, OpenOnFirstItem, IconOnly };

void track_system_menu(HWND hwnd, SystemMenuStart start) {
    HMENU sys = system_menu_for(hwnd);
    if (!sys)
        return;
    Tracker t;
    t.owner = hwnd;
    t.system = true;
    t.icon = start == SystemMenuStart::IconOnly;
    Session session(t);
    begin(t, sys);
    if (alive(t) && !t.icon)
        open_system_level(t, start == SystemMenuStart::OpenOnFirstItem);
    run_and_finish(t);
}

void track_bar(HWND hwnd, HMENU bar, WPARAM wp, LPARAM lp) {
    Tracker t;
    t.owner = hwnd;
    t.bar = true;
    Session session(t);
    t.levels.push_back(Level{bar, nullptr});
    begin(t, bar);
    if (!alive(t))
        return run_and_finish(t);
    if ((wp & 0xFFF0) == SC_MOUSEMENU) {
        POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        Hit h = hit_test(t, pt);
        if (h.level == 0 && h.index >= 0)
            switch_bar(t, h.index, true, false, true);
        else
            t.done = true;
    } else if (lp) {
        mnemonic(t, 0, static_cast<WCHAR>(lp));
        // Nothing took the key (MNC_IGNORE): no menu opens.
        Menu* m = level_menu(t, 0);
        if (m && m->selected < 0)
            t.done = true;
    } else {
        move_bar(t, 1, false);
    }
    run_and_finish(t);
}

} // namespace

bool tracking() {
    return g_tracker != nullptr;
}

ATOM popup_class() {
    static ATOM atom = 0;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // The window system may have started afresh since (tests).
    if (atom && GetClassInfoExW(nullptr, kPopupClass, &wc))
        return atom;
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = popup_proc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kPopupClass;
    atom = RegisterClassExW(&wc);
    return atom;
}

void track_system_command(HWND hwnd, WPARAM wp, LPARAM lp) {
    if (tracking() || !IsWindow(hwnd))
        return;
    const UINT cmd = wp & 0xFFF0;
    if (cmd == SC_MOUSEMENU && (wp & 0x000F) == HTSYSMENU) {
        track_system_menu(hwnd, SystemMenuStart::Open);
        return;
    }
    if (cmd == SC_KEYMENU && lp == ' ') {
        track_system_menu(hwnd, SystemMenuStart::OpenOnFirstItem);
        return;
    }
    HMENU bar = GetMenu(hwnd);
    if (!bar || !find_menu(bar)) {
        // No bar to enter: a mnemonic has nothing to find.
        if (cmd == SC_KEYMENU && lp)
            MessageBeep(0);
        else if (cmd == SC_KEYMENU && has_system_menu(hwnd))
            track_system_menu(hwnd, SystemMenuStart::IconOnly);
        return;
    }
    track_bar(hwnd, bar, wp, lp);
}

} // namespace kestrel::user::menu

using namespace kestrel;
using namespace kestrel::user::menu;

BOOL WINAPI TrackPopupMenuEx(HMENU h, UINT flags, int x, int y, HWND hwnd, LPTPMPARAMS params) {
    if (!kernel::gui_thread_check("TrackPopupMenuEx") || !menu_from(h))
        return FALSE;
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (params && params->cbSize != sizeof(TPMPARAMS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if ((tracking() && !(flags & TPM_RECURSE)) || find_menu(h)->window) {
        SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
        return FALSE;
    }
    Tracker t;
    t.owner = hwnd;
    t.flags = flags;
    t.popup_call = true;
    t.notify = !(flags & TPM_NONOTIFY);
    Session session(t);
    begin(t, h);
    const RECT* exclude = params ? &params->rcExclude : nullptr;
    if (alive(t))
        open_level(t, h, 0, [&](SIZE sz) {
            return place_at_point(sz, POINT{x, y}, flags, exclude);
        });
    run_and_finish(t);
    if (flags & TPM_RETURNCMD)
        return t.chosen ? static_cast<BOOL>(t.command) : 0;
    return TRUE;
}

BOOL WINAPI TrackPopupMenu(HMENU h, UINT flags, int x, int y, int, HWND hwnd, const RECT*) {
    if (!kernel::gui_thread_check("TrackPopupMenu"))
        return FALSE;
    return TrackPopupMenuEx(h, flags, x, y, hwnd, nullptr);
}

BOOL WINAPI EndMenu() {
    if (!kernel::gui_thread_check("EndMenu"))
        return FALSE;
    if (g_tracker)
        g_tracker->done = true;
    return TRUE;
}
