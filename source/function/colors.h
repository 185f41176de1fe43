// Colour strings of the runtime ("W+/B", "GR+/N*", "7/1"): the
// foreground and background of the first pair, as RGB colours. A colour is
// the letters N B G R and their combinations, or a number 0..15; "+" makes
// it bright; "*" is ignored.
#pragma once

#include <win32/windows.h>

#include <string_view>

namespace kestrel {

struct ColorPair {
    COLORREF fore = 0;
    COLORREF back = 0;
};

// One colour of the 16 text-mode colours: letters N B G R (BG, RB, GR and
// W combine them, in any order) or a number 0..15; "+" makes it bright and
// "*" (blinking, or a bright background) is ignored. Anything else is
// black.
COLORREF color_from_string(std::string_view text) noexcept;

// "fore/back" up to the first comma; a missing half is black.
ColorPair color_pair_from_string(std::string_view text) noexcept;

} // namespace kestrel
