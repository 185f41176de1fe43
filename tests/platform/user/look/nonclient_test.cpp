#include "platform/user/look/nonclient.h"

#include "platform/user/look/canvas.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

using user::look::nc_hit_test;
using user::look::nc_insets;
using user::look::nc_layout;
using user::look::NcLayout;
using user::look::NcState;

bool same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string show(const RECT& r) {
    return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + "}";
}

// Variadic because the preprocessor splits a braced list at its commas; __VA_ARGS__ joins the four
// numbers again behind RECT. The first argument is evaluated twice, once to compare and once to
// print, so it should have no side effects.
#define EXPECT_RECT(actual, ...)                                                                   \
    EXPECT_TRUE(same(actual, RECT __VA_ARGS__)) << #actual << " = " << show(actual)

// Without WS_THICKFRAME the frame is 3 pixels wide; kTool below adds that style and gets the 4
// pixel sizing frame.
constexpr DWORD kDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kTool = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;

TEST(NcLayout, OverlappedWindow) {
    // The window is 300 x 200 and placed away from the origin, which shows that the parts do not
    // depend on its position. The client area starts at 4 for the frame + 18 for the caption + 1
    // for the line below it = 23, and ends at 300 - 4 = 296 and 200 - 4 = 196.
    NcLayout l = nc_layout(RECT{100, 100, 400, 300}, WS_OVERLAPPEDWINDOW, 0, false);
    EXPECT_EQ(l.frame, 4);
    EXPECT_TRUE(l.sizable);
    EXPECT_RECT(l.caption, {4, 4, 296, 22});
    EXPECT_RECT(l.client, {4, 23, 296, 196});
    // Buttons are 16 x 14 and laid out from the right: close ends 2 before the caption's end at
    // 296, maximise follows after a gap of 2, and minimise touches maximise at 260.
    EXPECT_RECT(l.close_button, {278, 6, 294, 20});
    EXPECT_RECT(l.max_button, {260, 6, 276, 20});
    EXPECT_RECT(l.min_button, {244, 6, 260, 20});
    EXPECT_RECT(l.sys_icon, {6, 5, 22, 21});
    // A part the window does not have is an all-zero rectangle, which contains no point.
    EXPECT_RECT(l.help_button, {0, 0, 0, 0});
    // The client area moved by the window's origin: {4,23,296,196} plus 100 on each number.
    EXPECT_RECT(l.client_in_window_coords(), {104, 123, 396, 296});
}

TEST(NcLayout, StylesTable) {
    // The client top adds up what lies above it: with a menu bar it is 4 + 19 + 19 = 42, in a
    // dialog 3 + 19 = 22, and in a tool window with its smaller caption 4 + 16 = 20. Scroll bars
    // take 16 inside the client edge, so a width of 100 leaves 100 - 2 - 16 = 82. The menu flag
    // has no effect on a child window.
    struct Case {
        const char* name;
        DWORD style, exstyle;
        bool menu;
        RECT window, client;
    } cases[] = {
        {"dialog frame", kDialog, WS_EX_DLGMODALFRAME, false, {0, 0, 200, 100}, {3, 22, 197, 97}},
        {"modal frame without caption",
         WS_POPUP,
         WS_EX_DLGMODALFRAME,
         false,
         {0, 0, 50, 50},
         {3, 3, 47, 47}},
        {"thin border", WS_CHILD | WS_BORDER, 0, false, {0, 0, 50, 30}, {1, 1, 49, 29}},
        {"no frame", WS_CHILD, 0, false, {0, 0, 50, 30}, {0, 0, 50, 30}},
        {"client edge and scroll bars",
         WS_CHILD | WS_VSCROLL | WS_HSCROLL,
         WS_EX_CLIENTEDGE,
         false,
         {0, 0, 100, 80},
         {2, 2, 82, 62}},
        {"static edge", WS_CHILD, WS_EX_STATICEDGE, false, {0, 0, 40, 40}, {1, 1, 39, 39}},
        {"menu bar", WS_OVERLAPPEDWINDOW, 0, true, {0, 0, 300, 200}, {4, 42, 296, 196}},
        {"children have no menu bar",
         WS_CHILD | WS_CAPTION,
         0,
         true,
         {0, 0, 100, 100},
         {3, 22, 97, 97}},
        {"tool window", kTool, WS_EX_TOOLWINDOW, false, {0, 0, 100, 100}, {4, 20, 96, 96}},
        {"too small for its frame",
         WS_OVERLAPPEDWINDOW | WS_VSCROLL,
         0,
         false,
         {0, 0, 10, 10},
         {4, 6, 4, 6}},
    };
    for (const Case& c : cases) {
        NcLayout l = nc_layout(c.window, c.style, c.exstyle, c.menu);
        EXPECT_TRUE(same(l.client, c.client)) << c.name << ": " << show(l.client);
        // Holds even when the frame needs more room than the window has: the 10 x 10 case comes
        // out as the empty {4,6,4,6} and not inside out, so code that computes a width or height
        // gets no negative number.
        EXPECT_LE(l.client.left, l.client.right) << c.name;
        EXPECT_LE(l.client.top, l.client.bottom) << c.name;
    }
}

