// DIBs: round trips at every depth and orientation, RLE, bit-field masks,
// colour tables, core headers, DIB sections sharing their bits, and
// malformed headers.
#include "canvas.h"

#include "platform/gdi/dib.h"

#include <win32/winbase.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace kestrel::gdi::testing {
namespace {

struct Info {
    BITMAPINFOHEADER h{};
    RGBQUAD colors[256]{};
};

Info make_info(int w, int h, int bpp, DWORD compression = BI_RGB) {
    Info i;
    i.h.biSize = sizeof(BITMAPINFOHEADER);
    i.h.biWidth = w;
    i.h.biHeight = h;
    i.h.biPlanes = 1;
    i.h.biBitCount = static_cast<WORD>(bpp);
    i.h.biCompression = compression;
    return i;
}

struct DepthCase {
    int bpp;
    bool top_down;
};

class DibRoundTrip : public ::testing::TestWithParam<DepthCase> {};

// Colours each depth can hold exactly: palette entries for <= 8 bpp,
// multiples of 8 for 5-5-5, anything for 24 and 32.
TEST_P(DibRoundTrip, SetThenGetGivesTheSameBits) {
    const auto [bpp, top_down] = GetParam();
    const int W = 11, H = 5;
    Info info = make_info(W, top_down ? -H : H, bpp);
    const int ncolors = bpp <= 8 ? (1 << bpp) : 0;
    for (int i = 0; i < ncolors; ++i)
        info.colors[i] = RGBQUAD{static_cast<BYTE>(i * 7), static_cast<BYTE>(255 - i),
                                 static_cast<BYTE>(i * 3), 0};
    if (bpp == 1)
        info.colors[0] = RGBQUAD{0, 0, 0, 0}, info.colors[1] = RGBQUAD{255, 255, 255, 0};
    const std::size_t stride = ((W * bpp + 31) / 32) * 4;
    std::vector<std::uint8_t> bits(stride * H);
    std::mt19937 rng(bpp * 2 + top_down);
    for (int y = 0; y < H; ++y)
        for (std::size_t i = 0; i < stride; ++i) {
            // Only the pixels' own bits: row padding is not preserved.
            std::size_t used = (static_cast<std::size_t>(W) * bpp + 7) / 8;
            bits[y * stride + i] = i < used ? static_cast<std::uint8_t>(rng()) : 0;
        }
    if (bpp == 16)
        for (std::size_t i = 1; i < bits.size(); i += 2)
            bits[i] &= 0x7f; // the top bit of 5-5-5 is unused
    if (bpp * W % 8)
        for (int y = 0; y < H; ++y) {
            std::size_t last = (static_cast<std::size_t>(W) * bpp) / 8;
            int keep = (W * bpp) % 8;
            bits[y * stride + last] &= static_cast<std::uint8_t>(0xff << (8 - keep));
        }

    Canvas c(W, H);
    HBITMAP hbm = c.bitmap;
    SelectObject(c.dc, c.old); // GetDIBits wants the bitmap free
    ASSERT_EQ(SetDIBits(c.dc, hbm, 0, H, bits.data(), reinterpret_cast<BITMAPINFO*>(&info),
                        DIB_RGB_COLORS),
              H);
    Info out = make_info(W, top_down ? -H : H, bpp);
    std::vector<std::uint8_t> back(stride * H, 0xcd);
    if (bpp <= 8) {
        // Read back against the same table.
        std::memcpy(out.colors, info.colors, sizeof out.colors);
    }
    HBITMAP section = nullptr;
    if (bpp <= 8) {
        // A DIB section with the table keeps indices exact.
        void* sbits = nullptr;
        section = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                   &sbits, nullptr, 0);
        ASSERT_TRUE(section && sbits);
        std::memcpy(sbits, bits.data(), bits.size());
        ASSERT_EQ(GetDIBits(c.dc, section, 0, H, back.data(), reinterpret_cast<BITMAPINFO*>(&out),
                            DIB_RGB_COLORS),
                  H);
    } else {
        ASSERT_EQ(GetDIBits(c.dc, hbm, 0, H, back.data(), reinterpret_cast<BITMAPINFO*>(&out),
                            DIB_RGB_COLORS),
                  H);
    }
    EXPECT_EQ(back, bits);
    if (section)
        DeleteObject(section);
    SelectObject(c.dc, hbm);
}

