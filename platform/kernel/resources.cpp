// Resources: FindResource and friends over the .RES file behind a module.
// A module's directory is parsed once; its handles (one per entry, made at
// attach time) and its data live until the module goes or is given other
// resources. LoadResource answers the data's address, as Win32 does for a
// mapped image, so LockResource has nothing to do.
#include "platform/kernel/resources.h"

#include "platform/kernel/codepage.h"
#include "platform/kernel/strings.h"

#include <win32/winbase.h>
#include <win32/winerror.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace kestrel::kernel {
namespace {

// ---------------------------------------------------------------------------
// The file format

class Reader {
public:
    // pos must not exceed end, and end must lie within the bytes: the checks subtract without
    // sign, so a position past the end would look like plenty of room.
    Reader(std::span<const std::uint8_t> b, std::size_t pos, std::size_t end)
        : b_(b), pos_(pos), end_(end) {}

    // Reads the low byte first, whatever the host's byte order. On failure neither the position
    // nor the output changes.
    bool u16(WORD& out) {
        if (end_ - pos_ < 2)
            return false;
        out = static_cast<WORD>(b_[pos_] | (b_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }
    // Low word first: the bytes 78 56 34 12 give 0x12345678. A failure in the second half leaves
    // the position two bytes on, so a caller has to give up on the entry.
    bool u32(DWORD& out) {
        WORD lo, hi;
        if (!u16(lo) || !u16(hi))
            return false;
        out = lo | (static_cast<DWORD>(hi) << 16);
        return true;
    }
    // An ordinal (0xFFFF, id) or a NUL-terminated UTF-16 string.
    bool id(ResId& out) {
        // The first word decides the form. A leading zero word is an empty name, and a string that
        // reaches the limit without its NUL fails. Characters are appended, so the output must
        // start out with empty text.
        WORD w;
        if (!u16(w))
            return false;
        if (w == 0xFFFF) {
            out.is_ordinal = true;
            return u16(out.ordinal);
        }
        out.is_ordinal = false;
        while (w != 0) {
            out.text.push_back(static_cast<char16_t>(w));
            if (!u16(w))
                return false;
        }
        return true;
    }
    bool align4(std::size_t base) {
        // Padding counts from base, the start of the entry. At 22 bytes in, 22 % 4 is 2 and two
        // bytes are skipped; at 24 the outer % 4 turns 4 into 0.
        std::size_t pad = (4 - (pos_ - base) % 4) % 4;
        if (end_ - pos_ < pad)
            return false;
        pos_ += pad;
        return true;
    }
    std::size_t pos() const { return pos_; }

private:
    std::span<const std::uint8_t> b_;
    std::size_t pos_;
    // One past the last readable byte: the end of the file for the first reader in parse_entry,
    // the end of the header for the second.
    std::size_t end_;
};

// One header and its data at `pos`; `next` is where the following entry
// starts. False when anything lies outside the file.
bool parse_entry(std::span<const std::uint8_t> bytes, std::size_t pos, ResEntry& e,
                 std::size_t& next) {
    std::size_t total = bytes.size();
    Reader head(bytes, pos, total);
    DWORD data_size, header_size;
    if (!head.u32(data_size) || !head.u32(header_size))
        return false;
    // Headers are whole DWORDs, so every entry and its data stay DWORD
    // aligned and UTF-16 data can be read in place.
    if (header_size < 8 || header_size % 4 != 0 || header_size > total - pos)
        return false;
    std::size_t header_end = pos + header_size;
    // Limited to the header, so an overlong name cannot run on into the data. The minimum size of
    // 8 checked above keeps the start within that limit.
    Reader r(bytes, pos + 8, header_end);
    DWORD data_version, version, characteristics;
    WORD memory_flags;
    // The reads follow the field order of the file, and || stops at the first failure. The version
    // fields, flags and characteristics are read just to check that they fit, then dropped.
    if (!r.id(e.type) || !r.id(e.name) || !r.align4(pos) || !r.u32(data_version) ||
        !r.u16(memory_flags) || !r.u16(e.language) || !r.u32(version) || !r.u32(characteristics))
        return false;
    // Compared by subtraction, because adding a huge data_size to the offset first could wrap on a
    // 32-bit size_t.
    if (data_size > total - header_end)
        return false;
    // Data start where the header says it ends, not where the reader stopped, so extra header
    // bytes are skipped.
    e.offset = header_end;
    e.size = data_size;
    std::size_t end = header_end + data_size;
    // Data ending at offset 70 put the next entry at 72. The last entry may lack its padding,
    // hence the cap at the file size.
    std::size_t pad = (4 - end % 4) % 4;
    next = std::min(total, end + pad);
    return true;
}

} // namespace

// One malformed entry rejects the whole file, while an empty file gives an empty list. The loop
// ends because an accepted entry moves at least 8 bytes forward.
std::optional<std::vector<ResEntry>> parse_res(std::span<const std::uint8_t> bytes) {
    std::vector<ResEntry> out;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        ResEntry e;
        std::size_t next = 0;
        if (!parse_entry(bytes, pos, e, next))
            return std::nullopt;
        // The empty entry that marks a 32-bit resource file names type 0.
        if (!(e.type.is_ordinal && e.type.ordinal == 0))
            out.push_back(std::move(e));
        pos = next;
    }
    return out;
}

namespace {

// ---------------------------------------------------------------------------
// Modules' directories

struct ResourceSet {
    // The owner, which entry_of compares with the module the caller names.
    HandleValue module = 0;
    // LoadResource hands out addresses inside this buffer, so it must not be resized or replaced
    // once the set is published.
    std::vector<std::uint8_t> bytes;
    std::vector<ResEntry> entries;
    std::vector<HandleValue> handles; // one per entry, same order
};

struct ResInfo {
    // Weak, so that a handle's record does not keep the data alive; once the set is gone, lock()
    // gives null and the handle is invalid.
    std::weak_ptr<ResourceSet> set;
    std::size_t index = 0;
};

struct Store {
    // Guards the three members below. It is not recursive, so nothing may call attach_resources or
    // detach_resources while holding it.
    std::mutex mutex;
    HandleTable<ResInfo> infos{HandleKind::Resource};
    // The lasting reference to each set. Lookups take a copy of the pointer, so a set being read
    // survives a detach on another thread.
    std::unordered_map<HandleValue, std::shared_ptr<ResourceSet>> by_module;
    // Modules whose default file was already looked for, so that a program without one does not go
    // back to the disk on each lookup.
    std::unordered_set<HandleValue> program_tried;
};

Store& store() {
    // Never deleted, so it remains usable while other static objects are being destroyed at exit.
    static auto* s = new Store;
    return *s;
}

// The caller holds s.mutex. Handles go first, since the list of them lives in the set that the
// erase may free.
void drop_locked(Store& s, HandleValue module) {
    auto it = s.by_module.find(module);
    if (it == s.by_module.end())
        return;
    for (HandleValue h : it->second->handles)
        s.infos.remove(h);
    s.by_module.erase(it);
}

std::optional<std::vector<std::uint8_t>> read_file(const std::string& native) {
    std::ifstream in(native, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    if (in.bad())
        return std::nullopt;
    return bytes;
}

// "<program>.res" beside the executable, a trailing ".exe" replaced.
std::string program_res_file() {
    // "/opt/Demo.EXE" becomes "/opt/Demo.res", and "/opt/demo" becomes "/opt/demo.res".
    std::string exe = program_file();
    if (exe.size() > 4 && iequals_utf8(exe.substr(exe.size() - 4), ".exe"))
        exe.resize(exe.size() - 4);
    return exe + ".res";
}

// The directory of a module, loading the program's own file on first use.
// Sets the Win32 error and answers null when there is none.
std::shared_ptr<ResourceSet> module_set(HMODULE h) {
    if (!h)
        h = program_module_handle();
    HandleValue v = to_value(h);
    if (!module_is_live(v)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    Store& s = store();
    bool try_program = false;
    {
        std::lock_guard lock(s.mutex);
        if (auto it = s.by_module.find(v); it != s.by_module.end())
            return it->second;
        // The insert runs just for the program's own module and reports true the first time, so
        // other modules are never marked and the file is tried once until a detach clears the
        // mark.
        try_program = v == to_value(program_module_handle()) && s.program_tried.insert(v).second;
    }
    // Called with the lock released, because attach_resources takes the same mutex and would
    // deadlock. The set is then looked up afresh, as another thread may have replaced or detached
    // it.
    if (try_program && attach_resource_file(h, program_res_file())) {
        std::lock_guard lock(s.mutex);
        if (auto it = s.by_module.find(v); it != s.by_module.end())
            return it->second;
    }
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
}

// A lookup key from an A or W argument: ordinals, "#123", or a name.
template <class C>
std::optional<ResId> key_of(const C* p) {
    ResId k;
    // MAKEINTRESOURCE packs an id into the pointer itself, so a value below 0x10000 is a number
    // and must not be dereferenced.
    if ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0) {
        k.ordinal = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(p));
        return k;
    }
    std::u16string text;
    if constexpr (sizeof(C) == 1)
        text = ansi_to_utf16(p);
    else
        text = p;
    // "#123" becomes ordinal 123. A lone "#" is an ordinary name, while "#12a" or "#70000" gives
    // no key at all.
    if (text.size() > 1 && text[0] == u'#') {
        unsigned n = 0;
        for (std::size_t i = 1; i < text.size(); ++i) {
            if (text[i] < u'0' || text[i] > u'9')
                return std::nullopt;
            n = n * 10 + static_cast<unsigned>(text[i] - u'0');
            // Tested after each digit, so n is at most 65535 before the next multiplication and
            // cannot overflow.
            if (n > 0xFFFF)
                return std::nullopt;
        }
        k.ordinal = static_cast<WORD>(n);
        return k;
    }
    k.is_ordinal = false;
    // The key is put in upper case once here; matches() then converts just the entry's side.
    for (auto& c : text)
        c = upper_char(c);
    k.text = std::move(text);
    return k;
}

// Not symmetric: key must come from key_of, already in upper case. An ordinal never equals a name,
// even one spelled with the same digits.
bool matches(const ResId& id, const ResId& key) {
    if (id.is_ordinal != key.is_ordinal)
        return false;
    if (id.is_ordinal)
        return id.ordinal == key.ordinal;
    if (id.text.size() != key.text.size())
        return false;
    for (std::size_t i = 0; i < id.text.size(); ++i)
        if (upper_char(id.text[i]) != key.text[i])
            return false;
    return true;
}

// language 0 takes the first entry of the name; others must match exactly.
template <class C>
HRSRC find(HMODULE module, const C* type, const C* name, WORD language) {
    if (!type || !name) {
        SetLastError(!type ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    std::shared_ptr<ResourceSet> set = module_set(module);
    if (!set)
        return nullptr;
    std::optional<ResId> tkey = key_of(type), nkey = key_of(name);
    if (!tkey) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    // These flags record how far the search got, which picks the error at the end: a known type
    // and name in the wrong language reports the language, not the name.
    bool type_seen = false, name_seen = false;
    for (std::size_t i = 0; i < set->entries.size(); ++i) {
        const ResEntry& e = set->entries[i];
        if (!matches(e.type, *tkey))
            continue;
        type_seen = true;
        // A malformed name is tested here rather than up front, so that an unknown type is still
        // reported first.
        if (!nkey || !matches(e.name, *nkey))
            continue;
        name_seen = true;
        // Entries are scanned in file order, so language 0 gets whichever translation the file
        // lists first.
        if (language == 0 || e.language == language)
            return to_handle<HRSRC>(set->handles[i]);
    }
    SetLastError(!type_seen   ? ERROR_RESOURCE_TYPE_NOT_FOUND
                 : !name_seen ? ERROR_RESOURCE_NAME_NOT_FOUND
                              : ERROR_RESOURCE_LANG_NOT_FOUND);
    return nullptr;
}

// The set and entry behind a resource handle, checked against the module
// when one is given.
std::shared_ptr<ResourceSet> entry_of(HMODULE module, HRSRC res, std::size_t& index) {
    // Resolved before the lock: FreeLibrary takes the module lock first.
    HandleValue owner = to_value(module ? module : program_module_handle());
    Store& s = store();
    std::lock_guard lock(s.mutex);
    // The record is used just while the lock is held; what leaves this function is the shared
    // pointer and the index.
    const ResInfo* info = s.infos.get(to_value(res));
    std::shared_ptr<ResourceSet> set = info ? info->set.lock() : nullptr;
    if (!set || set->module != owner) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    index = info->index;
    return set;
}

// An id for an enumeration callback: the ordinal as MAKEINTRESOURCE, or
// the name in the ANSI page, kept alive in `keep`.
LPSTR id_arg(const ResId& id, std::string& keep) {
    // The ordinal travels as the pointer value and leaves keep alone. For a name, the result is
    // valid until keep changes or goes out of scope.
    if (id.is_ordinal)
        return reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(id.ordinal));
    keep = utf16_to_ansi(id.text);
    return keep.data();
}

} // namespace

bool attach_resources(HMODULE module, std::vector<std::uint8_t> bytes) {
    HandleValue v = to_value(module);
    if (!module_is_live(v)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // Parsed before the lock and before the old set is dropped, so a malformed file leaves the
    // module's present resources in place.
    std::optional<std::vector<ResEntry>> entries = parse_res(bytes);
    if (!entries) {
        SetLastError(ERROR_BAD_FORMAT);
        return false;
    }
    auto set = std::make_shared<ResourceSet>();
    set->module = v;
    // Entries store offsets rather than pointers, so moving the buffer after parsing does not
    // disturb them.
    set->bytes = std::move(bytes);
    set->entries = std::move(*entries);
    Store& s = store();
    std::lock_guard lock(s.mutex);
    // From here on the old handles are invalid, even if making the new ones fails.
    drop_locked(s, v);
    for (std::size_t i = 0; i < set->entries.size(); ++i) {
        auto info = std::make_shared<ResInfo>();
        info->set = set;
        info->index = i;
        HandleValue h = s.infos.add(std::move(info));
        if (!h) {
            // The set is not in by_module yet, so drop_locked would not find it; the handles made
            // so far are removed by hand.
            for (HandleValue made : set->handles)
                s.infos.remove(made);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return false;
        }
        set->handles.push_back(h);
    }
    // Published last and under the same lock, so no lookup meets a set whose handles are
    // incomplete.
    s.by_module[v] = std::move(set);
    return true;
}

// Takes a native path, not a Windows one. A file that cannot be read leaves the current resources
// attached.
bool attach_resource_file(HMODULE module, const std::string& native) {
    std::optional<std::vector<std::uint8_t>> bytes = read_file(native);
    if (!bytes) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    return attach_resources(module, std::move(*bytes));
}

// Takes the bare value and does not ask whether the module is live. Clearing the mark lets a later
// module with the same value try its file again.
void detach_resources(HandleValue module) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    drop_locked(s, module);
    s.program_tried.erase(module);
}

} // namespace kestrel::kernel

using namespace kestrel::kernel;

WINBASEAPI HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
    // The name comes before the type in this call, the reverse of find() and the Ex versions.
    // Language 0 accepts any language.
    return find(hModule, lpType, lpName, 0);
}

