// The open dialog on a real X server under the sdl driver: xdotool types a
// file's name in another case and presses Enter, and the program gets the
// full name as the file system spells it.
#include "support/child_program.h"
#include "support/shell.h"
#include "support/xscreen.h"

#include <win32/commdlg.h>
#include <win32/winbase.h>
#include <win32/winuser.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using kestrel::test::eventually;
using kestrel::test::host_origin;
using kestrel::test::report;

constexpr SIZE kScreen{640, 480};

fs::path g_folder;

std::string windows_form(const fs::path& p) {
    char buf[1024];
    DWORD n = GetFullPathNameA(p.string().c_str(), sizeof buf, buf, nullptr);
    return std::string(buf, n);
}

// The program under test, in the child: the open dialog on its own, its
// answer reported.
void run_program() {
    ::setenv("KESTREL_DISPLAY", "sdl", 1);
    ::setenv("KESTREL_SCREEN", "640x480", 1);
    const std::string dir = windows_form(g_folder);
    char file[512] = "";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = "Text files\0*.txt\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = dir.c_str();
    ofn.Flags = OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    // The dialog's own loop runs thread timers: "ready" once it is up, and
    // a way out should nobody answer.
    SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        report("ready");
    });
    SetTimer(nullptr, 0, 30000, [](HWND, UINT, UINT_PTR, DWORD) {
        report("timeout");
        ::_exit(1);
    });
    if (GetOpenFileNameA(&ofn))
        report(std::string("file ") + file);
    else
        report("cancel " + std::to_string(CommDlgExtendedError()));
}

TEST(FileDialogEndToEnd, ANameTypedInTheOpenDialogAnswersItsFullName) {
    if (const char* why = kestrel::test::why_no_x())
        GTEST_SKIP() << why;
    g_folder = fs::temp_directory_path() / ("kestrel-filedlg-e2e-" + std::to_string(getpid()));
    fs::remove_all(g_folder);
    fs::create_directories(g_folder);
    std::ofstream(g_folder / "Budget.txt") << "x";

    kestrel::test::ChildProgram program;
    ASSERT_TRUE(program.start(run_program));
    ASSERT_EQ(program.until("ready"), "ready") << "the dialog did not come up";
    POINT origin{};
    ASSERT_TRUE(eventually(10000, [&] { return host_origin(origin); })) << "no host window";
    kestrel::test::XScreen x(kScreen, origin);

    // A click on the caption gives the window the keyboard and leaves the
    // name field's text selected, so the typing replaces it.
    x.click({120, 8});
    x.key("b u d g e t period T X T Return");
    EXPECT_EQ(program.until("file"), "file " + windows_form(g_folder / "Budget.txt"));
    program.finish();
    fs::remove_all(g_folder);
}

} // namespace
