// DrawState: each kind of item, as it is, in one brush, embossed as disabled
// and dithered, read back from the canvas.
#include "platform/user/look/canvas.h"

#include <gtest/gtest.h>

#include <win32/winbase.h>
#include <win32/winerror.h>

#include <vector>

namespace kestrel::test {
namespace {

constexpr COLORREF kBack = RGB(1, 2, 3);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A w x h bitmap, white but for one black pixel at (px, py) (all black when
// px is negative).
HBITMAP picture(int w, int h, int px, int py) {
    std::vector<DWORD> bits(static_cast<std::size_t>(w * h), px < 0 ? 0u : 0x00ffffffu);
    if (px >= 0)
        bits[static_cast<std::size_t>(py * w + px)] = 0;
    return CreateBitmap(w, h, 1, 32, bits.data());
}

TEST(DrawState, BitmapsAsTheyAreInOneBrushEmbossedAndDithered) {
    HBITMAP dot = picture(3, 3, 0, 0);
    {
        Canvas c(8, 8, kBack);
        ASSERT_TRUE(DrawStateW(c.dc(), nullptr, nullptr, reinterpret_cast<LPARAM>(dot), 0, 2, 2, 0,
                               0, DST_BITMAP | DSS_NORMAL));
        EXPECT_EQ(c.at(2, 2), RGB(0, 0, 0));
        EXPECT_EQ(c.at(3, 2), kWhite); // the whole picture, at its natural size
        EXPECT_EQ(c.at(5, 5), kBack);
    }
    {
        Canvas c(8, 8, kBack);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        ASSERT_TRUE(DrawStateW(c.dc(), red, nullptr, reinterpret_cast<LPARAM>(dot), 0, 2, 2, 0, 0,
                               DST_BITMAP | DSS_MONO));
        EXPECT_EQ(c.at(2, 2), RGB(255, 0, 0)); // the ink in the brush
        EXPECT_EQ(c.at(3, 2), kBack);          // the rest left alone
        DeleteObject(red);
    }
    {
        Canvas c(8, 8, kBack);
        ASSERT_TRUE(DrawStateW(c.dc(), nullptr, nullptr, reinterpret_cast<LPARAM>(dot), 0, 2, 2, 0,
                               0, DST_BITMAP | DSS_DISABLED));
        EXPECT_EQ(c.at(2, 2), sys(COLOR_3DSHADOW));
        EXPECT_EQ(c.at(3, 3), sys(COLOR_3DHILIGHT)); // lit one pixel down and right
        EXPECT_EQ(c.at(4, 2), kBack);
    }
    {
        Canvas c(8, 8, kBack);
        HBITMAP solid = picture(4, 4, -1, -1);
        ASSERT_TRUE(DrawStateW(c.dc(), static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), nullptr,
                               reinterpret_cast<LPARAM>(solid), 0, 0, 0, 4, 4,
                               DST_BITMAP | DSS_UNION));
        int ink = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                ink += c.at(x, y) == RGB(0, 0, 0);
        EXPECT_EQ(ink, 8); // every other pixel
        EXPECT_NE(c.at(0, 0), c.at(1, 0));
        DeleteObject(solid);
    }
    DeleteObject(dot);
}

TEST(DrawState, TextIconsAndTheProgramsOwnDrawing) {
    Canvas c(60, 30, kWhite);
    SetTextColor(c.dc(), RGB(0, 0, 255));
    const char16_t* text = u"Wg";
    ASSERT_TRUE(DrawStateW(c.dc(), nullptr, nullptr, reinterpret_cast<LPARAM>(text), 0, 2, 2, 0, 0,
                           DST_TEXT));
    int blue = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            blue += c.at(x, y) == RGB(0, 0, 255);
    EXPECT_GT(blue, 10);
    EXPECT_EQ(c.at(0, 0), kWhite); // nothing before the place

    // The "A" form takes a count.
    ASSERT_TRUE(DrawStateA(c.dc(), nullptr, nullptr, reinterpret_cast<LPARAM>("&Ok and more"), 3,
                           30, 2, 0, 0, DST_PREFIXTEXT | DSS_DISABLED));

    static int seen_cx, seen_cy;
    auto fill = [](HDC dc, LPARAM, WPARAM, int cx, int cy) -> BOOL {
        seen_cx = cx;
        seen_cy = cy;
        RECT r{0, 0, cx, cy};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return TRUE;
    };
    Canvas d(10, 10, kWhite);
    ASSERT_TRUE(DrawStateW(d.dc(), nullptr, fill, 0, MAKEWPARAM(3, 2), 4, 5, 0, 0, DST_COMPLEX));
    EXPECT_EQ(seen_cx, 3); // the size from wData when none is given
    EXPECT_EQ(seen_cy, 2);
    EXPECT_EQ(d.at(4, 5), RGB(0, 0, 0)); // drawn at the place
    EXPECT_EQ(d.at(6, 6), RGB(0, 0, 0));
    EXPECT_EQ(d.at(7, 6), kWhite);
    EXPECT_EQ(d.at(3, 5), kWhite);

    HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
    Canvas e(40, 40, kBack);
    ASSERT_TRUE(DrawStateW(e.dc(), nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, 0, 0, 0, 0,
                           DST_ICON | DSS_MONO));
    EXPECT_FALSE(DrawStateW(e.dc(), nullptr, nullptr, 0, 0, 0, 0, 5, 5, 9));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

} // namespace
} // namespace kestrel::test
