// Lines: one-pixel Bresenham lines, dash patterns and wide geometric pens.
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

// The pixels of a Bresenham line as a function of the step number, so that
// a clipped line costs only its visible part. Step i moves i pixels along
// the major axis; the minor axis follows floor((i * m + n - 1 - n / 2) / n),
// which is the classic error-term walk starting at half a step.
struct LineWalk {
    long long ax, ay;
    long long n = 0, m = 0; // major and minor lengths
    int sx = 1, sy = 1;
    bool x_major = true;
    long long steps = 0;

    LineWalk(POINT a, POINT b, bool last) {
        ax = clamp_device(a.x);
        ay = clamp_device(a.y);
        long long bx = clamp_device(b.x), by = clamp_device(b.y);
        long long dx = bx - ax, dy = by - ay;
        sx = dx < 0 ? -1 : 1;
        sy = dy < 0 ? -1 : 1;
        dx = dx < 0 ? -dx : dx;
        dy = dy < 0 ? -dy : dy;
        x_major = dx >= dy;
        n = std::max(dx, dy);
        m = std::min(dx, dy);
        steps = last ? n + 1 : n;
    }

    long long minor(long long i) const { return n == 0 ? 0 : floor_div(i * m + n - 1 - n / 2, n); }
    long long x(long long i) const { return ax + sx * (x_major ? i : minor(i)); }
    long long y(long long i) const { return ay + sy * (x_major ? minor(i) : i); }

    // Steps whose pixel lies in the limit, as [first, end).
    std::pair<long long, long long> visible(const RECT& limit) const {
        long long first = 0, end = steps;
        auto narrow = [&](auto coord, int sign, long long lo, long long hi) {
            // sign * coord(i) is non-decreasing; keep lo <= coord < hi.
            long long glo = sign > 0 ? lo : 1 - hi, ghi = sign > 0 ? hi : 1 - lo;
            auto first_at_least = [&](long long v) {
                long long a = 0, b = steps;
                while (a < b) {
                    long long mid = a + (b - a) / 2;
                    if (sign * coord(mid) >= v)
                        b = mid;
                    else
                        a = mid + 1;
                }
                return a;
            };
            first = std::max(first, first_at_least(glo));
            end = std::min(end, first_at_least(ghi));
        };
        narrow([this](long long i) { return x(i); }, sx, limit.left, limit.right);
        narrow([this](long long i) { return y(i); }, sy, limit.top, limit.bottom);
        return {first, std::max(first, end)};
    }
};

// Collects pixels walked in order into runs.
struct RunBuilder {
    SpanList& out;
    void add(long long x, long long y) {
        int ix = static_cast<int>(x), iy = static_cast<int>(y);
        if (!out.empty() && out.back().y == iy) {
            Span& s = out.back();
            if (ix == s.x1) {
                ++s.x1;
                return;
            }
            if (ix == s.x0 - 1) {
                --s.x0;
                return;
            }
        }
        out.push_back(Span{iy, ix, ix + 1});
    }
};

} // namespace

SpanList scan_line(POINT a, POINT b, bool last, const RECT& limit) {
    SpanList out;
    LineWalk w(a, b, last);
    auto [first, end] = w.visible(limit);
    RunBuilder runs{out};
    for (long long i = first; i < end; ++i)
        runs.add(w.x(i), w.y(i));
    normalize_spans(out);
    return out;
}

DashPattern dash_pattern(DWORD line_style) {
    switch (line_style) {
    case 1: // PS_DASH
        return {{18, 6}};
    case 2: // PS_DOT
        return {{3, 3}};
    case 3: // PS_DASHDOT
        return {{9, 6, 3, 6}};
    case 4: // PS_DASHDOTDOT
        return {{9, 3, 3, 3, 3, 3}};
    case 8: // PS_ALTERNATE
        return {{1, 1}};
    default:
        return {};
    }
}

DashCursor::DashCursor(DashPattern p) : pattern_(std::move(p)) {
    for (int len : pattern_.lengths)
        period_ += std::max(len, 0);
    if (period_ == 0)
        pattern_.lengths.clear(); // all zero lengths draw solid
}

