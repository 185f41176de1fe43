// The keyboard: virtual keys and scan codes of a US layout, key state as
// the queue reader and the hardware see it, and the characters keys make.
#include "platform/user/wm.h"

#include <win32/winerror.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace kestrel::user {

namespace {

// Maps keys between virtual codes, scan codes, names and characters through one constant US table,
// and answers the keyboard API calls from it. Two 256-byte state arrays in the shared user state
// are kept apart: update_key_state changes one from messages and press_async changes the other,
// both by the same press rules. GetKeyState, GetKeyboardState and TranslateMessage read the
// message-driven array, while GetAsyncKeyState reads the other. Character calls meet in key_char,
// which takes its modifiers from the state array it is handed, so update_key_state has to run on a
// key message before TranslateMessage does.
struct KeyInfo {
    UINT vk;
    // Not unique by itself: a lookup by scan code also needs the extended flag, and for a few
    // pairs the table order decides.
    UINT scan;
    // Tells apart keys that share a scan code: 0x4B is numpad 4 without the flag and the left
    // arrow with it.
    bool extended;
    // A 0 here means the key writes no character, and key_char passes that 0 on as its answer for
    // none.
    char normal;
    char shifted;
};

// Set-1 scan codes of the US layout.
constexpr KeyInfo kKeys[] = {
    {VK_ESCAPE, 0x01, false, 27, 27},
    {'1', 0x02, false, '1', '!'},
    {'2', 0x03, false, '2', '@'},
    {'3', 0x04, false, '3', '#'},
    {'4', 0x05, false, '4', '$'},
    {'5', 0x06, false, '5', '%'},
    {'6', 0x07, false, '6', '^'},
    {'7', 0x08, false, '7', '&'},
    {'8', 0x09, false, '8', '*'},
    {'9', 0x0A, false, '9', '('},
    {'0', 0x0B, false, '0', ')'},
    {VK_OEM_MINUS, 0x0C, false, '-', '_'},
    {VK_OEM_PLUS, 0x0D, false, '=', '+'},
    {VK_BACK, 0x0E, false, 8, 8},
    {VK_TAB, 0x0F, false, 9, 9},
    {'Q', 0x10, false, 'q', 'Q'},
    {'W', 0x11, false, 'w', 'W'},
    {'E', 0x12, false, 'e', 'E'},
    {'R', 0x13, false, 'r', 'R'},
    {'T', 0x14, false, 't', 'T'},
    {'Y', 0x15, false, 'y', 'Y'},
    {'U', 0x16, false, 'u', 'U'},
    {'I', 0x17, false, 'i', 'I'},
    {'O', 0x18, false, 'o', 'O'},
    {'P', 0x19, false, 'p', 'P'},
    {VK_OEM_4, 0x1A, false, '[', '{'},
    {VK_OEM_6, 0x1B, false, ']', '}'},
    {VK_RETURN, 0x1C, false, 13, 13},
    {VK_CONTROL, 0x1D, false, 0, 0},
    {'A', 0x1E, false, 'a', 'A'},
    {'S', 0x1F, false, 's', 'S'},
    {'D', 0x20, false, 'd', 'D'},
    {'F', 0x21, false, 'f', 'F'},
    {'G', 0x22, false, 'g', 'G'},
    {'H', 0x23, false, 'h', 'H'},
    {'J', 0x24, false, 'j', 'J'},
    {'K', 0x25, false, 'k', 'K'},
    {'L', 0x26, false, 'l', 'L'},
    {VK_OEM_1, 0x27, false, ';', ':'},
    {VK_OEM_7, 0x28, false, '\'', '"'},
    {VK_OEM_3, 0x29, false, '`', '~'},
    {VK_SHIFT, 0x2A, false, 0, 0},
    {VK_OEM_5, 0x2B, false, '\\', '|'},
    {'Z', 0x2C, false, 'z', 'Z'},
    {'X', 0x2D, false, 'x', 'X'},
    {'C', 0x2E, false, 'c', 'C'},
    {'V', 0x2F, false, 'v', 'V'},
    {'B', 0x30, false, 'b', 'B'},
    {'N', 0x31, false, 'n', 'N'},
    {'M', 0x32, false, 'm', 'M'},
    {VK_OEM_COMMA, 0x33, false, ',', '<'},
    {VK_OEM_PERIOD, 0x34, false, '.', '>'},
    {VK_OEM_2, 0x35, false, '/', '?'},
    {VK_MULTIPLY, 0x37, false, '*', '*'},
    {VK_MENU, 0x38, false, 0, 0},
    {VK_SPACE, 0x39, false, ' ', ' '},
    {VK_CAPITAL, 0x3A, false, 0, 0},
    {VK_F1, 0x3B, false, 0, 0},
    {VK_F2, 0x3C, false, 0, 0},
    {VK_F3, 0x3D, false, 0, 0},
    {VK_F4, 0x3E, false, 0, 0},
    {VK_F5, 0x3F, false, 0, 0},
    {VK_F6, 0x40, false, 0, 0},
    {VK_F7, 0x41, false, 0, 0},
    {VK_F8, 0x42, false, 0, 0},
    {VK_F9, 0x43, false, 0, 0},
    {VK_F10, 0x44, false, 0, 0},
    {VK_NUMLOCK, 0x45, false, 0, 0},
    {VK_SCROLL, 0x46, false, 0, 0},
    {VK_NUMPAD7, 0x47, false, '7', '7'},
    {VK_NUMPAD8, 0x48, false, '8', '8'},
    {VK_NUMPAD9, 0x49, false, '9', '9'},
    {VK_SUBTRACT, 0x4A, false, '-', '-'},
    {VK_NUMPAD4, 0x4B, false, '4', '4'},
    {VK_NUMPAD5, 0x4C, false, '5', '5'},
    {VK_NUMPAD6, 0x4D, false, '6', '6'},
    {VK_ADD, 0x4E, false, '+', '+'},
    {VK_NUMPAD1, 0x4F, false, '1', '1'},
    {VK_NUMPAD2, 0x50, false, '2', '2'},
    {VK_NUMPAD3, 0x51, false, '3', '3'},
    {VK_NUMPAD0, 0x52, false, '0', '0'},
    {VK_DECIMAL, 0x53, false, '.', '.'},
    {VK_OEM_102, 0x56, false, '\\', '|'},
    {VK_F11, 0x57, false, 0, 0},
    {VK_F12, 0x58, false, 0, 0},
    {VK_DIVIDE, 0x35, true, '/', '/'},
    {VK_HOME, 0x47, true, 0, 0},
    {VK_UP, 0x48, true, 0, 0},
    {VK_PRIOR, 0x49, true, 0, 0},
    {VK_LEFT, 0x4B, true, 0, 0},
    {VK_RIGHT, 0x4D, true, 0, 0},
    {VK_END, 0x4F, true, 0, 0},
    {VK_DOWN, 0x50, true, 0, 0},
    {VK_NEXT, 0x51, true, 0, 0},
    {VK_INSERT, 0x52, true, 0, 0},
    {VK_DELETE, 0x53, true, 0, 0},
    {VK_LWIN, 0x5B, true, 0, 0},
    {VK_RWIN, 0x5C, true, 0, 0},
    {VK_APPS, 0x5D, true, 0, 0},
    {VK_PAUSE, 0x45, false, 0, 0},
    {VK_SNAPSHOT, 0x37, true, 0, 0},
    {VK_LSHIFT, 0x2A, false, 0, 0},
    {VK_RSHIFT, 0x36, false, 0, 0},
    {VK_LCONTROL, 0x1D, false, 0, 0},
    {VK_RCONTROL, 0x1D, true, 0, 0},
    {VK_LMENU, 0x38, false, 0, 0},
    {VK_RMENU, 0x38, true, 0, 0},
};

// Linear search by virtual key. The result points into the static table, so it stays valid and is
// not freed; codes without a row, such as the mouse buttons, give null.
const KeyInfo* by_vk(UINT vk) {
    for (const auto& k : kKeys)
        if (k.vk == vk)
            return &k;
    return nullptr;
}

// The first row that matches wins, so row order matters: 0x45 without the extended flag gives
// VK_NUMLOCK because its row stands before VK_PAUSE. The six left/right codes, VK_LSHIFT to
// VK_RMENU, are passed over so that callers get the generic key; a scan code held just by such a
// row, like 0x36, therefore gives null here.
const KeyInfo* by_scan(UINT scan, bool extended) {
    for (const auto& k : kKeys)
        if (k.scan == scan && k.extended == extended && (k.vk < VK_LSHIFT || k.vk > VK_RMENU))
            return &k;
    return nullptr;
}

// Bit 0x80 of a state byte means down and bit 0x01 is the toggle. Two full presses take a byte
// from 0x00 through 0x81, 0x01 and 0x80 back to 0x00.
void press(std::array<BYTE, 256>& st, UINT vk, bool down) {
    vk &= 0xff;
    if (down) {
        // The toggle flips when the key goes from up to down. Without this test, auto-repeat of a
        // held Caps Lock would flip it on each repeated key-down.
        if (!(st[vk] & 0x80))
            st[vk] ^= 0x01;
        st[vk] |= 0x80;
    } else {
        st[vk] &= static_cast<BYTE>(~0x80);
    }
}

// A key and the generic and left/right codes that go with it.
void press_key(std::array<BYTE, 256>& st, UINT vk, UINT scan, bool extended, bool down) {
    // For Shift, Ctrl and Alt two bytes must agree: the one for the side pressed and the generic
    // one that key_char tests.
    UINT side = 0, generic = 0;
    switch (vk) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
        generic = VK_SHIFT;
        // Right Shift is told by its own scan code 0x36, since it has no extended flag. Ctrl and
        // Alt are the reverse: both sides share a scan code and the flag marks the right one.
        side = (vk == VK_RSHIFT || scan == 0x36) ? VK_RSHIFT : VK_LSHIFT;
        break;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
        generic = VK_CONTROL;
        side = (vk == VK_RCONTROL || extended) ? VK_RCONTROL : VK_LCONTROL;
        break;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
        generic = VK_MENU;
        side = (vk == VK_RMENU || extended) ? VK_RMENU : VK_LMENU;
        break;
    default:
        press(st, vk, down);
        return;
    }
    press(st, side, down);
    UINT other = side == VK_LSHIFT     ? VK_RSHIFT
                 : side == VK_RSHIFT   ? VK_LSHIFT
                 : side == VK_LCONTROL ? VK_RCONTROL
                 : side == VK_RCONTROL ? VK_LCONTROL
                 : side == VK_LMENU    ? VK_RMENU
                                       : VK_LMENU;
    // The generic key stays down while either side is held. With both Shifts down, letting go of
    // the left one leaves VK_RSHIFT at 0x80, so VK_SHIFT stays down until the right one is
    // released too. Pressing the second side does not flip the generic toggle, because that byte
    // is already down.
    bool any = down || (st[other] & 0x80);
    if (any)
        press(st, generic, true);
    else
        press(st, generic, false);
}

} // namespace

