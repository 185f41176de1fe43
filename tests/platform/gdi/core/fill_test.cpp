// Brushes and fills: solid, hatch cells in both background modes, pattern
// tiling from the brush origin, monochrome patterns coloured at use, ROP2,
// FillRect's exclusions, frames, focus rectangles, pixels and flood fill.
#include "canvas.h"

#include "platform/gdi/paint.h"

#include <win32/winbase.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kestrel::gdi::testing {
namespace {

// Pixels read through `at()` are 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so `RGB(1, 2, 3)` is
// read back as 0x00010203. White and black are the same in both orders.
constexpr std::uint32_t kWhite = 0x00ffffff;

// Renders a canvas as one character per pixel: '#' for `ink`, '.' else.
std::string picture(const Canvas& c, std::uint32_t ink) {
    // Rows run from top to bottom and each ends in a newline, the last one too, so expected
    // strings need that final newline. The match is exact: a pixel one shade away from `ink`
    // prints as '.'.
    std::string s;
    const Surface& sf = c.surface();
    for (int y = 0; y < sf.height(); ++y) {
        for (int x = 0; x < sf.width(); ++x)
            s += c.at(x, y) == ink ? '#' : '.';
        s += '\n';
    }
    return s;
}

TEST(FillRect, ExcludesRightAndBottomAndKeepsOutside) {
    Canvas c(5, 4);
    c.fill(kWhite);
    HBRUSH b = CreateSolidBrush(RGB(0, 0, 0));
    // The right and bottom edges are exclusive: {1, 1, 4, 3} covers x 1 to 3 and y 1 to 2, six
    // pixels.
    RECT r{1, 1, 4, 3};
    ASSERT_EQ(FillRect(c.dc, &r, b), 1);
    EXPECT_EQ(picture(c, 0), ".....\n.###.\n.###.\n.....\n");
    // `empty` has zero width, so it must add no pixel. Swapping the left and right of `inverted`
    // gives `r` again, which is why the expected picture stays the same.
    RECT empty{3, 3, 3, 4}, inverted{4, 1, 1, 3};
    FillRect(c.dc, &empty, b);
    EXPECT_EQ(picture(c, 0), ".....\n.###.\n.###.\n.....\n");
    FillRect(c.dc, &inverted, b); // normalised like any rectangle
    EXPECT_EQ(picture(c, 0), ".....\n.###.\n.###.\n.....\n");
    DeleteObject(b);
}

// One hatch style with the picture it must give. `cell` is written in the format of `picture()`,
// newlines included, so the two strings compare directly.
struct HatchCase {
    int style;
    const char* cell; // 8 rows of 8
};

class Hatch : public ::testing::TestWithParam<HatchCase> {};

TEST_P(Hatch, CellOnTheGridAndGapsByBackgroundMode) {
    const auto& hc = GetParam();
    // The canvas is exactly one hatch cell in size, and the brush origin is left alone, so the
    // picture shows a single cell with its own corner at (0, 0).
    Canvas c(8, 8);
    HBRUSH b = CreateHatchBrush(hc.style, RGB(0, 0, 0));
    ASSERT_TRUE(b);
    RECT r{0, 0, 8, 8};
    // This colour is neither the black ink nor the white background, so a gap pixel that was
    // painted can be told from one that was left as it was.
    c.fill(0x00123456);
    SetBkColor(c.dc, RGB(255, 255, 255));
    SetBkMode(c.dc, OPAQUE);
    FillRect(c.dc, &r, b);
    EXPECT_EQ(picture(c, 0), hc.cell);
    EXPECT_EQ(picture(c, kWhite).find('#') != std::string::npos, true);
    // Transparent: the gaps keep what was there.
    c.fill(0x00123456);
    SetBkMode(c.dc, TRANSPARENT);
    FillRect(c.dc, &r, b);
    EXPECT_EQ(picture(c, 0), hc.cell);
    EXPECT_EQ(picture(c, kWhite).find('#'), std::string::npos);
    DeleteObject(b);
}

// Coordinates count from 0 within the cell: the straight lines sit on row 4 and column 4, the
// diagonals on x == y and x + y == 7. Each cross is the union of its two single styles.
INSTANTIATE_TEST_SUITE_P(
    Styles, Hatch,
    ::testing::Values(
        HatchCase{HS_HORIZONTAL, "........\n........\n........\n........\n########\n........\n"
                                 "........\n........\n"},
        HatchCase{HS_VERTICAL, "....#...\n....#...\n....#...\n....#...\n....#...\n....#...\n"
                               "....#...\n....#...\n"},
        HatchCase{HS_FDIAGONAL, "#.......\n.#......\n..#.....\n...#....\n....#...\n.....#..\n"
                                "......#.\n.......#\n"},
        HatchCase{HS_BDIAGONAL, ".......#\n......#.\n.....#..\n....#...\n...#....\n..#.....\n"
                                ".#......\n#.......\n"},
        HatchCase{HS_CROSS, "....#...\n....#...\n....#...\n....#...\n########\n....#...\n"
                            "....#...\n....#...\n"},
        HatchCase{HS_DIAGCROSS, "#......#\n.#....#.\n..#..#..\n...##...\n...##...\n..#..#..\n"
                                ".#....#.\n#......#\n"}));

// A canvas pixel takes the pattern pixel at ((x - org.x) mod 3, (y - org.y) mod 2), with the
// remainder kept non-negative. For origin (-1, -1) the mark falls where x mod 3 is 2 and y mod 2
// is 1: columns 2 and 5 on rows 1 and 3. Origin (-4, 3) has the same remainders and so the same
// picture. A truncating `%` would give negative indices left of or above the origin.
TEST(PatternBrush, TilesFromTheBrushOriginWithFloorModulo) {
    // A 3 x 2 colour pattern with one marked pixel at (0, 0).
    Canvas pat(3, 2);
    pat.fill(kWhite);
    pat.surface().set_pixel(0, 0, 0);
    HBRUSH b = CreatePatternBrush(pat.bitmap);
    ASSERT_TRUE(b);
    // The brush keeps its own copy: changing the bitmap later changes nothing.
    pat.surface().set_pixel(1, 1, 0);
    Canvas c(7, 4);
    RECT r{0, 0, 7, 4};
    struct {
        POINT org;
        const char* want;
    } cases[] = {
        {{0, 0}, "#..#..#\n.......\n#..#..#\n.......\n"},
        {{1, 1}, ".......\n.#..#..\n.......\n.#..#..\n"},
        {{-1, -1}, ".......\n..#..#.\n.......\n..#..#.\n"},
        {{-4, 3}, ".......\n..#..#.\n.......\n..#..#.\n"},
    };
    for (const auto& tc : cases) {
        // Grey wipes the marks of the previous origin, which would otherwise still count as ink in
        // this picture.
        c.fill(0x00808080);
        SetBrushOrgEx(c.dc, tc.org.x, tc.org.y, nullptr);
        FillRect(c.dc, &r, b);
        EXPECT_EQ(picture(c, 0), tc.want) << tc.org.x << "," << tc.org.y;
    }
    DeleteObject(b);
}

// A one-pixel colour pattern is a solid fill of its pixel, through the
// rectangle fill and through the shapes alike.
TEST(PatternBrush, AOnePixelColourPatternFillsWithItsPixel) {
    Canvas pat(1, 1);
    pat.surface().set_pixel(0, 0, 0x00336699);
    HBRUSH b = CreatePatternBrush(pat.bitmap);
    ASSERT_TRUE(b);
    Canvas c(4, 4);
    c.fill(kWhite);
    RECT r{0, 0, 2, 4};
    FillRect(c.dc, &r, b);
    HGDIOBJ old_brush = SelectObject(c.dc, b);
    HGDIOBJ old_pen = SelectObject(c.dc, GetStockObject(NULL_PEN));
    // With a null pen the rectangle is one pixel smaller at the right and bottom, so 5 is needed
    // to reach column and row 3 of the 4 x 4 canvas. FillRect has covered columns 0 and 1, and
    // this covers columns 2 and 3.
    Rectangle(c.dc, 2, 0, 5, 5);
    EXPECT_EQ(picture(c, 0x00336699), "####\n####\n####\n####\n");
    // The old objects go back first, because a brush must not be deleted while it is selected into
    // a DC.
    SelectObject(c.dc, old_pen);
    SelectObject(c.dc, old_brush);
    DeleteObject(b);
}

TEST(PatternBrush, MonochromePatternTakesTextAndBackgroundColoursAtUse) {
    Canvas mono(8, 8, 1);
    // Every bit is 1 except the one at (0, 0). In the fills below the 0 bit takes the text colour
    // and the 1 bits take the background colour.
    mono.fill(1);
    mono.surface().set_pixel(0, 0, 0);
    HBRUSH b = CreatePatternBrush(mono.bitmap);
    Canvas c(2, 1);
    RECT r{0, 0, 2, 1};
    SetTextColor(c.dc, RGB(255, 0, 0));
    SetBkColor(c.dc, RGB(0, 0, 255));
    FillRect(c.dc, &r, b);
    EXPECT_EQ(c.at(0, 0), 0x00ff0000u);
    EXPECT_EQ(c.at(1, 0), 0x000000ffu);
    // The brush is not recreated here. The second fill must pick up the new text colour, so the
    // colours cannot be fixed when the brush is made.
    SetTextColor(c.dc, RGB(0, 255, 0));
    FillRect(c.dc, &r, b);
    EXPECT_EQ(c.at(0, 0), 0x0000ff00u);
    DeleteObject(b);
}

TEST(DibPatternBrush, TilesThePackedDibAndNullBrushPaintsNothing) {
    // A packed 2 x 2 24 bpp DIB: bottom row red, green; top row blue, white.
    struct {
        BITMAPINFOHEADER h;
        // Two 3-byte pixels make 6 bytes, padded to the 4-byte boundary at 8, so two rows take 16.
        // Bytes are in blue, green, red order, and the positive height puts the bottom row first.
        std::uint8_t bits[16];
    } packed{{sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0},
             {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0}};
    HBRUSH b = CreateDIBPatternBrushPt(&packed, DIB_RGB_COLORS);
    ASSERT_TRUE(b);
    Canvas c(3, 2);
    RECT r{0, 0, 3, 2};
    FillRect(c.dc, &r, b);
    EXPECT_EQ(c.at(0, 0), 0x000000ffu);
    EXPECT_EQ(c.at(1, 0), 0x00ffffffu);
    // Column 2 wraps round to column 0 of the 2-pixel tile, so it is blue again.
    EXPECT_EQ(c.at(2, 0), 0x000000ffu);
    EXPECT_EQ(c.at(0, 1), 0x00ff0000u);
    EXPECT_EQ(c.at(1, 1), 0x0000ff00u);
    LOGBRUSH lb{};
    GetObject(b, sizeof lb, &lb);
    // A brush made from a pointer still reports BS_DIBPATTERN, not BS_DIBPATTERNPT.
    EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_DIBPATTERN));
    DeleteObject(b);

    // The same DIB in a global memory block, whole and cut short.
    for (SIZE_T size : {sizeof packed, sizeof packed - 1}) {
        HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, size);
        ASSERT_TRUE(g);
        std::memcpy(GlobalLock(g), &packed, size);
        GlobalUnlock(g);
        HBRUSH gb = CreateDIBPatternBrush(g, DIB_RGB_COLORS);
        GlobalFree(g); // the brush keeps its own copy
        if (size < sizeof packed) {
            EXPECT_EQ(gb, nullptr);
            continue;
        }
        ASSERT_TRUE(gb);
        c.fill(0);
        FillRect(c.dc, &r, gb);
        EXPECT_EQ(c.at(2, 0), 0x000000ffu);
        EXPECT_EQ(c.at(1, 1), 0x0000ff00u);
        DeleteObject(gb);
    }
    EXPECT_EQ(CreateDIBPatternBrush(nullptr, DIB_RGB_COLORS), nullptr);

    // 3 is not a valid DIB depth, so the header alone must make creation fail, although the bits
    // are unchanged.
    packed.h.biBitCount = 3;
    EXPECT_EQ(CreateDIBPatternBrushPt(&packed, DIB_RGB_COLORS), nullptr);

    // The null brush is tried both ways, passed to FillRect and selected for PatBlt; after both,
    // the canvas must still hold this colour.
    c.fill(0x00123456);
    FillRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    PatBlt(c.dc, 0, 0, 3, 2, PATCOPY);
    EXPECT_EQ(c.at(1, 1), 0x00123456u);
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
}

