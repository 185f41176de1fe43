// Runs every file of the given files and folders through a fuzz target
// once, so the ordinary build catches regressions on the corpus without a
// fuzzing compiler. A folder that does not exist (a shared corpus outside
// this checkout) is skipped. Exits non-zero when a file cannot be read or
// nothing was found; a crash or a sanitizer report fails the run by itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool run_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", p.c_str());
        return false;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A heap copy of exactly the file's size, so that reading one byte past
    // the end is caught by the address sanitizer.
    std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int files = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path root(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_regular_file(root, ec)) {
            ok = run_file(root) && ok;
            ++files;
            continue;
        }
        if (!std::filesystem::is_directory(root, ec)) {
            std::fprintf(stderr, "no corpus at %s, skipped\n", root.c_str());
            continue;
        }
        for (const auto& e : std::filesystem::recursive_directory_iterator(root, ec))
            if (e.is_regular_file()) {
                ok = run_file(e.path()) && ok;
                ++files;
            }
    }
    std::printf("%d corpus files replayed\n", files);
    return ok && files > 0 ? 0 : 1;
}