// The extended pointer may be null. An unknown key gives scan code 0 and sets the flag to false,
// so the flag is written on both outcomes.
UINT scan_of(UINT vk, bool* extended) {
    const KeyInfo* k = by_vk(vk);
    if (extended)
        *extended = k && k->extended;
    return k ? k->scan : 0;
}

// The key either side's Shift, Ctrl or Alt is.
UINT generic_vk(UINT vk) {
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return vk;
    }
}

// Tries the exact pair first, then drops the extended flag, then the side-only rows. The numpad
// Enter, 0x1C extended, has no row of its own and becomes VK_RETURN; right Ctrl, 0x1D extended,
// becomes VK_CONTROL the same way. A result of 0 means no key has the code.
UINT vk_of_scan(UINT scan, bool extended) {
    const KeyInfo* k = by_scan(scan, extended);
    if (!k && extended)
        k = by_scan(scan, false);
    if (k)
        return k->vk;
    // A key known only by its side (the right Shift) is its generic key.
    for (const auto& side : kKeys)
        if (side.scan == scan && side.vk >= VK_LSHIFT && side.vk <= VK_RMENU)
            return generic_vk(side.vk);
    return 0;
}

// Changes the asynchronous array alone; GetKeyState does not see the key until update_key_state
// handles its message.
void press_async(UINT vk, UINT scan, bool extended, bool down) {
    press_key(user_state().async_state, vk, scan, extended, down);
}

