// The dispatch path allocates nothing per message once its symbols are
// resolved: SendMessage -> bridge -> _KSH -> HandleEvent -> WNDHANDLEEVENT ->
// the method.
#include "framework/event/recorder.h"

#include "source/winapi/dispatch.h"
#include "source/winapi/handles.h"
#include "source/winapi/registry.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_allocations{0};

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// Under the sanitizer its allocator reports every malloc and new to a hook.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*,
                                                                  std::size_t),
                                                         void (*)(const volatile void*));
namespace {
void count_malloc(const volatile void*, std::size_t) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}
void ignore_free(const volatile void*) {}
[[maybe_unused]] const int g_hooked =
    __sanitizer_install_malloc_and_free_hooks(&count_malloc, &ignore_free);
} // namespace
#else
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
#endif

namespace kestrel::test {
namespace {

using V = rt::Value;

// A window class whose handlers do nothing but answer, so that what is
// counted is the dispatch itself.
rt::Class& quiet_class() {
    static rt::Class& cls = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TQUIETWINDOW");
        c.add_data("hWnd", V(0));
        c.add_data("nOldProc");
        c.add_method("HandleEvent", &wnd_handle_event);
        c.add_method("LButtonDown",
                     [](rt::Object&, rt::Args a) -> V { return V(a[0].as_int() + a[1].as_int()); });
        return c;
    }();
    return cls;
}

long allocations_for(int messages, HWND h, bool through_send) {
    const long before = g_allocations.load();
    for (int i = 0; i < messages; ++i) {
        const LRESULT r = through_send ? SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, 0x00140010)
                                       : bridge_proc(h, WM_LBUTTONDOWN, MK_LBUTTON, 0x00140010);
        if (r != 36)
            ADD_FAILURE() << "answer " << r;
    }
    return g_allocations.load() - before;
}

TEST_F(EventTest, DispatchAllocatesNothingPerMessage) {
    HWND h = CreateWindowExA(0, "TRECORD", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                             nullptr, nullptr, nullptr);
    rt::Ref<rt::Object> obj = quiet_class().instantiate();
    obj->set("hWnd", handle_value(h));
    ASSERT_EQ(link_window(*obj), 1);
    // The first messages resolve the symbols and build the class's table.
    allocations_for(10, h, true);
    // The counter sees the allocator, whatever asks it.
    {
        const long before = g_allocations.load();
        // A direct call, which unlike a new expression is never elided.
        ::operator delete(::operator new(16));
        ASSERT_GT(g_allocations.load(), before) << "the counting hook is not installed";
    }
    EXPECT_EQ(allocations_for(1000, h, false), 0);
    EXPECT_EQ(allocations_for(1000, h, true), 0);
}

} // namespace
} // namespace kestrel::test
