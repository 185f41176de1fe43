// The owner-drawn menu painters.
#include "source/winapi/menu_draw.h"

#include "runtime/function.h"
#include "source/winapi/draw.h"
#include "source/winapi/gdi_scope.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"
#include "source/winapi/menus.h"

#include <win32/wingdi.h>
#include <win32/winuser_menu.h>
#include <win32/winuser_sys.h>

#include <string>

namespace kestrel {

using rt::Args;
using rt::Value;

// A null check_2007 also marks the Windows version as not yet looked up, so the next
// menu_draw_2007 after a reset works out both again.
void MenuDrawState::reset() {
    if (check_2007)
        DeleteObject(check_2007);
    check_2007 = nullptr;
    version_6 = false;
}

MenuDrawState& menu_draw_state() {
    static MenuDrawState s;
    return s;
}

namespace {

constexpr UINT kDrawEntire = ODA_DRAWENTIRE, kSelect = ODA_SELECT, kFocus = ODA_FOCUS;
constexpr UINT kSysCheck = 32760; // OBM_CHECK

void fill(HDC dc, const RECT& r, COLORREF c) {
    Owned<HBRUSH> brush(CreateSolidBrush(c));
    FillRect(dc, &r, brush.get());
}

// LineTo leaves out the end point, so a line from x 6 to x 9 colours pixels 6, 7 and 8. Callers
// allow for this when lines must meet. The old pen goes back before `pen` leaves scope, because
// GDI does not delete a pen that is still selected.
void line(HDC dc, int x1, int y1, int x2, int y2, COLORREF c) {
    Owned<HPEN> pen(CreatePen(PS_SOLID, 1, c));
    HGDIOBJ old = SelectObject(dc, pen.get());
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
}

void gradient_rows(HDC dc, int left, int top, int right, int bottom, COLORREF from, COLORREF to) {
    RECT r{left, top, right, bottom};
    gradient(dc, r, from, to, true);
}

// The system's check-mark bitmap; where the system has none, the menu check
// mark drawn on white, whose top-left pixel is then the transparent colour.
HBITMAP system_check(HDC like) {
    // The bitmap belongs to the caller on either path, loaded or drawn; menu_draw_item hands it to
    // an Owned.
    if (HBITMAP b = LoadBitmapA(nullptr, MAKEINTRESOURCEA(kSysCheck)))
        return b;
    const LONG dims = GetMenuCheckMarkDimensions();
    const int w = LOWORD(dims), h = HIWORD(dims);
    // Created like the target DC and not like the memory DC, whose initial bitmap is monochrome
    // and would give a monochrome copy.
    HBITMAP b = CreateCompatibleBitmap(like, w, h);
    MemDC m(like, b);
    if (!m)
        return b;
    RECT r{0, 0, w, h};
    fill(m.get(), r, RGB(255, 255, 255));
    DrawFrameControl(m.get(), &r, DFC_MENU, DFCS_MENUCHECK);
    return b;
}

// Text with a Tab: the first part left-aligned, the rest right-aligned 21
// pixels before the right edge; without one, all of it with `format`.
void draw_item_text(HDC dc, std::string_view text, RECT r, UINT format) {
    // Only the first Tab splits the text; a later one stays in the right-hand part.
    const std::size_t tab = text.find('\t');
    if (tab == std::string_view::npos) {
        const std::string s(text);
        DrawTextA(dc, s.c_str(), static_cast<int>(s.size()), &r, format);
        return;
    }
    // Both parts share the narrowed rectangle. `format` plays no role from here on: "Open\tCtrl+O"
    // puts "Open" at the left and "Ctrl+O" at the right whatever the caller asked for.
    r.right -= 21;
    const std::string left(text.substr(0, tab)), right(text.substr(tab + 1));
    DrawTextA(dc, left.c_str(), static_cast<int>(left.size()), &r, 0);
    DrawTextA(dc, right.c_str(), static_cast<int>(right.size()), &r, DT_RIGHT);
}

// The 20 x 20 check mark of the gradient look: an orange-bordered
// light-yellow box with a dark-blue tick, on a white corner that is the
// transparent colour.
HBITMAP make_check_2007(HDC like) {
    HBITMAP b = CreateCompatibleBitmap(like, 20, 20);
    MemDC m(like, b);
    if (!m)
        return b;
    HDC dc = m.get();
    // FillRect leaves out the right and bottom edges, so the three fills cover pixels 0 to 19, 1
    // to 18 and 2 to 17. Each shows as a one-pixel frame around the next, and the white one
    // supplies the transparent corner.
    fill(dc, RECT{0, 0, 20, 20}, RGB(255, 255, 255));
    fill(dc, RECT{1, 1, 19, 19}, RGB(242, 149, 54));
    fill(dc, RECT{2, 2, 18, 18}, RGB(255, 227, 149));
    const COLORREF tick = RGB(0, 0, 128);
    // Two passes one pixel apart make the tick two pixels thick. The second stroke starts at the
    // point where the first one stops short, so the corner has no gap.
    for (int dy = 0; dy < 2; ++dy) {
        line(dc, 6, 9 + dy, 9, 12 + dy, tick);
        line(dc, 9, 12 + dy, 15, 6 + dy, tick);
    }
    return b;
}

// Windows identifies an item that opens a submenu by the submenu's handle, and GetMenuItemID
// answers -1 for it. The handle, cut to 32 bits, is therefore compared for such an item and the
// command for any other. An empty or invalid menu has no last item.
bool is_bar_last(HMENU bar, UINT item_id) {
    const int n = GetMenuItemCount(bar);
    if (n <= 0)
        return false;
    HMENU sub = ::GetSubMenu(bar, n - 1);
    const UINT last =
        sub ? static_cast<UINT>(reinterpret_cast<UINT_PTR>(sub)) : GetMenuItemID(bar, n - 1);
    return last == item_id;
}

// A 0 gives a null pointer, and the natives below check for that before they read anything. Any
// other number must be the address of a structure whose message is still being handled.
const DRAWITEMSTRUCT* draw_arg(const Value& v) {
    return reinterpret_cast<const DRAWITEMSTRUCT*>(static_cast<std::intptr_t>(v.as_int()));
}
MEASUREITEMSTRUCT* measure_arg(const Value& v) {
    return reinterpret_cast<MEASUREITEMSTRUCT*>(static_cast<std::intptr_t>(v.as_int()));
}

// Whether the item with command `item` has a type flag. Looked up by
// position: a separator cannot be found by command.
bool type_has(HMENU menu, UINT item, UINT flag) {
    // An invalid menu counts -1 items, so the loop does not run and the answer is false. The first
    // item with the command decides.
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID;
        if (GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info) && info.wID == item)
            return info.fType & flag;
    }
    return false;
}

} // namespace

