// The item texts of list and combo boxes between the ANSI and Unicode sets:
// a string going in is converted, one coming out is read in the window's
// set and handed back in the caller's. Owner-drawn lists without strings
// carry item data in lParam and pass unchanged.
#include "platform/user/wm.h"

#include <win32/winuser.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace kestrel::user {
namespace {

// Sits between a caller and a list or combo procedure that use different character sets.
// call_list_text looks up the window, works out its control kind and whether it stores strings,
// then picks one of three routes. Text going in is converted into a temporary and forwarded; text
// or length queries fetch the item from the procedure, convert it and answer in the caller's
// units; the rest goes through untouched. Nothing is kept between calls.
enum class Kind { None, List, Combo };

// The class name decides, so a control registered under another name gets None and its messages
// pass unconverted.
Kind kind_of(const Window& w) {
    const std::u16string& name = w.cls->name;
    if (equal_nocase(name, u"ListBox") || equal_nocase(name, u"ComboLBox"))
        return Kind::List;
    if (equal_nocase(name, u"ComboBox"))
        return Kind::Combo;
    return Kind::None;
}

// An owner-drawn style alone gives false, and with the HASSTRINGS bit true. Converting without
// this test would read item data as a string pointer.
bool holds_strings(Kind kind, DWORD style) {
    if (kind == Kind::List)
        return !(style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (style & LBS_HASSTRINGS);
    return !(style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (style & CBS_HASSTRINGS);
}

// Messages are matched per kind: an LB_ message sent to a combo box is not converted.
bool string_in(Kind kind, UINT msg) {
    if (kind == Kind::List)
        return msg == LB_ADDSTRING || msg == LB_INSERTSTRING || msg == LB_FINDSTRING ||
               msg == LB_FINDSTRINGEXACT || msg == LB_SELECTSTRING || msg == LB_DIR ||
               msg == LB_ADDFILE;
    return msg == CB_ADDSTRING || msg == CB_INSERTSTRING || msg == CB_FINDSTRING ||
           msg == CB_FINDSTRINGEXACT || msg == CB_SELECTSTRING || msg == CB_DIR;
}

LRESULT raw(LONG_PTR proc, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto fn = reinterpret_cast<WNDPROC>(proc);
    return fn ? fn(h, msg, wp, lp) : 0;
}

// Item `index`'s text as the window procedure keeps it, converted to the
// other set; false when there is no such item.
template <class Out>
bool item_text(LONG_PTR proc, bool proc_unicode, HWND h, UINT len_msg, UINT text_msg, WPARAM index,
               Out& out) {
    const LRESULT len = raw(proc, h, len_msg, index, 0);
    // LB_ERR and CB_ERR are both -1.
    if (len < 0)
        return false;
    const std::size_t n = static_cast<std::size_t>(len);
    if (proc_unicode) {
        std::u16string buf(n + 1, u'\0');
        const LRESULT got = raw(proc, h, text_msg, index, reinterpret_cast<LPARAM>(buf.data()));
        // The extra element holds the terminator. The returned count is capped at n: with n 5, a
        // result of 3 keeps 3, 9 keeps 5, and -1 gives an empty text.
        buf.resize(got < 0 ? 0 : std::min(n, static_cast<std::size_t>(got)));
        if constexpr (std::is_same_v<Out, std::string>)
            out = wide_to_ansi(buf);
    } else {
        std::string buf(n + 1, '\0');
        const LRESULT got = raw(proc, h, text_msg, index, reinterpret_cast<LPARAM>(buf.data()));
        buf.resize(got < 0 ? 0 : std::min(n, static_cast<std::size_t>(got)));
        if constexpr (std::is_same_v<Out, std::u16string>)
            out = ansi_to_wide(buf);
    }
    return true;
}

// The length is counted after conversion, so a length query must fetch the text too. In a
// double-byte code page, one wide character may become two bytes: the procedure says 1, the caller
// gets 2, and 3 bytes are copied with the terminator.
template <class Text>
LRESULT text_out(LONG_PTR proc, bool proc_unicode, HWND h, UINT len_msg, UINT text_msg,
                 WPARAM index, LPARAM lp, bool length_only) {
    Text text;
    if (!item_text(proc, proc_unicode, h, len_msg, text_msg, index, text))
        return LB_ERR;
    if (!length_only && lp)
        std::memcpy(reinterpret_cast<void*>(lp), text.c_str(),
                    (text.size() + 1) * sizeof(typename Text::value_type));
    return static_cast<LRESULT>(text.size());
}

} // namespace

LRESULT call_list_text(LONG_PTR proc, bool proc_unicode, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    const Window* w = lookup_window(h);
    const Kind kind = w ? kind_of(*w) : Kind::None;
    if (kind == Kind::None || !holds_strings(kind, w->style))
        return raw(proc, h, msg, wp, lp);
    // A null lParam falls through and reaches the procedure as null.
    if (string_in(kind, msg) && lp) {
        if (proc_unicode) {
            // The converted string lives only until the procedure returns, so the procedure must
            // copy what it wants to keep.
            std::u16string s = ansi_to_wide(reinterpret_cast<LPCSTR>(lp));
            return raw(proc, h, msg, wp, reinterpret_cast<LPARAM>(s.c_str()));
        }
        std::string s = wide_to_ansi(reinterpret_cast<LPCWSTR>(lp));
        return raw(proc, h, msg, wp, reinterpret_cast<LPARAM>(s.c_str()));
    }
    const UINT len_msg = kind == Kind::List ? LB_GETTEXTLEN : CB_GETLBTEXTLEN;
    const UINT text_msg = kind == Kind::List ? LB_GETTEXT : CB_GETLBTEXT;
    if (msg != len_msg && msg != text_msg)
        return raw(proc, h, msg, wp, lp);
    const bool length_only = msg == len_msg;
    // The caller's set is the other one.
    if (proc_unicode)
        return text_out<std::string>(proc, true, h, len_msg, text_msg, wp, lp, length_only);
    return text_out<std::u16string>(proc, false, h, len_msg, text_msg, wp, lp, length_only);
}

} // namespace kestrel::user
