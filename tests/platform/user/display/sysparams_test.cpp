/*
 * Checks the system metrics, colours, brushes and parameters that programs read through the Win32
 * calls. The metrics are derived from one shared screen size, which a test sets first and the
 * fixture resets afterwards. Colours are a fixed scheme that callers cannot change, and they reach
 * drawing code either as stock brushes or as small integers posing as brush handles. Refused calls
 * are checked for both their result and their last-error code.
 */
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/user/display/driver.h"
#include "platform/user/sysparams.h"

#include <gtest/gtest.h>

#include <win32/winbase.h>
#include <win32/winerror.h>

#include <cstring>

namespace kestrel::user {
namespace {

class SysParams : public ::testing::Test {
protected:
    // The screen size is shared by the whole process, so it is put back after each test; otherwise
    // 800x600 or 640x480 would carry over into later ones.
    void TearDown() override { set_screen_metrics(kDefaultScreen); }
};

TEST_F(SysParams, MetricsFollowTheScreen) {
    set_screen_metrics(SIZE{800, 600});
    // Several values build on others: the full-screen height is 600 less the 19 of a caption, 581,
    // and the maximised width is 800 plus a 4 pixel frame on both sides, 808. Indices that name no
    // metric, such as -1 and 12345, give 0.
    struct Case {
        int index, want;
    } cases[] = {
        {SM_CXSCREEN, 800},
        {SM_CYSCREEN, 600},
        {SM_CXFULLSCREEN, 800},
        {SM_CYFULLSCREEN, 581},
        {SM_CXMAXIMIZED, 808},
        {SM_CYMAXIMIZED, 608},
        {SM_CXVIRTUALSCREEN, 800},
        {SM_CXMAXTRACK, 812},
        {SM_CYCAPTION, 19},
        {SM_CXFRAME, 4},
        {SM_CXDLGFRAME, 3},
        {SM_CXBORDER, 1},
        {SM_CXEDGE, 2},
        {SM_CXVSCROLL, 16},
        {SM_CYHSCROLL, 16},
        {SM_CXICON, 32},
        {SM_CXSMICON, 16},
        {SM_CYMENU, 19},
        {SM_CXMIN, 112},
        {SM_CYMIN, 27},
        {SM_CXDOUBLECLK, 4},
        {SM_CMOUSEBUTTONS, 3},
        {SM_MOUSEWHEELPRESENT, 1},
        {SM_CYSMCAPTION, 16},
        {SM_SWAPBUTTON, 0},
        {SM_CMONITORS, 1},
        {-1, 0},
        {12345, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSystemMetrics(c.index), c.want) << "index " << c.index;
}

TEST_F(SysParams, ColoursAreTheFixedScheme) {
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(COLOR_DESKTOP), RGB(0, 128, 128));
    EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), RGB(0, 0, 128));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), RGB(0, 0, 0));
    // Index 25 is a gap inside the range, and the next two checks lie before and past its ends.
    // Zero is also the value of black, so a caller cannot tell a bad index from COLOR_3DDKSHADOW
    // by the result; GetSysColorBrush can, since it returns null for 25.
    EXPECT_EQ(GetSysColor(25), 0u);
    EXPECT_EQ(GetSysColor(-1), 0u);
    EXPECT_EQ(GetSysColor(COLOR_MENUBAR + 1), 0u);
    EXPECT_FALSE(SetSysColors(0, nullptr, nullptr));
}

TEST_F(SysParams, SysColorBrushesAreStockAndSurviveDeleteObject) {
    HBRUSH b = GetSysColorBrush(COLOR_BTNFACE);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), b); // one per colour
    EXPECT_NE(GetSysColorBrush(COLOR_WINDOW), b);
    // The brush is shared by everyone who asks for this colour, so deleting it must leave the
    // handle valid and its colour intact.
    DeleteObject(b);
    const gdi::Brush* brush = gdi::brush_from_handle(b);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->color, RGB(192, 192, 192));
    LOGBRUSH lb{};
    EXPECT_EQ(GetObjectW(b, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbColor, RGB(192, 192, 192));
    EXPECT_EQ(GetSysColorBrush(25), nullptr);
    EXPECT_EQ(GetSysColorBrush(99), nullptr);
}

