// The LISTBOX control: its messages and answers per style, the selection
// after mouse and key sequences in each mode, type-ahead on the test clock,
// the owner-draw conversation, scroll bars, the directory listing, and what
// it looks like.
#include "platform/user/controls/controls_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kestrel::user::test {
namespace {

// Drives list box windows through Win32 messages and simulated mouse and keyboard input, then
// reads back their state, their notifications and their pixels. Tests create a control under the
// fixture's parent, fill it, act on it, and compare the answers with lists worked out by hand. Two
// things are shared between the control and a test: the record of what the parent heard, which is
// cleared between phases, and the answer() hook, through which a test plays the owner. Paint and
// input take effect when messages are pumped, and timed behaviour moves on the test clock, so the
// order of acting, pumping, advancing and checking matters.
class ListBoxes : public Controls {
protected:
    // The rectangle gives edges, not a size: the default is 100 by 100 at (10, 10). Tests that
    // need a second list put it at x = 150, so the two do not overlap and clicks reach the one
    // meant.
    HWND list(DWORD style, RECT r = RECT{10, 10, 110, 110}) {
        return make(u"LISTBOX", style, u"", r);
    }
    // Goes through LB_ADDSTRING, so under LBS_SORT the items land in sorted places and not in the
    // order given here.
    static void add(HWND h, std::initializer_list<const char16_t*> items) {
        for (const char16_t* s : items)
            SendMessageW(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    }
    // Asks for the length first, so the buffer fits: one extra unit takes the terminator, and the
    // resize drops it again. A bad index makes the length negative, and the early return keeps
    // that from becoming a huge size.
    static std::u16string text(HWND h, int i) {
        const LRESULT n = SendMessageW(h, LB_GETTEXTLEN, i, 0);
        if (n < 0)
            return u"<err>";
        std::u16string s(static_cast<std::size_t>(n) + 1, u'\0');
        SendMessageW(h, LB_GETTEXT, i, reinterpret_cast<LPARAM>(s.data()));
        s.resize(static_cast<std::size_t>(n));
        return s;
    }
    static std::vector<std::u16string> texts(HWND h) {
        std::vector<std::u16string> out;
        for (int i = 0; i < SendMessageW(h, LB_GETCOUNT, 0, 0); ++i)
            out.push_back(text(h, i));
        return out;
    }
    // Builds the selection in ascending order from LB_GETSEL. The test is for more than zero
    // because LB_ERR is -1, which would count as selected if it were taken as a truth value.
    static std::vector<int> selected(HWND h) {
        std::vector<int> out;
        for (int i = 0; i < SendMessageW(h, LB_GETCOUNT, 0, 0); ++i)
            if (SendMessageW(h, LB_GETSEL, i, 0) > 0)
                out.push_back(i);
        return out;
    }
    // Reads item 0's height, which holds for the whole list when rows are of one height. It is
    // also used on lists that are still empty, before anything is added.
    static int item_height(HWND h) {
        return static_cast<int>(SendMessageW(h, LB_GETITEMHEIGHT, 0, 0));
    }
    // A point in the middle of item i's row.
    static void click_item(HWND h, int i, int x = 20) {
        // The rectangle comes in client coordinates and follows scrolling, so the item must be in
        // view for the click to hit it. A row from 13 to 26 is clicked at y = 19.
        RECT r{};
        SendMessageW(h, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
        click(h, x, (r.top + r.bottom) / 2);
    }
    // Holds a key down while act runs. The pump after the press lets the key state settle before
    // act sends its own input, and the release is pumped too, so the key does not leak into the
    // next step. Calls nest, which is how Ctrl+Shift is made.
    static void with_key(UINT vk, const std::function<void()>& act) {
        t::key(vk, true);
        t::pump();
        act();
        t::key(vk, false);
        t::pump();
    }
    // Counts from the last heard().clear(), or from the start of the test if there was none.
    static int selchanges() {
        int n = 0;
        for (WORD c : commands())
            n += c == LBN_SELCHANGE;
        return n;
    }
    // Letters have the virtual key code of their capital, so 'b' (98) is pressed as 66. Shift is
    // not held, so the control still gets a small letter. Other characters go through unchanged,
    // which suits digits and the space, whose codes equal their ASCII values.
    static void type(const char* s) {
        for (; *s; ++s) {
            const UINT vk = static_cast<UINT>(*s >= 'a' && *s <= 'z' ? *s - 32 : *s);
            press(vk);
        }
    }
};

// --- Messages ------------------------------------------------------------------

struct Case {
    UINT msg;
    WPARAM wp;
    const char16_t* text; // lParam, when it is a string
    LRESULT expected;
};

TEST_F(ListBoxes, MessagesOfASingleSelectionList) {
    HWND h = list(WS_VSCROLL);
    add(h, {u"Pear", u"apple", u"Plum", u"Apricot"});
    // The rows are a script run in order on one list, so moving one changes the answers after it.
    // The indices start as Pear 0, apple 1, Plum 2, Apricot 3. After Fig goes in at 1 and Lime at
    // the end there are six items, and Pear, still selected at 0, is the one deleted, which leaves
    // five and no selection.
    const Case cases[] = {
        {LB_GETCOUNT, 0, nullptr, 4},
        {LB_GETCURSEL, 0, nullptr, LB_ERR},
        {LB_GETTEXTLEN, 1, nullptr, 5},
        {LB_GETTEXTLEN, 4, nullptr, LB_ERR},
        {LB_FINDSTRING, static_cast<WPARAM>(-1), u"p", 0},
        {LB_FINDSTRING, 0, u"P", 2},  // after the start, case ignored
        {LB_FINDSTRING, 2, u"pe", 0}, // wraps round to the beginning
        {LB_FINDSTRING, 0, u"x", LB_ERR},
        {LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), u"APPLE", 1},
        {LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), u"app", LB_ERR},
        {LB_SELECTSTRING, 1, u"a", 3}, // the first match after index 1
        {LB_GETCURSEL, 0, nullptr, 3},
        {LB_SETCURSEL, 9, nullptr, LB_ERR},
        {LB_SETCURSEL, 0, nullptr, 0},
        {LB_GETSEL, 0, nullptr, 1},
        {LB_GETSEL, 3, nullptr, 0},
        {LB_GETSEL, 7, nullptr, LB_ERR},
        {LB_GETSELCOUNT, 0, nullptr, LB_ERR}, // multiple selection only
        {LB_SETSEL, TRUE, nullptr, LB_ERR},
        {LB_INSERTSTRING, 1, u"Fig", 1},
        {LB_INSERTSTRING, 9, u"Kiwi", LB_ERR},
        {LB_INSERTSTRING, static_cast<WPARAM>(-1), u"Lime", 5},
        {LB_GETCURSEL, 0, nullptr, 0},
        {LB_DELETESTRING, 0, nullptr, 5},   // answers the items left
        {LB_GETCURSEL, 0, nullptr, LB_ERR}, // the selected one went
        {LB_DELETESTRING, 5, nullptr, LB_ERR},
        {LB_SETITEMDATA, 2, nullptr, 0},
        {LB_GETITEMDATA, 9, nullptr, LB_ERR},
        {LB_SETCURSEL, static_cast<WPARAM>(-1), nullptr, LB_ERR},
        {LB_SETTABSTOPS, 0, nullptr, FALSE}, // the style has no tab stops
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessageW(h, c.msg, c.wp, reinterpret_cast<LPARAM>(c.text)), c.expected)
            << std::hex << c.msg << " " << std::dec << c.wp;
    EXPECT_EQ(texts(h),
              (std::vector<std::u16string>{u"Fig", u"apple", u"Plum", u"Apricot", u"Lime"}));
    // Sent apart from the table because a row's lParam is a string pointer, and here it has to be
    // a plain number.
    SendMessageW(h, LB_SETITEMDATA, 4, 0x1234);
    EXPECT_EQ(SendMessageW(h, LB_GETITEMDATA, 4, 0), 0x1234);
    EXPECT_EQ(SendMessageW(h, LB_RESETCONTENT, 0, 0), 0);
    EXPECT_EQ(SendMessageW(h, LB_GETCOUNT, 0, 0), 0);
    // Index 0 no longer exists, so the message has to fail on the index; the null buffer is there
    // because no text should be written.
    EXPECT_EQ(SendMessageW(h, LB_GETTEXT, 0, 0), LB_ERR);
    EXPECT_EQ(commands(), std::vector<WORD>{}); // messages never notify
}

TEST_F(ListBoxes, SortedListsPlaceByTextIgnoringCaseAndInsertWhereTold) {
    HWND h = list(LBS_SORT);
    // Equal texts go after those already there: with alpha and Bravo at 0 and 1, BRAVO becomes 2.
    // LB_INSERTSTRING ignores the sort, so zulu stays at the front, where sorting would never put
    // it.
    const Case adds[] = {
        {LB_ADDSTRING, 0, u"delta", 0},   {LB_ADDSTRING, 0, u"Bravo", 0},
        {LB_ADDSTRING, 0, u"charlie", 1}, {LB_ADDSTRING, 0, u"alpha", 0},
        {LB_ADDSTRING, 0, u"BRAVO", 2},   {LB_INSERTSTRING, 0, u"zulu", 0},
    };
    for (const Case& c : adds)
        EXPECT_EQ(SendMessageW(h, c.msg, c.wp, reinterpret_cast<LPARAM>(c.text)), c.expected)
            << std::u16string(c.text).size();
    EXPECT_EQ(texts(h), (std::vector<std::u16string>{u"zulu", u"alpha", u"Bravo", u"BRAVO",
                                                     u"charlie", u"delta"}));
    // A selection moves with its item as others go in before it.
    SendMessageW(h, LB_SETCURSEL, 4, 0);
    // Index 4 was charlie. The new item lands at or before it, so the selection has to read 5 to
    // stay on charlie.
    add(h, {u"apple"});
    EXPECT_EQ(SendMessageW(h, LB_GETCURSEL, 0, 0), 5);
}

TEST_F(ListBoxes, MessagesOfMultipleSelectionLists) {
    // Both styles must give the same answers to messages; they differ in how clicks and keys act,
    // which other tests cover.
    for (DWORD style : {DWORD(LBS_MULTIPLESEL), DWORD(LBS_EXTENDEDSEL)}) {
        HWND h = list(style);
        add(h, {u"a", u"b", u"c", u"d", u"e", u"f"});
        // LB_SETCURSEL belongs to single selection. Here LB_SETSEL does the work, with the new
        // state in wParam and the index in lParam.
        EXPECT_EQ(SendMessageW(h, LB_SETCURSEL, 1, 0), LB_ERR);
        EXPECT_EQ(SendMessageW(h, LB_SETSEL, TRUE, 1), 0);
        EXPECT_EQ(SendMessageW(h, LB_SETSEL, TRUE, 9), LB_ERR);
        // The low word is the first item and the high word the last. 3 to 9 is cut to 3 to 5,
        // which joins the already selected 1.
        EXPECT_EQ(SendMessageW(h, LB_SELITEMRANGE, TRUE, MAKELPARAM(3, 9)), 0); // clipped
        EXPECT_EQ(selected(h), (std::vector<int>{1, 3, 4, 5}));
        // A first index above the last means deselect: 4 down to 3 takes both off {1, 3, 4, 5} and
        // leaves {1, 5}.
        EXPECT_EQ(SendMessageW(h, LB_SELITEMRANGEEX, 4, 3), 0); // backwards takes off
        EXPECT_EQ(selected(h), (std::vector<int>{1, 5}));
        EXPECT_EQ(SendMessageW(h, LB_GETSELCOUNT, 0, 0), 2);
        // Filled with -1, which is no item index, so a slot the control did not write can be told
        // from one it did.
        int got[4] = {-1, -1, -1, -1};
        EXPECT_EQ(SendMessageW(h, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(got)), 1);
        EXPECT_EQ(got[1], -1); // no more than asked for
        EXPECT_EQ(SendMessageW(h, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(got)), 2);
        EXPECT_EQ(got[1], 5);
        EXPECT_EQ(SendMessageW(h, LB_SETANCHORINDEX, 2, 0), 0);
        EXPECT_EQ(SendMessageW(h, LB_GETANCHORINDEX, 0, 0), 2);
        EXPECT_EQ(SendMessageW(h, LB_SETCARETINDEX, 4, FALSE), 0);
        EXPECT_EQ(SendMessageW(h, LB_GETCARETINDEX, 0, 0), 4);
        EXPECT_EQ(SendMessageW(h, LB_GETCURSEL, 0, 0), 4); // the caret, in these modes
        // Index -1 stands for the whole list, so one message clears the selection.
        EXPECT_EQ(SendMessageW(h, LB_SETSEL, FALSE, -1), 0);
        EXPECT_EQ(SendMessageW(h, LB_GETSELCOUNT, 0, 0), 0);
        DestroyWindow(h);
    }
}

TEST_F(ListBoxes, AnsiCallersReadAndWriteTheirOwnCodePage) {
    HWND h = list(LBS_SORT);
    // The byte e9 is é in the Windows Western code page. The W reads below prove that the text was
    // converted on its way in, and the A reads prove that it is converted back on the way out.
    SendMessageA(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("caf\xe9"));
    SendMessageW(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"\u00c9t\u00e9"));
    EXPECT_EQ(text(h, 0), u"caf\u00e9");
    EXPECT_EQ(SendMessageA(h, LB_GETTEXTLEN, 1, 0), 3);
    char buf[8] = {};
    EXPECT_EQ(SendMessageA(h, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buf)), 3);
    EXPECT_STREQ(buf, "\xc9t\xe9");
    // Case is ignored beyond ASCII as well: the capitals c9 T c9 have to match the stored text,
    // whose last letter is a small é.
    EXPECT_EQ(SendMessageA(h, LB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>("\xc9T\xc9")), 1);

    // Owner data without strings is no text and passes as it is.
    HWND od = list(LBS_OWNERDRAWFIXED);
    // Without LBS_HASSTRINGS lParam is the item's own value. Treating 55aa as a string pointer in
    // the A to W conversion would read from a meaningless address.
    SendMessageA(od, LB_ADDSTRING, 0, 0x55aa);
    ULONG_PTR data = 0;
    // For such a list LB_GETTEXT copies the value itself and answers its size in bytes, so the
    // buffer must be pointer sized.
    EXPECT_EQ(SendMessageA(od, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(&data)),
              static_cast<LRESULT>(sizeof data));
    EXPECT_EQ(data, 0x55aau);
}

