// The GUI thread. USER and GDI keep their state unlocked because only one
// thread ever touches it: the first thread that calls any of their functions.
// Every USER/GDI entry point starts with
//
//     if (!kestrel::kernel::gui_thread_check("CreateWindowExW"))
//         return nullptr;
//
// A call from another thread is refused loudly: a line on stderr naming the
// function and the thread, ERROR_INVALID_THREAD_ID as the last error, and
// false so the caller fails the call the way Win32 does.
#pragma once

namespace kestrel::kernel {

// True on the GUI thread (claiming it when nobody has yet). Costs one
// thread-local compare once the thread is known.
bool gui_thread_check(const char* api);

// True when the calling thread is the GUI thread; claims nothing.
bool is_gui_thread();

// The GUI thread's id (GetCurrentThreadId's value), 0 while nobody has
// claimed it.
unsigned long gui_thread_id();

// Forgets the GUI thread, so that the next caller becomes it. For tests,
// which may run each case on a fresh thread.
void reset_gui_thread();

} // namespace kestrel::kernel
