// Threads and the objects they wait on: CreateThread and its exit code,
// events, mutexes and semaphores (named within the process), and the waits.
// One lock and one condition variable serve every object: a change to any
// object wakes all waiters, who look again. Waits are few and short-lived in
// a GUI program, and one lock makes wait-all atomic without more machinery.
#include "platform/kernel/sync.h"

#include "platform/kernel/clock.h"
#include "platform/kernel/strings.h"

#include <win32/winbase.h>
#include <win32/winerror.h>

#include <algorithm>
#include <condition_variable>
#include <limits.h>
#include <map>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace kestrel::kernel {

// Gives Win32 threads, events, mutexes and semaphores their state and their API calls on top of
// pthreads. All four types share one Waitable record, where the type decides which fields count,
// and one handle table under SyncState::lock. Creating or opening enters a record in the table; a
// change alters it under the lock and then notifies; wait_objects looks, takes and goes to sleep
// under the same lock, so no change slips in between. The small helpers share_locked, checked,
// enter, ready, acquire and try_take do no locking and need the caller to hold that lock.
struct Waitable {
    enum class Type { Event, Mutex, Semaphore, Thread };
    explicit Waitable(Type t) : type(t) {}
    Type type;

    // Events.
    bool manual_reset = false;
    // For an auto-reset event this lets one wait through, and acquire clears it. A manual-reset
    // event keeps it until ResetEvent or PulseEvent.
    bool signaled = false;
    std::uint64_t pulses = 0; // PulseEvent of a manual-reset event

    // Mutexes: the owning thread's id (0: free) and its recursion.
    DWORD owner = 0;
    // Takes by the owner not yet released; 0 exactly while owner is 0.
    unsigned recursion = 0;
    bool abandoned = false;

    // Semaphores.
    LONG count = 0;
    LONG maximum = 0;

    // Threads.
    DWORD tid = 0;
    bool started = false;
    // Set by ThreadEnd once exit_code holds its last value, so a reader that sees it true can
    // trust the code.
    bool done = false;
    DWORD exit_code = STILL_ACTIVE;
    // Starts at 0, or at 1 with CREATE_SUSPENDED. thread_main does not call the start routine
    // until it is 0.
    DWORD suspend_count = 0;
    LPTHREAD_START_ROUTINE start = nullptr;
    LPVOID param = nullptr;
};

namespace {

struct SyncState {
    std::mutex lock;
    std::condition_variable changed;
    // One table holds all four types, so a handle found here still needs its type checked before
    // use.
    HandleTable<Waitable> handles{HandleKind::Event};
    // Named objects; a name goes when its last handle closes.
    std::map<std::string, std::weak_ptr<Waitable>> names;
    // Only compared for being different from an earlier reading, never reset, and guarded by the
    // lock like the rest.
    std::uint64_t gui_wakes = 0;
};

SyncState& sync_state() {
    static auto* s = new SyncState; // outlives every thread that may wait
    return *s;
}

// The kernel's thread id, which is never 0 for a live thread, so 0 can stand for a free mutex.
DWORD current_tid() {
    return static_cast<DWORD>(::syscall(SYS_gettid));
}

// The pseudo handle GetCurrentThread answers.
HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));

// Answers a shared reference, so the object outlives a close of the handle while a wait is still
// using it.
std::shared_ptr<Waitable> share_locked(HANDLE h) {
    return sync_state().handles.share(to_value(h));
}

// The object behind a handle of the expected type, or null after
// ERROR_INVALID_HANDLE.
std::shared_ptr<Waitable> checked(HANDLE h, Waitable::Type type) {
    auto w = share_locked(h);
    if (!w || w->type != type) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return w;
}

// Puts a reference to the object in the table. A value of 0 from the table means it could not be
// added, and the caller then gets null with the error already set.
HANDLE enter(std::shared_ptr<Waitable> w) {
    HandleValue v = sync_state().handles.add(std::move(w));
    if (!v) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return to_handle<HANDLE>(v);
}

