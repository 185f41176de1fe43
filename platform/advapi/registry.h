// The registry behind the Reg* functions, for the .reg reader and writer and
// for tests.
//
// The user's hive is KESTREL_HOME/registry/user.db and holds HKEY_USERS;
// HKEY_CURRENT_USER is the user's key under it. The machine's hive is
// KESTREL_HOME/registry/machine.db and holds HKEY_LOCAL_MACHINE, filled at
// first use with what programs read of a machine (processors, versions,
// computer name); HKEY_CURRENT_CONFIG is its current hardware profile.
// HKEY_CLASSES_ROOT shows the user's Software\Classes over the machine's:
// reads look in the user's first, and a change lands in the user's unless
// the key exists only in the machine's and that hive may be written.
#pragma once

#include <win32/winreg.h>

#include <optional>
#include <string>
#include <string_view>

namespace kestrel::advapi {

// The predefined root a name stands for ("HKEY_CURRENT_USER" or "HKCU", any
// case), or nullopt.
std::optional<HKEY> root_by_name(std::string_view name);
// The full name of a predefined root, or "" for other handles.
std::string root_name(HKEY root);

// Holds every change made through the registry on this thread in one
// transaction per hive, committed when the last batch closes with commit()
// and rolled back when one is destroyed without it.
class Batch {
public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    LONG commit();

private:
    bool done_ = false;
};

// Forgets the open hives, so the next call opens them afresh (tests that
// change KESTREL_HOME or a hive's permissions). Open handles stay valid.
void close_hives();

// Deletes a key and every key below it.
LSTATUS delete_tree(HKEY key, const std::string& subkey_utf8);

} // namespace kestrel::advapi
