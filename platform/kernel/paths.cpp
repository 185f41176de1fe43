#include "platform/kernel/paths.h"

#include "platform/kernel/codepage.h"

#include <win32/winbase.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kestrel::kernel {
namespace {

bool is_sep(char c) {
    return c == '\\' || c == '/';
}

bool is_drive_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upper_ascii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// A lone / is kept. Other roots lose the slash because within expects one right after the root.
std::string trim_trailing_slashes(std::string s) {
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// The folder a drive letter stands for, from KESTREL_DRIVES; C: defaults to
// the native root.
std::optional<std::string> drive_root(char letter) {
    letter = upper_ascii(letter);
    if (const char* env = std::getenv("KESTREL_DRIVES")) {
        std::string_view drives(env);
        while (!drives.empty()) {
            std::size_t end = drives.find(';');
            std::string_view item = drives.substr(0, end);
            drives = end == std::string_view::npos ? std::string_view{} : drives.substr(end + 1);
            // With D=/mnt/data/;E=/srv, asking for d gives /mnt/data. Entries that are not a
            // letter, = and an absolute path are passed over, the first match wins, and an entry
            // for C replaces its default.
            if (item.size() >= 3 && item[1] == '=' && upper_ascii(item[0]) == letter &&
                item[2] == '/')
                return trim_trailing_slashes(std::string(item.substr(2)));
        }
    }
    if (letter == 'C')
        return std::string("/");
    return std::nullopt;
}

// All mapped drives, for turning native paths back into Windows ones.
std::vector<std::pair<char, std::string>> all_drives() {
    std::vector<std::pair<char, std::string>> out;
    for (char c = 'A'; c <= 'Z'; ++c)
        if (auto root = drive_root(c))
            out.emplace_back(c, *root);
    return out;
}

std::string current_dir() {
    std::string buf(256, '\0');
    // ERANGE means the buffer is too small, so it doubles from 256. Any other failure, such as a
    // deleted folder, answers /.
    while (!::getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE)
            return "/";
        buf.resize(buf.size() * 2);
    }
    buf.resize(std::char_traits<char>::length(buf.c_str()));
    return buf;
}

std::vector<std::string> split_native(std::string_view native) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < native.size()) {
        while (i < native.size() && native[i] == '/')
            ++i;
        std::size_t j = i;
        while (j < native.size() && native[j] != '/')
            ++j;
        if (j > i)
            out.emplace_back(native.substr(i, j - i));
        i = j;
    }
    return out;
}

bool within(std::string_view native, std::string_view root) {
    if (root == "/")
        return !native.empty() && native[0] == '/';
    // The character after the root must be a slash, so /mnt/d covers /mnt/d/a but not /mnt/data.
    return native.substr(0, root.size()) == root &&
           (native.size() == root.size() || native[root.size()] == '/');
}

// A path taken apart: native components from the file system root, of which
// the first `floor` are the drive's folder (".." never climbs above them).
struct Parsed {
    std::vector<std::string> parts;
    std::size_t floor = 0;
    char drive = 0; // the letter named in the path, if any
    DWORD error = 0;
    bool bad_name = false;      // a component written with a character names may not hold
    bool last_is_named = false; // the last part is a name from the path's own text
};

// Win32's trimming of a component: one trailing dot goes from any
// component, and the last one (unless a separator follows it) loses all
// its trailing dots and blanks.
std::string_view trimmed_component(std::string_view comp, bool last) {
    if (last) {
        while (!comp.empty() && (comp.back() == '.' || comp.back() == ' '))
            comp.remove_suffix(1);
    } else if (comp.size() >= 2 && comp.back() == '.' && comp[comp.size() - 2] != '.') {
        comp.remove_suffix(1);
    }
    return comp;
}

