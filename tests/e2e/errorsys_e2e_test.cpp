// A program of the framework that meets a runtime error, on a real X
// server: the error dialog comes up and "Error.log" is there, and a click
// on Retry, Default or Quit decides what becomes of the failed operation.
// The program installs no error handler of its own: the framework's is in
// place from the start.
#include "support/child_program.h"
#include "support/xscreen.h"

#include "runtime/function.h"
#include "runtime/lib/workarea.h"
#include "source/winapi/handles.h"

#include <win32/winuser.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

using kestrel::test::report;

constexpr SIZE kScreen{640, 480};
HWND g_reported = nullptr;

// The screen point at the middle of the dialog's button captioned `text`.
std::string centre_of(HWND dlg, const std::string& text) {
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char caption[64];
        const int n = GetWindowTextA(c, caption, sizeof caption);
        if (std::string(caption, n > 0 ? static_cast<std::size_t>(n) : 0) != text)
            continue;
        RECT r;
        GetWindowRect(c, &r);
        return std::to_string((r.left + r.right) / 2) + " " +
               std::to_string((r.top + r.bottom) / 2);
    }
    return "none";
}

// The program's window: once its loop runs it opens a table that is not
// there, which raises an open error the user may retry or default.
LRESULT CALLBACK main_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_ENTERIDLE: {
        const auto dlg = reinterpret_cast<HWND>(lp);
        if (wp == MSGF_DIALOGBOX && dlg != g_reported) {
            g_reported = dlg;
            report("dialog " + centre_of(dlg, "&Retry") + " " + centre_of(dlg, "&Default") + " " +
                   centre_of(dlg, "&Quit") + " " + centre_of(dlg, "See Error.log file"));
        }
        return 0;
    }
    case WM_TIMER: {
        KillTimer(h, wp);
        kestrel::rt::db::UseOptions use;
        use.name = "people.dbf";
        const bool opened = kestrel::rt::db::use_area(use);
        report(opened ? "opened" : "not opened");
        DestroyWindow(h);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(h, msg, wp, lp);
    }
}

void run_program(const std::string& mode, const std::filesystem::path& folder) {
    ::setenv("KESTREL_DISPLAY", mode.c_str(), 1);
    ::setenv("KESTREL_SCREEN", "640x480", 1);
    // The desktop's viewer is a stand-in that notes what it was given.
    const std::string path = (folder / "bin").string() + ":" + std::getenv("PATH");
    ::setenv("PATH", path.c_str(), 1);
    ::setenv("VIEWED", (folder / "viewed.txt").c_str(), 1);
    std::filesystem::current_path(folder);
    // The table a retry will find, once the test has put it in place.
    const kestrel::rt::Value field =
        kestrel::rt::Value::array({kestrel::rt::Value("NAME"), kestrel::rt::Value("C"),
                                   kestrel::rt::Value(10), kestrel::rt::Value(0)});
    kestrel::rt::db::create("source.dbf", kestrel::rt::Value::array({field}));

    WNDCLASSW wc{};
    wc.lpfnWndProc = main_proc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = u"TPeople";
    RegisterClassW(&wc);
    HWND main = CreateWindowExW(0, u"TPeople", u"People", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                                300, 200, nullptr, nullptr, nullptr, nullptr);
    SetTimer(main, 1, 300, nullptr);
    kestrel::rt::call_function("WINRUN", {kestrel::handle_value(main)});
    report("quit");
}

POINT point_at(std::istringstream& in) {
    POINT p{};
    in >> p.x >> p.y;
    return p;
}

// A viewer that writes how many arguments it got and the first one.
void install_viewer(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder / "bin");
    const std::filesystem::path script = folder / "bin" / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$VIEWED.part\"\n"
                             "mv \"$VIEWED.part\" \"$VIEWED\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
}

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Choice {
    const char* name;
    int button; // 0 Retry, 1 Default, 2 Quit, in the order the program reports them
    const char* outcome;
    int exit_code;
};

class ErrorDialogEndToEnd : public ::testing::TestWithParam<std::tuple<std::string, Choice>> {};

TEST_P(ErrorDialogEndToEnd, TheUsersChoiceDecides) {
    const auto& [mode, choice] = GetParam();
    if (const char* why = kestrel::test::why_no_x())
        GTEST_SKIP() << why;
    // A folder name a shell would split and misquote.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("kestrel-e2e-errorsys " + std::to_string(::getpid()) + " it's $HOME");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    install_viewer(folder);

    kestrel::test::ChildProgram program;
    ASSERT_TRUE(program.start([&] { run_program(mode, folder); }));
    std::string line;
    ASSERT_TRUE(program.until("dialog ", line, 20000)) << "no error dialog came up";
    std::istringstream at(line.substr(7));
    const POINT buttons[] = {point_at(at), point_at(at), point_at(at)};
    const POINT see = point_at(at);

    const std::string text = read_file(folder / "Error.log");
    EXPECT_NE(text.find("   Error description: (DOS Error 2) DBFNTX/1001  Open error"),
              std::string::npos)
        << text.substr(0, 400);

    POINT origin{};
    ASSERT_TRUE(kestrel::test::screen_origin(mode, "^Kestrel for Harbour$", origin))
        << "no host window";
    kestrel::test::XScreen x(kScreen, origin);
    // The report opens in the viewer, by its absolute name as one argument;
    // the dialog stays.
    x.click(see);
    EXPECT_TRUE(kestrel::test::eventually(
        10000, [&] { return std::filesystem::exists(folder / "viewed.txt"); }));
    EXPECT_EQ(read_file(folder / "viewed.txt"), "1\n" + (folder / "Error.log").string() + "\n");
    if (choice.button == 0)
        std::filesystem::copy_file(folder / "source.dbf", folder / "people.dbf");
    x.click(buttons[choice.button]);

    if (choice.outcome) {
        EXPECT_TRUE(program.until(choice.outcome, line, 20000));
        EXPECT_EQ(line, choice.outcome);
        EXPECT_TRUE(program.wait_for("quit", 20000));
    }
    EXPECT_EQ(program.finish(), choice.exit_code);
    std::filesystem::remove_all(folder);
}

std::string case_name(const ::testing::TestParamInfo<ErrorDialogEndToEnd::ParamType>& info) {
    return std::get<0>(info.param) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Modes, ErrorDialogEndToEnd,
                         ::testing::Combine(::testing::Values("sdl", "host"),
                                            ::testing::Values(Choice{"retry", 0, "opened", 0},
                                                              Choice{"default", 1, "not opened", 0},
                                                              Choice{"quit", 2, nullptr, 1})),
                         case_name);

} // namespace
