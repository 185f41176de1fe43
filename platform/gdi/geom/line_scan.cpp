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

// One segment of a wide pen: every sample point within the pen's radius.
// Doubled coordinates: the segment runs between (2ax, 2ay) and (2bx, 2by);
// pixel (x, y) samples at (2x + e, 2y + e) where e = 1 for even widths, which
// puts even pens half a pixel towards the top left; the radius is the width.
struct Capsule {
    long long ax, ay, bx, by, r, e;

    bool inside(long long x, long long y) const {
        long long px = 2 * x + e, py = 2 * y + e;
        long long dx = bx - ax, dy = by - ay, vx = px - ax, vy = py - ay;
        i128 t = i128(vx) * dx + i128(vy) * dy;
        i128 len2 = i128(dx) * dx + i128(dy) * dy;
        i128 r2 = i128(r) * r;
        if (t <= 0)
            return i128(vx) * vx + i128(vy) * vy <= r2;
        if (t >= len2) {
            long long wx = px - bx, wy = py - by;
            return i128(wx) * wx + i128(wy) * wy <= r2;
        }
        i128 c = i128(vx) * dy - i128(vy) * dx;
        return c * c <= r2 * len2;
    }

    // A superset of the doubled X range of row Y, from floating point.
    bool estimate(double Y, double& lo, double& hi) const {
        double R = static_cast<double>(r) + 4.0;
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
    long long top = (std::min(c.ay, c.by) - c.r) / 2 - 2;
    long long bottom = (std::max(c.ay, c.by) + c.r) / 2 + 2;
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

} // namespace

SpanList scan_wide_polyline(std::span<const POINT> points, bool closed, int width,
                            const RECT& limit) {
    SpanList out;
    std::size_t n = points.size();
    if (n == 0)
        return out;
    long long w = std::clamp<long long>(width, 1, kMaxDeviceCoord);
    std::size_t segments = n == 1 ? 1 : (closed ? n : n - 1);
    for (std::size_t k = 0; k < segments; ++k) {
        POINT a = points[k], b = points[(k + 1) % n];
        Capsule c{2LL * clamp_device(a.x),
                  2LL * clamp_device(a.y),
                  2LL * clamp_device(b.x),
                  2LL * clamp_device(b.y),
                  w,
                  (w & 1) == 0 ? 1 : 0};
        scan_capsule(c, limit, out);
    }
    normalize_spans(out);
    return out;
}

} // namespace kestrel::gdi
