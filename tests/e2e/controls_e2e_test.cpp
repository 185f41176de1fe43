// The system controls on a real X server under the sdl and host drivers: a
// dialog with a default button, a check box, radio buttons and a scroll bar is
// clicked, dragged and typed at with xdotool, and the X screen shows what
// the headless driver draws for the same dialog.
#include "platform/user/dialog/template_bytes.h"
#include "platform/user/testing.h"
#include "support/child_program.h"
#include "support/shell.h"
#include "support/xscreen.h"

#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace t = kestrel::user::testing;
using kestrel::test::report;
using kestrel::user::test::Bytes;
using kestrel::user::test::dialog_bytes;

constexpr SIZE kScreen{400, 300};
constexpr WORD kCheck = 10, kRadioA = 20, kRadioB = 21, kBar = 30;
constexpr UINT_PTR kReadyTimer = 1;
INT_PTR CALLBACK dialog_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_TIMER:
        KillTimer(dlg, wp);
        report("ready");
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wp);
        HWND ctl = reinterpret_cast<HWND>(lp);
        report("command " + std::to_string(id) + " " + std::to_string(HIWORD(wp)) + " " +
               std::to_string(ctl ? SendMessageW(ctl, BM_GETCHECK, 0, 0) : 0));
        if (id == IDOK) {
            DestroyWindow(dlg);
            PostQuitMessage(0);
        }
        return TRUE;
    }
    case WM_HSCROLL: {
        HWND bar = reinterpret_cast<HWND>(lp);
        const int code = LOWORD(wp);
        int pos = GetScrollPos(bar, SB_CTL);
        if (code == SB_LINEDOWN)
            ++pos;
        else if (code == SB_LINEUP)
            --pos;
        else if (code == SB_PAGEDOWN)
            pos += 10;
        else if (code == SB_PAGEUP)
            pos -= 10;
        else if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
            pos = static_cast<short>(HIWORD(wp));
        SetScrollPos(bar, SB_CTL, pos, TRUE);
        report("scroll " + std::to_string(code) + " " + std::to_string(GetScrollPos(bar, SB_CTL)));
        return TRUE;
    }
    default:
        return FALSE;
    }
}

HWND build_dialog() {
    constexpr DWORD kTab = WS_VISIBLE | WS_TABSTOP;
    Bytes b =
        dialog_bytes(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT, 10, 10, 200, 120, u"Controls",
                     {{.style = kTab | BS_DEFPUSHBUTTON | WS_GROUP,
                       .x = 140,
                       .y = 6,
                       .cx = 50,
                       .cy = 14,
                       .id = IDOK,
                       .title = u"OK"},
                      {.style = kTab | BS_AUTOCHECKBOX | WS_GROUP,
                       .x = 8,
                       .y = 6,
                       .cx = 80,
                       .cy = 10,
                       .id = kCheck,
                       .title = u"&Check"},
                      {.style = kTab | BS_AUTORADIOBUTTON | WS_GROUP,
                       .x = 8,
                       .y = 22,
                       .cx = 80,
                       .cy = 10,
                       .id = kRadioA,
                       .title = u"Radio &A"},
                      {.style = kTab | BS_AUTORADIOBUTTON,
                       .x = 8,
                       .y = 34,
                       .cx = 80,
                       .cy = 10,
                       .id = kRadioB,
                       .title = u"Radio &B"},
                      {.style = WS_VISIBLE | SBS_HORZ | WS_GROUP,
                       .x = 8,
                       .y = 60,
                       .cx = 180,
                       .cy = 10,
                       .id = kBar,
                       .cls = u"SCROLLBAR"}},
                     u"MS Sans Serif", 8);
    HWND dlg = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(b.data()),
                                          nullptr, dialog_proc, 0);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 100, 10, 0, 0};
    SetScrollInfo(GetDlgItem(dlg, kBar), SB_CTL, &si, TRUE);
    return dlg;
}

