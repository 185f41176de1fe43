// The STATIC class: the mouse passing through or notifying, images and
// the sizes they give, the shapes' colours, text alignment read back from
// the screen, and what a new text repaints.
#include "platform/user/controls/controls_fixture.h"

#include <win32/winuser_dlg.h>

namespace kestrel::user::test {
namespace {

using Statics = Controls;

// The leftmost and rightmost columns of a control holding a pixel darker
// than the background, as the screen shows it.
std::pair<int, int> ink_columns(HWND h) {
    // Reads the finished screen column by column, so the control has to be visible and painted. A
    // blank control gives {-1, -1}, which the repaint test relies on.
    RECT r;
    GetClientRect(h, &r);
    int first = -1, last = -1;
    for (int x = 0; x < r.right; ++x)
        for (int y = 0; y < r.bottom; ++y) {
            POINT p{x, y};
            ClientToScreen(h, &p);
            COLORREF c = t::screen_pixel(p.x, p.y);
            // The three channels together have to stay under 200. Black text gives 0, while a
            // middle grey of 128 per channel gives 384 and does not count.
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 200) {
                if (first < 0)
                    first = x;
                last = x;
                // One dark pixel settles a column, so the rest of it is skipped.
                break;
            }
        }
    return {first, last};
}

TEST_F(Statics, TheMouseGoesThroughUnlessAskedToNotify) {
    HWND quiet = make(u"STATIC", SS_LEFT, u"Quiet", RECT{10, 10, 110, 30}, 1);
    HWND loud = make(u"STATIC", SS_LEFT | SS_NOTIFY, u"Loud", RECT{10, 40, 110, 60}, 2);
    // WM_NCHITTEST takes screen coordinates, unlike the client coordinates of the other mouse
    // messages.
    POINT p = screen(quiet, 5, 5);
    EXPECT_EQ(SendMessageW(quiet, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), HTTRANSPARENT);
    EXPECT_EQ(SendMessageW(quiet, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    click(quiet);
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(of(WM_LBUTTONDOWN).size(), 1u); // the parent got the click
    // Two clicks in a row on the same spot make the second a double click, so it is reported as
    // STN_DBLCLK and not as another STN_CLICKED.
    click(loud);
    click(loud);
    EnableWindow(loud, FALSE);
    EnableWindow(loud, TRUE);
    EXPECT_EQ(commands(), (std::vector<WORD>{STN_CLICKED, STN_DBLCLK, STN_DISABLE, STN_ENABLE}));
    for (const Heard& h : of(WM_COMMAND)) {
        // The low word holds the control's id and the high word the notification, so this proves
        // that none came from the first label.
        EXPECT_EQ(LOWORD(h.wp), 2);
        EXPECT_EQ(reinterpret_cast<HWND>(h.lp), loud);
    }
}

TEST_F(Statics, ImagesAreKeptAndSizeTheControl) {
    // No pixels are given, since the cases look at the handle and the size and not at the picture.
    HBITMAP bmp = CreateBitmap(24, 12, 1, 32, nullptr);
    HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512)); // IDI_APPLICATION
    struct Case {
        DWORD style;
        UINT type;
        HANDLE image;
        bool taken;
        SIZE size; // the client afterwards
    } cases[] = {
        {SS_BITMAP, IMAGE_BITMAP, bmp, true, {24, 12}},
        {SS_BITMAP | SS_CENTERIMAGE, IMAGE_BITMAP, bmp, true, {100, 50}},
        {SS_BITMAP | SS_REALSIZECONTROL, IMAGE_BITMAP, bmp, true, {100, 50}},
        {SS_BITMAP, IMAGE_ICON, icon, false, {100, 50}}, // the wrong kind
        {SS_ICON, IMAGE_ICON, icon, true, {32, 32}},
        {SS_LEFT, IMAGE_BITMAP, bmp, false, {100, 50}}, // a text holds no image
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        HWND h = make(u"STATIC", c.style, u"", RECT{10, 10, 110, 60});
        // The message answers the image held before, which is none for a new control. A refused
        // image gives 0 as well, so the next check is what tells the two apart.
        EXPECT_EQ(SendMessageW(h, STM_SETIMAGE, c.type, reinterpret_cast<LPARAM>(c.image)), 0);
        EXPECT_EQ(SendMessageW(h, STM_GETIMAGE, c.type, 0),
                  c.taken ? reinterpret_cast<LRESULT>(c.image) : 0);
        RECT r;
        GetClientRect(h, &r);
        // The control starts at 100 by 50 with no border. A plain bitmap or icon style shrinks it
        // to the image, 24 by 12 or 32 by 32. SS_CENTERIMAGE and SS_REALSIZECONTROL keep the size
        // given, and so does a refused image.
        EXPECT_EQ(r.right, c.size.cx);
        EXPECT_EQ(r.bottom, c.size.cy);
        DestroyWindow(h);
    }
    // The icon messages answer the old icon; SS_RIGHTJUST keeps the lower
    // right corner in place.
    HWND h = make(u"STATIC", SS_ICON | SS_RIGHTJUST, u"", RECT{10, 10, 110, 60});
    EXPECT_EQ(SendMessageW(h, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0), 0);
    EXPECT_EQ(SendMessageW(h, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(icon));
    // Setting no icon gives the old one back. The rectangle read next is still 32 wide, so taking
    // the icon away does not restore the first size.
    EXPECT_EQ(SendMessageW(h, STM_SETICON, 0, 0), reinterpret_cast<LRESULT>(icon));
    RECT wr;
    GetWindowRect(h, &wr);
    MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&wr), 2);
    EXPECT_EQ(wr.right, 110);
    EXPECT_EQ(wr.bottom, 60);
    EXPECT_EQ(wr.left, 110 - 32);
    // The controls that held the bitmap were destroyed in the loop. The icon is a shared system
    // one and must not be destroyed.
    DeleteObject(bmp);
}

