// The tooltip control driven as a program would: a tool over a window, the
// mouse moved in as if by the user, the tip read back from the screen.
#include "platform/user/testing.h"

#include <win32/commctrl.h>
#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <gtest/gtest.h>

#include <string>

namespace kestrel::user::test {
namespace {

namespace t = kestrel::user::testing;

constexpr COLORREF kHostColor = RGB(255, 255, 255);
int g_host_moves = 0;
constexpr POINT kElsewhere{50, 350};

LRESULT CALLBACK host_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_MOUSEMOVE)
        ++g_host_moves;
    return DefWindowProcW(h, msg, wp, lp);
}

class Tooltips : public ::testing::Test {
protected:
    void SetUp() override {
        t::reset();
        g_host_moves = 0;
        InitCommonControls();
        WNDCLASSW wc{};
        wc.lpfnWndProc = &host_proc;
        wc.hbrBackground = CreateSolidBrush(kHostColor);
        wc.lpszClassName = u"TipHost";
        ASSERT_TRUE(RegisterClassW(&wc));
        host_ = CreateWindowExW(0, u"TipHost", u"", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100,
                                nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(host_);
        // Somewhere else to move to: leaving means entering another window.
        other_ = CreateWindowExW(0, u"TipHost", u"", WS_POPUP | WS_VISIBLE, 0, 300, 100, 100,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(other_);
    }
    void TearDown() override { t::shutdown(); }

    HWND make_tip(DWORD style = TTS_ALWAYSTIP) {
        HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | style, 0, 0,
                                   0, 0, host_, nullptr, nullptr, nullptr);
        EXPECT_TRUE(tip);
        return tip;
    }

    BOOL add_tool(HWND tip, const char16_t* text, UINT size = sizeof(TOOLINFOW)) {
        TOOLINFOW ti{};
        ti.cbSize = size;
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        ti.hwnd = host_;
        ti.uId = reinterpret_cast<UINT_PTR>(host_);
        ti.lpszText = const_cast<LPWSTR>(text);
        return BOOL(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
    }

    // Moves into the host and waits out the initial delay.
    void hover(POINT at = {150, 150}) {
        t::mouse_move(at);
        t::pump();
        t::advance(500);
        t::pump();
    }

    static RECT rect_of(HWND h) {
        RECT r{};
        GetWindowRect(h, &r);
        return r;
    }

    HWND host_ = nullptr;
    HWND other_ = nullptr; // holds kElsewhere
};

TEST_F(Tooltips, ShowsNearTheCursorAfterTheInitialDelayInTheTipColours) {
    HWND tip = make_tip();
    ASSERT_TRUE(add_tool(tip, u"Save the file"));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);

    t::mouse_move(POINT{150, 150});
    t::pump();
    t::advance(499);
    t::pump();
    EXPECT_FALSE(IsWindowVisible(tip));
    t::advance(1);
    t::pump();
    ASSERT_TRUE(IsWindowVisible(tip));
    // The host's own procedure still hears the mouse through the subclass.
    EXPECT_GT(g_host_moves, 0);

    RECT r = rect_of(tip);
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.top, 170);
    EXPECT_GT(r.right - r.left, 20);
    EXPECT_GT(r.bottom - r.top, 8);
    EXPECT_EQ(t::screen_pixel(r.left, r.top), GetSysColor(COLOR_INFOTEXT));       // border
    EXPECT_EQ(t::screen_pixel(r.left + 1, r.top + 1), GetSysColor(COLOR_INFOBK)); // inside

    SendMessageW(tip, TTM_SETTIPTEXTCOLOR, RGB(0, 0, 128), 0);
    SendMessageW(tip, TTM_SETTIPBKCOLOR, RGB(255, 255, 0), 0);
    InvalidateRect(tip, nullptr, TRUE);
    t::pump();
    EXPECT_EQ(t::screen_pixel(r.left, r.top), RGB(0, 0, 128));
    EXPECT_EQ(t::screen_pixel(r.left + 1, r.top + 1), RGB(255, 255, 0));

