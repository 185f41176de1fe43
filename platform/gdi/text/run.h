// Runs of text on one baseline: measuring them with a realised font and
// painting them into a DC. Everything here is in device pixels; the entry
// points convert from and to logical units.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/gdi/text/face.h"

#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace kestrel::gdi {

// The font selected into a DC, realised at the DC's scale.
struct DcFont {
    std::shared_ptr<RealizedFont> font;
    // The LOGFONT it came from (GetObject of the selected font).
    LOGFONTW logfont{};
};
DcFont dc_font(const DC& dc);
// Any logical font, realised at the DC's scale.
std::shared_ptr<RealizedFont> realize_for(const DC& dc, const LOGFONTW& lf);

// The code page "A" strings drawn on a DC are in: the OEM one when its
// font has the OEM character set, else the ANSI one. Any HDC will do.
UINT dc_code_page(HDC hdc);

// Device lengths back to logical ones (the inverse of lx_to_dx / ly_to_dy).
int dx_to_lx(const DC& dc, int len);
int dy_to_ly(const DC& dc, int len);

// Tab stops for a run: explicit positions (relative to `origin`, which is
// itself relative to the run's start) and, past them or when there are none,
// a fixed interval.
struct TabStops {
    int origin = 0;
    std::vector<int> stops;
    // Stops given as negative numbers: the text after the tab ends there.
    std::vector<bool> right_aligned;
    int interval = 0; // 0: tabs are ordinary characters
    // The stop after x; `right` says whether text is right-aligned on it.
    int next(int x, bool* right = nullptr) const;
};

// Pen offsets along the baseline: offsets[i] is where character i starts,
// offsets[n] the run's total advance. `extra` is added after every
// character; `dx`, when not empty, replaces the font's advances.
// With `glyph_indices` the run holds glyph indices of the face, not
// characters.
std::vector<int> layout_run(RealizedFont& font, std::u16string_view s, int extra,
                            std::span<const int> dx = {}, const TabStops* tabs = nullptr,
                            bool glyph_indices = false);

struct RunPaint {
    COLORREF text = RGB(0, 0, 0);
    bool opaque = false; // fill the text cell with `back`
    COLORREF back = RGB(255, 255, 255);
    const RECT* clip = nullptr; // device rectangle the run is clipped to
    bool skip_tabs = false;     // tabs were expanded: draw nothing for them
    bool glyph_indices = false; // the run holds glyph indices (ETO_GLYPH_INDEX)
    // Underlined stretches along the baseline [from, to), as the "&" prefix
    // of DrawText asks.
    std::span<const std::pair<int, int>> marks;
};

// Paints a run whose pen starts at (x, y) on the baseline, in device pixels;
// a rotated font runs along its escapement from there.
void paint_run(DC& dc, RealizedFont& font, int x, int y, std::u16string_view s,
               std::span<const int> offsets, const RunPaint& paint);

// TextOut with tabs expanded to `tabs` (device pixels from the run's start),
// under the DC's alignment and colours.
BOOL tabbed_text_out(DC& dc, int x, int y, std::u16string_view s, const TabStops& tabs);

// Fills a device rectangle with a colour, under the clip, ROP2 aside.
void fill_solid(DC& dc, const RECT& r, COLORREF color, const RECT* clip);

} // namespace kestrel::gdi
