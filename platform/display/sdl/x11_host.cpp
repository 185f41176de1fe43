#include "platform/display/sdl/x11_host.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/extensions/shape.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kestrel::display::x11 {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

struct XWin {
    Display* display = nullptr;
    Window window = 0;
};

bool x_window(SDL_Window* w, XWin& out) {
    SDL_SysWMinfo info;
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
    if (XGetWindowProperty(d, on, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
        out = *reinterpret_cast<Window*>(data);
    if (data)
        XFree(data);
    return out;
}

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
    const char* video = SDL_GetCurrentVideoDriver();
    if (video && std::strcmp(video, "x11") == 0)
        XSetErrorHandler(&report_protocol_error);
}

bool has_window_manager(SDL_Window* window) {
    XWin x;
    if (!x_window(window, x))
        return false;
    const Atom check = XInternAtom(x.display, "_NET_SUPPORTING_WM_CHECK", False);
    const Window root = DefaultRootWindow(x.display);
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
    XFlush(x.display);
}

bool pointer(SDL_Window* window, POINT& at) {
    XWin x;
    if (!x_window(window, x))
        return false;
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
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
    XWindowAttributes a{};
    if (!XGetWindowAttributes(x.display, x.window, &a) || a.map_state != IsViewable)
        return;
    XSetInputFocus(x.display, x.window, RevertToParent, CurrentTime);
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
    XFlush(x.display);
}

bool set_shape(SDL_Window* window, std::span<const RECT> rects) {
    XWin x;
    if (!x_window(window, x))
        return false;
    int event_base = 0, error_base = 0;
    if (!XShapeQueryExtension(x.display, &event_base, &error_base))
        return false;
    if (rects.empty()) {
        XShapeCombineMask(x.display, x.window, ShapeBounding, 0, 0, 0, ShapeSet);
    } else {
        std::vector<XRectangle> xr;
        xr.reserve(rects.size());
        for (const RECT& r : rects)
            xr.push_back(XRectangle{static_cast<short>(r.left), static_cast<short>(r.top),
                                    static_cast<unsigned short>(r.right - r.left),
                                    static_cast<unsigned short>(r.bottom - r.top)});
        XShapeCombineRectangles(x.display, x.window, ShapeBounding, 0, 0, xr.data(),
                                static_cast<int>(xr.size()), ShapeSet, Unsorted);
    }
    XFlush(x.display);
    return true;
}

#else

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
void focus(SDL_Window* window) {
    if (window)
        SDL_RaiseWindow(window);
}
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
