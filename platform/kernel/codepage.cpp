// Single-byte code pages (tables written from the published code charts),
// UTF-8, and the ANSI character functions of the "A" API.
#include "platform/kernel/codepage.h"

#include <win32/winbase.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace kestrel::kernel {
namespace {

// Upper halves (0x80..0xFF) of the single-byte pages. A 0 marks a byte the
// chart leaves undefined; it maps to the C1 control of the same value, as
// Win32 does, so every byte survives a round trip through UTF-16.
using Half = std::array<char16_t, 128>;

// Entry i stands for byte 0x80 + i, so the order is the data. The array type would zero-fill a
// list that is too short, and a zero is a legal entry, so a dropped value would compile and
// quietly shift all that follow it.
constexpr Half kCp1252 = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
    0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
    // 0xA0..0xFF are Latin-1.
    0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,
    0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF,
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF};

constexpr Half kCp437 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Reached only by its number: the CP_OEMCP alias and the Oem functions below are fixed to 437.
constexpr Half kCp850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

constexpr Half kCp1250 = {
    0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021, 0,      0x2030, 0x0160, 0x2039,
    0x015A, 0x0164, 0x017D, 0x0179, 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0,      0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141,
    0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB,
    0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB,
    0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};

// Its one undefined byte is 0x98, which therefore becomes U+0098.
constexpr Half kCp1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457,
    // 0xC0..0xFF are U+0410..U+044F in order.
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433,
    0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
    0x044C, 0x044D, 0x044E, 0x044F};

// A single-byte page ready for both directions.
struct SingleBytePage {
    std::array<char16_t, 256> to_unicode{};
    // The reverse of to_unicode. A character not found here has no byte in the page, and the
    // caller chooses the substitute.
    std::unordered_map<char16_t, unsigned char> from_unicode;

    // A null `upper` leaves every byte equal to its code point, which is exactly Latin-1.
    explicit SingleBytePage(const Half* upper) {
        for (int b = 0; b < 256; ++b) {
            // The byte's own value is the starting point and stays for ASCII and for undefined
            // bytes. In page 1252, 0x80 is replaced by U+20AC while 0x81 stays U+0081.
            char16_t u = static_cast<char16_t>(b);
            if (b >= 0x80 && upper && (*upper)[b - 0x80] != 0)
                u = (*upper)[b - 0x80];
            to_unicode[b] = u;
            // emplace keeps an existing entry, so if a page listed one character twice, the lower
            // byte would win.
            from_unicode.emplace(u, static_cast<unsigned char>(b));
        }
    }
};

// Answers null for an unsupported page and also for UTF-8, which has no table, so callers deal
// with UTF-8 first. The pages are all built on the first call and last as long as the program;
// callers borrow the pointer and must not free it.
const SingleBytePage* single_byte_page(unsigned cp) {
    static const SingleBytePage p1252(&kCp1252), p437(&kCp437), p850(&kCp850), p1250(&kCp1250),
        p1251(&kCp1251), latin1(nullptr);
    switch (cp) {
    case 1252:
        return &p1252;
    case 437:
        return &p437;
    case 850:
        return &p850;
    case 1250:
        return &p1250;
    case 1251:
        return &p1251;
    case 28591:
        return &latin1;
    default:
        return nullptr;
    }
}

// The cached ANSI page; 0 means not read yet, which works because read_acp_from_env never answers
// 0.
std::atomic<unsigned> g_acp{0};

// Takes a decimal page number from the environment. An unset or empty variable means 1252 without
// a message; a bad one means 1252 with a warning.
unsigned read_acp_from_env() {
    const char* env = std::getenv("KESTREL_ACP");
    if (!env || !*env)
        return 1252;
    char* end = nullptr;
    unsigned long cp = std::strtoul(env, &end, 10);
    // The whole value must be a number: "1252x" stops at the x and is refused, and so is a
    // well-formed number with no table here.
    if (*end == '\0' && (cp == CP_UTF8 || single_byte_page(static_cast<unsigned>(cp))))
        return static_cast<unsigned>(cp);
    std::fprintf(stderr, "kestrel: KESTREL_ACP=%s is not a supported code page; using 1252\n", env);
    return 1252;
}

