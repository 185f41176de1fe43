// The folder-and-brush sample run in this process on the headless screen,
// from samples/, with a scripted user: its first screen against the
// committed picture, and the brush changes through the folder, the buttons
// and the open-file dialog, typed and clicked as a user does. After the
// dialog ends no GDI object and no runtime object is left.
#include "folder_brush.h"

#include "platform/gdi/dib.h"
#include "platform/user/testing.h"
#include "runtime/collector.h"
#include "source/classes/folderex.h"
#include "source/winapi/kit.h"
#include "source/winapi/resources.h"
#include "support/expected_picture.h"
#include "support/folder_tabs.h"
#include "support/keys.h"
#include "support/spawn_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace t = kestrel::user::testing;
namespace fs = std::filesystem;
using kestrel::TFolderEx;
using kestrel::rt::Value;

// The user's steps, one each time the program has nothing left to do: a
// timer on the test clock, which runs in whichever modal loop is current.
// Once the steps run out Esc is pressed until the program ends.
class ScriptedUser {
public:
    using Step = std::function<void()>;

    explicit ScriptedUser(std::vector<Step> steps) : steps_(std::move(steps)) {
        current() = this;
        timer_ = SetTimer(nullptr, 0, kTick, &tick);
    }
    ~ScriptedUser() {
        KillTimer(nullptr, timer_);
        current() = nullptr;
    }
    bool done() const { return next_ >= steps_.size(); }

private:
    static constexpr UINT kTick = 100;
    static ScriptedUser*& current() {
        static ScriptedUser* user = nullptr;
        return user;
    }
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        ScriptedUser* u = current();
        if (!u)
            return;
        if (u->next_ < u->steps_.size()) {
            u->steps_[u->next_++]();
            return;
        }
        ADD_FAILURE() << "the script ran out while the program was still running";
        if (++u->escapes_ < 20)
            kestrel::test::press_key(VK_ESCAPE);
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    UINT_PTR timer_ = 0;
    int escapes_ = 0;
};

using kestrel::test::press_key;

void type(const std::string& s) {
    EXPECT_TRUE(kestrel::test::type_text(std::u16string(s.begin(), s.end())));
}

void click_window(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    t::click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// A relative name typed into the file dialog's name field, and Enter.
std::function<void()> enter_file(const std::string& name) {
    return [name] {
        type(name);
        press_key(VK_RETURN);
    };
}

std::string caption_of(HWND h) {
    char buf[256];
    return std::string(buf, static_cast<std::size_t>(GetWindowTextA(h, buf, sizeof buf)));
}

// The dialog's child window whose text is `caption`.
HWND child_with_text(HWND parent, const std::string& caption) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (caption_of(c) == caption)
            return c;
    return nullptr;
}

