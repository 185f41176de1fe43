// The BMP conformance corpus: good files decode exactly as their reference
// pictures, questionable ones decode or are refused cleanly, bad ones never
// crash, hang or read past their data (the sanitizers watch).
#include "platform/gdi/dib.h"
#include "platform/gdi/png.h"

#include "support/bmpsuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kestrel::gdi::testing {
namespace {

namespace fs = std::filesystem;

using kestrel::testing::bmpsuite::corpus;
using kestrel::testing::bmpsuite::files;
using kestrel::testing::bmpsuite::reference_map;
using kestrel::testing::bmpsuite::slurp;

TEST(BmpCorpus, GoodFilesMatchTheirReferencePictures) {
    auto good = files("g");
    if (good.empty())
        GTEST_SKIP() << "no corpus at " << corpus();
    auto refs = reference_map();
    for (const auto& path : good) {
        const std::string key = "g/" + path.filename().string();
        auto data = slurp(path);
        auto pic = decode_bmp(data.data(), data.size());
        ASSERT_TRUE(pic) << key;
        auto it = refs.find(key);
        if (it == refs.end() || it->second == "-")
            continue;
        auto ref = decode_png(slurp(corpus() / "reference" / it->second));
        ASSERT_TRUE(ref) << it->second;
        ASSERT_EQ(pic->width(), ref->width()) << key;
        ASSERT_EQ(pic->height(), ref->height()) << key;
        int wrong = 0;
        for (int y = 0; y < ref->height(); ++y)
            for (int x = 0; x < ref->width(); ++x)
                if ((pic->pixel(x, y) & 0xffffff) != ref->pixel(x, y))
                    ++wrong;
        EXPECT_EQ(wrong, 0) << key << " differs from " << it->second;
    }
}

// Questionable files that are sound all the same: alpha masks of every
// layout, whose alpha the picture keeps (the reference pictures carry the
// colours only), and colour tables longer than a depth uses.
TEST(BmpCorpus, SoundQuestionableFilesMatchTheirReferences) {
    if (files("q").empty())
        GTEST_SKIP() << "no corpus at " << corpus();
    auto refs = reference_map();
    const struct {
        const char* key;
        bool alpha;
    } cases[] = {
        {"q/rgba16-4444.bmp", true},      {"q/rgba16-5551.bmp", true},
        {"q/rgba16-1924.bmp", true},      {"q/rgba32-1.bmp", true},
        {"q/rgba32-2.bmp", true},         {"q/rgba32-1010102.bmp", true},
        {"q/rgba32-81284.bmp", true},     {"q/rgba32-61754.bmp", true},
        {"q/rgba32h56.bmp", true},        {"q/rgb24largepal.bmp", false},
        {"q/pal8oversizepal.bmp", false},
    };
    for (const auto& c : cases) {
        auto data = slurp(corpus() / c.key);
        auto pic = decode_bmp(data.data(), data.size());
        ASSERT_TRUE(pic) << c.key;
        auto ref = decode_png(slurp(corpus() / "reference" / refs[c.key]));
        ASSERT_TRUE(ref) << refs[c.key];
        ASSERT_EQ(pic->width(), ref->width()) << c.key;
        ASSERT_EQ(pic->height(), ref->height()) << c.key;
        int wrong = 0;
        std::set<std::uint32_t> alphas;
        for (int y = 0; y < ref->height(); ++y)
            for (int x = 0; x < ref->width(); ++x) {
                // A clear pixel's colour is nobody's business.
                const bool clear = pic->pixel(x, y) >> 24 == 0 && c.alpha;
                // Channels wider than 8 bits round within one level.
                bool near = true;
                for (int k = 0; k < 3; ++k) {
                    const int a = (pic->pixel(x, y) >> (8 * k)) & 0xff;
                    const int b = (ref->pixel(x, y) >> (8 * k)) & 0xff;
                    near = near && std::abs(a - b) <= 1;
                }
                if (!clear && !near)
                    ++wrong;
                alphas.insert(pic->pixel(x, y) >> 24);
            }
        EXPECT_EQ(wrong, 0) << c.key << " differs from " << refs[c.key];
        // The pictures fade from opaque to clear.
        if (c.alpha) {
            EXPECT_TRUE(alphas.count(0) && alphas.count(255)) << c.key;
        } else {
            EXPECT_EQ(alphas, std::set<std::uint32_t>{0}) << c.key;
        }
    }
}

TEST(BmpCorpus, QuestionableAndBadFilesDecodeOrFailCleanly) {
    auto odd = files("q"), bad = files("b");
    if (odd.empty() && bad.empty())
        GTEST_SKIP() << "no corpus at " << corpus();
    int refused = 0;
    for (const auto* set : {&odd, &bad})
        for (const auto& path : *set) {
            auto data = slurp(path);
            auto pic = decode_bmp(data.data(), data.size());
            if (!pic)
                ++refused;
            // Every truncation of a file is as safe as the file.
            for (std::size_t cut : {data.size() / 2, data.size() - 1})
                (void)decode_bmp(data.data(), std::min(cut, data.size()));
        }
    EXPECT_GT(refused, 0);
}

} // namespace
} // namespace kestrel::gdi::testing
