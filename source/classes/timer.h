// TTimer: a window timer whose WM_TIMER evaluates an action block, and the
// module's list of live timers.
//
// New takes the next id of the module (1, 2, 3, ... in creation order) and
// an owner window: the given window's, else the active window, else a
// hidden window the module keeps for timers that have none. Activate sets
// the timer under that id and makes lActive .T. only when SetTimer
// succeeded; DeActivate kills it; End also takes it off the list.
//
// TIMEREVENT( nId, [hWnd] ) answers 0: the first timer of the list with that
// id (and that owner, when hWnd is given) evaluates bAction while it is
// active. TWindow's Timer method calls it on WM_TIMER with its own handle;
// the hidden window calls it too.
#pragma once

#include "runtime/class_data.h"
#include "runtime/object.h"
#include "runtime/value.h"

#include <win32/windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrel {

// Instance data in declaration order: X(name, initial, type).
#define KESTREL_TTIMER_DATA(X)                                                                     \
    X(bAction, rt::Value(), 0)                                                                     \
    X(lActive, rt::Value(false), 'L')                                                              \
    X(nId, rt::Value(), 0)                                                                         \
    X(nInterval, rt::Value(18), 0)                                                                 \
    X(hWndOwner, rt::Value(), 0)                                                                   \
    X(Cargo, rt::Value(), 0)

class TTimer : public rt::Object {
public:
    explicit TTimer(rt::Class& cls) : rt::Object(cls) {}
    static rt::Class& klass();

    // TTimer():New( nInterval, bAction, oWnd )
    static rt::Ref<TTimer> make(rt::Args args = {});

    virtual rt::Value New(rt::Args args);
    virtual rt::Value Activate(rt::Args args);
    virtual rt::Value DeActivate(rt::Args args);
    virtual rt::Value End(rt::Args args);

    enum Slot : std::size_t { KESTREL_DATA_SLOTS(KESTREL_TTIMER_DATA) };

private:
    friend std::int64_t timer_event(std::int64_t id, HWND owner);

    rt::Value& member(Slot s) { return slot(base_ + s); }
    const rt::Value& member(Slot s) const { return slot(base_ + s); }

    static inline std::size_t base_ = 0;
};

// TIMEREVENT: a null owner matches any.
std::int64_t timer_event(std::int64_t id, HWND owner);

struct TimerState {
    std::vector<rt::Value> timers; // TTimer objects, in creation order
    std::int64_t next_id = 1;
    HWND hidden_owner = nullptr; // made on first need
    void reset();
};
TimerState& timer_state();

} // namespace kestrel
