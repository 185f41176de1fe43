// TMenu: one Win32 menu (a bar, a popup, a submenu or a window's system
// menu) and the TMenuItem objects it holds, in menu order. An item whose
// bAction is a TMenu opens that menu as a submenu. Menus are built with the
// pull-down functions (source/function/pulldown.h), from a menu resource
// (ReDefine) or over a window's system menu (NewSys); commands reach the
// items through the window's event methods, which call Command.
//
// Owner-drawn items. Every item Add or Insert appends owner-drawn carries
// its command id as its item data, never a pointer into the runtime's
// strings: the painters find the item through the menu objects by id.
//
// End lets go of what is the menu's own: it detaches the menu from its
// window only while the window shows this menu, reverts a system menu
// instead of destroying it, and destroys its own handle.
//
// Insert(oItem, nPos) inserts before the item at position nPos (1-based,
// by position); a position beyond the list appends the item as Add does.
//
// Popups. Every live TMenu made as a popup and every submenu Add appends is
// in the popup list, which GetPopup searches; a menu leaves it at End or
// when it dies. Activate shows a popup with TrackPopupMenu; a command
// chosen meanwhile is only recorded, and its action runs after tracking has
// returned and the queue has been let run.
#pragma once

#include "runtime/class_data.h"
#include "runtime/object.h"
#include "runtime/value.h"
#include "source/classes/options.h"

#include <win32/windows.h>

#include <cstddef>
#include <vector>

namespace kestrel {

// Instance data in declaration order: X(name, initial, type).
#define KESTREL_TMENU_DATA(X)                                                                      \
    X(hMenu, rt::Value(), 0)                                                                       \
    X(aMenuItems, rt::Value(), 0)                                                                  \
    X(oWnd, rt::Value(), 0)                                                                        \
    X(lSysMenu, rt::Value(), 0)                                                                    \
    X(lPopup, rt::Value(), 0)                                                                      \
    X(nHelpId, rt::Value(), 0)                                                                     \
    X(cVarName, rt::Value(), 0)                                                                    \
    X(oAccTable, rt::Value(), 0)                                                                   \
    X(oMenuItemPopup, rt::Value(), 0)                                                              \
    X(l2007, rt::Value(), 0)                                                                       \
    X(OnInit, rt::Value(), 0)

#define KESTREL_TMENU_METHODS(X)                                                                   \
    X(New)                                                                                         \
    X(ReDefine)                                                                                    \
    X(NewSys)                                                                                      \
    X(Add)                                                                                         \
    X(Insert)                                                                                      \
    X(aItems)                                                                                      \
    X(GetMenuItem)                                                                                 \
    X(GetSubMenu)                                                                                  \
    X(GetPopup)                                                                                    \
    X(Command)                                                                                     \
    X(Initiate)                                                                                    \
    X(Activate)                                                                                    \
    X(Hilite)                                                                                      \
    X(UnHilite)                                                                                    \
    X(Disable)                                                                                     \
    X(Enable)                                                                                      \
    X(Refresh)                                                                                     \
    X(Reset)                                                                                       \
    X(Destroy)                                                                                     \
    X(DelItems)                                                                                    \
    X(End)                                                                                         \
    X(HelpTopic)                                                                                   \
    X(LastItem)                                                                                    \
    X(AddFile)                                                                                     \
    X(AddEdit)                                                                                     \
    X(AddHelp)                                                                                     \
    X(AddMdi)                                                                                      \
    X(SaveToText)

// Activate's parameters in order: X(type, name).
#define KESTREL_TMENU_ACTIVATE_PARAMS(X)                                                           \
    X(Number, nRow)                                                                                \
    X(Number, nCol)                                                                                \
    X(Object<>, oWnd)                                                                              \
    X(Logical, lEnd)                                                                               \
    X(Number, nFlags)

class TMenu : public rt::Object {
public:
    explicit TMenu(rt::Class& cls) : rt::Object(cls) {}
    ~TMenu() override;
    static rt::Class& klass();

    KESTREL_OPTIONS(ActivateOptions, KESTREL_TMENU_ACTIVATE_PARAMS);

    // TMenu():New( lPopup, oWnd, l2007 )
    static rt::Ref<TMenu> make(rt::Args args = {});

    enum Slot : std::size_t { KESTREL_DATA_SLOTS(KESTREL_TMENU_DATA) };
    rt::Value& member(Slot s) { return slot(base_ + s); }
    const rt::Value& member(Slot s) const { return slot(base_ + s); }

    HMENU menu() const;
    // The window the menu belongs to, as a handle (null for none).
    HWND window() const;

#define KESTREL_TMENU_DECLARE(Name) virtual rt::Value Name(rt::Args args);
    KESTREL_TMENU_METHODS(KESTREL_TMENU_DECLARE)
#undef KESTREL_TMENU_DECLARE
    virtual rt::Value SetItems(rt::Args args); // _aItems

    // Activate by name of parameter.
    rt::Value Activate(const ActivateOptions& o) {
        return Activate(o.args());
    }

private:
    static inline std::size_t base_ = 0;
};

// The menu classes' process-wide state: the live popup menus (not owned:
// a menu takes itself out when it ends or dies).
struct MenuState {
    std::vector<TMenu*> popups;
    void reset();
};
MenuState& menu_state();

// Text form shared by TMenu and TMenuItem: the head, the properties of
// aProperties that differ from a fresh instance's, one line per event set
// (a block calling the handler of `handler_owner`, or of the object itself
// when that is NIL) and the tail; `unnamed` stands for an empty cVarName.
std::string menu_object_text(rt::Object& self, int indent, const rt::Value& handler_owner,
                             const char* unnamed = "noname");

} // namespace kestrel
