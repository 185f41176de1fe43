// The dialog manager with the system's own buttons, statics, edits, lists
// and combo boxes, driven by keys as a user presses them through a program's
// IsDialogMessage loop: Tab and the default border, radio groups with the
// arrows, the space bar, mnemonics, Enter and Esc, what edits take of Tab and
// Enter, and what an open combo box keeps from the dialog.
#include "platform/user/dialog/dialog_fixture.h"

namespace kestrel::user::test {
namespace {

namespace t = kestrel::user::testing;

constexpr DWORD kTab = WS_VISIBLE | WS_TABSTOP;
constexpr WORD kCheck = 10, kRadioA = 20, kRadioB = 21, kRadioC = 22, kLabel = 30, kApply = 31;
constexpr WORD kCombo = 40, kList = 41;

class RealControls : public DialogTest {
protected:
    HWND make() {
        Bytes b =
            dialog_bytes(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT, 10, 10, 200, 140, u"Real",
                         {{.style = kTab | WS_GROUP | BS_DEFPUSHBUTTON,
                           .x = 140,
                           .y = 5,
                           .cx = 50,
                           .cy = 14,
                           .id = IDOK,
                           .title = u"OK"},
                          {.style = kTab | BS_PUSHBUTTON,
                           .x = 140,
                           .y = 22,
                           .cx = 50,
                           .cy = 14,
                           .id = IDCANCEL,
                           .title = u"Cancel"},
                          {.style = kTab | WS_GROUP | BS_AUTOCHECKBOX,
                           .x = 5,
                           .y = 5,
                           .cx = 100,
                           .cy = 10,
                           .id = kCheck,
                           .title = u"&Check"},
                          {.style = kTab | WS_GROUP | BS_AUTORADIOBUTTON,
                           .x = 5,
                           .y = 20,
                           .cx = 100,
                           .cy = 10,
                           .id = kRadioA,
                           .title = u"Radio &A"},
                          {.style = kTab | BS_AUTORADIOBUTTON,
                           .x = 5,
                           .y = 32,
                           .cx = 100,
                           .cy = 10,
                           .id = kRadioB,
                           .title = u"Radio &B"},
                          {.style = kTab | BS_AUTORADIOBUTTON,
                           .x = 5,
                           .y = 44,
                           .cx = 100,
                           .cy = 10,
                           .id = kRadioC,
                           .title = u"Radio C"},
                          {.style = WS_VISIBLE | WS_GROUP,
                           .x = 5,
                           .y = 60,
                           .cx = 40,
                           .cy = 10,
                           .id = kLabel,
                           .cls = u"STATIC",
                           .title = u"&Name:"},
                          {.style = kTab | WS_GROUP | BS_PUSHBUTTON,
                           .x = 50,
                           .y = 60,
                           .cx = 50,
                           .cy = 14,
                           .id = kApply,
                           .title = u"Apply"}},
                         u"MS Sans Serif", 8);
        HWND dlg = create(b);
        run(dlg);
        return dlg;
    }

