/*
 * Draws or measures short strings with DrawText, DrawTextEx and the tabbed text calls, then checks
 * the returned sizes and the inked pixels. A fixture selects one font and reads its metrics;
 * expected positions are built from those metrics and from measured extents, so few glyph sizes
 * are written as fixed numbers. Where a position alone proves little, a second canvas with the
 * same font draws the plain equivalent for comparison. A canvas keeps its ink between calls, so
 * tests that draw again on it clear it first.
 */
#include "canvas.h"

#include <gtest/gtest.h>

namespace kestrel::gdi::test {
namespace {

class DrawTextTest : public ::testing::Test {
protected:
    // The font has to be selected before the metrics are read, since GetTextMetricsW describes the
    // font currently in the device context.
    DrawTextTest() : c(240, 120) {
        c.use_font(u"MS Sans Serif", -11);
        GetTextMetricsW(c.dc(), &tm);
    }
    SIZE ext(std::u16string_view s) { return extent(c.dc(), s); }
    // CALCRECT from a rectangle `width` wide at (10, 10): answers the
    // height and the rectangle.
    int calc(std::u16string_view s, int width, UINT format, RECT& r) {
        // The bottom starts level with the top, so any height found afterwards was put there by
        // the call.
        r = RECT{10, 10, 10 + width, 10};
        return DrawTextW(c.dc(), s.data(), static_cast<int>(s.size()), &r, format | DT_CALCRECT);
    }
    Canvas c;
    TEXTMETRICW tm{};
};

TEST_F(DrawTextTest, CalcRectMeasuresLinesAndBreaks) {
    const int h = tm.tmHeight;
    const int two_words = ext(u"alpha beta").cx;
    struct Case {
        const char16_t* text;
        int width;
        UINT format;
        int lines;
        int right_width; // the rectangle's width afterwards
    };
    // "\r\n", "\n" and "\r" each end a line, which makes four lines, the widest being "three";
    // under DT_SINGLELINE they add no width, hence "onetwo". A wrapped line does not count the
    // space at its break, so the rectangle shrinks to `two_words`. A word wider than the room
    // stays whole and widens the rectangle instead. One "&" is a prefix and vanishes, "&&" shows
    // one, and DT_NOPREFIX keeps it. A tab moves to a stop eight average widths along.
    const Case cases[] = {
        {u"alpha beta gamma", 500, DT_SINGLELINE, 1, ext(u"alpha beta gamma").cx},
        {u"one\r\ntwo\nthree\rfour", 500, 0, 4, ext(u"three").cx},
        {u"one\r\ntwo", 500, DT_SINGLELINE, 1, ext(u"onetwo").cx},
        {u"alpha beta alpha beta", two_words + 2, DT_WORDBREAK, 2, two_words},
        {u"alpha alpha alpha alpha", 1, DT_WORDBREAK, 4, ext(u"alpha").cx},
        {u"unbreakable", 10, DT_WORDBREAK, 1, ext(u"unbreakable").cx},
        {u"  unbreakable word", 10, DT_WORDBREAK, 2, ext(u"  unbreakable").cx},
        {u"&File", 500, DT_SINGLELINE, 1, ext(u"File").cx},
        {u"A&&B", 500, DT_SINGLELINE, 1, ext(u"A&B").cx},
        {u"&File", 500, DT_SINGLELINE | DT_NOPREFIX, 1, ext(u"&File").cx},
        {u"a\tb", 500, DT_SINGLELINE | DT_EXPANDTABS, 1, 8 * tm.tmAveCharWidth + ext(u"b").cx},
        {u"", 500, 0, 0, 500}, // a count of 0 leaves the rectangle as it was
    };
    for (const Case& k : cases) {
        // Narrows each UTF-16 unit to a char for the trace, which works because the texts are
        // plain ASCII.
        SCOPED_TRACE(std::string(k.text, k.text + std::u16string_view(k.text).size()));
        RECT r;
        EXPECT_EQ(calc(k.text, k.width, k.format, r), k.lines * h);
        EXPECT_EQ(r.bottom - r.top, k.lines * h);
        EXPECT_EQ(r.right - r.left, k.right_width);
    }
    // An empty string (counted to its terminator) is one line high.
    RECT r{10, 10, 510, 10};
    // Unlike the count of 0 in the last row, -1 has the call look for the terminator, so the empty
    // text is really measured: one line high and no width.
    EXPECT_EQ(DrawTextW(c.dc(), u"", -1, &r, DT_CALCRECT), h);
    EXPECT_EQ(r.bottom - r.top, h);
    EXPECT_EQ(r.right, r.left);
    // DT_EDITCONTROL breaks a word that does not fit a line by itself.
    EXPECT_GT(calc(u"unbreakable", ext(u"unbr").cx, DT_WORDBREAK | DT_EDITCONTROL, r), 2 * h);
    EXPECT_LE(r.right - r.left, ext(u"unbr").cx);
}

TEST_F(DrawTextTest, AlignmentWithinTheRectangle) {
    // 200 wide and 80 high, the numbers used for the centred rows below.
    const RECT box{20, 20, 220, 100};
    SIZE sz = ext(u"Label");
    struct Case {
        UINT format;
        int left;
        int top;
    };
    const Case cases[] = {
        {DT_LEFT | DT_TOP, box.left, box.top},
        {DT_CENTER, box.left + (200 - sz.cx) / 2, box.top},
        {DT_RIGHT, box.right - sz.cx, box.top},
        {DT_SINGLELINE | DT_VCENTER, box.left, box.top + (80 - tm.tmHeight) / 2},
        {DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, box.right - sz.cx, box.bottom - tm.tmHeight},
    };
    // Glyphs do not fill their cell, so with a transparent background the ink would be smaller
    // than the box being checked.
    SetBkMode(c.dc(), OPAQUE);
    SetBkColor(c.dc(), RGB(0, 0, 255));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.format);
        c.clear();
        // The call takes a writable rectangle, so each case gets its own copy.
        RECT r = box;
        int h = DrawTextW(c.dc(), u"Label", -1, &r, k.format);
        // The opaque background shows the line's cell.
        RECT cell = c.ink();
        EXPECT_EQ(cell.left, k.left);
        EXPECT_EQ(cell.top, k.top);
        EXPECT_EQ(cell.right - cell.left, sz.cx);
        EXPECT_EQ(cell.bottom - cell.top, tm.tmHeight);
        // With DT_VCENTER or DT_BOTTOM the answer is the bottom of the text
        // from the rectangle's top.
        EXPECT_EQ(h, k.top - box.top + tm.tmHeight);
    }
}

