// The tooltip control driven as a program would: a tool over a window, the
// mouse moved in as if by the user, the tip read back from the screen.
#include "platform/user/testing.h"

#include <win32/commctrl.h>
#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kestrel::user::test {
namespace {

namespace t = kestrel::user::testing;

// Fills the windows of the TipHost class and differs from both the tip's colours and the system
// icons' main colours, so pixel reads can tell tip from host.
constexpr COLORREF kHostColor = RGB(255, 255, 255);
int g_host_moves = 0;
// Screen coordinates. The host covers x 100 to 299 and y 100 to 199, the second window x 0 to 99
// and y 300 to 399, so a move here always lands outside the host.
constexpr POINT kElsewhere{50, 350};

// What the host says to WM_NOTIFYFORMAT (0: nothing) and to the
// notifications it gets; every code is recorded.
LRESULT g_notify_format = 0;
// Codes in order of arrival, recorded before g_on_notify runs, so a code shows up here even when
// the handler ignores it.
std::vector<UINT> g_codes;
// Tests store lambdas that capture their locals by reference, so a handler must not be called once
// its test body has ended. SetUp clears it before the next tip is made.
std::function<LRESULT(NMHDR*)> g_on_notify;

// Shared by the host and the second window, so both feed the same counters. It also stands as the
// known procedure that tests compare with GWLP_WNDPROC to see whether the tip has subclassed the
// host.
LRESULT CALLBACK host_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Only counts the move and lets it fall through, so default handling still takes place.
    if (msg == WM_MOUSEMOVE)
        ++g_host_moves;
    // With 0 the question goes on to DefWindowProcW, which answers for a window of a class
    // registered through RegisterClassW that it reads wide notifications.
    if (msg == WM_NOTIFYFORMAT && g_notify_format)
        return g_notify_format;
    if (msg == WM_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(lp);
        g_codes.push_back(hdr->code);
        return g_on_notify ? g_on_notify(hdr) : 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

class Tooltips : public ::testing::Test {
protected:
    // The test desktop is reset first, since the class and windows made below belong to it. The
    // globals outlive a single test and are cleared before any window can send a message.
    void SetUp() override {
        t::reset();
        g_host_moves = 0;
        g_notify_format = 0;
        g_codes.clear();
        g_on_notify = nullptr;
        InitCommonControls();
        WNDCLASSW wc{};
        wc.lpfnWndProc = &host_proc;
        wc.hbrBackground = CreateSolidBrush(kHostColor);
        wc.lpszClassName = u"TipHost";
        ASSERT_TRUE(RegisterClassW(&wc));
        // A bare WS_POPUP has no frame, so client coordinates are screen coordinates less
        // (100,100): the screen's (150,150) is client (50,50). The tests lean on this when they
        // turn rectangles into mouse positions.
        host_ = CreateWindowExW(0, u"TipHost", u"", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100,
                                nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(host_);
        // Somewhere else to move to: leaving means entering another window.
        other_ = CreateWindowExW(0, u"TipHost", u"", WS_POPUP | WS_VISIBLE, 0, 300, 100, 100,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(other_);
    }
    void TearDown() override { t::shutdown(); }

    // The host becomes the tip's owner. TTS_ALWAYSTIP is the default so that a test does not
    // depend on which window is active; passing a style replaces it, so callers wanting both must
    // name it again.
    HWND make_tip(DWORD style = TTS_ALWAYSTIP) {
        HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | style, 0, 0,
                                   0, 0, host_, nullptr, nullptr, nullptr);
        EXPECT_TRUE(tip);
        return tip;
    }

    // Describes the whole host window as one tool: with TTF_IDISHWND the id is a window handle and
    // rect is not used. TTF_SUBCLASS lets the tip hear the mouse without relayed messages. The
    // text may also be LPSTR_TEXTCALLBACKW, or a writable buffer when the struct is used to read
    // text back.
    TOOLINFOW host_tool(const char16_t* text, UINT extra = 0) const {
        TOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS | extra;
        ti.hwnd = host_;
        ti.uId = reinterpret_cast<UINT_PTR>(host_);
        ti.lpszText = const_cast<LPWSTR>(text);
        return ti;
    }

    // The size goes into cbSize only; the struct passed is always a full TOOLINFOW. This lets a
    // test claim another structure version without handing over less memory than it claims, except
    // for the one size past the end.
    BOOL add_tool(HWND tip, const char16_t* text, UINT size = sizeof(TOOLINFOW)) {
        TOOLINFOW ti = host_tool(text);
        ti.cbSize = size;
        return BOOL(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
    }

    // Takes the struct by reference so that fields the control writes back reach the caller. BOOL
    // is 32 bits wide, so a packed 32-bit result also survives the cast and can be turned back
    // into a DWORD.
    static BOOL send_tool(HWND tip, UINT msg, TOOLINFOW& ti, WPARAM wp = 0) {
        return BOOL(SendMessageW(tip, msg, wp, reinterpret_cast<LPARAM>(&ti)));
    }

    // A tool over a rectangle of the host's client area.
    BOOL add_rect_tool(HWND tip, UINT_PTR id, RECT r, const char16_t* text) {
        TOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        // Without TTF_IDISHWND the id is a plain number, which together with hwnd names the tool,
        // and rect says where in the client area it lies.
        ti.uFlags = TTF_SUBCLASS;
        ti.hwnd = host_;
        ti.uId = id;
        ti.rect = r;
        ti.lpszText = const_cast<LPWSTR>(text);
        return send_tool(tip, TTM_ADDTOOLW, ti);
    }

    // The text the tip holds for the host tool, through TTM_GETTEXTW.
    static std::u16string text_of(HWND tip, const TOOLINFOW& key) {
        // Zeroed, so the result is an empty string if the control writes nothing.
        char16_t buf[200] = {};
        // Works on a copy because lpszText is about to point at the local buffer; the caller's
        // struct keeps its own text pointer.
        TOOLINFOW ti = key;
        ti.lpszText = buf;
        // The count is in characters and must match the length of buf.
        SendMessageW(tip, TTM_GETTEXTW, 200, reinterpret_cast<LPARAM>(&ti));
        return buf;
    }

    // How many pixels inside `r` on the screen have colour `c`.
    static int count_colour(RECT r, COLORREF c) {
        // Right and bottom are exclusive, as in any RECT, so a window rectangle can be passed as
        // it stands. Pixels come from the screen, so whatever covers the rectangle is what gets
        // counted.
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += t::screen_pixel(x, y) == c;
        return n;
    }

    // Moves into the host and waits out the initial delay.
    void hover(POINT at = {150, 150}) {
        // The move is pumped before the clock advances, because the wait starts only when the
        // control has handled the move. The second pump delivers the timer that has come due. 500
        // ms is the default initial delay, so a tip with a longer delay would still be hidden
        // afterwards.
        t::mouse_move(at);
        t::pump();
        t::advance(500);
        t::pump();
    }

    // The tip is still hidden one tick before the initial delay is over
    // and shows when it is.
    static bool shows_after_the_initial_delay(HWND tip) {
        // 499 + 1 makes the default 500 ms. Checking on both sides of the last millisecond catches
        // a tip that comes too early as well as one that comes too late. The caller must already
        // have started the wait.
        t::advance(499);
        t::pump();
        const bool early = IsWindowVisible(tip);
        t::advance(1);
        t::pump();
        return !early && IsWindowVisible(tip);
    }

    // Done with a tip: gone, and the mouse out of every tool.
    static void discard(HWND tip) {
        // The tip goes first, so the move that follows cannot act on it. Leaving the mouse
        // elsewhere makes the next hover a real entry into the host.
        DestroyWindow(tip);
        t::mouse_move(kElsewhere);
        t::pump();
    }

    // Screen coordinates; all zeros if the handle is no longer a window.
    static RECT rect_of(HWND h) {
        RECT r{};
        GetWindowRect(h, &r);
        return r;
    }

    HWND host_ = nullptr;
    HWND other_ = nullptr; // holds kElsewhere
};

// Follows one tip through its whole life: added, shown, painted, recoloured and destroyed, with
// the host's window procedure checked at the end.
TEST_F(Tooltips, ShowsNearTheCursorAfterTheInitialDelayInTheTipColours) {
    HWND tip = make_tip();
    ASSERT_TRUE(add_tool(tip, u"Save the file"));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);

    t::mouse_move(POINT{150, 150});
    t::pump();
    ASSERT_TRUE(shows_after_the_initial_delay(tip));
    // The host's own procedure still hears the mouse through the subclass.
    EXPECT_GT(g_host_moves, 0);

    // The tip hangs from the cursor at (150,150): its left edge has the cursor's x and its top
    // lies 20 pixels lower, at 170. Width and height depend on the font, so they only get lower
    // bounds.
    RECT r = rect_of(tip);
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.top, 170);
    EXPECT_GT(r.right - r.left, 20);
    EXPECT_GT(r.bottom - r.top, 8);
    EXPECT_EQ(t::screen_pixel(r.left, r.top), GetSysColor(COLOR_INFOTEXT));       // border
    EXPECT_EQ(t::screen_pixel(r.left + 1, r.top + 1), GetSysColor(COLOR_INFOBK)); // inside

    // Both messages carry the colour in wParam. The repaint is asked for explicitly below, so the
    // pixels read after the pump come from a fresh painting.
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

// A tool added while the cursor already rests over it (a program that
// makes its tip on the first mouse move) shows after the delay with no
// further move; one added elsewhere waits for the mouse.
TEST_F(Tooltips, AToolAddedUnderTheRestingCursorShowsWithoutAnotherMove) {
    // The move is pumped before any tip exists, so the control gets no mouse message for it and
    // has to find the cursor's position by itself when the tool is added.
    t::mouse_move(POINT{150, 150});
    t::pump();
    HWND tip = make_tip();
    ASSERT_TRUE(add_tool(tip, u"Already here"));
    EXPECT_TRUE(shows_after_the_initial_delay(tip));
    RECT r = rect_of(tip);
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.top, 170);
    discard(tip);

    // discard left the cursor over the second window, so this tool is added with the mouse outside
    // it. 1000 ms is twice the initial delay, long enough for a wrongly started wait to end.
    HWND away = make_tip();
    ASSERT_TRUE(add_tool(away, u"Not under the cursor"));
    t::advance(1000);
    t::pump();
    EXPECT_FALSE(IsWindowVisible(away));
    discard(away);
}

// Each case hides a visible tip in its own way, then leaves and enters the tool again. Only
// switching the control off should outlast the new entry.
TEST_F(Tooltips, HidesOnButtonLeaveAutopopPopAndDeactivation) {
    struct Case {
        const char* name;
        void (*act)(HWND tip);
        bool shows_again_on_reentry;
    } cases[] = {
        {"button down",
         [](HWND) {
             // The button stays down through the check and is released later in the loop for every
             // case, so that no held button carries over into the second hover.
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
        // Each round starts from a tip proved visible; otherwise the hidden check after the action
        // would pass without testing anything.
        hover();
        ASSERT_TRUE(IsWindowVisible(tip));
        c.act(tip);
        t::pump();
        EXPECT_FALSE(IsWindowVisible(tip));
        // Out of the tool and back in: a fresh wait, then the tip again
        // unless the control was switched off.
        t::mouse_button(POINT{150, 150}, MouseButton::Left, false);
        // The tool must be left first: after a pop or an autopop the cursor is still inside it,
        // and the second showing is meant to come from an entry.
        t::mouse_move(kElsewhere);
        t::pump();
        hover();
        // IsWindowVisible returns a BOOL, so it is compared with zero before being matched against
        // a bool.
        EXPECT_EQ(IsWindowVisible(tip) != 0, c.shows_again_on_reentry);
        DestroyWindow(tip);
        t::mouse_move(kElsewhere);
        t::pump();
    }
}

// One struct names the tool throughout: hwnd and id 7 stay the same while rect and text change
// between messages.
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

    // The screen's (250,150) is client (150,50), right of the 50 pixel square. (120,120) below is
    // client (20,20), inside it.
    hover(POINT{250, 150}); // in the window, outside the rectangle
    EXPECT_FALSE(IsWindowVisible(tip));
    hover(POINT{120, 120});
    ASSERT_TRUE(IsWindowVisible(tip));
    RECT narrow = rect_of(tip);

    ti.lpszText = const_cast<LPWSTR>(u"Left, and a good deal more");
    // Sent while the tip is up, so the window has to be resized at once and not only at the next
    // showing.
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

    // Deleting the only tool must also undo the subclassing. The tip itself still exists when the
    // host's procedure is checked at the end, so the restoring cannot be put down to its
    // destruction.
    SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
    hover(POINT{120, 120});
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_EQ(GetWindowLongPtrW(host_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&host_proc));
}

// Runs once with an ordinary tool and once with TTF_TRANSPARENT; the value of extra doubles as the
// expected outcome of both checks.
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
        // Taken after the hover, so only moves caused by the next step count.
        int moves = g_host_moves;
        // With the tip at (150,170) this is (155,175), which lies over the tip and, beneath it,
        // still over the host.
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

// Each case sets one delay, reads both back and then times a showing against them. TTDT_AUTOMATIC
// derives the pair from one number: 200 gives an initial delay of 200 and an autopop of 2000, ten
// times as much. -1 brings back 500 and 5000, and setting only the autopop leaves the initial
// delay at 500.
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
        // The time travels in the low word, so -1 arrives as 0xFFFF and counts as negative only
        // when that word is read as signed.
        SendMessageW(tip, TTM_SETDELAYTIME, c.which, MAKELPARAM(c.ms, 0));
        EXPECT_EQ(DWORD(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0)), c.initial);
        EXPECT_EQ(DWORD(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0)), c.autopop);
        t::mouse_move(POINT{150, 150});
        t::pump();
        // Stops one millisecond short of the delay, for example at 99 of 100, then takes the last
        // step.
        t::advance(c.initial - 1);
        t::pump();
        EXPECT_FALSE(IsWindowVisible(tip));
        t::advance(1);
        t::pump();
        EXPECT_TRUE(IsWindowVisible(tip));
        // Autopop runs from the showing, not from the mouse move, so the full time is added after
        // the tip is seen.
        t::advance(c.autopop);
        t::pump();
        EXPECT_FALSE(IsWindowVisible(tip));
        DestroyWindow(tip);
        t::mouse_move(kElsewhere);
        t::pump();
    }
}