// Creates an object, or with a name already taken by one of the same type
// opens that (ERROR_ALREADY_EXISTS; the creation arguments are ignored).
template <class Init>
HANDLE create_named(Waitable::Type type, const std::string* name, Init init) {
    // Held from the lookup to the registration, so two threads creating the same name cannot each
    // make their own object.
    std::lock_guard lock(sync_state().lock);
    if (name) {
        auto it = sync_state().names.find(*name);
        if (it != sync_state().names.end()) {
            // The map holds weak references and does not keep objects alive, so an entry found may
            // already be dead.
            if (auto existing = it->second.lock()) {
                if (existing->type != type) {
                    SetLastError(ERROR_INVALID_HANDLE);
                    return nullptr;
                }
                HANDLE h = enter(existing);
                if (h)
                    SetLastError(ERROR_ALREADY_EXISTS);
                return h;
            }
            // The object behind this name is gone; the entry is dropped and the name starts afresh
            // below.
            sync_state().names.erase(it);
        }
    }
    auto w = std::make_shared<Waitable>(type);
    init(*w);
    HANDLE h = enter(w);
    if (!h)
        return nullptr;
    // Registered only after the handle exists, so a failed creation leaves no name behind.
    if (name)
        sync_state().names[*name] = w;
    // Clears any older error, since callers tell a new object from an opened one by looking for
    // ERROR_ALREADY_EXISTS after success.
    SetLastError(ERROR_SUCCESS);
    return h;
}

HANDLE open_by_name(Waitable::Type type, const std::string* name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard lock(sync_state().lock);
    auto it = sync_state().names.find(*name);
    // A name whose object has died counts as not found, just like one that was never used.
    auto w = it == sync_state().names.end() ? nullptr : it->second.lock();
    if (!w) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (w->type != type) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return enter(w);
}

// Object names are case-sensitive, kept in UTF-8.
template <class Char>
std::optional<std::string> name_of(const Char* name) {
    if (!name)
        return std::nullopt;
    return utf8_arg(name);
}

// OpenEvent, OpenMutex and OpenSemaphore in either character set.
template <class Char>
HANDLE open_named(Waitable::Type type, const Char* name) {
    // The optional must stay in a local, because open_by_name receives a pointer to the string
    // inside it.
    auto n = name_of(name);
    return open_by_name(type, n ? &*n : nullptr);
}

// --- Waiting ---------------------------------------------------------------------

bool ready(const Waitable& w, DWORD me, std::uint64_t pulses_seen) {
    switch (w.type) {
    case Waitable::Type::Event:
        // A pulse leaves signaled false, so a waiter recognises it by the count having moved since
        // its wait began. A wait that starts after the pulse records the new count and is not let
        // through by it.
        return w.signaled || (w.manual_reset && w.pulses != pulses_seen);
    case Waitable::Type::Mutex:
        // The owner always finds its own mutex ready, which is what makes a second wait by the
        // same thread nest instead of deadlocking.
        return w.owner == 0 || w.owner == me;
    case Waitable::Type::Semaphore:
        return w.count > 0;
    case Waitable::Type::Thread:
        return w.done;
    }
    return false;
}

// Takes what a satisfied wait takes; answers whether the mutex was
// abandoned by a thread that ended holding it.
bool acquire(Waitable& w, DWORD me) {
    // Call only after ready has answered true under the same hold of the lock; otherwise a
    // semaphore could drop below 0 or a mutex change hands while owned.
    switch (w.type) {
    case Waitable::Type::Event:
        if (!w.manual_reset)
            w.signaled = false;
        return false;
    case Waitable::Type::Mutex: {
        w.owner = me;
        ++w.recursion;
        bool abandoned = w.abandoned;
        // Only the first thread to take the mutex after the abandonment is told of it.
        w.abandoned = false;
        return abandoned;
    }
    case Waitable::Type::Semaphore:
        --w.count;
        return false;
    case Waitable::Type::Thread:
        return false;
    }
    return false;
}

// One look at the objects: the answer of a satisfied wait, or WAIT_TIMEOUT.
DWORD try_take(const std::vector<std::shared_ptr<Waitable>>& objs,
               const std::vector<std::uint64_t>& pulses, bool all, DWORD me) {
    if (all) {
        // All objects are checked before any is taken, so a wait-all that cannot finish yet leaves
        // every object as it was.
        for (std::size_t i = 0; i < objs.size(); ++i)
            if (!ready(*objs[i], me, pulses[i]))
                return WAIT_TIMEOUT;
        DWORD answer = WAIT_OBJECT_0;
        // acquire must stay left of the &&: every object has to be taken even once an abandoned
        // mutex has fixed the answer. The lowest abandoned index is the one reported.
        for (std::size_t i = 0; i < objs.size(); ++i)
            if (acquire(*objs[i], me) && answer == WAIT_OBJECT_0)
                answer = WAIT_ABANDONED_0 + static_cast<DWORD>(i);
        return answer;
    }
    // The lowest ready index wins and only that object is taken. If object 0 is not ready and
    // object 1 is an abandoned mutex, the answer is WAIT_ABANDONED_0 + 1.
    for (std::size_t i = 0; i < objs.size(); ++i) {
        if (!ready(*objs[i], me, pulses[i]))
            continue;
        bool abandoned = acquire(*objs[i], me);
        return (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + static_cast<DWORD>(i);
    }
    return WAIT_TIMEOUT;
}

} // namespace

