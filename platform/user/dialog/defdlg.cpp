// The dialog class and DefDlgProc: the dialog procedure's answer protocol
// and what a dialog does by default when its procedure leaves a message.
#include "platform/user/dialog/dialog.h"

#include "platform/kernel/handle_table.h"
#include "platform/kernel/thread.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace kestrel::user::dialog {
namespace {

using StateMap = std::unordered_map<kernel::HandleValue, std::unique_ptr<DialogState>>;

// The map is allocated once and never deleted, so a window still getting messages during static
// destruction can look itself up. Each record has its own allocation, so a DialogState pointer
// survives other dialogs coming and going, but not drop_state for its own window.
StateMap& states() {
    static StateMap* m = new StateMap; // lives as long as any window may
    return *m;
}

// Not owned here: the pointer belongs to whoever called set_pending, and the first take_pending
// empties the slot.
PendingDialog* g_pending = nullptr;

constexpr char16_t kDialogClass[] = u"#32770";

// Messages whose answer is the dialog procedure's return value itself;
// every other message answers through DWLP_MSGRESULT.
bool answers_directly(UINT msg) {
    switch (msg) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_INITDIALOG:
    case WM_QUERYDRAGICON:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        return true;
    default:
        return false;
    }
}

// An "A" dialog procedure gets the strings and characters it is sent in
// the ANSI code page; whatever it answers goes back unchanged.
INT_PTR call_dialog_proc(DLGPROC proc, bool ansi, HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    if (!ansi)
        return proc(dlg, msg, wp, lp);
    switch (msg) {
    case WM_SETTEXT: {
        auto text = reinterpret_cast<LPCWSTR>(lp);
        if (!text)
            break;
        // The length of -1 makes the count include the terminator, so "OK" gives 3. When the
        // conversion fails, the procedure gets an empty string instead of a null pointer.
        int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
        std::string a(n > 0 ? static_cast<std::size_t>(n) : 1, '\0');
        if (n > 0)
            WideCharToMultiByte(CP_ACP, 0, text, -1, a.data(), n, nullptr, nullptr);
        // The converted text lives only for this call. The caller keeps its own lp, so default
        // processing still sees the UTF-16 text.
        return proc(dlg, msg, wp, reinterpret_cast<LPARAM>(a.c_str()));
    }
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR: {
        // A character the code page has no byte for stays UTF-16, as the
        // window manager hands it to "A" readers.
        WCHAR w = static_cast<WCHAR>(wp & 0xffff);
        CHAR c = 0;
        BOOL defaulted = FALSE;
        // Only a character that fits one byte without the default substitute is replaced. The
        // unsigned cast keeps bytes from 0x80 up from being sign-extended into a huge WPARAM.
        if (WideCharToMultiByte(CP_ACP, 0, &w, 1, &c, 1, nullptr, &defaulted) == 1 && !defaulted)
            wp = static_cast<unsigned char>(c);
        break;
    }
    default:
        break;
    }
    return proc(dlg, msg, wp, lp);
}

bool is_descendant(HWND dlg, HWND h) {
    return h && (h == dlg || IsChild(dlg, h));
}

LRESULT erase_background(HWND dlg, HDC dc) {
    // Sent to the dialog itself, so the message passes through the dialog procedure, which may
    // choose the brush, before default_processing answers with the button face.
    auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
        dlg, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dlg)));
    if (!brush)
        brush = GetSysColorBrush(COLOR_BTNFACE);
    RECT rc;
    GetClientRect(dlg, &rc);
    FillRect(dc, &rc, brush);
    return TRUE;
}

// Closing destroys nothing here: it becomes an IDCANCEL command, and ending the dialog is left to
// the procedure. A dialog without such a control still gets the command, with a null lParam. A
// disabled Cancel button blocks closing with a beep.
LRESULT on_close(HWND dlg) {
    HWND cancel = GetDlgItem(dlg, IDCANCEL);
    if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return 0;
    }
    // Posted, not sent, so WM_CLOSE has returned before the procedure acts on the command and
    // perhaps destroys the window.
    PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(cancel));
    return 0;
}

// When the focus is on the dialog itself or outside it, the control saved earlier is kept.
void save_focus(HWND dlg, DialogState& s) {
    HWND f = GetFocus();
    if (f && f != dlg && IsChild(dlg, f))
        s.saved_focus = f;
}

void restore_focus(HWND dlg, DialogState& s) {
    HWND target = s.saved_focus;
    // The saved control may have been destroyed or moved to another parent since, so it is checked
    // before use. Without any candidate the focus stays where it is.
    if (!target || !IsWindow(target) || !IsChild(dlg, target))
        target = first_focus(dlg);
    if (target)
        set_dialog_focus(dlg, target);
}

