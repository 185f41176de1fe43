// Handles cross the runtime as integer Values: the handle's number, 0 for
// none. Every native converts with these two so the rule lives in one place.
#pragma once

#include "runtime/value.h"

#include <win32/windows.h>

#include <cstdint>
#include <type_traits>

namespace kestrel {

// A C++ type that is a Win32 handle (HWND, HDC, ...): a pointer that is no
// string.
template <class T>
concept HandleType = std::is_pointer_v<T> && !std::is_convertible_v<T, const char*>;

inline rt::Value handle_value(const void* h) noexcept {
    return rt::Value::integer(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(h)));
}

// Anything but a number (NIL, a logical...) is no handle.
template <class H = HANDLE>
inline H value_handle(const rt::Value& v) noexcept {
    if (!v.is_number())
        return nullptr;
    return reinterpret_cast<H>(static_cast<std::intptr_t>(v.as_int()));
}

} // namespace kestrel
