// TTimer on the test clock: ids in creation order, ticks reaching the
// blocks through the owner window's Timer method, inactive timers ignored,
// and the owner that a timer without a window gets.
#include "tests/framework/window/events_support.h"

#include "platform/user/testing.h"
#include "source/classes/timer.h"

#include <win32/winuser.h>

namespace kestrel::window_test {
namespace {

using rt::Value;

class TimerTest : public EventsTest {
protected:
    // A timer of `interval` ms whose block writes `name` into the journal.
    static rt::Ref<TTimer> timer(int interval, const std::string& name, const Value& wnd = {}) {
        return TTimer::make({interval, recording_block(name), wnd});
    }
    static void tick(DWORD ms) {
        user::testing::advance(ms);
        pump();
    }
};

TEST_F(TimerTest, TimersTakeIdsInOrderAndEachTickReachesItsBlock) {
    rt::Ref<TWindow> w = framework_window(10, 10, 100, 100);
    rt::Ref<TTimer> a = timer(100, "a", w->self_value());
    rt::Ref<TTimer> b = timer(250, "b", w->self_value());
    EXPECT_EQ(a->get("nId").as_int(), 1);
    EXPECT_EQ(b->get("nId").as_int(), 2);
    EXPECT_EQ(value_handle<HWND>(a->get("hWndOwner")), w->hwnd());

    rt::send(a->self_value(), "Activate");
    rt::send(b->self_value(), "Activate");
    // WM_TIMER does not pile up: the clock moves a tick at a time.
    for (DWORD step : {100, 100, 50})
        tick(step);
    EXPECT_EQ(journal(), (std::vector<std::string>{"a()", "a()", "b()"}));

    // Ending the first leaves the second in the list, still ticking.
    journal().clear();
    rt::send(a->self_value(), "End");
    ASSERT_EQ(timer_state().timers.size(), 1u);
    EXPECT_EQ(timer_state().timers[0].object_ptr(), b.get());
    tick(250);
    EXPECT_EQ(journal(), (std::vector<std::string>{"b()"}));
    rt::send(b->self_value(), "End");
}

TEST_F(TimerTest, InactiveTimersAndStrangeIdsDoNothing) {
    rt::Ref<TWindow> w = framework_window(10, 10, 100, 100);
    rt::Ref<TTimer> t = timer(50, "t", w->self_value());
    // Never activated: the event finds it and leaves it.
    EXPECT_EQ(rt::call_function("TIMEREVENT", {1}).as_int(), 0);
    rt::send(t->self_value(), "Activate");
    tick(50);
    rt::send(t->self_value(), "DeActivate");
    tick(200);
    EXPECT_FALSE(t->get("lActive").logical());
    EXPECT_EQ(journal(), std::vector<std::string>{"t()"});
    // An id no timer has.
    EXPECT_EQ(rt::call_function("TIMEREVENT", {99}).as_int(), 0);
    EXPECT_EQ(journal().size(), 1u);
}

TEST_F(TimerTest, ATimerIsFoundByItsWindowAsWellAsItsId) {
    rt::Ref<TWindow> mine = framework_window(10, 10, 100, 100);
    rt::Ref<TWindow> other = framework_window(10, 200, 100, 300);
    rt::Ref<TTimer> t = timer(100, "t", mine->self_value());
    rt::send(t->self_value(), "Activate");
    // Another window's own timer 1 is none of this timer's business.
    SetTimer(other->hwnd(), 1, 40, nullptr);
    tick(80);
    EXPECT_TRUE(journal().empty());
    tick(20);
    EXPECT_EQ(journal(), std::vector<std::string>{"t()"});
    KillTimer(other->hwnd(), 1);
}

TEST_F(TimerTest, AFailedActivationKeepsTheIdAndStaysInactive) {
    rt::Ref<TWindow> w = framework_window(10, 10, 100, 100);
    rt::Ref<TTimer> t = timer(100, "t", w->self_value());
    timer(100, "second", w->self_value()); // id 2
    DestroyWindow(w->hwnd());
    rt::send(t->self_value(), "Activate");
    EXPECT_EQ(t->get("nId").as_int(), 1);
    EXPECT_FALSE(t->get("lActive").logical());
}

TEST_F(TimerTest, ATimerWithoutAWindowTicksOnTheModulesHiddenOwner) {
    ASSERT_EQ(GetActiveWindow(), nullptr);
    rt::Ref<TTimer> t = timer(30, "t");
    const HWND owner = value_handle<HWND>(t->get("hWndOwner"));
    ASSERT_TRUE(IsWindow(owner));
    EXPECT_FALSE(IsWindowVisible(owner));
    // A second one shares it.
    EXPECT_EQ(value_handle<HWND>(timer(30, "u")->get("hWndOwner")), owner);
    rt::send(t->self_value(), "Activate");
    EXPECT_TRUE(t->get("lActive").logical());
    tick(30);
    EXPECT_EQ(journal(), std::vector<std::string>{"t()"});
}

TEST_F(TimerTest, ABlockThatEndsItsOwnTimerStopsIt) {
    rt::Ref<TWindow> w = framework_window(10, 10, 100, 100);
    rt::Ref<TTimer> t = TTimer::make({20, {}, w->self_value()});
    t->set("bAction", rt::make_block(
                          [](rt::Args, rt::Captures c) {
                              journal().push_back("once");
                              return rt::send(c[0], "End");
                          },
                          t->self_value()));
    rt::send(t->self_value(), "Activate");
    tick(100);
    EXPECT_EQ(journal(), std::vector<std::string>{"once"});
    EXPECT_TRUE(timer_state().timers.empty());
    t->set("bAction", Value());
}

} // namespace
} // namespace kestrel::window_test
