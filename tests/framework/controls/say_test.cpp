// TSay, TGroup and FIXSAYS: styles, sizes and text in a dialog, growing
// with lAdjust, VarPut, the generated source line and transparent statics.
#include "framework/dialog/dialog_fixture.h"

#include "source/classes/checkbox.h"
#include "source/classes/group.h"
#include "source/classes/say.h"
#include "source/function/blocks.h"
#include "source/winapi/kit.h"
#include "source/winapi/statics.h"

#include "runtime/lib/functions.h"

namespace kestrel::dialog_test {
namespace {

using SayTest = DialogTest;

DWORD style_of(const Value& control) {
    return static_cast<DWORD>(GetWindowLongA(kestrel::hwnd_of(control), GWL_STYLE));
}

// The type field holds one type: centred and a rectangle give the
// rectangle, centred and right give centred.
TEST_F(SayTest, TheStaticTypeIsOneTypeWhateverFlagsAreGiven) {
    struct Case {
        const char* name;
        TSay::NewOptions options;
        DWORD type;
        bool l3d;
    };
    const Case cases[] = {
        {"left", {}, SS_LEFT, false},
        {"centred+right", {.lCentered = true, .lRight = true}, SS_CENTER, false},
        {"right", {.lRight = true}, SS_RIGHT, false},
        {"centred+black", {.lCentered = true, .lBlackRect = true}, SS_BLACKRECT, true},
        {"right+grey", {.lRight = true, .lGrayRect = true}, SS_GRAYRECT, true},
        {"white", {.lWhiteRect = true}, SS_WHITERECT, true},
    };
    auto dlg = pixel_dialog(0, 0, 200, 300);
    std::vector<Value> says;
    for (const Case& c : cases) {
        TSay::NewOptions o = c.options;
        o.oWnd = dlg;
        says.push_back(Value(TSay::make(o)));
    }
    show_modeless(*dlg);
    for (std::size_t i = 0; i < says.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(style_of(says[i]) & SS_TYPEMASK, cases[i].type);
        EXPECT_EQ(rt::send(says[i], "l3D").logical(), cases[i].l3d);
    }
}

// Without a size a say is as wide as its text and 15 high; the row and
// column are cells (15 rows + 2, 6 columns) unless in pixels; the text
// comes from the block, through the picture when there is one.
TEST_F(SayTest, SizeAndTextFromTheBlockAndThePicture) {
    auto dlg = pixel_dialog(0, 0, 200, 300);
    rt::Value number(1234);
    auto say = TSay::make({.nRow = 2, .nCol = 3, .bText = setget(number), .oWnd = dlg});
    auto pictured = TSay::make({.nRow = 40,
                                .nCol = 10,
                                .bText = setget(number),
                                .oWnd = dlg,
                                .cPicture = "@E 9,999",
                                .lPixel = true});
    EXPECT_EQ(say->member(TWindow::k_nTop).as_int(), 32);
    EXPECT_EQ(say->member(TWindow::k_nLeft).as_int(), 18);
    EXPECT_EQ(say->member(TWindow::k_nBottom).as_int(), 32 + 15 - 1);
    EXPECT_EQ(rt::send(Value(say), "cCaption").str(), "1234");
    EXPECT_EQ(rt::send(Value(pictured), "cCaption").str(), "1.234");
    EXPECT_EQ(pictured->member(TWindow::k_nTop).as_int(), 40);
    const int width = static_cast<int>(say->member(TWindow::k_nRight).as_int() -
                                       say->member(TWindow::k_nLeft).as_int() + 1);
    EXPECT_GT(width, 20);

    show_modeless(*dlg);
    char text[64] = {};
    GetWindowTextA(hwnd_of(Value(say)), text, sizeof text);
    EXPECT_STREQ(text, "1234");
    number = Value(7);
    rt::send(Value(say), "Refresh");
    GetWindowTextA(hwnd_of(Value(say)), text, sizeof text);
    EXPECT_STREQ(text, "7");

    // Huge and negative numbers make a huge or empty rectangle, never an
    // overflow.
    const std::int64_t huge = std::int64_t{1} << 40;
    auto vast =
        TSay::make({.nRow = huge, .nCol = -huge, .oWnd = dlg, .nWidth = huge, .nHeight = -5});
    EXPECT_GT(vast->member(TWindow::k_nRight).as_int(), vast->member(TWindow::k_nLeft).as_int());
    EXPECT_LT(vast->member(TWindow::k_nBottom).as_int(), vast->member(TWindow::k_nTop).as_int());

    // VarPut fixes the text: the variable no longer shows.
    rt::send(Value(say), "VarPut", {Value(5)});
    number = Value(9);
    rt::send(Value(say), "Refresh");
    GetWindowTextA(hwnd_of(Value(say)), text, sizeof text);
    EXPECT_STREQ(text, "5");
}

// lAdjust grows a left say to its text + 20, never shrinks it, and leaves
// centred and right says alone.
TEST_F(SayTest, AdjustGrowsOnlyLeftSays) {
    auto dlg = pixel_dialog(0, 0, 200, 400);
    auto left = TSay::make({.bText = rt::make_block([](Args) { return Value("ab"); }),
                            .oWnd = dlg,
                            .nWidth = 30,
                            .lAdjust = true});
    auto centred =
        TSay::make({.nRow = 2, .oWnd = dlg, .lCentered = true, .nWidth = 30, .lAdjust = true});
    show_modeless(*dlg);
    const std::string long_text = "A much longer text than before";
    for (const auto& say : {Value(left), Value(centred)})
        rt::send(say, "SetText", {Value(long_text)});
    EXPECT_GT(rt::send(Value(left), "nWidth").as_int(), 30);
    EXPECT_EQ(rt::send(Value(centred), "nWidth").as_int(), 30);
    const auto grown = rt::send(Value(left), "nWidth").as_int();
    rt::send(Value(left), "SetText", {Value("x")});
    EXPECT_EQ(rt::send(Value(left), "nWidth").as_int(), grown);
}

// The generated line reads back as the text, quotes included, and numbers
// above 999 are written whole.
TEST_F(SayTest, GeneratedSourceEscapesTextAndWritesNumbersWhole) {
    auto dlg = pixel_dialog(0, 0, 200, 300);
    auto say = TSay::make({.nRow = 1200,
                           .nCol = 5,
                           .bText = rt::make_block([](Args) { return Value("Say \"hi\""); }),
                           .oWnd = dlg,
                           .lPixel = true,
                           .nWidth = 1500,
                           .nHeight = 16});
    EXPECT_EQ(rt::send(Value(say), "cGenPrg").str(),
              "\r\n   @ 1200,   5 SAY \"Say \" + Chr( 34 ) + \"hi\" + Chr( 34 ) SIZE 1499,  15 "
              "PIXEL OF oWnd\r\n");
}

// FIXSAYS takes the text statics once each and leaves icons, rectangles
// and frames; the stored procedure leaves with the window.
TEST_F(SayTest, FixSaysTakesTextStaticsOnceAndCleansUp) {
    const HWND parent = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr,
                                        nullptr, nullptr);
    const DWORD styles[] = {SS_LEFT,      SS_CENTER,         SS_RIGHT,       SS_SIMPLE,   SS_ICON,
                            SS_BLACKRECT, SS_LEFTNOWORDWRAP, SS_ETCHEDFRAME, SS_OWNERDRAW};
    const bool taken[] = {true, true, true, true, false, false, true, false, false};
    std::vector<HWND> kids;
    for (DWORD s : styles)
        kids.push_back(CreateWindowExA(0, "Static", "t", WS_CHILD | s, 0, 0, 10, 10, parent,
                                       nullptr, nullptr, nullptr));
    fix_says(parent);
    const LONG_PTR after_first = GetWindowLongPtrA(kids[0], GWLP_WNDPROC);
    const HANDLE stored = GetPropA(kids[0], "__KSTRANS");
    fix_says(parent);
    for (std::size_t i = 0; i < kids.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(says_fixed(kids[i]), taken[i]);
    }
    EXPECT_EQ(GetWindowLongPtrA(kids[0], GWLP_WNDPROC), after_first);
    EXPECT_EQ(GetPropA(kids[0], "__KSTRANS"), stored);
    // A procedure put in front of the transparent one since: the static is
    // still taken only once, and its messages end.
    static WNDPROC in_front = nullptr;
    in_front = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
        kids[0], GWLP_WNDPROC,
        reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            return CallWindowProcA(in_front, h, m, w, l);
        })));
    fix_says(parent);
    EXPECT_EQ(GetPropA(kids[0], "__KSTRANS"), stored);
    // A text longer than 255 bytes is drawn whole: the static keeps it.
    const std::string long_text(600, 'x');
    SetWindowTextA(kids[0], long_text.c_str());
    EXPECT_EQ(GetWindowTextLengthA(kids[0]), 600);
    DestroyWindow(kids[0]);
    DestroyWindow(parent);
}

