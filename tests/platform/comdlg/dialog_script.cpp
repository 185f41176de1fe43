// The common dialogs' scripted user.
#include "platform/comdlg/dialog_script.h"

#include "platform/gdi/png.h"
#include "support/expected_picture.h"
#include "support/keys.h"

#include <win32/winuser_dlg.h>
#include <win32/winuser_lists.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kestrel::comdlg::test {
namespace {

// Answers modal dialogs from inside their own message loop, which would otherwise block the test.
// The dialog's loop sends the owner window WM_ENTERIDLE; owner_proc finds the running fixture
// through g_current and hands the dialog to idle(), which runs the next queued step. A step reads
// the dialog with the text helpers and acts through key and mouse input, whose effect the next
// step sees. SetUp must have created the owner and script() must have queued the steps before a
// dialog is opened.
DialogScript* g_current = nullptr;

} // namespace

void DialogScript::SetUp() {
    t::reset({800, 600});
    g_current = this;
    WNDCLASSW wc{};
    wc.lpfnWndProc = owner_proc;
    wc.lpszClassName = u"ScriptOwner";
    RegisterClassW(&wc);
    owner_ = CreateWindowExW(0, u"ScriptOwner", u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                             400, 300, nullptr, nullptr, nullptr, nullptr);
    t::pump();
}

void DialogScript::TearDown() {
    // Cleared before the shutdown, so that an idle message arriving late goes to DefWindowProcW
    // and not to a finished fixture.
    g_current = nullptr;
    t::shutdown();
}

void DialogScript::script(std::vector<Step> steps) {
    steps_ = std::move(steps);
    next_ = 0;
    seen_.clear();
}

LRESULT CALLBACK DialogScript::owner_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // For MSGF_DIALOGBOX the lParam is the handle of the idle dialog, which may be a prompt on top
    // of the first one.
    if (msg == WM_ENTERIDLE && wp == MSGF_DIALOGBOX && g_current) {
        g_current->idle(reinterpret_cast<HWND>(lp));
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

void DialogScript::idle(HWND dialog) {
    if (next_ < steps_.size()) {
        // Recorded before the step runs, as the step may close the dialog and take its texts with
        // it.
        seen_.push_back(text_of(dialog) + u": " + prompt_text(dialog));
        // The index moves on before the step's body starts, so an idle message that comes in
        // during the step gets the following one.
        steps_[next_++](dialog);
        return;
    }
    ADD_FAILURE() << "the script ran out while a dialog was still open";
    // The limit lets 19 presses through per fixture object, so a dialog that ignores Esc does not
    // get them endlessly; script() does not reset the count.
    if (++extra_escapes_ < 20)
        press(VK_ESCAPE);
}

void DialogScript::press(UINT vk) {
    kestrel::test::press_key(vk);
}

void DialogScript::type(std::u16string_view s) {
    EXPECT_TRUE(kestrel::test::type_text(s)) << "a character of the text has no key";
}

void DialogScript::chord(UINT held, UINT vk) {
    t::key(held, true);
    press(vk);
    t::key(held, false);
}

void DialogScript::click(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    t::click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

void DialogScript::double_click(HWND control, POINT client) {
    ClientToScreen(control, &client);
    t::click(client);
    t::click(client);
}

std::vector<std::u16string> DialogScript::items_of(HWND h) {
    WCHAR cls[16] = {};
    GetClassNameW(h, cls, 16);
    const bool combo = std::u16string(cls) == u"ComboBox" || std::u16string(cls) == u"COMBOBOX";
    const UINT count = combo ? CB_GETCOUNT : LB_GETCOUNT;
    const UINT length = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
    const UINT text = combo ? CB_GETLBTEXT : LB_GETTEXT;
    std::vector<std::u16string> out;
    LRESULT n = SendMessageW(h, count, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        // The length message leaves out the terminator, hence the extra character; the text
        // message returns the length copied, and the resize cuts the terminator off again.
        std::u16string s(static_cast<size_t>(SendMessageW(h, length, i, 0)) + 1, u'\0');
        s.resize(static_cast<size_t>(SendMessageW(h, text, i, reinterpret_cast<LPARAM>(s.data()))));
        out.push_back(s);
    }
    return out;
}

std::u16string DialogScript::text_of(HWND h) {
    std::u16string s(static_cast<size_t>(GetWindowTextLengthW(h)) + 1, u'\0');
    s.resize(static_cast<size_t>(GetWindowTextW(h, s.data(), static_cast<int>(s.size()))));
    return s;
}

std::u16string DialogScript::prompt_text(HWND dialog) {
    HWND text = GetDlgItem(dialog, 0xFFFF);
    return text ? text_of(text) : std::u16string();
}

std::shared_ptr<gdi::Surface> DialogScript::capture(HWND h) {
    return kestrel::test::capture_window(h);
}

void DialogScript::expect_picture(const gdi::Surface& got, const std::string& name) {
    EXPECT_TRUE(kestrel::test::matches_picture(got, "comdlg/" + name));
}

} // namespace kestrel::comdlg::test
