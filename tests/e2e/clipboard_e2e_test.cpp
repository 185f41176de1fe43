// The clipboard on a real X server: text a program under the sdl display
// driver copies reads back with xclip, and text xclip puts on the X
// clipboard is what the program pastes.
#include "support/child_program.h"
#include "support/shell.h"
#include "support/xscreen.h"

#include <win32/windows.h>
#include <win32/winuser.h>
#include <win32/winuser_dlg.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using kestrel::test::report;

constexpr const char* kCopied = "copied by kestrel \xE9";
constexpr UINT_PTR kWatch = 2;

// The clipboard's CF_TEXT, "" when it has none.
std::string clipboard_text(HWND h) {
    std::string s;
    if (!OpenClipboard(h))
        return s;
    if (auto* p = static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT)))) {
        s = p;
        GlobalUnlock(GetClipboardData(CF_TEXT));
    }
    CloseClipboard();
    return s;
}

void copy_text(HWND h, const char* text) {
    OpenClipboard(h);
    EmptyClipboard();
    const std::size_t n = std::strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(GlobalLock(block), text, n);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

// Copies once it is shown, then watches the clipboard for someone else's
// text and reports it.
LRESULT CALLBACK program_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_TIMER:
        if (wp == 1) {
            KillTimer(h, 1);
            copy_text(h, kCopied);
            report("copied");
            SetTimer(h, kWatch, 100, nullptr);
        } else if (std::string now = clipboard_text(h); now != kCopied) {
            report("pasted " + now);
            DestroyWindow(h);
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(h, msg, wp, lp);
    }
}

HWND build_program() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = program_proc;
    wc.lpszClassName = "E2EClipboard";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "E2EClipboard", "Clipboard", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                           200, 120, nullptr, nullptr, nullptr, nullptr);
}

TEST(EndToEnd, ClipboardTextCrossesToTheDesktopAndBack) {
    if (const char* why = kestrel::test::why_no_x())
        GTEST_SKIP() << why;
    if (!kestrel::test::tool_installed("xclip"))
        GTEST_SKIP() << "xclip missing";

    kestrel::test::ChildProgram program;
    ASSERT_TRUE(
        program.start([] { kestrel::test::run_scene("sdl", "300x200", build_program, 20000); }));
    std::string line;
    ASSERT_TRUE(program.next(line, 20000)) << "the program did not start";
    ASSERT_EQ(line, "copied");

    // The desktop reads it in UTF-8 while the program keeps answering.
    const std::string pasted =
        kestrel::test::shell_output("timeout 10 xclip -selection clipboard -o 2>/dev/null");
    EXPECT_EQ(pasted, "copied by kestrel \xC3\xA9");

    // And the program pastes what the desktop copies; this xclip serves one
    // paste only, so the program must ask for it once.
    std::system("printf 'from the desktop \\303\\251' | timeout 15 xclip -selection clipboard -i "
                "-loops 1 >/dev/null 2>&1 &");
    ASSERT_TRUE(program.next(line, 15000)) << "no paste arrived";
    EXPECT_EQ(line, "pasted from the desktop \xE9");
    ASSERT_TRUE(program.next(line, 10000));
    EXPECT_EQ(line, "quit 0");
    program.finish();
}

} // namespace