TEST_F(DrawTextTest, PrefixUnderlinesTheNextCharacterOnly) {
    RECT r{10, 10, 200, 60};
    DrawTextW(c.dc(), u"&File", -1, &r, DT_SINGLELINE);
    // Holds the same word without the prefix, so any pixel that differs belongs to the underline.
    Canvas plain(240, 120);
    plain.use_font(u"MS Sans Serif", -11);
    RECT r2 = r;
    DrawTextW(plain.dc(), u"File", -1, &r2, DT_SINGLELINE);
    int f_width = ext(u"F").cx;
    int differing = 0;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (c.px(x, y) != plain.px(x, y)) {
                ++differing;
                // The underline must stay under the "F", in the rows between the baseline and the
                // bottom of the cell.
                EXPECT_GE(x, 10);
                EXPECT_LT(x, 10 + f_width);
                EXPECT_GE(y, 10 + tm.tmAscent);
                EXPECT_LT(y, 10 + tm.tmHeight);
            }
    // Guards against the loop passing because nothing was underlined: nearly one full row must
    // differ.
    EXPECT_GE(differing, f_width - 1);

    // DT_HIDEPREFIX: the same text, no underline.
    c.clear();
    r = RECT{10, 10, 200, 60};
    DrawTextW(c.dc(), u"&File", -1, &r, DT_SINGLELINE | DT_HIDEPREFIX);
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            ASSERT_EQ(c.px(x, y), plain.px(x, y));
}

