// The small painting steps the classic look is made of, shared by DrawEdge,
// DrawFrameControl and the non-client painter. Colours are system colour
// indices, so every picture follows the one fixed scheme.
#pragma once

#include <win32/winuser.h>

#include <span>
#include <string_view>

namespace kestrel::user::look {

// FillRect with the system colour's brush (right and bottom excluded).
void fill(HDC dc, const RECT& r, int color_index);
void fill(HDC dc, int left, int top, int right, int bottom, int color_index);
// Any colour, through the DC brush.
void fill_rgb(HDC dc, const RECT& r, COLORREF color);

// Glyph pictures: one string per row.
using GlyphRows = std::span<const std::string_view>;

// A glyph given as rows of text: any character other than ' ' and '.' is a
// pixel, drawn at (x, y) + its position in `color_index`.
void glyph(HDC dc, int x, int y, std::span<const std::string_view> rows, int color_index);
// Only the pixels marked with `mark`.
void glyph(HDC dc, int x, int y, std::span<const std::string_view> rows, char mark,
           int color_index);

// A 50% checkerboard of two system colours, anchored to the DC's pixel
// grid (the face of latched buttons, scroll bar tracks).
void dither(HDC dc, const RECT& r, int color_a, int color_b);

// DrawEdge's work on a rectangle already known to be sound; adjusts `r`
// when BF_ADJUST is given.
void draw_edge(HDC dc, RECT& r, UINT edge, UINT flags);

bool empty_rect(const RECT& r);

} // namespace kestrel::user::look
