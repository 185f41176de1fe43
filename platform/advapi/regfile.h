// Registry files (.reg): "REGEDIT4" in the ANSI code page and "Windows
// Registry Editor Version 5.00" in UTF-16LE with a byte-order mark.
//
// A file is a header line, then sections: "[ROOT\path]" creates the key and
// "[-ROOT\path]" deletes it with everything below; inside a section each
// line sets a value ("name" or @ for the unnamed one) to "text" (REG_SZ),
// dword:00000005, hex:01,02 (REG_BINARY) or hex(N):.. (type N), or deletes
// it with -. Long hex lists continue on the next line after a backslash.
// In a REGEDIT4 file the bytes of string types are ANSI text; in version 5
// they are UTF-16LE, as stored.
#pragma once

#include <win32/windef.h>

#include <win32/winreg.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::advapi {

enum class RegFormat { Regedit4, Version5 };

// The key named by `key_path` ("HKEY_CURRENT_USER\Software\Kestrel", UTF-8)
// and everything below it, as the bytes of a .reg file. Values and subkeys
// keep the registry's enumeration order; a string value the quoted form
// cannot carry (no final NUL, a NUL or line break inside) is written as
// hex(1), so every value reads back equal. A key or value name with a line
// break has no form in the file and fails the export with ERROR_INVALID_DATA.
LONG export_registry(const std::string& key_path, RegFormat format, std::string* out);

// One change a .reg file asks for. Names and paths are UTF-8; data is as
// the W functions take it.
struct RegChange {
    enum Kind { CreateKey, DeleteKey, SetValue, DeleteValue } kind = CreateKey;
    HKEY root = nullptr;
    std::string path; // below the root
    std::string name; // of the value
    DWORD type = 0;
    std::string data;
};

// The changes of a .reg file, in order, or nullopt when it is not a
// registry file or has a line that cannot be read. Touches no registry.
std::optional<std::vector<RegChange>> parse_registry_file(std::string_view bytes);

// Applies a .reg file (in either format; UTF-8 with or without a mark is
// read too) in one transaction: a file with a malformed line, or one whose
// change fails, changes nothing. ERROR_BAD_FORMAT names a file that is not
// a registry file or has a line that cannot be read.
LONG import_registry(std::string_view bytes);

} // namespace kestrel::advapi
