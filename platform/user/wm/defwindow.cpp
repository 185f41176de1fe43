// DefWindowProc: what a window does with a message its procedure leaves
// alone.
#include "platform/user/hooks.h"
#include "platform/user/look/nonclient.h"
#include "platform/user/menu_bar.h"
#include "platform/user/sysparams.h"
#include "platform/user/wm.h"

#include <win32/winerror.h>
#include <win32/wingdi.h>

#include <algorithm>
#include <cstring>

namespace kestrel::user {

namespace {

// Gives each window message its default behaviour, and lets a caller run any window procedure in
// the right character set. The exported entry points first pass a GUI thread check, then call one
// shared routine with a flag saying whether text is ANSI or wide. That routine is a switch that
// answers from the window's own record or sends a further message: a press on the frame becomes
// WM_SYSCOMMAND, which in turn becomes WM_CLOSE, a show state change or a tracking loop. Since any
// sent message can destroy the window, helpers keep the handle and look it up again before
// touching the record afterwards. The pending Alt or F10 tap is the one piece of state kept
// outside the windows.
look::NcLayout layout_of(const Window& w) {
    return window_layout(w);
}

// Turns a window rectangle into its client rectangle in the same coordinates, by taking off the
// frame, caption and menu bar. A minimised window has no client area, so it gets an empty
// rectangle at its top left corner.
RECT client_from_window(const Window& w, const RECT& window_rect) {
    if (w.style & WS_MINIMIZE)
        return RECT{window_rect.left, window_rect.top, window_rect.left, window_rect.top};
    // The menu height is measured against the proposed rectangle, not the window's current one,
    // because this runs while a new size is still being worked out.
    int menu = ncl_menu_height(w, &window_rect);
    RECT in = look::nc_insets(w.style, w.exstyle, menu > 0, menu ? menu : look::kMenuBar, true);
    RECT r{window_rect.left + in.left, window_rect.top + in.top, window_rect.right - in.right,
           window_rect.bottom - in.bottom};
    // A window smaller than its frame gets an empty client area, never an inverted one. With a
    // width of 5 and insets of 4 on both sides, left is 4 and right is 1, so right is raised to 4.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

// COLOR_x + 1 stands for the system colour's brush, as in a class.
HBRUSH resolve_brush(HBRUSH b) {
    auto v = reinterpret_cast<ULONG_PTR>(b);
    // Values 1 to 31 are colour indexes 0 to 30 in disguise, so 6 selects index 5, COLOR_WINDOW.
    // Null passes through unchanged, which erase_background relies on to detect a class without a
    // brush.
    if (v > 0 && v <= 31)
        return GetSysColorBrush(static_cast<int>(v - 1));
    return b;
}

// Returns 1 when the background was filled and 0 when the class has no brush, which tells the
// sender that erasing is still to be done.
LRESULT erase_background(Window& w, HDC dc) {
    HBRUSH brush = resolve_brush(w.cls->background);
    if (!brush)
        return 0;
    // Filling just the clip box limits the work to what needs painting. If the box can't be had,
    // the whole client area is used, with its origin at 0,0 as the DC's coordinates expect.
    RECT r;
    if (GetClipBox(dc, &r) == 0 /* ERROR */)
        r = RECT{0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top};
    FillRect(dc, &r, brush);
    return 1;
}

// Copies the window text into the caller's buffer and returns the characters copied, without the
// terminator. The size in max includes the terminator: "Hello" with max 4 stores "Hel" and a zero,
// and returns 3. A max of 0 must be turned away first, because max - 1 is unsigned and would wrap
// to a huge count.
template <class Char>
LRESULT get_text(Window& w, WPARAM max, LPARAM buf, bool unicode) {
    if (!buf || max == 0)
        return 0;
    Char* out = reinterpret_cast<Char*>(buf);
    if constexpr (sizeof(Char) == 1) {
        // The text is stored wide, so the ANSI copy is converted first and then cut; the limit and
        // the result count bytes here, not wide characters.
        std::string a = wide_to_ansi(w.text);
        std::size_t n = std::min<std::size_t>(a.size(), max - 1);
        std::memcpy(out, a.data(), n);
        out[n] = 0;
        return static_cast<LRESULT>(n);
    } else {
        (void)unicode;
        std::size_t n = std::min<std::size_t>(w.text.size(), max - 1);
        std::copy_n(w.text.begin(), n, out);
        out[n] = 0;
        return static_cast<LRESULT>(n);
    }
}

// Stores its own wide copy of the text, so the caller's buffer is not needed afterwards. A null
// pointer means empty text.
void set_text(Window& w, LPARAM lp, bool unicode) {
    if (!lp) {
        w.text.clear();
        return;
    }
    w.text = unicode ? std::u16string(reinterpret_cast<LPCWSTR>(lp))
                     : ansi_to_wide(reinterpret_cast<LPCSTR>(lp));
}

// WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared. A plain
// nonzero test would take a window with just a border for one with a title bar.
bool has_caption(const Window& w) {
    return (w.style & WS_CAPTION) == WS_CAPTION;
}

// Sets the text and background colours in the control's DC and returns the brush for its
// background. The brush is a shared system one, so the receiver must not delete it.
LRESULT ctl_color(UINT msg, HDC dc) {
    switch (msg) {
    case WM_CTLCOLORSCROLLBAR:
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_SCROLLBAR));
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    default:
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_3DFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
    }
}

HCURSOR cursor_for_hit(int hit) {
    LPCSTR id = nullptr;
    switch (hit) {
    case HTLEFT:
    case HTRIGHT:
        id = IDC_SIZEWE;
        break;
    case HTTOP:
    case HTBOTTOM:
        id = IDC_SIZENS;
        break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
    case HTSIZE:
        id = IDC_SIZENWSE;
        break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        id = IDC_SIZENESW;
        break;
    default:
        id = IDC_ARROW;
        break;
    }
    return LoadCursorA(nullptr, id);
}

LRESULT set_cursor(Window& w, WPARAM wp, LPARAM lp, bool unicode) {
    HWND h = w.handle;
    // The hit code is signed: HTERROR is -2, and without the cast to short it would read as 65534
    // and miss the test below.
    int hit = static_cast<short>(LOWORD(lp));
    UINT mouse_msg = HIWORD(lp);
    // A parent gets the first say over its children's cursor.
    if (is_child(w) && lookup_window(w.parent))
        if (send(w.parent, WM_SETCURSOR, wp, lp, unicode))
            return TRUE;
    if (hit == HTERROR) {
        if (mouse_msg == WM_LBUTTONDOWN || mouse_msg == WM_RBUTTONDOWN ||
            mouse_msg == WM_MBUTTONDOWN) {
            // Pointer moves over a disabled window also arrive with HTERROR, so the beep and the
            // search for a popup are kept to button presses.
            MessageBeep(0);
            // Clicking a window disabled by a modal popup brings the popup up.
            Window* target = lookup_window(reinterpret_cast<HWND>(wp));
            if (target)
                for (HWND c : lookup_window(user_state().desktop)->children) {
                    Window* cw = lookup_window(c);
                    if (cw && cw->owner == target->handle && (cw->style & WS_VISIBLE) &&
                        !(cw->style & WS_DISABLED)) {
                        // Activation can change the desktop's list of children while it is being
                        // walked, so the loop must end straight after it.
                        SetActiveWindow(c);
                        break;
                    }
                }
        }
        return FALSE;
    }
    if (hit == HTCLIENT) {
        // The parent was sent a message above and may have destroyed this window, so the handle is
        // checked before the class is read. Returning FALSE leaves the cursor as it is.
        if (!lookup_window(h) || !w.cls->cursor)
            return FALSE;
        SetCursor(w.cls->cursor);
        return TRUE;
    }
    SetCursor(cursor_for_hit(hit));
    return TRUE;
}

LRESULT sys_command(Window& w, WPARAM wp, LPARAM lp) {
    HWND h = w.handle;
    // A CBT hook can veto the command by returning nonzero. It can also destroy the window, in
    // which case nothing below may use w.
    if (hooked(WH_CBT)) {
        if (call_hooks(WH_CBT, HCBT_SYSCOMMAND, wp, lp) || !lookup_window(h))
            return 0;
    }
    // The low four bits of a system command carry extra detail, such as the sizing edge, so they
    // are masked off before comparing.
    switch (wp & 0xFFF0) {
    case SC_CLOSE:
        if (w.cls->style & CS_NOCLOSE)
            return 0;
        send(h, WM_CLOSE, 0, 0);
        return 0;
    case SC_MINIMIZE:
        ShowWindow(h, SW_MINIMIZE);
        return 0;
    case SC_MAXIMIZE:
        ShowWindow(h, SW_MAXIMIZE);
        return 0;
    case SC_RESTORE:
        ShowWindow(h, SW_RESTORE);
        return 0;
    case SC_MOVE:
    case SC_SIZE: {
        if (w.style & WS_MAXIMIZE)
            return 0;
        int hit = static_cast<int>(wp & 0x000F);
        // For SC_SIZE the low bits name the edge as a WMSZ value, turned back here into a hit
        // code: 1 gives HTLEFT (10) and 8 gives 8 + 10 - 1 = 17, HTBOTTOMRIGHT. With no edge
        // given, as from a menu, the bottom right corner is used.
        int code = (wp & 0xFFF0) == SC_MOVE ? HTCAPTION : (hit ? hit + HTLEFT - 1 : HTBOTTOMRIGHT);
        POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        // A command that carries no position starts tracking from the current cursor position.
        if (!lp)
            pt = user_state().cursor;
        begin_nc_track(w, code, pt);
        return 0;
    }
    case SC_VSCROLL:
    case SC_HSCROLL: {
        POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        begin_scroll_track(w, (wp & 0xFFF0) == SC_VSCROLL, pt);
        return 0;
    }
    case SC_KEYMENU:
    case SC_MOUSEMENU:
        // The menu bar is the menu code's; without one there is nothing to
        // enter.
        if (const MenuBarCallbacks& callbacks = menu_bar_callbacks(); callbacks.track) {
            callbacks.track(h, wp, lp);
            return 0;
        }
        // With no menu code registered, Alt with a letter beeps on a window without a menu bar. A
        // lone Alt tap (lp is 0) and Alt+Space stay silent.
        if (ncl_menu_height(w) == 0 && lp && lp != ' ')
            MessageBeep(0);
        return 0;
    default:
        return 0;
    }
}

// Turns a press on the frame into the matching system command, sent to the window itself so that
// its procedure can intercept it. The caption buttons go straight to tracking instead.
LRESULT nc_button_down(Window& w, WPARAM hit, LPARAM lp) {
    HWND h = w.handle;
    POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    switch (hit) {
    case HTCAPTION: {
        // The top-level window is activated before the move starts. Activation sends messages that
        // may destroy this window, hence the lookup before the command is sent.
        Window* top = top_level_of(w);
        if (top && user_state().active != top->handle)
            SetActiveWindow(top->handle);
        if (lookup_window(h))
            send(h, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lp);
        return 0;
    }
    case HTLEFT:
    case HTRIGHT:
    case HTTOP:
    case HTTOPLEFT:
    case HTTOPRIGHT:
    case HTBOTTOM:
    case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT:
        // Maps the hit code to a WMSZ edge in the low bits: HTLEFT (10) gives 1 and HTBOTTOMRIGHT
        // (17) gives 8. sys_command does the reverse, so the two formulas must change together.
        send(h, WM_SYSCOMMAND, SC_SIZE + (hit - HTLEFT + 1), lp);
        return 0;
    case HTSIZE:
        send(h, WM_SYSCOMMAND, SC_SIZE + WMSZ_BOTTOMRIGHT, lp);
        return 0;
    case HTVSCROLL:
        send(h, WM_SYSCOMMAND, SC_VSCROLL + HTVSCROLL, lp);
        return 0;
    case HTHSCROLL:
        send(h, WM_SYSCOMMAND, SC_HSCROLL + HTHSCROLL, lp);
        return 0;
    case HTCLOSE:
    case HTMINBUTTON:
    case HTMAXBUTTON:
        if (hit == HTCLOSE && close_disabled(w))
            return 0;
        begin_nc_track(w, static_cast<int>(hit), pt);
        return 0;
    case HTMENU:
        send(h, WM_SYSCOMMAND, SC_MOUSEMENU + HTMENU, lp);
        return 0;
    case HTSYSMENU:
        if (w.style & WS_SYSMENU)
            send(h, WM_SYSCOMMAND, SC_MOUSEMENU + HTSYSMENU, lp);
        return 0;
    default:
        return 0;
    }
}

// Draws the window into a given DC in the order frame, background, client, children, each part
// chosen by a PRF flag. Children are handled by sending them WM_PRINT, so the drawing recurses
// down the tree.
void print_window(Window& w, HDC dc, LPARAM flags) {
    HWND h = w.handle;
    if ((flags & PRF_CHECKVISIBLE) && !really_visible(w))
        return;
    // The caller's origin is kept because each part is placed relative to it, and a parent
    // printing its children passes a shifted one.
    POINT org;
    GetViewportOrgEx(dc, &org);
    if (flags & PRF_NONCLIENT) {
        look::NcLayout layout = layout_of(w);
        look::NcState st;
        st.active = w.active_frame;
        st.text = w.text;
        st.vscroll = own_scroll_shown(w, true);
        st.hscroll = own_scroll_shown(w, false);
        look::paint_nonclient(dc, layout, st);
    }
    // The offset of the client area inside the window, which moves the origin past the frame for
    // the client and child drawing.
    int cx = w.client.left - w.window.left, cy = w.client.top - w.window.top;
    int saved = SaveDC(dc);
    SetViewportOrgEx(dc, org.x + cx, org.y + cy, nullptr);
    // The client's painting stays in the client area.
    IntersectClipRect(dc, 0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top);
    if (flags & PRF_ERASEBKGND)
        send(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    if ((flags & PRF_CLIENT) && lookup_window(h))
        send(h, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), flags);
    // Lifts the client clip before the children are drawn and undoes whatever the client's
    // handlers changed in the DC.
    RestoreDC(dc, saved);
    if ((flags & PRF_CHILDREN) && lookup_window(h)) {
        // Children are listed topmost first, so they are drawn in reverse and upper ones cover
        // lower ones. The handles are copied because a print handler may create or destroy
        // siblings.
        std::vector<HWND> kids(w.children.rbegin(), w.children.rend());
        for (HWND c : kids) {
            Window* cw = lookup_window(c);
            if (!cw || !(cw->style & WS_VISIBLE))
                continue;
            int x = cw->window.left, y = cw->window.top;
            // A child's position is relative to its parent's client area. With a client offset of
            // 4,23, a child at 10,20 is drawn at 14,43 from the caller's origin.
            SetViewportOrgEx(dc, org.x + cx + x, org.y + cy + y, nullptr);
            send(c, WM_PRINT, reinterpret_cast<WPARAM>(dc), flags | PRF_NONCLIENT);
        }
    }
    SetViewportOrgEx(dc, org.x, org.y, nullptr);
}

// Edits the proposed size in place before it takes effect. Pure moves and minimised or maximised
// windows are left alone.
LRESULT pos_changing(Window& w, WINDOWPOS* pos) {
    if (!pos || (pos->flags & SWP_NOSIZE) || (w.style & (WS_MINIMIZE | WS_MAXIMIZE)))
        return 0;
    // Only sizable and overlapped windows are held to their tracking sizes;
    // a popup or child without a sizing frame takes the size it is given.
    bool overlapped = !(w.style & (WS_POPUP | WS_CHILD));
    if (!(w.style & WS_THICKFRAME) && !overlapped)
        return 0;
    MINMAXINFO mmi = minmax_info(w);
    pos->cx = std::clamp<int>(pos->cx, mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x);
    pos->cy = std::clamp<int>(pos->cy, mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y);
    return 0;
}

// Derives WM_MOVE and WM_SIZE from a finished position change, so a procedure that handles
// WM_WINDOWPOSCHANGED itself without passing it on gets neither. A change of show state sends
// both, even if the flags say nothing moved.
LRESULT pos_changed(Window& w, const WINDOWPOS* pos) {
    HWND h = w.handle;
    if (!pos)
        return 0;
    bool state = pos->flags & SWP_STATECHANGED;
    if (!(pos->flags & SWP_NOMOVE) || state)
        send(h, WM_MOVE, 0, MAKELPARAM(w.client.left, w.client.top));
    // The WM_MOVE handler may have destroyed or resized the window, so the record is fetched again
    // and WM_SIZE reports the size as it is now.
    Window* cur = lookup_window(h);
    if (!cur)
        return 0;
    if (!(pos->flags & SWP_NOSIZE) || state) {
        WPARAM kind = (cur->style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                      : (cur->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                   : SIZE_RESTORED;
        int cx = cur->client.right - cur->client.left, cy = cur->client.bottom - cur->client.top;
        send(h, WM_SIZE, kind, MAKELPARAM(cx, cy));
    }
    return 0;
}

// Also holds VK_F10; 0 means no tap is pending. It is shared by all windows, so the press and the
// release may reach different ones.
int alt_tap_key = 0; // VK_MENU pressed alone, for SC_KEYMENU on release

LRESULT def_window_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool unicode) {
    Window* w = checked_window(h);
    if (!w)
        return 0;
    switch (msg) {
    case WM_NCCREATE:
        if (lp) {
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
            // The ANSI and wide creation structures have the same layout, so this null test holds
            // for both. A missing name leaves the text as it was.
            if (cs->lpszName) {
                if (unicode)
                    w->text = cs->lpszName;
                else
                    w->text = ansi_to_wide(reinterpret_cast<const CREATESTRUCTA*>(lp)->lpszName);
            }
        }
        return TRUE;
    case WM_NCCALCSIZE: {
        if (!lp)
            return 0;
        // With wp set, lp points to a parameter block whose first rectangle is the new window
        // rectangle; otherwise it points to a single rectangle. Either way the client rectangle
        // overwrites it in place.
        RECT* r =
            wp ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lp)->rgrc[0] : reinterpret_cast<RECT*>(lp);
        *r = client_from_window(*w, *r);
        return 0;
    }
    case WM_NCHITTEST: {
        POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        RECT wr = window_rect_screen(*w);
        if (pt.x < wr.left || pt.x >= wr.right || pt.y < wr.top || pt.y >= wr.bottom)
            return HTNOWHERE;
        return look::nc_hit_test(layout_of(*w), pt);
    }
    case WM_NCPAINT:
        nc_paint(*w, reinterpret_cast<HRGN>(wp));
        return 0;
    case WM_NCACTIVATE:
        // The state is recorded even when nothing is painted, since print_window reads it later.
        // Returning TRUE lets the change of activation go ahead.
        w->active_frame = wp != 0;
        if (has_caption(*w) && really_visible(*w))
            nc_paint(*w, nullptr);
        return TRUE;
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE && !(w->style & WS_MINIMIZE))
            SetFocus(h);
        return 0;
    case WM_MOUSEACTIVATE:
        if (is_child(*w)) {
            LRESULT r = send(w->parent, WM_MOUSEACTIVATE, wp, lp, unicode);
            if (r)
                return r;
        }
        return MA_ACTIVATE;
    case WM_SETCURSOR:
        return set_cursor(*w, wp, lp, unicode);
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
    case WM_APPCOMMAND:
        // The message climbs one parent at a time, as each parent's default handling passes it on,
        // until one handles it or a window that is not a child ends the chain with 0.
        if (is_child(*w))
            return send(w->parent, msg, msg == WM_CONTEXTMENU ? wp : wp, lp, unicode);
        return 0;
    case WM_RBUTTONUP: {
        POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        // The button message has client coordinates while WM_CONTEXTMENU carries screen ones.
        // WM_NCRBUTTONUP already has screen coordinates and passes them on unchanged.
        ClientToScreen(h, &pt);
        send(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), MAKELPARAM(pt.x, pt.y), unicode);
        return 0;
    }
    case WM_CLOSE:
        DestroyWindow(h);
        return 0;
    case WM_SYSCOMMAND:
        return sys_command(*w, wp, lp);
    case WM_SYSCHAR: {
        Window* top = top_level_of(*w);
        if (wp == VK_RETURN && top && (top->style & WS_MINIMIZE))
            return 0;
        send(top ? top->handle : h, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wp), unicode);
        return 0;
    }
    case WM_SYSKEYDOWN:
        if (wp == VK_F4 && (HIWORD(lp) & KF_ALTDOWN)) {
            Window* top = top_level_of(*w);
            // The close is posted, so it runs after this key message is finished. Repeats are
            // ignored, so holding Alt+F4 does not close one window after another.
            if (top && !(HIWORD(lp) & KF_REPEAT) && !close_disabled(*top))
                post(top->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
            // Forgets the tap, so that releasing Alt after Alt+F4 does not enter the menu.
            alt_tap_key = 0;
            return 0;
        }
        // Any other key cancels a pending tap. In Alt+X, Alt stores VK_MENU and X resets it to 0,
        // so the release of Alt does nothing; Alt pressed and released alone enters the menu.
        alt_tap_key = (wp == VK_MENU && !(HIWORD(lp) & KF_REPEAT)) ? VK_MENU
                      : (wp == VK_F10)                             ? VK_F10
                                                                   : 0;
        return 0;
    case WM_SYSKEYUP:
    case WM_KEYUP:
        if ((wp == VK_MENU || wp == VK_F10) && alt_tap_key == static_cast<int>(wp)) {
            alt_tap_key = 0;
            Window* top = top_level_of(*w);
            send(top ? top->handle : h, WM_SYSCOMMAND, SC_KEYMENU, 0, unicode);
        }
        return 0;
    case WM_KEYDOWN:
        alt_tap_key = 0;
        return 0;
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND:
        return erase_background(*w, reinterpret_cast<HDC>(wp));
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The pair is needed even though nothing is drawn: it validates the update region, without
        // which WM_PAINT would keep coming.
        if (BeginPaint(h, &ps))
            EndPaint(h, &ps);
        return 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return ctl_color(msg, reinterpret_cast<HDC>(wp));
    case WM_WINDOWPOSCHANGING:
        return pos_changing(*w, reinterpret_cast<WINDOWPOS*>(lp));
    case WM_WINDOWPOSCHANGED:
        return pos_changed(*w, reinterpret_cast<const WINDOWPOS*>(lp));
    case WM_SETTEXT:
        set_text(*w, lp, unicode);
        if (has_caption(*w) && really_visible(*w))
            nc_paint(*w, nullptr);
        return TRUE;
    case WM_GETTEXT:
        return unicode ? get_text<WCHAR>(*w, wp, lp, true) : get_text<char>(*w, wp, lp, false);
    case WM_GETTEXTLENGTH:
        return unicode ? static_cast<LRESULT>(w->text.size())
                       : static_cast<LRESULT>(wide_to_ansi(w->text).size());
    case WM_SETICON: {
        // The previous handle goes back to the caller and is not destroyed here. Any wp other than
        // ICON_BIG means the small icon.
        HICON old = wp == ICON_BIG ? w->icon_big : w->icon_small;
        (wp == ICON_BIG ? w->icon_big : w->icon_small) = reinterpret_cast<HICON>(lp);
        if (has_caption(*w) && really_visible(*w))
            nc_paint(*w, nullptr);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wp == ICON_BIG ? w->icon_big : w->icon_small);
    case WM_PRINT:
        print_window(*w, reinterpret_cast<HDC>(wp), lp);
        return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
        return TRUE;
    case WM_SETREDRAW:
        // As the system does it: the window stops being drawn by being
        // marked hidden, without any of the messages of hiding.
        // The screen keeps what it showed meanwhile.
        if (wp && w->redraw_off) {
            // redraw_off tells a window hidden by this message from one that is really hidden, so
            // turning redraw on never shows a window that was not visible before.
            w->style |= WS_VISIBLE;
            w->redraw_off = false;
        } else if (!wp && (w->style & WS_VISIBLE)) {
            w->style &= ~WS_VISIBLE;
            w->redraw_off = true;
        }
        return 0;
    case WM_CANCELMODE:
        // Tracking is dropped just when it belongs to this window; cancelling one window must not
        // end a drag in another.
        if (user_state().tracking && user_state().tracking->hwnd == h)
            user_state().tracking.reset();
        cancel_scroll_track(h);
        if (user_state().capture == h)
            ReleaseCapture();
        return 0;
    case WM_NCLBUTTONDOWN:
        return nc_button_down(*w, wp, lp);
    case WM_NCLBUTTONDBLCLK:
        // A double click on the caption restores a maximised or minimised window and maximises any
        // other, provided it is top-level and has a maximise box.
        if (wp == HTCAPTION && (w->style & WS_MAXIMIZEBOX) && is_top_level(*w)) {
            send(h, WM_SYSCOMMAND,
                 (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) ? SC_RESTORE : SC_MAXIMIZE, lp);
            return 0;
        }
        if (wp == HTSYSMENU) {
            send(h, WM_SYSCOMMAND, SC_CLOSE, lp);
            return 0;
        }
        // A quick second press on a caption button or a scroll bar is just
        // a press.
        if (wp == HTCLOSE || wp == HTMINBUTTON || wp == HTMAXBUTTON || wp == HTVSCROLL ||
            wp == HTHSCROLL)
            return nc_button_down(*w, wp, lp);
        return 0;
    case WM_NCRBUTTONUP:
        if (wp == HTCAPTION || wp == HTSYSMENU)
            send(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), lp, unicode);
        return 0;
    case WM_SHOWWINDOW:
    case WM_GETMINMAXINFO:
    case WM_SETFONT:
    case WM_GETFONT:
    case WM_PRINTCLIENT:
    default:
        return 0;
    }
}

} // namespace

} // namespace kestrel::user

