/*
 * Tests the Region class directly by comparing it with a slow but obvious pixel grid. Random
 * rectangles fill a region and a reference grid together, the set operators run on the regions,
 * and the same logic applied bit by bit to the grids gives the expected answer. Fixed cases then
 * cover spans, bounds, overflow and handle lookup.
 */
#include "platform/gdi/geom/region.h"

#include <gtest/gtest.h>

#include <random>

namespace kestrel::gdi {
namespace {

// A brute-force pixel set over a small grid, the reference every region
// operation is checked against.
constexpr int kGrid = 24;
using Bits = std::vector<bool>;

// Samples the region through contains(), in row order with index y * kGrid + x. Pixels outside the
// grid are not compared.
Bits bits_of(const Region& r) {
    Bits b(kGrid * kGrid);
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x)
            b[y * kGrid + x] = r.contains(x, y);
    return b;
}

// Checks the banding invariants the painters rely on: sorted bands, rects of
// a band share top/bottom, are sorted by x and never touch.
void expect_banded(const Region& r) {
    std::vector<RECT> rs = r.rects();
    for (std::size_t i = 0; i < rs.size(); ++i) {
        EXPECT_LT(rs[i].left, rs[i].right);
        EXPECT_LT(rs[i].top, rs[i].bottom);
        if (i == 0)
            continue;
        const RECT& p = rs[i - 1];
        if (p.top == rs[i].top) {
            EXPECT_EQ(p.bottom, rs[i].bottom);
            // Strictly less: two rectangles of a band that touched would have to be one rectangle.
            EXPECT_LT(p.right, rs[i].left);
        } else {
            // Here equality is allowed, since one band may start on the row where the last one
            // ends.
            EXPECT_LE(p.bottom, rs[i].top);
        }
    }
}

// Draws the same zero to five rectangles into a region and into ref. Coordinates reach from -2 to
// 26, past the grid, so the loops clamp them. Corners may come out reversed; the loops then paint
// nothing, and from_rects must likewise ignore such a rectangle.
Region random_region(std::mt19937& rng, Bits& ref) {
    std::uniform_int_distribution<int> coord(-2, kGrid + 2), count(0, 5);
    std::vector<RECT> rects;
    ref.assign(kGrid * kGrid, false);
    for (int n = count(rng); n > 0; --n) {
        RECT r{coord(rng), coord(rng), coord(rng), coord(rng)};
        rects.push_back(r);
        for (int y = std::max<int>(0, r.top); y < std::min<int>(kGrid, r.bottom); ++y)
            for (int x = std::max<int>(0, r.left); x < std::min<int>(kGrid, r.right); ++x)
                ref[y * kGrid + x] = true;
    }
    return Region::from_rects(rects);
}

TEST(Region, AlgebraMatchesPixelReference) {
    std::mt19937 rng(1234);
    for (int round = 0; round < 300; ++round) {
        Bits ra, rb;
        Region a = random_region(rng, ra);
        Region b = random_region(rng, rb);
        // The inputs are verified first, so a later mismatch points at an operator and not at
        // from_rects.
        ASSERT_EQ(bits_of(a), ra);
        struct Case {
            Region got;
            bool (*op)(bool, bool);
        } cases[] = {
            {a | b, [](bool p, bool q) { return p || q; }},
            {a & b, [](bool p, bool q) { return p && q; }},
            {a - b, [](bool p, bool q) { return p && !q; }},
            {a ^ b, [](bool p, bool q) { return p != q; }},
        };
        for (const Case& c : cases) {
            Bits want(kGrid * kGrid);
            for (int i = 0; i < kGrid * kGrid; ++i)
                want[i] = c.op(ra[i], rb[i]);
            ASSERT_EQ(bits_of(c.got), want) << "round " << round;
            expect_banded(c.got);
            // Rebuilding a result from its own rectangles must give an equal region; equality may
            // not depend on how a region was made.
            EXPECT_EQ(c.got == Region::from_rects(c.got.rects()), true);
        }
    }
}

TEST(Region, SpansRoundTripAndClip) {
    SpanList spans{{3, 1, 5}, {4, 1, 5}, {5, 0, 2}, {5, 4, 9}, {6, 4, 9}};
    Region r = Region::from_spans(spans);
    EXPECT_EQ(r.to_spans(), spans);
    EXPECT_EQ(r.rect_count(), 4u); // rows 3-4 fold; row 5 has two runs, row 6 one
    RECT b = r.bounds();
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.top, 3);
    EXPECT_EQ(b.right, 9);
    // The bottom is exclusive: the last row is 6, so it reads 7.
    EXPECT_EQ(b.bottom, 7);

    SpanList clipped;
    // The window covers x 2..6. The run {5, 0, 2} ends where the window begins and disappears,
    // while {5, 4, 9} is cut to {5, 4, 6}.
    Region(2, 0, 6, 100).clip_spans(spans, clipped);
    EXPECT_EQ(clipped, (SpanList{{3, 2, 5}, {4, 2, 5}, {5, 4, 6}, {6, 4, 6}}));
}

TEST(Region, QueriesAndEdges) {
    Region r(10, 10, 20, 20);
    EXPECT_TRUE(r.contains(10, 10));
    EXPECT_FALSE(r.contains(20, 19)); // right and bottom are outside
    EXPECT_FALSE(r.contains(19, 20));
    EXPECT_TRUE(r.intersects(RECT{19, 19, 30, 30}));
    EXPECT_FALSE(r.intersects(RECT{20, 0, 30, 30}));
    EXPECT_FALSE(r.intersects(RECT{15, 15, 15, 30})); // no area
    // The numbers are the GDI kinds: 1 empty, 2 a single rectangle, 3 more than that.
    EXPECT_EQ(Region(5, 5, 5, 9).complexity(), 1);    // NULLREGION
    EXPECT_EQ(r.complexity(), 2);
    EXPECT_EQ((r | Region(30, 30, 31, 31)).complexity(), 3);

    Region moved = r;
    moved.offset(-15, 5);
    EXPECT_TRUE(moved.contains(-5, 15));
    EXPECT_TRUE(r.contains(10, 10)); // copies are independent
    // Moving by 2000000000 puts the left edge at 0 and would put the right edge at 4000000000,
    // beyond what a 32-bit LONG can hold.
    Region huge(-2000000000, 0, 2000000000, 1);
    huge.offset(2000000000, 0); // must not wrap around
    EXPECT_FALSE(huge.contains(-100, 0));
}

TEST(Region, HandlesRejectStaleAndForeign) {
    HRGN h = new_region_handle(Region(0, 0, 4, 4));
    ASSERT_NE(region_from_handle(h), nullptr);
    // Once deleted, the handle no longer resolves, and deleting it again returns false.
    EXPECT_TRUE(delete_region_handle(h));
    EXPECT_EQ(region_from_handle(h), nullptr);
    EXPECT_FALSE(delete_region_handle(h));
    EXPECT_EQ(region_from_handle(reinterpret_cast<HRGN>(0x1234)), nullptr);
    // Well formed but of the brush kind, so the region lookup has to check the kind as well.
    auto foreign = kernel::make_handle(kernel::HandleKind::Brush, 0, 0);
    EXPECT_EQ(region_from_handle(kernel::to_handle<HRGN>(foreign)), nullptr);
}

} // namespace
} // namespace kestrel::gdi
