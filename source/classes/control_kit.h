// What the control classes share: numbers with a default, placing a
// control by cells or pixels, the parent they default to, making its window
// at once or describing it for a dialog, and what they tell the dialog
// manager.
#pragma once

#include "source/classes/control.h"
#include "source/winapi/kit.h"
#include "source/winapi/registry.h"

#include <win32/winuser.h>

#include <cstdint>
#include <functional>

namespace kestrel::control_kit {

// A number argument, or `fallback` for anything else.
inline rt::Value number_or(const rt::Value& v, std::int64_t fallback) {
    return v.is_number() ? v : int_value(fallback);
}

// A coordinate or size argument held within an int, or `fallback` for
// anything else: what a control works out from it in 64 bits never
// overflows.
inline std::int64_t coord_or(const rt::Value& v, std::int64_t fallback) {
    return v.is_number() ? coord_arg(v) : fallback;
}

// The window a control belongs to: the one given, else the default window.
inline rt::Value parent_or_default(const rt::Value& wnd) {
    return wnd.is_nil() ? registry_state().default_window : wnd;
}

// No caption, and the rectangle of a control at (row, col) in cells of
// 14 x 8 pixels, or in pixels with `pixel`.
inline void place(TControl& c, const rt::Value& row, const rt::Value& col, std::int64_t width,
                  std::int64_t height, bool pixel) {
    c.member(TWindow::k_cCaption) = rt::Value("");
    const std::int64_t top = coord_or(row, 0) * (pixel ? 1 : 14);
    const std::int64_t left = coord_or(col, 0) * (pixel ? 1 : 8);
    c.member(TWindow::k_nTop) = int_value(top);
    c.member(TWindow::k_nLeft) = int_value(left);
    c.member(TWindow::k_nBottom) = int_value(top + height - 1);
    c.member(TWindow::k_nRight) = int_value(left + width - 1);
}

// In a parent that has its window: Create( win32_class ), `fill`, and the
// parent's AddControl; otherwise the parent's DefControl, the window
// coming with the dialog. CheckDots in design mode.
inline void create_or_describe(TControl& c, const rt::Value& wnd, const char* win32_class,
                               bool design, const std::function<void()>& fill) {
    static const rt::Symbol kCreate = rt::intern("Create");
    static const rt::Symbol kCheckDots = rt::intern("CheckDots");
    if (hwnd_of(wnd)) {
        rt::send(c, kCreate, {rt::Value(win32_class)});
        fill();
        rt::send(wnd, "AddControl", {c.self_value()});
    } else {
        send_if_answered(wnd, "DefControl", {c.self_value()});
    }
    if (design)
        rt::send(c, kCheckDots);
}

// The code a control gives the dialog manager for `key` (WM_GETDLGCODE):
// its own answer when that is a number, else its Win32 class's.
inline LRESULT dialog_code(const TControl& c, const rt::Value& own, std::int64_t key) {
    if (own.is_number())
        return static_cast<LRESULT>(own.as_int());
    const auto old = reinterpret_cast<WNDPROC>(c.member(TWindow::k_nOldProc).as_int());
    return old ? CallWindowProcA(old, c.hwnd(), WM_GETDLGCODE, static_cast<WPARAM>(key), 0) : 0;
}

// A control that keeps its own mouse handling: what TControl:MouseMove
// answered in design mode, NIL otherwise.
inline rt::Value design_mode_answer(const TControl& c, rt::Value answer) {
    if (!logical_arg(c.member(TControl::k_lDrag), false))
        return {};
    return answer;
}

} // namespace kestrel::control_kit
