// Moving and sizing with the mouse, and pressing the caption buttons. The
// system does this without a loop of its own: while a track is on, mouse
// input goes here instead of becoming messages, so the program's own loop
// keeps running.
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

void end_track(bool commit, POINT pt) {
    TrackState t = *us().tracking;
    us().tracking.reset();
    ReleaseCapture();
    Window* w = find_window(t.hwnd);
    if (!w)
        return;
    if (is_button(t.hit)) {
        redraw_frame(*w);
        if (!commit || hit_at(*w, pt) != t.hit)
            return;
        WPARAM cmd = t.hit == HTCLOSE           ? SC_CLOSE
                     : t.hit == HTMINBUTTON     ? SC_MINIMIZE
                     : (w->style & WS_MAXIMIZE) ? SC_RESTORE
                                                : SC_MAXIMIZE;
        send(t.hwnd, WM_SYSCOMMAND, cmd, MAKELPARAM(pt.x, pt.y));
        return;
    }
    send(t.hwnd, WM_EXITSIZEMOVE, 0, 0);
}

} // namespace

void begin_nc_track(Window& w, int hit, POINT pt) {
    if (us().tracking)
        return;
    // A button that is already up by the time the command arrives (the
    // command came from the keyboard or a program) starts nothing.
    if (!(us().async_state[VK_LBUTTON] & 0x80))
        return;
    TrackState t;
    t.hwnd = w.handle;
    t.hit = hit;
    t.start = pt;
    t.start_rect = w.window;
    if (is_button(hit)) {
        t.pressed_button = hit;
        t.over_button = true;
    }
    us().tracking = t;
    SetCapture(w.handle);
    if (is_button(hit)) {
        redraw_frame(w);
        return;
    }
    send(w.handle, WM_ENTERSIZEMOVE, 0, 0);
}

bool track_input(const RawInput& in) {
    if (!us().tracking)
        return false;
    TrackState& t = *us().tracking;
    Window* w = find_window(t.hwnd);
    if (!w) {
        us().tracking.reset();
        return false;
    }
    if (in.kind == RawInputKind::MouseUp && in.button == MouseButton::Left) {
        end_track(true, in.pt);
        return true;
    }
    if (in.kind != RawInputKind::MouseMove)
        return in.kind == RawInputKind::MouseDown || in.kind == RawInputKind::MouseUp;
    if (is_button(t.hit)) {
        bool over = hit_at(*w, in.pt) == t.hit;
        if (over != t.over_button) {
            if (us().tracking)
                us().tracking->over_button = over;
            redraw_frame(*w);
        }
        return true;
    }
    MINMAXINFO mmi = minmax_info(*w);
    if (!find_window(t.hwnd) || !us().tracking)
        return true;
    RECT r = tracked_rect(t, in.pt, mmi);
    // Rectangles travel in screen coordinates for top-level windows and in
    // the parent's client coordinates for children, as stored.
    if (t.hit == HTCAPTION)
        send(t.hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
    else
        send(t.hwnd, WM_SIZING, sizing_edge(t.hit), reinterpret_cast<LPARAM>(&r));
    if (!(w = find_window(t.hwnd)))
        return true;
    SetWindowPos(t.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | (t.hit == HTCAPTION ? SWP_NOSIZE : 0));
    return true;
}

} // namespace kestrel::user
