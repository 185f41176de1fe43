// The owner-drawn menu painters, read back from a memory surface: both
// looks against their committed pictures, and the points that say what
// each state looks like.
#include "tests/framework/bitmaps/canvas.h"
#include "tests/framework/menu/menu_fixture.h"

#include "source/function/pulldown.h"
#include "source/winapi/menu_draw.h"
#include "support/expected_picture.h"

#include <win32/wingdi.h>

#include <gtest/gtest.h>

namespace kestrel::menu_test {
namespace {

constexpr int kWidth = 180, kRow = 22;

// The canvas against tests/data/menu/<name>.
void expect_picture(const testing::Canvas& canvas, const char* name) {
    auto shot = gdi::Surface::create(canvas.width(), canvas.height(), 32);
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const COLORREF c = canvas.at(x, y);
            shot->set_pixel(
                x, y, 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
        }
    EXPECT_TRUE(test::matches_picture(*shot, std::string("menu/") + name));
}

class MenuDraw : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        menu_ = CreatePopupMenu();
        AppendMenuA(menu_, MF_OWNERDRAW, 1, reinterpret_cast<LPCSTR>(1));
        AppendMenuA(menu_, MF_SEPARATOR | MF_OWNERDRAW, 2, reinterpret_cast<LPCSTR>(2));
        bar_ = CreateMenu();
        AppendMenuA(bar_, MF_OWNERDRAW, 3, reinterpret_cast<LPCSTR>(3));
        AppendMenuA(bar_, MF_OWNERDRAW, 4, reinterpret_cast<LPCSTR>(4));
        // A 12 x 12 picture: red with a white corner, which is transparent.
        HDC screen = GetDC(nullptr);
        bitmap_ = CreateCompatibleBitmap(screen, 12, 12);
        ReleaseDC(nullptr, screen);
        testing::Canvas paint(1, 1);
        HDC mem = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(mem, bitmap_);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        RECT all{0, 0, 12, 12};
        FillRect(mem, &all, red);
        DeleteObject(red);
        SetPixel(mem, 0, 0, RGB(255, 255, 255));
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    void TearDown() override {
        DestroyMenu(menu_);
        DestroyMenu(bar_);
        DeleteObject(bitmap_);
        MenuTest::TearDown();
    }

    // The draw structure of row `row` of the canvas.
    DRAWITEMSTRUCT item(const testing::Canvas& c, int row, UINT id, UINT state,
                        HMENU holder = nullptr) const {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_MENU;
        dis.itemID = id;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = state;
        dis.hwndItem = reinterpret_cast<HWND>(holder ? holder : menu_);
        dis.hDC = c.dc();
        dis.rcItem = RECT{0, row * kRow, kWidth, (row + 1) * kRow};
        return dis;
    }
    Value draw(const char* native, const DRAWITEMSTRUCT& dis, const char* text,
               HBITMAP bitmap = nullptr, HMENU bar = nullptr) {
        return call(native,
                    {Value(static_cast<long long>(reinterpret_cast<std::intptr_t>(&dis))), text,
                     handle_value(bar), handle_value(bitmap), handle_value(window_->hwnd())});
    }

