// The window sample on a real X server under the sdl and the host drivers,
// driven by xdotool as a user would drive it: resting the mouse brings up
// its tooltip, a click leaves a mark where it lands (both seen in X
// screenshots), files dropped on it are listed at once, and the close box
// ends the program with status 0. Under the host driver the window is an X
// window of its own place and size, and the tooltip another.
#include "platform/gdi/dib.h"
#include "platform/user/testing.h"
#include "support/child_program.h"
#include "support/shell.h"
#include "support/spawn_program.h"
#include "support/xscreen.h"
#include "xdnd_source.h"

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
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using kestrel::test::eventually;
using kestrel::test::shell_output;
using kestrel::test::XScreen;

namespace t = kestrel::user::testing;
namespace fs = std::filesystem;

constexpr SIZE kScreen{640, 480};
// The sample's window, in screen pixels, and its style (TWindow's default).
constexpr RECT kWindow{10, 10, 610, 410};
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr const char* kTitle = "^Kestrel - TWindow$";
constexpr POINT kClick{300, 300};   // in the client area, on the sand
constexpr POINT kRest{150, 150};    // where the mouse rests for the tooltip
constexpr POINT kDesktop{625, 450}; // on the screen, outside the window
constexpr std::uint32_t kMark = 0xff0000;
constexpr std::uint32_t kText = 0x000080; // the sample's text colour
// Where the sample lists dropped files, in its client area.
constexpr RECT kDropList{12, 92, 400, 132};

// Where the client area starts and where the close box is, on the screen:
// the same window laid out by the headless driver, the close box found by
// hit testing along the caption.
struct Geometry {
    POINT client{};
    int menu_height = 0; // SM_CYMENU: one popup item
    RECT file{};         // the bar's File item
    POINT close{-1, -1};
    std::uint32_t tip_colour = 0; // COLOR_INFOBK as 0xRRGGBB
};

Geometry sample_geometry() {
    t::reset(kScreen);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"E2ESampleShape";
    RegisterClassW(&wc);
    // The sample's bar: File and Help.
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), u"&File");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), u"&Help");
    HWND h = CreateWindowExW(0, u"E2ESampleShape", u"", kStyle | WS_VISIBLE, kWindow.left,
                             kWindow.top, kWindow.right - kWindow.left,
                             kWindow.bottom - kWindow.top, nullptr, bar, nullptr, nullptr);
    Geometry g;
    g.menu_height = GetSystemMetrics(SM_CYMENU);
    GetMenuItemRect(h, bar, 0, &g.file);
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

// The sample on the sdl driver, run from samples/, with what the tests
// compare its screen with: the layout the headless driver gives the same
// window, and the beach picture behind its client area.
class WindowSampleEndToEnd : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (const char* why = kestrel::test::why_no_x())
            GTEST_SKIP() << why;
        g_ = sample_geometry();
        ASSERT_GE(g_.close.x, 0) << "no close box on the caption";
        std::ifstream in(fs::path(KESTREL_SAMPLES_DIR) / ".." / "bitmaps" / "backgrnd" /
                             "beach.bmp",
                         std::ios::binary);
        const std::vector<char> bmp(std::istreambuf_iterator<char>(in), {});
        beach_ = kestrel::gdi::decode_bmp(bmp.data(), bmp.size());
        ASSERT_TRUE(beach_);
    }

    // Starts the program and waits until its background shows at `seen`
    // (client coordinates).
    void start(POINT seen) {
        const std::string mode = GetParam();
        pid_ = kestrel::test::spawn_program(KESTREL_WINDOW_SAMPLE, KESTREL_SAMPLES_DIR,
                                            {"KESTREL_DISPLAY=" + mode, "KESTREL_SCREEN=640x480"},
                                            {"KESTREL_SNAPSHOT"});
        ASSERT_GT(pid_, 0);
        POINT origin{};
        ASSERT_TRUE(eventually(20000, [&] {
            return kestrel::test::screen_origin(mode, kTitle, origin);
        })) << "no host window";
        if (mode == "host") {
            auto info = kestrel::test::x_window_info(kestrel::test::x_window_titled(kTitle));
            ASSERT_TRUE(info);
            EXPECT_EQ(info->rect.left, kWindow.left);
            EXPECT_EQ(info->rect.top, kWindow.top);
            EXPECT_EQ(info->rect.right, kWindow.right);
            EXPECT_EQ(info->rect.bottom, kWindow.bottom);
        }
        screen_.emplace(kScreen, origin);
        EXPECT_TRUE(eventually(20000, [&] {
            return screen_->grab() && screen_->pixel(on_screen(seen)) == background(seen);
        })) << "the background never showed";
    }
    // The close box ends the program with status 0.
    void close() {
        screen_->click(g_.close);
        EXPECT_EQ(kestrel::test::wait_program(pid_, 20000), 0);
        pid_ = -1;
    }
    // A test that failed before closing the program ends it here: left
    // running, it would hold the test runner's output open.
    void TearDown() override {
        if (pid_ > 0)
            kestrel::test::wait_program(pid_, 0);
        pid_ = -1;
    }

    std::uint32_t background(POINT client) const {
        return beach_->pixel(client.x, client.y) & 0xffffff;
    }
    POINT on_screen(POINT client) const {
        return POINT{g_.client.x + client.x, g_.client.y + client.y};
    }

    Geometry g_;
    std::shared_ptr<kestrel::gdi::Surface> beach_;
    pid_t pid_ = -1;
    std::optional<XScreen> screen_;
};

