// A message box on a real X server under the sdl driver: xdotool answers
// one with a mnemonic key and the next with a click on its button, and the
// program gets the ids of the buttons pressed.
#include "support/report_pipe.h"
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

constexpr SIZE kScreen{480, 320};
bool g_box_reported = false;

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
            g_box_reported = true;
            report("box " + centre_of(reinterpret_cast<HWND>(lp), IDYES));
        }
        return 0;
    case WM_TIMER: {
        KillTimer(h, wp);
        for (int round = 0; round < 2; ++round) {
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
    return CreateWindowExW(0, u"TBoxMain", u"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 440,
                           280, nullptr, nullptr, nullptr, nullptr);
}

bool wait_for(int fd, std::string& pending, const std::string& prefix, std::string& line) {
    while (kestrel::test::read_line(fd, pending, line, 20000))
        if (line.rfind(prefix, 0) == 0)
            return true;
    return false;
}

TEST(MessageBoxEndToEnd, AMnemonicAndAClickAnswerTheBox) {
    if (const char* why = kestrel::test::why_no_x())
        GTEST_SKIP() << why;
    int from = -1;
    pid_t pid = kestrel::test::start_reporting_child(
        from, [](int fd) { kestrel::test::run_program_on_sdl(fd, "480x320", build_main, 30000); });
    ASSERT_GE(pid, 0);
    std::string pending, line;
    ASSERT_TRUE(wait_for(from, pending, "box ", line)) << "no box came up";
    POINT origin{};
    ASSERT_TRUE(eventually(10000, [&] { return host_origin(origin); })) << "no host window";
    XScreen x(kScreen, origin);

    x.key("n");
    ASSERT_TRUE(wait_for(from, pending, "answer ", line));
    EXPECT_EQ(line, "answer " + std::to_string(IDNO));

    ASSERT_TRUE(wait_for(from, pending, "box ", line));
    POINT yes{};
    std::istringstream(line.substr(4)) >> yes.x >> yes.y;
    x.click(yes);
    ASSERT_TRUE(wait_for(from, pending, "answer ", line));
    EXPECT_EQ(line, "answer " + std::to_string(IDYES));
    EXPECT_TRUE(wait_for(from, pending, "quit ", line));
    EXPECT_EQ(line, "quit 0");
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(from);
}

} // namespace
