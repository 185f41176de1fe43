// Blocks from C++ callables that take the parameters a block is documented
// with, as C++ types, and setget blocks bound in one call:
//
//     wnd->Activate({.bLClicked = block([](int nRow, int nCol, int nKeyFlags,
//                                          rt::Value oWnd) { ... })});
//     get->bSetGet = setget(dialog, "cName"); // the member of an object
//     get->bSetGet = setget(count);           // a C++ variable
//
// block() converts each argument the block is evaluated with to the type of
// the code's parameter at that position (missing ones read as NIL):
// rt::Value as it is, bool as a logical (anything else is false), integers
// and floating types as numbers (anything else is 0), std::string and
// std::string_view as a string's bytes ("" for anything else), and Win32
// handles as handles. What the code answers becomes the block's answer
// (handles as their numbers; nothing is NIL). Values the block keeps are
// its captures, as with rt::make_block: given after the code and read
// through the rt::Captures the code takes after its parameters:
//
//     block([](int nRow, int nCol, int, rt::Value, rt::Captures c) {
//         rt::send(c[0], "End");
//     }, dialog);
#pragma once

#include "runtime/object.h"
#include "runtime/value.h"
#include "source/winapi/handles.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace kestrel {

namespace block_detail {

// The parameters and result of a callable's call operator.
template <class T>
struct Signature;
template <class C, class R, class... P>
struct Signature<R (C::*)(P...) const> {
    using Result = R;
    using Params = std::tuple<P...>;
};
template <class C, class R, class... P>
struct Signature<R (C::*)(P...)> : Signature<R (C::*)(P...) const> {};
// The code is a lambda or another object with one call operator.
template <class F>
using SignatureOf = Signature<decltype(&F::operator())>;

// The argument as the code's parameter type T.
template <class T>
decltype(auto) from_value(const rt::Value& v) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, rt::Value>)
        return (v);
    else if constexpr (std::is_same_v<U, bool>)
        return v.logical();
    else if constexpr (std::is_integral_v<U>)
        return static_cast<U>(v.as_int());
    else if constexpr (std::is_floating_point_v<U>)
        return static_cast<U>(v.as_double());
    else if constexpr (std::is_same_v<U, std::string>)
        return v.to_std_string();
    else if constexpr (std::is_same_v<U, std::string_view>)
        return v.str();
    else if constexpr (HandleType<U>)
        return value_handle<U>(v);
    else
        static_assert(std::is_same_v<U, rt::Value>,
                      "a block's parameter is a Value, bool, number, string or handle");
}

// A C++ result as the block's answer.
template <class R>
rt::Value to_value(R&& r) {
    if constexpr (HandleType<std::remove_cvref_t<R>>)
        return handle_value(r);
    else
        return rt::Value(std::forward<R>(r));
}

// Whether the code's last parameter is the block's captures.
template <class Params>
inline constexpr bool kTakesCaptures =
    std::is_same_v<std::remove_cvref_t<std::tuple_element_t<std::tuple_size_v<Params> - 1, Params>>,
                   rt::Captures>;
template <>
inline constexpr bool kTakesCaptures<std::tuple<>> = false;

// The code between the block's Args and the code's own parameters. It
// holds only the code, so it is as trivially copyable as the code is.
template <class F>
struct Typed {
    using Params = typename SignatureOf<F>::Params;
    using Result = typename SignatureOf<F>::Result;
    static constexpr bool kCaptures = kTakesCaptures<Params>;
    static constexpr std::size_t kArity = std::tuple_size_v<Params> - (kCaptures ? 1 : 0);

    F code;

    rt::Value operator()(rt::Args a, rt::Captures c) {
        return call(a, c, std::make_index_sequence<kArity>());
    }

private:
    template <std::size_t... I>
    rt::Value call(rt::Args a, rt::Captures c, std::index_sequence<I...>) {
        if constexpr (kCaptures) {
            return answer(from_value<std::tuple_element_t<I, Params>>(a[I])..., c);
        } else {
            (void)c;
            return answer(from_value<std::tuple_element_t<I, Params>>(a[I])...);
        }
    }
    template <class... A>
    rt::Value answer(A&&... args) {
        if constexpr (std::is_void_v<Result>) {
            code(std::forward<A>(args)...);
            return rt::Value();
        } else {
            return to_value(code(std::forward<A>(args)...));
        }
    }
};

} // namespace block_detail

// A block whose code takes the documented parameters as C++ types, and
// keeps `captures` in its capture list.
template <class F, class... C>
rt::Value block(F code, C&&... captures) {
    using Code = block_detail::Typed<std::decay_t<F>>;
    static_assert(sizeof...(C) == 0 || Code::kCaptures,
                  "a block with captures takes rt::Captures after its parameters");
    return rt::make_block(Code{std::move(code)}, std::forward<C>(captures)...);
}

// A setget block over a C++ variable (a Value, bool, number or string),
// which must outlive the block: no argument reads it, one assigns it when
// the value is of the variable's kind (any value for a Value).
template <class T>
rt::Value setget(T& variable) {
    if constexpr (std::is_same_v<T, rt::Value> || std::is_same_v<T, bool> ||
                  std::is_same_v<T, std::int64_t> || std::is_same_v<T, double> ||
                  std::is_same_v<T, std::string>) {
        return rt::setget_block(variable);
    } else {
        static_assert(std::is_arithmetic_v<T>, "setget binds a Value, bool, number or string");
        return rt::make_block([p = &variable](rt::Args a) {
            if (a.pcount() > 0 && a[0].is_number())
                *p = block_detail::from_value<T>(a[0]);
            return rt::Value(*p);
        });
    }
}

// A setget block over the member `member` of an object, which it keeps in
// its capture list (so a dialog holding the block is collected with it):
// no argument reads the member, one assigns it as `_member` does.
rt::Value setget(const rt::Value& object, std::string_view member);

} // namespace kestrel
