// TAccTable: the accelerators of a menu as {virtual key, modifier flags,
// command id} entries, and the Win32 table built from them while it is the
// program's active one (source/winapi/dispatch.h selects it for the loops).
#pragma once

#include "runtime/class_data.h"
#include "runtime/object.h"
#include "runtime/value.h"

#include <cstddef>

namespace kestrel {

#define KESTREL_TACCTABLE_DATA(X)                                                                  \
    X(nHandle, rt::Value(), 0)                                                                     \
    X(aItems, rt::Value(), 0)

class TAccTable : public rt::Object {
public:
    explicit TAccTable(rt::Class& cls) : rt::Object(cls) {}
    static rt::Class& klass();
    static rt::Ref<TAccTable> make();

    enum Slot : std::size_t { KESTREL_DATA_SLOTS(KESTREL_TACCTABLE_DATA) };
    rt::Value& member(Slot s) { return slot(base_ + s); }

    virtual rt::Value New(rt::Args args);
    // Add( nVirtKey, nVKState, nId ): replaces the entry of that key and
    // flags, or appends one.
    virtual rt::Value Add(rt::Args args);
    virtual rt::Value Del(rt::Args args);
    virtual rt::Value Activate(rt::Args args);
    virtual rt::Value DeActivate(rt::Args args);
    virtual rt::Value End(rt::Args args);

private:
    static inline std::size_t base_ = 0;
};

} // namespace kestrel
