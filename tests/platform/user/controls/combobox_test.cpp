// The COMBOBOX control as a drop-down list: its messages, the popup list
// opened and closed by every route with the notifications in order, the
// keys of a closed box, the owner-drawn field, the directory listing and
// the open list on the screen over other windows.
#include "platform/user/controls/controls_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kestrel::user::test {
namespace {

class ComboBoxes : public Controls {
protected:
    HWND combo(DWORD style = CBS_DROPDOWNLIST, RECT r = RECT{10, 10, 130, 150}, int id = 100) {
        return make(u"COMBOBOX", style | WS_TABSTOP, u"", r, id);
    }
    static void add(HWND h, std::initializer_list<const char16_t*> items) {
        for (const char16_t* s : items)
            SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    }
    static HWND list_of(HWND h) {
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        EXPECT_TRUE(GetComboBoxInfo(h, &info));
        return info.hwndList;
    }
    static LRESULT sel(HWND h) { return SendMessageW(h, CB_GETCURSEL, 0, 0); }
    static bool dropped(HWND h) { return SendMessageW(h, CB_GETDROPPEDSTATE, 0, 0) != 0; }
    // A click on item i of the open list.
    static void click_item(HWND h, int i) {
        HWND l = list_of(h);
        RECT r{};
        SendMessageW(l, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
        click(l, 10, (r.top + r.bottom) / 2);
    }
    static void alt(UINT vk) {
        t::key(VK_MENU, true);
        t::pump();
        press(vk);
        t::key(VK_MENU, false);
        t::pump();
    }
    static std::u16string shown_text(HWND h) { return window_text(h); }
    static std::u16string window_text(HWND h) {
        WCHAR buf[64] = {};
        GetWindowTextW(h, buf, 64);
        return std::u16string(reinterpret_cast<char16_t*>(buf));
    }
};

struct Case {
    UINT msg;
    WPARAM wp;
    const char16_t* text;
    LRESULT expected;
};

TEST_F(ComboBoxes, MessagesAndAnswers) {
    HWND h = combo(CBS_DROPDOWNLIST | CBS_SORT);
    const Case cases[] = {
        {CB_ADDSTRING, 0, u"pear", 0},
        {CB_ADDSTRING, 0, u"Apple", 0},
        {CB_ADDSTRING, 0, u"fig", 1},
        {CB_INSERTSTRING, static_cast<WPARAM>(-1), u"zzz", 3},
        {CB_GETCOUNT, 0, nullptr, 4},
        {CB_GETCURSEL, 0, nullptr, CB_ERR},
        {CB_GETLBTEXTLEN, 1, nullptr, 3},
        {CB_GETLBTEXTLEN, 9, nullptr, CB_ERR},
        {CB_FINDSTRING, static_cast<WPARAM>(-1), u"P", 2},
        {CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), u"FIG", 1},
        {CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), u"fi", CB_ERR},
        {CB_SELECTSTRING, static_cast<WPARAM>(-1), u"a", 0},
        {CB_GETCURSEL, 0, nullptr, 0},
        {CB_SETCURSEL, 2, nullptr, 2},
        {CB_SETCURSEL, 7, nullptr, CB_ERR},
        {CB_SETCURSEL, 3, nullptr, 3},
        {CB_DELETESTRING, 0, nullptr, 3},
        {CB_GETCURSEL, 0, nullptr, 2},
        {CB_SETITEMDATA, 1, nullptr, 0},
        {CB_GETITEMDATA, 8, nullptr, CB_ERR},
        {CB_GETDROPPEDSTATE, 0, nullptr, FALSE},
        {CB_GETEXTENDEDUI, 0, nullptr, FALSE},
        {CB_SETEXTENDEDUI, TRUE, nullptr, CB_OKAY},
        {CB_GETEXTENDEDUI, 0, nullptr, TRUE},
        {CB_GETEDITSEL, 0, nullptr, CB_ERR}, // a drop-down list has no edit field
        {CB_SETMINVISIBLE, 0, nullptr, FALSE},
        {CB_SETMINVISIBLE, 5, nullptr, TRUE},
        {CB_GETMINVISIBLE, 0, nullptr, 5},
        {CB_SETDROPPEDWIDTH, 300, nullptr, 300},
        {CB_GETDROPPEDWIDTH, 0, nullptr, 300},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessageW(h, c.msg, c.wp, reinterpret_cast<LPARAM>(c.text)), c.expected)
            << std::hex << c.msg << " " << std::dec << c.wp;
    // The window text is the selected item; setting it selects one.
    EXPECT_EQ(window_text(h), u"zzz");
    EXPECT_TRUE(SetWindowTextW(h, u"PEAR"));
    EXPECT_EQ(sel(h), 1);
    EXPECT_EQ(SendMessageW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"kiwi")), CB_ERR);
    EXPECT_EQ(sel(h), 1);
    // The field's height is the combo box's; its items', the list's.
    const LRESULT field = SendMessageW(h, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    RECT w;
    GetWindowRect(h, &w);
    EXPECT_EQ(w.bottom - w.top, field + 8);
    RECT drop{};
    SendMessageW(h, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&drop));
    EXPECT_EQ(drop.top, w.bottom);
    EXPECT_EQ(drop.right - drop.left, 300);
    EXPECT_EQ(commands(), std::vector<WORD>{}); // messages never notify

    // Case styles fold what goes in; ANSI callers speak their code page.
    HWND upper = combo(CBS_DROPDOWNLIST | CBS_UPPERCASE, RECT{150, 10, 250, 100}, 101);
    SendMessageA(upper, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("caf\xe9"));
    char buf[16] = {};
    EXPECT_EQ(SendMessageA(upper, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(buf)), 4);
    EXPECT_STREQ(buf, "CAF\xe9");
}