    HMENU menu_ = nullptr, bar_ = nullptr;
    HBITMAP bitmap_ = nullptr;
};

TEST_F(MenuDraw, ClassicLookInEachState) {
    testing::Canvas c(kWidth, 5 * kRow);
    SetBkMode(c.dc(), TRANSPARENT);
    EXPECT_TRUE(draw("MENUDRAWITEM", item(c, 0, 1, 0), "&Open\tCtrl+O").logical());
    draw("MENUDRAWITEM", item(c, 1, 1, ODS_SELECTED), "&Open\tCtrl+O");
    // The menu sets the colours of each item it asks for; so does the test.
    SetTextColor(c.dc(), GetSysColor(COLOR_MENUTEXT));
    SetBkColor(c.dc(), GetSysColor(COLOR_MENU));
    draw("MENUDRAWITEM", item(c, 2, 1, ODS_CHECKED), "Checked");
    draw("MENUDRAWITEM", item(c, 3, 1, ODS_GRAYED), "Grayed");
    draw("MENUDRAWITEM", item(c, 4, 1, ODS_CHECKED), "Picture", bitmap_);

    const COLORREF menu = GetSysColor(COLOR_MENU), high = GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_EQ(c.at(kWidth - 2, 2), menu);
    EXPECT_EQ(c.at(kWidth - 2, kRow + 2), high) << "selected from left + 19";
    EXPECT_EQ(c.at(18, kRow + 2), high) << "the column box widened by 2";
    // A checked picture that is not selected shows over the dither.
    const int y = 4 * kRow + 1;
    EXPECT_EQ(c.at(5, y + 5), RGB(255, 0, 0));
    EXPECT_NE(c.at(1, y), c.at(2, y)) << "the checkerboard under the transparent corner";
    // The grayed text is embossed: highlight and shadow, no black.
    bool black = false;
    for (int yy = 3 * kRow; yy < 4 * kRow; ++yy)
        for (int x = 21; x < kWidth; ++x)
            black |= c.at(x, yy) == RGB(0, 0, 0);
    EXPECT_FALSE(black);
    expect_picture(c, "classic.png");
}

TEST_F(MenuDraw, TheClassicColumnFollowsTheItemsLeftEdge) {
    // An item in a second column starts far from x = 0: its box is 17
    // pixels into the item, not at column 17 of the surface.
    testing::Canvas c(2 * kWidth, kRow);
    DRAWITEMSTRUCT dis = item(c, 0, 1, ODS_SELECTED);
    dis.rcItem.left = kWidth;
    dis.rcItem.right = 2 * kWidth;
    draw("MENUDRAWITEM", dis, "Second column");
    const COLORREF high = GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_EQ(c.at(kWidth + 5, 5), high);
    EXPECT_EQ(c.at(5, 5), RGB(255, 255, 255)) << "nothing painted left of the item";
}

TEST_F(MenuDraw, GradientLookInEachState) {
    testing::Canvas c(kWidth, 6 * kRow);
    EXPECT_TRUE(draw("MENUDRAW2007", item(c, 0, 1, 0), "&Open\tCtrl+O").logical());
    draw("MENUDRAW2007", item(c, 1, 1, ODS_SELECTED), "&Open\tCtrl+O");
    draw("MENUDRAW2007", item(c, 2, 2, 0), "");
    draw("MENUDRAW2007", item(c, 3, 1, ODS_CHECKED), "Checked");
    draw("MENUDRAW2007", item(c, 4, 1, 0), "Picture", bitmap_);
    draw("MENUDRAW2007", item(c, 5, 3, 0, bar_), "&File", nullptr, bar_);

    EXPECT_EQ(c.at(3, 3), RGB(233, 238, 238)) << "the icon stripe";
    EXPECT_EQ(c.at(24, 3), RGB(197, 197, 197));
    EXPECT_EQ(c.at(kWidth - 2, 3), RGB(250, 250, 250));
    EXPECT_EQ(c.at(0, kRow), RGB(221, 207, 155)) << "the selection's outline";
    // The selection's upper gradient runs from near white towards amber.
    EXPECT_EQ(GetRValue(c.at(5, kRow + 1)), 255);
    EXPECT_GT(GetBValue(c.at(5, kRow + 1)), GetBValue(c.at(5, kRow + 9)));
    // The separator: a grey line 5 pixels down, from 33 pixels in.
    EXPECT_EQ(c.at(40, 2 * kRow + 5), RGB(197, 197, 197));
    EXPECT_EQ(c.at(30, 2 * kRow + 5), RGB(250, 250, 250));
    EXPECT_EQ(c.at(5, 3 * kRow + 10), RGB(255, 227, 149)) << "the check box";
    EXPECT_EQ(c.at(8, 4 * kRow + 6), RGB(255, 0, 0)) << "the picture at left + 4";
    EXPECT_EQ(c.at(3, 5 * kRow), RGB(254, 254, 255)) << "the bar's gradient";
    EXPECT_EQ(c.at(3, 6 * kRow - 1), RGB(182, 188, 204));
    expect_picture(c, "gradient.png");
}

TEST_F(MenuDraw, TheLastBarItemPaintsTheRestOfTheBar) {
    // Decided by the item's place in the bar, not by what the screen shows.
    RECT client{};
    GetClientRect(window_->hwnd(), &client);
    testing::Canvas c(client.right + 20, kRow + 1);
    DRAWITEMSTRUCT first = item(c, 0, 3, 0, bar_);
    first.rcItem.right = 40;
    draw("MENUDRAW2007", first, "A", nullptr, bar_);
    EXPECT_EQ(c.at(60, 1), RGB(255, 255, 255)) << "the first item stops at its own edge";
    DRAWITEMSTRUCT last = item(c, 0, 4, 0, bar_);
    last.rcItem.left = 40;
    last.rcItem.right = 80;
    draw("MENUDRAW2007", last, "B", nullptr, bar_);
    EXPECT_EQ(c.at(client.right + 2, 0), RGB(254, 254, 255)) << "painted on past the client edge";
    EXPECT_EQ(c.at(client.right + 12, 0), RGB(255, 255, 255));
}

TEST_F(MenuDraw, FocusAndUnknownRequestsPaintNothing) {
    testing::Canvas c(kWidth, kRow, RGB(1, 2, 3));
    for (const char* native : {"MENUDRAWITEM", "MENUDRAW2007"}) {
        DRAWITEMSTRUCT dis = item(c, 0, 1, ODS_SELECTED);
        dis.itemAction = ODA_FOCUS;
        EXPECT_EQ(window_test::text_of(draw(native, dis, "x")), ".F.") << native;
        dis.itemAction = 8;
        EXPECT_TRUE(draw(native, dis, "x").is_nil()) << native;
    }
    EXPECT_EQ(c.at(kWidth / 2, kRow / 2), RGB(1, 2, 3));
}

TEST_F(MenuDraw, MeasuringAndTheStructureReaders) {
    MEASUREITEMSTRUCT mis{ODT_MENU, 0, 2, 0, 0, reinterpret_cast<ULONG_PTR>(menu_)};
    const Value pm = Value(static_cast<long long>(reinterpret_cast<std::intptr_t>(&mis)));
    EXPECT_TRUE(call("ISMISEPARATOR", {pm}).logical());
    EXPECT_EQ(call("MENUMEASUREITEM", {pm, {}, true}).as_int(), 10);
    EXPECT_EQ(mis.itemWidth, 0u);
    EXPECT_EQ(call("MENUMEASUREITEM", {pm, 50, false}).as_int(), GetSystemMetrics(SM_CYMENU));
    EXPECT_EQ(mis.itemWidth, 50u);
    // Item data that is no menu (a framework item's id) is no separator.
    mis.itemData = 20001;
    EXPECT_FALSE(call("ISMISEPARATOR", {pm}).logical());
    EXPECT_EQ(call("GETMEAITEM", {pm}).as_int(), 2);

    testing::Canvas c(kWidth, kRow);
    const DRAWITEMSTRUCT dis = item(c, 0, 2, 0);
    const Value pd = Value(static_cast<long long>(reinterpret_cast<std::intptr_t>(&dis)));
    EXPECT_TRUE(call("ISMENUITEM", {pd}).logical());
    EXPECT_TRUE(call("ISSEPARATOR", {pd}).logical());
    EXPECT_EQ(call("GETDRAWITEM", {pd}).as_int(), 2);
    EXPECT_EQ(value_handle<HMENU>(call("GETDRAWMENU", {pd})), menu_);

    // A long prompt is measured wide enough for its text and shortcut.
    const std::string long_prompt = "A &rather long prompt that 0.9 of would clip\tCtrl+Shift+F12";
    EXPECT_GT(menu_item_width(long_prompt, true), menu_item_width("A rather long prompt", true));
}

TEST_F(MenuDraw, MItems2007MakesEveryItemOwnerDrawnWithItsMenuAsData) {
    HMENU m = CreatePopupMenu();
    AppendMenuA(m, MF_STRING, 7, "&Plain");
    AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
    EXPECT_EQ(call("MITEMS2007", {handle_value(m)}).as_int(), 2);
    for (UINT pos : {0u, 1u}) {
        const MENUITEMINFOA info = item_info(m, pos);
        EXPECT_TRUE(info.fType & MFT_OWNERDRAW);
        EXPECT_EQ(info.dwItemData, reinterpret_cast<ULONG_PTR>(m));
    }
    DestroyMenu(m);
}

} // namespace
} // namespace kestrel::menu_test

