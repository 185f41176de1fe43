// Helpers for the A and W entry points: arguments in, answers out.
#pragma once

#include "platform/kernel/codepage.h"

#include <win32/winbase.h>

#include <cstring>
#include <string>

namespace kestrel::kernel {

inline std::string utf8_arg(LPCSTR s) {
    return s ? ansi_to_utf8(s) : std::string();
}
inline std::string utf8_arg(LPCWSTR s) {
    return s ? utf16_to_utf8(s) : std::string();
}

inline std::string out_text(const std::string& utf8, char) {
    return utf8_to_ansi(utf8);
}
inline std::u16string out_text(const std::string& utf8, char16_t) {
    return utf8_to_utf16(utf8);
}

// The Get*Directory convention: on success the length without the NUL; when
// the buffer is too small, the size it needs including the NUL.
template <class C>
DWORD copy_out(const std::string& utf8, C* buf, DWORD size) {
    auto text = out_text(utf8, C{});
    if (!buf || size < text.size() + 1)
        return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buf, text.c_str(), (text.size() + 1) * sizeof(C));
    return static_cast<DWORD>(text.size());
}

} // namespace kestrel::kernel
