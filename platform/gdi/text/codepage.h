// The ANSI code page at the "A" entry points of the text functions.
#pragma once

#include <string>
#include <string_view>

namespace kestrel::gdi {

// Decodes `len` bytes (or up to the NUL when len < 0) of ANSI text.
std::u16string ansi_to_wide(const char* s, int len);

// Encodes UTF-16 text in the ANSI code page; characters it cannot hold
// become '?'.
std::string wide_to_ansi(std::u16string_view s);

} // namespace kestrel::gdi
