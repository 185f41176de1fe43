// The host driver on a real X server: each top-level window of a program is
// an X window of its own, exactly where and as large as the program says,
// stacked as the program stacks them, with its class's or its own icon;
// xdotool's clicks, keys and caption drags reach it; a popup is a popup of
// the X server's kind; minimising unmaps; and each window shows what the
// headless driver renders for it. Under a window manager (openbox on an X
// server of the test's own), a move, a size and a maximise the manager
// makes are reported back to the program, and a click on another program's
// window closes the program's menu.
#include "platform/user/testing.h"
#include "support/child_program.h"
#include "support/shell.h"
#include "support/xscreen.h"
#include "x_client.h"

#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace t = kestrel::user::testing;
using kestrel::test::eventually;
using kestrel::test::read_line;
using kestrel::test::report;
using kestrel::test::shell_output;
using kestrel::test::tool_installed;
using kestrel::test::x_hex_id;
using kestrel::test::x_stack;
using kestrel::test::x_window_info;
using kestrel::test::x_window_titled;

constexpr SIZE kScreen{640, 480}; // the headless screen the pictures come from
constexpr RECT kOne{30, 20, 350, 260};
constexpr RECT kTwo{250, 150, 510, 330};
constexpr RECT kPopup{80, 300, 180, 360};
HWND g_two = nullptr;
bool g_menu_idle = false; // report the next time a menu loop goes idle

LRESULT CALLBACK scene_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (kestrel::test::scene_message(h, msg, wp, lp))
        return 0;
    const bool child = GetWindowLongW(h, GWL_STYLE) & WS_CHILD;
    switch (msg) {
    case WM_MOVE:
        if (!child && (GetWindowLongW(h, GWL_STYLE) & WS_CAPTION) == WS_CAPTION) {
            RECT r;
            GetWindowRect(h, &r);
            report("move " + std::to_string(h == g_two) + " " + std::to_string(r.left) + " " +
                   std::to_string(r.top));
        }
        return 0;
    case WM_ACTIVATEAPP:
        report("app " + std::to_string(wp != 0));
        return 0;
    case WM_SIZE:
        if (wp == SIZE_MINIMIZED) {
            report("minimized " + std::to_string(h == g_two));
        } else if (!child) {
            RECT r;
            GetWindowRect(h, &r);
            report("size " + std::to_string(h == g_two) + " " + std::to_string(wp) + " " +
                   std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top));
        }
        return 0;
    case WM_DESTROY:
        if (!child && (GetWindowLongW(h, GWL_STYLE) & WS_CAPTION) == WS_CAPTION)
            report("destroyed " + std::to_string(h == g_two));
        return 0;
    case WM_CHAR:
        report("char " + std::to_string(wp));
        if (wp == 'p') {
            HWND p = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, u"E2EHostScene", u"",
                                     WS_POPUP | WS_BORDER, kPopup.left, kPopup.top,
                                     kPopup.right - kPopup.left, kPopup.bottom - kPopup.top,
                                     GetAncestor(h, GA_ROOT), nullptr, nullptr, nullptr);
            ShowWindow(p, SW_SHOWNOACTIVATE);
        }
        if (wp == 'm')
            ShowWindow(g_two, SW_MINIMIZE);
        if (wp == 'r')
            ShowWindow(g_two, SW_RESTORE);
        if (wp == 'n') {
            // A popup menu opened from the keyboard, reported once it has
            // ended with its command (0: closed with none).
            HMENU m = CreatePopupMenu();
            AppendMenuW(m, MF_STRING, 5, u"Item");
            RECT r;
            GetWindowRect(h, &r);
            g_menu_idle = true;
            const BOOL cmd =
                TrackPopupMenu(m, TPM_RETURNCMD, r.left + 40, r.top + 60, 0, h, nullptr);
            DestroyMenu(m);
            report("menu " + std::to_string(cmd));
        }
        if (wp == 'z') {
            HWND top = GetAncestor(h, GA_ROOT);
            ShowWindow(top, IsZoomed(top) ? SW_RESTORE : SW_MAXIMIZE);
        }
        if (wp == 'w')
            ShowWindow(CreateWindowExW(0, u"E2EHostScene", u"Host three", WS_OVERLAPPEDWINDOW, 40,
                                       40, 200, 120, nullptr, nullptr, nullptr, nullptr),
                       SW_SHOWMAXIMIZED);
        if (wp == 'q')
            PostQuitMessage(0);
        return 0;
    case WM_ENTERIDLE:
        if (wp == MSGF_MENU && g_menu_idle) {
            g_menu_idle = false;
            report("menu idle");
        }
        return 0;
    default:
        return DefWindowProcW(h, msg, wp, lp);
    }
}

