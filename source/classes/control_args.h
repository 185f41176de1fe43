// What the control classes share in their constructors: numbers with a
// default and the parent a control is given, else the default window.
#pragma once

#include "source/winapi/kit.h"

#include "runtime/value.h"

#include <cstdint>

namespace kestrel {

inline rt::Value number_or(const rt::Value& v, std::int64_t fallback) {
    return v.is_number() ? v : int_value(fallback);
}

inline rt::Value parent_or_default(const rt::Value& parent) {
    return parent.is_nil() ? call_if_registered("GETWNDDEFAULT") : parent;
}

} // namespace kestrel
