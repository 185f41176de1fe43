// The application loop, the nested pump, and the state they share: the
// application window, the loop-running flag, the selected accelerator table
// and the last character.
#include "source/winapi/dispatch.h"

#include "source/winapi/handles.h"
#include "source/winapi/registry.h"

#include "runtime/collector.h"

#include <vector>

namespace kestrel {

void EventState::reset() {
    *this = EventState{};
}

EventState& event_state() {
    static EventState state;
    return state;
}

bool loop_running() noexcept {
    return event_state().loop_running;
}
void set_loop_running(bool on) noexcept {
    event_state().loop_running = on;
}
HWND app_window() noexcept {
    return event_state().app_window;
}
void set_app_window(HWND h) noexcept {
    if (!event_state().app_window)
        event_state().app_window = h;
}
WORD last_char() noexcept {
    return event_state().last_char;
}

namespace {

void note_char(const MSG& msg) {
    if (msg.message == WM_CHAR)
        event_state().last_char = static_cast<WORD>(msg.wParam & 0xFFFF);
}

bool accelerated(HACCEL table, MSG& msg) {
    HWND app = app_window();
    return table && app && TranslateAcceleratorA(app, table, &msg);
}

void deliver(MSG& msg, HACCEL table) {
    if (dialog_message(msg))
        return;
    if (msg.message != WM_QUIT && accelerated(table, msg))
        return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

} // namespace

void win_run(HWND app) {
    EventState& s = event_state();
    const HWND saved = s.app_window;
    s.loop_running = true;
    if (app)
        s.app_window = app;
    MSG msg{};
    for (;;) {
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            WaitMessage();
            continue;
        }
        if (msg.message == WM_QUIT)
            break;
        deliver(msg, s.accel);
        note_char(msg);
        // Between messages nothing of the program is half done: the
        // collection that allocation made due runs here.
        rt::collect_if_due();
    }
    s.loop_running = false;
    s.app_window = saved;
}

bool sys_refresh() {
    EventState& s = event_state();
    // A nested pump must not see the table installed, so it translates
    // through a local copy.
    const HACCEL table = s.accel;
    s.accel = nullptr;
    bool quit = false;
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quit = true;
            break;
        }
        deliver(msg, table);
        note_char(msg);
    }
    // The quit goes back to the queue with its exit code: the loop outside
    // ends on it, and where none runs yet the first one to start does, so
    // no request to end the program is ever lost.
    if (quit)
        PostQuitMessage(static_cast<int>(msg.wParam));
    s.accel = table;
    return !quit;
}

HACCEL build_acc_table(const rt::Array& items) {
    std::vector<ACCEL> entries;
    for (const rt::Value& item : items) {
        const rt::Array* e = item.array_ptr();
        if (!e || e->size() < 3)
            continue;
        ACCEL a{};
        a.key = static_cast<WORD>((*e)[0].as_int());
        a.fVirt = static_cast<BYTE>((*e)[1].as_int() | FVIRTKEY);
        a.cmd = static_cast<WORD>((*e)[2].as_int());
        entries.push_back(a);
    }
    if (entries.empty())
        return nullptr;
    return CreateAcceleratorTableA(entries.data(), static_cast<int>(entries.size()));
}

void select_acc_table(HACCEL table) noexcept {
    event_state().accel = table;
}

HACCEL selected_acc_table() noexcept {
    return event_state().accel;
}

// ---------------------------------------------------------------------------
// The natives by name

namespace {

rt::Value WINRUN(rt::Args a) {
    win_run(value_handle<HWND>(a[0]));
    return {};
}
rt::Value SYSREFRESH(rt::Args) {
    return sys_refresh();
}
rt::Value LWRUNNING(rt::Args) {
    return loop_running();
}
rt::Value GETWNDAPP(rt::Args) {
    return handle_value(app_window());
}
rt::Value SETWNDAPP(rt::Args a) {
    set_app_window(value_handle<HWND>(a[0]));
    return {};
}
// SETACCTABLE(aItems) builds a table for its caller, who owns and destroys
// it, and selects it; SETACCTABLE(hAccel) selects a table the caller holds;
// SETACCTABLE() selects none. Nothing here destroys a table: the one being
// replaced may still belong to a TAccTable.
rt::Value SETACCTABLE(rt::Args a) {
    if (const rt::Array* items = a[0].array_ptr()) {
        HACCEL table = build_acc_table(*items);
        select_acc_table(table);
        return handle_value(table);
    }
    select_acc_table(value_handle<HACCEL>(a[0]));
    return handle_value(selected_acc_table());
}

const rt::FunctionRegistrar reg_winrun("WINRUN", &WINRUN);
const rt::FunctionRegistrar reg_sysrefresh("SYSREFRESH", &SYSREFRESH);
const rt::FunctionRegistrar reg_lwrunning("LWRUNNING", &LWRUNNING);
const rt::FunctionRegistrar reg_getapp("GETWNDAPP", &GETWNDAPP);
const rt::FunctionRegistrar reg_setapp("SETWNDAPP", &SETWNDAPP);
const rt::FunctionRegistrar reg_acc("SETACCTABLE", &SETACCTABLE);

} // namespace

} // namespace kestrel
