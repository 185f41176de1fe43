// SelectObject, DeleteObject, GetObject and friends for every object kind;
// brushes, pens and palettes.
#include "platform/gdi/api.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/geom/region.h"
#include "platform/gdi/paint.h"
#include "platform/gdi/text/font.h"

#include <win32/winbase.h>

#include <algorithm>
#include <cstring>
#include <optional>

using namespace kestrel::gdi;
using kestrel::kernel::handle_kind;
using kestrel::kernel::HandleKind;
using kestrel::kernel::to_value;

namespace {

// Implements the GDI calls that create, select, inspect and delete drawing objects. The generic
// calls switch on the kind a handle carries, then look the object up; a failed lookup ends in
// ERROR_INVALID_HANDLE. Create calls validate their input, fill a shared object and enter it in a
// table, while a DC keeps both the shared pointer and the handle in dc->st. Brushes, pens, bitmaps
// and palettes carry a selected count, raised and lowered by swap_selected and tested by
// delete_plain_object, so selecting one must go through that helper. Fonts are not counted here;
// deletion scans the DCs for them instead.
constexpr int kNullRegion = 1;

// The kind alone does not prove that the object is still live, so callers look the handle up as
// well and check for null.
HandleKind kind_of(HGDIOBJ h) {
    return handle_kind(to_value(h));
}

// Puts next into a DC's slot and moves the selected count with it. The old object must be released
// before the assignment, while the slot still points to it. Selecting the object already there
// lowers and raises the same count, so it ends unchanged. An empty slot or an empty next is
// skipped.
template <class T>
void swap_selected(std::shared_ptr<T>& slot, std::shared_ptr<T> next) {
    if (slot && slot->selected > 0)
        --slot->selected;
    slot = std::move(next);
    if (slot)
        ++slot->selected;
}

// Selecting a font changes no counter, so the answer comes from comparing the handle with the
// current state of each DC and with its saved states. A font that only a saved state names still
// counts as selected, because restoring that state would need it again.
bool font_selected_anywhere(HFONT f) {
    bool found = false;
    dc_table().for_each([&](kestrel::kernel::HandleValue, const DC& dc) {
        if (dc.st.font_handle == f)
            found = true;
        for (const auto& s : dc.saved)
            if (s.font_handle == f)
                found = true;
    });
    return found;
}

// GetObject's two contracts: a null buffer answers the size. Brushes,
// palettes and fonts copy as much as fits; bitmaps and pens copy their
// whole structure or nothing.
int copy_out(const void* obj, int size, int cb, void* out) {
    // The null test comes before the test of cb, so a size query works whatever cb holds.
    if (!out)
        return size;
    if (cb <= 0)
        return 0;
    // A short buffer gets the leading bytes and the result says how many: with cb 10 and a 16-byte
    // structure, 10 bytes are copied and 10 is returned.
    int n = std::min(cb, size);
    std::memcpy(out, obj, static_cast<std::size_t>(n));
    return n;
}

// Refuses a buffer that is too small before handing over to copy_out, and then passes size as the
// count, so a larger cb never makes it read past obj. A null buffer skips the refusal and gets the
// size.
int copy_whole(const void* obj, int size, int cb, void* out) {
    if (out && cb < size)
        return 0;
    return copy_out(obj, size, size, out);
}

// Builds the public structure for the object on the stack and leaves the buffer rules to copy_out
// or copy_whole. A failed lookup breaks out of the switch to the shared error exit. The wide flag
// matters only for fonts, whose structure differs between the A and W calls.
int get_object(HGDIOBJ h, int cb, void* out, bool wide) {
    switch (kind_of(h)) {
    case HandleKind::Bitmap: {
        Bitmap* b = bitmap_from_handle(static_cast<HBITMAP>(h));
        if (!b)
            break;
        const Surface& s = *b->surface;
        DIBSECTION ds{};
        ds.dsBm.bmType = 0;
        ds.dsBm.bmWidth = s.width();
        ds.dsBm.bmHeight = s.height();
        ds.dsBm.bmPlanes = 1;
        if (b->dib_section) {
            ds.dsBm.bmBitsPixel = static_cast<WORD>(b->dib.bpp);
            ds.dsBm.bmWidthBytes = static_cast<LONG>(b->dib.stride());
            // bmBits must be the scan at the lowest address. Without a separate dib_bits buffer
            // that is surface row 0 for a top-down DIB and the last row for a bottom-up one: row 3
            // when the height is 4.
            ds.dsBm.bmBits =
                b->dib_bits
                    ? static_cast<void*>(b->dib_bits.get())
                    : static_cast<void*>(b->surface->row(b->dib.top_down ? 0 : s.height() - 1));
            ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
            ds.dsBmih.biWidth = b->dib.width;
            // A negative height is how a DIB header marks top-down scans, so the sign has to be
            // put back from the flag.
            ds.dsBmih.biHeight = b->dib.top_down ? -b->dib.height : b->dib.height;
            ds.dsBmih.biPlanes = 1;
            ds.dsBmih.biBitCount = static_cast<WORD>(b->dib.bpp);
            ds.dsBmih.biCompression = b->dib.compression;
            ds.dsBmih.biSizeImage = static_cast<DWORD>(b->dib.image_size());
            ds.dsBmih.biClrUsed = static_cast<DWORD>(b->dib.colors.size());
            // The masks mean something only under BI_BITFIELDS; for other formats the fields are
            // reported as 0.
            for (int i = 0; i < 3; ++i)
                ds.dsBitfields[i] = b->dib.compression == BI_BITFIELDS ? b->dib.masks[i] : 0;
            // The full DIBSECTION goes out only when the buffer can hold it. A smaller buffer, or
            // a null one, falls through to the BITMAP part below, so a size query on a DIB section
            // answers sizeof(BITMAP).
            if (out && cb >= static_cast<int>(sizeof(DIBSECTION)))
                return copy_whole(&ds, sizeof(DIBSECTION), cb, out);
        } else {
            ds.dsBm.bmBitsPixel = static_cast<WORD>(bitmap_depth(*b));
            ds.dsBm.bmWidthBytes =
                static_cast<LONG>(Surface::bitmap_stride(s.width(), bitmap_depth(*b)));
        }
        return copy_whole(&ds.dsBm, sizeof(BITMAP), cb, out);
    }
    case HandleKind::Brush: {
        Brush* b = brush_from_handle(static_cast<HBRUSH>(h));
        if (!b)
            break;
        // For a DIB pattern brush the color field holds the usage value that dib_pattern_brush
        // stored, and lbHatch stays 0. Only hatched and bitmap pattern brushes fill lbHatch.
        LOGBRUSH lb{b->style, b->color, 0};
        if (b->style == BS_HATCHED)
            lb.lbHatch = static_cast<ULONG_PTR>(b->hatch);
        else if (b->style == BS_PATTERN)
            lb.lbHatch = reinterpret_cast<ULONG_PTR>(b->source_bitmap);
        return copy_out(&lb, sizeof lb, cb, out);
    }
    case HandleKind::Pen: {
        Pen* p = pen_from_handle(static_cast<HPEN>(h));
        if (!p)
            break;
        if (!p->extended) {
            LOGPEN lp{p->style, POINT{p->width, 0}, p->color};
            return copy_whole(&lp, sizeof lp, cb, out);
        }
        // EXTLOGPEN ends in a variable array of style entries, so the result is assembled in a
        // byte buffer: the fixed part up to elpStyleEntry, then the entries. The buffer has room
        // for at least one entry, but the reported size counts only the real ones: three entries
        // add 12 bytes, none adds nothing.
        std::size_t n = p->user_style.size();
        std::vector<std::uint8_t> buf(offsetof(EXTLOGPEN, elpStyleEntry) +
                                      std::max<std::size_t>(n, 1) * sizeof(DWORD));
        EXTLOGPEN elp{};
        elp.elpPenStyle = p->style;
        elp.elpWidth = static_cast<DWORD>(p->width);
        elp.elpBrushStyle = p->brush_style;
        elp.elpColor = p->color;
        elp.elpHatch = p->hatch;
        elp.elpNumEntries = static_cast<DWORD>(n);
        std::memcpy(buf.data(), &elp, offsetof(EXTLOGPEN, elpStyleEntry));
        if (n)
            std::memcpy(buf.data() + offsetof(EXTLOGPEN, elpStyleEntry), p->user_style.data(),
                        n * sizeof(DWORD));
        int size = static_cast<int>(offsetof(EXTLOGPEN, elpStyleEntry) + n * sizeof(DWORD));
        return copy_whole(buf.data(), size, cb, out);
    }
    case HandleKind::Palette: {
        Palette* p = palette_from_handle(static_cast<HPALETTE>(h));
        if (!p)
            break;
        // The count fits a WORD because CreatePalette takes it from a WORD and ResizePalette
        // refuses more than 0xffff.
        WORD n = static_cast<WORD>(p->entries.size());
        return copy_out(&n, sizeof n, cb, out);
    }
    case HandleKind::Font:
        if (!font_from_handle(static_cast<HFONT>(h)))
            break;
        return get_font_object(static_cast<HFONT>(h), cb, out, wide);
    default:
        break;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}

} // namespace

// ---- Selection and deletion ------------------------------------------------------

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
    GDI_DC(dc, hdc, "SelectObject", nullptr);
    switch (kind_of(h)) {
    case HandleKind::Brush: {
        auto b = share_brush(static_cast<HBRUSH>(h));
        if (!b)
            break;
        // The old handle has to be read before the slot and the handle are replaced, since the
        // caller gets it back to restore the DC later. Pens, fonts and bitmaps follow the same
        // order.
        HGDIOBJ old = dc->st.brush_handle;
        swap_selected(dc->st.brush, std::move(b));
        dc->st.brush_handle = static_cast<HBRUSH>(h);
        return old;
    }
    case HandleKind::Pen: {
        auto p = share_pen(static_cast<HPEN>(h));
        if (!p)
            break;
        HGDIOBJ old = dc->st.pen_handle;
        swap_selected(dc->st.pen, std::move(p));
        dc->st.pen_handle = static_cast<HPEN>(h);
        return old;
    }
    case HandleKind::Font: {
        auto f = share_font(static_cast<HFONT>(h));
        if (!f)
            break;
        HGDIOBJ old = dc->st.font_handle;
        // A plain assignment, with no selected count; DeleteObject relies on font_handle being set
        // here, since font_selected_anywhere compares handles.
        dc->st.font = std::move(f);
        dc->st.font_handle = static_cast<HFONT>(h);
        return old;
    }
    case HandleKind::Bitmap: {
        auto b = share_bitmap(static_cast<HBITMAP>(h));
        if (!b)
            break;
        // Only memory DCs accept a bitmap; other kinds of DC fail with ERROR_INVALID_PARAMETER and
        // keep their state.
        if (dc->kind != DcKind::Memory) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // This must come before the test of the selected count. The bitmap already in this DC has
        // a count above 0, so selecting it again would otherwise be refused as if another DC held
        // it.
        if (b == dc->st.bitmap)
            return h;
        // A bitmap lives in one DC at a time (the stock one excepted).
        if (!b->stock && b->selected > 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        HGDIOBJ old = dc->st.bitmap_handle;
        swap_selected(dc->st.bitmap, std::move(b));
        dc->st.bitmap_handle = static_cast<HBITMAP>(h);
        // Called once the new bitmap is in dc->st, so that anything worked out again from the DC
        // sees the new bitmap and not the old one.
        dc->clip_changed();
        return old;
    }
    case HandleKind::Region: {
        Region* r = region_from_handle(static_cast<HRGN>(h));
        if (!r)
            break;
        // Selecting a region sets the application clip instead of storing an object in the DC. The
        // result is therefore no old handle but the complexity of the resulting effective clip,
        // cast to a handle; when effective_clip answers false, the code for an empty region is
        // returned.
        dc->set_app_clip(*r);
        Region eff;
        if (!effective_clip(*dc, eff))
            return reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(kNullRegion));
        return reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(eff.complexity()));
    }
    // Palettes land here too and are refused as invalid handles; SelectPalette is the call that
    // puts them into a DC.
    default:
        break;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    // A successful region selection returns a small number rather than a handle, so its failure is
    // reported as HGDI_ERROR while the other kinds report null.
    return kind_of(h) == HandleKind::Region ? HGDI_ERROR : nullptr;
}