TEST_F(Tooltips, WithoutAlwaysTipOnlyTheActiveWindowsToolsShow) {
    // Passing 0 drops TTS_ALWAYSTIP, which makes the active window matter.
    HWND tip = make_tip(0);
    ASSERT_TRUE(add_tool(tip, u"Tip"));
    SetActiveWindow(other_);
    ASSERT_NE(GetActiveWindow(), host_);
    hover();
    EXPECT_FALSE(IsWindowVisible(tip));
    // Activating the host is not a mouse event, so the mouse leaves and comes back to start a new
    // wait under the new active window.
    t::mouse_move(kElsewhere);
    t::pump();
    SetActiveWindow(host_);
    hover();
    EXPECT_TRUE(IsWindowVisible(tip));
}

// In prefix text a doubled ampersand draws as one, so the eight here take less room than under
// TTS_NOPREFIX, which keeps them all. Only the two widths are compared, so the result does not
// hang on the font. The text goes in through the ANSI message.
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
    // TTF_SUBCLASS is left out, so the control learns of the mouse only through TTM_RELAYEVENT.
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = host_;
    ti.uId = reinterpret_cast<UINT_PTR>(host_);
    ti.lpszText = const_cast<LPWSTR>(u"Relayed");
    ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
    EXPECT_EQ(GetWindowLongPtrW(host_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&host_proc));
    hover();
    EXPECT_FALSE(IsWindowVisible(tip)); // nobody told it

    // A relayed message has to look like a real one: client (50,50) in lParam and the matching
    // screen point (150,150), where hover has left the cursor. Relaying it starts the ordinary 500
    // ms wait.
    MSG move{host_, WM_MOUSEMOVE, 0, MAKELPARAM(50, 50), t::clock(), POINT{150, 150}};
    SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
    t::advance(500);
    t::pump();
    EXPECT_TRUE(IsWindowVisible(tip));
    MSG down{host_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50), t::clock(), POINT{150, 150}};
    // No pump follows, so the tip must be hidden by the time SendMessageW returns.
    SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&down));
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_EQ(SendMessageW(tip, TTM_RELAYEVENT, 0, 0), 0);
}