using namespace kestrel;
using namespace kestrel::user;

namespace {
// A procedure handle (a procedure read across the A/W boundary) is called in
// its own set; a plain procedure in the set it was installed with, else the
// caller's.
LRESULT call_window_proc(WNDPROC proc, HWND h, UINT msg, WPARAM wp, LPARAM lp,
                         bool caller_unicode) {
    if (!proc)
        return 0;
    auto value = reinterpret_cast<LONG_PTR>(proc);
    // A procedure handle is not a callable address, so this lookup must come before the value is
    // treated as a plain procedure.
    if (auto target = proc_handle_target(value))
        return call_proc(target->proc, target->unicode, h, msg, wp, lp, caller_unicode);
    return call_proc(value, proc_is_unicode(proc, caller_unicode), h, msg, wp, lp, caller_unicode);
}
} // namespace

LRESULT WINAPI DefWindowProcA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // A failed thread check returns 0 before the message is looked at.
    if (!kernel::gui_thread_check("DefWindowProcA"))
        return 0;
    return def_window_proc(h, msg, wp, lp, false);
}

LRESULT WINAPI DefWindowProcW(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (!kernel::gui_thread_check("DefWindowProcW"))
        return 0;
    return def_window_proc(h, msg, wp, lp, true);
}

LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (!kernel::gui_thread_check("CallWindowProcA"))
        return 0;
    return call_window_proc(proc, h, msg, wp, lp, false);
}

LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (!kernel::gui_thread_check("CallWindowProcW"))
        return 0;
    return call_window_proc(proc, h, msg, wp, lp, true);
}
