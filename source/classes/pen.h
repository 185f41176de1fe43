// TPen: one Windows pen, made for the screen or scaled to a device. Pens are
// not shared.
#pragma once

#include "runtime/object.h"
#include "runtime/value.h"

#include <win32/windows.h>
#include <win32/wingdi.h>

#include <cstddef>

namespace kestrel {

class TPen : public rt::Object {
public:
    explicit TPen(rt::Class& cls) : rt::Object(cls) {}
    static rt::Class& klass();

    // TPen():New( nStyle, nWidth, nColor, oDevice )
    static rt::Ref<TPen> make(rt::Args args = {});

    virtual rt::Value New(rt::Args args);
    virtual rt::Value End(rt::Args args);
    virtual rt::Value Release(rt::Args args);

    HPEN pen() const;

    enum Slot : std::size_t { kHPen, kStyle, kWidth, kColor, kDevice };

private:
    rt::Value& member(Slot s) { return slot(base_ + s); }
    const rt::Value& member(Slot s) const { return slot(base_ + s); }

    static inline std::size_t base_ = 0;
};

} // namespace kestrel
