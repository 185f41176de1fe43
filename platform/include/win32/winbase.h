// KERNEL32: last error and messages, global and local memory, atoms, time,
// threads and waits, files, modules and a few system queries. Code pages and character
// classification are in winnls.h.
#pragma once

#include <cstdarg>

#include <win32/windef.h>
#include <win32/winerror.h>
#include <win32/winnls.h>

// HFILE is a plain int, a separate kind of file reference from HANDLE. The _l and _h calls take it
// and report failure with -1 (HFILE_ERROR), so 0 must not be treated as the failure value.
typedef int HFILE;
typedef DWORD* LPDWORD;

// All members overlay the same 64 bits, so a value split into two DWORDs can be read back whole
// through QuadPart. HighPart 1 with LowPart 0 reads as 4294967296. LowPart has to come first for
// this to hold, because on a little-endian machine the low half sits at the lower address.
typedef union _ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    };
    // The same two halves again under a name, so that both x.LowPart and x.u.LowPart compile and
    // reach the same storage.
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
} ULARGE_INTEGER, *PULARGE_INTEGER;

// ---------------------------------------------------------------------------
// Last error and message texts

WINBASEAPI DWORD WINAPI GetLastError(void);
// The value is kept per thread. Callers set it to 0 before a call whose failure value can also be
// a real result, such as SetFilePointer, and then read GetLastError to tell the two apart.
WINBASEAPI void WINAPI SetLastError(DWORD dwErrCode);

// With this flag lpBuffer is really the address of a pointer, cast to the string type. The call
// allocates the text and stores its address there, and the caller releases it with LocalFree.
#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
// System messages may contain inserts such as %1. A caller that passes no Arguments needs this
// flag, or the formatter would go looking for values that were never supplied.
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000
// The low byte of dwFlags is a number, not a set of flags: 0 keeps the line breaks of the message
// text, 0xFF drops its ordinary ones, and other values give a maximum line width.
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF

#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_ENGLISH_US 0x01
// The primary language takes the low 10 bits and the sublanguage the bits above. English (US) is
// (0x01 << 10) | 0x09 = 0x0409, and neutral with the default sublanguage is 0x0400.
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))

// Arguments is a va_list* or, with FORMAT_MESSAGE_ARGUMENT_ARRAY, a
// DWORD_PTR* cast to va_list*.
WINBASEAPI DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId,
                                       DWORD dwLanguageId, LPSTR lpBuffer, DWORD nSize,
                                       va_list* Arguments);
// nSize counts characters, not bytes. The result is the length without the terminator, and 0 means
// failure.
WINBASEAPI DWORD WINAPI FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId,
                                       DWORD dwLanguageId, LPWSTR lpBuffer, DWORD nSize,
                                       va_list* Arguments);

// ---------------------------------------------------------------------------
// Global and local memory

#define GMEM_FIXED 0x0000
// A moveable block is known by a handle that must go through GlobalLock to give a pointer.
// GMEM_FIXED is 0 and cannot be tested with &; a block is fixed when this bit is absent.
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
// Meant for GlobalReAlloc: it changes the attributes of the block instead of its size, so dwBytes
// is then ignored.
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
// The same bit as GMEM_SHARE, so the two names cannot be told apart in a flags value.
#define GMEM_DDESHARE 0x2000
// Shares the value 0x4000 with GMEM_DISCARDED. Which one is meant depends on whether the number is
// an allocation flag or an answer from GlobalFlags.
#define GMEM_NOTIFY 0x4000
#define GMEM_LOWER GMEM_NOT_BANKED
// The mask leaves out GMEM_MODIFY (0x0080), because 0x72 covers just 0x02, 0x10, 0x20 and 0x40 in
// the low byte. It also leaves out 0x8000, which keeps GMEM_INVALID_HANDLE apart from the valid
// flags.
#define GMEM_VALID_FLAGS 0x7F72
#define GMEM_INVALID_HANDLE 0x8000
// Works out as 0x0042, moveable and zeroed. GPTR is 0x0040, since GMEM_FIXED adds no bit, and its
// result can be used directly as a pointer.
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
// GlobalFlags answers these in the high byte and the lock count in the low.
#define GMEM_DISCARDED 0x4000
// Mask with this before reading the count: an answer of 0x0102 is a discardable block locked
// twice.
#define GMEM_LOCKCOUNT 0x00FF

#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_NOCOMPACT 0x0010
#define LMEM_NODISCARD 0x0020
#define LMEM_ZEROINIT 0x0040
#define LMEM_MODIFY 0x0080
// Four bits wide here, against the single bit 0x0100 of GMEM_DISCARDABLE. The low flag values of
// the two families agree but this one does not, so keep LMEM names with the Local calls and GMEM
// names with the Global ones.
#define LMEM_DISCARDABLE 0x0F00
#define LMEM_VALID_FLAGS 0x0F72
#define LMEM_INVALID_HANDLE 0x8000
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LMEM_DISCARDED 0x4000
#define LMEM_LOCKCOUNT 0x00FF

WINBASEAPI HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// On failure the answer is NULL and the old block stays allocated. Keep the old handle until the
// result has been checked, because assigning straight over it would lose the block.
WINBASEAPI HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
// The size may be larger than what was asked for, so it is no record of how much data the caller
// stored.
WINBASEAPI SIZE_T WINAPI GlobalSize(HGLOBAL hMem);
WINBASEAPI UINT WINAPI GlobalFlags(HGLOBAL hMem);
// Each successful lock of a moveable block needs its own GlobalUnlock. The pointer must not be
// used after the last one, since the block may then move.
WINBASEAPI LPVOID WINAPI GlobalLock(HGLOBAL hMem);
// FALSE has two meanings: the lock count has reached zero, which is the normal end, or the call
// failed. GetLastError answers NO_ERROR in the first case.
WINBASEAPI BOOL WINAPI GlobalUnlock(HGLOBAL hMem);
WINBASEAPI HGLOBAL WINAPI GlobalHandle(LPCVOID pMem);
// The result is reversed from most calls: NULL means the block was freed, and the handle itself
// comes back when it was not.
WINBASEAPI HGLOBAL WINAPI GlobalFree(HGLOBAL hMem);

