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
#include <vector>

namespace kestrel::kernel {
namespace {

// The version the system reports: Windows 7 SP1.
constexpr DWORD kMajor = 6, kMinor = 1, kBuild = 7601;
// version_ex copies this text into szCSDVersion, and fill_extended reports the same service pack
// as a number, so the two have to change together.
constexpr char kServicePack[] = "Service Pack 1";

// Serves the A and W structures alike: the caller passes the two sizes it accepts, and
// dwOSVersionInfoSize must equal one of them exactly, so a structure whose size was never set
// fails before anything is written. The fields filled here belong to the plain structure; the
// extended ones are left to fill_extended.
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
    // Copied one character at a time because szCSDVersion holds char or char16_t depending on
    // Info, while the source is char.
    for (; kServicePack[i]; ++i)
        info->szCSDVersion[i] = kServicePack[i];
    info->szCSDVersion[i] = 0;
    return TRUE;
}

// Must run after version_ex has accepted the size. A plain structure ends before these fields, so
// the size is tested again and nothing is written past its end.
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

// Turns the host name into a NetBIOS-style name: "build-box.example" is cut at the first dot and
// becomes "BUILD-BOX". A name without a dot is kept whole, since find then gives npos.
std::string computer_name() {
    char host[256] = {};
    // One byte less than the buffer is offered, so the zero from the initialiser still ends a name
    // that fills it.
    if (::gethostname(host, sizeof host - 1) != 0 || !*host)
        std::strcpy(host, "KESTREL");
    std::string name(host);
    name = name.substr(0, name.find('.'));
    // NetBIOS names are upper case and at most 15 characters.
    name.resize(std::min<std::size_t>(name.size(), MAX_COMPUTERNAME_LENGTH));
    // Folds ASCII letters only and so does not depend on the locale.
    for (auto& c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return name;
}

std::string user_name() {
    struct passwd pw;
    struct passwd* found = nullptr;
    char buf[4096];
    // getpwuid_r also returns 0 when the user has no entry; found is then null and the USER
    // variable is tried. pw_name points into buf, so it has to be copied into the returned string
    // before this function ends.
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
    // The size comes in as a capacity in characters of C and goes out as a length. For the name
    // BOX, a capacity of 3 fails and asks for 4; a capacity of 4 succeeds and reports 3, or 4 when
    // count_nul is set.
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

// Looks the name up in the process environment, the same one set_env changes. A null or empty name
// is treated as a variable that does not exist.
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
    // For the value abc, a buffer of 4 is filled and 3 is returned; a buffer of 3 is left alone
    // and 4 is returned.
    return copy_out(v, buf, size);
}

template <class C>
BOOL set_env(const C* name, const C* value) {
    std::string key = utf8_arg(name);
    // An equals sign separates name from value in the environment block, so it cannot be part of a
    // name.
    if (key.empty() || key.find('=') != std::string::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A null value removes the variable. It has to be told apart before utf8_arg, which turns null
    // into an empty string and would leave the variable set but empty.
    int rc = value ? ::setenv(key.c_str(), utf8_arg(value).c_str(), 1) : ::unsetenv(key.c_str());
    if (rc != 0) {
        // Bad names were refused above, which leaves lack of memory as the reason for setenv to
        // fail.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

std::string windows_folder() {
    return kestrel_home();
}

std::string system_folder() {
    // The folder is created on request. When it already exists mkdir fails and changes nothing, so
    // its result is not looked at.
    std::string dir = kestrel_home() + "/system32";
    ::mkdir(dir.c_str(), 0700);
    return dir;
}

// The base letters of a Latin letter, accents and case removed ("AE" for Æ,
// "SS" for ß); empty for anything else.
std::string_view latin_base(char16_t u) {
    // Expects an upper-cased character: a to z and the accented small letters from 0xE0 on are not
    // in the table and would give an empty result, so sort_key folds the case first.
    if (u >= 'A' && u <= 'Z') {
        static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        return std::string_view(kLetters + (u - 'A'), 1);
    }
    struct Range {
        char16_t first, last;
        const char* base;
    };
    // 0xD7 is left out because it is the multiplication sign. From 0x100 on, small and capital
    // letters alternate, so those ranges take in both.
    static constexpr Range kRanges[] = {
        {0xC0, 0xC5, "A"},    {0xC6, 0xC6, "AE"},  {0xC7, 0xC7, "C"},    {0xC8, 0xCB, "E"},
        {0xCC, 0xCF, "I"},    {0xD0, 0xD0, "D"},   {0xD1, 0xD1, "N"},    {0xD2, 0xD6, "O"},
        {0xD8, 0xD8, "O"},    {0xD9, 0xDC, "U"},   {0xDD, 0xDD, "Y"},    {0xDE, 0xDE, "TH"},
        {0xDF, 0xDF, "SS"},   {0x100, 0x105, "A"}, {0x106, 0x10D, "C"},  {0x10E, 0x111, "D"},
        {0x112, 0x11B, "E"},  {0x11C, 0x123, "G"}, {0x124, 0x127, "H"},  {0x128, 0x131, "I"},
        {0x132, 0x133, "IJ"}, {0x134, 0x135, "J"}, {0x136, 0x138, "K"},  {0x139, 0x142, "L"},
        {0x143, 0x14B, "N"},  {0x14C, 0x151, "O"}, {0x152, 0x153, "OE"}, {0x154, 0x159, "R"},
        {0x15A, 0x161, "S"},  {0x162, 0x167, "T"}, {0x168, 0x173, "U"},  {0x174, 0x175, "W"},
        {0x176, 0x178, "Y"},  {0x179, 0x17E, "Z"}, {0x191, 0x192, "F"},
    };
    for (const Range& r : kRanges)
        if (u >= r.first && u <= r.last)
            return r.base;
    return {};
}

// Sort keys in the manner of Win32's word sort: symbols before digits before
// letters, accented letters beside their base letter, then accents, then
// case (lower first); hyphens and apostrophes count only when all else ties.
struct SortKey {
    std::vector<std::uint32_t> primary, accents, cases;
};

// Builds the three levels in one pass. Digits and symbols add to the primary level alone, so
// accents and cases can be shorter than primary.
SortKey sort_key(const std::u16string& text) {
    // The class bases lie 0x10000 apart, so adding any 16-bit character never carries it into the
    // next class.
    constexpr std::uint32_t kSymbol = 0x10000, kDigit = 0x20000, kLatin = 0x30000,
                            kOtherLetter = 0x40000;
    SortKey k;
    for (char16_t c : text) {
        if (c == u'-' || c == u'\'')
            continue;
        char16_t u = upper_char(c);
        std::string_view base = latin_base(u);
        if (!base.empty()) {
            // Æ adds two primary entries, A and E, but one accent and one case entry. It therefore
            // ties with AE on the first level and is parted from it on the second.
            for (char b : base)
                k.primary.push_back(kLatin + static_cast<std::uint32_t>(b - 'A'));
            // Plain letters weigh 0 and accented ones their own code, so cote sorts before côte:
            // the primary levels tie, and 0 is less than 0xD4 at the second letter.
            k.accents.push_back(u < 0x80 ? 0 : u);
            // A letter counts as lower case only if it also has a different upper case; one
            // without case weighs 1, like a capital.
            k.cases.push_back(lower_char(c) == c && upper_char(c) != c ? 0 : 1);
        } else if (is_digit(c)) {
            k.primary.push_back(kDigit + (c - u'0'));
        } else if (is_letter(c)) {
            k.primary.push_back(kOtherLetter + u);
            k.cases.push_back(lower_char(c) == c && upper_char(c) != c ? 0 : 1);
        } else {
            k.primary.push_back(kSymbol + c);
        }
    }
    return k;
}

int sign(bool less, bool greater) {
    return less ? -1 : greater ? 1 : 0;
}

// Vectors and strings compare element by element, and a prefix comes first, so AB sorts before
// ABC.
template <class V>
int compare_level(const V& a, const V& b) {
    return sign(a < b, b < a);
}

// Null counts as an empty string. Each level is consulted only when the stronger ones tie: a sorts
// before B by letter, and case matters only between a and A.
int compare(LPCSTR a, LPCSTR b, bool ignore_case) {
    std::u16string ua = ansi_to_utf16(a ? a : ""), ub = ansi_to_utf16(b ? b : "");
    SortKey ka = sort_key(ua), kb = sort_key(ub);
    if (int r = compare_level(ka.primary, kb.primary))
        return r;
    if (int r = compare_level(ka.accents, kb.accents))
        return r;
    if (!ignore_case)
        if (int r = compare_level(ka.cases, kb.cases))
            return r;
    // Equal but for hyphens and apostrophes (or case, when ignored): the
    // plain text decides, so that only equal strings compare equal.
    if (ignore_case) {
        // Without this folding, strings that differ only in case would be split by the plain
        // comparison below even though case is to be ignored.
        for (auto& c : ua)
            c = upper_char(c);
        for (auto& c : ub)
            c = upper_char(c);
    }
    // co-op and coop arrive here tied, as the hyphen is in no level; five characters against four
    // makes co-op the greater.
    if (ua.size() != ub.size())
        return ua.size() < ub.size() ? -1 : 1;
    return compare_level(ua, ub);
}

} // namespace
} // namespace kestrel::kernel

using namespace kestrel::kernel;

// Packs major into the lowest byte, minor into the next and the build into the high word: 6, 1 and
// 7601 give 0x1DB10106.
WINBASEAPI DWORD WINAPI GetVersion(void) {
    return kMajor | (kMinor << 8) | (kBuild << 16);
}

WINBASEAPI BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info) {
    if (!version_ex(info, sizeof(OSVERSIONINFOA), sizeof(OSVERSIONINFOEXA)))
        return FALSE;
    // The cast relies on the extended structure starting with the same fields as the plain one;
    // fill_extended reads just the size until it knows which it has.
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
// Differs from GetComputerName in two ways: a short buffer gives ERROR_INSUFFICIENT_BUFFER, and
// the length reported on success includes the NUL.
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

// This is the kernel thread id, the same number thread.cpp uses to remember the GUI thread.
WINBASEAPI DWORD WINAPI GetCurrentThreadId(void) {
    return static_cast<DWORD>(::syscall(SYS_gettid));
}

WINBASEAPI DWORD WINAPI GetCurrentProcessId(void) {
    return static_cast<DWORD>(::getpid());
}

// Returns -1 for a zero divisor and for a result outside int, so a caller cannot tell either from
// a true quotient of -1.
WINBASEAPI int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator) {
    if (nDenominator == 0)
        return -1;
    // Two ints multiply to at most 2^62 in magnitude, so the product cannot overflow here.
    long long product = static_cast<long long>(nNumber) * nNumerator;
    bool negative = (product < 0) != (nDenominator < 0);
    // Sign and magnitude are handled apart so that rounding is symmetric: 5 * 1 / 2 gives (5 + 1)
    // / 2 = 3, and -5 gives -3. Subtracting from an unsigned zero also gives the right magnitude
    // for the lowest int.
    unsigned long long p = product < 0 ? 0ULL - static_cast<unsigned long long>(product)
                                       : static_cast<unsigned long long>(product);
    unsigned long long d =
        nDenominator < 0
            ? 0ULL - static_cast<unsigned long long>(static_cast<long long>(nDenominator))
            : static_cast<unsigned long long>(nDenominator);
    // Halves round away from zero.
    unsigned long long q = (p + d / 2) / d;
    // The negative side reaches one further, so -2147483648 is a valid result while +2147483648 is
    // not.
    if (q > (negative ? 0x80000000ULL : 0x7FFFFFFFULL))
        return -1;
    return negative ? static_cast<int>(0LL - static_cast<long long>(q)) : static_cast<int>(q);
}

// The variable is looked up on each call, so output can be switched while the program runs. No
// newline is added.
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
    // Counts UTF-16 units, so a surrogate pair counts as 2. wcslen does not fit here, as wchar_t
    // is four bytes wide on Linux.
    int n = 0;
    while (s[n])
        ++n;
    return n;
}

// The destination must hold the source and its NUL; the length is not checked.
WINBASEAPI LPSTR WINAPI lstrcpyA(LPSTR dst, LPCSTR src) {
    if (!dst || !src)
        return nullptr;
    return std::strcpy(dst, src);
}

WINBASEAPI LPSTR WINAPI lstrcpynA(LPSTR dst, LPCSTR src, int max) {
    if (!dst || !src || max <= 0)
        return dst;
    // max includes the NUL: with max 4, kestrel is cut to kes, and with max 1 just the NUL is
    // written. The text is cut by bytes, not by whole multibyte characters.
    int i = 0;
    for (; i < max - 1 && src[i]; ++i)
        dst[i] = src[i];
    dst[i] = '\0';
    return dst;
}

// dst must already be terminated and have room for both texts and one NUL.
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
