/*
 * Closes a window politely in one call: over a display connection of its own it looks for
 * WM_DELETE_WINDOW among the window's protocols and, if it is listed, sends that message. The
 * connection is closed on both outcomes, and the result is whether the protocol was listed.
 */
#include "wm_request.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>

namespace kestrel::test {

bool ask_window_to_close(const std::string& id) {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    const Window w = static_cast<Window>(std::strtoul(id.c_str(), nullptr, 10));
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
    // Only a window that says it takes the request gets it.
    Atom* list = nullptr;
    int count = 0;
    bool takes = false;
    if (XGetWMProtocols(d, w, &list, &count)) {
        for (int i = 0; i < count; ++i)
            takes |= list[i] == del;
        XFree(list);
    }
    if (takes) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(del);
        e.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers the event to the client that created the
        // window.
        XSendEvent(d, w, False, NoEventMask, &e);
        XFlush(d);
    }
    XCloseDisplay(d);
    return takes;
}

} // namespace kestrel::test
