// The dialog tests' fixture: the window fixture, a button class for
// describing real BUTTON controls in a dialog, and a watchdog that ends a
// modal dialog a test failed to end, so a wrong path fails instead of
// hanging.
#pragma once

#include "framework/window/window_fixture.h"

#include "runtime/collector.h"
#include "runtime/function.h"
#include "source/classes/button.h"
#include "source/classes/control.h"
#include "source/classes/dialog.h"
#include "source/winapi/handles.h"
#include "source/winapi/registry.h"

#include <win32/winuser_ctl.h>
#include <win32/winuser_dlg.h>

#include <string>

namespace kestrel::dialog_test {

using rt::Args;
using rt::Captures;
using rt::Value;

// A control of the Win32 class BUTTON, kind of TButton (the cancel buttons
// a control's validation lets pass) that otherwise acts as a plain control,
// whatever its button style. Click evaluates Cargo (a block) with the
// control, then does what every control does.
inline rt::Class& test_button_class() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TTestButton", &TButton::klass());
#define KESTREL_AS_CONTROL(Name)                                                                   \
    c.add_method(#Name, [](rt::Object& self, Args a) {                                             \
        return static_cast<TControl&>(self).TControl::Name(a);                                     \
    });
        KESTREL_AS_CONTROL(GotFocus)
        KESTREL_AS_CONTROL(LostFocus)
        KESTREL_AS_CONTROL(KeyDown)
        KESTREL_AS_CONTROL(LButtonUp)
        KESTREL_AS_CONTROL(MouseMove)
        KESTREL_AS_CONTROL(Colors)
        KESTREL_AS_CONTROL(Initiate)
#undef KESTREL_AS_CONTROL
        c.add_method("cToChar", [](rt::Object& self, Args) {
            return static_cast<TControl&>(self).TControl::cToChar({Value("BUTTON")});
        });
        c.add_method("Click", [](rt::Object& self, Args a) {
            auto& control = static_cast<TControl&>(self);
            if (const Value cargo = control.member(TWindow::k_Cargo); cargo.is_block())
                cargo.eval({control.self_value()});
            return control.TControl::Click(a);
        });
        return c;
    }();
    return c;
}

// The code of a modal dialog's watchdog: 99 ends whatever dialog is up.
inline constexpr int kWatchdogResult = 99;

class DialogTest : public window_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        rt::collect();
        watchdog_ = SetTimer(nullptr, 0, 20000, &watchdog);
    }
    void TearDown() override {
        KillTimer(nullptr, watchdog_);
        WindowTest::TearDown();
        // Dialogs that never had a window still hold their controls, which
        // name them: a cycle the collector takes.
        rt::collect();
    }

    static rt::Ref<TDialog> pixel_dialog(int top, int left, int bottom, int right,
                                         const char* caption = "Test") {
        return TDialog::make({Value(top), Value(left), Value(bottom), Value(right), Value(caption),
                              Value(), Value(), Value(), Value(), Value(), Value(), Value(),
                              Value(), Value(true)});
    }

    // A BUTTON control described in the dialog at its pixel rectangle
    // (relative to the dialog's client area).
    static Value button(TDialog& dlg, RECT px, const char* caption, DWORD style,
                        const Value& id = Value()) {
        Value b(test_button_class().instantiate());
        auto& c = *rt::object_cast<TControl>(b);
        c.member(TWindow::k_nTop) = Value(static_cast<int>(px.top));
        c.member(TWindow::k_nLeft) = Value(static_cast<int>(px.left));
        c.member(TWindow::k_nBottom) = Value(static_cast<int>(px.bottom - 1));
        c.member(TWindow::k_nRight) = Value(static_cast<int>(px.right - 1));
        c.member(TWindow::k_cCaption) = Value(caption);
        c.member(TWindow::k_nStyle) =
            Value::integer(std::int64_t{WS_CHILD | WS_VISIBLE | WS_TABSTOP} | style);
        c.member(TWindow::k_nId) = id;
        c.member(TWindow::k_oWnd) = dlg.self_value();
        rt::send(dlg.self_value(), "DefControl", {b});
        return b;
    }

    // Activate with the dialog's own bValid, bInit and bWhen (Activate
    // stores what it is given), modal unless told.
    static void run(TDialog& dlg, const Value& modal = Value()) {
        const Value none;
        rt::send(dlg.self_value(), "Activate",
                 {none, none, none, none, dlg.member(TWindow::k_bValid), modal,
                  dlg.member(TWindow::k_bInit), none, dlg.member(TWindow::k_bWhen)});
    }

    // A modeless dialog with its controls up, pumped until idle.
    static void show_modeless(TDialog& dlg) {
        rt::send(dlg.self_value(), "Activate",
                 {Value(), Value(), Value(), Value(), Value(), Value(false)});
        user::testing::pump();
    }

    static HWND hwnd_of(const Value& w) { return value_handle<HWND>(rt::send(w, "hWnd")); }

    // Runs queued messages as the framework's loops do: keys reach the
    // modeless dialogs' IsDialogMessage (Tab, mnemonics) first.
    static void pump_through_dialogs() {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (dialog_message(m))
                continue;
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }

    // Presses and releases a key, with Shift held when asked.
    static void press(UINT vk, bool shift = false) {
        if (shift)
            user::testing::key(VK_SHIFT, true);
        user::testing::key(vk, true);
        user::testing::key(vk, false);
        if (shift)
            user::testing::key(VK_SHIFT, false);
    }

    // Clicks the middle of a window.
    static void click_on(HWND h) {
        RECT r{};
        GetWindowRect(h, &r);
        user::testing::click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }

private:
    static void CALLBACK watchdog(HWND, UINT, UINT_PTR, DWORD) {
        if (HWND active = GetActiveWindow())
            EndDialog(active, kWatchdogResult);
    }
    UINT_PTR watchdog_ = 0;
};

} // namespace kestrel::dialog_test
