// The kernel's waitable objects (events, mutexes, semaphores, threads) and
// the one wait behind every Wait* call. USER's MsgWaitForMultipleObjects
// waits through it too, woken whenever another thread posts to the GUI queue.
#pragma once

#include "platform/kernel/handle_table.h"

#include <win32/winbase.h>

#include <cstdint>

namespace kestrel::kernel {

// Closes a waitable's handle; false when the value is not one.
bool close_waitable(HandleValue h);

// Waits as WaitForMultipleObjects does. With `gui_wakes` the wait also ends,
// answering WAIT_OBJECT_0 + count, as soon as the GUI wake count is no
// longer the value it holds. The caller has checked count and handles.
DWORD wait_objects(DWORD count, const HANDLE* handles, bool all, DWORD ms,
                   const std::uint64_t* gui_wakes);

// Raises the GUI wake count, so a MsgWaitForMultipleObjects looks at its
// queue again; and reads it, before looking, so no wake goes unseen.
void wake_gui();
std::uint64_t gui_wake_count();

} // namespace kestrel::kernel
