// Checks before it opens, and in its procedure the dialog's state kept in a
// window property (a hook keeps DWLP_USER for itself), the hook asked first,
// nothing handled once the hook has closed the dialog, and Cancel, Help and
// the idle moments of the dialog's own prompts answered alike.
#pragma once

#include <win32/commdlg.h>
#include <win32/dlgs.h>
#include <win32/winuser.h>
#include <win32/winuser_dlg.h>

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

// The property every common dialog keeps its state in.
inline constexpr const char16_t* kStateProp = u"kestrel.comdlg.state";

// `State` has `hook()` (the caller's hook or nullptr), `record()` (the
// caller's structure as the hook's lParam) and `owner()`, and may have
// `attached` (a flag the opener reads to learn that the dialog took the state).
template <typename State>
State* state_of(HWND dlg) {
    return static_cast<State*>(GetPropW(dlg, reinterpret_cast<LPCWSTR>(kStateProp)));
}

// How a dialog runs: a modal one ends with 0 on Cancel and its opener keeps
// its state; a modeless one answers Cancel in its own `handle` and its state
// is deleted with the window.
enum class Mode { modal, modeless };

// `init(dlg, state)` runs at WM_INITDIALOG before the hook sees it, and its
// answer stands when there is no hook; `handle(dlg, state, msg, wp, lp)`
// answers the rest.
template <typename State, typename Init, typename Handle>
INT_PTR hooked_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp, Mode mode, Init&& init,
                    Handle&& handle) {
    const auto prop = reinterpret_cast<LPCWSTR>(kStateProp);
    if (msg == WM_INITDIALOG) {
        auto* s = reinterpret_cast<State*>(lp);
        SetPropW(dlg, prop, s);
        if constexpr (requires { s->attached; }) {
            if (s->attached)
                *s->attached = true;
        }
        INT_PTR answer = init(dlg, *s);
        if (auto hook = s->hook())
            return static_cast<INT_PTR>(hook(dlg, msg, wp, s->record()));
        return answer;
    }
    State* s = state_of<State>(dlg);
    if (!s)
        return FALSE;
    if (msg == WM_NCDESTROY) {
        RemovePropW(dlg, prop);
        std::unique_ptr<State> gone(mode == Mode::modeless ? s : nullptr);
        if (auto hook = s->hook())
            hook(dlg, msg, wp, lp);
        return FALSE;
    }
    if (auto hook = s->hook(); hook && hook(dlg, msg, wp, lp))
        return TRUE;
    // The hook may have ended or destroyed the dialog.
    if (!IsWindow(dlg) || state_of<State>(dlg) != s)
        return TRUE;
    const HWND owner = s->owner();
    if (msg == WM_ENTERIDLE && owner) {
        SendMessageW(owner, WM_ENTERIDLE, wp, lp);
        return TRUE;
    }
    if (msg == WM_COMMAND && LOWORD(wp) == pshHelp) {
        if (owner)
            SendMessageW(owner, RegisterWindowMessageW(reinterpret_cast<LPCWSTR>(HELPMSGSTRINGW)),
                         reinterpret_cast<WPARAM>(dlg), s->record());
        return TRUE;
    }
    if (msg == WM_COMMAND && LOWORD(wp) == IDCANCEL && mode == Mode::modal) {
        EndDialog(dlg, 0);
        return TRUE;
    }
    return handle(dlg, *s, msg, wp, lp);
}

// The procedure of a modal dialog whose state is an object that sets itself
// up in `init(dlg)` and answers the rest in `handle(msg, wp, lp)`.
template <typename Dialog>
INT_PTR CALLBACK object_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    return hooked_proc<Dialog>(
        dlg, msg, wp, lp, Mode::modal,
        [](HWND d, Dialog& self) {
            self.init(d);
            return INT_PTR(TRUE);
        },
        [](HWND, Dialog& self, UINT m, WPARAM w, LPARAM l) { return self.handle(m, w, l); });
}

} // namespace kestrel::comdlg
