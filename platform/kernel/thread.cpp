// The GUI thread's claim, critical sections, the Interlocked calls and
// thread-local storage. Threads themselves and the waits are in sync.cpp.
#include "platform/kernel/thread.h"

#include <win32/winbase.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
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

unsigned long gui_thread_id() {
    return static_cast<unsigned long>(g_owner.load());
}

void reset_gui_thread() {
    g_owner.store(0);
    g_epoch.fetch_add(1, std::memory_order_release);
}

} // namespace kestrel::kernel

// --- Critical sections -------------------------------------------------------------
// The lock lives behind DebugInfo; OwningThread and RecursionCount hold the
// owner's id and depth as documented, so a recursive enter needs no lock.

namespace kestrel::kernel {
namespace {

struct SectionLock {
    std::mutex mutex;
};

DWORD self_id() {
    return static_cast<DWORD>(current_tid());
}

HANDLE owner_of(LPCRITICAL_SECTION cs) {
    return __atomic_load_n(&cs->OwningThread, __ATOMIC_ACQUIRE);
}

// A zero-filled section that was never initialised gets its lock on first
// use rather than failing under the caller.
SectionLock& section_lock(LPCRITICAL_SECTION cs) {
    void* lock = __atomic_load_n(&cs->DebugInfo, __ATOMIC_ACQUIRE);
    if (lock)
        return *static_cast<SectionLock*>(lock);
    auto* fresh = new SectionLock;
    void* expected = nullptr;
    if (__atomic_compare_exchange_n(&cs->DebugInfo, &expected, fresh, false, __ATOMIC_ACQ_REL,
                                    __ATOMIC_ACQUIRE))
        return *fresh;
    delete fresh;
    return *static_cast<SectionLock*>(expected);
}

void take_ownership(LPCRITICAL_SECTION cs) {
    cs->RecursionCount = 1;
    cs->LockCount = 0;
    __atomic_store_n(&cs->OwningThread, reinterpret_cast<HANDLE>(std::uintptr_t{self_id()}),
                     __ATOMIC_RELEASE);
}

bool owned_by_me(LPCRITICAL_SECTION cs) {
    return owner_of(cs) == reinterpret_cast<HANDLE>(std::uintptr_t{self_id()});
}

} // namespace
} // namespace kestrel::kernel

WINBASEAPI void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION cs) {
    InitializeCriticalSectionEx(cs, 0, 0);
}

WINBASEAPI BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spin) {
    return InitializeCriticalSectionEx(cs, spin, 0);
}

WINBASEAPI BOOL WINAPI InitializeCriticalSectionEx(LPCRITICAL_SECTION cs, DWORD spin, DWORD) {
    if (!cs) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *cs = CRITICAL_SECTION{};
    cs->DebugInfo = new kestrel::kernel::SectionLock;
    cs->LockCount = -1;
    cs->SpinCount = spin;
    return TRUE;
}

WINBASEAPI void WINAPI EnterCriticalSection(LPCRITICAL_SECTION cs) {
    using namespace kestrel::kernel;
    if (owned_by_me(cs)) {
        ++cs->RecursionCount;
        return;
    }
    section_lock(cs).mutex.lock();
    take_ownership(cs);
}

WINBASEAPI BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
    using namespace kestrel::kernel;
    if (owned_by_me(cs)) {
        ++cs->RecursionCount;
        return TRUE;
    }
    if (!section_lock(cs).mutex.try_lock())
        return FALSE;
    take_ownership(cs);
    return TRUE;
}

WINBASEAPI void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION cs) {
    using namespace kestrel::kernel;
    // Leaving a section the thread does not hold would unlock another
    // thread's lock: it is ignored.
    if (!owned_by_me(cs))
        return;
    if (--cs->RecursionCount > 0)
        return;
    cs->LockCount = -1;
    __atomic_store_n(&cs->OwningThread, HANDLE{}, __ATOMIC_RELEASE);
    section_lock(cs).mutex.unlock();
}

WINBASEAPI void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION cs) {
    if (!cs)
        return;
    delete static_cast<kestrel::kernel::SectionLock*>(cs->DebugInfo);
    *cs = CRITICAL_SECTION{};
}

WINBASEAPI DWORD WINAPI SetCriticalSectionSpinCount(LPCRITICAL_SECTION cs, DWORD spin) {
    DWORD old = static_cast<DWORD>(cs->SpinCount);
    cs->SpinCount = spin;
    return old;
}

// --- Interlocked ---------------------------------------------------------------------

namespace {
template <class T>
T* plain(T volatile* p) {
    return const_cast<T*>(p);
}

// Answers the value found, whether or not it was replaced.
template <class T>
T compare_exchange(T volatile* p, T exchange, T comperand) {
    __atomic_compare_exchange_n(plain(p), &comperand, exchange, false, __ATOMIC_SEQ_CST,
                                __ATOMIC_SEQ_CST);
    return comperand;
}
} // namespace

