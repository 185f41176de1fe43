// TRect.
#include "source/classes/rect.h"

namespace kestrel {

using rt::Args;
using rt::Value;

rt::Class& TRect::klass() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TRect", nullptr, &rt::factory_of<TRect>);
        base_ = c.add_data("nTop", Value(0));
        c.add_data("nLeft", Value(0));
        c.add_data("nBottom", Value(0));
        c.add_data("nRight", Value(0));
        KESTREL_METHOD(c, TRect, New);
        KESTREL_METHOD(c, TRect, nWidth);
        KESTREL_METHOD(c, TRect, nHeight);
        return c;
    }();
    return c;
}

namespace {
// The class exists from load on, so TRECT() by name finds it.
const bool registered = (TRect::klass(), true);

// A missing edge is 0, so a rectangle made without arguments measures 1 x 1
// and arithmetic on its edges never meets NIL.
Value edge(const Value& v) {
    return v.is_number() ? v : Value(0);
}
} // namespace

rt::Ref<TRect> TRect::make(Args args) {
    static const rt::Symbol kNew = rt::intern("New");
    const Value made = rt::send(Value(klass().instantiate()), kNew, args);
    return rt::Ref<TRect>(rt::object_cast<TRect>(made));
}

Value TRect::New(Args a) {
    member(kTop) = edge(a[0]);
    member(kLeft) = edge(a[1]);
    member(kBottom) = edge(a[2]);
    member(kRight) = edge(a[3]);
    return self_value();
}

Value TRect::nWidth(Args) {
    return edge(member(kRight)) - edge(member(kLeft)) + Value(1);
}

Value TRect::nHeight(Args) {
    return edge(member(kBottom)) - edge(member(kTop)) + Value(1);
}

} // namespace kestrel
