// TMenuItem.
#include "source/classes/menuitem.h"

#include "source/classes/menu.h"

#include "runtime/function.h"
#include "source/winapi/bitmaps.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"
#include "source/winapi/menus.h"
#include "source/winapi/resources.h"

#include <win32/winuser.h>
#include <win32/winuser_menu.h>

#include <filesystem>
#include <string>

namespace kestrel {

using rt::Args;
using rt::Value;

namespace {

Value properties() {
    return Value::array(
        {"cCaption", "cMsg", "cVarName", "lActive", "lBreak", "lChecked", "bAction", "nId"});
}
Value events() {
    return Value::array(
        {Value::array({"OnActivate", "oMenuItem"}), Value::array({"OnClick", "oMenuItem"})});
}

constexpr std::int64_t kFirstCounter = 20000;

} // namespace

rt::Class& TMenuItem::klass() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TMenuItem", nullptr, &rt::factory_of<TMenuItem>);
        base_ = KESTREL_ADD_DATA(c, KESTREL_TMENUITEM_DATA);
        c.add_class_data("nInitId", Value(kFirstCounter));
        c.add_class_data("aProperties", properties());
        c.add_class_data("aEvents", events());
#define KESTREL_TMENUITEM_REGISTER(Name) KESTREL_METHOD(c, TMenuItem, Name);
        KESTREL_TMENUITEM_METHODS(KESTREL_TMENUITEM_REGISTER)
#undef KESTREL_TMENUITEM_REGISTER
        c.add_method("_cCaption", &TMenuItem::SetPrompt, [](rt::Object& s, Args a) {
            return static_cast<TMenuItem&>(s).TMenuItem::SetPrompt(a);
        });
        return c;
    }();
    return c;
}

namespace {
const bool registered = (TMenuItem::klass(), true);

Value& counter() {
    return *TMenuItem::klass().class_data("nInitId");
}

// The next id: past every live menu handle, since GetMenuItem matches
// submenu handles as well as ids.
std::int64_t next_id() {
    Value& n = counter();
    std::int64_t id = n.as_int();
    while (IsMenu(reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id))))
        ++id;
    ++id;
    n = int_value(id);
    menu_item_state().live_ids.insert(id);
    return id;
}

HBITMAP item_bitmap(const Value& file, const Value& res_name) {
    HBITMAP bitmap = nullptr;
    if (file.is_string() && !file.str().empty()) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(file.to_std_string(), ec))
            bitmap = read_bitmap(nullptr, file.str());
    }
    if (res_name.is_string() && !res_name.str().empty()) {
        if (bitmap)
            delete_object(bitmap);
        bitmap = load_bitmap(get_resources(), res_name.string_ptr()->data());
    }
    return bitmap;
}

HMENU menu_handle(const Value& menu) {
    return menu.is_object() ? value_handle<HMENU>(rt::send(menu, "hMenu")) : nullptr;
}

} // namespace

void MenuItemState::reset() {
    live_ids.clear();
    counter() = Value(kFirstCounter);
}

MenuItemState& menu_item_state() {
    static MenuItemState s;
    return s;
}

rt::Ref<TMenuItem> TMenuItem::make(Args args) {
    return make_by_new<TMenuItem>(args);
}

rt::Ref<TMenuItem> TMenuItem::make_bare() {
    return rt::Ref<TMenuItem>(rt::object_cast<TMenuItem>(Value(klass().instantiate())));
}

Value TMenuItem::submenu() const {
    const Value& action = member(k_bAction);
    if (action.is_object() && action.object_ptr()->is_kind_of("TMenu"))
        return action;
    return {};
}

// New( cPrompt, cMsg, lChecked, lActive, bAction, cBmpFile, cResName,
//      nVKState, nVirtKey, lHelp, nHelpId, bWhen, lBreak )
Value TMenuItem::New(Args a) {
    member(k_cPrompt) = a[0];
    member(k_cMsg) = a[1];
    member(k_lChecked) = logical_arg(a[2], false);
    member(k_lActive) = logical_arg(a[3], true);
    member(k_bAction) = a[4];
    member(k_lHelp) = logical_arg(a[9], false);
    member(k_nHelpId) = a[10];
    member(k_bWhen) = a[11];
    member(k_lBreak) = logical_arg(a[12], false);
    member(k_hBitmap) = handle_value(item_bitmap(a[5], a[6]));
    const std::int64_t id = next_id();
    member(k_nId) = int_value(id);
    member(k_cVarName) = Value("oMItem" + std::to_string(id));
    if (!a[8].is_nil()) {
        member(k_nVKState) = or_default(a[7], int_value(0));
        member(k_nVirtKey) = a[8];
    }
    return self_value();
}

