// FindText and ReplaceText: modeless dialogs that tell their owner what the
// user asked for through the registered FINDMSGSTRING message, with the
// caller's own FINDREPLACE record. The search itself is the owner's.
#include "platform/comdlg/errors.h"
#include "platform/comdlg/hooked.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/thread.h"
#include "platform/user/dialog/template_writer.h"

#include <win32/commdlg.h>
#include <win32/winuser.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace kestrel::comdlg {
namespace {

using user::dialog::ItemClass;
using user::dialog::TemplateItem;
using user::dialog::TemplateWriter;

// The A and W records have one layout but for their text pointers.
static_assert(sizeof(FINDREPLACEA) == sizeof(FINDREPLACEW));

// State of one open dialog. One of `w` and `a` points to the caller's record and the other stays
// null, so each accessor picks the form by testing `a`. The record is used in place, which is how
// the owner sees the flags and text that report writes, so it must outlive the dialog. open_finder
// allocates the Finder and passes it as the creation parameter.
struct Finder {
    FINDREPLACEW* w = nullptr; // the caller's record, whichever form it is
    FINDREPLACEA* a = nullptr;
    bool replace = false;
    UINT find_msg = 0;
    // Points to a local of open_finder, so it can be written only while the create call is still
    // running.
    bool* attached = nullptr; // set once the dialog has taken the record

