/*
 * Resolves a DC's selected pen into device terms and turns outlines into pixel spans for painting.
 * A caller gets a PenUse from pen_use and a limit from scan_limit, maps its points with to_device,
 * collects spans through pen_polyline or dash_ring, and hands them to paint_pen. Spans travel in
 * two lists, `on` for marked pixels and `off` for dash gaps. Both lists are appended to, so an
 * outline can be built up over several calls.
 */
#include "platform/gdi/geom/draw.h"

#include "platform/gdi/paint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kestrel::gdi {

// Starts from a null PenUse and clears that flag only for a pen with a visible style and no
// BS_NULL brush; the early returns leave the other fields at their defaults.
PenUse pen_use(const DC& dc) {
    PenUse use;
    const Pen* pen = dc.st.pen.get();
    if (!pen || pen->line_style() == PS_NULL)
        return use;
    use.null = pen->brush && pen->brush->style == BS_NULL;
    if (use.null)
        return use;
    use.brush = pen->brush;
    use.color = pen->dc_pen ? dc.st.dc_pen_color : pen->color;
    // Width 0 is one pixel whatever the mapping; other widths are logical
    // units. Extended cosmetic pens are always one pixel.
    bool cosmetic = pen->extended && !pen->geometric();
    // A CreatePen pen of width 1 stays one pixel under scaling, while a geometric pen of width 1
    // is recomputed below: at four pixels per unit it becomes 4. The lower bound of 1 keeps a pen
    // visible when the mapping shrinks it to 0.
    use.width = (cosmetic || pen->width <= 1) ? 1 : std::max(1, to_device_dx(dc, pen->width));
    if (pen->extended && pen->geometric())
        use.width = std::max(1, to_device_dx(dc, std::max(pen->width, 1)));
    use.inside_frame = pen->line_style() == PS_INSIDEFRAME && use.width > 1;
    // Pens from CreatePen end and join round; extended geometric pens say.
    if (pen->extended && pen->geometric()) {
        DWORD cap = pen->style & PS_ENDCAP_MASK, join = pen->style & PS_JOIN_MASK;
        use.cap = cap == PS_ENDCAP_SQUARE ? LineCap::Square
                  : cap == PS_ENDCAP_FLAT ? LineCap::Flat
                                          : LineCap::Round;
        use.join = join == PS_JOIN_BEVEL   ? LineJoin::Bevel
                   : join == PS_JOIN_MITER ? LineJoin::Miter
                                           : LineJoin::Round;
    }
    // Extended geometric pens keep their dashes at any width, in units of
    // the width (user styles in logical units); pens from CreatePen are
    // dashed only when one pixel wide and draw solid when wider.
    if (use.width > 1 && pen->extended && pen->geometric()) {
        // Indexed by line style, so the order must follow PS_DASH (1) to PS_DASHDOTDOT (4).
        // Entries alternate dash and gap: at width 5, PS_DASH gives 15 on and 5 off.
        static const std::vector<double> kWide[] = {
            {}, {3, 1}, {1, 1}, {3, 1, 1, 1}, {3, 1, 1, 1, 1, 1}};
        DWORD line = pen->line_style();
        if (line >= PS_DASH && line <= PS_DASHDOTDOT) {
            for (double len : kWide[line])
                use.wide_dash.push_back(len * use.width);
        } else if (line == PS_USERSTYLE) {
            for (DWORD len : pen->user_style)
                use.wide_dash.push_back(
                    to_device_dx(dc, static_cast<int>(std::min<DWORD>(len, 1u << 20))));
        }
    }
    // Lengths here count device pixels and skip the mapping, user styles included, because
    // DashCursor advances one unit per pixel. A geometric pen scaled down to one pixel comes this
    // way too.
    if (use.width == 1) {
        if (pen->line_style() == PS_USERSTYLE) {
            for (DWORD len : pen->user_style)
                use.dash.lengths.push_back(static_cast<int>(std::min<DWORD>(len, 1u << 20)));
        } else {
            use.dash = dash_pattern(pen->line_style());
        }
    }
    return use;
}

RECT scan_limit(const DC& dc, int margin) {
    RECT b = dc.clip_bounds();
    // Tested before the margin is added: bounds with left and right both 10 would grow to 9..11
    // with a margin of 1 and pass for visible.
    if (empty_rect(b))
        return RECT{0, 0, 0, 0};
    return RECT{b.left - dc.origin.x - margin, b.top - dc.origin.y - margin,
                b.right - dc.origin.x + margin, b.bottom - dc.origin.y + margin};
}

POINT to_device(const DC& dc, POINT p) {
    POINT d = dc.lp_to_dp(p);
    return POINT{clamp_device(d.x), clamp_device(d.y)};
}

