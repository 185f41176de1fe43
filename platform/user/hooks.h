// Hooks as the window manager, the dialog manager and the menus call them:
// the chains SetWindowsHookEx builds, run on the GUI thread, newest first.
#pragma once

#include <win32/winuser.h>

namespace kestrel::user {

// Whether a hook of the kind is installed: one look, made before building
// what the chain is handed.
bool hooked(int id);

// Runs the chain of `id`; each procedure passes on through CallNextHookEx.
// Answers the first procedure's answer, 0 without hooks.
LRESULT call_hooks(int id, int code, WPARAM wp, LPARAM lp);

// The same for an lParam that carries text: a procedure hooked through the
// "W" call gets `wide`, one hooked through the "A" call gets `ansi`.
LRESULT call_hooks(int id, int code, WPARAM wp, LPARAM wide, LPARAM ansi);

// The message-filter hooks, for a message a modal loop is about to handle;
// `code` names the loop (MSGF_DIALOGBOX, MSGF_MENU, MSGF_SCROLLBAR, ...).
// The system filters run first, then the thread's. True when a hook took
// the message, so the loop leaves it alone.
bool message_filter(MSG& msg, int code);

// Removes every hook (tests).
void reset_hooks();

} // namespace kestrel::user
