/*
 * Turns a runtime value into display text, choosing the form by the value's type tag, and
 * registers that conversion under a name programs can call. Objects and pointers go through
 * helpers of their own, and a reference is followed by recursion until a plain value is reached.
 * NIL is the one type that leaves the switch and ends at the empty string. Nothing is kept between
 * calls.
 */
#include "source/function/valtochar.h"

#include "runtime/lib/functions.h"
#include "runtime/lib/text.h"
#include "runtime/object.h"
#include "source/winapi/kit.h"

#include <cstdint>
#include <cstdio>

namespace kestrel {

namespace {

std::string object_text(const rt::Value& v) {
    // Classes that stand for another (a designer's placeholder, a proxy)
    // say what they are through cClassName.
    const rt::Value named = send_if_answered(v, "cClassName");
    // An object that gives no string here, whether it lacks the member or holds another type in
    // it, falls back to its class name in upper case.
    if (named.is_string())
        return named.to_std_string();
    return rt::upper(rt::class_name(v));
}

std::string pointer_text(const void* p) {
    // Room for the prefix, two hex digits for each byte of an address and the closing zero: 2 + 16
    // + 1 = 19 characters where pointers have eight bytes.
    char text[2 + 2 * sizeof(std::uintptr_t) + 1];
    std::snprintf(text, sizeof text, "0x%llX",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
    return text;
}

} // namespace

std::string val_to_char(const rt::Value& v) {
    switch (v.type()) {
    case rt::Type::String:
        return v.to_std_string();
    case rt::Type::Number:
        return rt::lib::alltrim(rt::str(v));
    case rt::Type::Date:
        return rt::dtoc(v);
    case rt::Type::Logical:
        return v.logical() ? ".T." : ".F.";
    case rt::Type::Block:
        return "{|| ... }";
    case rt::Type::Array:
        return "{ ... }";
    case rt::Type::Hash:
        return "{=>}";
    case rt::Type::Object:
        return object_text(v);
    case rt::Type::Pointer:
        return pointer_text(v.ptr());
    case rt::Type::Reference:
        return val_to_char(v.deref());
    case rt::Type::Nil:
        break;
    }
    return {};
}

std::string number_text(const rt::Value& v) {
    return rt::lib::ltrim(rt::str(v));
}

namespace {
rt::Value CVALTOCHAR(rt::Args a) {
    return rt::Value(val_to_char(a[0]));
}
const rt::FunctionRegistrar reg("CVALTOCHAR", &CVALTOCHAR);
} // namespace

} // namespace kestrel
