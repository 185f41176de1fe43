// The framework's kit: late-bound calls and argument conversions.
#include "source/winapi/kit.h"

#include "source/winapi/geometry.h"
#include "source/winapi/handles.h"

#include <algorithm>
#include <vector>

namespace kestrel {

// Unlike send_if_object, an object without the message is also skipped here, so a misspelt name
// gives NIL and no error.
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

// The instance sits in a Value while its constructor runs. What comes back is the constructor's
// own answer and not `made`, so a constructor that answers something else hands that to the
// caller.
rt::Value new_if_class(std::string_view class_name, std::string_view constructor, rt::Args args) {
    rt::Class* cls = rt::Class::find(class_name);
    if (!cls)
        return {};
    const rt::Value made(cls->instantiate());
    return send_if_answered(made, constructor, args);
}

HWND hwnd_of(const rt::Value& window) {
    // Interned on the first call only; later sends reuse the symbol.
    static const rt::Symbol kHWnd = rt::intern("hWnd");
    if (!window.is_object())
        return nullptr;
    return value_handle<HWND>(rt::send(window, kHWnd));
}

namespace {

// A null window is no radio button, and no message is sent to it. tab_target relies on this when
// the dialog has no next tab stop.
bool is_radio(HWND h) {
    return h && (SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON);
}

// The radio buttons of `radio`'s group, from it on, as the arrows reach them.
std::vector<HWND> radio_group(HWND dlg, HWND radio) {
    // The walk starts with `radio` itself and goes round the group until it meets `radio` again.
    // The limit of 256 entries ends it even if the ring never comes back to its start.
    std::vector<HWND> out{radio};
    for (HWND h = GetNextDlgGroupItem(dlg, radio, FALSE); h && h != radio && out.size() < 256;
         h = GetNextDlgGroupItem(dlg, h, FALSE))
        if (is_radio(h))
            out.push_back(h);
    return out;
}

} // namespace

HWND tab_target(HWND dlg, HWND from, bool previous) {
    if (!dlg)
        return nullptr;
    HWND next = GetNextDlgTabItem(dlg, from, previous ? TRUE : FALSE);
    // When leaving a radio button, any stop inside its own group is passed over. The search ends
    // outside the group, at null, back at `from`, or after 256 steps.
    if (from && is_radio(from)) {
        const std::vector<HWND> group = radio_group(dlg, from);
        for (std::size_t i = 0;
             next && next != from && i < 256 && std::ranges::find(group, next) != group.end(); ++i)
            next = GetNextDlgTabItem(dlg, next, previous ? TRUE : FALSE);
    }
    // Also the way out for null, since is_radio(nullptr) is false.
    if (!is_radio(next))
        return next;
    // The group is listed from `next` on; when none of its buttons is checked, the focus goes to
    // `next` itself.
    for (HWND h : radio_group(dlg, next))
        if (SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED)
            return h;
    return next;
}

int coord_arg(const rt::Value& v, int fallback) noexcept {
    return v.is_number() ? clamp_int(v.as_int()) : fallback;
}

} // namespace kestrel
