// Modules: LoadLibrary on dlopen. The platform's own DLL names map to its
// libraries, found beside this one; other names are tried as shared
// objects. Module handles live in a handle table and are reference counted.
#include "platform/kernel/handle_table.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/resources.h"
#include "platform/kernel/strings.h"

#include <win32/winbase.h>

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <unordered_map>

namespace kestrel::kernel {
namespace {

// One entry per opened library or resource file, owned through shared_ptr. Whoever drops the last
// pointer closes the library, so an entry must never share its dlopen reference with another
// owner.
struct Module {
    void* dl = nullptr; // null for a module of resources only
    // Counts LoadLibrary calls not yet matched by FreeLibrary. It stays 0 for a permanent module
    // until somebody also loads it by name.
    unsigned refs = 0;
    bool permanent = false; // the program, and modules reached by GetModuleHandle
    std::string path;       // native file of the module; empty for the program

    // A permanent module keeps its dlopen reference for the life of the process, because
    // GetModuleHandle callers hold a handle they never give back.
    ~Module() {
        if (dl && !permanent)
            ::dlclose(dl);
    }
};

// The mutex guards all the other fields. It is not recursive, so code holding it must not call
// FreeLibrary or module_is_live, or open a library whose constructors might load modules.
struct ModuleTable {
    std::mutex mutex;
    HandleTable<Module> table{HandleKind::Module};
    // Finds the module for a dlopen handle. dlopen answers the same pointer for the same library,
    // so two spellings of a name end at one module. Resource modules and the program are not
    // entered here.
    std::unordered_map<void*, HandleValue> by_dl;
    HandleValue program = 0;
};

// Allocated once and never deleted, so code that runs during process exit can still use the table,
// and no library is closed by static destruction.
ModuleTable& modules() {
    static auto* t = new ModuleTable;
    return *t;
}

// Changes ASCII letters only. Bytes of multi-byte UTF-8 characters stay as they are and the length
// is unchanged, so offsets found in the result also fit the original string.
std::string upper_ascii(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return s;
}

// Our own library for one of the platform's DLL names, or "".
std::string platform_library(const std::string& name) {
    std::string base = upper_ascii(name);
    for (const char* ext : {".DLL", ".DRV"})
        if (base.size() > 4 && base.compare(base.size() - 4, 4, ext) == 0)
            base.resize(base.size() - 4);
    static const std::pair<const char*, const char*> kMap[] = {
        {"KERNEL32", "kernel"}, {"USER32", "user"},   {"GDI32", "gdi"},
        {"MSIMG32", "gdi"},     {"COMCTL32", "user"}, {"COMDLG32", "comdlg"},
        {"ADVAPI32", "advapi"}, {"SHELL32", "user"},  {"WINSPOOL", "gdi"},
    };
    for (auto& [dll, lib] : kMap)
        if (base == dll)
            return std::string("libkestrel_") + lib + ".so";
    return {};
}

// Asks the dynamic linker which file holds the code of LoadLibraryA, then follows symbolic links,
// so the sibling libraries are looked for beside the real file and not beside a link to it.
std::string own_folder() {
    Dl_info info;
    if (!::dladdr(reinterpret_cast<void*>(&LoadLibraryA), &info) || !info.dli_fname)
        return ".";
    char buf[PATH_MAX];
    std::string path = ::realpath(info.dli_fname, buf) ? buf : info.dli_fname;
    return path.substr(0, path.find_last_of('/'));
}

std::string self_executable() {
    char buf[PATH_MAX];
    // readlink does not terminate its result, so the string is built from the returned length. An
    // unreadable link gives an empty string.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    return std::string(buf, static_cast<std::size_t>(n));
}

bool has_separator(const std::string& s) {
    return s.find_first_of("\\/") != std::string::npos;
}

// The native files to try for a module name, in order.
std::vector<std::string> candidates(const std::string& name) {
    std::vector<std::string> out;
    // A platform name has exactly one candidate. No file of the same name in the program's folder
    // or on the system's search path can take its place.
    if (std::string lib = platform_library(name); !lib.empty()) {
        out.push_back(own_folder() + "/" + lib);
        return out;
    }
    // A name with a folder or a drive letter is tried only at that place. If the path does not
    // resolve, the list stays empty and load goes on to the resource files.
    if (has_separator(name) || (name.size() > 1 && name[1] == ':')) {
        ResolvedPath r = resolve_path(name);
        if (!r.error)
            out.push_back(r.native);
        return out;
    }
    // Like Win32, the program's own folder comes first, then the system's
    // search path.
    std::vector<std::string> names{name};
    // The upper-case copy serves only the suffix test; the stem keeps the caller's spelling.
    // "Foo.dll" gives the names "Foo.dll", "Foo.so" and "libFoo.so", in that order.
    std::string upper = upper_ascii(name);
    if (upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".DLL") == 0) {
        std::string stem = name.substr(0, name.size() - 4);
        names.push_back(stem + ".so");
        names.push_back("lib" + stem + ".so");
    }
    std::string exe = self_executable();
    std::string exe_dir = exe.substr(0, exe.find_last_of('/'));
    for (const std::string& n : names) {
        // Going through resolve_path lets a file match when its name differs only in case. Names
        // that do not exist are left out here.
        ResolvedPath r = resolve_path(exe_dir + "/" + n);
        if (!r.error && r.exists)
            out.push_back(r.native);
    }
    // The bare names come last. Without a slash, dlopen looks for them along its own search path.
    out.insert(out.end(), names.begin(), names.end());
    return out;
}

// The .RES files that stand for a module name when no library exists:
// "<name without .dll>.res", searched where libraries are (the program's
// folder, then the folders of LD_LIBRARY_PATH), or at the path given.
std::vector<std::string> resource_candidates(const std::string& name) {
    std::string stem = name;
    std::string upper = upper_ascii(name);
    if (upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".DLL") == 0)
        stem.resize(stem.size() - 4);
    std::string file = stem + ".res";
    std::vector<std::string> out;
    // Keeps only files that exist, under the spelling found on disk.
    auto add = [&](const std::string& path) {
        ResolvedPath r = resolve_path(path);
        if (!r.error && r.exists)
            out.push_back(r.native);
    };
    if (has_separator(name) || (name.size() > 1 && name[1] == ':')) {
        add(file);
        return out;
    }
    std::string exe = self_executable();
    add(exe.substr(0, exe.find_last_of('/')) + "/" + file);
    if (const char* env = std::getenv("LD_LIBRARY_PATH")) {
        std::string dirs = env;
        // Splits at colons, and the last entry needs none after it. "/opt/a::lib" has 11
        // characters: the pieces are "/opt/a", "" and "lib", of which only the first is searched,
        // and the loop ends when at reaches 12.
        for (std::size_t at = 0; at <= dirs.size();) {
            std::size_t end = dirs.find(':', at);
            if (end == std::string::npos)
                end = dirs.size();
            std::string dir = dirs.substr(at, end - at);
            if (!dir.empty() && dir[0] == '/') // relative entries would mean the current folder
                add(dir + "/" + file);
            at = end + 1;
        }
    }
    return out;
}

