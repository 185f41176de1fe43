// The dialog procedure the file and font dialogs run through: its own object
// kept in DWLP_USER, and the caller's hook, when there is one, offered each
// message first (WM_INITDIALOG after the dialog has set itself up, with the
// caller's structure). What all of them do alike is done here: Cancel ends
// the dialog with 0, and the owner hears of Help and of the idle moments of
// the dialog's own prompts.
#pragma once

#include <win32/commdlg.h>
#include <win32/dlgs.h>
#include <win32/winuser.h>
#include <win32/winuser_dlg.h>

namespace kestrel::comdlg {

// Dialog has init(), handle(msg, wp, lp), hook() (the procedure or
// nullptr), hook_param(), owner() and set_window(HWND).
template <class Dialog>
INT_PTR CALLBACK hooked_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        auto* self = reinterpret_cast<Dialog*>(lp);
        SetWindowLongPtrW(dlg, DWLP_USER, lp);
        self->set_window(dlg);
        self->init();
        if (auto hook = self->hook())
            return hook(dlg, msg, wp, self->hook_param()) ? TRUE : FALSE;
        return TRUE;
    }
    auto* self = reinterpret_cast<Dialog*>(GetWindowLongPtrW(dlg, DWLP_USER));
    if (!self)
        return FALSE;
    if (auto hook = self->hook()) {
        if (hook(dlg, msg, wp, lp))
            return TRUE;
        // The hook may have ended or destroyed the dialog.
        if (!IsWindow(dlg))
            return TRUE;
    }
    HWND owner = self->owner();
    if (msg == WM_ENTERIDLE && owner) {
        SendMessageW(owner, WM_ENTERIDLE, wp, lp);
        return TRUE;
    }
    if (msg == WM_COMMAND && LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, 0);
        return TRUE;
    }
    if (msg == WM_COMMAND && LOWORD(wp) == pshHelp) {
        if (owner)
            SendMessageW(owner, RegisterWindowMessageW(HELPMSGSTRINGW),
                         reinterpret_cast<WPARAM>(dlg), self->hook_param());
        return TRUE;
    }
    return self->handle(msg, wp, lp);
}

} // namespace kestrel::comdlg
