// The painting primitives every drawing function ends in. All take DEVICE
// coordinates (the caller has applied the mapping mode) and clip to the DC's
// effective clip: visible region, application clip and surface bounds.
//
// Colour surfaces get 0xAARRGGBB words with A = 0 from fills, pens and text;
// monochrome surfaces get each colour's nearest of black and white.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/gdi/geom/region.h"
#include "platform/gdi/geom/scan.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kestrel::gdi {

// Paints runs with a brush: brush origin, hatch cells (gaps in the
// background colour when the DC is OPAQUE, untouched when TRANSPARENT),
// pattern tiles and the DC's ROP2. A null brush paints nothing.
void fill_spans(DC& dc, std::span<const Span> spans, const Brush& brush);

// Paints runs in one colour under the DC's ROP2 (the pen's path).
void pen_spans(DC& dc, std::span<const Span> spans, COLORREF color);

// Blends `color` into a w x h block at device (x, y) by 8-bit coverage
// (255 = full colour, 0 = untouched); ROP2 does not apply, as with text.
void blend_coverage(DC& dc, int x, int y, int w, int h, const std::uint8_t* coverage, int stride,
                    COLORREF color);

// The effective clip in DEVICE coordinates. Answers false when the DC has
// nothing to draw into (then `out` is empty).
bool effective_clip(const DC& dc, Region& out);

// A brush made ready for one DC: one word per tile pixel in the DC's pixel
// format (colour pixels, or 0 / 0xFFFFFFFF for monochrome), plus a mask for
// transparent hatch gaps. Tiles start at the brush origin and repeat with
// floor-modulo arithmetic.
struct PatternTile {
    int width = 1;
    int height = 1;
    // A one-word tile (solid brushes, pens) keeps its word here, so making
    // one allocates nothing; larger tiles keep theirs in `pixels`.
    std::uint32_t solid_word = 0;
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint8_t> mask; // 1 = paint; empty = paint everywhere
    bool solid() const { return width == 1 && height == 1 && mask.empty(); }
    bool null = false; // BS_NULL: paint nothing

    // A colour pattern on a colour surface is used in place: the brush's
    // own copy already has the fourth byte cleared.
    std::shared_ptr<const Surface> direct;

    const std::uint32_t* row(int ty) const {
        if (direct)
            return direct->row32(ty);
        return pixels.empty() ? &solid_word : &pixels[static_cast<std::size_t>(ty) * width];
    }
    std::uint32_t at(int tx, int ty) const { return row(ty)[tx]; }
};
PatternTile realize_brush(const DC& dc, const Brush& brush);

// The word a colour becomes on the DC's surface (PALETTEINDEX and
// PALETTERGB colours resolved through the selected palette).
std::uint32_t color_to_word(const DC& dc, COLORREF color);
// The same for a pen's or a brush's colour, which on a monochrome surface
// is black or white only when it is exactly that, else the opposite of the
// background colour's nearest.
std::uint32_t ink_to_word(const DC& dc, COLORREF color);
COLORREF resolve_color(const DC& dc, COLORREF color);

// The binary raster operation R2_* on words.
std::uint32_t apply_rop2(int rop2, std::uint32_t pen, std::uint32_t dst);

// Floor modulo, the way brush tiles repeat left of and above the origin.
inline int floor_mod(long long a, int m) {
    long long r = a % m;
    return static_cast<int>(r < 0 ? r + m : r);
}

// The brush origin in surface coordinates, reduced to one tile: only its
// position within the tile matters, and the reduced form keeps every
// difference with it in range whatever origin the application set.
inline POINT tile_origin(POINT brush_org, POINT dc_origin, int tile_w, int tile_h) {
    return POINT{floor_mod(static_cast<long long>(brush_org.x) + dc_origin.x, tile_w),
                 floor_mod(static_cast<long long>(brush_org.y) + dc_origin.y, tile_h)};
}

// While alive, keeps a DIB section whose depth is not 1 or 32 in step with
// GDI: pulls the application's bits in at the start, pushes GDI's changes
// out at the end. Every entry point that touches a DC's pixels holds one.
class SurfaceGuard {
public:
    explicit SurfaceGuard(DC& dc);
    // For calls that touch only surface rows [top, bottom): just those rows
    // are converted, so many small drawing calls on a large picture stay
    // cheap. Nothing outside the rows may be read or written meanwhile.
    SurfaceGuard(DC& dc, int top, int bottom);
    ~SurfaceGuard();
    SurfaceGuard(const SurfaceGuard&) = delete;
    SurfaceGuard& operator=(const SurfaceGuard&) = delete;

private:
    std::shared_ptr<Bitmap> bitmap_;
    int top_ = 0;
    int bottom_ = 0;
};

} // namespace kestrel::gdi
