/*
 * Creates surfaces of 1 or 32 bits per pixel, either over zeroed memory of their own or over a
 * buffer supplied by the caller. Both ways fill the same fields, and storage_ holds whatever keeps
 * the pixels alive.
 */
#include "platform/gdi/surface.h"

#include <cstdlib>

namespace kestrel::gdi {

namespace {
constexpr int kMaxDimension = 1 << 15;
constexpr std::size_t kMaxBytes = std::size_t{1} << 30; // one surface never takes more than 1 GiB
} // namespace

std::shared_ptr<Surface> Surface::create(int width, int height, int bpp) {
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension)
        return nullptr;
    if (bpp != 1 && bpp != 32)
        return nullptr;
    // Rows follow the bitmap rule (whole 16-bit words), so GetBitmapBits and
    // bmWidthBytes read the buffer as it is.
    std::ptrdiff_t stride = bitmap_stride(width, bpp);
    // The dimension limit alone would admit 32768 x 32768 at 32 bpp, which is 4 GiB, so the byte
    // count is limited separately.
    std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    if (bytes > kMaxBytes)
        return nullptr;
    void* mem = std::calloc(bytes, 1);
    if (!mem)
        return nullptr;
    auto s = std::shared_ptr<Surface>(new Surface());
    s->width_ = width;
    s->height_ = height;
    s->bpp_ = bpp;
    s->stride_ = stride;
    s->first_row_ = static_cast<std::uint8_t*>(mem);
    s->storage_ = std::shared_ptr<void>(mem, [](void* p) { std::free(p); });
    return s;
}

std::shared_ptr<Surface> Surface::wrap(int width, int height, int bpp, std::uint8_t* first_row,
                                       std::ptrdiff_t stride, std::shared_ptr<void> keep) {
    // The limits of create are not applied, and the stride is taken as given: the caller must
    // ensure that it fits the buffer and that keep holds the memory.
    if (width <= 0 || height <= 0 || !first_row || (bpp != 1 && bpp != 32))
        return nullptr;
    auto s = std::shared_ptr<Surface>(new Surface());
    s->width_ = width;
    s->height_ = height;
    s->bpp_ = bpp;
    s->stride_ = stride;
    s->first_row_ = first_row;
    s->storage_ = std::move(keep);
    return s;
}

} // namespace kestrel::gdi
