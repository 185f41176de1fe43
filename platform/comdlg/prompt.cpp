// The common dialogs' prompts: a small modal box of the owner's, its text
// one line per '\n', answered with Enter, Esc, the buttons' mnemonics or
// clicks.
#include "platform/comdlg/prompt.h"

#include "platform/user/dialog/template_writer.h"

#include <algorithm>

namespace kestrel::comdlg {
namespace {

constexpr WORD kText = 0xFFFF;

INT_PTR CALLBACK prompt_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND: {
        const WORD id = LOWORD(wp);
        if (id == IDOK || id == IDYES || id == IDNO)
            EndDialog(dlg, id);
        // Esc answers "No" when there is no Cancel button to press.
        if (id == IDCANCEL)
            EndDialog(dlg, GetDlgItem(dlg, IDNO) ? IDNO : IDOK);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // namespace

int prompt(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) {
    const short lines = static_cast<short>(1 + std::count(text.begin(), text.end(), u'\n'));
    const short text_cy = static_cast<short>(lines * 9);
    const short cy = static_cast<short>(text_cy + 36);
    constexpr short kWidth = 220;
    user::dialog::TemplateWriter t(user::dialog::kSystemDialogStyle | DS_CENTER, 0, kWidth, cy,
                                   std::u16string(caption));
    t.control(user::dialog::ItemClass::Static, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 10, 8,
              kWidth - 20, text_cy, kText, std::u16string(text));
    const short by = static_cast<short>(text_cy + 16);
    if ((type & 0xF) == MB_YESNO) {
        t.control(user::dialog::ItemClass::Button, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP,
                  kWidth / 2 - 54, by, 50, 14, IDYES, u"&Yes");
        t.control(user::dialog::ItemClass::Button, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP,
                  kWidth / 2 + 4, by, 50, 14, IDNO, u"&No");
    } else {
        t.control(user::dialog::ItemClass::Button, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP,
                  kWidth / 2 - 25, by, 50, 14, IDOK, u"OK");
    }
    const INT_PTR r = t.run_modal(owner, prompt_proc, 0);
    return r > 0 ? static_cast<int>(r) : IDOK;
}

} // namespace kestrel::comdlg
