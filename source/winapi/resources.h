// The resource list: every GDI object the framework's natives create is
// recorded with the call chain that asked for it, and deleting through the
// framework removes the record, so CHECKRES can name what a program never
// freed. The one-line log writer the diagnostic files share lives here too.
//
// Natives: ks_add_resource(h, kind) / KSADDRESOURCE, ks_del_resource(h) /
// KSDELRESOURCE, delete_object(h) / DELETEOBJECT, is_gdi_object(h) /
// ISGDIOBJECT, check_res() / CHECKRES, SETRESDEBUG, log_file(name, items) /
// LOGFILE, log_stack() / LOGSTACK. A native enters each GDI object it makes
// right after the Win32 call (ks_add_resource(h, "BRUSH")) and deletes
// through delete_object(h), or unlists with ks_del_resource(h) an object
// deleted some other way. A null handle is not recorded, and an entry goes
// only when DeleteObject really deleted the object. The call chain of an
// entry names the callers above the creating native and its caller, read
// from the runtime's frames; from C++ call ks_add_resource inside the
// native's frame. Log lines are `DTOC(today) HH:MM:SS: item<TAB>...<CR><LF>`
// appended to the file in the current directory; resource_state().clock
// pins the clock for tests.
//
// GUI thread only, like all process-wide state of the framework.
#pragma once

#include "runtime/value.h"

#include <win32/windows.h>
#include <win32/wingdi.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

struct ResourceEntry {
    std::string kind;        // "BRUSH", "BMP", "PAL", "FONT", "CUR", "REGION", "BMP -> ..."
    std::int64_t handle = 0; // the GDI handle as a number
    std::string chain;       // "CALLER(12)->ITSCALLER(40)"
};

// Records an object right after the Win32 call that made it. The call chain
// is read from the runtime's frames. A null handle is not recorded: a failed
// creation leaves nothing to free.
void ks_add_resource(HANDLE h, std::string_view kind);
// Removes the first record of the handle, if there is one.
void ks_del_resource(HANDLE h);
// DeleteObject that keeps the list current: the record goes only when the
// object really was deleted. False for 0, for a handle that is no GDI object
// and when GDI refuses.
bool delete_object(HGDIOBJ h);
// GetObjectType is non-zero.
bool is_gdi_object(HGDIOBJ h);

// Writes the live records to "checkres.txt", then a rule of 100 "=".
void check_res();
// Appends one line to the file in the current folder: date, time, ": ",
// each item as text followed by a tab, CR LF. A file that cannot be opened is
// skipped.
void log_file(std::string_view file, std::span<const rt::Value> items);
// Appends the runtime's call stack, with each level's parameters, to
// "stack.txt".
void log_stack();

// An item as the log writer shows it: as cValToChar does (strings as they
// are, numbers without blanks, .T./.F., dates in the date format, NIL as "",
// "{ ... }" for arrays, "{|| ... }" for blocks), except that objects, hashes
// and pointers show their class name.
std::string log_text(const rt::Value& v);

// The list and the log clock, in one place.
struct ResourceState {
    std::vector<ResourceEntry> entries;
    // Tests pin the clock; null means the system clock. Answers the julian
    // day and "HH:MM:SS".
    void (*clock)(std::int32_t& julian, std::string& time) = nullptr;

    void reset() {
        entries.clear();
        clock = nullptr;
    }
};
ResourceState& resource_state();

} // namespace kestrel
