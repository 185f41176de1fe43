// The folder-and-brush sample on a real X server under the sdl and the host
// drivers, driven by xdotool as a user drives it, with an X screenshot after
// each step: the first screen is the committed picture; by mouse, the
// second tab takes the rings picture through the open-file dialog while the
// first keeps its own, and cancelling the dialog changes nothing; by
// keyboard alone, the dialog, the second page (reached with Ctrl+Tab) and
// the first page (back with Ctrl+Shift+Tab) take it, and the arrows move
// through the radio group Tab reaches. Esc ends the program with status 0.
#include "folder_brush.h"

#include "platform/gdi/dib.h"
#include "platform/gdi/png.h"
#include "platform/user/testing.h"
#include "source/winapi/kit.h"
#include "support/expected_picture.h"
#include "support/folder_tabs.h"
#include "support/spawn_program.h"
#include "support/xscreen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using kestrel::rt::Value;
using kestrel::test::eventually;
using kestrel::test::XScreen;

namespace t = kestrel::user::testing;
namespace fs = std::filesystem;

constexpr SIZE kScreen{800, 600};
constexpr const char* kTitle = "^TFolderex - Brush -$";
constexpr const char* kRings = "..\\bitmaps\\backgrnd\\rings.bmp";

RECT on_screen_client(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    POINT o{0, 0};
    ClientToScreen(h, &o);
    return RECT{o.x, o.y, o.x + r.right, o.y + r.bottom};
}

POINT centre(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

HWND child_with_text(HWND parent, const char* caption) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char buf[128];
        if (std::string(buf, static_cast<std::size_t>(GetWindowTextA(c, buf, sizeof buf))) ==
            caption)
            return c;
    }
    return nullptr;
}

// Where things are: the same dialog laid out on the headless screen.
struct Geometry {
    RECT dialog{}; // the window
    RECT client{}; // the dialog's client area
    RECT page{};   // a page's client area
    POINT tab2{};
    POINT tab1{}; // once the second tab is selected: its row moves to the page

    POINT change_dialog{}, change_page{};
};

Geometry sample_geometry() {
    t::reset(kScreen);
    kestrel::reset_framework();
    char cwd[1024];
    const std::string back(cwd, GetCurrentDirectoryA(sizeof cwd, cwd));
    SetCurrentDirectoryA(KESTREL_SAMPLES_DIR);
    Geometry g;
    {
        folder_brush::Sample s;
        folder_brush::build(s);
        s.dialog->Activate({.lCentered = false, .lModal = false});
        t::pump();
        const HWND dlg = s.dialog->hwnd();
        GetWindowRect(dlg, &g.dialog);
        g.client = on_screen_client(dlg);
        const kestrel::rt::Array& pages =
            *s.folder->member(kestrel::TFolderEx::k_aDialogs).array_ptr();
        g.page = on_screen_client(kestrel::hwnd_of(pages[0]));
        g.tab2 = kestrel::test::tab_on_screen(*s.folder, 2);
        s.folder->SetOption({Value(2)});
        t::pump();
        g.tab1 = kestrel::test::tab_on_screen(*s.folder, 1);
        g.change_dialog = centre(child_with_text(dlg, "Change Brush Dialog"));
        g.change_page = centre(child_with_text(dlg, "Change Brush Selected Folder"));
        t::shutdown();
    }
    kestrel::reset_framework();
    kestrel::rt::collect();
    SetCurrentDirectoryA(back.c_str());
    return g;
}

