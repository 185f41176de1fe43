#include "platform/kernel/thread.h"

#include <win32/winbase.h>

#include <atomic>
#include <cstdio>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kestrel::kernel {
namespace {

// The owner is remembered by kernel thread id (never 0 for a live thread) and
// an epoch that reset_gui_thread bumps, so a thread's cached answer from an
// earlier epoch is not trusted.
std::atomic<long> g_owner{0};
std::atomic<unsigned> g_epoch{1};

struct Cache {
    unsigned epoch = 0;
    bool owner = false;
};
thread_local Cache t_cache;

long current_tid() {
    return static_cast<long>(::syscall(SYS_gettid));
}

bool claim_or_compare() {
    long me = current_tid();
    long expected = 0;
    if (g_owner.compare_exchange_strong(expected, me))
        return true;
    return expected == me;
}

} // namespace

bool gui_thread_check(const char* api) {
    unsigned epoch = g_epoch.load(std::memory_order_acquire);
    if (t_cache.epoch == epoch && t_cache.owner)
        return true;
    bool owner = claim_or_compare();
    t_cache = {epoch, owner};
    if (owner)
        return true;
    char name[32] = "?";
    pthread_getname_np(pthread_self(), name, sizeof name);
    std::fprintf(stderr,
                 "kestrel: %s called from thread %ld (%s), but the GUI thread is %ld; "
                 "call refused\n",
                 api ? api : "(unknown)", current_tid(), name, g_owner.load());
    SetLastError(ERROR_INVALID_THREAD_ID);
    return false;
}

bool is_gui_thread() {
    return g_owner.load() == current_tid();
}

void reset_gui_thread() {
    g_owner.store(0);
    g_epoch.fetch_add(1, std::memory_order_release);
}

} // namespace kestrel::kernel
