// TMenu.
#include "source/classes/menu.h"

#include "source/classes/menuitem.h"
#include "source/function/pulldown.h"
#include "source/function/valtochar.h"
#include "source/winapi/bitmaps.h"
#include "source/winapi/dispatch.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"
#include "source/winapi/menu_draw.h"
#include "source/winapi/menus.h"

#include <win32/winuser.h>
#include <win32/winuser_menu.h>

#include <algorithm>
#include <string>

namespace kestrel {

using rt::Args;
using rt::Value;

namespace {

Value properties() {
    return Value::array({"aItems", "cVarName"});
}
Value events() {
    return Value::array({Value::array({"OnInit", "oMenu"})});
}

} // namespace

rt::Class& TMenu::klass() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TMenu", nullptr, &rt::factory_of<TMenu>);
        base_ = KESTREL_ADD_DATA(c, KESTREL_TMENU_DATA);
        c.add_class_data("aProperties", properties());
        c.add_class_data("aEvents", events());
        c.add_class_data("oLastItem");
#define KESTREL_TMENU_REGISTER(Name) KESTREL_METHOD(c, TMenu, Name);
        KESTREL_TMENU_METHODS(KESTREL_TMENU_REGISTER)
#undef KESTREL_TMENU_REGISTER
        c.add_method("_aItems", &TMenu::SetItems, [](rt::Object& s, Args a) {
            return static_cast<TMenu&>(s).TMenu::SetItems(a);
        });
        return c;
    }();
    return c;
}

namespace {
const bool registered = (TMenu::klass(), true);

void forget_popup(TMenu* m) {
    std::erase(menu_state().popups, m);
}
void remember_popup(TMenu* m) {
    auto& list = menu_state().popups;
    if (std::find(list.begin(), list.end(), m) == list.end())
        list.push_back(m);
}

TMenuItem* as_item(const Value& v) {
    return v.is_object() ? rt::object_cast<TMenuItem>(v) : nullptr;
}
TMenu* as_menu(const Value& v) {
    return v.is_object() ? rt::object_cast<TMenu>(v) : nullptr;
}

rt::Array& items_of(TMenu& m) {
    Value& list = m.member(TMenu::k_aMenuItems);
    if (!list.is_array())
        list = Value::array();
    return *list.array_ptr();
}

// A copy of the list, for walks whose calls may change it.
std::vector<Value> items_copy(TMenu& m) {
    return items_of(m).items();
}

// The flags an item carries in every kind of entry.
UINT check_help_break(const TMenuItem& it) {
    UINT f = 0;
    if (it.member(TMenuItem::k_lChecked).logical())
        f |= MF_CHECKED;
    if (it.member(TMenuItem::k_lHelp).logical())
        f |= MF_HELP;
    if (it.member(TMenuItem::k_lBreak).logical())
        f |= MF_MENUBREAK;
    return f;
}

bool has_prompt(const TMenuItem& it) {
    const Value& p = it.member(TMenuItem::k_cPrompt);
    return p.is_string() && !p.str().empty();
}

bool is_active(const TMenuItem& it) {
    return logical_arg(it.member(TMenuItem::k_lActive), true);
}

HBITMAP bitmap_of(const TMenuItem& it) {
    return value_handle<HBITMAP>(it.member(TMenuItem::k_hBitmap));
}

// The Win32 entry of an item: its flags, id (or submenu handle) and new
// item (text, bitmap or, owner-drawn, the id as item data).
struct Entry {
    UINT flags = 0;
    UINT_PTR id = 0;
    LPCSTR data = nullptr;
};

LPCSTR text_of(const TMenuItem& it) {
    const Value& p = it.member(TMenuItem::k_cPrompt);
    return p.is_string() ? p.string_ptr()->data() : "";
}

// Owner-drawn entries carry the item's id, which stays put while the
// item lives, so nothing reads a runtime string through the item data.
void finish(Entry& e, const TMenuItem& it) {
    if (e.flags & MF_OWNERDRAW)
        e.data = reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(it.id()));
}

