// Packed DIBs: checking, global blocks, and the DIB natives.
//
// The header parser and the run-length walker are GDI's own (platform/gdi/dib.h):
// the public API takes a DIB by pointer with no size, so it has no way to
// check one against the bytes that hold it, and a second parser here would
// only drift from GDI's idea of a valid header.
#include "source/winapi/dib.h"

#include "platform/gdi/dib.h"
#include "runtime/function.h"
#include "runtime/value.h"
#include "source/winapi/bitmap_state.h"
#include "source/winapi/gdi_scope.h"
#include "source/winapi/handles.h"
#include "source/winapi/resources.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>

namespace kestrel {

namespace {

constexpr std::size_t kFileHeader = sizeof(BITMAPFILEHEADER); // 14

DWORD read_dword(const BYTE* p) {
    DWORD v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void write_dword(BYTE* p, DWORD v) {
    std::memcpy(p, &v, sizeof v);
}

// A version 5 header's profile, as offset and size from the header's
// start; nullopt when the header has none.
struct ProfileRef {
    std::size_t offset = 0;
    std::size_t size = 0;
};

std::optional<ProfileRef> profile_ref(const BYTE* info, DWORD header_size) {
    if (header_size < sizeof(BITMAPV5HEADER))
        return std::nullopt;
    const DWORD type = read_dword(info + offsetof(BITMAPV5HEADER, bV5CSType));
    if (type != PROFILE_EMBEDDED && type != PROFILE_LINKED)
        return std::nullopt;
    return ProfileRef{read_dword(info + offsetof(BITMAPV5HEADER, bV5ProfileData)),
                      read_dword(info + offsetof(BITMAPV5HEADER, bV5ProfileSize))};
}

// The profile bytes of a header whose data spans `size` bytes from `info`;
// empty when the header names none or they are not all there.
std::pair<const BYTE*, std::size_t> find_profile(const BYTE* info, DWORD header_size,
                                                 std::size_t size) {
    const auto ref = profile_ref(info, header_size);
    if (!ref || ref->size == 0 || ref->offset > size || size - ref->offset < ref->size)
        return {nullptr, 0};
    return {info + ref->offset, ref->size};
}

// Points a version 5 header at a profile of `size` bytes at `offset`; with
// no profile the header says sRGB and names none, so no reader looks for
// bytes that are not there.
void point_profile(BYTE* info, DWORD header_size, std::size_t offset, std::size_t size) {
    if (!profile_ref(info, header_size))
        return;
    if (size == 0) {
        write_dword(info + offsetof(BITMAPV5HEADER, bV5CSType), LCS_sRGB);
        offset = 0;
    }
    write_dword(info + offsetof(BITMAPV5HEADER, bV5ProfileData), static_cast<DWORD>(offset));
    write_dword(info + offsetof(BITMAPV5HEADER, bV5ProfileSize), static_cast<DWORD>(size));
}

} // namespace

std::vector<BYTE> DibView::gdi_header() const {
    std::vector<BYTE> h(info, info + info_bytes);
    if (rle())
        write_dword(h.data() + offsetof(BITMAPINFOHEADER, biSizeImage),
                    static_cast<DWORD>(bits_bytes));
    point_profile(h.data(), header_size, info_bytes + bits_bytes, profile_bytes);
    return h;
}

std::optional<DibView> check_packed_dib(const BYTE* data, std::size_t size,
                                        std::size_t bits_offset) {
    gdi::DibFormat f;
    std::size_t info_bytes = 0;
    if (!data || !gdi::parse_dib_header(data, size, DIB_RGB_COLORS, nullptr, f, &info_bytes))
        return std::nullopt;
    const std::size_t at = bits_offset ? bits_offset : info_bytes;
    if (at < info_bytes || at > size)
        return std::nullopt;
    DibView v;
    v.info = data;
    v.info_bytes = info_bytes;
    v.header_size = read_dword(data);
    v.bits = data + at;
    v.width = f.width;
    v.height = f.height;
    v.top_down = f.top_down;
    v.bpp = f.bpp;
    v.compression = f.compression;
    v.colors = f.colors;
    std::size_t avail = size - at;
    std::tie(v.profile, v.profile_bytes) = find_profile(data, v.header_size, size);
    if (v.rle()) {
        // Run-length data ends where the profile begins, if it comes after.
        if (v.profile && v.profile >= v.bits)
            avail = static_cast<std::size_t>(v.profile - v.bits);
        // Hostile or broken run-length data is refused as a whole rather
        // than drawn up to the fault.
        if (!gdi::rle_is_valid(f, v.bits, avail))
            return std::nullopt;
        v.bits_bytes = avail;
        return v;
    }
    if (avail < f.image_size())
        return std::nullopt;
    v.bits_bytes = f.image_size();
    return v;
}

std::optional<DibView> check_bmp_file(const BYTE* data, std::size_t size) {
    // The decoder goes by content: a file is a BMP when it says "BM" and
    // its DIB checks out, whatever its name.
    if (!data || size < kFileHeader || data[0] != 'B' || data[1] != 'M')
        return std::nullopt;
    const BYTE* dib = data + kFileHeader;
    const std::size_t dib_size = size - kFileHeader;
    const DWORD off_bits = read_dword(data + 10);
    if (off_bits > kFileHeader) {
        if (auto v = check_packed_dib(dib, dib_size, off_bits - kFileHeader))
            return v;
    }
    return check_packed_dib(dib, dib_size, 0);
}

std::optional<FileBytes> read_file_bytes(std::string_view path) {
    const std::string name(path);
    HFILE f = _lopen(name.c_str(), OF_READ);
    if (f == HFILE_ERROR)
        return std::nullopt;
    std::optional<FileBytes> out;
    const LONG size = _llseek(f, 0, FILE_END);
    if (size >= 0 && _llseek(f, 0, FILE_BEGIN) == 0) {
        FileBytes bytes{std::unique_ptr<BYTE[]>(new BYTE[size ? size : 1]),
                        static_cast<std::size_t>(size)};
        if (size == 0 || _hread(f, bytes.data.get(), size) == size)
            out = std::move(bytes);
    }
    _lclose(f);
    return out;
}

HBITMAP bitmap_from_dib(HDC dc, const DibView& dib) {
    ScreenOr use(dc);
    if (!use.get())
        return nullptr;
    const auto header = dib.gdi_header();
    const auto* bmi = reinterpret_cast<const BITMAPINFO*>(header.data());
    return CreateDIBitmap(use.get(), &bmi->bmiHeader, CBM_INIT, dib.bits, bmi, DIB_RGB_COLORS);
}

namespace {

// Enough of a BMP file for the headers parse_dib_header reads: the file
// header, the longest info header, masks and a colour table of 256 quads.
// A file with a longer table takes the whole-file path.
constexpr std::size_t kHeadBytes = kFileHeader + 124 + 12 + 256 * 4;

// A file read by position, so that the bands of one picture can be read by
// several threads at once.
class OpenedFile {
public:
    explicit OpenedFile(std::string_view path) {
        const std::string name(path);
        h_ = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    ~OpenedFile() {
        if (is_open())
            CloseHandle(h_);
    }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    bool is_open() const { return h_ != INVALID_HANDLE_VALUE; }
    bool read_at(std::size_t pos, void* dst, std::size_t n) const {
        if (pos > 0x7fffffff || n > 0x7fffffff)
            return false;
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(pos);
        DWORD done = 0;
        return ReadFile(h_, dst, static_cast<DWORD>(n), &done, &at) && done == n;
    }
    // Negative when the size cannot be had or is beyond what read_at reaches.
    LONG size() const {
        LARGE_INTEGER n{};
        if (!GetFileSizeEx(h_, &n) || n.QuadPart > 0x7fffffff)
            return -1;
        return static_cast<LONG>(n.QuadPart);
    }

private:
    HANDLE h_ = INVALID_HANDLE_VALUE;
};

// The header GDI gets and the file offset of the first scan line of an
// uncompressed BMP, found from its first bytes as check_bmp_file finds them
// in the whole file. nullopt for anything else (run-length data, faults):
// the caller then checks the whole file the usual way.
struct PlainRows {
    std::vector<BYTE> info;
    std::size_t offset = 0;
    std::size_t stride = 0;
    int height = 0;
    // The colour profile's file offset and size; 0 for none, or when its
    // bytes are not all in the file.
    std::size_t profile_at = 0;
    std::size_t profile_bytes = 0;
};

std::optional<PlainRows> locate_plain_rows(const BYTE* head, std::size_t head_size,
                                           std::size_t file_size) {
    if (head_size < kFileHeader || head[0] != 'B' || head[1] != 'M')
        return std::nullopt;
    gdi::DibFormat f;
    std::size_t info_bytes = 0;
    if (!gdi::parse_dib_header(head + kFileHeader, head_size - kFileHeader, DIB_RGB_COLORS, nullptr,
                               f, &info_bytes))
        return std::nullopt;
    if (f.compression == BI_RLE4 || f.compression == BI_RLE8)
        return std::nullopt;
    const std::size_t dib_size = file_size - kFileHeader;
    auto fits = [&](std::size_t at) {
        return at >= info_bytes && at <= dib_size && dib_size - at >= f.image_size();
    };
    const DWORD off_bits = read_dword(head + 10);
    std::size_t at = info_bytes;
    if (off_bits > kFileHeader && fits(off_bits - kFileHeader))
        at = off_bits - kFileHeader;
    else if (!fits(at))
        return std::nullopt;
    PlainRows rows{std::vector<BYTE>(head + kFileHeader, head + kFileHeader + info_bytes),
                   kFileHeader + at, static_cast<std::size_t>(f.stride()), f.height};
    const DWORD header_size = read_dword(head + kFileHeader);
    if (const auto ref = profile_ref(head + kFileHeader, header_size);
        ref && ref->size && ref->offset <= dib_size && dib_size - ref->offset >= ref->size) {
        rows.profile_at = kFileHeader + ref->offset;
        rows.profile_bytes = ref->size;
    }
    return rows;
}

// A BMP file opened for reading and, when it holds plain rows, where they
// are. `readable` is false when the file or its first bytes cannot be had,
// which fails the read outright.
struct BmpFile {
    explicit BmpFile(std::string_view path) : file(path) {
        if (!file.is_open())
            return;
        const LONG size = file.size();
        if (size < 0)
            return;
        const std::size_t head_size =
            std::min<std::size_t>(static_cast<std::size_t>(size), kHeadBytes);
        BYTE head[kHeadBytes];
        if (!file.read_at(0, head, head_size))
            return;
        readable = true;
        rows = locate_plain_rows(head, head_size, static_cast<std::size_t>(size));
    }

