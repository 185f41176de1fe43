// Menu objects and their items: creation and destruction, inserting,
// changing and removing items, MENUITEMINFO and MENUINFO, and the item
// state calls (check, enable, default, hilite).
#include "platform/user/menu/menu.h"

#include "platform/kernel/codepage.h"
#include "platform/kernel/thread.h"

#include <win32/winerror.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

namespace kestrel::user::menu {

namespace {

// One table holds the live menus, and find_menu, new_menu and destroy_menu go through it. It is
// created on first use and never freed, so no static destructor can take it away from code that
// still runs while the process ends.
kernel::HandleTable<Menu>& table() {
    static auto* t = new kernel::HandleTable<Menu>(kernel::HandleKind::Menu);
    return *t;
}

// The two overloads let the templates below take either kind of string: the content pointer's type
// picks one, and items store UTF-16 whichever API filled them. A null string gives empty text.
std::u16string text_of(LPCSTR s) {
    return s ? kernel::ansi_to_utf16(s) : std::u16string();
}
std::u16string text_of(LPCWSTR s) {
    return s ? std::u16string(s) : std::u16string();
}

// Whether `inner` is `outer` or lies anywhere below it.
bool contains_menu(HMENU outer, HMENU inner, int depth = 0) {
    // Comparing handles before the lookup makes a menu count as containing itself, so
    // valid_submenu also refuses to put a menu directly into itself.
    if (outer == inner)
        return true;
    // find_menu, not menu_from: an item may still hold the handle of a submenu destroyed on its
    // own, and meeting one here must not change the caller's last error. The depth limit bounds
    // the recursion.
    Menu* m = find_menu(outer);
    if (!m || depth > 64)
        return false;
    for (const MenuItem& it : m->items)
        if (it.submenu && contains_menu(it.submenu, inner, depth + 1))
            return true;
    return false;
}

// A submenu may be given to an item when it is a live menu that does not
// hold the menu it goes into (a menu inside itself would never end).
bool valid_submenu(HMENU parent, HMENU sub) {
    if (!menu_from(sub))
        return false;
    // The search starts at the submenu and looks for the parent, as that is the direction in which
    // a cycle would close. If A already holds B, appending A to B asks whether A contains B, finds
    // it, and fails with ERROR_INVALID_PARAMETER.
    if (contains_menu(sub, parent)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

// An item as the MF_* calls describe it.
template <class C>
bool item_from_flags(HMENU parent, UINT flags, UINT_PTR id, const C* content, MenuItem& it) {
    // Starts from a blank item, so nothing the caller had in it survives. On failure the item is
    // only partly filled and the callers drop it.
    it = MenuItem{};
    // The MF_* bits have the same values as their MFS_* and MFT_* counterparts, so the flags can
    // be masked straight into state and type without a translation table.
    it.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
    it.type = flags & (MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY);
    if (flags & MF_POPUP) {
        // With MF_POPUP the id argument carries the submenu's handle instead of a command.
        // valid_submenu sets the last error when it refuses.
        auto sub = reinterpret_cast<HMENU>(id);
        if (!valid_submenu(parent, sub))
            return false;
        it.submenu = sub;
    }
    // Set for popup items too, where it is the low 32 bits of the submenu's handle. GetMenuItemID
    // therefore tests submenu before it answers an id.
    it.id = static_cast<UINT>(id);
    // The order of the tests settles mixed flags: separator wins over bitmap, bitmap over
    // owner-draw, and a string is what remains. What content means follows from the branch taken:
    // ignored, a bitmap handle, the application's own value, or text.
    if (flags & MF_SEPARATOR) {
        it.type |= MFT_SEPARATOR;
    } else if (flags & MF_BITMAP) {
        it.type |= MFT_BITMAP;
        it.bitmap = reinterpret_cast<HBITMAP>(const_cast<C*>(content));
    } else if (flags & MF_OWNERDRAW) {
        it.type |= MFT_OWNERDRAW;
        it.data = reinterpret_cast<ULONG_PTR>(content);
    } else if (!content) {
        // A string item without a string is a separator, as it always was.
        it.type |= MFT_SEPARATOR;
    } else {
        it.text = text_of(content);
    }
    return true;
}

// Where a new item goes: before the item at `pos` (by position or by
// command), or at the end for -1 or a position past the last item.
bool insert_item(HMENU h, UINT pos, bool by_position, MenuItem item) {
    // The caller's item is taken by value and moved in at the end, so a failed lookup leaves the
    // menu unchanged.
    Menu* m = menu_from(h);
    if (!m)
        return false;
    // A search by command may end in a submenu, and the new item then goes into that submenu, not
    // into h. Inserting before command 20 that sits at index 2 of a submenu sets holder to the
    // submenu and index to 2.
    Menu* holder = m;
    int index = static_cast<int>(m->items.size());
    if (by_position) {
        if (pos < m->items.size())
            index = static_cast<int>(pos);
    } else if (pos != static_cast<UINT>(-1)) {
        if (!find_item(h, pos, false, &holder, &index)) {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return false;
        }
    }
    // Inserting can move the vector's storage, so a MenuItem pointer or reference obtained before
    // this call must not be used afterwards.
    holder->items.insert(holder->items.begin() + index, std::move(item));
    return true;
}

// Builds the item completely before touching the menu, so a refused submenu leaves the menu as it
// was. The position is always the end of h itself, never of a submenu.
template <class C>
bool append_menu(const char* api, HMENU h, UINT flags, UINT_PTR id, const C* content) {
    if (!kernel::gui_thread_check(api) || !menu_from(h))
        return false;
    MenuItem it;
    if (!item_from_flags(h, flags, id, content, it))
        return false;
    Menu* m = find_menu(h);
    m->items.push_back(std::move(it));
    return true;
}

// Without MF_BYPOSITION, pos is a command id that insert_item searches for through the submenus as
// well.
template <class C>
bool insert_menu(const char* api, HMENU h, UINT pos, UINT flags, UINT_PTR id, const C* content) {
    if (!kernel::gui_thread_check(api) || !menu_from(h))
        return false;
    MenuItem it;
    if (!item_from_flags(h, flags, id, content, it))
        return false;
    return insert_item(h, pos, (flags & MF_BYPOSITION) != 0, std::move(it));
}

// Replaces an item as a whole: type, state, id, text and data come from the arguments alone, and
// only the check mark bitmaps carry over. The new item is built and checked first, so a failure
// leaves the old one in place.
template <class C>
bool modify_menu(const char* api, HMENU h, UINT pos, UINT flags, UINT_PTR id, const C* content) {
    if (!kernel::gui_thread_check(api) || !menu_from(h))
        return false;
    MenuItem* old = find_item(h, pos, (flags & MF_BYPOSITION) != 0);
    if (!old) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return false;
    }
    MenuItem it;
    if (!item_from_flags(h, flags, id, content, it))
        return false;
    // Looked up afresh rather than keeping the first pointer, which is only good as long as the
    // item vector does not change.
    old = find_item(h, pos, (flags & MF_BYPOSITION) != 0);
    // A submenu replaced by ModifyMenu is destroyed, as the item owned it.
    HMENU dropped = old->submenu != it.submenu ? old->submenu : nullptr;
    // SetMenuItemBitmaps sets these separately and the MF_* arguments cannot express them, so
    // without the copy each ModifyMenu would lose the custom check marks.
    it.check_on = old->check_on;
    it.check_off = old->check_off;
    *old = std::move(it);
    // Tested after the replacement, so the replaced item itself no longer counts. If another item
    // below h still shows the same submenu, it stays alive; otherwise nothing under h refers to it
    // and it is destroyed.
    if (dropped && !contains_menu(h, dropped))
        destroy_menu(dropped);
    return true;
}

// Serves both RemoveMenu and DeleteMenu. With destroy_sub false the submenu is only detached: its
// handle stays valid, and the caller has to destroy it or attach it elsewhere.
bool remove_item(HMENU h, UINT pos, UINT flags, bool destroy_sub) {
    if (!menu_from(h))
        return false;
    Menu* holder = nullptr;
    int index = -1;
    if (!find_item(h, pos, (flags & MF_BYPOSITION) != 0, &holder, &index)) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return false;
    }
    // Read before the erase, which destroys the item and shifts the later ones down.
    HMENU sub = holder->items[static_cast<std::size_t>(index)].submenu;
    holder->items.erase(holder->items.begin() + index);
    // Keeps the selection on the same item while the menu is shown. With item 3 selected, removing
    // item 1 moves the selection to 2, removing item 3 clears it to -1, and removing item 5 leaves
    // it alone.
    if (holder->selected == index)
        holder->selected = -1;
    else if (holder->selected > index)
        --holder->selected;
    if (destroy_sub && sub)
        destroy_menu(sub);
    return true;
}

// Copies a string out the way GetMenuString and MIIM_STRING do: with no
// buffer the length; else as much as fits, terminated.
template <class C>
UINT copy_text(const std::u16string& text, C* out, UINT max) {
    // Converting first means that lengths count characters of the caller's kind: bytes of the ANSI
    // text for the A calls, UTF-16 units for the W calls.
    std::basic_string<C> s;
    if constexpr (sizeof(C) == 1)
        s = kernel::utf16_to_ansi(text);
    else
        s.assign(text.begin(), text.end());
    if (!out || max == 0)
        return static_cast<UINT>(s.size());
    // One place is kept for the terminator, which the result does not count. "Open" into a buffer
    // of 3 copies "Op" and returns 2; a buffer of 1 receives just the terminator and returns 0.
    UINT n = std::min<UINT>(static_cast<UINT>(s.size()), max - 1);
    std::copy_n(s.begin(), n, out);
    out[n] = 0;
    return n;
}

// MENUITEMINFO without hbmpItem: the size programs written before it used.
template <class Info>
constexpr UINT kOldInfoSize = static_cast<UINT>(offsetof(Info, hbmpItem));

// Accepts exactly two sizes, the full structure and the one that ends before hbmpItem. This has to
// pass before other fields are read, as cbSize tells how much memory the caller really supplied.
template <class Info>
bool info_size_ok(const Info* info) {
    if (!info || (info->cbSize != sizeof(Info) && info->cbSize != kOldInfoSize<Info>)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

// The fields that pass unchanged between an item and MENUITEMINFO, into
// the item or out of it.
template <bool IntoItem, class Item, class Info>
void plain_fields(Item& it, Info& info) {
    // The direction is fixed at compile time, so one list of fields serves both ways. When reading
    // into an item, Info may be const because the branch that writes to it is not instantiated.
    auto pass = [](auto& item_field, auto& info_field) {
        if constexpr (IntoItem)
            item_field = info_field;
        else
            info_field = item_field;
    };
    const UINT mask = info.fMask;
    if (mask & MIIM_ID)
        pass(it.id, info.wID);
    if (mask & MIIM_SUBMENU)
        pass(it.submenu, info.hSubMenu);
    if (mask & MIIM_CHECKMARKS) {
        pass(it.check_on, info.hbmpChecked);
        pass(it.check_off, info.hbmpUnchecked);
    }
    if (mask & MIIM_DATA)
        pass(it.data, info.dwItemData);
    // A caller with the shorter structure has no hbmpItem, so touching it would read or write past
    // the caller's memory. MIIM_BITMAP is ignored for such a caller.
    if ((mask & MIIM_BITMAP) && info.cbSize >= sizeof(Info))
        pass(it.bitmap, info.hbmpItem);
}

// Changes an item by the mask, for SetMenuItemInfo on a live item and for InsertMenuItem on a
// blank one. Fields outside the mask keep their values.
template <class Info>
bool set_item_info(HMENU h, MenuItem& it, const Info& info) {
    using C = std::remove_pointer_t<decltype(info.dwTypeData)>;
    const UINT mask = info.fMask;
    // This is the one check that can fail, and it comes before the first change so that a refusal
    // leaves the item untouched. Passing the submenu the item already has, or null to detach it,
    // skips the check.
    if (mask & MIIM_SUBMENU) {
        if (info.hSubMenu && info.hSubMenu != it.submenu && !valid_submenu(h, info.hSubMenu))
            return false;
    }
    if (mask & MIIM_TYPE) {
        // The old mask sets the whole type and the content with it.
        it.type = info.fType;
        // Cleared for each type, so an item that becomes a separator, a bitmap or owner-drawn does
        // not keep its earlier text.
        it.text.clear();
        if (info.fType & MFT_BITMAP)
            it.bitmap = reinterpret_cast<HBITMAP>(info.dwTypeData);
        else if (!(info.fType & (MFT_SEPARATOR | MFT_OWNERDRAW)))
            it.text = text_of(static_cast<const C*>(info.dwTypeData));
    }
    // The item's own MFT_BITMAP bit is kept and the caller's is dropped, as that bit says what the
    // content is. Setting MFT_RIGHTJUSTIFY (0x4000) on a bitmap item (0x0004) gives 0x4004.
    if (mask & MIIM_FTYPE) {
        // The type alone: a string or a picture stays as it is.
        it.type = (info.fType & ~static_cast<UINT>(MFT_BITMAP)) | (it.type & MFT_BITMAP);
    }
    // Runs after the type steps, so with MIIM_FTYPE and MIIM_STRING together the text wins and the
    // bitmap bit goes. The bitmap handle itself is not cleared.
    if (mask & MIIM_STRING) {
        it.text = text_of(static_cast<const C*>(info.dwTypeData));
        // Text on a bitmap-only item makes it a text item again.
        it.type &= ~static_cast<UINT>(MFT_BITMAP);
    }
    // MFS_GRAYED is 3 and so covers both MF_GRAYED and MF_DISABLED. Bits outside the mask are
    // dropped instead of being stored.
    if (mask & MIIM_STATE)
        it.state = info.fState & (MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT);
    plain_fields<true>(it, info);
    // Layout measures an owner-drawn item once and then relies on the stored size. Clearing the
    // flag makes it ask again after a change that may affect the size; state, id and check marks
    // do not clear it.
    if (mask & (MIIM_TYPE | MIIM_FTYPE | MIIM_STRING | MIIM_BITMAP | MIIM_DATA))
        it.measured = false;
    return true;
}

// Fills the fields the mask asks for and leaves the rest of the caller's structure as it came in.
template <class Info>
bool get_item_info(const MenuItem& it, Info& info) {
    using C = std::remove_pointer_t<decltype(info.dwTypeData)>;
    const UINT mask = info.fMask;
    if (mask & (MIIM_TYPE | MIIM_FTYPE))
        info.fType = it.type;
    const bool text_type = !(it.type & (MFT_BITMAP | MFT_SEPARATOR | MFT_OWNERDRAW));
    // For a bitmap item the old mask answers the handle in dwTypeData itself. Zeroing cch also
    // matters to the next step: if MIIM_STRING is set as well, it then takes the length branch and
    // does not write text through the handle.
    if ((mask & MIIM_TYPE) && !text_type) {
        if (it.type & MFT_BITMAP)
            info.dwTypeData = reinterpret_cast<C*>(it.bitmap);
        info.cch = 0;
    }
    if ((mask & MIIM_STRING) || ((mask & MIIM_TYPE) && text_type)) {
        // cch is the buffer's size in characters going in, the text's
        // length coming out.
        if (info.dwTypeData && info.cch)
            info.cch = copy_text(it.text, info.dwTypeData, info.cch);
        else
            info.cch = copy_text(it.text, static_cast<C*>(nullptr), 0);
    }
    if (mask & MIIM_STATE)
        info.fState = it.state;
    plain_fields<false>(it, info);
    return true;
}

// Shared by the Get and Set calls in both character sets. The structure is written only when set
// is false; set_item_info takes it as const, which is why the Set calls may cast const away.
template <class Info>
BOOL item_info(const char* api, HMENU h, UINT item, BOOL by_pos, Info* info, bool set) {
    if (!kernel::gui_thread_check(api) || !menu_from(h) || !info_size_ok(info))
        return FALSE;
    MenuItem* it = find_item(h, item, by_pos != FALSE);
    if (!it) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    if (set)
        return set_item_info(h, *it, *info);
    return get_item_info(*it, *info);
}

// The item is filled from a blank MenuItem, so fields not named in the mask get the defaults: a
// string item with no text, state 0 and id 0.
template <class Info>
BOOL insert_item_info(const char* api, HMENU h, UINT item, BOOL by_pos, const Info* info) {
    if (!kernel::gui_thread_check(api) || !menu_from(h) || !info_size_ok(info))
        return FALSE;
    MenuItem it;
    if (!set_item_info(h, it, *info))
        return FALSE;
    return insert_item(h, item, by_pos != FALSE, std::move(it));
}

template <class C>
int get_menu_string(const char* api, HMENU h, UINT item, C* out, int max, UINT flags) {
    if (!kernel::gui_thread_check(api) || !menu_from(h))
        return 0;
    MenuItem* it = find_item(h, item, (flags & MF_BYPOSITION) != 0);
    if (!it) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return 0;
    }
    // A null buffer or a max of zero or less asks for the length. Testing max here, while it is
    // still signed, keeps a negative value from turning into a huge unsigned size.
    if (out && max > 0)
        return static_cast<int>(copy_text(it->text, out, static_cast<UINT>(max)));
    return static_cast<int>(copy_text(it->text, static_cast<C*>(nullptr), 0));
}

// The default item of a menu, going into the default's submenu with
// GMDI_GOINTOPOPUPS; its index and holder.
const MenuItem* default_item(Menu* m, UINT flags, Menu** holder, int* index, int depth = 0) {
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (!(it.state & MFS_DEFAULT))
            continue;
        // A disabled default ends the search with no result instead of moving on to a later item,
        // unless GMDI_USEDISABLED is given.
        if (item_disabled(it) && !(flags & GMDI_USEDISABLED))
            return nullptr;
        // The submenu's default is preferred, but if it has none, or only a disabled one, the
        // answer falls back to this item. The inner call has then set neither holder nor index, so
        // both are filled in below for this level.
        if ((flags & GMDI_GOINTOPOPUPS) && it.submenu && depth < 64)
            if (Menu* sub = find_menu(it.submenu))
                if (const MenuItem* inner = default_item(sub, flags, holder, index, depth + 1))
                    return inner;
        *holder = m;
        *index = static_cast<int>(i);
        return &it;
    }
    return nullptr;
}

// The entry checks of SetMenuInfo and GetMenuInfo: the menu, and a
// MENUINFO of its one size.
Menu* menu_for_info(const char* api, HMENU h, const MENUINFO* info) {
    // The menu is looked up before the structure is checked, so a bad handle reports
    // ERROR_INVALID_MENU_HANDLE even when info is wrong too.
    if (!kernel::gui_thread_check(api))
        return nullptr;
    Menu* m = menu_from(h);
    if (m && (!info || info->cbSize != sizeof(MENUINFO))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return m;
}

// MENUINFO's fields into the menu or out of it.
template <bool IntoMenu, class M, class Info>
void menu_info_fields(M& m, Info& info) {
    // As in plain_fields, the template argument picks the direction, and fields whose mask bit is
    // clear are not touched on either side.
    auto pass = [](auto& menu_field, auto& info_field) {
        if constexpr (IntoMenu)
            menu_field = info_field;
        else
            info_field = menu_field;
    };
    if (info.fMask & MIM_STYLE)
        pass(m.style, info.dwStyle);
    if (info.fMask & MIM_MAXHEIGHT)
        pass(m.max_height, info.cyMax);
    if (info.fMask & MIM_BACKGROUND)
        pass(m.background, info.hbrBack);
    if (info.fMask & MIM_HELPID)
        pass(m.help_id, info.dwContextHelpID);
    if (info.fMask & MIM_MENUDATA)
        pass(m.data, info.dwMenuData);
}

} // namespace

// Leaves the last error alone, which suits walks over submenus and IsMenu, where a dead handle is
// an ordinary answer. The table keeps ownership, so the pointer must not be used once the menu may
// have been destroyed.
Menu* find_menu(HMENU h) {
    return table().get(kernel::to_value(h));
}

Menu* menu_from(HMENU h) {
    Menu* m = find_menu(h);
    if (!m)
        SetLastError(ERROR_INVALID_MENU_HANDLE);
    return m;
}

HMENU new_menu(bool popup) {
    auto m = std::make_shared<Menu>();
    m->popup = popup;
    // The shared pointer is moved into the table on the next line, so the plain pointer is what
    // remains for storing the handle. It may be used only if add succeeded.
    Menu* raw = m.get();
    kernel::HandleValue v = table().add(std::move(m));
    if (!v) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The menu knows its own handle so that code which reached it through an item search can get
    // back to it, as EnableMenuItem and HiliteMenuItem do with the holder.
    raw->handle = kernel::to_handle<HMENU>(v);
    return raw->handle;
}

void destroy_menu(HMENU h) {
    // The handle is taken out of the table before anything else. A submenu reached twice, or a
    // menu reached again from below, is then no longer found and the recursion stops. The local
    // shared pointer keeps the items alive for the loop below.
    std::shared_ptr<Menu> m = table().remove(kernel::to_value(h));
    if (!m)
        return;
    // The window goes while the handle is already dead, so code that runs during DestroyWindow and
    // looks the menu up by handle finds nothing.
    if (m->window && IsWindow(m->window))
        DestroyWindow(m->window);
    for (const MenuItem& it : m->items)
        if (it.submenu)
            destroy_menu(it.submenu);
}

MenuItem* find_item(HMENU h, UINT item, bool by_position, Menu** owner, int* index) {
    Menu* m = find_menu(h);
    if (!m)
        return nullptr;
    // The position counts in h alone and does not enter submenus. Callers cast negative positions
    // to UINT, so -1 becomes a huge number and fails this range check.
    if (by_position) {
        if (item >= m->items.size())
            return nullptr;
        if (owner)
            *owner = m;
        if (index)
            *index = static_cast<int>(item);
        return &m->items[item];
    }
    // By command: the item itself first, then its submenu, in order.
    struct Search {
        static MenuItem* in(Menu* m, UINT id, Menu** owner, int* index, int depth) {
            for (std::size_t i = 0; i < m->items.size(); ++i) {
                MenuItem& it = m->items[i];
                // Separators are passed over because they commonly carry id 0 and would otherwise
                // hide a real command with that id. A popup item can match by its own id before
                // its submenu is searched.
                if (it.id == id && !(it.type & MFT_SEPARATOR)) {
                    if (owner)
                        *owner = m;
                    if (index)
                        *index = static_cast<int>(i);
                    return &it;
                }
                // Depth first: a match inside the first item's submenu is found before a match on
                // the second item. The owner and index are written at the level of the match, so
                // they always belong together.
                if (it.submenu && depth < 64)
                    if (Menu* sub = find_menu(it.submenu))
                        if (MenuItem* found = in(sub, id, owner, index, depth + 1))
                            return found;
            }
            return nullptr;
        }
    };
    return Search::in(m, item, owner, index, 0);
}

WCHAR mnemonic_of(std::u16string_view text) {
    // Stopping one short of the end means a trailing & has no character after it and is ignored.
    // "&Open" gives O, and "Cut && &Paste" skips the pair, which stands for a literal &, and gives
    // P. A tab ends the search, so an & in the accelerator part does not count.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'\t')
            return 0;
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return kernel::upper_char(text[i + 1]);
    }
    return 0;
}

bool item_disabled(const MenuItem& item) {
    // MFS_GRAYED holds two bits, the values of MF_GRAYED and MF_DISABLED, so either one is enough
    // to make the item disabled.
    return (item.state & MFS_GRAYED) != 0;
}

bool item_selectable(const MenuItem& item) {
    // Disabled items count as selectable; callers that must not act on them have to ask
    // item_disabled too.
    return !(item.type & MFT_SEPARATOR);
}

UINT old_style_flags(const Menu& m, const MenuItem& it) {
    // State and type can be joined in one word because their bits do not overlap in the MF_*
    // scheme. MF_POPUP and MF_SYSMENU are not stored in the item and are derived from its submenu
    // and its menu.
    UINT f = (it.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT)) |
             (it.type & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_MENUBARBREAK | MF_MENUBREAK |
                         MF_RIGHTJUSTIFY | MFT_RADIOCHECK));
    if (it.submenu)
        f |= MF_POPUP;
    if (m.system)
        f |= MF_SYSMENU;
    return f;
}

} // namespace kestrel::user::menu

