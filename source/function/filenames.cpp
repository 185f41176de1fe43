// The file-name functions and their natives.
#include "source/function/filenames.h"

#include "platform/kernel/paths.h"
#include "runtime/function.h"
#include "runtime/lib/files.h"

#include <win32/winbase.h>

#include <sys/stat.h>

#include <optional>
#include <set>
#include <utility>

namespace kestrel {
namespace {

using rt::Args;
using rt::Value;

// Takes file names apart by searching their text, and asks the disk about files, folders and
// drives through Win32 calls and the runtime's directory listing. The text functions build on one
// another: file_no_path supplies the mask, the bare name and the extension, and file_path supplies
// the parent folder. The two name makers count upwards until a number is free, and the recursive
// search carries its set of visited folders down with it. The registrars at the end publish all
// this as natives, mostly through one template. temp_file keeps its last answer in the shared
// state between calls.
std::string_view trimmed(std::string_view s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// A folder counts as well as a file, so new_file_name also passes over a number that a folder
// holds.
bool exists(const std::string& name) {
    return GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// What fSize, fDate and fTime read: the first entry the name lists.
// Hidden files are listed too, since the caller named the file.
std::optional<rt::lib::DirEntry> first_entry(std::string_view file) {
    std::vector<rt::lib::DirEntry> found = rt::lib::directory(file, "HS");
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

// A folder's identity on disk, so that one reached again through a link is
// known. The kernel's path mapping is used directly: our Win32 API gives a
// folder no identity short of opening it.
using FolderId = std::pair<dev_t, ino_t>;

// stat follows links, so a link and the folder it leads to give the same identity. The device goes
// with the inode because inode numbers are unique only within one device. A path that is missing
// or is no folder gives nothing, which find_in takes as nothing to search.
std::optional<FolderId> folder_id(std::string_view dir) {
    const kernel::ResolvedPath p = kernel::resolve_path(dir);
    struct stat st {};
    if (!p.exists || ::stat(p.native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return FolderId{st.st_dev, st.st_ino};
}

void find_in(std::string_view name, const std::string& dir, std::vector<std::string>& out,
             int depth, std::set<FolderId>& seen) {
    const std::optional<FolderId> id = folder_id(dir);
    // The folder is marked before it is listed, so a link inside it that leads back here finds it
    // already in the set and the recursion ends.
    if (!id || !seen.insert(*id).second)
        return;
    for (const rt::lib::DirEntry& e : rt::lib::directory(dir + "\\", "D")) {
        if (rt::upper(e.name) == rt::upper(name))
            out.push_back(dir + "\\" + e.name);
        // A folder that matches the name is both reported and entered. With depth 4 at the top,
        // the fourth level down is called with 0: its entries are still compared, but its
        // subfolders are not entered.
        if (depth > 0 && e.attributes == "D")
            find_in(name, dir + "\\" + e.name, out, depth - 1, seen);
    }
}

UINT drive_type(std::string_view root) {
    // GetDriveTypeA takes a null pointer, not an empty text, as the request for the current drive.
    if (root.empty())
        return GetDriveTypeA(nullptr);
    return GetDriveTypeA(std::string(root).c_str());
}

} // namespace

FileNameState& file_name_state() {
    // Built on the first call and shared from then on: temp_file writes last_temp here and the
    // file dialog writes filter_index, each through the same reference.
    static FileNameState state;
    return state;
}

bool is_dir(std::string_view dir) {
    if (dir.empty())
        return false;
    const DWORD a = GetFileAttributesA(std::string(dir).c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so without the first
    // test a missing path would pass for a folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool make_dir(std::string_view dir) {
    // CreateDirectoryA makes only the last folder of the path, so the parent must exist already.
    return !dir.empty() && CreateDirectoryA(std::string(dir).c_str(), nullptr);
}

std::string file_disc(std::string_view file) {
    if (file.find(':') == 1)
        return std::string(file.substr(0, 2));
    return {};
}

std::string file_path(std::string_view file) {
    const size_t slash = file.rfind('\\');
    if (slash != std::string_view::npos)
        return std::string(file.substr(0, slash + 1));
    // No "\" was found: "C:a.txt" gives "C:\", and "a.txt" has no drive and gives "".
    std::string disc = file_disc(file);
    return disc.empty() ? disc : disc + "\\";
}

std::string file_no_path(std::string_view file) {
    const size_t slash = file.rfind('\\');
    if (slash != std::string_view::npos && slash + 1 < file.size())
        return std::string(file.substr(slash + 1));
    // Also reached when the text ends in "\": "C:\dir\" gives "\dir\", while "dir\" has no colon
    // and comes back whole.
    if (const size_t colon = file.find(':'); colon != std::string_view::npos)
        return std::string(file.substr(colon + 1));
    return std::string(file);
}

std::string file_mask(std::string_view file) {
    std::string name = file_no_path(file);
    return name.find_first_of("*?") != std::string::npos ? name : std::string();
}

std::string file_no_ext(std::string_view file) {
    // trimmed answers a view into the text file_no_path returns, which lives only until the end of
    // this statement, so the result is copied into a string here.
    const std::string name(trimmed(file_no_path(file)));
    // Without a dot, find answers npos and substr keeps the whole name. "a.tar.gz" gives "a",
    // where file_ext gives "gz"; ".profile" gives "".
    return std::string(trimmed(std::string_view(name).substr(0, name.find('.'))));
}

std::string file_ext(std::string_view file) {
    const std::string name(trimmed(file_no_path(file)));
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 >= name.size())
        return {};
    return std::string(trimmed(std::string_view(name).substr(dot + 1)));
}

std::string file_sub_dir(std::string_view dir) {
    // Without this, "C:\a\b\" would be its own parent; shortened to "C:\a\b" it gives "C:\a\". A
    // drive's root stays itself: "C:\" becomes "C:", which file_path turns back into "C:\".
    if (!dir.empty() && dir.back() == '\\')
        dir.remove_suffix(1);
    return file_path(dir);
}

// The name is only found, not reserved: until the caller creates the file, a second call answers
// the same one. The dot is added here, so `ext` comes without it.
std::string new_file_name(std::string_view root, std::string_view ext) {
    for (unsigned n = 1;; ++n) {
        std::string candidate = std::string(root) + std::to_string(n) + "." + std::string(ext);
        if (!exists(candidate))
            return candidate;
    }
}

std::string temp_file(std::string_view dir, std::string_view ext) {
    std::string suffix(ext);
    if (!suffix.empty() && suffix.find('.') == std::string::npos)
        suffix.insert(0, ".");
    FileNameState& state = file_name_state();
    // Other programs may hold names of the same form, so a taken name moves
    // on to the next number rather than failing; a folder that does not
    // take files ends the search at once.
    constexpr int kAttempts = 10000;
    // The folder and the number are joined as they are, so `dir` must end in "\" unless it is
    // empty. The number is unsigned and wraps to 0 after its largest value.
    DWORD number = GetTickCount();
    for (int i = 0; i < kAttempts; ++i, ++number) {
        std::string candidate = std::string(dir) + std::to_string(number) + suffix;
        // The caller may have deleted the last file already, and within the same tick its name
        // would be free again.
        if (candidate == state.last_temp)
            continue;
        // CREATE_NEW tests for the name and takes it in one step. The handle is closed at once;
        // the empty file left behind is what holds the name.
        HANDLE h = CreateFileA(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            state.last_temp = candidate;
            return candidate;
        }
        const DWORD err = GetLastError();
        if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS)
            return {};
    }
    return {};
}

std::int64_t file_size(std::string_view file) {
    const auto e = first_entry(file);
    // An empty file and a missing one both answer 0, so the size alone cannot tell them apart.
    return e ? e->size : 0;
}

std::int32_t file_date(std::string_view file) {
    const auto e = first_entry(file);
    return e ? static_cast<std::int32_t>(e->date) : 0;
}

std::string file_time(std::string_view file) {
    const auto e = first_entry(file);
    return e ? e->time : std::string();
}

void find_file(std::string_view name, std::string_view dir, std::vector<std::string>& out,
               int depth) {
    // The set lasts for one search, so a later call searches the same folders again. `out` is not
    // cleared, and the names go after those it holds.
    std::set<FolderId> seen;
    find_in(name, std::string(dir), out, depth, seen);
}

bool is_cdrom(std::string_view root) {
    return drive_type(root) == DRIVE_CDROM;
}

bool is_diskette(std::string_view root) {
    return drive_type(root) == DRIVE_REMOVABLE;
}

std::vector<std::string> drives(int type) {
    std::vector<std::string> out;
    // Bit 0 stands for A:, bit 1 for B: and so on, so C: is tested with 1 << 2. A type other than
    // 0, 1 or 2 gives an empty list.
    const DWORD mapped = GetLogicalDrives();
    // The braces make a text of two characters. With parentheses the letter would be taken as a
    // count, and 'C' would give 67 colons.
    auto name = [](char letter) { return std::string{letter, ':'}; };
    if (type == 0 || type == 1)
        for (char d : {'A', 'B'})
            if (is_diskette(name(d) + "\\"))
                out.push_back(name(d));
    if (type == 0 || type == 2)
        for (char d = 'C'; d <= 'Z'; ++d)
            if ((mapped & (1u << (d - 'A'))) || is_cdrom(name(d) + "\\"))
                out.push_back(name(d));
    return out;
}

namespace {

std::string_view text_arg(const Value& v) {
    return v.is_string() ? v.str() : std::string_view();
}

// A native over one text (anything else reads as ""), answering what the
// function answers.
template <auto Fn>
Value text_fn(Args a) {
    // The return type of Fn picks the kind of value: a bool becomes a logical, a text a string, a
    // size a number. A date would come out as a plain number, which is why FDATE has its own
    // wrapper.
    return Value(Fn(text_arg(a[0])));
}

Value CNEWFILENAME(Args a) {
    return Value(new_file_name(text_arg(a[0]), text_arg(a[1])));
}

Value CTEMPFILE(Args a) {
    return Value(temp_file(text_arg(a[0]), text_arg(a[1])));
}

Value FDATE(Args a) {
    return Value::date(file_date(text_arg(a[0])));
}

Value strings_value(const std::vector<std::string>& names) {
    Value out = Value::array();
    for (const std::string& n : names)
        out.array_ptr()->push_back(Value(n));
    return out;
}

// AFINDFILE( cName, cDir, [aResult] ): the names are appended to aResult
// (a new array when it is none), which is answered.
Value AFINDFILE(Args a) {
    Value result = a[2].is_array() ? a[2] : Value::array();
    // Arguments that are not both text leave the array as it was, and it is still answered.
    if (!a[0].is_string() || !a[1].is_string())
        return result;
    std::vector<std::string> found;
    find_file(a[0].str(), a[1].str(), found);
    for (const std::string& n : found)
        result.array_ptr()->push_back(Value(n));
    return result;
}

Value ADRIVES(Args a) {
    return strings_value(drives(a[0].is_number() ? static_cast<int>(a[0].as_int()) : 0));
}

const rt::FunctionRegistrar kRegistrars[] = {
    {"LISDIR", &text_fn<is_dir>},
    {"LMKDIR", &text_fn<make_dir>},
    {"CFILEDISC", &text_fn<file_disc>},
    {"CFILEPATH", &text_fn<file_path>},
    {"CFILENOPATH", &text_fn<file_no_path>},
    {"CFILENAME", &text_fn<file_no_path>},
    {"CFILEMASK", &text_fn<file_mask>},
    {"CFILENOEXT", &text_fn<file_no_ext>},
    {"CFILEEXT", &text_fn<file_ext>},
    {"CFILESUBDIR", &text_fn<file_sub_dir>},
    {"CNEWFILENAME", &CNEWFILENAME},
    {"CTEMPFILE", &CTEMPFILE},
    {"FSIZE", &text_fn<file_size>},
    {"FDATE", &FDATE},
    {"FTIME", &text_fn<file_time>},
    {"AFINDFILE", &AFINDFILE},
    {"ADRIVES", &ADRIVES},
    {"ISCDROM", &text_fn<is_cdrom>},
    {"ISDISKETTE", &text_fn<is_diskette>},
};

} // namespace
} // namespace kestrel
