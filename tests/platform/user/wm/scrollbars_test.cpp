// A window's own scroll bars: the API round trip, the bars showing and
// hiding with the range (the client area and WM_SIZE following), the size
// box, and presses on them tracked on the test clock.
#include "platform/user/testing.h"

#include <win32/winbase.h>
#include <win32/winerror.h>
#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <gtest/gtest.h>

#include <vector>

namespace kestrel::user::test {
namespace {

namespace t = kestrel::user::testing;

// One logged message, with wp and lp kept raw: the tests later take the scroll code from the low
// word of wp and the thumb position from its high word, and check that lp names no control.
struct Got {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};
// Global because a window procedure is a plain function with no fixture to reach. SetUp empties
// it, and tests empty it again just before a step they measure, since creating the window already
// logs a WM_SIZE.
std::vector<Got> g_got;

LRESULT CALLBACK scrolled_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SIZE || msg == WM_VSCROLL || msg == WM_HSCROLL)
        g_got.push_back({msg, wp, lp});
    // A bar does not move its own position on an arrow press, so the procedure does it here. Thumb
    // codes get no such answer, which is why the stored position stays put during the drag tested
    // below.
    if (msg == WM_VSCROLL && LOWORD(wp) == SB_LINEDOWN)
        SetScrollPos(h, SB_VERT, GetScrollPos(h, SB_VERT) + 1, TRUE);
    return DefWindowProcW(h, msg, wp, lp);
}

class WindowScrollBars : public ::testing::Test {
protected:
    void SetUp() override {
        t::reset();
        g_got.clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = scrolled_proc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = u"Scrolled";
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // class.
        ASSERT_TRUE(RegisterClassW(&wc));
    }
    void TearDown() override { t::shutdown(); }

    // The one-pixel border on each side leaves a client area of 200 by 150 when no bar is shown.
    // Pumping before the return lets pending messages be handled first.
    static HWND window(DWORD style) {
        HWND h = CreateWindowExW(0, u"Scrolled", u"", WS_POPUP | WS_BORDER | WS_VISIBLE | style, 50,
                                 50, 202, 152, nullptr, nullptr, nullptr, nullptr);
        t::pump();
        return h;
    }
    static SIZE client(HWND h) {
        RECT r;
        GetClientRect(h, &r);
        // A client rectangle starts at 0,0, so right and bottom are its width and height.
        return SIZE{r.right, r.bottom};
    }
    static std::vector<int> codes() {
        std::vector<int> out;
        for (const Got& g : g_got)
            if (g.msg == WM_VSCROLL)
                out.push_back(LOWORD(g.wp));
        return out;
    }
    static int sizes() {
        int n = 0;
        for (const Got& g : g_got)
            n += g.msg == WM_SIZE;
        return n;
    }
};

TEST_F(WindowScrollBars, BarsShowAndHideWithTheRange) {
    HWND h = window(0);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    // No bar style and no range set so far, so there is nothing to report, not even a default
    // range.
    EXPECT_FALSE(GetScrollInfo(h, SB_VERT, &si));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_SCROLLBARS));
    EXPECT_EQ(client(h).cx, 200);

    // The steps share one window and build on each other, because a field outside the mask keeps
    // its earlier value. In the second step only the page is written: 0 to 99 is 100 positions, a
    // page of 100 covers them, and the bar goes. A shown bar takes 16 pixels, 200 - 16 = 184.
    struct Step {
        int max;
        UINT page;
        UINT mask;
        bool shown;
        int width; // the client's
    } steps[] = {
        {99, 50, SIF_RANGE | SIF_PAGE, true, 184},           // half the range in view
        {99, 100, SIF_PAGE, false, 200},                     // all of it in view
        {99, 10, SIF_PAGE, true, 184},                       //
        {0, 0, SIF_RANGE | SIF_PAGE, false, 200},            // no range
        {0, 0, SIF_RANGE | SIF_DISABLENOSCROLL, true, 184},  // kept, but disabled
        {50, 0, SIF_RANGE | SIF_DISABLENOSCROLL, true, 184}, // enabled again
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.max * 1000 + s.page);
        g_got.clear();
        const SIZE before = client(h);
        SCROLLINFO set{sizeof set, s.mask, 0, s.max, s.page, 0, 0};
        SetScrollInfo(h, SB_VERT, &set, TRUE);
        const bool shown = GetWindowLongPtrW(h, GWL_STYLE) & WS_VSCROLL;
        EXPECT_EQ(shown, s.shown);
        EXPECT_EQ(client(h).cx, s.width);
        // WM_SIZE is due once when the width changes and not at all otherwise; the last step goes
        // from 184 to 184 and must send none.
        EXPECT_EQ(sizes(), before.cx != s.width ? 1 : 0);
    }
    SCROLLBARINFO sbi{};
    sbi.cbSize = sizeof sbi;
    ASSERT_TRUE(GetScrollBarInfo(h, OBJID_VSCROLL, &sbi));
    // Screen coordinates: the window's left edge, its border, then the client width, which makes
    // 235.
    EXPECT_EQ(sbi.rcScrollBar.left, 50 + 1 + 184);
    EXPECT_EQ(sbi.rcScrollBar.right - sbi.rcScrollBar.left, 16);
    EXPECT_EQ(sbi.rgstate[0], 0u);
    // The call succeeds for a bar the window does not have and reports it as invisible.
    ASSERT_TRUE(GetScrollBarInfo(h, OBJID_HSCROLL, &sbi));
    EXPECT_TRUE(sbi.rgstate[0] & STATE_SYSTEM_INVISIBLE);

    // The disabled state of SIF_DISABLENOSCROLL shows as unavailable.
    SCROLLINFO none{sizeof none, SIF_RANGE | SIF_DISABLENOSCROLL, 0, 0, 0, 0, 0};
    SetScrollInfo(h, SB_VERT, &none, TRUE);
    GetScrollBarInfo(h, OBJID_VSCROLL, &sbi);
    EXPECT_EQ(sbi.rgstate[0], DWORD(STATE_SYSTEM_UNAVAILABLE));
}

