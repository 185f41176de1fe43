// Window DCs: visible regions, GetDC and friends, scrolling, PrintWindow
// and LockWindowUpdate.
#include "platform/gdi/dc.h"
#include "platform/gdi/paint.h"
#include "platform/user/wm.h"

#include <win32/winerror.h>
#include <win32/wingdi.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace kestrel::user {

namespace {

// Hands out device contexts that draw into a top-level window's surface, limited to the part of
// the window that may show, and moves pixels on that surface for scrolling. GetDCEx computes the
// origin and visible region in surface coordinates and records each DC in window_dcs() with its
// window; ReleaseDC reports the area as changed, and destroys the DC unless own_dcs() keeps it for
// a CS_OWNDC window or CS_CLASSDC class. The surface must exist before visible_region is asked, or
// the answer is empty. Much of the arithmetic converts between screen, client and surface
// coordinates, the last measured from the top-level window's corner.
struct WindowDc {
    HWND hwnd = nullptr;
    bool validate = false;
};

std::unordered_map<HDC, WindowDc>& window_dcs() {
    static std::unordered_map<HDC, WindowDc> dcs;
    return dcs;
}

// The offset from a window's window coordinates to its top-level surface.
POINT surface_offset(const Window& w, const Window& top) {
    // A window at screen (130, 250) inside a top-level one at (100, 200) has the offset (30, 50).
    RECT wr = window_rect_screen(w), tr = window_rect_screen(top);
    return POINT{wr.left - tr.left, wr.top - tr.top};
}

RECT to_surface(const Window& w, const Window& top, RECT r_in_parent_coords) {
    // Rectangles stored on a window are in its parent's client coordinates.
    POINT po = client_origin(*lookup_window(w.parent));
    RECT tr = window_rect_screen(top);
    offset_rect(r_in_parent_coords, po.x - tr.left, po.y - tr.top);
    return r_in_parent_coords;
}

void subtract_window(gdi::Region& r, const Window& other, const Window& top) {
    RECT box = to_surface(other, top, other.window);
    // A shape is stored relative to its window's corner, so a copy is shifted to where the box
    // lies. It takes the place of the box, leaving whatever shows through its gaps in the region.
    if (other.shape) {
        gdi::Region s = *other.shape;
        s.offset(box.left, box.top);
        r.subtract(s);
        return;
    }
    r.subtract(box);
}

// CS_OWNDC windows keep one DC of their own, CS_CLASSDC classes one for all
// their windows; GetDC hands it out again with its attributes as they were
// left, bound afresh to the window asking.
std::unordered_map<const void*, HDC>& own_dcs() {
    static std::unordered_map<const void*, HDC> dcs;
    return dcs;
}

// The key is the window's handle for CS_OWNDC and the class's address for CS_CLASSDC; CS_OWNDC
// wins if both are set. Null means the window keeps no DC. window_dcs_gone must drop entries under
// these same keys.
const void* own_dc_key(const Window& w) {
    UINT cs = w.cls ? w.cls->style : 0;
    if (cs & CS_OWNDC)
        return w.handle;
    if (cs & CS_CLASSDC)
        return w.cls.get();
    return nullptr;
}

bool is_own_dc(HDC dc) {
    for (const auto& [key, own] : own_dcs())
        if (own == dc)
            return true;
    return false;
}

// The handle is copied before the erase that would invalidate it, and leaves both maps before the
// DC is destroyed, so neither map is left with a dead handle. An unknown key does nothing.
void drop_own_dc(const void* key) {
    auto it = own_dcs().find(key);
    if (it == own_dcs().end())
        return;
    HDC dc = it->second;
    own_dcs().erase(it);
    window_dcs().erase(dc);
    gdi::destroy_dc(dc);
}

bool locked(const Window& w) {
    HWND lock = user_state().lock_update;
    if (!lock)
        return false;
    for (const Window* cur = &w; cur; cur = lookup_window(cur->parent)) {
        if (cur->handle == lock)
            return true;
        if (is_desktop(*cur))
            break;
    }
    return false;
}

} // namespace