// --- Mouse ------------------------------------------------------------------------

TEST_F(ListBoxes, AClickSelectsAndTellsTheParentADoubleClickToo) {
    HWND notifying = list(LBS_NOTIFY);
    add(notifying, {u"one", u"two", u"three"});
    click_item(notifying, 1);
    EXPECT_EQ(SendMessageW(notifying, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(GetFocus(), notifying);
    // The order is part of the check: the click takes the focus before it changes the selection.
    EXPECT_EQ(commands(), (std::vector<WORD>{LBN_SETFOCUS, LBN_SELCHANGE}));
    heard().clear();
    // The test clock is not advanced between the two clicks and they hit the same point, so they
    // pair up. The second one must not report another LBN_SELCHANGE.
    click_item(notifying, 1); // the second click of a double click
    EXPECT_EQ(commands(), std::vector<WORD>{LBN_DBLCLK});

    // Without LBS_NOTIFY only the focus is told.
    HWND quiet = list(0, RECT{150, 10, 250, 110});
    add(quiet, {u"one", u"two"});
    heard().clear();
    click_item(quiet, 0);
    EXPECT_EQ(SendMessageW(quiet, LB_GETCURSEL, 0, 0), 0);
    // The two come from different lists: the first one loses the focus and this one gains it.
    EXPECT_EQ(commands(), (std::vector<WORD>{LBN_KILLFOCUS, LBN_SETFOCUS}));
}

TEST_F(ListBoxes, ClicksInEachSelectionMode) {
    struct Step {
        // A value with bit 0x100 set means Ctrl and Shift together. The bit lies above the
        // one-byte virtual key codes, so it cannot collide with a real key.
        UINT modifier; // 0, VK_SHIFT or VK_CONTROL
        int item;
    };
    struct Mode {
        DWORD style;
        std::vector<Step> steps;
        std::vector<int> expected;
    };
    // In the fourth row, the click on 4 selects it, Ctrl on 0 adds 0 and moves the anchor there,
    // and Ctrl+Shift on 2 adds 0 to 2 without dropping 4. In the fifth, the plain click on 5
    // throws the range 1 to 3 away.
    const Mode modes[] = {
        {LBS_MULTIPLESEL, {{0, 1}, {0, 3}, {0, 1}}, {3}}, // clicks toggle
        {LBS_EXTENDEDSEL, {{0, 1}, {VK_SHIFT, 3}}, {1, 2, 3}},
        {LBS_EXTENDEDSEL, {{0, 1}, {VK_CONTROL, 4}, {VK_CONTROL, 1}}, {4}},
        {LBS_EXTENDEDSEL, {{0, 4}, {VK_CONTROL, 0}, {VK_CONTROL | 0x100, 2}}, {0, 1, 2, 4}},
        {LBS_EXTENDEDSEL, {{0, 1}, {VK_SHIFT, 3}, {0, 5}}, {5}},
        {LBS_NOSEL, {{0, 1}}, {}},
    };
    for (const Mode& m : modes) {
        HWND h = list(m.style | LBS_NOTIFY);
        add(h, {u"a", u"b", u"c", u"d", u"e", u"f"});
        for (const Step& s : m.steps) {
            if (s.modifier == 0) {
                // This branch has to come before the plain modifier one, since VK_CONTROL with the
                // extra bit is not a key that could be pressed.
                click_item(h, s.item);
            } else if (s.modifier & 0x100) { // Ctrl+Shift: the anchor's range added
                with_key(VK_CONTROL, [&] { with_key(VK_SHIFT, [&] { click_item(h, s.item); }); });
            } else {
                with_key(s.modifier, [&] { click_item(h, s.item); });
            }
        }
        EXPECT_EQ(selected(h), m.expected) << std::hex << m.style;
        DestroyWindow(h);
    }
}

TEST_F(ListBoxes, DraggingSelectsAndScrollsPastTheEdgeOnTheClock) {
    HWND h = list(LBS_EXTENDEDSEL | LBS_NOTIFY | WS_VSCROLL);
    // The temporary string lives until the end of the whole SendMessageW expression, and the call
    // returns after the control has handled the text, so passing its c_str() is enough.
    for (int i = 0; i < 30; ++i)
        SendMessageW(h, LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>((u"item " + std::u16string(1, u'A' + i)).c_str()));
    const int ih = item_height(h);
    // The press in row 0 sets the anchor, and the move into row 3 extends the range to 0 through 3
    // while the button stays down.
    down(h, 20, ih / 2);
    move(h, 20, ih * 3 + ih / 2);
    EXPECT_EQ(selected(h), (std::vector<int>{0, 1, 2, 3}));
    RECT c;
    GetClientRect(h, &c);
    const int shown = c.bottom / ih;
    move(h, 20, c.bottom + 10); // below the list: it scrolls a row per tick
    advance(50);
    advance(50);
    // Two ticks of 50 ms scroll two rows, and the selection grows to the lowest visible row. With
    // 7 rows shown, the top is 2 and the last selected item is 2 + 7 - 1 = 8, which is shown + 1.
    EXPECT_EQ(SendMessageW(h, LB_GETTOPINDEX, 0, 0), 2);
    EXPECT_EQ(static_cast<int>(selected(h).back()), shown + 1);
    up(h, 20, c.bottom + 10);
    // Long enough for several more ticks, so a scroll timer still running after the release would
    // move the top index.
    advance(200);
    EXPECT_EQ(SendMessageW(h, LB_GETTOPINDEX, 0, 0), 2); // released: no more scrolling
    EXPECT_EQ(GetCapture(), nullptr);
    // A lower bound, since the number of notifications depends on how many steps the drag is
    // reported in.
    EXPECT_GT(selchanges(), 2);

    // Multiple selection: the drag gives every item passed what the first got.
    HWND m = list(LBS_MULTIPLESEL, RECT{150, 10, 250, 110});
    add(m, {u"a", u"b", u"c", u"d"});
    // Item 2 is selected beforehand to tell setting from toggling: the drag starts by turning item
    // 0 on, so 2 has to stay on when it is passed. Toggling would turn it off.
    SendMessageW(m, LB_SETSEL, TRUE, 2);
    down(m, 20, ih / 2);
    move(m, 20, ih + ih / 2);
    move(m, 20, ih * 2 + ih / 2);
    up(m, 20, ih * 2 + ih / 2);
    EXPECT_EQ(selected(m), (std::vector<int>{0, 1, 2}));
}

TEST_F(ListBoxes, TheWheelScrollsThreeLinesANotch) {
    HWND h = list(WS_VSCROLL);
    for (int i = 0; i < 40; ++i)
        SendMessageW(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"x"));
    // Windows sends wheel messages to the window with the focus, so the list needs it as well as
    // having the pointer over it.
    SetFocus(h);
    t::wheel(screen(h, 20, 20), -WHEEL_DELTA);
    t::pump();
    EXPECT_EQ(SendMessageW(h, LB_GETTOPINDEX, 0, 0), 3);
    // Two notches up would be six lines, but only three lie above, so the top index must stop at
    // 0.
    t::wheel(screen(h, 20, 20), 2 * WHEEL_DELTA);
    t::pump();
    EXPECT_EQ(SendMessageW(h, LB_GETTOPINDEX, 0, 0), 0);
}

// --- Keyboard ---------------------------------------------------------------------------

TEST_F(ListBoxes, KeysMoveTheSelectionInEachMode) {
    struct Mode {
        DWORD style;
        std::vector<std::pair<UINT, UINT>> keys; // modifier (or 0), key
        std::vector<int> expected;
        // -2 marks a row whose result depends on the window's height and is worked out after the
        // keys. It also fills the expected list of that row, which is then not compared.
        int caret;
    };
    // Every row starts from item 0. In the LBS_MULTIPLESEL row the arrows move the caret alone and
    // Space toggles, giving 1 and 3. In the last row plain Down selects 1, Ctrl+Down walks the
    // caret to 3 past an untouched 2, and Ctrl+Space adds 3.
    const Mode modes[] = {
        {0, {{0, VK_DOWN}, {0, VK_DOWN}, {0, VK_UP}}, {1}, 1},
        {0, {{0, VK_END}, {0, VK_HOME}, {0, VK_RIGHT}}, {1}, 1},
        {0, {{0, VK_NEXT}}, {-2}, -2}, // a page less one: checked below
        {LBS_MULTIPLESEL,
         {{0, VK_DOWN}, {0, VK_SPACE}, {0, VK_DOWN}, {0, VK_DOWN}, {0, VK_SPACE}},
         {1, 3},
         3},
        {LBS_EXTENDEDSEL, {{0, VK_DOWN}, {VK_SHIFT, VK_DOWN}, {VK_SHIFT, VK_DOWN}}, {1, 2, 3}, 3},
        {LBS_EXTENDEDSEL,
         {{0, VK_DOWN}, {VK_CONTROL, VK_DOWN}, {VK_CONTROL, VK_DOWN}, {VK_CONTROL, VK_SPACE}},
         {1, 3},
         3},
    };
    for (const Mode& m : modes) {
        HWND h = list(m.style | WS_VSCROLL);
        for (int i = 0; i < 20; ++i)
            SendMessageW(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"row"));
        SetFocus(h);
        // Multiple selection lists refuse LB_SETCURSEL, so there the start is set through the
        // caret, which also leaves nothing selected.
        if (m.style == 0)
            SendMessageW(h, LB_SETCURSEL, 0, 0);
        else
            SendMessageW(h, LB_SETCARETINDEX, 0, 0);
        for (auto [mod, vk] : m.keys) {
            if (mod)
                with_key(mod, [&] { press(vk); });
            else
                press(vk);
        }
        if (m.caret == -2) {
            RECT c;
            GetClientRect(h, &c);
            // Page Down from the top goes to the last row in view, not past it: with 7 rows shown,
            // item 6.
            const int page = c.bottom / item_height(h);
            EXPECT_EQ(SendMessageW(h, LB_GETCURSEL, 0, 0), page - 1);
        } else {
            EXPECT_EQ(selected(h), m.expected) << std::hex << m.style;
            EXPECT_EQ(SendMessageW(h, LB_GETCARETINDEX, 0, 0), m.caret) << std::hex << m.style;
        }
        DestroyWindow(h);
    }
}

