/*
 * Creates and destroys device contexts, maps points and lengths between logical and device space,
 * and works out the clip that drawing must respect. A new DC gets its stock objects, has their
 * selection counts raised by retain_state, and is then entered in the handle table. destroy_dc
 * undoes this for the current state and for every saved one. The clip is cached: setters only mark
 * it stale, and clip_rects rebuilds it on the next request.
 */
#include "platform/gdi/dc.h"

#include <win32/winbase.h>
#include <win32/winerror.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kestrel::gdi {

using kernel::HandleKind;
using kernel::to_handle;
using kernel::to_value;

namespace {
// a * b / c rounded half away from zero. |a| stays below 2^33 and |b|
// below 2^31, so the product fits in 64 bits.
long long mul_div(long long a, long long b, long long c) {
    if (c == 0)
        return 0;
    // Half of |c| is added before dividing magnitudes, and the sign is restored afterwards: 5 * 1
    // / 2 gives (5 + 1) / 2 = 3, and -5 * 1 / 2 gives -3. Adding the half to a signed n would
    // round negatives differently.
    long long n = a * b;
    long long q = (std::llabs(n) + std::llabs(c) / 2) / std::llabs(c);
    return (n >= 0) == (c > 0) ? q : -q;
}
} // namespace

kernel::HandleTable<DC>& dc_table() {
    // Built on first call, so code running during static initialisation elsewhere can already use
    // the table.
    static kernel::HandleTable<DC> t(HandleKind::DC);
    return t;
}

