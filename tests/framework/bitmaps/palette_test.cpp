// Palette bitmaps: drawing through a mask without touching the caller's
// bitmap, and the registry forgetting what was freed.
#include "framework/bitmaps/canvas.h"
#include "source/state.h"
#include "source/winapi/bitmap_state.h"
#include "source/winapi/bitmaps.h"
#include "source/winapi/dib.h"
#include "source/winapi/palette.h"
#include "source/winapi/resources.h"

#include <gtest/gtest.h>

namespace kestrel::testing {
namespace {

// Draws bitmaps with pal_bmp_draw and checks the pixels, then follows the shared bitmap state as
// bitmaps, palettes and resource DLLs enter and leave it. A bitmap has to be registered with
// pal_bmp_new before set_fore_bmp can find it, and pal_bmp_free takes it out again. The checks on
// record counts assume a fresh state, which the reset around a test provides.
class PalBmp : public ::testing::Test {
protected:
    void SetUp() override { reset_framework(); }
    void TearDown() override { reset_framework(); }
};

TEST_F(PalBmp, TransparentDrawShowsThePaneAndLeavesTheBitmapAlone) {
    const COLORREF key = RGB(255, 0, 255), ink = RGB(10, 20, 30), pane = RGB(0, 0, 160);
    HBITMAP bm = make_bitmap(4, 4, [=](int x, int) { return x == 0 ? key : ink; });
    Canvas c(10, 10);
    // Top 1 comes before left 2, and zero width and height draw at the bitmap's own size. The key
    // column is painted in the pane colour, not skipped, or the white canvas would show at (2, 1).
    pal_bmp_draw(c.dc(), 1, 2, bm, nullptr, 0, 0, 0, true, pane);
    EXPECT_EQ(c.at(2, 1), pane);
    EXPECT_EQ(c.at(3, 1), ink);
    EXPECT_EQ(c.at(6, 1), RGB(255, 255, 255));
    EXPECT_EQ(pixel_of(bm, 0, 0), key); // the caller's bitmap is unchanged

    // A corner already in the pane colour draws the bitmap as it is.
    HBITMAP panel = make_bitmap(4, 4, [=](int x, int) { return x == 0 ? pane : ink; });
    Canvas p(10, 10);
    pal_bmp_draw(p.dc(), 0, 0, panel, nullptr, 0, 0, 0, true, pane);
    EXPECT_EQ(p.at(0, 0), pane);
    EXPECT_EQ(p.at(1, 0), ink);

    // Scaled draws stretch and ignore the transparency.
    Canvas s(10, 10);
    pal_bmp_draw(s.dc(), 0, 0, bm, nullptr, 8, 8, 0, true, pane);
    EXPECT_EQ(s.at(0, 0), key);
    EXPECT_EQ(s.at(7, 7), ink);
    DeleteObject(bm);
    DeleteObject(panel);
}

TEST_F(PalBmp, RegistryForgetsFreedBitmapsAndTheirForeground) {
    auto& st = bitmap_state();
    // An invented handle: registering with a window is what makes the bitmap the foreground one,
    // unlike the null window in the growth test.
    const auto wnd = reinterpret_cast<HWND>(std::intptr_t{0x4242});
    HBITMAP bm = make_bitmap(2, 2, [](int, int) { return RGB(1, 1, 1); });
    const std::vector<RGBQUAD> table(20, RGBQUAD{1, 2, 3, 0});
    HPALETTE pal = palette_from_colors(table);
    ASSERT_TRUE(pal);

    pal_bmp_new(wnd, bm, pal);
    EXPECT_EQ(st.records.size(), 8u); // the first empty record was used
    // The foreground counts from 1, so 1 is the first record and 0, seen after the free, means
    // none.
    EXPECT_EQ(st.foreground, 1u);
    auto fore = set_fore_bmp(bm, pal);
    ASSERT_TRUE(fore.has_result);
    EXPECT_EQ(fore.pair.bitmap, bm);
    EXPECT_EQ(fore.pair.palette, pal);

    // The same bitmap again overwrites its record.
    pal_bmp_new(nullptr, bm, pal);
    EXPECT_EQ(std::count_if(st.records.begin(), st.records.end(),
                            [&](const PaletteRecord& r) { return r.bitmap == bm; }),
              1);

    pal_bmp_free(bm, pal);
    EXPECT_EQ(st.foreground, 0u);
    EXPECT_TRUE(std::none_of(st.records.begin(), st.records.end(),
                             [&](const PaletteRecord& r) { return r.bitmap == bm; }));
    EXPECT_FALSE(set_fore_bmp(bm, pal).has_result);
    EXPECT_EQ(qry_new_pal_event(), 0); // nothing left to realise
    EXPECT_TRUE(st.palette_aware);
    // The flag is read before and after this call because the event itself clears it.
    EXPECT_EQ(pal_chg_event(nullptr), 0);
    EXPECT_FALSE(st.palette_aware); // another program changed the palette
}

TEST_F(PalBmp, RegistryGrowsPastItsEightRecords) {
    std::vector<HBITMAP> bms;
    for (int i = 0; i < 10; ++i) {
        bms.push_back(make_bitmap(1, 1, [](int, int) { return RGB(0, 0, 0); }));
        pal_bmp_new(nullptr, bms.back(), nullptr);
    }
    // Eight bitmaps fill the records the list starts with, and the ninth and tenth are appended.
    EXPECT_EQ(bitmap_state().records.size(), 10u);
    EXPECT_EQ(bitmap_state().foreground, 0u); // no window: never foreground
    for (HBITMAP b : bms)
        pal_bmp_free(b, nullptr);
}

TEST_F(PalBmp, ResourceModuleLoadsEachDllOnceAndFallsBackToTheApplication) {
    EXPECT_EQ(get_resources(), GetModuleHandleA(nullptr));
    HMODULE first = set_resources(std::string_view("GDI32.DLL"));
    ASSERT_TRUE(first);
    EXPECT_EQ(set_resources(std::string_view("gdi32.dll")), first); // atoms ignore case
    EXPECT_EQ(bitmap_state().dlls.size(), 1u);
    EXPECT_EQ(get_resources(), first);
    // A failed load does more than return null: it also drops the earlier choice of GDI32, so the
    // next query gives the application's module.
    EXPECT_EQ(set_resources(std::string_view("NO-SUCH-LIBRARY.DLL")), nullptr);
    EXPECT_EQ(get_resources(), GetModuleHandleA(nullptr));
    // The module is chosen again, this time by handle, so that the last check sees free_resources
    // clear a real choice.
    set_resources(first);
    free_resources();
    EXPECT_TRUE(bitmap_state().dlls.empty());
    EXPECT_EQ(get_resources(), GetModuleHandleA(nullptr));
}

} // namespace
} // namespace kestrel::testing