Entry append_entry(const TMenu& m, const TMenuItem& it, bool root) {
    const bool l2007 = m.member(TMenu::k_l2007).logical();
    const bool sys = m.member(TMenu::k_lSysMenu).logical();
    const bool owner_draw = bitmap_of(it) || (is_win_nt() && !root && !sys);
    const UINT cbh = check_help_break(it);
    Entry e;
    if (const Value sub = it.submenu(); sub.is_object()) {
        e.id = reinterpret_cast<UINT_PTR>(as_menu(sub)->menu());
        const UINT grayed = is_active(it) ? 0 : MF_GRAYED;
        if (has_prompt(it)) {
            e.flags = MF_POPUP | (l2007 || owner_draw ? MF_OWNERDRAW : 0) | cbh | grayed;
            e.data = text_of(it);
        } else {
            e.flags = MF_POPUP | MF_BITMAP | cbh | grayed;
            e.data = reinterpret_cast<LPCSTR>(bitmap_of(it));
        }
        finish(e, it);
        return e;
    }
    e.id = it.id();
    if (has_prompt(it)) {
        e.flags = is_active(it) ? (l2007 || owner_draw ? MF_OWNERDRAW : 0) | cbh
                                : MF_DISABLED | MF_GRAYED | MF_OWNERDRAW | cbh;
        e.data = text_of(it);
    } else if (bitmap_of(it)) {
        e.flags = MF_BITMAP | (it.member(TMenuItem::k_lBreak).logical() ? MF_MENUBREAK : 0);
        e.data = reinterpret_cast<LPCSTR>(bitmap_of(it));
    } else {
        e.flags = MF_SEPARATOR | (l2007 ? MF_OWNERDRAW : 0);
        e.data = "";
    }
    finish(e, it);
    return e;
}

Entry insert_entry(const TMenu& m, const TMenuItem& it) {
    const bool sys = m.member(TMenu::k_lSysMenu).logical();
    const UINT help_break = check_help_break(it) & ~UINT(MF_CHECKED);
    Entry e;
    if (const Value sub = it.submenu(); sub.is_object()) {
        e.id = reinterpret_cast<UINT_PTR>(as_menu(sub)->menu());
        if (bitmap_of(it)) {
            e.flags = MF_POPUP | MF_BITMAP | help_break;
            e.data = reinterpret_cast<LPCSTR>(bitmap_of(it));
        } else {
            e.flags = MF_POPUP | help_break;
            e.data = text_of(it);
        }
        return e;
    }
    e.id = it.id();
    if (has_prompt(it)) {
        const bool owner_draw = bitmap_of(it) || (is_win_nt() && !sys);
        e.flags = is_active(it) ? (owner_draw ? MF_OWNERDRAW : 0) | check_help_break(it)
                                : MF_DISABLED | MF_GRAYED | check_help_break(it);
        e.data = text_of(it);
    } else if (bitmap_of(it)) {
        e.flags = MF_BITMAP | (it.member(TMenuItem::k_lBreak).logical() ? MF_MENUBREAK : 0);
        e.data = reinterpret_cast<LPCSTR>(bitmap_of(it));
    } else {
        e.flags = MF_SEPARATOR;
        e.data = "";
    }
    finish(e, it);
    return e;
}

// The item tree of a Win32 menu, rebuilt as objects.
void build_from_resource(TMenu& m) {
    HMENU h = m.menu();
    const int n = GetMenuItemCount(h);
    for (int i = 0; i < n; ++i) {
        const UINT state = GetMenuState(h, static_cast<UINT>(i), MF_BYPOSITION);
        rt::Ref<TMenuItem> it = TMenuItem::make_bare();
        it->member(TMenuItem::k_nId) = int_value(static_cast<std::int32_t>(GetMenuItemID(h, i)));
        it->member(TMenuItem::k_cPrompt) =
            Value(menu_item_text(h, static_cast<UINT>(i), MF_BYPOSITION));
        it->member(TMenuItem::k_cMsg) = Value("");
        it->member(TMenuItem::k_lChecked) = (state & MF_CHECKED) != 0;
        it->member(TMenuItem::k_lActive) = (state & (MF_GRAYED | MF_DISABLED)) == 0;
        it->member(TMenuItem::k_hBitmap) = int_value(0);
        it->member(TMenuItem::k_lHelp) = false;
        it->member(TMenuItem::k_lBreak) = (state & MF_MENUBREAK) != 0;
        it->member(TMenuItem::k_oMenu) = m.self_value();
        if (HMENU sub = ::GetSubMenu(h, i)) {
            rt::Ref<TMenu> child(rt::object_cast<TMenu>(Value(TMenu::klass().instantiate())));
            child->member(TMenu::k_hMenu) = handle_value(sub);
            child->member(TMenu::k_lSysMenu) = false;
            child->member(TMenu::k_aMenuItems) = Value::array();
            build_from_resource(*child);
            it->member(TMenuItem::k_bAction) = Value(child);
        }
        items_of(m).push_back(Value(it));
    }
}

