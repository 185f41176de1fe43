// MessageBox answered through real keys and clicks: every button set, the
// default button, Esc, mnemonics, Help, the size and place of the box, its
// sound, Ctrl+C and the modality it gives its owner.
#include "platform/user/msgbox/box_driver.h"
#include "support/expected_picture.h"

#include <win32/winbase.h>
#include <win32/winerror.h>
#include <win32/winuser.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrel::user::test {
namespace {

namespace t = kestrel::user::testing;

// Child id under which the tests reach the message text, to read its rectangle, its string and its
// style.
constexpr int kTextId = 0xFFFF;

class MessageBoxTest : public BoxTest {
protected:
    // Returns only when the box has ended, and the steps run inside this call through the owner's
    // WM_ENTERIDLE. They must therefore be handed to the driver first; a box started with the
    // steps already spent is ended at its first idle. Tests that need a null owner or caption call
    // MessageBoxW themselves.
    int box(UINT type, const char16_t* text = u"Text", const char16_t* caption = u"Caption") {
        return MessageBoxW(driver_->owner(), reinterpret_cast<LPCWSTR>(text),
                           reinterpret_cast<LPCWSTR>(caption), type);
    }
};

// Walks the children from GW_CHILD along GW_HWNDNEXT, so the pairs come out in z-order and
// comparing the vectors checks the order of the buttons too. The text is looked up again by id,
// which relies on each button having its own id. Ampersands of the mnemonics stay in the strings.
std::vector<std::pair<int, std::u16string>> buttons_of(HWND box) {
    std::vector<std::pair<int, std::u16string>> out;
    for (HWND h = GetWindow(box, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        char16_t cls[16] = {};
        GetClassNameW(h, cls, 16);
        // Leaves out the text and the icon, which are children of the box as well but of another
        // class.
        if (std::u16string(cls) == u"Button")
            out.emplace_back(GetDlgCtrlID(h), BoxDriver::item_text(box, GetDlgCtrlID(h)));
    }
    return out;
}

// Each case runs one whole box: the first idle records the buttons, each later idle presses one
// key, and the return value is the answer.
TEST_F(MessageBoxTest, EachTypeOffersItsButtonsAndAnswersKeys) {
    // Keys pressed one per idle; a box that ignores a key is ended by the
    // ones after it.
    struct Case {
        UINT type;
        std::vector<std::pair<int, std::u16string>> buttons;
        // One step for each key, after the step that reads the buttons. {VK_ESCAPE, 'N'} on a
        // Yes/No box takes three idles: read, an Esc that does nothing, then the mnemonic that
        // answers IDNO.
        std::vector<UINT> keys;
        // What MessageBoxW has to return. A box that reacts to a key it should ignore ends early
        // with another value and fails here.
        int answer;
    };
    // Esc gives IDCANCEL where there is a Cancel button and IDOK on a lone OK button.
    // Abort/Retry/Ignore and Yes/No have neither, so their Esc cases need a second key.
    const std::vector<Case> cases = {
        {MB_OK, {{IDOK, u"OK"}}, {VK_RETURN}, IDOK},
        {MB_OK, {{IDOK, u"OK"}}, {VK_ESCAPE}, IDOK},
        {MB_OKCANCEL, {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}}, {VK_ESCAPE}, IDCANCEL},
        {MB_ABORTRETRYIGNORE,
         {{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}},
         {VK_ESCAPE, 'I'},
         IDIGNORE},
        {MB_YESNOCANCEL,
         {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}},
         {VK_ESCAPE},
         IDCANCEL},
        {MB_YESNO, {{IDYES, u"&Yes"}, {IDNO, u"&No"}}, {VK_ESCAPE, 'N'}, IDNO},
        {MB_YESNO, {{IDYES, u"&Yes"}, {IDNO, u"&No"}}, {VK_RETURN}, IDYES},
        {MB_RETRYCANCEL, {{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}}, {'R'}, IDRETRY},
        {MB_CANCELTRYCONTINUE,
         {{IDCANCEL, u"Cancel"}, {IDTRYAGAIN, u"&Try Again"}, {IDCONTINUE, u"&Continue"}},
         {'C'},
         IDCONTINUE},
        {MB_YESNO | MB_DEFBUTTON2, {{IDYES, u"&Yes"}, {IDNO, u"&No"}}, {VK_RETURN}, IDNO},
        // No fourth button: the first is the default.
        {MB_YESNO | MB_DEFBUTTON4, {{IDYES, u"&Yes"}, {IDNO, u"&No"}}, {VK_RETURN}, IDYES},
        // Tab moves the focus and the default with it.
        {MB_YESNOCANCEL,
         {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}},
         {VK_TAB, VK_RETURN},
         IDNO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " answer " << c.answer);
        std::vector<std::pair<int, std::u16string>> seen;
        // Captures by reference, which works because the step runs before box() returns, while
        // seen is still in scope.
        std::vector<BoxStep> steps{[&](HWND b) { seen = buttons_of(b); }};
        // The key is captured by value: the loop variable is gone by the time the step runs.
        for (UINT k : c.keys)
            steps.push_back([k](HWND) { BoxDriver::press(k); });
        // Also sets the driver back to its first step, so nothing carries over from the case
        // before.
        driver_->steps(steps);
        EXPECT_EQ(box(c.type), c.answer);
        EXPECT_EQ(seen, c.buttons);
    }
}