WINBASEAPI HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes);
WINBASEAPI HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags);
WINBASEAPI SIZE_T WINAPI LocalSize(HLOCAL hMem);
WINBASEAPI UINT WINAPI LocalFlags(HLOCAL hMem);
WINBASEAPI LPVOID WINAPI LocalLock(HLOCAL hMem);
WINBASEAPI BOOL WINAPI LocalUnlock(HLOCAL hMem);
WINBASEAPI HLOCAL WINAPI LocalHandle(LPCVOID pMem);
// Answers NULL on success, like GlobalFree. It is also the call that releases a text made with
// FORMAT_MESSAGE_ALLOCATE_BUFFER.
WINBASEAPI HLOCAL WINAPI LocalFree(HLOCAL hMem);

// ---------------------------------------------------------------------------
// Atoms

#define MAXINTATOM 0xC000
// Carries a 16-bit number in a string parameter. The WORD cast cuts the value, so 0x12345 becomes
// 0x2345, and the step through ULONG_PTR leaves the upper bits of the pointer zero, which is how a
// callee recognises it. The result must not be dereferenced. Integer atoms lie below MAXINTATOM
// (0xC000), and string atoms from there up.
#define MAKEINTATOM(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTATOMW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define INVALID_ATOM ((ATOM)0)

// Adding a string that is already in the table raises its reference count and answers the same
// atom, so each add needs a matching GlobalDeleteAtom. Names are compared without regard to case.
WINBASEAPI ATOM WINAPI GlobalAddAtomA(LPCSTR lpString);
WINBASEAPI ATOM WINAPI GlobalAddAtomW(LPCWSTR lpString);
WINBASEAPI ATOM WINAPI GlobalFindAtomA(LPCSTR lpString);
WINBASEAPI ATOM WINAPI GlobalFindAtomW(LPCWSTR lpString);
WINBASEAPI UINT WINAPI GlobalGetAtomNameA(ATOM nAtom, LPSTR lpBuffer, int nSize);
WINBASEAPI UINT WINAPI GlobalGetAtomNameW(ATOM nAtom, LPWSTR lpBuffer, int nSize);
// Answers 0 on success and the atom itself on failure. The string leaves the table when its count
// drops to zero.
WINBASEAPI ATOM WINAPI GlobalDeleteAtom(ATOM nAtom);

// This table is separate from the global one and private to the process. An atom from one must not
// be looked up or deleted in the other.
WINBASEAPI ATOM WINAPI AddAtomA(LPCSTR lpString);
WINBASEAPI ATOM WINAPI AddAtomW(LPCWSTR lpString);
WINBASEAPI ATOM WINAPI FindAtomA(LPCSTR lpString);
WINBASEAPI ATOM WINAPI FindAtomW(LPCWSTR lpString);
WINBASEAPI UINT WINAPI GetAtomNameA(ATOM nAtom, LPSTR lpBuffer, int nSize);
WINBASEAPI UINT WINAPI GetAtomNameW(ATOM nAtom, LPWSTR lpBuffer, int nSize);
WINBASEAPI ATOM WINAPI DeleteAtom(ATOM nAtom);

// ---------------------------------------------------------------------------
// Time

typedef struct _SYSTEMTIME {
    WORD wYear;
    // Months run from 1 for January, not from 0 as in the C library's struct tm.
    WORD wMonth;
    // Runs from 0 for Sunday, and stands between month and day, which matters for positional
    // initialisers: Friday 1 March 2024 starts {2024, 3, 5, 1}. SystemTimeToFileTime ignores this
    // field.
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;

// Not a long timeout but a special value for no timeout at all. A computed remaining time that
// slips to -1 becomes this value as a DWORD, and the wait never ends.
#define INFINITE 0xFFFFFFFF

// Wraps to 0 after 2^32 milliseconds, about 49.7 days. Compare times by unsigned subtraction: from
// 0xFFFFFFF0 to 0x00000010 gives 0x20, the correct 32 ms, while a direct comparison of the two
// values would go wrong.
WINBASEAPI DWORD WINAPI GetTickCount(void);
WINBASEAPI ULONGLONG WINAPI GetTickCount64(void);
// The count has no fixed unit. Divide a difference by QueryPerformanceFrequency, scaling first:
// ticks * 1000 / frequency gives milliseconds, while dividing first loses everything below a
// second.
WINBASEAPI BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
WINBASEAPI BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);
WINBASEAPI void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime);
WINBASEAPI void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime);
// A FILETIME counts 100-nanosecond steps since 1601, so one second is 10000000. For arithmetic
// copy its two halves into a ULARGE_INTEGER and use QuadPart.
WINBASEAPI void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);
WINBASEAPI BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
WINBASEAPI BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
WINBASEAPI BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime,
                                               LPFILETIME lpLocalFileTime);
WINBASEAPI BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime,
                                               LPFILETIME lpFileTime);
WINBASEAPI LONG WINAPI CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2);
WINBASEAPI void WINAPI Sleep(DWORD dwMilliseconds);

// ---------------------------------------------------------------------------
// Threads, synchronisation objects and waits

typedef struct _SECURITY_ATTRIBUTES {
    // The caller fills this in with sizeof(SECURITY_ATTRIBUTES) before passing the structure.
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// The value returned becomes the thread's exit code, as if it had been given to ExitThread.
typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);

