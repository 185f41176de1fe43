// Shared declarations of the user services' units.
#pragma once

#include "platform/user/services/hooks.h"

#include <win32/winbase.h>
#include <win32/winerror.h>
#include <win32/wingdi.h>
#include <win32/winnls.h>
#include <win32/winuser.h>
#include <win32/winuser_dlg.h>

namespace kestrel::user::services {

void reset_accelerators();
void reset_clipboard();
void reset_caret();
void reset_drops();
void reset_icons();
void count_beep();

} // namespace kestrel::user::services