void rebind_window_dcs(const std::shared_ptr<gdi::Surface>& old,
                       const std::shared_ptr<gdi::Surface>& fresh) {
    // The new store keeps the old one's pixels where they were, so the
    // DC's origin and visible region still say the right thing.
    for (const auto& entry : window_dcs()) {
        gdi::DC* d = gdi::dc_table().get(kernel::to_value(entry.first));
        // Only DCs on the replaced surface are switched. Left alone, they would go on drawing into
        // the old store, which bound_surface keeps alive.
        if (d && d->bound_surface == old) {
            d->bound_surface = fresh;
            d->clip_changed();
        }
    }
}

void window_dcs_gone(Window& w) {
    if (w.cls && (w.cls->style & CS_OWNDC))
        drop_own_dc(w.handle);
    // The class's DC serves all its windows, so it goes only with the last one. The windows count
    // must therefore already be lowered when this is called.
    if (w.cls && (w.cls->style & CS_CLASSDC) && w.cls->windows <= 0)
        drop_own_dc(w.cls.get());
}

gdi::Region visible_region(Window& w, bool client_only, bool clip_children, bool clip_siblings) {
    Window* top = top_level_of(w);
    if (!top || is_desktop(*top) || !really_visible(w))
        return gdi::Region();
    gdi::Region vis(to_surface(w, *top, client_only ? w.client : w.window));
    if (w.shape) {
        gdi::Region s = *w.shape;
        POINT o = surface_offset(w, *top);
        s.offset(o.x, o.y);
        vis.intersect(s);
    }
    if (clip_children) {
        for (HWND c : w.children) {
            Window* cw = lookup_window(c);
            if (cw && (cw->style & WS_VISIBLE))
                subtract_window(vis, *cw, *top);
        }
    }
    // Up the tree: each ancestor's client area bounds what shows, and
    // siblings above clip where the window asks for it.
    bool siblings = clip_siblings;
    for (Window* cur = &w; cur != top;) {
        Window* parent = lookup_window(cur->parent);
        if (!parent)
            break;
        if (siblings) {
            for (HWND s : parent->children) {
                if (s == cur->handle)
                    break;
                Window* sw = lookup_window(s);
                if (sw && (sw->style & WS_VISIBLE))
                    subtract_window(vis, *sw, *top);
            }
        }
        vis.intersect(to_surface(*parent, *top, parent->client));
        cur = parent;
        siblings = (cur->style & WS_CLIPSIBLINGS) != 0;
    }
    if (top->shape)
        vis.intersect(*top->shape);
    vis.intersect(RECT{0, 0, top->surface ? top->surface->width() : 0,
                       top->surface ? top->surface->height() : 0});
    return vis;
}

} // namespace kestrel::user

using namespace kestrel;
using namespace kestrel::user;

