/*
 * Keeps the process-wide handle tables for bitmaps, brushes, pens and palettes, and makes the
 * stock objects that live in them. A creator fills in an object and passes it to an add function,
 * which gives it a handle; later calls turn that handle back into a raw or a shared pointer
 * through the same table. The tables, the stock set and the system palette are function-local
 * statics, built when first asked for. The last part moves pixels between a DIB section's own bits
 * and its surface, using the surface generation to tell whether there is anything to write back.
 */
#include "platform/gdi/objects.h"

#include "platform/gdi/dib.h"
#include "platform/gdi/text/font.h"

#include <algorithm>
#include <array>

namespace kestrel::gdi {

using kernel::HandleKind;
using kernel::to_handle;
using kernel::to_value;

// Being a function-local static, the table is constructed on the first call, so other static
// initialisers can use it whatever order they run in.
kernel::HandleTable<Bitmap>& bitmap_table() {
    static kernel::HandleTable<Bitmap> t(HandleKind::Bitmap);
    return t;
}
kernel::HandleTable<Brush>& brush_table() {
    static kernel::HandleTable<Brush> t(HandleKind::Brush);
    return t;
}
kernel::HandleTable<Pen>& pen_table() {
    static kernel::HandleTable<Pen> t(HandleKind::Pen);
    return t;
}
kernel::HandleTable<Palette>& palette_table() {
    static kernel::HandleTable<Palette> t(HandleKind::Palette);
    return t;
}

// The raw pointer holds no reference, so it is good only while something else keeps the object;
// code that stores the object takes share_bitmap instead.
Bitmap* bitmap_from_handle(HBITMAP h) {
    return bitmap_table().get(to_value(h));
}
Brush* brush_from_handle(HBRUSH h) {
    return brush_table().get(to_value(h));
}
Pen* pen_from_handle(HPEN h) {
    return pen_table().get(to_value(h));
}
Palette* palette_from_handle(HPALETTE h) {
    return palette_table().get(to_value(h));
}
std::shared_ptr<Bitmap> share_bitmap(HBITMAP h) {
    return bitmap_table().share(to_value(h));
}
std::shared_ptr<Brush> share_brush(HBRUSH h) {
    return brush_table().share(to_value(h));
}
std::shared_ptr<Pen> share_pen(HPEN h) {
    return pen_table().share(to_value(h));
}
std::shared_ptr<Palette> share_palette(HPALETTE h) {
    return palette_table().share(to_value(h));
}

// The caller's reference moves into the table, so a caller that goes on using the object must keep
// its own copy of the pointer.
HBITMAP add_bitmap(std::shared_ptr<Bitmap> b) {
    return to_handle<HBITMAP>(bitmap_table().add(std::move(b)));
}
HBRUSH add_brush(std::shared_ptr<Brush> b) {
    return to_handle<HBRUSH>(brush_table().add(std::move(b)));
}
HPEN add_pen(std::shared_ptr<Pen> p) {
    return to_handle<HPEN>(pen_table().add(std::move(p)));
}
HPALETTE add_palette(std::shared_ptr<Palette> p) {
    return to_handle<HPALETTE>(palette_table().add(std::move(p)));
}

namespace {

// With dc_brush set, the colour stored here is not what gets painted: realize_brush takes the DC's
// own brush colour instead.
HBRUSH make_stock_brush(UINT style, COLORREF color, bool dc_brush = false) {
    auto b = std::make_shared<Brush>();
    b->style = style;
    b->color = color;
    b->stock = true;
    b->dc_brush = dc_brush;
    return add_brush(std::move(b));
}

HPEN make_stock_pen(DWORD style, COLORREF color, bool dc_pen = false) {
    auto p = std::make_shared<Pen>();
    p->style = style;
    p->color = color;
    p->stock = true;
    p->dc_pen = dc_pen;
    return add_pen(std::move(p));
}

// The twenty static colours of the default palette.
// The twenty static colours: the first ten and the last ten of the system
// palette, and the whole of the default palette.
constexpr BYTE kStatic[20][3] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

// The size matters to resolve_color: with this palette in a DC, a palette index of 20 or more
// gives black.
HPALETTE make_default_palette() {
    auto p = std::make_shared<Palette>();
    for (const auto& c : kStatic)
        p->entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
    p->stock = true;
    return add_palette(std::move(p));
}

} // namespace

const std::array<PALETTEENTRY, 256>& system_palette() {
    // Index 10 (binary 00 001 010) becomes red 2 << 5 = 64, green 1 << 5 = 32 and blue 0; index
    // 245 (11 110 101) becomes 160, 192, 192.
    static const std::array<PALETTEENTRY, 256> entries = [] {
        std::array<PALETTEENTRY, 256> e{};
        // Between the static colours, a 3-3-2 colour cube by index.
        for (int i = 10; i < 246; ++i)
            e[i] = PALETTEENTRY{static_cast<BYTE>((i & 7) << 5),
                                static_cast<BYTE>(((i >> 3) & 7) << 5),
                                static_cast<BYTE>(((i >> 6) & 3) << 6), 0};
        for (int i = 0; i < 10; ++i) {
            e[i] = PALETTEENTRY{kStatic[i][0], kStatic[i][1], kStatic[i][2], 0};
            // The second ten go to the top end: i = 9 puts kStatic[19], white, at index 255.
            e[246 + i] =
                PALETTEENTRY{kStatic[10 + i][0], kStatic[10 + i][1], kStatic[10 + i][2], 0};
        }
        return e;
    }();
    return entries;
}

namespace {

struct StockObjects {
    // Indexed by the stock object constant. A slot the constructor does not assign stays null, and
    // stock_object passes that null on.
    HGDIOBJ objects[DC_PEN + 1] = {};
    HBITMAP bitmap = nullptr;