INSTANTIATE_TEST_SUITE_P(Depths, DibRoundTrip,
                         ::testing::Values(DepthCase{1, false}, DepthCase{4, false},
                                           DepthCase{8, false}, DepthCase{16, false},
                                           DepthCase{24, false}, DepthCase{32, false},
                                           DepthCase{8, true}, DepthCase{24, true},
                                           DepthCase{32, true}));

TEST(Dib, BottomUpScanZeroIsTheBottomRow) {
    Info info = make_info(1, 2, 24);
    std::uint8_t bits[8] = {0, 0, 255, 0, 255, 0, 0, 0}; // scan 0 red, scan 1 blue
    Canvas c(1, 2);
    ASSERT_EQ(SetDIBitsToDevice(c.dc, 0, 0, 1, 2, 0, 0, 0, 2, bits,
                                reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS),
              2);
    EXPECT_EQ(c.at(0, 0), 0x000000ffu); // top row: blue
    EXPECT_EQ(c.at(0, 1), 0x00ff0000u); // bottom row: red
}

// A picture sent in bands of scan lines: each call draws its own rows and
// leaves the rest of the device alone, in either orientation.
TEST(Dib, SetDIBitsToDeviceDrawsOnlyTheBandItCarries) {
    for (bool top_down : {false, true}) {
        Info info = make_info(1, top_down ? -4 : 4, 24);
        // Scan lines 0..3 are 10, 20, 30, 40 in blue; four bytes per line.
        std::uint8_t bits[16] = {10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0, 40, 0, 0, 0};
        Canvas c(1, 4);
        c.fill(0x0000ff00u);
        const auto* bmi = reinterpret_cast<BITMAPINFO*>(&info);
        ASSERT_EQ(SetDIBitsToDevice(c.dc, 0, 0, 1, 4, 0, 0, 0, 2, bits, bmi, DIB_RGB_COLORS), 2);
        auto row_of = [&](int scan) { return top_down ? scan : 3 - scan; };
        EXPECT_EQ(c.at(0, row_of(0)), 10u) << top_down;
        EXPECT_EQ(c.at(0, row_of(1)), 20u) << top_down;
        EXPECT_EQ(c.at(0, row_of(2)), 0x0000ff00u) << top_down;
        EXPECT_EQ(c.at(0, row_of(3)), 0x0000ff00u) << top_down;
        ASSERT_EQ(SetDIBitsToDevice(c.dc, 0, 0, 1, 4, 0, 0, 2, 2, bits + 8, bmi, DIB_RGB_COLORS),
                  2);
        for (int scan = 0; scan < 4; ++scan)
            EXPECT_EQ(c.at(0, row_of(scan)), 10u * (scan + 1)) << top_down << " scan " << scan;
    }
}

