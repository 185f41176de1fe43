// The event kernel: the bridge window procedure every framework window gets
// when it is subclassed, _KSH and its result pair, the default HandleEvent
// of windows (WNDHANDLEEVENT) that turns messages into named methods, the
// dialog procedures, and the loops with the state they share.
//
// A window object is any runtime object with the data members hWnd and
// nOldProc and a HandleEvent(nMsg, nWParam, nLParam) method; registry.h
// links it to its window. The bridge hands each message to HandleEvent:
// an answer of NIL lets the replaced procedure (nOldProc, else
// DefWindowProc) do its work; a number is the result (one that fits 32
// bits is read as a 32-bit result, so 4294967295 is -1); any other value
// gives 0. Window classes of the framework are registered with
// DefWindowProcA as their procedure, so messages sent during creation reach
// no object.
//
// wnd_handle_event (TWindow's HandleEvent, also the native
// WNDHANDLEEVENT(oSelf, nMsg, nWParam, nLParam)) sends one named method per
// message with the decoded arguments: mouse coordinates as unsigned halves,
// row first; the wheel values signed; logicals for WM_NCACTIVATE and the
// system-menu flag of WM_INITMENUPOPUP; for WM_MENUSELECT the menu flags as
// a signed half, so a closed menu reads -1 with menu handle 0. WM_PAINT
// sends BeginPaint, Paint and EndPaint (EndPaint also when Paint breaks
// out) and answers EndPaint's. A method the object's class does not answer
// counts as NIL. Framework-private messages are the UM_* constants below.
//
// Dialogs run their Win32 call inside the scopes of registry.h:
//
//     // DIALOGBOX / DIALOGBOXINDIRECT
//     LoopRunningScope running;   // the loop-running flag is 1 for the call
//     ModalScope modal(oDlg);     // pushed for the call, popped however it ends
//     r = DialogBoxIndirectParamA(inst, tmpl, owner, &modal_dlg_proc, 0);
//
//     // CREATEDLG / CREATEDLGINDIRECT
//     ModelessCreation creating(oDlg); // the object modeless_dlg_proc may call
//     h = CreateDialogIndirectParamA(inst, tmpl, owner, &modeless_dlg_proc, 0);
//
// modal_dlg_proc finds its object on the modal stack (a new dialog binds
// the innermost unbound entry) and answers a number as it is, .T. as TRUE,
// anything else as FALSE. modeless_dlg_proc calls only the object of the
// creation call in progress, bound to the first window it sees, and only
// until that dialog has linked itself (after that the bridge has shown it
// every message); it answers TRUE only for .T.
//
// Loops: win_run / WINRUN, sys_refresh / SYSREFRESH, LWRUNNING, GETWNDAPP,
// SETWNDAPP. Both loops filter through dialog_message (registry.h) and the
// selected accelerator table. SETACCTABLE(aItems) builds a table from
// {nKey, nFlags, nCommand} entries (FVIRTKEY added), selects it and answers
// its handle, which the caller (TAccTable) keeps and destroys;
// SETACCTABLE(hAccel) selects a table the caller holds; SETACCTABLE()
// selects none. Nothing here destroys a table.
//
// DEFWINDOWPROC(hWnd, nMsg, nWParam, nLParam) and CALLWINDOWPROC(nProc,
// ...) pass every value whole (handles and wheel data live in wParam's high
// bits). __WndProc (the bridge on slot 1) and __DbgWndProc are exported for
// code outside the program.
//
// Nothing here allocates per message: symbols are resolved once, arguments
// live on the stack and _KSH answers through one reused pair
// (tests/framework/event/allocation_test.cpp, bench/event.cpp).
//
// GUI thread only.
#pragma once

#include "runtime/object.h"
#include "runtime/value.h"

#include <win32/windows.h>
#include <win32/winuser.h>
#include <win32/winuser_dlg.h>

#include <cstdint>

