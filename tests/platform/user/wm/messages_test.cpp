// Sending, posting, reading the queue, timers on the test clock, WM_QUIT.
#include "recorder.h"

#include <win32/winbase.h>
#include <win32/winerror.h>

#include <vector>

namespace kestrel::user::test {
namespace {

using Messages = UserTest;
namespace t = kestrel::user::testing;

// The hook plays three roles, picked by message: WM_USER recurses, WM_USER + 1 drains the queue
// from inside a send, and WM_USER + 2 counts posted arrivals. It captures locals by reference, so
// it holds good for the length of this test body.
TEST_F(Messages, SendIsSynchronousAndReentrant) {
    HWND h = make_window(WS_POPUP, RECT{0, 0, 10, 10});
    int posted_seen = 0;
    set_hook([&](HWND hw, UINT msg, WPARAM wp, LPARAM, LRESULT& r) {
        // Each level adds one to the answer of the level below and wp 0 answers 1, so the result
        // is wp + 1.
        if (msg == WM_USER) {
            // Sends to itself, three deep.
            r = wp == 0 ? 1 : 1 + SendMessageW(hw, WM_USER, wp - 1, 0);
            return true;
        }
        if (msg == WM_USER + 1) {
            // Pumps while being sent to: posted messages get through.
            MSG m;
            // DispatchMessageW re-enters this hook for the two WM_USER + 2 posts, so posted_seen
            // is already 2 when it is copied into the result below.
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&m);
            r = posted_seen;
            return true;
        }
        if (msg == WM_USER + 2) {
            ++posted_seen;
            return true;
        }
        return false;
    });
    // Levels 3, 2, 1 and 0 each run before the outer call returns: 1 + 1 + 1 + 1 = 4.
    EXPECT_EQ(SendMessageW(h, WM_USER, 3, 0), 4);
    // Both posts must be queued before the send, since nothing else in this test runs a message
    // loop.
    PostMessageW(h, WM_USER + 2, 0, 0);
    PostMessageW(h, WM_USER + 2, 0, 0);
    EXPECT_EQ(SendMessageW(h, WM_USER + 1, 0, 0), 2);
    EXPECT_FALSE(InSendMessage());

    DWORD_PTR result = 0;
    // With wp 1 the hook answers 1 + 1 = 2, which comes back through the out parameter; the return
    // value tells just success.
    EXPECT_TRUE(SendMessageTimeoutW(h, WM_USER, 1, 0, SMTO_NORMAL, 100, &result));
    EXPECT_EQ(result, 2u);
    // Static because a lambda that converts to a plain function pointer cannot capture. It is
    // reset by hand, as a static outlives one run of the test.
    static LRESULT callback_result;
    callback_result = 0;
    EXPECT_TRUE(SendMessageCallbackW(
        h, WM_USER, 0, 0, [](HWND, UINT, ULONG_PTR, LRESULT r) { callback_result = r; }, 0));
    // No message loop runs between the call and this check, so the callback has to fire before
    // SendMessageCallbackW returns.
    EXPECT_EQ(callback_result, 1);
}

TEST_F(Messages, PeekFiltersByWindowAndRange) {
    HWND a = make_window(WS_POPUP, RECT{0, 0, 10, 10});
    HWND b = make_window(WS_POPUP, RECT{0, 0, 10, 10});
    PostMessageW(a, WM_USER + 1, 0, 0);
    PostMessageW(b, WM_USER + 2, 0, 0);
    PostMessageW(a, WM_USER + 3, 0, 0);
    // Thread id 0 here reaches the calling thread's own queue; the message has no window, which
    // the filter of -1 below relies on.
    PostThreadMessageW(0, WM_USER + 4, 0, 0);

    // The rows run in order against one queue. The first four leave the messages in place, the
    // rest take them out, so moving a row changes what later rows see. A range of 0 to 0 means no
    // range, and expected is not looked at when found is false.
    struct Case {
        HWND filter;
        UINT lo, hi;
        UINT flags;
        bool found;
        UINT expected;
    } cases[] = {
        {b, 0, 0, PM_NOREMOVE, true, WM_USER + 2},
        {a, WM_USER + 2, WM_USER + 5, PM_NOREMOVE, true, WM_USER + 3},
        {nullptr, WM_USER + 9, WM_USER + 9, PM_NOREMOVE, false, 0},
        {reinterpret_cast<HWND>(-1), 0, 0, PM_NOREMOVE, true, WM_USER + 4},
        {nullptr, 0, 0, PM_REMOVE, true, WM_USER + 1},
        {nullptr, 0, 0, PM_REMOVE, true, WM_USER + 2},
        {a, 0, 0, PM_REMOVE, true, WM_USER + 3},
        {nullptr, 0, 0, PM_REMOVE, true, WM_USER + 4},
        {nullptr, 0, 0, PM_REMOVE, false, 0},
    };
    for (const auto& c : cases) {
        MSG m{};
        EXPECT_EQ(PeekMessageW(&m, c.filter, c.lo, c.hi, c.flags), c.found ? TRUE : FALSE);
        if (c.found) {
            EXPECT_EQ(m.message, c.expected);
        }
    }
    // The handle names no window, so the call must answer FALSE without writing through the null
    // MSG pointer.
    EXPECT_FALSE(PeekMessageW(nullptr, reinterpret_cast<HWND>(0x4242), 0, 0, PM_REMOVE));
}

// The timer is due and the paint requested before anything is posted, yet both come out last. The
// order tested is posted message, quit, paint, timer.
TEST_F(Messages, PaintAndTimersComeOnlyWhenNothingElseWaits) {
    HWND h = make_window(WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50});
    t::pump(); // the first paint
    SetTimer(h, 5, 100, nullptr);
    t::advance(100);
    InvalidateRect(h, nullptr, FALSE);
    PostMessageW(h, WM_USER, 0, 0);
    PostQuitMessage(3);
    std::vector<UINT> order;
    MSG m;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
        order.push_back(m.message);
        if (m.message == WM_QUIT) {
            EXPECT_EQ(m.wParam, 3u);
        }
        // Dispatching WM_PAINT gives the window its chance to validate. If it stayed invalid, the
        // fourth peek would yield another WM_PAINT in place of the timer.
        DispatchMessageW(&m);
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_QUIT, WM_PAINT, WM_TIMER}));
    // The quit is seen once, by whoever asks first; GetMessage answers 0.
    PostQuitMessage(9);
    // GetMessageW returns 0 for WM_QUIT and still fills in the MSG, so the exit code can be read
    // from wParam.
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.wParam, 9u);
}

