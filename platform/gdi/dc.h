// Device contexts.
//
// Coordinates, from the outside in:
//  - logical: what the application passes; the mapping mode turns them into
//  - device: pixels of the DC, (0, 0) at the DC's corner (a window's client
//    area, a memory bitmap's top left); adding `origin` gives
//  - surface: pixels of the surface the DC draws into. A window DC's origin
//    is where its client area sits in the top-level window's backing store.
//
// The clip that every painter honours is the visible region (given by USER,
// surface coordinates) intersected with the application's clip region
// (SelectClipRgn and friends, device coordinates) and the surface bounds.
#pragma once

#include "platform/gdi/geom/region.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/surface.h"
#include "platform/gdi/text/font.h"

#include <win32/gdi_core.h>
#include <win32/gdi_shapes.h>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrel::gdi {

// The seam printer and metafile DCs plug into: such a DC has no surface of
// its own (or draws into one as a preview) and records what is drawn. Each
// entry point that draws tells the sink first; a sink that answers false
// takes the call over and nothing is painted.
class DeviceSink {
public:
    virtual ~DeviceSink() = default;
    virtual bool before_draw(std::string_view api) = 0;
    // A printer answers its own capabilities (page size, resolution); false
    // leaves the index to the screen's answer.
    virtual bool device_caps(int index, int& value) {
        (void)index;
        (void)value;
        return false;
    }
    // What GetObjectType reports for the DC (OBJ_DC, OBJ_ENHMETADC, ...).
    virtual DWORD object_type() const { return OBJ_DC; }
};

enum class DcKind {
    Memory,  // CreateCompatibleDC: draws into the selected bitmap
    Surface, // bound to a surface by USER (window DCs) or by a sink
};

// Everything SaveDC pushes and RestoreDC pops.
struct DcState {
    std::shared_ptr<Bitmap> bitmap; // memory DCs only
    HBITMAP bitmap_handle = nullptr;
    std::shared_ptr<Brush> brush;
    HBRUSH brush_handle = nullptr;
    std::shared_ptr<Pen> pen;
    HPEN pen_handle = nullptr;
    std::shared_ptr<Font> font;
    HFONT font_handle = nullptr;
    std::shared_ptr<Palette> palette;
    HPALETTE palette_handle = nullptr;

    COLORREF text_color = RGB(0, 0, 0);
    COLORREF bk_color = RGB(255, 255, 255);
    COLORREF dc_brush_color = RGB(255, 255, 255);
    COLORREF dc_pen_color = RGB(0, 0, 0);
    int bk_mode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int stretch_mode = BLACKONWHITE;
    int poly_fill_mode = 1; // ALTERNATE
    int arc_direction = 1;  // AD_COUNTERCLOCKWISE
    UINT text_align = 0;    // TA_LEFT | TA_TOP | TA_NOUPDATECP
    int char_extra = 0;
    POINT brush_org{0, 0}; // device coordinates
    POINT cur_pos{0, 0};   // logical coordinates

    int map_mode = MM_TEXT;
    POINT window_org{0, 0};
    SIZE window_ext{1, 1};
    POINT viewport_org{0, 0};
    SIZE viewport_ext{1, 1};
    int graphics_mode = GM_COMPATIBLE;
    XFORM world{1, 0, 0, 1, 0, 0}; // logical -> page, before the mapping mode

    std::optional<Region> app_clip; // device coordinates; none = no clip
};

class DC {
public:
    DcKind kind = DcKind::Memory;
    HDC handle = nullptr;
    DcState st;
    std::vector<DcState> saved; // SaveDC stack, innermost last

    // Where the DC draws. Memory DCs track their selected bitmap; surface DCs
    // are bound at creation. May be null for a sink-only DC.
    std::shared_ptr<Surface> surface() const;
    POINT origin{0, 0}; // device -> surface offset
    // The part of the surface this DC may touch, in surface coordinates;
    // none means all of it.
    std::optional<Region> visible;
    std::shared_ptr<DeviceSink> sink;
    std::shared_ptr<Surface> bound_surface; // Surface kind only
    // USER's window this DC belongs to, opaque here. Such a DC is given
    // back by ReleaseDC or EndPaint: DeleteDC leaves it alone.
    void* owner = nullptr;