TEST(Rop2, AllSixteenCodesOnPenRuns) {
    Canvas c(1, 1);
    DC* dc = dc_from_handle(c.dc);
    const COLORREF pen = RGB(0xaa, 0xcc, 0xf0); // pixel 0x00aaccf0
    // Between them these two values contain all four pairings of pen bit and destination bit, so
    // each entry of a code's truth table is exercised.
    const std::uint32_t p = 0x00aaccf0, d = 0x00f0ccaa;
    const Span run{0, 0, 1};
    for (int code = R2_BLACK; code <= R2_WHITE; ++code) {
        c.surface().set_pixel(0, 0, d);
        SetROP2(c.dc, code);
        pen_spans(*dc, std::span<const Span>(&run, 1), pen);
        std::uint32_t want = 0;
        for (int bit = 0; bit < 24; ++bit) {
            // `code - 1` is a four-entry truth table indexed by 2 * pen bit + destination bit.
            // R2_XORPEN is 7, so the table is 6 (binary 0110): the result is 1 at indices 1 and 2,
            // where the bits differ. Only 24 bits are built, so the unused top byte must stay 0
            // even for inverting codes.
            unsigned idx = (((p >> bit) & 1) << 1) | ((d >> bit) & 1);
            want |= static_cast<std::uint32_t>(((code - 1) >> idx) & 1) << bit;
        }
        EXPECT_EQ(c.at(0, 0), want) << "R2 code " << code;
    }
    // Codes run from 1 to 16. Zero is outside that range, and the return value 0 reports the
    // failure.
    EXPECT_EQ(SetROP2(c.dc, 0), 0);
}