namespace kestrel {

// Framework-private messages: parents re-send notifications to the control
// itself in this range. Other code posts and sends them by number.
inline constexpr UINT UM_CLICK = 0x800;
inline constexpr UINT UM_GOUP = 0x801;
inline constexpr UINT UM_GODOWN = 0x802;
inline constexpr UINT UM_PAGEUP = 0x803;
inline constexpr UINT UM_PAGEDOWN = 0x804;
inline constexpr UINT UM_CHANGE = 0x805;
inline constexpr UINT UM_COLOR = 0x806;
inline constexpr UINT UM_DRAWITEM = 0x808;
inline constexpr UINT UM_LOSTFOCUS = 0x809;
inline constexpr UINT UM_THUMBPOS = 0x80A;
inline constexpr UINT UM_HELPF1 = 0x80D;
inline constexpr UINT UM_THUMBTRACK = 0x80E;
inline constexpr UINT UM_DROPOVER = 0x80F;
inline constexpr UINT UM_CHANGEFOCUS = 0x810;
inline constexpr UINT UM_ASYNCSELECT = 0x811;
inline constexpr UINT UM_CLOSEUP = 0x812;
inline constexpr UINT UM_TASKBAR = 0x813;

// The window procedure XCHANGEPROC installs: reads the slot from the
// window's user data and runs the bridge.
LRESULT CALLBACK bridge_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
// One message through _KSH: the handler's number decides the result, NIL
// hands the message to the procedure subclassing replaced (or
// DefWindowProc).
LRESULT run_bridge(HWND h, UINT msg, WPARAM wp, LPARAM lp, std::int64_t slot);

// _KSH(first, nMsg, nWParam, nLParam, nSlot): {HandleEvent's answer,
// nOldProc} in the one reused pair, or NIL when the slot holds no object.
rt::Value ksh(rt::Args args);

// TWindow's HandleEvent: sends the method the message maps to, with the
// message's parameters decoded, and answers its result; NIL for messages
// it does not map. A window class registers it as its HandleEvent (or
// calls it from its own for what it leaves unhandled).
rt::Value wnd_handle_event(rt::Object& self, rt::Args args);

// The dialog procedures of modal (DIALOGBOX...) and modeless (CREATEDLG...)
// dialogs. Both call HandleEvent(nMsg, nWParam, hDlg on WM_INITDIALOG else
// nLParam).
INT_PTR CALLBACK modal_dlg_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK modeless_dlg_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);

// ---------------------------------------------------------------------------
// Loops

// WINRUN: the application loop until WM_QUIT. A non-null window is the
// application window while the loop runs.
void win_run(HWND app = nullptr);
// SYSREFRESH: runs what is queued; false when it met WM_QUIT, which it
// posts again with its exit code, for the loop outside or, where none runs,
// the next one to start.
bool sys_refresh();

bool loop_running() noexcept;
void set_loop_running(bool on) noexcept;
HWND app_window() noexcept;
// Taken only while no application window is set.
void set_app_window(HWND h) noexcept;

// Sets the loop-running flag for the life of a modal dialog call and puts
// the earlier value back.
class LoopRunningScope {
public:
    LoopRunningScope() : saved_(loop_running()) { set_loop_running(true); }
    ~LoopRunningScope() { set_loop_running(saved_); }
    LoopRunningScope(const LoopRunningScope&) = delete;
    LoopRunningScope& operator=(const LoopRunningScope&) = delete;

private:
    bool saved_;
};

// Accelerators. The table belongs to whoever built it (TAccTable), who
// destroys it; the loops only translate through the selected one.
// Builds a table from {nKey, nFlags, nCommand} entries, FVIRTKEY added to
// each entry's flags; null for no usable entry.
HACCEL build_acc_table(const rt::Array& items);
void select_acc_table(HACCEL table) noexcept;
HACCEL selected_acc_table() noexcept;

// The low 16 bits of the last WM_CHAR a loop took from the queue.
WORD last_char() noexcept;

struct EventState {
    HWND app_window = nullptr;
    bool loop_running = false;
    HACCEL accel = nullptr;
    WORD last_char = 0;
    // __DbgWndProc hands its messages to one of these; the flag picks.
    bool debug_flag = false;
    WNDPROC debug_procs[2] = {nullptr, nullptr};

    void reset();
};
EventState& event_state();

} // namespace kestrel

// For code outside the program: the bridge on slot 1, and a procedure that
// forwards to the bridge or, with the debug flag set, to the second
// procedure of EventState::debug_procs.
extern "C" __attribute__((visibility("default"))) LRESULT CALLBACK __WndProc(HWND h, UINT msg,
                                                                             WPARAM wp, LPARAM lp);
extern "C" __attribute__((visibility("default"))) LRESULT CALLBACK __DbgWndProc(HWND h, UINT msg,
                                                                                WPARAM wp,
                                                                                LPARAM lp);
