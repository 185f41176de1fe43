// A memory DC over a 32-bit bitmap, for reading text back as pixels.
#pragma once

#include "platform/gdi/dc.h"

#include <win32/wingdi.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace kestrel::gdi::test {

// DIB pixels are 0x00RRGGBB; COLORREFs are 0x00BBGGRR.
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
// Moves red from the low byte to the high one, so that pixels read back compare equal: RGB(0, 0,
// 255) is the COLORREF 0xFF0000 and becomes 0x0000FF.
inline std::uint32_t dib(COLORREF c) {
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h) {
        dc_ = CreateCompatibleDC(nullptr);
        bmp_ = CreateBitmap(w, h, 1, 32, nullptr);
        old_bmp_ = SelectObject(dc_, bmp_);
        // Fetched only once bmp_ is selected, since a new memory DC starts out with a 1x1 bitmap
        // of its own.
        surface_ = dc_from_handle(dc_)->surface();
        SetBkMode(dc_, TRANSPARENT);
        clear();
    }
    ~Canvas() {
        // Fonts and bitmap are deselected before they are deleted, and the DC goes last. old_font_
        // stays null when use_font was never called.
        if (old_font_)
            SelectObject(dc_, old_font_);
        if (font_)
            DeleteObject(font_);
        SelectObject(dc_, old_bmp_);
        DeleteObject(bmp_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    int width() const { return w_; }
    int height() const { return h_; }

    void clear(std::uint32_t v = kWhite) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                surface_->set_pixel(x, y, v);
    }
    // Drops the top byte so that the result compares with 24-bit colours such as kWhite.
    std::uint32_t px(int x, int y) const { return surface_->pixel(x, y) & 0xFFFFFF; }

    // Selects a new font (the canvas owns it); answers its handle.
    HFONT use_font(const LOGFONTW& lf) {
        HFONT f = CreateFontIndirectW(&lf);
        HGDIOBJ prev = SelectObject(dc_, f);
        // Only the first call sees the DC's own font, which the destructor puts back. Later calls
        // get font_ here, deleted just below once the new font has replaced it, so an earlier
        // answer is dead after the next call.
        if (!old_font_)
            old_font_ = prev;
        if (font_)
            DeleteObject(font_);
        font_ = f;
        return f;
    }
    HFONT use_font(const char16_t* face, int height, int weight = FW_NORMAL) {
        return use_font(logfont(face, height, weight));
    }

    static LOGFONTW logfont(const char16_t* face, int height, int weight = FW_NORMAL) {
        LOGFONTW lf{};
        lf.lfHeight = height;
        lf.lfWeight = weight;
        std::u16string f(face);
        // copy() writes no terminator; at most 31 units go in, and the zeroed lf supplies the end.
        f.copy(lf.lfFaceName, LF_FACESIZE - 1);
        return lf;
    }

    // The bounding box of every pixel that is not `bg`; all zero when none.
    RECT ink(std::uint32_t bg = kWhite) const {
        // Starts inverted so that the first pixel found sets all four sides. Right and bottom are
        // exclusive: one pixel at (3, 4) gives {3, 4, 4, 5}, so right is 0 only when nothing was
        // found.
        RECT r{w_, h_, 0, 0};
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                if (px(x, y) != bg) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        if (r.right == 0)
            return RECT{0, 0, 0, 0};
        return r;
    }
    int count(std::uint32_t v) const {
        int n = 0;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                n += px(x, y) == v;
        return n;
    }

private:
    int w_;
    int h_;
    HDC dc_ = nullptr;
    HBITMAP bmp_ = nullptr;
    HGDIOBJ old_bmp_ = nullptr;
    HFONT font_ = nullptr;
    HGDIOBJ old_font_ = nullptr;
    std::shared_ptr<Surface> surface_;
};

inline SIZE extent(HDC dc, std::u16string_view s) {
    SIZE sz{};
    GetTextExtentPoint32W(dc, s.data(), static_cast<int>(s.size()), &sz);
    return sz;
}

} // namespace kestrel::gdi::test
