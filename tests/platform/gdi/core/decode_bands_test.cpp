// Reading pictures fast: the row converters against a pixel-by-pixel
// reading of the same bits, the band runner's bookkeeping across threads,
// and large pictures read a band at a time on several threads.
#include "platform/gdi/bands.h"
#include "platform/gdi/convert.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/objects.h"

#include <win32/wingdi.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <vector>

namespace kestrel::gdi::testing {
namespace {

std::uint32_t palette_color(int i) {
    return (0x00010203u * static_cast<std::uint32_t>(i) ^ 0x00a05010u) & 0xffffff;
}

// Pixel x of a scan line the slow way: bit by bit, nibble by nibble, byte by
// byte.
std::uint32_t reference_pixel(const std::uint8_t* row, int bpp, int x) {
    switch (bpp) {
    case 1:
        return palette_color((row[x / 8] >> (7 - x % 8)) & 1);
    case 4:
        return palette_color(x % 2 ? row[x / 2] & 0xf : row[x / 2] >> 4);
    case 8:
        return palette_color(row[x]);
    default:
        return (std::uint32_t(row[3 * x + 2]) << 16) | (std::uint32_t(row[3 * x + 1]) << 8) |
               row[3 * x];
    }
}

struct RowCase {
    int bpp;
    int width;
};

class RowConverters : public ::testing::TestWithParam<RowCase> {};

// Widths around every unrolled group (8 pixels of 1 bpp a byte, 16 pixels of
// 24 bpp a shuffle) show a wrong lane or a lost tail. The row sits at the very
// end of its buffer, so reading past it is caught by the sanitizer.
TEST_P(RowConverters, MatchThePixelByPixelReading) {
    const auto [bpp, w] = GetParam();
    const std::size_t bytes = (static_cast<std::size_t>(w) * bpp + 7) / 8;
    std::vector<std::uint8_t> src(bytes);
    std::mt19937 rng(static_cast<unsigned>(bpp * 1000 + w));
    for (auto& b : src)
        b = static_cast<std::uint8_t>(rng());
    std::uint32_t palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = palette_color(i);
    // One word past the row must stay as it is.
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) + 1, 0xdeadbeef);
    switch (bpp) {
    case 1:
        convert_row_1(src.data(), w, out.data(), MonoTable(palette[0], palette[1]));
        break;
    case 4:
        convert_row_4(src.data(), w, out.data(), PairTable(palette));
        break;
    case 8:
        convert_row_8(src.data(), w, out.data(), palette);
        break;
    default:
        convert_row_24(src.data(), w, out.data());
        break;
    }
    int wrong = 0;
    for (int x = 0; x < w; ++x)
        wrong += out[static_cast<std::size_t>(x)] != reference_pixel(src.data(), bpp, x);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(out.back(), 0xdeadbeefu);
}

