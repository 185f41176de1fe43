// Palettes, palette bitmaps and the palette-bitmap registry.
#include "source/winapi/palette.h"

#include "runtime/function.h"
#include "runtime/value.h"
#include "source/winapi/bitmap_state.h"
#include "source/winapi/bitmaps.h"
#include "source/winapi/dib.h"
#include "source/winapi/gdi_scope.h"
#include "source/winapi/handles.h"
#include "source/winapi/resources.h"

#include <string>
#include <vector>

namespace kestrel {

namespace {

// Turns bitmap files and resources into bitmap and palette pairs, draws them, and keeps track of
// which image's palette has priority on palette displays. A pair is read or loaded first, then
// registered with its window by pal_bmp_new, drawn, and finally given to pal_bmp_free, which
// clears its record and deletes both objects. The records, the foreground choice and the
// palette_aware flag live in the shared bitmap state reached through this accessor. The two
// palette events switch that flag, and drawing reads it to decide whether a palette is selected as
// foreground or background.
BitmapState& st() {
    return bitmap_state();
}

// A bitmap of the DIB, realised through its own palette when the table
// holds more than 16 colours.
PalBitmap pal_bitmap_from_dib(HDC dc, const DibView& dib) {
    PalBitmap out;
    ScreenOr screen(dc);
    HDC use = screen.get();
    if (!use)
        return out;
    HPALETTE old = nullptr;
    // A table of 16 entries leaves the palette handle null, one of 17 gets a palette; the drawing
    // code accepts null and then selects nothing.
    if (dib.colors.size() > 16) {
        out.palette = palette_from_colors(dib.colors);
        ks_add_resource(out.palette, "PAL");
        if (out.palette) {
            // The palette has to be selected and realised before the bitmap is built, so that the
            // colours are matched against it and not against the palette the DC held before.
            old = SelectPalette(use, out.palette, FALSE);
            RealizePalette(use);
        }
    }
    out.bitmap = bitmap_from_dib(use, dib);
    ks_add_resource(out.bitmap, "BMP");
    // Puts the DC's own palette back, so the new one is free to be deleted later.
    if (old) {
        SelectPalette(use, old, TRUE);
        RealizePalette(use);
    }
    return out;
}

// All three conditions matter: without palette_aware no image gets priority, whatever the
// foreground index says.
bool is_foreground_palette(HPALETTE pal) {
    return st().palette_aware && st().foreground != 0 && pal == st().fore.palette;
}

// The index handed back counts from 1, because a foreground of 0 means "none". Searching for a
// null bitmap finds a cleared record, which pal_bmp_new reuses.
PaletteRecord* find_record(HBITMAP bitmap, std::size_t* index = nullptr) {
    auto& recs = st().records;
    for (std::size_t i = 0; i < recs.size(); ++i)
        if (recs[i].bitmap == bitmap) {
            if (index)
                *index = i + 1;
            return &recs[i];
        }
    return nullptr;
}

// Takes the index counted from 1 and must not be called with 0. The fore member is a copy of the
// record, so the foreground has to change here for index and copy to stay in step.
void make_foreground(std::size_t index) {
    st().foreground = index;
    st().fore = st().records[index - 1];
}

// Selects a palette into a DC for one scope and puts the old one back.
class PaletteScope {
public:
    PaletteScope(HDC dc, HPALETTE pal, bool fore) : dc_(dc) {
        if (!pal)
            return;
        // The last argument of SelectPalette means "force background", hence the inversion of
        // fore.
        old_ = SelectPalette(dc, pal, fore ? FALSE : TRUE);
        RealizePalette(dc);
    }
    ~PaletteScope() {
        // A null old_ means that no palette was given or that selecting it failed, so there is
        // nothing to put back.
        if (old_)
            SelectPalette(dc_, old_, TRUE);
    }
    PaletteScope(const PaletteScope&) = delete;
    PaletteScope& operator=(const PaletteScope&) = delete;

private:
    HDC dc_;
    HPALETTE old_ = nullptr;
};

} // namespace

PalBitmap pal_bmp_read(HDC dc, std::string_view file) {
    const auto bytes = read_file_bytes(file);
    // An unreadable file and one that fails the DIB check look the same to the caller: two null
    // handles.
    if (!bytes)
        return {};
    const auto dib = check_bmp_file(bytes->data.get(), bytes->size);
    if (!dib)
        return {};
    return pal_bitmap_from_dib(dc, *dib);
}

PalBitmap pal_bmp_load(LPCSTR name) {
    HMODULE module = get_resources();
    HRSRC res = FindResourceA(module, name, RT_BITMAP);
    if (!res)
        return {};
    HGLOBAL loaded = LoadResource(module, res);
    const auto* data = static_cast<const BYTE*>(LockResource(loaded));
    const DWORD size = SizeofResource(module, res);
    // The resource is a packed DIB from outside the program: checked like a
    // file before GDI sees it.
    const auto dib = data ? check_packed_dib(data, size) : std::nullopt;
    // The bitmap is built while the resource data is still held; FreeResource must come after it.
    PalBitmap out = dib ? pal_bitmap_from_dib(nullptr, *dib) : PalBitmap{};
    FreeResource(loaded);
    return out;
}

// Draws at natural size or stretched. Stretching needs both a width and a height, and at least one
// must differ from the bitmap: a 32 by 32 image with 64 and 32 is stretched, with 64 and 0 it is
// drawn at 32 by 32. The raster operation and transparency apply to the unstretched case only.
void pal_bmp_draw(HDC dc, int row, int col, HBITMAP bitmap, HPALETTE palette, int width, int height,
                  DWORD rop, bool transparent, COLORREF pane) {
    if (!dc || !bitmap)
        return;
    if (rop == 0)
        rop = SRCCOPY;
    BITMAP bm{};
    if (!GetObjectA(bitmap, sizeof bm, &bm))
        return;
    const int w = bm.bmWidth, h = bm.bmHeight;
    HDC mem = CreateCompatibleDC(dc);
    if (!mem)
        return;
    // GDI lets a bitmap be selected into one memory DC at a time, so the caller must not have it
    // selected elsewhere. The old object is kept so the bitmap can be released before the DC is
    // deleted.
    HGDIOBJ old_bm = SelectObject(mem, bitmap);
    const bool fore = is_foreground_palette(palette);
    const bool scaled = width != 0 && height != 0 && (width != w || height != h);
    if (scaled) {
        PaletteScope p1(dc, palette, fore);
        PaletteScope p2(mem, palette, fore);
        // COLORONCOLOR drops surplus lines instead of combining their pixels, which would spoil a
        // colour image. The old mode returns because the DC belongs to the caller.
        const int old_mode = SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, col, row, width, height, mem, 0, 0, w, h, SRCCOPY);
        SetStretchBltMode(dc, old_mode);
    } else {
        // The top left pixel names the transparent colour.
        const COLORREF key = GetPixel(mem, 0, 0);
        PaletteScope p(dc, palette, fore);
        // When the key already equals the pane, replacing it would change nothing, so the plain
        // copy below serves. The same path is taken when the pixel could not be read.
        if (transparent && key != CLR_INVALID && key != pane) {
            // The caller's bitmap is left as it is: the key colour is
            // replaced by the pane in a scratch copy.
            HDC tmp = CreateCompatibleDC(dc);
            HBITMAP canvas = CreateCompatibleBitmap(dc, w, h);
            if (tmp && canvas) {
                HGDIOBJ old_canvas = SelectObject(tmp, canvas);
                HBRUSH brush = CreateSolidBrush(pane);
                RECT all{0, 0, w, h};
                FillRect(tmp, &all, brush);
                DeleteObject(brush);
                TransparentBlt(tmp, 0, 0, w, h, mem, 0, 0, w, h, key);
                BitBlt(dc, col, row, w, h, tmp, 0, 0, rop);
                // The canvas must leave the DC before it is deleted, as GDI does not delete a
                // bitmap that is still selected.
                SelectObject(tmp, old_canvas);
            }
            if (canvas)
                DeleteObject(canvas);
            if (tmp)
                DeleteDC(tmp);
        } else {
            BitBlt(dc, col, row, w, h, mem, 0, 0, rop);
        }
    }
    SelectObject(mem, old_bm);
    DeleteDC(mem);
}