using namespace kestrel;
using namespace kestrel::user::menu;

HMENU WINAPI CreateMenu() {
    if (!kernel::gui_thread_check("CreateMenu"))
        return nullptr;
    return new_menu(false);
}

HMENU WINAPI CreatePopupMenu() {
    if (!kernel::gui_thread_check("CreatePopupMenu"))
        return nullptr;
    return new_menu(true);
}

BOOL WINAPI DestroyMenu(HMENU h) {
    if (!kernel::gui_thread_check("DestroyMenu") || !menu_from(h))
        return FALSE;
    // Submenus go with the menu. A submenu that should live on has to be detached with RemoveMenu
    // first.
    destroy_menu(h);
    return TRUE;
}

BOOL WINAPI IsMenu(HMENU h) {
    if (!kernel::gui_thread_check("IsMenu"))
        return FALSE;
    return find_menu(h) != nullptr;
}

BOOL WINAPI AppendMenuA(HMENU h, UINT flags, UINT_PTR id, LPCSTR item) {
    return append_menu("AppendMenuA", h, flags, id, item);
}

BOOL WINAPI AppendMenuW(HMENU h, UINT flags, UINT_PTR id, LPCWSTR item) {
    return append_menu("AppendMenuW", h, flags, id, item);
}

BOOL WINAPI InsertMenuA(HMENU h, UINT pos, UINT flags, UINT_PTR id, LPCSTR item) {
    return insert_menu("InsertMenuA", h, pos, flags, id, item);
}