TEST_F(SysParams, FillRectTakesAColourIndexPlusOne) {
    auto surface = gdi::Surface::create(4, 4, 32);
    HDC dc = gdi::create_surface_dc(surface, POINT{0, 0}, std::nullopt);
    RECT r{0, 0, 4, 4};
    // Adding one keeps colour index 0 from turning into a null handle. FillRect has to recognise
    // such a small number and take the index back out of it before treating the value as a real
    // brush.
    EXPECT_TRUE(FillRect(dc, &r, reinterpret_cast<HBRUSH>(COLOR_ACTIVECAPTION + 1)));
    EXPECT_EQ(gdi::pixel_to_colorref(surface->pixel(2, 2)), RGB(0, 0, 128));
    gdi::destroy_dc(dc);
}

TEST_F(SysParams, WorkAreaIsTheScreen) {
    set_screen_metrics(SIZE{640, 480});
    // Filled with ones so that the zeros expected in left and top prove the call wrote them.
    RECT r{1, 1, 1, 1};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 640);
    EXPECT_EQ(r.bottom, 480);
}

TEST_F(SysParams, NonClientMetricsInBothSizesAndBothCharacterSets) {
    NONCLIENTMETRICSW w{};
    w.cbSize = sizeof w;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof w, &w, 0));
    // One less than the 19 that SM_CYCAPTION reports; the menu height below differs from SM_CYMENU
    // in the same way.
    EXPECT_EQ(w.iCaptionHeight, 18);
    EXPECT_EQ(w.iScrollWidth, 16);
    EXPECT_EQ(w.iMenuHeight, 18);
    EXPECT_EQ(w.lfCaptionFont.lfWeight, FW_BOLD);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(w.lfMessageFont.lfFaceName)),
              u"MS Sans Serif");

    // The older, smaller structure: filled up to its size and no further.
    struct {
        NONCLIENTMETRICSA m;
        char guard[8];
    } a;
    // The fill pattern makes any int that was not written read as 0x5a5a5a5a, which is what the
    // last check of this block looks for.
    std::memset(&a, 0x5a, sizeof a);
    // Leaves out the final int, iPaddedBorderWidth, so the call must accept this shorter size as
    // well as the full one.
    a.m.cbSize = sizeof(NONCLIENTMETRICSA) - sizeof(int);
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, a.m.cbSize, &a.m, 0));
    EXPECT_EQ(a.m.iCaptionHeight, 18);
    EXPECT_STREQ(a.m.lfCaptionFont.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(a.m.iPaddedBorderWidth, 0x5a5a5a5a);

    NONCLIENTMETRICSW bad{};
    bad.cbSize = 12;
    // Cleared first so that an error left by an earlier call cannot satisfy the check. A size of
    // 12 matches neither form of the structure.
    SetLastError(0);
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 12, &bad, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 0, nullptr, 0));
}

TEST_F(SysParams, OtherParametersAndRefusals) {
    UINT lines = 0;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    EXPECT_EQ(lines, 3u);
    BOOL gradient = FALSE;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETGRADIENTCAPTIONS, 0, &gradient, 0));
    EXPECT_TRUE(gradient);
    LOGFONTA lf{};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof lf, &lf, 0));
    EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");

    RECT r{0, 0, 10, 10};
    SetLastError(0);
    // A known action that would change the setting is refused with access denied, while the
    // unknown action below gives invalid parameter, so callers can tell the two apart.
    EXPECT_FALSE(SystemParametersInfoW(SPI_SETWORKAREA, 0, &r, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    SetLastError(0);
    EXPECT_FALSE(SystemParametersInfoW(0xBEEF, 0, &r, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

} // namespace
} // namespace kestrel::user
