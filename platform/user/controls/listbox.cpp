// The LISTBOX class (and "ComboLBox", the same list as a combo box's popup):
// items with texts or owner data, in one of four selection modes, drawn by
// the list or by its owner, moved through by mouse, wheel, keys and typed
// prefixes, with the window's own scroll bars.
#include "platform/user/controls/kit.h"
#include "platform/user/controls/lists.h"

#include <win32/winbase.h>
#include <win32/winerror.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace kestrel::user::controls {
namespace {

constexpr char16_t kClass[] = u"ListBox";
constexpr UINT_PTR kScrollTimer = 1;
constexpr UINT kScrollEveryMs = 50;
// Letters typed closer together than this extend the prefix being sought.
constexpr DWORD kTypeAheadMs = 2000;
constexpr int kTextIndent = 2;
// In pixels: measure cuts an owner's answer down to this, while LB_SETITEMHEIGHT refuses anything
// above it.
constexpr int kMaxItemHeight = 255;
// Tab stops in dialog units: every 32 unless the program sets them.
constexpr int kDefaultTabUnits = 32;
// English (United States), what LB_GETLOCALE answers until it is set.
constexpr LCID kDefaultLocale = 0x0409;

enum class Mode { None, Single, Multiple, Extended };

// The selected flag is kept in all the modes. In single selection it has to agree with
// List::selected, which is why select_single changes the two together. A list without strings
// leaves the text empty and uses data alone.
struct Item {
    std::u16string text;
    ULONG_PTR data = 0;
    int height = 0; // LBS_OWNERDRAWVARIABLE only
    bool selected = false;
};

// The state of one list window. Many handlers send messages to the owner or the parent while they
// work on it, and the answer may destroy the window. That is why the code so often asks
// lists().find(h) before it goes on: the record itself is still there, but the window may be gone.
struct List {
    // Each item lives on its own, so inserting into a long list moves
    // pointers, not texts.
    std::vector<std::unique_ptr<Item>> items;
    int selected = -1; // the single selection
    // The item with the focus. It stays 0 in an empty list, so code that uses it as an index
    // checks the count first.
    int caret = 0;
    // The fixed end of a Shift selection; the caret is the end that moves.
    int anchor = 0;
    // The first item shown. In a multicolumn list set_top rounds it down to the first item of a
    // column.
    int top = 0;
    int item_height = 0;
    int extent = 0; // LB_SETHORIZONTALEXTENT
    int hpos = 0;   // pixels scrolled to the left
    // 0 until the program sets it, and then a column is as wide as the client area.
    int column_width = 0;
    std::vector<int> tabs; // dialog units
    LCID locale = 0;
    // Borrowed from the program through WM_SETFONT: the list selects it for drawing and does not
    // delete it.
    HFONT font = nullptr;
    HWND combo = nullptr; // the combo box a popup list belongs to
    DWORD bars = 0;       // the scroll bars it was made with (hidden ones lose the style)
    bool focused = false;
    // While this is off, update_scroll, repaint and refresh_item do nothing; turning it on again
    // lays the list out and invalidates it as a whole.
    bool redraw = true;
    // Resizing the window or changing a scroll bar sends WM_SIZE, which calls layout again. This
    // flag makes that inner call leave the height and the bars alone, so the two do not chase each
    // other.
    bool laying_out = false; // a scroll bar change resizes the client area
    UINT cues = 0;
    // The left button's drag.
    bool tracking = false;
    // Chosen at the button press and held for the whole drag, in extended selection too.
    bool track_on = true;       // what a drag in multiple selection sets
    std::vector<char> kept;     // the selection a Ctrl drag adds to
    bool track_changed = false; // the selection moved during the drag
    std::u16string typed;       // the prefix typed so far
    // The tick count of the last letter, compared with kTypeAheadMs to tell a new prefix from a
    // longer one.
    DWORD typed_at = 0;
};

Records<List>& lists() {
    static Records<List>* r = new Records<List>; // outlives every window
    return *r;
}

int count(const List& l) {
    return static_cast<int>(l.items.size());
}

// The index comes straight from a message, so its whole width counts. On a 64-bit build
// 0x100000002 would become 2 in the cast to int; the last test refuses it. A -1 fails as well.
bool valid(const List& l, WPARAM index) {
    return static_cast<int>(index) >= 0 && static_cast<int>(index) < count(l) &&
           index <= static_cast<WPARAM>(INT32_MAX);
}

bool owner_draw(DWORD style) {
    return style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
}
bool variable(DWORD style) {
    return style & LBS_OWNERDRAWVARIABLE;
}
// An owner-drawn list without LBS_HASSTRINGS has no texts: what the program passes as a string is
// kept as the item's data instead, and searching, sorting and LB_GETTEXT work on that value.
bool has_strings(DWORD style) {
    return !owner_draw(style) || (style & LBS_HASSTRINGS);
}
// Column arithmetic divides by one common row height, so a list with variable heights is treated
// as a single column even when it has the style.
bool multicolumn(DWORD style) {
    return (style & LBS_MULTICOLUMN) && !variable(style);
}
bool in_combo(DWORD style) {
    return style & LBS_COMBOBOX;
}
// A combo box's list that drops (a simple box's stays, as a child).
bool dropping(DWORD style) {
    return in_combo(style) && (style & WS_POPUP);
}

// The order decides when styles are combined: LBS_NOSEL beats LBS_EXTENDEDSEL, which beats
// LBS_MULTIPLESEL. A list with the last two is therefore extended.
Mode mode_of(DWORD style) {
    if (style & LBS_NOSEL)
        return Mode::None;
    if (style & LBS_EXTENDEDSEL)
        return Mode::Extended;
    if (style & LBS_MULTIPLESEL)
        return Mode::Multiple;
    return Mode::Single;
}
// Looks at the two style bits alone, while mode_of puts LBS_NOSEL first.
bool multi(DWORD style) {
    return style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
}

// --- The owner ---------------------------------------------------------------

// Owner-draw messages go to the list's parent, or for a combo box's list to
// the combo box's parent, naming the combo box.
struct Owner {
    // Null when there is nobody to ask. The senders below then skip the message and fall back on a
    // default.
    HWND to = nullptr;
    UINT type = ODT_LISTBOX;
    UINT id = 0;
    HWND item = nullptr;
};

// The window a list speaks to: its parent, or the combo box it serves (a
// popup's parent is its top-level owner).
HWND parent_of(HWND h) {
    auto l = lists().find(h);
    return l && l->combo ? l->combo : GetParent(h);
}

Owner owner_of(HWND h) {
    Owner o;
    o.item = h;
    HWND parent = parent_of(h);
    if (in_combo(style_of(h)) && parent) {
        o.type = ODT_COMBOBOX;
        o.item = parent;
        parent = GetParent(parent);
    }
    o.to = parent;
    // Read after item may have become the combo box, so the id given to the owner is the combo
    // box's and not the list's.
    o.id = static_cast<UINT>(GetDlgCtrlID(o.item));
    return o;
}

// Without LBS_NOTIFY the three selection codes are dropped; focus and out-of-space codes are sent
// regardless. The parent runs its own code here and may destroy the list, so a caller that still
// needs the window must look it up afterwards.
void notify(HWND h, WORD code) {
    if (code == LBN_SELCHANGE || code == LBN_DBLCLK || code == LBN_SELCANCEL)
        if (!(style_of(h) & LBS_NOTIFY))
            return;
    if (HWND parent = parent_of(h))
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code),
                     reinterpret_cast<LPARAM>(h));
}

// A combo box answers for its list directly, with no fallback to DefWindowProc. The result can be
// null, and both drawing paths then take the window colour's brush.
HBRUSH list_brush(HWND h, HDC dc) {
    auto l = lists().find(h);
    if (!l || !l->combo)
        return parent_brush(h, WM_CTLCOLORLISTBOX, dc);
    return reinterpret_cast<HBRUSH>(SendMessageW(
        l->combo, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)));
}

int measure(HWND h, const List& l, int index, ULONG_PTR data) {
    Owner o = owner_of(h);
    // The current row height is filled in beforehand, so an owner that does not handle the message
    // leaves a usable value.
    MEASUREITEMSTRUCT mi{
        o.type, o.id, static_cast<UINT>(index), 0, static_cast<UINT>(l.item_height), data};
    RECT r = client_of(h);
    mi.itemWidth = static_cast<UINT>(r.right - r.left);
    if (o.to)
        SendMessageW(o.to, WM_MEASUREITEM, o.id, reinterpret_cast<LPARAM>(&mi));
    // An answer of 0 becomes 1 and one of 300 becomes 255, so a row has a height that the geometry
    // can step over.
    return std::clamp(static_cast<int>(mi.itemHeight), 1, kMaxItemHeight);
}

// The stored item goes first and the new value second, with index -1 because it has no place yet.
// A negative answer puts the stored item before the new one; without an owner, 0 makes all of them
// equal.
int compare_owner(HWND h, const Item& existing, int index, ULONG_PTR data) {
    Owner o = owner_of(h);
    COMPAREITEMSTRUCT ci{o.type,        o.id,
                         o.item,        static_cast<UINT>(index),
                         existing.data, static_cast<UINT>(-1),
                         data,          kDefaultLocale};
    if (!o.to)
        return 0;
    return static_cast<int>(
        SendMessageW(o.to, WM_COMPAREITEM, o.id, reinterpret_cast<LPARAM>(&ci)));
}

