// The compositor: stacks the backing surfaces of the top-level windows in Z
// order into the screen frame, over the desktop background, and hands the
// changed parts to the display driver.
//
// Work is done only where something changed. Every change (a layer added,
// moved, restacked, shown, hidden, reshaped, or painted into) damages the
// screen area it affects; compose() redraws exactly the damaged area and
// adds it to the area the next present() sends to the driver.
//
// A driver that shows every window on its own is handed the layers and the
// changed parts of each layer's surface instead; the frame is then composed
// only when someone reads it (a snapshot, a test).
#pragma once

#include "platform/gdi/geom/region.h"
#include "platform/gdi/surface.h"
#include "platform/user/display/driver.h"
#include "platform/user/display/layer.h"

#include <win32/windef.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrel::user {

class Compositor {
public:
    // A frame of the screen size filled with the desktop colour; all of it
    // starts out damaged, so the first present() sends the whole screen.
    // `per_window`: the driver shows each layer on its own, so the damage
    // of each layer's surface is kept as well.
    explicit Compositor(SIZE screen, bool per_window = false);

    SIZE screen_size() const { return screen_; }

    // --- Layers, topmost first ---------------------------------------------
    // Replaces the whole stack (first = topmost). Only what differs from the
    // stack before is damaged.
    void set_layers(std::span<const Layer> top_to_bottom);
    // Adds a layer on top of the stack, or directly above `below` when that
    // key is in the stack. A key already present is replaced in place.
    void add_layer(Layer layer, std::optional<LayerKey> above = std::nullopt);
    void remove_layer(LayerKey key);
    void move_layer(LayerKey key, const RECT& rect);
    // A new backing store (after a resize), with the layer's new rect.
    void set_surface(LayerKey key, std::shared_ptr<gdi::Surface> surface, const RECT& rect);
    void set_visible(LayerKey key, bool visible);
    void set_shape(LayerKey key, std::optional<gdi::Region> shape);
    // New Z order for the keys listed (first = topmost); keys not listed
    // keep their relative order below the listed ones.
    void restack(std::span<const LayerKey> top_to_bottom);

    const Layer* find(LayerKey key) const;
    const std::vector<Layer>& layers() const { return layers_; }

    // --- Damage ---------------------------------------------------------------
    // Screen coordinates.
    void damage(const RECT& screen_rect);
    void damage_all();
    // Part of a layer's surface changed (window coordinates); nothing when
    // the layer is hidden.
    void damage_layer(LayerKey key, const RECT& window_rect);
    void damage_layer(LayerKey key);

    bool has_damage() const { return !damage_.empty(); }
    const gdi::Region& damaged() const { return damage_; }

    // --- Output ------------------------------------------------------------------
    // Redraws the damaged area in Z order; answers false when nothing was
    // damaged.
    bool compose();
    // Composes what is pending, then sends everything composed since the
    // last present to the driver, one rectangle per band. A per-window
    // driver gets the layers and each one's damage instead.
    void present(DisplayDriver& driver);

    const gdi::Surface& frame() const { return *frame_; }
    std::shared_ptr<const gdi::Surface> frame_surface() const { return frame_; }
    // Composes what is pending and writes the frame as PNG (written beside
    // its name and renamed into place). False when it cannot be written.
    bool write_png(const std::string& path);

    // The screen colour under no window (COLOR_DESKTOP), as a frame pixel.
    std::uint32_t desktop_pixel() const { return desktop_; }

private:
    std::vector<Layer>::iterator locate(LayerKey key);
    // The screen pixels a layer covers, its shape and surface size applied.
    gdi::Region coverage(const Layer& layer) const;
    void damage_region(const gdi::Region& r);
    void damage_covered(const Layer& layer);
    // All of a layer's surface is to be sent again to a per-window driver.
    void damage_whole(const Layer& layer);
    void paint_area(const gdi::Region& area);
    void present_windows(DisplayDriver& driver);

    SIZE screen_;
    std::shared_ptr<gdi::Surface> frame_;
    std::uint32_t desktop_;
    std::vector<Layer> layers_;
    gdi::Region damage_; // to be composed
    gdi::Region unsent_; // composed, not yet presented
    // Per layer, window coordinates: changed since the last present_windows.
    std::unordered_map<LayerKey, gdi::Region> window_damage_;
    bool per_window_ = false;
    bool layers_changed_ = true; // anything a per-window driver shows
};

} // namespace kestrel::user
