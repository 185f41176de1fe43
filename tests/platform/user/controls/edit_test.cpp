// The EDIT class driven by the keyboard and the mouse as a user would:
// caret and selection after each key, the clipboard, undo, the styles that
// filter or refuse input, the text limit, and what the parent hears.
#include "platform/user/controls/edit_fixture.h"

namespace kestrel::user::test {
namespace {

// Each step starts from what the one before left, so their order matters. The words begin at 0, 4
// and 8 and the text ends at 13. From 4-5, with the caret at 5, Shift+Ctrl+Right goes on to 8 and
// keeps the anchor at 4.
TEST_F(Edits, KeysMoveTheCaretAndTheSelection) {
    HWND e = edit(ES_AUTOHSCROLL, u"one two three");
    SetFocus(e);
    set_sel(e, 0, 0);
    struct Step {
        std::initializer_list<UINT> held;
        UINT vk;
        DWORD a, b; // EM_GETSEL after the key
    } steps[] = {
        {{}, VK_END, 13, 13},
        {{VK_CONTROL}, VK_LEFT, 8, 8},
        {{VK_CONTROL}, VK_LEFT, 4, 4},
        {{VK_SHIFT}, VK_RIGHT, 4, 5},
        {{VK_SHIFT, VK_CONTROL}, VK_RIGHT, 4, 8},
        {{}, VK_LEFT, 4, 4}, // a selection collapses to its start
        {{VK_SHIFT}, VK_HOME, 0, 4},
        {{}, VK_RIGHT, 4, 4}, // ... or its end
        {{VK_CONTROL}, VK_RIGHT, 8, 8},
        {{VK_SHIFT}, VK_END, 8, 13},
        {{}, VK_HOME, 0, 0},
        {{}, VK_DOWN, 1, 1}, // a single line takes Up and Down as Left and Right
        {{}, VK_UP, 0, 0},
    };
    for (const Step& s : steps) {
        chord(s.held, s.vk);
        EXPECT_EQ(sel(e), std::make_pair(s.a, s.b)) << "key " << s.vk;
    }
}

// The actions go to whichever control has the focus and build on one another. Ctrl+Backspace at 10
// in "hello worl" deletes back to the word start at 6; after Shift+End the typed X replaces the
// five characters left; the last Backspace finds an empty text and changes nothing.
TEST_F(Edits, TypingAndDeletingEditTheText) {
    HWND e = edit(ES_AUTOHSCROLL);
    SetFocus(e);
    struct Step {
        std::function<void()> act;
        const char16_t* text;
        DWORD caret;
    } steps[] = {
        {[] { type(u"hello world"); }, u"hello world", 11},
        {[] { press(VK_BACK); }, u"hello worl", 10},
        {[] { chord({VK_CONTROL}, VK_BACK); }, u"hello ", 6},
        {[] { chord({}, VK_HOME); }, u"hello ", 0},
        {[] { press(VK_DELETE); }, u"ello ", 0},
        {[] { chord({VK_SHIFT}, VK_END); }, u"ello ", 5},
        {[] { type(u"X"); }, u"X", 1},
        {[] { press(VK_BACK), press(VK_BACK); }, u"", 0},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(text(e), s.text);
        EXPECT_EQ(sel(e).second, s.caret) << "after " << std::string(s.text, s.text + 0);
    }
}

TEST_F(Edits, ClipboardRoundTripsThroughKeysAndMessages) {
    HWND e = edit(ES_AUTOHSCROLL, u"copy me");
    SetFocus(e);
    set_sel(e, 0, 4);
    chord({VK_CONTROL}, 'C');
    EXPECT_EQ(clipboard(), u"copy");
    chord({}, VK_END);
    chord({VK_CONTROL}, 'V');
    EXPECT_EQ(text(e), u"copy mecopy");
    set_sel(e, 4, 7);
    chord({VK_CONTROL}, 'X');
    EXPECT_EQ(clipboard(), u" me");
    EXPECT_EQ(text(e), u"copycopy");
    chord({VK_SHIFT}, VK_INSERT);
    EXPECT_EQ(text(e), u"copy mecopy");
    set_sel(e, 0, 2);
    chord({VK_CONTROL}, VK_INSERT);
    EXPECT_EQ(clipboard(), u"co");
    chord({VK_SHIFT}, VK_DELETE);
    EXPECT_EQ(text(e), u"py mecopy");
    EXPECT_EQ(clipboard(), u"co");
    set_sel(e, 0, 3);
    // WM_CLEAR deletes "py " without touching the clipboard, which still holds "co" for the paste
    // at 0; the caret ends behind it at 2.
    SendMessageW(e, WM_CLEAR, 0, 0);
    EXPECT_EQ(text(e), u"mecopy");
    SendMessageW(e, WM_PASTE, 0, 0);
    EXPECT_EQ(text(e), u"comecopy");
    EXPECT_EQ(sel(e), std::make_pair(DWORD{2}, DWORD{2}));
}

TEST_F(Edits, ASingleLineTakesAPasteUpToItsFirstLineBreak) {
    HWND single = edit(ES_AUTOHSCROLL, u"[]");
    HWND multi = edit(ES_MULTILINE, u"[]", {10, 40, 210, 120});
    set_clipboard(u"first\r\nsecond");
    // The caret sits between the brackets, so the closing one shows that text after the caret
    // survives a paste that was cut short. The message is sent straight to each control and needs
    // no focus.
    for (HWND h : {single, multi}) {
        set_sel(h, 1, 1);
        SendMessageW(h, WM_PASTE, 0, 0);
    }
    EXPECT_EQ(text(single), u"[first]");
    EXPECT_EQ(text(multi), u"[first\r\nsecond]");
    EXPECT_EQ(SendMessageW(multi, EM_GETLINECOUNT, 0, 0), 2);
}

TEST_F(Edits, UndoTakesBackTheLastRunAndASecondUndoRedoesIt) {
    HWND e = edit(ES_AUTOHSCROLL, u"base");
    SetFocus(e);
    EXPECT_FALSE(SendMessageW(e, EM_CANUNDO, 0, 0));
    chord({}, VK_END);
    type(u" more");
    EXPECT_TRUE(SendMessageW(e, EM_CANUNDO, 0, 0));
    chord({VK_CONTROL}, 'Z');
    EXPECT_EQ(text(e), u"base"); // the whole run of typing goes at once
    // Undo swaps the edit with its buffer, so a second one puts " more" back at 4 to 9 instead of
    // going further into the past.
    chord({VK_CONTROL}, 'Z');
    EXPECT_EQ(text(e), u"base more");
    EXPECT_EQ(sel(e), std::make_pair(DWORD{4}, DWORD{9})); // what came back is selected

    // End drops that selection first; with it in place the first Backspace would delete all of "
    // more". The two deletions then form one run and come back together.
    chord({}, VK_END);
    press(VK_BACK);
    press(VK_BACK);
    EXPECT_EQ(text(e), u"base mo");
    SendMessageW(e, WM_UNDO, 0, 0);
    EXPECT_EQ(text(e), u"base more");

    set_clipboard(u"PASTED");
    set_sel(e, 0, 4);
    SendMessageW(e, WM_PASTE, 0, 0);
    EXPECT_EQ(text(e), u"PASTED more");
    EXPECT_TRUE(SendMessageW(e, EM_UNDO, 0, 0));
    EXPECT_EQ(text(e), u"base more");
    EXPECT_EQ(sel(e), std::make_pair(DWORD{0}, DWORD{4}));

    SendMessageW(e, EM_EMPTYUNDOBUFFER, 0, 0);
    EXPECT_FALSE(SendMessageW(e, EM_CANUNDO, 0, 0));
    EXPECT_FALSE(SendMessageW(e, EM_UNDO, 0, 0));
    // A replacement the program says cannot be undone empties the buffer.
    SendMessageW(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"x"));
    EXPECT_TRUE(SendMessageW(e, EM_CANUNDO, 0, 0));
    SendMessageW(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"y"));
    EXPECT_FALSE(SendMessageW(e, EM_CANUNDO, 0, 0));
    SetWindowTextW(e, u"fresh");
    EXPECT_FALSE(SendMessageW(e, EM_CANUNDO, 0, 0));
}

