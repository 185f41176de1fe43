// Bitmaps from the resource module: a resource-only module chosen by DLL
// name, LOADBITMAP, PALBMPLOAD, FINDRESOURCE, and a brush made from a
// bitmap resource.
#include "framework/bitmaps/canvas.h"
#include "source/classes/brush.h"
#include "source/state.h"
#include "source/winapi/bitmap_state.h"
#include "source/winapi/bitmaps.h"
#include "source/winapi/handles.h"
#include "source/winapi/resources.h"
#include "tests/platform/res_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kestrel::testing {
namespace {

using kestrel::test::ResBuilder;
using Bytes = ResBuilder::Bytes;
using rt::Value;

// A bottom-up packed DIB of w x h at `bpp` with `colors` table entries, every
// pixel index or colour 1 (and the table's entry 1 red).
Bytes packed_dib(int w, int h, int bpp, int colors) {
    Bytes b;
    // The three groups of puts form a 40-byte BITMAPINFOHEADER, 3 x 4 + 2 x 2 + 6 x 4, which
    // matches the size stored in its first field. A change to one group must keep that sum.
    for (std::uint32_t v : {40u, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)})
        ResBuilder::put32(b, v);
    ResBuilder::put16(b, 1);
    ResBuilder::put16(b, static_cast<std::uint32_t>(bpp));
    // The fifth value is biClrUsed, so the header agrees with the number of table entries written
    // below. With 24 bits it is 0 and the pixels follow the header directly.
    for (std::uint32_t v : {0u, 0u, 0u, 0u, static_cast<std::uint32_t>(colors), 0u})
        ResBuilder::put32(b, v);
    for (int i = 0; i < colors; ++i)
        ResBuilder::put32(b, i == 1 ? 0x00FF0000u : static_cast<std::uint32_t>(i * 0x010101));
    // DIB rows are padded to 4 bytes. Eight pixels at 24 bits give (192 + 31) / 32 = 6 words, or
    // 24 bytes; four at 8 bits give 63 / 32 = 1 word, or 4 bytes.
    const int stride = ((w * bpp + 31) / 32) * 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < stride; ++x) {
            BYTE v = 0;
            // x counts bytes, not pixels, so the tests against w and w * 3 leave any padding at 0.
            if (bpp == 8 && x < w)
                v = 1;
            // Pixels are stored blue, green, red, so byte 1 of each triple is green and the
            // picture reads back as RGB(0, 200, 0).
            if (bpp == 24 && x < w * 3)
                v = x % 3 == 1 ? 200 : 0; // green
            b.push_back(v);
        }
    return b;
}

// The scratch folder holds Prev32.res alone, while select() names Prev32.dll, so these tests
// depend on the resources being found through the .res file with the same base name.
class ResourceModule : public ::testing::Test {
protected:
    void SetUp() override {
        reset_framework();
        std::string tmpl = (std::filesystem::temp_directory_path() / "kestrel-resmod-XXXXXX");
        // mkdtemp replaces the X characters in place, which is why it gets a writable string and
        // not a constant.
        dir_ = ::mkdtemp(tmpl.data());
        Bytes bad = packed_dib(4, 4, 24, 0);
        // The whole DIB would take 40 + 4 x 12 = 88 bytes. Cutting it to 60 keeps the header
        // intact but leaves 20 of the 48 pixel bytes.
        bad.resize(60);
        ResBuilder b;
        b.add(2, u"BRICK", packed_dib(8, 8, 24, 0))
            .add(2, 7, packed_dib(4, 4, 8, 256))
            .add(2, u"BAD", bad);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before a test selects it.
        std::ofstream(dir_ + "/Prev32.res", std::ios::binary) << b.str();
    }
    void TearDown() override {
        reset_framework();
        std::filesystem::remove_all(dir_);
    }
    HMODULE select() {
        return value_handle<HMODULE>(
            rt::call_function("SETRESOURCES", {Value((dir_ + "/Prev32.dll").c_str())}));
    }
    // PALBMPLOAD answers with an array of a bitmap and a palette, reduced here to whether each is
    // nonzero. r has to outlive a, which refers into it.
    static std::pair<bool, bool> pal_load(const Value& name) {
        Value r = rt::call_function("PALBMPLOAD", {name});
        const auto& a = *r.array_ptr();
        return {a[0].as_int() != 0, a[1].as_int() != 0};
    }
    std::string dir_;
};

