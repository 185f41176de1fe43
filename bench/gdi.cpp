// GDI raster paths against the peer a user would otherwise pick: memcpy for
// plain copies, pixman for fills, composites and scaling.
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

#include <win32/wingdi.h>

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <random>
#include <vector>

using namespace kestrel::gdi;

namespace {

constexpr int kW = 1920, kH = 1080;

struct Target {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    Target(int w, int h) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(w, h, 1, 32, nullptr);
        old = SelectObject(dc, bitmap);
    }
    // Puts the original bitmap back first, because GDI does not delete a bitmap that is still
    // selected into a DC.
    ~Target() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // Reaches the pixel storage behind the handle, so the reference must not outlive this Target.
    Surface& surface() const { return *bitmap_from_handle(bitmap)->surface; }
    // The same seed yields the same pixels, so a native and its peer work on identical input. All
    // 32 bits are random, the alpha byte included.
    void randomize(unsigned seed, bool premultiplied = false) {
        std::mt19937 rng(seed);
        Surface& s = surface();
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x) {
                std::uint32_t p = static_cast<std::uint32_t>(rng());
                if (premultiplied) {
                    std::uint32_t a = p >> 24;
                    // Scales each channel by alpha so that none exceeds it, as premultiplied
                    // blending expects. For 0x80ff4000, alpha is 128, red becomes 128, green 64 *
                    // 128 / 255 = 32 and blue 0, giving 0x80802000. The products stay below 65026,
                    // so they can't overflow.
                    std::uint32_t r = ((p >> 16) & 0xff) * a / 255, g = ((p >> 8) & 0xff) * a / 255,
                                  b = (p & 0xff) * a / 255;
                    p = (a << 24) | (r << 16) | (g << 8) | b;
                }
                s.row32(y)[x] = p;
            }
    }
    // Shares the surface's memory and passes its own stride in bytes. The caller unrefs the image
    // before the Target is destroyed.
    pixman_image_t* image() const {
        Surface& s = surface();
        return pixman_image_create_bits(PIXMAN_a8r8g8b8, s.width(), s.height(),
                                        reinterpret_cast<uint32_t*>(s.row(0)),
                                        static_cast<int>(s.stride()));
    }
};

// Reports throughput in pixels, so that results for different sizes can be compared. Callers pass
// the size of the destination.
void pixels(benchmark::State& state, long w, long h) {
    state.SetItemsProcessed(state.iterations() * w * h);
}

// ---- BitBlt SRCCOPY ----------------------------------------------------------------

void bitblt_srccopy_kestrel(benchmark::State& state) {
    Target src(kW, kH), dst(kW, kH);
    src.randomize(1);
    for (auto _ : state) {
        BitBlt(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, SRCCOPY);
        // A compiler barrier: memory counts as read and changed here, so stores can't be carried
        // over from one iteration to the next.
        benchmark::ClobberMemory();
    }
    pixels(state, kW, kH);
}
BENCHMARK(bitblt_srccopy_kestrel)->Name("bitblt_srccopy/kestrel");

void bitblt_srccopy_memcpy(benchmark::State& state) {
    // Both buffers are filled on construction, so their pages are already touched when timing
    // begins. One pass copies 8,294,400 bytes in a single block, with no rows or clipping to
    // handle.
    std::vector<std::uint32_t> a(std::size_t(kW) * kH, 1), b(std::size_t(kW) * kH);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::ClobberMemory();
    }
    pixels(state, kW, kH);
}
BENCHMARK(bitblt_srccopy_memcpy)->Name("bitblt_srccopy/memcpy");

// ---- Generic ternary code against SRCCOPY ------------------------------------------

void rop_e20746_kestrel(benchmark::State& state) {
    Target src(kW, kH), dst(kW, kH);
    src.randomize(2);
    HBRUSH brush = CreateSolidBrush(RGB(12, 200, 99));
    // BitBlt takes the brush operand of a ternary code from the destination DC, so the brush stays
    // selected for the whole loop.
    SelectObject(dst.dc, brush);
    for (auto _ : state) {
        BitBlt(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, 0x00E20746);
        benchmark::ClobberMemory();
    }
    pixels(state, kW, kH);
    // Selecting a stock brush releases ours so that it can be deleted. Stock objects need no
    // cleanup.
    SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
}
BENCHMARK(rop_e20746_kestrel)->Name("rop_e20746/kestrel");

