// DIB blocks and BMP files: refusing what lies, writing files whole with
// their colour profiles, huge run-length pictures, the alpha test and the
// palettes of colour tables of every header kind.
#include "framework/bitmaps/canvas.h"
#include "source/state.h"
#include "source/winapi/bitmap_state.h"
#include "source/winapi/bitmaps.h"
#include "source/winapi/dib.h"
#include "source/winapi/palette.h"
#include "source/winapi/resources.h"

#include "support/bmpsuite.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <optional>

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, which the comparisons then report.
std::vector<BYTE> read_back(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(f), {});
}

// Copies the bytes because header fields such as the size at offset 2 are unaligned. The caller
// must make sure that four bytes exist at `at`.
DWORD dword_at(const std::vector<BYTE>& b, std::size_t at) {
    DWORD v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

// Spreads n greys evenly from 0 to 255, rounding down: entry 5 is 85 of 16 entries (5 * 255 / 15),
// 115 of 12 and 5 of 256. These are the values the palette test expects. The inner test avoids
// dividing by zero for a single entry.
std::vector<RGBQUAD> grey_table(int n) {
    std::vector<RGBQUAD> t(n);
    for (int i = 0; i < n; ++i) {
        const BYTE v = static_cast<BYTE>(i * 255 / (n > 1 ? n - 1 : 1));
        t[i] = RGBQUAD{v, v, v, 0};
    }
    return t;
}

// A 4 x 2 image at `bpp` with a full colour table for the shallow depths.
std::vector<BYTE> small_bmp(int bpp) {
    // Rows are padded to four bytes: 4 pixels take 12 bytes at 24 bits, and 4 bytes at 1, 4 and 8
    // bits, where padding fills up the shallower two.
    const std::size_t stride = ((4 * bpp + 31) / 32) * 4;
    std::vector<BYTE> rows(stride * 2);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<BYTE>(i * 37 + 1);
    return bmp_file(4, 2, bpp, bpp <= 8 ? grey_table(1 << bpp) : std::vector<RGBQUAD>{}, rows);
}

// Resets the framework on both sides of each test, since several tests count the entries in its
// shared state and need to start from none.
class Dib : public ::testing::Test {
protected:
    void SetUp() override { reset_framework(); }
    void TearDown() override { reset_framework(); }
};

// A depth and the pixel offset its file must have, which is 54 plus four bytes for each table
// entry.
struct RoundTrip {
    int bpp;
    DWORD offset;
};

TEST_F(Dib, WriteThenReadKeepsEveryDepthAndPutsThePixelsAfterTheTable) {
    // The tables hold 2, 16 and 256 entries: 54 + 8 = 62, 54 + 64 = 118 and 54 + 1024 = 1078. The
    // deeper formats have no table and start at 54.
    const RoundTrip cases[] = {{1, 62}, {4, 118}, {8, 1078}, {16, 54}, {24, 54}, {32, 54}};
    for (const auto& c : cases) {
        const auto original = small_bmp(c.bpp);
        const auto in = temp_path("in.bmp"), out = temp_path("out.bmp");
        write_bytes(in, original);
        HGLOBAL dib = dib_read(in.string());
        ASSERT_TRUE(dib) << c.bpp;
        ASSERT_TRUE(dib_write(out.string(), dib)) << c.bpp;
        const auto written = read_back(out);
        // Offset 10 holds where the pixels start, offset 2 the size of the whole file.
        EXPECT_EQ(dword_at(written, 10), c.offset) << c.bpp;
        EXPECT_EQ(dword_at(written, 2), written.size()) << c.bpp;
        // The header's image size is kept; everything else is the input.
        EXPECT_EQ(written, original) << c.bpp;
        global_free(dib);
    }
}

TEST_F(Dib, WriteRefusesNoBlockAndLeavesNoFileWhenItCannotWrite) {
    const auto target = temp_path("never.bmp");
    // Removed beforehand so that the check for its absence below tells about these writes alone.
    fs::remove(target);
    EXPECT_FALSE(dib_write(target.string(), nullptr));
    // Ten zero bytes are too few for any bitmap header, so the block has to be refused before a
    // file is made.
    HGLOBAL junk = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 10);
    EXPECT_FALSE(dib_write(target.string(), junk));
    GlobalFree(junk);
    EXPECT_FALSE(fs::exists(target));

    const auto src = temp_path("src.bmp");
    write_bytes(src, small_bmp(24));
    HGLOBAL dib = dib_read(src.string());
    ASSERT_TRUE(dib);
    // A valid block this time, so the failure comes from the path: a directory that does not
    // exist, then an empty name.
    EXPECT_FALSE(dib_write((temp_path("no-such-dir") / "x.bmp").string(), dib));
    EXPECT_FALSE(dib_write("", dib));
    global_free(dib);
}

