// The event kernel: one message through the whole path (SendMessage ->
// bridge -> _KSH -> HandleEvent -> WNDHANDLEEVENT -> LButtonDown) against a
// bare chain of C++ virtual calls of the same depth. Both count the heap
// allocations they make per message.
#include "source/winapi/dispatch.h"
#include "source/winapi/handles.h"
#include "source/winapi/registry.h"

#include "platform/user/testing.h"
#include "runtime/object.h"

#include <win32/winuser.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
} // namespace

// The replacement pair is malloc and free underneath; GCC, seeing new
// expressions inlined next to our delete, takes it for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

using namespace kestrel;

namespace {

rt::Class& quiet_class() {
    static rt::Class& cls = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TBENCHWINDOW");
        c.add_data("hWnd", rt::Value(0));
        c.add_data("nOldProc");
        c.add_method("HandleEvent", &wnd_handle_event);
        c.add_method("LButtonDown", [](rt::Object&, rt::Args a) -> rt::Value {
            return rt::Value(a[0].as_int() + a[1].as_int());
        });
        return c;
    }();
    return cls;
}

void report_allocations(benchmark::State& state, long before) {
    const long n = g_allocations.load() - before;
    state.counters["allocs/msg"] =
        benchmark::Counter(double(n) / double(state.iterations() ? state.iterations() : 1));
}

void dispatch_kestrel(benchmark::State& state) {
    user::testing::reset();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "TBENCH";
    RegisterClassA(&wc);
    HWND h = CreateWindowExA(0, "TBENCH", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                             nullptr, nullptr);
    rt::Ref<rt::Object> obj = quiet_class().instantiate();
    obj->set("hWnd", handle_value(h));
    link_window(*obj);
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, 0x00140010); // resolve the symbols
    const long before = g_allocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, 0x00140010));
    report_allocations(state, before);
    unlink_window(*obj);
    registry_state().reset();
    user::testing::shutdown();
}

// The same six levels as plain C++: each level a virtual call into the next.
struct Level {
    virtual ~Level() = default;
    virtual long long call(unsigned msg, unsigned long long wp, long long lp) = 0;
};
struct Method final : Level {
    long long call(unsigned, unsigned long long, long long lp) override {
        return ((lp >> 16) & 0xFFFF) + (lp & 0xFFFF);
    }
};
struct Forward final : Level {
    explicit Forward(Level* next) : next(next) {}
    long long call(unsigned msg, unsigned long long wp, long long lp) override {
        return next->call(msg, wp, lp);
    }
    Level* next;
};

void dispatch_virtual(benchmark::State& state) {
    std::vector<std::unique_ptr<Level>> chain;
    chain.push_back(std::make_unique<Method>());
    for (int i = 0; i < 5; ++i)
        chain.push_back(std::make_unique<Forward>(chain.back().get()));
    Level* top = chain.back().get();
    benchmark::DoNotOptimize(top);
    const long before = g_allocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(top->call(WM_LBUTTONDOWN, MK_LBUTTON, 0x00140010));
    report_allocations(state, before);
}

} // namespace

BENCHMARK(dispatch_kestrel)->Name("dispatch/kestrel");
BENCHMARK(dispatch_virtual)->Name("dispatch/virtual");

BENCHMARK_MAIN();
