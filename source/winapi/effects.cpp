// Bitmap effects: each makes a new bitmap from an old one (the source is
// left alone) with direct pixel access on DIB sections, and the captures
// of what lies on screen behind a control.
#include "source/winapi/draw.h"

#include "runtime/function.h"
#include "source/winapi/gdi_scope.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"
#include "source/winapi/resources.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace kestrel {

namespace {

// Makes new bitmaps by computing on pixel rows in memory or by copying areas of a window. The
// pixel effects read the source into a byte buffer with read_rows, create a DIB section of the
// target size and write into its bits directly. Both sides are bottom-up with the same row
// padding, so offsets computed for one fit the other. The captures blit through a memory DC
// instead. A finished bitmap or brush is entered in the resource list and its handle goes to the
// caller, while temporary objects are released before the return.
BITMAPINFO dib_info(int w, int h, int bpp) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = h; // bottom-up
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = static_cast<WORD>(bpp);
    bmi.bmiHeader.biCompression = BI_RGB;
    return bmi;
}

// Rows are rounded up to whole 32-bit units. Five pixels at 24 bits are 120 bits, which gives (120
// + 31) / 32 = 4 units, or 16 bytes, of which 15 hold pixels.
std::size_t row_bytes(int w, int bpp) {
    return ((static_cast<std::size_t>(w) * bpp + 31) / 32) * 4;
}

// The bitmap's rows at `bpp` bits (24 or 32), bottom-up, padded to 4 bytes.
bool read_rows(HBITMAP bitmap, int w, int h, int bpp, std::vector<BYTE>& out) {
    out.assign(row_bytes(w, bpp) * h, 0);
    BITMAPINFO bmi = dib_info(w, h, bpp);
    ScreenOr screen(nullptr);
    // GetDIBits answers the number of rows it copied, so a partial read counts as failure.
    return screen.get() && GetDIBits(screen.get(), bitmap, 0, static_cast<UINT>(h), out.data(),
                                     &bmi, DIB_RGB_COLORS) == h;
}

// A new DIB section and its bits.
HBITMAP new_section(int w, int h, int bpp, BYTE*& bits) {
    BITMAPINFO bmi = dib_info(w, h, bpp);
    void* p = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
    // The bits belong to the bitmap: they must not be freed separately, and the pointer is dead
    // once the bitmap is deleted.
    bits = static_cast<BYTE*>(p);
    if (bm && !bits) {
        DeleteObject(bm);
        return nullptr;
    }
    return bm;
}

// Hands the bitmap back so that an effect can record and return it in one expression. kind is the
// label it is listed under.
HBITMAP recorded(HBITMAP bm, const char* kind) {
    ks_add_resource(bm, kind);
    return bm;
}

// Target size and scale percentages of a resize. The percentages are
// one more than exact so that every source index stays inside the image.
struct ResizePlan {
    int width = 0, height = 0;
    double px = 0, py = 0;
};

bool plan_resize(int w, int h, const rt::Value& vw, const rt::Value& vh, ResizePlan& p) {
    const double nw = vw.as_double(), nh = vh.as_double();
    // An empty source would lead to a division by zero below, and negative sizes have no meaning
    // here.
    if (w <= 0 || h <= 0 || nw < 0 || nh < 0)
        return false;
    if (vh.is_nil()) {
        // A width alone is a percentage of both sides.
        p.px = p.py = nw;
        // For a 200 by 80 image, a width of 50 without a height gives 100 by 40 at 50 percent.
        p.width = static_cast<int>(std::trunc(nw * w * 0.01));
        p.height = static_cast<int>(std::trunc(nw * h * 0.01));
    } else {
        // A side given as 0 follows the other, keeping the aspect ratio.
        p.width = static_cast<int>(nw != 0 ? nw : std::trunc(nh * w / h));
        // For a 200 by 80 image, width 100 and height 0 give trunc(100 * 80 / 200) = 40. The
        // percentages become trunc(50 + 1) = 51, and the last column 99 then reads source column
        // 9900 / 51 = 194, inside the 200.
        p.height = static_cast<int>(nh != 0 ? nh : std::trunc(nw * h / w));
        p.px = std::trunc(static_cast<double>(p.width) / w * 100 + 1);
        p.py = std::trunc(static_cast<double>(p.height) / h * 100 + 1);
    }
    // Truncation can bring a side down to 0, as with 1 percent of 50 pixels, and such a plan is
    // refused before any bitmap is made.
    return p.width > 0 && p.height > 0 && p.px > 0 && p.py > 0;
}

} // namespace