// Turns the handles into object references once, then loops: look, and if nothing is satisfied,
// sleep until some object changes or the time runs out. Closing a handle during the wait therefore
// does not disturb it.
DWORD wait_objects(DWORD count, const HANDLE* handles, bool all, DWORD ms,
                   const std::uint64_t* gui_wakes) {
    if (count > MAXIMUM_WAIT_OBJECTS || (count && !handles) || (count == 0 && !gui_wakes)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    SyncState& s = sync_state();
    std::unique_lock lock(s.lock);
    std::vector<std::shared_ptr<Waitable>> objs;
    std::vector<std::uint64_t> pulses;
    for (DWORD i = 0; i < count; ++i) {
        auto w = share_locked(handles[i]);
        if (!w) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        // Waiting for all of one object twice can never be satisfied.
        if (all && std::find(objs.begin(), objs.end(), w) != objs.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return WAIT_FAILED;
        }
        // The pulse count is noted under the same hold of the lock as the first look, so any pulse
        // from here on counts for this wait.
        pulses.push_back(w->pulses);
        objs.push_back(std::move(w));
    }
    const DWORD me = current_tid();
    auto source = tick_source();
    const std::uint64_t start = source->now_ms();
    for (;;) {
        // The look comes before the time check, so a timeout of 0 still takes an object that is
        // ready, and one that becomes ready as the time runs out is not missed.
        DWORD answer = try_take(objs, pulses, all, me);
        if (answer != WAIT_TIMEOUT)
            return answer;
        // Objects go first; the GUI wake is the answer only when none could be taken. With a count
        // of 5 read by the caller and 6 here, a wait on two objects answers WAIT_OBJECT_0 + 2
        // without sleeping.
        if (gui_wakes && s.gui_wakes != *gui_wakes)
            return WAIT_OBJECT_0 + count;
        if (ms == INFINITE) {
            s.changed.wait(lock);
            continue;
        }
        // Measured from the start of the wait, because every change to any object wakes this
        // thread. After 120 ms of a 500 ms wait, the next sleep is at most 380 ms; the check below
        // keeps the subtraction from wrapping.
        std::uint64_t waited = source->now_ms() - start;
        if (waited >= ms)
            return WAIT_TIMEOUT;
        source->wait(s.changed, lock, static_cast<std::uint32_t>(ms - waited));
    }
}

void wake_gui() {
    {
        std::lock_guard lock(sync_state().lock);
        ++sync_state().gui_wakes;
    }
    sync_state().changed.notify_all();
}

std::uint64_t gui_wake_count() {
    std::lock_guard lock(sync_state().lock);
    return sync_state().gui_wakes;
}

bool close_waitable(HandleValue h) {
    // Declared before the lock so that it is destroyed after it: if this was the last reference,
    // the object is freed with the lock already released.
    std::shared_ptr<Waitable> gone;
    std::lock_guard lock(sync_state().lock);
    gone = sync_state().handles.remove(h);
    return gone != nullptr;
}

// --- Threads ---------------------------------------------------------------------

namespace {

// The calling thread's own record, which ExitThread needs. Empty on threads that CreateThread did
// not start, such as the program's first.
thread_local std::shared_ptr<Waitable> t_self;

// Marks the thread ended as its stack unwinds, whether it returned or
// called ExitThread: its handle is signalled and the mutexes it holds are
// abandoned to the next waiter.
struct ThreadEnd {
    std::shared_ptr<Waitable> self;
    ~ThreadEnd() {
        SyncState& s = sync_state();
        {
            std::lock_guard lock(s.lock);
            self->done = true;
            // An owner id left in place would block later waiters, and a new thread given the same
            // id would pass for the owner. A mutex with several handles may be visited again, but
            // its owner is 0 by then.
            s.handles.for_each([&](HandleValue, Waitable& w) {
                if (w.type == Waitable::Type::Mutex && w.owner == self->tid) {
                    w.owner = 0;
                    w.recursion = 0;
                    w.abandoned = true;
                }
            });
        }
        s.changed.notify_all();
    }
};

// Takes over the heap-allocated reference from CreateThread and frees it, then reports its id,
// waits out any suspension and runs the start routine.
void* thread_main(void* arg) {
    auto* raw = static_cast<std::shared_ptr<Waitable>*>(arg);
    std::shared_ptr<Waitable> self = std::move(*raw);
    delete raw;
    SyncState& s = sync_state();
    {
        std::unique_lock lock(s.lock);
        self->tid = current_tid();
        // Reported before the suspension wait, since CreateThread is blocked until it sees this,
        // even for a thread created suspended.
        self->started = true;
        s.changed.notify_all();
        s.changed.wait(lock, [&] { return self->suspend_count == 0; });
    }
    t_self = self;
    // Built before the start routine runs, so that both a return and the unwinding from ExitThread
    // pass through its destructor.
    ThreadEnd end{self};
    DWORD code = self->start(self->param);
    // Declared after end, so it is released before ThreadEnd's destructor takes the same lock; the
    // other order would deadlock.
    std::lock_guard lock(s.lock);
    self->exit_code = code;
    return nullptr;
}

} // namespace

} // namespace kestrel::kernel

