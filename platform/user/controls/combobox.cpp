// The COMBOBOX class: a selection field (or, for the drop-down and simple
// styles, an edit field) with a list: a popup ("ComboLBox") that drops below
// it, holds the mouse while it is down and closes on a choice, Esc, Enter,
// Alt+Up/Down, F4 or a click outside; or, for the simple style, a list shown
// under the field at all times. The items live in the list; CB_ messages are
// its LB_ ones.
#include "platform/user/controls/kit.h"
#include "platform/user/controls/lists.h"

#include <win32/winbase.h>

#include <algorithm>

namespace kestrel::user::controls {
namespace {

constexpr char16_t kClass[] = u"ComboBox";
constexpr int kFieldMargin = 1; // between the sunken edge and the text
constexpr int kEdge = 2;        // the sunken edge
constexpr int kDefaultMinVisible = 30;
constexpr int kEditId = 1001;

// One record per combo box window: made at WM_NCCREATE, dropped at WM_NCDESTROY, and looked up by
// window handle in between. The child handles stay null until on_create has made the windows, so
// code that uses `list` or `edit` must cope with null.
struct Combo {
    HWND list = nullptr;
    HWND edit = nullptr; // the drop-down and simple styles' edit field
    WNDPROC edit_proc = nullptr;
    // Raised only inside set_edit_text. The edit field's notifications arrive while its text is
    // being set, and from_edit reads this flag to tell the box's own writing from typing.
    bool setting_text = false;   // the combo box itself is writing the edit field
    std::u16string text_at_drop; // what the edit field held when the list opened
    // EN_KILLFOCUS does not say which window gets the focus, so edit_field_proc notes it here from
    // WM_KILLFOCUS before the edit field's own procedure runs and from_edit is told.
    HWND focus_to = nullptr;     // where the focus goes as the edit field loses it
    bool dropped = false;
    bool focused = false;
    bool pressed = false; // the button shows pushed while the list is down
    bool extended_ui = false;
    int field_height = 0; // the selection field's item height
    // Worked out once in on_create, after fit has shrunk the box: a box created 200 high whose
    // field takes 24 leaves 176 for the list.
    int list_height = 0;  // the height asked for at creation, less the field
    int dropped_width = 0;
    int min_visible = kDefaultMinVisible;
    int limit = 0;
    // at_drop is what a cancel goes back to and stays fixed while the list is down. `heard` moves
    // with each notification, so the two part as soon as the user moves through the open list.
    LRESULT at_drop = CB_ERR; // the selection when the list opened
    LRESULT heard = CB_ERR;   // the selection the parent last heard of
    HFONT font = nullptr;
    UINT cues = 0;
};

Records<Combo>& combos() {
    static Records<Combo>* r = new Records<Combo>; // outlives every window
    return *r;
}

bool owner_draw(DWORD style) {
    return style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE);
}

// The styles are values of a two-bit field, not separate flags: simple is 1, drop-down 2 and
// drop-down list 3, so the mask is the drop-down list value itself. Compare the result with ==,
// since testing for the simple bit alone would also match a drop-down list.
DWORD kind_of(DWORD style) {
    return style & CBS_DROPDOWNLIST;
}
bool simple(HWND h) {
    return kind_of(style_of(h)) == CBS_SIMPLE;
}

// The field's band with its sunken edge: the whole box, or for the simple
// style the top of it, over the list.
RECT band_rect(HWND h, const Combo& c) {
    RECT r = client_of(h);
    // The extra on each side is the edge, the margin and one spare pixel: 2 + 1 + 1, so 8 in all.
    // A field height of 16 gives a band of 24. fit uses the same sum, and the two must stay alike.
    if (simple(h))
        r.bottom = std::min<LONG>(r.bottom, c.field_height + 2 * (kEdge + kFieldMargin + 1));
    return r;
}

RECT button_rect(HWND h, const Combo& c) {
    RECT r = band_rect(h, c);
    InflateRect(&r, -kEdge, -kEdge);
    // An empty button at the right end lets field_rect take the button's left side as its own
    // right side for every style.
    if (simple(h))
        r.left = r.right; // no button
    else
        r.left = std::max(r.left, r.right - GetSystemMetrics(SM_CXVSCROLL));
    return r;
}

// For a band 24 high, the edge leaves 20 and the margin 18, so the field is two pixels taller than
// a field_height of 16.
RECT field_rect(HWND h, const Combo& c) {
    RECT r = band_rect(h, c);
    InflateRect(&r, -kEdge, -kEdge);
    r.right = button_rect(h, c).left;
    InflateRect(&r, -kFieldMargin, -kFieldMargin);
    return r;
}

// Every message for the items goes through here. Before the list exists, and once WM_DESTROY has
// let go of it, the answer is CB_ERR, which callers already handle as no selection or no such
// item.
LRESULT to_list(const Combo& c, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
    return c.list ? SendMessageW(c.list, msg, wp, lp) : CB_ERR;
}

LRESULT current(const Combo& c) {
    return to_list(c, LB_GETCURSEL);
}

void repaint(HWND h) {
    InvalidateRect(h, nullptr, FALSE);
}

void notify(HWND h, WORD code) {
    notify_parent(h, code);
}

// LB_GETTEXTLEN does not count the terminator but LB_GETTEXT writes one, so the buffer has room
// for one more character and is cut back afterwards. A negative index, as when nothing is
// selected, gives an empty string.
std::u16string item_text(const Combo& c, LRESULT index) {
    const LRESULT len = index >= 0 ? to_list(c, LB_GETTEXTLEN, static_cast<WPARAM>(index)) : -1;
    if (len < 0)
        return {};
    std::u16string text(static_cast<std::size_t>(len) + 1, u'\0');
    to_list(c, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(len));
    return text;
}

// Puts `text` in the edit field, all of it selected, without the parent
// hearing of an edit.
void set_edit_text(Combo& c, const std::u16string& text) {
    if (!c.edit)
        return;
    c.setting_text = true;
    SetWindowTextW(c.edit, reinterpret_cast<LPCWSTR>(text.c_str()));
    SendMessageW(c.edit, EM_SETSEL, 0, -1);
    c.setting_text = false;
}

// The edit field shows the selected item.
void show_selection(Combo& c) {
    const LRESULT sel = current(c);
    if (c.edit && sel >= 0)
        set_edit_text(c, item_text(c, sel));
}

// CBN_SELCHANGE once for each selection the parent has not heard of.
void tell_selection(HWND h, Combo& c) {
    const LRESULT now = current(c);
    if (now == c.heard)
        return;
    // Recorded before the parent is told: its handler may send messages that lead back here, and
    // must not set off the same notification again. Nothing touches `c` after the call, as the
    // handler may destroy the window.
    c.heard = now;
    notify(h, CBN_SELCHANGE);
}

// --- The list -------------------------------------------------------------------

// Where the list drops: below the field (above it when the screen ends
// first), as wide as the combo box or its dropped width, as tall as the
// height asked for at creation or as the items need.
RECT dropped_rect(HWND h, const Combo& c) {
    RECT w;
    GetWindowRect(h, &w);
    const int width = std::max<int>(w.right - w.left, c.dropped_width);
    const int item = std::max<int>(static_cast<int>(to_list(c, LB_GETITEMHEIGHT, 0)), 1);
    const int items = std::max<int>(static_cast<int>(to_list(c, LB_GETCOUNT)), 1);
    const int border = 2 * GetSystemMetrics(SM_CYBORDER);
    int height = std::max(c.list_height, item + border);
    height = std::min(height, std::min(items, c.min_visible) * item + border);
    RECT r{w.left, w.bottom, w.left + width, w.bottom + height};
    // The list goes above only if it fits there whole; otherwise it stays below the field. The
    // offset is the distance from the present top to w.top - height, which puts the list's bottom
    // on the box's top.
    if (r.bottom > GetSystemMetrics(SM_CYSCREEN) && w.top - height >= 0)
        OffsetRect(&r, 0, w.top - height - r.top);
    return r;
}

void open(HWND h, Combo& c) {
    if (c.dropped || !c.list || simple(h))
        return;
    // The parent hears this first because programs often fill the list in answer to it. The
    // selection and the item count are read only afterwards, so that the baseline and the size fit
    // the new items.
    notify(h, CBN_DROPDOWN);
    // The parent's handler may have destroyed the box, and `c` must not be touched then.
    if (!IsWindow(h))
        return;
    c.at_drop = c.heard = current(c);
    if (c.edit)
        c.text_at_drop = window_text(c.edit);
    const RECT r = dropped_rect(h, c);
    c.dropped = true;
    c.pressed = true;
    // The list is shown without being activated, so the focus stays with the box or its edit field
    // and keys keep arriving there to be passed on.
    SetWindowPos(c.list, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    const LRESULT sel = current(c);
    if (sel >= 0)
        to_list(c, LB_SETCARETINDEX, static_cast<WPARAM>(sel), 0);
    // With the capture, the list also gets the clicks made outside it, which is how it can learn
    // that it should close. It is taken once the list is visible, and close gives it back.
    SetCapture(c.list);
    repaint(h);
}

// Quiet is for CB_SHOWDROPDOWN with a zero argument: the list keeps its selection and the parent
// hears neither SELENDOK nor SELENDCANCEL, though CBN_CLOSEUP still comes.
enum class End { Choice, Cancel, Quiet };

// Closes the list: a choice keeps the list's selection, a cancel puts back
// the one it had when it opened; the parent hears SELENDOK or SELENDCANCEL,
// CLOSEUP, then SELCHANGE if the selection is not the one it last heard of.
void close(HWND h, Combo& c, End how) {
    if (!c.dropped)
        return;
    // Cleared before anything else happens. Notifying the parent, releasing the capture and hiding
    // the list can all lead back into close, and such a call then returns at the first test.
    c.dropped = false;
    c.pressed = false;
    // An at_drop of -1 clears the list's selection again. LB_SETCURSEL sends no LBN_SELCHANGE, so
    // the parent learns of the return only from tell_selection at the end.
    if (how == End::Cancel && current(c) != c.at_drop) {
        to_list(c, LB_SETCURSEL, static_cast<WPARAM>(c.at_drop));
        if (c.edit)
            set_edit_text(c, c.text_at_drop);
    } else if (how == End::Choice) {
        show_selection(c);
    }
    if (how != End::Quiet) {
        notify(h, how == End::Choice ? CBN_SELENDOK : CBN_SELENDCANCEL);
        if (!IsWindow(h))
            return;
    }
    // The parent's handler may have given the capture to another window by now, and that one must
    // keep it.
    if (GetCapture() == c.list)
        ReleaseCapture();
    ShowWindow(c.list, SW_HIDE);
    repaint(h);
    // Example: the list opens on item 2, the arrow keys move to 5 and the parent hears of it, then
    // Esc puts back 2. `heard` is still 5, so after CLOSEUP the parent gets one more
    // CBN_SELCHANGE, for item 2.
    notify(h, CBN_CLOSEUP);
    if (IsWindow(h))
        tell_selection(h, c);
}

// Closing by key keeps the selection as a choice, whereas a click on the field, in button_down,
// cancels. For the simple style open returns at once, so nothing happens.
void toggle(HWND h, Combo& c) {
    if (c.dropped)
        close(h, c, End::Choice);
    else
        open(h, c);
}

// --- Painting ---------------------------------------------------------------------

HBRUSH field_brush(HWND h, HDC dc) {
    return parent_brush(h, WM_CTLCOLORLISTBOX, dc);
}

void draw_field_owner(HWND h, const Combo& c, HDC dc, RECT r) {
    HWND parent = GetParent(h);
    if (!parent)
        return;
    const LRESULT sel = current(c);
    DRAWITEMSTRUCT di{};
    di.CtlType = ODT_COMBOBOX;
    di.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
    // With nothing selected this is -1 as an unsigned number, which tells the parent to draw an
    // empty field; itemData is then 0, as there is no item to ask for.
    di.itemID = static_cast<UINT>(sel);
    di.itemAction = ODA_DRAWENTIRE;
    di.itemState = ODS_COMBOBOXEDIT;
    if (c.focused && !c.dropped)
        di.itemState |= ODS_SELECTED | ODS_FOCUS;
    if (!IsWindowEnabled(h))
        di.itemState |= ODS_DISABLED;
    di.hwndItem = h;
    di.hDC = dc;
    di.rcItem = r;
    di.itemData = sel >= 0 ? static_cast<ULONG_PTR>(to_list(c, LB_GETITEMDATA, sel)) : 0;
    // The saved state brings back the clip region, and also the colours, font or modes the parent
    // may have left changed in the DC.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    SendMessageW(parent, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
    RestoreDC(dc, saved);
}

void paint(HWND h, Combo& c, HDC dc) {
    RECT all = band_rect(h, c);
    HBRUSH background = field_brush(h, dc);
    // Asking for the brush can involve the parent, so the record is looked up again before `c` is
    // used any further.
    if (!combos().find(h))
        return;
    if (!background)
        background = GetSysColorBrush(COLOR_WINDOW);
    const bool enabled = IsWindowEnabled(h);
    FillRect(dc, &all, enabled ? background : GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &all, EDGE_SUNKEN, BF_RECT);
    RECT button = button_rect(h, c);
    UINT state = DFCS_SCROLLCOMBOBOX;
    if (c.pressed)
        state |= DFCS_PUSHED | DFCS_FLAT;
    if (!enabled)
        state |= DFCS_INACTIVE;
    if (!simple(h))
        DrawFrameControl(dc, &button, DFC_SCROLL, state);
    if (c.edit)
        return; // the edit field draws itself
    RECT field = field_rect(h, c);
    if (owner_draw(style_of(h))) {
        draw_field_owner(h, c, dc, field);
        return;
    }
    UseFont font(dc, c.font);
    // The highlight shows where the keys go. While the list is down it marks the selection itself,
    // so the field is drawn plain.
    const bool highlight = c.focused && !c.dropped && enabled;
    if (highlight) {
        FillRect(dc, &field, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else if (!enabled) {
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    }
    const std::u16string text = item_text(c, current(c));
    RECT inner = field;
    inner.left += 1;
    const int mode = SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()), &inner,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    SetBkMode(dc, mode);
    if (highlight && !(c.cues & UISF_HIDEFOCUS))
        DrawFocusRect(dc, &field);
}

// --- Setting up ---------------------------------------------------------------------

int measure_field(HWND h, int height) {
    HWND parent = GetParent(h);
    MEASUREITEMSTRUCT mi{ODT_COMBOBOX,
                         static_cast<UINT>(GetDlgCtrlID(h)),
                         static_cast<UINT>(-1),
                         0,
                         static_cast<UINT>(height),
                         0};
    if (parent)
        SendMessageW(parent, WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
    return std::clamp(static_cast<int>(mi.itemHeight), 1, 255);
}

// The edit field and a simple box's list take their places in the box.
void place_children(HWND h, Combo& c) {
    if (c.edit) {
        RECT f = field_rect(h, c);
        SetWindowPos(c.edit, nullptr, f.left, f.top, f.right - f.left, f.bottom - f.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The simple list takes all that lies below the band: a client area 150 high with a band of 24
    // leaves it 126. A box shorter than its band gives a height of 0, not a negative one.
    if (simple(h) && c.list) {
        RECT cl = client_of(h), band = band_rect(h, c);
        SetWindowPos(c.list, nullptr, 0, band.bottom, cl.right,
                     std::max<LONG>(cl.bottom - band.bottom, 0), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// A drop-down box is as tall as its field; what it was given beyond that is
// the dropped list's. A simple box keeps its height, the list under the field.
void fit(HWND h, Combo& c) {
    if (!simple(h)) {
        RECT w;
        GetWindowRect(h, &w);
        RECT cl = client_of(h);
        // What the window has beyond its client area, such as a border. The wanted height is
        // reckoned for the client area, so this is added before the window is sized.
        const int frame = (w.bottom - w.top) - (cl.bottom - cl.top);
        const int height = c.field_height + 2 * (kEdge + kFieldMargin + 1) + frame;
        SetWindowPos(h, nullptr, 0, 0, w.right - w.left, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Needed even though resizing brings a WM_SIZE that does the same: a simple box is not resized
    // here, and a drop-down box may already have the right height while its field has changed.
    place_children(h, c);
}

// The box's styles the list or the edit field takes on as their own.
struct StyleFlag {
    DWORD box, child;
};
constexpr StyleFlag kListFlags[] = {
    {CBS_OWNERDRAWFIXED, LBS_OWNERDRAWFIXED},
    {CBS_OWNERDRAWVARIABLE, LBS_OWNERDRAWVARIABLE},
    {CBS_SORT, LBS_SORT},
    {CBS_HASSTRINGS, LBS_HASSTRINGS},
    {CBS_NOINTEGRALHEIGHT, LBS_NOINTEGRALHEIGHT},
    {CBS_DISABLENOSCROLL, LBS_DISABLENOSCROLL},
};
constexpr StyleFlag kEditFlags[] = {
    {CBS_AUTOHSCROLL, ES_AUTOHSCROLL},
    {CBS_UPPERCASE, ES_UPPERCASE},
    {CBS_LOWERCASE, ES_LOWERCASE},
    {CBS_OEMCONVERT, ES_OEMCONVERT},
};

// The box's bits and the children's bits have different values, so they cannot be copied across as
// a mask. Each flag is tested and its counterpart set; styles missing from the table are dropped.
template <std::size_t N>
DWORD carried(DWORD style, const StyleFlag (&flags)[N]) {
    DWORD s = 0;
    for (const StyleFlag& f : flags)
        if (style & f.box)
            s |= f.child;
    return s;
}

DWORD list_style(DWORD style) {
    // LBS_NOTIFY is what makes the list report selection changes, on which from_list depends. The
    // popup is made without WS_VISIBLE, so it stays hidden until open shows it; the simple list is
    // visible from the start and fills its space without rounding to whole items.
    DWORD s = WS_BORDER | WS_VSCROLL | LBS_COMBOBOX | LBS_NOTIFY | carried(style, kListFlags);
    return s | (kind_of(style) == CBS_SIMPLE ? (WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT)
                                             : WS_POPUP);
}

DWORD edit_style(DWORD style) {
    return WS_CHILD | WS_VISIBLE | ES_LEFT | ES_NOHIDESEL | carried(style, kEditFlags);
}

LRESULT CALLBACK edit_field_proc(HWND e, UINT msg, WPARAM wp, LPARAM lp);

LRESULT on_create(HWND h, Combo& c, const CREATESTRUCTW& cs) {
    const DWORD style = cs.style;
    c.field_height = font_height(h, nullptr);
    if (owner_draw(style))
        c.field_height = measure_field(h, c.field_height);
    // measure_field ran the parent's code, which may have destroyed the window. Returning -1 makes
    // the creation fail.
    if (!combos().find(h))
        return -1;
    const bool popup = kind_of(style) != CBS_SIMPLE;
    // For a child window the menu argument is its control number; for a popup it would be a real
    // menu, so that one gets null. The box's handle also goes along as the creation parameter.
    c.list = CreateWindowExW(
        popup ? WS_EX_TOOLWINDOW : 0, kComboListClass, nullptr, list_style(style), popup ? cs.x : 0,
        popup ? cs.y : 0, std::max(cs.cx, 1), std::max(cs.cy, 1), h,
        popup ? nullptr : reinterpret_cast<HMENU>(static_cast<INT_PTR>(1000)), cs.hInstance, h);
    if (!c.list)
        return -1;
    if (kind_of(style) != CBS_DROPDOWNLIST) {
        c.edit = CreateWindowExW(0, u"Edit", nullptr, edit_style(style), 0, 0, 1, 1, h,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)),
                                 cs.hInstance, nullptr);
        if (!c.edit)
            return -1;
        // The box hears the field's keys first.
        c.edit_proc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(c.edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&edit_field_proc)));
    }
    // fit must come before list_height is worked out, as the height it gives the box is what is
    // taken off the height asked for.
    fit(h, c);
    RECT w;
    GetWindowRect(h, &w);
    c.list_height = std::max(0, cs.cy - (w.bottom - w.top));
    return 0;
}

// --- Input ----------------------------------------------------------------------------

// Keys that move the selection go to the list, open or closed.
bool moves(UINT vk) {
    switch (vk) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
        return true;
    default:
        return false;
    }
}

// A key for the box (from itself or its edit field); false when it is the
// edit field's to handle.
bool field_key(HWND h, Combo& c, UINT vk) {
    switch (vk) {
    case VK_F4:
        // In the extended interface F4 does nothing but still counts as handled, so it does not
        // reach the edit field either.
        if (!c.extended_ui)
            toggle(h, c);
        return true;
    case VK_ESCAPE:
    case VK_RETURN:
        // With the list closed, Enter and Esc belong to the edit field if there is one; without
        // one the box swallows them.
        if (!c.dropped)
            return !c.edit;
        close(h, c, vk == VK_RETURN ? End::Choice : End::Cancel);
        return true;
    default:
        break;
    }
    if (vk == VK_DOWN && c.extended_ui && !c.dropped && !simple(h)) {
        open(h, c);
        return true;
    }
    // The edit field keeps its caret keys; the list takes the rest.
    const bool caret = vk == VK_LEFT || vk == VK_RIGHT || vk == VK_HOME || vk == VK_END;
    if (!moves(vk) || (c.edit && caret))
        return false;
    // The list moves its selection even while hidden and answers with LBN_SELCHANGE. That comes
    // back through from_list, which updates the field and tells the parent.
    to_list(c, WM_KEYDOWN, vk, 0);
    return true;
}

LRESULT key_down(HWND h, Combo& c, UINT vk) {
    field_key(h, c, vk);
    return 0;
}

LRESULT sys_key_down(HWND h, Combo& c, UINT msg, WPARAM wp, LPARAM lp) {
    if ((wp == VK_DOWN || wp == VK_UP) && !simple(h)) {
        toggle(h, c);
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

LRESULT button_down(HWND h, Combo& c) {
    HWND focus = c.edit ? c.edit : h;
    if (GetFocus() != focus) {
        SetFocus(focus);
        // Moving the focus notifies the parent, which may destroy the box or send the focus
        // elsewhere. In either case the click must not go on to open the list.
        if (!combos().find(h) || GetFocus() != focus)
            return 0;
    }
    if (c.dropped)
        close(h, c, End::Cancel);
    else
        open(h, c);
    return 0;
}

// What the list tells its combo box.
LRESULT from_list(HWND h, Combo& c, WORD code) {
    switch (code) {
    case LBN_SELCHANGE:
        // The edit field is updated before the parent is told, so that a parent reading the text
        // in its CBN_SELCHANGE handler finds the new item's. Telling comes last because the box
        // may be gone afterwards.
        show_selection(c);
        repaint(h);
        tell_selection(h, c);
        break;
    case LBN_DBLCLK:
        notify(h, CBN_DBLCLK);
        break;
    // The code is negative, while HIWORD gives an unsigned 16-bit value, so it is cast to match:
    // -2 becomes 65534.
    case static_cast<WORD>(LBN_ERRSPACE):
        notify(h, static_cast<WORD>(CBN_ERRSPACE));
        break;
    default:
        break;
    }
    return 0;
}

// What the edit field tells its combo box: typing is CBN_EDITUPDATE and
// CBN_EDITCHANGE, and the list follows the text to the first item it
// begins; the focus coming and going is the box's.
LRESULT from_edit(HWND h, Combo& c, WORD code) {
    switch (code) {
    case EN_UPDATE:
        if (!c.setting_text)
            notify(h, CBN_EDITUPDATE);
        break;
    case EN_CHANGE: {
        if (c.setting_text)
            break;
        const std::u16string text = window_text(c.edit);
        // An empty string is a prefix of every item and would pick the first one, so it is turned
        // into no selection. With the items Apple and Apricot, typing Ap selects item 0 and Apr
        // item 1; text that begins no item clears the selection.
        const LRESULT i = text.empty() ? -1
                                       : to_list(c, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                                 reinterpret_cast<LPARAM>(text.c_str()));
        to_list(c, LB_SETCURSEL, static_cast<WPARAM>(i));
        // The selection was moved by typing, which the parent hears of as an edit. Marking it as
        // heard keeps a later close from also sending CBN_SELCHANGE for it.
        c.heard = current(c);
        notify(h, CBN_EDITCHANGE);
        break;
    }
    case EN_SETFOCUS:
        if (!c.focused) {
            c.focused = true;
            notify(h, CBN_SETFOCUS);
        }
        break;
    case EN_KILLFOCUS: {
        HWND to = c.focus_to;
        // Focus passing to the box itself does not count as leaving: its WM_SETFOCUS hands it
        // straight back to the edit field. `focused` stays true meanwhile, so the parent hears
        // neither CBN_KILLFOCUS nor a second CBN_SETFOCUS.
        if (to == h || to == c.edit || !c.focused)
            break;
        close(h, c, End::Cancel);
        if (!IsWindow(h))
            break;
        c.focused = false;
        notify(h, CBN_KILLFOCUS);
        break;
    }
    default:
        break;
    }
    return 0;
}

LRESULT CALLBACK edit_field_proc(HWND e, UINT msg, WPARAM wp, LPARAM lp) {
    HWND h = GetParent(e);
    auto rec = combos().find(h);
    if (!rec || !rec->edit_proc)
        return DefWindowProcW(e, msg, wp, lp);
    Combo& c = *rec;
    // Copied before the message is handled, because a key can run the parent's code, and if that
    // destroys the box, WM_DESTROY clears edit_proc.
    const WNDPROC base = c.edit_proc;
    switch (msg) {
    case WM_KEYDOWN:
        if (field_key(h, c, static_cast<UINT>(wp)))
            return 0;
        break;
    case WM_SYSKEYDOWN:
        if ((wp == VK_DOWN || wp == VK_UP) && !simple(h)) {
            toggle(h, c);
            return 0;
        }
        break;
    case WM_KILLFOCUS:
        c.focus_to = reinterpret_cast<HWND>(wp);
        break;
    // These characters are stopped whether or not the list was open, since WM_CHAR comes after the
    // WM_KEYDOWN that may have closed it and the state no longer tells.
    case WM_CHAR:
        // Enter and Esc that closed the list go no further.
        if (wp == u'\r' || wp == 27 || wp == u'\n')
            return 0;
        break;
    case WM_GETDLGCODE: {
        LRESULT code = CallWindowProcW(base, e, msg, wp, lp);
        const auto* m = reinterpret_cast<const MSG*>(lp);
        // DLGC_WANTMESSAGE claims just this key, so Enter does not press the dialog's default
        // button and Esc does not close the dialog. A dialog may also ask without a message, so
        // `m` can be null.
        if (c.dropped && m && m->message == WM_KEYDOWN &&
            (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    default:
        break;
    }
    return CallWindowProcW(base, e, msg, wp, lp);
}

// --- Messages ---------------------------------------------------------------------------

std::u16string cased(HWND h, LPARAM lp) {
    std::u16string s = lp ? reinterpret_cast<const char16_t*>(lp) : u"";
    const DWORD style = style_of(h);
    for (char16_t& ch : s) {
        if ((style & CBS_UPPERCASE) && ch >= u'a' && ch <= u'z')
            ch = static_cast<char16_t>(ch - 32);
        else if ((style & CBS_LOWERCASE) && ch >= u'A' && ch <= u'Z')
            ch = static_cast<char16_t>(ch + 32);
    }
    return s;
}

// An owner-drawn box without CBS_HASSTRINGS gets a plain value in lParam instead of a string
// pointer. add must ask here first, because cased would read through that value as if it were
// text.
bool holds_strings(HWND h) {
    const DWORD style = style_of(h);
    return !owner_draw(style) || (style & CBS_HASSTRINGS);
}

LRESULT add(HWND h, Combo& c, UINT msg, WPARAM wp, LPARAM lp) {
    if (!holds_strings(h))
        return to_list(c, msg, wp, lp);
    const std::u16string text = cased(h, lp);
    return to_list(c, msg, wp, reinterpret_cast<LPARAM>(text.c_str()));
}

// After the program changed the items or the selection: the field shows
// it, and the parent is not told.
LRESULT quietly(HWND h, Combo& c, LRESULT r) {
    c.heard = current(c);
    repaint(h);
    return r;
}

// An edit field takes any text, and setting_text is not raised, so the notifications it sends are
// handled like typing. A drop-down list can only show an item: the whole text must match one,
// otherwise the selection stays and CB_ERR is returned.
LRESULT set_text(HWND h, Combo& c, LPARAM lp) {
    if (c.edit)
        return SendMessageW(c.edit, WM_SETTEXT, 0, lp);
    const LRESULT i = to_list(c, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lp);
    if (i < 0)
        return CB_ERR;
    quietly(h, c, to_list(c, LB_SETCURSEL, static_cast<WPARAM>(i)));
    return TRUE;
}

LRESULT get_text(const Combo& c, WPARAM wp, LPARAM lp) {
    if (c.edit)
        return SendMessageW(c.edit, WM_GETTEXT, wp, lp);
    const std::u16string text = item_text(c, current(c));
    if (!lp || wp == 0)
        return 0;
    // `wp` counts the terminator too: for Hello and a buffer of 4, three characters are copied,
    // then the zero, and 3 is returned. A size of 0 was turned away above, as subtracting 1 from
    // it would wrap around.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(wp) - 1);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n),
              reinterpret_cast<char16_t*>(lp));
    reinterpret_cast<char16_t*>(lp)[n] = 0;
    return static_cast<LRESULT>(n);
}

LRESULT info(HWND h, const Combo& c, COMBOBOXINFO* out) {
    if (!out || out->cbSize != sizeof(COMBOBOXINFO))
        return FALSE;
    out->rcItem = field_rect(h, c);
    out->rcButton = button_rect(h, c);
    out->stateButton = c.pressed ? STATE_SYSTEM_PRESSED : 0;
    out->hwndCombo = h;
    out->hwndItem = c.edit ? c.edit : h; // a drop-down list's field is the box itself
    out->hwndList = c.list;
    return TRUE;
}

LRESULT combo_message(HWND h, Combo& c, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case CB_ADDSTRING:
        return quietly(h, c, add(h, c, LB_ADDSTRING, wp, lp));
    case CB_INSERTSTRING:
        return quietly(h, c, add(h, c, LB_INSERTSTRING, wp, lp));
    case CB_DELETESTRING:
        return quietly(h, c, to_list(c, LB_DELETESTRING, wp, lp));
    case CB_RESETCONTENT:
        set_edit_text(c, u"");
        return quietly(h, c, to_list(c, LB_RESETCONTENT));
    case CB_DIR:
        return quietly(h, c, to_list(c, LB_DIR, wp, lp));
    case CB_GETCOUNT:
        return to_list(c, LB_GETCOUNT);
    case CB_GETCURSEL:
        return current(c);
    case CB_SETCURSEL: {
        const LRESULT r = to_list(c, LB_SETCURSEL, wp);
        if (r >= 0)
            show_selection(c);
        else
            set_edit_text(c, u"");
        return quietly(h, c, r);
    }
    case CB_GETLBTEXT:
        return to_list(c, LB_GETTEXT, wp, lp);
    case CB_GETLBTEXTLEN:
        return to_list(c, LB_GETTEXTLEN, wp);
    case CB_FINDSTRING:
        return to_list(c, LB_FINDSTRING, wp, lp);
    case CB_FINDSTRINGEXACT:
        return to_list(c, LB_FINDSTRINGEXACT, wp, lp);
    case CB_SELECTSTRING: {
        const LRESULT r = to_list(c, LB_SELECTSTRING, wp, lp);
        if (r >= 0)
            show_selection(c);
        return quietly(h, c, r);
    }
    case CB_GETITEMDATA:
        return to_list(c, LB_GETITEMDATA, wp);
    case CB_SETITEMDATA:
        return to_list(c, LB_SETITEMDATA, wp, lp);
    case CB_GETITEMHEIGHT:
        // An index of -1 stands for the selection field, here and in CB_SETITEMHEIGHT; any other
        // index is the list's to deal with.
        if (static_cast<int>(wp) == -1)
            return c.field_height;
        return to_list(c, LB_GETITEMHEIGHT, wp);
    case CB_SETITEMHEIGHT:
        if (static_cast<int>(wp) == -1) {
            if (lp <= 0 || lp > 255)
                return CB_ERR;
            c.field_height = static_cast<int>(lp);
            // The box's own height follows from field_height, so it has to be fitted again, which
            // also moves the edit field or the simple list.
            fit(h, c);
            repaint(h);
            return 0;
        }
        return to_list(c, LB_SETITEMHEIGHT, wp, lp);
    case CB_SHOWDROPDOWN:
        if (wp)
            open(h, c);
        else
            close(h, c, End::Quiet);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return c.dropped;
    // Reckoned afresh from the present items, so it also answers while the list is closed, with
    // the place where it would open.
    case CB_GETDROPPEDCONTROLRECT:
        if (!lp)
            return CB_ERR;
        *reinterpret_cast<RECT*>(lp) = dropped_rect(h, c);
        return TRUE;
    case CB_SETDROPPEDWIDTH:
        c.dropped_width = std::max(0, static_cast<int>(wp));
        return std::max<LRESULT>(c.dropped_width, client_of(h).right);
    case CB_GETDROPPEDWIDTH: {
        RECT w;
        GetWindowRect(h, &w);
        return std::max<LRESULT>(c.dropped_width, w.right - w.left);
    }
    case CB_SETEXTENDEDUI:
        c.extended_ui = wp != 0;
        return CB_OKAY;
    case CB_GETEXTENDEDUI:
        return c.extended_ui;
    case CB_LIMITTEXT:
        c.limit = static_cast<int>(wp);
        if (c.edit)
            SendMessageW(c.edit, EM_LIMITTEXT, wp, 0);
        return TRUE;
    case CB_GETEDITSEL:
        return c.edit ? SendMessageW(c.edit, EM_GETSEL, wp, lp) : CB_ERR;
    case CB_SETEDITSEL:
        if (!c.edit)
            return CB_ERR;
        // The two ends are packed as 16-bit halves and must be widened with their sign: 0xFFFF has
        // to become -1, which EM_SETSEL takes as the end of the text, or as no selection when it
        // is the start.
        SendMessageW(c.edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lp))),
                     static_cast<LPARAM>(static_cast<short>(HIWORD(lp))));
        return TRUE;
    case CB_SETMINVISIBLE:
        if (static_cast<int>(wp) <= 0)
            return FALSE;
        c.min_visible = static_cast<int>(wp);
        return TRUE;
    case CB_GETMINVISIBLE:
        return c.min_visible;
    case CB_GETCOMBOBOXINFO:
        return info(h, c, reinterpret_cast<COMBOBOXINFO*>(lp));
    case CB_GETTOPINDEX:
        return to_list(c, LB_GETTOPINDEX);
    case CB_SETTOPINDEX:
        return to_list(c, LB_SETTOPINDEX, wp);
    case CB_GETHORIZONTALEXTENT:
        return to_list(c, LB_GETHORIZONTALEXTENT);
    case CB_SETHORIZONTALEXTENT:
        return to_list(c, LB_SETHORIZONTALEXTENT, wp);
    case CB_INITSTORAGE:
        return to_list(c, LB_INITSTORAGE, wp, lp);
    case CB_SETLOCALE:
        return to_list(c, LB_SETLOCALE, wp);
    case CB_GETLOCALE:
        return to_list(c, LB_GETLOCALE);
    default:
        return DefWindowProcW(h, msg, wp, lp);
    }
}

LRESULT CALLBACK combobox_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Messages that arrive before this one find no record and go to the default procedure. The
    // record must exist before WM_CREATE, where on_create fills it.
    if (msg == WM_NCCREATE) {
        combos().make(h);
        return DefWindowProcW(h, msg, wp, lp);
    }
    auto rec = combos().find(h);
    if (!rec)
        return DefWindowProcW(h, msg, wp, lp);
    Combo& c = *rec;
    switch (msg) {
    case WM_CREATE:
        return lp ? on_create(h, c, *reinterpret_cast<const CREATESTRUCTW*>(lp)) : -1;
    case WM_DESTROY:
        // The edit field goes with its own procedure again.
        if (c.edit && c.edit_proc)
            SetWindowLongPtrW(c.edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(c.edit_proc));
        c.edit_proc = nullptr;
        if (c.list) {
            HWND list = c.list;
            // Cleared before the list is destroyed, so that messages sent on the way no longer
            // reach it through to_list, and a command from it is not taken for the box's own list.
            c.list = nullptr;
            c.dropped = false;
            DestroyWindow(list);
        }
        return 0;
    case WM_NCDESTROY:
        combos().drop(h);
        return DefWindowProcW(h, msg, wp, lp);
    case WM_GETDLGCODE: {
        // An open list keeps Enter and Esc from the dialog.
        LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
        const auto* m = reinterpret_cast<const MSG*>(lp);
        if (c.dropped && m && m->message == WM_KEYDOWN &&
            (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    // paint covers the whole band, and in a simple box the list covers the rest, so erasing first
    // would only make the box flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return paint_message(h, msg, wp, [&](HDC dc) { paint(h, c, dc); });
    case WM_SETFONT:
        c.font = reinterpret_cast<HFONT>(wp);
        to_list(c, WM_SETFONT, wp, lp);
        if (c.edit)
            SendMessageW(c.edit, WM_SETFONT, wp, lp);
        // An owner-drawn field keeps the height its parent measured or set; otherwise the height
        // follows the new font and the box is fitted to it.
        if (!owner_draw(style_of(h))) {
            c.field_height = font_height(h, c.font);
            fit(h, c);
        }
        if (LOWORD(lp))
            repaint(h);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(c.font);
    case WM_SIZE:
        place_children(h, c);
        return 0;
    case WM_SETTEXT:
        return set_text(h, c, lp);
    case WM_GETTEXT:
        return get_text(c, wp, lp);
    case WM_GETTEXTLENGTH:
        if (c.edit)
            return SendMessageW(c.edit, WM_GETTEXTLENGTH, 0, 0);
        return static_cast<LRESULT>(item_text(c, current(c)).size());
    case WM_ENABLE:
        // Closed first, so that a disabled box does not keep a popup open that holds the mouse.
        if (!wp)
            close(h, c, End::Cancel);
        if (c.edit)
            EnableWindow(c.edit, wp != 0);
        if (simple(h) && c.list)
            EnableWindow(c.list, wp != 0);
        repaint(h);
        return 0;
    case WM_SETFOCUS:
        if (c.edit) {
            // The edit field holds the focus, its text all selected.
            SetFocus(c.edit);
            SendMessageW(c.edit, EM_SETSEL, 0, -1);
            return 0;
        }
        c.focused = true;
        repaint(h);
        notify(h, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (c.edit)
            return 0; // the edit field's EN_KILLFOCUS tells
        close(h, c, End::Cancel);
        if (!IsWindow(h))
            return 0;
        c.focused = false;
        repaint(h);
        notify(h, CBN_KILLFOCUS);
        return 0;
    case WM_UPDATEUISTATE: {
        const UINT before = c.cues;
        update_ui_state(c.cues, wp);
        if (c.cues != before)
            repaint(h);
        return DefWindowProcW(h, msg, wp, lp);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return button_down(h, c);
    case WM_MOUSEWHEEL:
        if (!c.dropped) {
            // Whole notches only: a delta of 240 is two steps up, one of 60 is none. Each step may
            // notify the parent, so the loop checks before the next one that the box still exists.
            const int notches = GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA;
            for (int i = 0; i < std::abs(notches) && combos().find(h); ++i)
                to_list(c, WM_KEYDOWN, notches > 0 ? VK_UP : VK_DOWN, 0);
        } else {
            to_list(c, msg, wp, lp);
        }
        return 0;
    case WM_KEYDOWN:
        return key_down(h, c, static_cast<UINT>(wp));
    case WM_SYSKEYDOWN:
        return sys_key_down(h, c, msg, wp, lp);
    case WM_CHAR:
        if (wp >= u' ')
            to_list(c, WM_CHAR, wp, lp);
        return 0;
    case WM_COMMAND:
        // The null tests matter: commands from menus and accelerators come with a zero lParam,
        // which would equal the handle of a list or edit field the box does not have.
        if (reinterpret_cast<HWND>(lp) == c.list && c.list)
            return from_list(h, c, HIWORD(wp));
        if (reinterpret_cast<HWND>(lp) == c.edit && c.edit)
            return from_edit(h, c, HIWORD(wp));
        return DefWindowProcW(h, msg, wp, lp);
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLOREDIT: {
        // The list's colours are the combo box's parent's to give.
        HWND parent = GetParent(h);
        LRESULT r = parent ? SendMessageW(parent, msg, wp, lp) : 0;
        return r ? r : DefWindowProcW(h, msg, wp, lp);
    }
    default:
        if (msg >= CB_GETEDITSEL && msg <= CB_GETCOMBOBOXINFO)
            return combo_message(h, c, msg, wp, lp);
        // These two message numbers lie outside the run of CB_ messages tested above, so they need
        // a test of their own.
        if (msg == CB_SETMINVISIBLE || msg == CB_GETMINVISIBLE)
            return combo_message(h, c, msg, wp, lp);
        return DefWindowProcW(h, msg, wp, lp);
    }
}

} // namespace

// The way back from the list, which holds the mouse while it is down. The box may be gone or its
// list already closed by then; both cases do nothing.
void combo_list_ended(HWND combo, bool chosen) {
    auto c = combos().find(combo);
    if (c)
        close(combo, *c, chosen ? End::Choice : End::Cancel);
}

void register_combobox() {
    // CS_DBLCLKS makes a quick second click arrive as WM_LBUTTONDBLCLK, which combobox_proc
    // handles just like a first one, so fast clicking opens and closes the list each time.
    register_class(kClass, combobox_proc, CS_DBLCLKS);
}

} // namespace kestrel::user::controls

// The caller must set cbSize before the call; info returns FALSE and writes nothing when it is not
// the size of COMBOBOXINFO.
WINUSERAPI BOOL WINAPI GetComboBoxInfo(HWND combo, PCOMBOBOXINFO info) {
    return static_cast<BOOL>(
        SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(info)));
}

WINUSERAPI DWORD WINAPI GetListBoxInfo(HWND list) {
    return static_cast<DWORD>(SendMessageW(list, LB_GETLISTBOXINFO, 0, 0));
}