bool DashCursor::step() {
    if (pattern_.solid())
        return true;
    long long at = pos_;
    pos_ = (pos_ + 1) % period_;
    for (std::size_t k = 0; k < pattern_.lengths.size(); ++k) {
        long long len = std::max(pattern_.lengths[k], 0);
        if (at < len)
            return (k & 1) == 0;
        at -= len;
    }
    return true;
}

void DashCursor::skip(long long pixels) {
    if (pattern_.solid() || pixels <= 0)
        return;
    pos_ = (pos_ + pixels % period_) % period_;
}

void scan_styled_polyline(std::span<const POINT> points, bool closed, DashCursor& dash,
                          SpanList& on, SpanList& off, const RECT& limit) {
    std::size_t n = points.size();
    if (n < 2)
        return;
    std::size_t segments = closed ? n : n - 1;
    RunBuilder on_runs{on}, off_runs{off};
    for (std::size_t k = 0; k < segments; ++k) {
        LineWalk w(points[k], points[(k + 1) % n], false);
        auto [first, end] = w.visible(limit);
        dash.skip(first);
        for (long long i = first; i < end; ++i) {
            if (dash.step())
                on_runs.add(w.x(i), w.y(i));
            else
                off_runs.add(w.x(i), w.y(i));
        }
        dash.skip(w.steps - end);
    }
    normalize_spans(on);
    normalize_spans(off);
}

namespace {

// One segment of a wide pen: every sample point within the pen's radius of
// the segment, with a cap at each end. Doubled coordinates: the segment
// runs between (2ax, 2ay) and (2bx, 2by); pixel (x, y) samples at (2x + e,
// 2y + e) where e = 1 for even widths, which puts even pens half a pixel
// towards the top left; the radius is the width.
struct Capsule {
    long long ax, ay, bx, by, r, e;
    LineCap start = LineCap::Round, end = LineCap::Round;

    bool inside(long long x, long long y) const {
        long long px = 2 * x + e, py = 2 * y + e;
        long long dx = bx - ax, dy = by - ay, vx = px - ax, vy = py - ay;
        i128 len2 = i128(dx) * dx + i128(dy) * dy;
        i128 r2 = i128(r) * r;
        if (len2 == 0) {
            if (start == LineCap::Round)
                return i128(vx) * vx + i128(vy) * vy <= r2;
            if (start == LineCap::Square)
                return (vx < 0 ? -vx : vx) <= r && (vy < 0 ? -vy : vy) <= r;
            return false;
        }
        i128 t = i128(vx) * dx + i128(vy) * dy;
        i128 c = i128(vx) * dy - i128(vy) * dx;
        bool across = c * c <= r2 * len2;
        if (t < 0)
            return end_inside(start, -t, vx, vy, across, r2, len2);
        // A flat end leaves out its end point, as one-pixel lines do.
        if (t > len2 || (t == len2 && end == LineCap::Flat)) {
            long long wx = px - bx, wy = py - by;
            return end_inside(end, t - len2, wx, wy, across, r2, len2);
        }
        return across;
    }

    // Beyond an end by `past` (in units of the segment length): round caps
    // are discs, square ones go on for the radius, flat ones stop.
    static bool end_inside(LineCap cap, i128 past, long long wx, long long wy, bool across, i128 r2,
                           i128 len2) {
        switch (cap) {
        case LineCap::Round:
            return i128(wx) * wx + i128(wy) * wy <= r2;
        case LineCap::Square:
            return across && past * past <= r2 * len2;
        case LineCap::Flat:
            return false;
        }
        return false;
    }

    // How far the shape may reach from the segment, for bounding boxes.
    double reach() const {
        bool square = start == LineCap::Square || end == LineCap::Square;
        return static_cast<double>(r) * (square ? 1.5 : 1.0) + 4.0;
    }

