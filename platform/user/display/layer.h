// A layer: one top-level window as the compositor stacks it and as a driver
// that gives every window a host window of its own shows it.
#pragma once

#include "platform/gdi/geom/region.h"
#include "platform/gdi/surface.h"

#include <win32/windef.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::user {

// Who a layer belongs to; USER uses the top-level window's handle value.
using LayerKey = std::uintptr_t;

// What a host window is to the host's window manager: an ordinary window
// (in the task bar, focused by a click), or a menu-like popup or a tooltip,
// which the host neither decorates nor focuses.
enum class HostWindowKind : std::uint8_t { Normal, Popup, Tooltip };

// A picture for the host (a cursor or a window icon): top-down 0xAARRGGBB
// pixels with straight alpha, and the hot spot.
struct HostPicture {
    int width = 0;
    int height = 0;
    POINT hotspot{};
    std::vector<std::uint32_t> argb;
};

struct Layer {
    LayerKey key = 0;
    // The window's backing store. Its top-left pixel is the window's
    // top-left corner; where it is smaller than `rect` the layer covers
    // nothing (what lies below shows through).
    std::shared_ptr<gdi::Surface> surface;
    // Where the window is on the screen.
    RECT rect{};
    // The window region (SetWindowRgn), relative to the window's top-left
    // corner; none means the whole rectangle.
    std::optional<gdi::Region> shape;
    bool visible = true;

    // What only a host window shows; the compositor's frame ignores these.
    HostWindowKind kind = HostWindowKind::Normal;
    std::string title{}; // UTF-8
    std::shared_ptr<const HostPicture> icon{};
    bool minimized = false;
    bool maximized = false;
    bool sizable = false; // the user may size or maximise it (a sizing border, a maximise box)
    bool active = false;
    bool in_taskbar = true;
    LayerKey owner = 0; // the layer of the window's owner, kept below it
};

} // namespace kestrel::user
