// TRect: a plain rectangle value, top, left, bottom and right in pixels with
// the bottom and right edges inside the rectangle, so nWidth and nHeight
// count both edges. From C++: TRect::make({.nTop = 1, .nLeft = 2, .nBottom = 9,
// .nRight = 9}).
// TWindow's GetRect and GetCliRect build one from the Win32 rectangles as
// they are.
#pragma once

#include "runtime/class_data.h"
#include "runtime/object.h"
#include "runtime/value.h"
#include "source/classes/options.h"

#include <cstddef>

namespace kestrel {

// Instance data in declaration order: X(name, initial, type).
#define KESTREL_TRECT_DATA(X)                                                                      \
    X(nTop, rt::Value(0), 0)                                                                       \
    X(nLeft, rt::Value(0), 0)                                                                      \
    X(nBottom, rt::Value(0), 0)                                                                    \
    X(nRight, rt::Value(0), 0)

// New's parameters in order: X(type, name), types of options.h.
#define KESTREL_TRECT_NEW_PARAMS(X)                                                                \
    X(Number, nTop)                                                                                \
    X(Number, nLeft)                                                                               \
    X(Number, nBottom)                                                                             \
    X(Number, nRight)

class TRect : public rt::Object {
public:
    explicit TRect(rt::Class& cls) : rt::Object(cls) {}
    static rt::Class& klass();

    // TRect():New( nTop, nLeft, nBottom, nRight )
    static rt::Ref<TRect> make(rt::Args args = {});
    KESTREL_OPTIONS(NewOptions, KESTREL_TRECT_NEW_PARAMS);
    static rt::Ref<TRect> make(const NewOptions& o) { return make(o.args()); }

    virtual rt::Value New(rt::Args args);
    // nRight - nLeft + 1 and nBottom - nTop + 1.
    virtual rt::Value nWidth(rt::Args args);
    virtual rt::Value nHeight(rt::Args args);

    enum Slot : std::size_t { KESTREL_DATA_SLOTS(KESTREL_TRECT_DATA) };

    const rt::Value& member(Slot s) const { return slot(base_ + s); }

private:
    rt::Value& member(Slot s) { return slot(base_ + s); }

    static inline std::size_t base_ = 0;
};

} // namespace kestrel