WINBASEAPI HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
    return find(hModule, lpType, lpName, 0);
}

WINBASEAPI HRSRC WINAPI FindResourceExA(HMODULE hModule, LPCSTR lpType, LPCSTR lpName,
                                        WORD wLanguage) {
    return find(hModule, lpType, lpName, wLanguage);
}

WINBASEAPI HRSRC WINAPI FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName,
                                        WORD wLanguage) {
    return find(hModule, lpType, lpName, wLanguage);
}

WINBASEAPI HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo) {
    std::size_t i = 0;
    std::shared_ptr<ResourceSet> set = entry_of(hModule, hResInfo, i);
    if (!set)
        return nullptr;
    // The data stay where they are for as long as the module has them.
    return const_cast<std::uint8_t*>(set->bytes.data() + set->entries[i].offset);
}

WINBASEAPI LPVOID WINAPI LockResource(HGLOBAL hResData) {
    return hResData;
}

WINBASEAPI DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo) {
    std::size_t i = 0;
    std::shared_ptr<ResourceSet> set = entry_of(hModule, hResInfo, i);
    // Zero can also mean an empty resource; just the failure sets the last error.
    return set ? set->entries[i].size : 0;
}

WINBASEAPI BOOL WINAPI FreeResource(HGLOBAL) {
    // Resource data go with their module; like Win32 this reports FALSE.
    return FALSE;
}

