// Filled shapes: the interior with the brush, the outline with the pen.
//
// Box shapes follow GDI's rules: the pen's outline lies within [left, right)
// x [top, bottom) (wide pens centred on it, inside-frame pens kept inside
// the box); with the null pen the interior alone is one pixel smaller, that
// is [left, right - 1) x [top, bottom - 1). Each pixel is painted once: the
// interior leaves out what the pen draws.
#include "platform/gdi/api.h"
#include "platform/gdi/geom/draw.h"
#include "platform/gdi/paint.h"

#include <win32/wingdi.h>

#include <algorithm>
#include <cmath>

using namespace kestrel::gdi;

namespace {

enum class Kind { Rect, Round, Ellipse };

SpanList shape(Kind k, const RECT& box, int cw, int ch, const RECT& limit) {
    switch (k) {
    case Kind::Rect:
        return scan_rect(box, limit);
    case Kind::Round:
        return scan_round_rect(box, cw, ch, limit);
    case Kind::Ellipse:
        break;
    }
    return scan_ellipse(box, limit);
}

RECT grow(const RECT& r, int by) {
    return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by};
}

struct Outline {
    SpanList ring;     // every pixel the pen covers
    SpanList interior; // what the brush fills
};

// Whether the DC's brush paints anything: the null brush leaves every pixel
// as it is, so the shapes need no interior for it.
bool brush_fills(const DC& dc) {
    return dc.st.brush && dc.st.brush->style != BS_NULL;
}

// The pen's ring and, when `fill` says the brush paints it, the interior of
// a box shape.
Outline box_outline(Kind k, const RECT& box, int cw, int ch, const PenUse& pen, const RECT& limit,
                    bool fill) {
    Outline o;
    if (pen.null) {
        if (!fill)
            return o;
        RECT smaller{box.left, box.top, box.right - 1, box.bottom - 1};
        o.interior = shape(k, smaller, cw, ch, limit);
        return o;
    }
    if (pen.width <= 1) {
        // The outline of a pixel set depends on the rows and columns next to
        // it, so scan a pixel beyond what is shown.
        SpanList full = shape(k, box, cw, ch, grow(limit, 1));
        o.ring = outline_spans(full);
        if (fill)
            o.interior = subtract_spans(full, o.ring);
        return o;
    }
    PenBoxes pb = pen_boxes(box, pen.width);
    int bw = box.right - box.left, bh = box.bottom - box.top;
    auto corner = [](int c, int grow_by) { return std::max(0, c + grow_by); };
    SpanList outer = shape(k, pb.outer, corner(cw, (pb.outer.right - pb.outer.left) - bw),
                           corner(ch, (pb.outer.bottom - pb.outer.top) - bh), limit);
    o.interior = shape(k, pb.inner, corner(cw, (pb.inner.right - pb.inner.left) - bw),
                       corner(ch, (pb.inner.bottom - pb.inner.top) - bh), limit);
    o.ring = subtract_spans(outer, o.interior);
    return o;
}

RECT pen_box(const DC& dc, const PenUse& pen, int l, int t, int r, int b) {
    RECT box = to_device(dc, RECT{l, t, r, b});
    return pen.inside_frame ? inside_frame_box(box, pen.width) : box;
}

// Paints an interior and a pen outline, each pixel once.
void paint_shape(DC& dc, const PenUse& pen, const SpanList& interior, const SpanList& on,
                 const SpanList& off) {
    if (brush_fills(dc)) {
        SpanList fill = subtract_spans(subtract_spans(interior, on), off);
        fill_spans(dc, fill, *dc.st.brush);
    }
    paint_pen(dc, pen, on, off);
}

// The ring a styled pen is dashed along: all of it, so that the dashes do
// not depend on what the clip shows. Very large shapes make do with the
// visible part.
SpanList dash_source(Kind k, const RECT& box, int cw, int ch, const PenUse& pen,
                     const SpanList& visible_ring) {
    if (pen.null || pen.width > 1 || pen.dash.solid())
        return visible_ring;
    long long size = static_cast<long long>(box.right) - box.left + box.bottom - box.top;
    if (size > (1 << 15))
        return visible_ring;
    return box_outline(k, box, cw, ch, pen, kNoLimit, false).ring;
}