// A popup copy of a loaded menu, submenus copied the same way.
HMENU clone_menu(HMENU source) {
    HMENU copy = CreatePopupMenu();
    const int n = GetMenuItemCount(source);
    for (int i = 0; i < n; ++i) {
        const UINT pos = static_cast<UINT>(i);
        const UINT state = GetMenuState(source, pos, MF_BYPOSITION);
        const UINT id = GetMenuItemID(source, i);
        const std::string text = menu_item_text(source, pos, MF_BYPOSITION);
        if (HMENU sub = ::GetSubMenu(source, i)) {
            AppendMenuA(copy, MF_POPUP | (state & 0xFF & ~UINT(MF_POPUP)),
                        reinterpret_cast<UINT_PTR>(clone_menu(sub)), text.c_str());
        } else if (state & MF_SEPARATOR) {
            AppendMenuA(copy, MF_SEPARATOR, id, "");
        } else {
            AppendMenuA(copy, state & 0xFF, id, text.c_str());
        }
    }
    return copy;
}

Value run_item(const Value& item, const Value& window) {
    TMenuItem* it = as_item(item);
    if (!it)
        return {};
    const Value action = it->member(TMenuItem::k_bAction);
    if (action.is_block())
        return action.eval({item});
    return eval_if_block(it->member(TMenuItem::k_OnClick), {window, item});
}

Value& last_item() {
    return *TMenu::klass().class_data("oLastItem");
}

} // namespace

void MenuState::reset() {
    popups.clear();
    last_item() = Value();
}

MenuState& menu_state() {
    static MenuState s;
    return s;
}

TMenu::~TMenu() {
    forget_popup(this);
}

rt::Ref<TMenu> TMenu::make(Args args) {
    return make_by_new<TMenu>(args);
}

HMENU TMenu::menu() const {
    return value_handle<HMENU>(member(k_hMenu));
}

HWND TMenu::window() const {
    return value_handle<HWND>(send_if_object(member(k_oWnd), "hWnd"));
}

// New( lPopup, oWnd, l2007 )
Value TMenu::New(Args a) {
    const bool popup = logical_arg(a[0], false);
    member(k_hMenu) = handle_value(popup ? CreatePopupMenu() : CreateMenu());
    member(k_aMenuItems) = Value::array();
    member(k_lSysMenu) = false;
    member(k_lPopup) = popup;
    member(k_l2007) = logical_arg(a[2], false);
    if (popup)
        remember_popup(this);
    if (a[1].is_object())
        rt::send(a[1], "SetMenu", {self_value()});
    return self_value();
}

// ReDefine( cResName, lPopup )
Value TMenu::ReDefine(Args a) {
    const bool popup = logical_arg(a[1], false);
    member(k_aMenuItems) = Value::array();
    member(k_lSysMenu) = false;
    member(k_lPopup) = popup;
    HMENU loaded = LoadMenuA(get_resources(), menu_new_item(a[0]));
    if (popup) {
        member(k_hMenu) = handle_value(loaded ? clone_menu(loaded) : CreatePopupMenu());
        if (loaded)
            DestroyMenu(loaded);
        remember_popup(this);
    } else {
        member(k_hMenu) = handle_value(loaded);
    }
    build_from_resource(*this);
    return self_value();
}

// NewSys( oWnd )
Value TMenu::NewSys(Args a) {
    member(k_aMenuItems) = Value::array();
    member(k_lSysMenu) = true;
    member(k_lPopup) = false;
    if (a[0].is_object()) {
        member(k_oWnd) = a[0];
        member(k_hMenu) = handle_value(GetSystemMenu(window(), FALSE));
    }
    return self_value();
}

