// Window classes: registration, lookup and the class longs.
#include "platform/user/wm.h"

#include <win32/winerror.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace kestrel::user {

namespace {

// Turns the callers' class structures into WindowClass records in the shared list us().classes,
// then answers lookups, unregistration and class longs from that list. The exported calls pass
// enter(), bring ANSI or wide input into one UTF-16 form, and hand it to an internal routine such
// as register_class, unregister, class_info or set_class_long. The order of the list carries
// meaning: local classes sit ahead of global ones, so a forward search meets them first. A window
// reaches its class through w.cls, so changing a class long through one window is seen by the
// others sharing that record.
LRESULT CALLBACK desktop_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(h, msg, wp, lp);
}

ATOM next_atom() {
    // Class atoms are string atoms: 0xC000 and up.
    static ATOM next = 0xC000;
    // The check runs before the value is handed out, so the range is 0xC000 to 0xFFFE; 0xFFFF is
    // never returned and the count starts again at 0xC000.
    if (next == 0xFFFF)
        next = 0xC000;
    return next++;
}

// A null instance acts as a wildcard here and matches a class of any module. unregister does its
// own comparison, without that wildcard.
bool same_instance(const WindowClass& c, HINSTANCE instance) {
    return c.global || c.instance == instance || instance == nullptr;
}

// Atoms ("#49153") name a class by its number.
std::shared_ptr<WindowClass> find_by_atom(std::u16string_view name) {
    if (name.size() < 2 || name[0] != u'#')
        return nullptr;
    unsigned value = 0;
    for (char16_t c : name.substr(1)) {
        if (c < u'0' || c > u'9')
            return nullptr;
        value = value * 10 + (c - u'0');
    }
    for (auto& c : user_state().classes)
        if (c->atom == value)
            return c;
    return nullptr;
}

// Common form of the A, W, plain and Ex class structures, with the strings already UTF-16.
// desc_from and register_system_classes fill it by position, so a field added or moved here must
// be added or moved there too.
struct ClassDesc {
    UINT style;
    WNDPROC proc;
    int cls_extra;
    int wnd_extra;
    HINSTANCE instance;
    HICON icon;
    HICON icon_small;
    HCURSOR cursor;
    HBRUSH background;
    std::u16string menu;
    // Set instead of menu when the menu is named by a number; 0 means there is no such number.
    LONG_PTR menu_id;
    std::u16string name;
    bool unicode;
};

