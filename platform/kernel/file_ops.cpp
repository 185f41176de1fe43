// Files by name: attributes, delete, move, copy, folders, temporary files,
// the current directory and full path names.
#include "platform/kernel/atomic_file.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/objects.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/strings.h"

#include <win32/winbase.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel::kernel {

// Derives the attributes from the mode and the last name component alone. A regular file
// "/home/.cfg" with mode 0444 gives READONLY, HIDDEN and ARCHIVE. NORMAL is returned only when no
// other bit applies, so a regular file never gets it.
DWORD native_attributes(const std::string& native, unsigned mode) {
    DWORD attrs = 0;
    std::string_view name(native);
    // Without a slash, npos + 1 wraps to 0 and the whole string is the name.
    name = name.substr(name.find_last_of('/') + 1);
    if (S_ISDIR(mode))
        attrs |= FILE_ATTRIBUTE_DIRECTORY;
    else if (!(mode & S_IWUSR))
        attrs |= FILE_ATTRIBUTE_READONLY;
    // The size test leaves out "." and the comparison leaves out "..", which are folder links and
    // not hidden names.
    if (name.size() > 1 && name[0] == '.' && name != "..")
        attrs |= FILE_ATTRIBUTE_HIDDEN;
    if (S_ISREG(mode))
        attrs |= FILE_ATTRIBUTE_ARCHIVE;
    return attrs ? attrs : FILE_ATTRIBUTE_NORMAL;
}

namespace {

// Resolves a name that must exist; sets the last error when it does not.
bool existing(const std::string& path, ResolvedPath& r, struct stat& st) {
    r = resolve_path(path);
    if (r.error) {
        SetLastError(r.error);
        return false;
    }
    // A failing stat, whatever its errno, is reported as a missing name. On success st describes
    // the target of a symbolic link, because stat follows it.
    if (!r.exists || ::stat(r.native.c_str(), &st) != 0) {
        SetLastError(error_from_errno(ENOENT, r.native));
        return false;
    }
    return true;
}

// "/a/b" gives "/a". An entry directly under the root needs its own case, since cutting at slash 0
// would leave an empty string.
std::string parent_of(const std::string& native) {
    std::size_t slash = native.find_last_of('/');
    return slash == 0 ? "/" : native.substr(0, slash);
}

// Trailing separators go first, so "C:\dir\Foo\" gives "Foo". The colon also counts as a
// separator, so "C:foo" gives "foo".
std::string last_component(std::string_view win_path) {
    while (!win_path.empty() && (win_path.back() == '\\' || win_path.back() == '/'))
        win_path.remove_suffix(1);
    std::size_t sep = win_path.find_last_of("\\/:");
    return std::string(sep == std::string_view::npos ? win_path : win_path.substr(sep + 1));
}

// A destination name: its folder is found without regard to case, its own
// name is kept as written (so a rename may change only the case).
// `clash` is set to an existing entry with the same name in any case.
bool destination(const std::string& path, std::string& native, std::string& clash) {
    ResolvedPath r = resolve_path(path);
    if (r.error) {
        SetLastError(r.error);
        return false;
    }
    std::string folder = parent_of(r.native);
    struct stat st;
    // The name itself may be missing, but its folder has to exist; callers can then create the
    // entry without making folders.
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    std::string name = last_component(path);
    // The root is replaced by an empty string so that the result is "/name" and not "//name".
    native = (folder == "/" ? "" : folder) + "/" + name;
    clash = r.exists ? r.native : std::string();
    return true;
}

DWORD get_attributes(const std::string& path) {
    ResolvedPath r;
    struct stat st;
    if (!existing(path, r, st))
        return INVALID_FILE_ATTRIBUTES;
    return native_attributes(r.native, st.st_mode);
}

bool set_attributes(const std::string& path, DWORD attrs) {
    ResolvedPath r;
    struct stat st;
    if (!existing(path, r, st))
        return false;
    if (S_ISDIR(st.st_mode))
        return true; // folders carry no read-only bit worth mapping
    // Only the permission bits are kept, as the file type in st_mode is not something chmod takes.
    mode_t mode = st.st_mode & 07777;
    // Setting read-only drops the write bit for everyone, while clearing it gives back only the
    // owner's: 0664 becomes 0444 and then 0644.
    if (attrs & FILE_ATTRIBUTE_READONLY)
        mode &= ~(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    // Skips chmod when nothing changes, so a caller who does not own the file can still set the
    // attributes it already has.
    if (mode != (st.st_mode & 07777) && ::chmod(r.native.c_str(), mode) != 0) {
        SetLastError(error_from_errno(errno, r.native));
        return false;
    }
    // HIDDEN, SYSTEM and ARCHIVE have no native counterpart; a file is
    // hidden by its name alone.
    return true;
}

bool delete_file(const std::string& path) {
    ResolvedPath r;
    struct stat st;
    if (!existing(path, r, st))
        return false;
    // The read-only test is made here because POSIX unlink looks at the folder's permissions and
    // not at the file's own mode. Folders go through remove_directory.
    if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return unlink_shared(r.native);
}

// Streams the source into an AtomicFile and commits it only after the last byte and the metadata
// are in place. Any failure before that returns without calling commit. Both paths are native;
// copy_file and the cross-filesystem branch of move_file use it.
bool copy_contents(const std::string& from, const std::string& to, bool fail_if_exists) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        SetLastError(error_from_errno(errno, from));
        return false;
    }
    struct stat st;
    ::fstat(in, &st);
    AtomicFile out;
    bool ok = out.open(to);
    char buf[65536];
    while (ok) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file and leaves ok true; a negative count is a read error and
        // ends the loop with ok false.
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = out.write(buf, static_cast<std::size_t>(n));
    }
    // Done through the descriptor before commit, so the mode and times are already set when the
    // file is committed.
    if (ok) {
        // A copy keeps the source's mode and last write time.
        ::fchmod(out.fd(), st.st_mode & 07777);
        timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out.fd(), times);
    }
    ::close(in);
    // A failure with no error on the output side must have come from reading the source, hence the
    // read fault as the default.
    DWORD err = out.error() ? out.error() : ERROR_READ_FAULT;
    if (!ok || !out.commit(fail_if_exists)) {
        // Asked again because commit may have failed only now, after err was worked out.
        SetLastError(out.error() ? out.error() : err);
        return false;
    }
    return true;
}