void rop_e20746_srccopy(benchmark::State& state) {
    // Same size and same seed as the ternary run, so the difference between the two is the cost of
    // the raster operation.
    Target src(kW, kH), dst(kW, kH);
    src.randomize(2);
    for (auto _ : state) {
        BitBlt(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, SRCCOPY);
        benchmark::ClobberMemory();
    }
    pixels(state, kW, kH);
}
BENCHMARK(rop_e20746_srccopy)->Name("rop_e20746/srccopy");

// ---- FillRect ----------------------------------------------------------------------

void fillrect_solid_kestrel(benchmark::State& state) {
    Target dst(kW, kH);
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    RECT r{0, 0, kW, kH};
    for (auto _ : state) {
        FillRect(dst.dc, &r, brush);
        benchmark::ClobberMemory();
    }
    pixels(state, kW, kH);
    DeleteObject(brush);
}
BENCHMARK(fillrect_solid_kestrel)->Name("fillrect_solid/kestrel");

void fillrect_solid_pixman(benchmark::State& state) {
    Target dst(kW, kH);
    pixman_image_t* img = dst.image();
    // Channels are 16 bits wide, each an 8-bit value repeated: 0x1414 is 20 * 257. OP_SRC stores
    // the colour without blending, so an alpha of 0 does not stop the fill.
    pixman_color_t c{0x1e1e, 0x1414, 0x0a0a, 0};
    pixman_rectangle16_t r{0, 0, kW, kH};
    for (auto _ : state) {
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, img, &c, 1, &r);
        benchmark::ClobberMemory();
    }
    pixels(state, kW, kH);
    pixman_image_unref(img);
}
BENCHMARK(fillrect_solid_pixman)->Name("fillrect_solid/pixman");

void fillrect_pattern_kestrel(benchmark::State& state) {
    // The tile does not divide the target evenly: 1920 / 600 is 3.2 and 1080 / 400 is 2.7, so the
    // fill also has to cut tiles at the right and bottom edges.
    Target tile(600, 400), dst(kW, kH);
    tile.randomize(3);
    HBRUSH brush = CreatePatternBrush(tile.bitmap);
    RECT r{0, 0, kW, kH};
    for (auto _ : state) {
        FillRect(dst.dc, &r, brush);
        benchmark::ClobberMemory();
    }
    pixels(state, kW, kH);
    DeleteObject(brush);
}
BENCHMARK(fillrect_pattern_kestrel)->Name("fillrect_pattern/kestrel");

void fillrect_pattern_pixman(benchmark::State& state) {
    Target tile(600, 400), dst(kW, kH);
    tile.randomize(3);
    pixman_image_t* t = tile.image();
    pixman_image_t* d = dst.image();
    // Makes reads beyond the tile wrap around. Without it pixman treats everything outside 600 x
    // 400 as transparent, and OP_SRC would write that to the rest of the target.
    pixman_image_set_repeat(t, PIXMAN_REPEAT_NORMAL);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, t, nullptr, d, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    pixels(state, kW, kH);
    pixman_image_unref(t);
    pixman_image_unref(d);
}
BENCHMARK(fillrect_pattern_pixman)->Name("fillrect_pattern/pixman");

// ---- AlphaBlend -----------------------------------------------------------------------

void alphablend(benchmark::State& state, bool per_pixel) {
    Target src(kW, kH), dst(kW, kH);
    src.randomize(4, true);
    dst.randomize(5);
    // Per-pixel mode sets the constant to 255 so that only the source's own alpha counts. Constant
    // mode ignores the source alpha and weighs every pixel by 160 / 255, about 63 percent.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, static_cast<BYTE>(per_pixel ? 255 : 160),
                     static_cast<BYTE>(per_pixel ? AC_SRC_ALPHA : 0)};
    // The destination is not refilled between iterations: each blend lands on the result of the
    // last, which keeps the refill out of the timing.
    for (auto _ : state) {
        AlphaBlend(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, kW, kH, bf);
        benchmark::ClobberMemory();
    }
    pixels(state, kW, kH);
}