std::shared_ptr<kestrel::gdi::Surface> read_bmp(const char* relative) {
    std::ifstream in(fs::path(KESTREL_SAMPLES_DIR) / ".." / "bitmaps" / relative, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    return kestrel::gdi::decode_bmp(bytes.data(), bytes.size());
}

class FolderBrushEndToEnd : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (const char* why = kestrel::test::why_no_x())
            GTEST_SKIP() << why;
        g_ = sample_geometry();
        beach_ = read_bmp("backgrnd/beach.bmp");
        back_ = read_bmp("backgrnd/back.bmp");
        rings_ = read_bmp("backgrnd/rings.bmp");
        ASSERT_TRUE(beach_ && back_ && rings_);
        std::ifstream in(kestrel::test::test_data("samples/folder_brush.png"), std::ios::binary);
        first_screen_ = kestrel::gdi::decode_png(
            std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), {}});
        ASSERT_TRUE(first_screen_);
    }
    void TearDown() override {
        if (pid_ > 0)
            kestrel::test::wait_program(pid_, 0);
        pid_ = -1;
    }

    // Starts the program and waits for its first screen.
    void start() {
        const std::string mode = GetParam();
        pid_ = kestrel::test::spawn_program(KESTREL_FOLDER_BRUSH_SAMPLE, KESTREL_SAMPLES_DIR,
                                            {"KESTREL_DISPLAY=" + mode, "KESTREL_SCREEN=800x600"},
                                            {"KESTREL_SNAPSHOT"});
        ASSERT_GT(pid_, 0);
        POINT origin{};
        ASSERT_TRUE(eventually(20000, [&] {
            return kestrel::test::screen_origin(mode, kTitle, origin);
        })) << "no host window";
        screen_.emplace(kScreen, origin);
        std::vector<std::uint32_t> want;
        for (int y = 0; y < first_screen_->height(); ++y)
            for (int x = 0; x < first_screen_->width(); ++x)
                want.push_back(first_screen_->pixel(x, y) & 0xffffff);
        const RECT dialog{g_.dialog.left, g_.dialog.top, g_.dialog.left + first_screen_->width(),
                          g_.dialog.top + first_screen_->height()};
        EXPECT_TRUE(eventually(20000, [&] {
            return screen_->grab() && screen_->differences(dialog, want) == 0;
        })) << "the first screen is not the committed picture";
        shot("first-screen");
    }

    // The screen after a step, for looking at when KESTREL_E2E_SHOTS names
    // a folder.
    void shot(const std::string& step) const {
        if (const char* dir = std::getenv("KESTREL_E2E_SHOTS"))
            screen_->save_png(std::string(dir) + "/folder-brush-" + GetParam() + "-" + step +
                              ".png");
    }

    // Whether most of a sampling of `r` (four in five: controls cover part
    // of a page) shows `picture` tiled from `origin` (r's corner unless
    // given), on the latest grab.
    bool shows(RECT r, const kestrel::gdi::Surface& picture,
               std::optional<POINT> from = std::nullopt) const {
        const POINT origin = from.value_or(POINT{r.left, r.top});
        int same = 0, seen = 0;
        for (LONG y = r.top + 2; y < r.bottom - 2; y += 5)
            for (LONG x = r.left + 2; x < r.right - 2; x += 7) {
                ++seen;
                same += screen_->pixel(POINT{x, y}) ==
                        (picture.pixel((x - origin.x) % picture.width(),
                                       (y - origin.y) % picture.height()) &
                         0xffffff);
            }
        return seen > 0 && same * 5 >= seen * 4;
    }
    bool soon_shows(RECT r, const kestrel::gdi::Surface& picture,
                    std::optional<POINT> from = std::nullopt) {
        return eventually(10000, [&] { return screen_->grab() && shows(r, picture, from); });
    }
    // Whether the dialog's client area below the buttons and right of the
    // folder, where only its brush shows, shows `picture`.
    bool dialog_shows(const kestrel::gdi::Surface& picture, bool wait = false) {
        const RECT open{g_.client.left + 300, g_.client.top + 100, g_.client.right - 10,
                        g_.client.bottom - 10};
        const POINT corner{g_.client.left, g_.client.top};
        return wait ? soon_shows(open, picture, corner) : shows(open, picture, corner);
    }

    // The open-file dialog is up once the screen differs from `before`
    // over the sample's dialog; then a name is typed and Enter pressed.
    void answer_file_dialog(const std::vector<std::uint32_t>& before, const std::string& key) {
        const RECT over{0, 0, g_.dialog.right, g_.dialog.bottom};
        ASSERT_TRUE(eventually(10000, [&] {
            return screen_->grab() && screen_->differences(over, before) > 1000;
        })) << "no file dialog";
        shot(key + "-file-dialog");
        if (key == "cancel") {
            screen_->key("Escape");
            return;
        }
        kestrel::test::shell_output(std::string("xdotool type --delay 20 '") + kRings + "'");
        screen_->key("Return");
    }
    std::vector<std::uint32_t> pixels(RECT r) const {
        std::vector<std::uint32_t> out;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                out.push_back(screen_->pixel(POINT{x, y}));
        return out;
    }
    std::vector<std::uint32_t> dialog_pixels() const {
        return pixels(RECT{0, 0, g_.dialog.right, g_.dialog.bottom});
    }
    void press_esc_to_end() {
        screen_->key("Escape");
        EXPECT_EQ(kestrel::test::wait_program(pid_, 20000), 0);
        pid_ = -1;
    }

    Geometry g_;
    std::shared_ptr<kestrel::gdi::Surface> beach_, back_, rings_, first_screen_;
    pid_t pid_ = -1;
    std::optional<XScreen> screen_;
};

