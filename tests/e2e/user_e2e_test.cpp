// End to end on a real X server: a program under the sdl and host drivers
// gets a click and a key from xdotool on a child window, and what the X
// screen shows (ImageMagick's import) is what the headless driver renders
// for the same program.
#include "platform/user/testing.h"
#include "support/child_program.h"
#include "support/shell.h"
#include "support/xscreen.h"

#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace t = kestrel::user::testing;
using kestrel::test::report;

constexpr SIZE kScreen{400, 300};

LRESULT CALLBACK scene_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (kestrel::test::scene_message(h, msg, wp, lp))
        return 0;
    switch (msg) {
    case WM_CHAR:
        report("char " + std::to_string(wp));
        if (wp == 'q')
            DestroyWindow(GetAncestor(h, GA_ROOT));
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
    // Keys go to the window with the focus; this sends the 'q' to the child.
    SetFocus(s.child);
    return s;
}

// Under the sdl driver (the whole desktop in one window) and the host
// driver (each top-level window one of its own).
class EndToEnd : public ::testing::TestWithParam<std::string> {};

TEST_P(EndToEnd, ClickAndKeyArriveAndTheScreenMatchesHeadless) {
    const std::string mode = GetParam();
    if (const char* why = kestrel::test::why_no_x())
        GTEST_SKIP() << why;

    // What the headless driver shows for the same program, and where the
    // child window is on that screen.
    t::reset(kScreen);
    Scene ref = build_scene();
    t::pump();
    POINT target{7, 9};
    ClientToScreen(ref.child, &target);
    RECT top{};
    GetWindowRect(ref.top, &top);
    const std::vector<std::uint32_t> expected = kestrel::test::rgb_picture(t::screen());
    t::shutdown();

    kestrel::test::ChildProgram program;
    ASSERT_TRUE(program.start([&] {
        kestrel::test::run_scene(
            mode.c_str(), "400x300", [] { return build_scene().top; }, 20000);
    }));
    std::string line;
    ASSERT_TRUE(program.next(line, 20000)) << "the program did not start";
    ASSERT_EQ(line, "ready");

    POINT origin{};
    ASSERT_TRUE(kestrel::test::screen_origin(mode, "^End to end$", origin)) << "no host window";
    kestrel::test::XScreen screen(kScreen, origin);
    ASSERT_TRUE(screen.grab());
    screen.click(target);
    ASSERT_TRUE(program.next(line)) << "no click arrived";
    EXPECT_EQ(line, "down 7 9");
    screen.key("q");
    ASSERT_TRUE(program.next(line)) << "no key arrived";
    EXPECT_EQ(line, "char " + std::to_string('q'));
    ASSERT_TRUE(program.next(line));
    EXPECT_EQ(line, "quit 0");
    program.finish();

    // The host shows no desktop of ours around a window of its own.
    const std::optional<RECT> shown = mode == "host" ? std::optional<RECT>(top) : std::nullopt;
    const int differ = screen.differences(expected, 2, shown);
    EXPECT_EQ(differ, 0) << "pixels that differ from the headless rendering";
}

INSTANTIATE_TEST_SUITE_P(Modes, EndToEnd, ::testing::Values("sdl", "host"));

} // namespace
