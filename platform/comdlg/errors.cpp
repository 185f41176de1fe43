// The common dialogs' extended error, one per thread as in Win32.
#include "platform/comdlg/errors.h"

namespace kestrel::comdlg {
namespace {

thread_local DWORD t_extended_error = 0;

} // namespace

void set_extended_error(DWORD code) {
    t_extended_error = code;
}

DWORD extended_error() {
    return t_extended_error;
}

} // namespace kestrel::comdlg

COMMDLGAPI DWORD WINAPI CommDlgExtendedError(void) {
    return kestrel::comdlg::extended_error();
}