WINBASEAPI BOOL WINAPI EnumResourceTypesA(HMODULE hModule, ENUMRESTYPEPROCA lpEnumFunc,
                                          LONG_PTR lParam) {
    if (!lpEnumFunc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The shared pointer keeps the entries alive through the callbacks, which run without the lock
    // and so may look up or load resources themselves.
    std::shared_ptr<ResourceSet> set = module_set(hModule);
    if (!set)
        return FALSE;
    std::vector<const ResId*> seen;
    for (const ResEntry& e : set->entries) {
        bool dup = false;
        // Comparing both the ordinal and the text works because parsing fills in one and leaves
        // the other at its default.
        for (const ResId* t : seen)
            dup = dup || (t->is_ordinal == e.type.is_ordinal && t->ordinal == e.type.ordinal &&
                          t->text == e.type.text);
        if (dup)
            continue;
        seen.push_back(&e.type);
        std::string keep;
        // The callback gets the module as the caller passed it, null included. A zero answer ends
        // the enumeration and makes the whole call fail.
        if (!lpEnumFunc(hModule, id_arg(e.type, keep), lParam)) {
            SetLastError(ERROR_RESOURCE_ENUM_USER_STOP);
            return FALSE;
        }
    }
    return TRUE;
}

WINBASEAPI BOOL WINAPI EnumResourceNamesA(HMODULE hModule, LPCSTR lpType,
                                          ENUMRESNAMEPROCA lpEnumFunc, LONG_PTR lParam) {
    if (!lpEnumFunc || !lpType) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::shared_ptr<ResourceSet> set = module_set(hModule);
    if (!set)
        return FALSE;
    // A malformed type such as "#1x" gives no key, so no entry matches and the call ends with the
    // type-not-found error.
    std::optional<ResId> tkey = key_of(lpType);
    bool any = false;
    std::vector<const ResId*> seen;
    for (const ResEntry& e : set->entries) {
        if (!tkey || !matches(e.type, *tkey))
            continue;
        any = true;
        bool dup = false;
        for (const ResId* n : seen)
            dup = dup || (n->is_ordinal == e.name.is_ordinal && n->ordinal == e.name.ordinal &&
                          n->text == e.name.text);
        if (dup)
            continue; // the same name in another language
        // Points into the set's entries, which stay put while the shared pointer is held.
        seen.push_back(&e.name);
        std::string keep;
        if (!lpEnumFunc(hModule, lpType, id_arg(e.name, keep), lParam)) {
            SetLastError(ERROR_RESOURCE_ENUM_USER_STOP);
            return FALSE;
        }
    }
    if (!any) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}
