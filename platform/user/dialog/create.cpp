// Creating dialogs from templates, the modal loop and EndDialog.
#include "platform/user/dialog/dialog.h"
#include "platform/user/dialog/template.h"
#include "platform/user/services/res_data.h"

#include "platform/kernel/thread.h"

#include <optional>
#include <span>
#include <string>

namespace kestrel::user::dialog {

// Memory from GlobalAlloc has a known end and is read no further; other
// memory is the caller's own structure, read as Win32 reads it, up to the
// largest template a resource can hold.
constexpr std::size_t kUnboundedTemplate = 0x10000;

std::span<const BYTE> template_bytes(const void* p) {
    auto bytes = static_cast<const BYTE*>(p);
    if (HGLOBAL block = GlobalHandle(p)) {
        // GlobalHandle answers for the start of a block only.
        return {bytes, GlobalSize(block)};
    }
    return {bytes, kUnboundedTemplate};
}

namespace {

HFONT template_font(const DialogTemplate& t) {
    LOGFONTW lf{};
    lf.lfHeight = -MulDiv(t.point_size, 96, 72);
    lf.lfWeight = t.weight ? t.weight : FW_NORMAL;
    lf.lfItalic = t.italic;
    lf.lfCharSet = t.charset;
    std::size_t n = std::min<std::size_t>(t.face.size(), LF_FACESIZE - 1);
    t.face.copy(reinterpret_cast<char16_t*>(lf.lfFaceName), n);
    return CreateFontIndirectW(&lf);
}

std::u16string class_name(const NameOrOrdinal& n) {
    if (!n.has_ordinal)
        return n.name;
    std::u16string_view known = control_class_name(n.ordinal);
    if (!known.empty())
        return std::u16string(known);
    std::string digits = "#" + std::to_string(n.ordinal);
    return std::u16string(digits.begin(), digits.end());
}

// An ordinal title (an icon or bitmap id for a static) travels as the
// window text 0xFFFF, id, the way controls expect to find it.
std::u16string title_text(const NameOrOrdinal& n) {
    if (!n.has_ordinal)
        return n.name;
    return std::u16string{char16_t{0xFFFF}, static_cast<char16_t>(n.ordinal)};
}

// Where the dialog window goes, in the coordinates CreateWindowEx takes.
RECT window_rect(const DialogTemplate& t, DWORD style, DWORD exstyle, HWND owner, SIZE base) {
    RECT client = map_units(RECT{0, 0, t.cx, t.cy}, base);
    RECT frame = client;
    AdjustWindowRectEx(&frame, style, !t.menu.empty() && !(style & WS_CHILD), exstyle);
    int w = frame.right - frame.left;
    int h = frame.bottom - frame.top;
    RECT pos = map_units(RECT{t.x, t.y, 0, 0}, base);
    POINT at{pos.left, pos.top};
    bool child = (style & (WS_CHILD | WS_POPUP)) == WS_CHILD;
    if (style & DS_CENTER) {
        RECT area{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        if (child && owner)
            GetClientRect(owner, &area);
        at = POINT{area.left + (area.right - area.left - w) / 2,
                   area.top + (area.bottom - area.top - h) / 2};
    } else if (!child && owner && !(style & DS_ABSALIGN)) {
        ClientToScreen(owner, &at);
    }
    return RECT{at.x, at.y, at.x + w, at.y + h};
}

bool create_items(HWND dlg, const DialogTemplate& t, SIZE base, HFONT font, HINSTANCE inst) {
    for (const ItemTemplate& it : t.items) {
        RECT r = map_units(RECT{it.x, it.y, it.x + it.cx, it.y + it.cy}, base);
        std::u16string cls = class_name(it.cls);
        std::u16string title = title_text(it.title);
        void* data =
            it.creation_data.empty() ? nullptr : const_cast<BYTE*>(it.creation_data.data());
        HWND item = CreateWindowExW(
            it.exstyle | WS_EX_NOPARENTNOTIFY, cls.c_str(), title.c_str(),
            (it.style | WS_CHILD) & ~WS_POPUP, r.left, r.top, r.right - r.left, r.bottom - r.top,
            dlg, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(it.id)), inst, data);
        if (!item) {
            if (t.style & DS_NOFAILCREATE)
                continue;
            return false;
        }
        if (font)
            SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    return true;
}

} // namespace

// Builds the dialog window and its items and sends WM_INITDIALOG; shows it
// when the template asks to be visible (or `show` is set). nullptr when the
// template is malformed or a window cannot be made.
HWND create_dialog(std::span<const BYTE> bytes, HINSTANCE inst, HWND owner, DLGPROC proc,
                   LPARAM param, bool modal, bool ansi) {
    std::optional<DialogTemplate> t = parse_template(bytes);
    if (!t) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!ensure_dialog_class())
        return nullptr;

    PendingDialog pending;
    pending.proc = proc;
    pending.state.modal = modal;
    pending.state.ansi = ansi;
    if (t->has_font) {
        pending.state.font = template_font(*t);
        pending.state.owns_font = pending.state.font != nullptr;
        if (pending.state.font)
            pending.state.base = font_base_units(pending.state.font);
    } else {
        LONG units = GetDialogBaseUnits();
        pending.state.base = SIZE{LOWORD(units), HIWORD(units)};
    }

