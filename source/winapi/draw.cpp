// Bitmap drawing, boxes, the disabled emboss, see-through backgrounds and
// the theme helpers.
#include "source/winapi/draw.h"

#include "runtime/function.h"
#include "source/winapi/gdi_scope.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"
#include "source/winapi/resources.h"

#include <win32/winuser_sys.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>

namespace kestrel {

namespace {

// Paints onto a caller's DC and registers the painting functions under the names the runtime calls
// them by. A wrapper near the end turns runtime arguments into handles and numbers and passes them
// to a C++ function above, most of which return at once on a null handle or a bitmap whose size
// can't be read. The see-through functions try the one-pass keyed_copy first and fall back on a
// monochrome mask and raster operations. Objects created for a drawing are held in scope guards,
// and the DC's old pen or brush is selected back before they go. The theme binding and the
// manifest answer are worked out once and then kept.
HBITMAP mono_bitmap(int w, int h) {
    return CreateBitmap(w, h, 1, 1, nullptr);
}

} // namespace

bool rect_from_trbl(const rt::Value& a, RECT& out) {
    const rt::Array* arr = a.array_ptr();
    if (!arr || arr->size() < 4)
        return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (!(*arr)[i].is_number())
            return false;
    out.top = int_arg((*arr)[0]);
    out.left = int_arg((*arr)[1]);
    out.bottom = int_arg((*arr)[2]);
    out.right = int_arg((*arr)[3]);
    return true;
}

// Note the order row, col: row is the y coordinate and col the x. A null handle or an unreadable
// bitmap draws nothing.
void draw_bitmap(HDC dc, HBITMAP bitmap, int row, int col, int width, int height, DWORD rop) {
    int w, h;
    if (!dc || !bitmap || !bitmap_size(bitmap, w, h))
        return;
    // An operation of 0 stands for a plain copy.
    if (rop == 0)
        rop = SRCCOPY;
    MemDC src(dc, bitmap);
    if (!src)
        return;
    // One zero side is enough for the natural size, and the other is then ignored: width 50 with
    // height 0 draws the whole bitmap unscaled.
    if (width == 0 || height == 0) {
        BitBlt(dc, col, row, w, h, src.get(), 0, 0, rop);
        return;
    }
    // Stretched into a scratch bitmap of the source's format with a plain
    // copy, so the operation is applied once, by the final blit.
    Owned<HBITMAP> scaled(CreateCompatibleBitmap(src.get(), width, height));
    // Declared after the scratch bitmap so that it is destroyed first; GDI does not delete a
    // bitmap that is still selected into a DC. The other bitmap and DC pairs here keep the same
    // order.
    MemDC mid(dc, scaled.get());
    if (!scaled.get() || !mid)
        return;
    StretchBlt(mid.get(), 0, 0, width, height, src.get(), 0, 0, w, h, SRCCOPY);
    BitBlt(dc, col, row, width, height, mid.get(), 0, 0, rop);
}

namespace {

// Whether a bitmap holds colour pixels (not one bit a pixel).
bool colour_bitmap(HBITMAP bitmap, int& w, int& h) {
    // w and h are written only when the answer is true. A failed GetObjectA counts as not colour,
    // which sends keyed_copy's caller down the mask route.
    BITMAP bm{};
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm) || bm.bmBitsPixel == 1)
        return false;
    w = bm.bmWidth;
    h = bm.bmHeight;
    return true;
}

// TransparentBlt does in one pass what a mask and three blits do, between
// colour bitmaps and for a source rectangle the bitmap holds: pixels of the
// key colour are left out, the others copied, scaled by nearest pixel as
// COLORONCOLOR does. False when it does not apply, so the caller goes the
// long way.
bool keyed_copy(HDC dc, HDC src, HBITMAP bitmap, int x, int y, int dw, int dh, int sw, int sh,
                COLORREF key) {
    int w, h, dst_w, dst_h;
    // The source is read from (0, 0), so a size up to the bitmap's own keeps the rectangle inside
    // it. The destination is judged by the bitmap selected into dc; its size is fetched only
    // because colour_bitmap reports one.
    if (!colour_bitmap(bitmap, w, h) || sw > w || sh > h ||
        !colour_bitmap(static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP)), dst_w, dst_h))
        return false;
    return TransparentBlt(dc, x, y, dw, dh, src, 0, 0, sw, sh, key) != FALSE;
}

