// TGroup: a group box (a BUTTON of style BS_GROUPBOX) that frames other
// controls under its caption. A transparent group has a hollow brush and,
// on a window that is no dialog, fills its background with the parent's
// brush, a bitmap brush lined up with the parent's pattern.
#pragma once

#include "source/classes/control.h"
#include "source/classes/options.h"

namespace kestrel {

// The methods TGroup overrides, listed once and expanded twice: in the class below as declarations
// and in klass() as registrations by name. A name added here therefore also needs a definition in
// group.cpp.
#define KESTREL_TGROUP_OVERRIDES(X)                                                                \
    X(New)                                                                                         \
    X(Redefine)                                                                                    \
    X(cToChar)                                                                                     \
    X(Initiate)                                                                                    \
    X(HandleEvent)                                                                                 \
    X(EraseBkGnd)

// The order is a contract with TGroup::New, which reads its arguments by index: lPixel is a[8] and
// lTransparent is a[11]. Inserting or moving an entry means renumbering those reads.
#define KESTREL_TGROUP_NEW_PARAMS(X)                                                               \
    X(Number, nTop)                                                                                \
    X(Number, nLeft)                                                                               \
    X(Number, nBottom)                                                                             \
    X(Number, nRight)                                                                              \
    X(String, cCaption)                                                                            \
    X(Object<TWindow>, oWnd)                                                                       \
    X(Number, nClrText)                                                                            \
    X(Number, nClrBack)                                                                            \
    X(Logical, lPixel)                                                                             \
    X(Logical, lDesign)                                                                            \
    X(Object<TFont>, oFont)                                                                        \
    X(Logical, lTransparent)

// Redefine reads these by index too, and shared names sit at other positions than in New: oWnd is
// a[2] here but a[5] there, oFont a[5] instead of a[10].
#define KESTREL_TGROUP_REDEFINE_PARAMS(X)                                                          \
    X(Number, nId)                                                                                 \
    X(String, cCaption)                                                                            \
    X(Object<TWindow>, oWnd)                                                                       \
    X(Number, nClrText)                                                                            \
    X(Number, nClrBack)                                                                            \
    X(Object<TFont>, oFont)                                                                        \
    X(Logical, lTransparent)

// The class adds no instance data; its state lives in the slots of TWindow and TControl.
class TGroup : public TControl {
public:
    // Leaves the group unbound: New or Redefine must run before the members mean anything.
    explicit TGroup(rt::Class& cls) : TControl(cls) {}
    static rt::Class& klass();

    KESTREL_OPTIONS(NewOptions, KESTREL_TGROUP_NEW_PARAMS);
    KESTREL_OPTIONS(RedefineOptions, KESTREL_TGROUP_REDEFINE_PARAMS);

    // Runs New on a fresh object. With no arguments the group takes New's defaults.
    static rt::Ref<TGroup> make(rt::Args args = {});
    // Lets a caller name just the parameters it needs, as in make({.cCaption = "Options", .lPixel
    // = true}); designated initialisers must follow the order of the list above.
    static rt::Ref<TGroup> make(const NewOptions& o) { return make(o.args()); }
    static rt::Ref<TGroup> redefine(rt::Args args);
    static rt::Ref<TGroup> redefine(const RedefineOptions& o) { return redefine(o.args()); }

// Because of override, a listed name that is not virtual in a base class with this signature fails
// to compile.
#define KESTREL_TGROUP_DECLARE(Name) rt::Value Name(rt::Args args) override;
    KESTREL_TGROUP_OVERRIDES(KESTREL_TGROUP_DECLARE)
#undef KESTREL_TGROUP_DECLARE
};

} // namespace kestrel
