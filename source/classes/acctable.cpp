// TAccTable.
#include "source/classes/acctable.h"

#include "source/winapi/dispatch.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"

#include <win32/winuser.h>

namespace kestrel {

using rt::Args;
using rt::Value;

rt::Class& TAccTable::klass() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TAccTable", nullptr, &rt::factory_of<TAccTable>);
        base_ = KESTREL_ADD_DATA(c, KESTREL_TACCTABLE_DATA);
        KESTREL_METHOD(c, TAccTable, New);
        KESTREL_METHOD(c, TAccTable, Add);
        KESTREL_METHOD(c, TAccTable, Del);
        KESTREL_METHOD(c, TAccTable, Activate);
        KESTREL_METHOD(c, TAccTable, DeActivate);
        KESTREL_METHOD(c, TAccTable, End);
        return c;
    }();
    return c;
}

namespace {
const bool registered = (TAccTable::klass(), true);

// The 0-based entry with that key and flags, or -1.
std::ptrdiff_t find_entry(const rt::Array& items, const Value& key, const Value& flags) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const rt::Array* e = items[i].array_ptr();
        if (e && e->size() >= 2 && (*e)[0].as_int() == key.as_int() &&
            (*e)[1].as_int() == flags.as_int())
            return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

} // namespace

rt::Ref<TAccTable> TAccTable::make() {
    return make_by_new<TAccTable>({});
}

Value TAccTable::New(Args) {
    member(k_aItems) = Value::array();
    return self_value();
}

Value TAccTable::Add(Args a) {
    if (!member(k_aItems).is_array())
        member(k_aItems) = Value::array();
    rt::Array& items = *member(k_aItems).array_ptr();
    const Value flags = or_default(a[1], int_value(0));
    const Value entry = Value::array({a[0], flags, a[2]});
    if (const std::ptrdiff_t at = find_entry(items, a[0], flags); at >= 0)
        items[static_cast<std::size_t>(at)] = entry;
    else
        items.push_back(entry);
    return {};
}

Value TAccTable::Del(Args a) {
    if (rt::Array* items = member(k_aItems).array_ptr())
        if (const std::ptrdiff_t at = find_entry(*items, a[0], or_default(a[1], int_value(0)));
            at >= 0)
            items->erase(static_cast<std::size_t>(at));
    return {};
}

Value TAccTable::Activate(Args) {
    DeActivate({});
    const rt::Array* items = member(k_aItems).array_ptr();
    HACCEL table = items ? build_acc_table(*items) : nullptr;
    select_acc_table(table);
    member(k_nHandle) = table ? handle_value(table) : Value();
    return member(k_nHandle);
}

Value TAccTable::DeActivate(Args) {
    // The program's active table goes, whoever built it; ours is forgotten.
    if (HACCEL active = selected_acc_table()) {
        select_acc_table(nullptr);
        DestroyAcceleratorTable(active);
        if (value_handle<HACCEL>(member(k_nHandle)) == active)
            member(k_nHandle) = Value();
    }
    return {};
}

Value TAccTable::End(Args) {
    if (HACCEL mine = value_handle<HACCEL>(member(k_nHandle))) {
        if (selected_acc_table() == mine)
            select_acc_table(nullptr);
        DestroyAcceleratorTable(mine);
    }
    member(k_nHandle) = Value();
    return {};
}

} // namespace kestrel