    StockObjects() {
        objects[WHITE_BRUSH] = make_stock_brush(BS_SOLID, RGB(255, 255, 255));
        objects[LTGRAY_BRUSH] = make_stock_brush(BS_SOLID, RGB(192, 192, 192));
        objects[GRAY_BRUSH] = make_stock_brush(BS_SOLID, RGB(128, 128, 128));
        objects[DKGRAY_BRUSH] = make_stock_brush(BS_SOLID, RGB(64, 64, 64));
        objects[BLACK_BRUSH] = make_stock_brush(BS_SOLID, RGB(0, 0, 0));
        objects[NULL_BRUSH] = make_stock_brush(BS_NULL, 0);
        objects[WHITE_PEN] = make_stock_pen(PS_SOLID, RGB(255, 255, 255));
        objects[BLACK_PEN] = make_stock_pen(PS_SOLID, RGB(0, 0, 0));
        objects[NULL_PEN] = make_stock_pen(PS_NULL, 0);
        objects[DEFAULT_PALETTE] = make_default_palette();
        objects[DC_BRUSH] = make_stock_brush(BS_SOLID, RGB(255, 255, 255), true);
        objects[DC_PEN] = make_stock_pen(PS_SOLID, RGB(0, 0, 0), true);

        auto b = std::make_shared<Bitmap>();
        b->surface = Surface::create(1, 1, 1);
        b->stock = true;
        bitmap = add_bitmap(std::move(b));
    }
};

StockObjects& stock() {
    static StockObjects s;
    return s;
}

// The order follows the HS_* values, because hatch_cell uses the style directly as the index.
const std::uint8_t kHatchCells[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00}, // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}, // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // HS_FDIAGONAL (\)
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // HS_BDIAGONAL (/)
    {0x08, 0x08, 0x08, 0x08, 0xff, 0x08, 0x08, 0x08}, // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // HS_DIAGCROSS
};

} // namespace

HGDIOBJ stock_object(int index) {
    if (index < 0 || index > DC_PEN)
        return nullptr;
    // Fonts must be asked for first, since the table below holds no entries for them.
    if (HFONT f = stock_font(index))
        return f;
    return stock().objects[index];
}

namespace {
SysColorBrushProvider g_sys_color_brushes = nullptr;
}

void set_sys_color_brush_provider(SysColorBrushProvider provider) {
    g_sys_color_brushes = provider;
}

HBRUSH sys_color_brush(int index) {
    return g_sys_color_brushes ? g_sys_color_brushes(index) : nullptr;
}

HBITMAP default_bitmap() {
    return stock().bitmap;
}

const std::uint8_t* hatch_cell(int style) {
    if (style < HS_HORIZONTAL || style > HS_DIAGCROSS)
        return nullptr;
    return kHatchCells[style];
}

void dib_pull(Bitmap& b) {
    dib_pull(b, 0, b.dib.height);
}

void dib_push(Bitmap& b) {
    dib_push(b, 0, b.dib.height);
}

namespace {

// Surface rows [top, bottom) as the DIB scan lines [first, first + count).
bool rows_to_scans(const DibFormat& f, int top, int bottom, int& first, int& count) {
    // Clamping lets callers pass ranges larger than the bitmap, such as SurfaceGuard's 0 to
    // kMaxCoord.
    top = std::max(top, 0);
    bottom = std::min(bottom, f.height);
    if (top >= bottom)
        return false;
    // A bottom-up DIB stores its lowest row first. With height 100, rows [10, 30) are scans 70 to
    // 89, so first is 70; top-down it is 10.
    first = f.top_down ? top : f.height - bottom;
    count = bottom - top;
    return true;
}

} // namespace

void dib_pull(Bitmap& b, int top, int bottom) {
    int first = 0, count = 0;
    if (!b.dib_bits || !b.surface || !rows_to_scans(b.dib, top, bottom, first, count))
        return;
    // The pointer passed is already advanced to scan line `first`, whereas dib_push hands over the
    // start of the bits.
    dib_to_surface(b.dib, b.dib_bits.get() + b.dib.stride() * first, *b.surface, first, count);
    // Read after the conversion, so that a push with no drawing in between finds equal generations
    // and leaves the application's bits alone.
    b.synced_generation = b.surface->generation();
}

void dib_push(Bitmap& b, int top, int bottom) {
    int first = 0, count = 0;
    if (!b.dib_bits || !b.surface || b.synced_generation == b.surface->generation() ||
        !rows_to_scans(b.dib, top, bottom, first, count))
        return;
    merge_surface_into_dib(*b.surface, b.dib, b.dib_bits.get(), first, count);
    // The generation stands for the whole surface, not for these rows: changes drawn outside [top,
    // bottom) would count as written back too.
    b.synced_generation = b.surface->generation();
}

} // namespace kestrel::gdi
