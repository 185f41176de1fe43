/*
 * Gives xBase code its file functions on top of POSIX calls: whole-file reads and writes, wildcard
 * listings, erase, rename and the current folder. A path first goes through native_path, where an
 * empty answer means the name could not be mapped. Failures are stored as Win32 codes in one
 * shared variable, through fail_with and fail_errno or straight from GetLastError, and
 * last_file_error reports it; the caller must ask before another operation here overwrites it.
 */
#include "runtime/lib/files.h"

#include "platform/kernel/atomic_file.h"
#include "platform/kernel/paths.h"
#include "runtime/lib/text.h"
#include <win32/winbase.h>
#include <win32/winerror.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel::rt::lib {
namespace {

// The Win32 code of the last failure, which is what FError() reports.
DWORD g_last_error = 0;

// Answers -1 so that a caller can record the code and return failure in one statement.
int fail_with(DWORD code) {
    g_last_error = code;
    return -1;
}

int fail_errno(int err, const std::string& native) {
    return fail_with(kernel::error_from_errno(err, native));
}

int succeed() {
    g_last_error = 0;
    return 0;
}

// lstat does not follow links, so a dangling link counts as existing and frename will not rename
// onto it.
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Names from xBase code, "\\" separators and case differences included, as
// the kernel maps them; "" when the name cannot be mapped at all.
std::string native_path(std::string_view path) {
    return kernel::native_path(path);
}

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

struct SplitMask {
    std::string folder; // native, "" for the current folder
    std::string pattern;
    bool mapped = true; // false when the folder part names no place here
};

SplitMask split_mask(std::string_view mask) {
    const std::size_t slash = mask.find_last_of("\\/");
    if (slash == std::string_view::npos) {
        // A mask without a slash may still carry a drive: C:*.txt splits into the folder mapped
        // from C: and the pattern *.txt.
        const bool drive = mask.size() >= 2 && mask[1] == ':';
        return {drive ? native_path(mask.substr(0, 2)) : "",
                std::string(mask.substr(drive ? 2 : 0))};
    }
    SplitMask out;
    out.folder = native_path(mask.substr(0, slash + 1));
    out.pattern = mask.substr(slash + 1);
    out.mapped = !out.folder.empty();
    return out;
}

std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return name;
    }
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string hms(const std::tm& t) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return buffer;
}

} // namespace

bool wildcard_match(std::string_view pattern, std::string_view name) {
    // Lets *.* match names without a dot: for README the pattern shrinks to *, and DATA.* matches
    // DATA.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos) {
        pattern.remove_suffix(2);
    }
    // Iterative match with one backtrack point for the last star.
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || upper_char(pattern[p]) == upper_char(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            // On a mismatch the last star takes one more character and matching resumes behind it.
            // With a*c against abcc, the star first takes nothing, then b, then bc, and the final
            // c matches.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over match the empty rest of the name; any other leftover pattern character
    // fails.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

std::optional<std::string> memo_read(std::string_view path) {
    const std::string name = native_path(path);
    if (name.empty()) {
        g_last_error = GetLastError();
        return std::nullopt;
    }
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fail_errno(errno, name);
        return std::nullopt;
    }
    std::string data;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data came, so it is simply tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // errno is recorded before close, which may overwrite it.
            fail_errno(errno, name);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        data.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    succeed();
    // Removes one trailing mark only, the counterpart of the one memo_write can append, so an
    // earlier 0x1A stays in the text.
    if (!data.empty() && data.back() == '\x1A') {
        data.pop_back();
    }
    return data;
}

bool memo_write(std::string_view path, std::string_view data, bool end_of_file_mark) {
    const std::string name = native_path(path);
    if (name.empty()) {
        g_last_error = GetLastError();
        return false;
    }
    std::string bytes(data);
    if (end_of_file_mark) {
        bytes += '\x1A';
    }
    if (!kernel::write_file_atomic(name, bytes)) {
        g_last_error = GetLastError();
        return false;
    }
    return succeed() == 0;
}

