// The framework's process-wide state as a whole: each subsystem keeps its
// own (registry, loops, window module, creation flags, timers, DDE
// conversations, brush and font caches, bitmaps, resource list), and
// reset_framework() resets all of it.
#pragma once

namespace kestrel {

// Forgets every table of the framework, deletes what the caches hold, drops
// the runtime's key settings, and marks every Win32 class unregistered (the
// class data lRegistered of every class goes back to NIL), so that a fresh
// window system starts from nothing. GUI thread only.
void reset_framework();

} // namespace kestrel