TEST_F(ListBoxes, TypeAheadFindsAPrefixTypedQuicklyAndStartsAgainAfterAPause) {
    HWND h = list(LBS_NOTIFY | LBS_SORT);
    // Sorted, they are Banana 0, Berry 1, Bluebell 2, Blueberry 3, Cherry 4. Bluebell comes first
    // because l sorts before r at the seventh letter.
    add(h, {u"Banana", u"Berry", u"Blueberry", u"Bluebell", u"Cherry"});
    SetFocus(h);
    type("b");
    EXPECT_EQ(SendMessageW(h, LB_GETCURSEL, 0, 0), 0);
    type("lueb");
    EXPECT_EQ(SendMessageW(h, LB_GETCURSEL, 0, 0), 2); // "blueb": Bluebell, then Blueberry
    type("e");
    EXPECT_EQ(SendMessageW(h, LB_GETCURSEL, 0, 0), 2); // "bluebe" still names Bluebell
    // The pause drops the typed prefix. Without that, the next b would make "bluebeb", which
    // matches nothing, and the selection would stay at 2 instead of moving on to 3.
    advance(2500);
    type("b");
    EXPECT_EQ(SendMessageW(h, LB_GETCURSEL, 0, 0), 3); // a new first letter moves on
    type("x");
    EXPECT_EQ(SendMessageW(h, LB_GETCURSEL, 0, 0), 3); // "bx" matches nothing: it stays
    advance(2500);
    type("c");
    EXPECT_EQ(SendMessageW(h, LB_GETCURSEL, 0, 0), 4);
    // The selection moves to 0, 2, 3 and 4, so at least four changes are told. The bound stays
    // open for keys that leave it where it was.
    EXPECT_GE(selchanges(), 4);
}

