// The HRGN entry points: creating, combining, querying and painting regions.
#include "platform/gdi/api.h"
#include "platform/gdi/geom/draw.h"
#include "platform/gdi/geom/region.h"
#include "platform/gdi/paint.h"

#include <win32/wingdi.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace kestrel::gdi;

namespace {

// Sorts each pair of coordinates, so callers may give any two opposite corners: (10, 5, 2, 9)
// becomes left 2, top 5, right 10, bottom 9. Equal coordinates stay equal and leave a rectangle
// without area.
RECT normalized(int x1, int y1, int x2, int y2) {
    return RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// The creating entry points all end here, so a null handle from the table is reported the same way
// for every shape.
HRGN enter(Region r) {
    HRGN h = new_region_handle(std::move(r));
    if (!h)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return h;
}

// The pointer leads to the region in the handle table, not to a copy: whatever is written through
// it changes what the handle stands for.
Region* region_or_fail(HRGN h) {
    Region* r = region_from_handle(h);
    if (!r)
        SetLastError(ERROR_INVALID_HANDLE);
    return r;
}

// Shape regions whose every row differs (ellipses) cost a rectangle per
// row; past this many rows the call fails as out of memory instead of
// taking the process down.
constexpr long long kMaxShapeRows = 1 << 22;

// Gives the same error code as a full handle table, so a caller sees both as lack of memory.
HRGN too_big() {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

// Polygons cost a rectangle per row wherever a slanted edge runs, so the
// rows their slanted edges span are held to the same limit.
bool polygon_too_tall(std::span<const POINT> points, std::span<const int> counts) {
    // The sum runs over all polygons together, because they end up in one region. For the triangle
    // (0,0), (10,0), (10,20) the flat edge adds 0, the upright edge is skipped and the closing
    // edge adds 20.
    long long rows = 0;
    std::size_t first = 0;
    for (int count : counts) {
        // A negative count becomes zero, and a count reaching past the points is cut to what is
        // left. With n at zero the loop below does not run, so its remainder by n never divides by
        // zero.
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)),
                                                    points.size() - std::min(first, points.size()));
        for (std::size_t i = 0; i < n; ++i) {
            // The remainder joins the last point back to the first, so the closing edge is counted
            // too.
            const POINT p = points[first + i], q = points[first + (i + 1) % n];
            if (clamp_device(p.x) != clamp_device(q.x))
                rows += std::llabs(static_cast<long long>(clamp_device(q.y)) - clamp_device(p.y));
        }
        if (rows > kMaxShapeRows)
            return true;
        first += n;
    }
    return false;
}

HRGN polygon_region(std::span<const POINT> points, std::span<const int> counts, int mode) {
    // The height test must come first: it only walks the points, while building the rectangles is
    // the work the limit is there to prevent.
    if (polygon_too_tall(points, counts))
        return too_big();
    return enter(Region::from_rects(polygon_rects(points, counts, mode)));
}

HRGN elliptic_region(const RECT& box) {
    // Widened before subtracting, since the height of a box spanning the full int range does not
    // fit in an int.
    if (static_cast<long long>(box.bottom) - box.top > kMaxShapeRows)
        return too_big();
    return enter(Region::from_spans(scan_ellipse(box)));
}

// A rounded rectangle as its two bands of corner rows and the plain
// rectangle between them.
HRGN round_rect_region(const RECT& box, int cw, int ch) {
    // Only the corner rows are held to the limit. The straight part between them is a single
    // rectangle however tall it is, so a very tall box with small corners still succeeds.
    long long h = static_cast<long long>(box.bottom) - box.top;
    long long corner_rows = std::min<long long>(std::llabs(ch), h);
    if (corner_rows > kMaxShapeRows)
        return too_big();
    // Rounds up, so an odd corner height gives its middle row to both bands. For a box from 0 to
    // 20 with ch 7, half is 4: the bands are rows 0 to 4 and 16 to 20, with 4 to 16 left for the
    // plain rectangle.
    long long half = (corner_rows + 1) / 2;
    RECT top{box.left, box.top, box.right,
             static_cast<LONG>(std::min<long long>(box.top + half, box.bottom))};
    // Starting no higher than the end of the top band keeps the two from overlapping. With height
    // 5 and ch 20, half is 3, so the top band is 0 to 3 and the bottom one 3 to 5 instead of 2 to
    // 5.
    RECT bottom{box.left, static_cast<LONG>(std::max<long long>(box.bottom - half, top.bottom)),
                box.right, box.bottom};
    // The sign of the corner size is dropped in 64 bits, where even the lowest int has a positive
    // counterpart, and the result is capped before it is narrowed again.
    int w = static_cast<int>(std::min<long long>(std::llabs(cw), kMaxDeviceCoord));
    int hh = static_cast<int>(std::min<long long>(std::llabs(ch), kMaxDeviceCoord));
    SpanList spans = scan_round_rect(box, w, hh, top);
    SpanList lower = scan_round_rect(box, w, hh, bottom);
    spans.insert(spans.end(), lower.begin(), lower.end());
    Region r = Region::from_spans(spans);
    r.unite(Region(box.left, top.bottom, box.right, bottom.top));
    return enter(std::move(r));
}

