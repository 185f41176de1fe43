// Whole-file writes that never leave half a file behind.
//
// Every file the system writes goes to a temporary file in the target's own
// folder, is flushed to disk and then renamed over the target, so a crash or
// a failing writer leaves either the old file or the new one, never a mix.
// The temporary is unnamed until the commit, so a writer killed midway
// leaves nothing; a named one (".name.~kestrel.XXXXXX", where the file
// system has no unnamed files, and for the moment before the rename) is
// locked while its writer lives, and the next write of the same name removes
// those whose writer died. The target's permissions are kept; a symbolic
// link is followed and its target replaced. Paths here are native (see
// paths.h to map Windows ones).
#pragma once

#include <win32/windef.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kestrel::kernel {

// Streaming form: open, write chunks, then commit or abandon. Destroying an
// AtomicFile that was not committed abandons it.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file beside `native_target`. Answers false (with
    // error() set) when the folder is missing or not writable.
    bool open(const std::string& native_target);
    bool write(const void* data, std::size_t size);
    bool write(std::string_view data) { return write(data.data(), data.size()); }
    // Flushes, renames over the target, and syncs the folder. With
    // no_replace, an existing target is kept and the commit fails with
    // ERROR_FILE_EXISTS.
    bool commit(bool no_replace = false);
    // Removes the temporary file; the target is untouched.
    void abandon();

    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The Win32 code of the first failure (ERROR_SUCCESS while all is well).
    DWORD error() const { return error_; }

private:
    bool fail(int err);

    int fd_ = -1;
    std::string target_;
    std::string temp_;
    DWORD error_ = 0;
};

// Writes `data` as the whole content of `native_target`. On failure answers
// false, sets the last error and leaves any existing file as it was.
bool write_file_atomic(const std::string& native_target, std::string_view data);

// The same for writers that produce their output in steps: `produce` gets
// the open file and answers false to give up, which abandons the write.
bool write_file_atomic(const std::string& native_target,
                       const std::function<bool(AtomicFile&)>& produce);

} // namespace kestrel::kernel