// The first tip gives the height of a single unwrapped line, which the wrapped and the titled tip
// are then measured against.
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
    // The message returns the former width limit; -1 means there was none.
    EXPECT_EQ(SendMessageW(wrapped, TTM_SETMAXTIPWIDTH, 0, 120), -1);
    hover();
    RECT r = rect_of(wrapped);
    EXPECT_LE(r.right - r.left, 120);
    // Two lines need twice the one-line height less what border and padding would add a second
    // time, with 4 pixels allowed for that. If one line made a tip 17 high, the wrapped one would
    // have to reach 30.
    EXPECT_GE(r.bottom - r.top, 2 * (one_line.bottom - one_line.top) - 4);
    DestroyWindow(wrapped);
    t::mouse_move(kElsewhere);
    t::pump();

    HWND titled = make_tip();
    ASSERT_TRUE(add_tool(titled, u"x"));
    EXPECT_TRUE(SendMessageW(titled, TTM_SETTITLEA, TTI_NONE,
                             reinterpret_cast<LPARAM>("A bold title line")));
    // A null title is refused. The size checks below also need the earlier title to have survived
    // the refusal.
    EXPECT_FALSE(SendMessageW(titled, TTM_SETTITLEW, TTI_NONE, 0));
    hover();
    RECT with_title = rect_of(titled);
    // Two lines, and as wide as the title rather than the one-letter text.
    EXPECT_GT(with_title.bottom - with_title.top, one_line.bottom - one_line.top + 8);
    EXPECT_GT(with_title.right - with_title.left, 60);
}

