#include "platform/kernel/atomic_file.h"

#include "platform/kernel/paths.h"

#include <win32/winbase.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string>
#include <sys/file.h>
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

// The name a temporary of ours gets beside `name`: ".name.~kestrel." and six
// letters or digits.
constexpr std::string_view kTemporaryMark = ".~kestrel.";

std::string temporary_pattern(const std::string& folder, const std::string& name) {
    return (folder == "/" ? "" : folder) + "/." + name + std::string(kTemporaryMark) + "XXXXXX";
}

bool is_temporary_of(std::string_view entry, std::string_view name) {
    if (entry.size() != 1 + name.size() + kTemporaryMark.size() + 6 || entry[0] != '.' ||
        entry.substr(1, name.size()) != name ||
        entry.substr(1 + name.size(), kTemporaryMark.size()) != kTemporaryMark)
        return false;
    for (char c : entry.substr(entry.size() - 6)) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// Unnamed files are given a name through /proc when they are committed.
bool can_make_unnamed_files() {
    static const bool proc = ::access("/proc/self/fd", F_OK) == 0;
    return proc;
}

// A writer holds a lock on its temporary for as long as it lives, so a
// temporary whose lock can be taken belongs to a writer that was killed.
void remove_stale_temporaries(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* e = ::readdir(dir)) {
        if (!is_temporary_of(e->d_name, name))
            continue;
        std::string path = (folder == "/" ? "" : folder) + "/" + e->d_name;
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

// Gives the unnamed file open on `fd` a fresh temporary name in its folder.
bool link_temporary(int fd, std::string& temp, const std::string& pattern) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = pattern;
        // mkstemp's pattern, filled without creating the file.
        static constexpr char kChars[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        unsigned char random[6];
        if (::getentropy(random, sizeof random) != 0)
            return false;
        for (int i = 0; i < 6; ++i)
            temp[temp.size() - 6 + i] = kChars[random[i] % (sizeof kChars - 1)];
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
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
    remove_stale_temporaries(folder, name);
    // An unnamed file, so a writer killed midway leaves nothing; where the
    // file system has none, a named temporary.
    fd_ = -1;
    errno = EOPNOTSUPP;
    if (can_make_unnamed_files())
        fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        temp_ = temporary_pattern(folder, name);
        fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    }
    if (fd_ < 0) {
        int err = errno;
        temp_.clear();
        // A missing folder is a missing path, whatever the file's fate.
        if (err == ENOENT || err == ENOTDIR)
            error_ = ERROR_PATH_NOT_FOUND;
        return fail(err);
    }
    ::flock(fd_, LOCK_EX);
    // New files get the usual mode; a replaced file keeps its own.
    struct stat st;
    if (::stat(target_.c_str(), &st) == 0) {
        ::fchmod(fd_, st.st_mode & 07777);
    } else {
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
    if (::fsync(fd_) != 0) {
        fail(errno);
        abandon();
        return false;
    }
    int rc;
    if (temp_.empty() && no_replace) {
        // The unnamed file takes the target's name only if it is free.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        rc = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW);
        if (rc != 0) {
            error_ = errno == EEXIST ? ERROR_FILE_EXISTS : error_from_errno(errno, target_);
            abandon();
            return false;
        }
        abandon();
        sync_folder(folder_of(target_));
        return true;
    }
    if (temp_.empty()) {
        std::string name = target_.substr(target_.find_last_of('/') + 1);
        if (!link_temporary(fd_, temp_, temporary_pattern(folder_of(target_), name))) {
            temp_.clear();
            fail(errno);
            abandon();
            return false;
        }
    }
    // Closed after the rename: the lock it holds marks the named temporary
    // as alive until then.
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
    temp_.clear();
    abandon();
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
