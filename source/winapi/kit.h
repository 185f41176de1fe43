// The framework's kit: late-bound calls (objects, classes and natives that
// may not be there) and the conversions of xBase arguments to C++ values,
// shared by the natives and the classes.
#pragma once

#include "runtime/object.h"
#include "runtime/value.h"

#include <win32/windef.h>

#include <cstdint>
#include <string_view>

namespace kestrel {

// ---------------------------------------------------------------------------
// Late-bound calls
//
// Many objects a window talks to (menus, scroll bars, icons, message bars,
// an application's own) and many natives it calls (printing, help, menus)
// belong to classes and units that may be absent; each call below does
// nothing and answers NIL while its receiver, class or native is missing.

// Sends `message` when the receiver answers it: NIL for a receiver that is
// no object or whose class has no such message.
rt::Value send_if_answered(const rt::Value& receiver, std::string_view message, rt::Args args = {});

// Sends `message` to an object; a receiver that is no object (an optional
// member left NIL) is skipped with NIL. An object that does not answer the
// message raises the runtime's error, as any send does.
rt::Value send_if_object(const rt::Value& receiver, std::string_view message, rt::Args args = {});

// Calls the native `name` while it is registered; NIL otherwise.
rt::Value call_if_registered(std::string_view name, rt::Args args = {});

// An object of the class `class_name` made with `constructor`( args ), or
// NIL while that class, or its constructor, does not exist.
rt::Value new_if_class(std::string_view class_name, std::string_view constructor,
                       rt::Args args = {});

// T():<constructor>( args ) for a class of ours: what the constructor
// answers, as a T (null when it answers something else).
template <class T>
rt::Ref<T> make_by(std::string_view constructor, rt::Args args) {
    const rt::Value made =
        rt::send(rt::Value(T::klass().instantiate()), rt::intern(constructor), args);
    return rt::Ref<T>(rt::object_cast<T>(made));
}
// T():New( args ).
template <class T>
rt::Ref<T> make_by_new(rt::Args args) {
    return make_by<T>("New", args);
}

// The window handle of a window object (its hWnd); null for anything that
// is no object.
HWND hwnd_of(const rt::Value& window);

// Where Tab (or Shift+Tab, `previous`) from control `from` of `dlg` takes
// the focus, as the dialog manager's Tab does: the next tab stop outside
// `from`'s radio group, and in a radio group its checked button, so the
// focus changes no choice. A null `from` answers the dialog's first tab
// stop; null when the dialog has none.
HWND tab_target(HWND dlg, HWND from, bool previous);

// Evaluates a block; anything else answers NIL.
inline rt::Value eval_if_block(const rt::Value& block, rt::Args args = {}) {
    return block.is_block() ? block.eval(args) : rt::Value();
}

// Whether `a` is an object and `b` is that same object.
inline bool same_object(const rt::Value& a, const rt::Value& b) noexcept {
    return a.is_object() && a.object_ptr() == b.object_ptr();
}

// ---------------------------------------------------------------------------
// Argument conversions

// A value, or `fallback` when it is NIL.
inline rt::Value or_default(const rt::Value& v, const rt::Value& fallback) {
    return v.is_nil() ? fallback : v;
}

// A logical argument; anything else (NIL included) reads as `fallback`.
inline bool logical_arg(const rt::Value& v, bool fallback) noexcept {
    return v.is_logical() ? v.logical() : fallback;
}

// A number as a C int the way a C cast reads it: its low 32 bits. NIL and
// other non-numbers read as 0.
inline int int_arg(const rt::Value& v) noexcept {
    return static_cast<int>(v.as_int());
}

// A number as a coordinate or size, held within the range of an int so
// that nothing worked out from it overflows; a non-number reads as
// `fallback`.
int coord_arg(const rt::Value& v, int fallback = 0) noexcept;

// A colour keeps its 32 bits as they are; a non-number reads as `fallback`.
inline COLORREF colour_arg(const rt::Value& v, COLORREF fallback = 0) noexcept {
    return v.is_number() ? static_cast<COLORREF>(v.as_int()) : fallback;
}

// A C++ integer as an xBase number.
inline rt::Value int_value(std::int64_t n) noexcept {
    return rt::Value(static_cast<long long>(n));
}

} // namespace kestrel
