// Scan conversion: every shape GDI draws is turned into horizontal runs of
// pixels in device coordinates before anything is painted. The painters in
// paint.h take these runs; regions are built from them too.
//
// The rules are GDI's: integer coordinates, pixel (x, y) sits at the point
// (x, y); a run covers x0 <= x < x1 on row y. The converters answer runs
// sorted by y, then x, without overlaps, so a run list is also a valid
// description of a pixel set. Every converter takes a `limit` rectangle and
// produces nothing outside it, so that shapes with far-away coordinates cost
// no more than the device has pixels.
#pragma once

#include <win32/windef.h>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace kestrel::gdi {

struct Span {
    int y;
    int x0;
    int x1; // exclusive
    friend bool operator==(const Span&, const Span&) = default;
};

using SpanList = std::vector<Span>;

// Device coordinates are kept within +-2^27, as GDI's are; the converters'
// exact arithmetic relies on it.
constexpr int kMaxDeviceCoord = 1 << 27;
inline constexpr RECT kNoLimit{-kMaxDeviceCoord, -kMaxDeviceCoord, kMaxDeviceCoord,
                               kMaxDeviceCoord};
int clamp_device(long long v);

// Sorts runs by row and column and merges the ones that overlap or touch, so
// that every pixel appears once.
void normalize_spans(SpanList& spans);

// Set operations on normalized run lists; the results are normalized.
SpanList union_spans(std::span<const Span> a, std::span<const Span> b);
SpanList intersect_spans(std::span<const Span> a, std::span<const Span> b);
SpanList subtract_spans(std::span<const Span> a, std::span<const Span> b);
SpanList clip_spans_to(std::span<const Span> a, const RECT& limit);

// The pixels of a normalized set that touch its outside through one of
// their four sides: the one-pixel outline of a filled shape.
SpanList outline_spans(std::span<const Span> filled);

// --- Filled shapes -----------------------------------------------------------

// Polygon interiors: a pixel is inside when its point is, with left and top
// edges included and right and bottom edges excluded. `counts` splits
// `points` into separate polygons (PolyPolygon), each closed implicitly.
// fill_mode is ALTERNATE (1) or WINDING (2).
SpanList scan_polygons(std::span<const POINT> points, std::span<const int> counts, int fill_mode,
                       const RECT& limit = kNoLimit);
SpanList scan_polygon(std::span<const POINT> points, int fill_mode, const RECT& limit = kNoLimit);

// The same interiors as rectangles (possibly overlapping, each a band of
// rows), for building regions: rows that only vertical edges cross come as
// one rectangle, so tall rectilinear shapes stay cheap.
std::vector<RECT> polygon_rects(std::span<const POINT> points, std::span<const int> counts,
                                int fill_mode);

// Pixels of the rectangle [left, right) x [top, bottom).
SpanList scan_rect(const RECT& box, const RECT& limit = kNoLimit);

// The ellipse whose leftmost pixel is `left`, rightmost `right - 1`, topmost
// `top` and bottommost `bottom - 1`, interior included. A pixel belongs when
// its centre lies inside the ellipse inscribed in the box; the middle row(s)
// and column(s) always belong, so thin ellipses still reach their box. The
// test is exact integer arithmetic, so the shape is symmetric about both
// axes and the same for a box and its transpose.
SpanList scan_ellipse(const RECT& box, const RECT& limit = kNoLimit);

// A rectangle whose corners are quarters of an ellipse of corner_w x
// corner_h pixels (clamped to the box), within [left, right) x [top, bottom).
SpanList scan_round_rect(const RECT& box, int corner_w, int corner_h, const RECT& limit = kNoLimit);

// --- Arcs --------------------------------------------------------------------

// The angular sector of an ellipse box from the radial through `start` to the
// radial through `end`, counter-clockwise as seen on the device (clockwise
// when `clockwise`). Start and end on the same radial mean the whole turn.
struct Sector {
    RECT box;
    POINT start;
    POINT end;
    bool clockwise = false;
};
// Keeps the pixels of `spans` that lie in the sector (its edges included).
SpanList clip_to_sector(std::span<const Span> spans, const Sector& s);
// Keeps the pixels on the arc's side of the chord joining the arc's ends.
SpanList clip_to_chord(std::span<const Span> spans, const Sector& s);
// Where the radials through start and end meet the ellipse, as pixels.
POINT arc_start_point(const Sector& s);
POINT arc_end_point(const Sector& s);

// --- Lines -------------------------------------------------------------------

// A one-pixel line from a to b (Bresenham); the end point is left out
// unless `last` is set. A zero-length line draws nothing without `last`.
SpanList scan_line(POINT a, POINT b, bool last = false, const RECT& limit = kNoLimit);

// Dash patterns of one-pixel pens, in pixels along the line's major axis,
// alternately on and off, starting with on.
struct DashPattern {
    std::vector<int> lengths; // empty = solid
    bool solid() const { return lengths.empty(); }
};
// The patterns of PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT and
// PS_ALTERNATE; a solid pattern for any other style.
DashPattern dash_pattern(DWORD line_style);

// Walks a dash pattern across connected segments, so that a polyline's dashes
// continue round its corners.
class DashCursor {
public:
    explicit DashCursor(DashPattern p);
    // True when the next pixel is "on"; then advances one pixel.
    bool step();
    // Advances over pixels that are not drawn (clipped away).
    void skip(long long pixels);

private:
    DashPattern pattern_;
    long long period_ = 0;
    long long pos_ = 0;
};

// A styled one-pixel polyline through `points` (closed when `closed`): each
// segment leaves out its end point, the dash pattern runs on across
// corners. `on` receives the dashes, `off` the gaps (drawn in the
// background colour by opaque DCs).
void scan_styled_polyline(std::span<const POINT> points, bool closed, DashCursor& dash,
                          SpanList& on, SpanList& off, const RECT& limit = kNoLimit);

// Ends and corners of geometric pens.
enum class LineCap { Round, Square, Flat };
enum class LineJoin { Round, Bevel, Miter };
struct WidePen {
    int width = 1;
    LineCap cap = LineCap::Round;
    LineJoin join = LineJoin::Round;
    double miter_limit = 10.0; // longest miter, in pen half-widths
};

// A geometric pen along a polyline: every pixel within width / 2 of a
// segment, with the pen's caps at the two ends (none on a closed path) and
// its joins at the corners. Even widths lie half a pixel towards the top
// left, as the one-pixel path's pixels do.
SpanList scan_wide_polyline(std::span<const POINT> points, bool closed, const WidePen& pen,
                            const RECT& limit = kNoLimit);
// A dashed geometric pen: `dashes` are alternately on and off lengths in
// pixels along the path, starting with on, running on across corners. Caps
// sit within each dash's length, so round and square dots stay apart.
SpanList scan_dashed_wide_polyline(std::span<const POINT> points, bool closed, const WidePen& pen,
                                   std::span<const double> dashes, const RECT& limit = kNoLimit);
// Round ends and corners.
SpanList scan_wide_polyline(std::span<const POINT> points, bool closed, int width,
                            const RECT& limit = kNoLimit);

// The ring a pen `width` pixels wide draws along the outline of a
// rectangle, ellipse or rounded rectangle box. Width 1 is the outline
// itself; wider pens are centred on it. The ring's outer box and the box of
// the interior the pen leaves free come from pen_boxes.
struct PenBoxes {
    RECT outer;
    RECT inner;
};
PenBoxes pen_boxes(const RECT& box, int width);
// The box a PS_INSIDEFRAME pen of `width` draws on so that it stays inside.
RECT inside_frame_box(const RECT& box, int width);

} // namespace kestrel::gdi
