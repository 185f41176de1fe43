// The folder-and-brush sample's dialog: what a full repaint costs (the
// dialog's brush, the folder, the page and its controls, composed into the
// screen frame), against copying its 600 x 400 frame once.
#include "folder_brush.h"
#include "frame_copy.h"

#include "platform/user/testing.h"

#include <benchmark/benchmark.h>

namespace {

namespace t = kestrel::user::testing;

constexpr int kWidth = 600, kHeight = 400;

void sample_repaint_kestrel(benchmark::State& state) {
    t::reset({800, 600});
    kestrel::reset_framework();
    SetCurrentDirectoryA(KESTREL_SAMPLES_DIR);
    {
        folder_brush::Sample sample;
        folder_brush::build(sample);
        sample.dialog->Activate({.lCentered = false, .lModal = false});
        t::pump();
        const HWND dialog = sample.dialog->hwnd();
        for (auto _ : state) {
            RedrawWindow(dialog, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            benchmark::DoNotOptimize(t::screen_pixel(kWidth / 2, kHeight / 2));
        }
        t::shutdown();
    }
    kestrel::reset_framework();
    kestrel::rt::collect();
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(sample_repaint_kestrel)->Name("sample_repaint/kestrel");

// The floor: the dialog's frame copied once.
void sample_repaint_memcpy(benchmark::State& state) {
    kestrel::bench::copy_frame(state, static_cast<std::size_t>(kWidth) * kHeight * 4);
}
BENCHMARK(sample_repaint_memcpy)->Name("sample_repaint/memcpy");

} // namespace

BENCHMARK_MAIN();
