// Raw input to messages: hit testing, capture, activation by click, double
// clicks, the wheel, mouse leave tracking, keys to the focus; and the ways
// programs make input of their own (SendInput, keybd_event, mouse_event).
#include "platform/user/services/seam.h"
#include "platform/user/services/services.h"
#include "platform/user/sysparams.h"
#include "platform/user/wm.h"

#include <win32/winerror.h>

#include <cstdlib>

namespace kestrel::user {

UINT scan_of(UINT vk, bool* extended);
UINT vk_of_scan(UINT scan, bool extended);
void press_async(UINT vk, UINT scan, bool extended, bool down);

// The screen's origin is 0,0, and right and bottom are exclusive. clip_cursor_point and ClipCursor
// both rely on that.
RECT screen_bounds() {
    SIZE s = driver().screen_size();
    return RECT{0, 0, s.cx, s.cy};
}

// Confines a point to ClipCursor's rectangle, or to the screen when none is set. Right and bottom
// are exclusive, so on a screen 1920 wide an x of 5000 becomes 1919. The inner max keeps the upper
// bound from falling below the lower one when the rectangle has no width or height, because
// std::clamp needs its bounds in order.
POINT clip_cursor_point(POINT pt) {
    RECT r = user_state().cursor_clip ? *user_state().cursor_clip : screen_bounds();
    pt.x = std::clamp<LONG>(pt.x, r.left, std::max(r.left, r.right - 1));
    pt.y = std::clamp<LONG>(pt.y, r.top, std::max(r.top, r.bottom - 1));
    return pt;
}

namespace {

// Builds the MK_ mask from the high bit (0x80) of each async_state entry, which means the key or
// button is down. The state is read when the message is built, so callers must have recorded the
// current event with press_async first.
WPARAM mouse_key_flags() {
    const auto& st = user_state().async_state;
    WPARAM mk = 0;
    if (st[VK_LBUTTON] & 0x80)
        mk |= MK_LBUTTON;
    if (st[VK_RBUTTON] & 0x80)
        mk |= MK_RBUTTON;
    if (st[VK_MBUTTON] & 0x80)
        mk |= MK_MBUTTON;
    if (st[VK_XBUTTON1] & 0x80)
        mk |= MK_XBUTTON1;
    if (st[VK_XBUTTON2] & 0x80)
        mk |= MK_XBUTTON2;
    if (st[VK_SHIFT] & 0x80)
        mk |= MK_SHIFT;
    if (st[VK_CONTROL] & 0x80)
        mk |= MK_CONTROL;
    return mk;
}

// 0 stands for no button, so a caller should have a press or release in hand before asking.
UINT button_vk(MouseButton b) {
    switch (b) {
    case MouseButton::Left:
        return VK_LBUTTON;
    case MouseButton::Right:
        return VK_RBUTTON;
    case MouseButton::Middle:
        return VK_MBUTTON;
    case MouseButton::X1:
        return VK_XBUTTON1;
    case MouseButton::X2:
        return VK_XBUTTON2;
    default:
        return 0;
    }
}

// The client message for a button going down (or up).
UINT button_message(MouseButton b, bool down) {
    switch (b) {
    case MouseButton::Left:
        return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case MouseButton::Right:
        return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case MouseButton::Middle:
        return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    case MouseButton::X1:
    case MouseButton::X2:
        return down ? WM_XBUTTONDOWN : WM_XBUTTONUP;
    default:
        return 0;
    }
}

// WM_LBUTTONDOWN and friends to their non-client twins.
UINT to_nonclient(UINT msg) {
    // The two message ranges run in parallel, so one constant offset converts them all: 0x200 -
    // 0xA0 = 0x160, and WM_LBUTTONDOWN 0x201 becomes WM_NCLBUTTONDOWN 0xA1. Double-click and X
    // button messages keep the same distance.
    return msg - (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
}

// The window under a point for mouse input: hidden and disabled children
// are passed over; a disabled top-level window is found (its clicks fail).
HWND mouse_window_at(POINT pt) {
    return WindowFromPoint(pt);
}

// Walks the desktop's children in their stored order, and the first visible one containing the
// point decides. If that one is enabled the answer is null, even when a disabled window lies
// further down the list. Right and bottom edges are outside the rectangle, so adjoining windows
// never both claim a point.
HWND top_disabled_at(POINT pt) {
    Window* desk = lookup_window(user_state().desktop);
    for (HWND c : desk->children) {
        Window* w = lookup_window(c);
        if (!w || !(w->style & WS_VISIBLE))
            continue;
        RECT r = window_rect_screen(*w);
        if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom)
            return (w->style & WS_DISABLED) ? c : nullptr;
    }
    return nullptr;
}

// Ends tracking when the mouse leaves the part of the window that was being tracked. old_hit is
// the hit code from before the move: client tracking ends only on leaving the client area, and
// TME_NONCLIENT tracking only on leaving the frame. Callers must therefore pass the old last_hit
// before overwriting it.
void mouse_left(HWND old, int old_hit) {
    MouseTrack& t = user_state().track_leave;
    if (!t.hwnd || t.hwnd != old)
        return;
    bool nonclient = t.flags & TME_NONCLIENT;
    if (nonclient != (old_hit != HTCLIENT))
        return;
    if (t.flags & TME_LEAVE)
        post(old, nonclient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0, true);
    // Leaving ends hover tracking too.
    t = MouseTrack{};
}

// Restarts the hover clock once the pointer gets more than half of kMouseHoverSize away from where
// the clock started. Smaller moves leave both the anchor and the time alone, so a slightly shaking
// hand still counts as hovering, while slow drift adds up against the same anchor.
void hover_moved(POINT pt, DWORD time) {
    MouseTrack& t = user_state().track_leave;
    if (!(t.flags & TME_HOVER))
        return;
    int half_w = kMouseHoverSize / 2, half_h = kMouseHoverSize / 2;
    if (std::abs(pt.x - t.hover_at.x) > half_w || std::abs(pt.y - t.hover_at.y) > half_h) {
        t.hover_at = pt;
        t.hover_since = time;
    }
}

// The hit code that goes with user_state().mouse_window, so the two must change together.
// mouse_input compares it to notice a crossing between client area and frame, and check_hover
// sends it as the wParam of WM_NCMOUSEHOVER.
int last_hit = HTNOWHERE;

// Queues a mouse message in one of two forms. A client hit carries client coordinates and the MK_
// mask; any other hit uses the non-client message with screen coordinates and the hit code in the
// low word. extra_wp lands in the high word in both, so XBUTTON2 (2) adds 0x20000. The input flag
// makes process_raw_input hold back later events until this one is read.
void post_mouse(HWND target, int hit, UINT client_msg, WPARAM extra_wp, POINT pt, DWORD time) {
    QueuedMessage q;
    q.input = true;
    q.msg.hwnd = target;
    q.msg.time = time;
    q.msg.pt = pt;
    if (hit == HTCLIENT) {
        POINT c = pt;
        ScreenToClient(target, &c);
        q.msg.message = client_msg;
        q.msg.wParam = mouse_key_flags() | (extra_wp << 16);
        q.msg.lParam = MAKELPARAM(c.x, c.y);
    } else {
        q.msg.message = to_nonclient(client_msg);
        q.msg.wParam = static_cast<WPARAM>(hit) | (extra_wp << 16);
        q.msg.lParam = MAKELPARAM(pt.x, pt.y);
    }
    enqueue(q);
}

// Compares a press with the previous one: same message, same window, within the double-click time
// and within half the metric either way. A metric of 4 allows 2 pixels to each side. A match
// clears the record, so three quick clicks give single, double, single; anything else makes this
// press the new first click.
bool is_double_click(UINT msg, HWND target, const RawInput& in) {
    auto& lc = user_state().last_click;
    int cx = std::max(sys_metric(SM_CXDOUBLECLK), 4) / 2;
    int cy = std::max(sys_metric(SM_CYDOUBLECLK), 4) / 2;
    bool dbl = lc.message == msg && lc.hwnd == target &&
               in.time - lc.time <= user_state().dblclk_time && std::abs(in.pt.x - lc.pt.x) <= cx &&
               std::abs(in.pt.y - lc.pt.y) <= cy;
    if (dbl) {
        lc = {};
        return true;
    }
    lc.message = msg;
    lc.hwnd = target;
    lc.time = in.time;
    lc.pt = in.pt;
    return false;
}

void mouse_input(const RawInput& raw) {
    // The host's pointer may stray outside ClipCursor's rectangle; the
    // cursor programs see does not.
    RawInput in = raw;
    in.pt = clip_cursor_point(in.pt);
    user_state().cursor = in.pt;
    bool down = in.kind == RawInputKind::MouseDown;
    bool up = in.kind == RawInputKind::MouseUp;
    // The key state records the physical button, so this has to come before the swap below. With
    // swapped buttons, pressing the left one sets VK_LBUTTON while the program receives
    // WM_RBUTTONDOWN.
    if (down || up)
        press_async(button_vk(in.button), 0, false, down);
    if (buttons_swapped() && in.button == MouseButton::Left)
        in.button = MouseButton::Right;
    else if (buttons_swapped() && in.button == MouseButton::Right)
        in.button = MouseButton::Left;
    // track_input gets the event after clipping and swapping. When it answers true the event is
    // used up: no hit test, no cursor message and nothing queued for the window.
    if (track_input(in))
        return;
    // The wheel goes to the focus window (else the active one) wherever
    // the mouse is, the bare desktop included.
    if (in.kind == RawInputKind::MouseWheel) {
        HWND to = user_state().focus ? user_state().focus : user_state().active;
        if (!to)
            return;
        QueuedMessage q;
        q.input = true;
        q.msg.hwnd = to;
        q.msg.message = in.horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL;
        // The high word holds the signed delta: one notch back, -120, is stored as 0xFF88. The
        // position in lParam stays in screen coordinates, unlike that of the client mouse
        // messages.
        q.msg.wParam = MAKEWPARAM(mouse_key_flags(), static_cast<short>(in.wheel_delta));
        q.msg.lParam = MAKELPARAM(in.pt.x, in.pt.y);
        q.msg.time = in.time;
        q.msg.pt = in.pt;
        enqueue(q);
        return;
    }

    // A captured window gets the mouse without a hit test. hit stays HTCLIENT, so its messages
    // carry client coordinates even when the pointer is over its frame or outside it, where they
    // can be negative or larger than the window.
    HWND target = user_state().capture;
    int hit = HTCLIENT;
    if (!target) {
        if (HWND disabled = top_disabled_at(in.pt)) {
            // A window disabled under a modal popup: the cursor is told,
            // nothing else.
            UINT m = down ? button_message(in.button, true) : WM_MOUSEMOVE;
            send(disabled, WM_SETCURSOR, reinterpret_cast<WPARAM>(disabled),
                 MAKELPARAM(HTERROR, m));
            return;
        }
        target = mouse_window_at(in.pt);
        // A window answering HTTRANSPARENT hands the mouse to the window
        // beneath it: a sibling below it at that point (a group box's
        // buttons), else its parent; a top-level one to the window below.
        for (;;) {
            if (!target || target == user_state().desktop) {
                // Onto the bare desktop: the window the mouse was over has
                // been left all the same.
                if (HWND old = user_state().mouse_window)
                    mouse_left(old, last_hit);
                user_state().mouse_window = nullptr;
                last_hit = HTNOWHERE;
                return;
            }
            // The answer is cut to 16 bits and sign-extended, so a procedure returning 0xFFFF is
            // still understood as HTTRANSPARENT (-1).
            hit = static_cast<int>(
                static_cast<short>(send(target, WM_NCHITTEST, 0, MAKELPARAM(in.pt.x, in.pt.y))));
            // The window procedure has just run and may have destroyed its own window, so the
            // handle is looked up again before it is used.
            Window* w = lookup_window(target);
            if (!w)
                return;
            if (hit != HTTRANSPARENT)
                break;
            target = window_at_below(in.pt, target);
        }
    } else if (!lookup_window(target)) {
        // The capturing window is gone. The stale capture is dropped along with this event, and
        // the next one is hit-tested normally.
        user_state().capture = nullptr;
        return;
    }

    // Moving between the client area and the frame of one window counts as leaving, just as moving
    // to another window does. Both old values are read before the new ones are stored, because
    // mouse_left needs the hit code of the part that was left.
    HWND old = user_state().mouse_window;
    int old_hit = last_hit;
    if (old && (old != target || (old_hit == HTCLIENT) != (hit == HTCLIENT)))
        mouse_left(old, old_hit);
    user_state().mouse_window = target;
    last_hit = hit;
    if (in.kind == RawInputKind::MouseMove)
        hover_moved(in.pt, in.time);

    UINT client_msg = WM_MOUSEMOVE;
    WPARAM xbutton = 0;
    if (down || up) {
        client_msg = button_message(in.button, down);
        if (in.button == MouseButton::X1)
            xbutton = XBUTTON1;
        else if (in.button == MouseButton::X2)
            xbutton = XBUTTON2;
    }

    // While the mouse is captured the window is not asked to choose a cursor. Otherwise
    // WM_SETCURSOR is sent before the mouse message is queued, and its handler may destroy the
    // target, which the lookup after it catches.
    if (!user_state().capture) {
        send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
             MAKELPARAM(hit, down ? client_msg : WM_MOUSEMOVE));
        if (!lookup_window(target))
            return;
    }
    if (down) {
        Window* w = lookup_window(target);
        Window* top = top_level_of(*w);
        // A press in a window whose top-level window is not active first asks the target through
        // WM_MOUSEACTIVATE. An answer of 0 is taken as MA_ACTIVATE; MA_NOACTIVATE leaves
        // activation alone but still lets the click through.
        if (top && !is_desktop(*top) && user_state().active != top->handle) {
            LRESULT ma = send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->handle),
                              MAKELPARAM(hit, client_msg));
            if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT || ma == 0)
                if (lookup_window(top->handle))
                    activate_window(top->handle, WA_CLICKACTIVE);
            // An eaten click returns before is_double_click, so it is not recorded and cannot
            // serve as the first half of a double click.
            if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT)
                return;
            if (!lookup_window(target))
                return;
        }
        // The frame takes double clicks for any class; the client area needs CS_DBLCLKS.
        // is_double_click stands first in the test below because it also updates the click record,
        // which must happen even for classes that only get plain presses. The added difference is
        // 2: WM_RBUTTONDOWN 0x204 becomes WM_RBUTTONDBLCLK 0x206.
        bool wants_dbl = hit != HTCLIENT || (lookup_window(target)->cls->style & CS_DBLCLKS);
        if (is_double_click(client_msg, target, in) && wants_dbl)
            client_msg += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    }
    post_mouse(target, hit, client_msg, xbutton, in.pt, in.time);
}

