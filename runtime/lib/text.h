// The xBase string functions over byte strings. Text is 8-bit in the ANSI
// code page (1252); positions are 1-based as the language sees them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel::rt::lib {

std::string ltrim(std::string_view s);
std::string rtrim(std::string_view s);
std::string alltrim(std::string_view s);

// Letters of the ANSI code page (1252 unless configured), accented ones too.
char upper_char(char c);
char lower_char(char c);
std::string upper(std::string_view s);
std::string lower(std::string_view s);

// start 0 counts as 1; a negative start counts from the end. count < 0 or
// absent (npos) takes the rest.
constexpr std::int64_t kToEnd = INT64_MAX;
std::string substr(std::string_view s, std::int64_t start, std::int64_t count = kToEnd);
std::string left(std::string_view s, std::int64_t count);
std::string right(std::string_view s, std::int64_t count);

// 1-based position of needle in hay, 0 when absent or needle is empty.
std::size_t at(std::string_view needle, std::string_view hay);
std::size_t rat(std::string_view needle, std::string_view hay);

std::string replicate(std::string_view s, std::int64_t times);
std::string space(std::int64_t count);

enum class Pad { Right, Left, Centre };
// Pads to length with fill, or cuts to the first length characters.
std::string pad(std::string_view s, std::int64_t length, char fill, Pad side);

// Replaces the occurrences of search from the start-th on (1-based), at most
// count of them (count < 0: all).
std::string strtran(std::string_view s, std::string_view search, std::string_view replace,
                    std::int64_t start = 1, std::int64_t count = -1);

// True for a string of blanks only (spaces, tabs, CR, LF).
bool is_blank(std::string_view s);

// Little-endian binary forms.
std::string i2bin(std::int64_t n);
std::string l2bin(std::int64_t n);
std::int16_t bin2i(std::string_view s);
std::uint16_t bin2w(std::string_view s);
std::int32_t bin2l(std::string_view s);

} // namespace kestrel::rt::lib
