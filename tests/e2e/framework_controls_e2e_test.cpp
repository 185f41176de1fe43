// The framework's dialog of every control (a static text, a group box round
// a radio menu, a check box, a push button, a bitmap button and a default
// button) on a real X server under the sdl and host drivers: the X screen
// shows what the headless driver draws for it, and clicks, Space, an arrow,
// mnemonics and Enter from xdotool reach the bound variables.
#include "platform/user/testing.h"
#include "runtime/collector.h"
#include "source/state.h"
#include "support/child_program.h"
#include "support/controls_dialog.h"
#include "support/xscreen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace t = kestrel::user::testing;
using kestrel::test::ControlsDialog;
using kestrel::test::report;

constexpr SIZE kScreen{400, 300};

std::filesystem::path folder() {
    auto dir = std::filesystem::temp_directory_path() / "kestrel-e2e-controls-dialog";
    std::filesystem::create_directories(dir);
    return dir;
}

// The middle of a control on the screen.
POINT middle(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The program under test, in a child process on the display driver `mode`:
// the dialog runs modally, what it tells goes up the pipe, and the program
// ends with it (or after 30 seconds).
void run_program(const std::string& mode) {
    ::setenv("KESTREL_DISPLAY", mode.c_str(), 1);
    ::setenv("KESTREL_SCREEN", "400x300", 1);
    ControlsDialog form;
    form.told = report;
    form.build(folder());
    SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        report("ready");
    });
    SetTimer(nullptr, 0, 30000, [](HWND, UINT, UINT_PTR, DWORD) {
        if (HWND active = GetActiveWindow())
            EndDialog(active, 99);
    });
    form.run();
    report("ended " + std::to_string(form.dlg->member(kestrel::TWindow::k_nResult).as_int()));
}

// Where things are on the screen, and what it shows, for the dialog drawn
// by the headless driver.
struct Reference {
    std::vector<std::uint32_t> frame;
    RECT dialog{};
    POINT check{}, third{}, picture{};
};

Reference reference() {
    t::reset(kScreen);
    kestrel::reset_framework();
    Reference r;
    {
        ControlsDialog form;
        form.build(folder());
        form.show();
        t::pump();
        const kestrel::gdi::Surface& s = t::screen();
        for (int y = 0; y < kScreen.cy; ++y)
            for (int x = 0; x < kScreen.cx; ++x)
                r.frame.push_back(s.pixel(x, y) & 0xffffff);
        GetWindowRect(form.dlg->hwnd(), &r.dialog);
        r.check = middle(form.check->hwnd());
        const auto items =
            kestrel::rt::send(kestrel::rt::Value(form.radios), "aItems").array_ptr()->items();
        r.third = middle(kestrel::rt::object_cast<kestrel::TWindow>(items[2])->hwnd());
        r.picture = middle(form.picture->hwnd());
    }
    t::shutdown();
    kestrel::reset_framework();
    kestrel::rt::collect();
    return r;
}

class FrameworkControlsEndToEnd : public ::testing::TestWithParam<std::string> {};

TEST_P(FrameworkControlsEndToEnd, RealInputReachesTheBoundVariablesAndTheScreenMatchesHeadless) {
    const std::string mode = GetParam();
    if (const char* why = kestrel::test::why_no_x())
        GTEST_SKIP() << why;
    const Reference ref = reference();

    kestrel::test::ChildProgram program;
    ASSERT_TRUE(program.start([&] { run_program(mode); }));
    ASSERT_EQ(program.until("ready"), "ready") << "the program did not start";
    const auto screen = kestrel::test::program_screen(mode, "^Every control$", kScreen);
    ASSERT_TRUE(screen) << "no host window";
    const kestrel::test::XScreen& x = *screen;
    EXPECT_EQ(kestrel::test::differences_from_headless(x, mode, ref.frame, ref.dialog), 0)
        << "pixels that differ from the headless rendering";

    // Each input, and the line the program tells for it (the first that
    // starts with `told`).
    struct Step {
        std::optional<POINT> click;
        const char* keys;
        const char* told;
        const char* line;
    };
    const Step steps[] = {
        // The check box by a click and by Space.
        {ref.check, nullptr, "check", "check T"},
        {std::nullopt, "space", "check", "check F"},
        // The radio menu by a click (inside the group box), an arrow and a
        // mnemonic.
        {ref.third, nullptr, "radio 3", "radio 3"},
        {std::nullopt, "Up", "radio 2", "radio 2"},
        {std::nullopt, "alt+1", "radio 1", "radio 1"},
        // The push button by its mnemonic and by Enter, the bitmap button by
        // a click, the check box by its mnemonic.
        {std::nullopt, "alt+g", "go", "go"},
        {std::nullopt, "Return", "go", "go"},
        {ref.picture, nullptr, "picture", "picture"},
        {std::nullopt, "alt+c", "check", "check T"},
        // Enter on the check box presses the default button, which tells
        // the variables as they are and ends the dialog and the program.
        {std::nullopt, "Return", "close", "close T 1"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        if (step.click)
            x.click(*step.click);
        else
            x.key(step.keys);
        EXPECT_EQ(program.until(step.told), step.line);
    }
    EXPECT_EQ(program.until("ended"), "ended 2");
    program.finish();
}

INSTANTIATE_TEST_SUITE_P(Modes, FrameworkControlsEndToEnd, ::testing::Values("sdl", "host"));

} // namespace
