// Multi-line edit controls: word wrap at the control's width and after a
// new font, the line messages over wrapped and hard lines, scrolling by the
// bars, the wheel and the caret, and positions and points agreeing.
#include "platform/user/controls/edit_fixture.h"

#include <win32/wingdi.h>

namespace kestrel::user::test {
namespace {

using MultiLine = Edits;

// A multi-line edit control wraps words only while ES_AUTOHSCROLL is absent, so adding that style
// here would turn the wrapping tests into tests of hard lines.
constexpr DWORD kWrap = ES_MULTILINE | ES_AUTOVSCROLL;

std::u16string line(HWND e, int n) {
    char16_t buf[128] = {};
    // EM_GETLINE takes the buffer's capacity from its first WORD and then overwrites it with text.
    // It adds no terminator, so the string is built from the returned count: for the row "ab", 127
    // goes in and 2 comes back. Rows longer than 127 characters would be cut.
    buf[0] = 127;
    const auto got = SendMessageW(e, EM_GETLINE, n, reinterpret_cast<LPARAM>(buf));
    return std::u16string(buf, static_cast<std::size_t>(got));
}

std::vector<std::u16string> rows(HWND e) {
    std::vector<std::u16string> out;
    // Wrapped rows are counted like hard ones, and EM_GETLINE leaves line breaks out, so the rows
    // joined together lack every \r\n of the text.
    const auto n = SendMessageW(e, EM_GETLINECOUNT, 0, 0);
    for (int i = 0; i < n; ++i)
        out.push_back(line(e, i));
    return out;
}

TEST_F(MultiLine, WordsWrapAtTheWidthAndAgainForANewFontOrSize) {
    HWND e = edit(kWrap, u"", {10, 10, 110, 200});
    SetWindowTextW(e, u"the quick brown fox jumps over the lazy dog\r\nend");
    const auto narrow = rows(e);
    ASSERT_GT(narrow.size(), 3u);
    // Every row but the last of a hard line ends after a blank, and the rows
    // put together give the text back.
    std::u16string joined;
    // The bound leaves out the last two rows, which are the tail of the first hard line and "end";
    // with five rows, 0 to 2 are checked.
    for (std::size_t i = 0; i + 2 < narrow.size(); ++i)
        EXPECT_EQ(narrow[i].back(), u' ') << i;
    for (const auto& r : narrow)
        joined += r;
    // The blanks at the wraps stay in their rows, while the hard break belongs to none, hence
    // "dogend".
    EXPECT_EQ(joined, u"the quick brown fox jumps over the lazy dogend");
    EXPECT_EQ(narrow.back(), u"end");
    // Each row fits the format rectangle.
    RECT fmt;
    SendMessageW(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&fmt));
    // No font has been set yet, so the control draws in the system font, which a fresh DC also has
    // selected. After a WM_SETFONT the font would have to be selected here before measuring.
    HDC dc = GetDC(e);
    for (const auto& r : narrow) {
        std::u16string word = r;
        // Blanks at a wrap may hang over the right edge, so only the visible part of the row has
        // to fit.
        while (!word.empty() && word.back() == u' ')
            word.pop_back();
        SIZE sz;
        GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(word.c_str()),
                              static_cast<int>(word.size()), &sz);
        EXPECT_LE(sz.cx, fmt.right - fmt.left) << std::string(word.begin(), word.end());
    }
    ReleaseDC(e, dc);