BOOL WINAPI InsertMenuW(HMENU h, UINT pos, UINT flags, UINT_PTR id, LPCWSTR item) {
    return insert_menu("InsertMenuW", h, pos, flags, id, item);
}

BOOL WINAPI ModifyMenuA(HMENU h, UINT pos, UINT flags, UINT_PTR id, LPCSTR item) {
    return modify_menu("ModifyMenuA", h, pos, flags, id, item);
}

BOOL WINAPI ModifyMenuW(HMENU h, UINT pos, UINT flags, UINT_PTR id, LPCWSTR item) {
    return modify_menu("ModifyMenuW", h, pos, flags, id, item);
}

BOOL WINAPI InsertMenuItemA(HMENU h, UINT item, BOOL by_pos, LPCMENUITEMINFOA info) {
    return insert_item_info("InsertMenuItemA", h, item, by_pos, info);
}

BOOL WINAPI InsertMenuItemW(HMENU h, UINT item, BOOL by_pos, LPCMENUITEMINFOW info) {
    return insert_item_info("InsertMenuItemW", h, item, by_pos, info);
}

BOOL WINAPI RemoveMenu(HMENU h, UINT pos, UINT flags) {
    if (!kernel::gui_thread_check("RemoveMenu"))
        return FALSE;
    return remove_item(h, pos, flags, false);
}

