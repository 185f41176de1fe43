// CopyImage: a bitmap, icon or cursor copied, stretched to a new size, made
// monochrome or a DIB section, written on the public API.
#include "platform/kernel/thread.h"

#include <win32/winbase.h>
#include <win32/winerror.h>
#include <win32/wingdi.h>
#include <win32/winuser.h>

namespace {

SIZE bitmap_size(HBITMAP b) {
    BITMAP bm{};
    if (!GetObjectW(b, sizeof bm, &bm))
        return SIZE{0, 0};
    return SIZE{bm.bmWidth, bm.bmHeight};
}

// A new bitmap of the size asked (0: the source's) holding the source
// stretched; monochrome, or a 32 bpp DIB section, when the flags ask.
HBITMAP copy_bitmap(HBITMAP src, int cx, int cy, UINT flags) {
    const SIZE from = bitmap_size(src);
    if (!from.cx) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const int w = cx > 0 ? cx : from.cx, h = cy > 0 ? cy : from.cy;
    HDC screen = GetDC(nullptr);
    HBITMAP out = nullptr;
    if (flags & LR_MONOCHROME) {
        out = CreateBitmap(w, h, 1, 1, nullptr);
    } else if (flags & LR_CREATEDIBSECTION) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        out = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    } else {
        BITMAP bm{};
        GetObjectW(src, sizeof bm, &bm);
        // A monochrome bitmap stays monochrome; any other becomes the
        // screen's kind.
        out = bm.bmBitsPixel == 1 ? CreateBitmap(w, h, 1, 1, nullptr)
                                  : CreateCompatibleBitmap(screen, w, h);
    }
    ReleaseDC(nullptr, screen);
    if (!out)
        return nullptr;
    HDC sdc = CreateCompatibleDC(nullptr);
    HDC ddc = CreateCompatibleDC(nullptr);
    HGDIOBJ old_s = SelectObject(sdc, src);
    HGDIOBJ old_d = SelectObject(ddc, out);
    SetStretchBltMode(ddc, COLORONCOLOR);
    StretchBlt(ddc, 0, 0, w, h, sdc, 0, 0, from.cx, from.cy, SRCCOPY);
    SelectObject(sdc, old_s);
    SelectObject(ddc, old_d);
    DeleteDC(sdc);
    DeleteDC(ddc);
    return out;
}

// An icon or cursor at a new size: its pictures stretched into a new one.
HICON copy_icon(HICON src, int cx, int cy, UINT flags) {
    ICONINFO info{};
    if (!GetIconInfo(src, &info))
        return nullptr;
    const SIZE mask = bitmap_size(info.hbmMask);
    const SIZE from{mask.cx, info.hbmColor ? mask.cy : mask.cy / 2};
    HICON out = nullptr;
    if ((cx <= 0 || cx == from.cx) && (cy <= 0 || cy == from.cy) && !(flags & LR_MONOCHROME)) {
        out = CopyIcon(src);
    } else {
        const int w = cx > 0 ? cx : from.cx, h = cy > 0 ? cy : from.cy;
        ICONINFO made = info;
        // A monochrome icon's mask holds both its halves.
        made.hbmMask = copy_bitmap(info.hbmMask, w, info.hbmColor ? h : 2 * h, 0);
        made.hbmColor = info.hbmColor && !(flags & LR_MONOCHROME)
                            ? copy_bitmap(info.hbmColor, w, h, 0)
                            : nullptr;
        if (made.hbmMask)
            out = CreateIconIndirect(&made);
        DeleteObject(made.hbmMask);
        if (made.hbmColor)
            DeleteObject(made.hbmColor);
    }
    DeleteObject(info.hbmMask);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    return out;
}

} // namespace

HANDLE WINAPI CopyImage(HANDLE h, UINT type, int cx, int cy, UINT flags) {
    if (!kestrel::kernel::gui_thread_check("CopyImage"))
        return nullptr;
    HANDLE out = nullptr;
    switch (type) {
    case IMAGE_BITMAP: {
        auto src = static_cast<HBITMAP>(h);
        const SIZE from = bitmap_size(src);
        // The original itself when nothing would change.
        if ((flags & LR_COPYRETURNORG) && from.cx && (cx <= 0 || cx == from.cx) &&
            (cy <= 0 || cy == from.cy) && !(flags & (LR_MONOCHROME | LR_CREATEDIBSECTION)))
            return h;
        out = copy_bitmap(src, cx, cy, flags);
        break;
    }
    case IMAGE_ICON:
    case IMAGE_CURSOR:
        out = copy_icon(static_cast<HICON>(h), cx, cy, flags);
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (out && (flags & LR_COPYDELETEORG)) {
        if (type == IMAGE_BITMAP)
            DeleteObject(h);
        else
            DestroyIcon(static_cast<HICON>(h));
    }
    return out;
}
