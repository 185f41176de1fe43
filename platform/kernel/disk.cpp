// Drives and free space.
#include "platform/kernel/paths.h"
#include "platform/kernel/strings.h"

#include <win32/winbase.h>

#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace kestrel::kernel {
namespace {

// Answers drive and free-space queries by turning a path into a native one with resolve_path and
// asking the host through stat and statvfs. The A and W entry points convert their argument with
// utf8_arg and share one helper, so both forms behave alike. A letter enters the GetLogicalDrives
// mask once its root resolves without error, while drive_type also needs an existing directory
// there.
bool drive_mapped(char letter) {
    std::string root = std::string(1, letter) + ":\\";
    return resolve_path(root).error == 0;
}

UINT drive_type(const std::string& root) {
    std::string r = root.empty() ? std::string(".") : root;
    ResolvedPath p = resolve_path(r);
    if (p.error || !p.exists)
        return DRIVE_NO_ROOT_DIR;
    struct stat st;
    if (::stat(p.native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return DRIVE_NO_ROOT_DIR;
    return DRIVE_FIXED;
}

BOOL free_space(const std::string& dir, PULARGE_INTEGER avail, PULARGE_INTEGER total,
                PULARGE_INTEGER total_free) {
    // An empty dir stands for the current directory, as it does in drive_type.
    ResolvedPath p = resolve_path(dir.empty() ? std::string(".") : dir);
    if (p.error) {
        SetLastError(p.error);
        return FALSE;
    }
    struct statvfs vfs;
    if (!p.exists || ::statvfs(p.native.c_str(), &vfs) != 0) {
        // errno is meaningful only if statvfs ran, so a missing path gets its own code.
        SetLastError(p.exists ? error_from_errno(errno, p.native) : ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // The block counts are in f_frsize units: 1000 free blocks of 4096 give 4096000 bytes.
    ULONGLONG unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    if (avail)
        avail->QuadPart = vfs.f_bavail * unit;
    if (total)
        total->QuadPart = vfs.f_blocks * unit;
    if (total_free)
        total_free->QuadPart = vfs.f_bfree * unit;
    return TRUE;
}

} // namespace
} // namespace kestrel::kernel

using namespace kestrel::kernel;

WINBASEAPI DWORD WINAPI GetLogicalDrives(void) {
    DWORD mask = 0;
    for (char c = 'A'; c <= 'Z'; ++c)
        if (drive_mapped(c))
            mask |= 1u << (c - 'A');
    return mask;
}

WINBASEAPI UINT WINAPI GetDriveTypeA(LPCSTR root) {
    return drive_type(utf8_arg(root));
}

WINBASEAPI UINT WINAPI GetDriveTypeW(LPCWSTR root) {
    return drive_type(utf8_arg(root));
}

WINBASEAPI BOOL WINAPI GetDiskFreeSpaceExA(LPCSTR dir, PULARGE_INTEGER a, PULARGE_INTEGER t,
                                           PULARGE_INTEGER f) {
    return free_space(utf8_arg(dir), a, t, f);
}

WINBASEAPI BOOL WINAPI GetDiskFreeSpaceExW(LPCWSTR dir, PULARGE_INTEGER a, PULARGE_INTEGER t,
                                           PULARGE_INTEGER f) {
    return free_space(utf8_arg(dir), a, t, f);
}
