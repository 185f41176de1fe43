/*
 * Paints solid rectangles, checkerboards and small text-drawn pictures on the caller's device
 * context. An empty rectangle returns before any GDI call is made. Both glyph forms share one run
 * finder that hands its strips to fill, so all drawing ends in FillRect. DC colours changed on the
 * way are put back, so calls may come in any order.
 */
#include "platform/user/look/painters.h"

#include "platform/user/sysparams.h"

namespace kestrel::user::look {

// Inverted rectangles count as empty too. Right and bottom are excluded, so left 5 and right 5
// cover no pixel.
bool empty_rect(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

void fill(HDC dc, const RECT& r, int color_index) {
    if (empty_rect(r))
        return;
    FillRect(dc, &r, sys_color_brush(color_index));
}

void fill(HDC dc, int left, int top, int right, int bottom, int color_index) {
    fill(dc, RECT{left, top, right, bottom}, color_index);
}

void fill_rgb(HDC dc, const RECT& r, COLORREF color) {
    if (empty_rect(r))
        return;
    // The DC brush colour belongs to the caller's DC, so the old one is kept and restored.
    COLORREF old = SetDCBrushColor(dc, color);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    SetDCBrushColor(dc, old);
}

void dither(HDC dc, const RECT& r, int color_a, int color_b) {
    if (empty_rect(r))
        return;
    // One WORD per row, as CreateBitmap wants rows aligned to 16 bits; 0x55 and 0xaa are each
    // other's complement, which shifts every second row by one pixel.
    static const WORD pattern[8] = {0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa};
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, pattern);
    HBRUSH brush = bits ? CreatePatternBrush(bits) : nullptr;
    // Without a pattern brush the area still gets painted, in solid color_a.
    if (!brush) {
        fill(dc, r, color_a);
        if (bits)
            DeleteObject(bits);
        return;
    }
    // A monochrome pattern takes the text colour for 0 bits and the
    // background colour for 1 bits.
    COLORREF text = SetTextColor(dc, sys_color(color_a));
    COLORREF back = SetBkColor(dc, sys_color(color_b));
    FillRect(dc, &r, brush);
    SetTextColor(dc, text);
    SetBkColor(dc, back);
    DeleteObject(brush);
    DeleteObject(bits);
}

namespace {

// With x = 10 and any_pixel, the row "..##.#" gives two fills, 12 to 14 and 15 to 16.
void glyph_runs(HDC dc, int x, int y, std::span<const std::string_view> rows,
                bool (*hit)(char, char), char mark, int color_index) {
    // Runs of set pixels become one rectangle each, so a glyph costs a few
    // fills rather than one call per pixel.
    int row = 0;
    for (std::string_view line : rows) {
        int col = 0;
        const int n = static_cast<int>(line.size());
        while (col < n) {
            if (!hit(line[static_cast<std::size_t>(col)], mark)) {
                ++col;
                continue;
            }
            int start = col;
            while (col < n && hit(line[static_cast<std::size_t>(col)], mark))
                ++col;
            fill(dc, x + start, y + row, x + col, y + row + 1, color_index);
        }
        ++row;
    }
}

bool any_pixel(char c, char) {
    return c != ' ' && c != '.';
}
bool marked_pixel(char c, char mark) {
    return c == mark;
}

} // namespace

void glyph(HDC dc, int x, int y, std::span<const std::string_view> rows, int color_index) {
    glyph_runs(dc, x, y, rows, any_pixel, 0, color_index);
}

void glyph(HDC dc, int x, int y, std::span<const std::string_view> rows, char mark,
           int color_index) {
    glyph_runs(dc, x, y, rows, marked_pixel, mark, color_index);
}

} // namespace kestrel::user::look
