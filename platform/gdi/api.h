// Shared by the API entry points of this module.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/kernel/thread.h"

#include <win32/winbase.h>
#include <win32/winerror.h>

// x + extent without overflow, for the rectangles callers describe by
// origin and size.
inline LONG add_coord(long long a, long long b) {
    return ::kestrel::gdi::clamp_coord(a + b);
}

// Every entry point starts with kernel::gui_thread_check; one that takes a
// DC starts here instead, which checks the thread and resolves the handle
// (failing with ERROR_INVALID_HANDLE).
#define GDI_DC(var, hdc, name, fail)                                                               \
    if (!::kestrel::kernel::gui_thread_check(name))                                                \
        return fail;                                                                               \
    ::kestrel::gdi::DC* var = ::kestrel::gdi::dc_from_handle(hdc);                                 \
    if (!var)                                                                                      \
        return fail;

// A drawing call on a DC with a recording sink: the sink sees it first and
// may take it over.
#define GDI_SINK(dc, name, done)                                                                   \
    do {                                                                                           \
        if ((dc)->sink && !(dc)->sink->before_draw(name))                                          \
            return done;                                                                           \
    } while (0)