TEST(Rects, FrameInvertAndFocus) {
    Canvas c(5, 4);
    c.fill(kWhite);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RECT r{0, 0, 5, 4};
    ASSERT_EQ(FrameRect(c.dc, &r, black), 1);
    EXPECT_EQ(picture(c, 0), "#####\n#...#\n#...#\n#####\n");
    ASSERT_TRUE(InvertRect(c.dc, &r));
    // Inversion swaps the black frame and the white inside, so the ink now marks the interior.
    EXPECT_EQ(picture(c, 0), ".....\n.###.\n.###.\n.....\n");
    InvertRect(c.dc, &r);
    c.fill(kWhite);
    ASSERT_TRUE(DrawFocusRect(c.dc, &r));
    // The dots sit on the border pixels where x + y is even: (0, 0), (2, 0) and (4, 0) on top, (1,
    // 3) and (3, 3) at the bottom. They are drawn by inversion, which is why a second call
    // restores the white.
    EXPECT_EQ(picture(c, 0), "#.#.#\n.....\n#...#\n.#.#.\n");
    DrawFocusRect(c.dc, &r); // drawing it again removes it
    EXPECT_EQ(picture(c, kWhite), "#####\n#####\n#####\n#####\n");
}

TEST(Monochrome, PenAndBrushColoursShowAgainstTheBackground) {
    // Black and white are themselves; the background colour takes its
    // nearest and any other colour the opposite, for brushes and pens.
    struct Case {
        COLORREF bk, ink;
        // The expected 1 bpp pixel value, 1 for white and 0 for black. On background (200, 200,
        // 200), which becomes 1, ink (250, 250, 250) gives 0 because it is a different colour,
        // though it is nearer to white. On black, ink (40, 0, 0) gives 1 for the same reason.
        std::uint32_t want;
    } cases[] = {
        {RGB(255, 255, 255), RGB(200, 200, 200), 0},
        {RGB(255, 255, 255), RGB(255, 255, 255), 1},
        {RGB(255, 255, 255), RGB(0, 0, 0), 0},
        {RGB(200, 200, 200), RGB(200, 200, 200), 1},
        {RGB(200, 200, 200), RGB(250, 250, 250), 0},
        {RGB(0, 0, 0), RGB(40, 0, 0), 1},
        {RGB(0, 0, 0), RGB(0, 0, 0), 0},
    };
    for (const auto& c : cases) {
        Canvas m(4, 2, 1);
        SetBkColor(m.dc, c.bk);
        HBRUSH brush = CreateSolidBrush(c.ink);
        RECT r{0, 0, 4, 1};
        // Row 0 tests the brush and row 1 the pen, so both paths are checked against the same
        // expected value.
        FillRect(m.dc, &r, brush);
        HPEN pen = CreatePen(PS_SOLID, 1, c.ink);
        HGDIOBJ old = SelectObject(m.dc, pen);
        MoveToEx(m.dc, 0, 1, nullptr);
        LineTo(m.dc, 4, 1);
        SelectObject(m.dc, old);
        EXPECT_EQ(m.at(1, 0), c.want) << std::hex << c.bk << " " << c.ink;
        EXPECT_EQ(m.at(1, 1), c.want) << std::hex << c.bk << " " << c.ink;
        DeleteObject(brush);
        DeleteObject(pen);
    }
    // A pixel's colour is still its nearest.
    Canvas m(1, 1, 1);
    // SetPixel does not use the background rule: this grey turns white here, while a brush of the
    // same grey on a white background gives 0 in the first case above.
    EXPECT_EQ(SetPixel(m.dc, 0, 0, RGB(200, 200, 200)), RGB(255, 255, 255));
}

