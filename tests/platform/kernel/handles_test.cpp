// Every handle-taking function family, given a stale, a foreign-kind and a
// garbage handle, fails with ERROR_INVALID_HANDLE and touches nothing.
#include "platform/kernel/handle_table.h"
#include "temp_tree.h"

#include <win32/windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using kestrel::kernel::HandleKind;
using kestrel::kernel::make_handle;

// One table row: how to make a handle, make it stale, and use it. The callbacks all take a plain
// HANDLE so that one test can drive every family. call must leave the last error as the tested
// function set it, because the test reads it afterwards.
struct Family {
    const char* name;
    std::function<HANDLE()> make_live;   // a handle of this family
    std::function<void(HANDLE)> dispose; // makes it stale
    std::function<bool(HANDLE)> call;    // true when the call succeeded
};

// The tree is static, so the files outlive each call and the handles opened on them. The counter
// gives every call a fresh file: h1, h2 and so on. It is raised while the path is built, so the
// write below must come second to use the same number.
std::string temp_file() {
    static kestrel::test::TempTree tree;
    static int n = 0;
    std::string path = tree.path("h" + std::to_string(++n));
    tree.write("h" + std::to_string(n), "abc");
    return path;
}

HANDLE open_temp() {
    return CreateFileA(temp_file().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       0, nullptr);
}

// The path holds no wildcard, so the search matches one file and has nothing further to return.
HANDLE find_temp() {
    WIN32_FIND_DATAA d;
    return FindFirstFileA(temp_file().c_str(), &d);
}

