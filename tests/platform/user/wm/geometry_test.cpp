// The tree, rectangles and coordinate mapping, SetWindowPos and ShowWindow.
#include "recorder.h"

#include "platform/user/sysparams.h"
#include "platform/user/wm.h"

#include <win32/winerror.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace kestrel::user::test {
namespace {

using Geometry = UserTest;

// The tree is top with children a, b and c, and grand under b. A new child goes behind its
// siblings, so creation order is also the order that GW_CHILD and GW_HWNDNEXT walk.
TEST_F(Geometry, TreeNavigation) {
    HWND top = make_window(WS_POPUP, RECT{0, 0, 200, 200});
    HWND a = make_window(WS_CHILD, RECT{0, 0, 10, 10}, top, 0, 0, 1);
    HWND b = make_window(WS_CHILD, RECT{0, 0, 10, 10}, top, 0, 0, 2);
    HWND c = make_window(WS_CHILD, RECT{0, 0, 10, 10}, top, 0, 0, 3);
    HWND grand = make_window(WS_CHILD, RECT{0, 0, 5, 5}, b, 0, 0, 4);
    HWND owned = make_window(WS_POPUP, RECT{0, 0, 5, 5}, b); // owner is b's top-level

    struct Case {
        HWND from;
        UINT cmd;
        HWND expected;
    } cases[] = {
        {top, GW_CHILD, a},     {a, GW_HWNDNEXT, b},    {c, GW_HWNDNEXT, nullptr},
        {b, GW_HWNDPREV, a},    {b, GW_HWNDFIRST, a},   {a, GW_HWNDLAST, c},
        {owned, GW_OWNER, top}, {a, GW_OWNER, nullptr},
    };
    for (const auto& k : cases)
        EXPECT_EQ(GetWindow(k.from, k.cmd), k.expected) << "cmd " << k.cmd;
    EXPECT_EQ(GetAncestor(grand, GA_PARENT), b);
    EXPECT_EQ(GetAncestor(grand, GA_ROOT), top);
    // GetAncestor follows real parents and so reaches the desktop from a top-level window, whereas
    // GetParent on an owned popup gives its owner.
    EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
    EXPECT_EQ(GetParent(owned), top);
    EXPECT_TRUE(IsChild(top, grand));
    EXPECT_FALSE(IsChild(a, grand));

    std::vector<HWND> seen;
    // The walk goes depth first: grand comes directly after its parent b and before c. The popup
    // is owned by top but is not its child, so it is missing from the list. Returning TRUE keeps
    // the enumeration going.
    EnumChildWindows(
        top,
        [](HWND h, LPARAM lp) {
            reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen, (std::vector<HWND>{a, b, grand, c}));
    // The search starts behind the given child, so passing a finds b and not a itself.
    EXPECT_EQ(FindWindowExW(top, a, nullptr, nullptr), b);
    EXPECT_EQ(FindWindowW(recorder_class(), nullptr), owned); // topmost first

    // Moving a child under another parent keeps its place on the screen.
    RECT before, after;
    GetWindowRect(grand, &before);
    // SetParent returns the former parent, here b.
    EXPECT_EQ(SetParent(grand, c), b);
    GetWindowRect(grand, &after);
    EXPECT_EQ(GetParent(grand), c);
    EXPECT_EQ(before.left, after.left);
    // By now grand sits under c, which sits under top, so making top a child of grand would close
    // a circle. The call is refused with null.
    EXPECT_EQ(SetParent(top, grand), nullptr); // no loops
}

TEST_F(Geometry, RectanglesAndMapping) {
    DWORD style = WS_OVERLAPPEDWINDOW;
    HWND top = make_window(style, RECT{100, 50, 400, 350});
    RECT wr, cr;
    GetWindowRect(top, &wr);
    GetClientRect(top, &cr);
    EXPECT_EQ(wr.left, 100);
    EXPECT_EQ(wr.bottom, 350);
    // The client area is what AdjustWindowRectEx adds the frame around.
    RECT adj{0, 0, cr.right, cr.bottom};
    // Starting from a client rectangle at 0,0, the adjusted left and top come out negative; their
    // size is the thickness of the frame on those sides. The lines below subtract them to get from
    // the window's corner to its client corner.
    AdjustWindowRectEx(&adj, style, FALSE, 0);
    EXPECT_EQ(adj.right - adj.left, 300);
    EXPECT_EQ(adj.bottom - adj.top, 300);
    EXPECT_EQ(adj.top, -23); // sizing frame 4, caption 18 and its line

    HWND child = make_window(WS_CHILD | WS_VISIBLE, RECT{10, 20, 60, 70}, top);
    POINT p{1, 2};
    ClientToScreen(child, &p);
    // Each step adds one origin: window corner, frame, child offset, point. Vertically that is 50
    // + 23 + 20 + 2 = 95.
    EXPECT_EQ(p.x, 100 - adj.left + 10 + 1);
    EXPECT_EQ(p.y, 50 - adj.top + 20 + 2);
    POINT q = p;
    ScreenToClient(top, &q);
    // Going back through top removes its corner and frame again, which leaves the child offset
    // plus the point: 10 + 1 and 20 + 2.
    EXPECT_EQ(q.x, 11);
    EXPECT_EQ(q.y, 22);
    POINT pts[1] = {{0, 0}};
    MapWindowPoints(child, top, pts, 1);
    EXPECT_EQ(pts[0].x, 10);
    EXPECT_EQ(pts[0].y, 20);
}

TEST_F(Geometry, HugeAndNegativeSizesAreHeldInRange) {
    // Sizes near the end of int, from creation and from SetWindowPos, and
    // negative ones: the edges never wrap.
    struct Case {
        int x, y, cx, cy;
        LONG right, bottom;
    };
    // Position and size are limited separately, before they are added. In the first row the origin
    // 24 stays and the size is cut to kCoordLimit; in the second x is cut to kCoordLimit and the
    // width 100 is added to that, where INT_MAX - 5 + 100 would wrap. A negative size counts as 0,
    // so the third row ends where it starts, at 10, 20.
    const Case cases[] = {
        {24, 24, INT_MAX, INT_MAX, 24 + kestrel::user::kCoordLimit,
         24 + kestrel::user::kCoordLimit},
        {INT_MAX - 5, 0, 100, 10, kestrel::user::kCoordLimit + 100, 10},
        {10, 20, -5, -7, 10, 20},
    };
    for (const Case& c : cases) {
        HWND top = CreateWindowExW(0, recorder_class(0), u"w", WS_POPUP, c.x, c.y, c.cx, c.cy,
                                   nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(top);
        // The child gets the same numbers as its parent, so mapping its origin to the screen below
        // adds both offsets together.
        HWND child = CreateWindowExW(0, recorder_class(0), u"c", WS_CHILD, c.x, c.y, c.cx, c.cy,
                                     top, nullptr, nullptr, nullptr);
        ASSERT_TRUE(child);
        RECT r;
        GetWindowRect(top, &r);
        EXPECT_EQ(r.right, c.right) << c.x;
        EXPECT_EQ(r.bottom, c.bottom) << c.x;
        ASSERT_TRUE(SetWindowPos(top, nullptr, c.x, c.y, c.cx, c.cy, SWP_NOZORDER));
        GetWindowRect(top, &r);
        EXPECT_EQ(r.right, c.right) << c.x;
        POINT p{0, 0};
        ClientToScreen(child, &p);
        // This takes the child down as well, so each row starts without windows from the one
        // before.
        DestroyWindow(top);
    }
}

// The children sit side by side with gaps: shown at x 0 to 50, hidden at 60 to 110, off at 120 to
// 170. Points at x 10, 70 and 130 therefore pick out one child each.
TEST_F(Geometry, PointLookupSkipsHiddenAndDisabledChildren) {
    HWND top = make_window(WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 200});
    HWND shown = make_window(WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 50}, top);
    HWND hidden = make_window(WS_CHILD, RECT{60, 0, 110, 50}, top);
    HWND off = make_window(WS_CHILD | WS_VISIBLE | WS_DISABLED, RECT{120, 0, 170, 50}, top);
    EXPECT_EQ(WindowFromPoint(POINT{10, 10}), shown);
    EXPECT_EQ(WindowFromPoint(POINT{70, 10}), top);
    EXPECT_EQ(WindowFromPoint(POINT{130, 10}), top);
    EXPECT_EQ(WindowFromPoint(POINT{500, 500}), GetDesktopWindow());
    // Without skip flags ChildWindowFromPoint also finds hidden and disabled children. When a flag
    // rules the child out, the answer is the parent, as the point is still inside it; only a point
    // outside the parent, such as x 300 in a width of 200, gives null.
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{70, 10}), hidden);
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{70, 10}, CWP_SKIPINVISIBLE), top);
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{130, 10}, CWP_SKIPDISABLED), top);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{130, 10}), off);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{300, 10}), nullptr);
    // A window region cuts the window out of the point lookup too.
    SetWindowRgn(shown, CreateRectRgn(0, 0, 20, 20), FALSE);
    // The point 30,30 is inside the 50x50 window but outside its 20x20 region, so it falls through
    // to the parent. The system owns the region after SetWindowRgn, which is why the test does not
    // delete it.
    EXPECT_EQ(WindowFromPoint(POINT{30, 30}), top);
    EXPECT_EQ(WindowFromPoint(POINT{10, 10}), shown);
}