TEST(Dib, Rle8AndRle4Decode) {
    // RLE8: a run of 3 x index 1, an absolute run of 3 (1, 2, 1), end of
    // line, a delta of (2, 0), a run of 2 x index 2, end of bitmap.
    Info i8 = make_info(6, 2, 8, BI_RLE8);
    i8.h.biClrUsed = 3;
    i8.colors[0] = RGBQUAD{0, 0, 0, 0};
    i8.colors[1] = RGBQUAD{0, 0, 255, 0};
    i8.colors[2] = RGBQUAD{0, 255, 0, 0};
    const std::uint8_t rle8[] = {3, 1, 0, 3, 1, 2, 1, 0, 0, 0, 0, 2, 2, 0, 2, 2, 0, 1};
    i8.h.biSizeImage = sizeof rle8;
    Canvas c(6, 2);
    ASSERT_EQ(StretchDIBits(c.dc, 0, 0, 6, 2, 0, 0, 6, 2, rle8, reinterpret_cast<BITMAPINFO*>(&i8),
                            DIB_RGB_COLORS, SRCCOPY),
              2);
    const std::uint32_t red = 0x00ff0000, green = 0x0000ff00;
    // Scan 0 is the bottom row.
    const std::uint32_t bottom[6] = {red, red, red, red, green, red};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(c.at(x, 1), bottom[x]) << x;
    EXPECT_EQ(c.at(0, 0), 0u);
    EXPECT_EQ(c.at(1, 0), 0u);
    EXPECT_EQ(c.at(2, 0), green);
    EXPECT_EQ(c.at(3, 0), green);

    Info i4 = make_info(4, 1, 4, BI_RLE4);
    i4.h.biClrUsed = 3;
    i4.colors[1] = RGBQUAD{0, 0, 255, 0};
    i4.colors[2] = RGBQUAD{0, 255, 0, 0};
    const std::uint8_t rle4[] = {4, 0x12, 0, 1};
    i4.h.biSizeImage = sizeof rle4;
    Canvas d(4, 1);
    StretchDIBits(d.dc, 0, 0, 4, 1, 0, 0, 4, 1, rle4, reinterpret_cast<BITMAPINFO*>(&i4),
                  DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(d.at(0, 0), red);
    EXPECT_EQ(d.at(1, 0), green);
    EXPECT_EQ(d.at(2, 0), red);
    EXPECT_EQ(d.at(3, 0), green);
}

// Pixels the run-length codes skip (a delta, an early end of line or of the
// picture) are left as they were: black in a new picture, the device's own
// pixels under a draw. Palette entry 0 is purple, so a reader that fills
// them with index 0 shows.
TEST(Dib, RunLengthSkippedPixelsKeepWhatWasThere) {
    Info info = make_info(4, 3, 8, BI_RLE8);
    info.h.biClrUsed = 2;
    info.colors[0] = RGBQUAD{255, 0, 255, 0};
    info.colors[1] = RGBQUAD{0, 0, 255, 0};
    // Scan 0: delta (2, 0), then 2 x index 1, end of line. Scan 1: one pixel
    // of index 1, end of line early. Scan 2: end of picture before it starts.
    const std::uint8_t rle[] = {0, 2, 2, 0, 2, 1, 0, 0, 1, 1, 0, 0, 0, 1};
    info.h.biSizeImage = sizeof rle;
    const std::uint32_t red = 0x00ff0000;
    // Rows from the top: scan 2, scan 1, scan 0; 0 marks a skipped pixel.
    const std::uint32_t painted[3][4] = {{0, 0, 0, 0}, {red, 0, 0, 0}, {0, 0, red, red}};

    std::vector<std::uint8_t> packed(sizeof info.h + 2 * sizeof(RGBQUAD) + sizeof rle);
    std::memcpy(packed.data(), &info, sizeof info.h + 2 * sizeof(RGBQUAD));
    std::memcpy(packed.data() + sizeof info.h + 2 * sizeof(RGBQUAD), rle, sizeof rle);
    auto picture = decode_packed_dib(packed.data(), packed.size());
    ASSERT_TRUE(picture);
    const std::uint32_t keep = 0x00123456;
    Canvas unscaled(4, 3), stretched(4, 3);
    unscaled.fill(keep);
    stretched.fill(keep);
    const auto* bmi = reinterpret_cast<BITMAPINFO*>(&info);
    ASSERT_EQ(SetDIBitsToDevice(unscaled.dc, 0, 0, 4, 3, 0, 0, 0, 3, rle, bmi, DIB_RGB_COLORS), 3);
    ASSERT_EQ(
        StretchDIBits(stretched.dc, 0, 0, 4, 3, 0, 0, 4, 3, rle, bmi, DIB_RGB_COLORS, SRCCOPY), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const std::uint32_t want = painted[y][x];
            EXPECT_EQ(picture->pixel(x, y) & 0xffffff, want) << x << "," << y;
            EXPECT_EQ(unscaled.at(x, y), want ? want : keep) << x << "," << y;
            EXPECT_EQ(stretched.at(x, y), want ? want : keep) << x << "," << y;
        }
}

// Bit-field masks: each channel reads its own bits, alpha comes only from
// an alpha mask and is kept for every layout that has one; masks with gaps
// or sharing bits are refused.
TEST(Dib, BitFieldMasksReadEachChannelExactly) {
    struct Case {
        const char* what;
        int bpp;
        DWORD r, g, b, a;
        std::uint32_t word;
        std::uint32_t want; // 0xAARRGGBB; 1 for refused
    } cases[] = {
        {"16-bit 4-4-4-4", 16, 0x0f00, 0x00f0, 0x000f, 0xf000, 0xf8c4, 0xff88cc44},
        {"16-bit 5-5-5-1", 16, 0x7c00, 0x03e0, 0x001f, 0x8000, 0xfc00, 0xffff0000},
        {"32-bit reordered with alpha", 32, 0xff000000, 0xff00, 0xff, 0xff0000, 0x11223344,
         0x22113344},
        {"32-bit 10-10-10-2", 32, 0x3ff00000, 0xffc00, 0x3ff, 0xc0000000, 0x7ff003ff, 0x55ff00ff},
        {"32-bit without an alpha mask", 32, 0xff0000, 0xff00, 0xff, 0, 0x80ffeedd, 0x00ffeedd},
        {"16-bit without an alpha mask", 16, 0x7c00, 0x03e0, 0x001f, 0, 0xfc00, 0x00ff0000},
        {"colours overlap", 16, 0xff00, 0x0ff0, 0x000f, 0, 0, 1},
        {"colour overlaps alpha", 32, 0xff0000, 0xff00, 0xff, 0xff800000, 0, 1},
        {"gap in a mask", 16, 0xf00f, 0x00f0, 0x0f00, 0, 0, 1},
        {"gap in the alpha mask", 32, 0xff0000, 0xff00, 0xff, 0x81000000, 0, 1},
    };
    for (const Case& c : cases) {
        BITMAPV5HEADER h{};
        h.bV5Size = sizeof h;
        h.bV5Width = 1;
        h.bV5Height = 1;
        h.bV5Planes = 1;
        h.bV5BitCount = static_cast<WORD>(c.bpp);
        h.bV5Compression = BI_BITFIELDS;
        h.bV5RedMask = c.r;
        h.bV5GreenMask = c.g;
        h.bV5BlueMask = c.b;
        h.bV5AlphaMask = c.a;
        h.bV5CSType = LCS_sRGB;
        std::uint8_t packed[sizeof h + 4] = {};
        std::memcpy(packed, &h, sizeof h);
        std::memcpy(packed + sizeof h, &c.word, 4);
        auto picture = decode_packed_dib(packed, sizeof packed);
        if (c.want == 1) {
            EXPECT_FALSE(picture) << c.what;
            continue;
        }
        ASSERT_TRUE(picture) << c.what;
        EXPECT_EQ(picture->pixel(0, 0), c.want) << c.what;
    }
}

// The colour table holds biClrUsed entries whatever the depth (a full one
// for 8 bits and less when it is 0); the bits follow all of it, and the
// entries a depth cannot index are not colours of the picture.
TEST(Dib, ColourTableFollowsTheColoursUsedField) {
    struct Case {
        int bpp;
        DWORD clr_used;
        std::size_t colours, table_bytes;
    } cases[] = {
        {8, 12, 12, 48},      {4, 0, 16, 64},       {8, 300, 256, 1200},  {24, 0, 0, 0},
        {24, 256, 256, 1024}, {24, 300, 300, 1200}, {16, 256, 256, 1024},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> info(sizeof(BITMAPINFOHEADER) + 4 * 300);
        BITMAPINFOHEADER h = make_info(2, 2, c.bpp).h;
        h.biClrUsed = c.clr_used;
        std::memcpy(info.data(), &h, sizeof h);
        DibFormat f;
        std::size_t header = 0;
        ASSERT_TRUE(parse_dib_header(info.data(), info.size(), DIB_RGB_COLORS, nullptr, f, &header))
            << c.bpp << " bpp, " << c.clr_used;
        EXPECT_EQ(f.colors.size(), c.colours) << c.bpp << " bpp, " << c.clr_used;
        EXPECT_EQ(header, sizeof h + c.table_bytes) << c.bpp << " bpp, " << c.clr_used;
    }
}

TEST(Dib, CreateDIBitmapFollowsTheDcAndStretchDIBitsMirrors) {
    Info info = make_info(2, 1, 32);
    std::uint32_t bits[2] = {0x00ff0000, 0x000000ff};
    // A memory DC still holding its monochrome bitmap makes monochrome bitmaps.
    HDC mono_dc = CreateCompatibleDC(nullptr);
    HBITMAP m = CreateDIBitmap(mono_dc, &info.h, CBM_INIT, bits,
                               reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    BITMAP bm{};
    GetObject(m, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteObject(m);
    DeleteDC(mono_dc);
    Canvas c(2, 1);
    HBITMAP h = CreateDIBitmap(c.dc, &info.h, CBM_INIT, bits, reinterpret_cast<BITMAPINFO*>(&info),
                               DIB_RGB_COLORS);
    GetObject(h, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    DeleteObject(h);
    ASSERT_EQ(StretchDIBits(c.dc, 1, 0, -2, 1, 0, 0, 2, 1, bits,
                            reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY),
              1);
    EXPECT_EQ(c.at(0, 0), 0x000000ffu);
    EXPECT_EQ(c.at(1, 0), 0x00ff0000u);
}

TEST(Dib, CoreHeaderWithTripleColourTable) {
    struct {
        BITMAPCOREHEADER h;
        RGBTRIPLE colors[2];
    } core{{sizeof(BITMAPCOREHEADER), 2, 1, 1, 1}, {{0, 0, 255}, {255, 0, 0}}};
    std::uint8_t bits[4] = {0x40, 0, 0, 0}; // pixel 0 index 0, pixel 1 index 1
    Canvas c(2, 1);
    ASSERT_EQ(SetDIBitsToDevice(c.dc, 0, 0, 2, 1, 0, 0, 0, 1, bits,
                                reinterpret_cast<BITMAPINFO*>(&core), DIB_RGB_COLORS),
              1);
    EXPECT_EQ(c.at(0, 0), 0x00ff0000u);
    EXPECT_EQ(c.at(1, 0), 0x000000ffu);
}

TEST(Dib, MalformedHeadersAreRejected) {
    struct Case {
        const char* what;
        void (*spoil)(Info&);
    } cases[] = {
        {"header size", [](Info& i) { i.h.biSize = 20; }},
        {"depth", [](Info& i) { i.h.biBitCount = 7; }},
        {"width", [](Info& i) { i.h.biWidth = -4; }},
        {"huge", [](Info& i) { i.h.biWidth = 1 << 30; }},
        {"rle depth", [](Info& i) { i.h.biCompression = BI_RLE8; }},
        {"compression", [](Info& i) { i.h.biCompression = 9; }},
        {"bitfields on 24", [](Info& i) { i.h.biCompression = BI_BITFIELDS; }},
    };
    for (const auto& c : cases) {
        Info info = make_info(4, 4, 24);
        c.spoil(info);
        DibFormat f;
        EXPECT_FALSE(parse_dib_header(&info, sizeof info, DIB_RGB_COLORS, nullptr, f)) << c.what;
        void* bits = nullptr;
        EXPECT_EQ(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                   &bits, nullptr, 0),
                  nullptr)
            << c.what;
        EXPECT_EQ(bits, nullptr);
    }
    // A colour table that does not fit in the given size.
    Info info = make_info(4, 4, 8);
    DibFormat f;
    EXPECT_FALSE(
        parse_dib_header(&info, sizeof(BITMAPINFOHEADER) + 16, DIB_RGB_COLORS, nullptr, f));
}

TEST(Dib, AnyPlaneCountInAnInfoHeaderIsOnePlane) {
    for (WORD planes : {0, 2, 7}) {
        Info info = make_info(2, 1, 32);
        info.h.biPlanes = planes;
        void* bits = nullptr;
        HBITMAP h = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                     &bits, nullptr, 0);
        ASSERT_NE(h, nullptr) << planes;
        static_cast<std::uint32_t*>(bits)[1] = 0x00abcdefu;
        Canvas c(2, 1);
        EXPECT_EQ(SetDIBitsToDevice(c.dc, 0, 0, 2, 1, 0, 0, 0, 1, bits,
                                    reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS),
                  1);
        EXPECT_EQ(c.at(1, 0), 0x00abcdefu) << planes;
        DeleteObject(h);
    }
}

// A 1 bpp section shows the colours of its table, also once SetDIBColorTable
// changes a black-and-white one; into a monochrome bitmap each colour is
// white where it is the source's background colour.
TEST(DibSection, MonochromeSectionBlitsThroughItsColourTable) {
    const RGBQUAD red{0, 0, 255, 0}, blue{255, 0, 0, 0}, black{0, 0, 0, 0}, white{255, 255, 255, 0};
    struct Case {
        const char* what;
        RGBQUAD made[2];
        RGBQUAD set[2]; // put in with SetDIBColorTable when not all zero
        bool set_table;
        COLORREF bk;
        const char* mono; // the 8 pixels 11110000 after the blit
    } cases[] = {
        {"black and white", {black, white}, {}, false, RGB(255, 255, 255), "11110000"},
        {"black and white, any background", {black, white}, {}, false, RGB(255, 0, 0), "11110000"},
        {"coloured, white background", {red, blue}, {}, false, RGB(255, 255, 255), "00000000"},
        {"coloured, red background", {red, blue}, {}, false, RGB(255, 0, 0), "00001111"},
        {"coloured, blue background", {red, blue}, {}, false, RGB(0, 0, 255), "11110000"},
        {"inverted later", {black, white}, {white, black}, true, RGB(255, 255, 255), "00001111"},
        {"coloured later", {black, white}, {red, blue}, true, RGB(255, 0, 0), "00001111"},
    };
    for (const auto& c : cases) {
        Info info = make_info(8, 1, 1);
        info.colors[0] = c.made[0];
        info.colors[1] = c.made[1];
        void* bits = nullptr;
        HBITMAP dib = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info),
                                       DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(dib, nullptr) << c.what;
        static_cast<std::uint8_t*>(bits)[0] = 0xf0;
        HDC src = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(src, dib);
        if (c.set_table) {
            ASSERT_EQ(SetDIBColorTable(src, 0, 2, c.set), 2u) << c.what;
        }
        SetBkColor(src, c.bk);
        Canvas mono(8, 1, 1);
        ASSERT_TRUE(BitBlt(mono.dc, 0, 0, 8, 1, src, 0, 0, SRCCOPY));
        std::string got;
        for (int x = 0; x < 8; ++x)
            got += mono.at(x, 0) ? '1' : '0';
        EXPECT_EQ(got, c.mono) << c.what;
        if (c.set_table) {
            // Colour destinations see the new table, and the application's
            // bits still come through.
            Canvas colour(8, 1);
            BitBlt(colour.dc, 0, 0, 8, 1, src, 0, 0, SRCCOPY);
            auto want = [](const RGBQUAD& q) {
                return (std::uint32_t{q.rgbRed} << 16) | (std::uint32_t{q.rgbGreen} << 8) |
                       q.rgbBlue;
            };
            EXPECT_EQ(colour.at(0, 0), want(c.set[1])) << c.what;
            EXPECT_EQ(colour.at(7, 0), want(c.set[0])) << c.what;
            PatBlt(src, 0, 0, 2, 1, WHITENESS); // index 0 is white or as near as any
            GdiFlush();
            EXPECT_EQ(static_cast<std::uint8_t*>(bits)[0], 0x30) << c.what;
        }
        SelectObject(src, old);
        DeleteDC(src);
        DeleteObject(dib);
    }
}

// Headers in heap blocks of exactly the bytes a caller meant to pass, so a
// read of colours that are not there is caught.
template <class T>
std::unique_ptr<std::uint8_t[]> exact_block(const T& head, std::size_t size) {
    auto p = std::make_unique<std::uint8_t[]>(size);
    std::memcpy(p.get(), &head, std::min(size, sizeof head));
    return p;
}

TEST(DibSection, RefusedHeadersAndUsagesReadNoColourTable) {
    // A run-length header alone: a section never takes it, so its 256
    // colours are not looked for.
    Info rle = make_info(4, 4, 8, BI_RLE8);
    auto header_only = exact_block(rle, sizeof(BITMAPINFOHEADER));
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(header_only.get()),
                               DIB_RGB_COLORS, &bits, nullptr, 0),
              nullptr);
    EXPECT_EQ(bits, nullptr);

    // A 1 bpp header that says it has one colour has one colour; indices
    // past it read as that colour.
    Info one = make_info(8, 1, 1);
    one.h.biClrUsed = 1;
    one.colors[0] = RGBQUAD{0, 0, 255, 0};
    auto block = exact_block(one, sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD));
    HBITMAP h = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(block.get()),
                                 DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(h);
    DeleteObject(h);

    // The same one-colour DIB, packed with its bits, as a pattern brush;
    // and the usages that are no table at all.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD color;
        std::uint8_t bits[4];
    } packed{one.h, one.colors[0], {0xAA, 0, 0, 0}};
    auto packed_block = exact_block(packed, sizeof packed);
    HBRUSH b = CreateDIBPatternBrushPt(packed_block.get(), DIB_RGB_COLORS);
    ASSERT_TRUE(b);
    Canvas c(2, 1);
    RECT r{0, 0, 2, 1};
    FillRect(c.dc, &r, b);
    EXPECT_EQ(c.at(0, 0), 0x00ff0000u);
    EXPECT_EQ(c.at(1, 0), 0x00ff0000u);
    DeleteObject(b);
    for (UINT usage : {UINT{DIB_PAL_COLORS + 2}, UINT{DIB_PAL_COLORS + 3}}) {
        EXPECT_EQ(CreateDIBPatternBrushPt(packed_block.get(), usage), nullptr) << usage;
        EXPECT_EQ(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(block.get()), usage,
                                   &bits, nullptr, 0),
                  nullptr)
            << usage;
    }
}

