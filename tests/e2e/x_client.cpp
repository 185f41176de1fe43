/*
 * Plays other X clients, each on its own display connection. The two request functions connect,
 * send a client message and disconnect: the close request goes to the window itself, the maximise
 * request to the root window. OtherClientWindow keeps its connection open for life, because
 * closing it would make the server destroy the window.
 */
#include "x_client.h"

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
    // A zero return means no protocol list could be had, so takes stays false and nothing is sent.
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
        XSendEvent(d, w, False, NoEventMask, &e);
        XFlush(d);
    }
    XCloseDisplay(d);
    return takes;
}

bool ask_to_maximize(const std::string& id, bool maximize) {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = static_cast<Window>(std::strtoul(id.c_str(), nullptr, 10));
    e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    // In _NET_WM_STATE, 1 adds the states named in the next two slots and 0 removes them, so both
    // directions change with one message.
    e.xclient.data.l[0] = maximize ? 1 : 0;
    e.xclient.data.l[1] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    e.xclient.data.l[2] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    e.xclient.data.l[3] = 2; // from a pager, as a user's request
    // The substructure masks on the root window carry the event to the window manager. True says
    // only that it was sent, not that the manager acted on it.
    const bool sent = XSendEvent(d, DefaultRootWindow(d), False,
                                 SubstructureRedirectMask | SubstructureNotifyMask, &e) != 0;
    XCloseDisplay(d);
    return sent;
}

struct OtherClientWindow::Impl {
    // Both stay zero when the display cannot be opened; id() and the destructor test for that.
    Display* display = nullptr;
    Window window = 0;
};

OtherClientWindow::OtherClientWindow(const std::string& title, int x, int y, int width, int height)
    : impl_(std::make_unique<Impl>()) {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return;
    impl_->display = d;
    impl_->window = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, 0, 0xFFFFFF);
    XStoreName(d, impl_->window, title.c_str());
    XMapWindow(d, impl_->window);
    // Waits until the server has handled the create and map requests, so the id is valid for other
    // clients once the constructor returns.
    XSync(d, False);
}

OtherClientWindow::~OtherClientWindow() {
    if (!impl_->display)
        return;
    XDestroyWindow(impl_->display, impl_->window);
    XCloseDisplay(impl_->display);
}

std::string OtherClientWindow::id() const {
    return impl_->window ? std::to_string(impl_->window) : std::string();
}

} // namespace kestrel::test