// The thread exists but does not run until ResumeThread, which gives the creator time to store its
// handle or id where the new thread will look for it.
#define CREATE_SUSPENDED 0x00000004
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000
// GetExitCodeThread answers this while the thread runs. A thread that exits with 259 looks just
// the same, so wait on the handle to learn whether it has ended.
#define STILL_ACTIVE 259
#define MAXIMUM_WAIT_OBJECTS 64
// When waiting for one of several objects, the result is this plus the index of the object: with
// three handles and the second one signalled, the answer is 1.
#define WAIT_OBJECT_0 0x00000000L
// Also a base to which the index is added. With at most 64 handles the range ends at 0x80 + 63 =
// 0xBF, just below WAIT_IO_COMPLETION. It tells that a thread ended while holding the mutex: the
// waiter now owns it, but the data it guards may be half changed.
#define WAIT_ABANDONED 0x00000080L
#define WAIT_ABANDONED_0 0x00000080L
#define WAIT_IO_COMPLETION 0x000000C0L
#define WAIT_TIMEOUT 258L
#define WAIT_FAILED 0xFFFFFFFF
// The failure value of TlsAlloc. Index 0 is a valid slot, so it cannot serve to mean "not
// allocated".
#define TLS_OUT_OF_INDEXES 0xFFFFFFFF
#define TLS_MINIMUM_AVAILABLE 64
// The flags for the CreateEventEx calls, standing for the two BOOL parameters of CreateEvent:
// manual reset and initially set together are 0x3.
#define CREATE_EVENT_MANUAL_RESET 0x00000001
#define CREATE_EVENT_INITIAL_SET 0x00000002
#define CREATE_MUTEX_INITIAL_OWNER 0x00000001
#define SYNCHRONIZE 0x00100000L
// Contains both SYNCHRONIZE (0x00100000), needed to wait, and EVENT_MODIFY_STATE (0x0002), needed
// to set or reset. A handle opened with just one of these rights can do just that half.
#define EVENT_ALL_ACCESS 0x001F0003
#define EVENT_MODIFY_STATE 0x0002
#define MUTEX_ALL_ACCESS 0x001F0001
#define MUTEX_MODIFY_STATE 0x0001
#define SEMAPHORE_ALL_ACCESS 0x001F0003
#define SEMAPHORE_MODIFY_STATE 0x0002

// The documented layout; the platform keeps its lock behind DebugInfo.
typedef struct _RTL_CRITICAL_SECTION {
    // As the lock is reached through this pointer, a copy of the structure would refer to the same
    // lock. Keep a critical section at one address from initialisation to DeleteCriticalSection,
    // and do not copy or move the object that holds it.
    PVOID DebugInfo;
    LONG LockCount;
    LONG RecursionCount;
    HANDLE OwningThread;
    HANDLE LockSemaphore;
    ULONG_PTR SpinCount;
} RTL_CRITICAL_SECTION, CRITICAL_SECTION, *PCRITICAL_SECTION, *LPCRITICAL_SECTION;

// The returned handle and the thread have separate lives: closing the handle does not stop the
// thread, and the end of the thread does not close the handle. NULL means that no thread was made.
WINBASEAPI HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                                      LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                                      DWORD dwCreationFlags, LPDWORD lpThreadId);
// The noreturn attribute lets the compiler drop whatever follows a call, so cleanup has to be done
// before it.
WINBASEAPI __attribute__((noreturn)) void WINAPI ExitThread(DWORD dwExitCode);
WINBASEAPI BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
// Answers the suspend count from before the call, so 1 means the thread now runs, and 0xFFFFFFFF
// means failure.
WINBASEAPI DWORD WINAPI ResumeThread(HANDLE hThread);
// A pseudo handle that means "the calling thread" to whoever uses it. Handed to another thread it
// would name that thread instead, and it needs no CloseHandle.
WINBASEAPI HANDLE WINAPI GetCurrentThread(void);
WINBASEAPI DWORD WINAPI GetThreadId(HANDLE Thread);
WINBASEAPI BOOL WINAPI SwitchToThread(void);
WINBASEAPI DWORD WINAPI SleepEx(DWORD dwMilliseconds, BOOL bAlertable);

// If an event of this name exists, the call opens it, ignores bManualReset and bInitialState, and
// sets ERROR_ALREADY_EXISTS. A manual-reset event releases its waiters until it is reset; an
// auto-reset one releases a single waiter and clears itself.
WINBASEAPI HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset,
                                      BOOL bInitialState, LPCSTR lpName);
WINBASEAPI HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset,
                                      BOOL bInitialState, LPCWSTR lpName);
// Here the name comes second and the flags third, unlike in CreateEvent, where the name is last.
WINBASEAPI HANDLE WINAPI CreateEventExA(LPSECURITY_ATTRIBUTES lpEventAttributes, LPCSTR lpName,
                                        DWORD dwFlags, DWORD dwDesiredAccess);
WINBASEAPI HANDLE WINAPI CreateEventExW(LPSECURITY_ATTRIBUTES lpEventAttributes, LPCWSTR lpName,
                                        DWORD dwFlags, DWORD dwDesiredAccess);
WINBASEAPI HANDLE WINAPI OpenEventA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
WINBASEAPI HANDLE WINAPI OpenEventW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
WINBASEAPI BOOL WINAPI SetEvent(HANDLE hEvent);
WINBASEAPI BOOL WINAPI ResetEvent(HANDLE hEvent);
// Releases just the threads that are waiting at that moment. One that arrives a moment later
// misses the pulse, so it cannot carry a state that must not be lost.
WINBASEAPI BOOL WINAPI PulseEvent(HANDLE hEvent);

// bInitialOwner counts only when this call creates the mutex. If the name already existed, the
// caller does not own it and still has to wait.
WINBASEAPI HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner,
                                      LPCSTR lpName);
WINBASEAPI HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner,
                                      LPCWSTR lpName);
WINBASEAPI HANDLE WINAPI OpenMutexA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
WINBASEAPI HANDLE WINAPI OpenMutexW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
// Must be called by the owning thread, once for each wait it satisfied, because ownership is
// counted.
WINBASEAPI BOOL WINAPI ReleaseMutex(HANDLE hMutex);

WINBASEAPI HANDLE WINAPI CreateSemaphoreA(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes,
                                          LONG lInitialCount, LONG lMaximumCount, LPCSTR lpName);
