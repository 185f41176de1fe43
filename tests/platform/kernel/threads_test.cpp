// Threads, events, mutexes, semaphores, the waits, critical sections, the
// Interlocked calls and thread-local storage. Waits that must end by a
// signal are INFINITE; timed-out waits run on the test clock.
#include "platform/kernel/clock.h"

#include <win32/windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Installs the test clock for one test.
class ManualClock {
public:
    // set_tick_source hands back the source it replaces; keeping that in old_ lets the destructor
    // undo the swap. The clock starts at 5000 ticks, so tests compare differences in GetTickCount
    // and not absolute values.
    ManualClock() : clock_(std::make_shared<kestrel::kernel::ManualTickSource>(5000)) {
        old_ = kestrel::kernel::set_tick_source(clock_);
    }
    // Runs even when an ASSERT leaves the test early. The tests declare the clock before their
    // Closers, so it is destroyed after them and the handles close while the test clock is still
    // in place.
    ~ManualClock() { kestrel::kernel::set_tick_source(old_); }

private:
    std::shared_ptr<kestrel::kernel::ManualTickSource> clock_;
    std::shared_ptr<kestrel::kernel::TickSource> old_;
};

// Closes its handle at the end of the scope, also after a failed ASSERT. It is meant to be
// initialised in place: a copy would close the same handle twice.
struct Closer {
    HANDLE h;
    ~Closer() { CloseHandle(h); }
};

// The first thread is parked on an event so that it can be examined while it is certainly alive,
// then let go and joined. The second starts suspended, which gives the same certainty without an
// event.
TEST(Threads, RunReportTheirIdAndExitCodeAndSignalTheirHandle) {
    struct Shared {
        DWORD id_inside = 0;
        HANDLE go = nullptr;
    } shared;
    // Manual reset and not yet set: the thread blocks on it until SetEvent below.
    shared.go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Closer go{shared.go};
    DWORD id = 0;
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* s = static_cast<Shared*>(p);
            // Stored before the wait, but the test reads it after the join, so the two threads do
            // not touch it at the same time.
            s->id_inside = GetCurrentThreadId();
            WaitForSingleObject(s->go, INFINITE);
            return 42;
        },
        &shared, 0, &id);
    ASSERT_TRUE(t);
    Closer tc{t};
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_EQ(GetThreadId(t), id);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    // Not a race: the thread cannot get past its wait before SetEvent, so it must still be running
    // here. A timeout of 0 on the next line polls the handle without blocking.
    EXPECT_EQ(code, DWORD{STILL_ACTIVE});
    EXPECT_EQ(WaitForSingleObject(t, 0), DWORD{WAIT_TIMEOUT});
    SetEvent(shared.go);
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(shared.id_inside, id);
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0); // stays signalled

    // ExitThread ends the thread where it stands; a suspended thread waits
    // for ResumeThread before running at all.
    static int ran;
    // The thread procedure has to be a lambda without captures to convert to a function pointer,
    // so it reaches this flag as a static. A static outlives the test body, hence the explicit
    // reset for repeated runs in one process.
    ran = 0;
    HANDLE s = CreateThread(
        nullptr, 64 * 1024,
        [](LPVOID) -> DWORD {
            ran = 1;
            // Does not return, so the lambda needs no return statement and 7 becomes the exit
            // code.
            ExitThread(7);
        },
        nullptr, CREATE_SUSPENDED, nullptr);
    ASSERT_TRUE(s);
    Closer sc{s};
    EXPECT_EQ(WaitForSingleObject(s, 0), DWORD{WAIT_TIMEOUT});
    EXPECT_EQ(ran, 0);
    // The result is the suspend count before the call: 1 from CREATE_SUSPENDED, which drops to 0
    // and lets the thread run.
    EXPECT_EQ(ResumeThread(s), 1u);
    EXPECT_EQ(WaitForSingleObject(s, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(GetExitCodeThread(s, &code));
    EXPECT_EQ(code, 7u);

    // Failure is a null handle here, not INVALID_HANDLE_VALUE.
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    EXPECT_FALSE(GetExitCodeThread(shared.go, &code)); // an event is no thread
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
}

TEST(Events, ResetAsTheyWereMadeAndShareTheirNames) {
    ManualClock clock;
    // The two flags are manual reset, then initial state. Both events start set and differ in the
    // reset kind alone, so the second wait on each tells them apart.
    HANDLE automatic = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    HANDLE manual = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    Closer a{automatic}, m{manual};
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), DWORD{WAIT_TIMEOUT}); // taken
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0); // until reset
    EXPECT_TRUE(ResetEvent(manual));
    // A timed wait on the test clock takes its time at once.
    DWORD before = GetTickCount();
    EXPECT_EQ(WaitForSingleObject(manual, 250), DWORD{WAIT_TIMEOUT});
    // An exact match is possible because the wait itself moves the test clock. The unsigned
    // subtraction would also hold across a wrap of the counter.
    EXPECT_EQ(GetTickCount() - before, 250u);
    // A pulse with nobody waiting leaves either kind reset.
    EXPECT_TRUE(PulseEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), DWORD{WAIT_TIMEOUT});

    HANDLE named = CreateEventW(nullptr, TRUE, FALSE, u"Kestrel.Ready");
    ASSERT_TRUE(named);
    // A successful create reports through the last error whether the object is new, so it has to
    // be read before another call overwrites it.
    EXPECT_EQ(GetLastError(), DWORD{ERROR_SUCCESS});
    // Asks for an automatic event that starts set. The name exists, so both flags are ignored and
    // the call yields another handle to the first event.
    HANDLE again = CreateEventW(nullptr, FALSE, TRUE, u"Kestrel.Ready");
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ALREADY_EXISTS});
    // The narrow call finds the event made by the wide one: both forms look in the same set of
    // names.
    HANDLE opened = OpenEventA(EVENT_ALL_ACCESS, FALSE, "Kestrel.Ready");
    ASSERT_TRUE(again && opened);
    EXPECT_EQ(WaitForSingleObject(again, 0), DWORD{WAIT_TIMEOUT}); // its state is the first's
    // Set through the third handle and seen through the first, which shows that the handles lead
    // to one object.
    SetEvent(opened);
    EXPECT_EQ(WaitForSingleObject(named, 0), WAIT_OBJECT_0);
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"Kestrel.Ready"), nullptr); // taken by an event
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
    EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"kestrel.ready"), nullptr); // names keep case
    EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});
    // The name lives as long as a handle to the object is open, so the three must go before the
    // open below can fail.
    for (HANDLE h : {named, again, opened})
        EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"Kestrel.Ready"), nullptr); // gone with them
    // Nothing has been created since the close, so the old handle value cannot have been given to
    // a new object.
    EXPECT_FALSE(SetEvent(named));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
    EXPECT_FALSE(CloseHandle(named));
}