// Turns a fresh dlopen reference into a module handle. The caller must hold t.mutex and gives up
// its reference to dl: it either moves into the new module or is closed here as a duplicate.
HandleValue enter(ModuleTable& t, void* dl, const std::string& path, bool permanent) {
    if (auto it = t.by_dl.find(dl); it != t.by_dl.end()) {
        Module* m = t.table.get(it->second);
        // A module that is already permanent stays so; a load only adds to its count.
        if (!permanent)
            ++m->refs;
        ::dlclose(dl); // the table already holds this library open
        return it->second;
    }
    auto m = std::make_shared<Module>();
    m->dl = dl;
    m->refs = permanent ? 0 : 1;
    m->permanent = permanent;
    m->path = path;
    HandleValue v = t.table.add(m);
    if (!v) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    t.by_dl[dl] = v;
    return v;
}

std::string library_path(void* dl, const std::string& fallback) {
    // The file a handle came from, through one of its symbols' addresses.
    link_map* map = nullptr;
    // The link map's name is empty for the main program, and then the fallback is used.
    if (::dlinfo(dl, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name) {
        char buf[PATH_MAX];
        return ::realpath(map->l_name, buf) ? buf : map->l_name;
    }
    return fallback;
}

// A module of resources only, as Win32 maps a data file: one module per
// file, reference counted, without code.
HMODULE load_resource_only(const std::string& native) {
    ModuleTable& t = modules();
    HandleValue v = 0;
    {
        // The lock ends with this block, before the resources are attached. The failure path below
        // calls FreeLibrary, which takes the same mutex and would otherwise deadlock.
        std::lock_guard lock(t.mutex);
        HandleValue found = 0;
        t.table.for_each([&](HandleValue h, const Module& m) {
            // The program is permanent and code modules have a dl, so only resource modules can
            // match. The native path is what identifies them.
            if (!m.dl && !m.permanent && m.path == native)
                found = h;
        });
        if (found) {
            ++t.table.get(found)->refs;
            return to_handle<HMODULE>(found);
        }
        auto m = std::make_shared<Module>();
        m->refs = 1;
        m->path = native;
        v = t.table.add(m);
        if (!v) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    HMODULE h = to_handle<HMODULE>(v);
    if (attach_resource_file(h, native))
        return h;
    // FreeLibrary takes the count from 1 to 0 and removes the entry. The error is saved first so
    // that the caller sees why attaching failed, whatever the cleanup sets.
    DWORD err = GetLastError();
    FreeLibrary(h);
    SetLastError(err);
    return nullptr;
}

HMODULE load(const std::string& name) {
    if (name.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    for (const std::string& file : candidates(name)) {
        // Opened before the mutex is taken, because the library's constructors run inside dlopen
        // and may load modules themselves. RTLD_NOW makes unresolved functions fail here and not
        // at their first call.
        void* dl = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!dl)
            continue;
        ModuleTable& t = modules();
        std::lock_guard lock(t.mutex);
        HandleValue v = enter(t, dl, library_path(dl, file), false);
        return v ? to_handle<HMODULE>(v) : nullptr;
    }
    for (const std::string& file : resource_candidates(name)) {
        HMODULE h = load_resource_only(file);
        // Only a file that is not found moves the search on. Any other error ends it and stays set
        // for the caller.
        if (h || GetLastError() != ERROR_FILE_NOT_FOUND)
            return h;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

// Made at the first request and kept from then on. The path stays empty, which module_file_name
// reads as the running executable.
HMODULE program_module() {
    ModuleTable& t = modules();
    std::lock_guard lock(t.mutex);
    if (!t.program) {
        void* dl = ::dlopen(nullptr, RTLD_NOW);
        auto m = std::make_shared<Module>();
        m->dl = dl;
        m->permanent = true;
        t.program = t.table.add(m);
    }
    return to_handle<HMODULE>(t.program);
}

// A module already in the process, without taking a reference.
HMODULE loaded_module(const std::string& name) {
    for (const std::string& file : candidates(name)) {
        // RTLD_NOLOAD finds a library only if it is already in the process, but success still adds
        // a reference, which has to be given back or kept.
        void* dl = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!dl)
            continue;
        ModuleTable& t = modules();
        std::lock_guard lock(t.mutex);
        if (auto it = t.by_dl.find(dl); it != t.by_dl.end()) {
            ::dlclose(dl);
            return to_handle<HMODULE>(it->second);
        }
        // The library came in without LoadLibrary, for example as a link dependency. It is entered
        // as permanent, so the reference just taken is never released and the handle stays valid.
        HandleValue v = enter(t, dl, library_path(dl, file), true);
        return v ? to_handle<HMODULE>(v) : nullptr;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

// Shared by the A and W entry points; the type of the buffer selects the text form. The path is
// copied under the lock, since another thread may free the module right after.
template <class C>
DWORD module_file_name(HMODULE h, C* buf, DWORD size) {
    std::string native;
    if (!h) {
        native = self_executable();
    } else {
        ModuleTable& t = modules();
        std::lock_guard lock(t.mutex);
        Module* m = t.table.get(to_value(h));
        if (!m) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        native = m->path.empty() ? self_executable() : m->path;
    }
    if (!buf || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    auto text = out_text(windows_path(native), C{});
    // Win32 truncates to the buffer, terminates, and reports the shortfall.
    if (text.size() >= size) {
        std::copy(text.begin(), text.begin() + (size - 1), buf);
        buf[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::copy(text.begin(), text.end(), buf);
    buf[text.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(text.size());
}

} // namespace

// The answer holds only for the moment of the call, as another thread may free the module once the
// lock is released.
bool module_is_live(HandleValue module) {
    ModuleTable& t = modules();
    std::lock_guard lock(t.mutex);
    return t.table.contains(module);
}

HMODULE program_module_handle() {
    return program_module();
}

std::string program_file() {
    return self_executable();
}

std::string platform_folder() {
    return own_folder();
}

} // namespace kestrel::kernel

using namespace kestrel::kernel;

WINBASEAPI HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
    return load(utf8_arg(lpLibFileName));
}

WINBASEAPI HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName) {
    return load(utf8_arg(lpLibFileName));
}

WINBASEAPI BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
    // Declared before the lock so that it is destroyed after it. The last reference then goes, and
    // dlclose runs the library's destructors, with the mutex already released.
    std::shared_ptr<Module> gone;
    ModuleTable& t = modules();
    std::lock_guard lock(t.mutex);
    HandleValue v = to_value(hLibModule);
    Module* m = t.table.get(v);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A permanent module may stand at 0 already, and the unsigned count must not wrap around.
    if (m->refs > 0)
        --m->refs;
    if (m->refs > 0 || m->permanent)
        return TRUE;
    // The address must leave the map together with the entry. A later dlopen could answer the same
    // pointer, and enter would then look up a handle that no longer exists.
    if (m->dl)
        t.by_dl.erase(m->dl);
    gone = t.table.remove(v);
    detach_resources(v);
    return TRUE;
}

WINBASEAPI FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    if (!hModule)
        hModule = program_module();
    void* dl;
    {
        ModuleTable& t = modules();
        std::lock_guard lock(t.mutex);
        Module* m = t.table.get(to_value(hModule));
        if (!m) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        dl = m->dl;
    }
    // This has to be caught before dlsym, where a null handle means the default search through the
    // whole process and could find a symbol of some other library.
    if (!dl) { // resources only
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    // Ordinals name nothing in a shared object.
    if (!lpProcName || (reinterpret_cast<ULONG_PTR>(lpProcName) >> 16) == 0) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* sym = ::dlsym(dl, lpProcName);
    if (!sym) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(sym);
}

WINBASEAPI HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
    // Null asks for the program itself, so it is tested before the name is converted.
    if (!lpModuleName)
        return program_module();
    return loaded_module(utf8_arg(lpModuleName));
}

WINBASEAPI HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName) {
    if (!lpModuleName)
        return program_module();
    return loaded_module(utf8_arg(lpModuleName));
}

WINBASEAPI DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    return module_file_name(hModule, lpFilename, nSize);
}

WINBASEAPI DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
    return module_file_name(hModule, lpFilename, nSize);
}
