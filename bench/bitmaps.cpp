// Bitmap natives against the peers a user would otherwise pick: FreeImage
// for decoding BMP files, pixman for gradients and masked drawing.
#include "source/winapi/bitmaps.h"
#include "source/winapi/draw.h"
#include "source/winapi/resources.h"

#include <win32/wingdi.h>

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifdef KESTREL_HAVE_FREEIMAGE
// FreeImage's header declares Windows types of its own on other systems,
// which clash with ours, so the calls used here are declared by hand.
extern "C" {
// Stays an incomplete type: the benchmarks only pass its pointer back to the library. With C
// linkage nothing compares these signatures with the real ones, so a changed declaration must be
// matched by hand.
struct FIBITMAP;
FIBITMAP* FreeImage_Load(int format, const char* filename, int flags);
void FreeImage_Unload(FIBITMAP* dib);
unsigned char* FreeImage_GetBits(FIBITMAP* dib);
FIBITMAP* FreeImage_ConvertTo32Bits(FIBITMAP* dib);
}
constexpr int FIF_BMP = 0;
#endif

namespace {

using namespace kestrel;

constexpr int kW = 1920, kH = 1080;

// Copies the value in the host's byte order, which gives the little-endian fields BMP needs on a
// little-endian machine. The caller sizes the buffer first; memcpy also copes with offsets that
// are not aligned.
void put16(std::vector<BYTE>& b, std::size_t at, WORD v) {
    std::memcpy(&b[at], &v, 2);
}
void put32(std::vector<BYTE>& b, std::size_t at, DWORD v) {
    std::memcpy(&b[at], &v, 4);
}

// A 1920 x 1080 BMP file of the given depth; RLE8 when `rle` is set.
std::vector<BYTE> make_bmp(int bpp, bool rle) {
    // Depths up to 8 bits carry a full palette: 2 entries for 1 bit, 256 for 8 bits. Deeper files
    // have none.
    const int colors = bpp <= 8 ? 1 << bpp : 0;
    // Rounds each row up to whole 32-bit words, as BMP requires. At 24 bits, 46080 bits make 1440
    // words or 5760 bytes; at 1 bit, 60 words or 240 bytes.
    const std::size_t stride = ((static_cast<std::size_t>(kW) * bpp + 31) / 32) * 4;
    std::vector<BYTE> pixels;
    if (rle) {
        for (int y = 0; y < kH; ++y) {
            // Each pair is a run length and a palette index. A line takes 120 runs of 16 pixels
            // plus its two-byte marker, 242 bytes in all, and the index wraps at 256 through the
            // cast.
            for (int x = 0; x < kW; x += 16) {
                pixels.push_back(16);
                pixels.push_back(static_cast<BYTE>(x / 16 + y));
            }
            // End of line, or end of bitmap after the last one.
            pixels.push_back(0);
            pixels.push_back(y + 1 < kH ? 0 : 1);
        }
    } else {
        pixels.resize(stride * kH);
        // A fixed multiplicative scramble rather than a random source, so every run generates the
        // same file.
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<BYTE>((i * 2654435761u) >> 13);
    }
    // Pixel data follows the 14-byte file header, the 40-byte info header and the palette: offset
    // 54 without a palette, 62 for 1 bit, 1078 for 8 bits.
    const std::size_t off = 14 + 40 + 4 * static_cast<std::size_t>(colors);
    std::vector<BYTE> f(off + pixels.size(), 0);
    f[0] = 'B';
    f[1] = 'M';
    put32(f, 2, static_cast<DWORD>(f.size()));
    put32(f, 10, static_cast<DWORD>(off));
    put32(f, 14, 40);
    put32(f, 18, kW);
    // A positive height means the rows are stored bottom-up.
    put32(f, 22, kH);
    put16(f, 26, 1);
    put16(f, 28, static_cast<WORD>(bpp));
    put32(f, 30, rle ? BI_RLE8 : BI_RGB);
    // A reader can't derive the size of RLE data from the dimensions, so the stored byte count
    // matters there.
    put32(f, 34, static_cast<DWORD>(pixels.size()));
    for (int i = 0; i < colors; ++i) {
        // Spreads the entries over 0 to 255: at 1 bit they are 0 and 255, at 8 bits v equals i.
        // The palette exists only for 2 or more colours, so the divisor is at least 1. Entries are
        // stored blue, green, red, with the fourth byte left at zero.
        const BYTE v = static_cast<BYTE>(i * 255 / (colors - 1));
        f[54 + 4 * i] = v;
        f[55 + 4 * i] = static_cast<BYTE>(255 - v);
        f[56 + 4 * i] = static_cast<BYTE>(v / 2);
    }
    std::memcpy(&f[off], pixels.data(), pixels.size());
    return f;
}

// Writes the file on first use and reuses it in later runs, under a name such as 8rle-1920.bmp.
// The name holds only depth, encoding and width, so after a change to make_bmp or kH the old files
// must be deleted for it to take effect.
std::string bmp_path(int bpp, bool rle) {
    const auto dir = std::filesystem::temp_directory_path() / "kestrel-bench-bitmaps";
    std::filesystem::create_directories(dir);
    const auto p =
        dir / (std::to_string(bpp) + (rle ? "rle" : "") + "-" + std::to_string(kW) + ".bmp");
    if (!std::filesystem::exists(p)) {
        const auto bytes = make_bmp(bpp, rle);
        FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return p.string();
}

// The file is made before the loop, so only reading and decoding are timed. Each bitmap is deleted
// inside the loop, which keeps memory level however many iterations run.
void decode_kestrel(benchmark::State& state, int bpp, bool rle) {
    const std::string path = bmp_path(bpp, rle);
    for (auto _ : state) {
        HBITMAP bm = read_bitmap(nullptr, path);
        if (!bm) {
            state.SkipWithError("not decoded");
            // Leaves the loop so that the null handle never reaches delete_object.
            break;
        }
        delete_object(bm);
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}

#ifdef KESTREL_HAVE_FREEIMAGE
void decode_freeimage(benchmark::State& state, int bpp, bool rle) {
    const std::string path = bmp_path(bpp, rle);
    for (auto _ : state) {
        FIBITMAP* fi = FreeImage_Load(FIF_BMP, path.c_str(), 0);
        if (!fi) {
            state.SkipWithError("not decoded");
            break;
        }
        benchmark::DoNotOptimize(FreeImage_GetBits(fi));
        FreeImage_Unload(fi);
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}

// The same file made into what read_bitmap hands back, 32 bits a pixel:
// FreeImage reads at the file's depth, so it converts afterwards.
void decode_freeimage_32(benchmark::State& state, int bpp, bool rle) {
    const std::string path = bmp_path(bpp, rle);
    for (auto _ : state) {
        FIBITMAP* fi = FreeImage_Load(FIF_BMP, path.c_str(), 0);
        // A null result covers both a failed load and a failed conversion, so the error path must
        // still release the loaded image if there is one. On success there are two separate
        // images, and both are unloaded.
        FIBITMAP* wide = fi ? FreeImage_ConvertTo32Bits(fi) : nullptr;
        if (!wide) {
            if (fi)
                FreeImage_Unload(fi);
            state.SkipWithError("not decoded");
            break;
        }
        benchmark::DoNotOptimize(FreeImage_GetBits(wide));
        FreeImage_Unload(wide);
        FreeImage_Unload(fi);
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
#endif

// Registers the native and its peers under one prefix, for example decode_rle8/kestrel beside
// decode_rle8/freeimage. DECODE_PEER may be defined further down because it is expanded only where
// DECODE_CASE is used. The semicolons are inside the macros, so the uses have none.
#define DECODE_CASE(name, bpp, rle)                                                                \
    BENCHMARK_CAPTURE(decode_kestrel, name, bpp, rle)->Name("decode_" #name "/kestrel");           \
    DECODE_PEER(name, bpp, rle)

#ifdef KESTREL_HAVE_FREEIMAGE
#define DECODE_PEER(name, bpp, rle)                                                                \
    BENCHMARK_CAPTURE(decode_freeimage, name, bpp, rle)->Name("decode_" #name "/freeimage");       \
    BENCHMARK_CAPTURE(decode_freeimage_32, name, bpp, rle)->Name("decode_" #name "/freeimage_32");
#else
#define DECODE_PEER(name, bpp, rle)
#endif

DECODE_CASE(rgb24, 24, false)
DECODE_CASE(rgb32, 32, false)
DECODE_CASE(pal8, 8, false)
DECODE_CASE(rle8, 8, true)
DECODE_CASE(mono1, 1, false)

// A 32-bit target the size of the drawing, as a DC and as a pixman image.
struct Target {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    std::uint32_t* bits = nullptr;
    int w, h;
    Target(int width, int height) : w(width), h(height) {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        // Negative height makes the section top-down, so bits[y * w + x] is row y counted from the
        // top.
        bmi.bmiHeader.biHeight = -h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void* p = nullptr;
        bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
        // The pixels belong to the bitmap; this pointer is good only until the destructor deletes
        // it.
        bits = static_cast<std::uint32_t*>(p);
        old = SelectObject(dc, bitmap);
    }
    ~Target() {
        // The bitmap must be out of the DC before it is deleted, since GDI does not delete a
        // bitmap that is still selected.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // Wraps the same pixels without copying or owning them, so the caller has to unref the image
    // while the Target is alive. Rows of 32-bit pixels need no padding, hence w * 4 bytes.
    pixman_image_t* image() const {
        return pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, bits, w * 4);
    }
};

void gradientfill_kestrel(benchmark::State& state) {
    Target t(kW, kH);
    const std::vector<GradientSegment> segs = {{0.25, RGB(255, 215, 0), RGB(205, 173, 0)},
                                               {0.75, RGB(255, 255, 255), RGB(190, 190, 190)}};
    for (auto _ : state)
        gradient_fill(t.dc, 0, 0, kH - 1, kW - 1, segs, true);
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(gradientfill_kestrel)->Name("gradientfill_1080/kestrel");

void gradientfill_pixman(benchmark::State& state) {
    Target t(kW, kH);
    pixman_image_t* dst = t.image();
    // Multiplying by 257 widens 8 bits to 16 exactly: 255 becomes 65535 and 215 becomes 55255.
    auto stop = [](double at, int r, int g, int b) {
        return pixman_gradient_stop_t{pixman_double_to_fixed(at),
                                      {static_cast<uint16_t>(r * 257),
                                       static_cast<uint16_t>(g * 257),
                                       static_cast<uint16_t>(b * 257), 0xffff}};
    };
    // Two stops share position 0.25, which gives a hard colour change at row 270 instead of a
    // blend, matching the two segments of the other benchmark.
    const pixman_gradient_stop_t stops[] = {stop(0, 255, 215, 0), stop(0.25, 205, 173, 0),
                                            stop(0.25, 255, 255, 255), stop(1, 190, 190, 190)};
    // The line runs straight down, so colour varies with y only.
    pixman_point_fixed_t p1{0, 0}, p2{0, pixman_int_to_fixed(kH)};
    pixman_image_t* grad = pixman_image_create_linear_gradient(&p1, &p2, stops, 4);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_SRC, grad, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
    pixman_image_unref(grad);
    pixman_image_unref(dst);
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(gradientfill_pixman)->Name("gradientfill_1080/pixman");

// A picture with a key-coloured frame and a diagonal, as glyphs have.
HBITMAP keyed_picture(int w, int h) {
    Target src(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            src.bits[y * w + x] =
                (x < 2 || y < 2 || x == y % w) ? 0x00ff00ffu : 0x00102030u + ((x ^ y) & 0xff);
    // Made from the DC that holds the 32-bit section; a fresh memory DC holds a monochrome bitmap,
    // and a compatible bitmap would follow that.
    HBITMAP bm = CreateCompatibleBitmap(src.dc, w, h);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    BitBlt(dc, 0, 0, w, h, src.dc, 0, 0, SRCCOPY);
    // Frees the bitmap from this DC before returning it, because a bitmap can be selected into
    // only one DC at a time.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bm;
}

void transparent_kestrel(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Target t(w, h);
    HBITMAP bm = keyed_picture(w, h);
    for (auto _ : state)
        draw_transparent(t.dc, bm, 0, 0);
    DeleteObject(bm);
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(transparent_kestrel)->Name("transparent/kestrel")->Args({32, 32})->Args({600, 400});

void masked_kestrel(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Target t(w, h);
    HBITMAP bm = keyed_picture(w, h);
    for (auto _ : state)
        draw_masked(t.dc, bm, 0, 0);
    DeleteObject(bm);
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(masked_kestrel)->Name("masked/kestrel")->Args({32, 32})->Args({600, 400});

// The peer: the mask worked out once, then one masked composite, which is
// what a pixman user would write for a colour-keyed picture.
void keyed_pixman(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Target t(w, h), src(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            src.bits[y * w + x] =
                (x < 2 || y < 2 || x == y % w) ? 0x00ff00ffu : 0x00102030u + ((x ^ y) & 0xff);
    pixman_image_t* dst = t.image();
    pixman_image_t* s = src.image();
    for (auto _ : state) {
        // The mask is built inside the timed loop, so every iteration pays for finding the key as
        // well as for drawing. Rows are padded to the multiple of 4 bytes pixman wants: 30 would
        // become 32, while 32 and 600 stay.
        std::vector<std::uint8_t> mask(static_cast<std::size_t>(((w + 3) & ~3) * h));
        const int stride = (w + 3) & ~3;
        const std::uint32_t key = src.bits[0];
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                mask[y * stride + x] = src.bits[y * w + x] == key ? 0 : 0xff;
        // The image borrows the vector's memory, so it is released before the vector goes out of
        // scope.
        pixman_image_t* m = pixman_image_create_bits(
            PIXMAN_a8, w, h, reinterpret_cast<uint32_t*>(mask.data()), stride);
        // The x8r8g8b8 source counts as opaque, so OVER copies pixels where the mask is 0xff and
        // leaves the target alone where it is 0.
        pixman_image_composite32(PIXMAN_OP_OVER, s, m, dst, 0, 0, 0, 0, 0, 0, w, h);
        pixman_image_unref(m);
    }
    pixman_image_unref(s);
    pixman_image_unref(dst);
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(keyed_pixman)->Name("transparent/pixman")->Args({32, 32})->Args({600, 400});
// The same function is registered again so that both natives have a peer under their own prefix.
BENCHMARK(keyed_pixman)->Name("masked/pixman")->Args({32, 32})->Args({600, 400});

} // namespace

BENCHMARK_MAIN();