// Checks the source first, then the destination, and leaves the data to copy_contents. An existing
// destination is matched without regard to case, so copying to "A.TXT" replaces "a.txt" and keeps
// that spelling.
bool copy_file(const std::string& src, const std::string& dst, bool fail_if_exists) {
    ResolvedPath r;
    struct stat st;
    if (!existing(src, r, st))
        return false;
    if (S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    std::string target, clash;
    if (!destination(dst, target, clash))
        return false;
    if (!clash.empty()) {
        struct stat dst_st;
        if (fail_if_exists) {
            SetLastError(ERROR_FILE_EXISTS);
            return false;
        }
        // Both names lead to the same native path, so the file would be copied onto itself.
        if (clash == r.native) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return false;
        }
        // Replacing a folder or a read-only file is refused here, before any data is read.
        if (::stat(clash.c_str(), &dst_st) == 0 &&
            (S_ISDIR(dst_st.st_mode) || !(dst_st.st_mode & S_IWUSR))) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        target = clash; // replace the file that is there, under its own name
    }
    // The flag goes along to the commit too, as the target may have appeared since the check
    // above.
    return copy_contents(r.native, target, fail_if_exists);
}

// Tries a rename first and copies only when the two names are on different filesystems. The
// existing entry found by destination decides how: none means the target must stay free, the
// source itself means a change of case, and another file needs MOVEFILE_REPLACE_EXISTING.
bool move_file(const std::string& src, const std::string& dst, DWORD flags) {
    ResolvedPath r;
    struct stat st;
    if (!existing(src, r, st))
        return false;
    std::string target, clash;
    if (!destination(dst, target, clash))
        return false;
    bool replace = flags & MOVEFILE_REPLACE_EXISTING;
    // Moving "a.txt" to "A.txt" finds the source as its own clash. That is a rename and not a
    // replacement, so the checks below are skipped and target keeps the new spelling.
    bool same_file = clash == r.native;
    if (!clash.empty() && !same_file) {
        struct stat dst_st;
        if (!replace) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return false;
        }
        if (::stat(clash.c_str(), &dst_st) == 0 && S_ISDIR(dst_st.st_mode)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        // Renaming over the existing spelling avoids leaving two entries that differ only in case.
        if (clash != target)
            target = clash;
    }
    // RENAME_NOREPLACE makes the kernel refuse a target created after the lookup. It is left out
    // for a change of case, where the target may be the source itself.
    int rc = (clash.empty() || same_file)
                 ? ::renameat2(AT_FDCWD, r.native.c_str(), AT_FDCWD, target.c_str(),
                               same_file ? 0 : RENAME_NOREPLACE)
                 : ::rename(r.native.c_str(), target.c_str());
    // A filesystem that does not support the flag answers EINVAL, so the rename is repeated
    // without it.
    if (rc != 0 && errno == EINVAL && clash.empty())
        rc = ::rename(r.native.c_str(), target.c_str());
    if (rc == 0) {
        // Flushes before returning, since the flag asks that the move be on disk when the call
        // ends.
        if (flags & MOVEFILE_WRITE_THROUGH)
            ::sync();
        return true;
    }
    // A rename cannot cross filesystems. A regular file is copied and the source unlinked only
    // after the copy is committed; a folder falls through to the error below.
    if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && !S_ISDIR(st.st_mode)) {
        if (!copy_contents(r.native, target, !replace))
            return false;
        ::unlink(r.native.c_str());
        return true;
    }
    // EEXIST comes from a target that appeared after the lookup and gets the same code as one
    // found by it.
    SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : error_from_errno(errno, target));
    return false;
}