// Scales by picking the nearest lower source pixel without averaging. The plan is settled before
// the pixels are read, so a refused size costs no copy.
HBITMAP resize_img(HBITMAP bitmap, const rt::Value& width, const rt::Value& height) {
    int w, h;
    ResizePlan plan;
    std::vector<BYTE> src;
    if (!bitmap_size(bitmap, w, h) || !plan_resize(w, h, width, height, plan) ||
        !read_rows(bitmap, w, h, 32, src))
        return nullptr;
    BYTE* bits = nullptr;
    HBITMAP out = new_section(plan.width, plan.height, 32, bits);
    if (!out)
        return nullptr;
    // At 32 bits a row has no padding, so a pixel can be addressed as row * width + column in
    // whole 32-bit values.
    const auto* s = reinterpret_cast<const std::uint32_t*>(src.data());
    auto* d = reinterpret_cast<std::uint32_t*>(bits);
    for (int r = 0; r < plan.height; ++r) {
        // Dividing by the percentage maps a target row back to a source row, and the minimum keeps
        // the index on the last row at most. Columns work the same way.
        const int sr = std::min(h - 1, static_cast<int>(r * 100 / plan.py));
        for (int c = 0; c < plan.width; ++c) {
            const int sc = std::min(w - 1, static_cast<int>(std::trunc(c * 100.0 / plan.px)));
            d[static_cast<std::size_t>(r) * plan.width + c] =
                s[static_cast<std::size_t>(sr) * w + sc];
        }
    }
    return recorded(out, "BMP -> ResizeImg");
}

HBITMAP bright_img(HDC, HBITMAP bitmap, int level) {
    int w, h;
    std::vector<BYTE> src;
    if (!bitmap_size(bitmap, w, h) || !read_rows(bitmap, w, h, 32, src))
        return nullptr;
    BYTE* bits = nullptr;
    HBITMAP out = new_section(w, h, 32, bits);
    if (!out)
        return nullptr;
    for (std::size_t i = 0; i < src.size(); i += 4) {
        // Only the three colour bytes are shifted; the fourth is set to 0. A negative level
        // darkens. The clamp keeps a sum from wrapping: 200 + 80 gives 255 and 30 - 50 gives 0.
        for (int c = 0; c < 3; ++c)
            bits[i + c] = static_cast<BYTE>(std::clamp(src[i + c] + level, 0, 255));
        bits[i + 3] = 0;
    }
    return recorded(out, "BMP -> BrightImg");
}

namespace {

// One pass of the box blur over `lines` lines of `count` pixels; `at`
// gives the byte offset of pixel i of line l.
template <class At>
void blur_pass(const BYTE* src, BYTE* dst, int lines, int count, int radius, At at) {
    for (int l = 0; l < lines; ++l) {
        int sum[3] = {0, 0, 0};
        int n = 0;
        // The window first covers pixels 0..radius.
        for (int i = 0; i <= std::min(radius, count - 1); ++i, ++n)
            for (int c = 0; c < 3; ++c)
                sum[c] += src[at(l, i) + c];
        for (int i = 0; i < count; ++i) {
            // n is at least 1 here, because the window always contains pixel i itself.
            for (int c = 0; c < 3; ++c)
                dst[at(l, i) + c] = static_cast<BYTE>(sum[c] / n);
            const int enter = i + radius + 1, leave = i - radius;
            if (enter < count) {
                for (int c = 0; c < 3; ++c)
                    sum[c] += src[at(l, enter) + c];
                ++n;
            }
            // The leaving pixel is read again from src, so src and dst must be different buffers;
            // otherwise an already averaged value would be subtracted from a sum of originals.
            if (leave >= 0) {
                for (int c = 0; c < 3; ++c)
                    sum[c] -= src[at(l, leave) + c];
                --n;
            }
        }
    }
}

} // namespace

