// The cycle collector against CPython's: one full collection of a graph of
// 1 000 000 containers, half of them held from a root and half in garbage
// pairs that hold each other, timed per container (reclaiming the garbage
// included).
//
// gc_collect/kestrel   rt::collect() over arrays
// gc_collect/cpython   gc.collect() over lists of the same shape, timed
//                      inside a python3 process and reported here
#include "runtime/collector.h"
#include "runtime/value.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace kestrel::rt;

namespace {

constexpr int kContainers = 1000000;
constexpr int kIterations = 5;

// The root holds half the containers; the rest are pairs a <-> b that
// nothing else holds.
Value build_graph() {
    Value root = Value::array(kContainers / 2 - 1);
    for (Value& item : root.array_ptr()->items())
        item = Value::array();
    for (int i = 0; i < kContainers / 4; ++i) {
        Value a = Value::array(1);
        Value b = Value::array({a});
        a.array_ptr()->set1(1, b);
    }
    return root;
}

void gc_collect_kestrel(benchmark::State& state) {
    const std::size_t threshold = collect_threshold();
    set_collect_threshold(0); // only the timed collection runs
    for (auto _ : state) {
        Value root = build_graph();
        const auto start = std::chrono::steady_clock::now();
        const std::size_t reclaimed = collect();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(reclaimed);
        state.SetIterationTime(took.count() / kContainers);
        if (reclaimed != kContainers / 2)
            state.SkipWithError("the collection missed garbage");
    }
    set_collect_threshold(threshold);
}
BENCHMARK(gc_collect_kestrel)
    ->Name("gc_collect/kestrel")
    ->UseManualTime()
    ->Iterations(kIterations)
    ->Unit(benchmark::kNanosecond);

// The same graph and collection in CPython; one line per run with the
// seconds per container.
constexpr const char* kPeerScript = R"(
import gc, sys, time
gc.disable()
n, runs = int(sys.argv[1]), int(sys.argv[2])
for _ in range(runs):
    root = [[] for _ in range(n // 2 - 1)]
    for _ in range(n // 4):
        a = []
        b = [a]
        a.append(b)
    del a, b
    start = time.perf_counter()
    gc.collect()
    print((time.perf_counter() - start) / n, flush=True)
    del root
)";

std::vector<double> run_peer() {
    std::string command = "python3 -c '";
    command += kPeerScript;
    command += "' " + std::to_string(kContainers) + " " + std::to_string(kIterations);
    std::vector<double> times;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return times;
    double t = 0;
    while (std::fscanf(p, "%lf", &t) == 1)
        times.push_back(t);
    pclose(p);
    return times;
}

void gc_collect_cpython(benchmark::State& state) {
    const std::vector<double> times = run_peer();
    if (times.size() < kIterations) {
        state.SkipWithError("python3 did not run");
        return;
    }
    std::size_t next = 0;
    for (auto _ : state)
        state.SetIterationTime(times[next++ % times.size()]);
}
BENCHMARK(gc_collect_cpython)
    ->Name("gc_collect/cpython")
    ->UseManualTime()
    ->Iterations(kIterations)
    ->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
