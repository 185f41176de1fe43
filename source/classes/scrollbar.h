// TScrollBar: a scroll-bar control (New, ReDefine) or the standard bar of a
// window (WinNew, lIsChild, no window of its own). Every range and position
// call goes to the Win32 bar of the target: oWnd's SB_VERT or SB_HORZ for a
// window's bar, the control's own SB_CTL otherwise. The position lives in
// the Win32 bar only.
//
// Moves. GoUp/GoDown step by one within nMin..nMax, PageUp/PageDown by
// nPgStep (Win32 keeps the position in range), GoTop/GoBottom go to the
// ends; each then evaluates its block, also when the position did not
// move. A thumb release (ThumbPos) and a drag (ThumbTrack) only evaluate
// bPos and bTrack with the position: without bPos the thumb goes back.
// A control gets its requests from the parent as UM_GOUP ... UM_THUMBTRACK
// (HandleEvent); a window's bar from the window's VScroll and HScroll.
//
// Orientation. lVertical follows the bar itself: ReDefine reads SBS_VERT
// from the dialog item once it is attached, and assigning nOrientation
// (1 vertical, 2 horizontal) turns a control, swapping its width and
// height, and redraws it.
#pragma once

#include "source/classes/control.h"
#include "source/classes/options.h"

namespace kestrel {

#define KESTREL_TSCROLLBAR_DATA(X)                                                                 \
    X(lVertical, rt::Value(), 'L')                                                                 \
    X(lReDraw, rt::Value(), 'L')                                                                   \
    X(lIsChild, rt::Value(), 'L')                                                                  \
    X(nMin, rt::Value(), 'N')                                                                      \
    X(nMax, rt::Value(), 'N')                                                                      \
    X(nPgStep, rt::Value(), 'N')                                                                   \
    X(bGoUp, rt::Value(), 0)                                                                       \
    X(bGoDown, rt::Value(), 0)                                                                     \
    X(bGoTop, rt::Value(), 0)                                                                      \
    X(bGoBottom, rt::Value(), 0)                                                                   \
    X(bPageUp, rt::Value(), 0)                                                                     \
    X(bPageDown, rt::Value(), 0)                                                                   \
    X(bPos, rt::Value(), 0)                                                                        \
    X(bTrack, rt::Value(), 0)

// The inherited methods the scroll bar answers in its own way.
#define KESTREL_TSCROLLBAR_OVERRIDES(X)                                                            \
    X(New)                                                                                         \
    X(Redefine)                                                                                    \
    X(Initiate)                                                                                    \
    X(HandleEvent)                                                                                 \
    X(MouseMove)                                                                                   \
    X(GoTop)                                                                                       \
    X(cToChar)

// The scroll bar's own methods.
#define KESTREL_TSCROLLBAR_METHODS(X)                                                              \
    X(WinNew)                                                                                      \
    X(GetPos)                                                                                      \
    X(GetRange)                                                                                    \
    X(SetPos)                                                                                      \
    X(SetRange)                                                                                    \
    X(SetPage)                                                                                     \
    X(GoUp)                                                                                        \
    X(GoDown)                                                                                      \
    X(GoBottom)                                                                                    \
    X(PageUp)                                                                                      \
    X(PageDown)                                                                                    \
    X(ThumbPos)                                                                                    \
    X(ThumbTrack)                                                                                  \
    X(nOrientation)

// The five action blocks every constructor takes, in this order.
#define KESTREL_TSCROLLBAR_BLOCK_PARAMS(X)                                                         \
    X(Value, bGoUp)                                                                                \
    X(Value, bGoDown)                                                                              \
    X(Value, bPageUp)                                                                              \
    X(Value, bPageDown)                                                                            \
    X(Value, bPos)

#define KESTREL_TSCROLLBAR_NEW_PARAMS(X)                                                           \
    X(Number, nRow)                                                                                \
    X(Number, nCol)                                                                                \
    X(Number, nMin)                                                                                \
    X(Number, nMax)                                                                                \
    X(Number, nPgStep)                                                                             \
    X(Logical, lVertical)                                                                          \
    X(Object<TWindow>, oWnd)                                                                       \
    X(Number, nWidth)                                                                              \
    X(Number, nHeight)                                                                             \
    KESTREL_TSCROLLBAR_BLOCK_PARAMS(X)                                                             \
    X(Logical, lPixel)                                                                             \
    X(Number, nClrFore)                                                                            \
    X(Number, nClrBack)                                                                            \
    X(String, cMsg)                                                                                \
    X(Logical, lUpdate)                                                                            \
    X(Value, bWhen)                                                                                \
    X(Value, bValid)                                                                               \
    X(Logical, lDesign)

// The two colours are accepted and ignored.
#define KESTREL_TSCROLLBAR_WINNEW_PARAMS(X)                                                        \
    X(Number, nMin)                                                                                \
    X(Number, nMax)                                                                                \
    X(Number, nPgStep)                                                                             \
    X(Logical, lVertical)                                                                          \
    X(Object<TWindow>, oWnd)                                                                       \
    KESTREL_TSCROLLBAR_BLOCK_PARAMS(X)                                                             \
    X(Unused, nClrFore)                                                                            \
    X(Unused, nClrBack)                                                                            \
    X(Logical, lUpdate)                                                                            \
    X(Value, bWhen)                                                                                \
    X(Value, bValid)

#define KESTREL_TSCROLLBAR_REDEFINE_PARAMS(X)                                                      \
    X(Number, nId)                                                                                 \
    X(Number, nMin)                                                                                \
    X(Number, nMax)                                                                                \
    X(Number, nPgStep)                                                                             \
    X(Object<TWindow>, oWnd)                                                                       \
    KESTREL_TSCROLLBAR_BLOCK_PARAMS(X)                                                             \
    X(Number, nClrFore)                                                                            \
    X(Number, nClrBack)                                                                            \
    X(String, cMsg)                                                                                \
    X(Logical, lUpdate)                                                                            \
    X(Value, bWhen)                                                                                \
    X(Value, bValid)

class TScrollBar : public TControl {
public:
    explicit TScrollBar(rt::Class& cls) : TControl(cls) {}
    static rt::Class& klass();