TEST_F(Dib, OutsideFilesThatLieAreRefusedByEveryReader) {
    // The valid file is 14 + 40 + 1024 + 8 = 1086 bytes long, and most cases below spoil it in one
    // place.
    auto good = small_bmp(8);
    // Overwrites four bytes at an offset: 0 is the BM mark, 14 the header size and 18 the width.
    auto with = [&](std::size_t at, DWORD v) {
        auto b = good;
        std::memcpy(&b[at], &v, 4);
        return b;
    };
    // Keeps the first n bytes. At 554 only 500 of the table's 1024 bytes are left; at three less
    // than the full size the last pixel row is short.
    auto cut = [&](std::size_t n) { return std::vector<BYTE>(good.begin(), good.begin() + n); };
    // RLE8: a run, then an absolute run of 50 pixels with 2 bytes behind it.
    std::vector<BYTE> hostile_rle = {2, 1, 0, 50, 1, 2};
    // A delta whose offsets are cut off.
    std::vector<BYTE> cut_delta = {2, 1, 0, 2, 5};
    // Each case breaks a different check, and `what` names it when an expectation fails.
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"not a BMP", std::vector<BYTE>(100, 'x')},
        {"no BM mark", with(0, 0x4141)},
        {"shorter than its header", cut(30)},
        {"header size past the file", with(14, 4000)},
        {"colour table past the end", cut(14 + 40 + 500)},
        {"pixels past the end", cut(good.size() - 3)},
        {"width of zero", with(18, 0)},
        {"huge width", with(18, 0x7fffffff)},
        {"RLE run past the data", bmp_file(8, 8, 8, grey_table(256), hostile_rle, BI_RLE8)},
        {"RLE delta cut short", bmp_file(8, 8, 8, grey_table(256), cut_delta, BI_RLE8)},
        {"empty file", {}},
    };
    // The same bytes go through all four readers, three by file and one from memory, so a check
    // that only some of them make shows up here.
    for (const auto& c : cases) {
        const auto p = temp_path("lie.bmp");
        write_bytes(p, c.bytes);
        EXPECT_EQ(read_bitmap(nullptr, p.string()), nullptr) << c.what;
        EXPECT_EQ(dib_read(p.string()), nullptr) << c.what;
        EXPECT_EQ(pal_bmp_read(nullptr, p.string()).bitmap, nullptr) << c.what;
        EXPECT_EQ(create_mem_bitmap(nullptr,
                                    std::string_view(reinterpret_cast<const char*>(c.bytes.data()),
                                                     c.bytes.size())),
                  nullptr)
            << c.what;
    }
    // A missing file gives the same null as a refused one.
    EXPECT_EQ(read_bitmap(nullptr, temp_path("missing.bmp").string()), nullptr);
}

// A picture that cannot be read stays a quiet NIL, unless KESTREL_DEBUG
// asks to be told: then stderr names the file.
TEST_F(Dib, AFileThatCannotBeReadIsNamedOnlyWhenDebugging) {
    const std::string missing = temp_path("nowhere.bmp").string();
    // The quiet run comes first with the variable removed, so a value inherited from the
    // environment cannot affect it.
    for (bool debugging : {false, true}) {
        if (debugging)
            setenv("KESTREL_DEBUG", "1", 1);
        else
            unsetenv("KESTREL_DEBUG");
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(read_bitmap(nullptr, missing), nullptr);
        const std::string said = ::testing::internal::GetCapturedStderr();
        if (debugging)
            EXPECT_NE(said.find("cannot read the bitmap file \"" + missing + "\""),
                      std::string::npos)
                << said;
        else
            EXPECT_EQ(said, "");
    }
    // The environment belongs to the whole process, so the variable must not stay set for later
    // tests.
    unsetenv("KESTREL_DEBUG");
}