TEST_F(Geometry, SetWindowPosSequencesAndZOrder) {
    HWND top = make_window(WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 300});
    HWND a = make_window(WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, top);
    HWND b = make_window(WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, top);

    // The rows run in order on the same window and build on each other. WM_MOVE and WM_SIZE appear
    // only when the position or size really changes, and SWP_FRAMECHANGED forces WM_NCCALCSIZE
    // even though neither does.
    struct Case {
        int x, y, cx, cy;
        UINT flags;
        std::vector<UINT> expected;
    } cases[] = {
        {5,
         6,
         0,
         0,
         SWP_NOSIZE | SWP_NOZORDER,
         {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE}},
        {0,
         0,
         40,
         30,
         SWP_NOMOVE | SWP_NOZORDER,
         {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE}},
        {0,
         0,
         0,
         0,
         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOSENDCHANGING,
         {WM_WINDOWPOSCHANGED}},
        {0,
         0,
         0,
         0,
         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED,
         {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED}},
    };
    for (const auto& c : cases) {
        clear_log();
        EXPECT_TRUE(SetWindowPos(a, nullptr, c.x, c.y, c.cx, c.cy, c.flags));
        EXPECT_EQ(
            messages({WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE},
                     a),
            c.expected)
            << "flags " << c.flags;
    }
    RECT r;
    GetWindowRect(a, &r);
    // Left 5 is from the first row and width 40 from the second; the last two rows change neither.
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.right - r.left, 40);

    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), b);
    // The second argument names the window to be placed behind, so a lands directly after b.
    SetWindowPos(a, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); // after b: still last
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);

    // A handler of WM_WINDOWPOSCHANGING may change the position.
    set_hook([&](HWND h, UINT msg, WPARAM, LPARAM lp, LRESULT&) {
        // The WINDOWPOS is read again after the handler returns, so the 77 written here replaces
        // the 1 asked for by MoveWindow. The parent is a frameless popup at 0,0, so 77 is the
        // screen coordinate too.
        if (h == b && msg == WM_WINDOWPOSCHANGING)
            reinterpret_cast<WINDOWPOS*>(lp)->x = 77;
        return false;
    });
    MoveWindow(b, 1, 1, 10, 10, TRUE);
    GetWindowRect(b, &r);
    EXPECT_EQ(r.left, 77);
}