    // A superset of the doubled X range of row Y, from floating point.
    bool estimate(double Y, double& lo, double& hi) const {
        double R = reach();
        lo = 1e300;
        hi = -1e300;
        auto disk = [&](double cx, double cy) {
            double d = Y - cy;
            if (std::fabs(d) > R)
                return;
            double h = std::sqrt(R * R - d * d);
            lo = std::min(lo, cx - h);
            hi = std::max(hi, cx + h);
        };
        disk(double(ax), double(ay));
        disk(double(bx), double(by));
        double dx = double(bx - ax), dy = double(by - ay);
        double len = std::sqrt(dx * dx + dy * dy);
        if (len > 0) {
            // 0 <= dx (X - ax) + dy (Y - ay) <= len^2 and
            // |dy (X - ax) - dx (Y - ay)| <= R len, both linear in X.
            double l1 = -1e300, h1 = 1e300;
            auto clamp_linear = [&](double slope, double offset, double min, double max) {
                // min <= slope * X + offset <= max
                if (std::fabs(slope) < 1e-12) {
                    if (offset < min || offset > max) {
                        l1 = 1e300;
                        h1 = -1e300;
                    }
                    return;
                }
                double p = (min - offset) / slope, q = (max - offset) / slope;
                if (p > q)
                    std::swap(p, q);
                l1 = std::max(l1, p);
                h1 = std::min(h1, q);
            };
            clamp_linear(dx, -dx * double(ax) + dy * (Y - double(ay)), -R * len,
                         len * len + R * len);
            clamp_linear(dy, -dy * double(ax) - dx * (Y - double(ay)), -R * len, R * len);
            if (l1 <= h1) {
                lo = std::min(lo, l1);
                hi = std::max(hi, h1);
            }
        }
        return lo <= hi;
    }
};

void scan_capsule(const Capsule& c, const RECT& limit, SpanList& out) {
    long long reach = static_cast<long long>(c.reach());
    long long top = (std::min(c.ay, c.by) - reach) / 2 - 2;
    long long bottom = (std::max(c.ay, c.by) + reach) / 2 + 2;
    top = std::max<long long>(top, limit.top);
    bottom = std::min<long long>(bottom, static_cast<long long>(limit.bottom) - 1);
    for (long long y = top; y <= bottom; ++y) {
        double lo, hi;
        if (!c.estimate(static_cast<double>(2 * y + c.e), lo, hi))
            continue;
        long long x0 = static_cast<long long>(std::floor((lo - double(c.e)) / 2)) - 1;
        long long x1 = static_cast<long long>(std::ceil((hi - double(c.e)) / 2)) + 1;
        x0 = std::max<long long>(x0, limit.left);
        x1 = std::min<long long>(x1, static_cast<long long>(limit.right) - 1);
        while (x0 <= x1 && !c.inside(x0, y))
            ++x0;
        while (x1 >= x0 && !c.inside(x1, y))
            --x1;
        if (x0 <= x1)
            out.push_back(
                Span{static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1 + 1)});
    }
}

// A convex polygon in doubled coordinates (a bevel or miter at a corner),
// sampled the way capsules are.
void scan_convex(std::span<const std::pair<double, double>> poly, long long e, const RECT& limit,
                 SpanList& out) {
    double minx = 1e300, maxx = -1e300, miny = 1e300, maxy = -1e300;
    for (auto [x, y] : poly) {
        minx = std::min(minx, x), maxx = std::max(maxx, x);
        miny = std::min(miny, y), maxy = std::max(maxy, y);
    }
    // Orientation, so that "inside" is the same side of every edge.
    double area = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        auto [x0, y0] = poly[i];
        auto [x1, y1] = poly[(i + 1) % poly.size()];
        area += x0 * y1 - x1 * y0;
    }
    if (std::fabs(area) < 1e-9)
        return;
    double sign = area > 0 ? 1 : -1;
    long long top =
        std::max<long long>(static_cast<long long>(std::floor(miny / 2)) - 1, limit.top);
    long long bottom =
        std::min<long long>(static_cast<long long>(std::ceil(maxy / 2)) + 1, limit.bottom - 1LL);
    long long left =
        std::max<long long>(static_cast<long long>(std::floor(minx / 2)) - 1, limit.left);
    long long right =
        std::min<long long>(static_cast<long long>(std::ceil(maxx / 2)) + 1, limit.right - 1LL);
    for (long long y = top; y <= bottom; ++y) {
        for (long long x = left; x <= right; ++x) {
            double px = double(2 * x + e), py = double(2 * y + e);
            bool in = true;
            for (std::size_t i = 0; i < poly.size() && in; ++i) {
                auto [x0, y0] = poly[i];
                auto [x1, y1] = poly[(i + 1) % poly.size()];
                in = sign * ((x1 - x0) * (py - y0) - (y1 - y0) * (px - x0)) >= -1e-9;
            }
            if (in)
                out.push_back(
                    Span{static_cast<int>(y), static_cast<int>(x), static_cast<int>(x + 1)});
        }
    }
}