WINBASEAPI HANDLE WINAPI CreateSemaphoreW(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes,
                                          LONG lInitialCount, LONG lMaximumCount, LPCWSTR lpName);
WINBASEAPI HANDLE WINAPI OpenSemaphoreA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
WINBASEAPI HANDLE WINAPI OpenSemaphoreW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
// If the new count would pass the maximum, the call fails and adds nothing: with a count of 4 and
// a maximum of 5, releasing 2 leaves 4.
WINBASEAPI BOOL WINAPI ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount,
                                        LONG* lpPreviousCount);

// A timeout of 0 tests the object without blocking. A satisfied wait can change the object: it
// clears an auto-reset event, takes a mutex, and lowers a semaphore by one.
WINBASEAPI DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
WINBASEAPI DWORD WINAPI WaitForSingleObjectEx(HANDLE hHandle, DWORD dwMilliseconds,
                                              BOOL bAlertable);
// nCount may not exceed MAXIMUM_WAIT_OBJECTS. If several objects are signalled and bWaitAll is
// FALSE, the lowest index is reported, so a busy handle early in the array can starve later ones.
WINBASEAPI DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                               DWORD dwMilliseconds);
WINBASEAPI DWORD WINAPI WaitForMultipleObjectsEx(DWORD nCount, const HANDLE* lpHandles,
                                                 BOOL bWaitAll, DWORD dwMilliseconds,
                                                 BOOL bAlertable);

WINBASEAPI void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
WINBASEAPI BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection,
                                                             DWORD dwSpinCount);
WINBASEAPI BOOL WINAPI InitializeCriticalSectionEx(LPCRITICAL_SECTION lpCriticalSection,
                                                   DWORD dwSpinCount, DWORD Flags);
// The owning thread may enter again without blocking, but must then leave as many times before
// another thread gets in.
WINBASEAPI void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
WINBASEAPI BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
WINBASEAPI void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
WINBASEAPI void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
WINBASEAPI DWORD WINAPI SetCriticalSectionSpinCount(LPCRITICAL_SECTION lpCriticalSection,
                                                    DWORD dwSpinCount);

// Answers the new value, so a reference count is tested on the result of the decrement, not by
// reading the variable again, which another thread may have changed meanwhile.
WINBASEAPI LONG WINAPI InterlockedIncrement(LONG volatile* Addend);
WINBASEAPI LONG WINAPI InterlockedDecrement(LONG volatile* Addend);
WINBASEAPI LONG WINAPI InterlockedExchange(LONG volatile* Target, LONG Value);
// Answers the old value, unlike InterlockedIncrement: adding 5 to 10 leaves 15 and answers 10.
WINBASEAPI LONG WINAPI InterlockedExchangeAdd(LONG volatile* Addend, LONG Value);
// The new value comes before the expected one. The answer is what was there before, and the store
// took place if that equals Comperand. A retry loop feeds the answer back as the next Comperand.
WINBASEAPI LONG WINAPI InterlockedCompareExchange(LONG volatile* Destination, LONG Exchange,
                                                  LONG Comperand);
WINBASEAPI LONG WINAPI InterlockedAnd(LONG volatile* Destination, LONG Value);
WINBASEAPI LONG WINAPI InterlockedOr(LONG volatile* Destination, LONG Value);
WINBASEAPI LONG WINAPI InterlockedXor(LONG volatile* Destination, LONG Value);
WINBASEAPI LONGLONG WINAPI InterlockedIncrement64(LONGLONG volatile* Addend);
WINBASEAPI LONGLONG WINAPI InterlockedDecrement64(LONGLONG volatile* Addend);
WINBASEAPI LONGLONG WINAPI InterlockedExchange64(LONGLONG volatile* Target, LONGLONG Value);
WINBASEAPI LONGLONG WINAPI InterlockedExchangeAdd64(LONGLONG volatile* Addend, LONGLONG Value);
WINBASEAPI LONGLONG WINAPI InterlockedCompareExchange64(LONGLONG volatile* Destination,
                                                        LONGLONG Exchange, LONGLONG Comperand);
// Pointers need this form, because a LONG is too narrow for them in a 64-bit process.
WINBASEAPI PVOID WINAPI InterlockedExchangePointer(PVOID volatile* Target, PVOID Value);
WINBASEAPI PVOID WINAPI InterlockedCompareExchangePointer(PVOID volatile* Destination,
                                                          PVOID Exchange, PVOID Comperand);

// The index is shared by the whole process while each thread has its own value behind it, NULL at
// first. TlsFree does not release what the values point to.
WINBASEAPI DWORD WINAPI TlsAlloc(void);
WINBASEAPI BOOL WINAPI TlsFree(DWORD dwTlsIndex);
// NULL is both a stored value and the failure answer. GetLastError tells them apart, as success
// sets it to 0.
WINBASEAPI LPVOID WINAPI TlsGetValue(DWORD dwTlsIndex);
WINBASEAPI BOOL WINAPI TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue);

// ---------------------------------------------------------------------------
// Files

// Kept for the signatures; I/O is synchronous and only Offset/OffsetHigh
// are read (as the position of the transfer).
typedef struct _OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    // Offset and OffsetHigh form one 64-bit position that shares storage with Pointer. To start at
    // 4 GiB, set Offset to 0 and OffsetHigh to 1. Clear the structure first, so that a leftover
    // OffsetHigh cannot move the transfer far away.
    union {
        struct {
            DWORD Offset;
            DWORD OffsetHigh;
        };
        PVOID Pointer;
    };
    HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

typedef struct _WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    // The high half comes first, the reverse of ULARGE_INTEGER, so assign the halves one by one
    // instead of copying memory. A file of 5 GiB has 1 here and 0x40000000 in nFileSizeLow.
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    // An 8.3 name needs 8 + 1 + 3 characters and a terminator, 13 of the 14.
    CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *PWIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;

