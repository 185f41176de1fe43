/*
 * Calls the region functions through HRGN handles and compares the region kind, the bounding box
 * and chosen pixels with values worked out by hand. Two helpers turn a box into a vector, so one
 * EXPECT_EQ checks four sides. The first tests use free-standing regions: combining, shapes, very
 * large sizes and the RGNDATA form. The last two make regions the clip of a device context, where
 * the order of calls matters because a call such as ExcludeClipRect narrows the clip left by the
 * one before.
 */
#include "platform/gdi/core/canvas.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/geom/region.h"

#include <win32/winbase.h>
#include <win32/winerror.h>

#include <gtest/gtest.h>

#include <vector>

namespace kestrel::gdi {
namespace {

using testing::Canvas;

// The sides start at -1 so that a GetRgnBox which writes nothing cannot pass for an empty region,
// whose box is {0, 0, 0, 0}.
std::vector<LONG> box_of(HRGN h, int* kind = nullptr) {
    RECT r{-1, -1, -1, -1};
    int k = GetRgnBox(h, &r);
    if (kind)
        *kind = k;
    return {r.left, r.top, r.right, r.bottom};
}

// RECT has no operator==, while a vector can be compared and printed by the test macros.
std::vector<LONG> v(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// Each row combines the fixed square {0, 0, 10, 10} with b. RGN_DIFF takes b away from the square:
// {5, 0, 10, 10} leaves the left half, still one rectangle, but {3, 3, 6, 6} cuts a hole, so the
// kind turns complex while the box stays {0, 0, 10, 10}. RGN_COPY ignores b.
TEST(GdiRegions, CombineModes) {
    struct Case {
        int mode;
        RECT b;
        int want;
        std::vector<LONG> box;
    } cases[] = {
        {RGN_AND, {5, 5, 15, 15}, SIMPLEREGION, {5, 5, 10, 10}},
        {RGN_AND, {10, 0, 20, 10}, NULLREGION, {0, 0, 0, 0}}, // touching is not overlapping
        {RGN_OR, {5, 5, 15, 15}, COMPLEXREGION, {0, 0, 15, 15}},
        {RGN_OR, {10, 0, 20, 10}, SIMPLEREGION, {0, 0, 20, 10}},
        {RGN_XOR, {0, 0, 10, 10}, NULLREGION, {0, 0, 0, 0}},
        {RGN_DIFF, {5, 0, 10, 10}, SIMPLEREGION, {0, 0, 5, 10}},
        {RGN_DIFF, {3, 3, 6, 6}, COMPLEXREGION, {0, 0, 10, 10}},
        {RGN_COPY, {50, 50, 60, 60}, SIMPLEREGION, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgnIndirect(&c.b);
        // CombineRgn writes into an existing region, so the destination needs a real handle first,
        // even an empty one.
        HRGN d = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.want);
        EXPECT_EQ(box_of(d), c.box);
        // The destination may be one of the sources.
        EXPECT_EQ(CombineRgn(a, a, b, c.mode), c.want);
        // Equal boxes could hide different shapes, so the in-place result is compared as a region
        // with d, which was computed while a still held its first value.
        EXPECT_TRUE(EqualRgn(a, d));
        DeleteObject(a);
        DeleteObject(b);
        DeleteObject(d);
    }
    HRGN a = CreateRectRgn(0, 0, 4, 4);
    // 9 is outside the range RGN_AND to RGN_COPY.
    EXPECT_EQ(CombineRgn(a, a, a, 9), ERROR);
    HRGN gone = CreateRectRgn(0, 0, 1, 1);
    DeleteObject(gone);
    // Cleared so that the code read below must come from the failing call.
    SetLastError(0);
    EXPECT_EQ(CombineRgn(a, a, gone, RGN_OR), ERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(box_of(a), (std::vector<LONG>{0, 0, 4, 4})); // untouched by the failed call
    EXPECT_EQ(OffsetRgn(gone, 1, 1), ERROR);
    EXPECT_FALSE(PtInRegion(gone, 0, 0));
    DeleteObject(a);
}

TEST(GdiRegions, ShapesQueriesAndEdges) {
    HRGN r = CreateRectRgn(10, 8, 2, 1); // corners in any order
    int kind = 0;
    EXPECT_EQ(box_of(r, &kind), (std::vector<LONG>{2, 1, 10, 8}));
    EXPECT_EQ(kind, SIMPLEREGION);
    EXPECT_TRUE(PtInRegion(r, 2, 1));
    EXPECT_FALSE(PtInRegion(r, 10, 7)); // right and bottom are outside
    EXPECT_FALSE(PtInRegion(r, 9, 8));
    // The region is {2, 1, 10, 8}. `touch` shares just the pixel (9, 7) with it, `outside` begins
    // at column 10, one past the last, and `reversed` is `touch` with its corners swapped, so it
    // must hit too.
    RECT touch{9, 7, 20, 20}, outside{10, 0, 20, 20}, reversed{20, 20, 9, 7};
    EXPECT_TRUE(RectInRegion(r, &touch));
    EXPECT_FALSE(RectInRegion(r, &outside));
    EXPECT_TRUE(RectInRegion(r, &reversed));
    EXPECT_EQ(OffsetRgn(r, -2, -1), SIMPLEREGION);
    EXPECT_EQ(box_of(r), (std::vector<LONG>{0, 0, 8, 7}));
    // Left equals right, so the rectangle has no width. The call still succeeds, and the region
    // becomes empty with a zero box instead of keeping {3, 3, 3, 9}.
    EXPECT_TRUE(SetRectRgn(r, 3, 3, 3, 9));
    EXPECT_EQ(box_of(r, &kind), (std::vector<LONG>{0, 0, 0, 0}));
    EXPECT_EQ(kind, NULLREGION);
    DeleteObject(r);

    // With an odd width of 9 the middle column is 4, where the ellipse reaches the top row; the
    // corner pixel lies outside the curve.
    HRGN e = CreateEllipticRgn(0, 0, 9, 9);
    EXPECT_EQ(box_of(e), (std::vector<LONG>{0, 0, 9, 9}));
    EXPECT_TRUE(PtInRegion(e, 4, 0));
    EXPECT_FALSE(PtInRegion(e, 0, 0));
    HRGN rr = CreateRoundRectRgn(0, 0, 9, 9, 4, 4);
    EXPECT_TRUE(PtInRegion(rr, 1, 1));
    EXPECT_FALSE(PtInRegion(rr, 0, 0));
    // The slanted side runs along x + y = 8: (0, 7) sums to 7 and is inside, (4, 4) sums to 8 and
    // is out.
    POINT tri[] = {{0, 0}, {8, 0}, {0, 8}};
    HRGN p = CreatePolygonRgn(tri, 3, ALTERNATE);
    EXPECT_TRUE(PtInRegion(p, 0, 7));
    EXPECT_FALSE(PtInRegion(p, 4, 4));
    // 5 is neither ALTERNATE nor WINDING, so no region is made.
    EXPECT_EQ(CreatePolygonRgn(tri, 3, 5), nullptr);
    // Both polygons share one array, and `counts` splits it into four points each: a square over
    // columns 0 to 3 and a smaller one over 6 and 7. Column 5 falls in the gap, which would be
    // filled if the points were read as one outline.
    POINT two[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {6, 0}, {8, 0}, {8, 2}, {6, 2}};
    INT counts[] = {4, 4};
    HRGN pp = CreatePolyPolygonRgn(two, counts, 2, WINDING);
    EXPECT_TRUE(PtInRegion(pp, 7, 1));
    EXPECT_FALSE(PtInRegion(pp, 5, 1));
    for (HRGN h : {e, rr, p, pp})
        DeleteObject(h);
}

// Round rectangles are built from their corner bands and the plain middle;
// the result must be the same pixels as the whole shape scanned row by row.
TEST(GdiRegions, RoundRectBandsMatchTheShape) {
    // Sizes run from 1 to 11, so the corner size 20 is larger than every shape here, and 0 gives
    // corners without height.
    for (int w = 1; w < 12; ++w)
        for (int h = 1; h < 12; ++h)
            for (int c : {0, 2, 3, 5, 8, 20}) {
                // The corner is one wider than it is tall, and the origin is (1, 2), so mixing up
                // the two axes or dropping the offset changes the result.
                HRGN r = CreateRoundRectRgn(1, 2, 1 + w, 2 + h, c + 1, c);
                Region want = Region::from_spans(scan_round_rect({1, 2, 1 + w, 2 + h}, c + 1, c));
                ASSERT_TRUE(*region_from_handle(r) == want) << w << "x" << h << " corner " << c;
                DeleteObject(r);
            }
}

TEST(GdiRegions, HugeShapesStayCheapOrFailCleanly) {
    // Rectilinear shapes cost their corners, not their height.
    POINT big[] = {{-100000000, -100000000},
                   {100000000, -100000000},
                   {100000000, 100000000},
                   {-100000000, 100000000}};
    // The shape is 200000000 rows tall but needs a single rectangle, so it must equal the one from
    // CreateRectRgn.
    HRGN p = CreatePolygonRgn(big, 4, ALTERNATE);
    HRGN r = CreateRectRgn(-100000000, -100000000, 100000000, 100000000);
    EXPECT_TRUE(EqualRgn(p, r));
    // Just the rows within the 20-unit corners differ from the plain middle.
    HRGN rr = CreateRoundRectRgn(-100000000, -100000000, 100000000, 100000000, 20, 20);
    EXPECT_TRUE(PtInRegion(rr, 0, 0));
    EXPECT_FALSE(PtInRegion(rr, -100000000, -100000000));
    // An ellipse that tall would need a rectangle per row.
    SetLastError(0);
    EXPECT_EQ(CreateEllipticRgn(-100000000, -100000000, 100000000, 100000000), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    // So would a slanted polygon edge that tall.
    POINT slanted[] = {{-100000000, -100000000}, {100000000, 0}, {0, 100000000}};
    // Without this reset the code left by the ellipse would satisfy the check below.
    SetLastError(0);
    EXPECT_EQ(CreatePolygonRgn(slanted, 3, WINDING), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    for (HRGN h : {p, r, rr})
        DeleteObject(h);
}

TEST(GdiRegions, RegionDataRoundTrip) {
    HRGN e = CreateEllipticRgn(0, 0, 21, 13);
    // A null buffer asks for the size in bytes, which the later calls pass back.
    DWORD need = GetRegionData(e, 0, nullptr);
    ASSERT_GT(need, sizeof(RGNDATAHEADER));
    std::vector<unsigned char> buf(need);
    auto* data = reinterpret_cast<RGNDATA*>(buf.data());
    EXPECT_EQ(GetRegionData(e, need - 1, data), 0u); // too small
    ASSERT_EQ(GetRegionData(e, need, data), need);
    EXPECT_EQ(data->rdh.iType, static_cast<DWORD>(RDH_RECTANGLES));
    EXPECT_EQ(v(data->rdh.rcBound), (std::vector<LONG>{0, 0, 21, 13}));
    HRGN copy = ExtCreateRegion(nullptr, need, data);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(EqualRgn(e, copy));

    // Scaling and moving by a transform.
    HRGN r = CreateRectRgn(1, 1, 3, 2);
    std::vector<unsigned char> rb(GetRegionData(r, 0, nullptr));
    GetRegionData(r, static_cast<DWORD>(rb.size()), reinterpret_cast<RGNDATA*>(rb.data()));
    // The members give x' = 2x + 10 and y' = 3y, so {1, 1, 3, 2} becomes {12, 3, 16, 6}.
    XFORM xf{2, 0, 0, 3, 10, 0};
    HRGN moved =
        ExtCreateRegion(&xf, static_cast<DWORD>(rb.size()), reinterpret_cast<RGNDATA*>(rb.data()));
    EXPECT_EQ(box_of(moved), (std::vector<LONG>{12, 3, 16, 6}));

    for (HRGN h : {e, copy, r, moved})
        DeleteObject(h);
}

TEST(GdiRegions, ExtCreateRegionChecksTheHeaderAndCounts) {
    // Lays out a header with two rectangles straight after it, as RGNDATA does, so a pointer to it
    // can be cast for the call.
    struct Data {
        RGNDATAHEADER rdh;
        RECT rects[2];
    };
    // The bound in the header is left zero, yet the first row expects {1, 0, 8, 3}: the box comes
    // from the rectangles themselves.
    const Data good{{sizeof(RGNDATAHEADER), RDH_RECTANGLES, 2, 0, {0, 0, 0, 0}},
                    {{1, 1, 4, 3}, {6, 0, 8, 2}}};
    constexpr DWORD kHead = sizeof(RGNDATAHEADER), kAll = sizeof(Data);
    struct Case {
        const char* what;
        void (*spoil)(Data&);
        // The byte count handed to the call, separate from what the header claims. Three
        // rectangles, for example, need more bytes than kAll holds, so that row is refused.
        DWORD size;
        bool made;
        std::vector<LONG> box; // when made
    } cases[] = {
        {"as given", [](Data&) {}, kAll, true, {1, 0, 8, 3}},
        {"header size 0", [](Data& d) { d.rdh.dwSize = 0; }, kAll, false, {}},
        {"header size short", [](Data& d) { d.rdh.dwSize = kHead - 1; }, kAll, false, {}},
        {"header past the bytes", [](Data& d) { d.rdh.dwSize = kAll + 4; }, kAll, false, {}},
        {"bytes shorter than the header", [](Data&) {}, 1, false, {}},
        {"bytes short of the count", [](Data&) {}, kAll - 1, false, {}},
        {"count past the bytes", [](Data& d) { d.rdh.nCount = 3; }, kAll, false, {}},
        {"no rectangles", [](Data& d) { d.rdh.nCount = 0; }, kHead, true, {0, 0, 0, 0}},
        {"any type", [](Data& d) { d.rdh.iType = 7; }, kAll, true, {1, 0, 8, 3}},
        {"sides out of order add nothing",
         [](Data& d) {
             // Left 8 is past right 6. The rectangle is dropped rather than swapped round, which
             // leaves the first one's box.
             d.rects[1] = RECT{8, 0, 6, 2};
         },
         kAll,
         true,
         {1, 1, 4, 3}},
    };
    for (const auto& c : cases) {
        Data d = good;
        c.spoil(d);
        // A marker value shows that a refused header leaves the last error alone, unlike the null
        // data pointer after the loop, which sets ERROR_INVALID_PARAMETER.
        SetLastError(0xdeadbeef);
        HRGN h = ExtCreateRegion(nullptr, c.size, reinterpret_cast<const RGNDATA*>(&d));
        EXPECT_EQ(h != nullptr, c.made) << c.what;
        if (h)
            EXPECT_EQ(box_of(h), c.box) << c.what;
        else
            EXPECT_EQ(GetLastError(), 0xdeadbeefu) << c.what;
        DeleteObject(h);
    }
    SetLastError(0);
    EXPECT_EQ(ExtCreateRegion(nullptr, kAll, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(GdiClipping, ClipRegionCalls) {
    Canvas c(20, 16);
    HDC dc = c.dc;
    RECT box;
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    // 0 means no clip is set and 1 means one was copied into `got`; GetClipBox answers the whole
    // 20 by 16 surface in the first case.
    EXPECT_EQ(GetClipRgn(dc, got), 0); // no clip yet
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(v(box), (std::vector<LONG>{0, 0, 20, 16}));

    EXPECT_EQ(IntersectClipRect(dc, 2, 2, 10, 10), SIMPLEREGION);
    // The hole lies inside the clip, so the kind changes but the box does not.
    EXPECT_EQ(ExcludeClipRect(dc, 4, 4, 6, 6), COMPLEXREGION);
    EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
    EXPECT_EQ(v(box), (std::vector<LONG>{2, 2, 10, 10}));
    EXPECT_TRUE(PtVisible(dc, 2, 2));
    EXPECT_FALSE(PtVisible(dc, 4, 4));
    EXPECT_FALSE(PtVisible(dc, 10, 9));
    // `in_hole` covers exactly the excluded square, and `edge` meets the clip at the pixel (9, 9)
    // alone.
    RECT in_hole{4, 4, 6, 6}, edge{9, 9, 12, 12};
    EXPECT_FALSE(RectVisible(dc, &in_hole));
    EXPECT_TRUE(RectVisible(dc, &edge));

    // SaveDC keeps the clip; RestoreDC brings it back.
    int saved = SaveDC(dc);
    EXPECT_EQ(OffsetClipRgn(dc, 1, 1), COMPLEXREGION);
    GetClipBox(dc, &box);
    EXPECT_EQ(v(box), (std::vector<LONG>{3, 3, 11, 11}));
    ASSERT_TRUE(RestoreDC(dc, saved));
    GetClipBox(dc, &box);
    EXPECT_EQ(v(box), (std::vector<LONG>{2, 2, 10, 10}));

    // The selected region is a copy.
    HRGN sel = CreateRectRgn(0, 0, 5, 5);
    EXPECT_EQ(SelectClipRgn(dc, sel), SIMPLEREGION);
    // Growing `sel` after it was selected must not reach the clip, which still reads back as 5 by
    // 5.
    SetRectRgn(sel, 0, 0, 20, 20);
    EXPECT_EQ(GetClipRgn(dc, got), 1);
    EXPECT_EQ(box_of(got), (std::vector<LONG>{0, 0, 5, 5}));
    // `sel` is now 20 by 20, so XOR removes the old 5 by 5 clip from it and (1, 1) goes dark.
    EXPECT_EQ(ExtSelectClipRgn(dc, sel, RGN_XOR), COMPLEXREGION);
    EXPECT_FALSE(PtVisible(dc, 1, 1));
    // A null region is accepted with RGN_COPY, where it removes the clip, but not with RGN_AND.
    EXPECT_EQ(ExtSelectClipRgn(dc, nullptr, RGN_AND), ERROR);
    EXPECT_EQ(ExtSelectClipRgn(dc, nullptr, RGN_COPY), SIMPLEREGION);
    EXPECT_EQ(GetClipRgn(dc, got), 0);
    // Without a clip, OR starts from the whole surface.
    EXPECT_EQ(ExtSelectClipRgn(dc, sel, RGN_OR), SIMPLEREGION);
    GetClipBox(dc, &box);
    EXPECT_EQ(v(box), (std::vector<LONG>{0, 0, 20, 16}));
    // A region outside the surface leaves nothing visible.
    SetRectRgn(sel, 30, 30, 40, 40);
    EXPECT_EQ(SelectClipRgn(dc, sel), NULLREGION);
    EXPECT_EQ(GetClipBox(dc, &box), NULLREGION);
    DeleteObject(sel);
    DeleteObject(got);
}

TEST(GdiClipping, RectanglesAreLogicalRegionsAreDevice) {
    Canvas c(20, 16);
    HDC dc = c.dc;
    // Logical x = 0 is now device x = 5. The rectangle 0 to 4 is therefore stored as 5 to 9:
    // GetClipBox and PtVisible speak in logical units, GetClipRgn in device units.
    SetViewportOrgEx(dc, 5, 0, nullptr);
    EXPECT_EQ(IntersectClipRect(dc, 0, 0, 4, 4), SIMPLEREGION);
    RECT box;
    GetClipBox(dc, &box);
    EXPECT_EQ(v(box), (std::vector<LONG>{0, 0, 4, 4}));
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    GetClipRgn(dc, got);
    EXPECT_EQ(box_of(got), (std::vector<LONG>{5, 0, 9, 4}));
    EXPECT_TRUE(PtVisible(dc, 0, 0));
    EXPECT_FALSE(PtVisible(dc, 4, 0));
    DeleteObject(got);
}

} // namespace
} // namespace kestrel::gdi