int mitems_2007(HMENU menu) {
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE;
        // Items that are already owner-drawn keep their type and their item data, so calling this
        // again on the same menu changes nothing.
        if (!GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info) ||
            (info.fType & MFT_OWNERDRAW))
            continue;
        info.fMask = MIIM_FTYPE | MIIM_DATA;
        // The flag is added to the type just read and does not replace it. A separator thus keeps
        // MFT_SEPARATOR, which ISSEPARATOR and ISMISEPARATOR look for later.
        info.fType |= MFT_OWNERDRAW;
        // A measure request carries no menu handle, so the menu travels as the item's data;
        // ISMISEPARATOR reads it back from there.
        info.dwItemData = reinterpret_cast<ULONG_PTR>(menu);
        SetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info);
    }
    // The count covers all the menu's items, including those skipped above; an invalid menu gives
    // 0 and not -1.
    return n < 0 ? 0 : n;
}

bool menu_draw_item(const DRAWITEMSTRUCT& dis, std::string_view text, HBITMAP bitmap) {
    HDC dc = dis.hDC;
    const RECT rc = dis.rcItem;
    const bool grayed = dis.itemState & ODS_GRAYED;
    const bool checked = dis.itemState & ODS_CHECKED;
    // A greyed item never takes the highlight colours, even under the cursor. The bitmap code
    // further down tests ODS_SELECTED itself, so there a greyed item under the cursor does count
    // as selected.
    const bool selected = (dis.itemState & ODS_SELECTED) && !grayed;
    fill(dc, rc, GetSysColor(COLOR_MENU));
    // The text goes on the menu's colours unless the item is selected
    // (not every DC a menu hands over comes with them).
    SetBkColor(dc, GetSysColor(COLOR_MENU));
    SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
    if (selected) {
        SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        // The highlight starts 19 pixels in and leaves the bitmap column in the menu colour. The
        // column gets its own treatment below.
        fill(dc, RECT{rc.left + 19, rc.top, rc.right, rc.bottom}, GetSysColor(COLOR_HIGHLIGHT));
    }
    // The column box, 17 pixels from the item's own left edge.
    const RECT box{rc.left, rc.top, rc.left + 17, rc.bottom - 1};
    if (selected && !checked) {
        // With a bitmap the column becomes a raised button: light along the left and top, dark
        // along the right and bottom. The last line runs to box.left - 1 because LineTo leaves out
        // its end point.
        if (bitmap) {
            line(dc, box.left, box.bottom, box.left, box.top, GetSysColor(COLOR_BTNHIGHLIGHT));
            line(dc, box.left, box.top, box.right, box.top, GetSysColor(COLOR_BTNHIGHLIGHT));
            line(dc, box.right, box.top, box.right, box.bottom, GetSysColor(COLOR_BTNSHADOW));
            line(dc, box.right, box.bottom, box.left - 1, box.bottom, GetSysColor(COLOR_BTNSHADOW));
        } else {
            // Without a bitmap the highlight is extended over the column. box.right + 2 is rc.left
            // + 19, exactly where the fill above began, and box.bottom + 1 is rc.bottom, so no
            // strip is left between them.
            fill(dc, RECT{box.left, box.top, box.right + 2, box.bottom + 1},
                 GetSysColor(COLOR_HIGHLIGHT));
        }
    }
    if (checked) {
        // The check mark is obtained for each paint and released at the end of this block, unlike
        // the cached one of menu_draw_2007.
        Owned<HBITMAP> check(system_check(dc));
        if (dis.itemState & ODS_SELECTED)
            draw_masked(dc, check.get(), rc.top + 1, rc.left + 1);
        else
            draw_masked_dither(dc, check.get(), rc.top + 1, rc.left + 1);
    }
    // Drawn after the check mark and at the same corner, so on a checked item the mark shows only
    // where the bitmap is transparent.
    if (bitmap) {
        if (checked && !(dis.itemState & ODS_SELECTED))
            draw_masked_dither(dc, bitmap, rc.top + 1, rc.left + 1);
        else
            draw_masked(dc, bitmap, rc.top + 1, rc.left + 1);
    }
    draw_item_text(dc, text, RECT{rc.left + 21, rc.top + 2, rc.right, rc.bottom}, 0);
    // Comes last because it has to act on the finished item, with text and bitmaps in place.
    if (grayed)
        emboss(dc, rc);
    return true;
}

