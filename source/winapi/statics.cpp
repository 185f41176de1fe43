// FIXSAYS and the procedure that paints a static's text transparently.
#include "source/winapi/statics.h"

#include "source/winapi/create.h"
#include "source/winapi/handles.h"

#include "runtime/error.h"
#include "runtime/function.h"

#include <win32/windows.h>

#include <string>

namespace kestrel {

namespace {

constexpr char kOldProc[] = "__KSTRANS";

bool is_text_static(HWND h) {
    if (window_class(h) != "STATIC")
        return false;
    switch (static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)) & SS_TYPEMASK) {
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT:
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP:
        return true;
    default:
        return false;
    }
}

UINT draw_format(HWND h) {
    switch (static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)) & SS_TYPEMASK) {
    case SS_CENTER:
        return DT_WORDBREAK | DT_CENTER;
    case SS_RIGHT:
        return DT_WORDBREAK | DT_RIGHT;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP:
        return 0;
    default:
        return DT_WORDBREAK;
    }
}

std::string full_text(HWND h) {
    const int length = GetWindowTextLengthA(h);
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int got = GetWindowTextA(h, text.data(), length + 1);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

void paint(HWND h) {
    PAINTSTRUCT ps{};
    const HDC dc = BeginPaint(h, &ps);
    if (!dc)
        return;
    std::string text = full_text(h);
    RECT r{};
    GetClientRect(h, &r);
    SetBkMode(dc, TRANSPARENT);
    const HGDIOBJ old_font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    // The parent sets the text colour; its brush is not used.
    if (const HWND parent = GetParent(h))
        SendMessageA(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(h));
    if (IsWindow(h)) {
        if (const auto font = reinterpret_cast<HGDIOBJ>(SendMessageA(h, WM_GETFONT, 0, 0)))
            SelectObject(dc, font);
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, draw_format(h));
    }
    SelectObject(dc, old_font);
    EndPaint(h, &ps);
}

LRESULT CALLBACK transparent_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    const auto old = reinterpret_cast<WNDPROC>(GetPropA(h, kOldProc));
    if (!old)
        return DefWindowProcA(h, msg, wp, lp);
    return rt::guard_callback(
        [&]() -> LRESULT {
            switch (msg) {
            case WM_ERASEBKGND:
                return 1;
            case WM_PAINT:
                paint(h);
                return 0;
            case WM_UPDATEUISTATE: {
                const LRESULT r = CallWindowProcA(old, h, msg, wp, lp);
                InvalidateRect(h, nullptr, TRUE);
                return r;
            }
            case WM_NCDESTROY: {
                RemovePropA(h, kOldProc);
                SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
                return CallWindowProcA(old, h, msg, wp, lp);
            }
            default:
                return CallWindowProcA(old, h, msg, wp, lp);
            }
        },
        LRESULT{0});
}

const rt::FunctionRegistrar reg_fixsays("FIXSAYS", &FIXSAYS);

} // namespace

// The property, not the procedure in front: a static subclassed again after
// FIXSAYS would otherwise be taken twice, its stored procedure then calling
// back into the transparent one without end.
bool says_fixed(HWND control) {
    return GetPropA(control, kOldProc) != nullptr;
}

void fix_says(HWND parent) {
    for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (!is_text_static(h) || says_fixed(h))
            continue;
        const LONG_PTR old = GetWindowLongPtrA(h, GWLP_WNDPROC);
        SetPropA(h, kOldProc, reinterpret_cast<HANDLE>(old));
        SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&transparent_proc));
    }
}

rt::Value FIXSAYS(rt::Args a) {
    fix_says(value_handle<HWND>(a[0]));
    return {};
}

} // namespace kestrel
