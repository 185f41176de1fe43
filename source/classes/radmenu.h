// TRadMenu: a group of TRadio buttons bound to a number, the position of
// the selected button (1..n). It has no window: the variable is read and
// written through bSetGet, and the buttons' marks are derived from it.
// A number outside 1..n selects no button; moving through the group with
// the arrows skips buttons whose bWhen answers .F., and stays put when no
// button qualifies. New gives the first button WS_TABSTOP, so Tab reaches
// the group (at its checked button).
#pragma once

#include "source/classes/options.h"

#include "runtime/class_data.h"
#include "runtime/object.h"
#include "runtime/value.h"

namespace kestrel {

#define KESTREL_TRADMENU_DATA(X)                                                                   \
    X(aItems, rt::Value(), 0)                                                                      \
    X(bSetGet, rt::Value(), 0)                                                                     \
    X(bChange, rt::Value(), 0)                                                                     \
    X(cMsg, rt::Value(), 0)                                                                        \
    X(cVarName, rt::Value(), 0)                                                                    \
    X(lUpdate, rt::Value(), 'L')                                                                   \
    X(OnChange, rt::Value(), 0)                                                                    \
    X(Message, rt::Value(), 0)

#define KESTREL_TRADMENU_METHODS(X)                                                                \
    X(New)                                                                                         \
    X(Define)                                                                                      \
    X(Redefine)                                                                                    \
    X(AddRadio)                                                                                    \
    X(nOption)                                                                                     \
    X(SetOption)                                                                                   \
    X(Select)                                                                                      \
    X(Refresh)                                                                                     \
    X(GoPrevNext)                                                                                  \
    X(GoPrev)                                                                                      \
    X(GoNext)                                                                                      \
    X(SetFont)                                                                                     \
    X(Set3DLook)                                                                                   \
    X(End)                                                                                         \
    X(Enable)                                                                                      \
    X(Disable)                                                                                     \
    X(Show)                                                                                        \
    X(Hide)

#define KESTREL_TRADMENU_NEW_PARAMS(X)                                                             \
    X(Number, nRow)                                                                                \
    X(Number, nCol)                                                                                \
    X(Value, aPrompts)                                                                             \
    X(Value, bSetGet)                                                                              \
    X(Object<>, oWnd)                                                                              \
    X(Value, aHelpIds)                                                                             \
    X(Value, bChange)                                                                              \
    X(Number, nClrText)                                                                            \
    X(Number, nClrBack)                                                                            \
    X(String, cMsg)                                                                                \
    X(Logical, lUpdate)                                                                            \
    X(Value, bWhen)                                                                                \
    X(Number, nWidth)                                                                              \
    X(Number, nHeight)                                                                             \
    X(Value, bValid)                                                                               \
    X(Logical, lDesign)                                                                            \
    X(Logical, l3D)                                                                                \
    X(Logical, lPixel)

#define KESTREL_TRADMENU_REDEFINE_PARAMS(X)                                                        \
    X(Value, bSetGet)                                                                              \
    X(Object<>, oWnd)                                                                              \
    X(Value, aHelpIds)                                                                             \
    X(Value, aIds)                                                                                 \
    X(Value, bChange)                                                                              \
    X(Number, nClrText)                                                                            \
    X(Number, nClrBack)                                                                            \
    X(String, cMsg)                                                                                \
    X(Logical, lUpdate)                                                                            \
    X(Value, bWhen)                                                                                \
    X(Value, bValid)

class TRadMenu : public rt::Object {
public:
    explicit TRadMenu(rt::Class& cls) : rt::Object(cls) {}
    static rt::Class& klass();

    KESTREL_OPTIONS(NewOptions, KESTREL_TRADMENU_NEW_PARAMS);
    KESTREL_OPTIONS(RedefineOptions, KESTREL_TRADMENU_REDEFINE_PARAMS);

    static rt::Ref<TRadMenu> make(rt::Args args = {});
    static rt::Ref<TRadMenu> make(const NewOptions& o) { return make(o.args()); }
    static rt::Ref<TRadMenu> redefine(rt::Args args);
    static rt::Ref<TRadMenu> redefine(const RedefineOptions& o) { return redefine(o.args()); }

    enum Slot : std::size_t { KESTREL_DATA_SLOTS(KESTREL_TRADMENU_DATA) };
    rt::Value& member(Slot s) { return slot(base_ + s); }
    const rt::Value& member(Slot s) const { return slot(base_ + s); }

#define KESTREL_TRADMENU_DECLARE(Name) virtual rt::Value Name(rt::Args args);
    KESTREL_TRADMENU_METHODS(KESTREL_TRADMENU_DECLARE)
#undef KESTREL_TRADMENU_DECLARE

    // The bound value as a number (0 when it is none).
    std::int64_t option() const;
    std::size_t count() const;
    rt::Value item(std::size_t pos) const; // 1-based

private:
    void set_option(std::int64_t n);
    static void give_tab_stop(const rt::Value& radio);
    void to_every_item(std::string_view message, rt::Args args = {});
    static inline std::size_t base_ = 0;
};

} // namespace kestrel
