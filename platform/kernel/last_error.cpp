#include <win32/winbase.h>

namespace {
// Win32 keeps the last error per thread.
thread_local DWORD t_last_error = ERROR_SUCCESS;
} // namespace

WINBASEAPI DWORD WINAPI GetLastError(void) {
    return t_last_error;
}

WINBASEAPI void WINAPI SetLastError(DWORD dwErrCode) {
    t_last_error = dwErrCode;
}