TEST_F(Statics, ShapesAndTextArePaintedWhereTheStyleSays) {
    struct Shape {
        DWORD style;
        POINT at;
        int color;
    } shapes[] = {
        {SS_BLACKRECT, {20, 10}, COLOR_3DDKSHADOW}, {SS_GRAYRECT, {20, 10}, COLOR_3DSHADOW},
        {SS_WHITERECT, {20, 10}, COLOR_3DHILIGHT},  {SS_GRAYFRAME, {0, 10}, COLOR_3DSHADOW},
        {SS_ETCHEDHORZ, {20, 0}, COLOR_3DSHADOW},   {SS_ETCHEDHORZ, {20, 1}, COLOR_3DHILIGHT},
        {SS_ETCHEDVERT, {0, 10}, COLOR_3DSHADOW},
    };
    // Each shape is judged by one pixel on the part its style colours. An etched line needs two
    // cases: row 0 is the shadow and row 1 the highlight.
    for (const Shape& s : shapes) {
        HWND h = make(u"STATIC", s.style, u"", RECT{10, 10, 110, 40});
        POINT p = screen(h, s.at.x, s.at.y);
        EXPECT_EQ(t::screen_pixel(p.x, p.y), GetSysColor(s.color)) << s.style;
        // A frame draws just its edge, so a point further in still shows the parent.
        if (s.style == SS_GRAYFRAME) {
            POINT inside = screen(h, 20, 10);
            EXPECT_EQ(t::screen_pixel(inside.x, inside.y), kParentColor);
        }
        DestroyWindow(h);
        // Lets the parent repaint the place before the next control is created on it.
        t::pump();
    }

    struct Text {
        DWORD style;
        int first_min, first_max, last_min, last_max;
    } texts[] = {
        {SS_LEFT, 0, 1, 10, 60},
        {SS_RIGHT, 140, 190, 195, 199},
        {SS_CENTER, 60, 90, 110, 140},
        {SS_LEFT | SS_ENDELLIPSIS, 0, 1, 150, 199}, // cut with "..." instead of wrapped
    };
    // The control is 200 wide, so its last column is 199. The limits leave room for the width of
    // the letters: right-aligned text has to end within 195 to 199, and centred text lies evenly
    // around column 100. The shortened text has to reach at least column 150, which shows that it
    // fills the line.
    for (const Text& c : texts) {
        const char16_t* text =
            (c.style & SS_ENDELLIPSIS) ? u"A text far too long to fit in the line" : u"Label";
        HWND h = make(u"STATIC", c.style, text, RECT{10, 50, 210, 70});
        auto [first, last] = ink_columns(h);
        EXPECT_GE(first, c.first_min) << c.style;
        EXPECT_LE(first, c.first_max) << c.style;
        EXPECT_GE(last, c.last_min) << c.style;
        EXPECT_LE(last, c.last_max) << c.style;
        DestroyWindow(h);
        t::pump();
    }
}

