#include "source/function/sysinfo.h"

#include "runtime/frame.h"
#include "runtime/function.h"
#include "runtime/lib/dates.h"
#include "runtime/lib/files.h"
#include "runtime/lib/functions.h"
#include "source/classes/reg32.h"
#include "source/winapi/handles.h"
#include "source/winapi/menus.h"

#include <win32/windows.h>
#include <win32/winreg.h>
#include <win32/winuser.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace kestrel {

namespace {

// The host's description of its processor: the first line of
// /proc/cpuinfo that starts with `key`, after its colon.
std::string cpuinfo_field(std::string_view key) {
    std::ifstream in("/proc/cpuinfo");
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const auto start = line.find_first_not_of(" \t", colon + 1);
        return start == std::string::npos ? std::string() : line.substr(start);
    }
    return {};
}

// Rounds a measured speed to the nearest of the speeds processors are sold
// at: multiples of 16 2/3 MHz (x67 read as x66), 15 MHz below 200, or 75.
int rounded_speed(float mhz) {
    int s = static_cast<int>(
        std::trunc(std::trunc((mhz + 8.333333333333334) * 0.06) * 16.666666666666668 + 0.5));
    if (s % 100 == 67 && s != 667)
        s -= 1;
    if (mhz < 200) {
        const int r =
            static_cast<int>(std::trunc(std::trunc((mhz + 15) * 0.0333333333) * 15 + 0.5));
        if (std::fabs(mhz - r) < std::fabs(mhz - s))
            s = r;
    }
    if (std::fabs(mhz - 75) < std::fabs(mhz - s))
        s = 75;
    if (s < 50)
        s = static_cast<int>(std::trunc(mhz + 0.5));
    return s;
}

// The start is taken when the framework is loaded, before the program runs.
[[maybe_unused]] const ReportClock recorded_at_load = program_start();

} // namespace

ReportClock clock_now() {
    return {rt::lib::today(), static_cast<int>(rt::lib::seconds_since_midnight())};
}

ReportClock program_start() {
    static const ReportClock started = clock_now();
    return started;
}

std::string get_cpu() {
    const rt::Value key =
        rt::Value(TReg32::make({rt::Value::integer(0x80000002),
                                rt::Value("HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0")}));
    const rt::Value name = rt::send(key, "Get", {rt::Value("ProcessorNameString"), rt::Value("")});
    rt::send(key, "Close");
    if (name.is_string() && !name.str().empty())
        return name.to_std_string();
    return cpuinfo_field("model name");
}

int get_cpu_speed() {
#if defined(__x86_64__) || defined(__i386__)
    LARGE_INTEGER f, t0, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    const unsigned long long c0 = __rdtsc();
    const LONGLONG span = f.QuadPart >> 5;
    do {
        QueryPerformanceCounter(&t);
    } while (t.QuadPart - t0.QuadPart < span);
    LARGE_INTEGER t1;
    QueryPerformanceCounter(&t1);
    const unsigned long long c1 = __rdtsc();
    const float mhz = static_cast<float>(static_cast<double>(c1 - c0) /
                                         static_cast<double>(t1.QuadPart - t0.QuadPart) *
                                         (static_cast<double>(f.QuadPart) * 0.000001));
    return rounded_speed(mhz);
#else
    // No time-stamp counter to read: the host's own figure.
    return static_cast<int>(std::atof(cpuinfo_field("cpu MHz").c_str()) + 0.5);
#endif
}

std::uint64_t next_mem() {
    MEMORYSTATUS status{};
    status.dwLength = sizeof status;
    GlobalMemoryStatus(&status);
    return status.dwTotalPhys;
}

std::vector<std::string> get_tasks() {
    std::vector<std::string> titles;
    HWND from = GetActiveWindow();
    HWND h = from ? GetWindow(from, GW_HWNDFIRST) : GetWindow(GetDesktopWindow(), GW_CHILD);
    const DWORD self = GetCurrentProcessId();
    for (; h; h = GetWindow(h, GW_HWNDNEXT)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(h, &owner);
        if (owner != self)
            continue;
        char text[512];
        const int n = GetWindowTextA(h, text, sizeof text);
        const rt::Value title(std::string_view(text, n > 0 ? static_cast<std::size_t>(n) : 0));
        bool seen = false;
        for (const std::string& t : titles)
            seen = seen || rt::scan_match(rt::Value(t), title);
        if (!seen)
            titles.push_back(title.to_std_string());
    }
    return titles;
}

std::uint64_t fsize(std::string_view path) {
    const std::vector<rt::lib::DirEntry> found = rt::lib::directory(path, "");
    return found.empty() ? 0 : static_cast<std::uint64_t>(std::max<std::int64_t>(found[0].size, 0));
}

