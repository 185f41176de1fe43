// TSay: a static text whose text comes from a block (bGet), turned into
// text by cValToChar or through a picture (Transform), and read again from
// the block on Refresh. It is a STATIC control of type left, centred or
// right, or one of the black, grey and white rectangles, which get the
// 3-D look. A transparent say takes its parent's brush.
//
// SetText shows a new value; a left-aligned say with lAdjust grows to its
// text's width + 20 (it never shrinks). VarPut fixes the text now and makes
// bGet answer it. cGenPrg answers the source line that makes the say.
#pragma once

#include "source/classes/control.h"
#include "source/classes/options.h"

namespace kestrel {

#define KESTREL_TSAY_DATA(X)                                                                       \
    X(l3D, rt::Value(), 'L')                                                                       \
    X(cPicture, rt::Value(), 0)                                                                    \
    X(bGet, rt::Value(), 0)                                                                        \
    X(lWantClick, rt::Value(false), 'L')                                                           \
    X(lAdjust, rt::Value(), 'L')

// Inherited methods the say answers in its own way.
#define KESTREL_TSAY_OVERRIDES(X)                                                                  \
    X(New)                                                                                         \
    X(Redefine)                                                                                    \
    X(cToChar)                                                                                     \
    X(Default)                                                                                     \
    X(Initiate)                                                                                    \
    X(HandleEvent)                                                                                 \
    X(EraseBkGnd)                                                                                  \
    X(Refresh)                                                                                     \
    X(SetText)                                                                                     \
    X(VarPut)

#define KESTREL_TSAY_NEW_PARAMS(X)                                                                 \
    X(Number, nRow)                                                                                \
    X(Number, nCol)                                                                                \
    X(Value, bText)                                                                                \
    X(Object<TWindow>, oWnd)                                                                       \
    X(String, cPicture)                                                                            \
    X(Object<TFont>, oFont)                                                                        \
    X(Logical, lCentered)                                                                          \
    X(Logical, lRight)                                                                             \
    X(Logical, lBorder)                                                                            \
    X(Logical, lPixel)                                                                             \
    X(Number, nClrText)                                                                            \
    X(Number, nClrBack)                                                                            \
    X(Number, nWidth)                                                                              \
    X(Number, nHeight)                                                                             \
    X(Logical, lDesign)                                                                            \
    X(Logical, lUpdate)                                                                            \
    X(Logical, lBlackRect)                                                                         \
    X(Logical, lGrayRect)                                                                          \
    X(Logical, lWhiteRect)                                                                         \
    X(Logical, lAdjust)                                                                            \
    X(Logical, lTransparent)

#define KESTREL_TSAY_REDEFINE_PARAMS(X)                                                            \
    X(Number, nId)                                                                                 \
    X(Value, bText)                                                                                \
    X(Object<TWindow>, oWnd)                                                                       \
    X(String, cPicture)                                                                            \
    X(Number, nClrText)                                                                            \
    X(Number, nClrBack)                                                                            \
    X(Logical, lUpdate)                                                                            \
    X(Object<TFont>, oFont)                                                                        \
    X(Logical, lTransparent)                                                                       \
    X(Logical, lAdjust)

class TSay : public TControl {
public:
    explicit TSay(rt::Class& cls) : TControl(cls) {}
    static rt::Class& klass();

    KESTREL_OPTIONS(NewOptions, KESTREL_TSAY_NEW_PARAMS);
    KESTREL_OPTIONS(RedefineOptions, KESTREL_TSAY_REDEFINE_PARAMS);

    static rt::Ref<TSay> make(rt::Args args = {});
    static rt::Ref<TSay> make(const NewOptions& o) { return make(o.args()); }
    // TSay():ReDefine( ... ), positional or by name.
    static rt::Ref<TSay> redefine(rt::Args args);
    static rt::Ref<TSay> redefine(const RedefineOptions& o) { return redefine(o.args()); }

    enum Slot : std::size_t { KESTREL_DATA_SLOTS(KESTREL_TSAY_DATA) };
    rt::Value& member(Slot s) { return slot(base_ + s); }
    const rt::Value& member(Slot s) const { return slot(base_ + s); }
    using TControl::member;

#define KESTREL_TSAY_DECLARE(Name) rt::Value Name(rt::Args args) override;
    KESTREL_TSAY_OVERRIDES(KESTREL_TSAY_DECLARE)
#undef KESTREL_TSAY_DECLARE
    virtual rt::Value cGenPrg(rt::Args args);

private:
    // The value as the say shows it: through cPicture, else cValToChar.
    std::string text_of_value(const rt::Value& v) const;
    static inline std::size_t base_ = 0;
};

} // namespace kestrel
