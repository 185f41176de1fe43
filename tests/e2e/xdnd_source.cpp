// The XDND drag source of xdnd_source.h, on plain Xlib.
#include "xdnd_source.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <chrono>
#include <cstdio>

namespace kestrel::test {
namespace {

// The version goes into the top byte of the enter message's second slot: 5 << 24 is 0x05000000.
constexpr long kVersion = 5;

std::string file_uri(const std::string& path) {
    std::string out = "file://";
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' || c == '.' ||
                           c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            // Room for the percent sign, two digits and the terminator.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// Serves one drop: the got_ flags are never cleared and list_ only grows, so a second drop on the
// same object would see the first one's answers.
class Source {
public:
    Source() : dpy_(XOpenDisplay(nullptr)) {
        if (!dpy_)
            return;
        root_ = DefaultRootWindow(dpy_);
        // Never mapped. It exists to own the selection and to be the address the target sends its
        // answers to.
        self_ = XCreateSimpleWindow(dpy_, root_, -10, -10, 1, 1, 0, 0, 0);
        const struct {
            Atom* atom;
            const char* name;
        } names[] = {{&aware_, "XdndAware"},       {&enter_, "XdndEnter"},
                     {&position_, "XdndPosition"}, {&status_, "XdndStatus"},
                     {&drop_, "XdndDrop"},         {&finished_, "XdndFinished"},
                     {&leave_, "XdndLeave"},       {&selection_, "XdndSelection"},
                     {&copy_, "XdndActionCopy"},   {&uri_list_, "text/uri-list"}};
        for (const auto& n : names)
            *n.atom = XInternAtom(dpy_, n.name, False);
    }
    ~Source() {
        if (!dpy_)
            return;
        XDestroyWindow(dpy_, self_);
        XCloseDisplay(dpy_);
    }

    DropResult drop(int x, int y, const std::vector<std::string>& paths, int timeout_ms) {
        DropResult r;
        if (!dpy_) {
            r.why = "cannot open the X display";
            return r;
        }
        // text/uri-list ends every line with CR LF, the last one too.
        for (const std::string& p : paths)
            list_ += file_uri(p) + "\r\n";
        target_ = aware_window_at(x, y);
        if (!target_) {
            r.why = "no XDND-aware window at the point";
            return r;
        }
        // Ownership comes before the enter message, since a target may ask for the data as soon as
        // it knows of the drag.
        XSetSelectionOwner(dpy_, selection_, self_, CurrentTime);
        send(enter_,
             {static_cast<long>(self_), kVersion << 24, static_cast<long>(uri_list_), 0, 0});
        // The point is packed into one long, x in the high half: (300, 200) gives 0x012C00C8. The
        // mask keeps a negative y from spilling into x.
        send(position_, {static_cast<long>(self_), 0, (static_cast<long>(x) << 16) | (y & 0xFFFF),
                         CurrentTime, static_cast<long>(copy_)});
        // Each of the two waits gets the full timeout, so a drop can take up to twice timeout_ms.
        // After a missing status the target is told that the drag has left.
        if (!run_until(timeout_ms, [&] { return got_status_; })) {
            send(leave_, {static_cast<long>(self_), 0, 0, 0, 0});
            r.why = "no XdndStatus from the target";
            return r;
        }
        r.status_accepted = status_accepted_;
        send(drop_, {static_cast<long>(self_), 0, CurrentTime, 0, 0});
        // The file list is handed over during this wait, as handle() answers the target's
        // SelectionRequest from inside run_until().
        r.finished = run_until(timeout_ms, [&] { return got_finished_; });
        r.finished_accepted = finished_accepted_;
        if (!r.finished)
            r.why = "no XdndFinished from the target";
        return r;
    }

private:
    // The top-level window under the point that takes XDND drops.
    Window aware_window_at(int x, int y) {
        // Descends from the root one child at a time, through window manager frames, until a
        // window has the XdndAware property. The coordinates passed in stay root-relative at every
        // depth.
        Window at = root_;
        for (int depth = 0; depth < 8; ++depth) {
            Window child = 0;
            int cx = 0, cy = 0;
            if (!XTranslateCoordinates(dpy_, root_, at, x, y, &cx, &cy, &child) || !child)
                return 0;
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, left = 0;
            unsigned char* data = nullptr;
            // One unit is enough, because only the property's presence counts: type is None when
            // it does not exist.
            if (XGetWindowProperty(dpy_, child, aware_, 0, 1, False, AnyPropertyType, &type,
                                   &format, &count, &left, &data) == Success) {
                if (data)
                    XFree(data);
                if (type != None)
                    return child;
            }
            at = child;
        }
        return 0;
    }

    // Needs target_ to be set, and at most five values, the size of the message's long array.
    // Slots not given stay zero.
    void send(Atom message, std::initializer_list<long> data) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.display = dpy_;
        e.xclient.window = target_;
        e.xclient.message_type = message;
        e.xclient.format = 32;
        int i = 0;
        for (long v : data)
            e.xclient.data.l[i++] = v;
        XSendEvent(dpy_, target_, False, NoEventMask, &e);
        XFlush(dpy_);
    }

    void handle(XEvent& e) {
        if (e.type == ClientMessage && e.xclient.message_type == status_) {
            got_status_ = true;
            // Bit 0 of the second slot is the target's yes or no; the same place is read in the
            // finished message.
            status_accepted_ = e.xclient.data.l[1] & 1;
        } else if (e.type == ClientMessage && e.xclient.message_type == finished_) {
            got_finished_ = true;
            finished_accepted_ = e.xclient.data.l[1] & 1;
        } else if (e.type == SelectionRequest) {
            const XSelectionRequestEvent& q = e.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = dpy_;
            reply.xselection.requestor = q.requestor;
            reply.xselection.selection = q.selection;
            reply.xselection.target = q.target;
            reply.xselection.time = q.time;
            // None tells the requestor that the conversion was refused, which is the answer for
            // any type but the URI list.
            reply.xselection.property = None;
            if (q.target == uri_list_) {
                // A requestor that names no property gets the data under the target atom's name.
                const Atom property = q.property ? q.property : q.target;
                XChangeProperty(dpy_, q.requestor, property, uri_list_, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(list_.data()),
                                static_cast<int>(list_.size()));
                reply.xselection.property = property;
            }
            // Sent after the property is written, so the data is there when the requestor learns
            // of it.
            XSendEvent(dpy_, q.requestor, False, NoEventMask, &reply);
            XFlush(dpy_);
        }
    }

    // Handles events until done() holds or the time is up; false means it timed out.
    template <class Done>
    bool run_until(int timeout_ms, Done done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (!done()) {
            // The queue is emptied before polling: Xlib may already have read events off the
            // socket, and poll() would then sleep with work waiting.
            while (XPending(dpy_) > 0) {
                XEvent e;
                XNextEvent(dpy_, &e);
                handle(e);
            }
            if (done())
                break;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            // Also keeps a negative timeout from poll(), which would wait without end.
            if (left.count() <= 0)
                return false;
            pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left.count()));
        }
        return true;
    }

    Display* dpy_ = nullptr;
    Window root_ = 0, self_ = 0, target_ = 0;
    Atom aware_ = 0, enter_ = 0, position_ = 0, status_ = 0, drop_ = 0, finished_ = 0, leave_ = 0,
         selection_ = 0, copy_ = 0, uri_list_ = 0;
    std::string list_;
    bool got_status_ = false, status_accepted_ = false;
    bool got_finished_ = false, finished_accepted_ = false;
};

} // namespace

DropResult xdnd_drop(int x, int y, const std::vector<std::string>& paths, int timeout_ms) {
    Source s;
    return s.drop(x, y, paths, timeout_ms);
}

} // namespace kestrel::test
