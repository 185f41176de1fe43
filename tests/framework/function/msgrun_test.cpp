// MsgRun and MsgWait: the window is up and painted while the action runs,
// with a caption only when there is a title, follows the action's changes
// of its text, and is gone when the action returns.
#include "framework/window/window_fixture.h"

#include "runtime/collector.h"
#include "runtime/error.h"
#include "runtime/function.h"
#include "source/classes/dialog.h"
#include "source/function/blocks.h"
#include "source/function/msgbox.h"
#include "source/winapi/dispatch.h"
#include "source/winapi/kit.h"

#include <win32/windows.h>
#include <win32/winuser.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrel::window_test {
namespace {

using rt::Value;

class MsgRunTest : public WindowTest {
protected:
    void TearDown() override {
        rt::collect();
        WindowTest::TearDown();
    }

    // What the action saw of its window.
    struct Seen {
        HWND window = nullptr;
        bool visible = false;
        LONG style = 0;
        int height = 0;             // of the client area
        std::vector<COLORREF> band; // the text's row of the client area
        std::vector<COLORREF> band_after_change;
        bool got_dialog = false;
    };

    static std::vector<COLORREF> text_band(HWND h) {
        std::vector<COLORREF> out;
        RECT client{};
        GetClientRect(h, &client);
        for (int y = 11; y < 24; ++y)
            for (int x = 0; x < client.right; ++x) {
                POINT p{x, y};
                ClientToScreen(h, &p);
                out.push_back(screen_pixel(p.x, p.y));
            }
        return out;
    }

    static Value watching(Seen& seen, const char* changed_text = nullptr) {
        return block([&seen, changed_text](const Value& dlg) {
            seen.got_dialog = rt::is_kind_of(dlg, "TDIALOG");
            seen.window = hwnd_of(dlg);
            seen.visible = IsWindowVisible(seen.window);
            seen.style = GetWindowLongA(seen.window, GWL_STYLE);
            RECT r{};
            GetClientRect(seen.window, &r);
            seen.height = r.bottom;
            seen.band = text_band(seen.window);
            if (changed_text) {
                dlg.object_ptr()->set("cMsg", Value(changed_text));
                rt::send(dlg, "Refresh");
                sys_refresh();
                seen.band_after_change = text_band(seen.window);
            }
        });
    }

    static bool has_ink(const std::vector<COLORREF>& band) {
        for (COLORREF c : band)
            if (c == RGB(0, 0, 0))
                return true;
        return false;
    }
};

TEST_F(MsgRunTest, ShowsItsTextWhileTheActionRunsAndClosesAfter) {
    Seen plain, titled;
    msg_run(Value("Copying the files"), Value(), watching(plain, "Nearly done"));
    msg_run(Value("Copying the files"), Value("Backup"), watching(titled));

    for (const Seen* s : {&plain, &titled}) {
        EXPECT_TRUE(s->got_dialog);
        EXPECT_TRUE(s->visible);
        EXPECT_TRUE(has_ink(s->band));
        EXPECT_FALSE(IsWindow(s->window));
    }
    EXPECT_NE(plain.band, plain.band_after_change);
    EXPECT_TRUE(has_ink(plain.band_after_change));
    // A caption only with a title, which gets one row of 15 pixels more
    // (give or take the rounding of dialog units).
    EXPECT_NE(plain.style & WS_CAPTION, WS_CAPTION);
    EXPECT_EQ(titled.style & WS_CAPTION, WS_CAPTION);
    EXPECT_NEAR(titled.height - plain.height, 15, 1);
}

// A BREAK out of the work goes to the error system and the window still
// closes.
TEST_F(MsgRunTest, ClosesWhenTheWorkBreaksOut) {
    HWND window = nullptr;
    const Value saved = rt::error_block();
    int reported = 0;
    rt::set_error_block(block([&reported](const Value&) {
        ++reported;
        return false;
    }));
    msg_run(Value("Working"), Value(), block([&window](const Value& dlg) {
                window = hwnd_of(dlg);
                rt::do_break(Value("out"));
            }));
    rt::set_error_block(saved);
    EXPECT_TRUE(window);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(reported, 1);
}

TEST_F(MsgRunTest, WaitingVersionsLastTheirSecondsOnTheTestClock) {
    struct Case {
        const char* name;
        std::vector<Value> args;
        ULONGLONG ms;
    };
    for (const Case& c : {Case{"MSGWAIT", {Value("Wait"), Value(), Value(2)}, 2000},
                          Case{"MSGWAIT", {}, 4000}, Case{"MSGRUN", {}, 1000}}) {
        SCOPED_TRACE(c.ms);
        const ULONGLONG before = GetTickCount64();
        rt::call_function(c.name, c.args);
        const ULONGLONG waited = GetTickCount64() - before;
        EXPECT_GE(waited, c.ms);
        EXPECT_LT(waited, c.ms + 200);
        EXPECT_FALSE(GetActiveWindow());
    }
}

} // namespace
} // namespace kestrel::window_test