TEST(Dib, CreateDIBitmapRefusesJpegAndPngForTheDisplay) {
    Canvas c(1, 1);
    for (DWORD compression : {DWORD{BI_JPEG}, DWORD{BI_PNG}}) {
        Info info = make_info(4, 4, 0, compression);
        info.h.biSizeImage = 16;
        const std::uint8_t bytes[16] = {};
        for (DWORD init : {DWORD{0}, DWORD{CBM_INIT}}) {
            SetLastError(0);
            EXPECT_EQ(CreateDIBitmap(c.dc, &info.h, init, bytes,
                                     reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS),
                      nullptr)
                << compression << " " << init;
            EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
        }
    }
}

TEST(DibSection, GdiDrawsIntoTheApplicationsBitsAtEveryDepth) {
    for (int bpp : {32, 24, 8}) {
        Info info = make_info(4, -2, bpp); // top-down
        for (int i = 0; i < 256; ++i)
            info.colors[i] =
                RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
        void* bits = nullptr;
        HBITMAP h = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                     &bits, nullptr, 0);
        ASSERT_TRUE(h && bits) << bpp;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, h);
        HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        RECT r{1, 1, 3, 2};
        FillRect(dc, &r, white);
        auto* b = static_cast<std::uint8_t*>(bits);
        const std::size_t stride = ((4 * bpp + 31) / 32) * 4, px = bpp / 8;
        EXPECT_EQ(b[stride + 1 * px], 255) << bpp; // row 1, pixel 1
        EXPECT_EQ(b[stride + 0 * px], 0) << bpp;
        // And GDI sees what the application writes.
        b[0] = 128;
        if (bpp >= 24)
            b[1] = b[2] = 128;
        EXPECT_EQ(GetPixel(dc, 0, 0), RGB(128, 128, 128)) << bpp;
        BITMAP bm{};
        DIBSECTION ds{};
        EXPECT_EQ(GetObject(h, sizeof bm, &bm), static_cast<int>(sizeof bm));
        EXPECT_EQ(bm.bmBitsPixel, bpp);
        EXPECT_EQ(bm.bmBits, bits);
        EXPECT_EQ(GetObject(h, sizeof ds, &ds), static_cast<int>(sizeof ds));
        EXPECT_EQ(ds.dsBmih.biHeight, -2);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(h);
    }
}

