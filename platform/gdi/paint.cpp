/*
 * Paints spans and coverage masks onto a DC's surface, at 32 bits per pixel or monochrome. A brush
 * is first realised as a PatternTile whose colours are already surface words; the spans are then
 * moved by the DC origin, cut against the clip rectangles and painted row by row through the DC's
 * ROP2 code. Coverage masks take a separate path that blends one colour and ignores the ROP2 code.
 * Both paths hold a SurfaceGuard while they draw, so that a DIB section with separate bits is
 * converted before the drawing and written back after it.
 */
#include "platform/gdi/paint.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace kestrel::gdi {

// Covers the whole bitmap: the oversized bottom is cut to the bitmap's height when the rows are
// turned into scan lines.
SurfaceGuard::SurfaceGuard(DC& dc) : SurfaceGuard(dc, 0, static_cast<int>(kMaxCoord)) {}

// Does nothing unless the DC is a memory DC whose bitmap has separate DIB bits; bitmap_ then stays
// null and the destructor skips its work too. An inner guard neither pulls nor pushes, so its rows
// must lie within those of the outermost guard.
SurfaceGuard::SurfaceGuard(DC& dc, int top, int bottom) : top_(top), bottom_(bottom) {
    if (dc.kind != DcKind::Memory || !dc.st.bitmap || !dc.st.bitmap->dib_bits)
        return;
    bitmap_ = dc.st.bitmap;
    // A guard inside another one is covered by the outer guard's rows.
    if (bitmap_->guard_depth++ == 0)
        dib_pull(*bitmap_, top_, bottom_);
}

SurfaceGuard::~SurfaceGuard() {
    // Guards unwind in reverse order, so the one that brings the depth to zero is the one that
    // pulled, and it pushes the same rows.
    if (bitmap_ && --bitmap_->guard_depth == 0)
        dib_push(*bitmap_, top_, bottom_);
}