    // Returned by reference, so that the changes report makes land in the caller's own record.
    DWORD& flags() { return a ? a->Flags : w->Flags; }
    HWND owner() const { return a ? a->hwndOwner : w->hwndOwner; }
    // Null unless FR_ENABLEHOOK is set: an lpfnHook left in the record without the flag is
    // ignored.
    LPFRHOOKPROC hook() const {
        DWORD f = a ? a->Flags : w->Flags;
        if (!(f & FR_ENABLEHOOK))
            return nullptr;
        return a ? a->lpfnHook : w->lpfnHook;
    }
    // Sent as the lParam of the find message, so the owner gets back the same A or W pointer it
    // passed in.
    LPARAM record() const { return a ? reinterpret_cast<LPARAM>(a) : reinterpret_cast<LPARAM>(w); }
};

// The buffer is one longer than the text because GetWindowTextW writes a terminator, and the
// resize then drops it. An empty field needs a buffer of one and gives an empty string.
std::u16string item_text(HWND dlg, int id) {
    HWND h = GetDlgItem(dlg, id);
    const int n = GetWindowTextLengthW(h);
    std::u16string s(static_cast<std::size_t>(n) + 1, u'\0');
    GetWindowTextW(h, reinterpret_cast<LPWSTR>(s.data()), n + 1);
    s.resize(static_cast<std::size_t>(n));
    return s;
}

// The caller's buffer of `len` characters (bytes for the A form) as text.
std::u16string buffer_text(const Finder& f, bool replace_field) {
    if (f.a) {
        const char* s = replace_field ? f.a->lpstrReplaceWith : f.a->lpstrFindWhat;
        WORD len = replace_field ? f.a->wReplaceWithLen : f.a->wFindWhatLen;
        // strnlen stops at the buffer's length, so a buffer filled to its end without a terminator
        // is not read past: a length of 4 holding "abcd" gives those four bytes.
        return kernel::ansi_to_utf16(std::string_view(s, strnlen(s, len)));
    }
    const char16_t* s = reinterpret_cast<const char16_t*>(replace_field ? f.w->lpstrReplaceWith
                                                                        : f.w->lpstrFindWhat);
    WORD len = replace_field ? f.w->wReplaceWithLen : f.w->wFindWhatLen;
    std::size_t n = 0;
    // The length is tested before the character, so a buffer with no terminator ends the count at
    // `len`.
    while (n < len && s[n])
        ++n;
    return std::u16string(s, n);
}

// Writes the field's text into the caller's buffer, cut to fit with its
// terminator.
void store_text(Finder& f, bool replace_field, const std::u16string& text) {
    if (f.a) {
        char* out = replace_field ? f.a->lpstrReplaceWith : f.a->lpstrFindWhat;
        // One place is kept for the terminator: a length of 5 leaves room for 4, and "search" is
        // stored as "sear". A length of 0 would wrap round to a huge room, which is why
        // open_finder refuses it.
        std::size_t room = (replace_field ? f.a->wReplaceWithLen : f.a->wFindWhatLen) - 1u;
        // Converted before the cut, because the A length counts bytes and one character may take
        // more than one.
        std::string bytes = kernel::utf16_to_ansi(text);
        std::size_t n = std::min(bytes.size(), room);
        std::memcpy(out, bytes.data(), n);
        out[n] = 0;
        return;
    }
    char16_t* out =
        reinterpret_cast<char16_t*>(replace_field ? f.w->lpstrReplaceWith : f.w->lpstrFindWhat);
    std::size_t room = (replace_field ? f.w->wReplaceWithLen : f.w->wFindWhatLen) - 1u;
    std::size_t n = std::min(text.size(), room);
    // Here `room` and `n` count UTF-16 units, so the copy is scaled to bytes.
    std::memcpy(out, text.data(), n * sizeof(char16_t));
    out[n] = 0;
}

// Hiding also disables, since a hidden control that is still enabled would go on answering its
// mnemonic key. A control the template does not have is passed over, so init can make the same
// calls for Find and Replace.
void show_item(HWND dlg, int id, bool hide, bool disable) {
    HWND h = GetDlgItem(dlg, id);
    if (!h)
        return;
    if (hide)
        ShowWindow(h, SW_HIDE);
    if (disable || hide)
        EnableWindow(h, FALSE);
}

// Find Next, Replace and Replace All need something to look for, so they follow the length of
// edt1. Each is looked up first because the Find template has no psh1 or psh2.
void enable_actions(HWND dlg) {
    const bool any = GetWindowTextLengthW(GetDlgItem(dlg, edt1)) > 0;
    for (int id : {IDOK, psh1, psh2})
        if (HWND h = GetDlgItem(dlg, id))
            EnableWindow(h, any);
}

void init(HWND dlg, Finder& f) {
    const DWORD fl = f.flags();
    SetDlgItemTextW(dlg, edt1, reinterpret_cast<LPCWSTR>(buffer_text(f, false).c_str()));
    // The limit holds back typing but not text set by the program, and it counts characters, so
    // store_text still has to cut the A form by bytes.
    SendDlgItemMessageW(dlg, edt1, EM_LIMITTEXT, (f.a ? f.a->wFindWhatLen : f.w->wFindWhatLen) - 1u,
                        0);
    if (f.replace) {
        SetDlgItemTextW(dlg, edt2, reinterpret_cast<LPCWSTR>(buffer_text(f, true).c_str()));
        SendDlgItemMessageW(dlg, edt2, EM_LIMITTEXT,
                            (f.a ? f.a->wReplaceWithLen : f.w->wReplaceWithLen) - 1u, 0);
    }
    CheckDlgButton(dlg, chx1, (fl & FR_WHOLEWORD) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dlg, chx2, (fl & FR_MATCHCASE) ? BST_CHECKED : BST_UNCHECKED);
    // Without FR_DOWN the dialog opens on Up. The Replace template has no direction buttons, hence
    // the test.
    if (GetDlgItem(dlg, rad1))
        CheckRadioButton(dlg, rad1, rad2, (fl & FR_DOWN) ? rad2 : rad1);
    show_item(dlg, chx1, fl & FR_HIDEWHOLEWORD, fl & FR_NOWHOLEWORD);
    show_item(dlg, chx2, fl & FR_HIDEMATCHCASE, fl & FR_NOMATCHCASE);
    for (int id : {grp1, rad1, rad2})
        show_item(dlg, id, fl & FR_HIDEUPDOWN, fl & FR_NOUPDOWN);
    // The sense is turned round here: Help is hidden unless the caller asks for it.
    show_item(dlg, pshHelp, !(fl & FR_SHOWHELP), false);
    enable_actions(dlg);
    // The old text is selected whole, so that the first key typed replaces it.
    SendDlgItemMessageW(dlg, edt1, EM_SETSEL, 0, -1);
}

// Tells the owner what was asked, with the record brought up to date.
// Answers whether the dialog still lives: the owner may close it.
bool report(HWND dlg, Finder& f, DWORD action) {
    DWORD& fl = f.flags();
    // Clears the last action and the old answers, so that one action bit stands in each message; a
    // leftover FR_REPLACE would otherwise be seen beside FR_FINDNEXT. Flags outside the mask, such
    // as FR_HIDEUPDOWN, keep the caller's setting.
    fl &= ~DWORD(FR_FINDNEXT | FR_REPLACE | FR_REPLACEALL | FR_DIALOGTERM | FR_DOWN | FR_MATCHCASE |
                 FR_WHOLEWORD);
    fl |= action;
    // On closing, the text buffers are left as they were, and the direction, case and whole word
    // flags stay cleared.
    if (action != FR_DIALOGTERM) {
        store_text(f, false, item_text(dlg, edt1));
        if (f.replace)
            store_text(f, true, item_text(dlg, edt2));
        if (IsDlgButtonChecked(dlg, chx1) == BST_CHECKED)
            fl |= FR_WHOLEWORD;
        if (IsDlgButtonChecked(dlg, chx2) == BST_CHECKED)
            fl |= FR_MATCHCASE;
        // Without the direction buttons the search goes down.
        if (!GetDlgItem(dlg, rad1) || IsDlgButtonChecked(dlg, rad2) == BST_CHECKED ||
            (fl & FR_HIDEUPDOWN))
            fl |= FR_DOWN;
    }
    // Sent, not posted, so the owner has dealt with the request when this returns. It may have
    // destroyed the dialog, and the Finder with it, so from here on `f` and `fl` must not be
    // touched; the window handle alone is tested.
    SendMessageW(f.owner(), f.find_msg, 0, f.record());
    return IsWindow(dlg);
}

// Each case that calls report leaves `f` alone afterwards, because the owner may have closed the
// dialog meanwhile.
void command(HWND dlg, Finder& f, WORD id, WORD code) {
    switch (id) {
    case edt1:
        if (code == EN_CHANGE)
            enable_actions(dlg);
        return;
    case IDOK:
        report(dlg, f, FR_FINDNEXT);
        return;
    case psh1:
        // A caller's own template may put a button with this id in a Find dialog, where a replace
        // request would have no replacement text.
        if (f.replace)
            report(dlg, f, FR_REPLACE);
        return;
    case psh2:
        if (f.replace)
            report(dlg, f, FR_REPLACEALL);
        return;
    case IDCANCEL:
        // The owner hears of the end while the window still exists. If it destroyed the dialog in
        // answer, there is nothing left to destroy.
        if (report(dlg, f, FR_DIALOGTERM))
            DestroyWindow(dlg);
        return;
    default:
        return;
    }
}

INT_PTR CALLBACK find_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    return hooked_proc<Finder>(
        dlg, msg, wp, lp, Mode::modeless,
        [](HWND d, Finder& f) {
            init(d, f);
            return INT_PTR(TRUE);
        },
        [](HWND d, Finder& f, UINT m, WPARAM w, LPARAM) -> INT_PTR {
            if (m == WM_COMMAND)
                command(d, f, LOWORD(w), HIWORD(w));
            else if (m == WM_CLOSE)
                command(d, f, IDCANCEL, BN_CLICKED);
            else
                return FALSE;
            return TRUE;
        });
}

