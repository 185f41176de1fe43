// CREATETOOLTIP.
#include "source/winapi/tooltip.h"

#include "source/winapi/handles.h"

#include "runtime/function.h"
#include "runtime/value.h"

#include <win32/commctrl.h>

#include <string>

namespace kestrel {

namespace {

// Builds a tooltip control for a window in a fixed order: create the control, give its class a
// drop shadow where the system has them, add the one tool, then activate it and limit its width. A
// failure before activation yields null and leaves no control behind.
constexpr int kMaxTipWidth = 120;

// Drop shadows arrived with the systems after 5.0.
bool system_has_drop_shadows() {
    OSVERSIONINFOA v{};
    v.dwOSVersionInfoSize = sizeof v;
    if (!GetVersionExA(&v))
        return false;
    // 5.1 and 6.0 pass, 5.0 does not.
    return v.dwMajorVersion > 5 || (v.dwMajorVersion == 5 && v.dwMinorVersion > 0);
}

void add_drop_shadow(HWND tip) {
    // The style belongs to the window class, not to this one control, so it reaches the other
    // tooltips of that class in the process too. That is also why a window must exist first.
    const ULONG_PTR style = GetClassLongPtrA(tip, GCL_STYLE);
    if (!(style & CS_DROPSHADOW))
        SetClassLongPtrA(tip, GCL_STYLE, static_cast<LONG_PTR>(style | CS_DROPSHADOW));
}

bool add_client_tool(HWND tip, HWND owner, std::string_view text) {
    std::string copy(text); // the control copies it; it wants a writable pointer
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_SUBCLASS | TTF_TRANSPARENT;
    ti.hwnd = owner;
    // The owner's handle and this id together identify the tool to the control.
    ti.uId = 0;
    GetClientRect(owner, &ti.rect);
    ti.hinst = GetModuleHandleA(nullptr);
    ti.lpszText = copy.data();
    return SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)) != 0;
}

} // namespace

HWND create_tooltip(HWND owner, std::string_view text, bool balloon) {
    if (!IsWindow(owner))
        return nullptr;
    InitCommonControls();
    DWORD style = WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP;
    if (balloon)
        style |= TTS_BALLOON;
    HWND tip = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, style, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    if (!tip)
        return nullptr;
    if (system_has_drop_shadows())
        add_drop_shadow(tip);
    if (!add_client_tool(tip, owner, text)) {
        DestroyWindow(tip);
        return nullptr;
    }
    SendMessageA(tip, TTM_ACTIVATE, TRUE, 0);
    // Setting a maximum width also makes the control break longer text into several lines.
    SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, kMaxTipWidth);
    return tip;
}

namespace {

// CREATETOOLTIP(hWnd, cText, lBalloon) -> handle
rt::Value CREATETOOLTIP(rt::Args a) {
    return handle_value(create_tooltip(value_handle<HWND>(a[0]), a[1].str(), a[2].logical()));
}

const rt::FunctionRegistrar reg_create_tooltip("CREATETOOLTIP", &CREATETOOLTIP);

} // namespace

} // namespace kestrel