struct Scene {
    HWND one = nullptr;
    HWND child = nullptr;
    HWND two = nullptr;
};

HWND top_level(LPCWSTR title, const RECT& r) {
    return CreateWindowExW(0, u"E2EHostScene", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, r.left,
                           r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr,
                           nullptr);
}

Scene build_scene() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = scene_proc;
    wc.lpszClassName = u"E2EHostScene";
    wc.hIcon = LoadIconA(nullptr, IDI_QUESTION);
    RegisterClassW(&wc);
    Scene s;
    s.one = top_level(u"Host one", kOne);
    s.child = CreateWindowExW(0, u"E2EHostScene", u"", WS_CHILD | WS_VISIBLE, 60, 50, 120, 90,
                              s.one, reinterpret_cast<HMENU>(7), nullptr, nullptr);
    s.two = top_level(u"Host two", kTwo);
    SendMessageW(s.two, WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(LoadIconA(nullptr, IDI_EXCLAMATION)));
    g_two = s.two;
    return s;
}

// The program under test, in a child process on the host driver.
void run_program() {
    ::setenv("KESTREL_DISPLAY", "host", 1);
    Scene s = build_scene();
    SetTimer(s.one, 1, 300, nullptr); // "ready" once painted and shown
    kestrel::test::message_loop(30000);
}

// The scene's screen on the headless driver, as 0xRRGGBB rows, once
// `arrange` has had its way with the scene.
std::vector<std::uint32_t> headless_picture(const std::function<void(const Scene&)>& arrange) {
    t::reset(kScreen);
    arrange(build_scene());
    t::pump();
    std::vector<std::uint32_t> out = kestrel::test::rgb_picture(t::screen());
    t::shutdown();
    return out;
}

bool same_rect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Where in the X stack (0 = topmost) a window is; -1 when it is not there.
int stack_place(const std::string& xdotool_id) {
    const std::vector<std::string> stack = x_stack();
    const std::string hex = x_hex_id(xdotool_id);
    for (std::size_t i = 0; i < stack.size(); ++i)
        if (stack[i] == hex)
            return static_cast<int>(i);
    return -1;
}

// The program in a child process, once it has shown its windows.
class Program : public kestrel::test::ChildProgram {
public:
    void start() {
        ASSERT_TRUE(ChildProgram::start(run_program));
        std::string line;
        ASSERT_TRUE(until("ready", line, 20000)) << "the program did not start";
    }
};

void skip_without_x() {
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "no $DISPLAY";
    if (!tool_installed("xdotool") || !tool_installed("import") || !tool_installed("xwininfo"))
        GTEST_SKIP() << "xdotool, xwininfo or ImageMagick missing";
}