using namespace kestrel::kernel;

WINBASEAPI HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stack,
                                      LPTHREAD_START_ROUTINE start, LPVOID param, DWORD flags,
                                      LPDWORD id) {
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto self = std::make_shared<Waitable>(Waitable::Type::Thread);
    self->start = start;
    self->param = param;
    self->suspend_count = (flags & CREATE_SUSPENDED) ? 1 : 0;
    SyncState& s = sync_state();
    std::unique_lock lock(s.lock);
    HANDLE h = enter(self);
    if (!h)
        return nullptr;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Nobody joins the thread: its end is seen through the Waitable, which lives on while a handle
    // or a wait refers to it.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (stack) {
        // The size is rounded up to what the system can give a thread.
        SIZE_T page = static_cast<SIZE_T>(::sysconf(_SC_PAGESIZE));
        // With 4096-byte pages and a smaller system minimum, a request for 100000 bytes becomes 25
        // pages, or 102400. A request of 0 skips this and keeps the system default.
        SIZE_T size = std::max<SIZE_T>(stack, PTHREAD_STACK_MIN);
        pthread_attr_setstacksize(&attr, (size + page - 1) / page * page);
    }
    // A shared pointer cannot pass through void*, so a heap copy carries it. thread_main deletes
    // the copy; only when no thread was started is it deleted here.
    auto* arg = new std::shared_ptr<Waitable>(self);
    pthread_t thread;
    int err = pthread_create(&thread, &attr, &thread_main, arg);
    pthread_attr_destroy(&attr);
    if (err != 0) {
        delete arg;
        s.handles.remove(to_value(h));
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The id is the thread's own, known once it runs.
    s.changed.wait(lock, [&] { return self->started; });
    if (id)
        *id = self->tid;
    return h;
}

WINBASEAPI __attribute__((noreturn)) void WINAPI ExitThread(DWORD code) {
    // The code is stored and the lock released before unwinding starts, because ThreadEnd takes
    // the same lock.
    if (t_self) {
        std::lock_guard lock(sync_state().lock);
        t_self->exit_code = code;
    }
    // Unwinds the thread's stack, running ThreadEnd on the way.
    pthread_exit(nullptr);
}

WINBASEAPI BOOL WINAPI GetExitCodeThread(HANDLE h, LPDWORD code) {
    if (!code) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A thread that asks about itself is still running, so no lookup is needed.
    if (h == kCurrentThread) {
        *code = STILL_ACTIVE;
        return TRUE;
    }
    std::lock_guard lock(sync_state().lock);
    auto t = checked(h, Waitable::Type::Thread);
    if (!t)
        return FALSE;
    *code = t->done ? t->exit_code : STILL_ACTIVE;
    return TRUE;
}

