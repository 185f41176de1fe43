// The primitives that read what windows show: captures of the area behind
// a control, the parent's picture copied under it, and the disabled emboss.
#include "framework/bitmaps/canvas.h"
#include "source/state.h"
#include "source/winapi/bitmaps.h"
#include "source/winapi/draw.h"
#include "source/winapi/resources.h"

#include <win32/winuser_sys.h>

#include <gtest/gtest.h>

namespace kestrel::testing {
namespace {

// The three channels differ, so a capture that swapped red and blue would not compare equal.
const COLORREF kBack = RGB(0, 160, 80);

// A parent painted in kBack by its class brush, with a 20 x 10 child at
// (30, 20) of its client area.
class Windows : public ::testing::Test {
protected:
    void SetUp() override {
        reset_framework();
        brush_ = CreateSolidBrush(kBack);
        WNDCLASSA wc{};
        // DefWindowProcA erases with the class brush, which is how the parent gets its colour
        // without any paint code. The child's class below has no brush, so its default erase
        // paints nothing over its area.
        wc.lpfnWndProc = DefWindowProcA;
        wc.hbrBackground = brush_;
        wc.lpszClassName = "FWBITMAPSPARENT";
        RegisterClassA(&wc);
        WNDCLASSA cc{};
        cc.lpfnWndProc = DefWindowProcA;
        cc.lpszClassName = "FWBITMAPSCHILD";
        RegisterClassA(&cc);
        // A popup without border or caption has a client area equal to the window, 120 x 80, so
        // child positions need no frame offset.
        parent_ = CreateWindowExA(0, "FWBITMAPSPARENT", "", WS_POPUP | WS_VISIBLE, 5, 5, 120, 80,
                                  nullptr, nullptr, nullptr, nullptr);
        child_ = CreateWindowExA(0, "FWBITMAPSCHILD", "", WS_CHILD | WS_VISIBLE, 30, 20, 20, 10,
                                 parent_, nullptr, nullptr, nullptr);
        // Paints the parent at once, as the tests run no message loop before they read its pixels.
        UpdateWindow(parent_);
    }
    void TearDown() override {
        // Destroying the parent destroys the child too. Both must be gone first, because a class
        // with live windows cannot be unregistered.
        DestroyWindow(parent_);
        UnregisterClassA("FWBITMAPSPARENT", nullptr);
        UnregisterClassA("FWBITMAPSCHILD", nullptr);
        DeleteObject(brush_);
        reset_framework();
    }
    HBRUSH brush_ = nullptr;
    HWND parent_ = nullptr;
    HWND child_ = nullptr;
};

TEST_F(Windows, CapturesCopyTheParentUnderTheControl) {
    ASSERT_TRUE(parent_ && child_);
    HDC screen = GetDC(nullptr);
    HBITMAP cap = parent_capture(child_, screen);
    ASSERT_TRUE(cap);
    EXPECT_EQ(bmp_width(cap), 20);
    EXPECT_EQ(bmp_height(cap), 10);
    EXPECT_EQ(pixel_of(cap, 0, 0), kBack);
    // (19, 9) is the last pixel of a 20 x 10 bitmap, so a copy that is a row or column short shows
    // up here.
    EXPECT_EQ(pixel_of(cap, 19, 9), kBack);
    // The list was emptied by the fixture, so a single entry means the capture registered its
    // result and left no helper object behind.
    ASSERT_EQ(resource_state().entries.size(), 1u);
    EXPECT_EQ(resource_state().entries[0].kind, "BMP -> ParentCapture");
    delete_object(cap);

    HBITMAP area = make_bk_bmp_ex(parent_, 2, 3, 8, 6);
    ASSERT_TRUE(area);
    EXPECT_EQ(bmp_width(area), 8);
    EXPECT_EQ(pixel_of(area, 7, 5), kBack);
    delete_object(area);
    // A zero width yields no bitmap at all.
    EXPECT_EQ(make_bk_bmp_ex(parent_, 0, 0, 0, 6), nullptr);
    HBRUSH brush = make_bk_brush(parent_, 0, 0, 8, 8);
    EXPECT_TRUE(brush);
    EXPECT_EQ(resource_state().entries.back().kind, "BRUSH -> MakeBkBrush");
    delete_object(brush);
    ReleaseDC(nullptr, screen);

    // The canvas starts in a colour that is not the parent's, so the corners match only if the
    // picture was really copied.
    Canvas under(20, 10, RGB(1, 2, 3));
    parent_image(child_, under.dc());
    EXPECT_EQ(under.at(0, 0), kBack);
    EXPECT_EQ(under.at(19, 9), kBack);
}

TEST_F(Windows, DisabledEmbossShadowsInkAndLightsItsLowerRightEdge) {
    // A 20 x 10 client area: face colour with one black pixel at (5, 4).
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    Canvas c(20, 10, face);
    SetPixel(c.dc(), 5, 4, RGB(0, 0, 0));
    btn_disable(child_, c.dc());
    // The ink pixel itself turns to the shadow colour, and its highlight lands one pixel right and
    // down, at (6, 5). A point away from both stays in the face colour.
    EXPECT_EQ(c.at(5, 4), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(c.at(6, 5), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(c.at(10, 5), face);
}

TEST_F(Windows, WithoutThemesTheHelpersKeepToTheClassicLook) {
    EXPECT_FALSE(is_app_themed());
    Canvas c(20, 10, RGB(9, 9, 9));
    draw_parent_back(child_, c.dc());
    // The untouched fill shows that draw_parent_back paints nothing when themes are off.
    EXPECT_EQ(c.at(3, 3), RGB(9, 9, 9));
    // Group boxes (style 7) get the white brush, everything else none.
    EXPECT_EQ(draw_themed(child_, c.dc()), GetStockObject(NULL_BRUSH));
    // The child's class is not a button, so the choice of brush depends on the style bits alone.
    SetWindowLongA(child_, GWL_STYLE, WS_CHILD | WS_VISIBLE | 7);
    EXPECT_EQ(draw_themed(child_, c.dc()), GetStockObject(WHITE_BRUSH));
}

} // namespace
} // namespace kestrel::testing
