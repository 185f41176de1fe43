// Pull-down menu building.
#include "source/function/pulldown.h"

#include "runtime/function.h"
#include "source/winapi/kit.h"

#include <utility>

namespace kestrel {

using rt::Args;
using rt::Value;

void PulldownState::reset() {
    levels.clear();
    acc_table = Value();
    l2007 = false;
}

PulldownState& pulldown_state() {
    static PulldownState s;
    return s;
}

// MenuBegin( lPopup, lSystem, oWnd, l2007 )
Value menu_begin(Args a) {
    PulldownState& st = pulldown_state();
    if (st.levels.empty())
        st.l2007 = logical_arg(a[3], false);
    Value menu;
    if (logical_arg(a[1], false)) {
        menu = new_if_class("TMenu", "NewSys", {a[2]});
        if (a[2].is_object())
            rt::send(a[2], "_oSysMenu", {menu});
    } else {
        menu = new_if_class("TMenu", "New", {logical_arg(a[0], false), Value(), st.l2007});
    }
    st.levels.push_back({menu});
    return menu;
}

// MenuAddItem( cPrompt, cMsg, lChecked, lActive, bAction, cBmpFile,
//              cResName, <ignored>, bBlock, nVKState, nVirtKey, lHelp,
//              nHelpId, bWhen, lBreak )
Value menu_add_item(Args a) {
    PulldownState& st = pulldown_state();
    const Value action = a[8].is_nil() ? a[4] : a[8];
    Value item = new_if_class(
        "TMenuItem", "New",
        {a[0], a[1], a[2], a[3], action, a[5], a[6], a[9], a[10], a[11], a[12], a[13], a[14]});
    if (!st.levels.empty())
        st.levels.back().items.array_ptr()->push_back(item);
    if (!a[10].is_nil() && item.is_object()) {
        if (!st.acc_table.is_object())
            st.acc_table = new_if_class("TAccTable", "New");
        send_if_object(st.acc_table, "Add",
                       {a[10], or_default(a[9], int_value(0)), rt::send(item, "nId")});
    }
    return item;
}

Value menu_end() {
    PulldownState& st = pulldown_state();
    if (st.levels.empty())
        return {};
    PulldownState::Level level = std::move(st.levels.back());
    st.levels.pop_back();
    const bool root =
        st.levels.empty() && !logical_arg(send_if_object(level.menu, "lPopup"), false);
    for (const Value& item : *level.items.array_ptr())
        send_if_object(level.menu, "Add", {item, root});
    if (!st.levels.empty()) {
        rt::Array& outer = *st.levels.back().items.array_ptr();
        if (!outer.empty())
            send_if_object(outer[outer.size() - 1], "_bAction", {level.menu});
        return level.menu;
    }
    const Value table = std::exchange(st.acc_table, Value());
    if (table.is_object())
        send_if_object(level.menu, "_oAccTable", {table});
    st.reset();
    send_if_object(level.menu, "Initiate");
    return level.menu;
}

Value last_menu() {
    const PulldownState& st = pulldown_state();
    return st.levels.empty() ? Value() : st.levels.back().menu;
}

Value last_item_pos() {
    const PulldownState& st = pulldown_state();
    if (st.levels.empty())
        return {};
    return int_value(static_cast<std::int64_t>(st.levels.back().items.array_ptr()->size()));
}

namespace {

Value MENUBEGIN(Args a) {
    return menu_begin(a);
}
Value MENUADDITEM(Args a) {
    return menu_add_item(a);
}
Value MENUEND(Args) {
    return menu_end();
}
Value LASTMENU(Args) {
    return last_menu();
}
Value LASTITEMPOS(Args) {
    return last_item_pos();
}

const rt::FunctionRegistrar r1("MENUBEGIN", &MENUBEGIN);
const rt::FunctionRegistrar r2("MENUADDITEM", &MENUADDITEM);
const rt::FunctionRegistrar r3("MENUEND", &MENUEND);
const rt::FunctionRegistrar r4("LASTMENU", &LASTMENU);
const rt::FunctionRegistrar r5("LASTITEMPOS", &LASTITEMPOS);

} // namespace

} // namespace kestrel