TEST_F(ComboBoxes, TheMouseOpensTheListAndAChoiceClosesIt) {
    HWND h = combo();
    add(h, {u"one", u"two", u"three"});
    click(h, 10, 8);
    EXPECT_TRUE(dropped(h));
    EXPECT_TRUE(IsWindowVisible(list_of(h)));
    EXPECT_EQ(GetCapture(), list_of(h));
    EXPECT_EQ(GetFocus(), h);
    click_item(h, 1);
    EXPECT_FALSE(dropped(h));
    EXPECT_FALSE(IsWindowVisible(list_of(h)));
    EXPECT_EQ(sel(h), 1);
    EXPECT_EQ(commands(), (std::vector<WORD>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP,
                                             CBN_SELCHANGE}));
    heard().clear();
    // Open again and press outside: nothing is chosen.
    click(h, 10, 8);
    t::click(POINT{kParentAt.x + 380, kParentAt.y + 280});
    t::pump();
    EXPECT_FALSE(dropped(h));
    EXPECT_EQ(sel(h), 1);
    EXPECT_EQ(commands(), (std::vector<WORD>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ComboBoxes, EveryKeyRouteOpensAndClosesInOrder) {
    HWND h = combo();
    add(h, {u"a", u"b", u"c", u"d"});
    SetFocus(h);
    SendMessageW(h, CB_SETCURSEL, 0, 0);
    struct Route {
        std::function<void()> open, close;
        std::vector<WORD> expected;
        LRESULT selection;
    };
    const Route routes[] = {
        {[] { press(VK_F4); }, [] { press(VK_F4); }, {CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}, 0},
        {[] { alt(VK_DOWN); }, [] { alt(VK_UP); }, {CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}, 0},
        // Keys in the open list change the selection at once; Enter keeps it.
        {[] { press(VK_F4); },
         [] {
             press(VK_DOWN);
             press(VK_RETURN);
         },
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP},
         1},
        // Esc puts back what was there when the list opened.
        {[] { press(VK_F4); },
         [] {
             press(VK_DOWN);
             press(VK_ESCAPE);
         },
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_SELCHANGE},
         1},
        {[h] { SendMessageW(h, CB_SHOWDROPDOWN, TRUE, 0); },
         [h] { SendMessageW(h, CB_SHOWDROPDOWN, FALSE, 0); },
         {CBN_DROPDOWN, CBN_CLOSEUP},
         1},
    };
    for (const Route& r : routes) {
        heard().clear();
        r.open();
        EXPECT_TRUE(dropped(h));
        r.close();
        EXPECT_FALSE(dropped(h));
        EXPECT_EQ(commands(), r.expected);
        EXPECT_EQ(sel(h), r.selection);
    }
    // Losing the focus while open cancels.
    HWND other = make(u"BUTTON", WS_TABSTOP, u"x", RECT{200, 200, 260, 220}, 9);
    heard().clear();
    press(VK_F4);
    SetFocus(other);
    t::pump();
    EXPECT_FALSE(dropped(h));
    EXPECT_EQ(commands(),
              (std::vector<WORD>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_KILLFOCUS}));
}