    KESTREL_OPTIONS(NewOptions, KESTREL_TSCROLLBAR_NEW_PARAMS);
    KESTREL_OPTIONS(WinNewOptions, KESTREL_TSCROLLBAR_WINNEW_PARAMS);
    KESTREL_OPTIONS(ReDefineOptions, KESTREL_TSCROLLBAR_REDEFINE_PARAMS);

    // TScrollBar():New( args ), WinNew( args ) and ReDefine( args ),
    // positional or by name.
    static rt::Ref<TScrollBar> make(rt::Args args = {});
    static rt::Ref<TScrollBar> make(const NewOptions& o) { return make(o.args()); }
    static rt::Ref<TScrollBar> win_new(rt::Args args);
    static rt::Ref<TScrollBar> win_new(const WinNewOptions& o) { return win_new(o.args()); }
    static rt::Ref<TScrollBar> redefine(rt::Args args);
    static rt::Ref<TScrollBar> redefine(const ReDefineOptions& o) { return redefine(o.args()); }

    enum Slot : std::size_t { KESTREL_DATA_SLOTS(KESTREL_TSCROLLBAR_DATA) };
    rt::Value& member(Slot s) { return slot(base_ + s); }
    const rt::Value& member(Slot s) const { return slot(base_ + s); }
    using TControl::member;

#define KESTREL_TSCROLLBAR_DECLARE(Name) rt::Value Name(rt::Args args) override;
#define KESTREL_TSCROLLBAR_DECLARE_NEW(Name) virtual rt::Value Name(rt::Args args);
    KESTREL_TSCROLLBAR_OVERRIDES(KESTREL_TSCROLLBAR_DECLARE)
    KESTREL_TSCROLLBAR_METHODS(KESTREL_TSCROLLBAR_DECLARE_NEW)
#undef KESTREL_TSCROLLBAR_DECLARE
#undef KESTREL_TSCROLLBAR_DECLARE_NEW
    using TWindow::Move;

private:
    // The Win32 bar every range and position call addresses.
    HWND target() const;
    int bar_kind() const;
    bool redraw() const;
    int pos() const;
    // bGoUp, bGoDown, bPageUp, bPageDown and bPos from a[first] on.
    void store_blocks(rt::Args a, std::size_t first);
    // SetColor with the scroll bar's default colours.
    void set_colours(const rt::Value& fore, const rt::Value& back);
    // Moves to n, then evaluates the block of the move.
    rt::Value move_then(int n, Slot block);
    static inline std::size_t base_ = 0;
};

} // namespace kestrel
