// Scope guards for the GDI objects the natives make for one call.
#pragma once

#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <utility>

namespace kestrel {

// A memory DC compatible with `like`, holding `bitmap` while it lives.
class MemDC {
public:
    MemDC(HDC like, HBITMAP bitmap) : dc_(CreateCompatibleDC(like)) {
        if (dc_ && bitmap)
            old_ = SelectObject(dc_, bitmap);
        ok_ = dc_ && (!bitmap || old_);
    }
    ~MemDC() {
        if (!dc_)
            return;
        if (old_)
            SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    MemDC(const MemDC&) = delete;
    MemDC& operator=(const MemDC&) = delete;
    HDC get() const { return dc_; }
    explicit operator bool() const { return ok_; }

private:
    HDC dc_;
    HGDIOBJ old_ = nullptr;
    bool ok_ = false;
};

// A GDI object deleted with the scope.
template <class H>
class Owned {
public:
    explicit Owned(H h = nullptr) : h_(h) {}
    ~Owned() {
        if (h_)
            DeleteObject(h_);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    H get() const { return h_; }
    H release() { return std::exchange(h_, nullptr); }

private:
    H h_;
};

// The caller's DC, or else the window's own (the screen's for a null
// window) for as long as the object lives.
class WindowDC {
public:
    WindowDC(HWND wnd, HDC given)
        : wnd_(wnd), own_(given ? nullptr : GetDC(wnd)), dc_(given ? given : own_) {}
    ~WindowDC() {
        if (own_)
            ReleaseDC(wnd_, own_);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC get() const { return dc_; }

private:
    HWND wnd_;
    HDC own_;
    HDC dc_;
};

// The screen DC for as long as the object lives, or the caller's DC.
class ScreenOr : public WindowDC {
public:
    explicit ScreenOr(HDC dc) : WindowDC(nullptr, dc) {}
};

// The width and height of a bitmap; false for anything that is none.
inline bool bitmap_size(HBITMAP bitmap, int& w, int& h) {
    BITMAP bm{};
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm))
        return false;
    w = bm.bmWidth;
    h = bm.bmHeight;
    return true;
}

} // namespace kestrel