TEST(NcLayout, PartsOfScrollBarsAndSmallCaptions) {
    // The bars lie inside the 2 pixel client edge. Each one stops where the other begins, leaving
    // the 16 x 16 corner at (82,62) as the size box.
    NcLayout s =
        nc_layout(RECT{0, 0, 100, 80}, WS_CHILD | WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE, false);
    EXPECT_RECT(s.client_edge, {0, 0, 100, 80});
    EXPECT_RECT(s.vscroll, {82, 2, 98, 62});
    EXPECT_RECT(s.hscroll, {2, 62, 82, 78});
    EXPECT_RECT(s.size_box, {82, 62, 98, 78});

    // A tool window has a caption 15 high and a 12 x 12 close button, and neither a system icon
    // nor a maximise button.
    NcLayout t = nc_layout(RECT{0, 0, 100, 100}, kTool, WS_EX_TOOLWINDOW, false);
    EXPECT_RECT(t.caption, {4, 4, 96, 19});
    EXPECT_RECT(t.close_button, {82, 5, 94, 17});
    EXPECT_RECT(t.sys_icon, {0, 0, 0, 0});
    EXPECT_RECT(t.max_button, {0, 0, 0, 0});

    // The help button takes the place next to close, with the same gap of 2: close starts at 179,
    // so help ends at 177.
    NcLayout h = nc_layout(RECT{0, 0, 200, 100}, kDialog, WS_EX_CONTEXTHELP, false);
    EXPECT_RECT(h.close_button, {179, 5, 195, 19});
    EXPECT_RECT(h.help_button, {161, 5, 177, 19});
}

TEST(NcInsets, MatchWhatTheLayoutLeavesAround) {
    // The result is a RECT used as four thicknesses, left, top, right and bottom, and not as a
    // position. A border of 1 plus a client edge of 2 gives 3 on every side.
    struct Case {
        DWORD style, exstyle;
        bool menu, scroll;
        RECT want;
    } cases[] = {
        {WS_OVERLAPPEDWINDOW, 0, false, false, {4, 23, 4, 4}},
        {WS_OVERLAPPEDWINDOW, 0, true, false, {4, 42, 4, 4}},
        {WS_CAPTION, 0, false, false, {3, 22, 3, 3}},
        {WS_CHILD | WS_BORDER, WS_EX_CLIENTEDGE, false, false, {3, 3, 3, 3}},
        // Scroll bars are left out, as AdjustWindowRect documents, unless asked for.
        {WS_POPUP | WS_VSCROLL, 0, false, false, {0, 0, 0, 0}},
        {WS_POPUP | WS_VSCROLL, 0, false, true, {0, 0, 16, 0}},
    };
    for (const Case& c : cases) {
        RECT r = nc_insets(c.style, c.exstyle, c.menu, user::look::kMenuBar, c.scroll);
        EXPECT_TRUE(same(r, c.want)) << std::hex << c.style << ": " << show(r);
    }
}

