// A memory DC over a 32-bit top-down DIB section whose pixels the tests
// read directly, plus small builders of BMP files and bitmaps.
#pragma once

#include "support/temp_folder.h"

#include <win32/windows.h>
#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrel::testing {

// Owns the DC, the bitmap and the bitmap's pixel memory together, hence no copies: two owners
// would release the same handles.
class Canvas {
public:
    Canvas(int w, int h, COLORREF fill = RGB(255, 255, 255)) : w_(w), h_(h) {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        // A negative height makes the DIB top-down, so row 0 in memory is the top row and at()
        // needs no flip.
        bmi.bmiHeader.biHeight = -h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void* p = nullptr;
        bm_ = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits_ = static_cast<std::uint32_t*>(p);
        dc_ = CreateCompatibleDC(nullptr);
        old_ = SelectObject(dc_, bm_);
        clear(fill);
    }
    ~Canvas() {
        // A bitmap cannot be deleted while selected into a DC, so the original object goes back
        // first.
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bm_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    int width() const { return w_; }
    int height() const { return h_; }
    void clear(COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        RECT r{0, 0, w_, h_};
        FillRect(dc_, &r, b);
        DeleteObject(b);
    }
    // The pixel as a COLORREF.
    COLORREF at(int x, int y) const {
        // GDI may batch drawing calls; flushing makes them reach the memory before it is read
        // directly.
        GdiFlush();
        // 32-bit rows need no padding, so the stride is w_ pixels: on a canvas 16 wide, (3, 2) is
        // index 35. The caller must stay within the canvas.
        const std::uint32_t v = bits_[static_cast<std::size_t>(y) * w_ + x];
        // The DIB holds 0x00RRGGBB and a COLORREF 0x00BBGGRR, so red 0x00FF0000 comes out as
        // 0x000000FF.
        return RGB((v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
    }

private:
    int w_, h_;
    HBITMAP bm_ = nullptr;
    std::uint32_t* bits_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// A colour device bitmap of w x h whose pixels come from `color(x, y)`.
template <class F>
HBITMAP make_bitmap(int w, int h, F color) {
    HDC screen = GetDC(nullptr);
    // Made from the screen DC, since a fresh memory DC holds a monochrome bitmap and a bitmap
    // compatible with it would lose the colours.
    HBITMAP bm = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            SetPixel(dc, x, y, color(x, y));
    SelectObject(dc, old);
    DeleteDC(dc);
    return bm;
}

// The bitmap must not be selected into another DC at the time of the call.
inline COLORREF pixel_of(HBITMAP bm, int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    const COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

// A BMP file image: BITMAPINFOHEADER, a colour table, rows as given.
inline std::vector<BYTE> bmp_file(int w, int h, int bpp, const std::vector<RGBQUAD>& table,
                                  const std::vector<BYTE>& rows, DWORD compression = BI_RGB) {
    BITMAPINFOHEADER ih{};
    ih.biSize = sizeof ih;
    ih.biWidth = w;
    // A positive height means the rows are taken bottom row first.
    ih.biHeight = h;
    ih.biPlanes = 1;
    ih.biBitCount = static_cast<WORD>(bpp);
    ih.biCompression = compression;
    ih.biSizeImage = static_cast<DWORD>(rows.size());
    ih.biClrUsed = static_cast<DWORD>(table.size());
    // File header, info header and table: 14 + 40 + 4 * 256 = 1078 with a full 8-bit table, 54
    // without one.
    const DWORD off = static_cast<DWORD>(14 + sizeof ih + 4 * table.size());
    std::vector<BYTE> f(off + rows.size());
    const DWORD size = static_cast<DWORD>(f.size());
    f[0] = 'B';
    f[1] = 'M';
    // Copied bytewise because the size at 2 and the pixel offset at 10 are not aligned for a
    // DWORD. The reserved bytes between them stay zero.
    std::memcpy(&f[2], &size, 4);
    std::memcpy(&f[10], &off, 4);
    std::memcpy(&f[14], &ih, sizeof ih);
    if (!table.empty())
        std::memcpy(&f[14 + sizeof ih], table.data(), 4 * table.size());
    if (!rows.empty())
        std::memcpy(&f[off], rows.data(), rows.size());
    return f;
}

// A file of this run's own temporary folder, by name; the folder goes when
// the run ends.
inline std::filesystem::path temp_path(const std::string& name) {
    // Made on the first call and shared by later ones, so the same name gives the same file again
    // and a test overwrites what it wrote before.
    static const struct Folder {
        std::filesystem::path path = test::make_temp_folder("kestrel-fwbitmaps");
        ~Folder() {
            // The error_code form reports failure without throwing, which a destructor must not
            // do.
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } folder;
    return folder.path / name;
}

// An empty vector still creates the file, with length zero.
inline void write_bytes(const std::filesystem::path& p, const std::vector<BYTE>& b) {
    FILE* f = std::fopen(p.c_str(), "wb");
    if (!b.empty())
        std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

} // namespace kestrel::testing
