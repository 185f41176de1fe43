// User interface: windows, messages, input, painting and the desktop.
#pragma once

#include <win32/windef.h>
