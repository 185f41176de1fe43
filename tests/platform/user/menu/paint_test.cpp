// What menus look like, read back from the screen: a popup against its
// committed picture, the bar's pressed item, a bar wrapping into rows, and
// owner-drawn items measured once and drawn with their state.
#include "menu_fixture.h"

#include "platform/gdi/png.h"
#include "support/expected_picture.h"

#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kestrel::user::test {
namespace {

namespace t = kestrel::user::testing;

// The screen under a rectangle, as its own surface.
std::shared_ptr<gdi::Surface> grab(const RECT& r) {
    // RECT's right and bottom are exclusive, so plain differences give the size and the loops stop
    // short of both edges. The result is a copy of the pixels, which lets a test compare a popup
    // after it has closed.
    auto out = gdi::Surface::create(r.right - r.left, r.bottom - r.top, 32);
    const gdi::Surface& screen = t::screen();
    // Screen coordinates are shifted by the rectangle's corner, so the copy starts at 0,0. Alpha
    // is forced to 255, making the copy opaque whatever the screen holds in that byte.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            out->set_pixel(x - r.left, y - r.top, screen.pixel(x, y) | 0xFF000000u);
    return out;
}

using MenuPaint = MenuTest;

// TrackPopupMenu doesn't return until the menu ends, so the steps are queued first and run while
// the popup is up. They only collect the picture; the comparisons come after the loop has
// finished.
TEST_F(MenuPaint, PopupMatchesItsPicture) {
    MenuWindow w = make_menu_window();
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING, 9, u"Inner");
    HMENU m = CreatePopupMenu();
    AppendMenuW(m, MF_STRING | MF_CHECKED, 1, u"&Checked\tCtrl+C");
    AppendMenuW(m, MF_STRING, 2, u"&Radio");
    AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(m, MF_STRING | MF_GRAYED, 3, u"&Disabled\tDel");
    AppendMenuW(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"&Submenu");
    AppendMenuW(m, MF_STRING, 4, u"&Selected\tF5");
    // First, last and checked are all 2, a group of one, so this item gets the radio bullet while
    // item 1 keeps its ordinary check mark.
    CheckMenuRadioItem(m, 2, 2, 2, MF_BYCOMMAND);

    std::shared_ptr<gdi::Surface> shot;
    RECT at{};
    // Up with nothing selected wraps to the last item, which puts the highlight on "Selected". The
    // grab waits for a later step so that it shows this selection.
    script({[] { MenuTest::press(VK_UP); },
            [&] {
                ASSERT_EQ(popups(w.hwnd).size(), 1u);
                HWND popup = popups(w.hwnd).front();
                GetWindowRect(popup, &at);
                shot = grab(at);
                EndMenu();
            }});
    TrackPopupMenu(m, 0, 40, 30, 0, w.hwnd, nullptr);
    // An ASSERT inside a step leaves only that lambda, so the shot is checked again here before
    // the pixel reads below dereference it.
    ASSERT_TRUE(shot);

    // A few points that say what the picture is, whatever the font does.
    const COLORREF face = GetSysColor(COLOR_MENU);
    // The mask drops the alpha that grab added; a COLORREF from GetSysColor has a zero top byte
    // and would otherwise not compare equal.
    auto px = [&](int x, int y) { return gdi::pixel_to_colorref(shot->pixel(x, y) & 0xFFFFFF); };
    EXPECT_EQ(px(0, 0), GetSysColor(COLOR_3DLIGHT)) << "the raised frame";
    EXPECT_EQ(px(shot->width() - 1, shot->height() - 1), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(px(shot->width() - 5, shot->height() - 6), GetSysColor(COLOR_HIGHLIGHT))
        << "the selected last item";
    EXPECT_EQ(px(5, 4), face);

    // The menu font is drawn without antialiasing, so every pixel is exact.
    EXPECT_TRUE(kestrel::test::matches_picture(*shot, "menu/popup.png"));
}

TEST_F(MenuPaint, ColumnsPicturesAndRightToLeftItems) {
    MenuWindow w = make_menu_window();
    HDC screen = GetDC(nullptr);
    // The bitmap is made from the screen DC because a fresh memory DC holds a monochrome bitmap,
    // and one compatible with that could not hold red.
    HBITMAP red = CreateCompatibleBitmap(screen, 12, 10);
    ReleaseDC(nullptr, screen);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, red);
    RECT all{0, 0, 12, 10};
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(mem, &all, brush);
    DeleteObject(brush);
    // The bitmap has to leave this DC before the menu can draw it, since a bitmap can be selected
    // into only one DC at a time.
    SelectObject(mem, old);
    DeleteDC(mem);