TEST_F(Dib, ContentNotTheNameChoosesTheDecoder) {
    // The name says PNG while the bytes are a BMP, so a reader that went by the extension would
    // fail.
    const auto p = temp_path("picture.png");
    write_bytes(p, small_bmp(24));
    HBITMAP bm = read_bitmap(nullptr, p.string());
    EXPECT_TRUE(bm);
    delete_object(bm);
}

TEST_F(Dib, HasAlphaOnlyWhereThirtyTwoBitPixelsCarryIt) {
    // Builds a 4 x 4 section with every byte set to `fill`, which at 32 bits includes the alpha
    // bytes.
    auto section = [](int bpp, BYTE fill) {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = bmi.bmiHeader.biHeight = 4;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = static_cast<WORD>(bpp);
        void* bits = nullptr;
        HBITMAP bm = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        // Padded stride times four rows: 64 bytes at 32 bits, 48 at 24.
        std::memset(bits, fill, ((4 * bpp + 31) / 32) * 4 * 4);
        return bm;
    };
    // The 24-bit case is filled with 0xff so that colour bytes mistaken for alpha would be
    // noticed; the zero case shows that 32 bits alone are not enough.
    struct Case {
        const char* what;
        int bpp;
        BYTE fill;
        bool alpha;
    } cases[] = {
        {"32 bits with alpha", 32, 0x80, true},
        {"32 bits, alpha all zero", 32, 0x00, false},
        {"24 bits, bright colour", 24, 0xff, false},
    };
    for (const auto& c : cases) {
        HBITMAP bm = section(c.bpp, c.fill);
        EXPECT_EQ(has_alpha(bm, nullptr), c.alpha) << c.what;
        DeleteObject(bm);
    }
    // A 24-bit file read as a device bitmap has no alpha either.
    const auto p = temp_path("rgb24.bmp");
    write_bytes(p, small_bmp(24));
    HBITMAP bm = read_bitmap(nullptr, p.string());
    EXPECT_FALSE(has_alpha(bm, nullptr));
    delete_object(bm);
    // No bitmap counts as no alpha.
    EXPECT_FALSE(has_alpha(nullptr, nullptr));
}

TEST_F(Dib, FromBitmapGivesAPackedDibOfTheBitmapsPixels) {
    // Red follows the column and green the row, so a swapped axis or a flipped picture changes the
    // checked pixels: (2, 1) is 160, 100, 7.
    HBITMAP bm = make_bitmap(3, 2, [](int x, int y) { return RGB(x * 80, y * 100, 7); });
    HGLOBAL dib = dib_from_bitmap(bm, nullptr);
    ASSERT_TRUE(dib);
    Canvas c(3, 2);
    EXPECT_EQ(dib_draw(c.dc(), dib, nullptr, 0, 0, 0, 0, 0), std::optional<bool>(true));
    EXPECT_EQ(c.at(2, 1), RGB(160, 100, 7));
    EXPECT_EQ(c.at(0, 0), RGB(0, 0, 7));
    // Stretched, at a negative position: signed, not wrapped to the right.
    Canvas s(8, 8, RGB(1, 2, 3));
    // The vertical position comes before the horizontal one, so this places the picture at x = -3,
    // y = 0, doubled to 6 x 4. Canvas column 0 shows stretched column 3, which is source column 1
    // with red 80.
    dib_draw(s.dc(), dib, nullptr, 0, -3, 6, 4, 0);
    EXPECT_EQ(s.at(0, 0), RGB(80, 0, 7));
    // The picture covers only columns up to 2 and rows up to 3, so the far corner keeps the fill
    // colour.
    EXPECT_EQ(s.at(7, 7), RGB(1, 2, 3));
    // Without a DC the result is empty, which is distinct from a draw that returned false.
    EXPECT_FALSE(dib_draw(nullptr, dib, nullptr, 0, 0, 0, 0, 0).has_value());
    GlobalFree(dib);
    DeleteObject(bm);
}