// Turns a key event into a WM_KEY or WM_SYSKEY message for the focus window, or for the active
// window when nothing has the focus. The key state is updated even if track_key takes the key or
// there is no window to receive it.
void key_input(const RawInput& in) {
    bool down = in.kind == RawInputKind::KeyDown;
    const auto& st = user_state().async_state;
    // Read before press_async records this event, since it must tell whether the key was already
    // down. It feeds bit 30, by which a program tells auto-repeat from a first press.
    bool was_down = st[in.vk & 0xff] & 0x80;
    press_async(in.vk, in.scan, in.extended, down);
    if (track_key(in))
        return;
    bool alt = st[VK_MENU] & 0x80;
    bool ctrl = st[VK_CONTROL] & 0x80;
    HWND target = user_state().focus;
    // Alt held without Ctrl makes a system key, as do F10 and Alt itself. With Ctrl down as well
    // the key stays ordinary, so characters typed with AltGr, which reports as Ctrl+Alt, do not
    // turn into menu commands.
    bool sys =
        (alt && !ctrl) || in.vk == VK_F10 || (in.vk == VK_MENU) || (!down && in.vk == VK_MENU);
    if (!target) {
        // With no focus, keys go to the active window as system keys.
        target = user_state().active;
        sys = true;
    }
    if (!target)
        return;
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // Packs the standard key lParam: repeat count 1, scan code in bits 16 to 23, extended in 24,
    // Alt held in 29, previously down in 30, release in 31. For scan code 0x1E a first press gives
    // 0x001E0001 and the release 0xC01E0001.
    LPARAM lp = 1 | (static_cast<LPARAM>(in.scan & 0xff) << 16);
    if (in.extended)
        lp |= 1 << 24;
    // Bit 29 follows Alt itself, not the choice of message. A key sent as a system key only
    // because nothing has the focus leaves it clear, which lets the receiver tell the two cases
    // apart.
    if (alt && sys && !(in.vk == VK_MENU && !down))
        lp |= 1 << 29;
    if (!down || was_down || in.repeat)
        lp |= 1 << 30;
    if (!down)
        lp |= static_cast<LPARAM>(1u << 31);
    QueuedMessage q;
    q.input = true;
    q.msg.hwnd = target;
    q.msg.message = msg;
    q.msg.wParam = in.vk;
    // Going through DWORD keeps the upper half zero where LPARAM has 64 bits, so the release bit
    // is not taken for a sign.
    q.msg.lParam = static_cast<LPARAM>(static_cast<DWORD>(lp));
    q.msg.time = in.time;
    q.msg.pt = user_state().cursor;
    enqueue(q);
}