// Add( oItem, lRoot )
Value TMenu::Add(Args a) {
    TMenuItem* it = as_item(a[0]);
    if (!it)
        return {};
    items_of(*this).push_back(a[0]);
    it->member(TMenuItem::k_oMenu) = self_value();
    const Entry e = append_entry(*this, *it, logical_arg(a[1], false));
    AppendMenuA(menu(), e.flags, e.id, e.data);
    if (TMenu* sub = as_menu(it->submenu()))
        remember_popup(sub);
    return {};
}

// Insert( oItem, nPos )
Value TMenu::Insert(Args a) {
    TMenuItem* it = as_item(a[0]);
    if (!it)
        return {};
    rt::Array& list = items_of(*this);
    const std::int64_t pos = a[1].as_int();
    if (pos < 1 || pos > static_cast<std::int64_t>(list.size()))
        return Add({a[0]});
    list.insert(static_cast<std::size_t>(pos - 1), a[0]);
    it->member(TMenuItem::k_oMenu) = self_value();
    const Entry e = insert_entry(*this, *it);
    InsertMenuA(menu(), static_cast<UINT>(pos - 1), e.flags | MF_BYPOSITION, e.id, e.data);
    return {};
}

Value TMenu::aItems(Args) {
    return member(k_aMenuItems);
}

Value TMenu::SetItems(Args a) {
    if (const rt::Array* list = a[0].array_ptr())
        for (const Value& item : std::vector<Value>(list->items()))
            Add({item});
    return {};
}

Value TMenu::GetMenuItem(Args a) {
    const std::int64_t id = a[0].as_int();
    for (const Value& item : items_of(*this)) {
        TMenuItem* it = as_item(item);
        if (!it)
            continue;
        TMenu* sub = as_menu(it->submenu());
        if (it->member(TMenuItem::k_nId).is_number() && it->member(TMenuItem::k_nId).as_int() == id)
            return item;
        if (sub && reinterpret_cast<std::intptr_t>(sub->menu()) == id)
            return item;
        if (sub)
            if (Value found = sub->GetMenuItem(a); !found.is_nil())
                return found;
    }
    return {};
}

Value TMenu::GetSubMenu(Args a) {
    HMENU h = value_handle<HMENU>(a[0]);
    for (const Value& item : items_of(*this)) {
        TMenuItem* it = as_item(item);
        TMenu* sub = it ? as_menu(it->submenu()) : nullptr;
        if (!sub)
            continue;
        if (sub->menu() == h)
            return it->submenu();
        if (Value found = sub->GetSubMenu(a); !found.is_nil())
            return found;
    }
    return {};
}

Value TMenu::GetPopup(Args a) {
    HMENU h = value_handle<HMENU>(a[0]);
    for (TMenu* m : menu_state().popups)
        if (h && m->menu() == h)
            return m->self_value();
    return {};
}

Value TMenu::Command(Args a) {
    const Value item = GetMenuItem(a);
    TMenuItem* it = as_item(item);
    if (!it)
        return {};
    if (!it->member(TMenuItem::k_bAction).is_block() &&
        !it->member(TMenuItem::k_OnClick).is_block())
        return {};
    if (const Value& when = it->member(TMenuItem::k_bWhen); when.is_block()) {
        const Value ok = when.eval({item});
        if (ok.is_logical() && !ok.logical())
            return {};
    }
    last_item() = item;
    if (member(k_lPopup).logical()) {
        member(k_oMenuItemPopup) = item;
        return {};
    }
    run_item(item, member(k_oWnd));
    return {};
}

Value TMenu::Initiate(Args) {
    if (member(k_l2007).logical())
        mitems_2007(menu());
    const Value keep = self_value();
    for (const Value& item : items_copy(*this)) {
        TMenuItem* it = as_item(item);
        if (!it || !it->member(TMenuItem::k_bWhen).is_block())
            continue;
        const Value on = it->member(TMenuItem::k_bWhen).eval({item});
        if (on.is_logical())
            rt::send(item, on.logical() ? "Enable" : "Disable");
    }
    return {};
}

