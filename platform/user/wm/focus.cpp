// Keyboard focus, activation and what happens to them when windows go.
#include "platform/user/wm.h"

#include <win32/winerror.h>

namespace kestrel::user {

namespace {

bool inside(HWND h, HWND root) {
    for (Window* w = find_window(h); w; w = find_window(w->parent)) {
        if (w->handle == root)
            return true;
        if (is_desktop(*w))
            return false;
    }
    return false;
}

bool can_activate(const Window& w) {
    return is_top_level(w) && (w.style & WS_VISIBLE) && !(w.style & WS_DISABLED) && !w.destroying &&
           !(w.exstyle & WS_EX_NOACTIVATE);
}

// The window that takes over when the active one goes: its owner when it
// can, else the topmost window that can.
HWND next_active(const Window& gone) {
    if (Window* o = find_window(gone.owner); o && can_activate(*o))
        return o->handle;
    for (HWND c : find_window(us().desktop)->children) {
        Window* cw = find_window(c);
        if (cw && cw != &gone && can_activate(*cw))
            return c;
    }
    return nullptr;
}

void send_activate_app(bool active, HWND except) {
    for (HWND c : std::vector<HWND>(find_window(us().desktop)->children))
        if (c != except && find_window(c))
            send(c, WM_ACTIVATEAPP, active, 0);
}

} // namespace

void set_focus_internal(HWND h) {
    HWND old = us().focus;
    if (old == h)
        return;
    if (old && find_window(old)) {
        send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
        // The handler moved the focus itself; that stands.
        if (us().focus != old)
            return;
    }
    if (h && !find_window(h))
        h = nullptr;
    us().focus = h;
    if (h) {
        if (Window* top = find_window(h) ? top_level_of(*find_window(h)) : nullptr)
            top->saved_focus = h;
        send(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old && find_window(old) ? old : nullptr), 0);
    }
}

void activate_window(HWND h, int how) {
    HWND old = us().active;
    if (old == h) {
        if (h && !us().app_active) {
            us().app_active = true;
            send_activate_app(true, nullptr);
        }
        return;
    }
    Window* nw = h ? find_window(h) : nullptr;
    if (h && !nw)
        return;
    if (old && find_window(old)) {
        Window* ow = find_window(old);
        ow->active_frame = false;
        send(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(h));
        if (find_window(old))
            send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, (ow->style & WS_MINIMIZE) != 0),
                 reinterpret_cast<LPARAM>(h));
    }
    us().active = h;
    us().foreground = h;
    if (!h) {
        if (us().app_active) {
            us().app_active = false;
            send_activate_app(false, nullptr);
        }
        set_focus_internal(nullptr);
        return;
    }
    // The active window comes to the top of its siblings.
    Window* desk = find_window(us().desktop);
    if (!desk->children.empty() && desk->children.front() != h)
        set_window_pos(*nw, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (!find_window(h) || us().active != h)
        return;
    if (!us().app_active) {
        us().app_active = true;
        send_activate_app(true, nullptr);
    }
    if (!(nw = find_window(h)) || us().active != h)
        return;
    nw->active_frame = true;
    send(h, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(old));
    if ((nw = find_window(h)) && us().active == h)
        send(h, WM_ACTIVATE, MAKEWPARAM(how, (nw->style & WS_MINIMIZE) != 0),
             reinterpret_cast<LPARAM>(old && find_window(old) ? old : nullptr));
    // A focus left in another top-level window goes; DefWindowProc's
    // WM_ACTIVATE has given the focus to this one unless a handler did.
    if (us().active == h && us().focus && !inside(us().focus, h))
        set_focus_internal(nullptr);
}

void window_gone(Window& w) {
    HWND h = w.handle;
    if (us().capture && inside(us().capture, h))
        ReleaseCapture();
    if (us().track_leave.hwnd && inside(us().track_leave.hwnd, h))
        us().track_leave = MouseTrack{};
    if (us().mouse_window && inside(us().mouse_window, h))
        us().mouse_window = nullptr;
    if (us().focus && inside(us().focus, h)) {
        Window* parent = find_window(w.parent);
        HWND to = nullptr;
        if (!is_top_level(w) && parent && !parent->destroying && really_visible(*parent))
            to = parent->handle;
        set_focus_internal(to);
    }
    if (is_top_level(w) && us().active == h)
        activate_window(next_active(w), WA_ACTIVE);
    if (us().lock_update == h)
        us().lock_update = nullptr;
}

} // namespace kestrel::user

using namespace kestrel;
using namespace kestrel::user;

HWND WINAPI SetFocus(HWND h) {
    if (!kernel::gui_thread_check("SetFocus"))
        return nullptr;
    HWND old = us().focus;
    if (!h) {
        set_focus_internal(nullptr);
        return old;
    }
    Window* w = window_from(h);
    if (!w)
        return nullptr;
    if (w->style & WS_MINIMIZE) {
        // A minimised window takes the activation, not the keys.
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Window* top = top_level_of(*w);
    if (top && !is_desktop(*top) && us().active != top->handle) {
        activate_window(top->handle, WA_ACTIVE);
        if (!find_window(h))
            return nullptr;
    }
    set_focus_internal(h);
    return old && find_window(old) ? old : nullptr;
}

HWND WINAPI GetFocus() {
    if (!kernel::gui_thread_check("GetFocus"))
        return nullptr;
    return us().focus;
}

HWND WINAPI SetActiveWindow(HWND h) {
    if (!kernel::gui_thread_check("SetActiveWindow"))
        return nullptr;
    HWND old = us().active;
    if (h) {
        Window* w = window_from(h);
        if (!w)
            return nullptr;
        w = top_level_of(*w);
        h = w->handle;
        if (w->style & WS_DISABLED) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
    }
    activate_window(h, WA_ACTIVE);
    return old;
}

HWND WINAPI GetActiveWindow() {
    if (!kernel::gui_thread_check("GetActiveWindow"))
        return nullptr;
    return us().active;
}

BOOL WINAPI SetForegroundWindow(HWND h) {
    if (!kernel::gui_thread_check("SetForegroundWindow"))
        return FALSE;
    Window* w = window_from(h);
    if (!w)
        return FALSE;
    w = top_level_of(*w);
    activate_window(w->handle, WA_ACTIVE);
    return us().active == w->handle;
}

HWND WINAPI GetForegroundWindow() {
    if (!kernel::gui_thread_check("GetForegroundWindow"))
        return nullptr;
    return us().foreground;
}

HWND WINAPI GetLastActivePopup(HWND h) {
    if (!kernel::gui_thread_check("GetLastActivePopup"))
        return nullptr;
    Window* w = window_from(h);
    if (!w)
        return nullptr;
    if (us().active) {
        Window* a = find_window(us().active);
        if (a && a->owner == h)
            return a->handle;
    }
    return h;
}
