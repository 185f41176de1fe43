#include "platform/gdi/text/face.h"

#include "canvas.h"

#include <win32/winbase.h>
#include <win32/winerror.h>

#include <gtest/gtest.h>

#include <set>

namespace kestrel::gdi::test {
namespace {

class TextOutTest : public ::testing::Test {
protected:
    TextOutTest() : c(200, 80) {
        c.use_font(u"Arial", -20);
        GetTextMetricsW(c.dc(), &tm);
    }
    Canvas c;
    TEXTMETRICW tm{};
};

// "H" has a flat top and bottom on the baseline and cap height, so its ink
// pins the reference point down exactly.
TEST_F(TextOutTest, AlignmentPlacesTheReferencePoint) {
    const int x = 100, y = 40;
    SIZE h = extent(c.dc(), u"H");
    struct Case {
        UINT align;
        int cell_left; // where the character cell starts, from x
        int baseline;  // the row below the baseline, from y
    };
    const Case cases[] = {
        {TA_LEFT | TA_TOP, 0, tm.tmAscent},
        {TA_RIGHT | TA_TOP, -h.cx, tm.tmAscent},
        {TA_CENTER | TA_TOP, -(h.cx / 2), tm.tmAscent},
        {TA_LEFT | TA_BASELINE, 0, 0},
        {TA_LEFT | TA_BOTTOM, 0, -tm.tmDescent},
    };
    ABC abc{};
    GetCharABCWidthsW(c.dc(), 'H', 'H', &abc);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.align);
        c.clear();
        SetTextAlign(c.dc(), k.align);
        ASSERT_TRUE(TextOutW(c.dc(), x, y, u"H", 1));
        RECT ink = c.ink();
        EXPECT_EQ(ink.left, x + k.cell_left + abc.abcA);
        EXPECT_EQ(ink.right, ink.left + static_cast<LONG>(abc.abcB));
        EXPECT_EQ(ink.bottom, y + k.baseline);
    }
}

TEST_F(TextOutTest, OpaqueModeFillsExactlyTheCell) {
    SetBkColor(c.dc(), RGB(0, 0, 255));
    SetTextColor(c.dc(), RGB(255, 0, 0));
    SIZE sz = extent(c.dc(), u"Ag");
    for (int mode : {OPAQUE, TRANSPARENT}) {
        SCOPED_TRACE(mode);
        c.clear();
        SetBkMode(c.dc(), mode);
        TextOutW(c.dc(), 10, 5, u"Ag", 2);
        std::uint32_t blue = dib(RGB(0, 0, 255));
        if (mode == OPAQUE) {
            RECT back = c.ink();
            EXPECT_EQ(back.left, 10);
            EXPECT_EQ(back.top, 5);
            EXPECT_EQ(back.right, 10 + sz.cx);
            EXPECT_EQ(back.bottom, 5 + sz.cy);
            EXPECT_EQ(c.count(blue) + c.count(dib(RGB(255, 0, 0))), sz.cx * sz.cy);
        } else {
            EXPECT_EQ(c.count(blue), 0);
        }
        // Monochrome quality: text pixels are the text colour, nothing
        // between; white, red and, when opaque, blue.
        std::set<std::uint32_t> colours;
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x)
                colours.insert(c.px(x, y));
        EXPECT_EQ(colours.size(), mode == OPAQUE ? 3u : 2u);
    }
}

TEST_F(TextOutTest, ExtTextOutOpaqueRectClippingAndSpacing) {
    SetBkColor(c.dc(), RGB(0, 255, 0));
    RECT r{20, 10, 60, 30};
    // The rectangle alone, with no text.
    ASSERT_TRUE(ExtTextOutW(c.dc(), 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr));
    EXPECT_EQ(c.count(dib(RGB(0, 255, 0))), 40 * 20);

    // Clipped to the rectangle: no ink outside it.
    c.clear();
    ASSERT_TRUE(ExtTextOutW(c.dc(), 10, 5, ETO_CLIPPED, &r, u"WWWWWW", 6, nullptr));
    RECT ink = c.ink();
    EXPECT_GE(ink.left, r.left);
    EXPECT_GE(ink.top, r.top);
    EXPECT_LE(ink.right, r.right);
    EXPECT_LE(ink.bottom, r.bottom);
    EXPECT_GT(c.count(kBlack), 0);

    // The spacing array places each character.
    c.clear();
    const INT dx[] = {50, 50};
    ExtTextOutW(c.dc(), 10, 5, 0, nullptr, u"II", 2, dx);
    int first = -1, second = -1;
    for (int x = 0; x < c.width() && second < 0; ++x)
        for (int y = 0; y < c.height(); ++y)
            if (c.px(x, y) != kWhite) {
                if (first < 0)
                    first = x;
                else if (x > first + 20)
                    second = x;
                break;
            }
    EXPECT_EQ(second - first, 50);
}