bool valid_name(std::string_view comp) {
    constexpr std::string_view kRefused = "*?<>|\"";
    for (char c : comp) {
        if (static_cast<unsigned char>(c) < 0x20 || kRefused.find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

void apply_components(Parsed& p, std::string_view rest) {
    std::size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && is_sep(rest[i]))
            ++i;
        std::size_t j = i;
        while (j < rest.size() && !is_sep(rest[j]))
            ++j;
        std::string_view comp = rest.substr(i, j - i);
        i = j;
        if (comp.empty() || comp == ".")
            continue;
        if (comp == "..") {
            if (p.parts.size() > p.floor)
                p.parts.pop_back();
            p.last_is_named = false;
            continue;
        }
        comp = trimmed_component(comp, j == rest.size());
        if (comp.empty())
            continue;
        p.bad_name = p.bad_name || !valid_name(comp);
        p.parts.emplace_back(comp);
        p.last_is_named = true;
    }
}

// The device a file name stands for: its name before the first dot, with
// trailing blanks dropped, matched without regard to case.
Device device_named(std::string_view name) {
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    if (name.size() != 3 && name.size() != 4)
        return Device::None;
    std::string upper;
    for (char c : name)
        upper += upper_ascii(c);
    if (upper == "NUL")
        return Device::Nul;
    if (upper == "CON")
        return Device::Console;
    if (upper == "AUX" || upper == "PRN")
        return Device::Absent;
    if ((upper.starts_with("COM") || upper.starts_with("LPT")) && upper.size() == 4 &&
        upper[3] >= '1' && upper[3] <= '9')
        return Device::Absent;
    return Device::None;
}

Parsed parse(std::string_view path) {
    Parsed p;
    if (path.substr(0, 4) == "\\\\?\\" && path.size() >= 6 && is_drive_letter(path[4]) &&
        path[5] == ':')
        path.remove_prefix(4);
    if (path.size() >= 2 && is_sep(path[0]) && is_sep(path[1])) {
        p.error = ERROR_BAD_NETPATH;
        return p;
    }
    if (path.empty()) {
        p.error = ERROR_PATH_NOT_FOUND;
        return p;
    }
    if (path.size() >= 2 && is_drive_letter(path[0]) && path[1] == ':') {
        auto root = drive_root(path[0]);
        if (!root) {
            p.error = ERROR_INVALID_DRIVE;
            return p;
        }
        p.drive = upper_ascii(path[0]);
        p.parts = split_native(*root);
        p.floor = p.parts.size();
        std::string_view rest = path.substr(2);
        // D:x and a bare D: are relative to the current folder when that lies on the drive, else
        // to the drive's own folder; no current folder is kept per drive. The floor stays valid
        // because within has shown that the current folder starts with the root.
        if (rest.empty() || !is_sep(rest[0])) {
            std::string cwd = current_dir();
            if (within(cwd, *root))
                p.parts = split_native(cwd);
        }
        apply_components(p, rest);
        return p;
    }
    // A path with one leading separator and no drive starts at the native root, so native absolute
    // paths also pass through here.
    if (!is_sep(path[0]))
        p.parts = split_native(current_dir());
    apply_components(p, path);
    return p;
}

std::string join_native(const std::vector<std::string>& parts, std::size_t count) {
    if (count == 0)
        return "/";
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += '/';
        out += parts[i];
    }
    return out;
}

bool exists(const std::string& native) {
    struct stat st;
    // lstat counts a dangling link as existing, while is_dir uses stat, so a link to a folder
    // counts as a folder.
    return ::lstat(native.c_str(), &st) == 0;
}

bool is_dir(const std::string& native) {
    struct stat st;
    return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entries of `dir` that match `name` without regard to case: the exact
// name first, then the others in byte order, so the choice is stable.
std::vector<std::string> case_insensitive_matches(const std::string& dir, const std::string& name) {
    std::vector<std::string> out;
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return out;
    while (dirent* e = ::readdir(d)) {
        std::string_view entry(e->d_name);
        if (entry == "." || entry == ".." || entry == name)
            continue;
        if (iequals_utf8(entry, name))
            out.emplace_back(entry);
    }
    ::closedir(d);
    std::sort(out.begin(), out.end());
    if (exists((dir == "/" ? "" : dir) + "/" + name))
        out.insert(out.begin(), name);
    return out;
}

// The root already is a slash, so adding another would give //name.
std::string child(const std::string& dir, const std::string& name) {
    return (dir == "/" ? "" : dir) + "/" + name;
}

// Depth-first over the spellings of each component, so that a folder that
// matches in case but lacks the rest does not hide one that has it. Answers
// the first complete match, and in `partial` the deepest existing prefix
// (first choices only) for a path that does not exist yet.
bool resolve_from(const std::string& dir, const std::vector<std::string>& parts, std::size_t i,
                  std::string& out, int& budget) {
    if (i == parts.size()) {
        out = dir;
        return true;
    }
    // The whole search shares one budget through the reference, and each component tried costs
    // one. Once it is spent, every pending branch fails and the search unwinds.
    if (--budget < 0)
        return false;
    // The name as written first; the folder is read only when that fails.
    std::string exact = child(dir, parts[i]);
    // A middle component must be a folder; the last may be anything.
    bool exact_fits = i + 1 < parts.size() ? is_dir(exact) : exists(exact);
    if (exact_fits && resolve_from(exact, parts, i + 1, out, budget))
        return true;
    // For foo/x where FOO lacks x and Foo has it, FOO comes first in byte order and fails one
    // level down, then the loop goes on to Foo.
    for (const std::string& m : case_insensitive_matches(dir, parts[i])) {
        if (m == parts[i])
            continue;
        std::string next = child(dir, m);
        if (i + 1 < parts.size() && !is_dir(next))
            continue;
        if (resolve_from(next, parts, i + 1, out, budget))
            return true;
    }
    return false;
}

std::string windows_components(const std::vector<std::string>& parts, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < parts.size(); ++i) {
        if (i > from)
            out += '\\';
        out += parts[i];
    }
    return out;
}

} // namespace

