// Edit controls on a real X server under the sdl driver: xdotool clicks
// into one, types, selects with Shift and the arrows, copies and pastes;
// the program reports each new text, and the X screen shows the control as
// the headless driver draws the same text.
#include "platform/user/testing.h"
#include "support/child_program.h"
#include "support/shell.h"
#include "support/xscreen.h"

#include <win32/wingdi.h>
#include <win32/winnls.h>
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
using kestrel::test::XScreen;

constexpr SIZE kScreen{400, 300};
constexpr int kMemo = 1, kField = 2;
constexpr RECT kMemoAt{10, 10, 290, 110}, kFieldAt{10, 120, 290, 144};
const char16_t* const kFinal = u"hello worldworld";

std::string utf8(const std::u16string& s) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<LPCWSTR>(s.data()),
                                      static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<LPCWSTR>(s.data()), static_cast<int>(s.size()),
                        out.data(), n, nullptr, nullptr);
    return out;
}

LRESULT CALLBACK scene_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_COMMAND:
        if (HIWORD(wp) == EN_CHANGE) {
            char16_t buf[128] = {};
            GetWindowTextW(reinterpret_cast<HWND>(lp), buf, 128);
            report("text " + std::to_string(LOWORD(wp)) + " " + utf8(buf));
        } else if (HIWORD(wp) == EN_SETFOCUS) {
            report("focus " + std::to_string(LOWORD(wp)));
        }
        return 0;
    case WM_TIMER:
        KillTimer(h, wp);
        report("ready");
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(h, msg, wp, lp);
    }
}

HWND child(HWND parent, DWORD style, RECT r, int id) {
    return CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_BORDER | style, r.left,
                           r.top, r.right - r.left, r.bottom - r.top, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

HWND build_scene() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = scene_proc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1);
    wc.lpszClassName = u"E2EEdits";
    RegisterClassW(&wc);
    HWND h = CreateWindowExW(0, u"E2EEdits", u"Edits", WS_POPUP | WS_VISIBLE, 20, 20, 300, 160,
                             nullptr, nullptr, nullptr, nullptr);
    child(h, ES_MULTILINE | ES_AUTOVSCROLL, kMemoAt, kMemo);
    child(h, ES_AUTOHSCROLL, kFieldAt, kField);
    return h;
}

POINT middle_of(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST(EditEndToEnd, TypingSelectingCopyingAndPastingShowOnTheScreen) {
    if (const char* why = kestrel::test::why_no_x())
        GTEST_SKIP() << why;

    // The same scene headless, with the text the keys will make and the
    // focus in the other field: where the controls are and how the memo looks.
    t::reset(kScreen);
    HWND scene = build_scene();
    HWND memo = GetDlgItem(scene, kMemo), field = GetDlgItem(scene, kField);
    SetWindowTextW(memo, kFinal);
    SetFocus(field);
    t::pump();
    const POINT memo_mid = middle_of(memo), field_mid = middle_of(field);
    RECT area;
    GetWindowRect(memo, &area);
    std::vector<std::uint32_t> want;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            want.push_back(t::screen().pixel(x, y) & 0xFFFFFF);
    t::shutdown();

    kestrel::test::ChildProgram program;
    ASSERT_TRUE(
        program.start([] { kestrel::test::run_scene("sdl", "400x300", build_scene, 30000); }));
    ASSERT_TRUE(program.wait_for("ready", 20000)) << "the program did not start";
    POINT origin{};
    ASSERT_TRUE(eventually(10000, [&] { return host_origin(origin); })) << "no host window";
    XScreen x(kScreen, origin);

    x.click(memo_mid);
    ASSERT_TRUE(program.wait_for("focus 1"));
    x.key("h e l l o space w o r l d");
    ASSERT_TRUE(program.wait_for("text 1 hello world"));
    // Shift+Left five times takes "world"; Ctrl+C copies it, End and
    // Ctrl+V put it after itself.
    x.key("shift+Left shift+Left shift+Left shift+Left shift+Left ctrl+c End ctrl+v");
    EXPECT_TRUE(program.wait_for("text 1 " + utf8(kFinal)));
    // What was copied pastes into the other field too.
    x.click(field_mid);
    ASSERT_TRUE(program.wait_for("focus 2"));
    x.key("ctrl+v");
    EXPECT_TRUE(program.wait_for("text 2 world"));

    int differ = -1;
    EXPECT_TRUE(eventually(5000,
                           [&] {
                               if (!x.grab())
                                   return false;
                               differ = x.differences(area, want);
                               return differ == 0;
                           }))
        << differ << " pixels of the memo differ from the headless picture";
    if (const char* keep = std::getenv("KESTREL_E2E_SCREENSHOT"))
        x.save_png(keep);
    // The program would wait for more input; it is stopped as `program` goes.
}

} // namespace