TEST_F(TextOutTest, GlyphIndicesDrawLikeTheirCharacters) {
    WORD indices[3] = {};
    ASSERT_EQ(GetGlyphIndicesW(c.dc(), u"Ab\u4e00", 3, indices, GGI_MARK_NONEXISTING_GLYPHS), 3u);
    EXPECT_NE(indices[0], 0);
    EXPECT_EQ(indices[2], 0xFFFF); // no CJK in the pinned faces
    ExtTextOutW(c.dc(), 5, 5, ETO_GLYPH_INDEX, nullptr, reinterpret_cast<LPCWSTR>(indices), 2,
                nullptr);
    Canvas chars(200, 80);
    chars.use_font(u"Arial", -20);
    TextOutW(chars.dc(), 5, 5, u"Ab", 2);
    EXPECT_GT(c.count(kBlack), 0);
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            ASSERT_EQ(c.px(x, y), chars.px(x, y));
    // An index past the face's glyphs draws the missing-glyph box.
    const WORD bogus = 0xFFF0;
    EXPECT_TRUE(ExtTextOutW(c.dc(), 5, 40, ETO_GLYPH_INDEX, nullptr,
                            reinterpret_cast<LPCWSTR>(&bogus), 1, nullptr));
}

TEST_F(TextOutTest, TheClipRegionLimitsGlyphsAndBackground) {
    IntersectClipRect(c.dc(), 0, 0, 50, 80);
    SetBkMode(c.dc(), OPAQUE);
    SetBkColor(c.dc(), RGB(0, 0, 255));
    TextOutW(c.dc(), 10, 10, u"Wide enough to pass the clip", 28);
    RECT ink = c.ink();
    EXPECT_EQ(ink.left, 10);
    EXPECT_EQ(ink.right, 50);
}

TEST_F(TextOutTest, UpdateCurrentPositionMovesAlongTheText) {
    SetTextAlign(c.dc(), TA_UPDATECP);
    SIZE ab = extent(c.dc(), u"ab");
    ASSERT_TRUE(TextOutW(c.dc(), 999, 999, u"ab", 2));
    POINT cp{};
    GetCurrentPositionEx(c.dc(), &cp);
    EXPECT_EQ(cp.x, ab.cx);
    EXPECT_EQ(cp.y, 0);
    TextOutW(c.dc(), 0, 0, u"cd", 2);
    GetCurrentPositionEx(c.dc(), &cp);
    EXPECT_EQ(cp.x, ab.cx + extent(c.dc(), u"cd").cx);
    // The text went to the current position, not to (999, 999).
    EXPECT_LT(c.ink().right, 999);
    EXPECT_GT(c.count(kBlack), 0);
}

TEST_F(TextOutTest, UnderlineAndStrikeOutSpanTheText) {
    LOGFONTW lf = Canvas::logfont(u"Arial", -20);
    lf.lfUnderline = TRUE;
    lf.lfStrikeOut = TRUE;
    c.use_font(lf);
    SIZE sz = extent(c.dc(), u"o o");
    TextOutW(c.dc(), 10, 10, u"o o", 3);
    // Full rows of ink: one below the baseline (underline) and one through
    // the middle of the "o"s (strike-out).
    int full_rows_below = 0, full_rows_above = 0;
    for (int y = 0; y < c.height(); ++y) {
        bool full = true;
        for (int x = 10; x < 10 + sz.cx; ++x)
            full = full && c.px(x, y) == kBlack;
        if (full)
            (y >= 10 + tm.tmAscent ? full_rows_below : full_rows_above) += 1;
    }
    EXPECT_GE(full_rows_below, 1);
    EXPECT_GE(full_rows_above, 1);
}

