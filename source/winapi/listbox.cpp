// The list box natives: owner-drawn items, item height, texts and
// selections.
#include "source/winapi/listbox.h"

#include "runtime/function.h"
#include "source/winapi/draw.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"

#include <win32/wingdi.h>
#include <win32/winuser_lists.h>

#include <string>
#include <vector>

namespace kestrel {
namespace {

// The class of a standard dialog is "#32770": a sixth character "0".
bool parent_is_standard_dialog(HWND control) {
    // The zeroed buffer reads as an empty name if the class cannot be had, and the length test
    // then answers false.
    char name[64] = {};
    GetClassNameA(GetParent(control), name, sizeof name);
    return std::string_view(name).size() >= 6 && name[5] == '0';
}

// Positions are 1-based. The test for less than 1 has to stay: 0 would pass the size comparison
// and reach at1(0).
HBITMAP bitmap_at(const rt::Value& bitmaps, std::int64_t index) {
    const rt::Array* a = bitmaps.array_ptr();
    if (!a || index < 1 || static_cast<std::size_t>(index) > a->size())
        return nullptr;
    return value_handle<HBITMAP>(a->at1(static_cast<std::size_t>(index)));
}

} // namespace

bool lbx_draw_item(const DRAWITEMSTRUCT& dis, const rt::Value& bitmaps, const rt::Value& items,
                   int bmp_width, const rt::Value& draw_item) {
    HDC dc = dis.hDC;
    const RECT& r = dis.rcItem;
    // An itemID of -1 is how Windows asks for the focus mark of an empty list, so there is no text
    // or bitmap to look up.
    if (dis.itemID == static_cast<UINT>(-1)) {
        DrawFocusRect(dc, &r);
        return true;
    }
    // These are bit tests, so a request that combines a redraw with a focus change takes this full
    // path and not the focus branch below.
    if (dis.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        const bool focus = (dis.itemState & ODS_FOCUS) != 0;
        const bool selected = (dis.itemState & ODS_SELECTED) != 0;
        if (focus)
            DrawFocusRect(dc, &r);
        COLORREF old_text = 0, old_back = 0;
        // The colours are set before the text is drawn because ExtTextOutA fills the item with the
        // background colour. The old ones are kept to be put back at the end.
        if (selected) {
            old_text = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            old_back = SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
        }
        // Windows counts items from 0 and the arrays from 1: itemID 0 is n = 1. Widening comes
        // before the addition so that it cannot wrap.
        const std::int64_t n = std::int64_t{dis.itemID} + 1;
        std::string text;
        // A position past the array, or an entry that is no string, leaves the text empty; the
        // item's background is still painted.
        if (const rt::Array* a = items.array_ptr(); a && static_cast<std::size_t>(n) <= a->size())
            if (const rt::Value& v = a->at1(static_cast<std::size_t>(n)); v.is_string())
                text = v.to_std_string();
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        // The middle of the item less half the font's height: top 40, bottom 60 and a height of 16
        // give 40 + 10 - 8 = 42.
        const int y = r.top + (r.bottom - r.top) / 2 - tm.tmHeight / 2;
        // ETO_OPAQUE paints the whole item rectangle and not just the area behind the letters.
        // Anything drawn in it earlier is covered, which is why the bitmap and the final focus
        // rectangle come after.
        ExtTextOutA(dc, r.left + bmp_width + 3, y, ETO_CLIPPED | ETO_OPAQUE, &r, text.c_str(),
                    static_cast<UINT>(text.size()), nullptr);
        std::int64_t index = n;
        // The block's answer is read as a signed 16-bit number: 65535 becomes -1, which bitmap_at
        // turns into no bitmap. Without a block, n is used as it is.
        if (draw_item.is_block())
            index = static_cast<std::int16_t>(draw_item.eval({int_value(n)}).as_int() & 0xFFFF);
        if (HBITMAP bmp = bitmap_at(bitmaps, index))
            draw_masked(dc, bmp, r.top, r.left);
        if (selected) {
            SetTextColor(dc, old_text);
            SetBkColor(dc, old_back);
        }
        if (focus)
            DrawFocusRect(dc, &r);
    } else if (dis.itemAction & ODA_FOCUS) {
        // DrawFocusRect inverts pixels, so drawing the same rectangle again removes it; one call
        // serves both gaining and losing the focus. List boxes directly inside a standard dialog
        // are left alone here, combo boxes are not.
        if (dis.CtlType == ODT_COMBOBOX || !parent_is_standard_dialog(dis.hwndItem))
            DrawFocusRect(dc, &r);
    }
    return true;
}

bool lbx_measure(MEASUREITEMSTRUCT& mis, int height) {
    if (height > 0)
        mis.itemHeight = static_cast<UINT>(height);
    return true;
}

// n is 1-based and the control counts from 0. An n of 0 becomes a huge index, which the control
// refuses with LB_ERR.
rt::Value lbx_get_item(HWND h, int n) {
    const LRESULT len = SendMessageA(h, LB_GETTEXTLEN, static_cast<WPARAM>(n - 1), 0);
    if (len == LB_ERR || len < 0)
        return rt::Value("");
    std::vector<char> buffer(static_cast<std::size_t>(len) + 1);
    const LRESULT got = SendMessageA(h, LB_GETTEXT, static_cast<WPARAM>(n - 1),
                                     reinterpret_cast<LPARAM>(buffer.data()));
    if (got == LB_ERR || got < 0)
        return rt::Value("");
    // The text is cut to the count LB_GETTEXT reports, because LB_GETTEXTLEN may answer more than
    // the real length.
    return rt::Value(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
}

rt::Value lbx_get_sel_items(HWND h) {
    // A single-selection list answers LB_ERR (-1), which the mask turns into 65535. LB_GETSELITEMS
    // then fails as well, `got` is -1 and the result is an empty array.
    const auto count = static_cast<std::size_t>(SendMessageA(h, LB_GETSELCOUNT, 0, 0) & 0xFFFF);
    std::vector<int> picked(count);
    const LRESULT got =
        count ? SendMessageA(h, LB_GETSELITEMS, count, reinterpret_cast<LPARAM>(picked.data())) : 0;
    rt::Value out = rt::Value::array();
    // The control's 0-based positions become 1-based: 0 and 4 are returned as 1 and 5.
    for (LRESULT i = 0; i < got && static_cast<std::size_t>(i) < count; ++i)
        out.array_ptr()->push_back(int_value(picked[static_cast<std::size_t>(i)] + 1));
    return out;
}

namespace {

// The number is the structure's address as the window message carried it, so it may be used only
// while that message is being handled. An address of 0 gives null, which both callers test for.
template <class T>
T* struct_at(const rt::Value& address) {
    return reinterpret_cast<T*>(static_cast<std::intptr_t>(address.as_int()));
}

rt::Value LBXDRAWITEM(rt::Args a) {
    const auto* dis = struct_at<DRAWITEMSTRUCT>(a[0]);
    if (!dis)
        return rt::Value(false);
    return rt::Value(lbx_draw_item(*dis, a[1], a[2], int_arg(a[3]), a[4]));
}
// The height is written into the structure at that address, which is how it reaches the control.
rt::Value LBXMEASURE(rt::Args a) {
    auto* mis = struct_at<MEASUREITEMSTRUCT>(a[0]);
    if (!mis)
        return rt::Value(false);
    return rt::Value(lbx_measure(*mis, int_arg(a[1])));
}
rt::Value LBXGETITEM(rt::Args a) {
    return lbx_get_item(value_handle<HWND>(a[0]), int_arg(a[1]));
}
rt::Value LBXGETSELITEMS(rt::Args a) {
    return lbx_get_sel_items(value_handle<HWND>(a[0]));
}

const rt::FunctionRegistrar reg_draw("LBXDRAWITEM", &LBXDRAWITEM);
const rt::FunctionRegistrar reg_measure("LBXMEASURE", &LBXMEASURE);
const rt::FunctionRegistrar reg_item("LBXGETITEM", &LBXGETITEM);
const rt::FunctionRegistrar reg_sel("LBXGETSELITEMS", &LBXGETSELITEMS);

} // namespace
} // namespace kestrel