// The host is shrunk to 50 by 30 and pushed into the bottom right corner, so that the usual place
// of the tip would run off the screen both ways.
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
    // At 20 pixels below the cursor the top would be at sh + 15, past the bottom edge. The tip has
    // to end at or above the cursor's y, which also keeps it from lying under the mouse.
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
    // The middle of the top edge, three pixels down, is clear of the outline and away from the
    // rounded corners, so it shows plain tip background.
    EXPECT_EQ(t::screen_pixel((r.left + r.right) / 2, r.top + 3), GetSysColor(COLOR_INFOBK));
}

// Checks both ends of the accepted cbSize values: one byte below the first version, and one byte
// above the full struct.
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
    // One tip serves all cases, so the same hwnd and id are added repeatedly. Accepted tools pile
    // up as duplicates and count reaches 3; a refused one must leave the count alone.
    HWND tip = make_tip();
    LRESULT count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(add_tool(tip, u"t", c.size) != 0, c.accepted);
        count += c.accepted;
        EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), count);
    }
    EXPECT_FALSE(SendMessageW(tip, TTM_ADDTOOLW, 0, 0));

    // A tool added through the wide message is found by hwnd and id through the ANSI one. Of the
    // three that match, only one goes, which leaves 2.
    TOOLINFOA del{};
    del.cbSize = sizeof del;
    del.hwnd = host_;
    del.uId = reinterpret_cast<UINT_PTR>(host_);
    SendMessageW(tip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&del));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), count - 1);
}

