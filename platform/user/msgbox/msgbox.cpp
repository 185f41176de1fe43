// MessageBox, MessageBoxEx and MessageBoxIndirect: a dialog of the dialog
// manager sized to its text, with the button set, icon and modality the
// style asks for.
#include "platform/user/msgbox/msgbox.h"

#include "platform/kernel/codepage.h"
#include "platform/kernel/thread.h"
#include "platform/user/dialog/template_writer.h"

#include <win32/wingdi.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::user::msgbox {
namespace {

using dialog::ItemClass;
using dialog::TemplateWriter;

// These ids also tell the text and icon apart from the buttons: WM_INITDIALOG takes over the
// procedure of every other child.
constexpr WORD kTextId = 0xFFFF;
constexpr WORD kIconId = 20;
// Pixels: the margins round the content, the icon's room and the buttons.
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kIconGap = 12;
// kButtonGap is the vertical distance from the content to the buttons, kButtonSpace the horizontal
// one between neighbours. kButtonWidth is a minimum, and a longer label widens its button.
constexpr int kButtonGap = 14;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonSpace = 6;

// The label isn't owned; string literals are used throughout, so copies of the struct can be kept
// freely.
struct ButtonSpec {
    WORD id;
    const char16_t* label;
};

// The buttons of each MB_ type, left to right.
std::vector<ButtonSpec> buttons_of(UINT type) {
    // An unknown type yields an empty list, which show() rejects as an invalid style; the rest of
    // the code can therefore count on at least one button.
    switch (type & MB_TYPEMASK) {
    case MB_OK:
        return {{IDOK, u"OK"}};
    case MB_OKCANCEL:
        return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO:
        return {{IDYES, u"&Yes"}, {IDNO, u"&No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}};
    case MB_CANCELTRYCONTINUE:
        return {{IDCANCEL, u"Cancel"}, {IDTRYAGAIN, u"&Try Again"}, {IDCONTINUE, u"&Continue"}};
    default:
        return {};
    }
}

// Null for no icon and for MB_USERICON. WM_INITDIALOG also uses the result to decide whether the
// box beeps.
LPCWSTR system_icon_of(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return reinterpret_cast<LPCWSTR>(IDI_HAND);
    case MB_ICONQUESTION:
        return reinterpret_cast<LPCWSTR>(IDI_QUESTION);
    case MB_ICONEXCLAMATION:
        return reinterpret_cast<LPCWSTR>(IDI_EXCLAMATION);
    case MB_ICONASTERISK:
        return reinterpret_cast<LPCWSTR>(IDI_ASTERISK);
    default:
        return nullptr;
    }
}

// Drops each ampersand and keeps the character after it, so "&Yes" becomes "Yes" and "&&" a single
// "&". An ampersand at the very end stops the loop before it can step past the terminator.
std::u16string without_mnemonics(const char16_t* label) {
    std::u16string out;
    for (const char16_t* p = label; *p; ++p) {
        if (*p == u'&' && *++p == 0)
            break;
        out += *p;
    }
    return out;
}

// One box while it runs: what it shows and who hears its Help button.
struct Box {
    // The box lives on the stack of show(), and the dialog keeps only a pointer to it in
    // DWLP_USER, which holds because show() doesn't return until the modal loop is over.
    std::u16string text;
    std::u16string caption;
    UINT style = 0;
    HWND owner = nullptr;
    HICON icon = nullptr;
    DWORD_PTR help_id = 0;
    MSGBOXCALLBACK help_callback = nullptr;
    std::vector<ButtonSpec> buttons;
    WNDPROC button_proc = nullptr; // the buttons' own procedure, under ours
};

bool has_button(const Box& box, WORD id) {
    return std::any_of(box.buttons.begin(), box.buttons.end(),
                       [id](const ButtonSpec& b) { return b.id == id; });
}

// A lone OK button stands for Cancel too.
bool ok_only(const Box& box) {
    return (box.style & MB_TYPEMASK) == MB_OK;
}

// Null until WM_INITDIALOG has stored the pointer, so callers handling other messages test it
// first.
Box* box_of(HWND dlg) {
    return reinterpret_cast<Box*>(GetWindowLongPtrW(dlg, DWLP_USER));
}

// The box as Ctrl+C copies it: caption, text and button labels between
// rules of dashes.
std::u16string copied_text(const Box& box) {
    // With Yes and No the button line reads "Yes   No   ": three spaces follow each label, the
    // last one included.
    const std::u16string rule = u"---------------------------\r\n";
    std::u16string out = rule + box.caption + u"\r\n" + rule + box.text + u"\r\n" + rule;
    for (const ButtonSpec& b : box.buttons)
        out += without_mnemonics(b.label) + u"   ";
    return out + u"\r\n" + rule;
}

void copy_to_clipboard(HWND dlg, const Box& box) {
    std::u16string t = copied_text(box);
    if (!OpenClipboard(dlg))
        return;
    EmptyClipboard();
    // One extra unit for the terminating zero, which CF_UNICODETEXT requires.
    std::size_t bytes = (t.size() + 1) * sizeof(char16_t);
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::memcpy(GlobalLock(block), t.c_str(), bytes);
        GlobalUnlock(block);
        // Once SetClipboardData succeeds the system owns the block, and freeing it would pull the
        // data from under the clipboard. Only a refused block is still ours to free.
        if (!SetClipboardData(CF_UNICODETEXT, block))
            GlobalFree(block);
    }
    CloseClipboard();
}

bool is_copy_key(UINT msg, WPARAM wp) {
    // GetKeyState sets the top bit while a key is down, which makes the SHORT negative; zero or
    // more means Ctrl is up.
    if (msg != WM_KEYDOWN || GetKeyState(VK_CONTROL) >= 0)
        return false;
    // Ctrl+Insert copies as well. WM_KEYDOWN carries virtual key codes, so 'C' matches with or
    // without Shift.
    return wp == 'C' || wp == VK_INSERT;
}

// The buttons pass Ctrl+C to the box; the rest is theirs.
LRESULT CALLBACK button_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Key messages go to the focused button and not to the dialog, which is why the buttons need
    // this procedure at all. The box is found through the parent.
    HWND dlg = GetParent(h);
    Box* box = box_of(dlg);
    if (!box)
        return DefWindowProcW(h, msg, wp, lp);
    if (is_copy_key(msg, wp)) {
        copy_to_clipboard(dlg, *box);
        return 0;
    }
    // One saved procedure serves every button, since they are all of the same class.
    return CallWindowProcW(box->button_proc, h, msg, wp, lp);
}

