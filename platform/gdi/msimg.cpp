// AlphaBlend, TransparentBlt and GradientFill.
#include "platform/gdi/api.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/geom/scan.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace kestrel::gdi;

namespace {

// Copies pixels between device contexts with blending or a colour key, and fills rectangles and
// triangles with colour gradients. Both copies first resolve their rectangles to surface pixels
// through map_rects, then visit the visible destination runs through for_visible and look up the
// source pixel for each column. Gradients convert their vertices to the same surface coordinates,
// compute a colour per pixel or per row and write it through put, which clips in the same way. The
// pixel loops do no bounds checks of their own: they depend on the source check in map_rects and
// on the clip rectangles for the destination.
bool intersect(RECT& a, const RECT& b) {
    a.left = std::max(a.left, b.left);
    a.top = std::max(a.top, b.top);
    a.right = std::min(a.right, b.right);
    a.bottom = std::min(a.bottom, b.bottom);
    return a.left < a.right && a.top < a.bottom;
}

// round(x / 255) for 0 <= x <= 255 * 255, exactly.
inline std::uint32_t div255(std::uint32_t x) {
    // Adding 128 first makes the result round instead of truncate: 127 gives 255 >> 8 = 0, while
    // 128 gives (256 + 1) >> 8 = 1.
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Source and destination of a scaled copy, resolved to surface pixels.
struct Mapping {
    // Shared ownership keeps both surfaces alive for as long as the mapping is in use.
    std::shared_ptr<Surface> dst, src;
    RECT drect; // destination, surface coordinates, before clipping
    RECT srect; // source, surface coordinates
    int dw, dh, sw, sh;

    // Takes a surface column, not an offset into the rectangle; the column should lie within
    // drect, as the runs from for_visible do.
    int src_x(int x) const { return srect.left + stretch_sample(x - drect.left, sw, dw); }
    int src_y(int y) const { return srect.top + stretch_sample(y - drect.top, sh, dh); }
};

// Resolves both rectangles; fails (as MSIMG32 does) on negative extents
// and on a source rectangle that leaves the source surface.
bool map_rects(DC& dst, int xd, int yd, int wd, int hd, DC& src, int xs, int ys, int ws, int hs,
               Mapping& m) {
    // The sign is tested on the logical extents, before any mapping is applied to them.
    if (wd < 0 || hd < 0 || ws < 0 || hs < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    m.dst = dst.surface();
    m.src = src.surface();
    if (!m.dst || !m.src) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // Both corners are converted, not the extents, and the sizes are taken from the results.
    // Everything after this point therefore counts in device pixels, whatever scale the mapping
    // has.
    RECT d = dst.lp_to_dp(RECT{xd, yd, add_coord(xd, wd), add_coord(yd, hd)});
    RECT s = src.lp_to_dp(RECT{xs, ys, add_coord(xs, ws), add_coord(ys, hs)});
    m.drect = RECT{d.left + dst.origin.x, d.top + dst.origin.y, d.right + dst.origin.x,
                   d.bottom + dst.origin.y};
    m.srect = RECT{s.left + src.origin.x, s.top + src.origin.y, s.right + src.origin.x,
                   s.bottom + src.origin.y};
    m.dw = m.drect.right - m.drect.left;
    m.dh = m.drect.bottom - m.drect.top;
    m.sw = m.srect.right - m.srect.left;
    m.sh = m.srect.bottom - m.srect.top;
    // The whole source rectangle must fit, even the parts whose destination is clipped away. The
    // copy loops index straight into source rows and have no other guard against reading past
    // them.
    if (m.srect.left < 0 || m.srect.top < 0 || m.srect.right > m.src->width() ||
        m.srect.bottom > m.src->height()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

// Calls f(y, x0, x1) for each visible run of the destination rectangle.
template <class F>
void for_visible(const DC& dc, const RECT& r, F&& f) {
    // A pixel covered by two of these rectangles would be visited twice. That is harmless for a
    // plain copy, but a blend reads the destination back and would be applied twice, so the
    // rectangles must not overlap.
    for (const RECT& c : dc.clip_rects()) {
        RECT part = r;
        if (!intersect(part, c))
            continue;
        for (int y = part.top; y < part.bottom; ++y)
            f(y, part.left, part.right);
    }
}

// One pixel of the blend; the vector loop below computes the same values.
inline std::uint32_t blend_pixel(std::uint32_t sp, std::uint32_t dp, unsigned sca, bool per_pixel) {
    std::uint32_t sc[4] = {sp & 0xff, (sp >> 8) & 0xff, (sp >> 16) & 0xff, sp >> 24};
    // The constant scales all four channels, alpha included, so the destination's share below is
    // worked out from the reduced alpha.
    if (per_pixel && sca != 255)
        for (auto& c : sc)
            c = div255(c * sca);
    // Without per-pixel alpha the source covers by the constant alone.
    const std::uint32_t a = per_pixel ? sc[3] : sca;
    std::uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        std::uint32_t dc = (dp >> (8 * k)) & 0xff;
        // With per-pixel alpha the colours are taken as already multiplied by it: source 64, alpha
        // 128 over 200 gives 64 + div255(200 * 127) = 164. With the constant alone both sides are
        // weighted here: 200 at 64 over 100 gives div255(12800 + 19100) = 125.
        std::uint32_t v =
            per_pixel ? sc[k] + div255(dc * (255 - a)) : div255(sc[k] * a + dc * (255 - a));
        // A premultiplied source can still hold a colour above its alpha, such as 255 with alpha
        // 0. Without the clamp the sum would spill into the next channel's bits.
        out |= std::min<std::uint32_t>(v, 255) << (8 * k);
    }
    return out;
}

#if defined(__SSE2__)
// round(x / 255) on 16-bit lanes holding at most 255 * 255.
// (x + 128) * 257 >> 16 equals the (t + (t >> 8)) >> 8 form exactly.
inline __m128i div255_epu16(__m128i x) {
    // The largest input gives 65025 + 128 = 65153, which still fits an unsigned 16-bit lane, so
    // the addition cannot wrap.
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Each pixel's alpha lane copied over its four lanes.
inline __m128i alpha_lanes(__m128i px16) {
    // Lane 3 of each pixel is its top byte, the alpha. The low and high shuffles each handle one
    // of the two pixels.
    px16 = _mm_shufflelo_epi16(px16, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_shufflehi_epi16(px16, _MM_SHUFFLE(3, 3, 3, 3));
}

// Two pixels widened to 16-bit lanes.
inline __m128i blend2(__m128i s16, __m128i d16, __m128i sca16, bool per_pixel, bool scaled) {
    const __m128i full = _mm_set1_epi16(255);
    if (!per_pixel) {
        // The two weights add up to 255, so the sum is at most 255 * 255, the limit div255_epu16
        // allows.
        __m128i v = _mm_add_epi16(_mm_mullo_epi16(s16, sca16),
                                  _mm_mullo_epi16(d16, _mm_sub_epi16(full, sca16)));
        return div255_epu16(v);
    }
    // Scaling has to come before alpha_lanes, so that the inverse is taken from the scaled alpha
    // as in blend_pixel. Skipping it at 255 changes nothing, because div255(c * 255) is c.
    if (scaled)
        s16 = div255_epu16(_mm_mullo_epi16(s16, sca16));
    __m128i inv = _mm_sub_epi16(full, alpha_lanes(s16));
    __m128i dd = div255_epu16(_mm_mullo_epi16(d16, inv));
    // The caller adds with unsigned saturation, which is the clamp to 255.
    return _mm_packus_epi16(s16, dd);
}
#endif

void blend_row(std::uint32_t* d, const std::uint32_t* s, int n, unsigned sca, bool per_pixel) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i sca16 = _mm_set1_epi16(static_cast<short>(sca));
    const bool scaled = sca != 255;
    // Stops while fewer than four pixels are left, so no load or store reaches past the row. The
    // loads and stores are the unaligned kind because a run may begin at any column.
    for (; i + 4 <= n; i += 4) {
        __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        __m128i slo = _mm_unpacklo_epi8(sv, zero), shi = _mm_unpackhi_epi8(sv, zero);
        __m128i dlo = _mm_unpacklo_epi8(dv, zero), dhi = _mm_unpackhi_epi8(dv, zero);
        __m128i out;
        if (per_pixel) {
            // Each blend2 answers (source' | destination part) packed to
            // bytes; add the halves of both with saturation.
            __m128i lo = blend2(slo, dlo, sca16, true, scaled);
            __m128i hi = blend2(shi, dhi, sca16, true, scaled);
            // The low half of each blend2 result holds two source pixels and the high half two
            // destination parts. Regrouping them gives four pixels of each, in their original
            // order.
            __m128i src8 = _mm_unpacklo_epi64(lo, hi);
            __m128i dst8 = _mm_unpackhi_epi64(lo, hi);
            out = _mm_adds_epu8(src8, dst8);
        } else {
            out = _mm_packus_epi16(blend2(slo, dlo, sca16, false, false),
                                   blend2(shi, dhi, sca16, false, false));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
    }
#endif
    // Finishes the last zero to three pixels, or the whole row when SSE2 is not compiled in.
    for (; i < n; ++i)
        d[i] = blend_pixel(s[i], d[i], sca, per_pixel);
}

} // namespace

BOOL WINAPI AlphaBlend(HDC hdcDest, int xd, int yd, int wd, int hd, HDC hdcSrc, int xs, int ys,
                       int ws, int hs, BLENDFUNCTION bf) {
    GDI_DC(dst, hdcDest, "AlphaBlend", FALSE);
    DC* src = dc_from_handle(hdcSrc);
    if (!src)
        return FALSE;
    GDI_SINK(dst, "AlphaBlend", TRUE);
    // Source-over is the one operation accepted, and AC_SRC_ALPHA the one format bit; anything
    // else fails before a surface is touched.
    if (bf.BlendOp != AC_SRC_OVER || bf.BlendFlags != 0 || (bf.AlphaFormat & ~AC_SRC_ALPHA) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Mapping m;
    if (!map_rects(*dst, xd, yd, wd, hd, *src, xs, ys, ws, hs, m))
        return FALSE;
    // Per-pixel alpha needs a source that has it: a 32 bpp bitmap (a DIB
    // section of another depth only looks 32 bpp inside).
    const Bitmap* sb = src->kind == DcKind::Memory ? src->st.bitmap.get() : nullptr;
    // The bitmap's declared depth counts for DIB sections, the surface's depth otherwise. A 24 bpp
    // section held in a 32 bpp surface is thus refused with AC_SRC_ALPHA but can still be blended
    // with a constant alpha.
    const int src_depth = sb && sb->dib_section ? sb->dib.bpp : m.src->bpp();
    if (m.src->bpp() != 32 || m.dst->bpp() != 32 ||
        ((bf.AlphaFormat & AC_SRC_ALPHA) && src_depth != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // An empty rectangle is a success with nothing to draw. It leaves here so that the sampling
    // never sees a zero extent.
    if (!m.dw || !m.dh || !m.sw || !m.sh)
        return TRUE;
    SurfaceGuard sg(*src);
    SurfaceGuard dg(*dst);
    const bool per_pixel = bf.AlphaFormat & AC_SRC_ALPHA;
    const unsigned sca = bf.SourceConstantAlpha;
    const bool same_size = m.dw == m.sw && m.dh == m.sh;
    std::vector<std::uint32_t> row;
    for_visible(*dst, m.drect, [&](int y, int x0, int x1) {
        const int n = x1 - x0;
        const std::uint32_t* s;
        const int sy = same_size ? m.srect.top + (y - m.drect.top) : m.src_y(y);
        if (same_size) {
            // Unscaled rows are read in place. With the source at 10 and the destination at 100, a
            // run starting at column 103 reads from source column 13.
            s = m.src->row32(sy) + m.srect.left + (x0 - m.drect.left);
        } else {
            // The buffer is shared by all runs and only resized, which saves an allocation per
            // row. Its entry i belongs to destination column x0 + i.
            row.resize(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i)
                row[i] = m.src->row32(sy)[m.src_x(x0 + i)];
            s = row.data();
        }
        blend_row(m.dst->row32(y) + x0, s, n, sca, per_pixel);
    });
    m.dst->touch();
    return TRUE;
}

BOOL WINAPI TransparentBlt(HDC hdcDest, int xd, int yd, int wd, int hd, HDC hdcSrc, int xs, int ys,
                           int ws, int hs, UINT transparent) {
    GDI_DC(dst, hdcDest, "TransparentBlt", FALSE);
    DC* src = dc_from_handle(hdcSrc);
    if (!src)
        return FALSE;
    GDI_SINK(dst, "TransparentBlt", TRUE);
    Mapping m;
    if (!map_rects(*dst, xd, yd, wd, hd, *src, xs, ys, ws, hs, m))
        return FALSE;
    if (!m.dw || !m.dh || !m.sw || !m.sh)
        return TRUE;
    SurfaceGuard sg(*src);
    SurfaceGuard dg(*dst);
    // The key is resolved against the source DC, since it is compared with source pixels.
    const std::uint32_t key = colorref_to_pixel(resolve_color(*src, transparent));
    if (!m.src->mono() && !m.dst->mono()) {
        // Colour to colour, the common case: the source column of each
        // destination column is worked out once, and unscaled rows are a
        // plain keyed copy.
        std::vector<int> columns;
        // Left empty when the widths match, which is also how the row loop below recognises an
        // unscaled row. The height may still be scaled, as the row always goes through src_y.
        if (m.sw != m.dw) {
            columns.resize(static_cast<std::size_t>(m.dw));
            for (int i = 0; i < m.dw; ++i)
                columns[static_cast<std::size_t>(i)] = m.srect.left + stretch_sample(i, m.sw, m.dw);
        }
        for_visible(*dst, m.drect, [&](int y, int x0, int x1) {
            const std::uint32_t* from = m.src->row32(m.src_y(y));
            std::uint32_t* to = m.dst->row32(y);
            if (columns.empty()) {
                // The constant distance from destination to source column: with the source at 10
                // and the destination at 100 it is -90, so column 103 reads 13.
                const int shift = m.srect.left - m.drect.left;
                for (int x = x0; x < x1; ++x) {
                    const std::uint32_t v = from[x + shift];
                    // The top byte is masked off for the comparison only; a copied pixel keeps it.
                    to[x] = (v & 0xffffffu) == key ? to[x] : v;
                }
                return;
            }
            for (int x = x0; x < x1; ++x) {
                // The table is indexed from the left edge of the unclipped rectangle, so clipping
                // does not shift the sampling.
                const std::uint32_t v = from[columns[static_cast<std::size_t>(x - m.drect.left)]];
                if ((v & 0xffffffu) != key)
                    to[x] = v;
            }
        });
        m.dst->touch();
        return TRUE;
    }
    const std::uint32_t text = color_to_word(*dst, dst->st.text_color);
    const std::uint32_t bk = color_to_word(*dst, dst->st.bk_color);
    for_visible(*dst, m.drect, [&](int y, int x0, int x1) {
        const int sy = m.src_y(y);
        for (int x = x0; x < x1; ++x) {
            const int sx = m.src_x(x);
            std::uint32_t v;
            if (m.src->mono()) {
                // Monochrome pixels are black and white for the colour key
                // and take the destination's colours when copied.
                std::uint32_t bit = m.src->pixel(sx, sy);
                // The key is tested on the bit, before colours are substituted: a white key skips
                // set bits even if the destination's background colour is not white.
                if ((bit ? 0xffffffu : 0u) == key)
                    continue;
                v = bit ? bk : text;
            } else {
                v = m.src->row32(sy)[sx];
                if ((v & 0xffffffu) == key)
                    continue;
                // Reduced to one bit only after the key test, which needs the full colour.
                if (m.dst->mono())
                    v = colorref_to_mono(pixel_to_colorref(v));
            }
            m.dst->set_pixel(x, y, m.dst->mono() ? (v & 1u) : v);
        }
    });
    m.dst->touch();
    return TRUE;
}

namespace {

struct Color4 {
    double r, g, b, a;
};

Color4 vertex_color(const TRIVERTEX& v) {
    return Color4{static_cast<double>(v.Red), static_cast<double>(v.Green),
                  static_cast<double>(v.Blue), static_cast<double>(v.Alpha)};
}

// Channels arrive in the 16-bit range of TRIVERTEX and keep their high byte, so 0xff00 becomes
// 0xff. The clamp comes before the cast because converting a negative double to an unsigned type
// is undefined.
std::uint32_t pack(const Color4& c) {
    auto ch = [](double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 65535.0)) >> 8; };
    return (ch(c.a) << 24) | (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
}

// Does not clamp t; the callers pass values from 0 up to but not including 1.
Color4 lerp(const Color4& a, const Color4& b, double t) {
    return Color4{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                  a.a + (b.a - a.a) * t};
}

// Takes surface coordinates, and asks for a colour only at visible pixels. Monochrome surfaces get
// the colour reduced to one bit here, so callers always supply full colours.
void put(DC& dc, Surface& s, int y, int x0, int x1, const std::function<std::uint32_t(int)>& at) {
    for_visible(dc, RECT{x0, y, x1, y + 1}, [&](int yy, int a, int b) {
        for (int x = a; x < b; ++x) {
            std::uint32_t v = at(x);
            s.set_pixel(x, yy, s.mono() ? colorref_to_mono(pixel_to_colorref(v)) : v);
        }
    });
}

} // namespace

BOOL WINAPI GradientFill(HDC hdc, PTRIVERTEX verts, ULONG nverts, PVOID mesh, ULONG nmesh,
                         ULONG mode) {
    GDI_DC(dc, hdc, "GradientFill", FALSE);
    if (!verts || !mesh || mode > GRADIENT_FILL_TRIANGLE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    GDI_SINK(dc, "GradientFill", TRUE);
    auto s = dc->surface();
    if (!s)
        return FALSE;
    SurfaceGuard guard(*dc);
    auto device = [&](const TRIVERTEX& v) {
        POINT p = dc->lp_to_dp(POINT{v.x, v.y});
        // Adding the origin turns device coordinates into surface coordinates, the ones the clip
        // rectangles are compared with.
        return POINT{p.x + dc->origin.x, p.y + dc->origin.y};
    };
    if (mode == GRADIENT_FILL_TRIANGLE) {
        auto* tris = static_cast<const GRADIENT_TRIANGLE*>(mesh);
        for (ULONG i = 0; i < nmesh; ++i) {
            const ULONG idx[3] = {tris[i].Vertex1, tris[i].Vertex2, tris[i].Vertex3};
            // Checked before any vertex is read. The indices are unsigned, so the upper bound is
            // enough.
            if (idx[0] >= nverts || idx[1] >= nverts || idx[2] >= nverts) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            POINT p[3];
            Color4 c[3];
            for (int k = 0; k < 3; ++k) {
                p[k] = device(verts[idx[k]]);
                c[k] = vertex_color(verts[idx[k]]);
            }
            // Twice the signed area. Its sign depends on the winding, but the weights' numerators
            // change sign with it, so both windings give the same colours. The differences become
            // double before they are multiplied, which keeps large coordinates from overflowing.
            const double det = double(p[1].y - p[2].y) * (p[0].x - p[2].x) +
                               double(p[2].x - p[1].x) * (p[0].y - p[2].y);
            // The three points lie on one line: there is no interior, and the weights would divide
            // by zero.
            if (det == 0)
                continue;
            // Only the visible rows are scanned: a triangle may be far larger
            // than the surface.
            const RECT limit = dc->clip_bounds();
            if (limit.left >= limit.right || limit.top >= limit.bottom)
                continue;
            // Fill mode 1 is ALTERNATE; a single triangle has the same interior in either mode.
            // Right and bottom edges are left out, so two triangles sharing an edge do not both
            // paint its pixels.
            SpanList spans = scan_polygon(std::span<const POINT>(p, 3), 1, limit);
            for (const Span& sp : spans) {
                put(*dc, *s, sp.y, sp.x0, sp.x1, [&](int x) {
                    // Barycentric weights at the pixel centre.
                    const double px = x + 0.5, py = sp.y + 0.5;
                    // For (0,0), (10,0), (0,10) the determinant is 100. Pixel (2,3) is sampled at
                    // (2.5, 3.5) and gets w0 = (-25 + 65) / 100 = 0.4, w1 = 0.25 and w2 = 0.35.
                    double w0 =
                        ((p[1].y - p[2].y) * (px - p[2].x) + (p[2].x - p[1].x) * (py - p[2].y)) /
                        det;
                    double w1 =
                        ((p[2].y - p[0].y) * (px - p[2].x) + (p[0].x - p[2].x) * (py - p[2].y)) /
                        det;
                    // The scan selects pixels by their corner point but the weights are taken half
                    // a pixel further on, which can fall just outside the triangle. Clamping w1 to
                    // what w0 leaves keeps all three weights non-negative with a sum of 1.
                    w0 = std::clamp(w0, 0.0, 1.0);
                    w1 = std::clamp(w1, 0.0, 1.0 - w0);
                    const double w2 = 1.0 - w0 - w1;
                    return pack(Color4{c[0].r * w0 + c[1].r * w1 + c[2].r * w2,
                                       c[0].g * w0 + c[1].g * w1 + c[2].g * w2,
                                       c[0].b * w0 + c[1].b * w1 + c[2].b * w2,
                                       c[0].a * w0 + c[1].a * w1 + c[2].a * w2});
                });
            }
        }
        s->touch();
        return TRUE;
    }
    auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    for (ULONG i = 0; i < nmesh; ++i) {
        if (rects[i].UpperLeft >= nverts || rects[i].LowerRight >= nverts) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        const TRIVERTEX& va = verts[rects[i].UpperLeft];
        const TRIVERTEX& vb = verts[rects[i].LowerRight];
        POINT a = device(va), b = device(vb);
        // The colours run from the upper-left vertex to the lower-right one
        // whichever way round the points are given.
        Color4 ca = vertex_color(va), cb = vertex_color(vb);
        const bool h = mode == GRADIENT_FILL_RECT_H;
        // Only the gradient's axis decides the swap, and the colours move with the points, so ca
        // belongs to the left or top edge afterwards.
        if ((h && a.x > b.x) || (!h && a.y > b.y)) {
            std::swap(a, b);
            std::swap(ca, cb);
        }
        // Still needed after the swap, because the other axis may run backwards: a horizontal fill
        // from (10,40) to (50,0) is not swapped, yet its rows go from 0 to 40.
        const int x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
        const int y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
        // Also keeps the divisions below from having a zero extent.
        if (x0 >= x1 || y0 >= y1)
            continue;
        // Only the visible rows and columns are computed.
        RECT vis{x0, y0, x1, y1};
        // Only the loop range is clipped. The colours are still computed from x0 and y0, so a
        // partly hidden rectangle shows the same gradient.
        if (!intersect(vis, dc->clip_bounds()))
            continue;
        for (int y = vis.top; y < vis.bottom; ++y) {
            if (h) {
                // A double, so that the division below is not an integer one. Four columns get t =
                // 0, 0.25, 0.5 and 0.75; the far colour itself is not reached.
                const double span = x1 - x0;
                put(*dc, *s, y, vis.left, vis.right,
                    [&](int x) { return pack(lerp(ca, cb, (x - x0) / span)); });
            } else {
                // The colour depends on the row alone here, so it is computed once and repeated
                // across the run.
                const std::uint32_t v = pack(lerp(ca, cb, double(y - y0) / (y1 - y0)));
                put(*dc, *s, y, vis.left, vis.right, [&](int) { return v; });
            }
        }
    }
    s->touch();
    return TRUE;
}