// A pen ring split into dashes and gaps.
void pen_ring(const PenUse& pen, const SpanList& ring, const RECT& box, double start_angle,
              bool clockwise, SpanList& on, SpanList& off) {
    if (pen.null)
        return;
    dash_ring(pen, ring, box, start_angle, clockwise, on, off);
}

BOOL draw_box(HDC hdc, const char* api, Kind k, int l, int t, int r, int b, int cw, int ch) {
    GDI_DC(dc, hdc, api, FALSE);
    GDI_SINK(dc, api, TRUE);
    RECT limit = scan_limit(*dc, 0);
    if (empty_rect(limit))
        return TRUE;
    PenUse pen = pen_use(*dc);
    RECT box = pen_box(*dc, pen, l, t, r, b);
    if (empty_rect(box))
        return TRUE;
    int dcw = to_device_dx(*dc, cw), dch = to_device_dy(*dc, ch);
    Outline o = box_outline(k, box, dcw, dch, pen, limit, brush_fills(*dc));
    SpanList on, off;
    pen_ring(pen, dash_source(k, box, dcw, dch, pen, o.ring), box, 0.0, false, on, off);
    paint_shape(*dc, pen, o.interior, on, off);
    return TRUE;
}

enum class ArcKind { Arc, Chord, Pie };

long long floor_half(long long v) {
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

// Arc, ArcTo, Chord and Pie. Answers the arc's end point (device) for ArcTo.
POINT draw_arc(DC& dc, ArcKind kind, RECT lbox, POINT lstart, POINT lend, bool line_in,
               const RECT& limit) {
    PenUse pen = pen_use(dc);
    RECT box =
        pen.inside_frame ? inside_frame_box(to_device(dc, lbox), pen.width) : to_device(dc, lbox);
    Sector s{box, to_device(dc, lstart), to_device(dc, lend), dc.st.arc_direction == AD_CLOCKWISE};
    if (empty_rect(box))
        return s.end;
    POINT a = arc_start_point(s), b = arc_end_point(s);
    Outline o =
        box_outline(Kind::Ellipse, box, 0, 0, pen, limit, kind != ArcKind::Arc && brush_fills(dc));
    SpanList on, off;
    SpanList ring = clip_to_sector(dash_source(Kind::Ellipse, box, 0, 0, pen, o.ring), s);
    double start_angle = std::atan2(static_cast<double>(box.top) + box.bottom - 2.0 * s.start.y,
                                    2.0 * s.start.x - (static_cast<double>(box.left) + box.right));
    pen_ring(pen, ring, box, start_angle, s.clockwise, on, off);
    auto add_line = [&](POINT p, POINT q) {
        const POINT pts[2] = {p, q};
        if (pen.width > 1) {
            WidePen wp;
            wp.width = pen.width;
            wp.cap = pen.cap;
            SpanList w = scan_wide_polyline(pts, false, wp, limit);
            on = union_spans(on, w);
        } else {
            on = union_spans(on, scan_line(p, q, true, limit));
        }
    };
    if (!pen.null) {
        // Wide round-capped pens end an arc round as they end a line.
        if (pen.width > 1 && pen.cap == LineCap::Round && kind == ArcKind::Arc) {
            for (POINT p : {a, b}) {
                const POINT dot[1] = {p};
                on = union_spans(on, scan_wide_polyline(dot, false, pen.width, limit));
            }
        }
        if (kind == ArcKind::Chord)
            add_line(a, b);
        if (kind == ArcKind::Pie) {
            POINT c{static_cast<LONG>(floor_half(static_cast<long long>(box.left) + box.right)),
                    static_cast<LONG>(floor_half(static_cast<long long>(box.top) + box.bottom))};
            add_line(c, a);
            add_line(c, b);
        }
        if (line_in) {
            // ArcTo: a line from the current position to where the arc starts.
            SpanList lon, loff;
            const POINT pts[2] = {to_device(dc, dc.st.cur_pos), a};
            pen_polyline(pen, pts, false, limit, lon, loff);
            on = union_spans(on, lon);
            off = subtract_spans(union_spans(off, loff), on);
        }
    }
    SpanList interior;
    if (kind == ArcKind::Chord)
        interior = clip_to_chord(o.interior, s);
    else if (kind == ArcKind::Pie)
        interior = clip_to_sector(o.interior, s);
    if (kind == ArcKind::Arc) {
        paint_pen(dc, pen, on, off);
    } else {
        paint_shape(dc, pen, interior, on, off);
    }
    return b;
}

BOOL arc_entry(HDC hdc, const char* api, ArcKind kind, bool to, int l, int t, int r, int b, int x3,
               int y3, int x4, int y4) {
    GDI_DC(dc, hdc, api, FALSE);
    GDI_SINK(dc, api, TRUE);
    RECT limit = scan_limit(*dc, 0);
    POINT end_dev = dc->lp_to_dp(POINT{x4, y4});
    if (!empty_rect(limit))
        end_dev = draw_arc(*dc, kind, RECT{l, t, r, b}, POINT{x3, y3}, POINT{x4, y4}, to, limit);
    if (to) {
        if (empty_rect(limit)) {
            // Nothing shown, but the current position still moves to the
            // arc's end.
            PenUse pen = pen_use(*dc);
            RECT box = to_device(*dc, RECT{l, t, r, b});
            if (pen.inside_frame)
                box = inside_frame_box(box, pen.width);
            if (!empty_rect(box))
                end_dev = arc_end_point(Sector{box, to_device(*dc, POINT{x3, y3}), end_dev,
                                               dc->st.arc_direction == AD_CLOCKWISE});
        }
        dc->st.cur_pos = dc->dp_to_lp(end_dev);
    }
    return TRUE;
}

BOOL poly_polygon(HDC hdc, const char* api, const POINT* pts, const INT* counts, int polys) {
    GDI_DC(dc, hdc, api, FALSE);
    if (!pts || !counts || polys <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::size_t total = 0;
    for (int i = 0; i < polys; ++i) {
        if (counts[i] < 2) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        total += static_cast<std::size_t>(counts[i]);
    }
    GDI_SINK(dc, api, TRUE);
    RECT limit = scan_limit(*dc, 0);
    if (empty_rect(limit))
        return TRUE;
    PenUse pen = pen_use(*dc);
    std::vector<POINT> dev = to_device(*dc, std::span<const POINT>(pts, total));
    SpanList interior =
        scan_polygons(dev, std::span<const int>(counts, static_cast<std::size_t>(polys)),
                      dc->st.poly_fill_mode, limit);
    SpanList on, off;
    std::size_t first = 0;
    for (int i = 0; i < polys; ++i) {
        SpanList a, b;
        pen_polyline(pen, std::span<const POINT>(dev).subspan(first, counts[i]), true, limit, a, b);
        on = union_spans(on, a);
        off = union_spans(off, b);
        first += static_cast<std::size_t>(counts[i]);
    }
    off = subtract_spans(off, on);
    paint_shape(*dc, pen, interior, on, off);
    return TRUE;
}

} // namespace

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    return draw_box(hdc, "Rectangle", Kind::Rect, left, top, right, bottom, 0, 0);
}