TEST_F(ListBoxes, KeyboardInputGoesToTheOwnerFirst) {
    std::vector<std::pair<UINT, WPARAM>> asked;
    // Captured by reference, so changing it later in the test changes what the owner answers. -2
    // means the owner has handled the key, and -1 asks the list for its usual action.
    LRESULT vkey_answer = -2;
    answer() = [&](HWND, UINT msg, WPARAM wp, LPARAM, LRESULT& r) {
        if (msg == WM_VKEYTOITEM) {
            asked.push_back({msg, wp});
            r = vkey_answer;
            return true;
        }
        if (msg == WM_CHARTOITEM) {
            asked.push_back({msg, wp});
            r = 2;
            return true;
        }
        return false;
    };
    // The list is owner-drawn without strings because that is the kind for which a typed character
    // is passed to the owner as WM_CHARTOITEM.
    HWND h = list(LBS_WANTKEYBOARDINPUT | LBS_OWNERDRAWFIXED);
    for (int i = 0; i < 5; ++i)
        SendMessageW(h, LB_ADDSTRING, 0, i);
    SetFocus(h);
    SendMessageW(h, LB_SETCURSEL, 1, 0);
    press(VK_DOWN);
    EXPECT_EQ(SendMessageW(h, LB_GETCURSEL, 0, 0), 1); // -2: the owner dealt with it
    vkey_answer = -1;
    press(VK_DOWN);
    EXPECT_EQ(SendMessageW(h, LB_GETCURSEL, 0, 0), 2);
    press('Q'); // WM_KEYDOWN asks once, then the character goes to WM_CHARTOITEM
    // Two Down presses, then Q as a key and Q as a character, make four. The low word holds the
    // key or character and the high word the caret index at that moment: 1 at the first Down, 2 by
    // the time q arrives.
    ASSERT_GE(asked.size(), 4u);
    EXPECT_EQ(asked[0].second, MAKEWPARAM(VK_DOWN, 1));
    EXPECT_EQ(asked.back().first, static_cast<UINT>(WM_CHARTOITEM));
    EXPECT_EQ(asked.back().second, MAKEWPARAM(u'q', 2));
    EXPECT_EQ(SendMessageW(h, LB_GETCURSEL, 0, 0), 2);
}

