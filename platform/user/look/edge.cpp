// DrawEdge: the 3-D borders of the classic look.
//
// An edge is up to two lines deep. Each line has a colour for its top and
// left sides and one for its bottom and right sides; the bottom-right colour
// owns the top-right and bottom-left corner pixels, which is what makes a
// raised button look lit from the top left.
#include "platform/user/look/painters.h"

#include "platform/gdi/dc.h"
#include "platform/kernel/thread.h"

#include <win32/winbase.h>
#include <win32/winerror.h>

#include <algorithm>
#include <cstdlib>

namespace kestrel::user::look {

namespace {

struct LineColors {
    int top_left = -1; // system colour index, -1 for no line
    int bottom_right = -1;
};

LineColors outer_colors(UINT edge, UINT flags) {
    const bool raised = edge & BDR_RAISEDOUTER;
    if (!raised && !(edge & BDR_SUNKENOUTER))
        return {};
    if (flags & BF_MONO)
        return {COLOR_WINDOWFRAME, COLOR_WINDOWFRAME};
    if (flags & BF_FLAT)
        return {COLOR_BTNSHADOW, COLOR_BTNSHADOW};
    const bool soft = flags & BF_SOFT;
    if (raised)
        return {soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW};
    return {soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT};
}

LineColors inner_colors(UINT edge, UINT flags) {
    const bool raised = edge & BDR_RAISEDINNER;
    if (!raised && !(edge & BDR_SUNKENINNER))
        return {};
    if (flags & BF_MONO)
        return {COLOR_WINDOW, COLOR_WINDOW};
    if (flags & BF_FLAT)
        return {COLOR_BTNFACE, COLOR_BTNFACE};
    const bool soft = flags & BF_SOFT;
    if (raised)
        return {soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW};
    return {soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT};
}

int middle_color(UINT flags) {
    return (flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE;
}

// One line around the sides asked for; answers the rectangle inside it.
RECT rect_line(HDC dc, RECT r, LineColors c, UINT flags) {
    if (c.top_left < 0 || empty_rect(r))
        return r;
    const int right_cut = (flags & BF_RIGHT) ? 1 : 0;
    const int bottom_cut = (flags & BF_BOTTOM) ? 1 : 0;
    if (flags & BF_TOP)
        fill(dc, r.left, r.top, r.right - right_cut, r.top + 1, c.top_left);
    if (flags & BF_LEFT)
        fill(dc, r.left, r.top, r.left + 1, r.bottom - bottom_cut, c.top_left);
    if (flags & BF_BOTTOM)
        fill(dc, r.left, r.bottom - 1, r.right, r.bottom, c.bottom_right);
    if (flags & BF_RIGHT)
        fill(dc, r.right - 1, r.top, r.right, r.bottom, c.bottom_right);
    if (flags & BF_TOP)
        ++r.top;
    if (flags & BF_LEFT)
        ++r.left;
    if (flags & BF_BOTTOM)
        --r.bottom;
    if (flags & BF_RIGHT)
        --r.right;
    return r;
}

// A diagonal line from one corner of the rectangle to the opposite one; the
// BF_ side bits name the corner it ends in. Top-ending lines take the
// top-left colour of the line, bottom-ending ones the bottom-right colour.
void diagonal_line(HDC dc, const RECT& r, LineColors c, UINT flags, int offset) {
    if (c.top_left < 0 || empty_rect(r))
        return;
    const bool ends_top = flags & BF_TOP;
    const bool ends_right = flags & BF_RIGHT;
    const int color = ends_top ? c.top_left : c.bottom_right;
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const int n = std::max(w, h);
    // From the corner opposite the end towards the end, one pixel per step
    // along the longer side; `offset` moves the inner line one pixel in.
    for (int i = 0; i < n; ++i) {
        int fx = n > 1 ? static_cast<int>(static_cast<long long>(i) * (w - 1) / (n - 1)) : 0;
        int fy = n > 1 ? static_cast<int>(static_cast<long long>(i) * (h - 1) / (n - 1)) : 0;
        int x = ends_right ? r.left + fx : r.right - 1 - fx;
        int y = ends_top ? r.bottom - 1 - fy : r.top + fy;
        y += ends_top ? -offset : offset;
        if (y < r.top || y >= r.bottom)
            continue;
        fill(dc, x, y, x + 1, y + 1, color);
    }
}

} // namespace

void draw_edge(HDC dc, RECT& r, UINT edge, UINT flags) {
    const LineColors outer = outer_colors(edge, flags);
    const LineColors inner = inner_colors(edge, flags);
    if (flags & BF_DIAGONAL) {
        diagonal_line(dc, r, outer, flags, 0);
        diagonal_line(dc, r, inner, flags, 1);
        return;
    }
    RECT inside = rect_line(dc, r, outer, flags);
    inside = rect_line(dc, inside, inner, flags);
    if (flags & BF_MIDDLE)
        fill(dc, inside, middle_color(flags));
    if (flags & BF_ADJUST)
        r = inside;
}

} // namespace kestrel::user::look

using namespace kestrel;

WINUSERAPI BOOL WINAPI DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags) {
    if (!kernel::gui_thread_check("DrawEdge"))
        return FALSE;
    if (!gdi::dc_from_handle(hdc))
        return FALSE;
    if (!qrc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECT r = *qrc;
    // A rectangle given right-to-left or bottom-to-top draws nothing; GDI's
    // FillRect would otherwise paint it the other way round.
    if (r.right < r.left || r.bottom < r.top)
        return TRUE;
    user::look::draw_edge(hdc, r, edge, grfFlags);
    *qrc = r;
    return TRUE;
}
