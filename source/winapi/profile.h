// The profile (INI) natives: GETPROFINT, GETPROFSTRING, GETPVPROFINT,
// GETPVPROFSTRING, WRITEPROFSTRING, WRITEPPROSTRING, DELINISECTION and
// DELINIENTRY over the platform's profile functions. Text arguments; an
// entry of NIL lists the section's keys, each ended by a NUL. A file name
// that is NIL or "" means WIN.INI; a name without a folder lives in the
// Windows folder.
#pragma once

#include "runtime/value.h"

#include <string>
#include <vector>

namespace kestrel {

// Text reads go through a 1024-byte buffer: at most 1023 characters.
constexpr unsigned kProfileBuffer = 1024;

rt::Value GETPROFINT(rt::Args a);      // (cSection, cEntry, nDefault) -> integer
rt::Value GETPROFSTRING(rt::Args a);   // (cSection, cEntry, cDefault) -> text
rt::Value GETPVPROFINT(rt::Args a);    // (cSection, cEntry, nDefault, cFile) -> integer
rt::Value GETPVPROFSTRING(rt::Args a); // (cSection, cEntry, cDefault, cFile) -> text
rt::Value WRITEPROFSTRING(rt::Args a); // (cSection, cEntry, cValue) -> logical
rt::Value WRITEPPROSTRING(rt::Args a); // (cSection, cEntry, cValue, cFile) -> logical
rt::Value DELINISECTION(rt::Args a);   // (cSection, cFile) -> logical
rt::Value DELINIENTRY(rt::Args a);     // (cSection, cEntry, cFile) -> logical

// The section names of a file in file order (WIN.INI for "").
std::vector<std::string> profile_section_names(const std::string& file);

} // namespace kestrel