// Applies one message to the state that GetKeyState reports. Messages other than the key and
// button ones listed leave it as it was.
void update_key_state(const MSG& m) {
    auto& st = user_state().key_state;
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
        // The wParam may hold just the generic key, so the side comes from lParam: VK_CONTROL with
        // 0x011D0001 has scan code 0x1D and bit 24 set, which press_key records as VK_RCONTROL and
        // VK_CONTROL.
        UINT scan = (m.lParam >> 16) & 0xff;
        bool ext = (m.lParam >> 24) & 1;
        press_key(st, static_cast<UINT>(m.wParam), scan, ext, down);
        return;
    }
    // A double-click message stands in for the second button-down, so it has to count as a press
    // too.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        press(st, VK_LBUTTON, true);
        return;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
        press(st, VK_LBUTTON, false);
        return;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK:
        press(st, VK_RBUTTON, true);
        return;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP:
        press(st, VK_RBUTTON, false);
        return;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        press(st, VK_MBUTTON, true);
        return;
    case WM_MBUTTONUP:
        press(st, VK_MBUTTON, false);
        return;
    default:
        return;
    }
}

// The character a key makes with a keyboard state, US layout: 0 for none.
WCHAR key_char(UINT vk, const BYTE* state) {
    // The lookup comes before the modifiers are looked at, so a code with no row makes no
    // character whatever is held.
    const KeyInfo* k = by_vk(vk);
    if (!k)
        return 0;
    bool shift = state[VK_SHIFT] & 0x80;
    bool ctrl = state[VK_CONTROL] & 0x80;
    bool alt = state[VK_MENU] & 0x80;
    bool caps = state[VK_CAPITAL] & 0x01;
    bool num = state[VK_NUMLOCK] & 0x01;
    // With Num Lock off, the numpad digits and the decimal point make no character. The arithmetic
    // keys are left out of the test and write theirs either way.
    if (vk >= VK_NUMPAD0 && vk <= VK_DECIMAL && vk != VK_MULTIPLY && vk != VK_ADD &&
        vk != VK_SUBTRACT && vk != VK_DIVIDE && !num)
        return 0;
    // Ctrl alone turns keys into control codes. Ctrl together with Alt skips this block and gives
    // the ordinary character, so Ctrl+Alt+Q makes 'q'.
    if (ctrl && !alt) {
        // Letters map to 1 through 26 whether or not Shift is down: Ctrl+C is 67 - 65 + 1 = 3.
        if (vk >= 'A' && vk <= 'Z')
            return static_cast<WCHAR>(vk - 'A' + 1);
        // These keys have Ctrl results that differ from their table characters, such as 10 for
        // Enter where the table has 13, so they must be settled before the general refusal below.
        switch (vk) {
        case VK_OEM_4:
            return 27;
        case VK_OEM_5:
            return 28;
        case VK_OEM_6:
            return 29;
        case VK_RETURN:
            return 10;
        case VK_BACK:
            return 127;
        case VK_SPACE:
            return ' ';
        case VK_ESCAPE:
            return 27;
        case VK_TAB:
            return 0;
        default:
            break;
        }
        // Digits and punctuation not handled above make nothing with Ctrl, except that Shift as
        // well gives 30 for the 6 key and 31 for the minus key.
        if (!shift || (vk != '2' && vk != '6' && vk != VK_OEM_MINUS))
            return 0;
        return vk == '2' ? 0 : vk == '6' ? 30 : 31;
    }
    char c = shift ? k->shifted : k->normal;
    // Caps Lock reverses Shift for letters alone: with both on, A makes 'a', while the 1 key with
    // Caps Lock still makes '1'.
    if (vk >= 'A' && vk <= 'Z' && caps)
        c = shift ? k->normal : k->shifted;
    return static_cast<WCHAR>(static_cast<unsigned char>(c));
}

} // namespace kestrel::user

