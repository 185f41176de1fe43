// Monitors: the screen is the one monitor, the primary, its work area the
// screen less the task bar's room (SPI_GETWORKAREA).
#include "platform/user/sysparams.h"
#include "platform/user/wm.h"

#include <win32/winerror.h>

#include <algorithm>
#include <iterator>
#include <string_view>
#include <type_traits>

using namespace kestrel;
using namespace kestrel::user;

namespace {

HMONITOR the_monitor() {
    return kernel::to_handle<HMONITOR>(kernel::make_handle(kernel::HandleKind::Monitor, 0, 0));
}

bool overlaps(const RECT& r) {
    return !rect_empty(intersect(r, screen_bounds()));
}

// The monitor by the flags when a place is on no monitor.
HMONITOR fallback(DWORD flags) {
    return (flags & (MONITOR_DEFAULTTOPRIMARY | MONITOR_DEFAULTTONEAREST)) ? the_monitor()
                                                                           : nullptr;
}

template <class Char>
BOOL monitor_info(const char* api, HMONITOR m, LPMONITORINFO info) {
    if (!kernel::gui_thread_check(api))
        return FALSE;
    if (m != the_monitor()) {
        SetLastError(ERROR_INVALID_MONITOR_HANDLE);
        return FALSE;
    }
    using InfoEx = std::conditional_t<sizeof(Char) == 1, MONITORINFOEXA, MONITORINFOEXW>;
    if (!info || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(InfoEx))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->rcMonitor = screen_bounds();
    info->rcWork = work_area();
    info->dwFlags = MONITORINFOF_PRIMARY;
    if (info->cbSize == sizeof(InfoEx)) {
        constexpr std::string_view kDevice = "\\\\.\\DISPLAY1";
        auto* ex = reinterpret_cast<InfoEx*>(info);
        std::fill(std::begin(ex->szDevice), std::end(ex->szDevice), Char{0});
        std::copy(kDevice.begin(), kDevice.end(), ex->szDevice);
    }
    return TRUE;
}

} // namespace

HMONITOR WINAPI MonitorFromPoint(POINT pt, DWORD flags) {
    if (!kernel::gui_thread_check("MonitorFromPoint"))
        return nullptr;
    RECT s = screen_bounds();
    bool inside = pt.x >= s.left && pt.x < s.right && pt.y >= s.top && pt.y < s.bottom;
    return inside ? the_monitor() : fallback(flags);
}

HMONITOR WINAPI MonitorFromRect(LPCRECT r, DWORD flags) {
    if (!kernel::gui_thread_check("MonitorFromRect"))
        return nullptr;
    if (!r) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return overlaps(*r) ? the_monitor() : fallback(flags);
}

HMONITOR WINAPI MonitorFromWindow(HWND h, DWORD flags) {
    if (!kernel::gui_thread_check("MonitorFromWindow"))
        return nullptr;
    Window* w = checked_window(h);
    if (!w)
        return fallback(flags);
    // A minimised window is where it will be restored.
    RECT r = (w->style & WS_MINIMIZE) && is_top_level(*w) ? w->normal : window_rect_screen(*w);
    return overlaps(r) ? the_monitor() : fallback(flags);
}

BOOL WINAPI GetMonitorInfoA(HMONITOR m, LPMONITORINFO info) {
    return monitor_info<char>("GetMonitorInfoA", m, info);
}

BOOL WINAPI GetMonitorInfoW(HMONITOR m, LPMONITORINFO info) {
    return monitor_info<WCHAR>("GetMonitorInfoW", m, info);
}

// The one monitor, if it meets the clip (and, with a DC, the DC's visible
// part); the rectangle handed to the callback is in the DC's coordinates.
BOOL WINAPI EnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC proc, LPARAM data) {
    if (!kernel::gui_thread_check("EnumDisplayMonitors"))
        return FALSE;
    if (!proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECT area = screen_bounds();
    if (dc) {
        RECT box{};
        if (GetClipBox(dc, &box) == ERROR)
            return FALSE;
        // A window's DC counts from its client area; any other from the
        // screen's corner.
        if (HWND w = WindowFromDC(dc)) {
            POINT org{0, 0};
            ClientToScreen(w, &org);
            offset_rect(area, -org.x, -org.y);
        }
        area = intersect(area, box);
    }
    if (clip)
        area = intersect(area, *clip);
    if (rect_empty(area))
        return TRUE;
    proc(the_monitor(), dc, &area, data);
    return TRUE;
}