constexpr DWORD kTab = WS_VISIBLE | WS_TABSTOP;
// ES_AUTOHSCROLL lets the text run past the visible width of the field; without it typing would
// stop at the edge.
constexpr DWORD kField = kTab | WS_GROUP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kButton = kTab | BS_PUSHBUTTON;

// The two check boxes, at `x`, `y` and 16 units below.
void add_matches(TemplateWriter& t, short x, short y, short whole_cx, short case_cx) {
    t.control(ItemClass::Button, kTab | WS_GROUP | BS_AUTOCHECKBOX, x, y, whole_cx, 12, chx1,
              u"Match &whole word only");
    t.control(ItemClass::Button, kTab | BS_AUTOCHECKBOX, x, short(y + 16), case_cx, 12, chx2,
              u"Match &case");
}

// Sizes are in dialog units. The order of the controls is the tab order, and the label stands
// right before edt1 so that its mnemonic moves the focus there.
TemplateWriter find_template() {
    TemplateWriter t(user::dialog::kSystemDialogStyle, 0, 236, 62, u"Find");
    t.control(ItemClass::Static, WS_VISIBLE | SS_LEFT, 4, 8, 42, 8, stc1, u"Fi&nd what:");
    t.control(ItemClass::Edit, kField, 47, 7, 128, 12, edt1);
    add_matches(t, 4, 26, 100, 64);
    t.control(ItemClass::Button, WS_VISIBLE | WS_GROUP | BS_GROUPBOX, 107, 26, 68, 28, grp1,
              u"Direction");
    // Up opens a group and Down joins it, so the arrow keys move between the two; the WS_GROUP on
    // Find Next ends it.
    t.control(ItemClass::Button, kTab | WS_GROUP | BS_AUTORADIOBUTTON, 111, 38, 25, 12, rad1,
              u"&Up");
    t.control(ItemClass::Button, WS_VISIBLE | BS_AUTORADIOBUTTON, 138, 38, 35, 12, rad2, u"&Down");
    t.control(ItemClass::Button, kTab | WS_GROUP | BS_DEFPUSHBUTTON, 182, 5, 50, 14, IDOK,
              u"&Find Next");
    t.control(ItemClass::Button, kButton, 182, 23, 50, 14, IDCANCEL, u"Cancel");
    t.control(ItemClass::Button, kButton, 182, 45, 50, 14, pshHelp, u"&Help");
    return t;
}

