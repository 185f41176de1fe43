// Update regions, the paint cycle, clipping between windows, pixels read
// back from window DCs and from the screen, scrolling and PrintWindow.
#include "recorder.h"

#include <win32/winbase.h>
#include <win32/winerror.h>
#include <win32/wingdi.h>

#include <algorithm>
#include <map>

namespace kestrel::user::test {
namespace {

namespace t = kestrel::user::testing;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// Every window paints its client area in the colour kept in its user data
// (none: DefWindowProc's WM_PAINT), and counts its paints.
class Paint : public UserTest {
protected:
    // The hook turns every WM_PAINT into a fill with the window's own colour, so a pixel read
    // later tells which window painted there. Tests that want default painting replace the hook.
    void SetUp() override {
        UserTest::SetUp();
        set_hook([this](HWND h, UINT msg, WPARAM, LPARAM, LRESULT& r) {
            // Returning false passes the message on to the normal handling; paints are the one
            // kind answered here.
            if (msg != WM_PAINT)
                return false;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            last_paint[h] = ps.rcPaint;
            auto color = static_cast<COLORREF>(GetWindowLongPtrW(h, GWLP_USERDATA));
            // Zero means that no colour was given; BeginPaint and EndPaint still run, so the
            // window is validated and does not ask again.
            if (color) {
                // Drops the marker bit that colored() adds, leaving the plain RGB value.
                HBRUSH b = CreateSolidBrush(color & 0xffffff);
                RECT all;
                GetClientRect(h, &all);
                // The rectangle is the whole client area, but the DC from BeginPaint is clipped to
                // the update region, so just the part that is due changes.
                FillRect(dc, &all, b);
                DeleteObject(b);
            }
            EndPaint(h, &ps);
            r = 0;
            return true;
        });
    }

    // The colour is stored after the window exists, which is early enough because WM_PAINT waits
    // for the message loop. Callers therefore pump once before they read pixels.
    HWND colored(DWORD style, RECT r, COLORREF color, HWND parent = nullptr) {
        HWND h = make_window(style, r, parent);
        // Colour 0 is "no colour"; black paints as 0x01000000.
        SetWindowLongPtrW(h, GWLP_USERDATA, color | 0x01000000);
        return h;
    }

    // Reads what the backing store holds, whatever covers it.
    COLORREF client_pixel(HWND h, int x, int y) {
        // DCX_CACHE without a clip flag leaves children in the DC, so reading through a parent
        // also shows what a child has drawn there.
        HDC dc = GetDCEx(h, nullptr, DCX_CACHE);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(h, dc);
        return c;
    }

