// Starting programs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrel::kernel {

// Splits a command line the way Win32 programs read theirs: blanks separate
// arguments, double quotes group, 2n backslashes before a quote give n and
// a quote that groups, 2n+1 give n and a literal quote.
std::vector<std::string> split_command_line(std::string_view line);

} // namespace kestrel::kernel