TEST(Mutexes, AreRecursiveOwnedAndAbandonedWithTheirThread) {
    // TRUE makes this thread the owner with a count of 1. The wait raises it to 2 and the first
    // release lowers it to 1, so the mutex is still held when the probe thread tries it. The
    // release after the probe brings it to 0, and one more fails.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
    Closer mc{mutex};
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); // the owner again
    EXPECT_TRUE(ReleaseMutex(mutex));
    // Another thread can neither take it nor release it.
    struct Probe {
        HANDLE mutex;
        DWORD wait = 0, release_error = 0;
    } probe{mutex};
    auto other = [](LPVOID p) -> DWORD {
        auto* s = static_cast<Probe*>(p);
        s->wait = WaitForSingleObject(s->mutex, 0);
        // If the release wrongly succeeded, release_error would keep its 0 and the check for
        // ERROR_NOT_OWNER would fail.
        if (!ReleaseMutex(s->mutex))
            s->release_error = GetLastError();
        return 0;
    };
    HANDLE t = CreateThread(nullptr, 0, other, &probe, 0, nullptr);
    // The join must come before probe is read: the thread writes to it on this stack.
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    EXPECT_EQ(probe.wait, DWORD{WAIT_TIMEOUT});
    EXPECT_EQ(probe.release_error, DWORD{ERROR_NOT_OWNER});
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex)); // released as often as taken
    EXPECT_EQ(GetLastError(), DWORD{ERROR_NOT_OWNER});

    // A thread that ends holding it abandons it to the next waiter.
    t = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(p), INFINITE); },
        mutex, 0, nullptr);
    // The mutex was free, so the thread takes it without blocking and returns still holding it.
    // The join makes sure the thread has ended before the next wait.
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    // WAIT_ABANDONED is a successful wait with a warning: ownership passes to this thread, which
    // therefore has to release it.
    EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), DWORD{WAIT_ABANDONED});
    EXPECT_TRUE(ReleaseMutex(mutex)); // and the next waiter owns it
}

