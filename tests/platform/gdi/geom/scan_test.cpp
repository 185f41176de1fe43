/*
 * Tests the scan converters, which turn ellipses, polygons, lines, pens and arcs into lists of
 * runs {y, x0, x1} with x1 exclusive. Results are compared in three ways: with pictures drawn in
 * text, with independent references based on floating-point geometry, and, for clipped variants,
 * with the full result clipped afterwards. pixels_of and picture turn runs into pixels for the
 * first two. Since that hides overlapping or split runs, expect_normalized checks the list itself
 * where its form matters.
 */
#include "platform/gdi/geom/scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>

namespace kestrel::gdi {
namespace {

using Pixels = std::set<std::pair<int, int>>; // (y, x)

// Keys are (y, x), row first, which every lookup below has to follow. Being a set, it silently
// merges pixels covered twice.
Pixels pixels_of(const SpanList& spans) {
    Pixels p;
    for (const Span& s : spans)
        for (int x = s.x0; x < s.x1; ++x)
            p.insert({s.y, x});
    return p;
}

// Rows of '#' and '.' over [0, w) x [0, h), for fixtures one can read.
std::vector<std::string> picture(const SpanList& spans, int w, int h) {
    std::vector<std::string> rows(h, std::string(w, '.'));
    for (auto [y, x] : pixels_of(spans)) {
        // EXPECT_TRUE reports a stray pixel but does not stop, so the test is repeated below to
        // keep the write inside the rows.
        EXPECT_TRUE(x >= 0 && x < w && y >= 0 && y < h) << "pixel outside " << x << "," << y;
        if (x >= 0 && x < w && y >= 0 && y < h)
            rows[y][x] = '#';
    }
    return rows;
}

// Requires non-empty runs with a real gap between neighbours on a row. [0, 4) followed by [4, 6)
// fails because 4 < 4 is false; the two should have been one run.
void expect_normalized(const SpanList& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        EXPECT_LT(s[i].x0, s[i].x1);
        if (i > 0) {
            EXPECT_TRUE(s[i - 1].y < s[i].y || s[i - 1].x1 < s[i].x0) << "at run " << i;
        }
    }
}

TEST(ScanShapes, SmallEllipsesAndRoundRects) {
    // Some rows pin down edge cases: corners of 50 by 50 on a 5 by 5 box give the same picture as
    // the 5 by 5 ellipse, a corner width of 0 gives a plain rectangle whatever the height, and a
    // box without width yields no runs.
    struct Case {
        const char* name;
        SpanList spans;
        int w, h;
        std::vector<std::string> want;
    } cases[] = {
        {"ellipse 1x1", scan_ellipse({0, 0, 1, 1}), 1, 1, {"#"}},
        {"ellipse 3x1", scan_ellipse({0, 0, 3, 1}), 3, 1, {"###"}},
        {"ellipse 5x5",
         scan_ellipse({0, 0, 5, 5}),
         5,
         5,
         {".###.", "#####", "#####", "#####", ".###."}},
        {"ellipse 6x4", scan_ellipse({0, 0, 6, 4}), 6, 4, {".####.", "######", "######", ".####."}},
        {"ellipse 8x8",
         scan_ellipse({0, 0, 8, 8}),
         8,
         8,
         {"..####..", ".######.", "########", "########", "########", "########", ".######.",
          "..####.."}},
        {"ellipse 20x2 touches its ends",
         scan_ellipse({0, 0, 20, 2}),
         20,
         2,
         {"####################", "####################"}},
        {"ellipse offset box",
         scan_ellipse({2, 1, 7, 6}),
         8,
         7,
         {"........", "...###..", "..#####.", "..#####.", "..#####.", "...###..", "........"}},
        {"round rect 8x6 corners 4x4",
         scan_round_rect({0, 0, 8, 6}, 4, 4),
         8,
         6,
         {".######.", "########", "########", "########", "########", ".######."}},
        {"round rect 9x7 corners 6x6",
         scan_round_rect({0, 0, 9, 7}, 6, 6),
         9,
         7,
         {".#######.", "#########", "#########", "#########", "#########", "#########",
          ".#######."}},
        {"round rect corners larger than box",
         scan_round_rect({0, 0, 5, 5}, 50, 50),
         5,
         5,
         {".###.", "#####", "#####", "#####", ".###."}},
        {"round rect without corners", scan_round_rect({0, 0, 3, 2}, 0, 4), 3, 2, {"###", "###"}},
        {"empty box", scan_ellipse({4, 4, 4, 9}), 1, 1, {"."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_normalized(c.spans);
        EXPECT_EQ(picture(c.spans, c.w, c.h), c.want);
    }
}

// For every small box: the ellipse is symmetric about both axes, touches all
// four sides of its box, turns into its mirror image when the box is
// transposed, and its outline is one connected ring.
TEST(ScanShapes, EllipseShapeInvariants) {
    for (int w = 1; w <= 17; ++w) {
        for (int h = 1; h <= 17; ++h) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
            // The box starts at (3, 2) rather than the origin. The second box swaps position and
            // size, so its left is 2 and its top 3.
            Pixels p = pixels_of(scan_ellipse({3, 2, 3 + w, 2 + h}));
            Pixels t = pixels_of(scan_ellipse({2, 3, 2 + h, 3 + w}));
            // Start values that any real pixel replaces.
            int minx = 1 << 30, maxx = -1, miny = 1 << 30, maxy = -1;
            for (auto [y, x] : p) {
                // Reflects the row inside the box: with h = 5 the rows are 2..6, and y = 2 maps to
                // 2 + 5 - 1 - 0 = 6. The next check does the same for columns.
                ASSERT_TRUE(p.count({2 + h - 1 - (y - 2), x})) << "not symmetric top/bottom";
                ASSERT_TRUE(p.count({y, 3 + w - 1 - (x - 3)})) << "not symmetric left/right";
                // Pixel (y, x) of one shape must be pixel (x, y) of the other. The offsets cancel
                // because the transposed box has swapped origins too.
                ASSERT_TRUE(t.count({x - 3 + 3, y - 2 + 2})) << "not transposable";
                minx = std::min(minx, x), maxx = std::max(maxx, x);
                miny = std::min(miny, y), maxy = std::max(maxy, y);
            }
            // Together with the lookups above, equal counts make the two shapes exact mirror
            // images; without this, t could hold extra pixels.
            EXPECT_EQ(p.size(), t.size());
            EXPECT_EQ(minx, 3);
            EXPECT_EQ(maxx, 3 + w - 1);
            EXPECT_EQ(miny, 2);
            EXPECT_EQ(maxy, 2 + h - 1);
            // Outline connectivity (8-neighbours) by flood fill.
            Pixels ring = pixels_of(outline_spans(scan_ellipse({3, 2, 3 + w, 2 + h})));
            // Starts at one outline pixel and spreads to its neighbours. A pixel that is never
            // reached belongs to a separate piece and makes the final counts differ.
            Pixels seen{*ring.begin()};
            std::vector<std::pair<int, int>> todo{*ring.begin()};
            while (!todo.empty()) {
                auto [y, x] = todo.back();
                todo.pop_back();
                // insert() reports true only for a pixel not seen before, so a pixel is queued at
                // most once and the loop ends.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (ring.count({y + dy, x + dx}) && seen.insert({y + dy, x + dx}).second)
                            todo.push_back({y + dy, x + dx});
            }
            EXPECT_EQ(seen.size(), ring.size()) << "outline falls apart";
        }
    }
}

// The reference: crossing number / winding number of a point nudged right
// and down by less than any pixel step, which puts left and top edges inside
// and right and bottom edges outside.
bool reference_inside(const std::vector<POINT>& poly, int x, int y, int mode) {
    // Vertices are integers, so the nudged py can never equal a vertex's y, and no edge end is
    // counted twice.
    double px = x + 1e-6, py = y + 1e-9;
    int winding = 0, crossings = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        POINT a = poly[i], b = poly[(i + 1) % poly.size()];
        // Picks edges with one end above the point's row and one below. Horizontal edges never
        // qualify, so the division below is never by zero.
        if ((a.y <= py) != (b.y <= py)) {
            double t = (py - a.y) / double(b.y - a.y);
            // Counts edges to the left of the point. For a rectangle from x = 1 to 5, pixel 1 has
            // one edge on its left and is inside; pixel 5 has two, an even number, and is outside.
            if (a.x + t * (b.x - a.x) < px) {
                ++crossings;
                // Downward edges add one and upward edges take one away, so opposite directions
                // cancel.
                winding += b.y > a.y ? 1 : -1;
            }
        }
    }
    // Mode 2 fills wherever the winding number is not zero; mode 1 fills where the number of
    // crossings is odd.
    return mode == 2 ? winding != 0 : (crossings & 1) != 0;
}

TEST(ScanShapes, PolygonsMatchPointInPolygonReference) {
    std::mt19937 rng(77);
    // Points are drawn independently, so the polygons may cross themselves or repeat a vertex.
    std::uniform_int_distribution<int> coord(-3, 20), count(3, 8);
    for (int round = 0; round < 200; ++round) {
        std::vector<POINT> poly(count(rng));
        for (POINT& p : poly)
            p = POINT{coord(rng), coord(rng)};
        for (int mode : {1, 2}) {
            SpanList s = scan_polygon(poly, mode);
            expect_normalized(s);
            Pixels got = pixels_of(s);
            // The window is wider than the range of vertices, so pixels painted just outside a
            // polygon are caught too.
            for (int y = -4; y < 22; ++y)
                for (int x = -4; x < 22; ++x)
                    ASSERT_EQ(got.count({y, x}) != 0, reference_inside(poly, x, y, mode))
                        << "round " << round << " mode " << mode << " at " << x << "," << y;
        }
    }
}

TEST(ScanShapes, PolygonRulesOnFixtures) {
    // An axis-aligned rectangle keeps its left/top edges and drops right/bottom.
    std::vector<POINT> rect{{1, 1}, {5, 1}, {5, 4}, {1, 4}};
    EXPECT_EQ(scan_polygon(rect, 1), (SpanList{{1, 1, 5}, {2, 1, 5}, {3, 1, 5}}));
    // A pentagram: the centre is a hole under ALTERNATE, filled under WINDING.
    std::vector<POINT> star{{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    // The outline winds around the centre twice. Two crossings are even, hence the hole; a winding
    // number of two is not zero, hence the fill.
    EXPECT_FALSE(pixels_of(scan_polygon(star, 1)).count({10, 10}));
    EXPECT_TRUE(pixels_of(scan_polygon(star, 2)).count({10, 10}));
    // Two polygons of a PolyPolygon overlapping: ALTERNATE cancels the overlap.
    std::vector<POINT> two{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {2, 0}, {6, 0}, {6, 4}, {2, 4}};
    int counts[] = {4, 4};
    // The limit keeps only row 0. The squares cover 0..4 and 2..6: the shared 2..4 is crossed
    // twice and drops out in mode 1, while in mode 2 both wind the same way and give one run 0..6.
    EXPECT_EQ(scan_polygons(two, counts, 1, RECT{0, 0, 10, 1}), (SpanList{{0, 0, 2}, {0, 4, 6}}));
    EXPECT_EQ(scan_polygons(two, counts, 2, RECT{0, 0, 10, 1}), (SpanList{{0, 0, 6}}));
    // Degenerate input draws nothing and does not fail.
    EXPECT_TRUE(scan_polygon(std::vector<POINT>{{3, 3}, {9, 3}}, 1).empty());
    EXPECT_TRUE(scan_polygon({}, 1).empty());
}

TEST(ScanLines, EndPointsAndDirections) {
    // Without last, the end point is left out, so direction matters: 0 to 5 covers 0..4, but 5 to
    // 0 covers 1..5. In the line to (6, 2), y rises by a third per column and is rounded: 0, 0, 1,
    // 1, 1, 2 for x = 0..5. A line from a point to itself is therefore empty unless last is set.
    struct Case {
        POINT a, b;
        bool last;
        SpanList want;
    } cases[] = {
        {{0, 0}, {5, 0}, false, {{0, 0, 5}}},
        {{5, 0}, {0, 0}, false, {{0, 1, 6}}},
        {{0, 0}, {5, 0}, true, {{0, 0, 6}}},
        {{2, 1}, {2, 4}, false, {{1, 2, 3}, {2, 2, 3}, {3, 2, 3}}},
        {{0, 0}, {3, 3}, false, {{0, 0, 1}, {1, 1, 2}, {2, 2, 3}}},
        {{3, 0}, {0, 3}, false, {{0, 3, 4}, {1, 2, 3}, {2, 1, 2}}},
        {{0, 0}, {6, 2}, false, {{0, 0, 2}, {1, 2, 5}, {2, 5, 6}}},
        {{4, 4}, {4, 4}, false, {}},
        {{4, 4}, {4, 4}, true, {{4, 4, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a.x) + "," + std::to_string(c.a.y) + " -> " +
                     std::to_string(c.b.x) + "," + std::to_string(c.b.y));
        EXPECT_EQ(scan_line(c.a, c.b, c.last), c.want);
    }
}

// Clipped converters must give exactly the clipped full result, whatever
// part of the shape the window shows.
TEST(ScanLines, ClippingKeepsThePixelsOfTheWholeLine) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> coord(-40, 40), lim(-20, 20);
    for (int round = 0; round < 500; ++round) {
        POINT a{coord(rng), coord(rng)}, b{coord(rng), coord(rng)};
        RECT limit{lim(rng), lim(rng), 0, 0};
        // Windows are 1 to 25 wide and 1 to 17 high, small next to lines that can span 80, so that
        // many rounds cut a line somewhere in the middle.
        limit.right = limit.left + 1 + (round % 25);
        limit.bottom = limit.top + 1 + (round % 17);
        EXPECT_EQ(scan_line(a, b, round & 1, limit),
                  clip_spans_to(scan_line(a, b, round & 1), limit));
        std::vector<POINT> pl{a, b, POINT{coord(rng), coord(rng)}};
        WidePen pen;
        // Width, cap and join are derived from the round number. Cap changes every round and join
        // every third, so nine rounds go through the nine pairs; every seventh path is closed.
        pen.width = 2 + round % 6;
        pen.cap = static_cast<LineCap>(round % 3);
        pen.join = static_cast<LineJoin>((round / 3) % 3);
        EXPECT_EQ(scan_wide_polyline(pl, round % 7 == 0, pen, limit),
                  clip_spans_to(scan_wide_polyline(pl, round % 7 == 0, pen), limit));
        // An odd number of entries with a fractional last one, so dash boundaries do not stay on
        // whole pixels.
        const double dashes[] = {double(1 + round % 9), double(1 + round % 4), 2.5};
        // The dash pattern is measured from the start of the path. Skipping the invisible part
        // must not restart it at the window's edge.
        EXPECT_EQ(scan_dashed_wide_polyline(pl, round % 5 == 0, pen, dashes, limit),
                  clip_spans_to(scan_dashed_wide_polyline(pl, round % 5 == 0, pen, dashes), limit));
    }
    // A line spanning the whole coordinate range costs only what is visible.
    SpanList far = scan_line({-100000000, -100000000}, {100000000, 100000001}, false, {0, 0, 4, 4});
    EXPECT_EQ(far.size(), 4u);
}

TEST(ScanLines, DashesRunOnAcrossCorners) {
    DashCursor dots(dash_pattern(2)); // PS_DOT: 3 on, 3 off
    SpanList on, off;
    std::vector<POINT> path{{0, 0}, {8, 0}, {8, 4}};
    // Gaps are collected in a second list instead of being dropped, so both sides of the pattern
    // can be checked.
    scan_styled_polyline(path, false, dots, on, off);
    Pixels p_on = pixels_of(on), p_off = pixels_of(off);
    // Pixels 0-2 on, 3-5 off, 6-8 on (the ninth being the corner), then down
    // the side: rows 1-3 off.
    Pixels want_on{{0, 0}, {0, 1}, {0, 2}, {0, 6}, {0, 7}, {0, 8}};
    // The path has 12 pixels: 8 along the top, then the corner and three below it. The corner is
    // counted once and the end point (8, 4) is left out, which makes two whole periods of 6.
    Pixels want_off{{0, 3}, {0, 4}, {0, 5}, {1, 8}, {2, 8}, {3, 8}};
    EXPECT_EQ(p_on, want_on);
    EXPECT_EQ(p_off, want_off);
    EXPECT_TRUE(dash_pattern(0).solid());
}

TEST(ScanLines, WidePens) {
    // These calls pass a bare width, and the ends come out round. Width 3 reaches one pixel around
    // the line, so x 2..6 becomes 1..7. Width 2 has no middle pixel; its extra row and column go
    // up and left, giving rows 1..2 and x 1..6.
    struct Case {
        const char* name;
        SpanList spans;
        int w, h;
        std::vector<std::string> want;
    } cases[] = {
        {"width 3 horizontal",
         scan_wide_polyline(std::vector<POINT>{{2, 2}, {6, 2}}, false, 3),
         9,
         5,
         {".........", ".#######.", ".#######.", ".#######.", "........."}},
        {"width 2 lies towards the top left",
         scan_wide_polyline(std::vector<POINT>{{2, 2}, {6, 2}}, false, 2),
         9,
         5,
         {".........", ".######..", ".######..", ".........", "........."}},
        {"width 5 dot is round",
         scan_wide_polyline(std::vector<POINT>{{3, 3}}, false, 5),
         7,
         7,
         {".......", "..###..", ".#####.", ".#####.", ".#####.", "..###..", "......."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(picture(c.spans, c.w, c.h), c.want);
    }
}

TEST(ScanLines, CapsAndJoins) {
    // Width 5 reaches two pixels to either side of the centre line, which the expected pictures
    // below rely on.
    auto pen = [](LineCap cap, LineJoin join) {
        WidePen p;
        p.width = 5;
        p.cap = cap;
        p.join = join;
        return p;
    };
    // The bar runs from x = 3 to 7. Flat ends give 3..6, without the end point; square ends add
    // two pixels on both sides and give 1..9; round ends reach equally far but lose the corner
    // pixels.
    std::vector<POINT> bar{{3, 3}, {7, 3}};
    struct Case {
        const char* name;
        LineCap cap;
        std::vector<std::string> want;
    } caps[] = {
        {"flat, leaving out the end point",
         LineCap::Flat,
         {"...........", "...####....", "...####....", "...####....", "...####....", "...####....",
          "..........."}},
        {"square",
         LineCap::Square,
         {"...........", ".#########.", ".#########.", ".#########.", ".#########.", ".#########.",
          "..........."}},
        {"round",
         LineCap::Round,
         {"...........", "..#######..", ".#########.", ".#########.", ".#########.", "..#######..",
          "..........."}},
    };
    for (const Case& c : caps) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(picture(scan_wide_polyline(bar, false, pen(c.cap, LineJoin::Round)), 11, 7),
                  c.want);
    }
    // An L with its corner at (2, 2): the outer corner pixels tell the joins
    // apart.
    std::vector<POINT> ell{{2, 12}, {2, 2}, {12, 2}};
    // With a reach of two, the outer corner of the L falls on (0, 0). A miter fills it, a round
    // join loses just that pixel, and a bevel also loses its neighbour (1, 0).
    struct Join {
        LineJoin join;
        bool corner, beside, diagonal; // (0, 0), (1, 0), (1, 1)
    } joins[] = {
        {LineJoin::Miter, true, true, true},
        {LineJoin::Bevel, false, false, true},
        {LineJoin::Round, false, true, true},
    };
    for (const Join& j : joins) {
        SCOPED_TRACE(static_cast<int>(j.join));
        Pixels p = pixels_of(scan_wide_polyline(ell, false, pen(LineCap::Flat, j.join)));
        // The struct names pixels as (x, y), but the set is keyed row first, so (1, 0) is looked
        // up as {0, 1}.
        EXPECT_EQ(p.count({0, 0}) != 0, j.corner);
        EXPECT_EQ(p.count({0, 1}) != 0, j.beside);
        EXPECT_EQ(p.count({1, 1}) != 0, j.diagonal);
        EXPECT_TRUE(p.count({2, 4}) && p.count({4, 2})); // the legs themselves
    }
    // Dashes run on along the path; caps stay within each dash.
    std::vector<POINT> line{{0, 2}, {20, 2}};
    // Six on and two off repeat every 8: 0..5, 8..13, then 16..19, where the path ends before its
    // last point. Only row 2, the centre line, is compared.
    const double dash[] = {6, 2};
    EXPECT_EQ(picture(scan_dashed_wide_polyline(line, false, pen(LineCap::Flat, LineJoin::Round),
                                                dash, RECT{0, 0, 21, 3}),
                      21, 3)[2],
              "######..######..####.");
    // The dashes are as long as the pen is wide. Round caps added outside them would take 2.5
    // pixels from both ends of a gap of 5 and close it.
    const double dots[] = {5, 5};
    EXPECT_EQ(picture(scan_dashed_wide_polyline(line, false, pen(LineCap::Round, LineJoin::Round),
                                                dots, RECT{0, 2, 21, 3}),
                      21, 3)[2],
              ".#####.....#####.....");
    // A miter longer than the limit becomes a bevel.
    std::vector<POINT> spike{{0, 10}, {30, 10}, {0, 11}};
    Pixels p = pixels_of(scan_wide_polyline(spike, false, pen(LineCap::Flat, LineJoin::Miter)));
    // The path almost doubles back at x = 30, so a full miter would shoot far to the right. The
    // pen itself reaches x = 32; pixel 34 on row 10 has to stay empty.
    EXPECT_FALSE(p.count({10, 34}));
}

TEST(ScanArcs, SectorsMatchAngleReference) {
    std::mt19937 rng(9);
    std::uniform_int_distribution<int> coord(-10, 30);
    RECT box{0, 0, 21, 15};
    SpanList full = scan_rect(box);
    for (int round = 0; round < 200; ++round) {
        // The two points only give directions from the centre; they may lie inside or outside the
        // box. Odd rounds run clockwise.
        Sector s{box, {coord(rng), coord(rng)}, {coord(rng), coord(rng)}, (round & 1) != 0};
        Pixels got = pixels_of(clip_to_sector(full, s));
        // Screen y grows downwards, so it is subtracted from the centre to make angles grow
        // counter-clockwise as seen on screen.
        auto angle = [&](double x, double y) {
            return std::atan2((box.top + box.bottom) / 2.0 - y, x - (box.left + box.right) / 2.0);
        };
        double a0 = angle(s.start.x, s.start.y), a1 = angle(s.end.x, s.end.y);
        // Clockwise from start to end covers the same area as counter-clockwise from end to start,
        // so one formula serves both.
        if (s.clockwise)
            std::swap(a0, a1);
        // The difference can be as low as -2 pi, and fmod keeps the sign; adding two whole turns
        // first brings the result into 0..2 pi.
        double span = std::fmod(a1 - a0 + 4 * M_PI, 2 * M_PI);
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                // Pixels are judged by their centres, hence the half-pixel offset.
                double a = angle(x + 0.5, y + 0.5);
                double off = std::fmod(a - a0 + 4 * M_PI, 2 * M_PI);
                // Pixel (10, 7) has its centre exactly at (10.5, 7.5), the centre of the box,
                // where no angle is defined. The other conditions skip pixels within rounding
                // error of a radial, and sectors whose radials coincide.
                if ((x == 10 && y == 7) || std::fabs(off) < 1e-6 || std::fabs(off - span) < 1e-6 ||
                    std::fabs(off - 2 * M_PI) < 1e-6 || span < 1e-9)
                    continue; // on a radial or a whole turn: ties are not the point here
                EXPECT_EQ(got.count({y, x}) != 0, off <= span)
                    << "round " << round << " at " << x << "," << y;
            }
        }
    }
}

TEST(ScanArcs, ChordsAndEndPoints) {
    RECT box{0, 0, 11, 11};
    // From the top (5, 0) counter-clockwise to the left (0, 5): the upper
    // left quarter, cut by the chord.
    Sector s{box, {5, 0}, {0, 5}, false};
    // The points given lie on the edge of the box where the ellipse touches it, so the arc's end
    // points come out unchanged.
    EXPECT_EQ(arc_start_point(s).x, 5);
    EXPECT_EQ(arc_start_point(s).y, 0);
    EXPECT_EQ(arc_end_point(s).x, 0);
    EXPECT_EQ(arc_end_point(s).y, 5);
    Pixels chord = pixels_of(clip_to_chord(scan_ellipse(box), s));
    // The chord runs along x + y = 5. Pixel (2, 2) sums to 4 and is on the arc's side; (5, 5) sums
    // to 10 and is not.
    EXPECT_TRUE(chord.count({2, 2}));
    EXPECT_FALSE(chord.count({5, 5})); // the centre is on the other side
    EXPECT_FALSE(chord.count({8, 8}));
    // Clockwise from the same points takes the other three quarters.
    s.clockwise = true;
    Pixels rest = pixels_of(clip_to_chord(scan_ellipse(box), s));
    EXPECT_TRUE(rest.count({5, 5}));
    EXPECT_TRUE(rest.count({8, 8}));
    // Row 1, column 2 is inside the ellipse but on the other side of the chord, so it belongs to
    // the piece tested before.
    EXPECT_FALSE(rest.count({1, 2}));
    // Start and end on one radial: the whole ellipse.
    Sector whole{box, {20, 5}, {30, 5}, false};
    EXPECT_EQ(clip_to_sector(scan_ellipse(box), whole), scan_ellipse(box));
}

TEST(ScanSets, OperationsAndOutline) {
    // Row 0 holds the overlap: [0, 4) and [2, 8) unite to [0, 8), share [2, 4), and leave [0, 2)
    // after subtraction. Rows 1 and 2 exist in one operand only and test how unmatched rows are
    // carried over or dropped.
    SpanList a{{0, 0, 4}, {1, 2, 6}}, b{{0, 2, 8}, {2, 0, 1}};
    EXPECT_EQ(union_spans(a, b), (SpanList{{0, 0, 8}, {1, 2, 6}, {2, 0, 1}}));
    EXPECT_EQ(intersect_spans(a, b), (SpanList{{0, 2, 4}}));
    EXPECT_EQ(subtract_spans(a, b), (SpanList{{0, 0, 2}, {1, 2, 6}}));
    EXPECT_EQ(picture(outline_spans(scan_rect({0, 0, 5, 4})), 5, 4),
              (std::vector<std::string>{"#####", "#...#", "#...#", "#####"}));
    // Sorting brings [0, 2) next to [2, 4), which then join into [0, 4). [5, 7) stays apart
    // because column 4 is missing, and the run without width on row 1 vanishes.
    SpanList messy{{3, 5, 7}, {3, 0, 2}, {3, 2, 4}, {1, 1, 1}};
    normalize_spans(messy);
    EXPECT_EQ(messy, (SpanList{{3, 0, 4}, {3, 5, 7}}));
}

TEST(ScanSets, PenBoxes) {
    // The pen's ring lies between outer and inner. For width 2 it takes columns -1 and 0 on the
    // left and 8 and 9 on the right: the extra pixel goes up and left, as with wide lines. Width 3
    // is centred and takes -1..1 and 8..10.
    struct Case {
        int width;
        RECT outer, inner;
    } cases[] = {
        {1, {0, 0, 10, 8}, {1, 1, 9, 7}},
        {2, {-1, -1, 10, 8}, {1, 1, 8, 6}},
        {3, {-1, -1, 11, 9}, {2, 2, 8, 6}},
    };
    for (const Case& c : cases) {
        PenBoxes p = pen_boxes({0, 0, 10, 8}, c.width);
        EXPECT_EQ(std::vector<LONG>({p.outer.left, p.outer.top, p.outer.right, p.outer.bottom}),
                  std::vector<LONG>({c.outer.left, c.outer.top, c.outer.right, c.outer.bottom}));
        EXPECT_EQ(std::vector<LONG>({p.inner.left, p.inner.top, p.inner.right, p.inner.bottom}),
                  std::vector<LONG>({c.inner.left, c.inner.top, c.inner.right, c.inner.bottom}));
        // An inside-frame pen's ring ends exactly at the box.
        PenBoxes f = pen_boxes(inside_frame_box({0, 0, 10, 8}, c.width), c.width);
        EXPECT_EQ(std::vector<LONG>({f.outer.left, f.outer.top, f.outer.right, f.outer.bottom}),
                  std::vector<LONG>({0, 0, 10, 8}));
    }
}

} // namespace
} // namespace kestrel::gdi
