// The STATIC class: text, rectangles and frames, etched lines, icons and
// bitmaps, and owner-drawn statics. The mouse passes through unless
// SS_NOTIFY asks for STN_CLICKED and STN_DBLCLK; the parent's
// WM_CTLCOLORSTATIC brush fills the background, a hollow one leaving the
// parent's own painting showing.
#include "platform/user/controls/kit.h"

#include <win32/winuser_dlg.h>

namespace kestrel::user::controls {
namespace {

// Runs a window class whose look is chosen by the type number in the window style. One record per
// window holds the font, image and cue state; static_proc makes it on WM_NCCREATE, finds it again
// for later messages and drops it on WM_NCDESTROY. Messages that change the record invalidate the
// window, and the drawing happens later in paint, which sends shapes and owner-drawn windows off
// early and asks the parent for a brush for the rest. Images may also resize the window, through
// fit_to_image.
constexpr char16_t kClass[] = u"Static";

struct Static {
    HFONT font = nullptr;
    HANDLE image = nullptr;
    // An SS_ICON static may hold a cursor as well as an icon, so code tests for IMAGE_BITMAP or
    // its absence rather than for IMAGE_ICON.
    UINT image_type = IMAGE_ICON;
    UINT cues = 0;
    // The last paint found a hollow brush: the parent's picture shows
    // through, so a new text needs the parent to paint under it again.
    bool transparent = false;
};

Records<Static>& statics() {
    static Records<Static>* r = new Records<Static>; // outlives every window
    return *r;
}

// The types are numbers, not flags, so they must be compared whole: SS_ICON is 3, which has the
// bits of both SS_CENTER (1) and SS_RIGHT (2).
UINT type_of(DWORD style) {
    return style & SS_TYPEMASK;
}

bool is_text(UINT type) {
    return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE ||
           type == SS_LEFTNOWORDWRAP;
}

bool is_image(UINT type) {
    return type == SS_ICON || type == SS_BITMAP;
}

// Later steps override earlier ones: the type picks alignment and wrapping, then centring or an
// ellipsis takes wrapping away. SS_CENTER with SS_CENTERIMAGE ends as DT_CENTER, DT_SINGLELINE and
// DT_VCENTER, plus DT_EXPANDTABS.
UINT text_format(DWORD style, UINT cues) {
    UINT f = DT_EXPANDTABS;
    switch (type_of(style)) {
    case SS_CENTER:
        f |= DT_CENTER | DT_WORDBREAK;
        break;
    case SS_RIGHT:
        f |= DT_RIGHT | DT_WORDBREAK;
        break;
    case SS_SIMPLE:
        f |= DT_SINGLELINE;
        break;
    case SS_LEFTNOWORDWRAP:
        break;
    default:
        f |= DT_WORDBREAK;
        break;
    }
    if (style & SS_CENTERIMAGE)
        f = (f & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    // The ellipsis styles are a two-bit field too: SS_WORDELLIPSIS has the bits of both others, so
    // testing single bits would confuse them.
    switch (style & SS_ELLIPSISMASK) {
    case SS_ENDELLIPSIS:
        f = (f & ~DT_WORDBREAK) | DT_END_ELLIPSIS;
        break;
    case SS_PATHELLIPSIS:
        f = (f & ~DT_WORDBREAK) | DT_PATH_ELLIPSIS;
        break;
    case SS_WORDELLIPSIS:
        f = (f & ~DT_WORDBREAK) | DT_WORD_ELLIPSIS;
        break;
    default:
        break;
    }
    // With SS_NOPREFIX an ampersand is ordinary text, so there is no accelerator underline to
    // hide.
    if (style & SS_NOPREFIX)
        f |= DT_NOPREFIX;
    else if (cues & UISF_HIDEACCEL)
        f |= DT_HIDEPREFIX;
    return f;
}

void paint_image(HDC dc, HWND h, const Static& s, RECT r, HBRUSH brush) {
    const DWORD style = style_of(h);
    SIZE size = image_size(s.image_type, s.image);
    // Icons and cursors are drawn at the system icon size. fit_to_image applies the same rule, and
    // the two must agree or the window will not match its picture.
    if (s.image_type != IMAGE_BITMAP && !(style & SS_REALSIZEIMAGE) && s.image)
        size = SIZE{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)};
    if (style & SS_CENTERIMAGE) {
        // The room round a centred bitmap takes the colour of its corner.
        if (s.image_type == IMAGE_BITMAP && s.image) {
            // A bitmap can be selected into only one DC at a time, so it is taken out of this one
            // before draw_image gets it.
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, s.image);
            const COLORREF corner = GetPixel(mem, 0, 0);
            SelectObject(mem, old);
            DeleteDC(mem);
            HBRUSH fill = CreateSolidBrush(corner);
            FillRect(dc, &r, fill);
            DeleteObject(fill);
        } else if (brush && !is_hollow(brush)) {
            FillRect(dc, &r, brush);
        }
        // In a 100-pixel width a 32-pixel image starts at 34; one of 140 starts at -20 and
        // overhangs both sides equally.
        draw_image(dc, s.image_type, s.image, (r.left + r.right - size.cx) / 2,
                   (r.top + r.bottom - size.cy) / 2, size);
        return;
    }
    if (brush && !is_hollow(brush))
        FillRect(dc, &r, brush);
    draw_image(dc, s.image_type, s.image, r.left, r.top, size);
}

void paint_owner(HDC dc, HWND h) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_STATIC;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
    dis.itemAction = ODA_DRAWENTIRE;
    if (style_of(h) & WS_DISABLED)
        dis.itemState |= ODS_DISABLED;
    dis.hwndItem = h;
    dis.hDC = dc;
    dis.rcItem = client_of(h);
    // Without a parent nothing is drawn. The control id goes both in wParam and in the structure.
    if (HWND parent = GetParent(h))
        SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// The colour of the rectangle and frame types, in the 3-D scheme.
int shape_color(UINT type) {
    switch (type) {
    case SS_BLACKRECT:
    case SS_BLACKFRAME:
        return COLOR_3DDKSHADOW;
    case SS_GRAYRECT:
    case SS_GRAYFRAME:
        return COLOR_3DSHADOW;
    // The white rectangle and frame arrive here.
    default:
        return COLOR_3DHILIGHT;
    }
}

void paint(HWND h, Static& s, HDC dc) {
    const DWORD style = style_of(h);
    const UINT type = type_of(style);
    RECT r = client_of(h);
    switch (type) {
    case SS_OWNERDRAW:
        paint_owner(dc, h);
        return;
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
        FillRect(dc, &r, GetSysColorBrush(shape_color(type)));
        return;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
        FrameRect(dc, &r, GetSysColorBrush(shape_color(type)));
        return;
    case SS_ETCHEDHORZ:
        DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP);
        return;
    case SS_ETCHEDVERT:
        DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT);
        return;
    case SS_ETCHEDFRAME:
        DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
        return;
    default:
        break;
    }
    UseFont font(dc, s.font);
    HBRUSH brush = parent_brush(h, WM_CTLCOLORSTATIC, dc);
    // The parent runs its own code to answer WM_CTLCOLORSTATIC and may destroy this window, so its
    // record must not be touched before this check.
    if (!IsWindow(h))
        return;
    s.transparent = is_hollow(brush);
    // BF_ADJUST shrinks r to the inside of the edge, so the fill, image and text below do not
    // cover it.
    if (style & SS_SUNKEN)
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    if (is_image(type)) {
        paint_image(dc, h, s, r, brush);
        return;
    }
    if (!is_text(type))
        return;
    // This is where the background gets filled, since WM_ERASEBKGND reports success without
    // painting.
    if (brush && !s.transparent)
        FillRect(dc, &r, brush);
    draw_label(dc, window_text(h), r, text_format(style, s.cues), style & WS_DISABLED);
}