// There is no direction group here, so init skips the radio buttons and report always sets FR_DOWN
// for this template.
TemplateWriter replace_template() {
    TemplateWriter t(user::dialog::kSystemDialogStyle, 0, 230, 94, u"Replace");
    t.control(ItemClass::Static, WS_VISIBLE | SS_LEFT, 4, 9, 48, 8, stc1, u"Fi&nd what:");
    t.control(ItemClass::Edit, kField, 54, 7, 114, 12, edt1);
    t.control(ItemClass::Static, WS_VISIBLE | WS_GROUP | SS_LEFT, 4, 26, 48, 8, stc2,
              u"Re&place with:");
    t.control(ItemClass::Edit, kField, 54, 24, 114, 12, edt2);
    add_matches(t, 5, 46, 104, 59);
    t.control(ItemClass::Button, kTab | WS_GROUP | BS_DEFPUSHBUTTON, 174, 4, 50, 14, IDOK,
              u"&Find Next");
    t.control(ItemClass::Button, kButton, 174, 21, 50, 14, psh1, u"&Replace");
    t.control(ItemClass::Button, kButton, 174, 38, 50, 14, psh2, u"Replace &All");
    t.control(ItemClass::Button, kButton, 174, 55, 50, 14, IDCANCEL, u"Cancel");
    t.control(ItemClass::Button, kButton, 174, 75, 50, 14, pshHelp, u"&Help");
    return t;
}