    // The rcPaint of the latest paint per window, which is the bounding box of what was due.
    std::map<HWND, RECT> last_paint;
};

TEST_F(Paint, InvalidationsCoalesceIntoOnePaint) {
    HWND h = colored(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, kRed);
    t::pump();
    clear_log();
    // Two separate rectangles whose bounding box is (10, 10) to (70, 80).
    RECT a{10, 10, 20, 20}, b{50, 60, 70, 80};
    InvalidateRect(h, &a, FALSE);
    InvalidateRect(h, &b, FALSE);
    RECT u;
    EXPECT_TRUE(GetUpdateRect(h, &u, FALSE));
    // The left edge comes from a and the bottom from b, so the two were joined rather than the
    // second replacing the first.
    EXPECT_EQ(u.left, 10);
    EXPECT_EQ(u.bottom, 80);
    t::pump();
    EXPECT_EQ(messages({WM_PAINT}, h).size(), 1u);
    EXPECT_EQ(last_paint[h].right, 70);
    // BeginPaint in the hook emptied the update region, so nothing is left due.
    EXPECT_FALSE(GetUpdateRect(h, &u, FALSE));

    // Validation takes a part out; RDW_INTERNALPAINT paints with nothing due.
    InvalidateRect(h, &a, FALSE);
    ValidateRect(h, &a);
    EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
    RedrawWindow(h, nullptr, nullptr, RDW_INTERNALPAINT);
    clear_log();
    t::pump();
    EXPECT_EQ(messages({WM_PAINT}, h).size(), 1u);
    // UpdateWindow paints at once, without the queue.
    InvalidateRect(h, nullptr, TRUE);
    clear_log();
    UpdateWindow(h);
    // WM_PAINT is logged first because BeginPaint, called while it is handled, is what sends
    // WM_ERASEBKGND. The erase was asked for by the TRUE passed to InvalidateRect.
    EXPECT_EQ(messages({WM_ERASEBKGND, WM_PAINT}, h), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
}

TEST_F(Paint, ClassBrushErasesAndPixelsReadBack) {
    HWND h = CreateWindowExW(0, recorder_class(0, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)),
                             u"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 30, 200, 150, nullptr,
                             nullptr, nullptr, nullptr);
    set_hook(nullptr); // DefWindowProc paints: erase with the class brush
    t::pump();
    EXPECT_EQ(client_pixel(h, 5, 5), GetSysColor(COLOR_WINDOW));
    POINT p{5, 5};
    // The same pixel is checked twice, once in the window's store and once on the composed screen,
    // so it has to be mapped first.
    ClientToScreen(h, &p);
    EXPECT_EQ(t::screen_pixel(p.x, p.y), GetSysColor(COLOR_WINDOW));
    // The caption of the active window, and the desktop beside it.
    // (a gradient from the caption colour to its second colour)
    COLORREF cap = t::screen_pixel(20 + 60, 30 + 10);
    COLORREF from = GetSysColor(COLOR_ACTIVECAPTION), to = GetSysColor(COLOR_GRADIENTACTIVECAPTION);
    // Each 8-bit channel is checked by itself to lie between the two ends. The exact step of the
    // gradient is left open, and min and max allow it to run either way.
    for (int shift : {0, 8, 16}) {
        int v = (cap >> shift) & 0xff, a = (from >> shift) & 0xff, b = (to >> shift) & 0xff;
        EXPECT_GE(v, std::min(a, b));
        EXPECT_LE(v, std::max(a, b));
    }
    // The window starts at (20, 30), so this point lies outside it.
    EXPECT_EQ(t::screen_pixel(5, 5), GetSysColor(COLOR_DESKTOP));
    // A window DC reaches the frame.
    HDC wdc = GetWindowDC(h);
    // In a window DC (0, 0) is the outer corner of the frame, not of the client area.
    EXPECT_EQ(GetPixel(wdc, 0, 0), GetSysColor(COLOR_3DLIGHT));
    ReleaseDC(h, wdc);
}

TEST_F(Paint, QueriesThatEraseAndTheMistakesWin32Forgives) {
    HWND h = colored(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 10, 110, 90}, kRed);
    t::pump();
    // Asked to erase, GetUpdateRgn paints a frame that is due and erases
    // the background once.
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    clear_log();
    // GetUpdateRgn fills a region that already exists, hence the empty one made here.
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    EXPECT_NE(GetUpdateRgn(h, rgn, TRUE), NULLREGION);
    EXPECT_EQ(messages({WM_NCPAINT, WM_ERASEBKGND}, h),
              (std::vector<UINT>{WM_NCPAINT, WM_ERASEBKGND}));
    clear_log();
    // The first query used up the pending frame and erase but not the update region, so a second
    // one has nothing to send.
    GetUpdateRgn(h, rgn, TRUE);
    EXPECT_TRUE(messages({WM_NCPAINT, WM_ERASEBKGND}, h).empty());
    DeleteObject(rgn);

