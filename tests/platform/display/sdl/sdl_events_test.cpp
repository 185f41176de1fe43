#include "platform/user/compositor.h"
#include "platform/user/display/driver.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kestrel::user {
namespace {

// Runs only where there is an X display (tools/test starts Xvfb): opens the
// real host window, shows a frame and takes whatever input is there.
TEST(SdlDriver, SmokeOnARealDisplay) {
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "no $DISPLAY";
    auto d = create_display_driver("sdl", SIZE{320, 240});
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->name(), "sdl");
    EXPECT_EQ(d->screen_size().cx, 320);
    Compositor c(SIZE{320, 240});
    c.present(*d);
    RECT part{10, 10, 20, 20};
    d->present(c.frame(), std::span<const RECT>(&part, 1));
    d->wait(10);
    std::vector<RawInput> in;
    d->poll(in);
    d->set_cursor(CursorShape::Wait);
    // A picture of the program's own, replaced by another and by a shape.
    for (int side : {16, 32}) {
        CursorImage pic;
        pic.width = pic.height = side;
        pic.hotspot = POINT{side / 2, side / 2};
        pic.argb.assign(static_cast<std::size_t>(side) * side, 0xFF000000u);
        d->set_cursor_image(pic);
    }
    d->set_cursor_image(CursorImage{}); // nothing to show: the arrow
    d->set_cursor(CursorShape::IBeam);
    d->set_clipboard_text(u"kestrel \u00e9\U0001F600");
    auto back = d->clipboard_text();
    if (back) {
        EXPECT_EQ(*back, u"kestrel \u00e9\U0001F600");
    }
}

// A misspelt KESTREL_DISPLAY is taken as auto, which finds the display and
// gives each window a host window of its own.
TEST(SdlDriver, AnUnknownKindFindsTheDisplayAsAutoWould) {
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "no $DISPLAY";
    auto d = create_display_driver("sld", SIZE{320, 240});
    EXPECT_EQ(d->name(), "host");
}

// A desktop the host screen cannot hold shrinks to fit it, with a word on
// stderr, so every caption button stays on the screen.
TEST(SdlDriver, ADesktopLargerThanTheHostShrinksToFit) {
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "no $DISPLAY";
    testing::internal::CaptureStderr();
    auto d = create_display_driver("sdl", SIZE{16000, 12000});
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(d->name(), "sdl");
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    EXPECT_EQ(d->screen_size().cx, usable.w);
    EXPECT_EQ(d->screen_size().cy, usable.h);
    EXPECT_NE(said.find("larger than the host screen"), std::string::npos) << said;
    int w = 0, h = 0;
    SDL_GetWindowSize(SDL_GetWindowFromID(1), &w, &h);
    EXPECT_LE(w, usable.w);
    EXPECT_LE(h, usable.h);
}

// The first beep opens the sound device; a machine without one stays
// silent, on the speaker and on stderr.
TEST(SdlDriver, TheFirstBeepSaysNothingWithoutASoundDevice) {
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "no $DISPLAY";
    auto d = create_display_driver("sdl", SIZE{320, 240});
    ASSERT_EQ(d->name(), "sdl");
    testing::internal::CaptureStderr();
    d->beep(0);
    d->beep(0x30);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Events pushed into SDL's own queue come out of poll() as raw input, the
// way the host's would. Needs a display for the host window.
TEST(SdlDriver, TranslatesHostEvents) {
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "no $DISPLAY";
    auto d = create_display_driver("sdl", SIZE{320, 240});
    ASSERT_EQ(d->name(), "sdl");
    d->set_clock([] { return DWORD{4242}; });
    std::vector<RawInput> in;
    d->poll(in); // what the window's appearance produced
    in.clear();

    auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); };
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_A;
    e.key.keysym.sym = SDLK_a;
    e.key.repeat = 1;
    push(e);
    e = {};
    e.type = SDL_KEYUP;
    e.key.keysym.scancode = SDL_SCANCODE_RCTRL;
    e.key.keysym.sym = SDLK_RCTRL;
    push(e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 10;
    e.button.y = 20;
    push(e);
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 30;
    e.motion.y = 40;
    push(e);
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = -1;
    e.wheel.x = 2;
    push(e);
    e = {};
    e.type = SDL_DROPBEGIN;
    push(e);
    for (const char* path : {"/tmp/a b.txt", "/tmp/\xc3\xa9.bmp"}) {
        e = {};
        e.type = SDL_DROPFILE;
        e.drop.file = SDL_strdup(path); // the driver frees it, as SDL's own
        push(e);
    }
    e = {};
    e.type = SDL_DROPCOMPLETE;
    push(e);
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(e);
    e = {};
    e.type = SDL_QUIT;
    push(e);

    d->poll(in);
    // The host may add events of its own (focus, motion); look for ours in order.
    std::size_t at = 0;
    auto next = [&](RawInputKind kind) -> const RawInput* {
        while (at < in.size() && in[at].kind != kind)
            ++at;
        return at < in.size() ? &in[at++] : nullptr;
    };
    const RawInput* key = next(RawInputKind::KeyDown);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->vk, static_cast<UINT>('A'));
    EXPECT_EQ(key->scan, 0x1Eu);
    EXPECT_TRUE(key->repeat);
    EXPECT_EQ(key->time, 4242u);
    const RawInput* up = next(RawInputKind::KeyUp);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->vk, 0x11u);
    EXPECT_TRUE(up->extended);
    const RawInput* down = next(RawInputKind::MouseDown);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->button, MouseButton::Right);
    EXPECT_EQ(down->pt.x, 10);
    EXPECT_EQ(down->pt.y, 20);
    const RawInput* move = next(RawInputKind::MouseMove);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->pt.y, 40);
    const RawInput* wheel = next(RawInputKind::MouseWheel);
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->wheel_delta, -120);
    EXPECT_FALSE(wheel->horizontal);
    const RawInput* hwheel = next(RawInputKind::MouseWheel);
    ASSERT_NE(hwheel, nullptr);
    EXPECT_EQ(hwheel->wheel_delta, 240);
    EXPECT_TRUE(hwheel->horizontal);
    const RawInput* drop = next(RawInputKind::DropFiles);
    ASSERT_NE(drop, nullptr);
    ASSERT_EQ(drop->paths.size(), 2u);
    EXPECT_EQ(drop->paths[0], "/tmp/a b.txt");
    EXPECT_EQ(drop->paths[1], "/tmp/\xc3\xa9.bmp");
    EXPECT_NE(next(RawInputKind::FocusOut), nullptr);
    EXPECT_NE(next(RawInputKind::Quit), nullptr);
}

} // namespace
} // namespace kestrel::user
