/*
 * Keeps a stack of layers, topmost first, and turns each change to it into areas to redraw. A
 * change damages what the layer covered before and what it covers afterwards, so coverage has to
 * be taken on both sides of it. compose() paints damage_ into the frame and moves it to unsent_,
 * which present() hands to the driver and empties. In per-window mode a second record,
 * window_damage_, is kept in each surface's own coordinates, and present() sends that without
 * composing, so damage_ waits until compose() is called for another reason.
 */
#include "platform/user/compositor.h"

#include "platform/gdi/png.h"
#include "platform/user/sysparams.h"

#include <algorithm>
#include <cstring>

namespace kestrel::user {

namespace {

// Two absent shapes are equal, and an absent shape differs from a present one even if that one
// covers the whole window.
bool same_shape(const std::optional<gdi::Region>& a, const std::optional<gdi::Region>& b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || *a == *b;
}

// Surfaces are compared by identity, not by pixels. Painting into the same surface goes unnoticed
// here and has to be reported through damage_layer().
bool same_layer(const Layer& a, const Layer& b) {
    return a.surface == b.surface && a.visible == b.visible && a.rect.left == b.rect.left &&
           a.rect.top == b.rect.top && a.rect.right == b.rect.right &&
           a.rect.bottom == b.rect.bottom && same_shape(a.shape, b.shape);
}

// What a host window shows beyond the pixels.
bool same_host_window(const Layer& a, const Layer& b) {
    // A difference here damages no pixels; set_layers() merely sets layers_changed_, so a
    // per-window driver hears of it at the next present.
    return a.kind == b.kind && a.title == b.title && a.icon == b.icon &&
           a.minimized == b.minimized && a.active == b.active && a.in_taskbar == b.in_taskbar &&
           a.owner == b.owner;
}

} // namespace

Compositor::Compositor(SIZE screen, bool per_window)
    : screen_(screen), frame_(gdi::Surface::create(screen.cx, screen.cy, 32)),
      desktop_(gdi::colorref_to_pixel(sys_color(COLOR_DESKTOP))), per_window_(per_window) {
    damage_all();
}

// The iterator is good until layers_ is next inserted into, erased from or replaced.
std::vector<Layer>::iterator Compositor::locate(LayerKey key) {
    return std::find_if(layers_.begin(), layers_.end(),
                        [key](const Layer& l) { return l.key == key; });
}

const Layer* Compositor::find(LayerKey key) const {
    auto it = std::find_if(layers_.begin(), layers_.end(),
                           [key](const Layer& l) { return l.key == key; });
    return it == layers_.end() ? nullptr : &*it;
}

gdi::Region Compositor::coverage(const Layer& layer) const {
    // Backing stores are colour surfaces; anything else is not shown.
    if (!layer.visible || !layer.surface || layer.surface->bpp() != 32)
        return {};
    // While a resize is under way the rect can be larger than the surface. A rect 300 wide over a
    // surface 200 wide covers 200 pixels, so paint_area() never reads past the end of a row.
    RECT r = layer.rect;
    r.right = std::min<LONG>(r.right, r.left + layer.surface->width());
    r.bottom = std::min<LONG>(r.bottom, r.top + layer.surface->height());
    gdi::Region cov(r);
    if (layer.shape) {
        // The shape is kept in window coordinates, so a copy is shifted to the screen and the
        // layer's own stays as it was.
        gdi::Region shape = *layer.shape;
        shape.offset(layer.rect.left, layer.rect.top);
        cov.intersect(shape);
    }
    // Keeps everything derived from a coverage inside the frame, which paint_area() writes to
    // without further checks.
    cov.intersect(RECT{0, 0, screen_.cx, screen_.cy});
    return cov;
}

void Compositor::damage_region(const gdi::Region& r) {
    // Only the frame: a host window of its own needs nothing from what
    // happens around it, only from what is painted into it.
    damage_.unite(r);
}

void Compositor::damage_covered(const Layer& layer) {
    damage_region(coverage(layer));
}

void Compositor::damage_whole(const Layer& layer) {
    // Without per-window output nobody would empty window_damage_, so nothing is recorded.
    if (!per_window_ || !layer.surface)
        return;
    window_damage_[layer.key].unite(
        gdi::Region(RECT{0, 0, layer.surface->width(), layer.surface->height()}));
}

void Compositor::damage(const RECT& screen_rect) {
    gdi::Region r(screen_rect);
    // damage_ must stay within the screen, because paint_area() fills what no layer covers with no
    // clipping of its own.
    r.intersect(RECT{0, 0, screen_.cx, screen_.cy});
    damage_region(r);
}

void Compositor::damage_all() {
    damage(RECT{0, 0, screen_.cx, screen_.cy});
}

void Compositor::damage_layer(LayerKey key, const RECT& window_rect) {
    const Layer* l = find(key);
    if (!l)
        return;
    if (per_window_ && l->visible)
        window_damage_[key].unite(gdi::Region(window_rect)); // off the screen too
    gdi::Region part(window_rect);
    part.offset(l->rect.left, l->rect.top);
    // Clipping to the coverage leaves out a hidden layer, pixels outside the shape and parts
    // beyond the screen. Layers above are not taken into account; paint_area() sorts that out.
    part.intersect(coverage(*l));
    damage_region(part);
}

void Compositor::damage_layer(LayerKey key) {
    if (const Layer* l = find(key)) {
        if (l->visible)
            damage_whole(*l);
        damage_covered(*l);
    }
}

void Compositor::set_layers(std::span<const Layer> top_to_bottom) {
    // A layer that kept its place and its looks needs no redraw; anything
    // else damages where it was and where it is now. A change of order
    // damages both layers involved, which is more than strictly needed only
    // where they do not overlap.
    std::vector<Layer> next(top_to_bottom.begin(), top_to_bottom.end());
    // Removing the bottom layer leaves the others at their places, so the loop further down
    // wouldn't notice it.
    if (next.size() != layers_.size())
        layers_changed_ = true;
    for (const Layer& old : layers_) {
        auto it = std::find_if(next.begin(), next.end(),
                               [&](const Layer& l) { return l.key == old.key; });
        if (it == next.end()) {
            damage_covered(old);
            window_damage_.erase(old.key);
        }
    }
    std::vector<const Layer*> fresh; // wholly to be sent to a host window
    for (std::size_t i = 0; i < next.size(); ++i) {
        auto it = locate(next[i].key);
        // Place means index in the stack. Going from A, B, C to B, A, C damages A and B but not C;
        // taking away the top layer shifts, and so damages, all those below it.
        bool same_place =
            it != layers_.end() && static_cast<std::size_t>(it - layers_.begin()) == i;
        if (same_place && same_layer(*it, next[i])) {
            layers_changed_ |= !same_host_window(*it, next[i]);
            continue;
        }
        layers_changed_ = true;
        if (it != layers_.end())
            damage_covered(*it);
        damage_covered(next[i]);
        // A layer that just moved or changed its place keeps the pixels its host window already
        // has. They are sent again for a new layer, a new surface, a new shape or a layer that
        // becomes visible.
        if (it == layers_.end() || it->surface != next[i].surface ||
            !same_shape(it->shape, next[i].shape) || (next[i].visible && !it->visible))
            fresh.push_back(&next[i]);
    }
    // fresh points into next, which must not change size between the loop above and this one.
    for (const Layer* l : fresh)
        damage_whole(*l);
    layers_ = std::move(next);
}

void Compositor::add_layer(Layer layer, std::optional<LayerKey> above) {
    remove_layer(layer.key);
    auto pos = layers_.begin();
    if (above) {
        auto it = locate(*above);
        if (it != layers_.end())
            pos = it;
    }
    // Both calls read the layer, so they have to come before it is moved into the stack.
    damage_covered(layer);
    damage_whole(layer);
    layers_changed_ = true;
    layers_.insert(pos, std::move(layer));
}

void Compositor::remove_layer(LayerKey key) {
    auto it = locate(key);
    if (it == layers_.end())
        return;
    damage_covered(*it);
    // Leftover damage would otherwise be applied to a later layer that uses the same key.
    window_damage_.erase(key);
    layers_changed_ = true;
    layers_.erase(it);
}

void Compositor::move_layer(LayerKey key, const RECT& rect) {
    auto it = locate(key);
    if (it == layers_.end())
        return;
    // Damage is taken at the old rect, to uncover what was below, and again at the new one. The
    // surface is unchanged, so a per-window driver needs just the new position.
    damage_covered(*it);
    it->rect = rect;
    damage_covered(*it);
    layers_changed_ = true;
}

void Compositor::set_surface(LayerKey key, std::shared_ptr<gdi::Surface> surface,
                             const RECT& rect) {
    auto it = locate(key);
    if (it == layers_.end())
        return;
    damage_covered(*it);
    it->surface = std::move(surface);
    it->rect = rect;
    damage_covered(*it);
    damage_whole(*it);
    layers_changed_ = true;
}

void Compositor::set_visible(LayerKey key, bool visible) {
    auto it = locate(key);
    if (it == layers_.end() || it->visible == visible)
        return;
    // Whichever state covers: the layer's pixels appear or disappear.
    it->visible = true;
    // coverage() is empty for a hidden layer, so the flag is held at true while the area is
    // measured and gets its real value afterwards.
    damage_covered(*it);
    if (visible)
        damage_whole(*it);
    it->visible = visible;
    layers_changed_ = true;
}

void Compositor::set_shape(LayerKey key, std::optional<gdi::Region> shape) {
    auto it = locate(key);
    if (it == layers_.end())
        return;
    damage_covered(*it);
    it->shape = std::move(shape);
    damage_covered(*it);
    damage_whole(*it);
    layers_changed_ = true;
}

// Builds the complete new order from copies and leaves it to set_layers() to find what moved.
// Unknown keys are skipped, and a key listed twice counts at its first place.
void Compositor::restack(std::span<const LayerKey> top_to_bottom) {
    std::vector<Layer> next;
    next.reserve(layers_.size());
    for (LayerKey k : top_to_bottom) {
        auto it = locate(k);
        if (it == layers_.end())
            continue;
        if (std::any_of(next.begin(), next.end(), [k](const Layer& l) { return l.key == k; }))
            continue;
        next.push_back(*it);
    }
    for (const Layer& l : layers_)
        if (std::none_of(next.begin(), next.end(), [&](const Layer& n) { return n.key == l.key; }))
            next.push_back(l);
    set_layers(next);
}

// Works from the top layer down and takes each painted part out of `remaining`, so a pixel is
// written once however many windows overlap there. What is left at the end lies under no layer and
// gets the desktop colour.
void Compositor::paint_area(const gdi::Region& area) {
    gdi::Region remaining = area;
    for (const Layer& layer : layers_) {
        if (remaining.empty())
            break;
        gdi::Region part = coverage(layer);
        part.intersect(remaining);
        if (part.empty())
            continue;
        // A part that isn't empty proves that the layer has a 32-bit surface, since coverage()
        // gives nothing otherwise.
        const gdi::Surface& src = *layer.surface;
        const int dx = layer.rect.left;
        const int dy = layer.rect.top;
        part.for_each_rect([&](const RECT& r) {
            // Four bytes per pixel. Screen positions turn into surface positions by subtracting
            // the layer's origin: with the layer at x = 100, screen column 130 is read from column
            // 30.
            const std::size_t bytes = static_cast<std::size_t>(r.right - r.left) * 4;
            for (int y = r.top; y < r.bottom; ++y)
                std::memcpy(frame_->row32(y) + r.left, src.row32(y - dy) + (r.left - dx), bytes);
        });
        remaining.subtract(part);
    }
    remaining.for_each_rect([&](const RECT& r) {
        for (int y = r.top; y < r.bottom; ++y)
            std::fill(frame_->row32(y) + r.left, frame_->row32(y) + r.right, desktop_);
    });
}

bool Compositor::compose() {
    if (damage_.empty() || !frame_)
        return false;
    paint_area(damage_);
    frame_->touch();
    // Adds to what earlier calls composed but nobody has sent, so several composes before one
    // present lose nothing.
    unsent_.unite(damage_);
    damage_.clear();
    return true;
}

void Compositor::present_windows(DisplayDriver& driver) {
    if (!layers_changed_ && window_damage_.empty())
        return;
    std::vector<std::vector<RECT>> dirty(layers_.size());
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        auto it = window_damage_.find(layers_[i].key);
        if (it == window_damage_.end() || !layers_[i].surface)
            continue;
        // Damage may have been recorded against a larger surface or with a rect reaching outside
        // it, so it is cut to the current size before the driver sees it.
        it->second.intersect(RECT{0, 0, layers_[i].surface->width(), layers_[i].surface->height()});
        dirty[i] = it->second.rects();
    }
    // Cleared before the driver is called; `dirty` already holds its own copy of the rectangles,
    // one entry per layer in stack order.
    window_damage_.clear();
    layers_changed_ = false;
    driver.present_windows(layers_, dirty);
}

void Compositor::present(DisplayDriver& driver) {
    if (per_window_ && driver.per_window()) {
        present_windows(driver);
        return;
    }
    compose();
    if (unsent_.empty() || !frame_)
        return;
    std::vector<RECT> rects = unsent_.rects();
    unsent_.clear();
    driver.present(*frame_, rects);
}

bool Compositor::write_png(const std::string& path) {
    // The area composed here stays in unsent_, so a snapshot doesn't take anything away from the
    // next present().
    compose();
    return frame_ && gdi::write_png(*frame_, path);
}

} // namespace kestrel::user