TEST_P(WindowSampleEndToEnd, TheTooltipShowsAClickLeavesAMarkAndTheCloseBoxEndsTheProgram) {
    ASSERT_NE(background(kClick), kMark);
    ASSERT_NO_FATAL_FAILURE(start(kClick));
    XScreen& screen = *screen_;

    // The tooltip shows below the cursor once it rests there: one move
    // into the window is enough.
    const POINT rest = on_screen(kRest);
    screen.move(rest);
    const POINT in_tip{rest.x + 4, rest.y + 24};
    EXPECT_TRUE(eventually(10000, [&] {
        return screen.grab() && screen.pixel(in_tip) == g_.tip_colour;
    })) << "no tooltip";
    if (GetParam() == "host") {
        // The tip is an unmanaged X window of its own over the sample's.
        bool own = false;
        for (const std::string& id : kestrel::test::x_stack()) {
            auto info = kestrel::test::x_window_info(id);
            own |= info && info->viewable && info->override_redirect &&
                   in_tip.x >= info->rect.left && in_tip.x < info->rect.right &&
                   in_tip.y >= info->rect.top && in_tip.y < info->rect.bottom;
        }
        EXPECT_TRUE(own) << "the tooltip is no X window of its own";
    }

    const POINT click = on_screen(kClick);
    screen.click(click);
    EXPECT_TRUE(eventually(10000, [&] { return screen.grab() && screen.pixel(click) == kMark; }))
        << "no mark where the click landed";
    const POINT beside{kClick.x + 20, kClick.y};
    EXPECT_EQ(screen.pixel(on_screen(beside)), background(beside));
    close();
}