// Drawing a few pixels writes back only those: the bits around them stay
// exactly as the application left them, even where the colour table names
// one colour twice or where the format holds bits no colour is made of.
TEST(DibSection, DrawingLeavesUnpaintedBitsAlone) {
    struct Case {
        int bpp;
        DWORD compression;
        DWORD masks[3];
        BYTE fill; // byte the application fills its bits with
    };
    const Case cases[] = {
        {1, BI_RGB, {}, 0x00},
        {4, BI_RGB, {}, 0x77},                              // index 7, same colour as 0
        {8, BI_RGB, {}, 0x07},                              // index 7, same colour as 0
        {16, BI_RGB, {}, 0xff},                             // 5-5-5 with the top bit set
        {32, BI_BITFIELDS, {0xff0000, 0xff00, 0xff}, 0x9c}, // alpha byte kept
        {32, BI_BITFIELDS, {0x3ff00000, 0xffc00, 0x3ff}, 0xc3},
    };
    for (const Case& c : cases) {
        Info info = make_info(16, 4, c.bpp, c.compression);
        // Entries 0 and 7 are both black; the rest are distinct greys.
        for (int i = 0; i < 256; ++i) {
            BYTE v = i == 0 || i == 7 ? 0 : static_cast<BYTE>(i * 16 + 8);
            info.colors[i] = RGBQUAD{v, v, v, 0};
        }
        if (c.compression == BI_BITFIELDS)
            std::memcpy(info.colors, c.masks, sizeof c.masks);
        void* bits = nullptr;
        HBITMAP h = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                     &bits, nullptr, 0);
        ASSERT_TRUE(h && bits) << c.bpp;
        DIBSECTION ds{};
        ASSERT_EQ(GetObject(h, sizeof ds, &ds), static_cast<int>(sizeof ds));
        const std::size_t size = ds.dsBmih.biSizeImage;
        std::memset(bits, c.fill, size);
        const std::vector<std::uint8_t> before(static_cast<std::uint8_t*>(bits),
                                               static_cast<std::uint8_t*>(bits) + size);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, h);
        const COLORREF shown = GetPixel(dc, 5, 1);
        // Paint one pixel in a colour of the table, then read every bit back.
        const COLORREF paint = RGB(24, 24, 24); // entry 1
        SetPixelV(dc, 5, 1, paint);
        EXPECT_NE(GetPixel(dc, 5, 1), shown) << c.bpp;
        EXPECT_EQ(GetPixel(dc, 6, 1), shown) << c.bpp;
        const auto* now = static_cast<const std::uint8_t*>(bits);
        const std::size_t stride = size / 4, px = static_cast<std::size_t>(c.bpp) / 8;
        // Row 1 from the top is scan 2 of this bottom-up DIB.
        const std::size_t first = 2 * stride + (c.bpp >= 8 ? 5 * px : c.bpp == 4 ? 2 : 0);
        const std::size_t last = c.bpp >= 8 ? first + px : first + 1;
        for (std::size_t i = 0; i < size; ++i) {
            if (i >= first && i < last)
                continue;
            ASSERT_EQ(now[i], before[i]) << c.bpp << " bpp, byte " << i;
        }
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(h);
    }
}

