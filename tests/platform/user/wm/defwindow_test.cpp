// What DefWindowProc does when a window procedure leaves a message alone.
#include "recorder.h"

#include "platform/user/menu_bar.h"

#include <win32/wingdi.h>

namespace kestrel::user::test {
namespace {

namespace t = kestrel::user::testing;
using DefWindow = UserTest;

// Each row sends one message and checks the default answer. The last row expects 1, so it relies
// on make_window giving the window a one-character title.
TEST_F(DefWindow, AnswersOfTheSimpleMessages) {
    HWND top = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 200, 200});
    HWND child = make_window(WS_CHILD | WS_VISIBLE, RECT{0, 0, 20, 20}, top);
    struct Case {
        HWND h;
        UINT msg;
        WPARAM wp;
        LPARAM lp;
        LRESULT expected;
    } cases[] = {
        {top, WM_QUERYENDSESSION, 0, 0, TRUE},
        {top, WM_QUERYOPEN, 0, 0, TRUE},
        {top, WM_GETFONT, 0, 0, 0},
        {top, WM_MOUSEACTIVATE, 0, 0, MA_ACTIVATE},
        {child, WM_MOUSEACTIVATE, 0, 0, MA_ACTIVATE},
        {top, WM_NCACTIVATE, FALSE, 0, TRUE},
        {top, WM_GETTEXTLENGTH, 0, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SendMessageW(c.h, c.msg, c.wp, c.lp), c.expected) << "msg " << c.msg;

    // WM_CTLCOLOR* give the system colours.
    HDC dc = GetDC(top);
    // The answer to a WM_CTLCOLOR message is the brush to paint with, handed back as an LRESULT,
    // and wParam carries the DC of the control being drawn.
    EXPECT_EQ(reinterpret_cast<HBRUSH>(
                  SendMessageW(top, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), 0)),
              GetSysColorBrush(COLOR_WINDOW));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(
                  SendMessageW(top, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0)),
              GetSysColorBrush(COLOR_3DFACE));
    // Besides returning a brush, the handler sets the background colour in the DC it was given.
    // WM_CTLCOLORSTATIC came last, so its colour is the one found here, and it has to be read
    // before the DC is released.
    EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_3DFACE));
    ReleaseDC(top, dc);

    // WM_GETMINMAXINFO arrives filled in.
    MINMAXINFO mmi{};
    // The structure is copied out during the call because lParam points at the sender's storage,
    // which is good only while the message is being handled.
    set_hook([&](HWND, UINT msg, WPARAM, LPARAM lp, LRESULT&) {
        if (msg == WM_GETMINMAXINFO)
            mmi = *reinterpret_cast<MINMAXINFO*>(lp);
        return false;
    });
    ShowWindow(top, SW_MAXIMIZE);
    // A maximised window is wider than the 1024-pixel screen, since its sizing frame lies outside
    // it: 1024 plus 4 on each side is 1032.
    EXPECT_GT(mmi.ptMaxSize.x, 1024);
    EXPECT_GT(mmi.ptMinTrackSize.x, 0);
}

