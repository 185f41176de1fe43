// The block-transfer engine behind BitBlt, PatBlt, StretchBlt, MaskBlt,
// SetDIBitsToDevice, StretchDIBits and the brush fills: a rectangle of the
// destination combined with an optional source and the DC's brush under a
// ternary raster operation, clipped to the destination's effective clip.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/gdi/paint.h"

#include <cstdint>
#include <utility>

namespace kestrel::gdi {

struct BlitSource {
    const Surface* surface = nullptr;       // null: the operation reads no source
    POINT at{0, 0};                         // surface pixel under the rectangle's top left
    COLORREF bk_color = RGB(255, 255, 255); // colour -> monochrome: this colour is white
};

struct BlitMask {
    const Surface* surface = nullptr; // 1 bpp; 1 selects the foreground code
    POINT at{0, 0};
    std::uint8_t background = 0xaa; // the code used where the mask is 0
};

// Runs one transfer into `dst` over `rect` (DEVICE coordinates). `pattern`
// may be null when the code reads no pattern. Monochrome sources are
// coloured with the destination's text (0) and background (1) colours.
void blit(DC& dst, const RECT& rect, const BlitSource& src, const PatternTile* pattern,
          std::uint8_t code, const BlitMask* mask = nullptr);

// Scales the rectangle (sx, sy, sw, sh) of `src` (surface coordinates; a
// negative extent mirrors) onto (dx, dy, dw, dh) of `dst` (device
// coordinates; likewise) with the destination's stretch mode, then runs
// the transfer. With `only`, a monochrome surface the size of `src`, the
// destination pixels whose sample lands on a 0 of it are left alone.
void stretch_blit(DC& dst, int dx, int dy, int dw, int dh, const Surface& src, int sx, int sy,
                  int sw, int sh, COLORREF src_bk, const PatternTile* pattern, std::uint8_t code,
                  const Surface* only = nullptr);

// The rows [first, second) of a source `src_height` rows high that
// stretch_blit reads for the same vertical arguments on `dst`, with its
// clip and stretch mode: a caller that makes the source can make just
// those. Empty when it reads none.
std::pair<int, int> stretch_source_rows(const DC& dst, int dy, int dh, int src_height, int sy,
                                        int sh);

// Where column i of a stretched run of `dst` pixels samples a run of `src`
// pixels with COLORONCOLOR: the source pixel under the centre of the
// destination pixel, floor((2i + 1) * src / (2 * dst)).
inline int stretch_sample(int i, int src, int dst) {
    return static_cast<int>((2LL * i + 1) * src / (2LL * dst));
}

} // namespace kestrel::gdi