    // A larger font makes more rows; a wider window fewer.
    LOGFONTW lf{};
    lf.lfHeight = -20;
    std::u16string face = u"Arial";
    // The terminating zero comes from the zeroed lf.
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    HFONT big = CreateFontIndirectW(&lf);
    SendMessageW(e, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
    EXPECT_GT(rows(e).size(), narrow.size());
    // A null font means the system font again; getting exactly the old rows back shows that
    // nothing of the larger layout is left over.
    SendMessageW(e, WM_SETFONT, 0, TRUE);
    EXPECT_EQ(rows(e), narrow);
    SetWindowPos(e, nullptr, 0, 0, 380, 200, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(rows(e), (std::vector<std::u16string>{u"the quick brown fox jumps over the lazy dog",
                                                    u"end"}));
    DestroyWindow(e);
    DeleteObject(big);
}

TEST_F(MultiLine, LineMessagesCountHardAndWrappedRows) {
    // The offsets are a0 b1 \r2 \n3, \r4 \n5, c6 d7 e8 f9 \r10 \n11, g12, so the rows start at 0,
    // 4, 6 and 12. A break counts to the row it ends, which puts 10 in row 2, and a position past
    // the end, such as 99, falls in the last row.
    HWND e = edit(ES_MULTILINE | ES_AUTOHSCROLL, u"ab\r\n\r\ncdef\r\ng");
    struct Case {
        int pos;   // a character
        int row;   // EM_LINEFROMCHAR
        int start; // EM_LINEINDEX of that row
        int len;   // EM_LINELENGTH
    } cases[] = {
        {0, 0, 0, 2}, {1, 0, 0, 2},  {2, 0, 0, 2},   {4, 1, 4, 0},   {6, 2, 6, 4},
        {9, 2, 6, 4}, {10, 2, 6, 4}, {12, 3, 12, 1}, {13, 3, 12, 1}, {99, 3, 12, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SendMessageW(e, EM_LINEFROMCHAR, c.pos, 0), c.row) << c.pos;
        EXPECT_EQ(SendMessageW(e, EM_LINEINDEX, c.row, 0), c.start) << c.pos;
        EXPECT_EQ(SendMessageW(e, EM_LINELENGTH, c.pos, 0), c.len) << c.pos;
    }
    EXPECT_EQ(SendMessageW(e, EM_GETLINECOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessageW(e, EM_LINEINDEX, 4, 0), -1);
    EXPECT_EQ(rows(e), (std::vector<std::u16string>{u"ab", u"", u"cdef", u"g"}));
    // -1: the caret's row, and the unselected rest of the selected rows.
    set_sel(e, 7, 13);
    EXPECT_EQ(SendMessageW(e, EM_LINEINDEX, -1, 0), 12);
    // Unlike EM_LINEINDEX, which took the caret at 13 in row 3, this takes the start of the
    // selection, 7, in row 2.
    EXPECT_EQ(SendMessageW(e, EM_LINEFROMCHAR, -1, 0), 2);
    // Of rows 2 and 3 only the c at 6 lies outside the selection 7 to 13.
    EXPECT_EQ(SendMessageW(e, EM_LINELENGTH, -1, 0), 1);
    // The buffer's first WORD bounds the copy.
    char16_t small[4] = {2, 0, 0, 0};
    EXPECT_EQ(SendMessageW(e, EM_GETLINE, 2, reinterpret_cast<LPARAM>(small)), 2);
    EXPECT_EQ(std::u16string(small, 2), u"cd");

    // Wrapped rows count as lines, and EM_FMTLINES shows their soft breaks.
    HWND w = edit(kWrap, u"", {10, 60, 70, 200});
    SetWindowTextW(w, u"aaa bbb ccc ddd");
    const auto n = SendMessageW(w, EM_GETLINECOUNT, 0, 0);
    ASSERT_GT(n, 1);
    // A soft break takes up no characters, so row 1 starts at the length of row 0, blank included.
    EXPECT_EQ(SendMessageW(w, EM_LINEINDEX, 1, 0), static_cast<LRESULT>(line(w, 0).size()));
    SendMessageW(w, EM_FMTLINES, TRUE, 0);
    const std::u16string soft = text(w);
    EXPECT_NE(soft.find(u"\r\r\n"), std::u16string::npos);
    // The length has to count the inserted \r\r\n as well, or a caller sizing its buffer by it
    // would lose the end of the text.
    EXPECT_EQ(GetWindowTextLengthW(w), static_cast<int>(soft.size()));
    SendMessageW(w, EM_FMTLINES, FALSE, 0);
    EXPECT_EQ(text(w), u"aaa bbb ccc ddd");
}

TEST_F(MultiLine, EnterAndTabInsertOutsideADialog) {
    HWND e = edit(ES_MULTILINE | ES_AUTOHSCROLL, u"", {10, 10, 210, 100});
    SetFocus(e);
    // Enter is stored as two characters, so "two" starts at 5 and, with both tabs, the text ends
    // at 10.
    type(u"one\rtwo");
    press(VK_TAB);
    chord({VK_CONTROL}, VK_TAB);
    EXPECT_EQ(text(e), u"one\r\ntwo\t\t");
    chord({VK_CONTROL}, VK_HOME);
    chord({}, VK_DOWN);
    EXPECT_EQ(sel(e).second, 5u);
    chord({}, VK_END);
    EXPECT_EQ(sel(e).second, 10u);
    // Backspace and Delete take a line break whole.
    set_sel(e, 5, 5);
    // The caret stands after the \n; removing that alone would leave a stray \r in the text.
    press(VK_BACK);
    EXPECT_EQ(text(e), u"onetwo\t\t");
    type(u"\r");
    set_sel(e, 3, 3);
    press(VK_DELETE);
    EXPECT_EQ(text(e), u"onetwo\t\t");
    // Tabs stand at the stops EM_SETTABSTOPS gives, in dialog units.
    SetWindowTextW(e, u"a\tb");
    // Positions are signed 16-bit values packed into one result, hence the cast through short.
    const int x0 = static_cast<short>(LOWORD(SendMessageW(e, EM_POSFROMCHAR, 0, 0)));
    const int x_default = static_cast<short>(LOWORD(SendMessageW(e, EM_POSFROMCHAR, 2, 0)));
    const int stops[] = {80};
    EXPECT_TRUE(SendMessageW(e, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops)));
    const int x_wide = static_cast<short>(LOWORD(SendMessageW(e, EM_POSFROMCHAR, 2, 0)));
    EXPECT_GT(x_wide, x_default);
    // The default stop is at 32 units and the new one at 80, so the first distance is 2/5 of the
    // second: at two pixels a unit, 64 against 160. The tolerance takes up rounding to pixels.
    EXPECT_NEAR(x_default - x0, 2 * (x_wide - x0) / 5, 3); // 32 against 80 units
}

TEST_F(MultiLine, PositionsAndPointsRoundTrip) {
    for (DWORD style : {DWORD(ES_MULTILINE | ES_AUTOHSCROLL), kWrap, DWORD(ES_AUTOHSCROLL),
                        DWORD(ES_MULTILINE | ES_CENTER | ES_AUTOHSCROLL), DWORD(ES_RIGHT)}) {
        SCOPED_TRACE(style);
        const bool multi = style & ES_MULTILINE;
        HWND e = edit(style, u"", {10, 10, 130, 150});
        SetWindowTextW(e, multi ? u"first line\r\nsecond and longer line\r\n\r\nx" : u"just one");
        const int n = GetWindowTextLengthW(e);
        for (int i = 0; i < n; ++i) {
            const LRESULT p = SendMessageW(e, EM_POSFROMCHAR, i, 0);
            ASSERT_NE(p, -1) << i;
            const std::u16string s = text(e);
            if (s[i] == u'\n')
                continue; // the middle of a break is no place of its own
            // The packed x and y from EM_POSFROMCHAR are already in the form EM_CHARFROMPOS
            // expects. Its answer holds the character in the low word and the row in the high
            // word.
            const LRESULT back = SendMessageW(e, EM_CHARFROMPOS, 0, p);
            EXPECT_EQ(LOWORD(back), i) << i;
            EXPECT_EQ(HIWORD(back), SendMessageW(e, EM_LINEFROMCHAR, i, 0)) << i;
        }
        // The end of the text is a caret place but not a character, so it has no position to
        // report.
        EXPECT_EQ(SendMessageW(e, EM_POSFROMCHAR, n, 0), -1);
        // Below the last row and right of every text: the end.
        EXPECT_EQ(LOWORD(SendMessageW(e, EM_CHARFROMPOS, 0, MAKELPARAM(125, 140))), n);
        DestroyWindow(e);
    }
}

TEST_F(MultiLine, ScrollBarsTheWheelAndTheCaretScrollTogether) {
    HWND e = edit(ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER, u"", {10, 10, 150, 110});
    std::u16string s;
    for (int i = 0; i < 40; ++i)
        s += u"row " + std::u16string(1, char16_t(u'A' + i % 26)) + u"\r\n";
    s += u"last";
    SetWindowTextW(e, s.c_str());
    RECT fmt;
    SendMessageW(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&fmt));
    TEXTMETRICW tm;
    HDC dc = GetDC(e);
    GetTextMetricsW(dc, &tm);
    ReleaseDC(e, dc);
    // The division drops a partly visible last row, so this is the number of whole rows in a page.
    const int visible = (fmt.bottom - fmt.top) / tm.tmHeight;
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(e, SB_VERT, &si);
    // The range counts from 0, so the 41 rows, 40 in the loop and "last", give a maximum of 40.
    EXPECT_EQ(si.nMax, 40);
    EXPECT_EQ(si.nPage, UINT(visible));
    EXPECT_EQ(si.nPos, 0);

    // The bar's down arrow, clicked on the screen.
    RECT wr;
    GetWindowRect(e, &wr);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    heard().clear();
    // The bar is outside the client area, so the point comes from the window rectangle: one pixel
    // in for the border, then half an arrow.
    t::click(POINT{wr.right - 1 - bar / 2, wr.bottom - 1 - bar / 2});
    t::pump();
    EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
    EXPECT_EQ(GetScrollPos(e, SB_VERT), 1);
    // One click moves a single row but is heard as two notifications.
    EXPECT_EQ(notes(), (std::vector<WORD>{EN_VSCROLL, EN_VSCROLL}));

    // The caret brings its row into view; Page Down moves both a page.
    SetFocus(e);
    chord({VK_CONTROL}, VK_END);
    // The last row, 40, stands at the bottom: with 6 visible rows the first would be 35, which is
    // 41 - 6.
    EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 41 - visible);
    EXPECT_EQ(GetScrollPos(e, SB_VERT), 41 - visible);
    chord({VK_CONTROL}, VK_HOME);
    EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    press(VK_NEXT);
    EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), visible);
    EXPECT_EQ(SendMessageW(e, EM_LINEFROMCHAR, -1, 0), visible);

    // The wheel goes three rows a notch.
    POINT mid{(wr.left + wr.right) / 2, (wr.top + wr.bottom) / 2};
    t::wheel(mid, -WHEEL_DELTA);
    t::pump();
    EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), visible + 3);

    // The program scrolls too, and the bar follows.
    EXPECT_EQ(SendMessageW(e, EM_LINESCROLL, 0, -2), TRUE);
    EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), visible + 1);
    // The page up goes from visible + 1 back to row 1. The low word holds the rows moved, negative
    // for upwards, and the high word tells that the message was carried out.
    const LRESULT r = SendMessageW(e, EM_SCROLL, SB_PAGEUP, 0);
    EXPECT_EQ(HIWORD(r), TRUE);
    EXPECT_EQ(static_cast<short>(LOWORD(r)), -visible);
    EXPECT_EQ(GetScrollPos(e, SB_VERT), 1);
    EXPECT_EQ(SendMessageW(e, EM_GETTHUMB, 0, 0), 1);
    set_sel(e, int(s.size()), int(s.size()));
    EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 1); // EM_SETSEL does not scroll
    SendMessageW(e, EM_SCROLLCARET, 0, 0);
    EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 41 - visible);
}