bool valid_fill_mode(int mode) {
    return mode == ALTERNATE || mode == WINDING;
}

// A region given in logical units, in the DC's device coordinates.
Region to_device_region(const DC& dc, const Region& r) {
    if (dc.identity_mapping())
        return r;
    // Mapped rectangles may collapse or overlap, which would break the banded form, so the region
    // is rebuilt from them rather than edited in place.
    std::vector<RECT> rects;
    rects.reserve(r.rect_count());
    r.for_each_rect([&](const RECT& rc) { rects.push_back(to_device(dc, rc)); });
    return Region::from_rects(rects);
}

// The points p of r for which p, p + step, ..., p + n * step all lie in r:
// erosion by a segment, in O(log n) region operations by doubling.
Region erode_segment(const Region& r, long long n, int sx, int sy) {
    // Moves the region back by `by` steps, so that p is in the result exactly when p + by * step
    // is in g.
    auto shifted = [&](const Region& g, long long by) {
        Region out = g;
        out.offset(static_cast<int>(-by * sx), static_cast<int>(-by * sy));
        return out;
    };
    Region acc = r;  // eroded by [0, a]
    Region base = r; // eroded by [0, m]
    base.intersect(shifted(r, 1));
    long long a = 0, m = 1;
    // Walks the bits of n from the lowest. For n = 5, the first bit takes acc to [0, 1]; base then
    // doubles to [0, 2] and [0, 4]; the last bit adds base shifted by 1, covering [1, 5], and acc
    // is eroded by [0, 5]. Once acc is empty, further intersections cannot change it, so the loop
    // stops early.
    for (long long left = n; left > 0 && !acc.empty(); left >>= 1) {
        if (left & 1) {
            acc.intersect(shifted(base, a));
            a += m;
        }
        // Being in base both at p and at p + m means that all of p to p + 2m lies in r, which is
        // why m doubles afterwards.
        Region next = shifted(base, m);
        base.intersect(next);
        m *= 2;
    }
    return acc;
}

// Shrinks a region by `dx` pixels from the left and right and `dy` from
// the top and bottom of every part.
Region erode(const Region& r, int dx, int dy) {
    // Erosion marks the left end of each run of 2 * dx + 1 pixels that fits, and the offset moves
    // the mark to its middle. A row from 0 to 10 with dx 2 leaves 0 to 6, moved to 2 to 8: two
    // pixels gone on each side.
    Region across = erode_segment(r, 2LL * dx, 1, 0);
    across.offset(dx, 0);
    // Works on the result of the horizontal pass, so a pixel survives only if the whole rectangle
    // reaching dx and dy around it lies in the region. Edges of holes are therefore eaten back as
    // well.
    Region both = erode_segment(across, 2LL * dy, 0, 1);
    both.offset(0, dy);
    return both;
}

// Paints a device region with a brush under the DC's ROP2.
void fill_region(DC& dc, const Region& r, const Brush& brush) {
    RECT limit = scan_limit(dc, 0);
    if (empty_rect(limit))
        return;
    // Clipping has to precede to_spans, which makes a run for every row of every rectangle; an
    // enormous region would otherwise be expanded far beyond what can be painted.
    Region clipped = r;
    clipped.intersect(limit);
    fill_spans(dc, clipped.to_spans(), brush);
}

} // namespace

HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2) {
    if (!kestrel::kernel::gui_thread_check("CreateRectRgn"))
        return nullptr;
    // A rectangle without area is not an error: the caller gets a handle to an empty region, which
    // can serve as a destination for CombineRgn.
    return enter(Region(normalized(x1, y1, x2, y2)));
}