TEST_P(FolderBrushEndToEnd, ByMouseTheSecondPageTakesTheRingsAndCancellingChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(start());
    XScreen& screen = *screen_;
    ASSERT_TRUE(shows(g_.page, *back_));

    screen.click(g_.tab2);
    EXPECT_TRUE(eventually(10000, [&] { return screen.grab() && !shows(g_.page, *back_); }))
        << "the second page did not show";
    shot("second-tab");

    screen.click(g_.change_page);
    ASSERT_NO_FATAL_FAILURE(answer_file_dialog(dialog_pixels(), "rings"));
    EXPECT_TRUE(soon_shows(g_.page, *rings_)) << "the second page has not the rings";
    EXPECT_TRUE(dialog_shows(*beach_));
    shot("second-page-rings");

    screen.click(g_.tab1);
    EXPECT_TRUE(soon_shows(g_.page, *back_)) << "the first page lost its picture";
    shot("first-tab");

    // Cancelling leaves the page's and the dialog's pictures. (The focus
    // moves to the button pressed, so the pixels of the controls change.)
    screen.click(g_.change_dialog);
    ASSERT_NO_FATAL_FAILURE(answer_file_dialog(dialog_pixels(), "cancel"));
    EXPECT_TRUE(eventually(10000, [&] {
        return screen.grab() && shows(g_.page, *back_) && dialog_shows(*beach_);
    })) << "cancelling the file dialog left a change";
    shot("cancelled");
    press_esc_to_end();
}

TEST_P(FolderBrushEndToEnd, ByKeyboardAloneTheDialogAndThePageTakeTheRings) {
    ASSERT_NO_FATAL_FAILURE(start());
    XScreen& screen = *screen_;
    // The first button has the focus: Space presses it.
    screen.key("space");
    ASSERT_NO_FATAL_FAILURE(answer_file_dialog(dialog_pixels(), "keys-dialog"));
    EXPECT_TRUE(dialog_shows(*rings_, true)) << "the dialog has not the rings";
    EXPECT_TRUE(soon_shows(g_.page, *back_));
    shot("keys-dialog-rings");

    // On round past the second button into the first page, to its radio
    // group; Down marks the second option.
    const RECT group{g_.page.left + 1, g_.page.top + 20, g_.page.left + 180, g_.page.top + 90};
    screen.key("Tab Tab Tab");
    ASSERT_TRUE(eventually(10000, [&] { return screen.grab(); }));
    const std::vector<std::uint32_t> before = pixels(group);
    screen.key("Down");
    EXPECT_TRUE(eventually(10000, [&] {
        return screen.grab() && screen.differences(group, before) > 0;
    })) << "Down changed nothing in the radio group";
    shot("keys-second-option");

    // Ctrl+Tab selects the second tab; Tab reaches the buttons, and the
    // second one gives that page the rings.
    screen.key("ctrl+Tab");
    EXPECT_TRUE(eventually(10000, [&] { return screen.grab() && !shows(g_.page, *back_); }))
        << "the second page did not show";
    shot("keys-second-tab");
    screen.key("Tab Tab space");
    ASSERT_NO_FATAL_FAILURE(answer_file_dialog(dialog_pixels(), "keys-second-page"));
    EXPECT_TRUE(soon_shows(g_.page, *rings_)) << "the second page has not the rings";
    shot("keys-second-page-rings");

    // Back into the folder with Tab, and Ctrl+Shift+Tab to the first tab,
    // whose page kept its picture.
    screen.key("Tab ctrl+shift+Tab");
    EXPECT_TRUE(soon_shows(g_.page, *back_)) << "the first page did not come back";
    shot("keys-first-tab");

    // From the first page's check box: past the radio group and the first
    // button to the second, which gives the first page the rings.
    screen.key("Tab Tab Tab space");
    ASSERT_NO_FATAL_FAILURE(answer_file_dialog(dialog_pixels(), "keys-page"));
    EXPECT_TRUE(soon_shows(g_.page, *rings_)) << "the first page has not the rings";
    shot("keys-page-rings");
    press_esc_to_end();
}

INSTANTIATE_TEST_SUITE_P(Modes, FolderBrushEndToEnd, ::testing::Values("sdl", "host"));

} // namespace
