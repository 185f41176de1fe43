// Hooks: installing and removing them, the chain and CallNextHookEx, and
// each kind at the place the system calls it.
#include "recorder.h"

#include <win32/winbase.h>
#include <win32/winerror.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace kestrel::user::test {
namespace {

namespace t = kestrel::user::testing;

// A hook procedure that runs the test's current reaction for its kind.
using Reaction = std::function<LRESULT(int code, WPARAM, LPARAM)>;
// Holds one reaction for each kind, at the kind's number plus one, because the kinds start at -1:
// WH_MSGFILTER lands in slot 0 and WH_MAX in the last, slot WH_MAX + 1. It is global because the
// system hands a hook procedure no pointer of the caller's own.
Reaction g_react[WH_MAX + 2];

// A hook procedure is not told its kind, so each kind gets a function of its own from the template
// parameter. The slot must be filled while the hook is installed, as calling an empty
// std::function throws.
template <int Id>
LRESULT CALLBACK hook_proc(int code, WPARAM wp, LPARAM lp) {
    return g_react[Id + 1](code, wp, lp);
}

class Hooks : public UserTest {
protected:
    // The reactions capture locals of the test body by reference, and those have ended by now, so
    // the reactions are dropped before the base class tears down.
    void TearDown() override {
        for (auto& r : g_react)
            r = nullptr;
        UserTest::TearDown();
    }
    // Installs a hook of kind Id on the current thread. There is one reaction for each kind, so a
    // second call for the same kind replaces the reaction of the first. With unicode false the "A"
    // call installs it, which decides the encoding of the text the hook is shown.
    template <int Id>
    HHOOK hook(Reaction r, bool unicode = true) {
        // Stored before installing, because the hook may be called as soon as it is in place.
        g_react[Id + 1] = std::move(r);
        HHOOK h = unicode ? SetWindowsHookExW(Id, &hook_proc<Id>, nullptr, GetCurrentThreadId())
                          : SetWindowsHookExA(Id, &hook_proc<Id>, nullptr, GetCurrentThreadId());
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and this
        // function has one to return.
        EXPECT_TRUE(h);
        return h;
    }
};

LRESULT CALLBACK pass_on(int code, WPARAM wp, LPARAM lp) {
    return CallNextHookEx(nullptr, code, wp, lp);
}

// Each row gets one thing wrong and the rest right, so that its error code can be put down to that
// one argument. The row for the system filter, for instance, does pass a module, and fails on the
// thread.
TEST_F(Hooks, InstallingChecksTheKindTheProcedureAndTheThread) {
    const DWORD me = GetCurrentThreadId();
    HINSTANCE module = reinterpret_cast<HINSTANCE>(GetModuleHandleW(nullptr));
    struct Case {
        const char* what;
        int id;
        HOOKPROC proc;
        HINSTANCE module;
        DWORD thread;
        DWORD error;
    } cases[] = {
        {"below the kinds", WH_MIN - 1, pass_on, nullptr, me, ERROR_INVALID_HOOK_FILTER},
        {"above the kinds", WH_MAX + 1, pass_on, nullptr, me, ERROR_INVALID_HOOK_FILTER},
        {"no procedure", WH_CBT, nullptr, nullptr, me, ERROR_INVALID_FILTER_PROC},
        {"every thread, no module", WH_GETMESSAGE, pass_on, nullptr, 0, ERROR_HOOK_NEEDS_HMOD},
        {"system filter for a thread", WH_SYSMSGFILTER, pass_on, module, me,
         ERROR_GLOBAL_ONLY_HOOK},
        {"a thread without a queue", WH_CBT, pass_on, nullptr, me + 1, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(SetWindowsHookExW(c.id, c.proc, c.module, c.thread), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    // The same kind with thread 0 and a module is accepted, which shows that the row above was
    // refused for its thread.
    HHOOK global = SetWindowsHookExA(WH_SYSMSGFILTER, pass_on, module, 0);
    ASSERT_TRUE(global);
    EXPECT_TRUE(UnhookWindowsHookEx(global));
    // The first call used the handle up, so the second finds a stale one.
    EXPECT_FALSE(UnhookWindowsHookEx(global));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HOOK_HANDLE});
    EXPECT_EQ(CallNextHookEx(nullptr, HC_ACTION, 0, 0), 0); // outside a chain
}

TEST_F(Hooks, TheNewestRunsFirstAndEachPassesOnOrStopsTheChain) {
    HWND h = make_window(WS_POPUP, RECT{0, 0, 10, 10});
    std::vector<std::string> order;
    bool second_passes = true;
    // Two procedures of one kind need two functions: the older one is the
    // plain pass-on below, the newer one the reaction.
    static std::vector<std::string>* s_order;
    // A lambda becomes a plain HOOKPROC only if it captures nothing, so the older procedure
    // reaches the local vector through a static pointer.
    s_order = &order;
    HHOOK older = SetWindowsHookExW(
        WH_GETMESSAGE,
        [](int code, WPARAM wp, LPARAM lp) -> LRESULT {
            s_order->push_back("older");
            // Turns the posted wParam of 1 into 101, which tells later whether this procedure was
            // reached.
            reinterpret_cast<MSG*>(lp)->wParam += 100; // the reader sees the change
            return CallNextHookEx(nullptr, code, wp, lp);
        },
        nullptr, GetCurrentThreadId());
    ASSERT_TRUE(older);
    // 99 is neither PM_NOREMOVE nor PM_REMOVE, so a hook that does not run cannot pass for one
    // that reported either.
    WPARAM removal = 99;
    HHOOK newer = hook<WH_GETMESSAGE>([&](int code, WPARAM wp, LPARAM lp) {
        order.push_back("newer");
        removal = wp;
        // Returning without CallNextHookEx is what stops the chain: the older procedure is then
        // not called at all.
        return second_passes ? CallNextHookEx(nullptr, code, wp, lp) : 0;
    });
    PostMessageW(h, WM_USER, 1, 0);
    MSG m;
    // The peek leaves the message in the queue, so the GetMessageW below reads the same one and
    // the whole chain runs a second time. That is why the order holds two pairs.
    ASSERT_TRUE(PeekMessageW(&m, h, WM_USER, WM_USER, PM_NOREMOVE));
    EXPECT_EQ(removal, WPARAM{PM_NOREMOVE});
    EXPECT_EQ(m.wParam, 101u);
    ASSERT_TRUE(GetMessageW(&m, h, WM_USER, WM_USER));
    EXPECT_EQ(removal, WPARAM{PM_REMOVE});
    EXPECT_EQ(order, (std::vector<std::string>{"newer", "older", "newer", "older"}));

    order.clear();
    second_passes = false;
    PostMessageW(h, WM_USER, 1, 0);
    ASSERT_TRUE(GetMessageW(&m, h, WM_USER, WM_USER));
    // The wParam is still 1, not 101: the newer hook kept the message from the older one, which
    // would have added 100.
    EXPECT_EQ(m.wParam, 1u);
    EXPECT_EQ(order, std::vector<std::string>{"newer"});

    // Unhooked, a procedure is not called again.
    order.clear();
    EXPECT_TRUE(UnhookWindowsHookEx(newer));
    PostMessageW(h, WM_USER, 1, 0);
    ASSERT_TRUE(GetMessageW(&m, h, WM_USER, WM_USER));
    EXPECT_EQ(order, std::vector<std::string>{"older"});
    EXPECT_TRUE(UnhookWindowsHookEx(older));
}

// WH_CALLWNDPROC sees a sent message before the window does, and WH_CALLWNDPROCRET sees it
// afterwards along with its result. The first is installed by the "A" call and the second by the
// "W" call.
TEST_F(Hooks, SentMessagesPassTheCallWndProcHooksInTheirSet) {
    HWND h = make_window(WS_POPUP, RECT{0, 0, 10, 10});
    std::vector<UINT> before;
    std::string ansi_text;
    std::vector<LRESULT> results;
    hook<WH_CALLWNDPROC>(
        [&](int code, WPARAM wp, LPARAM lp) {
            auto* c = reinterpret_cast<CWPSTRUCT*>(lp);
            EXPECT_EQ(code, HC_ACTION);
            EXPECT_TRUE(wp); // sent by this thread
            if (c->hwnd == h)
                before.push_back(c->message);
            // The pointer may be read as char text because this hook was installed through
            // SetWindowsHookExA; a hook of the "W" set would find UTF-16 here.
            if (c->message == WM_SETTEXT)
                ansi_text = reinterpret_cast<const char*>(c->lParam);
            return CallNextHookEx(nullptr, code, wp, lp);
        },
        false);
    hook<WH_CALLWNDPROCRET>([&](int code, WPARAM wp, LPARAM lp) {
        auto* c = reinterpret_cast<CWPRETSTRUCT*>(lp);
        if (c->hwnd == h && c->message == WM_USER)
            results.push_back(c->lResult);
        return CallNextHookEx(nullptr, code, wp, lp);
    });
    // Answers WM_USER with 5, the number that both SendMessageW and the hook for results must then
    // report.
    set_hook([](HWND, UINT msg, WPARAM, LPARAM, LRESULT& r) {
        if (msg != WM_USER)
            return false;
        r = 5;
        return true;
    });
    EXPECT_EQ(SendMessageW(h, WM_USER, 0, 0), 5);
    SetWindowTextW(h, u"Caf\u00e9");
    PostMessageW(h, WM_USER + 1, 0, 0); // posted, not sent: no hook
    // The posted message has to be delivered before the counts are taken, or the 0 for WM_USER + 1
    // would hold merely because it was still waiting.
    t::pump();
    EXPECT_EQ(std::count(before.begin(), before.end(), UINT{WM_USER}), 1);
    EXPECT_EQ(std::count(before.begin(), before.end(), UINT{WM_USER + 1}), 0);
    // The text was set as UTF-16 with U+00E9 and arrives with the single byte 0xE9, so it was
    // converted for the hook.
    EXPECT_EQ(ansi_text, "Caf\xe9"); // the "A" hook reads the text in ANSI
    EXPECT_EQ(results, std::vector<LRESULT>{5});
}

TEST_F(Hooks, KeyboardAndMouseHooksSeeInputAndMayTakeIt) {
    HWND h = make_window(WS_POPUP | WS_VISIBLE, RECT{10, 10, 110, 110});
    // Focus goes to the window before the hooks and the log are set up, so that the keys reach it
    // and the messages of the focus change stay out of the results.
    SetFocus(h);
    t::pump();
    std::vector<WPARAM> keys;
    hook<WH_KEYBOARD>([&](int code, WPARAM wp, LPARAM lp) {
        if (code == HC_ACTION)
            keys.push_back(wp);
        // A nonzero result takes the key from the program. Q is noted first, so it shows up in
        // keys but not among the delivered messages.
        return wp == 'Q' ? 1 : CallNextHookEx(nullptr, code, wp, lp);
    });
    MOUSEHOOKSTRUCT seen{};
    UINT mouse_msg = 0;
    hook<WH_MOUSE>([&](int code, WPARAM wp, LPARAM lp) {
        if (code == HC_ACTION && wp == WM_LBUTTONDOWN) {
            mouse_msg = static_cast<UINT>(wp);
            // The structure is copied, not pointed to, because the test looks at it after the hook
            // has returned.
            seen = *reinterpret_cast<MOUSEHOOKSTRUCT*>(lp);
        }
        return CallNextHookEx(nullptr, code, wp, lp);
    });
    clear_log();
    t::key('Q', true);
    t::key('Q', false);
    t::key('W', true);
    t::key('W', false);
    t::click(POINT{30, 40});
    t::pump();
    // One entry for each press and each release, so a hook that takes a key still sees both halves
    // of it.
    EXPECT_EQ(keys, (std::vector<WPARAM>{'Q', 'Q', 'W', 'W'}));
    std::vector<WPARAM> delivered;
    for (const auto& s : sent_log())
        if (s.hwnd == h && s.msg == WM_KEYDOWN)
            delivered.push_back(s.wp);
    EXPECT_EQ(delivered, std::vector<WPARAM>{'W'}); // Q was taken
    EXPECT_EQ(mouse_msg, UINT{WM_LBUTTONDOWN});
    EXPECT_EQ(seen.hwnd, h);
    EXPECT_EQ(seen.wHitTestCode, UINT{HTCLIENT});
    // The point is in screen coordinates: the window starts at (10, 10), so relative to it the
    // same click would read (20, 30).
    EXPECT_EQ(seen.pt.x, 30);
    EXPECT_EQ(seen.pt.y, 40);
}

TEST_F(Hooks, CbtHooksMayRefuseOrChangeWhatTheyAreAskedAbout) {
    HWND keep = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 200, 100});
    SetActiveWindow(keep);
    std::vector<int> codes;
    std::u16string created_title;
    bool refuse = false;
    // One reaction serves both halves of the test. With refuse off it notes codes, reads the title
    // and moves a new window; with refuse on it answers 1 to whatever has a nonzero wParam.
    hook<WH_CBT>([&](int code, WPARAM wp, LPARAM lp) -> LRESULT {
        codes.push_back(code);
        if (code == HCBT_CREATEWND) {
            auto* c = reinterpret_cast<CBT_CREATEWNDW*>(lp);
            created_title = reinterpret_cast<const char16_t*>(c->lpcs->lpszName);
            c->lpcs->x = 40; // the window is made where the hook says
        }
        // For the creating, destroying, minimising, activating and focusing codes wParam is a
        // window, and a null one, as when the focus goes to no window, is let through. For
        // HCBT_SYSCOMMAND it is the command, and SC_CLOSE is nonzero, so that is refused too.
        if (refuse && reinterpret_cast<HWND>(wp) != nullptr)
            return 1;
        return CallNextHookEx(nullptr, code, wp, lp);
    });
    // Made by the "A" call, read by a "W" hook in UTF-16.
    HWND h = CreateWindowExA(0, "Rec_0_0", "Caf\xe9", WS_OVERLAPPEDWINDOW, 5, 5, 100, 50, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_TRUE(h);
    EXPECT_EQ(created_title, u"Caf\u00e9");
    RECT r;
    GetWindowRect(h, &r);
    // The call asked for x = 5; the hook's 40 won, so its change to the CREATESTRUCT is read back
    // before the window is placed.
    EXPECT_EQ(r.left, 40);

    refuse = true;
    clear_log();
    EXPECT_EQ(CreateWindowExW(0, recorder_class(), u"no", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    EXPECT_TRUE(messages({WM_NCCREATE, WM_CREATE}).empty()); // never heard of itself
    struct Case {
        const char* what;
        int code;
        // Tries the action and returns true if it had no effect. The state of the window is asked
        // for where the call's own result would not tell: ShowWindow returns whether the window
        // was visible before, not whether it was minimised.
        std::function<bool()> refused;
    } cases[] = {
        {"destroy", HCBT_DESTROYWND, [&] { return !DestroyWindow(h) && IsWindow(h); }},
        {"show minimised", HCBT_MINMAX,
         [&] {
             ShowWindow(h, SW_MINIMIZE);
             return !IsIconic(h);
         }},
        {"activate", HCBT_ACTIVATE,
         [&] {
             SetActiveWindow(h);
             return GetActiveWindow() == keep;
         }},
        {"focus", HCBT_SETFOCUS,
         [&] {
             SetFocus(h);
             return GetFocus() != h;
         }},
        {"system command", HCBT_SYSCOMMAND,
         [&] {
             // Let through, SC_CLOSE would lead by way of WM_CLOSE to the window being destroyed,
             // so its survival is the proof.
             SendMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0);
             return IsWindow(h) != FALSE;
         }},
    };
    for (const auto& c : cases) {
        codes.clear();
        EXPECT_TRUE(c.refused()) << c.what;
        // The outcome alone is not enough, since another refused step could bring it about: a
        // refused activation can keep the focus away as well. The codes, cleared for each case,
        // show that the hook was asked the right question.
        EXPECT_NE(std::find(codes.begin(), codes.end(), c.code), codes.end()) << c.what;
    }
    // Needed before the clean-up, as the hook would otherwise refuse this destruction just as it
    // did in the first case.
    refuse = false;
    EXPECT_TRUE(DestroyWindow(h));
}

TEST_F(Hooks, ACbtHookMayPutAMoveByTheUserBack) {
    HWND h = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{40, 40, 240, 190});
    t::pump();
    bool refuse = true;
    RECT asked{};
    hook<WH_CBT>([&](int code, WPARAM wp, LPARAM lp) -> LRESULT {
        if (code != HCBT_MOVESIZE)
            return CallNextHookEx(nullptr, code, wp, lp);
        asked = *reinterpret_cast<RECT*>(lp);
        // The bool becomes the hook's answer: 1 puts the window back, 0 lets the move stand.
        return refuse;
    });
    // A move from the keyboard: an arrow steps 8 pixels, Enter ends it.
    for (bool no : {true, false}) {
        // The refused round must come first. It leaves the window at 40, so the second starts
        // there too and both ask for 40 + 8 = 48; the other way round the second would start at 48
        // and ask for 56.
        refuse = no;
        // This returns before the keys are injected, so the move is still going on when the pumps
        // below feed it the arrow and then Enter.
        SendMessageW(h, WM_SYSCOMMAND, SC_MOVE, 0);
        for (UINT vk : {UINT{VK_RIGHT}, UINT{VK_RETURN}}) {
            t::key(vk, true);
            t::key(vk, false);
            t::pump();
        }
        RECT r;
        GetWindowRect(h, &r);
        EXPECT_EQ(asked.left, 48) << no; // where the move would leave it
        EXPECT_EQ(r.left, no ? 40 : 48) << no;
    }
}

TEST_F(Hooks, CallMsgFilterRunsTheSystemFiltersThenTheThreads) {
    std::vector<std::pair<int, int>> calls; // (kind, code)
    HINSTANCE module = reinterpret_cast<HINSTANCE>(GetModuleHandleW(nullptr));
    // Set by hand because the hook helper installs for the current thread without a module, and
    // this kind takes just the opposite: thread 0 and a module.
    g_react[WH_SYSMSGFILTER + 1] = [&](int code, WPARAM, LPARAM lp) -> LRESULT {
        calls.push_back({WH_SYSMSGFILTER, code});
        // Takes WM_USER + 1 and lets WM_USER by, so the two calls below cover both ways through
        // the filters.
        return reinterpret_cast<MSG*>(lp)->message == WM_USER + 1;
    };
    ASSERT_TRUE(SetWindowsHookExW(WH_SYSMSGFILTER, &hook_proc<WH_SYSMSGFILTER>, module, 0));
    hook<WH_MSGFILTER>([&](int code, WPARAM, LPARAM) -> LRESULT {
        calls.push_back({WH_MSGFILTER, code});
        return 0;
    });
    MSG m{};
    m.message = WM_USER;
    EXPECT_FALSE(CallMsgFilterW(&m, MSGF_MENU));
    m.message = WM_USER + 1;
    // The nonzero answer ends the matter before the thread's WH_MSGFILTER hook is asked, so the
    // list has three entries and not four. The code, MSGF_USER + 3, reaches the hook unchanged.
    EXPECT_TRUE(CallMsgFilterA(&m, MSGF_USER + 3)); // the system filter took it
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{WH_SYSMSGFILTER, MSGF_MENU},
                                                       {WH_MSGFILTER, MSGF_MENU},
                                                       {WH_SYSMSGFILTER, MSGF_USER + 3}}));
}

} // namespace
} // namespace kestrel::user::test