    HMENU m = CreatePopupMenu();
    AppendMenuW(m, MF_STRING, 1, u"One");
    AppendMenuW(m, MF_STRING, 2, u"Two");
    AppendMenuW(m, MF_STRING | MF_MENUBARBREAK, 3, u"Three");
    AppendMenuW(m, MF_BITMAP, 4, reinterpret_cast<LPCWSTR>(red));
    MENUITEMINFOW close{};
    close.cbSize = sizeof close;
    close.fMask = MIIM_ID | MIIM_STRING | MIIM_BITMAP;
    close.wID = 5;
    close.dwTypeData = const_cast<LPWSTR>(u"Close");
    close.hbmpItem = HBMMENU_POPUP_CLOSE;
    // Position 99 is past the end, so the item is appended and becomes index 4; the next insertion
    // becomes index 5. The rectangles below rely on that order.
    InsertMenuItemW(m, 99, TRUE, &close);
    MENUITEMINFOW rtl{};
    rtl.cbSize = sizeof rtl;
    rtl.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_SUBMENU;
    rtl.fType = MFT_STRING | MFT_RIGHTORDER;
    rtl.dwTypeData = const_cast<LPWSTR>(u"Rtl");
    // The submenu is what gives this item an arrow to look for.
    rtl.hSubMenu = w.more;
    InsertMenuItemW(m, 99, TRUE, &rtl);

    RECT r[6]{};
    int red_pixels = 0, close_dark = 0, arrow_left = 0, arrow_right = 0;
    script({[&] {
        // The rectangles are in screen coordinates, so they can be passed straight to the pixel
        // counts. Both are read while the popup is still showing.
        for (int i = 0; i < 6; ++i)
            GetMenuItemRect(w.hwnd, m, static_cast<UINT>(i), &r[i]);
        auto count = [](const RECT& area, COLORREF c) {
            int n = 0;
            for (int y = area.top; y < area.bottom; ++y)
                for (int x = area.left; x < area.right; ++x)
                    n += t::screen_pixel(x, y) == c;
            return n;
        };
        red_pixels = count(r[3], RGB(255, 0, 0));
        const COLORREF text = GetSysColor(COLOR_MENUTEXT);
        close_dark = count(RECT{r[4].left, r[4].top, r[4].left + 20, r[4].bottom}, text);
        // Strips of 16 pixels at either end are counted separately, so an arrow on the wrong side
        // shows up as a nonzero right count.
        arrow_left = count(RECT{r[5].left, r[5].top, r[5].left + 16, r[5].bottom}, text);
        arrow_right = count(RECT{r[5].right - 16, r[5].top, r[5].right, r[5].bottom}, text);
        EndMenu();
    }});
    TrackPopupMenu(m, 0, 30, 30, 0, w.hwnd, nullptr);
    // A bar break starts a second column at the top.
    EXPECT_EQ(r[1].top, r[0].bottom);
    // Strictly greater, because the dividing bar stands between the two columns.
    EXPECT_GT(r[2].left, r[0].right);
    EXPECT_EQ(r[2].top, r[0].top);
    // The bitmap item is as high as its picture and shows it whole.
    EXPECT_EQ(r[3].bottom - r[3].top, 10);
    // All 120 pixels must be pure red, so clipping, or blending with the background, would fail
    // here.
    EXPECT_EQ(red_pixels, 12 * 10);
    EXPECT_GT(close_dark, 10) << "the system's close picture in the check column";
    EXPECT_GT(arrow_left, 5) << "a right-to-left item has its arrow on the left";
    EXPECT_EQ(arrow_right, 0);
    DestroyMenu(m);
    DeleteObject(red);
}

