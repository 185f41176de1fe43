// Menus on a real X server under the sdl driver, driven by xdotool: the
// popup looks on X as it is drawn headless, and clicks, Alt with the arrows
// and Enter, and Alt with a mnemonic reach the program as its commands.
#include "platform/user/testing.h"
#include "support/child_program.h"
#include "support/shell.h"
#include "support/xscreen.h"

#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace t = kestrel::user::testing;
using kestrel::test::eventually;
using kestrel::test::host_origin;
using kestrel::test::report;
using kestrel::test::tool_installed;
using kestrel::test::XScreen;

constexpr SIZE kScreen{400, 300};
bool g_idle = false; // report the next time the menu loop goes idle
bool g_reference = false;
RECT g_popup{}; // the reference run: where the popup was ...
POINT g_open{}; // ... and its Open item
std::vector<std::uint32_t> g_popup_pixels;

HWND open_popup() {
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
        char16_t cls[16] = {};
        GetClassNameW(h, cls, 16);
        if (std::u16string(cls) == u"#32768" && IsWindowVisible(h))
            return h;
    }
    return nullptr;
}

// The headless run keeps the popup's place and pixels, then closes it.
void remember_popup() {
    HWND popup = open_popup();
    GetWindowRect(popup, &g_popup);
    HMENU m = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
    RECT item{};
    GetMenuItemRect(nullptr, m, 1, &item);
    g_open = POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    const kestrel::gdi::Surface& screen = t::screen();
    for (int y = g_popup.top; y < g_popup.bottom; ++y)
        for (int x = g_popup.left; x < g_popup.right; ++x)
            g_popup_pixels.push_back(screen.pixel(x, y) & 0xFFFFFF);
    EndMenu();
}

LRESULT CALLBACK menu_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_ENTERMENULOOP:
    case WM_INITMENUPOPUP:
        g_idle = true;
        break;
    case WM_ENTERIDLE:
        if (g_reference && open_popup()) {
            remember_popup();
        } else if (g_idle) {
            g_idle = false;
            report("idle");
        }
        return 0;
    case WM_COMMAND:
        report("command " + std::to_string(LOWORD(wp)));
        if (LOWORD(wp) == 103)
            DestroyWindow(h);
        return 0;
    case WM_TIMER:
        KillTimer(h, wp);
        report("ready");
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

HWND build_scene() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = menu_proc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = u"E2EMenus";
    RegisterClassW(&wc);
    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, 101, u"&New\tCtrl+N");
    AppendMenuW(file, MF_STRING, 102, u"&Open...");
    AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(file, MF_STRING, 103, u"E&xit");
    HMENU edit = CreatePopupMenu();
    AppendMenuW(edit, MF_STRING | MF_GRAYED, 201, u"&Undo");
    AppendMenuW(edit, MF_STRING, 202, u"&Copy");
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), u"&Edit");
    AppendMenuW(bar, MF_STRING, 401, u"&Help");
    return CreateWindowExW(0, u"E2EMenus", u"Menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 20, 320,
                           200, nullptr, bar, nullptr, nullptr);
}

POINT bar_item(HWND h, int index) {
    RECT r{};
    GetMenuItemRect(h, GetMenu(h), static_cast<UINT>(index), &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST(MenuEndToEnd, MouseAndKeyboardReachTheCommandsAndThePopupLooksAsDrawn) {
    if (const char* why = kestrel::test::why_no_x())
        GTEST_SKIP() << why;

    // The same program headless: where the bar items are, and the popup.
    t::reset(kScreen);
    HWND ref = build_scene();
    t::pump();
    const POINT file = bar_item(ref, 0);
    g_reference = true;
    t::click(file);
    t::pump();
    g_reference = false;
    t::shutdown();
    ASSERT_FALSE(g_popup_pixels.empty()) << "no popup in the headless run";

    kestrel::test::ChildProgram program;
    ASSERT_TRUE(
        program.start([] { kestrel::test::run_scene("sdl", "400x300", build_scene, 30000); }));
    ASSERT_TRUE(program.wait_for("ready", 20000)) << "the program did not start";
    POINT origin{};
    ASSERT_TRUE(eventually(10000, [&] { return host_origin(origin); })) << "no host window";
    XScreen x(kScreen, origin);

    // A click on the bar opens File, drawn on X as it is headless.
    x.click(file);
    ASSERT_TRUE(program.wait_for("idle")) << "no popup opened";
    int differ = -1;
    EXPECT_TRUE(eventually(5000,
                           [&] {
                               if (!x.grab())
                                   return false;
                               differ = x.differences(g_popup, g_popup_pixels);
                               return differ == 0;
                           }))
        << differ << " pixels of the popup differ";
    if (const char* keep = std::getenv("KESTREL_E2E_SCREENSHOT"))
        x.save_png(keep);
    x.click(g_open);
    EXPECT_TRUE(program.wait_for("command 102")) << "no command from the click";

    // Alt enters the bar; Right, Down opens Edit on its grayed Undo, Down
    // moves to Copy and Enter picks it.
    x.key("alt");
    ASSERT_TRUE(program.wait_for("idle")) << "Alt entered no menu";
    x.key("Right Down Down Return");
    EXPECT_TRUE(program.wait_for("command 202")) << "no command from the keys";

    // Alt+F and the mnemonic of Exit, which ends the program.
    x.key("alt+f");
    ASSERT_TRUE(program.wait_for("idle")) << "Alt+F opened no menu";
    x.key("x");
    EXPECT_TRUE(program.wait_for("command 103"));
    EXPECT_TRUE(program.wait_for("quit 0"));
    program.finish();
}

} // namespace