bool create_directory(const std::string& path) {
    ResolvedPath r = resolve_path(path);
    if (r.error) {
        SetLastError(r.error);
        return false;
    }
    // Any existing entry counts here, file or folder.
    if (r.exists) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return false;
    }
    // Creates one level only. The umask reduces 0777, and ENOENT means that a parent folder is
    // missing, which Win32 reports as a path error.
    if (::mkdir(r.native.c_str(), 0777) != 0) {
        int err = errno;
        SetLastError(err == ENOENT ? ERROR_PATH_NOT_FOUND : error_from_errno(err, r.native));
        return false;
    }
    return true;
}

bool remove_directory(const std::string& path) {
    ResolvedPath r;
    struct stat st;
    if (!existing(path, r, st))
        return false;
    if (!S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return false;
    }
    // rmdir removes only an empty folder. POSIX lets a system report a full one as either
    // ENOTEMPTY or EEXIST, so both map to the same code.
    if (::rmdir(r.native.c_str()) != 0) {
        int err = errno;
        SetLastError(err == ENOTEMPTY || err == EEXIST ? ERROR_DIR_NOT_EMPTY
                                                       : error_from_errno(err, r.native));
        return false;
    }
    return true;
}

// TMP, then TEMP (either may hold a Windows path), then TMPDIR, then /tmp.
std::string temp_folder() {
    // A variable that is unset, empty or names nothing that exists is passed over for the next
    // one.
    for (const char* var : {"TMP", "TEMP", "TMPDIR"}) {
        const char* v = std::getenv(var);
        if (!v || !*v)
            continue;
        ResolvedPath r = resolve_path(v);
        if (!r.error && r.exists)
            return r.native;
    }
    return "/tmp";
}

std::string temp_path() {
    std::string w = windows_path(temp_folder());
    // Callers of GetTempPath append a file name directly, so the result has to end in a backslash.
    if (w.back() != '\\')
        w += '\\';
    return w;
}

std::string current_directory() {
    char buf[4096];
    // getcwd fails when the current folder has been deleted or its path does not fit the buffer;
    // the drive root then stands in.
    if (!::getcwd(buf, sizeof buf))
        return "C:\\";
    return windows_path(buf);
}

bool set_current_directory(const std::string& path) {
    ResolvedPath r;
    struct stat st;
    if (!existing(path, r, st))
        return false;
    if (!S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return false;
    }
    // chdir acts on the whole process, and current_directory reads the same state back through
    // getcwd.
    if (::chdir(r.native.c_str()) != 0) {
        SetLastError(error_from_errno(errno, r.native));
        return false;
    }
    return true;
}

