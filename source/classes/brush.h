// TBrush: one Windows brush, shared. Brushes asked for with equal
// parameters are one object with a use count; every live brush sits in the
// brush cache, and the GDI objects go with the last End.
//
// A brush is a solid colour (five common colours are stock brushes, never
// deleted), a hatch, a built-in 8 x 8 pattern, or a pattern bitmap from a
// file, an image, a resource or a bitmap handle, which the brush then owns.
//
// From C++, TBrush::make({.cStyle = "BRICKS"}) or make({.cBmpFile = "a.bmp"})
// does what TBrush():New(...) does by name, and brush() gives the handle.
//
// Sharing: a request equal to a live brush (key cStyle, nRGBColor,
// cBmpFile, cBmpRes, exact equality) answers that object with its nCount
// raised; every holder that stores one raises it too and gives it up with
// End. Brushes of every style are shared, built-in patterns included, and
// so are brushes that could not be made (handle 0). End takes the brush out
// of the cache by object identity and does nothing on a brush whose count
// is already 0, so a stale holder cannot end somebody else's brush; the GDI
// objects go with the last End. Stock brushes are never deleted; a failing
// delete is logged to "resources.txt".
//
// Loaders by name: a brush from a resource calls LOADBITMAP and one from a
// non-BMP image FILOADIMG, each looked up by name; while one is not
// registered the brush has handle 0.
//
// The cache is brush_state() (the class data aBrushes); its reset() deletes
// what the live brushes hold and forgets them.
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
#define KESTREL_TBRUSH_DATA(X)                                                                     \
    X(hBrush, rt::Value(), 0)                                                                      \
    X(hBitmap, rt::Value(), 0)                                                                     \
    X(nBmpFormat, rt::Value(0), 'N')                                                               \
    X(nCount, rt::Value(), 'N')                                                                    \
    X(cStyle, rt::Value(), 0)                                                                      \
    X(nRGBColor, rt::Value(), 0)                                                                   \
    X(cBmpFile, rt::Value(), 0)                                                                    \
    X(cBmpRes, rt::Value(), 0)                                                                     \
    X(lSystem, rt::Value(), 'L')                                                                   \
    X(Cargo, rt::Value(), 0)

// New's parameters in order: X(type, name), types of options.h. cBmpRes is
// a resource name or number.
#define KESTREL_TBRUSH_NEW_PARAMS(X)                                                               \
    X(String, cStyle)                                                                              \
    X(Number, nRGBColor)                                                                           \
    X(String, cBmpFile)                                                                            \
    X(Value, cBmpRes)                                                                              \
    X(Handle, hBitmap)

class TBrush : public rt::Object {
public:
    explicit TBrush(rt::Class& cls) : rt::Object(cls) {}
    static rt::Class& klass();

    // TBrush():New( cStyle, nRGBColor, cBmpFile, cBmpRes, hBitmap ): this
    // brush or the cached one with the same key.
    static rt::Ref<TBrush> make(rt::Args args = {});
    KESTREL_OPTIONS(NewOptions, KESTREL_TBRUSH_NEW_PARAMS);
    static rt::Ref<TBrush> make(const NewOptions& o) { return make(o.args()); }

    // New( cStyle, nRGBColor, cBmpFile, cBmpRes, hBitmap )
    virtual rt::Value New(rt::Args args);
    // Gives up one use; the last one deletes the brush and its bitmap.
    virtual rt::Value End(rt::Args args);
    virtual rt::Value Release(rt::Args args);
    // Resized( nWidth, nHeight, nMode ): a new brush of this one's bitmap
    // resized (RESIZEBITMAP's modes); this one is left as it is.
    virtual rt::Value Resized(rt::Args args);
    // cGenPRG( cName ): the DEFINE BRUSH line that makes this brush.
    virtual rt::Value cGenPRG(rt::Args args);

    HBRUSH brush() const;
    HBITMAP bitmap() const;
    int count() const;
    bool system() const;

    // Instance slots, in declaration order.
    enum Slot : std::size_t { KESTREL_DATA_SLOTS(KESTREL_TBRUSH_DATA) };

private:
    friend struct BrushState;
    rt::Value& member(Slot s) { return slot(base_ + s); }
    const rt::Value& member(Slot s) const { return slot(base_ + s); }
    void make_handles(const rt::Value& bitmap_arg);
    void pattern_from(HBITMAP bitmap);
    void destroy_handles();

    // Where this class's slots start: after whatever the root declares.
    static inline std::size_t base_ = 0;
};

// The brush cache, in one place: every live TBrush in order of creation
// (the class data aBrushes).
struct BrushState {
    rt::Value brushes = rt::Value::array();

    // Deletes what the live brushes hold and forgets them (tests).
    void reset();
};
BrushState& brush_state();

// The brush handle of any brush object: a TBrush's own, else what the
// object answers to hBrush (0 for none).
HBRUSH brush_handle(const rt::Value& brush);

} // namespace kestrel
