// Update regions and the painting cycle: invalidation, validation,
// WM_NCPAINT / WM_ERASEBKGND / WM_PAINT, BeginPaint and EndPaint.
#include "platform/gdi/dc.h"
#include "platform/user/look/nonclient.h"
#include "platform/user/menu_bar.h"
#include "platform/user/services/seam.h"
#include "platform/user/sysparams.h"
#include "platform/user/wm.h"

#include <win32/winerror.h>
#include <win32/wingdi.h>

namespace kestrel::user {

namespace {

// Each window carries an update region in its own client coordinates and three flags:
// erase_pending, nc_pending and internal_paint. The code here records what needs repainting in
// them and turns it into messages. Invalidation and validation go through redraw, which only marks
// state unless told to act at once; paint_now then sends the messages directly, while
// next_paint_window finds a marked window for later. BeginPaint takes the region over and clears
// it, and EndPaint hands the DC back. Every message may destroy the window, so handles are looked
// up again after a send.
RECT client_box(const Window& w) {
    return RECT{0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top};
}

// Where a child's window rectangle lies in its parent's client coordinates
// is where it is stored; its client area is offset from that.
void redraw_children(Window& w, const gdi::Region* area, UINT flags) {
    // Hidden children are skipped along with everything below them, so no update state is recorded
    // there.
    for (HWND c : std::vector<HWND>(w.children)) {
        Window* cw = lookup_window(c);
        if (!cw || !(cw->style & WS_VISIBLE))
            continue;
        if (area) {
            gdi::Region part = *area;
            part.intersect(cw->window);
            if (part.empty())
                continue;
            // Moves the part from the parent's client coordinates to the child's. With a child
            // window at (10,10)-(110,60) whose client area starts at (12,30), an area of
            // (0,0)-(50,50) is cut to (10,10)-(50,50) and becomes (-2,-20)-(38,20). The negative
            // strip lies on the frame.
            part.offset(-cw->client.left, -cw->client.top);
            // A child's frame is part of what it repaints.
            UINT child_flags = flags;
            RECT cb = client_box(*cw);
            gdi::Region outside = part;
            outside.subtract(cb);
            // Whatever is left outside the client box touches the frame, which the update region
            // cannot hold because redraw clips to the client area. The flag carries that
            // information instead.
            if (!outside.empty() && (flags & RDW_INVALIDATE))
                child_flags |= RDW_FRAME;
            redraw(*cw, &part, child_flags);
        } else {
            redraw(*cw, nullptr, flags | ((flags & RDW_INVALIDATE) ? RDW_FRAME : 0));
        }
    }
}

// RDW_NOCHILDREN wins over RDW_ALLCHILDREN. With neither, the style decides: a parent without
// WS_CLIPCHILDREN draws over its children, so they have to be repainted with it.
bool includes_children(const Window& w, UINT flags) {
    if (flags & RDW_NOCHILDREN)
        return false;
    if (flags & RDW_ALLCHILDREN)
        return true;
    return !(w.style & WS_CLIPCHILDREN);
}

void paint_now(Window& w, bool erase_only, bool children);

} // namespace

// A null area means the whole client area. The steps run in a fixed order: invalidate, validate,
// the flags that cancel, the children, and last any immediate painting, so messages go out only
// when the whole tree is marked.
void redraw(Window& w, const gdi::Region* area, UINT flags) {
    gdi::Region client = area ? *area : gdi::Region(client_box(w));
    client.intersect(client_box(w));
    if (flags & RDW_INVALIDATE) {
        w.update.unite(client);
        // RDW_ERASE and RDW_FRAME count only together with RDW_INVALIDATE; alone they change
        // nothing.
        if (flags & RDW_ERASE)
            w.erase_pending = true;
        if (flags & RDW_FRAME)
            w.nc_pending = true;
    }
    if (flags & RDW_INTERNALPAINT)
        w.internal_paint = true;
    if (flags & RDW_VALIDATE) {
        w.update.subtract(client);
        // The erase stays due while any part of the region is left. Validating (0,0)-(100,50) out
        // of (0,0)-(100,100) leaves the lower half, and its background must still be erased.
        if (w.update.empty())
            w.erase_pending = false;
        if (flags & RDW_NOFRAME)
            w.nc_pending = false;
    }
    // Coming after the invalidation, RDW_NOERASE and RDW_NOINTERNALPAINT win when a call also
    // passes their opposites.
    if (flags & RDW_NOERASE)
        w.erase_pending = false;
    if (flags & RDW_NOINTERNALPAINT)
        w.internal_paint = false;
    // The immediate flags are taken out for the children. Otherwise each child would send its
    // messages in the middle of the marking, before its siblings were done.
    if (includes_children(w, flags)) {
        if (area) {
            redraw_children(w, &client, flags & ~(RDW_UPDATENOW | RDW_ERASENOW));
        } else {
            gdi::Region whole(client_box(w));
            redraw_children(w, &whole, flags & ~(RDW_UPDATENOW | RDW_ERASENOW));
        }
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        // RDW_UPDATENOW outranks RDW_ERASENOW when both are given. The descent into children
        // depends on RDW_NOCHILDREN alone here, so children of a WS_CLIPCHILDREN parent are
        // painted if they have something pending, even though this call did not mark them.
        bool children = !(flags & RDW_NOCHILDREN);
        paint_now(w, !(flags & RDW_UPDATENOW), children);
    }
}

// With a filter, only that window and its descendants are searched. Nothing is cleared here, so
// the same window is found again until its region and flags are cleared elsewhere.
HWND next_paint_window(HWND filter) {
    // Parents before their children, top of the Z order first.
    std::vector<HWND> stack;
    if (filter) {
        Window* f = lookup_window(filter);
        if (!f)
            return nullptr;
        stack.push_back(filter);
    } else {
        Window* desk = lookup_window(user_state().desktop);
        // Pushed in reverse so that the first child is popped first: for children A and B the
        // stack holds B, A, and A with all its descendants is visited before B.
        for (auto it = desk->children.rbegin(); it != desk->children.rend(); ++it)
            stack.push_back(*it);
    }
    while (!stack.empty()) {
        HWND h = stack.back();
        stack.pop_back();
        Window* w = lookup_window(h);
        // Dropping a hidden window here also drops its subtree, as its children are never pushed.
        if (!w || !(w->style & WS_VISIBLE) || !really_visible(*w))
            continue;
        if (!w->update.empty() || w->internal_paint || w->nc_pending)
            return h;
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
            stack.push_back(*it);
    }
    return nullptr;
}

bool paint_pending() {
    return next_paint_window(nullptr) != nullptr;
}

// The region argument is unused; the frame is drawn whole each time.
void nc_paint(Window& w, HRGN) {
    HWND h = w.handle;
    RECT wr = window_rect_screen(w);
    look::NcLayout layout =
        look::nc_layout(wr, w.style, w.exstyle, ncl_menu_height(w) > 0, ncl_menu_height(w));
    // Nothing to draw for a window without a frame.
    RECT client_in_window = w.client;
    // Both rectangles are stored in the parent's coordinates, so the client area is shifted to the
    // window's own origin. Window and client both at (10,10)-(110,60) give (0,0)-(100,50), the
    // full window size, which means there is no frame.
    offset_rect(client_in_window, -w.window.left, -w.window.top);
    if (client_in_window.left == 0 && client_in_window.top == 0 &&
        client_in_window.right == w.window.right - w.window.left &&
        client_in_window.bottom == w.window.bottom - w.window.top)
        return;
    HDC dc = GetWindowDC(h);
    if (!dc)
        return;
    look::NcState st;
    st.active = w.active_frame;
    st.text = w.text;
    // The button is passed on as pressed only while over_button is set, so it is drawn released
    // when the tracking has left it.
    if (user_state().tracking && user_state().tracking->hwnd == h &&
        user_state().tracking->over_button)
        st.pressed = user_state().tracking->pressed_button;
    st.close_disabled = close_disabled(w);
    st.vscroll = own_scroll_shown(w, true);
    st.hscroll = own_scroll_shown(w, false);
    look::paint_nonclient(dc, layout, st);
    const MenuBarCallbacks& callbacks = menu_bar_callbacks();
    // The window's id field is read as its menu handle here. An empty menu rectangle means there
    // is no bar to paint.
    if (callbacks.paint && !rect_empty(layout.menu) && lookup_window(h))
        callbacks.paint(h, reinterpret_cast<HMENU>(w.id), dc, layout.menu);
    ReleaseDC(h, dc);
}

namespace {

void send_ncpaint(Window& w) {
    HWND h = w.handle;
    // Cleared before the send, so a frame invalidation made by the handler stays pending instead
    // of being wiped afterwards.
    w.nc_pending = false;
    send(h, WM_NCPAINT, 1, 0);
}

// Works from the frame to the background or the painting and then to the children, so that a child
// paints over its parent. A window that is not really visible ends the descent and keeps its
// pending state.
void paint_now(Window& w, bool erase_only, bool children) {
    HWND h = w.handle;
    if (!really_visible(w))
        return;
    if (w.nc_pending)
        send_ncpaint(w);
    if (!lookup_window(h))
        return;
    if (erase_only) {
        if (w.erase_pending && !w.update.empty()) {
            // DCX_INTERSECTUPDATE clips to the update region, which is left in place: the erase
            // alone does not validate, and WM_PAINT still follows.
            HDC dc = GetDCEx(h, nullptr,
                             DCX_CACHE | DCX_INTERSECTUPDATE |
                                 ((w.style & WS_CLIPCHILDREN) ? DCX_CLIPCHILDREN : 0) |
                                 ((w.style & WS_CLIPSIBLINGS) ? DCX_CLIPSIBLINGS : 0));
            w.erase_pending = false;
            if (dc) {
                // An answer of 0 means the handler did not erase, so the flag is set again and
                // BeginPaint will ask once more.
                if (send(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0)
                    if (Window* cur = lookup_window(h))
                        cur->erase_pending = true;
                ReleaseDC(h, dc);
            }
        }
    } else if (!w.update.empty() || w.internal_paint) {
        send(h, WM_PAINT, 0, 0);
        // Cleared here as well because a handler that never calls BeginPaint would otherwise leave
        // it set. The update region gets no such treatment and stays pending in that case.
        if (Window* cur = lookup_window(h))
            cur->internal_paint = false;
    }
    Window* cur = lookup_window(h);
    if (!cur || !children)
        return;
    for (HWND c : std::vector<HWND>(cur->children))
        if (Window* cw = lookup_window(c))
            paint_now(*cw, erase_only, true);
}

// Returns a copy of the region. A null handle gives an empty region with ok still true, so callers
// must test the handle themselves to tell "no region" from "an empty one".
gdi::Region region_arg(HRGN rgn, bool& ok) {
    ok = true;
    if (!rgn)
        return gdi::Region();
    gdi::Region* r = gdi::region_from_handle(rgn);
    if (!r) {
        ok = false;
        SetLastError(ERROR_INVALID_HANDLE);
        return gdi::Region();
    }
    return *r;
}

BOOL invalidate(HWND h, const gdi::Region* area, bool erase) {
    if (!h) {
        // The desktop: everything is repainted.
        Window* desk = lookup_window(user_state().desktop);
        for (HWND c : desk->children)
            if (Window* w = lookup_window(c))
                redraw(*w, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        damage_screen(RECT{0, 0, 1 << 20, 1 << 20});
        return TRUE;
    }
    Window* w = checked_window(h);
    if (!w)
        return FALSE;
    // RDW_FRAME is not passed, so the window's own frame is left alone; children whose frames are
    // touched still get it in redraw_children.
    redraw(*w, area, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
    return TRUE;
}

} // namespace

} // namespace kestrel::user

using namespace kestrel;
using namespace kestrel::user;

BOOL WINAPI InvalidateRect(HWND h, const RECT* r, BOOL erase) {
    if (!kernel::gui_thread_check("InvalidateRect"))
        return FALSE;
    if (!r)
        return invalidate(h, nullptr, erase);
    gdi::Region area(*r);
    return invalidate(h, &area, erase);
}

BOOL WINAPI InvalidateRgn(HWND h, HRGN rgn, BOOL erase) {
    if (!kernel::gui_thread_check("InvalidateRgn"))
        return FALSE;
    bool ok;
    gdi::Region area = region_arg(rgn, ok);
    if (!ok)
        return FALSE;
    // A null handle stands for the whole client area, whereas a valid but empty region adds
    // nothing to the update region.
    return invalidate(h, rgn ? &area : nullptr, erase);
}

BOOL WINAPI ValidateRect(HWND h, const RECT* r) {
    if (!kernel::gui_thread_check("ValidateRect"))
        return FALSE;
    Window* w = h ? checked_window(h) : nullptr;
    if (!w)
        return FALSE;
    gdi::Region area = r ? gdi::Region(*r) : gdi::Region();
    // Only this window's region shrinks; children keep theirs. A pending frame also stays, because
    // RDW_NOFRAME is not passed.
    redraw(*w, r ? &area : nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
    return TRUE;
}

BOOL WINAPI ValidateRgn(HWND h, HRGN rgn) {
    if (!kernel::gui_thread_check("ValidateRgn"))
        return FALSE;
    Window* w = checked_window(h);
    if (!w)
        return FALSE;
    bool ok;
    gdi::Region area = region_arg(rgn, ok);
    if (!ok)
        return FALSE;
    redraw(*w, rgn ? &area : nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
    return TRUE;
}

BOOL WINAPI UpdateWindow(HWND h) {
    if (!kernel::gui_thread_check("UpdateWindow"))
        return FALSE;
    Window* w = checked_window(h);
    if (!w)
        return FALSE;
    // Holds on to the window while paint_now sends messages, since a handler may destroy it.
    auto keep = share_window(h);
    paint_now(*w, false, true);
    return TRUE;
}

BOOL WINAPI RedrawWindow(HWND h, const RECT* r, HRGN rgn, UINT flags) {
    if (!kernel::gui_thread_check("RedrawWindow"))
        return FALSE;
    Window* w = h ? checked_window(h) : lookup_window(user_state().desktop);
    if (!w)
        return FALSE;
    auto keep = share_window(w->handle);
    bool ok = true;
    gdi::Region area;
    const gdi::Region* arg = nullptr;
    // The region takes precedence over the rectangle. With neither, arg stays null and the whole
    // client area is meant.
    if (rgn) {
        area = region_arg(rgn, ok);
        if (!ok)
            return FALSE;
        arg = &area;
    } else if (r) {
        area = gdi::Region(*r);
        arg = &area;
    }
    if (is_desktop(*w)) {
        // A request on the desktop goes to its top-level windows, each taken whole. The list is
        // copied because RDW_UPDATENOW sends messages, and their handlers can create or destroy
        // windows.
        for (HWND c : std::vector<HWND>(w->children))
            if (Window* cw = lookup_window(c))
                redraw(*cw, nullptr, flags | RDW_ALLCHILDREN);
        return TRUE;
    }
    // A whole-window invalidation with RDW_FRAME repaints the frame too.
    redraw(*w, arg, flags);
    return TRUE;
}

namespace {

// What GetUpdateRect and GetUpdateRgn do when asked to erase: the frame if
// it is due (WM_NCPAINT), then the background of the update region
// (WM_ERASEBKGND), each once.
void paint_frame_and_background(HWND h) {
    Window* w = lookup_window(h);
    if (w && w->nc_pending)
        send_ncpaint(*w);
    w = lookup_window(h);
    if (!w || !w->erase_pending || w->update.empty())
        return;
    HDC dc = GetDCEx(h, nullptr, DCX_CACHE | DCX_INTERSECTUPDATE);
    // The answer to WM_ERASEBKGND is not looked at, which keeps the erase to one time. The update
    // region is untouched, so WM_PAINT is still due.
    w->erase_pending = false;
    if (dc) {
        send(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        ReleaseDC(h, dc);
    }
}

} // namespace

BOOL WINAPI GetUpdateRect(HWND h, LPRECT out, BOOL erase) {
    if (!kernel::gui_thread_check("GetUpdateRect"))
        return FALSE;
    Window* w = checked_window(h);
    if (!w)
        return FALSE;
    // Taken before any message goes out, so the result describes the region as it was on entry
    // even if a handler validates it.
    RECT box = w->update.bounds();
    if (out)
        *out = box;
    if (erase)
        paint_frame_and_background(h);
    return !rect_empty(box);
}

int WINAPI GetUpdateRgn(HWND h, HRGN rgn, BOOL erase) {
    if (!kernel::gui_thread_check("GetUpdateRgn"))
        return 0;
    Window* w = checked_window(h);
    if (!w)
        return 0;
    gdi::Region* out = gdi::region_from_handle(rgn);
    if (!out) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    *out = w->update;
    if (erase)
        paint_frame_and_background(h);
    return out->complexity();
}

int WINAPI ExcludeUpdateRgn(HDC dc, HWND h) {
    if (!kernel::gui_thread_check("ExcludeUpdateRgn"))
        return 0;
    Window* w = checked_window(h);
    if (!w)
        return 0;
    // Takes the update region out of the DC's clipping, so that drawing skips what will be
    // repainted anyway. ExtSelectClipRgn works on a copy, which is why the handle can be deleted
    // straight after.
    gdi::Region upd = w->update;
    HRGN r = gdi::new_region_handle(upd);
    int res = ExtSelectClipRgn(dc, r, RGN_DIFF);
    DeleteObject(r);
    return res;
}

HDC WINAPI BeginPaint(HWND h, LPPAINTSTRUCT ps) {
    if (!kernel::gui_thread_check("BeginPaint"))
        return nullptr;
    Window* w = checked_window(h);
    if (!w)
        return nullptr;
    if (!ps) {
        // Without a PAINTSTRUCT there is nothing to carry the DC to EndPaint,
        // but the window is painted and validated all the same: else its
        // WM_PAINT would come back for ever.
        PAINTSTRUCT local;
        if (BeginPaint(h, &local))
            EndPaint(h, &local);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto keep = share_window(h);
    if (w->nc_pending)
        send_ncpaint(*w);
    if (!lookup_window(h))
        return nullptr;
    // The state is copied and cleared before WM_ERASEBKGND and the caller's painting. Anything
    // invalidated from here on counts as new and brings another WM_PAINT.
    gdi::Region update = w->update;
    bool erase = w->erase_pending;
    w->update.clear();
    w->erase_pending = false;
    w->internal_paint = false;

    std::memset(ps, 0, sizeof *ps);
    ps->rcPaint = update.bounds();
    // The saved region is passed as an explicit clip because w->update is already empty and
    // DCX_INTERSECTUPDATE would leave nothing to draw on.
    HRGN clip = gdi::new_region_handle(update);
    UINT flags = DCX_INTERSECTRGN | kDcxClientRegion;
    if (w->style & WS_CLIPCHILDREN)
        flags |= DCX_CLIPCHILDREN;
    if (w->style & WS_CLIPSIBLINGS)
        flags |= DCX_CLIPSIBLINGS;
    // A window with a DC of its own (or of its class) paints with that one.
    if (!(w->cls->style & (CS_OWNDC | CS_CLASSDC)))
        flags |= DCX_CACHE;
    HDC dc = GetDCEx(h, clip, flags);
    ps->hdc = dc;
    ps->fErase = TRUE;
    if (erase && dc) {
        LRESULT erased = send(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        // A non-zero answer means the background is done; 0 leaves fErase TRUE and the erasing to
        // the painter.
        ps->fErase = erased ? FALSE : TRUE;
    }
    return dc;
}

BOOL WINAPI EndPaint(HWND h, const PAINTSTRUCT* ps) {
    if (!kernel::gui_thread_check("EndPaint"))
        return FALSE;
    if (!ps)
        return FALSE;
    if (!lookup_window(h)) {
        // The window went while painting; the DC still goes back.
        if (ps->hdc)
            ReleaseDC(nullptr, ps->hdc);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // No validation happens here, as BeginPaint already did it. The DC may be null if BeginPaint
    // could not get one.
    if (ps->hdc)
        ReleaseDC(h, ps->hdc);
    // The painting covered the caret; it goes back on top.
    services::caret_paint(h);
    return TRUE;
}