using namespace kestrel;
using namespace kestrel::user;

// An enhanced 101- or 102-key keyboard: type 4, subtype 0, 12 function keys.
int WINAPI GetKeyboardType(int what) {
    switch (what) {
    case 0:
        return 4;
    case 1:
        return 0;
    case 2:
        return 12;
    default:
        return 0;
    }
}

// The keyboard's code page is the OEM one.
UINT WINAPI GetKBCodePage() {
    return GetOEMCP();
}

// The mask drops bits other than down and toggled, which can be present because SetKeyboardState
// stores the caller's bytes unchanged.
SHORT WINAPI GetKeyState(int vk) {
    if (!kernel::gui_thread_check("GetKeyState"))
        return 0;
    // The state byte widened with its sign: -128 (or -127, toggled) while
    // the key is down.
    BYTE b = user_state().key_state[vk & 0xff] & 0x81;
    return static_cast<SHORT>(static_cast<signed char>(b));
}

// Reports just whether the key is down, as 0x8000 or 0; the toggle bit that press_async also keeps
// is not passed on.
SHORT WINAPI GetAsyncKeyState(int vk) {
    if (!kernel::gui_thread_check("GetAsyncKeyState"))
        return 0;
    BYTE b = user_state().async_state[vk & 0xff];
    return static_cast<SHORT>((b & 0x80) ? 0x8000 : 0);
}

