// Bitmaps, DIB sections and the DIB transfer functions.
#include "platform/gdi/api.h"
#include "platform/gdi/bands.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/rop.h"

#include <algorithm>
#include <cstring>
#include <memory>

using namespace kestrel::gdi;

namespace {

// The largest width or height accepted, itself included. SetDIBitsToDevice also cuts its DWORD
// extents to it, so that the casts to int cannot turn negative.
constexpr int kMaxBitmapDimension = 1 << 15;

HBITMAP enter_bitmap(std::shared_ptr<Bitmap> b) {
    HBITMAP h = add_bitmap(std::move(b));
    if (!h)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return h;
}

HBITMAP new_bitmap(int w, int h, int bpp) {
    if (w == 0 || h == 0)
        return default_bitmap(); // documented: a zero size gives the stock 1 x 1 bitmap
    if (w < 0 || h < 0 || w > kMaxBitmapDimension || h > kMaxBitmapDimension) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto b = std::make_shared<Bitmap>();
    b->surface = Surface::create(w, h, bpp);
    if (!b->surface) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return enter_bitmap(std::move(b));
}

// A 1 bpp section whose table is black then white keeps its bits as a
// monochrome surface; any other table shows its colours.
bool black_and_white(const std::vector<RGBQUAD>& t) {
    auto is = [](const RGBQUAD& q, BYTE v) {
        return q.rgbRed == v && q.rgbGreen == v && q.rgbBlue == v;
    };
    return t.size() >= 2 && is(t[0], 0) && is(t[1], 255);
}

// The colour tables GetDIBits reports when it converts to a palette depth.
std::vector<RGBQUAD> standard_table(int bpp, bool mono) {
    std::vector<RGBQUAD> t;
    if (bpp == 1) {
        t = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    } else if (bpp == 4 || mono) {
        static const BYTE vga[16][3] = {
            {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
            {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
            {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
            {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        for (const auto& c : vga)
            t.push_back(RGBQUAD{c[2], c[1], c[0], 0});
        if (bpp == 4)
            return t;
        t.resize(static_cast<std::size_t>(1) << bpp, RGBQUAD{0, 0, 0, 0});
    } else {
        // 8 bpp: the system palette, static colours in their places.
        for (const PALETTEENTRY& e : system_palette())
            t.push_back(RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0});
    }
    return t;
}

bool is_rle(const DibFormat& f) {
    return f.compression == BI_RLE4 || f.compression == BI_RLE8;
}

// Picture rows [top, bottom) of a DIB (any depth, RLE too) as a 32 bpp
// surface as wide as the picture, from scan lines [first, first + count)
// of `bits`. A draw makes only the rows it reads, so a huge picture drawn
// onto a small target costs what the target shows. Run-length pictures
// also give the pixels their codes set (`drawn`): a draw leaves the
// device's pixels where the codes skip.
struct DibRows {
    std::shared_ptr<Surface> pixels;
    std::shared_ptr<Surface> drawn; // run-length pictures only
};

DibRows dib_rows(const DibFormat& f, const BITMAPINFO* bmi, const void* bits, int first, int count,
                 int top, int bottom) {
    DibRows out{Surface::create(f.width, bottom - top, 32), nullptr};
    if (!out.pixels)
        return {};
    const auto* data = static_cast<const std::uint8_t*>(bits);
    if (!is_rle(f)) {
        dib_to_surface(f, data, *out.pixels, first, count, top);
        return out;
    }
    out.drawn = Surface::create(f.width, bottom - top, 1);
    if (!out.drawn)
        return {};
    rle_to_surface(f, data, bmi->bmiHeader.biSizeImage, *out.pixels, top, out.drawn.get());
    return out;
}

// The layout of a device bitmap's bits as GetBitmapBits hands them out:
// top-down rows padded to 16 bits, 16 bpp as 5-5-5 (only the depths below
// 32 come here).
DibFormat device_format(const Bitmap& b) {
    DibFormat f;
    f.width = b.surface->width();
    f.height = b.surface->height();
    f.bpp = bitmap_depth(b);
    f.top_down = true;
    f.row_bytes = Surface::bitmap_stride(f.width, f.bpp);
    default_masks(f);
    if (f.bpp <= 8)
        f.colors = standard_table(f.bpp, false);
    return f;
}

std::size_t device_bits_size(const Bitmap& b) {
    return static_cast<std::size_t>(Surface::bitmap_stride(b.surface->width(), bitmap_depth(b))) *
           static_cast<std::size_t>(b.surface->height());
}

bool read_format(const BITMAPINFO* bmi, UINT usage, const DC* dc, DibFormat& f) {
    if (!bmi || !parse_dib_header(bmi, SIZE_MAX, usage, dc, f)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

} // namespace

HBITMAP WINAPI CreateBitmap(int w, int h, UINT planes, UINT bpp, const VOID* bits) {
    if (!kestrel::kernel::gui_thread_check("CreateBitmap"))
        return nullptr;
    // Planes multiply the depth, as GDI counts it; a depth between the
    // supported ones is rounded up to the next.
    const UINT asked = planes * bpp;
    if (planes == 0 || planes > 32 || asked == 0 || asked > 32) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const int depth = asked == 1    ? 1
                      : asked <= 4  ? 4
                      : asked <= 8  ? 8
                      : asked <= 16 ? 16
                      : asked <= 24 ? 24
                                    : 32;
    // Device bitmaps are monochrome or colour; colour ones hold 32 bits per
    // pixel whatever depth was asked for, and bits of other depths are
    // converted (4 and 8 bits through the standard colour tables).
    HBITMAP hb = new_bitmap(w, h, depth == 1 ? 1 : 32);
    if (!hb || hb == default_bitmap())
        return hb;
    Bitmap& b = *bitmap_from_handle(hb);
    if (depth != 1 && depth != 32)
        b.ddb_depth = depth;
    if (bits)
        SetBitmapBits(hb, static_cast<DWORD>(device_bits_size(b)), bits);
    return hb;
}

HBITMAP WINAPI CreateBitmapIndirect(const BITMAP* bm) {
    if (!kestrel::kernel::gui_thread_check("CreateBitmapIndirect"))
        return nullptr;
    if (!bm) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

// The depth follows the DC: 1 bpp where dc->mono() holds, as with a memory DC that has a
// monochrome bitmap selected, and 32 bpp otherwise.
HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    GDI_DC(dc, hdc, "CreateCompatibleBitmap", nullptr);
    return new_bitmap(cx, cy, dc->mono() ? 1 : 32);
}

// Nothing is discarded: it is a compatible bitmap.
HBITMAP WINAPI CreateDiscardableBitmap(HDC hdc, int cx, int cy) {
    return CreateCompatibleBitmap(hdc, cx, cy);
}

HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, VOID** bits_out,
                                HANDLE section, DWORD) {
    if (!kestrel::kernel::gui_thread_check("CreateDIBSection"))
        return nullptr;
    DC* dc = hdc ? dc_from_handle(hdc) : nullptr;
    if (hdc && !dc)
        return nullptr;
    if (bits_out)
        *bits_out = nullptr;
    // A section holds uncompressed bits: a run-length header is refused
    // before its colour table is read, since a caller that means no table
    // passes none.
    if (section ||
        (bmi && bmi->bmiHeader.biSize >= sizeof(BITMAPINFOHEADER) &&
         (bmi->bmiHeader.biCompression == BI_RLE4 || bmi->bmiHeader.biCompression == BI_RLE8))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DibFormat f;
    if (!read_format(bmi, usage, dc, f))
        return nullptr;
    if (f.bpp > 8)
        f.colors.clear(); // a colour table is for the palette depths only
    std::size_t size = f.image_size();
    std::shared_ptr<std::uint8_t[]> mem(new (std::nothrow) std::uint8_t[size]());
    if (!mem) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto b = std::make_shared<Bitmap>();
    b->dib_section = true;
    const std::ptrdiff_t stride = f.stride();
    std::uint8_t* first_row = f.top_down ? mem.get() : mem.get() + stride * (f.height - 1);
    const std::ptrdiff_t row_step = f.top_down ? stride : -stride;
    const bool direct32 =
        f.bpp == 32 && f.masks[0] == 0xff0000 && f.masks[1] == 0xff00 && f.masks[2] == 0xff;
    const bool direct1 = f.bpp == 1 && black_and_white(f.colors);
    if (direct32 || direct1) {
        // The application's bits are the surface.
        b->surface = Surface::wrap(f.width, f.height, f.bpp, first_row, row_step, mem);
    } else {
        b->surface = Surface::create(f.width, f.height, 32);
        b->dib_bits = mem;
    }
    if (!b->surface) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* bits = mem.get();
    b->dib = std::move(f);
    HBITMAP h = enter_bitmap(std::move(b));
    if (h && bits_out)
        *bits_out = bits;
    return h;
}

namespace {

int set_dib_bits(DC* dc, Bitmap& b, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi,
                 UINT usage) {
    DibFormat f;
    if (!bits || !read_format(bmi, usage, dc, f))
        return 0;
    Surface& s = *b.surface;
    b.guard_depth++;
    if (b.guard_depth == 1)
        dib_pull(b);
    int done;
    if (is_rle(f)) {
        rle_to_surface(f, static_cast<const std::uint8_t*>(bits), bmi->bmiHeader.biSizeImage, s);
        done = f.height;
    } else {
        int first = static_cast<int>(std::min<UINT>(start, static_cast<UINT>(f.height)));
        int count = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(f.height - first)));
        dib_to_surface(f, static_cast<const std::uint8_t*>(bits), s, first, count);
        done = count;
    }
    if (--b.guard_depth == 0)
        dib_push(b);
    return done;
}

} // namespace

namespace {

// Whether the DIB of `bmi` writes every pixel of a w x h colour bitmap:
// same size and uncompressed (run-length data leaves what it skips as it
// was, black in a cleared bitmap).
bool dib_covers(const BITMAPINFO* bmi, UINT usage, const DC* dc, int w, int h) {
    DibFormat f;
    return bmi && parse_dib_header(bmi, SIZE_MAX, usage, dc, f) && f.width == w && f.height == h &&
           !is_rle(f);
}

// A colour bitmap whose buffer is not cleared first, for callers that
// overwrite every pixel at once: clearing megabytes only to overwrite them
// costs as much as converting them. Answers nullptr when the plain path
// should decide (sizes out of range, no memory), so its errors stay the same.
HBITMAP new_filled_bitmap(int w, int h) {
    // The limit on each side is not enough by itself: 32768 x 32768 at 4 bytes a pixel is 4 GiB,
    // while 16384 x 16384 is exactly 1 GiB and still passes.
    constexpr std::size_t kMaxBytes = std::size_t{1} << 30; // as for any surface
    if (w <= 0 || h <= 0 || w > kMaxBitmapDimension || h > kMaxBitmapDimension)
        return nullptr;
    const std::ptrdiff_t stride = Surface::bitmap_stride(w, 32);
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(h);
    if (bytes > kMaxBytes)
        return nullptr;
    std::shared_ptr<std::uint8_t[]> mem(new (std::nothrow) std::uint8_t[bytes]);
    if (!mem)
        return nullptr;
    auto b = std::make_shared<Bitmap>();
    b->surface = Surface::wrap(w, h, 32, mem.get(), stride, mem);
    if (!b->surface)
        return nullptr;
    return enter_bitmap(std::move(b));
}

} // namespace

HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* bmih, DWORD init, const VOID* bits,
                              const BITMAPINFO* bmi, UINT usage) {
    if (!kestrel::kernel::gui_thread_check("CreateDIBitmap"))
        return nullptr;
    DC* dc = hdc ? dc_from_handle(hdc) : nullptr;
    if (hdc && !dc)
        return nullptr;
    if (!bmih) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A display takes no JPEG or PNG pictures, with bits or without.
    if (bmih->biSize >= sizeof(BITMAPINFOHEADER) &&
        (bmih->biCompression == BI_JPEG || bmih->biCompression == BI_PNG)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int w, h;
    if (bmih->biSize == sizeof(BITMAPCOREHEADER)) {
        auto* core = reinterpret_cast<const BITMAPCOREHEADER*>(bmih);
        w = core->bcWidth;
        h = core->bcHeight;
    } else {
        w = bmih->biWidth;
        h = bmih->biHeight < 0 ? -bmih->biHeight : bmih->biHeight;
    }
    // Like CreateCompatibleBitmap: a memory DC holding a monochrome bitmap
    // makes a monochrome one.
    const bool mono = dc && dc->mono();
    HBITMAP hb = nullptr;
    if ((init & CBM_INIT) && bits && !mono && dib_covers(bmi, usage, dc, w, h))
        hb = new_filled_bitmap(w, h);
    if (!hb)
        hb = new_bitmap(w, h, mono ? 1 : 32);
    if (!hb || !(init & CBM_INIT) || hb == default_bitmap())
        return hb;
    Bitmap* b = bitmap_from_handle(hb);
    if (!set_dib_bits(dc, *b, 0, static_cast<UINT>(h), bits, bmi, usage) && bits) {
        DeleteObject(hb);
        return nullptr;
    }
    return hb;
}

namespace {

// The scan lines of `source` into every row of `s`, read and converted a
// band at a time on as many threads as the picture deserves.
bool scans_into_surface(const DibFormat& f, const ScanSource& source, Surface& s) {
    // `source` may be called from several threads at once and with the bands in any order, so it
    // must not depend on a shared read position. A 1000 x 1000 picture at 32 bpp writes 4,000,000
    // bytes, which makes 7 threads at most.
    const std::ptrdiff_t stride = f.stride();
    const int threads =
        band_threads(static_cast<std::size_t>(s.width()) * static_cast<std::size_t>(s.height()) *
                     static_cast<std::size_t>(s.bpp()) / 8);
    // Plain 32-bit rows are the surface's own bytes: they are read straight
    // into place, and a bottom-up band turned over while it is in cache,
    // which wants a larger band than a conversion (the bytes go to the
    // bitmap anyway).
    const bool direct = s.bpp() == 32 && s.stride() == stride && f.bpp == 32 &&
                        f.masks[0] == 0xff0000 && f.masks[1] == 0xff00 && f.masks[2] == 0xff;
    if (direct) {
        // About 256 KiB a band: a stride of 4000 gives 65 rows. The clamp keeps at least one row
        // when a single row is larger than that.
        const int band =
            static_cast<int>(std::clamp<std::ptrdiff_t>((256 << 10) / stride, 1, f.height));
        return for_each_band(f.height, band, 0, threads, [&](int first, int count, std::uint8_t*) {
            const int top = f.top_down ? first : f.height - first - count;
            if (!source(first, count, s.row(top)))
                return false;
            for (int i = 0, j = count - 1; !f.top_down && i < j; ++i, --j)
                std::swap_ranges(s.row32(top + i), s.row32(top + i) + f.width, s.row32(top + j));
            return true;
        });
    }
    // About 64 KiB a band: it stays in the second-level cache between the
    // read that fills it and the conversion that empties it, next to the
    // rows being written (larger bands measured slower). A band also writes
    // no more than 256 KiB of pixels, so that narrow source rows still make
    // bands enough to share among the threads.
    const std::ptrdiff_t out_row = std::max<std::ptrdiff_t>(s.stride(), 1);
    // At 24 bpp and 1000 pixels wide the stride is 3000, so the source limit decides: 21 rows
    // against 65. At 1 bpp the stride is 128, which would allow 512 rows, and the output limit
    // cuts the band to 65.
    const int band = static_cast<int>(std::clamp<std::ptrdiff_t>(
        std::min((64 << 10) / stride, (256 << 10) / out_row), 1, f.height));
    const std::size_t scratch = static_cast<std::size_t>(stride) * static_cast<std::size_t>(band);
    if (s.bpp() != 32) {
        // Monochrome targets are rare and converted on this thread.
        return for_each_band(f.height, band, scratch, 1,
                             [&](int first, int count, std::uint8_t* buf) {
                                 if (!source(first, count, buf))
                                     return false;
                                 dib_to_surface(f, buf, s, first, count);
                                 return true;
                             });
    }
    // Built once and shared by all threads, so convert must not change any state in it. The bands
    // write different rows and do not meet in the surface.
    const ScanConverter converter(f);
    return for_each_band(f.height, band, scratch, threads,
                         [&](int first, int count, std::uint8_t* buf) {
                             if (!source(first, count, buf))
                                 return false;
                             converter.convert(buf, s, first, count);
                             return true;
                         });
}

} // namespace

HBITMAP kestrel::gdi::create_bitmap_from_scans(HDC hdc, const BITMAPINFO* bmi,
                                               const ScanSource& source) {
    if (!kestrel::kernel::gui_thread_check("CreateDIBitmap"))
        return nullptr;
    DC* dc = hdc ? dc_from_handle(hdc) : nullptr;
    if (hdc && !dc)
        return nullptr;
    DibFormat f;
    if (!read_format(bmi, DIB_RGB_COLORS, dc, f))
        return nullptr;
    if (is_rle(f)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool mono = dc && dc->mono();
    HBITMAP hb = mono ? nullptr : new_filled_bitmap(f.width, f.height);
    if (!hb)
        hb = new_bitmap(f.width, f.height, mono ? 1 : 32);
    if (!hb)
        return nullptr;
    Surface& s = *bitmap_from_handle(hb)->surface;
    if (!scans_into_surface(f, source, s)) {
        DeleteObject(hb);
        return nullptr;
    }
    s.touch();
    return hb;
}

int WINAPI SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, const VOID* bits,
                     const BITMAPINFO* bmi, UINT usage) {
    if (!kestrel::kernel::gui_thread_check("SetDIBits"))
        return 0;
    DC* dc = hdc ? dc_from_handle(hdc) : nullptr;
    Bitmap* b = bitmap_from_handle(hbm);
    if (!b || (hdc && !dc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return set_dib_bits(dc, *b, start, lines, bits, bmi, usage);
}

int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO bmi,
                     UINT usage) {
    if (!kestrel::kernel::gui_thread_check("GetDIBits"))
        return 0;
    DC* dc = hdc ? dc_from_handle(hdc) : nullptr;
    Bitmap* b = bitmap_from_handle(hbm);
    if (!b || (hdc && !dc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!bmi || bmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Surface& s = *b->surface;
    BITMAPINFOHEADER& h = bmi->bmiHeader;
    if (h.biBitCount == 0) {
        // Describe the bitmap.
        h.biWidth = s.width();
        h.biHeight = s.height();
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(bitmap_depth(*b));
        h.biCompression = BI_RGB;
        h.biClrUsed = 0;
        h.biClrImportant = 0;
        h.biXPelsPerMeter = h.biYPelsPerMeter = 0;
        h.biSizeImage = static_cast<DWORD>(
            ((static_cast<std::size_t>(s.width()) * h.biBitCount + 31) / 32) * 4 * s.height());
        if (!bits)
            return 1;
    }
    DibFormat f;
    f.width = s.width();
    f.height = s.height();
    f.top_down = h.biHeight < 0;
    f.bpp = h.biBitCount;
    f.compression = h.biCompression;
    switch (f.bpp) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (f.compression == BI_BITFIELDS && (f.bpp == 16 || f.bpp == 32)) {
        auto* masks = reinterpret_cast<DWORD*>(bmi->bmiColors);
        for (int i = 0; i < 3; ++i)
            f.masks[i] = masks[i];
        if (!f.masks[0] && !f.masks[1] && !f.masks[2]) {
            // Asked for the masks: 5-6-5 for 16 bits, 8-8-8 for 32.
            const DWORD m16[3] = {0xf800, 0x07e0, 0x001f}, m32[3] = {0xff0000, 0xff00, 0xff};
            for (int i = 0; i < 3; ++i)
                masks[i] = f.masks[i] = f.bpp == 16 ? m16[i] : m32[i];
        }
    } else if (f.compression == BI_RGB) {
        if (f.bpp == 16) {
            f.masks[0] = 0x7c00;
            f.masks[1] = 0x03e0;
            f.masks[2] = 0x001f;
        } else {
            f.masks[0] = 0xff0000;
            f.masks[1] = 0xff00;
            f.masks[2] = 0xff;
        }
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // 32-bit pixels in the standard layout carry the fourth byte out.
    if (f.bpp == 32 && f.masks[0] == 0xff0000 && f.masks[1] == 0xff00 && f.masks[2] == 0xff)
        f.alpha_mask = 0xff000000;
    if (f.bpp <= 8) {
        if (b->dib_section && b->dib.bpp == f.bpp && !b->dib.colors.empty())
            f.colors = b->dib.colors;
        else
            f.colors = standard_table(f.bpp, s.mono());
        if (usage == DIB_RGB_COLORS)
            std::copy(f.colors.begin(), f.colors.end(), bmi->bmiColors);
        else
            for (std::size_t i = 0; i < f.colors.size(); ++i)
                reinterpret_cast<WORD*>(bmi->bmiColors)[i] = static_cast<WORD>(i);
    }
    h.biSizeImage = static_cast<DWORD>(f.image_size());
    if (!bits)
        return 1;
    dib_pull(*b);
    int first = static_cast<int>(std::min<UINT>(start, static_cast<UINT>(f.height)));
    int count = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(f.height - first)));
    surface_to_dib(s, f, static_cast<std::uint8_t*>(bits), first, count);
    return count;
}

int WINAPI SetDIBitsToDevice(HDC hdc, int x, int y, DWORD w, DWORD h, int xs, int ys, UINT start,
                             UINT lines, const VOID* bits, const BITMAPINFO* bmi, UINT usage) {
    GDI_DC(dc, hdc, "SetDIBitsToDevice", 0);
    GDI_SINK(dc, "SetDIBitsToDevice", static_cast<int>(lines));
    DibFormat f;
    if (!bits || !read_format(bmi, usage, dc, f))
        return 0;
    int first = static_cast<int>(std::min<UINT>(start, static_cast<UINT>(f.height)));
    int count = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(f.height - first)));
    // Source y counts from the bottom of a bottom-up DIB.
    const int iw = static_cast<int>(std::min<DWORD>(w, kMaxBitmapDimension));
    const int ih = static_cast<int>(std::min<DWORD>(h, kMaxBitmapDimension));
    int top = f.top_down ? ys : clamp_coord(static_cast<long long>(f.height) - ys - ih);
    // Only the scan lines the call carries are drawn: a picture sent in
    // bands leaves the rows of the other bands on the device as they are.
    const int band_top = f.top_down ? first : f.height - first - count;
    const int skip = std::max(0, band_top - top);
    const int rows = std::min(top + ih, band_top + count) - (top + skip);
    if (rows <= 0)
        return count;
    POINT d = dc->lp_to_dp(POINT{x, y});
    const RECT target{d.x, add_coord(d.y, skip), add_coord(d.x, iw), add_coord(d.y, skip + rows)};
    // The picture rows under the visible part of the target.
    const RECT clip = dc->clip_bounds();
    const int vis_top = std::max<int>(target.top + dc->origin.y, clip.top);
    const int vis_bottom = std::min<int>(target.bottom + dc->origin.y, clip.bottom);
    const int src_top = top + skip + (vis_top - dc->origin.y - target.top);
    const int row0 = std::max(src_top, 0);
    const int row1 = std::min(src_top + (vis_bottom - vis_top), f.height);
    if (row0 >= row1 || clip.left >= clip.right)
        return count;
    const auto src = dib_rows(f, bmi, bits, first, count, row0, row1);
    if (!src.pixels)
        return 0;
    const POINT at{xs, top + skip - row0};
    const BlitSource bs{src.pixels.get(), at, RGB(255, 255, 255)};
    const BlitMask drawn{src.drawn.get(), at, 0xaa};
    blit(*dc, target, bs, nullptr, rop_table(SRCCOPY), src.drawn ? &drawn : nullptr);
    return count;
}

int WINAPI StretchDIBits(HDC hdc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs,
                         const VOID* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop) {
    GDI_DC(dc, hdc, "StretchDIBits", 0);
    DibFormat f;
    if (!read_format(bmi, usage, dc, f))
        return 0;
    GDI_SINK(dc, "StretchDIBits", f.height);
    const std::uint8_t code = rop_table(rop);
    if (!bits && rop_uses_src(code))
        return 0;
    POINT a = dc->lp_to_dp(POINT{xd, yd});
    POINT b = dc->lp_to_dp(POINT{add_coord(xd, wd), add_coord(yd, hd)});
    int top = f.top_down ? ys : clamp_coord(static_cast<long long>(f.height) - ys - hs);
    // Only the picture rows the stretch reads are made.
    DibRows src;
    int row0 = 0;
    if (rop_uses_src(code)) {
        const auto [r0, r1] = stretch_source_rows(*dc, a.y, b.y - a.y, f.height, top, hs);
        if (r0 >= r1)
            return f.height;
        row0 = r0;
        src = dib_rows(f, bmi, bits, 0, f.height, r0, r1);
        if (!src.pixels)
            return 0;
    }
    PatternTile pat;
    if (dc->st.brush)
        pat = realize_brush(*dc, *dc->st.brush);
    if (!src.pixels) {
        blit(*dc,
             RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)},
             BlitSource{}, &pat, code);
        return f.height;
    }
    stretch_blit(*dc, a.x, a.y, b.x - a.x, b.y - a.y, *src.pixels, xs, top - row0, ws, hs,
                 RGB(255, 255, 255), &pat, code, src.drawn.get());
    return f.height;
}

LONG WINAPI GetBitmapBits(HBITMAP hbm, LONG cb, LPVOID out) {
    if (!kestrel::kernel::gui_thread_check("GetBitmapBits"))
        return 0;
    Bitmap* b = bitmap_from_handle(hbm);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    dib_pull(*b);
    const Surface& s = *b->surface;
    const LONG total = static_cast<LONG>(device_bits_size(*b));
    if (!out)
        return total;
    const LONG n = std::clamp<LONG>(cb, 0, total);
    auto* dst = static_cast<std::uint8_t*>(out);
    if (!b->ddb_depth) {
        const std::ptrdiff_t stride = Surface::bitmap_stride(s.width(), s.bpp());
        for (LONG done = 0, y = 0; done < n; ++y) {
            LONG c = std::min<LONG>(static_cast<LONG>(stride), n - done);
            std::memcpy(dst + done, s.row(y), static_cast<std::size_t>(c));
            done += c;
        }
        return n;
    }
    std::vector<std::uint8_t> all(static_cast<std::size_t>(total));
    surface_to_dib(s, device_format(*b), all.data(), 0, s.height());
    std::memcpy(dst, all.data(), static_cast<std::size_t>(n));
    return n;
}

LONG WINAPI SetBitmapBits(HBITMAP hbm, DWORD cb, const VOID* in) {
    if (!kestrel::kernel::gui_thread_check("SetBitmapBits"))
        return 0;
    Bitmap* b = bitmap_from_handle(hbm);
    if (!b || b->stock) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!in)
        return 0;
    Surface& s = *b->surface;
    const LONG total = static_cast<LONG>(device_bits_size(*b));
    const LONG n = std::min<LONG>(static_cast<LONG>(std::min<DWORD>(cb, 0x7fffffff)), total);
    auto* src = static_cast<const std::uint8_t*>(in);
    if (b->ddb_depth) {
        // The rows the bytes reach, converted whole: a row cut short keeps
        // the rest of what it showed.
        const DibFormat f = device_format(*b);
        std::vector<std::uint8_t> all(static_cast<std::size_t>(total));
        surface_to_dib(s, f, all.data(), 0, s.height());
        std::memcpy(all.data(), src, static_cast<std::size_t>(n));
        const int rows = static_cast<int>((n + f.stride() - 1) / f.stride());
        dib_to_surface(f, all.data(), s, 0, rows);
    } else {
        const std::ptrdiff_t stride = Surface::bitmap_stride(s.width(), s.bpp());
        for (LONG done = 0, y = 0; done < n; ++y) {
            LONG c = std::min<LONG>(static_cast<LONG>(stride), n - done);
            std::memcpy(s.row(y), src + done, static_cast<std::size_t>(c));
            done += c;
        }
    }
    s.touch();
    dib_push(*b);
    return n;
}

BOOL WINAPI GetBitmapDimensionEx(HBITMAP hbm, LPSIZE size) {
    if (!kestrel::kernel::gui_thread_check("GetBitmapDimensionEx"))
        return FALSE;
    Bitmap* b = bitmap_from_handle(hbm);
    if (!b || !size) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *size = b->dimension;
    return TRUE;
}

BOOL WINAPI SetBitmapDimensionEx(HBITMAP hbm, int w, int h, LPSIZE old) {
    if (!kestrel::kernel::gui_thread_check("SetBitmapDimensionEx"))
        return FALSE;
    Bitmap* b = bitmap_from_handle(hbm);
    if (!b || b->stock) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (old)
        *old = b->dimension;
    b->dimension = SIZE{w, h};
    return TRUE;
}

UINT WINAPI GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* out) {
    GDI_DC(dc, hdc, "GetDIBColorTable", 0);
    Bitmap* b = dc->st.bitmap.get();
    if (!b || !b->dib_section || b->dib.colors.empty() || !out)
        return 0;
    const UINT n = static_cast<UINT>(b->dib.colors.size());
    if (start >= n)
        return 0;
    // start < n is known here, so the subtraction cannot wrap. With 256 entries, start 250 and
    // count 10 give 6.
    UINT c = std::min(count, n - start);
    std::copy_n(b->dib.colors.begin() + start, c, out);
    return c;
}