WINBASEAPI LONG WINAPI InterlockedIncrement(LONG volatile* p) {
    return __atomic_add_fetch(plain(p), 1, __ATOMIC_SEQ_CST);
}
WINBASEAPI LONG WINAPI InterlockedDecrement(LONG volatile* p) {
    return __atomic_sub_fetch(plain(p), 1, __ATOMIC_SEQ_CST);
}
WINBASEAPI LONG WINAPI InterlockedExchange(LONG volatile* p, LONG v) {
    return __atomic_exchange_n(plain(p), v, __ATOMIC_SEQ_CST);
}
WINBASEAPI LONG WINAPI InterlockedExchangeAdd(LONG volatile* p, LONG v) {
    return __atomic_fetch_add(plain(p), v, __ATOMIC_SEQ_CST);
}
WINBASEAPI LONG WINAPI InterlockedCompareExchange(LONG volatile* p, LONG exchange, LONG comperand) {
    return compare_exchange(p, exchange, comperand);
}
WINBASEAPI LONG WINAPI InterlockedAnd(LONG volatile* p, LONG v) {
    return __atomic_fetch_and(plain(p), v, __ATOMIC_SEQ_CST);
}
WINBASEAPI LONG WINAPI InterlockedOr(LONG volatile* p, LONG v) {
    return __atomic_fetch_or(plain(p), v, __ATOMIC_SEQ_CST);
}
WINBASEAPI LONG WINAPI InterlockedXor(LONG volatile* p, LONG v) {
    return __atomic_fetch_xor(plain(p), v, __ATOMIC_SEQ_CST);
}
WINBASEAPI LONGLONG WINAPI InterlockedIncrement64(LONGLONG volatile* p) {
    return __atomic_add_fetch(plain(p), 1, __ATOMIC_SEQ_CST);
}
WINBASEAPI LONGLONG WINAPI InterlockedDecrement64(LONGLONG volatile* p) {
    return __atomic_sub_fetch(plain(p), 1, __ATOMIC_SEQ_CST);
}
WINBASEAPI LONGLONG WINAPI InterlockedExchange64(LONGLONG volatile* p, LONGLONG v) {
    return __atomic_exchange_n(plain(p), v, __ATOMIC_SEQ_CST);
}
WINBASEAPI LONGLONG WINAPI InterlockedExchangeAdd64(LONGLONG volatile* p, LONGLONG v) {
    return __atomic_fetch_add(plain(p), v, __ATOMIC_SEQ_CST);
}
WINBASEAPI LONGLONG WINAPI InterlockedCompareExchange64(LONGLONG volatile* p, LONGLONG exchange,
                                                        LONGLONG comperand) {
    return compare_exchange(p, exchange, comperand);
}
WINBASEAPI PVOID WINAPI InterlockedExchangePointer(PVOID volatile* p, PVOID v) {
    return __atomic_exchange_n(plain(p), v, __ATOMIC_SEQ_CST);
}
WINBASEAPI PVOID WINAPI InterlockedCompareExchangePointer(PVOID volatile* p, PVOID exchange,
                                                          PVOID comperand) {
    return compare_exchange(p, exchange, comperand);
}

// --- Thread-local storage ----------------------------------------------------------------
// Each slot has a generation that TlsAlloc moves on, so a value a thread set
// in a slot since freed reads as null in the slot's next life, as Win32 clears
// freed slots in every thread.

namespace kestrel::kernel {
namespace {

constexpr DWORD kTlsSlots = 1088;

struct TlsSlots {
    std::mutex lock;
    std::array<bool, kTlsSlots> used{};
    std::array<std::uint64_t, kTlsSlots> generation{};
};

TlsSlots& tls_slots() {
    static auto* s = new TlsSlots;
    return *s;
}

struct TlsValue {
    std::uint64_t generation = 0;
    LPVOID value = nullptr;
};
thread_local std::array<TlsValue, kTlsSlots> t_tls;

// The slot's generation while it is allocated; 0 when it is free.
std::uint64_t live_generation(DWORD index) {
    if (index >= kTlsSlots)
        return 0;
    TlsSlots& s = tls_slots();
    std::lock_guard lock(s.lock);
    return s.used[index] ? s.generation[index] : 0;
}

} // namespace
} // namespace kestrel::kernel

WINBASEAPI DWORD WINAPI TlsAlloc(void) {
    using namespace kestrel::kernel;
    TlsSlots& s = tls_slots();
    std::lock_guard lock(s.lock);
    for (DWORD i = 0; i < kTlsSlots; ++i) {
        if (s.used[i])
            continue;
        s.used[i] = true;
        ++s.generation[i];
        return i;
    }
    SetLastError(ERROR_NO_MORE_ITEMS);
    return TLS_OUT_OF_INDEXES;
}

WINBASEAPI BOOL WINAPI TlsFree(DWORD index) {
    using namespace kestrel::kernel;
    TlsSlots& s = tls_slots();
    std::lock_guard lock(s.lock);
    if (index >= kTlsSlots || !s.used[index]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    s.used[index] = false;
    return TRUE;
}

WINBASEAPI LPVOID WINAPI TlsGetValue(DWORD index) {
    using namespace kestrel::kernel;
    std::uint64_t gen = live_generation(index);
    if (!gen) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A successful read clears the last error, so a null value can be told
    // from a failure.
    SetLastError(ERROR_SUCCESS);
    const TlsValue& v = t_tls[index];
    return v.generation == gen ? v.value : nullptr;
}

WINBASEAPI BOOL WINAPI TlsSetValue(DWORD index, LPVOID value) {
    using namespace kestrel::kernel;
    std::uint64_t gen = live_generation(index);
    if (!gen) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    t_tls[index] = {gen, value};
    return TRUE;
}
