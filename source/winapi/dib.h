// Packed DIBs and BMP files: checking outside data before GDI sees it, the
// DIB blocks in global memory, and the natives that read, write and draw
// them.
//
// A BMP file or a DIB block is outside data. Nothing here hands a pointer
// to GDI before the header, the colour table and the bits have been checked
// against the bytes that really hold them. check_bmp_file / check_packed_dib
// use GDI's own header parser and RLE expander (platform/gdi/dib.h, the one
// place the framework uses a platform-internal header: the public API takes
// a DIB by pointer with no size). Headers of 12, 40 and 52-124 bytes, every
// depth, bit fields, RLE4/RLE8, both row orders, short colour tables and
// gaps before the rows are read; a file that lies is refused (0 or {0, 0}).
// The decoder goes by content, never by the file name.
//
// A DIB block (DIBREAD, DIBFROMBITMAP) always holds the rows right after the
// colour table; every reader of a block checks it against GlobalSize first
// (LockedDib). DIBWRITE checks the block, checks every write and writes
// through a temporary file renamed over the target, so a failure leaves no
// partial file.
//
// Natives (typed functions registered under their upper-case names):
// dib_read, dib_write, dib_from_bitmap, dib_palette, dib_draw, has_alpha,
// global_alloc, global_free.
#pragma once

#include <win32/windows.h>
#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrel {

// A packed DIB whose parts were checked against its buffer.
struct DibView {
    const BYTE* info = nullptr; // header, bit-field masks, colour table
    std::size_t info_bytes = 0; // their size together
    DWORD header_size = 0;      // 12 (core), 40, or a longer version
    const BYTE* bits = nullptr; // the pixel rows
    std::size_t bits_bytes = 0; // exactly the rows, or all RLE data
    int width = 0;
    int height = 0; // positive; top_down tells the order
    bool top_down = false;
    int bpp = 0;
    DWORD compression = BI_RGB;
    std::vector<RGBQUAD> colors; // the colour table as quads, whatever the header kind
    // The colour profile a version 5 header embeds or links (a file name),
    // when its bytes are there.
    const BYTE* profile = nullptr;
    std::size_t profile_bytes = 0;

    bool rle() const { return compression == BI_RLE4 || compression == BI_RLE8; }
    // The header as a packed DIB keeps it, with the rows right after it and
    // the profile right after the rows: a copy whose RLE image size is the
    // data that is really there, so a lying size cannot send GDI past the
    // end, and whose profile offset says where the profile now is (or that
    // there is none, when its bytes were missing).
    std::vector<BYTE> gdi_header() const;
    // The bytes of the packed DIB: header, rows and profile.
    std::size_t packed_bytes() const { return info_bytes + bits_bytes + profile_bytes; }
};

// Checks a packed DIB of `size` bytes. `bits_offset` is where the rows
// start, 0 for right after the colour table. RLE data must decode cleanly.
std::optional<DibView> check_packed_dib(const BYTE* data, std::size_t size,
                                        std::size_t bits_offset = 0);

// Checks a whole BMP file in memory. The rows are found through the file
// header's offset; when that offset points into the headers or past the
// file, they are taken to follow the colour table.
std::optional<DibView> check_bmp_file(const BYTE* data, std::size_t size);

// A whole file in memory. The buffer is not cleared first: the file fills
// it, and clearing megabytes of pixels only to overwrite them costs as much
// as converting them.
struct FileBytes {
    std::unique_ptr<BYTE[]> data;
    std::size_t size = 0;
};
// Through the kernel's file API; nullopt when it cannot be opened or read.
std::optional<FileBytes> read_file_bytes(std::string_view path);

// A bitmap compatible with `dc` (the screen when 0) holding the DIB.
HBITMAP bitmap_from_dib(HDC dc, const DibView& dib);

// A BMP file as a bitmap compatible with `dc`, checked as check_bmp_file
// checks it. Uncompressed rows go from the file to GDI a band at a time,
// with no copy of the whole file in between; run-length files are read
// whole, since they are checked by decoding them. nullptr when the file
// cannot be read or holds no valid BMP.
HBITMAP bitmap_from_bmp_file(HDC dc, std::string_view path);

// A palette of a colour table's colours (version 0x300, flags 0); nullptr
// for an empty table. Not recorded in the resource list, the caller does
// that.
HPALETTE palette_from_colors(const std::vector<RGBQUAD>& colors);

// A movable block holding the DIB packed: info, the rows right after, then
// the colour profile.
HGLOBAL global_from_dib(const DibView& dib);

// Locks a DIB block for the life of the object and checks what it holds.
class LockedDib {
public:
    explicit LockedDib(HGLOBAL block);
    ~LockedDib();
    LockedDib(const LockedDib&) = delete;
    LockedDib& operator=(const LockedDib&) = delete;

    // nullptr when the block is no handle or holds no sound DIB.
    const DibView* view() const { return view_ ? &*view_ : nullptr; }

private:
    HGLOBAL block_ = nullptr;
    const BYTE* data_ = nullptr;
    std::optional<DibView> view_;
};

// The natives (also registered under their upper-case names).
HGLOBAL dib_read(std::string_view file);
bool dib_write(std::string_view file, HGLOBAL dib);
HGLOBAL dib_from_bitmap(HBITMAP bitmap, HPALETTE palette);
HPALETTE dib_palette(HGLOBAL dib);
// nullopt where the native answers NIL (no DC or no DIB).
std::optional<bool> dib_draw(HDC dc, HGLOBAL dib, HPALETTE palette, int row, int col, int width,
                             int height, DWORD rop);
bool has_alpha(HBITMAP bitmap, HPALETTE palette);
HGLOBAL global_alloc(UINT flags, SIZE_T bytes);
bool global_free(HGLOBAL block);

} // namespace kestrel