// Registers a bitmap once: a known bitmap overwrites its own record, otherwise a cleared record is
// reused, and only then does the list grow. With both a window and a palette the image becomes the
// foreground at once.
void pal_bmp_new(HWND wnd, HBITMAP bitmap, HPALETTE palette) {
    if (!bitmap)
        return;
    std::size_t index = 0;
    PaletteRecord* rec = find_record(bitmap, &index);
    if (!rec)
        rec = find_record(nullptr, &index);
    if (!rec) {
        st().records.push_back({});
        // The size after the push is the new record's index counted from 1.
        index = st().records.size();
        rec = &st().records.back();
    }
    *rec = PaletteRecord{wnd, palette, bitmap};
    if (wnd && palette)
        make_foreground(index);
}

void pal_bmp_free(HBITMAP bitmap, HPALETTE palette) {
    // The record goes with the objects: a record left behind would later
    // select a deleted palette and invalidate a window that may be gone.
    if (bitmap) {
        std::size_t index = 0;
        // The record is blanked, not erased, because erasing would shift the later ones and leave
        // the stored foreground index pointing at the wrong image.
        if (PaletteRecord* rec = find_record(bitmap, &index)) {
            *rec = PaletteRecord{};
            if (st().foreground == index) {
                st().foreground = 0;
                st().fore = PaletteRecord{};
            }
        }
    }
    delete_object(bitmap);
    delete_object(palette);
}