// The caller's buffer must hold 256 bytes, one for each virtual key; no size is passed to check it
// against.
BOOL WINAPI GetKeyboardState(PBYTE out) {
    if (!kernel::gui_thread_check("GetKeyboardState"))
        return FALSE;
    if (!out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::memcpy(out, user_state().key_state.data(), 256);
    return TRUE;
}

// Replaces the whole message-driven array and leaves the asynchronous one alone. The bytes are not
// reconciled, so a caller that wants Shift held for key_char must set VK_SHIFT itself, not just
// VK_LSHIFT.
BOOL WINAPI SetKeyboardState(LPBYTE in) {
    if (!kernel::gui_thread_check("SetKeyboardState"))
        return FALSE;
    if (!in) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::memcpy(user_state().key_state.data(), in, 256);
    return TRUE;
}

UINT WINAPI MapVirtualKeyW(UINT code, UINT type) {
    switch (type) {
    case MAPVK_VK_TO_VSC:
        // The extended flag is dropped here, so VK_LEFT and VK_NUMPAD4 both give 0x4B.
        return scan_of(code, nullptr);
    case MAPVK_VSC_TO_VK:
    case MAPVK_VSC_TO_VK_EX: {
        // An extended key's scan code comes with its 0xE0 (or 0xE1) prefix.
        const UINT scan = code & 0xff;
        const bool extended = (code >> 8) == 0xE0 || (code >> 8) == 0xE1;
        // The EX form looks at the side rows first: 0xE01D gives VK_RCONTROL, where the plain form
        // gives VK_CONTROL. Codes with no side row go on to the common lookup.
        if (type == MAPVK_VSC_TO_VK_EX) {
            for (const auto& side : kKeys)
                if (side.scan == scan && side.extended == extended && side.vk >= VK_LSHIFT &&
                    side.vk <= VK_RMENU)
                    return side.vk;
        }
        return vk_of_scan(scan, extended);
    }
    case MAPVK_VK_TO_CHAR: {
        // An all-zero state means no modifier is held and no lock is on, so the answer does not
        // depend on what the user is pressing.
        BYTE none[256] = {};
        WCHAR c = key_char(code, none);
        // Letters come out of key_char in lower case here and are reported in capitals: 'q', 113,
        // becomes 'Q', 81.
        return c >= 'a' && c <= 'z' ? c - 32 : c;
    }
    default:
        return 0;
    }
}

// Codes and results are plain numbers with no text to convert, so both forms share one body.
UINT WINAPI MapVirtualKeyA(UINT code, UINT type) {
    return MapVirtualKeyW(code, type);
}

UINT WINAPI MapVirtualKeyExW(UINT code, UINT type, HKL) {
    return MapVirtualKeyW(code, type);
}

UINT WINAPI MapVirtualKeyExA(UINT code, UINT type, HKL) {
    return MapVirtualKeyW(code, type);
}

// The thread argument is ignored: each thread has the same layout.
HKL WINAPI GetKeyboardLayout(DWORD) {
    return reinterpret_cast<HKL>(static_cast<ULONG_PTR>(0x04090409));
}

// Returns 1 even when nothing is written, so a caller can pass a count of 0 to learn how much room
// it needs.
int WINAPI GetKeyboardLayoutList(int count, HKL* out) {
    if (count > 0 && out)
        out[0] = GetKeyboardLayout(0);
    return 1;
}

namespace {

// The names the US layout gives keys that do not write their character.
struct KeyName {
    UINT scan;
    // Part of the lookup key: 0x47 is "Num 7" without the flag and "Home" with it.
    bool extended;
    const char* name;
};
constexpr KeyName kKeyNames[] = {
    {0x01, false, "Esc"},         {0x0E, false, "Backspace"},    {0x0F, false, "Tab"},
    {0x1C, false, "Enter"},       {0x1C, true, "Num Enter"},     {0x1D, false, "Ctrl"},
    {0x1D, true, "Right Ctrl"},   {0x2A, false, "Shift"},        {0x36, false, "Right Shift"},
    {0x37, false, "Num *"},       {0x37, true, "Prnt Scrn"},     {0x38, false, "Alt"},
    {0x38, true, "Right Alt"},    {0x39, false, "Space"},        {0x3A, false, "Caps Lock"},
    {0x45, false, "Pause"},       {0x45, true, "Num Lock"},      {0x46, false, "Scroll Lock"},
    {0x47, false, "Num 7"},       {0x48, false, "Num 8"},        {0x49, false, "Num 9"},
    {0x4A, false, "Num -"},       {0x4B, false, "Num 4"},        {0x4C, false, "Num 5"},
    {0x4D, false, "Num 6"},       {0x4E, false, "Num +"},        {0x4F, false, "Num 1"},
    {0x50, false, "Num 2"},       {0x51, false, "Num 3"},        {0x52, false, "Num 0"},
    {0x53, false, "Num Del"},     {0x35, true, "Num /"},         {0x47, true, "Home"},
    {0x48, true, "Up"},           {0x49, true, "Page Up"},       {0x4B, true, "Left"},
    {0x4D, true, "Right"},        {0x4F, true, "End"},           {0x50, true, "Down"},
    {0x51, true, "Page Down"},    {0x52, true, "Insert"},        {0x53, true, "Delete"},
    {0x5B, true, "Left Windows"}, {0x5C, true, "Right Windows"}, {0x5D, true, "Application"},
};

// GetKeyNameText's name from a key message's lParam: the scan code in bits
// 16-23, the extended flag in bit 24; bit 25 says left and right are one.
std::string key_name(LONG lp) {
    const UINT scan = (static_cast<DWORD>(lp) >> 16) & 0xff;
    const bool extended = (lp >> 24) & 1;
    const bool either_side = (lp >> 25) & 1;
    UINT look = scan;
    bool look_ext = extended;
    // Folds a right-hand key onto the left-hand row, whose name has no side in it. An lParam of
    // 0x031D0000 has bits 24 and 25 set and gives "Ctrl"; 0x011D0000, without bit 25, gives "Right
    // Ctrl".
    if (either_side && ((scan == 0x36 && !extended) || scan == 0x1D || scan == 0x38)) {
        look = scan == 0x36 ? 0x2A : scan;
        look_ext = false;
    }
    for (const auto& k : kKeyNames)
        if (k.scan == look && k.extended == look_ext)
            return k.name;
    // F1 to F10 have consecutive scan codes, so the number is computed: 0x44 - 0x3B + 1 is 10. F11
    // and F12 lie apart from them and need their own range.
    if (scan >= 0x3B && scan <= 0x44 && !extended)
        return "F" + std::to_string(scan - 0x3B + 1);
    if ((scan == 0x57 || scan == 0x58) && !extended)
        return "F" + std::to_string(scan - 0x57 + 11);
    // A key that writes a character is named by it, in capitals.
    if (const KeyInfo* k = by_scan(scan, false); k && k->normal > ' ' && !extended) {
        // The unshifted character is used, so scan code 0x02 is named "1" and not "!". Keys in the
        // name table have returned by now, which keeps numpad 7 as "Num 7".
        char c = k->normal;
        return std::string(1, c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    }
    // An empty name makes the GetKeyNameText calls return 0, with an empty string in the buffer if
    // it has room.
    return {};
}

// The size counts the terminator. "Backspace" into a buffer of 4 becomes "Bac" plus the zero and
// returns 3; a size of 1 gives just the zero.
template <class Char>
int copy_key_name(const std::u16string& name, Char* out, int size) {
    if (!out || size <= 0)
        return 0;
    int n = std::min<int>(static_cast<int>(name.size()), size - 1);
    std::copy_n(name.begin(), n, out);
    out[n] = 0;
    return n;
}

} // namespace

int WINAPI GetKeyNameTextW(LONG lp, LPWSTR out, int size) {
    std::string name = key_name(lp);
    // Widening byte by byte is enough because the names are plain ASCII.
    return copy_key_name(std::u16string(name.begin(), name.end()), out, size);
}

int WINAPI GetKeyNameTextA(LONG lp, LPSTR out, int size) {
    std::string name = key_name(lp);
    return copy_key_name(std::u16string(name.begin(), name.end()), out, size);
}

// The result is 0 or 1, as no key here makes more than one character. The scan code and flags have
// no effect.
int WINAPI ToUnicode(UINT vk, UINT, const BYTE* state, LPWSTR out, int cch, UINT) {
    if (!state || !out || cch <= 0)
        return 0;
    WCHAR c = key_char(vk, state);
    if (!c)
        return 0;
    // No terminator is written, so callers must go by the returned count.
    out[0] = c;
    return 1;
}

// A null state is refused inside ToUnicode, and the output word is left untouched when there is no
// character.
int WINAPI ToAscii(UINT vk, UINT scan, const BYTE* state, LPWORD out, UINT flags) {
    WCHAR c = 0;
    if (!out || ToUnicode(vk, scan, state, &c, 1, flags) != 1)
        return 0;
    *out = c;
    return 1;
}

int WINAPI ToUnicodeEx(UINT vk, UINT scan, const BYTE* state, LPWSTR out, int cch, UINT flags,
                       HKL) {
    return ToUnicode(vk, scan, state, out, cch, flags);
}

int WINAPI ToAsciiEx(UINT vk, UINT scan, const BYTE* state, LPWORD out, UINT flags, HKL) {
    return ToAscii(vk, scan, state, out, flags);
}

// Inverts key_char by trying each virtual key, plain and then with Shift. The low byte of the
// result is the key and 0x100 means Shift: '!' gives 0x131, the 1 key with Shift. Ctrl is not
// tried.
SHORT WINAPI VkKeyScanW(WCHAR ch) {
    BYTE st[256] = {};
    for (UINT vk = 1; vk < 256; ++vk) {
        // The numpad is skipped so that the main keys are found. Otherwise '+' would match VK_ADD,
        // which has a lower code than VK_OEM_PLUS, and the Shift it needs there would be lost.
        if (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE)
            continue;
        // Clears the Shift left set by the previous key's second try.
        st[VK_SHIFT] = 0;
        if (key_char(vk, st) == ch)
            return static_cast<SHORT>(vk);
        st[VK_SHIFT] = 0x80;
        if (key_char(vk, st) == ch)
            return static_cast<SHORT>(vk | 0x100);
    }
    return -1;
}

SHORT WINAPI VkKeyScanA(CHAR ch) {
    std::u16string w = ansi_to_wide(std::string_view(&ch, 1));
    return VkKeyScanW(w.empty() ? 0 : w[0]);
}

// Returns TRUE for each key-down message, even when the key makes no character and nothing is
// queued, as with F1. Key-up and other messages give FALSE.
BOOL WINAPI TranslateMessage(const MSG* m) {
    if (!kernel::gui_thread_check("TranslateMessage"))
        return FALSE;
    if (!m)
        return FALSE;
    if (m->message != WM_KEYDOWN && m->message != WM_SYSKEYDOWN)
        return FALSE;
    // The state at the time the key message was read.
    WCHAR c = key_char(static_cast<UINT>(m->wParam), user_state().key_state.data());
    if (!c)
        return TRUE;
    UINT msg = m->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    // Alt with the key makes WM_SYSCHAR, which carries the plain character.
    if (msg == WM_SYSCHAR && c < 32 && m->wParam >= 'A' && m->wParam <= 'Z')
        c = static_cast<WCHAR>(m->wParam + 32);
    QueuedMessage q;
    // Starting from a copy keeps the window and the lParam of the key message, so the character
    // message carries the same scan code and flags.
    q.msg = *m;
    q.msg.message = msg;
    q.msg.wParam = c;
    // Posted messages come before input, so the character is read next.
    q.input = false;
    enqueue(q, true);
    return TRUE;
}
