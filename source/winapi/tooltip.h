// The tooltip a framework window shows while the mouse is over it: one
// tooltip control with a single tool covering the window's client area.
#pragma once

#include <win32/windows.h>
#include <win32/winuser.h>

#include <string_view>

namespace kestrel {

// CREATETOOLTIP(hWnd, cText, lBalloon): a tooltip control owned by `owner`
// (always shown, text taken as it stands, balloon-shaped on request) whose
// one tool covers the owner's client rectangle, watches the owner's mouse
// messages itself and lets the mouse through the tip. Active, at most 120
// pixels wide. Null when the control cannot be made.
HWND create_tooltip(HWND owner, std::string_view text, bool balloon);

} // namespace kestrel