TEST(HostWindows, EachWindowIsAnXWindowThatTakesRealInputAndShowsTheHeadlessPicture) {
    skip_without_x();
    if (testing::Test::IsSkipped())
        return;

    // The same scene on the headless driver: the pictures and the points.
    POINT target{7, 9};
    const std::vector<std::uint32_t> expected =
        headless_picture([&](const Scene& ref) { ClientToScreen(ref.child, &target); });

    Program program;
    ASSERT_NO_FATAL_FAILURE(program.start());
    const std::string one = x_window_titled("^Host one$");
    const std::string two = x_window_titled("^Host two$");
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(two.empty());
    for (auto [id, want] : {std::pair{one, kOne}, std::pair{two, kTwo}}) {
        auto info = x_window_info(id);
        ASSERT_TRUE(info);
        EXPECT_TRUE(same_rect(info->rect, want)) << info->rect.left << "," << info->rect.top << " "
                                                 << info->rect.right << "," << info->rect.bottom;
        EXPECT_TRUE(info->viewable);
        EXPECT_FALSE(info->override_redirect);
    }
    // The window made last is on top, as in the program.
    EXPECT_LT(stack_place(two), stack_place(one));

    // The class's icon, a system one, is the X window's icon; a window's
    // own icon (WM_SETICON) goes before it.
    const auto icon_pixel = [](const std::string& id, POINT at) {
        const std::optional<kestrel::test::XIcon> icon = kestrel::test::x_icon(id);
        return icon && icon->width == 32 && icon->height == 32 ? icon->pixel(at) : 1u;
    };
    EXPECT_EQ(icon_pixel(one, POINT{4, 15}), 0xff0000c0u) << "not the question's blue disc";
    EXPECT_EQ(icon_pixel(one, POINT{0, 0}), 0u);
    EXPECT_TRUE(eventually(5000, [&] {
        return icon_pixel(two, POINT{8, 25}) == 0xffffff00u;
    })) << "not the exclamation's yellow triangle";

    // Pixel for pixel: the top window whole, the one below where it shows.
    kestrel::test::XScreen screen(kScreen, POINT{0, 0});
    ASSERT_TRUE(screen.grab());
    EXPECT_EQ(screen.differences(expected, 2, kTwo), 0);
    const RECT one_left_of_two{kOne.left, kOne.top, kTwo.left, kOne.bottom};
    const RECT one_above_two{kOne.left, kOne.top, kOne.right, kTwo.top};
    EXPECT_EQ(screen.differences(expected, 2, one_left_of_two), 0);
    EXPECT_EQ(screen.differences(expected, 2, one_above_two), 0);

    // A click on the lower window reaches its child and brings it on top,
    // and keys follow the activation to it.
    std::string line;
    screen.click(target);
    ASSERT_TRUE(program.until("down", line)) << "no click arrived";
    EXPECT_EQ(line, "down 7 9");
    EXPECT_TRUE(eventually(5000, [&] { return stack_place(one) < stack_place(two); }))
        << "the clicked window did not come to the top";
    screen.key("a");
    ASSERT_TRUE(program.until("char", line)) << "no key arrived";
    EXPECT_EQ(line, "char " + std::to_string('a'));

    // A caption drag moves the X window with the program's window.
    const POINT grip{400, kTwo.top + 10};
    screen.drag(grip, POINT{grip.x + 60, grip.y + 40});
    const RECT moved{kTwo.left + 60, kTwo.top + 40, kTwo.right + 60, kTwo.bottom + 40};
    EXPECT_TRUE(eventually(5000, [&] {
        auto info = x_window_info(two);
        return info && same_rect(info->rect, moved);
    })) << "the X window did not follow the drag";
    ASSERT_TRUE(program.until("move 1", line));

    // A popup is an X popup: unmanaged, at its place.
    screen.key("p");
    EXPECT_TRUE(eventually(5000, [&] {
        for (const std::string& id : x_stack()) {
            auto info = x_window_info(id);
            if (info && info->viewable && info->override_redirect && same_rect(info->rect, kPopup))
                return shell_output("xprop -id " + id + " _NET_WM_WINDOW_TYPE")
                           .find("_NET_WM_WINDOW_TYPE_POPUP_MENU") != std::string::npos;
        }
        return false;
    })) << "no popup window of the X server's popup kind";

    // Minimised, the window leaves the screen (no window manager to keep an
    // icon); restored, it comes back where it was.
    screen.key("m");
    EXPECT_TRUE(eventually(5000, [&] {
        auto info = x_window_info(two);
        return info && !info->viewable;
    })) << "the minimised window still shows";
    screen.key("r");
    EXPECT_TRUE(eventually(5000, [&] {
        auto info = x_window_info(two);
        return info && info->viewable && same_rect(info->rect, moved);
    })) << "the restored window did not come back";

    // The host asking a window to close is its close box.
    ASSERT_TRUE(kestrel::test::ask_window_to_close(two));
    ASSERT_TRUE(program.until("destroyed", line));
    EXPECT_EQ(line, "destroyed 1");
    EXPECT_TRUE(eventually(5000, [&] { return x_window_titled("^Host two$").empty(); }));

    screen.key("q");
    ASSERT_TRUE(program.until("quit", line));
    EXPECT_EQ(line, "quit 0");
    EXPECT_EQ(program.finish(), 0);
}