TEST_F(Statics, ANewTextRepaintsOnlyWhatItMust) {
    HWND label = make(u"STATIC", SS_LEFT, u"Same", RECT{10, 10, 110, 30});
    HWND shape = make(u"STATIC", SS_BLACKRECT, u"", RECT{10, 40, 110, 60});
    RECT dirty;
    SetWindowTextW(label, u"Same");
    // GetUpdateRect answers whether a repaint is pending, without painting. That is why no pump
    // stands between setting a text and checking it.
    EXPECT_FALSE(GetUpdateRect(label, &dirty, FALSE));
    // A filled rectangle shows no text, so a new one gives it nothing to repaint.
    SetWindowTextW(shape, u"Anything");
    EXPECT_FALSE(GetUpdateRect(shape, &dirty, FALSE));
    SetWindowTextW(label, u"Other");
    EXPECT_TRUE(GetUpdateRect(label, &dirty, FALSE));
    // With an opaque brush the label covers its own old text, so the parent is left alone.
    EXPECT_FALSE(GetUpdateRect(parent_, &dirty, FALSE));
    t::pump();

    // Over a hollow brush the parent paints under the new text, so the old
    // one does not stay behind.
    answer() = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT& r) {
        if (msg != WM_CTLCOLORSTATIC)
            return false;
        r = reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH));
        return true;
    };
    // Makes the label paint again and receive the hollow brush before its text changes.
    InvalidateRect(label, nullptr, FALSE);
    t::pump();
    SetWindowTextW(label, u"Wide text");
    EXPECT_TRUE(GetUpdateRect(parent_, &dirty, FALSE));
    t::pump();
    // An empty text draws nothing, so any dark column found afterwards could only come from the
    // old one.
    SetWindowTextW(label, u"");
    t::pump();
    auto [first, last] = ink_columns(label);
    EXPECT_EQ(first, -1) << last; // nothing of the old text left
}

TEST_F(Statics, OwnerDrawnStaticsAskTheParent) {
    HWND h = make(u"STATIC", SS_OWNERDRAW, u"", RECT{10, 10, 60, 30}, 9);
    bool asked = false;
    // The lambda writes to a local, so the pump that delivers WM_DRAWITEM has to run inside this
    // test. Returning TRUE tells the control that the parent has drawn it.
    answer() = [&](HWND, UINT msg, WPARAM, LPARAM lp, LRESULT& r) {
        if (msg != WM_DRAWITEM)
            return false;
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        // Invalidating the whole control asks for a full drawing, hence ODA_DRAWENTIRE. The id 9
        // is the one given to make, so a request from any other control would not pass.
        asked = dis->CtlType == ODT_STATIC && dis->CtlID == 9 && dis->hwndItem == h &&
                dis->itemAction == ODA_DRAWENTIRE;
        r = TRUE;
        return true;
    };
    InvalidateRect(h, nullptr, FALSE);
    t::pump();
    EXPECT_TRUE(asked);
}

} // namespace
} // namespace kestrel::user::test