BOOL WINAPI RoundRect(HDC hdc, int left, int top, int right, int bottom, int w, int h) {
    return draw_box(hdc, "RoundRect", Kind::Round, left, top, right, bottom, w, h);
}

BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    return draw_box(hdc, "Ellipse", Kind::Ellipse, left, top, right, bottom, 0, 0);
}

BOOL WINAPI Arc(HDC hdc, int l, int t, int r, int b, int x3, int y3, int x4, int y4) {
    return arc_entry(hdc, "Arc", ArcKind::Arc, false, l, t, r, b, x3, y3, x4, y4);
}

BOOL WINAPI ArcTo(HDC hdc, int l, int t, int r, int b, int x3, int y3, int x4, int y4) {
    return arc_entry(hdc, "ArcTo", ArcKind::Arc, true, l, t, r, b, x3, y3, x4, y4);
}

BOOL WINAPI Chord(HDC hdc, int l, int t, int r, int b, int x3, int y3, int x4, int y4) {
    return arc_entry(hdc, "Chord", ArcKind::Chord, false, l, t, r, b, x3, y3, x4, y4);
}

BOOL WINAPI Pie(HDC hdc, int l, int t, int r, int b, int x3, int y3, int x4, int y4) {
    return arc_entry(hdc, "Pie", ArcKind::Pie, false, l, t, r, b, x3, y3, x4, y4);
}

BOOL WINAPI Polygon(HDC hdc, const POINT* pts, int count) {
    return poly_polygon(hdc, "Polygon", pts, &count, 1);
}

BOOL WINAPI PolyPolygon(HDC hdc, const POINT* pts, const INT* counts, int polys) {
    return poly_polygon(hdc, "PolyPolygon", pts, counts, polys);
}
