// TDde and the module's conversations.
#include "source/classes/dde.h"

#include "runtime/function.h"
#include "source/classes/window.h"
#include "source/winapi/dde.h"
#include "source/winapi/dispatch.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"
#include "source/winapi/memory.h"

#include <win32/winuser.h>

#include <algorithm>

namespace kestrel {

using rt::Args;
using rt::Value;

// The state is shared by the TDde methods, DDEACK and DDETERMINATE. It is built on the first call,
// so code that runs during static initialisation can use it too.
DdeState& dde_state() {
    static DdeState s;
    return s;
}

void DdeState::reset() {
    // A done execution had its block freed by dde_ack, so freeing it here again would be a double
    // free. The assignment below also puts both timeouts back to their defaults, 5000 and 1000 ms.
    for (const DdeExecution& e : executions)
        if (!e.done)
            GlobalFree(e.block);
    *this = DdeState{};
}

namespace {

// Removes the first match and says whether there was one; dde_terminate uses that answer to tell
// which conversation a message belongs to.
template <class T, class Pred>
bool erase_first(std::vector<T>& v, Pred pred) {
    auto it = std::find_if(v.begin(), v.end(), pred);
    if (it == v.end())
        return false;
    v.erase(it);
    return true;
}

bool erase_link(std::vector<DdeLink>& links, DdeLink link) {
    return erase_first(links, [&](const DdeLink& l) { return l == link; });
}

// Frees the blocks still posted to a server whose conversation ended.
void free_executions(HWND server) {
    // The predicate frees as it selects. erase_if applies it once to an element and drops the
    // entry in the same pass, so no freed handle stays listed as pending.
    std::erase_if(dde_state().executions, [&](const DdeExecution& e) {
        if (e.server != server)
            return false;
        if (!e.done)
            GlobalFree(e.block);
        return true;
    });
}

// The pointer leads into the vector and may die with the next push or erase, so callers look the
// entry up again after messages have been dispatched.
DdeExecution* find_execution(HWND server, HGLOBAL block) {
    for (DdeExecution& e : dde_state().executions)
        if (e.server == server && e.block == block)
            return &e;
    return nullptr;
}

// Keeps messages flowing until the command block is acknowledged, the loop
// sees WM_QUIT or the time is up. The thread timer only wakes the wait.
void wait_for_ack(HWND server, HGLOBAL block) {
    // Unsigned subtraction keeps the elapsed time right when the tick count wraps: from 0xFFFFFF00
    // to 0x00000100 is 0x200, or 512 ms.
    const DWORD start = GetTickCount();
    const DWORD limit = dde_state().execute_timeout_ms;
    for (;;) {
        const DdeExecution* e = find_execution(server, block);
        if (!e || e->done)
            return;
        if (!sys_refresh())
            return;
        // sys_refresh may have run dde_ack or ended the conversation, so the earlier pointer is
        // stale; a missing entry means the conversation is gone.
        e = find_execution(server, block);
        if (!e || e->done)
            return;
        const DWORD spent = GetTickCount() - start;
        if (spent >= limit)
            return;
        // The check above leaves limit - spent greater than zero: with a limit of 5000 and 1200
        // spent, the timer runs 3800 ms. Without it WaitMessage could sleep past the limit when no
        // message comes.
        const UINT_PTR wake = SetTimer(nullptr, 0, limit - spent, nullptr);
        WaitMessage();
        KillTimer(nullptr, wake);
    }
}

} // namespace

rt::Class& TDde::klass() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TDde", nullptr, &rt::factory_of<TDde>);
        base_ = KESTREL_ADD_DATA(c, KESTREL_TDDE_DATA);
        KESTREL_METHOD(c, TDde, New);
        KESTREL_METHOD(c, TDde, Activate);
        KESTREL_METHOD(c, TDde, Execute);
        KESTREL_METHOD(c, TDde, End);
        return c;
    }();
    return c;
}

namespace {
const bool registered = (TDde::klass(), true);
} // namespace

rt::Ref<TDde> TDde::make(Args args) {
    return make_by_new<TDde>(args);
}