TEST_F(Geometry, PosChangedSaysWhetherTheClientAreaMovedOrResized) {
    HWND h = make_window(WS_POPUP | WS_BORDER | WS_VISIBLE, RECT{10, 10, 110, 110});
    HWND other = make_window(WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 10});
    UINT changed = 0;
    // WM_WINDOWPOSCHANGED carries flags worked out by the system: SWP_NOCLIENTSIZE and
    // SWP_NOCLIENTMOVE are added when the client area kept its size or place. A clear bit
    // therefore means that it did change.
    set_hook([&](HWND hw, UINT msg, WPARAM, LPARAM lp, LRESULT&) {
        if (hw == h && msg == WM_WINDOWPOSCHANGED)
            changed = reinterpret_cast<WINDOWPOS*>(lp)->flags;
        return false;
    });
    // Rows build on each other. The first moves the window from 10,10 to 20,30, the second widens
    // it from 100 to 150 in place, and the third takes x from 20 to 0 and the width to 180, so it
    // both moves and sizes. The last changes only the z-order.
    struct Case {
        const char* what;
        int x, y, cx, cy;
        UINT flags;
        bool client_sized, client_moved;
    } cases[] = {
        {"moved", 20, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER, false, true},
        {"grown to the right", 0, 0, 150, 100, SWP_NOMOVE | SWP_NOZORDER, true, false},
        {"grown to the left", 0, 30, 180, 100, SWP_NOZORDER, true, true},
        {"raised", 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE, false, false},
    };
    for (const auto& c : cases) {
        // Resetting keeps the flags of an earlier row from being read as the result of this one.
        changed = 0;
        SetWindowPos(h, c.flags & SWP_NOZORDER ? nullptr : HWND_TOP, c.x, c.y, c.cx, c.cy, c.flags);
        EXPECT_EQ((changed & SWP_NOCLIENTSIZE) == 0, c.client_sized) << c.what;
        EXPECT_EQ((changed & SWP_NOCLIENTMOVE) == 0, c.client_moved) << c.what;
        // Putting the other window on top after each row makes sure that the "raised" row has
        // something to do; a window already in front would not change its place.
        SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
}

