/*
 * Turns an SDL key event into the virtual key, set-1 scan code and extended flag that Win32
 * expects. map_key asks keypad first, because those keys depend on Num Lock, and falls back to
 * by_position for the rest of the keyboard. The layout's symbol may then replace the virtual key
 * of a letter or digit, while the scan code keeps naming the physical key. A result whose vk is 0
 * means no counterpart, and SdlDriver::translate drops such events. Nothing here keeps state
 * between calls.
 */
#include "platform/display/sdl/keymap.h"

namespace kestrel::display {

namespace {

// Virtual-key codes used below.
enum : unsigned {
    kBack = 0x08,
    kTab = 0x09,
    kClear = 0x0C,
    kReturn = 0x0D,
    kShift = 0x10,
    kControl = 0x11,
    kMenu = 0x12,
    kPause = 0x13,
    kCapital = 0x14,
    kEscape = 0x1B,
    kSpace = 0x20,
    kPrior = 0x21,
    kNext = 0x22,
    kEnd = 0x23,
    kHome = 0x24,
    kLeft = 0x25,
    kUp = 0x26,
    kRight = 0x27,
    kDown = 0x28,
    kSnapshot = 0x2C,
    kInsert = 0x2D,
    kDelete = 0x2E,
    kHelp = 0x2F,
    kLWin = 0x5B,
    kRWin = 0x5C,
    kApps = 0x5D,
    kNumpad0 = 0x60,
    kMultiply = 0x6A,
    kAdd = 0x6B,
    kSubtract = 0x6D,
    kDecimal = 0x6E,
    kDivide = 0x6F,
    // Function keys are consecutive, so the others are reached by offset from F1 or F13: F12 is
    // kF1 + 11 = 0x7B and F24 is kF13 + 11 = 0x87.
    kF1 = 0x70,
    kF13 = 0x7C,
    kNumLock = 0x90,
    kScroll = 0x91,
    kOem1 = 0xBA,
    kOemPlus = 0xBB,
    kOemComma = 0xBC,
    kOemMinus = 0xBD,
    kOemPeriod = 0xBE,
    kOem2 = 0xBF,
    kOem3 = 0xC0,
    kOem4 = 0xDB,
    kOem5 = 0xDC,
    kOem6 = 0xDD,
    kOem7 = 0xDE,
    kOem102 = 0xE2,
};

PcKey key(unsigned vk, unsigned scan, bool ext = false) {
    return PcKey{vk, scan, ext};
}

// The keypad with Num Lock off: the same scan codes, not extended, which is
// how Win32 tells them from the separate navigation block.
PcKey keypad(SDL_Scancode code, bool num_lock) {
    struct Pad {
        SDL_Scancode code;
        unsigned scan;
        unsigned digit_vk;
        unsigned nav_vk;
    };
    // Keypad operators and Enter are absent because Num Lock doesn't change them; by_position
    // handles those.
    static const Pad pads[] = {
        {SDL_SCANCODE_KP_7, 0x47, kNumpad0 + 7, kHome},
        {SDL_SCANCODE_KP_8, 0x48, kNumpad0 + 8, kUp},
        {SDL_SCANCODE_KP_9, 0x49, kNumpad0 + 9, kPrior},
        {SDL_SCANCODE_KP_4, 0x4B, kNumpad0 + 4, kLeft},
        {SDL_SCANCODE_KP_5, 0x4C, kNumpad0 + 5, kClear},
        {SDL_SCANCODE_KP_6, 0x4D, kNumpad0 + 6, kRight},
        {SDL_SCANCODE_KP_1, 0x4F, kNumpad0 + 1, kEnd},
        {SDL_SCANCODE_KP_2, 0x50, kNumpad0 + 2, kDown},
        {SDL_SCANCODE_KP_3, 0x51, kNumpad0 + 3, kNext},
        {SDL_SCANCODE_KP_0, 0x52, kNumpad0 + 0, kInsert},
        {SDL_SCANCODE_KP_PERIOD, 0x53, kDecimal, kDelete},
    };
    // With Num Lock on, keypad 7 gives vk 0x67; with it off, kHome. Both carry scan 0x47 and no
    // extended flag.
    for (const Pad& p : pads)
        if (p.code == code)
            return key(num_lock ? p.digit_vk : p.nav_vk, p.scan);
    // The zero vk tells map_key to go on to by_position.
    return {};
}

// Letters and digits by the physical key, for their scan codes.
unsigned letter_scan(SDL_Scancode code) {
    // Indexed alphabetically, but the values follow the physical rows: A is 0x1E, while Q, at
    // index 16, is 0x10.
    static const unsigned letters[26] = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
    };
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return letters[code - SDL_SCANCODE_A];
    // SDL numbers the digit row 1 to 9 and then 0, as the scan codes do, so 5 gives 0x02 + 4 =
    // 0x06.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return 0x02 + (code - SDL_SCANCODE_1);
    if (code == SDL_SCANCODE_0)
        return 0x0B;
    return 0;
}

// Assigns virtual keys as on a US layout. Contiguous runs are computed by offset and the rest are
// listed in the switch.
PcKey by_position(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return key('A' + (code - SDL_SCANCODE_A), letter_scan(code));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return key('1' + (code - SDL_SCANCODE_1), letter_scan(code));
    // F5 gives vk 0x74 and scan 0x3F. The run stops at F10 (0x44) because F11 and F12 have scan
    // codes 0x57 and 0x58, set in the switch.
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F10)
        return key(kF1 + (code - SDL_SCANCODE_F1), 0x3B + (code - SDL_SCANCODE_F1));
    // F23 ends this run at 0x6E; F24 jumps to 0x76 and so has its own case.
    if (code >= SDL_SCANCODE_F13 && code <= SDL_SCANCODE_F23)
        return key(kF13 + (code - SDL_SCANCODE_F13), 0x64 + (code - SDL_SCANCODE_F13));
    switch (code) {
    case SDL_SCANCODE_0:
        return key('0', 0x0B);
    case SDL_SCANCODE_ESCAPE:
        return key(kEscape, 0x01);
    case SDL_SCANCODE_MINUS:
        return key(kOemMinus, 0x0C);
    case SDL_SCANCODE_EQUALS:
        return key(kOemPlus, 0x0D);
    case SDL_SCANCODE_BACKSPACE:
        return key(kBack, 0x0E);
    case SDL_SCANCODE_TAB:
        return key(kTab, 0x0F);
    case SDL_SCANCODE_LEFTBRACKET:
        return key(kOem4, 0x1A);
    case SDL_SCANCODE_RIGHTBRACKET:
        return key(kOem6, 0x1B);
    case SDL_SCANCODE_RETURN:
        return key(kReturn, 0x1C);
    case SDL_SCANCODE_LCTRL:
        return key(kControl, 0x1D);
    case SDL_SCANCODE_SEMICOLON:
        return key(kOem1, 0x27);
    case SDL_SCANCODE_APOSTROPHE:
        return key(kOem7, 0x28);
    case SDL_SCANCODE_GRAVE:
        return key(kOem3, 0x29);
    case SDL_SCANCODE_LSHIFT:
        return key(kShift, 0x2A);
    case SDL_SCANCODE_BACKSLASH:
        return key(kOem5, 0x2B);
    case SDL_SCANCODE_COMMA:
        return key(kOemComma, 0x33);
    case SDL_SCANCODE_PERIOD:
        return key(kOemPeriod, 0x34);
    case SDL_SCANCODE_SLASH:
        return key(kOem2, 0x35);
    // Both Shift keys share a vk and neither is extended, so only the scan code, 0x2A or 0x36,
    // tells left from right.
    case SDL_SCANCODE_RSHIFT:
        return key(kShift, 0x36);
    case SDL_SCANCODE_KP_MULTIPLY:
        return key(kMultiply, 0x37);
    case SDL_SCANCODE_LALT:
        return key(kMenu, 0x38);
    case SDL_SCANCODE_SPACE:
        return key(kSpace, 0x39);
    case SDL_SCANCODE_CAPSLOCK:
        return key(kCapital, 0x3A);
    // Num Lock and Pause share scan 0x45; here the extended flag is on Num Lock, and Pause goes
    // without it.
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return key(kNumLock, 0x45, true);
    case SDL_SCANCODE_SCROLLLOCK:
        return key(kScroll, 0x46);
    case SDL_SCANCODE_KP_MINUS:
        return key(kSubtract, 0x4A);
    case SDL_SCANCODE_KP_PLUS:
        return key(kAdd, 0x4E);
    case SDL_SCANCODE_NONUSBACKSLASH:
        return key(kOem102, 0x56);
    case SDL_SCANCODE_F11:
        return key(kF1 + 10, 0x57);
    case SDL_SCANCODE_F12:
        return key(kF1 + 11, 0x58);
    case SDL_SCANCODE_F24:
        return key(kF13 + 11, 0x76);
    // Differs from the main Return key only by the extended flag, as right Ctrl and right Alt do
    // from the left ones.
    case SDL_SCANCODE_KP_ENTER:
        return key(kReturn, 0x1C, true);
    case SDL_SCANCODE_RCTRL:
        return key(kControl, 0x1D, true);
    case SDL_SCANCODE_KP_DIVIDE:
        return key(kDivide, 0x35, true);
    case SDL_SCANCODE_PRINTSCREEN:
        return key(kSnapshot, 0x37, true);
    case SDL_SCANCODE_RALT:
        return key(kMenu, 0x38, true);
    case SDL_SCANCODE_PAUSE:
        return key(kPause, 0x45);
    // From here to Delete, the scan codes repeat those of the keypad table. Dropping the extended
    // flag would make Home look like keypad 7 with Num Lock off.
    case SDL_SCANCODE_HOME:
        return key(kHome, 0x47, true);
    case SDL_SCANCODE_UP:
        return key(kUp, 0x48, true);
    case SDL_SCANCODE_PAGEUP:
        return key(kPrior, 0x49, true);
    case SDL_SCANCODE_LEFT:
        return key(kLeft, 0x4B, true);
    case SDL_SCANCODE_RIGHT:
        return key(kRight, 0x4D, true);
    case SDL_SCANCODE_END:
        return key(kEnd, 0x4F, true);
    case SDL_SCANCODE_DOWN:
        return key(kDown, 0x50, true);
    case SDL_SCANCODE_PAGEDOWN:
        return key(kNext, 0x51, true);
    case SDL_SCANCODE_INSERT:
        return key(kInsert, 0x52, true);
    case SDL_SCANCODE_DELETE:
        return key(kDelete, 0x53, true);
    case SDL_SCANCODE_LGUI:
        return key(kLWin, 0x5B, true);
    case SDL_SCANCODE_RGUI:
        return key(kRWin, 0x5C, true);
    case SDL_SCANCODE_APPLICATION:
        return key(kApps, 0x5D, true);
    // Help is reported with a scan code of 0; its vk alone identifies it.
    case SDL_SCANCODE_HELP:
        return key(kHelp, 0);
    default:
        return {};
    }
}

} // namespace

// The caller passes the Num Lock state, which matters only to the keys in keypad's table.
PcKey map_key(SDL_Scancode code, SDL_Keycode sym, bool num_lock) {
    // A keypad match returns at once, so sym cannot alter it.
    if (PcKey k = keypad(code, num_lock); k.vk)
        return k;
    // On a French layout the key at SDL's Q position types "a": by_position gives 'Q' with scan
    // 0x10, then sym changes the vk to 'A' and leaves 0x10. A digit symbol counts only on the
    // digit row; where that row types punctuation unshifted, the positional digit stands.
    PcKey k = by_position(code);
    // Letters and digits take the layout's meaning: the key that types "a"
    // is VK 'A' wherever it sits. The scan code stays the physical one.
    if (sym >= SDLK_a && sym <= SDLK_z)
        k.vk = 'A' + static_cast<unsigned>(sym - SDLK_a);
    else if (sym >= SDLK_0 && sym <= SDLK_9 && code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0)
        k.vk = '0' + static_cast<unsigned>(sym - SDLK_0);
    if (k.vk && !k.scan)
        k.scan = letter_scan(code);
    return k;
}

} // namespace kestrel::display
