// Files through handles: CreateFile and friends, the old _l* family, and
// CloseHandle for every kernel object.
#include "platform/kernel/file_lock.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/objects.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/strings.h"
#include "platform/kernel/sync.h"

#include <win32/winbase.h>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel::kernel {
namespace {

// What an open handle does to its file, for the share-mode checks; each
// use has the value of the share flag that lets another handle do it.
enum ShareUse : DWORD {
    // These equal the share flags bit for bit, so what one handle does can be tested against what
    // another permits with a plain mask and no translation.
    kUseRead = FILE_SHARE_READ,
    kUseWrite = FILE_SHARE_WRITE,
    kUseDelete = FILE_SHARE_DELETE,
};

// Held through shared_ptr: the table owns one reference and each call in progress owns another.
// Closing a handle while another thread is still reading therefore leaves the descriptor open
// until that read returns.
struct File {
    int fd = -1;
    bool can_read = false;
    bool can_write = false;
    bool delete_on_close = false;
    // The resolved path at open time, needed again by delete-on-close and by the creation-time
    // lookup in GetFileTime. It stays empty for devices.
    std::string native;
    // The file it is open on (none for devices), what this handle does to
    // it and what it lets other handles do.
    dev_t dev = 0;
    // Device and inode together identify the file, so two opens through different names, such as
    // hard links or a symlink and its target, still meet in the share check.
    ino_t ino = 0;
    // While this is false, share_allows passes over the handle, because dev and ino then hold no
    // real identity.
    bool on_file = false;
    // A mask of ShareUse bits; zero means the handle neither restricts others nor is restricted by
    // them.
    DWORD uses = 0;
    DWORD share = 0;
    FileLocks locks;

    // Runs when the last reference goes, which may be at the end of a transfer on another thread
    // and not in CloseHandle itself. The descriptor is closed first, then the name is removed if
    // the handle asked for that.
    ~File() {
        if (fd >= 0)
            ::close(fd);
        if (delete_on_close)
            ::unlink(native.c_str());
    }
};

// The mutex guards the table and the share check made over it, not the File objects: once file_of
// has handed one out, its descriptor is used without this lock.
struct FileTable {
    std::mutex mutex;
    HandleTable<File> table{HandleKind::File};
};

// Allocated on first use and never freed, so file calls made from static destructors at exit still
// find a live table.
FileTable& files() {
    static auto* t = new FileTable;
    return *t;
}

// Looks the handle up under the lock and returns a counted reference, so the lock is released
// before any I/O starts and a slow read doesn't hold up other handles. A null result has already
// set ERROR_INVALID_HANDLE, so callers just return their own failure value.
std::shared_ptr<File> file_of(HANDLE h) {
    FileTable& t = files();
    std::lock_guard lock(t.mutex);
    auto f = t.table.share(to_value(h));
    if (!f)
        SetLastError(ERROR_INVALID_HANDLE);
    return f;
}

// Called with the table locked.
HANDLE enter(FileTable& t, std::shared_ptr<File> f) {
    // A zero value means the table took no entry; it is turned into INVALID_HANDLE_VALUE here, the
    // failure value CreateFile callers test for.
    HandleValue v = t.table.add(std::move(f));
    if (!v) {
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return INVALID_HANDLE_VALUE;
    }
    return to_handle<HANDLE>(v);
}

// Whether a new handle that `uses` the file and shares `share` can join the
// handles of this process already open on it: each side must allow what
// the other does. A handle that neither reads, writes nor deletes takes no
// part. Called with the table locked.
bool share_allows(const FileTable& t, const struct stat& st, DWORD uses, DWORD share) {
    if (!uses)
        return true;
    bool allowed = true;
    // The walk has no early exit, so the result starts as true and a conflict can only turn it
    // false; later handles can't restore it.
    t.table.for_each([&](HandleValue, const File& f) {
        if (!f.on_file || !f.uses || f.dev != st.st_dev || f.ino != st.st_ino)
            return;
        // With an open handle that reads and shares only reading (share 1), a new open for writing
        // has uses 2, and 2 & ~1 leaves 2, so it is refused. The second half is the mirror image:
        // the old handle's use must be in the new one's share mask.
        if ((uses & ~f.share) || (f.uses & ~share))
            allowed = false;
    });
    return allowed;
}

// Directories never count as read-only here, whatever their mode bits say.
bool read_only_mode(const struct stat& st) {
    return !S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR);
}

