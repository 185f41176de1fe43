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