std::vector<Family> families() {
    auto file_close = [](HANDLE h) { CloseHandle(h); };
    auto global_free = [](HANDLE h) { GlobalFree(h); };
    return {
        {"ReadFile", open_temp, file_close,
         [](HANDLE h) {
             char b[4];
             DWORD n;
             return ReadFile(h, b, 4, &n, nullptr) != 0;
         }},
        {"WriteFile", open_temp, file_close,
         [](HANDLE h) {
             DWORD n;
             return WriteFile(h, "x", 1, &n, nullptr) != 0;
         }},
        {"SetFilePointer", open_temp, file_close,
         [](HANDLE h) {
             // Success returns the new offset, which is 0 here, so the result cannot be tested as
             // a plain true or false.
             return SetFilePointer(h, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER;
         }},
        {"GetFileSize", open_temp, file_close,
         [](HANDLE h) { return GetFileSize(h, nullptr) != INVALID_FILE_SIZE; }},
        {"SetEndOfFile", open_temp, file_close, [](HANDLE h) { return SetEndOfFile(h) != 0; }},
        {"FlushFileBuffers", open_temp, file_close,
         [](HANDLE h) { return FlushFileBuffers(h) != 0; }},
        {"GetFileTime", open_temp, file_close,
         [](HANDLE h) {
             FILETIME t;
             return GetFileTime(h, nullptr, nullptr, &t) != 0;
         }},
        {"CloseHandle", open_temp, file_close, [](HANDLE h) { return CloseHandle(h) != 0; }},
        {"FindNextFile", find_temp, [](HANDLE h) { FindClose(h); },
         [](HANDLE h) {
             WIN32_FIND_DATAA d;
             // A search that has merely run out also returns FALSE, so only ERROR_INVALID_HANDLE
             // counts as a refusal.
             return FindNextFileA(h, &d) != 0 || GetLastError() != ERROR_INVALID_HANDLE;
         }},
        {"FindClose", find_temp, [](HANDLE h) { FindClose(h); },
         [](HANDLE h) { return FindClose(h) != 0; }},
        {"GlobalLock", [] { return GlobalAlloc(GHND, 8); }, global_free,
         [](HANDLE h) {
             // Unlocks only after a successful lock, which keeps the count balanced and leaves the
             // error of a refused lock in place.
             void* p = GlobalLock(h);
             if (p)
                 GlobalUnlock(h);
             return p != nullptr;
         }},
        {"GlobalUnlock", [] { return GlobalAlloc(GHND, 8); }, global_free,
         [](HANDLE h) {
             // Locked first so that a live block would have a lock to release. GlobalUnlock also
             // returns 0 when the last lock goes, with NO_ERROR set, so that case counts as
             // success.
             GlobalLock(h);
             return GlobalUnlock(h) != 0 || GetLastError() == NO_ERROR;
         }},
        {"GlobalHandle", [] { return GlobalAlloc(GHND, 8); }, global_free,
         [](HANDLE h) { return GlobalHandle(h) != nullptr; }},
        {"_lread", open_temp, file_close,
         [](HANDLE h) {
             char b[4];
             // The _l functions take the handle as an int, so its numeric value is narrowed to
             // HFILE.
             auto hf = static_cast<HFILE>(kestrel::kernel::to_value(h));
             return _lread(hf, b, 4) != static_cast<UINT>(HFILE_ERROR);
         }},
        {"GlobalSize", [] { return GlobalAlloc(GHND, 8); }, global_free,
         [](HANDLE h) { return GlobalSize(h) != 0; }},
        {"GlobalFlags", [] { return GlobalAlloc(GHND, 8); }, global_free,
         [](HANDLE h) { return GlobalFlags(h) != GMEM_INVALID_HANDLE; }},
        {"GlobalReAlloc", [] { return GlobalAlloc(GHND, 8); }, global_free,
         [](HANDLE h) { return GlobalReAlloc(h, 16, GMEM_MOVEABLE) != nullptr; }},
        {"GlobalFree", [] { return GlobalAlloc(GHND, 8); }, global_free,
         [](HANDLE h) { return GlobalFree(h) == nullptr; }},
        // A library only this test loads, so that freeing it makes the handle stale.
        {"GetProcAddress", [] { return static_cast<HANDLE>(LoadLibraryA("libm.so.6")); },
         [](HANDLE h) { FreeLibrary(static_cast<HMODULE>(h)); },
         [](HANDLE h) { return GetProcAddress(static_cast<HMODULE>(h), "cos") != nullptr; }},
        {"FreeLibrary", [] { return static_cast<HANDLE>(LoadLibraryA("libm.so.6")); },
         [](HANDLE h) { FreeLibrary(static_cast<HMODULE>(h)); },
         [](HANDLE h) { return FreeLibrary(static_cast<HMODULE>(h)) != 0; }},
        {"GetModuleFileName", [] { return static_cast<HANDLE>(LoadLibraryA("libm.so.6")); },
         [](HANDLE h) { FreeLibrary(static_cast<HMODULE>(h)); },
         [](HANDLE h) {
             char b[MAX_PATH];
             return GetModuleFileNameA(static_cast<HMODULE>(h), b, MAX_PATH) != 0;
         }},
    };
}

class BadHandles : public ::testing::TestWithParam<Family> {};

TEST_P(BadHandles, AreRefused) {
    const Family& f = GetParam();
    HANDLE live = f.make_live();
    // Both checks are needed because the families report failure differently: the file and search
    // calls return INVALID_HANDLE_VALUE, GlobalAlloc and LoadLibraryA return null.
    ASSERT_NE(live, nullptr);
    ASSERT_NE(live, INVALID_HANDLE_VALUE);
    // From here on the test creates no other handle itself, so the freed slot is not refilled
    // while the stale value is being tried.
    f.dispose(live);

    auto v = kestrel::kernel::to_value(live);
    // The same slot under another kind, and values no table ever gave out.
    HandleKind other =
        kestrel::kernel::handle_kind(v) == HandleKind::File ? HandleKind::Window : HandleKind::File;
    // Index and generation are kept and only the kind changes: File becomes Window, and every
    // other kind becomes File.
    HANDLE foreign = kestrel::kernel::to_handle<HANDLE>(make_handle(
        other, kestrel::kernel::handle_index(v), kestrel::kernel::handle_generation(v)));
    HANDLE garbage[] = {live, foreign, reinterpret_cast<HANDLE>(0x1234),
                        reinterpret_cast<HANDLE>(0x7FFFFFFF), INVALID_HANDLE_VALUE};
    for (HANDLE h : garbage) {
        // Cleared for each handle, or the error from the previous one would satisfy the check
        // below.
        SetLastError(0);
        EXPECT_FALSE(f.call(h)) << f.name << " with " << h;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << f.name << " with " << h;
    }
}

// The table holds functions, not handles, so nothing is opened until a test runs. Each name
// becomes part of a test name and so must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Families, BadHandles, ::testing::ValuesIn(families()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
