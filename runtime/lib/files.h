// The file functions: whole-file reads and writes, existence and directory
// listings with DOS wildcards, erase, rename, the current folder.
//
// Names come from xBase code with "\" separators and may differ in case
// from the names on disk; every function here takes them as they come.
#pragma once

#include "runtime/lib/dates.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::rt::lib {

// DOS wildcard match without regard to case: "*" and "?"; a pattern ending
// in ".*" also matches a name without an extension, so "*.*" matches all.
bool wildcard_match(std::string_view pattern, std::string_view name);

// The whole file, or nothing when it cannot be read. One trailing
// end-of-file byte (0x1A) is dropped: DOS-era text files, and the ones
// written with the mark asked for, end with it.
std::optional<std::string> memo_read(std::string_view path);
// Writes through a temporary file in the same folder that is renamed over
// the target, so the file holds either the old or the new text, never a mix.
// The bytes are written as they are; the end-of-file byte is added only when
// asked for, so binary data and text read by other programs stay intact.
bool memo_write(std::string_view path, std::string_view data, bool end_of_file_mark = false);

// True when a file (not a folder) matches the name, which may hold
// wildcards in its last component.
bool file_exists(std::string_view mask);

struct DirEntry {
    std::string name;
    std::int64_t size = 0;
    JulianDay date = kEmptyDate;
    std::string time;       // "hh:mm:ss"
    std::string attributes; // letters of R, H, D, A
};
// Entries matching the mask ("*.*" when empty). Folders appear only when
// attributes has "D", hidden names (a leading dot) only with "H".
std::vector<DirEntry> directory(std::string_view mask, std::string_view attributes);

// 0 on success, -1 on failure; last_file_error() then holds the reason as a
// Win32 error code (2 file not found, 5 access denied, ...).
int ferase(std::string_view path);
// Fails rather than replace an existing target, as DOS renames do.
int frename(std::string_view from, std::string_view to);
unsigned last_file_error();

// The current folder without its root and with "\" separators ("work\app").
std::string curdir();
std::string getenv_text(std::string_view name);

} // namespace kestrel::rt::lib