// Routes one raw event by kind. Keys and mouse become messages here, while host window events, and
// a FocusIn that names a window, go on to host_window_input.
void handle(const RawInput& in) {
    switch (in.kind) {
    case RawInputKind::KeyDown:
    case RawInputKind::KeyUp:
        key_input(in);
        return;
    case RawInputKind::MouseMove:
    case RawInputKind::MouseDown:
    case RawInputKind::MouseUp:
    case RawInputKind::MouseWheel:
        mouse_input(in);
        return;
    case RawInputKind::FocusOut:
        // The active window must be remembered before it is deactivated, since FocusIn without a
        // window uses it to restore activation. By then it may be destroyed or hidden, in which
        // case nothing is activated.
        user_state().host_last_active = user_state().active;
        activate_window(nullptr, WA_INACTIVE);
        return;
    case RawInputKind::FocusIn: {
        if (in.window) {
            host_window_input(in);
            return;
        }
        HWND last = user_state().host_last_active;
        if (Window* w = lookup_window(last); w && (w->style & WS_VISIBLE))
            activate_window(last, WA_ACTIVE);
        return;
    }
    case RawInputKind::Quit:
        // Each visible top-level window gets a WM_CLOSE and decides for itself whether to close.
        // The loop runs over a copy of the child list, so changes to the list do not disturb it.
        for (HWND h : std::vector<HWND>(lookup_window(user_state().desktop)->children))
            if (Window* w = lookup_window(h); w && (w->style & WS_VISIBLE))
                post(h, WM_CLOSE, 0, 0);
        return;
    case RawInputKind::DropFiles:
        user_state().cursor = in.pt;
        services::post_drop_files(in.pt, in.paths);
        return;
    case RawInputKind::Char:
        // Characters come from TranslateMessage.
        return;
    case RawInputKind::WindowMoved:
    case RawInputKind::WindowResized:
    case RawInputKind::WindowClosed:
    case RawInputKind::WindowMinimized:
    case RawInputKind::WindowMaximized:
    case RawInputKind::WindowRestored:
        host_window_input(in);
        return;
    }
}

