// The peer of the cases that make a frame: copying the frame's bytes once,
// the memory bandwidth's limit.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace kestrel::bench {

inline void copy_frame(benchmark::State& state, std::size_t bytes) {
    std::vector<std::uint8_t> src(bytes, 0x5a), dst(bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

} // namespace kestrel::bench
