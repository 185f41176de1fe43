// The .ico and .cur file format: a directory of images, each a DIB whose
// height counts the colour (XOR) rows and the AND mask rows together, or a
// PNG. Files come from anywhere, so every size and offset is checked
// against the bytes before it is used.
#pragma once

#include <win32/windef.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kestrel::user::services {

struct IconImage {
    int width = 0;
    int height = 0;
    POINT hotspot{};    // cursors; the centre for icons
    bool alpha = false; // 32 bpp with a real alpha channel
    // Top-down, width * height each: 0xAARRGGBB colour (alpha 0 unless
    // `alpha`), and the AND mask (1 = the screen shows through).
    std::vector<std::uint32_t> color;
    std::vector<std::uint8_t> mask;
};

struct IconFile {
    bool cursor = false;
    int entries = 0;               // images listed in the directory, PNG ones included
    std::vector<IconImage> images; // the DIB images that could be read
};

std::optional<IconFile> parse_icon_file(std::span<const BYTE> bytes);

// The image closest to the wanted size: an exact match with the most
// colours, else the smallest larger one, else the largest.
const IconImage* best_image(const IconFile& f, int want_w, int want_h);

} // namespace kestrel::user::services
