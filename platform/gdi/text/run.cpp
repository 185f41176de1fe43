/*
 * Lays out and paints one run of text on a DC. layout_run turns characters into pen offsets along
 * the baseline, one more than there are characters, and paint_run takes those offsets back to
 * place the glyphs, so both need the same font and string. Painting fills the opaque background
 * first, then gathers glyphs and lines into a single coverage mask, cut to the DC's clip, and
 * blends that once in the text colour. Rotated fonts take a separate path that turns the same
 * baseline geometry by the escapement. The remaining functions realise the selected font at device
 * size and convert device lengths back to logical ones.
 */
#include "platform/gdi/text/run.h"

#include "platform/gdi/paint.h"

#include <win32/winnls.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace kestrel::gdi {

namespace {

// Rounds to nearest and drops the signs of all three arguments, so an axis mirrored by a negative
// extent still gives a positive length. With 7 * 1 / 2 the sum is (7 + 1) / 2 = 4. The product is
// taken in 64 bits because two ints can overflow 32.
int scale_length(int len, int num, int den) {
    if (den == 0)
        return 0;
    long long v = static_cast<long long>(len) * num;
    long long q = (std::llabs(v) + std::llabs(den) / 2) / std::llabs(den);
    return static_cast<int>(q);
}

// Disjoint rectangles come back as all zeros rather than inverted, so loops over the result run
// zero times and its width and height are never negative.
RECT intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom)
        return RECT{0, 0, 0, 0};
    return r;
}

bool empty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

// An empty accumulator counts as "nothing yet" and is replaced, not merged; otherwise the starting
// 0,0 corner would stretch the box to the origin. Empty rectangles, such as those of blank glyphs,
// are ignored for the same reason.
void unite(RECT& acc, const RECT& r) {
    if (empty(r))
        return;
    if (empty(acc)) {
        acc = r;
        return;
    }
    acc.left = std::min(acc.left, r.left);
    acc.top = std::min(acc.top, r.top);
    acc.right = std::max(acc.right, r.right);
    acc.bottom = std::max(acc.bottom, r.bottom);
}

// Where a DC may paint at all, in device coordinates.
RECT device_limit(const DC& dc, const RECT* clip) {
    RECT b = dc.clip_bounds();
    RECT r{b.left - dc.origin.x, b.top - dc.origin.y, b.right - dc.origin.x,
           b.bottom - dc.origin.y};
    return clip ? intersect(r, *clip) : r;
}

struct PointF {
    double x;
    double y;
};

// A coverage mask over a device rectangle that glyphs and lines are merged
// into before it is blended in one go.
class Mask {
public:
    // The box must not be inverted: a negative side would become a huge size in the cast. Callers
    // return early on an empty box.
    explicit Mask(const RECT& box) : box_(box) {
        w_ = box.right - box.left;
        h_ = box.bottom - box.top;
        data_.assign(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_), 0);
    }

    // Merging takes the larger coverage instead of adding, so where glyphs overlap each other or a
    // line, the pixel is not darkened twice.
    void glyph(const Glyph& g, int gx, int gy) {
        RECT r = intersect(RECT{gx, gy, gx + g.width, gy + g.rows}, box_);
        for (int y = r.top; y < r.bottom; ++y) {
            // Skips the rows and columns cut off by the box. A glyph at gx = -2 in a box starting
            // at 0 is read from its column 2.
            const std::uint8_t* src = g.coverage.data() + (y - gy) * g.width + (r.left - gx);
            std::uint8_t* dst = row(y) + (r.left - box_.left);
            for (int x = 0; x < r.right - r.left; ++x)
                dst[x] = std::max(dst[x], src[x]);
        }
    }

    void rect(const RECT& area) {
        RECT r = intersect(area, box_);
        for (int y = r.top; y < r.bottom; ++y)
            std::fill_n(row(y) + (r.left - box_.left), r.right - r.left, std::uint8_t{255});
    }

    // A convex quadrilateral, sampled at pixel centres.
    void quad(const PointF (&p)[4]) {
        // Every pixel of the box is tested, so the cost follows the box area and not the shape's;
        // the box has to be clipped beforehand. Pixels are either fully set or left alone, which
        // gives hard edges.
        for (int y = box_.top; y < box_.bottom; ++y)
            for (int x = box_.left; x < box_.right; ++x)
                if (inside(p, x + 0.5, y + 0.5))
                    row(y)[x - box_.left] = 255;
    }

    void blend(DC& dc, COLORREF color) const {
        if (w_ > 0 && h_ > 0)
            blend_coverage(dc, box_.left, box_.top, w_, h_, data_.data(), w_, color);
    }