BOOL WINAPI DeleteMenu(HMENU h, UINT pos, UINT flags) {
    if (!kernel::gui_thread_check("DeleteMenu"))
        return FALSE;
    return remove_item(h, pos, flags, true);
}

BOOL WINAPI GetMenuItemInfoA(HMENU h, UINT item, BOOL by_pos, LPMENUITEMINFOA info) {
    return item_info("GetMenuItemInfoA", h, item, by_pos, info, false);
}

BOOL WINAPI GetMenuItemInfoW(HMENU h, UINT item, BOOL by_pos, LPMENUITEMINFOW info) {
    return item_info("GetMenuItemInfoW", h, item, by_pos, info, false);
}

BOOL WINAPI SetMenuItemInfoA(HMENU h, UINT item, BOOL by_pos, LPCMENUITEMINFOA info) {
    return item_info("SetMenuItemInfoA", h, item, by_pos, const_cast<LPMENUITEMINFOA>(info), true);
}

BOOL WINAPI SetMenuItemInfoW(HMENU h, UINT item, BOOL by_pos, LPCMENUITEMINFOW info) {
    return item_info("SetMenuItemInfoW", h, item, by_pos, const_cast<LPMENUITEMINFOW>(info), true);
}

int WINAPI GetMenuItemCount(HMENU h) {
    if (!kernel::gui_thread_check("GetMenuItemCount"))
        return -1;
    Menu* m = menu_from(h);
    // An empty menu answers 0, so -1 is left for failure.
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT WINAPI GetMenuItemID(HMENU h, int pos) {
    if (!kernel::gui_thread_check("GetMenuItemID"))
        return static_cast<UINT>(-1);
    MenuItem* it = menu_from(h) ? find_item(h, static_cast<UINT>(pos), true) : nullptr;
    // A popup item has no command to report, so it answers -1 just like a position out of range.
    if (!it || it->submenu)
        return static_cast<UINT>(-1);
    return it->id;
}

HMENU WINAPI GetSubMenu(HMENU h, int pos) {
    if (!kernel::gui_thread_check("GetSubMenu") || !menu_from(h))
        return nullptr;
    MenuItem* it = find_item(h, static_cast<UINT>(pos), true);
    return it ? it->submenu : nullptr;
}

int WINAPI GetMenuStringA(HMENU h, UINT item, LPSTR out, int max, UINT flags) {
    return get_menu_string("GetMenuStringA", h, item, out, max, flags);
}

int WINAPI GetMenuStringW(HMENU h, UINT item, LPWSTR out, int max, UINT flags) {
    return get_menu_string("GetMenuStringW", h, item, out, max, flags);
}

UINT WINAPI GetMenuState(HMENU h, UINT item, UINT flags) {
    if (!kernel::gui_thread_check("GetMenuState") || !menu_from(h))
        return static_cast<UINT>(-1);
    Menu* holder = nullptr;
    MenuItem* it = find_item(h, item, (flags & MF_BYPOSITION) != 0, &holder);
    if (!it)
        return static_cast<UINT>(-1);
    // For a popup item, the bits above the low byte are cut first, because the count takes their
    // place. A checked item (0x08) with a submenu of 3 items answers 0x08 | 0x10 | 0x300 = 0x318.
    // Capping at 255 keeps the count within its byte.
    UINT f = old_style_flags(*holder, *it) & ~static_cast<UINT>(MF_SYSMENU);
    // A popup item answers its submenu's item count in the high byte.
    if (Menu* sub = it->submenu ? find_menu(it->submenu) : nullptr)
        f = (f & 0xFF) | MF_POPUP |
            (static_cast<UINT>(std::min<std::size_t>(sub->items.size(), 255)) << 8);
    return f;
}

DWORD WINAPI CheckMenuItem(HMENU h, UINT item, UINT check) {
    if (!kernel::gui_thread_check("CheckMenuItem") || !menu_from(h))
        return static_cast<DWORD>(-1);
    MenuItem* it = find_item(h, item, (check & MF_BYPOSITION) != 0);
    if (!it)
        return static_cast<DWORD>(-1);
    // The answer is the earlier check state, MF_CHECKED or 0, so -1 can stand for a missing item.
    DWORD old = it->state & MF_CHECKED;
    it->state = (it->state & ~static_cast<UINT>(MF_CHECKED)) | (check & MF_CHECKED);
    return old;
}

BOOL WINAPI CheckMenuRadioItem(HMENU h, UINT first, UINT last, UINT check, UINT flags) {
    if (!kernel::gui_thread_check("CheckMenuRadioItem") || !menu_from(h))
        return FALSE;
    const bool by_pos = (flags & MF_BYPOSITION) != 0;
    Menu* holder = nullptr;
    int from = -1, to = -1, on = -1;
    Menu* h_last = nullptr;
    Menu* h_check = nullptr;
    // The three items must lie in one menu, as from, to and on are indexes into the same vector.
    // By command they may be found in a submenu, and the holder is then that submenu.
    if (!find_item(h, first, by_pos, &holder, &from) || !find_item(h, last, by_pos, &h_last, &to) ||
        !find_item(h, check, by_pos, &h_check, &on) || h_last != holder || h_check != holder) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    // The ends may come in either order, by position or because the commands are not laid out in
    // id order.
    if (from > to)
        std::swap(from, to);
    for (int i = from; i <= to; ++i) {
        MenuItem& it = holder->items[static_cast<std::size_t>(i)];
        if (it.type & MFT_SEPARATOR)
            continue;
        // The chosen item gets the radio mark, while the others lose only their check and keep
        // their type. If the chosen item lies outside the range, the whole range ends up unchecked
        // and the result is FALSE.
        if (i == on) {
            it.type |= MFT_RADIOCHECK;
            it.state |= MFS_CHECKED;
        } else {
            it.state &= ~static_cast<UINT>(MFS_CHECKED);
        }
    }
    return on >= from && on <= to;
}

BOOL WINAPI EnableMenuItem(HMENU h, UINT item, UINT enable) {
    if (!kernel::gui_thread_check("EnableMenuItem") || !menu_from(h))
        return -1;
    Menu* holder = nullptr;
    MenuItem* it = find_item(h, item, (enable & MF_BYPOSITION) != 0, &holder);
    if (!it)
        return -1;
    // Both bits are replaced together, so MF_ENABLED, which is 0, clears them. The earlier bits
    // are returned, and -1 means there is no such item.
    UINT old = it->state & (MF_GRAYED | MF_DISABLED);
    it->state = (it->state & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) |
                (enable & (MF_GRAYED | MF_DISABLED));
    // The close box shows the system menu's Close.
    if (holder->system && it->id == SC_CLOSE && old != (it->state & (MF_GRAYED | MF_DISABLED)))
        if (HWND owner = system_menu_owner(holder->handle))
            RedrawWindow(owner, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    return static_cast<BOOL>(old);
}

BOOL WINAPI HiliteMenuItem(HWND hwnd, HMENU h, UINT item, UINT hilite) {
    if (!kernel::gui_thread_check("HiliteMenuItem") || !menu_from(h))
        return FALSE;
    Menu* holder = nullptr;
    int index = -1;
    MenuItem* it = find_item(h, item, (hilite & MF_BYPOSITION) != 0, &holder, &index);
    if (!it) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    bool on = (hilite & MF_HILITE) != 0;
    // Already in the wanted state: it succeeds without a redraw.
    if (on == ((it->state & MFS_HILITE) != 0))
        return TRUE;
    it->state = on ? (it->state | MFS_HILITE) : (it->state & ~static_cast<UINT>(MFS_HILITE));
    // The index counts within the holder, so it names a bar item only when the holder is the
    // window's own menu bar. An item found in a submenu just changes its state.
    if (IsWindow(hwnd) && GetMenu(hwnd) == holder->handle)
        redraw_bar_item(hwnd, index);
    return TRUE;
}

BOOL WINAPI SetMenuItemBitmaps(HMENU h, UINT pos, UINT flags, HBITMAP unchecked, HBITMAP checked) {
    if (!kernel::gui_thread_check("SetMenuItemBitmaps") || !menu_from(h))
        return FALSE;
    MenuItem* it = find_item(h, pos, (flags & MF_BYPOSITION) != 0);
    if (!it) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    it->check_off = unchecked;
    it->check_on = checked;
    return TRUE;
}

LONG WINAPI GetMenuCheckMarkDimensions() {
    return MAKELONG(GetSystemMetrics(SM_CXMENUCHECK), GetSystemMetrics(SM_CYMENUCHECK));
}

// The item is resolved before a flag changes, so an unknown item leaves the previous default in
// place.
BOOL WINAPI SetMenuDefaultItem(HMENU h, UINT item, UINT by_pos) {
    if (!kernel::gui_thread_check("SetMenuDefaultItem"))
        return FALSE;
    Menu* m = menu_from(h);
    if (!m)
        return FALSE;
    int index = -1;
    // With -1 the index stays at -1, which matches no item, so the loop below clears the default
    // and sets none.
    if (item != static_cast<UINT>(-1)) {
        // The default is one of this menu's own items.
        if (by_pos) {
            if (item >= m->items.size()) {
                SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
                return FALSE;
            }
            index = static_cast<int>(item);
        } else {
            auto at = std::find_if(m->items.begin(), m->items.end(),
                                   [&](const MenuItem& it) { return it.id == item; });
            if (at == m->items.end()) {
                SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
                return FALSE;
            }
            index = static_cast<int>(at - m->items.begin());
        }
    }
    // Visiting every item keeps at most one default in the menu after this call.
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        if (static_cast<int>(i) == index)
            it.state |= MFS_DEFAULT;
        else
            it.state &= ~static_cast<UINT>(MFS_DEFAULT);
    }
    return TRUE;
}

UINT WINAPI GetMenuDefaultItem(HMENU h, UINT by_pos, UINT flags) {
    if (!kernel::gui_thread_check("GetMenuDefaultItem"))
        return static_cast<UINT>(-1);
    Menu* m = menu_from(h);
    if (!m)
        return static_cast<UINT>(-1);
    Menu* holder = nullptr;
    int index = -1;
    const MenuItem* it = default_item(m, flags, &holder, &index);
    if (!it)
        return static_cast<UINT>(-1);
    // When the search went into submenus, the index counts within the submenu that holds the found
    // item, not within h.
    return by_pos ? static_cast<UINT>(index) : it->id;
}

BOOL WINAPI SetMenuInfo(HMENU h, LPCMENUINFO info) {
    Menu* m = menu_for_info("SetMenuInfo", h, info);
    if (!m)
        return FALSE;
    // The flag makes the same fields apply to the menus below as well; otherwise only h changes.
    if (!(info->fMask & MIM_APPLYTOSUBMENUS)) {
        menu_info_fields<true>(*m, *info);
        return TRUE;
    }
    struct Walk {
        static void all(Menu& m, const MENUINFO& info, int depth) {
            menu_info_fields<true>(m, info);
            // A submenu handle that no longer names a menu is skipped, and the depth limit bounds
            // the recursion.
            for (const MenuItem& it : m.items)
                if (Menu* sub = it.submenu && depth < 64 ? find_menu(it.submenu) : nullptr)
                    all(*sub, info, depth + 1);
        }
    };
    Walk::all(*m, *info, 0);
    return TRUE;
}

BOOL WINAPI GetMenuInfo(HMENU h, LPMENUINFO info) {
    Menu* m = menu_for_info("GetMenuInfo", h, info);
    if (!m)
        return FALSE;
    menu_info_fields<false>(*m, *info);
    return TRUE;
}