// --- Owner-draw -----------------------------------------------------------------------

struct Drawn {
    // The values are copied out of the DRAWITEMSTRUCT, because its pointer is good only while the
    // message is being handled. An id of -1 means there is no item.
    UINT id, action, state;
    ULONG_PTR data;
};

TEST_F(ListBoxes, OwnerDrawnListsMeasureDrawCompareAndDelete) {
    std::vector<Drawn> drawn;
    std::vector<UINT> measured;
    std::vector<std::pair<ULONG_PTR, ULONG_PTR>> compared;
    std::vector<ULONG_PTR> deleted;
    answer() = [&](HWND, UINT msg, WPARAM, LPARAM lp, LRESULT& r) {
        switch (msg) {
        case WM_MEASUREITEM: {
            auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            EXPECT_EQ(mi->CtlType, static_cast<UINT>(ODT_LISTBOX));
            measured.push_back(mi->itemID);
            // The height depends on the item's data, so the expected geometry can be computed:
            // data 0 gives 10, both for the fixed list at creation and for the first row of the
            // variable one.
            mi->itemHeight = 10 + static_cast<UINT>(mi->itemData);
            r = TRUE;
            return true;
        }
        case WM_DRAWITEM: {
            auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
            drawn.push_back({di->itemID, di->itemAction, di->itemState, di->itemData});
            r = TRUE;
            return true;
        }
        case WM_COMPAREITEM: {
            auto* ci = reinterpret_cast<COMPAREITEMSTRUCT*>(lp);
            compared.push_back({ci->itemData1, ci->itemData2});
            // Compares instead of subtracting, because the values are unsigned and a difference
            // below zero would wrap round to a large number.
            r = ci->itemData1 < ci->itemData2 ? -1 : ci->itemData1 > ci->itemData2 ? 1 : 0;
            return true;
        }
        case WM_DELETEITEM:
            deleted.push_back(reinterpret_cast<DELETEITEMSTRUCT*>(lp)->itemData);
            r = TRUE;
            return true;
        default:
            return false;
        }
    };
    // Fixed height: one measure at creation, for every item.
    HWND fixed = list(LBS_OWNERDRAWFIXED | LBS_SORT | LBS_NOINTEGRALHEIGHT);
    EXPECT_EQ(measured, std::vector<UINT>{0});
    EXPECT_EQ(item_height(fixed), 10);
    // Added out of order on purpose: if the owner's comparison is used, index i holds (i + 1) *
    // 10.
    for (ULONG_PTR d : {30u, 10u, 20u})
        SendMessageW(fixed, LB_ADDSTRING, 0, static_cast<LPARAM>(d));
    EXPECT_FALSE(compared.empty());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SendMessageW(fixed, LB_GETITEMDATA, i, 0), (i + 1) * 10);
    EXPECT_EQ(SendMessageW(fixed, LB_FINDSTRING, -1, 20), 1); // by the owner's comparison

    // Anything drawn while filling is dropped first, so the pump shows one full paint with one
    // draw per item.
    drawn.clear();
    t::pump();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].action, static_cast<UINT>(ODA_DRAWENTIRE));
    EXPECT_EQ(drawn[2].data, 30u);
    drawn.clear();
    SetFocus(fixed);
    press(VK_DOWN); // the first key selects the caret's next
    ASSERT_FALSE(drawn.empty());
    bool saw_select = false, saw_focus = false;
    // Gaining the selection and gaining the focus are separate actions, and the state bit tells
    // gaining from losing. The flags are gathered over all the draws, so their order does not
    // matter.
    for (const Drawn& d : drawn) {
        saw_select |= d.action == ODA_SELECT && (d.state & ODS_SELECTED);
        saw_focus |= d.action == ODA_FOCUS && (d.state & ODS_FOCUS);
    }
    EXPECT_TRUE(saw_select);
    EXPECT_TRUE(saw_focus);

    // The delete reports 10 and the reset reports 20 and 30, so an item must be reported once,
    // whichever way it goes.
    SendMessageW(fixed, LB_DELETESTRING, 0, 0);
    SendMessageW(fixed, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(deleted, (std::vector<ULONG_PTR>{10, 20, 30}));
    // An empty list with the focus asks for the focus alone, with no item.
    drawn.clear();
    InvalidateRect(fixed, nullptr, TRUE);
    t::pump();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].id, static_cast<UINT>(-1));
    EXPECT_EQ(drawn[0].action, static_cast<UINT>(ODA_FOCUS));

    // Variable height: each item is measured as it comes.
    measured.clear();
    HWND var = list(LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, RECT{150, 10, 250, 110});
    SendMessageW(var, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"a"));
    SendMessageW(var, LB_SETITEMDATA, 0, 0);
    SendMessageW(var, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"b"));
    EXPECT_EQ(measured, (std::vector<UINT>{0, 1}));
    EXPECT_EQ(text(var, 1), u"b");
    RECT second{};
    SendMessageW(var, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    EXPECT_EQ(second.top, 10);
    // 300 is above 255, the largest item height the message accepts.
    EXPECT_EQ(SendMessageW(var, LB_SETITEMHEIGHT, 0, 300), LB_ERR);
    // A list destroyed tells the owner of the items it still had.
    deleted.clear();
    DestroyWindow(var);
    EXPECT_EQ(deleted.size(), 2u);
}