TEST_F(ComboBoxes, AClosedListMovesWithArrowsAndTypedLettersAndExtendedUiOpensWithDown) {
    HWND h = combo(CBS_DROPDOWNLIST | CBS_SORT);
    add(h, {u"Cherry", u"Apple", u"Banana", u"Blueberry", u"Date"});
    SetFocus(h);
    heard().clear();
    press(VK_DOWN);
    EXPECT_EQ(sel(h), 0);
    press(VK_DOWN);
    press(VK_END);
    EXPECT_EQ(sel(h), 4);
    press(VK_UP);
    EXPECT_EQ(sel(h), 3);
    press('B'); // a first letter moves on to the next that begins with it
    EXPECT_EQ(sel(h), 1);
    press('L'); // quickly after: the prefix "bl"
    EXPECT_EQ(sel(h), 2);
    EXPECT_EQ(window_text(h), u"Blueberry");
    EXPECT_FALSE(dropped(h));
    int changes = 0;
    for (WORD c : commands())
        changes += c == CBN_SELCHANGE;
    EXPECT_EQ(changes, 6);

    SendMessageW(h, CB_SETEXTENDEDUI, TRUE, 0);
    press(VK_F4);
    EXPECT_FALSE(dropped(h)); // F4 does nothing in the extended interface
    press(VK_DOWN);
    EXPECT_TRUE(dropped(h));
    EXPECT_EQ(sel(h), 2); // the arrow opened, it did not move
    press(VK_ESCAPE);
    EXPECT_FALSE(dropped(h));
}

TEST_F(ComboBoxes, AnOwnerDrawnFieldIsMeasuredAndDrawnAsTheEditPart) {
    std::vector<UINT> measured;
    std::vector<DRAWITEMSTRUCT> drawn;
    answer() = [&](HWND, UINT msg, WPARAM, LPARAM lp, LRESULT& r) {
        if (msg == WM_MEASUREITEM) {
            auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            EXPECT_EQ(mi->CtlType, static_cast<UINT>(ODT_COMBOBOX));
            measured.push_back(mi->itemID);
            mi->itemHeight = mi->itemID == static_cast<UINT>(-1) ? 20 : 15;
            r = TRUE;
            return true;
        }
        if (msg == WM_DRAWITEM) {
            drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
            r = TRUE;
            return true;
        }
        return false;
    };
    HWND h = combo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED);
    EXPECT_EQ(measured, (std::vector<UINT>{static_cast<UINT>(-1), 0}));
    EXPECT_EQ(SendMessageW(h, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 20);
    EXPECT_EQ(SendMessageW(h, CB_GETITEMHEIGHT, 0, 0), 15);
    SendMessageW(h, CB_ADDSTRING, 0, 0x11);
    SendMessageW(h, CB_ADDSTRING, 0, 0x22);
    SendMessageW(h, CB_SETCURSEL, 1, 0);
    SetFocus(h);
    drawn.clear();
    InvalidateRect(h, nullptr, TRUE);
    t::pump();
    ASSERT_EQ(drawn.size(), 1u);
    const DRAWITEMSTRUCT& d = drawn[0];
    EXPECT_EQ(d.itemID, 1u);
    EXPECT_EQ(d.itemData, 0x22u);
    EXPECT_EQ(d.hwndItem, h);
    EXPECT_EQ(d.CtlID, 100u);
    EXPECT_TRUE(d.itemState & ODS_COMBOBOXEDIT);
    EXPECT_TRUE(d.itemState & ODS_SELECTED);
    EXPECT_TRUE(d.itemState & ODS_FOCUS);
    // The open list's items come to the same parent, for the combo box.
    drawn.clear();
    press(VK_F4);
    t::pump();
    bool from_list = false;
    for (const DRAWITEMSTRUCT& x : drawn)
        from_list |= x.hwndItem == h && !(x.itemState & ODS_COMBOBOXEDIT) && x.itemID == 0;
    EXPECT_TRUE(from_list);
    press(VK_ESCAPE);
}

