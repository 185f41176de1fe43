// The menu tests' fixture: a shown framework window, the pull-down calls by
// name, and Win32 read-backs of what a menu holds.
#pragma once

#include "tests/framework/window/events_support.h"

#include "runtime/function.h"
#include "source/classes/menu.h"
#include "source/classes/menuitem.h"
#include "source/winapi/kit.h"

#include <win32/winuser.h>
#include <win32/winuser_menu.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace kestrel::menu_test {

using rt::Value;

inline Value call(std::string_view name, std::initializer_list<Value> args = {}) {
    return rt::call_function(name, rt::Args(args));
}

// MenuAddItem( cPrompt, cMsg, lChecked, lActive, bAction ) and, when given,
// the accelerator (nVKState, nVirtKey) and bWhen.
inline Value add_item(const Value& prompt, const Value& action = {}, const Value& active = {},
                      const Value& vk_state = {}, const Value& vk = {}, const Value& when = {}) {
    return call("MENUADDITEM",
                {prompt, "msg", {}, active, action, {}, {}, {}, {}, vk_state, vk, {}, {}, when});
}

inline MENUITEMINFOA item_info(HMENU m, UINT pos) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_DATA | MIIM_ID | MIIM_SUBMENU;
    GetMenuItemInfoA(m, pos, TRUE, &info);
    return info;
}

inline HMENU handle_of(const Value& menu) {
    return value_handle<HMENU>(rt::send(menu, "hMenu"));
}

inline std::int64_t id_of(const Value& item) {
    return rt::send(item, "nId").as_int();
}

class MenuTest : public window_test::EventsWindowTest {
protected:
    void SetUp() override {
        EventsWindowTest::SetUp();
        ShowWindow(window_->hwnd(), SW_SHOW);
        SetForegroundWindow(window_->hwnd());
        SetFocus(window_->hwnd());
        pump();
    }
    void TearDown() override {
        idle_keys().clear();
        EventsWindowTest::TearDown();
    }
    Value wnd() { return window_->self_value(); }

    // Keys pressed one at a time, each when the menu loop waits for input
    // (WM_ENTERIDLE reaches the owner), through a subclass of the window's
    // procedure.
    void keys_when_idle(std::vector<UINT> keys) {
        idle_keys() = std::move(keys);
        HWND h = window_->hwnd();
        old_proc() = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&idle_proc)));
    }

private:
    static std::vector<UINT>& idle_keys() {
        static std::vector<UINT> keys;
        return keys;
    }
    static WNDPROC& old_proc() {
        static WNDPROC proc = nullptr;
        return proc;
    }
    static LRESULT CALLBACK idle_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_ENTERIDLE && !idle_keys().empty()) {
            const UINT vk = idle_keys().front();
            idle_keys().erase(idle_keys().begin());
            user::testing::key(vk, true);
            user::testing::key(vk, false);
        }
        return CallWindowProcA(old_proc(), h, msg, wp, lp);
    }
};

} // namespace kestrel::menu_test
