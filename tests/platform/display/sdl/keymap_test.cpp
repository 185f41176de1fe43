/*
 * Checks the translation of SDL keys into PC keyboard terms. Each table row feeds a scan code, a
 * key symbol and the Num Lock state to map_key, and the virtual key, scan code and extended flag
 * that come back are compared with the row's last three values.
 */
#include "platform/display/sdl/keymap.h"

#include <gtest/gtest.h>

namespace kestrel::display {
namespace {

TEST(SdlKeyMap, VirtualKeysScanCodesAndExtendedFlags) {
    struct Case {
        const char* name;
        SDL_Scancode code;
        SDL_Keycode sym;
        // Matters for the keypad digits and period: keypad 8 gives 0x68 with Num Lock on and 0x26,
        // the Up key, with it off, while the scan code stays 0x48.
        bool num_lock;
        unsigned vk, scan;
        // Tells apart keys that agree in the other two values: left and right Ctrl are both 0x11
        // with scan 0x1D. The Shift keys differ by scan code instead, 0x2A and 0x36, and neither
        // is extended.
        bool extended;
    } cases[] = {
        {"A", SDL_SCANCODE_A, SDLK_a, true, 'A', 0x1E, false},
        // A layout that puts "q" where A sits: the virtual key follows the
        // layout, the scan code the position.
        {"AZERTY q", SDL_SCANCODE_A, SDLK_q, true, 'Q', 0x1E, false},
        {"1", SDL_SCANCODE_1, SDLK_1, true, '1', 0x02, false},
        {"0", SDL_SCANCODE_0, SDLK_0, true, '0', 0x0B, false},
        {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true, 0x1B, 0x01, false},
        {"Return", SDL_SCANCODE_RETURN, SDLK_RETURN, true, 0x0D, 0x1C, false},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, true, 0x0D, 0x1C, true},
        {"left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true, 0x10, 0x2A, false},
        {"right Shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, true, 0x10, 0x36, false},
        {"left Ctrl", SDL_SCANCODE_LCTRL, SDLK_LCTRL, true, 0x11, 0x1D, false},
        {"right Ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, true, 0x11, 0x1D, true},
        {"right Alt", SDL_SCANCODE_RALT, SDLK_RALT, true, 0x12, 0x38, true},
        {"F1", SDL_SCANCODE_F1, SDLK_F1, true, 0x70, 0x3B, false},
        {"F12", SDL_SCANCODE_F12, SDLK_F12, true, 0x7B, 0x58, false},
        {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, true, 0x2E, 0x53, true},
        {"Up", SDL_SCANCODE_UP, SDLK_UP, true, 0x26, 0x48, true},
        {"keypad 8, Num Lock on", SDL_SCANCODE_KP_8, SDLK_KP_8, true, 0x68, 0x48, false},
        {"keypad 8, Num Lock off", SDL_SCANCODE_KP_8, SDLK_KP_8, false, 0x26, 0x48, false},
        {"keypad period, Num Lock off", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, false, 0x2E, 0x53,
         false},
        {"keypad divide", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, true, 0x6F, 0x35, true},
        {"Num Lock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, true, 0x90, 0x45, true},
        {"semicolon", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, true, 0xBA, 0x27, false},
        {"left Windows", SDL_SCANCODE_LGUI, SDLK_LGUI, true, 0x5B, 0x5B, true},
        {"unknown", SDL_SCANCODE_AC_BOOKMARKS, SDLK_AC_BOOKMARKS, true, 0, 0, false},
    };
    for (const Case& c : cases) {
        PcKey k = map_key(c.code, c.sym, c.num_lock);
        // A key without a mapping must give zeros and no extended flag, as the last row expects. A
        // mismatch names its row and the loop goes on.
        EXPECT_EQ(k.vk, c.vk) << c.name;
        EXPECT_EQ(k.scan, c.scan) << c.name;
        EXPECT_EQ(k.extended, c.extended) << c.name;
    }
}

} // namespace
} // namespace kestrel::display