// Answers the count before the call, so 1 means this call let the thread go and 0 that it was not
// suspended. The notification wakes thread_main, which checks the count again.
WINBASEAPI DWORD WINAPI ResumeThread(HANDLE h) {
    DWORD before;
    {
        std::lock_guard lock(sync_state().lock);
        auto t = checked(h, Waitable::Type::Thread);
        if (!t)
            return static_cast<DWORD>(-1);
        before = t->suspend_count;
        if (t->suspend_count > 0)
            --t->suspend_count;
    }
    sync_state().changed.notify_all();
    return before;
}

WINBASEAPI HANDLE WINAPI GetCurrentThread(void) {
    return kCurrentThread;
}

WINBASEAPI DWORD WINAPI GetThreadId(HANDLE h) {
    if (h == kCurrentThread)
        return current_tid();
    // CreateThread returns a handle only after the thread has reported its id, so its caller never
    // reads 0 for a live thread here.
    std::lock_guard lock(sync_state().lock);
    auto t = checked(h, Waitable::Type::Thread);
    return t ? t->tid : 0;
}

WINBASEAPI BOOL WINAPI SwitchToThread(void) {
    return sched_yield() == 0;
}

// The alertable flag is ignored, so the answer is always 0, the full time having passed.
WINBASEAPI DWORD WINAPI SleepEx(DWORD ms, BOOL) {
    Sleep(ms);
    return 0;
}

// --- Events ----------------------------------------------------------------------

namespace {

// The settings are applied only to a new event; opening an existing name leaves its mode and state
// alone.
HANDLE create_event(const std::optional<std::string>& name, bool manual, bool initial) {
    return create_named(Waitable::Type::Event, name ? &*name : nullptr, [&](Waitable& w) {
        w.manual_reset = manual;
        w.signaled = initial;
    });
}

// Runs fn on the object under the lock, then wakes all waiters once the lock is free, so they do
// not wake only to block on it. fn sets its own error when it answers false; a needless wake only
// costs the waiters another look.
template <class Change>
BOOL change(HANDLE h, Waitable::Type type, Change fn) {
    BOOL ok;
    {
        std::lock_guard lock(sync_state().lock);
        auto w = checked(h, type);
        ok = w && fn(*w);
    }
    sync_state().changed.notify_all();
    return ok;
}

} // namespace

WINBASEAPI HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manual, BOOL initial,
                                      LPCSTR name) {
    return create_event(name_of(name), manual, initial);
}

WINBASEAPI HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manual, BOOL initial,
                                      LPCWSTR name) {
    return create_event(name_of(name), manual, initial);
}

WINBASEAPI HANDLE WINAPI CreateEventExA(LPSECURITY_ATTRIBUTES, LPCSTR name, DWORD flags, DWORD) {
    return create_event(name_of(name), flags & CREATE_EVENT_MANUAL_RESET,
                        flags & CREATE_EVENT_INITIAL_SET);
}

WINBASEAPI HANDLE WINAPI CreateEventExW(LPSECURITY_ATTRIBUTES, LPCWSTR name, DWORD flags, DWORD) {
    return create_event(name_of(name), flags & CREATE_EVENT_MANUAL_RESET,
                        flags & CREATE_EVENT_INITIAL_SET);
}

WINBASEAPI HANDLE WINAPI OpenEventA(DWORD, BOOL, LPCSTR name) {
    return open_named(Waitable::Type::Event, name);
}

WINBASEAPI HANDLE WINAPI OpenEventW(DWORD, BOOL, LPCWSTR name) {
    return open_named(Waitable::Type::Event, name);
}

WINBASEAPI BOOL WINAPI SetEvent(HANDLE h) {
    return change(h, Waitable::Type::Event, [](Waitable& w) { return w.signaled = true; });
}

WINBASEAPI BOOL WINAPI ResetEvent(HANDLE h) {
    return change(h, Waitable::Type::Event, [](Waitable& w) {
        w.signaled = false;
        return true;
    });
}

// A manual-reset event lets go every thread waiting now; an auto-reset one
// stays set until one waiter takes it. Either way it ends reset.
WINBASEAPI BOOL WINAPI PulseEvent(HANDLE h) {
    return change(h, Waitable::Type::Event, [](Waitable& w) {
        if (w.manual_reset) {
            // Waiters compare this count with the one they noted, so they are let go even though
            // signaled is already false when they wake.
            ++w.pulses;
            w.signaled = false;
        } else {
            w.signaled = true;
        }
        return true;
    });
}

// --- Mutexes ---------------------------------------------------------------------

