/*
 * Both directions size a buffer for the longest result expected, convert with one call, then cut
 * the string to the length that call reports.
 */
#include "platform/gdi/text/codepage.h"

#include <win32/winbase.h>

#include <cstring>

namespace kestrel::gdi {

std::u16string ansi_to_wide(const char* s, int len, UINT code_page) {
    if (!s)
        return {};
    std::size_t n = len < 0 ? std::strlen(s) : static_cast<std::size_t>(len);
    if (n == 0)
        return {};
    // Single-byte code pages: one UTF-16 unit per byte.
    std::u16string out(n, u'\0');
    int got =
        MultiByteToWideChar(code_page, 0, s, static_cast<int>(n), out.data(), static_cast<int>(n));
    // A count of 0 or less means nothing was converted, so the result is empty instead of a run of
    // NULs.
    out.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return out;
}

std::string wide_to_ansi(std::u16string_view s) {
    if (s.empty())
        return {};
    // Two bytes per UTF-16 unit leaves room for a double-byte ANSI code page.
    std::string out(s.size() * 2, '\0');
    int got = WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), out.data(),
                                  static_cast<int>(out.size()), "?", nullptr);
    out.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return out;
}

} // namespace kestrel::gdi