TEST_F(ResourceModule, SetResourcesOpensResourceOnlyModulesOnce) {
    HMODULE m = select();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(select(), m);
    EXPECT_EQ(bitmap_state().dlls.size(), 1u);
    EXPECT_EQ(value_handle<HMODULE>(rt::call_function("GETRESOURCES")), m);

    // The stored name is BRICK, so the lower-case lookup shows that case is ignored. The next
    // lookup has the right name under type 5 and must fail, since the type counts as well.
    EXPECT_NE(
        rt::call_function("FINDRESOURCE", {handle_value(m), Value("brick"), Value(2)}).as_int(), 0);
    EXPECT_EQ(
        rt::call_function("FINDRESOURCE", {handle_value(m), Value("BRICK"), Value(5)}).as_int(), 0);
    EXPECT_NE(rt::call_function("FINDRESOURCE", {handle_value(m), Value(7), Value(2)}).as_int(), 0);

    rt::call_function("FREERESOURCES");
    EXPECT_EQ(value_handle<HMODULE>(rt::call_function("GETRESOURCES")), GetModuleHandleA(nullptr));
    EXPECT_EQ(FindResourceA(m, "BRICK", RT_BITMAP), nullptr) << "the module went with the list";

    EXPECT_EQ(rt::call_function("SETRESOURCES", {Value((dir_ + "/None.dll").c_str())}).as_int(), 0);
}

TEST_F(ResourceModule, LoadBitmapAndPalBmpLoadReadTheResources) {
    HMODULE m = select();
    ASSERT_NE(m, nullptr);
    HBITMAP bm =
        value_handle<HBITMAP>(rt::call_function("LOADBITMAP", {handle_value(m), Value("Brick")}));
    ASSERT_NE(bm, nullptr);
    EXPECT_EQ(bmp_width(bm), 8);
    EXPECT_EQ(pixel_of(bm, 3, 3), RGB(0, 200, 0));
    const auto& list = resource_state().entries;
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back().kind, "BMP");
    EXPECT_EQ(list.back().handle, handle_value(bm).as_int());
    // An unknown number and a picture with too few bits both give 0, not a partly filled bitmap.
    EXPECT_EQ(rt::call_function("LOADBITMAP", {handle_value(m), Value(99)}).as_int(), 0);
    EXPECT_EQ(rt::call_function("LOADBITMAP", {handle_value(m), Value("BAD")}).as_int(), 0);
    delete_object(bm);

    struct Case {
        Value name;
        bool bitmap, palette;
    } cases[] = {
        {Value("BRICK"), true, false}, // 24 bits: no palette
        {Value(7), true, true},        // 256 colours
        {Value("BAD"), false, false},  // bits shorter than the picture
        {Value("NONE"), false, false},
    };
    // PALBMPLOAD is given no module, so these names are resolved in the one select() made current.
    for (const Case& c : cases)
        EXPECT_EQ(pal_load(c.name), std::make_pair(c.bitmap, c.palette)) << log_text(c.name);
}

TEST_F(ResourceModule, BrushFromAResourceGetsItsBitmap) {
    ASSERT_NE(select(), nullptr);
    rt::Ref<TBrush> brush = TBrush::make({Value(), Value(), Value(), Value("BRICK")});
    ASSERT_TRUE(brush);
    ASSERT_NE(brush->bitmap(), nullptr);
    ASSERT_NE(brush->brush(), nullptr);
    // The canvas is twice the size of the 8 x 8 bitmap. The pixel read at (12, 5) lies in the
    // second tile, so it also shows that the pattern repeats.
    Canvas c(16, 16);
    RECT r{0, 0, 16, 16};
    FillRect(c.dc(), &r, brush->brush());
    EXPECT_EQ(c.at(12, 5), RGB(0, 200, 0));
    brush->End({});
}

} // namespace
} // namespace kestrel::testing