// The same fields as the A form, but with wide names, so the sizes differ and a pointer to one
// must not be cast to the other.
typedef struct _WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
} WIN32_FIND_DATAW, *PWIN32_FIND_DATAW, *LPWIN32_FIND_DATAW;

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#define FILE_READ_DATA 0x0001
#define FILE_WRITE_DATA 0x0002
#define FILE_APPEND_DATA 0x0004
#define DELETE 0x00010000u

// These say what other opens are allowed while this handle is open. Passing 0 shares nothing.
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004

// The dispositions are plain numbers, not flags, and must not be combined: CREATE_NEW |
// CREATE_ALWAYS is 3, which is OPEN_EXISTING.
#define CREATE_NEW 1
// Empties a file that already exists, whereas OPEN_ALWAYS keeps its contents and creates the file
// only if it is absent.
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
// Has all bits set, so a test such as attributes & FILE_ATTRIBUTE_DIRECTORY succeeds on it.
// Compare with this value before testing single bits.
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

// The FILE_FLAG values use the top byte and the attributes above the lower bits, so both can be
// combined in the one dwFlagsAndAttributes parameter.
#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
// Also a possible low half of a real position, for example 0x1FFFFFFFF. When the high half is in
// use, it means failure only if GetLastError is not NO_ERROR.
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)

#define MOVEFILE_REPLACE_EXISTING 0x00000001
// Lets a move to another volume be done as a copy followed by a delete, so such a move is not a
// single step.
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_WRITE_THROUGH 0x00000008

// Failure is INVALID_HANDLE_VALUE, not NULL as with CreateEvent or CreateThread, so a test against
// NULL would miss it.
WINBASEAPI HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                     DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                                     HANDLE hTemplateFile);
WINBASEAPI HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                     DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                                     HANDLE hTemplateFile);
// Reaching the end of the file is a success with 0 bytes read. A read loop has to check the count
// as well as the result.
WINBASEAPI BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                                LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped);
WINBASEAPI BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                 LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
// lpDistanceToMoveHigh is read as the high half of the distance and then receives the high half of
// the new position. With NULL the distance is a signed 32-bit number.
WINBASEAPI DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove,
                                       LONG* lpDistanceToMoveHigh, DWORD dwMoveMethod);
WINBASEAPI BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove,
                                        LARGE_INTEGER* lpNewFilePointer, DWORD dwMoveMethod);
// Cuts or extends the file at the current position, so the pointer has to be moved there first.
WINBASEAPI BOOL WINAPI SetEndOfFile(HANDLE hFile);
WINBASEAPI DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
WINBASEAPI BOOL WINAPI GetFileSizeEx(HANDLE hFile, LARGE_INTEGER* lpFileSize);
WINBASEAPI BOOL WINAPI FlushFileBuffers(HANDLE hFile);
WINBASEAPI BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime,
                                   LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime);
WINBASEAPI BOOL WINAPI CloseHandle(HANDLE hObject);

// Byte-range locks belong to the handle and are advisory: they exclude other
// locks, from this process or another, not reads and writes.
#define LOCKFILE_FAIL_IMMEDIATELY 0x00000001
// Without this bit the lock is shared and can coexist with other shared locks on the range.
#define LOCKFILE_EXCLUSIVE_LOCK 0x00000002

// The range starts at the offset in lpOverlapped, while its length comes in the two DWORD
// arguments. UnlockFileEx must name the same range; part of it cannot be released.
WINBASEAPI BOOL WINAPI LockFileEx(HANDLE hFile, DWORD dwFlags, DWORD dwReserved,
                                  DWORD nNumberOfBytesToLockLow, DWORD nNumberOfBytesToLockHigh,
                                  LPOVERLAPPED lpOverlapped);
WINBASEAPI BOOL WINAPI UnlockFileEx(HANDLE hFile, DWORD dwReserved, DWORD nNumberOfBytesToUnlockLow,
                                    DWORD nNumberOfBytesToUnlockHigh, LPOVERLAPPED lpOverlapped);
// Takes an exclusive lock and fails at once if it cannot, like LockFileEx with both flags.
WINBASEAPI BOOL WINAPI LockFile(HANDLE hFile, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh,
                                DWORD nNumberOfBytesToLockLow, DWORD nNumberOfBytesToLockHigh);
WINBASEAPI BOOL WINAPI UnlockFile(HANDLE hFile, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh,
                                  DWORD nNumberOfBytesToUnlockLow,
                                  DWORD nNumberOfBytesToUnlockHigh);

#define HFILE_ERROR ((HFILE)-1)
#define OF_READ 0x00000000
#define OF_WRITE 0x00000001
#define OF_READWRITE 0x00000002
#define OF_SHARE_COMPAT 0x00000000
// The share modes are values of a small field, not separate bits: OF_SHARE_DENY_READ (0x30) equals
// EXCLUSIVE | DENY_WRITE. Compare the whole field under 0x70 instead of testing one bit.
#define OF_SHARE_EXCLUSIVE 0x00000010
#define OF_SHARE_DENY_WRITE 0x00000020
#define OF_SHARE_DENY_READ 0x00000030
#define OF_SHARE_DENY_NONE 0x00000040

WINBASEAPI HFILE WINAPI _lopen(LPCSTR lpPathName, int iReadWrite);
WINBASEAPI HFILE WINAPI _lcreat(LPCSTR lpPathName, int iAttribute);
// The result is unsigned, so failure shows as (UINT)HFILE_ERROR, 0xFFFFFFFF, and a test for less
// than zero would never be true.
WINBASEAPI UINT WINAPI _lread(HFILE hFile, LPVOID lpBuffer, UINT uBytes);
WINBASEAPI UINT WINAPI _lwrite(HFILE hFile, LPCSTR lpBuffer, UINT uBytes);
WINBASEAPI LONG WINAPI _llseek(HFILE hFile, LONG lOffset, int iOrigin);
WINBASEAPI HFILE WINAPI _lclose(HFILE hFile);
WINBASEAPI LONG WINAPI _hread(HFILE hFile, LPVOID lpBuffer, LONG lBytes);
WINBASEAPI LONG WINAPI _hwrite(HFILE hFile, LPCSTR lpBuffer, LONG lBytes);

