// What the options struct tests share: a positional argument list to set
// beside a struct, and whether two objects hold equal members, slot by slot
// (one made by name of parameter, one positionally).
#pragma once

#include "runtime/object.h"
#include "runtime/value.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrel::testing {

// `size` NILs with the values given at their 0-based positions.
inline std::vector<rt::Value> at(std::size_t size,
                                 std::initializer_list<std::pair<std::size_t, rt::Value>> given) {
    std::vector<rt::Value> args(size);
    for (const auto& [i, v] : given)
        args[i] = v;
    return args;
}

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
