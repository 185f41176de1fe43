// AlphaBlend against the premultiplied formula, StretchBlt's mappings and
// modes, TransparentBlt and GradientFill.
#include "canvas.h"

#include "platform/gdi/blit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace kestrel::gdi::testing {
namespace {

// Byte k of a pixel counted from the lowest: 0 is blue, 3 is alpha. For 0x00123456, k = 1 gives
// 0x34.
std::uint32_t channel(std::uint32_t p, int k) {
    return (p >> (8 * k)) & 0xff;
}

// The documented blend, in real numbers, rounded once per step.
std::uint32_t expected_blend(std::uint32_t s, std::uint32_t d, unsigned sca, bool per_pixel) {
    std::uint32_t out = 0;
    // The source alpha after scaling by the constant alpha, already rounded: alpha 128 with sca
    // 128 is 64.25, so 64, which leaves the destination a weight of 191.
    double sa = per_pixel ? std::round(channel(s, 3) * sca / 255.0) : sca;
    for (int k = 0; k < 4; ++k) {
        double v;
        if (per_pixel) {
            double sc = sca == 255 ? channel(s, k) : std::round(channel(s, k) * sca / 255.0);
            // Two separately rounded terms. A source channel of 100 with alpha 128 and sca 128
            // gives 50, a destination of 200 gives 200 * 191 / 255 = 149.8, so 150, and the sum is
            // 200.
            v = sc + std::round(channel(d, k) * (255 - sa) / 255.0);
        } else {
            // Constant alpha rounds once, after the sum: 100 over 200 at sca 128 is 38200 / 255 =
            // 149.8, so 150. Rounding each term by itself could differ by one.
            v = std::round((channel(s, k) * sca + channel(d, k) * (255.0 - sca)) / 255.0);
        }
        // For premultiplied pixels sc is at most sa and the other term at most 255 - sa, so the
        // sum fits. The clamp keeps a colour above its alpha from spilling into the next byte.
        out |= static_cast<std::uint32_t>(std::min(v, 255.0)) << (8 * k);
    }
    return out;
}

TEST(AlphaBlend, MatchesThePremultipliedFormulaExactly) {
    // The fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    const int W = 16, H = 16;
    Canvas src(W, H), dst(W, H);
    // Premultiplied sources: no channel above its alpha.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            std::uint32_t a = rng() & 0xff;
            std::uint32_t p = a << 24;
            for (int k = 0; k < 3; ++k)
                p |= (a ? rng() % (a + 1) : 0) << (8 * k);
            src.surface().set_pixel(x, y, p);
        }
    for (bool per_pixel : {true, false})
        for (unsigned sca : {255u, 128u, 1u, 0u}) {
            dst.randomize(rng);
            // AlphaBlend overwrites its destination, so the old pixels are kept row by row, with
            // (x, y) at y * W + x, as input for the expected value.
            std::vector<std::uint32_t> before;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    before.push_back(dst.at(x, y));
            BLENDFUNCTION bf{AC_SRC_OVER, 0, static_cast<BYTE>(sca),
                             static_cast<BYTE>(per_pixel ? AC_SRC_ALPHA : 0)};
            ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, W, H, src.dc, 0, 0, W, H, bf));
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    ASSERT_EQ(dst.at(x, y),
                              expected_blend(src.at(x, y), before[y * W + x], sca, per_pixel))
                        << per_pixel << " " << sca << " at " << x << "," << y;
        }
}

