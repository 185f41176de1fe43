// Single pixels, rectangle fills and flood fills.
#include "platform/gdi/api.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/rop.h"

#include <algorithm>
#include <vector>

using namespace kestrel::gdi;

namespace {

// A visible surface pixel for a logical point, or false.
bool visible_pixel(const DC& dc, int x, int y, POINT& out) {
    // lp_to_dp gives a device point; adding the DC's origin turns it into the surface coordinates
    // that the clip rectangles are in. `out` is written before the clip test, so it holds a usable
    // pixel only when the answer is true.
    POINT d = dc.lp_to_dp(POINT{x, y});
    out = POINT{d.x + dc.origin.x, d.y + dc.origin.y};
    for (const RECT& r : dc.clip_rects())
        if (out.x >= r.left && out.x < r.right && out.y >= r.top && out.y < r.bottom)
            return true;
    return false;
}

// Answers a COLORREF and drops the top byte, so the word 0x00112233 comes back as 0x00332211.
// pixel() does no bounds check, so `p` must already have passed visible_pixel.
COLORREF read_pixel(const Surface& s, POINT p) {
    std::uint32_t v = s.pixel(p.x, p.y);
    if (s.mono())
        return v ? RGB(255, 255, 255) : RGB(0, 0, 0);
    return pixel_to_colorref(v);
}

// A brush handle, or a system colour index + 1 as FillRect allows.
std::shared_ptr<Brush> brush_arg(HBRUSH hbr) {
    auto value = reinterpret_cast<std::uintptr_t>(hbr);
    // Values 1 to 64 are read as index + 1, so 6 asks for index 5; 0 and everything above 64 goes
    // to share_brush as a handle. A null result reaches the callers as ERROR_INVALID_HANDLE.
    if (value > 0 && value <= 64) {
        HBRUSH sys = sys_color_brush(static_cast<int>(value) - 1);
        return sys ? share_brush(sys) : nullptr;
    }
    return share_brush(hbr);
}

void fill_device_rect(DC& dc, const RECT& r, const Brush& brush) {
    PatternTile pat = realize_brush(dc, brush);
    // The PATCOPY table reads only the pattern, so an empty source is enough.
    blit(dc, r, BlitSource{}, &pat, rop_table(PATCOPY));
}

} // namespace

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
    GDI_DC(dc, hdc, "SetPixel", CLR_INVALID);
    GDI_SINK(dc, "SetPixel", color);
    auto s = dc->surface();
    POINT p;
    if (!s || !visible_pixel(*dc, x, y, p))
        return CLR_INVALID;
    // Only row p.y is converted, and only after the point proved visible, so a clipped call costs
    // no conversion.
    SurfaceGuard guard(*dc, p.y, p.y + 1);
    std::uint32_t w = color_to_word(*dc, color);
    // A monochrome word is 0 or all ones, so its lowest bit alone tells black from white.
    s->set_pixel(p.x, p.y, s->mono() ? (w & 1u) : w);
    // set_pixel writes straight into the row and leaves the generation alone; without this call a
    // holder comparing generations would miss the change.
    s->touch();
    // The pixel is read back, so the caller learns the colour the surface really kept: on a
    // monochrome one that is black or white, whatever was asked for.
    return read_pixel(*s, p);
}

BOOL WINAPI SetPixelV(HDC hdc, int x, int y, COLORREF color) {
    return SetPixel(hdc, x, y, color) != CLR_INVALID;
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
    GDI_DC(dc, hdc, "GetPixel", CLR_INVALID);
    auto s = dc->surface();
    POINT p;
    if (!s || !visible_pixel(*dc, x, y, p))
        return CLR_INVALID;
    SurfaceGuard guard(*dc, p.y, p.y + 1);
    return read_pixel(*s, p);
}