// A transparent group on a plain window fills with the parent's pattern,
// lined up with it; on a dialog it erases like any control.
TEST_F(SayTest, TransparentGroupContinuesTheParentsPattern) {
    auto wnd = TWindow::make({Value(0), Value(0), Value(200), Value(300)});
    auto brush = TBrush::make({Value("DIAGCROSS"), Value(0x0000FF)});
    rt::send(Value(wnd), "SetBrush", {Value(brush)});
    ShowWindow(wnd->hwnd(), SW_SHOWNORMAL);
    user::testing::pump();
    auto group = TGroup::make({.nTop = 13,
                               .nLeft = 21,
                               .nBottom = 90,
                               .nRight = 150,
                               .cCaption = "Box",
                               .oWnd = wnd,
                               .lPixel = true,
                               .lTransparent = true});
    const HWND g = hwnd_of(Value(group));
    ASSERT_TRUE(g);
    const HDC dc = GetDC(g);
    rt::send(Value(group), "EraseBkGnd", {handle_value(dc)});
    // The parent's pattern as the parent paints it, from its own origin.
    const HDC mem = CreateCompatibleDC(dc);
    const HBITMAP bmp = CreateCompatibleBitmap(dc, 200, 200);
    const HGDIOBJ old = SelectObject(mem, bmp);
    const RECT all{0, 0, 200, 200};
    FillRect(mem, &all, brush_handle(Value(brush)));
    int differing = 0;
    for (int y = 30; y < 46; ++y)
        for (int x = 30; x < 46; ++x)
            differing += GetPixel(dc, x, y) != GetPixel(mem, x + 21, y + 13);
    EXPECT_EQ(differing, 0);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(g, dc);
    rt::send(Value(group), "End");
}

} // namespace
} // namespace kestrel::dialog_test

