// The SCROLLBAR control under the mouse on the test clock (arrows and page
// areas repeating, the thumb dragged and snapping back), from the keyboard,
// and through the scroll-bar API.
#include "platform/user/controls/controls_fixture.h"

namespace kestrel::user::test {
namespace {

// A parent that scrolls as programs do: each code moves the bar's position.
class ScrollBars : public Controls {
protected:
    void SetUp() override {
        Controls::SetUp();
        // Installed after the base SetUp, as the parent's reply to scroll messages. Returning
        // false leaves a message unanswered by this hook. Without it a bar would send its codes
        // but keep its position, and the tests that count positions would see no movement.
        answer() = [](HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT& r) {
            if (msg != WM_VSCROLL && msg != WM_HSCROLL)
                return false;
            HWND bar = reinterpret_cast<HWND>(lp);
            // SIF_ALL includes the track position, which during a drag holds the full 32-bit
            // value; the message itself carries just 16 bits of it.
            SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
            GetScrollInfo(bar, SB_CTL, &si);
            int pos = si.nPos;
            switch (LOWORD(wp)) {
            case SB_LINEUP:
                pos -= 1;
                break;
            case SB_LINEDOWN:
                pos += 1;
                break;
            case SB_PAGEUP:
                pos -= static_cast<int>(si.nPage);
                break;
            case SB_PAGEDOWN:
                pos += static_cast<int>(si.nPage);
                break;
            case SB_THUMBTRACK:
                pos = si.nTrackPos;
                break;
            case SB_TOP:
                // The new position is not limited here. SetScrollPos does that: with range 0 to
                // 100 and page 10, SB_BOTTOM asks for 100 and the bar ends at 91.
                pos = si.nMin;
                break;
            case SB_BOTTOM:
                pos = si.nMax;
                break;
            // SB_THUMBPOSITION and SB_ENDSCROLL land here and set the position already held, since
            // the last SB_THUMBTRACK has moved the bar.
            default:
                break;
            }
            SetScrollPos(bar, SB_CTL, pos, TRUE);
            r = 0;
            return true;
        };
    }

    // A vertical bar 16 x 200: arrows 16, track 168.
    HWND bar(int min, int max, UINT page, int pos = 0) {
        // A new control has an empty range, so the range, page and position are set in one call
        // afterwards, and the pump lets the bar paint before the mouse is used on it.
        HWND h = make(u"SCROLLBAR", SBS_VERT | WS_TABSTOP, u"", RECT{10, 10, 26, 210});
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, min, max, page, pos, 0};
        SetScrollInfo(h, SB_CTL, &si, TRUE);
        t::pump();
        return h;
    }