    // OK, a drop-down combo box with an edit field and a list box.
    HWND make_lists() {
        Bytes b = dialog_bytes(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT, 10, 10, 200, 140,
                               u"Lists",
                               {{.style = kTab | WS_GROUP | BS_DEFPUSHBUTTON,
                                 .x = 140,
                                 .y = 5,
                                 .cx = 50,
                                 .cy = 14,
                                 .id = IDOK,
                                 .title = u"OK"},
                                {.style = kTab | WS_GROUP | CBS_DROPDOWN | WS_VSCROLL,
                                 .x = 5,
                                 .y = 5,
                                 .cx = 80,
                                 .cy = 60,
                                 .id = kCombo,
                                 .cls = u"COMBOBOX"},
                                {.style = kTab | WS_GROUP | LBS_NOTIFY | WS_BORDER,
                                 .x = 5,
                                 .y = 30,
                                 .cx = 80,
                                 .cy = 40,
                                 .id = kList,
                                 .cls = u"LISTBOX"}},
                               u"MS Sans Serif", 8);
        HWND dlg = create(b);
        for (const char16_t* s : {u"alpha", u"beta", u"gamma"}) {
            SendDlgItemMessageW(dlg, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
            SendDlgItemMessageW(dlg, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        }
        run(dlg);
        return dlg;
    }

    // The program's loop: what the dialog manager does not take is
    // dispatched.
    static void run(HWND dlg) {
        for (int round = 0; round < 4; ++round) {
            MSG m;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
                if (!IsDialogMessageW(dlg, &m)) {
                    TranslateMessage(&m);
                    DispatchMessageW(&m);
                }
            t::pump();
        }
    }
    static void keys(HWND dlg, std::initializer_list<UINT> held, UINT vk) {
        for (UINT k : held)
            t::key(k, true);
        t::key(vk, true);
        t::key(vk, false);
        for (UINT k : held)
            t::key(k, false);
        run(dlg);
    }
    static void key(HWND dlg, UINT vk) { keys(dlg, {}, vk); }

    // The ids of the BN_CLICKED a control sent the dialog, from the log's
    // `from` on.
    static std::vector<int> clicks(std::size_t from = 0) {
        std::vector<int> out;
        for (std::size_t i = from; i < log().size(); ++i)
            if (log()[i].msg == WM_COMMAND && HIWORD(log()[i].wp) == BN_CLICKED && log()[i].lp != 0)
                out.push_back(LOWORD(log()[i].wp));
        return out;
    }
    static std::vector<int> commands(std::size_t from = 0) {
        std::vector<int> out;
        for (std::size_t i = from; i < log().size(); ++i)
            if (log()[i].msg == WM_COMMAND)
                out.push_back(LOWORD(log()[i].wp));
        return out;
    }
    static bool is_default(HWND b) {
        return SendMessageW(b, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON;
    }
    static LRESULT check(HWND dlg, int id) {
        return SendDlgItemMessageW(dlg, id, BM_GETCHECK, 0, 0);
    }
};

TEST_F(RealControls, TabMovesTheDefaultBorderAndStopsAtTheCheckedRadio) {
    HWND dlg = make();
    HWND ok = GetDlgItem(dlg, IDOK), cancel = GetDlgItem(dlg, IDCANCEL);
    SetFocus(ok);
    EXPECT_TRUE(is_default(ok));
    key(dlg, VK_TAB);
    EXPECT_EQ(GetFocus(), cancel);
    EXPECT_TRUE(is_default(cancel)); // the focused push button wears it
    EXPECT_FALSE(is_default(ok));
    key(dlg, VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kCheck);
    EXPECT_TRUE(is_default(ok)); // back on the dialog's default button
    EXPECT_FALSE(is_default(cancel));

    // Into a group with nothing checked: the first radio, which checks itself.
    std::size_t mark = log().size();
    key(dlg, VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kRadioA);
    EXPECT_EQ(check(dlg, kRadioA), BST_CHECKED);
    EXPECT_EQ(clicks(mark), std::vector<int>{kRadioA});
    // The arrows move through the group and check as they go.
    key(dlg, VK_DOWN);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kRadioB);
    EXPECT_EQ(check(dlg, kRadioB), BST_CHECKED);
    EXPECT_EQ(check(dlg, kRadioA), BST_UNCHECKED);
    // Tab leaves the group whatever the other radios' tab stops say.
    key(dlg, VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kApply);
    keys(dlg, {VK_SHIFT}, VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kRadioB); // the checked one
    EXPECT_EQ(check(dlg, kRadioC), BST_UNCHECKED);

    // A radio that refuses focus clicks is only focused.
    SendDlgItemMessageW(dlg, kRadioC, BM_SETDONTCLICK, TRUE, 0);
    key(dlg, VK_DOWN);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kRadioC);
    EXPECT_EQ(check(dlg, kRadioC), BST_UNCHECKED);
    EXPECT_EQ(check(dlg, kRadioB), BST_CHECKED);
}

// A dialog whose first tab stop opens a radio group starts with the focus
// on the button WM_INITDIALOG checked, so the focus changes no choice; Tab
// comes back to that button.
TEST_F(RealControls, TheFirstFocusIsTheRadioGroupsCheckedButton) {
    set_hook([](HWND dlg, UINT msg, WPARAM, LPARAM, INT_PTR& result) {
        if (msg != WM_INITDIALOG)
            return false;
        CheckRadioButton(dlg, kRadioA, kRadioC, kRadioB);
        result = TRUE;
        return true;
    });
    HWND dlg = create(dialog_bytes(WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 120, 60, u"Radios",
                                   {{.style = kTab | WS_GROUP | BS_AUTORADIOBUTTON,
                                     .cx = 100,
                                     .cy = 10,
                                     .id = kRadioA,
                                     .title = u"A"},
                                    {.style = WS_VISIBLE | BS_AUTORADIOBUTTON,
                                     .y = 12,
                                     .cx = 100,
                                     .cy = 10,
                                     .id = kRadioB,
                                     .title = u"B"},
                                    {.style = WS_VISIBLE | BS_AUTORADIOBUTTON,
                                     .y = 24,
                                     .cx = 100,
                                     .cy = 10,
                                     .id = kRadioC,
                                     .title = u"C"},
                                    {.style = kTab | WS_GROUP | BS_PUSHBUTTON,
                                     .y = 36,
                                     .cx = 50,
                                     .cy = 14,
                                     .id = kApply,
                                     .title = u"Apply"}}));
    run(dlg);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kRadioB);
    EXPECT_EQ(check(dlg, kRadioA), BST_UNCHECKED);
    EXPECT_EQ(check(dlg, kRadioB), BST_CHECKED);