TEST_F(MenuPaint, BarPressesItsOpenItemInAndWrapsWhenNarrow) {
    MenuWindow w = make_menu_window(RECT{20, 20, 320, 220});
    RECT item;
    ASSERT_TRUE(GetMenuItemRect(w.hwnd, w.bar, 1, &item));
    MENUBARINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMenuBarInfo(w.hwnd, OBJID_MENU, 0, &info));
    EXPECT_EQ(info.hMenu, w.bar);
    // SM_CYMENU includes the one-pixel line below the bar, while rcBar leaves it out.
    EXPECT_EQ(info.rcBar.bottom - info.rcBar.top, GetSystemMetrics(SM_CYMENU) - 1);
    EXPECT_EQ(MenuItemFromPoint(w.hwnd, w.bar, POINT{item.left + 2, item.top + 2}), 1);

    COLORREF top_left = 0, bottom_right = 0;
    bool focused = false;
    script({[&] {
        top_left = t::screen_pixel(item.left, item.top);
        bottom_right = t::screen_pixel(item.right - 1, item.bottom - 1);
        MENUBARINFO during{};
        during.cbSize = sizeof during;
        // The item argument counts from 1, with 0 meaning the whole bar, so 2 asks about the item
        // at position 1.
        GetMenuBarInfo(w.hwnd, OBJID_MENU, 2, &during);
        focused = during.fFocused && during.fBarFocused && during.hwndMenu;
        EndMenu();
    }});
    chord(VK_MENU, 'E');
    t::pump();
    // A sunken edge is dark at the top left and light at the bottom right, the reverse of a raised
    // one.
    EXPECT_EQ(top_left, GetSysColor(COLOR_3DSHADOW)) << "pressed in";
    EXPECT_EQ(bottom_right, GetSysColor(COLOR_3DHILIGHT));
    EXPECT_TRUE(focused);
    EXPECT_EQ(t::screen_pixel(item.left, item.top), GetSysColor(COLOR_MENU)) << "and let go";
    // HiliteMenuItem shows an item the same way, outside the loop.
    EXPECT_TRUE(HiliteMenuItem(w.hwnd, w.bar, 1, MF_BYPOSITION | MF_HILITE));
    t::pump();
    EXPECT_EQ(t::screen_pixel(item.left, item.top), GetSysColor(COLOR_3DSHADOW));
    EXPECT_TRUE(GetMenuState(w.bar, 1, MF_BYPOSITION) & MF_HILITE);
    EXPECT_TRUE(HiliteMenuItem(w.hwnd, w.bar, 1, MF_BYPOSITION | MF_UNHILITE));
    t::pump();
    EXPECT_EQ(t::screen_pixel(item.left, item.top), GetSysColor(COLOR_MENU));

    // Narrower than its items: two rows, and the client area gives way.
    AppendMenuW(w.bar, MF_STRING, 402, u"&Window");
    // Changing the menu does not redraw the bar by itself. Doing it before the client size is read
    // makes that size the one-row baseline for four items.
    DrawMenuBar(w.hwnd);
    RECT client_before;
    GetClientRect(w.hwnd, &client_before);
    // The window goes from 300 by 200 to 120 by 200. With the height unchanged, any loss of client
    // height comes from the bar's extra row.
    SetWindowPos(w.hwnd, nullptr, 0, 0, 120, 200, SWP_NOMOVE | SWP_NOZORDER);
    t::pump();
    RECT client_after, first, last;
    GetClientRect(w.hwnd, &client_after);
    GetMenuItemRect(w.hwnd, w.bar, 0, &first);
    GetMenuItemRect(w.hwnd, w.bar, 3, &last);
    EXPECT_EQ(last.top, first.bottom) << "Window moved to a second row";
    EXPECT_EQ(client_before.bottom - client_after.bottom, GetSystemMetrics(SM_CYMENU) - 1);
    ASSERT_TRUE(GetMenuBarInfo(w.hwnd, OBJID_MENU, 0, &info));
    EXPECT_EQ(info.rcBar.bottom - info.rcBar.top, 2 * (GetSystemMetrics(SM_CYMENU) - 1));
    POINT client_origin{0, 0};
    ClientToScreen(w.hwnd, &client_origin);
    // The client area begins below both rows and the single line under them, hence the one added
    // to rcBar.bottom.
    EXPECT_EQ(client_origin.y, info.rcBar.bottom + 1) << "the line under the bar";
    // The second row's item is drawn there.
    int dark = 0;
    for (int y = last.top; y < last.bottom; ++y)
        for (int x = last.left; x < last.right; ++x)
            dark += t::screen_pixel(x, y) == GetSysColor(COLOR_MENUTEXT);
    EXPECT_GT(dark, 10);

    // A right-justified item sits at the row's right end.
    ModifyMenuW(w.bar, 3, MF_BYPOSITION | MF_STRING | MF_RIGHTJUSTIFY, 402, u"&Window");
    // At 400 wide all four items fit in one row again, so the last item's top must equal the bar's
    // top while its right edge touches the bar's end.
    SetWindowPos(w.hwnd, nullptr, 0, 0, 400, 200, SWP_NOMOVE | SWP_NOZORDER);
    DrawMenuBar(w.hwnd);
    GetMenuItemRect(w.hwnd, w.bar, 3, &last);
    MENUBARINFO wide{};
    wide.cbSize = sizeof wide;
    ASSERT_TRUE(GetMenuBarInfo(w.hwnd, OBJID_MENU, 0, &wide));
    EXPECT_EQ(last.right, wide.rcBar.right);
    EXPECT_EQ(last.top, wide.rcBar.top);
}