bool file_exists(std::string_view mask) {
    const SplitMask split = split_mask(mask);
    // A plain name is looked up directly, following links, and a folder does not count. A mask
    // asks for hidden files too but not for folders, so both ways agree.
    if (split.pattern.find_first_of("*?") == std::string::npos) {
        struct stat st {};
        return ::stat(native_path(mask).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
    }
    return !directory(mask, "H").empty();
}

std::vector<DirEntry> directory(std::string_view mask, std::string_view attributes) {
    SplitMask split = split_mask(mask.empty() ? std::string_view("*.*") : mask);
    if (split.pattern.empty()) {
        split.pattern = "*.*";
    }
    std::vector<DirEntry> out;
    if (!split.mapped) {
        g_last_error = GetLastError();
        return out;
    }
    const std::string wanted = upper(attributes);
    const bool folders = wanted.find('D') != std::string::npos;
    const bool hidden = wanted.find('H') != std::string::npos;
    DirHandle dir(::opendir(split.folder.empty() ? "." : split.folder.c_str()));
    if (!dir) {
        fail_errno(errno, split.folder);
        return out;
    }
    while (const dirent* e = ::readdir(dir.get())) {
        const std::string name = e->d_name;
        if (name == "." || name == ".." || !wildcard_match(split.pattern, name)) {
            continue;
        }
        const bool is_hidden = name[0] == '.';
        struct stat st {};
        if (::stat(joined(split.folder, name).c_str(), &st) != 0) {
            continue; // a dangling link or an entry that went away
        }
        // stat followed any link, so a link to a folder is listed as a folder.
        const bool is_folder = S_ISDIR(st.st_mode);
        if ((is_folder && !folders) || (is_hidden && !hidden)) {
            continue;
        }
        std::tm local{};
        localtime_r(&st.st_mtime, &local);
        DirEntry entry;
        entry.name = name;
        entry.size = is_folder ? 0 : static_cast<std::int64_t>(st.st_size);
        entry.date = julian_from_civil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
        entry.time = hms(local);
        // Read-only is judged by the owner's write bit alone, not by whether this process may
        // write.
        if (!(st.st_mode & S_IWUSR)) {
            entry.attributes += 'R';
        }
        if (is_hidden) {
            entry.attributes += 'H';
        }
        entry.attributes += is_folder ? 'D' : 'A';
        out.push_back(std::move(entry));
    }
    return out;
}

int ferase(std::string_view path) {
    const std::string name = native_path(path);
    if (name.empty()) {
        return fail_with(GetLastError());
    }
    struct stat st {};
    // Folders, and links to them, are refused here; a dangling link fails stat and goes on to
    // unlink, which removes the link itself.
    if (::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return fail_with(ERROR_ACCESS_DENIED);
    }
    if (::unlink(name.c_str()) != 0) {
        return fail_errno(errno, name);
    }
    return succeed();
}

int frename(std::string_view from, std::string_view to) {
    const std::string source = native_path(from);
    const std::string target = native_path(to);
    if (source.empty() || target.empty()) {
        return fail_with(GetLastError());
    }
    if (!exists(source)) {
        return fail_with(ERROR_FILE_NOT_FOUND);
    }
    if (exists(target)) {
        return fail_with(ERROR_ACCESS_DENIED);
    }
    // A hard link cannot replace an existing target, so a file that appears
    // meanwhile is not lost either.
    if (::link(source.c_str(), target.c_str()) == 0) {
        if (::unlink(source.c_str()) != 0) {
            // Taking back the new name leaves the file under its old one alone; errno is saved
            // first because this second unlink may change it.
            const int err = errno;
            ::unlink(target.c_str());
            return fail_errno(err, source);
        }
        return succeed();
    }
    // The target appeared after the check above, so it gets the same answer as one found there.
    // Other link errors go on to rename.
    if (errno == EEXIST) {
        return fail_with(ERROR_ACCESS_DENIED);
    }
    // Folders, and file systems without hard links.
    if (::rename(source.c_str(), target.c_str()) != 0) {
        return fail_errno(errno, target);
    }
    return succeed();
}

unsigned last_file_error() {
    return g_last_error;
}

std::string curdir() {
    std::string native(4096, '\0');
    if (::getcwd(native.data(), native.size()) == nullptr) {
        return {};
    }
    // getcwd ends the path with a NUL inside the larger buffer, so the string is cut there.
    native.resize(native.find('\0'));
    // The folder as the program knows it, without its drive and root:
    // C:\work\app reads "work\app".
    std::string out = kernel::windows_path(native);
    if (out.size() >= 2 && out[1] == ':') {
        out.erase(0, 2);
    }
    // At the root only backslashes remain, which gives an empty answer.
    const std::size_t start = out.find_first_not_of('\\');
    return start == std::string::npos ? std::string() : out.substr(start);
}

std::string getenv_text(std::string_view name) {
    // getenv needs a NUL-terminated name, which a view does not promise. An unset variable reads
    // like an empty one.
    const char* value = std::getenv(std::string(name).c_str());
    return value ? std::string(value) : std::string();
}

} // namespace kestrel::rt::lib