TEST_F(Messages, TimersCoalesceAndCallBack) {
    HWND h = make_window(WS_POPUP, RECT{0, 0, 10, 10});
    SetTimer(h, 1, 50, nullptr);
    // One tick short of the 50 ms period, so the timer is not yet due.
    t::advance(49);
    t::pump();
    EXPECT_TRUE(messages({WM_TIMER}, h).empty());
    t::advance(500); // many periods pass: one WM_TIMER
    t::pump();
    EXPECT_EQ(messages({WM_TIMER}, h).size(), 1u);
    // One more period after the late message gives one more WM_TIMER. The log is not cleared in
    // this test, so the counts are running totals: 1, then 2.
    t::advance(50);
    t::pump();
    EXPECT_EQ(messages({WM_TIMER}, h).size(), 2u);
    EXPECT_TRUE(KillTimer(h, 1));
    t::advance(500);
    t::pump();
    EXPECT_EQ(messages({WM_TIMER}, h).size(), 2u);
    // The timer is already gone, so killing it a second time reports failure.
    EXPECT_FALSE(KillTimer(h, 1));

    static int calls;
    static UINT_PTR fired;
    calls = 0;
    // With no window the id passed in is ignored and a new one is returned. That returned id is
    // what the callback receives and what tells id1 from id2.
    UINT_PTR id1 = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        ++calls;
        fired = id;
    });
    UINT_PTR id2 = SetTimer(nullptr, 0, 1000, nullptr);
    EXPECT_NE(id1, 0u);
    EXPECT_NE(id1, id2);
    t::advance(10);
    t::pump();
    // Only id1 has the callback, and its 10 ms period has passed once.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(fired, id1);
    // Timers die with their window.
    SetTimer(h, 2, 10, nullptr);
    DestroyWindow(h);
    // The window handle is dead by now, so the call fails whether it looks for the window or for
    // the timer.
    EXPECT_FALSE(KillTimer(h, 2));
}