ResolvedPath resolve_path(std::string_view win_path) {
    ResolvedPath r;
    Parsed p = parse(win_path);
    if (p.error) {
        r.error = p.error;
        return r;
    }
    if (p.bad_name) {
        r.error = ERROR_INVALID_NAME;
        return r;
    }
    if (p.last_is_named) {
        r.device = device_named(p.parts.back());
        if (r.device != Device::None) {
            r.exists = r.device != Device::Absent;
            r.error = r.exists ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
            return r;
        }
    }
    std::string exact = join_native(p.parts, p.parts.size());
    if (exists(exact)) {
        r.native = std::move(exact);
        r.exists = true;
        return r;
    }
    // Bounded, so a hostile tree of look-alike names cannot stall a lookup.
    int budget = 4096;
    if (resolve_from("/", p.parts, 0, r.native, budget)) {
        r.exists = true;
        return r;
    }
    // Missing: follow first choices as far as they go, keep the rest as written.
    std::string cur = "/";
    std::size_t i = 0;
    for (; i < p.parts.size(); ++i) {
        if (exists(child(cur, p.parts[i]))) {
            cur = child(cur, p.parts[i]);
            continue;
        }
        auto matches =
            is_dir(cur) ? case_insensitive_matches(cur, p.parts[i]) : std::vector<std::string>{};
        if (matches.empty())
            break;
        cur = child(cur, matches.front());
    }
    for (std::size_t k = i; k < p.parts.size(); ++k)
        cur = child(cur, p.parts[k]);
    r.native = std::move(cur);
    r.exists = false;
    return r;
}

ResolvedPath resolve_ansi_path(std::string_view ansi_path) {
    return resolve_path(ansi_to_utf8(ansi_path));
}

ResolvedPath resolve_wide_path(std::u16string_view wide_path) {
    return resolve_path(utf16_to_utf8(wide_path));
}

std::string native_path(std::string_view win_path) {
    // A missing file is no error here: the path comes back and the last error is untouched. Only a
    // path that cannot be parsed sets it and returns an empty string.
    ResolvedPath r = resolve_path(win_path);
    if (r.error)
        SetLastError(r.error);
    return r.native;
}

std::string windows_path(std::string_view native) {
    char best_letter = 0;
    std::string best_root;
    for (auto& [letter, root] : all_drives()) {
        if (!within(native, root))
            continue;
        // The longest root wins: with C: at / and D: at /mnt/d, /mnt/d/a gives D:\a and not
        // C:\mnt\d\a. On a tie the earlier letter stays.
        if (!best_letter || root.size() > best_root.size()) {
            best_letter = letter;
            best_root = root;
        }
    }
    std::vector<std::string> parts = split_native(native);
    // Happens only when C: is mapped away from / and no drive covers the path.
    if (!best_letter)
        return "\\" + windows_components(parts, 0);
    std::size_t skip = split_native(best_root).size();
    return std::string(1, best_letter) + ":\\" + windows_components(parts, skip);
}

std::string full_windows_path(std::string_view win_path, DWORD* error) {
    // No component is looked up on disk, so missing files work and names keep their case.
    Parsed p = parse(win_path);
    if (p.error) {
        if (error)
            *error = p.error;
        return {};
    }
    if (error)
        *error = 0;
    std::string out;
    // A drive named in the path is kept, even if another drive's folder covers it more closely.
    if (p.drive)
        out = std::string(1, p.drive) + ":\\" + windows_components(p.parts, p.floor);
    else
        out = windows_path(join_native(p.parts, p.parts.size()));
    // A trailing separator names the folder itself and stays in the answer.
    if (!win_path.empty() && is_sep(win_path.back()) && out.back() != '\\')
        out += '\\';
    return out;
}

std::string kestrel_home() {
    std::string home;
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("KESTREL_HOME"); env && *env) {
        home = env;
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        home = std::string(xdg) + "/kestrel";
    } else {
        const char* h = std::getenv("HOME");
        home = std::string(h && *h ? h : "/tmp") + "/.local/share/kestrel";
    }
    home = trim_trailing_slashes(home);
    // Create every missing level, like mkdir -p.
    for (std::size_t pos = 1; pos <= home.size(); ++pos) {
        // /a/b makes /a at pos 2 and /a/b at pos 4. Results are ignored because an existing level
        // fails with EEXIST; a real failure shows when the folder is used.
        if (pos == home.size() || home[pos] == '/')
            ::mkdir(home.substr(0, pos).c_str(), 0700);
    }
    return home;
}

DWORD error_from_errno(int err, std::string_view native) {
    switch (err) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT: {
        if (native.empty())
            return ERROR_FILE_NOT_FOUND;
        // ENOENT does not tell a missing file from a missing folder, but Win32 does, so the parent
        // is tested. For /x the parent comes out empty and stands for the root.
        std::string parent(native.substr(0, native.find_last_of('/')));
        if (parent.empty())
            parent = "/";
        return is_dir(parent) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    }
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case ELOOP:
        return ERROR_CANT_RESOLVE_FILENAME;
    case EIO:
        return ERROR_GEN_FAILURE;
    // An errno value with no case of its own is still reported as a failure, never as success.
    default:
        return ERROR_GEN_FAILURE;
    }
}

} // namespace kestrel::kernel