    bool read_rows(int first, int count, std::uint8_t* dst) const {
        const auto n = static_cast<std::size_t>(count);
        return file.read_at(rows->offset + rows->stride * static_cast<std::size_t>(first), dst,
                            rows->stride * n);
    }

    OpenedFile file;
    bool readable = false;
    std::optional<PlainRows> rows;
};

} // namespace

HBITMAP bitmap_from_bmp_file(HDC dc, std::string_view path) {
    {
        const BmpFile bmp(path);
        if (!bmp.readable)
            return nullptr;
        if (bmp.rows) {
            ScreenOr use(dc);
            if (!use.get())
                return nullptr;
            const auto* bmi = reinterpret_cast<const BITMAPINFO*>(bmp.rows->info.data());
            return gdi::create_bitmap_from_scans(use.get(), bmi,
                                                 [&bmp](int first, int count, std::uint8_t* dst) {
                                                     return bmp.read_rows(first, count, dst);
                                                 });
        }
    }
    const auto bytes = read_file_bytes(path);
    const auto dib = bytes ? check_bmp_file(bytes->data.get(), bytes->size) : std::nullopt;
    return dib ? bitmap_from_dib(dc, *dib) : nullptr;
}

namespace {

// The packed DIB of a plain BMP file: its header and the rows read from the
// file straight into the block, so the pixels are copied once.
HGLOBAL global_from_plain_rows(const BmpFile& bmp) {
    const PlainRows& rows = *bmp.rows;
    const std::size_t image = rows.stride * static_cast<std::size_t>(rows.height);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, rows.info.size() + image + rows.profile_bytes);
    if (!block)
        return nullptr;
    bool ok = false;
    if (auto* p = static_cast<BYTE*>(GlobalLock(block))) {
        std::memcpy(p, rows.info.data(), rows.info.size());
        point_profile(p, read_dword(p), rows.info.size() + image, rows.profile_bytes);
        ok = bmp.read_rows(0, rows.height, p + rows.info.size()) &&
             (!rows.profile_bytes ||
              bmp.file.read_at(rows.profile_at, p + rows.info.size() + image, rows.profile_bytes));
        GlobalUnlock(block);
    }
    if (!ok) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

} // namespace

HGLOBAL global_from_dib(const DibView& dib) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, dib.packed_bytes());
    if (!block)
        return nullptr;
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    if (!p) {
        GlobalFree(block);
        return nullptr;
    }
    const auto header = dib.gdi_header();
    std::memcpy(p, header.data(), header.size());
    std::memcpy(p + header.size(), dib.bits, dib.bits_bytes);
    if (dib.profile_bytes)
        std::memcpy(p + header.size() + dib.bits_bytes, dib.profile, dib.profile_bytes);
    GlobalUnlock(block);
    return block;
}

LockedDib::LockedDib(HGLOBAL block) {
    if (!block)
        return;
    data_ = static_cast<const BYTE*>(GlobalLock(block));
    if (!data_)
        return;
    block_ = block;
    view_ = check_packed_dib(data_, GlobalSize(block));
}

LockedDib::~LockedDib() {
    if (block_)
        GlobalUnlock(block_);
}

// ---------------------------------------------------------------------------
// Tracked global memory

namespace {

void track(HGLOBAL block) {
    auto& t = bitmap_state().tracked;
    if (block && std::find(t.begin(), t.end(), block) == t.end())
        t.push_back(block);
}

} // namespace

HGLOBAL global_alloc(UINT flags, SIZE_T bytes) {
    HGLOBAL block = GlobalAlloc(flags, bytes);
    track(block);
    return block;
}

bool global_free(HGLOBAL block) {
    if (!block)
        return false;
    auto& t = bitmap_state().tracked;
    t.erase(std::remove(t.begin(), t.end(), block), t.end());
    return GlobalFree(block) == nullptr;
}

// ---------------------------------------------------------------------------
// Reading and writing

HGLOBAL dib_read(std::string_view file) {
    {
        const BmpFile bmp(file);
        if (!bmp.readable)
            return nullptr;
        if (bmp.rows) {
            HGLOBAL block = global_from_plain_rows(bmp);
            track(block);
            return block;
        }
    }
    const auto bytes = read_file_bytes(file);
    if (!bytes)
        return nullptr;
    const auto dib = check_bmp_file(bytes->data.get(), bytes->size);
    if (!dib)
        return nullptr;
    // The block always holds the rows right after the colour table, where
    // every reader of a packed DIB looks for them, even when the file kept
    // a gap before them.
    HGLOBAL block = global_from_dib(*dib);
    track(block);
    return block;
}

namespace {

bool write_all(HFILE f, const void* data, std::size_t size) {
    return _hwrite(f, static_cast<LPCSTR>(data), static_cast<LONG>(size)) ==
           static_cast<LONG>(size);
}

} // namespace

bool dib_write(std::string_view file, HGLOBAL block) {
    if (file.empty())
        return false;
    LockedDib locked(block);
    const DibView* dib = locked.view();
    if (!dib)
        return false;
    BITMAPFILEHEADER fh{};
    fh.bfType = 0x4d42;
    fh.bfSize = static_cast<DWORD>(kFileHeader + dib->packed_bytes());
    fh.bfOffBits = static_cast<DWORD>(kFileHeader + dib->info_bytes);
    BYTE head[kFileHeader];
    std::memcpy(head, &fh.bfType, 2);
    std::memcpy(head + 2, &fh.bfSize, 4);
    std::memset(head + 6, 0, 4);
    std::memcpy(head + 10, &fh.bfOffBits, 4);

    // Written beside the target and renamed over it, so a failed write
    // leaves the old file (or none), never half a picture.
    const std::string target(file);
    const std::string temp = target + ".~tmp";
    HFILE f = _lcreat(temp.c_str(), 0);
    if (f == HFILE_ERROR)
        return false;
    // The header as the block would hold it: every byte it refers to
    // follows it in the file.
    const auto header = dib->gdi_header();
    bool ok = write_all(f, head, sizeof head) && write_all(f, header.data(), header.size()) &&
              write_all(f, dib->bits, dib->bits_bytes) &&
              (!dib->profile_bytes || write_all(f, dib->profile, dib->profile_bytes));
    ok = _lclose(f) != HFILE_ERROR && ok;
    if (ok)
        ok = MoveFileExA(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
    if (!ok)
        DeleteFileA(temp.c_str());
    return ok;
}

// ---------------------------------------------------------------------------
// From a bitmap

HGLOBAL dib_from_bitmap(HBITMAP bitmap, HPALETTE palette) {
    if (!bitmap)
        return nullptr;
    BITMAP bm{};
    if (!GetObjectA(bitmap, sizeof bm, &bm))
        return nullptr;
    if (!palette)
        palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    const int bpp = bm.bmPlanes * bm.bmBitsPixel;
    const std::size_t table = bpp <= 8 ? (std::size_t{1} << bpp) * sizeof(RGBQUAD) : 0;

    // The header and table are built apart and copied into the block once
    // GDI has filled them, so the block is sized once.
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + table);
    auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
    bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi->bmiHeader.biWidth = bm.bmWidth;
    bmi->bmiHeader.biHeight = bm.bmHeight;
    bmi->bmiHeader.biPlanes = 1;
    bmi->bmiHeader.biBitCount = static_cast<WORD>(bpp);
    bmi->bmiHeader.biCompression = BI_RGB;

    ScreenOr screen(nullptr);
    HDC dc = screen.get();
    if (!dc)
        return nullptr;
    HPALETTE old = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
    HGLOBAL block = nullptr;
    GetDIBits(dc, bitmap, 0, static_cast<UINT>(bm.bmHeight), nullptr, bmi, DIB_RGB_COLORS);
    if (bmi->bmiHeader.biSizeImage == 0)
        bmi->bmiHeader.biSizeImage =
            static_cast<DWORD>(((bpp * bm.bmWidth + 31) / 32) * 4 * bm.bmHeight);
    const std::size_t image = bmi->bmiHeader.biSizeImage;
    block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, info.size() + image);
    if (block) {
        auto* p = static_cast<BYTE*>(GlobalLock(block));
        const int rows = p ? GetDIBits(dc, bitmap, 0, static_cast<UINT>(bm.bmHeight),
                                       p + info.size(), bmi, DIB_RGB_COLORS)
                           : 0;
        if (p) {
            std::memcpy(p, info.data(), info.size());
            GlobalUnlock(block);
        }
        if (rows == 0) {
            GlobalFree(block);
            block = nullptr;
        }
    }
    if (old)
        SelectPalette(dc, old, FALSE);
    return block;
}

