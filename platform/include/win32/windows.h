// The one header Win32 code includes: every platform module's public header.
#pragma once

#include <win32/shellapi.h>
#include <win32/winbase.h>
#include <win32/windef.h>
#include <win32/winerror.h>
#include <win32/wingdi.h>
#include <win32/winnls.h>
#include <win32/winreg.h>
#include <win32/winuser.h>
