// File names: taking Windows-style specifications apart ("C:\dir\name.ext"),
// making new names, asking about files, folders and drives.
//
// The name functions look for "\" as the separator and keep the case of
// what they are given, so their results still open on a case-sensitive
// disk. Everything that touches the disk goes through the kernel's path
// mapping (drive letters, "\" separators, names found without regard to
// case).
//
// Natives: LISDIR, LMKDIR, CFILEDISC, CFILEPATH, CFILENOPATH, CFILENAME,
// CFILEMASK, CFILENOEXT, CFILEEXT, CFILESUBDIR, CNEWFILENAME, CTEMPFILE,
// FSIZE, FDATE, FTIME, AFINDFILE, ADRIVES, ISCDROM, ISDISKETTE.
#pragma once

#include "runtime/value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// Whether the folder exists, as the file system says: roots ("C:\", "\")
// included; one trailing "\" or "/" is allowed.
bool is_dir(std::string_view dir);
// Makes one folder; false when it cannot be made (or already exists).
bool make_dir(std::string_view dir);

// The drive ("C:") when the first colon is the second character, else "".
std::string file_disc(std::string_view file);
// Up to and including the last "\"; a drive without a folder gives the
// drive and "\", a bare name "".
std::string file_path(std::string_view file);
// The name and extension: after the last "\" when something follows it,
// else after the first ":", else the whole text.
std::string file_no_path(std::string_view file);
// file_no_path when it holds "*" or "?", else "".
std::string file_mask(std::string_view file);
// The trimmed name before its first ".".
std::string file_no_ext(std::string_view file);
// The trimmed extension after the last ".", without the dot, or "".
std::string file_ext(std::string_view file);
// The parent of a folder, with its trailing "\".
std::string file_sub_dir(std::string_view dir);

// root + "1." + ext, root + "2." + ext, ...: the first that does not exist.
std::string new_file_name(std::string_view root, std::string_view ext);
// A new, empty file dir + <number> + ext made from the tick count, created
// exclusively so that no other caller can be handed the same name, and
// never the name the previous call answered; "" when no file can be
// created there. `ext` gets a leading "." unless it holds one.
std::string temp_file(std::string_view dir = {}, std::string_view ext = {});

// Size, date (Julian day, 0 for none) and "hh:mm:ss" of the first file
// that matches `file`; 0, 0 and "" without one.
std::int64_t file_size(std::string_view file);
std::int32_t file_date(std::string_view file);
std::string file_time(std::string_view file);

// How far below its folder aFindFile searches: the folder and four levels
// of subfolders.
inline constexpr int kFindFileDepth = 4;
// Appends dir + "\" + the name as spelled on disk for every entry called
// `name` (without regard to case) under `dir`, in listing order, searching
// subfolders depth-first at most `depth` levels down. A folder reached a
// second time (through a link) is not searched again, so links that loop
// end. Nothing else runs meanwhile: the search does not pump messages.
void find_file(std::string_view name, std::string_view dir, std::vector<std::string>& out,
               int depth = kFindFileDepth);

// The drives: with type 0 or 1 the removable A: and B:, with 0 or 2 every
// drive from C: to Z: that is mapped or is a CD-ROM drive.
std::vector<std::string> drives(int type = 0);
// The drive type of `root` (the current drive when empty) is CD-ROM /
// removable.
bool is_cdrom(std::string_view root = {});
bool is_diskette(std::string_view root = {});

// What the file functions remember between calls: the last temporary name
// and the filter index the last file dialog ended with.
struct FileNameState {
    std::string last_temp;
    int filter_index = 1;
    void reset() { *this = {}; }
};
FileNameState& file_name_state();

} // namespace kestrel
