// DrawState: text, an icon, a bitmap or a program's own drawing, as it is
// (DSS_NORMAL), in one brush (DSS_MONO), embossed as disabled
// (DSS_DISABLED) or dithered (DSS_UNION). Written on the public API.
#include "platform/kernel/thread.h"

#include <win32/winbase.h>
#include <win32/winerror.h>
#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <string>

namespace {

constexpr UINT kTypeMask = 0x000F;

// The item as the call describes it, in the caller's character set.
struct Item {
    UINT type;
    DRAWSTATEPROC proc;
    LPARAM data;
    WPARAM wdata;
    UINT flags;
    std::u16string text;
};

UINT text_format(const Item& it) {
    UINT f = DT_SINGLELINE | DT_NOCLIP | ((it.flags & DSS_RIGHT) ? DT_RIGHT : DT_LEFT);
    if (it.type == DST_TEXT)
        f |= DT_NOPREFIX;
    if (it.flags & DSS_HIDEPREFIX)
        f |= DT_HIDEPREFIX;
    if (it.flags & DSS_PREFIXONLY)
        f |= DT_PREFIXONLY;
    return f;
}

// The size the item has when the caller gives none.
SIZE natural_size(HDC dc, const Item& it) {
    switch (it.type) {
    case DST_TEXT:
    case DST_PREFIXTEXT: {
        RECT r{0, 0, 0, 0};
        DrawTextW(dc, it.text.c_str(), static_cast<int>(it.text.size()), &r,
                  text_format(it) | DT_CALCRECT);
        return SIZE{r.right, r.bottom};
    }
    case DST_ICON: {
        ICONINFO info{};
        BITMAP bm{};
        if (!GetIconInfo(reinterpret_cast<HICON>(it.data), &info))
            return SIZE{0, 0};
        GetObjectW(info.hbmMask, sizeof bm, &bm);
        DeleteObject(info.hbmMask);
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
        return SIZE{bm.bmWidth, info.hbmColor ? bm.bmHeight : bm.bmHeight / 2};
    }
    case DST_BITMAP: {
        BITMAP bm{};
        GetObjectW(reinterpret_cast<HBITMAP>(it.data), sizeof bm, &bm);
        return SIZE{bm.bmWidth, bm.bmHeight};
    }
    default:
        return SIZE{static_cast<LONG>(LOWORD(it.wdata)), static_cast<LONG>(HIWORD(it.wdata))};
    }
}

// Draws the item at (0, 0) of `dc`, cx x cy. Answers false when the item is
// not there (a bad handle, a callback that fails).
bool draw_item(HDC dc, const Item& it, int cx, int cy) {
    switch (it.type) {
    case DST_TEXT:
    case DST_PREFIXTEXT: {
        RECT r{0, 0, cx, cy};
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, it.text.c_str(), static_cast<int>(it.text.size()), &r, text_format(it));
        return true;
    }
    case DST_ICON:
        return DrawIconEx(dc, 0, 0, reinterpret_cast<HICON>(it.data), cx, cy, 0, nullptr,
                          DI_NORMAL) != FALSE;
    case DST_BITMAP: {
        HDC src = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(src, reinterpret_cast<HBITMAP>(it.data));
        bool ok = old && BitBlt(dc, 0, 0, cx, cy, src, 0, 0, SRCCOPY);
        if (old)
            SelectObject(src, old);
        DeleteDC(src);
        return ok;
    }
    default:
        return it.proc && it.proc(dc, it.data, it.wdata, cx, cy);
    }
}

// The item's ink as a monochrome mask: 0 where it drew, 1 elsewhere.
HBITMAP ink_mask(HDC like, const Item& it, int cx, int cy) {
    HDC work = CreateCompatibleDC(like);
    HBITMAP picture = CreateCompatibleBitmap(like, cx, cy);
    HGDIOBJ old = SelectObject(work, picture);
    RECT all{0, 0, cx, cy};
    FillRect(work, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(work, RGB(0, 0, 0));
    SelectObject(work, GetCurrentObject(like, OBJ_FONT));
    bool drawn = draw_item(work, it, cx, cy);
    HDC mono_dc = CreateCompatibleDC(like);
    HBITMAP mask = CreateBitmap(cx, cy, 1, 1, nullptr);
    HGDIOBJ old_mask = SelectObject(mono_dc, mask);
    // Colour to monochrome: the white background becomes 1, any ink 0.
    SetBkColor(work, RGB(255, 255, 255));
    BitBlt(mono_dc, 0, 0, cx, cy, work, 0, 0, SRCCOPY);
    SelectObject(mono_dc, old_mask);
    SelectObject(work, old);
    DeleteDC(mono_dc);
    DeleteDC(work);
    DeleteObject(picture);
    if (!drawn) {
        DeleteObject(mask);
        return nullptr;
    }
    return mask;
}

// Paints `brush` where the mask has ink: dest = mask ? dest : brush.
void paint_through(HDC dc, int x, int y, int cx, int cy, HBITMAP mask, HBRUSH brush) {
    HDC mdc = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mdc, mask);
    HGDIOBJ old_brush = SelectObject(dc, brush);
    COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
    COLORREF back = SetBkColor(dc, RGB(255, 255, 255));
    constexpr DWORD kPSDPxax = 0x00B8074A; // ((dest ^ pattern) & source) ^ pattern
    BitBlt(dc, x, y, cx, cy, mdc, 0, 0, kPSDPxax);
    SetTextColor(dc, text);
    SetBkColor(dc, back);
    SelectObject(dc, old_brush);
    SelectObject(mdc, old);
    DeleteDC(mdc);
}