bool queued_input() {
    for (auto& q : user_state().queue)
        if (q.input)
            return true;
    return false;
}

// Events made by the program's own calls enter here behind those already waiting. A time of 0
// means unset and is replaced by the current tick, which is how SendInput entries without a time
// get one.
void queue_raw(RawInput in) {
    if (!in.time)
        in.time = now();
    user_state().raw.push_back(std::move(in));
}

} // namespace

// Collects host events behind those already in raw, then turns them into messages until one of
// them queues input. Events left in raw wait for a later call, so callers have to come back once
// the queued input has been read.
void process_raw_input() {
    UserState& s = user_state();
    driver().set_capture(s.capture && lookup_window(s.capture));
    driver().poll(s.raw);
    // One event at a time, and only once the input before it has been
    // read: the key and button state a handler sees is then the state as of
    // its own message, and a move or size that a click starts takes the
    // events after that click.
    std::size_t next = 0;
    // With a press, a release and a move waiting, handling the press normally queues a message:
    // next stands at 1, queued_input turns true, and the release and the move stay in raw. An
    // event that queues nothing lets the loop go straight on.
    while (next < s.raw.size() && !queued_input()) {
        // The event is moved out of the vector first, because a window procedure run by handle can
        // call SetCursorPos or SendInput. Those append to raw and may reallocate it, which would
        // invalidate a reference into it.
        RawInput in = std::move(s.raw[next++]);
        handle(in);
    }
    s.raw.erase(s.raw.begin(), s.raw.begin() + static_cast<std::ptrdiff_t>(next));
}