TEST_F(Geometry, TheScreenIsTheOneMonitor) {
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    HMONITOR m = MonitorFromPoint(POINT{5, 5}, MONITOR_DEFAULTTONULL);
    ASSERT_TRUE(m);
    // Right and bottom edges are exclusive. The first rectangle reaches just the pixel at 0,0,
    // which is enough to overlap, while the second starts right behind the last pixel of the
    // screen.
    const RECT overlapping{-10, -10, 1, 1}, beyond{cx, cy, cx + 9, cy + 9};
    // The lookups run while the table is being built. A flag of 0 is MONITOR_DEFAULTTONULL, so the
    // rows that pass 0 find a monitor only by real overlap.
    struct Case {
        const char* what;
        HMONITOR got;
        bool found;
    } cases[] = {
        {"point off screen, null", MonitorFromPoint(POINT{-5, 5}, MONITOR_DEFAULTTONULL), false},
        {"point off screen, nearest", MonitorFromPoint(POINT{cx, 5}, MONITOR_DEFAULTTONEAREST),
         true},
        {"rect overlapping", MonitorFromRect(&overlapping, 0), true},
        {"rect off screen, primary", MonitorFromRect(&beyond, MONITOR_DEFAULTTOPRIMARY), true},
        {"rect off screen, null", MonitorFromRect(&beyond, MONITOR_DEFAULTTONULL), false},
        {"window", MonitorFromWindow(make_window(WS_POPUP, RECT{0, 0, 9, 9}), 0), true},
        {"window off screen",
         MonitorFromWindow(make_window(WS_POPUP, RECT{-500, -500, -400, -400}), 0), false},
    };
    // With a single monitor, nearest and primary both have to give the same handle as the direct
    // hit.
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.found ? m : nullptr) << c.what;

    MONITORINFOEXW info{};
    // The size tells GetMonitorInfoW which structure it was given; the device name exists only in
    // the larger one.
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(m, reinterpret_cast<LPMONITORINFO>(&info)));
    EXPECT_EQ(info.rcMonitor.right, cx);
    EXPECT_EQ(info.rcMonitor.bottom, cy);
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(info.rcWork.bottom, work.bottom);
    EXPECT_EQ(info.dwFlags, DWORD{MONITORINFOF_PRIMARY});
    EXPECT_EQ(std::u16string(info.szDevice), u"\\\\.\\DISPLAY1");
    MONITORINFO small{};
    // One byte short of the smallest valid structure has to be refused. The size is then put
    // right, so that the bad handle is the only thing left to complain about and gives its own
    // error.
    small.cbSize = sizeof small - 1;
    EXPECT_FALSE(GetMonitorInfoA(m, &small));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    small.cbSize = sizeof small;
    EXPECT_FALSE(GetMonitorInfoA(reinterpret_cast<HMONITOR>(0x1234), &small));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_MONITOR_HANDLE});

    // Enumeration: once, cut to the clip.
    std::vector<RECT> seen;
    RECT clip{10, 20, 30, 40};
    // The callback is a plain function pointer and cannot capture, so the vector travels through
    // the LPARAM. The clip lies wholly on the screen, so the reported rectangle is the clip
    // itself.
    ASSERT_TRUE(EnumDisplayMonitors(
        nullptr, &clip,
        [](HMONITOR, HDC, LPRECT r, LPARAM data) -> BOOL {
            reinterpret_cast<std::vector<RECT>*>(data)->push_back(*r);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen)));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].left, 10);
    EXPECT_EQ(seen[0].bottom, 40);
}

