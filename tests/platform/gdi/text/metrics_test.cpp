/*
 * Checks the numbers that layout depends on: heights, widths, face names and text extents. A table
 * of faces and sizes drives two parameterised tests, one comparing with exact expected values and
 * one checking that the different measuring calls agree with each other. Separate tests cover
 * mapping modes, stretched widths, extreme heights, bad arguments and ANSI strings. The canvases
 * are only 8 by 8 because nothing is drawn on them.
 */
#include "canvas.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace kestrel::gdi::test {
namespace {

struct MetricCase {
    const char16_t* face;
    // Negative asks for a character height without internal leading, positive for the whole cell
    // height.
    int height;
    // Also the weight that the metrics must report.
    int weight;
    // The name that GetTextFace answers: the requested one, or the fallback's, as when "No Such
    // Face" gives "DejaVu Sans".
    const char16_t* shown_face;
    int tm_height;
    int ascent;
    int descent;
    int ave_width;
    int fox_width; // "The quick brown fox"
};

// The faces and sizes the framework uses (8 pt at 96 dpi is -11), through
// the explicit map, the metric-compatible faces and the fallbacks.
const MetricCase kMetricCases[] = {
    {u"MS Sans Serif", -11, FW_NORMAL, u"MS Sans Serif", 12, 10, 2, 5, 100},
    {u"Arial", -11, FW_NORMAL, u"Arial", 12, 10, 2, 5, 100},
    {u"Arial", -12, FW_NORMAL, u"Arial", 14, 11, 3, 5, 108},
    {u"Arial", -12, FW_BOLD, u"Arial", 14, 11, 3, 6, 115},
    {u"Tahoma", -11, FW_NORMAL, u"Tahoma", 12, 10, 2, 5, 100},
    {u"Segoe UI", -12, FW_NORMAL, u"Segoe UI", 14, 11, 3, 5, 108},
    {u"Times New Roman", -11, FW_NORMAL, u"Times New Roman", 12, 10, 2, 4, 96},
    {u"Courier New", -12, FW_NORMAL, u"Courier New", 14, 10, 4, 7, 133},
    {u"System", 16, FW_BOLD, u"System", 16, 13, 3, 7, 142},
    {u"Fixedsys", 15, FW_NORMAL, u"Fixedsys", 15, 11, 4, 8, 152},
    {u"No Such Face", -11, FW_NORMAL, u"DejaVu Sans", 13, 10, 3, 6, 114},
    {u"", -11, FW_NORMAL, u"Liberation Sans", 12, 10, 2, 5, 100},
};

class Metrics : public ::testing::TestWithParam<MetricCase> {};

TEST_P(Metrics, HeightsWidthsAndFace) {
    const MetricCase& m = GetParam();
    Canvas c(8, 8);
    c.use_font(m.face, m.height, m.weight);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(c.dc(), &tm));
    EXPECT_EQ(tm.tmHeight, m.tm_height);
    EXPECT_EQ(tm.tmAscent, m.ascent);
    EXPECT_EQ(tm.tmDescent, m.descent);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmAveCharWidth, m.ave_width);
    EXPECT_EQ(tm.tmWeight, m.weight);
    // Internal leading is the cell height less the character height: a height of -11 with a cell
    // of 12 leaves 1. A positive height must be the cell height itself.
    if (m.height < 0)
        EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight + m.height);
    else
        EXPECT_EQ(tm.tmHeight, m.height);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    // Holds for every row, old bitmap names such as Fixedsys included.
    EXPECT_NE(tm.tmPitchAndFamily & TMPF_TRUETYPE, 0);

    SIZE fox = extent(c.dc(), u"The quick brown fox");
    EXPECT_EQ(fox.cx, m.fox_width);
    EXPECT_EQ(fox.cy, tm.tmHeight);

    WCHAR face[LF_FACESIZE];
    // The answer counts the terminator, so "Arial" gives 6.
    EXPECT_EQ(GetTextFaceW(c.dc(), LF_FACESIZE, face),
              static_cast<int>(std::u16string(m.shown_face).size()) + 1);
    EXPECT_EQ(std::u16string(face), m.shown_face);
}

