// The host driver on a real X server (tools/test starts Xvfb): a layer
// becomes an SDL window of its place, size and kind, and the host's events
// on that window come back as raw input for its layer, in screen
// coordinates.
#include "platform/user/display/driver.h"

#include "x_shape.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace kestrel::user {
namespace {

std::shared_ptr<gdi::Surface> solid(int w, int h) {
    auto s = gdi::Surface::create(w, h, 32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s->set_pixel(x, y, 0xFF336699);
    return s;
}

Layer layer(LayerKey key, RECT r, HostWindowKind kind = HostWindowKind::Normal) {
    Layer l;
    l.key = key;
    l.surface = solid(r.right - r.left, r.bottom - r.top);
    l.rect = r;
    l.kind = kind;
    l.title = "Layer " + std::to_string(key);
    return l;
}

Layer active(Layer l) {
    l.active = true;
    return l;
}

// The SDL window at a place, or null.
SDL_Window* window_at(int x, int y) {
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) {
            int wx = 0, wy = 0;
            SDL_GetWindowPosition(w, &wx, &wy);
            if (wx == x && wy == y)
                return w;
        }
    return nullptr;
}

void present(DisplayDriver& d, const std::vector<Layer>& layers) {
    std::vector<std::vector<RECT>> dirty(layers.size());
    d.present_windows(layers, dirty);
}

TEST(HostDriver, LayersBecomeHostWindowsAndTheirEventsComeBack) {
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "no $DISPLAY";
    auto d = create_display_driver("host", SIZE{320, 240});
    ASSERT_EQ(d->name(), "host");
    EXPECT_TRUE(d->per_window());
    SDL_Rect bounds{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
    EXPECT_GE(d->screen_size().cx, bounds.w) << "the host's screen, not the size asked";
    EXPECT_GE(d->screen_size().cy, bounds.h);
    d->set_clock([] { return DWORD{77}; });

    present(*d, {layer(9, RECT{200, 40, 260, 80}, HostWindowKind::Tooltip),
                 layer(8, RECT{120, 40, 180, 100}, HostWindowKind::Popup),
                 active(layer(7, RECT{20, 10, 60, 40}))});
    SDL_Window* w = window_at(20, 10);
    ASSERT_NE(w, nullptr);
    int cx = 0, cy = 0;
    SDL_GetWindowSize(w, &cx, &cy);
    EXPECT_EQ(cx, 40);
    EXPECT_EQ(cy, 30);
    EXPECT_STREQ(SDL_GetWindowTitle(w), "Layer 7");
    const Uint32 flags = SDL_GetWindowFlags(w);
    EXPECT_TRUE(flags & SDL_WINDOW_BORDERLESS);
    EXPECT_TRUE(flags & SDL_WINDOW_SHOWN);
    ASSERT_NE(window_at(120, 40), nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(window_at(120, 40)) & SDL_WINDOW_POPUP_MENU);
    ASSERT_NE(window_at(200, 40), nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(window_at(200, 40)) & SDL_WINDOW_TOOLTIP);
    const Uint32 id = SDL_GetWindowID(w);

    std::vector<RawInput> in;
    d->poll(in); // what the windows' appearance produced
    in.clear();
    auto window_event = [&](Uint8 what, int x = 0, int y = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = what;
        e.window.data1 = x;
        e.window.data2 = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    window_event(SDL_WINDOWEVENT_MOVED, 100, 50);
    window_event(SDL_WINDOWEVENT_MOVED, 100, 50);  // where it is already: nothing
    window_event(SDL_WINDOWEVENT_RESIZED, 40, 30); // as large as it is: nothing
    window_event(SDL_WINDOWEVENT_RESIZED, 70, 50);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.windowID = id;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 5;
    click.button.y = 6;
    ASSERT_EQ(SDL_PushEvent(&click), 1);
    window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    window_event(SDL_WINDOWEVENT_MINIMIZED);
    window_event(SDL_WINDOWEVENT_RESTORED);
    window_event(SDL_WINDOWEVENT_CLOSE);
    d->poll(in);

    struct Want {
        RawInputKind kind;
        POINT pt;
    } wants[] = {
        {RawInputKind::WindowMoved, POINT{100, 50}}, {RawInputKind::WindowResized, POINT{}},
        {RawInputKind::MouseDown, POINT{105, 56}},   {RawInputKind::FocusIn, POINT{}},
        {RawInputKind::WindowMinimized, POINT{}},    {RawInputKind::WindowRestored, POINT{}},
        {RawInputKind::WindowClosed, POINT{}},
    };
    // The host may add events of its own (motion, exposure); ours come in order.
    std::size_t at = 0;
    for (const Want& want : wants) {
        while (at < in.size() && in[at].kind != want.kind)
            ++at;
        ASSERT_LT(at, in.size()) << static_cast<int>(want.kind);
        const RawInput& got = in[at++];
        EXPECT_EQ(got.pt.x, want.pt.x) << static_cast<int>(want.kind);
        EXPECT_EQ(got.pt.y, want.pt.y) << static_cast<int>(want.kind);
        EXPECT_EQ(got.time, 77u);
        if (want.kind != RawInputKind::MouseDown) {
            EXPECT_EQ(got.window, 7u);
        }
    }
    EXPECT_EQ(std::count_if(in.begin(), in.end(),
                            [](const RawInput& r) { return r.kind == RawInputKind::WindowMoved; }),
              1);
    const auto resized = std::find_if(in.begin(), in.end(), [](const RawInput& r) {
        return r.kind == RawInputKind::WindowResized;
    });
    ASSERT_NE(resized, in.end());
    EXPECT_EQ(resized->size.cx, 70);
    EXPECT_EQ(resized->size.cy, 50);
    EXPECT_EQ(
        std::count_if(in.begin(), in.end(),
                      [](const RawInput& r) { return r.kind == RawInputKind::WindowResized; }),
        1);

    // The keyboard leaving for nowhere is the program losing it.
    in.clear();
    window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    d->poll(in);
    EXPECT_TRUE(std::any_of(in.begin(), in.end(),
                            [](const RawInput& r) { return r.kind == RawInputKind::FocusOut; }));

    // A layer no longer handed over has no window.
    present(*d, {layer(8, RECT{120, 40, 180, 100}, HostWindowKind::Popup)});
    EXPECT_EQ(SDL_GetWindowFromID(id), nullptr);
    EXPECT_EQ(window_at(200, 40), nullptr);
}

// The sizes the program gives its window do not come back to it as the
// host's; a size the host picks does.
TEST(HostDriver, OnlySizesOfTheHostsOwnComeBack) {
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "no $DISPLAY";
    auto d = create_display_driver("host", SIZE{320, 240});
    ASSERT_EQ(d->name(), "host");
    Layer l = active(layer(4, RECT{40, 140, 100, 200}));
    l.sizable = true;
    present(*d, {l});
    std::vector<RawInput> in;
    d->poll(in);
    for (int cx : {80, 120, 90}) {
        l.rect.right = l.rect.left + cx;
        l.surface = solid(cx, 60);
        present(*d, {l});
    }
    in.clear();
    for (int i = 0; i < 5; ++i) {
        SDL_Delay(20);
        d->poll(in);
    }
    const auto resizes = [&] {
        return std::count_if(in.begin(), in.end(), [](const RawInput& r) {
            return r.kind == RawInputKind::WindowResized;
        });
    };
    EXPECT_EQ(resizes(), 0);

    SDL_Window* w = window_at(40, 140);
    ASSERT_NE(w, nullptr);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(w);
    e.window.event = SDL_WINDOWEVENT_RESIZED;
    e.window.data1 = 80;
    e.window.data2 = 60;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    d->poll(in);
    EXPECT_EQ(resizes(), 1);
}

// A window region is the host window's shape; none is its whole rectangle.
// A request about a window the server has destroyed (a popup that went a
// moment before) is answered with an error; the program carries on.
TEST(HostDriver, AnXErrorAboutAGoneWindowDoesNotEndTheProgram) {
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "no $DISPLAY";
    auto d = create_display_driver("host", SIZE{320, 240});
    ASSERT_EQ(d->name(), "host");
    present(*d, {active(layer(5, RECT{30, 30, 90, 70}))});
    SDL_Window* w = window_at(30, 30);
    ASSERT_TRUE(w);
    ASSERT_TRUE(send_to_a_destroyed_x_window(w));
    present(*d, {});
    SUCCEED() << "still running";
}

// An error the server still owes a connection when SDL quits (its own, for
// a request it sent at the end) is survived as well.
TEST(HostDriver, AnXErrorOwedWhenTheDriverEndsDoesNotEndTheProgram) {
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "no $DISPLAY";
    auto d = create_display_driver("host", SIZE{320, 240});
    ASSERT_EQ(d->name(), "host");
    OwedXError owed;
    d.reset();
    ASSERT_TRUE(owed.settle());
    SUCCEED() << "still running";
}

TEST(HostDriver, AWindowRegionShapesTheHostWindow) {
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "no $DISPLAY";
    auto d = create_display_driver("host", SIZE{320, 240});
    ASSERT_EQ(d->name(), "host");
    Layer l = layer(5, RECT{300, 200, 340, 240});
    gdi::Region shape(RECT{0, 0, 20, 20});
    shape.unite(gdi::Region(RECT{20, 20, 40, 40}));
    l.shape = shape;
    present(*d, {l});
    SDL_Window* w = window_at(300, 200);
    ASSERT_NE(w, nullptr);
    std::vector<RECT> got = x_shape(w);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].right, 20);
    EXPECT_EQ(got[1].left, 20);
    EXPECT_EQ(got[1].bottom, 40);

    l.shape.reset();
    present(*d, {l});
    got = x_shape(w);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].right, 40);
    EXPECT_EQ(got[0].bottom, 40);
}

} // namespace
} // namespace kestrel::user