TEST(AlphaBlend, RefusesWhatMsimgRefuses) {
    Canvas src(4, 4), dst(4, 4), mono(4, 4, 1);
    // The refused calls below each change one thing about a request that is otherwise acceptable.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 4, 4, mono.dc, 0, 0, 4, 4, bf)); // not 32 bpp
    // Four columns starting at 1 would need column 4 of a bitmap whose last column is 3.
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 4, 4, src.dc, 1, 0, 4, 4, bf));  // off the source
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, -4, 4, src.dc, 0, 0, 4, 4, bf)); // negative extent
    BLENDFUNCTION bad{1, 0, 255, 0};
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 4, 4, bad));
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 4, 4, nullptr, 0, 0, 4, 4, bf));
    // A 24 bpp DIB section has no alpha of its own: constant alpha only.
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 4, 4, dc, 0, 0, 4, 4, bf));
    BLENDFUNCTION constant{AC_SRC_OVER, 0, 128, 0};
    EXPECT_TRUE(AlphaBlend(dst.dc, 0, 0, 4, 4, dc, 0, 0, 4, 4, constant));
    // A bitmap still selected in a DC cannot be deleted, so the old one goes back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
}

TEST(StretchBlt, ColorOnColorSamplesPixelCentres) {
    // Each source pixel holds its own column number, so a destination value tells which column was
    // sampled.
    Canvas src(5, 1), dst(8, 1);
    for (int x = 0; x < 5; ++x)
        src.surface().set_pixel(x, 0, static_cast<std::uint32_t>(x));
    SetStretchBltMode(dst.dc, COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 8, 1, src.dc, 0, 0, 5, 1, SRCCOPY));
    // The centre of destination pixel i falls at (2i + 1) * 5 / 16 in the source, cut to a whole
    // column: i = 3 gives 35 / 16 = 2. The full row is 0, 0, 1, 2, 2, 3, 4, 4.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(dst.at(i, 0), static_cast<std::uint32_t>((2 * i + 1) * 5 / 16)) << i;
    // Shrinking picks the same way; a negative extent mirrors.
    Canvas small(2, 1);
    SetStretchBltMode(small.dc, COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(small.dc, 0, 0, 2, 1, src.dc, 0, 0, 5, 1, SRCCOPY));
    // With two destination pixels the centres are 5 / 4 and 15 / 4, which cut down to columns 1
    // and 3.
    EXPECT_EQ(small.at(0, 0), 1u);
    EXPECT_EQ(small.at(1, 0), 3u);
    // Starting at column 1 with extent -2 covers columns 1 and 0 in that order, so the two samples
    // swap places.
    ASSERT_TRUE(StretchBlt(small.dc, 1, 0, -2, 1, src.dc, 0, 0, 5, 1, SRCCOPY));
    EXPECT_EQ(small.at(0, 0), 3u);
    EXPECT_EQ(small.at(1, 0), 1u);
}

TEST(StretchBlt, ShrinkModesKeepBlackOrWhiteOrAverage) {
    // One black pixel among white ones, shrunk 4:1.
    Canvas src(4, 1);
    src.fill(0x00ffffff);
    src.surface().set_pixel(3, 0, 0);
    // BLACKONWHITE ANDs the merged pixels and WHITEONBLACK ORs them, so one black pixel wins in
    // the first and vanishes in the second. HALFTONE averages: 3 * 255 / 4 = 191.25, so 0xbf.
    struct {
        int mode;
        std::uint32_t want;
    } cases[] = {
        {BLACKONWHITE, 0x00000000},
        {WHITEONBLACK, 0x00ffffff},
        {COLORONCOLOR, 0x00ffffff}, // samples pixel 2
        {HALFTONE, 0x00bfbfbf},     // 3/4 white
    };
    for (const auto& c : cases) {
        Canvas dst(1, 1);
        SetStretchBltMode(dst.dc, c.mode);
        ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 4, 1, SRCCOPY));
        EXPECT_EQ(dst.at(0, 0), c.want) << "mode " << c.mode;
    }
}