COLORREF resolve_color(const DC& dc, COLORREF c) {
    // The top byte selects the kind of colour. 0x01000007 with the default palette gives entry 7,
    // RGB(192, 192, 192); a missing palette or an index past its end gives black. Any other top
    // byte is dropped and the low 24 bits are taken as RGB.
    switch (c >> 24) {
    case 0x01: { // PALETTEINDEX
        const Palette* p = dc.st.palette.get();
        WORD i = LOWORD(c);
        if (!p || i >= p->entries.size())
            return 0;
        const auto& e = p->entries[i];
        return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    default:
        return c & 0xffffff;
    }
}

std::uint32_t color_to_word(const DC& dc, COLORREF c) {
    c = resolve_color(dc, c);
    // Monochrome colours are widened to all ones or all zeros, so the bitwise ROP2 formulas work
    // on them as on colour words; the painter keeps bit 0.
    if (dc.mono())
        return colorref_to_mono(c) ? 0xffffffffu : 0u;
    return colorref_to_pixel(c);
}

std::uint32_t ink_to_word(const DC& dc, COLORREF c) {
    if (!dc.mono())
        return color_to_word(dc, c);
    // On a monochrome surface black and white are themselves; the
    // background colour takes its nearest, and any other colour the
    // opposite of that, so it shows against the background.
    c = resolve_color(dc, c);
    if (c == RGB(0, 0, 0))
        return 0u;
    if (c == RGB(255, 255, 255))
        return 0xffffffffu;
    const COLORREF bk = resolve_color(dc, dc.st.bk_color);
    const std::uint32_t background = colorref_to_mono(bk);
    // With a white background, red differs from it and gets the opposite, black; with a black
    // background the same red comes out white.
    return (c == bk ? background : !background) ? 0xffffffffu : 0u;
}

// For example R2_MASKPEN is 9, and 9 - 1 = 8 has only bit 3 set, the case where pen and
// destination are both 1, hence d & p. The inverting codes also set the unused top byte, so
// callers mask the result. An unknown code acts as R2_COPYPEN.
std::uint32_t apply_rop2(int rop2, std::uint32_t p, std::uint32_t d) {
    // R2 code minus one is a truth table indexed by (pen << 1 | dst).
    switch (rop2) {
    case R2_BLACK:
        return 0;
    case R2_NOTMERGEPEN:
        return ~(d | p);
    case R2_MASKNOTPEN:
        return d & ~p;
    case R2_NOTCOPYPEN:
        return ~p;
    case R2_MASKPENNOT:
        return p & ~d;
    case R2_NOT:
        return ~d;
    case R2_XORPEN:
        return d ^ p;
    case R2_NOTMASKPEN:
        return ~(d & p);
    case R2_MASKPEN:
        return d & p;
    case R2_NOTXORPEN:
        return ~(d ^ p);
    case R2_NOP:
        return d;
    case R2_MERGENOTPEN:
        return d | ~p;
    case R2_COPYPEN:
        return p;
    case R2_MERGEPENNOT:
        return p | ~d;
    case R2_MERGEPEN:
        return d | p;
    case R2_WHITE:
        return 0xffffffffu;
    default:
        return p;
    }
}

// Yields one of four forms: a null tile that paints nothing, a single solid word, a tile of words
// with an optional mask, or a direct reference to a colour pattern surface. Colours are resolved
// against the DC as it is now, so a tile should not be kept across changes to its colours,
// background mode or palette.
PatternTile realize_brush(const DC& dc, const Brush& brush) {
    PatternTile t;
    const bool mono = dc.mono();
    auto word = [&](COLORREF c) { return ink_to_word(dc, c); };
    switch (brush.style) {
    case BS_NULL:
        t.null = true;
        return t;
    case BS_HATCHED: {
        const std::uint8_t* cell = hatch_cell(brush.hatch);
        if (!cell)
            break;
        t.width = t.height = 8;
        t.pixels.resize(64);
        std::uint32_t fg = word(brush.color), bg = word(dc.st.bk_color);
        bool opaque = dc.st.bk_mode == OPAQUE;
        // In transparent mode the mask marks the line pixels, and the painter leaves the
        // destination alone between them. An empty mask means that all pixels are painted.
        if (!opaque)
            t.mask.resize(64);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                bool line = (cell[y] >> (7 - x)) & 1;
                t.pixels[y * 8 + x] = line ? fg : bg;
                if (!opaque)
                    t.mask[y * 8 + x] = line;
            }
        return t;
    }
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT: {
        std::shared_ptr<Surface> resolved;
        // The indices depend on the DC's palette, so the surface is rebuilt on each call; if that
        // fails, the brush's stored pattern is used.
        if (!brush.palette_dib.empty())
            resolved = pattern_from_packed(brush.palette_dib.data(), brush.palette_dib.size(),
                                           DIB_PAL_COLORS, &dc);
        const Surface* p = resolved ? resolved.get() : brush.pattern.get();
        if (!p)
            break;
        t.width = p->width();
        t.height = p->height();
        // Colour pattern on a colour surface: the tile shares ownership of the surface instead of
        // copying its pixels, which also keeps a freshly resolved one alive after this function
        // returns.
        if (!p->mono() && !mono) {
            t.direct = resolved ? resolved : brush.pattern;
            return t;
        }
        t.pixels.resize(static_cast<std::size_t>(t.width) * t.height);
        // A monochrome pattern is coloured at use: 0 bits take the text
        // colour, 1 bits the background colour. On a monochrome surface
        // its bits are used as they are.
        std::uint32_t c0 = mono ? 0 : word(dc.st.text_color);
        std::uint32_t c1 = mono ? 0xffffffffu : word(dc.st.bk_color);
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x) {
                std::uint32_t v = p->pixel(x, y);
                std::uint32_t w;
                if (p->mono())
                    w = v ? c1 : c0;
                else if (mono)
                    w = colorref_to_mono(pixel_to_colorref(v)) ? 0xffffffffu : 0u;
                else
                    w = v & 0x00ffffffu;
                t.pixels[y * t.width + x] = w;
            }
        return t;
    }
    default:
        break;
    }
    // BS_SOLID, and the fallback for anything unusable: one colour.
    COLORREF c = brush.dc_brush ? dc.st.dc_brush_color : brush.color;
    t.solid_word = word(c);
    return t;
}