TEST_F(TextOutTest, RotatedTextRunsAlongItsEscapement) {
    LOGFONTW lf = Canvas::logfont(u"Arial", -20);
    lf.lfEscapement = 900; // straight up
    c.use_font(lf);
    Canvas tall(80, 220);
    tall.use_font(lf);
    SIZE sz = extent(tall.dc(), u"Rotated");
    ASSERT_TRUE(TextOutW(tall.dc(), 20, 210, u"Rotated", 7));
    RECT ink = tall.ink();
    // Upwards from the reference point, the cell to its right.
    EXPECT_LE(ink.bottom, 211);
    EXPECT_GE(ink.top, 210 - sz.cx - 2);
    EXPECT_GE(ink.bottom - ink.top, sz.cx - 6);
    EXPECT_GE(ink.left, 20);
    EXPECT_LE(ink.right, 20 + sz.cy + 1);

    // 45 degrees: the ink's box is about as tall as it is wide.
    lf.lfEscapement = 450;
    Canvas square(220, 220);
    square.use_font(lf);
    TextOutW(square.dc(), 20, 200, u"Diagonal", 8);
    RECT d = square.ink();
    EXPECT_NEAR(d.right - d.left, d.bottom - d.top, 12);
    EXPECT_GT(d.right - d.left, extent(square.dc(), u"Diagonal").cx / 2);
}

TEST_F(TextOutTest, GreyQualityBlendsAndMonochromeDoesNot) {
    LOGFONTW lf = Canvas::logfont(u"Arial", -20);
    lf.lfQuality = ANTIALIASED_QUALITY;
    c.use_font(lf);
    TextOutW(c.dc(), 5, 5, u"Smooth", 6);
    std::set<std::uint32_t> colours;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            colours.insert(c.px(x, y));
    EXPECT_GT(colours.size(), 4u);
}

TEST_F(TextOutTest, RepeatedLabelsRenderNoNewGlyphs) {
    TextOutW(c.dc(), 5, 5, u"Cache me once", 13);
    std::uint64_t before = glyph_renders();
    for (int i = 0; i < 3; ++i)
        TextOutW(c.dc(), 5, 30, u"Cache me once", 13);
    EXPECT_EQ(glyph_renders(), before);
}

TEST_F(TextOutTest, AnsiTextDrawsAsItsUnicodeText) {
    TextOutA(c.dc(), 5, 5, "caf\xe9 \x80", 6);
    Canvas w(200, 80);
    w.use_font(u"Arial", -20);
    TextOutW(w.dc(), 5, 5, u"caf\u00e9 \u20ac", 6);
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            ASSERT_EQ(c.px(x, y), w.px(x, y)) << x << "," << y;

    // A font with the OEM character set reads its bytes in the OEM code
    // page: 0xC4 0xB3 are box-drawing lines there.
    c.clear();
    w.clear();
    SelectObject(c.dc(), GetStockObject(OEM_FIXED_FONT));
    SelectObject(w.dc(), GetStockObject(OEM_FIXED_FONT));
    TextOutA(c.dc(), 5, 5, "\xC4\xB3", 2);
    TextOutW(w.dc(), 5, 5, u"\u2500\u2502", 2);
    EXPECT_GT(c.count(kBlack), 0);
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            ASSERT_EQ(c.px(x, y), w.px(x, y)) << x << "," << y;
}

TEST_F(TextOutTest, ClippedToTheSurfaceAndBadCallsFail) {
    // Far outside, partly outside and huge: nothing crashes, nothing leaks
    // outside the surface.
    EXPECT_TRUE(TextOutW(c.dc(), -5000, -5000, u"away", 4));
    EXPECT_TRUE(TextOutW(c.dc(), 190, 70, u"edge", 4));
    std::u16string longer(20000, u'x');
    EXPECT_TRUE(TextOutW(c.dc(), -100, 10, longer.c_str(), static_cast<int>(longer.size())));
    // Spacing and character extra near the ends of int add up without
    // overflowing; the text runs off the surface.
    const INT huge[3] = {0x7fffffff, 0x7fffffff, -0x7fffffff};
    EXPECT_TRUE(ExtTextOutW(c.dc(), 0, 10, 0, nullptr, u"abc", 3, huge));
    SetTextCharacterExtra(c.dc(), 0x7ffffff0);
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32W(c.dc(), u"abc", 3, &size));
    EXPECT_TRUE(TextOutW(c.dc(), 0, 10, u"abc", 3));
    SetTextCharacterExtra(c.dc(), 0);
    HDC garbage = reinterpret_cast<HDC>(std::uintptr_t{0x55});
    EXPECT_FALSE(TextOutW(garbage, 0, 0, u"x", 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(TextOutW(c.dc(), 0, 0, nullptr, 3));
    EXPECT_FALSE(TextOutW(c.dc(), 0, 0, u"x", -1));
}

} // namespace
} // namespace kestrel::gdi::test
