// The caret: one per thread, a rectangle (solid, grey or a bitmap) inverted
// over its window's pixels, blinking with a timer on the window.
#include "platform/user/services/services.h"

#include "platform/kernel/thread.h"

namespace kestrel::user::services {
namespace {

// A timer id of the system's own; programs number theirs from 1 up.
constexpr UINT_PTR kBlinkTimer = 0xCA2E7;
constexpr UINT kDefaultBlink = 530;

// A null hwnd means there is no caret. on and drawn are separate because painting can wipe the
// caret from the pixels without changing the blink phase.
struct Caret {
    HWND hwnd = nullptr;
    HBITMAP bitmap = nullptr; // the caller's; never deleted here
    bool grey = false;
    int w = 0, h = 0;
    POINT pos{};
    int hidden = 1;     // CreateCaret leaves the caret hidden once
    bool on = false;    // in the visible phase of a blink
    bool drawn = false; // currently inverted on the window
};

Caret g_caret;
// In milliseconds. Kept outside Caret, so the setting outlasts any one caret.
UINT g_blink = kDefaultBlink;

// Each branch is an XOR or a plain inversion, so a second call with the same position and size
// restores the pixels. For grey, 128 flips the top bit of each channel: 0x20 becomes 0xA0, then
// 0x20 again.
void invert(const Caret& c) {
    HDC dc = GetDC(c.hwnd);
    if (!dc)
        return;
    if (c.bitmap) {
        HDC src = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(src, c.bitmap);
        BitBlt(dc, c.pos.x, c.pos.y, c.w, c.h, src, 0, 0, SRCINVERT);
        SelectObject(src, old);
        DeleteDC(src);
    } else if (c.grey) {
        HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
        HGDIOBJ old = SelectObject(dc, grey);
        PatBlt(dc, c.pos.x, c.pos.y, c.w, c.h, PATINVERT);
        // The brush must leave the DC before it can be deleted.
        SelectObject(dc, old);
        DeleteObject(grey);
    } else {
        PatBlt(dc, c.pos.x, c.pos.y, c.w, c.h, DSTINVERT);
    }
    ReleaseDC(c.hwnd, dc);
}

// Calls to invert go through here, because the drawn flag keeps them in pairs; inverting twice for
// the same state would erase the caret or leave a stray one.
void set_drawn(bool want) {
    if (!g_caret.hwnd || g_caret.drawn == want || !IsWindow(g_caret.hwnd))
        return;
    invert(g_caret);
    g_caret.drawn = want;
}

void CALLBACK blink(HWND, UINT, UINT_PTR, DWORD) {
    if (!g_caret.hwnd || g_caret.hidden > 0)
        return;
    g_caret.on = !g_caret.on;
    set_drawn(g_caret.on);
}

// Starts a fresh visible phase. SetTimer with the same window and id replaces the running timer,
// so the caret stays on for a full period after this call.
void restart_blink() {
    if (!g_caret.hwnd)
        return;
    if (g_caret.hidden > 0) {
        KillTimer(g_caret.hwnd, kBlinkTimer);
        return;
    }
    g_caret.on = true;
    set_drawn(true);
    SetTimer(g_caret.hwnd, kBlinkTimer, g_blink, blink);
}

// A null hwnd stands for whichever window has the caret, but still fails when there is none.
bool owns(HWND hwnd) {
    return g_caret.hwnd && (!hwnd || hwnd == g_caret.hwnd);
}

void destroy() {
    if (!g_caret.hwnd)
        return;
    // Erase first: the position and size needed to undo the inversion are lost once g_caret is
    // cleared.
    set_drawn(false);
    if (IsWindow(g_caret.hwnd))
        KillTimer(g_caret.hwnd, kBlinkTimer);
    g_caret = Caret{};
}

} // namespace

// To be called after the window has painted. If drawn stayed true, set_drawn would do nothing here
// and the next off phase would draw the caret instead of erasing it.
void caret_paint(HWND hwnd) {
    if (g_caret.hwnd != hwnd || !g_caret.on || g_caret.hidden > 0)
        return;
    // Painting covered the caret; it is not on the pixels any more.
    g_caret.drawn = false;
    set_drawn(true);
}

void reset_caret() {
    g_caret = Caret{};
    g_blink = kDefaultBlink;
}

} // namespace kestrel::user::services

