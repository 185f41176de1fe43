// Options structs: the C++ face of a long positional method. The struct's
// fields are the method's parameters in order, with their names, each NIL
// until it is set, so a call reads like the command's named clauses:
//
//     auto wnd = TWindow::make({.nTop = 10, .cTitle = "Demo", .lPixel = true});
//
// args() turns the struct into the positional call (NILs after the last
// field set are left off, as a caller passing fewer arguments would), so
// the struct form, a C++ call with Args and a send by name all reach the
// one implementation.
//
// A class declares each struct from one parameter list, X(type, name):
//
//     #define KESTREL_TRECT_NEW_PARAMS(X) X(Number, nTop) X(Number, nLeft)
//     KESTREL_OPTIONS(NewOptions, KESTREL_TRECT_NEW_PARAMS);
//
// The types are those of param below: typed where the parameter takes one
// kind, Value where it takes several (a block, a colour or a text of any
// kind), Unused for a position the method accepts and ignores.
#pragma once

#include "runtime/object.h"
#include "runtime/value.h"
#include "source/winapi/handles.h"

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kestrel::param {

// What each typed parameter takes from C++.
template <class T>
concept NumberType = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

// What every typed parameter holds: NIL until it is given a value.
class Param {
public:
    const rt::Value& value() const noexcept { return v_; }

protected:
    Param() = default;
    explicit Param(rt::Value v) noexcept : v_(std::move(v)) {}

private:
    rt::Value v_;
};

// Any C++ number but a bool: integers stay integers, the rest doubles.
class Number : public Param {
public:
    Number() = default;
    template <NumberType T>
    Number(T n) noexcept : Param(number(n)) {}

private:
    template <class T>
    static rt::Value number(T n) noexcept {
        if constexpr (std::is_integral_v<T>)
            return rt::Value::integer(static_cast<std::int64_t>(n));
        else
            return rt::Value(static_cast<double>(n));
    }
};

// A bool, and nothing that merely converts to one (a pointer, a number).
class Logical : public Param {
public:
    Logical() = default;
    template <std::same_as<bool> T>
    Logical(T b) noexcept : Param(rt::Value(b)) {}
};

class String : public Param {
public:
    String() = default;
    String(const char* s) : Param(rt::Value(s)) {}
    String(std::string_view s) : Param(rt::Value(s)) {}
    String(const std::string& s) : Param(rt::Value(s)) {}
};

// An object of class T (any object when T is rt::Object).
template <class T = rt::Object>
class Object : public Param {
public:
    Object() = default;
    Object(std::nullptr_t) noexcept {}
    template <std::derived_from<T> U>
    Object(const rt::Ref<U>& o) noexcept : Param(rt::Value(rt::Ref<rt::Object>(o))) {}
};

// A Win32 handle, which travels as its number (a string is no handle).
class Handle : public Param {
public:
    Handle() = default;
    template <HandleType H>
    Handle(H h) noexcept : Param(handle_value(h)) {}
};

// A position the method accepts and ignores: it cannot be set.
class Unused : public Param {
public:
    Unused() = default;
};

// A parameter that takes several kinds.
using Value = rt::Value;

inline const rt::Value& value_of(const Param& p) noexcept {
    return p.value();
}
inline const rt::Value& value_of(const rt::Value& v) noexcept {
    return v;
}

// The positional arguments, without the NILs after the last one given.
inline std::vector<rt::Value> positional(std::initializer_list<rt::Value> fields) {
    std::vector<rt::Value> args(fields);
    while (!args.empty() && args.back().is_nil())
        args.pop_back();
    return args;
}

} // namespace kestrel::param

// Each field has an initializer of its own, so a designated list that sets
// a few of them draws no missing-initializer warning.
#define KESTREL_OPTIONS_FIELD(type, name) ::kestrel::param::type name{};
#define KESTREL_OPTIONS_VALUE(type, name) ::kestrel::param::value_of(name),
// A struct `Struct` with one field per entry of LIST and args(), the
// positional call.
#define KESTREL_OPTIONS(Struct, LIST)                                                              \
    struct Struct {                                                                                \
        LIST(KESTREL_OPTIONS_FIELD)                                                                \
        std::vector<::kestrel::rt::Value> args() const {                                           \
            return ::kestrel::param::positional({LIST(KESTREL_OPTIONS_VALUE)});                    \
        }                                                                                          \
    }
