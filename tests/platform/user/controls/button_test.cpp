// The BUTTON class driven by the mouse and the keyboard as a user would:
// state after clicks per style, the press following the mouse, the space
// bar, radio groups, notifications, and what it asks its parent for.
#include "platform/user/controls/controls_fixture.h"

#include <win32/winuser_dlg.h>

namespace kestrel::user::test {
namespace {

using Buttons = Controls;

// 100 wide and 30 high. The pixel loops and the rcItem check below rely on this size, and points
// such as (20, 15) are relative to the button's own corner.
constexpr RECT kBox{10, 10, 110, 40};

// The answer combines the check state with BST_PUSHED and BST_FOCUS. Tests compare the whole
// value, or mask out the bit they care about.
LRESULT state(HWND b) {
    return SendMessageW(b, BM_GETSTATE, 0, 0);
}

// Automatic kinds change their own check: a box goes 1, 0, 1 and a three-state box 1, 2, 0, while
// a radio button stays at 1. The manual kinds report the click and leave the check to the parent,
// so they read 0 throughout.
TEST_F(Buttons, ClicksChangeTheStateOfEachKindAndTellTheParent) {
    struct Case {
        DWORD style;
        UINT after[3]; // BM_GETCHECK after one, two and three clicks
        int clicked;   // BN_CLICKED heard in all
    } cases[] = {
        {BS_PUSHBUTTON, {0, 0, 0}, 3},
        {BS_DEFPUSHBUTTON, {0, 0, 0}, 3},
        {BS_CHECKBOX, {0, 0, 0}, 3},
        {BS_AUTOCHECKBOX, {1, 0, 1}, 3},
        {BS_3STATE, {0, 0, 0}, 3},
        {BS_AUTO3STATE, {1, 2, 0}, 3},
        {BS_RADIOBUTTON, {0, 0, 0}, 3},
        {BS_AUTORADIOBUTTON, {1, 1, 1}, 3},
        {BS_AUTOCHECKBOX | BS_PUSHLIKE, {1, 0, 1}, 3},
        {BS_OWNERDRAW, {0, 0, 0}, 3},
        {BS_GROUPBOX, {0, 0, 0}, 0}, // the mouse goes through it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // The record belongs to the fixture and would otherwise carry the previous row's clicks
        // into this row's count.
        heard().clear();
        HWND b = make(u"BUTTON", c.style, u"Button", kBox);
        for (int i = 0; i < 3; ++i) {
            // Far enough apart not to be a double click.
            advance(1000);
            click(b, 20, 15);
            EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), c.after[i]) << "click " << i;
        }
        std::vector<WORD> codes = commands();
        // Counts the one code instead of comparing the list, so other notifications do not matter
        // here.
        EXPECT_EQ(std::count(codes.begin(), codes.end(), WORD(BN_CLICKED)), c.clicked);
        for (const Heard& h : of(WM_COMMAND))
            EXPECT_EQ(reinterpret_cast<HWND>(h.lp), b);
        // The next row uses the same rectangle, so the old button must be gone before it is
        // clicked.
        DestroyWindow(b);
    }
}