TEST_F(WindowScrollBars, EveryMaskRoundTrips) {
    HWND h = window(WS_VSCROLL | WS_HSCROLL);
    // The style gives the default range.
    int lo = -1, hi = -1;
    EXPECT_TRUE(GetScrollRange(h, SB_HORZ, &lo, &hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, -10, 90, 20, 75, 0};
    // The requested 75 is clamped to max - page + 1 = 90 - 20 + 1 = 71, and the call answers the
    // position that resulted.
    EXPECT_EQ(SetScrollInfo(h, SB_HORZ, &si, FALSE), 71); // the last page starts at 71
    // Sevens mark fields that must come back untouched because the mask did not ask for them. The
    // size and mask in `want` are not compared. With no drag under way the track position equals
    // the position, 71.
    struct Ask {
        UINT mask;
        SCROLLINFO want;
    } asks[] = {
        {SIF_RANGE, {0, 0, -10, 90, 7, 7, 7}},  {SIF_PAGE, {0, 0, 7, 7, 20, 7, 7}},
        {SIF_POS, {0, 0, 7, 7, 7, 71, 7}},      {SIF_TRACKPOS, {0, 0, 7, 7, 7, 7, 71}},
        {SIF_ALL, {0, 0, -10, 90, 20, 71, 71}},
    };
    for (const Ask& a : asks) {
        SCROLLINFO got{sizeof got, a.mask, 7, 7, 7, 7, 7};
        ASSERT_TRUE(GetScrollInfo(h, SB_HORZ, &got));
        EXPECT_EQ(got.nMin, a.want.nMin) << a.mask;
        EXPECT_EQ(got.nMax, a.want.nMax) << a.mask;
        EXPECT_EQ(got.nPage, a.want.nPage) << a.mask;
        EXPECT_EQ(got.nPos, a.want.nPos) << a.mask;
        EXPECT_EQ(got.nTrackPos, a.want.nTrackPos) << a.mask;
    }
    EXPECT_EQ(SetScrollPos(h, SB_HORZ, 0, FALSE), 71);
    EXPECT_EQ(GetScrollPos(h, SB_HORZ), 0);
    EXPECT_TRUE(SetScrollRange(h, SB_HORZ, 5, 8, FALSE));
    // Position 0 lies below the new minimum, so it is pulled up to 5.
    EXPECT_EQ(GetScrollPos(h, SB_HORZ), 5);

    SCROLLINFO bad{sizeof bad, 0x100, 0, 0, 0, 0, 0};
    EXPECT_EQ(SetScrollInfo(h, SB_VERT, &bad, FALSE), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(GetScrollInfo(h, SB_BOTH, &si));
    EXPECT_FALSE(GetScrollInfo(reinterpret_cast<HWND>(0x1234), SB_VERT, &si));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));

    // EnableScrollBar answers FALSE when nothing changes.
    EXPECT_TRUE(EnableScrollBar(h, SB_BOTH, ESB_DISABLE_DOWN));
    EXPECT_FALSE(EnableScrollBar(h, SB_VERT, ESB_DISABLE_DOWN));
    EXPECT_TRUE(EnableScrollBar(h, SB_VERT, ESB_ENABLE_BOTH));
}

