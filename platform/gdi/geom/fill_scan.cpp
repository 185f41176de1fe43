// Interiors of polygons, ellipses and rounded rectangles.
#include "platform/gdi/geom/scan.h"

#include <algorithm>
#include <cmath>

namespace kestrel::gdi {

namespace {

using i128 = __int128;

long long floor_div(long long a, long long b) {
    long long q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
long long ceil_div(long long a, long long b) {
    return -floor_div(-a, b);
}

struct Edge {
    long long x0, y0, x1, y1; // y0 < y1
    int dir;                  // +1 downwards in the original order, -1 upwards
};

} // namespace

namespace {

// The scan line walk shared by run lists and region rectangles. Calls
// emit(y0, y1, x0, x1) for the inside of rows y0 <= y < y1; runs of rows
// crossed only by vertical edges come as one call, so tall rectilinear
// shapes cost what their corners do.
template <class Emit>
void walk_polygons(std::span<const POINT> points, std::span<const int> counts, int fill_mode,
                   const RECT& limit, Emit&& emit) {
    std::vector<Edge> edges;
    std::size_t first = 0;
    for (int count : counts) {
        if (count <= 0 || first >= points.size())
            continue;
        std::size_t n =
            std::min<std::size_t>(static_cast<std::size_t>(count), points.size() - first);
        for (std::size_t i = 0; i < n; ++i) {
            POINT p = points[first + i], q = points[first + (i + 1) % n];
            long long px = clamp_device(p.x), py = clamp_device(p.y);
            long long qx = clamp_device(q.x), qy = clamp_device(q.y);
            if (py == qy)
                continue; // horizontal edges cross no row
            if (py < qy)
                edges.push_back({px, py, qx, qy, 1});
            else
                edges.push_back({qx, qy, px, py, -1});
        }
        first += n;
    }
    if (edges.empty())
        return;
    long long ymin = kMaxDeviceCoord, ymax = -kMaxDeviceCoord;
    for (const Edge& e : edges) {
        ymin = std::min(ymin, e.y0);
        ymax = std::max(ymax, e.y1);
    }
    long long top = std::max<long long>(ymin, limit.top);
    long long bottom = std::min<long long>(ymax, limit.bottom);
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });

    struct Crossing {
        long long x; // first pixel at or right of the edge
        int dir;
    };
    auto inside = [fill_mode](int w) { return fill_mode == 2 ? w != 0 : (w & 1) != 0; };
    std::vector<const Edge*> active;
    std::vector<Crossing> xs;
    std::size_t next = 0;
    for (long long y = top; y < bottom;) {
        while (next < edges.size() && edges[next].y0 <= y)
            active.push_back(&edges[next++]);
        // An edge covers rows y0 <= y < y1: top included, bottom excluded.
        std::erase_if(active, [y](const Edge* e) { return e->y1 <= y; });
        xs.clear();
        bool vertical = true;
        long long until = next < edges.size() ? std::min(edges[next].y0, bottom) : bottom;
        for (const Edge* e : active) {
            long long num = (y - e->y0) * (e->x1 - e->x0);
            xs.push_back({e->x0 + ceil_div(num, e->y1 - e->y0), e->dir});
            vertical = vertical && e->x0 == e->x1;
            until = std::min(until, e->y1);
        }
        long long rows_end = vertical ? std::max(until, y + 1) : y + 1;
        std::sort(xs.begin(), xs.end(),
                  [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        int winding = 0;
        long long start = 0;
        for (const Crossing& c : xs) {
            bool was_in = inside(winding);
            winding += fill_mode == 2 ? c.dir : 1;
            bool now_in = inside(winding);
            if (!was_in && now_in) {
                start = c.x;
            } else if (was_in && !now_in) {
                long long x0 = std::max<long long>(start, limit.left);
                long long x1 = std::min<long long>(c.x, limit.right);
                if (x0 < x1)
                    emit(y, rows_end, x0, x1);
            }
        }
        y = rows_end;
    }
}

} // namespace

SpanList scan_polygons(std::span<const POINT> points, std::span<const int> counts, int fill_mode,
                       const RECT& limit) {
    SpanList out;
    walk_polygons(points, counts, fill_mode, limit,
                  [&](long long y0, long long y1, long long x0, long long x1) {
                      for (long long y = y0; y < y1; ++y)
                          out.push_back(Span{static_cast<int>(y), static_cast<int>(x0),
                                             static_cast<int>(x1)});
                  });
    normalize_spans(out);
    return out;
}

std::vector<RECT> polygon_rects(std::span<const POINT> points, std::span<const int> counts,
                                int fill_mode) {
    std::vector<RECT> out;
    walk_polygons(points, counts, fill_mode, kNoLimit,
                  [&](long long y0, long long y1, long long x0, long long x1) {
                      out.push_back(RECT{static_cast<LONG>(x0), static_cast<LONG>(y0),
                                         static_cast<LONG>(x1), static_cast<LONG>(y1)});
                  });
    return out;
}

SpanList scan_polygon(std::span<const POINT> points, int fill_mode, const RECT& limit) {
    int count = static_cast<int>(points.size());
    return scan_polygons(points, std::span<const int>(&count, 1), fill_mode, limit);
}

namespace {

// Doubled coordinates relative to the box centre: pixel x has X = 2x + 1 -
// (left + right), so the box edges sit at X = -A and X = A with A = right -
// left, and the ellipse is X^2/A^2 + Y^2/B^2 = 1. A pixel belongs when its
// centre is inside; the middle row(s) and column(s) always belong, so the
// shape reaches all four sides of its box however thin it is.
struct EllipseRows {
    long long a, b;
    i128 a2, b2, ab;

