// TCheckBox: an automatic check box bound to a logical through a setget
// block. The variable is the one source of truth: a click writes its
// negation and sets the check mark from it, and any click the dialog
// refused leaves the mark as the variable says. A bound value that is no
// logical reads as .F.. Reset clears the box: the variable stays a logical.
#pragma once

#include "source/classes/control.h"
#include "source/classes/options.h"

namespace kestrel {

// Declares the check box from lists that name each method and parameter once. The class body
// expands the two method lists into declarations and klass() expands them again to register the
// methods, so a name added here is both declared and callable by name, and needs only its
// definition. The parameter lists build the option structs, whose args() feed the same make and
// redefine that take plain arguments. A box is built by one of those two, which run New or
// Redefine on the fresh object.
#define KESTREL_TCHECKBOX_OVERRIDES(X)                                                             \
    X(New)                                                                                         \
    X(Redefine)                                                                                    \
    X(Click)                                                                                       \
    X(Default)                                                                                     \
    X(Initiate)                                                                                    \
    X(HandleEvent)                                                                                 \
    X(Refresh)                                                                                     \
    X(SetText)                                                                                     \
    X(EraseBkGnd)                                                                                  \
    X(MouseMove)                                                                                   \
    X(LostFocus)                                                                                   \
    X(cToChar)

// Methods declared as new virtuals. A name belongs in the list above instead when a base class
// already declares it as virtual with the same signature.
#define KESTREL_TCHECKBOX_METHODS(X)                                                               \
    X(Check)                                                                                       \
    X(UnCheck)                                                                                     \
    X(Reset)                                                                                       \
    X(SetCheck)                                                                                    \
    X(lChecked)                                                                                    \
    X(cGenPrg)

// The order is a contract with New, which reads its arguments by position: lDesign is the
// fourteenth entry and is read as a[13], lPixel as a[14]. An entry inserted in the middle shifts
// every later one, so New has to change with it.
#define KESTREL_TCHECKBOX_NEW_PARAMS(X)                                                            \
    X(Number, nRow)                                                                                \
    X(Number, nCol)                                                                                \
    X(String, cCaption)                                                                            \
    X(Value, bSetGet)                                                                              \
    X(Object<TWindow>, oWnd)                                                                       \
    X(Number, nWidth)                                                                              \
    X(Number, nHeight)                                                                             \
    X(Value, nHelpId)                                                                              \
    X(Value, bChange)                                                                              \
    X(Object<TFont>, oFont)                                                                        \
    X(Value, bValid)                                                                               \
    X(Number, nClrText)                                                                            \
    X(Number, nClrBack)                                                                            \
    X(Logical, lDesign)                                                                            \
    X(Logical, lPixel)                                                                             \
    X(String, cMsg)                                                                                \
    X(Logical, lUpdate)                                                                            \
    X(Value, bWhen)

// Shorter than New's list because position, size and font are not taken here. Positions differ
// too: bSetGet is a[1] here but a[3] in New, so argument lists cannot be swapped between the two.
#define KESTREL_TCHECKBOX_REDEFINE_PARAMS(X)                                                       \
    X(Number, nId)                                                                                 \
    X(Value, bSetGet)                                                                              \
    X(Object<TWindow>, oWnd)                                                                       \
    X(Value, nHelpId)                                                                              \
    X(Value, bChange)                                                                              \
    X(Value, bValid)                                                                               \
    X(Number, nClrText)                                                                            \
    X(Number, nClrBack)                                                                            \
    X(String, cMsg)                                                                                \
    X(Logical, lUpdate)                                                                            \
    X(Value, bWhen)                                                                                \
    X(String, cCaption)

// Adds no data of its own: the block, caption, colours and flags all live in slots of TControl and
// TWindow. The methods take an argument list and answer a Value so that the runtime can call them
// by name.
class TCheckBox : public TControl {
public:
    // Only ties the object to its class. The slots get their values in New or Redefine, so an
    // object built directly is not ready for use.
    explicit TCheckBox(rt::Class& cls) : TControl(cls) {}
    static rt::Class& klass();

    // Lets C++ callers fill in parameters without counting positions.
    KESTREL_OPTIONS(NewOptions, KESTREL_TCHECKBOX_NEW_PARAMS);
    KESTREL_OPTIONS(RedefineOptions, KESTREL_TCHECKBOX_REDEFINE_PARAMS);

    // With no arguments New falls back on its defaults: row 0, column 0, the caption "&CheckBox",
    // the default parent and a value kept inside the box, starting at .F.
    static rt::Ref<TCheckBox> make(rt::Args args = {});
    static rt::Ref<TCheckBox> make(const NewOptions& o) { return make(o.args()); }
    // The box comes back without a window, so its mark is first shown when the dialog is
    // initiated.
    static rt::Ref<TCheckBox> redefine(rt::Args args);
    static rt::Ref<TCheckBox> redefine(const RedefineOptions& o) { return redefine(o.args()); }

// With override, a name that no base class declares as virtual with this signature stops the
// build, which catches an entry put in the wrong list.
#define KESTREL_TCHECKBOX_DECLARE(Name) rt::Value Name(rt::Args args) override;
// Virtual, so a class derived from the check box can replace these as well.
#define KESTREL_TCHECKBOX_DECLARE_NEW(Name) virtual rt::Value Name(rt::Args args);
    KESTREL_TCHECKBOX_OVERRIDES(KESTREL_TCHECKBOX_DECLARE)
    KESTREL_TCHECKBOX_METHODS(KESTREL_TCHECKBOX_DECLARE_NEW)
#undef KESTREL_TCHECKBOX_DECLARE
#undef KESTREL_TCHECKBOX_DECLARE_NEW

private:
    // Evaluates program code although it is const, so a call can have effects outside the box.
    bool bound_value() const;
    // Touches only the button, never the variable. A caller that changes the value has to write it
    // through the block itself.
    void show_check(bool on);
};

// SetText and EraseBkGnd of the check box, which the radio button shares:
// under a theme an opaque box paints its parent's background first (and
// erases nothing).
rt::Value check_set_text(TControl& control, const rt::Value& text);
// Stores .F. in lTransparent when it is NIL, so the first erase changes the control.
rt::Value check_erase_bkgnd(TControl& control, rt::Args args);

} // namespace kestrel
