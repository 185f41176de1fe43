/*
 * Registers window classes, creates windows and reports failed creation, for C++ callers and for
 * natives called by name. Most natives unpack their arguments and hand them to a typed function;
 * the class query instead asks Win32 itself, because it returns the raw structure. A null instance
 * means the program's own module in both registration and lookup, so a class registered with the
 * default is found with the default. The module's flags sit in one shared object that lasts for
 * the whole process.
 */
#include "source/winapi/create.h"

#include "source/function/errors.h"
#include "source/function/valtochar.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"

#include <cstring>
#include <string>

namespace kestrel {

HINSTANCE program_instance() {
    // A null name yields the module of the executable, and takes no reference that would need
    // releasing.
    return GetModuleHandleA(nullptr);
}

// Assigning a fresh object reapplies the member initialisers, so alpha returns to true and the
// other two flags to false.
void CreateState::reset() {
    *this = CreateState{};
}

CreateState& create_state() {
    static CreateState state;
    return state;
}

namespace {

HINSTANCE instance_or_program(HINSTANCE h) {
    return h ? h : program_instance();
}

std::string text_arg(const rt::Value& v) {
    return v.is_string() ? v.to_std_string() : std::string();
}

} // namespace

bool register_class(const ClassArgs& args) {
    // The views may lack a closing NUL, which Win32 needs. WNDCLASSA keeps only pointers, so both
    // copies must live until RegisterClassA returns.
    const std::string name(args.name);
    const std::string menu(args.menu_name);
    WNDCLASSA wc{};
    wc.style = args.style;
    wc.lpfnWndProc = args.proc ? args.proc : &DefWindowProcA;
    wc.cbClsExtra = args.cls_extra;
    wc.cbWndExtra = args.wnd_extra;
    wc.hInstance = instance_or_program(args.instance);
    wc.hIcon = args.icon;
    wc.hCursor = args.cursor;
    // Win32 reads a small brush value as a system colour index plus one, which keeps colour 0
    // apart from a null brush. COLOR_WINDOW is 5, so the default stored here is 6.
    wc.hbrBackground =
        args.background ? args.background : reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszMenuName = menu.empty() ? nullptr : menu.c_str();
    wc.lpszClassName = name.c_str();
    // The atom as a 16-bit number, read as a logical.
    return (RegisterClassA(&wc) & 0xFFFF) != 0;
}

std::string window_class(HWND h) {
    char buf[128] = {};
    // GetClassNameA answers the length copied, 0 on failure. The buffer holds 127 characters and
    // the NUL, so a longer name comes back cut.
    if (!h || !GetClassNameA(h, buf, sizeof buf))
        return {};
    return rt::upper(buf);
}

bool class_registered(HINSTANCE instance, std::string_view name) {
    const std::string cls(name);
    WNDCLASSA wc{};
    return GetClassInfoA(instance_or_program(instance), cls.c_str(), &wc) != FALSE;
}

HWND create_window(std::string_view cls, std::string_view caption, DWORD style, int x, int y,
                   int width, int height, HWND parent, std::intptr_t id, void* param) {
    const std::string class_name(cls);
    const std::string text(caption);
    // For a child window Win32 takes the menu argument as the control's id; for other windows it
    // is a real menu handle, so id must then be one or 0.
    return CreateWindowExA(0, class_name.c_str(), text.c_str(), style, x, y, width, height, parent,
                           reinterpret_cast<HMENU>(id), program_instance(), param);
}

void wnd_create_error(const rt::Value& wnd) {
    // Read first: anything that touches the system may change it.
    const std::string system_error = get_err_msg();
    const rt::Value caption = send_if_answered(wnd, "cCaption");
    const std::string operation = "\r\nClass: " + rt::upper(rt::class_name(wnd)) +
                                  "\r\nCaption: " + val_to_char(caption) +
                                  "\r\nSystem Error: " + system_error;
    rt::Ref<rt::Error> err = ks_gen_error(KS_ERR_WINDOW, operation);
    ks_raise(*err);
}

namespace {

rt::Value REGISTERCLASS(rt::Args a) {
    const std::string name = text_arg(a[0]);
    const std::string menu = text_arg(a[7]);
    ClassArgs args;
    // ClassArgs holds views, so name and menu must stay alive as locals until register_class
    // returns.
    args.name = name;
    args.style = static_cast<UINT>(a[1].as_int());
    args.cls_extra = int_arg(a[2]);
    args.wnd_extra = int_arg(a[3]);
    args.instance = value_handle<HINSTANCE>(a[4]);
    args.cursor = value_handle<HCURSOR>(a[5]);
    args.background = value_handle<HBRUSH>(a[6]);
    args.menu_name = menu;
    args.proc = value_handle<WNDPROC>(a[8]);
    args.icon = value_handle<HICON>(a[9]);
    return rt::Value(register_class(args));
}

// NIL for a class that is not registered; otherwise its WNDCLASSA as a
// binary string. The two name pointers are cleared: they point into this
// call's own buffers.
rt::Value GETCLASSINFO(rt::Args a) {
    const std::string name = text_arg(a[1]);
    WNDCLASSA wc{};
    if (!GetClassInfoA(instance_or_program(value_handle<HINSTANCE>(a[0])), name.c_str(), &wc))
        return {};
    wc.lpszClassName = nullptr;
    wc.lpszMenuName = nullptr;
    return rt::Value(std::string_view(reinterpret_cast<const char*>(&wc), sizeof wc));
}

rt::Value CREATEWINDOW(rt::Args a) {
    void* param = a.pcount() >= 10 ? reinterpret_cast<void*>(a[9].as_int()) : nullptr;
    const HWND h =
        create_window(text_arg(a[0]), text_arg(a[1]), static_cast<DWORD>(a[2].as_int()),
                      int_arg(a[3]), int_arg(a[4]), int_arg(a[5]), int_arg(a[6]),
                      value_handle<HWND>(a[7]), static_cast<std::intptr_t>(a[8].as_int()), param);
    return handle_value(h);
}

rt::Value WNDCREATEERROR(rt::Args a) {
    wnd_create_error(a[0]);
    return {};
}

// The old value is saved before the write, and a non-logical argument makes the call a pure query.
// With alpha at its initial true, passing false answers true and stores false; passing NIL next
// answers false and changes nothing.
rt::Value swap_flag(bool& flag, const rt::Value& v) {
    const bool previous = flag;
    if (v.is_logical())
        flag = v.logical();
    return rt::Value(previous);
}

rt::Value SETBALLOON(rt::Args a) {
    return swap_flag(create_state().balloon, a[0]);
}
rt::Value SETSKINS(rt::Args a) {
    return swap_flag(create_state().skins, a[0]);
}
rt::Value SETALPHA(rt::Args a) {
    return swap_flag(create_state().alpha, a[0]);
}

const rt::FunctionRegistrar r1("REGISTERCLASS", &REGISTERCLASS);
const rt::FunctionRegistrar r2("GETCLASSINFO", &GETCLASSINFO);
const rt::FunctionRegistrar r3("CREATEWINDOW", &CREATEWINDOW);
const rt::FunctionRegistrar r4("WNDCREATEERROR", &WNDCREATEERROR);
const rt::FunctionRegistrar r5("SETBALLOON", &SETBALLOON);
const rt::FunctionRegistrar r6("SETSKINS", &SETSKINS);
const rt::FunctionRegistrar r7("SETALPHA", &SETALPHA);

} // namespace

} // namespace kestrel