std::shared_ptr<kestrel::gdi::Surface> read_bmp(const char* relative) {
    std::ifstream in(fs::path(KESTREL_BITMAPS_DIR) / relative, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    return kestrel::gdi::decode_bmp(bytes.data(), bytes.size());
}

// How many of a sampling of the window's client pixels show `picture`
// tiled from the client area's corner, out of how many were looked at.
std::pair<int, int> tiled_matches(HWND h, const kestrel::gdi::Surface& picture) {
    RECT r;
    GetClientRect(h, &r);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    int same = 0, seen = 0;
    for (int y = 2; y < r.bottom - 2; y += 5)
        for (int x = 2; x < r.right - 2; x += 7) {
            const COLORREF got = t::screen_pixel(origin.x + x, origin.y + y);
            const std::uint32_t want = picture.pixel(x % picture.width(), y % picture.height());
            ++seen;
            same += got == RGB((want >> 16) & 0xff, (want >> 8) & 0xff, want & 0xff);
        }
    return {same, seen};
}

// Four in five: the page's controls cover part of it with their texts,
// marks and frames (about one sample in seven on the first page); a window
// showing another picture matches almost none.
bool shows(HWND h, const kestrel::gdi::Surface& picture) {
    const auto [same, seen] = tiled_matches(h, picture);
    return seen > 0 && same * 5 >= seen * 4;
}

class FolderBrushSample : public ::testing::Test {
protected:
    void SetUp() override {
        t::reset({800, 600});
        kestrel::reset_framework();
        char buf[1024];
        cwd_.assign(buf, GetCurrentDirectoryA(sizeof buf, buf));
        ASSERT_TRUE(SetCurrentDirectoryA(KESTREL_SAMPLES_DIR));
        previous_block_ = kestrel::rt::set_error_block(kestrel::block([this](const Value&) {
            ++errors_;
            return Value(false);
        }));
    }
    void TearDown() override {
        kestrel::rt::set_error_block(previous_block_);
        SetCurrentDirectoryA(cwd_.c_str());
        t::shutdown();
        kestrel::reset_framework();
    }

    // Runs the program's dialog to its end under the script.
    void run(std::vector<ScriptedUser::Step> steps) {
        ScriptedUser user(std::move(steps));
        folder_brush::build(sample_);
        folder_brush::run(sample_);
        EXPECT_TRUE(user.done());
    }

    HWND dialog() const { return sample_.dialog->hwnd(); }
    Value page(int i) const {
        return sample_.folder->member(TFolderEx::k_aDialogs).array_ptr()->at1(i);
    }
    HWND page_hwnd(int i) const { return kestrel::hwnd_of(page(i)); }
    int option() const {
        return static_cast<int>(sample_.folder->member(TFolderEx::k_nOption).as_int());
    }
    POINT tab_on_screen(int i) const { return kestrel::test::tab_on_screen(*sample_.folder, i); }
    Value brush_of(const Value& window) const { return kestrel::rt::send(window, "oBrush"); }
    // Every window of the program: the dialog, its controls, the pages and
    // theirs.
    std::vector<Value> windows() const {
        std::vector<Value> out{Value(sample_.dialog)};
        auto add_controls = [&out](const Value& parent) {
            if (const kestrel::rt::Array* list = kestrel::rt::send(parent, "aControls").array_ptr())
                out.insert(out.end(), list->begin(), list->end());
        };
        add_controls(out[0]);
        for (const Value& p : *sample_.folder->member(TFolderEx::k_aDialogs).array_ptr()) {
            out.push_back(p);
            add_controls(p);
        }
        return out;
    }
    // Each brush a window holds is alive and counts at least one use per
    // holder.
    void expect_brushes_held() const {
        std::vector<std::pair<Value, int>> held;
        for (const Value& w : windows()) {
            const Value b = brush_of(w);
            if (!b.is_object())
                continue;
            auto it = std::find_if(held.begin(), held.end(),
                                   [&b](const auto& h) { return h.first.same(b); });
            if (it == held.end())
                held.emplace_back(b, 1);
            else
                ++it->second;
        }
        for (const auto& [brush, holders] : held) {
            const Value file = kestrel::rt::send(brush, "cBmpFile");
            EXPECT_NE(GetObjectType(kestrel::brush_handle(brush)), 0u) << file.str();
            EXPECT_GE(kestrel::rt::send(brush, "nCount").as_int(), holders) << file.str();
        }
    }
    void settle() const {
        RedrawWindow(dialog(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }

    // Lets the program go and checks that nothing of it is left.
    void expect_nothing_left() {
        sample_ = {};
        kestrel::rt::collect();
        EXPECT_TRUE(kestrel::resource_state().entries.empty())
            << kestrel::resource_state().entries.size() << " GDI objects left, the first a "
            << kestrel::resource_state().entries.front().kind;
        // No object of any class: the dialog, the folder, its pages, the
        // controls, the brushes and the blocks that named them are gone.
        for (std::uint32_t h = 1; h <= kestrel::rt::Class::class_count(); ++h)
            if (const kestrel::rt::Class* cls = kestrel::rt::Class::by_handle(h)) {
                EXPECT_EQ(kestrel::rt::live_instances(*cls), 0u) << cls->name();
            }
    }

    folder_brush::Sample sample_;
    int errors_ = 0;

private:
    std::string cwd_;
    Value previous_block_;
};

TEST_F(FolderBrushSample, FirstScreenMatchesThePicture) {
    run({[&] {
        settle();
        kestrel::test::expect_picture(dialog(), "samples/folder_brush.png");
        // At the screen's corner, spanning 600 x 400 pixels; the template's
        // dialog units round the client area up by at most one unit.
        RECT r;
        GetWindowRect(dialog(), &r);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
        GetClientRect(dialog(), &r);
        EXPECT_GE(r.right, 600);
        EXPECT_LT(r.right, 600 + LOWORD(GetDialogBaseUnits()) / 4 + 1);
        EXPECT_GE(r.bottom, 400);
        EXPECT_LT(r.bottom, 400 + HIWORD(GetDialogBaseUnits()) / 8 + 1);
        press_key(VK_ESCAPE);
    }});
    EXPECT_EQ(errors_, 0);
    expect_nothing_left();
}

TEST_F(FolderBrushSample, BrushesChangeThroughTheFolderTheButtonsAndTheFileDialog) {
    const auto beach = read_bmp("backgrnd/beach.bmp");
    const auto back = read_bmp("backgrnd/back.bmp");
    const auto rings = read_bmp("backgrnd/rings.bmp");
    ASSERT_TRUE(beach && back && rings);
    Value dialog_brush, first_page_brush;
    kestrel::rt::Ref<kestrel::TBrush> other_holder;
    std::string file_dialog;
    run({
        [&] {
            settle();
            EXPECT_TRUE(shows(page_hwnd(1), *back));
            dialog_brush = brush_of(Value(sample_.dialog));
            first_page_brush = brush_of(page(1));
            t::click(tab_on_screen(2));
        },
        [&] {
            EXPECT_EQ(option(), 2);
            EXPECT_TRUE(IsWindowVisible(page_hwnd(2)));
            EXPECT_FALSE(shows(page_hwnd(2), *rings));
            click_window(child_with_text(dialog(), "Change Brush Selected Folder"));
        },
        [&] {
            // The open-file dialog is in front.
            file_dialog = caption_of(GetActiveWindow());
            enter_file("..\\bitmaps\\backgrnd\\rings.bmp")();
        },
        [&] {
            settle();
            EXPECT_TRUE(shows(page_hwnd(2), *rings));
            EXPECT_TRUE(brush_of(page(1)).same(first_page_brush));
            EXPECT_TRUE(brush_of(Value(sample_.dialog)).same(dialog_brush));
            t::click(tab_on_screen(1));
        },
        [&] {
            settle();
            EXPECT_EQ(option(), 1);
            EXPECT_TRUE(shows(page_hwnd(1), *back));
            click_window(child_with_text(dialog(), "Change Brush Dialog"));
        },
        [&] {
            EXPECT_EQ(caption_of(GetActiveWindow()), "Select Bitmap");
            press_key(VK_ESCAPE);
        },
        [&] {
            settle();
            EXPECT_TRUE(brush_of(Value(sample_.dialog)).same(dialog_brush));
            EXPECT_TRUE(shows(page_hwnd(1), *back));
            // The first page and its controls take the rings too; the
            // brushes they held are given back once each, so a holder of
            // the same cached brush elsewhere keeps it.
            other_holder = kestrel::TBrush::make({.cBmpFile = "..\\bitmaps\\backgrnd\\back.bmp"});
            EXPECT_TRUE(Value(other_holder).same(first_page_brush));
            click_window(child_with_text(dialog(), "Change Brush Selected Folder"));
        },
        enter_file("..\\bitmaps\\backgrnd\\rings.bmp"),
        [&] {
            settle();
            EXPECT_TRUE(shows(page_hwnd(1), *rings));
            const Value rings_brush = brush_of(page(1));
            for (const Value& c : *kestrel::rt::send(page(1), "aControls").array_ptr())
                EXPECT_TRUE(brush_of(c).same(rings_brush)) << c.object_ptr()->class_name();
            expect_brushes_held();
            EXPECT_EQ(other_holder->get("nCount"), Value(1));
            EXPECT_NE(GetObjectType(kestrel::brush_handle(Value(other_holder))), 0u);
            other_holder->End({});
            press_key(VK_ESCAPE);
        },
    });
    EXPECT_EQ(file_dialog, "Select Bitmap");
    EXPECT_EQ(errors_, 0);
    dialog_brush = first_page_brush = Value();
    other_holder = {};
    expect_nothing_left();
}

// By keyboard alone: Tab wraps round from the buttons into the first page
// and on to its radio group at the checked button, where the arrows change
// the bound number; Ctrl+Tab selects the second tab and Tab reaches the
// button that gives it the rings; Ctrl+Shift+Tab comes back to the first.
TEST_F(FolderBrushSample, ByKeyboardAloneTheTabsAndTheRadioGroup) {
    using kestrel::test::press_keys;
    const auto back = read_bmp("backgrnd/back.bmp");
    const auto rings = read_bmp("backgrnd/rings.bmp");
    ASSERT_TRUE(back && rings);
    const auto focus_name = [] { return caption_of(GetFocus()); };
    run({
        [&] {
            EXPECT_EQ(focus_name(), "Change Brush Dialog");
            press_key(VK_TAB);
            press_key(VK_TAB);
        },
        [&] {
            EXPECT_EQ(focus_name(), "This a CheckBox sample");
            press_key(VK_TAB);
        },
        [&] {
            EXPECT_EQ(focus_name(), "Option 1");
            EXPECT_EQ(sample_.option, 1);
            press_key(VK_DOWN);
        },
        [&] {
            EXPECT_EQ(focus_name(), "Option 2");
            EXPECT_EQ(sample_.option, 2);
            press_keys({VK_CONTROL}, VK_TAB);
        },
        [&] {
            EXPECT_EQ(option(), 2);
            EXPECT_TRUE(IsWindowVisible(page_hwnd(2)));
            EXPECT_EQ(GetFocus(), page_hwnd(2)) << focus_name();
            press_key(VK_TAB);
        },
        [&] {
            EXPECT_EQ(focus_name(), "Change Brush Dialog");
            press_key(VK_TAB);
            press_key(VK_SPACE);
        },
        enter_file("..\\bitmaps\\backgrnd\\rings.bmp"),
        [&] {
            settle();
            EXPECT_TRUE(shows(page_hwnd(2), *rings));
            EXPECT_EQ(focus_name(), "Change Brush Selected Folder");
            press_key(VK_TAB);
        },
        [&] {
            EXPECT_EQ(GetFocus(), page_hwnd(2)) << focus_name();
            press_keys({VK_CONTROL, VK_SHIFT}, VK_TAB);
        },
        [&] {
            settle();
            EXPECT_EQ(option(), 1);
            EXPECT_TRUE(shows(page_hwnd(1), *back));
            EXPECT_EQ(sample_.option, 2);
            EXPECT_EQ(focus_name(), "This a CheckBox sample");
            press_key(VK_TAB);
        },
        [&] {
            EXPECT_EQ(focus_name(), "Option 2");
            press_key(VK_TAB);
        },
        [&] {
            EXPECT_EQ(focus_name(), "Change Brush Dialog");
            press_key(VK_ESCAPE);
        },
    });
    EXPECT_EQ(errors_, 0);
    expect_nothing_left();
}

// The program itself, run headless from samples/ as tools/run runs it: it
// leaves a PNG of the screen once it is idle, closes its dialog and ends
// with status 0. The dialog on that screen is the committed first screen.
TEST(FolderBrushProgram, HeadlessItLeavesAPictureOfTheDialogAndEnds) {
    std::string tmpl = (fs::temp_directory_path() / "folder-brush-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    const fs::path shot = fs::path(tmpl) / "screen.png";
    const pid_t pid =
        kestrel::test::spawn_program(KESTREL_FOLDER_BRUSH_SAMPLE, KESTREL_SAMPLES_DIR,
                                     {"KESTREL_DISPLAY=headless", "KESTREL_SCREEN=800x600",
                                      "KESTREL_SNAPSHOT=" + shot.string()});
    ASSERT_GT(pid, 0);
    const int status = kestrel::test::wait_program(pid, 60000);
    std::ifstream in(shot, std::ios::binary);
    const std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(in), {}};
    fs::remove_all(tmpl);
    EXPECT_EQ(status, 0);
    const auto screen = kestrel::gdi::decode_png(png);
    ASSERT_TRUE(screen) << "no snapshot";
    ASSERT_EQ(screen->width(), 800);
    const auto want = kestrel::gdi::decode_png([] {
        std::ifstream f(kestrel::test::test_data("samples/folder_brush.png"), std::ios::binary);
        return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(f), {}};
    }());
    ASSERT_TRUE(want);
    auto dialog = kestrel::gdi::Surface::create(want->width(), want->height(), 32);
    for (int y = 0; y < want->height(); ++y)
        for (int x = 0; x < want->width(); ++x)
            dialog->set_pixel(x, y, screen->pixel(x, y) | 0xff000000u);
    EXPECT_TRUE(kestrel::test::matches_picture(*dialog, "samples/folder_brush.png"));
}

} // namespace
