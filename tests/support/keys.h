// Keys as a user presses them, queued through the window system's test
// input: one key, and text typed key by key with Shift where a character
// needs it.
#pragma once

#include "platform/user/testing.h"

#include <win32/winuser.h>

#include <initializer_list>
#include <string_view>

namespace kestrel::test {

inline void press_key(UINT vk) {
    user::testing::key(vk, true);
    user::testing::key(vk, false);
}

// A key pressed while others are held, as Ctrl+Shift+Tab.
inline void press_keys(std::initializer_list<UINT> held, UINT vk) {
    for (UINT k : held)
        user::testing::key(k, true);
    press_key(vk);
    for (UINT k : held)
        user::testing::key(k, false);
}

// False at the first character no key gives (nothing of it is typed).
inline bool type_text(std::u16string_view text) {
    for (char16_t c : text) {
        const SHORT scan = VkKeyScanW(c);
        if (scan == -1)
            return false;
        const bool shift = (scan >> 8) & 1;
        if (shift)
            user::testing::key(VK_SHIFT, true);
        press_key(scan & 0xFF);
        if (shift)
            user::testing::key(VK_SHIFT, false);
    }
    return true;
}

} // namespace kestrel::test