// The callback takes precedence: when one is given, the owner gets no WM_HELP. Without a callback
// and without a live owner, pressing Help does nothing.
void send_help(HWND dlg, const Box& box) {
    HELPINFO info{};
    info.cbSize = sizeof info;
    info.iContextType = HELPINFO_WINDOW;
    info.iCtrlId = 0;
    info.hItemHandle = dlg;
    info.dwContextId = box.help_id;
    GetCursorPos(&info.MousePos);
    if (box.help_callback) {
        box.help_callback(&info);
        return;
    }
    if (box.owner && IsWindow(box.owner))
        SendMessageW(box.owner, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
}

// Sizes the box to its text and puts everything in its place, in pixels.
void lay_out(HWND dlg, const Box& box) {
    // Measures the text, caption and buttons first, derives the client size from them, then places
    // the controls and finally sizes and centres the dialog itself.
    HWND text = GetDlgItem(dlg, kTextId);
    // Text is measured in the font the dialog reports, so that the computed sizes match what the
    // controls draw.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(dlg, WM_GETFONT, 0, 0));
    HDC dc = GetDC(dlg);
    HGDIOBJ old = SelectObject(dc, font);
    const int screen_w = GetSystemMetrics(SM_CXSCREEN);
    const int text_left = kMargin + (box.icon ? kIconSize + kIconGap : 0);
    // The text may take five eighths of the screen less the margins. On a 1920 pixel screen with
    // an icon, text_left is 12 + 32 + 12 = 56 and the limit 1200 - 56 - 12 = 1132; the 40 keeps
    // the width positive on a tiny screen.
    RECT tr{0, 0, std::max(screen_w * 5 / 8 - text_left - kMargin, 40), 0};
    // DT_CALCRECT draws nothing and shrinks or grows the rectangle to the wrapped text.
    // DT_NOPREFIX matches SS_NOPREFIX on the control, so ampersands are measured as they are
    // shown.
    DrawTextW(dc, reinterpret_cast<LPCWSTR>(box.text.c_str()), -1, &tr,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    SIZE caption{};
    GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(box.caption.c_str()),
                          static_cast<int>(box.caption.size()), &caption);
    std::vector<int> widths;
    for (const ButtonSpec& b : box.buttons) {
        RECT br{};
        DrawTextW(dc, reinterpret_cast<LPCWSTR>(b.label), -1, &br, DT_CALCRECT | DT_SINGLELINE);
        // The 16 is room round the label, added before the minimum is applied: a label 40 wide
        // gives a button of 75, one 70 wide a button of 86.
        widths.push_back(std::max(kButtonWidth, int(br.right) + 16));
    }
    // The old font goes back before the DC is released.
    SelectObject(dc, old);
    ReleaseDC(dlg, dc);

    // Width of the whole button row, with spaces only between buttons: two of 75 make 150 + 6 =
    // 156.
    int row = 0;
    for (int w : widths)
        row += w;
    row += kButtonSpace * (static_cast<int>(widths.size()) - 1);
    const int text_w = tr.right, text_h = std::max<int>(tr.bottom, 8);
    const int content_h = std::max(text_h, box.icon ? kIconSize : 0);
    // The widest of three needs decides: the text beside the icon, the button row, or the caption
    // with 40 pixels to spare.
    const int client_w = std::max(
        {text_left + text_w + kMargin, row + 2 * kMargin, int(caption.cx) + 2 * kMargin + 40});
    const int client_h = kMargin + content_h + kButtonGap + kButtonHeight + kMargin;

    // Text and icon are each centred in the content height: text 16 high beside the icon starts at
    // 12 + 8 = 20, while for text taller than the icon it is the icon that moves down.
    const int text_top = kMargin + (content_h - text_h) / 2;
    MoveWindow(text, text_left, text_top, text_w, text_h, FALSE);
    if (HWND icon = GetDlgItem(dlg, kIconId))
        MoveWindow(icon, kMargin, kMargin + (content_h - kIconSize) / 2, kIconSize, kIconSize,
                   FALSE);
    // The row is centred: in a client 200 wide, a row of 156 starts at 22 and its second button at
    // 22 + 75 + 6 = 103.
    int x = (client_w - row) / 2;
    const int y = client_h - kMargin - kButtonHeight;
    for (std::size_t i = 0; i < box.buttons.size(); ++i) {
        MoveWindow(GetDlgItem(dlg, box.buttons[i].id), x, y, widths[i], kButtonHeight, FALSE);
        x += widths[i] + kButtonSpace;
    }

    // The sizes so far are of the client area; this adds the frame and caption the dialog's styles
    // call for.
    RECT wr{0, 0, client_w, client_h};
    AdjustWindowRectEx(&wr, static_cast<DWORD>(GetWindowLongPtrW(dlg, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(dlg, GWL_EXSTYLE)));
    SetWindowPos(dlg, nullptr, 0, 0, wr.right - wr.left, wr.bottom - wr.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    dialog::centre_dialog(dlg, box.owner);
}

// Ends the box with the answer of a command, or keeps it open: the Help
// button only calls for help, and Esc (IDCANCEL) answers only where Cancel
// is offered, or OK alone stands for it.
void command(HWND dlg, Box& box, WORD id) {
    // This has to come before the has_button test below, since Help is in the list too and would
    // otherwise close the box.
    if (id == IDHELP && (box.style & MB_HELP)) {
        send_help(dlg, box);
        return;
    }
    if (id == IDCANCEL && !has_button(box, IDCANCEL)) {
        if (ok_only(box))
            EndDialog(dlg, IDOK);
        return;
    }
    // Ids that belong to no button of this box are ignored, so a stray command can't end it with
    // an answer that was never offered.
    if (has_button(box, id))
        EndDialog(dlg, id);
}

INT_PTR CALLBACK box_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG: {
        Box& box = *reinterpret_cast<Box*>(lp);
        // Stored before the buttons are taken over, because button_proc looks the box up here on
        // every message.
        SetWindowLongPtrW(dlg, DWLP_USER, lp);
        SetWindowTextW(GetDlgItem(dlg, kTextId), reinterpret_cast<LPCWSTR>(box.text.c_str()));
        if (box.icon)
            SendDlgItemMessageW(dlg, kIconId, STM_SETICON, reinterpret_cast<WPARAM>(box.icon), 0);
        // Every child except the text and icon is a button. Its own procedure is saved in the box
        // for button_proc to call.
        for (HWND h = GetWindow(dlg, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
            if (GetDlgCtrlID(h) != kTextId && GetDlgCtrlID(h) != kIconId)
                box.button_proc = reinterpret_cast<WNDPROC>(
                    SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(button_proc)));
        // Boxes such as Yes/No have no answer for closing, so the close item is grayed, matching
        // command(), which ignores IDCANCEL there. The state sits in the window's own copy of the
        // system menu, where system_close_disabled finds it.
        if (!has_button(box, IDCANCEL) && !ok_only(box))
            EnableMenuItem(GetSystemMenu(dlg, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        lay_out(dlg, box);
        if (box.style & MB_SETFOREGROUND)
            SetForegroundWindow(dlg);
        // The icon bits double as the MessageBeep sound. Boxes with no icon or with the caller's
        // own stay silent.
        if (UINT sound = box.style & MB_ICONMASK; system_icon_of(box.style))
            MessageBeep(sound);
        if (box.style & MB_NOFOCUS)
            return FALSE;
        // MB_DEFBUTTON2 is 0x100, so shifting gives index 1. Help counts as a button here: with
        // OK, Cancel and Help, MB_DEFBUTTON3 selects Help. An index past the end falls back to the
        // first button.
        std::size_t def = (box.style & MB_DEFMASK) >> 8;
        if (def >= box.buttons.size())
            def = 0;
        const WORD def_id = box.buttons[def].id;
        SendMessageW(dlg, DM_SETDEFID, def_id, 0);
        // Moves the focus through the dialog manager, which keeps the default button's border in
        // step. FALSE is then returned so that the dialog manager leaves the focus where it was
        // put.
        SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, def_id)), TRUE);
        return FALSE;
    }
    // Covers keys that reach the dialog itself; those sent to a button are caught in button_proc.
    case WM_KEYDOWN:
        if (Box* box = box_of(dlg); box && is_copy_key(msg, wp)) {
            copy_to_clipboard(dlg, *box);
            return TRUE;
        }
        return FALSE;
    case WM_COMMAND:
        if (Box* box = box_of(dlg))
            command(dlg, *box, LOWORD(wp));
        return TRUE;
    default:
        return FALSE;
    }
}

// Top-level windows of the thread that a task-modal box disables, and
// gives back afterwards.
BOOL CALLBACK collect_enabled(HWND h, LPARAM lp) {
    // Windows already disabled are left out, so the restoring loop in show() doesn't enable
    // something the program had disabled itself.
    if (IsWindowEnabled(h) && IsWindowVisible(h))
        reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
    return TRUE;
}

std::u16string loaded_or_given(HINSTANCE inst, LPCWSTR s) {
    if (!s)
        return {};
    if (!IS_INTRESOURCE(s))
        return reinterpret_cast<const char16_t*>(s);
    // With a buffer size of 0, LoadStringW stores a pointer to the resource text instead of
    // copying it. That text need not end in a zero, so the string is built from the returned
    // length.
    LPCWSTR read_only = nullptr;
    int n = LoadStringW(inst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(s)),
                        reinterpret_cast<LPWSTR>(&read_only), 0);
    return n > 0 ? std::u16string(reinterpret_cast<const char16_t*>(read_only), n)
                 : std::u16string();
}

} // namespace