    // Selecting a clip region or changing the visible region must go through
    // these, so the cached clip is rebuilt.
    void set_app_clip(std::optional<Region> clip);
    void set_visible(std::optional<Region> vis);
    void clip_changed() { clip_valid_ = false; }

    // The effective clip in SURFACE coordinates as banded rectangles;
    // cached until the clip, the visible region or the surface changes.
    const std::vector<RECT>& clip_rects() const;
    // Its bounding box in surface coordinates (empty when nothing is visible).
    RECT clip_bounds() const;

    bool mono() const {
        auto s = surface();
        return s && s->mono();
    }

    // Logical <-> device, with the rounding GDI uses.
    POINT lp_to_dp(POINT p) const;
    POINT dp_to_lp(POINT p) const;
    // A logical rectangle to device coordinates, normalised so that
    // left <= right and top <= bottom (mirrored mappings swap the edges).
    RECT lp_to_dp(const RECT& r) const;
    // Lengths along each axis (no origin), for pen widths and extents.
    int lx_to_dx(int len) const;
    int ly_to_dy(int len) const;
    bool identity_mapping() const {
        return st.map_mode == MM_TEXT && st.window_org.x == 0 && st.window_org.y == 0 &&
               st.viewport_org.x == 0 && st.viewport_org.y == 0 && identity_world();
    }
    bool identity_world() const {
        const XFORM& w = st.world;
        return w.eM11 == 1 && w.eM12 == 0 && w.eM21 == 0 && w.eM22 == 1 && w.eDx == 0 && w.eDy == 0;
    }
    // How much the world transform stretches a length along each axis.
    double world_scale_x() const;
    double world_scale_y() const;

private:
    mutable bool clip_valid_ = false;
    mutable std::vector<RECT> clip_rects_;
    mutable RECT clip_bounds_{0, 0, 0, 0};
    mutable const Surface* clip_surface_ = nullptr;
};

// Coordinates are kept within +-2^27 so that sums and extents of them never
// overflow; anything beyond lies far outside any surface anyway.
constexpr long long kMaxCoord = 1 << 27;
inline LONG clamp_coord(long long v) {
    return static_cast<LONG>(v < -kMaxCoord ? -kMaxCoord : v > kMaxCoord ? kMaxCoord : v);
}

kernel::HandleTable<DC>& dc_table();

// The DC behind a handle, or nullptr (after setting ERROR_INVALID_HANDLE)
// for a stale, foreign or garbage one.
DC* dc_from_handle(HDC h);

// For USER: a DC drawing into `surface` with device (0, 0) at `origin`,
// limited to `visible` (surface coordinates; none = the whole surface).
// Answers nullptr when the table is full.
HDC create_surface_dc(std::shared_ptr<Surface> surface, POINT origin,
                      std::optional<Region> visible);
// Where a window DC's surface lies on the screen (GetRandomRgn's SYSRGN is
// in screen coordinates): USER, which knows the windows, answers for the
// DC's owner.
using SurfaceOriginProvider = POINT (*)(void* owner);
void set_surface_origin_provider(SurfaceOriginProvider provider);
POINT surface_screen_origin(const DC& dc);
// CreateDC("DISPLAY") draws on the screen, which USER owns: it registers
// the composed screen's surface.
using ScreenSurfaceProvider = std::shared_ptr<Surface> (*)();
void set_screen_surface_provider(ScreenSurfaceProvider provider);
// For printer and metafile DCs: a DC whose drawing goes to a sink first.
// `surface` may be null (nothing is painted) or a page to paint on.
HDC create_sink_dc(std::shared_ptr<DeviceSink> sink, std::shared_ptr<Surface> surface);
// A memory DC with the default objects and the 1 x 1 monochrome bitmap.
HDC create_memory_dc();
// Frees a DC made by any of the above (DeleteDC and ReleaseDC use it).
bool destroy_dc(HDC h);

// The screen GDI describes in GetDeviceCaps: KESTREL_SCREEN (WxH) or
// 1024 x 768 until USER's display driver says otherwise.
SIZE screen_size();
void set_screen_size(SIZE size);

// Selection counts: every DcState (current or saved) that holds an object
// counts once, so an object in use cannot be deleted.
void retain_state(DcState& st);
void release_state(DcState& st);

} // namespace kestrel::gdi
