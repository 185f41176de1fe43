// Loaders over a module's resources: bitmaps, strings, accelerator tables
// and LoadImage (which also reads .bmp, .ico and .cur files).
#include "platform/user/services/res_data.h"
#include "platform/user/services/services.h"

#include "platform/gdi/dib.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/thread.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace kestrel::user::services {

// Copies the surface's pixels into a new screen-compatible bitmap in three steps: a packed pixel
// buffer, a header describing it, then SetDIBits. The surface is only read and may be released
// afterwards. The caller owns the returned bitmap and gets null if creating or filling it fails.
HBITMAP bitmap_from_surface(const gdi::Surface& s) {
    int w = s.width(), h = s.height();
    HDC screen = GetDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(screen, w, h);
    if (bm) {
        // Both factors are widened before the multiplication so that a large picture can't
        // overflow int. Rows are packed without gaps: at 32 bits a pixel, each row already ends on
        // the DWORD boundary a DIB needs. For w = 3, row 2 starts at element 6.
        std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        for (int y = 0; y < h; ++y)
            std::copy_n(s.row32(y), w, px.begin() + static_cast<std::ptrdiff_t>(y) * w);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h; // top-down, as surfaces are
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        // SetDIBits answers the number of scan lines it set, so anything other than h is a
        // failure, and the partly filled bitmap is deleted rather than handed out.
        if (SetDIBits(screen, bm, 0, static_cast<UINT>(h), px.data(), &bi, DIB_RGB_COLORS) != h) {
            DeleteObject(bm);
            bm = nullptr;
        }
    }
    ReleaseDC(nullptr, screen);
    return bm;
}

