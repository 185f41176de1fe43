// Device-independent bitmaps: reading BITMAPINFO headers and converting DIB
// bits to and from surfaces at every depth.
#pragma once

#include "platform/gdi/objects.h"
#include "platform/gdi/surface.h"

#include <win32/gdi_core.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace kestrel::gdi {

class DC;

// Reads a BITMAPINFO or BITMAPCOREINFO (with its masks and colour table) of
// at most `size` bytes. DIB_PAL_COLORS tables are resolved through the
// palette selected into `dc` (the default palette when dc is null).
// `header_bytes` receives the size of header + masks + colour table (all
// biClrUsed entries, also those a depth cannot index).
// Answers false for anything malformed: unknown header size, bad depth or
// compression, sizes out of range, a table that does not fit, bit-field
// masks with a gap in them or sharing a bit.
bool parse_dib_header(const void* info, std::size_t size, UINT usage, const DC* dc, DibFormat& out,
                      std::size_t* header_bytes = nullptr);

// Scan line `scan` of a DIB is surface row `dib_row_to_surface(fmt, scan)`.
inline int dib_scan_to_row(const DibFormat& f, int scan) {
    return f.top_down ? scan : f.height - 1 - scan;
}

// The masks of BI_RGB pixels: 5-5-5 at 16 bits, 8-8-8 at 24 and 32 (and the
// fourth byte as alpha at 32); none at the palette depths.
void default_masks(DibFormat& f);

// Converts scan lines [first, first + count) of uncompressed DIB bits into
// the rows of a surface as wide as the picture that holds its rows
// [top, top + height) (colours to the surface's depth: monochrome takes each
// colour's nearest of black and white). 32 bpp BI_RGB keeps the fourth
// byte; bit-field pixels have alpha only from an alpha mask.
void dib_to_surface(const DibFormat& f, const std::uint8_t* bits, Surface& s, int first, int count,
                    int top = 0);

// dib_to_surface for 32 bpp surfaces with the colour tables built once, for
// a picture that arrives in bands. It is read-only once built, so threads
// may share one, each converting bands of its own. It leaves the surface's
// generation alone: the caller touches it once every band is in.
class ScanConverter {
public:
    explicit ScanConverter(const DibFormat& f);
    ~ScanConverter();
    ScanConverter(const ScanConverter&) = delete;
    ScanConverter& operator=(const ScanConverter&) = delete;

    void convert(const std::uint8_t* bits, Surface& s, int first, int count) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The reverse: rows of a surface into DIB scan lines. Depths of 8 bits and
// less pick the nearest colour of the table.
void surface_to_dib(const Surface& s, const DibFormat& f, std::uint8_t* bits, int first, int count);

// Writes a 32 bpp surface back into the uncompressed DIB bits it was read
// from, touching only the pixels whose colour differs from what the bits
// show. Pixels GDI did not paint keep their exact bits, so an index stays
// an index even where the colour table repeats a colour.
// Scan lines [first, first + count) only; `bits` is the whole DIB.
void merge_surface_into_dib(const Surface& s, const DibFormat& f, std::uint8_t* bits, int first,
                            int count);

// BI_RLE8 / BI_RLE4 data of `size` bytes: whether its codes are sound (no
// run or delta cut short), found by walking them without expanding a pixel.
bool rle_is_valid(const DibFormat& f, const std::uint8_t* data, std::size_t size);

// Draws the runs of picture rows [top, top + s.height()) into a surface as
// wide as the picture, as GDI does: the pixels the codes skip (deltas, early
// ends of lines or of the picture) are left as they were, so a new surface
// shows them black and a draw leaves the device's pixels there. `drawn`, a
// monochrome surface of the same size, gets a 1 for every pixel the codes
// set. The codes are walked only as far as those rows.
void rle_to_surface(const DibFormat& f, const std::uint8_t* data, std::size_t size, Surface& s,
                    int top = 0, Surface* drawn = nullptr);

// A packed DIB (header, masks, colour table, bits) of `size` bytes as a new
// 32 bpp surface. `bits_offset` is where the bits start when it is not
// right after the colour table (a BMP file's bfOffBits minus the file
// header). Answers nullptr when the header is malformed or the bits are
// shorter than the picture; pixels that RLE data skips or stops short of
// are black.
std::shared_ptr<Surface> decode_packed_dib(const void* data, std::size_t size,
                                           std::size_t bits_offset = 0);

// A whole BMP file in memory (BITMAPFILEHEADER first).
std::shared_ptr<Surface> decode_bmp(const void* data, std::size_t size);

// Delivers scan lines [first, first + count) of a DIB, padded as the DIB
// pads them, into `dst`; false when they cannot be had. Bands are asked for
// in any order and, for large pictures, from several worker threads at once
// (each band once), so a source reads by position and calls nothing of USER
// or GDI.
using ScanSource = std::function<bool(int first, int count, std::uint8_t* dst)>;

// A device bitmap compatible with `hdc` (the screen when null) holding the
// uncompressed DIB `bmi`, its scan lines asked from `source` a band at a
// time. Each band is converted from a buffer small enough to stay in cache,
// so the rows never pass through memory twice, and every pixel is written
// once. Large pictures are read and converted by a few threads, all joined
// before the call returns. Fails as CreateDIBitmap does for a bad DC or
// header (compressed ones included); nullptr when `source` fails.
HBITMAP create_bitmap_from_scans(HDC hdc, const BITMAPINFO* bmi, const ScanSource& source);

// The nearest entry of a colour table (squared distance, first wins).
int nearest_index(const std::vector<RGBQUAD>& table, COLORREF c);

} // namespace kestrel::gdi
