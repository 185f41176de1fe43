// TTimer and the module's timers.
#include "source/classes/timer.h"

#include "runtime/error.h"
#include "runtime/function.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"

#include <win32/winuser.h>

#include <algorithm>
#include <string_view>

namespace kestrel {

using rt::Args;
using rt::Value;

namespace {

// Timers are objects kept on one shared list, and a tick finds its way back to its object by id.
// New puts the object on the list and picks its window, Activate and DeActivate start and stop the
// system timer, and End drops the list entry. Ticks come in through the hidden window's procedure
// or through TIMEREVENT; both go to timer_event, which searches the list and evaluates the block.
constexpr const char* kHiddenClass = "KestrelTimerOwner";

LRESULT CALLBACK hidden_owner_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != WM_TIMER)
        return DefWindowProcA(h, msg, wp, lp);
    return rt::guard_callback(
        [&] {
            // WM_TIMER carries the timer id in wp; passing h limits the match to timers this
            // window owns.
            timer_event(static_cast<std::int64_t>(wp), h);
            return LRESULT{0};
        },
        LRESULT{0});
}

// Whether `h` still is the module's hidden window: after a fresh window
// system the old number may name another window.
bool is_hidden_owner(HWND h) {
    // The buffer takes 31 characters and the terminator. The wanted name has 17, so a longer name
    // cut to fit can't compare equal.
    char name[32] = {};
    return h && GetClassNameA(h, name, sizeof name) && std::string_view(name) == kHiddenClass;
}

// The window that takes the timers made without one.
HWND hidden_owner() {
    TimerState& s = timer_state();
    if (is_hidden_owner(s.hidden_owner))
        return s.hidden_owner;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    // The class outlives its window, so a second hidden window finds it already registered.
    if (!GetClassInfoA(instance, kHiddenClass, &wc)) {
        wc.lpfnWndProc = hidden_owner_proc;
        wc.hInstance = instance;
        wc.lpszClassName = kHiddenClass;
        RegisterClassA(&wc);
    }
    s.hidden_owner = CreateWindowExA(0, kHiddenClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                     instance, nullptr);
    return s.hidden_owner;
}

} // namespace

TimerState& timer_state() {
    static TimerState s;
    return s;
}

// The window goes first, while its handle is still known; the assignment then empties the list and
// restarts the ids at 1.
void TimerState::reset() {
    if (is_hidden_owner(hidden_owner))
        DestroyWindow(hidden_owner);
    *this = TimerState{};
}

rt::Class& TTimer::klass() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TTimer", nullptr, &rt::factory_of<TTimer>);
        base_ = KESTREL_ADD_DATA(c, KESTREL_TTIMER_DATA);
        KESTREL_METHOD(c, TTimer, New);
        KESTREL_METHOD(c, TTimer, Activate);
        KESTREL_METHOD(c, TTimer, DeActivate);
        KESTREL_METHOD(c, TTimer, End);
        return c;
    }();
    return c;
}

namespace {
// Forces the class definition during static initialization, which also sets base_, the offset
// every member access adds.
const bool registered = (TTimer::klass(), true);
} // namespace

rt::Ref<TTimer> TTimer::make(Args args) {
    return make_by_new<TTimer>(args);
}

Value TTimer::New(Args a) {
    TimerState& s = timer_state();
    member(k_nInterval) = or_default(a[0], Value(18));
    member(k_bAction) = a[1].is_nil() ? rt::make_block([] { return Value(); }) : a[1];
    HWND owner =
        a[2].is_nil() ? GetActiveWindow() : value_handle<HWND>(send_if_object(a[2], "hWnd"));
    // Catches both a missing active window and a given handle that no longer names a window.
    if (!owner || !IsWindow(owner))
        owner = hidden_owner();
    member(k_hWndOwner) = handle_value(owner);
    // The id is used up even if the timer is never activated, and End does not give it back.
    member(k_nId) = int_value(s.next_id++);
    member(k_lActive) = Value(false);
    s.timers.push_back(self_value());
    return self_value();
}

// Activating a running timer again replaces it with the current nInterval, since window and id are
// the same.
Value TTimer::Activate(Args) {
    // SetTimer answers the id for a window's timer, 0 when it fails: the
    // id stays the timer's own either way.
    const UINT_PTR set = SetTimer(value_handle<HWND>(member(k_hWndOwner)),
                                  static_cast<UINT_PTR>(member(k_nId).as_int()),
                                  static_cast<UINT>(member(k_nInterval).as_int()), nullptr);
    member(k_lActive) = Value(set != 0);
    return {};
}

Value TTimer::DeActivate(Args) {
    // KillTimer leaves a WM_TIMER already queued in place; with the flag cleared, timer_event
    // ignores that late tick.
    member(k_lActive) = Value(false);
    KillTimer(value_handle<HWND>(member(k_hWndOwner)),
              static_cast<UINT_PTR>(member(k_nId).as_int()));
    return {};
}

Value TTimer::End(Args a) {
    DeActivate(a);
    std::vector<Value>& timers = timer_state().timers;
    // Compares object identity, so a second End finds nothing to erase.
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const Value& t) { return t.object_ptr() == this; });
    if (it != timers.end())
        timers.erase(it);
    return {};
}

std::int64_t timer_event(std::int64_t id, HWND owner) {
    for (const Value& t : timer_state().timers) {
        auto* timer = rt::object_cast<TTimer>(t);
        if (!timer || timer->member(TTimer::k_nId).as_int() != id)
            continue;
        if (owner && value_handle<HWND>(timer->member(TTimer::k_hWndOwner)) != owner)
            continue;
        // An inactive match ends the search; later entries are not tried.
        if (!timer->member(TTimer::k_lActive).logical())
            return 0;
        // The block may end the timer and so change the list: it runs on a
        // copy of its own.
        const Value action = timer->member(TTimer::k_bAction);
        eval_if_block(action);
        // Leaves at once, because the block may have changed the list and invalidated the loop's
        // iterators.
        return 0;
    }
    return 0;
}

namespace {

Value TIMEREVENT(Args a) {
    return int_value(timer_event(a[0].as_int(), value_handle<HWND>(a[1])));
}

const rt::FunctionRegistrar reg_event("TIMEREVENT", &TIMEREVENT);

} // namespace

} // namespace kestrel