// The callers have already taken the item out of the list when this runs, so an owner that queries
// the list from its handler does not find it there. A list that is not owner-drawn sends the
// message just for items that carry data.
void delete_item(HWND h, const Item& item, int index) {
    if (!owner_draw(style_of(h)) && item.data == 0)
        return;
    Owner o = owner_of(h);
    DELETEITEMSTRUCT di{o.type, o.id, static_cast<UINT>(index), o.item, item.data};
    if (o.to)
        SendMessageW(o.to, WM_DELETEITEM, o.id, reinterpret_cast<LPARAM>(&di));
}

// --- Geometry ------------------------------------------------------------------

int height_of(HWND h, const List& l, int i) {
    if (variable(style_of(h)) && i >= 0 && i < count(l))
        return l.items[static_cast<std::size_t>(i)]->height;
    // item_height is 0 until WM_CREATE has been handled, and a row of 0 would break the loops and
    // divisions built on this.
    return std::max(l.item_height, 1);
}

// Items in one column of a multicolumn list (at least one).
int rows_per_column(HWND h, const List& l) {
    RECT r = client_of(h);
    // A client area lower than one row still counts as one, since callers divide and take
    // remainders by the result.
    return std::max(1, (r.bottom - r.top) / std::max(l.item_height, 1));
}

int column_width(HWND h, const List& l) {
    if (l.column_width > 0)
        return l.column_width;
    RECT r = client_of(h);
    return std::max(1, r.right - r.left);
}

// Whole items shown from `top` down.
int page_rows(HWND h, const List& l) {
    RECT r = client_of(h);
    const int space = r.bottom - r.top;
    const DWORD style = style_of(h);
    if (multicolumn(style)) {
        // With a client width of 200 and columns of 60, three whole columns fit; at 10 rows each
        // the page is 30 items.
        const int cols = std::max(1, (r.right - r.left) / column_width(h, l));
        return rows_per_column(h, l) * cols;
    }
    if (!variable(style))
        return std::max(1, space / std::max(l.item_height, 1));
    int n = 0, y = 0;
    // With variable heights the answer depends on where the list is scrolled, so it is counted
    // from `top` until an item no longer fits. An item taller than the client area still makes a
    // page of 1.
    for (int i = l.top; i < count(l); ++i) {
        y += height_of(h, l, i);
        if (y > space)
            break;
        ++n;
    }
    return std::max(1, n);
}

// The rectangle of item i in the client area; items above the top have
// negative coordinates.
RECT item_rect(HWND h, const List& l, int i) {
    RECT c = client_of(h);
    const DWORD style = style_of(h);
    if (multicolumn(style)) {
        const int rows = rows_per_column(h, l), w = column_width(h, l);
        // Columns are counted from the one that holds `top`. With 3 rows of 16 pixels, columns of
        // 50 and top 3, item 7 is in column 7 / 3 - 3 / 3 = 1 and row 1, giving left 50 and top
        // 16.
        const int col = i / rows - l.top / rows;
        const int y = (i % rows) * l.item_height;
        return RECT{col * w, y, col * w + w, y + l.item_height};
    }
    int y = 0;
    if (!variable(style)) {
        y = (i - l.top) * std::max(l.item_height, 1);
    } else if (i >= l.top) {
        // Variable heights have to be added up item by item from the top, downwards here and
        // upwards, with a minus sign, in the branch below.
        for (int k = l.top; k < i; ++k)
            y += height_of(h, l, k);
    } else {
        for (int k = i; k < l.top; ++k)
            y -= height_of(h, l, k);
    }
    // A row is at least as wide as the client area, and as wide as the horizontal extent if that
    // is more, so its background still reaches the right edge after scrolling sideways.
    const int width = std::max(c.right, l.extent);
    return RECT{-l.hpos, y, width - l.hpos, y + height_of(h, l, i)};
}

// The item under a client point, and whether the point lies outside every
// item (beyond the last one, or outside the client area).
std::pair<int, bool> item_at(HWND h, const List& l, POINT p) {
    // The index 0 names no item here, so callers that go on to use it test the count themselves.
    if (count(l) == 0)
        return {0, true};
    RECT c = client_of(h);
    const DWORD style = style_of(h);
    bool outside = !PtInRect(&c, p);
    int i;
    if (multicolumn(style)) {
        const int rows = rows_per_column(h, l), w = column_width(h, l);
        const int row = std::clamp(p.y / std::max(l.item_height, 1), 0, rows - 1);
        // Division rounds towards zero, so -5 / 50 would give column 0. The test sends a point
        // left of the list to the column before the first one shown.
        const int col = (p.x < 0 ? -1 : p.x / w);
        i = (l.top / rows + col) * rows + row;
    } else if (p.y < 0) {
        i = l.top - 1;
    } else if (!variable(style)) {
        i = l.top + p.y / std::max(l.item_height, 1);
    } else {
        i = l.top;
        // y is the bottom edge of item i. With heights 20, 30 and 10 and a point at 25, the first
        // edge at 20 is passed, the next at 50 is not, and item 1 is the answer. At i == count(l)
        // height_of falls back to the common height, so the step past the end reads no item.
        int y = height_of(h, l, i);
        while (y <= p.y && i < count(l)) {
            ++i;
            y += height_of(h, l, i);
        }
    }
    // A point past the last item is given that item and flagged, so a drag can still follow the
    // mouse while a double click there is not taken for a choice.
    if (i >= count(l)) {
        outside = true;
        i = count(l) - 1;
    }
    if (i < 0) {
        outside = true;
        i = 0;
    }
    return {i, outside};
}

// The greatest top index that still fills the client area.
int max_top(HWND h, const List& l) {
    const DWORD style = style_of(h);
    if (count(l) == 0)
        return 0;
    if (multicolumn(style)) {
        const int rows = rows_per_column(h, l);
        RECT c = client_of(h);
        const int cols = std::max(1, (c.right - c.left) / column_width(h, l));
        const int last_col = (count(l) - 1) / rows;
        // With 25 items in columns of 10 the last column is 2; if two columns fit, column 1 may
        // come first, so the answer is 10.
        return std::max(0, last_col - cols + 1) * rows;
    }
    RECT c = client_of(h);
    int space = c.bottom - c.top, i = count(l);
    // Walks back from the end while items still fit. Ten items of 16 pixels in a height of 50
    // leave room for three, so the walk stops at 7.
    while (i > 0 && space >= height_of(h, l, i - 1)) {
        space -= height_of(h, l, i - 1);
        --i;
    }
    // When not even the last item fits whole, it can still be scrolled to the top.
    return std::min(i, count(l) - 1);
}

// --- Scroll bars -------------------------------------------------------------------

