// The clipboard natives: opening, emptying and closing the clipboard, and
// placing and reading its data by format (1 CF_TEXT, 2 CF_BITMAP, 14
// CF_ENHMETAFILE).
//
// Natives: OPENCLIPBOARD( hWnd ), CLOSECLIPBOARD(), EMPTYCLIPBOARD() answer
// the Win32 results as logicals. SETCLIPBOARDDATA( nFormat, xData ) answers
// the handle placed, or 0: text goes in a movable, zeroed block of its full
// length + 1 bytes; a bitmap is placed as a copy (the caller keeps its own);
// an enhanced metafile is placed as it is, and only when GDI knows the
// handle as one. Any other format, or fewer than two arguments, places
// nothing. Data the clipboard refuses is freed again. GETCLPDATA( nFormat )
// answers the text ("" when there is none), a copy of the bitmap (recorded
// "BMP", the caller's to delete) or the metafile handle (both 0 when the
// format is not there), and NIL for another format. Neither opens the
// clipboard: the caller does.
#pragma once

#include "runtime/value.h"

#include <win32/windows.h>
#include <win32/wingdi.h>

namespace kestrel {

HANDLE set_clipboard_data(const rt::Value& format, const rt::Value& data);
rt::Value get_clipboard_data(const rt::Value& format);

// A copy of a bitmap of the same size, made through two memory DCs
// compatible with the screen; null for anything that is no bitmap.
HBITMAP copy_bitmap(HBITMAP bitmap);

} // namespace kestrel