// Checks the record, then makes the dialog from the system's template or
// the caller's; nullptr with the extended error set when it cannot.
template <typename Record>
HWND open_finder(Record* fr, bool replace) {
    constexpr bool ansi = std::is_same_v<Record, FINDREPLACEA>;
    if (DWORD e = record_error(fr, {FR_ENABLEHOOK, FR_ENABLETEMPLATE, FR_ENABLETEMPLATEHANDLE})) {
        set_extended_error(e);
        return nullptr;
    }
    // The dialog talks to its owner, so it must have one.
    if (!fr->hwndOwner) {
        set_extended_error(CDERR_DIALOGFAILURE);
        return nullptr;
    }
    // init and store_text take one from these lengths, so zero must be stopped here. The
    // replacement buffer is checked for Replace alone, as Find does not read it.
    if (!fr->lpstrFindWhat || !fr->wFindWhatLen ||
        (replace && (!fr->lpstrReplaceWith || !fr->wReplaceWithLen))) {
        set_extended_error(FRERR_BUFFERLENGTHZERO);
        return nullptr;
    }
    // Registering the same string gives the same number throughout the session, which is how the
    // owner recognises the message.
    const UINT find_msg = RegisterWindowMessageW(reinterpret_cast<LPCWSTR>(FINDMSGSTRINGW));
    const UINT help_msg = RegisterWindowMessageW(reinterpret_cast<LPCWSTR>(HELPMSGSTRINGW));
    if (!find_msg || !help_msg) {
        set_extended_error(CDERR_REGISTERMSGFAIL);
        return nullptr;
    }
    auto f = std::make_unique<Finder>();
    if constexpr (ansi)
        f->a = fr;
    else
        f->w = fr;
    f->replace = replace;
    f->find_msg = find_msg;

    bool attached = false;
    f->attached = &attached;
    const LPARAM param = reinterpret_cast<LPARAM>(f.get());
    HWND dlg = nullptr;
    // When both template flags are set, the handle wins. In this case hInstance carries the
    // template itself and not a module.
    if (fr->Flags & FR_ENABLETEMPLATEHANDLE) {
        dlg = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(fr->hInstance),
                                         fr->hwndOwner, find_proc, param);
    } else if (fr->Flags & FR_ENABLETEMPLATE) {
        if constexpr (ansi)
            dlg = CreateDialogParamA(fr->hInstance, fr->lpTemplateName, fr->hwndOwner, find_proc,
                                     param);
        else
            dlg = CreateDialogParamW(fr->hInstance, fr->lpTemplateName, fr->hwndOwner, find_proc,
                                     param);
    } else {
        dlg = (replace ? replace_template() : find_template())
                  .create_modeless(fr->hwndOwner, find_proc, param);
    }
    // Tested on `attached` and not on `dlg`: creation can fail after the dialog has taken the
    // Finder, and it would then be freed twice.
    if (attached)
        f.release(); // the dialog owns it now, and lets it go at WM_NCDESTROY
    if (!dlg) {
        set_extended_error(CDERR_DIALOGFAILURE);
        return nullptr;
    }
    // A caller's template may lack WS_VISIBLE, and a modeless dialog is not shown by its creation
    // without it.
    ShowWindow(dlg, SW_SHOWNORMAL);
    set_extended_error(0);
    return dlg;
}

} // namespace
} // namespace kestrel::comdlg

using namespace kestrel;

// The four entry points differ in the record type, which picks the A or W branch of open_finder,
// and in the flag that asks for Replace. On a failed thread check they return null before looking
// at the record.
HWND WINAPI FindTextW(LPFINDREPLACEW fr) {
    if (!kernel::gui_thread_check("FindTextW"))
        return nullptr;
    return comdlg::open_finder(fr, false);
}

HWND WINAPI FindTextA(LPFINDREPLACEA fr) {
    if (!kernel::gui_thread_check("FindTextA"))
        return nullptr;
    return comdlg::open_finder(fr, false);
}

HWND WINAPI ReplaceTextW(LPFINDREPLACEW fr) {
    if (!kernel::gui_thread_check("ReplaceTextW"))
        return nullptr;
    return comdlg::open_finder(fr, true);
}

HWND WINAPI ReplaceTextA(LPFINDREPLACEA fr) {
    if (!kernel::gui_thread_check("ReplaceTextA"))
        return nullptr;
    return comdlg::open_finder(fr, true);
}