// These codes tell the dialog manager how to treat a control, for example which one can be the
// default button. BS_PUSHLIKE changes the looks of a radio button but not its code.
TEST_F(Buttons, DialogCodesFollowTheKind) {
    struct Case {
        DWORD style;
        UINT code;
    } cases[] = {
        {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
        {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
        {BS_OWNERDRAW, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
        {BS_CHECKBOX, DLGC_BUTTON},
        {BS_AUTO3STATE, DLGC_BUTTON},
        {BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {BS_AUTORADIOBUTTON | BS_PUSHLIKE, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {BS_GROUPBOX, DLGC_STATIC},
    };
    for (const Case& c : cases) {
        HWND b = make(u"BUTTON", c.style, u"", kBox);
        EXPECT_EQ(SendMessageW(b, WM_GETDLGCODE, 0, 0), LRESULT(c.code)) << c.style;
        DestroyWindow(b);
    }
    HWND group = make(u"BUTTON", BS_GROUPBOX, u"", kBox);
    // WM_NCHITTEST takes screen coordinates packed in its lParam, so the point is converted first.
    // HTTRANSPARENT hands the hit to the window beneath, which is why the group box above heard no
    // clicks.
    POINT p = screen(group, 20, 15);
    EXPECT_EQ(SendMessageW(group, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), HTTRANSPARENT);
}

TEST_F(Buttons, ThePressFollowsTheMouseOutAndBack) {
    HWND b = make(u"BUTTON", BS_AUTOCHECKBOX, u"Check", kBox);
    down(b, 20, 15);
    // The capture keeps mouse messages coming to the button after the pointer leaves it; without
    // it the move out and the release outside would go elsewhere.
    EXPECT_EQ(GetCapture(), b);
    EXPECT_EQ(GetFocus(), b);
    // An exact comparison: BST_CHECKED is absent, so the check does not change on the way down.
    EXPECT_EQ(state(b), LRESULT(BST_PUSHED | BST_FOCUS));
    // x = 200 is beyond the width of 100. The button looks released, yet the press is still under
    // way, as the move back shows.
    move(b, 200, 15); // out
    EXPECT_EQ(state(b) & BST_PUSHED, 0);
    move(b, 30, 20); // and back
    EXPECT_EQ(state(b) & BST_PUSHED, BST_PUSHED);
    up(b, 30, 20);
    EXPECT_EQ(GetCapture(), nullptr);
    // The release inside is what checks the box, and the focus taken by the press stays.
    EXPECT_EQ(state(b), LRESULT(BST_CHECKED | BST_FOCUS));
    EXPECT_EQ(commands(), std::vector<WORD>{BN_CLICKED});

    // Let go outside: no click.
    advance(1000);
    // The clock was moved on first so that this press does not pair with the earlier one as a
    // double click.
    down(b, 20, 15);
    move(b, 200, 15);
    up(b, 200, 15);
    // The box was checked by the first click, so a wrongly counted click would have cleared it.
    // The command count staying at 1 confirms it.
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(commands().size(), 1u);
    EXPECT_EQ(state(b) & BST_PUSHED, 0);

    // Losing the capture in the middle ends the press without a click.
    advance(1000);
    down(b, 20, 15);
    // Taking the capture away cancels the press, so the release that follows finds nothing to
    // complete even though it lands inside the button.
    ReleaseCapture();
    up(b, 20, 15);
    EXPECT_EQ(state(b) & BST_PUSHED, 0);
    EXPECT_EQ(commands().size(), 1u);
}

TEST_F(Buttons, TheSpaceBarPressesAndReleaseClicks) {
    HWND b = make(u"BUTTON", BS_AUTOCHECKBOX, u"Check", kBox);
    // Keys go to the window with the focus, so this must come before the space bar.
    SetFocus(b);
    t::key(VK_SPACE, true);
    t::pump();
    EXPECT_EQ(state(b) & BST_PUSHED, BST_PUSHED);
    // Pressing the key only shows the button as pushed; the click and its notification wait for
    // the release.
    EXPECT_TRUE(commands().empty());
    t::key(VK_SPACE, false);
    t::pump();
    EXPECT_EQ(state(b), LRESULT(BST_CHECKED | BST_FOCUS));
    EXPECT_EQ(commands(), std::vector<WORD>{BN_CLICKED});

    // The focus leaving while the key is down takes the press with it.
    HWND other = make(u"BUTTON", BS_PUSHBUTTON, u"Other", RECT{10, 50, 110, 80}, 101);
    t::key(VK_SPACE, true);
    t::pump();
    // The release of the key now goes to the other button. The first one has to drop its pushed
    // look on losing the focus, and it stays checked because no second click happened.
    SetFocus(other);
    t::key(VK_SPACE, false);
    t::pump();
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(state(b) & BST_PUSHED, 0);
}

// A group runs from a control with WS_GROUP up to the next one that has it, so r1, r2, manual and
// r3 form one group and next starts another. The manual radio button sits in the middle to show
// that it neither ends the group nor gets cleared.
TEST_F(Buttons, AutomaticRadioButtonsClearTheRestOfTheirGroupOnly) {
    HWND r1 = make(u"BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, u"One", RECT{10, 10, 110, 30}, 1);
    HWND r2 = make(u"BUTTON", BS_AUTORADIOBUTTON, u"Two", RECT{10, 30, 110, 50}, 2);
    HWND manual = make(u"BUTTON", BS_RADIOBUTTON, u"Manual", RECT{10, 50, 110, 70}, 3);
    HWND r3 = make(u"BUTTON", BS_AUTORADIOBUTTON, u"Three", RECT{10, 70, 110, 90}, 4);
    HWND next = make(u"BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, u"Next", RECT{10, 90, 110, 110}, 5);
    // Sets the starting state directly: one checked button before r3 in its group, one manual, and
    // one in the group behind.
    for (HWND h : {r1, manual, next})
        SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0);
    click(r3);
    EXPECT_EQ(SendMessageW(r1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(r2, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(manual, BM_GETCHECK, 0, 0), BST_CHECKED); // not automatic
    EXPECT_EQ(SendMessageW(r3, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(next, BM_GETCHECK, 0, 0), BST_CHECKED); // another group

    // BM_CLICK clicks as the mouse would; a disabled button ignores it.
    SendMessageW(r2, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageW(r2, BM_GETCHECK, 0, 0), BST_CHECKED);
    // The first click cleared a button that came earlier in the group; this one clears a later
    // button, so the search has to go both ways.
    EXPECT_EQ(SendMessageW(r3, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // r1 is unchecked at this point, so a click that got through would show as a check as well as
    // a command.
    EnableWindow(r1, FALSE);
    heard().clear();
    SendMessageW(r1, BM_CLICK, 0, 0);
    click(r1);
    EXPECT_EQ(SendMessageW(r1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_TRUE(commands().empty());
}

TEST_F(Buttons, NotifyStyleReportsFocusAndDoubleClicks) {
    HWND plain = make(u"BUTTON", BS_PUSHBUTTON, u"Plain", RECT{10, 10, 110, 40}, 1);
    HWND noisy = make(u"BUTTON", BS_PUSHBUTTON | BS_NOTIFY, u"Noisy", RECT{10, 50, 110, 80}, 2);
    HWND radio = make(u"BUTTON", BS_RADIOBUTTON, u"Radio", RECT{10, 90, 110, 120}, 3);
    SetFocus(noisy);
    SetFocus(plain);
    // Two codes and not three: the plain button gains the focus too, but without BS_NOTIFY it does
    // not report it.
    EXPECT_EQ(commands(), (std::vector<WORD>{BN_SETFOCUS, BN_KILLFOCUS}));

    heard().clear();
    click(noisy);
    click(noisy); // the second is a double click
    // The first click also brings the focus, hence BN_SETFOCUS ahead of BN_CLICKED. The second
    // press reports BN_DBLCLK, and its release adds no further BN_CLICKED.
    EXPECT_EQ(commands(), (std::vector<WORD>{BN_SETFOCUS, BN_CLICKED, BN_DBLCLK}));

    // Without the style only radio buttons tell of double clicks.
    advance(1000);
    heard().clear();
    click(plain);
    click(plain);
    std::vector<WORD> codes = commands();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), WORD(BN_DBLCLK)), 0);
    advance(1000);
    heard().clear();
    // This button lacks BS_NOTIFY as well, so the one BN_DBLCLK comes from its being a radio
    // button.
    click(radio);
    click(radio);
    codes = commands();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), WORD(BN_DBLCLK)), 1);
}

TEST_F(Buttons, MessagesSetAndAnswerTheState) {
    HWND check = make(u"BUTTON", BS_CHECKBOX | BS_MULTILINE, u"Check", kBox);
    HWND push = make(u"BUTTON", BS_PUSHBUTTON, u"Push", RECT{10, 50, 110, 80});

    // A two-state box takes "indeterminate" as checked; push buttons have no check.
    SendMessageW(check, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    // Values out of range are cut to the highest state the kind has: 7 becomes checked here and
    // indeterminate on the three-state box below.
    SendMessageW(check, BM_SETCHECK, 7, 0);
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    HWND three = make(u"BUTTON", BS_3STATE, u"Three", RECT{10, 90, 110, 120});
    SendMessageW(three, BM_SETCHECK, 7, 0);
    EXPECT_EQ(SendMessageW(three, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
    SendMessageW(push, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageW(push, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // Changes the look alone. The exact value shows that the button gains no focus from it.
    SendMessageW(push, BM_SETSTATE, TRUE, 0);
    EXPECT_EQ(state(push), BST_PUSHED);
    SendMessageW(push, BM_SETSTATE, FALSE, 0);
    EXPECT_EQ(state(push), 0);

    // BM_SETSTYLE sets the low word and repaints when asked.
    t::pump();
    // The pump before this paints what was pending, so an update area found afterwards can only
    // come from the style change.
    SendMessageW(check, BM_SETSTYLE, BS_AUTOCHECKBOX, FALSE);
    RECT dirty;
    EXPECT_FALSE(GetUpdateRect(check, &dirty, FALSE));
    SendMessageW(check, BM_SETSTYLE, BS_AUTOCHECKBOX | BS_LEFTTEXT, TRUE);
    EXPECT_TRUE(GetUpdateRect(check, &dirty, FALSE));
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(check, GWL_STYLE));
    // The low word is replaced, not merged: BS_MULTILINE from the creation is gone, while WS_CHILD
    // in the high word survives.
    EXPECT_EQ(style & 0xFFFF, DWORD(BS_AUTOCHECKBOX | BS_LEFTTEXT));
    EXPECT_TRUE(style & WS_CHILD);

    // Images come back as set, each for its own type.
    HBITMAP bmp = CreateBitmap(8, 8, 1, 32, nullptr);
    // The answer is the image set before, so 0 means there was none. Setting 0 further down
    // returns the bitmap and detaches it from the button, and the test deletes it itself.
    EXPECT_EQ(SendMessageW(push, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp)), 0);
    EXPECT_EQ(SendMessageW(push, BM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bmp));
    EXPECT_EQ(SendMessageW(push, BM_GETIMAGE, IMAGE_ICON, 0), 0);
    EXPECT_EQ(SendMessageW(push, BM_SETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bmp));

    HFONT font = static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
    SendMessageW(push, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    EXPECT_EQ(SendMessageW(push, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
    DestroyWindow(push);
    DeleteObject(bmp);
}

TEST_F(Buttons, ImagesShowInsteadOfTheTextOrBesideIt) {
    // A red square, and where its pixels land.
    HDC screen_dc = GetDC(nullptr);
    // Made from the screen's DC because a fresh memory DC holds a monochrome bitmap, and a bitmap
    // compatible with that could not be red.
    HBITMAP red = CreateCompatibleBitmap(screen_dc, 12, 12);
    ReleaseDC(nullptr, screen_dc);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, red);
    RECT all{0, 0, 12, 12};
    HBRUSH fill = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(mem, &all, fill);
    DeleteObject(fill);
    // The bitmap must be out of the memory DC before the DC is deleted and the bitmap is handed to
    // a button.
    SelectObject(mem, old);
    DeleteDC(mem);
    // Returns the first and last column of the button that hold a pure red pixel. One hit settles
    // a column, so the inner loop stops there. With no red at all it gives -1 and -1.
    auto red_columns = [](HWND b) {
        int first = -1, last = -1;
        for (int x = 0; x < 100; ++x)
            for (int y = 0; y < 30; ++y) {
                POINT p = screen(b, x, y);
                if (t::screen_pixel(p.x, p.y) == RGB(255, 0, 0)) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
            }
        return std::pair{first, last};
    };
    // The range allows for small differences in layout. Centred alone, a 12 pixel image in a width
    // of 100 starts at (100 - 12) / 2 = 44, inside 43 to 45; beside the text it has to start
    // further left.
    struct Case {
        DWORD style;
        int first_min, first_max; // where the image starts
    } cases[] = {
        {BS_PUSHBUTTON | BS_BITMAP, 43, 45},         // alone, centred
        {BS_PUSHBUTTON | BS_BITMAP | BS_LEFT, 2, 6}, // alone, at the left
        {BS_PUSHBUTTON, 20, 42},                     // before the centred text
        {BS_AUTOCHECKBOX | BS_BITMAP, 17, 17},       // after the box
    };
    for (const Case& c : cases) {
        HWND b = make(u"BUTTON", c.style, u"Text", kBox);
        SendMessageW(b, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(red));
        t::pump();
        auto [first, last] = red_columns(b);
        EXPECT_GE(first, c.first_min) << c.style;
        EXPECT_LE(first, c.first_max) << c.style;
        // 12 columns span a difference of 11, so the image is neither scaled nor cut off at the
        // sides. It also catches a missing image, where the difference would be 0.
        EXPECT_EQ(last - first, 11) << c.style;
        DestroyWindow(b);
        // Lets the area under the destroyed button be repainted, so its red pixels are not found
        // in the next row.
        t::pump();
    }
    DeleteObject(red);
}

TEST_F(Buttons, OwnerDrawnButtonsAreDrawnByTheParent) {
    HWND b = make(u"BUTTON", BS_OWNERDRAW, u"", kBox, 7);
    std::vector<UINT> states;
    // Returning true means the message was handled and r is the reply; other messages return false
    // and are left to the fixture.
    answer() = [&](HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT& r) {
        if (msg != WM_DRAWITEM)
            return false;
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        EXPECT_EQ(wp, 7u);
        EXPECT_EQ(dis->CtlType, UINT(ODT_BUTTON));
        EXPECT_EQ(dis->hwndItem, b);
        // The rectangle is in the button's own coordinates, so its right edge is the width, 100,
        // and not the 110 of kBox.
        EXPECT_EQ(dis->rcItem.right, 100);
        // Keeps the two bits the test follows, so other state flags cannot upset the comparisons.
        states.push_back(dis->itemState & (ODS_SELECTED | ODS_FOCUS));
        r = TRUE;
        return true;
    };
    InvalidateRect(b, nullptr, FALSE);
    t::pump();
    down(b, 10, 10);
    up(b, 10, 10);
    // At least one drawing each for idle, pressed and released. More are allowed, because gaining
    // the focus and being pressed may be drawn separately; hence the search for the pressed state
    // between the fixed first and last.
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.front(), 0u);
    EXPECT_NE(std::find(states.begin(), states.end(), UINT(ODS_SELECTED | ODS_FOCUS)),
              states.end());
    EXPECT_EQ(states.back(), UINT(ODS_FOCUS));
}

TEST_F(Buttons, PushButtonsAskForButtonColoursAndTheOthersForStaticOnes) {
    struct Case {
        DWORD style;
        UINT asks;
    } cases[] = {
        {BS_PUSHBUTTON, WM_CTLCOLORBTN},      {BS_AUTOCHECKBOX | BS_PUSHLIKE, WM_CTLCOLORBTN},
        {BS_AUTOCHECKBOX, WM_CTLCOLORSTATIC}, {BS_RADIOBUTTON, WM_CTLCOLORSTATIC},
        {BS_GROUPBOX, WM_CTLCOLORSTATIC},
    };
    for (const Case& c : cases) {
        HWND b = make(u"BUTTON", c.style, u"Text", kBox);
        // Drops what the creation caused, so the first message heard below comes from the repaint.
        heard().clear();
        InvalidateRect(b, nullptr, FALSE);
        t::pump();
        // An ASSERT, because front() needs an element to look at.
        ASSERT_FALSE(heard().empty()) << c.style;
        EXPECT_EQ(heard().front().msg, c.asks) << c.style;
        EXPECT_EQ(reinterpret_cast<HWND>(heard().front().lp), b);
        DestroyWindow(b);
    }

    // The answered text colour writes the text; the brush fills what the
    // control does not cover itself.
    HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
    answer() = [&](HWND, UINT msg, WPARAM wp, LPARAM, LRESULT& r) {
        if (msg != WM_CTLCOLORBTN && msg != WM_CTLCOLORSTATIC)
            return false;
        // wParam carries the DC the control is about to draw with, so a colour set here applies to
        // its text.
        SetTextColor(reinterpret_cast<HDC>(wp), RGB(255, 0, 0));
        r = reinterpret_cast<LRESULT>(green);
        return true;
    };
    for (DWORD style : {DWORD(BS_PUSHBUTTON), DWORD(BS_AUTOCHECKBOX)}) {
        HWND b = make(u"BUTTON", style, u"WWW", kBox);
        int red = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 100; ++x) {
                POINT p = screen(b, x, y);
                red += t::screen_pixel(p.x, p.y) == RGB(255, 0, 0);
            }
        // A loose bound, since the exact number depends on the font, and smoothed glyph edges are
        // not pure red and do not count.
        EXPECT_GT(red, 10) << style;
        DestroyWindow(b);
    }
    HWND check = make(u"BUTTON", BS_AUTOCHECKBOX, u"WWW", kBox);
    // x = 95 is inside the control but to the right of the box and its short text, so what shows
    // there is the background filled with the answered brush.
    POINT beyond = screen(check, 95, 15);
    EXPECT_EQ(t::screen_pixel(beyond.x, beyond.y), RGB(0, 160, 0));
    DeleteObject(green);
}

} // namespace
} // namespace kestrel::user::test