    DWORD style = t->style;
    DWORD exstyle = t->exstyle;
    bool visible = (style & WS_VISIBLE) != 0;
    style &= ~WS_VISIBLE;
    // Every dialog has the 3-D look; one that is not a plain child window
    // holds controls Tab reaches from a dialog it sits in.
    style |= DS_3DLOOK;
    if (style & DS_MODALFRAME)
        exstyle |= WS_EX_DLGMODALFRAME;
    if ((style & (WS_CHILD | WS_POPUP)) != WS_CHILD)
        exstyle |= WS_EX_CONTROLPARENT;
    if (style & DS_CONTROL) {
        // A dialog made to sit in another dialog as one of its controls.
        style &= ~(WS_CAPTION | WS_SYSMENU);
        exstyle |= WS_EX_CONTROLPARENT;
    }
    RECT r = window_rect(*t, style, exstyle, owner, pending.state.base);
    std::u16string cls = t->cls.empty() ? std::u16string(u"#32770") : class_name(t->cls);

    // The menu the template names comes from the dialog's module.
    HMENU menu = nullptr;
    if (!t->menu.empty() && !(style & WS_CHILD))
        menu = LoadMenuW(inst, t->menu.has_ordinal ? MAKEINTRESOURCEW(t->menu.ordinal)
                                                   : t->menu.name.c_str());
    set_pending(&pending);
    HWND dlg = CreateWindowExW(exstyle, cls.c_str(), t->title.c_str(), style, r.left, r.top,
                               r.right - r.left, r.bottom - r.top, owner, menu, inst, nullptr);
    take_pending(); // unused when the class never reached DefDlgProc
    if (!dlg) {
        if (menu)
            DestroyMenu(menu);
        if (pending.state.owns_font)
            DeleteObject(pending.state.font);
        return nullptr;
    }
    DialogState* s = state_of(dlg);
    if (!s) {
        // A private dialog class whose procedure did not pass the first
        // message on to DefDlgProc yet.
        s = &attach_state(dlg);
        *s = pending.state;
        SetWindowLongPtrW(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    }
    if (s->font)
        SendMessageW(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(s->font), FALSE);
    if (!create_items(dlg, *t, s->base, s->font, inst)) {
        DestroyWindow(dlg);
        return nullptr;
    }
    HWND focus = first_focus(dlg);
    LRESULT set_focus = SendMessageW(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), param);
    if (!IsWindow(dlg))
        return nullptr;
    s = state_of(dlg);
    if (set_focus && focus && IsWindow(focus)) {
        // The buttons WM_INITDIALOG checked count: focus entering a radio
        // group lands on its checked button, which leaves the choice alone.
        focus = checked_radio(dlg, focus);
        if (s)
            s->saved_focus = focus;
        if ((visible || modal) && !(s && s->ended))
            set_dialog_focus(dlg, focus);
    }
    if (visible && !(s && s->ended)) {
        ShowWindow(dlg, SW_SHOWNORMAL);
        UpdateWindow(dlg);
    }
    return dlg;
}

// Runs a modal dialog to its end: the owner is disabled while it runs and
// enabled again before the dialog goes, and a WM_QUIT met on the way ends
// the dialog and is posted again for the loop outside.
INT_PTR run_modal(std::span<const BYTE> bytes, HINSTANCE inst, HWND owner, DLGPROC proc,
                  LPARAM param, bool ansi) {
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    if (owner)
        owner = GetAncestor(owner, GA_ROOT);
    HWND dlg = create_dialog(bytes, inst, owner, proc, param, true, ansi);
    if (!dlg)
        return -1;
    DialogState* s = state_of(dlg);
    bool reenable = owner && IsWindowEnabled(owner);
    if (reenable) {
        EnableWindow(owner, FALSE);
        if (s)
            s->disabled_owner = owner;
    }

    if (s && !s->ended && !IsWindowVisible(dlg)) {
        ShowWindow(dlg, SW_SHOWNORMAL);
        if (s->saved_focus && IsWindow(s->saved_focus))
            set_dialog_focus(dlg, s->saved_focus);
    }
    bool idle_sent = false;
    bool quit = false;
    int quit_code = 0;
    bool send_idle = owner && !(style_of(dlg) & DS_NOIDLEMSG);
    for (;;) {
        s = state_of(dlg);
        if (!s || s->ended || !IsWindow(dlg))
            break;
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            idle_sent = false;
            if (msg.message == WM_QUIT) {
                quit = true;
                quit_code = static_cast<int>(msg.wParam);
                break;
            }
            // The message-filter hooks see each message first; one they
            // take is not handled here.
            if (CallMsgFilterW(&msg, MSGF_DIALOGBOX))
                continue;
            if (!IsDialogMessageW(dlg, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            continue;
        }
        if (send_idle && !idle_sent) {
            idle_sent = true;
            SendMessageW(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(dlg));
            continue;
        }
        WaitMessage();
    }
    s = state_of(dlg);
    INT_PTR result = s && s->ended ? s->result : 0;
    if (reenable && IsWindow(owner) && !IsWindowEnabled(owner))
        EnableWindow(owner, TRUE);
    if (IsWindow(dlg))
        DestroyWindow(dlg);
    if (quit)
        PostQuitMessage(quit_code);
    return result;
}

} // namespace kestrel::user::dialog

using namespace kestrel;
using namespace kestrel::user::dialog;

namespace {

HWND create_indirect(const char* api, HINSTANCE inst, const DLGTEMPLATE* tmpl, HWND parent,
                     DLGPROC proc, LPARAM param, bool ansi) {
    if (!kernel::gui_thread_check(api))
        return nullptr;
    if (!tmpl) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (parent && !IsWindow(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return create_dialog(template_bytes(tmpl), inst, parent, proc, param, false, ansi);
}

INT_PTR box_indirect(const char* api, HINSTANCE inst, const DLGTEMPLATE* tmpl, HWND owner,
                     DLGPROC proc, LPARAM param, bool ansi) {
    if (!kernel::gui_thread_check(api))
        return -1;
    if (!tmpl) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return run_modal(template_bytes(tmpl), inst, owner, proc, param, ansi);
}

} // namespace

HWND WINAPI CreateDialogIndirectParamW(HINSTANCE inst, LPCDLGTEMPLATEW tmpl, HWND parent,
                                       DLGPROC proc, LPARAM param) {
    return create_indirect("CreateDialogIndirectParamW", inst, tmpl, parent, proc, param, false);
}

HWND WINAPI CreateDialogIndirectParamA(HINSTANCE inst, LPCDLGTEMPLATEA tmpl, HWND parent,
                                       DLGPROC proc, LPARAM param) {
    return create_indirect("CreateDialogIndirectParamA", inst, tmpl, parent, proc, param, true);
}

INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE inst, LPCDLGTEMPLATEW tmpl, HWND owner,
                                       DLGPROC proc, LPARAM param) {
    return box_indirect("DialogBoxIndirectParamW", inst, tmpl, owner, proc, param, false);
}

INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE inst, LPCDLGTEMPLATEA tmpl, HWND owner,
                                       DLGPROC proc, LPARAM param) {
    return box_indirect("DialogBoxIndirectParamA", inst, tmpl, owner, proc, param, true);
}

namespace {

// A named dialog is the module's RT_DIALOG resource, bounded by its size;
// a missing one fails as before, with the kernel's resource error.
template <class C>
std::span<const BYTE> dialog_resource(HINSTANCE inst, const C* name) {
    return kestrel::user::services::resource_data(inst, name, 5);
}

} // namespace

INT_PTR WINAPI DialogBoxParamW(HINSTANCE inst, LPCWSTR name, HWND owner, DLGPROC proc,
                               LPARAM param) {
    if (!kernel::gui_thread_check("DialogBoxParamW"))
        return -1;
    std::span<const BYTE> bytes = dialog_resource(inst, name);
    return bytes.empty() ? -1 : run_modal(bytes, inst, owner, proc, param, false);
}

INT_PTR WINAPI DialogBoxParamA(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc,
                               LPARAM param) {
    if (!kernel::gui_thread_check("DialogBoxParamA"))
        return -1;
    std::span<const BYTE> bytes = dialog_resource(inst, name);
    return bytes.empty() ? -1 : run_modal(bytes, inst, owner, proc, param, true);
}

HWND WINAPI CreateDialogParamW(HINSTANCE inst, LPCWSTR name, HWND parent, DLGPROC proc,
                               LPARAM param) {
    if (!kernel::gui_thread_check("CreateDialogParamW"))
        return nullptr;
    if (parent && !IsWindow(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    std::span<const BYTE> bytes = dialog_resource(inst, name);
    return bytes.empty() ? nullptr : create_dialog(bytes, inst, parent, proc, param, false, false);
}

HWND WINAPI CreateDialogParamA(HINSTANCE inst, LPCSTR name, HWND parent, DLGPROC proc,
                               LPARAM param) {
    if (!kernel::gui_thread_check("CreateDialogParamA"))
        return nullptr;
    if (parent && !IsWindow(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    std::span<const BYTE> bytes = dialog_resource(inst, name);
    return bytes.empty() ? nullptr : create_dialog(bytes, inst, parent, proc, param, false, true);
}

BOOL WINAPI EndDialog(HWND dlg, INT_PTR result) {
    if (!kernel::gui_thread_check("EndDialog"))
        return FALSE;
    DialogState* s = state_of(dlg);
    if (!s || !IsWindow(dlg)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    s->ended = true;
    s->result = result;
    // The owner comes back first, so that it is the window activation
    // returns to when the dialog hides; the modal loop destroys the dialog
    // once it notices.
    if (HWND owner = s->disabled_owner) {
        s->disabled_owner = nullptr;
        if (IsWindow(owner))
            EnableWindow(owner, TRUE);
    }
    if (s->modal)
        ShowWindow(dlg, SW_HIDE);
    return TRUE;
}