// The hook both records and drives this test. Opening draws two items, then each idle message
// presses Down until at least four draws are recorded, and the next one ends the menu. In the
// second round the count is already reached, so the first idle closes it.
TEST_F(MenuPaint, OwnerDrawnItemsAreMeasuredOnceAndDrawnOnEveryChange) {
    MenuWindow w = make_menu_window();
    HMENU m = CreatePopupMenu();
    AppendMenuW(m, MF_OWNERDRAW, 1, reinterpret_cast<LPCWSTR>(0x11));
    AppendMenuW(m, MF_OWNERDRAW | MF_CHECKED | MF_GRAYED, 2, reinterpret_cast<LPCWSTR>(0x22));
    // FALSE means 1 is a command id; read as a position it would pick the second item.
    SetMenuDefaultItem(m, 1, FALSE);
    int measured = 0;
    std::vector<DRAWITEMSTRUCT> drawn;
    set_hook([&](HWND, UINT msg, WPARAM, LPARAM lp, LRESULT& r) {
        if (msg == WM_MEASUREITEM) {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            EXPECT_EQ(mis->CtlType, static_cast<UINT>(ODT_MENU));
            mis->itemWidth = 80;
            mis->itemHeight = 20;
            ++measured;
            r = TRUE;
            return true;
        }
        if (msg == WM_DRAWITEM) {
            // The structure is copied because the pointer is good only while the message is being
            // handled.
            drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
            r = TRUE;
            return true;
        }
        // The menu loop sends this to the owner when its queue is empty, so the previous key has
        // been dealt with before the next one is pressed.
        if (msg == WM_ENTERIDLE) {
            if (drawn.size() < 4)
                MenuTest::press(VK_DOWN);
            else
                EndMenu();
            return true;
        }
        return false;
    });
    for (int round = 0; round < 2; ++round)
        TrackPopupMenu(m, 0, 50, 50, 0, w.hwnd, nullptr);
    EXPECT_EQ(measured, 2) << "once per item, not per opening";
    // This one must stop the test, since the lines below index into the vector.
    ASSERT_GE(drawn.size(), 4u);
    EXPECT_EQ(drawn[0].itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
    EXPECT_EQ(drawn[0].itemState, static_cast<UINT>(ODS_DEFAULT));
    EXPECT_EQ(drawn[0].itemData, 0x11u);
    // For menus hwndItem carries the menu handle, not a window.
    EXPECT_EQ(drawn[0].hwndItem, reinterpret_cast<HWND>(m));
    EXPECT_EQ(drawn[1].itemState, static_cast<UINT>(ODS_CHECKED | ODS_GRAYED));
    // Item rectangles are relative to the popup, so the second item starts at 20, the height the
    // hook gave the first.
    EXPECT_EQ(drawn[1].rcItem.top, 20);
    EXPECT_EQ(drawn[1].rcItem.left, 0);
    // The third draw comes from the first Down, which selects item 1; it reports the selection on
    // top of the default state.
    EXPECT_EQ(drawn[2].itemAction, static_cast<UINT>(ODA_SELECT));
    EXPECT_EQ(drawn[2].itemState, static_cast<UINT>(ODS_SELECTED | ODS_DEFAULT));
    DestroyMenu(m);
}

} // namespace
} // namespace kestrel::user::test