// Extents are sums of whole-pixel advances: they add up over any split,
// agree with the character widths and with GetTextExtentExPoint, also with
// a character extra.
TEST_P(Metrics, ExtentsAddUp) {
    const MetricCase& m = GetParam();
    Canvas c(8, 8);
    c.use_font(m.face, m.height, m.weight);
    const std::u16string s = u"Wavy lines, jiggly fills & 0123!";
    for (int extra : {0, 3}) {
        SCOPED_TRACE(extra);
        // The extra has to count after every character, the last one too; otherwise each split
        // would lose one and the halves would not add up to the whole.
        SetTextCharacterExtra(c.dc(), extra);
        SIZE whole = extent(c.dc(), s);
        // The first cut is 0, so an empty string must measure as zero width.
        for (std::size_t cut = 0; cut <= s.size(); cut += 5)
            EXPECT_EQ(extent(c.dc(), s.substr(0, cut)).cx + extent(c.dc(), s.substr(cut)).cx,
                      whole.cx);

        std::vector<int> dx(s.size());
        // Starts at -1 so that a call which never sets it fails the check below.
        int fit = -1;
        SIZE ex{};
        // Half the width as the limit makes fit land inside the string, while dx and the size
        // still cover all of it.
        ASSERT_TRUE(GetTextExtentExPointW(c.dc(), s.c_str(), static_cast<int>(s.size()),
                                          whole.cx / 2, &fit, dx.data(), &ex));
        EXPECT_EQ(ex.cx, whole.cx);
        EXPECT_EQ(dx.back(), whole.cx);
        // dx[i] is the width of the first i + 1 characters.
        EXPECT_EQ(dx[9], extent(c.dc(), s.substr(0, 10)).cx);
        // Must stop the test here, because a fit of 0 would make dx[fit - 1] read before the
        // array.
        ASSERT_GT(fit, 0);
        EXPECT_LE(dx[fit - 1], whole.cx / 2);
        EXPECT_GT(dx[fit], whole.cx / 2);
    }
    // Back to zero, so the plain character widths below compare with an extent without spacing.
    SetTextCharacterExtra(c.dc(), 0);

    int widths[26];
    ASSERT_TRUE(GetCharWidth32W(c.dc(), 'a', 'z', widths));
    EXPECT_EQ(std::accumulate(std::begin(widths), std::end(widths), 0),
              extent(c.dc(), u"abcdefghijklmnopqrstuvwxyz").cx);
    ABC abc[26];
    ASSERT_TRUE(GetCharABCWidthsW(c.dc(), 'a', 'z', abc));
    // abcB is unsigned; the cast keeps the sum signed when abcA or abcC is negative.
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(abc[i].abcA + static_cast<int>(abc[i].abcB) + abc[i].abcC, widths[i]);
}

// Twelve rows and two tests make 24 runs.
INSTANTIATE_TEST_SUITE_P(Faces, Metrics, ::testing::ValuesIn(kMetricCases));

TEST(MetricsScale, HeightsAndExtentsFollowTheMappingMode) {
    Canvas c(8, 8);
    c.use_font(u"Arial", -11);
    TEXTMETRICW device{};
    GetTextMetricsW(c.dc(), &device);
    SIZE device_fox = extent(c.dc(), u"fox");

    // Two logical units per pixel: the same pixel font is twice as big in
    // logical units.
    SetMapMode(c.dc(), MM_ANISOTROPIC);
    SetWindowExtEx(c.dc(), 2, 2, nullptr);
    SetViewportExtEx(c.dc(), 1, 1, nullptr);
    // At two units per pixel, -22 comes to the same 11 pixels as before, so a cell of 12 pixels
    // must be reported as 24 units.
    c.use_font(u"Arial", -22);
    TEXTMETRICW logical{};
    GetTextMetricsW(c.dc(), &logical);
    EXPECT_EQ(logical.tmHeight, 2 * device.tmHeight);
    EXPECT_EQ(logical.tmAveCharWidth, 2 * device.tmAveCharWidth);
    EXPECT_EQ(extent(c.dc(), u"fox").cx, 2 * device_fox.cx);
}