    // Scroll codes in the order the parent heard them, counted since the last heard().clear(). The
    // SB_ code is in the low word; the high word carries a thumb position.
    static std::vector<int> codes(UINT msg = WM_VSCROLL) {
        std::vector<int> out;
        for (const Heard& h : of(msg))
            out.push_back(LOWORD(h.wp));
        return out;
    }
    // OBJID_CLIENT asks about the control itself rather than a window's built-in bars. cbSize has
    // to be filled in before the call. The thumb's top and bottom are pixels from the top of the
    // bar, so tests can use them as mouse positions.
    static SCROLLBARINFO info(HWND h) {
        SCROLLBARINFO sbi{};
        sbi.cbSize = sizeof sbi;
        EXPECT_TRUE(GetScrollBarInfo(h, OBJID_CLIENT, &sbi));
        return sbi;
    }
};

TEST_F(ScrollBars, AHeldArrowRepeatsAfterTheFirstDelay) {
    HWND h = bar(0, 100, 10);
    // The lower arrow covers y 184 to 199 of the 200 pixel bar, so 195 is well inside it.
    down(h, 8, 205 - 10); // the down arrow
    EXPECT_EQ(codes(), std::vector<int>{SB_LINEDOWN});
    EXPECT_EQ(heard().back().lp, reinterpret_cast<LPARAM>(h));
    advance(399);
    EXPECT_EQ(codes().size(), 1u);
    // The press itself sends the first code. The second comes at exactly 400 ms and the later ones
    // 50 ms apart, so four more steps make six.
    advance(1);
    EXPECT_EQ(codes().size(), 2u);
    for (int i = 0; i < 4; ++i)
        advance(50);
    EXPECT_EQ(codes().size(), 6u);
    // Off the arrow it stops, and goes on when the mouse comes back.
    move(h, 100, 195);
    advance(200);
    EXPECT_EQ(codes().size(), 6u);
    move(h, 8, 195);
    advance(50);
    EXPECT_EQ(codes().size(), 7u);
    up(h, 8, 195);
    EXPECT_EQ(codes().back(), SB_ENDSCROLL);
    // Seven SB_LINEDOWN codes moved the bar by one each; the eighth message is SB_ENDSCROLL, which
    // moves nothing.
    EXPECT_EQ(GetScrollPos(h, SB_CTL), 7);
    advance(500);
    EXPECT_EQ(codes().size(), 8u); // nothing after the release
}

TEST_F(ScrollBars, APageAreaRepeatsUntilTheThumbReachesTheMouse) {
    HWND h = bar(0, 100, 10);
    // The thumb starts at y 16 and is 16 long with 152 pixels of room, and the last position is
    // 91. Eight pages give position 80 and a thumb top near 16 + 152 * 80 / 91 = 149, which covers
    // the mouse at 150. The repeats get there after about 700 ms, well within the 1500 ms that
    // pass.
    down(h, 8, 150);
    EXPECT_EQ(codes(), std::vector<int>{SB_PAGEDOWN});
    for (int i = 0; i < 30; ++i)
        advance(50);
    up(h, 8, 150);
    // The thumb is under the mouse: the last page did not go past it.
    SCROLLBARINFO sbi = info(h);
    EXPECT_LE(sbi.xyThumbTop, 150);
    EXPECT_GT(sbi.xyThumbBottom, 150);
    std::vector<int> got = codes();
    EXPECT_EQ(got.back(), SB_ENDSCROLL);
    EXPECT_LT(got.size(), 30u);
}

TEST_F(ScrollBars, TheThumbIsDraggedAndSnapsBackWhenTheMouseGoesFar) {
    struct Case {
        int min, max;
        UINT page;
        int drag;     // pixels down the bar
        int expected; // SB_THUMBTRACK position
    } cases[] = {
        {0, 100, 0, 84, 55},    // square thumb 16, room 152: 84 / 152 of 100
        {0, 100, 10, 50, 30},   // thumb 16 (168 * 10 / 101), room 152, last 91
        {0, 99, 50, 42, 25},    // thumb 84 (half the track), room 84, last 50
        {0, 1000, 0, 100, 658}, // rounded to the nearest position
        {-50, 50, 0, 200, 50},  // dragged past the end: the last position
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max);
        heard().clear();
        // Starting at the minimum puts the thumb at the top of the track, so the drag distance
        // alone decides the result. The range from -50 would otherwise start half way down.
        HWND h = bar(c.min, c.max, c.page, c.min);
        SCROLLBARINFO sbi = info(h);
        // Two pixels into the thumb. The offset is kept during the drag, so the distance moved
        // counts and not the mouse's own position.
        const int grab = sbi.xyThumbTop + 2;
        down(h, 8, grab);
        move(h, 8, grab + c.drag);
        ASSERT_FALSE(codes().empty());
        EXPECT_EQ(codes().back(), SB_THUMBTRACK);
        // HIWORD is unsigned, and the cast to short makes a position below zero compare correctly
        // for ranges that start there.
        EXPECT_EQ(static_cast<short>(HIWORD(of(WM_VSCROLL).back().wp)), c.expected);
        // The track position is read before the button goes up, while the drag is still running.
        SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(h, SB_CTL, &si);
        EXPECT_EQ(si.nTrackPos, c.expected);
        up(h, 8, grab + c.drag);
        std::vector<int> got = codes();
        ASSERT_GE(got.size(), 2u);
        // A release sends two messages: the final position first, then the end of scrolling.
        EXPECT_EQ(got[got.size() - 2], SB_THUMBPOSITION);
        EXPECT_EQ(got.back(), SB_ENDSCROLL);
        // The bars share one rectangle, so the old one has to go before the next is put there and
        // pressed.
        DestroyWindow(h);
    }