TEST_F(Tooltips, CallbackToolsAskTheirOwnerInTheFormItReads) {
    // The owner's answer, in each of the ways it may give one.
    static const char kAnsi[] = "Ansi pointer";
    // Static so that the captureless lambdas below can name it and still convert to plain function
    // pointers, and so that the pointer they hand out stays valid after the notification returns.
    static const char16_t kWide[] = u"Wide pointer";
    struct Case {
        const char* name;
        LRESULT format; // the owner's WM_NOTIFYFORMAT answer
        UINT expected_code;
        void (*answer)(NMHDR*);
        std::u16string shown;
    } cases[] = {
        {"wide szText", 0, TTN_GETDISPINFOW,
         [](NMHDR* h) {
             auto* d = reinterpret_cast<NMTTDISPINFOW*>(h);
             std::u16string s = u"Filled in";
             // Copies nine characters and no terminator, so the text ends in the right place only
             // because the control hands over szText already zeroed.
             std::copy(s.begin(), s.end(), d->szText);
         },
         u"Filled in"},
        {"wide pointer", NFR_UNICODE, TTN_GETDISPINFOW,
         [](NMHDR* h) {
             reinterpret_cast<NMTTDISPINFOW*>(h)->lpszText = const_cast<LPWSTR>(kWide);
         },
         u"Wide pointer"},
        {"ansi pointer", NFR_ANSI, TTN_GETDISPINFOA,
         [](NMHDR* h) { reinterpret_cast<NMTTDISPINFOA*>(h)->lpszText = const_cast<LPSTR>(kAnsi); },
         u"Ansi pointer"},
        // All 80 characters used and no terminator: the text stops there.
        {"szText without terminator", NFR_ANSI, TTN_GETDISPINFOA,
         [](NMHDR* h) {
             auto* d = reinterpret_cast<NMTTDISPINFOA*>(h);
             std::fill(std::begin(d->szText), std::end(d->szText), 'x');
         },
         std::u16string(80, u'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the tip is created, so the answer is in place whenever the control asks which
        // form its owner reads.
        g_notify_format = c.format;
        g_codes.clear();
        auto answer = c.answer;
        NMHDR seen{};
        // Keeps the header of the latest matching request. If the control asked in the other form,
        // seen would stay zero and the sender checks below would fail.
        g_on_notify = [&](NMHDR* h) {
            if (h->code == c.expected_code) {
                seen = *h;
                answer(h);
            }
            return LRESULT(0);
        };
        HWND tip = make_tip();
        TOOLINFOW ti = host_tool(LPSTR_TEXTCALLBACKW);
        // A marker that must come back from TTM_GETTOOLINFOW unchanged after the text has been
        // fetched.
        ti.lParam = 42;
        ASSERT_TRUE(send_tool(tip, TTM_ADDTOOLW, ti));
        // This read is the first request for the text; the hover after it brings the second, hence
        // the minimum of 2 below.
        EXPECT_EQ(text_of(tip, ti), c.shown);
        EXPECT_EQ(seen.hwndFrom, tip);
        EXPECT_EQ(seen.idFrom, ti.uId);

        hover();
        ASSERT_TRUE(IsWindowVisible(tip));
        // Asked again for each showing, and the tool still reads as a callback.
        EXPECT_GE(std::count(g_codes.begin(), g_codes.end(), c.expected_code), 2);
        TOOLINFOW back = host_tool(nullptr);
        ASSERT_TRUE(send_tool(tip, TTM_GETTOOLINFOW, back));
        // The marker comes back, not the text last fetched: an answer without TTF_DI_SETITEM must
        // not be stored in the tool.
        EXPECT_EQ(back.lpszText, LPSTR_TEXTCALLBACKW);
        EXPECT_EQ(back.lParam, 42);
        discard(tip);
    }
}

TEST_F(Tooltips, AnOwnerThatSetsTheItemIsAskedOnce) {
    int asked = 0;
    g_on_notify = [&](NMHDR* h) {
        if (h->code == TTN_GETDISPINFOW) {
            ++asked;
            auto* d = reinterpret_cast<NMTTDISPINFOW*>(h);
            d->lpszText = const_cast<LPWSTR>(u"Kept");
            // TTF_DI_SETITEM tells the control to store the answer as the tool's own text, so it
            // stops being a callback tool.
            d->uFlags |= TTF_DI_SETITEM;
        }
        return LRESULT(0);
    };
    HWND tip = make_tip();
    TOOLINFOW ti = host_tool(LPSTR_TEXTCALLBACKW);
    ASSERT_TRUE(send_tool(tip, TTM_ADDTOOLW, ti));
    EXPECT_EQ(text_of(tip, ti), u"Kept");
    hover();
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(text_of(tip, ti), u"Kept");
    // The text is needed three times, for two reads and one showing, but only the first read may
    // reach the owner.
    EXPECT_EQ(asked, 1);
}

TEST_F(Tooltips, ShowAndPopAreAnnouncedAndTheOwnerMayPlaceTheTip) {
    bool place_it = false;
    // place_it is captured by reference, so the same handler first leaves the tip alone and later,
    // once the flag is set, moves it.
    g_on_notify = [&](NMHDR* h) {
        if (h->code == TTN_SHOW && place_it) {
            // SWP_NOSIZE keeps the size the control has worked out, so the two zeros are ignored.
            // Returning TRUE says the owner has placed the tip; otherwise the control would put it
            // in its usual spot.
            SetWindowPos(h->hwndFrom, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            return LRESULT(TRUE);
        }
        return LRESULT(0);
    };
    HWND tip = make_tip();
    ASSERT_TRUE(add_tool(tip, u"Announced"));
    hover();
    ASSERT_TRUE(IsWindowVisible(tip));
    // An exact match on the whole list: a tool with fixed text sends no request for text, so
    // TTN_SHOW is the only code so far.
    EXPECT_EQ(g_codes, std::vector<UINT>{TTN_SHOW});
    EXPECT_EQ(rect_of(tip).left, 150);
    t::mouse_move(kElsewhere);
    t::pump();
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_EQ(g_codes, (std::vector<UINT>{TTN_SHOW, TTN_POP}));

    place_it = true;
    t::advance(1000); // let the last tip cool off
    hover();
    ASSERT_TRUE(IsWindowVisible(tip));
    RECT r = rect_of(tip);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
}

TEST_F(Tooltips, TitleIconsAreTheSystemIcons) {
    // The colour each system icon has most of, drawn the way the tip draws it.
    auto main_colour = [](HICON icon) {
        // Draws the icon off screen at 16 by 16 on the tip's background colour, so that any
        // blended edge pixels come out as they do inside a tip.
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bmp = CreateCompatibleBitmap(screen, 16, 16);
        HGDIOBJ old = SelectObject(dc, bmp);
        RECT all{0, 0, 16, 16};
        HBRUSH bk = CreateSolidBrush(GetSysColor(COLOR_INFOBK));
        FillRect(dc, &all, bk);
        DrawIconEx(dc, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
        std::map<COLORREF, int> counts;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                COLORREF c = GetPixel(dc, x, y);
                // The tip uses these two colours for its ground, border and text, so they could
                // not tell an icon from a tip without one.
                if (c != GetSysColor(COLOR_INFOBK) && c != GetSysColor(COLOR_INFOTEXT))
                    ++counts[c];
            }
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteObject(bk);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        // With nothing counted the result is CLR_INVALID and 0, which the pixel check in the loop
        // below rejects. On a tie the lower colour value wins, as the map is ordered and only a
        // greater count replaces the best.
        COLORREF best = CLR_INVALID;
        int most = 0;
        for (auto [c, n] : counts)
            if (n > most)
                best = c, most = n;
        return std::pair{best, most};
    };
    struct Case {
        WPARAM icon;
        LPCSTR system;
    } cases[] = {
        {TTI_INFO, IDI_INFORMATION},
        {TTI_WARNING, IDI_WARNING},
        {TTI_ERROR, IDI_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon);
        auto [colour, pixels] = main_colour(LoadIconA(nullptr, c.system));
        ASSERT_GT(pixels, 10);
        HWND tip = make_tip();
        ASSERT_TRUE(add_tool(tip, u"Body"));
        ASSERT_TRUE(SendMessageW(tip, TTM_SETTITLEW, c.icon, reinterpret_cast<LPARAM>(u"Title")));
        hover();
        ASSERT_TRUE(IsWindowVisible(tip));
        // A lower bound: the whole icon must be there, while other parts of the tip may add pixels
        // of the same colour.
        EXPECT_GE(count_colour(rect_of(tip), colour), pixels);

        // Without an icon the same colour does not appear.
        SendMessageW(tip, TTM_SETTITLEW, TTI_NONE, reinterpret_cast<LPARAM>(u"Title"));
        SendMessageW(tip, TTM_UPDATE, 0, 0);
        t::pump();
        EXPECT_EQ(count_colour(rect_of(tip), colour), 0);

        char16_t title[8] = {};
        // 99 is a filler that the control has to overwrite with the real icon number. The room of
        // 4 characters holds "Tit" and the terminator, although the array itself is larger.
        TTGETTITLE get{sizeof get, 99, 4, title};
        SendMessageW(tip, TTM_GETTITLE, 0, reinterpret_cast<LPARAM>(&get));
        EXPECT_EQ(get.uTitleBitmap, UINT(TTI_NONE));
        EXPECT_EQ(std::u16string(title), u"Tit"); // cut to the buffer
        discard(tip);
    }
}

// Takes two neighbouring tools through lookup, change, hit test and enumeration, then checks that
// the current tool is the changed one.
TEST_F(Tooltips, ToolInfoReadsBackChangesAndFindsTools) {
    HWND tip = make_tip();
    ASSERT_TRUE(add_rect_tool(tip, 1, RECT{0, 0, 50, 50}, u"First"));
    ASSERT_TRUE(add_rect_tool(tip, 2, RECT{50, 0, 100, 50}, u"Second"));

    TOOLINFOW key{};
    key.cbSize = sizeof key;
    key.hwnd = host_;
    key.uId = 2;
    char16_t buf[80] = {};
    // The caller supplies the buffer for the text; the control fills it and the rest of key, using
    // hwnd and id to find the tool.
    key.lpszText = buf;
    ASSERT_TRUE(send_tool(tip, TTM_GETTOOLINFOW, key));
    EXPECT_EQ(std::u16string(buf), u"Second");
    EXPECT_EQ(key.rect.left, 50);
    EXPECT_EQ(key.uFlags, UINT(TTF_SUBCLASS));
    key.uId = 3;
    EXPECT_FALSE(send_tool(tip, TTM_GETTOOLINFOW, key));

    // A new text, rectangle and lParam in one go.
    TOOLINFOW set{};
    set.cbSize = sizeof set;
    set.uFlags = TTF_SUBCLASS;
    set.hwnd = host_;
    set.uId = 2;
    // The lower half of the client area. The tool gives up its old place at x 50 to 99, y 0 to 49,
    // and no longer touches the first tool.
    set.rect = RECT{0, 50, 200, 100};
    set.lpszText = const_cast<LPWSTR>(u"Moved");
    set.lParam = 7;
    send_tool(tip, TTM_SETTOOLINFOW, set);
    EXPECT_EQ(text_of(tip, set), u"Moved");

    TTHITTESTINFOW ht{};
    ht.hwnd = host_;
    // Hit tests take client coordinates of ht.hwnd, not screen ones; (150,75) lies in the new
    // rectangle.
    ht.pt = POINT{150, 75};
    ht.ti.cbSize = sizeof ht.ti;
    EXPECT_TRUE(SendMessageW(tip, TTM_HITTESTW, 0, reinterpret_cast<LPARAM>(&ht)));
    EXPECT_EQ(ht.ti.uId, 2u);
    EXPECT_EQ(ht.ti.lParam, 7);
    ht.pt = POINT{75, 25}; // where the second tool was
    EXPECT_FALSE(SendMessageW(tip, TTM_HITTESTW, 0, reinterpret_cast<LPARAM>(&ht)));

    TOOLINFOA first{};
    first.cbSize = sizeof first;
    char abuf[80] = {};
    first.lpszText = abuf;
    EXPECT_TRUE(SendMessageW(tip, TTM_ENUMTOOLSA, 0, reinterpret_cast<LPARAM>(&first)));
    EXPECT_EQ(first.uId, 1u);
    EXPECT_STREQ(abuf, "First");
    // wParam is an index from 0, so with two tools 2 is the first one past the end.
    EXPECT_FALSE(SendMessageW(tip, TTM_ENUMTOOLSA, 2, reinterpret_cast<LPARAM>(&first)));

    // With a null lParam the message only tells whether there is a current tool; none has been
    // entered yet.
    EXPECT_FALSE(SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, 0));
    // The screen's (150,175) is client (50,75), inside the moved tool and below the first.
    hover(POINT{150, 175});
    ASSERT_TRUE(IsWindowVisible(tip));
    EXPECT_TRUE(SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, 0));
    TOOLINFOW cur{};
    cur.cbSize = sizeof cur;
    EXPECT_TRUE(SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&cur)));
    EXPECT_EQ(cur.uId, 2u);
}

