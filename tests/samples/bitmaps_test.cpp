// The committed sample bitmaps: they must be exactly what the generator
// writes today, and every one must load through our own BMP reader.
#include "platform/gdi/dib.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program; run_generator hands it on so the child gets this
// process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, not an error, so the decoding test checks
// for that first.
std::vector<char> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Names are relative to root, such as "backgrnd/beach.bmp", so that trees in different places
// compare equal.
std::set<std::string> files_below(const fs::path& root) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            out.insert(fs::relative(e.path(), root).generic_string());
    return out;
}

// Runs the generator without a shell, so the paths are passed as they are.
int run_generator(const fs::path& outdir) {
    std::string prog = KESTREL_BITMAPGEN;
    // Local copies, because argv needs writable char pointers that stay valid during the spawn.
    std::string dir = outdir.string();
    char* argv[] = {prog.data(), dir.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, prog.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    // A child ended by a signal also gives -1, which no exit status (0 to 255) can be mistaken
    // for.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Owns a fresh directory for one test; path stays empty when it could not be made, and then
// nothing is removed.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "bitmapgen-XXXXXX").string();
        // mkdtemp writes the final name over the X's in tmpl, so path is taken from it afterwards.
        if (mkdtemp(tmpl.data()))
            path = tmpl;
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!path.empty())
            fs::remove_all(path, ec);
    }
};

TEST(SampleBitmaps, CommittedFilesEqualTheGeneratorsOutput) {
    TempDir tmp;
    ASSERT_FALSE(tmp.path.empty());
    ASSERT_EQ(run_generator(tmp.path), 0);
    const fs::path committed = KESTREL_BITMAPS_DIR;
    const auto names = files_below(committed);
    // Stops on a missing or extra file on either side, so the loop below compares only names found
    // in both trees.
    ASSERT_EQ(files_below(tmp.path), names) << "regenerate with: bitmapgen bitmaps";
    for (const std::string& name : names)
        EXPECT_TRUE(read_file(committed / name) == read_file(tmp.path / name))
            << name << " differs from the generator's output; regenerate with: bitmapgen bitmaps";
}

struct Expected {
    const char* name;
    int width, height;
    bool alpha; // a real alpha channel: some pixels opaque, some clear, some between
};

// The comparison test finds files by itself, but a bitmap is decoded here only if it has a row.
const Expected kExpected[] = {
    {"backgrnd/beach.bmp", 600, 400, false},   {"backgrnd/back.bmp", 128, 128, false},
    {"backgrnd/stripes.bmp", 256, 192, false}, {"backgrnd/rings.bmp", 320, 240, false},
    {"backgrnd/dusk.bmp", 800, 600, false},    {"alphabmp/Facebook.bmp", 32, 32, true},
    {"alphabmp/myspace.bmp", 32, 32, true},    {"alphabmp/Twitter.bmp", 32, 32, true},
};

class SampleBitmapDecodes : public ::testing::TestWithParam<Expected> {};

TEST_P(SampleBitmapDecodes, LoadsWithItsSizeAndAlpha) {
    const Expected& e = GetParam();
    const auto bytes = read_file(fs::path(KESTREL_BITMAPS_DIR) / e.name);
    ASSERT_FALSE(bytes.empty()) << e.name;
    auto s = kestrel::gdi::decode_bmp(bytes.data(), bytes.size());
    ASSERT_TRUE(s) << e.name;
    EXPECT_EQ(s->width(), e.width);
    EXPECT_EQ(s->height(), e.height);
    // The reader fills whatever RLE data fails to cover with black and still
    // succeeds, so the compressed ones are checked to decode to the end.
    kestrel::gdi::DibFormat f;
    std::size_t header = 0;
    const auto* info = reinterpret_cast<const std::uint8_t*>(bytes.data()) + 14;
    ASSERT_TRUE(kestrel::gdi::parse_dib_header(info, bytes.size() - 14, DIB_RGB_COLORS, nullptr, f,
                                               &header));
    if (f.compression == BI_RLE8) {
        const std::uint32_t off =
            static_cast<std::uint8_t>(bytes[10]) | static_cast<std::uint8_t>(bytes[11]) << 8 |
            static_cast<std::uint8_t>(bytes[12]) << 16 | static_cast<std::uint8_t>(bytes[13]) << 24;
        ASSERT_LT(off, bytes.size());
        EXPECT_TRUE(kestrel::gdi::rle_is_valid(
            f, reinterpret_cast<const std::uint8_t*>(bytes.data()) + off, bytes.size() - off))
            << e.name;
    }
    int opaque = 0, clear = 0, partial = 0, distinct = 0;
    std::set<std::uint32_t> colours;
    for (int y = 0; y < s->height(); ++y)
        for (int x = 0; x < s->width(); ++x) {
            const std::uint32_t p = s->pixel(x, y);
            const unsigned a = p >> 24;
            opaque += a == 255;
            clear += a == 0;
            partial += a > 0 && a < 255;
            if (colours.size() < 64)
                colours.insert(p);
            if (e.alpha) {
                // Premultiplied: no channel brighter than the pixel's alpha.
                EXPECT_LE((p >> 16) & 0xFF, a) << e.name << " at " << x << "," << y;
                EXPECT_LE((p >> 8) & 0xFF, a);
                EXPECT_LE(p & 0xFF, a);
            }
        }
    distinct = static_cast<int>(colours.size());
    // A picture, not a flat fill (which is what a decoding fault tends to give).
    EXPECT_GE(distinct, 8) << e.name;
    if (e.alpha) {
        EXPECT_GT(opaque, 0) << e.name;
        EXPECT_GT(clear, 0) << e.name;
        EXPECT_GT(partial, 0) << e.name;
    }
}

// Named by index, since the paths hold characters that test names may not; reordering kExpected
// therefore renames the tests.
INSTANTIATE_TEST_SUITE_P(All, SampleBitmapDecodes, ::testing::ValuesIn(kExpected),
                         [](const auto& info) { return std::to_string(info.index); });

} // namespace
