/*
 * Drives a Compositor through changes to its layer stack and checks the composed frame, the
 * pending damage and what a display driver receives. Changes pile up damage until compose() or
 * present() uses it up, so the tests that measure damage flush the startup damage first. The
 * random walk compares every frame with reference_pixel(), which works out the answer from
 * layers() alone and so does not depend on damage tracking. The last test turns on per-window
 * mode, where the driver is handed layers and their own dirty rectangles instead of a frame.
 */
#include "platform/user/compositor.h"
#include "platform/user/display/headless.h"
#include "platform/user/sysparams.h"
#include "support/window_driver.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace kestrel::user {
namespace {

// The store is shared: a caller that keeps the pointer can repaint it after handing it to a layer,
// without the compositor being told.
std::shared_ptr<gdi::Surface> solid(int w, int h, std::uint32_t pixel) {
    auto s = gdi::Surface::create(w, h, 32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s->set_pixel(x, y, pixel);
    return s;
}

// What the screen must show, worked out pixel by pixel: the topmost visible
// layer whose rectangle, surface and shape all hold the point.
std::uint32_t reference_pixel(const Compositor& c, int x, int y) {
    // The first layer that holds the point wins, so this relies on layers() listing the topmost
    // layer first.
    for (const Layer& l : c.layers()) {
        if (!l.visible || !l.surface)
            continue;
        // Stores and shapes are addressed from the layer's own corner. With rect.left at -20,
        // screen column 0 reads store column 20.
        const int wx = x - l.rect.left;
        const int wy = y - l.rect.top;
        if (x < l.rect.left || x >= l.rect.right || y < l.rect.top || y >= l.rect.bottom)
            continue;
        // A store may be smaller than its rectangle. With a store 5 wide in a rectangle 50 wide,
        // columns from 5 on show whatever lies beneath.
        if (wx >= l.surface->width() || wy >= l.surface->height())
            continue;
        if (l.shape && !l.shape->contains(wx, wy))
            continue;
        return l.surface->pixel(wx, wy);
    }
    return c.desktop_pixel();
}

// Reports at most five wrong pixels. Both loops test the count, so the fifth ends the whole scan
// and not just its row.
void expect_matches_reference(const Compositor& c, const char* when) {
    const SIZE s = c.screen_size();
    int bad = 0;
    for (int y = 0; y < s.cy && bad < 5; ++y)
        for (int x = 0; x < s.cx && bad < 5; ++x)
            if (c.frame().pixel(x, y) != reference_pixel(c, x, y)) {
                ADD_FAILURE() << when << ": pixel " << x << "," << y;
                ++bad;
            }
}

TEST(Compositor, StartsAsTheDesktopAndPresentsAllOfIt) {
    Compositor c(SIZE{64, 48});
    HeadlessDriver d(SIZE{64, 48});
    // No compose() comes first: a new compositor already counts its whole screen as damaged, and
    // present() composes before handing over.
    c.present(d);
    EXPECT_EQ(c.frame().pixel(10, 10), gdi::colorref_to_pixel(sys_color(COLOR_DESKTOP)));
    ASSERT_EQ(d.present_count(), 1u);
    ASSERT_EQ(d.last_dirty().size(), 1u);
    EXPECT_EQ(d.last_dirty()[0].right, 64);
    EXPECT_EQ(d.last_dirty()[0].bottom, 48);
    // Nothing changed: nothing to compose, nothing presented.
    EXPECT_FALSE(c.compose());
    c.present(d);
    EXPECT_EQ(d.present_count(), 1u);
}

TEST(Compositor, ZOrderShapesAndVisibilityAgainstAReference) {
    // A random walk of stack changes; after every step the composed frame
    // must equal the pixel-by-pixel reference.
    std::mt19937 rng(12345);
    // The fixed seed repeats the same walk on each run, though another standard library may map
    // the generator's output to other numbers.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Compositor c(SIZE{96, 80});
    for (LayerKey k = 1; k <= 4; ++k) {
        Layer l;
        l.key = k;
        int x = pick(-20, 70), y = pick(-20, 60);
        l.rect = RECT{x, y, x + pick(10, 50), y + pick(10, 50)};
        // Store and rectangle sizes are drawn independently, so either may be the larger. Each key
        // gets its own colour, for instance 0x00300007 for key 3, so a wrong stacking order shows
        // up as a wrong pixel.
        l.surface = solid(pick(5, 50), pick(5, 50), 0x00100000u * static_cast<unsigned>(k) + 7);
        c.add_layer(std::move(l));
    }
    c.compose();
    expect_matches_reference(c, "initial stack");
    for (int step = 0; step < 60; ++step) {
        const LayerKey k = static_cast<LayerKey>(pick(1, 4));
        const Layer* l = c.find(k);
        ASSERT_NE(l, nullptr);
        switch (pick(0, 6)) {
        case 0: {
            int x = pick(-30, 90), y = pick(-30, 70);
            c.move_layer(k, RECT{x, y, x + (l->rect.right - l->rect.left),
                                 y + (l->rect.bottom - l->rect.top)});
            break;
        }
        case 1: {
            LayerKey order[4] = {1, 2, 3, 4};
            std::shuffle(order, order + 4, rng);
            // Only the first one to four shuffled keys are passed, so the walk also covers orders
            // that leave some layers unnamed.
            c.restack(std::span<const LayerKey>(order, static_cast<std::size_t>(pick(1, 4))));
            break;
        }
        case 2:
            c.set_visible(k, !l->visible);
            break;
        case 3: {
            // A square with a hole in it, so lower layers must show through the middle as well as
            // round the edges. An empty optional takes the shape off again.
            gdi::Region shape = gdi::Region(RECT{0, 0, 30, 30}) - gdi::Region(RECT{5, 5, 12, 20});
            c.set_shape(k, pick(0, 1) ? std::optional<gdi::Region>(shape) : std::nullopt);
            break;
        }
        case 4: {
            // Paint into the backing store, then say where.
            RECT r{pick(0, 20), pick(0, 20), 0, 0};
            // The rectangle can reach past the store. Painting is clipped to the store, but the
            // damage is reported unclipped, so the compositor must cope with areas that hold no
            // pixels.
            r.right = r.left + pick(1, 20);
            r.bottom = r.top + pick(1, 20);
            const std::uint32_t p = static_cast<std::uint32_t>(rng()) & 0x00ffffffu;
            auto& s = *l->surface;
            for (int y = r.top; y < std::min<int>(r.bottom, s.height()); ++y)
                for (int x = r.left; x < std::min<int>(r.right, s.width()); ++x)
                    s.set_pixel(x, y, p);
            c.damage_layer(k, r);
            break;
        }
        case 5: {
            // A resize: a new store of another size.
            int w = pick(5, 50), h = pick(5, 50);
            c.set_surface(k, solid(w, h, static_cast<std::uint32_t>(rng()) & 0x00ffffffu),
                          RECT{l->rect.left, l->rect.top, l->rect.left + w, l->rect.top + h});
            break;
        }
        default: {
            // Copied before the removal, because l refers to the compositor's own layer. The key
            // passed to add_layer may be k itself, which is not in the stack at that moment.
            Layer copy = *l;
            c.remove_layer(k);
            c.add_layer(std::move(copy), static_cast<LayerKey>(pick(1, 4)));
            break;
        }
        }
        c.compose();
        expect_matches_reference(c, ("step " + std::to_string(step)).c_str());
        // Later steps build on this one's state, so going on would only repeat the same mismatch.
        if (HasFailure())
            return;
    }
}

TEST(Compositor, RedrawsOnlyWhatWasDamaged) {
    Compositor c(SIZE{40, 40});
    auto s = solid(20, 20, 0x00aa0000u);
    c.add_layer(Layer{1, s, RECT{10, 10, 30, 30}, std::nullopt, true});
    c.compose();
    // The store changes everywhere, but only a corner is reported.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            s->set_pixel(x, y, 0x0000bb00u);
    // Damage is given in layer coordinates: 0 to 5 in a layer placed at 10 becomes 10 to 15 on the
    // screen. Pixel 12,12 falls inside that; 20,20 does not and keeps the old colour.
    c.damage_layer(1, RECT{0, 0, 5, 5});
    EXPECT_EQ(c.damaged().bounds().left, 10);
    EXPECT_EQ(c.damaged().bounds().right, 15);
    ASSERT_TRUE(c.compose());
    EXPECT_EQ(c.frame().pixel(12, 12), 0x0000bb00u);
    EXPECT_EQ(c.frame().pixel(20, 20), 0x00aa0000u); // not redrawn
}

TEST(Compositor, ChangesDamageExactlyTheAreasThatShowThem) {
    Compositor c(SIZE{100, 100});
    HeadlessDriver d(SIZE{100, 100});
    c.add_layer(Layer{1, solid(20, 20, 1), RECT{0, 0, 20, 20}, std::nullopt, true});
    c.add_layer(Layer{2, solid(10, 10, 2), RECT{50, 50, 60, 60}, std::nullopt, true});
    c.present(d);

    // Where it was and where it is now; the gap between stays clean.
    c.move_layer(1, RECT{30, 0, 50, 20});
    const gdi::Region moved = gdi::Region(RECT{0, 0, 20, 20}) | gdi::Region(RECT{30, 0, 50, 20});
    EXPECT_TRUE(c.damaged() == moved);
    c.present(d);
    EXPECT_TRUE(gdi::Region::from_rects(d.last_dirty()) == moved);

    // Hiding and showing damage the layer's pixels; hiding a hidden layer
    // damages nothing.
    c.set_visible(2, false);
    EXPECT_TRUE(c.damaged() == gdi::Region(RECT{50, 50, 60, 60}));
    // Uses up the damage from the first hide, which would otherwise hide the fact that the second
    // adds none.
    c.compose();
    c.set_visible(2, false);
    EXPECT_FALSE(c.has_damage());
    // Painting into a hidden layer shows nowhere.
    c.damage_layer(2, RECT{0, 0, 10, 10});
    EXPECT_FALSE(c.has_damage());
    // The same stack set again changes nothing.
    std::vector<Layer> same = c.layers();
    c.set_layers(same);
    EXPECT_FALSE(c.has_damage());
    // Damage outside the screen is dropped.
    c.damage(RECT{200, 200, 300, 300});
    EXPECT_FALSE(c.has_damage());
}

TEST(Compositor, IgnoresUnknownKeysAndMonochromeStores) {
    Compositor c(SIZE{20, 20});
    // Clears the startup damage, so that has_damage() below answers for the unknown keys alone.
    c.compose();
    c.move_layer(42, RECT{0, 0, 5, 5});
    c.set_visible(42, true);
    c.remove_layer(42);
    EXPECT_FALSE(c.has_damage());
    // The one-bit store is accepted as a layer but not drawn: pixel 2,2 lies inside its rectangle
    // and still shows the desktop.
    c.add_layer(Layer{1, gdi::Surface::create(8, 8, 1), RECT{0, 0, 8, 8}, std::nullopt, true});
    c.compose();
    EXPECT_EQ(c.frame().pixel(2, 2), c.desktop_pixel());
}

// A driver that shows each window on its own gets each layer's own changes
// in window coordinates, off the screen too, and no pixels for what only
// moves, restacks or hides a window.
TEST(Compositor, APerWindowDriverGetsEachLayersOwnDamage) {
    Compositor c(SIZE{64, 48}, true);
    test::WindowDriver d(SIZE{64, 48});
    auto whole = [](int w, int h) { return std::vector<RECT>{RECT{0, 0, w, h}}; };
    // RECT has no equality operator, so the fields are compared one by one. The order of the
    // rectangles counts too.
    auto same = [](const std::vector<RECT>& a, const std::vector<RECT>& b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right ||
                a[i].bottom != b[i].bottom)
                return false;
        return true;
    };
    c.add_layer(Layer{1, solid(20, 10, 0xFF112233), RECT{5, 5, 25, 15}, std::nullopt, true});
    // Partly beyond the screen's right and bottom edges.
    c.add_layer(Layer{2, solid(30, 20, 0xFF445566), RECT{50, 40, 80, 60}, std::nullopt, true});
    c.present(d);
    ASSERT_EQ(d.presents, 1);
    EXPECT_EQ(d.frames, 0);
    ASSERT_EQ(d.layers.size(), 2u);
    EXPECT_EQ(d.layers[0].key, 2u); // topmost first
    EXPECT_TRUE(same(d.dirty[1], whole(20, 10)));
    EXPECT_TRUE(same(d.dirty[2], whole(30, 20)));

    c.present(d);
    EXPECT_EQ(d.presents, 1) << "nothing changed";

    // The steps run in order on one compositor, each starting from the state the last one left.
    // The fields one and two hold the dirty rectangles expected for layers 1 and 2; presented is
    // false where the driver must not be called.
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<RECT> one, two;
        bool presented = true;
    } steps[] = {
        {"painted off the screen",
         [&] {
             // This corner lands at 75,55 to 80,60, outside the 64 by 48 screen, yet the driver
             // must still hear of it.
             c.damage_layer(2, RECT{25, 15, 30, 20});
         },
         {},
         {RECT{25, 15, 30, 20}}},
        {"moved",
         [&] {
             c.move_layer(1, RECT{0, 0, 20, 10});
         },
         {},
         {}},
        {"restacked",
         [&] {
             c.restack(std::vector<LayerKey>{1, 2});
         },
         {},
         {}},
        {"hidden", [&] { c.set_visible(2, false); }, {}, {}},
        {"painted while hidden", [&] { c.damage_layer(2); }, {}, {}, false},
        {"shown again", [&] { c.set_visible(2, true); }, {}, whole(30, 20)},
        {"given a shape",
         [&] {
             // The shape keeps only 4 by 4 pixels, but the whole store is expected as dirty.
             c.set_shape(1, gdi::Region(RECT{0, 0, 4, 4}));
         },
         whole(20, 10),
         {}},
        {"given a new store",
         [&] {
             c.set_surface(1, solid(10, 10, 0xFF000000), RECT{0, 0, 10, 10});
         },
         whole(10, 10),
         {}},
    };
    for (const Step& s : steps) {
        const int before = d.presents;
        s.change();
        c.present(d);
        EXPECT_EQ(d.presents, before + (s.presented ? 1 : 0)) << s.what;
        EXPECT_TRUE(same(d.dirty[1], s.one)) << s.what;
        EXPECT_TRUE(same(d.dirty[2], s.two)) << s.what;
    }
    // Key 1 is on top since the restack step, and its rectangle is the one set along with the new
    // store.
    EXPECT_EQ(d.layers[0].key, 1u);
    EXPECT_EQ(d.layers[0].rect.right, 10);
    EXPECT_TRUE(d.layer(2)->visible);

    c.remove_layer(2);
    c.present(d);
    EXPECT_EQ(d.layer(2), nullptr);
    EXPECT_EQ(d.frames, 0);
    // The frame is still there for whoever reads it.
    c.compose();
    // Pixel 2,2 lies within both the new 10 by 10 store and the 4 by 4 shape set earlier, so it
    // shows layer 1.
    EXPECT_EQ(c.frame().pixel(2, 2), 0xFF000000u);
}

} // namespace
} // namespace kestrel::user
