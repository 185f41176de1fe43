#include "platform/gdi/blit.h"

#include "platform/gdi/rop.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrel::gdi {

namespace {

constexpr std::uint32_t kAllOnes = 0xffffffffu;
constexpr std::uint32_t kColorBits = 0x00ffffffu;

bool intersect(RECT& a, const RECT& b) {
    a.left = std::max(a.left, b.left);
    a.top = std::max(a.top, b.top);
    a.right = std::min(a.right, b.right);
    a.bottom = std::min(a.bottom, b.bottom);
    return a.left < a.right && a.top < a.bottom;
}

// The C library's wide memset is tuned for each processor's widest stores,
// and wchar_t is a 32-bit word here.
static_assert(sizeof(wchar_t) == 4);
inline void fill_words(std::uint32_t* d, int n, std::uint32_t v) {
    std::wmemset(reinterpret_cast<wchar_t*>(d), static_cast<wchar_t>(v),
                 static_cast<std::size_t>(n));
}

void expand_bits(const std::uint8_t* row, int x, int n, std::uint32_t* out) {
    for (int i = 0; i < n; ++i, ++x)
        out[i] = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? kAllOnes : 0;
}

void pack_bits(const std::uint32_t* in, int n, std::uint8_t* row, int x) {
    for (int i = 0; i < n; ++i, ++x) {
        std::uint8_t bit = static_cast<std::uint8_t>(0x80u >> (x & 7));
        row[x >> 3] = (in[i] & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
    }
}

// Per-transfer state; the row buffers are reused for every row.
struct Transfer {
    Surface& dst;
    const BlitSource& src;
    const PatternTile* pat;
    const BlitMask* mask;
    std::uint8_t code;
    POINT pat_org;             // brush origin in surface coordinates
    POINT src_delta;           // source surface = destination surface + delta
    std::uint32_t text_word;   // mono source 0 bits on a colour destination
    std::uint32_t bk_word;     // mono source 1 bits on a colour destination
    std::uint32_t src_bk_word; // colour source pixels that become white on mono
    bool uses_src, uses_pat;
    std::vector<std::uint32_t> sbuf, pbuf, dbuf, tbuf, bbuf;

    const std::uint32_t* source_row(int y, int x0, int n) {
        if (!uses_src || !src.surface)
            return nullptr;
        const Surface& s = *src.surface;
        int sy = y + src_delta.y, sx = x0 + src_delta.x;
        if (s.bpp() == 32 && dst.bpp() == 32)
            return s.row32(sy) + sx;
        sbuf.resize(static_cast<std::size_t>(n));
        if (s.bpp() == 1) {
            expand_bits(s.row(sy), sx, n, sbuf.data());
            if (dst.bpp() == 32)
                for (auto& w : sbuf)
                    w = w ? bk_word : text_word;
            return sbuf.data();
        }
        const std::uint32_t* r = s.row32(sy) + sx;
        for (int i = 0; i < n; ++i)
            sbuf[i] = (r[i] & kColorBits) == src_bk_word ? kAllOnes : 0;
        return sbuf.data();
    }

    // Answers the pattern row, or null with `*constant` set for a solid one.
    const std::uint32_t* pattern_row(int y, int x0, int n, std::uint32_t* constant) {
        *constant = 0;
        if (!uses_pat || !pat)
            return nullptr;
        if (pat->solid()) {
            *constant = pat->at(0, 0);
            return nullptr;
        }
        pbuf.resize(static_cast<std::size_t>(n));
        int ty = floor_mod(y - pat_org.y, pat->height);
        int tx = floor_mod(x0 - pat_org.x, pat->width);
        const std::uint32_t* tr = pat->row(ty);
        for (int i = 0; i < n; ++i) {
            pbuf[i] = tr[tx];
            if (++tx == pat->width)
                tx = 0;
        }
        return pbuf.data();
    }

    void apply(std::uint8_t c, std::uint32_t* d, const std::uint32_t* s, const std::uint32_t* p,
               std::uint32_t pc, int n) {
        rop_row(c)(d, s, p, pc, n);
        // Fills write the fourth byte of colour pixels as 0; only codes that
        // read the source carry bytes through.
        if (dst.bpp() == 32 && !rop_uses_src(c))
            for (int i = 0; i < n; ++i)
                d[i] &= kColorBits;
    }

    // Plain fills of colour rows (PATCOPY, BLACKNESS, WHITENESS) write the
    // pattern straight into the row. Answers false when the row needs the
    // general path.
    bool fill_row(int y, int x0, int n) {
        if (dst.bpp() != 32 || mask)
            return false;
        std::uint32_t* d = dst.row32(y) + x0;
        if (code == 0x00 || code == 0xff) {
            fill_words(d, n, code ? kColorBits : 0u);
            return true;
        }
        if (code != 0xf0 || !pat || !pat->mask.empty())
            return false;
        if (pat->solid()) {
            fill_words(d, n, pat->at(0, 0) & kColorBits);
            return true;
        }
        // Realised patterns carry no fourth byte, so tile rows copy as they are.
        const int ty = floor_mod(y - pat_org.y, pat->height);
        int tx = floor_mod(x0 - pat_org.x, pat->width);
        const std::uint32_t* tr = pat->row(ty);
        while (n > 0) {
            int chunk = std::min(n, pat->width - tx);
            std::memcpy(d, tr + tx, static_cast<std::size_t>(chunk) * 4);
            d += chunk;
            n -= chunk;
            tx = 0;
        }
        return true;
    }

    void run_row(int y, int x0, int x1) {
        const int n = x1 - x0;
        if (fill_row(y, x0, n))
            return;
        const std::uint32_t* s = source_row(y, x0, n);
        std::uint32_t pc;
        const std::uint32_t* p = pattern_row(y, x0, n, &pc);
        std::uint32_t* d;
        if (dst.bpp() == 32) {
            d = dst.row32(y) + x0;
        } else {
            dbuf.resize(static_cast<std::size_t>(n));
            expand_bits(dst.row(y), x0, n, dbuf.data());
            d = dbuf.data();
        }
        const bool masked_pat = pat && !pat->mask.empty() && uses_pat;
        if (mask || masked_pat) {
            tbuf.assign(d, d + n); // the untouched destination
            const bool own_back = mask && mask->background != 0xaa;
            if (own_back) {
                bbuf.assign(d, d + n);
                apply(mask->background, bbuf.data(), s, p, pc, n);
            }
            apply(code, d, s, p, pc, n);
            int ty = pat ? floor_mod(y - pat_org.y, pat->height) : 0;
            int tx = pat ? floor_mod(x0 - pat_org.x, pat->width) : 0;
            for (int i = 0; i < n; ++i) {
                if (mask) {
                    const Surface& m = *mask->surface;
                    bool fore = m.pixel(x0 + i - (dst_rect_left - mask->at.x),
                                        y - (dst_rect_top - mask->at.y));
                    if (!fore)
                        d[i] = own_back ? bbuf[i] : tbuf[i];
                }
                if (masked_pat && !pat->mask[static_cast<std::size_t>(ty) * pat->width + tx])
                    d[i] = tbuf[i];
                if (pat && ++tx == pat->width)
                    tx = 0;
            }
        } else {
            apply(code, d, s, p, pc, n);
        }
        if (dst.bpp() == 1)
            pack_bits(d, n, dst.row(y), x0);
    }

    int dst_rect_left = 0, dst_rect_top = 0;
};

} // namespace

void blit(DC& dc, const RECT& rect, const BlitSource& src_in, const PatternTile* pattern,
          std::uint8_t code, const BlitMask* mask) {
    auto surf = dc.surface();
    if (!surf || (pattern && pattern->null && rop_uses_pat(code) && !rop_uses_src(code)))
        return;
    RECT r{rect.left + dc.origin.x, rect.top + dc.origin.y, rect.right + dc.origin.x,
           rect.bottom + dc.origin.y};
    const RECT full = r;
    if (!intersect(r, dc.clip_bounds()))
        return;

    BlitSource src = src_in;
    const bool uses_src = rop_uses_src(code) || (mask && rop_uses_src(mask->background));
    // The source must cover what is read: shrink the rectangle to the part
    // whose source pixels exist.
    std::shared_ptr<Surface> snapshot;
    if (uses_src) {
        if (!src.surface)
            return;
        const int dx = src.at.x - full.left, dy = src.at.y - full.top;
        RECT sr{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
        if (!intersect(sr, src.surface->bounds()))
            return;
        r = RECT{sr.left - dx, sr.top - dy, sr.right - dx, sr.bottom - dy};
        // Reading and writing the same pixels: work from a copy so the
        // order of rows and clip rectangles cannot matter.
        if (src.surface == surf.get()) {
            snapshot = Surface::create(sr.right - sr.left, sr.bottom - sr.top, surf->bpp());
            if (!snapshot)
                return;
            for (int y = sr.top; y < sr.bottom; ++y)
                for (int x = sr.left; x < sr.right; ++x)
                    snapshot->set_pixel(x - sr.left, y - sr.top, surf->pixel(x, y));
            src.surface = snapshot.get();
            src.at = POINT{src.at.x - sr.left, src.at.y - sr.top};
        }
    }
    if (mask) {
        const int dx = mask->at.x - full.left, dy = mask->at.y - full.top;
        RECT mr{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
        if (!intersect(mr, mask->surface->bounds()))
            return;
        r = RECT{mr.left - dx, mr.top - dy, mr.right - dx, mr.bottom - dy};
    }

    SurfaceGuard guard(dc, r.top, r.bottom);
    Transfer t{*surf,
               src,
               pattern,
               mask,
               code,
               pattern ? tile_origin(dc.st.brush_org, dc.origin, pattern->width, pattern->height)
                       : POINT{0, 0},
               POINT{src.at.x - full.left, src.at.y - full.top},
               // Only a monochrome source takes the text and background
               // colours: fills leave them unresolved.
               uses_src ? color_to_word(dc, dc.st.text_color) : 0u,
               uses_src ? color_to_word(dc, dc.st.bk_color) : 0u,
               colorref_to_pixel(src.bk_color & kColorBits),
               uses_src,
               rop_uses_pat(code) || (mask && rop_uses_pat(mask->background)),
               {},
               {},
               {},
               {},
               {}};
    t.dst_rect_left = full.left;
    t.dst_rect_top = full.top;

    for (const RECT& c : dc.clip_rects()) {
        RECT part = r;
        if (!intersect(part, c))
            continue;
        for (int y = part.top; y < part.bottom; ++y)
            t.run_row(y, part.left, part.right);
    }
    surf->touch();
}

namespace {

// The source columns dest column i covers when shrinking: [first, last).
void cover(int i, int src, int dst, int& first, int& last) {
    first = static_cast<int>(static_cast<long long>(i) * src / dst);
    last = static_cast<int>(static_cast<long long>(i + 1) * src / dst);
    if (last <= first)
        last = first + 1;
}

// Rounded division by a pixel count through a reciprocal: exact for counts
// below 2^16 and sums of at most 255 per pixel.
struct Divider {
    std::uint64_t n = 1, m = 0;
    explicit Divider(std::uint64_t count) : n(count ? count : 1) {
        if (n < 65536)
            m = (std::uint64_t{1} << 40) / n + 1;
    }
    std::uint32_t operator()(std::uint64_t v) const {
        v += n / 2;
        return static_cast<std::uint32_t>(m ? (v * m) >> 40 : v / n);
    }
};

std::uint32_t average(const Surface& s, int x0, int x1, int y0, int y1, const Divider& div) {
    // Two channels per 64-bit sum, each in its own 32-bit half.
    std::uint64_t br = 0, ga = 0;
    for (int y = y0; y < y1; ++y) {
        const std::uint32_t* row = s.row32(y);
        for (int x = x0; x < x1; ++x) {
            std::uint64_t p = row[x];
            br += (p & 0xff) | ((p & 0xff0000) << 16);
            ga += ((p >> 8) & 0xff) | ((p & 0xff000000) << 8);
        }
    }
    return (div(ga >> 32) << 24) | (div(br >> 32) << 16) | (div(ga & 0xffffffff) << 8) |
           div(br & 0xffffffff);
}

// HALFTONE on colour sources: each destination pixel is the rounded mean
// of the source box it covers. Each finished row goes to `emit(j, row)`.
template <class Emit>
void box_average(const Surface& src, const std::vector<int>& x0s, const std::vector<int>& x1s,
                 const std::vector<int>& y0s, const std::vector<int>& y1s, Emit&& emit) {
    const int vw = static_cast<int>(x0s.size()), vh = static_cast<int>(y0s.size());
    std::vector<std::uint32_t> out(static_cast<std::size_t>(vw));
    std::vector<const std::uint32_t*> rows;
    std::uint64_t last_count = 0;
    Divider div(1);
#if defined(__SSE2__)
    // Boxes of fewer than 4096 pixels divide all four channels at once:
    // with m = 2^32 / n + 1, (v * m) >> 32 is v / n exactly while
    // v < 2^32 / n, which holds for sums of 255 per pixel plus n / 2.
    const __m128i zero = _mm_setzero_si128();
    __m128i vm = zero, half = zero;
    auto vector_div = [&](__m128i v) {
        v = _mm_add_epi32(v, half);
        __m128i even = _mm_srli_epi64(_mm_mul_epu32(v, vm), 32);
        __m128i odd = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(v, 32), vm), 32);
        __m128i q = _mm_or_si128(even, _mm_slli_epi64(odd, 32)); // lanes 0..3
        q = _mm_packs_epi32(q, q);
        return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(q, q)));
    };
#endif
    for (int j = 0; j < vh; ++j) {
        rows.clear();
        for (int y = y0s[j]; y < y1s[j]; ++y)
            rows.push_back(src.row32(y));
        const std::uint64_t height = rows.size();
        for (int i = 0; i < vw; ++i) {
            const int x0 = x0s[i], x1 = x1s[i];
            const std::uint64_t count = std::uint64_t(x1 - x0) * height;
            if (count != last_count) {
                last_count = count;
                div = Divider(count);
#if defined(__SSE2__)
                vm = _mm_set1_epi32(static_cast<int>(
                    static_cast<std::uint32_t>((std::uint64_t{1} << 32) / count) + 1u));
                half = _mm_set1_epi32(static_cast<int>(count / 2));
#endif
            }
#if defined(__SSE2__)
            __m128i sum = zero;
            for (const std::uint32_t* row : rows)
                for (int x = x0; x < x1; ++x) {
                    __m128i p = _mm_cvtsi32_si128(static_cast<int>(row[x]));
                    sum = _mm_add_epi32(sum, _mm_unpacklo_epi16(_mm_unpacklo_epi8(p, zero), zero));
                }
            if (count == 1) {
                // The reciprocal of 1 does not fit the 32-bit lanes; a box
                // of one pixel is that pixel.
                out[static_cast<std::size_t>(i)] = rows[0][x0];
                continue;
            }
            if (count < 4096) {
                out[static_cast<std::size_t>(i)] = vector_div(sum);
                continue;
            }
            alignas(16) std::uint32_t a[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(a), sum);
#else
            std::uint32_t a[4] = {0, 0, 0, 0};
            for (const std::uint32_t* row : rows)
                for (int x = x0; x < x1; ++x)
                    for (int k = 0; k < 4; ++k)
                        a[k] += (row[x] >> (8 * k)) & 0xff;
#endif
            out[static_cast<std::size_t>(i)] =
                div(a[0]) | (div(a[1]) << 8) | (div(a[2]) << 16) | (div(a[3]) << 24);
        }
        emit(j, static_cast<const std::uint32_t*>(out.data()));
    }
}

} // namespace