// Fills the notch on the outer side of a corner at v between the segments
// arriving along d1 and leaving along d2 (doubled coordinates).
void scan_join(const WidePen& pen, long long vx, long long vy, double d1x, double d1y, double d2x,
               double d2y, long long r, long long e, const RECT& limit, SpanList& out) {
    double turn = d1x * d2y - d1y * d2x;
    if (pen.join == LineJoin::Round || std::fabs(turn) < 1e-12) {
        if (pen.join == LineJoin::Round) {
            Capsule dot{vx, vy, vx, vy, r, e};
            scan_capsule(dot, limit, out);
        }
        return;
    }
    double l1 = std::hypot(d1x, d1y), l2 = std::hypot(d2x, d2y);
    // Outward normals: away from the side the path turns to.
    double s = turn > 0 ? -1 : 1;
    double o1x = s * -d1y / l1, o1y = s * d1x / l1;
    double o2x = s * -d2y / l2, o2y = s * d2x / l2;
    double R = static_cast<double>(r);
    std::pair<double, double> c1{vx + o1x * R, vy + o1y * R}, c2{vx + o2x * R, vy + o2y * R};
    std::pair<double, double> v{double(vx), double(vy)};
    if (pen.join == LineJoin::Miter) {
        double cos_half = std::sqrt(std::max(0.0, (1 + o1x * o2x + o1y * o2y) / 2));
        if (cos_half > 1e-9 && 1 / cos_half <= pen.miter_limit) {
            double mx = o1x + o2x, my = o1y + o2y, ml = std::hypot(mx, my);
            std::pair<double, double> m{vx + mx / ml * R / cos_half, vy + my / ml * R / cos_half};
            const std::pair<double, double> quad[] = {v, c1, m, c2};
            scan_convex(quad, e, limit, out);
            return;
        }
    }
    const std::pair<double, double> tri[] = {v, c1, c2};
    scan_convex(tri, e, limit, out);
}

} // namespace

SpanList scan_wide_polyline(std::span<const POINT> points, bool closed, const WidePen& pen,
                            const RECT& limit) {
    SpanList out;
    // Repeated points make no segment; drop them so corners see real ones.
    std::vector<std::pair<long long, long long>> pts;
    for (POINT p : points) {
        std::pair<long long, long long> q{2LL * clamp_device(p.x), 2LL * clamp_device(p.y)};
        if (pts.empty() || pts.back() != q)
            pts.push_back(q);
    }
    if (closed && pts.size() > 1 && pts.front() == pts.back())
        pts.pop_back();
    if (pts.empty())
        return out;
    long long w = std::clamp<long long>(pen.width, 1, kMaxDeviceCoord);
    long long e = (w & 1) == 0 ? 1 : 0;
    std::size_t n = pts.size();
    if (n == 1) {
        Capsule dot{pts[0].first,
                    pts[0].second,
                    pts[0].first,
                    pts[0].second,
                    w,
                    e,
                    closed ? LineCap::Round : pen.cap,
                    closed ? LineCap::Round : pen.cap};
        scan_capsule(dot, limit, out);
        normalize_spans(out);
        return out;
    }
    bool round_joins = pen.join == LineJoin::Round;
    LineCap inner = round_joins ? LineCap::Round : LineCap::Flat;
    std::size_t segments = closed ? n : n - 1;
    for (std::size_t k = 0; k < segments; ++k) {
        auto a = pts[k], b = pts[(k + 1) % n];
        Capsule c{a.first, a.second, b.first, b.second, w, e};
        c.start = (!closed && k == 0) ? pen.cap : inner;
        c.end = (!closed && k + 1 == segments) ? pen.cap : inner;
        scan_capsule(c, limit, out);
        if (round_joins || (!closed && k + 1 == segments))
            continue;
        auto next = pts[(k + 2) % n];
        scan_join(pen, b.first, b.second, double(b.first - a.first), double(b.second - a.second),
                  double(next.first - b.first), double(next.second - b.second), w, e, limit, out);
    }
    normalize_spans(out);
    return out;
}

