// A fresh window system and fresh services per test, and a window that
// writes down what it is sent.
#pragma once

#include "platform/user/services/seam.h"
#include "platform/user/testing.h"

#include <win32/shellapi.h>
#include <win32/winbase.h>
#include <win32/wingdi.h>
#include <win32/winuser.h>
#include <win32/winuser_dlg.h>

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace kestrel::user::test {

struct Heard {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    static std::vector<Heard>& heard();
    // Runs inside the window procedure before the message is written down.
    static void on_message(std::function<void(HWND, UINT, WPARAM, LPARAM)> f);
    // A visible top-level window with a white client area, painted.
    static HWND window(RECT r = {10, 10, 210, 160}, DWORD exstyle = 0);
    static std::vector<Heard> of(UINT msg);
};

} // namespace kestrel::user::test