TEST_F(ListBoxes, PaintingALongListDrawsOnlyTheShownItems) {
    int draws = 0;
    answer() = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT& r) {
        if (msg != WM_DRAWITEM)
            return false;
        ++draws;
        r = TRUE;
        return true;
    };
    HWND h = list(LBS_OWNERDRAWFIXED | WS_VSCROLL | LBS_NODATA);
    // Redraw is off while the count is set, and the counter is reset once it is on again, so what
    // is counted is the paint made by the pump.
    SendMessageW(h, WM_SETREDRAW, FALSE, 0);
    EXPECT_EQ(SendMessageW(h, LB_SETCOUNT, 100000, 0), 0);
    SendMessageW(h, WM_SETREDRAW, TRUE, 0);
    draws = 0;
    t::pump();
    RECT c;
    GetClientRect(h, &c);
    // Rounds up so that a partly visible last row counts: with 95 pixels and rows of 10, (95 + 9)
    // / 10 = 10.
    const int shown = (c.bottom + item_height(h) - 1) / item_height(h);
    EXPECT_EQ(draws, shown);
    draws = 0;
    SendMessageW(h, LB_SETTOPINDEX, 60000, 0);
    t::pump();
    EXPECT_EQ(draws, shown);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(h, SB_VERT, &si);
    // The range ends at the last index, one below the count. The position 60000 would not fit a
    // signed 16-bit number, so it shows that large lists keep their full scroll position.
    EXPECT_EQ(si.nMax, 99999);
    EXPECT_EQ(si.nPos, 60000);
}

// --- Scroll bars and geometry --------------------------------------------------------------