TEST_F(WindowScrollBars, BothBarsLeaveASizeBoxInTheCorner) {
    HWND h = window(WS_THICKFRAME);
    EXPECT_TRUE(ShowScrollBar(h, SB_BOTH, TRUE));
    RECT wr;
    GetWindowRect(h, &wr);
    // The sizing frame takes 4 pixels on each side and the bar 16, which leaves 178 by 126.
    EXPECT_EQ(client(h).cx, 202 - 8 - 16);
    EXPECT_EQ(client(h).cy, 152 - 8 - 16);
    // In from the frame by 4, then by half of the 16-pixel box, which is its centre.
    POINT corner{wr.right - 4 - 8, wr.bottom - 4 - 8};
    EXPECT_EQ(SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)), HTSIZE);
    // The corner drags the window's size like its frame's corner.
    t::mouse_button(corner, MouseButton::Left, true);
    t::pump();
    t::mouse_move(POINT{corner.x + 20, corner.y + 10});
    t::mouse_button(POINT{corner.x + 20, corner.y + 10}, MouseButton::Left, false);
    t::pump();
    RECT after;
    GetWindowRect(h, &after);
    EXPECT_EQ(after.right - after.left, 222);
    EXPECT_EQ(after.bottom - after.top, 162);
    EXPECT_TRUE(ShowScrollBar(h, SB_HORZ, FALSE));
    EXPECT_EQ(client(h).cy, 162 - 8);
}

TEST_F(WindowScrollBars, PressesAreTrackedAsTheControlTracksThem) {
    HWND h = window(WS_VSCROLL);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 100, 10, 0, 0};
    SetScrollInfo(h, SB_VERT, &si, TRUE);
    SCROLLBARINFO sbi{};
    sbi.cbSize = sizeof sbi;
    GetScrollBarInfo(h, OBJID_VSCROLL, &sbi);
    const int x = sbi.rcScrollBar.left + 8;
    const POINT arrow{x, sbi.rcScrollBar.bottom - 5};
    t::mouse_button(arrow, MouseButton::Left, true);
    t::pump();
    EXPECT_EQ(codes(), std::vector<int>{SB_LINEDOWN});
    // The press scrolls at once, the held button repeats after the 400 ms wait and again 50 ms
    // later, giving three codes.
    t::advance(400);
    t::pump();
    t::advance(50);
    t::pump();
    EXPECT_EQ(codes().size(), 3u);
    GetScrollBarInfo(h, OBJID_VSCROLL, &sbi);
    // Index 5 of rgstate is the bottom arrow; index 0 is the bar as a whole.
    EXPECT_TRUE(sbi.rgstate[5] & STATE_SYSTEM_PRESSED);
    t::mouse_button(arrow, MouseButton::Left, false);
    t::pump();
    EXPECT_EQ(codes().back(), SB_ENDSCROLL);
    for (const Got& g : g_got)
        if (g.msg == WM_VSCROLL) {
            EXPECT_EQ(g.lp, 0); // the window's own bar: no control handle
        }
    // Three line-down codes, each raising the position by one in scrolled_proc.
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 3);

    // A drag of the thumb tracks; GetScrollInfo gives the track position.
    g_got.clear();
    // Asked again because the thumb has moved with the position. xyThumbTop counts from the top of
    // the bar, so the bar's own top is added to get a screen point.
    GetScrollBarInfo(h, OBJID_VSCROLL, &sbi);
    const POINT grab{x, sbi.rcScrollBar.top + sbi.xyThumbTop + 3};
    t::mouse_button(grab, MouseButton::Left, true);
    t::mouse_move(POINT{grab.x, grab.y + 40});
    t::pump();
    ASSERT_FALSE(codes().empty());
    EXPECT_EQ(codes().back(), SB_THUMBTRACK);
    SCROLLINFO track{sizeof track, SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(h, SB_VERT, &track);
    EXPECT_EQ(track.nPos, 3);
    // The high word of wp holds 16 bits of position; the cast to short restores its sign.
    EXPECT_EQ(track.nTrackPos, static_cast<short>(HIWORD(g_got.back().wp)));
    EXPECT_GT(track.nTrackPos, 3);
    t::mouse_button(POINT{grab.x, grab.y + 40}, MouseButton::Left, false);
    t::pump();
    std::vector<int> got = codes();
    // The release first reports the final thumb position and then ends the scroll, so at least two
    // codes are present here.
    EXPECT_EQ(got[got.size() - 2], SB_THUMBPOSITION);
    EXPECT_EQ(got.back(), SB_ENDSCROLL);
}

} // namespace
} // namespace kestrel::user::test
