// FindFirstFile / FindNextFile: a folder listing filtered by a DOS pattern.
//
// Patterns match without regard to case. '*' matches any run of characters
// and '?' one character, or none at the end of the name or before a dot;
// "*.*" matches every name, dotted or not, and "name.*" matches "name" too.
// Entries come in a stable order (by upper-cased name), "." and ".." included
// below the root, as Win32 lists them.
#include "platform/kernel/codepage.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/objects.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/strings.h"

#include <win32/winbase.h>

#include <algorithm>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace kestrel::kernel {
namespace {

// Serves folder searches from a snapshot: find_first reads the whole folder, keeps the names that
// match, sorts them and stores the list behind a handle. find_next then walks that list by index,
// reading each file's attributes only when its entry is delivered, so files created later do not
// show up. The searches live in one process-wide table whose mutex covers adding, looking up and
// removing. Shared ownership keeps a list alive for a call that is still using it when the handle
// is closed.
struct Entry {
    std::string name; // UTF-8
    // Full native path, kept so that later calls can stat the entry even if the current directory
    // has changed.
    std::string native;
};

struct Search {
    std::vector<Entry> entries;
    // Index of the entry to deliver next; equal to entries.size() when the search is used up.
    std::size_t next = 0;
};

struct SearchTable {
    std::mutex mutex;
    HandleTable<Search> table{HandleKind::Find};
};

SearchTable& searches() {
    // The table is created on first use, which C++ makes thread-safe, and is not destroyed, so
    // searches can still be closed while other static objects are being torn down at exit.
    static auto* t = new SearchTable;
    return *t;
}

// Compares from the left and calls itself where a wildcard leaves a choice, going back to the next
// choice when the rest does not fit. Both views are consumed together, and a match needs both to
// end.
bool match_here(std::u16string_view pat, std::u16string_view name) {
    while (!pat.empty()) {
        char16_t p = pat[0];
        if (p == u'*') {
            pat.remove_prefix(1);
            if (pat.empty())
                return true;
            // Tries each possible length for the run, including the whole name, hence `<=`. For
            // "a*.*" and "abc" the match comes at the last step, where the name is empty and ".*"
            // accepts that.
            for (std::size_t i = 0; i <= name.size(); ++i)
                if (match_here(pat, name.substr(i)))
                    return true;
            return false;
        }
        if (p == u'?') {
            // DOS: a '?' may also match nothing at the end of the name or
            // in front of its dot.
            if (!name.empty() && match_here(pat.substr(1), name.substr(1)))
                return true;
            // "a?.txt" matches "a.txt" this way: letting '?' take the dot leaves ".txt" against
            // "txt", which fails, so '?' takes nothing and ".txt" meets ".txt".
            return (name.empty() || name[0] == u'.') && match_here(pat.substr(1), name);
        }
        if (name.empty()) {
            // "name.*" and "name." also match a name without an extension.
            if (p == u'.' && (pat.size() == 1 || pat.substr(1) == u"*"))
                return true;
            return false;
        }
        if (upper_char(p) != upper_char(name[0]))
            return false;
        pat.remove_prefix(1);
        name.remove_prefix(1);
    }
    // Characters left over in the name mean no match, so the pattern "abc" does not accept "abcd".
    return name.empty();
}

bool dos_match(const std::u16string& pattern, const std::u16string& name) {
    if (pattern == u"*" || pattern == u"*.*")
        return true;
    // "*." asks for names without an extension: "Makefile" passes and "a.txt" does not. "." and
    // ".." contain dots but are let through as folder entries.
    if (pattern == u"*.")
        return name.find(u'.') == std::u16string::npos || name == u"." || name == u"..";
    return match_here(pattern, name);
}

std::u16string upper(const std::u16string& s) {
    std::u16string out = s;
    for (auto& c : out)
        c = upper_char(c);
    return out;
}

// Splits "dir\pat*" into the folder part (as written) and the pattern.
void split_pattern(const std::string& path, std::string& folder, std::string& pattern) {
    std::size_t sep = path.find_last_of("\\/");
    if (sep == std::string::npos) {
        // A drive without a separator means that drive's current folder: "C:*.txt" splits into
        // "C:." and "*.txt", while plain "*.txt" gets the folder ".".
        std::size_t colon = path.size() >= 2 && path[1] == ':' ? 2 : 0;
        folder = path.substr(0, colon);
        pattern = path.substr(colon);
        if (folder.size() == 2)
            folder += '.';
        else
            folder = ".";
        return;
    }
    // The separator stays with the folder, because "C:\" is the root but "C:" alone is not. A path
    // ending in a separator leaves the pattern empty, which find_first rejects.
    folder = path.substr(0, sep + 1);
    pattern = path.substr(sep + 1);
}

template <class Data, class C>
void fill(Data* data, const Entry& e) {
    struct stat st;
    std::memset(data, 0, sizeof *data);
    // stat fails on a symbolic link whose target is gone; lstat then describes the link itself, so
    // it can still be listed.
    if (::stat(e.native.c_str(), &st) != 0)
        ::lstat(e.native.c_str(), &st);
    data->dwFileAttributes = native_attributes(e.native, st.st_mode);
    file_times(e.native, &data->ftCreationTime, &data->ftLastAccessTime, &data->ftLastWriteTime);
    if (!S_ISDIR(st.st_mode)) {
        auto size = static_cast<std::uint64_t>(st.st_size);
        // The 64-bit size is split in two: 5368709120 bytes give high 1 and low 1073741824.
        // Folders keep the zeros from the memset.
        data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data->nFileSizeLow = static_cast<DWORD>(size);
    }
    auto name = out_text(e.name, C{});
    // There is no length check here; the entry must have passed fits() for the same C, or the copy
    // would run past the name field.
    std::copy(name.begin(), name.end(), data->cFileName);
    data->cFileName[name.size()] = 0;
}

// The entry fits the structure's MAX_PATH name field in this encoding.
template <class C>
bool fits(const Entry& e) {
    return out_text(e.name, C{}).size() < MAX_PATH;
}

template <class Data, class C>
HANDLE find_first(const std::string& path, Data* data) {
    if (!data || path.empty()) {
        SetLastError(path.empty() ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string folder_text, pattern_text;
    split_pattern(path, folder_text, pattern_text);
    if (pattern_text.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    ResolvedPath folder = resolve_path(folder_text);
    if (folder.error || !folder.exists) {
        SetLastError(folder.error ? folder.error : ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    DIR* d = ::opendir(folder.native.c_str());
    if (!d) {
        SetLastError(errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : error_from_errno(errno));
        return INVALID_HANDLE_VALUE;
    }
    std::u16string pattern = utf8_to_utf16(pattern_text);
    auto search = std::make_shared<Search>();
    // Empty for the root, so that entry paths become "/name" and not "//name".
    std::string base = folder.native == "/" ? "" : folder.native;
    while (dirent* de = ::readdir(d)) {
        std::string name = de->d_name;
        if (folder.native == "/" && (name == "." || name == ".."))
            continue;
        if (!dos_match(pattern, utf8_to_utf16(name)))
            continue;
        Entry e{name, base + "/" + name};
        // A name too long for the result structure is left out of the listing, not cut short,
        // since a shortened name could not be opened.
        if (fits<C>(e))
            search->entries.push_back(std::move(e));
    }
    ::closedir(d);
    if (search->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // readdir gives no fixed order. "A.txt" and "a.txt" can both exist and are equal in upper
    // case, so the original bytes decide and "A.txt" comes first.
    std::sort(search->entries.begin(), search->entries.end(), [](const Entry& a, const Entry& b) {
        auto ua = upper(utf8_to_utf16(a.name)), ub = upper(utf8_to_utf16(b.name));
        return ua != ub ? ua < ub : a.name < b.name;
    });
    fill<Data, C>(data, search->entries[0]);
    // Entry 0 is delivered by this call, so find_next begins at 1. This has to be done before the
    // list is moved into the table.
    search->next = 1;
    SearchTable& t = searches();
    // The lock is taken only now, so that reading a large folder does not hold up other searches.
    std::lock_guard lock(t.mutex);
    HandleValue v = t.table.add(std::move(search));
    if (!v) {
        SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_SUCCESS);
    return to_handle<HANDLE>(v);
}

template <class Data, class C>
BOOL find_next(HANDLE h, Data* data) {
    std::shared_ptr<Search> s;
    {
        SearchTable& t = searches();
        std::lock_guard lock(t.mutex);
        // The shared pointer lets the lock go before any file is touched; a FindClose on another
        // thread cannot free the list during this call.
        s = t.table.share(to_value(h));
    }
    if (!s) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Entries deleted since the listing are skipped.
    while (s->next < s->entries.size()) {
        // The index moves on before the entry is checked, so a vanished file is passed once and
        // not tried again.
        const Entry& e = s->entries[s->next++];
        struct stat st;
        // lstat looks at the entry itself, so a link with a missing target still counts as
        // present.
        if (::lstat(e.native.c_str(), &st) != 0)
            continue;
        fill<Data, C>(data, e);
        return TRUE;
    }
    // The index stays at the end, so further calls on the handle give the same result until it is
    // closed.
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
}

} // namespace

bool close_find_handle(HandleValue h) {
    // Declared before the lock and therefore destroyed after it: a long list is freed once the
    // mutex is released.
    std::shared_ptr<Search> s;
    SearchTable& t = searches();
    std::lock_guard lock(t.mutex);
    s = t.table.remove(h);
    return s != nullptr;
}

} // namespace kestrel::kernel

using namespace kestrel::kernel;

// The template arguments must belong together: the structure fixes the layout, and the character
// type fixes the encoding of the name and the unit in which its length limit is counted.
WINBASEAPI HANDLE WINAPI FindFirstFileA(LPCSTR n, LPWIN32_FIND_DATAA d) {
    return find_first<WIN32_FIND_DATAA, char>(utf8_arg(n), d);
}
WINBASEAPI HANDLE WINAPI FindFirstFileW(LPCWSTR n, LPWIN32_FIND_DATAW d) {
    return find_first<WIN32_FIND_DATAW, char16_t>(utf8_arg(n), d);
}
WINBASEAPI BOOL WINAPI FindNextFileA(HANDLE h, LPWIN32_FIND_DATAA d) {
    return find_next<WIN32_FIND_DATAA, char>(h, d);
}
WINBASEAPI BOOL WINAPI FindNextFileW(HANDLE h, LPWIN32_FIND_DATAW d) {
    return find_next<WIN32_FIND_DATAW, char16_t>(h, d);
}
WINBASEAPI BOOL WINAPI FindClose(HANDLE h) {
    if (close_find_handle(to_value(h)))
        return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}