HDC WINAPI GetDCEx(HWND h, HRGN rgn, DWORD flags) {
    if (!kernel::gui_thread_check("GetDCEx"))
        return nullptr;
    if (!h)
        h = user_state().desktop;
    Window* w = checked_window(h);
    if (!w)
        return nullptr;
    std::optional<gdi::Region> extra;
    if (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN)) {
        if (gdi::Region* r = gdi::region_from_handle(rgn)) {
            extra = *r;
            // The region is ours now, as documented.
            gdi::delete_region_handle(rgn);
        } else if (rgn && rgn != reinterpret_cast<HRGN>(1)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
    }
    if (is_desktop(*w)) {
        // The screen DC works on the composed screen: a blit from it is a
        // screenshot; what is drawn on it lasts until the windows beneath
        // are composed again, as on a real screen.
        auto frame = std::const_pointer_cast<gdi::Surface>(screen_surface());
        HDC dc = gdi::create_surface_dc(frame, POINT{0, 0}, std::nullopt);
        if (gdi::DC* d = gdi::dc_from_handle(dc))
            d->owner = h;
        if (dc)
            window_dcs()[dc] = WindowDc{h, false};
        return dc;
    }
    Window* top = top_level_of(*w);
    ensure_surface(*top);
    bool window_dc = flags & DCX_WINDOW;
    bool cache = flags & DCX_CACHE;
    bool clip_children = (flags & DCX_CLIPCHILDREN) || (!cache && (w->style & WS_CLIPCHILDREN));
    bool clip_siblings = (flags & DCX_CLIPSIBLINGS) || (!cache && (w->style & WS_CLIPSIBLINGS));
    gdi::Region vis;
    if ((flags & DCX_PARENTCLIP) && !is_top_level(*w)) {
        Window* parent = lookup_window(w->parent);
        vis = visible_region(*parent, true, false, (parent->style & WS_CLIPSIBLINGS) != 0);
        vis.intersect(visible_region(*w, !window_dc, false, false).bounds());
    } else {
        vis = visible_region(*w, !window_dc, clip_children, clip_siblings);
    }
    RECT wr = window_rect_screen(*w), tr = window_rect_screen(*top);
    RECT cr = client_rect_screen(*w);
    POINT origin = window_dc ? POINT{wr.left - tr.left, wr.top - tr.top}
                             : POINT{cr.left - tr.left, cr.top - tr.top};
    if (extra) {
        gdi::Region r = *extra;
        if (flags & kDcxClientRegion)
            r.offset(origin.x, origin.y);
        else
            r.offset(-tr.left, -tr.top);
        if (flags & DCX_INTERSECTRGN)
            vis.intersect(r);
        else
            vis.subtract(r);
    }
    if (flags & DCX_INTERSECTUPDATE) {
        gdi::Region upd = w->update;
        POINT co{cr.left - tr.left, cr.top - tr.top};
        upd.offset(co.x, co.y);
        vis.intersect(upd);
    }
    if (locked(*w) && !(flags & DCX_LOCKWINDOWUPDATE))
        vis.clear();
    // The kept DC is the client-area one; frame DCs always come fresh.
    const void* own_key = (flags & (DCX_CACHE | DCX_WINDOW)) ? nullptr : own_dc_key(*w);
    if (own_key) {
        auto it = own_dcs().find(own_key);
        gdi::DC* d =
            it == own_dcs().end() ? nullptr : gdi::dc_table().get(kernel::to_value(it->second));
        if (d) {
            d->bound_surface = top->surface;
            d->origin = origin;
            d->set_visible(std::move(vis));
            d->owner = h;
            window_dcs()[it->second] = WindowDc{h, (flags & DCX_VALIDATE) != 0};
            return it->second;
        }
    }
    HDC dc = gdi::create_surface_dc(top->surface, origin, std::move(vis));
    if (!dc) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (gdi::DC* d = gdi::dc_from_handle(dc))
        d->owner = h;
    window_dcs()[dc] = WindowDc{h, (flags & DCX_VALIDATE) != 0};
    if (own_key)
        own_dcs()[own_key] = dc;
    return dc;
}

HDC WINAPI GetDC(HWND h) {
    if (!kernel::gui_thread_check("GetDC"))
        return nullptr;
    return GetDCEx(h, nullptr, 0);
}

HDC WINAPI GetWindowDC(HWND h) {
    if (!kernel::gui_thread_check("GetWindowDC"))
        return nullptr;
    return GetDCEx(h, nullptr, DCX_WINDOW);
}