namespace {

// An RT_BITMAP resource is a packed DIB (no file header); the one DIB
// reader checks it against its size before anything draws it.
template <class C>
HBITMAP load_bitmap(const char* api, HINSTANCE inst, const C* name) {
    if (!kernel::gui_thread_check(api))
        return nullptr;
    if (!inst) { // the system's OBM_ bitmaps are not provided
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // Type 2 is RT_BITMAP. When the span is empty, resource_data has already set the last error,
    // so it is passed on untouched.
    std::span<const BYTE> dib = resource_data(inst, name, 2);
    if (dib.empty())
        return nullptr;
    // The span points into the module's resource, and its size goes along as the bound for
    // decoding. The decoded surface lives only until the bitmap has been made from it.
    std::shared_ptr<gdi::Surface> s = gdi::decode_packed_dib(dib.data(), dib.size());
    if (!s) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return bitmap_from_surface(*s);
}

// String `id` lives in block id / 16 + 1 as the (id % 16)-th of sixteen
// counted UTF-16 strings. Answers false when the block or string is
// missing or would run past the block.
bool find_string(HINSTANCE inst, UINT id, std::u16string_view& out) {
    // Blocks are numbered from 1, hence the added one. String 100 is in block 100 / 16 + 1 = 7, at
    // position 100 % 16 = 4, so the loop below steps over four strings before it answers.
    auto block = reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>((id >> 4) + 1));
    std::span<const BYTE> b = resource_data(inst, block, 6);
    std::size_t at = 0;
    for (UINT i = 0;; ++i) {
        // The first test keeps the unsigned subtraction in the second from wrapping round. An
        // empty span, which is what a missing block gives, ends here on the first pass.
        if (at > b.size() || b.size() - at < 2)
            return false;
        std::size_t len = b[at] | (b[at + 1] << 8u);
        at += 2;
        // The length counts UTF-16 units, not bytes, so the remaining bytes are halved instead of
        // doubling len. This holds for skipped strings too, which keeps `at` inside the block when
        // it is advanced.
        if ((b.size() - at) / 2 < len)
            return false;
        if (i == (id & 15)) {
            // An empty slot is stored as a zero count, so an empty string and a missing one look
            // the same to callers.
            if (len == 0)
                return false;
            // Resource data are DWORD aligned and every string is WORD
            // counted, so the characters are WORD aligned in memory.
            out = {reinterpret_cast<const char16_t*>(b.data() + at), len};
            return true;
        }
        at += 2 * len;
    }
}

// An empty result stands for a file that can't be opened, one with no bytes, or one larger than
// `limit`; a file of exactly `limit` bytes is still accepted.
std::vector<BYTE> read_whole_file(const std::string& native, std::size_t limit) {
    std::ifstream in(native, std::ios::binary);
    if (!in)
        return {};
    std::vector<BYTE> bytes;
    char buf[65536];
    // The last read usually comes up short and puts the stream in a failed state, so the loop
    // tests gcount() and not the stream; otherwise the tail of the file would be lost.
    while (in.read(buf, sizeof buf), in.gcount() > 0) {
        bytes.insert(bytes.end(), buf, buf + in.gcount());
        // Checked after each 64 KiB chunk, so an oversized file is given up early and never held
        // whole in memory.
        if (bytes.size() > limit)
            return {};
    }
    return bytes;
}

// A file named to LoadImage, read whole (at most 64 MiB).
std::vector<BYTE> image_file(const std::string& utf8) {
    kernel::ResolvedPath r = kernel::resolve_path(utf8);
    if (r.error || !r.exists)
        return {};
    return read_whole_file(r.native, std::size_t{64} << 20);
}

// Checks the thread and type, settles the wanted size, then branches: a file is read and decoded
// here, a bitmap resource goes to load_bitmap, and icons and cursors go to the icon loaders or,
// without a module, to the system's own.
template <class C>
HANDLE load_image(const char* api, HINSTANCE inst, const C* name, UINT type, int cx, int cy,
                  UINT flags) {
    if (!kernel::gui_thread_check(api))
        return nullptr;
    if (type > IMAGE_CURSOR) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool cursor = type == IMAGE_CURSOR;
    if (!(flags & LR_DEFAULTSIZE) && type != IMAGE_BITMAP) {
        // cx/cy 0 without LR_DEFAULTSIZE mean the image's own size; the
        // reader picks the nearest, so ask for the largest one.
        if (cx == 0)
            cx = 256;
        if (cy == 0)
            cy = 256;
    }
    if (flags & LR_LOADFROMFILE) {
        // A file needs a real string. An ordinal, or null, which also counts as one, must be
        // refused before the conversion below reads through the pointer.
        if (IS_INTRESOURCE(name)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        std::string path;
        if constexpr (sizeof(C) == 1)
            path = kernel::ansi_to_utf8(name);
        else
            path = kernel::utf16_to_utf8(name);
        std::vector<BYTE> bytes = image_file(path);
        // Every reason for an empty result, the size limit included, is reported as a file not
        // found.
        if (bytes.empty()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        if (type != IMAGE_BITMAP)
            return icon_from_file_bytes(bytes, cursor, cx, cy);
        std::shared_ptr<gdi::Surface> s = gdi::decode_bmp(bytes.data(), bytes.size());
        if (!s) {
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
        return bitmap_from_surface(*s);
    }
    if (type == IMAGE_BITMAP)
        return load_bitmap(api, inst, name);
    // Without a module the name means one of the system's icons or cursors. Both arms of each
    // choice are compiled for either character type, which is why the casts are needed even where
    // they change nothing.
    if (!inst) {
        if (type == IMAGE_ICON)
            return sizeof(C) == 1 ? LoadIconA(nullptr, reinterpret_cast<LPCSTR>(name))
                                  : LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(name));
        return sizeof(C) == 1 ? LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(name))
                              : LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(name));
    }
    return icon_from_resource(inst, name, cursor, cx, cy);
}

// RT_ACCELERATOR: 8-byte entries (flags, key, command, padding); 0x80 in
// the flags marks the last one.
template <class C>
HACCEL load_accelerators(HINSTANCE inst, const C* name) {
    // Type 9 is RT_ACCELERATOR.
    std::span<const BYTE> b = resource_data(inst, name, 9);
    if (b.empty())
        return nullptr;
    std::vector<ACCEL> table;
    // Only whole entries are read, so a tail shorter than 8 bytes is ignored. A table without an
    // end mark simply ends with the data.
    for (std::size_t at = 0; at + 8 <= b.size(); at += 8) {
        WORD flags = static_cast<WORD>(b[at] | (b[at + 1] << 8));
        ACCEL a{};
        // The end mark belongs to the file format and is masked off: flags 0x91 give fVirt 0x11
        // and also stop the loop.
        a.fVirt = static_cast<BYTE>(flags & 0x7F);
        a.key = static_cast<WORD>(b[at + 2] | (b[at + 3] << 8));
        a.cmd = static_cast<WORD>(b[at + 4] | (b[at + 5] << 8));
        table.push_back(a);
        if (flags & 0x80)
            break;
    }
    // Reached when the resource is present but holds less than one entry.
    if (table.empty()) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return CreateAcceleratorTableW(table.data(), static_cast<int>(table.size()));
}

} // namespace
} // namespace kestrel::user::services

