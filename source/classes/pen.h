// TPen: one Windows pen, made for the screen or scaled to a device. Pens are
// not shared.
//
// From C++, TPen::make({.nStyle = PS_DASH, .nColor = 255}) does what
// TPen():New(...) does by name, and pen() gives the handle. A pen made for
// a device drops its oDevice at End, so a device holding its pens is no
// cycle.
#pragma once

#include "runtime/class_data.h"
#include "runtime/object.h"
#include "runtime/value.h"
#include "source/classes/options.h"

#include <win32/windows.h>
#include <win32/wingdi.h>

#include <cstddef>

namespace kestrel {

// Instance data in declaration order: X(name, initial, type).
#define KESTREL_TPEN_DATA(X)                                                                       \
    X(hPen, rt::Value(), 0)                                                                        \
    X(nStyle, rt::Value(), 'N')                                                                    \
    X(nWidth, rt::Value(), 'N')                                                                    \
    X(nColor, rt::Value(), 'N')                                                                    \
    X(oDevice, rt::Value(), 0)

// New's parameters in order: X(type, name), types of options.h.
#define KESTREL_TPEN_NEW_PARAMS(X)                                                                 \
    X(Number, nStyle)                                                                              \
    X(Number, nWidth)                                                                              \
    X(Number, nColor)                                                                              \
    X(Object<>, oDevice)

class TPen : public rt::Object {
public:
    explicit TPen(rt::Class& cls) : rt::Object(cls) {}
    static rt::Class& klass();

    // TPen():New( nStyle, nWidth, nColor, oDevice )
    static rt::Ref<TPen> make(rt::Args args = {});
    KESTREL_OPTIONS(NewOptions, KESTREL_TPEN_NEW_PARAMS);
    static rt::Ref<TPen> make(const NewOptions& o) { return make(o.args()); }

    virtual rt::Value New(rt::Args args);
    virtual rt::Value End(rt::Args args);
    virtual rt::Value Release(rt::Args args);

    HPEN pen() const;

    enum Slot : std::size_t { KESTREL_DATA_SLOTS(KESTREL_TPEN_DATA) };

private:
    rt::Value& member(Slot s) { return slot(base_ + s); }
    const rt::Value& member(Slot s) const { return slot(base_ + s); }

    static inline std::size_t base_ = 0;
};

} // namespace kestrel