int WINAPI ReleaseDC(HWND h, HDC dc) {
    if (!kernel::gui_thread_check("ReleaseDC"))
        return 0;
    auto it = window_dcs().find(dc);
    if (it == window_dcs().end() || (h && it->second.hwnd != h && lookup_window(h)))
        return 0;
    HWND owner = it->second.hwnd;
    bool validate = it->second.validate;
    // A window's or class's own DC stays; what was drawn still shows.
    bool own = is_own_dc(dc);
    if (!own)
        window_dcs().erase(it);
    if (Window* w = lookup_window(owner)) {
        if (gdi::DC* d = gdi::dc_from_handle(dc); d && d->visible) {
            if (!d->visible->empty()) {
                RECT area = d->visible->bounds();
                window_surface_changed(*w, &area);
            }
        }
        if (validate)
            redraw(*w, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
    }
    if (!own)
        gdi::destroy_dc(dc);
    return 1;
}

HWND WINAPI WindowFromDC(HDC dc) {
    if (!kernel::gui_thread_check("WindowFromDC"))
        return nullptr;
    auto it = window_dcs().find(dc);
    if (it == window_dcs().end() || !lookup_window(it->second.hwnd))
        return nullptr;
    return it->second.hwnd;
}

BOOL WINAPI LockWindowUpdate(HWND h) {
    if (!kernel::gui_thread_check("LockWindowUpdate"))
        return FALSE;
    if (!h) {
        HWND old = user_state().lock_update;
        user_state().lock_update = nullptr;
        // What was drawn while locked was lost; it is painted again.
        if (Window* w = lookup_window(old))
            redraw(*w, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        return TRUE;
    }
    if (!checked_window(h))
        return FALSE;
    if (user_state().lock_update && user_state().lock_update != h) {
        SetLastError(ERROR_SCREEN_ALREADY_LOCKED);
        return FALSE;
    }
    user_state().lock_update = h;
    return TRUE;
}

namespace {

// Moves the pixels of `area` (surface coordinates) by (dx, dy) within the
// surface; only pixels whose source and destination both lie in `valid`
// move. Answers the destination pixels that received something.
gdi::Region shift_pixels(gdi::Surface& s, const gdi::Region& valid, const RECT& area, int dx,
                         int dy) {
    gdi::Region src = valid;
    // For an area 100 rows high and dy = -10, rows 0 to 99 are the source, the destination -10 to
    // 89 is cut to 0 to 89, and rows 90 to 99 received nothing.
    src.intersect(area);
    gdi::Region dst = src;
    dst.offset(dx, dy);
    dst.intersect(valid);
    dst.intersect(area);
    if (dst.empty())
        return dst;
    RECT box = dst.bounds();
    int bw = box.right - box.left, bh = box.bottom - box.top;
    // Goes through a buffer because source and destination overlap; writing in place could
    // overwrite pixels that are still to be read.
    std::vector<std::uint32_t> tmp(static_cast<std::size_t>(bw) * bh);
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
            int sx = box.left + x - dx, sy = box.top + y - dy;
            // The buffer spans the bounding box, which can be larger than the region, so a source
            // point may fall off the surface. Those cells stay 0, and only cells within dst are
            // written back.
            if (s.contains(sx, sy))
                tmp[static_cast<std::size_t>(y) * bw + x] = s.pixel(sx, sy);
        }
    dst.for_each_rect([&](const RECT& r) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                s.set_pixel(x, y, tmp[static_cast<std::size_t>(y - box.top) * bw + x - box.left]);
    });
    s.touch();
    return dst;
}

// Either output may be null. The region handle must already exist, as its contents are replaced;
// the rectangle receives the bounding box only.
void report_update(const gdi::Region& upd, HRGN out_rgn, LPRECT out_rect) {
    if (out_rgn)
        if (gdi::Region* r = gdi::region_from_handle(out_rgn))
            *r = upd;
    if (out_rect)
        *out_rect = upd.bounds();
}

} // namespace

