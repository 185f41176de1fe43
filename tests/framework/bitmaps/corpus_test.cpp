// The BMP conformance corpus through the framework's readers: good files
// give their reference pictures both as device bitmaps and as DIB blocks
// drawn back; questionable and bad files are decoded or refused without a
// crash, a hang or a read past the data (the sanitizers watch).
#include "framework/bitmaps/canvas.h"
#include "platform/gdi/png.h"
#include "source/winapi/bitmaps.h"
#include "source/winapi/dib.h"
#include "source/winapi/palette.h"
#include "source/winapi/resources.h"

#include "source/state.h"
#include "support/bmpsuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

using kestrel::testing::bmpsuite::corpus;
using kestrel::testing::bmpsuite::files;
using kestrel::testing::bmpsuite::reference_map;
using kestrel::testing::bmpsuite::slurp;

// Pixels of the canvas that differ from the reference picture.
int wrong_pixels(const Canvas& c, const gdi::Surface& ref) {
    int wrong = 0;
    for (int y = 0; y < ref.height(); ++y)
        for (int x = 0; x < ref.width(); ++x) {
            const std::uint32_t p = ref.pixel(x, y);
            const COLORREF want = RGB((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
            if (c.at(x, y) != want)
                ++wrong;
        }
    return wrong;
}

class Corpus : public ::testing::Test {
protected:
    void SetUp() override { reset_framework(); }
    void TearDown() override { reset_framework(); }
};

TEST_F(Corpus, GoodFilesMatchTheirReferenceThroughEveryReader) {
    auto good = files("g");
    if (good.empty())
        GTEST_SKIP() << "no corpus at " << corpus();
    auto refs = reference_map();
    for (const auto& path : good) {
        const std::string key = "g/" + path.filename().string();
        auto it = refs.find(key);
        if (it == refs.end() || it->second == "-")
            continue;
        auto ref = gdi::decode_png(slurp(corpus() / "reference" / it->second));
        ASSERT_TRUE(ref) << it->second;
        const int w = ref->width(), h = ref->height();

        HBITMAP bm = read_bitmap(nullptr, path.string());
        ASSERT_TRUE(bm) << key;
        EXPECT_EQ(bmp_width(bm), w) << key;
        EXPECT_EQ(bmp_height(bm), h) << key;
        Canvas by_bitmap(w, h);
        HDC mem = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(mem, bm);
        BitBlt(by_bitmap.dc(), 0, 0, w, h, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
        EXPECT_EQ(wrong_pixels(by_bitmap, *ref), 0) << key << " as a bitmap";
        EXPECT_TRUE(delete_object(bm));

        // The DIB block keeps its rows right after the colour table even
        // when the file had a gap before them.
        HGLOBAL dib = dib_read(path.string());
        ASSERT_TRUE(dib) << key;
        Canvas by_dib(w, h);
        EXPECT_EQ(dib_draw(by_dib.dc(), dib, nullptr, 0, 0, 0, 0, 0), std::optional<bool>(true));
        EXPECT_EQ(wrong_pixels(by_dib, *ref), 0) << key << " as a DIB";
        EXPECT_TRUE(global_free(dib));

        auto pal = pal_bmp_read(nullptr, path.string());
        EXPECT_TRUE(pal.bitmap) << key;
        pal_bmp_free(pal.bitmap, pal.palette);
    }
}

TEST_F(Corpus, QuestionableAndBadFilesNeverHurtTheReaders) {
    for (const char* dir : {"q", "b"}) {
        for (const auto& path : files(dir)) {
            const std::string name = path.string();
            HBITMAP bm = read_bitmap(nullptr, name);
            if (bm) {
                EXPECT_GT(bmp_width(bm), 0) << name;
                delete_object(bm);
            }
            if (HGLOBAL dib = dib_read(name)) {
                Canvas c(64, 64);
                dib_draw(c.dc(), dib, nullptr, 0, 0, 0, 0, 0);
                global_free(dib);
            }
            auto pal = pal_bmp_read(nullptr, name);
            pal_bmp_free(pal.bitmap, pal.palette);
            auto bytes = slurp(path);
            HBITMAP mem = create_mem_bitmap(
                nullptr,
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            delete_object(mem);
        }
    }
}

} // namespace
} // namespace kestrel::testing