TEST_F(MessageBoxTest, ClicksAnswerAndHelpCallsTheOwnerWithoutEndingTheBox) {
    // The click goes to the centre of the button's window rectangle as mouse input, so it takes
    // the same path as a user's click.
    driver_->steps({[](HWND b) { BoxDriver::click_item(b, IDNO); }});
    EXPECT_EQ(box(MB_YESNOCANCEL), IDNO);

    std::vector<std::pair<int, std::u16string>> seen;
    // Two steps in one box: the second can only find its OK button if the click on Help left the
    // box open.
    driver_->steps({[&](HWND b) {
                        seen = buttons_of(b);
                        BoxDriver::click_item(b, IDHELP);
                    },
                    [](HWND b) { BoxDriver::click_item(b, IDOK); }});
    EXPECT_EQ(box(MB_OKCANCEL | MB_HELP), IDOK);
    ASSERT_EQ(seen.size(), 3u);
    // Help comes after the buttons of the type, and its text has no mnemonic.
    EXPECT_EQ(seen.back(), std::make_pair(int(IDHELP), std::u16string(u"Help")));
    // The log also holds the messages of the first box, but Help was not clicked there, so the one
    // WM_HELP belongs to the second.
    int helps = 0;
    for (const MSG& m : driver_->owner_log())
        if (m.message == WM_HELP)
            ++helps;
    EXPECT_EQ(helps, 1);
}

TEST_F(MessageBoxTest, IndirectBoxesCallTheirHelpCallbackWithTheContextId) {
    // Static because the callback is a plain function pointer: a lambda that captured a local
    // could not be converted to one.
    static DWORD_PTR context = 0;
    driver_->steps({[](HWND b) { BoxDriver::click_item(b, IDHELP); },
                    [](HWND b) { BoxDriver::click_item(b, IDOK); }});
    // Filled by position, so the order of the structure counts: 77 is the context help id, and the
    // lambda after it is the callback that gets it back in HELPINFO.
    MSGBOXPARAMSW p{sizeof p,
                    driver_->owner(),
                    nullptr,
                    reinterpret_cast<LPCWSTR>(u"Text"),
                    nullptr,
                    MB_OK | MB_HELP,
                    nullptr,
                    77,
                    [](LPHELPINFO info) { context = info->dwContextId; },
                    0};
    EXPECT_EQ(MessageBoxIndirectW(&p), IDOK);
    EXPECT_EQ(context, 77u);
}

TEST_F(MessageBoxTest, TheOwnerIsDisabledWhileTheBoxRunsAndCaptionDefaultsToError) {
    // Starts as true, so the check below fails if the step never runs.
    bool owner_enabled = true;
    std::u16string caption;
    driver_->steps({[&](HWND b) {
        owner_enabled = IsWindowEnabled(driver_->owner());
        char16_t buf[64] = {};
        GetWindowTextW(b, buf, 64);
        caption = buf;
        // The key comes last: the state of the owner and the caption are read while the box is
        // still open.
        BoxDriver::press(VK_RETURN);
    }});
    EXPECT_EQ(MessageBoxW(driver_->owner(), reinterpret_cast<LPCWSTR>(u"x"), nullptr, MB_OK), IDOK);
    EXPECT_FALSE(owner_enabled);
    // The owner has to be usable again as soon as the call returns.
    EXPECT_TRUE(IsWindowEnabled(driver_->owner()));
    EXPECT_EQ(caption, u"Error");
}