// The count runs 1, then 0 after the first wait, then 2 after the release. Another release of 2
// would make 4, above the maximum of 3, and is refused whole.
TEST(Semaphores, CountWithinTheirMaximum) {
    EXPECT_EQ(CreateSemaphoreW(nullptr, 3, 2, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    HANDLE sem = CreateSemaphoreW(nullptr, 1, 3, nullptr);
    Closer sc{sem};
    EXPECT_EQ(WaitForSingleObject(sem, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(sem, 0), DWORD{WAIT_TIMEOUT});
    // A count cannot be -1, so reading 0 afterwards proves that the call wrote it.
    LONG previous = -1;
    EXPECT_TRUE(ReleaseSemaphore(sem, 2, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(ReleaseSemaphore(sem, 2, &previous));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_TOO_MANY_POSTS});
    EXPECT_EQ(previous, 0); // untouched by the failure
    EXPECT_FALSE(ReleaseSemaphore(sem, 0, nullptr));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

TEST(Waits, AnyTakesTheFirstReadyAndAllTakesEverythingAtOnce) {
    ManualClock clock;
    HANDLE e1 = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE e2 = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    HANDLE sem = CreateSemaphoreW(nullptr, 1, 1, nullptr);
    Closer c1{e1}, c2{e2}, c3{sem};
    // The order matters: when several objects are ready, a wait for any of them reports the lowest
    // index.
    HANDLE set[] = {e1, e2, sem};
    // e1 is unset, so index 1 wins and e2 resets itself. The semaphore, though ready too, keeps
    // its count of 1 for the next call, which reports index 2 and leaves nothing for the third.
    EXPECT_EQ(WaitForMultipleObjects(3, set, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(3, set, FALSE, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForMultipleObjects(3, set, FALSE, 100), DWORD{WAIT_TIMEOUT});

    // Wait-all takes nothing until everything is ready.
    SetEvent(e1);
    ReleaseSemaphore(sem, 1, nullptr);
    // e1 and the semaphore are ready but e2 is not, so the call times out and must leave both as
    // they were.
    EXPECT_EQ(WaitForMultipleObjects(3, set, TRUE, 0), DWORD{WAIT_TIMEOUT});
    EXPECT_EQ(WaitForSingleObject(e1, 0), WAIT_OBJECT_0); // still set: not taken
    // The check above consumed e1, so it has to be set again before the wait for everything can
    // succeed.
    SetEvent(e1);
    SetEvent(e2);
    EXPECT_EQ(WaitForMultipleObjects(3, set, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(3, set, FALSE, 0), DWORD{WAIT_TIMEOUT}); // all taken

    struct Case {
        const char* what;
        // Kept apart from the vector's size so that a row can pass a count of 0 with a valid
        // array.
        DWORD count;
        std::vector<HANDLE> handles;
        BOOL all;
        DWORD error;
    } cases[] = {
        {"no handles", 0, {e1}, FALSE, ERROR_INVALID_PARAMETER},
        {"too many", MAXIMUM_WAIT_OBJECTS + 1, std::vector<HANDLE>(65, e1), FALSE,
         ERROR_INVALID_PARAMETER},
        {"one object twice, all", 2, {e1, e1}, TRUE, ERROR_INVALID_PARAMETER},
        {"garbage", 2, {e1, reinterpret_cast<HANDLE>(0x1234)}, FALSE, ERROR_INVALID_HANDLE},
        {"closed", 1, {nullptr}, FALSE, ERROR_INVALID_HANDLE},
    };
    for (const auto& c : cases) {
        // Clears what the previous row left. Several rows expect the same code, and a stale one
        // would let a call that set nothing pass.
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles.data(), c.all, 0), WAIT_FAILED)
            << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
}

TEST(Threads, WorkersShareCountersThroughSectionsAndInterlockedCalls) {
    struct Work {
        CRITICAL_SECTION cs;
        long plain = 0;
        LONG atomic = 0;
        LONGLONG wide = 0;
    } work;
    InitializeCriticalSection(&work.cs);
    // Constants like these can be used inside the lambda without a capture, which keeps it
    // convertible to a thread procedure.
    constexpr int kThreads = 4, kRounds = 2000;
    std::vector<HANDLE> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.push_back(CreateThread(
            nullptr, 0,
            [](LPVOID p) -> DWORD {
                auto* w = static_cast<Work*>(p);
                for (int r = 0; r < kRounds; ++r) {
                    EnterCriticalSection(&w->cs);
                    // The owner enters again without blocking. The section is freed once both
                    // entries are matched by a leave.
                    EnterCriticalSection(&w->cs); // recursive
                    ++w->plain;
                    LeaveCriticalSection(&w->cs);
                    LeaveCriticalSection(&w->cs);
                    // Outside the section on purpose: the threads really compete here, so a lost
                    // update would show in the total.
                    InterlockedIncrement(&w->atomic);
                    InterlockedExchangeAdd64(&w->wide, 3);
                }
                return 0;
            },
            &work, 0, nullptr));
    // Joins the four workers before the totals are read: 4 * 2000 = 8000 for the two counters, and
    // 3 * 8000 = 24000 for the wide one.
    EXPECT_EQ(WaitForMultipleObjects(kThreads, threads.data(), TRUE, INFINITE), WAIT_OBJECT_0);
    for (HANDLE t : threads)
        CloseHandle(t);
    EXPECT_EQ(work.plain, kThreads * kRounds);
    EXPECT_EQ(work.atomic, kThreads * kRounds);
    EXPECT_EQ(work.wide, 3LL * kThreads * kRounds);

    // A section held here cannot be entered from elsewhere.
    EnterCriticalSection(&work.cs);
    static BOOL entered;
    // Starts as TRUE so that the FALSE checked below must come from the thread.
    entered = TRUE;
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            // Has to be the call that does not wait: EnterCriticalSection would block on the
            // section held by the test, which is itself waiting for this thread.
            entered = TryEnterCriticalSection(static_cast<CRITICAL_SECTION*>(p));
            return 0;
        },
        &work.cs, 0, nullptr);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    EXPECT_FALSE(entered);
    EXPECT_EQ(work.cs.RecursionCount, 1);
    LeaveCriticalSection(&work.cs);
    DeleteCriticalSection(&work.cs);

    LONG v = 5;
    EXPECT_EQ(InterlockedCompareExchange(&v, 9, 4), 5); // no match: unchanged
    EXPECT_EQ(v, 5);
    EXPECT_EQ(InterlockedCompareExchange(&v, 9, 5), 5);
    EXPECT_EQ(v, 9);
    // Exchange, Or and And return the value from before the call, while Decrement returns the new
    // one. So v goes 9, 1, 0, 6 and then 6 & 3 = 2.
    EXPECT_EQ(InterlockedExchange(&v, 1), 9);
    EXPECT_EQ(InterlockedDecrement(&v), 0);
    EXPECT_EQ(InterlockedOr(&v, 6), 0);
    EXPECT_EQ(InterlockedAnd(&v, 3), 6);
    EXPECT_EQ(v, 2);
    int target = 0;
    PVOID slot = nullptr;
    EXPECT_EQ(InterlockedCompareExchangePointer(&slot, &target, nullptr), nullptr);
    EXPECT_EQ(InterlockedExchangePointer(&slot, nullptr), &target);
}

TEST(Threads, TlsSlotsHoldAValuePerThreadAndComeBackEmpty) {
    DWORD slot = TlsAlloc();
    ASSERT_NE(slot, DWORD{TLS_OUT_OF_INDEXES});
    int mine = 1;
    EXPECT_TRUE(TlsSetValue(slot, &mine));
    struct Probe {
        DWORD slot;
        // Not null to begin with, so the null seen later must have been read by the thread.
        LPVOID seen = reinterpret_cast<LPVOID>(1);
    } probe{slot};
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* s = static_cast<Probe*>(p);
            s->seen = TlsGetValue(s->slot);
            int theirs = 2;
            TlsSetValue(s->slot, &theirs);
            return 0;
        },
        &probe, 0, nullptr);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    EXPECT_EQ(probe.seen, nullptr); // a new thread starts empty
    EXPECT_EQ(TlsGetValue(slot), &mine);
    // A stored null and a failure look alike in the return value. The last error separates them,
    // which is why success clears it.
    EXPECT_EQ(GetLastError(), DWORD{ERROR_SUCCESS});

    EXPECT_TRUE(TlsFree(slot));
    EXPECT_EQ(TlsGetValue(slot), nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    EXPECT_FALSE(TlsFree(slot));
    // This thread had stored a pointer under the same index, so the null read below shows that the
    // old value does not survive into the slot's next use.
    DWORD again = TlsAlloc();
    EXPECT_EQ(again, slot); // the lowest free slot, empty in its new life
    EXPECT_EQ(TlsGetValue(again), nullptr);
    EXPECT_TRUE(TlsFree(again));
    EXPECT_FALSE(TlsSetValue(100000, nullptr));
}

} // namespace