TEST_F(Tooltips, TextCopiesStayInsideTheCallersBuffer) {
    // TTM_GETTEXT is told the buffer's size; TTM_GETTOOLINFO is not, and
    // writes no more than a tooltip buffer holds (80).
    std::u16string long_text(200, u'y');
    HWND tip = make_tip();
    ASSERT_TRUE(add_tool(tip, long_text.c_str()));
    // The room counts the terminator: 10 leaves 9 characters of text. A room of 0 falls back to
    // the 80 character limit and gives 79, the same as TTM_GETTOOLINFOW, which is not told a size.
    struct Case {
        UINT msg;
        WPARAM room;
        size_t written;
    } cases[] = {
        {TTM_GETTEXTW, 10, 9},
        {TTM_GETTEXTW, 0, 79},
        {TTM_GETTOOLINFOW, 0, 79},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.msg);
        // Filled with a character that is not in the text, and longer than the text itself, so a
        // write past the limit shows up as a changed '#' and stays within the string.
        std::u16string buf(300, u'#');
        TOOLINFOW ti = host_tool(buf.data());
        SendMessageW(tip, c.msg, c.room, reinterpret_cast<LPARAM>(&ti));
        EXPECT_EQ(buf.find(u'\0'), c.written);
        // For 9 characters written the terminator is at index 9, and index 10 must be untouched.
        EXPECT_EQ(buf[c.written + 1], u'#');
        EXPECT_EQ(buf.substr(0, c.written), long_text.substr(0, c.written));
    }
}

