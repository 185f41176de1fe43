// Scan conversion: every shape GDI draws is turned into horizontal runs of
// pixels in device coordinates before anything is painted. The painters in
// paint.h take these runs; regions are built from them too.
//
// The rules are GDI's: integer coordinates; a run covers x0 <= x < x1 on row y.
// The converters answer runs sorted by y, then x, without overlaps, so a run
// list is also a valid description of a pixel set.
#pragma once

#include <win32/windef.h>

#include <span>
#include <vector>

namespace kestrel::gdi {

struct Span {
    int y;
    int x0;
    int x1; // exclusive
    friend bool operator==(const Span&, const Span&) = default;
};

using SpanList = std::vector<Span>;

// Sorts runs by row and column and merges the ones that overlap or touch, so
// that every pixel appears once. Converters call this on their output;
// callers that build run lists by hand may too.
void normalize_spans(SpanList& spans);

// The union of two normalized run lists, normalized.
SpanList union_spans(std::span<const Span> a, std::span<const Span> b);

// --- Filled shapes -----------------------------------------------------------

// Polygon interiors by GDI's fill rule: a pixel is inside when its centre is,
// with left and top edges included and right and bottom edges excluded.
// `counts` splits `points` into separate polygons (PolyPolygon); every
// polygon is closed implicitly. fill_mode is ALTERNATE (1) or WINDING (2).
SpanList scan_polygons(std::span<const POINT> points, std::span<const int> counts, int fill_mode);
SpanList scan_polygon(std::span<const POINT> points, int fill_mode);

// The pixels of an ellipse inscribed in the box [left, right) x [top, bottom),
// outline included. Symmetric about both axes of the box.
SpanList scan_ellipse(const RECT& box);

// A rectangle with corners rounded by an ellipse of `corner_w` x `corner_h`
// pixels, within [left, right) x [top, bottom).
SpanList scan_round_rect(const RECT& box, int corner_w, int corner_h);

// Pixels of a rectangle [left, right) x [top, bottom).
SpanList scan_rect(const RECT& box);

} // namespace kestrel::gdi