// Blurs along the rows into a middle buffer and then along the columns into the new bitmap, which
// together average a square of 2 * radius + 1 pixels a side. Radius 0 or less and depths other
// than 24 or 32 bits give null.
HBITMAP blur(HBITMAP bitmap, int radius) {
    BITMAP bm{};
    if (radius <= 0 || !bitmap || !GetObjectA(bitmap, sizeof bm, &bm))
        return nullptr;
    const int bpp = bm.bmPlanes * bm.bmBitsPixel;
    if (bpp != 24 && bpp != 32)
        return nullptr;
    const int w = bm.bmWidth, h = bm.bmHeight;
    std::vector<BYTE> src;
    if (!read_rows(bitmap, w, h, bpp, src))
        return nullptr;
    BYTE* bits = nullptr;
    HBITMAP out = new_section(w, h, bpp, bits);
    if (!out)
        return nullptr;
    const std::size_t stride = row_bytes(w, bpp);
    const std::size_t px = static_cast<std::size_t>(bpp / 8);
    std::vector<BYTE> mid(src.size(), 0);
    // In this pass a line is a row, with pixels px bytes apart. In the second pass a line is a
    // column, so the stride separates its pixels.
    blur_pass(src.data(), mid.data(), h, w, radius,
              [&](int l, int i) { return l * stride + i * px; });
    // blur_pass writes just three bytes a pixel, so row padding and the fourth byte of 32-bit
    // pixels get their zeros here.
    std::memset(bits, 0, src.size());
    blur_pass(mid.data(), bits, w, h, radius, [&](int l, int i) { return i * stride + l * px; });
    return recorded(out, "BMP -> Blur");
}

namespace {

// A bitmap compatible with `dc` holding w x h of it from (x, y).
HBITMAP copy_area(HDC dc, int x, int y, int w, int h) {
    if (!dc || w <= 0 || h <= 0)
        return nullptr;
    // Held as a plain handle because the caller receives it; the failure branch therefore has to
    // delete it by hand.
    HBITMAP bm = CreateCompatibleBitmap(dc, w, h);
    MemDC mem(dc, bm);
    if (!bm || !mem) {
        if (bm)
            DeleteObject(bm);
        return nullptr;
    }
    BitBlt(mem.get(), 0, 0, w, h, dc, x, y, SRCCOPY);
    return bm;
}

// Takes top before left, while copy_area wants x before y, hence the swap in the call. The
// coordinates are relative to the window's client area.
HBITMAP copy_window_area(HWND wnd, int top, int left, int width, int height) {
    HDC dc = GetDC(wnd);
    if (!dc)
        return nullptr;
    HBITMAP bm = copy_area(dc, left, top, width, height);
    ReleaseDC(wnd, dc);
    return bm;
}

} // namespace

// The window only supplies the size; the pixels come from the given DC, so that DC must already
// hold the picture wanted.
HBITMAP make_bk_bmp(HWND wnd, HDC dc) {
    RECT r;
    if (!GetClientRect(wnd, &r))
        return nullptr;
    return recorded(copy_area(dc, r.left, r.top, r.right - r.left, r.bottom - r.top),
                    "BMP -> MakeBkBmp");
}

HBITMAP make_bk_bmp_ex(HWND wnd, int top, int left, int width, int height) {
    return recorded(copy_window_area(wnd, top, left, width, height), "BMP -> MakeBkBmpEx");
}