TEST(MetricsScale, WidthStretchesTheFont) {
    Canvas c(8, 8);
    LOGFONTW lf = Canvas::logfont(u"Arial", -11);
    c.use_font(lf);
    SIZE normal = extent(c.dc(), u"stretch me");
    // Twice the natural average width of 5 for this size. The text should grow to about double;
    // the check asks for more than one and a half times, and the height must stay 12.
    lf.lfWidth = 10;
    c.use_font(lf);
    TEXTMETRICW tm{};
    GetTextMetricsW(c.dc(), &tm);
    EXPECT_EQ(tm.tmAveCharWidth, 10);
    EXPECT_GT(extent(c.dc(), u"stretch me").cx, normal.cx * 3 / 2);
    EXPECT_EQ(tm.tmHeight, 12);
}

TEST(MetricsScale, AbsurdHeightsAreBoundedAndZeroMeansDefault) {
    Canvas c(8, 8);
    c.use_font(u"Arial", 0);
    TEXTMETRICW tm{};
    GetTextMetricsW(c.dc(), &tm);
    EXPECT_EQ(tm.tmHeight, 16);
    c.use_font(u"Arial", -2000000000);
    GetTextMetricsW(c.dc(), &tm);
    // Only a range is asked for: the font must still be large, but a request of two billion must
    // not be taken literally.
    EXPECT_GT(tm.tmHeight, 100);
    EXPECT_LE(tm.tmHeight, 1300);
}

TEST(MetricsErrors, BadHandlesAndArguments) {
    HDC garbage = reinterpret_cast<HDC>(std::uintptr_t{0x1234});
    TEXTMETRICW tm{};
    SIZE sz{};
    EXPECT_FALSE(GetTextMetricsW(garbage, &tm));
    EXPECT_FALSE(GetTextExtentPoint32W(garbage, u"x", 1, &sz));
    EXPECT_EQ(GetTextFaceW(garbage, 0, nullptr), 0);
    // Failure has a different value per call: FALSE, 0, or GDI_ERROR here.
    EXPECT_EQ(SetTextAlign(garbage, TA_RIGHT), GDI_ERROR);
    Canvas c(8, 8);
    int w[2];
    // The range is reversed, with its first character after its last.
    EXPECT_FALSE(GetCharWidth32W(c.dc(), 'b', 'a', w));
    EXPECT_FALSE(GetTextExtentPoint32W(c.dc(), nullptr, 3, &sz));
    EXPECT_FALSE(GetTextExtentPoint32W(c.dc(), u"abc", -1, &sz));
}

TEST(MetricsAnsi, AnsiStringsMeasureAsTheirUnicodeText) {
    Canvas c(8, 8);
    c.use_font(u"Arial", -12);
    SIZE a{};
    // Six bytes, each one character in code page 1252, where 0x80 is the euro sign.
    ASSERT_TRUE(GetTextExtentPoint32A(c.dc(), "\x80 caf\xe9", 6, &a));
    EXPECT_EQ(a.cx, extent(c.dc(), u"\u20ac caf\u00e9").cx);
    char face[LF_FACESIZE];
    GetTextFaceA(c.dc(), LF_FACESIZE, face);
    EXPECT_STREQ(face, "Arial");
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(c.dc(), &tm));
    EXPECT_EQ(tm.tmHeight, 14);
}

} // namespace
} // namespace kestrel::gdi::test