private:
    // The point is inside when it lies on the same side of all four edges. Either winding works,
    // since only a mix of signs rejects, and a zero product (a point on an edge) counts as inside.
    // The corners must follow each other around the outline.
    static bool inside(const PointF (&p)[4], double x, double y) {
        bool neg = false;
        bool pos = false;
        for (int i = 0; i < 4; ++i) {
            const PointF& a = p[i];
            const PointF& b = p[(i + 1) % 4];
            double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
            neg |= cross < 0;
            pos |= cross > 0;
        }
        return !(neg && pos);
    }

    std::uint8_t* row(int y) {
        return data_.data() + static_cast<std::size_t>(y - box_.top) * static_cast<std::size_t>(w_);
    }

    RECT box_;
    int w_ = 0;
    int h_ = 0;
    std::vector<std::uint8_t> data_;
};

// Rounds outwards so that partly covered pixels stay in the box: 2.3 to 5.1 becomes 2 to 6.
RECT bounds_of(const PointF (&p)[4]) {
    double l = p[0].x, t = p[0].y, r = p[0].x, b = p[0].y;
    for (const PointF& q : p) {
        l = std::min(l, q.x);
        t = std::min(t, q.y);
        r = std::max(r, q.x);
        b = std::max(b, q.y);
    }
    return RECT{static_cast<LONG>(std::floor(l)), static_cast<LONG>(std::floor(t)),
                static_cast<LONG>(std::ceil(r)), static_cast<LONG>(std::ceil(b))};
}

// A band along the baseline from u0 to u1, from v0 to v1 below it (negative
// above), turned by the escapement.
void band(const PointF& origin, const PointF& dir, const PointF& down, double u0, double u1,
          double v0, double v1, PointF (&out)[4]) {
    auto at = [&](double u, double v) {
        return PointF{origin.x + u * dir.x + v * down.x, origin.y + u * dir.y + v * down.y};
    };
    out[0] = at(u0, v0);
    out[1] = at(u1, v0);
    out[2] = at(u1, v1);
    out[3] = at(u0, v1);
}

// Expects the glyph cache to have been trimmed already by paint_run, because it keeps pointers to
// glyphs until the mask is filled.
void paint_rotated(DC& dc, RealizedFont& font, int x, int y, std::u16string_view s,
                   std::span<const int> offsets, const RunPaint& paint) {
    const FontMetrics& m = font.metrics();
    double a = font.escapement() * std::numbers::pi / 1800.0;
    // Device y grows downwards, hence the minus sign for a counter-clockwise angle. At an
    // escapement of 900, dir is (0, -1) and down is (1, 0): the text climbs the page and its
    // descent lies to the right.
    PointF dir{std::cos(a), -std::sin(a)};
    PointF down{std::sin(a), std::cos(a)};
    PointF origin{static_cast<double>(x), static_cast<double>(y)};
    RECT limit = device_limit(dc, paint.clip);
    int total = offsets.empty() ? 0 : offsets.back();

    if (paint.opaque) {
        PointF cell[4];
        band(origin, dir, down, 0, total, -m.ascent, m.descent, cell);
        RECT box = intersect(bounds_of(cell), limit);
        if (!empty(box)) {
            // The background has its own mask because it is blended in another colour, and it must
            // land before the text.
            Mask back(box);
            back.quad(cell);
            back.blend(dc, paint.back);
        }
    }

    struct Placed {
        const Glyph* g;
        int gx;
        int gy;
    };
    std::vector<Placed> placed;
    RECT box{0, 0, 0, 0};
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (paint.skip_tabs && !paint.glyph_indices && s[i] == u'\t')
            continue;
        const Glyph& g = font.drawn(s[i], paint.glyph_indices);
        // Each position is rounded from the exact origin, not from the previous glyph, so errors
        // do not build up. At 45 degrees, offsets 10 and 20 move the pen right by 7 and 14 pixels.
        int px = static_cast<int>(std::lround(origin.x + offsets[i] * dir.x));
        int py = static_cast<int>(std::lround(origin.y + offsets[i] * dir.y));
        Placed p{&g, px + g.left, py - g.top};
        unite(box, RECT{p.gx, p.gy, p.gx + g.width, p.gy + g.rows});
        placed.push_back(p);
    }
    std::vector<std::array<PointF, 4>> lines;
    auto add_line = [&](double u0, double u1, double v0, double v1) {
        PointF q[4];
        band(origin, dir, down, u0, u1, v0, v1, q);
        unite(box, bounds_of(q));
        lines.push_back({q[0], q[1], q[2], q[3]});
    };
    if (m.underline)
        add_line(0, total, m.underline_offset, m.underline_offset + m.underline_size);
    // Distances above the baseline are negative here: an offset of 5 and a size of 1 give a band
    // from -5 to -4.
    if (m.strikeout)
        add_line(0, total, -m.strikeout_offset, -m.strikeout_offset + m.strikeout_size);
    for (auto [from, to] : paint.marks)
        add_line(from, to, m.underline_offset, m.underline_offset + m.underline_size);

    // Clipping before the mask is made bounds both its memory and the pixel scan of each line.
    box = intersect(box, limit);
    if (empty(box))
        return;
    Mask mask(box);
    for (const Placed& p : placed)
        mask.glyph(*p.g, p.gx, p.gy);
    for (const auto& l : lines) {
        PointF q[4] = {l[0], l[1], l[2], l[3]};
        mask.quad(q);
    }
    mask.blend(dc, paint.text);
}

} // namespace

