// The dialog manager's own record of each dialog window, kept beside the
// window (the window manager knows nothing of dialogs) and dropped with it
// at WM_NCDESTROY.
#pragma once

#include <win32/winbase.h>
#include <win32/winerror.h>
#include <win32/wingdi.h>
#include <win32/winuser.h>
#include <win32/winuser_dlg.h>

#include <span>

namespace kestrel::user::dialog {

struct DialogState {
    HFONT font = nullptr;   // WM_SETFONT / WM_GETFONT
    bool owns_font = false; // made from the template; deleted with the dialog
    SIZE base{8, 16};       // dialog base units for MapDialogRect
    HWND saved_focus = nullptr;
    WORD def_id = 0;
    bool has_def_id = false;
    bool modal = false;
    HWND disabled_owner = nullptr; // enabled again when the dialog ends
    bool ended = false;
    INT_PTR result = 0;
    // Made through an "A" call: the procedure takes text and characters in
    // the ANSI code page.
    bool ansi = false;
};

// The state of a dialog window, or nullptr for any other window.
DialogState* state_of(HWND dlg);
// Makes the record for a window that just became a dialog.
DialogState& attach_state(HWND dlg);
void drop_state(HWND dlg);
// The bytes of a template handed over by address alone (dialog and menu
// templates): a GlobalAlloc block's own size, else at most 64 KiB.
std::span<const BYTE> template_bytes(const void* p);

// Forgets every dialog (the window system was started afresh, and window
// handles begin again from the start).
void reset_dialogs();

// What the next dialog window to be created is made with: its procedure
// and the state prepared from its template. DefDlgProc takes them with the
// window's first message.
struct PendingDialog {
    DLGPROC proc = nullptr;
    DialogState state;
};
void set_pending(PendingDialog* p);
PendingDialog* take_pending();

// Builds a dialog from template bytes: the window, its items, WM_SETFONT
// and WM_INITDIALOG. nullptr when the template is malformed or a window
// cannot be made.
HWND create_dialog(std::span<const BYTE> bytes, HINSTANCE inst, HWND owner, DLGPROC proc,
                   LPARAM param, bool modal, bool ansi = false);
// Creates and runs a modal dialog; EndDialog's value, or -1.
INT_PTR run_modal(std::span<const BYTE> bytes, HINSTANCE inst, HWND owner, DLGPROC proc,
                  LPARAM param, bool ansi = false);

// Registers the dialog class when it is not there yet (it goes with every
// reset of the window system).
bool ensure_dialog_class();

// Base units of a font: the average width of the 52 letters and the height
// of its text metrics, as dialog units are defined.
SIZE font_base_units(HFONT font);
// Dialog units to pixels for the given base units.
RECT map_units(const RECT& r, SIZE base);

// Focus inside a dialog: the control to give it to, with edit text
// selected as the dialog manager does when it moves focus.
void set_dialog_focus(HWND dlg, HWND control);
// The control focus goes to when the dialog gets it and none was saved.
HWND first_focus(HWND dlg);
// Focus moving into a group of radio buttons lands on the group's checked
// button; `target` itself when it is no radio button or none is checked.
HWND checked_radio(HWND dlg, HWND target);

inline DWORD style_of(HWND h) {
    return static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
}
inline DWORD exstyle_of(HWND h) {
    return static_cast<DWORD>(GetWindowLongPtrW(h, GWL_EXSTYLE));
}
inline UINT dlg_code(HWND h, WPARAM key = 0, const MSG* msg = nullptr) {
    return static_cast<UINT>(SendMessageW(h, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(msg)));
}

} // namespace kestrel::user::dialog
