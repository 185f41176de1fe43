/*
 * Checks DrawEdge by painting on a small canvas and reading single pixels back. A table runs each
 * edge style through the same sample points, comparing them with system colours or with the
 * untouched background. Separate tests cover the rectangle adjustment, partial sides, diagonals
 * and refused arguments. An edge is up to two lines thick, an outer and an inner one, and the
 * expected numbers follow from that.
 */
#include "platform/user/look/canvas.h"

#include <gtest/gtest.h>

#include <win32/winerror.h>

namespace kestrel::test {
namespace {

// Must equal the default background of Canvas, because the tests build their canvases without
// naming a colour and take this value to mean that nothing was painted.
constexpr COLORREF kBack = RGB(1, 2, 3);

// Samples of a 10 x 8 edge at (0, 0): the outer line's top-left and
// bottom-right colours, its top-right corner, the inner line's two colours
// and the middle.
struct EdgeCase {
    const char* name;
    UINT edge;
    UINT flags;
    int outer_tl, outer_br, inner_tl, inner_br; // colour indices, -1 untouched
    int middle;
};

// BF_SOFT swaps the outer and inner colours on the top and left and leaves the bottom and right
// alone, as the raised and raised soft rows show. The middle is -1 in the rows without BF_MIDDLE.
// In the last row there is no inner line, so the inner samples land on the filled face.
const EdgeCase kEdges[] = {
    {"raised", EDGE_RAISED, BF_RECT | BF_MIDDLE, COLOR_3DLIGHT, COLOR_3DDKSHADOW,
     COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_BTNFACE},
    {"sunken", EDGE_SUNKEN, BF_RECT, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW,
     COLOR_3DLIGHT, -1},
    {"etched", EDGE_ETCHED, BF_RECT, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNHIGHLIGHT,
     COLOR_BTNSHADOW, -1},
    {"bump", EDGE_BUMP, BF_RECT, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_3DDKSHADOW, COLOR_3DLIGHT,
     -1},
    {"raised soft", EDGE_RAISED, BF_RECT | BF_SOFT, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW,
     COLOR_3DLIGHT, COLOR_BTNSHADOW, -1},
    {"sunken soft", EDGE_SUNKEN, BF_RECT | BF_SOFT, COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT,
     COLOR_BTNSHADOW, COLOR_3DLIGHT, -1},
    {"flat", EDGE_RAISED, BF_RECT | BF_FLAT | BF_MIDDLE, COLOR_BTNSHADOW, COLOR_BTNSHADOW,
     COLOR_BTNFACE, COLOR_BTNFACE, COLOR_BTNFACE},
    {"mono", EDGE_SUNKEN, BF_RECT | BF_MONO | BF_MIDDLE, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME,
     COLOR_WINDOW, COLOR_WINDOW, COLOR_WINDOW},
    {"outer only", BDR_RAISEDOUTER, BF_RECT | BF_MIDDLE, COLOR_3DLIGHT, COLOR_3DDKSHADOW,
     COLOR_BTNFACE, COLOR_BTNFACE, COLOR_BTNFACE},
};

class DrawEdgeTable : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(DrawEdgeTable, PaintsEachLineInItsColours) {
    const EdgeCase& c = GetParam();
    // Two pixels wider and higher than the rectangle, so painting past its right or bottom edge
    // shows up in the last two samples.
    Canvas cv(12, 10);
    RECT r{0, 0, 10, 8};
    ASSERT_TRUE(DrawEdge(cv.dc(), &r, c.edge, c.flags));
    auto expect = [&](int x, int y, int index, const char* what) {
        COLORREF want = index < 0 ? kBack : sys(index);
        EXPECT_EQ(cv.at(x, y), want) << c.name << ": " << what << " at " << x << "," << y;
    };
    // Right and bottom are exclusive, so for a 10 x 8 rectangle the outer line lies in columns 0
    // and 9 and rows 0 and 7, and the inner one in columns 1 and 8 and rows 1 and 6.
    expect(0, 0, c.outer_tl, "outer top-left corner");
    expect(4, 0, c.outer_tl, "outer top");
    expect(0, 4, c.outer_tl, "outer left");
    expect(9, 0, c.outer_br, "top-right corner belongs to the bottom-right colour");
    expect(0, 7, c.outer_br, "bottom-left corner belongs to the bottom-right colour");
    expect(4, 7, c.outer_br, "outer bottom");
    expect(9, 4, c.outer_br, "outer right");
    expect(4, 1, c.inner_tl, "inner top");
    expect(1, 4, c.inner_tl, "inner left");
    expect(4, 6, c.inner_br, "inner bottom");
    expect(8, 4, c.inner_br, "inner right");
    expect(4, 3, c.middle, "middle");
    expect(10, 4, -1, "outside on the right");
    expect(4, 8, -1, "outside below");
    // Without BF_ADJUST the rectangle is left alone.
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 10);
}

INSTANTIATE_TEST_SUITE_P(Edges, DrawEdgeTable, ::testing::ValuesIn(kEdges));

TEST(DrawEdge, AdjustShrinksByTheSidesDrawn) {
    // Each side that is drawn moves in by the number of lines in the edge: EDGE_RAISED has two,
    // turning {0,0,20,10} into {2,2,18,8}, and BDR_SUNKENOUTER has one. Sides not asked for stay
    // put. An edge of 0 draws no line, so nothing moves, yet the call still succeeds.
    struct Case {
        UINT edge, flags;
        RECT want;
    } cases[] = {
        {EDGE_RAISED, BF_RECT | BF_ADJUST, {2, 2, 18, 8}},
        {BDR_SUNKENOUTER, BF_RECT | BF_ADJUST, {1, 1, 19, 9}},
        {EDGE_SUNKEN, BF_TOP | BF_LEFT | BF_ADJUST, {2, 2, 20, 10}},
        {EDGE_SUNKEN, BF_BOTTOM | BF_ADJUST, {0, 0, 20, 8}},
        {0, BF_RECT | BF_ADJUST, {0, 0, 20, 10}},
    };
    for (const Case& c : cases) {
        Canvas cv(20, 10);
        RECT r{0, 0, 20, 10};
        ASSERT_TRUE(DrawEdge(cv.dc(), &r, c.edge, c.flags));
        EXPECT_EQ(r.left, c.want.left);
        EXPECT_EQ(r.top, c.want.top);
        EXPECT_EQ(r.right, c.want.right);
        EXPECT_EQ(r.bottom, c.want.bottom);
    }
}

TEST(DrawEdge, SidesNotAskedForStayUntouched) {
    Canvas cv(10, 10);
    RECT r{0, 0, 10, 10};
    ASSERT_TRUE(DrawEdge(cv.dc(), &r, EDGE_RAISED, BF_TOP | BF_RIGHT));
    EXPECT_EQ(cv.at(0, 5), kBack); // no left side
    EXPECT_EQ(cv.at(5, 9), kBack); // no bottom
    EXPECT_EQ(cv.at(5, 0), sys(COLOR_3DLIGHT));
    EXPECT_EQ(cv.at(9, 5), sys(COLOR_3DDKSHADOW));
    // With no left side the top line runs to the left edge; the inner one
    // too, since nothing was taken off on that side.
    EXPECT_EQ(cv.at(0, 1), sys(COLOR_BTNHIGHLIGHT));
}

TEST(DrawEdge, DiagonalRunsCornerToCorner) {
    Canvas cv(8, 8);
    RECT r{0, 0, 8, 8};
    // The line runs from the bottom-left pixel (0,7) to the top-right one (7,0), so x + y is 7 all
    // along it. The flag also contains the top and right side bits; in a diagonal they give the
    // direction and do not ask for those sides, which is why (0,0) must stay background.
    ASSERT_TRUE(DrawEdge(cv.dc(), &r, BDR_RAISEDOUTER, BF_DIAGONAL_ENDTOPRIGHT));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(cv.at(i, 7 - i), sys(COLOR_3DLIGHT)) << i;
    EXPECT_EQ(cv.at(0, 0), kBack);
}

TEST(DrawEdge, RefusesBadArguments) {
    Canvas cv(4, 4);
    RECT r{0, 0, 4, 4};
    EXPECT_FALSE(DrawEdge(reinterpret_cast<HDC>(0x1234), &r, EDGE_RAISED, BF_RECT));
    EXPECT_FALSE(DrawEdge(cv.dc(), nullptr, EDGE_RAISED, BF_RECT));
    // Inside-out rectangles paint nothing.
    RECT inverted{4, 4, 0, 0};
    // An inverted rectangle counts as success, unlike the bad handle and the null pointer above.
    // The pixel checked would be covered if the corners were swapped into order and the middle
    // filled.
    EXPECT_TRUE(DrawEdge(cv.dc(), &inverted, EDGE_RAISED, BF_RECT | BF_MIDDLE));
    EXPECT_EQ(cv.at(1, 1), kBack);
}

} // namespace
} // namespace kestrel::test