#define DRIVE_UNKNOWN 0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
#define DRIVE_CDROM 5
#define DRIVE_RAMDISK 6

// Drives are the letters KESTREL_DRIVES maps (C: always); all are fixed.
WINBASEAPI DWORD WINAPI GetLogicalDrives(void);
WINBASEAPI UINT WINAPI GetDriveTypeA(LPCSTR lpRootPathName);
WINBASEAPI UINT WINAPI GetDriveTypeW(LPCWSTR lpRootPathName);
// The bytes available to the caller can be fewer than the total free bytes where quotas apply, so
// use the first figure to decide whether a file will fit.
WINBASEAPI BOOL WINAPI GetDiskFreeSpaceExA(LPCSTR lpDirectoryName,
                                           PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                                           PULARGE_INTEGER lpTotalNumberOfBytes,
                                           PULARGE_INTEGER lpTotalNumberOfFreeBytes);
WINBASEAPI BOOL WINAPI GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName,
                                           PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                                           PULARGE_INTEGER lpTotalNumberOfBytes,
                                           PULARGE_INTEGER lpTotalNumberOfFreeBytes);

WINBASEAPI DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName);
WINBASEAPI DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName);
WINBASEAPI BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes);
WINBASEAPI BOOL WINAPI SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes);

// The first match is already in lpFindFileData when this returns, so process it before calling
// FindNextFile. Failure, including no match, is INVALID_HANDLE_VALUE.
WINBASEAPI HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
WINBASEAPI HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData);
// FALSE ends the loop both on error and at the normal end, where GetLastError is
// ERROR_NO_MORE_FILES.
WINBASEAPI BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
WINBASEAPI BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData);
// Search handles are closed here, not with CloseHandle.
WINBASEAPI BOOL WINAPI FindClose(HANDLE hFindFile);

WINBASEAPI BOOL WINAPI DeleteFileA(LPCSTR lpFileName);
WINBASEAPI BOOL WINAPI DeleteFileW(LPCWSTR lpFileName);
WINBASEAPI BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);
WINBASEAPI BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName);
WINBASEAPI BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);
WINBASEAPI BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName,
                                   DWORD dwFlags);
WINBASEAPI BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName,
                                 BOOL bFailIfExists);
WINBASEAPI BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName,
                                 BOOL bFailIfExists);
// Creates the last folder of the path; its parents must exist already.
WINBASEAPI BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName,
                                        LPSECURITY_ATTRIBUTES lpSecurityAttributes);
WINBASEAPI BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName,
                                        LPSECURITY_ATTRIBUTES lpSecurityAttributes);
WINBASEAPI BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName);
WINBASEAPI BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName);

// The answer has two meanings. On success it is the length without the terminator; if the buffer
// is too small it is the size needed with it. For a path of 10 characters, a buffer of 11 answers
// 10 and a buffer of 10 answers 11. GetCurrentDirectory and GetFullPathName count the same way.
WINBASEAPI DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);
WINBASEAPI DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer);
// With uUnique 0 a free name is found and the file is created empty, which reserves the name, and
// the caller has to delete it. Another value just builds the name. The output buffer should hold
// MAX_PATH characters.
WINBASEAPI UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique,
                                        LPSTR lpTempFileName);
WINBASEAPI UINT WINAPI GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique,
                                        LPWSTR lpTempFileName);
WINBASEAPI DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
WINBASEAPI DWORD WINAPI GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer);
// The current folder belongs to the process, so a change made here also shifts the relative paths
// used by other threads.
WINBASEAPI BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName);
WINBASEAPI BOOL WINAPI SetCurrentDirectoryW(LPCWSTR lpPathName);
// Works on the text alone, so the file need not exist. lpFilePart points into lpBuffer and lives
// no longer than it does.
WINBASEAPI DWORD WINAPI GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer,
                                         LPSTR* lpFilePart);
WINBASEAPI DWORD WINAPI GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer,
                                         LPWSTR* lpFilePart);

// ---------------------------------------------------------------------------
// Profile (INI) files
//
// A file name without a folder lives in the Windows folder; the GetProfile
// and WriteProfile forms use WIN.INI there. Every write replaces the file
// whole, so a crash never leaves half of one.

WINBASEAPI DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName,
                                                 LPCSTR lpDefault, LPSTR lpReturnedString,
                                                 DWORD nSize, LPCSTR lpFileName);
// A NULL key lists the key names of the section, and a NULL section lists the sections, each name
// ending in a null and the list in a second one. An answer of nSize - 1, or nSize - 2 for a list,
// means that the text was cut.
WINBASEAPI DWORD WINAPI GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName,
                                                 LPCWSTR lpDefault, LPWSTR lpReturnedString,
                                                 DWORD nSize, LPCWSTR lpFileName);
WINBASEAPI UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault,
                                             LPCSTR lpFileName);
WINBASEAPI UINT WINAPI GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault,
                                             LPCWSTR lpFileName);
// Fills the buffer with key=value strings, each null-terminated, and a further null at the end.
WINBASEAPI DWORD WINAPI GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString,
                                                  DWORD nSize, LPCSTR lpFileName);
WINBASEAPI DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString,
                                                  DWORD nSize, LPCWSTR lpFileName);
WINBASEAPI DWORD WINAPI GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize,
                                                       LPCSTR lpFileName);
WINBASEAPI DWORD WINAPI GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize,
                                                       LPCWSTR lpFileName);
// The stored data carries a checksum, and the call fails if that or the size does not match, so a
// structure that has changed its size cannot be read back from an old entry.
WINBASEAPI BOOL WINAPI GetPrivateProfileStructA(LPCSTR lpszSection, LPCSTR lpszKey, LPVOID lpStruct,
                                                UINT uSizeStruct, LPCSTR szFile);