// Returns the milliseconds until the hover falls due, or -1 when there is nothing to wait for,
// which includes the call that has just queued the hover. With a hover time of 400 and 150 elapsed
// it returns 250. The unsigned subtraction stays right when the tick counter wraps.
int check_hover() {
    MouseTrack& t = user_state().track_leave;
    if (!(t.flags & TME_HOVER) || !lookup_window(t.hwnd))
        return -1;
    DWORD elapsed = now() - t.hover_since;
    if (elapsed < t.hover_time)
        return static_cast<int>(t.hover_time - elapsed);
    // Due: one WM_MOUSEHOVER, and hover tracking ends until asked again.
    bool nonclient = t.flags & TME_NONCLIENT;
    QueuedMessage q;
    q.input = true;
    q.msg.hwnd = t.hwnd;
    q.msg.time = now();
    q.msg.pt = user_state().cursor;
    if (nonclient) {
        q.msg.message = WM_NCMOUSEHOVER;
        q.msg.wParam = static_cast<WPARAM>(last_hit);
        q.msg.lParam = MAKELPARAM(user_state().cursor.x, user_state().cursor.y);
    } else {
        POINT c = user_state().cursor;
        ScreenToClient(t.hwnd, &c);
        q.msg.message = WM_MOUSEHOVER;
        q.msg.wParam = mouse_key_flags();
        q.msg.lParam = MAKELPARAM(c.x, c.y);
    }
    enqueue(q);
    // Leave tracking outlives the hover if it was asked for too. Otherwise the whole record is
    // cleared, so no window handle or lone TME_NONCLIENT flag stays behind.
    t.flags &= ~TME_HOVER;
    if (!(t.flags & TME_LEAVE))
        t = MouseTrack{};
    return -1;
}

// Counts raw events that have not been handled as well as input messages already queued, so it can
// answer true before any message exists for the event.
bool input_waiting() {
    if (!user_state().raw.empty())
        return true;
    for (auto& q : user_state().queue)
        if (q.input)
            return true;
    return false;
}

} // namespace kestrel::user

using namespace kestrel;
using namespace kestrel::user;

HWND WINAPI SetCapture(HWND h) {
    if (!kernel::gui_thread_check("SetCapture"))
        return nullptr;
    HWND old = user_state().capture;
    if (h && !checked_window(h))
        return nullptr;
    if (old == h)
        return old;
    // The new owner is stored before the old one is told, so a WM_CAPTURECHANGED handler calling
    // GetCapture sees the new state. A null window releases the capture the same way, and setting
    // the window that already has it sends nothing.
    user_state().capture = h;
    if (old && lookup_window(old))
        send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(h));
    return old;
}

