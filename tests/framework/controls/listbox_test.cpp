// TListBox: the bound variable through clicks, keys and focus changes,
// sorted lists keeping aItems in step, editing at the edges, selections,
// owner-drawn items with bitmaps (pixels), Enter in a dialog and the
// options structs.
#include "framework/dialog/dialog_fixture.h"

#include "source/classes/listbox.h"
#include "source/function/blocks.h"
#include "source/winapi/kit.h"
#include "support/options_cases.h"

#include <win32/winuser_lists.h>

#include <string>
#include <vector>

namespace kestrel::dialog_test {
namespace {

using ListBoxTest = DialogTest;

rt::Ref<TWindow> shown_window() {
    auto w = TWindow::make(
        {.nTop = 20, .nLeft = 20, .nBottom = 320, .nRight = 420, .cTitle = "List", .lPixel = true});
    ShowWindow(w->hwnd(), SW_SHOW);
    user::testing::pump();
    return w;
}

Value items(std::initializer_list<const char*> texts) {
    Value a = Value::array();
    for (const char* t : texts)
        a.array_ptr()->push_back(Value(t));
    return a;
}

std::vector<std::string> texts_of(const Value& a) {
    std::vector<std::string> out;
    for (const Value& v : *a.array_ptr())
        out.push_back(v.to_std_string());
    return out;
}

// What the control itself holds, in its order.
std::vector<std::string> control_texts(const Value& lbx) {
    std::vector<std::string> out;
    const auto n = rt::send(lbx, "Len").as_int();
    for (std::int64_t i = 1; i <= n; ++i)
        out.push_back(rt::send(lbx, "GetItem", {Value(i)}).to_std_string());
    return out;
}

void click_item(const Value& lbx, int index) {
    const HWND h = hwnd_of(lbx);
    RECT r{};
    SendMessageA(h, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(h, &p);
    user::testing::click(p);
    user::testing::pump();
}

int pos_of(const Value& lbx) {
    return static_cast<int>(rt::send(lbx, "GetPos").as_int());
}

// A number binds the position, anything else the text (case and blanks
// aside); a value that is no item selects nothing and is written back only
// once the user chose an item, by mouse or by key.
TEST_F(ListBoxTest, TheVariableFollowsTheChoiceByPositionOrText) {
    auto w = shown_window();
    struct Case {
        const char* what;
        Value start;
        int selected;
        Value after_click, after_key;
    };
    const Case cases[] = {
        {"position", Value(2), 2, Value(3), Value(2)},
        {"text", Value(" B "), 2, Value("c"), Value("b")},
        {"no such item", Value("zz"), 0, Value("c"), Value("b")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Value var = c.start;
        int changes = 0;
        const Value lbx(TListBox::make({.nRow = 10,
                                        .nCol = 10,
                                        .bSetGet = setget(var),
                                        .aItems = items({"a", "b", "c"}),
                                        .nWidth = 100,
                                        .nHeight = 80,
                                        .bChange = rt::make_block([&changes](Args) {
                                            ++changes;
                                            return Value();
                                        }),
                                        .oWnd = w,
                                        .lPixel = true}));
        const Value other(TListBox::make(
            {.nRow = 10, .nCol = 200, .nWidth = 50, .nHeight = 50, .oWnd = w, .lPixel = true}));
        EXPECT_EQ(pos_of(lbx), c.selected);
        SetFocus(hwnd_of(lbx));
        SetFocus(hwnd_of(other));
        user::testing::pump();
        EXPECT_TRUE(var.same(c.start)) << "leaving the list before a choice writes nothing";

        click_item(lbx, 2);
        EXPECT_TRUE(var.same(c.after_click));
        EXPECT_EQ(changes, 1);
        user::testing::key(VK_UP, true);
        user::testing::key(VK_UP, false);
        user::testing::pump();
        EXPECT_TRUE(var.same(c.after_key));
        SetFocus(hwnd_of(other));
        user::testing::pump();
        EXPECT_TRUE(var.same(c.after_key));
        rt::send(lbx, "End");
        rt::send(other, "End");
    }
}

// A sorting list puts each new item where the control does, so aItems and
// the control agree after every add and insert; an unsorted one appends
// or puts the item after nPos others, and the new item is selected.
TEST_F(ListBoxTest, AddedItemsLandWhereTheControlShowsThem) {
    auto w = shown_window();
    const Value sorted(TListBox::make({.aItems = items({"b", "a"}), .oWnd = w, .lSort = true}));
    EXPECT_EQ(texts_of(rt::send(sorted, "aItems")), (std::vector<std::string>{"a", "b"}));
    const Value plain(TListBox::make({.aItems = items({"a", "b", "c"}), .oWnd = w}));
    struct Step {
        const Value& lbx;
        const char* method;
        const char* text;
        Value pos;
        std::vector<std::string> expect;
        int selected;
    };
    const Step steps[] = {
        {sorted, "Add", "c", {}, {"a", "b", "c"}, 3},
        {sorted, "Add", "ab", {}, {"a", "ab", "b", "c"}, 2},
        {sorted, "Add", "0", Value(4), {"0", "a", "ab", "b", "c"}, 1},
        {plain, "Add", "x", {}, {"a", "b", "c", "x"}, 4},
        {plain, "Add", "y", Value(0), {"y", "a", "b", "c", "x"}, 1},
        {plain, "Add", "z", Value(99), {"y", "a", "b", "c", "x", "z"}, 6},
        {plain, "Insert", "i", Value(2), {"y", "i", "a", "b", "c", "x", "z"}, 7},
        {plain, "Modify", "m", Value(1), {"m", "i", "a", "b", "c", "x", "z"}, 1},
        {plain, "Del", nullptr, Value(7), {"m", "i", "a", "b", "c", "x"}, 6},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.method) + " " + (s.text ? s.text : ""));
        if (s.text)
            rt::send(s.lbx, s.method, {Value(s.text), s.pos});
        else
            rt::send(s.lbx, s.method, {s.pos});
        EXPECT_EQ(texts_of(rt::send(s.lbx, "aItems")), s.expect);
        EXPECT_EQ(control_texts(s.lbx), s.expect);
        EXPECT_EQ(pos_of(s.lbx), s.selected);
    }

    // The bitmaps of an owner-drawn sorting list stay with their items.
    HDC screen = GetDC(nullptr);
    const Value first = handle_value(CreateCompatibleBitmap(screen, 4, 4));
    const Value last = handle_value(CreateCompatibleBitmap(screen, 4, 4));
    ReleaseDC(nullptr, screen);
    const Value drawn(TListBox::make({.aItems = items({"c", "a"}),
                                      .oWnd = w,
                                      .aBitmaps = Value::array({first, last}),
                                      .lSort = true}));
    rt::send(drawn, "Add", {Value("b")});
    EXPECT_EQ(control_texts(drawn), (std::vector<std::string>{"a", "b", "c"}));
    const Value bitmaps = rt::send(drawn, "aBitmaps");
    ASSERT_EQ(bitmaps.len(), 3u);
    EXPECT_EQ(bitmaps.array_ptr()->at1(1).as_int(), first.as_int());
    EXPECT_EQ(bitmaps.array_ptr()->at1(2).as_int(), 0);
    EXPECT_EQ(bitmaps.array_ptr()->at1(3).as_int(), last.as_int());
}

// Editing at the edges: swaps at the ends do nothing, a swap carries the
// selection and writes the variable, deleting the only item leaves no
// selection, SetItems chooses the first new item, a position that is not
// positive changes nothing.
TEST_F(ListBoxTest, EditingAtTheEdges) {
    auto w = shown_window();
    Value var = Value("");
    const Value lbx(
        TListBox::make({.bSetGet = setget(var), .aItems = items({"a", "b", "c"}), .oWnd = w}));
    rt::send(lbx, "GoTop");
    rt::send(lbx, "SwapUp");
    EXPECT_EQ(texts_of(rt::send(lbx, "aItems")), (std::vector<std::string>{"a", "b", "c"}));
    rt::send(lbx, "SwapDown");
    EXPECT_EQ(control_texts(lbx), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(pos_of(lbx), 2);
    EXPECT_EQ(var.to_std_string(), "a");
    rt::send(lbx, "GoBottom");
    rt::send(lbx, "SwapDown");
    EXPECT_EQ(control_texts(lbx), (std::vector<std::string>{"b", "a", "c"}));
    for (const char* method : {"Modify", "Insert"})
        rt::send(lbx, method, {Value("q"), Value(0)});
    rt::send(lbx, "Del", {Value(0)});
    EXPECT_EQ(control_texts(lbx), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(rt::send(lbx, "Set", {Value("nothing")}).as_int(), 0);

    rt::send(lbx, "SetItems", {items({"only"})});
    EXPECT_EQ(pos_of(lbx), 1);
    EXPECT_EQ(var.to_std_string(), "only");
    rt::send(lbx, "Del");
    EXPECT_EQ(rt::send(lbx, "Len").as_int(), 0);
    EXPECT_EQ(pos_of(lbx), 0);
    EXPECT_TRUE(rt::send(lbx, "aSelections").array_ptr()->empty());
    EXPECT_EQ(rt::send(lbx, "GetItem", {Value(5)}).to_std_string(), "");
}

// Single selection answers 0 for its selected items and its one text for
// aSelections; a multiple-selection list answers the positions and texts.
TEST_F(ListBoxTest, SingleAndMultipleSelections) {
    auto w = shown_window();
    const Value single(TListBox::make({.aItems = items({"a", "b", "c"}), .oWnd = w}));
    rt::send(single, "Select", {Value(3)});
    EXPECT_TRUE(rt::send(single, "GetSelItems").is_number());
    EXPECT_EQ(rt::send(single, "GetSelCount").as_int(), 0);
    EXPECT_EQ(texts_of(rt::send(single, "aSelections")), std::vector<std::string>{"c"});

    const Value multi(
        TListBox::make({.aItems = items({"a", "b", "c"}), .oWnd = w, .lMulti = true}));
    EXPECT_TRUE(rt::send(multi, "IsMultipleSel").logical());
    rt::send(multi, "SetSelItems", {Value::array({Value(1), Value(3)})});
    const Value picked = rt::send(multi, "GetSelItems");
    ASSERT_TRUE(picked.is_array());
    EXPECT_EQ(picked.len(), 2u);
    EXPECT_EQ(picked.array_ptr()->at1(2).as_int(), 3);
    EXPECT_EQ(texts_of(rt::send(multi, "aSelections")), (std::vector<std::string>{"a", "c"}));
}

// A 16 x 16 bitmap of one colour with a white top-left pixel.
HBITMAP solid_bitmap(COLORREF colour) {
    std::vector<DWORD> bits(16 * 16, (GetRValue(colour) << 16) | (GetGValue(colour) << 8) |
                                         GetBValue(colour));
    bits[0] = 0xFFFFFF;
    return CreateBitmap(16, 16, 1, 32, bits.data());
}

// Owner-drawn items keep their texts in the control, show their bitmap
// at the item's corner (the top-left colour transparent) and the text
// 19 pixels in; bDrawItem picks the bitmap. Empty or failed bitmaps leave
// a usable item height.
TEST_F(ListBoxTest, OwnerDrawnItemsShowTheirBitmaps) {
    auto w = shown_window();
    const Value pictures = Value::array(
        {handle_value(solid_bitmap(RGB(255, 0, 0))), handle_value(solid_bitmap(RGB(0, 0, 255)))});
    const Value lbx(TListBox::make(
        {.nRow = 10,
         .nCol = 10,
         .aItems = items({"Wide", "Wide"}),
         .nWidth = 150,
         .nHeight = 100,
         .oWnd = w,
         .lPixel = true,
         .aBitmaps = pictures,
         // The first item shows the second bitmap, the second the first.
         .bDrawItem = rt::make_block([](Args a) { return Value(a[0].as_int() == 1 ? 2 : 1); })}));
    const HWND h = hwnd_of(lbx);
    EXPECT_TRUE(GetWindowLongA(h, GWL_STYLE) & LBS_HASSTRINGS);
    EXPECT_EQ(rt::send(lbx, "GetItem", {Value(2)}).to_std_string(), "Wide");
    SendMessageA(h, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    InvalidateRect(h, nullptr, TRUE);
    user::testing::pump();

    HDC dc = GetDC(h);
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
    for (int item = 0; item < 2; ++item) {
        SCOPED_TRACE(item);
        RECT r{};
        SendMessageA(h, LB_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r));
        EXPECT_EQ(GetPixel(dc, r.left, r.top), window) << "the transparent corner";
        EXPECT_EQ(GetPixel(dc, r.left + 8, r.top + 8), item == 0 ? RGB(0, 0, 255) : RGB(255, 0, 0));
        int first_ink = -1;
        for (int x = r.left; x < r.right && first_ink < 0; ++x)
            for (int y = r.top; y < r.bottom && first_ink < 0; ++y)
                if (x >= r.left + 16 && GetPixel(dc, x, y) == ink)
                    first_ink = x - r.left;
        EXPECT_GE(first_ink, 19);
        EXPECT_LE(first_ink, 22);
    }
    ReleaseDC(h, dc);

    auto& box = *rt::object_cast<TListBox>(lbx);
    rt::send(lbx, "SetBitmaps", {Value::array()});
    EXPECT_EQ(box.member(TListBox::k_nBmpHeight).as_int(), 0);
    rt::send(lbx, "SetBitmaps",
             {Value::array({Value("no-such-bitmap"), handle_value(solid_bitmap(0))})});
    EXPECT_EQ(box.member(TListBox::k_aBitmaps).array_ptr()->at1(1).as_int(), 0);
    EXPECT_EQ(box.member(TListBox::k_nBmpHeight).as_int(), 16);
    MEASUREITEMSTRUCT mis{};
    mis.itemHeight = 13;
    rt::call_function("LBXMEASURE",
                      {Value::integer(reinterpret_cast<std::intptr_t>(&mis)), Value(0)});
    EXPECT_EQ(mis.itemHeight, 13u);
}

// In a dialog Enter is asked for without being acted on: the dialog
// manager's question presses no default button.
TEST_F(ListBoxTest, TheDialogCodeQueryForEnterPressesNothing) {
    auto dlg = pixel_dialog(0, 0, 200, 300);
    int clicks = 0;
    const Value ok = button(*dlg, {10, 150, 90, 180}, "OK", BS_DEFPUSHBUTTON);
    rt::object_cast<TControl>(ok)->member(TWindow::k_Cargo) = rt::make_block([&clicks](Args) {
        ++clicks;
        return Value();
    });
    const Value lbx(TListBox::make({.nRow = 10,
                                    .nCol = 10,
                                    .aItems = items({"a", "b"}),
                                    .nWidth = 100,
                                    .nHeight = 100,
                                    .oWnd = dlg,
                                    .lPixel = true}));
    LRESULT code = 0;
    dlg->member(TWindow::k_bInit) = rt::make_block([&](Args a) {
        MSG msg{};
        code = SendMessageA(hwnd_of(lbx), WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&msg));
        EXPECT_EQ(pos_of(lbx), 0);
        rt::send(a[0], "End", {Value(1)});
        return Value();
    });
    run(*dlg);
    EXPECT_TRUE(code & DLGC_WANTMESSAGE);
    EXPECT_EQ(clicks, 0);
}

// A list box of a dialog resource is filled when the dialog starts, with
// the variable's item chosen; a focus-only redraw draws the focus
// rectangle in a window of another class but not in a standard dialog.
TEST_F(ListBoxTest, ADialogItemIsFilledAndFocusOnlyRedrawsFollowTheParent) {
    auto dlg = pixel_dialog(0, 0, 200, 300);
    const std::string header =
        rt::call_function("CDLG2CHR", {Value(1), Value(0), Value(0), Value(100), Value(150),
                                       Value("List"), Value::integer(WS_POPUP | WS_CAPTION)})
            .to_std_string();
    const std::string item =
        rt::call_function(
            "CCTRL2CHR", {Value(5), Value(5), Value(80), Value(100), Value(60),
                          Value::integer(WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY | LBS_SORT),
                          Value("LISTBOX"), Value("")})
            .to_std_string();
    dlg->member(TDialog::k_cResData) = Value(header + item);
    Value var = Value(2);
    const Value lbx(TListBox::redefine(
        {.nId = 60, .bSetGet = setget(var), .aItems = items({"c", "a", "b"}), .oWnd = dlg}));

    // Pixels a focus-only redraw changes on a white 40 x 20 picture.
    auto focus_only = [](HWND control) {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bmp = CreateCompatibleBitmap(screen, 40, 20);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, bmp);
        RECT all{0, 0, 40, 20};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_LISTBOX;
        dis.itemID = 0;
        dis.itemAction = ODA_FOCUS;
        dis.hwndItem = control;
        dis.hDC = dc;
        dis.rcItem = all;
        rt::call_function("LBXDRAWITEM", {Value::integer(reinterpret_cast<std::intptr_t>(&dis)),
                                          Value::array(), Value::array(), Value(0)});
        int changed = 0;
        for (int x = 0; x < 40; ++x)
            changed += GetPixel(dc, x, 0) != RGB(255, 255, 255);
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
        return changed;
    };

    int in_dialog = -1;
    dlg->member(TWindow::k_bInit) = rt::make_block([&](Args a) {
        EXPECT_EQ(texts_of(rt::send(lbx, "aItems")), (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_EQ(control_texts(lbx), (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_EQ(pos_of(lbx), 2);
        EXPECT_EQ(var.as_int(), 2);
        in_dialog = focus_only(hwnd_of(lbx));
        rt::send(a[0], "End", {Value(1)});
        return Value();
    });
    run(*dlg);
    EXPECT_EQ(in_dialog, 0);

    auto w = shown_window();
    const Value in_window(TListBox::make({.aItems = items({"a"}), .oWnd = w}));
    EXPECT_GT(focus_only(hwnd_of(in_window)), 0);
}

TEST_F(ListBoxTest, SourceTextAndOptionsStructs) {
    using kestrel::testing::at;
    using kestrel::testing::equal_members;
    auto w = TWindow::make({.lPixel = true});
    // Described for a dialog, so the control keeps the size it was given.
    auto described = pixel_dialog(0, 0, 100, 100);
    const Value lbx(
        TListBox::make({.nRow = 1, .nCol = 2, .aItems = items({"a", "b"}), .oWnd = described}));
    EXPECT_EQ(rt::send(lbx, "cGenPrg").to_std_string(),
              "\r\n   @  14,  16 LISTBOX oLbx ITEMS { \"a\", \"b\" } ;\r\n      SIZE  40,  40 "
              "PIXEL OF oWnd\r\n");

    const Value list = items({"x"});
    const Value change = rt::make_block([](Args) { return Value(); });
    EXPECT_TRUE(equal_members(
        *TListBox::make({.nRow = 2, .aItems = list, .bChange = change, .oWnd = w, .lSort = true}),
        *TListBox::make(
            at(22, {{0, Value(2)}, {3, list}, {6, change}, {7, Value(w)}, {21, Value(true)}})),
        {"hWnd", "nId", "bSetGet", "oBrush"}));
    auto first = pixel_dialog(0, 0, 100, 100);
    auto second = pixel_dialog(0, 0, 100, 100);
    EXPECT_TRUE(equal_members(
        *TListBox::redefine({.nId = 30, .aItems = list, .oWnd = first, .cFileSpec = "*.txt"}),
        *TListBox::redefine(
            at(9, {{0, Value(30)}, {2, list}, {4, Value(second)}, {8, Value("*.txt")}})),
        {"oWnd", "bSetGet", "oBrush"}));
}

} // namespace
} // namespace kestrel::dialog_test