bool menu_draw_2007(const DRAWITEMSTRUCT& dis, std::string_view text, HMENU bar, HBITMAP bitmap,
                    HWND wnd) {
    HDC dc = dis.hDC;
    MenuDrawState& st = menu_draw_state();
    // The first paint prepares what later ones share: the check mark and whether the major Windows
    // version is 6. Both stay until MenuDrawState::reset. The structure's size must be filled in
    // before GetVersionExA will accept it.
    if (!st.check_2007) {
        st.check_2007 = make_check_2007(dc);
        OSVERSIONINFOA v{};
        v.dwOSVersionInfoSize = sizeof v;
        st.version_6 = GetVersionExA(&v) && v.dwMajorVersion == 6;
    }
    RECT rc = dis.rcItem;
    // For menus, hwndItem holds the handle of the menu that contains the item. Comparing it with
    // `bar` tells the bar's items from those of its popups; a null `bar` makes every item a popup
    // item.
    const bool on_bar = bar && reinterpret_cast<HMENU>(dis.hwndItem) == bar;
    const bool grayed = dis.itemState & ODS_GRAYED;
    const bool checked = dis.itemState & ODS_CHECKED;
    const bool selected = dis.itemState & ODS_SELECTED;
    if (on_bar && !selected) {
        RECT client{};
        GetClientRect(wnd, &client);
        // The rectangle is widened for the background only. The old edge is put back below, so
        // that the text is still placed within the item itself.
        const LONG right = rc.right;
        // The last item of the bar paints the rest of it.
        if (is_bar_last(bar, dis.itemID))
            rc.right = client.right + (st.version_6 ? 8 : 3);
        gradient_rows(dc, rc.left, rc.top, rc.right, rc.top + 8, RGB(254, 254, 255),
                      RGB(229, 234, 245));
        gradient_rows(dc, rc.left, rc.top + 9, rc.right, rc.bottom, RGB(212, 219, 237),
                      RGB(225, 230, 246));
        line(dc, rc.left, rc.bottom - 1, rc.right, rc.bottom - 1, RGB(182, 188, 204));
        // This line lies one row below the item's rectangle, whose bottom edge is exclusive.
        line(dc, rc.left, rc.bottom, rc.right, rc.bottom,
             st.version_6 ? RGB(240, 240, 240) : RGB(255, 255, 255));
        rc.right = right;
    }
    if (selected && !grayed) {
        // Two gradients meet at the middle of the item: with top 0 and bottom 22, mid is 11, the
        // upper one ends there and the lower one starts from 12.
        const int mid = rc.top + (rc.bottom - rc.top) / 2;
        gradient_rows(dc, rc.left, rc.top, rc.right, mid, RGB(255, 255, 251), RGB(255, 235, 180));
        gradient_rows(dc, rc.left, mid + 1, rc.right, rc.bottom - 1, RGB(255, 215, 84),
                      RGB(255, 233, 162));
        Owned<HPEN> pen(CreatePen(PS_SOLID, 1, RGB(221, 207, 155)));
        HGDIOBJ old_pen = SelectObject(dc, pen.get());
        // The hollow brush makes Rectangle draw just the border; with another brush it would paint
        // over the gradient. Being a stock object, it needs no deletion.
        HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, rc.left, rc.top, rc.right - 1, rc.bottom - 1);
        SelectObject(dc, old_brush);
        // The pen has to be out of the DC before `pen` is released at the end of the block.
        SelectObject(dc, old_pen);
    }
    if (!on_bar && !selected) {
        // A popup item is painted in three parts: the icon stripe on pixels 0 to 23, the dividing
        // line on 24 and the text area from 25 on.
        fill(dc, RECT{rc.left, rc.top, rc.left + 24, rc.bottom}, RGB(233, 238, 238));
        line(dc, rc.left + 24, rc.top, rc.left + 24, rc.bottom, RGB(197, 197, 197));
        fill(dc, RECT{rc.left + 25, rc.top, rc.right, rc.bottom}, RGB(250, 250, 250));
    }
    if (checked)
        draw_masked(dc, st.check_2007, rc.top, rc.left + 1);
    // An unchecked item's bitmap sits further in, 4 pixels across and 2 down. On a checked item it
    // moves to 1 and 1, over the check mark's box, and is dithered unless the item is selected.
    if (bitmap) {
        if (!checked)
            draw_masked(dc, bitmap, rc.top + 2, rc.left + 4);
        else if (selected)
            draw_masked(dc, bitmap, rc.top + 1, rc.left + 1);
        else
            draw_masked_dither(dc, bitmap, rc.top + 1, rc.left + 1);
    }
    // The 33 pixels are the same as in menu_item_width. Change both together, or popup texts will
    // no longer fit the width measured for them.
    RECT tr{on_bar ? rc.left : rc.left + 33, rc.top + 2, rc.right, rc.bottom};
    // Without the transparent mode each letter would bring its own background box and cover the
    // gradient.
    const int old_mode = SetBkMode(dc, TRANSPARENT);
    // When the item is not greyed, this just reads the current colour, so the restore at the end
    // is right in both cases.
    const COLORREF old_text = grayed ? SetTextColor(dc, RGB(192, 192, 192)) : GetTextColor(dc);
    if (!text.empty()) {
        draw_item_text(dc, text, tr, on_bar ? DT_CENTER : DT_LEFT);
    } else if (!on_bar &&
               !type_has(reinterpret_cast<HMENU>(dis.hwndItem), dis.itemID, MFT_BITMAP)) {
        // An item in a popup with neither text nor the bitmap type is drawn as a separator.
        // MENUMEASUREITEM gives separators a height of 10, so 5 pixels down is their middle.
        line(dc, rc.left + 33, rc.top + 5, rc.right, rc.top + 5, RGB(197, 197, 197));
    }
    SetTextColor(dc, old_text);
    SetBkMode(dc, old_mode);
    return true;
}