    // Far to the side, the thumb goes back to where the drag began.
    heard().clear();
    HWND h = bar(0, 100, 0, 20);
    const int grab = info(h).xyThumbTop + 2;
    down(h, 8, grab);
    // From position 20 the thumb is about 30 pixels down the track; 50 more give 80 / 152 of 100,
    // about 53.
    move(h, 8, grab + 50);
    EXPECT_GT(GetScrollPos(h, SB_CTL), 20);
    // The distance is sideways, 200 pixels from a bar 16 wide, with the height along the track
    // unchanged.
    move(h, 8 + 200, grab + 50);
    EXPECT_EQ(static_cast<short>(HIWORD(of(WM_VSCROLL).back().wp)), 20);
    up(h, 8 + 200, grab + 50);
    // Released while still far away, the bar reports the starting position as the final one too.
    EXPECT_EQ(static_cast<short>(HIWORD(of(WM_VSCROLL).at(of(WM_VSCROLL).size() - 2).wp)), 20);
}

TEST_F(ScrollBars, KeysScrollWhileFocused) {
    HWND h = bar(0, 100, 10, 50);
    SetFocus(h);
    EXPECT_EQ(SendMessageW(h, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
    struct Case {
        UINT vk;
        int code;
        int pos;
    } cases[] = {
        {VK_DOWN, SB_LINEDOWN, 51}, {VK_UP, SB_LINEUP, 50},    {VK_RIGHT, SB_LINEDOWN, 51},
        {VK_NEXT, SB_PAGEDOWN, 61}, {VK_PRIOR, SB_PAGEUP, 51}, {VK_END, SB_BOTTOM, 91},
        {VK_HOME, SB_TOP, 0},
    };
    // The cases run on one bar, so each position builds on the one before: 50, 51, 50, 51, 61, 51.
    // VK_END gives 91 because the page of 10 keeps the last position at 100 - 10 + 1. Right acts
    // as down on a vertical bar.
    for (const Case& c : cases) {
        heard().clear();
        press(c.vk);
        EXPECT_EQ(codes(), (std::vector<int>{c.code, SB_ENDSCROLL})) << c.vk;
        EXPECT_EQ(GetScrollPos(h, SB_CTL), c.pos) << c.vk;
    }
}

TEST_F(ScrollBars, DisabledArrowsAndTheProportionalThumb) {
    HWND h = bar(0, 100, 0);
    EXPECT_TRUE(EnableScrollBar(h, SB_CTL, ESB_DISABLE_UP));
    // The answer tells whether anything changed, so a repeat of the same request gives FALSE.
    EXPECT_FALSE(EnableScrollBar(h, SB_CTL, ESB_DISABLE_UP)); // already so
    down(h, 8, 5);
    up(h, 8, 5);
    EXPECT_TRUE(codes().empty());
    SCROLLBARINFO sbi = info(h);
    // In rgstate, entry 0 is the whole bar, 1 the upper arrow and 5 the lower arrow. One disabled
    // arrow leaves the other usable; with both disabled the bar as a whole counts as unavailable.
    EXPECT_EQ(sbi.rgstate[1], DWORD(STATE_SYSTEM_UNAVAILABLE));
    EXPECT_EQ(sbi.rgstate[5], 0u);
    EnableScrollBar(h, SB_CTL, ESB_DISABLE_BOTH);
    EXPECT_EQ(info(h).rgstate[0], DWORD(STATE_SYSTEM_UNAVAILABLE));
    EnableScrollBar(h, SB_CTL, ESB_ENABLE_BOTH);

    // The thumb is as long as the page is of the range, never below 8.
    struct Case {
        UINT page;
        int length;
    } cases[] = {{0, 16}, {101, 168}, {50, 83}, {1, 8}};
    for (const Case& c : cases) {
        // SIF_PAGE alone leaves the range 0 to 100 as it was, which is 101 positions. A page of 50
        // gives 168 * 50 / 101 = 83, a page of 101 fills the track, a page of 1 would give 1 and
        // is raised to 8, and no page gives a square thumb.
        SCROLLINFO si{sizeof si, SIF_PAGE, 0, 0, c.page, 0, 0};
        SetScrollInfo(h, SB_CTL, &si, TRUE);
        sbi = info(h);
        EXPECT_EQ(sbi.xyThumbBottom - sbi.xyThumbTop, c.length) << c.page;
        EXPECT_EQ(sbi.dxyLineButton, 16);
    }

    // SIF_DISABLENOSCROLL disables a bar with nothing to scroll.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_DISABLENOSCROLL, 0, 0, 0, 0, 0};
    SetScrollInfo(h, SB_CTL, &si, TRUE);
    // FALSE shows that both arrows were already disabled by the call before.
    EXPECT_FALSE(EnableScrollBar(h, SB_CTL, ESB_DISABLE_BOTH));
}

TEST_F(ScrollBars, TheApiClampsAndAnswers) {
    HWND h = make(u"SCROLLBAR", SBS_HORZ, u"", RECT{10, 10, 210, 26});
    int lo = -1, hi = -1;
    EXPECT_TRUE(GetScrollRange(h, SB_CTL, &lo, &hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0); // a control starts with no range
    struct Case {
        int min, max;
        UINT page;
        int pos;
        UINT want_page;
        int want_pos;
    } cases[] = {
        {0, 100, 10, 500, 10, 91},
        {0, 100, 500, 50, 101, 0},
        {10, 20, 0, -5, 0, 10},
        {5, 1, 0, 3, 0, 5}, // max below min: no range
    };
    // The page is limited first, to at most max - min + 1, and then the position to max - page + 1
    // when there is a page. A page of 500 becomes 101, which leaves 0 as the one position; a page
    // of 10 turns 500 into 91.
    for (const Case& c : cases) {
        SCROLLINFO si{sizeof si, SIF_ALL, c.min, c.max, c.page, c.pos, 0};
        SetScrollInfo(h, SB_CTL, &si, FALSE);
        SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
        ASSERT_TRUE(GetScrollInfo(h, SB_CTL, &got));
        EXPECT_EQ(got.nPage, c.want_page) << c.max;
        EXPECT_EQ(got.nPos, c.want_pos) << c.max;
    }
    SetScrollRange(h, SB_CTL, 0, 50, FALSE);
    // The answer is the previous position, 5, left by the last case and still valid in the new
    // range.
    EXPECT_EQ(SetScrollPos(h, SB_CTL, 30, FALSE), 5);
    EXPECT_EQ(GetScrollPos(h, SB_CTL), 30);
    // The span between these ends is 0xfffffffe, more than a signed 32-bit value can hold, so the
    // call is refused.
    EXPECT_FALSE(SetScrollRange(h, SB_CTL, -0x7fffffff, 0x7fffffff, FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_SCROLLBAR_RANGE));
    // The structure may be passed without its last field, 4 bytes shorter, but 8 bytes less
    // matches neither accepted size.
    SCROLLINFO bad{sizeof bad - 8, SIF_ALL, 0, 0, 0, 0, 0};
    EXPECT_FALSE(GetScrollInfo(h, SB_CTL, &bad));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    // A horizontal bar speaks WM_HSCROLL.
    down(h, 195, 8);
    up(h, 195, 8);
    EXPECT_EQ(codes(WM_HSCROLL), (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));
}

TEST_F(ScrollBars, AlignmentStylesTakeTheStandardThickness) {
    struct Case {
        DWORD style;
        RECT want;
    } cases[] = {
        {SBS_HORZ | SBS_TOPALIGN, {10, 10, 110, 26}},
        {SBS_HORZ | SBS_BOTTOMALIGN, {10, 84, 110, 100}},
        {SBS_VERT | SBS_LEFTALIGN, {10, 10, 26, 100}},
        {SBS_VERT | SBS_RIGHTALIGN, {94, 10, 110, 100}},
        {SBS_SIZEBOX | SBS_SIZEBOXBOTTOMRIGHTALIGN, {94, 84, 110, 100}},
        {SBS_HORZ, {10, 10, 110, 100}},
    };
    // The rectangle asked for is 100 by 90. An aligned bar keeps its length and the named edge and
    // becomes 16 thick, so the bottom one starts at 100 - 16 = 84. The size box takes 16 both
    // ways, and the last case, with no alignment style, keeps the whole rectangle.
    for (const Case& c : cases) {
        HWND h = make(u"SCROLLBAR", c.style, u"", RECT{10, 10, 110, 100});
        RECT r;
        GetWindowRect(h, &r);
        // Passing two points converts both corners of the rectangle from the screen to the
        // parent's client area.
        MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, c.want.left) << c.style;
        EXPECT_EQ(r.top, c.want.top) << c.style;
        EXPECT_EQ(r.right, c.want.right) << c.style;
        EXPECT_EQ(r.bottom, c.want.bottom) << c.style;
        DestroyWindow(h);
    }
}

TEST_F(ScrollBars, DraggingASizeGripSizesTheParent) {
    SetWindowLongPtrW(parent_, GWL_STYLE, GetWindowLongPtrW(parent_, GWL_STYLE) | WS_THICKFRAME);
    // A changed frame style takes effect once the frame is recalculated. The client area is read
    // after this, because a thicker frame makes it smaller and the grip is placed by its corner.
    SetWindowPos(parent_, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    RECT client;
    GetClientRect(parent_, &client);
    HWND grip = make(u"SCROLLBAR", SBS_SIZEGRIP | SBS_SIZEBOXBOTTOMRIGHTALIGN, u"", client);
    RECT before;
    GetWindowRect(parent_, &before);
    down(grip, 8, 8);
    move(grip, 8 + 30, 8 + 20);
    up(grip, 8 + 30, 8 + 20);
    RECT after;
    GetWindowRect(parent_, &after);
    EXPECT_EQ(after.right - after.left, before.right - before.left + 30);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top + 20);
    // The grip moves the lower right corner, so the left edge stays where it was.
    EXPECT_EQ(after.left, before.left);
}

TEST_F(ScrollBars, TheParentsBrushFillsThePageAreas) {
    HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
    // Replaces the scrolling reply from SetUp, which this test does not need. The lambda refers to
    // the local brush, so the bar is destroyed before the brush is deleted.
    answer() = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT& r) {
        if (msg != WM_CTLCOLORSCROLLBAR)
            return false;
        r = reinterpret_cast<LRESULT>(red);
        return true;
    };
    HWND h = bar(0, 100, 10);
    // bar() has already painted the control once, so it is marked dirty to make it ask for the
    // brush again.
    InvalidateRect(h, nullptr, FALSE);
    t::pump();
    // At position 0 the thumb covers y 16 to 31, and the lower arrow starts at 184, so 150 is in
    // the page area below the thumb.
    POINT p = screen(h, 8, 150);
    EXPECT_EQ(t::screen_pixel(p.x, p.y), RGB(200, 0, 0));
    EXPECT_EQ(of(WM_CTLCOLORSCROLLBAR).back().lp, reinterpret_cast<LPARAM>(h));
    DestroyWindow(h);
    DeleteObject(red);
}

} // namespace
} // namespace kestrel::user::test