// Draws `bitmap` at (col, row) with its top-left colour left out.
void masked_blit(HDC dc, HBITMAP bitmap, int row, int col) {
    int w, h;
    if (!bitmap_size(bitmap, w, h))
        return;
    MemDC src(dc, bitmap);
    // The key is read from the bitmap's own DC. If the single pass succeeds nothing more is
    // allocated for the mask route.
    if (src && keyed_copy(dc, src.get(), bitmap, col, row, w, h, w, h, GetPixel(src.get(), 0, 0)))
        return;
    Owned<HBITMAP> image(CreateCompatibleBitmap(dc, w, h));
    Owned<HBITMAP> mask(mono_bitmap(w, h));
    MemDC a(dc, image.get());
    MemDC m(dc, mask.get());
    if (!src || !image.get() || !mask.get() || !a || !m)
        return;
    BitBlt(a.get(), 0, 0, w, h, src.get(), 0, 0, SRCCOPY);
    // A blit from colour to monochrome sets a bit where the source pixel equals the source DC's
    // background colour. Making the key that background is what turns the next blit into a mask.
    SetBkColor(a.get(), GetPixel(a.get(), 0, 0));
    BitBlt(m.get(), 0, 0, w, h, a.get(), 0, 0, SRCCOPY); // 1 where the key colour is
    // Going back from monochrome to colour, 1 bits take the background colour and 0 bits the text
    // colour. White and black make the mask all ones or all zeros, so the next blit clears the key
    // pixels and leaves the others as they are.
    SetBkColor(a.get(), RGB(255, 255, 255));
    SetTextColor(a.get(), RGB(0, 0, 0));
    BitBlt(a.get(), 0, 0, w, h, m.get(), 0, 0, 0x00220326); // key pixels to black
    // The destination expands the mask by its own colours, so it needs the same pair. For a key
    // pixel the destination D goes through D AND white = D, then D OR black = D. For another pixel
    // it goes through D AND black = black, then black OR S = S, the image's colour.
    const COLORREF bk = SetBkColor(dc, RGB(255, 255, 255));
    const COLORREF fg = SetTextColor(dc, RGB(0, 0, 0));
    BitBlt(dc, col, row, w, h, m.get(), 0, 0, SRCAND);
    BitBlt(dc, col, row, w, h, a.get(), 0, 0, SRCPAINT);
    SetBkColor(dc, bk);
    SetTextColor(dc, fg);
}

} // namespace

void draw_masked(HDC dc, HBITMAP bitmap, int row, int col) {
    if (dc && bitmap)
        masked_blit(dc, bitmap, row, col);
}

