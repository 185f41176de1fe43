// The scroll bars of every window (WS_HSCROLL, WS_VSCROLL) in the non-client
// area, and the scroll-bar API, which hands SB_CTL on to the SCROLLBAR
// control. A bar shows and hides with its range, the client area shrinking
// or growing with it; a press on it is tracked as the control's is.
#include "platform/user/wm.h"

#include <win32/winerror.h>

#include <climits>

namespace kestrel::user {

namespace {

// Each window holds the state of two bars in w.scroll, while its style bits say whether they are
// shown. The setters for position and range meet in set_info, which stores the values and, through
// set_shown, shows or hides the bar and resizes the client area. A mouse press starts the single
// track in user_state().scroll_track; moves, the release and timer ticks are turned into steps by
// the look functions, and apply sends those to the window as scroll messages. Handlers may end the
// track or destroy the window, so both are checked again along the way.
int bar_index(bool vertical) {
    return vertical ? SB_VERT : SB_HORZ;
}

DWORD style_bit(bool vertical) {
    return vertical ? WS_VSCROLL : WS_HSCROLL;
}

Window::OwnScrollBar& own(Window& w, bool vertical) {
    return w.scroll[static_cast<std::size_t>(bar_index(vertical))];
}

// A bar counts as present once a setter has touched it, even while hidden, or when the style bit
// shows it.
bool has_bar(const Window& w, bool vertical) {
    return w.scroll[static_cast<std::size_t>(bar_index(vertical))].exists ||
           (w.style & style_bit(vertical));
}

// The bar's rectangle in screen coordinates (empty when hidden).
RECT bar_rect(const Window& w, bool vertical) {
    look::NcLayout l = window_layout(w);
    RECT r = vertical ? l.vscroll : l.hscroll;
    // The layout gives rectangles relative to the window, so its screen origin is added: a bar at
    // x 183 in a window at x 100 lands at 283.
    offset_rect(r, l.window.left, l.window.top);
    return r;
}

// Calls nc_paint directly, so the window gets no WM_NCPAINT for this, and the whole frame is
// drawn, not just the bar.
void repaint_frame(Window& w) {
    if (really_visible(w))
        nc_paint(w, nullptr);
}

// Shows or hides bars by their style bits; the client area is worked out
// again, and the window hears WM_SIZE when it changed.
void set_shown(Window& w, DWORD bits, bool show) {
    DWORD style = show ? (w.style | bits) : (w.style & ~bits);
    if (style == w.style)
        return;
    HWND h = w.handle;
    // Copied before SetWindowPos, which sends messages and replaces the client rectangle; after it
    // the window is reached only through its handle.
    const RECT before = w.client;
    w.style = style;
    // With moving and sizing ruled out, SWP_FRAMECHANGED is what makes the client area be worked
    // out again for the new style.
    SetWindowPos(h, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Window* now = lookup_window(h);
    if (!now)
        return;
    const int cx = now->client.right - now->client.left, cy = now->client.bottom - now->client.top;
    // Only the size is compared. A client area going from 200 to 183 wide as a bar 17 wide appears
    // sends WM_SIZE with 183; one that merely moved sends nothing.
    if (cx != before.right - before.left || cy != before.bottom - before.top)
        send(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cx, cy));
}

// Accepts the shorter form of SCROLLINFO too, which lacks the final nTrackPos: 24 bytes instead of
// 28.
bool valid_info_size(UINT size) {
    return size == sizeof(SCROLLINFO) || size == sizeof(SCROLLINFO) - sizeof(int);
}

constexpr UINT kKnownMasks = SIF_ALL | SIF_DISABLENOSCROLL;

int set_info(Window& w, bool vertical, const SCROLLINFO& si, bool redraw) {
    Window::OwnScrollBar& sb = own(w, vertical);
    sb.exists = true;
    const int pos = look::apply_scroll_info(sb.bar, si);
    // A new position alone cannot change whether the bar is needed, so showing and disabling are
    // considered only for a new range or page.
    if (!(si.fMask & (SIF_RANGE | SIF_PAGE))) {
        if (redraw)
            repaint_frame(w);
        return pos;
    }
    bool show = true;
    if (look::scrollable(sb.bar)) {
        // auto_disabled marks a bar that was disabled further down for lack of anything to scroll.
        // Only that kind is enabled again here; a bar disabled through EnableScrollBar stays so.
        if (sb.auto_disabled) {
            sb.bar.disabled = ESB_ENABLE_BOTH;
            sb.auto_disabled = false;
        }
    } else if (si.fMask & SIF_DISABLENOSCROLL) {
        // With SIF_DISABLENOSCROLL a bar that has nothing to scroll stays visible but disabled;
        // without it the bar is hidden.
        sb.bar.disabled = ESB_DISABLE_BOTH;
        sb.auto_disabled = true;
    } else {
        show = false;
    }
    const DWORD before = w.style;
    HWND h = w.handle;
    set_shown(w, style_bit(vertical), show);
    Window* now = lookup_window(h);
    // A changed style has already gone through SetWindowPos with SWP_FRAMECHANGED. The repaint
    // here, and with it the redraw argument, matters only when the style stayed the same.
    if (now && now->style == before && redraw)
        repaint_frame(*now);
    return pos;
}

// The window of a call about its own SB_HORZ or SB_VERT bar; nullptr, with
// the error set, for a bad window or another bar.
Window* window_of_bar(HWND h, int bar) {
    Window* w = checked_window(h);
    if (w && bar != SB_HORZ && bar != SB_VERT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return w;
}

LRESULT send_control(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    return SendMessageW(h, msg, wp, lp);
}

// --- Tracking -------------------------------------------------------------------------

void CALLBACK scroll_timer_proc(HWND, UINT, UINT_PTR id, DWORD);

// Safe to call with no timer running: 0 stands for none, and the field is put back to 0 so that a
// late tick no longer matches.
void stop_timer(OwnScrollTrack& t) {
    if (t.timer)
        KillTimer(nullptr, t.timer);
    t.timer = 0;
}

void end_scroll_track() {
    if (!user_state().scroll_track)
        return;
    stop_timer(*user_state().scroll_track);
    HWND h = user_state().scroll_track->hwnd;
    // The track goes before the capture is released, because ReleaseCapture notifies the window
    // and code run from there must find no track. Capture that has meanwhile passed to another
    // window is left alone.
    user_state().scroll_track.reset();
    if (user_state().capture == h)
        ReleaseCapture();
}

// Carries out a step: the codes go to the window as WM_HSCROLL/WM_VSCROLL
// with lParam 0. Any of them may end the track or destroy the window.
void apply(const look::ScrollStep& step) {
    if (!user_state().scroll_track)
        return;
    // Copied because the track may be gone after the first message, while the remaining codes
    // still need the window and the direction.
    const HWND h = user_state().scroll_track->hwnd;
    const bool vertical = user_state().scroll_track->vertical;
    // A negative timer value leaves the running timer as it is, 0 stops it, and a positive one
    // replaces it with a timer of that many milliseconds.
    if (step.timer >= 0) {
        stop_timer(*user_state().scroll_track);
        if (step.timer > 0)
            user_state().scroll_track->timer =
                SetTimer(nullptr, 0, static_cast<UINT>(step.timer), scroll_timer_proc);
    }
    if (step.redraw)
        if (Window* w = lookup_window(h))
            repaint_frame(*w);
    for (int i = 0; i < step.count; ++i) {
        // Only the window is tested, not the track, so the remaining codes still go out when a
        // handler has ended the tracking.
        if (!lookup_window(h))
            break;
        const auto& c = step.codes[i];
        // The message has room for just 16 bits of the position: 70000 arrives as 4464. A handler
        // gets the full value from GetScrollInfo with SIF_TRACKPOS.
        send(h, vertical ? WM_VSCROLL : WM_HSCROLL,
             MAKEWPARAM(c.code, static_cast<WORD>(c.pos & 0xffff)), 0);
    }
    // The window answered the codes, maybe with a new position.
    if (Window* w = lookup_window(h))
        repaint_frame(*w);
}

void CALLBACK scroll_timer_proc(HWND, UINT, UINT_PTR id, DWORD) {
    auto& t = user_state().scroll_track;
    // A tick may still arrive after its timer was stopped or replaced; its id then differs from
    // the current one and it is ignored.
    if (!t || t->timer != id)
        return;
    Window* w = lookup_window(t->hwnd);
    if (!w) {
        end_scroll_track();
        return;
    }
    apply(look::scroll_timer(t->track, bar_rect(*w, t->vertical), t->vertical,
                             own(*w, t->vertical).bar));
}

} // namespace

look::NcLayout window_layout(const Window& w) {
    int menu = ncl_menu_height(w);
    return look::nc_layout(window_rect_screen(w), w.style, w.exstyle, menu > 0,
                           menu ? menu : look::kMenuBar);
}

// Only the bar being tracked is drawn with its track state; the others get an empty track and so
// look untouched.
look::NcScrollBar own_scroll_shown(const Window& w, bool vertical) {
    const look::NcScrollBar& bar = w.scroll[static_cast<std::size_t>(bar_index(vertical))].bar;
    const auto& t = user_state().scroll_track;
    if (t && t->hwnd == w.handle && t->vertical == vertical)
        return look::scroll_shown(t->track, bar);
    return look::scroll_shown(look::ScrollTrack{}, bar);
}

void begin_scroll_track(Window& w, bool vertical, POINT pt) {
    // Nothing starts while another track or button tracking runs, nor when the left button is
    // already up by now, since the release that should end the track would have passed.
    if (user_state().scroll_track || user_state().tracking ||
        !(user_state().async_state[VK_LBUTTON] & 0x80))
        return;
    OwnScrollTrack t;
    t.hwnd = w.handle;
    t.vertical = vertical;
    look::ScrollStep step =
        look::scroll_press(t.track, bar_rect(w, vertical), vertical, own(w, vertical).bar, pt);
    // The track is still local here, so a press that hit no part leaves no trace behind.
    if (!t.track.part)
        return;
    // The track must be stored before apply, which returns at once without one and keeps the timer
    // in it.
    user_state().scroll_track = t;
    SetCapture(w.handle);
    apply(step);
}

void cancel_scroll_track(HWND h) {
    if (user_state().scroll_track && user_state().scroll_track->hwnd == h)
        end_scroll_track();
}

// Returns true when the input was used up by the track, and false when the caller should handle it
// as usual.
bool scroll_track_input(const RawInput& in) {
    auto& t = user_state().scroll_track;
    if (!t)
        return false;
    Window* w = lookup_window(t->hwnd);
    if (!w) {
        end_scroll_track();
        return false;
    }
    switch (in.kind) {
    case RawInputKind::MouseMove:
        apply(look::scroll_move(t->track, bar_rect(*w, t->vertical), t->vertical,
                                own(*w, t->vertical).bar, in.pt));
        return true;
    case RawInputKind::MouseUp:
        if (in.button == MouseButton::Left) {
            look::ScrollStep step = look::scroll_release(t->track);
            // The step is applied while the track still exists, as apply reads the window from it.
            // A handler may already have ended it, which end_scroll_track tolerates.
            apply(step);
            end_scroll_track();
        }
        return true;
    // Presses of any button, and releases of buttons other than the left, are swallowed so that
    // they reach no window during the track.
    case RawInputKind::MouseDown:
        return true;
    default:
        return false;
    }
}

} // namespace kestrel::user

using namespace kestrel;
using namespace kestrel::user;

int WINAPI SetScrollInfo(HWND h, int bar, LPCSCROLLINFO si, BOOL redraw) {
    if (!kernel::gui_thread_check("SetScrollInfo"))
        return 0;
    if (!si || !valid_info_size(si->cbSize) || (si->fMask & ~kKnownMasks)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // For SB_CTL the handle is that of the control itself. The structure has been checked by now,
    // so the control receives only a known size and mask.
    if (bar == SB_CTL)
        return static_cast<int>(
            send_control(h, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(si)));
    Window* w = window_of_bar(h, bar);
    if (!w)
        return 0;
    return set_info(*w, bar == SB_VERT, *si, redraw);
}

BOOL WINAPI GetScrollInfo(HWND h, int bar, LPSCROLLINFO si) {
    if (!kernel::gui_thread_check("GetScrollInfo"))
        return FALSE;
    if (!si || !valid_info_size(si->cbSize) || (si->fMask & ~kKnownMasks)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (bar == SB_CTL)
        return static_cast<BOOL>(
            send_control(h, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(si)));
    Window* w = window_of_bar(h, bar);
    if (!w)
        return FALSE;
    const bool vertical = bar == SB_VERT;
    // A hidden bar still answers with its stored values; the call fails only for one that was
    // never set up or shown.
    if (!has_bar(*w, vertical)) {
        SetLastError(ERROR_NO_SCROLLBARS);
        return FALSE;
    }
    const look::NcScrollBar& s = own(*w, vertical).bar;
    if (si->fMask & SIF_RANGE) {
        si->nMin = s.min;
        si->nMax = s.max;
    }
    if (si->fMask & SIF_PAGE)
        si->nPage = static_cast<UINT>(s.page);
    if (si->fMask & SIF_POS)
        si->nPos = s.pos;
    // The shorter structure ends before nTrackPos, so writing it would run past the caller's
    // memory.
    if ((si->fMask & SIF_TRACKPOS) && si->cbSize == sizeof(SCROLLINFO)) {
        const auto& t = user_state().scroll_track;
        // Only a drag of this bar's thumb has a track position of its own; otherwise the current
        // position is given.
        const bool dragging = t && t->hwnd == h && t->vertical == vertical &&
                              t->track.part == look::kScrollPressedThumb;
        si->nTrackPos = dragging ? t->track.track : s.pos;
    }
    return TRUE;
}

int WINAPI SetScrollPos(HWND h, int bar, int pos, BOOL redraw) {
    if (!kernel::gui_thread_check("SetScrollPos"))
        return 0;
    if (bar == SB_CTL)
        return static_cast<int>(send_control(h, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
    Window* w = window_of_bar(h, bar);
    if (!w)
        return 0;
    // Read first because set_info overwrites it, and the caller is owed the old position.
    const int previous = own(*w, bar == SB_VERT).bar.pos;
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
    set_info(*w, bar == SB_VERT, si, redraw);
    return previous;
}

int WINAPI GetScrollPos(HWND h, int bar) {
    if (!kernel::gui_thread_check("GetScrollPos"))
        return 0;
    if (bar == SB_CTL)
        return static_cast<int>(send_control(h, SBM_GETPOS, 0, 0));
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
    // 0 is returned for a failure and for a position of 0 alike.
    return GetScrollInfo(h, bar, &si) ? si.nPos : 0;
}

BOOL WINAPI SetScrollRange(HWND h, int bar, int lo, int hi, BOOL redraw) {
    if (!kernel::gui_thread_check("SetScrollRange"))
        return FALSE;
    // Worked out in 64 bits because the difference may not fit an int: from -2000000000 to
    // 2000000000 is 4000000000, above the limit of 2147483647, and is refused.
    if (static_cast<long long>(hi) - lo > INT_MAX) {
        SetLastError(ERROR_INVALID_SCROLLBAR_RANGE);
        return FALSE;
    }
    if (bar == SB_CTL) {
        send_control(h, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(lo), hi);
        // The message's result does not tell success, so the existence of the window answers
        // instead.
        return IsWindow(h);
    }
    Window* w = window_of_bar(h, bar);
    if (!w)
        return FALSE;
    SCROLLINFO si{sizeof si, SIF_RANGE, lo, hi, 0, 0, 0};
    // A new range makes set_info decide again whether the bar shows, so this call can change the
    // client area and send WM_SIZE.
    set_info(*w, bar == SB_VERT, si, redraw);
    return TRUE;
}

BOOL WINAPI GetScrollRange(HWND h, int bar, LPINT lo, LPINT hi) {
    if (!kernel::gui_thread_check("GetScrollRange"))
        return FALSE;
    if (!lo || !hi) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lo = *hi = 0;
    if (bar == SB_CTL) {
        send_control(h, SBM_GETRANGE, reinterpret_cast<WPARAM>(lo), reinterpret_cast<LPARAM>(hi));
        return TRUE;
    }
    // Tested separately so that a bad handle fails, while a window that merely has no such bar
    // succeeds with 0 and 0.
    if (!checked_window(h))
        return FALSE;
    // A window without the bar answers an empty range.
    SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
    if (GetScrollInfo(h, bar, &si)) {
        *lo = si.nMin;
        *hi = si.nMax;
    }
    return TRUE;
}

BOOL WINAPI ShowScrollBar(HWND h, int bar, BOOL show) {
    if (!kernel::gui_thread_check("ShowScrollBar"))
        return FALSE;
    if (bar == SB_CTL)
        return IsWindow(h) && (ShowWindow(h, show ? SW_SHOW : SW_HIDE), TRUE);
    Window* w = checked_window(h);
    if (!w)
        return FALSE;
    DWORD bits = bar == SB_HORZ   ? WS_HSCROLL
                 : bar == SB_VERT ? WS_VSCROLL
                 : bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL)
                                  : 0;
    if (!bits) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Set even when hiding, so that the values can be read afterwards by GetScrollInfo.
    if (bits & WS_HSCROLL)
        own(*w, false).exists = true;
    if (bits & WS_VSCROLL)
        own(*w, true).exists = true;
    // Both bits of SB_BOTH go in one call, so the client area is worked out once and the window
    // hears at most one WM_SIZE from here.
    set_shown(*w, bits, show != FALSE);
    return TRUE;
}

BOOL WINAPI EnableScrollBar(HWND h, UINT bar, UINT arrows) {
    if (!kernel::gui_thread_check("EnableScrollBar"))
        return FALSE;
    if (arrows > ESB_DISABLE_BOTH) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (bar == SB_CTL)
        return static_cast<BOOL>(send_control(h, SBM_ENABLE_ARROWS, arrows, 0));
    Window* w = checked_window(h);
    if (!w)
        return FALSE;
    if (bar > SB_BOTH || bar == SB_CTL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool changed = false;
    for (bool vertical : {false, true}) {
        if (bar != SB_BOTH && static_cast<int>(bar) != bar_index(vertical))
            continue;
        Window::OwnScrollBar& sb = own(*w, vertical);
        sb.exists = true;
        // The caller's choice now replaces the automatic one: after ESB_DISABLE_BOTH here, a later
        // range with room to scroll does not enable the bar again.
        sb.auto_disabled = false;
        if (sb.bar.disabled != arrows) {
            sb.bar.disabled = arrows;
            changed = true;
        }
    }
    // A bar already in the state asked for answers FALSE, as documented.
    if (changed)
        repaint_frame(*w);
    return changed;
}

BOOL WINAPI GetScrollBarInfo(HWND h, LONG object, PSCROLLBARINFO info) {
    if (!kernel::gui_thread_check("GetScrollBarInfo"))
        return FALSE;
    if (!info || info->cbSize != sizeof(SCROLLBARINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (object == OBJID_CLIENT)
        return static_cast<BOOL>(
            send_control(h, SBM_GETSCROLLBARINFO, 0, reinterpret_cast<LPARAM>(info)));
    // Any other object becomes -1, which window_of_bar turns down with ERROR_INVALID_PARAMETER.
    const int bar = object == OBJID_VSCROLL ? SB_VERT : object == OBJID_HSCROLL ? SB_HORZ : -1;
    Window* w = window_of_bar(h, bar);
    if (!w)
        return FALSE;
    const bool vertical = bar == SB_VERT;
    look::scrollbar_info(*info, bar_rect(*w, vertical), vertical, own_scroll_shown(*w, vertical));
    // A bar without its style bit is still reported on, with the invisible state added to the
    // entry for the bar as a whole.
    if (!(w->style & style_bit(vertical)))
        info->rgstate[0] |= STATE_SYSTEM_INVISIBLE;
    return TRUE;
}
