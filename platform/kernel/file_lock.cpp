// Byte-range locks of a file handle over open-file-description locks.
#include "platform/kernel/file_lock.h"

#include "platform/kernel/paths.h"

#include <win32/winerror.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>

namespace kestrel::kernel {
namespace {

// Win32 ranges reach 2^64; the descriptor's stop at the largest off_t.
constexpr std::uint64_t kLimit = std::uint64_t(std::numeric_limits<off_t>::max());

// Compares the length with the room left below kLimit, so the sum cannot wrap: offset 100 with
// length 50 ends at 150, with length 2^64-1 at kLimit.
std::uint64_t range_end(std::uint64_t offset, std::uint64_t length) {
    return length > kLimit - std::min(offset, kLimit) ? kLimit : offset + length;
}

DWORD set_lock(int fd, short type, std::uint64_t offset, std::uint64_t end, bool wait) {
    // An empty range must not reach fcntl, where l_len 0 means everything up to the end of the
    // file.
    if (offset >= end)
        return ERROR_SUCCESS;
    // The braces also zero l_pid, which the F_OFD commands require.
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(end - offset);
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0)
            return ERROR_SUCCESS;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EACCES)
            return ERROR_LOCK_VIOLATION;
        if (errno == EBADF)
            return ERROR_ACCESS_DENIED; // an exclusive lock needs write access here
        return error_from_errno(errno);
    }
}

} // namespace

DWORD FileLocks::apply(int fd, std::uint64_t offset, std::uint64_t end, bool wait) {
    // Cuts the span at each held boundary inside it, so no piece is only partly covered by a held
    // range. With an exclusive 0-50 held and a shared 20-80 just added, the cuts are 20, 50 and
    // 80: 20-50 stays a write lock and 50-80 becomes a read lock.
    std::vector<std::uint64_t> cuts{offset, end};
    for (const Range& r : held_) {
        if (r.offset > offset && r.offset < end)
            cuts.push_back(r.offset);
        if (r.end > offset && r.end < end)
            cuts.push_back(r.end);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        short type = F_UNLCK;
        for (const Range& r : held_) {
            if (r.offset <= cuts[i] && r.end >= cuts[i + 1])
                type = r.exclusive ? F_WRLCK : (type == F_WRLCK ? F_WRLCK : F_RDLCK);
        }
        if (DWORD err = set_lock(fd, type, cuts[i], cuts[i + 1], wait))
            return err;
    }
    return ERROR_SUCCESS;
}

DWORD FileLocks::lock(int fd, std::uint64_t offset, std::uint64_t length, bool exclusive,
                      bool wait) {
    std::lock_guard guard(mutex_);
    const Range wanted{std::min(offset, kLimit), range_end(offset, length), exclusive};
    // The kernel cannot report this clash: locks on one open file description replace each other
    // instead of conflicting.
    if (exclusive && length > 0) {
        for (const Range& r : held_) {
            if (r.offset < wanted.end && wanted.offset < r.end)
                return ERROR_LOCK_VIOLATION;
        }
    }
    // Recorded before the call because apply works out the lock types from held_.
    held_.push_back(wanted);
    if (DWORD err = apply(fd, wanted.offset, wanted.end, wait)) {
        // Back to what was held before: only downgrades, which cannot fail.
        held_.pop_back();
        apply(fd, wanted.offset, wanted.end, false);
        return err;
    }
    return ERROR_SUCCESS;
}

DWORD FileLocks::unlock(int fd, std::uint64_t offset, std::uint64_t length) {
    std::lock_guard guard(mutex_);
    const std::uint64_t start = std::min(offset, kLimit);
    const std::uint64_t end = range_end(offset, length);
    // Takes the oldest exact match, so a range locked twice needs two unlocks.
    auto it = std::find_if(held_.begin(), held_.end(),
                           [&](const Range& r) { return r.offset == start && r.end == end; });
    if (it == held_.end())
        return ERROR_NOT_LOCKED;
    held_.erase(it);
    // Recomputes instead of plainly unlocking, since other held ranges may still cover some of
    // these bytes.
    return apply(fd, start, end, false);
}

} // namespace kestrel::kernel
