// The Dlg* helpers: messages and text to a dialog's controls by id.
#include "platform/user/dialog/dialog.h"

#include "platform/kernel/thread.h"

#include <cstdint>
#include <string>

using namespace kestrel;

namespace {

// Accepts blanks, an optional minus when signed, at least one digit, then blanks to the end.
// Anything else fails and leaves out untouched, so "12a", "+5" and an empty text are refused.
bool parse_int(const std::u16string& text, BOOL is_signed, UINT& out) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    // In unsigned mode the minus is not consumed, so "-5" fails at the digit check below.
    if (i < text.size() && text[i] == u'-' && is_signed) {
        negative = true;
        ++i;
    }
    if (i >= text.size() || text[i] < u'0' || text[i] > u'9')
        return false;
    std::uint64_t v = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        v = v * 10 + static_cast<unsigned>(text[i] - u'0');
        // Checked after every digit, so v is at most 0xFFFFFFFF before the next multiplication and
        // the 64-bit value cannot wrap, however long the text.
        if (v > 0xFFFFFFFFull)
            return false;
    }
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    if (i != text.size())
        return false;
    if (is_signed) {
        // The negative range reaches one further: "-2147483648" passes while "2147483648" fails.
        if (negative ? v > 0x80000000ull : v > 0x7FFFFFFFull)
            return false;
        std::int64_t s = negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
        // The sign travels in the unsigned result as two's complement: "-12" comes out as
        // 0xFFFFFFF4, and the caller casts it back to int.
        out = static_cast<UINT>(static_cast<std::int32_t>(s));
        return true;
    }
    out = static_cast<UINT>(v);
    return true;
}

// Separates a bad dialog handle, for which the error is set here, from a missing control, which is
// left to GetDlgItem.
HWND item_or_fail(HWND dlg, int id) {
    if (!IsWindow(dlg)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return GetDlgItem(dlg, id);
}

} // namespace

LRESULT WINAPI SendDlgItemMessageW(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
    if (!kernel::gui_thread_check("SendDlgItemMessageW"))
        return 0;
    HWND item = item_or_fail(dlg, id);
    return item ? SendMessageW(item, msg, wp, lp) : 0;
}

// Differs from the W form in using SendMessageA, so text in the message is treated as ANSI.
LRESULT WINAPI SendDlgItemMessageA(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
    if (!kernel::gui_thread_check("SendDlgItemMessageA"))
        return 0;
    HWND item = item_or_fail(dlg, id);
    return item ? SendMessageA(item, msg, wp, lp) : 0;
}

UINT WINAPI GetDlgItemTextW(HWND dlg, int id, LPWSTR out, int max) {
    if (!kernel::gui_thread_check("GetDlgItemTextW"))
        return 0;
    // Emptied before the lookup, so a caller that ignores the return value reads an empty string
    // when the control is missing.
    if (out && max > 0)
        out[0] = 0;
    HWND item = item_or_fail(dlg, id);
    return item ? static_cast<UINT>(GetWindowTextW(item, out, max)) : 0;
}

UINT WINAPI GetDlgItemTextA(HWND dlg, int id, LPSTR out, int max) {
    if (!kernel::gui_thread_check("GetDlgItemTextA"))
        return 0;
    if (out && max > 0)
        out[0] = 0;
    HWND item = item_or_fail(dlg, id);
    return item ? static_cast<UINT>(GetWindowTextA(item, out, max)) : 0;
}

BOOL WINAPI SetDlgItemTextW(HWND dlg, int id, LPCWSTR text) {
    if (!kernel::gui_thread_check("SetDlgItemTextW"))
        return FALSE;
    HWND item = item_or_fail(dlg, id);
    return item ? SetWindowTextW(item, text) : FALSE;
}

BOOL WINAPI SetDlgItemTextA(HWND dlg, int id, LPCSTR text) {
    if (!kernel::gui_thread_check("SetDlgItemTextA"))
        return FALSE;
    HWND item = item_or_fail(dlg, id);
    return item ? SetWindowTextA(item, text) : FALSE;
}

// A return of 0 is ambiguous, since it may be the control's number or a failure; only translated
// tells them apart.
UINT WINAPI GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL is_signed) {
    // Set before any check, so every early return reports failure.
    if (translated)
        *translated = FALSE;
    if (!kernel::gui_thread_check("GetDlgItemInt"))
        return 0;
    HWND item = item_or_fail(dlg, id);
    if (!item)
        return 0;
    int len = GetWindowTextLengthW(item);
    std::u16string text(static_cast<std::size_t>(len > 0 ? len : 0) + 1, u'\0');
    // Cut to the length actually copied, because the terminator would otherwise count as a
    // trailing character and make parse_int fail.
    text.resize(static_cast<std::size_t>(GetWindowTextW(item, text.data(), len + 1)));
    UINT v = 0;
    if (!parse_int(text, is_signed, v))
        return 0;
    if (translated)
        *translated = TRUE;
    return v;
}

BOOL WINAPI SetDlgItemInt(HWND dlg, int id, UINT value, BOOL is_signed) {
    if (!kernel::gui_thread_check("SetDlgItemInt"))
        return FALSE;
    // The same bits print differently by mode: 0xFFFFFFFF becomes "-1" when signed and
    // "4294967295" when not.
    std::string digits =
        is_signed ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    // Digits and the minus sign are ASCII, so widening them one by one gives correct UTF-16.
    std::u16string text(digits.begin(), digits.end());
    return SetDlgItemTextW(dlg, id, text.c_str());
}

BOOL WINAPI CheckDlgButton(HWND dlg, int id, UINT check) {
    if (!kernel::gui_thread_check("CheckDlgButton"))
        return FALSE;
    HWND item = item_or_fail(dlg, id);
    if (!item)
        return FALSE;
    SendMessageW(item, BM_SETCHECK, check, 0);
    // TRUE means the control was found; its answer to BM_SETCHECK is not looked at.
    return TRUE;
}

// A missing control gives 0, the same value as BST_UNCHECKED.
UINT WINAPI IsDlgButtonChecked(HWND dlg, int id) {
    if (!kernel::gui_thread_check("IsDlgButtonChecked"))
        return 0;
    HWND item = item_or_fail(dlg, id);
    return item ? static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

// Both ends of the range are included, and check must lie within it; a bad range changes no
// button. Only direct children of the dialog are visited.
BOOL WINAPI CheckRadioButton(HWND dlg, int first, int last, int check) {
    if (!kernel::gui_thread_check("CheckRadioButton"))
        return FALSE;
    if (!IsWindow(dlg)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (first > last || check < first || check > last) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Every button of the range that exists: the chosen one checked, the
    // others cleared.
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        int id = GetDlgCtrlID(c);
        // Chosen by id alone: in a range of 10 to 12 with check 11, controls 10 and 12 are cleared
        // and 11 is checked, whatever their order. If no control has the id check, the others are
        // still cleared and the call returns TRUE.
        if (id >= first && id <= last)
            SendMessageW(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}
