// Dialog units. A horizontal unit is a quarter of the dialog font's average
// character width, a vertical unit an eighth of its height. Without a font
// of its own a dialog measures in the system's base units, which this
// system fixes at 8 x 16 pixels so that layouts never depend on the fonts
// installed.
#include "platform/user/dialog/dialog.h"

#include "platform/kernel/thread.h"

namespace kestrel::user::dialog {
namespace {
constexpr SIZE kSystemBase{8, 16};
}

SIZE font_base_units(HFONT font) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return kSystemBase;
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    SIZE extent{};
    static const char16_t kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    bool ok = GetTextMetricsW(dc, &tm) && GetTextExtentPoint32W(dc, kLetters, 52, &extent);
    SelectObject(dc, old);
    DeleteDC(dc);
    if (!ok || extent.cx <= 0 || tm.tmHeight <= 0)
        return kSystemBase;
    // The average of 52 letters, rounded to the nearest pixel.
    return SIZE{(extent.cx / 26 + 1) / 2, tm.tmHeight};
}

RECT map_units(const RECT& r, SIZE base) {
    return RECT{MulDiv(r.left, base.cx, 4), MulDiv(r.top, base.cy, 8), MulDiv(r.right, base.cx, 4),
                MulDiv(r.bottom, base.cy, 8)};
}

} // namespace kestrel::user::dialog

using namespace kestrel::user::dialog;

LONG WINAPI GetDialogBaseUnits() {
    return MAKELONG(kSystemBase.cx, kSystemBase.cy);
}

BOOL WINAPI MapDialogRect(HWND dlg, LPRECT rect) {
    if (!kestrel::kernel::gui_thread_check("MapDialogRect"))
        return FALSE;
    if (!IsWindow(dlg)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DialogState* s = state_of(dlg);
    *rect = map_units(*rect, s ? s->base : kSystemBase);
    return TRUE;
}
