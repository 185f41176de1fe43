// Where a table's bytes live: a file through the kernel's handles, or, for
// the in-memory array driver, an image held by name in this process. Both
// answer the same reads, writes and byte-range locks, so one table reader
// serves either.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kestrel::rt::dbf {

class Storage {
public:
    explicit Storage(std::string name) : name_(std::move(name)) {}
    virtual ~Storage() = default;
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // The file name errors report.
    const std::string& name() const { return name_; }

    virtual std::uint64_t size() const = 0;
    // Whole transfers only: a short read or write is a failure, with the
    // Win32 code in GetLastError().
    virtual bool read(std::uint64_t offset, void* buffer, std::size_t size) const = 0;
    virtual bool write(std::uint64_t offset, std::string_view bytes) = 0;
    // Fails at once when another holder's lock is in the way, unless `wait`.
    virtual bool lock(std::uint64_t offset, std::uint64_t length, bool exclusive,
                      bool wait = false) = 0;
    virtual void unlock(std::uint64_t offset, std::uint64_t length) = 0;
    virtual void flush() = 0;

private:
    std::string name_;
};

struct StorageMode {
    bool shared = false;
    bool read_only = false;
    bool in_memory = false; // the array driver's images instead of files
};

// Opens a table's or memo's storage and takes its open lock at
// `open_lock`: exclusive for an exclusive open where the storage may be
// written, else shared. nullptr with *error set to the Win32 code on
// failure: 32 (sharing violation) when another holder's open lock is in the
// way, 2 for an image or file that is not there.
std::unique_ptr<Storage> open_storage(const std::string& name, StorageMode mode,
                                      std::uint64_t open_lock, unsigned* error);

// Writes a new table's or memo's whole content: a file through a temporary
// file and a rename, or a fresh image replacing any of that name. False
// with GetLastError() set on failure.
bool create_storage(const std::string& name, std::string_view bytes, bool in_memory);

} // namespace kestrel::rt::dbf
