// Shared declarations of the user services' units.
#pragma once

#include "platform/user/services/seam.h"

#include <win32/winbase.h>
#include <win32/winerror.h>
#include <win32/wingdi.h>
#include <win32/winnls.h>
#include <win32/winuser.h>
#include <win32/winuser_dlg.h>

#include <span>

namespace kestrel::gdi {
class Surface;
}

namespace kestrel::user::services {

void reset_accelerators();
void reset_clipboard();
void reset_caret();
void reset_drops();
void reset_icons();
void reset_beeps();

// An icon or cursor made from the bytes of an .ico or .cur file, the image
// nearest cx by cy (0 = the system size); null when nothing in it reads.
HICON icon_from_file_bytes(std::span<const BYTE> bytes, bool cursor, int cx, int cy);

// The same from a module's RT_GROUP_ICON or RT_GROUP_CURSOR resource and
// the RT_ICON / RT_CURSOR images it lists.
template <class C>
HICON icon_from_resource(HINSTANCE inst, const C* name, bool cursor, int cx, int cy);

// A bitmap compatible with the screen holding the picture of a surface.
HBITMAP bitmap_from_surface(const gdi::Surface& s);

} // namespace kestrel::user::services