TEST_F(Messages, WaitMessageReturnsForPostsAndDueTimers) {
    HWND h = make_window(WS_POPUP, RECT{0, 0, 10, 10});
    PostMessageW(h, WM_USER, 0, 0);
    EXPECT_TRUE(WaitMessage());
    // Empties the queue, so that the next wait has nothing but the timer to wake it.
    t::pump();
    // Only a timer is pending: the wait sleeps on the tick clock until it
    // is due, so a test clock moves there rather than hanging.
    SetTimer(h, 1, 250, nullptr);
    DWORD before = t::clock();
    EXPECT_TRUE(WaitMessage());
    // Unsigned subtraction gives the right elapsed time even if the tick count wraps between the
    // two readings.
    EXPECT_GE(t::clock() - before, 250u);
    MSG m;
    EXPECT_TRUE(PeekMessageW(&m, h, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(GetMessageTime(), static_cast<LONG>(m.time));
}

// Runs `body` on a thread of its own and waits for it to end.
template <class Body>
void on_worker(Body body) {
    // The thread routine cannot capture, so the body travels as a pointer to this function's own
    // parameter. That stays valid because the wait below keeps the frame alive until the thread
    // ends.
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            (*static_cast<Body*>(p))();
            return 0;
        },
        &body, 0, nullptr);
    // ASSERT_TRUE leaves this helper, not the calling test, which would go on with its unchanged
    // answers.
    ASSERT_TRUE(t);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
}

TEST_F(Messages, OtherThreadsPostIntoTheGuiQueueAndNothingElse) {
    HWND h = make_window(WS_POPUP, RECT{0, 0, 10, 10});
    HWND gone = make_window(WS_POPUP, RECT{0, 0, 10, 10});
    DestroyWindow(gone);
    const DWORD gui = GetCurrentThreadId();
    // Each field starts at a value the checks below reject, so a worker that failed to start or
    // stopped early cannot pass by accident.
    struct Answers {
        BOOL posted = FALSE, posted_thread = FALSE, to_stale = FALSE;
        BOOL wrong_thread = TRUE, garbage = TRUE;
        DWORD wrong_thread_error = 0, garbage_error = 0;
        LRESULT sent = -1;
        DWORD sent_error = 0;
        BOOL shown = TRUE;
    } a;
    on_worker([&] {
        a.posted = PostMessageW(h, WM_USER + 1, 11, 12);
        a.posted_thread = PostThreadMessageA(gui, WM_USER + 2, 21, 22);
        a.to_stale = PostMessageW(gone, WM_USER + 3, 0, 0);
        a.wrong_thread = PostThreadMessageW(GetCurrentThreadId(), WM_USER + 4, 0, 0);
        // The last error is kept per thread, so it has to be read on the worker, right after the
        // call it belongs to.
        a.wrong_thread_error = GetLastError();
        a.garbage = PostMessageW(reinterpret_cast<HWND>(0x1234), WM_USER + 5, 0, 0);
        a.garbage_error = GetLastError();
        // Everything else of USER belongs to the GUI thread.
        a.sent = SendMessageW(h, WM_USER + 6, 0, 0);
        // The GUI thread is blocked in on_worker and pumps nothing, so a send that waited for it
        // would hang here. The call must fail at once with 0.
        a.sent_error = GetLastError();
        a.shown = ShowWindow(h, SW_SHOW);
    });
    EXPECT_TRUE(a.posted);
    EXPECT_TRUE(a.posted_thread);
    EXPECT_TRUE(a.to_stale); // found out on the GUI thread, where it is dropped
    EXPECT_FALSE(a.wrong_thread);
    EXPECT_EQ(a.wrong_thread_error, DWORD{ERROR_INVALID_THREAD_ID});
    EXPECT_FALSE(a.garbage);
    EXPECT_EQ(a.garbage_error, DWORD{ERROR_INVALID_WINDOW_HANDLE});
    EXPECT_EQ(a.sent, 0);
    EXPECT_EQ(a.sent_error, DWORD{ERROR_INVALID_THREAD_ID});
    EXPECT_FALSE(a.shown);
    EXPECT_FALSE(IsWindowVisible(h));

    std::vector<MSG> got;
    MSG m;
    // The range spans every message number the worker used, so a stray +3, +4, +5 or +6 would
    // raise the count above 2.
    while (PeekMessageW(&m, nullptr, WM_USER, WM_USER + 10, PM_REMOVE))
        got.push_back(m);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].hwnd, h);
    EXPECT_EQ(got[0].message, UINT{WM_USER + 1});
    EXPECT_EQ(got[0].lParam, 12);
    // A thread message carries no window.
    EXPECT_EQ(got[1].hwnd, nullptr);
    EXPECT_EQ(got[1].message, UINT{WM_USER + 2});
    EXPECT_EQ(got[1].wParam, 21u);
}