// An X server of the test's own with openbox on it, both ended with the test.
class ManagedDisplay {
public:
    bool start(std::string& why) {
        int fds[2];
        if (::pipe(fds) != 0)
            return why = "pipe", false;
        xvfb_ = ::fork();
        if (xvfb_ == 0) {
            ::close(fds[0]);
            quiet();
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string pending, number;
        const bool got = read_line(fds[0], pending, number, 10000) ||
                         (!pending.empty() && (number = pending, true));
        ::close(fds[0]);
        if (!got || number.empty())
            return why = "Xvfb did not start", false;
        display_ = ":" + number;
        wm_ = ::fork();
        if (wm_ == 0) {
            ::setenv("DISPLAY", display_.c_str(), 1);
            quiet();
            ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const bool managed = eventually(10000, [&] {
            return shell_output("DISPLAY=" + display_ + " xprop -root _NET_SUPPORTING_WM_CHECK")
                       .find("window id") != std::string::npos;
        });
        if (!managed)
            why = "openbox did not start";
        return managed;
    }
    const std::string& name() const { return display_; }
    ~ManagedDisplay() {
        for (pid_t p : {wm_, xvfb_})
            if (p > 0) {
                ::kill(p, SIGTERM);
                ::waitpid(p, nullptr, 0);
            }
    }

private:
    // The servers' chatter (a display number taken, no menu file) is no
    // part of the test's output.
    static void quiet() {
        int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0)
            ::dup2(null, 2);
    }

    pid_t xvfb_ = -1;
    pid_t wm_ = -1;
    std::string display_;
};

TEST(HostWindows, AMoveTheWindowManagerMakesIsReportedBack) {
    if (!tool_installed("Xvfb") || !tool_installed("openbox") || !tool_installed("xdotool") ||
        !tool_installed("xprop") || !tool_installed("xwininfo"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool, xprop or xwininfo missing";
    ManagedDisplay display;
    std::string why;
    ASSERT_TRUE(display.start(why)) << why;
    ::setenv("DISPLAY", display.name().c_str(), 1);

    Program program;
    ASSERT_NO_FATAL_FAILURE(program.start());
    const std::string one = x_window_titled("^Host one$");
    ASSERT_FALSE(one.empty());
    // Down and to the left, clear of the other window.
    shell_output("xdotool windowmove " + one + " 20 300");
    std::string line;
    ASSERT_TRUE(program.until("move 0 20 300", line, 10000))
        << "the program was not told of the move";

    // The program's idea of the window is the host's: a click on the child
    // at its new place lands on the child, at the same client point.
    auto info = x_window_info(one);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->rect.left, 20);
    EXPECT_EQ(info->rect.top, 300);
    t::reset(kScreen);
    Scene ref = build_scene();
    POINT target{7, 9};
    ClientToScreen(ref.child, &target);
    t::shutdown();
    const POINT at{target.x - kOne.left + 20, target.y - kOne.top + 300};
    shell_output("xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) +
                 " click 1");
    ASSERT_TRUE(program.until("down", line)) << "no click arrived";
    EXPECT_EQ(line, "down 7 9");

    // Iconified by the window manager, the program's window is minimised;
    // the manager brings it back.
    shell_output("xdotool windowminimize " + one);
    ASSERT_TRUE(program.until("minimized", line)) << "the program was not told of the iconify";
    EXPECT_EQ(line, "minimized 0");
    shell_output("xdotool windowactivate " + one);
    EXPECT_TRUE(eventually(5000, [&] {
        auto back = x_window_info(one);
        return back && back->viewable;
    }));
    ASSERT_TRUE(program.until("move 0 20 300", line)) << "the restored window is elsewhere";

    // The manager sizing the window sizes the program's, which paints
    // itself anew: the X window shows what headless shows for that size
    // (below the other window, which it does not reach).
    const RECT sized{20, 300, 320, 460};
    shell_output("xdotool windowsize " + one + " 300 160");
    ASSERT_TRUE(program.until("size 0 0 300 160", line)) << "the program was not told of the size";
    const std::vector<std::uint32_t> sized_picture = headless_picture([&](const Scene& ref) {
        SetWindowPos(ref.one, nullptr, sized.left, sized.top, sized.right - sized.left,
                     sized.bottom - sized.top, SWP_NOZORDER | SWP_NOACTIVATE);
    });
    kestrel::test::XScreen screen(kScreen, POINT{0, 0});
    const RECT below_two{sized.left, kTwo.bottom, sized.right, sized.bottom};
    EXPECT_TRUE(eventually(5000, [&] {
        return screen.grab() && screen.differences(sized_picture, 2, below_two) == 0;
    })) << "the sized window does not show the program's picture of it";

    // Maximised by the manager, the window fills its screen, maximised for
    // the program too; restored, it is back where and as large as it was.
    ASSERT_TRUE(kestrel::test::ask_to_maximize(one, true));
    ASSERT_TRUE(program.until("size 0 2 800 600", line)) << "the program was not maximised";
    EXPECT_TRUE(eventually(5000, [&] {
        auto info = x_window_info(one);
        return info && same_rect(info->rect, RECT{0, 0, 800, 600});
    }));
    ASSERT_TRUE(kestrel::test::ask_to_maximize(one, false));
    ASSERT_TRUE(program.until("size 0 0 300 160", line)) << "the program was not restored";
    EXPECT_TRUE(eventually(5000, [&] {
        auto info = x_window_info(one);
        return info && same_rect(info->rect, sized);
    })) << "the restored window is elsewhere";
    // The program maximising and restoring its window asks the manager.
    const auto managed_maximized = [&](const std::string& id = "") {
        return shell_output("xprop -id " + (id.empty() ? one : id) + " _NET_WM_STATE")
                   .find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
    };
    shell_output("xdotool key z");
    ASSERT_TRUE(program.until("size 0 2 800 600", line)) << "the manager's maximised size";
    EXPECT_TRUE(managed_maximized());
    shell_output("xdotool key z");
    ASSERT_TRUE(program.until("size 0 0 300 160", line)) << "the program was not restored";
    EXPECT_TRUE(eventually(5000, [&] {
        auto info = x_window_info(one);
        return info && same_rect(info->rect, sized) && !managed_maximized();
    })) << "the restored window is elsewhere, or maximised for the manager";
    // So is a window it shows maximised to begin with.
    shell_output("xdotool key w");
    std::string three;
    ASSERT_TRUE(
        eventually(5000, [&] { return !(three = x_window_titled("^Host three$")).empty(); }));
    EXPECT_TRUE(eventually(5000, [&] {
        auto info = x_window_info(three);
        return managed_maximized(three) && info && same_rect(info->rect, RECT{0, 0, 800, 600});
    })) << "a window shown maximised is not the manager's maximised window";
    ASSERT_TRUE(kestrel::test::ask_window_to_close(three));
    ASSERT_TRUE(program.until("destroyed 0", line));

    // The user turning to another program's window leaves the focus there:
    // the program, no longer active, does not take it back.
    {
        kestrel::test::OtherClientWindow other("Another program", 500, 20, 200, 100);
        ASSERT_FALSE(other.id().empty());
        // A click on it while a menu of the program is open closes the
        // menu, and the program goes on. (The manager may have given the
        // new window the focus.)
        shell_output("xdotool windowactivate --sync " + one);
        shell_output("xdotool key n");
        ASSERT_TRUE(program.wait_for("menu idle")) << "no menu opened";
        shell_output("xdotool mousemove 600 70 click 1");
        ASSERT_TRUE(program.until("menu", line)) << "the menu stayed open";
        EXPECT_EQ(line, "menu 0");
        shell_output("xdotool windowactivate " + other.id() + " 2>/dev/null");
        ASSERT_TRUE(program.until("app 0", line)) << "the program was not deactivated";
        // Its top window closing meanwhile puts another on top, which is
        // no reason to take the focus either. A move the program answers
        // comes after the screen it showed since.
        ASSERT_TRUE(kestrel::test::ask_window_to_close(one));
        ASSERT_TRUE(program.until("destroyed 0", line));
        std::string two;
        ASSERT_TRUE(
            eventually(5000, [&] { return !(two = x_window_titled("^Host two$")).empty(); }));
        shell_output("xdotool windowmove " + two + " 300 200");
        ASSERT_TRUE(program.until("move 1 300 200", line));
        EXPECT_EQ(shell_output("xdotool getwindowfocus").find(other.id()), 0u)
            << "the program took the focus back";
        shell_output("xdotool windowactivate " + two);
        ASSERT_TRUE(program.until("app 1", line));
    }
    shell_output("xdotool key q");
    ASSERT_TRUE(program.until("quit", line));
    EXPECT_EQ(program.finish(), 0);
}

} // namespace
