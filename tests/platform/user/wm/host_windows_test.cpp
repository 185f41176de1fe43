// The window manager over a driver that shows each top-level window as a
// host window of its own: the host's screen and work area are the
// desktop's, each window's layer says what the host is to make of it, and
// what the host does to a window (a move, a close, iconifying, the focus)
// reaches the window as the window manager's own moves and commands.
#include "platform/kernel/handle_table.h"
#include "platform/user/wm.h"
#include "recorder.h"
#include "support/window_driver.h"

#include <win32/commctrl.h>

#include <gtest/gtest.h>

#include <memory>

namespace kestrel::user::test {
namespace {

constexpr SIZE kHostScreen{1600, 900};
constexpr RECT kHostWork{0, 30, 1600, 900}; // a panel along the top

class HostWindows : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        auto d = std::make_unique<kestrel::test::WindowDriver>(kHostScreen, kHostWork);
        driver_ = d.get();
        install_driver(std::move(d));
    }

    void host(RawInputKind kind, HWND h, POINT pt = {}, SIZE size = {}) {
        queue(kind, h, pt, size);
        testing::pump();
    }
    // One event of a batch the host hands over at once.
    void queue(RawInputKind kind, HWND h, POINT pt = {}, SIZE size = {}) {
        RawInput in;
        in.kind = kind;
        in.window = kernel::to_value(h);
        in.pt = pt;
        in.size = size;
        driver_->inject(in);
    }
    const Layer* layer(HWND h) const { return driver_->layer(kernel::to_value(h)); }

    kestrel::test::WindowDriver* driver_ = nullptr;
};

TEST_F(HostWindows, TheHostsScreenAndWorkAreaAreTheDesktops) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), kHostScreen.cx);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), kHostScreen.cy);
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.top, kHostWork.top);
    EXPECT_EQ(work.bottom, kHostWork.bottom);
    // A maximised window fills the work area, its frame hanging over.
    HWND w = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 40, 300, 200});
    ShowWindow(w, SW_MAXIMIZE);
    RECT r{};
    GetWindowRect(w, &r);
    const int frame = GetSystemMetrics(SM_CYFRAME);
    EXPECT_EQ(r.top, kHostWork.top - frame);
    EXPECT_EQ(r.bottom, kHostWork.bottom + frame);
    EXPECT_EQ(r.right, kHostScreen.cx + frame);
}

TEST_F(HostWindows, EachLayerSaysWhatTheHostWindowIs) {
    InitCommonControls();
    HWND main = CreateWindowExW(0, recorder_class(), u"Caf\u00e9", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                10, 40, 300, 200, nullptr, nullptr, nullptr, nullptr);
    HWND owned = make_window(WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{50, 80, 250, 180});
    SetWindowLongPtrW(owned, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(main));
    HWND drop = make_window(WS_POPUP | WS_BORDER | WS_VISIBLE, RECT{20, 100, 120, 160}, nullptr,
                            WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP, 0, 0, 10, 10,
                               main, nullptr, nullptr, nullptr);
    SetActiveWindow(main);
    testing::pump();

    struct Case {
        HWND h;
        HostWindowKind kind;
        bool in_taskbar;
        bool active;
    } cases[] = {
        {main, HostWindowKind::Normal, true, true},
        {owned, HostWindowKind::Normal, false, false},
        {drop, HostWindowKind::Popup, false, false},
        {tip, HostWindowKind::Tooltip, false, false},
    };
    for (const Case& c : cases) {
        const Layer* l = layer(c.h);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->kind, c.kind);
        EXPECT_EQ(l->in_taskbar, c.in_taskbar);
        EXPECT_EQ(l->active, c.active);
    }
    EXPECT_EQ(layer(main)->title, "Caf\xc3\xa9");
    EXPECT_EQ(layer(owned)->owner, kernel::to_value(main));
    EXPECT_EQ(layer(main)->owner, 0u);
    EXPECT_FALSE(layer(tip)->visible);
    EXPECT_EQ(driver_->frames, 0);
    // A window with no icon of its own or its class's has the system's
    // application icon on the host; popups and tips have none.
    ASSERT_NE(layer(main)->icon, nullptr);
    EXPECT_EQ(layer(main)->icon->width, 32);
    EXPECT_EQ(layer(drop)->icon, nullptr);
    EXPECT_EQ(layer(tip)->icon, nullptr);

    // A new title reaches the host with no other change to the window.
    SetWindowTextW(main, u"Renamed");
    testing::pump();
    EXPECT_EQ(layer(main)->title, "Renamed");
    ShowWindow(main, SW_MINIMIZE);
    testing::pump();
    EXPECT_TRUE(layer(main)->minimized);
}

