// The menu natives.
#include "source/winapi/menus.h"

#include "runtime/function.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"

#include <win32/winuser_menu.h>

#include <vector>

namespace kestrel {

using rt::Args;
using rt::Value;

// Lets a running program build, change and show Win32 menus through functions it calls by name.
// The small converters turn runtime values into handles, unsigned numbers or pointers, one API
// call follows, and its answer goes back as a handle, number or logical. No menu state is kept
// here: menus live in Windows and are reached by handle, so a caller must create one before
// filling, attaching or tracking it. New item content goes in through menu_new_item, and item text
// comes out through menu_item_text.
std::string menu_item_text(HMENU menu, UINT item, UINT flags, int limit) {
    std::vector<char> buffer(static_cast<std::size_t>(limit) + 1, '\0');
    const int n = GetMenuStringA(menu, item, buffer.data(), limit, flags);
    return n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : std::string();
}

// For a string the pointer aims into the value's own bytes, so the value must outlive the Win32
// call. The item flags must agree with the kind of argument, because Windows decides from them
// whether to read the pointer as text.
LPCSTR menu_new_item(const Value& v) noexcept {
    if (v.is_string())
        return v.string_ptr()->data();
    // The number becomes the pointer itself: 100 gives the address 100, the same form
    // MAKEINTRESOURCE produces, which is why LOADMENU can share this helper.
    return reinterpret_cast<LPCSTR>(static_cast<std::intptr_t>(v.as_int()));
}

bool is_win_nt() {
    OSVERSIONINFOA v{};
    // GetVersionExA reads the size to learn which structure it was given and fails without it; a
    // failed call answers false.
    v.dwOSVersionInfoSize = sizeof v;
    return GetVersionExA(&v) && v.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

namespace {

HMENU menu_arg(const Value& v) noexcept {
    return value_handle<HMENU>(v);
}
// Negative numbers wrap: -1 becomes 0xFFFFFFFF, the position InsertMenu takes as "append at the
// end".
UINT uint_arg(const Value& v) noexcept {
    return static_cast<UINT>(v.as_int());
}

Value CREATEMENU(Args) {
    return handle_value(CreateMenu());
}
Value CREATEPOPUPMENU(Args) {
    return handle_value(CreatePopupMenu());
}
// Windows destroys the submenus along with the menu, so their handles are dead afterwards too.
Value DESTROYMENU(Args a) {
    return DestroyMenu(menu_arg(a[0])) != FALSE;
}
// The menu that was attached before is not destroyed by this call; its owner still has to do that.
Value SETMENU(Args a) {
    return ::SetMenu(value_handle<HWND>(a[0]), menu_arg(a[1])) != FALSE;
}
Value DRAWMENUBAR(Args a) {
    return DrawMenuBar(value_handle<HWND>(a[0])) != FALSE;
}
Value ISMENU(Args a) {
    return IsMenu(menu_arg(a[0])) != FALSE;
}
Value GETSYSTEMMENU(Args a) {
    return handle_value(GetSystemMenu(value_handle<HWND>(a[0]), logical_arg(a[1], false)));
}
Value GETSUBMENU(Args a) {
    return handle_value(::GetSubMenu(menu_arg(a[0]), int_arg(a[1])));
}
Value GETMITEMCOUNT(Args a) {
    return int_value(GetMenuItemCount(menu_arg(a[0])));
}
Value GETMITEMID(Args a) {
    return int_value(GetMenuItemID(menu_arg(a[0]), int_arg(a[1])));
}
Value GETMENUSTATE(Args a) {
    return int_value(GetMenuState(menu_arg(a[0]), uint_arg(a[1]), uint_arg(a[2])));
}
Value GETMENUSTRING(Args a) {
    return Value(menu_item_text(menu_arg(a[0]), uint_arg(a[1]), uint_arg(a[2])));
}
Value ENABLEMENUITEM(Args a) {
    return int_value(EnableMenuItem(menu_arg(a[0]), uint_arg(a[1]), uint_arg(a[2])));
}
// CheckMenuItem reports a missing item as the DWORD 0xFFFFFFFF; the signed cast turns that into
// -1.
Value CHECKMENUITEM(Args a) {
    return int_value(
        static_cast<std::int32_t>(CheckMenuItem(menu_arg(a[0]), uint_arg(a[1]), uint_arg(a[2]))));
}
Value HILITEMENUITEM(Args a) {
    return HiliteMenuItem(value_handle<HWND>(a[0]), menu_arg(a[1]), uint_arg(a[2]),
                          uint_arg(a[3])) != FALSE;
}
// A popup behind the item is detached, not destroyed, so its handle can be used again and must be
// freed separately.
Value REMOVEMENU(Args a) {
    return RemoveMenu(menu_arg(a[0]), uint_arg(a[1]), uint_arg(a[2])) != FALSE;
}
Value LOADMENU(Args a) {
    return handle_value(LoadMenuA(value_handle<HINSTANCE>(a[0]), menu_new_item(a[1])));
}
// The id is widened to UINT_PTR because with MF_POPUP it carries a submenu handle instead of a
// command id.
Value APPENDMENU(Args a) {
    return AppendMenuA(menu_arg(a[0]), uint_arg(a[1]), static_cast<UINT_PTR>(a[2].as_int()),
                       menu_new_item(a[3])) != FALSE;
}
Value INSERTMENU(Args a) {
    return InsertMenuA(menu_arg(a[0]), uint_arg(a[1]), uint_arg(a[2]),
                       static_cast<UINT_PTR>(a[3].as_int()), menu_new_item(a[4])) != FALSE;
}
Value MODIFYMENU(Args a) {
    return ModifyMenuA(menu_arg(a[0]), uint_arg(a[1]), uint_arg(a[2]),
                       static_cast<UINT_PTR>(a[3].as_int()), menu_new_item(a[4])) != FALSE;
}
// Row and column are swapped on the way, since Win32 takes x before y.
Value TRACKPOPUP(Args a) {
    return TrackPopupMenu(menu_arg(a[0]), uint_arg(a[1]), int_arg(a[3]), int_arg(a[2]),
                          int_arg(a[4]), value_handle<HWND>(a[5]), nullptr) != FALSE;
}

const rt::FunctionRegistrar r1("CREATEMENU", &CREATEMENU);
const rt::FunctionRegistrar r2("CREATEPOPUPMENU", &CREATEPOPUPMENU);
const rt::FunctionRegistrar r3("DESTROYMENU", &DESTROYMENU);
const rt::FunctionRegistrar r4("SETMENU", &SETMENU);
const rt::FunctionRegistrar r5("DRAWMENUBAR", &DRAWMENUBAR);
const rt::FunctionRegistrar r6("ISMENU", &ISMENU);
const rt::FunctionRegistrar r7("GETSYSTEMMENU", &GETSYSTEMMENU);
const rt::FunctionRegistrar r8("GETSUBMENU", &GETSUBMENU);
const rt::FunctionRegistrar r9("GETMITEMCOUNT", &GETMITEMCOUNT);
const rt::FunctionRegistrar r10("GETMITEMID", &GETMITEMID);
const rt::FunctionRegistrar r11("GETMENUSTATE", &GETMENUSTATE);
const rt::FunctionRegistrar r12("GETMENUSTRING", &GETMENUSTRING);
const rt::FunctionRegistrar r13("ENABLEMENUITEM", &ENABLEMENUITEM);
const rt::FunctionRegistrar r14("CHECKMENUITEM", &CHECKMENUITEM);
const rt::FunctionRegistrar r15("HILITEMENUITEM", &HILITEMENUITEM);
const rt::FunctionRegistrar r16("REMOVEMENU", &REMOVEMENU);
const rt::FunctionRegistrar r17("LOADMENU", &LOADMENU);
const rt::FunctionRegistrar r18("APPENDMENU", &APPENDMENU);
const rt::FunctionRegistrar r19("INSERTMENU", &INSERTMENU);
const rt::FunctionRegistrar r20("MODIFYMENU", &MODIFYMENU);
const rt::FunctionRegistrar r21("TRACKPOPUP", &TRACKPOPUP);

} // namespace

} // namespace kestrel