using namespace kestrel::user::services;
namespace kernel = kestrel::kernel;

HBITMAP WINAPI LoadBitmapA(HINSTANCE inst, LPCSTR name) {
    return load_bitmap("LoadBitmapA", inst, name);
}

HBITMAP WINAPI LoadBitmapW(HINSTANCE inst, LPCWSTR name) {
    return load_bitmap("LoadBitmapW", inst, name);
}

int WINAPI LoadStringW(HINSTANCE inst, UINT id, LPWSTR buf, int max) {
    if (!buf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string_view s;
    if (!find_string(inst, id, s)) {
        // With max 0 the buffer is room for a pointer, so nothing is written there when the string
        // is missing.
        if (max > 0)
            buf[0] = 0;
        return 0;
    }
    // The string is counted, not null-terminated, so the caller must use the returned length. The
    // pointer is good only while the module's resources are.
    if (max == 0) { // the caller wants the read-only string itself
        *reinterpret_cast<const char16_t**>(buf) = s.data();
        return static_cast<int>(s.size());
    }
    if (max < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // One place is kept for the terminator. With max 5 and a string of 9, four characters are
    // copied, buf[4] is 0 and the answer is 4; with max 1 only the terminator is written.
    std::size_t n = std::min(s.size(), static_cast<std::size_t>(max - 1));
    std::copy_n(s.data(), n, buf);
    buf[n] = 0;
    return static_cast<int>(n);
}

int WINAPI LoadStringA(HINSTANCE inst, UINT id, LPSTR buf, int max) {
    // There is no read-only pointer form here, so max 0 is refused as well. Past this test at
    // least one byte can be written, which the missing-string path relies on.
    if (!buf || max <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string_view s;
    if (!find_string(inst, id, s)) {
        buf[0] = 0;
        return 0;
    }
    // The limit applies after conversion, since max counts ANSI bytes and not UTF-16 units.
    std::string a = kernel::utf16_to_ansi(s);
    std::size_t n = std::min(a.size(), static_cast<std::size_t>(max - 1));
    std::copy_n(a.data(), n, buf);
    buf[n] = 0;
    return static_cast<int>(n);
}

HACCEL WINAPI LoadAcceleratorsA(HINSTANCE inst, LPCSTR name) {
    return load_accelerators(inst, name);
}

HACCEL WINAPI LoadAcceleratorsW(HINSTANCE inst, LPCWSTR name) {
    return load_accelerators(inst, name);
}

HANDLE WINAPI LoadImageA(HINSTANCE inst, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
    return load_image("LoadImageA", inst, name, type, cx, cy, flags);
}

HANDLE WINAPI LoadImageW(HINSTANCE inst, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
    return load_image("LoadImageW", inst, name, type, cx, cy, flags);
}
