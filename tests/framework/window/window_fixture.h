// The window tests' fixture: a fresh window system on a headless screen, the
// framework's state reset (reset_framework), and a folder of the test's own
// as current directory so that files a test writes are read back and
// removed.
#pragma once

#include "platform/user/testing.h"
#include "runtime/error.h"
#include "runtime/lib/keys.h"
#include "runtime/value.h"
#include "source/classes/brush.h"
#include "source/classes/font.h"
#include "source/classes/window.h"
#include "source/state.h"
#include "source/winapi/bitmap_state.h"
#include "source/winapi/dispatch.h"
#include "source/winapi/registry.h"
#include "source/winapi/resources.h"
#include "support/temp_folder.h"

#include <win32/windows.h>
#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace kestrel::window_test {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_dir_ = std::filesystem::current_path();
        dir_ = test::make_temp_folder("kestrel-fwwindow");
        std::filesystem::current_path(dir_);
        reset_tables();
    }
    void TearDown() override {
        // Windows first: their WM_DESTROY still reaches the objects.
        user::testing::shutdown();
        reset_tables();
        std::filesystem::current_path(previous_dir_);
        std::filesystem::remove_all(dir_);
    }

    // Runs queued messages (and paints) until nothing is left.
    static int pump() { return user::testing::pump(); }
    static COLORREF screen_pixel(int x, int y) { return user::testing::screen_pixel(x, y); }

    // A point of a window's client area in screen coordinates.
    static POINT client_to_screen(HWND h, int x, int y) {
        POINT p{x, y};
        ClientToScreen(h, &p);
        return p;
    }

private:
    static void reset_tables() {
        user::testing::reset();
        reset_framework();
    }

    std::filesystem::path previous_dir_;
    std::filesystem::path dir_;
};

} // namespace kestrel::window_test
