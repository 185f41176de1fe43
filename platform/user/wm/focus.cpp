// Keyboard focus, activation and what happens to them when windows go.
#include "platform/user/hooks.h"
#include "platform/user/wm.h"

#include <win32/winerror.h>

namespace kestrel::user {

namespace {

bool inside(HWND h, HWND root) {
    for (Window* w = lookup_window(h); w; w = lookup_window(w->parent)) {
        if (w->handle == root)
            return true;
        if (is_desktop(*w))
            return false;
    }
    return false;
}

// The test for windows picked automatically by next_active. SetActiveWindow and
// SetForegroundWindow do not apply it.
bool can_activate(const Window& w) {
    return is_top_level(w) && (w.style & WS_VISIBLE) && !(w.style & WS_DISABLED) && !w.destroying &&
           !(w.exstyle & WS_EX_NOACTIVATE);
}

// The window that takes over when the active one goes: its owner when it
// can, else the topmost window that can.
HWND next_active(const Window& gone) {
    if (Window* o = lookup_window(gone.owner); o && can_activate(*o))
        return o->handle;
    for (HWND c : lookup_window(user_state().desktop)->children) {
        Window* cw = lookup_window(c);
        if (cw && cw != &gone && can_activate(*cw))
            return c;
    }
    return nullptr;
}

void send_activate_app(bool active, HWND except) {
    for (HWND c : std::vector<HWND>(lookup_window(user_state().desktop)->children))
        if (c != except && lookup_window(c))
            send(c, WM_ACTIVATEAPP, active, 0);
}

} // namespace

void set_focus_internal(HWND h) {
    HWND old = user_state().focus;
    if (old == h)
        return;
    if (hooked(WH_CBT) && call_hooks(WH_CBT, HCBT_SETFOCUS, reinterpret_cast<WPARAM>(h),
                                     reinterpret_cast<LPARAM>(old)))
        return;
    if (user_state().focus != old)
        return; // the hook moved the focus itself
    if (old && lookup_window(old)) {
        send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
        // The handler moved the focus itself; that stands.
        if (user_state().focus != old)
            return;
    }
    if (h && !lookup_window(h))
        h = nullptr;
    user_state().focus = h;
    if (h) {
        if (Window* top = lookup_window(h) ? top_level_of(*lookup_window(h)) : nullptr)
            top->saved_focus = h;
        send(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old && lookup_window(old) ? old : nullptr),
             0);
    }
}

void activate_window(HWND h, int how) {
    HWND old = user_state().active;
    if (old == h) {
        if (h && !user_state().app_active) {
            user_state().app_active = true;
            send_activate_app(true, nullptr);
        }
        return;
    }
    Window* nw = h ? lookup_window(h) : nullptr;
    if (h && !nw)
        return;
    if (h && hooked(WH_CBT)) {
        CBTACTIVATESTRUCT why{how == WA_CLICKACTIVE, old};
        if (call_hooks(WH_CBT, HCBT_ACTIVATE, reinterpret_cast<WPARAM>(h),
                       reinterpret_cast<LPARAM>(&why)))
            return;
        if (!lookup_window(h))
            return;
    }
    if (old && lookup_window(old)) {
        Window* ow = lookup_window(old);
        ow->active_frame = false;
        send(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(h));
        if (lookup_window(old))
            send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, (ow->style & WS_MINIMIZE) != 0),
                 reinterpret_cast<LPARAM>(h));
    }
    user_state().active = h;
    user_state().foreground = h;
    if (!h) {
        if (user_state().app_active) {
            user_state().app_active = false;
            send_activate_app(false, nullptr);
        }
        set_focus_internal(nullptr);
        return;
    }
    // The active window comes to the top of its siblings.
    Window* desk = lookup_window(user_state().desktop);
    if (!desk->children.empty() && desk->children.front() != h)
        set_window_pos(*nw, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (!lookup_window(h) || user_state().active != h)
        return;
    if (!user_state().app_active) {
        user_state().app_active = true;
        send_activate_app(true, nullptr);
    }
    if (!(nw = lookup_window(h)) || user_state().active != h)
        return;
    nw->active_frame = true;
    send(h, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(old));
    if ((nw = lookup_window(h)) && user_state().active == h)
        send(h, WM_ACTIVATE, MAKEWPARAM(how, (nw->style & WS_MINIMIZE) != 0),
             reinterpret_cast<LPARAM>(old && lookup_window(old) ? old : nullptr));
    // A focus left in another top-level window goes; DefWindowProc's
    // WM_ACTIVATE has given the focus to this one unless a handler did.
    if (user_state().active == h && user_state().focus && !inside(user_state().focus, h))
        set_focus_internal(nullptr);
}

