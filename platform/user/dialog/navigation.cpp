// Moving through a dialog with the keyboard: the tab and group orders and
// IsDialogMessage.
#include "platform/user/dialog/dialog.h"

#include "platform/kernel/thread.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kestrel::user::dialog {
namespace {

bool shown_and_enabled(HWND h) {
    DWORD s = style_of(h);
    return (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

// The dialog's controls in Z order, with the controls of WS_EX_CONTROLPARENT
// children taking those children's places.
void collect(HWND parent, std::vector<HWND>& out) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if ((exstyle_of(c) & WS_EX_CONTROLPARENT) && GetWindow(c, GW_CHILD)) {
            if (shown_and_enabled(c))
                collect(c, out);
            continue;
        }
        out.push_back(c);
    }
}

std::vector<HWND> controls(HWND dlg) {
    std::vector<HWND> out;
    collect(dlg, out);
    return out;
}

// The position of `ctl` in the order, or of the ancestor of it that is in
// the order (a control inside a child that is not a control parent).
std::ptrdiff_t position(const std::vector<HWND>& order, HWND ctl) {
    for (HWND h = ctl; h; h = GetParent(h)) {
        auto it = std::find(order.begin(), order.end(), h);
        if (it != order.end())
            return it - order.begin();
    }
    return -1;
}

// The group a control belongs to: from the WS_GROUP control at or before it
// up to the next WS_GROUP control.
std::pair<std::size_t, std::size_t> group_of(const std::vector<HWND>& order, std::size_t at) {
    std::size_t first = at;
    while (first > 0 && !(style_of(order[first]) & WS_GROUP))
        --first;
    std::size_t end = at + 1;
    while (end < order.size() && !(style_of(order[end]) & WS_GROUP))
        ++end;
    return {first, end};
}

HWND step(const std::vector<HWND>& order, std::size_t first, std::size_t end, std::size_t from,
          bool previous, bool tab_stops) {
    std::size_t n = end - first;
    for (std::size_t i = 1; i <= n; ++i) {
        std::size_t k =
            previous ? first + (from - first + n - i) % n : first + (from - first + i) % n;
        HWND h = order[k];
        if (!shown_and_enabled(h))
            continue;
        if (tab_stops && !(style_of(h) & WS_TABSTOP))
            continue;
        return h;
    }
    return nullptr;
}

char16_t fold(char16_t c) {
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<char16_t>(c - 32);
    return c;
}

// The letter a control's text marks with "&", or 0.
char16_t mnemonic_of(HWND h) {
    int len = GetWindowTextLengthW(h);
    if (len <= 0)
        return 0;
    std::u16string text(static_cast<std::size_t>(len) + 1, u'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(h, text.data(), len + 1)));
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return fold(text[i + 1]);
    }
    return 0;
}

bool can_have_mnemonic(HWND h, UINT code) {
    if (code & (DLGC_WANTCHARS | DLGC_HASSETSEL))
        return false; // its text is what the user typed
    if ((code & DLGC_STATIC) && (style_of(h) & SS_NOPREFIX))
        return false;
    return true;
}

// The control after a static label that is not itself a static.
HWND after_label(const std::vector<HWND>& order, std::size_t at) {
    for (std::size_t i = 1; i < order.size(); ++i) {
        HWND h = order[(at + i) % order.size()];
        if (shown_and_enabled(h) && !(dlg_code(h) & DLGC_STATIC))
            return h;
    }
    return nullptr;
}

// Alt+letter, or a plain letter where the focus takes no characters: the
// control whose text marks that letter, searched from the focus on so that
// controls sharing a letter take turns.
bool mnemonic(HWND dlg, char16_t ch) {
    char16_t want = fold(ch);
    if (!want)
        return false;
    std::vector<HWND> order = controls(dlg);
    if (order.empty())
        return false;
    std::ptrdiff_t from = position(order, GetFocus());
    std::size_t start = from < 0 ? order.size() - 1 : static_cast<std::size_t>(from);
    for (std::size_t i = 1; i <= order.size(); ++i) {
        std::size_t k = (start + i) % order.size();
        HWND h = order[k];
        if (!shown_and_enabled(h))
            continue;
        UINT code = dlg_code(h);
        if (!can_have_mnemonic(h, code) || mnemonic_of(h) != want)
            continue;
        if (code & DLGC_STATIC) {
            h = after_label(order, k);
            if (!h)
                return true;
            code = dlg_code(h);
        }
        if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            SendMessageW(h, BM_CLICK, 0, 0);
        } else if (code & DLGC_RADIOBUTTON) {
            // The focus checks a radio button by itself; one that stays
            // clear (it had the focus, or refuses focus clicks) is clicked.
            SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(h), TRUE);
            if (IsWindow(h) && SendMessageW(h, BM_GETCHECK, 0, 0) == BST_UNCHECKED)
                SendMessageW(h, BM_CLICK, 0, 0);
        } else if (code & DLGC_BUTTON) {
            SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(h), TRUE);
            SendMessageW(h, BM_CLICK, 0, 0);
        } else {
            SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(h), TRUE);
        }
        return true;
    }
    return false;
}

