// GDI objects other than DCs, regions and fonts: bitmaps, brushes, pens and
// palettes, with their handle tables.
//
// Objects are held by std::shared_ptr: the handle table owns one reference,
// and a DC that selects an object holds another, so an object stays valid
// for drawing while it is selected even if its handle is gone.
#pragma once

#include "platform/gdi/surface.h"
#include "platform/kernel/handle_table.h"

#include <win32/gdi_core.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace kestrel::gdi {

class DC;

// How the bits of a DIB are laid out in memory; enough to convert them to
// and from a surface.
struct DibFormat {
    int width = 0;
    int height = 0; // always positive; see top_down
    int bpp = 0;    // 1, 4, 8, 16, 24, 32
    DWORD compression = BI_RGB;
    bool top_down = false;
    DWORD masks[3] = {0, 0, 0}; // red, green, blue; set for 16 and 32 bpp
    // The fourth byte of 32 bpp BI_RGB pixels, or the alpha mask a bit-field
    // header gives; 0 when the pixels carry no alpha.
    DWORD alpha_mask = 0;
    // The colour table as the header counts it (biClrUsed, else 2^bpp for
    // 8 bpp and less): indices past a short table read as its last colour.
    // Deeper DIBs keep the table they carry for palette devices.
    std::vector<RGBQUAD> colors;

    // Rows are padded to 32 bits, unless row_bytes says otherwise (device
    // bitmaps use 16).
    std::ptrdiff_t row_bytes = 0;
    std::ptrdiff_t stride() const {
        return row_bytes ? row_bytes : ((static_cast<std::ptrdiff_t>(width) * bpp + 31) / 32) * 4;
    }
    std::size_t image_size() const { return static_cast<std::size_t>(stride()) * height; }
};

struct Bitmap {
    std::shared_ptr<Surface> surface;
    // DIB sections: the format the application sees. For 1 and 32 bpp the
    // surface wraps the application's bits directly; for other depths the
    // bits live in `dib_bits` and are converted when GDI touches them.
    bool dib_section = false;
    DibFormat dib;
    std::shared_ptr<std::uint8_t[]> dib_bits;
    std::uint64_t synced_generation = 0; // surface generation last written back
    SIZE dimension{0, 0};                // SetBitmapDimensionEx
    // A colour device bitmap made at 4, 8, 16 or 24 bits per pixel keeps
    // 32 in its surface and shows that depth to GetObject, GetBitmapBits and
    // SetBitmapBits; 0 for every other bitmap.
    int ddb_depth = 0;
    int selected = 0;    // DCs it is selected into (at most one)
    int guard_depth = 0; // nesting of SurfaceGuard (paint.h)
    bool stock = false;  // the default 1 x 1 monochrome bitmap
};

// The depth a bitmap reports: its DIB section's, its device depth, else its surface's.
inline int bitmap_depth(const Bitmap& b) {
    if (b.dib_section)
        return b.dib.bpp;
    return b.ddb_depth ? b.ddb_depth : b.surface->bpp();
}

struct Brush {
    UINT style = BS_SOLID; // BS_SOLID, BS_HATCHED, BS_PATTERN, BS_DIBPATTERN, BS_NULL
    COLORREF color = 0;
    int hatch = 0;
    // Pattern brushes keep their own copy of the pattern: a 1 bpp copy is
    // coloured at use with the DC's text and background colours, a 32 bpp
    // one is used as it is.
    std::shared_ptr<Surface> pattern;
    // A DIB_PAL_COLORS pattern keeps its packed DIB too: its indices take
    // their colours from the palette of the DC it paints in.
    std::vector<std::uint8_t> palette_dib;
    HBITMAP source_bitmap = nullptr; // reported by GetObject for BS_PATTERN
    bool stock = false;
    bool dc_brush = false; // DC_BRUSH: the colour comes from the DC
    int selected = 0;
};