TEST_F(Messages, MessagesThatPointAtTheSendersDataAreNeverPosted) {
    HWND h = make_window(WS_POPUP, RECT{0, 0, 10, 10});
    for (UINT msg : {UINT{WM_SETTEXT}, UINT{WM_GETTEXT}, UINT{WM_NCCREATE},
                     UINT{WM_WINDOWPOSCHANGED}, UINT{WM_COPYDATA}, UINT{WM_NOTIFY}}) {
        // Cleared on each round, so the error checked below cannot be left over from the message
        // before.
        SetLastError(0);
        EXPECT_FALSE(PostMessageA(h, msg, 0, reinterpret_cast<LPARAM>("text"))) << msg;
        EXPECT_EQ(GetLastError(), DWORD{ERROR_MESSAGE_SYNC_ONLY}) << msg;
        EXPECT_FALSE(PostThreadMessageW(0, msg, 0, 0)) << msg;
    }
    MSG m;
    // An empty queue shows that the refused posts left nothing behind.
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_TRUE(PostMessageW(h, WM_USER + WM_SETTEXT, 0, 1)); // a program's own are its business
}

TEST_F(Messages, MsgWaitWakesForObjectsPostsAndTimers) {
    HWND h = make_window(WS_POPUP, RECT{0, 0, 10, 10});
    // Auto-reset and initially unset: the wait that succeeds on it also consumes it, so in the
    // later waits it stays unsignalled.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // An object set elsewhere.
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            SetEvent(static_cast<HANDLE>(p));
            return 0;
        },
        event, 0, nullptr);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);

    // A post from elsewhere wakes a wait on an object that never comes.
    t = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            PostMessageW(static_cast<HWND>(p), WM_USER, 0, 0);
            return 0;
        },
        h, 0, nullptr);
    // The result is the handle count, 1, added to WAIT_OBJECT_0, which means input arrived rather
    // than the object at index 0.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_POSTMESSAGE),
              WAIT_OBJECT_0 + 1);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    MSG m;
    // Takes the post out, so it cannot influence the waits that follow.
    EXPECT_TRUE(PeekMessageW(&m, h, WM_USER, WM_USER, PM_REMOVE));

    // A timer falls due on the test clock; a mask without timers waits out
    // its time instead.
    SetTimer(h, 1, 300, nullptr);
    DWORD before = t::clock();
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, 1000, QS_TIMER, 0), WAIT_OBJECT_0 + 1);
    // The clock moved to the timer's due time and no further, although 1000 ms were allowed.
    EXPECT_EQ(t::clock() - before, 300u);
    EXPECT_TRUE(PeekMessageW(&m, h, WM_TIMER, WM_TIMER, PM_REMOVE));
    KillTimer(h, 1);
    before = t::clock();
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 200, QS_KEY), DWORD{WAIT_TIMEOUT});
    EXPECT_EQ(t::clock() - before, 200u);

    // Only new input wakes the wait: what a look at the queue has seen is
    // old, unless MWMO_INPUTAVAILABLE asks for any.
    PostMessageW(h, WM_USER, 0, 0);
    // Peeking without removing marks the post as seen while it stays in the queue. The next two
    // calls differ just in how they treat such a message.
    EXPECT_TRUE(PeekMessageW(&m, h, WM_USER, WM_USER, PM_NOREMOVE));
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_POSTMESSAGE), DWORD{WAIT_TIMEOUT});
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_POSTMESSAGE, MWMO_INPUTAVAILABLE),
              WAIT_OBJECT_0);
    PostMessageW(h, WM_USER + 1, 0, 0);
    // One unseen post is enough to wake the wait again, although an older, seen one is still
    // queued. With no handles the input result is WAIT_OBJECT_0 + 0.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_POSTMESSAGE), WAIT_OBJECT_0);
    t::pump();

    // One of the MAXIMUM_WAIT_OBJECTS places is needed for the input itself, so the full count is
    // refused. The array really holds one handle, so the count must be rejected before the handles
    // are read.
    EXPECT_EQ(MsgWaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, &event, FALSE, 0, QS_ALLINPUT),
              WAIT_FAILED);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    CloseHandle(event);
}

TEST_F(Messages, TimersHaveAQuotaAndFailPastIt) {
    HWND h = make_window(WS_POPUP, RECT{0, 0, 10, 10});
    UINT_PTR made = 0;
    for (UINT_PTR id = 1; id <= 65535; ++id) {
        // Odd ids go to the window and even ones to no window, so both kinds draw on the same
        // quota. The break skips the increment, leaving made as the number of successes.
        if (!SetTimer(id % 2 ? h : nullptr, id, 1000, nullptr))
            break;
        ++made;
    }
    EXPECT_LT(made, 65535u);
    EXPECT_GE(made, 1000u);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_NO_MORE_USER_HANDLES});
    // An existing timer can still be set again, and a freed place reused.
    EXPECT_EQ(SetTimer(h, 1, 50, nullptr), 1u);
    // Id 1 is odd, so it was made on h. Killing it frees one place, which the next call takes.
    EXPECT_TRUE(KillTimer(h, 1));
    EXPECT_EQ(SetTimer(h, 1, 50, nullptr), 1u);
}

