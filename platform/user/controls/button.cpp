// The BUTTON class: push buttons, check boxes, radio buttons, group boxes
// and owner-drawn buttons. A press follows the mouse under capture (or the
// space bar) and clicks on release over the button; automatic check boxes
// and radio buttons change their own state first, then the parent hears
// BN_CLICKED. Painted in the classic look, in the colours the parent
// answers with WM_CTLCOLORBTN (push buttons) or WM_CTLCOLORSTATIC.
#include "platform/user/controls/kit.h"

#include <win32/winuser_dlg.h>

#include <algorithm>
#include <vector>

namespace kestrel::user::controls {
namespace {

constexpr char16_t kClass[] = u"Button";
constexpr int kCheckSize = 13; // the box of a check box or radio button
constexpr int kCheckGap = 4;   // between the box and the text
constexpr int kGroupIndent = 8;

struct Button {
    // set_check() keeps this at 0, 1 or 2, which click() relies on when it steps through three
    // states.
    UINT check = BST_UNCHECKED;
    bool pushed = false;   // shows pressed (BST_PUSHED)
    bool focused = false;  // BST_FOCUS
    bool captured = false; // the left button went down on it
    bool space = false;    // the space bar went down on it
    // Set by BM_SETDONTCLICK and read in focus_click(); mouse and keyboard presses ignore it.
    bool dont_click = false;
    UINT cues = 0; // UISF_HIDEFOCUS / UISF_HIDEACCEL
    HFONT font = nullptr;
    HANDLE image = nullptr;
    UINT image_type = IMAGE_BITMAP;
};

Records<Button>& buttons() {
    static Records<Button>* r = new Records<Button>; // outlives every window
    return *r;
}

UINT type_of(DWORD style) {
    return style & BS_TYPEMASK;
}

// Owner-drawn buttons are not included; paint() hands them to the parent before this is asked.
bool is_push(UINT type) {
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_PUSHBOX ||
           type == BS_USERBUTTON;
}

bool is_radio(UINT type) {
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

bool is_check(UINT type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
           type == BS_AUTO3STATE;
}

bool has_check(UINT type) {
    return is_check(type) || is_radio(type);
}

void repaint(HWND h) {
    InvalidateRect(h, nullptr, FALSE);
}

// --- Painting --------------------------------------------------------------------------

// DrawText flags for the text's place in `style`; push buttons centre by
// default, the others keep left, and all centre vertically but a group box.
UINT align_flags(DWORD style, UINT type) {
    UINT f = 0;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so the masked value has to be compared as a
    // whole; testing single bits would take a centred button for a left-aligned one.
    switch (style & BS_CENTER) {
    case BS_LEFT:
        f |= DT_LEFT;
        break;
    case BS_RIGHT:
        f |= DT_RIGHT;
        break;
    case BS_CENTER:
        f |= DT_CENTER;
        break;
    default:
        f |= (is_push(type) || (style & BS_PUSHLIKE)) ? DT_CENTER : DT_LEFT;
        break;
    }
    return f;
}

// Where a block of `size` goes in `area` for the vertical alignment.
int vertical_place(DWORD style, UINT type, const RECT& area, int height) {
    // BS_VCENTER is likewise BS_TOP and BS_BOTTOM combined.
    switch (style & BS_VCENTER) {
    case BS_TOP:
        return area.top;
    case BS_BOTTOM:
        return area.bottom - height;
    case BS_VCENTER:
        break;
    default:
        if (type == BS_GROUPBOX)
            return area.top;
        break;
    }
    // A box 13 high in an area from 0 to 25 starts at (25 - 13) / 2 = 6. Content taller than the
    // area starts above its top.
    return area.top + (area.bottom - area.top - height) / 2;
}

UINT text_format(DWORD style, UINT type, UINT cues) {
    UINT f = align_flags(style, type);
    f |= (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    // Hides the underline, while the ampersand is still taken as a prefix and not drawn as a
    // character.
    if (cues & UISF_HIDEACCEL)
        f |= DT_HIDEPREFIX;
    return f;
}

// The content (image and text) in `area`; answers where the text went, for
// the focus rectangle.
RECT draw_content(HDC dc, HWND h, const Button& b, RECT area, bool disabled) {
    const DWORD style = style_of(h);
    const UINT type = type_of(style);
    const std::u16string text = window_text(h);
    const UINT format = text_format(style, type, b.cues);
    const bool image_only = (style & (BS_BITMAP | BS_ICON)) != 0;
    const SIZE image = image_size(b.image_type, b.image);

    SIZE label{0, 0};
    // The text gets the width the image leaves, and at least 1, so that a button narrower than its
    // image doesn't pass a zero or negative width. With BS_BITMAP or BS_ICON the label stays 0 by
    // 0.
    if (!image_only)
        label = measure_label(dc, text, std::max<LONG>(1, area.right - area.left - image.cx),
                              format & ~(DT_VCENTER | DT_BOTTOM));
    const int gap = (image.cx && label.cx) ? kCheckGap : 0;
    // Image, gap and text are placed as one block. In an area 100 wide, an image of 16 and a label
    // of 40 make 60, so a centred block starts at 20 and its text at 40.
    const int width = std::min<int>(image.cx + gap + label.cx, area.right - area.left);
    const int height = std::max(image.cy, label.cy);
    int x = area.left;
    if (format & DT_CENTER)
        x = area.left + (area.right - area.left - width) / 2;
    else if (format & DT_RIGHT)
        x = area.right - width;
    const int y = vertical_place(style, type, area, height);
    if (image.cx)
        draw_image(dc, b.image_type, b.image, x, y + (height - image.cy) / 2, image);
    if (image_only)
        return RECT{x, y, x + image.cx, y + image.cy};
    const int tx = x + image.cx + gap;
    RECT tr{tx, y + (height - label.cy) / 2, std::max<int>(tx + label.cx, tx), 0};
    tr.bottom = tr.top + label.cy;
    tr.right = std::min(tr.right, area.right);
    // The text's rectangle is already in its final place, so the alignment flags are replaced by
    // DT_LEFT; otherwise the text would be aligned a second time.
    draw_label(dc, text, tr, (format & ~(DT_CENTER | DT_RIGHT | DT_VCENTER)) | DT_LEFT, disabled);
    return tr;
}

void paint_push(HDC dc, HWND h, const Button& b, HBRUSH brush, bool latched) {
    const DWORD style = style_of(h);
    const bool disabled = style & WS_DISABLED;
    RECT r = client_of(h);
    // A hollow brush paints nothing, so what is already behind the button is left showing.
    if (brush && !is_hollow(brush))
        FillRect(dc, &r, brush);
    const bool is_default = type_of(style) == BS_DEFPUSHBUTTON;
    if (is_default) {
        // The default button's border.
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        // The frame of the default button takes one pixel on each side, and the face is drawn
        // inside it.
        InflateRect(&r, -1, -1);
    }
    RECT face = r;
    // A pressed default button gets a flat one-pixel shadow line instead of the sunken edge other
    // buttons show.
    if (b.pushed && is_default) {
        FrameRect(dc, &face, GetSysColorBrush(COLOR_BTNSHADOW));
        InflateRect(&face, -1, -1);
        FillRect(dc, &face, GetSysColorBrush(COLOR_BTNFACE));
    } else {
        // DFCS_ADJUSTRECT makes DrawFrameControl shrink `face` to the inside of the edges, and the
        // content area below is built on that.
        UINT state = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
        if (b.pushed)
            state |= DFCS_PUSHED;
        if (latched)
            state |= DFCS_CHECKED;
        if (style & BS_FLAT)
            state |= DFCS_FLAT;
        DrawFrameControl(dc, &face, DFC_BUTTON, state);
    }
    RECT area = face;
    InflateRect(&area, -2, -1);
    // Shifting the content by one pixel makes the button look pushed in; a checked push-like box
    // keeps the shift while it is checked.
    if (b.pushed || latched)
        OffsetRect(&area, 1, 1);
    draw_content(dc, h, b, area, disabled);
    if (b.focused && !(b.cues & UISF_HIDEFOCUS)) {
        // Measured from r rather than from the content, so the focus rectangle stays put when the
        // content shifts.
        RECT focus = r;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(dc, &focus);
    }
}

void paint_check(HDC dc, HWND h, const Button& b, HBRUSH brush) {
    const DWORD style = style_of(h);
    const UINT type = type_of(style);
    const bool disabled = style & WS_DISABLED;
    RECT r = client_of(h);
    if (brush && !is_hollow(brush))
        FillRect(dc, &r, brush);
    // BS_LEFTTEXT puts the text on the left and so the box at the right edge. In a client area 100
    // wide the box spans 87 to 100 and the text ends at 83; without the style the text starts at
    // 17.
    const bool right = style & BS_LEFTTEXT;
    const int by = vertical_place(style, type, r, kCheckSize);
    const int bx = right ? r.right - kCheckSize : r.left;
    RECT box{bx, by, bx + kCheckSize, by + kCheckSize};
    UINT state = is_radio(type) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
    // The third state has a drawing of its own, so the state is replaced here rather than added to
    // as in the branches below.
    if (b.check == BST_INDETERMINATE && (type == BS_3STATE || type == BS_AUTO3STATE))
        state = DFCS_BUTTON3STATE | DFCS_CHECKED;
    else if (b.check)
        state |= DFCS_CHECKED;
    if (b.pushed)
        state |= DFCS_PUSHED;
    if (disabled)
        state |= DFCS_INACTIVE;
    if (style & BS_FLAT)
        state |= DFCS_FLAT;
    DrawFrameControl(dc, &box, DFC_BUTTON, state);
    RECT area = r;
    if (right)
        area.right = box.left - kCheckGap;
    else
        area.left = box.right + kCheckGap;
    const RECT text = draw_content(dc, h, b, area, disabled);
    // With no text there is nothing to put the rectangle around, so a bare box shows no focus.
    if (b.focused && !(b.cues & UISF_HIDEFOCUS) && text.right > text.left) {
        RECT focus = text;
        InflateRect(&focus, 1, 1);
        // The rectangle is one pixel larger than the text on each side and could otherwise reach
        // past the client area.
        IntersectRect(&focus, &focus, &r);
        DrawFocusRect(dc, &focus);
    }
}

void paint_group(HDC dc, HWND h, const Button& b, HBRUSH brush) {
    const DWORD style = style_of(h);
    const bool disabled = style & WS_DISABLED;
    RECT r = client_of(h);
    const std::u16string text = window_text(h);
    // A caption is a single line even with BS_MULTILINE.
    const UINT format = text_format(style, BS_GROUPBOX, b.cues) & ~DT_WORDBREAK;
    const SIZE label = measure_label(dc, text, r.right - r.left, format | DT_SINGLELINE);
    RECT tr{r.left + kGroupIndent, r.top, r.left + kGroupIndent + label.cx, r.top + label.cy};
    // tr already starts at the indent, so the indent is taken off again. For a client width of 200
    // and a label of 60 the shift is 70 - 8 = 62, which puts the caption at 70.
    if (format & DT_CENTER)
        OffsetRect(&tr, (r.right - r.left - label.cx) / 2 - kGroupIndent, 0);
    else if (format & DT_RIGHT)
        OffsetRect(&tr, r.right - kGroupIndent - tr.right, 0);
    RECT frame = r;
    // Lowers the top line to the middle of the caption: a label 13 high moves it down by 6.
    frame.top += label.cy / 2;
    // The caption's area is clipped out while the edge is drawn, leaving a gap in the line. The
    // clipping must be undone before the caption itself is drawn there.
    const int saved = SaveDC(dc);
    if (!text.empty()) {
        RECT gap = tr;
        InflateRect(&gap, 2, 0);
        ExcludeClipRect(dc, gap.left, gap.top, gap.right, gap.bottom);
    }
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    RestoreDC(dc, saved);
    if (text.empty())
        return;
    RECT gap = tr;
    InflateRect(&gap, 2, 0);
    if (brush && !is_hollow(brush))
        FillRect(dc, &gap, brush);
    draw_label(dc, text, tr, (format & ~(DT_CENTER | DT_RIGHT)) | DT_LEFT | DT_SINGLELINE,
               disabled);
}

void paint_owner(HDC dc, HWND h, const Button& b) {
    // Zeroed first, since the item state is built up by setting bits. The structure can live on
    // the stack because SendMessageW returns after the parent has finished drawing.
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
    dis.itemAction = ODA_DRAWENTIRE;
    if (b.pushed)
        dis.itemState |= ODS_SELECTED;
    if (b.focused)
        dis.itemState |= ODS_FOCUS;
    if (style_of(h) & WS_DISABLED)
        dis.itemState |= ODS_DISABLED;
    if (b.cues & UISF_HIDEFOCUS)
        dis.itemState |= ODS_NOFOCUSRECT;
    if (b.cues & UISF_HIDEACCEL)
        dis.itemState |= ODS_NOACCEL;
    dis.hwndItem = h;
    dis.hDC = dc;
    dis.rcItem = client_of(h);
    if (HWND parent = GetParent(h))
        SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

void paint(HWND h, const Button& b, HDC dc) {
    const DWORD style = style_of(h);
    const UINT type = type_of(style);
    if (type == BS_OWNERDRAW) {
        paint_owner(dc, h, b);
        return;
    }
    UseFont font(dc, b.font);
    // A check box or radio button with BS_PUSHLIKE is drawn as a push button that stays down while
    // it is checked.
    const bool push_look = is_push(type) || (has_check(type) && (style & BS_PUSHLIKE));
    HBRUSH brush = parent_brush(h, push_look ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC, dc);
    // Asking for the brush runs the parent's code, which may destroy the button.
    if (!IsWindow(h))
        return;
    if (type == BS_GROUPBOX)
        paint_group(dc, h, b, brush);
    else if (push_look)
        paint_push(dc, h, b, brush, has_check(type) && b.check != BST_UNCHECKED);
    else
        paint_check(dc, h, b, brush);
}

// --- Behaviour -------------------------------------------------------------------------

void set_pushed(HWND h, Button& b, bool pushed) {
    // Returning early when nothing changes spares a repaint on each mouse move during a press.
    if (b.pushed == pushed)
        return;
    b.pushed = pushed;
    repaint(h);
}

// The low style bits mean something else in other control classes, so the sibling is first asked
// through WM_GETDLGCODE whether it is a radio button at all.
bool is_auto_radio(HWND h) {
    return (SendMessageW(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
           type_of(style_of(h)) == BS_AUTORADIOBUTTON;
}

// Checks an automatic radio button and clears the others of its group:
// from the WS_GROUP control at or before it up to the next one.
void check_in_group(HWND self) {
    HWND first = self;
    while (!(style_of(first) & WS_GROUP)) {
        HWND prev = GetWindow(first, GW_HWNDPREV);
        if (!prev)
            break;
        first = prev;
    }
    std::vector<HWND> others;
    for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT)) {
        // The first control may carry WS_GROUP itself, as the start of this group; on a later one
        // the style starts the next group. For siblings A (WS_GROUP), B, C, D (WS_GROUP), a click
        // on B looks at A, B and C.
        if (c != first && (style_of(c) & WS_GROUP))
            break;
        // The siblings are collected before any check state changes, because the messages sent
        // below can run code that destroys or reorders windows. That is also why each one is
        // tested with IsWindow again.
        if (c != self && is_auto_radio(c))
            others.push_back(c);
    }
    SendMessageW(self, BM_SETCHECK, BST_CHECKED, 0);
    for (HWND c : others)
        if (IsWindow(c) && SendMessageW(c, BM_GETCHECK, 0, 0) != BST_UNCHECKED)
            SendMessageW(c, BM_SETCHECK, BST_UNCHECKED, 0);
}

// The click itself: automatic buttons change state, then the parent hears.
void click(HWND h) {
    // Looks the record up afresh, since its callers may have run other code since they got theirs.
    auto rec = buttons().find(h);
    if (!rec)
        return;
    switch (type_of(style_of(h))) {
    case BS_AUTOCHECKBOX:
        // Sent as a message rather than set directly, so a window procedure placed in front of
        // this one sees the change too.
        SendMessageW(h, BM_SETCHECK, rec->check ? BST_UNCHECKED : BST_CHECKED, 0);
        break;
    case BS_AUTO3STATE:
        // Goes from unchecked (0) to checked (1) to indeterminate (2) and back to 0.
        SendMessageW(h, BM_SETCHECK, (rec->check + 1) % 3, 0);
        break;
    case BS_AUTORADIOBUTTON:
        check_in_group(h);
        break;
    default:
        break;
    }
    // The state messages may have led to the window's destruction, and then there is no click to
    // report.
    if (IsWindow(h))
        notify_parent(h, BN_CLICKED);
}

// A radio button that the keyboard gives the focus to (an arrow in its
// group, Tab into it) is clicked, unless BM_SETDONTCLICK said not to or it
// is checked already; the mouse clicks it on release instead.
void focus_click(HWND h, const Button& b) {
    if (!is_radio(type_of(style_of(h))) || b.dont_click || b.check != BST_UNCHECKED)
        return;
    // A negative value means that the left button is down, so the focus came from button_down().
    // Clicking here as well would report the click twice.
    if (GetKeyState(VK_LBUTTON) < 0)
        return;
    click(h);
}

bool inside_client(HWND h, LPARAM lp) {
    // The coordinates are signed: under capture the pointer can be left of or above the client
    // area, and reading them as unsigned would turn -5 into 65531.
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    RECT r = client_of(h);
    return PtInRect(&r, p);
}

bool notifies(DWORD style) {
    return style & BS_NOTIFY;
}

LRESULT button_down(HWND h, Button& b, UINT msg) {
    const DWORD style = style_of(h);
    const UINT type = type_of(style);
    // These buttons report a double click and start no press, so the release that follows finds
    // `captured` false and doesn't click. For the others the second click of a pair is an ordinary
    // press.
    if (msg == WM_LBUTTONDBLCLK &&
        (notifies(style) || is_radio(type) || type == BS_OWNERDRAW || type == BS_USERBUTTON)) {
        notify_parent(h, BN_DBLCLK);
        return 0;
    }
    if (type == BS_GROUPBOX)
        return 0;
    if (GetFocus() != h)
        SetFocus(h);
    // SetFocus runs handlers of this and other windows, and the button may be gone afterwards; b
    // must not be touched in that case.
    if (!IsWindow(h) || !buttons().find(h))
        return 0;
    SetCapture(h);
    b.captured = true;
    set_pushed(h, b, true);
    return 0;
}

LRESULT button_up(HWND h, Button& b, LPARAM lp) {
    if (!b.captured)
        return 0;
    const bool over = inside_client(h, lp);
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED; with the flag still set, that
    // handler would treat the release as a lost press.
    b.captured = false;
    set_pushed(h, b, false);
    ReleaseCapture();
    // Dragging off the button and letting go there cancels the press.
    if (over && IsWindow(h))
        click(h);
    return 0;
}

// Dialog code uses these answers to find the default button and the radio buttons; is_auto_radio()
// depends on the radio code as well.
UINT dlg_code(DWORD style) {
    switch (type_of(style)) {
    case BS_DEFPUSHBUTTON:
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
    case BS_PUSHBOX:
    case BS_OWNERDRAW:
    case BS_USERBUTTON:
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX:
        return DLGC_STATIC;
    default:
        return DLGC_BUTTON;
    }
}

// Changes and repaints without telling the parent, so a program can set the state without causing
// a BN_CLICKED.
LRESULT set_check(HWND h, Button& b, WPARAM wp) {
    const UINT type = type_of(style_of(h));
    if (!has_check(type))
        return 0;
    // Anything above "checked" is the third state, which only three-state
    // boxes have; the others take it as checked.
    UINT state = std::min<UINT>(static_cast<UINT>(wp), BST_INDETERMINATE);
    if (state == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
        state = BST_CHECKED;
    if (state != b.check) {
        b.check = state;
        repaint(h);
    }
    return 0;
}

LRESULT set_style(HWND h, WPARAM wp, LPARAM lp) {
    const DWORD old = style_of(h);
    // Replaces the low word, where the button styles are, and keeps the window styles in the high
    // word: 0x50010000 with BS_DEFPUSHBUTTON (1) becomes 0x50010001.
    const DWORD style = (old & 0xFFFF0000u) | (static_cast<DWORD>(wp) & 0xFFFFu);
    if (style != old)
        SetWindowLongPtrW(h, GWL_STYLE, static_cast<LONG_PTR>(style));
    if (lp)
        InvalidateRect(h, nullptr, TRUE);
    return 0;
}

LRESULT set_image(HWND h, Button& b, WPARAM wp, LPARAM lp) {
    if (wp != IMAGE_BITMAP && wp != IMAGE_ICON && wp != IMAGE_CURSOR)
        return 0;
    // The previous handle goes back to the sender and is not destroyed here, so releasing it is up
    // to the sender.
    HANDLE old = b.image;
    b.image = reinterpret_cast<HANDLE>(lp);
    b.image_type = static_cast<UINT>(wp);
    repaint(h);
    return reinterpret_cast<LRESULT>(old);
}

LRESULT key_down(HWND h, Button& b, WPARAM vk, LPARAM lp) {
    // KF_REPEAT says that the key was already down, so holding the space bar starts one press.
    // Space is also ignored while the mouse is pressing the button.
    if (vk != VK_SPACE || (HIWORD(lp) & KF_REPEAT) || b.captured)
        return 0;
    if (type_of(style_of(h)) == BS_GROUPBOX)
        return 0;
    b.space = true;
    set_pushed(h, b, true);
    return 0;
}

LRESULT key_up(HWND h, Button& b, WPARAM vk) {
    if (vk != VK_SPACE || !b.space)
        return 0;
    b.space = false;
    // Read before set_pushed() clears it. If something lifted the button in the meantime, such as
    // BM_SETSTATE, releasing the key doesn't click.
    const bool was = b.pushed;
    set_pushed(h, b, false);
    if (was)
        click(h);
    return 0;
}

// A press ends without a click when the button loses the capture or the
// focus underneath it.
void cancel_press(HWND h, Button& b) {
    // With this cleared, key_up() ignores the release that is still to come.
    b.space = false;
    if (b.captured) {
        // The flag goes first, for the same reason as in button_up(). The capture is released only
        // while this window still holds it, so another window's is left alone.
        b.captured = false;
        if (GetCapture() == h)
            ReleaseCapture();
    }
    set_pushed(h, b, false);
}

LRESULT CALLBACK button_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // The record is made with the first creation message; messages that arrive earlier, or after
    // WM_NCDESTROY has dropped it, find none and get the default handling.
    if (msg == WM_NCCREATE) {
        buttons().make(h);
        return DefWindowProcW(h, msg, wp, lp);
    }
    auto rec = buttons().find(h);
    if (!rec)
        return DefWindowProcW(h, msg, wp, lp);
    Button& b = *rec;
    switch (msg) {
    case WM_NCDESTROY:
        buttons().drop(h);
        return DefWindowProcW(h, msg, wp, lp);
    case WM_NCHITTEST:
        // Lets the mouse through to the controls inside the group box, which are its siblings and
        // not its children.
        if (type_of(style_of(h)) == BS_GROUPBOX)
            return HTTRANSPARENT;
        return DefWindowProcW(h, msg, wp, lp);
    case WM_GETDLGCODE:
        return dlg_code(style_of(h));
    case WM_ERASEBKGND:
        return 1; // the paint covers what it must
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return paint_message(h, msg, wp, [&](HDC dc) { paint(h, b, dc); });
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return button_down(h, b, msg);
    case WM_MOUSEMOVE:
        // While captured, the button pops up when the pointer leaves it and goes down again when
        // it comes back.
        if (b.captured)
            set_pushed(h, b, inside_client(h, lp));
        return 0;
    case WM_LBUTTONUP:
        return button_up(h, b, lp);
    case WM_CAPTURECHANGED:
        // Still true here if the capture was taken away from outside, since button_up() and
        // cancel_press() clear it before they let go.
        if (b.captured) {
            b.captured = false;
            set_pushed(h, b, false);
        }
        return 0;
    case WM_KEYDOWN:
        return key_down(h, b, wp, lp);
    case WM_KEYUP:
        return key_up(h, b, wp);
    case WM_SETFOCUS:
        b.focused = true;
        repaint(h);
        // The parent hears of the focus before a radio button clicks itself, and a false answer
        // from notify_parent() ends the handling here.
        if (notifies(style_of(h)) && !notify_parent(h, BN_SETFOCUS))
            return 0;
        focus_click(h, b);
        return 0;
    case WM_KILLFOCUS:
        b.focused = false;
        cancel_press(h, b);
        repaint(h);
        if (notifies(style_of(h)))
            notify_parent(h, BN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        // A disabled button drops its press, so a later release of the mouse or the space bar
        // doesn't click.
        if (!wp)
            cancel_press(h, b);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_SETTEXT: {
        // The default handling stores the new text, so it has to run before the repaint is asked
        // for.
        LRESULT r = DefWindowProcW(h, msg, wp, lp);
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case WM_SETFONT:
        b.font = reinterpret_cast<HFONT>(wp);
        if (LOWORD(lp))
            InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(b.font);
    case WM_UPDATEUISTATE: {
        const UINT before = b.cues;
        update_ui_state(b.cues, wp);
        if (b.cues != before)
            repaint(h);
        return DefWindowProcW(h, msg, wp, lp);
    }
    case BM_GETCHECK:
        return b.check;
    case BM_SETCHECK:
        return set_check(h, b, wp);
    case BM_GETSTATE:
        // The check state takes the two low bits and the flags sit above them: checked, pushed and
        // focused give 1 + 4 + 8 = 13.
        return b.check | (b.pushed ? BST_PUSHED : 0) | (b.focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        // Changes the look alone; no click follows and no capture is taken.
        set_pushed(h, b, wp != 0);
        return 0;
    case BM_SETSTYLE:
        return set_style(h, wp, lp);
    case BM_CLICK:
        // A disabled button ignores the message. An enabled one clicks at once, without showing as
        // pressed.
        if (IsWindowEnabled(h))
            click(h);
        return 0;
    case BM_SETDONTCLICK:
        b.dont_click = wp != 0;
        return 0;
    case BM_GETIMAGE:
        // The image is handed out only if the sender asks for the type that was set.
        return wp == b.image_type ? reinterpret_cast<LRESULT>(b.image) : 0;
    case BM_SETIMAGE:
        return set_image(h, b, wp, lp);
    default:
        return DefWindowProcW(h, msg, wp, lp);
    }
}

} // namespace

void register_button() {
    // CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive. The two redraw styles repaint the whole
    // button after a resize, because centred content moves with the size.
    register_class(kClass, button_proc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

} // namespace kestrel::user::controls