// Collects the area first, as horizontal runs found with an explicit stack, and paints them all in
// one call at the end. The tests read live pixels, so painting during the search would change what
// they compare.
BOOL WINAPI ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type) {
    GDI_DC(dc, hdc, "ExtFloodFill", FALSE);
    if (type != FLOODFILLBORDER && type != FLOODFILLSURFACE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    GDI_SINK(dc, "ExtFloodFill", TRUE);
    auto s = dc->surface();
    POINT start;
    if (!s || !visible_pixel(*dc, x, y, start) || !dc->st.brush)
        return FALSE;
    SurfaceGuard guard(*dc);
    // The key must have the form `value` answers: 0 or 1 on a monochrome surface, else a colour
    // word without its top byte, which a copied picture may have left non-zero.
    const std::uint32_t key = s->mono() ? colorref_to_mono(resolve_color(*dc, color))
                                        : colorref_to_pixel(resolve_color(*dc, color));
    auto value = [&](int px, int py) {
        std::uint32_t v = s->pixel(px, py);
        return s->mono() ? v : (v & 0xffffffu);
    };
    // FLOODFILLSURFACE spreads over pixels equal to the key, FLOODFILLBORDER over all that differ
    // from it.
    auto fillable = [&](int px, int py) {
        bool same = value(px, py) == key;
        return type == FLOODFILLSURFACE ? same : !same;
    };
    if (!fillable(start.x, start.y))
        return FALSE;

    // The area may only grow inside the clip.
    Region clip = Region::from_rects(dc->clip_rects());
    const int w = s->width(), h = s->height();
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(w) * h, 0);
    // The bounds come first because neither `seen` nor pixel() checks them.
    auto ok = [&](int px, int py) {
        return px >= 0 && py >= 0 && px < w && py < h && !seen[std::size_t(py) * w + px] &&
               clip.contains(px, py) && fillable(px, py);
    };
    SpanList spans;
    std::vector<POINT> stack{start};
    while (!stack.empty()) {
        POINT p = stack.back();
        stack.pop_back();
        // A later run may have covered this seed since it was pushed, so it is tested again here.
        if (!ok(p.x, p.y))
            continue;
        // The run is half-open: with pixels 3 to 6 fillable and a seed at 5, x0 becomes 3 and x1
        // becomes 7.
        int x0 = p.x, x1 = p.x + 1;
        while (ok(x0 - 1, p.y))
            --x0;
        while (ok(x1, p.y))
            ++x1;
        for (int i = x0; i < x1; ++i)
            seen[std::size_t(p.y) * w + i] = 1;
        // The search works in surface coordinates but fill_spans takes device ones, hence the
        // subtraction.
        spans.push_back(Span{p.y - dc->origin.y, x0 - dc->origin.x, x1 - dc->origin.x});
        for (int ny : {p.y - 1, p.y + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            // One seed for each stretch is enough, since popping it grows the run both ways. With
            // x0 = 2, x1 = 8 and pixels 2, 3 and 6 fillable in the next row, only 2 and 6 are
            // pushed.
            for (int i = x0; i < x1; ++i)
                if (ok(i, ny) && (i == x0 || !ok(i - 1, ny)))
                    stack.push_back(POINT{i, ny});
        }
    }
    // Painting with ROP2 COPYPEN regardless of the DC: flood fills use the
    // brush as PatBlt does.
    int rop2 = std::exchange(dc->st.rop2, R2_COPYPEN);
    fill_spans(*dc, spans, *dc->st.brush);
    dc->st.rop2 = rop2;
    return TRUE;
}

BOOL WINAPI FloodFill(HDC hdc, int x, int y, COLORREF color) {
    return ExtFloodFill(hdc, x, y, color, FLOODFILLBORDER);
}

int WINAPI FillRect(HDC hdc, const RECT* rc, HBRUSH hbr) {
    GDI_DC(dc, hdc, "FillRect", 0);
    auto brush = brush_arg(hbr);
    if (!rc || !brush) {
        // A null rectangle decides the error code even when the brush is bad too.
        SetLastError(rc ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return 0;
    }
    GDI_SINK(dc, "FillRect", 1);
    RECT r = dc->lp_to_dp(*rc);
    fill_device_rect(*dc, r, *brush);
    return 1;
}

int WINAPI FrameRect(HDC hdc, const RECT* rc, HBRUSH hbr) {
    GDI_DC(dc, hdc, "FrameRect", 0);
    auto brush = brush_arg(hbr);
    if (!rc || !brush) {
        SetLastError(rc ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (rc->right <= rc->left || rc->bottom <= rc->top)
        return 0; // documented: nothing is drawn for an empty rectangle
    GDI_SINK(dc, "FrameRect", 1);
    RECT r = dc->lp_to_dp(*rc);
    // The frame is one device pixel wide whatever the mapping mode.
    fill_device_rect(*dc, RECT{r.left, r.top, r.right, r.top + 1}, *brush);
    fill_device_rect(*dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, *brush);
    // The sides leave out the corner rows, which the first two strips cover: for device (10,
    // 10)-(14, 13) they paint only y = 11.
    fill_device_rect(*dc, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, *brush);
    fill_device_rect(*dc, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, *brush);
    return 1;
}

BOOL WINAPI InvertRect(HDC hdc, const RECT* rc) {
    GDI_DC(dc, hdc, "InvertRect", FALSE);
    if (!rc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    GDI_SINK(dc, "InvertRect", TRUE);
    // DSTINVERT reads neither source nor pattern, so both stay empty; a second call restores the
    // pixels.
    blit(*dc, dc->lp_to_dp(*rc), BlitSource{}, nullptr, rop_table(DSTINVERT));
    return TRUE;
}

BOOL WINAPI DrawFocusRect(HDC hdc, const RECT* rc) {
    GDI_DC(dc, hdc, "DrawFocusRect", FALSE);
    if (!rc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    GDI_SINK(dc, "DrawFocusRect", TRUE);
    RECT r = dc->lp_to_dp(*rc);
    if (r.right <= r.left || r.bottom <= r.top)
        return TRUE;
    // A dotted frame drawn by XOR, so drawing it twice removes it: every
    // other pixel along the edge, phased on the rectangle's corner.
    SpanList spans;
    auto dot = [&](int x, int y) {
        if (((x - r.left) + (y - r.top)) % 2 == 0)
            spans.push_back(Span{y, x, x + 1});
    };
    // Walk only the part of the edges that can be visible.
    RECT cb = dc->clip_bounds();
    // clip_bounds is in surface coordinates, so the origin is taken off. The dots keep their phase
    // because `dot` counts from the rectangle's corner, not from vx0.
    const int vx0 = std::max<int>(r.left, cb.left - dc->origin.x);
    const int vx1 = std::min<int>(r.right, cb.right - dc->origin.x);
    // The corners belong to the horizontal edges; a second XOR on the same pixel would wipe the
    // dot out again.
    const int vy0 = std::max<int>(r.top + 1, cb.top - dc->origin.y);
    const int vy1 = std::min<int>(r.bottom - 1, cb.bottom - dc->origin.y);
    for (int x = vx0; x < vx1; ++x) {
        dot(x, r.top);
        // In a rectangle one pixel high both edges are the same row, and drawing it twice would
        // cancel it. The test on the right edge below does the same for a width of one.
        if (r.bottom - 1 > r.top)
            dot(x, r.bottom - 1);
    }
    for (int y = vy0; y < vy1; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left)
            dot(r.right - 1, y);
    }
    int rop2 = std::exchange(dc->st.rop2, R2_XORPEN);
    pen_spans(*dc, spans, RGB(255, 255, 255));
    dc->st.rop2 = rop2;
    return TRUE;
}
