/*
 * Exercises the system services of the kernel layer through their Win32 calls: message formatting,
 * time, version and environment queries, modules, threads, processes, and disk and memory status.
 * Most tests run a table of inputs against exact results, then check the last error straight after
 * a failing call, before another call can change it. Several touch state shared by the whole
 * process, such as the tick source, the environment and the GUI thread's identity, and put it back
 * or clear it before they end.
 */
#include "platform/kernel/clock.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"
#include "platform/kernel/thread.h"
#include "temp_tree.h"

#include <win32/windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

namespace {

using kestrel::test::ScopedEnv;

// Adds the flag that makes FormatMessageA read args as a plain array, which is why the cast to
// va_list* is valid. A return of 0 becomes "<fail>", so an empty message would look like a failure
// as well.
std::string format(DWORD flags, const char* source, DWORD id, DWORD_PTR* args) {
    char buf[512];
    DWORD n = FormatMessageA(flags | FORMAT_MESSAGE_ARGUMENT_ARRAY, source, id, 0, buf, sizeof buf,
                             reinterpret_cast<va_list*>(args));
    return n ? std::string(buf, n) : std::string("<fail>");
}

TEST(FormatMessage, SystemTexts) {
    struct Case {
        DWORD code;
        const char* text;
    } cases[] = {
        {ERROR_SUCCESS, "The operation completed successfully.\r\n"},
        {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
        {ERROR_INVALID_HANDLE, "The handle is invalid.\r\n"},
        {ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle.\r\n"},
        {ERROR_INVALID_THREAD_ID, "Invalid thread identifier.\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, c.code, nullptr), c.text);

    // A width drops the text's own line break.
    EXPECT_EQ(
        format(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_MAX_WIDTH_MASK, nullptr, 5, nullptr),
        "Access is denied. ");
    // No system text has this number, so the lookup itself fails.
    EXPECT_EQ(format(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 99999, nullptr), "<fail>");
    EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
    // Inserts in a system text need arguments unless they are ignored.
    EXPECT_EQ(format(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     ERROR_MR_MID_NOT_FOUND, nullptr),
              "The system cannot find message text for message number 0x%1 in the message file "
              "for %2.\r\n");
}

TEST(FormatMessage, Inserts) {
    // Strings and numbers share pointer-sized slots, and an insert's format decides how its slot
    // is read. The -7 is widened with its sign, and !d! prints it as -7 again.
    DWORD_PTR args[] = {reinterpret_cast<DWORD_PTR>("one"), 42, reinterpret_cast<DWORD_PTR>("x"),
                        static_cast<DWORD_PTR>(-7), 255};
    // In these templates 42 printed with !c! is '*', %0 ends the message at once, and %n gives a
    // carriage return and line feed. A percent sign before '!' or '.' just yields that character.
    struct Case {
        const char* tpl;
        const char* out;
    } cases[] = {
        {"%1 and %1", "one and one"},
        {"%2!d! %4!d! %5!X! %5!04x!", "42 -7 FF 00ff"},
        {"[%1!-5s!] [%1!5s!] [%1!.2s!]", "[one  ] [  one] [on]"},
        {"%2!c!%3", "*x"},
        {"100%% sure%0 never shown", "100% sure"},
        {"a%nb%tc%!%.", "a\r\nb\tc!."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format(FORMAT_MESSAGE_FROM_STRING, c.tpl, 0, args), c.out) << c.tpl;

    EXPECT_EQ(format(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_IGNORE_INSERTS, "%1!d! left", 0,
                     nullptr),
              "%1!d! left");
    // Specs that cannot be checked are refused, not handed to printf.
    for (const char* bad : {"%1!n!", "%1!99999d!", "%1!d", "%1!%s!", "%1!**d!"}) {
        // The arguments are supplied, so it is the spec that causes each refusal: a conversion
        // that is not allowed, a huge width, a missing closing '!' or a doubled star.
        EXPECT_EQ(format(FORMAT_MESSAGE_FROM_STRING, bad, 0, args), "<fail>") << bad;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }

    // A '*' takes the width or precision from the insert's own argument and
    // the value from the ones after it; other inserts keep their numbers.
    DWORD_PTR starred[] = {
        5, 42, static_cast<DWORD_PTR>(-5), 7, 4, 2, reinterpret_cast<DWORD_PTR>("abcdef"), 100000};
    const Case star_cases[] = {
        {"[%1!*d!] %2!d!", "[   42] 42"},
        {"[%3!*d!]", "[7    ]"},
        {"[%5!*.*s!]", "[  ab]"},
        {"[%6!.*s!]", "[ab]"},
        {"%8!*d!", "<fail>"}, // a taken width past what is checked
    };
    for (const Case& c : star_cases)
        EXPECT_EQ(format(FORMAT_MESSAGE_FROM_STRING, c.tpl, 0, starred), c.out) << c.tpl;
    // An insert with neither arguments nor the ignore flag fails rather than reading through a
    // null pointer.
    EXPECT_EQ(format(FORMAT_MESSAGE_FROM_STRING, "%1", 0, nullptr), "<fail>");
}

// Without the array flag FormatMessageA takes the address of a real va_list, which only a variadic
// function can supply. That is why this helper exists beside format.
DWORD format_va(char* buf, DWORD size, const char* tpl, ...) {
    va_list ap;
    va_start(ap, tpl);
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_STRING, tpl, 0, 0, buf, size, &ap);
    va_end(ap);
    return n;
}

TEST(FormatMessage, VaListAllocateAndWide) {
    char buf[64];
    // The template uses the second argument first, but a va_list can only be read in order, so the
    // inserts must be fetched by number and not as they appear. The count of 10 leaves out the
    // NUL.
    ASSERT_EQ(format_va(buf, sizeof buf, "%2 before %1", "a", "b"), 10u);
    EXPECT_STREQ(buf, "b before a");
    // Too small a buffer returns 0; the text is not cut to fit.
    EXPECT_EQ(format_va(buf, 4, "%1", "too long"), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    LPSTR text = nullptr;
    // With the allocate flag the buffer parameter is really the address of a pointer, hence the
    // cast, and the size of 0 sets no minimum. The caller owns the result and must release it with
    // LocalFree, which returns null on success.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                             ERROR_ACCESS_DENIED, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text, n), "Access is denied.\r\n");
    EXPECT_EQ(LocalFree(text), nullptr);

    char16_t wide[64];
    // In the wide form a plain insert expects UTF-16 text, and !S! switches to a narrow string.
    // The two slots therefore point to different character types.
    DWORD_PTR wargs[] = {reinterpret_cast<DWORD_PTR>(u"w\u00E9"), reinterpret_cast<DWORD_PTR>("n")};
    n = FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, u"%1-%2!S!", 0,
                       0, wide, 64, reinterpret_cast<va_list*>(wargs));
    EXPECT_EQ(std::u16string(wide, n), u"w\u00E9-n");
}

TEST(Time, ConversionsRoundTrip) {
    // The third field is the day of the week, given as 0 on purpose: the conversion to a file time
    // ignores it, and the way back computes it from the date.
    SYSTEMTIME st{2026, 12, 0, 22, 16, 35, 59, 123};
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wYear, 2026);
    EXPECT_EQ(back.wMonth, 12);
    EXPECT_EQ(back.wDay, 22);
    EXPECT_EQ(back.wDayOfWeek, 2); // a Tuesday
    EXPECT_EQ(back.wHour, 16);
    EXPECT_EQ(back.wMilliseconds, 123);

    SYSTEMTIME epoch{1970, 1, 0, 1, 0, 0, 0, 0};
    ASSERT_TRUE(SystemTimeToFileTime(&epoch, &ft));
    // File times count units of 100 ns from the start of 1601. 1970 begins 11,644,473,600 seconds
    // later, and that times 10,000,000 is this value.
    EXPECT_EQ((ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime, 116444736000000000ULL);
    // 2024 is a leap year and 2023 is not, so the same day is valid in one and must be refused in
    // the other.
    SYSTEMTIME leap{2024, 2, 0, 29, 0, 0, 0, 0}, bad{2023, 2, 0, 29, 0, 0, 0, 0};
    EXPECT_TRUE(SystemTimeToFileTime(&leap, &ft));
    EXPECT_FALSE(SystemTimeToFileTime(&bad, &ft));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    SYSTEMTIME sys;
    GetSystemTime(&sys);
    EXPECT_GE(sys.wYear, 2024);
    LARGE_INTEGER f, c1, c2;
    EXPECT_TRUE(QueryPerformanceFrequency(&f));
    QueryPerformanceCounter(&c1);
    QueryPerformanceCounter(&c2);
    // Two readings in a row may be equal, so the counter is only required not to run backwards.
    EXPECT_GE(c2.QuadPart, c1.QuadPart);
}

TEST(Time, ManualClockDrivesTicksAndSleep) {
    auto manual = std::make_shared<kestrel::kernel::ManualTickSource>(1000);
    // The tick source is shared by the whole process. The previous one is kept and put back at the
    // end, or later tests would run on a clock that stands still.
    auto old = kestrel::kernel::set_tick_source(manual);
    EXPECT_EQ(GetTickCount(), 1000u);
    manual->advance(250);
    EXPECT_EQ(GetTickCount64(), 1250u);
    // The clock stands at 1000 + 250 = 1250 here, so a sleep of 5000 takes it to 6250 with no real
    // waiting.
    Sleep(5000); // returns at once, moving the clock
    EXPECT_EQ(GetTickCount(), 6250u);
    kestrel::kernel::set_tick_source(old);
}

TEST(Misc, MulDiv) {
    // The result is rounded to the nearest integer, with halves going away from zero: 7 * 1 / -2
    // is -3.5 and gives -4. A zero divisor or a result too large for an int gives -1. The product
    // needs 64 bits, as 0x10000 * 0x10000 is already 2^32. The last row writes the smallest int as
    // a difference because its magnitude does not fit in an int literal.
    struct Case {
        int a, b, c, out;
    } cases[] = {
        {10, 3, 2, 15},
        {1, 1, 2, 1},
        {-1, 1, 2, -1},
        {5, 3, 4, 4},
        {-5, 3, 4, -4},
        {7, 1, -2, -4},
        {1, 1, 0, -1},
        {0x7FFFFFFF, 2, 1, -1},
        {0x10000, 0x10000, 0x10000, 0x10000},
        {-0x7FFFFFFF - 1, 1, 1, -0x7FFFFFFF - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.out) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Misc, VersionNamesAndEnvironment) {
    // The low word holds the major version in its low byte and the minor in its high byte, and the
    // high word holds the build: 6.1.7601.
    DWORD v = GetVersion();
    EXPECT_EQ(LOBYTE(LOWORD(v)), 6);
    EXPECT_EQ(HIBYTE(LOWORD(v)), 1);
    EXPECT_EQ(HIWORD(v), 7601);
    OSVERSIONINFOEXA ex{};
    ex.dwOSVersionInfoSize = sizeof ex;
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&ex)));
    EXPECT_EQ(ex.dwPlatformId, DWORD(VER_PLATFORM_WIN32_NT));
    EXPECT_EQ(ex.wServicePackMajor, 1);
    OSVERSIONINFOA wrong{};
    // The caller states the structure's size so that the call knows which form it was given; 12
    // matches neither.
    wrong.dwOSVersionInfoSize = 12;
    EXPECT_FALSE(GetVersionExA(&wrong));

    char name[MAX_COMPUTERNAME_LENGTH + 1];
    // On input this is the capacity including the NUL, on return the length without it.
    DWORD size = sizeof name;
    ASSERT_TRUE(GetComputerNameA(name, &size));
    EXPECT_EQ(size, std::string(name).size());
    DWORD tiny = 1;
    EXPECT_FALSE(GetUserNameA(name, &tiny));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // After a failure the variable holds the size needed, so a caller can allocate that much and
    // try again.
    EXPECT_GT(tiny, 1u);

    ASSERT_TRUE(SetEnvironmentVariableA("KESTREL_TEST_VAR", "value"));
    char buf[16];
    EXPECT_EQ(GetEnvironmentVariableA("KESTREL_TEST_VAR", buf, sizeof buf), 5u);
    EXPECT_STREQ(buf, "value");
    // "value" does not fit in 3 bytes, so the result is the size needed with the NUL, 5 + 1. The
    // successful call above returned the length without it.
    EXPECT_EQ(GetEnvironmentVariableA("KESTREL_TEST_VAR", buf, 3), 6u);
    // A null value deletes the variable, so the next lookup reports that it is missing instead of
    // returning an empty text.
    ASSERT_TRUE(SetEnvironmentVariableA("KESTREL_TEST_VAR", nullptr));
    EXPECT_EQ(GetEnvironmentVariableA("KESTREL_TEST_VAR", buf, sizeof buf), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
}

TEST(Misc, WindowsFoldersLiveUnderKestrelHome) {
    kestrel::test::TempTree tree;
    // Two levels are named and neither has been created, so making the system folder has to create
    // its parents as well.
    std::string home = tree.path("home/nested");
    ScopedEnv env("KESTREL_HOME", home.c_str());
    char buf[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryA(buf, MAX_PATH), 0u);
    EXPECT_EQ(std::string(buf), kestrel::kernel::windows_path(home));
    ASSERT_GT(GetSystemDirectoryA(buf, MAX_PATH), 0u);
    EXPECT_EQ(std::string(buf), kestrel::kernel::windows_path(home + "/system32"));
    EXPECT_TRUE(std::filesystem::is_directory(home + "/system32")); // made on demand
}

TEST(Modules, PlatformNamesReachOurFunctions) {
    for (const char* name : {"kernel32.dll", "KERNEL32", "Kernel32.DLL"}) {
        HMODULE k = LoadLibraryA(name);
        ASSERT_NE(k, nullptr) << name;
        void* fn = reinterpret_cast<void*>(GetProcAddress(k, "GetTickCount"));
        // The address must equal the one linked into this test, which shows that the name reached
        // the library already in use and not a second copy with its own state.
        EXPECT_EQ(fn, reinterpret_cast<void*>(&GetTickCount)) << name;
        EXPECT_EQ(GetProcAddress(k, "NoSuchFunction"), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
        // The macro puts a small number where the name pointer goes, so it must be recognised as
        // an ordinal before anything reads it as a string.
        EXPECT_EQ(GetProcAddress(k, MAKEINTATOM(3)), nullptr); // by ordinal
        EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
        EXPECT_TRUE(FreeLibrary(k));
    }
    // A platform module that is not built yet fails cleanly; one that is loads.
    char kernel_file[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(GetModuleHandleA("kernel32"), kernel_file, MAX_PATH), 0u);
    // The module's name comes back as a Windows path, so it is converted before the native file
    // system is asked about its neighbours. The expected result then follows from whether the
    // library is there.
    auto folder = std::filesystem::path(kestrel::kernel::native_path(kernel_file)).parent_path();
    bool comdlg_built = std::filesystem::exists(folder / "libkestrel_comdlg.so");
    HMODULE comdlg = LoadLibraryA("COMDLG32.DLL");
    EXPECT_EQ(comdlg != nullptr, comdlg_built);
    if (comdlg)
        FreeLibrary(comdlg);
    else
        EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryA("no-such-module.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

    HMODULE a = LoadLibraryA("kernel32");
    HMODULE b = LoadLibraryW(u"KERNEL32.DLL");
    EXPECT_EQ(a, b); // one module, counted twice
    EXPECT_TRUE(FreeLibrary(a));
    // The first FreeLibrary dropped only one of the two references, so the handle must still work
    // here.
    EXPECT_NE(GetProcAddress(b, "GetTickCount"), nullptr);
    EXPECT_TRUE(FreeLibrary(b));

    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
    EXPECT_EQ(GetModuleHandleA(nullptr), GetModuleHandleW(nullptr));
    char exe[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, exe, MAX_PATH);
    ASSERT_GT(n, 0u);
    EXPECT_NE(std::string(exe).find("test_platform_kernel"), std::string::npos);
    char small[4];
    // A name that does not fit is cut, unlike a message: the return equals the buffer size, and
    // the last byte is used for the NUL, which leaves 3 characters of the path.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, 4), 4u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(small[3], '\0');
}

TEST(GuiThread, OtherThreadsAreRefused) {
    // The first thread to call the check after a reset becomes the GUI thread. The reset here
    // keeps a claim made by an earlier test from deciding the result.
    kestrel::kernel::reset_gui_thread();
    EXPECT_TRUE(kestrel::kernel::gui_thread_check("CreateWindowExW"));
    EXPECT_TRUE(kestrel::kernel::is_gui_thread());
    bool other_ok = true;
    DWORD other_error = 0;
    std::thread t([&] {
        other_ok = kestrel::kernel::gui_thread_check("GetDC");
        // The last error is kept per thread, so it has to be read inside the thread that was
        // refused.
        other_error = GetLastError();
    });
    t.join();
    EXPECT_FALSE(other_ok);
    EXPECT_EQ(other_error, ERROR_INVALID_THREAD_ID);

    // After a reset another thread may take over.
    kestrel::kernel::reset_gui_thread();
    std::thread u([&] { other_ok = kestrel::kernel::gui_thread_check("GetDC"); });
    u.join();
    EXPECT_TRUE(other_ok);
    // The claim outlives the thread that made it: u has ended, yet this thread is still refused
    // until the next reset.
    EXPECT_FALSE(kestrel::kernel::gui_thread_check("GetDC"));
    kestrel::kernel::reset_gui_thread();
}

TEST(Processes, CommandLinesSplitByWin32Rules) {
    using V = std::vector<std::string>;
    // Backslashes matter only before a quote. Two and a quote give one backslash, and the quote
    // opens or closes a quoted part; three and a quote give a backslash and a literal quote, so
    // the blank after b still splits. Inside quotes a doubled quote stands for one, so the three
    // at the end of the "hi" row are a literal quote and the closing one. An empty line has no
    // arguments at all.
    struct Case {
        const char* line;
        V args;
    } cases[] = {
        {"Notepad.exe error.log", {"Notepad.exe", "error.log"}},
        {"  a\\b\tc  ", {"a\\b", "c"}}, // a backslash before no quote is kept
        {"\"C:\\Program Files\\x.exe\" \"two words\"", {"C:\\Program Files\\x.exe", "two words"}},
        {"a\\\\\"b c\" d", {"a\\b c", "d"}}, // 2n backslashes + quote
        {"a\\\\\\\"b c", {"a\\\"b", "c"}},   // 2n+1 backslashes + quote
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kestrel::kernel::split_command_line(c.line), c.args) << c.line;
}

TEST(Processes, WinExecStartsProgramsWithoutAShell) {
    // WinExec reports success by any value above 31; smaller values are error codes, which is why
    // the failing calls are compared with one directly.
    EXPECT_GT(WinExec("true", 1), 31u);
    EXPECT_GT(WinExec("TRUE.EXE", 1), 31u); // any case, with or without .exe
    EXPECT_EQ(WinExec("no-such-program-kestrel error.log", 1), UINT(ERROR_FILE_NOT_FOUND));
    // Shell syntax is an argument like any other, never a second command.
    EXPECT_EQ(WinExec("no-such-program-kestrel; true", 1), UINT(ERROR_FILE_NOT_FOUND));
}

TEST(Misc, DisksAndMemoryStatus) {
    // Bit 0 stands for A:, so bit 2 is C:.
    EXPECT_TRUE(GetLogicalDrives() & (1u << 2)); // C:
    EXPECT_EQ(GetDriveTypeA("C:\\"), UINT(DRIVE_FIXED));
    // A letter with no mapping is reported as having no root and not as an unknown drive.
    EXPECT_EQ(GetDriveTypeA("Q:\\"), UINT(DRIVE_NO_ROOT_DIR));
    ULARGE_INTEGER avail{}, total{}, free_bytes{};
    ASSERT_TRUE(GetDiskFreeSpaceExA("C:\\", &avail, &total, &free_bytes));
    EXPECT_GT(total.QuadPart, 0u);
    // Free space changes while the test runs, so only relations that hold on any machine are
    // checked.
    EXPECT_LE(avail.QuadPart, total.QuadPart);
    EXPECT_FALSE(GetDiskFreeSpaceExA("C:\\no\\such\\folder", &avail, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    MEMORYSTATUS m{};
    GlobalMemoryStatus(&m);
    // The structure starts zeroed, so this size can only have been filled in by the call; the
    // version call above expects it from the caller.
    EXPECT_EQ(m.dwLength, sizeof m);
    EXPECT_GT(m.dwTotalPhys, 0u);
    EXPECT_LE(m.dwAvailPhys, m.dwTotalPhys);
}

} // namespace