TEST(NcHitTest, Table) {
    const NcLayout sizable = nc_layout(RECT{100, 100, 400, 300}, WS_OVERLAPPEDWINDOW, 0, false);
    const NcLayout maxed =
        nc_layout(RECT{100, 100, 400, 300}, WS_OVERLAPPEDWINDOW | WS_MAXIMIZE, 0, false);
    const NcLayout dialog = nc_layout(RECT{0, 0, 200, 100}, kDialog, WS_EX_DLGMODALFRAME, false);
    const NcLayout scrolled =
        nc_layout(RECT{0, 0, 100, 80}, WS_CHILD | WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE, false);
    const NcLayout menu = nc_layout(RECT{0, 0, 300, 200}, WS_OVERLAPPEDWINDOW, 0, true);
    // Points are in the coordinates of the window rectangle. The close button at {278,6,294,20} of
    // a window at (100,100) covers 378 to 393 across and 106 to 119 down, so (385,112) hits it.
    // Right and bottom are exclusive: 399 is still the frame and 400 is outside. The menu bar
    // keeps its last row, 41, and the client area starts at 42.
    struct Case {
        const NcLayout* layout;
        POINT pt;
        int want;
    } cases[] = {
        {&sizable, {250, 200}, HTCLIENT},
        {&sizable, {99, 150}, HTNOWHERE},
        {&sizable, {400, 150}, HTNOWHERE},
        {&sizable, {100, 100}, HTTOPLEFT},
        {&sizable, {110, 101}, HTTOPLEFT}, // the corner reaches along the edge
        {&sizable, {250, 100}, HTTOP},
        {&sizable, {101, 200}, HTLEFT},
        {&sizable, {399, 110}, HTTOPRIGHT},
        {&sizable, {250, 299}, HTBOTTOM},
        {&sizable, {399, 299}, HTBOTTOMRIGHT},
        {&sizable, {101, 290}, HTBOTTOMLEFT},
        {&sizable, {250, 110}, HTCAPTION},
        {&sizable, {385, 112}, HTCLOSE},
        {&sizable, {368, 112}, HTMAXBUTTON},
        {&sizable, {350, 112}, HTMINBUTTON},
        {&sizable, {110, 112}, HTSYSMENU},
        {&sizable, {250, 122}, HTCAPTION}, // the line under the caption
        {&maxed, {250, 100}, HTBORDER},    // no sizing when maximised
        {&maxed, {385, 112}, HTCLOSE},
        {&dialog, {0, 50}, HTBORDER},
        {&dialog, {190, 12}, HTCLOSE},
        {&scrolled, {90, 30}, HTVSCROLL},
        {&scrolled, {30, 70}, HTHSCROLL},
        {&scrolled, {90, 70}, HTBORDER}, // size box of a window that cannot be sized
        {&scrolled, {1, 1}, HTBORDER},   // the client edge
        {&menu, {150, 30}, HTMENU},
        {&menu, {150, 41}, HTMENU},
        {&menu, {150, 42}, HTCLIENT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nc_hit_test(*c.layout, c.pt), c.want) << c.pt.x << "," << c.pt.y;
}

TEST(NcHitTest, SizeBoxOfASizableWindowSizes) {
    const NcLayout l =
        nc_layout(RECT{0, 0, 200, 200}, WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, 0, false);
    // The same corner gave HTBORDER in the table for a child without a sizing frame;
    // WS_THICKFRAME, part of WS_OVERLAPPEDWINDOW, makes it a grip.
    EXPECT_EQ(nc_hit_test(l, POINT{l.size_box.left + 3, l.size_box.top + 3}), HTSIZE);
}

TEST(NcHitTest, MinimisedWindowsAreCaptionAndItsButtons) {
    const NcLayout l = nc_layout(RECT{0, 0, 160, 24}, WS_OVERLAPPEDWINDOW | WS_MINIMIZE, 0, false);
    EXPECT_EQ(nc_hit_test(l, POINT{0, 0}), HTCAPTION);
    EXPECT_EQ(nc_hit_test(l, POINT{80, 2}), HTCAPTION);
    EXPECT_EQ(nc_hit_test(l, POINT{80, 23}), HTCAPTION);
    EXPECT_EQ(nc_hit_test(l, POINT{l.close_button.left + 2, l.close_button.top + 2}), HTCLOSE);
    EXPECT_EQ(nc_hit_test(l, POINT{l.max_button.left + 2, l.max_button.top + 2}), HTMAXBUTTON);
    EXPECT_EQ(nc_hit_test(l, POINT{l.min_button.left + 2, l.min_button.top + 2}), HTMINBUTTON);
}

// --- The painter -------------------------------------------------------------------------

constexpr COLORREF kBack = RGB(1, 2, 3);

// Counts matching pixels, with right and bottom excluded. Text is checked by such counts because
// the exact pixels depend on the font's glyph shapes.
int count_color(Canvas& cv, const RECT& r, COLORREF c) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += cv.at(x, y) == c;
    return n;
}

