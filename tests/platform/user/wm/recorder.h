// A window procedure that writes down what it is sent, for comparing
// message sequences with the documented ones.
#pragma once

#include "platform/user/testing.h"

#include <win32/winuser.h>

#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <set>
#include <vector>

namespace kestrel::user::test {

struct Sent {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};

std::vector<Sent>& sent_log();
void clear_log();

// Per-window reactions a test can install: answer a message itself (return
// true and set the result) instead of passing it to DefWindowProc.
using Hook = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)>;
void set_hook(Hook hook);

LRESULT CALLBACK record_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// Registers "Rec" (and friends) with record_proc; answers the class name.
const char16_t* recorder_class(UINT style = 0, HBRUSH background = nullptr);

HWND make_window(DWORD style, RECT r, HWND parent = nullptr, DWORD exstyle = 0,
                 UINT class_style = 0, INT_PTR id = 0);

// The messages of `hwnd` (or of every window) among `interesting`, in order.
std::vector<UINT> messages(std::initializer_list<UINT> interesting, HWND hwnd = nullptr);
std::vector<UINT> messages_of(HWND hwnd, const std::set<UINT>& skip = {});
std::vector<std::pair<HWND, UINT>> sequence(std::initializer_list<UINT> interesting);

// A fixture that starts every test on a fresh window system.
class UserTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace kestrel::user::test