TEST_F(ListBoxes, ScrollBarsFollowTheItemsTheExtentAndTheColumns) {
    HWND h = list(WS_VSCROLL | WS_HSCROLL);
    const int ih = item_height(h);
    // WS_VSCROLL was asked for at creation, yet the style bit is off while the items fit. The bit
    // follows whether the bar is shown.
    EXPECT_FALSE(GetWindowLongPtrW(h, GWL_STYLE) & WS_VSCROLL); // nothing to scroll yet
    for (int i = 0; i < 20; ++i)
        SendMessageW(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"line"));
    EXPECT_TRUE(GetWindowLongPtrW(h, GWL_STYLE) & WS_VSCROLL);
    SendMessageW(h, WM_VSCROLL, SB_PAGEDOWN, 0);
    RECT c;
    GetClientRect(h, &c);
    // Paging keeps one row of overlap, and SB_BOTTOM stops with the last page full. With 7 rows in
    // view the top goes to 6 and then to 13.
    EXPECT_EQ(SendMessageW(h, LB_GETTOPINDEX, 0, 0), c.bottom / ih - 1);
    SendMessageW(h, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(SendMessageW(h, LB_GETTOPINDEX, 0, 0), 20 - c.bottom / ih);
    SendMessageW(h, LB_SETHORIZONTALEXTENT, 400, 0);
    EXPECT_TRUE(GetWindowLongPtrW(h, GWL_STYLE) & WS_HSCROLL);
    SendMessageW(h, WM_HSCROLL, SB_RIGHT, 0);
    RECT item{};
    SendMessageW(h, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    GetClientRect(h, &c);
    // Scrolled fully right, the 400 pixel extent ends at the client's right edge, so items start
    // left of it: in a client 84 wide, at -316.
    EXPECT_EQ(item.left, c.right - 400);

    // Several columns scroll sideways, a column at a time.
    HWND cols = list(LBS_MULTICOLUMN | WS_HSCROLL, RECT{150, 10, 350, 110});
    SendMessageW(cols, LB_SETCOLUMNWIDTH, 50, 0);
    for (int i = 0; i < 40; ++i)
        SendMessageW(cols, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"c"));
    EXPECT_TRUE(GetWindowLongPtrW(cols, GWL_STYLE) & WS_HSCROLL);
    // Read after filling, because the horizontal bar takes height from the client area and so
    // changes how many rows fit in a column.
    GetClientRect(cols, &c);
    const int rows = c.bottom / item_height(cols);
    // Items run down a column before starting the next, so rows + 1 is the second item of the
    // second column: one column width across and one row down.
    SendMessageW(cols, LB_GETITEMRECT, rows + 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.left, 50);
    EXPECT_EQ(item.top, item_height(cols));
    SendMessageW(cols, WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(SendMessageW(cols, LB_GETTOPINDEX, 0, 0), rows);
    // After the scroll the first column shown is column 1, so x = 60 falls in column 2, whose
    // first item is 2 * rows. LOWORD drops the high word, which tells whether the point lay
    // outside an item.
    EXPECT_EQ(LOWORD(SendMessageW(cols, LB_ITEMFROMPOINT, 0, MAKELPARAM(60, 1))), 2 * rows);
}

TEST_F(ListBoxes, AListShowsWholeItemsUnlessToldNot) {
    HWND integral = list(0, RECT{10, 10, 110, 100});
    const int ih = item_height(integral);
    RECT c;
    GetClientRect(integral, &c);
    EXPECT_EQ(c.bottom % ih, 0);
    // The height is rounded down to whole rows: for 90 pixels and rows of 13, six rows or 78
    // pixels.
    EXPECT_EQ(c.bottom, (90 / ih) * ih);
    HWND any = list(LBS_NOINTEGRALHEIGHT, RECT{150, 10, 250, 100});
    GetClientRect(any, &c);
    EXPECT_EQ(c.bottom, 90);
    add(any, {u"a"});
    // y = 60 is below the single item, so the answer is the nearest index, 0, with 1 in the high
    // word for a point outside.
    EXPECT_EQ(SendMessageW(any, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 60)), MAKELONG(0, 1));
}

// --- Directories -------------------------------------------------------------------------

class ListDirectories : public ListBoxes {
protected:
    void SetUp() override {
        ListBoxes::SetUp();
        // A writable array and not a pointer to a literal, because mkdtemp writes the real name
        // over the X characters.
        char tmpl[] = "/tmp/kestrel-lbdir-XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir_ = tmpl;
        for (const char* f : {"Readme.TXT", "notes.txt", "Photo.bmp"})
            std::ofstream(dir_ / f) << "x";
        std::filesystem::create_directory(dir_ / "SubDir");
        // DlgDirListW changes the current directory of the whole process, so it is saved here for
        // TearDown to put back.
        old_ = std::filesystem::current_path();
    }
    void TearDown() override {
        // Has to come before remove_all, or the process would be left standing in a deleted
        // directory and later tests would start from there.
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
        ListBoxes::TearDown();
    }
    // Changes the separators alone. The result begins with a backslash and has no drive letter, so
    // it is a path from the root of the current drive.
    std::u16string windows(const std::filesystem::path& p) {
        std::u16string s = p.u16string();
        for (char16_t& c : s)
            if (c == u'/')
                c = u'\\';
        return s;
    }
    std::filesystem::path dir_, old_;
};

TEST_F(ListDirectories, LbDirListsFilesFoldersAndDrivesByTheFlags) {
    HWND h = list(LBS_SORT);
    const std::u16string pattern = windows(dir_) + u"\\*.TXT";
    // The pattern filters files, ignoring case, so Photo.bmp is left out, while DDL_DIRECTORY adds
    // the folders whatever their names. The answer is the index of the last name added, after
    // sorting.
    const LRESULT last = SendMessageW(h, LB_DIR, DDL_READWRITE | DDL_DIRECTORY,
                                      reinterpret_cast<LPARAM>(pattern.c_str()));
    EXPECT_EQ(texts(h),
              (std::vector<std::u16string>{u"[..]", u"[SubDir]", u"notes.txt", u"Readme.TXT"}));
    EXPECT_EQ(last, 1); // the last name listed was the folder
    // LB_DIR adds to what the list already holds, so it is emptied before the drives are listed.
    SendMessageW(h, LB_RESETCONTENT, 0, 0);
    SendMessageW(h, LB_DIR, DDL_DRIVES | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>(pattern.c_str()));
    EXPECT_EQ(text(h, 0), u"[-c-]");
    const std::u16string missing = windows(dir_) + u"\\nowhere\\*.*";
    EXPECT_EQ(SendMessageW(h, LB_DIR, 0, reinterpret_cast<LPARAM>(missing.c_str())), LB_ERR);
}

