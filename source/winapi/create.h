// Window class registration and window creation as natives, and the window
// module's process-wide flags.
//
// Natives: REGISTERCLASS / register_class(ClassArgs), GETCLASSINFO /
// class_registered (NIL, or the class's WNDCLASSA as a string with its name
// pointers cleared), CREATEWINDOW / create_window, WNDCREATEERROR /
// wnd_create_error, and the module flags SETBALLOON, SETSKINS, SETALPHA
// (create_state()).
#pragma once

#include "runtime/object.h"
#include "runtime/value.h"

#include <win32/windows.h>
#include <win32/winuser.h>

#include <string_view>

namespace kestrel {

// REGISTERCLASS: RegisterClassA with the natives' defaults (instance 0 is
// the program's, brush 0 is COLOR_WINDOW + 1, procedure 0 DefWindowProcA).
// Answers whether the class was registered.
struct ClassArgs {
    std::string_view name;
    UINT style = 0;
    int cls_extra = 0;
    int wnd_extra = 0;
    HINSTANCE instance = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string_view menu_name;
    WNDPROC proc = nullptr;
    HICON icon = nullptr;
};
bool register_class(const ClassArgs& args);

// GETCLASSINFO's test: the class is registered for the instance (0: the
// program's).
bool class_registered(HINSTANCE instance, std::string_view name);

// CREATEWINDOW: CreateWindowExA with extended style 0 and the program's
// instance; the id travels as the menu argument.
HWND create_window(std::string_view cls, std::string_view caption, DWORD style, int x, int y,
                   int width, int height, HWND parent, std::intptr_t id, void* param = nullptr);

// WNDCREATEERROR( oWnd ): framework error 6 with the class, the caption and
// the text of the last system error, through the current error block.
void wnd_create_error(const rt::Value& wnd);

// The program's instance.
HINSTANCE program_instance();

// The Win32 class name of a window, upper case ("" for none).
std::string window_class(HWND h);

// The window module's flags, SETBALLOON, SETSKINS and SETALPHA (each native
// answers the previous value and changes it only for a logical). Touched on
// the GUI thread only.
struct CreateState {
    bool balloon = false;
    bool skins = false;
    bool alpha = true;

    void reset();
};
CreateState& create_state();

} // namespace kestrel
