// Whether two objects hold equal members, slot by slot: what the options
// struct tests compare between an object made by name of parameter and one
// made positionally.
#pragma once

#include "runtime/object.h"
#include "runtime/value.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::testing {

// Scalars and strings compare exactly (a number's width and decimals
// included), arrays element by element, objects and blocks by identity.
inline bool equal_values(const rt::Value& a, const rt::Value& b) {
    if (a.is_array() && b.is_array()) {
        if (a.len() != b.len())
            return false;
        for (std::size_t i = 0; i < a.len(); ++i)
            if (!equal_values((*a.array_ptr())[i], (*b.array_ptr())[i]))
                return false;
        return true;
    }
    return a.same(b) && a.width() == b.width() && a.decimals() == b.decimals();
}

// Every member but those named in `differ` (handles the two objects cannot
// share, for instance).
inline ::testing::AssertionResult equal_members(const rt::Object& a, const rt::Object& b,
                                                const std::vector<std::string_view>& differ = {}) {
    if (&a.cls() != &b.cls())
        return ::testing::AssertionFailure() << a.class_name() << " vs " << b.class_name();
    const auto& data = a.cls().data();
    for (std::size_t i = 0; i < data.size(); ++i) {
        const std::string_view name = data[i].name.name();
        bool skipped = false;
        for (std::string_view d : differ)
            skipped = skipped || rt::upper(d) == name;
        if (skipped || equal_values(a.slot(i), b.slot(i)))
            continue;
        return ::testing::AssertionFailure()
               << "member " << name << ": " << a.slot(i).valtype() << " vs " << b.slot(i).valtype();
    }
    return ::testing::AssertionSuccess();
}

} // namespace kestrel::testing
