// Process-wide state of the bitmap natives, in one place: the palette-bitmap
// registry, the tracked global memory and the resource module.
// GUI thread only.
#pragma once

#include <win32/windows.h>
#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <cstddef>
#include <string>
#include <vector>

namespace kestrel {

struct PaletteRecord {
    HWND wnd = nullptr;
    HPALETTE palette = nullptr;
    HBITMAP bitmap = nullptr;
};

struct ResourceDll {
    ATOM atom = 0;
    HMODULE module = nullptr;
};

struct BitmapState {
    // The registry starts with eight empty records; an empty record has no
    // bitmap.
    std::vector<PaletteRecord> records = std::vector<PaletteRecord>(8);
    // 1-based index of the foreground record, 0 for none, with copies of
    // its handles.
    std::size_t foreground = 0;
    PaletteRecord fore;
    bool palette_aware = false;

    // Blocks handed out by DIBREAD and GLOBALALLOC, distinct.
    std::vector<HGLOBAL> tracked;

    HMODULE resource_module = nullptr;
    std::vector<ResourceDll> dlls;

    // Frees the loaded resource DLLs and forgets everything.
    void reset();
};
BitmapState& bitmap_state();

} // namespace kestrel