// A tracking tool is steered by messages alone: TTM_TRACKPOSITION says where, TTM_TRACKACTIVATE
// shows and hides. The cases check that TTF_ABSOLUTE makes no difference at a free spot and that
// TTF_CENTERTIP centres the tip on the given x.
TEST_F(Tooltips, TrackingToolsShowWhereTheProgramSays) {
    struct Case {
        UINT flags;
        POINT at;
        POINT expected; // the top left; x -1 means centred on at.x
    } cases[] = {
        {TTF_TRACK | TTF_ABSOLUTE, {30, 40}, {30, 40}},
        {TTF_TRACK, {30, 40}, {30, 40}},
        {TTF_TRACK | TTF_CENTERTIP, {200, 40}, {-1, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        HWND tip = make_tip();
        TOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.uFlags = c.flags;
        ti.hwnd = host_;
        ti.uId = 5;
        ti.lpszText = const_cast<LPWSTR>(u"Tracked");
        ASSERT_TRUE(send_tool(tip, TTM_ADDTOOLW, ti));
        // Sent before activation, so the tip must remember the position and appear there at its
        // first showing.
        SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(c.at.x, c.at.y));
        hover(); // the mouse never brings it up
        EXPECT_FALSE(IsWindowVisible(tip));

        // wParam switches tracking on or off, and ti names the tool by hwnd and id.
        send_tool(tip, TTM_TRACKACTIVATE, ti, TRUE);
        t::pump();
        ASSERT_TRUE(IsWindowVisible(tip));
        RECT r = rect_of(tip);
        if (c.expected.x < 0)
            EXPECT_NEAR((r.left + r.right) / 2, c.at.x, 1);
        else
            EXPECT_EQ(r.left, c.expected.x);
        EXPECT_EQ(r.top, c.expected.y);

        // Moves a tip that is already up. Only the offset of (20,5) is checked afterwards, which
        // holds for the centred case too because the width does not change.
        SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(c.at.x + 20, c.at.y + 5));
        // Twelve times the default autopop of 5000 ms.
        t::advance(60000); // no autopop, and the mouse does not move it
        t::mouse_move(POINT{160, 160});
        t::pump();
        ASSERT_TRUE(IsWindowVisible(tip));
        RECT moved = rect_of(tip);
        EXPECT_EQ(moved.left - r.left, 20);
        EXPECT_EQ(moved.top - r.top, 5);

        send_tool(tip, TTM_TRACKACTIVATE, ti, FALSE);
        t::pump();
        EXPECT_FALSE(IsWindowVisible(tip));
        discard(tip);
    }
}

TEST_F(Tooltips, CentredTipsSitBelowTheirTool) {
    HWND tip = make_tip();
    TOOLINFOW ti = host_tool(u"Centred", TTF_CENTERTIP);
    ASSERT_TRUE(send_tool(tip, TTM_ADDTOOLW, ti));
    // Near the host's top left corner, so a tip placed by the cursor would be clearly off. The
    // host spans x 100 to 299 and ends at y 200, so the tip must be centred on 200 with its top at
    // 200.
    hover(POINT{110, 110});
    ASSERT_TRUE(IsWindowVisible(tip));
    RECT r = rect_of(tip);
    RECT host = rect_of(host_);
    EXPECT_NEAR((r.left + r.right) / 2, (host.left + host.right) / 2, 1);
    EXPECT_EQ(r.top, host.bottom);
}

// The two tools share the edge at client x 100, so the mouse can pass from one to the other
// without leaving the host.
TEST_F(Tooltips, MovingStraightToAnotherToolWaitsOnlyTheReshowDelay) {
    HWND tip = make_tip();
    ASSERT_TRUE(add_rect_tool(tip, 1, RECT{0, 0, 100, 100}, u"Left"));
    ASSERT_TRUE(add_rect_tool(tip, 2, RECT{100, 0, 200, 100}, u"Right"));
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_RESHOW, MAKELPARAM(50, 0));
    hover(POINT{150, 150});
    ASSERT_TRUE(IsWindowVisible(tip));
    // Client (150,50), inside the right tool. The left tip must go at once, before the 50 ms
    // reshow delay has run.
    t::mouse_move(POINT{250, 150});
    t::pump();
    EXPECT_FALSE(IsWindowVisible(tip));
    t::advance(49);
    t::pump();
    EXPECT_FALSE(IsWindowVisible(tip));
    t::advance(1);
    t::pump();
    EXPECT_TRUE(IsWindowVisible(tip));

    // Once the tips have cooled off, the full initial delay again.
    t::mouse_move(kElsewhere);
    t::pump();
    t::advance(2000);
    t::mouse_move(POINT{150, 150});
    t::pump();
    // Long enough for the reshow delay but not for the initial one, so a tip here would mean the
    // control still thought it had just shown one. The next 450 complete the 500.
    t::advance(50);
    t::pump();
    EXPECT_FALSE(IsWindowVisible(tip));
    t::advance(450);
    t::pump();
    EXPECT_TRUE(IsWindowVisible(tip));
}

TEST_F(Tooltips, PopupShowsAtOnceAndUpdateAsksForTheTextAgain) {
    int asked = 0;
    // The owner's answers in turn; the last one is no text at all.
    const char16_t* answers[] = {u"Short", u"Short", u"Much longer than before", u""};
    g_on_notify = [&](NMHDR* h) {
        // The limit keeps the index inside the four answers; a further request would leave
        // lpszText as the control set it.
        if (h->code == TTN_GETDISPINFOW && asked < 4)
            reinterpret_cast<NMTTDISPINFOW*>(h)->lpszText = const_cast<LPWSTR>(answers[asked++]);
        return LRESULT(0);
    };
    HWND tip = make_tip();
    TOOLINFOW ti = host_tool(LPSTR_TEXTCALLBACKW);
    ASSERT_TRUE(send_tool(tip, TTM_ADDTOOLW, ti));
    POINT in{150, 150};
    EXPECT_EQ(reinterpret_cast<HWND>(
                  SendMessageW(tip, TTM_WINDOWFROMPOINT, 0, reinterpret_cast<LPARAM>(&in))),
              host_);
    t::mouse_move(in);
    t::pump();
    // Sent right after the move with the clock standing still, so the wait cannot have ended by
    // itself.
    SendMessageW(tip, TTM_POPUP, 0, 0);
    t::pump();
    ASSERT_TRUE(IsWindowVisible(tip)); // no initial delay
    RECT before = rect_of(tip);
    SendMessageW(tip, TTM_UPDATE, 0, 0);
    // The showing takes the first "Short", the first update the second, and this one the longer
    // text. The tip therefore has to widen, and asked stands at 3: one request for each use of the
    // text.
    SendMessageW(tip, TTM_UPDATE, 0, 0);
    t::pump();
    EXPECT_GT(rect_of(tip).right - rect_of(tip).left, before.right - before.left);
    EXPECT_EQ(asked, 3);
    // A tip whose text has gone does not stay up.
    SendMessageW(tip, TTM_UPDATE, 0, 0);
    t::pump();
    EXPECT_FALSE(IsWindowVisible(tip));
}