// With no font selected it falls back to the stock system font; if that cannot be had either, the
// untouched default logfont is realised.
DcFont dc_font(const DC& dc) {
    DcFont out;
    std::shared_ptr<Font> f = dc.st.font;
    if (!f)
        f = share_font(stock_font(SYSTEM_FONT));
    if (f)
        out.logfont = f->logfont;
    out.font = realize_for(dc, out.logfont);
    return out;
}

// Magnitudes are scaled and the sign of lfHeight is put back afterwards, because the sign tells an
// em height (negative) from a cell height. At twice the size, -12 becomes -24.
std::shared_ptr<RealizedFont> realize_for(const DC& dc, const LOGFONTW& lf) {
    int h = dc.ly_to_dy(std::abs(lf.lfHeight));
    int w = dc.lx_to_dx(std::abs(lf.lfWidth));
    // A height that scales to nothing still asks for the smallest font, not
    // for the default size that a zero height means.
    if (lf.lfHeight != 0 && h == 0)
        h = 1;
    return realize_font(lf, lf.lfHeight < 0 ? -h : h, w);
}

// A bad handle or a DC without a font answers CP_ACP; only a selected font with the OEM charset
// changes that.
UINT dc_code_page(HDC hdc) {
    const DC* dc = dc_table().get(kernel::to_value(hdc));
    if (!dc)
        return CP_ACP;
    std::shared_ptr<Font> f = dc->st.font;
    return f && f->logfont.lfCharSet == OEM_CHARSET ? CP_OEMCP : CP_ACP;
}

namespace {

// A page length back through the world transform's stretch.
int page_to_logical(int len, double scale) {
    return scale > 0 ? static_cast<int>(std::lround(len / scale)) : len;
}

} // namespace

// Undoes the mapping mode first and the world transform second, the reverse of the way a logical
// length reaches the device. With a window extent of 200, a viewport extent of 100 and a world
// scale of 2, 30 pixels become 60 page units and then 30 logical ones.
int dx_to_lx(const DC& dc, int len) {
    if (dc.st.map_mode != MM_TEXT)
        len = scale_length(len, dc.st.window_ext.cx, dc.st.viewport_ext.cx);
    return dc.identity_world() ? len : page_to_logical(len, dc.world_scale_x());
}

int dy_to_ly(const DC& dc, int len) {
    if (dc.st.map_mode != MM_TEXT)
        len = scale_length(len, dc.st.window_ext.cy, dc.st.viewport_ext.cy);
    return dc.identity_world() ? len : page_to_logical(len, dc.world_scale_y());
}

// Answers the first stop strictly beyond x, so a pen already standing on a stop moves on to the
// next. With no stop left and no positive interval, x comes back unchanged. A stop without an
// entry in right_aligned is left-aligned.
int TabStops::next(int x, bool* right) const {
    if (right)
        *right = false;
    for (std::size_t i = 0; i < stops.size(); ++i)
        if (origin + stops[i] > x) {
            if (right)
                *right = i < right_aligned.size() && right_aligned[i];
            return origin + stops[i];
        }
    if (interval <= 0)
        return x;
    int base = stops.empty() ? origin : origin + stops.back();
    if (x < base)
        return base;
    // Beyond the last stop, positions repeat at the interval, counted from that stop. With origin
    // 0, a last stop at 40, an interval of 32 and x = 80, this is 40 + (40 / 32 + 1) * 32 = 104.
    const long long next = base + (static_cast<long long>(x - base) / interval + 1) * interval;
    return clamp_coord(next);
}

