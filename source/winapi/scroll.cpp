// The scroll-bar natives: range, position and page of a window's own bars
// and of scroll-bar controls.
#include "source/winapi/scroll.h"

#include "runtime/function.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"

#include <win32/winbase.h>
#include <win32/winuser.h>
#include <win32/winuser_ctl.h>

namespace kestrel {

int set_scroll_range(HWND h, int bar, int min, int max, bool redraw) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL;
    si.nMin = min;
    si.nMax = max;
    si.nPage = 1;
    return SetScrollInfo(h, bar, &si, redraw ? TRUE : FALSE);
}

int set_scroll_pos(HWND h, int bar, int pos, bool redraw) {
    return SetScrollPos(h, bar, pos, redraw ? TRUE : FALSE);
}

int get_scroll_pos(HWND h, int bar) {
    return GetScrollPos(h, bar);
}

rt::Value get_scroll_range(HWND h, int bar) {
    int min = 0;
    int max = 0;
    GetScrollRange(h, bar, &min, &max);
    return rt::Value::array({int_value(min), int_value(max)});
}

bool set_scroll_page(HWND h, int bar, int page, bool redraw) {
    using SetScrollInfoFn = int(WINAPI*)(HWND, int, LPCSCROLLINFO, BOOL);
    const HMODULE user = LoadLibraryA("USER32.DLL");
    if (!user)
        return false;
    const auto set_info = reinterpret_cast<SetScrollInfoFn>(
        reinterpret_cast<void*>(GetProcAddress(user, "SetScrollInfo")));
    bool done = false;
    if (set_info) {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_PAGE | SIF_DISABLENOSCROLL;
        si.nPage = static_cast<UINT>(page);
        done = set_info(h, bar, &si, redraw ? TRUE : FALSE) != 0;
    }
    FreeLibrary(user);
    return done;
}

namespace {

rt::Value SETSCROLLRANGE(rt::Args a) {
    return int_value(set_scroll_range(value_handle<HWND>(a[0]), int_arg(a[1]), int_arg(a[2]),
                                      int_arg(a[3]), logical_arg(a[4], false)));
}
rt::Value SETSCROLLPOS(rt::Args a) {
    return int_value(set_scroll_pos(value_handle<HWND>(a[0]), int_arg(a[1]), int_arg(a[2]),
                                    logical_arg(a[3], false)));
}
rt::Value GETSCROLLPOS(rt::Args a) {
    return int_value(get_scroll_pos(value_handle<HWND>(a[0]), int_arg(a[1])));
}
rt::Value GETSCROLLRANGE(rt::Args a) {
    return get_scroll_range(value_handle<HWND>(a[0]), int_arg(a[1]));
}
rt::Value SETSCROLLINFO(rt::Args a) {
    return rt::Value(set_scroll_page(value_handle<HWND>(a[0]), int_arg(a[1]), int_arg(a[2]),
                                     logical_arg(a[3], false)));
}

const rt::FunctionRegistrar reg_range("SETSCROLLRANGE", &SETSCROLLRANGE);
const rt::FunctionRegistrar reg_pos("SETSCROLLPOS", &SETSCROLLPOS);
const rt::FunctionRegistrar reg_get_pos("GETSCROLLPOS", &GETSCROLLPOS);
const rt::FunctionRegistrar reg_get_range("GETSCROLLRANGE", &GETSCROLLRANGE);
const rt::FunctionRegistrar reg_info("SETSCROLLINFO", &SETSCROLLINFO);

} // namespace
} // namespace kestrel