int menu_item_width(std::string_view prompt, bool popup) {
    std::string text(prompt);
    // The ampersand marks the underlined letter and takes no room on screen, so it must not be
    // measured.
    std::erase(text, '&');
    const std::size_t tab = text.find('\t');
    // Without a Tab, `tab` is npos and substr takes the whole text as the left part.
    const std::string left = text.substr(0, tab);
    const std::string right = tab == std::string::npos ? std::string() : text.substr(tab + 1);
    NONCLIENTMETRICSA metrics{};
    // SystemParametersInfoA needs the size filled in beforehand. The widths are then measured in
    // the user's own menu font.
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    Owned<HFONT> font(CreateFontIndirectA(&metrics.lfMenuFont));
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font.get());
    auto width = [dc](const std::string& s) {
        SIZE size{};
        if (!s.empty())
            GetTextExtentPoint32A(dc, s.data(), static_cast<int>(s.size()), &size);
        return static_cast<int>(size.cx);
    };
    const int w_left = width(left), w_right = width(right);
    // The font leaves the DC before the DC is given back and before `font` is released; GDI does
    // not delete a font that is still selected.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    if (left.empty() && right.empty())
        return 0; // a separator
    // For texts 40 and 30 pixels wide, a popup item comes to 33 + 40 + 24 + 30 + 21 = 148 with the
    // shortcut and 33 + 40 + 12 = 85 without. On the bar the same left part takes 48, and a
    // shortcut is not counted.
    if (!popup)
        return w_left + 8;
    // Popup text starts 33 pixels in (past the icon stripe); a shortcut
    // ends 21 pixels before the right edge.
    return 33 + w_left + (right.empty() ? 12 : 24 + w_right + 21);
}