struct Pen {
    DWORD style = PS_SOLID; // the whole style word: type, end cap, join, style
    int width = 0;          // 0 and 1 draw one pixel wide
    COLORREF color = 0;
    bool extended = false; // made by ExtCreatePen (GetObject answers EXTLOGPEN)
    UINT brush_style = BS_SOLID;
    ULONG_PTR hatch = 0;
    std::vector<DWORD> user_style; // PS_USERSTYLE dash lengths
    // Geometric pens made with a hatch, pattern or null brush paint their
    // strokes with this copy of it; solid pens have none.
    std::shared_ptr<Brush> brush;
    bool stock = false;
    bool dc_pen = false; // DC_PEN: the colour comes from the DC
    int selected = 0;

    DWORD line_style() const { return style & PS_STYLE_MASK; }
    bool geometric() const { return (style & PS_TYPE_MASK) == PS_GEOMETRIC; }
};

struct Palette {
    std::vector<PALETTEENTRY> entries;
    bool stock = false;
    int selected = 0;
};

kernel::HandleTable<Bitmap>& bitmap_table();
kernel::HandleTable<Brush>& brush_table();
kernel::HandleTable<Pen>& pen_table();
kernel::HandleTable<Palette>& palette_table();

// The object behind a handle, or nullptr for a stale, foreign or garbage one.
Bitmap* bitmap_from_handle(HBITMAP h);
Brush* brush_from_handle(HBRUSH h);
Pen* pen_from_handle(HPEN h);
Palette* palette_from_handle(HPALETTE h);
std::shared_ptr<Bitmap> share_bitmap(HBITMAP h);
std::shared_ptr<Brush> share_brush(HBRUSH h);
std::shared_ptr<Pen> share_pen(HPEN h);
std::shared_ptr<Palette> share_palette(HPALETTE h);

// Entering new objects; each answers nullptr when its table is full.
HBITMAP add_bitmap(std::shared_ptr<Bitmap> b);
HBRUSH add_brush(std::shared_ptr<Brush> b);
HPEN add_pen(std::shared_ptr<Pen> p);
HPALETTE add_palette(std::shared_ptr<Palette> p);
// A packed DIB as a 32 bpp pattern surface, its DIB_PAL_COLORS indices
// through the palette of `dc` (the default palette when null); null when
// the DIB does not hold what its header says.
std::shared_ptr<Surface> pattern_from_packed(const void* packed, std::size_t size, UINT usage,
                                             const DC* dc);
// The system palette a true-colour screen still reports: the static colours
// at 0-9 and 246-255.
const std::array<PALETTEENTRY, 256>& system_palette();

// The stock objects, made on first use and never deleted.
HGDIOBJ stock_object(int index);
HBITMAP default_bitmap(); // the 1 x 1 monochrome bitmap new memory DCs start with

// The 8 x 8 hatch cell of a hatch style (HS_*): bit 7 of row 0 is pixel
// (0, 0); a set bit is a line pixel. Answers nullptr for an unknown style.
const std::uint8_t* hatch_cell(int style);

// FillRect and FrameRect accept a system colour index + 1 in place of a
// brush; USER, which owns the system colours, registers how to resolve it.
using SysColorBrushProvider = HBRUSH (*)(int index);
void set_sys_color_brush_provider(SysColorBrushProvider provider);
HBRUSH sys_color_brush(int index); // nullptr when nobody provides one

// For DIB sections whose depth is not 1 or 32: bring the surface up to
// date with the application's bits before GDI reads it, and write GDI's
// changes back after it drew.
void dib_pull(Bitmap& b);
void dib_push(Bitmap& b);
// The same for surface rows [top, bottom) only, for calls that touch a few
// rows of a large picture. A caller pushes exactly the rows it pulled.
void dib_pull(Bitmap& b, int top, int bottom);
void dib_push(Bitmap& b, int top, int bottom);

} // namespace kestrel::gdi
