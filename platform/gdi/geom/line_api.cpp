// Lines and curves drawn with the pen: MoveToEx/LineTo, polylines, Bezier
// curves, and the DC's fill-mode and arc-direction settings.
#include "platform/gdi/api.h"
#include "platform/gdi/geom/draw.h"

#include <win32/wingdi.h>

#include <algorithm>
#include <cmath>

using namespace kestrel::gdi;

namespace {

// The shared path for straight lines: resolve the pen and the visible bounds, map the points to
// device pixels, split them into dash and gap runs, then paint both. The polyline stays open, so
// no segment runs from the last point back to the first.
void draw_polyline(DC& dc, std::span<const POINT> logical) {
    PenUse pen = pen_use(dc);
    RECT limit = scan_limit(dc, 0);
    // These tests come before the mapping, so a null pen or a fully clipped DC costs no per-point
    // work. Fewer than two points make no segment.
    if (pen.null || empty_rect(limit) || logical.size() < 2)
        return;
    std::vector<POINT> dev = to_device(dc, logical);
    SpanList on, off;
    pen_polyline(pen, dev, false, limit, on, off);
    paint_pen(dc, pen, on, off);
}

// Flattens cubic Bezier pieces (p0, c1, c2, p3, c1, c2, p3 ...) into a
// polyline through device points, about two pixels per step.
std::vector<POINT> flatten_beziers(std::span<const POINT> dev) {
    std::vector<POINT> out;
    if (dev.empty())
        return out;
    out.push_back(dev[0]);
    // Neighbouring pieces share an end point, hence the stride of three: seven points give pieces
    // at k = 0 and k = 3. One or two points left over at the end are ignored.
    for (std::size_t k = 0; k + 3 < dev.size(); k += 3) {
        const POINT p[4] = {dev[k], dev[k + 1], dev[k + 2], dev[k + 3]};
        double len = 0;
        for (int i = 0; i < 3; ++i)
            len += std::hypot(double(p[i + 1].x) - p[i].x, double(p[i + 1].y) - p[i].y);
        // The control polygon is never shorter than its curve, so half its length is enough steps:
        // a length of 30 gives 15. A piece of zero length still gets one step, and beyond 2048
        // pixels the cap makes the steps longer.
        int steps = static_cast<int>(std::clamp(std::ceil(len / 2), 1.0, 1024.0));
        for (int i = 1; i <= steps; ++i) {
            double t = double(i) / steps, u = 1 - t;
            double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            // The last step takes p[3] itself rather than a rounded sum, so the next piece starts
            // exactly where this one ended.
            POINT q = i == steps ? p[3]
                                 : POINT{static_cast<LONG>(std::lround(a * p[0].x + b * p[1].x +
                                                                       c * p[2].x + d * p[3].x)),
                                         static_cast<LONG>(std::lround(a * p[0].y + b * p[1].y +
                                                                       c * p[2].y + d * p[3].y))};
            // Close steps can round to the same pixel; keeping only changes avoids zero-length
            // segments.
            if (q.x != out.back().x || q.y != out.back().y)
                out.push_back(q);
        }
    }
    return out;
}

void draw_beziers(DC& dc, std::span<const POINT> logical) {
    PenUse pen = pen_use(dc);
    RECT limit = scan_limit(dc, 0);
    if (pen.null || empty_rect(limit))
        return;
    // Mapping comes before flattening because the step length is counted in device pixels,
    // whatever the mapping mode.
    std::vector<POINT> path = flatten_beziers(to_device(dc, logical));
    // A curve whose points all round to one pixel flattens to a single point and draws nothing.
    if (path.size() < 2)
        return;
    SpanList on, off;
    pen_polyline(pen, path, false, limit, on, off);
    paint_pen(dc, pen, on, off);
}

// Sets the last error itself when the pointer is null, so callers need only return FALSE.
bool bad_points(const void* p) {
    if (p)
        return false;
    SetLastError(ERROR_INVALID_PARAMETER);
    return true;
}

} // namespace

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
    GDI_DC(dc, hdc, "MoveToEx", FALSE);
    // The old position must be handed out before it is overwritten. It is kept in logical units.
    if (old)
        *old = dc->st.cur_pos;
    dc->st.cur_pos = POINT{x, y};
    return TRUE;
}

BOOL WINAPI LineTo(HDC hdc, int x, int y) {
    GDI_DC(dc, hdc, "LineTo", FALSE);
    GDI_SINK(dc, "LineTo", TRUE);
    // The start is mapped only now, so a mapping changed since the last move applies to both ends.
    const POINT pts[2] = {dc->st.cur_pos, POINT{x, y}};
    draw_polyline(*dc, pts);
    // The position moves even when draw_polyline returned early for a null pen or an empty clip.
    dc->st.cur_pos = POINT{x, y};
    return TRUE;
}

