// TFont: one Windows logical font, shared. Fonts asked for with equal
// attributes are one object with a use count, kept in the font cache while
// they live; the six stock fonts are chosen by name, never cached and never
// deleted.
//
// From C++, TFont::make({.cFaceName = "Arial", .nHeight = -12}) does what
// TFont():New(...) does by name, and font() gives the handle.
//
// Sharing: a request equal to a live font (the fifteen attribute members)
// answers that object with its nCount raised; every holder that stores one
// raises it too and gives it up with End, and the handle goes with the last
// End. A font whose lDestroy is .F. (a wrapper of a handle that is not
// ours) never deletes it.
//
// Weights: lBold passed to New ORs 700 into the weight (400 becomes 956). A
// weight read back from a font or the font dialog is bold from 600 up
// (is_bold_weight).
//
// New( ..., lFromUser ) calls CHOOSEFONT, looked up by name; while it is
// not registered the dialog counts as cancelled.
//
// The cache is font_state(); its reset() deletes the cached fonts and
// forgets them.
#pragma once

#include "runtime/class_data.h"
#include "runtime/object.h"
#include "runtime/value.h"
#include "source/classes/options.h"

#include <win32/windows.h>
#include <win32/wingdi.h>

#include <cstddef>
#include <vector>

namespace kestrel {

// Instance data in declaration order: X(name, initial, type).
#define KESTREL_TFONT_DATA(X)                                                                      \
    X(cFaceName, rt::Value(), 0)                                                                   \
    X(hFont, rt::Value(), 0)                                                                       \
    X(hFontOld, rt::Value(), 0)                                                                    \
    X(lBold, rt::Value(), 'L')                                                                     \
    X(lItalic, rt::Value(), 'L')                                                                   \
    X(lUnderline, rt::Value(), 'L')                                                                \
    X(lStrikeOut, rt::Value(), 'L')                                                                \
    X(nInpHeight, rt::Value(), 'N')                                                                \
    X(nInpWidth, rt::Value(), 'N')                                                                 \
    X(nEscapement, rt::Value(), 'N')                                                               \
    X(nOrientation, rt::Value(), 'N')                                                              \
    X(nWeight, rt::Value(), 'N')                                                                   \
    X(nCharSet, rt::Value(), 'N')                                                                  \
    X(nOutPrecision, rt::Value(), 'N')                                                             \
    X(nClipPrecision, rt::Value(), 'N')                                                            \
    X(nQuality, rt::Value(), 'N')                                                                  \
    X(nPitchFamily, rt::Value(), 'N')                                                              \
    X(nCount, rt::Value(), 'N')                                                                    \
    X(lDestroy, rt::Value(), 'L')                                                                  \
    X(lNew, rt::Value(), 'L')

// The parameters of New and Modify in order: X(type, name), types of
// options.h. oDevice is the printer or other device the font is scaled to.
#define KESTREL_TFONT_NEW_PARAMS(X)                                                                \
    X(String, cFaceName)                                                                           \
    X(Number, nWidth)                                                                              \
    X(Number, nHeight)                                                                             \
    X(Logical, lFromUser)                                                                          \
    X(Logical, lBold)                                                                              \
    X(Number, nEscapement)                                                                         \
    X(Number, nOrientation)                                                                        \
    X(Number, nWeight)                                                                             \
    X(Logical, lItalic)                                                                            \
    X(Logical, lUnderline)                                                                         \
    X(Logical, lStrikeOut)                                                                         \
    X(Number, nCharSet)                                                                            \
    X(Number, nOutPrecision)                                                                       \
    X(Number, nClipPrecision)                                                                      \
    X(Number, nQuality)                                                                            \
    X(Object<>, oDevice)                                                                           \
    X(Number, nPitchFamily)

#define KESTREL_TFONT_MODIFY_PARAMS(X)                                                             \
    X(Number, nHeight)                                                                             \
    X(Logical, lBold)                                                                              \
    X(Logical, lItalic)                                                                            \
    X(Logical, lUnderline)                                                                         \
    X(Logical, lStrikeOut)                                                                         \
    X(Number, nEscapement)

class TFont : public rt::Object {
public:
    explicit TFont(rt::Class& cls) : rt::Object(cls) {}
    static rt::Class& klass();

    // TFont():New( ... ) with New's arguments.
    static rt::Ref<TFont> make(rt::Args args = {});
    KESTREL_OPTIONS(NewOptions, KESTREL_TFONT_NEW_PARAMS);
    static rt::Ref<TFont> make(const NewOptions& o) { return make(o.args()); }

    // New( cFaceName, nWidth, nHeight, lFromUser, lBold, nEscapement,
    //      nOrientation, nWeight, lItalic, lUnderline, lStrikeOut, nCharSet,
    //      nOutPrecision, nClipPrecision, nQuality, oDevice, nPitchFamily )
    virtual rt::Value New(rt::Args args);
    virtual rt::Value End(rt::Args args);
    virtual rt::Value Release(rt::Args args);
    // Activate( hDC ) selects the font and answers the DC's previous one,
    // which DeActivate( hDC ) puts back.
    virtual rt::Value Activate(rt::Args args);
    virtual rt::Value DeActivate(rt::Args args);
    // Point size on the screen.
    virtual rt::Value nSize(rt::Args args);
    // nHeight( [n] ), nWidth( [n] ): read, or set with an argument.
    virtual rt::Value nHeight(rt::Args args);
    virtual rt::Value nWidth(rt::Args args);
    // Each answers a new font (possibly a shared one); this one is left
    // unchanged and keeps its use.
    virtual rt::Value Modify(rt::Args args);
    virtual rt::Value Bold(rt::Args args);
    virtual rt::Value Italic(rt::Args args);
    virtual rt::Value Underline(rt::Args args);
    virtual rt::Value StrikeOut(rt::Args args);
    virtual rt::Value Escapement(rt::Args args);
    virtual rt::Value Rotate(rt::Args args);
    // cGenPrg( cName ): source text that makes this font.
    virtual rt::Value cGenPrg(rt::Args args);
    // The == operator: same class and the same key attributes.
    virtual rt::Value Equals(rt::Args args);

    // Modify by name of parameter: the new font (null if Modify answers
    // something else).
    KESTREL_OPTIONS(ModifyOptions, KESTREL_TFONT_MODIFY_PARAMS);
    rt::Ref<TFont> Modify(const ModifyOptions& o) {
        return rt::Ref<TFont>(rt::object_cast<TFont>(Modify(o.args())));
    }

    HFONT font() const;
    int count() const;
    bool created() const; // lDestroy: the font is ours to delete
    bool same_as(const TFont& other) const;

    enum Slot : std::size_t { KESTREL_DATA_SLOTS(KESTREL_TFONT_DATA) };

private:
    friend struct FontState;
    rt::Value& member(Slot s) { return slot(base_ + s); }
    const rt::Value& member(Slot s) const { return slot(base_ + s); }
    rt::Value description() const;
    rt::Value modified(const rt::Value& height, const rt::Value& bold, const rt::Value& italic,
                       const rt::Value& underline, const rt::Value& strike_out,
                       const rt::Value& escapement);

    static inline std::size_t base_ = 0;
};

// The font cache, in one place: every live created font.
struct FontState {
    std::vector<rt::Ref<TFont>> fonts;

    // Deletes the cached fonts and forgets them (tests).
    void reset();
};
FontState& font_state();

// The font handle of any font object: a TFont's own, else what the object
// answers to hFont (0 for none).
HFONT font_handle(const rt::Value& font);

} // namespace kestrel
