// Every ternary raster operation against a per-bit reference computed from
// the code's truth table, on colour and monochrome images, and the
// colour <-> monochrome conversions.
#include "canvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrel::gdi::testing {
namespace {

// Takes one bit each from p, s and d to form an index from 0 to 7, with p the highest, and looks
// that bit up in the table. For 0xCC, the code in SRCCOPY, bits 2, 3, 6 and 7 are set, just the
// indexes where s is 1. Bits from "bits" upward stay zero.
std::uint32_t reference(std::uint8_t table, std::uint32_t p, std::uint32_t s, std::uint32_t d,
                        int bits) {
    std::uint32_t out = 0;
    for (int b = 0; b < bits; ++b) {
        unsigned idx = (((p >> b) & 1) << 2) | (((s >> b) & 1) << 1) | ((d >> b) & 1);
        out |= static_cast<std::uint32_t>((table >> idx) & 1) << b;
    }
    return out;
}

// Index i ^ 2 differs from i only in the source bit, so a table whose paired entries agree gives a
// result independent of s. 0xF0 has equal pairs and yields false; 0xCC differs at i = 0 (bit 0
// clear, bit 2 set) and yields true.
bool reads_source(std::uint8_t t) {
    for (unsigned i = 0; i < 8; ++i)
        if (((t >> i) & 1) != ((t >> (i ^ 2)) & 1))
            return true;
    return false;
}

// The C++ remainder takes the sign of a, so -1 % 8 is -1; adding m and reducing again gives 7, a
// valid pattern index.
int floor_mod_ref(int a, int m) {
    return ((a % m) + m) % m;
}

class AllRops : public ::testing::TestWithParam<int> {};

TEST_P(AllRops, MatchReferenceOnRandomImages) {
    const int bpp = GetParam();
    const int W = 37, H = 9; // odd width crosses byte and word boundaries at 1 bpp
    const POINT org{3, -5};
    std::mt19937 rng(1234 + bpp);
    Canvas src(W, H, bpp), dst(W, H, bpp), pat(8, 8, bpp);
    src.randomize(rng);
    pat.randomize(rng);
    HBRUSH brush = CreatePatternBrush(pat.bitmap);
    ASSERT_TRUE(brush);
    HGDIOBJ old_brush = SelectObject(dst.dc, brush);
    SetBrushOrgEx(dst.dc, org.x, org.y, nullptr);
    const int bits = bpp == 32 ? 32 : 1;
    // Covers x 2 to 33 and y 1 to 7, leaving a border on each side where the test expects the old
    // pixels. Shifted by "from", the source columns are 1 to 32, inside the image.
    const RECT r{2, 1, W - 3, H - 1};
    const POINT from{1, 0};
    for (int code = 0; code < 256; ++code) {
        dst.randomize(rng);
        // BitBlt overwrites its destination, so the old pixels must be saved first: they supply d
        // inside the rectangle and the expected value outside it.
        std::vector<std::uint32_t> before;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                before.push_back(dst.at(x, y));
        // Only the table byte, bits 16 to 23, is passed; the low word is zero, so the blit has to
        // work from the table alone.
        ASSERT_TRUE(BitBlt(dst.dc, r.left, r.top, r.right - r.left, r.bottom - r.top, src.dc,
                           from.x, from.y, static_cast<DWORD>(code) << 16));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                std::uint32_t d = before[y * W + x];
                std::uint32_t want = d;
                if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                    std::uint32_t s = src.at(x - r.left + from.x, y - r.top + from.y);
                    std::uint32_t p =
                        pat.at(floor_mod_ref(x - org.x, 8), floor_mod_ref(y - org.y, 8));
                    if (bpp == 32)
                        p &= 0x00ffffff; // patterns carry no fourth byte
                    want = reference(static_cast<std::uint8_t>(code), p, s, d, bits);
                    // At 32 bpp the fourth byte survives only for codes that depend on the source.
                    // Code 0xFF ignores it, so the expected pixel is 0x00ffffff, not 0xffffffff.
                    if (bpp == 32 && !reads_source(static_cast<std::uint8_t>(code)))
                        want &= 0x00ffffff;
                }
                ASSERT_EQ(dst.at(x, y), want) << "code " << code << " at " << x << "," << y;
            }
    }
    // The pattern brush has to leave the DC before it is deleted, because GDI does not delete a
    // selected object.
    SelectObject(dst.dc, old_brush);
    DeleteObject(brush);
}

INSTANTIATE_TEST_SUITE_P(Depths, AllRops, ::testing::Values(32, 1));

