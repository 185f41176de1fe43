// A 32 bpp surface with a DC on it, for reading back what a painter drew.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/gdi/surface.h"
#include "platform/user/sysparams.h"

#include <win32/winuser.h>

#include <memory>

namespace kestrel::test {

class Canvas {
public:
    Canvas(int w, int h, COLORREF background = RGB(1, 2, 3))
        : surface_(gdi::Surface::create(w, h, 32)),
          dc_(gdi::create_surface_dc(surface_, POINT{0, 0}, std::nullopt)) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                surface_->set_pixel(x, y, gdi::colorref_to_pixel(background));
    }
    ~Canvas() { gdi::destroy_dc(dc_); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    gdi::Surface& surface() { return *surface_; }
    // The colour at a pixel, alpha byte dropped.
    COLORREF at(int x, int y) const { return gdi::pixel_to_colorref(surface_->pixel(x, y)); }

private:
    std::shared_ptr<gdi::Surface> surface_;
    HDC dc_;
};

inline COLORREF sys(int index) {
    return user::sys_color(index);
}

} // namespace kestrel::test
