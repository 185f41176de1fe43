/*
 * Checks font objects as handles: what the stock fonts contain, how a logical font survives
 * creation and reading back in ANSI and Unicode form, and which handles are refused. Most tests
 * create a font, read it back through GetObject and compare fields. The last one draws on a
 * Canvas, to show that a selected font outlives its deletion.
 */
#include "platform/gdi/text/font.h"

#include "canvas.h"

#include <win32/winerror.h>

#include <gtest/gtest.h>

#include <cstring>

namespace kestrel::gdi::test {
namespace {

TEST(FontObject, StockFontsAnswerTheirLogicalFonts) {
    struct Case {
        int index;
        const char* face;
        LONG height;
        BYTE charset;
    };
    // Negative heights ask for a character height and positive ones for a cell height, and the
    // sign must come back as it was stored.
    const Case cases[] = {
        {OEM_FIXED_FONT, "Terminal", 12, OEM_CHARSET},
        {ANSI_FIXED_FONT, "Courier", 12, ANSI_CHARSET},
        {ANSI_VAR_FONT, "MS Sans Serif", 12, ANSI_CHARSET},
        {SYSTEM_FONT, "System", 16, ANSI_CHARSET},
        {DEVICE_DEFAULT_FONT, "System", 16, ANSI_CHARSET},
        {SYSTEM_FIXED_FONT, "Fixedsys", 15, ANSI_CHARSET},
        {DEFAULT_GUI_FONT, "MS Shell Dlg", -11, ANSI_CHARSET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        HGDIOBJ h = GetStockObject(c.index);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(GetObjectType(h), static_cast<DWORD>(OBJ_FONT));
        LOGFONTA lf{};
        // GetObject answers the number of bytes it stored, so equality means the whole structure
        // was filled.
        ASSERT_EQ(GetObjectA(h, sizeof lf, &lf), static_cast<int>(sizeof lf));
        EXPECT_STREQ(lf.lfFaceName, c.face);
        EXPECT_EQ(lf.lfHeight, c.height);
        EXPECT_EQ(lf.lfCharSet, c.charset);
        // Deleting a stock object succeeds and leaves it alive.
        EXPECT_TRUE(DeleteObject(h));
        EXPECT_EQ(GetObjectType(h), static_cast<DWORD>(OBJ_FONT));
    }
    // A valid stock index of another kind is no font.
    EXPECT_EQ(stock_font(WHITE_BRUSH), nullptr);
}

TEST(FontObject, KeepsAllFourteenFieldsAndConvertsTheFaceName) {
    // The face name is read as code page 1252 although the font asks for the Greek character set:
    // 0xE9 becomes U+00E9 and 0x80 the euro sign.
    HFONT h =
        CreateFontA(-13, 7, 450, 450, FW_SEMIBOLD, TRUE, TRUE, TRUE, GREEK_CHARSET, OUT_TT_PRECIS,
                    CLIP_LH_ANGLES, ANTIALIASED_QUALITY, FIXED_PITCH | FF_MODERN, "Caf\xe9 \x80");
    ASSERT_NE(h, nullptr);
    LOGFONTW w{};
    ASSERT_EQ(GetObjectW(h, sizeof w, &w), static_cast<int>(sizeof w));
    EXPECT_EQ(w.lfHeight, -13);
    EXPECT_EQ(w.lfWidth, 7);
    EXPECT_EQ(w.lfEscapement, 450);
    EXPECT_EQ(w.lfOrientation, 450);
    EXPECT_EQ(w.lfWeight, FW_SEMIBOLD);
    EXPECT_EQ(w.lfItalic, 1);
    EXPECT_EQ(w.lfUnderline, 1);
    EXPECT_EQ(w.lfStrikeOut, 1);
    EXPECT_EQ(w.lfCharSet, GREEK_CHARSET);
    EXPECT_EQ(w.lfOutPrecision, OUT_TT_PRECIS);
    EXPECT_EQ(w.lfClipPrecision, CLIP_LH_ANGLES);
    EXPECT_EQ(w.lfQuality, ANTIALIASED_QUALITY);
    EXPECT_EQ(w.lfPitchAndFamily, FIXED_PITCH | FF_MODERN);
    EXPECT_EQ(std::u16string(w.lfFaceName), u"Caf\u00e9 \u20ac");

    LOGFONTA a{};
    ASSERT_EQ(GetObjectA(h, sizeof a, &a), static_cast<int>(sizeof a));
    EXPECT_STREQ(a.lfFaceName, "Caf\xe9 \x80");

    // No buffer: the size; a short buffer: only what fits.
    EXPECT_EQ(GetObjectW(h, 0, nullptr), static_cast<int>(sizeof(LOGFONTW)));
    LONG height_only = 0;
    // Four bytes hold just lfHeight, the structure's first field.
    EXPECT_EQ(GetObjectA(h, sizeof height_only, &height_only), static_cast<int>(sizeof(LONG)));
    EXPECT_EQ(height_only, -13);
    EXPECT_TRUE(DeleteObject(h));
}

TEST(FontObject, OverlongFaceNamesAreCutAndTerminated) {
    LOGFONTW lf{};
    // Fills all 32 units and leaves no terminator, so the stored name must be cut to 31 to make
    // room for one.
    for (char16_t& c : lf.lfFaceName)
        c = u'x';
    HFONT h = CreateFontIndirectW(&lf);
    ASSERT_NE(h, nullptr);
    LOGFONTW back{};
    GetObjectW(h, sizeof back, &back);
    EXPECT_EQ(std::u16string(back.lfFaceName).size(), static_cast<std::size_t>(LF_FACESIZE - 1));
    DeleteObject(h);
    EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
}

TEST(FontObject, StaleForeignAndGarbageHandlesFail) {
    HFONT h = CreateFontW(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    ASSERT_TRUE(delete_font(h));
    // The first delete made the handle stale; deleting or looking it up again must fail, not reach
    // freed data.
    EXPECT_FALSE(delete_font(h));
    EXPECT_EQ(font_from_handle(h), nullptr);
    LOGFONTW lf{};
    EXPECT_EQ(get_font_object(h, sizeof lf, &lf, true), 0);
    // A live handle of the wrong kind is refused just like the invented values below.
    EXPECT_EQ(font_from_handle(reinterpret_cast<HFONT>(GetStockObject(WHITE_BRUSH))), nullptr);
    EXPECT_EQ(font_from_handle(reinterpret_cast<HFONT>(std::uintptr_t{12345})), nullptr);
    EXPECT_EQ(font_from_handle(reinterpret_cast<HFONT>(~std::uintptr_t{0})), nullptr);
}

TEST(FontObject, AFontDeletedWhileSelectedStillDrawsUntilDeselected) {
    Canvas c(80, 30);
    HFONT f = CreateFontW(-20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    HGDIOBJ old = SelectObject(c.dc(), f);
    // The DC still holds the font here, so the drawing below must work with it.
    DeleteObject(f);
    EXPECT_TRUE(TextOutW(c.dc(), 2, 2, u"Wg", 2));
    EXPECT_GT(c.count(kBlack), 0);
    // This canvas never had use_font called, so its destructor would not put the old font back;
    // the test has to.
    SelectObject(c.dc(), old);
    // The result is not checked, so the test holds whether or not the first call already freed the
    // handle.
    DeleteObject(f);
}

} // namespace
} // namespace kestrel::gdi::test
