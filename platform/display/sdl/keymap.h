// From SDL's keys to what a PC keyboard tells Win32: the virtual-key code,
// the set-1 scan code and the extended (E0) flag.
#pragma once

#include <SDL.h>

namespace kestrel::display {

struct PcKey {
    unsigned vk = 0; // 0: the key has no Win32 counterpart
    unsigned scan = 0;
    bool extended = false;
};

// `sym` decides letters and digits (they follow the keyboard layout, as
// virtual keys do); everything else goes by the physical key. With Num Lock
// off the keypad keys are the navigation keys they are labelled with.
PcKey map_key(SDL_Scancode code, SDL_Keycode sym, bool num_lock);

} // namespace kestrel::display