// GENERIC_ALL is in both masks, so it alone grants reading and writing.
constexpr DWORD kReadAccess = GENERIC_READ | GENERIC_ALL | FILE_READ_DATA;
constexpr DWORD kWriteAccess = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA;

// Turns the requested access into ShareUse bits. Execute access counts as reading for the share
// check, although kReadAccess leaves it out and so it doesn't make the handle readable.
// Delete-on-close counts as deleting even when DELETE wasn't requested.
DWORD share_uses(DWORD access, DWORD flags) {
    DWORD uses = 0;
    if (access & (kReadAccess | GENERIC_EXECUTE))
        uses |= kUseRead;
    if (access & kWriteAccess)
        uses |= kUseWrite;
    if ((access & (DELETE | GENERIC_ALL)) || (flags & FILE_FLAG_DELETE_ON_CLOSE))
        uses |= kUseDelete;
    return uses;
}

// NUL discards what is written and reads empty; CON reads the standard
// input and writes the standard output.
HANDLE open_device(Device device, bool want_write) {
    // The console gets a duplicate of the standard descriptor, so closing the handle leaves the
    // process's own standard input or output open.
    int fd = device == Device::Nul ? ::open("/dev/null", O_RDWR | O_CLOEXEC)
                                   : ::fcntl(want_write ? 1 : 0, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto f = std::make_shared<File>();
    f->fd = fd;
    // Both directions are enabled whatever access was requested. on_file and uses keep their
    // defaults, which leaves devices out of share checking.
    f->can_read = true;
    f->can_write = true;
    FileTable& t = files();
    std::lock_guard lock(t.mutex);
    HANDLE h = enter(t, std::move(f));
    // On failure enter has already set the error, which must not be overwritten with success.
    if (h != INVALID_HANDLE_VALUE)
        SetLastError(ERROR_SUCCESS);
    return h;
}

HANDLE open_file(const std::string& path, DWORD access, DWORD share, DWORD disposition,
                 DWORD flags) {
    // The range test relies on the five dispositions being consecutive, from CREATE_NEW (1) to
    // TRUNCATE_EXISTING (5). An empty path decides the error code even if the disposition is bad
    // too.
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING || path.empty()) {
        SetLastError(path.empty() ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    bool want_read = access & kReadAccess;
    bool want_write = access & kWriteAccess;
    if (disposition == TRUNCATE_EXISTING && !want_write) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Devices are dealt with before the error check and before the table is locked. The second
    // point matters: open_device locks the same non-recursive mutex, so calling it further down
    // would deadlock.
    ResolvedPath r = resolve_path(path);
    if (r.device == Device::Nul || r.device == Device::Console)
        return open_device(r.device, want_write);
    if (r.error) {
        SetLastError(r.error);
        return INVALID_HANDLE_VALUE;
    }
    // Held from the look at the file to its entry in the table, so no other
    // open of this process slips between the share check and the handle.
    FileTable& t = files();
    std::lock_guard lock(t.mutex);
    struct stat st;
    // st is filled only when this comes out true, so each later use of st has to test existed
    // first.
    bool existed = r.exists && ::stat(r.native.c_str(), &st) == 0;
    const DWORD uses = share_uses(access, flags);
    // Checked ahead of the disposition, so CREATE_NEW on a file that is open with a conflicting
    // share mode reports a sharing violation and not ERROR_FILE_EXISTS.
    if (existed && !share_allows(t, st, uses, share)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    if (existed && disposition == CREATE_NEW) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
    }
    if (!existed && (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING)) {
        SetLastError(error_from_errno(ENOENT, r.native));
        return INVALID_HANDLE_VALUE;
    }
    bool dir = existed && S_ISDIR(st.st_mode);
    // A directory can be opened only with FILE_FLAG_BACKUP_SEMANTICS, and never for writing.
    if (dir && (!(flags & FILE_FLAG_BACKUP_SEMANTICS) || want_write)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // The read-only attribute is the owner's write bit; it holds even for a
    // process that could write regardless.
    bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    // Emptying a file counts as changing it, so CREATE_ALWAYS on a read-only file fails even when
    // no write access was requested.
    if (existed && read_only_mode(st) && (want_write || truncates)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    int oflags = O_CLOEXEC;
    if (want_read && want_write)
        oflags |= O_RDWR;
    else if (want_write)
        oflags |= O_WRONLY;
    else
        oflags |= O_RDONLY;
    // Append mode is used only when FILE_APPEND_DATA is the sole write right. Combined with
    // FILE_WRITE_DATA or a generic write right, the handle writes at its file pointer instead.
    if ((access & FILE_APPEND_DATA) && !(access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA)))
        oflags |= O_APPEND;
    // O_EXCL makes the creation atomic: if another process creates the file after the stat above,
    // open fails with EEXIST, which is reported as ERROR_FILE_EXISTS below.
    switch (disposition) {
    case CREATE_NEW:
        oflags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        oflags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_ALWAYS:
        oflags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        oflags |= O_TRUNC;
        break;
    default:
        break;
    }
    // O_TRUNC with a read-only open is undefined; CREATE_ALWAYS without
    // write access still empties the file, through a second descriptor.
    bool truncate_separately = truncates && !want_write;
    if (truncate_separately)
        oflags &= ~O_TRUNC;
    // The mode takes effect only if this open creates the file. A new file made with 0444 can
    // still be written through this descriptor, because permissions are checked at open; later
    // opens for writing meet the read-only check above.
    mode_t mode = (flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    int fd = ::open(r.native.c_str(), oflags, mode);
    if (fd < 0) {
        int err = errno;
        SetLastError(err == EEXIST ? ERROR_FILE_EXISTS : error_from_errno(err, r.native));
        return INVALID_HANDLE_VALUE;
    }
    // Done only after the open succeeded, so an open that fails leaves the contents alone.
    if (truncate_separately && ::truncate(r.native.c_str(), 0) != 0) {
        // Saved before close, which may change errno itself.
        int err = errno;
        ::close(fd);
        SetLastError(error_from_errno(err, r.native));
        return INVALID_HANDLE_VALUE;
    }
    auto f = std::make_shared<File>();
    f->fd = fd;
    f->can_read = want_read;
    f->can_write = want_write;
    f->delete_on_close = (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0;
    f->native = r.native;
    struct stat opened;
    // The identity comes from the open descriptor and not from the earlier stat, which has nothing
    // to offer for a file just created and could describe another file if the path was replaced in
    // between.
    if (::fstat(fd, &opened) == 0) {
        f->on_file = true;
        f->dev = opened.st_dev;
        f->ino = opened.st_ino;
    }
    f->uses = uses;
    // Bits other than the three share flags are dropped.
    f->share = share & (FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    HANDLE h = enter(t, std::move(f));
    if (h == INVALID_HANDLE_VALUE)
        return h;
    // A success that still sets a last error: OPEN_ALWAYS on an existing file returns a valid
    // handle with ERROR_ALREADY_EXISTS, while OPEN_EXISTING on the same file leaves ERROR_SUCCESS.
    bool reports_existing = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    SetLastError(existed && reports_existing ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

// Repeats short reads until n bytes have arrived or the file ends. done is kept up to date
// throughout, so after a failure it still tells how much was read. With an OVERLAPPED the read is
// positioned and the file pointer doesn't move; OffsetHigh 1 and Offset 16 start at byte
// 4294967312.
bool read_all(int fd, void* buf, DWORD n, DWORD& done, const OVERLAPPED* ov) {
    done = 0;
    auto* p = static_cast<char*>(buf);
    off_t offset = 0;
    if (ov)
        offset =
            static_cast<off_t>((static_cast<std::uint64_t>(ov->OffsetHigh) << 32) | ov->Offset);
    while (done < n) {
        ssize_t got =
            ov ? ::pread(fd, p + done, n - done, offset + done) : ::read(fd, p + done, n - done);
        if (got < 0) {
            // A signal interrupted the call before it moved anything; trying again continues from
            // the current done.
            if (errno == EINTR)
                continue;
            SetLastError(error_from_errno(errno));
            return false;
        }
        // End of file is a success with a short count, possibly zero.
        if (got == 0)
            break;
        done += static_cast<DWORD>(got);
    }
    return true;
}

// The counterpart of read_all: partial writes are continued from where they stopped, and on
// failure done holds the bytes already written.
bool write_all(int fd, const void* buf, DWORD n, DWORD& done, const OVERLAPPED* ov) {
    done = 0;
    auto* p = static_cast<const char*>(buf);
    off_t offset = 0;
    if (ov)
        offset =
            static_cast<off_t>((static_cast<std::uint64_t>(ov->OffsetHigh) << 32) | ov->Offset);
    while (done < n) {
        ssize_t put =
            ov ? ::pwrite(fd, p + done, n - done, offset + done) : ::write(fd, p + done, n - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            SetLastError(error_from_errno(errno));
            return false;
        }
        done += static_cast<DWORD>(put);
    }
    return true;
}

// ReadFile and WriteFile: the same checks around a different transfer.
template <class Buffer, class Transfer>
BOOL transfer_file(HANDLE h, Buffer buf, DWORD n, LPDWORD done_out, const OVERLAPPED* ov,
                   bool File::*allowed, Transfer move_bytes) {
    // Cleared before any check, so a call rejected below reports zero bytes and not whatever the
    // caller's variable held.
    if (done_out)
        *done_out = 0;
    auto f = file_of(h);
    if (!f)
        return FALSE;
    // `allowed` points to the member can_read or can_write, chosen by the caller, which lets one
    // body serve both directions.
    if (!((*f).*allowed)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A null buffer is accepted for a zero-byte transfer.
    if (!buf && n) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    DWORD done;
    bool ok = move_bytes(f->fd, buf, n, done, ov);
    // Stored even when the transfer failed, so the caller sees a partial count.
    if (done_out)
        *done_out = done;
    return ok ? TRUE : FALSE;
}

// Moves the file pointer; answers the new position or -1 with the last
// error set. A position past `largest` fails with ERROR_INVALID_PARAMETER
// and leaves the pointer where it was.
LONGLONG seek(HANDLE h, LONGLONG distance, DWORD method,
              LONGLONG largest = std::numeric_limits<LONGLONG>::max()) {
    auto f = file_of(h);
    if (!f)
        return -1;
    int whence;
    switch (method) {
    case FILE_BEGIN:
        whence = SEEK_SET;
        break;
    case FILE_CURRENT:
        whence = SEEK_CUR;
        break;
    case FILE_END:
        whence = SEEK_END;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // The target is worked out here and not left to lseek's own whence, so that a negative or too
    // large position is refused before the pointer moves.
    off_t base = 0;
    if (whence == SEEK_CUR)
        base = ::lseek(f->fd, 0, SEEK_CUR);
    if (whence == SEEK_END) {
        struct stat st;
        base = ::fstat(f->fd, &st) == 0 ? st.st_size : 0;
    }
    LONGLONG target;
    // From base 100, a distance of -101 gives -1 and is caught by the next test; this one catches
    // sums that don't fit in 64 bits, such as the largest LONGLONG plus 1.
    if (__builtin_add_overflow(static_cast<LONGLONG>(base), distance, &target)) {
        SetLastError(distance < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return -1;
    }
    if (target > largest) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    off_t pos = ::lseek(f->fd, static_cast<off_t>(target), SEEK_SET);
    if (pos < 0) {
        SetLastError(error_from_errno(errno));
        return -1;
    }
    return pos;
}

// Converts Unix time to FILETIME, which counts 100 ns units from 1601; the constant is the
// distance to 1970 in those units. One second and 500 ns become 10000000 + 5 + 116444736000000000
// = 116444736010000005. A null `out` is skipped, so callers can pass on optional pointers
// unchecked.
void to_filetime(const struct timespec& ts, FILETIME* out) {
    if (!out)
        return;
    std::uint64_t v = static_cast<std::uint64_t>(ts.tv_sec) * 10000000ULL + ts.tv_nsec / 100 +
                      116444736000000000ULL;
    out->dwLowDateTime = static_cast<DWORD>(v);
    out->dwHighDateTime = static_cast<DWORD>(v >> 32);
}

} // namespace

// Deletes a file unless a handle of this process is open on it without FILE_SHARE_DELETE. The
// table stays locked from the check to the unlink, so no open can join in between. If stat fails,
// the unlink is still tried and supplies the error.
bool unlink_shared(const std::string& native) {
    FileTable& t = files();
    std::lock_guard lock(t.mutex);
    struct stat st;
    // As a handle opened for deleting that shares everything.
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    if (::stat(native.c_str(), &st) == 0 && !share_allows(t, st, kUseDelete, kShareAll)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return false;
    }
    if (::unlink(native.c_str()) != 0) {
        SetLastError(error_from_errno(errno, native));
        return false;
    }
    return true;
}

// Looks the times up by path. If that fails, the outputs are left untouched and no error is set;
// GetFileTime depends on this for its fallback.
void file_times(const std::string& native, FILETIME* created, FILETIME* accessed,
                FILETIME* written) {
    struct statx sx;
    if (::statx(AT_FDCWD, native.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return;
    auto conv = [](const struct statx_timestamp& t) {
        return timespec{static_cast<time_t>(t.tv_sec), static_cast<long>(t.tv_nsec)};
    };
    // Not every file system records a creation time; without one the last write time stands in.
    to_filetime(conv((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime), created);
    to_filetime(conv(sx.stx_atime), accessed);
    to_filetime(conv(sx.stx_mtime), written);
}

} // namespace kestrel::kernel

using namespace kestrel::kernel;

// Both variants bring the name to UTF-8 and share open_file. The security attributes and the
// template handle have no effect.
WINBASEAPI HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition,
                                     DWORD dwFlagsAndAttributes, HANDLE) {
    return open_file(utf8_arg(lpFileName), dwDesiredAccess, dwShareMode, dwCreationDisposition,
                     dwFlagsAndAttributes);
}

WINBASEAPI HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition,
                                     DWORD dwFlagsAndAttributes, HANDLE) {
    return open_file(utf8_arg(lpFileName), dwDesiredAccess, dwShareMode, dwCreationDisposition,
                     dwFlagsAndAttributes);
}

// The OVERLAPPED, if given, supplies only the offset: the transfer is finished when the call
// returns, and its event isn't signalled.
WINBASEAPI BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                                LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) {
    return transfer_file(hFile, lpBuffer, nNumberOfBytesToRead, lpNumberOfBytesRead, lpOverlapped,
                         &File::can_read, read_all);
}

WINBASEAPI BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                 LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
    return transfer_file(hFile, lpBuffer, nNumberOfBytesToWrite, lpNumberOfBytesWritten,
                         lpOverlapped, &File::can_write, write_all);
}

WINBASEAPI DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove,
                                       LONG* lpDistanceToMoveHigh, DWORD dwMoveMethod) {
    // Without a high part the low part is a signed distance, so -1 moves back one byte. With one,
    // the two are halves of a 64-bit number and the low half must not be sign-extended: low -1
    // with high 0 means 4294967295.
    LONGLONG distance = lDistanceToMove;
    if (lpDistanceToMoveHigh)
        distance = static_cast<LONGLONG>(
            (static_cast<ULONGLONG>(static_cast<DWORD>(*lpDistanceToMoveHigh)) << 32) |
            static_cast<DWORD>(lDistanceToMove));
    // Without a high part the answer has no room for a position past 4 GiB.
    LONGLONG largest = lpDistanceToMoveHigh ? std::numeric_limits<LONGLONG>::max() : 0xFFFFFFFFLL;
    LONGLONG pos = seek(hFile, distance, dwMoveMethod, largest);
    if (pos < 0)
        return INVALID_SET_FILE_POINTER;
    // Written only on success, so a failed call keeps the caller's high part.
    if (lpDistanceToMoveHigh)
        *lpDistanceToMoveHigh = static_cast<LONG>(pos >> 32);
    SetLastError(NO_ERROR); // tells a position of 0xFFFFFFFF from a failure
    return static_cast<DWORD>(pos);
}

WINBASEAPI BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove,
                                        LARGE_INTEGER* lpNewFilePointer, DWORD dwMoveMethod) {
    LONGLONG pos = seek(hFile, liDistanceToMove.QuadPart, dwMoveMethod);
    if (pos < 0)
        return FALSE;
    if (lpNewFilePointer)
        lpNewFilePointer->QuadPart = pos;
    return TRUE;
}

WINBASEAPI BOOL WINAPI SetEndOfFile(HANDLE hFile) {
    auto f = file_of(hFile);
    if (!f)
        return FALSE;
    if (!f->can_write) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The file pointer becomes the new size: with 100 bytes and the pointer at 40 the file is cut
    // to 40, and with the pointer at 150 it grows to 150 with zeros in the gap.
    off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
    if (pos < 0 || ::ftruncate(f->fd, pos) != 0) {
        SetLastError(error_from_errno(errno));
        return FALSE;
    }
    return TRUE;
}

WINBASEAPI BOOL WINAPI GetFileSizeEx(HANDLE hFile, LARGE_INTEGER* lpFileSize) {
    auto f = file_of(hFile);
    if (!f)
        return FALSE;
    struct stat st;
    if (::fstat(f->fd, &st) != 0) {
        SetLastError(error_from_errno(errno));
        return FALSE;
    }
    if (lpFileSize)
        lpFileSize->QuadPart = st.st_size;
    return TRUE;
}

WINBASEAPI DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(hFile, &size))
        return INVALID_FILE_SIZE;
    // A size of 4294967301 is returned as high 1 and low 5.
    if (lpFileSizeHigh)
        *lpFileSizeHigh = static_cast<DWORD>(static_cast<ULONGLONG>(size.QuadPart) >> 32);
    // A size whose low half is 0xFFFFFFFF looks just like INVALID_FILE_SIZE; the cleared last
    // error tells the two apart.
    SetLastError(NO_ERROR);
    return static_cast<DWORD>(size.QuadPart);
}

WINBASEAPI BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
    auto f = file_of(hFile);
    if (!f)
        return FALSE;
    // Flushing needs write access, as in SetEndOfFile; a read-only handle is refused before fsync.
    if (!f->can_write) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::fsync(f->fd) != 0) {
        SetLastError(error_from_errno(errno));
        return FALSE;
    }
    return TRUE;
}

namespace {

// The high half is widened before the shift, which would otherwise be out of range for a 32-bit
// value. join64(5, 1) is 4294967301.
std::uint64_t join64(DWORD low, DWORD high) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

// The lock calls' common checks: a file handle and the OVERLAPPED that
// carries the range's offset.
template <class Op>
BOOL with_locks(HANDLE hFile, const OVERLAPPED* ov, Op op) {
    auto f = file_of(hFile);
    if (!f)
        return FALSE;
    if (!ov) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The operation returns an error code and leaves the last error to this function. f holds a
    // reference for the whole call and the table isn't locked, so a lock that waits doesn't block
    // calls on other handles.
    DWORD err = op(*f, join64(ov->Offset, ov->OffsetHigh));
    if (err == ERROR_SUCCESS)
        return TRUE;
    SetLastError(err);
    return FALSE;
}

} // namespace

WINBASEAPI BOOL WINAPI LockFileEx(HANDLE hFile, DWORD dwFlags, DWORD, DWORD nNumberOfBytesToLockLow,
                                  DWORD nNumberOfBytesToLockHigh, LPOVERLAPPED lpOverlapped) {
    // The flag is inverted on the way: waiting is the default, and LOCKFILE_FAIL_IMMEDIATELY turns
    // it off.
    return with_locks(hFile, lpOverlapped, [&](File& f, std::uint64_t offset) {
        return f.locks.lock(f.fd, offset, join64(nNumberOfBytesToLockLow, nNumberOfBytesToLockHigh),
                            dwFlags & LOCKFILE_EXCLUSIVE_LOCK,
                            !(dwFlags & LOCKFILE_FAIL_IMMEDIATELY));
    });
}

WINBASEAPI BOOL WINAPI UnlockFileEx(HANDLE hFile, DWORD, DWORD nNumberOfBytesToUnlockLow,
                                    DWORD nNumberOfBytesToUnlockHigh, LPOVERLAPPED lpOverlapped) {
    return with_locks(hFile, lpOverlapped, [&](File& f, std::uint64_t offset) {
        return f.locks.unlock(f.fd, offset,
                              join64(nNumberOfBytesToUnlockLow, nNumberOfBytesToUnlockHigh));
    });
}

WINBASEAPI BOOL WINAPI LockFile(HANDLE hFile, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh,
                                DWORD nNumberOfBytesToLockLow, DWORD nNumberOfBytesToLockHigh) {
    // LockFile has no OVERLAPPED of its own, so a local one carries the offset; with_locks reads
    // it before returning and keeps no pointer to it. The lock is exclusive and doesn't wait.
    OVERLAPPED ov{};
    ov.Offset = dwFileOffsetLow;
    ov.OffsetHigh = dwFileOffsetHigh;
    return LockFileEx(hFile, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                      nNumberOfBytesToLockLow, nNumberOfBytesToLockHigh, &ov);
}

WINBASEAPI BOOL WINAPI UnlockFile(HANDLE hFile, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh,
                                  DWORD nNumberOfBytesToUnlockLow,
                                  DWORD nNumberOfBytesToUnlockHigh) {
    OVERLAPPED ov{};
    ov.Offset = dwFileOffsetLow;
    ov.OffsetHigh = dwFileOffsetHigh;
    return UnlockFileEx(hFile, 0, nNumberOfBytesToUnlockLow, nNumberOfBytesToUnlockHigh, &ov);
}

WINBASEAPI BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime,
                                   LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime) {
    auto f = file_of(hFile);
    if (!f)
        return FALSE;
    struct stat st;
    if (::fstat(f->fd, &st) != 0) {
        SetLastError(error_from_errno(errno));
        return FALSE;
    }
    // The order matters: the write time goes in first, and file_times then replaces it if the path
    // can still be looked up. For a file deleted or renamed since it was opened, or a device with
    // no path, the write time stays.
    to_filetime(st.st_mtim, lpCreationTime);
    file_times(f->native, lpCreationTime, nullptr, nullptr);
    to_filetime(st.st_atim, lpLastAccessTime);
    to_filetime(st.st_mtim, lpLastWriteTime);
    return TRUE;
}

WINBASEAPI BOOL WINAPI CloseHandle(HANDLE hObject) {
    HandleValue v = to_value(hObject);
    // The kind is read from the handle value itself and selects the table that is asked to remove
    // it.
    switch (handle_kind(v)) {
    case HandleKind::File: {
        // Declared outside the locked block so that the last reference is dropped after the mutex
        // is released; the close and a possible unlink in ~File then don't hold up other file
        // calls.
        std::shared_ptr<File> f;
        {
            FileTable& t = files();
            std::lock_guard lock(t.mutex);
            f = t.table.remove(v);
        }
        if (f)
            return TRUE;
        break;
    }
    case HandleKind::Find:
        if (close_find_handle(v))
            return TRUE;
        break;
    case HandleKind::Event:
        if (close_waitable(v))
            return TRUE;
        break;
    default:
        break;
    }
    // Reached for an unknown kind and for a handle its table no longer holds, such as one closed
    // twice.
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

// --- the _l* family: HFILE is the handle value itself --------------------

namespace {

// Zero and negative values, HFILE_ERROR (-1) among them, become a null handle and aren't widened
// into a handle value.
HANDLE from_hfile(HFILE h) {
    return h > 0 ? to_handle<HANDLE>(static_cast<HandleValue>(h)) : nullptr;
}

// Relies on handle values fitting in a positive int, since from_hfile must be able to turn the
// result back into the same handle.
HFILE to_hfile(HANDLE h) {
    if (h == INVALID_HANDLE_VALUE)
        return HFILE_ERROR;
    return static_cast<HFILE>(to_value(h));
}

} // namespace

WINBASEAPI HFILE WINAPI _lopen(LPCSTR lpPathName, int iReadWrite) {
    DWORD access = GENERIC_READ;
    // Only the two access bits are looked at; the sharing bits above them are masked off, and the
    // file is opened sharing both reading and writing.
    switch (iReadWrite & 3) {
    case OF_WRITE:
        access = GENERIC_WRITE;
        break;
    case OF_READWRITE:
        access = GENERIC_READ | GENERIC_WRITE;
        break;
    default:
        break;
    }
    return to_hfile(CreateFileA(lpPathName, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

WINBASEAPI HFILE WINAPI _lcreat(LPCSTR lpPathName, int iAttribute) {
    // Bit 0 asks for a read-only file. The handle returned can still write to a file created this
    // way, since the attribute only restricts later opens.
    DWORD attrs = (iAttribute & 1) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
    return to_hfile(CreateFileA(lpPathName, GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, attrs,
                                nullptr));
}

WINBASEAPI UINT WINAPI _lread(HFILE hFile, LPVOID lpBuffer, UINT uBytes) {
    DWORD done = 0;
    // A failure is HFILE_ERROR as an unsigned value, 0xFFFFFFFF; reaching the end of the file is
    // no failure and gives a short count or 0.
    if (!ReadFile(from_hfile(hFile), lpBuffer, uBytes, &done, nullptr))
        return static_cast<UINT>(HFILE_ERROR);
    return done;
}

WINBASEAPI UINT WINAPI _lwrite(HFILE hFile, LPCSTR lpBuffer, UINT uBytes) {
    DWORD done = 0;
    if (!WriteFile(from_hfile(hFile), lpBuffer, uBytes, &done, nullptr))
        return static_cast<UINT>(HFILE_ERROR);
    return done;
}

WINBASEAPI LONG WINAPI _llseek(HFILE hFile, LONG lOffset, int iOrigin) {
    // The origin is passed through as the move method, so 0, 1 and 2 mean start, current position
    // and end, and seek rejects other values.
    LONGLONG pos = seek(from_hfile(hFile), lOffset, static_cast<DWORD>(iOrigin));
    if (pos < 0 || pos > 0x7FFFFFFF)
        return HFILE_ERROR;
    return static_cast<LONG>(pos);
}

WINBASEAPI HFILE WINAPI _lclose(HFILE hFile) {
    return CloseHandle(from_hfile(hFile)) ? 0 : HFILE_ERROR;
}

WINBASEAPI LONG WINAPI _hread(HFILE hFile, LPVOID lpBuffer, LONG lBytes) {
    // Without this check the cast to DWORD would turn -1 into a request for 4294967295 bytes. It
    // also ensures that the count read, never more than lBytes, fits the signed result.
    if (lBytes < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    DWORD done = 0;
    if (!ReadFile(from_hfile(hFile), lpBuffer, static_cast<DWORD>(lBytes), &done, nullptr))
        return HFILE_ERROR;
    return static_cast<LONG>(done);
}

WINBASEAPI LONG WINAPI _hwrite(HFILE hFile, LPCSTR lpBuffer, LONG lBytes) {
    // The same guard as in _hread, here keeping a negative length from making the write run far
    // past the buffer.
    if (lBytes < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    DWORD done = 0;
    if (!WriteFile(from_hfile(hFile), lpBuffer, static_cast<DWORD>(lBytes), &done, nullptr))
        return HFILE_ERROR;
    return static_cast<LONG>(done);
}