namespace {

// Deletes a brush, pen, bitmap or palette found in its table: stock objects
// stay, and one still selected into a DC (or a saved DC state) is refused.
// Answers nothing when the handle is not a live object of the table.
template <class T>
std::optional<BOOL> delete_plain_object(HGDIOBJ h, kestrel::kernel::HandleTable<T>& table) {
    T* obj = table.get(to_value(h));
    if (!obj)
        return std::nullopt;
    // Stock objects are tested before the count, so deleting one reports success even while DCs
    // have it selected, and it stays in the table.
    if (obj->stock)
        return TRUE;
    if (obj->selected > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Removing the entry ends the handle. An object that something else still shares, such as the
    // brush inside an extended pen, lives on until its last shared pointer goes.
    table.remove(to_value(h));
    return TRUE;
}

} // namespace

// The plain kinds leave their answer in done, which stays empty when the handle is not in its
// table. Fonts and regions return directly on success. Whatever is left without an answer falls
// through to ERROR_INVALID_HANDLE.
BOOL WINAPI DeleteObject(HGDIOBJ h) {
    if (!kestrel::kernel::gui_thread_check("DeleteObject"))
        return FALSE;
    std::optional<BOOL> done;
    switch (kind_of(h)) {
    case HandleKind::Brush:
        done = delete_plain_object(h, brush_table());
        break;
    case HandleKind::Pen:
        done = delete_plain_object(h, pen_table());
        break;
    case HandleKind::Bitmap:
        done = delete_plain_object(h, bitmap_table());
        break;
    case HandleKind::Palette:
        done = delete_plain_object(h, palette_table());
        break;
    case HandleKind::Font: {
        Font* f = font_from_handle(static_cast<HFONT>(h));
        if (!f)
            break;
        // Stock fonts skip the scan and go straight to delete_font, whose answer is passed on.
        if (!f->stock && font_selected_anywhere(static_cast<HFONT>(h))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        return delete_font(static_cast<HFONT>(h)) ? TRUE : FALSE;
    }
    case HandleKind::Region:
        if (delete_region_handle(static_cast<HRGN>(h)))
            return TRUE;
        break;
    default:
        break;
    }
    if (done)
        return *done;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

HGDIOBJ WINAPI GetStockObject(int i) {
    if (!kestrel::kernel::gui_thread_check("GetStockObject"))
        return nullptr;
    HGDIOBJ h = stock_object(i);
    if (!h)
        SetLastError(ERROR_INVALID_PARAMETER);
    return h;
}

// Looks the object up as well as reading its kind, so a stale handle gives 0 and
// ERROR_INVALID_HANDLE and not the type it once had.
DWORD WINAPI GetObjectType(HGDIOBJ h) {
    if (!kestrel::kernel::gui_thread_check("GetObjectType"))
        return 0;
    switch (kind_of(h)) {
    case HandleKind::Pen:
        if (Pen* p = pen_from_handle(static_cast<HPEN>(h)))
            return p->extended ? OBJ_EXTPEN : OBJ_PEN;
        break;
    case HandleKind::Brush:
        if (brush_from_handle(static_cast<HBRUSH>(h)))
            return OBJ_BRUSH;
        break;
    case HandleKind::DC:
        if (DC* dc = dc_table().get(to_value(h))) {
            // A DC with a sink lets the sink name the type, so this test has to come before the
            // choice between memory and ordinary DCs.
            if (dc->sink)
                return dc->sink->object_type();
            return dc->kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
        }
        break;
    case HandleKind::Palette:
        if (palette_from_handle(static_cast<HPALETTE>(h)))
            return OBJ_PAL;
        break;
    case HandleKind::Font:
        if (font_from_handle(static_cast<HFONT>(h)))
            return OBJ_FONT;
        break;
    case HandleKind::Bitmap:
        if (bitmap_from_handle(static_cast<HBITMAP>(h)))
            return OBJ_BITMAP;
        break;
    case HandleKind::Region:
        if (region_from_handle(static_cast<HRGN>(h)))
            return OBJ_REGION;
        break;
    default:
        break;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}

// Reads only the handles kept in dc->st, which is why every selection must update the handle along
// with the shared pointer. Both pen types answer the one current pen, whichever sort it is.
HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
    GDI_DC(dc, hdc, "GetCurrentObject", nullptr);
    switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
        return dc->st.pen_handle;
    case OBJ_BRUSH:
        return dc->st.brush_handle;
    case OBJ_PAL:
        return dc->st.palette_handle;
    case OBJ_FONT:
        return dc->st.font_handle;
    case OBJ_BITMAP:
        return dc->st.bitmap_handle;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

int WINAPI GetObjectA(HGDIOBJ h, int c, LPVOID pv) {
    if (!kestrel::kernel::gui_thread_check("GetObjectA"))
        return 0;
    return get_object(h, c, pv, false);
}

int WINAPI GetObjectW(HGDIOBJ h, int c, LPVOID pv) {
    if (!kestrel::kernel::gui_thread_check("GetObjectW"))
        return 0;
    return get_object(h, c, pv, true);
}

BOOL WINAPI UnrealizeObject(HGDIOBJ h) {
    if (!kestrel::kernel::gui_thread_check("UnrealizeObject"))
        return FALSE;
    // Brushes are realised at every use, so there is nothing to reset.
    if (brush_from_handle(static_cast<HBRUSH>(h)) || palette_from_handle(static_cast<HPALETTE>(h)))
        return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

// ---- Brushes ---------------------------------------------------------------------

namespace {

// Enters a finished brush in the table. A null handle from add_brush is reported as lack of
// memory; the brush is then freed with its last shared pointer.
HBRUSH enter_brush(std::shared_ptr<Brush> b) {
    HBRUSH h = add_brush(std::move(b));
    if (!h)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return h;
}

// Patterns paint like any fill: with the fourth byte 0.
void clear_fourth_byte(Surface& s) {
    // Monochrome rows are packed bits, so they must not be walked as 32-bit pixels.
    if (s.mono())
        return;
    for (int y = 0; y < s.height(); ++y) {
        std::uint32_t* row = s.row32(y);
        for (int x = 0; x < s.width(); ++x)
            row[x] &= 0x00ffffffu;
    }
}

// The brush's own copy of a bitmap: monochrome stays 1 bpp (coloured at
// use), anything else becomes 32 bpp.
std::shared_ptr<Surface> copy_pattern(Bitmap& b) {
    // dib_pull has to run before any row is read, because a DIB section can keep its bits in a
    // buffer apart from the surface.
    dib_pull(b);
    const Surface& s = *b.surface;
    auto copy = Surface::create(s.width(), s.height(), s.bpp());
    if (!copy)
        return nullptr;
    for (int y = 0; y < s.height(); ++y)
        std::memcpy(copy->row(y), s.row(y),
                    static_cast<std::size_t>(Surface::bitmap_stride(s.width(), s.bpp())));
    clear_fourth_byte(*copy);
    return copy;
}

// The bytes of bits after a packed DIB's header: the run-length data's
// size as the header gives it, else the size of its uncompressed scans.
std::size_t packed_bits_size(const void* packed, const DibFormat& f) {
    // Run-length data has no size that follows from width and height, so only the header can tell
    // it.
    if (f.compression != BI_RLE4 && f.compression != BI_RLE8)
        return f.image_size();
    DWORD size_image = 0;
    // Byte 20 is where biSizeImage stands in a BITMAPINFOHEADER: 4 + 4 + 4 + 2 + 2 + 4 bytes come
    // before it. It is copied with memcpy because the packed block need not be aligned.
    std::memcpy(&size_image, static_cast<const std::uint8_t*>(packed) + 20, 4);
    return size_image;
}

// `size` bounds the packed DIB when its owner knows it (a global memory
// block); a bare pointer is trusted to hold what its header describes.
HBRUSH dib_pattern_brush(const void* packed, UINT usage, std::size_t size = SIZE_MAX) {
    DibFormat f;
    std::size_t header = 0;
    // Parsed here as well as in pattern_from_packed, because the header length and format are
    // needed again below to keep the raw bytes.
    if (!parse_dib_header(packed, size, usage, nullptr, f, &header)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto s = pattern_from_packed(packed, size, usage, nullptr);
    if (!s)
        return nullptr;
    auto b = std::make_shared<Brush>();
    b->style = BS_DIBPATTERN;
    // For this style the color field carries the usage, not a colour.
    b->color = usage;
    b->pattern = std::move(s);
    // With DIB_PAL_COLORS the colour table holds palette indices, whose colours depend on a DC's
    // palette. The packed DIB is kept whole so that pattern_from_packed can be run on it with a
    // DC. When size is known, the earlier call has already checked that header and bits lie within
    // it, so this copy must stay after that call.
    if (usage == DIB_PAL_COLORS) {
        const auto* bytes = static_cast<const std::uint8_t*>(packed);
        b->palette_dib.assign(bytes, bytes + header + packed_bits_size(packed, f));
    }
    return enter_brush(std::move(b));
}

} // namespace

// Decodes a packed DIB into a new 32 bpp surface, or sets the last error and returns null. A DC
// may be given for resolving the colours; dib_pattern_brush has none and passes null.
std::shared_ptr<Surface> kestrel::gdi::pattern_from_packed(const void* packed, std::size_t size,
                                                           UINT usage, const DC* dc) {
    DibFormat f;
    std::size_t header = 0;
    if (!parse_dib_header(packed, size, usage, dc, f, &header)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::size_t bits_size = packed_bits_size(packed, f);
    // Testing size < header first keeps the subtraction from wrapping. With size 100, header 40
    // and 64 bytes of bits, 60 < 64 and the call fails. SIZE_MAX stands for an unknown size and
    // skips the check.
    if (size != SIZE_MAX && (size < header || size - header < bits_size)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto s = Surface::create(f.width, f.height, 32);
    if (!s) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const auto* bits = static_cast<const std::uint8_t*>(packed) + header;
    if (f.compression == BI_RLE4 || f.compression == BI_RLE8) {
        rle_to_surface(f, bits, bits_size, *s);
    } else {
        dib_to_surface(f, bits, *s, 0, f.height);
    }
    clear_fourth_byte(*s);
    return s;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    if (!kestrel::kernel::gui_thread_check("CreateSolidBrush"))
        return nullptr;
    auto b = std::make_shared<Brush>();
    b->style = BS_SOLID;
    b->color = color;
    return enter_brush(std::move(b));
}

HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF color) {
    if (!kestrel::kernel::gui_thread_check("CreateHatchBrush"))
        return nullptr;
    // The styles past the six hatches make solid brushes; beyond them the
    // call fails and leaves the last error alone.
    if (hatch < HS_HORIZONTAL || hatch >= HS_API_MAX)
        return nullptr;
    // A style in range but without a hatch cell becomes a solid brush, so GetObject later reports
    // BS_SOLID for it.
    if (!hatch_cell(hatch))
        return CreateSolidBrush(color);
    auto b = std::make_shared<Brush>();
    b->style = BS_HATCHED;
    b->color = color;
    b->hatch = hatch;
    return enter_brush(std::move(b));
}

HBRUSH WINAPI CreatePatternBrush(HBITMAP hbm) {
    if (!kestrel::kernel::gui_thread_check("CreatePatternBrush"))
        return nullptr;
    Bitmap* bm = bitmap_from_handle(hbm);
    if (!bm) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto b = std::make_shared<Brush>();
    b->style = BS_PATTERN;
    b->pattern = copy_pattern(*bm);
    // The handle is kept only for GetObject to report in lbHatch. Painting needs the copy in
    // pattern, so the application may delete its bitmap while the brush lives on.
    b->source_bitmap = hbm;
    if (!b->pattern) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return enter_brush(std::move(b));
}

HBRUSH WINAPI CreateDIBPatternBrushPt(const VOID* packed, UINT usage) {
    if (!kestrel::kernel::gui_thread_check("CreateDIBPatternBrushPt"))
        return nullptr;
    return dib_pattern_brush(packed, usage);
}

HBRUSH WINAPI CreateDIBPatternBrush(HGLOBAL packed, UINT usage) {
    if (!kestrel::kernel::gui_thread_check("CreateDIBPatternBrush"))
        return nullptr;
    const SIZE_T size = GlobalSize(packed);
    // A size of 0 means there is no usable block, so it is not locked. Once locked, the single
    // path below reaches GlobalUnlock whether or not the brush was made.
    const void* p = size ? GlobalLock(packed) : nullptr;
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The brush keeps its own copy, so the block may be freed afterwards.
    HBRUSH brush = dib_pattern_brush(p, usage, size);
    GlobalUnlock(packed);
    return brush;
}

// Sends each style to the matching create call. The meaning of lbHatch changes with the style: a
// hatch number, a bitmap handle, a pointer to a packed DIB or a global memory handle. For both DIB
// styles lbColor is passed on as the usage.
HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!kestrel::kernel::gui_thread_check("CreateBrushIndirect"))
        return nullptr;
    if (!lb) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    switch (lb->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(lb->lbColor);
    case BS_NULL: {
        auto b = std::make_shared<Brush>();
        b->style = BS_NULL;
        return enter_brush(std::move(b));
    }
    case BS_HATCHED:
        return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    case BS_PATTERN:
    case BS_PATTERN8X8:
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    case BS_DIBPATTERNPT:
        return dib_pattern_brush(reinterpret_cast<const void*>(lb->lbHatch), lb->lbColor);
    case BS_DIBPATTERN:
        return CreateDIBPatternBrush(reinterpret_cast<HGLOBAL>(lb->lbHatch), lb->lbColor);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

// ---- Pens --------------------------------------------------------------------------

namespace {
// The pen counterpart of enter_brush: a null handle from add_pen becomes ERROR_NOT_ENOUGH_MEMORY.
HPEN enter_pen(std::shared_ptr<Pen> p) {
    HPEN h = add_pen(std::move(p));
    if (!h)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return h;
}
} // namespace

HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
    if (!kestrel::kernel::gui_thread_check("CreatePen"))
        return nullptr;
    if (style < PS_SOLID || style > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (style == PS_NULL)
        return static_cast<HPEN>(stock_object(NULL_PEN)); // one invisible pen serves all
    auto p = std::make_shared<Pen>();
    p->style = static_cast<DWORD>(style);
    // The smallest int has no positive counterpart, so it is raised to -0x7fffffff before the
    // negation and gives 0x7fffffff. A width of -3 gives 3, and 0 stays 0.
    p->width = width < 0 ? -std::max(width, -0x7fffffff) : width; // a width's sign is dropped
    p->color = color;
    // Styled lines exist only one pixel wide; wider ones draw solid.
    if (p->width > 1 && style >= PS_DASH && style <= PS_DASHDOTDOT)
        p->style = PS_SOLID;
    return enter_pen(std::move(p));
}

HPEN WINAPI CreatePenIndirect(const LOGPEN* lp) {
    if (!kestrel::kernel::gui_thread_check("CreatePenIndirect"))
        return nullptr;
    if (!lp) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

// Checks the arguments in stages, then builds an extended pen that keeps the whole style word,
// including the type, cap and join bits. The order of the checks decides which faulty calls fail
// and which still get the null pen.
HPEN WINAPI ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* lb, DWORD count,
                         const DWORD* entries) {
    if (!kestrel::kernel::gui_thread_check("ExtCreatePen"))
        return nullptr;
    // The lambda returns a nullptr_t, which converts to HPEN at each return.
    auto fail = [] {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    };
    if (!lb)
        return fail();
    const DWORD line = style & PS_STYLE_MASK;
    const bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
    constexpr DWORD kKnown = PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK | PS_TYPE_MASK;
    // Bits outside the known masks are refused, and each field is compared with its highest
    // defined value, since the masks leave room for undefined ones.
    if (line > PS_ALTERNATE || (style & PS_TYPE_MASK) > PS_GEOMETRIC || (style & ~kKnown) ||
        (style & PS_ENDCAP_MASK) > PS_ENDCAP_FLAT || (style & PS_JOIN_MASK) > PS_JOIN_MITER)
        return fail();
    // A cosmetic pen must be exactly 1 wide and cannot be PS_INSIDEFRAME; the next check keeps
    // PS_ALTERNATE for cosmetic pens.
    if (!geometric && (width != 1 || line == PS_INSIDEFRAME))
        return fail();
    if (geometric && line == PS_ALTERNATE)
        return fail();
    // A user style needs 1 to 16 entries and a pointer to them. Any other style must come with
    // count 0 and a null pointer.
    if (line == PS_USERSTYLE) {
        if (!count || count > 16 || !entries)
            return fail();
    } else if (count || entries) {
        return fail();
    }
    // Comes after the style checks, so a null pen with a bad style word or stray entries still
    // fails. It comes before the brush and width checks, which therefore do not apply to it.
    if (line == PS_NULL)
        return static_cast<HPEN>(stock_object(NULL_PEN));
    if (!geometric && lb->lbStyle != BS_SOLID)
        return fail();
    // The pen stores its width as an int, so a larger value would turn negative in the cast below.
    if (width > 0x7fffffffu)
        return fail();
    auto p = std::make_shared<Pen>();
    p->style = style;
    p->width = static_cast<int>(width);
    p->color = lb->lbColor;
    p->extended = true;
    p->brush_style = lb->lbStyle;
    p->hatch = lb->lbHatch;
    if (line == PS_USERSTYLE)
        p->user_style.assign(entries, entries + count);
    if (geometric && lb->lbStyle != BS_SOLID) {
        // The pen keeps its own brush, as a pattern brush keeps its bitmap.
        HBRUSH hb = CreateBrushIndirect(lb);
        if (!hb)
            return nullptr;
        // share_brush takes a shared pointer before the temporary handle is deleted. The brush is
        // selected nowhere, so DeleteObject does not refuse it, and the object then lives exactly
        // as long as something shares it.
        p->brush = share_brush(hb);
        DeleteObject(hb);
    }
    return enter_pen(std::move(p));
}

// ---- Palettes ------------------------------------------------------------------------

HPALETTE WINAPI CreatePalette(const LOGPALETTE* lp) {
    if (!kestrel::kernel::gui_thread_check("CreatePalette"))
        return nullptr;
    if (!lp || lp->palVersion != 0x300 || lp->palNumEntries == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto p = std::make_shared<Palette>();
    // The entries are copied, so the caller's LOGPALETTE is not needed after the call.
    p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    HPALETTE h = add_palette(std::move(p));
    if (!h)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return h;
}

// 256 colours for halftoning: the static colours in their places of the
// system palette, a 6 x 6 x 6 colour cube and a ramp of greys between them.
HPALETTE WINAPI CreateHalftonePalette(HDC hdc) {
    GDI_DC(dc, hdc, "CreateHalftonePalette", nullptr);
    (void)dc;
    const auto& sys = system_palette();
    auto p = std::make_shared<Palette>();
    // The first ten system colours fill indices 0 to 9. The cube's 216 and the 20 greys take 10 to
    // 245, so the tail copied from 246 keeps its system positions. Changing the number of cube or
    // grey entries would shift that tail.
    p->entries.assign(sys.begin(), sys.begin() + 10);
    // Six levels 51 apart run from 0 to 255. Red varies slowest: r 1, g 2, b 3 lands at 10 + 36 +
    // 12 + 3 = 61 with the colour (51, 102, 153).
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p->entries.push_back(PALETTEENTRY{static_cast<BYTE>(r * 51),
                                                  static_cast<BYTE>(g * 51),
                                                  static_cast<BYTE>(b * 51), 0});
    for (int i = 1; i <= 20; ++i) {
        // Dividing by 21 leaves out black and white, which the cube already has: the ramp runs
        // from 12 at i = 1 to 242 at i = 20.
        auto v = static_cast<BYTE>(i * 255 / 21);
        p->entries.push_back(PALETTEENTRY{v, v, v, 0});
    }
    p->entries.insert(p->entries.end(), sys.begin() + 246, sys.end());
    HPALETTE h = add_palette(std::move(p));
    if (!h)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return h;
}

// Works like SelectObject for the other counted kinds, and the count raised here is what makes
// DeleteObject refuse a palette in use. The last argument has no effect.
HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hpal, BOOL) {
    GDI_DC(dc, hdc, "SelectPalette", nullptr);
    auto p = share_palette(hpal);
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HPALETTE old = dc->st.palette_handle;
    swap_selected(dc->st.palette, std::move(p));
    dc->st.palette_handle = hpal;
    return old;
}

UINT WINAPI RealizePalette(HDC hdc) {
    GDI_DC(dc, hdc, "RealizePalette", GDI_ERROR);
    // The surface is true colour: nothing is mapped into a hardware
    // palette. We answer how many logical entries the DC would realise:
    // all of an application palette, none of the default one (its colours
    // are the static ones).
    const Palette* p = dc->st.palette.get();
    if (!p || p->stock)
        return 0;
    return static_cast<UINT>(p->entries.size());
}

// A null buffer asks for the total number of entries, and start and count are then ignored.
UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT start, UINT count, LPPALETTEENTRY out) {
    if (!kestrel::kernel::gui_thread_check("GetPaletteEntries"))
        return 0;
    Palette* p = palette_from_handle(hpal);
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const UINT n = static_cast<UINT>(p->entries.size());
    if (!out)
        return n;
    if (start >= n)
        return 0;
    // start < n holds here, so n - start cannot wrap. With 16 entries, start 12 and count 10, 4
    // entries are copied.
    UINT c = std::min(count, n - start);
    std::copy_n(p->entries.begin() + start, c, out);
    return c;
}

UINT WINAPI SetPaletteEntries(HPALETTE hpal, UINT start, UINT count, const PALETTEENTRY* in) {
    if (!kestrel::kernel::gui_thread_check("SetPaletteEntries"))
        return 0;
    Palette* p = palette_from_handle(hpal);
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const UINT n = static_cast<UINT>(p->entries.size());
    // A stock palette, a null input or a start past the end changes nothing and returns 0 without
    // setting the last error.
    if (!in || p->stock || start >= n)
        return 0;
    UINT c = std::min(count, n - start);
    // Writes into the shared palette itself, so each DC that has it selected sees the new entries
    // without selecting it again.
    std::copy_n(in, c, p->entries.begin() + start);
    return c;
}

BOOL WINAPI ResizePalette(HPALETTE hpal, UINT n) {
    if (!kestrel::kernel::gui_thread_check("ResizePalette"))
        return FALSE;
    Palette* p = palette_from_handle(hpal);
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Zero is refused as well, which keeps the rule set by CreatePalette that a palette has at
    // least one entry.
    if (p->stock || n == 0 || n > 0xffff) { // a palette counts its entries in a WORD
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    p->entries.resize(n, PALETTEENTRY{0, 0, 0, 0}); // new entries are black
    return TRUE;
}

// Only entries made PC_RESERVED may change; on a true-colour screen that
// is all an animation does.
BOOL WINAPI AnimatePalette(HPALETTE hpal, UINT start, UINT count, const PALETTEENTRY* in) {
    if (!kestrel::kernel::gui_thread_check("AnimatePalette"))
        return FALSE;
    Palette* p = palette_from_handle(hpal);
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!in || p->stock)
        return FALSE;
    const UINT n = static_cast<UINT>(p->entries.size());
    // start < n is tested before n - start is formed, so the unsigned subtraction cannot wrap.
    // With 16 entries, start 14 and count 5, only entries 14 and 15 are visited.
    for (UINT i = 0; i < count && start < n && i < n - start; ++i) {
        PALETTEENTRY& e = p->entries[start + i];
        // The old flags are kept and those in the input ignored, so a reserved entry stays
        // reserved and can be animated again.
        if (e.peFlags & PC_RESERVED)
            e = PALETTEENTRY{in[i].peRed, in[i].peGreen, in[i].peBlue, e.peFlags};
    }
    // TRUE means that the call was accepted, even when no entry in the range was reserved and
    // nothing changed.
    return TRUE;
}

UINT WINAPI GetSystemPaletteUse(HDC hdc) {
    GDI_DC(dc, hdc, "GetSystemPaletteUse", SYSPAL_ERROR);
    (void)dc;
    return SYSPAL_STATIC;
}

// The screen has no hardware palette whose static colours could be given up.
UINT WINAPI SetSystemPaletteUse(HDC hdc, UINT) {
    GDI_DC(dc, hdc, "SetSystemPaletteUse", SYSPAL_ERROR);
    (void)dc;
    return SYSPAL_ERROR;
}

UINT WINAPI GetNearestPaletteIndex(HPALETTE hpal, COLORREF color) {
    if (!kestrel::kernel::gui_thread_check("GetNearestPaletteIndex"))
        return CLR_INVALID;
    Palette* p = palette_from_handle(hpal);
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return CLR_INVALID;
    }
    // One table element is pushed per entry in order, so the index found in the table is also the
    // palette index. RGBQUAD lists blue first, hence the reversed fields.
    std::vector<RGBQUAD> table;
    for (const auto& e : p->entries)
        table.push_back(RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0});
    // The mask drops the high byte of the COLORREF, so a palette-index or palette-relative colour
    // is matched by its low 24 bits as plain RGB.
    return static_cast<UINT>(nearest_index(table, color & 0xffffff));
}

COLORREF WINAPI GetNearestColor(HDC hdc, COLORREF color) {
    GDI_DC(dc, hdc, "GetNearestColor", CLR_INVALID);
    // The colour is resolved against the DC first, so that the monochrome test below works on the
    // resolved colour. A monochrome DC can then answer only black or white.
    COLORREF c = resolve_color(*dc, color);
    if (dc->mono())
        return colorref_to_mono(c) ? RGB(255, 255, 255) : RGB(0, 0, 0);
    return c;
}

UINT WINAPI GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, LPPALETTEENTRY out) {
    GDI_DC(dc, hdc, "GetSystemPaletteEntries", 0);
    (void)dc;
    const auto& all = system_palette();
    if (!out)
        return static_cast<UINT>(all.size());
    if (start >= all.size())
        return 0;
    // start lies below the size at this point, so the subtraction cannot wrap and the copy stops
    // at the last system entry.
    UINT n = std::min<UINT>(count, static_cast<UINT>(all.size()) - start);
    std::copy_n(all.begin() + start, n, out);
    return n;
}