    // BeginPaint without a PAINTSTRUCT still validates the window.
    EXPECT_EQ(BeginPaint(h, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
    MSG m;
    // WM_PAINT is made up from the update region when the queue is read, so an empty region means
    // no message.
    EXPECT_FALSE(PeekMessageW(&m, h, WM_PAINT, WM_PAINT, PM_NOREMOVE));

    // DeleteDC of a window's DC succeeds and leaves it for ReleaseDC.
    HDC dc = GetDC(h);
    EXPECT_TRUE(DeleteDC(dc));
    RECT r{0, 0, 4, 4};
    // Drawing after DeleteDC shows that the handle still works; it ends with ReleaseDC below.
    EXPECT_TRUE(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 0));
    EXPECT_EQ(ReleaseDC(h, dc), 1);
    EXPECT_EQ(client_pixel(h, 1, 1), RGB(0, 0, 0));
}

TEST_F(Paint, CreateDcOfTheDisplayDrawsOnTheScreenUntilDeleted) {
    colored(WS_POPUP | WS_VISIBLE, RECT{10, 10, 60, 60}, kRed);
    t::pump();
    HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_TRUE(dc);
    EXPECT_EQ(GetPixel(dc, 20, 20), kRed); // the window, composed
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), GetSystemMetrics(SM_CXSCREEN));
    // The corner lies outside the window at (10, 10), so this draws on the bare desktop.
    RECT r{0, 0, 2, 2};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 0));
    EXPECT_TRUE(DeleteDC(dc)); // its own: DeleteDC ends it
    // Once the DC is deleted, reading from the handle fails with CLR_INVALID instead of giving a
    // colour.
    EXPECT_EQ(GetPixel(dc, 1, 1), CLR_INVALID);
    HDC info = CreateICA(nullptr, "\\\\.\\DISPLAY1", nullptr, nullptr);
    EXPECT_TRUE(info);
    DeleteDC(info);
    // The driver name is not the display, so no DC is made.
    EXPECT_EQ(CreateDCA("WINSPOOL", "Nowhere", nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

TEST_F(Paint, RandomRegionsOfAWindowDc) {
    // The border shifts the client area away from the window's corner, so mixing up window and
    // client coordinates would show in the comparison below.
    HWND h =
        colored(WS_POPUP | WS_BORDER | WS_VISIBLE | WS_CLIPCHILDREN, RECT{30, 20, 130, 90}, kRed);
    HWND child = colored(WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, kBlue, h);
    t::pump();
    HDC dc = GetDC(h);
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    // The system region: the part of the screen the DC may touch, here the
    // client area less the child, in screen coordinates.
    ASSERT_EQ(GetRandomRgn(dc, rgn, SYSRGN), 1);
    RECT client, kid;
    GetClientRect(h, &client);
    // A RECT is passed as two POINTs, and mapping to the null window gives screen coordinates, the
    // same space as the system region.
    MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&client), 2);
    GetWindowRect(child, &kid);
    HRGN want = CreateRectRgnIndirect(&client);
    HRGN kid_rgn = CreateRectRgnIndirect(&kid);
    // The expected region is built by hand: the client rectangle minus the child, an L-shape that
    // a bounding box could not tell from the full rectangle.
    CombineRgn(want, want, kid_rgn, RGN_DIFF);
    EXPECT_TRUE(EqualRgn(rgn, want));
    DeleteObject(want);
    DeleteObject(kid_rgn);

    EXPECT_EQ(GetRandomRgn(dc, rgn, CLIPRGN), 0); // no clip selected
    HRGN clip = CreateRectRgn(1, 2, 5, 6);
    // SelectClipRgn works on a copy, so clip still belongs to the test and is deleted below.
    SelectClipRgn(dc, clip);
    EXPECT_EQ(GetRandomRgn(dc, rgn, APIRGN), 1);
    RECT box;
    GetRgnBox(rgn, &box);
    EXPECT_EQ(box.right, 5);
    EXPECT_EQ(GetRandomRgn(dc, rgn, METARGN), 0);
    // The results are 1 for a region copied, 0 for none set and -1 for an error, here an index
    // that is not accepted and then a null region.
    EXPECT_EQ(GetRandomRgn(dc, rgn, 9), -1);
    EXPECT_EQ(GetRandomRgn(dc, nullptr, SYSRGN), -1);
    DeleteObject(clip);
    DeleteObject(rgn);
    ReleaseDC(h, dc);
}