// Entry i is the pen before character i and the final entry is the run's total advance. The result
// holds plain numbers and no glyph references, so paint_run is free to trim the cache again.
std::vector<int> layout_run(RealizedFont& font, std::u16string_view s, int extra,
                            std::span<const int> dx, const TabStops* tabs, bool glyph_indices) {
    trim_glyph_cache();
    std::vector<int> offsets(s.size() + 1, 0);
    // Spacing arrays and character extra come from the caller: the pen is
    // summed wide and kept within the coordinate range.
    long long pen = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        offsets[i] = static_cast<int>(pen);
        // A caller's spacing replaces the advance, the extra and any tab handling for that
        // character. When dx is shorter than the string, the remaining characters use the font's
        // advances.
        if (i < dx.size()) {
            pen = clamp_coord(pen + dx[i]);
            continue;
        }
        if (tabs && !glyph_indices && s[i] == u'\t' &&
            (tabs->interval > 0 || !tabs->stops.empty())) {
            bool right = false;
            long long stop = tabs->next(static_cast<int>(pen), &right);
            if (right) {
                // The text up to the next tab ends at the stop, where it fits.
                long long width = 0;
                for (std::size_t j = i + 1; j < s.size() && s[j] != u'\t'; ++j)
                    width += font.advance(s[j], false) + static_cast<long long>(extra);
                // For a stop at 100 and 30 pixels of following text, the pen goes to 70 and the
                // text ends at 100. The max below keeps the pen from moving back when the text is
                // too wide, and it then runs past the stop.
                stop -= width;
            }
            pen = std::max<long long>(stop, pen);
            continue;
        }
        pen = clamp_coord(pen + font.advance(s[i], glyph_indices) + static_cast<long long>(extra));
    }
    offsets[s.size()] = static_cast<int>(pen);
    return offsets;
}

void paint_run(DC& dc, RealizedFont& font, int x, int y, std::u16string_view s,
               std::span<const int> offsets, const RunPaint& paint) {
    trim_glyph_cache();
    if (font.rotated()) {
        paint_rotated(dc, font, x, y, s, offsets, paint);
        return;
    }
    const FontMetrics& m = font.metrics();
    int total = offsets.empty() ? 0 : offsets.back();
    // A spacing array can sum to a negative total, leaving the end of the run to the left of x, so
    // the edges are put in order here.
    int left = std::min(x, x + total);
    int right = std::max(x, x + total);
    if (paint.opaque)
        fill_solid(dc, RECT{left, y - m.ascent, right, y + m.descent}, paint.back, paint.clip);

    RECT limit = device_limit(dc, paint.clip);
    if (empty(limit))
        return;
    RECT box{0, 0, 0, 0};
    // The first pass only measures, since the mask needs its size up front; the second pass copies
    // the coverage. Both must skip the same tabs and compute the same positions.
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (paint.skip_tabs && !paint.glyph_indices && s[i] == u'\t')
            continue;
        const Glyph& g = font.drawn(s[i], paint.glyph_indices);
        int gx = x + offsets[i] + g.left;
        int gy = y - g.top;
        unite(box, RECT{gx, gy, gx + g.width, gy + g.rows});
    }
    RECT underline{left, y + m.underline_offset, right, y + m.underline_offset + m.underline_size};
    RECT strike{left, y - m.strikeout_offset, right, y - m.strikeout_offset + m.strikeout_size};
    if (m.underline)
        unite(box, underline);
    if (m.strikeout)
        unite(box, strike);
    // Marks are extra underlined stretches, given as offsets from x and drawn at the underline's
    // height even when the font itself is not underlined.
    for (auto [from, to] : paint.marks)
        unite(box, RECT{x + from, underline.top, x + to, underline.bottom});

    box = intersect(box, limit);
    if (empty(box))
        return;
    Mask mask(box);
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (paint.skip_tabs && !paint.glyph_indices && s[i] == u'\t')
            continue;
        const Glyph& g = font.drawn(s[i], paint.glyph_indices);
        if (g.width > 0)
            mask.glyph(g, x + offsets[i] + g.left, y - g.top);
    }
    if (m.underline)
        mask.rect(underline);
    if (m.strikeout)
        mask.rect(strike);
    for (auto [from, to] : paint.marks)
        mask.rect(RECT{x + from, underline.top, x + to, underline.bottom});
    mask.blend(dc, paint.text);
}

// The rectangle is clipped before the DC's state is touched, so the early return has nothing to
// restore. Past that point the ROP2 is changed only for the span fill and then put back.
void fill_solid(DC& dc, const RECT& r, COLORREF color, const RECT* clip) {
    RECT area = intersect(r, device_limit(dc, clip));
    if (empty(area))
        return;
    // Text backgrounds ignore the DC's ROP2, as the glyphs do.
    int rop2 = dc.st.rop2;
    dc.st.rop2 = R2_COPYPEN;
    Brush brush;
    brush.style = BS_SOLID;
    brush.color = color;
    SpanList spans;
    spans.reserve(static_cast<std::size_t>(area.bottom - area.top));
    for (int y = area.top; y < area.bottom; ++y)
        spans.push_back(Span{y, area.left, area.right});
    fill_spans(dc, spans, brush);
    dc.st.rop2 = rop2;
}

} // namespace kestrel::gdi