bool same_radio_group(HWND dlg, HWND a, HWND b) {
    if (!(dlg_code(a) & DLGC_RADIOBUTTON) || !(dlg_code(b) & DLGC_RADIOBUTTON))
        return false;
    std::vector<HWND> order = controls(dlg);
    std::ptrdiff_t pa = position(order, a), pb = position(order, b);
    if (pa < 0 || pb < 0)
        return false;
    return group_of(order, static_cast<std::size_t>(pa)) ==
           group_of(order, static_cast<std::size_t>(pb));
}

void command(HWND dlg, int id) {
    HWND item = GetDlgItem(dlg, id);
    if (item && !IsWindowEnabled(item)) {
        MessageBeep(0);
        return;
    }
    SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(item));
}

void enter_key(HWND dlg, HWND focus, UINT code) {
    // A focused push button is the one Enter presses.
    if (focus && focus != dlg && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        command(dlg, GetDlgCtrlID(focus));
        return;
    }
    LRESULT def = SendMessageW(dlg, DM_GETDEFID, 0, 0);
    command(dlg, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK);
}

// A key press the dialog manager takes for itself; false to pass it on.
bool key_down(HWND dlg, const MSG& msg, HWND focus, UINT code) {
    switch (msg.wParam) {
    case VK_TAB: {
        if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))
            return false;
        bool back = GetKeyState(VK_SHIFT) < 0;
        HWND from = focus == dlg ? nullptr : focus;
        HWND next = GetNextDlgTabItem(dlg, from, back);
        // The other radio buttons of the group tabbed from are passed over.
        for (int i = 0;
             next && from && i < 256 && next != from && same_radio_group(dlg, from, next); ++i)
            next = GetNextDlgTabItem(dlg, next, back);
        if (next)
            SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(checked_radio(dlg, next)),
                         TRUE);
        return true;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS))
            return false;
        bool back = msg.wParam == VK_LEFT || msg.wParam == VK_UP;
        HWND next = GetNextDlgGroupItem(dlg, focus == dlg ? nullptr : focus, back);
        if (!next || next == focus)
            return true;
        // A radio button checks itself as the focus arrives.
        SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
        return true;
    }
    case VK_RETURN:
        if (code & DLGC_WANTALLKEYS)
            return false;
        enter_key(dlg, focus, code);
        return true;
    case VK_ESCAPE:
        if (code & DLGC_WANTALLKEYS)
            return false;
        command(dlg, IDCANCEL);
        return true;
    default:
        return false;
    }
}

void pass_on(const MSG& msg) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

} // namespace

