// What every common dialog does around its own work: the record's checks
// before it opens, and in its procedure the dialog's state kept in a window
// property (a hook keeps DWLP_USER for itself), the hook asked first, and
// nothing handled once the hook has closed the dialog.
#pragma once

#include <win32/commdlg.h>
#include <win32/winuser.h>

#include <memory>

namespace kestrel::comdlg {

// The record's flags that ask for a hook, a named template and a template
// handed over as such.
struct RecordFlags {
    DWORD hook, named_template, template_handle;
};

// The extended error a record earns before its dialog opens (its size, its
// owner, and the hook and template its flags promise), or 0.
template <typename Record>
DWORD record_error(const Record* r, RecordFlags f) {
    if (!r || r->lStructSize != sizeof(Record))
        return CDERR_STRUCTSIZE;
    if (r->hwndOwner && !IsWindow(r->hwndOwner))
        return CDERR_DIALOGFAILURE;
    if ((r->Flags & f.hook) && !r->lpfnHook)
        return CDERR_NOHOOK;
    if ((r->Flags & f.named_template) && !r->lpTemplateName)
        return CDERR_NOTEMPLATE;
    if ((r->Flags & (f.named_template | f.template_handle)) && !r->hInstance)
        return CDERR_NOHINSTANCE;
    return 0;
}

// `State` has `hook()` (the caller's hook or nullptr), `record()` (the
// caller's structure as the hook's lParam) and `attached` (a flag the
// opener reads to learn that the dialog took the state).
template <typename State>
State* state_of(HWND dlg, const char16_t* prop) {
    return static_cast<State*>(GetPropW(dlg, reinterpret_cast<LPCWSTR>(prop)));
}

// `init(dlg, state)` runs at WM_INITDIALOG before the hook sees it, and its
// answer stands when there is no hook; `handle(dlg, state, msg, wp, lp)`
// answers the rest. An `owned` state is deleted with the window.
template <typename State, typename Init, typename Handle>
INT_PTR hooked_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp, const char16_t* prop, bool owned,
                    Init&& init, Handle&& handle) {
    if (msg == WM_INITDIALOG) {
        auto* s = reinterpret_cast<State*>(lp);
        SetPropW(dlg, reinterpret_cast<LPCWSTR>(prop), s);
        *s->attached = true;
        INT_PTR answer = init(dlg, *s);
        if (auto hook = s->hook())
            return static_cast<INT_PTR>(hook(dlg, msg, wp, s->record()));
        return answer;
    }
    State* s = state_of<State>(dlg, prop);
    if (!s)
        return FALSE;
    if (msg == WM_NCDESTROY) {
        RemovePropW(dlg, reinterpret_cast<LPCWSTR>(prop));
        std::unique_ptr<State> gone(owned ? s : nullptr);
        if (auto hook = s->hook())
            hook(dlg, msg, wp, lp);
        return FALSE;
    }
    if (auto hook = s->hook(); hook && hook(dlg, msg, wp, lp))
        return TRUE;
    if (!IsWindow(dlg) || state_of<State>(dlg, prop) != s)
        return TRUE;
    return handle(dlg, *s, msg, wp, lp);
}

} // namespace kestrel::comdlg
