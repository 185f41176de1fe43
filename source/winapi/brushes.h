// The brush natives: the Win32 brush calls with their objects entered in the
// resource list, the four built-in pattern bitmaps, gradient brushes and
// bitmap resizing by mode. Each is also registered under its upper-case name.
//
// Natives: CREATESOLIDBRUSH, CREATEHATCHBRUSH, CREATEPATTERNBRUSH (each
// recorded "BRUSH"), KSBRUSHES (recorded "BMP"; ks_brush_image(i) is the
// 150-byte BMP behind pattern i), GRADIENTBRUSH, RESIZEBITMAP,
// SETBRUSHORGEX, GETSTOCKOBJECT. The typed C++ forms push the native's
// frame, so the resource list names the same callers whether a native is
// called by name or from C++.
#pragma once

#include "runtime/value.h"

#include <win32/windows.h>
#include <win32/wingdi.h>

#include <string_view>

namespace kestrel {

// The Win32 calls, each created brush recorded as "BRUSH".
HBRUSH create_solid_brush(COLORREF color);
HBRUSH create_hatch_brush(int style, COLORREF color);
HBRUSH create_pattern_brush(HBITMAP bitmap);

// The 8 x 8 bitmap of built-in pattern 1 to 4 (BORLAND, BRICKS, TILED,
// TABS), recorded as "BMP"; null for any other index. The caller owns it.
HBITMAP ks_brushes(int index);
// The 150-byte BMP file image behind a built-in pattern; empty for an index
// outside 1..4.
std::string_view ks_brush_image(int index);

// A pattern brush of width x height painted with the gradient description
// (an array of {fraction, from, to}); the caller deletes it. The bitmap the
// gradient was painted on is gone when this returns: the brush keeps its
// own copy.
HBRUSH gradient_brush(int top, int left, int width, int height, const rt::Value& gradient,
                      const rt::Value& vertical);

// A new bitmap of `bitmap` resized. Mode 0 keeps its size, 1 takes width x
// height, 3 fits it inside the box and 2 makes it cover the box, both keeping
// the aspect ratio. Without width and height the mode is 0; without a mode
// it is 1. Null when the bitmap has no size.
HBITMAP resize_bitmap(HBITMAP bitmap, const rt::Value& width, const rt::Value& height,
                      const rt::Value& mode);

} // namespace kestrel