UINT WINAPI SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* in) {
    GDI_DC(dc, hdc, "SetDIBColorTable", 0);
    Bitmap* b = dc->st.bitmap.get();
    if (!b || !b->dib_section || b->dib.colors.empty() || !in)
        return 0;
    const UINT n = static_cast<UINT>(b->dib.colors.size());
    if (start >= n)
        return 0;
    UINT c = std::min(count, n - start);
    std::vector<RGBQUAD> table = b->dib.colors;
    std::copy_n(in, c, table.begin() + start);
    if (!b->dib_bits && b->surface->mono() && !black_and_white(table)) {
        // A monochrome section given colours: its bits (kept alive by the
        // surface that wrapped them) are converted from now on.
        auto wrapped = b->surface;
        auto colour = Surface::create(wrapped->width(), wrapped->height(), 32);
        if (!colour) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        std::uint8_t* first = wrapped->row(b->dib.top_down ? 0 : wrapped->height() - 1);
        b->dib_bits = std::shared_ptr<std::uint8_t[]>(wrapped, first);
        b->surface = std::move(colour);
    }
    b->dib.colors = std::move(table);
    dib_pull(*b); // the same indices now show other colours
    return c;
}

BOOL WINAPI GdiFlush(void) {
    if (!kestrel::kernel::gui_thread_check("GdiFlush"))
        return FALSE;
    return TRUE;
}