TEST_F(Paint, ChildrenAndSiblingsClip) {
    struct Case {
        DWORD parent_style;
        bool child_repaints_with_parent;
        COLORREF under_child_after_parent_paint;
    } cases[] = {
        // Without WS_CLIPCHILDREN the parent paints over its child, and the
        // child is invalidated with it so it paints itself again on top.
        {0, true, kBlue},
        // With it the parent leaves the child alone.
        {WS_CLIPCHILDREN, false, kBlue},
    };
    for (const auto& c : cases) {
        HWND top = colored(WS_POPUP | WS_VISIBLE | c.parent_style, RECT{0, 0, 100, 100}, kRed);
        HWND child = colored(WS_CHILD | WS_VISIBLE, RECT{10, 10, 40, 40}, kBlue, top);
        t::pump();
        EXPECT_EQ(client_pixel(top, 5, 5), kRed);
        EXPECT_EQ(client_pixel(top, 20, 20), kBlue);
        // Cleared after the first paint, so the counts below cover the parent's invalidation
        // alone.
        clear_log();
        InvalidateRect(top, nullptr, FALSE);
        t::pump();
        // The final pixel is blue in both rows, so this count is what separates a child that
        // painted again from one that was left alone.
        EXPECT_EQ(messages({WM_PAINT}, child).size(), c.child_repaints_with_parent ? 1u : 0u);
        EXPECT_EQ(client_pixel(top, 20, 20), c.under_child_after_parent_paint);
        DestroyWindow(top);
    }

    // Overlapping siblings: the lower one does not paint under the upper
    // one when it clips its siblings.
    HWND top = colored(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 100, 100}, kRed);
    // The siblings overlap from 25 to 50 on both axes. The point (30, 30) lies in both, while (60,
    // 60) lies in the lower one alone.
    HWND upper = colored(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, RECT{0, 0, 50, 50}, kBlue, top);
    HWND lower =
        colored(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, RECT{25, 25, 75, 75}, kGreen, top);
    t::pump();
    // The child made first is on top, so the overlap shows its blue.
    EXPECT_EQ(client_pixel(top, 30, 30), kBlue);
    EXPECT_EQ(client_pixel(top, 60, 60), kGreen);
    InvalidateRect(lower, nullptr, FALSE);
    t::pump();
    EXPECT_EQ(client_pixel(top, 30, 30), kBlue);
    // Point (5, 5) of the lower window is (30, 30) in the parent, which the upper sibling covers.
    EXPECT_EQ(client_pixel(lower, 5, 5), kBlue); // the DC sees the screen as it is
    (void)upper;
}

TEST_F(Paint, TopLevelWindowsStackOnTheScreen) {
    // The two windows share the square from 50 to 100, so (75, 75) lies in both and (25, 25) in
    // the back one alone.
    HWND back = colored(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, kRed);
    HWND front = colored(WS_POPUP | WS_VISIBLE, RECT{50, 50, 150, 150}, kBlue);
    t::pump();
    EXPECT_EQ(t::screen_pixel(25, 25), kRed);
    EXPECT_EQ(t::screen_pixel(75, 75), kBlue);
    // The covered part of the back window is still in its own store.
    EXPECT_EQ(client_pixel(back, 75, 75), kRed);
    // The screen is read with no pump in between, so a change of order must show from the stored
    // pixels without a new paint.
    SetWindowPos(back, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(t::screen_pixel(75, 75), kRed);
    ShowWindow(back, SW_HIDE);
    EXPECT_EQ(t::screen_pixel(75, 75), kBlue);
    EXPECT_EQ(t::screen_pixel(25, 25), GetSysColor(COLOR_DESKTOP));
    // A window region cuts the window's shape on the screen.
    SetWindowRgn(front, CreateRectRgn(0, 0, 50, 50), TRUE);
    // The region is in window coordinates: 0 to 50 there is 50 to 100 on the screen, which keeps
    // (75, 75) and cuts off (125, 125). The system owns the region after SetWindowRgn, so the test
    // does not delete it.
    t::pump();
    EXPECT_EQ(t::screen_pixel(75, 75), kBlue);
    EXPECT_EQ(t::screen_pixel(125, 125), GetSysColor(COLOR_DESKTOP));
    // The screen DC reads the screen.
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, 75, 75), kBlue);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 1, 1);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, 1, 1, screen, 75, 75, SRCCOPY);
    EXPECT_EQ(GetPixel(mem, 0, 0), kBlue);
    // The bitmap has to be selected out before it is deleted, as a bitmap still selected into a DC
    // cannot be freed.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

TEST_F(Paint, SetRedrawFalseHoldsPaintingButKeepsTheScreen) {
    HWND h = colored(WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50}, kRed);
    t::pump();
    SendMessageW(h, WM_SETREDRAW, FALSE, 0);
    EXPECT_FALSE(IsWindowVisible(h));
    // A new colour is set while redraw is off, so a paint that slipped through would turn the
    // screen blue.
    SetWindowLongPtrW(h, GWLP_USERDATA, kBlue | 0x01000000);
    InvalidateRect(h, nullptr, FALSE);
    clear_log();
    t::pump();
    EXPECT_TRUE(messages({WM_PAINT}, h).empty());
    // The window counts as not visible, yet its old pixels stay; it is not taken off the screen as
    // a hidden window would be.
    EXPECT_EQ(t::screen_pixel(10, 10), kRed);
    // Turning redraw on must be enough for the new colour to appear, since the test does not
    // invalidate again.
    SendMessageW(h, WM_SETREDRAW, TRUE, 0);
    t::pump();
    EXPECT_EQ(t::screen_pixel(10, 10), kBlue);
}