// Lays a checkerboard of the button face and highlight colours over the bitmap's area, then draws
// the bitmap on it with its top-left colour left out, so the checkerboard shows through there.
void draw_masked_dither(HDC dc, HBITMAP bitmap, int row, int col) {
    int w, h;
    if (!dc || !bitmap || !bitmap_size(bitmap, w, h))
        return;
    // Rows of a monochrome bitmap are padded to 16 bits.
    const WORD pattern[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    // 0xAA is 10101010 and 0x55 is 01010101, so alternating the rows gives a one-pixel
    // checkerboard.
    Owned<HBITMAP> pat(CreateBitmap(8, 8, 1, 1, pattern));
    Owned<HBRUSH> brush(pat.get() ? CreatePatternBrush(pat.get()) : nullptr);
    if (!brush.get())
        return;
    // A monochrome pattern brush paints its 1 bits in the DC's background colour and its 0 bits in
    // the text colour, so both must be set before PatBlt.
    const COLORREF bk = SetBkColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    const COLORREF fg = SetTextColor(dc, GetSysColor(COLOR_BTNFACE));
    HGDIOBJ old_brush = SelectObject(dc, brush.get());
    PatBlt(dc, col, row, w, h, PATCOPY);
    // The brush has to be out of the DC before its guard deletes it. masked_blit puts back the
    // colours it found, so the originals saved above can still be restored after it.
    SelectObject(dc, old_brush);
    masked_blit(dc, bitmap, row, col);
    SetBkColor(dc, bk);
    SetTextColor(dc, fg);
}

// Draws pixel by pixel and skips those of the top-left colour, so the destination stays visible
// there. Each pixel costs a GetPixel and up to one SetPixel, so the time grows with the bitmap's
// area.
void draw_gray(HDC dc, HBITMAP bitmap, int row, int col) {
    int w, h;
    if (!dc || !bitmap || !bitmap_size(bitmap, w, h))
        return;
    MemDC src(dc, bitmap);
    if (!src)
        return;
    const COLORREF key = GetPixel(src.get(), 0, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = GetPixel(src.get(), x, y);
            if (c == key)
                continue;
            // Each channel is divided before the sum, so the total cannot pass 85 + 85 + 85 = 255.
            // The colour (200, 100, 50) gives 66 + 33 + 16 = 115.
            int g = GetRValue(c) / 3 + GetGValue(c) / 3 + GetBValue(c) / 3;
            // Greys are lightened by 20, so 115 becomes 135 and 234 becomes 254; from 235 up the
            // result is held at 255. A grey of 0 stays black.
            if (g != 0)
                g = g >= 235 ? 255 : g + 20;
            SetPixel(dc, col + x, row + y, RGB(g, g, g));
        }
}

// width and height give the part of the bitmap to read from its top-left corner, and dest_width
// and dest_height the area it is scaled to.
void trans_bmp(HBITMAP bitmap, int width, int height, COLORREF transparent, HDC dc, int x, int y,
               int dest_width, int dest_height) {
    if (!bitmap || !dc)
        return;
    MemDC s(dc, bitmap);
    if (s &&
        keyed_copy(dc, s.get(), bitmap, x, y, dest_width, dest_height, width, height, transparent))
        return;
    Owned<HBITMAP> mask(mono_bitmap(width, height));
    MemDC m(dc, mask.get());
    if (!s || !mask.get() || !m)
        return;
    // The background colour of the source DC decides which pixels become 1 in the monochrome mask,
    // so it must be set before the blit.
    SetBkColor(s.get(), transparent);
    BitBlt(m.get(), 0, 0, width, height, s.get(), 0, 0, SRCCOPY); // 1 where transparent
    // This mode drops or repeats pixels instead of mixing them, so scaled mask pixels stay pure
    // and image and mask are sampled alike.
    SetStretchBltMode(dc, COLORONCOLOR);
    // With black text on a white background set in dc, a transparent pixel goes D to D XOR S, is
    // kept by the white mask, and the second XOR brings D back. Another pixel is cleared to 0 by
    // the black mask, and 0 XOR S leaves S.
    StretchBlt(dc, x, y, dest_width, dest_height, s.get(), 0, 0, width, height, SRCINVERT);
    StretchBlt(dc, x, y, dest_width, dest_height, m.get(), 0, 0, width, height, SRCAND);
    StretchBlt(dc, x, y, dest_width, dest_height, s.get(), 0, 0, width, height, SRCINVERT);
}

void draw_transparent(HDC dc, HBITMAP bitmap, int row, int col) {
    int w, h;
    if (!dc || !bitmap || !bitmap_size(bitmap, w, h))
        return;
    COLORREF key;
    {
        // The inner block ends this DC before trans_bmp makes its own. A bitmap can be selected
        // into only one DC at a time, so a DC still alive here would keep the later selection from
        // working.
        MemDC s(dc, bitmap);
        if (!s)
            return;
        key = GetPixel(s.get(), 0, 0);
    }
    trans_bmp(bitmap, w, h, key, dc, col, row, w, h);
}

void draw_text_transparent(HDC dc, std::string_view text, const RECT& rect, UINT format) {
    if (!dc)
        return;
    const int old = SetBkMode(dc, TRANSPARENT);
    // DrawTextA takes a writable rectangle and changes it for some formats, such as DT_CALCRECT,
    // so it gets a copy and the caller's stays as it was. The length is passed explicitly, so the
    // text isn't cut at an embedded zero.
    RECT r = rect;
    const std::string s(text);
    DrawTextA(dc, s.c_str(), static_cast<int>(s.size()), &r, format);
    SetBkMode(dc, old);
}

void ab_paint(HDC dc, int x, int y, HBITMAP bitmap, int level) {
    int w, h;
    if (!dc || !bitmap || !bitmap_size(bitmap, w, h))
        return;
    MemDC src(dc, bitmap);
    if (!src)
        return;
    BLENDFUNCTION bf{};
    bf.BlendOp = AC_SRC_OVER;
    bf.BlendFlags = 0;
    // The test for 0 looks at the whole number and the cast at its low byte: 0 gives 220, 128
    // gives 128, and 256 gives an opacity of 0, which draws nothing visible.
    bf.SourceConstantAlpha = level == 0 ? 220 : static_cast<BYTE>(level & 0xff);
    // The bitmap's own alpha is used together with the constant opacity. AlphaBlend requires a
    // 32-bit source for this, with colours already multiplied by their alpha.
    bf.AlphaFormat = AC_SRC_ALPHA;
    AlphaBlend(dc, x, y, w, h, src.get(), 0, 0, w, h, bf);
}

// ---------------------------------------------------------------------------
// Boxes

namespace {

// Far beyond any surface, and far enough from the ends of int that the
// edges' neighbours (top - 1) can be taken.
int box_coord(int v) {
    constexpr int kLimit = 1 << 28;
    return std::clamp(v, -kLimit, kLimit);
}

// LineTo leaves out its end point. The first pen therefore stops short of the top-right corner,
// and the second pen overdraws the bottom-left one, so both of those corners take the second
// colour. The right and bottom edges are part of the box: 0, 0, 10, 20 covers 21 by 11 pixels.
void two_pen_box(HDC dc, HPEN first, HPEN second, int top, int left, int bottom, int right) {
    top = box_coord(top);
    left = box_coord(left);
    bottom = box_coord(bottom);
    right = box_coord(right);
    HGDIOBJ old = SelectObject(dc, first);
    MoveToEx(dc, left, bottom, nullptr);
    LineTo(dc, left, top);
    LineTo(dc, right, top);
    SelectObject(dc, second);
    MoveToEx(dc, left, bottom, nullptr);
    LineTo(dc, right, bottom);
    // Aiming one pixel above the top makes the line include the top-right corner.
    LineTo(dc, right, top - 1);
    SelectObject(dc, old);
}

// first and second are system colour indexes, not colours. Nothing is drawn unless both pens could
// be made, so a box is never left half finished for want of one.
void sys_color_box(HDC dc, int first, int second, int top, int left, int bottom, int right) {
    Owned<HPEN> p1(CreatePen(PS_SOLID, 1, GetSysColor(first)));
    Owned<HPEN> p2(CreatePen(PS_SOLID, 1, GetSysColor(second)));
    if (p1.get() && p2.get())
        two_pen_box(dc, p1.get(), p2.get(), top, left, bottom, right);
}

} // namespace

void wnd_box(HDC dc, int top, int left, int bottom, int right) {
    if (!dc)
        return;
    // A stock pen belongs to the system, so it is not put in an owning guard as the created pens
    // are.
    auto black = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    two_pen_box(dc, black, black, top, left, bottom, right);
}

// Shadow on the left and top with highlight on the right and bottom makes the area look sunken;
// wnd_box_raised swaps the two for the opposite look.
void wnd_box_in(HDC dc, int top, int left, int bottom, int right) {
    if (dc)
        sys_color_box(dc, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, top, left, bottom, right);
}

void wnd_box_raised(HDC dc, int top, int left, int bottom, int right) {
    if (dc)
        sys_color_box(dc, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, top, left, bottom, right);
}

void wnd_box_2007(HDC dc, int top, int left, int bottom, int right, COLORREF color) {
    if (!dc)
        return;
    Owned<HPEN> pen(CreatePen(PS_SOLID, 1, color));
    if (pen.get())
        two_pen_box(dc, pen.get(), pen.get(), top, left, bottom, right);
}

// The coordinates come as left, top, right, bottom, unlike the top, left, bottom, right of the
// other boxes. The answer is RoundRect's own success, and false for a null DC or a pen that could
// not be made.
bool round_box(HDC dc, int left, int top, int right, int bottom, int ellipse_width,
               int ellipse_height, COLORREF color, int pen_width) {
    if (!dc)
        return false;
    Owned<HPEN> pen(CreatePen(PS_SOLID, pen_width, color));
    if (!pen.get())
        return false;
    // RoundRect fills with the current brush, so the hollow one keeps what is already inside the
    // box.
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HGDIOBJ old_pen = SelectObject(dc, pen.get());
    const bool ok = RoundRect(dc, left, top, right, bottom, ellipse_width, ellipse_height) != FALSE;
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    return ok;
}

void emboss(HDC dc, const RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (!dc || w <= 0 || h <= 0)
        return;
    Owned<HBITMAP> mask(mono_bitmap(w, h));
    MemDC m(dc, mask.get());
    if (!mask.get() || !m)
        return;
    const COLORREF bk = SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    BitBlt(m.get(), 0, 0, w, h, dc, r.left, r.top, SRCCOPY);
    SetBkColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    BitBlt(m.get(), 0, 0, w, h, dc, r.left, r.top, SRCPAINT);
    BitBlt(m.get(), 0, 0, w, h, nullptr, 0, 0, DSTINVERT);
    // The mask's set bits must reach the raster operation as all ones.
    SetBkColor(dc, RGB(255, 255, 255));
    const COLORREF fg = SetTextColor(dc, RGB(0, 0, 0));
    constexpr DWORD kBrushWhereSet = 0x00E20746;
    Owned<HBRUSH> light(CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT)));
    Owned<HBRUSH> shadow(CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW)));
    HGDIOBJ old_brush = SelectObject(dc, light.get());
    BitBlt(dc, r.left + 1, r.top + 1, w, h, m.get(), 0, 0, kBrushWhereSet);
    SelectObject(dc, shadow.get());
    BitBlt(dc, r.left, r.top, w, h, m.get(), 0, 0, kBrushWhereSet);
    SelectObject(dc, old_brush);
    SetBkColor(dc, bk);
    SetTextColor(dc, fg);
}