// A core (12-byte) header with 3-byte table entries.
std::vector<BYTE> core_bmp_8bit() {
    // File header, core header, 256 entries of three bytes and one row of four pixels: 798 bytes
    // in all.
    std::vector<BYTE> f(14 + 12 + 256 * 3 + 4 * 1, 0);
    const DWORD off = 14 + 12 + 256 * 3, size = static_cast<DWORD>(f.size()), hs = 12;
    f[0] = 'B';
    f[1] = 'M';
    std::memcpy(&f[2], &size, 4);
    std::memcpy(&f[10], &off, 4);
    std::memcpy(&f[14], &hs, 4);
    // The core header stores width and height as 16-bit fields, at 18 and 20, so bit depth sits at
    // 24 and not at 28 as in the longer header.
    const WORD w = 4, h = 1, planes = 1, bpp = 8;
    std::memcpy(&f[18], &w, 2);
    std::memcpy(&f[20], &h, 2);
    std::memcpy(&f[22], &planes, 2);
    std::memcpy(&f[24], &bpp, 2);
    // Blue rises, green falls and red is constant, so entry 5 is red 9, green 250, blue 5. A
    // reader that stepped by four bytes or swapped channels would get something else.
    for (int i = 0; i < 256; ++i) {
        f[26 + 3 * i] = static_cast<BYTE>(i);           // blue
        f[26 + 3 * i + 1] = static_cast<BYTE>(255 - i); // green
        f[26 + 3 * i + 2] = 9;                          // red
    }
    return f;
}

// With no buffer, GetPaletteEntries returns how many entries the palette has. No palette counts as
// zero.
UINT entries_of(HPALETTE pal) {
    return pal ? GetPaletteEntries(pal, 0, 0, nullptr) : 0;
}

TEST_F(Dib, PalettesComeFromTheTableOfEveryHeaderKind) {
    // The two counts differ where the readers follow different rules: a table of 16 or 12 colours
    // gives a palette from the DIB block but none from the palette bitmap reader.
    struct Case {
        const char* what;
        std::vector<BYTE> file;
        UINT read_entries; // the palette bitmap reader: only above 16 colours
        UINT dib_entries;  // DIBPALETTE: any table
        // Compared only when the block yields a palette, so the plain 24-bit case leaves it empty.
        PALETTEENTRY entry5;
    } cases[] = {
        {"8 bits", small_bmp(8), 256, 256, {5, 5, 5, 0}},
        {"4 bits", small_bmp(4), 0, 16, {85, 85, 85, 0}},
        {"24 bits", small_bmp(24), 0, 0, {}},
        {"8 bits, core header", core_bmp_8bit(), 256, 256, {9, 250, 5, 0}},
        // The table is as long as the colours-used field says, whatever the
        // depth.
        {"8 bits, 12 colours",
         bmp_file(4, 2, 8, grey_table(12), std::vector<BYTE>(8, 3)),
         0,
         12,
         {115, 115, 115, 0}},
        {"24 bits with a table",
         bmp_file(4, 2, 24, grey_table(256), std::vector<BYTE>(24, 9)),
         256,
         256,
         {5, 5, 5, 0}},
    };
    for (const auto& c : cases) {
        const auto p = temp_path("pal.bmp");
        write_bytes(p, c.file);
        auto pb = pal_bmp_read(nullptr, p.string());
        EXPECT_TRUE(pb.bitmap) << c.what;
        EXPECT_EQ(entries_of(pb.palette), c.read_entries) << c.what;
        HGLOBAL dib = dib_read(p.string());
        HPALETTE pal = dib_palette(dib);
        EXPECT_EQ(entries_of(pal), c.dib_entries) << c.what;
        if (pal) {
            // Large enough for the longest table here, and each table that gives a palette has at
            // least 12 entries, so entry 5 is filled in.
            PALETTEENTRY e[256];
            GetPaletteEntries(pal, 0, c.dib_entries, e);
            EXPECT_EQ(e[5].peRed, c.entry5.peRed) << c.what;
            EXPECT_EQ(e[5].peGreen, c.entry5.peGreen) << c.what;
            EXPECT_EQ(e[5].peBlue, c.entry5.peBlue) << c.what;
        }
        pal_bmp_free(pb.bitmap, pb.palette);
        delete_object(pal);
        global_free(dib);
    }
    // Every bitmap and palette above was given back through its own release call, so nothing may
    // remain registered.
    EXPECT_TRUE(resource_state().entries.empty());
}

