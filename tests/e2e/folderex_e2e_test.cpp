// The sample's tabbed folder on a real X server under the sdl and host
// drivers: the folder on the screen matches what the headless driver draws,
// clicks and Alt with a tab's letter switch pages, and Tab and Shift+Tab
// move from a page's button to the dialog's and back, all with xdotool.
#include "platform/user/testing.h"
#include "runtime/collector.h"
#include "source/classes/brush.h"
#include "source/classes/button.h"
#include "source/classes/dialog.h"
#include "source/classes/folderex.h"
#include "source/state.h"
#include "support/child_program.h"
#include "support/folder_sample.h"
#include "support/shell.h"
#include "support/xscreen.h"

#include <win32/winuser.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace t = kestrel::user::testing;
namespace rt = kestrel::rt;
using kestrel::TBrush;
using kestrel::TButton;
using kestrel::TDialog;
using kestrel::TFolderEx;
using kestrel::TWindow;
using kestrel::test::report;
using rt::Args;
using rt::Value;

constexpr SIZE kScreen{640, 480};
constexpr const char* kTitle = "^TFolderex - Brush -$";

struct Sample {
    kestrel::test::FolderSample made;
    rt::Ref<TBrush> brush;
};

// The sample's dialog and folder, with a hot key in each caption, a button
// on the first page and one on the dialog; what happens is reported.
Sample build_sample() {
    Sample s;
    s.brush = TBrush::make({.cBmpFile = kestrel::test::sample_bitmap("backgrnd/beach.bmp")});
    s.made = kestrel::test::folder_sample(
        Value(s.brush), Value::array({Value("&Facebock"), Value("&MySpace"), Value("&Twitter")}),
        rt::make_block([](Args a) {
            report("option " + std::to_string(a[0].as_int()) + " " + std::to_string(a[1].as_int()));
            return Value();
        }));
    const Value page = (*s.made.folder->member(TFolderEx::k_aDialogs).array_ptr())[0];
    auto on_page = TButton::make({.nRow = 20,
                                  .nCol = 20,
                                  .cCaption = "Page",
                                  .oWnd = rt::Ref<TWindow>(rt::object_cast<TWindow>(page)),
                                  .nWidth = 60,
                                  .nHeight = 20,
                                  .lPixel = true});
    auto on_dialog = TButton::make({.nRow = 3,
                                    .nCol = 210,
                                    .cCaption = "Dialog",
                                    .oWnd = s.made.dialog,
                                    .nWidth = 80,
                                    .nHeight = 20,
                                    .lPixel = true});
    for (auto [button, name] : {std::pair{on_page, "page"}, std::pair{on_dialog, "dialog"}})
        button->member(TWindow::k_bGotFocus) = rt::make_block(
            [](Args, rt::Captures c) {
                report("focus " + c[0].to_std_string());
                return Value();
            },
            Value(name));
    return s;
}

// The program under test, in a child process on the display driver `mode`:
// the sample's dialog run modal.
void run_program(const std::string& mode) {
    ::setenv("KESTREL_DISPLAY", mode.c_str(), 1);
    ::setenv("KESTREL_SCREEN", "640x480", 1);
    kestrel::reset_framework();
    Sample s = build_sample();
    const Value init = rt::make_block([](Args) {
        SetTimer(nullptr, 0, 500, [](HWND, UINT, UINT_PTR id, DWORD) {
            KillTimer(nullptr, id);
            report("ready");
        });
        SetTimer(nullptr, 0, 60000, [](HWND, UINT, UINT_PTR, DWORD) {
            if (HWND active = GetActiveWindow())
                EndDialog(active, 99);
        });
        return Value();
    });
    s.made.dialog->Activate({.bInit = init});
    report("ended");
}

// The same dialog drawn by the headless driver: the screen it shows and
// where the tabs are.
struct Reference {
    std::vector<std::uint32_t> frame;
    RECT folder{};
    LONG tab_x[3]{}; // the middle of each tab, on the screen
    std::vector<std::vector<int>> lines;

