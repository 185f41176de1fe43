// What edit controls look like, read back from the screen: the selection in
// the highlight colours over one row and over two, hidden while the focus
// is elsewhere unless ES_NOHIDESEL, the caret blinking at its place, and the
// grey of a read-only control.
#include "platform/user/controls/edit_fixture.h"

namespace kestrel::user::test {
namespace {

using EditPictures = Edits;

// Reads the screen and not the window's own DC, so a paint still waiting is missed; the tests pump
// before they call this.
COLORREF pixel(HWND h, int x, int y) {
    POINT p{x, y};
    ClientToScreen(h, &p);
    return t::screen_pixel(p.x, p.y);
}

// How many pixels of `r` (client coordinates) have colour `c`.
int count(HWND h, RECT r, COLORREF c) {
    // Right and bottom are exclusive. An empty or reversed rectangle counts 0, which a check for 0
    // would accept.
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += pixel(h, x, y) == c;
    return n;
}

// EM_POSFROMCHAR packs x in the low word and y in the high one. The casts through short keep the
// sign of a character scrolled off to the left, where -3 would otherwise read as 65533.
POINT at(HWND e, int pos) {
    const LRESULT p = SendMessageW(e, EM_POSFROMCHAR, pos, 0);
    return POINT{static_cast<short>(LOWORD(p)), static_cast<short>(HIWORD(p))};
}

// Measures the font a plain GetDC hands out, which matches the drawn text as long as the control
// was given no font of its own.
int line_height(HWND e) {
    HDC dc = GetDC(e);
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    ReleaseDC(e, dc);
    return tm.tmHeight;
}

const COLORREF kHighlight = GetSysColor(COLOR_HIGHLIGHT);

TEST_F(EditPictures, ASelectionShowsInTheHighlightOnlyWhileFocused) {
    HWND e = edit(ES_AUTOHSCROLL, u"hello world");
    HWND other = edit(ES_AUTOHSCROLL | ES_NOHIDESEL, u"hello world", {10, 40, 210, 64});
    const int h = line_height(e);
    set_sel(e, 0, 5);
    set_sel(other, 0, 5);
    SetFocus(e);
    t::pump();
    // The first two points span "hello", as 5 is the space after it. 10 is the last letter, so the
    // rest box ends just before the d.
    const POINT a = at(e, 0), b = at(e, 5), end = at(e, 10);
    const RECT chosen{a.x, a.y, b.x, a.y + h};
    const RECT rest{b.x + 1, a.y, end.x, a.y + h};
    const int area = (b.x - a.x) * h;
    // The highlight fills the chosen box but for the letters in it.
    EXPECT_GT(count(e, chosen, kHighlight), area / 2);
    // The sum reaches the whole box if each pixel is either background or letter colour; smoothed
    // glyph edges would break it.
    EXPECT_EQ(count(e, chosen, kHighlight) + count(e, chosen, GetSysColor(COLOR_HIGHLIGHTTEXT)),
              area);
    EXPECT_EQ(count(e, rest, kHighlight), 0);
    EXPECT_GT(count(e, rest, RGB(0, 0, 0)), 0);
    // The other control keeps its selection showing without the focus.
    EXPECT_GT(count(other, chosen, kHighlight), area / 2);

    SetFocus(other);
    t::pump();
    EXPECT_EQ(count(e, chosen, kHighlight), 0);
    EXPECT_GT(count(e, chosen, RGB(0, 0, 0)), 0);
    EXPECT_GT(count(other, chosen, kHighlight), area / 2);
}

TEST_F(EditPictures, ASelectionOverTwoRowsHighlightsTheirParts) {
    HWND e = edit(ES_MULTILINE | ES_AUTOHSCROLL, u"first row\r\nsecond row", {10, 10, 210, 80});
    const int h = line_height(e);
    SetFocus(e);
    set_sel(e, 6, 17); // "row" and "second"
    t::pump();
    // Row one is 0 to 8, the line break 9 and 10, "second" 11 to 16. The w at 8 is the last
    // character of its row, so that box covers just "ro"; 17 is the space where the selection
    // stops.
    const POINT r0a = at(e, 6), r0b = at(e, 8), r1a = at(e, 11), r1b = at(e, 17);
    EXPECT_EQ(r1a.y, r0a.y + h);
    EXPECT_GT(count(e, RECT{r0a.x, r0a.y, r0b.x, r0a.y + h}, kHighlight), 0);
    EXPECT_GT(count(e, RECT{r1a.x, r1a.y, r1b.x, r1a.y + h}, kHighlight), 0);
    EXPECT_EQ(count(e, RECT{0, r0a.y, r0a.x - 1, r0a.y + h}, kHighlight), 0);
    EXPECT_EQ(count(e, RECT{r1b.x + 1, r1a.y, 190, r1a.y + h}, kHighlight), 0);
    EXPECT_EQ(count(e, RECT{0, r1a.y + h, 190, 70}, kHighlight), 0);
}

TEST_F(EditPictures, TheCaretBlinksWhereTheSelectionEnds) {
    for (DWORD style : {DWORD(ES_AUTOHSCROLL), DWORD(ES_AUTOHSCROLL | ES_READONLY)}) {
        SCOPED_TRACE(style);
        HWND e = edit(style, u"abc");
        const int h = line_height(e);
        SetFocus(e);
        set_sel(e, 3, 3);
        t::pump();
        const int x = at(e, 2).x + 40; // the end of the text: nothing drawn there
        POINT c{};
        GetCaretPos(&c);
        const POINT past = at(e, 2);
        // Position 3 has no character to ask about, so the caret is compared with the left edge of
        // the c.
        EXPECT_GT(c.x, past.x);
        EXPECT_EQ(c.y, past.y);
        // Sampled and not assumed, because the read-only pass of the loop has another background
        // colour.
        const COLORREF back = pixel(e, x, c.y + h / 2);
        EXPECT_NE(pixel(e, c.x, c.y + h / 2), back);
        advance(GetCaretBlinkTime());
        EXPECT_EQ(pixel(e, c.x, c.y + h / 2), back);
        DestroyWindow(e);
        t::pump();
    }
}

TEST_F(EditPictures, ReadOnlyAndDisabledControlsAreGrey) {
    HWND normal = edit(ES_AUTOHSCROLL, u"text");
    HWND fixed = edit(ES_AUTOHSCROLL | ES_READONLY, u"text", {10, 40, 210, 64});
    HWND off = edit(ES_AUTOHSCROLL | WS_DISABLED, u"text", {10, 70, 210, 94});
    t::pump();
    EXPECT_EQ(pixel(normal, 150, 10), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(pixel(fixed, 150, 10), GetSysColor(COLOR_3DFACE));
    EXPECT_EQ(pixel(off, 150, 10), GetSysColor(COLOR_3DFACE));
    // Position 3 is the left edge of the last t, and 8 more pixels take in the letter itself.
    const RECT word{0, 0, at(normal, 3).x + 8, line_height(normal)};
    EXPECT_GT(count(fixed, word, RGB(0, 0, 0)), 0);
    EXPECT_EQ(count(off, word, RGB(0, 0, 0)), 0);
    EXPECT_GT(count(off, word, GetSysColor(COLOR_GRAYTEXT)), 0);
    // The parent asked with WM_CTLCOLORSTATIC for those two.
    std::vector<HWND> asked;
    // The message carries the child's handle in lParam. An editable control asks with
    // WM_CTLCOLOREDIT, so normal must be absent.
    for (const Heard& h : of(WM_CTLCOLORSTATIC))
        asked.push_back(reinterpret_cast<HWND>(h.lp));
    EXPECT_NE(std::find(asked.begin(), asked.end(), fixed), asked.end());
    EXPECT_NE(std::find(asked.begin(), asked.end(), off), asked.end());
    EXPECT_EQ(std::find(asked.begin(), asked.end(), normal), asked.end());
}

TEST_F(EditPictures, TheCueBannerShowsOnlyOverAnEmptyField) {
    HWND e = edit(ES_AUTOHSCROLL);
    const RECT box{0, 0, 150, line_height(e)};
    EXPECT_TRUE(SendMessageW(e, EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(u"Search")));
    t::pump();
    EXPECT_GT(count(e, box, GetSysColor(COLOR_GRAYTEXT)), 0);
    char16_t back[16];
    EXPECT_TRUE(SendMessageW(e, EM_GETCUEBANNER, reinterpret_cast<WPARAM>(back), 16));
    EXPECT_EQ(std::u16string(back), u"Search");
    SetFocus(e); // not shown while focused, as asked
    t::pump();
    EXPECT_EQ(count(e, box, GetSysColor(COLOR_GRAYTEXT)), 0);
    // Taking the focus away again leaves the typed text as the one reason for the banner to stay
    // hidden.
    SetFocus(parent_);
    SetWindowTextW(e, u"typed");
    t::pump();
    EXPECT_EQ(count(e, box, GetSysColor(COLOR_GRAYTEXT)), 0);
    EXPECT_EQ(text(e), u"typed");
}

} // namespace
} // namespace kestrel::user::test