namespace {

// A negative extent mirrors: a mirrored run goes from its origin pixel
// backwards, so (w - 1, -w) covers the same pixels as (0, w). Normalises
// both runs of one axis and answers whether the axis is flipped.
bool normalise_axis(int& d, int& dlen, int& s, int& slen) {
    const bool flip = (dlen < 0) != (slen < 0);
    if (dlen < 0) {
        d += dlen + 1;
        dlen = -dlen;
    }
    if (slen < 0) {
        s += slen + 1;
        slen = -slen;
    }
    return flip;
}

// The source pixels [lo, hi) each of `count` visible destination pixels,
// from offset `first` of a run of `dlen`, reads from a run of `slen` at
// `origin`: the one under its centre, or the run it covers when `combine`
// (shrinking with the combining modes). Pixels outside the source, whose
// size on this axis is `limit`, read its nearest edge.
void sample_axis(int count, int first, int dlen, int slen, bool flip, int origin, int limit,
                 bool combine, std::vector<int>& lo, std::vector<int>& hi) {
    lo.resize(static_cast<std::size_t>(count));
    hi.resize(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const int o = first + k;
        const int di = flip ? dlen - 1 - o : o;
        int c0, c1;
        if (combine) {
            cover(di, slen, dlen, c0, c1);
        } else {
            c0 = stretch_sample(di, slen, dlen);
            c1 = c0 + 1;
        }
        lo[k] = std::clamp(origin + c0, 0, limit - 1);
        hi[k] = std::clamp(origin + c1 - 1, 0, limit - 1) + 1;
    }
}

// The stretch mode a transfer from a source of this kind uses.
int effective_mode(const DC& dc, bool mono_source) {
    const int mode = dc.st.stretch_mode;
    return mode == HALFTONE && mono_source ? COLORONCOLOR : mode;
}

} // namespace