namespace kestrel::menu_test {
namespace {

// A bar built in the gradient look, shown by a window: its items are
// owner-drawn, the window measures and paints them, and the last one
// paints the bar on to its end.
TEST_F(MenuTest, AGradientBarIsPaintedThroughTheWindow) {
    const Value bar = menu_begin({.l2007 = true});
    add_item("&File");
    menu_begin(rt::Args{});
    add_item("&Open");
    menu_end();
    add_item("&Help");
    menu_end();
    HMENU h = handle_of(bar);
    EXPECT_TRUE(item_info(h, 0).fType & MFT_OWNERDRAW);
    rt::send(wnd(), "SetMenu", {bar});
    pump();
    RECT first{}, last{}, client{};
    ASSERT_TRUE(GetMenuItemRect(window_->hwnd(), h, 0, &first));
    ASSERT_TRUE(GetMenuItemRect(window_->hwnd(), h, 1, &last));
    GetClientRect(window_->hwnd(), &client);
    const POINT client_right = client_to_screen(window_->hwnd(), client.right, 0);
    EXPECT_EQ(screen_pixel(first.left + 2, first.top), RGB(254, 254, 255));
    EXPECT_EQ(screen_pixel(last.right + 20, last.top), RGB(254, 254, 255))
        << "the last item paints the rest of the bar";
    EXPECT_LT(last.right + 20, client_right.x);
    rt::send(bar, "End");
}

} // namespace
} // namespace kestrel::menu_test
