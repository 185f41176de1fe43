/*
 * Sends X requests for windows that SDL created. In the X11 build, each function that is given a
 * window first gets SDL's own display connection and window id through x_window, and gives up if
 * that fails. The pointer grab instead opens a second connection to the same server, so its events
 * queue apart from SDL's: take() starts the grab, read() turns queued X events into SDL ones, and
 * release() ends the grab but keeps the connection. Builds without SDL's X11 driver get the second
 * half, which falls back on plain SDL calls, does nothing or answers false.
 */
#include "platform/display/sdl/x11_host.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/extensions/shape.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kestrel::display::x11 {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// Both members are borrowed from SDL, which owns the connection and the window; nothing here
// closes or destroys them.
struct XWin {
    Display* display = nullptr;
    Window window = 0;
};

// Fills `out` only when it answers true. A null window, or one from another SDL backend such as
// Wayland, gives false.
bool x_window(SDL_Window* w, XWin& out) {
    SDL_SysWMinfo info;
    // SDL checks this version to learn which struct layout the caller was built with, so it must
    // be set before the query.
    SDL_VERSION(&info.version);
    if (!w || !SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    out.display = info.info.x11.display;
    out.window = info.info.x11.window;
    return true;
}

// The window a root-window property of type WINDOW names, or 0.
Window window_property(Display* d, Window on, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window out = 0;
    // Xlib hands back format 32 items as C longs, even where a long has 64 bits, so the data can
    // be read as a Window. The length of 1 asks for a single item.
    if (XGetWindowProperty(d, on, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
        out = *reinterpret_cast<Window*>(data);
    // Xlib may have allocated the buffer even when the type or count was not the one wanted, so it
    // is freed apart from the test above.
    if (data)
        XFree(data);
    return out;
}

// Must send no X requests, since Xlib forbids them inside an error handler; XGetErrorText only
// looks up text. Xlib ignores the value returned.
int report_protocol_error(Display* d, XErrorEvent* e) {
    if (std::getenv("KESTREL_DEBUG")) {
        char text[256] = "";
        XGetErrorText(d, e->error_code, text, sizeof text);
        std::fprintf(stderr, "kestrel: X error ignored: %s (request %d, resource 0x%lx)\n", text,
                     e->request_code, e->resourceid);
    }
    return 0;
}

} // namespace

void survive_protocol_errors() {
    // The handler is one per process, so it covers SDL's connection and the pointer grab's alike.
    XSetErrorHandler(&report_protocol_error);
}

bool has_window_manager(SDL_Window* window) {
    XWin x;
    if (!x_window(window, x))
        return false;
    const Atom check = XInternAtom(x.display, "_NET_SUPPORTING_WM_CHECK", False);
    const Window root = DefaultRootWindow(x.display);
    // If the root names 0x400001, that window's own property must also read 0x400001. When the
    // window is gone, the second lookup raises a BadWindow error and yields 0, so the answer is
    // false, provided the error handler lets the program go on.
    const Window named = window_property(x.display, root, check);
    // A manager that died leaves the property behind; its window then no
    // longer names itself.
    return named && window_property(x.display, named, check) == named;
}

void raise(SDL_Window* window) {
    XWin x;
    if (!x_window(window, x))
        return;
    XRaiseWindow(x.display, x.window);
    // Xlib buffers requests; without the flush this one could wait until something else sends the
    // buffer.
    XFlush(x.display);
}

bool pointer(SDL_Window* window, POINT& at) {
    XWin x;
    if (!x_window(window, x))
        return false;
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    // Answers False when the pointer is on another screen of the display; `at` is then left as it
    // was.
    if (!XQueryPointer(x.display, DefaultRootWindow(x.display), &root, &child, &rx, &ry, &wx, &wy,
                       &mask))
        return false;
    at = POINT{rx, ry};
    return true;
}

void focus(SDL_Window* window) {
    XWin x;
    if (!x_window(window, x))
        return;
    // Focusing a window that is not viewable is a BadMatch error. A mapped window with an unmapped
    // ancestor counts as not viewable too.
    XWindowAttributes a{};
    if (!XGetWindowAttributes(x.display, x.window, &a) || a.map_state != IsViewable)
        return;
    XSetInputFocus(x.display, x.window, RevertToParent, CurrentTime);
    XFlush(x.display);
}

bool maximized(SDL_Window* window) {
    XWin x;
    if (!x_window(window, x))
        return false;
    const Atom state = XInternAtom(x.display, "_NET_WM_STATE", False);
    const Atom vert = XInternAtom(x.display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    const Atom horz = XInternAtom(x.display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool v = false, h = false;
    if (XGetWindowProperty(x.display, x.window, state, 0, 64, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success &&
        type == XA_ATOM && format == 32 && data) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            v |= atoms[i] == vert;
            h |= atoms[i] == horz;
        }
    }
    if (data)
        XFree(data);
    // Both atoms are required: a window stretched only vertically carries just the first and does
    // not count as maximised.
    return v && h;
}

// Only asks: the state changes if and when a window manager acts on the message, so maximized()
// may still give the old answer right after this returns.
void set_maximized(SDL_Window* window, bool maximized) {
    XWin x;
    if (!x_window(window, x))
        return;
    // The request the window manager takes for a mapped window (EWMH).
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = x.window;
    e.xclient.message_type = XInternAtom(x.display, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = maximized ? 1 : 0; // add, remove
    e.xclient.data.l[1] =
        static_cast<long>(XInternAtom(x.display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    e.xclient.data.l[2] =
        static_cast<long>(XInternAtom(x.display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    e.xclient.data.l[3] = 1; // from an application
    // Window managers listen on the root with these masks, so the message goes there and names its
    // window inside. One message carries both directions, so they change together.
    XSendEvent(x.display, DefaultRootWindow(x.display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(x.display);
}

void map(SDL_Window* window, bool shown) {
    XWin x;
    if (!x_window(window, x))
        return;
    if (shown)
        XMapRaised(x.display, x.window);
    else
        XUnmapWindow(x.display, x.window);
    // Done once this returns, as SDL's own show and hide are.
    XSync(x.display, False);
}

bool set_shape(SDL_Window* window, std::span<const RECT> rects) {
    XWin x;
    if (!x_window(window, x))
        return false;
    int event_base = 0, error_base = 0;
    if (!XShapeQueryExtension(x.display, &event_base, &error_base))
        return false;
    if (rects.empty()) {
        // A mask of None removes the shape. Setting a list of zero rectangles would instead leave
        // the window with no visible area.
        XShapeCombineMask(x.display, x.window, ShapeBounding, 0, 0, 0, ShapeSet);
    } else {
        std::vector<XRectangle> xr;
        xr.reserve(rects.size());
        // RECT's right and bottom are exclusive, so {10, 20, 110, 70} becomes x 10, y 20, width
        // 100, height 50.
        for (const RECT& r : rects)
            xr.push_back(XRectangle{static_cast<short>(r.left), static_cast<short>(r.top),
                                    static_cast<unsigned short>(r.right - r.left),
                                    static_cast<unsigned short>(r.bottom - r.top)});
        // ShapeSet replaces the earlier shape rather than adding to it. Unsorted promises the
        // server nothing about the order, so callers may pass the rectangles in any.
        XShapeCombineRectangles(x.display, x.window, ShapeBounding, 0, 0, xr.data(),
                                static_cast<int>(xr.size()), ShapeSet, Unsorted);
    }
    XFlush(x.display);
    return true;
}

struct PointerGrab::Connection {
    Display* display = nullptr;
    ~Connection() {
        if (display)
            XCloseDisplay(display);
    }
};

// Constructor and destructor are defined here because unique_ptr needs the complete Connection
// type to destroy it, and the header only declares it.
PointerGrab::PointerGrab() = default;
// Closing the connection ends its grab.
PointerGrab::~PointerGrab() = default;

bool PointerGrab::take(SDL_Window* window) {
    if (held_)
        return true;
    XWin x;
    if (!x_window(window, x))
        return false;
    // The connection is opened once and kept across grabs. It is stored only after it opened, so a
    // failed attempt leaves x_ null and the next take() tries again.
    if (!x_) {
        auto c = std::make_unique<Connection>();
        c->display = XOpenDisplay(XDisplayString(x.display));
        if (!c->display)
            return false;
        x_ = std::move(c);
    }
    Display* d = x_->display;
    const Window root = DefaultRootWindow(d);
    // This connection has no windows of its own, so every event is the
    // grab's, reported on the root whatever window the pointer is over.
    const unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    if (XGrabPointer(d, root, False, mask, GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime) !=
        GrabSuccess)
        return false;
    held_ = true;
    // Presses made before the grab are not reported to it, so the buttons already down are asked
    // from the server. With left and right held, the state has 0x100 and 0x400 set, and buttons_
    // becomes bits 1 and 3, which is 10.
    buttons_ = 0;
    Window r = 0, c = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned state = 0;
    if (XQueryPointer(d, root, &r, &c, &rx, &ry, &wx, &wy, &state))
        for (unsigned b = 1; b <= 3; ++b)
            if (state & (Button1Mask << (b - 1)))
                buttons_ |= 1u << b;
    return true;
}

void PointerGrab::release() {
    if (!held_)
        return;
    held_ = false;
    buttons_ = 0;
    XUngrabPointer(x_->display, CurrentTime);
    // Whatever the grab still had is in the queue once the server answers.
    XSync(x_->display, False);
}

// Also works after release(), since the connection and its queue stay.
bool PointerGrab::pending() {
    return x_ && XPending(x_->display) > 0;
}

void PointerGrab::read(std::vector<SDL_Event>& out) {
    if (!x_)
        return;
    Display* d = x_->display;
    // XNextEvent blocks on an empty queue, so XPending is asked before each call.
    while (XPending(d) > 0) {
        XEvent xe;
        XNextEvent(d, &xe);
        SDL_Event e{};
        if (xe.type == MotionNotify) {
            e.type = SDL_MOUSEMOTION;
            e.motion.timestamp = SDL_GetTicks();
            e.motion.x = xe.xmotion.x_root;
            e.motion.y = xe.xmotion.y_root;
            // X keeps button b at Button1Mask << (b - 1), SDL at 1 << (b - 1): left and right held
            // are 0x500 in X and 5 in SDL.
            for (unsigned b = 1; b <= 3; ++b)
                if (xe.xmotion.state & (Button1Mask << (b - 1)))
                    e.motion.state |= SDL_BUTTON(b);
            out.push_back(e);
            continue;
        }
        // Some events, such as MappingNotify, reach every client unasked; they are dropped here.
        if (xe.type != ButtonPress && xe.type != ButtonRelease)
            continue;
        const unsigned b = xe.xbutton.button;
        const bool down = xe.type == ButtonPress;
        // Buttons 4 to 7 are the wheel's notches, up, down, left, right.
        if (b >= 4 && b <= 7) {
            // A notch arrives as a press and a release; counting both would scroll twice.
            if (!down)
                continue;
            e.type = SDL_MOUSEWHEEL;
            e.wheel.timestamp = SDL_GetTicks();
            e.wheel.y = b == 4 ? 1 : b == 5 ? -1 : 0;
            e.wheel.x = b == 6 ? -1 : b == 7 ? 1 : 0;
            e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            e.wheel.mouseX = xe.xbutton.x_root;
            e.wheel.mouseY = xe.xbutton.y_root;
            out.push_back(e);
            continue;
        }
        // X button numbers can go up to 255, and shifting a 32-bit value by 32 or more is
        // undefined. Wheel buttons have left the loop body above, so they never count as held.
        if (b < 32) {
            if (down)
                buttons_ |= 1u << b;
            else
                buttons_ &= ~(1u << b);
        }
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.timestamp = SDL_GetTicks();
        // X numbers the side buttons 8 and 9, SDL X1 and X2.
        e.button.button = static_cast<Uint8>(b <= 3   ? b
                                             : b == 8 ? SDL_BUTTON_X1
                                             : b == 9 ? SDL_BUTTON_X2
                                                      : 0);
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = xe.xbutton.x_root;
        e.button.y = xe.xbutton.y_root;
        out.push_back(e);
    }
}

#else

// Left empty, but defined so that the unique_ptr member can be destroyed in this build too.
struct PointerGrab::Connection {};
PointerGrab::PointerGrab() = default;
PointerGrab::~PointerGrab() = default;
// The grab is never had here, so held() stays false and read() adds nothing.
bool PointerGrab::take(SDL_Window*) {
    return false;
}
void PointerGrab::release() {}
bool PointerGrab::pending() {
    return false;
}
void PointerGrab::read(std::vector<SDL_Event>&) {}

void survive_protocol_errors() {}
bool has_window_manager(SDL_Window*) {
    return false;
}
bool pointer(SDL_Window*, POINT&) {
    return false;
}
void raise(SDL_Window* window) {
    if (window)
        SDL_RaiseWindow(window);
}
// SDL_RaiseWindow also asks for the input focus, which is the part wanted here.
void focus(SDL_Window* window) {
    if (window)
        SDL_RaiseWindow(window);
}
bool maximized(SDL_Window*) {
    return false;
}
void set_maximized(SDL_Window*, bool) {}
void map(SDL_Window* window, bool shown) {
    if (!window)
        return;
    if (shown)
        SDL_ShowWindow(window);
    else
        SDL_HideWindow(window);
}
bool set_shape(SDL_Window*, std::span<const RECT>) {
    return false;
}

#endif

} // namespace kestrel::display::x11
