/*
 * Gives the control classes their common helpers: class registration, questions to the parent
 * about colours, text and picture drawing, and the choice of DC for a paint. Helpers that send a
 * message run the parent's code before they come back, so notify_parent reports whether the
 * control still exists. The drawing helpers put back the DC state they change. DCs and bitmaps
 * obtained here are given back before the helper returns, except in PaintDc, which holds its DC
 * until it is destroyed.
 */
#include "platform/user/controls/kit.h"

namespace kestrel::user::controls {

void register_controls() {
    register_button();
    register_static();
    register_scrollbar();
    register_edit();
    register_listbox();
    register_combobox();
}

void register_class(const char16_t* name, WNDPROC proc, UINT style) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExW(nullptr, name, &wc))
        return;
    // The probe may have filled wc, so it is cleared before the new class is described.
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    wc.style = CS_GLOBALCLASS | style;
    wc.lpfnWndProc = proc;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

HBRUSH parent_brush(HWND self, UINT msg, HDC dc) {
    HWND parent = GetParent(self);
    auto brush =
        parent ? reinterpret_cast<HBRUSH>(SendMessageW(parent, msg, reinterpret_cast<WPARAM>(dc),
                                                       reinterpret_cast<LPARAM>(self)))
               : nullptr;
    if (!brush)
        brush = reinterpret_cast<HBRUSH>(DefWindowProcW(self, msg, reinterpret_cast<WPARAM>(dc),
                                                        reinterpret_cast<LPARAM>(self)));
    return brush;
}

bool is_hollow(HBRUSH brush) {
    LOGBRUSH lb{};
    // A null brush counts as not hollow, so callers need no test of their own.
    return brush && GetObjectW(brush, sizeof lb, &lb) == sizeof lb && lb.lbStyle == BS_NULL;
}

std::u16string window_text(HWND h) {
    const int len = GetWindowTextLengthW(h);
    if (len <= 0)
        return {};
    // One unit more for the terminator; the resize then cuts the string to what was really copied,
    // which can be less than the length announced.
    std::u16string text(static_cast<std::size_t>(len) + 1, u'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(h, text.data(), len + 1)));
    return text;
}

bool notify_parent(HWND self, WORD code) {
    HWND parent = GetParent(self);
    // With no parent there is nobody to destroy the control, so it is reported as alive.
    if (!parent)
        return true;
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(self), code),
                 reinterpret_cast<LPARAM>(self));
    return IsWindow(self);
}

UINT ui_state(HWND self) {
    return static_cast<UINT>(SendMessageW(self, WM_QUERYUISTATE, 0, 0));
}

void update_ui_state(UINT& state, WPARAM wp) {
    // The high word names the cues and the low word the action; a set bit hides the cue. Other
    // actions leave the state alone.
    const UINT flags = HIWORD(wp) & (UISF_HIDEFOCUS | UISF_HIDEACCEL);
    if (LOWORD(wp) == UIS_SET)
        state |= flags;
    else if (LOWORD(wp) == UIS_CLEAR)
        state &= ~flags;
}

void draw_label(HDC dc, const std::u16string& text, RECT r, UINT format, bool disabled) {
    if (text.empty())
        return;
    auto s = reinterpret_cast<LPCWSTR>(text.data());
    const int n = static_cast<int>(text.size());
    const int mode = SetBkMode(dc, TRANSPARENT);
    if (!disabled) {
        DrawTextW(dc, s, n, &r, format);
    } else {
        // Disabled text is cut into the face: a highlight one pixel down
        // and right, the shadow over it.
        const COLORREF old = SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
        RECT lower = r;
        OffsetRect(&lower, 1, 1);
        DrawTextW(dc, s, n, &lower, format);
        SetTextColor(dc, GetSysColor(COLOR_3DSHADOW));
        DrawTextW(dc, s, n, &r, format);
        SetTextColor(dc, old);
    }
    SetBkMode(dc, mode);
}

SIZE measure_label(HDC dc, const std::u16string& text, int width, UINT format) {
    RECT r{0, 0, width, 0};
    // Empty text is measured as a space, giving the height of one line with a width of 0.
    const std::u16string probe = text.empty() ? u" " : text;
    DrawTextW(dc, reinterpret_cast<LPCWSTR>(probe.data()), static_cast<int>(probe.size()), &r,
              format | DT_CALCRECT);
    return SIZE{text.empty() ? 0 : r.right - r.left, r.bottom - r.top};
}

int font_height(HWND h, HFONT font) {
    HDC dc = GetDC(h);
    if (!dc)
        return 13; // the system font's
    TEXTMETRICW tm{};
    {
        // The inner block puts the old font back before the DC is released.
        UseFont use(dc, font);
        GetTextMetricsW(dc, &tm);
    }
    ReleaseDC(h, dc);
    return tm.tmHeight > 0 ? static_cast<int>(tm.tmHeight) : 1;
}

SIZE image_size(UINT type, HANDLE image) {
    if (!image)
        return SIZE{0, 0};
    if (type == IMAGE_BITMAP) {
        BITMAP bm{};
        if (GetObjectW(image, sizeof bm, &bm) != sizeof bm)
            return SIZE{0, 0};
        return SIZE{bm.bmWidth, bm.bmHeight};
    }
    // GetIconInfo hands over new bitmaps, which are deleted below once measured.
    ICONINFO info{};
    if (!GetIconInfo(static_cast<HICON>(image), &info))
        return SIZE{0, 0};
    BITMAP bm{};
    SIZE size{0, 0};
    if (info.hbmColor && GetObjectW(info.hbmColor, sizeof bm, &bm) == sizeof bm)
        size = SIZE{bm.bmWidth, bm.bmHeight};
    else if (info.hbmMask && GetObjectW(info.hbmMask, sizeof bm, &bm) == sizeof bm)
        size = SIZE{bm.bmWidth, bm.bmHeight / 2};
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return size;
}

void draw_image(HDC dc, UINT type, HANDLE image, int x, int y, SIZE size) {
    if (!image)
        return;
    if (type != IMAGE_BITMAP) {
        DrawIconEx(dc, x, y, static_cast<HICON>(image), size.cx, size.cy, 0, nullptr, DI_NORMAL);
        return;
    }
    HDC mem = CreateCompatibleDC(dc);
    if (!mem)
        return;
    HGDIOBJ old = SelectObject(mem, image);
    const SIZE real = image_size(IMAGE_BITMAP, image);
    if (real.cx == size.cx && real.cy == size.cy)
        BitBlt(dc, x, y, size.cx, size.cy, mem, 0, 0, SRCCOPY);
    else
        StretchBlt(dc, x, y, size.cx, size.cy, mem, 0, 0, real.cx, real.cy, SRCCOPY);
    // The bitmap is the caller's and leaves the memory DC before that DC is deleted.
    SelectObject(mem, old);
    DeleteDC(mem);
}

PaintDc::PaintDc(HWND h, UINT msg, WPARAM wp) : h_(h) {
    // A DC in wParam is painted into as it is, WM_PAINT's included, so a
    // subclass can have the control draw into a buffer of its own.
    if ((msg == WM_PRINTCLIENT || msg == WM_PAINT) && wp) {
        dc_ = reinterpret_cast<HDC>(wp);
        return;
    }
    dc_ = BeginPaint(h, &ps_);
    // Marks that EndPaint is owed; a DC taken from wParam is left to its sender.
    begun_ = true;
}

PaintDc::~PaintDc() {
    if (begun_)
        EndPaint(h_, &ps_);
}

} // namespace kestrel::user::controls