TEST_F(MultiLine, HorizontalScrollingFollowsTheCaretAndTheBar) {
    HWND e = edit(ES_MULTILINE | ES_AUTOHSCROLL | WS_HSCROLL, u"", {10, 10, 110, 80});
    SetWindowTextW(e, u"short\r\na line much wider than the control can show at once");
    SetFocus(e);
    // Character 7 starts the second line, after the five letters of "short" and its break. Its x
    // falls as the view scrolls right and can go negative.
    const LRESULT start = SendMessageW(e, EM_POSFROMCHAR, 7, 0);
    chord({VK_CONTROL}, VK_END);
    EXPECT_GT(GetScrollPos(e, SB_HORZ), 0);
    EXPECT_LT(static_cast<short>(LOWORD(SendMessageW(e, EM_POSFROMCHAR, 7, 0))),
              static_cast<short>(LOWORD(start)));
    const int far = GetScrollPos(e, SB_HORZ);
    heard().clear();
    SendMessageW(e, WM_HSCROLL, SB_PAGELEFT, 0);
    EXPECT_LT(GetScrollPos(e, SB_HORZ), far);
    EXPECT_EQ(notes(), (std::vector<WORD>{EN_HSCROLL}));
    SendMessageW(e, WM_HSCROLL, SB_LEFT, 0);
    EXPECT_EQ(GetScrollPos(e, SB_HORZ), 0);
    // The whole packed position is compared, so the row must not have moved vertically either.
    EXPECT_EQ(SendMessageW(e, EM_POSFROMCHAR, 7, 0), start);
}