TEST_F(Paint, ScrollWindowMovesPixelsAndInvalidatesTheRest) {
    HWND h = colored(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, kRed);
    t::pump();
    HDC dc = GetDC(h);
    // A blue band on rows 0 to 9 serves as the marker to follow through the scroll.
    RECT band{0, 0, 100, 10};
    HBRUSH blue = CreateSolidBrush(kBlue);
    FillRect(dc, &band, blue);
    DeleteObject(blue);
    ReleaseDC(h, dc);
    RECT upd;
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    // Moving down by 20 takes the band to rows 20 to 29, so row 25 is blue. Row 35 was row 15 and
    // is red, and rows 0 to 19 are uncovered.
    ScrollWindowEx(h, 0, 20, nullptr, nullptr, rgn, &upd, 0);
    EXPECT_EQ(client_pixel(h, 50, 25), kBlue);
    EXPECT_EQ(client_pixel(h, 50, 35), kRed);
    EXPECT_EQ(upd.top, 0);
    EXPECT_EQ(upd.bottom, 20);
    RECT box;
    GetRgnBox(rgn, &box);
    EXPECT_EQ(box.bottom, 20);
    DeleteObject(rgn);
    EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE)); // no SW_INVALIDATE
    // Moving up by 5 uncovers the last five rows, 95 to 99, and this time they are added to the
    // window's update region.
    ScrollWindowEx(h, 0, -5, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
    EXPECT_TRUE(GetUpdateRect(h, &upd, FALSE));
    EXPECT_EQ(upd.top, 95);
}

TEST_F(Paint, PrintWindowCopiesTheWholeWindowEvenWhenCovered) {
    HWND back = colored(WS_POPUP | WS_VISIBLE, RECT{0, 0, 60, 60}, kGreen);
    // Covers the green window exactly, so a copy taken from the screen would come out blue.
    colored(WS_POPUP | WS_VISIBLE, RECT{0, 0, 60, 60}, kBlue);
    t::pump();
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    // The screen DC is needed just to make the memory DC, which stays usable after this release.
    ReleaseDC(nullptr, screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 60;
    // A negative height makes the bitmap top-down, so its first row is the top of the image.
    bi.bmiHeader.biHeight = -60;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    EXPECT_TRUE(PrintWindow(back, mem, PW_CLIENTONLY));
    EXPECT_EQ(GetPixel(mem, 30, 30), kGreen);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
}

TEST_F(Paint, LockWindowUpdateHoldsDrawingBack) {
    HWND h = colored(WS_POPUP | WS_VISIBLE, RECT{0, 0, 40, 40}, kRed);
    t::pump();
    EXPECT_TRUE(LockWindowUpdate(h));
    HWND other = colored(WS_POPUP | WS_VISIBLE, RECT{50, 0, 60, 10}, kRed);
    // One window at a time can hold the lock, so a second request fails while h has it.
    EXPECT_FALSE(LockWindowUpdate(other));
    HDC dc = GetDC(h);
    RECT r{0, 0, 40, 40};
    HBRUSH blue = CreateSolidBrush(kBlue);
    FillRect(dc, &r, blue);
    ReleaseDC(h, dc);
    // The fill went to a DC of the locked window and must not reach the screen, which keeps the
    // red of the first paint.
    EXPECT_EQ(t::screen_pixel(5, 5), kRed);
    // Null ends the lock. What was drawn meanwhile becomes an update region, so the window is
    // asked to paint it again.
    EXPECT_TRUE(LockWindowUpdate(nullptr));
    EXPECT_TRUE(GetUpdateRect(h, nullptr, FALSE)); // repainted after the lock
    DeleteObject(blue);
}

TEST_F(Paint, RedrawWindowFlags) {
    // WS_CLIPCHILDREN keeps the child out of a plain RDW_INVALIDATE, so child_due turns true just
    // when RDW_ALLCHILDREN asks for it.
    HWND top = colored(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 100, 100}, kRed);
    HWND child = colored(WS_CHILD | WS_VISIBLE, RECT{10, 10, 40, 40}, kBlue, top);
    t::pump();
    struct Case {
        // The now flags decide what is sent inside the call. RDW_ERASENOW erases but leaves the
        // paint due, while RDW_UPDATENOW paints too and so leaves nothing due. The fourth row
        // sends no erase because RDW_ERASE is not among its flags.
        UINT flags;
        bool top_due;
        bool child_due;
        std::vector<UINT> sent_now; // to the top window, during the call
    } cases[] = {
        {RDW_INVALIDATE, true, false, {}},
        {RDW_INVALIDATE | RDW_ALLCHILDREN, true, true, {}},
        {RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW, true, false, {WM_ERASEBKGND}},
        {RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW, false, false, {WM_NCPAINT, WM_PAINT}},
        {RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW, false, false, {WM_PAINT}},
    };
    for (const auto& c : cases) {
        clear_log();
        RedrawWindow(top, nullptr, nullptr, c.flags);
        EXPECT_EQ(messages({WM_NCPAINT, WM_ERASEBKGND, WM_PAINT}, top), c.sent_now)
            << "flags " << c.flags;
        EXPECT_EQ(GetUpdateRect(top, nullptr, FALSE) != 0, c.top_due) << "flags " << c.flags;
        EXPECT_EQ(GetUpdateRect(child, nullptr, FALSE) != 0, c.child_due) << "flags " << c.flags;
        // Validates both windows, so each row starts with nothing due and does not inherit the one
        // before.
        RedrawWindow(top, nullptr, nullptr, RDW_VALIDATE | RDW_NOERASE | RDW_ALLCHILDREN);
        EXPECT_FALSE(GetUpdateRect(child, nullptr, FALSE));
    }
}