HWND TDde::server() const {
    return value_handle<HWND>(send_if_object(member(k_oWndServer), "hWnd"));
}

Value TDde::New(Args a) {
    member(k_nService) = rt::call_function("GLOBALADDATOM", {a[0]});
    member(k_nTopic) = rt::call_function("GLOBALADDATOM", {a[1]});
    member(k_nItem) = rt::call_function("GLOBALADDATOM", {a[2]});
    member(k_bAction) = a[3];
    member(k_bEnd) = a[4];
    member(k_lActive) = Value(false);
    // The list holds a reference, so the object lives at least until finish takes it off; dde_ack
    // finds the newest object at the end.
    dde_state().objects.push_back(self_value());
    return self_value();
}

Value TDde::Activate(Args) {
    DdeState& s = dde_state();
    // Set before the broadcast, because servers acknowledge while SendMessageTimeoutA is still
    // running and dde_ack needs both the state and the initiating window by then.
    s.state = kDdeInitiateSent;
    s.initiating = app_window();
    // The service goes in the low word and the topic in the high word: atoms 0xC001 and 0xC002
    // give 0xC002C001.
    const auto atoms = static_cast<LPARAM>(MAKELONG(static_cast<WORD>(member(k_nService).as_int()),
                                                    static_cast<WORD>(member(k_nTopic).as_int())));
    DWORD_PTR result = 0;
    // A window that does not answer must not hold the program up.
    SendMessageTimeoutA(HWND_BROADCAST, WM_DDE_INITIATE, reinterpret_cast<WPARAM>(s.initiating),
                        atoms, SMTO_ABORTIFHUNG, s.initiate_timeout_ms, &result);
    return {};
}

Value TDde::Execute(Args a) {
    const HWND to = server();
    if (!to) {
        call_if_registered("MSGALERT", {Value("DDE Object not properly initialized!")});
        return Value(false);
    }
    DdeState& s = dde_state();
    const std::string_view command = a[0].is_string() ? a[0].str() : std::string_view();
    HGLOBAL block = text_block(command, GMEM_DDESHARE | GMEM_MOVEABLE);
    if (!block)
        return Value(false);
    s.state = kDdeExecutePosted;
    // Listed before the post so that the acknowledgement can find it. If the post fails, the block
    // still belongs to this method, so entry and block both go.
    s.executions.push_back({to, block});
    if (!PostMessageA(to, WM_DDE_EXECUTE, reinterpret_cast<WPARAM>(app_window()),
                      reinterpret_cast<LPARAM>(block))) {
        erase_first(s.executions, [&](const DdeExecution& e) { return e.block == block; });
        GlobalFree(block);
        return Value(false);
    }
    // The wait dispatches messages, which may end this very object.
    const Value keep = self_value();
    wait_for_ack(to, block);
    DdeExecution* e = find_execution(to, block);
    if (!e)
        return Value(false); // the conversation ended meanwhile
    if (!e->done) {
        e->abandoned = true; // freed when the acknowledgement comes
        return Value(false);
    }
    // Copied out first, because e points into the vector that the erase changes.
    const bool positive = e->positive;
    erase_first(s.executions, [&](const DdeExecution& x) { return x.block == block; });
    return Value(positive);
}

void TDde::finish(bool post) {
    DdeState& s = dde_state();
    const HWND to = server();
    // Inactive from here on: an End reached again from bEnd does nothing twice.
    const bool active = member(k_lActive).logical();
    member(k_lActive) = Value(false);
    if (active && to) {
        // The conversation's client, whichever window it was.
        HWND client = app_window();
        for (const DdeLink& l : s.conversations)
            if (l.server == to)
                client = l.client;
        // Recorded so that the partner's answering terminate is recognised by dde_terminate and
        // not answered in turn.
        if (post && PostMessageA(to, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(client), 0))
            s.terminating.push_back({client, to});
        // An Execute still waiting on this server then finds no entry and answers .F.
        free_executions(to);
    }
    // Taking the object off the list may drop its last reference while this method is still
    // running.
    const Value keep = self_value();
    if (active && member(k_bEnd).is_block()) {
        // The block leaves bEnd before it runs, so a nested End has nothing left to evaluate.
        const Value block = std::exchange(member(k_bEnd), Value());
        block.eval({Value()});
    }
    // An atom is a count: deleting one twice would take another holder's.
    for (Slot atom : {k_nService, k_nTopic, k_nItem})
        if (const Value& v = member(atom); v.is_number() && v.as_int() != 0) {
            GlobalDeleteAtom(static_cast<ATOM>(v.as_int()));
            member(atom) = int_value(0);
        }
    erase_first(s.objects, [&](const Value& o) { return o.object_ptr() == this; });
}

