// Windows for the geometry, painting and lifetime tests, made the way the
// constructor makes them but without it: a window of a class whose
// background is the window colour, and a TWindow object holding it, linked
// into the registry so that its messages reach the object's methods.
#pragma once

#include "window_fixture.h"

#include "runtime/object.h"
#include "source/classes/window.h"
#include "source/winapi/handles.h"
#include "source/winapi/registry.h"

#include <win32/windows.h>
#include <win32/winuser.h>

namespace kestrel::window_test {

inline constexpr const char* kTestClass = "KSPAINTWND";

// A class of the program with DefWindowProc and the window brush.
inline void register_class(const char* name = kTestClass) {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

// The object for a window: hWnd set, rectangle read back, linked.
inline rt::Ref<TWindow> adopt_window(HWND h, const rt::Value& parent = {}) {
    rt::Ref<TWindow> w(rt::object_cast<TWindow>(rt::Value(TWindow::klass().instantiate())));
    w->member(TWindow::k_hWnd) = handle_value(h);
    w->member(TWindow::k_oWnd) = parent;
    w->CoorsUpdate({});
    link_window(*w);
    return w;
}

struct Placement {
    int x, y, width, height;
};

inline HWND create_window(const Placement& at, DWORD style, HWND parent = nullptr,
                          const char* cls = kTestClass) {
    register_class(cls);
    return CreateWindowExA(0, cls, "", style, at.x, at.y, at.width, at.height, parent, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

// A shown top-level window with a sizing frame and a caption.
inline rt::Ref<TWindow> top_window(const Placement& at) {
    const HWND h = create_window(at, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE);
    return adopt_window(h);
}

// A shown child window of `parent`.
inline rt::Ref<TWindow> child_window(TWindow& parent, const Placement& at,
                                     const char* cls = kTestClass) {
    const HWND h = create_window(at, WS_CHILD | WS_VISIBLE, parent.hwnd(), cls);
    return adopt_window(h, parent.self_value());
}

inline RECT screen_rect(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
}

} // namespace kestrel::window_test