HRGN WINAPI CreateRectRgnIndirect(const RECT* r) {
    if (!kestrel::kernel::gui_thread_check("CreateRectRgnIndirect"))
        return nullptr;
    if (!r) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return enter(Region(normalized(r->left, r->top, r->right, r->bottom)));
}

HRGN WINAPI CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h) {
    if (!kestrel::kernel::gui_thread_check("CreateRoundRectRgn"))
        return nullptr;
    return round_rect_region(normalized(x1, y1, x2, y2), w, h);
}

HRGN WINAPI CreateEllipticRgn(int x1, int y1, int x2, int y2) {
    if (!kestrel::kernel::gui_thread_check("CreateEllipticRgn"))
        return nullptr;
    return elliptic_region(normalized(x1, y1, x2, y2));
}

HRGN WINAPI CreateEllipticRgnIndirect(const RECT* r) {
    if (!kestrel::kernel::gui_thread_check("CreateEllipticRgnIndirect"))
        return nullptr;
    if (!r) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return elliptic_region(normalized(r->left, r->top, r->right, r->bottom));
}

HRGN WINAPI CreatePolygonRgn(const POINT* pts, int count, int mode) {
    if (!kestrel::kernel::gui_thread_check("CreatePolygonRgn"))
        return nullptr;
    // Negative counts must be refused before the cast to size_t, which would turn them into huge
    // lengths. A count of zero is let through.
    if (!pts || count < 0 || !valid_fill_mode(mode)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return polygon_region(std::span<const POINT>(pts, static_cast<std::size_t>(count)),
                          std::span<const int>(&count, 1), mode);
}

HRGN WINAPI CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polys, int mode) {
    if (!kestrel::kernel::gui_thread_check("CreatePolyPolygonRgn"))
        return nullptr;
    if (!pts || !counts || polys <= 0 || !valid_fill_mode(mode)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The counts decide how many points are read from pts, so each one is checked before it joins
    // the sum. Single polygons may have zero points, but there must be at least one polygon.
    std::size_t total = 0;
    for (int i = 0; i < polys; ++i) {
        if (counts[i] < 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        total += static_cast<std::size_t>(counts[i]);
    }
    return polygon_region(std::span<const POINT>(pts, total),
                          std::span<const int>(counts, static_cast<std::size_t>(polys)), mode);
}

DWORD WINAPI GetRegionData(HRGN h, DWORD size, LPRGNDATA data) {
    if (!kestrel::kernel::gui_thread_check("GetRegionData"))
        return 0;
    Region* r = region_or_fail(h);
    if (!r)
        return 0;
    std::size_t n = r->rect_count();
    // With a 32-byte header and 16 bytes per rectangle, three rectangles need 80 bytes. A null
    // buffer asks for this size; a buffer that is too small is left unwritten.
    std::size_t need = sizeof(RGNDATAHEADER) + n * sizeof(RECT);
    if (!data)
        return static_cast<DWORD>(need);
    if (size < need) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = static_cast<DWORD>(n);
    data->rdh.nRgnSize = static_cast<DWORD>(n * sizeof(RECT));
    data->rdh.rcBound = r->bounds();
    auto* out = reinterpret_cast<unsigned char*>(data) + sizeof(RGNDATAHEADER);
    std::size_t i = 0;
    r->for_each_rect(
        [&](const RECT& rc) { std::memcpy(out + sizeof(RECT) * i++, &rc, sizeof rc); });
    // Success answers the size the caller passed, which may exceed the bytes filled in.
    return size;
}

HRGN WINAPI ExtCreateRegion(const XFORM* xf, DWORD size, const RGNDATA* data) {
    if (!kestrel::kernel::gui_thread_check("ExtCreateRegion"))
        return nullptr;
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A short header, or rectangles past the caller's byte count, fail
    // without an error code; the rectangles are read only as far as both
    // the header's count and the byte count allow. The type is not looked
    // at, and rectangles whose sides are out of order add nothing.
    const DWORD head = data->rdh.dwSize;
    // The tests depend on their order: head must be known not to exceed size before the unsigned
    // subtraction, which would wrap. Dividing avoids the overflow that multiplying nCount could
    // cause. For size 80 and head 32, 48 / 16 allows three rectangles.
    if (size < sizeof(RGNDATAHEADER) || head < sizeof(RGNDATAHEADER) || head > size ||
        (size - head) / sizeof(RECT) < data->rdh.nCount)
        return nullptr;
    const auto* in = reinterpret_cast<const unsigned char*>(data) + head;
    std::vector<RECT> rects;
    rects.reserve(data->rdh.nCount);
    for (DWORD i = 0; i < data->rdh.nCount; ++i) {
        RECT rc;
        // Copied bytewise because the header length is the caller's choice and may leave the
        // rectangles unaligned.
        std::memcpy(&rc, in + i * sizeof(RECT), sizeof rc);
        if (rc.left < rc.right && rc.top < rc.bottom)
            rects.push_back(rc);
    }
    // An identity transform skips the polygon path, so the rectangles enter the region exactly as
    // given, without the clamping in map.
    bool identity = !xf || (xf->eM11 == 1 && xf->eM12 == 0 && xf->eM21 == 0 && xf->eM22 == 1 &&
                            xf->eDx == 0 && xf->eDy == 0);
    if (identity)
        return enter(Region::from_rects(rects));
    // x' = x * eM11 + y * eM21 + eDx, y' = x * eM12 + y * eM22 + eDy; each
    // rectangle becomes a (possibly turned) quadrilateral.
    auto map = [xf](double x, double y) {
        double nx = x * xf->eM11 + y * xf->eM21 + xf->eDx;
        double ny = x * xf->eM12 + y * xf->eM22 + xf->eDy;
        if (!std::isfinite(nx) || !std::isfinite(ny))
            return POINT{0, 0};
        // Bounded while still a double, because llround has no defined result for values outside
        // the range of long long.
        return POINT{clamp_device(std::llround(std::clamp(nx, -1e12, 1e12))),
                     clamp_device(std::llround(std::clamp(ny, -1e12, 1e12)))};
    };
    Region out;
    for (const RECT& rc : rects) {
        // The corners go round the rectangle in order; any other order would make the outline
        // cross itself.
        POINT quad[4] = {map(rc.left, rc.top), map(rc.right, rc.top), map(rc.right, rc.bottom),
                         map(rc.left, rc.bottom)};
        const int four = 4;
        out.unite(Region::from_rects(polygon_rects(quad, std::span<const int>(&four, 1), WINDING)));
    }
    return enter(std::move(out));
}

int WINAPI CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
    if (!kestrel::kernel::gui_thread_check("CombineRgn"))
        return ERROR;
    Region* d = region_or_fail(dst);
    Region* a = region_or_fail(src1);
    if (!d || !a)
        return ERROR;
    // Copying is settled before src2 is looked up, so that handle may be null or stale in this
    // mode. The destination must be a live region in every mode, since its contents are replaced
    // and no handle is created.
    if (mode == RGN_COPY) {
        *d = *a;
        return d->complexity();
    }
    Region* b = region_or_fail(src2);
    if (!b)
        return ERROR;
    // Working on a copy lets dst be the same handle as src1 or src2, and leaves dst untouched when
    // the mode turns out to be unknown.
    Region result = *a;
    switch (mode) {
    case RGN_AND:
        result.intersect(*b);
        break;
    case RGN_OR:
        result.unite(*b);
        break;
    case RGN_XOR:
        result.exclusive_or(*b);
        break;
    case RGN_DIFF:
        result.subtract(*b);
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    *d = std::move(result);
    return d->complexity();
}

int WINAPI OffsetRgn(HRGN h, int x, int y) {
    if (!kestrel::kernel::gui_thread_check("OffsetRgn"))
        return ERROR;
    Region* r = region_or_fail(h);
    if (!r)
        return ERROR;
    r->offset(x, y);
    return r->complexity();
}

BOOL WINAPI PtInRegion(HRGN h, int x, int y) {
    if (!kestrel::kernel::gui_thread_check("PtInRegion"))
        return FALSE;
    Region* r = region_or_fail(h);
    // A bad handle and a point outside both answer FALSE; only the bad handle sets the last error
    // here.
    return r && r->contains(x, y);
}

BOOL WINAPI RectInRegion(HRGN h, const RECT* rc) {
    if (!kestrel::kernel::gui_thread_check("RectInRegion"))
        return FALSE;
    Region* r = region_or_fail(h);
    if (!r || !rc)
        return FALSE;
    return r->intersects(normalized(rc->left, rc->top, rc->right, rc->bottom));
}

int WINAPI GetRgnBox(HRGN h, LPRECT rc) {
    if (!kestrel::kernel::gui_thread_check("GetRgnBox"))
        return ERROR;
    Region* r = region_or_fail(h);
    if (!r || !rc)
        return ERROR;
    *rc = r->bounds();
    // An empty region is a success: the rectangle is all zero and the answer is NULLREGION, which
    // differs from ERROR, the value 0.
    return r->complexity();
}

BOOL WINAPI EqualRgn(HRGN h1, HRGN h2) {
    if (!kestrel::kernel::gui_thread_check("EqualRgn"))
        return ERROR;
    Region* a = region_or_fail(h1);
    Region* b = region_or_fail(h2);
    if (!a || !b)
        return ERROR;
    // Compares the pixels covered, not the handles. The ERROR returned above is 0, so to the
    // caller a bad handle looks like unequal regions.
    return *a == *b;
}

BOOL WINAPI SetRectRgn(HRGN h, int left, int top, int right, int bottom) {
    if (!kestrel::kernel::gui_thread_check("SetRectRgn"))
        return FALSE;
    Region* r = region_or_fail(h);
    if (!r)
        return FALSE;
    r->set_rect(normalized(left, top, right, bottom));
    return TRUE;
}

BOOL WINAPI FillRgn(HDC hdc, HRGN h, HBRUSH hbr) {
    GDI_DC(dc, hdc, "FillRgn", FALSE);
    Region* r = region_or_fail(h);
    Brush* brush = brush_from_handle(hbr);
    if (!r)
        return FALSE;
    if (!brush) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    GDI_SINK(dc, "FillRgn", TRUE);
    // The handle's region is in logical units and is converted into a temporary, so painting
    // leaves it unchanged.
    fill_region(*dc, to_device_region(*dc, *r), *brush);
    return TRUE;
}

BOOL WINAPI PaintRgn(HDC hdc, HRGN h) {
    GDI_DC(dc, hdc, "PaintRgn", FALSE);
    Region* r = region_or_fail(h);
    if (!r)
        return FALSE;
    GDI_SINK(dc, "PaintRgn", TRUE);
    // Without a brush in the DC nothing is painted, yet the call succeeds.
    if (dc->st.brush)
        fill_region(*dc, to_device_region(*dc, *r), *dc->st.brush);
    return TRUE;
}

BOOL WINAPI FrameRgn(HDC hdc, HRGN h, HBRUSH hbr, int w, int hgt) {
    GDI_DC(dc, hdc, "FrameRgn", FALSE);
    Region* r = region_or_fail(h);
    Brush* brush = brush_from_handle(hbr);
    if (!r)
        return FALSE;
    if (!brush) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    GDI_SINK(dc, "FrameRgn", TRUE);
    Region dev = to_device_region(*dc, *r);
    // Frame strokes are at least a pixel, and no wider than the region
    // could need, so a huge width costs no more than the region is wide.
    RECT b = dev.bounds();
    // The inner max keeps the upper bound at 1 or more for an empty region, as std::clamp
    // requires. For a region 100 pixels wide, a width of 500 becomes 100; erosion then leaves
    // nothing and the frame is the whole region.
    int dx = std::clamp(to_device_dx(*dc, w), 1, std::max<int>(1, b.right - b.left));
    int dy = std::clamp(to_device_dy(*dc, hgt), 1, std::max<int>(1, b.bottom - b.top));
    Region frame = dev;
    // The frame is what erosion removes, so it lies wholly inside the region. A row from 0 to 10
    // with dx 2 erodes to 2 to 8 and frames 0 to 2 and 8 to 10.
    frame.subtract(erode(dev, dx, dy));
    fill_region(*dc, frame, *brush);
    return TRUE;
}

BOOL WINAPI InvertRgn(HDC hdc, HRGN h) {
    GDI_DC(dc, hdc, "InvertRgn", FALSE);
    Region* r = region_or_fail(h);
    if (!r)
        return FALSE;
    GDI_SINK(dc, "InvertRgn", TRUE);
    RECT limit = scan_limit(*dc, 0);
    if (empty_rect(limit))
        return TRUE;
    Region dev = to_device_region(*dc, *r);
    dev.intersect(limit);
    // Inverting is the destination's NOT, whatever the DC's ROP2.
    int saved = dc->st.rop2;
    // The mode is part of the DC's state and outlives this call, so it must be put back; a return
    // added between here and the restore would leave the DC inverting.
    dc->st.rop2 = R2_NOT;
    pen_spans(*dc, dev.to_spans(), 0);
    dc->st.rop2 = saved;
    return TRUE;
}
