// Ticks, performance counter, system and local time, FILETIME arithmetic.
#include "platform/kernel/clock.h"

#include <win32/winbase.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>

namespace kestrel::kernel {
namespace {

class SystemTickSource : public TickSource {
public:
    // CLOCK_MONOTONIC is not moved by changes to the wall clock, so differences between two
    // readings stay meaningful. Whole seconds and nanoseconds are scaled separately and cut down
    // to milliseconds: 12 s and 345678901 ns give 12345.
    std::uint64_t now_ms() override {
        timespec ts;
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<std::uint64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }
    void sleep_ms(std::uint32_t ms) override {
        // A zero sleep still gives up the rest of the time slice, so loops that call Sleep(0) let
        // other threads run.
        if (ms == 0) {
            std::this_thread::yield();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

// Guards the pointer in source_slot(), not the source behind it; each source has to cope with
// concurrent calls itself.
std::mutex g_source_mutex;
// Callers hold g_source_mutex while they use the reference. The slot is allocated once and never
// freed, so code that runs during static destruction can still read the time.
std::shared_ptr<TickSource>& source_slot() {
    static auto* slot = new std::shared_ptr<TickSource>(std::make_shared<SystemTickSource>());
    return *slot;
}

// Hands out a copy of the shared_ptr, so the lock is released before the source is used. A thread
// asleep in a source doesn't block set_tick_source(), and its copy keeps that source alive after a
// swap.
std::shared_ptr<TickSource> current_source() {
    std::lock_guard lock(g_source_mutex);
    return source_slot();
}

// FILETIME counts 100 ns intervals since 1601-01-01 UTC.
constexpr std::int64_t kUnixEpochAsFileTime = 116444736000000000LL;
// Also the rate QueryPerformanceFrequency reports, so the counter and FILETIME share the same 100
// ns unit.
constexpr std::int64_t kTicksPerSecond = 10000000LL;
constexpr std::int64_t kTicksPerDay = kTicksPerSecond * 86400;

// The high half is widened before the shift; shifting a 32-bit DWORD by 32 would be undefined.
// Joining the halves by value also avoids reading a FILETIME, which is aligned for DWORD, as a
// 64-bit integer.
std::uint64_t to_u64(const FILETIME& ft) {
    return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME from_u64(std::uint64_t v) {
    return {static_cast<DWORD>(v & 0xFFFFFFFFu), static_cast<DWORD>(v >> 32)};
}

// Days from 1601-01-01 to a civil date and back (proleptic Gregorian).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end.
    y -= m <= 2;
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day within the March-based year: March becomes month 0 and January month 10, so 1 March
    // gives 0 and 1 January (153 * 10 + 2) / 5 = 306.
    unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years or 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For 2000-03-01, era is 5 and doe is 0, which gives 11017 Unix days and 145791 days from
    // 1601.
    std::int64_t unix_days = era * 146097 + static_cast<std::int64_t>(doe) - 719468;
    return unix_days + 134774; // 1601-01-01 is 134774 days before 1970-01-01
}

// Inverse of days_from_civil(), working back through the same March-based eras. Day 145791 gives z
// = 730485, era 5 and doe 0, hence 2000-03-01.
void civil_from_days(std::int64_t days1601, int& y, unsigned& m, unsigned& d) {
    std::int64_t z = days1601 - 134774 + 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out of the day count before dividing, so the last day of a leap year
    // isn't counted into the next one.
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // Months 10 and 11 of the March-based year are January and February, for which the line below
    // adds the year back.
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(yy + (m <= 2));
}

bool leap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Indexes the table directly, so m must be 1 to 12; SystemTimeToFileTime tests the month before it
// gets here.
unsigned days_in_month(int y, unsigned m) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

std::uint64_t now_as_filetime() {
    timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * kTicksPerSecond + ts.tv_nsec / 100 +
           kUnixEpochAsFileTime;
}

// The local time zone's current offset from UTC, in FILETIME ticks. Win32
// applies the bias in force now, not the one at the converted moment.
std::int64_t local_bias_ticks() {
    time_t now = ::time(nullptr);
    tm local;
    ::localtime_r(&now, &local);
    // tm_gmtoff is seconds east of UTC, so the result is added to get local time and subtracted to
    // get UTC. Two hours east is 7200 s, or 72000000000 ticks.
    return static_cast<std::int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

void filetime_to_systemtime(std::uint64_t ft, SYSTEMTIME& st) {
    // Whole days go through the calendar and the remainder through plain division, since a
    // FILETIME day always has 86400 seconds.
    std::int64_t days = static_cast<std::int64_t>(ft / kTicksPerDay);
    std::uint64_t rest = ft % kTicksPerDay;
    int y;
    unsigned m, d;
    civil_from_days(days, y, m, d);
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    st.wDayOfWeek = static_cast<WORD>((days + 1) % 7); // 1601-01-01 was a Monday
    st.wHour = static_cast<WORD>(rest / (kTicksPerSecond * 3600));
    st.wMinute = static_cast<WORD>(rest / (kTicksPerSecond * 60) % 60);
    st.wSecond = static_cast<WORD>(rest / kTicksPerSecond % 60);
    st.wMilliseconds = static_cast<WORD>(rest / 10000 % 1000);
}

} // namespace

// Returns on a notification, after ms, or spuriously, so the caller has to test its condition
// again. The lock must be held on entry and is held again on return.
void TickSource::wait(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                      std::uint32_t ms) {
    cv.wait_for(lock, std::chrono::milliseconds(ms));
}

std::shared_ptr<TickSource> tick_source() {
    return current_source();
}

std::uint64_t ManualTickSource::now_ms() {
    std::lock_guard lock(mutex_);
    return now_;
}

// Shares mutex_ with now_ms(), so a thread reading the time meanwhile sees the value before or
// after the step.
void ManualTickSource::advance(std::uint64_t ms) {
    std::lock_guard lock(mutex_);
    now_ += ms;
}

// A null source brings back the system clock. The previous source is moved out to the caller, who
// can put it back later, and it isn't destroyed under the lock.
std::shared_ptr<TickSource> set_tick_source(std::shared_ptr<TickSource> source) {
    if (!source)
        source = std::make_shared<SystemTickSource>();
    std::lock_guard lock(g_source_mutex);
    std::shared_ptr<TickSource> old = std::move(source_slot());
    source_slot() = std::move(source);
    return old;
}

std::uint64_t tick_count_ms() {
    return current_source()->now_ms();
}

} // namespace kestrel::kernel

using namespace kestrel::kernel;

WINBASEAPI DWORD WINAPI GetTickCount(void) {
    // Keeps the low 32 bits, so the count wraps after about 49.7 days: 4294967301 ms comes back as
    // 5. Unsigned subtraction of two counts still gives the right interval across one wrap.
    return static_cast<DWORD>(tick_count_ms());
}

WINBASEAPI ULONGLONG WINAPI GetTickCount64(void) {
    return tick_count_ms();
}

WINBASEAPI BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
    if (!lpPerformanceCount) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    // Reads the clock directly rather than through the tick source, so a source installed with
    // set_tick_source() has no effect on this counter.
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    lpPerformanceCount->QuadPart =
        static_cast<LONGLONG>(ts.tv_sec) * kTicksPerSecond + ts.tv_nsec / 100;
    return TRUE;
}

WINBASEAPI BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
    if (!lpFrequency) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    lpFrequency->QuadPart = kTicksPerSecond;
    return TRUE;
}

WINBASEAPI void WINAPI GetSystemTimeAsFileTime(LPFILETIME ft) {
    if (ft)
        *ft = from_u64(now_as_filetime());
}

WINBASEAPI void WINAPI GetSystemTime(LPSYSTEMTIME st) {
    if (st)
        filetime_to_systemtime(now_as_filetime(), *st);
}

WINBASEAPI void WINAPI GetLocalTime(LPSYSTEMTIME st) {
    if (!st)
        return;
    // One clock sample serves for both the time and the offset, so the two can't disagree when the
    // zone's offset changes between calls.
    timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    tm local;
    ::localtime_r(&ts.tv_sec, &local);
    std::uint64_t ft = static_cast<std::uint64_t>(ts.tv_sec + local.tm_gmtoff) * kTicksPerSecond +
                       ts.tv_nsec / 100 + kUnixEpochAsFileTime;
    filetime_to_systemtime(ft, *st);
}

WINBASEAPI BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
    // Values with the top bit set are refused, which keeps the signed day arithmetic in
    // filetime_to_systemtime() in range.
    if (!lpFileTime || !lpSystemTime || (to_u64(*lpFileTime) >> 63)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    filetime_to_systemtime(to_u64(*lpFileTime), *lpSystemTime);
    return TRUE;
}

WINBASEAPI BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME lpFileTime) {
    // The order matters: the month is known to be valid before days_in_month() uses it as an
    // index. The year limit of 30827 keeps the result below 2^63, so FileTimeToSystemTime accepts
    // it again. wDayOfWeek is not looked at.
    if (!st || !lpFileTime || st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 ||
        st->wMonth > 12 || st->wDay < 1 || st->wDay > days_in_month(st->wYear, st->wMonth) ||
        st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::int64_t days = days_from_civil(st->wYear, st->wMonth, st->wDay);
    // 1601-01-02 00:00:01.500 is one day, one second and 500 ms: 864000000000 + 10000000 + 5000000
    // = 864015000000.
    std::uint64_t ft =
        static_cast<std::uint64_t>(days) * kTicksPerDay +
        ((static_cast<std::uint64_t>(st->wHour) * 60 + st->wMinute) * 60 + st->wSecond) *
            kTicksPerSecond +
        static_cast<std::uint64_t>(st->wMilliseconds) * 10000;
    *lpFileTime = from_u64(ft);
    return TRUE;
}

// The input is read in full before the output is written, so both pointers may name the same
// FILETIME.
WINBASEAPI BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* in, LPFILETIME out) {
    if (!in || !out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *out = from_u64(
        static_cast<std::uint64_t>(static_cast<std::int64_t>(to_u64(*in)) + local_bias_ticks()));
    return TRUE;
}

// Undoes FileTimeToLocalFileTime as long as the zone's offset is the same at both calls.
WINBASEAPI BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* in, LPFILETIME out) {
    if (!in || !out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *out = from_u64(
        static_cast<std::uint64_t>(static_cast<std::int64_t>(to_u64(*in)) - local_bias_ticks()));
    return TRUE;
}

WINBASEAPI LONG WINAPI CompareFileTime(const FILETIME* a, const FILETIME* b) {
    if (!a || !b)
        return 0;
    // Compared as whole 64-bit values, since the low halves mean nothing while the high halves
    // differ. A null pointer above gives 0, which a caller can't tell from equality.
    std::uint64_t x = to_u64(*a), y = to_u64(*b);
    return x < y ? -1 : x > y ? 1 : 0;
}

WINBASEAPI void WINAPI Sleep(DWORD dwMilliseconds) {
    // Goes through the installed tick source, so a replaced source decides how long this really
    // takes.
    current_source()->sleep_ms(dwMilliseconds);
}