// A subclass that swallows the clipboard characters: the control acts on
// WM_CHAR, so Ctrl+C/V/X/Z do nothing, while the Insert and Delete chords,
// which come as WM_KEYDOWN, still work.
WNDPROC g_edit_proc = nullptr;
LRESULT CALLBACK eat_clipboard_chars(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Ctrl with a letter arrives as the letter's place in the alphabet: C is 3, V 22, X 24 and Z
    // 26.
    if (msg == WM_CHAR && (wp == 3 || wp == 22 || wp == 24 || wp == 26))
        return 0;
    // CallWindowProcW is needed because the value SetWindowLongPtrW returns may be a handle and
    // not a callable address. The one global serves the control subclassed last.
    return CallWindowProcW(g_edit_proc, h, msg, wp, lp);
}

TEST_F(Edits, ASubclassThatEatsTheControlCharactersStopsTheirCommands) {
    HWND e = edit(ES_AUTOHSCROLL, u"keep");
    g_edit_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&eat_clipboard_chars)));
    SetFocus(e);
    set_clipboard(u"clip");
    set_sel(e, 0, 4);
    chord({VK_CONTROL}, 'X');
    chord({VK_CONTROL}, 'V');
    chord({VK_CONTROL}, 'C');
    EXPECT_EQ(text(e), u"keep");
    EXPECT_EQ(clipboard(), u"clip");
    chord({VK_CONTROL}, VK_INSERT);
    EXPECT_EQ(clipboard(), u"keep");
    chord({VK_SHIFT}, VK_DELETE);
    EXPECT_EQ(text(e), u"");
    chord({VK_SHIFT}, VK_INSERT);
    EXPECT_EQ(text(e), u"keep");
    // There is a paste to undo at this point, so an unchanged text means the Ctrl+Z character was
    // swallowed.
    chord({VK_CONTROL}, 'Z');
    EXPECT_EQ(text(e), u"keep");
}