HWND checked_radio(HWND dlg, HWND target) {
    if (!(dlg_code(target) & DLGC_RADIOBUTTON))
        return target;
    std::vector<HWND> order = controls(dlg);
    std::ptrdiff_t at = position(order, target);
    if (at < 0)
        return target;
    auto [first, end] = group_of(order, static_cast<std::size_t>(at));
    for (std::size_t i = first; i < end; ++i)
        if (shown_and_enabled(order[i]) && (dlg_code(order[i]) & DLGC_RADIOBUTTON) &&
            SendMessageW(order[i], BM_GETCHECK, 0, 0) == BST_CHECKED)
            return order[i];
    return target;
}

} // namespace kestrel::user::dialog

using namespace kestrel;
using namespace kestrel::user::dialog;

HWND WINAPI GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous) {
    if (!kernel::gui_thread_check("GetNextDlgTabItem"))
        return nullptr;
    if (!IsWindow(dlg) || (ctl && !IsWindow(ctl))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    std::vector<HWND> order = controls(dlg);
    if (order.empty())
        return nullptr;
    std::ptrdiff_t at = ctl ? position(order, ctl) : -1;
    std::size_t from = at >= 0 ? static_cast<std::size_t>(at) : previous ? 0 : order.size() - 1;
    // Starting before the first (or after the last) control lets the walk
    // consider every control once.
    HWND next = step(order, 0, order.size(), from, previous, true);
    if (!next && at >= 0)
        return ctl;
    return next;
}

HWND WINAPI GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous) {
    if (!kernel::gui_thread_check("GetNextDlgGroupItem"))
        return nullptr;
    if (!IsWindow(dlg) || (ctl && !IsWindow(ctl))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    std::vector<HWND> order = controls(dlg);
    if (order.empty())
        return nullptr;
    std::ptrdiff_t at = ctl ? position(order, ctl) : 0;
    if (at < 0)
        at = 0;
    auto [first, end] = group_of(order, static_cast<std::size_t>(at));
    HWND next = step(order, first, end, static_cast<std::size_t>(at), previous, false);
    return next ? next : ctl;
}

BOOL WINAPI IsDialogMessageW(HWND dlg, LPMSG msg) {
    if (!kernel::gui_thread_check("IsDialogMessageW"))
        return FALSE;
    if (!msg || !IsWindow(dlg) || !msg->hwnd)
        return FALSE;
    if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd))
        return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
    case WM_SYSCHAR:
        break;
    default:
        pass_on(*msg);
        return TRUE;
    }
    HWND focus = msg->hwnd;
    UINT code = dlg_code(focus, msg->wParam, msg);
    if (code & DLGC_WANTMESSAGE) {
        pass_on(*msg);
        return TRUE;
    }
    switch (msg->message) {
    case WM_KEYDOWN:
        if (!key_down(dlg, *msg, focus, code))
            pass_on(*msg);
        return TRUE;
    case WM_CHAR:
        if ((code & DLGC_WANTCHARS) || !mnemonic(dlg, static_cast<char16_t>(msg->wParam)))
            pass_on(*msg);
        return TRUE;
    case WM_SYSCHAR:
        if (!mnemonic(dlg, static_cast<char16_t>(msg->wParam)))
            pass_on(*msg);
        return TRUE;
    default:
        pass_on(*msg);
        return TRUE;
    }
}

BOOL WINAPI IsDialogMessageA(HWND dlg, LPMSG msg) {
    if (!msg)
        return IsDialogMessageW(dlg, msg);
    // An "A" loop hands characters in the ANSI code page; mnemonics and the
    // controls that get them dispatched work in UTF-16.
    MSG wide = *msg;
    switch (wide.message) {
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR: {
        // Above 0xFF it is UTF-16 already: the code page had no byte for it.
        if (wide.wParam > 0xff)
            break;
        CHAR c = static_cast<CHAR>(wide.wParam & 0xff);
        WCHAR w = 0;
        if (MultiByteToWideChar(CP_ACP, 0, &c, 1, &w, 1) == 1)
            wide.wParam = w;
        break;
    }
    default:
        break;
    }
    return IsDialogMessageW(dlg, &wide);
}