TEST(Pixels, SetAndGetWithClipAndBounds) {
    Canvas c(3, 3);
    EXPECT_EQ(SetPixel(c.dc, 1, 1, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(c.at(1, 1), 0x00010203u);
    EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(1, 2, 3));
    // Column 3 is one past the last column of a 3-pixel canvas.
    EXPECT_EQ(GetPixel(c.dc, 3, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(c.dc, -1, 0, 0), CLR_INVALID);
    DC* dc = dc_from_handle(c.dc);
    // Only pixel (0, 0) stays visible. A clipped pixel fails for reading as well as writing, even
    // though it lies on the surface.
    dc->set_app_clip(Region(0, 0, 1, 1));
    EXPECT_EQ(GetPixel(c.dc, 1, 1), CLR_INVALID);
    EXPECT_EQ(SetPixel(c.dc, 2, 2, 0), CLR_INVALID);
    dc->set_app_clip(std::nullopt);
    Canvas m(2, 1, 1);
    // The return value is the colour really stored, not the one asked for: 200 grey becomes white
    // and 100 grey becomes black.
    EXPECT_EQ(SetPixel(m.dc, 0, 0, RGB(200, 200, 200)), RGB(255, 255, 255));
    EXPECT_EQ(SetPixel(m.dc, 1, 0, RGB(100, 100, 100)), RGB(0, 0, 0));
}

TEST(FloodFill, BorderAndSurfaceModesStayInsideTheClip) {
    Canvas c(6, 5);
    c.fill(kWhite);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RECT box{1, 1, 5, 4};
    FrameRect(c.dc, &box, black);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(c.dc, red);
    // In border mode the colour given is the one that stops the fill. The frame leaves only (2, 2)
    // and (3, 2) inside it, so exactly those two turn red.
    ASSERT_TRUE(ExtFloodFill(c.dc, 2, 2, RGB(0, 0, 0), FLOODFILLBORDER));
    EXPECT_EQ(picture(c, 0x00ff0000), "......\n......\n..##..\n......\n......\n");
    // Surface mode from outside the box fills the white ring around it, but
    // the clip keeps the top row.
    dc_from_handle(c.dc)->set_app_clip(Region(0, 1, 6, 5));
    // In surface mode the colour given is the one the fill spreads over. Starting at the bottom
    // left it reaches the right side along row 4, so it does not need the clipped top row.
    ASSERT_TRUE(ExtFloodFill(c.dc, 0, 4, RGB(255, 255, 255), FLOODFILLSURFACE));
    EXPECT_EQ(picture(c, 0x00ff0000), "......\n#....#\n#.##.#\n#....#\n######\n");
    // The start pixel is part of the black frame, so it does not have the white surface colour and
    // nothing can be filled.
    EXPECT_FALSE(ExtFloodFill(c.dc, 1, 1, RGB(255, 255, 255), FLOODFILLSURFACE));
    EXPECT_FALSE(ExtFloodFill(c.dc, 0, 0, RGB(0, 0, 0), FLOODFILLBORDER)); // clipped out
    SelectObject(c.dc, old);
    DeleteObject(red);
}

} // namespace
} // namespace kestrel::gdi::testing