// One beep is expected for each refused character: "4a2 b" loses the a, the space and the b, and
// read-only refuses both letters of "no". A password reads back as typed because the mask affects
// the display alone.
TEST_F(Edits, StylesFilterWhatIsTypedAndRefuseWhatTheyMust) {
    struct Case {
        DWORD style;
        const char16_t* typed;
        const char16_t* text;
        std::size_t beeps;
    } cases[] = {
        {ES_UPPERCASE, u"Mixed 1", u"MIXED 1", 0}, {ES_LOWERCASE, u"Mixed 1", u"mixed 1", 0},
        {ES_NUMBER, u"4a2 b", u"42", 3},           {ES_READONLY, u"no", u"", 2},
        {ES_PASSWORD, u"Secret", u"Secret", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const std::size_t before = beeps();
        HWND e = edit(ES_AUTOHSCROLL | c.style);
        SetFocus(e);
        type(c.typed);
        EXPECT_EQ(text(e), c.text);
        EXPECT_EQ(beeps() - before, c.beeps);
        DestroyWindow(e);
    }
}

TEST_F(Edits, APasswordIsNeitherCopiedNorCut) {
    HWND e = edit(ES_AUTOHSCROLL | ES_PASSWORD, u"hunter2");
    EXPECT_EQ(SendMessageW(e, EM_GETPASSWORDCHAR, 0, 0), u'*');
    set_clipboard(u"before");
    set_sel(e, 0, -1);
    SendMessageW(e, WM_COPY, 0, 0);
    SendMessageW(e, WM_CUT, 0, 0);
    EXPECT_EQ(clipboard(), u"before");
    EXPECT_EQ(text(e), u"hunter2");
    // Without a password character the text shows and copies again.
    SendMessageW(e, EM_SETPASSWORDCHAR, 0, 0);
    EXPECT_FALSE(GetWindowLongPtrW(e, GWL_STYLE) & ES_PASSWORD);
    SendMessageW(e, WM_COPY, 0, 0);
    EXPECT_EQ(clipboard(), u"hunter2");
}

TEST_F(Edits, ReadOnlyRefusesTheUserButNotTheProgram) {
    HWND e = edit(ES_AUTOHSCROLL | ES_READONLY, u"fixed");
    SetFocus(e);
    set_clipboard(u"new");
    set_sel(e, 0, -1);
    chord({VK_CONTROL}, 'V');
    chord({VK_CONTROL}, 'X');
    press(VK_DELETE);
    EXPECT_EQ(text(e), u"fixed");
    chord({VK_CONTROL}, 'C');
    EXPECT_EQ(clipboard(), u"fixed"); // copying is still allowed
    // The selection still covers "fixed", so the whole text is replaced and the caret lands at 3,
    // where the s goes in once the control is writable.
    SendMessageW(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"set"));
    EXPECT_EQ(text(e), u"set");
    SendMessageW(e, EM_SETREADONLY, FALSE, 0);
    type(u"s");
    EXPECT_EQ(text(e), u"sets");
    SendMessageW(e, EM_SETREADONLY, TRUE, 0);
    // The typed s is there to be undone, and read-only must block that as it blocked the paste and
    // the cut.
    chord({VK_CONTROL}, 'Z');
    EXPECT_EQ(text(e), u"sets");
}

TEST_F(Edits, OemConvertKeepsOnlyWhatTheOemPageHolds) {
    HWND e = edit(ES_AUTOHSCROLL | ES_OEMCONVERT);
    SetFocus(e);
    SendMessageW(e, WM_CHAR, 0xE9, 0); // in the OEM page
    SendMessageW(e, WM_CHAR, 0xDE, 0); // not in it
    const std::u16string got = text(e);
    // Stops the test before got[0] and got[1] are read from a shorter string. Two characters also
    // mean that the one outside the page is replaced, not dropped.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], 0xE9);
    EXPECT_NE(got[1], 0xDE);
}

