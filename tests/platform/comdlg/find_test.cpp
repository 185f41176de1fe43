// The Find and Replace dialogs driven by keys and clicks through a
// program's IsDialogMessage loop: what the owner hears through
// FINDMSGSTRING, in what order and with which flags and texts; the flags
// that hide or disable controls; the record's checks.
#include "platform/user/testing.h"
#include "support/expected_picture.h"

#include <win32/commdlg.h>
#include <win32/winuser.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrel::comdlg::test {
namespace {

namespace t = kestrel::user::testing;

// What the owner saw of one FINDMSGSTRING message.
struct Heard {
    // Only the low seven bits of the record's flags are kept (see owner_proc), so FR_ENABLEHOOK
    // and other setup flags never enter a comparison.
    DWORD flags;
    std::u16string find, replace;
    bool operator==(const Heard&) const = default;
};
// Messages are kept in the order they arrive. The globals outlive a fixture, so SetUp resets them
// before each test.
std::vector<Heard> g_heard;
UINT g_find_msg = 0;
bool g_close_on_find = false;
bool g_ansi = false; // the record is a FINDREPLACEA: its texts are not read here

// Texts are copied while the message is being handled, because the record's buffers change as the
// dialog goes on.
LRESULT CALLBACK owner_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (g_find_msg && msg == g_find_msg) {
        auto* fr = reinterpret_cast<FINDREPLACEW*>(lp);
        if (g_ansi) {
            // 0x7F covers FR_DOWN, FR_WHOLEWORD, FR_MATCHCASE, FR_FINDNEXT, FR_REPLACE,
            // FR_REPLACEALL and FR_DIALOGTERM.
            g_heard.push_back({fr->Flags & 0x7F, u"", u""});
            return 0;
        }
        g_heard.push_back(
            {fr->Flags & 0x7F, reinterpret_cast<const char16_t*>(fr->lpstrFindWhat),
             fr->lpstrReplaceWith ? reinterpret_cast<const char16_t*>(fr->lpstrReplaceWith) : u""});
        // The message is recorded first, then the active window, which is the dialog at that
        // point, is destroyed from inside its own notification.
        if (g_close_on_find && (fr->Flags & FR_FINDNEXT))
            DestroyWindow(GetActiveWindow());
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

class FindTest : public ::testing::Test {
protected:
    void SetUp() override {
        t::reset(SIZE{640, 480});
        g_heard.clear();
        g_close_on_find = false;
        g_ansi = false;
        // Registering the same string gives the same number everywhere, which is how the owner
        // recognises the dialog's messages.
        g_find_msg = RegisterWindowMessageW(reinterpret_cast<LPCWSTR>(FINDMSGSTRINGW));
        WNDCLASSW wc{};
        wc.lpfnWndProc = owner_proc;
        wc.lpszClassName = u"TFindOwner";
        RegisterClassW(&wc);
        owner_ = CreateWindowExW(0, u"TFindOwner", u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20,
                                 20, 500, 400, nullptr, nullptr, nullptr, nullptr);
        fr_.lStructSize = sizeof fr_;
        fr_.hwndOwner = owner_;
        // The dialog is modeless and goes on using the record after FindTextW returns, so the
        // record and both buffers are members rather than locals.
        fr_.lpstrFindWhat = reinterpret_cast<LPWSTR>(find_);
        fr_.wFindWhatLen = 80;
        fr_.lpstrReplaceWith = reinterpret_cast<LPWSTR>(replace_);
        fr_.wReplaceWithLen = 80;
        fr_.Flags = FR_DOWN;
    }
    void TearDown() override { t::shutdown(); }

    // The program's loop: the dialog's keys go through IsDialogMessage.
    void run() {
        // Each round drains the queue and then pumps, so messages that the pump brings up are
        // taken in the next round. IsWindow is asked again for every message because the one
        // before may have closed the dialog. A message that IsDialogMessageW has handled must not
        // be dispatched a second time.
        for (int round = 0; round < 4; ++round) {
            MSG m;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
                if (!dlg_ || !IsWindow(dlg_) || !IsDialogMessageW(dlg_, &m)) {
                    TranslateMessage(&m);
                    DispatchMessageW(&m);
                }
            t::pump();
        }
    }
    // Held keys go down before the main key and come up after it, so {VK_MENU} makes an Alt
    // mnemonic. The loop runs before returning, and callers can check the result at once.
    void press(UINT vk, std::initializer_list<UINT> held = {}) {
        for (UINT k : held)
            t::key(k, true);
        t::key(vk, true);
        t::key(vk, false);
        for (UINT k : held)
            t::key(k, false);
        run();
    }
    // Virtual key codes of letters are their capitals: 'a' is 0x61, which would be VK_NUMPAD1, so
    // it is sent as 0x41. No Shift is held, so the field receives lower case. Other characters
    // pass unchanged, which suits digits and spaces.
    void type(const char* s) {
        for (; *s; ++s)
            press(static_cast<UINT>(*s >= 'a' && *s <= 'z' ? *s - 'a' + 'A' : *s));
    }
    // GetWindowRect answers in screen coordinates, so the centre of the control can be clicked as
    // it is. dlg_ must already be set.
    void click(int id) {
        RECT r;
        GetWindowRect(GetDlgItem(dlg_, id), &r);
        t::click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        run();
    }
    std::u16string text(int id) {
        char16_t buf[128] = {};
        GetDlgItemTextW(dlg_, id, buf, 128);
        return buf;
    }

    HWND owner_ = nullptr;
    HWND dlg_ = nullptr;
    char16_t find_[80] = u"old";
    char16_t replace_[80] = u"";
    FINDREPLACEW fr_{};
};

TEST_F(FindTest, KeysTellTheOwnerEachFindNextAndTheEnd) {
    dlg_ = FindTextW(&fr_);
    ASSERT_TRUE(dlg_);
    run();
    // The field starts with the record's text, selected, so typing
    // replaces it.
    EXPECT_EQ(text(edt1), u"old");
    type("abc");
    press(VK_RETURN);
    // Changing an option sends the owner nothing; it shows only in the flags of the next search.
    press('C', {VK_MENU}); // Match case
    press('U', {VK_MENU}); // Up
    press(VK_RETURN);
    press('W', {VK_MENU}); // Whole word
    click(IDOK);
    press(VK_ESCAPE);
    // Up clears FR_DOWN, so it is missing from the second search on. The closing message carries
    // FR_DIALOGTERM alone, without the options still set in the dialog.
    const std::vector<Heard> want = {
        {FR_FINDNEXT | FR_DOWN, u"abc", u""},
        {FR_FINDNEXT | FR_MATCHCASE, u"abc", u""},
        {FR_FINDNEXT | FR_MATCHCASE | FR_WHOLEWORD, u"abc", u""},
        {FR_DIALOGTERM, u"abc", u""},
    };
    EXPECT_EQ(g_heard, want);
    EXPECT_FALSE(IsWindow(dlg_));
    // The typed text is written back into the caller's own buffer.
    EXPECT_EQ(std::u16string(find_), u"abc");
}

TEST_F(FindTest, ReplaceSendsReplaceAndReplaceAllWithBothTexts) {
    dlg_ = ReplaceTextW(&fr_);
    ASSERT_TRUE(dlg_);
    run();
    type("a");
    // Alt+P moves to the replacement field; Alt+R and Alt+A below press Replace and Replace All.
    press('P', {VK_MENU});
    type("b");
    press('R', {VK_MENU});
    press('A', {VK_MENU});
    click(IDCANCEL);
    const std::vector<Heard> want = {
        {FR_REPLACE | FR_DOWN, u"a", u"b"},
        {FR_REPLACEALL | FR_DOWN, u"a", u"b"},
        {FR_DIALOGTERM, u"a", u"b"},
    };
    EXPECT_EQ(g_heard, want);
    EXPECT_FALSE(IsWindow(dlg_));
}

TEST_F(FindTest, AnEmptyFieldDisablesFindNextAndTheBufferBoundsTheText) {
    find_[0] = 0;
    // The length counts the terminating null, so four leaves room for three characters and
    // "abcdef" arrives as "abc".
    fr_.wFindWhatLen = 4;
    dlg_ = FindTextW(&fr_);
    run();
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg_, IDOK)));
    // Return would press the default button, but that button is disabled, so the owner must hear
    // nothing.
    press(VK_RETURN);
    EXPECT_TRUE(g_heard.empty());
    type("abcdef");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg_, IDOK)));
    press(VK_RETURN);
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].find, u"abc");
    DestroyWindow(dlg_);
}

