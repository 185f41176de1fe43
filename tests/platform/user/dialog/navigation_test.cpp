// IsDialogMessage: tab and group order, Enter, Esc, mnemonics and controls
// that want keys for themselves.
#include "platform/user/dialog/dialog_fixture.h"

#include <optional>

namespace kestrel::user::test {
namespace {

constexpr DWORD kVis = WS_VISIBLE;
constexpr DWORD kTab = WS_VISIBLE | WS_TABSTOP;

// label, edit, a disabled and a hidden button, a control-parent panel with
// three radio buttons, a check box, OK (default), Cancel and a control that
// wants every key.
struct Form {
    // The items made from the template are direct children of dlg and are looked up by id. r1, r2
    // and r3 are children of panel, so their handles are kept from their creation instead.
    HWND dlg, label, edit, disabled, hidden, panel, r1, r2, r3, check, ok, cancel, all;
};

class Navigation : public DialogTest {
protected:
    // Creates the dialog from template bytes, looks up its items by id, then adds the radio
    // buttons by hand, because items in a template become children of the dialog and not of the
    // panel. The order of the items is the tab order the tests rely on, so inserting or moving one
    // changes their expected results.
    Form make_form() {
        Bytes b = dialog_bytes(
            WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0, 200, 150, u"Form",
            {{.style = kVis, .id = 10, .cls = kLabel, .title = u"&Name:"},
             {.style = kTab | WS_GROUP, .y = 10, .cx = 50, .cy = 10, .id = 11, .cls = kEdit},
             {.style = kTab | WS_DISABLED,
              .y = 20,
              .cx = 50,
              .cy = 10,
              .id = 12,
              .cls = kPush,
              .title = u"&Disabled"},
             {.style = WS_TABSTOP,
              .y = 30,
              .cx = 50,
              .cy = 10,
              .id = 13,
              .cls = kPush,
              .title = u"&Hidden"},
             {.style = kVis,
              .y = 40,
              .cx = 100,
              .cy = 40,
              .id = 14,
              .cls = kPanel,
              .exstyle = WS_EX_CONTROLPARENT},
             {.style = kTab | WS_GROUP,
              .y = 90,
              .cx = 50,
              .cy = 10,
              .id = 15,
              .cls = kCheck,
              .title = u"&Remember"},
             {.style = kTab,
              .y = 100,
              .cx = 50,
              .cy = 10,
              .id = IDOK,
              .cls = kDefPush,
              .title = u"&OK"},
             {.style = kTab,
              .y = 110,
              .cx = 50,
              .cy = 10,
              .id = IDCANCEL,
              .cls = kPush,
              .title = u"Cancel"},
             {.style = kTab, .y = 120, .cx = 50, .cy = 10, .id = 16, .cls = kAllKeys}});
        Form f{};
        f.dlg = create(b);
        EXPECT_TRUE(f.dlg);
        auto item = [&](int id) { return GetDlgItem(f.dlg, id); };
        f.label = item(10);
        f.edit = item(11);
        f.disabled = item(12);
        f.hidden = item(13);
        f.panel = item(14);
        f.check = item(15);
        f.ok = item(IDOK);
        f.cancel = item(IDCANCEL);
        f.all = item(16);
        auto radio = [&](int id, DWORD style, const char16_t* text) {
            // The id of a child window travels in the menu argument. The buttons stack ten pixels
            // apart inside the panel: id 20 sits at y 0, id 21 at 10 and id 22 at 20.
            return CreateWindowExW(0, kRadio, text, WS_CHILD | style, 0, 10 * (id - 20), 50, 10,
                                   f.panel, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   nullptr, nullptr);
        };
        // WS_GROUP on the first button opens a group that the other two join by not having the
        // style. The first is also the group's sole tab stop.
        f.r1 = radio(20, kTab | WS_GROUP, u"One");
        f.r2 = radio(21, kVis, u"Two");
        f.r3 = radio(22, kVis, u"Three");
        // Checking the second button makes the checked button and the tab stop two different
        // windows, so the tests can tell a landing on one from a landing on the other.
        SendMessageW(f.r2, BM_SETCHECK, BST_CHECKED, 0);
        return f;
    }

    // The WM_COMMAND ids the dialog heard since the log was cleared.
    std::vector<int> commands(HWND dlg) {
        // Keeps the low word of wParam, which is the id, and drops the notification code in the
        // high word. Order and repeats are kept, so comparing with a one-element vector also
        // proves that the command came once.
        std::vector<int> out;
        for (const Logged& l : log())
            if (l.hwnd == dlg && l.msg == WM_COMMAND)
                out.push_back(LOWORD(l.wp));
        return out;
    }

