// The brush natives.
#include "source/winapi/brushes.h"

#include "runtime/frame.h"
#include "runtime/function.h"
#include "runtime/lib/functions.h"
#include "source/winapi/bitmaps.h"
#include "source/winapi/draw.h"
#include "source/winapi/gdi_scope.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"
#include "source/winapi/resources.h"

#include <win32/winuser.h>

#include <array>
#include <cstring>
#include <string>

namespace kestrel {

namespace {

using rt::Args;
using rt::Value;

// ---------------------------------------------------------------------------
// The built-in patterns: 8 x 8, four bits per pixel over the sixteen VGA
// colours, kept as complete BMP files so that they take the same road as a
// pattern read from disk.

// Rows top to bottom: W white, L light grey, D dark grey.
constexpr const char* kPatternRows[4][8] = {
    // BORLAND
    {"LLLLLLLL", "LWLWLWLW", "LLLLLLLL", "LWLWLWLW", "LLLLLLLL", "LWLWLWLW", "LLLLLLLL",
     "LWLWLWLW"},
    // BRICKS
    {"LDDDLDDD", "WWWWWWWL", "WLLLLLLD", "WLLLLLLD", "LDDDDDDD", "WWWLWWWW", "LLLDWLLL",
     "LLLDWLLL"},
    // TILED
    {"WWWWWWWL", "WLLLLLLD", "WLLLLLLD", "WLLLLLLD", "WLLLLLLD", "WLLLLLLD", "WLLLLLLD",
     "LDDDDDDD"},
    // TABS
    {"WLWLWLWL", "LWLWLWLW", "WLWLWLWL", "LWLWLWLW", "WLWLWLWL", "LWLWLWLW", "WLWLWLWL",
     "LWLWLWLW"},
};

// The standard VGA colours as blue, green, red.
constexpr BYTE kVga[16][3] = {
    {0, 0, 0},     {0, 0, 128},     {0, 128, 0},     {0, 128, 128},   {128, 0, 0}, {128, 0, 128},
    {128, 128, 0}, {192, 192, 192}, {128, 128, 128}, {0, 0, 255},     {0, 255, 0}, {0, 255, 255},
    {255, 0, 0},   {255, 0, 255},   {255, 255, 0},   {255, 255, 255},
};

constexpr std::size_t kImageBytes = 150;

BYTE vga_index(char c) {
    switch (c) {
    case 'W':
        return 15;
    case 'D':
        return 8;
    default:
        return 7; // light grey
    }
}

std::string pattern_image(const char* const (&rows)[8]) {
    std::string b(kImageBytes, '\0');
    auto put16 = [&](std::size_t at, WORD v) { std::memcpy(&b[at], &v, 2); };
    auto put32 = [&](std::size_t at, DWORD v) { std::memcpy(&b[at], &v, 4); };
    constexpr DWORD kBitsAt = 14 + 40 + 16 * 4;
    put16(0, 0x4d42); // "BM"
    put32(2, kImageBytes);
    put32(10, kBitsAt);
    put32(14, 40);
    put32(18, 8);
    put32(22, 8);
    put16(26, 1);
    put16(28, 4);
    put32(34, 8 * 4);
    put32(46, 16);
    for (int i = 0; i < 16; ++i)
        std::memcpy(&b[54 + 4 * i], kVga[i], 3);
    // Bottom-up rows of four bytes, two pixels a byte, high nibble first.
    for (int y = 0; y < 8; ++y) {
        const char* row = rows[7 - y];
        for (int x = 0; x < 8; x += 2) {
            const BYTE v = static_cast<BYTE>(vga_index(row[x]) << 4 | vga_index(row[x + 1]));
            b[kBitsAt + 4 * y + x / 2] = static_cast<char>(v);
        }
    }
    return b;
}

const std::array<std::string, 4>& pattern_images() {
    static const std::array<std::string, 4> images = {
        pattern_image(kPatternRows[0]), pattern_image(kPatternRows[1]),
        pattern_image(kPatternRows[2]), pattern_image(kPatternRows[3])};
    return images;
}

// ---------------------------------------------------------------------------
// The bodies, without frames of their own: called by name they run in the
// frame the call made; the C++ entry points below push the same one, so the
// resource list names the same callers either way.

HBRUSH solid_brush(COLORREF color) {
    HBRUSH b = CreateSolidBrush(color);
    ks_add_resource(b, "BRUSH");
    return b;
}

HBRUSH hatch_brush(int style, COLORREF color) {
    HBRUSH b = CreateHatchBrush(style, color);
    ks_add_resource(b, "BRUSH");
    return b;
}

HBRUSH pattern_brush(HBITMAP bitmap) {
    HBRUSH b = CreatePatternBrush(bitmap);
    ks_add_resource(b, "BRUSH");
    return b;
}

HBITMAP builtin_pattern(int index) {
    const std::string_view image = ks_brush_image(index);
    return image.empty() ? nullptr : create_mem_bitmap(nullptr, image);
}

HBRUSH gradient_pattern(int top, int left, int width, int height, const Value& gradient,
                        const Value& vertical) {
    HWND desktop = GetDesktopWindow();
    HDC screen = GetDC(desktop);
    if (!screen)
        return nullptr;
    HBRUSH brush = nullptr;
    {
        Owned<HBITMAP> bitmap(CreateCompatibleBitmap(screen, width, height));
        MemDC mem(screen, bitmap.get());
        if (bitmap.get() && mem) {
            // The fill's bottom and right are the height and width: the
            // extra line it reaches lies outside the bitmap.
            rt::call_function("GRADIENTFILL", {handle_value(mem.get()), Value(top), Value(left),
                                               Value(height), Value(width), gradient, vertical});
            brush = pattern_brush(bitmap.get());
        }
    }
    ReleaseDC(desktop, screen);
    return brush;
}

HBITMAP resized(HBITMAP bitmap, const Value& width, const Value& height, const Value& mode) {
    const int w0 = bmp_width(bitmap), h0 = bmp_height(bitmap);
    if (w0 <= 0 || h0 <= 0)
        return nullptr;
    int m = 1;
    if (rt::empty(width) && rt::empty(height))
        m = 0;
    else if (!mode.is_nil())
        m = int_arg(mode);
    if (m == 0)
        return resize_img(bitmap, Value(w0), Value(h0));
    if (m == 1)
        return resize_img(bitmap, width, height);
    const double nw = width.as_double(), nh = height.as_double();
    const double rw = nw / w0, rh = nh / h0;
    if ((m == 3 && rw < rh) || (m == 2 && rw > rh))
        return resize_img(bitmap, Value(nw), Value(h0 * rw));
    return resize_img(bitmap, Value(w0 * rh), Value(nh));
}

// ---------------------------------------------------------------------------
// The natives by name

Value CREATESOLIDBRUSH(Args a) {
    return handle_value(solid_brush(static_cast<COLORREF>(a[0].as_int())));
}
Value CREATEHATCHBRUSH(Args a) {
    return handle_value(hatch_brush(int_arg(a[0]), static_cast<COLORREF>(a[1].as_int())));
}
Value CREATEPATTERNBRUSH(Args a) {
    return handle_value(pattern_brush(value_handle<HBITMAP>(a[0])));
}
Value KSBRUSHES(Args a) {
    return handle_value(builtin_pattern(a[0].is_number() ? int_arg(a[0]) : 0));
}
Value SETBRUSHORGEX(Args a) {
    return SetBrushOrgEx(value_handle<HDC>(a[0]), int_arg(a[1]), int_arg(a[2]), nullptr) != FALSE;
}
Value GETSTOCKOBJECT(Args a) {
    return handle_value(GetStockObject(int_arg(a[0])));
}
// The DC argument is not used: the pattern is made on the screen's terms.
Value GRADIENTBRUSH(Args a) {
    return handle_value(
        gradient_pattern(int_arg(a[1]), int_arg(a[2]), int_arg(a[3]), int_arg(a[4]), a[5], a[6]));
}
Value RESIZEBITMAP(Args a) {
    return handle_value(resized(value_handle<HBITMAP>(a[0]), a[1], a[2], a[3]));
}

const rt::FunctionRegistrar r1("CREATESOLIDBRUSH", &CREATESOLIDBRUSH);
const rt::FunctionRegistrar r2("CREATEHATCHBRUSH", &CREATEHATCHBRUSH);
const rt::FunctionRegistrar r3("CREATEPATTERNBRUSH", &CREATEPATTERNBRUSH);
const rt::FunctionRegistrar r4("KSBRUSHES", &KSBRUSHES);
const rt::FunctionRegistrar r5("SETBRUSHORGEX", &SETBRUSHORGEX);
const rt::FunctionRegistrar r6("GETSTOCKOBJECT", &GETSTOCKOBJECT);
const rt::FunctionRegistrar r7("GRADIENTBRUSH", &GRADIENTBRUSH);
const rt::FunctionRegistrar r8("RESIZEBITMAP", &RESIZEBITMAP);

} // namespace

std::string_view ks_brush_image(int index) {
    if (index < 1 || index > 4)
        return {};
    return pattern_images()[static_cast<std::size_t>(index - 1)];
}

HBRUSH create_solid_brush(COLORREF color) {
    KESTREL_FRAME("CREATESOLIDBRUSH");
    return solid_brush(color);
}

HBRUSH create_hatch_brush(int style, COLORREF color) {
    KESTREL_FRAME("CREATEHATCHBRUSH");
    return hatch_brush(style, color);
}

HBRUSH create_pattern_brush(HBITMAP bitmap) {
    KESTREL_FRAME("CREATEPATTERNBRUSH");
    return pattern_brush(bitmap);
}

HBITMAP ks_brushes(int index) {
    KESTREL_FRAME("KSBRUSHES");
    return builtin_pattern(index);
}

HBRUSH gradient_brush(int top, int left, int width, int height, const rt::Value& gradient,
                      const rt::Value& vertical) {
    KESTREL_FRAME("GRADIENTBRUSH");
    return gradient_pattern(top, left, width, height, gradient, vertical);
}

HBITMAP resize_bitmap(HBITMAP bitmap, const rt::Value& width, const rt::Value& height,
                      const rt::Value& mode) {
    KESTREL_FRAME("RESIZEBITMAP");
    return resized(bitmap, width, height, mode);
}

} // namespace kestrel