TEST_F(DrawTextTest, EllipsisKeepsTheTextInsideTheRectangle) {
    const std::u16string text = u"A long caption that cannot possibly fit";
    const RECT box{10, 10, 90, 40};
    for (UINT ellipsis : {DT_END_ELLIPSIS, DT_WORD_ELLIPSIS, DT_PATH_ELLIPSIS}) {
        SCOPED_TRACE(ellipsis);
        c.clear();
        RECT r = box;
        // DT_NOCLIP matters here: with clipping on, the ink would end inside the box even if the
        // text had not been shortened.
        DrawTextW(c.dc(), text.c_str(), -1, &r, DT_SINGLELINE | DT_NOCLIP | ellipsis);
        RECT ink = c.ink();
        EXPECT_LE(ink.right, box.right);
        // Also rejects cutting too much, since the shortened text must end within three average
        // widths of the right side.
        EXPECT_GT(ink.right, box.right - 3 * tm.tmAveCharWidth);
    }
    // A path keeps its file name.
    c.clear();
    // Leaves room for the dots and the file name plus two pixels, so the leading folders have to
    // go.
    RECT r = RECT{10, 10, 10 + ext(u"...\\bitmaps.bmp").cx + 2, 40};
    DrawTextW(c.dc(), u"C:\\kestrel\\samples\\bitmaps.bmp", -1, &r,
              DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_NOCLIP);
    Canvas expect(240, 120);
    expect.use_font(u"MS Sans Serif", -11);
    RECT r2 = r;
    DrawTextW(expect.dc(), u"...\\bitmaps.bmp", -1, &r2, DT_SINGLELINE | DT_NOCLIP);
    RECT a = c.ink(), b = expect.ink();
    EXPECT_EQ(a.right, b.right);
}

TEST_F(DrawTextTest, ModifyStringWritesTheShortenedTextWithinTheBuffer) {
    // The caption fills indexes 0 to 38 and its terminator 39, so GUARD starts at 40, where it is
    // checked afterwards.
    WCHAR text[] = u"A long caption that cannot possibly fit\0GUARD";
    RECT r{0, 0, 80, 20};
    DrawTextExW(c.dc(), text, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING, nullptr);
    std::u16string shown(text);
    // Needed before the next line, where size() - 3 would wrap round for a shorter string.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), u"...");
    EXPECT_LE(ext(shown).cx, 80);
    EXPECT_EQ(std::u16string(text + 40), u"GUARD");

    // A counted string without a terminator is never written past its
    // count.
    char counted[] = "WWWWWWWWWWGUARD";
    r = RECT{0, 0, 30, 20};
    DrawTextExA(c.dc(), counted, 10, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING,
                nullptr);
    EXPECT_STREQ(counted + 10, "GUARD");
    // Shows that the buffer was in fact rewritten; otherwise the guard check would prove nothing.
    EXPECT_NE(std::string(counted, 10), "WWWWWWWWWW");
}

TEST_F(DrawTextTest, ClipsToTheRectangleUnlessNoClip) {
    const RECT box{10, 10, 40, 30};
    // The same text is drawn both ways; passing the box's right side in the second round shows
    // that clipping, not a short text, held it back in the first.
    for (UINT noclip : {0u, static_cast<UINT>(DT_NOCLIP)}) {
        c.clear();
        RECT r = box;
        DrawTextW(c.dc(), u"Wider than the box", -1, &r, DT_SINGLELINE | noclip);
        RECT ink = c.ink();
        if (noclip)
            EXPECT_GT(ink.right, box.right);
        else
            EXPECT_LE(ink.right, box.right);
    }
}