BOOL WINAPI Polyline(HDC hdc, const POINT* pts, int count) {
    GDI_DC(dc, hdc, "Polyline", FALSE);
    if (bad_points(pts))
        return FALSE;
    // Also stops a negative count before the cast to an unsigned size below.
    if (count < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    GDI_SINK(dc, "Polyline", TRUE);
    draw_polyline(*dc, std::span<const POINT>(pts, static_cast<std::size_t>(count)));
    return TRUE;
}

BOOL WINAPI PolylineTo(HDC hdc, const POINT* pts, DWORD count) {
    GDI_DC(dc, hdc, "PolylineTo", FALSE);
    // Tested ahead of the pointer, so null with no points succeeds; it also keeps pts[count - 1]
    // in range.
    if (count == 0)
        return TRUE;
    if (bad_points(pts))
        return FALSE;
    GDI_SINK(dc, "PolylineTo", TRUE);
    // The current position becomes the first point, so a single point in pts is enough for a line.
    std::vector<POINT> path{dc->st.cur_pos};
    path.insert(path.end(), pts, pts + count);
    draw_polyline(*dc, path);
    dc->st.cur_pos = pts[count - 1];
    return TRUE;
}

BOOL WINAPI PolyPolyline(HDC hdc, const POINT* pts, const DWORD* counts, DWORD polys) {
    GDI_DC(dc, hdc, "PolyPolyline", FALSE);
    if (bad_points(pts) || bad_points(counts))
        return FALSE;
    // All counts are checked before any drawing, so counts of {3, 1} fail without painting the
    // first polyline.
    for (DWORD i = 0; i < polys; ++i) {
        if (counts[i] < 2) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    GDI_SINK(dc, "PolyPolyline", TRUE);
    std::size_t first = 0;
    for (DWORD i = 0; i < polys; ++i) {
        // Each polyline is drawn separately, so nothing joins one to the next. Counts of {3, 2}
        // start at offsets 0 and 3.
        draw_polyline(*dc, std::span<const POINT>(pts + first, counts[i]));
        first += counts[i];
    }
    return TRUE;
}

BOOL WINAPI PolyBezier(HDC hdc, const POINT* pts, DWORD count) {
    GDI_DC(dc, hdc, "PolyBezier", FALSE);
    if (bad_points(pts))
        return FALSE;
    // One start point plus three per piece: 4, 7 and 10 pass, while 0 is refused. The current
    // position is neither used nor moved.
    if (count % 3 != 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    GDI_SINK(dc, "PolyBezier", TRUE);
    draw_beziers(*dc, std::span<const POINT>(pts, count));
    return TRUE;
}

BOOL WINAPI PolyBezierTo(HDC hdc, const POINT* pts, DWORD count) {
    GDI_DC(dc, hdc, "PolyBezierTo", FALSE);
    if (bad_points(pts))
        return FALSE;
    // The current position supplies the start point, so pts holds only whole triples: 6 points
    // become a path of 7, or two pieces.
    if (count % 3 != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Must come before pts[count - 1] below, which would wrap round for a count of zero.
    if (count == 0)
        return TRUE;
    GDI_SINK(dc, "PolyBezierTo", TRUE);
    std::vector<POINT> path{dc->st.cur_pos};
    path.insert(path.end(), pts, pts + count);
    draw_beziers(*dc, path);
    dc->st.cur_pos = pts[count - 1];
    return TRUE;
}

int WINAPI SetPolyFillMode(HDC hdc, int mode) {
    GDI_DC(dc, hdc, "SetPolyFillMode", 0);
    // Both accepted modes are nonzero, which leaves 0 free to mean failure where the old mode is
    // returned.
    if (mode != ALTERNATE && mode != WINDING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int old = dc->st.poly_fill_mode;
    dc->st.poly_fill_mode = mode;
    return old;
}

int WINAPI GetPolyFillMode(HDC hdc) {
    GDI_DC(dc, hdc, "GetPolyFillMode", 0);
    return dc->st.poly_fill_mode;
}

int WINAPI SetArcDirection(HDC hdc, int dir) {
    GDI_DC(dc, hdc, "SetArcDirection", 0);
    // A refused direction leaves the stored one as it was.
    if (dir != AD_COUNTERCLOCKWISE && dir != AD_CLOCKWISE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int old = dc->st.arc_direction;
    dc->st.arc_direction = dir;
    return old;
}

int WINAPI GetArcDirection(HDC hdc) {
    GDI_DC(dc, hdc, "GetArcDirection", 0);
    return dc->st.arc_direction;
}