TEST_F(DefWindow, SystemCommandsAndKeys) {
    HWND h = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 200, 200});
    // Alt+letter becomes SC_KEYMENU for the top-level window.
    clear_log();
    SendMessageW(h, WM_SYSCHAR, 'f', 0);
    bool keymenu = false;
    // The low four bits of a WM_SYSCOMMAND wParam belong to the system, so they are masked off
    // before comparing: 0xF102 would still count as SC_KEYMENU, 0xF100. The letter travels in
    // lParam.
    for (auto& s : sent_log())
        if (s.msg == WM_SYSCOMMAND && (s.wp & 0xFFF0) == SC_KEYMENU && s.lp == 'f')
            keymenu = true;
    EXPECT_TRUE(keymenu);
    // Alt+F4 asks to close; WM_CLOSE destroys.
    SetFocus(h);
    // F4 goes down while Alt is held, which makes it a system key. DefWindowProc turns that into
    // SC_CLOSE, then WM_CLOSE, then DestroyWindow, so the handle is dead once the input has been
    // pumped.
    t::key(VK_MENU, true);
    t::key(VK_F4, true);
    t::key(VK_F4, false);
    t::key(VK_MENU, false);
    t::pump();
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(DefWindow, CursorComesFromTheClass) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = record_proc;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32513)); // the I-beam
    wc.lpszClassName = u"WithCursor";
    RegisterClassW(&wc);
    HWND with = CreateWindowExW(0, u"WithCursor", u"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                nullptr, nullptr, nullptr);
    HWND without = make_window(WS_POPUP | WS_VISIBLE, RECT{100, 0, 150, 50});
    // The two windows lie apart, at x 0 to 50 and 100 to 150, so x 10 hits the one with a class
    // cursor and x 110 the one without.
    t::mouse_move(POINT{10, 10});
    t::pump();
    EXPECT_EQ(GetCursor(), wc.hCursor);
    EXPECT_EQ(t::headless().cursor(), CursorShape::IBeam);
    // The I-beam is cleared first. A class without a cursor leaves the current one alone, so the
    // old shape would otherwise still be there to read.
    SetCursor(nullptr);
    t::mouse_move(POINT{110, 10});
    t::pump();
    EXPECT_EQ(GetCursor(), nullptr); // a class without a cursor sets none
    // FALSE tells the sender that no cursor was set. lParam packs the hit-test code in the low
    // word and the mouse message in the high word.
    EXPECT_EQ(SendMessageW(without, WM_SETCURSOR, reinterpret_cast<WPARAM>(without),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              FALSE);
    (void)with;
}

TEST_F(DefWindow, PrintDrawsFrameAndAsksForTheClient) {
    // A class brush may be given as a system colour index plus one, which keeps index 0 distinct
    // from a null brush.
    HWND h = CreateWindowExW(0, recorder_class(0, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)), u"P",
                             WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 80, nullptr, nullptr,
                             nullptr, nullptr);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    // The bitmap is made from the window's DC and not from mem, because a new memory DC holds a
    // 1x1 monochrome bitmap and would yield a monochrome one.
    HDC ref = GetDC(h);
    HBITMAP bmp = CreateCompatibleBitmap(ref, 100, 80);
    ReleaseDC(h, ref);
    HGDIOBJ old = SelectObject(mem, bmp);
    clear_log();
    SendMessageW(h, WM_PRINT, reinterpret_cast<WPARAM>(mem),
                 PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
    // The background must be erased before the client is asked to draw, or the erase would wipe
    // out the drawing.
    EXPECT_EQ(messages({WM_ERASEBKGND, WM_PRINTCLIENT}, h),
              (std::vector<UINT>{WM_ERASEBKGND, WM_PRINTCLIENT}));
    EXPECT_EQ(GetPixel(mem, 50, 50), GetSysColor(COLOR_WINDOW)); // erased client
    EXPECT_EQ(GetPixel(mem, 0, 0), GetSysColor(COLOR_3DLIGHT));  // the frame
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
}

} // namespace
} // namespace kestrel::user::test

namespace kestrel::user::test {
namespace {

TEST_F(DefWindow, MenuBarRoomAndHooks) {
    HWND plain = make_window(WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 200});
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_STRING, 1, u"&File");
    HWND with = CreateWindowExW(0, recorder_class(), u"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200,
                                nullptr, bar, nullptr, nullptr);
    RECT a, b;
    GetClientRect(plain, &a);
    GetClientRect(with, &b);
    EXPECT_EQ(a.bottom - b.bottom, 19); // the bar and its line

    // The callbacks are shared by all windows, so the current set is kept here and put back at the
    // end of the test for whatever runs later.
    const MenuBarCallbacks menu_code = menu_bar_callbacks();
    auto fake_menu = reinterpret_cast<HMENU>(0x34000001);
    // For a top-level window GWLP_ID holds the menu handle. The fake value is only compared by the
    // callbacks below.
    SetWindowLongPtrW(with, GWLP_ID, reinterpret_cast<LONG_PTR>(fake_menu));
    int painted = 0, tracked = 0;
    MenuBarCallbacks callbacks;
    callbacks.height = [&](HWND, HMENU m, int) { return m == fake_menu ? 25 : 0; };
    callbacks.paint = [&](HWND, HMENU, HDC, const RECT& bar) {
        ++painted;
        // The height callback reports 25 rows but paint gets 24, which leaves one row for the line
        // under the bar.
        EXPECT_EQ(bar.bottom - bar.top, 24);
    };
    callbacks.track = [&](HWND, WPARAM cmd, LPARAM) { tracked += (cmd & 0xFFF0) == SC_KEYMENU; };
    set_menu_bar_callbacks(callbacks);
    // SWP_FRAMECHANGED makes the window work out its client area again; without it the client
    // would keep the room measured for the former menu.
    SetWindowPos(with, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    GetClientRect(with, &b);
    EXPECT_EQ(a.bottom - b.bottom, 25);
    ShowWindow(with, SW_SHOW);
    t::pump();
    EXPECT_GE(painted, 1);
    SendMessageW(with, WM_SYSCHAR, 'f', 0);
    EXPECT_EQ(tracked, 1);
    set_menu_bar_callbacks(menu_code);
}

} // namespace
} // namespace kestrel::user::test