TEST_F(MessageBoxTest, ABadStyleOrOwnerFailsWithoutABox) {
    // The button types used above run from MB_OK, 0, to MB_CANCELTRYCONTINUE, 6, so 7 is the first
    // value past them. No steps are set, as no box should appear.
    EXPECT_EQ(box(7), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MSGBOX_STYLE));
    EXPECT_EQ(MessageBoxW(reinterpret_cast<HWND>(0x1234), nullptr, nullptr, MB_OK), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    // All zero, so cbSize does not match the structure and the call must refuse it.
    MSGBOXPARAMSW p{};
    EXPECT_EQ(MessageBoxIndirectW(&p), 0);
}

TEST_F(MessageBoxTest, TheBoxFitsItsTextWrapsLongOnesAndCentresOnItsOwner) {
    RECT small{}, large{}, text{};
    driver_->steps({[&](HWND b) {
        GetWindowRect(b, &small);
        BoxDriver::press(VK_RETURN);
    }});
    box(MB_OK, u"Short");
    std::u16string long_text;
    // 40 times 14 characters make 560, far too many for one line of the box.
    for (int i = 0; i < 40; ++i)
        long_text += u"several words ";
    long_text += u"\nand a second paragraph";
    driver_->steps({[&](HWND b) {
        GetWindowRect(b, &large);
        GetWindowRect(GetDlgItem(b, kTextId), &text);
        BoxDriver::press(VK_RETURN);
    }});
    box(MB_OK | MB_ICONINFORMATION, long_text.c_str());

    // The short box is about as wide as its button with margins; the long
    // one stops at five eighths of the screen and grows down instead.
    EXPECT_LT(small.right - small.left, 160);
    // Five eighths of 640 is 400, and 16 more pixels are allowed on top of it, so up to 416
    // passes. The next check keeps the box from wrapping much too early, at half the screen or
    // less.
    EXPECT_LE(large.right - large.left, 640 * 5 / 8 + 16);
    EXPECT_GT(large.right - large.left, 640 / 2);
    EXPECT_GT(text.bottom - text.top, 5 * 13);
    RECT owner;
    GetWindowRect(driver_->owner(), &owner);
    for (const RECT& r : {small, large}) {
        // The owner was created at 40, 30 with a size of 400 x 300, so its centre is 240, 180. One
        // pixel of tolerance covers the halving of odd sizes.
        EXPECT_NEAR((r.left + r.right) / 2, (owner.left + owner.right) / 2, 1);
        EXPECT_NEAR((r.top + r.bottom) / 2, (owner.top + owner.bottom) / 2, 1);
    }
}

TEST_F(MessageBoxTest, ABoxWithoutOwnerAnswersKeysQueuedBeforeItShows) {
    // The key waits in the input queue until the box has the focus.
    BoxDriver::press(VK_ESCAPE);
    // With no owner the driver's window gets no idle messages from this box, so no step could
    // answer it. The key has to be queued before the call.
    EXPECT_EQ(MessageBoxW(nullptr, reinterpret_cast<LPCWSTR>(u"Alone"), nullptr, MB_OKCANCEL),
              IDCANCEL);
}

TEST_F(MessageBoxTest, ShowingRingsTheIconsSound) {
    // The sounds expected for each type, written as the icon flag itself; a box without an icon
    // rings nothing.
    const std::pair<UINT, std::vector<UINT>> cases[] = {
        {MB_OK, {}},
        {MB_ICONHAND, {MB_ICONHAND}},
        {MB_ICONQUESTION, {MB_ICONQUESTION}},
        {MB_ICONEXCLAMATION, {MB_ICONEXCLAMATION}},
        {MB_ICONASTERISK, {MB_ICONASTERISK}},
    };
    for (const auto& [type, sounds] : cases) {
        // The list of beeps keeps growing over the test, so only the part added after this point
        // belongs to the current box.
        const std::size_t before = t::headless().beeps().size();
        driver_->steps({[](HWND) { BoxDriver::press(VK_RETURN); }});
        box(type);
        std::vector<UINT> rang(t::headless().beeps().begin() + before, t::headless().beeps().end());
        EXPECT_EQ(rang, sounds) << type;
    }
}

