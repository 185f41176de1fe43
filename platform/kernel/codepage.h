// Conversions between the code pages the system speaks, for the platform
// modules and the runtime: "A" strings are in the ANSI code page, Win32
// "W" strings and the text engine are UTF-16, and the native file system and
// environment are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel::kernel {

// The ANSI code page in force (KESTREL_ACP, else 1252), read once.
unsigned ansi_code_page();
// Re-reads KESTREL_ACP; for tests that switch it.
void reload_ansi_code_page();

// True for the code pages this system can convert.
bool code_page_supported(unsigned cp);

// Whole-string conversions that never fail: a byte with no character maps
// to its C1 control code point, an invalid UTF-8 sequence to U+FFFD, and a
// character the target page lacks to '?'.
std::u16string to_utf16(std::string_view bytes, unsigned cp);
std::string from_utf16(std::u16string_view text, unsigned cp);

inline std::u16string ansi_to_utf16(std::string_view s) {
    return to_utf16(s, ansi_code_page());
}
inline std::string utf16_to_ansi(std::u16string_view s) {
    return from_utf16(s, ansi_code_page());
}
std::u16string utf8_to_utf16(std::string_view s);
std::string utf16_to_utf8(std::u16string_view s);
std::string ansi_to_utf8(std::string_view s);
std::string utf8_to_ansi(std::string_view s);

// Locale-independent simple case mapping over the scripts the ANSI and OEM
// pages cover (Latin, Greek, Cyrillic); other characters map to themselves.
char16_t upper_char(char16_t c);
char16_t lower_char(char16_t c);
bool is_letter(char16_t c);
bool is_digit(char16_t c);

// Case-insensitive comparison of UTF-8 strings by upper_char, for file and
// atom names.
bool iequals_utf8(std::string_view a, std::string_view b);

} // namespace kestrel::kernel
