// Table storage in files and in memory images.
#include "runtime/lib/dbf_storage.h"

#include "platform/kernel/atomic_file.h"
#include "platform/kernel/paths.h"
#include "runtime/lib/text.h"
#include <win32/winbase.h>
#include <win32/winerror.h>

#include <algorithm>
#include <map>
#include <vector>

namespace kestrel::rt::dbf {
namespace {

// A table file behind a Win32 handle, which this object owns and closes once. Each transfer and
// lock carries its own offset in an OVERLAPPED, so no call depends on a file position that an
// earlier one left behind.
class FileStorage final : public Storage {
public:
    FileStorage(HANDLE h, std::string name) : Storage(std::move(name)), h_(h) {}
    ~FileStorage() override { CloseHandle(h_); }

    // A failed size query also answers 0, so a caller cannot tell it from an empty file.
    std::uint64_t size() const override {
        LARGE_INTEGER s{};
        return GetFileSizeEx(h_, &s) ? std::uint64_t(s.QuadPart) : 0;
    }
    bool read(std::uint64_t offset, void* buffer, std::size_t size) const override {
        OVERLAPPED ov = at(offset);
        DWORD done = 0;
        // ReadFile can succeed with fewer bytes than asked near the end of a file, hence the count
        // test. `done` is compared with the uncut size, so a size that DWORD cannot hold also
        // comes out false.
        return ReadFile(h_, buffer, DWORD(size), &done, &ov) && done == size;
    }
    bool write(std::uint64_t offset, std::string_view bytes) override {
        OVERLAPPED ov = at(offset);
        DWORD done = 0;
        return WriteFile(h_, bytes.data(), DWORD(bytes.size()), &done, &ov) && done == bytes.size();
    }
    bool lock(std::uint64_t offset, std::uint64_t length, bool exclusive, bool wait) override {
        OVERLAPPED ov = at(offset);
        const DWORD flags =
            (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
        // The start of the range travels in `ov`, its length as two 32-bit halves. Without
        // LOCKFILE_FAIL_IMMEDIATELY the call blocks until the range is free.
        return LockFileEx(h_, flags, 0, DWORD(length), DWORD(length >> 32), &ov);
    }
    void unlock(std::uint64_t offset, std::uint64_t length) override {
        OVERLAPPED ov = at(offset);
        // Windows releases a range only with the same offset and length it was locked with, so
        // callers must pass that pair unchanged.
        UnlockFileEx(h_, 0, DWORD(length), DWORD(length >> 32), &ov);
    }
    void flush() override { FlushFileBuffers(h_); }

private:
    // Splits a 64-bit offset into the two halves Win32 wants: 0x100000010 becomes Offset 0x10 and
    // OffsetHigh 1.
    static OVERLAPPED at(std::uint64_t offset) {
        OVERLAPPED ov{};
        ov.Offset = DWORD(offset);
        ov.OffsetHigh = DWORD(offset >> 32);
        return ov;
    }

    HANDLE h_;
};

// An in-memory table or memo: its bytes and the ranges its open areas hold.
struct Image {
    struct Range {
        // The address of the MemoryStorage that took the lock, used only for comparison.
        const void* owner = nullptr;
        std::uint64_t offset = 0;
        // One past the last locked byte: a lock of 1 byte at 100 is held as 100 to 101.
        std::uint64_t end = 0;
        bool exclusive = false;
    };
    std::string bytes;
    std::vector<Range> locks;
};

// Images by upper-case name; they last until replaced or the process ends,
// as files last on disk.
std::map<std::string, std::shared_ptr<Image>>& images() {
    static std::map<std::string, std::shared_ptr<Image>> all;
    return all;
}

// Images stay well inside what a string may hold, whatever a memo header says.
constexpr std::uint64_t kImageLimit = std::uint64_t(1) << 31;

class MemoryStorage final : public Storage {
public:
    MemoryStorage(std::shared_ptr<Image> image, std::string name)
        : Storage(std::move(name)), image_(std::move(image)) {}
    ~MemoryStorage() override {
        // Windows drops a file's locks when its handle closes; here it is done by hand. The image
        // can outlive this storage, and a range left behind would block later opens with no owner
        // to release it.
        auto& held = image_->locks;
        held.erase(std::remove_if(held.begin(), held.end(),
                                  [this](const Image::Range& r) { return r.owner == this; }),
                   held.end());
    }

