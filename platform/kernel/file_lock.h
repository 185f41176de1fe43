// Byte-range locks of one file handle, as LockFileEx keeps them: per handle,
// seen by every other handle and process, never merged or split.
#pragma once

#include <win32/windef.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace kestrel::kernel {

// The ranges one handle holds, over the open file description's locks
// (F_OFD_*), so two handles of one process exclude each other as two
// processes do. Win32 rules for the handle's own ranges: an exclusive range
// may overlap nothing already held, a shared one may overlap anything it
// holds, and an unlock names exactly one range that was locked.
class FileLocks {
public:
    // ERROR_SUCCESS or the Win32 code of the failure. `wait` blocks until
    // another holder lets go instead of failing with ERROR_LOCK_VIOLATION.
    DWORD lock(int fd, std::uint64_t offset, std::uint64_t length, bool exclusive, bool wait);
    DWORD unlock(int fd, std::uint64_t offset, std::uint64_t length);

private:
    struct Range {
        std::uint64_t offset = 0;
        std::uint64_t end = 0; // one past the last byte
        bool exclusive = false;
    };
    // Gives every byte of [offset, end) the strongest lock the held ranges
    // ask for there (none, shared or exclusive).
    DWORD apply(int fd, std::uint64_t offset, std::uint64_t end, bool wait);

    std::mutex mutex_;
    std::vector<Range> held_;
};

} // namespace kestrel::kernel