bool has_alpha(HBITMAP bitmap, HPALETTE palette) {
    {
        ScreenOr screen(nullptr);
        if (!screen.get() || GetDeviceCaps(screen.get(), BITSPIXEL) < 32)
            return false;
    }
    // Only 32-bit pixels have a fourth byte; stepping four bytes through
    // shallower rows would read colour as alpha.
    BITMAP bm{};
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm) || bm.bmPlanes * bm.bmBitsPixel != 32)
        return false;
    HGLOBAL block = dib_from_bitmap(bitmap, palette);
    bool alpha = false;
    {
        LockedDib locked(block);
        if (const DibView* dib = locked.view())
            for (std::size_t i = 3; i < dib->bits_bytes && !alpha; i += 4)
                alpha = dib->bits[i] != 0;
    }
    if (block)
        GlobalFree(block);
    return alpha;
}

HPALETTE palette_from_colors(const std::vector<RGBQUAD>& colors) {
    if (colors.empty() || colors.size() > 0xffff) // a LOGPALETTE counts them in a WORD
        return nullptr;
    std::vector<BYTE> buf(sizeof(LOGPALETTE) + colors.size() * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(colors.size());
    for (std::size_t i = 0; i < colors.size(); ++i)
        lp->palPalEntry[i] =
            PALETTEENTRY{colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue, 0};
    return CreatePalette(lp);
}

HPALETTE dib_palette(HGLOBAL block) {
    LockedDib locked(block);
    const DibView* dib = locked.view();
    if (!dib || dib->colors.empty())
        return nullptr;
    HPALETTE pal = palette_from_colors(dib->colors);
    ks_add_resource(pal, "PAL");
    return pal;
}

std::optional<bool> dib_draw(HDC dc, HGLOBAL block, HPALETTE palette, int row, int col, int width,
                             int height, DWORD rop) {
    if (!dc || !block)
        return std::nullopt;
    if (rop == 0)
        rop = SRCCOPY;
    LockedDib locked(block);
    const DibView* dib = locked.view();
    if (!dib)
        return false;
    HPALETTE old = nullptr;
    if (palette) {
        old = SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
    }
    const auto header = dib->gdi_header();
    const auto* bmi = reinterpret_cast<const BITMAPINFO*>(header.data());
    if (width != 0 && height != 0)
        StretchDIBits(dc, col, row, width, height, 0, 0, dib->width, dib->height, dib->bits, bmi,
                      DIB_RGB_COLORS, rop);
    else
        SetDIBitsToDevice(dc, col, row, static_cast<DWORD>(dib->width),
                          static_cast<DWORD>(dib->height), 0, 0, 0, static_cast<UINT>(dib->height),
                          dib->bits, bmi, DIB_RGB_COLORS);
    if (old) {
        SelectPalette(dc, old, TRUE);
        RealizePalette(dc);
    }
    return true;
}

// ---------------------------------------------------------------------------
// The natives by name

namespace {

using rt::Args;
using rt::Value;

Value num_or(const Value& v, std::int64_t fallback) {
    return v.is_number() ? v : Value::integer(fallback);
}

Value fn_dibread(Args a) {
    return handle_value(dib_read(a[0].str()));
}
Value fn_dibwrite(Args a) {
    return Value(dib_write(a[0].str(), value_handle<HGLOBAL>(a[1])));
}
Value fn_dibfrombitmap(Args a) {
    return handle_value(dib_from_bitmap(value_handle<HBITMAP>(a[0]), value_handle<HPALETTE>(a[1])));
}
Value fn_dibpalette(Args a) {
    return handle_value(dib_palette(value_handle<HGLOBAL>(a[0])));
}
Value fn_dibdraw(Args a) {
    auto r = dib_draw(value_handle<HDC>(a[0]), value_handle<HGLOBAL>(a[1]),
                      value_handle<HPALETTE>(a[2]), static_cast<int>(a[3].as_int()),
                      static_cast<int>(a[4].as_int()), static_cast<int>(a[5].as_int()),
                      static_cast<int>(a[6].as_int()), static_cast<DWORD>(a[7].as_int()));
    return r ? Value(*r) : Value();
}
Value fn_hasalpha(Args a) {
    return Value(has_alpha(value_handle<HBITMAP>(a[0]), value_handle<HPALETTE>(a[1])));
}
Value fn_createdibitmap(Args a) {
    // The addresses come from the image loader's own memory, as pointers.
    auto* header = static_cast<const BITMAPINFOHEADER*>(a[1].ptr());
    HBITMAP bm = CreateDIBitmap(value_handle<HDC>(a[0]), header, static_cast<DWORD>(a[2].as_int()),
                                a[3].ptr(), static_cast<const BITMAPINFO*>(a[4].ptr()),
                                static_cast<UINT>(num_or(a[5], DIB_RGB_COLORS).as_int()));
    ks_add_resource(bm, "BMP");
    return handle_value(bm);
}
Value fn_globalalloc(Args a) {
    const std::int64_t n = a[1].as_int();
    return handle_value(
        n < 0 ? nullptr : global_alloc(static_cast<UINT>(a[0].as_int()), static_cast<SIZE_T>(n)));
}
Value fn_globalfree(Args a) {
    return Value(global_free(value_handle<HGLOBAL>(a[0])));
}

const rt::FunctionRegistrar r1("DIBREAD", &fn_dibread);
const rt::FunctionRegistrar r2("DIBWRITE", &fn_dibwrite);
const rt::FunctionRegistrar r3("DIBFROMBITMAP", &fn_dibfrombitmap);
const rt::FunctionRegistrar r4("DIBPALETTE", &fn_dibpalette);
const rt::FunctionRegistrar r5("DIBDRAW", &fn_dibdraw);
const rt::FunctionRegistrar r6("HASALPHA", &fn_hasalpha);
const rt::FunctionRegistrar r7("CREATEDIBITMAP", &fn_createdibitmap);
const rt::FunctionRegistrar r8("GLOBALALLOC", &fn_globalalloc);
const rt::FunctionRegistrar r9("GLOBALFREE", &fn_globalfree);

} // namespace

} // namespace kestrel