TEST_F(Edits, TheLimitCutsWhatComesInAndSaysEnMaxText) {
    HWND e = edit(ES_AUTOHSCROLL);
    EXPECT_EQ(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 30000);
    SendMessageW(e, EM_SETLIMITTEXT, 5, 0);
    SetFocus(e);
    heard().clear();
    type(u"abcdefg");
    EXPECT_EQ(text(e), u"abcde");
    std::vector<WORD> n = notes();
    // Seven characters meet a limit of 5: five go in with a change each, then f and g are refused
    // one by one.
    EXPECT_EQ(std::count(n.begin(), n.end(), WORD(EN_MAXTEXT)), 2);
    EXPECT_EQ(std::count(n.begin(), n.end(), WORD(EN_CHANGE)), 5);
    // A paste takes what fits.
    set_sel(e, 1, 3);
    set_clipboard(u"123456");
    heard().clear();
    SendMessageW(e, WM_PASTE, 0, 0);
    // Replacing "bc" leaves three characters, so two of the six pasted ones fit between the a and
    // "de". EN_MAXTEXT follows the pair sent for the part that went in.
    EXPECT_EQ(text(e), u"a12de");
    EXPECT_EQ(notes(), (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_MAXTEXT}));
    // The program's own text is not held to it.
    SetWindowTextW(e, u"longer than five");
    EXPECT_EQ(text(e), u"longer than five");
    SendMessageW(e, EM_LIMITTEXT, 0, 0);
    // A limit of 0 asks for the largest one a single-line control has, not for a ban on input.
    EXPECT_EQ(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
}

TEST_F(Edits, TheCaretStaysInViewWhateverTheAlignment) {
    for (DWORD align : {DWORD(ES_LEFT), DWORD(ES_CENTER), DWORD(ES_RIGHT)}) {
        SCOPED_TRACE(align);
        // The box is 60 pixels wide, too narrow for the text, so the caret at the end and then at
        // Home must each bring the view along.
        HWND e = edit(ES_AUTOHSCROLL | align, u"", {10, 10, 70, 34});
        SetFocus(e);
        type(u"a line too long for the box");
        RECT c;
        GetClientRect(e, &c);
        POINT p;
        GetCaretPos(&p);
        EXPECT_GE(p.x, c.left);
        EXPECT_LT(p.x, c.right);
        chord({}, VK_HOME);
        GetCaretPos(&p);
        EXPECT_GE(p.x, c.left);
        EXPECT_LT(p.x, c.right);
        DestroyWindow(e);
    }
}

TEST_F(Edits, WithoutAutoScrollASingleLineTakesOnlyWhatFits) {
    HWND e = edit(0, u"", {10, 10, 60, 34});
    SetFocus(e);
    heard().clear();
    type(u"wwwwwwwwwwwwwwwwwwww");
    const std::size_t kept = text(e).size();
    // How many fit in 50 pixels depends on the font, so the bounds are loose: more than two, fewer
    // than the twenty typed.
    EXPECT_GT(kept, 2u);
    EXPECT_LT(kept, 20u);
    std::vector<WORD> n = notes();
    EXPECT_NE(std::find(n.begin(), n.end(), WORD(EN_MAXTEXT)), n.end());
}