// A colour profile that a version 5 header embeds or links survives a read
// and a write: the written header points at the profile's bytes inside the
// file. A profile whose bytes are missing is named no more.
TEST_F(Dib, ReadThenWriteKeepsTheColourProfileTheHeaderRefersTo) {
    // Cuts the profile out of a file image. Its offset counts from the start of the info header,
    // hence the 14 added for the file header.
    auto profile_of = [](const std::vector<BYTE>& f) {
        const DWORD at = dword_at(f, 14 + offsetof(BITMAPV5HEADER, bV5ProfileData));
        const DWORD size = dword_at(f, 14 + offsetof(BITMAPV5HEADER, bV5ProfileSize));
        // Added as size_t so that large DWORD values cannot wrap round and pass. The test below
        // repeats the condition because EXPECT does not stop, and the copy must not run past the
        // end.
        EXPECT_LE(std::size_t{14} + at + size, f.size());
        if (std::size_t{14} + at + size > f.size())
            return std::vector<BYTE>{};
        return std::vector<BYTE>(f.begin() + 14 + at, f.begin() + 14 + at + size);
    };
    const auto dir = bmpsuite::corpus() / "q";
    if (!fs::exists(dir / "rgb24prof.bmp"))
        GTEST_SKIP() << "no corpus at " << bmpsuite::corpus();
    for (const char* name : {"rgb24prof.bmp", "rgb24prof2.bmp", "rgb24lprof.bmp"}) {
        const auto original = bmpsuite::slurp(dir / name);
        const auto out = temp_path(std::string("copy-") + name);
        HGLOBAL dib = dib_read((dir / name).string());
        ASSERT_TRUE(dib) << name;
        ASSERT_TRUE(dib_write(out.string(), dib)) << name;
        global_free(dib);
        const auto written = read_back(out);
        // The colour space type says whether the profile is embedded or linked, so it has to
        // survive along with the bytes.
        EXPECT_EQ(dword_at(written, 14 + offsetof(BITMAPV5HEADER, bV5CSType)),
                  dword_at(original, 14 + offsetof(BITMAPV5HEADER, bV5CSType)))
            << name;
        // Contents are compared, not offsets, so the writer is free to place the profile elsewhere
        // in the file.
        EXPECT_EQ(profile_of(written), profile_of(original)) << name;
        EXPECT_EQ(dword_at(written, 2), written.size()) << name;
    }
    // Cut inside the profile: the copy says sRGB and names no profile.
    auto cut = bmpsuite::slurp(dir / "rgb24prof.bmp");
    // Takes the last 100 bytes away while the header still gives the full profile size, so the
    // profile now runs past the end.
    cut.resize(cut.size() - 100);
    const auto in = temp_path("cut-profile.bmp"), out = temp_path("cut-copy.bmp");
    write_bytes(in, cut);
    HGLOBAL dib = dib_read(in.string());
    ASSERT_TRUE(dib);
    ASSERT_TRUE(dib_write(out.string(), dib));
    global_free(dib);
    const auto written = read_back(out);
    EXPECT_EQ(dword_at(written, 14 + offsetof(BITMAPV5HEADER, bV5CSType)),
              static_cast<DWORD>(LCS_sRGB));
    EXPECT_EQ(dword_at(written, 14 + offsetof(BITMAPV5HEADER, bV5ProfileSize)), 0u);
}