    // The middle of `tab` while `selected` is selected: the selected tab's
    // row lies next to the page area and the rows after it follow above.
    POINT tab(int tab, int selected) const {
        const auto row_of = [this](int t) {
            for (std::size_t r = 0; r < lines.size(); ++r)
                for (int in : lines[r])
                    if (in == t)
                        return static_cast<int>(r);
            return 0;
        };
        const int rows = static_cast<int>(lines.size());
        const int k = (row_of(tab) - row_of(selected) + rows) % rows + 1;
        return POINT{tab_x[tab - 1], folder.top + std::max(1, (rows - k) * 25) + 12};
    }
};

Reference reference() {
    t::reset(kScreen);
    Reference r;
    {
        Sample s = build_sample();
        rt::send(Value(s.made.dialog), "Activate",
                 {Value(), Value(), Value(), Value(), Value(), Value(false)});
        t::pump();
        const kestrel::gdi::Surface& screen = t::screen();
        for (int y = 0; y < kScreen.cy; ++y)
            for (int x = 0; x < kScreen.cx; ++x)
                r.frame.push_back(screen.pixel(x, y) & 0xffffff);
        GetWindowRect(s.made.folder->hwnd(), &r.folder);
        const rt::Array& pos = *s.made.folder->member(TFolderEx::k_aPos).array_ptr();
        const rt::Array& sizes = *s.made.folder->member(TFolderEx::k_aSizes).array_ptr();
        for (int i = 0; i < 3; ++i)
            r.tab_x[i] =
                r.folder.left + static_cast<LONG>((*pos[std::size_t(i)].array_ptr())[0].as_int() +
                                                  sizes[std::size_t(i)].as_int() / 2);
        for (const Value& line : *s.made.folder->member(TFolderEx::k_aLines).array_ptr()) {
            std::vector<int>& row = r.lines.emplace_back();
            for (const Value& t : *line.array_ptr())
                row.push_back(static_cast<int>(t.as_int()));
        }
    }
    t::shutdown();
    kestrel::reset_framework();
    rt::collect();
    return r;
}

class FolderEndToEnd : public ::testing::TestWithParam<std::string> {};

TEST_P(FolderEndToEnd, TheFolderShowsAndSwitchesPagesWithRealInput) {
    const std::string mode = GetParam();
    if (const char* why = kestrel::test::why_no_x())
        GTEST_SKIP() << why;
    const Reference ref = reference();

    kestrel::test::ChildProgram program;
    ASSERT_TRUE(program.start([&] { run_program(mode); }));
    ASSERT_EQ(program.until("ready"), "ready") << "the program did not start";
    POINT origin{};
    ASSERT_TRUE(kestrel::test::screen_origin(mode, kTitle, origin)) << "no host window";
    kestrel::test::XScreen x(kScreen, origin);
    x.move(POINT{620, 460});
    EXPECT_TRUE(kestrel::test::eventually(10000, [&] {
        return x.grab() && x.differences(ref.frame, 2, ref.folder) == 0;
    })) << "the folder differs from the headless rendering";

    // Clicks on the tabs switch pages.
    x.click(ref.tab(3, 1));
    EXPECT_EQ(program.until("option"), "option 3 1");
    x.click(ref.tab(2, 3));
    EXPECT_EQ(program.until("option"), "option 2 3");
    // The shown page takes the focus: its button has it before bAction runs.
    x.click(ref.tab(1, 2));
    EXPECT_EQ(program.until("focus"), "focus page");
    EXPECT_EQ(program.until("option"), "option 1 2");
    // Alt with a tab's letter, the focus on the first page's button.
    x.key("alt+t");
    EXPECT_EQ(program.until("option"), "option 3 1");
    x.key("alt+f");
    EXPECT_EQ(program.until("focus"), "focus page");
    EXPECT_EQ(program.until("option"), "option 1 3");
    // Tab from the page's button to the dialog's, Shift+Tab back.
    x.key("Tab");
    EXPECT_EQ(program.until("focus"), "focus dialog");
    x.key("shift+Tab");
    EXPECT_EQ(program.until("focus"), "focus page");
    x.key("Escape");
    EXPECT_EQ(program.until("ended"), "ended");
    EXPECT_EQ(program.finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, FolderEndToEnd, ::testing::Values("sdl", "host"));

} // namespace