void btn_disable(HWND wnd, HDC dc) {
    RECT r;
    if (!dc || !GetClientRect(wnd, &r))
        return;
    InflateRect(&r, -1, -1);
    emboss(dc, r);
}

namespace {

// hWnd's window rectangle in its parent's client coordinates.
bool rect_in_parent(HWND wnd, HWND parent, RECT& r) {
    if (!GetWindowRect(wnd, &r))
        return false;
    // A RECT is laid out as two points, so both corners are converted in one call. The null window
    // stands for screen coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return true;
}

} // namespace

// Fills dc with what the parent's DC holds at the control's place. A control at (30, 40) in the
// parent's client area copies from there to (0, 0), over the size of its whole window rectangle.
void parent_image(HWND wnd, HDC dc) {
    HWND parent = GetParent(wnd);
    RECT r;
    if (!dc || !parent || !rect_in_parent(wnd, parent, r))
        return;
    HDC pdc = GetDCEx(parent, nullptr, DCX_PARENTCLIP);
    if (!pdc)
        return;
    BitBlt(dc, 0, 0, r.right - r.left, r.bottom - r.top, pdc, r.left, r.top, SRCCOPY);
    ReleaseDC(parent, pdc);
}

// ---------------------------------------------------------------------------
// Visual styles

namespace {

using IsAppThemedFn = BOOL (*)();
using DrawThemeParentBackgroundFn = HRESULT (*)(HWND, HDC, const RECT*);

// The module is never freed, so the entry points stay valid for the life of the program. A null
// entry means the library or that function was not found, and callers test for it.
struct ThemeApi {
    HMODULE module = nullptr;
    IsAppThemedFn is_app_themed = nullptr;
    DrawThemeParentBackgroundFn draw_parent_background = nullptr;
};

// Bound once, on first need. Our platform ships no UXTHEME.DLL, so the
// entries stay empty and the framework draws the classic look.
const ThemeApi& theme_api() {
    static const ThemeApi api = [] {
        ThemeApi t;
        t.module = LoadLibraryA("UXTHEME.DLL");
        if (!t.module)
            return t;
        t.is_app_themed = reinterpret_cast<IsAppThemedFn>(
            reinterpret_cast<void*>(GetProcAddress(t.module, "IsAppThemed")));
        t.draw_parent_background = reinterpret_cast<DrawThemeParentBackgroundFn>(
            reinterpret_cast<void*>(GetProcAddress(t.module, "DrawThemeParentBackground")));
        return t;
    }();
    return api;
}

// A manifest beside the program ("<program file>.Manifest").
bool has_manifest_file() {
    // The name may take up to MAX_PATH - 1 characters, and the 16 spare bytes hold the nine of the
    // suffix and the closing zero.
    char path[MAX_PATH + 16] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A result of MAX_PATH or more means that the name was cut off, so no suffix is added to it.
    if (n == 0 || n >= MAX_PATH)
        return false;
    std::strcat(path, ".Manifest");
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(path, &fd);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    FindClose(h);
    return true;
}

} // namespace