TEST_F(Messages, RegisteredMessagesAndBroadcast) {
    UINT a = RegisterWindowMessageA("Kestrel.Ping");
    // Registered messages are numbered from 0xC000 up, apart from the WM_USER range.
    EXPECT_GE(a, 0xC000u);
    // Names are matched without regard to case, and the A and W calls share one table.
    EXPECT_EQ(RegisterWindowMessageW(u"KESTREL.PING"), a);
    EXPECT_NE(RegisterWindowMessageA("Other"), a);
    EXPECT_EQ(RegisterWindowMessageA(""), 0u);

    HWND t1 = make_window(WS_POPUP, RECT{0, 0, 10, 10});
    HWND t2 = make_window(WS_OVERLAPPED, RECT{0, 0, 10, 10});
    HWND child = make_window(WS_CHILD, RECT{0, 0, 5, 5}, t1);
    clear_log();
    SendMessageW(HWND_BROADCAST, a, 0, 0);
    // The send arrives at once and the post during the pump, which makes two for each top-level
    // window and none for the child.
    PostMessageW(HWND_BROADCAST, a + 0, 1, 0);
    t::pump();
    EXPECT_EQ(messages({a}, t1).size(), 2u);
    EXPECT_EQ(messages({a}, t2).size(), 2u);
    EXPECT_TRUE(messages({a}, child).empty());
}

TEST_F(Messages, TranslateMakesCharactersFromKeys) {
    HWND h = make_window(WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 10});
    // Keyboard input goes to the window with the focus, so without this the log for h would hold
    // no characters.
    SetFocus(h);
    t::key('A', true);
    t::key('A', false);
    t::key(VK_SHIFT, true);
    t::key('1', true);
    t::key('1', false);
    t::key(VK_SHIFT, false);
    t::key(VK_MENU, true);
    t::key('F', true);
    t::key('F', false);
    t::key(VK_MENU, false);
    t::pump();
    std::vector<std::pair<UINT, WPARAM>> chars;
    for (auto& s : sent_log())
        if (s.hwnd == h && (s.msg == WM_CHAR || s.msg == WM_SYSCHAR))
            chars.emplace_back(s.msg, s.wp);
    EXPECT_EQ(chars, (std::vector<std::pair<UINT, WPARAM>>{
                         {WM_CHAR, 'a'}, {WM_CHAR, '!'}, {WM_SYSCHAR, 'f'}}));
    // One for Alt itself and one for F pressed while Alt is down; the releases are WM_SYSKEYUP and
    // do not count.
    EXPECT_EQ(messages({WM_SYSKEYDOWN}, h), (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN}));
}

TEST_F(Messages, AnAnsiLoopSeesAnsiCharactersAndHandsThemBackIntact) {
    // 1252: 0x80 is the euro sign, 0xE9 e acute; a loop of "A" calls must
    // bring both to a Unicode window unchanged, however they were queued.
    HWND h = make_window(WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 10});
    t::pump();
    struct Case {
        bool post_ansi;
        WPARAM posted;
        WPARAM ansi, wide; // what the "A" reader and the window see
    } cases[] = {{false, u'\u20ac', 0x80, u'\u20ac'},
                 {true, 0x80, 0x80, u'\u20ac'},
                 {false, u'\u00e9', 0xe9, u'\u00e9'},
                 {true, 0xe9, 0xe9, u'\u00e9'},
                 // Nothing in the code page: kept whole, not made a '?'.
                 {false, u'\u4e2d', u'\u4e2d', u'\u4e2d'}};
    for (const auto& c : cases) {
        if (c.post_ansi)
            PostMessageA(h, WM_CHAR, c.posted, 1);
        else
            PostMessageW(h, WM_CHAR, c.posted, 1);
        // Cleared after posting and before dispatching, so the last log entry is the message of
        // this row.
        clear_log();
        MSG m;
        ASSERT_TRUE(PeekMessageA(&m, h, WM_CHAR, WM_CHAR, PM_REMOVE));
        EXPECT_EQ(m.wParam, c.ansi);
        // The way back: for the first row 0x20AC was read as 0x80, and the window must be given
        // 0x20AC again.
        DispatchMessageA(&m);
        ASSERT_EQ(messages({WM_CHAR}, h).size(), 1u);
        EXPECT_EQ(sent_log().back().wp, c.wide);
    }
}

} // namespace
} // namespace kestrel::user::test