// HALFTONE shrinking: each destination pixel is the rounded mean of the
// source box [i * sw / dw, (i + 1) * sw / dw) on each axis, all four bytes,
// for small and very large boxes, with the destination partly clipped.
TEST(StretchBlt, HalftoneIsTheRoundedBoxMean) {
    // No case enlarges on either axis, so each box holds at least one pixel. An enlarging case
    // would give empty boxes and a division by zero in the expected mean.
    struct Case {
        int sw, sh, dw, dh;
    } cases[] = {{13, 7, 5, 3}, {10, 10, 3, 4},     {9, 5, 2, 1}, {260, 40, 2, 1},
                 {64, 3, 7, 2}, {100, 100, 75, 75}, // boxes of one pixel among the others
                 {5, 4, 4, 4},  {7, 1, 7, 1}};
    std::mt19937 rng(11);
    for (const Case& c : cases) {
        Canvas src(c.sw, c.sh);
        src.randomize(rng);
        // One spare pixel on each side of the target rectangle, which starts at (1, 1).
        Canvas dst(c.dw + 2, c.dh + 2);
        dst.fill(0x01020304);
        SetStretchBltMode(dst.dc, HALFTONE);
        IntersectClipRect(dst.dc, 0, 0, c.dw, c.dh + 2); // leaves out column dw + 1
        ASSERT_TRUE(StretchBlt(dst.dc, 1, 1, c.dw, c.dh, src.dc, 0, 0, c.sw, c.sh, SRCCOPY));
        for (int j = 0; j < c.dh; ++j)
            for (int i = 0; i < c.dw; ++i) {
                // The end of one box is the start of the next, so the boxes cover the source
                // without gap or overlap. From 13 to 5 the edges are 0, 2, 5, 7, 10 and 13, so
                // widths are 2 or 3.
                const int x0 = i * c.sw / c.dw, x1 = (i + 1) * c.sw / c.dw;
                const int y0 = j * c.sh / c.dh, y1 = (j + 1) * c.sh / c.dh;
                const std::uint64_t n = std::uint64_t(x1 - x0) * (y1 - y0);
                std::uint32_t want = 0;
                for (int k = 0; k < 4; ++k) {
                    std::uint64_t sum = 0;
                    for (int y = y0; y < y1; ++y)
                        for (int x = x0; x < x1; ++x)
                            sum += channel(src.at(x, y), k);
                    // Adding half the count rounds to nearest, halves upward: a sum of 10 over 4
                    // pixels is 12 / 4 = 3.
                    want |= static_cast<std::uint32_t>((sum + n / 2) / n) << (8 * k);
                }
                const std::uint32_t got = dst.at(i + 1, j + 1);
                // The picture begins at canvas column 1 and the clip ends before column dw, so the
                // picture's last column, i = dw - 1, must still show the fill colour.
                if (i + 1 >= c.dw) {
                    EXPECT_EQ(got, 0x01020304u) << "clipped, " << c.sw << "->" << c.dw;
                    continue;
                }
                ASSERT_EQ(got, want) << c.sw << "x" << c.sh << "->" << c.dw << "x" << c.dh << " at "
                                     << i << "," << j;
            }
        EXPECT_EQ(dst.at(0, 0), 0x01020304u);
    }
}

TEST(TransparentBlt, SkipsTheKeyColourAndStretches) {
    Canvas src(2, 1), dst(4, 1);
    src.surface().set_pixel(0, 0, 0x00ff00ff);
    src.surface().set_pixel(1, 0, 0x00123456);
    dst.fill(0x00010101);
    // The key is a COLORREF with red in the low byte, while surface pixels keep blue there. Equal
    // red and blue make this key read the same both ways.
    ASSERT_TRUE(TransparentBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, 2, 1, RGB(255, 0, 255)));
    EXPECT_EQ(dst.at(0, 0), 0x00010101u);
    EXPECT_EQ(dst.at(1, 0), 0x00010101u);
    EXPECT_EQ(dst.at(2, 0), 0x00123456u);
    EXPECT_EQ(dst.at(3, 0), 0x00123456u);
}