// The library's entry is tested for presence but not called; the manifest file gives the answer. A
// manifest added while the program runs is not noticed once the answer is stored.
bool is_app_themed() {
    if (!theme_api().is_app_themed)
        return false;
    // Fixed on the first call, like the binding.
    static const bool themed = has_manifest_file();
    return themed;
}

void draw_parent_back(HWND wnd, HDC dc) {
    RECT r;
    if (is_app_themed() && theme_api().draw_parent_background && GetClientRect(wnd, &r))
        theme_api().draw_parent_background(wnd, dc, &r);
}

// Prepares dc for a child control and answers the brush for its background. A static control only
// gets transparent text, while a button with an odd style that is no group box gets a copy of what
// lies behind it.
HBRUSH draw_themed(HWND ctl, HDC dc) {
    char cls[64] = {};
    GetClassNameA(ctl, cls, sizeof cls);
    const LONG style = GetWindowLongA(ctl, GWL_STYLE);
    const bool group_box = (style & 7) == 7;
    if (strcasecmp(cls, "Static") == 0) {
        SetBkMode(dc, TRANSPARENT);
    } else if (strcasecmp(cls, "Button") == 0 && !group_box && (style & 1)) {
        HWND parent = GetParent(ctl);
        // The copy is taken from the grandparent when there is one, otherwise from the parent, and
        // the control's rectangle is mapped to whichever was picked.
        HWND source = parent ? GetParent(parent) : nullptr;
        if (!source)
            source = parent;
        RECT r;
        if (source && rect_in_parent(ctl, source, r)) {
            HDC sdc = GetDC(source);
            if (sdc) {
                BitBlt(dc, 0, 0, r.right - r.left, r.bottom - r.top, sdc, r.left, r.top, SRCCOPY);
                ReleaseDC(source, sdc);
            }
        }
    }
    // Both are stock brushes, so the receiver has nothing to delete.
    return static_cast<HBRUSH>(GetStockObject(group_box ? WHITE_BRUSH : NULL_BRUSH));
}

