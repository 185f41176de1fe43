// Bitmap files and BMP images in memory as device bitmaps, bitmap sizes,
// and the resource module the framework loads its resources from.
//
// Each native is a typed C++ function registered under its upper-case name:
// read_bitmap / READBITMAP, create_mem_bitmap / CREATEMEMBITMAP, ks_bitmap /
// KSBITMAP, bmp_width / NBMPWIDTH, bmp_height / NBMPHEIGHT, resize_bmp /
// RESIZEBMP, load_bitmap / LOADBITMAP, find_resource / FINDRESOURCE,
// file_or_resource_bitmap, set_resources / SETRESOURCES, get_resources / GETRESOURCES and
// free_resources / FREERESOURCES; also CREATECOMPATIBLEBITMAP. Files and images are checked as
// dib.h says before GDI sees them.
#pragma once

#include "runtime/value.h"

#include <win32/windows.h>
#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <string_view>
#include <vector>

namespace kestrel {

HBITMAP read_bitmap(HDC dc, std::string_view file);
// A complete BMP file image held in memory.
HBITMAP create_mem_bitmap(HDC dc, std::string_view bmp_image);
// The framework's own 32 x 32, 8-bit eye picture, as a BMP file image.
const std::vector<BYTE>& eye_bmp_image();
HBITMAP ks_bitmap(HDC dc);
int bmp_width(HBITMAP bitmap);
int bmp_height(HBITMAP bitmap);
HBITMAP resize_bmp(HBITMAP bitmap, int width, int height, bool halftone);
// A bitmap resource of a module (a name or MAKEINTRESOURCE id), recorded
// "BMP".
HBITMAP load_bitmap(HINSTANCE instance, LPCSTR name);
// A picture named the way controls name theirs: a string naming a file
// that exists is read from it, any other string or a number is a bitmap
// resource of `resources` (by name or id); null for anything else.
HBITMAP file_or_resource_bitmap(HMODULE resources, const rt::Value& name);
// FindResourceA: names and types as strings or MAKEINTRESOURCE ids.
HRSRC find_resource(HMODULE module, LPCSTR name, LPCSTR type);

// The resource module: 0 until set, in which case the application is used.
HMODULE set_resources(std::string_view dll_name);
HMODULE set_resources(HMODULE module);
HMODULE get_resources();
void free_resources();

} // namespace kestrel