DC* dc_from_handle(HDC h) {
    DC* dc = dc_table().get(to_value(h));
    if (!dc)
        SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

std::shared_ptr<Surface> DC::surface() const {
    // A memory DC follows whatever bitmap its state holds now, so its surface can change without a
    // call to either clip setter.
    if (kind == DcKind::Memory)
        return st.bitmap ? st.bitmap->surface : nullptr;
    return bound_surface;
}

void DC::set_app_clip(std::optional<Region> clip) {
    st.app_clip = std::move(clip);
    clip_valid_ = false;
}

void DC::set_visible(std::optional<Region> vis) {
    visible = std::move(vis);
    clip_valid_ = false;
}

const std::vector<RECT>& DC::clip_rects() const {
    auto s = surface();
    // The surface pointer is part of the cache key because a change of bitmap does not clear
    // clip_valid_. The returned reference points at the cache itself, so its contents change at
    // the next rebuild.
    if (clip_valid_ && clip_surface_ == s.get())
        return clip_rects_;
    clip_rects_.clear();
    clip_bounds_ = RECT{0, 0, 0, 0};
    clip_surface_ = s.get();
    // Set before the null test, so a DC without a surface caches its empty clip too.
    clip_valid_ = true;
    if (!s)
        return clip_rects_;
    Region r(s->bounds());
    if (visible)
        r.intersect(*visible);
    if (st.app_clip) {
        // The application clip is stored relative to the DC's origin, while visible is already in
        // surface coordinates. The copy is shifted, not the stored region, which would otherwise
        // drift at each rebuild. With origin.x = 10, a clip from 0 to 50 covers 10 to 60.
        Region app = *st.app_clip;
        app.offset(origin.x, origin.y);
        r.intersect(app);
    }
    clip_rects_ = r.rects();
    clip_bounds_ = r.bounds();
    return clip_rects_;
}

RECT DC::clip_bounds() const {
    clip_rects();
    return clip_bounds_;
}

namespace {

LONG round_device(double v) {
    if (!std::isfinite(v))
        return 0;
    // Clamped while still a double, because llround has no defined result for values beyond long
    // long.
    return clamp_coord(std::llround(std::clamp(v, -1e12, 1e12)));
}

} // namespace

POINT DC::lp_to_dp(POINT p) const {
    const long long x = p.x, y = p.y;
    if (!identity_world()) {
        // Page coordinates, then the mapping mode, rounded once at the end.
        const XFORM& w = st.world;
        double px = x * double(w.eM11) + y * double(w.eM21) + w.eDx;
        double py = x * double(w.eM12) + y * double(w.eM22) + w.eDy;
        if (st.map_mode != MM_TEXT) {
            px = (px - st.window_org.x) * st.viewport_ext.cx / st.window_ext.cx;
            py = (py - st.window_org.y) * st.viewport_ext.cy / st.window_ext.cy;
        } else {
            px -= st.window_org.x;
            py -= st.window_org.y;
        }
        return POINT{round_device(px + st.viewport_org.x), round_device(py + st.viewport_org.y)};
    }
    if (st.map_mode == MM_TEXT)
        return POINT{clamp_coord(x - st.window_org.x + st.viewport_org.x),
                     clamp_coord(y - st.window_org.y + st.viewport_org.y)};
    // With window origin 2, extents 3 over 2 and viewport origin 10, x = 7 gives 5 * 3 / 2 = 7.5,
    // rounded to 8, then 18.
    return POINT{clamp_coord(mul_div(x - st.window_org.x, st.viewport_ext.cx, st.window_ext.cx) +
                             st.viewport_org.x),
                 clamp_coord(mul_div(y - st.window_org.y, st.viewport_ext.cy, st.window_ext.cy) +
                             st.viewport_org.y)};
}

POINT DC::dp_to_lp(POINT p) const {
    const long long x = p.x, y = p.y;
    if (!identity_world()) {
        double px = double(x - st.viewport_org.x), py = double(y - st.viewport_org.y);
        if (st.map_mode != MM_TEXT) {
            px = px * st.window_ext.cx / st.viewport_ext.cx;
            py = py * st.window_ext.cy / st.viewport_ext.cy;
        }
        // Undoes the window origin and the world translation together, leaving only the 2x2 part
        // to invert.
        px += st.window_org.x - double(st.world.eDx);
        py += st.window_org.y - double(st.world.eDy);
        // The world transform is never singular (SetWorldTransform refuses one).
        const XFORM& w = st.world;
        // With eM11 = 2, eM22 = 4 and no shear, det is 8, and px = 6 comes back as 6 * 4 / 8 = 3.
        const double det = double(w.eM11) * w.eM22 - double(w.eM12) * w.eM21;
        return POINT{round_device((px * w.eM22 - py * w.eM21) / det),
                     round_device((py * w.eM11 - px * w.eM12) / det)};
    }
    if (st.map_mode == MM_TEXT)
        return POINT{clamp_coord(x - st.viewport_org.x + st.window_org.x),
                     clamp_coord(y - st.viewport_org.y + st.window_org.y)};
    return POINT{clamp_coord(mul_div(x - st.viewport_org.x, st.window_ext.cx, st.viewport_ext.cx) +
                             st.window_org.x),
                 clamp_coord(mul_div(y - st.viewport_org.y, st.window_ext.cy, st.viewport_ext.cy) +
                             st.window_org.y)};
}

double DC::world_scale_x() const {
    // Length of the transformed unit x vector, so a pure rotation such as (0.6, 0.8) keeps scale
    // 1.
    return std::hypot(double(st.world.eM11), double(st.world.eM12));
}

double DC::world_scale_y() const {
    return std::hypot(double(st.world.eM21), double(st.world.eM22));
}

RECT DC::lp_to_dp(const RECT& r) const {
    POINT a = lp_to_dp(POINT{r.left, r.top});
    POINT b = lp_to_dp(POINT{r.right, r.bottom});
    // Sorted because a negative extent or mirroring transform swaps the corners.
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

int DC::lx_to_dx(int len) const {
    if (!identity_world())
        len = round_device(len * world_scale_x());
    if (st.map_mode == MM_TEXT)
        return len;
    // Origins play no part in a length. The mapped modes return a magnitude, whereas MM_TEXT above
    // passes the sign of len through.
    return clamp_coord(std::llabs(mul_div(len, st.viewport_ext.cx, st.window_ext.cx)));
}

int DC::ly_to_dy(int len) const {
    if (!identity_world())
        len = round_device(len * world_scale_y());
    if (st.map_mode == MM_TEXT)
        return len;
    return clamp_coord(std::llabs(mul_div(len, st.viewport_ext.cy, st.window_ext.cy)));
}

namespace {

void select_defaults(DC& dc) {
    // Stores each handle with its shared object but raises no counts; the creator calls
    // retain_state once the state is complete.
    dc.st.brush_handle = static_cast<HBRUSH>(stock_object(WHITE_BRUSH));
    dc.st.brush = share_brush(dc.st.brush_handle);
    dc.st.pen_handle = static_cast<HPEN>(stock_object(BLACK_PEN));
    dc.st.pen = share_pen(dc.st.pen_handle);
    dc.st.palette_handle = static_cast<HPALETTE>(stock_object(DEFAULT_PALETTE));
    dc.st.palette = share_palette(dc.st.palette_handle);
    dc.st.font_handle = stock_font(SYSTEM_FONT);
    dc.st.font = share_font(dc.st.font_handle);
}

HDC enter(std::shared_ptr<DC> dc) {
    // Taken before the move empties dc, and written through only when the table returned a handle.
    DC* raw = dc.get();
    HDC h = to_handle<HDC>(dc_table().add(std::move(dc)));
    if (h)
        raw->handle = h;
    return h;
}

} // namespace

HDC create_memory_dc() {
    auto dc = std::make_shared<DC>();
    dc->kind = DcKind::Memory;
    select_defaults(*dc);
    dc->st.bitmap_handle = default_bitmap();
    dc->st.bitmap = share_bitmap(dc->st.bitmap_handle);
    // Must follow the bitmap assignment, or release_state would later lower a count that was never
    // raised for it.
    retain_state(dc->st);
    return enter(std::move(dc));
}

HDC create_surface_dc(std::shared_ptr<Surface> surface, POINT origin,
                      std::optional<Region> visible) {
    auto dc = std::make_shared<DC>();
    dc->kind = DcKind::Surface;
    dc->bound_surface = std::move(surface);
    dc->origin = origin;
    dc->visible = std::move(visible);
    select_defaults(*dc);
    retain_state(dc->st);
    return enter(std::move(dc));
}

HDC create_sink_dc(std::shared_ptr<DeviceSink> sink, std::shared_ptr<Surface> surface) {
    auto dc = std::make_shared<DC>();
    dc->kind = DcKind::Surface;
    dc->bound_surface = std::move(surface);
    dc->sink = std::move(sink);
    select_defaults(*dc);
    retain_state(dc->st);
    return enter(std::move(dc));
}

namespace {
template <class T>
void release(std::shared_ptr<T>& obj) {
    // The test keeps the count from going below zero; the reference is dropped either way.
    if (obj && obj->selected > 0)
        --obj->selected;
    obj.reset();
}
} // namespace

void retain_state(DcState& st) {
    // Null members are skipped, as in a surface DC, which has no bitmap. The font has no count
    // here, so release_state merely resets it.
    for (int* n :
         {st.bitmap ? &st.bitmap->selected : nullptr, st.brush ? &st.brush->selected : nullptr,
          st.pen ? &st.pen->selected : nullptr, st.palette ? &st.palette->selected : nullptr})
        if (n)
            ++*n;
}

void release_state(DcState& st) {
    release(st.bitmap);
    release(st.brush);
    release(st.pen);
    release(st.palette);
    st.font.reset();
}

bool destroy_dc(HDC h) {
    // Removal comes first, so the handle stops resolving, while the local pointer keeps the DC
    // alive until its states are released.
    auto dc = dc_table().remove(to_value(h));
    if (!dc)
        return false;
    release_state(dc->st);
    for (auto& s : dc->saved)
        release_state(s);
    return true;
}

} // namespace kestrel::gdi