TEST_F(Paint, ResizingRepaintsTheNewRoomOrAllAsTheClassAsks) {
    struct Case {
        // CS_HREDRAW asks for a full repaint when the width changes and CS_VREDRAW when the height
        // does. Without the matching style just the new strip is due: from 100 to 120 wide that is
        // x 100 to 120. Shrinking uncovers nothing, so it repaints only with a style set.
        UINT class_style;
        SIZE to;
        RECT update; // client coordinates, empty: nothing to paint
    } cases[] = {
        {0, {120, 100}, {100, 0, 120, 100}},
        {0, {100, 130}, {0, 100, 100, 130}},
        {0, {80, 80}, {0, 0, 0, 0}},
        {CS_HREDRAW, {120, 100}, {0, 0, 120, 100}},
        {CS_HREDRAW, {100, 130}, {0, 100, 100, 130}},
        {CS_VREDRAW, {100, 130}, {0, 0, 100, 130}},
        {CS_HREDRAW | CS_VREDRAW, {80, 80}, {0, 0, 80, 80}},
    };
    for (const auto& c : cases) {
        HWND h = CreateWindowExW(0, recorder_class(c.class_style), u"", WS_POPUP | WS_VISIBLE, 0, 0,
                                 100, 100, nullptr, nullptr, nullptr, nullptr);
        // Gets the first paint out of the way, so that the update rectangle read below comes from
        // the resize.
        t::pump();
        SetWindowPos(h, nullptr, 0, 0, c.to.cx, c.to.cy, SWP_NOMOVE | SWP_NOZORDER);
        // Starts out zeroed, to match the empty rectangle of the row where nothing is due.
        RECT u{};
        GetUpdateRect(h, &u, FALSE);
        EXPECT_TRUE(EqualRect(&u, &c.update))
            << "style " << c.class_style << " to " << c.to.cx << "x" << c.to.cy << ": " << u.left
            << "," << u.top << "," << u.right << "," << u.bottom;
        DestroyWindow(h);
    }
    // The tracking size holds overlapped and sizable windows only.
    struct Min {
        // Every row asks for 50 by 20. The plain popup gets it, while the other two are held at
        // the minimum tracking width.
        DWORD style;
        SIZE got;
    } mins[] = {{WS_POPUP, {50, 20}},
                {WS_POPUP | WS_THICKFRAME, {GetSystemMetrics(SM_CXMINTRACK), 27}},
                {WS_OVERLAPPED | WS_CAPTION, {GetSystemMetrics(SM_CXMINTRACK), 27}}};
    for (const auto& m : mins) {
        HWND h = make_window(m.style | WS_VISIBLE, RECT{0, 0, 200, 200});
        SetWindowPos(h, nullptr, 0, 0, 50, 20, SWP_NOMOVE | SWP_NOZORDER);
        RECT r;
        GetWindowRect(h, &r);
        EXPECT_EQ(r.right - r.left, m.got.cx) << m.style;
        EXPECT_EQ(r.bottom - r.top, std::max<LONG>(m.got.cy, 20)) << m.style;
        DestroyWindow(h);
    }
}