TEST(RopConversion, MonochromeSourceTakesDestinationTextAndBackground) {
    Canvas mono(4, 1, 1), color(4, 1, 32);
    mono.surface().set_pixel(0, 0, 0);
    mono.surface().set_pixel(1, 0, 1);
    mono.surface().set_pixel(2, 0, 0);
    mono.surface().set_pixel(3, 0, 1);
    SetTextColor(color.dc, RGB(10, 20, 30));
    SetBkColor(color.dc, RGB(200, 100, 50));
    ASSERT_TRUE(BitBlt(color.dc, 0, 0, 4, 1, mono.dc, 0, 0, SRCCOPY));
    // Bit 0 takes the text colour and bit 1 the background. Pixels hold red in the high of the
    // three bytes, so RGB(10, 20, 30) reads 0a, 14, 1e.
    EXPECT_EQ(color.at(0, 0), 0x000a141eu);
    EXPECT_EQ(color.at(1, 0), 0x00c86432u);
    EXPECT_EQ(color.at(2, 0), 0x000a141eu);
    EXPECT_EQ(color.at(3, 0), 0x00c86432u);
}

TEST(RopConversion, ColourSourceBecomesWhiteWhereItMatchesItsBackground) {
    Canvas color(3, 1, 32), mono(3, 1, 1);
    color.surface().set_pixel(0, 0, 0xff00ff00); // green; the fourth byte is ignored
    color.surface().set_pixel(1, 0, 0x00ffffff);
    color.surface().set_pixel(2, 0, 0x00010203);
    SetBkColor(color.dc, RGB(0, 255, 0));
    // Starting from zeros means the 1 expected at x = 0 can only come from the blit.
    mono.fill(0);
    ASSERT_TRUE(BitBlt(mono.dc, 0, 0, 3, 1, color.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(mono.at(0, 0), 1u);
    EXPECT_EQ(mono.at(1, 0), 0u); // white, but not the background colour
    EXPECT_EQ(mono.at(2, 0), 0u);
}

TEST(RopFastPaths, SrcCopyKeepsFourthByteAndFillsClearIt) {
    Canvas src(2, 1), dst(2, 1);
    src.surface().set_pixel(0, 0, 0x80112233);
    src.surface().set_pixel(1, 0, 0xff445566);
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.at(0, 0), 0x80112233u);
    EXPECT_EQ(dst.at(1, 0), 0xff445566u);
    ASSERT_TRUE(PatBlt(dst.dc, 0, 0, 2, 1, WHITENESS));
    EXPECT_EQ(dst.at(0, 0), 0x00ffffffu);
    EXPECT_FALSE(PatBlt(dst.dc, 0, 0, 2, 1, SRCCOPY)); // PatBlt reads no source
}

TEST(RopOverlap, ScrollWithinOneBitmapCopiesTheOriginalPixels) {
    Canvas c(6, 1);
    for (int x = 0; x < 6; ++x)
        c.surface().set_pixel(x, 0, static_cast<std::uint32_t>(x + 1));
    // The destination overlaps the source one pixel to the right. Copying left to right in place
    // would spread the first value over the row, giving 1 1 1 1 1 1.
    ASSERT_TRUE(BitBlt(c.dc, 1, 0, 5, 1, c.dc, 0, 0, SRCCOPY));
    for (int x = 1; x < 6; ++x)
        EXPECT_EQ(c.at(x, 0), static_cast<std::uint32_t>(x));
    // Now 1 1 2 3 4 5; each pixel takes its right neighbour as it was.
    ASSERT_TRUE(BitBlt(c.dc, 0, 0, 5, 1, c.dc, 1, 0, SRCINVERT));
    // The blit covers columns 0 to 4, so the last 5 stays. Working right to left in place would
    // fail: column 4 would already hold 4 ^ 5 when column 3 read it.
    const std::uint32_t want[6] = {1 ^ 1, 1 ^ 2, 2 ^ 3, 3 ^ 4, 4 ^ 5, 5};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(c.at(x, 0), want[x]) << x;
}

TEST(MaskBlt, ForegroundWhereMaskIsSetBackgroundElsewhere) {
    Canvas src(4, 1), dst(4, 1);
    src.fill(0x00aaaaaa);
    dst.fill(0x00111111);
    HBITMAP mask = CreateBitmap(4, 1, 1, 1, nullptr);
    Surface& m = *bitmap_from_handle(mask)->surface;
    // Only columns 1 and 3 are set; the results at 0 and 2 need a bitmap created without bits to
    // start as zeros.
    m.set_pixel(1, 0, 1);
    m.set_pixel(3, 0, 1);
    ASSERT_TRUE(MaskBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, mask, 0, 0,
                        MAKEROP4(SRCCOPY, 0x00AA0029 /* keep destination */)));
    EXPECT_EQ(dst.at(0, 0), 0x00111111u);
    EXPECT_EQ(dst.at(1, 0), 0x00aaaaaau);
    EXPECT_EQ(dst.at(2, 0), 0x00111111u);
    EXPECT_EQ(dst.at(3, 0), 0x00aaaaaau);
    DeleteObject(mask);
}

} // namespace
} // namespace kestrel::gdi::testing
