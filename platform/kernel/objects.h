// Kernel objects reached through HANDLE values that CloseHandle may be given.
#pragma once

#include "platform/kernel/handle_table.h"

#include <win32/windef.h>

#include <string>

namespace kestrel::kernel {

// Closes a find handle; false when the value is not one.
bool close_find_handle(HandleValue h);

// Creation (birth time where the file system keeps it, else last write),
// last access and last write times of a native path; null outputs are
// skipped.
void file_times(const std::string& native, FILETIME* created, FILETIME* accessed,
                FILETIME* written);

// Removes the file at a native path, unless a handle of this process is
// open on it without FILE_SHARE_DELETE (ERROR_SHARING_VIOLATION). Answers
// false with the last error set.
bool unlink_shared(const std::string& native);

// The Win32 attributes of a native path: DIRECTORY, READONLY from the
// owner's write bit, HIDDEN for dot names, ARCHIVE for files.
DWORD native_attributes(const std::string& native, unsigned mode);

} // namespace kestrel::kernel