Value TDde::End(Args) {
    finish(true);
    return {};
}

// The order of the tests matters. A listed command block is settled whatever the state is; other
// acknowledgements are dropped while a command is posted; what remains can answer the broadcast.
void dde_ack(HWND server, LPARAM lp) {
    DdeState& s = dde_state();
    // An acknowledgement of a command block we posted to this very server.
    const HGLOBAL block = dde_ack_block(lp);
    if (DdeExecution* e = find_execution(server, block); e && !e->done) {
        GlobalFree(block);
        e->done = true;
        e->positive = (dde_ack_status(lp) & kDdeAckPositive) != 0;
        // No Execute is left to collect an abandoned entry, so it is removed here. Otherwise
        // Execute reads the result and removes the entry itself.
        if (e->abandoned)
            erase_first(s.executions, [&](const DdeExecution& x) { return x.block == block; });
        s.state = kDdeAcknowledged;
        return;
    }
    if (s.state == kDdeExecutePosted)
        return; // not the acknowledgement being waited for
    // The state becomes kDdeAcknowledged below, so a second server answering the same broadcast
    // fails this test and cannot replace the first.
    if (s.state == kDdeInitiateSent && !s.objects.empty()) {
        auto* dde = rt::object_cast<TDde>(s.objects.back());
        rt::Ref<TWindow> wnd(rt::object_cast<TWindow>(Value(TWindow::klass().instantiate())));
        wnd->member(TWindow::k_hWnd) = handle_value(server);
        dde->member(TDde::k_oWndServer) = Value(rt::Ref<rt::Object>(wnd));
        dde->member(TDde::k_lActive) = Value(true);
        s.conversations.push_back({s.initiating, server});
    }
    s.state = kDdeAcknowledged;
}

// When one process holds both ends, the client's End posts to the server window. There the pair
// matches as server, the link goes and a terminate is posted back. At the client window that
// answer matches the terminating entry and the exchange stops.
void dde_terminate(HWND partner, HWND self) {
    DdeState& s = dde_state();
    if (!self)
        self = app_window();
    // The answer to a terminate of ours: the conversation is over.
    if (erase_link(s.terminating, {self, partner})) {
        erase_link(s.conversations, {self, partner});
        return;
    }
    const bool client = erase_link(s.conversations, {self, partner});
    const bool server = !client && erase_link(s.conversations, {partner, self});
    if (!client && !server)
        return; // no conversation of ours: nothing to answer
    // The link is already erased, so a repeated terminate for it finds no conversation and gets no
    // reply.
    PostMessageA(partner, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(self), 0);
    if (!client)
        return;
    for (const Value& o : s.objects) {
        auto* dde = rt::object_cast<TDde>(o);
        if (dde && dde->server() == partner) {
            // finish erases the list entry that o refers to. The copy keeps the object alive, and
            // the loop has to stop because its iterators are no longer valid.
            const Value keep = o;
            dde->finish(false);
            return;
        }
    }
}

namespace {

Value DDEACK(Args a) {
    dde_ack(value_handle<HWND>(a[0]), static_cast<LPARAM>(a[1].as_int()));
    return {};
}
Value DDETERMINATE(Args a) {
    dde_terminate(value_handle<HWND>(a[0]), value_handle<HWND>(a[1]));
    return {};
}

const rt::FunctionRegistrar reg_ack("DDEACK", &DDEACK);
const rt::FunctionRegistrar reg_terminate("DDETERMINATE", &DDETERMINATE);

} // namespace

} // namespace kestrel
