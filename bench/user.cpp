// USER: what it costs to put windows on the screen.
#include "frame_copy.h"
#include "platform/user/compositor.h"
#include "platform/user/display/headless.h"

#include <win32/winuser.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace kestrel;

namespace {

constexpr SIZE kScreen{1024, 768};

std::shared_ptr<gdi::Surface> window_store(int w, int h, std::uint32_t pixel) {
    auto s = gdi::Surface::create(w, h, 32);
    for (int y = 0; y < h; ++y)
        std::fill(s->row32(y), s->row32(y) + w, pixel);
    return s;
}

// Three overlapping top-level windows over the desktop; every iteration
// recomposes and presents the whole 1024 x 768 frame.
void compose_frame_kestrel(benchmark::State& state) {
    user::Compositor c(kScreen);
    user::HeadlessDriver driver(kScreen);
    const RECT rects[3] = {{100, 100, 600, 500}, {300, 200, 800, 650}, {500, 50, 950, 400}};
    for (int i = 0; i < 3; ++i) {
        const RECT& r = rects[i];
        c.add_layer(user::Layer{static_cast<user::LayerKey>(i + 1),
                                window_store(r.right - r.left, r.bottom - r.top,
                                             0x00102030u * static_cast<unsigned>(i + 1)),
                                r, std::nullopt, true});
    }
    for (auto _ : state) {
        c.damage_all();
        c.present(driver);
        benchmark::DoNotOptimize(c.frame().row32(0));
    }
    state.SetBytesProcessed(state.iterations() * kScreen.cx * kScreen.cy * 4);
}
BENCHMARK(compose_frame_kestrel)->Name("compose_frame/kestrel");

// The floor: copying the frame's bytes once.
void compose_frame_memcpy(benchmark::State& state) {
    bench::copy_frame(state, static_cast<std::size_t>(kScreen.cx) * kScreen.cy * 4);
}
BENCHMARK(compose_frame_memcpy)->Name("compose_frame/memcpy");

// --- SendMessage ----------------------------------------------------------

LRESULT CALLBACK trivial_proc(HWND, UINT msg, WPARAM wp, LPARAM lp) {
    return static_cast<LRESULT>(msg + wp) + lp;
}

// A message sent to a window whose procedure does next to nothing: the cost
// of finding the window, checking the thread and calling its procedure.
void sendmessage_kestrel(benchmark::State& state) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = trivial_proc;
    wc.lpszClassName = u"BenchTrivial";
    RegisterClassW(&wc);
    HWND h = CreateWindowExW(0, u"BenchTrivial", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             nullptr, nullptr);
    WPARAM wp = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SendMessageW(h, WM_USER, wp++, 1));
    }
    DestroyWindow(h);
    UnregisterClassW(u"BenchTrivial", nullptr);
}
BENCHMARK(sendmessage_kestrel)->Name("sendmessage/kestrel");

// The same procedure called directly through its pointer.
void sendmessage_direct(benchmark::State& state) {
    WNDPROC volatile proc = trivial_proc;
    HWND h = reinterpret_cast<HWND>(0x14000001);
    WPARAM wp = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(proc(h, WM_USER, wp++, 1));
    }
}
BENCHMARK(sendmessage_direct)->Name("sendmessage/direct");

} // namespace

BENCHMARK_MAIN();
