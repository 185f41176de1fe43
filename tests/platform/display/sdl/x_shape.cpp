/*
 * Reads a window's bounding rectangles straight from the X server, and provokes the error that a
 * request about a destroyed window brings back. Both work on the display and window that SDL
 * reports, and give up when the window is not an X11 one. One helper queues the create, destroy
 * and send requests; its callers choose when the answer is read, at once with XSync or later in
 * settle().
 */
#include "x_shape.h"

#include <SDL_syswm.h>
#include <X11/extensions/shape.h>

namespace kestrel::user {

std::vector<RECT> x_shape(SDL_Window* w) {
    SDL_SysWMinfo info;
    // SDL checks this version field, so it must be filled in before the call.
    SDL_VERSION(&info.version);
    std::vector<RECT> out;
    if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11)
        return out;
    XSync(info.info.x11.display, False);
    int count = 0, ordering = 0;
    XRectangle* r = XShapeGetRectangles(info.info.x11.display, info.info.x11.window, ShapeBounding,
                                        &count, &ordering);
    for (int i = 0; i < count; ++i)
        out.push_back(RECT{r[i].x, r[i].y, r[i].x + r[i].width, r[i].y + r[i].height});
    if (r)
        XFree(r);
    return out;
}

namespace {
// A client message to a window made and destroyed at once on `d`.
void send_to_a_gone_window(Display* d) {
    Window gone = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(d, gone);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = gone;
    e.xclient.format = 32;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    XSendEvent(d, gone, False, NoEventMask, &e);
}
} // namespace

OwedXError::OwedXError() {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return;
    send_to_a_gone_window(d);
    // Pushes the requests out without waiting, so the error stays unread until settle() syncs.
    XFlush(d);
    display_ = d;
}

OwedXError::~OwedXError() {
    if (display_)
        XCloseDisplay(static_cast<Display*>(display_));
}

bool OwedXError::settle() {
    if (!display_)
        return false;
    XSync(static_cast<Display*>(display_), False);
    return true;
}

bool send_to_a_destroyed_x_window(SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    send_to_a_gone_window(info.info.x11.display);
    XSync(info.info.x11.display, False);
    return true;
}

} // namespace kestrel::user
