// The owner-drawn menu painters and the small readers of the Win32 measure
// and draw structures the window code uses for menu items.
//
// Natives: MENUMEASUREITEM(pMeasure, nWidth, lSeparator),
// MENUDRAWITEM(pDraw, cText, hBar, hBitmap, hWnd) (the classic look, a
// 17-pixel bitmap and check column in system colours), MENUDRAW2007(pDraw,
// cText, hBar, hBitmap, hWnd) (the gradient look in fixed colours with a
// 24-pixel icon stripe), MITEMS2007(hMenu), GETMEAITEM, GETDRAWITEM,
// GETDRAWMENU, ISMENUITEM, ISSEPARATOR, MISTEXT (100 characters at most)
// and ISMISEPARATOR.
//
// Both painters answer .T. once they have painted, .F. for a focus-only
// request and NIL for any other action. The classic check box sits 17
// pixels into the item, wherever the item starts. In the gradient look the
// last item of a bar (by position) also paints the rest of the bar.
//
// Item data. The framework's owner-drawn items carry their command id; the
// items MITEMS2007 converts carry the handle of their menu. ISMISEPARATOR
// reads the data as a menu only when it is a live menu handle.
//
// menu_item_width gives the width an owner-drawn item needs for its text
// in the menu font, left and right parts of a Tab included.
#pragma once

#include "runtime/value.h"

#include <win32/windows.h>
#include <win32/winuser.h>

#include <string_view>

namespace kestrel {

int mitems_2007(HMENU menu);
bool menu_draw_item(const DRAWITEMSTRUCT& dis, std::string_view text, HBITMAP bitmap);
bool menu_draw_2007(const DRAWITEMSTRUCT& dis, std::string_view text, HMENU bar, HBITMAP bitmap,
                    HWND wnd);
// The width of an item's text in the menu font ("&" left out), with the
// margins of a popup item when `popup`.
int menu_item_width(std::string_view prompt, bool popup);

struct MenuDrawState {
    HBITMAP check_2007 = nullptr;
    bool version_6 = false;
    void reset();
};
MenuDrawState& menu_draw_state();

} // namespace kestrel
