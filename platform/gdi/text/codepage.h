// The code pages at the "A" entry points of the text functions.
#pragma once

#include <win32/windef.h>
#include <win32/winnls.h>

#include <string>
#include <string_view>

namespace kestrel::gdi {

// Decodes `len` bytes (or up to the NUL when len < 0) of text in a code
// page: the ANSI one unless a font with the OEM character set asks for the
// OEM one.
std::u16string ansi_to_wide(const char* s, int len, UINT code_page = CP_ACP);

// Encodes UTF-16 text in the ANSI code page; characters it cannot hold
// become '?'.
std::string wide_to_ansi(std::u16string_view s);

} // namespace kestrel::gdi