// Builds "<path>\<pre><hex>.TMP"; with unique == 0 picks a free number and
// creates the file, as Win32 does.
UINT temp_file_name(const std::string& folder, const std::string& prefix, UINT unique,
                    std::string& out) {
    ResolvedPath r;
    struct stat st;
    // Replaces whatever error existing has set, so a missing folder and a name that is not a
    // folder look alike to the caller.
    if (!existing(folder, r, st) || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    // Built from the folder as the caller wrote it, not from r.native, because the result is
    // handed back as a Windows path.
    std::string base = folder;
    if (!base.empty() && base.back() != '\\' && base.back() != '/')
        base += '\\';
    base += prefix.substr(0, 3);
    // Folder "C:\Temp", prefix "abcd" and number 0x1A give "C:\Temp\abc1A.TMP". Both uses below
    // mask the number to 16 bits, so it takes at most four digits and a terminator.
    auto name_for = [&](unsigned n) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", n);
        return base + hex + ".TMP";
    };
    // A number chosen by the caller is only formatted: no file is created and no check is made for
    // an existing one. 0x12345 becomes 2345.
    if (unique != 0) {
        out = name_for(unique & 0xFFFF);
        return unique & 0xFFFF;
    }
    // Mixing the tick count with the process id makes processes running at the same time likely to
    // start at different numbers.
    unsigned start = static_cast<unsigned>(tick_count_ms() ^ static_cast<unsigned>(::getpid()));
    // Visits each 16-bit number once, wrapping at the top: from 0xFFFE it goes on to 0xFFFF, skips
    // 0 and continues with 1.
    for (unsigned i = 0; i < 0x10000; ++i) {
        unsigned n = (start + i) & 0xFFFF;
        // Zero is the failure result, so it cannot be a file's number.
        if (n == 0)
            continue;
        std::string candidate = name_for(n);
        ResolvedPath c = resolve_path(candidate);
        // The lookup also catches a name that exists in another case, which O_EXCL would not
        // notice.
        if (c.error || c.exists)
            continue;
        // O_EXCL claims the name in one step. If another process gets there first, this open fails
        // with EEXIST and the search moves on; other errors end it, as the next number would most
        // likely meet them too.
        int fd = ::open(c.native.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            SetLastError(error_from_errno(errno, c.native));
            return 0;
        }
        ::close(fd);
        out = candidate;
        return n;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

// The caller passes no buffer size, so the Win32 contract of MAX_PATH characters is assumed. The
// name may be at most MAX_PATH - 1 long, leaving room for the terminator.
template <class C>
UINT deliver_temp_name(const std::string& name, C* buf) {
    auto text = out_text(name, C{});
    if (!buf || text.size() >= MAX_PATH) {
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return 0;
    }
    std::copy(text.begin(), text.end(), buf);
    buf[text.size()] = 0;
    return 1;
}

// Shared by the A and W entry points; C selects the width of the caller's buffer. The name need
// not exist, as only its text is worked on.
template <class C>
DWORD full_path_name(const C* name, DWORD size, C* buf, C** file_part) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    DWORD error = 0;
    std::string full = full_windows_path(utf8_arg(name), &error);
    if (error) {
        SetLastError(error);
        return 0;
    }
    DWORD n = copy_out(full, buf, size);
    // file_part points into buf, so it is set only when the whole path fitted. After a size that
    // was too small it is left untouched.
    if (file_part && n < size) {
        *file_part = nullptr;
        // The last backslash wins: "C:\a\b.txt" gives "b.txt". A path ending in a backslash has no
        // file part, so the pointer goes back to null.
        for (DWORD i = 0; i < n; ++i)
            if (buf[i] == '\\')
                *file_part = buf + i + 1;
        if (*file_part && **file_part == 0)
            *file_part = nullptr;
    }
    return n;
}

} // namespace
} // namespace kestrel::kernel

using namespace kestrel::kernel;