// The menus with real X input: a click outside the program closes them, the
// right button's popup clears the marks, Alt+F with the mnemonic of an
// owner-drawn item opens the next picture, and File/Exit ends the program
// with status 0.
TEST_P(WindowSampleEndToEnd, TheMenuBarAndThePopupReachTheirCommands) {
    ASSERT_NO_FATAL_FAILURE(start(kClick));
    XScreen& screen = *screen_;
    const POINT click = on_screen(kClick);
    screen.click(click);
    ASSERT_TRUE(eventually(10000, [&] { return screen.grab() && screen.pixel(click) == kMark; }))
        << "no mark where the click landed";

    // The popup opens where the right button went down. A click on the
    // bare desktop, outside every window of the program, closes it and
    // does nothing else.
    const POINT rest = on_screen(kRest);
    const POINT first_item{rest.x + 30, rest.y + 3 + g_.menu_height / 2};
    const POINT in_popup{rest.x + 10, first_item.y};
    const std::uint32_t menu_face = 0xc0c0c0; // COLOR_MENU
    const auto popup_open = [&] {
        return eventually(10000,
                          [&] { return screen.grab() && screen.pixel(in_popup) == menu_face; });
    };
    const auto shows_background = [&](POINT p) {
        return eventually(10000, [&] {
            return screen.grab() &&
                   screen.pixel(p) == background(POINT{p.x - g_.client.x, p.y - g_.client.y});
        });
    };
    screen.click(rest, 3);
    EXPECT_TRUE(popup_open()) << "no popup";
    screen.click(kDesktop);
    EXPECT_TRUE(shows_background(in_popup)) << "a click outside the program left the popup open";
    EXPECT_EQ(screen.pixel(click), kMark);

    // Open again, its first item, "Clear marks", takes the mark away.
    screen.click(rest, 3);
    EXPECT_TRUE(popup_open()) << "no popup";
    if (const char* dir = std::getenv("KESTREL_E2E_SHOTS"))
        screen.save_png(std::string(dir) + "/window-sample-popup.png");
    // The pointer rests on the item (it shows selected) before the click.
    screen.move(first_item);
    const std::uint32_t selected = 0x000080; // COLOR_HIGHLIGHT
    EXPECT_TRUE(eventually(10000, [&] {
        return screen.grab() && screen.pixel(POINT{rest.x + 10, first_item.y}) == selected;
    })) << "the first item never showed selected";
    screen.click(first_item);
    EXPECT_TRUE(eventually(10000, [&] {
        return screen.grab() && screen.pixel(click) == background(kClick);
    })) << "the mark was not cleared";

    // Alt+F opens File; "o" is the mnemonic of the owner-drawn "&Open",
    // which shows the next picture.
    const POINT first_file_item{g_.file.left + 8, g_.file.bottom + 3 + g_.menu_height / 2};
    const auto file_open = [&] {
        return eventually(
            10000, [&] { return screen.grab() && screen.pixel(first_file_item) == selected; });
    };
    screen.key("alt+f");
    EXPECT_TRUE(file_open()) << "Alt+F did not open File";
    // A menu opened from the keyboard closes on a click outside too.
    screen.click(kDesktop);
    EXPECT_TRUE(shows_background(first_file_item)) << "a click outside the program left File open";
    screen.key("alt+f");
    EXPECT_TRUE(file_open()) << "Alt+F did not open File";
    screen.key("o");
    EXPECT_TRUE(eventually(10000, [&] {
        return screen.grab() && screen.pixel(click) != background(kClick);
    })) << "File/Open did not change the picture";

    // File/Exit ends the program.
    screen.key("alt+f");
    EXPECT_TRUE(file_open()) << "Alt+F did not open File";
    screen.key("x");
    EXPECT_EQ(kestrel::test::wait_program(pid_, 20000), 0);
    pid_ = -1;
}

// Files dropped while the pointer has rested over the window since the
// program started land where the drop says, and the list of them shows at
// once, with no click to bring it out.
TEST_P(WindowSampleEndToEnd, FilesDroppedUnderAPointerAtRestShowAtOnce) {
    // The program.s screen starts at the X screen.s origin under either
    // driver: the pointer goes where
    // the drop will be before the program starts, and stays there.
    const POINT drop{kClick.x, kRest.y};
    shell_output("xdotool mousemove " + std::to_string(on_screen(drop).x) + " " +
                 std::to_string(on_screen(drop).y));
    char folder[] = "/tmp/kestrel-e2e-drop-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/postcard.txt";
    std::ofstream(file) << "sunny\n";

    ASSERT_NO_FATAL_FAILURE(start(drop));
    XScreen& screen = *screen_;
    ASSERT_EQ(screen.on_x(POINT{0, 0}).x, 0);
    ASSERT_EQ(screen.on_x(POINT{0, 0}).y, 0);
    const RECT list{g_.client.x + kDropList.left, g_.client.y + kDropList.top,
                    g_.client.x + kDropList.right, g_.client.y + kDropList.bottom};
    EXPECT_EQ(screen.count(list, kText), 0);

    const POINT at = screen.on_x(on_screen(drop));
    const kestrel::test::DropResult r = kestrel::test::xdnd_drop(at.x, at.y, {file});
    EXPECT_TRUE(r.status_accepted) << r.why;
    EXPECT_TRUE(r.finished_accepted) << r.why;
    EXPECT_TRUE(eventually(10000, [&] { return screen.grab() && screen.count(list, kText) > 0; }))
        << "the dropped file was not listed";
    close();
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Modes, WindowSampleEndToEnd, ::testing::Values("sdl", "host"));

} // namespace
