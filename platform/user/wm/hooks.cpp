// SetWindowsHookEx, UnhookWindowsHookEx, CallNextHookEx and CallMsgFilter:
// the hook chains, and where a chain stands while it runs.
#include "platform/user/hooks.h"

#include "platform/user/wm.h"

#include <win32/winerror.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace kestrel::user {
namespace {

struct Hook {
    HHOOK handle = nullptr;
    int id = 0;
    HOOKPROC proc = nullptr;
    bool unicode = true;
    bool live = true;
};

constexpr int kChains = WH_MAX - WH_MIN + 1;

// A chain being run: the procedures it holds as it started, the next one
// to call and the two forms of its lParam.
struct Run {
    int id;
    std::vector<std::shared_ptr<Hook>> chain;
    std::size_t next = 0;
    LPARAM wide = 0;
    LPARAM ansi = 0;
};

struct Hooks {
    kernel::HandleTable<Hook> table{kernel::HandleKind::Hook};
    std::array<std::vector<std::shared_ptr<Hook>>, kChains> chains; // newest first
    std::vector<Run*> running;
};

Hooks& hooks() {
    static auto* h = new Hooks;
    return *h;
}

std::vector<std::shared_ptr<Hook>>& chain_of(int id) {
    return hooks().chains[static_cast<std::size_t>(id - WH_MIN)];
}

// The kinds the system calls; the journal, shell, debug, idle and low-level
// hooks have no caller here.
bool supported(int id) {
    switch (id) {
    case WH_MSGFILTER:
    case WH_SYSMSGFILTER:
    case WH_KEYBOARD:
    case WH_GETMESSAGE:
    case WH_CALLWNDPROC:
    case WH_CALLWNDPROCRET:
    case WH_CBT:
    case WH_MOUSE:
        return true;
    default:
        return false;
    }
}

// Calls the next live procedure of a run, or answers 0 at the chain's end.
// An lParam that is one of the run's two forms goes to each procedure in
// the form of its set.
LRESULT call_next(Run& run, int code, WPARAM wp, LPARAM lp) {
    while (run.next < run.chain.size()) {
        std::shared_ptr<Hook> hook = run.chain[run.next++];
        if (!hook->live)
            continue;
        LPARAM arg = lp;
        if (lp == run.wide || lp == run.ansi)
            arg = hook->unicode ? run.wide : run.ansi;
        return hook->proc(code, wp, arg);
    }
    return 0;
}

LRESULT run_chain(int id, int code, WPARAM wp, LPARAM wide, LPARAM ansi) {
    if (!hooked(id))
        return 0;
    Run run{id, chain_of(id), 0, wide, ansi};
    hooks().running.push_back(&run);
    LRESULT r = call_next(run, code, wp, wide);
    auto& running = hooks().running;
    running.erase(std::find(running.begin(), running.end(), &run));
    return r;
}

HHOOK set_hook(int id, HOOKPROC proc, HINSTANCE module, DWORD thread, bool unicode) {
    if (id < WH_MIN || id > WH_MAX) {
        SetLastError(ERROR_INVALID_HOOK_FILTER);
        return nullptr;
    }
    if (!proc) {
        SetLastError(ERROR_INVALID_FILTER_PROC);
        return nullptr;
    }
    if (!supported(id)) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return nullptr;
    }
    if (thread == 0 && !module) {
        // A hook for every thread lives in a module.
        SetLastError(ERROR_HOOK_NEEDS_HMOD);
        return nullptr;
    }
    if (thread != 0 && id == WH_SYSMSGFILTER) {
        SetLastError(ERROR_GLOBAL_ONLY_HOOK);
        return nullptr;
    }
    // Only the GUI thread has messages, windows and input to hook.
    if (thread != 0 && thread != static_cast<DWORD>(kernel::gui_thread_id())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto hook = std::make_shared<Hook>();
    hook->id = id;
    hook->proc = proc;
    hook->unicode = unicode;
    kernel::HandleValue v = hooks().table.add(hook);
    if (!v) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    hook->handle = kernel::to_handle<HHOOK>(v);
    auto& chain = chain_of(id);
    chain.insert(chain.begin(), hook);
    return hook->handle;
}

} // namespace

bool hooked(int id) {
    return id >= WH_MIN && id <= WH_MAX && !chain_of(id).empty();
}

LRESULT call_hooks(int id, int code, WPARAM wp, LPARAM lp) {
    return run_chain(id, code, wp, lp, lp);
}

LRESULT call_hooks(int id, int code, WPARAM wp, LPARAM wide, LPARAM ansi) {
    return run_chain(id, code, wp, wide, ansi);
}

bool message_filter(MSG& msg, int code) {
    auto lp = reinterpret_cast<LPARAM>(&msg);
    if (call_hooks(WH_SYSMSGFILTER, code, 0, lp))
        return true;
    return call_hooks(WH_MSGFILTER, code, 0, lp) != 0;
}

void reset_hooks() {
    Hooks& h = hooks();
    for (auto& chain : h.chains) {
        for (auto& hook : chain)
            hook->live = false;
        chain.clear();
    }
    for (kernel::HandleValue v : h.table.handles())
        h.table.remove(v);
}

} // namespace kestrel::user

using namespace kestrel;
using namespace kestrel::user;

HHOOK WINAPI SetWindowsHookExA(int id, HOOKPROC proc, HINSTANCE module, DWORD thread) {
    if (!kernel::gui_thread_check("SetWindowsHookExA"))
        return nullptr;
    return set_hook(id, proc, module, thread, false);
}

HHOOK WINAPI SetWindowsHookExW(int id, HOOKPROC proc, HINSTANCE module, DWORD thread) {
    if (!kernel::gui_thread_check("SetWindowsHookExW"))
        return nullptr;
    return set_hook(id, proc, module, thread, true);
}

BOOL WINAPI UnhookWindowsHookEx(HHOOK handle) {
    if (!kernel::gui_thread_check("UnhookWindowsHookEx"))
        return FALSE;
    // A chain running now skips the hook from here on.
    std::shared_ptr<Hook> hook = hooks().table.remove(kernel::to_value(handle));
    if (!hook) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    hook->live = false;
    auto& chain = chain_of(hook->id);
    chain.erase(std::find(chain.begin(), chain.end(), hook));
    return TRUE;
}

// The next hook is the one after the procedure that is running, whatever
// handle it passes (handles from before an unhook included). Called outside
// a chain there is nothing to pass on to.
LRESULT WINAPI CallNextHookEx(HHOOK handle, int code, WPARAM wp, LPARAM lp) {
    if (!kernel::gui_thread_check("CallNextHookEx"))
        return 0;
    auto& running = hooks().running;
    if (running.empty())
        return 0;
    Run* run = running.back();
    if (Hook* named = hooks().table.get(kernel::to_value(handle)))
        for (auto it = running.rbegin(); it != running.rend(); ++it)
            if ((*it)->id == named->id) {
                run = *it;
                break;
            }
    return call_next(*run, code, wp, lp);
}

BOOL WINAPI CallMsgFilterW(LPMSG msg, int code) {
    if (!kernel::gui_thread_check("CallMsgFilterW"))
        return FALSE;
    return msg && message_filter(*msg, code);
}

BOOL WINAPI CallMsgFilterA(LPMSG msg, int code) {
    if (!kernel::gui_thread_check("CallMsgFilterA"))
        return FALSE;
    return msg && message_filter(*msg, code);
}
