// FIXSAYS( hWnd ): the window's text statics paint their text without a
// background, so a dialog's bitmap brush shows through them.
//
// Only text statics are taken (left, centred, right, simple and left
// without word wrap: rectangles, frames, icons, bitmaps and owner-drawn
// statics keep their own painting), each once, even when another procedure
// has since been put in front of the transparent one. The static's
// procedure is kept in the window property "__KSTRANS", which leaves with
// the window.
#pragma once

#include "runtime/value.h"

#include <win32/windef.h>

namespace kestrel {

void fix_says(HWND parent);
// Whether FIXSAYS has taken the static (it holds the stored procedure).
bool says_fixed(HWND control);

rt::Value FIXSAYS(rt::Args args);

} // namespace kestrel