TEST_F(ComboBoxes, DlgDirListComboBoxFillsTheListAndReadsTheChoiceBack) {
    char tmpl[] = "/tmp/kestrel-cbdir-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    const std::filesystem::path dir = tmpl, old = std::filesystem::current_path();
    std::ofstream(dir / "Alpha.INI") << "x";
    std::ofstream(dir / "beta.ini") << "x";
    std::filesystem::create_directory(dir / "Conf");
    HWND h = combo(CBS_DROPDOWNLIST | CBS_SORT);
    std::u16string pattern = dir.u16string() + u"/*.ini";
    pattern.resize(MAX_PATH, u'\0');
    ASSERT_TRUE(DlgDirListComboBoxW(parent_, reinterpret_cast<LPWSTR>(pattern.data()), 100, 0,
                                    DDL_DIRECTORY));
    EXPECT_EQ(SendMessageW(h, CB_GETCOUNT, 0, 0), 4); // [..], [Conf] and the two files
    WCHAR out[MAX_PATH];
    SendMessageW(h, CB_SETCURSEL, 1, 0);
    EXPECT_TRUE(DlgDirSelectComboBoxExW(parent_, out, MAX_PATH, 100));
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(out)), u"Conf\\");
    SendMessageW(h, CB_SETCURSEL, 2, 0);
    EXPECT_FALSE(DlgDirSelectComboBoxExW(parent_, out, MAX_PATH, 100));
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(out)), u"Alpha.INI");
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}

