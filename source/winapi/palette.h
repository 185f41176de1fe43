// Palettes for 256-colour images and the palette-bitmap registry that keeps
// the foreground image's palette realised on palette displays.
//
// Natives (typed functions registered under their upper-case names):
// pal_bmp_read, pal_bmp_draw, pal_bmp_new, pal_bmp_free, pal_bmp_load /
// PALBMPLOAD, set_fore_bmp, qry_new_pal_event, pal_chg_event. The registry
// lives in bitmap_state().
#pragma once

#include <win32/windows.h>
#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <string_view>

namespace kestrel {

struct PalBitmap {
    HBITMAP bitmap = nullptr;
    HPALETTE palette = nullptr;
};

PalBitmap pal_bmp_read(HDC dc, std::string_view file);
// An RT_BITMAP resource of the current resource module (a name or
// MAKEINTRESOURCE id); {0, 0} when it is missing or does not read.
PalBitmap pal_bmp_load(LPCSTR name);
void pal_bmp_draw(HDC dc, int row, int col, HBITMAP bitmap, HPALETTE palette, int width, int height,
                  DWORD rop, bool transparent, COLORREF pane);
void pal_bmp_new(HWND wnd, HBITMAP bitmap, HPALETTE palette);
void pal_bmp_free(HBITMAP bitmap, HPALETTE palette);
// has_result false where the native answers NIL.
struct ForeResult {
    bool has_result = false;
    PalBitmap pair;
};
ForeResult set_fore_bmp(HBITMAP bitmap, HPALETTE palette);
int qry_new_pal_event();
int pal_chg_event(HWND changer);

} // namespace kestrel
