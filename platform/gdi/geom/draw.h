// What the line and shape entry points share: the pen as it draws on one
// DC, the part of the device worth scan converting, and painting outlines.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/gdi/geom/scan.h"

#include <span>
#include <vector>

namespace kestrel::gdi {

// The selected pen, resolved for the DC's mapping mode.
struct PenUse {
    bool null = true;
    int width = 1; // device pixels
    COLORREF color = 0;
    bool inside_frame = false;
    DashPattern dash;              // one-pixel pens
    std::vector<double> wide_dash; // extended geometric pens wider than a pixel
    LineCap cap = LineCap::Round;
    LineJoin join = LineJoin::Round;
    std::shared_ptr<const Brush> brush; // strokes painted with a brush, not `color`
    bool cosmetic_line() const { return width <= 1; }
};
PenUse pen_use(const DC& dc);

// The DC's clip bounds in device coordinates, grown by `margin` pixels:
// nothing outside can show, so converters need not produce it. Empty when
// nothing is visible.
RECT scan_limit(const DC& dc, int margin = 1);
inline bool empty_rect(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

// A logical point to device, clamped to the device coordinate range.
POINT to_device(const DC& dc, POINT p);
std::vector<POINT> to_device(const DC& dc, std::span<const POINT> pts);
// A logical box to device, normalised.
RECT to_device(const DC& dc, const RECT& r);
// Lengths along x and y, as pen widths and corner sizes scale.
int to_device_dx(const DC& dc, int len);
int to_device_dy(const DC& dc, int len);

// Paints a pen's pixels: dashes in the pen colour, gaps in the background
// colour when the DC is opaque.
void paint_pen(DC& dc, const PenUse& pen, std::span<const Span> on, std::span<const Span> off);

// The pixels of a polyline with the pen: one-pixel pens leave out each
// segment's end point and run their dashes on across corners; wide pens
// are round at ends and corners.
void pen_polyline(const PenUse& pen, std::span<const POINT> pts, bool closed, const RECT& limit,
                  SpanList& on, SpanList& off);

// Splits a one-pixel outline ring into dashes and gaps by walking it round
// the centre of `box`, from the direction `start_angle` (radians, y up)
// counter-clockwise, or clockwise. Pass the whole ring, not just its visible
// part, so that the dashes do not move with the clip.
void dash_ring(const PenUse& pen, std::span<const Span> ring, const RECT& box, double start_angle,
               bool clockwise, SpanList& on, SpanList& off);

} // namespace kestrel::gdi
