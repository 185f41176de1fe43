// A class's instance data declared in one list, from which both its slot
// enum and its registration with the metaclass come, so the two cannot
// disagree.
//
// The list is an X-macro of X(name, initial value, type letter); the slot of
// member `name` is `k_name`:
//
//     #define KESTREL_TRECT_DATA(X) X(nTop, Value(0), 0) X(nLeft, Value(0), 0)
//     enum Slot : std::size_t { KESTREL_DATA_SLOTS(KESTREL_TRECT_DATA) };
//     base_ = KESTREL_ADD_DATA(c, KESTREL_TRECT_DATA); // in klass()
#pragma once

#include "runtime/object.h"
#include "runtime/value.h"

#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace kestrel::rt {

struct DataDecl {
    std::string_view name;
    Value init;
    char type = 0;
};

// Adds the members in order and answers the slot index of the first, where
// the enum's slot 0 lands (after whatever the parents declare).
inline std::size_t add_data_list(Class& cls, std::initializer_list<DataDecl> members) {
    std::size_t first = 0;
    bool at_first = true;
    for (const DataDecl& d : members) {
        const std::size_t at = cls.add_data(d.name, d.init, d.type);
        if (at_first)
            first = at;
        at_first = false;
    }
    return first;
}

} // namespace kestrel::rt

#define KESTREL_DATA_SLOT(name, init, type) k_##name,
// The enumerators k_<member> in declaration order, then kSlotCount.
#define KESTREL_DATA_SLOTS(LIST) LIST(KESTREL_DATA_SLOT) kSlotCount

#define KESTREL_DATA_DECL(name, init, type) ::kestrel::rt::DataDecl{#name, init, type},
// Registers the list's members with `cls`; answers the first one's slot.
#define KESTREL_ADD_DATA(cls, LIST) ::kestrel::rt::add_data_list(cls, {LIST(KESTREL_DATA_DECL)})