SpanList scan_dashed_wide_polyline(std::span<const POINT> points, bool closed, const WidePen& pen,
                                   std::span<const double> dashes, const RECT& limit) {
    // An odd number of lengths swaps on and off every other round.
    std::vector<double> cycle;
    for (double d : dashes)
        cycle.push_back(std::max(d, 0.0));
    if (cycle.size() % 2 == 1)
        cycle.insert(cycle.end(), cycle.begin(), cycle.end());
    double period = 0;
    for (double d : cycle)
        period += d;
    if (cycle.empty() || period <= 0)
        return scan_wide_polyline(points, closed, pen, limit);

    std::vector<POINT> path(points.begin(), points.end());
    if (closed && !path.empty())
        path.push_back(path.front());
    if (path.size() < 2)
        return scan_wide_polyline(points, closed, pen, limit);
    std::vector<double> at{0}; // arc length at each vertex
    for (std::size_t i = 1; i < path.size(); ++i)
        at.push_back(at.back() + std::hypot(double(path[i].x) - path[i - 1].x,
                                            double(path[i].y) - path[i - 1].y));
    const double total = at.back();
    auto point_at = [&](double s) {
        std::size_t i = std::upper_bound(at.begin(), at.end(), s) - at.begin();
        i = std::clamp<std::size_t>(i, 1, path.size() - 1);
        double seg = at[i] - at[i - 1], t = seg > 0 ? (s - at[i - 1]) / seg : 0;
        return POINT{
            static_cast<LONG>(std::lround(path[i - 1].x + t * (path[i].x - path[i - 1].x))),
            static_cast<LONG>(std::lround(path[i - 1].y + t * (path[i].y - path[i - 1].y)))};
    };
    // Caps reach half the width past a skeleton's ends; keep them in the dash.
    const double inset = pen.cap == LineCap::Flat ? 0.0 : pen.width / 2.0;
    const double margin = pen.width + 2.0;
    SpanList out;
    std::vector<POINT> piece;
    long long last_dash = -1; // dashes are numbered along the path; each is drawn once
    for (std::size_t i = 1; i < path.size(); ++i) {
        // The part of this segment near the visible window (Liang-Barsky).
        double x0 = path[i - 1].x, y0 = path[i - 1].y;
        double dx = path[i].x - x0, dy = path[i].y - y0;
        double t0 = 0, t1 = 1;
        auto clip = [&](double p, double q) {
            if (p == 0)
                return q >= 0;
            double r = q / p;
            if (p < 0)
                t0 = std::max(t0, r);
            else
                t1 = std::min(t1, r);
            return t0 <= t1;
        };
        if (!clip(-dx, x0 - (limit.left - margin)) || !clip(dx, (limit.right + margin) - x0) ||
            !clip(-dy, y0 - (limit.top - margin)) || !clip(dy, (limit.bottom + margin) - y0))
            continue;
        double seg = at[i] - at[i - 1];
        double u0 = at[i - 1] + t0 * seg, u1 = at[i - 1] + t1 * seg;
        long long round = static_cast<long long>(std::floor(u0 / period)) - 1;
        for (; round * period <= u1; ++round) {
            double base = round * period;
            for (std::size_t j = 0; j < cycle.size(); base += cycle[j], ++j) {
                long long id =
                    round * static_cast<long long>(cycle.size()) + static_cast<long long>(j);
                if (j % 2 == 1 || cycle[j] <= 0 || id <= last_dash)
                    continue;
                double a = std::max(base, 0.0), b = std::min(base + cycle[j], total);
                if (b < u0 || a > u1 || a >= total || b <= 0)
                    continue;
                last_dash = id;
                a += inset;
                b -= inset;
                if (a > b)
                    a = b = (a + b) / 2;
                piece.clear();
                piece.push_back(point_at(a));
                for (std::size_t v = 0; v < at.size(); ++v)
                    if (at[v] > a && at[v] < b)
                        piece.push_back(path[v]);
                piece.push_back(point_at(b));
                SpanList dash = scan_wide_polyline(piece, false, pen, limit);
                out.insert(out.end(), dash.begin(), dash.end());
            }
        }
    }
    normalize_spans(out);
    return out;
}

SpanList scan_wide_polyline(std::span<const POINT> points, bool closed, int width,
                            const RECT& limit) {
    WidePen pen;
    pen.width = width;
    return scan_wide_polyline(points, closed, pen, limit);
}

} // namespace kestrel::gdi
