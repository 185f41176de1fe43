// Moving and sizing with the mouse or the keyboard, and pressing the caption
// buttons. The system does this without a loop of its own: while a track is
// on, mouse input (and keys) go here instead of becoming messages, so the
// program's own loop keeps running.
#include "platform/user/hooks.h"
#include "platform/user/look/nonclient.h"
#include "platform/user/wm.h"

#include <algorithm>

namespace kestrel::user {

namespace {

bool is_button(int hit) {
    return hit == HTCLOSE || hit == HTMINBUTTON || hit == HTMAXBUTTON || hit == HTHELP;
}

int hit_at(Window& w, POINT pt) {
    return static_cast<int>(
        static_cast<short>(send(w.handle, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y))));
}

void redraw_frame(Window& w) {
    if (really_visible(w))
        nc_paint(w, nullptr);
}

// The sizing edge of a WMSZ_* code, for WM_SIZING.
WPARAM sizing_edge(int hit) {
    switch (hit) {
    case HTLEFT:
        return WMSZ_LEFT;
    case HTRIGHT:
        return WMSZ_RIGHT;
    case HTTOP:
        return WMSZ_TOP;
    case HTTOPLEFT:
        return WMSZ_TOPLEFT;
    case HTTOPRIGHT:
        return WMSZ_TOPRIGHT;
    case HTBOTTOM:
        return WMSZ_BOTTOM;
    case HTBOTTOMLEFT:
        return WMSZ_BOTTOMLEFT;
    default:
        return WMSZ_BOTTOMRIGHT;
    }
}

RECT tracked_rect(const TrackState& t, POINT pt, const MINMAXINFO& mmi) {
    RECT r = t.start_rect;
    int dx = pt.x - t.start.x, dy = pt.y - t.start.y;
    if (t.hit == HTCAPTION) {
        offset_rect(r, dx, dy);
        return r;
    }
    bool left = t.hit == HTLEFT || t.hit == HTTOPLEFT || t.hit == HTBOTTOMLEFT;
    bool right = t.hit == HTRIGHT || t.hit == HTTOPRIGHT || t.hit == HTBOTTOMRIGHT;
    bool top = t.hit == HTTOP || t.hit == HTTOPLEFT || t.hit == HTTOPRIGHT;
    bool bottom = t.hit == HTBOTTOM || t.hit == HTBOTTOMLEFT || t.hit == HTBOTTOMRIGHT;
    auto clamp_w = [&](int w) {
        return std::clamp<int>(w, mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x);
    };
    auto clamp_h = [&](int h) {
        return std::clamp<int>(h, mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y);
    };
    if (left)
        r.left = r.right - clamp_w(r.right - (r.left + dx));
    if (right)
        r.right = r.left + clamp_w(r.right + dx - r.left);
    if (top)
        r.top = r.bottom - clamp_h(r.bottom - (r.top + dy));
    if (bottom)
        r.bottom = r.top + clamp_h(r.bottom + dy - r.top);
    return r;
}

// How far one arrow key moves the tracking point.
constexpr int kKeyStep = 8;

// The size edge an arrow adds to the one chosen so far: left or right, top or
// bottom, or a corner once both axes are chosen.
int edge_with_arrow(int hit, UINT vk) {
    const bool horizontal = vk == VK_LEFT || vk == VK_RIGHT;
    const bool has_x = hit == HTLEFT || hit == HTRIGHT || hit == HTTOPLEFT || hit == HTTOPRIGHT ||
                       hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT;
    const bool has_y = hit == HTTOP || hit == HTBOTTOM || hit == HTTOPLEFT || hit == HTTOPRIGHT ||
                       hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT;
    if ((horizontal && has_x) || (!horizontal && has_y))
        return hit;
    const bool left =
        horizontal ? vk == VK_LEFT : (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT);
    const bool top =
        horizontal ? (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT) : vk == VK_UP;
    const bool x = horizontal || has_x;
    const bool y = !horizontal || has_y;
    if (x && y)
        return top ? (left ? HTTOPLEFT : HTTOPRIGHT) : (left ? HTBOTTOMLEFT : HTBOTTOMRIGHT);
    if (x)
        return left ? HTLEFT : HTRIGHT;
    return top ? HTTOP : HTBOTTOM;
}

// Moves or sizes the window for the tracking point, telling it first.
void follow(Window& w, TrackState& t, POINT pt) {
    t.at = pt;
    if (!t.hit)
        return; // a keyboard size with no edge chosen yet
    const HWND h = t.hwnd;
    const TrackState now = t; // the messages below may end the track
    MINMAXINFO mmi = minmax_info(w);
    if (!lookup_window(h) || !user_state().tracking)
        return;
    RECT r = tracked_rect(now, pt, mmi);
    // Rectangles travel in screen coordinates for top-level windows and in
    // the parent's client coordinates for children, as stored.
    if (now.hit == HTCAPTION)
        send(h, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
    else
        send(h, WM_SIZING, sizing_edge(now.hit), reinterpret_cast<LPARAM>(&r));
    if (!lookup_window(h))
        return;
    SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | (now.hit == HTCAPTION ? SWP_NOSIZE : 0));
}

void end_track(bool commit, POINT pt) {
    TrackState t = *user_state().tracking;
    user_state().tracking.reset();
    ReleaseCapture();
    Window* w = lookup_window(t.hwnd);
    if (!w)
        return;
    if (is_button(t.hit)) {
        redraw_frame(*w);
        if (!commit || hit_at(*w, pt) != t.hit)
            return;
        // The minimise button of a minimised window is its restore button.
        const bool iconic = w->style & WS_MINIMIZE;
        WPARAM cmd = t.hit == HTCLOSE           ? SC_CLOSE
                     : t.hit == HTMINBUTTON     ? (iconic ? SC_RESTORE : SC_MINIMIZE)
                     : (w->style & WS_MAXIMIZE) ? SC_RESTORE
                                                : SC_MAXIMIZE;
        send(t.hwnd, WM_SYSCOMMAND, cmd, MAKELPARAM(pt.x, pt.y));
        return;
    }
    if (commit && hooked(WH_CBT)) {
        // The move or size is asked about as it ends; a hook that says no
        // puts the window back.
        RECT r = w->window;
        if (call_hooks(WH_CBT, HCBT_MOVESIZE, reinterpret_cast<WPARAM>(t.hwnd),
                       reinterpret_cast<LPARAM>(&r)))
            commit = false;
        if (!lookup_window(t.hwnd))
            return;
    }
    if (!commit)
        SetWindowPos(t.hwnd, nullptr, t.before.left, t.before.top, t.before.right - t.before.left,
                     t.before.bottom - t.before.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (lookup_window(t.hwnd))
        send(t.hwnd, WM_EXITSIZEMOVE, 0, 0);
}

} // namespace

void begin_nc_track(Window& w, int hit, POINT pt) {
    if (user_state().tracking)
        return;
    TrackState t;
    t.hwnd = w.handle;
    t.hit = hit;
    t.start = pt;
    t.start_rect = w.window;
    t.before = w.window;
    if (!(user_state().async_state[VK_LBUTTON] & 0x80)) {
        // The button is up by the time the command arrives: it came from
        // the keyboard or a program. A caption button then does nothing; a
        // move or size is tracked from the keyboard, from the middle of the
        // window, a size with no edge until an arrow picks one.
        if (is_button(hit))
            return;
        const RECT r = window_rect_screen(w);
        t.keyboard = true;
        t.start = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        if (hit != HTCAPTION)
            t.hit = 0;
    }
    t.at = t.start;
    if (is_button(hit)) {
        t.pressed_button = hit;
        t.over_button = true;
    }
    user_state().tracking = t;
    SetCapture(w.handle);
    if (t.keyboard)
        SetCursorPos(t.start.x, t.start.y);
    if (is_button(hit)) {
        redraw_frame(w);
        return;
    }
    send(w.handle, WM_ENTERSIZEMOVE, 0, 0);
}

bool track_input(const RawInput& in) {
    if (scroll_track_input(in))
        return true;
    if (!user_state().tracking)
        return false;
    TrackState& t = *user_state().tracking;
    Window* w = lookup_window(t.hwnd);
    if (!w) {
        user_state().tracking.reset();
        return false;
    }
    // A keyboard track ends with a click of either button.
    if (t.keyboard && in.kind == RawInputKind::MouseDown) {
        end_track(true, in.pt);
        return true;
    }
    if (in.kind == RawInputKind::MouseUp && in.button == MouseButton::Left) {
        if (!t.keyboard)
            end_track(true, in.pt);
        return true;
    }
    if (in.kind != RawInputKind::MouseMove)
        return in.kind == RawInputKind::MouseDown || in.kind == RawInputKind::MouseUp;
    if (is_button(t.hit)) {
        bool over = hit_at(*w, in.pt) == t.hit;
        if (over != t.over_button) {
            if (user_state().tracking)
                user_state().tracking->over_button = over;
            redraw_frame(*w);
        }
        return true;
    }
    follow(*w, t, in.pt);
    return true;
}

bool track_key(const RawInput& in) {
    if (!user_state().tracking || is_button(user_state().tracking->hit))
        return false;
    TrackState& t = *user_state().tracking;
    Window* w = lookup_window(t.hwnd);
    if (!w) {
        user_state().tracking.reset();
        return false;
    }
    if (in.kind != RawInputKind::KeyDown)
        return true; // key ups and the rest are swallowed while tracking
    switch (in.vk) {
    case VK_RETURN:
        end_track(true, t.at);
        return true;
    case VK_ESCAPE:
        end_track(false, t.at);
        return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
        if (!t.keyboard)
            return true;
        if (t.hit != HTCAPTION) {
            const int edge = edge_with_arrow(t.hit, in.vk);
            if (edge != t.hit) {
                // A newly chosen edge starts from where the window is now.
                t.hit = edge;
                t.start = t.at;
                t.start_rect = w->window;
                return true;
            }
        }
        // The cursor goes along, and its move moves the window, so the
        // keys and the mouse share one tracking point.
        POINT pt = t.at;
        pt.x += in.vk == VK_LEFT ? -kKeyStep : in.vk == VK_RIGHT ? kKeyStep : 0;
        pt.y += in.vk == VK_UP ? -kKeyStep : in.vk == VK_DOWN ? kKeyStep : 0;
        t.at = pt;
        SetCursorPos(pt.x, pt.y);
        return true;
    }
    default:
        return true;
    }
}

} // namespace kestrel::user