int WINAPI ScrollWindowEx(HWND h, int dx, int dy, const RECT* scroll, const RECT* clip,
                          HRGN out_rgn, LPRECT out_rect, UINT flags) {
    if (!kernel::gui_thread_check("ScrollWindowEx"))
        return 0;
    Window* w = checked_window(h);
    if (!w)
        return 0;
    auto keep = share_window(h);
    RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    RECT area = scroll ? intersect(*scroll, client) : client;
    if (clip)
        area = intersect(area, *clip);
    gdi::Region update;
    Window* top = top_level_of(*w);
    if (top && !is_desktop(*top) && really_visible(*w) && !locked(*w)) {
        ensure_surface(*top);
        RECT cr = client_rect_screen(*w), tr = window_rect_screen(*top);
        POINT co{cr.left - tr.left, cr.top - tr.top};
        gdi::Region vis = visible_region(*w, true, true, true);
        RECT sarea = area;
        offset_rect(sarea, co.x, co.y);
        gdi::Region moved = shift_pixels(*top->surface, vis, sarea, dx, dy);
        RECT changed = moved.bounds();
        if (!moved.empty())
            window_surface_changed(*w, &changed);
        moved.offset(-co.x, -co.y);
        update = gdi::Region(area);
        update.subtract(moved);
    } else {
        update = gdi::Region(area);
    }
    // What was waiting to be painted moves with the pixels.
    gdi::Region pending = w->update;
    pending.intersect(area);
    if (!pending.empty()) {
        w->update.subtract(pending);
        pending.offset(dx, dy);
        pending.intersect(area);
        w->update.unite(pending);
    }
    if (flags & SW_SCROLLCHILDREN) {
        for (HWND c : std::vector<HWND>(w->children)) {
            Window* cw = lookup_window(c);
            if (!cw)
                continue;
            if (scroll && rect_empty(intersect(cw->window, *scroll)))
                continue;
            SetWindowPos(c, nullptr, cw->window.left + dx, cw->window.top + dy, 0, 0,
                         SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
        }
    }
    if (!(w = lookup_window(h)))
        return 0;
    report_update(update, out_rgn, out_rect);
    if (flags & (SW_INVALIDATE | SW_ERASE)) {
        UINT rf = RDW_INVALIDATE | ((flags & SW_ERASE) ? RDW_ERASE : 0) |
                  ((flags & SW_SCROLLCHILDREN) ? RDW_ALLCHILDREN : 0);
        redraw(*w, &update, rf);
    }
    return update.empty() ? NULLREGION : update.complexity();
}

BOOL WINAPI ScrollWindow(HWND h, int dx, int dy, const RECT* scroll, const RECT* clip) {
    // Without a scroll rectangle the children move too, as documented.
    UINT flags = SW_INVALIDATE | SW_ERASE | (scroll ? 0 : SW_SCROLLCHILDREN);
    // NULLREGION is 1, so a scroll that leaves nothing to paint still counts as success; 0 means
    // failure.
    return ScrollWindowEx(h, dx, dy, scroll, clip, nullptr, nullptr, flags) != 0;
}

BOOL WINAPI ScrollDC(HDC hdc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN out_rgn,
                     LPRECT out_rect) {
    if (!kernel::gui_thread_check("ScrollDC"))
        return FALSE;
    gdi::DC* dc = gdi::dc_from_handle(hdc);
    if (!dc)
        return FALSE;
    auto surface = dc->surface();
    if (!surface)
        return FALSE;
    // Logical to device.
    POINT d0 = dc->lp_to_dp(POINT{0, 0}), d1 = dc->lp_to_dp(POINT{dx, dy});
    int ddx = d1.x - d0.x, ddy = d1.y - d0.y;
    gdi::Region valid;
    if (!gdi::effective_clip(*dc, valid))
        return FALSE;
    RECT area = scroll ? dc->lp_to_dp(*scroll) : valid.bounds();
    if (clip)
        area = intersect(area, dc->lp_to_dp(*clip));
    valid.offset(dc->origin.x, dc->origin.y);
    RECT sarea = area;
    offset_rect(sarea, dc->origin.x, dc->origin.y);
    gdi::Region moved = shift_pixels(*surface, valid, sarea, ddx, ddy);
    if (Window* w = lookup_window(WindowFromDC(hdc)); w && !moved.empty()) {
        RECT changed = moved.bounds();
        window_surface_changed(*w, &changed);
    }
    // The uncovered part, in device coordinates.
    gdi::Region exposed(sarea);
    gdi::Region src_vis = valid;
    src_vis.intersect(sarea);
    exposed.intersect(src_vis);
    exposed.subtract(moved);
    exposed.offset(-dc->origin.x, -dc->origin.y);
    report_update(exposed, out_rgn, out_rect);
    return TRUE;
}

BOOL WINAPI PrintWindow(HWND h, HDC target, UINT flags) {
    if (!kernel::gui_thread_check("PrintWindow"))
        return FALSE;
    Window* w = checked_window(h);
    if (!w || !gdi::dc_from_handle(target))
        return FALSE;
    auto keep = share_window(h);
    // The backing store holds the window whole, whatever covers it on the
    // screen; bring it up to date and copy it.
    UpdateWindow(h);
    if (!(w = lookup_window(h)))
        return FALSE;
    bool client = flags & PW_CLIENTONLY;
    HDC src = GetDCEx(h, nullptr, DCX_CACHE | (client ? 0 : DCX_WINDOW));
    if (!src)
        return FALSE;
    RECT r = client
                 ? RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top}
                 : RECT{0, 0, w->window.right - w->window.left, w->window.bottom - w->window.top};
    BOOL ok = BitBlt(target, 0, 0, r.right, r.bottom, src, 0, 0, SRCCOPY);
    ReleaseDC(h, src);
    return ok;
}
