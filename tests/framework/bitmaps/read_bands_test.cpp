// READBITMAP on files large enough to arrive in several bands: every row
// lands where it belongs whatever the order and the gap before the rows, a
// file cut short anywhere is refused, and the DC still decides the depth.
#include "source/winapi/bitmaps.h"
#include "source/winapi/resources.h"

#include <win32/windows.h>
#include <win32/wingdi.h>
#include <win32/winuser.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

struct FileSpec {
    const char* name;
    int width, height, bpp;
    bool top_down;
    std::size_t gap = 0; // bytes between the colour table and the rows
    bool offset_past_end = false;
    std::size_t cut = 0; // bytes taken off the end
    bool decodes = true;
};

void PrintTo(const FileSpec& s, std::ostream* os) {
    *os << s.name;
}

// The colour of pixel (x, y), different on every row and column that
// matters, so a row from the wrong band or offset shows.
std::uint32_t expected(const FileSpec& s, int x, int y) {
    if (s.bpp == 8) {
        const std::uint32_t i = (x + 3 * y) & 0xff;
        return (i << 16) | ((255 - i) << 8) | (i / 2);
    }
    return ((std::uint32_t(x * 7 + y * 3) & 0xff) << 16) | ((std::uint32_t(y) & 0xff) << 8) |
           (std::uint32_t(x) & 0xff);
}

std::vector<std::uint8_t> make_file(const FileSpec& s) {
    const std::size_t stride = ((static_cast<std::size_t>(s.width) * s.bpp + 31) / 32) * 4;
    const std::size_t table = s.bpp == 8 ? 256 * 4 : 0;
    const std::size_t rows_at = 14 + 40 + table + s.gap;
    std::vector<std::uint8_t> f(rows_at + stride * s.height, 0);
    auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(&f[at], &v, 2); };
    auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&f[at], &v, 4); };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, static_cast<std::uint32_t>(f.size()));
    put32(10, static_cast<std::uint32_t>(s.offset_past_end ? f.size() + 100 : rows_at));
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(s.width));
    put32(22, static_cast<std::uint32_t>(s.top_down ? -s.height : s.height));
    put16(26, 1);
    put16(28, static_cast<std::uint16_t>(s.bpp));
    for (std::size_t i = 0; i < table / 4; ++i) {
        f[54 + 4 * i] = static_cast<std::uint8_t>(i / 2);
        f[55 + 4 * i] = static_cast<std::uint8_t>(255 - i);
        f[56 + 4 * i] = static_cast<std::uint8_t>(i);
    }
    for (int y = 0; y < s.height; ++y) {
        const int scan = s.top_down ? y : s.height - 1 - y;
        std::uint8_t* row = &f[rows_at + stride * scan];
        for (int x = 0; x < s.width; ++x) {
            if (s.bpp == 8) {
                row[x] = static_cast<std::uint8_t>((x + 3 * y) & 0xff);
                continue;
            }
            const std::uint32_t c = expected(s, x, y);
            std::uint8_t* p = row + (s.bpp / 8) * x;
            p[0] = static_cast<std::uint8_t>(c);
            p[1] = static_cast<std::uint8_t>(c >> 8);
            p[2] = static_cast<std::uint8_t>(c >> 16);
            if (s.bpp == 32)
                p[3] = static_cast<std::uint8_t>(x + y);
        }
    }
    f.resize(f.size() - s.cut);
    return f;
}

class BandFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "kestrel-bands-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const std::vector<std::uint8_t>& bytes) const {
        std::string path = (dir_ / "picture.bmp").string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    fs::path dir_;
};

class ReadBands : public BandFiles, public ::testing::WithParamInterface<FileSpec> {};

// 701 pixels of 24 bits make rows of 2104 bytes: 300 of them are over
// 600 KiB, several bands, with band edges inside the picture; 32-bit rows
// go straight into place and are turned over band by band.
const FileSpec kFiles[] = {
    {"BottomUp24", 701, 300, 24, false},
    {"TopDown24", 701, 300, 24, true},
    {"BottomUp32", 701, 300, 32, false},
    {"TopDown32", 701, 300, 32, true, 3},
    {"Gap8", 1501, 400, 8, false, 37},
    {"OffsetPastEnd", 701, 300, 24, false, 0, true},
    {"CutShort", 701, 300, 24, false, 0, false, 10, false},
    {"OnlyOneRowLeft", 701, 300, 24, true, 0, false, 2104 * 299, false},
};

TEST_P(ReadBands, EveryRowInPlaceOrRefused) {
    const FileSpec& s = GetParam();
    HBITMAP bm = read_bitmap(nullptr, write(make_file(s)));
    if (!s.decodes) {
        EXPECT_FALSE(bm);
        return;
    }
    ASSERT_TRUE(bm);
    ASSERT_EQ(bmp_width(bm), s.width);
    ASSERT_EQ(bmp_height(bm), s.height);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = s.width;
    bmi.bmiHeader.biHeight = -s.height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    std::vector<std::uint32_t> px(static_cast<std::size_t>(s.width) * s.height);
    HDC screen = GetDC(nullptr);
    ASSERT_EQ(GetDIBits(screen, bm, 0, s.height, px.data(), &bmi, DIB_RGB_COLORS), s.height);
    ReleaseDC(nullptr, screen);
    int wrong = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            wrong +=
                (px[static_cast<std::size_t>(y) * s.width + x] & 0xffffff) != expected(s, x, y);
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(delete_object(bm));
}

INSTANTIATE_TEST_SUITE_P(Files, ReadBands, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BandFiles, MonochromeDcMakesAMonochromeBitmap) {
    const FileSpec s{"", 701, 300, 24, false};
    HDC mem = CreateCompatibleDC(nullptr); // holds the 1 x 1 monochrome bitmap
    HBITMAP bm = read_bitmap(mem, write(make_file(s)));
    ASSERT_TRUE(bm);
    BITMAP info{};
    ASSERT_TRUE(GetObjectA(bm, sizeof info, &info));
    EXPECT_EQ(info.bmBitsPixel, 1);
    EXPECT_EQ(info.bmWidth, s.width);
    EXPECT_TRUE(delete_object(bm));
    DeleteDC(mem);
}

} // namespace
} // namespace kestrel::testing