    // Destroying the tip gives the host its own procedure back.
    DestroyWindow(tip);
    EXPECT_EQ(GetWindowLongPtrW(host_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&host_proc));
}

TEST_F(Tooltips, HidesOnButtonLeaveAutopopPopAndDeactivation) {
    struct Case {
        const char* name;
        void (*act)(HWND tip);
        bool shows_again_on_reentry;
    } cases[] = {
        {"button down",
         [](HWND) {
             t::mouse_button(POINT{150, 150}, MouseButton::Left, true);
         },
         true},
        {"leave", [](HWND) { t::mouse_move(kElsewhere); }, true},
        {"autopop", [](HWND) { t::advance(5000); }, true},
        {"pop", [](HWND tip) { SendMessageW(tip, TTM_POP, 0, 0); }, true},
        {"deactivate", [](HWND tip) { SendMessageW(tip, TTM_ACTIVATE, FALSE, 0); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND tip = make_tip();
        ASSERT_TRUE(add_tool(tip, u"Tip"));
        hover();
        ASSERT_TRUE(IsWindowVisible(tip));
        c.act(tip);
        t::pump();
        EXPECT_FALSE(IsWindowVisible(tip));
        // Out of the tool and back in: a fresh wait, then the tip again
        // unless the control was switched off.
        t::mouse_button(POINT{150, 150}, MouseButton::Left, false);
        t::mouse_move(kElsewhere);
        t::pump();
        hover();
        EXPECT_EQ(IsWindowVisible(tip) != 0, c.shows_again_on_reentry);
        DestroyWindow(tip);
        t::mouse_move(kElsewhere);
        t::pump();
    }
}

TEST_F(Tooltips, RectangleToolsShowOnlyOverTheirRectangleAndTakeNewText) {
    HWND tip = make_tip();
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_SUBCLASS;
    ti.hwnd = host_;
    ti.uId = 7;
    ti.rect = RECT{0, 0, 50, 50}; // client (0,0) is the screen's (100,100)
    ti.lpszText = const_cast<LPWSTR>(u"Left");
    ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));

    hover(POINT{250, 150}); // in the window, outside the rectangle
    EXPECT_FALSE(IsWindowVisible(tip));
    hover(POINT{120, 120});
    ASSERT_TRUE(IsWindowVisible(tip));
    RECT narrow = rect_of(tip);

    ti.lpszText = const_cast<LPWSTR>(u"Left, and a good deal more");
    SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
    t::pump();
    RECT wide = rect_of(tip);
    EXPECT_GT(wide.right - wide.left, narrow.right - narrow.left);

    // Moving out of the rectangle within the same window hides it.
    t::mouse_move(POINT{250, 195});
    t::pump();
    EXPECT_FALSE(IsWindowVisible(tip));

    // A new rectangle moves the tool.
    ti.rect = RECT{100, 50, 200, 100};
    SendMessageW(tip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
    hover(POINT{250, 195});
    EXPECT_TRUE(IsWindowVisible(tip));
    t::mouse_move(kElsewhere);
    t::pump();

    SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
    hover(POINT{120, 120});
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_EQ(GetWindowLongPtrW(host_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&host_proc));
}

TEST_F(Tooltips, TheMouseOnTheTipHidesItUnlessTheToolIsTransparent) {
    for (UINT extra : {0u, UINT(TTF_TRANSPARENT)}) {
        SCOPED_TRACE(extra);
        HWND tip = make_tip();
        TOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS | extra;
        ti.hwnd = host_;
        ti.uId = reinterpret_cast<UINT_PTR>(host_);
        ti.lpszText = const_cast<LPWSTR>(u"Over the tip");
        ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
        hover();
        ASSERT_TRUE(IsWindowVisible(tip));
        RECT r = rect_of(tip);
        int moves = g_host_moves;
        t::mouse_move(POINT{r.left + 5, r.top + 5});
        t::pump();
        EXPECT_EQ(IsWindowVisible(tip) != 0, extra != 0);
        // A transparent tip hands the move on to the tool's window.
        EXPECT_EQ(g_host_moves > moves, extra != 0);
        DestroyWindow(tip);
        t::mouse_move(kElsewhere);
        t::pump();
    }
}

TEST_F(Tooltips, DelayTimesSetTheWaitAndTheAutopop) {
    struct Case {
        WPARAM which;
        int ms;
        DWORD initial, autopop;
    } cases[] = {
        {TTDT_INITIAL, 100, 100, 5000},
        {TTDT_AUTOMATIC, 200, 200, 2000},
        {TTDT_AUTOPOP, 300, 500, 300},
        {TTDT_AUTOMATIC, -1, 500, 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        HWND tip = make_tip();
        ASSERT_TRUE(add_tool(tip, u"Tip"));
        SendMessageW(tip, TTM_SETDELAYTIME, c.which, MAKELPARAM(c.ms, 0));
        EXPECT_EQ(DWORD(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0)), c.initial);
        EXPECT_EQ(DWORD(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0)), c.autopop);
        t::mouse_move(POINT{150, 150});
        t::pump();
        t::advance(c.initial - 1);
        t::pump();
        EXPECT_FALSE(IsWindowVisible(tip));
        t::advance(1);
        t::pump();
        EXPECT_TRUE(IsWindowVisible(tip));
        t::advance(c.autopop);
        t::pump();
        EXPECT_FALSE(IsWindowVisible(tip));
        DestroyWindow(tip);
        t::mouse_move(kElsewhere);
        t::pump();
    }
}

