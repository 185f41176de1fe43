// Pull-down menu building: the begin / add / end calls the MENU ... ENDMENU
// statements turn into, and their build state.
//
// menu_begin pushes a level {menu, pending items}; menu_add_item makes a
// TMenuItem and adds it to the pending items of the innermost level (with
// no arguments at all, a separator); menu_end adds the pending items to the
// level's menu (as bar items when it is the outermost level of a menu that
// is no popup), pops the level and hangs the menu on the last pending item
// of the level around it, or, at the outermost level, gives the menu the
// build's accelerator table, clears the state and calls Initiate. The first
// menu_begin of a build fixes its l2007 choice. One build at a time.
//
// The classes are reached by name (TMenu, TMenuItem, TAccTable).
//
// Natives: MENUBEGIN(lPopup, lSystem, oWnd, l2007), MENUADDITEM(cPrompt,
// cMsg, lChecked, lActive, bAction, cBmpFile, cResName, <ignored>, bBlock,
// nVKState, nVirtKey, lHelp, nHelpId, bWhen, lBreak), MENUEND(),
// LASTMENU(), LASTITEMPOS().
#pragma once

#include "runtime/value.h"
#include "source/classes/options.h"

#include <vector>

namespace kestrel {

// The parameters an item is made with that MenuAddItem, TMenuItem:New and
// TMenuItem:ReDefine begin with.
#define KESTREL_MENUITEM_HEAD_PARAMS(X)                                                            \
    X(String, cPrompt)                                                                             \
    X(String, cMsg)                                                                                \
    X(Logical, lChecked)                                                                           \
    X(Logical, lActive)                                                                            \
    X(Value, bAction)                                                                              \
    X(String, cBmpFile)                                                                            \
    X(String, cResName)

// ... and those MenuAddItem and TMenuItem:New end with.
#define KESTREL_MENUITEM_TAIL_PARAMS(X)                                                            \
    X(Number, nVKState)                                                                            \
    X(Number, nVirtKey)                                                                            \
    X(Logical, lHelp)                                                                              \
    X(Number, nHelpId)                                                                             \
    X(Value, bWhen)                                                                                \
    X(Logical, lBreak)

// The parameters in order: X(type, name); the eighth of MenuAddItem is
// accepted and ignored.
#define KESTREL_MENUBEGIN_PARAMS(X)                                                                \
    X(Logical, lPopup)                                                                             \
    X(Logical, lSystem)                                                                            \
    X(Object<>, oWnd)                                                                              \
    X(Logical, l2007)

#define KESTREL_MENUADDITEM_PARAMS(X)                                                              \
    KESTREL_MENUITEM_HEAD_PARAMS(X)                                                                \
    X(Unused, unused8)                                                                             \
    X(Value, bBlock)                                                                               \
    KESTREL_MENUITEM_TAIL_PARAMS(X)

KESTREL_OPTIONS(MenuBeginOptions, KESTREL_MENUBEGIN_PARAMS);
KESTREL_OPTIONS(MenuAddItemOptions, KESTREL_MENUADDITEM_PARAMS);

rt::Value menu_begin(rt::Args args);
rt::Value menu_add_item(rt::Args args);
inline rt::Value menu_begin(const MenuBeginOptions& o) {
    return menu_begin(o.args());
}
inline rt::Value menu_add_item(const MenuAddItemOptions& o) {
    return menu_add_item(o.args());
}
rt::Value menu_end();
rt::Value last_menu();
rt::Value last_item_pos();

struct PulldownState {
    struct Level {
        rt::Value menu;
        rt::Value items = rt::Value::array();
    };
    std::vector<Level> levels;
    rt::Value acc_table;
    bool l2007 = false;
    void reset();
};
PulldownState& pulldown_state();

} // namespace kestrel
