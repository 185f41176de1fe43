// Surfaces: the pixel stores every bitmap, DIB section and window backing
// store draws into.
//
// A surface is 1 or 32 bits per pixel.
//  - 32 bpp: one little-endian 0xAARRGGBB word per pixel, i.e. the bytes
//    B, G, R, A as in a DIB. Fills, lines and text write A as 0; SRCCOPY keeps
//    the source's A.
//  - 1 bpp: rows packed most significant bit first; 0 is black, 1 is white,
//    as in a monochrome bitmap.
// Rows are `stride` bytes apart; the stride may be negative, which is how a
// bottom-up DIB section shares its bits with the application without a copy.
// Surfaces are shared (std::shared_ptr) between the bitmap that owns them,
// the DCs they are selected into and, for windows, the compositor.
#pragma once

#include <win32/windef.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace kestrel::gdi {

class Surface {
public:
    // A zero-filled surface with its own buffer, rows padded to whole 16-bit
    // words as in a GDI bitmap. Answers nullptr when the size is invalid or
    // the memory cannot be had.
    static std::shared_ptr<Surface> create(int width, int height, int bpp);

    // A surface over memory owned by someone else (a DIB section's bits).
    // `keep` holds that memory alive as long as the surface lives.
    static std::shared_ptr<Surface> wrap(int width, int height, int bpp, std::uint8_t* first_row,
                                         std::ptrdiff_t stride, std::shared_ptr<void> keep);

    int width() const { return width_; }
    int height() const { return height_; }
    int bpp() const { return bpp_; }
    bool mono() const { return bpp_ == 1; }
    std::ptrdiff_t stride() const { return stride_; }

    std::uint8_t* row(int y) { return first_row_ + y * stride_; }
    const std::uint8_t* row(int y) const { return first_row_ + y * stride_; }
    std::uint32_t* row32(int y) { return reinterpret_cast<std::uint32_t*>(row(y)); }
    const std::uint32_t* row32(int y) const {
        return reinterpret_cast<const std::uint32_t*>(row(y));
    }

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    RECT bounds() const { return RECT{0, 0, width_, height_}; }

    // Single pixels, for the slow paths and for tests. Colour surfaces answer
    // the 0xAARRGGBB word; monochrome ones 0 or 1. No bounds check.
    std::uint32_t pixel(int x, int y) const {
        if (bpp_ == 32)
            return row32(y)[x];
        return (row(y)[x >> 3] >> (7 - (x & 7))) & 1u;
    }
    void set_pixel(int x, int y, std::uint32_t v) {
        if (bpp_ == 32) {
            row32(y)[x] = v;
            return;
        }
        std::uint8_t bit = static_cast<std::uint8_t>(0x80u >> (x & 7));
        std::uint8_t& b = row(y)[x >> 3];
        b = v ? (b | bit) : (b & ~bit);
    }

    // Bumped by every write that goes through GDI, so that a DIB section
    // with a shadow buffer or a window compositor can tell what is stale.
    std::uint64_t generation() const { return generation_; }
    void touch() { ++generation_; }

    // The row padding rule of GDI bitmaps: rows are whole 16-bit words.
    static std::ptrdiff_t bitmap_stride(int width, int bpp) {
        return ((static_cast<std::ptrdiff_t>(width) * bpp + 15) / 16) * 2;
    }

private:
    Surface() = default;

    int width_ = 0;
    int height_ = 0;
    int bpp_ = 32;
    std::ptrdiff_t stride_ = 0;
    std::uint8_t* first_row_ = nullptr;
    std::shared_ptr<void> storage_;
    std::uint64_t generation_ = 0;
};

// COLORREF (0x00BBGGRR) <-> surface pixel (0xAARRGGBB with A = 0).
inline std::uint32_t colorref_to_pixel(COLORREF c) {
    return ((c & 0xffu) << 16) | (c & 0xff00u) | ((c >> 16) & 0xffu);
}
inline COLORREF pixel_to_colorref(std::uint32_t p) {
    return ((p & 0xffu) << 16) | (p & 0xff00u) | ((p >> 16) & 0xffu);
}

// The monochrome value a colour takes on a 1 bpp surface: white (1) when
// it is nearer white than black by the sum of its components.
inline std::uint32_t colorref_to_mono(COLORREF c) {
    unsigned sum = (c & 0xffu) + ((c >> 8) & 0xffu) + ((c >> 16) & 0xffu);
    return sum >= 384 ? 1u : 0u;
}

} // namespace kestrel::gdi