ATOM register_class(ClassDesc desc) {
    if (desc.name.empty() || desc.cls_extra < 0 || desc.wnd_extra < 0 || desc.cls_extra > 40000 ||
        desc.wnd_extra > 40000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    bool global = (desc.style & CS_GLOBALCLASS) != 0;
    for (auto& c : user_state().classes) {
        if (!equal_nocase(c->name, desc.name))
            continue;
        // A local class may hide a global one of the same name; two classes
        // of one module may not share a name.
        if (c->instance == desc.instance || (global && c->global)) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    auto cls = std::make_shared<WindowClass>();
    cls->name = std::move(desc.name);
    cls->atom = next_atom();
    cls->style = desc.style;
    // A superclass built from GetClassInfo of the other set hands back a
    // procedure handle: the class gets the procedure and set it stands for.
    ProcRef proc = proc_from_caller(reinterpret_cast<LONG_PTR>(desc.proc), desc.unicode);
    cls->proc = proc.proc;
    cls->unicode = proc.unicode;
    remember_proc(proc.proc, proc.unicode);
    cls->cls_extra = desc.cls_extra;
    cls->wnd_extra = desc.wnd_extra;
    cls->instance = desc.instance;
    cls->icon = desc.icon;
    cls->icon_small = desc.icon_small;
    cls->cursor = desc.cursor;
    cls->background = desc.background;
    cls->menu_name = std::move(desc.menu);
    cls->menu_id = desc.menu_id;
    cls->extra.assign(static_cast<std::size_t>(desc.cls_extra), 0);
    cls->global = global;
    // Local classes are found before global ones.
    if (global)
        user_state().classes.push_back(cls);
    else
        user_state().classes.insert(user_state().classes.begin(), cls);
    return cls->atom;
}

// A null menu leaves both menu and menu_id at their empty values. The integer test has to come
// before the text path, because a resource number packed into a pointer is not the address of a
// string.
template <class Char>
void menu_name_into(ClassDesc& desc, const Char* menu) {
    if (!menu)
        return;
    if (IS_INTRESOURCE(menu))
        desc.menu_id = static_cast<LONG_PTR>(reinterpret_cast<ULONG_PTR>(menu));
    else
        desc.menu = name_from(menu);
}

template <class WC>
ClassDesc desc_from(const WC& wc, bool unicode) {
    ClassDesc s{wc.style,
                wc.lpfnWndProc,
                wc.cbClsExtra,
                wc.cbWndExtra,
                wc.hInstance,
                wc.hIcon,
                nullptr,
                wc.hCursor,
                wc.hbrBackground,
                {},
                0,
                // No name is no class (register_class refuses an empty one).
                wc.lpszClassName ? name_from(wc.lpszClassName) : std::u16string{},
                unicode};
    menu_name_into(s, wc.lpszMenuName);
    return s;
}

bool unregister(const std::u16string& name, HINSTANCE instance) {
    auto& classes = user_state().classes;
    auto it = std::find_if(classes.begin(), classes.end(), [&](auto& c) {
        return (equal_nocase(c->name, name) || find_by_atom(name) == c) &&
               (c->instance == instance || c->global);
    });
    if (it == classes.end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return false;
    }
    if ((*it)->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return false;
    }
    classes.erase(it);
    return true;
}

template <class WC, class Char>
void fill_info(const WindowClass& c, WC& out, const Char* name_arg) {
    out.style = c.style;
    out.lpfnWndProc =
        reinterpret_cast<WNDPROC>(proc_for_caller(c.proc, c.unicode, sizeof(Char) != 1));
    out.cbClsExtra = c.cls_extra;
    out.cbWndExtra = c.wnd_extra;
    out.hInstance = c.instance;
    out.hIcon = c.icon;
    out.hCursor = c.cursor;
    out.hbrBackground = c.background;
    // The caller's own name pointer is handed back, as the names are not
    // ours to lend out.
    out.lpszMenuName = c.menu_id ? reinterpret_cast<const Char*>(c.menu_id) : nullptr;
    out.lpszClassName = name_arg;
}

LONG_PTR get_class_long(Window& w, int index, bool unicode, std::size_t width = sizeof(LONG_PTR)) {
    WindowClass& c = *w.cls;
    if (index >= 0) {
        if (index + static_cast<int>(width) > c.cls_extra) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        if (width == sizeof(WORD)) {
            WORD v = 0;
            std::memcpy(&v, c.extra.data() + index, sizeof v);
            return v;
        }
        if (width == sizeof(LONG)) {
            LONG v = 0;
            std::memcpy(&v, c.extra.data() + index, sizeof v);
            return v;
        }
        LONG_PTR v = 0;
        std::memcpy(&v, c.extra.data() + index, sizeof v);
        return v;
    }
    switch (index) {
    case GCLP_MENUNAME:
        return c.menu_id;
    case GCLP_HBRBACKGROUND:
        return reinterpret_cast<LONG_PTR>(c.background);
    case GCLP_HCURSOR:
        return reinterpret_cast<LONG_PTR>(c.cursor);
    case GCLP_HICON:
        return reinterpret_cast<LONG_PTR>(c.icon);
    case GCLP_HICONSM:
        return reinterpret_cast<LONG_PTR>(c.icon_small);
    case GCLP_HMODULE:
        return reinterpret_cast<LONG_PTR>(c.instance);
    case GCL_CBWNDEXTRA:
        return c.wnd_extra;
    case GCL_CBCLSEXTRA:
        return c.cls_extra;
    case GCLP_WNDPROC:
        return proc_for_caller(c.proc, c.unicode, unicode);
    case GCL_STYLE:
        return c.style;
    case GCW_ATOM:
        return c.atom;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

LONG_PTR set_class_long(Window& w, int index, LONG_PTR v, bool unicode, std::size_t width) {
    WindowClass& c = *w.cls;
    LONG_PTR old = get_class_long(w, index, unicode, width);
    if (index >= 0) {
        if (index + static_cast<int>(width) > c.cls_extra) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        std::memcpy(c.extra.data() + index, &v, width);
        return old;
    }
    switch (index) {
    case GCLP_HBRBACKGROUND:
        c.background = reinterpret_cast<HBRUSH>(v);
        break;
    case GCLP_HCURSOR:
        c.cursor = reinterpret_cast<HCURSOR>(v);
        break;
    case GCLP_HICON:
        c.icon = reinterpret_cast<HICON>(v);
        break;
    case GCLP_HICONSM:
        c.icon_small = reinterpret_cast<HICON>(v);
        break;
    case GCLP_HMODULE:
        c.instance = reinterpret_cast<HINSTANCE>(v);
        break;
    case GCL_CBWNDEXTRA:
        // Windows already made keep their size; new ones get the new one.
        c.wnd_extra = static_cast<int>(v);
        break;
    case GCLP_WNDPROC: {
        ProcRef p = proc_from_caller(v, unicode);
        c.proc = p.proc;
        c.unicode = p.unicode;
        remember_proc(p.proc, p.unicode);
        break;
    }
    case GCL_STYLE:
        c.style = static_cast<UINT>(v);
        break;
    case GCLP_MENUNAME:
        c.menu_id = v;
        break;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return old;
}

} // namespace

std::shared_ptr<WindowClass> find_class(std::u16string_view name, HINSTANCE instance) {
    if (auto by_atom = find_by_atom(name))
        return by_atom;
    std::shared_ptr<WindowClass> global;
    for (auto& c : user_state().classes) {
        if (!equal_nocase(c->name, name))
            continue;
        if (c->instance == instance && !c->global)
            return c;
        if (c->global && !global)
            global = c;
        if (!global && same_instance(*c, instance))
            global = c;
    }
    return global;
}

// Registers the desktop's class. A second call adds nothing, since register_class refuses the
// repeated name with the same null instance.
void register_system_classes() {
    // The name looks like an atom, but 32769 is 0x8001, below the range next_atom uses, so
    // find_class ends up matching it as text.
    ClassDesc desk{CS_DBLCLKS, desktop_proc, 0,  0, nullptr,   nullptr, nullptr,
                   nullptr,    nullptr,      {}, 0, u"#32769", true};
    desk.style |= CS_GLOBALCLASS;
    register_class(std::move(desk));
}

} // namespace kestrel::user

using namespace kestrel;
using namespace kestrel::user;

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
    if (!kernel::gui_thread_check("RegisterClassA"))
        return 0;
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return register_class(desc_from(*wc, false));
}

ATOM WINAPI RegisterClassW(const WNDCLASSW* wc) {
    if (!kernel::gui_thread_check("RegisterClassW"))
        return 0;
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return register_class(desc_from(*wc, true));
}

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
    if (!kernel::gui_thread_check("RegisterClassExA"))
        return 0;
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ClassDesc s = desc_from(*wc, false);
    s.icon_small = wc->hIconSm;
    return register_class(std::move(s));
}

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc) {
    if (!kernel::gui_thread_check("RegisterClassExW"))
        return 0;
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ClassDesc s = desc_from(*wc, true);
    s.icon_small = wc->hIconSm;
    return register_class(std::move(s));
}

