// BitBlt, PatBlt, StretchBlt and MaskBlt.
#include "platform/gdi/api.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/rop.h"

#include <algorithm>

using namespace kestrel::gdi;

namespace {

RECT device_rect(const DC& dc, int x, int y, int w, int h) {
    // The far corner is added up in logical units and then mapped, so rectangles that share a
    // logical edge share the device edge too.
    return dc.lp_to_dp(RECT{x, y, add_coord(x, w), add_coord(y, h)});
}

PatternTile dc_pattern(const DC& dc, std::uint8_t code) {
    // Without a selected brush, a code that does read the pattern gets the default one-pixel tile,
    // whose word is 0.
    if (!rop_uses_pat(code) || !dc.st.brush)
        return PatternTile{};
    return realize_brush(dc, *dc.st.brush);
}

// The shared body of BitBlt and StretchBlt: the destination rectangle in
// logical units, and the source's when the operation reads one.
BOOL transfer(DC& dst, int xd, int yd, int wd, int hd, HDC hsrc, int xs, int ys, int ws, int hs,
              std::uint8_t code, bool stretch) {
    PatternTile pat = dc_pattern(dst, code);
    // A code that reads no source returns before `hsrc` is looked at, which is why PatBlt can pass
    // a null handle and zero sizes.
    if (!rop_uses_src(code)) {
        RECT r = device_rect(dst, xd, yd, wd, hd);
        blit(dst, r, BlitSource{}, &pat, code);
        return TRUE;
    }
    DC* src = dc_from_handle(hsrc);
    if (!src)
        return FALSE;
    auto ss = src->surface();
    if (!ss) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Held until the function returns, so the source's pixels stay in step for the whole copy.
    SurfaceGuard src_guard(*src);
    // Both corners are mapped and the sizes taken from their differences, so a mapping that flips
    // an axis yields a negative size.
    POINT da = dst.lp_to_dp(POINT{xd, yd}),
          db = dst.lp_to_dp(POINT{add_coord(xd, wd), add_coord(yd, hd)});
    POINT sa = src->lp_to_dp(POINT{xs, ys}),
          sb = src->lp_to_dp(POINT{add_coord(xs, ws), add_coord(ys, hs)});
    // The source surface is addressed directly and needs its DC's origin added; the destination
    // stays in device coordinates, as blit takes it.
    sa.x += src->origin.x;
    sa.y += src->origin.y;
    sb.x += src->origin.x;
    sb.y += src->origin.y;
    const int dw = db.x - da.x, dh = db.y - da.y, sw = sb.x - sa.x, sh = sb.y - sa.y;
    // Plain BitBlt with equal device sizes, zero included. If the DCs scale differently, say 10
    // units become 20 pixels here and 10 there, even BitBlt ends in stretch_blit.
    if (!stretch && dw == sw && dh == sh && dw >= 0 && dh >= 0) {
        BlitSource bs{ss.get(), sa, src->st.bk_color};
        blit(dst, RECT{da.x, da.y, db.x, db.y}, bs, &pat, code);
        return TRUE;
    }
    // A stretch between equal positive sizes is a plain copy; zero and mirrored sizes go on to
    // stretch_blit.
    if (dw == sw && dh == sh && dw > 0 && dh > 0) {
        BlitSource bs{ss.get(), sa, src->st.bk_color};
        blit(dst, RECT{da.x, da.y, db.x, db.y}, bs, &pat, code);
        return TRUE;
    }
    stretch_blit(dst, da.x, da.y, dw, dh, *ss, sa.x, sa.y, sw, sh, src->st.bk_color, &pat, code);
    return TRUE;
}

} // namespace

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    GDI_DC(dc, hdc, "BitBlt", FALSE);
    GDI_SINK(dc, "BitBlt", TRUE);
    return transfer(*dc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop_table(rop), false);
}

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    GDI_DC(dc, hdc, "PatBlt", FALSE);
    const std::uint8_t code = rop_table(rop);
    // SRCCOPY's table 0xCC reads the source and is refused here; PATCOPY's 0xF0 does not and
    // passes.
    if (rop_uses_src(code)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    GDI_SINK(dc, "PatBlt", TRUE);
    return transfer(*dc, x, y, w, h, nullptr, 0, 0, 0, 0, code, false);
}

BOOL WINAPI StretchBlt(HDC hdcDest, int xd, int yd, int wd, int hd, HDC hdcSrc, int xs, int ys,
                       int ws, int hs, DWORD rop) {
    GDI_DC(dc, hdcDest, "StretchBlt", FALSE);
    GDI_SINK(dc, "StretchBlt", TRUE);
    return transfer(*dc, xd, yd, wd, hd, hdcSrc, xs, ys, ws, hs, rop_table(rop), true);
}

BOOL WINAPI MaskBlt(HDC hdcDest, int xd, int yd, int w, int h, HDC hdcSrc, int xs, int ys,
                    HBITMAP hbmMask, int xm, int ym, DWORD rop) {
    GDI_DC(dc, hdcDest, "MaskBlt", FALSE);
    GDI_SINK(dc, "MaskBlt", TRUE);
    const std::uint8_t fore = rop_table(rop);
    // The top byte is a second truth table, handed to blit with the mask. With 0xAACC0020 `fore`
    // is 0xCC, which copies the source, and `back` is 0xAA, which keeps the destination.
    const std::uint8_t back = static_cast<std::uint8_t>(rop >> 24);
    // Without a mask this is a BitBlt with the foreground code, and `back` is ignored.
    if (!hbmMask)
        return transfer(*dc, xd, yd, w, h, hdcSrc, xs, ys, w, h, fore, false);
    Bitmap* mask = bitmap_from_handle(hbmMask);
    if (!mask) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!mask->surface->mono()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Either code may be applied in the same call, so source and pattern are prepared if one of
    // the two needs them.
    const bool uses_src = rop_uses_src(fore) || rop_uses_src(back);
    BlitSource bs;
    // Shares ownership of the source surface while `bs` holds only a raw pointer to it.
    std::shared_ptr<Surface> ss;
    DC* src = nullptr;
    if (uses_src) {
        src = dc_from_handle(hdcSrc);
        if (!src)
            return FALSE;
        ss = src->surface();
        if (!ss) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        POINT sa = src->lp_to_dp(POINT{xs, ys});
        bs = BlitSource{ss.get(), POINT{sa.x + src->origin.x, sa.y + src->origin.y},
                        src->st.bk_color};
    }
    PatternTile pat;
    if ((rop_uses_pat(fore) || rop_uses_pat(back)) && dc->st.brush)
        pat = realize_brush(*dc, *dc->st.brush);
    RECT r = device_rect(*dc, xd, yd, w, h);
    // The mask has no DC, so xm and ym are used as given, with no mapping.
    BlitMask m{mask->surface.get(), POINT{xm, ym}, back};
    blit(*dc, r, bs, &pat, fore, &m);
    return TRUE;
}