// Resolves the CP_ACP / CP_OEMCP aliases; 0 for an unknown page.
unsigned real_code_page(UINT cp) {
    // The aliases are resolved before the lookup because they are small numbers of their own, not
    // pages. The thread page is the same as the process page here, and 0 is free to mean failure.
    switch (cp) {
    case CP_ACP:
    case CP_THREAD_ACP:
        return ansi_code_page();
    case CP_OEMCP:
        return 437;
    default:
        return code_page_supported(cp) ? cp : 0;
    }
}

// --- UTF-8 ----------------------------------------------------------------

constexpr char16_t kReplacement = 0xFFFD;

// Decodes one scalar at s[i]; on an ill-formed sequence answers -1 and sets
// len to the maximal subpart to replace by one U+FFFD.
long decode_utf8(std::string_view s, std::size_t i, std::size_t& len) {
    // Needs i < s.size(), since the first byte is read without a check.
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    len = 1;
    if (b0 < 0x80)
        return b0;
    int need;
    unsigned long cp;
    // Bounds for the second byte only. Narrowing them for certain lead bytes rejects a bad
    // sequence at its second byte, before the value is put together.
    unsigned char lo = 0x80, hi = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII. They end
    // in the last branch with len 1, as do stray continuation bytes.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0)
            lo = 0xA0; // no overlong forms
        if (b0 == 0xED)
            hi = 0x9F; // no encoded surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        // Below 0x90 the value would be under U+10000, which has a shorter form.
        if (b0 == 0xF0)
            lo = 0x90;
        if (b0 == 0xF4)
            hi = 0x8F; // nothing above U+10FFFF
    } else {
        return -1;
    }
    for (int k = 1; k <= need; ++k) {
        // A sequence cut off by the end of the input is ill-formed too; len then covers the bytes
        // that were good so far.
        if (i + k >= s.size())
            return -1;
        unsigned char b = byte(i + k);
        unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
        if (b < l || b > h)
            return -1;
        cp = (cp << 6) | (b & 0x3F);
        // Grows only after a byte is accepted. For E2 82 41 it stops at 2, so E2 82 gives one
        // U+FFFD and 41 is decoded afresh as a letter.
        len = static_cast<std::size_t>(k) + 1;
    }
    // For E2 82 AC the value goes 0x2, 0x82, 0x20AC, six bits at a time.
    return static_cast<long>(cp);
}

// Converts UTF-8 to UTF-16; answers false at the first ill-formed sequence
// when strict.
bool utf8_decode_all(std::string_view s, std::u16string& out, bool strict) {
    // Appends to `out` without clearing it; after a strict failure it still holds what came before
    // the bad sequence, so callers must discard it.
    for (std::size_t i = 0; i < s.size();) {
        std::size_t len;
        long cp = decode_utf8(s, i, len);
        if (cp < 0) {
            if (strict)
                return false;
            out.push_back(kReplacement);
        } else if (cp >= 0x10000) {
            // Splits the 20 bits left into two halves: U+1F600 gives 0xF600, whose halves 0x3D and
            // 0x200 become D83D DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        // len is at least 1 even for an ill-formed sequence, so the loop always moves forward.
        i += len;
    }
    return true;
}

// Trusts its argument to be a scalar value: surrogates and values above U+10FFFF are not checked,
// so the caller must have dealt with them. U+00E9 becomes C3 A9.
void append_utf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD, or fails when strict.
bool utf8_encode_all(std::u16string_view s, std::string& out, bool strict) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned long c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            // The reverse of the split in utf8_decode_all: D83D DE00 gives 0x10000 + 0xF400 +
            // 0x200 = U+1F600. The extra increment steps over the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (strict)
                return false;
            c = kReplacement;
        }
        append_utf8(out, c);
    }
    return true;
}