TEST(PaintNonclient, ActiveOverlappedWindow) {
    Canvas cv(300, 200);
    // The layout is placed at (100,100) but the canvas is just 300 x 200, so the painter must draw
    // relative to the window and leave the origin out.
    const NcLayout l = nc_layout(RECT{100, 100, 400, 300}, WS_OVERLAPPEDWINDOW, 0, false);
    NcState s;
    s.active = true;
    s.text = u"Hello";
    user::look::paint_nonclient(cv.dc(), l, s);

    // The sizing frame: raised edge, then border colour.
    EXPECT_EQ(cv.at(0, 0), sys(COLOR_3DLIGHT));
    EXPECT_EQ(cv.at(299, 199), sys(COLOR_3DDKSHADOW));
    EXPECT_EQ(cv.at(1, 100), sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(cv.at(298, 100), sys(COLOR_BTNSHADOW));
    EXPECT_EQ(cv.at(2, 100), sys(COLOR_ACTIVEBORDER));
    EXPECT_EQ(cv.at(3, 100), sys(COLOR_ACTIVEBORDER));
    // The caption runs from the active caption colour towards its gradient
    // colour; the line under it is face colour.
    EXPECT_EQ(cv.at(4, 4), sys(COLOR_ACTIVECAPTION));
    // Column 243 is the last one before the minimise button at 244. The gradient is checked there
    // by a range on its blue part, not by an exact blend.
    const COLORREF right = cv.at(243, 4);
    const COLORREF to = sys(COLOR_GRADIENTACTIVECAPTION);
    EXPECT_GT(GetBValue(right), 150);
    EXPECT_LE(GetBValue(right), GetBValue(to));
    EXPECT_EQ(cv.at(150, 22), sys(COLOR_BTNFACE));
    // Caption text in the caption text colour, between icon and buttons.
    EXPECT_GT(count_color(cv, RECT{24, 4, 120, 22}, sys(COLOR_CAPTIONTEXT)), 10);
    // The text is short and starts at the left, so the stretch before the buttons must hold none
    // of its colour.
    EXPECT_EQ(count_color(cv, RECT{150, 4, 240, 22}, sys(COLOR_CAPTIONTEXT)), 0);
    // The buttons: raised, with their glyphs.
    EXPECT_EQ(cv.at(278, 6), sys(COLOR_BTNHIGHLIGHT));
    // The button's corner plus the offset of the glyph within a 16 x 14 button.
    EXPECT_EQ(cv.at(278 + 4, 6 + 3), sys(COLOR_BTNTEXT)); // close cross
    EXPECT_EQ(cv.at(260 + 3, 6 + 2), sys(COLOR_BTNTEXT)); // maximise box, top-left
    // The system-menu icon is there; the client area is not touched.
    EXPECT_NE(cv.at(10, 10), sys(COLOR_ACTIVECAPTION));
    // The painter must not draw over the client area; (4,23) is its very first pixel, where an
    // error of one would show.
    EXPECT_EQ(cv.at(150, 100), kBack);
    EXPECT_EQ(cv.at(4, 23), kBack);
}

// The caption's text is in the caption font, which is bold, and looks it:
// it covers as many pixels as the same text drawn in that font, and clearly
// more than the regular weight of the face.
TEST(PaintNonclient, TheCaptionTextIsBold) {
    const std::u16string_view text = u"Kestrel Window";
    const NcLayout l = nc_layout(RECT{0, 0, 300, 200}, WS_OVERLAPPEDWINDOW, 0, false);
    Canvas caption(300, 200);
    NcState s;
    s.active = true;
    s.text = text;
    user::look::paint_nonclient(caption.dc(), l, s);
    const RECT text_area{l.sys_icon.right, l.caption.top, l.min_button.left - 1, l.caption.bottom};
    const int shown = count_color(caption, text_area, sys(COLOR_CAPTIONTEXT));

    auto ink = [&](LONG weight) {
        Canvas cv(300, 40, RGB(0, 0, 0));
        LOGFONTW lf = user::caption_logfont();
        lf.lfWeight = weight;
        HFONT f = CreateFontIndirectW(&lf);
        HGDIOBJ old = SelectObject(cv.dc(), f);
        SetTextColor(cv.dc(), sys(COLOR_CAPTIONTEXT));
        SetBkMode(cv.dc(), TRANSPARENT);
        TextOutW(cv.dc(), 2, 2, reinterpret_cast<LPCWSTR>(text.data()), int(text.size()));
        SelectObject(cv.dc(), old);
        DeleteObject(f);
        return count_color(cv, RECT{0, 0, 300, 40}, sys(COLOR_CAPTIONTEXT));
    };
    EXPECT_EQ(user::caption_logfont().lfWeight, FW_BOLD);
    // Stems of two pixels rather than one: half as much ink again.
    EXPECT_GT(ink(FW_BOLD), ink(FW_NORMAL) * 4 / 3);
    EXPECT_EQ(shown, ink(FW_BOLD));
}

TEST(PaintNonclient, StatesChangeWhatTheyShould) {
    const NcLayout normal = nc_layout(RECT{0, 0, 300, 200}, WS_OVERLAPPEDWINDOW, 0, false);
    const NcLayout maxed =
        nc_layout(RECT{0, 0, 300, 200}, WS_OVERLAPPEDWINDOW | WS_MAXIMIZE, 0, false);
    const NcLayout no_max = nc_layout(
        RECT{0, 0, 300, 200}, WS_OVERLAPPEDWINDOW & ~static_cast<DWORD>(WS_MAXIMIZEBOX), 0, false);
    const NcLayout edged =
        nc_layout(RECT{0, 0, 300, 200}, WS_OVERLAPPEDWINDOW, WS_EX_CLIENTEDGE, false);
    const NcLayout dialog = nc_layout(RECT{0, 0, 300, 200}, kDialog, WS_EX_DLGMODALFRAME, false);
    const NcLayout thin = nc_layout(RECT{0, 0, 300, 200}, WS_POPUP | WS_BORDER, 0, false);
    // The points come from the layout. The pressed close glyph is expected at 278 + 4 + 1 = 283
    // and 6 + 3 + 1 = 10, one pixel further than when released. Point (263,8) is the corner of the
    // maximise glyph: face colour there means the restore glyph replaced it, and shadow means it
    // is drawn greyed. A colour of -1 marks a client pixel that must stay background.
    struct Case {
        const char* name;
        const NcLayout* layout;
        bool active;
        int pressed;
        bool close_disabled;
        POINT pt;
        int color;
    } cases[] = {
        {"inactive caption", &normal, false, 0, false, {4, 4}, COLOR_INACTIVECAPTION},
        {"inactive border", &normal, false, 0, false, {2, 100}, COLOR_INACTIVEBORDER},
        {"pressed close sinks", &normal, true, HTCLOSE, false, {278, 6}, COLOR_3DDKSHADOW},
        {"pressed close moves its glyph", &normal, true, HTCLOSE, false, {283, 10}, COLOR_BTNTEXT},
        {"disabled close is etched", &normal, true, 0, true, {282, 9}, COLOR_BTNSHADOW},
        {"maximised shows restore", &maxed, true, 0, false, {263, 8}, COLOR_BTNFACE},
        {"restore glyph", &maxed, true, 0, false, {266, 8}, COLOR_BTNTEXT},
        {"missing maximise box is greyed", &no_max, true, 0, false, {263, 8}, COLOR_BTNSHADOW},
        {"client edge, outer line", &edged, true, 0, false, {4, 23}, COLOR_BTNSHADOW},
        {"client edge, inner line", &edged, true, 0, false, {5, 24}, COLOR_3DDKSHADOW},
        {"client edge, bottom right", &edged, true, 0, false, {295, 195}, COLOR_BTNHIGHLIGHT},
        {"dialog frame: face inside the edge", &dialog, true, 0, false, {2, 100}, COLOR_BTNFACE},
        {"dialog frame: no sizing border", &dialog, true, 0, false, {3, 100}, -1},
        {"thin border", &thin, true, 0, false, {0, 100}, COLOR_WINDOWFRAME},
        {"thin border only", &thin, true, 0, false, {1, 100}, -1},
    };
    for (const Case& c : cases) {
        // A new canvas for each case, so pixels from the previous state cannot satisfy the next
        // check.
        Canvas cv(300, 200);
        NcState s;
        s.active = c.active;
        s.pressed = c.pressed;
        s.close_disabled = c.close_disabled;
        user::look::paint_nonclient(cv.dc(), *c.layout, s);
        EXPECT_EQ(cv.at(c.pt.x, c.pt.y), c.color < 0 ? kBack : sys(c.color)) << c.name;
    }
}

TEST(PaintNonclient, ScrollBarsMenuAndIconHook) {
    Canvas cv(200, 150);
    const NcLayout l = nc_layout(RECT{0, 0, 200, 150}, WS_OVERLAPPEDWINDOW | WS_VSCROLL, 0, true);
    NcState s;
    // A range of 0 to 99 with a page of 10, at position 0, so the thumb sits right below the up
    // arrow.
    s.vscroll = user::look::NcScrollBar{0, 99, 10, 0, true, 0};
    RECT icon_seen{};
    // The hook just records its rectangle. As that starts out empty, a match with the layout's
    // icon shows both that the hook was called and where it was told to draw.
    s.paint_icon = [&](HDC, const RECT& r) { icon_seen = r; };
    user::look::paint_nonclient(cv.dc(), l, s);
    EXPECT_TRUE(same(icon_seen, l.sys_icon));
    EXPECT_EQ(cv.at(l.menu.left + 5, l.menu.top + 5), sys(COLOR_MENU));
    // Up arrow at the top of the bar, its glyph tip in the middle.
    const RECT& v = l.vscroll;
    EXPECT_EQ(cv.at(v.left, v.top), sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(cv.at(v.left + 7, v.top + 6), sys(COLOR_BTNTEXT));
    // The thumb at the top of the track is a raised button.
    EXPECT_EQ(cv.at(v.left, v.top + 16), sys(COLOR_BTNHIGHLIGHT));
    // The bar is 104 long, from 42 to 146, and the two arrows leave a track of 72. A tenth of that
    // is below the minimum thumb of 8, so the thumb covers rows 16 to 23 of the bar and row 19 is
    // inside its face.
    EXPECT_EQ(cv.at(v.left + 8, v.top + 19), sys(COLOR_BTNFACE));
}

TEST(ScrollbarThumb, SizeAndPosition) {
    // A bar of 100 less two arrows of 16 leaves a track of 68. A page of 50 out of 100 gives a
    // thumb of 34, from 16 to 50; a page of 10 would give 6 and is raised to 8; a page of 0 gives
    // a square of 16. The last position is 99 - 10 + 1 = 90, which puts the thumb at 84 - 8 = 76,
    // and positions outside the range are held to its ends. There is no thumb for a range of one
    // value or a bar too short for its arrows.
    struct Case {
        user::look::NcScrollBar s;
        RECT bar;
        bool has;
        int top, bottom;
    } cases[] = {
        {{0, 99, 10, 0, true, 0}, {0, 0, 16, 100}, true, 16, 24},
        {{0, 99, 10, 90, true, 0}, {0, 0, 16, 100}, true, 76, 84},
        {{0, 99, 10, 1000, true, 0}, {0, 0, 16, 100}, true, 76, 84},
        {{0, 99, 10, -5, true, 0}, {0, 0, 16, 100}, true, 16, 24},
        {{0, 99, 50, 0, true, 0}, {0, 0, 16, 100}, true, 16, 50},
        {{0, 99, 0, 99, true, 0}, {0, 0, 16, 100}, true, 68, 84},
        {{0, 99, 10, 0, false, 0}, {0, 0, 16, 100}, false, 0, 0},
        {{5, 5, 0, 5, true, 0}, {0, 0, 16, 100}, false, 0, 0},
        {{0, 99, 10, 0, true, 0}, {0, 0, 16, 30}, false, 0, 0},
    };
    for (const Case& c : cases) {
        RECT t{};
        ASSERT_EQ(user::look::scrollbar_thumb(c.bar, true, c.s, t), c.has) << c.s.pos;
        // When no thumb is reported the rectangle has no meaning, so it is not compared.
        if (!c.has)
            continue;
        EXPECT_EQ(t.top, c.top) << c.s.pos << "/" << c.s.page;
        EXPECT_EQ(t.bottom, c.bottom) << c.s.pos << "/" << c.s.page;
    }
}

} // namespace
} // namespace kestrel::test
