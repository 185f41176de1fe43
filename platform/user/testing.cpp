// The test helpers of testing.h.
#include "platform/user/testing.h"

#include "platform/kernel/clock.h"
#include "platform/kernel/thread.h"
#include "platform/user/wm.h"

namespace kestrel::user::testing {

namespace {

// Shared with the kernel, which reads the time from this same object, so advancing it here moves
// the kernel's ticks. It is null before the first reset and after shutdown.
std::shared_ptr<kernel::ManualTickSource> g_clock;
bool g_quit = false;
// Not owning: the driver is handed over to install_driver, so this must be cleared when the window
// state is dropped.
HeadlessDriver* g_headless = nullptr;

} // namespace

void reset(SIZE screen, DWORD start_ms) {
    kernel::reset_gui_thread();
    reset_user_state();
    g_clock = std::make_shared<kernel::ManualTickSource>(start_ms);
    kernel::set_tick_source(g_clock);
    g_quit = false;
    auto d = std::make_unique<HeadlessDriver>(screen);
    g_headless = d.get();
    user_state();
    install_driver(std::move(d));
    // The desktop takes the screen's size.
    if (Window* desk = lookup_window(user_state().desktop)) {
        desk->window = RECT{0, 0, screen.cx, screen.cy};
        desk->client = desk->window;
    }
}

void shutdown() {
    reset_user_state();
    g_headless = nullptr;
    kernel::set_tick_source(nullptr);
    g_clock.reset();
}

HeadlessDriver& headless() {
    // A first use without a reset builds the default screen, so a test wanting another size must
    // call reset first.
    if (!g_headless)
        reset();
    return *g_headless;
}

DWORD clock() {
    return static_cast<DWORD>(kernel::tick_count_ms());
}

void advance(DWORD ms) {
    if (g_clock)
        g_clock->advance(ms);
}

void inject(RawInput in) {
    // A time of 0 means unset: started at 1000 and advanced by 250, the event is stamped 1250.
    if (!in.time)
        in.time = clock();
    headless().inject(std::move(in));
}

void key(UINT vk, bool down) {
    RawInput in;
    in.kind = down ? RawInputKind::KeyDown : RawInputKind::KeyUp;
    in.vk = vk;
    in.scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    // These keys share scan codes with others (the left arrow with numpad 4, right Ctrl with
    // left), so only this flag tells them apart.
    in.extended = vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN ||
                  vk == VK_HOME || vk == VK_END || vk == VK_PRIOR || vk == VK_NEXT ||
                  vk == VK_INSERT || vk == VK_DELETE || vk == VK_RCONTROL || vk == VK_RMENU;
    inject(std::move(in));
}

void mouse_move(POINT screen) {
    RawInput in;
    in.kind = RawInputKind::MouseMove;
    in.pt = screen;
    inject(std::move(in));
}

void mouse_button(POINT screen, MouseButton b, bool down) {
    RawInput in;
    in.kind = down ? RawInputKind::MouseDown : RawInputKind::MouseUp;
    in.pt = screen;
    in.button = b;
    inject(std::move(in));
}

void click(POINT screen, MouseButton b) {
    // The clock stands still between these events, so two clicks in a row are 0 ms apart unless
    // the test advances it.
    mouse_move(screen);
    mouse_button(screen, b, true);
    mouse_button(screen, b, false);
}

void wheel(POINT screen, int delta) {
    RawInput in;
    in.kind = RawInputKind::MouseWheel;
    in.pt = screen;
    in.wheel_delta = delta;
    inject(std::move(in));
}

int pump(int limit) {
    int n = 0;
    MSG m;
    // The limit is tested before the read, so a message beyond it stays queued. It also ends a
    // loop that a window never validating its WM_PAINT would keep going.
    while (n < limit && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            // Stays set until the next reset; WM_QUIT is removed but not counted.
            g_quit = true;
            break;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
        ++n;
    }
    return n;
}

bool quit_seen() {
    return g_quit;
}

const gdi::Surface& screen() {
    return screen_frame();
}

COLORREF screen_pixel(int x, int y) {
    // Drops the top byte, keeping the 24 colour bits.
    return gdi::pixel_to_colorref(screen().pixel(x, y) & 0x00ffffff);
}

} // namespace kestrel::user::testing