// An icon or bitmap static takes the image's size, unless it keeps its own
// (SS_CENTERIMAGE, SS_REALSIZECONTROL); SS_RIGHTJUST keeps the lower right
// corner where it was.
void fit_to_image(HWND h, const Static& s) {
    const DWORD style = style_of(h);
    if (!s.image || (style & (SS_CENTERIMAGE | SS_REALSIZECONTROL)))
        return;
    SIZE size = image_size(s.image_type, s.image);
    if (s.image_type != IMAGE_BITMAP && !(style & SS_REALSIZEIMAGE))
        size = SIZE{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)};
    RECT wr;
    GetWindowRect(h, &wr);
    HWND parent = GetParent(h);
    // GetWindowRect gives screen coordinates, but SetWindowPos places a child in its parent's
    // client area.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&wr), 2);
    RECT cr = client_of(h);
    // The border's share is kept: a window 100 wide with a client width of 96 has 4 extra, so a
    // 32-pixel icon makes it 36 wide.
    const int extra_x = (wr.right - wr.left) - cr.right, extra_y = (wr.bottom - wr.top) - cr.bottom;
    const int cx = size.cx + extra_x, cy = size.cy + extra_y;
    if (style & SS_RIGHTJUST)
        SetWindowPos(h, nullptr, wr.right - cx, wr.bottom - cy, cx, cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    else
        SetWindowPos(h, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT set_image(HWND h, Static& s, UINT type, HANDLE image) {
    const UINT kind = type_of(style_of(h));
    if (!is_image(kind))
        return 0;
    // A bitmap static takes nothing but bitmaps, and an icon static anything else. A refusal
    // returns 0, just as a first image does.
    if ((kind == SS_BITMAP) != (type == IMAGE_BITMAP))
        return 0;
    HANDLE old = s.image;
    s.image = image;
    s.image_type = type;
    // The record must be updated first, as the new size is read from it. A null image clears the
    // picture and leaves the window's size alone.
    fit_to_image(h, s);
    InvalidateRect(h, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(old);
}

// The window text of an icon or bitmap static names its resource.
void load_named_image(Static& s, const CREATESTRUCTW& cs) {
    const UINT kind = type_of(cs.style);
    if (!is_image(kind) || !cs.lpszName)
        return;
    LPCWSTR name = cs.lpszName;
    // A resource id comes in the template as 0xFFFF and the number.
    if (name[0] == 0xFFFF)
        name = MAKEINTRESOURCEW(name[1]);
    else if (!name[0])
        return;
    if (kind == SS_BITMAP) {
        s.image = LoadBitmapW(cs.hInstance, name);
        s.image_type = IMAGE_BITMAP;
    } else {
        s.image = LoadIconW(cs.hInstance, name);
        s.image_type = IMAGE_ICON;
    }
}

LRESULT set_text(HWND h, Static& s, WPARAM wp, LPARAM lp) {
    const UINT type = type_of(style_of(h));
    if (is_text(type)) {
        // Nothing changes on the screen for the same text.
        auto text = reinterpret_cast<LPCWSTR>(lp);
        // A null pointer counts as empty text.
        if (window_text(h) == std::u16string(text ? reinterpret_cast<const char16_t*>(text) : u""))
            return TRUE;
    }
    LRESULT r = DefWindowProcW(h, WM_SETTEXT, wp, lp);
    // For the other types the new text is stored but neither repainted nor used to load another
    // image.
    if (!is_text(type))
        return r;
    if (s.transparent) {
        // The old text is part of the parent's picture until it paints
        // under us again.
        RECT wr;
        GetWindowRect(h, &wr);
        HWND parent = GetParent(h);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&wr), 2);
        // RDW_ALLCHILDREN has the parent's children, this window among them, painted again over
        // the fresh background.
        RedrawWindow(parent, &wr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    InvalidateRect(h, nullptr, FALSE);
    return r;
}

LRESULT CALLBACK static_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto rec = statics().make(h);
        if (auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp))
            load_named_image(*rec, *cs);
        return DefWindowProcW(h, msg, wp, lp);
    }
    auto rec = statics().find(h);
    // Messages can come before WM_NCCREATE, such as WM_GETMINMAXINFO, when there is no record yet.
    if (!rec)
        return DefWindowProcW(h, msg, wp, lp);
    Static& s = *rec;
    switch (msg) {
    case WM_CREATE:
        fit_to_image(h, s);
        return 0;
    case WM_NCDESTROY:
        // The record is gone after this, so s must not be used below.
        statics().drop(h);
        return DefWindowProcW(h, msg, wp, lp);
    case WM_NCHITTEST:
        if (!(style_of(h) & SS_NOTIFY))
            return HTTRANSPARENT;
        return DefWindowProcW(h, msg, wp, lp);
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return paint_message(h, msg, wp, [&](HDC dc) { paint(h, s, dc); });
    case WM_LBUTTONDOWN:
        if (style_of(h) & SS_NOTIFY)
            notify_parent(h, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (style_of(h) & SS_NOTIFY)
            notify_parent(h, STN_DBLCLK);
        return 0;
    case WM_ENABLE:
        if ((style_of(h) & SS_NOTIFY) && !notify_parent(h, wp ? STN_ENABLE : STN_DISABLE))
            return 0;
        // The label is drawn differently when disabled, as paint passes WS_DISABLED on to
        // draw_label.
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_SETTEXT:
        return set_text(h, s, wp, lp);
    case WM_SETFONT:
        s.font = reinterpret_cast<HFONT>(wp);
        if (LOWORD(lp))
            InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s.font);
    case WM_UPDATEUISTATE: {
        const UINT before = s.cues;
        update_ui_state(s.cues, wp);
        if (s.cues != before)
            InvalidateRect(h, nullptr, FALSE);
        return DefWindowProcW(h, msg, wp, lp);
    }
    case STM_SETICON:
        return set_image(h, s, IMAGE_ICON, reinterpret_cast<HANDLE>(wp));
    case STM_GETICON:
        // A cursor is returned here too, whereas STM_GETIMAGE wants the exact type.
        return s.image_type != IMAGE_BITMAP ? reinterpret_cast<LRESULT>(s.image) : 0;
    case STM_SETIMAGE:
        return set_image(h, s, static_cast<UINT>(wp), reinterpret_cast<HANDLE>(lp));
    case STM_GETIMAGE:
        return wp == s.image_type ? reinterpret_cast<LRESULT>(s.image) : 0;
    default:
        return DefWindowProcW(h, msg, wp, lp);
    }
}

} // namespace

void register_static() {
    // Without CS_DBLCLKS the system would send no WM_LBUTTONDBLCLK, and STN_DBLCLK would not be
    // raised.
    register_class(kClass, static_proc, CS_DBLCLKS);
}

} // namespace kestrel::user::controls
