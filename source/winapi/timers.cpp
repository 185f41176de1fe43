// The timer natives: SETTIMER( hWnd, nId, nMilliseconds, pTimerProc )
// answers SetTimer's result (the id, or 0 when it fails), KILLTIMER( hWnd,
// nId ) KillTimer's as a logical. A procedure passed in pTimerProc is a
// caller's C function pointer, given as a number.
#include "runtime/function.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"

#include <win32/winuser.h>

namespace kestrel {
namespace {

rt::Value SETTIMER(rt::Args a) {
    const auto proc = reinterpret_cast<TIMERPROC>(static_cast<std::intptr_t>(a[3].as_int()));
    return int_value(static_cast<std::int64_t>(SetTimer(value_handle<HWND>(a[0]),
                                                        static_cast<UINT_PTR>(a[1].as_int()),
                                                        static_cast<UINT>(a[2].as_int()), proc)));
}
rt::Value KILLTIMER(rt::Args a) {
    return rt::Value(KillTimer(value_handle<HWND>(a[0]), static_cast<UINT_PTR>(a[1].as_int())) !=
                     FALSE);
}

const rt::FunctionRegistrar reg_set("SETTIMER", &SETTIMER);
const rt::FunctionRegistrar reg_kill("KILLTIMER", &KILLTIMER);

} // namespace
} // namespace kestrel
