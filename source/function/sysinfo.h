// What the program can say about itself and the machine it runs on, for the
// error report: the processor and its speed, memory, the system version,
// this program's top-level windows and its running time.
//
// GETCPU() is the registry's processor name (HKEY_LOCAL_MACHINE
// "HARDWARE\DESCRIPTION\System\CentralProcessor\0", "ProcessorNameString")
// and, where the registry has none, the host's. GETCPUSPEED() measures the
// time-stamp counter against the performance counter over 1/32 s and
// rounds to the nearest of the speeds processors are sold at. NEXTMEM() is
// the physical memory in bytes; GETFREESYSTEMRESOURCES(n) answers 90 for
// every kind; GETVERSION() is {major, minor, build, platform id, service
// pack}; ISWINNT() (is_win_nt, menus.h) and ISWIN64() read the system and
// this build.
// GETTASKS() lists the titles of this program's top-level windows, from the
// first one along the Z order, each title once (the runtime's non-exact
// comparison). TIMEFROMSTART() is the running time as "h hours m mins s
// secs ", counted from the moment the framework was loaded.
// FSIZE(cFile) is the size of the first file a directory listing of cFile
// gives, 0 for none. PARAMCOUNT(n) and GETPARAM(n, i) are the number and
// values of the parameters of call level n (0 the caller's own);
// LOCALCOUNT(n) and GETLOCAL(n, i) answer 0 and NIL, and NSTATICS() 0, as
// the runtime keeps no locals or statics a program could read back.
// MEMUSED() and MEMMAX() are the bytes the program's heap holds now and the
// most the process ever held.
#pragma once

#include "source/function/error_report.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

std::string get_cpu();
int get_cpu_speed();
std::uint64_t next_mem();
std::vector<std::string> get_tasks();
std::uint64_t fsize(std::string_view path);
std::uint64_t mem_used();
std::uint64_t mem_max();
// When the program started; recorded at load, or at the first call.
ReportClock program_start();
ReportClock clock_now();

} // namespace kestrel
