// The application's clip region of a DC: selecting, combining, offsetting
// and asking about it. Clip regions are kept in device coordinates; the
// rectangle calls take logical ones.
#include "platform/gdi/api.h"
#include "platform/gdi/geom/draw.h"
#include "platform/gdi/geom/region.h"
#include "platform/gdi/paint.h"

#include <win32/wingdi.h>

#include <algorithm>

using namespace kestrel::gdi;

namespace {

// What the painters will let through, as GDI reports it.
int clip_complexity(const DC& dc) {
    Region eff;
    if (!effective_clip(dc, eff))
        return NULLREGION;
    return eff.complexity();
}

// The clip a combination starts from when the DC has none: all of its
// surface, in device coordinates.
Region current_clip(const DC& dc) {
    // Returned by value, so callers can edit the result freely; the DC's clip changes only when
    // they pass it to set_app_clip.
    if (dc.st.app_clip)
        return *dc.st.app_clip;
    auto s = dc.surface();
    // With no surface the start is empty, so intersecting or subtracting leaves it empty, while a
    // union gives just the added region.
    if (!s)
        return Region();
    Region all(s->bounds());
    // Surface bounds become device coordinates by taking the DC origin away: with the origin at
    // (10, 20), surface point (10, 20) becomes device point (0, 0).
    all.offset(-dc.origin.x, -dc.origin.y);
    return all;
}

RECT logical_rect(const DC& dc, int l, int t, int r, int b) {
    return to_device(dc, RECT{l, t, r, b});
}

} // namespace

int WINAPI ExtSelectClipRgn(HDC hdc, HRGN h, int mode) {
    GDI_DC(dc, hdc, "ExtSelectClipRgn", ERROR);
    if (mode < RGN_MIN || mode > RGN_MAX) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    if (!h) {
        // Only a copy of "nothing" is meaningful: it removes the clip.
        if (mode != RGN_COPY) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return ERROR;
        }
        dc->set_app_clip(std::nullopt);
        return clip_complexity(*dc);
    }
    Region* r = region_from_handle(h);
    if (!r) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    Region next =
        mode == RGN_COPY || (mode == RGN_AND && !dc->st.app_clip) ? *r : current_clip(*dc);
    switch (mode) {
    case RGN_AND:
        if (dc->st.app_clip)
            next.intersect(*r);
        break;
    case RGN_OR:
        next.unite(*r);
        break;
    case RGN_XOR:
        next.exclusive_or(*r);
        break;
    case RGN_DIFF:
        next.subtract(*r);
        break;
    default:
        break;
    }
    dc->set_app_clip(std::move(next));
    return clip_complexity(*dc);
}

int WINAPI SelectClipRgn(HDC hdc, HRGN h) {
    // A null region takes the RGN_COPY path that removes the clip.
    return ExtSelectClipRgn(hdc, h, RGN_COPY);
}

int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    GDI_DC(dc, hdc, "IntersectClipRect", ERROR);
    Region next = current_clip(*dc);
    // Unlike RGN_AND in ExtSelectClipRgn, a DC without a clip starts from its surface here, so the
    // stored clip never reaches beyond it.
    next.intersect(logical_rect(*dc, left, top, right, bottom));
    dc->set_app_clip(std::move(next));
    return clip_complexity(*dc);
}

int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    GDI_DC(dc, hdc, "ExcludeClipRect", ERROR);
    Region next = current_clip(*dc);
    next.subtract(logical_rect(*dc, left, top, right, bottom));
    dc->set_app_clip(std::move(next));
    return clip_complexity(*dc);
}

int WINAPI OffsetClipRgn(HDC hdc, int x, int y) {
    GDI_DC(dc, hdc, "OffsetClipRgn", ERROR);
    if (dc->st.app_clip) {
        // Offsets are logical lengths; their direction follows the mapping.
        POINT o = dc->lp_to_dp(POINT{0, 0}), p = dc->lp_to_dp(POINT{x, y});
        Region moved = *dc->st.app_clip;
        // Subtracting the mapped origin cancels the mapping's translation. If (0, 0) maps to (100,
        // 100) and (5, 5) to (110, 90), the clip moves by (10, -10).
        moved.offset(p.x - o.x, p.y - o.y);
        dc->set_app_clip(std::move(moved));
    }
    return clip_complexity(*dc);
}

int WINAPI GetClipBox(HDC hdc, LPRECT rc) {
    GDI_DC(dc, hdc, "GetClipBox", ERROR);
    if (!rc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    Region eff;
    if (!effective_clip(*dc, eff)) {
        *rc = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    RECT b = eff.bounds();
    POINT a = dc->dp_to_lp(POINT{b.left, b.top}), c = dc->dp_to_lp(POINT{b.right, b.bottom});
    *rc = RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
    return eff.complexity();
}

int WINAPI GetClipRgn(HDC hdc, HRGN h) {
    GDI_DC(dc, hdc, "GetClipRgn", -1);
    Region* r = region_from_handle(h);
    if (!r) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    if (!dc->st.app_clip)
        return 0;
    *r = *dc->st.app_clip;
    return 1;
}

// The DC's regions by number: its clip (CLIPRGN; APIRGN is the same, as
// there is no meta region), or the part of the screen it may touch
// (SYSRGN), in screen coordinates. Answers 1 with the region copied, 0 when
// there is none, -1 on an error.
int WINAPI GetRandomRgn(HDC hdc, HRGN h, INT which) {
    GDI_DC(dc, hdc, "GetRandomRgn", -1);
    Region* r = region_from_handle(h);
    if (!r) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    switch (which) {
    case CLIPRGN:
    case APIRGN:
        if (!dc->st.app_clip)
            return 0;
        *r = *dc->st.app_clip;
        return 1;
    case METARGN:
        return 0;
    case SYSRGN: {
        auto s = dc->surface();
        Region sys =
            dc->visible ? *dc->visible : (s ? Region(0, 0, s->width(), s->height()) : Region());
        POINT org = surface_screen_origin(*dc);
        sys.offset(org.x, org.y);
        *r = std::move(sys);
        return 1;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
}

BOOL WINAPI PtVisible(HDC hdc, int x, int y) {
    GDI_DC(dc, hdc, "PtVisible", -1);
    Region eff;
    if (!effective_clip(*dc, eff))
        return FALSE;
    // The effective clip is in device coordinates, so the logical point is mapped before the test.
    POINT p = dc->lp_to_dp(POINT{x, y});
    return eff.contains(p.x, p.y);
}

BOOL WINAPI RectVisible(HDC hdc, const RECT* rc) {
    GDI_DC(dc, hdc, "RectVisible", FALSE);
    if (!rc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Region eff;
    if (!effective_clip(*dc, eff))
        return FALSE;
    return eff.intersects(to_device(*dc, *rc));
}