// Makes a push button the default one or an ordinary one; BM_SETSTYLE
// takes the whole low word of the style, so the button keeps the rest.
void restyle_push(HWND b, bool make_default) {
    const DWORD keep = style_of(b) & 0xFFF0u;
    SendMessageW(b, BM_SETSTYLE, keep | (make_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), TRUE);
}

// Packs the id in the low word and DC_HASDEFID in the high word: id 1 gives 0x534B0001. Zero means
// no default, which is why callers test the high word and not the id.
LRESULT get_def_id(HWND dlg, const DialogState& s) {
    if (s.has_def_id)
        return MAKELONG(s.def_id, DC_HASDEFID);
    // Without an explicit one, the button that says it is the default.
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (dlg_code(c) & DLGC_DEFPUSHBUTTON)
            return MAKELONG(GetDlgCtrlID(c), DC_HASDEFID);
    return 0;
}

LRESULT set_def_id(HWND dlg, DialogState& s, WORD id) {
    LRESULT old = get_def_id(dlg, s);
    if (HIWORD(old) == DC_HASDEFID && LOWORD(old) != id)
        if (HWND b = GetDlgItem(dlg, LOWORD(old)); b && (dlg_code(b) & DLGC_DEFPUSHBUTTON))
            restyle_push(b, false);
    s.def_id = id;
    s.has_def_id = true;
    if (HWND b = GetDlgItem(dlg, id); b && (dlg_code(b) & DLGC_UNDEFPUSHBUTTON))
        restyle_push(b, true);
    return TRUE;
}

// A nonzero low word of lp means wp is the control's handle; otherwise wp is a direction, nonzero
// for the previous tab stop, counted from the current focus.
LRESULT next_control(HWND dlg, WPARAM wp, LPARAM lp) {
    HWND target =
        LOWORD(lp) ? reinterpret_cast<HWND>(wp) : GetNextDlgTabItem(dlg, GetFocus(), wp != 0);
    // A handle from outside the dialog, or the dialog's own, is ignored.
    if (target && is_descendant(dlg, target) && target != dlg)
        set_dialog_focus(dlg, target);
    return 0;
}

// What a dialog does with a message its procedure left alone.
LRESULT default_processing(HWND dlg, DialogState* s, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_ERASEBKGND:
        return erase_background(dlg, reinterpret_cast<HDC>(wp));
    case WM_CTLCOLORDLG:
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_CLOSE:
        return on_close(dlg);
    case WM_NEXTDLGCTL:
        return next_control(dlg, wp, lp);
    case WM_SETFONT:
        if (s)
            s->font = reinterpret_cast<HFONT>(wp);
        return 0;
    case WM_GETFONT:
        return s ? reinterpret_cast<LRESULT>(s->font) : 0;
    case WM_ACTIVATE:
        if (!s)
            break;
        if (LOWORD(wp) == WA_INACTIVE)
            save_focus(dlg, *s);
        else
            restore_focus(dlg, *s);
        return 0;
    // The dialog window itself received the focus, so it is handed on to a control.
    case WM_SETFOCUS:
        if (s)
            restore_focus(dlg, *s);
        return 0;
    case DM_GETDEFID:
        return s ? get_def_id(dlg, *s) : 0;
    case DM_SETDEFID:
        return s ? set_def_id(dlg, *s, static_cast<WORD>(wp)) : FALSE;
    case WM_NCDESTROY: {
        // Default processing comes first because drop_state frees the record that s points to,
        // along with a font it owns. Nothing may use s after that.
        LRESULT r = DefWindowProcW(dlg, msg, wp, lp);
        drop_state(dlg);
        return r;
    }
    default:
        break;
    }
    return DefWindowProcW(dlg, msg, wp, lp);
}

} // namespace

DialogState* state_of(HWND dlg) {
    auto it = states().find(kernel::to_value(dlg));
    return it == states().end() ? nullptr : it->second.get();
}

// Returns the existing record if there is one, so a second call does not reset it.
DialogState& attach_state(HWND dlg) {
    auto& slot = states()[kernel::to_value(dlg)];
    if (!slot)
        slot = std::make_unique<DialogState>();
    return *slot;
}

void drop_state(HWND dlg) {
    auto it = states().find(kernel::to_value(dlg));
    if (it == states().end())
        return;
    // The font goes before the record, which holds the only handle used here to delete it. A font
    // the dialog does not own is left alone.
    if (it->second->owns_font && it->second->font)
        DeleteObject(it->second->font);
    states().erase(it);
}

void reset_dialogs() {
    for (auto& [h, s] : states())
        if (s->owns_font && s->font)
            DeleteObject(s->font);
    states().clear();
    // Dropped without being freed, since the slot never owned it.
    g_pending = nullptr;
}

void set_pending(PendingDialog* p) {
    g_pending = p;
}

