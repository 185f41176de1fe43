// Resources of modules: the compiled resource file (.RES) behind a module,
// parsed once into a directory of entries whose data stay in memory while
// the module is loaded.
#pragma once

#include "platform/kernel/handle_table.h"

#include <win32/windef.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestrel::kernel {

// A type or name: an ordinal, or a string (compared case-insensitively).
struct ResId {
    bool is_ordinal = true;
    WORD ordinal = 0;
    std::u16string text; // upper-cased when it comes from a lookup key
};

struct ResEntry {
    ResId type;
    ResId name;
    WORD language = 0;
    std::size_t offset = 0; // of the data in the file bytes
    DWORD size = 0;
};

// Parses a whole .RES file. Every length and offset is checked against the
// bytes; anything that does not fit refuses the whole file (nullopt). The
// empty entry that opens the file is skipped, not listed.
std::optional<std::vector<ResEntry>> parse_res(std::span<const std::uint8_t> bytes);

// Gives a module the resources in `bytes` (a .RES file), replacing any it
// had. False with ERROR_INVALID_HANDLE for a module handle that is not
// live, ERROR_BAD_FORMAT for bytes that do not parse.
bool attach_resources(HMODULE module, std::vector<std::uint8_t> bytes);

// The same from a native file; ERROR_FILE_NOT_FOUND when it cannot be read.
bool attach_resource_file(HMODULE module, const std::string& native);

// Forgets the resources of a module that is going away.
void detach_resources(HandleValue module);

// Whether a module handle names a loaded module (module.cpp).
bool module_is_live(HandleValue module);

// The program's module handle, and the native path of its executable.
HMODULE program_module_handle();
std::string program_file();

// The native folder the platform's libraries were loaded from; every
// platform library, and an installed copy's data, is found from there
// (module.cpp).
std::string platform_folder();

} // namespace kestrel::kernel