TEST_F(Paint, ADcHeldAcrossAResizeDrawsIntoTheNewStore) {
    HWND top = colored(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, kRed);
    HWND child = colored(WS_CHILD | WS_VISIBLE, RECT{10, 10, 40, 40}, kGreen, top);
    t::pump();
    // Both DCs are taken once and kept over all three resizes; fetching them again in the loop
    // would defeat the test.
    HDC held = GetDC(child);
    HDC held_top = GetDC(top);
    // Grows from 100 to 200, shrinks to 50 and grows again. At 50 the child's rectangle, 10 to 40,
    // still fits, so its pixel stays readable.
    for (int size : {200, 50, 150}) {
        SetWindowPos(top, nullptr, 0, 0, size, size, SWP_NOMOVE | SWP_NOZORDER);
        t::pump();
        // Drawn after the store was replaced, and seen in it.
        EXPECT_TRUE(SetPixel(held, 5, 5, kBlue) != static_cast<COLORREF>(-1)) << size;
        EXPECT_EQ(client_pixel(child, 5, 5), kBlue) << size;
        // Follows the new size, so after growing, the fill also covers room that did not exist
        // when the DC was handed out.
        RECT whole{0, 0, size, size};
        HBRUSH b = CreateSolidBrush(kBlue);
        FillRect(held_top, &whole, b); // reaches no further than the store
        DeleteObject(b);
        EXPECT_EQ(client_pixel(top, 2, 2), kBlue) << size;
        // Repaints red and green before the next size. Otherwise blue left from this round could
        // pass for drawing done in the next.
        InvalidateRect(top, nullptr, TRUE);
        t::pump();
    }
    ReleaseDC(child, held);
    ReleaseDC(top, held_top);
    DestroyWindow(top);
}