// --- case and classes -----------------------------------------------------

bool latin_ext_a_pair_upper(char16_t c) {
    // U+0100..U+017F alternate upper/lower, except where the run shifts by one.
    if (c >= 0x139 && c <= 0x148)
        return c % 2 == 1;
    if (c >= 0x179 && c <= 0x17E)
        return c % 2 == 1;
    // Outside the two shifted runs the even code is the capital: U+0100 pairs with U+0101, but
    // U+0139 pairs with U+013A.
    return c % 2 == 0;
}

// Tells whether the plus or minus one rule holds for c. The codes excluded have no neighbour as
// partner: U+0178, for one, pairs with U+00FF. Must be asked before latin_ext_a_pair_upper, which
// answers for any code.
bool in_latin_ext_a_pairs(char16_t c) {
    return c >= 0x100 && c <= 0x17E && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
           c != 0x178 && c != 0x17F;
}

} // namespace

// Reads the environment on first use and then answers from the cache. Threads that race here may
// each read it; relaxed order is enough because no other data is published with the number.
unsigned ansi_code_page() {
    unsigned cp = g_acp.load(std::memory_order_relaxed);
    if (cp)
        return cp;
    cp = read_acp_from_env();
    g_acp.store(cp, std::memory_order_relaxed);
    return cp;
}

// Replaces the cached page at once; without this call, a change to KESTREL_ACP after the first use
// goes unseen.
void reload_ansi_code_page() {
    g_acp.store(read_acp_from_env());
}

// Knows real page numbers only. CP_ACP and CP_OEMCP answer false here, so resolve them with
// real_code_page first.
bool code_page_supported(unsigned cp) {
    return cp == CP_UTF8 || single_byte_page(cp) != nullptr;
}

// Maps one unit to one unit, so text never changes length. Whatever has no rule here is returned
// as it is, among it U+00DF, whose capital form would take two letters.
char16_t upper_char(char16_t c) {
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? static_cast<char16_t>(c - 32) : c;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<char16_t>(c - 32);
    if (c == 0xFF)
        return 0x178;
    // The micro sign goes to the Greek capital mu, which lower_char turns into U+03BC, so this
    // step does not reverse.
    if (c == 0xB5)
        return 0x39C;
    if (in_latin_ext_a_pairs(c))
        return latin_ext_a_pair_upper(c) ? c : static_cast<char16_t>(c - 1);
    if (c == 0x131)
        return 'I';
    if (c == 0x192)
        return 0x191;
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2)
        return static_cast<char16_t>(c - 32);
    // The final sigma shares its capital with U+03C3. Subtracting 32 would give U+03A2, which is
    // not assigned.
    if (c == 0x3C2)
        return 0x3A3;
    // These accented capitals are not at one fixed distance: U+03AC is 0x26 above its capital and
    // the other three are 0x25 above theirs.
    if (c >= 0x3AC && c <= 0x3AF) {
        static constexpr char16_t kTonos[] = {0x386, 0x388, 0x389, 0x38A};
        return kTonos[c - 0x3AC];
    }
    if (c >= 0x430 && c <= 0x44F)
        return static_cast<char16_t>(c - 32);
    if (c >= 0x450 && c <= 0x45F)
        return static_cast<char16_t>(c - 80);
    if (c == 0x491)
        return 0x490;
    return c;
}