TEST_F(FindTest, FlagsHideOrDisableTheirControls) {
    struct Case {
        DWORD flags;
        int id;
        bool visible, enabled;
    };
    // The HIDE flags are expected to leave a control both invisible and disabled, the NO flags to
    // leave it visible but disabled.
    const Case cases[] = {
        {0, pshHelp, false, false},
        {FR_SHOWHELP, pshHelp, true, true},
        {FR_HIDEUPDOWN, rad1, false, false},
        {FR_NOUPDOWN, rad2, true, false},
        {FR_HIDEMATCHCASE, chx2, false, false},
        {FR_NOMATCHCASE, chx2, true, false},
        {FR_HIDEWHOLEWORD, chx1, false, false},
        {FR_NOWHOLEWORD, chx1, true, false},
    };
    for (const Case& c : cases) {
        // The whole field is overwritten, which also drops the FR_DOWN set by SetUp; the check on
        // rad1 below depends on that.
        fr_.Flags = c.flags | FR_MATCHCASE;
        dlg_ = FindTextW(&fr_);
        ASSERT_TRUE(dlg_);
        HWND item = GetDlgItem(dlg_, c.id);
        EXPECT_EQ(bool(IsWindowVisible(item)), c.visible) << c.flags;
        EXPECT_EQ(bool(IsWindowEnabled(item)), c.enabled) << c.flags;
        // FR_MATCHCASE starts the box checked; no FR_DOWN starts at Up.
        EXPECT_EQ(IsDlgButtonChecked(dlg_, chx2), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(IsDlgButtonChecked(dlg_, rad1), static_cast<UINT>(BST_CHECKED));
        // The next case reuses the same record, so this dialog has to go first.
        DestroyWindow(dlg_);
    }
}

TEST_F(FindTest, ABadRecordFailsWithItsExtendedError) {
    struct Case {
        const char* what;
        void (*spoil)(FINDREPLACEW&);
        DWORD error;
    };
    const Case cases[] = {
        {"size", [](FINDREPLACEW& f) { f.lStructSize = 8; }, CDERR_STRUCTSIZE},
        {"owner", [](FINDREPLACEW& f) { f.hwndOwner = reinterpret_cast<HWND>(0x777); },
         CDERR_DIALOGFAILURE},
        {"length", [](FINDREPLACEW& f) { f.wFindWhatLen = 0; }, FRERR_BUFFERLENGTHZERO},
        {"buffer", [](FINDREPLACEW& f) { f.lpstrFindWhat = nullptr; }, FRERR_BUFFERLENGTHZERO},
        {"hook", [](FINDREPLACEW& f) { f.Flags |= FR_ENABLEHOOK; }, CDERR_NOHOOK},
        {"template", [](FINDREPLACEW& f) { f.Flags |= FR_ENABLETEMPLATE; }, CDERR_NOTEMPLATE},
    };
    for (const Case& c : cases) {
        // Each case spoils a fresh copy, so exactly one thing is wrong with the record and the
        // error can come from nothing else.
        FINDREPLACEW bad = fr_;
        c.spoil(bad);
        EXPECT_EQ(FindTextW(&bad), nullptr) << c.what;
        EXPECT_EQ(CommDlgExtendedError(), c.error) << c.what;
    }
    // The replacement buffer's length is checked by ReplaceTextW, with the same error as for the
    // search text.
    FINDREPLACEW no_replace = fr_;
    no_replace.wReplaceWithLen = 0;
    EXPECT_EQ(ReplaceTextW(&no_replace), nullptr);
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FRERR_BUFFERLENGTHZERO));
    EXPECT_EQ(FindTextW(nullptr), nullptr);
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
}

