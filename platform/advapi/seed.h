// What a new hive holds: the user's key with its Software\Classes, and the
// machine's processors, versions, computer name and current configuration.
#pragma once

#include "platform/advapi/hive.h"

namespace kestrel::advapi {

// The machine key HKEY_CURRENT_CONFIG stands for.
constexpr char kCurrentConfigPath[] = "SYSTEM\\CurrentControlSet\\Hardware Profiles\\Current";

// The name of the user's key under HKEY_USERS (a security identifier made
// from the user id).
std::string user_key_name();

void seed_user_hive(Hive& hive);
void seed_machine_hive(Hive& hive);

} // namespace kestrel::advapi