TEST_F(MultiLine, RowsAfterEditsAreTheRowsOfTheTextLaidOutAfresh) {
    // Edits at places that join, split and rewrap lines; after each, the
    // control's rows are those of a new control given its whole text.
    HWND e = edit(kWrap, u"", {10, 10, 110, 250});
    SetWindowTextW(e, u"alpha beta gamma delta\r\nepsilon\r\n\r\nzeta eta theta iota kappa");
    // The offsets below apply to the text as the earlier edits left it. After "wordy " goes in, 22
    // to 24 covers the blank and the d of "delta". Later a break lies at 4 and 5: "\r" replaces
    // its \n, and "\n" at 6 then makes \r\r\n. The end 200 is clamped, so that edit replaces
    // everything.
    struct Edit {
        int a, b;
        const char16_t* with;
    } edits[] = {
        {6, 6, u"wordy "}, {22, 24, u""},   {3, 3, u"\r\n"},     {0, 0, u"x"},
        {10, 30, u" "},    {5, 6, u"\r"},   {6, 6, u"\n"},       {2, 2, u"long long long long "},
        {0, 200, u"a b"},  {3, 3, u"\r\n"}, {0, 0, u"\r\n\r\n"},
    };
    for (const Edit& ed : edits) {
        set_sel(e, ed.a, ed.b);
        SendMessageW(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(ed.with));
        const std::u16string now = text(e);
        // Style and rectangle must equal those of e, since the wrap width follows from them.
        HWND fresh = edit(kWrap, now.c_str(), {10, 10, 110, 250});
        EXPECT_EQ(rows(e), rows(fresh)) << std::string(now.begin(), now.end());
        // The end position is included, because the caret can stand there, on an empty last row
        // too.
        for (int i = 0; i <= static_cast<int>(now.size()); ++i)
            ASSERT_EQ(SendMessageW(e, EM_LINEFROMCHAR, i, 0),
                      SendMessageW(fresh, EM_LINEFROMCHAR, i, 0))
                << i;
        DestroyWindow(fresh);
    }
}