// Between the border and the ink of a text with capitals and descenders the
// tip leaves as much room on the right as on the left, and below as above.
TEST_F(Tooltips, TheTextSitsInTheMiddleOfTheTip) {
    // Runs once with no width limit and once with a limit of 300, since text that may wrap can be
    // measured and drawn differently from a single line.
    for (int max_width : {-1, 300}) {
        HWND tip = make_tip(TTS_ALWAYSTIP | TTS_NOPREFIX);
        ASSERT_TRUE(add_tool(tip, u"Click to leave a mark; drop files to list them"));
        SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, max_width);
        hover();
        ASSERT_TRUE(IsWindowVisible(tip));
        const RECT r = rect_of(tip);
        // Starts inside out, with left at the far right and right at the far left, so the first
        // ink pixel sets all four sides. If none is found it stays inverted and the check after
        // the loop fails.
        RECT ink{r.right, r.bottom, r.left, r.top};
        // Skips the one pixel border, which has the same colour as the text and would otherwise
        // count as ink.
        for (int y = r.top + 1; y < r.bottom - 1; ++y)
            for (int x = r.left + 1; x < r.right - 1; ++x)
                if (t::screen_pixel(x, y) == GetSysColor(COLOR_INFOTEXT)) {
                    ink.left = std::min<LONG>(ink.left, x);
                    ink.top = std::min<LONG>(ink.top, y);
                    ink.right = std::max<LONG>(ink.right, x + 1);
                    ink.bottom = std::max<LONG>(ink.bottom, y + 1);
                }
        ASSERT_LT(ink.left, ink.right);
        // Both gaps run from the inner side of the border. With r.left at 150 and the first ink at
        // 154, the left gap is 3, and the right one must be exactly 3 as well.
        EXPECT_EQ(ink.left - (r.left + 1), (r.right - 1) - ink.right) << max_width;
        EXPECT_EQ(ink.top - (r.top + 1), (r.bottom - 1) - ink.bottom) << max_width;
        discard(tip);
    }
}

TEST_F(Tooltips, MarginsWidenTheBubbleAndTheAdjustedRectangle) {
    HWND tip = make_tip();
    TOOLINFOW ti = host_tool(u"Margins");
    ASSERT_TRUE(send_tool(tip, TTM_ADDTOOLW, ti));
    auto bubble = [&] {
        // The size comes back packed in one value, the width in the low word and the height in the
        // high word.
        auto v = DWORD(send_tool(tip, TTM_GETBUBBLESIZE, ti));
        return SIZE{LOWORD(v), HIWORD(v)};
    };
    // The window rectangle around a text rectangle.
    auto around = [&](RECT text) {
        // TRUE turns a text rectangle into the window rectangle around it, FALSE does the reverse.
        // The parameter is a copy, so the caller's rectangle is left alone.
        EXPECT_TRUE(SendMessageW(tip, TTM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&text)));
        return text;
    };
    const RECT text{10, 10, 50, 30};
    SIZE plain = bubble();
    ASSERT_GT(plain.cx, 0);
    RECT plain_window = around(text);

    // Four different values, so that swapped sides would show. The width grows by 3 + 5 = 8 and
    // the height by 4 + 6 = 10, while each edge of the adjusted rectangle moves outward by its own
    // margin.
    RECT margin{3, 4, 5, 6};
    SendMessageW(tip, TTM_SETMARGIN, 0, reinterpret_cast<LPARAM>(&margin));
    RECT back{};
    SendMessageW(tip, TTM_GETMARGIN, 0, reinterpret_cast<LPARAM>(&back));
    EXPECT_TRUE(EqualRect(&back, &margin));
    SIZE wide = bubble();
    EXPECT_EQ(wide.cx, plain.cx + 8);
    EXPECT_EQ(wide.cy, plain.cy + 10);
    RECT wide_window = around(text);
    EXPECT_EQ(wide_window.left, plain_window.left - 3);
    EXPECT_EQ(wide_window.top, plain_window.top - 4);
    EXPECT_EQ(wide_window.right, plain_window.right + 5);
    EXPECT_EQ(wide_window.bottom, plain_window.bottom + 6);
    // And back from the window to the text.
    EXPECT_TRUE(SendMessageW(tip, TTM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&wide_window)));
    // The round trip has to be exact, margins included, so both directions must use the same
    // amounts.
    EXPECT_TRUE(EqualRect(&wide_window, &text));
    EXPECT_FALSE(SendMessageW(tip, TTM_ADJUSTRECT, TRUE, 0));

    // The tip that shows has the size the bubble said.
    hover();
    ASSERT_TRUE(IsWindowVisible(tip));
    RECT shown = rect_of(tip);
    EXPECT_EQ(shown.right - shown.left, wide.cx);
    EXPECT_EQ(shown.bottom - shown.top, wide.cy);
}

} // namespace
} // namespace kestrel::user::test