BOOL WINAPI UnregisterClassA(LPCSTR name, HINSTANCE instance) {
    if (!kernel::gui_thread_check("UnregisterClassA"))
        return FALSE;
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return unregister(name_from(name), instance);
}

BOOL WINAPI UnregisterClassW(LPCWSTR name, HINSTANCE instance) {
    if (!kernel::gui_thread_check("UnregisterClassW"))
        return FALSE;
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return unregister(name_from(name), instance);
}

namespace {

// The four GetClassInfo calls differ only in their character and structure
// types; the Ex forms also give the small icon and answer the class atom.
template <class Name, class Info>
BOOL class_info(const char* api, HINSTANCE instance, Name name, Info* out) {
    if (!kernel::gui_thread_check(api))
        return FALSE;
    auto c = name && out ? find_class(name_from(name), instance) : nullptr;
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    fill_info(*c, *out, name);
    if constexpr (requires { out->hIconSm; }) {
        out->hIconSm = c->icon_small;
        return c->atom;
    }
    return TRUE;
}

} // namespace

BOOL WINAPI GetClassInfoA(HINSTANCE instance, LPCSTR name, LPWNDCLASSA out) {
    return class_info("GetClassInfoA", instance, name, out);
}
BOOL WINAPI GetClassInfoW(HINSTANCE instance, LPCWSTR name, LPWNDCLASSW out) {
    return class_info("GetClassInfoW", instance, name, out);
}
BOOL WINAPI GetClassInfoExA(HINSTANCE instance, LPCSTR name, LPWNDCLASSEXA out) {
    return class_info("GetClassInfoExA", instance, name, out);
}
BOOL WINAPI GetClassInfoExW(HINSTANCE instance, LPCWSTR name, LPWNDCLASSEXW out) {
    return class_info("GetClassInfoExW", instance, name, out);
}

