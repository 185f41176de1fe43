/*
 * Writes new content under a temporary name and moves it into place only when commit succeeds.
 * open resolves the target, creates the temporary file and sets its mode; write appends to it;
 * commit syncs, closes and renames. They share three fields: fd_ tells whether writing is
 * possible, a non-empty temp_ is a name still to be unlinked, and error_ holds the first failure,
 * which blocks later writes and turns commit into a rollback. The write_file_atomic functions run
 * these steps in order and hand the error to SetLastError.
 */
#include "platform/kernel/atomic_file.h"

#include "platform/kernel/paths.h"

#include <win32/winbase.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel::kernel {
namespace {

// "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives "/", so the answer can be opened as a
// folder in each case.
std::string folder_of(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// A link is replaced through to its target, so the link itself survives.
std::string follow_link(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char buf[PATH_MAX];
    if (!::realpath(path.c_str(), buf))
        return path; // dangling: write beside the link, replacing it
    return buf;
}

// A rename is durable only once the folder itself is synced. Failures are ignored because the
// target has already been replaced by then.
void sync_folder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

AtomicFile::~AtomicFile() {
    abandon();
}

// Keeps the first error, since later ones are often its consequences. Answers false so that
// callers can return it directly.
bool AtomicFile::fail(int err) {
    if (!error_)
        error_ = error_from_errno(err, target_);
    return false;
}

bool AtomicFile::open(const std::string& native_target) {
    abandon();
    error_ = 0;
    target_ = follow_link(native_target);
    std::string folder = folder_of(target_);
    std::string name = target_.substr(target_.find_last_of('/') + 1);
    // The name lies in the target's folder because rename can't cross file systems. "/etc/a.ini"
    // gives "/etc/.a.ini.XXXXXX", and mkostemp fills in the X's in place.
    temp_ = (folder == "/" ? "" : folder) + "/." + name + ".XXXXXX";
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        int err = errno;
        temp_.clear();
        // A missing folder is a missing path, whatever the file's fate.
        if (err == ENOENT || err == ENOTDIR)
            error_ = ERROR_PATH_NOT_FOUND;
        // fail leaves an ERROR_PATH_NOT_FOUND set just above untouched.
        return fail(err);
    }
    // New files get the usual mode; a replaced file keeps its own.
    struct stat st;
    if (::stat(target_.c_str(), &st) == 0) {
        ::fchmod(fd_, st.st_mode & 07777);
    } else {
        // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives
        // mode 0644 in place of the private mode mkostemp uses.
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd_, 0666 & ~mask);
    }
    return true;
}

bool AtomicFile::write(const void* data, std::size_t size) {
    if (fd_ < 0 || error_)
        return false;
    auto* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool AtomicFile::commit(bool no_replace) {
    if (fd_ < 0 || error_) {
        abandon();
        return false;
    }
    // Must come before the rename, or a crash could leave the target's name on data that never
    // reached the disk.
    if (::fsync(fd_) != 0) {
        fail(errno);
        abandon();
        return false;
    }
    ::close(fd_);
    // Cleared so that abandon, on a failed rename, doesn't close the descriptor again.
    fd_ = -1;
    int rc;
    if (no_replace) {
        rc = ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE);
        if (rc != 0 && errno == EINVAL) {
            // File systems without the flag: link fails on an existing name.
            rc = ::link(temp_.c_str(), target_.c_str());
            if (rc == 0)
                ::unlink(temp_.c_str());
        }
        if (rc != 0 && errno == EEXIST) {
            error_ = ERROR_FILE_EXISTS;
            abandon();
            return false;
        }
    } else {
        rc = ::rename(temp_.c_str(), target_.c_str());
    }
    if (rc != 0) {
        fail(errno);
        abandon();
        return false;
    }
    // The temporary name is gone now. Clearing it keeps the destructor from unlinking it.
    temp_.clear();
    sync_folder(folder_of(target_));
    return true;
}

// May be called repeatedly. error_ is left alone so that it can still be read after a rollback.
void AtomicFile::abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool write_file_atomic(const std::string& native_target, std::string_view data) {
    return write_file_atomic(native_target, [&](AtomicFile& f) { return f.write(data); });
}

bool write_file_atomic(const std::string& native_target,
                       const std::function<bool(AtomicFile&)>& produce) {
    AtomicFile file;
    if (!file.open(native_target)) {
        SetLastError(file.error());
        return false;
    }
    if (!produce(file)) {
        // produce can give up without any write having failed, and then ERROR_WRITE_FAULT stands
        // in for the missing code.
        DWORD err = file.error() ? file.error() : ERROR_WRITE_FAULT;
        file.abandon();
        SetLastError(err);
        return false;
    }
    if (!file.commit()) {
        SetLastError(file.error());
        return false;
    }
    return true;
}

} // namespace kestrel::kernel