std::vector<RowCase> row_cases() {
    std::vector<RowCase> cases;
    for (int bpp : {1, 4, 8, 24})
        for (int w : {1, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33, 127})
            cases.push_back({bpp, w});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(DepthsAndWidths, RowConverters, ::testing::ValuesIn(row_cases()),
                         [](const auto& info) {
                             return std::to_string(info.param.bpp) + "bpp_" +
                                    std::to_string(info.param.width);
                         });

TEST(Bands, EveryBandOnceWhateverTheThreads) {
    for (int threads : {1, 3, 12, 40}) {
        const int rows = 1000, band = 7;
        std::vector<std::atomic<int>> seen(rows);
        ASSERT_TRUE(
            for_each_band(rows, band, 16, threads, [&](int first, int count, std::uint8_t* s) {
                std::memset(s, 0, 16); // the scratch is there and writable
                for (int r = first; r < first + count; ++r)
                    seen[static_cast<std::size_t>(r)].fetch_add(1);
                return count == std::min(band, rows - first);
            }));
        int wrong = 0;
        for (const auto& n : seen)
            wrong += n.load() != 1;
        EXPECT_EQ(wrong, 0) << threads << " threads";
    }
}

TEST(Bands, OneFailingBandFailsTheRunAndLaterOnesMayBeSkipped) {
    std::atomic<int> calls{0};
    EXPECT_FALSE(for_each_band(100, 1, 0, 4, [&](int first, int, std::uint8_t*) {
        calls.fetch_add(1);
        return first != 10;
    }));
    EXPECT_LE(calls.load(), 100);
    // The pool is free again for the next run.
    EXPECT_TRUE(for_each_band(10, 1, 0, 4, [](int, int, std::uint8_t*) { return true; }));
}

// A picture big enough to be read on several threads, with its scan lines
// served from memory (as a file would serve them, by position).
struct Picture {
    int width, height, bpp;
    bool top_down;
    std::vector<std::uint8_t> info;
    std::vector<std::uint8_t> bits;

    Picture(int w, int h, int depth, bool down) : width(w), height(h), bpp(depth), top_down(down) {
        info.resize(sizeof(BITMAPINFOHEADER) + (bpp <= 8 ? 256 * 4 : 0));
        BITMAPINFOHEADER hdr{};
        hdr.biSize = sizeof hdr;
        hdr.biWidth = w;
        hdr.biHeight = down ? -h : h;
        hdr.biPlanes = 1;
        hdr.biBitCount = static_cast<WORD>(bpp);
        std::memcpy(info.data(), &hdr, sizeof hdr);
        for (int i = 0; bpp <= 8 && i < 256; ++i) {
            const std::uint32_t c = palette_color(i);
            std::memcpy(&info[sizeof hdr + 4 * static_cast<std::size_t>(i)], &c, 4);
        }
        bits.resize(stride() * static_cast<std::size_t>(h));
        std::mt19937 rng(static_cast<unsigned>(w + h + bpp));
        for (auto& b : bits)
            b = static_cast<std::uint8_t>(rng());
    }
    std::size_t stride() const { return ((static_cast<std::size_t>(width) * bpp + 31) / 32) * 4; }
    const BITMAPINFO* bmi() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
    // Surface row y as the picture shows it.
    std::uint32_t expected(int x, int y) const {
        const int scan = top_down ? y : height - 1 - y;
        const std::uint8_t* row = &bits[stride() * static_cast<std::size_t>(scan)];
        if (bpp == 32) {
            std::uint32_t v;
            std::memcpy(&v, row + 4 * x, 4);
            return v;
        }
        return reference_pixel(row, bpp, x);
    }
};

struct PictureCase {
    const char* name;
    int width, height, bpp;
    bool top_down;
};

class LargePictures : public ::testing::TestWithParam<PictureCase> {};

TEST_P(LargePictures, EveryRowInPlaceFromSeveralThreads) {
    const auto& c = GetParam();
    const Picture p(c.width, c.height, c.bpp, c.top_down);
    ASSERT_GT(band_threads(static_cast<std::size_t>(c.width) * c.height * 4), 1);
    std::atomic<int> asked{0};
    HBITMAP bm =
        create_bitmap_from_scans(nullptr, p.bmi(), [&](int first, int count, std::uint8_t* dst) {
            asked.fetch_add(count);
            std::memcpy(dst, &p.bits[p.stride() * static_cast<std::size_t>(first)],
                        p.stride() * static_cast<std::size_t>(count));
            return true;
        });
    ASSERT_TRUE(bm);
    EXPECT_EQ(asked.load(), c.height); // each scan line read once
    const Surface& s = *bitmap_from_handle(bm)->surface;
    ASSERT_EQ(s.bpp(), 32);
    int wrong = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            wrong += s.pixel(x, y) != p.expected(x, y);
    EXPECT_EQ(wrong, 0);
    DeleteObject(bm);
}

const PictureCase kPictures[] = {
    {"BottomUp24", 1283, 517, 24, false}, {"TopDown24", 1283, 517, 24, true},
    {"BottomUp32", 1021, 600, 32, false}, {"Paletted8", 1500, 700, 8, false},
    {"Paletted4", 1501, 700, 4, true},    {"Mono1", 1999, 600, 1, false},
};

INSTANTIATE_TEST_SUITE_P(Pictures, LargePictures, ::testing::ValuesIn(kPictures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LargePictures, ASourceFailingOnAnyThreadFailsTheBitmap) {
    const Picture p(1600, 800, 24, false);
    HBITMAP bm =
        create_bitmap_from_scans(nullptr, p.bmi(), [&](int first, int count, std::uint8_t*) {
            return !(first <= 400 && 400 < first + count);
        });
    EXPECT_FALSE(bm);
}

} // namespace
} // namespace kestrel::gdi::testing