    SetFocus(GetDlgItem(dlg, kApply));
    key(dlg, VK_TAB); // wraps round into the group
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kRadioB);
    EXPECT_EQ(check(dlg, kRadioA), BST_UNCHECKED);
}

TEST_F(RealControls, SpaceMnemonicsEnterAndEscape) {
    HWND dlg = make();
    SetFocus(GetDlgItem(dlg, kCheck));
    std::size_t mark = log().size();
    key(dlg, VK_SPACE);
    EXPECT_EQ(check(dlg, kCheck), BST_CHECKED);
    key(dlg, VK_SPACE);
    EXPECT_EQ(check(dlg, kCheck), BST_UNCHECKED);
    EXPECT_EQ(clicks(mark), (std::vector<int>{kCheck, kCheck}));

    // Alt and a letter: a check box is focused and clicked, a radio button
    // checked, a label hands the letter on to the control after it (here a
    // push button, which is clicked where it is).
    SetFocus(GetDlgItem(dlg, kApply));
    mark = log().size();
    keys(dlg, {VK_MENU}, 'C');
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kCheck);
    EXPECT_EQ(check(dlg, kCheck), BST_CHECKED);
    keys(dlg, {VK_MENU}, 'B');
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kRadioB);
    EXPECT_EQ(check(dlg, kRadioB), BST_CHECKED);
    keys(dlg, {VK_MENU}, 'N');
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kRadioB);
    EXPECT_EQ(clicks(mark), (std::vector<int>{kCheck, kRadioB, kApply})); // one click each

    // Enter presses the default button, Esc means IDCANCEL.
    SetFocus(GetDlgItem(dlg, kCheck));
    mark = log().size();
    key(dlg, VK_RETURN);
    key(dlg, VK_ESCAPE);
    EXPECT_EQ(commands(mark), (std::vector<int>{IDOK, IDCANCEL}));
    // A focused push button is the one Enter presses.
    SetFocus(GetDlgItem(dlg, kApply));
    mark = log().size();
    key(dlg, VK_RETURN);
    EXPECT_EQ(commands(mark), std::vector<int>{kApply});
}