// ReDefine( cPrompt, cMsg, lChecked, lActive, bAction, cBmpFile, cResName,
//           oMenu, bBlock, nId, nVKState, nVirtKey, nHelpId, bWhen )
Value TMenuItem::ReDefine(Args a) {
    if (a[7].is_object())
        member(k_oMenu) = a[7];
    const Value menu = member(k_oMenu);
    if (!a[9].is_nil())
        member(k_nId) = a[9];
    HMENU h = menu_handle(menu);
    const Value existing =
        menu.is_object() ? rt::send(menu, "GetMenuItem", {member(k_nId)}) : Value();
    rt::Object* old =
        existing.is_object() && existing.object_ptr() != this ? existing.object_ptr() : nullptr;
    if (old)
        for (std::size_t i = 0; i < kSlotCount; ++i)
            slot(base_ + i) = old->slot(base_ + i);
    if (!a[0].is_nil() && !(a[0].is_string() && a[0].str().empty()))
        SetPrompt({a[0]});
    if (!a[1].is_nil())
        member(k_cMsg) = a[1];
    if (a[2].is_logical() && a[2].logical() != member(k_lChecked).logical()) {
        member(k_lChecked) = a[2];
        CheckMenuItem(h, id(), a[2].logical() ? MF_CHECKED : MF_UNCHECKED);
    }
    if (a[3].is_logical() && a[3].logical() != logical_arg(member(k_lActive), true)) {
        member(k_lActive) = a[3];
        EnableMenuItem(h, id(), a[3].logical() ? MF_ENABLED : MF_GRAYED | MF_DISABLED);
    }
    if (!a[4].is_nil())
        member(k_bAction) = a[4];
    if (!a[8].is_nil())
        member(k_bAction) = a[8];
    if (HBITMAP bitmap = item_bitmap(a[5], a[6])) {
        delete_object(value_handle<HBITMAP>(member(k_hBitmap)));
        member(k_hBitmap) = handle_value(bitmap);
    }
    if (!a[12].is_nil())
        member(k_nHelpId) = a[12];
    if (!a[13].is_nil())
        member(k_bWhen) = a[13];
    if (!a[11].is_nil() && menu.is_object()) {
        member(k_nVKState) = or_default(a[10], int_value(0));
        member(k_nVirtKey) = a[11];
        Value table = rt::send(menu, "oAccTable");
        if (!table.is_object()) {
            table = new_if_class("TAccTable", "New");
            rt::send(menu, "_oAccTable", {table});
        }
        send_if_object(table, "Add", {member(k_nVirtKey), member(k_nVKState), member(k_nId)});
    }
    if (old)
        for (std::size_t i = 0; i < kSlotCount; ++i)
            old->slot(base_ + i) = slot(base_ + i);
    return self_value();
}

Value TMenuItem::cCaption(Args) {
    return member(k_cPrompt);
}

Value TMenuItem::SetPrompt(Args a) {
    member(k_cPrompt) = a[0];
    const Value menu = member(k_oMenu);
    HMENU h = menu_handle(menu);
    if (!h)
        return {};
    const Value sub = submenu();
    const Value text = a[0].is_string() ? a[0] : Value("");
    if (sub.is_object()) {
        ModifyMenuA(h, id(), MF_BYCOMMAND | MF_POPUP, reinterpret_cast<UINT_PTR>(menu_handle(sub)),
                    text.string_ptr()->data());
    } else {
        UINT flags = MF_BYCOMMAND;
        if (!logical_arg(member(k_lActive), true))
            flags |= MF_GRAYED | MF_DISABLED;
        if (member(k_lChecked).logical())
            flags |= MF_CHECKED;
        if (member(k_lHelp).logical())
            flags |= MF_HELP;
        if (member(k_lBreak).logical())
            flags |= MF_MENUBREAK;
        // An owner-drawn item keeps its id as its data (see TMenu:Add).
        const bool owner_drawn = rt::send(menu, "l2007").logical();
        if (owner_drawn)
            flags |= MF_OWNERDRAW;
        ModifyMenuA(h, id(), flags, id(),
                    owner_drawn ? reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id()))
                                : text.string_ptr()->data());
    }
    if (HWND w = value_handle<HWND>(send_if_object(rt::send(menu, "oWnd"), "hWnd")))
        DrawMenuBar(w);
    return {};
}