HBRUSH make_bk_brush(HWND wnd, int top, int left, int width, int height) {
    Owned<HBITMAP> bm(copy_window_area(wnd, top, left, width, height));
    if (!bm.get())
        return nullptr;
    // The brush keeps its own copy of the pattern, so the captured bitmap can go when this
    // function ends.
    HBRUSH brush = CreatePatternBrush(bm.get());
    ks_add_resource(brush, "BRUSH -> MakeBkBrush");
    return brush;
}

// Has the parent paint its client area into a memory bitmap and cuts out the control's rectangle,
// instead of reading the screen as the other window captures do.
HBITMAP parent_capture(HWND wnd, HDC dc) {
    HWND parent = GetParent(wnd);
    RECT pr, wr;
    if (!dc || !parent || !GetClientRect(parent, &pr) || !GetWindowRect(wnd, &wr))
        return nullptr;
    // Brings the control's screen rectangle into the parent's client coordinates. PW_CLIENTONLY
    // puts the client origin at (0, 0) of the bitmap, so the same numbers serve as the cut-out
    // position.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&wr), 2);
    const int pw = pr.right - pr.left, ph = pr.bottom - pr.top;
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;
    if (pw <= 0 || ph <= 0 || w <= 0 || h <= 0)
        return nullptr;
    Owned<HBITMAP> whole(CreateCompatibleBitmap(dc, pw, ph));
    MemDC mem(dc, whole.get());
    if (!whole.get() || !mem)
        return nullptr;
    PrintWindow(parent, mem.get(), PW_CLIENTONLY);
    return recorded(copy_area(mem.get(), wr.left, wr.top, w, h), "BMP -> ParentCapture");
}

// ---------------------------------------------------------------------------
// The natives by name

namespace {

using rt::Args;
using rt::Value;

Value fn_resizeimg(Args a) {
    return handle_value(resize_img(value_handle<HBITMAP>(a[0]), a[1], a[2]));
}
Value fn_brightimg(Args a) {
    return handle_value(
        bright_img(value_handle<HDC>(a[0]), value_handle<HBITMAP>(a[1]), int_arg(a[2])));
}
Value fn_blur(Args a) {
    return handle_value(blur(value_handle<HBITMAP>(a[0]), int_arg(a[1])));
}
Value fn_makebkbmp(Args a) {
    return handle_value(make_bk_bmp(value_handle<HWND>(a[0]), value_handle<HDC>(a[1])));
}
Value fn_makebkbmpex(Args a) {
    return handle_value(make_bk_bmp_ex(value_handle<HWND>(a[0]), int_arg(a[1]), int_arg(a[2]),
                                       int_arg(a[3]), int_arg(a[4])));
}
Value fn_makebkbrush(Args a) {
    return handle_value(make_bk_brush(value_handle<HWND>(a[0]), int_arg(a[1]), int_arg(a[2]),
                                      int_arg(a[3]), int_arg(a[4])));
}
Value fn_parentcapture(Args a) {
    return handle_value(parent_capture(value_handle<HWND>(a[0]), value_handle<HDC>(a[1])));
}

// As static objects these register the effects before main runs, so no call to set them up is
// needed.
const rt::FunctionRegistrar r1("RESIZEIMG", &fn_resizeimg);
const rt::FunctionRegistrar r2("BRIGHTIMG", &fn_brightimg);
const rt::FunctionRegistrar r3("BLUR", &fn_blur);
const rt::FunctionRegistrar r4("MAKEBKBMP", &fn_makebkbmp);
const rt::FunctionRegistrar r5("MAKEBKBMPEX", &fn_makebkbmpex);
const rt::FunctionRegistrar r6("MAKEBKBRUSH", &fn_makebkbrush);
const rt::FunctionRegistrar r7("PARENTCAPTURE", &fn_parentcapture);

} // namespace

} // namespace kestrel