namespace kestrel::dialog_test {
namespace {

// Transparent texts and check boxes over a pattern brush: around the text
// the parent's pattern shows, lined up with the parent's own.
TEST_F(SayTest, TransparentControlsShowTheParentsPatternLinedUp) {
    auto dlg = pixel_dialog(0, 0, 200, 300);
    auto brush = TBrush::make({Value("DIAGCROSS"), Value(0x0000FF)});
    rt::send(Value(dlg), "SetBrush", {Value(brush)});
    auto say = TSay::make({.nRow = 13,
                           .nCol = 21,
                           .bText = rt::make_block([](Args) { return Value("i"); }),
                           .oWnd = dlg,
                           .lPixel = true,
                           .nWidth = 60,
                           .nHeight = 20,
                           .lTransparent = true});
    auto box = TCheckBox::make({.nRow = 50,
                                .nCol = 37,
                                .cCaption = "i",
                                .oWnd = dlg,
                                .nWidth = 90,
                                .nHeight = 20,
                                .lPixel = true});
    box->member(TControl::k_lTransparent) = true;
    rt::send(Value(box), "SetBrush", {Value(brush)});
    show_modeless(*dlg);
    // The parent's pattern as the parent paints it, from its own origin.
    const HDC screen = GetDC(dlg->hwnd());
    const HDC mem = CreateCompatibleDC(screen);
    const HBITMAP bmp = CreateCompatibleBitmap(screen, 300, 300);
    const HGDIOBJ old = SelectObject(mem, bmp);
    const RECT all{0, 0, 300, 300};
    FillRect(mem, &all, brush_handle(Value(brush)));
    for (const HWND h : {say->hwnd(), box->hwnd()}) {
        ASSERT_TRUE(h);
        InvalidateRect(h, nullptr, TRUE);
        UpdateWindow(h);
        POINT at{0, 0};
        MapWindowPoints(h, dlg->hwnd(), &at, 1);
        const HDC dc = GetDC(h);
        int differing = 0;
        // The right part of the control, past its one-letter text.
        for (int y = 4; y < 16; ++y)
            for (int x = 40; x < 58; ++x)
                differing += GetPixel(dc, x, y) != GetPixel(mem, x + at.x, y + at.y);
        EXPECT_EQ(differing, 0);
        ReleaseDC(h, dc);
    }
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(dlg->hwnd(), screen);
}

} // namespace
} // namespace kestrel::dialog_test