// Checks the request, fills the Box, builds a dialog template from it and runs that modally.
// Returns the id of the chosen button, or 0 on failure.
int show(const MSGBOXPARAMSW& p) {
    const UINT style = p.dwStyle;
    Box box;
    box.buttons = buttons_of(style);
    // The two modality bits exclude each other: system modal and task modal set together are
    // rejected along with unknown button types.
    if (box.buttons.empty() || (style & MB_MODEMASK) == MB_MODEMASK) {
        SetLastError(ERROR_INVALID_MSGBOX_STYLE);
        return 0;
    }
    if (p.hwndOwner && !IsWindow(p.hwndOwner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    box.owner = p.hwndOwner;
    box.style = style;
    box.text = loaded_or_given(p.hInstance, p.lpszText);
    // Only a null caption becomes "Error"; an empty one, or a string id that can't be loaded,
    // leaves the caption empty.
    box.caption = p.lpszCaption ? loaded_or_given(p.hInstance, p.lpszCaption) : u"Error";
    box.help_id = p.dwContextHelpId;
    box.help_callback = p.lpfnMsgBoxCallback;
    if (style & MB_USERICON)
        box.icon = p.lpszIcon ? LoadIconW(p.hInstance, p.lpszIcon) : nullptr;
    else if (LPCWSTR id = system_icon_of(style))
        box.icon = LoadIconW(nullptr, id);

    DWORD exstyle = WS_EX_DLGMODALFRAME;
    if (style & (MB_TOPMOST | MB_SYSTEMMODAL))
        exstyle |= WS_EX_TOPMOST;
    // The size is a placeholder, and the items carry no positions: lay_out sets both once the
    // dialog exists and its font can be measured.
    TemplateWriter t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, exstyle, 100, 50,
                     box.caption);
    DWORD align = (style & MB_RIGHT) ? SS_RIGHT : SS_LEFT;
    if (box.icon)
        t.add({.style = WS_VISIBLE | SS_ICON, .id = kIconId, .text = {}});
    t.add({.style = static_cast<DWORD>(WS_VISIBLE | WS_GROUP | align | SS_NOPREFIX),
           .id = kTextId,
           .text = {}});
    // Added after the check for an empty list, so Help can't make an invalid type pass, and before
    // the template items, so it gets a control and a place in the row.
    if (style & MB_HELP)
        box.buttons.push_back({IDHELP, u"Help"});
    // Only the first button carries WS_GROUP, which puts the whole row in one group for the arrow
    // keys.
    bool first = true;
    for (const ButtonSpec& b : box.buttons) {
        t.add({.style = static_cast<DWORD>(WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON |
                                           (first ? WS_GROUP : 0)),
               .id = b.id,
               .cls = ItemClass::Button,
               .text = b.label});
        first = false;
    }

    // Stays empty unless the box is task modal and has no owner, so the restoring loop then has
    // nothing to do. The list is completed before any window is disabled.
    std::vector<HWND> disabled;
    if (!box.owner && (style & MB_TASKMODAL)) {
        EnumThreadWindows(GetCurrentThreadId(), collect_enabled,
                          reinterpret_cast<LPARAM>(&disabled));
        for (HWND h : disabled)
            EnableWindow(h, FALSE);
    }
    INT_PTR r = t.run_modal(box.owner, box_proc, reinterpret_cast<LPARAM>(&box));
    // A window may have been destroyed while the box was up, hence the test before enabling it.
    for (HWND h : disabled)
        if (IsWindow(h))
            EnableWindow(h, TRUE);
    if (box.icon && (style & MB_USERICON))
        DestroyIcon(box.icon);
    // A negative result means the dialog failed to run; callers of MessageBox expect 0 for that.
    return r < 0 ? 0 : static_cast<int>(r);
}

} // namespace kestrel::user::msgbox

