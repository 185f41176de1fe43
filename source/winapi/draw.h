// The painting natives the controls call from their Paint methods: bitmaps
// drawn plain, stretched, masked, grey, transparent and alpha-blended;
// gradients; boxes; the disabled emboss; see-through backgrounds and the
// theme helpers; and the bitmap effects that make new bitmaps.
//
// Positions are signed everywhere (no 16-bit wrap): a negative column lies
// left of the DC's origin. A gradient of non-positive extent paints
// nothing; effects answer 0 for empty sizes; every object an effect returns
// is in the resource list with the kinds "BMP -> ResizeImg", "BMP ->
// BrightImg", "BMP -> Blur", "BMP -> MakeBkBmp", "BMP -> MakeBkBmpEx",
// "BRUSH -> MakeBkBrush", "BMP -> ParentCapture".
//
// Themes: our platform has no UXTHEME.DLL. ISAPPTHEMED() is therefore
// false, DRAWPBACK paints nothing (controls paint their own classic
// background), and DRAWTHEMED still does its work (transparent static
// text, button backgrounds copied from the grandparent) and answers the
// stock white or null brush.
//
// Each routine is a typed C++ function registered under its upper-case
// name (draw_bitmap / DRAWBITMAP ... gradient_fill / GRADIENTFILL, the
// boxes, btn_disable, parent_image, the theme helpers, and the effects
// resize_img, bright_img, blur, make_bk_bmp, make_bk_bmp_ex, make_bk_brush,
// parent_capture).
#pragma once

#include "runtime/value.h"

#include <win32/windows.h>
#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <string_view>

namespace kestrel {

// {top, left, bottom, right} from a runtime array (numbers truncated);
// false when the value is not an array of four numbers.
bool rect_from_trbl(const rt::Value& a, RECT& out);

void draw_bitmap(HDC dc, HBITMAP bitmap, int row, int col, int width, int height, DWORD rop);
void draw_masked(HDC dc, HBITMAP bitmap, int row, int col);
void draw_masked_dither(HDC dc, HBITMAP bitmap, int row, int col);
void draw_gray(HDC dc, HBITMAP bitmap, int row, int col);
void trans_bmp(HBITMAP bitmap, int width, int height, COLORREF transparent, HDC dc, int x, int y,
               int dest_width, int dest_height);
void draw_transparent(HDC dc, HBITMAP bitmap, int row, int col);
void draw_text_transparent(HDC dc, std::string_view text, const RECT& rect, UINT format);
// level 0 blends at 220; only the low byte counts.
void ab_paint(HDC dc, int x, int y, HBITMAP bitmap, int level);

// One gradient over {top, left, bottom, right}; a non-positive extent
// along the gradient draws nothing.
void gradient(HDC dc, const RECT& rect, COLORREF from, COLORREF to, bool vertical);
struct GradientSegment {
    double fraction = 0;
    COLORREF from = 0;
    COLORREF to = 0;
};
void gradient_fill(HDC dc, int top, int left, int bottom, int right,
                   const std::vector<GradientSegment>& segments, bool vertical);

// The two-pen box: pen 1 draws left and top, pen 2 bottom and right.
void wnd_box(HDC dc, int top, int left, int bottom, int right);
void wnd_box_in(HDC dc, int top, int left, int bottom, int right);
void wnd_box_raised(HDC dc, int top, int left, int bottom, int right);
void wnd_box_2007(HDC dc, int top, int left, int bottom, int right, COLORREF color);
bool round_box(HDC dc, int left, int top, int right, int bottom, int ellipse_width,
               int ellipse_height, COLORREF color, int pen_width);
// The disabled look over a rectangle: everything but the button face and
// highlight colours is drawn again in highlight, one pixel down and right,
// then in shadow where it was.
void emboss(HDC dc, const RECT& r);
void btn_disable(HWND wnd, HDC dc);
void parent_image(HWND wnd, HDC dc);

// Visual styles. Our platform has no UXTHEME.DLL, so is_app_themed() is
// false, draw_parent_back() paints nothing, and controls draw the classic
// look; draw_themed() does its work whatever the answer.
bool is_app_themed();
void draw_parent_back(HWND wnd, HDC dc);
HBRUSH draw_themed(HWND ctl, HDC dc);

// Effects: each answers a new bitmap (or brush) entered in the resource
// list, or 0.
HBITMAP resize_img(HBITMAP bitmap, const rt::Value& width, const rt::Value& height);
HBITMAP bright_img(HDC dc, HBITMAP bitmap, int level);
HBITMAP blur(HBITMAP bitmap, int radius);
HBITMAP make_bk_bmp(HWND wnd, HDC dc);
HBITMAP make_bk_bmp_ex(HWND wnd, int top, int left, int width, int height);
HBRUSH make_bk_brush(HWND wnd, int top, int left, int width, int height);
HBITMAP parent_capture(HWND wnd, HDC dc);

} // namespace kestrel
