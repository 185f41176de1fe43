// The menu natives: one Win32 menu call each, by its documented name, and
// the accelerator-free helpers the menu classes share (the text of an item,
// whether the system is of the NT family).
//
// Natives: CREATEMENU, CREATEPOPUPMENU, DESTROYMENU, SETMENU(hWnd, hMenu),
// DRAWMENUBAR, ISMENU, GETSYSTEMMENU(hWnd, lRevert), GETSUBMENU(hMenu,
// nPos), GETMITEMCOUNT, GETMITEMID, GETMENUSTATE, GETMENUSTRING(hMenu,
// nItem, nFlags) (199 characters at most), ENABLEMENUITEM, CHECKMENUITEM,
// HILITEMENUITEM(hWnd, hMenu, nItem, nFlags), REMOVEMENU, LOADMENU(hInst,
// name or numeric id), APPENDMENU / INSERTMENU / MODIFYMENU(hMenu, nPos,
// nFlags, nId, text or number) and TRACKPOPUP(hMenu, nFlags, nRow, nCol,
// nReserved, hWnd), which calls TrackPopupMenu with x = nCol, y = nRow.
// A text argument reaches Win32 as a pointer to its bytes; a number (a
// bitmap or menu handle, or the item data of an owner-drawn item) as the
// value itself.
#pragma once

#include "runtime/value.h"

#include <win32/windows.h>
#include <win32/winuser.h>

#include <string>

namespace kestrel {

// The text of an item (by command or by position, as `flags` says), read
// into a buffer of `limit` characters: longer text is cut.
std::string menu_item_text(HMENU menu, UINT item, UINT flags, int limit = 200);

// The Win32 form of the last argument of AppendMenu, InsertMenu and
// ModifyMenu: a string's bytes, or a number as it is.
LPCSTR menu_new_item(const rt::Value& v) noexcept;

// Whether the system is of the NT family (always so on our platform, but
// asked as a program would).
bool is_win_nt();

} // namespace kestrel