BOOL draw_state(HDC dc, HBRUSH fore, const Item& it, int x, int y, int cx, int cy) {
    if (!dc || GetObjectType(dc) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (cx <= 0 || cy <= 0) {
        SIZE n = natural_size(dc, it);
        if (cx <= 0)
            cx = n.cx;
        if (cy <= 0)
            cy = n.cy;
    }
    if (cx <= 0 || cy <= 0)
        return it.type == DST_TEXT || it.type == DST_PREFIXTEXT; // empty text draws nothing
    const UINT state = it.flags & (DSS_UNION | DSS_DISABLED | DSS_MONO);
    if (!state) {
        // As it is, straight onto the DC at its place.
        int saved = SaveDC(dc);
        OffsetViewportOrgEx(dc, x, y, nullptr);
        bool ok = draw_item(dc, it, cx, cy);
        RestoreDC(dc, saved);
        return ok;
    }
    HBITMAP mask = ink_mask(dc, it, cx, cy);
    if (!mask)
        return FALSE;
    if (state & DSS_DISABLED) {
        // Embossed: the ink lit one pixel down and right, then shadowed.
        paint_through(dc, x + 1, y + 1, cx, cy, mask, GetSysColorBrush(COLOR_3DHILIGHT));
        paint_through(dc, x, y, cx, cy, mask, GetSysColorBrush(COLOR_3DSHADOW));
    } else if (state & DSS_UNION) {
        // Dithered: every other pixel of the ink, in a checkerboard.
        static const WORD kChecker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
        HBITMAP pattern = CreateBitmap(8, 8, 1, 1, kChecker);
        HDC mdc = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mdc, mask);
        HBRUSH checker = CreatePatternBrush(pattern);
        HGDIOBJ old_brush = SelectObject(mdc, checker);
        PatBlt(mdc, 0, 0, cx, cy, 0x00FA0089); // dest | pattern: the gaps join the background
        SelectObject(mdc, old_brush);
        SelectObject(mdc, old);
        DeleteDC(mdc);
        DeleteObject(checker);
        DeleteObject(pattern);
        HBRUSH ink = fore ? fore : CreateSolidBrush(GetTextColor(dc));
        paint_through(dc, x, y, cx, cy, mask, ink);
        if (!fore)
            DeleteObject(ink);
    } else {
        HBRUSH ink = fore ? fore : CreateSolidBrush(GetTextColor(dc));
        paint_through(dc, x, y, cx, cy, mask, ink);
        if (!fore)
            DeleteObject(ink);
    }
    DeleteObject(mask);
    return TRUE;
}

// Text comes as a string in lData and its length in wData (0: up to the
// terminator).
template <class Char>
std::u16string text_of(LPARAM data, WPARAM length) {
    auto* s = reinterpret_cast<const Char*>(data);
    if (!s)
        return {};
    int n = length ? static_cast<int>(length) : -1;
    if constexpr (sizeof(Char) == 1) {
        int w = MultiByteToWideChar(CP_ACP, 0, s, n, nullptr, 0);
        std::u16string out(w > 0 ? static_cast<std::size_t>(w) : 0, u'\0');
        if (w > 0)
            MultiByteToWideChar(CP_ACP, 0, s, n, out.data(), w);
        if (!length && !out.empty())
            out.pop_back(); // the terminator
        return out;
    } else {
        return length ? std::u16string(s, length) : std::u16string(s);
    }
}

template <class Char>
BOOL draw_state_entry(const char* api, HDC dc, HBRUSH fore, DRAWSTATEPROC proc, LPARAM data,
                      WPARAM wdata, int x, int y, int cx, int cy, UINT flags) {
    if (!kestrel::kernel::gui_thread_check(api))
        return FALSE;
    Item it{flags & kTypeMask, proc, data, wdata, flags, {}};
    // A text item with a callback is drawn by the callback.
    if ((it.type == DST_TEXT || it.type == DST_PREFIXTEXT) && proc)
        it.type = DST_COMPLEX;
    if (it.type == DST_TEXT || it.type == DST_PREFIXTEXT)
        it.text = text_of<Char>(data, wdata);
    if (it.type > DST_BITMAP) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return draw_state(dc, fore, it, x, y, cx, cy);
}

} // namespace

BOOL WINAPI DrawStateW(HDC dc, HBRUSH fore, DRAWSTATEPROC proc, LPARAM data, WPARAM wdata, int x,
                       int y, int cx, int cy, UINT flags) {
    return draw_state_entry<WCHAR>("DrawStateW", dc, fore, proc, data, wdata, x, y, cx, cy, flags);
}

BOOL WINAPI DrawStateA(HDC dc, HBRUSH fore, DRAWSTATEPROC proc, LPARAM data, WPARAM wdata, int x,
                       int y, int cx, int cy, UINT flags) {
    return draw_state_entry<char>("DrawStateA", dc, fore, proc, data, wdata, x, y, cx, cy, flags);
}