void window_gone(Window& w) {
    HWND h = w.handle;
    if (user_state().capture && inside(user_state().capture, h))
        ReleaseCapture();
    if (user_state().track_leave.hwnd && inside(user_state().track_leave.hwnd, h))
        user_state().track_leave = MouseTrack{};
    if (user_state().mouse_window && inside(user_state().mouse_window, h))
        user_state().mouse_window = nullptr;
    if (user_state().focus && inside(user_state().focus, h)) {
        Window* parent = lookup_window(w.parent);
        HWND to = nullptr;
        if (!is_top_level(w) && parent && !parent->destroying && really_visible(*parent))
            to = parent->handle;
        set_focus_internal(to);
    }
    if (is_top_level(w) && user_state().active == h)
        activate_window(next_active(w), WA_ACTIVE);
    if (user_state().lock_update == h)
        user_state().lock_update = nullptr;
}

} // namespace kestrel::user

using namespace kestrel;
using namespace kestrel::user;

HWND WINAPI SetFocus(HWND h) {
    if (!kernel::gui_thread_check("SetFocus"))
        return nullptr;
    HWND old = user_state().focus;
    if (!h) {
        set_focus_internal(nullptr);
        return old;
    }
    Window* w = checked_window(h);
    if (!w)
        return nullptr;
    if (w->style & WS_MINIMIZE) {
        // A minimised window takes the activation, not the keys.
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Window* top = top_level_of(*w);
    if (top && !is_desktop(*top) && user_state().active != top->handle) {
        activate_window(top->handle, WA_ACTIVE);
        if (!lookup_window(h))
            return nullptr;
    }
    set_focus_internal(h);
    return old && lookup_window(old) ? old : nullptr;
}

HWND WINAPI GetFocus() {
    if (!kernel::gui_thread_check("GetFocus"))
        return nullptr;
    return user_state().focus;
}

HWND WINAPI SetActiveWindow(HWND h) {
    if (!kernel::gui_thread_check("SetActiveWindow"))
        return nullptr;
    HWND old = user_state().active;
    if (h) {
        Window* w = checked_window(h);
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
    return user_state().active;
}

BOOL WINAPI SetForegroundWindow(HWND h) {
    if (!kernel::gui_thread_check("SetForegroundWindow"))
        return FALSE;
    Window* w = checked_window(h);
    if (!w)
        return FALSE;
    w = top_level_of(*w);
    activate_window(w->handle, WA_ACTIVE);
    return user_state().active == w->handle;
}

HWND WINAPI GetForegroundWindow() {
    if (!kernel::gui_thread_check("GetForegroundWindow"))
        return nullptr;
    return user_state().foreground;
}

HWND WINAPI GetLastActivePopup(HWND h) {
    if (!kernel::gui_thread_check("GetLastActivePopup"))
        return nullptr;
    Window* w = checked_window(h);
    if (!w)
        return nullptr;
    if (user_state().active) {
        Window* a = lookup_window(user_state().active);
        if (a && a->owner == h)
            return a->handle;
    }
    return h;
}