// Mirrors upper_char, but not exactly: U+0130 becomes a plain i, whose capital is I. Change a
// range in one function and the other needs the same change.
char16_t lower_char(char16_t c) {
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c + 32) : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<char16_t>(c + 32);
    if (c == 0x178)
        return 0xFF;
    if (in_latin_ext_a_pairs(c))
        return latin_ext_a_pair_upper(c) ? static_cast<char16_t>(c + 1) : c;
    if (c == 0x130)
        return 'i';
    if (c == 0x191)
        return 0x192;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return static_cast<char16_t>(c + 32);
    if (c == 0x386)
        return 0x3AC;
    if (c >= 0x388 && c <= 0x38A)
        return static_cast<char16_t>(c + 37);
    if (c >= 0x410 && c <= 0x42F)
        return static_cast<char16_t>(c + 32);
    if (c >= 0x400 && c <= 0x40F)
        return static_cast<char16_t>(c + 80);
    if (c == 0x490)
        return 0x491;
    return c;
}

bool is_letter(char16_t c) {
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // The feminine and masculine ordinals and the micro sign, letters that lie among the Latin-1
    // symbols.
    if (c == 0xAA || c == 0xB5 || c == 0xBA)
        return true;
    if (c >= 0xC0 && c <= 0x24F)
        return c != 0xD7 && c != 0xF7;
    if ((c >= 0x2B0 && c <= 0x2C1) || (c >= 0x2C6 && c <= 0x2D1))
        return true; // modifier letters such as U+02C6
    if (c >= 0x386 && c <= 0x3CE)
        return c != 0x387;
    return c >= 0x400 && c <= 0x481;
}

bool is_digit(char16_t c) {
    return c >= '0' && c <= '9';
}

// `cp` must be a real page number, since aliases are not resolved here. An unknown page is read as
// 1252, and ill-formed UTF-8 becomes U+FFFD, so this never fails.
std::u16string to_utf16(std::string_view bytes, unsigned cp) {
    std::u16string out;
    // Enough for both paths: UTF-8 never yields more UTF-16 units than it has bytes, and a
    // single-byte page yields exactly one for each.
    out.reserve(bytes.size());
    if (cp == CP_UTF8) {
        utf8_decode_all(bytes, out, false);
        return out;
    }
    const SingleBytePage* page = single_byte_page(cp);
    if (!page)
        page = single_byte_page(1252);
    // The cast to unsigned char matters: where char is signed, a byte from 0x80 up would otherwise
    // index far outside the table.
    for (char b : bytes)
        out.push_back(page->to_unicode[static_cast<unsigned char>(b)]);
    return out;
}

// Never fails either: a character the page lacks becomes '?', and a lone surrogate in UTF-8 output
// becomes U+FFFD. Callers that must notice a loss have to check for it themselves.
std::string from_utf16(std::u16string_view text, unsigned cp) {
    std::string out;
    out.reserve(text.size());
    if (cp == CP_UTF8) {
        utf8_encode_all(text, out, false);
        return out;
    }
    const SingleBytePage* page = single_byte_page(cp);
    if (!page)
        page = single_byte_page(1252);
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto it = page->from_unicode.find(text[i]);
        out.push_back(it == page->from_unicode.end() ? '?' : static_cast<char>(it->second));
        // One '?' stands for a whole surrogate pair.
        if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() &&
            text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            ++i;
    }
    return out;
}

std::u16string utf8_to_utf16(std::string_view s) {
    return to_utf16(s, CP_UTF8);
}
std::string utf16_to_utf8(std::u16string_view s) {
    return from_utf16(s, CP_UTF8);
}
std::string ansi_to_utf8(std::string_view s) {
    // When both sides are UTF-8 the bytes are passed through, so ill-formed sequences are kept and
    // not replaced.
    if (ansi_code_page() == CP_UTF8)
        return std::string(s);
    return utf16_to_utf8(ansi_to_utf16(s));
}
std::string utf8_to_ansi(std::string_view s) {
    if (ansi_code_page() == CP_UTF8)
        return std::string(s);
    return utf16_to_ansi(utf8_to_utf16(s));
}