TEST_F(Paint, OwnAndClassDCsKeepTheirAttributesAndFollowTheWindow) {
    struct Case {
        // The rows cover a DC from the common cache, one DC per window with CS_OWNDC, and one DC
        // for the whole class with CS_CLASSDC.
        UINT class_style;
        bool same_dc_for_one_window;
        bool shared_between_windows;
    } cases[] = {{0, false, false}, {CS_OWNDC, true, false}, {CS_CLASSDC, true, true}};
    for (const auto& c : cases) {
        const char16_t* cls = recorder_class(c.class_style);
        HWND a = CreateWindowExW(0, cls, u"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
        HWND b = CreateWindowExW(0, cls, u"", WS_POPUP | WS_VISIBLE, 100, 0, 50, 50, nullptr,
                                 nullptr, nullptr, nullptr);
        t::pump();
        HDC first = GetDC(a);
        // The text colour marks the DC. If the same one comes back after the release, the colour
        // must still be set.
        SetTextColor(first, kGreen);
        ReleaseDC(a, first);
        HDC again = GetDC(a);
        EXPECT_EQ(again == first, c.same_dc_for_one_window) << c.class_style;
        // A cache DC promises nothing about its attributes after a release, so the colour is
        // checked just for the rows that keep their DC.
        if (c.same_dc_for_one_window) {
            EXPECT_EQ(GetTextColor(again), kGreen) << c.class_style;
        }
        // What is drawn lands in the window the DC was asked for.
        EXPECT_TRUE(SetPixel(again, 3, 3, kBlue) != static_cast<COLORREF>(-1));
        ReleaseDC(a, again);
        HDC other = GetDC(b);
        // Compares handle values alone; again has been released by this point and is not drawn
        // with.
        EXPECT_EQ(other == again, c.shared_between_windows) << c.class_style;
        SetPixel(other, 4, 4, kRed);
        ReleaseDC(b, other);
        EXPECT_EQ(client_pixel(a, 3, 3), kBlue) << c.class_style;
        EXPECT_EQ(client_pixel(b, 4, 4), kRed) << c.class_style;
        // With a class DC both windows use one handle, so it has to follow the window it was last
        // asked for. A red pixel in a would mean that it did not.
        EXPECT_NE(client_pixel(a, 4, 4), kRed) << c.class_style;
        // BeginPaint paints with the same DC, clipped to what is due.
        InvalidateRect(a, nullptr, FALSE);
        PAINTSTRUCT ps;
        HDC painting = BeginPaint(a, &ps);
        EXPECT_EQ(painting == first, c.same_dc_for_one_window) << c.class_style;
        EndPaint(a, &ps);
        DestroyWindow(a);
        DestroyWindow(b);
        if (c.same_dc_for_one_window) {
            // An object type of 0 means that the handle names nothing any more. Both windows must
            // be destroyed first, as the class DC is shared by them.
            EXPECT_EQ(GetObjectType(first), 0u) << c.class_style; // gone with its windows
        }
    }
}

TEST_F(Paint, GetDCExClipFlags) {
    HWND top = colored(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, kRed);
    HWND child = colored(WS_CHILD | WS_VISIBLE, RECT{10, 10, 40, 40}, kBlue, top);
    t::pump();
    struct Case {
        HWND h;
        DWORD flags;
        // In client coordinates of h. The child covers 10 to 40, so (20, 20) is cut out with
        // DCX_CLIPCHILDREN while (50, 50) stays. For the child, (-5, -5) is the parent's (5, 5).
        POINT probe;
        bool visible;
    } cases[] = {
        {top, DCX_CACHE, {20, 20}, true},
        {top, DCX_CACHE | DCX_CLIPCHILDREN, {20, 20}, false},
        {top, DCX_CACHE | DCX_CLIPCHILDREN, {50, 50}, true},
        {child, DCX_CACHE, {-5, -5}, false}, // outside the child
        {child, DCX_CACHE | DCX_PARENTCLIP, {5, 5}, true},
    };
    for (const auto& c : cases) {
        HDC dc = GetDCEx(c.h, nullptr, c.flags);
        ASSERT_TRUE(dc);
        // PtVisible tests the clipping itself, so no pixel has to be drawn or read.
        EXPECT_EQ(PtVisible(dc, c.probe.x, c.probe.y) != 0, c.visible) << "flags " << c.flags;
        EXPECT_EQ(WindowFromDC(dc), c.h);
        EXPECT_EQ(ReleaseDC(c.h, dc), 1);
    }
    // DCX_INTERSECTRGN takes a screen region and keeps it.
    HDC dc = GetDCEx(top, CreateRectRgn(0, 0, 5, 5), DCX_CACHE | DCX_INTERSECTRGN);
    // The top window sits at the screen origin, so the region's screen coordinates equal client
    // coordinates here.
    EXPECT_TRUE(PtVisible(dc, 2, 2));
    EXPECT_FALSE(PtVisible(dc, 50, 50));
    ReleaseDC(top, dc);
    // A handle that is no window DC is refused with 0, where a real release answers 1.
    EXPECT_EQ(ReleaseDC(top, reinterpret_cast<HDC>(0x1234)), 0);
}

TEST_F(Paint, ScrollDCMovesWithinTheDC) {
    HWND h = colored(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, kRed);
    t::pump();
    HDC dc = GetDC(h);
    // A green band 10 pixels wide at the left edge is the marker.
    RECT band{0, 0, 10, 100};
    HBRUSH green = CreateSolidBrush(kGreen);
    FillRect(dc, &band, green);
    DeleteObject(green);
    // One rectangle serves as both the scrolled area and the clip, so pixels pushed past its right
    // edge are lost.
    RECT scroll{0, 0, 100, 100}, upd;
    EXPECT_TRUE(ScrollDC(dc, 30, 0, &scroll, &scroll, nullptr, &upd));
    // Shifted right by 30, the band now covers x 30 to 39.
    EXPECT_EQ(GetPixel(dc, 35, 50), kGreen);
    EXPECT_EQ(GetPixel(dc, 5, 50), kGreen); // left alone: it is the caller's to repaint
    EXPECT_EQ(upd.left, 0);
    // Everything left of the shift, x 0 to 29, was uncovered and is reported as the area to
    // repaint.
    EXPECT_EQ(upd.right, 30);
    ReleaseDC(h, dc);
}

} // namespace
} // namespace kestrel::user::test
