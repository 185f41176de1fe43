// End to end on a real X server: a program under the sdl display driver
// gets a click and a key from xdotool on a child window, and what the X
// screen shows (ImageMagick's import) is what the headless driver renders
// for the same program.
#include "platform/user/testing.h"
#include "support/report_pipe.h"
#include "support/shell.h"
#include "support/xscreen.h"

#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace t = kestrel::user::testing;
using kestrel::test::host_origin;
using kestrel::test::read_line;
using kestrel::test::report;

constexpr SIZE kScreen{400, 300};

LRESULT CALLBACK scene_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        bool child = GetWindowLongW(h, GWL_STYLE) & WS_CHILD;
        HBRUSH b = CreateSolidBrush(child ? RGB(20, 40, 200) : RGB(230, 220, 40));
        FillRect(dc, &r, b);
        DeleteObject(b);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
        if (GetWindowLongW(h, GWL_STYLE) & WS_CHILD)
            report("down " + std::to_string(GET_X_LPARAM(lp)) + " " +
                   std::to_string(GET_Y_LPARAM(lp)));
        return 0;
    case WM_CHAR:
        report("char " + std::to_string(wp));
        if (wp == 'q')
            DestroyWindow(GetAncestor(h, GA_ROOT));
        return 0;
    case WM_TIMER:
        KillTimer(h, wp);
        report("ready");
        return 0;
    case WM_DESTROY:
        if (!(GetWindowLongW(h, GWL_STYLE) & WS_CHILD))
            PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(h, msg, wp, lp);
    }
}

struct Scene {
    HWND top = nullptr;
    HWND child = nullptr;
};

Scene build_scene() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = scene_proc;
    wc.lpszClassName = u"E2EScene";
    RegisterClassW(&wc);
    Scene s;
    s.top = CreateWindowExW(0, u"E2EScene", u"End to end", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 20,
                            320, 240, nullptr, nullptr, nullptr, nullptr);
    s.child = CreateWindowExW(0, u"E2EScene", u"", WS_CHILD | WS_VISIBLE, 60, 50, 120, 90, s.top,
                              reinterpret_cast<HMENU>(7), nullptr, nullptr);
    SetFocus(s.child);
    return s;
}

TEST(EndToEnd, ClickAndKeyArriveAndTheScreenMatchesHeadless) {
    if (const char* why = kestrel::test::why_no_x())
        GTEST_SKIP() << why;

    // What the headless driver shows for the same program, and where the
    // child window is on that screen.
    t::reset(kScreen);
    Scene ref = build_scene();
    t::pump();
    POINT target{7, 9};
    ClientToScreen(ref.child, &target);
    const kestrel::gdi::Surface& frame = t::screen();
    std::vector<std::uint32_t> expected(static_cast<std::size_t>(kScreen.cx) * kScreen.cy);
    for (int y = 0; y < kScreen.cy; ++y)
        for (int x = 0; x < kScreen.cx; ++x)
            expected[static_cast<std::size_t>(y) * kScreen.cx + x] = frame.pixel(x, y) & 0xffffff;
    t::shutdown();

    int from = -1;
    pid_t pid = kestrel::test::start_reporting_child(from, [](int fd) {
        kestrel::test::run_program_on_sdl(
            fd, "400x300", [] { return build_scene().top; }, 20000);
    });
    ASSERT_GE(pid, 0);
    std::string pending, line;
    ASSERT_TRUE(read_line(from, pending, line, 20000)) << "the program did not start";
    ASSERT_EQ(line, "ready");

    POINT origin{};
    ASSERT_TRUE(host_origin(origin)) << "no host window";
    kestrel::test::XScreen screen(kScreen, origin);
    ASSERT_TRUE(screen.grab());
    screen.click(target);
    ASSERT_TRUE(read_line(from, pending, line, 10000)) << "no click arrived";
    EXPECT_EQ(line, "down 7 9");
    screen.key("q");
    ASSERT_TRUE(read_line(from, pending, line, 10000)) << "no key arrived";
    EXPECT_EQ(line, "char " + std::to_string('q'));
    ASSERT_TRUE(read_line(from, pending, line, 10000));
    EXPECT_EQ(line, "quit 0");
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(from);

    const int differ = screen.differences(expected);
    EXPECT_EQ(differ, 0) << "pixels that differ from the headless rendering";
}

} // namespace
