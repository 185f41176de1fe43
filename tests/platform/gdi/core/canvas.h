// A memory DC over a bitmap of a given size and depth, with direct access to
// its pixels, for the GDI tests.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

#include <win32/wingdi.h>

#include <cstdint>
#include <random>

namespace kestrel::gdi::testing {

// Owns one memory DC and one bitmap and keeps the bitmap selected for its whole life, so GDI calls
// on dc and direct access through surface() work on the same pixels. Copying is disabled because
// two owners would delete the same handles.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;

    Canvas(int w, int h, int bpp = 32) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(w, h, 1, static_cast<UINT>(bpp), nullptr);
        old = SelectObject(dc, bitmap);
    }
    ~Canvas() {
        // The earlier bitmap goes back first, since DeleteObject refuses one that is still
        // selected.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    Surface& surface() const { return *bitmap_from_handle(bitmap)->surface; }
    std::uint32_t at(int x, int y) const { return surface().pixel(x, y); }
    void fill(std::uint32_t v) {
        Surface& s = surface();
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x)
                s.set_pixel(x, y, v);
    }
    void randomize(std::mt19937& rng) {
        Surface& s = surface();
        // Each pixel takes one draw, in row order, so a given seed repeats the picture.
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x)
                s.set_pixel(x, y, s.mono() ? (rng() & 1u) : static_cast<std::uint32_t>(rng()));
    }
};

} // namespace kestrel::gdi::testing