namespace {

// The sizes are written straight into the structure of the message, where the system reads them
// once the message returns. The third argument tells a separator, 10 pixels high, from an ordinary
// item, which gets the system's menu height.
Value MENUMEASUREITEM(Args a) {
    MEASUREITEMSTRUCT* mis = measure_arg(a[0]);
    if (!mis)
        return int_value(0);
    mis->itemWidth = static_cast<UINT>(a[1].is_nil() ? 0 : a[1].as_int());
    mis->itemHeight = a[2].logical() ? 10 : static_cast<UINT>(GetSystemMetrics(SM_CYMENU));
    return int_value(mis->itemHeight);
}

// Which action a draw request asks for: 1 to paint, 0 for focus only, -1
// for anything else.
int draw_action(const DRAWITEMSTRUCT& dis) {
    // The action is compared as a whole and not bit by bit, so a request that combines several
    // actions gives -1 and is not painted.
    if (dis.itemAction == kDrawEntire || dis.itemAction == kSelect)
        return 1;
    return dis.itemAction == kFocus ? 0 : -1;
}

// Shared front of both painting natives. NIL means there was no structure or the action was not
// recognised, and .F. means a focus change with nothing painted; otherwise the painter's own
// answer is returned. `paint` is a plain function pointer, so the lambdas passed in cannot
// capture, and the arguments are handed on to them.
Value painted(const DRAWITEMSTRUCT* dis, bool (*paint)(const DRAWITEMSTRUCT&, Args), Args a) {
    if (!dis)
        return {};
    const int action = draw_action(*dis);
    if (action < 0)
        return {};
    if (action == 0)
        return false;
    return paint(*dis, a);
}

Value MENUDRAWITEM(Args a) {
    return painted(
        draw_arg(a[0]),
        [](const DRAWITEMSTRUCT& dis, Args x) {
            // The third argument is not read here. The bitmap is the fourth one in both painting
            // natives, so their argument lists line up.
            return menu_draw_item(dis, x[1].str(), value_handle<HBITMAP>(x[3]));
        },
        a);
}
Value MENUDRAW2007(Args a) {
    return painted(
        draw_arg(a[0]),
        [](const DRAWITEMSTRUCT& dis, Args x) {
            return menu_draw_2007(dis, x[1].str(), value_handle<HMENU>(x[2]),
                                  value_handle<HBITMAP>(x[3]), value_handle<HWND>(x[4]));
        },
        a);
}
Value MITEMS2007(Args a) {
    return int_value(mitems_2007(value_handle<HMENU>(a[0])));
}
Value GETMEAITEM(Args a) {
    const MEASUREITEMSTRUCT* mis = measure_arg(a[0]);
    return mis ? int_value(mis->itemID) : Value();
}
Value GETDRAWITEM(Args a) {
    const DRAWITEMSTRUCT* dis = draw_arg(a[0]);
    return dis ? int_value(dis->itemID) : Value();
}
// The answer is the containing menu's handle, since that is what hwndItem holds when the item
// belongs to a menu.
Value GETDRAWMENU(Args a) {
    const DRAWITEMSTRUCT* dis = draw_arg(a[0]);
    return dis ? handle_value(dis->hwndItem) : Value();
}
// Owner-drawn controls send the same structure, so the control type has to be checked before
// hwndItem is taken for a menu.
Value ISMENUITEM(Args a) {
    const DRAWITEMSTRUCT* dis = draw_arg(a[0]);
    return dis && dis->CtlType == ODT_MENU;
}
Value ISSEPARATOR(Args a) {
    const DRAWITEMSTRUCT* dis = draw_arg(a[0]);
    return dis && type_has(reinterpret_cast<HMENU>(dis->hwndItem), dis->itemID, MFT_SEPARATOR);
}
Value MISTEXT(Args a) {
    const DRAWITEMSTRUCT* dis = draw_arg(a[0]);
    if (!dis)
        return Value("");
    return Value(
        menu_item_text(reinterpret_cast<HMENU>(dis->hwndItem), dis->itemID, MF_BYCOMMAND, 100));
}
Value ISMISEPARATOR(Args a) {
    const MEASUREITEMSTRUCT* mis = measure_arg(a[0]);
    // The item data names the menu only for items that mitems_2007 converted. With no data the
    // answer is .F., and IsMenu then turns away data that is no menu handle.
    if (!mis || !mis->itemData)
        return false;
    HMENU menu = reinterpret_cast<HMENU>(mis->itemData);
    return IsMenu(menu) && type_has(menu, mis->itemID, MFT_SEPARATOR);
}

const rt::FunctionRegistrar r1("MENUMEASUREITEM", &MENUMEASUREITEM);
const rt::FunctionRegistrar r2("MENUDRAWITEM", &MENUDRAWITEM);
const rt::FunctionRegistrar r3("MENUDRAW2007", &MENUDRAW2007);
const rt::FunctionRegistrar r4("MITEMS2007", &MITEMS2007);
const rt::FunctionRegistrar r5("GETMEAITEM", &GETMEAITEM);
const rt::FunctionRegistrar r6("GETDRAWITEM", &GETDRAWITEM);
const rt::FunctionRegistrar r7("GETDRAWMENU", &GETDRAWMENU);
const rt::FunctionRegistrar r8("ISMENUITEM", &ISMENUITEM);
const rt::FunctionRegistrar r9("ISSEPARATOR", &ISSEPARATOR);
const rt::FunctionRegistrar r10("MISTEXT", &MISTEXT);
const rt::FunctionRegistrar r11("ISMISEPARATOR", &ISMISEPARATOR);

} // namespace

} // namespace kestrel