// Activate( nRow, nCol, oWnd, lEnd, nFlags )
Value TMenu::Activate(Args a) {
    const Value& wnd = a[2];
    if (!wnd.is_object())
        return {};
    const Value keep = self_value();
    const bool end = logical_arg(a[3], true);
    HWND h = value_handle<HWND>(rt::send(wnd, "hWnd"));
    POINT p{coord_arg(a[1]), coord_arg(a[0])};
    ClientToScreen(h, &p);
    if (const Value open = rt::send(wnd, "oPopup");
        end && open.is_object() && open.object_ptr() != this)
        rt::send(open, "End");
    rt::send(wnd, "_oPopup", {self_value()});
    member(k_oWnd) = wnd;
    Initiate({});
    TrackPopupMenu(menu(), TPM_RIGHTBUTTON | static_cast<UINT>(a[4].as_int()), p.x, p.y, 0, h,
                   nullptr);
    sys_refresh();
    if (const Value chosen = std::exchange(member(k_oMenuItemPopup), Value()); chosen.is_object())
        run_item(chosen, wnd);
    if (end) {
        End({});
        if (same_object(rt::send(wnd, "oPopup"), self_value()))
            rt::send(wnd, "_oPopup", {Value()});
    }
    return {};
}

Value TMenu::Hilite(Args a) {
    HiliteMenuItem(window(), menu(), static_cast<UINT>(a[0].as_int() - 1),
                   MF_HILITE | MF_BYPOSITION);
    return {};
}

Value TMenu::UnHilite(Args a) {
    HiliteMenuItem(window(), menu(), static_cast<UINT>(a[0].as_int() - 1),
                   MF_UNHILITE | MF_BYPOSITION);
    return {};
}

Value TMenu::Disable(Args) {
    const Value keep = self_value();
    for (const Value& item : items_copy(*this))
        send_if_object(item, "Disable");
    return {};
}

Value TMenu::Enable(Args) {
    const Value keep = self_value();
    for (const Value& item : items_copy(*this))
        send_if_object(item, "Enable");
    if (member(k_oWnd).is_object())
        Refresh({});
    return {};
}

Value TMenu::Refresh(Args) {
    // Only a bar is the window's menu; a popup or a system menu has no
    // SetMenu to go through again.
    if (member(k_oWnd).is_object() && !member(k_lPopup).logical() && !member(k_lSysMenu).logical())
        rt::send(member(k_oWnd), "SetMenu", {self_value()});
    return {};
}

Value TMenu::Reset(Args) {
    if (member(k_lSysMenu).logical())
        GetSystemMenu(window(), TRUE);
    else
        DestroyMenu(menu());
    member(k_hMenu) = handle_value(CreateMenu());
    member(k_aMenuItems) = Value::array();
    return {};
}

Value TMenu::Destroy(Args) {
    const Value keep = self_value();
    for (const Value& item : items_copy(*this)) {
        TMenuItem* it = as_item(item);
        if (!it)
            continue;
        if (TMenu* sub = as_menu(it->submenu()))
            sub->Destroy({});
        it->End({});
    }
    return {};
}

Value TMenu::DelItems(Args) {
    const Value keep = self_value();
    rt::Array& list = items_of(*this);
    while (!list.empty()) {
        const Value last = list[list.size() - 1];
        const std::size_t before = list.size();
        send_if_object(last, "Destroy");
        if (list.size() == before) // an item that would not leave
            list.erase(list.size() - 1);
    }
    return {};
}

Value TMenu::End(Args) {
    const Value keep = self_value();
    HWND w = window();
    HMENU h = menu();
    const bool sys = member(k_lSysMenu).logical();
    if (sys) {
        // The system menu is the window's: it goes back to the standard one.
        if (w)
            GetSystemMenu(w, TRUE);
    } else if (w && h && ::GetMenu(w) == h) {
        ::SetMenu(w, nullptr);
    }
    Destroy({});
    DelItems({});
    if (h && !sys)
        DestroyMenu(h);
    member(k_hMenu) = int_value(0);
    forget_popup(this);
    if (const Value table = std::exchange(member(k_oAccTable), Value()); table.is_object())
        rt::send(table, "End");
    return {};
}

Value TMenu::HelpTopic(Args) {
    if (!member(k_nHelpId).is_nil())
        return call_if_registered("HELPTOPIC", {member(k_nHelpId)});
    if (member(k_oWnd).is_object())
        return rt::send(member(k_oWnd), "HelpTopic");
    return call_if_registered("HELPINDEX");
}

Value TMenu::LastItem(Args) {
    return last_item();
}

} // namespace kestrel