// ---------------------------------------------------------------------------
// The natives by name

namespace {

using rt::Args;
using rt::Value;

template <class H>
H h(const Value& v) {
    return value_handle<H>(v);
}

Value fn_drawbitmap(Args a) {
    draw_bitmap(h<HDC>(a[0]), h<HBITMAP>(a[1]), int_arg(a[2]), int_arg(a[3]), int_arg(a[4]),
                int_arg(a[5]), static_cast<DWORD>(a[6].as_int()));
    return Value();
}
Value fn_drawmasked(Args a) {
    draw_masked(h<HDC>(a[0]), h<HBITMAP>(a[1]), int_arg(a[2]), int_arg(a[3]));
    return Value();
}
Value fn_drawmaskeddither(Args a) {
    draw_masked_dither(h<HDC>(a[0]), h<HBITMAP>(a[1]), int_arg(a[2]), int_arg(a[3]));
    return Value();
}
Value fn_drawgray(Args a) {
    draw_gray(h<HDC>(a[0]), h<HBITMAP>(a[1]), int_arg(a[2]), int_arg(a[3]));
    return Value();
}
Value fn_transbmp(Args a) {
    trans_bmp(h<HBITMAP>(a[0]), int_arg(a[1]), int_arg(a[2]), static_cast<COLORREF>(a[3].as_int()),
              h<HDC>(a[4]), int_arg(a[5]), int_arg(a[6]), int_arg(a[7]), int_arg(a[8]));
    return Value();
}
Value fn_drawtransparent(Args a) {
    draw_transparent(h<HDC>(a[0]), h<HBITMAP>(a[1]), int_arg(a[2]), int_arg(a[3]));
    return Value();
}
Value fn_drawtexttransparent(Args a) {
    RECT r;
    if (rect_from_trbl(a[2], r))
        draw_text_transparent(h<HDC>(a[0]), a[1].str(), r, static_cast<UINT>(a[3].as_int()));
    return Value();
}
Value fn_abpaint(Args a) {
    ab_paint(h<HDC>(a[0]), int_arg(a[1]), int_arg(a[2]), h<HBITMAP>(a[3]), int_arg(a[4]));
    return Value();
}
Value fn_stretchblt(Args a) {
    return Value(StretchBlt(h<HDC>(a[0]), int_arg(a[1]), int_arg(a[2]), int_arg(a[3]),
                            int_arg(a[4]), h<HDC>(a[5]), int_arg(a[6]), int_arg(a[7]),
                            int_arg(a[8]), int_arg(a[9]),
                            static_cast<DWORD>(a[10].as_int())) != FALSE);
}
Value fn_wndbox(Args a) {
    wnd_box(h<HDC>(a[0]), int_arg(a[1]), int_arg(a[2]), int_arg(a[3]), int_arg(a[4]));
    return Value();
}
Value fn_wndboxin(Args a) {
    wnd_box_in(h<HDC>(a[0]), int_arg(a[1]), int_arg(a[2]), int_arg(a[3]), int_arg(a[4]));
    return Value();
}
Value fn_wndbox2007(Args a) {
    wnd_box_2007(h<HDC>(a[0]), int_arg(a[1]), int_arg(a[2]), int_arg(a[3]), int_arg(a[4]),
                 static_cast<COLORREF>(a[5].as_int()));
    return Value();
}
Value fn_roundbox(Args a) {
    const int pen = a[8].is_number() ? int_arg(a[8]) : 1;
    return Value(round_box(h<HDC>(a[0]), int_arg(a[1]), int_arg(a[2]), int_arg(a[3]), int_arg(a[4]),
                           int_arg(a[5]), int_arg(a[6]), static_cast<COLORREF>(a[7].as_int()),
                           pen));
}
Value fn_btndisable(Args a) {
    btn_disable(h<HWND>(a[0]), h<HDC>(a[1]));
    return Value();
}
Value fn_parentimage(Args a) {
    parent_image(h<HWND>(a[0]), h<HDC>(a[1]));
    return Value();
}
Value fn_isappthemed(Args) {
    return Value(is_app_themed());
}
Value fn_drawpback(Args a) {
    draw_parent_back(h<HWND>(a[0]), h<HDC>(a[1]));
    return Value();
}
Value fn_drawthemed(Args a) {
    return handle_value(draw_themed(h<HWND>(a[0]), h<HDC>(a[1])));
}
Value fn_fillrgn(Args a) {
    FillRgn(h<HDC>(a[0]), h<HRGN>(a[1]), h<HBRUSH>(a[2]));
    return Value();
}
Value fn_createellipticrgnindirect(Args a) {
    RECT r;
    HRGN rgn = rect_from_trbl(a[0], r) ? CreateEllipticRgnIndirect(&r) : nullptr;
    ks_add_resource(rgn, "REGION");
    return handle_value(rgn);
}

// These objects are constructed during static initialisation, and that is what links a name to its
// wrapper. A new native needs an object here as well as its function.
const rt::FunctionRegistrar r1("DRAWBITMAP", &fn_drawbitmap);
const rt::FunctionRegistrar r2("DRAWMASKED", &fn_drawmasked);
const rt::FunctionRegistrar r3("DRAWMASKEDDITHER", &fn_drawmaskeddither);
const rt::FunctionRegistrar r4("DRAWGRAY", &fn_drawgray);
const rt::FunctionRegistrar r5("TRANSBMP", &fn_transbmp);
const rt::FunctionRegistrar r6("DRAWTRANSPARENT", &fn_drawtransparent);
const rt::FunctionRegistrar r7("DRAWTEXTTRANSPARENT", &fn_drawtexttransparent);
const rt::FunctionRegistrar r8("ABPAINT", &fn_abpaint);
const rt::FunctionRegistrar r9("STRETCHBLT", &fn_stretchblt);
const rt::FunctionRegistrar r10("WNDBOX", &fn_wndbox);
const rt::FunctionRegistrar r11("WNDBOXIN", &fn_wndboxin);
const rt::FunctionRegistrar r12("WNDBOX2007", &fn_wndbox2007);
const rt::FunctionRegistrar r13("ROUNDBOX", &fn_roundbox);
const rt::FunctionRegistrar r14("BTNDISABLE", &fn_btndisable);
const rt::FunctionRegistrar r15("PARENTIMAGE", &fn_parentimage);
const rt::FunctionRegistrar r16("ISAPPTHEMED", &fn_isappthemed);
const rt::FunctionRegistrar r17("DRAWPBACK", &fn_drawpback);
const rt::FunctionRegistrar r18("DRAWTHEMED", &fn_drawthemed);
const rt::FunctionRegistrar r19("FILLRGN", &fn_fillrgn);
const rt::FunctionRegistrar r20("CREATEELLIPTICRGNINDIRECT", &fn_createellipticrgnindirect);

} // namespace

} // namespace kestrel