Value TMenuItem::SetCheck(Args a) {
    const bool on = logical_arg(a[0], false);
    member(k_lChecked) = on;
    CheckMenuItem(menu_handle(member(k_oMenu)), id(),
                  MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    return {};
}

Value TMenuItem::Enable(Args) {
    member(k_lActive) = true;
    EnableMenuItem(menu_handle(member(k_oMenu)), id(), MF_BYCOMMAND | MF_ENABLED);
    if (const Value sub = submenu(); sub.is_object())
        rt::send(sub, "Enable");
    return {};
}

Value TMenuItem::Disable(Args) {
    member(k_lActive) = false;
    EnableMenuItem(menu_handle(member(k_oMenu)), id(), MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
    if (const Value sub = submenu(); sub.is_object())
        rt::send(sub, "Disable");
    return {};
}

Value TMenuItem::Destroy(Args) {
    const Value keep = self_value();
    if (const Value sub = submenu(); sub.is_object())
        rt::send(sub, "End");
    const Value menu = member(k_oMenu);
    if (!menu.is_object())
        return {};
    std::ptrdiff_t at = -1;
    if (rt::Array* items = rt::send(menu, "aMenuItems").array_ptr()) {
        for (std::size_t i = 0; i < items->size(); ++i) {
            if ((*items)[i].is_object() && (*items)[i].object_ptr() == this) {
                items->erase(i);
                at = static_cast<std::ptrdiff_t>(i);
                break;
            }
        }
    }
    // A separator cannot be found by command: it goes by its position,
    // which the item list mirrors.
    HMENU h = menu_handle(menu);
    if (!RemoveMenu(h, id(), MF_BYCOMMAND) && at >= 0)
        RemoveMenu(h, static_cast<UINT>(at), MF_BYPOSITION);
    return {};
}

Value TMenuItem::End(Args) {
    if (HBITMAP bitmap = value_handle<HBITMAP>(member(k_hBitmap))) {
        delete_object(bitmap);
        member(k_hBitmap) = int_value(0);
    }
    // The counter goes back only over this item's own id, and once: a
    // number another live item holds is never handed out again.
    const std::int64_t mine = member(k_nId).as_int();
    if (menu_item_state().live_ids.erase(mine) && counter().as_int() == mine)
        counter() = int_value(mine - 1);
    return {};
}

Value TMenuItem::HelpTopic(Args) {
    if (!member(k_nHelpId).is_nil())
        return call_if_registered("HELPTOPIC", {member(k_nHelpId)});
    if (member(k_oMenu).is_object())
        return rt::send(member(k_oMenu), "HelpTopic");
    return call_if_registered("HELPINDEX");
}

Value TMenuItem::PropCount(Args) {
    return int_value(
        static_cast<std::int64_t>(klass().class_data("aProperties")->array_ptr()->size()));
}
Value TMenuItem::EveCount(Args) {
    return int_value(static_cast<std::int64_t>(klass().class_data("aEvents")->array_ptr()->size()));
}
Value TMenuItem::Property(Args a) {
    return klass().class_data("aProperties")->array_ptr()->at1(a[0].as_int());
}
Value TMenuItem::Event(Args a) {
    return klass().class_data("aEvents")->array_ptr()->at1(a[0].as_int());
}
Value TMenuItem::Inspect(Args) {
    return {};
}
Value TMenuItem::Refresh(Args) {
    return {};
}

Value TMenuItem::SaveToText(Args a) {
    const Value menu = member(k_oMenu);
    return Value(menu_object_text(*this, int_arg(a[0]),
                                  menu.is_object() ? rt::send(menu, "oWnd") : Value()));
}

} // namespace kestrel