// The A and W entry points below turn their names into UTF-8 and share one implementation, so both
// forms follow the same rules.
WINBASEAPI DWORD WINAPI GetFileAttributesA(LPCSTR n) {
    return get_attributes(utf8_arg(n));
}
WINBASEAPI DWORD WINAPI GetFileAttributesW(LPCWSTR n) {
    return get_attributes(utf8_arg(n));
}
WINBASEAPI BOOL WINAPI SetFileAttributesA(LPCSTR n, DWORD a) {
    return set_attributes(utf8_arg(n), a);
}
WINBASEAPI BOOL WINAPI SetFileAttributesW(LPCWSTR n, DWORD a) {
    return set_attributes(utf8_arg(n), a);
}
WINBASEAPI BOOL WINAPI DeleteFileA(LPCSTR n) {
    return delete_file(utf8_arg(n));
}
WINBASEAPI BOOL WINAPI DeleteFileW(LPCWSTR n) {
    return delete_file(utf8_arg(n));
}
// Without MOVEFILE_REPLACE_EXISTING an existing target is an error, and the copy flag lets a file
// move to another filesystem.
WINBASEAPI BOOL WINAPI MoveFileA(LPCSTR a, LPCSTR b) {
    return move_file(utf8_arg(a), utf8_arg(b), MOVEFILE_COPY_ALLOWED);
}
WINBASEAPI BOOL WINAPI MoveFileW(LPCWSTR a, LPCWSTR b) {
    return move_file(utf8_arg(a), utf8_arg(b), MOVEFILE_COPY_ALLOWED);
}
// The flags are the caller's own: without MOVEFILE_COPY_ALLOWED a move across filesystems fails.
WINBASEAPI BOOL WINAPI MoveFileExA(LPCSTR a, LPCSTR b, DWORD f) {
    return move_file(utf8_arg(a), utf8_arg(b), f);
}
WINBASEAPI BOOL WINAPI MoveFileExW(LPCWSTR a, LPCWSTR b, DWORD f) {
    return move_file(utf8_arg(a), utf8_arg(b), f);
}
WINBASEAPI BOOL WINAPI CopyFileA(LPCSTR a, LPCSTR b, BOOL fail) {
    return copy_file(utf8_arg(a), utf8_arg(b), fail);
}
WINBASEAPI BOOL WINAPI CopyFileW(LPCWSTR a, LPCWSTR b, BOOL fail) {
    return copy_file(utf8_arg(a), utf8_arg(b), fail);
}
// The security attributes are ignored; the new folder's permissions come from mkdir and the umask.
WINBASEAPI BOOL WINAPI CreateDirectoryA(LPCSTR n, LPSECURITY_ATTRIBUTES) {
    return create_directory(utf8_arg(n));
}
WINBASEAPI BOOL WINAPI CreateDirectoryW(LPCWSTR n, LPSECURITY_ATTRIBUTES) {
    return create_directory(utf8_arg(n));
}
WINBASEAPI BOOL WINAPI RemoveDirectoryA(LPCSTR n) {
    return remove_directory(utf8_arg(n));
}
WINBASEAPI BOOL WINAPI RemoveDirectoryW(LPCWSTR n) {
    return remove_directory(utf8_arg(n));
}
WINBASEAPI DWORD WINAPI GetTempPathA(DWORD n, LPSTR buf) {
    return copy_out(temp_path(), buf, n);
}
WINBASEAPI DWORD WINAPI GetTempPathW(DWORD n, LPWSTR buf) {
    return copy_out(temp_path(), buf, n);
}
// The number is returned only if the name also reached the caller's buffer; either failure gives 0
// with the last error set.
WINBASEAPI UINT WINAPI GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR out) {
    std::string name;
    UINT n = temp_file_name(utf8_arg(path), utf8_arg(prefix), unique, name);
    return n && deliver_temp_name(name, out) ? n : 0;
}
WINBASEAPI UINT WINAPI GetTempFileNameW(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR out) {
    std::string name;
    UINT n = temp_file_name(utf8_arg(path), utf8_arg(prefix), unique, name);
    return n && deliver_temp_name(name, out) ? n : 0;
}
WINBASEAPI DWORD WINAPI GetCurrentDirectoryA(DWORD n, LPSTR buf) {
    return copy_out(current_directory(), buf, n);
}
WINBASEAPI DWORD WINAPI GetCurrentDirectoryW(DWORD n, LPWSTR buf) {
    return copy_out(current_directory(), buf, n);
}
WINBASEAPI BOOL WINAPI SetCurrentDirectoryA(LPCSTR n) {
    return set_current_directory(utf8_arg(n));
}
WINBASEAPI BOOL WINAPI SetCurrentDirectoryW(LPCWSTR n) {
    return set_current_directory(utf8_arg(n));
}
WINBASEAPI DWORD WINAPI GetFullPathNameA(LPCSTR name, DWORD n, LPSTR buf, LPSTR* part) {
    return full_path_name(name, n, buf, part);
}
WINBASEAPI DWORD WINAPI GetFullPathNameW(LPCWSTR name, DWORD n, LPWSTR buf, LPWSTR* part) {
    return full_path_name(name, n, buf, part);
}
