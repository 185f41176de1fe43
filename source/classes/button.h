// TButton: a push button whose click evaluates bAction with the button.
//
// A click is dropped while another of the same button runs (lProcessing,
// cleared however the action ends) and when bWhen answers .F.. A click that
// arrives without the focus (a mnemonic, BM_CLICK) first asks the control
// holding the focus to validate, unless the button is a cancel button, and
// is dropped when it refuses. The default-button look follows the focus;
// Enter clicks, the arrow keys move the focus through the parent.
#pragma once

#include "source/classes/control.h"
#include "source/classes/options.h"

namespace kestrel {

// Each entry is a name, an initial value and a type. The list feeds both the Slot enum and the
// registration in klass(), so the slot numbers and the registered data keep the same order when an
// entry is added or moved.
#define KESTREL_TBUTTON_DATA(X)                                                                    \
    X(bAction, rt::Value(), 0)                                                                     \
    X(lDefault, rt::Value(), 'L')                                                                  \
    X(lProcessing, rt::Value(false), 'L')

// Expanded twice: below to declare the methods and in klass() to register them by name. A name
// added here therefore also needs a definition in the source file.
#define KESTREL_TBUTTON_OVERRIDES(X)                                                               \
    X(New)                                                                                         \
    X(Redefine)                                                                                    \
    X(Click)                                                                                       \
    X(GotFocus)                                                                                    \
    X(LostFocus)                                                                                   \
    X(LButtonUp)                                                                                   \
    X(MouseMove)                                                                                   \
    X(KeyDown)                                                                                     \
    X(Initiate)                                                                                    \
    X(Colors)                                                                                      \
    X(cToChar)

// The order is the order in which New reads its arguments by index: bAction is a[4], lCancel
// a[16]. TButtonBmp relies on the count of 17 as well, since its own parameters start at index 17
// and it cuts the list back to 17 before calling New here. A change in this list must be carried
// through both.
#define KESTREL_TBUTTON_NEW_PARAMS(X)                                                              \
    X(Number, nRow)                                                                                \
    X(Number, nCol)                                                                                \
    X(String, cCaption)                                                                            \
    X(Object<TWindow>, oWnd)                                                                       \
    X(Value, bAction)                                                                              \
    X(Number, nWidth)                                                                              \
    X(Number, nHeight)                                                                             \
    X(Value, nHelpId)                                                                              \
    X(Object<TFont>, oFont)                                                                        \
    X(Logical, lDefault)                                                                           \
    X(Logical, lPixel)                                                                             \
    X(Logical, lDesign)                                                                            \
    X(String, cMsg)                                                                                \
    X(Logical, lUpdate)                                                                            \
    X(Value, bWhen)                                                                                \
    X(Value, bValid)                                                                               \
    X(Logical, lCancel)

// Same rule as for New, with ten entries: cCaption is a[8] and lCancel a[9], and TButtonBmp puts
// its own parameters from index 10 on.
#define KESTREL_TBUTTON_REDEFINE_PARAMS(X)                                                         \
    X(Number, nId)                                                                                 \
    X(Value, bAction)                                                                              \
    X(Object<TWindow>, oWnd)                                                                       \
    X(Value, nHelpId)                                                                              \
    X(String, cMsg)                                                                                \
    X(Logical, lUpdate)                                                                            \
    X(Value, bWhen)                                                                                \
    X(Value, bValid)                                                                               \
    X(String, cCaption)                                                                            \
    X(Logical, lCancel)

// New and Redefine only fill the slots and announce the button to its parent; New also creates the
// window when the parent has one. Initiate then brings the slots in line with the real window, and
// the event methods work from both.
class TButton : public TControl {
public:
    // Leaves the slots at their initial values; New or Redefine has to run before the button is of
    // use.
    explicit TButton(rt::Class& cls) : TControl(cls) {}
    static rt::Class& klass();

    // Lets a caller name the parameters it wants; args() turns them into the positional list that
    // New reads.
    KESTREL_OPTIONS(NewOptions, KESTREL_TBUTTON_NEW_PARAMS);
    KESTREL_OPTIONS(RedefineOptions, KESTREL_TBUTTON_REDEFINE_PARAMS);

    // Creates the object and runs New on it with these arguments. Without any, New falls back on
    // its defaults, such as the caption "&Button" at row 0, column 0.
    static rt::Ref<TButton> make(rt::Args args = {});
    static rt::Ref<TButton> make(const NewOptions& o) { return make(o.args()); }
    // Takes no default arguments, unlike make: the control's id comes from the first one.
    static rt::Ref<TButton> redefine(rt::Args args);
    static rt::Ref<TButton> redefine(const RedefineOptions& o) { return redefine(o.args()); }

    // Numbered from 0 within this class, so a value is an offset and not a place in the object. If
    // base_ were 40, k_lProcessing, the third entry, would be slot 42.
    enum Slot : std::size_t { KESTREL_DATA_SLOTS(KESTREL_TBUTTON_DATA) };
    // TWindow, TControl and TButton have separate Slot enums, and the type of the argument picks
    // the overload that adds the right base. The inherited overloads have to be brought in by
    // name, because these two would otherwise hide them.
    rt::Value& member(Slot s) { return slot(base_ + s); }
    const rt::Value& member(Slot s) const { return slot(base_ + s); }
    using TControl::member;

// The override keyword makes the compiler reject a listed name that no base class declares as
// virtual with this signature.
#define KESTREL_TBUTTON_DECLARE(Name) rt::Value Name(rt::Args args) override;
    KESTREL_TBUTTON_OVERRIDES(KESTREL_TBUTTON_DECLARE)
#undef KESTREL_TBUTTON_DECLARE
    virtual rt::Value cGenPRG(rt::Args args);

private:
    // Whether the control holding the focus lets it go (no control, or
    // the button itself, lets it go).
    bool focus_leaves();
    // Takes only the button type, BS_PUSHBUTTON or BS_DEFPUSHBUTTON; the other style bits are read
    // from the window, so one must exist.
    void post_style(DWORD type);
    // One value for the whole class, set by klass(). Before that it is 0, and member() would reach
    // slots that belong to the base classes.
    static inline std::size_t base_ = 0;
};

} // namespace kestrel
