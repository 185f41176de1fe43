// The SCROLLBAR class: a horizontal or vertical bar that tells its parent
// WM_HSCROLL / WM_VSCROLL (lParam the bar) for presses of the mouse, which
// repeat on a timer and drag the thumb, and for keys while it has the
// focus; or a size box that sizes the parent when dragged.
#include "platform/user/look/scrollbar.h"
#include "platform/user/controls/kit.h"

#include <win32/winuser_dlg.h>

namespace kestrel::user::controls {
namespace {

constexpr char16_t kClass[] = u"ScrollBar";
// Timer id within the bar's own window. Setting it again replaces the running timer, so a bar has
// one repeat at a time.
constexpr UINT_PTR kRepeatTimer = 1;

// State of one bar, kept from WM_NCCREATE to WM_NCDESTROY. `info` holds the range, page, position
// and disabled arrows; `track` holds the mouse press, and its `part` is nonzero while one is under
// way.
struct Bar {
    look::NcScrollBar info;
    look::ScrollTrack track;
    bool key_down = false; // a key scrolled: SB_ENDSCROLL follows its release
};

Records<Bar>& bars() {
    static Records<Bar>* r = new Records<Bar>; // outlives every window
    return *r;
}

bool is_box(DWORD style) {
    return style & (SBS_SIZEBOX | SBS_SIZEGRIP);
}

bool is_vertical(HWND h) {
    return style_of(h) & SBS_VERT;
}

// A bar made with an alignment takes the standard thickness at that side
// (or corner, for a size box) of the rectangle it was given.
void align(HWND h, const CREATESTRUCTW& cs) {
    const DWORD style = cs.style;
    // SBS_LEFTALIGN and SBS_RIGHTALIGN share their values with the top and bottom styles, so these
    // two tests serve both directions. Should both be set, the right or bottom side wins.
    const bool first = style & SBS_TOPALIGN, last = style & SBS_BOTTOMALIGN;
    if (!first && !last)
        return;
    int x = cs.x, y = cs.y, cx = cs.cx, cy = cs.cy;
    if (is_box(style)) {
        const int w = GetSystemMetrics(SM_CXVSCROLL), hh = GetSystemMetrics(SM_CYHSCROLL);
        if (last) {
            x += cx - w;
            y += cy - hh;
        }
        cx = w;
        cy = hh;
    } else if (style & SBS_VERT) {
        const int w = GetSystemMetrics(SM_CXVSCROLL);
        // The far edge stays in place: x 10 and width 100 with a thickness of 17 give x 93 and
        // width 17.
        if (last)
            x += cx - w;
        cx = w;
    } else {
        const int hh = GetSystemMetrics(SM_CYHSCROLL);
        if (last)
            y += cy - hh;
        cy = hh;
    }
    SetWindowPos(h, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void paint(HWND h, Bar& b, HDC dc) {
    const DWORD style = style_of(h);
    RECT r = client_of(h);
    if (is_box(style)) {
        if (style & SBS_SIZEGRIP)
            DrawFrameControl(dc, &r, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
        else
            FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        return;
    }
    // Asking for the brush runs the parent's code, which may destroy the bar, so the window is
    // checked before its state is used.
    HBRUSH brush = parent_brush(h, WM_CTLCOLORSCROLLBAR, dc);
    if (!IsWindow(h))
        return;
    // A copy: the disabled look and the parent's brush are for this drawing only and do not reach
    // `b.info`.
    look::NcScrollBar shown = look::scroll_shown(b.track, b.info);
    if (!IsWindowEnabled(h))
        shown.enabled = false;
    // The system's own brush keeps the classic dither; any other is used.
    if (brush && brush != GetSysColorBrush(COLOR_SCROLLBAR))
        shown.track = brush;
    look::paint_scrollbar(dc, r, is_vertical(h), shown);
}

void repaint(HWND h) {
    InvalidateRect(h, nullptr, FALSE);
}

// Carries out a tracking step; the parent's answers may destroy the bar.
void apply(HWND h, const look::ScrollStep& step) {
    // Zero stops the repeat, a positive value restarts it with that many milliseconds, and a
    // negative one leaves it alone. Timer and redraw come before the messages, since the bar may
    // be gone after them.
    if (step.timer == 0)
        KillTimer(h, kRepeatTimer);
    else if (step.timer > 0)
        SetTimer(h, kRepeatTimer, static_cast<UINT>(step.timer), nullptr);
    if (step.redraw)
        repaint(h);
    const UINT msg = is_vertical(h) ? WM_VSCROLL : WM_HSCROLL;
    for (int i = 0; i < step.count; ++i) {
        // Looked up anew for each code, as the answer to the previous one may have moved the bar
        // to another parent or destroyed it.
        HWND parent = GetParent(h);
        if (!parent || !IsWindow(h))
            return;
        const auto& c = step.codes[i];
        // Only the low 16 bits of the position fit in the message: 70000 arrives as 4464. A parent
        // with a larger range reads the full value through SBM_GETSCROLLINFO.
        SendMessageW(parent, msg, MAKEWPARAM(c.code, static_cast<WORD>(c.pos & 0xffff)),
                     reinterpret_cast<LPARAM>(h));
    }
}

// The bar's values as the mouse tracking should see them: a disabled window, or one with both
// arrows off, counts as not enabled. The stored state is not changed.
look::NcScrollBar usable(HWND h, const Bar& b) {
    look::NcScrollBar s = b.info;
    if (!IsWindowEnabled(h) || s.disabled == ESB_DISABLE_BOTH)
        s.enabled = false;
    return s;
}

POINT point_of(LPARAM lp) {
    return POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
}

LRESULT button_down(HWND h, Bar& b, LPARAM lp) {
    const DWORD style = style_of(h);
    if (is_box(style)) {
        // Dragging the box sizes the parent from its lower right corner.
        HWND parent = GetParent(h);
        POINT p = point_of(lp);
        // WM_SYSCOMMAND takes screen coordinates, while the mouse message brings client ones.
        ClientToScreen(h, &p);
        if (parent)
            SendMessageW(parent, WM_SYSCOMMAND, SC_SIZE + WMSZ_BOTTOMRIGHT, MAKELPARAM(p.x, p.y));
        return 0;
    }
    // Only a bar that is a tab stop takes the focus on a click. SetFocus sends messages to both
    // windows, and their handlers may destroy the bar, hence the check that follows.
    if ((style & WS_TABSTOP) && GetFocus() != h)
        SetFocus(h);
    if (!IsWindow(h))
        return 0;
    look::ScrollStep step =
        look::scroll_press(b.track, client_of(h), is_vertical(h), usable(h, b), point_of(lp));
    // No part means the press took hold of nothing, so neither capture nor messages follow.
    if (!b.track.part)
        return 0;
    // The capture brings in moves and the release from outside the bar. It is taken before `apply`
    // because the parent's handlers run in there.
    SetCapture(h);
    apply(h, step);
    return 0;
}

LRESULT button_up(HWND h, Bar& b) {
    if (!b.track.part)
        return 0;
    // The tracking is ended before the capture is let go: ReleaseCapture sends WM_CAPTURECHANGED
    // at once, and that case would end the press too while `part` is set.
    look::ScrollStep step = look::scroll_release(b.track);
    if (GetCapture() == h)
        ReleaseCapture();
    apply(h, step);
    return 0;
}

// Keys while focused: arrows step, the page keys page, Home and End go to
// the ends; SB_ENDSCROLL follows when the key comes up.
LRESULT key(HWND h, Bar& b, WPARAM vk) {
    int code = -1;
    switch (vk) {
    // Both pairs of arrows work whichever way the bar runs; `apply` picks the message from the
    // style.
    case VK_UP:
    case VK_LEFT:
        code = SB_LINEUP;
        break;
    case VK_DOWN:
    case VK_RIGHT:
        code = SB_LINEDOWN;
        break;
    case VK_PRIOR:
        code = SB_PAGEUP;
        break;
    case VK_NEXT:
        code = SB_PAGEDOWN;
        break;
    case VK_HOME:
        code = SB_TOP;
        break;
    case VK_END:
        code = SB_BOTTOM;
        break;
    default:
        return 0;
    }
    // Nothing is sent for a size box or when there is nothing to scroll. `key_down` then stays as
    // it was, so such a key brings no SB_ENDSCROLL of its own.
    if (is_box(style_of(h)) || !look::scrollable(b.info))
        return 0;
    // Set before the parent is told. A held key repeats WM_KEYDOWN and sends a code each time, but
    // its release sends a single SB_ENDSCROLL.
    b.key_down = true;
    look::ScrollStep step;
    step.add(code);
    apply(h, step);
    return 0;
}

LRESULT set_info(HWND h, Bar& b, BOOL redraw, const SCROLLINFO* si) {
    if (!si)
        return 0;
    const int pos = look::apply_scroll_info(b.info, *si);
    // With SIF_DISABLENOSCROLL a range that leaves nothing to scroll disables both arrows, and one
    // that can scroll again enables them. Without the flag the arrows stay as they were, and an
    // arrow disabled singly is not touched while the bar can scroll.
    if (si->fMask & (SIF_RANGE | SIF_PAGE)) {
        if (look::scrollable(b.info)) {
            if (b.info.disabled == ESB_DISABLE_BOTH && (si->fMask & SIF_DISABLENOSCROLL))
                b.info.disabled = ESB_ENABLE_BOTH;
        } else if (si->fMask & SIF_DISABLENOSCROLL) {
            b.info.disabled = ESB_DISABLE_BOTH;
        }
    }
    if (redraw)
        repaint(h);
    return pos;
}

LRESULT get_info(HWND, const Bar& b, SCROLLINFO* si) {
    if (!si)
        return FALSE;
    // Only the fields named in fMask are written; the others keep the caller's values.
    if (si->fMask & SIF_RANGE) {
        si->nMin = b.info.min;
        si->nMax = b.info.max;
    }
    if (si->fMask & SIF_PAGE)
        si->nPage = static_cast<UINT>(b.info.page);
    if (si->fMask & SIF_POS)
        si->nPos = b.info.pos;
    // nTrackPos is the last field and is missing from the shorter form of the structure, so it is
    // written only when cbSize covers it. While the thumb is dragged it gives the drag position,
    // otherwise the plain one.
    if ((si->fMask & SIF_TRACKPOS) && si->cbSize == sizeof(SCROLLINFO))
        si->nTrackPos = b.track.part == look::kScrollPressedThumb ? b.track.track : b.info.pos;
    return TRUE;
}

LRESULT bar_info(HWND h, const Bar& b, SCROLLBARINFO* out) {
    if (!out)
        return FALSE;
    RECT r = client_of(h);
    // Mapping the rectangle as two points turns both of its corners into screen coordinates.
    MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&r), 2);
    look::NcScrollBar shown = look::scroll_shown(b.track, usable(h, b));
    // The rectangle is on the screen, and so are the thumb's offsets from it.
    look::scrollbar_info(*out, r, is_vertical(h), shown);
    // Element 0 is the state of the bar as a whole.
    if (!IsWindowVisible(h))
        out->rgstate[0] |= STATE_SYSTEM_INVISIBLE;
    return TRUE;
}

LRESULT CALLBACK scrollbar_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        bars().make(h)->info.max = 0; // a control starts with no range
        return DefWindowProcW(h, msg, wp, lp);
    }
    // Messages that come before WM_NCCREATE or after WM_NCDESTROY find no record and get the
    // default handling.
    auto rec = bars().find(h);
    if (!rec)
        return DefWindowProcW(h, msg, wp, lp);
    Bar& b = *rec;
    switch (msg) {
    case WM_CREATE:
        if (auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp))
            align(h, *cs);
        return 0;
    case WM_NCDESTROY:
        // The record is dropped here, so the line after it must not use `b`.
        bars().drop(h);
        return DefWindowProcW(h, msg, wp, lp);
    case WM_GETDLGCODE:
        // Without this a dialog would use the arrow keys to move between its controls.
        return DLGC_WANTARROWS;
    case WM_ERASEBKGND:
        // Reports the background as erased: painting covers the whole client area, and erasing
        // first would flicker.
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return paint_message(h, msg, wp, [&](HDC dc) { paint(h, b, dc); });
    case WM_SETCURSOR:
        if (is_box(style_of(h)) && LOWORD(lp) == HTCLIENT) {
            SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32642))); // IDC_SIZENWSE
            return TRUE;
        }
        return DefWindowProcW(h, msg, wp, lp);
    // The class has CS_DBLCLKS, so the second of two quick presses arrives as a double click. It
    // counts as a press, or fast clicking would lose every other step.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return button_down(h, b, lp);
    case WM_MOUSEMOVE:
        if (b.track.part)
            apply(h, look::scroll_move(b.track, client_of(h), is_vertical(h), usable(h, b),
                                       point_of(lp)));
        return 0;
    case WM_LBUTTONUP:
        return button_up(h, b);
    case WM_TIMER:
        if (wp == kRepeatTimer)
            apply(h, look::scroll_timer(b.track, client_of(h), is_vertical(h), usable(h, b)));
        return 0;
    case WM_CAPTURECHANGED:
        // lParam is the window that gains the capture. When another one takes it during a press,
        // no button release will arrive here, so the press is ended now.
        if (b.track.part && reinterpret_cast<HWND>(lp) != h)
            apply(h, look::scroll_release(b.track));
        return 0;
    case WM_KEYDOWN:
        return key(h, b, wp);
    case WM_KEYUP:
        if (b.key_down) {
            b.key_down = false;
            look::ScrollStep step;
            step.add(SB_ENDSCROLL);
            apply(h, step);
        }
        return 0;
    case WM_ENABLE:
        repaint(h);
        return 0;
    case SBM_SETPOS: {
        // Saved first because set_info overwrites it; the message returns the old position. The
        // range messages below do the same.
        const int previous = b.info.pos;
        SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, static_cast<int>(wp), 0};
        set_info(h, b, static_cast<BOOL>(lp), &si);
        return previous;
    }
    case SBM_GETPOS:
        return b.info.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        const int previous = b.info.pos;
        // The mask has no SIF_DISABLENOSCROLL, so setting the range this way leaves the arrows'
        // state alone.
        SCROLLINFO si{sizeof si, SIF_RANGE, static_cast<int>(wp), static_cast<int>(lp), 0, 0, 0};
        set_info(h, b, msg == SBM_SETRANGEREDRAW, &si);
        return previous;
    }
    case SBM_GETRANGE:
        // Either pointer may be null, and that end is then skipped.
        if (auto* lo = reinterpret_cast<LPINT>(wp))
            *lo = b.info.min;
        if (auto* hi = reinterpret_cast<LPINT>(lp))
            *hi = b.info.max;
        return 0;
    case SBM_ENABLE_ARROWS: {
        // Keeps just the two arrow bits. The answer is TRUE only when they change, so a repeated
        // call neither repaints nor reports a change.
        const UINT arrows = static_cast<UINT>(wp) & ESB_DISABLE_BOTH;
        if (arrows == b.info.disabled)
            return FALSE;
        b.info.disabled = arrows;
        repaint(h);
        return TRUE;
    }
    case SBM_SETSCROLLINFO:
        return set_info(h, b, static_cast<BOOL>(wp), reinterpret_cast<const SCROLLINFO*>(lp));
    case SBM_GETSCROLLINFO:
        return get_info(h, b, reinterpret_cast<SCROLLINFO*>(lp));
    case SBM_GETSCROLLBARINFO:
        return bar_info(h, b, reinterpret_cast<SCROLLBARINFO*>(lp));
    default:
        return DefWindowProcW(h, msg, wp, lp);
    }
}

} // namespace

void register_scrollbar() {
    // The redraw styles repaint the whole bar on a new size, because the thumb's place and length
    // depend on it.
    register_class(kClass, scrollbar_proc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

} // namespace kestrel::user::controls