BOOL WINAPI ReleaseCapture() {
    if (!kernel::gui_thread_check("ReleaseCapture"))
        return FALSE;
    HWND old = user_state().capture;
    // Cleared before the message goes out, so a handler that calls ReleaseCapture again finds no
    // owner and the notice is not sent a second time. Releasing when nothing is captured still
    // succeeds.
    user_state().capture = nullptr;
    if (old && lookup_window(old))
        send(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND WINAPI GetCapture() {
    if (!kernel::gui_thread_check("GetCapture"))
        return nullptr;
    return user_state().capture;
}

// Queries, cancels or starts tracking in the single record that mouse_left, hover_moved and
// check_hover use. There is one record for all windows, so starting on another window replaces
// what was tracked before.
BOOL WINAPI TrackMouseEvent(LPTRACKMOUSEEVENT t) {
    if (!kernel::gui_thread_check("TrackMouseEvent"))
        return FALSE;
    if (!t || t->cbSize != sizeof(TRACKMOUSEEVENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    MouseTrack& cur = user_state().track_leave;
    if (t->dwFlags & TME_QUERY) {
        t->dwFlags = cur.flags;
        t->hwndTrack = cur.hwnd;
        t->dwHoverTime = cur.hover_time;
        return TRUE;
    }
    if (!checked_window(t->hwndTrack))
        return FALSE;
    DWORD wanted = t->dwFlags & (TME_LEAVE | TME_HOVER);
    if (t->dwFlags & TME_CANCEL) {
        // Cancelling affects only the window being tracked, and only the kinds named: dropping
        // TME_HOVER keeps a pending leave. For any other window it succeeds without changing
        // anything.
        if (cur.hwnd == t->hwndTrack) {
            cur.flags &= ~wanted;
            if (!(cur.flags & (TME_LEAVE | TME_HOVER)))
                cur = MouseTrack{};
        }
        return TRUE;
    }
    if (!wanted)
        return TRUE;
    bool nonclient = t->dwFlags & TME_NONCLIENT;
    // Outside the window already: the leave is due at once.
    if (user_state().mouse_window != t->hwndTrack) {
        if (wanted & TME_LEAVE)
            post(t->hwndTrack, nonclient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0, true);
        return TRUE;
    }
    if (cur.hwnd != t->hwndTrack)
        cur = MouseTrack{};
    cur.hwnd = t->hwndTrack;
    // Requests for the same window add up: asking for hover while leave is tracked keeps both.
    // TME_NONCLIENT is not carried over, so the latest request decides which part of the window is
    // meant.
    cur.flags = (cur.flags & (TME_LEAVE | TME_HOVER)) | wanted | (nonclient ? TME_NONCLIENT : 0);
    if (wanted & TME_HOVER) {
        cur.hover_time = t->dwHoverTime == HOVER_DEFAULT ? kMouseHoverTime : t->dwHoverTime;
        cur.hover_since = now();
        cur.hover_at = user_state().cursor;
    }
    return TRUE;
}

UINT WINAPI GetDoubleClickTime() {
    if (!kernel::gui_thread_check("GetDoubleClickTime"))
        return kDoubleClickTime;
    return user_state().dblclk_time;
}

BOOL WINAPI SetDoubleClickTime(UINT ms) {
    if (!kernel::gui_thread_check("SetDoubleClickTime"))
        return FALSE;
    // 0 restores the default time.
    user_state().dblclk_time = ms ? ms : kDoubleClickTime;
    return TRUE;
}

// Answers whether the buttons were swapped before.
BOOL WINAPI SwapMouseButton(BOOL swap) {
    if (!kernel::gui_thread_check("SwapMouseButton"))
        return FALSE;
    const bool was = buttons_swapped();
    set_buttons_swapped(swap != FALSE);
    return was;
}

BOOL WINAPI GetCursorPos(LPPOINT p) {
    if (!kernel::gui_thread_check("GetCursorPos"))
        return FALSE;
    if (!p) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *p = user_state().cursor;
    return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y) {
    if (!kernel::gui_thread_check("SetCursorPos"))
        return FALSE;
    RawInput in;
    in.kind = RawInputKind::MouseMove;
    in.pt = clip_cursor_point(POINT{x, y});
    // The position changes at once, so a GetCursorPos straight after sees it. The queued move
    // later produces the hit test, the cursor message and WM_MOUSEMOVE.
    user_state().cursor = in.pt;
    queue_raw(std::move(in));
    return TRUE;
}

namespace {

struct CursorEntry {
    ULONG_PTR id;
    CursorShape shape;
};
// The position of a row becomes part of the handle in system_cursor, so reordering or inserting
// rows changes the handles the ids give.
constexpr CursorEntry kCursors[] = {
    {32512, CursorShape::Arrow},       {32513, CursorShape::IBeam},
    {32514, CursorShape::Wait},        {32515, CursorShape::Cross},
    {32516, CursorShape::UpArrow},     {32642, CursorShape::SizeNWSE},
    {32643, CursorShape::SizeNESW},    {32644, CursorShape::SizeWE},
    {32645, CursorShape::SizeNS},      {32646, CursorShape::SizeAll},
    {32648, CursorShape::No},          {32649, CursorShape::Hand},
    {32650, CursorShape::AppStarting}, {32651, CursorShape::Help},
};

// System cursors are handles of the icon kind whose index is the shape.
HCURSOR system_cursor(ULONG_PTR id) {
    // The row number is added to 0xff00 to form the handle's index: id 32514 is row 2 and gives
    // 0xff02. The same id therefore yields the same handle each time, with nothing allocated.
    for (std::size_t i = 0; i < std::size(kCursors); ++i)
        if (kCursors[i].id == id)
            return kernel::to_handle<HCURSOR>(kernel::make_handle(
                kernel::HandleKind::Icon, 0xff00u + static_cast<unsigned>(i), 0));
    return nullptr;
}

} // namespace

namespace {

template <class C>
HCURSOR load_cursor(HINSTANCE instance, const C* name) {
    if (instance) // a module's RT_GROUP_CURSOR resource
        return kestrel::user::services::icon_from_resource(instance, name, true, 0, 0);
    // Without a module only integer ids can match. A string name skips the table and ends in
    // ERROR_RESOURCE_NAME_NOT_FOUND, as an unknown id does.
    HCURSOR c = IS_INTRESOURCE(name) ? system_cursor(reinterpret_cast<ULONG_PTR>(name)) : nullptr;
    if (!c)
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return c;
}

} // namespace

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    return load_cursor(instance, name);
}

HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    return load_cursor(instance, name);
}

HCURSOR WINAPI SetCursor(HCURSOR c) {
    if (!kernel::gui_thread_check("SetCursor"))
        return nullptr;
    // A handle that is not a cursor leaves the current one in place. Null is accepted and becomes
    // the current cursor.
    if (c && !services::is_cursor_handle(c))
        return nullptr;
    HCURSOR old = user_state().cursor_handle;
    user_state().cursor_handle = c;
    // While ShowCursor's count is negative the new cursor is only remembered; ShowCursor puts it
    // on the host when the count is back at 0.
    if (user_state().cursor_count >= 0)
        services::show_cursor_on_host(c);
    return old;
}

HCURSOR WINAPI GetCursor() {
    if (!kernel::gui_thread_check("GetCursor"))
        return nullptr;
    return user_state().cursor_handle;
}

int WINAPI ShowCursor(BOOL show) {
    if (!kernel::gui_thread_check("ShowCursor"))
        return 0;
    // Hides and shows are counted, not switched. From 0, two hides give -2, so one show leaves -1
    // and the cursor still hidden; it takes a second to bring it back.
    user_state().cursor_count += show ? 1 : -1;
    HCURSOR c = user_state().cursor_handle;
    if (user_state().cursor_count < 0)
        driver().set_cursor(CursorShape::Hidden);
    else
        services::show_cursor_on_host(c);
    return user_state().cursor_count;
}

BOOL WINAPI ClipCursor(const RECT* r) {
    if (!kernel::gui_thread_check("ClipCursor"))
        return FALSE;
    if (!r) {
        user_state().cursor_clip.reset();
        return TRUE;
    }
    // A rectangle reaching off the screen confines to the part on it; one
    // wholly off it (or empty) leaves the cursor where it may go now.
    RECT on = intersect(*r, screen_bounds());
    if (rect_empty(on))
        return TRUE;
    // What is stored is the part on the screen, so GetClipCursor reports that part and not the
    // rectangle passed in.
    user_state().cursor_clip = on;
    // A cursor left outside the new rectangle is pulled to its nearest edge through SetCursorPos,
    // so programs also get a mouse move for the jump.
    POINT inside = clip_cursor_point(user_state().cursor);
    if (inside.x != user_state().cursor.x || inside.y != user_state().cursor.y)
        SetCursorPos(inside.x, inside.y);
    return TRUE;
}

BOOL WINAPI GetClipCursor(LPRECT out) {
    if (!kernel::gui_thread_check("GetClipCursor"))
        return FALSE;
    if (!out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *out = user_state().cursor_clip ? *user_state().cursor_clip : screen_bounds();
    return TRUE;
}

BOOL WINAPI DragDetect(HWND, POINT) {
    return FALSE;
}

// Turns each entry into raw events that take the same path as the host's, clipping and button
// swapping included. Nothing is dispatched here: apart from Unicode characters, messages appear
// once process_raw_input reaches the events.
UINT WINAPI SendInput(UINT n, LPINPUT inputs, int size) {
    if (!kernel::gui_thread_check("SendInput"))
        return 0;
    if (!inputs || size != static_cast<int>(sizeof(INPUT))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    SIZE screen = driver().screen_size();
    for (UINT i = 0; i < n; ++i) {
        const INPUT& in = inputs[i];
        if (in.type == INPUT_KEYBOARD) {
            const KEYBDINPUT& k = in.ki;
            if (k.dwFlags & KEYEVENTF_UNICODE) {
                // A character with no key behind it goes straight to the focus.
                if (!(k.dwFlags & KEYEVENTF_KEYUP) && user_state().focus) {
                    QueuedMessage q;
                    q.input = true;
                    q.msg.hwnd = user_state().focus;
                    q.msg.message = WM_CHAR;
                    q.msg.wParam = k.wScan;
                    q.msg.lParam = 1;
                    q.msg.time = k.time ? k.time : now();
                    q.msg.pt = user_state().cursor;
                    enqueue(q);
                }
                continue;
            }
            RawInput r;
            r.kind = (k.dwFlags & KEYEVENTF_KEYUP) ? RawInputKind::KeyUp : RawInputKind::KeyDown;
            bool ext = k.dwFlags & KEYEVENTF_EXTENDEDKEY;
            if (k.dwFlags & KEYEVENTF_SCANCODE) {
                // An extended key may come with its 0xE0 prefix.
                if ((k.wScan >> 8) == 0xE0)
                    ext = true;
                // Only the low byte is the scan code: 0xE01D gives scan 0x1D with the extended
                // flag set. The virtual key is then derived from both, and the wVk passed in is
                // ignored.
                r.scan = k.wScan & 0xff;
                r.vk = vk_of_scan(r.scan, ext);
            } else {
                r.vk = k.wVk;
                bool table_ext = false;
                // A scan code given by the caller is kept, and the table is not consulted. In that
                // case only KEYEVENTF_EXTENDEDKEY can mark the key as extended.
                r.scan = k.wScan ? k.wScan : scan_of(k.wVk, &table_ext);
                ext = ext || table_ext;
            }
            r.extended = ext;
            r.time = k.time;
            queue_raw(std::move(r));
            continue;
        }
        if (in.type != INPUT_MOUSE)
            continue;
        const MOUSEINPUT& m = in.mi;
        POINT pt = user_state().cursor;
        if (m.dwFlags & MOUSEEVENTF_MOVE) {
            if (m.dwFlags & MOUSEEVENTF_ABSOLUTE) {
                // Absolute coordinates divide the screen into 65536 steps: on a width of 1920,
                // 32768 maps to 960 and 65535 to 1919. The product is taken in 64 bits so that a
                // large dx cannot overflow it.
                pt.x = static_cast<LONG>((static_cast<long long>(m.dx) * screen.cx) / 65536);
                pt.y = static_cast<LONG>((static_cast<long long>(m.dy) * screen.cy) / 65536);
            } else {
                pt.x += m.dx;
                pt.y += m.dy;
            }
            pt = clip_cursor_point(pt);
            RawInput r;
            r.kind = RawInputKind::MouseMove;
            r.pt = pt;
            r.time = m.time;
            queue_raw(r);
            // Updated at once, so relative moves in one call build on each other: from x 100, two
            // entries of +5 give 105 and then 110. Button and wheel events of the same entry use
            // this new point, behind the queued move.
            user_state().cursor = pt;
        }
        struct {
            DWORD flag;
            RawInputKind kind;
            MouseButton button;
        } const buttons[] = {
            {MOUSEEVENTF_LEFTDOWN, RawInputKind::MouseDown, MouseButton::Left},
            {MOUSEEVENTF_LEFTUP, RawInputKind::MouseUp, MouseButton::Left},
            {MOUSEEVENTF_RIGHTDOWN, RawInputKind::MouseDown, MouseButton::Right},
            {MOUSEEVENTF_RIGHTUP, RawInputKind::MouseUp, MouseButton::Right},
            {MOUSEEVENTF_MIDDLEDOWN, RawInputKind::MouseDown, MouseButton::Middle},
            {MOUSEEVENTF_MIDDLEUP, RawInputKind::MouseUp, MouseButton::Middle},
        };
        // The table lists each press before its release, so an entry carrying both flags of a
        // button makes a complete click.
        for (const auto& b : buttons)
            if (m.dwFlags & b.flag) {
                RawInput r;
                r.kind = b.kind;
                r.button = b.button;
                r.pt = pt;
                r.time = m.time;
                queue_raw(r);
            }
        if (m.dwFlags & (MOUSEEVENTF_XDOWN | MOUSEEVENTF_XUP)) {
            RawInput r;
            r.kind =
                (m.dwFlags & MOUSEEVENTF_XDOWN) ? RawInputKind::MouseDown : RawInputKind::MouseUp;
            r.button = (m.mouseData & XBUTTON2) ? MouseButton::X2 : MouseButton::X1;
            r.pt = pt;
            r.time = m.time;
            queue_raw(r);
        }
        if (m.dwFlags & (MOUSEEVENTF_WHEEL | MOUSEEVENTF_HWHEEL)) {
            RawInput r;
            r.kind = RawInputKind::MouseWheel;
            // mouseData is unsigned but carries a signed delta: 0xFFFFFF88 becomes -120.
            r.wheel_delta = static_cast<int>(static_cast<LONG>(m.mouseData));
            r.horizontal = (m.dwFlags & MOUSEEVENTF_HWHEEL) != 0;
            r.pt = pt;
            r.time = m.time;
            queue_raw(r);
        }
    }
    return n;
}

// Forwards one key as a SendInput entry. The time is left at 0, so queue_raw stamps the event.
VOID WINAPI keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extra) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = scan;
    in.ki.dwFlags = flags;
    in.ki.dwExtraInfo = extra;
    SendInput(1, &in, sizeof in);
}

VOID WINAPI mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    // Relative moves arrive as unsigned values and get their sign back here: 0xFFFFFFFB is a move
    // of -5.
    in.mi.dx = static_cast<LONG>(dx);
    in.mi.dy = static_cast<LONG>(dy);
    in.mi.mouseData = data;
    in.mi.dwFlags = flags;
    in.mi.dwExtraInfo = extra;
    SendInput(1, &in, sizeof in);
}

BOOL WINAPI MessageBeep(UINT type) {
    if (!kernel::gui_thread_check("MessageBeep"))
        return FALSE;
    driver().beep(type);
    return TRUE;
}
