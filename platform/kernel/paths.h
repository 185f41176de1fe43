// Windows-style paths on a native file system.
//
// Programs name files the Windows way: "..\bitmaps\backgrnd\beach.bmp",
// "C:\dir\x.ini", "dir/Sub\File.TXT". Both '\' and '/' separate components.
// A name that does not exist as written is looked up component by component
// without regard to case: in each folder the exact name is tried first, then
// the other case-insensitive matches in byte order (so the answer does not
// depend on directory order), and a folder that matches but lacks the rest
// of the path gives way to the next. Components that do not exist (a file
// about to be created) are kept as written.
//
// Drive letters map through KESTREL_DRIVES ("C=/some/dir;D=/other"); C: is
// "/" unless mapped. A drive that is not mapped fails with ERROR_INVALID_DRIVE.
// A rooted path without a drive ("\tmp\x") is a native absolute path, and a
// drive-relative one ("C:x") is relative to the current directory when that
// lies on the drive, else to the drive's root. UNC and device paths
// ("\\server\share", "\\.\COM1") are refused with ERROR_BAD_NETPATH;
// "\\?\C:\x" is read as "C:\x". "." and ".." are applied to the text, as
// Win32 does, before anything is looked up.
//
// Names are checked as Win32 checks them: a component holding '*', '?', '<',
// '>', '|', '"' or a control character fails with ERROR_INVALID_NAME; a
// component that ends in one dot loses it, and the trailing dots and blanks
// of the last component are dropped ("a.txt. " is "a.txt"), unless the path
// ends in a separator.
//
// A last component whose name before any extension is a device (NUL, CON,
// AUX, PRN, COM1-COM9, LPT1-LPT9, in any case, "nul.txt" and "NUL " too)
// never names a file: CreateFile opens NUL (empty, discards writes) and CON
// (the standard input, or output for writing); the other devices do not
// exist here (ERROR_FILE_NOT_FOUND), and every other use of NUL or CON as a
// file name fails with ERROR_ACCESS_DENIED.
//
// The narrow functions take UTF-8 unless said otherwise; the Win32 "A"
// entry points convert from the ANSI code page first.
#pragma once

#include <win32/windef.h>

#include <string>
#include <string_view>

namespace kestrel::kernel {

enum class Device { None, Nul, Console, Absent };

struct ResolvedPath {
    std::string native; // absolute native path; empty when error is set
    bool exists = false;
    DWORD error = 0;              // ERROR_SUCCESS, or why the path cannot be mapped
    Device device = Device::None; // a device name: error is set, native empty
};

// Resolves a UTF-8 Windows-style path.
ResolvedPath resolve_path(std::string_view win_path);
// The same for a path in the ANSI code page (what the "A" API receives).
ResolvedPath resolve_ansi_path(std::string_view ansi_path);
ResolvedPath resolve_wide_path(std::u16string_view wide_path);

// The native form of a UTF-8 Windows-style path, or "" (with SetLastError)
// when it cannot be mapped. Does not require the path to exist.
std::string native_path(std::string_view win_path);

// The Windows form of a native absolute path: "C:\dir\file" under the drive
// whose folder holds it (the longest mapping wins), else "\dir\file".
std::string windows_path(std::string_view native);

// GetFullPathName's text work: the absolute Windows form of a path, with "."
// and ".." applied, nothing looked up. Answers "" and sets *error for a path
// that cannot be mapped.
std::string full_windows_path(std::string_view win_path, DWORD* error);

// The folder that holds the system's own data (KESTREL_HOME, else
// $XDG_DATA_HOME/kestrel or ~/.local/share/kestrel), created on demand.
std::string kestrel_home();

// Maps errno after a failed call on `native` to the Win32 code: ENOENT
// becomes ERROR_PATH_NOT_FOUND when the parent folder is missing too.
DWORD error_from_errno(int err, std::string_view native = {});

} // namespace kestrel::kernel