TEST_F(ListDirectories, DlgDirListEntersTheFolderAndDlgDirSelectExReadsTheChoice) {
    // The ids 7 and 8 matter here: the dialog functions are given the parent and find the list and
    // the label by number.
    HWND h = make(u"LISTBOX", LBS_SORT, u"", RECT{10, 10, 110, 110}, 7);
    HWND label = make(u"STATIC", 0, u"", RECT{10, 120, 300, 140}, 8);
    // The folder is named in another case: the path layer finds it.
    std::u16string pattern = windows(dir_) + u"\\subdir\\..\\*.bmp";
    // DlgDirListW writes the bare file pattern back over its input, so the string is widened to a
    // full MAX_PATH buffer first. c_str() later cuts it at the terminator.
    pattern.resize(MAX_PATH, u'\0');
    ASSERT_TRUE(DlgDirListW(parent_, reinterpret_cast<LPWSTR>(pattern.data()), 7, 8,
                            DDL_DIRECTORY | DDL_READWRITE));
    EXPECT_EQ(std::u16string(pattern.c_str()), u"*.bmp");
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), dir_));
    EXPECT_EQ(texts(h), (std::vector<std::u16string>{u"[..]", u"[SubDir]", u"Photo.bmp"}));
    WCHAR shown[MAX_PATH] = {};
    GetWindowTextW(label, shown, MAX_PATH);
    EXPECT_FALSE(std::u16string(reinterpret_cast<char16_t*>(shown)).empty());

    WCHAR out[MAX_PATH];
    SendMessageW(h, LB_SETCURSEL, 1, 0);
    // For a folder the answer is TRUE, and the name loses its brackets and gains a backslash,
    // ready for a file pattern to be appended.
    EXPECT_TRUE(DlgDirSelectExW(parent_, out, MAX_PATH, 7));
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(out)), u"SubDir\\");
    SendMessageW(h, LB_SETCURSEL, 2, 0);
    // Four units hold three characters and the terminator, hence "Pho". FALSE here means that the
    // choice is a file, not that the call failed.
    EXPECT_FALSE(DlgDirSelectExW(parent_, out, 4, 7)); // a file; cut to the buffer
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(out)), u"Pho");
    char ansi[MAX_PATH];
    EXPECT_FALSE(DlgDirSelectExA(parent_, ansi, MAX_PATH, 7));
    EXPECT_STREQ(ansi, "Photo.bmp");
}

// --- Pictures -------------------------------------------------------------------------------

TEST_F(ListBoxes, ASelectedFocusedItemAndTheScrollBarAsPixels) {
    HWND h = list(WS_VSCROLL | WS_BORDER | LBS_NOTIFY);
    for (int i = 0; i < 20; ++i)
        SendMessageW(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Wide Item"));
    SetFocus(h);
    SendMessageW(h, LB_SETCURSEL, 1, 0);
    t::pump();
    const int ih = item_height(h);
    HDC dc = GetDC(h);
    RECT c;
    GetClientRect(h, &c);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT), window = GetSysColor(COLOR_WINDOW);
    // The selected row is the highlight at its right, the others the window.
    EXPECT_EQ(GetPixel(dc, c.right - 3, ih + ih / 2), highlight);
    EXPECT_EQ(GetPixel(dc, c.right - 3, ih / 2), window);
    EXPECT_EQ(GetPixel(dc, c.right - 3, 3 * ih + ih / 2), window);
    // Text in the selected row is drawn in the highlight text colour.
    int light = 0;
    for (int x = 2; x < 60; ++x)
        for (int y = ih; y < 2 * ih; ++y)
            light += GetPixel(dc, x, y) == GetSysColor(COLOR_HIGHLIGHTTEXT);
    // A loose bound, since the exact number of lit pixels depends on the font.
    EXPECT_GT(light, 10);
    // The focus rectangle's dots run along the selected row's edge.
    int dots = 0;
    for (int x = 0; x < c.right; ++x)
        dots += GetPixel(dc, x, ih) != highlight;
    // The dots alternate along the edge, so about half of the pixels differ from the highlight. A
    // third leaves room for how the pattern begins and ends.
    EXPECT_GT(dots, c.right / 3);
    ReleaseDC(h, dc);
    // The scroll bar lies right of the client area: its arrows and thumb
    // are button face where the items would be the window's colour.
    RECT w;
    GetWindowRect(h, &w);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    int face = 0;
    // Read from the screen, because the bar lies outside the client area that GetDC covers. The 1s
    // step over the WS_BORDER line.
    for (int x = w.right - 1 - bar; x < w.right - 1; ++x)
        for (int y = w.top + 1; y < w.bottom - 1; ++y)
            face += t::screen_pixel(x, y) == GetSysColor(COLOR_BTNFACE);
    // The two arrow buttons are about bar by bar each, so more than twice that area in button face
    // means that the thumb or other parts show as well.
    EXPECT_GT(face, bar * bar * 2);

    // The parent's WM_CTLCOLORLISTBOX answer paints the background.
    HBRUSH pink = CreateSolidBrush(RGB(255, 200, 220));
    answer() = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT& r) {
        if (msg != WM_CTLCOLORLISTBOX)
            return false;
        r = reinterpret_cast<LRESULT>(pink);
        return true;
    };
    InvalidateRect(h, nullptr, TRUE);
    t::pump();
    EXPECT_FALSE(of(WM_CTLCOLORLISTBOX).empty());
    dc = GetDC(h);
    EXPECT_EQ(GetPixel(dc, c.right - 3, ih / 2), RGB(255, 200, 220));
    // The owner's brush is for the background of unselected rows; the selected one keeps the
    // highlight.
    EXPECT_EQ(GetPixel(dc, c.right - 3, ih + ih / 2), highlight);
    ReleaseDC(h, dc);
    // The hook goes before the brush does: the lambda refers to the brush, and a later paint would
    // otherwise be handed a deleted one.
    answer() = nullptr;
    DeleteObject(pink);
}

} // namespace
} // namespace kestrel::user::test
