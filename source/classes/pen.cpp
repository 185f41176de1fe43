// TPen.
#include "source/classes/pen.h"

#include "source/winapi/fonts.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"
#include "source/winapi/resources.h"

namespace kestrel {

using rt::Args;
using rt::Value;

rt::Class& TPen::klass() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TPen", nullptr, &rt::factory_of<TPen>);
        // Slot numbers are offsets from base_, and base_ gets its value here, once, when klass()
        // first runs; member() must not be used on a pen before that.
        base_ = KESTREL_ADD_DATA(c, KESTREL_TPEN_DATA);
        KESTREL_METHOD(c, TPen, New);
        KESTREL_METHOD(c, TPen, End);
        KESTREL_METHOD(c, TPen, Release);
        return c;
    }();
    return c;
}

namespace {
const bool registered = (TPen::klass(), true);
} // namespace

rt::Ref<TPen> TPen::make(Args args) {
    return make_by_new<TPen>(args);
}

HPEN TPen::pen() const {
    return value_handle<HPEN>(member(k_hPen));
}

Value TPen::New(Args a) {
    const Value style = a[0].is_nil() ? Value(PS_SOLID) : a[0];
    Value width = a[1].is_nil() ? Value(1) : a[1];
    const Value color = a[2].is_nil() ? Value(0) : a[2];
    // With a device of 600 pixels per inch, a width of 3 becomes 600 / 72 * 3 = 25 pixels. Without
    // one the width is used as given, 1 by default.
    if (!a[3].is_nil()) {
        // Widths are in points on a device, pixels on the screen.
        width = (rt::send(a[3], "nLogPixelY") / Value(72.0)) * width;
        member(k_oDevice) = a[3];
    }
    member(k_hPen) =
        handle_value(create_pen(static_cast<int>(style.as_int()), static_cast<int>(width.as_int()),
                                static_cast<COLORREF>(color.as_int())));
    member(k_nStyle) = style;
    // Holds the width the pen was created with, so for a device pen it is the scaled number and
    // not the argument.
    member(k_nWidth) = width;
    member(k_nColor) = color;
    return self_value();
}

Value TPen::End(Args) {
    delete_object(pen());
    // Clearing the handle keeps pen() from giving out one that Windows may already have reused.
    member(k_hPen) = 0;
    // The device may keep its pens; the pen must not keep the device alive.
    member(k_oDevice) = Value();
    return {};
}

Value TPen::Release(Args args) {
    return End(args);
}

} // namespace kestrel