    EllipseRows(long long w, long long h) : a(w), b(h), a2(i128(w) * w), b2(i128(h) * h) {
        ab = a2 * b2;
    }

    bool inside(long long x, long long y) const {
        if (x <= 1 || (y <= 1 && y >= -1))
            return true;
        return i128(x) * x * b2 + i128(y) * y * a2 <= ab;
    }

    // The largest X (with the parity of the box) belonging to row Y.
    long long half_width(long long y) const {
        long long parity = (a + 1) & 1;
        double frac = 1.0 - (double(y) * double(y)) / (double(b) * double(b));
        long long x = static_cast<long long>(double(a) * std::sqrt(std::max(frac, 0.0))) + 1;
        x = std::min(x, a - 1);
        if ((x & 1) != parity)
            --x;
        if (x < parity)
            x = parity;
        while (x + 2 <= a - 1 && inside(x + 2, y))
            x += 2;
        while (x > parity && !inside(x, y))
            x -= 2;
        return x;
    }
};

} // namespace

SpanList scan_ellipse(const RECT& box, const RECT& limit) {
    SpanList out;
    long long l = clamp_device(box.left), r = clamp_device(box.right);
    long long t = clamp_device(box.top), b = clamp_device(box.bottom);
    if (l >= r || t >= b)
        return out;
    EllipseRows e(r - l, b - t);
    long long y0 = std::max<long long>(t, limit.top), y1 = std::min<long long>(b, limit.bottom);
    for (long long y = y0; y < y1; ++y) {
        long long hw = e.half_width(2 * y + 1 - (t + b));
        long long x0 = (l + r - 1 - hw) / 2, x1 = (l + r - 1 + hw) / 2 + 1;
        x0 = std::max<long long>(x0, limit.left);
        x1 = std::min<long long>(x1, limit.right);
        if (x0 < x1)
            out.push_back(Span{static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1)});
    }
    return out;
}

SpanList scan_round_rect(const RECT& box, int corner_w, int corner_h, const RECT& limit) {
    long long l = clamp_device(box.left), r = clamp_device(box.right);
    long long t = clamp_device(box.top), b = clamp_device(box.bottom);
    SpanList out;
    if (l >= r || t >= b)
        return out;
    long long cw = std::clamp<long long>(corner_w, 0, r - l);
    long long ch = std::clamp<long long>(corner_h, 0, b - t);
    if (cw < 2 || ch < 2)
        return scan_rect(box, limit);
    // The corners are the quarters of the corner ellipse; rows between its
    // halves run the full width.
    EllipseRows e(cw, ch);
    long long h = b - t, half = ch / 2;
    long long y0 = std::max<long long>(t, limit.top), y1 = std::min<long long>(b, limit.bottom);
    for (long long y = y0; y < y1; ++y) {
        long long k = y - t, row;
        if (k < half)
            row = k;
        else if (k >= h - half)
            row = ch - (h - k);
        else
            row = -1;
        long long x0 = l, x1 = r;
        if (row >= 0) {
            long long hw = e.half_width(2 * row + 1 - ch);
            long long inset = (cw - 1 - hw) / 2; // pixels cut off at each side
            x0 = l + inset;
            x1 = r - inset;
        }
        x0 = std::max<long long>(x0, limit.left);
        x1 = std::min<long long>(x1, limit.right);
        if (x0 < x1)
            out.push_back(Span{static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1)});
    }
    return out;
}

} // namespace kestrel::gdi