// Makes a registered image the foreground and answers the pair that is foreground after the call.
// A bitmap without a record, window or palette changes nothing.
ForeResult set_fore_bmp(HBITMAP bitmap, HPALETTE palette) {
    // Noted before any change: the call that sets the very first foreground still answers no
    // result.
    const bool had_foreground = st().foreground != 0;
    if (had_foreground && st().fore.bitmap == bitmap && st().fore.palette == palette)
        return {true, {bitmap, palette}};
    std::size_t index = 0;
    if (bitmap) {
        if (PaletteRecord* rec = find_record(bitmap, &index); rec && rec->wnd && rec->palette) {
            make_foreground(index);
            // Without palette awareness the priority has no effect on drawing, so a repaint would
            // be wasted.
            if (st().palette_aware)
                InvalidateRect(rec->wnd, nullptr, FALSE);
        }
    }
    if (!had_foreground)
        return {};
    return {true, {st().fore.bitmap, st().fore.palette}};
}

int qry_new_pal_event() {
    // Set even when there is no foreground yet, so that an image registered later is drawn with
    // priority.
    st().palette_aware = true;
    if (st().foreground == 0)
        return 0;
    HWND wnd = st().fore.wnd;
    HDC dc = GetDC(wnd);
    if (!dc)
        return 0;
    HPALETTE old = SelectPalette(dc, st().fore.palette, FALSE);
    const UINT mapped = RealizePalette(dc);
    // The window is repainted even when no entry was remapped; only a failed realisation skips it.
    if (mapped != GDI_ERROR)
        InvalidateRect(wnd, nullptr, FALSE);
    if (old)
        SelectPalette(dc, old, TRUE);
    ReleaseDC(wnd, dc);
    return mapped == GDI_ERROR ? -1 : static_cast<int>(mapped);
}

// When the palette was changed by a window outside the registry, priority is given up first. The
// second loop then no longer spares the foreground image, and all registered windows with a
// palette are repainted. A change by one of our own windows leaves the foreground image alone.
int pal_chg_event(HWND changer) {
    if (st().palette_aware) {
        bool ours = false;
        for (const auto& r : st().records)
            ours = ours || (r.wnd && r.wnd == changer);
        if (!ours)
            st().palette_aware = false;
    }
    for (const auto& r : st().records)
        if (r.wnd && r.palette && !is_foreground_palette(r.palette))
            InvalidateRect(r.wnd, nullptr, FALSE);
    return 0;
}

// ---------------------------------------------------------------------------
// The natives by name

namespace {

using rt::Args;
using rt::Value;

Value pair(const PalBitmap& p) {
    return Value::array({handle_value(p.bitmap), handle_value(p.palette)});
}

Value fn_palbmpread(Args a) {
    return pair(pal_bmp_read(value_handle<HDC>(a[0]), a[1].str()));
}
Value fn_palbmpload(Args a) {
    if (a[0].is_string())
        return pair(pal_bmp_load(std::string(a[0].str()).c_str()));
    // Resource ids are 16 bits wide, so the cast keeps the low word: 65537 would load resource 1.
    if (a[0].is_number())
        return pair(pal_bmp_load(MAKEINTRESOURCEA(static_cast<WORD>(a[0].as_int()))));
    return pair({});
}
Value fn_palbmpdraw(Args a) {
    pal_bmp_draw(value_handle<HDC>(a[0]), static_cast<int>(a[1].as_int()),
                 static_cast<int>(a[2].as_int()), value_handle<HBITMAP>(a[3]),
                 value_handle<HPALETTE>(a[4]), static_cast<int>(a[5].as_int()),
                 static_cast<int>(a[6].as_int()), static_cast<DWORD>(a[7].as_int()), a[8].logical(),
                 static_cast<COLORREF>(a[9].as_int()));
    return Value();
}
Value fn_palbmpnew(Args a) {
    pal_bmp_new(value_handle<HWND>(a[0]), value_handle<HBITMAP>(a[1]),
                value_handle<HPALETTE>(a[2]));
    return Value();
}
Value fn_palbmpfree(Args a) {
    pal_bmp_free(value_handle<HBITMAP>(a[0]), value_handle<HPALETTE>(a[1]));
    return Value();
}
Value fn_setforebmp(Args a) {
    auto r = set_fore_bmp(value_handle<HBITMAP>(a[0]), value_handle<HPALETTE>(a[1]));
    return r.has_result ? pair(r.pair) : Value();
}
Value fn_qrynewpalevent(Args) {
    return Value(qry_new_pal_event());
}
Value fn_palchgevent(Args a) {
    return Value(pal_chg_event(value_handle<HWND>(a[0])));
}

const rt::FunctionRegistrar r1("PALBMPREAD", &fn_palbmpread);
const rt::FunctionRegistrar r1b("PALBMPLOAD", &fn_palbmpload);
const rt::FunctionRegistrar r2("PALBMPDRAW", &fn_palbmpdraw);
const rt::FunctionRegistrar r3("PALBMPNEW", &fn_palbmpnew);
const rt::FunctionRegistrar r4("PALBMPFREE", &fn_palbmpfree);
const rt::FunctionRegistrar r5("SETFOREBMP", &fn_setforebmp);
const rt::FunctionRegistrar r6("QRYNEWPALEVENT", &fn_qrynewpalevent);
const rt::FunctionRegistrar r7("PALCHGEVENT", &fn_palchgevent);

} // namespace

} // namespace kestrel
