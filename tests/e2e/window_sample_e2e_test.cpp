// The window sample on a real X server under the sdl driver, driven by
// xdotool as a user would drive it: resting the mouse brings up its tooltip,
// a click leaves a mark where it lands (both seen in X screenshots), and the
// close box ends the program with status 0.
#include "platform/gdi/dib.h"
#include "platform/user/testing.h"
#include "support/shell.h"
#include "support/spawn_program.h"
#include "support/x_screen.h"

#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using kestrel::test::eventually;
using kestrel::test::host_origin;
using kestrel::test::shell_output;
using kestrel::test::tool_installed;
using kestrel::test::XScreen;

namespace t = kestrel::user::testing;
namespace fs = std::filesystem;

constexpr SIZE kScreen{640, 480};
// The sample's window, in screen pixels, and its style (TWindow's default).
constexpr RECT kWindow{10, 10, 610, 410};
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr POINT kClick{300, 300}; // in the client area, on the sand
constexpr POINT kRest{150, 150};  // where the mouse rests for the tooltip
constexpr std::uint32_t kMark = 0xff0000;

// Where the client area starts and where the close box is, on the screen:
// the same window laid out by the headless driver, the close box found by
// hit testing along the caption.
struct Geometry {
    POINT client{};
    POINT close{-1, -1};
    std::uint32_t tip_colour = 0; // COLOR_INFOBK as 0xRRGGBB
};

Geometry sample_geometry() {
    t::reset(kScreen);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"E2ESampleShape";
    RegisterClassW(&wc);
    HWND h = CreateWindowExW(0, u"E2ESampleShape", u"", kStyle | WS_VISIBLE, kWindow.left,
                             kWindow.top, kWindow.right - kWindow.left,
                             kWindow.bottom - kWindow.top, nullptr, nullptr, nullptr, nullptr);
    Geometry g;
    const COLORREF info = GetSysColor(COLOR_INFOBK);
    g.tip_colour = std::uint32_t(GetRValue(info)) << 16 | GetGValue(info) << 8 | GetBValue(info);
    ClientToScreen(h, &g.client);
    const int y = kWindow.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    for (int x = kWindow.right - 1; x > kWindow.left && g.close.x < 0; --x)
        if (SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE)
            g.close = POINT{x - 3, y};
    t::shutdown();
    return g;
}

TEST(WindowSampleEndToEnd, TheTooltipShowsAClickLeavesAMarkAndTheCloseBoxEndsTheProgram) {
    if (const char* why = kestrel::test::why_no_x())
        GTEST_SKIP() << why;

    const Geometry g = sample_geometry();
    ASSERT_GE(g.close.x, 0) << "no close box on the caption";
    const POINT click{g.client.x + kClick.x, g.client.y + kClick.y};
    const POINT beside{click.x + 20, click.y};

    const auto bmp = [] {
        std::ifstream in(fs::path(KESTREL_SAMPLES_DIR) / ".." / "bitmaps" / "backgrnd" /
                             "beach.bmp",
                         std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }();
    auto beach = kestrel::gdi::decode_bmp(bmp.data(), bmp.size());
    ASSERT_TRUE(beach);
    const std::uint32_t sand = beach->pixel(kClick.x, kClick.y) & 0xffffff;
    const std::uint32_t sand_beside = beach->pixel(kClick.x + 20, kClick.y) & 0xffffff;
    ASSERT_NE(sand, kMark);

    // From samples/, on the sdl driver.
    const pid_t pid = kestrel::test::spawn_program(
        KESTREL_WINDOW_SAMPLE, KESTREL_SAMPLES_DIR,
        {"KESTREL_DISPLAY=sdl", "KESTREL_SCREEN=640x480"}, {"KESTREL_SNAPSHOT"});
    ASSERT_GT(pid, 0);
    POINT origin{};
    ASSERT_TRUE(eventually(20000, [&] { return host_origin(origin); })) << "no host window";
    XScreen screen(origin, kScreen);
    EXPECT_TRUE(eventually(20000, [&] { return screen.grab() && screen.pixel(click) == sand; }))
        << "the background never showed";

    // The tooltip shows below the resting cursor. The first move only
    // makes the window set up its tooltip; the second is the tip's own.
    const POINT rest{g.client.x + kRest.x, g.client.y + kRest.y};
    screen.move(POINT{rest.x - 5, rest.y - 5});
    screen.move(rest);
    const POINT in_tip{rest.x + 4, rest.y + 24};
    EXPECT_TRUE(eventually(10000, [&] {
        return screen.grab() && screen.pixel(in_tip) == g.tip_colour;
    })) << "no tooltip";

    screen.click(click);
    EXPECT_TRUE(eventually(10000, [&] { return screen.grab() && screen.pixel(click) == kMark; }))
        << "no mark where the click landed";
    EXPECT_EQ(screen.pixel(beside), sand_beside);

    screen.click(g.close);
    EXPECT_EQ(kestrel::test::wait_program(pid, 20000), 0);
}

} // namespace