TEST_F(ComboBoxes, AnOpenListLiesOverTheWindowsBelowIt) {
    // A coloured window under where the list drops.
    HWND below = make(u"STATIC", SS_BLACKRECT, u"", RECT{10, 40, 130, 140}, 5);
    HWND h = combo(CBS_DROPDOWNLIST, RECT{10, 10, 130, 150});
    SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    add(h, {u"first", u"second", u"third"});
    SendMessageW(h, CB_SETCURSEL, 1, 0);
    SetFocus(h);
    t::pump();
    RECT w;
    GetWindowRect(h, &w);
    // Closed: the field shows the selection highlighted (past its text, left
    // of the button), the black below.
    const POINT field{w.right - 3 - GetSystemMetrics(SM_CXVSCROLL) - 3, (w.top + w.bottom) / 2};
    EXPECT_EQ(t::screen_pixel(field.x, field.y), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(t::screen_pixel(w.left + 60, w.bottom + 20), RGB(0, 0, 0));
    press(VK_F4);
    t::pump();
    HWND l = list_of(h);
    RECT lr, item{};
    GetWindowRect(l, &lr);
    EXPECT_EQ(lr.top, w.bottom);
    SendMessageW(l, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    POINT p{item.right - 4, (item.top + item.bottom) / 2};
    ClientToScreen(l, &p);
    EXPECT_EQ(t::screen_pixel(p.x, p.y), GetSysColor(COLOR_HIGHLIGHT));
    p = POINT{item.right - 4, item.top - 3};
    ClientToScreen(l, &p);
    EXPECT_EQ(t::screen_pixel(p.x, p.y), GetSysColor(COLOR_WINDOW)); // over the black
    EXPECT_EQ(t::screen_pixel(lr.left, lr.top + 5), RGB(0, 0, 0));   // the list's border
    // While open the field is not highlighted.
    EXPECT_EQ(t::screen_pixel(field.x, field.y), GetSysColor(COLOR_WINDOW));
    press(VK_ESCAPE);
    t::pump();
    EXPECT_EQ(t::screen_pixel(w.left + 60, w.bottom + 20), RGB(0, 0, 0));
    (void)below;
}

// --- The styles with an edit field -------------------------------------------------

class EditCombos : public ComboBoxes {
protected:
    static HWND edit_of(HWND h) {
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        EXPECT_TRUE(GetComboBoxInfo(h, &info));
        return info.hwndItem;
    }
    static void type(const char* s) {
        for (; *s; ++s)
            press(static_cast<UINT>(*s >= 'a' && *s <= 'z' ? *s - 32 : *s));
    }
};

TEST_F(EditCombos, ADropDownBoxTypesInItsFieldAndTheListFollows) {
    HWND h = combo(CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL);
    add(h, {u"Cherry", u"Apple", u"Cranberry"});
    HWND e = edit_of(h);
    ASSERT_NE(e, h);
    EXPECT_EQ(GetDlgCtrlID(e), 1001);
    EXPECT_EQ(GetParent(e), h);
    click(h, 10, 8); // on the field: the edit field takes the focus
    EXPECT_EQ(GetFocus(), e);
    EXPECT_FALSE(dropped(h));
    type("cr");
    EXPECT_EQ(window_text(h), u"cr");
    EXPECT_EQ(sel(h), 2); // the first item that begins with the text
    EXPECT_EQ(commands(), (std::vector<WORD>{CBN_SETFOCUS, CBN_EDITUPDATE, CBN_EDITCHANGE,
                                             CBN_EDITUPDATE, CBN_EDITCHANGE}));
    EXPECT_EQ(SendMessageW(h, CB_GETEDITSEL, 0, 0), MAKELONG(2, 2));
    // An arrow takes the next item into the field, all of it selected.
    heard().clear();
    press(VK_UP);
    EXPECT_EQ(window_text(h), u"Cherry");
    EXPECT_EQ(SendMessageW(h, CB_GETEDITSEL, 0, 0), MAKELONG(0, 6));
    EXPECT_EQ(commands(), std::vector<WORD>{CBN_SELCHANGE});
    // Open, move, and Esc: the field and the selection are as they were.
    heard().clear();
    press(VK_F4);
    press(VK_UP);
    EXPECT_EQ(window_text(h), u"Apple");
    press(VK_ESCAPE);
    EXPECT_EQ(window_text(h), u"Cherry");
    EXPECT_EQ(sel(h), 1);
    EXPECT_EQ(commands(), (std::vector<WORD>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDCANCEL,
                                             CBN_CLOSEUP, CBN_SELCHANGE}));
    // A choice with the mouse writes the field; the program's selections do too.
    press(VK_F4);
    click_item(h, 0);
    EXPECT_EQ(window_text(h), u"Apple");
    EXPECT_EQ(GetFocus(), e);
    SendMessageW(h, CB_SETCURSEL, 2, 0);
    EXPECT_EQ(window_text(h), u"Cranberry");
    EXPECT_TRUE(SendMessageW(h, CB_SETEDITSEL, 0, MAKELPARAM(1, 3)));
    EXPECT_EQ(SendMessageW(h, CB_GETEDITSEL, 0, 0), MAKELONG(1, 3));
    // The limit binds typing.
    SetWindowTextW(h, u"");
    SendMessageW(h, CB_LIMITTEXT, 2, 0);
    type("abc");
    EXPECT_EQ(window_text(h), u"ab");
    // Leaving the box is one CBN_KILLFOCUS.
    HWND other = make(u"BUTTON", WS_TABSTOP, u"x", RECT{200, 200, 260, 220}, 9);
    heard().clear();
    SetFocus(other);
    t::pump();
    EXPECT_EQ(commands(), std::vector<WORD>{CBN_KILLFOCUS});
}

TEST_F(EditCombos, ASimpleBoxShowsItsListUnderTheField) {
    HWND h = combo(CBS_SIMPLE, RECT{10, 10, 130, 150});
    add(h, {u"one", u"two", u"three"});
    HWND l = list_of(h), e = edit_of(h);
    EXPECT_EQ(GetParent(l), h);
    EXPECT_TRUE(IsWindowVisible(l));
    RECT box, lr, er;
    GetWindowRect(h, &box);
    GetWindowRect(l, &lr);
    GetWindowRect(e, &er);
    EXPECT_EQ(box.bottom - box.top, 140); // it keeps its height
    EXPECT_GT(lr.top, er.bottom - 1);
    EXPECT_EQ(lr.bottom, box.bottom);
    press(VK_F4);
    EXPECT_FALSE(dropped(h));
    click_item(h, 1);
    EXPECT_EQ(GetFocus(), e); // the list leaves the focus in the field
    EXPECT_EQ(window_text(h), u"two");
    click_item(h, 1);
    EXPECT_EQ(commands(), (std::vector<WORD>{CBN_SETFOCUS, CBN_SELCHANGE, CBN_DBLCLK}));
    press(VK_DOWN);
    EXPECT_EQ(window_text(h), u"three");
}

} // namespace
} // namespace kestrel::user::test
