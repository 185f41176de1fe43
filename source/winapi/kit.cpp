// The framework's kit: late-bound calls and argument conversions.
#include "source/winapi/kit.h"

#include "source/winapi/geometry.h"
#include "source/winapi/handles.h"

namespace kestrel {

rt::Value send_if_answered(const rt::Value& receiver, std::string_view message, rt::Args args) {
    if (!rt::obj_has_msg(receiver, message))
        return {};
    return rt::send(receiver, message, args);
}

rt::Value send_if_object(const rt::Value& receiver, std::string_view message, rt::Args args) {
    if (!receiver.is_object())
        return {};
    return rt::send(receiver, message, args);
}

rt::Value call_if_registered(std::string_view name, rt::Args args) {
    if (!rt::find_function(name))
        return {};
    return rt::call_function(name, args);
}

rt::Value new_if_class(std::string_view class_name, std::string_view constructor, rt::Args args) {
    rt::Class* cls = rt::Class::find(class_name);
    if (!cls)
        return {};
    const rt::Value made(cls->instantiate());
    return send_if_answered(made, constructor, args);
}

HWND hwnd_of(const rt::Value& window) {
    static const rt::Symbol kHWnd = rt::intern("hWnd");
    if (!window.is_object())
        return nullptr;
    return value_handle<HWND>(rt::send(window, kHWnd));
}

int coord_arg(const rt::Value& v, int fallback) noexcept {
    return v.is_number() ? clamp_int(v.as_int()) : fallback;
}

} // namespace kestrel