TEST_F(MultiLine, ALargeTextEditsAndScrollsInPlace) {
    HWND e = edit(ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, u"", {10, 10, 210, 210});
    // Zero lifts the limit to its maximum. The text is 20000 lines of 27 characters, 540000 in
    // all, far over the default limit, which would stop the typing below.
    SendMessageW(e, EM_SETLIMITTEXT, 0, 0);
    std::u16string s;
    for (int i = 0; i < 20000; ++i)
        s += u"line number " + std::u16string(1, char16_t(u'0' + i % 10)) + u" of the text\r\n";
    SetWindowTextW(e, s.c_str());
    const LRESULT lines = SendMessageW(e, EM_GETLINECOUNT, 0, 0);
    // The final break adds an empty row. The count also proves that no line wrapped at this width,
    // which the row numbers below rely on.
    ASSERT_EQ(lines, 20001);
    const int mid = static_cast<int>(SendMessageW(e, EM_LINEINDEX, 10000, 0));
    set_sel(e, mid, mid);
    SetFocus(e);
    SendMessageW(e, EM_SCROLLCARET, 0, 0);
    type(u"X\r");
    EXPECT_EQ(SendMessageW(e, EM_GETLINECOUNT, 0, 0), 20002);
    EXPECT_EQ(line(e, 10000), u"X");
    // X and its two-character break push the old row 10000 down by one row and three characters.
    EXPECT_EQ(SendMessageW(e, EM_LINEINDEX, 10001, 0), mid + 3);
    EXPECT_EQ(SendMessageW(e, EM_LINEINDEX, 20001, 0), static_cast<LRESULT>(s.size() + 3));
    // The first Backspace takes the break, the second the X, which must give back the text
    // exactly.
    press(VK_BACK);
    press(VK_BACK);
    EXPECT_EQ(text(e), s);
}

} // namespace
} // namespace kestrel::user::test