void update_scroll(HWND h, List& l) {
    if (!l.redraw || l.laying_out)
        return;
    l.laying_out = true;
    // A hidden scroll bar takes its style bit off the window. Adding the bits from creation keeps
    // such a bar up to date, so it can come back when the list grows.
    const DWORD style = style_of(h) | l.bars;
    const UINT mask =
        SIF_RANGE | SIF_PAGE | SIF_POS | ((style & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
    RECT c = client_of(h);
    if (multicolumn(style)) {
        if (style & WS_HSCROLL) {
            const int rows = rows_per_column(h, l);
            const int cols = std::max(1, (c.right - c.left) / column_width(h, l));
            // A multicolumn list scrolls by columns: range, page and position are all counted in
            // them, and on_scroll multiplies the thumb's position by the rows again.
            SCROLLINFO si{sizeof si,
                          mask,
                          0,
                          count(l) ? (count(l) - 1) / rows : 0,
                          static_cast<UINT>(cols),
                          l.top / rows,
                          0};
            SetScrollInfo(h, SB_HORZ, &si, TRUE);
        }
    } else {
        if (style & WS_VSCROLL) {
            // The highest position a bar reaches is its maximum less the page plus 1. For 100
            // items of which 10 fit, that is 99 - 10 + 1 = 90, the same limit that max_top sets.
            SCROLLINFO si{
                sizeof si, mask, 0, std::max(count(l) - 1, 0), static_cast<UINT>(page_rows(h, l)),
                l.top,     0};
            SetScrollInfo(h, SB_VERT, &si, TRUE);
        }
        if (style & WS_HSCROLL) {
            // Read again because the vertical bar may just have appeared or gone, which changes
            // the width.
            c = client_of(h);
            SCROLLINFO si{
                sizeof si, mask, 0, std::max(l.extent - 1, 0), static_cast<UINT>(c.right - c.left),
                l.hpos,    0};
            SetScrollInfo(h, SB_HORZ, &si, TRUE);
        }
    }
    l.laying_out = false;
}

void repaint(HWND h, const List& l) {
    if (l.redraw)
        InvalidateRect(h, nullptr, TRUE);
}

// Accepts any number, so the scroll, wheel and message handlers pass on their sums without
// checking them. Nothing is redrawn when the clamped result is where the list already stands.
bool set_top(HWND h, List& l, int top) {
    top = std::clamp(top, 0, max_top(h, l));
    if (multicolumn(style_of(h)))
        top -= top % rows_per_column(h, l);
    if (top == l.top)
        return false;
    l.top = top;
    update_scroll(h, l);
    repaint(h, l);
    return true;
}

void set_hpos(HWND h, List& l, int pos) {
    RECT c = client_of(h);
    // An extent of 300 in a width of 100 allows 0 to 200. With no extent set the limit is 0, so
    // the list does not move sideways.
    pos = std::clamp(pos, 0, std::max(0, l.extent - (c.right - c.left)));
    if (pos == l.hpos)
        return;
    l.hpos = pos;
    update_scroll(h, l);
    repaint(h, l);
}

// Scrolls so that item i is shown whole (or, with `partly`, at all).
void show_item(HWND h, List& l, int i, bool partly = false) {
    if (i < 0 || i >= count(l))
        return;
    // An item above the top becomes the top itself, whatever `partly` says.
    if (i < l.top) {
        set_top(h, l, i);
        return;
    }
    RECT c = client_of(h);
    RECT r = item_rect(h, l, i);
    if (multicolumn(style_of(h))) {
        if (r.right > c.right && !(partly && r.left < c.right)) {
            const int rows = rows_per_column(h, l);
            const int cols = std::max(1, (c.right - c.left) / column_width(h, l));
            // Makes the item's column the last one shown: for column 6 with three columns in view,
            // the list starts at column 4.
            set_top(h, l, (i / rows - cols + 1) * rows);
        }
        return;
    }
    if (r.bottom <= c.bottom || (partly && r.top < c.bottom))
        return;
    // The first top from which item i ends inside the client area.
    int top = i, space = c.bottom - c.top - height_of(h, l, i);
    // Takes in earlier items as long as item i stays whole. At 20 pixels a row and a height of 70,
    // item 9 leaves 50, items 8 and 7 fit into that, and the top becomes 7. An item taller than
    // the client area leaves a negative space, so it is the top itself.
    while (top > 0 && space >= height_of(h, l, top - 1)) {
        space -= height_of(h, l, top - 1);
        --top;
    }
    set_top(h, l, top);
}

// Without LBS_NOINTEGRALHEIGHT the list shows whole items only: its height
// is cut to a multiple of the item height.
void fit_height(HWND h, List& l) {
    const DWORD style = style_of(h);
    if ((style & LBS_NOINTEGRALHEIGHT) || variable(style) || l.item_height <= 0 || l.laying_out)
        return;
    RECT c = client_of(h);
    const int height = c.bottom - c.top, extra = height % l.item_height;
    // A list no higher than one row keeps its height, since cutting it would leave nothing to
    // show.
    if (extra == 0 || height <= l.item_height)
        return;
    RECT w;
    GetWindowRect(h, &w);
    l.laying_out = true;
    // The surplus is taken off the window's height, so the frame and the scroll bars keep their
    // size. A client height of 100 with rows of 16 loses 4 pixels.
    SetWindowPos(h, nullptr, 0, 0, w.right - w.left, w.bottom - w.top - extra,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    l.laying_out = false;
}

// The order matters: the height settles how many rows fit, the bars may then change the client
// area, and after that the limit for the top can be worked out. If the top has to move, the bars
// are set once more to show it.
void layout(HWND h, List& l) {
    fit_height(h, l);
    update_scroll(h, l);
    const int top = std::clamp(l.top, 0, max_top(h, l));
    if (top != l.top) {
        l.top = top;
        update_scroll(h, l);
    }
}

// --- Painting ----------------------------------------------------------------------

UINT item_state(HWND h, const List& l, int i) {
    UINT state = 0;
    if (i >= 0 && i < count(l) && l.items[static_cast<std::size_t>(i)]->selected)
        state |= ODS_SELECTED;
    if (l.focused && i == l.caret)
        state |= ODS_FOCUS;
    if (!IsWindowEnabled(h))
        state |= ODS_DISABLED;
    return state;
}

void draw_owner(HWND h, const List& l, HDC dc, int i, UINT action, RECT r) {
    Owner o = owner_of(h);
    if (!o.to)
        return;
    DRAWITEMSTRUCT di{};
    di.CtlType = o.type;
    di.CtlID = o.id;
    di.itemID = static_cast<UINT>(i);
    di.itemAction = action;
    di.itemState = item_state(h, l, i);
    di.hwndItem = o.item;
    di.hDC = dc;
    di.rcItem = r;
    di.itemData = i >= 0 && i < count(l) ? l.items[static_cast<std::size_t>(i)]->data : 0;
    // The owner may change colours, fonts or clipping on this DC. Saving and restoring it keeps
    // that from reaching the next item, and the clip keeps the drawing within its own row.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    SendMessageW(o.to, WM_DRAWITEM, o.id, reinterpret_cast<LPARAM>(&di));
    RestoreDC(dc, saved);
}

std::vector<int> tab_pixels(HDC dc, const List& l) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    const int unit = std::max<int>(tm.tmAveCharWidth, 1);
    std::vector<int> out;
    for (int t : l.tabs)
        out.push_back(t * unit / 4);
    if (out.empty())
        out.push_back(kDefaultTabUnits * unit / 4);
    return out;
}

void draw_text_item(HWND h, const List& l, HDC dc, int i, RECT r, HBRUSH background) {
    const Item& item = *l.items[static_cast<std::size_t>(i)];
    const bool enabled = IsWindowEnabled(h);
    // These are the colours the parent chose for the whole list. They are put back at the end,
    // because the next item is drawn on the same DC.
    const COLORREF text = GetTextColor(dc), back = GetBkColor(dc);
    if (item.selected) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
        FillRect(dc, &r, background);
        // Grey is used for unselected rows alone; a selected row keeps the highlight colours in a
        // disabled list.
        if (!enabled)
            SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    }
    const int mode = SetBkMode(dc, TRANSPARENT);
    const auto* s = reinterpret_cast<LPCWSTR>(item.text.data());
    const int n = static_cast<int>(item.text.size());
    const int x = r.left + kTextIndent;
    if (style_of(h) & LBS_USETABSTOPS) {
        const int saved = SaveDC(dc);
        // TabbedTextOutW takes no clipping rectangle, unlike ExtTextOutW below, so the DC is
        // clipped to the row instead. Its last argument starts the tab stops at the text's own
        // left edge, and they scroll sideways with it.
        IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
        std::vector<int> tabs = tab_pixels(dc, l);
        TabbedTextOutW(dc, x, r.top, s, n, static_cast<int>(tabs.size()), tabs.data(), x);
        RestoreDC(dc, saved);
    } else {
        ExtTextOutW(dc, x, r.top, ETO_CLIPPED, &r, s, static_cast<UINT>(n), nullptr);
    }
    SetBkMode(dc, mode);
    SetTextColor(dc, text);
    SetBkColor(dc, back);
}

bool shows_focus(const List& l) {
    return l.focused && !(l.cues & UISF_HIDEFOCUS);
}

// Draws item i (or the empty list's focus, i = -1) with the parent's
// colours already on the DC.
void draw_item(HWND h, const List& l, HDC dc, int i, UINT action, HBRUSH background) {
    // An empty list still has one row, at its top, where the focus can be shown.
    const bool empty = count(l) == 0;
    RECT r =
        empty ? RECT{0, 0, client_of(h).right, std::max(l.item_height, 1)} : item_rect(h, l, i);
    if (owner_draw(style_of(h))) {
        draw_owner(h, l, dc, empty ? -1 : i, empty ? ODA_FOCUS : action, r);
        return;
    }
    if (!empty)
        draw_text_item(h, l, dc, i, r, background);
    // DrawFocusRect inverts pixels, so it comes after the row has been filled; drawn twice over
    // the same pixels it would vanish. An owner-drawn list has returned by now and learns of the
    // focus through its item state.
    if (shows_focus(l) && (empty || i == l.caret))
        DrawFocusRect(dc, &r);
}

// The items that lie in `clip`: only those are drawn.
std::pair<int, int> visible_range(HWND h, const List& l, const RECT& clip) {
    const DWORD style = style_of(h);
    if (count(l) == 0)
        return {0, -1};
    if (multicolumn(style)) {
        const int rows = rows_per_column(h, l), w = column_width(h, l);
        const int first_col = l.top / rows + std::max(0, clip.left) / w;
        // The right edge is exclusive: with columns of 50, a clip that ends at 100 touches columns
        // 0 and 1, and the 1 taken off keeps column 2 out.
        const int last_col = l.top / rows + std::max(0, clip.right - 1) / w;
        return {std::min(first_col * rows, count(l) - 1),
                std::min((last_col + 1) * rows - 1, count(l) - 1)};
    }
    const int first = item_at(h, l, POINT{0, std::max(0, clip.top)}).first;
    int last = first;
    RECT r = item_rect(h, l, first);
    // The rectangle is moved on row by row, so the heights above are not added up anew for each
    // item.
    while (last + 1 < count(l) && r.bottom < clip.bottom) {
        ++last;
        r.top = r.bottom;
        r.bottom += height_of(h, l, last);
    }
    return {first, last};
}

void paint(HWND h, List& l, HDC dc) {
    HBRUSH background = list_brush(h, dc);
    // Asking for the brush ran the parent's code, which may have destroyed the window.
    if (!lists().find(h))
        return;
    if (!background)
        background = GetSysColorBrush(COLOR_WINDOW);
    UseFont font(dc, l.font);
    RECT clip, c = client_of(h);
    if (GetClipBox(dc, &clip) == ERROR)
        clip = c;
    IntersectRect(&clip, &clip, &c);
    // The background first; then only the items in the clip.
    FillRect(dc, &clip, background);
    if (count(l) == 0) {
        if (l.focused)
            draw_item(h, l, dc, -1, ODA_FOCUS, background);
        return;
    }
    const auto [first, last] = visible_range(h, l, clip);
    // The window is looked up before each item, as an owner can destroy the list while it handles
    // WM_DRAWITEM.
    for (int i = first; i <= last && lists().find(h); ++i)
        draw_item(h, l, dc, i, ODA_DRAWENTIRE, background);
}

// Redraws item i at once (owner-draw lists see ODA_SELECT or ODA_FOCUS).
void refresh_item(HWND h, const List& l, int i, UINT action) {
    // An index past the end is let through for an empty list, whose caret is 0: that is how its
    // focus row gets redrawn. An index of -1, which select_single passes for no selection, stops
    // here.
    if (!l.redraw || !IsWindowVisible(h) || i < 0 || (i >= count(l) && count(l) > 0))
        return;
    RECT c = client_of(h), r = count(l) ? item_rect(h, l, i) : RECT{0, 0, c.right, l.item_height};
    RECT shown;
    // A row scrolled out of view needs no DC and sends the owner no message.
    if (!IntersectRect(&shown, &r, &c))
        return;
    HDC dc = GetDC(h);
    if (!dc)
        return;
    {
        HBRUSH background = list_brush(h, dc);
        if (!background)
            background = GetSysColorBrush(COLOR_WINDOW);
        // The inner block ends before ReleaseDC, so the old font is back in the DC by then.
        UseFont font(dc, l.font);
        if (lists().find(h))
            draw_item(h, l, dc, count(l) ? i : -1, action, background);
    }
    ReleaseDC(h, dc);
}

// --- Items -------------------------------------------------------------------------

// The position LBS_SORT gives a new item: after the equal ones.
int sorted_position(HWND h, const List& l, const Item& item) {
    const DWORD style = style_of(h);
    // A binary search that goes right on equality. Putting "b" into a, b, b, c tests index 2, then
    // index 3, and answers 3. In a list without strings each step is a message to the owner.
    int lo = 0, hi = count(l);
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const Item& other = *l.items[static_cast<std::size_t>(mid)];
        const int c = has_strings(style) ? compare_nocase(other.text, item.text)
                                         : compare_owner(h, other, mid, item.data);
        if (c <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

std::unique_ptr<Item> new_item(HWND h, LPARAM lp) {
    // Running out of memory gives null here and not an exception, and insert turns it into
    // LB_ERRSPACE.
    auto item = std::unique_ptr<Item>(new (std::nothrow) Item);
    if (!item)
        return nullptr;
    if (has_strings(style_of(h))) {
        if (lp)
            item->text = reinterpret_cast<const char16_t*>(lp);
    } else {
        // Without strings the message's lParam is the value itself and is not followed as a
        // pointer.
        item->data = static_cast<ULONG_PTR>(lp);
    }
    return item;
}

// Tells the parent and hands back the message's result, so a caller can return it as it is.
LRESULT out_of_space(HWND h) {
    notify(h, static_cast<WORD>(LBN_ERRSPACE));
    return LB_ERRSPACE;
}

// Finding the place and the height may both question the owner, so they come before the list is
// changed. Then the item goes in, and the indexes that point behind it are moved on.
LRESULT insert(HWND h, List& l, int at, LPARAM lp, bool sort) {
    auto item = new_item(h, lp);
    if (!item)
        return out_of_space(h);
    const DWORD style = style_of(h);
    if (sort && (style & LBS_SORT))
        at = sorted_position(h, l, *item);
    // The owner's comparisons may have destroyed the window.
    if (!lists().find(h))
        return LB_ERR;
    // Callers pass -1 to append.
    if (at < 0 || at > count(l))
        at = count(l);
    if (variable(style))
        item->height = measure(h, l, at, item->data);
    try {
        l.items.insert(l.items.begin() + at, std::move(item));
    } catch (const std::bad_alloc&) {
        return out_of_space(h);
    }
    // With item 2 selected, an insertion at 2 pushes that item to 3, and the index goes with it.
    if (l.selected >= at)
        ++l.selected;
    // The focus item moves with its item; in single selection it is the
    // selection's.
    if (multi(style) && l.caret >= at && count(l) > 1)
        ++l.caret;
    else if (!multi(style) && l.selected >= 0)
        l.caret = l.selected;
    // The count already includes the new item. In a list that was empty the anchor therefore stays
    // at 0, where a step would put it past the end.
    if (l.anchor >= at && count(l) > 1)
        ++l.anchor;
    update_scroll(h, l);
    RECT c = client_of(h), r = item_rect(h, l, at);
    if (l.redraw && r.top < c.bottom) {
        r.bottom = c.bottom;
        r.left = c.left;
        r.right = c.right;
        InvalidateRect(h, &r, TRUE);
    }
    return at;
}

LRESULT remove(HWND h, List& l, WPARAM wp) {
    if (!valid(l, wp))
        return LB_ERR;
    const int at = static_cast<int>(wp);
    // The item is moved out and its slot erased before the owner hears of it. The local pointer
    // keeps it alive for the message, and an owner that asks the list meanwhile gets the new
    // count.
    auto item = std::move(l.items[static_cast<std::size_t>(at)]);
    l.items.erase(l.items.begin() + at);
    // Deleting the selected item leaves no selection; it does not pass to a neighbour.
    if (l.selected == at)
        l.selected = -1;
    else if (l.selected > at)
        --l.selected;
    // If the caret's own item goes, the caret stays and so lands on the next one. When that was
    // the last item, say 4 of five, the count is now 4 as well and the caret steps back to 3.
    if (l.caret > at || (l.caret == at && l.caret == count(l)))
        l.caret = std::max(0, l.caret - 1);
    if (l.anchor > at || (l.anchor == at && l.anchor == count(l)))
        l.anchor = std::max(0, l.anchor - 1);
    delete_item(h, *item, at);
    if (!lists().find(h))
        return count(l);
    layout(h, l);
    repaint(h, l);
    return count(l);
}

void reset(HWND h, List& l) {
    std::vector<std::unique_ptr<Item>> gone;
    // The list is emptied and its indexes are reset first, then the deletions are reported from
    // the local copy. A message the owner sends back in between sees an empty list, not one half
    // cleared.
    gone.swap(l.items);
    l.selected = -1;
    l.caret = l.anchor = l.top = l.hpos = 0;
    for (std::size_t i = 0; i < gone.size(); ++i)
        delete_item(h, *gone[i], static_cast<int>(i));
    if (!lists().find(h))
        return;
    update_scroll(h, l);
    repaint(h, l);
}

// --- Selection -------------------------------------------------------------------

bool is_selected(const List& l, int i) {
    return l.items[static_cast<std::size_t>(i)]->selected;
}

// Sets item i's state; true when it changed.
bool mark(List& l, int i, bool on) {
    // Changes the flag and nothing on the screen. Callers collect the items that changed and
    // redraw them afterwards.
    Item& item = *l.items[static_cast<std::size_t>(i)];
    if (item.selected == on)
        return false;
    item.selected = on;
    return true;
}

// Runs after all the flags are set, since a redraw may send messages and an owner should see the
// finished selection. The window is checked before each row because any of them can end it.
void redraw_changed(HWND h, List& l, const std::vector<int>& changed) {
    for (int i : changed)
        if (lists().find(h))
            refresh_item(h, l, i, ODA_SELECT);
}

// The single selection moves to i (-1 for none); true when it changed.
bool select_single(HWND h, List& l, int i) {
    if (i == l.selected)
        return false;
    const int old = l.selected;
    // The old index is tested before use, as it is -1 when nothing was selected.
    if (old >= 0 && old < count(l))
        mark(l, old, false);
    l.selected = i;
    if (i >= 0)
        mark(l, i, true);
    // The parent is not told here. Setting the selection by message stays silent, and the handlers
    // for mouse and keys call changed_by_user themselves.
    redraw_changed(h, l, {old, i});
    return true;
}

// Multiple selections: items first..last (either order) to `on`, the rest
// to what `keep` says (all off when it is empty).
bool select_range(HWND h, List& l, int first, int last, bool on, const std::vector<char>* keep) {
    if (first > last)
        std::swap(first, last);
    std::vector<int> changed;
    // The whole list is worked out afresh on each call, so a shrinking drag gives items back. If
    // item 0 was kept, a drag over 2..3 selects 0, 2 and 3; drawn back to 2, item 3 returns to its
    // kept state, which is off. Items beyond the end of `keep` count as off.
    for (int i = 0; i < count(l); ++i) {
        const bool want = (i >= first && i <= last)
                              ? on
                              : (keep && static_cast<std::size_t>(i) < keep->size() && (*keep)[i]);
        if (mark(l, i, want))
            changed.push_back(i);
    }
    redraw_changed(h, l, changed);
    return !changed.empty();
}

void move_caret(HWND h, List& l, int i) {
    if (i == l.caret || i < 0 || i >= count(l)) {
        // An index outside the list is just pulled into it, without drawing; an empty list gives
        // 0.
        l.caret = std::clamp(i, 0, std::max(count(l) - 1, 0));
        return;
    }
    const int old = l.caret;
    // Set before drawing, so the old row is drawn without the focus and the new one with it.
    l.caret = i;
    if (l.focused) {
        refresh_item(h, l, old, ODA_FOCUS);
        if (lists().find(h))
            refresh_item(h, l, i, ODA_FOCUS);
    }
}

std::vector<char> selection_of(const List& l) {
    std::vector<char> out(l.items.size());
    for (std::size_t i = 0; i < l.items.size(); ++i)
        out[i] = l.items[i]->selected;
    return out;
}

LRESULT set_cur_sel(HWND h, List& l, WPARAM wp) {
    if (multi(style_of(h)))
        return LB_ERR;
    const int i = static_cast<int>(wp);
    // An index of -1 is the way to clear the selection, and it returns LB_ERR although it has
    // worked. Other indexes outside the list are handled alike.
    if (i < 0 || i >= count(l)) {
        select_single(h, l, -1);
        return LB_ERR;
    }
    select_single(h, l, i);
    move_caret(h, l, i);
    show_item(h, l, i);
    return i;
}

LRESULT set_sel(HWND h, List& l, WPARAM on, LPARAM index) {
    if (!multi(style_of(h)))
        return LB_ERR;
    // An index of -1 stands for all the items. Each is marked first, and the changed ones are
    // redrawn together.
    if (static_cast<int>(index) == -1) {
        std::vector<int> changed;
        for (int i = 0; i < count(l); ++i)
            if (mark(l, i, on != 0))
                changed.push_back(i);
        redraw_changed(h, l, changed);
        return 0;
    }
    if (!valid(l, static_cast<WPARAM>(index)))
        return LB_ERR;
    const int i = static_cast<int>(index);
    if (mark(l, i, on != 0))
        refresh_item(h, l, i, ODA_SELECT);
    return 0;
}

LRESULT sel_range(HWND h, List& l, bool on, int first, int last) {
    if (!multi(style_of(h)) || count(l) == 0)
        return LB_ERR;
    if (first > last)
        std::swap(first, last);
    // The ends are cut to the list. If both lie past the last item, the loop does not run and the
    // call still succeeds.
    first = std::max(first, 0);
    last = std::min(last, count(l) - 1);
    std::vector<int> changed;
    for (int i = first; i <= last; ++i)
        if (mark(l, i, on))
            changed.push_back(i);
    redraw_changed(h, l, changed);
    return 0;
}

// --- Finding -------------------------------------------------------------------------

// The first item after `start` (from the beginning for -1), wrapping round,
// that matches `key`: by prefix, or whole; owner data by equality, or by
// the owner's comparison in a sorted list.
int find(HWND h, const List& l, WPARAM start, LPARAM key, bool exact) {
    const int n = count(l);
    if (n == 0)
        return LB_ERR;
    const DWORD style = style_of(h);
    int from = static_cast<int>(start);
    // An unusable start is taken as -1, so the search begins at item 0.
    if (from < -1 || from >= n)
        from = -1;
    const std::u16string_view text =
        has_strings(style) && key ? std::u16string_view(reinterpret_cast<const char16_t*>(key))
                                  : std::u16string_view();
    for (int k = 1; k <= n; ++k) {
        // With five items and a start of 3 the order is 4, 0, 1, 2, 3: the start item itself comes
        // last, so repeated searches walk through all the matches. From -1 the first index is (-1
        // + 1) % 5 = 0.
        const int i = (from + k) % n;
        const Item& item = *l.items[static_cast<std::size_t>(i)];
        bool match;
        if (has_strings(style))
            match = exact ? compare_nocase(item.text, text) == 0 : starts_nocase(item.text, text);
        else if (style & LBS_SORT)
            match = compare_owner(h, item, i, static_cast<ULONG_PTR>(key)) == 0;
        else
            match = item.data == static_cast<ULONG_PTR>(key);
        if (match)
            return i;
    }
    return LB_ERR;
}

LRESULT select_string(HWND h, List& l, WPARAM start, LPARAM key) {
    const int i = find(h, l, start, key, false);
    if (i < 0)
        return LB_ERR;
    if (multi(style_of(h))) {
        // In a multiple selection the match is added to what is already selected; in single
        // selection set_cur_sel replaces it.
        if (mark(l, i, true))
            refresh_item(h, l, i, ODA_SELECT);
        move_caret(h, l, i);
        show_item(h, l, i);
        return i;
    }
    return set_cur_sel(h, l, static_cast<WPARAM>(i));
}

// --- Mouse -----------------------------------------------------------------------

bool key_down_now(int vk) {
    // The high bit marks a key held down, which makes the value negative.
    return GetKeyState(vk) < 0;
}

// The user moved the selection: the parent hears LBN_SELCHANGE.
void changed_by_user(HWND h) {
    notify(h, LBN_SELCHANGE);
}

// Puts the drag's selection on item i.
bool track_to(HWND h, List& l, int i, bool ctrl) {
    // Serves mouse moves and timer ticks alike, using the anchor, the state and the kept flags
    // that button_down stored. The result says whether the parent has to be told.
    bool changed = false;
    switch (mode_of(style_of(h))) {
    case Mode::None:
        break;
    case Mode::Single:
        changed = select_single(h, l, i);
        break;
    case Mode::Multiple:
        // Items the drag reaches take the state chosen at the press, so crossing one a second time
        // does not flip it back.
        changed = mark(l, i, l.track_on);
        if (changed)
            refresh_item(h, l, i, ODA_SELECT);
        break;
    case Mode::Extended:
        changed = select_range(h, l, l.anchor, i, l.track_on, ctrl ? &l.kept : nullptr);
        break;
    }
    if (lists().find(h))
        move_caret(h, l, i);
    return changed;
}

void end_track(HWND h, List& l) {
    if (!l.tracking)
        return;
    // Cleared before the capture is released. ReleaseCapture sends WM_CAPTURECHANGED, whose
    // handler would otherwise end the drag a second time.
    l.tracking = false;
    KillTimer(h, kScrollTimer);
    if (GetCapture() == h)
        ReleaseCapture();
}

// A combo box's open list holds the mouse: the selection follows it, a
// release on an item after the button went down chooses it, and a press
// outside ends the list without a choice.
void combo_mouse(HWND h, List& l, UINT msg, WPARAM wp, LPARAM lp) {
    const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    RECT c = client_of(h);
    const bool inside = PtInRect(&c, p);
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!inside) {
            combo_list_ended(parent_of(h), false);
            return;
        }
        l.tracking = true;
        break;
    case WM_MOUSEMOVE:
        // The press may have been made outside this list, for example on the combo box. A move
        // with the button held joins that drag.
        if (wp & MK_LBUTTON)
            l.tracking = true;
        break;
    case WM_LBUTTONUP:
        // A release counts as a choice if a press or a drag reached the list before it; otherwise
        // the list stays open.
        if (l.tracking && inside) {
            l.tracking = false;
            combo_list_ended(parent_of(h), true);
            return;
        }
        l.tracking = false;
        return;
    default:
        return;
    }
    if (inside && count(l)) {
        const int i = item_at(h, l, p).first;
        // The selection follows the pointer without a message to the combo box, which hears of the
        // result from combo_list_ended.
        select_single(h, l, i);
        if (lists().find(h))
            move_caret(h, l, i);
    }
}

LRESULT button_down(HWND h, List& l, UINT msg, WPARAM wp, LPARAM lp) {
    const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    const DWORD style = style_of(h);
    if (dropping(style)) {
        combo_mouse(h, l, msg, wp, lp);
        return 0;
    }
    if (in_combo(style)) {
        SetFocus(parent_of(h)); // a simple box's list leaves the focus in its field
        if (!lists().find(h))
            return 0;
    } else if (GetFocus() != h) {
        // Changing the focus runs handlers of other windows, so the list is looked up again.
        SetFocus(h);
        if (!lists().find(h))
            return 0;
    }
    if (count(l) == 0)
        return 0;
    const auto [i, outside] = item_at(h, l, p);
    const bool shift = wp & MK_SHIFT, ctrl = wp & MK_CONTROL;
    bool changed = false;
    switch (mode_of(style)) {
    case Mode::None:
        move_caret(h, l, i);
        break;
    case Mode::Single:
        changed = select_single(h, l, i);
        move_caret(h, l, i);
        break;
    case Mode::Multiple:
        // The first item is toggled and its new state is kept for the drag: pressing on a selected
        // item clears what the pointer reaches after it.
        l.track_on = !is_selected(l, i);
        changed = mark(l, i, l.track_on);
        if (changed)
            refresh_item(h, l, i, ODA_SELECT);
        move_caret(h, l, i);
        break;
    case Mode::Extended:
        // Copied before the press changes anything. Without Ctrl it is empty, and select_range
        // then clears what lies outside the range.
        l.kept = ctrl ? selection_of(l) : std::vector<char>();
        // Shift leaves the anchor and stretches the range from it. With Ctrl as well, the range
        // takes the anchor's present state; a plain press moves the anchor to the item and starts
        // a new range there.
        if (shift) {
            l.track_on = ctrl ? is_selected(l, l.anchor) : true;
        } else {
            l.anchor = i;
            l.track_on = ctrl ? !is_selected(l, i) : true;
        }
        changed = select_range(h, l, l.anchor, i, l.track_on, ctrl ? &l.kept : nullptr);
        move_caret(h, l, i);
        break;
    }
    if (!lists().find(h))
        return 0;
    // Drag, capture and timer are set up before the parent is told. Should it destroy the list in
    // answer, WM_DESTROY finds the drag open and undoes all three.
    l.tracking = true;
    l.track_changed = false;
    SetCapture(h);
    SetTimer(h, kScrollTimer, kScrollEveryMs, nullptr);
    if (changed)
        changed_by_user(h);
    // Sent after the selection change, so the parent already knows the item. A double click past
    // the last item selects it but is not reported as one.
    if (msg == WM_LBUTTONDBLCLK && lists().find(h) && !outside)
        notify(h, LBN_DBLCLK);
    return 0;
}

void mouse_move(HWND h, List& l, WPARAM wp, LPARAM lp) {
    const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    const DWORD style = style_of(h);
    if (dropping(style)) {
        combo_mouse(h, l, WM_MOUSEMOVE, wp, lp);
        return;
    }
    if (!l.tracking)
        return;
    if (count(l) == 0)
        return;
    RECT c = client_of(h);
    if (!multicolumn(style) && (p.y < c.top || p.y >= c.bottom))
        return; // the scroll timer moves the selection past the edges
    if (multicolumn(style) && (p.x < c.left || p.x >= c.right))
        return;
    const int i = item_at(h, l, p).first;
    // In single selection this skips the many moves inside one item. In the other modes `selected`
    // is -1, so track_to runs and finds nothing to change.
    if (i == l.caret && l.selected == i)
        return;
    if (track_to(h, l, i, wp & MK_CONTROL) && lists().find(h))
        changed_by_user(h);
}

// While the button is held beyond an edge, the list scrolls one item (or
// column) a tick and the selection follows.
void scroll_tick(HWND h, List& l) {
    if (!l.tracking || count(l) == 0)
        return;
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(h, &p);
    RECT c = client_of(h);
    const DWORD style = style_of(h);
    int i;
    if (multicolumn(style)) {
        const int rows = rows_per_column(h, l);
        if (p.x < c.left)
            i = std::max(0,
                         l.top - rows + std::clamp(p.y / std::max(l.item_height, 1), 0, rows - 1));
        else if (p.x >= c.right)
            i = std::min(count(l) - 1, item_at(h, l, POINT{c.right - 1, p.y}).first + rows);
        else
            return;
    } else if (p.y < c.top) {
        // The item just above the view; at the top of the list it stays 0.
        i = std::max(0, l.top - 1);
    } else if (p.y >= c.bottom) {
        const int last = item_at(h, l, POINT{0, c.bottom - 1}).first;
        i = std::min(count(l) - 1, last + 1);
    } else {
        return;
    }
    // Scrolled first, so that the item lies in the client area when track_to redraws it.
    show_item(h, l, i);
    if (track_to(h, l, i, key_down_now(VK_CONTROL)) && lists().find(h))
        changed_by_user(h);
}

LRESULT button_up(HWND h, List& l, LPARAM lp) {
    if (dropping(style_of(h))) {
        combo_mouse(h, l, WM_LBUTTONUP, 0, lp);
        return 0;
    }
    // The selection was made by the press and the moves, so the release just ends the drag.
    end_track(h, l);
    return 0;
}

void wheel(HWND h, List& l, WPARAM wp) {
    // Used as it stands if the system setting cannot be read.
    UINT lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    const int notches = GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA;
    if (notches == 0)
        return;
    if (multicolumn(style_of(h))) {
        // A multicolumn list moves one column a notch, whatever the setting for lines.
        set_top(h, l, l.top - notches * rows_per_column(h, l));
        return;
    }
    const int step = lines == WHEEL_PAGESCROLL ? page_rows(h, l) : static_cast<int>(lines);
    // Turning the wheel towards the user gives a negative delta: two such notches at 3 lines move
    // the top by +6. A step is held to a page so that no item is skipped unseen.
    set_top(h, l, l.top - notches * std::max(1, std::min(step, page_rows(h, l))));
}

// --- Keyboard ------------------------------------------------------------------------

// Moves to item i as a key does in each selection mode.
void go_to(HWND h, List& l, int i, bool shift, bool ctrl) {
    if (count(l) == 0)
        return;
    // key_target may answer a place before the first item or after the last; the move then ends at
    // the edge.
    i = std::clamp(i, 0, count(l) - 1);
    bool changed = false;
    switch (mode_of(style_of(h))) {
    case Mode::None:
    case Mode::Multiple:
        move_caret(h, l, i);
        break;
    case Mode::Single:
        changed = select_single(h, l, i);
        move_caret(h, l, i);
        break;
    case Mode::Extended:
        // Shift selects from the anchor, which stays, to the target. Without Shift or Ctrl the
        // target becomes both anchor and selection. With Ctrl alone the caret moves and the
        // selection stays, so that Ctrl+space can pick single items.
        if (shift) {
            changed = select_range(h, l, l.anchor, i, true, nullptr);
        } else if (!ctrl) {
            l.anchor = i;
            changed = select_range(h, l, i, i, true, nullptr);
        }
        move_caret(h, l, i);
        break;
    }
    if (!lists().find(h))
        return;
    show_item(h, l, i);
    if (changed)
        changed_by_user(h);
}

// Toggles the caret item (space in multiple selection, Ctrl+space in
// extended).
void toggle(HWND h, List& l) {
    if (count(l) == 0)
        return;
    const int i = l.caret;
    mark(l, i, !is_selected(l, i));
    // A later Shift selection starts from the item toggled last.
    l.anchor = i;
    refresh_item(h, l, i, ODA_SELECT);
    if (lists().find(h))
        changed_by_user(h);
}

// Answers where a key leads without holding it to the list's bounds; go_to does that. An unknown
// key gives -1.
int key_target(HWND h, List& l, UINT vk, int caret) {
    const DWORD style = style_of(h);
    const int rows = multicolumn(style) ? rows_per_column(h, l) : 1;
    // A single column turns by one item less than a page, so an item of the old view stays
    // visible: 10 rows move the caret by 9. A multicolumn list turns by the full page.
    const int page = std::max(1, page_rows(h, l) - (multicolumn(style) ? 0 : 1));
    switch (vk) {
    case VK_UP:
        return caret - 1;
    case VK_DOWN:
        return caret + 1;
    case VK_LEFT:
        return caret - rows;
    case VK_RIGHT:
        return caret + rows;
    case VK_PRIOR:
        return caret - page;
    case VK_NEXT:
        return caret + page;
    case VK_HOME:
        return 0;
    case VK_END:
        return count(l) - 1;
    default:
        return -1;
    }
}

LRESULT key_down(HWND h, List& l, WPARAM wp) {
    const UINT vk = static_cast<UINT>(wp);
    const DWORD style = style_of(h);
    int caret = l.caret;
    if (style & LBS_WANTKEYBOARDINPUT) {
        HWND parent = parent_of(h);
        const LRESULT r = parent ? SendMessageW(parent, WM_VKEYTOITEM, MAKEWPARAM(vk, l.caret),
                                                reinterpret_cast<LPARAM>(h))
                                 : -1;
        // The parent may have destroyed the list, or answered -2 to say it has dealt with the key
        // itself. An item's index makes the key start from that item, and -1 leaves the usual
        // handling.
        if (!lists().find(h) || r == -2)
            return 0;
        if (r >= 0 && r < count(l))
            caret = static_cast<int>(r);
    }
    const bool shift = key_down_now(VK_SHIFT), ctrl = key_down_now(VK_CONTROL);
    if (vk == VK_SPACE) {
        const Mode m = mode_of(style);
        // In multiple selection space toggles the caret's item; in extended selection it needs
        // Ctrl, while Shift selects from the anchor to the caret. In the other modes the key does
        // nothing here.
        if (m == Mode::Multiple || (m == Mode::Extended && ctrl))
            toggle(h, l);
        else if (m == Mode::Extended && shift)
            go_to(h, l, caret, true, false);
        return 0;
    }
    if (count(l) == 0)
        return 0;
    // With nothing selected, an arrow selects the caret's own item first.
    const bool arrow = vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT;
    if (arrow && mode_of(style) == Mode::Single && l.selected < 0) {
        go_to(h, l, caret, shift, ctrl);
        return 0;
    }
    const int target = key_target(h, l, vk, caret);
    // -1 has two meanings. From item 0, VK_UP leads there and go_to turns it into 0; from a key
    // not in this list it means no movement, and the key is dropped.
    if (target == -1 && vk != VK_UP && vk != VK_LEFT && vk != VK_PRIOR)
        return 0;
    go_to(h, l, target, shift, ctrl);
    return 0;
}

LRESULT char_typed(HWND h, List& l, WPARAM wp) {
    const char16_t ch = static_cast<char16_t>(wp);
    const DWORD style = style_of(h);
    if (!has_strings(style)) {
        // Without texts there is no prefix to look for. The parent may name the item for a
        // character if the list asks it to, and any answer that is no index is ignored.
        if (!(style & LBS_WANTKEYBOARDINPUT))
            return 0;
        HWND parent = parent_of(h);
        const LRESULT r = parent ? SendMessageW(parent, WM_CHARTOITEM, MAKEWPARAM(ch, l.caret),
                                                reinterpret_cast<LPARAM>(h))
                                 : -1;
        if (lists().find(h) && r >= 0 && r < count(l))
            go_to(h, l, static_cast<int>(r), false, false);
        return 0;
    }
    // Control characters such as Enter, Tab and Backspace are no part of a prefix.
    if (ch < u' ' || count(l) == 0)
        return 0;
    if (ch == u' ' && multi(style))
        return 0; // the space key toggles
    const DWORD now = GetTickCount();
    // The subtraction is unsigned, so it stays right when the tick counter wraps round to 0.
    if (l.typed.empty() || now - l.typed_at > kTypeAheadMs)
        l.typed.clear();
    l.typed.push_back(ch);
    l.typed_at = now;
    // A first letter moves past the current item; a longer prefix may stay
    // on it. With nothing selected the search starts at the top.
    const bool none = mode_of(style) == Mode::Single && l.selected < 0;
    // find begins one past its start. With the caret on 4, a first letter passes 4 and tests item
    // 5 first, while a second letter passes 3 and tests item 4 again, so the match may stay where
    // it is.
    const int start = none ? -1 : (l.typed.size() == 1 ? l.caret : l.caret - 1);
    const int i =
        find(h, l, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(l.typed.c_str()), false);
    if (i >= 0)
        go_to(h, l, i, false, false);
    return 0;
}

// --- Scroll messages ----------------------------------------------------------------

void on_scroll(HWND h, List& l, int bar, WPARAM wp) {
    const DWORD style = style_of(h);
    const int code = LOWORD(wp);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    // The thumb's position is taken from here, as wParam has just 16 bits for it and a long list
    // needs more.
    GetScrollInfo(h, bar, &si);
    if (bar == SB_HORZ && !multicolumn(style)) {
        RECT c = client_of(h);
        // One arrow click moves a tenth of the visible width, and at least a pixel.
        const int width = c.right - c.left, line = std::max(1, width / 10);
        int pos = l.hpos;
        switch (code) {
        case SB_LINELEFT:
            pos -= line;
            break;
        case SB_LINERIGHT:
            pos += line;
            break;
        case SB_PAGELEFT:
            pos -= width;
            break;
        case SB_PAGERIGHT:
            pos += width;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            pos = si.nTrackPos;
            break;
        case SB_LEFT:
            pos = 0;
            break;
        case SB_RIGHT:
            // Further than the list can go; set_hpos cuts it to the right edge.
            pos = l.extent;
            break;
        default:
            return;
        }
        set_hpos(h, l, pos);
        return;
    }
    // A multicolumn list moves by whole columns, and a step is then the number of items in one.
    const int step = multicolumn(style) ? rows_per_column(h, l) : 1;
    const int page = multicolumn(style) ? page_rows(h, l) : std::max(1, page_rows(h, l) - 1);
    int top = l.top;
    switch (code) {
    case SB_LINEUP:
        top -= step;
        break;
    case SB_LINEDOWN:
        top += step;
        break;
    case SB_PAGEUP:
        top -= page;
        break;
    case SB_PAGEDOWN:
        top += page;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        // The bar counts columns in a multicolumn list: position 2 with 10 rows is item 20.
        top = si.nTrackPos * step;
        break;
    case SB_TOP:
        top = 0;
        break;
    case SB_BOTTOM:
        // Past the end on purpose, as set_top brings it back to the last full page.
        top = count(l);
        break;
    default:
        return;
    }
    set_top(h, l, top);
}

// --- Text out --------------------------------------------------------------------

LRESULT get_text(HWND h, const List& l, WPARAM wp, LPARAM lp) {
    if (!valid(l, wp))
        return LB_ERR;
    const Item& item = *l.items[wp];
    if (!has_strings(style_of(h))) {
        // The value itself is copied out, and its size is the length returned. As with text, a
        // null buffer asks for the length alone.
        if (lp)
            std::memcpy(reinterpret_cast<void*>(lp), &item.data, sizeof item.data);
        return sizeof item.data;
    }
    if (lp) {
        // Copies the terminator too, so the caller's buffer must hold one unit more than the
        // length LB_GETTEXTLEN reports.
        std::memcpy(reinterpret_cast<char16_t*>(lp), item.text.c_str(),
                    (item.text.size() + 1) * sizeof(char16_t));
    }
    return static_cast<LRESULT>(item.text.size());
}

LRESULT get_text_len(HWND h, const List& l, WPARAM wp) {
    if (!valid(l, wp))
        return LB_ERR;
    if (!has_strings(style_of(h)))
        return sizeof(ULONG_PTR);
    return static_cast<LRESULT>(l.items[wp]->text.size());
}

LRESULT dir(HWND h, List& l, WPARAM flags, LPARAM file_pattern) {
    if (!file_pattern)
        return LB_ERR;
    LRESULT last = LB_ERR;
    bool full = false;
    const bool read =
        list_directory(reinterpret_cast<const char16_t*>(file_pattern), static_cast<UINT>(flags),
                       [&](const std::u16string& name) {
                           // The listing goes on calling after a failure, so later names are
                           // passed over once memory has run out or the window has gone.
                           if (full || !lists().find(h))
                               return;
                           const LRESULT r =
                               insert(h, l, -1, reinterpret_cast<LPARAM>(name.c_str()), true);
                           if (r == LB_ERRSPACE)
                               full = true;
                           else if (r >= 0)
                               last = r;
                       });
    if (full)
        return LB_ERRSPACE;
    return read ? last : LB_ERR;
}

// --- Setting up --------------------------------------------------------------------

void on_create(HWND h, List& l) {
    const DWORD style = style_of(h);
    l.redraw = !(style & LBS_NOREDRAW);
    // Comes before the owner is asked, since measure offers this height as the default.
    l.item_height = font_height(h, l.font);
    if (style & LBS_OWNERDRAWFIXED)
        l.item_height = measure(h, l, 0, 0);
    layout(h, l);
}

void set_font(HWND h, List& l, WPARAM wp, LPARAM lp) {
    l.font = reinterpret_cast<HFONT>(wp);
    // In an owner-drawn list the owner has settled the row height, and a new font does not change
    // it.
    if (!owner_draw(style_of(h)))
        l.item_height = font_height(h, l.font);
    layout(h, l);
    if (LOWORD(lp))
        repaint(h, l);
}

LRESULT set_item_height(HWND h, List& l, WPARAM wp, LPARAM lp) {
    const int height = static_cast<int>(LOWORD(lp));
    if (height <= 0 || height > kMaxItemHeight)
        return LB_ERR;
    // With variable heights wParam names the item to change; otherwise it is ignored and the
    // height holds for all the rows.
    if (variable(style_of(h))) {
        if (!valid(l, wp))
            return LB_ERR;
        l.items[wp]->height = height;
    } else {
        l.item_height = height;
    }
    layout(h, l);
    repaint(h, l);
    return 0;
}

LRESULT set_tabs(HWND h, List& l, WPARAM n, LPARAM lp) {
    if (!(style_of(h) & LBS_USETABSTOPS)) {
        SetLastError(ERROR_LB_WITHOUT_TABSTOPS);
        return FALSE;
    }
    // Passing no stops leaves this empty, and tab_pixels then goes back to the default spacing.
    l.tabs.clear();
    const auto* stops = reinterpret_cast<const int*>(lp);
    if (n == 1 && stops) {
        // One stop: every so many units.
        for (int x = stops[0]; x > 0 && x < 32768 && l.tabs.size() < 64; x += stops[0])
            l.tabs.push_back(x);
    } else if (stops) {
        l.tabs.assign(stops, stops + std::min<WPARAM>(n, 1024));
    }
    repaint(h, l);
    return TRUE;
}

LRESULT set_count(HWND h, List& l, WPARAM n) {
    const DWORD style = style_of(h);
    if (!(style & LBS_NODATA) || has_strings(style))
        return LB_ERR;
    try {
        // The cap keeps the count inside an int, the type used for indexes throughout.
        l.items.resize(std::min<WPARAM>(n, 1u << 30));
        // resize adds null pointers, and the rest of the code follows the pointers without a test,
        // so the new places are filled at once.
        for (auto& item : l.items)
            if (!item)
                item = std::make_unique<Item>();
    } catch (const std::bad_alloc&) {
        return out_of_space(h);
    }
    l.selected = std::min(l.selected, count(l) - 1);
    l.caret = std::clamp(l.caret, 0, std::max(count(l) - 1, 0));
    layout(h, l);
    repaint(h, l);
    return 0;
}

LRESULT item_from_point(HWND h, const List& l, LPARAM lp) {
    const auto [i, outside] = item_at(h, l, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    // The low word holds the nearest item and the high word tells whether the point lay outside.
    return MAKELONG(static_cast<WORD>(i), outside ? 1 : 0);
}

LRESULT list_message(HWND h, List& l, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case LB_ADDSTRING:
        return insert(h, l, -1, lp, true);
    case LB_ADDFILE:
        return insert(h, l, -1, lp, true);
    case LB_INSERTSTRING:
        // insert would append for an index out of range, so a wrong one is refused here. The count
        // itself is allowed and means the end, as does -1.
        if (static_cast<int>(wp) != -1 &&
            (static_cast<int>(wp) < 0 || static_cast<int>(wp) > count(l)))
            return LB_ERR;
        return insert(h, l, static_cast<int>(wp), lp, false);
    case LB_DELETESTRING:
        return remove(h, l, wp);
    case LB_RESETCONTENT:
        reset(h, l);
        return 0;
    case LB_GETCOUNT:
        return count(l);
    case LB_GETTEXT:
        return get_text(h, l, wp, lp);
    case LB_GETTEXTLEN:
        return get_text_len(h, l, wp);
    case LB_SETCURSEL:
        return set_cur_sel(h, l, wp);
    case LB_GETCURSEL:
        // With several items selected there is no single one to name, so the caret's item is the
        // answer.
        if (multi(style_of(h)))
            return count(l) ? l.caret : LB_ERR;
        return l.selected;
    case LB_SETSEL:
        return set_sel(h, l, wp, lp);
    case LB_GETSEL:
        return valid(l, wp) ? (is_selected(l, static_cast<int>(wp)) ? 1 : 0) : LB_ERR;
    case LB_GETSELCOUNT: {
        if (!multi(style_of(h)))
            return LB_ERR;
        int n = 0;
        for (const auto& item : l.items)
            n += item->selected;
        return n;
    }
    case LB_GETSELITEMS: {
        if (!multi(style_of(h)))
            return LB_ERR;
        auto* out = reinterpret_cast<int*>(lp);
        int n = 0;
        // wParam is the number of places in the caller's array, and the copying stops there. The
        // result is how many were written.
        for (int i = 0; i < count(l) && n < static_cast<int>(wp) && out; ++i)
            if (is_selected(l, i))
                out[n++] = i;
        return n;
    }
    case LB_SELITEMRANGE:
        // Both ends share one parameter and have 16 bits each; the EX message below carries them
        // as full numbers.
        return sel_range(h, l, wp != 0, LOWORD(lp), HIWORD(lp));
    case LB_SELITEMRANGEEX: {
        const int first = static_cast<int>(wp), last = static_cast<int>(lp);
        // Backwards, the range is taken off.
        return first <= last ? sel_range(h, l, true, first, last)
                             : sel_range(h, l, false, last, first);
    }
    case LB_SETANCHORINDEX:
        if (!valid(l, wp))
            return LB_ERR;
        l.anchor = static_cast<int>(wp);
        return 0;
    case LB_GETANCHORINDEX:
        return count(l) ? l.anchor : LB_ERR;
    case LB_SETCARETINDEX:
        if (!valid(l, wp))
            return LB_ERR;
        move_caret(h, l, static_cast<int>(wp));
        show_item(h, l, static_cast<int>(wp), LOWORD(lp) != 0);
        return 0;
    case LB_GETCARETINDEX:
        return count(l) ? l.caret : 0;
    case LB_FINDSTRING:
        return find(h, l, wp, lp, false);
    case LB_FINDSTRINGEXACT:
        return find(h, l, wp, lp, true);
    case LB_SELECTSTRING:
        return select_string(h, l, wp, lp);
    case LB_GETITEMDATA:
        return valid(l, wp) ? static_cast<LRESULT>(l.items[wp]->data) : LB_ERR;
    case LB_SETITEMDATA:
        if (!valid(l, wp))
            return LB_ERR;
        l.items[wp]->data = static_cast<ULONG_PTR>(lp);
        return 0;
    case LB_GETITEMHEIGHT:
        if (variable(style_of(h)))
            return valid(l, wp) ? l.items[wp]->height : LB_ERR;
        return l.item_height;
    case LB_SETITEMHEIGHT:
        return set_item_height(h, l, wp, lp);
    case LB_GETITEMRECT: {
        auto* out = reinterpret_cast<RECT*>(lp);
        // An empty list still answers for index 0, with the row where its focus is drawn.
        if (!out || !(valid(l, wp) || (wp == 0 && count(l) == 0)))
            return LB_ERR;
        *out = item_rect(h, l, static_cast<int>(wp));
        return 1;
    }
    case LB_ITEMFROMPOINT:
        return item_from_point(h, l, lp);
    case LB_SETTOPINDEX:
        if (!valid(l, wp) && !(wp == 0 && count(l) == 0))
            return LB_ERR;
        set_top(h, l, static_cast<int>(wp));
        return 0;
    case LB_GETTOPINDEX:
        return l.top;
    case LB_SETHORIZONTALEXTENT:
        l.extent = std::max(0, static_cast<int>(wp));
        // Set again to itself, so that a smaller extent pulls the position back. If it does not
        // move, set_hpos returns early, which is why the bar's new range is set separately below.
        set_hpos(h, l, l.hpos);
        update_scroll(h, l);
        return 0;
    case LB_GETHORIZONTALEXTENT:
        return l.extent;
    case LB_SETCOLUMNWIDTH:
        l.column_width = std::max(0, static_cast<int>(wp));
        layout(h, l);
        repaint(h, l);
        return 0;
    case LB_SETTABSTOPS:
        return set_tabs(h, l, wp, lp);
    case LB_INITSTORAGE:
        try {
            // Reserves room for the pointers and adds no items; the cap bounds what one message
            // can ask for.
            l.items.reserve(l.items.size() + std::min<WPARAM>(wp, 1u << 24));
        } catch (const std::bad_alloc&) {
            return out_of_space(h);
        }
        return static_cast<LRESULT>(l.items.capacity());
    case LB_SETCOUNT:
        return set_count(h, l, wp);
    case LB_DIR:
        return dir(h, l, wp, lp);
    case LB_SETLOCALE: {
        const LCID old = l.locale;
        l.locale = static_cast<LCID>(wp);
        return old;
    }
    case LB_GETLOCALE:
        return l.locale ? l.locale : kDefaultLocale;
    case LB_GETLISTBOXINFO:
        return multicolumn(style_of(h)) ? rows_per_column(h, l) : page_rows(h, l);
    default:
        return DefWindowProcW(h, msg, wp, lp);
    }
}

LRESULT CALLBACK listbox_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        // From here until WM_NCDESTROY the window has a record. Messages outside that span find
        // none and go to DefWindowProcW.
        lists().make(h);
        return DefWindowProcW(h, msg, wp, lp);
    }
    // This shared pointer keeps the state alive until the call returns. A nested message may
    // destroy the window and drop the map's entry, and `l` can still be read and written on the
    // way out.
    auto rec = lists().find(h);
    if (!rec)
        return DefWindowProcW(h, msg, wp, lp);
    List& l = *rec;
    switch (msg) {
    case WM_CREATE:
        if (auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp)) {
            // Taken from the creation data, before a bar that is not needed gets hidden and its
            // style bit is lost.
            l.bars = cs->style & (WS_VSCROLL | WS_HSCROLL);
            if (in_combo(cs->style))
                l.combo = static_cast<HWND>(cs->lpCreateParams);
        }
        on_create(h, l);
        return 0;
    case WM_DESTROY:
        // The capture and the timer go first, then the owner hears of each item's deletion while
        // the record can still be found. The record is dropped later, at WM_NCDESTROY.
        end_track(h, l);
        reset(h, l);
        return 0;
    case WM_NCDESTROY:
        lists().drop(h);
        return DefWindowProcW(h, msg, wp, lp);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_MOUSEACTIVATE:
        // A combo box's list is clicked without taking the focus from it.
        if (dropping(style_of(h)))
            return MA_NOACTIVATE;
        return DefWindowProcW(h, msg, wp, lp);
    case WM_ERASEBKGND:
        return 1; // the paint covers the client area
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return paint_message(h, msg, wp, [&](HDC dc) { paint(h, l, dc); });
    case WM_SIZE:
        layout(h, l);
        repaint(h, l);
        return 0;
    case WM_SETREDRAW:
        l.redraw = wp != 0;
        if (l.redraw) {
            // Bars, height and top were left alone while drawing was off, so many insertions cost
            // one layout, made here.
            layout(h, l);
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    case WM_SETFONT:
        set_font(h, l, wp, lp);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(l.font);
    case WM_ENABLE:
        repaint(h, l);
        return 0;
    case WM_SETFOCUS:
        // Set before the row is drawn, because item_state and shows_focus read it; losing the
        // focus works the same way round.
        l.focused = true;
        refresh_item(h, l, l.caret, ODA_FOCUS);
        if (lists().find(h))
            notify(h, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        l.focused = false;
        // A drag cannot go on without the focus, and its timer would keep scrolling the list.
        end_track(h, l);
        refresh_item(h, l, l.caret, ODA_FOCUS);
        if (lists().find(h))
            notify(h, LBN_KILLFOCUS);
        return 0;
    case WM_UPDATEUISTATE: {
        const UINT before = l.cues;
        update_ui_state(l.cues, wp);
        if (l.cues != before)
            repaint(h, l);
        // Passed on as well, so that the system's own record of the cues for this window changes
        // too.
        return DefWindowProcW(h, msg, wp, lp);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return button_down(h, l, msg, wp, lp);
    case WM_MOUSEMOVE:
        mouse_move(h, l, wp, lp);
        return 0;
    case WM_LBUTTONUP:
        return button_up(h, l, lp);
    case WM_CAPTURECHANGED:
        if (dropping(style_of(h)) && reinterpret_cast<HWND>(lp) != h) {
            l.tracking = false;
            combo_list_ended(parent_of(h), false); // the mouse was taken away
        } else if (l.tracking && reinterpret_cast<HWND>(lp) != h) {
            // The capture has already gone to another window, so only the flag and the timer are
            // left to clear.
            l.tracking = false;
            KillTimer(h, kScrollTimer);
        }
        return 0;
    case WM_TIMER:
        if (wp == kScrollTimer)
            scroll_tick(h, l);
        return 0;
    case WM_MOUSEWHEEL:
        wheel(h, l, wp);
        return 0;
    case WM_VSCROLL:
        on_scroll(h, l, SB_VERT, wp);
        return 0;
    case WM_HSCROLL:
        on_scroll(h, l, SB_HORZ, wp);
        return 0;
    case WM_KEYDOWN:
        return key_down(h, l, wp);
    case WM_CHAR:
        return char_typed(h, l, wp);
    default:
        // The list's own messages form one run of numbers, so two comparisons sort them out.
        if (msg >= LB_ADDSTRING && msg <= LB_GETLISTBOXINFO)
            return list_message(h, l, msg, wp, lp);
        return DefWindowProcW(h, msg, wp, lp);
    }
}

} // namespace

// Both classes share one window procedure, and the styles tell it which kind of list it serves.
// CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive, and without it LBN_DBLCLK would not be
// sent.
void register_listbox() {
    register_class(kClass, listbox_proc, CS_DBLCLKS);
    register_class(kComboListClass, listbox_proc, CS_DBLCLKS);
}

} // namespace kestrel::user::controls
