// The system's message texts, one table for every error code the platform
// sets (kernel, GDI, USER, registry, dialogs).
#pragma once

#include <win32/windef.h>

namespace kestrel::kernel {

// The text for a system error code, without the trailing line break Win32
// stores; nullptr for a code the table does not know.
const char* system_message(DWORD code);

} // namespace kestrel::kernel
