// Laying menus out and painting them in the classic look: popups in columns
// of check mark, label, accelerator and submenu arrow, menu bars in rows
// that wrap, and owner-drawn items measured once and drawn by their owner.
#include "platform/user/look/nonclient.h"
#include "platform/user/look/painters.h"
#include "platform/user/menu/menu.h"
#include "platform/user/sysparams.h"

#include <win32/wingdi.h>

#include <algorithm>

namespace kestrel::user::menu {

namespace {

// Popup metrics.
constexpr int kMinItemHeight = 17;
constexpr int kSeparatorHeight = 9;
constexpr int kCheckColumn = 20;
constexpr int kArrowColumn = 16;
constexpr int kAccelGap = 12;
constexpr int kGlyph = 13;     // SM_CXMENUCHECK
constexpr int kBarPadding = 6; // either side of a bar item's text
// One row without the line below the bar, 18 pixels; layout_bar adds that line once, after the
// last row.
constexpr int kBarRow = look::kMenuBar - 1;

// The HBMMENU_* pictures are small integers cast to a handle, not real bitmaps, so they must never
// reach GetObjectW or SelectObject. Zero means no picture at all.
bool is_system_bitmap(HBITMAP b) {
    auto v = reinterpret_cast<LONG_PTR>(b);
    return v >= -1 && v <= 11 && v != 0;
}

HFONT default_item_font() {
    static HFONT bold = nullptr;
    // The font is made once and kept. The type check makes a new one if the cached handle has
    // since been deleted.
    if (!bold || GetObjectType(bold) != OBJ_FONT) {
        LOGFONTW lf = menu_logfont();
        lf.lfWeight = FW_BOLD;
        bold = CreateFontIndirectW(&lf);
    }
    return bold;
}

// A DC with the menu font selected, for measuring.
class MeasureDC {
public:
    MeasureDC() : dc_(GetDC(nullptr)), old_(SelectObject(dc_, menu_font())) {}
    ~MeasureDC() {
        // The DC gets its old font back before it is released.
        SelectObject(dc_, old_);
        ReleaseDC(nullptr, dc_);
    }
    MeasureDC(const MeasureDC&) = delete;
    MeasureDC& operator=(const MeasureDC&) = delete;
    HDC get() const { return dc_; }

private:
    // Must stay declared before old_: members are initialised in this order, and old_ is set by
    // selecting into dc_.
    HDC dc_;
    HGDIOBJ old_;
};

// Text before the first tab is the label, text after it the accelerator: "Open\tCtrl+O" gives
// "Open" and "Ctrl+O". Without a tab the whole text is the label. The view points into the string,
// so it must not outlive it.
std::u16string_view label_of(const std::u16string& text) {
    std::u16string_view t = text;
    return t.substr(0, t.find(u'\t'));
}
std::u16string_view accel_of(const std::u16string& text) {
    std::size_t tab = text.find(u'\t');
    if (tab == std::u16string::npos)
        return {};
    return std::u16string_view(text).substr(tab + 1);
}

// Measures without drawing. DT_NOPREFIX is left out here as in draw_label, so an ampersand that
// only marks the mnemonic adds no width in either place.
SIZE text_size(HDC dc, std::u16string_view s, bool bold) {
    if (s.empty())
        return SIZE{0, 0};
    HGDIOBJ old = bold ? SelectObject(dc, default_item_font()) : nullptr;
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, reinterpret_cast<LPCWSTR>(s.data()), static_cast<int>(s.size()), &r,
              DT_CALCRECT | DT_SINGLELINE);
    if (old)
        SelectObject(dc, old);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

int item_height(HDC dc) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    // A font 13 high gives the minimum of 17, one 16 high gives 20.
    return std::max<int>(kMinItemHeight, tm.tmHeight + 4);
}

SIZE bitmap_size(HBITMAP b, const MenuItem& it) {
    // This size is the owner's answer to WM_MEASUREITEM, so measure_owner_items has to run first.
    // The callback and system handles also pass is_system_bitmap and must be sorted out before it.
    if (b == HBMMENU_CALLBACK)
        return it.owner_size;
    if (b == HBMMENU_SYSTEM)
        return SIZE{look::kSmallIcon, look::kSmallIcon};
    if (is_system_bitmap(b)) {
        auto v = reinterpret_cast<LONG_PTR>(b);
        if (v <= 7) // the menu bar's caption buttons
            return SIZE{look::kCaptionButtonW, look::kCaptionButtonH};
        return SIZE{kGlyph, kGlyph};
    }
    BITMAP bm{};
    // A missing or unreadable bitmap takes no room.
    if (!b || !GetObjectW(b, sizeof bm, &bm))
        return SIZE{0, 0};
    return SIZE{bm.bmWidth, bm.bmHeight};
}

// WM_MEASUREITEM for the owner-drawn items (and HBMMENU_CALLBACK pictures)
// not measured yet.
void measure_owner_items(HMENU h, HWND owner, int default_height) {
    Menu* m = find_menu(h);
    for (std::size_t i = 0; m && i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        bool owner_drawn = (it.type & MFT_OWNERDRAW) || it.bitmap == HBMMENU_CALLBACK;
        if (!owner_drawn || it.measured)
            continue;
        // The height is preset, so an owner that leaves the structure alone gets a default row
        // with no width; the same holds when the owner is not a window.
        MEASUREITEMSTRUCT mis{ODT_MENU, 0, it.id, 0, static_cast<UINT>(default_height), it.data};
        if (IsWindow(owner))
            SendMessageW(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
        // The program ran during the message and may have changed or destroyed the menu. The
        // reference taken above may dangle, so the results are stored through a fresh lookup.
        m = find_menu(h);
        if (!m || i >= m->items.size())
            return;
        m->items[i].measured = true;
        m->items[i].owner_size =
            SIZE{static_cast<LONG>(mis.itemWidth), static_cast<LONG>(mis.itemHeight)};
    }
}

// The system colour a menu paints its background with, or its own brush.
void fill_background(HDC dc, HBRUSH background, const RECT& r) {
    if (background)
        FillRect(dc, &r, background);
    else
        look::fill(dc, r, COLOR_MENU);
}

// One of DrawFrameControl's menu glyphs (black on white) in `colour`.
void draw_glyph(HDC dc, const RECT& box, UINT which, COLORREF colour) {
    // DrawFrameControl draws only black on white, so the glyph goes into a one-bit mask first and
    // the mask then decides where the brush colour lands.
    const int w = box.right - box.left, h = box.bottom - box.top;
    if (w <= 0 || h <= 0)
        return;
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
    HGDIOBJ old_bm = SelectObject(mem, mask);
    RECT r{0, 0, w, h};
    DrawFrameControl(mem, &r, DFC_MENU, which);
    // Where the mask is black the brush shows, elsewhere the DC stays.
    COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
    // Copying from a one-bit bitmap turns its 0 bits into the DC's text colour and its 1 bits into
    // the background colour. Black and white keep the mask exact for the raster operation; the
    // DC's own colours are put back afterwards.
    COLORREF back = SetBkColor(dc, RGB(255, 255, 255));
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ old_brush = SelectObject(dc, brush);
    BitBlt(dc, box.left, box.top, w, h, mem, 0, 0, 0x00B8074A);
    // A brush or bitmap must be out of its DC before it is deleted, which sets the order of this
    // clean-up.
    SelectObject(dc, old_brush);
    DeleteObject(brush);
    SetTextColor(dc, text);
    SetBkColor(dc, back);
    SelectObject(mem, old_bm);
    DeleteObject(mask);
    DeleteDC(mem);
}

// A glyph as a disabled item shows it: embossed.
void draw_glyph_state(HDC dc, RECT box, UINT which, bool disabled, COLORREF colour) {
    if (!disabled) {
        draw_glyph(dc, box, which, colour);
        return;
    }
    // The light copy goes down first, one pixel to the lower right, so that the dark copy covers
    // it where they overlap and only a lit rim remains.
    OffsetRect(&box, 1, 1);
    draw_glyph(dc, box, which, GetSysColor(COLOR_3DHILIGHT));
    OffsetRect(&box, -1, -1);
    draw_glyph(dc, box, which, GetSysColor(COLOR_3DSHADOW));
}

// A 13-pixel glyph in a column 20 wide starts 3 pixels in. A picture larger than the area sticks
// out on both sides, as nothing is clipped here.
RECT centred(const RECT& area, int w, int h) {
    int x = area.left + (area.right - area.left - w) / 2;
    int y = area.top + (area.bottom - area.top - h) / 2;
    return RECT{x, y, x + w, y + h};
}

// A bitmap picture of an item: the program's bitmap, or one of the
// system's HBMMENU_* pictures.
void draw_bitmap(HDC dc, HBITMAP b, const RECT& area, HWND owner, HMENU menu, const MenuItem& it,
                 bool selected) {
    SIZE sz = bitmap_size(b, it);
    RECT at = centred(area, sz.cx, sz.cy);
    // The owner draws this picture itself, into the size it gave when measured, and is told only
    // whether the item is selected.
    if (b == HBMMENU_CALLBACK) {
        DRAWITEMSTRUCT dis{ODT_MENU,
                           0,
                           it.id,
                           ODA_DRAWENTIRE,
                           selected ? static_cast<UINT>(ODS_SELECTED) : 0u,
                           reinterpret_cast<HWND>(menu),
                           dc,
                           at,
                           it.data};
        if (IsWindow(owner))
            SendMessageW(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    if (b == HBMMENU_SYSTEM) {
        // The picture is the owner window's own small icon; when it answers none, the space is
        // left blank.
        HICON icon = reinterpret_cast<HICON>(SendMessageW(owner, WM_GETICON, ICON_SMALL, 0));
        if (icon)
            DrawIconEx(dc, at.left, at.top, icon, sz.cx, sz.cy, 0, nullptr, DI_NORMAL);
        return;
    }
    if (is_system_bitmap(b)) {
        UINT state = 0;
        switch (reinterpret_cast<LONG_PTR>(b)) {
        case 2:
        case 9:
            state = DFCS_CAPTIONRESTORE;
            break;
        case 3:
        case 7:
        case 11:
            state = DFCS_CAPTIONMIN;
            break;
        case 10:
            state = DFCS_CAPTIONMAX;
            break;
        default:
            state = DFCS_CAPTIONCLOSE;
            break;
        }
        auto v = reinterpret_cast<LONG_PTR>(b);
        // These two values are the greyed forms of the close and minimise buttons chosen above.
        if (v == 6 || v == 7)
            state |= DFCS_INACTIVE;
        DrawFrameControl(dc, &at, DFC_CAPTION, state);
        return;
    }
    // The program's bitmap is copied at its own size, never scaled. It is only borrowed: it leaves
    // the memory DC again and is not deleted.
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, b);
    BitBlt(dc, at.left, at.top, sz.cx, sz.cy, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
}

// Text as the classic menus draw it: embossed when disabled and not
// selected, else in `colour`.
void draw_label(HDC dc, std::u16string_view s, RECT r, UINT format, bool disabled, bool selected,
                COLORREF colour) {
    if (s.empty())
        return;
    int mode = SetBkMode(dc, TRANSPARENT);
    COLORREF old = GetTextColor(dc);
    // DrawTextW takes a rectangle it may write to, so each pass works on a copy.
    auto draw = [&](const RECT& at, COLORREF c) {
        RECT box = at;
        SetTextColor(dc, c);
        DrawTextW(dc, reinterpret_cast<LPCWSTR>(s.data()), static_cast<int>(s.size()), &box,
                  format | DT_SINGLELINE | DT_VCENTER);
    };
    // Embossing needs the menu's background behind it; on the highlight colour a disabled item is
    // drawn once, in grey.
    if (disabled && !selected) {
        RECT lit = r;
        OffsetRect(&lit, 1, 1);
        draw(lit, GetSysColor(COLOR_3DHILIGHT));
        draw(r, GetSysColor(COLOR_3DSHADOW));
    } else {
        draw(r, disabled ? GetSysColor(COLOR_GRAYTEXT) : colour);
    }
    SetTextColor(dc, old);
    SetBkMode(dc, mode);
}

// Grey and disabled are separate bits. MFS_GRAYED contains both, so an item greyed that way
// reports ODS_GRAYED and ODS_DISABLED together.
UINT owner_draw_state(const MenuItem& it, bool selected) {
    UINT s = 0;
    if (selected)
        s |= ODS_SELECTED;
    if (it.state & MF_GRAYED)
        s |= ODS_GRAYED;
    if (it.state & MF_DISABLED)
        s |= ODS_DISABLED;
    if (it.state & MFS_CHECKED)
        s |= ODS_CHECKED;
    if (it.state & MFS_DEFAULT)
        s |= ODS_DEFAULT;
    return s;
}

// For menus hwndItem carries the menu handle rather than a window. The message is sent, not
// posted, so the DC and the structure on the stack stay valid while the owner draws. Without an
// owner window the item stays undrawn.
void send_draw_item(HDC dc, HMENU menu, const MenuItem& it, const RECT& r, HWND owner, UINT action,
                    bool selected) {
    DRAWITEMSTRUCT dis{
        ODT_MENU, 0, it.id,  action, owner_draw_state(it, selected), reinterpret_cast<HWND>(menu),
        dc,       r, it.data};
    if (IsWindow(owner))
        SendMessageW(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
}

// A copy of an item for painting, since drawing owner-drawn items hands
// control to the program, which may change the menu under us.
struct PaintItem {
    HMENU menu = nullptr;
    // Only the handle is copied; the brush is not owned by this structure.
    HBRUSH background = nullptr;
    MenuItem item;
    bool selected = false;
};

// Answers false past the last item as well as for a menu that is gone, which is how the painting
// loops know when to stop.
bool paint_item_of(HMENU h, int index, PaintItem& out) {
    Menu* m = find_menu(h);
    if (!m || index < 0 || index >= static_cast<int>(m->items.size()))
        return false;
    out.menu = m->handle;
    out.background = m->background;
    out.item = m->items[static_cast<std::size_t>(index)];
    // An item shows as selected through tracking or through an MFS_HILITE the program set.
    out.selected = m->selected == index || (out.item.state & MFS_HILITE);
    return true;
}

void draw_popup_item(HDC dc, const PaintItem& p, HWND owner, UINT action) {
    const MenuItem& it = p.item;
    RECT r = it.rect;
    // An item that cannot be selected is drawn plain even when the menu's selection is on it.
    const bool selected = p.selected && item_selectable(it);
    if (it.type & MFT_OWNERDRAW) {
        send_draw_item(dc, p.menu, it, r, owner, action, selected);
        return;
    }
    if (it.type & MFT_SEPARATOR) {
        fill_background(dc, p.background, r);
        // The etched line is two pixels high about the middle: in a separator 9 high, the dark row
        // is 3 below the top and the light one 4.
        int y = r.top + (r.bottom - r.top) / 2 - 1;
        look::fill(dc, r.left + 1, y, r.right - 1, y + 1, COLOR_3DSHADOW);
        look::fill(dc, r.left + 1, y + 1, r.right - 1, y + 2, COLOR_3DHILIGHT);
        return;
    }
    if (selected)
        look::fill(dc, r, COLOR_HIGHLIGHT);
    else
        fill_background(dc, p.background, r);
    const bool disabled = item_disabled(it);
    const COLORREF colour = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    const bool rtl = (it.type & MFT_RIGHTORDER) != 0;
    // Columns from the left: the check mark, the text, the accelerator and
    // the submenu arrow; mirrored for right-to-left items.
    auto place = [&](int left, int right) {
        // Mirrors a column about the item's middle: in an item from 0 to 100, the check column 0
        // to 20 becomes 80 to 100.
        return rtl ? RECT{r.left + r.right - right, r.top, r.left + r.right - left, r.bottom}
                   : RECT{left, r.top, right, r.bottom};
    };
    RECT check = place(r.left, r.left + kCheckColumn);
    const bool checked = (it.state & MFS_CHECKED) != 0;
    // The program's own check pictures come first, and check_off is drawn for an unchecked item
    // too. The system check mark comes next, so the item's bitmap appears in this column only when
    // neither applies.
    HBITMAP custom = checked ? it.check_on : it.check_off;
    if (custom) {
        draw_bitmap(dc, custom, check, owner, p.menu, it, selected);
    } else if (checked) {
        UINT glyph = (it.type & MFT_RADIOCHECK) ? DFCS_MENUBULLET : DFCS_MENUCHECK;
        draw_glyph_state(dc, centred(check, kGlyph, kGlyph), glyph, disabled && !selected,
                         disabled ? GetSysColor(COLOR_GRAYTEXT) : colour);
    } else if (it.bitmap && !(it.type & MFT_BITMAP)) {
        draw_bitmap(dc, it.bitmap, check, owner, p.menu, it, selected);
    }
    // Label and accelerator share this rectangle and are aligned to opposite ends; the column
    // width from layout_popup keeps them apart.
    RECT body = place(r.left + kCheckColumn, r.right - kArrowColumn);
    if (it.type & MFT_BITMAP) {
        SIZE sz = bitmap_size(it.bitmap, it);
        RECT at = place(r.left + kCheckColumn, r.left + kCheckColumn + sz.cx);
        draw_bitmap(dc, it.bitmap, at, owner, p.menu, it, selected);
    } else {
        HGDIOBJ old =
            SelectObject(dc, (it.state & MFS_DEFAULT) ? default_item_font() : menu_font());
        draw_label(dc, label_of(it.text), body, rtl ? DT_RIGHT : DT_LEFT, disabled, selected,
                   colour);
        draw_label(dc, accel_of(it.text), body, rtl ? DT_LEFT : DT_RIGHT, disabled, selected,
                   colour);
        SelectObject(dc, old);
    }
    if (it.submenu) {
        RECT arrow = place(r.right - kArrowColumn, r.right);
        draw_glyph_state(dc, centred(arrow, kGlyph, kGlyph),
                         rtl ? DFCS_MENUARROWRIGHT : DFCS_MENUARROW, disabled && !selected,
                         disabled ? GetSysColor(COLOR_GRAYTEXT) : colour);
    }
}

void draw_bar_item(HDC dc, const PaintItem& p, HWND owner, const RECT& bar, UINT action) {
    const MenuItem& it = p.item;
    RECT r = it.rect;
    // Bar items store rectangles relative to the bar, so the bar's place in this DC is added
    // before drawing.
    OffsetRect(&r, bar.left, bar.top);
    if (it.type & MFT_OWNERDRAW) {
        send_draw_item(dc, p.menu, it, r, owner, action, p.selected);
        return;
    }
    fill_background(dc, p.background, r);
    RECT inner = r;
    if (p.selected) {
        // The classic bar shows its open item pressed in.
        RECT edge = r;
        look::draw_edge(dc, edge, BDR_SUNKENOUTER, BF_RECT);
        // Moving the contents one pixel down and right makes the item look pushed in.
        OffsetRect(&inner, 1, 1);
    }
    if (it.type & MFT_BITMAP) {
        draw_bitmap(dc, it.bitmap, inner, owner, p.menu, it, p.selected);
        return;
    }
    HGDIOBJ old = SelectObject(dc, menu_font());
    // Selected is passed as false because the bar has no highlight behind its text, so a disabled
    // item stays embossed even when open. Only the label is drawn, matching what layout_bar
    // measures.
    draw_label(dc, label_of(it.text), inner, DT_CENTER, item_disabled(it), false,
               GetSysColor(COLOR_MENUTEXT));
    SelectObject(dc, old);
}

} // namespace

// Measures the items, stacks them into columns and stores each rectangle and the total size in the
// menu, where painting and hit testing read them. It must run before paint_popup.
SIZE layout_popup(HMENU h, HWND owner) {
    int row = 0;
    {
        // The inner block releases this DC before measure_owner_items hands control to the
        // program.
        MeasureDC dc;
        row = item_height(dc.get());
    }
    measure_owner_items(h, owner, row);
    Menu* m = find_menu(h);
    if (!m)
        return SIZE{0, 0};
    MeasureDC mdc;
    HDC dc = mdc.get();
    struct Metrics {
        int height = 0;
        int label = 0;
        int accel = 0;
        int whole = 0; // owner-drawn: the whole width
    };
    std::vector<Metrics> metrics(m->items.size());
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        Metrics& x = metrics[i];
        if (it.type & MFT_OWNERDRAW) {
            x.height = it.owner_size.cy;
            // The system keeps room for a check mark beside owner-drawn
            // items.
            x.whole = it.owner_size.cx + GetSystemMetrics(SM_CXMENUCHECK) - 1;
        } else if (it.type & MFT_SEPARATOR) {
            x.height = kSeparatorHeight;
        } else if (it.type & MFT_BITMAP) {
            SIZE sz = bitmap_size(it.bitmap, it);
            // At least one pixel high, so an item whose bitmap cannot be read still has a row.
            x.height = std::max<int>(sz.cy, 1);
            x.label = sz.cx;
        } else {
            bool bold = it.state & MFS_DEFAULT;
            x.label = text_size(dc, label_of(it.text), bold).cx;
            x.accel = text_size(dc, accel_of(it.text), bold).cx;
            x.height = row;
            if (it.bitmap)
                x.height = std::max<int>(x.height, bitmap_size(it.bitmap, it).cy + 2);
        }
    }
    // Columns begin at MF_MENUBREAK and MF_MENUBARBREAK items; each column
    // is as wide as its widest item, with the accelerators lined up.
    SIZE size{0, 0};
    std::size_t start = 0;
    int x = 0;
    while (start < m->items.size()) {
        // A column takes its first item unconditionally. That item usually carries the break flag
        // itself, and testing it here would end the column empty and never advance.
        std::size_t end = start + 1;
        while (end < m->items.size() && !(m->items[end].type & (MFT_MENUBREAK | MFT_MENUBARBREAK)))
            ++end;
        int label = 0, accel = 0, whole = 0;
        for (std::size_t i = start; i < end; ++i) {
            label = std::max(label, metrics[i].label);
            accel = std::max(accel, metrics[i].accel);
            whole = std::max(whole, metrics[i].whole);
        }
        // A label of 60 and an accelerator of 40 give 20 + 60 + 12 + 40 + 16 = 148; without any
        // accelerator in the column the gap goes too, leaving 96.
        int width = kCheckColumn + label + (accel ? kAccelGap + accel : 0) + kArrowColumn;
        width = std::max(width, whole);
        // The very first item may carry the flag, but has no column to its left to be divided
        // from. paint_popup draws into these two pixels.
        if (m->items[start].type & MFT_MENUBARBREAK && start > 0)
            x += 2; // the etched line between the columns
        int y = 0;
        for (std::size_t i = start; i < end; ++i) {
            m->items[i].rect = RECT{x, y, x + width, y + metrics[i].height};
            y += metrics[i].height;
        }
        size.cy = std::max<LONG>(size.cy, y);
        x += width;
        start = end;
    }
    size.cx = x;
    // Only the popup's height is cut; the items keep their full positions, so some may lie below
    // its edge.
    if (m->max_height && static_cast<UINT>(size.cy) > m->max_height)
        size.cy = static_cast<LONG>(m->max_height);
    m->size = size;
    return size;
}

// Places the items in rows for the given width, relative to the bar's top-left corner, and answers
// the bar's height with the line below it. A menu without items still gets one row; a handle that
// names no menu gets 0.
int layout_bar(HMENU h, HWND owner, int width) {
    measure_owner_items(h, owner, kBarRow);
    Menu* m = find_menu(h);
    if (!m)
        return 0;
    MeasureDC mdc;
    std::vector<int> widths(m->items.size());
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (it.type & MFT_OWNERDRAW)
            widths[i] = it.owner_size.cx;
        else if (it.type & MFT_BITMAP)
            widths[i] = bitmap_size(it.bitmap, it).cx + 2;
        else
            widths[i] = text_size(mdc.get(), label_of(it.text), false).cx + 2 * kBarPadding;
    }
    // Rows: an item that does not fit (or breaks) starts the next one;
    // from a right-justified item on, the row's items sit at its right end.
    int rows = 1, x = 0;
    std::size_t row_start = 0;
    std::size_t right_from = std::string::npos;
    auto close_row = [&](std::size_t end) {
        if (right_from == std::string::npos || right_from >= end)
            return;
        // x is the width the row has used: with 180 of 300 taken, the right-hand items move by
        // 120. A row wider than the bar is not moved.
        int shift = width - x;
        if (shift > 0)
            for (std::size_t i = right_from; i < end; ++i)
                OffsetRect(&m->items[i].rect, shift, 0);
    };
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        bool breaks = it.type & (MFT_MENUBREAK | MFT_MENUBARBREAK);
        // With a width of 100 and items of 40 each, the third would end at 120 and wraps. An item
        // that is first in its row never wraps, so one wider than the bar cannot leave an empty
        // row above it.
        if (i > row_start && (breaks || x + widths[i] > width)) {
            // Must run before x and right_from are reset, as it shifts the finished row by their
            // values.
            close_row(i);
            ++rows;
            x = 0;
            row_start = i;
            right_from = std::string::npos;
        }
        if ((it.type & MFT_RIGHTJUSTIFY) && right_from == std::string::npos)
            right_from = i;
        int top = (rows - 1) * kBarRow;
        it.rect = RECT{x, top, x + widths[i], top + kBarRow};
        x += widths[i];
    }
    // The last row has no following item to close it.
    close_row(m->items.size());
    // One row gives 19, the same as kMenuBar; two give 37.
    return rows * kBarRow + 1;
}

void paint_popup(HDC dc, HMENU h, HWND owner) {
    Menu* m = find_menu(h);
    if (!m)
        return;
    // The background beyond the items (below a short column).
    RECT all{0, 0, m->size.cx, m->size.cy};
    fill_background(dc, m->background, all);
    for (int i = 0;; ++i) {
        PaintItem p;
        if (!paint_item_of(h, i, p))
            break;
        if ((p.item.type & MFT_MENUBARBREAK) && i > 0) {
            int x = p.item.rect.left - 2;
            // The divider runs the popup's full height, even beside a short column.
            look::fill(dc, x, 0, x + 1, m->size.cy, COLOR_3DSHADOW);
            look::fill(dc, x + 1, 0, x + 2, m->size.cy, COLOR_3DHILIGHT);
        }
        draw_popup_item(dc, p, owner, ODA_DRAWENTIRE);
        // An owner-drawn item may have let the program destroy the menu, and m is read again for
        // the next divider.
        m = find_menu(h);
        if (!m)
            return;
    }
}

void paint_popup_item(HDC dc, HMENU h, int index, HWND owner, UINT action) {
    PaintItem p;
    if (paint_item_of(h, index, p))
        draw_popup_item(dc, p, owner, action);
}

void paint_bar(HDC dc, HMENU h, HWND owner, const RECT& bar) {
    // Each round looks the menu up afresh and paints from a copy, so the owner may change the menu
    // while drawing. The rectangles are those of the last layout_bar.
    for (int i = 0;; ++i) {
        PaintItem p;
        if (!paint_item_of(h, i, p))
            break;
        draw_bar_item(dc, p, owner, bar, ODA_DRAWENTIRE);
    }
}

void paint_bar_item(HDC dc, HMENU h, int index, HWND owner, const RECT& bar, UINT action) {
    PaintItem p;
    // An index that is out of range, such as a negative one for no selection, draws nothing.
    if (paint_item_of(h, index, p))
        draw_bar_item(dc, p, owner, bar, action);
}

} // namespace kestrel::user::menu