WINBASEAPI BOOL WINAPI GetPrivateProfileStructW(LPCWSTR lpszSection, LPCWSTR lpszKey,
                                                LPVOID lpStruct, UINT uSizeStruct, LPCWSTR szFile);
// NULL for lpString deletes the key, and NULL for lpKeyName deletes the whole section with its
// keys. Passing NULL by accident therefore loses settings; an empty string stores an empty value.
WINBASEAPI BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName,
                                                  LPCSTR lpString, LPCSTR lpFileName);
WINBASEAPI BOOL WINAPI WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName,
                                                  LPCWSTR lpString, LPCWSTR lpFileName);
// Replaces everything in the section. Keys missing from lpString, a list of key=value strings
// ending in a double null, are lost.
WINBASEAPI BOOL WINAPI WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString,
                                                   LPCSTR lpFileName);
WINBASEAPI BOOL WINAPI WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString,
                                                   LPCWSTR lpFileName);
WINBASEAPI BOOL WINAPI WritePrivateProfileStructA(LPCSTR lpszSection, LPCSTR lpszKey,
                                                  LPVOID lpStruct, UINT uSizeStruct, LPCSTR szFile);
WINBASEAPI BOOL WINAPI WritePrivateProfileStructW(LPCWSTR lpszSection, LPCWSTR lpszKey,
                                                  LPVOID lpStruct, UINT uSizeStruct,
                                                  LPCWSTR szFile);
WINBASEAPI DWORD WINAPI GetProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                          LPSTR lpReturnedString, DWORD nSize);
WINBASEAPI DWORD WINAPI GetProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                          LPWSTR lpReturnedString, DWORD nSize);
WINBASEAPI UINT WINAPI GetProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault);
WINBASEAPI UINT WINAPI GetProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault);
WINBASEAPI DWORD WINAPI GetProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize);
WINBASEAPI DWORD WINAPI GetProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize);
WINBASEAPI BOOL WINAPI WriteProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString);
WINBASEAPI BOOL WINAPI WriteProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString);
WINBASEAPI BOOL WINAPI WriteProfileSectionA(LPCSTR lpAppName, LPCSTR lpString);
WINBASEAPI BOOL WINAPI WriteProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString);

// ---------------------------------------------------------------------------
// Modules

WINBASEAPI HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName);
WINBASEAPI HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName);
// Loads are counted per module, so each LoadLibrary needs one FreeLibrary. Function pointers from
// GetProcAddress dangle once the last one unloads it.
WINBASEAPI BOOL WINAPI FreeLibrary(HMODULE hLibModule);
// The name is narrow text with no W form, and is matched with its case. The result must be cast to
// the function's real signature, calling convention included.
WINBASEAPI FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// Does not raise the load count, so the handle must not be given to FreeLibrary. NULL asks for the
// program itself.
WINBASEAPI HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
WINBASEAPI HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName);
WINBASEAPI DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
WINBASEAPI DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);

// ---------------------------------------------------------------------------
// Resources

#ifndef RT_CURSOR
#define KESTREL_RT(n) ((LPSTR)((ULONG_PTR)((WORD)(n))))
// The guard tests RT_CURSOR alone, so a header that defines it earlier has to supply the rest of
// the set too. The values are numbers in LPSTR form, and the W calls need them cast to LPCWSTR.
#define RT_CURSOR KESTREL_RT(1)
#define RT_BITMAP KESTREL_RT(2)
#define RT_ICON KESTREL_RT(3)
#define RT_MENU KESTREL_RT(4)
#define RT_DIALOG KESTREL_RT(5)
// Strings are stored in blocks of 16, and the resource name is the block number, not the string's
// own: string 100 is entry 4 of block 100 / 16 + 1 = 7.
#define RT_STRING KESTREL_RT(6)
#define RT_FONTDIR KESTREL_RT(7)
#define RT_FONT KESTREL_RT(8)
#define RT_ACCELERATOR KESTREL_RT(9)
#define RT_RCDATA KESTREL_RT(10)
#define RT_MESSAGETABLE KESTREL_RT(11)
// Lists the images of one cursor; the images themselves are RT_CURSOR resources. A group type is
// its image type plus 11: 1 gives 12 here, and 3 gives 14 for icons.
#define RT_GROUP_CURSOR KESTREL_RT(12)
#define RT_GROUP_ICON KESTREL_RT(14)
#define RT_VERSION KESTREL_RT(16)
#define RT_MANIFEST KESTREL_RT(24)
#endif

#define ERROR_RESOURCE_ENUM_USER_STOP 15106L

// Returning FALSE stops the enumeration. lpType may be a number in pointer form, so check that its
// value is above 0xFFFF before reading it as a string.
typedef BOOL(CALLBACK* ENUMRESTYPEPROCA)(HMODULE hModule, LPSTR lpType, LONG_PTR lParam);
typedef BOOL(CALLBACK* ENUMRESNAMEPROCA)(HMODULE hModule, LPCSTR lpType, LPSTR lpName,
                                         LONG_PTR lParam);

WINBASEAPI HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
WINBASEAPI HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
// Type comes before name here, but after it in FindResource. Both are strings, so the compiler
// does not notice a swap.
WINBASEAPI HRSRC WINAPI FindResourceExA(HMODULE hModule, LPCSTR lpType, LPCSTR lpName,
                                        WORD wLanguage);
WINBASEAPI HRSRC WINAPI FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName,
                                        WORD wLanguage);
// Second step of the path from FindResource through LoadResource to LockResource, which gives the
// address of the data. Despite its type, the handle is not a GlobalAlloc block and must not go to
// GlobalFree.
WINBASEAPI HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);
WINBASEAPI LPVOID WINAPI LockResource(HGLOBAL hResData);
// The data has no terminator of its own, so text held in a resource has to be bounded by this
// size.
WINBASEAPI DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);
WINBASEAPI BOOL WINAPI FreeResource(HGLOBAL hResData);
WINBASEAPI BOOL WINAPI EnumResourceTypesA(HMODULE hModule, ENUMRESTYPEPROCA lpEnumFunc,
                                          LONG_PTR lParam);