// The program under test, in a child process on the display driver `mode`.
void run_program(const std::string& mode) {
    ::setenv("KESTREL_DISPLAY", mode.c_str(), 1);
    ::setenv("KESTREL_SCREEN", "400x300", 1);
    HWND dlg = build_dialog();
    SetTimer(dlg, kReadyTimer, 300, nullptr); // once painted and shown
    kestrel::test::message_loop(30000, dlg);
}

// Where things are on the screen, and what it shows, for the dialog drawn
// by the headless driver.
struct Reference {
    std::vector<std::uint32_t> frame;
    RECT dialog{};
    POINT check{}, radio_b{}, thumb{}, right_arrow{};
};

POINT on_screen(HWND dlg, int id, int x, int y) {
    POINT p{x, y};
    ClientToScreen(GetDlgItem(dlg, id), &p);
    return p;
}

Reference reference() {
    t::reset(kScreen);
    HWND dlg = build_dialog();
    t::pump();
    Reference r;
    r.frame = kestrel::test::rgb_picture(t::screen());
    GetWindowRect(dlg, &r.dialog);
    r.check = on_screen(dlg, kCheck, 6, 7);
    r.radio_b = on_screen(dlg, kRadioB, 6, 7);
    RECT bar;
    GetClientRect(GetDlgItem(dlg, kBar), &bar);
    r.thumb = on_screen(dlg, kBar, bar.bottom + 4, bar.bottom / 2);
    r.right_arrow = on_screen(dlg, kBar, bar.right - 4, bar.bottom / 2);
    t::shutdown();
    return r;
}

// Under the sdl driver (the whole desktop in one window) and the host
// driver (the dialog a window of its own).
class ControlsEndToEnd : public ::testing::TestWithParam<std::string> {};

TEST_P(ControlsEndToEnd, RealInputReachesEveryControlAndTheScreenMatchesHeadless) {
    const std::string mode = GetParam();
    if (const char* why = kestrel::test::why_no_x())
        GTEST_SKIP() << why;
    const Reference ref = reference();

    kestrel::test::ChildProgram program;
    ASSERT_TRUE(program.start([&] { run_program(mode); }));
    ASSERT_EQ(program.until("ready"), "ready") << "the program did not start";
    const auto screen = kestrel::test::program_screen(mode, "^Controls$", kScreen);
    ASSERT_TRUE(screen) << "no host window";
    const kestrel::test::XScreen& x = *screen;
    EXPECT_EQ(kestrel::test::differences_from_headless(x, mode, ref.frame, ref.dialog), 0)
        << "pixels that differ from the headless rendering";

    // Clicks check the box and a radio button.
    x.click(ref.check);
    EXPECT_EQ(program.until("command"), "command 10 0 1");
    x.click(ref.radio_b);
    EXPECT_EQ(program.until("command"), "command 21 0 1");
    // The thumb follows a drag and lands where it was let go.
    x.drag(ref.thumb, POINT{ref.thumb.x + 60, ref.thumb.y});
    EXPECT_EQ(program.until("scroll 5").substr(0, 8), "scroll 5");
    std::string landed = program.until("scroll 4");
    ASSERT_FALSE(landed.empty());
    EXPECT_GT(std::stoi(landed.substr(9)), 10);
    EXPECT_EQ(program.until("scroll 8").substr(0, 8), "scroll 8");
    x.click(ref.right_arrow);
    EXPECT_EQ(program.until("scroll 1").substr(0, 8), "scroll 1");
    // Keys: an arrow moves through the radio group, Alt+C clicks the box,
    // Enter presses the default button and the program ends.
    x.key("Up");
    EXPECT_EQ(program.until("command"), "command 20 0 1");
    x.key("alt+c");
    EXPECT_EQ(program.until("command"), "command 10 0 0");
    x.key("Return");
    EXPECT_EQ(program.until("command"), "command 1 0 0");
    EXPECT_EQ(program.until("quit"), "quit 0");
    program.finish();
}

INSTANTIATE_TEST_SUITE_P(Modes, ControlsEndToEnd, ::testing::Values("sdl", "host"));

} // namespace
