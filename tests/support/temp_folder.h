// A folder of its own under the system's temporary folder for a test run:
// made with mkdtemp, so suites running side by side (and the same test in
// two trees) never share one.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace kestrel::test {

// A new, empty folder named after `prefix`.
inline std::filesystem::path make_temp_folder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder " + pattern);
    return pattern;
}

} // namespace kestrel::test