TEST_F(HostWindows, WhatTheHostDoesReachesTheWindow) {
    HWND a = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 40, 300, 200});
    HWND b = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{100, 100, 400, 300});
    testing::pump();
    ASSERT_EQ(GetActiveWindow(), b);

    // Moved by the host: where the window is, and WM_MOVE with it.
    clear_log();
    host(RawInputKind::WindowMoved, a, POINT{300, 200});
    RECT r{};
    GetWindowRect(a, &r);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 200);
    EXPECT_EQ(r.right, 590);
    EXPECT_EQ(messages({WM_MOVE}, a).size(), 1u);
    EXPECT_EQ(layer(a)->rect.left, 300);
    // The same place again is no move.
    clear_log();
    host(RawInputKind::WindowMoved, a, POINT{300, 200});
    EXPECT_TRUE(messages({WM_MOVE}, a).empty());

    // The host's focus activates the window it went to.
    host(RawInputKind::FocusIn, a);
    EXPECT_EQ(GetActiveWindow(), a);

    // Iconified and back, through the system commands.
    clear_log();
    host(RawInputKind::WindowMinimized, a);
    EXPECT_TRUE(IsIconic(a));
    // The host focuses the window it brings back before saying it did: the
    // restore activates it, with the keyboard.
    host(RawInputKind::FocusIn, a);
    EXPECT_TRUE(IsIconic(a));
    host(RawInputKind::WindowRestored, a);
    EXPECT_FALSE(IsIconic(a));
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a);
    GetWindowRect(a, &r);
    EXPECT_EQ(r.left, 300);
    const std::vector<UINT> commands = messages({WM_SYSCOMMAND}, a);
    EXPECT_EQ(commands.size(), 2u);

    // A close asked for by the host is the close box's: SC_CLOSE, then
    // WM_CLOSE, which DefWindowProc answers by destroying the window; a
    // disabled window (under a modal dialog) ignores it.
    EnableWindow(b, FALSE);
    host(RawInputKind::WindowClosed, b);
    EXPECT_TRUE(IsWindow(b));
    EnableWindow(b, TRUE);
    clear_log();
    host(RawInputKind::WindowClosed, b);
    EXPECT_FALSE(IsWindow(b));
    const std::vector<UINT> closing = messages({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY});
    ASSERT_EQ(closing.size(), 3u);
    EXPECT_EQ(closing[0], static_cast<UINT>(WM_SYSCOMMAND));
    EXPECT_EQ(closing[1], static_cast<UINT>(WM_CLOSE));

    // A window that is gone, or a garbage key, is ignored.
    for (HWND gone : {b, reinterpret_cast<HWND>(12345)})
        for (RawInputKind k : {RawInputKind::WindowMoved, RawInputKind::WindowClosed,
                               RawInputKind::FocusIn, RawInputKind::WindowMinimized})
            host(k, gone, POINT{1, 1});
    EXPECT_EQ(GetActiveWindow(), a);
}

// The host sizing a window sizes the program's, which paints itself anew
// into a store of that size; the host's maximising makes a maximised
// window of the place and size the host gives it, and its restore puts it
// back as it was before.
TEST_F(HostWindows, TheHostsSizesAndMaximisingReachTheWindow) {
    HWND w = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 40, 300, 200});
    testing::pump();
    EXPECT_TRUE(layer(w)->sizable);
    const auto rect = [&] {
        RECT r{};
        GetWindowRect(w, &r);
        return r;
    };

    clear_log();
    host(RawInputKind::WindowResized, w, {}, SIZE{400, 250});
    EXPECT_EQ(rect().left, 10);
    EXPECT_EQ(rect().right, 410);
    EXPECT_EQ(rect().bottom, 290);
    EXPECT_EQ(messages({WM_SIZE}, w).size(), 1u);
    EXPECT_EQ(messages({WM_PAINT}, w).size(), 1u);
    ASSERT_NE(layer(w)->surface, nullptr);
    EXPECT_EQ(layer(w)->surface->width(), 400);
    EXPECT_EQ(layer(w)->surface->height(), 250);
    clear_log();
    host(RawInputKind::WindowResized, w, {}, SIZE{400, 250});
    EXPECT_TRUE(messages({WM_SIZE}, w).empty());

    // The state comes first, then the host's place and size, in one batch.
    queue(RawInputKind::WindowMaximized, w);
    queue(RawInputKind::WindowMoved, w, POINT{0, 30});
    queue(RawInputKind::WindowResized, w, {}, SIZE{1600, 870});
    testing::pump();
    EXPECT_TRUE(IsZoomed(w));
    EXPECT_TRUE(layer(w)->maximized);
    EXPECT_EQ(rect().top, 30);
    EXPECT_EQ(rect().right, 1600);
    queue(RawInputKind::WindowRestored, w);
    queue(RawInputKind::WindowMoved, w, POINT{10, 40});
    queue(RawInputKind::WindowResized, w, {}, SIZE{400, 250});
    testing::pump();
    EXPECT_FALSE(IsZoomed(w));
    EXPECT_EQ(rect().left, 10);
    EXPECT_EQ(rect().top, 40);
    EXPECT_EQ(rect().right, 410);
    EXPECT_EQ(rect().bottom, 290);

    // A window of a fixed size is no window the host may size.
    HWND fixed =
        make_window(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, RECT{50, 80, 250, 180});
    testing::pump();
    EXPECT_FALSE(layer(fixed)->sizable);
}

// The host focusing a window disabled under a modal dialog activates the
// dialog instead, as a click on the owner would.
TEST_F(HostWindows, FocusOnADisabledOwnerGoesToItsDialog) {
    HWND owner = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 40, 300, 200});
    HWND other = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{400, 40, 600, 200});
    HWND dialog = make_window(WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{50, 80, 250, 180});
    SetWindowLongPtrW(dialog, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    SetActiveWindow(dialog);
    EnableWindow(owner, FALSE);
    SetActiveWindow(other);
    testing::pump();
    ASSERT_EQ(GetActiveWindow(), other);
    host(RawInputKind::FocusIn, owner);
    EXPECT_EQ(GetActiveWindow(), dialog);
}

} // namespace
} // namespace kestrel::user::test
