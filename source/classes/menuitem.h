// TMenuItem: one entry of a TMenu: its caption, message-bar text, command
// id, check and enabled states, bitmap, accelerator and the block (or
// submenu) it runs.
//
// Ids. New hands out ids from the class counter nInitId (20000 to begin
// with), skipping numbers that are live menu handles, because GetMenuItem
// matches submenu handles as well as ids. End gives the last id back to
// the counter only when it belongs to the item ended and that item had not
// been ended before, so no new item ever takes the id of one still alive.
//
// Items made from a resource menu (TMenu:ReDefine) take their ids from the
// resource and do not touch the counter.
#pragma once

#include "runtime/class_data.h"
#include "runtime/object.h"
#include "runtime/value.h"
#include "source/classes/options.h"
#include "source/function/pulldown.h"

#include <win32/windows.h>

#include <cstddef>
#include <cstdint>
#include <set>

namespace kestrel {

// Instance data in declaration order: X(name, initial, type).
#define KESTREL_TMENUITEM_DATA(X)                                                                  \
    X(cPrompt, rt::Value(), 0)                                                                     \
    X(cMsg, rt::Value(), 0)                                                                        \
    X(cVarName, rt::Value(), 0)                                                                    \
    X(nId, rt::Value(), 0)                                                                         \
    X(nHelpId, rt::Value(), 0)                                                                     \
    X(bAction, rt::Value(), 0)                                                                     \
    X(bWhen, rt::Value(), 0)                                                                       \
    X(cWebAction, rt::Value(), 0)                                                                  \
    X(lActive, rt::Value(true), 0)                                                                 \
    X(lBreak, rt::Value(false), 0)                                                                 \
    X(lChecked, rt::Value(false), 0)                                                               \
    X(lHelp, rt::Value(false), 0)                                                                  \
    X(oMenu, rt::Value(), 0)                                                                       \
    X(hBitmap, rt::Value(), 0)                                                                     \
    X(nVKState, rt::Value(), 0)                                                                    \
    X(nVirtKey, rt::Value(), 0)                                                                    \
    X(Cargo, rt::Value(), 0)                                                                       \
    X(OnActivate, rt::Value(), 0)                                                                  \
    X(OnClick, rt::Value(), 0)

#define KESTREL_TMENUITEM_METHODS(X)                                                               \
    X(New)                                                                                         \
    X(ReDefine)                                                                                    \
    X(cCaption)                                                                                    \
    X(SetPrompt)                                                                                   \
    X(SetCheck)                                                                                    \
    X(Enable)                                                                                      \
    X(Disable)                                                                                     \
    X(Destroy)                                                                                     \
    X(End)                                                                                         \
    X(HelpTopic)                                                                                   \
    X(PropCount)                                                                                   \
    X(EveCount)                                                                                    \
    X(Property)                                                                                    \
    X(Event)                                                                                       \
    X(Inspect)                                                                                     \
    X(Refresh)                                                                                     \
    X(SaveToText)

// New's and ReDefine's parameters in order: X(type, name); New's begin and
// end as MenuAddItem's (source/function/pulldown.h).
#define KESTREL_TMENUITEM_NEW_PARAMS(X)                                                            \
    KESTREL_MENUITEM_HEAD_PARAMS(X)                                                                \
    KESTREL_MENUITEM_TAIL_PARAMS(X)

#define KESTREL_TMENUITEM_REDEFINE_PARAMS(X)                                                       \
    KESTREL_MENUITEM_HEAD_PARAMS(X)                                                                \
    X(Object<>, oMenu)                                                                             \
    X(Value, bBlock)                                                                               \
    X(Number, nId)                                                                                 \
    X(Number, nVKState)                                                                            \
    X(Number, nVirtKey)                                                                            \
    X(Number, nHelpId)                                                                             \
    X(Value, bWhen)

class TMenuItem : public rt::Object {
public:
    explicit TMenuItem(rt::Class& cls) : rt::Object(cls) {}
    static rt::Class& klass();

    KESTREL_OPTIONS(NewOptions, KESTREL_TMENUITEM_NEW_PARAMS);
    KESTREL_OPTIONS(ReDefineOptions, KESTREL_TMENUITEM_REDEFINE_PARAMS);

    // TMenuItem():New( cPrompt, cMsg, lChecked, lActive, bAction, cBmpFile,
    //                  cResName, nVKState, nVirtKey, lHelp, nHelpId, bWhen,
    //                  lBreak ), positional or by name.
    static rt::Ref<TMenuItem> make(rt::Args args = {});
    static rt::Ref<TMenuItem> make(const NewOptions& o) { return make(o.args()); }
    // An item with the class defaults and no id handed out, as the
    // resource build makes them.
    static rt::Ref<TMenuItem> make_bare();

    enum Slot : std::size_t { KESTREL_DATA_SLOTS(KESTREL_TMENUITEM_DATA) };
    rt::Value& member(Slot s) { return slot(base_ + s); }
    const rt::Value& member(Slot s) const { return slot(base_ + s); }

    // The submenu this item opens (a TMenu in bAction), or NIL.
    rt::Value submenu() const;
    UINT id() const { return static_cast<UINT>(member(k_nId).as_int()); }

#define KESTREL_TMENUITEM_DECLARE(Name) virtual rt::Value Name(rt::Args args);
    KESTREL_TMENUITEM_METHODS(KESTREL_TMENUITEM_DECLARE)
#undef KESTREL_TMENUITEM_DECLARE

    // ReDefine by name of parameter.
    rt::Value ReDefine(const ReDefineOptions& o) {
        return ReDefine(o.args());
    }

private:
    static inline std::size_t base_ = 0;
};

// The ids handed out by TMenuItem:New whose items have not been ended.
struct MenuItemState {
    std::set<std::int64_t> live_ids;
    void reset();
};
MenuItemState& menu_item_state();

} // namespace kestrel