// Clip rectangles are in surface coordinates; taking off the origin gives the region in the DC's
// own. Returns false, with `out` empty, when nothing can be drawn.
bool effective_clip(const DC& dc, Region& out) {
    out.clear();
    const auto& rects = dc.clip_rects();
    if (rects.empty())
        return false;
    out = Region::from_rects(rects);
    out.offset(-dc.origin.x, -dc.origin.y);
    return true;
}

namespace {

// Calls f(x0, x1) for the parts of surface row y, [x0, x1), that the clip
// lets through.
template <class F>
void for_clipped(const std::vector<RECT>& clip, int y, int x0, int x1, F&& f) {
    for (const RECT& r : clip) {
        if (r.top > y)
            break; // bands are sorted by top
        if (y >= r.bottom)
            continue;
        // Clip rectangles [0, 10) and [20, 30) turn a span [5, 25) into f(5, 10) and f(20, 25).
        // Empty overlaps are not passed on, so f may rely on a < b.
        int a = std::max<int>(x0, r.left), b = std::min<int>(x1, r.right);
        if (a < b)
            f(a, b);
    }
}

// Tiles at least this wide are copied a row stretch at a time; narrower
// ones word by word.
constexpr int kCopiedTileWidth = 8;

void paint_row(Surface& s, int y, int x0, int x1, const PatternTile& t, POINT org, int rop2) {
    // floor_mod keeps the phase right above and left of the origin: one row above an 8-row tile's
    // origin is tile row 7, not -1.
    const int ty = floor_mod(y - org.y, t.height);
    if (s.bpp() == 32) {
        std::uint32_t* row = s.row32(y);
        if (t.solid()) {
            std::uint32_t p = t.at(0, 0);
            if (rop2 == R2_COPYPEN) {
                // The fill counts pixels in wchar_t units, which relies on wchar_t being 32 bits
                // wide.
                std::wmemset(reinterpret_cast<wchar_t*>(row + x0), static_cast<wchar_t>(p),
                             static_cast<std::size_t>(x1 - x0));
                return;
            }
            for (int x = x0; x < x1; ++x)
                row[x] = apply_rop2(rop2, p, row[x]) & 0x00ffffffu;
            return;
        }
        const std::uint32_t* prow = t.row(ty);
        const std::uint8_t* mrow =
            t.mask.empty() ? nullptr : &t.mask[static_cast<std::size_t>(ty) * t.width];
        int tx = floor_mod(x0 - org.x, t.width);
        if (!mrow && rop2 == R2_COPYPEN && t.width >= kCopiedTileWidth) {
            // Copying, the tile's rows go in as they are, a stretch at a time.
            for (int x = x0; x < x1;) {
                // With an 8-wide tile, tx = 5 and 12 pixels to fill, the stretches are 3, 8 and 1;
                // after the first, copying starts at the tile's left edge.
                const int n = std::min(x1 - x, t.width - tx);
                std::memcpy(row + x, prow + tx, static_cast<std::size_t>(n) * 4);
                x += n;
                tx = 0;
            }
            return;
        }
        for (int x = x0; x < x1; ++x) {
            if (!mrow || mrow[tx])
                row[x] = rop2 == R2_COPYPEN ? prow[tx]
                                            : apply_rop2(rop2, prow[tx], row[x]) & 0x00ffffffu;
            if (++tx == t.width)
                tx = 0;
        }
        return;
    }
    int tx = floor_mod(x0 - org.x, t.width);
    for (int x = x0; x < x1; ++x) {
        std::size_t i = static_cast<std::size_t>(ty) * t.width + tx;
        if (t.mask.empty() || t.mask[i]) {
            // The destination bit is widened to a full word to match the tile's words, and the
            // result is cut back to one bit.
            std::uint32_t d = s.pixel(x, y) ? 0xffffffffu : 0u;
            s.set_pixel(x, y, apply_rop2(rop2, t.row(ty)[tx], d) & 1u);
        }
        if (++tx == t.width)
            tx = 0;
    }
}

void paint_spans(DC& dc, std::span<const Span> spans, const PatternTile& t) {
    if (t.null || spans.empty())
        return;
    auto s = dc.surface();
    if (!s)
        return;
    const auto& clip = dc.clip_rects();
    if (clip.empty())
        return;
    // The spans need not be sorted by y, so the guard's row range comes from a search for the
    // extremes; the + 1 below makes it half-open.
    auto [lowest, highest] = std::minmax_element(
        spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.y < b.y; });
    SurfaceGuard guard(dc, lowest->y + dc.origin.y, highest->y + dc.origin.y + 1);
    const POINT org = tile_origin(dc.st.brush_org, dc.origin, t.width, t.height);
    const int rop2 = dc.st.rop2;
    for (const Span& sp : spans) {
        int y = sp.y + dc.origin.y;
        for_clipped(clip, y, sp.x0 + dc.origin.x, sp.x1 + dc.origin.x,
                    [&](int a, int b) { paint_row(*s, y, a, b, t, org, rop2); });
    }
    // Must run while the guard is still alive, since its write-back goes by the surface's
    // generation.
    s->touch();
}

} // namespace