// The runtime runs on the C++ heap.
std::uint64_t mem_used() {
    const struct mallinfo2 heap = ::mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

std::uint64_t mem_max() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return std::max<std::uint64_t>(static_cast<std::uint64_t>(usage.ru_maxrss) * 1024, mem_used());
}

namespace {

// The parameters of call level `level`, counted as ProcName counts: the
// native's own frame stands below level 0.
rt::Args params_of(const rt::Value& level) {
    const rt::FrameRecord* f = rt::frame_at(static_cast<int>(level.as_int()) + 1);
    return f ? f->args() : rt::Args();
}

rt::Value FSIZE(rt::Args a) {
    return rt::Value::integer(static_cast<std::int64_t>(fsize(a[0].str())));
}
rt::Value PARAMCOUNT(rt::Args a) {
    return rt::Value::integer(static_cast<std::int64_t>(params_of(a[0]).size()));
}
rt::Value GETPARAM(rt::Args a) {
    const rt::Args params = params_of(a[0]);
    const std::int64_t i = a[1].as_int();
    return i >= 1 && static_cast<std::size_t>(i) <= params.size()
               ? params[static_cast<std::size_t>(i - 1)]
               : rt::Value();
}
rt::Value NOTHING_KEPT(rt::Args) {
    return rt::Value(0);
}
rt::Value GETLOCAL(rt::Args) {
    return {};
}
rt::Value MEMUSED(rt::Args) {
    return rt::Value::integer(static_cast<std::int64_t>(mem_used()));
}
rt::Value MEMMAX(rt::Args) {
    return rt::Value::integer(static_cast<std::int64_t>(mem_max()));
}

rt::Value GETCPU(rt::Args) {
    return rt::Value(get_cpu());
}
rt::Value GETCPUSPEED(rt::Args) {
    return rt::Value(get_cpu_speed());
}
rt::Value NEXTMEM(rt::Args) {
    return rt::Value::integer(static_cast<std::int64_t>(next_mem()));
}
rt::Value GETFREESYSTEMRESOURCES(rt::Args) {
    return rt::Value(90);
}
rt::Value GETVERSION(rt::Args) {
    OSVERSIONINFOA v{};
    v.dwOSVersionInfoSize = sizeof v;
    GetVersionExA(&v);
    return rt::Value::array(
        {rt::Value::integer(v.dwMajorVersion), rt::Value::integer(v.dwMinorVersion),
         rt::Value::integer(v.dwBuildNumber), rt::Value::integer(v.dwPlatformId),
         rt::Value(std::string_view(v.szCSDVersion))});
}
rt::Value ISWINNT(rt::Args) {
    return rt::Value(is_win_nt());
}
rt::Value ISWIN64(rt::Args) {
    return rt::Value(sizeof(void*) == 8);
}
rt::Value GETTASKS(rt::Args) {
    rt::Value out = rt::Value::array();
    for (const std::string& t : get_tasks())
        out.array_ptr()->push_back(rt::Value(t));
    return out;
}
rt::Value TIMEFROMSTART(rt::Args) {
    return rt::Value(elapsed_text(program_start(), clock_now()));
}

const rt::FunctionRegistrar r1("GETCPU", &GETCPU);
const rt::FunctionRegistrar r2("GETCPUSPEED", &GETCPUSPEED);
const rt::FunctionRegistrar r3("NEXTMEM", &NEXTMEM);
const rt::FunctionRegistrar r4("GETFREESYSTEMRESOURCES", &GETFREESYSTEMRESOURCES);
const rt::FunctionRegistrar r5("GETVERSION", &GETVERSION);
const rt::FunctionRegistrar r6("ISWINNT", &ISWINNT);
const rt::FunctionRegistrar r7("ISWIN64", &ISWIN64);
const rt::FunctionRegistrar r8("GETTASKS", &GETTASKS);
const rt::FunctionRegistrar r9("TIMEFROMSTART", &TIMEFROMSTART);
const rt::FunctionRegistrar r10("FSIZE", &FSIZE);
const rt::FunctionRegistrar r11("PARAMCOUNT", &PARAMCOUNT);
const rt::FunctionRegistrar r12("GETPARAM", &GETPARAM);
const rt::FunctionRegistrar r13("LOCALCOUNT", &NOTHING_KEPT);
const rt::FunctionRegistrar r14("GETLOCAL", &GETLOCAL);
const rt::FunctionRegistrar r15("NSTATICS", &NOTHING_KEPT);
const rt::FunctionRegistrar r16("MEMUSED", &MEMUSED);
const rt::FunctionRegistrar r17("MEMMAX", &MEMMAX);

} // namespace

} // namespace kestrel