namespace {

// Asking for ownership has an effect only on a new mutex. When the name already exists, the caller
// gets a handle but must still wait to own it.
HANDLE create_mutex(const std::optional<std::string>& name, bool owned) {
    DWORD me = current_tid();
    return create_named(Waitable::Type::Mutex, name ? &*name : nullptr, [&](Waitable& w) {
        if (owned) {
            w.owner = me;
            w.recursion = 1;
        }
    });
}

} // namespace

WINBASEAPI HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL owned, LPCSTR name) {
    return create_mutex(name_of(name), owned);
}

WINBASEAPI HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL owned, LPCWSTR name) {
    return create_mutex(name_of(name), owned);
}

WINBASEAPI HANDLE WINAPI OpenMutexA(DWORD, BOOL, LPCSTR name) {
    return open_named(Waitable::Type::Mutex, name);
}

WINBASEAPI HANDLE WINAPI OpenMutexW(DWORD, BOOL, LPCWSTR name) {
    return open_named(Waitable::Type::Mutex, name);
}

WINBASEAPI BOOL WINAPI ReleaseMutex(HANDLE h) {
    DWORD me = current_tid();
    return change(h, Waitable::Type::Mutex, [&](Waitable& w) {
        if (w.owner != me) {
            SetLastError(ERROR_NOT_OWNER);
            return false;
        }
        // Only the release that matches the first take frees the mutex: after three takes, two
        // releases leave it owned.
        if (--w.recursion == 0)
            w.owner = 0;
        return true;
    });
}

// --- Semaphores ------------------------------------------------------------------

namespace {

HANDLE create_semaphore(const std::optional<std::string>& name, LONG initial, LONG maximum) {
    // Checked before the name is looked up, so bad counts are refused even when the semaphore
    // already exists.
    if (maximum <= 0 || initial < 0 || initial > maximum) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return create_named(Waitable::Type::Semaphore, name ? &*name : nullptr, [&](Waitable& w) {
        w.count = initial;
        w.maximum = maximum;
    });
}

} // namespace

WINBASEAPI HANDLE WINAPI CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG initial, LONG maximum,
                                          LPCSTR name) {
    return create_semaphore(name_of(name), initial, maximum);
}

WINBASEAPI HANDLE WINAPI CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initial, LONG maximum,
                                          LPCWSTR name) {
    return create_semaphore(name_of(name), initial, maximum);
}

WINBASEAPI HANDLE WINAPI OpenSemaphoreA(DWORD, BOOL, LPCSTR name) {
    return open_named(Waitable::Type::Semaphore, name);
}

WINBASEAPI HANDLE WINAPI OpenSemaphoreW(DWORD, BOOL, LPCWSTR name) {
    return open_named(Waitable::Type::Semaphore, name);
}

WINBASEAPI BOOL WINAPI ReleaseSemaphore(HANDLE h, LONG by, LONG* previous) {
    return change(h, Waitable::Type::Semaphore, [&](Waitable& w) {
        // Written as a subtraction because count + by could overflow a LONG. With a maximum of 10
        // and a count of 8, releasing 3 exceeds the 2 left and is refused whole, with the count
        // unchanged.
        if (by <= 0 || by > w.maximum - w.count) {
            SetLastError(by <= 0 ? ERROR_INVALID_PARAMETER : ERROR_TOO_MANY_POSTS);
            return false;
        }
        // Written only on success, and before the addition, so it receives the old count.
        if (previous)
            *previous = w.count;
        w.count += by;
        return true;
    });
}

// --- Waits -----------------------------------------------------------------------

WINBASEAPI DWORD WINAPI WaitForSingleObject(HANDLE h, DWORD ms) {
    return wait_objects(1, &h, false, ms, nullptr);
}

// The alertable flag is ignored, so this behaves exactly as WaitForSingleObject.
WINBASEAPI DWORD WINAPI WaitForSingleObjectEx(HANDLE h, DWORD ms, BOOL) {
    return wait_objects(1, &h, false, ms, nullptr);
}

WINBASEAPI DWORD WINAPI WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL all,
                                               DWORD ms) {
    return wait_objects(count, handles, all, ms, nullptr);
}

// As with the single-object form, the alertable flag has no effect.
WINBASEAPI DWORD WINAPI WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL all,
                                                 DWORD ms, BOOL) {
    return wait_objects(count, handles, all, ms, nullptr);
}
