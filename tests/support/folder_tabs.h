// Where a tab of a TFolderEx is on the screen, for tests that click it: the
// middle of its width, a little below its top edge.
#pragma once

#include "source/classes/folderex.h"

#include <win32/winuser.h>

#include <cstddef>

namespace kestrel::test {

// `tab` counts from 1; the folder's window must exist.
inline POINT tab_on_screen(TFolderEx& folder, int tab) {
    const auto n = static_cast<std::size_t>(tab - 1);
    const rt::Array& xy = *(*folder.member(TFolderEx::k_aPos).array_ptr())[n].array_ptr();
    const rt::Value width = (*folder.member(TFolderEx::k_aSizes).array_ptr())[n];
    POINT p{static_cast<LONG>(xy[0].as_int() + width.as_int() / 2),
            static_cast<LONG>(xy[1].as_int() + 12)};
    ClientToScreen(folder.hwnd(), &p);
    return p;
}

} // namespace kestrel::test