// Small calls convert only the rows they touch; writes the application
// makes to other rows between calls are neither lost nor hidden from GDI.
TEST(DibSection, ApplicationWritesBetweenSmallCallsSurvive) {
    Info info = make_info(4, -4, 8); // top-down: row y is scan y
    for (int i = 0; i < 256; ++i)
        info.colors[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), 0, 0};
    void* bits = nullptr;
    HBITMAP h = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                 &bits, nullptr, 0);
    ASSERT_TRUE(h && bits);
    auto* b = static_cast<std::uint8_t*>(bits);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, h);
    HDC copy_dc = CreateCompatibleDC(nullptr);
    HBITMAP copy = CreateBitmap(4, 4, 1, 32, nullptr);
    HGDIOBJ copy_old = SelectObject(copy_dc, copy);

    SetPixelV(dc, 0, 0, RGB(0, 9, 9)); // row 0
    b[3 * 4 + 2] = 7;                  // the application writes row 3
    RECT row1{0, 1, 4, 2};
    HBRUSH brush = CreateSolidBrush(RGB(0, 5, 5));
    FillRect(dc, &row1, brush); // row 1
    EXPECT_EQ(b[3 * 4 + 2], 7);
    EXPECT_EQ(GetPixel(dc, 2, 3), RGB(0, 7, 7));
    b[2 * 4 + 1] = 4; // and row 2, read by a whole-picture copy
    ASSERT_TRUE(BitBlt(copy_dc, 0, 0, 4, 4, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(copy_dc, 0, 0), RGB(0, 9, 9));
    EXPECT_EQ(GetPixel(copy_dc, 3, 1), RGB(0, 5, 5));
    EXPECT_EQ(GetPixel(copy_dc, 1, 2), RGB(0, 4, 4));
    EXPECT_EQ(GetPixel(copy_dc, 2, 3), RGB(0, 7, 7));
    const std::uint8_t expected[16] = {9, 0, 0, 0, 5, 5, 5, 5, 0, 4, 0, 0, 0, 0, 7, 0};
    EXPECT_EQ(std::memcmp(b, expected, sizeof expected), 0);

    DeleteObject(brush);
    SelectObject(copy_dc, copy_old);
    DeleteDC(copy_dc);
    DeleteObject(copy);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(h);
}

// Text reaches the application's bits of a palette DIB section, with its
// opaque cell, and leaves the rows it does not cover alone.
TEST(DibSection, TextIsWrittenBackToo) {
    Info info = make_info(40, -24, 8); // top-down
    for (int i = 0; i < 256; ++i)
        info.colors[i] =
            RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    void* bits = nullptr;
    HBITMAP h = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                 &bits, nullptr, 0);
    ASSERT_TRUE(h && bits);
    auto* b = static_cast<std::uint8_t*>(bits);
    std::memset(b, 200, 40 * 24);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, h);
    SetBkColor(dc, RGB(255, 255, 255));
    ASSERT_TRUE(TextOutW(dc, 1, 0, u"W", 1));
    int ink = 0, cell = 0;
    for (int i = 0; i < 40 * 12; ++i) {
        ink += b[i] == 0;
        cell += b[i] == 255;
    }
    EXPECT_GT(ink, 0);
    EXPECT_GT(cell, 0);
    for (int i = 40 * 20; i < 40 * 24; ++i)
        ASSERT_EQ(b[i], 200) << i;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(h);
}

} // namespace
} // namespace kestrel::gdi::testing