std::pair<int, int> stretch_source_rows(const DC& dc, int dy, int dh, int src_height, int sy,
                                        int sh) {
    if (!dh || !sh || src_height <= 0)
        return {0, 0};
    const bool flip = normalise_axis(dy, dh, sy, sh);
    const RECT clip = dc.clip_bounds();
    const int top = std::max(dy + dc.origin.y, static_cast<int>(clip.top));
    const int bottom = std::min(dy + dh + dc.origin.y, static_cast<int>(clip.bottom));
    if (top >= bottom || clip.left >= clip.right)
        return {0, 0};
    const bool combine = effective_mode(dc, false) != COLORONCOLOR && sh > dh;
    std::vector<int> lo, hi;
    sample_axis(bottom - top, top - dc.origin.y - dy, dh, sh, flip, sy, src_height, combine, lo,
                hi);
    return {*std::min_element(lo.begin(), lo.end()), *std::max_element(hi.begin(), hi.end())};
}

void stretch_blit(DC& dc, int dx, int dy, int dw, int dh, const Surface& src, int sx, int sy,
                  int sw, int sh, COLORREF src_bk, const PatternTile* pattern, std::uint8_t code,
                  const Surface* only) {
    if (!dw || !dh || !sw || !sh)
        return;
    const bool flip_x = normalise_axis(dx, dw, sx, sw);
    const bool flip_y = normalise_axis(dy, dh, sy, sh);
    // Only the visible part of the destination is resampled.
    RECT vis{dx + dc.origin.x, dy + dc.origin.y, dx + dw + dc.origin.x, dy + dh + dc.origin.y};
    if (!intersect(vis, dc.clip_bounds()))
        return;
    const int vx = vis.left - dc.origin.x - dx, vy = vis.top - dc.origin.y - dy;
    const int vw = vis.right - vis.left, vh = vis.bottom - vis.top;

    const int mode = effective_mode(dc, src.mono());
    std::vector<int> x0s, x1s, y0s, y1s;
    sample_axis(vw, vx, dw, sw, flip_x, sx, src.width(), mode != COLORONCOLOR && sw > dw, x0s, x1s);
    sample_axis(vh, vy, dh, sh, flip_y, sy, src.height(), mode != COLORONCOLOR && sh > dh, y0s,
                y1s);
    const bool nearest = mode == COLORONCOLOR || (sw <= dw && sh <= dh);

    auto surf = dc.surface();
    const bool direct =
        code == 0xcc && src.bpp() == 32 && surf && surf->bpp() == 32 && surf.get() != &src && !only;
    if (nearest && direct) {
        // Straight copy of sampled pixels into the visible rows.
        SurfaceGuard guard(dc);
        for (const RECT& c : dc.clip_rects()) {
            RECT part = vis;
            if (!intersect(part, c))
                continue;
            for (int y = part.top; y < part.bottom; ++y) {
                const std::uint32_t* srow = src.row32(y0s[y - vis.top]);
                std::uint32_t* drow = surf->row32(y);
                const int* xs = x0s.data() - vis.left;
                for (int x = part.left; x < part.right; ++x)
                    drow[x] = srow[xs[x]];
            }
        }
        surf->touch();
        return;
    }

    // The fast average sums in 32 bits: fine up to 2^24 pixels per box.
    std::int64_t widest = 0, tallest = 0;
    for (int i = 0; i < vw; ++i)
        widest = std::max<std::int64_t>(widest, x1s[i] - x0s[i]);
    for (int j = 0; j < vh; ++j)
        tallest = std::max<std::int64_t>(tallest, y1s[j] - y0s[j]);
    const bool averaged = mode == HALFTONE && widest * tallest <= (std::int64_t{1} << 24);
    if (averaged && direct) {
        // Averaged rows go straight into the visible parts of the
        // destination.
        SurfaceGuard guard(dc, vis.top, vis.bottom);
        const auto& clip = dc.clip_rects();
        box_average(src, x0s, x1s, y0s, y1s, [&](int j, const std::uint32_t* row) {
            const int y = vis.top + j;
            for (const RECT& c : clip) {
                if (y < c.top || y >= c.bottom)
                    continue;
                const int a = std::max(c.left, vis.left), b = std::min(c.right, vis.right);
                if (a < b)
                    std::memcpy(surf->row32(y) + a, row + (a - vis.left),
                                static_cast<std::size_t>(b - a) * 4);
            }
        });
        surf->touch();
        return;
    }

    auto tmp = Surface::create(vw, vh, src.bpp());
    if (!tmp)
        return;
    std::uint64_t last_count = 1;
    Divider div(1);
    if (averaged)
        box_average(src, x0s, x1s, y0s, y1s, [&](int j, const std::uint32_t* row) {
            std::memcpy(tmp->row32(j), row, static_cast<std::size_t>(vw) * 4);
        });
    for (int j = 0; j < (averaged ? 0 : vh); ++j) {
        if (nearest && src.bpp() == 32) {
            const std::uint32_t* srow = src.row32(y0s[j]);
            std::uint32_t* trow = tmp->row32(j);
            for (int i = 0; i < vw; ++i)
                trow[i] = srow[x0s[i]];
            continue;
        }
        for (int i = 0; i < vw; ++i) {
            std::uint32_t v;
            if (mode == HALFTONE) {
                const std::uint64_t count =
                    std::uint64_t(x1s[i] - x0s[i]) * std::uint64_t(y1s[j] - y0s[j]);
                if (count != last_count) {
                    last_count = count;
                    div = Divider(count);
                }
                v = average(src, x0s[i], x1s[i], y0s[j], y1s[j], div);
            } else {
                // BLACKONWHITE keeps black (AND of what is dropped),
                // WHITEONBLACK keeps white (OR).
                const bool and_mode = mode != WHITEONBLACK;
                v = and_mode ? kAllOnes : 0;
                for (int y = y0s[j]; y < y1s[j]; ++y)
                    for (int x = x0s[i]; x < x1s[i]; ++x) {
                        std::uint32_t p = src.pixel(x, y);
                        if (src.mono())
                            p = p ? kAllOnes : 0;
                        v = and_mode ? (v & p) : (v | p);
                    }
                if (src.mono())
                    v &= 1;
            }
            tmp->set_pixel(i, j, v);
        }
    }
    BlitSource bs{tmp.get(), POINT{0, 0}, src_bk};
    const RECT target{dx + vx, dy + vy, dx + vx + vw, dy + vy + vh};
    if (!only) {
        blit(dc, target, bs, pattern, code);
        return;
    }
    // Each destination pixel follows the mask pixel at the start of what
    // it samples.
    auto chosen = Surface::create(vw, vh, 1);
    if (!chosen)
        return;
    for (int j = 0; j < vh; ++j)
        for (int i = 0; i < vw; ++i)
            chosen->set_pixel(i, j, only->pixel(x0s[i], y0s[j]));
    const BlitMask mask{chosen.get(), POINT{0, 0}, 0xaa};
    blit(dc, target, bs, pattern, code, &mask);
}

} // namespace kestrel::gdi