TEST_F(MessageBoxTest, CtrlCCopiesTheBoxAsText) {
    // Copying must leave the box open: the Return of the second step is what ends it.
    driver_->steps({[](HWND) { BoxDriver::press('C', {VK_CONTROL}); },
                    [](HWND) { BoxDriver::press(VK_RETURN); }});
    box(MB_YESNO | MB_ICONQUESTION, u"Save the changes?", u"Editor");
    std::u16string got;
    // Read after the box has closed, so the text has to outlive it.
    ASSERT_TRUE(OpenClipboard(nullptr));
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        got = static_cast<const char16_t*>(GlobalLock(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    // The button line drops the mnemonic ampersands, turning &Yes into Yes, and puts three spaces
    // after each button, the last one included.
    EXPECT_EQ(got, u"---------------------------\r\nEditor\r\n---------------------------\r\n"
                   u"Save the changes?\r\n---------------------------\r\nYes   No   \r\n"
                   u"---------------------------\r\n");
}

TEST_F(MessageBoxTest, AnsiTextRightAlignmentAndNoFocus) {
    std::u16string text;
    DWORD text_style = 0;
    HWND focus = nullptr;
    driver_->steps({[&](HWND b) {
        text = BoxDriver::item_text(b, kTextId);
        text_style = static_cast<DWORD>(GetWindowLongPtrW(GetDlgItem(b, kTextId), GWL_STYLE));
        focus = GetFocus();
        // Ends the box directly, since with MB_NOFOCUS a key press need not reach it.
        EndDialog(b, IDOK);
    }});
    // The byte 0xE9 has to arrive as U+00E9, and the ampersand has to stay in the text rather than
    // be taken for a mnemonic.
    MessageBoxA(driver_->owner(), "caf\xe9 & co", "A", MB_OK | MB_RIGHT | MB_NOFOCUS);
    EXPECT_EQ(text, u"caf\u00e9 & co");
    // The alignment is part of the static control's type, a number in the low bits, so it is
    // compared under the mask and not tested as a flag.
    EXPECT_EQ(text_style & SS_TYPEMASK, static_cast<DWORD>(SS_RIGHT));
    // Stays empty when no window has the focus, which also passes: the rule is only that no button
    // got it.
    char16_t cls[16] = {};
    if (focus)
        GetClassNameW(focus, cls, 16);
    EXPECT_NE(std::u16string(cls), u"Button");
}

TEST_F(MessageBoxTest, TopmostAndTaskModalBoxes) {
    DWORD exstyle = 0;
    driver_->steps({[&](HWND b) {
        exstyle = static_cast<DWORD>(GetWindowLongPtrW(b, GWL_EXSTYLE));
        BoxDriver::press(VK_RETURN);
    }});
    box(MB_OK | MB_TOPMOST);
    EXPECT_TRUE(exstyle & WS_EX_TOPMOST);

    // Without an owner a task-modal box disables the thread's windows
    // while it runs.
    const std::size_t from = driver_->owner_log().size();
    // Queued before the call, because the ownerless box sends the driver no idle message to act
    // on.
    BoxDriver::press(VK_RETURN);
    EXPECT_EQ(MessageBoxW(nullptr, reinterpret_cast<LPCWSTR>(u"Task"), nullptr, MB_TASKMODAL),
              IDOK);
    std::vector<WPARAM> enables;
    // Starts at the log's size from before the call, which leaves out the WM_ENABLE pair of the
    // topmost box above.
    for (std::size_t i = from; i < driver_->owner_log().size(); ++i)
        if (driver_->owner_log()[i].message == WM_ENABLE)
            enables.push_back(driver_->owner_log()[i].wParam);
    // Exactly one disable followed by one enable, in that order.
    EXPECT_EQ(enables, (std::vector<WPARAM>{FALSE, TRUE}));
    EXPECT_TRUE(IsWindowEnabled(driver_->owner()));
}

TEST_F(MessageBoxTest, FirstPictureAsCommitted) {
    // The picture is compared while the box is idle, and the box is then ended in code so that no
    // key press can change what it shows.
    driver_->steps({[](HWND b) {
        kestrel::test::expect_picture(b, "msgbox/question.png");
        EndDialog(b, IDOK);
    }});
    box(MB_YESNOCANCEL | MB_ICONQUESTION, u"Do you want to save the changes\nto the document?",
        u"Kestrel");
}

} // namespace
} // namespace kestrel::user::test
