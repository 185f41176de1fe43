// Menus from templates in memory or a module's RT_MENU resources: the
// classic form (version 0: flags, id, text; MF_END closes a level) and the
// extended one (version 1: DWORD-aligned items, a help id before submenus).
#include "platform/user/menu/template.h"

#include "platform/user/dialog/dialog.h"
#include "platform/user/menu/menu.h"
#include "platform/user/services/res_data.h"

#include "platform/kernel/thread.h"

#include <win32/winerror.h>

namespace kestrel::user::menu {

namespace {

// Menus this deep are malformed rather than meant.
constexpr int kMaxDepth = 32;

// Reads the template front to back without passing the end of the span. A read that doesn't fit
// returns false, and the parsers give up at the first false, so a half-finished read is never
// resumed.
class Reader {
public:
    explicit Reader(std::span<const BYTE> b) : bytes_(b) {}

    // Assembles the value byte by byte, low byte first, so the data needs no alignment: bytes 34
    // 12 give 0x1234. The size test compares what is left, not `at_ + 2`, which can't overflow.
    bool word(WORD& v) {
        if (at_ > bytes_.size() || bytes_.size() - at_ < 2)
            return false;
        v = static_cast<WORD>(bytes_[at_] | (bytes_[at_ + 1] << 8));
        at_ += 2;
        return true;
    }
    // Two words, the low one first; if only the low one fits, the position has already moved past
    // it when this fails.
    bool dword(DWORD& v) {
        WORD lo = 0, hi = 0;
        if (!word(lo) || !word(hi))
            return false;
        v = lo | (static_cast<DWORD>(hi) << 16);
        return true;
    }
    // Reads UTF-16 units up to and including the zero. Text that reaches the end of the bytes
    // without a zero is a failure, not a short string.
    bool text(std::u16string& out) {
        out.clear();
        for (WORD c;;) {
            if (!word(c))
                return false;
            if (c == 0)
                return true;
            out.push_back(static_cast<char16_t>(c));
        }
    }
    // `at_` never exceeds the size, so the subtraction can't wrap; landing exactly on the end is
    // allowed.
    bool skip(std::size_t n) {
        if (n > bytes_.size() - at_)
            return false;
        at_ += n;
        return true;
    }
    // Rounds the position up to a multiple of four, counted from the start of the template and not
    // from its address in memory: at 10 it skips 2, at 12 nothing.
    bool align4() { return skip((4 - at_ % 4) % 4); }

private:
    std::span<const BYTE> bytes_;
    std::size_t at_ = 0;
};

// Bits of the flags word in an extended item: a submenu follows, and this is the last item of its
// level.
constexpr WORD kExPopup = 0x01;
constexpr WORD kExLast = 0x80;

// Appends one level of items to `into` and calls itself for each popup. The position in `r` is
// shared, so when the inner call returns, reading goes on with the popup's next sibling.
bool read_classic(Reader& r, HMENU into, int depth) {
    // The top level is depth 0, so depths 0 to 32 are read and a popup below that fails the whole
    // template, which bounds the recursion.
    if (depth > kMaxDepth)
        return false;
    for (;;) {
        WORD flags = 0, id = 0;
        std::u16string text;
        if (!r.word(flags))
            return false;
        // A popup item has no id word: its text follows the flags directly. Reading one here would
        // take the first character of the text as the id.
        if (!(flags & MF_POPUP) && !r.word(id))
            return false;
        if (!r.text(text))
            return false;
        // MF_END only marks the end of the level, and its value is also that of MF_HILITE, so left
        // in it would reach AppendMenuW as a highlight. MF_POPUP is put back for popups below.
        const UINT item_flags = flags & ~static_cast<UINT>(MF_END | MF_POPUP);
        if (flags & MF_POPUP) {
            HMENU sub = new_menu(true);
            if (!sub || !AppendMenuW(into, item_flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub),
                                     text.c_str())) {
                destroy_menu(sub);
                return false;
            }
            // The submenu is attached before its items are read, so on failure it already hangs in
            // `into`, and only menu_from_template destroys anything, starting from the top.
            if (!read_classic(r, sub, depth + 1))
                return false;
        } else {
            // A string item with no text and no id is the template's
            // separator.
            const bool separator = text.empty() && id == 0 && !(flags & MF_OWNERDRAW);
            if (!AppendMenuW(into, separator ? MF_SEPARATOR : item_flags, id,
                             separator ? nullptr : text.c_str()))
                return false;
        }
        // Tested after the popup's items are read, since MF_END on a popup ends the level that
        // holds the popup, not the one inside it.
        if (flags & MF_END)
            return true;
    }
}

// The extended counterpart of read_classic, with the same recursion and depth limit. Type, state
// and id are full DWORDs, and each item is padded to four bytes after its text.
bool read_extended(Reader& r, HMENU into, int depth) {
    if (depth > kMaxDepth)
        return false;
    for (;;) {
        DWORD type = 0, state = 0, id = 0;
        WORD flags = 0;
        std::u16string text;
        if (!r.dword(type) || !r.dword(state) || !r.dword(id) || !r.word(flags) || !r.text(text) ||
            !r.align4())
            return false;
        MENUITEMINFOW mi{};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID;
        mi.fType = type & ~static_cast<DWORD>(MFT_BITMAP);
        mi.fState = state;
        mi.wID = id;
        // Only plain text items take the string. For separators, bitmaps and owner-drawn items the
        // text is read, to keep the position right, and then dropped.
        if (!(type & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW))) {
            mi.fMask |= MIIM_STRING;
            mi.dwTypeData = text.data();
        }
        HMENU sub = nullptr;
        if (flags & kExPopup) {
            // The help id stands between the popup's text and its first child item, so it has to
            // be consumed even though the menu doesn't keep it.
            DWORD help = 0;
            if (!r.dword(help))
                return false;
            sub = new_menu(true);
            if (!sub)
                return false;
            mi.fMask |= MIIM_SUBMENU;
            mi.hSubMenu = sub;
        }
        if (!InsertMenuItemW(into, static_cast<UINT>(-1), TRUE, &mi)) {
            destroy_menu(sub);
            return false;
        }
        if (sub && !read_extended(r, sub, depth + 1))
            return false;
        if (flags & kExLast)
            return true;
    }
}

} // namespace

