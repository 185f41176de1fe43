// Version, machine and user names, environment, system folders, and the
// small string and arithmetic helpers.
#include "platform/kernel/codepage.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/strings.h"

#include <win32/winbase.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kestrel::kernel {
namespace {

// The version the system reports: Windows 7 SP1.
constexpr DWORD kMajor = 6, kMinor = 1, kBuild = 7601;
constexpr char kServicePack[] = "Service Pack 1";

template <class Info>
BOOL version_ex(Info* info, std::size_t plain, std::size_t extended) {
    if (!info || (info->dwOSVersionInfoSize != plain && info->dwOSVersionInfoSize != extended)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    info->dwMajorVersion = kMajor;
    info->dwMinorVersion = kMinor;
    info->dwBuildNumber = kBuild;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::size_t i = 0;
    for (; kServicePack[i]; ++i)
        info->szCSDVersion[i] = kServicePack[i];
    info->szCSDVersion[i] = 0;
    return TRUE;
}

template <class Ex>
void fill_extended(Ex* info) {
    if (info->dwOSVersionInfoSize != sizeof(Ex))
        return;
    info->wServicePackMajor = 1;
    info->wServicePackMinor = 0;
    info->wSuiteMask = 0;
    info->wProductType = VER_NT_WORKSTATION;
    info->wReserved = 0;
}

std::string computer_name() {
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || !*host)
        std::strcpy(host, "KESTREL");
    std::string name(host);
    name = name.substr(0, name.find('.'));
    // NetBIOS names are upper case and at most 15 characters.
    name.resize(std::min<std::size_t>(name.size(), MAX_COMPUTERNAME_LENGTH));
    for (auto& c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return name;
}

std::string user_name() {
    struct passwd pw;
    struct passwd* found = nullptr;
    char buf[4096];
    if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_name)
        return found->pw_name;
    const char* env = std::getenv("USER");
    return env && *env ? env : "user";
}

// GetComputerName: on success the length without NUL; when short,
// ERROR_BUFFER_OVERFLOW and the size needed with it.
template <class C>
BOOL deliver_name(const std::string& name, C* buf, LPDWORD size, DWORD short_error,
                  bool count_nul) {
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto text = out_text(name, C{});
    if (!buf || *size < text.size() + 1) {
        *size = static_cast<DWORD>(text.size() + 1);
        SetLastError(short_error);
        return FALSE;
    }
    std::copy(text.begin(), text.end(), buf);
    buf[text.size()] = 0;
    *size = static_cast<DWORD>(text.size() + (count_nul ? 1 : 0));
    return TRUE;
}

template <class C>
DWORD get_env(const C* name, C* buf, DWORD size) {
    std::string key = utf8_arg(name);
    if (key.empty()) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    const char* v = std::getenv(key.c_str());
    if (!v) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    return copy_out(v, buf, size);
}

template <class C>
BOOL set_env(const C* name, const C* value) {
    std::string key = utf8_arg(name);
    if (key.empty() || key.find('=') != std::string::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int rc = value ? ::setenv(key.c_str(), utf8_arg(value).c_str(), 1) : ::unsetenv(key.c_str());
    if (rc != 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

std::string windows_folder() {
    return kestrel_home();
}

std::string system_folder() {
    std::string dir = kestrel_home() + "/system32";
    ::mkdir(dir.c_str(), 0700);
    return dir;
}

// Compares by the case-folded character first, so "a" < "B" as in Win32's
// word sort, then puts lower case before upper case for a tie.
int compare(LPCSTR a, LPCSTR b, bool ignore_case) {
    std::u16string ua = ansi_to_utf16(a ? a : ""), ub = ansi_to_utf16(b ? b : "");
    std::size_t n = std::min(ua.size(), ub.size());
    for (std::size_t i = 0; i < n; ++i) {
        char16_t x = upper_char(ua[i]), y = upper_char(ub[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (ua.size() != ub.size())
        return ua.size() < ub.size() ? -1 : 1;
    if (ignore_case)
        return 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (ua[i] == ub[i])
            continue;
        bool a_lower = lower_char(ua[i]) == ua[i];
        return a_lower ? -1 : 1;
    }
    return 0;
}

} // namespace
} // namespace kestrel::kernel

using namespace kestrel::kernel;

WINBASEAPI DWORD WINAPI GetVersion(void) {
    return kMajor | (kMinor << 8) | (kBuild << 16);
}

WINBASEAPI BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info) {
    if (!version_ex(info, sizeof(OSVERSIONINFOA), sizeof(OSVERSIONINFOEXA)))
        return FALSE;
    fill_extended(reinterpret_cast<OSVERSIONINFOEXA*>(info));
    return TRUE;
}

WINBASEAPI BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW info) {
    if (!version_ex(info, sizeof(OSVERSIONINFOW), sizeof(OSVERSIONINFOEXW)))
        return FALSE;
    fill_extended(reinterpret_cast<OSVERSIONINFOEXW*>(info));
    return TRUE;
}

WINBASEAPI BOOL WINAPI GetComputerNameA(LPSTR buf, LPDWORD size) {
    return deliver_name(computer_name(), buf, size, ERROR_BUFFER_OVERFLOW, false);
}
WINBASEAPI BOOL WINAPI GetComputerNameW(LPWSTR buf, LPDWORD size) {
    return deliver_name(computer_name(), buf, size, ERROR_BUFFER_OVERFLOW, false);
}
WINBASEAPI BOOL WINAPI GetUserNameA(LPSTR buf, LPDWORD size) {
    return deliver_name(user_name(), buf, size, ERROR_INSUFFICIENT_BUFFER, true);
}
WINBASEAPI BOOL WINAPI GetUserNameW(LPWSTR buf, LPDWORD size) {
    return deliver_name(user_name(), buf, size, ERROR_INSUFFICIENT_BUFFER, true);
}

WINBASEAPI DWORD WINAPI GetEnvironmentVariableA(LPCSTR name, LPSTR buf, DWORD size) {
    return get_env(name, buf, size);
}
WINBASEAPI DWORD WINAPI GetEnvironmentVariableW(LPCWSTR name, LPWSTR buf, DWORD size) {
    return get_env(name, buf, size);
}
WINBASEAPI BOOL WINAPI SetEnvironmentVariableA(LPCSTR name, LPCSTR value) {
    return set_env(name, value);
}
WINBASEAPI BOOL WINAPI SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
    return set_env(name, value);
}

WINBASEAPI UINT WINAPI GetWindowsDirectoryA(LPSTR buf, UINT size) {
    return copy_out(windows_path(windows_folder()), buf, size);
}
WINBASEAPI UINT WINAPI GetWindowsDirectoryW(LPWSTR buf, UINT size) {
    return copy_out(windows_path(windows_folder()), buf, size);
}
WINBASEAPI UINT WINAPI GetSystemDirectoryA(LPSTR buf, UINT size) {
    return copy_out(windows_path(system_folder()), buf, size);
}
WINBASEAPI UINT WINAPI GetSystemDirectoryW(LPWSTR buf, UINT size) {
    return copy_out(windows_path(system_folder()), buf, size);
}

WINBASEAPI DWORD WINAPI GetCurrentThreadId(void) {
    return static_cast<DWORD>(::syscall(SYS_gettid));
}

WINBASEAPI DWORD WINAPI GetCurrentProcessId(void) {
    return static_cast<DWORD>(::getpid());
}

WINBASEAPI int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator) {
    if (nDenominator == 0)
        return -1;
    long long product = static_cast<long long>(nNumber) * nNumerator;
    bool negative = (product < 0) != (nDenominator < 0);
    unsigned long long p = product < 0 ? 0ULL - static_cast<unsigned long long>(product)
                                       : static_cast<unsigned long long>(product);
    unsigned long long d =
        nDenominator < 0
            ? 0ULL - static_cast<unsigned long long>(static_cast<long long>(nDenominator))
            : static_cast<unsigned long long>(nDenominator);
    // Halves round away from zero.
    unsigned long long q = (p + d / 2) / d;
    if (q > (negative ? 0x80000000ULL : 0x7FFFFFFFULL))
        return -1;
    return negative ? static_cast<int>(0LL - static_cast<long long>(q)) : static_cast<int>(q);
}