void alphablend_pixman(benchmark::State& state, bool per_pixel) {
    Target src(kW, kH), dst(kW, kH);
    src.randomize(4, true);
    dst.randomize(5);
    pixman_image_t* s = src.image();
    pixman_image_t* d = dst.image();
    pixman_image_t* mask = nullptr;
    if (!per_pixel) {
        // Constant alpha: the source as opaque colour through a solid mask.
        pixman_image_unref(s);
        Surface& ss = src.surface();
        s = pixman_image_create_bits(PIXMAN_x8r8g8b8, ss.width(), ss.height(),
                                     reinterpret_cast<uint32_t*>(ss.row(0)),
                                     static_cast<int>(ss.stride()));
        // 160 * 257 is 0xa0a0, the same weight as the constant 160 given to AlphaBlend. Only the
        // alpha of this mask is used, so its colours stay zero.
        pixman_color_t a{0, 0, 0, 160 * 257};
        mask = pixman_image_create_solid_fill(&a);
    }
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, s, mask, d, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    pixels(state, kW, kH);
    if (mask)
        pixman_image_unref(mask);
    pixman_image_unref(s);
    pixman_image_unref(d);
}

BENCHMARK_CAPTURE(alphablend, pixel, true)->Name("alphablend_pixel/kestrel");
BENCHMARK_CAPTURE(alphablend_pixman, pixel, true)->Name("alphablend_pixel/pixman");
BENCHMARK_CAPTURE(alphablend, constant, false)->Name("alphablend_const/kestrel");
BENCHMARK_CAPTURE(alphablend_pixman, constant, false)->Name("alphablend_const/pixman");

// ---- StretchBlt ----------------------------------------------------------------------
// 1280 x 720 up to 1920 x 1080 for nearest; 1920 x 1080 down to 960 x 540
// for the averaging modes.

void stretch(benchmark::State& state, int mode) {
    // The mode also picks the direction: HALFTONE shrinks by 2, any other mode enlarges by 1.5.
    // stretch_pixman repeats these sizes, so change both together.
    const bool down = mode == HALFTONE;
    const int sw = down ? kW : 1280, sh = down ? kH : 720;
    const int dw = down ? kW / 2 : kW, dh = down ? kH / 2 : kH;
    Target src(sw, sh), dst(dw, dh);
    src.randomize(6);
    // StretchBlt reads the mode from the destination DC, not from the source.
    SetStretchBltMode(dst.dc, mode);
    for (auto _ : state) {
        StretchBlt(dst.dc, 0, 0, dw, dh, src.dc, 0, 0, sw, sh, SRCCOPY);
        benchmark::ClobberMemory();
    }
    // Counts destination pixels: 518,400 for each shrinking pass, 2,073,600 for each enlarging
    // one.
    pixels(state, dw, dh);
}

void stretch_pixman(benchmark::State& state, int mode) {
    const bool down = mode == HALFTONE;
    const int sw = down ? kW : 1280, sh = down ? kH : 720;
    const int dw = down ? kW / 2 : kW, dh = down ? kH / 2 : kH;
    Target src(sw, sh), dst(dw, dh);
    src.randomize(6);
    pixman_image_t* s = src.image();
    pixman_image_t* d = dst.image();
    pixman_transform_t t;
    // The transform maps destination coordinates to source ones, so the factor is source over
    // destination: 1280 / 1920, about 0.667, enlarges and 1920 / 960 = 2 shrinks.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(double(sw) / dw),
                                pixman_double_to_fixed(double(sh) / dh));
    pixman_image_set_transform(s, &t);
    // At a scale of exactly 2, each sample falls on the corner shared by four source pixels, so
    // bilinear filtering averages a 2 x 2 block.
    pixman_image_set_filter(s, down ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, dw, dh);
        benchmark::ClobberMemory();
    }
    pixels(state, dw, dh);
    pixman_image_unref(s);
    pixman_image_unref(d);
}

BENCHMARK_CAPTURE(stretch, coloroncolor, COLORONCOLOR)->Name("stretchblt_coloroncolor/kestrel");
BENCHMARK_CAPTURE(stretch_pixman, coloroncolor, COLORONCOLOR)
    ->Name("stretchblt_coloroncolor/pixman");
BENCHMARK_CAPTURE(stretch, halftone, HALFTONE)->Name("stretchblt_halftone/kestrel");
BENCHMARK_CAPTURE(stretch_pixman, halftone, HALFTONE)->Name("stretchblt_halftone/pixman");

} // namespace

BENCHMARK_MAIN();
