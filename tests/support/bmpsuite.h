// The shared BMP conformance corpus (bmpsuite): where it is, its files by
// folder, and the reference picture named for each good file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace kestrel::testing::bmpsuite {

namespace fs = std::filesystem;

inline fs::path corpus() {
    const char* shared = std::getenv("KESTREL_SHARED");
    return fs::path(shared ? shared : "../shared") / "corpus" / "bmpsuite";
}

inline std::vector<std::uint8_t> slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// "g/pal8.bmp" -> "pal8.png" ('-' where the corpus shows no picture).
inline std::map<std::string, std::string> reference_map() {
    std::map<std::string, std::string> m;
    std::ifstream f(corpus() / "reference" / "MAP.txt");
    std::string line;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        std::string bmp, png;
        in >> bmp >> png;
        m[bmp] = png;
    }
    return m;
}

// The .bmp files of one folder ("g", "q", "b", "x"), sorted.
inline std::vector<fs::path> files(const char* dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(corpus() / dir, ec))
        if (e.path().extension() == ".bmp")
            out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace kestrel::testing::bmpsuite