TEST_F(DrawTextTest, DrawTextExMarginsAndAnsi) {
    DRAWTEXTPARAMS p{};
    p.cbSize = sizeof p;
    // Margins count in average character widths, so 2 and 1 add three widths to the measured
    // rectangle below.
    p.iLeftMargin = 2;
    p.iRightMargin = 1;
    WCHAR text[] = u"Margins";
    RECT r{10, 10, 200, 40};
    DrawTextExW(c.dc(), text, -1, &r, DT_SINGLELINE, &p);
    ABC m{};
    GetCharABCWidthsW(c.dc(), 'M', 'M', &m);
    // abcA is the gap between the start of the "M" cell and its first ink.
    EXPECT_EQ(c.ink().left, 10 + 2 * tm.tmAveCharWidth + m.abcA);
    EXPECT_EQ(p.uiLengthDrawn, 7u);
    r = RECT{10, 10, 10, 10};
    DrawTextExW(c.dc(), text, -1, &r, DT_SINGLELINE | DT_CALCRECT, &p);
    EXPECT_EQ(r.right - r.left, ext(u"Margins").cx + 3 * tm.tmAveCharWidth);
    // Margins and tab lengths of any size are measured without overflow.
    DRAWTEXTPARAMS huge{sizeof huge, 0x7fffffff, 0x7fffffff, 0x7fffffff, 0};
    WCHAR tabbed[] = u"a\tb";
    r = RECT{0, 0, 100, 20};
    EXPECT_GT(DrawTextExW(c.dc(), tabbed, -1, &r, DT_EXPANDTABS, &huge), 0);
    // A size that does not match the structure makes the call fail with 0.
    p.cbSize = 3;
    EXPECT_EQ(DrawTextExW(c.dc(), text, -1, &r, DT_SINGLELINE, &p), 0);

    RECT a{0, 0, 0, 0};
    // The byte 0xE9 must be converted through the ANSI code page to U+00E9, so both widths agree.
    EXPECT_EQ(DrawTextA(c.dc(), "caf\xe9", -1, &a, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
    EXPECT_EQ(a.right, ext(u"caf\u00e9").cx);
    EXPECT_EQ(DrawTextW(c.dc(), u"x", 1, nullptr, 0), 0);
}

TEST_F(DrawTextTest, TabbedTextOutExpandsToItsStops) {
    const INT stops[] = {60, 120};
    SIZE b = ext(u"b");
    // The result packs the width in the low word and the height in the high word.
    DWORD e = GetTabbedTextExtentW(c.dc(), u"a\tb", 3, 2, stops);
    EXPECT_EQ(LOWORD(e), 60 + b.cx);
    EXPECT_EQ(HIWORD(e), tm.tmHeight);
    // A single stop repeats at its multiples, so two tabs after "a" reach 40 and then 80.
    const INT every = 40;
    e = GetTabbedTextExtentW(c.dc(), u"a\t\tb", 4, 1, &every);
    EXPECT_EQ(LOWORD(e), 80 + b.cx);
    e = GetTabbedTextExtentW(c.dc(), u"a\tb", 3, 0, nullptr);
    EXPECT_EQ(LOWORD(e), 8 * tm.tmAveCharWidth + b.cx);
    // A negative stop right-aligns the text after the tab on it; text too
    // wide for the room starts where the tab is.
    const INT right[] = {-60, 120};
    SIZE bb = ext(u"bb");
    e = GetTabbedTextExtentW(c.dc(), u"a\tbb\tb", 6, 2, right);
    EXPECT_EQ(LOWORD(e), 120 + b.cx); // "bb" ends at 60, "b" starts at 120
    e = GetTabbedTextExtentW(c.dc(), u"a\tbb", 4, 2, right);
    EXPECT_EQ(LOWORD(e), 60);
    const INT a_width = ext(u"a").cx;
    // The stop leaves one pixel after "a", too little for "bb", which therefore follows "a"
    // directly.
    const INT tight[] = {-(a_width + 1), 400};
    e = GetTabbedTextExtentW(c.dc(), u"a\tbb", 4, 2, tight);
    EXPECT_EQ(LOWORD(e), ext(u"a").cx + bb.cx);

    // Drawn, the tab itself leaves no ink; the origin shifts the stops.
    LONG drawn = TabbedTextOutW(c.dc(), 10, 10, u"\tI", 2, 1, &every, 0);
    // Stops count from the origin 0, not from the start at x = 10: the "I" lands at 40, and the
    // width is measured from 10.
    EXPECT_EQ(LOWORD(drawn), 40 + ext(u"I").cx - 10);
    RECT ink = c.ink();
    ABC abc{};
    GetCharABCWidthsW(c.dc(), 'I', 'I', &abc);
    EXPECT_EQ(ink.left, 40 + abc.abcA);

    // DrawText's tab length rides in bits 8-15 with DT_TABSTOP.
    c.clear();
    RECT r{10, 10, 200, 40};
    // A tab length of 4 replaces the usual 8, and DrawText counts it from the rectangle's left
    // side.
    DrawTextW(c.dc(), u"\tI", -1, &r, DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (4 << 8));
    EXPECT_EQ(c.ink().left, 10 + 4 * tm.tmAveCharWidth + abc.abcA);
}

} // namespace
} // namespace kestrel::gdi::test
