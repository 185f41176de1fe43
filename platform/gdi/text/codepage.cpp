#include "platform/gdi/text/codepage.h"

#include <cstring>

namespace kestrel::gdi {

namespace {

// Windows-1252 between 0x80 and 0x9F; the undefined positions map to the
// C1 control of the same number, as the system's own table does.
constexpr char16_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The one place that knows the code page. It stays a local 1252 table until
// the kernel offers MultiByteToWideChar.
char16_t decode_ansi(unsigned char c) {
    if (c >= 0x80 && c < 0xA0)
        return kHigh1252[c - 0x80];
    return c;
}

} // namespace

std::u16string ansi_to_wide(const char* s, int len) {
    if (!s)
        return {};
    std::size_t n = len < 0 ? std::strlen(s) : static_cast<std::size_t>(len);
    std::u16string out(n, u'\0');
    for (std::size_t i = 0; i < n; ++i)
        out[i] = decode_ansi(static_cast<unsigned char>(s[i]));
    return out;
}

std::string wide_to_ansi(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char16_t c : s) {
        if (c < 0x80 || (c >= 0xA0 && c < 0x100)) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i)
            if (kHigh1252[i] == c) {
                mapped = static_cast<char>(0x80 + i);
                break;
            }
        out.push_back(mapped);
    }
    return out;
}

} // namespace kestrel::gdi
