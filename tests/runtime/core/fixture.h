// Shared by the core runtime tests: a clean runtime per test, and readable
// Values in failure messages.
#pragma once

#include "runtime/error.h"
#include "runtime/object.h"
#include "runtime/set.h"
#include "runtime/value.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace kestrel::rt {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Value.
// Types without a case below print just their type letter and a colon.
inline void PrintTo(const Value& v, std::ostream* os) {
    *os << v.valtype() << ':';
    switch (v.type()) {
    case Type::Number:
        if (v.is_int())
            *os << v.as_int();
        else
            *os << v.as_double();
        *os << " (w" << v.width() << " d" << v.decimals() << ')';
        break;
    case Type::String:
        *os << '"' << v.str() << '"';
        break;
    case Type::Logical:
        *os << (v.logical() ? ".T." : ".F.");
        break;
    case Type::Date:
        *os << v.julian();
        break;
    default:
        break;
    }
}

} // namespace kestrel::rt

class RuntimeTest : public ::testing::Test {
protected:
    // Resetting on both sides means a test neither inherits settings or an error block nor leaves
    // its own behind, even when an assertion ends it early.
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset() {
        kestrel::rt::reset_settings();
        kestrel::rt::set_error_block(kestrel::rt::Value());
    }

    // Installs an error block that records each error and answers `answer`.
    void answer_errors_with(kestrel::rt::Value answer) {
        using namespace kestrel::rt;
        // Each call starts a fresh list, so counts begin again at zero. The block captures this
        // same array, which is how errors pushed there become visible through errors_.
        errors_ = Value::array();
        set_error_block(make_block(
            [](Args a, Captures c) {
                c[0].array_ptr()->push_back(a[0]);
                return c[1];
            },
            errors_, answer));
    }
    // Answers nullptr when nothing was recorded, so tests assert on it before dereferencing. The
    // recorded list holds the object; don't keep the pointer across another answer_errors_with.
    kestrel::rt::Error* last_error() const {
        const auto* a = errors_.array_ptr();
        if (!a || a->empty())
            return nullptr;
        return kestrel::rt::object_cast<kestrel::rt::Error>((*a)[a->size() - 1]);
    }
    std::size_t error_count() const { return errors_.len(); }

    kestrel::rt::Value errors_;
};
