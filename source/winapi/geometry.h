// Window geometry natives: rectangles as {top, left, bottom, right} arrays,
// moving and sizing in the parent's client coordinates, centring, and the
// docking of bars and client controls to the sides of their parent.
//
// Natives and their typed forms: GETCOORS / window_coors (the window
// rectangle in the parent's client coordinates; a top-level window's owner
// is no parent), GETWNDRECT / window_rect, GETCLIENTRECT / client_rect,
// MOVEWINDOW / move_window, WNDSETSIZE / set_window_size, WNDWIDTH,
// WNDHEIGHT, WNDTOP, WNDLEFT (window_width/height, set_window_width/
// height/top/left), SETWINDOWPOS, WNDCENTER / center_window (a child lands
// in its parent's client coordinates, on the centre it computed), and the
// docking natives WNDADJTOP, WNDADJBOTTOM, WNDADJLEFT, WNDADJRIGHT,
// WNDADJCLIENT (adjust_top ... adjust_client). Sizes are read whole and
// signed; a caller's coordinates, sizes and scales are held within the
// range of an int and what is worked out from them is computed in 64 bits,
// so no number overflows.
#pragma once

#include "runtime/value.h"

#include <win32/windows.h>
#include <win32/winuser.h>

#include <cstdint>

namespace kestrel {

// A caller's number held within the range of a coordinate, so that what is
// worked out from it (in 64 bits, then held again) overflows nothing. A
// real number that is no number at all counts as 0.
int clamp_int(std::int64_t v) noexcept;
int clamp_int_real(double v) noexcept;

// {top, left, bottom, right} as a runtime array.
rt::Value rect_array(const RECT& r);

// The window rectangle in the parent's client coordinates (screen
// coordinates for a top-level window); all zero for anything that is no
// window.
RECT window_coors(HWND h);
// The window rectangle in screen coordinates; all zero for no window.
RECT window_rect(HWND h);
// The client rectangle; all zero for no window.
RECT client_rect(HWND h);

// MoveWindow to x = left, y = top. A width of 0 keeps the current width
// and height. False when `h` is no window.
bool move_window(HWND h, int top, int left, int width, int height, bool repaint);
// Keeps the position and sets the size; a width or height of 0 keeps that
// dimension.
bool set_window_size(HWND h, int width, int height, bool repaint);

// The outer width and height, 0 for no window.
int window_width(HWND h);
int window_height(HWND h);
// Resize keeping the position and the other dimension, repainting.
bool set_window_width(HWND h, int width);
bool set_window_height(HWND h, int height);
// The top and left in the parent's client coordinates, and moving them
// there keeping the size.
bool set_window_top(HWND h, int top);
bool set_window_left(HWND h, int left);

// Centres the window on the parent's window rectangle, or on the desktop
// when the parent is no window. The size stays; the window repaints.
void center_window(HWND h, HWND parent);

// Docking: each places `h` in its parent's client area and repaints.
void adjust_top(HWND h);
void adjust_bottom(HWND h);
void adjust_left(HWND h, HWND top, HWND bottom);
void adjust_right(HWND h, HWND top, HWND bottom);
void adjust_client(HWND h, HWND top, HWND bottom, HWND left, HWND right, bool flag, int bevel);

} // namespace kestrel