namespace {
// max counts the terminator: "Button" with max 4 stores "But" and answers 3. The conversion comes
// before the cut, so the ANSI form is measured in bytes.
template <class Char, class Convert>
int copy_name(const std::u16string& name, Char* out, int max, Convert conv) {
    if (!out || max <= 0)
        return 0;
    auto s = conv(name);
    int n = std::min<int>(static_cast<int>(s.size()), max - 1);
    std::copy_n(s.begin(), n, out);
    out[n] = 0;
    return n;
}
} // namespace

int WINAPI GetClassNameA(HWND h, LPSTR out, int max) {
    if (!kernel::gui_thread_check("GetClassNameA"))
        return 0;
    Window* w = checked_window(h);
    if (!w)
        return 0;
    return copy_name(w->cls->name, out, max, [](auto& s) { return wide_to_ansi(s); });
}

int WINAPI GetClassNameW(HWND h, LPWSTR out, int max) {
    if (!kernel::gui_thread_check("GetClassNameW"))
        return 0;
    Window* w = checked_window(h);
    if (!w)
        return 0;
    return copy_name(w->cls->name, out, max, [](auto& s) { return s; });
}

// The classes here are their own base classes; a superclass names itself.
UINT WINAPI RealGetWindowClassA(HWND h, LPSTR out, UINT max) {
    return static_cast<UINT>(GetClassNameA(h, out, static_cast<int>(std::min<UINT>(max, INT_MAX))));
}

UINT WINAPI RealGetWindowClassW(HWND h, LPWSTR out, UINT max) {
    return static_cast<UINT>(GetClassNameW(h, out, static_cast<int>(std::min<UINT>(max, INT_MAX))));
}

ULONG_PTR WINAPI GetClassLongPtrA(HWND h, int index) {
    if (!kernel::gui_thread_check("GetClassLongPtrA"))
        return 0;
    Window* w = checked_window(h);
    return w ? static_cast<ULONG_PTR>(get_class_long(*w, index, false)) : 0;
}

ULONG_PTR WINAPI GetClassLongPtrW(HWND h, int index) {
    if (!kernel::gui_thread_check("GetClassLongPtrW"))
        return 0;
    Window* w = checked_window(h);
    return w ? static_cast<ULONG_PTR>(get_class_long(*w, index, true)) : 0;
}

ULONG_PTR WINAPI SetClassLongPtrA(HWND h, int index, LONG_PTR v) {
    if (!kernel::gui_thread_check("SetClassLongPtrA"))
        return 0;
    Window* w = checked_window(h);
    return w ? static_cast<ULONG_PTR>(set_class_long(*w, index, v, false, sizeof(LONG_PTR))) : 0;
}

ULONG_PTR WINAPI SetClassLongPtrW(HWND h, int index, LONG_PTR v) {
    if (!kernel::gui_thread_check("SetClassLongPtrW"))
        return 0;
    Window* w = checked_window(h);
    return w ? static_cast<ULONG_PTR>(set_class_long(*w, index, v, true, sizeof(LONG_PTR))) : 0;
}

DWORD WINAPI GetClassLongA(HWND h, int index) {
    if (!kernel::gui_thread_check("GetClassLongA"))
        return 0;
    Window* w = checked_window(h);
    return w ? static_cast<DWORD>(get_class_long(*w, index, false, sizeof(LONG))) : 0;
}

DWORD WINAPI GetClassLongW(HWND h, int index) {
    if (!kernel::gui_thread_check("GetClassLongW"))
        return 0;
    Window* w = checked_window(h);
    return w ? static_cast<DWORD>(get_class_long(*w, index, true, sizeof(LONG))) : 0;
}

DWORD WINAPI SetClassLongA(HWND h, int index, LONG v) {
    if (!kernel::gui_thread_check("SetClassLongA"))
        return 0;
    Window* w = checked_window(h);
    return w ? static_cast<DWORD>(set_class_long(*w, index, v, false, sizeof(LONG))) : 0;
}

DWORD WINAPI SetClassLongW(HWND h, int index, LONG v) {
    if (!kernel::gui_thread_check("SetClassLongW"))
        return 0;
    Window* w = checked_window(h);
    return w ? static_cast<DWORD>(set_class_long(*w, index, v, true, sizeof(LONG))) : 0;
}

// Words are the class's extra bytes, and its atom.
WORD WINAPI GetClassWord(HWND h, int index) {
    return word_entry("GetClassWord", h, index >= 0 || index == GCW_ATOM,
                      [&](Window& w) { return get_class_long(w, index, true, sizeof(WORD)); });
}

WORD WINAPI SetClassWord(HWND h, int index, WORD v) {
    return word_entry("SetClassWord", h, index >= 0,
                      [&](Window& w) { return set_class_long(w, index, v, true, sizeof(WORD)); });
}