    // Hands the message straight to IsDialogMessageW without a queue or a message loop. It does
    // not move the focus to the target, so callers set the focus first.
    bool press(HWND target, UINT msg, WPARAM key, HWND dlg) {
        MSG m = key_msg(target, msg, key);
        return IsDialogMessageW(dlg, &m);
    }
};

TEST_F(Navigation, TabOrderSkipsDisabledAndHiddenAndEntersControlParents) {
    Form f = make_form();
    // A null start asks for the first tab stop going forwards and for the last one going
    // backwards. The step from r1 to the check box passes r2 and r3, which have no WS_TABSTOP.
    struct Case {
        HWND from;
        BOOL previous;
        HWND expected;
    } cases[] = {
        {nullptr, FALSE, f.edit}, {nullptr, TRUE, f.all},
        {f.edit, FALSE, f.r1}, // the panel's first tab stop; 12 and 13 are skipped
        {f.r1, FALSE, f.check},   {f.all, FALSE, f.edit}, // wraps round
        {f.edit, TRUE, f.all},    {f.check, TRUE, f.r1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetNextDlgTabItem(f.dlg, c.from, c.previous), c.expected)
            << GetDlgCtrlID(c.from) << (c.previous ? " back" : "");

    // The Tab key lands on the checked radio button of the group it enters.
    SetFocus(f.edit);
    // GetNextDlgTabItem gave r1 for this same step in the table above. The key goes on from that
    // tab stop to r2, because r2 is the checked button of the group.
    EXPECT_TRUE(press(f.edit, WM_KEYDOWN, VK_TAB, f.dlg));
    EXPECT_EQ(GetFocus(), f.r2);
    EXPECT_TRUE(press(f.r2, WM_KEYDOWN, VK_TAB, f.dlg));
    EXPECT_EQ(GetFocus(), f.check);
    // Shift+Tab goes back, wrapping round.
    BYTE keys[256] = {};
    // The high bit of an entry marks the key as held down. The key message itself says nothing
    // about Shift, so the state has to be set before the Tab is pressed.
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    SetFocus(f.edit);
    EXPECT_TRUE(press(f.edit, WM_KEYDOWN, VK_TAB, f.dlg));
    EXPECT_EQ(GetFocus(), f.all);
    // Shift is released again so that it does not turn later Tab presses round.
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
}

TEST_F(Navigation, ChildDialogPagesJoinTheirParentsTabOrder) {
    // A page of a tabbed dialog: a modeless child dialog whose controls the
    // parent's Tab key reaches.
    HWND dlg = create(dialog_bytes(
        WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, u"Host",
        {{.style = kTab, .cx = 40, .cy = 10, .id = 1, .cls = kPush, .title = u"A"},
         {.style = kTab, .y = 80, .cx = 40, .cy = 10, .id = 2, .cls = kPush, .title = u"B"}}));
    HWND page =
        create(dialog_bytes(WS_CHILD | WS_VISIBLE | DS_CONTROL | WS_CAPTION, 10, 20, 100, 50, u"",
                            {{.style = kTab, .cx = 40, .cy = 10, .id = 5, .cls = kEdit}}),
               dlg);
    ASSERT_TRUE(page);
    EXPECT_EQ(GetParent(page), dlg);
    // The page's template has no extended style and asks for a caption, so both results come from
    // DS_CONTROL: it adds WS_EX_CONTROLPARENT, which lets the parent's Tab search enter the page,
    // and takes the caption away.
    EXPECT_TRUE(GetWindowLongPtrW(page, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    EXPECT_FALSE(GetWindowLongPtrW(page, GWL_STYLE) & WS_CAPTION);
    RECT r;
    GetWindowRect(page, &r);
    POINT origin{0, 0};
    ClientToScreen(dlg, &origin);
    // The template puts the page at 10, 20 in dialog units. A horizontal unit is a quarter of the
    // base width and a vertical one an eighth of the base height, so 20 and 40 pixels mean a base
    // of 8 by 16.
    EXPECT_EQ(r.left - origin.x, 20); // dialog units in the parent's client area
    EXPECT_EQ(r.top - origin.y, 40);
    HWND edit = GetDlgItem(page, 5);
    HWND a = GetDlgItem(dlg, 1), b = GetDlgItem(dlg, 2);
    // Tab order follows the order of the windows and not their place on the screen: B lies below
    // the page at y 80 but still comes before it.
    EXPECT_EQ(GetNextDlgTabItem(dlg, a, FALSE), b); // the page was made after B
    EXPECT_EQ(GetNextDlgTabItem(dlg, b, FALSE), edit);
    EXPECT_EQ(GetNextDlgTabItem(dlg, edit, FALSE), a);
    SetFocus(edit);
    // The message is for a control inside the page, yet the outer dialog is the one that handles
    // it. The edit is the last tab stop, so the focus wraps to A.
    EXPECT_TRUE(press(edit, WM_KEYDOWN, VK_TAB, dlg));
    EXPECT_EQ(GetFocus(), a);
}

TEST_F(Navigation, ArrowsMoveWithinTheGroupAndCheckRadioButtons) {
    Form f = make_form();
    // The last row shows that arrows also work on push buttons. The check box opens the group that
    // holds OK and Cancel, so Down on OK goes to Cancel.
    struct Case {
        HWND from;
        WPARAM key;
        HWND expected;
    } cases[] = {
        {f.r1, VK_DOWN, f.r2}, {f.r2, VK_RIGHT, f.r3},    {f.r3, VK_DOWN, f.r1}, // the group wraps
        {f.r1, VK_UP, f.r3},   {f.ok, VK_DOWN, f.cancel},
    };
    for (const Case& c : cases) {
        // Setting the focus here keeps a row from depending on where the one before it left the
        // focus.
        SetFocus(c.from);
        EXPECT_TRUE(press(c.from, WM_KEYDOWN, c.key, f.dlg));
        EXPECT_EQ(GetFocus(), c.expected) << GetDlgCtrlID(c.from) << " key " << c.key;
    }
    EXPECT_EQ(SendMessageW(f.r1, BM_GETCHECK, 0, 0), BST_CHECKED); // arrived on by arrow

    // The edit takes arrows for itself.
    SetFocus(f.edit);
    log().clear();
    // The result is true although the edit gets the key, because IsDialogMessageW delivers the
    // message itself. A message loop that dispatched it again would deliver it twice, and the
    // count of one below guards against that.
    EXPECT_TRUE(press(f.edit, WM_KEYDOWN, VK_DOWN, f.dlg));
    EXPECT_EQ(GetFocus(), f.edit);
    EXPECT_EQ(count(f.edit, WM_KEYDOWN), 1);
}

TEST_F(Navigation, EnterEscapeAndKeysWantedByTheControl) {
    Form f = make_form();
    // Enter sends the id of the focused push button if there is one, and the dialog's default id
    // otherwise. The rows share one form, so the default of 15 set in the third row stays for the
    // rows after it; those do not depend on the default. Id 15 is a check box, which shows that
    // the default need not be a push button.
    struct Case {
        const char* name;
        HWND focus;
        WPARAM key;
        std::optional<int> command; // none: the control gets the key
        std::function<void()> before = nullptr;
    } cases[] = {
        {"default button", f.edit, VK_RETURN, IDOK},
        {"focused push button", f.cancel, VK_RETURN, IDCANCEL},
        {"changed default", f.edit, VK_RETURN, 15,
         [&] { SendMessageW(f.dlg, DM_SETDEFID, 15, 0); }},
        {"escape", f.edit, VK_ESCAPE, IDCANCEL},
        {"all keys: enter", f.all, VK_RETURN, std::nullopt},
        {"all keys: escape", f.all, VK_ESCAPE, std::nullopt},
        {"all keys: tab", f.all, VK_TAB, std::nullopt},
    };
    for (const Case& c : cases) {
        if (c.before)
            c.before();
        SetFocus(c.focus);
        // Cleared after the setup and the focus change, so that the log holds just what the key
        // press caused.
        log().clear();
        EXPECT_TRUE(press(c.focus, WM_KEYDOWN, c.key, f.dlg)) << c.name;
        if (c.command) {
            EXPECT_EQ(commands(f.dlg), std::vector<int>{*c.command}) << c.name;
        } else {
            // A control that wants the key must receive it once, with no command sent and the
            // focus left where it was.
            EXPECT_TRUE(commands(f.dlg).empty()) << c.name;
            EXPECT_EQ(count(c.focus, WM_KEYDOWN), 1) << c.name;
            EXPECT_EQ(GetFocus(), c.focus) << c.name;
        }
    }
}

TEST_F(Navigation, TheDefaultBorderFollowsTheFocusedPushButton) {
    Form f = make_form();
    // A push button tells through its dialog code whether it is drawn as the default at the
    // moment. This is separate from the default id that the dialog stores and DM_GETDEFID returns.
    auto looks_default = [](HWND b) {
        return (SendMessageW(b, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
    };
    // The steps build on one another, so their order matters. In the second one the border moves
    // to Cancel while the stored id stays IDOK, and in the third the border returns to OK because
    // the newly focused control is not a push button.
    struct Step {
        const char* name;
        std::function<void()> act;
        bool ok_looks, cancel_looks;
        int def_id;
    } steps[] = {
        {"start", [] {}, true, false, IDOK},
        {"tab to cancel",
         [&] { SendMessageW(f.dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(f.cancel), TRUE); },
         false, true, IDOK},
        {"tab to a plain control",
         [&] { SendMessageW(f.dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(f.all), TRUE); }, true,
         false, IDOK},
        {"tab key onto OK",
         [&] {
             // Starts from the check box because OK is the next tab stop after it. This reaches OK
             // through the Tab key, where the steps above send WM_NEXTDLGCTL themselves.
             SendMessageW(f.dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(f.check), TRUE);
             press(f.check, WM_KEYDOWN, VK_TAB, f.dlg);
         },
         true, false, IDOK},
        {"default moved to cancel",
         [&] {
             // The focus leaves the push buttons first. With none of them focused, the border has
             // to follow the new default id.
             SendMessageW(f.dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(f.edit), TRUE);
             SendMessageW(f.dlg, DM_SETDEFID, IDCANCEL, 0);
         },
         false, true, IDCANCEL},
    };
    for (const Step& st : steps) {
        st.act();
        EXPECT_EQ(looks_default(f.ok), st.ok_looks) << st.name;
        EXPECT_EQ(looks_default(f.cancel), st.cancel_looks) << st.name;
        // The id is in the low word; the high word holds a marker that a default id exists.
        EXPECT_EQ(LOWORD(SendMessageW(f.dlg, DM_GETDEFID, 0, 0)), st.def_id) << st.name;
    }
}

TEST_F(Navigation, EnterWithoutADefaultButtonSendsIdOk) {
    HWND dlg = create(dialog_bytes(WS_POPUP | WS_VISIBLE, 0, 0, 100, 50, u"",
                                   {{.style = kTab, .cx = 50, .cy = 10, .id = 5, .cls = kEdit}}));
    HWND edit = GetDlgItem(dlg, 5);
    SetFocus(edit);
    log().clear();
    EXPECT_TRUE(press(edit, WM_KEYDOWN, VK_RETURN, dlg));
    // Without this flag the test would pass when no WM_COMMAND came at all, since the checks sit
    // inside the loop. The log is read directly because commands() drops lParam and the
    // notification code.
    bool seen = false;
    for (const Logged& l : log())
        if (l.hwnd == dlg && l.msg == WM_COMMAND) {
            EXPECT_EQ(l.wp, static_cast<WPARAM>(IDOK));
            EXPECT_EQ(l.lp, 0); // there is no IDOK item
            seen = true;
        }
    EXPECT_TRUE(seen);
}

TEST_F(Navigation, MnemonicsFocusOrClickTheMarkedControl) {
    Form f = make_form();
    // WM_SYSCHAR stands for a letter typed with Alt and WM_CHAR for a plain one. Case does not
    // matter: n finds the label marked N, and o finds OK. The message counts as handled even when
    // no control answers to the letter, as with d and h.
    struct Case {
        const char* name;
        HWND focus;
        UINT msg;
        char16_t ch;
        HWND expected_focus;
        std::vector<int> expected_commands;
    } cases[] = {
        // A label passes its letter on to the control after it.
        {"alt+label", f.ok, WM_SYSCHAR, u'n', f.edit, {}},
        // A check box is focused and clicked; a push button only clicked.
        {"plain letter, check box", f.cancel, WM_CHAR, u'R', f.check, {15}},
        {"plain letter, push button", f.cancel, WM_CHAR, u'o', f.cancel, {IDOK}},
        // Disabled and hidden controls do not answer to their letters.
        {"disabled", f.cancel, WM_SYSCHAR, u'd', f.cancel, {}},
        {"hidden", f.cancel, WM_SYSCHAR, u'h', f.cancel, {}},
        // An edit takes plain letters as text.
        {"edit types", f.edit, WM_CHAR, u'o', f.edit, {}},
    };
    for (const Case& c : cases) {
        SetFocus(c.focus);
        log().clear();
        EXPECT_TRUE(press(c.focus, c.msg, c.ch, f.dlg)) << c.name;
        EXPECT_EQ(GetFocus(), c.expected_focus) << c.name;
        EXPECT_EQ(commands(f.dlg), c.expected_commands) << c.name;
    }
    // The log was last cleared before the final row, so this count belongs to the row that types
    // into the edit. Adding a row after that one would break it.
    EXPECT_EQ(count(f.edit, WM_CHAR), 1);
    // The check box was clicked once in the table, by the letter R. A second click would clear it
    // again.
    EXPECT_EQ(SendMessageW(f.check, BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(Navigation, OnlyMessagesOfTheDialogAreTaken) {
    Form f = make_form();
    HWND other = owner_window();
    MSG m = key_msg(other, WM_KEYDOWN, VK_TAB);
    EXPECT_FALSE(IsDialogMessageW(f.dlg, &m));
    m = key_msg(f.edit, WM_KEYDOWN, VK_TAB);
    EXPECT_FALSE(IsDialogMessageW(other, &m));
    EXPECT_FALSE(IsDialogMessageW(f.dlg, nullptr));

    // WM_GETDLGCODE is asked with the key and the message.
    SetFocus(f.edit);
    log().clear();
    // The result of the call below does not matter here, just the question it puts to the edit.
    // The lParam must be the address of this very MSG, so the test compares it with m and not with
    // a copy.
    m = key_msg(f.edit, WM_KEYDOWN, VK_TAB);
    IsDialogMessageW(f.dlg, &m);
    bool asked = false;
    for (const Logged& l : log())
        if (l.hwnd == f.edit && l.msg == WM_GETDLGCODE && l.wp == VK_TAB) {
            EXPECT_EQ(l.lp, reinterpret_cast<LPARAM>(&m));
            asked = true;
        }
    EXPECT_TRUE(asked);
}

TEST_F(Navigation, DlgItemHelpers) {
    Form f = make_form();
    // Blanks around the number are accepted and trailing letters are not. The limits depend on the
    // signed flag: 4294967295 is the largest unsigned value, while 2147483648 is one more than the
    // largest signed one. A failed conversion gives 0, so the ok flag is what tells it from a real
    // zero.
    struct IntCase {
        const char16_t* text;
        BOOL is_signed;
        UINT value;
        BOOL ok;
    } ints[] = {
        {u"42", FALSE, 42, TRUE},
        {u" -17 ", TRUE, static_cast<UINT>(-17), TRUE},
        {u"-17", FALSE, 0, FALSE},
        {u"12x", TRUE, 0, FALSE},
        {u"", TRUE, 0, FALSE},
        {u"4294967295", FALSE, 4294967295u, TRUE},
        {u"4294967296", FALSE, 0, FALSE},
        {u"2147483648", TRUE, 0, FALSE},
    };
    for (const IntCase& c : ints) {
        SetDlgItemTextW(f.dlg, 11, c.text);
        // Starts as neither TRUE nor FALSE, so a call that leaves the flag unwritten fails the
        // comparison.
        BOOL ok = 2;
        EXPECT_EQ(GetDlgItemInt(f.dlg, 11, &ok, c.is_signed), c.value);
        EXPECT_EQ(ok, c.ok);
    }
    // As an unsigned number this value is 4294967291. The signed flag makes it come out as -5, two
    // characters, and the length returned below leaves out the terminator.
    EXPECT_TRUE(SetDlgItemInt(f.dlg, 11, static_cast<UINT>(-5), TRUE));
    char16_t buf[8];
    EXPECT_EQ(GetDlgItemTextW(f.dlg, 11, buf, 8), 2u);
    EXPECT_EQ(std::u16string(buf), u"-5");
    // No item has id 99. The buffer still holds -5 from the call above, so the zero checked next
    // proves that the failed call emptied it.
    EXPECT_EQ(GetDlgItemTextW(f.dlg, 99, buf, 8), 0u);
    EXPECT_EQ(buf[0], 0);

    EXPECT_TRUE(CheckDlgButton(f.dlg, 15, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(f.dlg, 15), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(SendDlgItemMessageW(f.dlg, 15, BM_GETCHECK, 0, 0), BST_CHECKED);
    // The panel is passed and not the dialog, because the radio buttons are the panel's children.
    // The call also has to clear r2, which make_form checked.
    EXPECT_TRUE(CheckRadioButton(f.panel, 20, 22, 22));
    EXPECT_EQ(SendMessageW(f.r2, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(f.r3, BM_GETCHECK, 0, 0), BST_CHECKED);
    // Id 30 lies outside the range 20 to 22, so the call is refused.
    EXPECT_FALSE(CheckRadioButton(f.panel, 20, 22, 30));
}

} // namespace
} // namespace kestrel::user::test