TEST_F(FindTest, TheHookSeesTheRecordFirstAndAnOwnerMayCloseTheDialogWhileTold) {
    // A lambda without captures can still name a static, and only such a lambda converts to the
    // plain function pointer lpfnHook needs.
    static LPARAM init_param = 0;
    fr_.Flags |= FR_ENABLEHOOK;
    fr_.lCustData = 99;
    fr_.lpfnHook = [](HWND, UINT msg, WPARAM, LPARAM lp) -> UINT_PTR {
        if (msg == WM_INITDIALOG)
            init_param = lp;
        return msg == WM_INITDIALOG ? TRUE : FALSE;
    };
    dlg_ = FindTextW(&fr_);
    ASSERT_TRUE(dlg_);
    // The hook gets the address of the caller's record, not of a copy. This is checked before
    // run(), so WM_INITDIALOG must have been sent within FindTextW.
    EXPECT_EQ(init_param, reinterpret_cast<LPARAM>(&fr_));
    run();
    // The owner destroys the dialog while the dialog is still waiting for its message to return.
    // Exactly one message is expected, with no FR_DIALOGTERM after it.
    g_close_on_find = true;
    press(VK_RETURN);
    EXPECT_FALSE(IsWindow(dlg_));
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].flags, static_cast<DWORD>(FR_FINDNEXT | FR_DOWN));
}

TEST_F(FindTest, TheAnsiFormKeepsTheCallersBytes) {
    g_ansi = true;
    char find[8] = "caf\xe9";
    FINDREPLACEA fa{};
    fa.lStructSize = sizeof fa;
    fa.hwndOwner = owner_;
    fa.lpstrFindWhat = find;
    fa.wFindWhatLen = sizeof find;
    fa.Flags = FR_DOWN;
    dlg_ = FindTextA(&fa);
    ASSERT_TRUE(dlg_);
    run();
    EXPECT_EQ(text(edt1), u"caf\u00e9");
    // End drops the initial selection; without it the "s" would replace the text instead of
    // following it.
    press(VK_END);
    type("s");
    press(VK_RETURN);
    // The accented letter must come back as the single byte 0xE9, with the new letter after it.
    EXPECT_STREQ(find, "caf\xe9s");
    DestroyWindow(dlg_);
}

TEST_F(FindTest, FirstPicturesAsCommitted) {
    dlg_ = FindTextW(&fr_);
    run();
    kestrel::test::expect_picture(dlg_, "comdlg/find.png");
    DestroyWindow(dlg_);
    // The flag is added to the same record, so the second picture includes the Help button.
    fr_.Flags |= FR_SHOWHELP;
    dlg_ = ReplaceTextW(&fr_);
    run();
    kestrel::test::expect_picture(dlg_, "comdlg/replace.png");
    DestroyWindow(dlg_);
}

} // namespace
} // namespace kestrel::comdlg::test