WINBASEAPI BOOL WINAPI EnumResourceNamesA(HMODULE hModule, LPCSTR lpType,
                                          ENUMRESNAMEPROCA lpEnumFunc, LONG_PTR lParam);

// ---------------------------------------------------------------------------
// System

typedef struct _OSVERSIONINFOA {
    // Tells the callee which layout it was given, so set it before the call: 5 * 4 + 128 = 148
    // bytes for this form and 156 for OSVERSIONINFOEXA.
    DWORD dwOSVersionInfoSize;
    // Compare major first and look at minor only when the majors are equal: 6.1 is later than 5.2
    // although its minor number is lower.
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
} OSVERSIONINFOA, *POSVERSIONINFOA, *LPOSVERSIONINFOA;

typedef struct _OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
} OSVERSIONINFOW, *POSVERSIONINFOW, *LPOSVERSIONINFOW;

// Begins with the fields of OSVERSIONINFOA in the same order, which is why its address can be cast
// and passed to GetVersionExA. Keep the two in step; the extra fields belong at the end.
typedef struct _OSVERSIONINFOEXA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
} OSVERSIONINFOEXA, *POSVERSIONINFOEXA, *LPOSVERSIONINFOEXA;

typedef struct _OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
} OSVERSIONINFOEXW, *POSVERSIONINFOEXW, *LPOSVERSIONINFOEXW;

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 0x0000001

// Does not count the terminator: a computer name needs a buffer of 16 characters, and a user name
// UNLEN + 1 = 257.
#define MAX_COMPUTERNAME_LENGTH 15
#define UNLEN 256

typedef struct _MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    SIZE_T dwTotalPhys;
    SIZE_T dwAvailPhys;
    SIZE_T dwTotalPageFile;
    SIZE_T dwAvailPageFile;
    SIZE_T dwTotalVirtual;
    SIZE_T dwAvailVirtual;
} MEMORYSTATUS, *LPMEMORYSTATUS;

typedef struct _MEMORYSTATUSEX {
    // Must hold sizeof(MEMORYSTATUSEX) before the call, which fails otherwise.
    DWORD dwLength;
    DWORD dwMemoryLoad;
    ULONGLONG ullTotalPhys;
    ULONGLONG ullAvailPhys;
    ULONGLONG ullTotalPageFile;
    ULONGLONG ullAvailPageFile;
    ULONGLONG ullTotalVirtual;
    ULONGLONG ullAvailVirtual;
    ULONGLONG ullAvailExtendedVirtual;
} MEMORYSTATUSEX, *LPMEMORYSTATUSEX;

WINBASEAPI void WINAPI GlobalMemoryStatus(LPMEMORYSTATUS lpBuffer);
WINBASEAPI BOOL WINAPI GlobalMemoryStatusEx(LPMEMORYSTATUSEX lpBuffer);

// Starts a program without a shell: the command line is split by the Win32
// rules and the program found by name (with or without ".exe", in any
// case) on PATH or by path. Answers a value above 31 when it started.
WINBASEAPI UINT WINAPI WinExec(LPCSTR lpCmdLine, UINT uCmdShow);

// The system answers as Windows 6.1, build 7601, Service Pack 1.
WINBASEAPI DWORD WINAPI GetVersion(void);
WINBASEAPI BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation);
WINBASEAPI BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW lpVersionInformation);
// nSize goes in as the buffer size in characters and comes back as the length without the
// terminator. GetUserName differs: its count on return includes the terminator.
WINBASEAPI BOOL WINAPI GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize);
WINBASEAPI BOOL WINAPI GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize);
// ADVAPI32 in Win32; kept here because it needs nothing of the registry.
WINBASEAPI BOOL WINAPI GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer);
WINBASEAPI BOOL WINAPI GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer);
// 0 can mean a missing variable or an empty one; GetLastError is ERROR_ENVVAR_NOT_FOUND for the
// first. If the buffer is too small, the answer is the size needed with the terminator.
WINBASEAPI DWORD WINAPI GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize);
WINBASEAPI DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize);
// NULL for lpValue removes the variable.
WINBASEAPI BOOL WINAPI SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue);
WINBASEAPI BOOL WINAPI SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue);
WINBASEAPI UINT WINAPI GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize);
WINBASEAPI UINT WINAPI GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize);
WINBASEAPI UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize);
WINBASEAPI UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize);
WINBASEAPI DWORD WINAPI GetCurrentThreadId(void);
WINBASEAPI DWORD WINAPI GetCurrentProcessId(void);
// Multiplies in 64 bits and rounds to the nearest whole number, so MulDiv(3, 1, 2) is 2 where 3 *
// 1 / 2 gives 1. A 10-point font at 96 dpi is MulDiv(10, 96, 72) = 13. It answers -1 for a zero
// denominator or a result that does not fit, which a real result of -1 resembles.
WINBASEAPI int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator);
WINBASEAPI void WINAPI OutputDebugStringA(LPCSTR lpOutputString);
WINBASEAPI void WINAPI OutputDebugStringW(LPCWSTR lpOutputString);

WINBASEAPI int WINAPI lstrlenA(LPCSTR lpString);
WINBASEAPI int WINAPI lstrlenW(LPCWSTR lpString);
WINBASEAPI LPSTR WINAPI lstrcpyA(LPSTR lpString1, LPCSTR lpString2);
// iMaxLength includes the terminator, so copying "hello" with 4 gives "hel". Unlike strncpy, it
// ends a cut string with a null.
WINBASEAPI LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength);
WINBASEAPI LPSTR WINAPI lstrcatA(LPSTR lpString1, LPCSTR lpString2);
// Compares by the rules of the locale, not by character codes, so the order can differ from
// strcmp. Lists sorted with one must not be searched with the other.
WINBASEAPI int WINAPI lstrcmpA(LPCSTR lpString1, LPCSTR lpString2);
WINBASEAPI int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2);