namespace kestrel::gdi::testing {
namespace {

// Coordinates at the ends of the int range are clipped like any other:
// no overflow, no endless loop over invisible pixels.
TEST(ExtremeCoordinates, AreClippedWithoutOverflow) {
    Canvas c(4, 4), src(4, 4);
    // The minimum is built by subtraction because the literal 0x80000000 has an unsigned type.
    const int big = 0x7fffffff, small = -0x7fffffff - 1;
    // The width is 2^32 - 1, so right minus left does not fit in an int.
    RECT huge{small, small, big, big};
    EXPECT_EQ(FillRect(c.dc, &huge, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), 1);
    EXPECT_EQ(c.at(3, 3), 0x00ffffffu);
    EXPECT_TRUE(DrawFocusRect(c.dc, &huge));
    // Here x plus width passes the int maximum. In the next call the sum is -1, so the whole area
    // lies left of and above the surface; both calls must still report success.
    EXPECT_TRUE(PatBlt(c.dc, big, big, big, big, BLACKNESS));
    EXPECT_TRUE(PatBlt(c.dc, small, small, big, big, BLACKNESS));
    EXPECT_TRUE(BitBlt(c.dc, big - 1, 0, big, 4, src.dc, small, 0, SRCCOPY));
    EXPECT_TRUE(StretchBlt(c.dc, small, small, big, big, src.dc, 0, 0, 4, 4, SRCCOPY));
    TRIVERTEX v[2] = {{small, small, 0, 0, 0, 0}, {big, big, 0xff00, 0, 0, 0}};
    GRADIENT_RECT gr{0, 1};
    EXPECT_TRUE(GradientFill(c.dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_H));
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 128, 0};
    EXPECT_TRUE(AlphaBlend(c.dc, small, small, big, big, src.dc, 0, 0, 4, 4, bf));
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowExtEx(c.dc, 1, 1, nullptr);
    // One logical unit now maps to 2147483647 device units, so converting `huge` needs products
    // far wider than 32 bits.
    SetViewportExtEx(c.dc, big, big, nullptr);
    EXPECT_EQ(FillRect(c.dc, &huge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
    POINT p{big, small};
    EXPECT_TRUE(LPtoDP(c.dc, &p, 1));

    // Origins, extents and brush origins at the ends of the range: moving
    // and scaling saturate, patterns still tile, shapes still clip.
    EXPECT_TRUE(OffsetViewportOrgEx(c.dc, small, small, nullptr));
    // The first offset takes the origin to the int minimum and still fits; this second one would
    // pass it. The window origin is pushed over the maximum in the same way below.
    EXPECT_TRUE(OffsetViewportOrgEx(c.dc, small, small, nullptr));
    EXPECT_TRUE(OffsetWindowOrgEx(c.dc, big, big, nullptr));
    EXPECT_TRUE(OffsetWindowOrgEx(c.dc, big, big, nullptr));
    EXPECT_TRUE(ScaleViewportExtEx(c.dc, big, 1, small, 1, nullptr));
    // The x extent was 1, and 1 * small / -1 is 2147483648, one more than an int can hold.
    EXPECT_TRUE(ScaleWindowExtEx(c.dc, small, -1, big, 1, nullptr));
    SetMapMode(c.dc, MM_ISOTROPIC);
    SetWindowExtEx(c.dc, small, 1, nullptr);
    SetViewportExtEx(c.dc, 1, small, nullptr);
    // The corner sizes are the int minimum, whose absolute value has no int representation.
    EXPECT_TRUE(RoundRect(c.dc, 0, 0, 4, 4, small, small));
    // Back to one logical unit per pixel with both origins at zero, so the 4 x 4 rectangles below
    // cover the canvas exactly.
    SetMapMode(c.dc, MM_TEXT);
    SetViewportOrgEx(c.dc, 0, 0, nullptr);
    SetWindowOrgEx(c.dc, 0, 0, nullptr);
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(0, 0, 255));
    // The distance from a pixel to the brush origin can leave the int range: 0 - small is
    // 2147483648. The hatch index has to be computed without overflowing on it.
    for (POINT org : {POINT{big, small}, POINT{small, big}}) {
        SetBrushOrgEx(c.dc, org.x, org.y, nullptr);
        RECT all{0, 0, 4, 4};
        EXPECT_EQ(FillRect(c.dc, &all, hatch), 1);
        HGDIOBJ old = SelectObject(c.dc, hatch);
        EXPECT_TRUE(PatBlt(c.dc, 0, 0, 4, 4, PATINVERT));
        SelectObject(c.dc, old);
    }
    SetBrushOrgEx(c.dc, 0, 0, nullptr);
    DeleteObject(hatch);
    // A triangle far larger than the surface is filled over the visible
    // rows only.
    TRIVERTEX tv[3] = {{small, small, 0, 0, 0, 0}, {big, 0, 0xff00, 0, 0, 0}, {0, big, 0, 0, 0, 0}};
    GRADIENT_TRIANGLE tri{0, 1, 2};
    EXPECT_TRUE(GradientFill(c.dc, tv, 3, &tri, 1, GRADIENT_FILL_TRIANGLE));
}

} // namespace
} // namespace kestrel::gdi::testing