TEST_F(Geometry, ShowWindowStates) {
    HWND h = make_window(WS_OVERLAPPEDWINDOW, RECT{40, 40, 240, 190});
    clear_log();
    // ShowWindow returns whether the window was visible before the call, not whether it succeeded.
    // The window was created hidden, hence FALSE here and TRUE for the state changes that follow.
    EXPECT_FALSE(ShowWindow(h, SW_SHOWNORMAL));
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(GetActiveWindow(), h);

    std::vector<WPARAM> sizes;
    set_hook([&](HWND hw, UINT msg, WPARAM wp, LPARAM, LRESULT&) {
        if (hw == h && msg == WM_SIZE)
            sizes.push_back(wp);
        return false;
    });
    EXPECT_TRUE(ShowWindow(h, SW_MAXIMIZE));
    EXPECT_TRUE(IsZoomed(h));
    RECT r;
    GetClientRect(h, &r);
    EXPECT_EQ(r.right, 1024); // the frame hangs over the screen's edges
    EXPECT_TRUE(ShowWindow(h, SW_MINIMIZE));
    EXPECT_TRUE(IsIconic(h));
    EXPECT_FALSE(IsZoomed(h));
    EXPECT_TRUE(ShowWindow(h, SW_RESTORE));
    EXPECT_FALSE(IsIconic(h));
    // The normal rectangle given at creation, left 40 and bottom 190, has to survive both the
    // maximised and the minimised state.
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.bottom, 190);
    // Each change of state sends exactly one WM_SIZE, with the new state in wParam.
    EXPECT_EQ(sizes, (std::vector<WPARAM>{SIZE_MAXIMIZED, SIZE_MINIMIZED, SIZE_RESTORED}));

    clear_log();
    EXPECT_TRUE(ShowWindow(h, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_EQ(messages({WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}, h),
              (std::vector<UINT>{WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
    EXPECT_FALSE(ShowWindow(h, SW_HIDE)); // was hidden already
    // Hiding the active window passes activation on, and here there is no other window to take it.
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(Geometry, MinimisedWindowsLineTheBottomOrGoOutOfSight) {
    MINIMIZEDMETRICS mm{};
    // The structure states its own size, which must be set before the call.
    mm.cbSize = sizeof mm;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETMINIMIZEDMETRICS, sizeof mm, &mm, 0));
    EXPECT_EQ(mm.iArrange, ARW_BOTTOMLEFT); // a screen of our own
    EXPECT_EQ(GetSystemMetrics(SM_ARRANGE), ARW_BOTTOMLEFT);
    const int cy = GetSystemMetrics(SM_CYSCREEN);
    HWND a = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{40, 40, 240, 190});
    HWND b = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{60, 60, 260, 210});
    ShowWindow(a, SW_MINIMIZE);
    ShowWindow(b, SW_MINIMIZE);
    RECT ra, rb;
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    // Minimised windows stand on the bottom edge of the screen and fill it from the left, so b
    // starts where a ends.
    EXPECT_EQ(ra.bottom, cy);
    EXPECT_EQ(rb.bottom, cy);
    EXPECT_EQ(rb.left, ra.right); // side by side
    // Moved away, they are lined up again.
    SetWindowPos(a, nullptr, 300, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetWindowPos(b, nullptr, 500, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The return value is the height of one row of minimised windows. ra still holds the rectangle
    // from before the move, but SWP_NOSIZE kept its height.
    EXPECT_EQ(ArrangeIconicWindows(nullptr), static_cast<UINT>(ra.bottom - ra.top));
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    // Either window may get the first slot, so the test asks only that one is at 0 and the other
    // one width further on.
    EXPECT_EQ(std::min(ra.left, rb.left), 0);
    EXPECT_EQ(std::max(ra.left, rb.left), ra.right - ra.left);
    EXPECT_EQ(ra.bottom, cy);
    ShowWindow(a, SW_RESTORE);
    ShowWindow(b, SW_RESTORE);
    EXPECT_EQ(ArrangeIconicWindows(nullptr), 0u); // nothing minimised

    // Where the host shows minimised windows, ours go out of sight and come
    // back where they were.
    set_minimized_arrangement(ARW_HIDE);
    // The arrangement is a shared setting, so it is set back to ARW_BOTTOMLEFT at the end of the
    // test.
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETMINIMIZEDMETRICS, sizeof mm, &mm, 0));
    EXPECT_EQ(mm.iArrange, ARW_HIDE);
    ShowWindow(a, SW_MINIMIZE);
    GetWindowRect(a, &ra);
    EXPECT_EQ(ra.left, -32000);
    EXPECT_EQ(ra.top, -32000);
    ShowWindow(a, SW_RESTORE);
    GetWindowRect(a, &ra);
    // Left is 40 again, not 300: moving the window while it was minimised did not touch its normal
    // position.
    EXPECT_EQ(ra.left, 40);
    set_minimized_arrangement(ARW_BOTTOMLEFT);
}

TEST_F(Geometry, EnableWindowTellsTheWindowAndDropsFocus) {
    HWND top = make_window(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    HWND child = make_window(WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, top);
    SetFocus(child);
    clear_log();
    // EnableWindow returns whether the window was disabled before the call, so disabling an
    // enabled window gives FALSE and enabling it again gives TRUE.
    EXPECT_FALSE(EnableWindow(child, FALSE));
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_NE(GetFocus(), child);
    // Focus has to leave the window before it hears that it is disabled, so WM_KILLFOCUS comes
    // first.
    EXPECT_EQ(messages({WM_ENABLE, WM_KILLFOCUS}, child),
              (std::vector<UINT>{WM_KILLFOCUS, WM_ENABLE}));
    EXPECT_TRUE(EnableWindow(child, TRUE));
    EXPECT_TRUE(IsWindowEnabled(child));
    EXPECT_FALSE(EnableWindow(child, TRUE)); // already enabled: no message
    // The log has not been cleared since the disabling, so the two messages are one for FALSE and
    // one for TRUE; the repeated call added none.
    EXPECT_EQ(messages({WM_ENABLE}, child).size(), 2u);
}

TEST_F(Geometry, StyleChangesTakeEffectWithFrameChanged) {
    HWND h = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 200, 150});
    RECT before, after;
    GetClientRect(h, &before);
    // This replaces the style bits but leaves the stored client rectangle as it is.
    // SWP_FRAMECHANGED below has it computed again, and as a bare popup has no frame, the client
    // then fills the whole 200x150.
    SetWindowLongW(h, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    GetClientRect(h, &after);
    EXPECT_EQ(after.right, before.right); // nothing until the frame is recalculated
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    GetClientRect(h, &after);
    EXPECT_EQ(after.right, 200);
    EXPECT_EQ(after.bottom, 150);
}

TEST_F(Geometry, TopmostWindowsStayOnTop) {
    HWND pinned = make_window(WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50});
    SetWindowPos(pinned, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(GetWindowLongW(pinned, GWL_EXSTYLE) & WS_EX_TOPMOST);
    HWND later = make_window(WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 50, 50});
    // Activation raises a window only as far as the top of the ordinary ones. The later window is
    // active, yet the topmost one stays in front for both z-order and point lookup.
    EXPECT_EQ(GetActiveWindow(), later);
    EXPECT_EQ(GetTopWindow(nullptr), pinned);
    EXPECT_EQ(WindowFromPoint(POINT{10, 10}), pinned);
    // Dropping the topmost state leaves the window in front of all ordinary windows, so the later
    // one must still be raised to pass it. SWP_NOACTIVATE keeps the activation where it was.
    SetWindowPos(pinned, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(later, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetTopWindow(nullptr), later);
}

TEST_F(Geometry, OwnedWindowsStayAboveTheirOwner) {
    HWND owner = make_window(WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 100, 100});
    HWND owned = make_window(WS_POPUP | WS_VISIBLE, RECT{10, 10, 50, 50}, owner);
    HWND other = make_window(WS_OVERLAPPED | WS_VISIBLE, RECT{200, 0, 300, 100});
    EXPECT_EQ(GetTopWindow(nullptr), other);
    // Activating the owner raises it above the other window and brings its popup along, directly
    // in front of it.
    SetActiveWindow(owner);
    EXPECT_EQ(GetTopWindow(nullptr), owned);
    EXPECT_EQ(GetWindow(owned, GW_HWNDNEXT), owner);

    // The 2 is only the expected number of entries. Each call may return a different handle, so d
    // is replaced every time, and no window moves until EndDeferWindowPos, which also uses up the
    // handle.
    HDWP d = BeginDeferWindowPos(2);
    d = DeferWindowPos(d, owned, nullptr, 1, 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    d = DeferWindowPos(d, other, nullptr, 3, 4, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(EndDeferWindowPos(d));
    RECT r;
    GetWindowRect(other, &r);
    EXPECT_EQ(r.left, 3);
    EXPECT_FALSE(EndDeferWindowPos(d)); // spent
}

} // namespace
} // namespace kestrel::user::test