TEST_F(Tooltips, WithoutAlwaysTipOnlyTheActiveWindowsToolsShow) {
    HWND tip = make_tip(0);
    ASSERT_TRUE(add_tool(tip, u"Tip"));
    SetActiveWindow(other_);
    ASSERT_NE(GetActiveWindow(), host_);
    hover();
    EXPECT_FALSE(IsWindowVisible(tip));
    t::mouse_move(kElsewhere);
    t::pump();
    SetActiveWindow(host_);
    hover();
    EXPECT_TRUE(IsWindowVisible(tip));
}

TEST_F(Tooltips, NoPrefixKeepsTheAmpersand) {
    LONG width[2] = {};
    for (int i = 0; i < 2; ++i) {
        HWND tip = make_tip(TTS_ALWAYSTIP | (i ? TTS_NOPREFIX : 0));
        TOOLINFOA ti{};
        ti.cbSize = sizeof ti;
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        ti.hwnd = host_;
        ti.uId = reinterpret_cast<UINT_PTR>(host_);
        ti.lpszText = const_cast<LPSTR>("&&&&&&&&Save");
        ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
        hover();
        ASSERT_TRUE(IsWindowVisible(tip));
        RECT r = rect_of(tip);
        width[i] = r.right - r.left;
        DestroyWindow(tip);
        t::mouse_move(kElsewhere);
        t::pump();
    }
    EXPECT_GT(width[1], width[0]);
}

TEST_F(Tooltips, ToolsThatAreNotSubclassedHearRelayedMessages) {
    HWND tip = make_tip();
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = host_;
    ti.uId = reinterpret_cast<UINT_PTR>(host_);
    ti.lpszText = const_cast<LPWSTR>(u"Relayed");
    ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
    EXPECT_EQ(GetWindowLongPtrW(host_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&host_proc));
    hover();
    EXPECT_FALSE(IsWindowVisible(tip)); // nobody told it

    MSG move{host_, WM_MOUSEMOVE, 0, MAKELPARAM(50, 50), t::clock(), POINT{150, 150}};
    SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
    t::advance(500);
    t::pump();
    EXPECT_TRUE(IsWindowVisible(tip));
    MSG down{host_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50), t::clock(), POINT{150, 150}};
    SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&down));
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_EQ(SendMessageW(tip, TTM_RELAYEVENT, 0, 0), 0);
}