bool iequals_utf8(std::string_view a, std::string_view b) {
    if (a.size() == b.size() && a == b)
        return true;
    // Sizes are compared after conversion because case partners can differ in bytes: U+0131 takes
    // two bytes in UTF-8 and matches I, which takes one. Folding is unit by unit, so U+00DF does
    // not match "ss".
    std::u16string ua = utf8_to_utf16(a), ub = utf8_to_utf16(b);
    if (ua.size() != ub.size())
        return false;
    for (std::size_t i = 0; i < ua.size(); ++i)
        if (upper_char(ua[i]) != upper_char(ub[i]))
            return false;
    return true;
}

} // namespace kestrel::kernel

using namespace kestrel::kernel;

namespace {

constexpr DWORD kMbValidFlags =
    MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
constexpr DWORD kWcValidFlags = WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR |
                                WC_ERR_INVALID_CHARS | WC_NO_BEST_FIT_CHARS;

// Copies a converted string to the caller's buffer, or answers its size
// when the buffer length is 0.
template <class C>
int deliver(const std::basic_string<C>& out, C* dst, int dst_len) {
    // Counts units of C and adds no terminator; one is there only if the source length covered it.
    // The size query comes first because `dst` may be null then. If the buffer is too small,
    // nothing is written to it.
    int n = static_cast<int>(out.size());
    if (dst_len == 0)
        return n;
    if (n > dst_len) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dst, out.data(), out.size() * sizeof(C));
    return n;
}

// Converts one byte of a single-byte page and says whether it is in the
// page's repertoire at all; used by the A character functions.
char16_t ansi_char(char c) {
    // Index 0 exists for every input, since one byte always yields one unit. Under UTF-8 a byte
    // from 0x80 up yields U+FFFD, so callers sort those out beforehand.
    return to_utf16(std::string_view(&c, 1), ansi_code_page())[0];
}

// Maps a character back to one ANSI byte, or answers false when the result
// would not fit in one (in UTF-8, say).
bool ansi_byte(char16_t u, char& out) {
    std::string b = utf16_to_ansi(std::u16string_view(&u, 1));
    // from_utf16 writes '?' for a character it cannot map, so a '?' counts as success only when
    // that was the input.
    if (b.size() != 1 || (b[0] == '?' && u != u'?'))
        return false;
    out = b[0];
    return true;
}

char convert_case(char c, bool upper) {
    // In UTF-8 a byte from 0x80 up is only part of a character; changing it alone would corrupt
    // the text, so only ASCII changes case.
    if (ansi_code_page() == CP_UTF8)
        return static_cast<unsigned char>(c) < 0x80
                   ? static_cast<char>(upper ? upper_char(static_cast<char16_t>(c))
                                             : lower_char(static_cast<char16_t>(c)))
                   : c;
    char16_t u = ansi_char(c);
    char16_t m = upper ? upper_char(u) : lower_char(u);
    char out;
    // Keeps the byte when its partner has none in the page. In 1252, 0xFF becomes 0x9F (U+0178),
    // but 0xB5 stays because U+039C is not there.
    if (m == u || !ansi_byte(m, out))
        return c;
    return out;
}

void convert_case_buff(LPSTR s, DWORD n, bool upper) {
    for (DWORD i = 0; i < n; ++i)
        s[i] = convert_case(s[i], upper);
}

// Converts exactly n bytes through UTF-16, zeros included, so the result is terminated only if the
// terminator is among them. A character the target page lacks becomes '?'.
bool recode(LPCSTR src, LPSTR dst, std::size_t n, unsigned from, unsigned to) {
    if (!src || !dst) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::string out = from_utf16(to_utf16(std::string_view(src, n), from), to);
    // Both pages are single-byte here, so the length is kept and the
    // conversion may run in place.
    std::memcpy(dst, out.data(), std::min(out.size(), n));
    return true;
}

// Holds because every supported page other than UTF-8 is a table of 256 entries; a double-byte
// page would need a different test.
bool is_single_byte(unsigned cp) {
    return cp != CP_UTF8;
}

} // namespace

