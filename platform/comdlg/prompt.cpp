// The common dialogs' prompts: a small modal box of the owner's, its text
// one line per '\n', answered with Enter, Esc, the buttons' mnemonics or
// clicks.
#include "platform/comdlg/prompt.h"

#include "platform/comdlg/template.h"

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
    DialogTemplate t(caption, kWidth, cy, DS_CENTER);
    t.add(u"STATIC", text, kText, SS_LEFT | SS_NOPREFIX, 10, 8, kWidth - 20, text_cy);
    const short by = static_cast<short>(text_cy + 16);
    if ((type & 0xF) == MB_YESNO) {
        t.add(u"BUTTON", u"&Yes", IDYES, BS_DEFPUSHBUTTON | WS_TABSTOP, kWidth / 2 - 54, by, 50,
              14);
        t.add(u"BUTTON", u"&No", IDNO, BS_PUSHBUTTON | WS_TABSTOP, kWidth / 2 + 4, by, 50, 14);
    } else {
        t.add(u"BUTTON", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, kWidth / 2 - 25, by, 50, 14);
    }
    const INT_PTR r = DialogBoxIndirectParamW(nullptr, t.get(), owner, prompt_proc, 0);
    return r > 0 ? static_cast<int>(r) : IDOK;
}

} // namespace kestrel::comdlg