using namespace kestrel;

namespace {

// The A forms' texts, widened; ids of string resources pass unchanged.
struct Widened {
    // Owns the converted text that get() points into, so the object must outlive the call using
    // the pointer. Each string needs its own Widened: a second get() replaces the text and leaves
    // the first pointer dangling.
    std::optional<std::u16string> text;
    LPCWSTR get(LPCSTR s) {
        if (!s || IS_INTRESOURCE(s))
            return reinterpret_cast<LPCWSTR>(s);
        text = kernel::ansi_to_utf16(s);
        return reinterpret_cast<LPCWSTR>(text->c_str());
    }
};

} // namespace

int WINAPI MessageBoxIndirectW(const MSGBOXPARAMSW* p) {
    if (!kernel::gui_thread_check("MessageBoxIndirectW"))
        return 0;
    // The structure's size must match exactly; it is checked before any other field is read.
    if (!p || p->cbSize != sizeof(MSGBOXPARAMSW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return user::msgbox::show(*p);
}

int WINAPI MessageBoxIndirectA(const MSGBOXPARAMSA* p) {
    if (!kernel::gui_thread_check("MessageBoxIndirectA"))
        return 0;
    if (!p || p->cbSize != sizeof(MSGBOXPARAMSA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Three separate holders, alive until show() returns. The icon name is widened as well, since
    // it may be a string and not an id.
    Widened text, caption, icon;
    MSGBOXPARAMSW w{sizeof w,
                    p->hwndOwner,
                    p->hInstance,
                    text.get(p->lpszText),
                    caption.get(p->lpszCaption),
                    p->dwStyle,
                    icon.get(p->lpszIcon),
                    p->dwContextHelpId,
                    p->lpfnMsgBoxCallback,
                    p->dwLanguageId};
    return user::msgbox::show(w);
}

int WINAPI MessageBoxExW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, WORD language) {
    if (!kernel::gui_thread_check("MessageBoxExW"))
        return 0;
    // The instance is null, so a string id given as text or caption is looked up with a null
    // module handle.
    MSGBOXPARAMSW p{sizeof p, owner, nullptr, text, caption, type, nullptr, 0, nullptr, language};
    return user::msgbox::show(p);
}

int WINAPI MessageBoxExA(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD language) {
    if (!kernel::gui_thread_check("MessageBoxExA"))
        return 0;
    Widened t, c;
    MSGBOXPARAMSW p{sizeof p, owner,   nullptr, t.get(text), c.get(caption),
                    type,     nullptr, 0,       nullptr,     language};
    return user::msgbox::show(p);
}

int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    // The GUI thread check happens in MessageBoxExW and is made under that name.
    return MessageBoxExW(owner, text, caption, type, 0);
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    return MessageBoxExA(owner, text, caption, type, 0);
}