TEST_F(RealControls, EditsTakeTheKeysTheyAskForAndTabSelectsTheirText) {
    constexpr WORD kSingle = 40, kMemo = 41, kNotes = 42;
    constexpr DWORD kEditTab = kTab | WS_BORDER | ES_AUTOHSCROLL;
    Bytes b =
        dialog_bytes(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT, 10, 10, 200, 120, u"Edits",
                     {{.style = kTab | BS_DEFPUSHBUTTON,
                       .x = 140,
                       .y = 5,
                       .cx = 50,
                       .cy = 14,
                       .id = IDOK,
                       .title = u"OK"},
                      {.style = kEditTab,
                       .x = 5,
                       .y = 5,
                       .cx = 100,
                       .cy = 12,
                       .id = kSingle,
                       .cls = u"EDIT",
                       .title = u"single"},
                      {.style = kEditTab | ES_MULTILINE,
                       .x = 5,
                       .y = 20,
                       .cx = 100,
                       .cy = 40,
                       .id = kMemo,
                       .cls = u"EDIT",
                       .title = u"memo"},
                      {.style = kEditTab | ES_MULTILINE | ES_WANTRETURN,
                       .x = 5,
                       .y = 65,
                       .cx = 100,
                       .cy = 40,
                       .id = kNotes,
                       .cls = u"EDIT",
                       .title = u"notes"}},
                     u"MS Sans Serif", 8);
    HWND dlg = create(b);
    run(dlg);
    HWND single = GetDlgItem(dlg, kSingle), memo = GetDlgItem(dlg, kMemo),
         notes = GetDlgItem(dlg, kNotes);
    ASSERT_TRUE(single && memo && notes);
    auto text = [](HWND h) {
        char16_t buf[64] = {};
        GetWindowTextW(h, buf, 64);
        return std::u16string(buf);
    };
    SetFocus(GetDlgItem(dlg, IDOK));
    key(dlg, VK_TAB);
    EXPECT_EQ(GetFocus(), single);
    EXPECT_EQ(SendMessageW(single, EM_GETSEL, 0, 0), MAKELRESULT(0, 6)); // all of it
    key(dlg, VK_TAB);
    EXPECT_EQ(GetFocus(), memo);
    EXPECT_EQ(SendMessageW(memo, EM_GETSEL, 0, 0), MAKELRESULT(0, 4));
    key(dlg, VK_END);
    keys(dlg, {VK_CONTROL}, VK_TAB); // Ctrl+Tab makes a tab in a multi-line edit
    EXPECT_EQ(text(memo), u"memo\t");
    EXPECT_EQ(GetFocus(), memo);
    // Without ES_WANTRETURN, Enter is the default button's.
    const std::size_t from = log().size();
    key(dlg, VK_RETURN);
    EXPECT_EQ(text(memo), u"memo\t");
    EXPECT_EQ(clicks(from), (std::vector<int>{IDOK}));
    key(dlg, VK_TAB);
    EXPECT_EQ(GetFocus(), notes);
    key(dlg, VK_END);
    key(dlg, VK_RETURN);
    EXPECT_EQ(text(notes), u"notes\r\n");
    EXPECT_EQ(clicks(from), (std::vector<int>{IDOK}));
}

TEST_F(RealControls, TabReachesTheComboBoxesFieldAndAnOpenListKeepsEnterAndEsc) {
    HWND dlg = make_lists();
    HWND ok = GetDlgItem(dlg, IDOK), combo = GetDlgItem(dlg, kCombo);
    HWND list = GetDlgItem(dlg, kList);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(combo, &info));
    SetFocus(ok);
    key(dlg, VK_TAB);
    EXPECT_EQ(GetFocus(), info.hwndItem); // the box's edit field
    key(dlg, VK_TAB);
    EXPECT_EQ(GetFocus(), list);
    keys(dlg, {VK_SHIFT}, VK_TAB);
    EXPECT_EQ(GetFocus(), info.hwndItem);
    // Open, Enter chooses in the list and the dialog sees no IDOK.
    key(dlg, VK_F4);
    key(dlg, VK_DOWN);
    ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    const std::size_t from = log().size();
    key(dlg, VK_RETURN);
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(GetWindowTextLengthW(combo), 5);
    key(dlg, VK_F4);
    key(dlg, VK_ESCAPE);
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    for (int id : commands(from))
        EXPECT_TRUE(id != IDOK && id != IDCANCEL) << "Enter or Esc reached the dialog";
    // Closed, Enter is the dialog's default button.
    key(dlg, VK_RETURN);
    EXPECT_EQ(commands(from).back(), IDOK);
}

} // namespace
} // namespace kestrel::user::test