PendingDialog* take_pending() {
    PendingDialog* p = g_pending;
    // Cleared at once so that a second dialog window, perhaps created while the first handles its
    // first message, cannot take the same procedure and state.
    g_pending = nullptr;
    return p;
}

bool ensure_dialog_class() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExW(nullptr, kDialogClass, &wc))
        return true;
    // The structure is filled afresh, so nothing the failed lookup may have left in it gets
    // registered.
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
    wc.lpfnWndProc = DefDlgProcW;
    // DefDlgProcW keeps DWLP_MSGRESULT and DWLP_DLGPROC in these extra bytes; without them its
    // SetWindowLongPtrW calls would have no room.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.lpszClassName = kDialogClass;
    return RegisterClassExW(&wc) != 0;
}

HWND first_focus(HWND dlg) {
    HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
    return first ? checked_radio(dlg, first) : nullptr;
}

namespace {

bool is_push_button(UINT code) {
    return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// A push button with the focus wears the default button's border; when
// the focus goes anywhere else, the dialog's default button has it again.
// The default id itself does not move, so it is pinned the first time the
// borders change hands.
void move_default_look(HWND dlg, HWND from, HWND to) {
    DialogState* s = state_of(dlg);
    if (!s)
        return;
    if (!s->has_def_id) {
        LRESULT d = get_def_id(dlg, *s);
        if (HIWORD(d) == DC_HASDEFID) {
            s->def_id = LOWORD(d);
            s->has_def_id = true;
        }
    }
    HWND def = s->has_def_id ? GetDlgItem(dlg, s->def_id) : nullptr;
    HWND wearer = to && is_push_button(dlg_code(to)) ? to : def;
    for (HWND b : {from, def})
        if (b && b != wearer && IsWindow(b) && (dlg_code(b) & DLGC_DEFPUSHBUTTON))
            restyle_push(b, false);
    if (wearer && (dlg_code(wearer) & DLGC_UNDEFPUSHBUTTON))
        restyle_push(wearer, true);
}

} // namespace

void set_dialog_focus(HWND dlg, HWND control) {
    HWND from = GetFocus();
    // A control outside this dialog is forgotten here, so its border is left alone.
    if (from && !IsChild(dlg, from))
        from = nullptr;
    if (dlg_code(control) & DLGC_HASSETSEL)
        SendMessageW(control, EM_SETSEL, 0, -1);
    SetFocus(control);
    // Focus handlers may send the focus elsewhere; the border moves only if the control really got
    // it.
    if (GetFocus() == control)
        move_default_look(dlg, from, control);
}

} // namespace kestrel::user::dialog

using namespace kestrel;
using namespace kestrel::user::dialog;

// The procedure is asked first, and default_processing runs only when it gives no answer. The
// record is attached on the first message seen for the window, so even messages sent during
// creation reach the procedure.
LRESULT WINAPI DefDlgProcW(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    if (!kernel::gui_thread_check("DefDlgProcW"))
        return 0;
    DialogState* s = state_of(dlg);
    if (!s) {
        // The first message of a window that is becoming a dialog.
        if (!IsWindow(dlg)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        PendingDialog* p = take_pending();
        s = &attach_state(dlg);
        if (p) {
            *s = p->state;
            // The state was copied, font handle included, so one of the two copies must give up
            // ownership or the font could be deleted twice.
            p->state.owns_font = false; // the window has it now
            SetWindowLongPtrW(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(p->proc));
        }
    }
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dlg, DWLP_DLGPROC));
    INT_PTR answer = 0;
    if (proc) {
        // Cleared before each call, so a procedure that returns TRUE without setting a result
        // answers 0 and not the value left by an earlier message.
        SetWindowLongPtrW(dlg, DWLP_MSGRESULT, 0);
        answer = call_dialog_proc(proc, s && s->ansi, dlg, msg, wp, lp);
        // The procedure may have destroyed the dialog, and then neither the window's extra bytes
        // nor the record can be read.
        if (!IsWindow(dlg))
            return answers_directly(msg) ? answer : 0;
        // Looked up again because the call may have dropped the record, leaving the old pointer
        // dangling.
        s = state_of(dlg);
    }
    // A zero answer normally means the message was not handled, but for WM_INITDIALOG FALSE is
    // itself an answer and must reach the sender.
    if (answers_directly(msg) && (answer || msg == WM_INITDIALOG))
        return answer;
    if (answer && !answers_directly(msg))
        return GetWindowLongPtrW(dlg, DWLP_MSGRESULT);
    return default_processing(dlg, s, msg, wp, lp);
}

LRESULT WINAPI DefDlgProcA(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    if (!kernel::gui_thread_check("DefDlgProcA"))
        return 0;
    // The message carries ANSI text; the dialog manager reads UTF-16, so it
    // goes through the translation any cross-set call gets.
    return CallWindowProcA(&DefDlgProcW, dlg, msg, wp, lp);
}
