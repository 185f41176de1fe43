// Angular sectors and chords of an ellipse box, for Arc, Chord and Pie.
//
// Work is done in doubled coordinates centred on the box with y pointing up
// (X = 2x + 1 - (left + right) for the centre of pixel x, Y = (top + bottom) -
// (2y + 1)), so "counter-clockwise on the device" is the usual mathematical
// sense. The application's radial points are corners of the pixel grid:
// X = 2x - (left + right).
#include "platform/gdi/geom/scan.h"

#include <algorithm>
#include <cmath>

namespace kestrel::gdi {

namespace {

using i128 = __int128;

struct Vec {
    long long x, y;
};

i128 cross(Vec a, Vec b) {
    return i128(a.x) * b.y - i128(a.y) * b.x;
}
i128 dot(Vec a, Vec b) {
    return i128(a.x) * b.x + i128(a.y) * b.y;
}

struct Frame {
    long long sum_x, sum_y; // left + right, top + bottom
    explicit Frame(const RECT& box)
        : sum_x(static_cast<long long>(box.left) + box.right),
          sum_y(static_cast<long long>(box.top) + box.bottom) {}
    Vec radial(POINT p) const {
        Vec v{2LL * clamp_device(p.x) - sum_x, sum_y - 2LL * clamp_device(p.y)};
        if (v.x == 0 && v.y == 0)
            v.x = 1; // a radial through the centre points nowhere; take +x
        return v;
    }
    long long X(int x) const { return 2LL * x + 1 - sum_x; }
    long long Y(int y) const { return sum_y - (2LL * y + 1); }
};

// The x range [lo, hi] (inclusive) of pixels on one row where
// a * x + c >= 0; lo > hi when there is none.
struct Range {
    long long lo, hi;
};
constexpr long long kAll = 1LL << 40;

Range half_line(i128 a, i128 c) {
    if (a == 0)
        return c >= 0 ? Range{-kAll, kAll} : Range{1, 0};
    if (a > 0) {
        // x >= -c / a
        i128 n = -c;
        i128 q = n / a;
        if (n % a != 0 && n > 0)
            ++q;
        return Range{static_cast<long long>(std::max<i128>(q, -kAll)), kAll};
    }
    // x <= c / -a
    i128 d = -a;
    i128 q = c / d;
    if (c % d != 0 && c < 0)
        --q;
    return Range{-kAll, static_cast<long long>(std::min<i128>(q, kAll))};
}

void push_range(SpanList& out, int y, Range r) {
    if (r.lo > r.hi)
        return;
    long long lo = std::max<long long>(r.lo, -kMaxDeviceCoord);
    long long hi = std::min<long long>(r.hi, kMaxDeviceCoord);
    if (lo <= hi)
        out.push_back(Span{y, static_cast<int>(lo), static_cast<int>(hi + 1)});
}

// The pixels of row y on the left of (or on) the directed radial v:
// cross(v, P) >= 0 with P = (X(x), Y(y)).
Range left_of(const Frame& f, Vec v, int y) {
    // cross(v, P) = v.x * Y - v.y * (2x + 1 - sum_x)
    i128 a = -2 * i128(v.y);
    i128 c = i128(v.x) * f.Y(y) - i128(v.y) * (1 - f.sum_x);
    return half_line(a, c);
}

std::vector<int> rows_of(std::span<const Span> spans) {
    std::vector<int> rows;
    for (const Span& s : spans)
        if (rows.empty() || rows.back() != s.y)
            rows.push_back(s.y);
    return rows;
}

} // namespace

SpanList clip_to_sector(std::span<const Span> spans, const Sector& s) {
    Frame f(s.box);
    Vec from = f.radial(s.start), to = f.radial(s.end);
    if (s.clockwise)
        std::swap(from, to);
    i128 turn = cross(from, to);
    if (turn == 0 && dot(from, to) > 0)
        return SpanList(spans.begin(), spans.end()); // the whole ellipse
    Vec back{-to.x, -to.y};                          // cross(P, to) >= 0 <=> cross(-to, P) >= 0
    SpanList allowed;
    for (int y : rows_of(spans)) {
        Range a = left_of(f, from, y), b = left_of(f, back, y);
        if (turn > 0) {
            // Less than half a turn: inside both half planes.
            push_range(allowed, y, Range{std::max(a.lo, b.lo), std::min(a.hi, b.hi)});
        } else {
            // Half a turn or more: inside either.
            SpanList row;
            push_range(row, y, a);
            push_range(row, y, b);
            normalize_spans(row);
            allowed.insert(allowed.end(), row.begin(), row.end());
        }
    }
    return intersect_spans(spans, allowed);
}

namespace {

// Where the radial v meets the ellipse of the box, in doubled coordinates.
void meet(const RECT& box, Vec v, double& x, double& y) {
    double a = static_cast<double>(box.right) - box.left;
    double b = static_cast<double>(box.bottom) - box.top;
    double vx = static_cast<double>(v.x), vy = static_cast<double>(v.y);
    double k = std::sqrt(vx * vx / (a * a) + vy * vy / (b * b));
    x = vx / k;
    y = vy / k;
}

POINT meet_pixel(const RECT& box, POINT p) {
    Frame f(box);
    double x, y;
    if (box.right <= box.left || box.bottom <= box.top)
        return POINT{box.left, box.top};
    meet(box, f.radial(p), x, y);
    // Back to pixel coordinates: the pixel whose square holds the point,
    // kept inside the box.
    double px = (x + static_cast<double>(f.sum_x)) / 2;
    double py = (static_cast<double>(f.sum_y) - y) / 2;
    long long ix = static_cast<long long>(std::floor(px));
    long long iy = static_cast<long long>(std::floor(py));
    ix = std::clamp<long long>(ix, box.left, box.right - 1);
    iy = std::clamp<long long>(iy, box.top, box.bottom - 1);
    return POINT{static_cast<LONG>(ix), static_cast<LONG>(iy)};
}

} // namespace

POINT arc_start_point(const Sector& s) {
    return meet_pixel(s.box, s.start);
}

POINT arc_end_point(const Sector& s) {
    return meet_pixel(s.box, s.end);
}

SpanList clip_to_chord(std::span<const Span> spans, const Sector& s) {
    Frame f(s.box);
    Vec from = f.radial(s.start), to = f.radial(s.end);
    if (s.clockwise)
        std::swap(from, to);
    if (cross(from, to) == 0 && dot(from, to) > 0)
        return SpanList(spans.begin(), spans.end());
    if (s.box.right <= s.box.left || s.box.bottom <= s.box.top)
        return {};
    double p1x, p1y, p2x, p2y;
    meet(s.box, from, p1x, p1y);
    meet(s.box, to, p2x, p2y);
    // The arc runs counter-clockwise from p1 to p2, so it lies on the right
    // of the chord p1 -> p2: cross(d, P - p1) <= 0.
    double dx = p2x - p1x, dy = p2y - p1y;
    SpanList allowed;
    for (int y : rows_of(spans)) {
        double Y = static_cast<double>(f.Y(y));
        // cross(d, P - p1) = dx * (Y - p1y) - dy * (X - p1x), X = 2x + 1 - sum_x
        double c = dx * (Y - p1y) - dy * (1.0 - static_cast<double>(f.sum_x) - p1x);
        double a = -2.0 * dy;
        constexpr double eps = 1e-7;
        Range r;
        if (std::fabs(a) < 1e-12) {
            r = c <= eps ? Range{-kAll, kAll} : Range{1, 0};
        } else if (a > 0) {
            // a x + c <= 0 => x <= -c / a
            double v = std::floor(-c / a + eps);
            r = Range{-kAll, static_cast<long long>(std::clamp(v, -1e12, 1e12))};
        } else {
            double v = std::ceil(-c / a - eps);
            r = Range{static_cast<long long>(std::clamp(v, -1e12, 1e12)), kAll};
        }
        push_range(allowed, y, r);
    }
    return intersect_spans(spans, allowed);
}

} // namespace kestrel::gdi
