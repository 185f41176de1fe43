// Painting natives of the window class: the double buffer a Paint draws
// into, text at character cells or pixels, the character height of a font,
// and copies of a window for printing and for saving as a bitmap.
//
// Natives: disp_begin / KSDISPBEGIN, disp_end / KSDISPEND, dbuffer_end /
// DBUFFEREND, wsay / WSAY (a SayText), wsay_rect / WSAYRECT (hWnd, hDC,
// nRow, nCol, cText, nClrFore, nClrBack, nWidth), wnd_chr_height /
// NWNDCHRHEIGHT (hWnd, hFont), wnd_print / WNDPRINT, wnd_bitmap / WNDBITMAP.
#pragma once

#include "runtime/value.h"

#include <win32/windows.h>
#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <string_view>

namespace kestrel {

// KSDISPBEGIN: a memory DC compatible with `dc` holding a bitmap of the
// window's client size. The record is {hWnd, hDC, hMemDC, hBitmap,
// hOldBitmap}; the bitmap is in the resource list until KSDISPEND.
rt::Value disp_begin(HWND wnd, HDC dc);
// KSDISPEND: copies the client-sized image to the record's DC and frees the
// memory DC and its bitmap. The record's memory DC, bitmap and old bitmap
// become 0, so ending a record twice frees nothing twice.
void disp_end(const rt::Value& record);
// DBUFFEREND: the record's memory DC becomes `mem`, then KSDISPEND.
void dbuffer_end(HDC mem, const rt::Value& record);

// WSAY. Colours NIL mean black on white; a null font keeps the DC's, an
// alignment of 0 the DC's. Without `pixel` the position is in character
// cells of the DC's font. A null DC is the window's own, for the call.
struct SayText {
    double row = 0;
    double col = 0;
    std::string_view text;
    rt::Value fore;
    rt::Value back;
    HFONT font = nullptr;
    bool pixel = false;
    bool transparent = false;
    UINT align = 0;
};
void wsay(HWND wnd, HDC dc, const SayText& say);
// WSAYRECT: the text opaque in the cell row `row`, from column `col`,
// `width` pixels wide.
void wsay_rect(HWND wnd, HDC dc, double row, double col, std::string_view text, COLORREF fore,
               COLORREF back, int width);

// NWNDCHRHEIGHT: tmHeight of the font (the DC's own when null) in the
// window's DC.
int wnd_chr_height(HWND wnd, HFONT font);

// WNDPRINT: the client area stretched onto `target` at (x, y), `scale`
// times its size (0 counts as 1).
bool wnd_print(HWND wnd, HDC target, int x, int y, int scale);
// WNDBITMAP: the whole window, frame included, as a bitmap (recorded
// "BMP"); null when there is no window.
HBITMAP wnd_bitmap(HWND wnd);

} // namespace kestrel