TEST_F(Tooltips, TitleAndMaxWidthShapeTheTip) {
    const char16_t* kLong = u"A rather long explanation that has to wrap onto several lines";
    HWND plain = make_tip();
    ASSERT_TRUE(add_tool(plain, kLong));
    hover();
    RECT one_line = rect_of(plain);
    DestroyWindow(plain);
    t::mouse_move(kElsewhere);
    t::pump();

    HWND wrapped = make_tip();
    ASSERT_TRUE(add_tool(wrapped, kLong));
    EXPECT_EQ(SendMessageW(wrapped, TTM_SETMAXTIPWIDTH, 0, 120), -1);
    hover();
    RECT r = rect_of(wrapped);
    EXPECT_LE(r.right - r.left, 120);
    EXPECT_GE(r.bottom - r.top, 2 * (one_line.bottom - one_line.top) - 4);
    DestroyWindow(wrapped);
    t::mouse_move(kElsewhere);
    t::pump();

    HWND titled = make_tip();
    ASSERT_TRUE(add_tool(titled, u"x"));
    EXPECT_TRUE(SendMessageW(titled, TTM_SETTITLEA, TTI_NONE,
                             reinterpret_cast<LPARAM>("A bold title line")));
    EXPECT_FALSE(SendMessageW(titled, TTM_SETTITLEW, TTI_NONE, 0));
    hover();
    RECT with_title = rect_of(titled);
    // Two lines, and as wide as the title rather than the one-letter text.
    EXPECT_GT(with_title.bottom - with_title.top, one_line.bottom - one_line.top + 8);
    EXPECT_GT(with_title.right - with_title.left, 60);
}

TEST_F(Tooltips, StaysOnTheScreenNearTheCorner) {
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    SetWindowPos(host_, nullptr, sw - 50, sh - 30, 50, 30, SWP_NOZORDER);
    t::pump();
    HWND tip = make_tip();
    ASSERT_TRUE(add_tool(tip, u"A tip far too wide to fit beside the cursor"));
    hover(POINT{sw - 5, sh - 5});
    ASSERT_TRUE(IsWindowVisible(tip));
    RECT r = rect_of(tip);
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.right, sw);
    EXPECT_LE(r.bottom, sh - 5); // flipped above the cursor
}

TEST_F(Tooltips, BalloonIsARoundedRegion) {
    HWND tip = make_tip(TTS_ALWAYSTIP | TTS_BALLOON);
    ASSERT_TRUE(add_tool(tip, u"Balloon"));
    hover();
    ASSERT_TRUE(IsWindowVisible(tip));
    RECT r = rect_of(tip);
    // The corner is cut away: what shows there is the window underneath.
    EXPECT_NE(t::screen_pixel(r.left, r.top), GetSysColor(COLOR_INFOBK));
    EXPECT_NE(t::screen_pixel(r.left, r.top), GetSysColor(COLOR_INFOTEXT));
    EXPECT_EQ(t::screen_pixel((r.left + r.right) / 2, r.top + 3), GetSysColor(COLOR_INFOBK));
}

TEST_F(Tooltips, ToolInfoSizesOutsideTheKnownVersionsAreRefused) {
    struct Case {
        UINT size;
        bool accepted;
    } cases[] = {
        {0, false},
        {TTTOOLINFOW_V1_SIZE - 1, false},
        {TTTOOLINFOW_V1_SIZE, true},
        {TTTOOLINFOW_V2_SIZE, true},
        {sizeof(TOOLINFOW), true},
        {sizeof(TOOLINFOW) + 1, false},
    };
    HWND tip = make_tip();
    LRESULT count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(add_tool(tip, u"t", c.size) != 0, c.accepted);
        count += c.accepted;
        EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), count);
    }
    EXPECT_FALSE(SendMessageW(tip, TTM_ADDTOOLW, 0, 0));

    TOOLINFOA del{};
    del.cbSize = sizeof del;
    del.hwnd = host_;
    del.uId = reinterpret_cast<UINT_PTR>(host_);
    SendMessageW(tip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&del));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), count - 1);
}

} // namespace
} // namespace kestrel::user::test