WINBASEAPI int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr,
                                          int cbMultiByte, LPWSTR lpWideCharStr, int cchWideChar) {
    unsigned cp = real_code_page(CodePage);
    // A length of -1 asks for the terminator to be found; 0 and other negative lengths are errors.
    // A null output is allowed only with size 0, the size query.
    if (!cp || !lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && !lpWideCharStr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // UTF-8 accepts only MB_ERR_INVALID_CHARS. On single-byte pages the flags are checked but have
    // no effect, because every byte maps to something.
    if ((dwFlags & ~kMbValidFlags) || (cp == CP_UTF8 && (dwFlags & ~MB_ERR_INVALID_CHARS))) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    // With -1 the terminator is converted and counted, so "abc" answers 4. With an explicit length
    // it is neither looked for nor added, and zeros inside the text are ordinary characters.
    std::size_t len =
        cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<std::size_t>(cbMultiByte);
    std::string_view in(lpMultiByteStr, len);
    std::u16string out;
    if (cp == CP_UTF8) {
        out.reserve(len);
        if (!utf8_decode_all(in, out, (dwFlags & MB_ERR_INVALID_CHARS) != 0)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
    } else {
        out = to_utf16(in, cp);
    }
    return deliver(out, lpWideCharStr, cchWideChar);
}

WINBASEAPI int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr,
                                          int cchWideChar, LPSTR lpMultiByteStr, int cbMultiByte,
                                          LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar) {
    unsigned cp = real_code_page(CodePage);
    if (!cp || !lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && !lpMultiByteStr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // UTF-8 can encode every character, so a default character has no use and even asking whether
    // it was used is an error.
    if (cp == CP_UTF8 && (lpDefaultChar || lpUsedDefaultChar)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if ((dwFlags & ~kWcValidFlags) || (cp == CP_UTF8 && (dwFlags & ~WC_ERR_INVALID_CHARS))) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    std::size_t len = 0;
    if (cchWideChar == -1) {
        while (lpWideCharStr[len])
            ++len;
        // Takes in the terminator, so that the output ends in one as well.
        ++len;
    } else {
        len = static_cast<std::size_t>(cchWideChar);
    }
    std::u16string_view in(lpWideCharStr, len);
    std::string out;
    if (cp == CP_UTF8) {
        if (!utf8_encode_all(in, out, (dwFlags & WC_ERR_INVALID_CHARS) != 0)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        return deliver(out, lpMultiByteStr, cbMultiByte);
    }
    // Only the first byte of the caller's default is used.
    char fallback = lpDefaultChar ? lpDefaultChar[0] : '?';
    bool used_default = false;
    // Cannot be null: real_code_page let only supported pages through, and UTF-8 has returned
    // above.
    const SingleBytePage* page = single_byte_page(cp);
    // The same walk as from_utf16, done here because the substitute is the caller's and its use
    // must be recorded. It is recorded by lookup, so a real '?' in the text does not count.
    for (std::size_t i = 0; i < in.size(); ++i) {
        auto it = page->from_unicode.find(in[i]);
        if (it != page->from_unicode.end()) {
            out.push_back(static_cast<char>(it->second));
            continue;
        }
        out.push_back(fallback);
        used_default = true;
        if (in[i] >= 0xD800 && in[i] <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
            in[i + 1] <= 0xDFFF)
            ++i;
    }
    int n = deliver(out, lpMultiByteStr, cbMultiByte);
    // Set even for a size query or a buffer that was too small, since the whole text has been
    // converted by then.
    if (lpUsedDefaultChar)
        *lpUsedDefaultChar = used_default ? TRUE : FALSE;
    return n;
}

WINBASEAPI UINT WINAPI GetACP(void) {
    return ansi_code_page();
}

WINBASEAPI UINT WINAPI GetOEMCP(void) {
    // Must agree with the CP_OEMCP case in real_code_page and with the 437 written into the Oem
    // functions below.
    return 437;
}

WINBASEAPI BOOL WINAPI IsValidCodePage(UINT CodePage) {
    return code_page_supported(CodePage) ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI OemToCharA(LPCSTR pSrc, LPSTR pDst) {
    if (!pSrc || !pDst) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The added 1 takes the terminator through the conversion.
    return OemToCharBuffA(pSrc, pDst, static_cast<DWORD>(std::strlen(pSrc) + 1));
}

WINBASEAPI BOOL WINAPI OemToCharBuffA(LPCSTR lpszSrc, LPSTR lpszDst, DWORD cchDstLength) {
    unsigned acp = ansi_code_page();
    if (!is_single_byte(acp)) {
        // A UTF-8 ANSI page changes lengths; convert into a bounded copy.
        if (!lpszSrc || !lpszDst) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        std::string out = from_utf16(to_utf16(std::string_view(lpszSrc, cchDstLength), 437), acp);
        // cchDstLength is both the bytes read and the room in the destination, so the result is
        // cut there: byte 0x82 of page 437 is U+00E9, which needs two bytes in UTF-8.
        std::size_t n = std::min<std::size_t>(out.size(), cchDstLength);
        std::memmove(lpszDst, out.data(), n);
        return TRUE;
    }
    return recode(lpszSrc, lpszDst, cchDstLength, 437, acp) ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI CharToOemA(LPCSTR pSrc, LPSTR pDst) {
    if (!pSrc || !pDst) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return CharToOemBuffA(pSrc, pDst, static_cast<DWORD>(std::strlen(pSrc) + 1));
}

WINBASEAPI BOOL WINAPI CharToOemBuffA(LPCSTR lpszSrc, LPSTR lpszDst, DWORD cchDstLength) {
    unsigned acp = ansi_code_page();
    if (!is_single_byte(acp)) {
        if (!lpszSrc || !lpszDst) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        std::string out = from_utf16(to_utf16(std::string_view(lpszSrc, cchDstLength), acp), 437);
        std::size_t n = std::min<std::size_t>(out.size(), cchDstLength);
        std::memmove(lpszDst, out.data(), n);
        // UTF-8 shrinks on the way to 437: the two bytes C3 A9 become the single byte 0x82. The
        // zero after it keeps a reader from running into old bytes.
        if (n < cchDstLength)
            lpszDst[n] = '\0';
        return TRUE;
    }
    return recode(lpszSrc, lpszDst, cchDstLength, acp, 437) ? TRUE : FALSE;
}

// The "W" forms read or write UTF-16 on one side: a length counts
// characters, and each character is one OEM byte. `convert` turns the
// counted source into the destination's kind of string.
template <class In, class Out, class Convert>
BOOL convert_counted(const In* src, Out* dst, DWORD count, Convert convert) {
    if (!src || !dst) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto out = convert(std::basic_string_view<In>(src, count));
    // The result can be shorter than count, as a surrogate pair becomes one '?'. Only what was
    // produced is written, and the rest of `dst` keeps its contents.
    std::copy_n(out.begin(), std::min<std::size_t>(out.size(), count), dst);
    return TRUE;
}

WINBASEAPI BOOL WINAPI OemToCharBuffW(LPCSTR src, LPWSTR dst, DWORD count) {
    return convert_counted(src, dst, count, [](std::string_view s) { return to_utf16(s, 437); });
}

WINBASEAPI BOOL WINAPI CharToOemBuffW(LPCWSTR src, LPSTR dst, DWORD count) {
    return convert_counted(src, dst, count,
                           [](std::u16string_view s) { return from_utf16(s, 437); });
}

// The whole string, its terminator included.
WINBASEAPI BOOL WINAPI OemToCharW(LPCSTR src, LPWSTR dst) {
    // The test only keeps strlen away from a null pointer; convert_counted then reports the error.
    DWORD n = src ? static_cast<DWORD>(std::strlen(src) + 1) : 0;
    return OemToCharBuffW(src, dst, n);
}

WINBASEAPI BOOL WINAPI CharToOemW(LPCWSTR src, LPSTR dst) {
    // Counts 16-bit units. wcslen would not do, since it works on wchar_t, which is 32 bits wide
    // on Linux.
    DWORD n = src ? static_cast<DWORD>(std::char_traits<char16_t>::length(src) + 1) : 0;
    return CharToOemBuffW(src, dst, n);
}

WINBASEAPI LPSTR WINAPI CharUpperA(LPSTR lpsz) {
    auto bits = reinterpret_cast<ULONG_PTR>(lpsz);
    // A value with nothing above its low 16 bits is a character passed in place of a pointer. It
    // is converted and returned the same way, never dereferenced; null falls in here too and comes
    // back as null.
    if ((bits >> 16) == 0) {
        char c = static_cast<char>(bits & 0xFF);
        // Going through unsigned char keeps a byte such as 0xC0 from being sign-extended into a
        // huge pointer value.
        return reinterpret_cast<LPSTR>(
            static_cast<ULONG_PTR>(static_cast<unsigned char>(convert_case(c, true))));
    }
    convert_case_buff(lpsz, static_cast<DWORD>(std::strlen(lpsz)), true);
    return lpsz;
}

WINBASEAPI LPSTR WINAPI CharLowerA(LPSTR lpsz) {
    auto bits = reinterpret_cast<ULONG_PTR>(lpsz);
    // The same character-or-pointer test as in CharUpperA.
    if ((bits >> 16) == 0) {
        char c = static_cast<char>(bits & 0xFF);
        return reinterpret_cast<LPSTR>(
            static_cast<ULONG_PTR>(static_cast<unsigned char>(convert_case(c, false))));
    }
    convert_case_buff(lpsz, static_cast<DWORD>(std::strlen(lpsz)), false);
    return lpsz;
}

WINBASEAPI DWORD WINAPI CharUpperBuffA(LPSTR lpsz, DWORD cchLength) {
    if (!lpsz)
        return 0;
    // Converts exactly cchLength bytes and does not stop at a zero.
    convert_case_buff(lpsz, cchLength, true);
    return cchLength;
}

WINBASEAPI DWORD WINAPI CharLowerBuffA(LPSTR lpsz, DWORD cchLength) {
    if (!lpsz)
        return 0;
    convert_case_buff(lpsz, cchLength, false);
    return cchLength;
}

WINBASEAPI BOOL WINAPI IsCharAlphaA(CHAR ch) {
    // Half of a UTF-8 sequence is not a character and so has no class; the next functions repeat
    // this test.
    if (ansi_code_page() == CP_UTF8 && static_cast<unsigned char>(ch) >= 0x80)
        return FALSE;
    return is_letter(ansi_char(ch)) ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI IsCharAlphaNumericA(CHAR ch) {
    // The page does not matter for digits, as only ASCII 0 to 9 count.
    return (IsCharAlphaA(ch) || is_digit(static_cast<char16_t>(ch))) ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI IsCharUpperA(CHAR ch) {
    if (ansi_code_page() == CP_UTF8 && static_cast<unsigned char>(ch) >= 0x80)
        return FALSE;
    char16_t u = ansi_char(ch);
    // A letter is upper case if lowering changes it, so letters without case, such as U+00AA, are
    // neither upper nor lower.
    return (is_letter(u) && lower_char(u) != u) ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI IsCharLowerA(CHAR ch) {
    if (ansi_code_page() == CP_UTF8 && static_cast<unsigned char>(ch) >= 0x80)
        return FALSE;
    char16_t u = ansi_char(ch);
    // U+00DF is named on its own because upper_char leaves it unchanged although it is a
    // lower-case letter.
    return (is_letter(u) && (upper_char(u) != u || u == 0xDF)) ? TRUE : FALSE;
}
