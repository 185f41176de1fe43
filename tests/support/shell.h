// Running the desktop tools the end-to-end tests drive (xdotool, import)
// and reading what they print.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kestrel::test {

// What the command printed on its standard output ("" when it could not
// be started).
inline std::string shell_output(const std::string& cmd) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p)
        return out;
    std::array<char, 256> buf;
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), p))
        out += buf.data();
    ::pclose(p);
    return out;
}

// Whether a program of that name is on the PATH.
inline bool tool_installed(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace kestrel::test