TEST_F(Edits, WithoutAutoVScrollAMultiLineTakesOnlyTheRowsItShows) {
    HWND e = edit(ES_MULTILINE, u"", {10, 10, 210, 45}); // two rows of the system font
    SetFocus(e);
    heard().clear();
    type(u"a\rb\rc");
    // The a and the b fill both rows, so the second Enter is refused and the c joins the b.
    EXPECT_EQ(text(e), u"a\r\nbc"); // the third row is refused, not the letter after it
    std::vector<WORD> n = notes();
    EXPECT_NE(std::find(n.begin(), n.end(), WORD(EN_MAXTEXT)), n.end());
    HWND scrolls = edit(ES_MULTILINE | ES_AUTOVSCROLL, u"", {10, 50, 210, 85});
    SetFocus(scrolls);
    type(u"a\rb\rc");
    EXPECT_EQ(text(scrolls), u"a\r\nb\r\nc");
    EXPECT_EQ(SendMessageW(scrolls, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
}

TEST_F(Edits, NotificationsComeInOrderAndChangeFollowsTheScreen) {
    HWND single = edit(ES_AUTOHSCROLL);
    HWND multi = edit(ES_MULTILINE, u"", {10, 40, 210, 120});
    // At EN_UPDATE the new text is not on the screen yet; at EN_CHANGE it is.
    std::vector<bool> pending;
    // Notifications are sent while the control is still inside its edit, so GetUpdateRect tells
    // whether the changed area is waiting for a paint at that very moment. The control's handle
    // comes in lParam.
    answer() = [&](HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT&) {
        if (msg == WM_COMMAND && (HIWORD(wp) == EN_UPDATE || HIWORD(wp) == EN_CHANGE))
            pending.push_back(GetUpdateRect(reinterpret_cast<HWND>(lp), nullptr, FALSE));
        return false;
    };
    SetFocus(single);
    heard().clear();
    type(u"ab");
    EXPECT_EQ(notes(), (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
    // Checked before the paste, as later edits add to pending too.
    EXPECT_EQ(pending, (std::vector<bool>{true, false, true, false}));

    set_clipboard(u"xy");
    heard().clear();
    SendMessageW(single, WM_PASTE, 0, 0);
    EXPECT_EQ(notes(), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));

    heard().clear();
    SetWindowTextW(single, u"set");
    EXPECT_EQ(notes(), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
    // A multi-line control does not tell of a text the program sets.
    heard().clear();
    SetWindowTextW(multi, u"set");
    EXPECT_TRUE(notes().empty());

    heard().clear();
    SetFocus(multi);
    SetFocus(single);
    std::vector<WORD> focus = commands();
    EXPECT_EQ(focus, (std::vector<WORD>{EN_KILLFOCUS, EN_SETFOCUS, EN_KILLFOCUS, EN_SETFOCUS}));
    // Both controls carry the id 100, so the handle in lParam is what tells them apart.
    for (const Heard& h : of(WM_COMMAND))
        EXPECT_EQ(LOWORD(h.wp), 100);
}

TEST_F(Edits, TheModifyFlagFollowsTheUser) {
    HWND e = edit(ES_AUTOHSCROLL, u"start");
    EXPECT_FALSE(SendMessageW(e, EM_GETMODIFY, 0, 0));
    SetFocus(e);
    type(u"x");
    EXPECT_TRUE(SendMessageW(e, EM_GETMODIFY, 0, 0));
    SendMessageW(e, EM_SETMODIFY, FALSE, 0);
    EXPECT_FALSE(SendMessageW(e, EM_GETMODIFY, 0, 0));
    // Sets the flag again, so that it is SetWindowTextW that clears it.
    type(u"y");
    SetWindowTextW(e, u"reset");
    EXPECT_FALSE(SendMessageW(e, EM_GETMODIFY, 0, 0));
}

TEST_F(Edits, SelectionMessagesTakeBothFormsAndClamp) {
    HWND e = edit(ES_AUTOHSCROLL, u"0123456789");
    struct Case {
        int a, b;
        DWORD lo, hi;
    } cases[] = {
        {2, 5, 2, 5}, {5, 2, 2, 5}, {0, -1, 0, 10}, {3, 99, 3, 10}, {50, 60, 10, 10},
    };
    // A reversed pair is put in order, -1 as the end means the end of the text, and larger values
    // are clamped: 3 to 99 becomes 3 to 10, and 50 to 60 collapses at 10. The return value has 16
    // bits for each end, enough for a text this short.
    for (const Case& c : cases) {
        set_sel(e, c.a, c.b);
        EXPECT_EQ(sel(e), std::make_pair(c.lo, c.hi));
        EXPECT_EQ(SendMessageW(e, EM_GETSEL, 0, 0), LRESULT(MAKELONG(c.lo, c.hi)));
    }
    // -1 as the start drops the selection and keeps the caret.
    set_sel(e, 2, 6);
    set_sel(e, -1, 0);
    EXPECT_EQ(sel(e), std::make_pair(DWORD{6}, DWORD{6}));
}

TEST_F(Edits, TheMouseSelectsByClickDragDoubleClickAndShiftClick) {
    HWND e = edit(ES_AUTOHSCROLL, u"alpha beta gamma");
    // One pixel right of a character's left edge is still in its first half, so the hit resolves
    // to that position and not the next.
    const auto x_of = [&](int pos) {
        return static_cast<short>(LOWORD(SendMessageW(e, EM_POSFROMCHAR, pos, 0)));
    };
    click(e, x_of(6) + 1, 8);
    EXPECT_EQ(GetFocus(), e);
    EXPECT_EQ(sel(e), std::make_pair(DWORD{6}, DWORD{6}));
    down(e, x_of(1) + 1, 8);
    move(e, x_of(4) + 1, 8);
    up(e, x_of(4) + 1, 8);
    EXPECT_EQ(sel(e), std::make_pair(DWORD{1}, DWORD{4}));
    t::key(VK_SHIFT, true);
    // Enough time passes for this click not to pair with the one before as a double click. The
    // anchor stays at 1, and Shift extends from there to 9.
    advance(1000);
    click(e, x_of(9) + 1, 8);
    t::key(VK_SHIFT, false);
    EXPECT_EQ(sel(e), std::make_pair(DWORD{1}, DWORD{9}));
    advance(1000);
    // No time passes between these two, so they form a double click at 12, inside "gamma", which
    // runs from 11 to 16.
    click(e, x_of(12) + 1, 8);
    click(e, x_of(12) + 1, 8);
    EXPECT_EQ(sel(e), std::make_pair(DWORD{11}, DWORD{16}));
}

TEST_F(Edits, DraggingPastTheEdgeScrollsOnTheClock) {
    HWND e = edit(ES_AUTOHSCROLL, u"", {10, 10, 70, 34});
    SetWindowTextW(e, u"a long line of text that runs well past the edge of the control");
    down(e, 3, 8);
    // No further mouse message follows, so whatever the selection gains during the advance comes
    // from a timer.
    move(e, 100, 8); // out to the right, and held there
    const DWORD first = sel(e).second;
    advance(500);
    const DWORD later = sel(e).second;
    up(e, 100, 8);
    EXPECT_GT(later, first);
    // For a single-line control this message gives the first visible character, not a line.
    EXPECT_GT(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    EXPECT_EQ(sel(e).first, 0u);
}

// DLGC_WANTALLKEYS is what takes a key away from the dialog. A multi-line control claims it in
// general, but gives up Enter unless ES_WANTRETURN is set, so the default button works, and Tab
// unless Ctrl is held, so the focus can move on.
TEST_F(Edits, DialogCodesAndTheDialogsEnterAndTab) {
    struct Case {
        DWORD style;
        UINT vk;
        bool ctrl;
        LRESULT code;
    } cases[] = {
        {0, 0, false, DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS},
        {ES_MULTILINE, 0, false,
         DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | DLGC_WANTALLKEYS},
        {ES_MULTILINE, VK_RETURN, false, DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS},
        {ES_MULTILINE | ES_WANTRETURN, VK_RETURN, false,
         DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | DLGC_WANTALLKEYS},
        {ES_MULTILINE, VK_TAB, false, DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS},
        {ES_MULTILINE, VK_TAB, true,
         DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | DLGC_WANTALLKEYS},
    };
    for (const Case& c : cases) {
        HWND e = edit(c.style);
        MSG m{e, WM_KEYDOWN, c.vk, 0, 0, {}};
        if (c.ctrl) {
            // The press must be pumped before the control's key state shows Ctrl as down; the
            // release below is pumped too, so the next case starts with it up.
            t::key(VK_CONTROL, true);
            t::pump();
        }
        EXPECT_EQ(SendMessageW(e, WM_GETDLGCODE, c.vk, c.vk ? reinterpret_cast<LPARAM>(&m) : 0),
                  c.code)
            << c.style << " " << c.vk;
        if (c.ctrl)
            t::key(VK_CONTROL, false);
        t::pump();
        DestroyWindow(e);
    }
}

TEST_F(Edits, StringMessagesCrossBetweenAnsiAndUnicode) {
    HWND e = edit(ES_MULTILINE | ES_AUTOHSCROLL, u"", {10, 10, 210, 80});
    // "caf\xe9" in the ANSI page is "café".
    SendMessageA(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("caf\xe9\r\nna\xefve"));
    EXPECT_EQ(text(e), u"caf\u00e9\r\nna\u00efve");
    set_sel(e, 4, 4);
    SendMessageA(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(" cr\xe8me"));
    EXPECT_EQ(text(e), u"caf\u00e9 cr\u00e8me\r\nna\u00efve");
    char a[16] = {};
    // EM_GETLINE takes the buffer size from the first word of the buffer itself, here 15 in the
    // low byte and 0 in the high one. The line has 10 characters, so it fits whole.
    a[0] = 15;
    ASSERT_EQ(SendMessageA(e, EM_GETLINE, 0, reinterpret_cast<LPARAM>(a)), 10);
    EXPECT_EQ(std::string(a, 10), "caf\xe9 cr\xe8me");
    char small[4] = {3, 0, 0, 0};
    // The size of 3 cuts the five-letter line short. EM_GETLINE adds no terminator, which is why
    // the strings are built with a length.
    EXPECT_EQ(SendMessageA(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(small)), 3);
    EXPECT_EQ(std::string(small, 3), "na\xef");
    char all[32] = {};
    EXPECT_EQ(GetWindowTextA(e, all, 32), 17);
    EXPECT_STREQ(all, "caf\xe9 cr\xe8me\r\nna\xefve");

    HWND p = edit(ES_AUTOHSCROLL | ES_PASSWORD);
    SendMessageA(p, EM_SETPASSWORDCHAR, 0xB7, 0); // the middle dot
    EXPECT_EQ(SendMessageW(p, EM_GETPASSWORDCHAR, 0, 0), 0xB7);
    SendMessageW(p, EM_SETPASSWORDCHAR, 0x20AC, 0); // the euro sign, 0x80 in the ANSI page
    EXPECT_EQ(SendMessageA(p, EM_GETPASSWORDCHAR, 0, 0), 0x80);
    // Typed characters arrive in either set.
    SetFocus(p);
    SendMessageA(p, WM_CHAR, 0xE9, 0);
    EXPECT_EQ(text(p), u"\u00e9");
}

TEST_F(Edits, MarginsAndTheFormatRectanglePlaceTheText) {
    HWND e = edit(ES_AUTOHSCROLL, u"text");
    RECT client, fmt;
    GetClientRect(e, &client);
    SendMessageW(e, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(10, 20));
    EXPECT_EQ(SendMessageW(e, EM_GETMARGINS, 0, 0), MAKELRESULT(10, 20));
    SendMessageW(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&fmt));
    EXPECT_EQ(fmt.left, client.left + 10);
    EXPECT_EQ(fmt.right, client.right - 20);
    EXPECT_EQ(static_cast<short>(LOWORD(SendMessageW(e, EM_POSFROMCHAR, 0, 0))), 10);
    // The left flag alone is given, so the right margin stays at 20 although the high word here is
    // 0.
    SendMessageW(e, EM_SETMARGINS, EC_LEFTMARGIN, MAKELONG(EC_USEFONTINFO, 0));
    EXPECT_GE(LOWORD(SendMessageW(e, EM_GETMARGINS, 0, 0)), 1);
    EXPECT_EQ(HIWORD(SendMessageW(e, EM_GETMARGINS, 0, 0)), 20);

    HWND m = edit(ES_MULTILINE, u"one two three four", {10, 40, 210, 140});
    const RECT narrow{4, 4, 60, 90};
    SendMessageW(m, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&narrow));
    SendMessageW(m, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&fmt));
    EXPECT_EQ(fmt.left, 4);
    EXPECT_EQ(fmt.right, 60);
    // 56 pixels do not hold the four words on one row, so the text wraps; its first character
    // moves to the rectangle's corner at 4, 4.
    EXPECT_GT(SendMessageW(m, EM_GETLINECOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageW(m, EM_POSFROMCHAR, 0, 0), MAKELRESULT(4, 4));
    // A null rectangle restores the default one. The NP form leaves out the repaint but still
    // wraps the text anew, which brings the count back to 1.
    SendMessageW(m, EM_SETRECTNP, 0, 0); // back to the default
    EXPECT_EQ(SendMessageW(m, EM_GETLINECOUNT, 0, 0), 1);
}

// A word-break procedure that breaks only at commas.
int CALLBACK commas(LPWSTR text, int current, int length, int code) {
    switch (code) {
    case WB_ISDELIMITER:
        return text[current] == u',';
    case WB_LEFT:
        // Stops just behind the nearest comma on the left. In "a b,c d,e" a start at 8 stays at 8,
        // as text[7] is a comma, while a start at 7 walks to 4. Testing current > 0 first keeps
        // the index in range.
        while (current > 0 && text[current - 1] != u',')
            --current;
        return current;
    default:
        while (current < length && text[current] != u',')
            ++current;
        // Steps past the comma it found, so 0 gives 4 and 4 gives 8; with no comma left the answer
        // is the end of the text.
        return current < length ? current + 1 : length;
    }
}

TEST_F(Edits, AWordBreakProcedureDecidesWhereWordsEnd) {
    HWND e = edit(ES_AUTOHSCROLL, u"a b,c d,e");
    SendMessageW(e, EM_SETWORDBREAKPROC, 0, reinterpret_cast<LPARAM>(&commas));
    EXPECT_EQ(SendMessageW(e, EM_GETWORDBREAKPROC, 0, 0), reinterpret_cast<LRESULT>(&commas));
    SetFocus(e);
    set_sel(e, 0, 0);
    chord({VK_CONTROL}, VK_RIGHT);
    EXPECT_EQ(sel(e).second, 4u);
    chord({VK_CONTROL}, VK_RIGHT);
    EXPECT_EQ(sel(e).second, 8u);
    chord({VK_CONTROL}, VK_LEFT);
    EXPECT_EQ(sel(e).second, 4u);
}

TEST_F(Edits, TheHandleCarriesTheTextBothWays) {
    HWND e = edit(ES_MULTILINE, u"held text", {10, 10, 210, 80});
    auto h = reinterpret_cast<HLOCAL>(SendMessageW(e, EM_GETHANDLE, 0, 0));
    ASSERT_TRUE(h);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(LocalLock(h))), u"held text");
    LocalUnlock(h);
    // 32 bytes hold 16 characters, and "given" with its terminator needs 6. The terminator must be
    // copied, since the control is told no length.
    HLOCAL mine = LocalAlloc(LMEM_MOVEABLE, 32);
    auto* p = static_cast<char16_t*>(LocalLock(mine));
    std::u16string s = u"given";
    std::copy(s.c_str(), s.c_str() + s.size() + 1, p);
    LocalUnlock(mine);
    SendMessageW(e, EM_SETHANDLE, reinterpret_cast<WPARAM>(mine), 0);
    EXPECT_EQ(text(e), u"given");
    // The control uses the very handle it was given as its text buffer and makes no copy, so mine
    // must stay allocated while the control has it.
    EXPECT_EQ(SendMessageW(e, EM_GETHANDLE, 0, 0), reinterpret_cast<LRESULT>(mine));
    // A single line has no handle to give.
    EXPECT_EQ(SendMessageW(edit(ES_AUTOHSCROLL, u"x", {10, 90, 210, 110}), EM_GETHANDLE, 0, 0), 0);
}

// The context menu: its keys are queued behind the click or chord that
// opens it, for the menu's own loop to read.
LRESULT CALLBACK own_menu(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // The message is not passed on, so the control's own menu does not open; the new text is the
    // proof that this ran.
    if (msg == WM_CONTEXTMENU) {
        SetWindowTextW(h, u"replaced");
        return 0;
    }
    return CallWindowProcW(g_edit_proc, h, msg, wp, lp);
}

TEST_F(Edits, TheContextMenuOffersWhatTheStateAllows) {
    HWND e = edit(ES_AUTOHSCROLL, u"menu text");
    auto right_click_then = [&](std::initializer_list<UINT> keys) {
        // The menu runs its own loop inside the pump and would wait there for input, so the keys
        // are queued before pumping.
        t::click(screen(e, 10, 8), MouseButton::Right);
        for (UINT vk : keys)
            t::key(vk, true), t::key(vk, false);
        t::pump();
    };
    right_click_then({'A'}); // Select All
    EXPECT_EQ(GetFocus(), e);
    EXPECT_EQ(sel(e), std::make_pair(DWORD{0}, DWORD{9}));
    right_click_then({'C'});
    EXPECT_EQ(clipboard(), u"menu text");
    right_click_then({'T'}); // Cut
    EXPECT_EQ(text(e), u"");
    right_click_then({'U'}); // Undo
    EXPECT_EQ(text(e), u"menu text");
    set_sel(e, 0, 4);
    // Delete removes "menu" without copying it, so the clipboard still has "menu text" from the
    // cut. Pasting that at 0 gives 9 + 5 = 14 characters.
    right_click_then({'D'});
    EXPECT_EQ(text(e), u" text");
    right_click_then({'P'});
    EXPECT_EQ(text(e), u"menu text text");
    // Shift+F10 and the menu key open it at the caret.
    t::key(VK_SHIFT, true);
    t::key(VK_F10, true), t::key(VK_F10, false);
    t::key(VK_SHIFT, false);
    t::key('A', true), t::key('A', false);
    t::pump();
    EXPECT_EQ(sel(e), std::make_pair(DWORD{0}, DWORD{14}));
    // Clears what the first Select All chose, so the second has to choose it again.
    set_sel(e, 0, 0);
    t::key(VK_APPS, true), t::key(VK_APPS, false);
    t::key('A', true), t::key('A', false);
    t::pump();
    EXPECT_EQ(sel(e), std::make_pair(DWORD{0}, DWORD{14}));

    // Read-only: Cut, Paste and Delete are grey and do nothing.
    SendMessageW(e, EM_SETREADONLY, TRUE, 0);
    // The letters of grey items choose nothing and leave the menu open, so Escape is needed to end
    // its loop.
    right_click_then({'T', 'P', 'D', VK_ESCAPE});
    EXPECT_EQ(text(e), u"menu text text");

    // A procedure that answers WM_CONTEXTMENU itself replaces the menu.
    g_edit_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&own_menu)));
    right_click_then({});
    EXPECT_EQ(text(e), u"replaced");
}

} // namespace
} // namespace kestrel::user::test
