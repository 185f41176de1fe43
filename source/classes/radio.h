// TRadio: one automatic radio button of a TRadMenu. Its check mark is
// derived from the group's bound number: a click selects the button
// through the group, and Refresh sets the mark from the number. The arrow
// keys move the selection through the group, skipping buttons whose bWhen
// answers .F.; the button asks the dialog manager for them (DLGC_WANTARROWS),
// so they do the same inside a dialog's loop.
#pragma once

#include "source/classes/control.h"
#include "source/classes/options.h"

namespace kestrel {

// The order here fixes both the slot numbers of the Slot enum and the data added in klass(), so
// the two cannot drift apart. lChecked is the last known mark, and nPos is the button's place in
// the group counted from 1, the number Refresh compares with the bound one.
#define KESTREL_TRADIO_DATA(X)                                                                     \
    X(lChecked, rt::Value(false), 'L')                                                             \
    X(oRadMenu, rt::Value(), 0)                                                                    \
    X(nPos, rt::Value(), 'N')

// Each name is both declared in the class and registered in klass(), so adding one here also calls
// for a definition in radio.cpp. The declaration says override, so a name the base classes lack
// does not compile.
#define KESTREL_TRADIO_OVERRIDES(X)                                                                \
    X(New)                                                                                         \
    X(Redefine)                                                                                    \
    X(Click)                                                                                       \
    X(Initiate)                                                                                    \
    X(Default)                                                                                     \
    X(KeyDown)                                                                                     \
    X(GetDlgCode)                                                                                  \
    X(Refresh)                                                                                     \
    X(SetText)                                                                                     \
    X(EraseBkGnd)                                                                                  \
    X(MouseMove)                                                                                   \
    X(LostFocus)                                                                                   \
    X(cToChar)

// Methods that start with this class. The group sends lIsChecked, Check and UnCheck by name, so
// renaming one here means changing the strings in TRadMenu too.
#define KESTREL_TRADIO_METHODS(X)                                                                  \
    X(SetCheck)                                                                                    \
    X(lIsChecked)                                                                                  \
    X(Check)                                                                                       \
    X(UnCheck)

// The order is a contract: New reads its arguments by index, from nRow at a[0] to lPixel at a[18],
// and TRadMenu::New passes its list by position. A parameter put in the middle shifts every later
// index in both places.
#define KESTREL_TRADIO_NEW_PARAMS(X)                                                               \
    X(Number, nRow)                                                                                \
    X(Number, nCol)                                                                                \
    X(String, cCaption)                                                                            \
    X(Logical, lGroup)                                                                             \
    X(Logical, lChecked)                                                                           \
    X(Number, nPos)                                                                                \
    X(Object<TWindow>, oWnd)                                                                       \
    X(Object<>, oRadMenu)                                                                          \
    X(Value, nHelpId)                                                                              \
    X(Number, nClrText)                                                                            \
    X(Number, nClrBack)                                                                            \
    X(String, cMsg)                                                                                \
    X(Logical, lUpdate)                                                                            \
    X(Value, bWhen)                                                                                \
    X(Number, nWidth)                                                                              \
    X(Number, nHeight)                                                                             \
    X(Value, bValid)                                                                               \
    X(Logical, lDesign)                                                                            \
    X(Logical, lPixel)

// Read by index as well, from nId at a[0] to bValid at a[11]. There is no position, size or
// caption, since the control being bound already has them, and the shared names sit at other
// indexes than in New: nPos is a[2] here and a[5] there.
#define KESTREL_TRADIO_REDEFINE_PARAMS(X)                                                          \
    X(Number, nId)                                                                                 \
    X(Logical, lChecked)                                                                           \
    X(Number, nPos)                                                                                \
    X(Object<TWindow>, oWnd)                                                                       \
    X(Object<>, oRadMenu)                                                                          \
    X(Value, nHelpId)                                                                              \
    X(Number, nClrText)                                                                            \
    X(Number, nClrBack)                                                                            \
    X(String, cMsg)                                                                                \
    X(Logical, lUpdate)                                                                            \
    X(Value, bWhen)                                                                                \
    X(Value, bValid)

// The button keeps no selection of its own: the number lives behind the group's bSetGet block, and
// lChecked only follows it. Clicks and arrows therefore go to the group first.
class TRadio : public TControl {
public:
    explicit TRadio(rt::Class& cls) : TControl(cls) {}
    static rt::Class& klass();

    KESTREL_OPTIONS(NewOptions, KESTREL_TRADIO_NEW_PARAMS);
    KESTREL_OPTIONS(RedefineOptions, KESTREL_TRADIO_REDEFINE_PARAMS);

    // Goes through New, while redefine goes through Redefine, so objects made from C++ get the
    // same set-up as those made by name.
    static rt::Ref<TRadio> make(rt::Args args = {});
    static rt::Ref<TRadio> make(const NewOptions& o) { return make(o.args()); }
    static rt::Ref<TRadio> redefine(rt::Args args);
    static rt::Ref<TRadio> redefine(const RedefineOptions& o) { return redefine(o.args()); }

    // Counts from 0 within this class's own data: lChecked 0, oRadMenu 1, nPos 2. With a base_ of
    // 40, nPos would be slot 42.
    enum Slot : std::size_t { KESTREL_DATA_SLOTS(KESTREL_TRADIO_DATA) };
    // The type of the enum picks the overload, so k_nPos is offset by this class's base_ and
    // TWindow::k_nTop by the one of its own class. Declaring member here would hide the inherited
    // overloads, hence the using line below.
    rt::Value& member(Slot s) { return slot(base_ + s); }
    const rt::Value& member(Slot s) const { return slot(base_ + s); }
    using TControl::member;

#define KESTREL_TRADIO_DECLARE(Name) rt::Value Name(rt::Args args) override;
// Virtual without override, as no base class declares these names; a subclass can still replace
// them.
#define KESTREL_TRADIO_DECLARE_NEW(Name) virtual rt::Value Name(rt::Args args);
    KESTREL_TRADIO_OVERRIDES(KESTREL_TRADIO_DECLARE)
    KESTREL_TRADIO_METHODS(KESTREL_TRADIO_DECLARE_NEW)
#undef KESTREL_TRADIO_DECLARE
#undef KESTREL_TRADIO_DECLARE_NEW

private:
    // Where this class's data begins among an object's slots, shared by all buttons. It is 0 until
    // klass() has run and is not changed after that.
    static inline std::size_t base_ = 0;
};

} // namespace kestrel