std::vector<POINT> to_device(const DC& dc, std::span<const POINT> pts) {
    std::vector<POINT> out;
    out.reserve(pts.size());
    for (POINT p : pts)
        out.push_back(to_device(dc, p));
    return out;
}

RECT to_device(const DC& dc, const RECT& r) {
    // Normalise first, so that a box given right to left still has its
    // right and bottom edges excluded after mapping.
    RECT n{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
           std::max(r.top, r.bottom)};
    RECT d = dc.lp_to_dp(n);
    return RECT{clamp_device(d.left), clamp_device(d.top), clamp_device(d.right),
                clamp_device(d.bottom)};
}

namespace {

// |len|, kept within int (the most negative int has no positive twin).
int magnitude(int len) {
    return static_cast<int>(std::min<long long>(std::llabs(len), kMaxDeviceCoord));
}

} // namespace

int to_device_dx(const DC& dc, int len) {
    // Capped again after mapping, since scaling up can push a length past the device range.
    return std::min(dc.lx_to_dx(magnitude(len)), kMaxDeviceCoord);
}

int to_device_dy(const DC& dc, int len) {
    return std::min(dc.ly_to_dy(magnitude(len)), kMaxDeviceCoord);
}

void paint_pen(DC& dc, const PenUse& pen, std::span<const Span> on, std::span<const Span> off) {
    if (pen.null)
        return;
    if (pen.brush)
        fill_spans(dc, on, *pen.brush);
    else
        pen_spans(dc, on, pen.color);
    // On a transparent DC the gaps keep what was there before.
    if (!off.empty() && dc.st.bk_mode == OPAQUE)
        pen_spans(dc, off, dc.st.bk_color);
}

void pen_polyline(const PenUse& pen, std::span<const POINT> pts, bool closed, const RECT& limit,
                  SpanList& on, SpanList& off) {
    if (pen.null || pts.empty() || empty_rect(limit))
        return;
    // Gaps of wide dashes are not reported: this branch adds nothing to `off`, so paint_pen has no
    // background to fill there.
    if (pen.width > 1) {
        WidePen wp;
        wp.width = pen.width;
        wp.cap = pen.cap;
        wp.join = pen.join;
        SpanList wide = pen.wide_dash.empty()
                            ? scan_wide_polyline(pts, closed, wp, limit)
                            : scan_dashed_wide_polyline(pts, closed, wp, pen.wide_dash, limit);
        on.insert(on.end(), wide.begin(), wide.end());
        normalize_spans(on);
        return;
    }
    // A new cursor for each call restarts the dash pattern with every polyline.
    DashCursor dash(pen.dash);
    SpanList a, b;
    scan_styled_polyline(pts, closed, dash, a, b, limit);
    on.insert(on.end(), a.begin(), a.end());
    off.insert(off.end(), b.begin(), b.end());
    normalize_spans(on);
    normalize_spans(off);
}

void dash_ring(const PenUse& pen, std::span<const Span> ring, const RECT& box, double start_angle,
               bool clockwise, SpanList& on, SpanList& off) {
    if (pen.dash.solid()) {
        on.insert(on.end(), ring.begin(), ring.end());
        normalize_spans(on);
        return;
    }
    // A one-pixel ring visited in angle order is its path; the dashes are
    // laid along that path.
    struct Pixel {
        double angle;
        int x, y;
    };
    std::vector<Pixel> px;
    double cx = (static_cast<double>(box.left) + box.right) / 2;
    double cy = (static_cast<double>(box.top) + box.bottom) / 2;
    for (const Span& s : ring)
        for (int x = s.x0; x < s.x1; ++x) {
            // Taken from pixel centres, with y flipped so that angles grow counter-clockwise on
            // screen. With start_angle 0 the pixel straight above has angle pi/2; clockwise
            // negates it and the wrap below makes it 3pi/2, three quarters of the way round.
            double a = std::atan2(cy - (s.y + 0.5), (x + 0.5) - cx) - start_angle;
            if (clockwise)
                a = -a;
            a = std::fmod(a, 2 * M_PI);
            px.push_back({a < 0 ? a + 2 * M_PI : a, x, s.y});
        }
    // Ties go by y, then x, so that pixels at equal angles take their dashes in a fixed order.
    std::sort(px.begin(), px.end(), [](const Pixel& a, const Pixel& b) {
        return a.angle != b.angle ? a.angle < b.angle : (a.y != b.y ? a.y < b.y : a.x < b.x);
    });
    DashCursor dash(pen.dash);
    for (const Pixel& p : px)
        (dash.step() ? on : off).push_back(Span{p.y, p.x, p.x + 1});
    normalize_spans(on);
    normalize_spans(off);
}

} // namespace kestrel::gdi