    std::uint64_t size() const override { return image_->bytes.size(); }
    bool read(std::uint64_t offset, void* buffer, std::size_t size) const override {
        // The offset is tested first so that the subtraction cannot wrap. With 100 bytes held, a
        // read of 20 at 90 fails because only 10 remain, and the buffer is left untouched.
        if (offset > image_->bytes.size() || size > image_->bytes.size() - offset) {
            SetLastError(ERROR_HANDLE_EOF);
            return false;
        }
        image_->bytes.copy(static_cast<char*>(buffer), size, std::size_t(offset));
        return true;
    }
    bool write(std::uint64_t offset, std::string_view bytes) override {
        if (offset > kImageLimit || bytes.size() > kImageLimit - offset) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        std::string& b = image_->bytes;
        // Writing past the end grows the image and fills the gap with zeros: 4 bytes at offset 16
        // of a 10-byte image make it 20 bytes long, with 10 to 15 zero.
        if (b.size() < offset + bytes.size())
            b.resize(std::size_t(offset + bytes.size()), '\0');
        b.replace(std::size_t(offset), bytes.size(), bytes);
        return true;
    }
    // One process, one thread: a lock in the way never goes while waiting.
    bool lock(std::uint64_t offset, std::uint64_t length, bool exclusive, bool) override {
        const std::uint64_t end = offset + length;
        for (const Image::Range& r : image_->locks) {
            // Half-open ranges that merely touch do not overlap: 100 to 101 and 101 to 102 can
            // both be held. Two shared locks may overlap, and a storage never conflicts with its
            // own.
            const bool overlap = r.offset < end && offset < r.end;
            if (overlap && (r.exclusive || exclusive) && r.owner != this) {
                SetLastError(ERROR_LOCK_VIOLATION);
                return false;
            }
        }
        image_->locks.push_back({this, offset, end, exclusive});
        return true;
    }
    void unlock(std::uint64_t offset, std::uint64_t length) override {
        auto& held = image_->locks;
        // Only an exact match of owner, start and end is released, and one entry per call, so a
        // range locked twice needs two unlocks.
        auto it = std::find_if(held.begin(), held.end(), [&](const Image::Range& r) {
            return r.owner == this && r.offset == offset && r.end == offset + length;
        });
        if (it != held.end())
            held.erase(it);
    }
    void flush() override {}

private:
    // Shared with the map in images(). When create_storage replaces the name, storages already
    // open keep working on the old bytes.
    std::shared_ptr<Image> image_;
};

std::unique_ptr<Storage> open_file(const std::string& name, StorageMode mode, bool* writable) {
    // A read-only area still opens for writing where it may, only so that
    // its locks are whole: record locks and an exclusive open need write
    // access. The area itself refuses every write.
    const DWORD share = mode.shared ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0;
    *writable = true;
    HANDLE h = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only a refused write access leads to the second, read-only try. A sharing violation or a
    // missing file would fail again, so its error is kept for the caller.
    if (h == INVALID_HANDLE_VALUE && mode.read_only && GetLastError() == ERROR_ACCESS_DENIED) {
        *writable = false;
        h = CreateFileA(name.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (h == INVALID_HANDLE_VALUE)
        return nullptr;
    return std::make_unique<FileStorage>(h, name);
}

std::unique_ptr<Storage> open_image(const std::string& name) {
    auto it = images().find(lib::upper(name));
    if (it == images().end()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return std::make_unique<MemoryStorage>(it->second, name);
}

} // namespace

std::unique_ptr<Storage> open_storage(const std::string& name, StorageMode mode,
                                      std::uint64_t open_lock, unsigned* error) {
    bool writable = true;
    std::unique_ptr<Storage> s =
        mode.in_memory ? open_image(name) : open_file(name, mode, &writable);
    if (!s) {
        *error = GetLastError();
        return nullptr;
    }
    // The open lock is one byte that every opener asks for. It is exclusive only for an unshared
    // open with write access; after the read-only fallback it is shared.
    if (!s->lock(open_lock, 1, !mode.shared && writable)) {
        // Read before the return destroys `s`, since closing the handle could change the last
        // error. A lock conflict is reported as a sharing violation, the same code CreateFileA
        // gives when another open denies sharing.
        const DWORD why = GetLastError();
        *error = why == ERROR_LOCK_VIOLATION ? ERROR_SHARING_VIOLATION : why;
        return nullptr;
    }
    return s;
}

bool create_storage(const std::string& name, std::string_view bytes, bool in_memory) {
    if (in_memory) {
        auto image = std::make_shared<Image>();
        image->bytes = std::string(bytes);
        // Keyed in upper case like the lookup in open_image, so "Temp" and "TEMP" name the same
        // image.
        images()[lib::upper(name)] = std::move(image);
        return true;
    }
    const std::string native = kernel::native_path(name);
    // An empty native path ends in false before any write is tried.
    return !native.empty() && kernel::write_file_atomic(native, bytes);
}

} // namespace kestrel::rt::dbf
