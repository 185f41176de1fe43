/*
 * Lays out a window's non-client area, hit-tests points against it and paints it. nc_layout turns
 * a window rectangle, style bits and a menu height into an NcLayout, whose part rectangles count
 * from the window's top left corner while `window` keeps the caller's coordinates. nc_insets runs
 * the same layout on a large dummy window, and nc_hit_test and the paint functions read a finished
 * layout, so measuring, clicking and drawing agree on where the parts are. The DC given to the
 * paint functions must therefore have its origin at the window's corner. paint_nonclient is the
 * entry that draws the whole: frame first, then caption, menu background, scroll bars and the
 * corner box.
 */
#include "platform/user/look/nonclient.h"

#include "platform/user/look/painters.h"
#include "platform/user/sysparams.h"

#include <algorithm>

namespace kestrel::user::look {

namespace {

// Right and bottom edges are outside, so neighbouring parts never share a pixel and a rectangle
// without width or height matches no point.
bool inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Keeps a part inside `bounds` and never inside out, so a window too small
// for its frame still has a sound layout: parts without room keep their
// place with no width or height.
RECT clamp(RECT r, const RECT& bounds) {
    // Each near edge is settled before its far edge, because it serves as the lower limit there.
    // With bounds 0..10, a part at 12..20 becomes 10..10: empty, but still in place. `bounds`
    // itself must not be inside out, or std::clamp has no defined result.
    r.left = std::clamp(r.left, bounds.left, bounds.right);
    r.right = std::clamp(r.right, r.left, bounds.right);
    r.top = std::clamp(r.top, bounds.top, bounds.bottom);
    r.bottom = std::clamp(r.bottom, r.top, bounds.bottom);
    return r;
}

bool has_caption(DWORD style) {
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together, so a plain non-zero test would
    // give a caption to a window that only has a border.
    return (style & WS_CAPTION) == WS_CAPTION;
}

int frame_width(DWORD style, DWORD exstyle) {
    // The order matters because the styles overlap: a captioned window also carries WS_DLGFRAME
    // and WS_BORDER. The sizing frame wins over the dialog frame, and the thin border comes last.
    if (style & WS_THICKFRAME)
        return kSizingFrame;
    if ((style & WS_DLGFRAME) || (exstyle & WS_EX_DLGMODALFRAME))
        return kDialogFrame;
    if (style & WS_BORDER)
        return kBorder;
    return 0;
}

bool tool_window(DWORD exstyle) {
    return exstyle & WS_EX_TOOLWINDOW;
}

void ring(HDC dc, const RECT& outer, int width, int color) {
    if (width <= 0)
        return;
    fill(dc, outer.left, outer.top, outer.right, outer.top + width, color);
    fill(dc, outer.left, outer.bottom - width, outer.right, outer.bottom, color);
    // The sides run only between the top and bottom strips, which already cover the corners.
    fill(dc, outer.left, outer.top + width, outer.left + width, outer.bottom - width, color);
    fill(dc, outer.right - width, outer.top + width, outer.right, outer.bottom - width, color);
}

} // namespace

RECT NcLayout::client_in_window_coords() const {
    return RECT{window.left + client.left, window.top + client.top, window.left + client.right,
                window.top + client.bottom};
}

NcLayout nc_layout(const RECT& window_rect, DWORD style, DWORD exstyle, bool has_menu,
                   int menu_height) {
    // Space is handed out from the outside in: frame, caption, menu bar, client edge, scroll bars,
    // and the client gets what is left. `y` is the top of the space not yet taken.
    NcLayout l;
    l.window = window_rect;
    l.style = style;
    l.exstyle = exstyle;
    // An inside-out window rectangle counts as size zero, which keeps `all` a valid bound for
    // clamp.
    const int w = std::max<LONG>(0, window_rect.right - window_rect.left);
    const int h = std::max<LONG>(0, window_rect.bottom - window_rect.top);
    const RECT all{0, 0, w, h};

    l.frame = frame_width(style, exstyle);
    // A maximised or minimised window keeps the width of its sizing frame but cannot be dragged by
    // it; nc_hit_test then reports HTBORDER there.
    l.sizable = (style & WS_THICKFRAME) && !(style & (WS_MAXIMIZE | WS_MINIMIZE));
    // With a frame of 4 in a window 6 wide, left is 4 and right would be 2; clamp lifts right to
    // 4, so the inside is empty rather than reversed.
    l.inner = clamp(RECT{l.frame, l.frame, w - l.frame, h - l.frame}, all);
    const RECT& in = l.inner;
    int y = in.top;

    if (has_caption(style)) {
        const bool tool = tool_window(exstyle);
        const int cap = tool ? kSmallCaption : kCaption;
        l.caption = clamp(RECT{in.left, y, in.right, y + cap}, in);
        // `y` may run past the inside of a short window; the later clamps bring the parts that
        // start there back to its bottom edge.
        y += cap + 1; // the caption and the line below it
        if (style & WS_SYSMENU) {
            const int bw = tool ? kSmallButtonW : kCaptionButtonW;
            const int bh = tool ? kSmallButtonH : kCaptionButtonH;
            // Buttons are centred in the caption's height and placed from the right edge inwards.
            const int top = in.top + (cap - bh) / 2;
            const int right = in.right - 2;
            l.close_button = clamp(RECT{right - bw, top, right, top + bh}, l.caption);
            // Either box style reserves both places, and paint_caption draws the one whose style
            // is missing as disabled. The help button appears only when neither style is set, and
            // a tool window gets the close button alone.
            if (!tool && (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) {
                const int mr = right - bw - 2;
                l.max_button = clamp(RECT{mr - bw, top, mr, top + bh}, l.caption);
                // Minimise touches maximise without a gap, while the pair stands two pixels away
                // from the close button.
                l.min_button = clamp(RECT{mr - 2 * bw, top, mr - bw, top + bh}, l.caption);
            } else if (!tool && (exstyle & WS_EX_CONTEXTHELP)) {
                const int hr = right - bw - 2;
                l.help_button = clamp(RECT{hr - bw, top, hr, top + bh}, l.caption);
            }
            if (!tool) {
                const int it = in.top + (cap - kSmallIcon) / 2;
                l.sys_icon = clamp(RECT{in.left + 2, it, in.left + 2 + kSmallIcon, it + kSmallIcon},
                                   l.caption);
            }
        }
    }

    // Child windows have no menu bar, whatever hMenu held (their id).
    if (has_menu && !(style & WS_CHILD) && menu_height > 0) {
        // The menu height includes the line below the bar. A height of 20 at y = 30 gives a bar
        // over rows 30 to 48, the line on row 49, and the next part starting at 50.
        l.menu = clamp(RECT{in.left, y, in.right, y + menu_height - 1}, in);
        y += menu_height;
    }

    RECT area = clamp(RECT{in.left, y, in.right, in.bottom}, in);
    int edge = 0;
    if (exstyle & WS_EX_CLIENTEDGE)
        edge = kEdge;
    else if (exstyle & WS_EX_STATICEDGE)
        edge = kBorder;
    if (edge) {
        // client_edge keeps the outer rectangle for painting, while `area` shrinks to what lies
        // within the edge. WS_EX_CLIENTEDGE wins when both edge styles are set.
        l.client_edge = area;
        area = clamp(RECT{area.left + edge, area.top + edge, area.right - edge, area.bottom - edge},
                     area);
    }

    const bool v = style & WS_VSCROLL;
    const bool hz = style & WS_HSCROLL;
    RECT client = area;
    if (v) {
        // When both bars are present each stops short of the corner, which goes to size_box.
        l.vscroll = clamp(RECT{area.right - kScrollBar, area.top, area.right,
                               area.bottom - (hz ? kScrollBar : 0)},
                          area);
        // In an area narrower than the bar the client drops to zero width instead of turning
        // inside out.
        client.right = std::max(client.left, area.right - kScrollBar);
    }
    if (hz) {
        l.hscroll = clamp(RECT{area.left, area.bottom - kScrollBar,
                               area.right - (v ? kScrollBar : 0), area.bottom},
                          area);
        client.bottom = std::max(client.top, area.bottom - kScrollBar);
    }
    if (v && hz)
        l.size_box = clamp(
            RECT{area.right - kScrollBar, area.bottom - kScrollBar, area.right, area.bottom}, area);
    // An empty client keeps its position: WM_NCCALCSIZE still answers where
    // it starts.
    l.client = RECT{client.left, client.top, std::max(client.left, client.right),
                    std::max(client.top, client.bottom)};
    return l;
}

RECT nc_insets(DWORD style, DWORD exstyle, bool has_menu, int menu_height, bool with_scrollbars) {
    // Clearing the bits before the layout makes the bars take no space, so nothing has to be
    // subtracted afterwards.
    if (!with_scrollbars)
        style &= ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL);
    // Insets do not depend on the size once the window is large enough for
    // every part.
    constexpr int kBig = 4096;
    NcLayout l = nc_layout(RECT{0, 0, kBig, kBig}, style, exstyle, has_menu, menu_height);
    // The result is not a rectangle but four thicknesses, one for each side, to be taken off a
    // window's edges. A client ending at 4092 gives a right inset of 4.
    return RECT{l.client.left, l.client.top, kBig - l.client.right, kBig - l.client.bottom};
}

namespace {

// What a point of the caption (window coordinates) is over: a caption
// button, the system-menu icon or the caption itself.
int caption_hit(const NcLayout& l, int x, int y) {
    if (inside(l.close_button, x, y))
        return HTCLOSE;
    if (inside(l.max_button, x, y))
        return HTMAXBUTTON;
    if (inside(l.min_button, x, y))
        return HTMINBUTTON;
    if (inside(l.help_button, x, y))
        return HTHELP;
    // The icon's target is larger than its picture: it covers the caption's full height,
    // everything to the left, and one more pixel on the right.
    if (!empty_rect(l.sys_icon) && x < l.sys_icon.right + 1 && y >= l.caption.top &&
        y < l.caption.bottom)
        return HTSYSMENU;
    return HTCAPTION;
}

} // namespace

int nc_hit_test(const NcLayout& l, POINT p) {
    // The point comes in the same coordinates as `window` and is moved to the window's corner,
    // where the part rectangles count from.
    const int x = p.x - l.window.left;
    const int y = p.y - l.window.top;
    const int w = l.window.right - l.window.left;
    const int h = l.window.bottom - l.window.top;
    if (x < 0 || y < 0 || x >= w || y >= h)
        return HTNOWHERE;
    if (inside(l.client, x, y))
        return HTCLIENT;
    // A minimised window is all caption, and its buttons work as they do
    // on any caption.
    if (l.style & WS_MINIMIZE)
        return caption_hit(l, x, y);

    // Whatever lies outside `inner` is frame, so the caption and menu tests further down need not
    // look at x.
    if (!inside(l.inner, x, y)) {
        if (!l.sizable)
            return HTBORDER;
        // The corners of a sizing frame reach along the edges as far as a
        // caption button plus the frame, so they are easy to catch.
        const int corner = kCaption + kSizingFrame;
        // In a window smaller than two corner reaches, both flags of a pair can be true; the
        // conditionals below then favour left over right and top over bottom.
        const bool left = x < corner;
        const bool right = x >= w - corner;
        const bool top = y < corner;
        const bool bottom = y >= h - corner;
        // The top and bottom strips are tested first over their full width, then the left side. A
        // point that passes all three can only be on the right side.
        if (y < l.frame)
            return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
        if (y >= h - l.frame)
            return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
        if (x < l.frame)
            return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
        return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
    }

    // `bottom` is the first row below the caption, so `<=` counts the separating line as part of
    // it. The menu test below does the same for its own line.
    if (!empty_rect(l.caption) && y >= l.caption.top && y <= l.caption.bottom)
        return caption_hit(l, x, y);
    if (!empty_rect(l.menu) && y >= l.menu.top && y <= l.menu.bottom)
        return HTMENU;
    if (inside(l.vscroll, x, y))
        return HTVSCROLL;
    if (inside(l.hscroll, x, y))
        return HTHSCROLL;
    // The corner box acts as a sizing handle only while the window can be resized; otherwise it is
    // plain border.
    if (inside(l.size_box, x, y))
        return l.sizable ? HTSIZE : HTBORDER;
    // What remains is mostly the client edge, which belongs to no other part.
    return HTBORDER;
}

// --- Painting ------------------------------------------------------------------

void paint_frame(HDC dc, const NcLayout& l, bool active) {
    const int w = l.window.right - l.window.left;
    const int h = l.window.bottom - l.window.top;
    RECT outer{0, 0, w, h};
    if (empty_rect(outer))
        return;
    if (l.frame == kBorder) {
        ring(dc, outer, 1, COLOR_WINDOWFRAME);
    } else if (l.frame > 0) {
        RECT r = outer;
        // BF_ADJUST shrinks `r` to the inside of the raised edge, so the ring that follows fills
        // only the rest of the frame's width.
        draw_edge(dc, r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        const int fill_color = l.frame == kSizingFrame
                                   ? (active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                                   : COLOR_BTNFACE;
        ring(dc, r, l.frame - kEdge, fill_color);
    }
    // The line under the caption and under the menu bar.
    if (!empty_rect(l.caption))
        fill(dc, l.inner.left, l.caption.bottom, l.inner.right, l.caption.bottom + 1,
             COLOR_BTNFACE);
    // The menu rectangle leaves out its line, so the line is drawn here and the bar itself is
    // filled by paint_nonclient.
    if (!empty_rect(l.menu))
        fill(dc, l.inner.left, l.menu.bottom, l.inner.right, l.menu.bottom + 1, COLOR_BTNFACE);
    // nc_layout sets this rectangle only for one of the two edge styles, so not having
    // WS_EX_CLIENTEDGE means the static edge.
    if (!empty_rect(l.client_edge)) {
        RECT r = l.client_edge;
        if (l.exstyle & WS_EX_CLIENTEDGE)
            draw_edge(dc, r, EDGE_SUNKEN, BF_RECT);
        else
            draw_edge(dc, r, BDR_SUNKENOUTER, BF_RECT);
    }
}

namespace {

// A 16 by 16 picture with one letter for each pixel. paint_app_icon draws it one letter at a time;
// it never asks for the dots, so the caption shows through them.
constexpr std::string_view kAppIcon[] = {
    "................", ".kkkkkkkkkkkkkk.", ".kbbbbbbbbbbbbk.", ".kbbbbbbbbbbbbk.",
    ".kkkkkkkkkkkkkk.", ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.",
    ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.",
    ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.", ".kkkkkkkkkkkkkk.", "................",
};

void paint_app_icon(HDC dc, const RECT& r) {
    glyph(dc, r.left, r.top, kAppIcon, 'k', COLOR_WINDOWFRAME);
    glyph(dc, r.left, r.top, kAppIcon, 'b', COLOR_ACTIVECAPTION);
    glyph(dc, r.left, r.top, kAppIcon, 'w', COLOR_WINDOW);
}

void caption_gradient(HDC dc, const RECT& r, bool active) {
    const COLORREF from = sys_color(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    const COLORREF to =
        sys_color(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
    // TRIVERTEX channels are 16 bits wide with the colour in the high byte, so 255 becomes 65280.
    TRIVERTEX v[2] = {
        {r.left, r.top, static_cast<COLOR16>(GetRValue(from) << 8),
         static_cast<COLOR16>(GetGValue(from) << 8), static_cast<COLOR16>(GetBValue(from) << 8), 0},
        {r.right, r.bottom, static_cast<COLOR16>(GetRValue(to) << 8),
         static_cast<COLOR16>(GetGValue(to) << 8), static_cast<COLOR16>(GetBValue(to) << 8), 0},
    };
    // The indices name the upper left and lower right vertices; the mode passed to GradientFill
    // blends from left to right.
    GRADIENT_RECT mesh{0, 1};
    // If the gradient cannot be drawn, the caption is still filled with its starting colour.
    if (!GradientFill(dc, v, 2, &mesh, 1, GRADIENT_FILL_RECT_H))
        fill(dc, r, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
}

void caption_button(HDC dc, const RECT& r, UINT kind, bool pressed, bool disabled) {
    if (empty_rect(r))
        return;
    // DrawFrameControl takes a non-const rectangle, so it works on a copy and the layout stays
    // untouched.
    RECT b = r;
    UINT state = kind | (pressed ? DFCS_PUSHED : 0) | (disabled ? DFCS_INACTIVE : 0);
    DrawFrameControl(dc, &b, DFC_CAPTION, state);
}

} // namespace

void paint_caption(HDC dc, const NcLayout& l, const NcState& s) {
    if (empty_rect(l.caption))
        return;
    // The gradient covers the whole caption, so it has to come before the icon, text and buttons.
    caption_gradient(dc, l.caption, s.active);

    int text_left = l.caption.left + 2;
    if (!empty_rect(l.sys_icon)) {
        if (s.paint_icon)
            s.paint_icon(dc, l.sys_icon);
        else
            paint_app_icon(dc, l.sys_icon);
        text_left = l.sys_icon.right + 2;
    }
    int text_right = l.caption.right - 2;
    // The title ends two pixels before the leftmost button present. With buttons at 180, 160 and
    // 144, the text stops at 142.
    for (const RECT* b : {&l.close_button, &l.max_button, &l.min_button, &l.help_button})
        if (!empty_rect(*b))
            text_right = std::min<int>(text_right, b->left - 2);

    if (!s.text.empty() && text_right > text_left) {
        const bool tool = tool_window(l.exstyle);
        // The font, text colour and background mode are put back after drawing, since the DC
        // belongs to the caller.
        HGDIOBJ old_font = SelectObject(dc, tool ? small_caption_font() : caption_font());
        COLORREF old_color =
            SetTextColor(dc, sys_color(s.active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        int old_mode = SetBkMode(dc, TRANSPARENT);
        RECT tr{text_left, l.caption.top, text_right, l.caption.bottom};
        // The length is passed explicitly, so the text needs no terminator. DT_NOPREFIX shows an
        // ampersand as it is instead of underlining the next letter.
        DrawTextW(dc, reinterpret_cast<LPCWSTR>(s.text.data()), static_cast<int>(s.text.size()),
                  &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
        SetBkMode(dc, old_mode);
        SetTextColor(dc, old_color);
        if (old_font)
            SelectObject(dc, old_font);
    }

    const bool maximized = l.style & WS_MAXIMIZE;
    const bool minimized = l.style & WS_MINIMIZE;
    caption_button(dc, l.close_button, DFCS_CAPTIONCLOSE, s.pressed == HTCLOSE, s.close_disabled);
    caption_button(dc, l.max_button, maximized ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX,
                   s.pressed == HTMAXBUTTON, !(l.style & WS_MAXIMIZEBOX));
    caption_button(dc, l.min_button, minimized ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMIN,
                   s.pressed == HTMINBUTTON, !(l.style & WS_MINIMIZEBOX));
    caption_button(dc, l.help_button, DFCS_CAPTIONHELP, s.pressed == HTHELP, false);
}

// Works out the thumb in the same coordinates as `bar`. On false, `thumb` is left as it was and
// the bar has no thumb: it is disabled, has nothing to scroll, or has a track under 8 pixels.
bool scrollbar_thumb(const RECT& bar, bool vertical, const NcScrollBar& s, RECT& thumb) {
    const int len = vertical ? bar.bottom - bar.top : bar.right - bar.left;
    const int thick = vertical ? bar.right - bar.left : bar.bottom - bar.top;
    // Arrows are square until the bar is too short, then they share it. A bar 20 long and 16 thick
    // gets two arrows of 10 and no track.
    const int arrow = std::min(thick, len / 2);
    const int track = len - 2 * arrow;
    if (!s.enabled || s.max <= s.min || track < 8)
        return false;
    // Widened before subtracting, since max minus min can exceed an int.
    const long long range = static_cast<long long>(s.max) - s.min + 1;
    int size = thick;
    // The thumb takes the page's share of the track, at least 8 pixels; without a page size it is
    // square. A bar 132 long and 16 thick has a track of 100, so page 25 over 0..99 gives 25.
    if (s.page > 0)
        size = static_cast<int>(
            std::max<long long>(8, track * std::min<long long>(s.page, range) / range));
    // The square default can be longer than a short track.
    size = std::min(size, track);
    // The last position shows the last page: pos runs up to max - page + 1.
    const long long last = s.max - std::max(s.page - 1, 0);
    // A page larger than the range puts `last` below min; the inner max keeps the clamp limits in
    // order, and the span test below then leaves the thumb at the start.
    const long long pos = std::clamp<long long>(s.pos, s.min, std::max<long long>(s.min, last));
    const long long span = last - s.min;
    // Continuing the example, last is 75 and position 30 gives 75 * 30 / 75 = 30, so the thumb
    // runs from 46 to 71 after the 16 pixel arrow.
    const int at = span > 0 ? static_cast<int>((track - size) * (pos - s.min) / span) : 0;
    const int start = arrow + at;
    if (vertical)
        thumb = RECT{bar.left, bar.top + start, bar.right, bar.top + start + size};
    else
        thumb = RECT{bar.left + start, bar.top, bar.left + start + size, bar.bottom};
    return true;
}

void paint_scrollbar(HDC dc, const RECT& bar, bool vertical, const NcScrollBar& s) {
    if (empty_rect(bar))
        return;
    const int len = vertical ? bar.bottom - bar.top : bar.right - bar.left;
    const int thick = vertical ? bar.right - bar.left : bar.bottom - bar.top;
    // Must stay the same rule as in scrollbar_thumb, which places the thumb just after an arrow of
    // this size.
    const int arrow = std::min(thick, len / 2);
    RECT first = vertical ? RECT{bar.left, bar.top, bar.right, bar.top + arrow}
                          : RECT{bar.left, bar.top, bar.left + arrow, bar.bottom};
    RECT second = vertical ? RECT{bar.left, bar.bottom - arrow, bar.right, bar.bottom}
                           : RECT{bar.right - arrow, bar.top, bar.right, bar.bottom};
    const bool usable = s.enabled && s.max > s.min;
    const UINT inactive = usable ? 0 : DFCS_INACTIVE;
    // A disable flag greys its own arrow; without one, both arrows follow whether the bar can
    // scroll at all.
    const UINT first_off = (s.disabled & ESB_DISABLE_LTUP) ? DFCS_INACTIVE : inactive;
    const UINT second_off = (s.disabled & ESB_DISABLE_RTDN) ? DFCS_INACTIVE : inactive;
    DrawFrameControl(dc, &first, DFC_SCROLL,
                     (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | first_off |
                         (s.pressed == kScrollPressedLineUp ? DFCS_PUSHED : 0));
    DrawFrameControl(dc, &second, DFC_SCROLL,
                     (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | second_off |
                         (s.pressed == kScrollPressedLineDown ? DFCS_PUSHED : 0));
    RECT track = vertical ? RECT{bar.left, first.bottom, bar.right, second.top}
                          : RECT{first.right, bar.top, second.left, bar.bottom};
    // On a very short bar the arrows meet and leave no track to paint.
    if (empty_rect(track))
        return;
    // A brush supplied in the state replaces the default dither pattern.
    auto page_area = [&](const RECT& r) {
        if (s.track)
            FillRect(dc, &r, s.track);
        else
            dither(dc, r, COLOR_BTNFACE, COLOR_BTNHIGHLIGHT);
    };
    RECT thumb{};
    // Without a thumb there are no page areas to tell apart, so the track is painted as one piece.
    if (!scrollbar_thumb(bar, vertical, s, thumb)) {
        page_area(track);
        return;
    }
    // The thumb lies within the track, so these two pieces and the thumb cover it exactly; either
    // piece is empty when the thumb is at that end.
    RECT before = vertical ? RECT{track.left, track.top, track.right, thumb.top}
                           : RECT{track.left, track.top, thumb.left, track.bottom};
    RECT after = vertical ? RECT{track.left, thumb.bottom, track.right, track.bottom}
                          : RECT{thumb.right, track.top, track.right, track.bottom};
    // The page area held down shows dark until it is let go.
    if (s.pressed == kScrollPressedPageUp)
        fill(dc, before, COLOR_3DDKSHADOW);
    else
        page_area(before);
    if (s.pressed == kScrollPressedPageDown)
        fill(dc, after, COLOR_3DDKSHADOW);
    else
        page_area(after);
    DrawFrameControl(dc, &thumb, DFC_BUTTON, DFCS_BUTTONPUSH);
}

void paint_nonclient(HDC dc, const NcLayout& l, const NcState& s) {
    paint_frame(dc, l, s.active);
    paint_caption(dc, l, s);
    // Only the bar's background is filled here; no menu items are drawn.
    if (!empty_rect(l.menu))
        fill(dc, l.menu, COLOR_MENU);
    if (!empty_rect(l.vscroll))
        paint_scrollbar(dc, l.vscroll, true, s.vscroll);
    if (!empty_rect(l.hscroll))
        paint_scrollbar(dc, l.hscroll, false, s.hscroll);
    if (!empty_rect(l.size_box)) {
        // A window that can be sized from the corner shows the grip there.
        RECT box = l.size_box;
        if (l.sizable)
            DrawFrameControl(dc, &box, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
        else
            fill(dc, box, COLOR_BTNFACE);
    }
}

} // namespace kestrel::user::look