// A run-length picture of the largest size, a few dozen bytes long, is
// checked by walking its codes and drawn onto a small DC through the rows
// the DC shows: its bottom rows here, unscaled and through a stretch of
// the same size. What the codes skip keeps the DC's pixels.
TEST_F(Dib, HugeRunLengthPictureDrawsOntoASmallDc) {
    // 32768 on each side. Unpacked at 4 bits a pixel it would fill 512 MiB, so the few bytes of
    // codes have to be drawn without expanding the whole picture.
    constexpr int kSide = 1 << 15;
    // Scan 0: 16 pixels of index 1; scan 1: 8 of index 2; end of picture.
    const std::vector<BYTE> codes = {16, 0x11, 0, 0, 8, 0x22, 0, 0, 0, 1};
    // RGBQUAD lists blue first, so index 1 is red and index 2 is green.
    std::vector<RGBQUAD> table = {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}};
    const auto p = temp_path("huge-rle4.bmp");
    write_bytes(p, bmp_file(kSide, kSide, 4, table, codes, BI_RLE4));
    // 14 + 40 + 12 + 10 = 76 bytes, which confirms that the file stays tiny.
    ASSERT_LT(fs::file_size(p), 120u);
    HGLOBAL dib = dib_read(p.string());
    ASSERT_TRUE(dib);
    // Size 0 draws unscaled; the full side goes through the stretch at a ratio of one. Both have
    // to give the same pixels.
    for (const int size : {0, kSide}) {
        Canvas c(16, 16, RGB(1, 2, 3));
        // The vertical position is 16 - 32768 = -32752, which brings the last 16 rows onto the
        // canvas. Scan 0 is the bottom row and lands on y = 15, scan 1 on y = 14.
        ASSERT_EQ(dib_draw(c.dc(), dib, nullptr, 16 - kSide, 0, size, size, 0),
                  std::optional<bool>(true));
        EXPECT_EQ(c.at(0, 15), RGB(255, 0, 0)) << size;
        EXPECT_EQ(c.at(15, 15), RGB(255, 0, 0)) << size;
        EXPECT_EQ(c.at(7, 14), RGB(0, 255, 0)) << size;
        // Scan 1 paints only x = 0 to 7, so x = 8 is the first skipped pixel and shows the fill
        // colour.
        EXPECT_EQ(c.at(8, 14), RGB(1, 2, 3)) << size;
        EXPECT_EQ(c.at(0, 0), RGB(1, 2, 3)) << size;
    }
    global_free(dib);
}

TEST_F(Dib, TrackedMemoryHoldsTheBlocksHandedOut) {
    HGLOBAL a = global_alloc(GMEM_MOVEABLE, 16);
    ASSERT_TRUE(a);
    // Exactly one holds because the fixture's reset emptied the shared state first.
    EXPECT_EQ(bitmap_state().tracked.size(), 1u);
    EXPECT_TRUE(global_free(a));
    EXPECT_TRUE(bitmap_state().tracked.empty());
    // Freeing null reports false, unlike freeing a tracked block.
    EXPECT_FALSE(global_free(nullptr));
}

TEST_F(Dib, TheEyeImageIsAnEightBitBmpOfTheDocumentedSize) {
    // 14 + 40 bytes of headers, 1024 of colour table and 32 * 32 pixels of one byte make 2102.
    EXPECT_EQ(eye_bmp_image().size(), 2102u);
    HBITMAP eye = ks_bitmap(nullptr);
    ASSERT_TRUE(eye);
    EXPECT_EQ(bmp_width(eye), 32);
    EXPECT_EQ(bmp_height(eye), 32);
    EXPECT_EQ(pixel_of(eye, 16, 16), RGB(0, 0, 0));     // pupil
    EXPECT_EQ(pixel_of(eye, 0, 0), RGB(192, 192, 192)); // face
    // Creating the bitmap registers one entry, and delete_object must take it out again.
    ASSERT_EQ(resource_state().entries.size(), 1u);
    EXPECT_EQ(resource_state().entries[0].kind, "BMP");
    delete_object(eye);
    EXPECT_TRUE(resource_state().entries.empty());
}

} // namespace
} // namespace kestrel::testing