using namespace kestrel;
using namespace kestrel::user::services;

BOOL WINAPI CreateCaret(HWND hwnd, HBITMAP bitmap, int w, int h) {
    if (!kernel::gui_thread_check("CreateCaret"))
        return FALSE;
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The previous caret goes before the bitmap is examined, so a bad bitmap handle leaves no
    // caret at all.
    destroy();
    Caret c;
    c.hwnd = hwnd;
    // The value 1 is a request for a grey caret, not a handle, so it must be caught before
    // GetObjectW.
    if (bitmap == reinterpret_cast<HBITMAP>(1)) {
        c.grey = true;
    } else if (bitmap) {
        BITMAP bm{};
        if (!GetObjectW(bitmap, sizeof bm, &bm)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        c.bitmap = bitmap;
        // A bitmap's own size overrides the width and height passed in.
        w = bm.bmWidth;
        h = bm.bmHeight;
    }
    c.w = w > 0 ? w : GetSystemMetrics(SM_CXBORDER);
    c.h = h > 0 ? h : GetSystemMetrics(SM_CYBORDER);
    g_caret = c;
    return TRUE;
}

BOOL WINAPI DestroyCaret() {
    if (!kernel::gui_thread_check("DestroyCaret"))
        return FALSE;
    if (!g_caret.hwnd) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    destroy();
    return TRUE;
}

// Hides add up and shows do not: after CreateCaret and one HideCaret the count is 2, so two calls
// are needed, while showing a visible caret leaves it at 0.
BOOL WINAPI ShowCaret(HWND hwnd) {
    if (!kernel::gui_thread_check("ShowCaret"))
        return FALSE;
    if (!owns(hwnd)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (g_caret.hidden == 0)
        return TRUE;
    if (--g_caret.hidden == 0)
        restart_blink();
    return TRUE;
}

BOOL WINAPI HideCaret(HWND hwnd) {
    if (!kernel::gui_thread_check("HideCaret"))
        return FALSE;
    if (!owns(hwnd)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Only the step from 0 to 1 erases the caret and stops the timer; deeper hides just count.
    if (g_caret.hidden++ == 0) {
        set_drawn(false);
        g_caret.on = false;
        KillTimer(g_caret.hwnd, kBlinkTimer);
    }
    return TRUE;
}

BOOL WINAPI SetCaretPos(int x, int y) {
    if (!kernel::gui_thread_check("SetCaretPos"))
        return FALSE;
    if (!g_caret.hwnd) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Setting the same position again leaves the blink phase alone.
    if (g_caret.pos.x == x && g_caret.pos.y == y)
        return TRUE;
    bool was = g_caret.drawn;
    // Must come before the move, as invert works at the current pos and would otherwise leave the
    // old image behind.
    set_drawn(false);
    g_caret.pos = POINT{x, y};
    if (was || g_caret.hidden == 0)
        restart_blink(); // a moved caret shows at once
    return TRUE;
}

// Without a caret the point is set to 0, 0 and the result is FALSE.
BOOL WINAPI GetCaretPos(LPPOINT p) {
    if (!kernel::gui_thread_check("GetCaretPos"))
        return FALSE;
    if (!p) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *p = g_caret.hwnd ? g_caret.pos : POINT{};
    return g_caret.hwnd != nullptr;
}

UINT WINAPI GetCaretBlinkTime() {
    return g_blink;
}

BOOL WINAPI SetCaretBlinkTime(UINT ms) {
    if (!kernel::gui_thread_check("SetCaretBlinkTime"))
        return FALSE;
    g_blink = ms ? ms : kDefaultBlink;
    // A visible caret takes the new period at once; a hidden one picks it up in restart_blink.
    if (g_caret.hwnd && g_caret.hidden == 0)
        SetTimer(g_caret.hwnd, kBlinkTimer, g_blink, blink);
    return TRUE;
}