// Nothing is handed out half built: when a level fails, the menu made so far is destroyed and the
// caller gets nullptr.
HMENU menu_from_template(std::span<const BYTE> bytes) {
    Reader r(bytes);
    WORD version = 0, offset = 0;
    if (!r.word(version) || !r.word(offset)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // The offset counts from the end of its own field to the first item.
    if ((version != 0 && version != 1) || !r.skip(offset)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    HMENU m = new_menu(false);
    if (!m)
        return nullptr;
    bool ok = version == 0 ? read_classic(r, m, 0) : read_extended(r, m, 0);
    if (!ok) {
        destroy_menu(m);
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return m;
}

} // namespace kestrel::user::menu

using namespace kestrel;
using namespace kestrel::user;

namespace {

// Serves both name types, as resource_data accepts either. An empty result returns nullptr without
// setting an error here.
template <class C>
HMENU load_menu(const char* api, HINSTANCE inst, const C* name) {
    if (!kernel::gui_thread_check(api))
        return nullptr;
    std::span<const BYTE> bytes = services::resource_data(inst, name, 4 /* RT_MENU */);
    if (bytes.empty())
        return nullptr;
    return menu::menu_from_template(bytes);
}

// The caller passes a bare pointer with no length, so template_bytes supplies the span that bounds
// the reading. The A and W forms share this path because template text is read as UTF-16 either
// way.
HMENU load_indirect(const char* api, const void* tmpl) {
    if (!kernel::gui_thread_check(api))
        return nullptr;
    if (!tmpl) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return menu::menu_from_template(dialog::template_bytes(tmpl));
}

} // namespace

HMENU WINAPI LoadMenuA(HINSTANCE inst, LPCSTR name) {
    return load_menu("LoadMenuA", inst, name);
}

HMENU WINAPI LoadMenuW(HINSTANCE inst, LPCWSTR name) {
    return load_menu("LoadMenuW", inst, name);
}

HMENU WINAPI LoadMenuIndirectA(const MENUTEMPLATEA* tmpl) {
    return load_indirect("LoadMenuIndirectA", tmpl);
}

HMENU WINAPI LoadMenuIndirectW(const MENUTEMPLATEW* tmpl) {
    return load_indirect("LoadMenuIndirectW", tmpl);
}
