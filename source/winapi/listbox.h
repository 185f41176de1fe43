// The list box natives, shared with the combo box: owner-drawn items with a
// bitmap in front of the text, the item height, an item's text and the
// selected positions of a multiple-selection list.
#pragma once

#include "runtime/value.h"

#include <win32/windef.h>
#include <win32/winuser.h>

namespace kestrel {

// LBXDRAWITEM( pDrawItem, aBitmaps, aItems, nBmpWidth, bDrawItem ) -> .T.:
// the item's text nBmpWidth + 3 pixels in, vertically centred, on its
// background; the bitmap bDrawItem( n ) names (else the item's own) at
// the item's corner, its top-left colour transparent. An index outside
// aBitmaps, or a 0 entry, draws no bitmap.
bool lbx_draw_item(const DRAWITEMSTRUCT& dis, const rt::Value& bitmaps, const rt::Value& items,
                   int bmp_width, const rt::Value& draw_item);
// LBXMEASURE( pMeasureItem, nHeight ) -> .T.: the items' height; a height
// of 0 or less (no bitmap could be read) keeps the one the control gave.
bool lbx_measure(MEASUREITEMSTRUCT& mis, int height);
// LBXGETITEM( hWnd, n ) -> the text of item n, "" outside the list.
rt::Value lbx_get_item(HWND h, int n);
// LBXGETSELITEMS( hWnd ) -> the selected positions, 1-based.
rt::Value lbx_get_sel_items(HWND h);

} // namespace kestrel
