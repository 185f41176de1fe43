// A message box on a real X server under the sdl driver: xdotool answers
// one with a mnemonic key and the next with a click on its button, and the
// program gets the ids of the buttons pressed.
#include "support/child_program.h"
#include "support/shell.h"
#include "support/xscreen.h"

#include <win32/winuser.h>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>

namespace {

using kestrel::test::eventually;
using kestrel::test::host_origin;
using kestrel::test::report;
using kestrel::test::XScreen;

// Runs a window in a child program that shows two message boxes in a row from its timer handler,
// reporting where Yes is while each box waits and which id it returned. The test alternates
// between waiting for a "box" line and answering, so input is sent only once a box is up. The size
// here must agree with the one given to run_scene.
constexpr SIZE kScreen{480, 320};
bool g_box_reported = false;

// GetWindowRect gives screen coordinates, so the point needs no conversion: edges 100 and 175 give
// 137.
std::string centre_of(HWND box, int id) {
    RECT r;
    GetWindowRect(GetDlgItem(box, id), &r);
    return std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
}

LRESULT CALLBACK main_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_ENTERIDLE:
        // The box is up and painted: say where its Yes button is.
        if (wp == MSGF_DIALOGBOX && !g_box_reported) {
            // WM_ENTERIDLE can arrive repeatedly while one box waits; the flag limits it to one
            // line per box.
            g_box_reported = true;
            report("box " + centre_of(reinterpret_cast<HWND>(lp), IDYES));
        }
        return 0;
    case WM_TIMER: {
        // MessageBoxW runs its own message loop inside this handler. A timer left alive would fire
        // there and open further boxes on top.
        KillTimer(h, wp);
        for (int round = 0; round < 2; ++round) {
            // Cleared before each box, or the second would never be announced and the test would
            // wait in vain.
            g_box_reported = false;
            int answer =
                MessageBoxW(h, reinterpret_cast<LPCWSTR>(u"Save the changes?"),
                            reinterpret_cast<LPCWSTR>(u"Notes"), MB_YESNOCANCEL | MB_ICONQUESTION);
            report("answer " + std::to_string(answer));
        }
        PostQuitMessage(0);
        return 0;
    }
    default:
        return DefWindowProcW(h, msg, wp, lp);
    }
}

HWND build_main() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = main_proc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = u"TBoxMain";
    RegisterClassW(&wc);
    // Passing h as owner above is what brings WM_ENTERIDLE to main_proc.
    return CreateWindowExW(0, u"TBoxMain", u"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 440,
                           280, nullptr, nullptr, nullptr, nullptr);
}

TEST(MessageBoxEndToEnd, AMnemonicAndAClickAnswerTheBox) {
    if (const char* why = kestrel::test::why_no_x())
        GTEST_SKIP() << why;
    kestrel::test::ChildProgram program;
    ASSERT_TRUE(
        program.start([] { kestrel::test::run_scene("sdl", "480x320", build_main, 30000); }));
    std::string line;
    ASSERT_TRUE(program.until("box ", line, 20000)) << "no box came up";
    POINT origin{};
    ASSERT_TRUE(eventually(10000, [&] { return host_origin(origin); })) << "no host window";
    XScreen x(kScreen, origin);

    x.key("n");
    ASSERT_TRUE(program.until("answer ", line, 20000));
    EXPECT_EQ(line, "answer " + std::to_string(IDNO));

    ASSERT_TRUE(program.until("box ", line, 20000));
    POINT yes{};
    // Skips the four characters of "box ", so "box 200 150" yields x 200 and y 150.
    std::istringstream(line.substr(4)) >> yes.x >> yes.y;
    x.click(yes);
    ASSERT_TRUE(program.until("answer ", line, 20000));
    EXPECT_EQ(line, "answer " + std::to_string(IDYES));
    EXPECT_TRUE(program.until("quit ", line, 20000));
    EXPECT_EQ(line, "quit 0");
    program.finish();
}

} // namespace