TEST(TransparentBlt, EveryPlacementMatchesTheKeyedCopyRule) {
    // A source with key pixels scattered through it, placed unscaled with
    // offsets, stretched, shrunk and clipped by the destination's edge.
    constexpr std::uint32_t kKey = 0x00ff00ff;
    // The key falls on columns 0, 3 and 6 of row 0 and on 1 and 4 of row 1. Other pixels carry
    // their x and y in the low bytes, so a wrong value names the pixel it came from.
    Canvas src(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            src.surface().set_pixel(x, y, (x + 2 * y) % 3 == 0 ? kKey : 0x11000000u | (y << 8) | x);
    struct Case {
        int xd, yd, wd, hd, xs, ys, ws, hs;
    } cases[] = {
        {1, 1, 5, 3, 2, 1, 5, 3}, {0, 0, 7, 5, 0, 0, 7, 5}, {0, 0, 12, 9, 0, 0, 7, 5},
        {2, 1, 3, 2, 0, 0, 7, 5}, {6, 4, 7, 5, 0, 0, 7, 5}, {-3, -2, 7, 5, 0, 0, 7, 5},
        {1, 0, 9, 2, 3, 2, 3, 1},
    };
    for (const Case& c : cases) {
        Canvas dst(9, 6);
        dst.fill(0x00010203);
        ASSERT_TRUE(TransparentBlt(dst.dc, c.xd, c.yd, c.wd, c.hd, src.dc, c.xs, c.ys, c.ws, c.hs,
                                   RGB(255, 0, 255)));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 9; ++x) {
                std::uint32_t want = 0x00010203;
                const int i = x - c.xd, j = y - c.yd;
                if (i >= 0 && j >= 0 && i < c.wd && j < c.hd) {
                    // Samples are counted from the unclipped rectangle: with xd = -3, canvas
                    // column 0 is i = 3. Clipping must not restart the sampling at the first
                    // visible pixel.
                    const std::uint32_t v = src.at(c.xs + stretch_sample(i, c.ws, c.wd),
                                                   c.ys + stretch_sample(j, c.hs, c.hd));
                    if (v != kKey)
                        want = v;
                }
                ASSERT_EQ(dst.at(x, y), want)
                    << c.xd << "," << c.yd << " " << c.wd << "x" << c.hd << " at " << x << "," << y;
            }
    }
}

TEST(GradientFill, RectanglesRunAcrossOrDownAndTrianglesHitTheirVertices) {
    Canvas c(5, 3);
    // Vertex colours have 16 bits per channel, so 0xff00 is a full 8-bit 0xff. The second vertex
    // lies just past the last column and row.
    TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {5, 3, 0xff00, 0, 0, 0}};
    GRADIENT_RECT gr{0, 1};
    ASSERT_TRUE(GradientFill(c.dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_H));
    // Each column adds 255 / 5 = 51, so the last one reaches 204 and not full red.
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(c.at(x, 1), static_cast<std::uint32_t>(0xff * x / 5) << 16) << x;
    ASSERT_TRUE(GradientFill(c.dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_V));
    EXPECT_EQ(c.at(4, 0), 0u);
    EXPECT_EQ(c.at(0, 2), static_cast<std::uint32_t>(0xff * 2 / 3) << 16);
    // Index 7 points past the two vertices given, so the whole call fails.
    GRADIENT_RECT bad{0, 7};
    EXPECT_FALSE(GradientFill(c.dc, v, 2, &bad, 1, GRADIENT_FILL_RECT_H));

    Canvas t(20, 20);
    TRIVERTEX tv[3] = {{0, 0, 0xff00, 0, 0, 0}, {20, 0, 0, 0xff00, 0, 0}, {0, 20, 0, 0, 0xff00, 0}};
    GRADIENT_TRIANGLE tri{0, 1, 2};
    ASSERT_TRUE(GradientFill(t.dc, tv, 3, &tri, 1, GRADIENT_FILL_TRIANGLE));
    std::uint32_t corner = t.at(0, 0);
    EXPECT_GT(channel(corner, 2), 0xf0u); // red vertex
    EXPECT_LT(channel(corner, 1), 0x10u);
    // The long side runs from (20, 0) to (0, 20), where x + y = 20; this pixel lies far beyond it.
    EXPECT_EQ(t.at(19, 19), 0u); // outside the triangle
}

} // namespace
} // namespace kestrel::gdi::testing