WINBASEAPI void WINAPI OutputDebugStringA(LPCSTR s) {
    if (s && std::getenv("KESTREL_DEBUG"))
        std::fputs(ansi_to_utf8(s).c_str(), stderr);
}

WINBASEAPI void WINAPI OutputDebugStringW(LPCWSTR s) {
    if (s && std::getenv("KESTREL_DEBUG"))
        std::fputs(utf16_to_utf8(s).c_str(), stderr);
}

WINBASEAPI int WINAPI lstrlenA(LPCSTR s) {
    return s ? static_cast<int>(std::strlen(s)) : 0;
}

WINBASEAPI int WINAPI lstrlenW(LPCWSTR s) {
    if (!s)
        return 0;
    int n = 0;
    while (s[n])
        ++n;
    return n;
}

WINBASEAPI LPSTR WINAPI lstrcpyA(LPSTR dst, LPCSTR src) {
    if (!dst || !src)
        return nullptr;
    return std::strcpy(dst, src);
}

WINBASEAPI LPSTR WINAPI lstrcpynA(LPSTR dst, LPCSTR src, int max) {
    if (!dst || !src || max <= 0)
        return dst;
    int i = 0;
    for (; i < max - 1 && src[i]; ++i)
        dst[i] = src[i];
    dst[i] = '\0';
    return dst;
}

WINBASEAPI LPSTR WINAPI lstrcatA(LPSTR dst, LPCSTR src) {
    if (!dst || !src)
        return nullptr;
    return std::strcat(dst, src);
}

WINBASEAPI int WINAPI lstrcmpA(LPCSTR a, LPCSTR b) {
    return compare(a, b, false);
}

WINBASEAPI int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b) {
    return compare(a, b, true);
}
