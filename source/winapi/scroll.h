// The scroll-bar natives. Each takes the window and the bar kind first:
// SB_HORZ or SB_VERT for a window's own bars, SB_CTL for a scroll-bar
// control addressed by its own window.
#pragma once

#include "runtime/value.h"

#include <win32/windef.h>

namespace kestrel {

// SETSCROLLRANGE( hWnd, nBar, nMin, nMax, lRedraw ) -> position: range and
// a page of 1, the bar kept visible (disabled) when there is nothing to
// scroll.
int set_scroll_range(HWND h, int bar, int min, int max, bool redraw);
// SETSCROLLPOS( hWnd, nBar, nPos, lRedraw ) -> the previous position.
int set_scroll_pos(HWND h, int bar, int pos, bool redraw);
// GETSCROLLPOS( hWnd, nBar ) -> position.
int get_scroll_pos(HWND h, int bar);
// GETSCROLLRANGE( hWnd, nBar ) -> { nMin, nMax }.
rt::Value get_scroll_range(HWND h, int bar);
// SETSCROLLINFO( hWnd, nBar, nPage, lRedraw ) -> .T. when the page size was
// set; SetScrollInfo is looked up in USER32 by name at each call, so .F.
// also where it is not there.
bool set_scroll_page(HWND h, int bar, int page, bool redraw);

} // namespace kestrel
