// TRect.
#include "source/classes/rect.h"

#include "source/winapi/kit.h"

namespace kestrel {

using rt::Args;
using rt::Value;

rt::Class& TRect::klass() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TRect", nullptr, &rt::factory_of<TRect>);
        base_ = KESTREL_ADD_DATA(c, KESTREL_TRECT_DATA);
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
    return make_by_new<TRect>(args);
}

Value TRect::New(Args a) {
    member(k_nTop) = edge(a[0]);
    member(k_nLeft) = edge(a[1]);
    member(k_nBottom) = edge(a[2]);
    member(k_nRight) = edge(a[3]);
    return self_value();
}

Value TRect::nWidth(Args) {
    return edge(member(k_nRight)) - edge(member(k_nLeft)) + Value(1);
}

Value TRect::nHeight(Args) {
    return edge(member(k_nBottom)) - edge(member(k_nTop)) + Value(1);
}

} // namespace kestrel
