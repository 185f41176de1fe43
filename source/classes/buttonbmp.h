// TButtonBmp: a push button that paints a bitmap over the standard button
// face, one pixel down and right while pressed, grey while disabled, and
// alpha-blended when the bitmap has an alpha channel and SETALPHA() is on.
//
// The bitmap (cBitmap: a file when one of that name exists, else a bitmap
// resource of the resource module, by name or id) is owned: Destroy and
// LoadBitmap delete it. One that cannot be loaded leaves hBitmap 0 and the
// button paints as a plain one.
//
// The caption and the bitmap share the face without overlapping: cPosText
// ("TEXTBOTTOM", "TEXTTOP", "TEXTRIGHT", "TEXTLEFT") names the caption's
// side, and the button's alignment style (BS_BOTTOM, BS_TOP, BS_RIGHT,
// BS_LEFT) is kept in step with it, so the standard face draws the caption
// there and the bitmap goes to the other end (7 pixels from it). A button
// with no cPosText takes the side from its alignment style (a button from
// a dialog resource), and a caption with no side at all sits below the
// bitmap. Only a button without a caption centres its bitmap. New without
// a size makes the button 9 pixels wider and higher than its bitmap, plus
// the caption's room on its side.
//
// Skins: SETSKINS() as the first TButtonBmp is made decides the class's
// look for the life of the program: off (the default), the button paints
// its bitmap (Display) and repaints as the mouse moves over it; on, it
// leaves both to the standard button.
#pragma once

#include "source/classes/button.h"
#include "source/classes/options.h"

#include <optional>

namespace kestrel {

#define KESTREL_TBUTTONBMP_DATA(X)                                                                 \
    X(hBitmap, rt::Value(0), 0)                                                                    \
    X(cBitmap, rt::Value(), 0)                                                                     \
    X(cPosText, rt::Value(""), 0)                                                                  \
    X(lHasAlpha, rt::Value(false), 'L')                                                            \
    X(bAlphaLevel, rt::Value(), 0)                                                                 \
    X(hAlphaLevel, rt::Value(), 'N')

#define KESTREL_TBUTTONBMP_OVERRIDES(X)                                                            \
    X(New)                                                                                         \
    X(Redefine)                                                                                    \
    X(Paint)                                                                                       \
    X(Display)                                                                                     \
    X(MouseMove)                                                                                   \
    X(KeyDown)                                                                                     \
    X(LButtonDown)                                                                                 \
    X(LDblClick)                                                                                   \
    X(Enable)                                                                                      \
    X(Disable)                                                                                     \
    X(EraseBkGnd)                                                                                  \
    X(HandleEvent)                                                                                 \
    X(Destroy)

#define KESTREL_TBUTTONBMP_METHODS(X)                                                              \
    X(LoadBitmap)                                                                                  \
    X(HasAlpha)                                                                                    \
    X(nAlphaLevel)

#define KESTREL_TBUTTONBMP_NEW_PARAMS(X)                                                           \
    KESTREL_TBUTTON_NEW_PARAMS(X)                                                                  \
    X(Value, cBitmap)                                                                              \
    X(String, cPosText)

#define KESTREL_TBUTTONBMP_REDEFINE_PARAMS(X)                                                      \
    KESTREL_TBUTTON_REDEFINE_PARAMS(X)                                                             \
    X(Value, cBitmap)                                                                              \
    X(String, cPosText)                                                                            \
    X(String, cToolTip)

class TButtonBmp : public TButton {
public:
    explicit TButtonBmp(rt::Class& cls) : TButton(cls) {}
    static rt::Class& klass();

    KESTREL_OPTIONS(NewOptions, KESTREL_TBUTTONBMP_NEW_PARAMS);
    KESTREL_OPTIONS(RedefineOptions, KESTREL_TBUTTONBMP_REDEFINE_PARAMS);

    static rt::Ref<TButtonBmp> make(rt::Args args = {});
    static rt::Ref<TButtonBmp> make(const NewOptions& o) { return make(o.args()); }
    static rt::Ref<TButtonBmp> redefine(rt::Args args);
    static rt::Ref<TButtonBmp> redefine(const RedefineOptions& o) { return redefine(o.args()); }

    enum Slot : std::size_t { KESTREL_DATA_SLOTS(KESTREL_TBUTTONBMP_DATA) };
    rt::Value& member(Slot s) { return slot(base_ + s); }
    const rt::Value& member(Slot s) const { return slot(base_ + s); }
    using TButton::member;

#define KESTREL_TBUTTONBMP_DECLARE(Name) rt::Value Name(rt::Args args) override;
#define KESTREL_TBUTTONBMP_DECLARE_NEW(Name) virtual rt::Value Name(rt::Args args);
    KESTREL_TBUTTONBMP_OVERRIDES(KESTREL_TBUTTONBMP_DECLARE)
    KESTREL_TBUTTONBMP_METHODS(KESTREL_TBUTTONBMP_DECLARE_NEW)
#undef KESTREL_TBUTTONBMP_DECLARE
#undef KESTREL_TBUTTONBMP_DECLARE_NEW

    // Where the bitmap goes on a face of `face` for a bitmap of `bitmap`,
    // before the pressed offset: {column, row}.
    POINT bitmap_place(SIZE face, SIZE bitmap) const;

private:
    // Loads cBitmap into hBitmap and finds whether it has alpha.
    void load_picture();
    // Gives the current bitmap back.
    void drop_picture();
    // The base result, then Refresh while the window lives.
    rt::Value refreshed(rt::Value result);
    static inline std::size_t base_ = 0;
};

// The look the class took when its first object was made (nullopt before
// that): true when SETSKINS() was on then. Reset with the framework.
struct ButtonBmpState {
    std::optional<bool> skins;
    void reset() { *this = ButtonBmpState{}; }
};
ButtonBmpState& button_bmp_state();

} // namespace kestrel
