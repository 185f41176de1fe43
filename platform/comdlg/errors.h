// The common dialogs' extended error, set by every dialog call of the
// module and read back through CommDlgExtendedError.
#pragma once

#include <win32/commdlg.h>

namespace kestrel::comdlg {

// Sets the error CommDlgExtendedError answers next; 0 clears it.
void set_extended_error(DWORD code);
DWORD extended_error();

} // namespace kestrel::comdlg