void fill_spans(DC& dc, std::span<const Span> spans, const Brush& brush) {
    paint_spans(dc, spans, realize_brush(dc, brush));
}

// Uses ink_to_word, so on a monochrome surface a coloured pen stays visible against the
// background.
void pen_spans(DC& dc, std::span<const Span> spans, COLORREF color) {
    PatternTile t;
    t.solid_word = ink_to_word(dc, color);
    paint_spans(dc, spans, t);
}

// The mask holds one byte per pixel, 0 for none to 255 for full, and starts at (x, y) in DC
// coordinates.
void blend_coverage(DC& dc, int x, int y, int w, int h, const std::uint8_t* coverage, int stride,
                    COLORREF color) {
    auto s = dc.surface();
    if (!s || !coverage || w <= 0 || h <= 0)
        return;
    const auto& clip = dc.clip_rects();
    if (clip.empty())
        return;
    SurfaceGuard guard(dc, y + dc.origin.y, y + dc.origin.y + h);
    const std::uint32_t word = color_to_word(dc, color);
    const std::uint32_t cr = (word >> 16) & 0xff, cg = (word >> 8) & 0xff, cb = word & 0xff;
    const int sx = x + dc.origin.x;
    for (int j = 0; j < h; ++j) {
        const int sy = y + dc.origin.y + j;
        const std::uint8_t* cov = coverage + static_cast<std::ptrdiff_t>(j) * stride;
        for_clipped(clip, sy, sx, sx + w, [&](int a, int b) {
            for (int px = a; px < b; ++px) {
                // Indexed from the unclipped left edge, so clipping the row does not shift the
                // mask.
                unsigned c = cov[px - sx];
                if (!c)
                    continue;
                if (s->mono()) {
                    // One bit cannot hold a blend, so coverage of at least half sets the pixel and
                    // less leaves it alone.
                    if (c >= 128)
                        s->set_pixel(px, sy, word & 1u);
                    continue;
                }
                std::uint32_t& d = s->row32(sy)[px];
                if (c == 255) {
                    d = word;
                    continue;
                }
                // Weighted average rounded to nearest by the + 127: foreground 255 over 0 at
                // coverage 128 gives (32640 + 127) / 255 = 128.
                auto mix = [c](std::uint32_t fg, std::uint32_t bg) {
                    return (fg * c + bg * (255 - c) + 127) / 255;
                };
                d = (mix(cr, (d >> 16) & 0xff) << 16) | (mix(cg, (d >> 8) & 0xff) << 8) |
                    mix(cb, d & 0xff);
            }
        });
    }
    s->touch();
}

} // namespace kestrel::gdi
