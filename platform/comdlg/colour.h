// The colour dialog's conversions between RGB and hue, luminance and
// saturation on its scale of 0..240 (hue 0..239).
#pragma once

#include <win32/windef.h>

namespace kestrel::comdlg {

struct Hls {
    int h = 0, l = 0, s = 0;
    bool operator==(const Hls&) const = default;
};

Hls rgb_to_hls(COLORREF c);
COLORREF hls_to_rgb(Hls v);

} // namespace kestrel::comdlg
