/*
 * Puts brushes through creation, sharing, painting and End, and looks at the cache, the use count,
 * the GDI handles and the resource list along the way. Requests are positional argument lists,
 * given to TBrush::make or sent by name as New, and both routes meet in the cache held by
 * brush_state(). A brush stays in that cache until End has been called as often as it was asked
 * for. Painted results are read back from a Canvas pixel by pixel. Bitmap resizing and the
 * generated DEFINE BRUSH text are covered at the end.
 */
#include "graphics_fixture.h"

#include "runtime/object.h"
#include "source/winapi/bitmaps.h"
#include "source/winapi/brushes.h"
#include "source/winapi/handles.h"

#include <array>
#include <functional>

namespace kestrel::graphics_test {
namespace {

using rt::Value;

// Raw pointers in cache order, so comparing the result checks identity, order and number in one
// go. They own nothing; the tests hold a Ref to the brushes they compare with.
std::vector<TBrush*> cached_brushes() {
    std::vector<TBrush*> out;
    for (const Value& v : *brush_state().brushes.array_ptr())
        out.push_back(rt::object_cast<TBrush>(v));
    return out;
}

// ---------------------------------------------------------------------------
// Sharing, use counts and the end of a brush, for every kind of brush

struct ShareCase {
    // Becomes part of the test name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    // Called inside the test, so the Values are built while it runs and not when the table is
    // initialised.
    std::function<std::vector<Value>()> args;
    bool stock;      // the handle is a stock object, never deleted
    bool has_brush;  // a brush could be made
    bool has_bitmap; // the brush owns a pattern bitmap
};

class BrushSharing : public GraphicsTest, public ::testing::WithParamInterface<ShareCase> {};

// Asks twice with the same arguments and ends twice, once by message and once by a direct call, so
// both ways in must work on the same count: 2, then 1, then 0.
TEST_P(BrushSharing, EqualRequestsShareOneBrushUntilTheLastEnd) {
    const ShareCase& c = GetParam();
    const std::vector<Value> args = c.args();
    rt::Ref<TBrush> a = TBrush::make(args);
    rt::Ref<TBrush> b = TBrush::make(args);
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(rt::send(Value(a), "nCount").as_int(), 2);
    EXPECT_EQ(cached_brushes(), std::vector<TBrush*>{a.get()});
    EXPECT_EQ(a->system(), c.stock);
    // Both handles are copied now because the last End sets the brush's own fields to null, and
    // the old numbers are still needed to ask GDI whether the objects live.
    const HBRUSH h = a->brush();
    const HBITMAP bm = a->bitmap();
    EXPECT_EQ(h != nullptr, c.has_brush);
    EXPECT_EQ(bm != nullptr, c.has_bitmap);

    // The first End lowers the count from 2 to 1 and must leave the handle alone, since the other
    // holder still paints with it.
    rt::send(Value(a), "End");
    EXPECT_EQ(a->count(), 1);
    EXPECT_EQ(a->brush(), h);
    // With a brush that could not be made h is null, and is_gdi_object has to answer false for it.
    EXPECT_EQ(is_gdi_object(h), c.has_brush);

    // b and a are the same object, so this End takes the last use. The Refs keep the object itself
    // readable afterwards, with count 0 and null handles.
    b->End({});
    EXPECT_EQ(a->count(), 0);
    EXPECT_TRUE(cached_brushes().empty());
    EXPECT_EQ(a->brush(), nullptr);
    EXPECT_EQ(a->bitmap(), nullptr);
    // Stock brushes outlive every TBrush; everything made is gone.
    EXPECT_EQ(is_gdi_object(h), c.stock);
    // For kinds without a pattern bitmap bm is null here; for the built-in pattern it is the
    // bitmap that must go together with its brush.
    EXPECT_FALSE(is_gdi_object(bm));
    EXPECT_TRUE(resource_state().entries.empty());
}

// Argument order is style, colour, file, resource, bitmap handle, and NIL skips a place. The flags
// on each row are stock, has_brush and has_bitmap.
const ShareCase kShareCases[] = {
    {"WhiteIsStock",
     [] {
         // 16777215 is 255 * 65536 + 255 * 256 + 255, plain white, for which GDI has a stock
         // brush.
         return std::vector<Value>{Value(), Value(16777215)};
     },
     true, true, false},
    {"DarkGreyIsStock",
     [] {
         // 4210752 is 64 * 65536 + 64 * 256 + 64, the grey of GDI's DKGRAY_BRUSH.
         return std::vector<Value>{Value(), Value(4210752)};
     },
     true, true, false},
    {"NullIsStock", [] { return std::vector<Value>{Value("NULL")}; }, true, true, false},
    {"Solid",
     [] {
         // A COLORREF keeps red in its low byte, so 255 is pure red. No stock brush has that
         // colour, so one is created and must be deleted.
         return std::vector<Value>{Value(), Value(255)};
     },
     false, true, false},
    {"Hatch",
     [] {
         return std::vector<Value>{Value("CROSS"), Value(255)};
     },
     false, true, false},
    {"BuiltInPattern", [] { return std::vector<Value>{Value("BRICKS")}; }, false, true, true},
    {"MissingFile",
     [] {
         // A request that fails to load still gives a brush object, which is cached, shared and
         // counted like the others, only with null handles.
         return std::vector<Value>{Value(), Value(), Value("no such file.bmp")};
     },
     false, false, false},
};

// The generator names the cases after their name field, where gtest would otherwise number them.
INSTANTIATE_TEST_SUITE_P(Kinds, BrushSharing, ::testing::ValuesIn(kShareCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What a program does by name reaches the same brushes.
TEST_F(GraphicsTest, ClassFunctionsByNameBuildSharedObjects) {
    // New answers the brush to use, which on the second call is the one made by the first. Keep
    // the result of New, not the object it was sent to.
    auto brush_by_name = [] {
        return rt::send(rt::call_function("TBRUSH"), "New", {Value(), Value(16777215)});
    };
    const Value a = brush_by_name();
    const Value b = brush_by_name();
    ASSERT_TRUE(a.is_object());
    EXPECT_EQ(rt::class_name(a), "TBRUSH");
    EXPECT_EQ(a.object_ptr(), b.object_ptr());
    EXPECT_EQ(rt::send(a, "nCount").as_int(), 2);
    // Handles reach programs as numbers, so the brush and the stock object are compared as
    // integers.
    EXPECT_EQ(rt::send(a, "hBrush").as_int(),
              rt::call_function("GETSTOCKOBJECT", {Value(WHITE_BRUSH)}).as_int());
    EXPECT_TRUE(rt::send(a, "lSystem").logical());
    // Although read through one brush, aBrushes is the cache shared by the class. Its array is
    // indexed from 1 with at1.
    const Value cache = rt::send(a, "aBrushes");
    ASSERT_EQ(cache.len(), 1u);
    EXPECT_EQ(cache.array_ptr()->at1(1).object_ptr(), a.object_ptr());
    EXPECT_EQ(rt::send(a, "aProperties").len(), 5u);
    rt::send(a, "End");
    rt::send(b, "End");
    // The brush has left the cache but the Value still holds the object, so it can go on answering
    // messages.
    EXPECT_EQ(rt::send(a, "aBrushes").len(), 0u);

    const Value font =
        rt::send(rt::call_function("TFONT"), "New", {Value("Arial"), Value(0), Value(-12)});
    EXPECT_EQ(rt::class_name(font), "TFONT");
    EXPECT_NE(rt::send(font, "hFont").as_int(), 0);
    rt::send(font, "End");
    // New without arguments has to give a usable pen too.
    const Value pen = rt::send(rt::call_function("TPEN"), "New");
    EXPECT_NE(rt::send(pen, "hPen").as_int(), 0);
    rt::send(pen, "End");
    EXPECT_TRUE(resource_state().entries.empty());
}

// ---------------------------------------------------------------------------
// End sequences

TEST_F(GraphicsTest, EndRemovesThisBrushAndIgnoresABrushAlreadyEnded) {
    // Two brushes that could not be made share handle 0.
    rt::Ref<TBrush> first = TBrush::make({Value(), Value(), Value("first.bmp")});
    // Neither file can be loaded, yet the file name is part of what makes requests equal, so this
    // is a second cache entry.
    rt::Ref<TBrush> second = TBrush::make({Value(), Value(), Value("second.bmp")});
    ASSERT_NE(first.get(), second.get());
    // The brush ended here is the later of two with the same null handle. Removing by handle would
    // find first's entry and drop the wrong brush; the entry has to be matched by object.
    second->End({});
    EXPECT_EQ(cached_brushes(), std::vector<TBrush*>{first.get()});

    // A stale holder ending again must not take the next brush with it.
    rt::Ref<TBrush> red = TBrush::make({Value(), Value(255)});
    // The count reaches 0 and the brush leaves the cache, while the Ref red keeps the dead object
    // around as a stale holder would.
    red->End({});
    // With red out of the cache the same request makes a new object. Because red is still held,
    // its address cannot be reused, which makes the comparison below meaningful.
    rt::Ref<TBrush> again = TBrush::make({Value(), Value(255)});
    ASSERT_NE(again.get(), red.get());
    const HBRUSH h = again->brush();
    // Further Ends on a brush with count 0 must do nothing. If they went by the colour or the
    // other arguments, they would take the single use of again.
    red->End({});
    red->End({});
    EXPECT_EQ(again->count(), 1);
    EXPECT_EQ(again->brush(), h);
    EXPECT_TRUE(is_gdi_object(h));
    EXPECT_EQ(cached_brushes(), (std::vector<TBrush*>{first.get(), again.get()}));
}

// A failing DeleteObject must not stop the rest of End: the brush still leaves the cache and
// clears its handle, and the failure goes to resources.txt.
TEST_F(GraphicsTest, FailedDeleteIsLoggedAndTheBrushStillLeaves) {
    rt::Ref<TBrush> b = TBrush::make({Value(), Value(255)});
    const HBRUSH h = b->brush();
    // Once the GDI object is gone, End's own DeleteObject on the same handle fails.
    ASSERT_TRUE(DeleteObject(h)); // behind the brush's back
    b->End({});
    EXPECT_TRUE(cached_brushes().empty());
    EXPECT_EQ(b->brush(), nullptr);
    const std::string log = read_text("resources.txt");
    // The expected text is the message, a tab, the handle in decimal, another tab and CR LF. What
    // precedes it in the log is not compared, apart from the colon and space looked for below.
    const std::string item = "DeleteObject( ::hBrush ) failed from TBrush:End()\t" +
                             std::to_string(reinterpret_cast<std::intptr_t>(h)) + "\t\r\n";
    EXPECT_NE(log.find(": " + item), std::string::npos) << log;
}

// The fifth argument hands over an existing bitmap. The brush takes ownership, so the last End
// deletes a bitmap that the caller created.
TEST_F(GraphicsTest, BrushFromAHandleIsKeyedByItsNumberAndOwnsTheBitmap) {
    // Without initial bits the pixels are undefined, which does no harm here because just handles
    // and sizes are checked.
    const HBITMAP bm = CreateBitmap(4, 4, 1, 32, nullptr);
    const Value handle = handle_value(bm);
    rt::Ref<TBrush> a = TBrush::make({Value(), Value(), Value(), Value(), handle});
    rt::Ref<TBrush> b = TBrush::make({Value(), Value(), Value(), Value(), handle});
    EXPECT_EQ(a.get(), b.get());
    // The handle's decimal text is kept where a file name would be, so a second request with the
    // same handle finds the same brush.
    EXPECT_EQ(a->get("cBmpFile").str(), std::to_string(reinterpret_cast<std::intptr_t>(bm)));
    EXPECT_EQ(a->bitmap(), bm);
    EXPECT_NE(a->brush(), nullptr);

    // Resized makes a brush of its own over a new bitmap.
    rt::Ref<TBrush> big(
        rt::object_cast<TBrush>(rt::send(Value(a), "Resized", {Value(8), Value(6)})));
    ASSERT_TRUE(big);
    EXPECT_NE(big.get(), a.get());
    EXPECT_EQ(bmp_width(big->bitmap()), 8);
    EXPECT_EQ(bmp_height(big->bitmap()), 6);
    // Resized works on a copy; the first brush keeps the bitmap it was given.
    EXPECT_EQ(a->bitmap(), bm);

    // Two requests were made, so two Ends are needed before bm is deleted. The resized brush has a
    // count and a bitmap of its own and must survive this.
    a->End({});
    b->End({});
    EXPECT_FALSE(is_gdi_object(bm));
    EXPECT_TRUE(is_gdi_object(big->bitmap()));
    big->End({});
    EXPECT_TRUE(resource_state().entries.empty());
}

// ---------------------------------------------------------------------------
// Pixels

// Rows of the four built-in patterns, W white, L light grey, D dark grey.
struct PatternCase {
    const char* style;
    // Indexed as rows[y][x], with eight characters to a string.
    std::array<const char*, 8> rows;
};

const PatternCase kPatternCases[] = {
    {"BORLAND",
     {"LLLLLLLL", "LWLWLWLW", "LLLLLLLL", "LWLWLWLW", "LLLLLLLL", "LWLWLWLW", "LLLLLLLL",
      "LWLWLWLW"}},
    {"BRICKS",
     {"LDDDLDDD", "WWWWWWWL", "WLLLLLLD", "WLLLLLLD", "LDDDDDDD", "WWWLWWWW", "LLLDWLLL",
      "LLLDWLLL"}},
    {"TILED",
     {"WWWWWWWL", "WLLLLLLD", "WLLLLLLD", "WLLLLLLD", "WLLLLLLD", "WLLLLLLD", "WLLLLLLD",
      "LDDDDDDD"}},
    {"TABS",
     {"WLWLWLWL", "LWLWLWLW", "WLWLWLWL", "LWLWLWLW", "WLWLWLWL", "LWLWLWLW", "WLWLWLWL",
      "LWLWLWLW"}},
};

class BuiltInPatterns : public GraphicsTest, public ::testing::WithParamInterface<PatternCase> {};

// Fills an area of two tiles by two, so both the picture and the way it repeats are checked. For
// BORLAND the pixel at x 9, y 1 is rows[1][1], a W, and must be white.
TEST_P(BuiltInPatterns, FillWithTheirEightByEightPictures) {
    const PatternCase& c = GetParam();
    rt::Ref<TBrush> b = TBrush::make({Value(c.style)});
    ASSERT_NE(b->brush(), nullptr);
    Canvas canvas(16, 16);
    canvas.fill(b->brush());
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const char k = c.rows[y % 8][x % 8];
            const COLORREF want = k == 'W'   ? RGB(255, 255, 255)
                                  : k == 'D' ? RGB(128, 128, 128)
                                             : RGB(192, 192, 192);
            // An assertion, so the first wrong pixel ends the test instead of reporting up to 256
            // of them.
            ASSERT_EQ(canvas.at(x, y), want) << c.style << " at " << x << "," << y;
        }
    b->End({});
}

INSTANTIATE_TEST_SUITE_P(All, BuiltInPatterns, ::testing::ValuesIn(kPatternCases),
                         [](const auto& info) { return std::string(info.param.style); });

TEST_F(GraphicsTest, BuiltInPatternsAreBmpImagesOfOneToFour) {
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(ks_brush_image(i).size(), 150u) << i;
    // These numbers lie just outside the range at both ends, plus a negative one. They give an
    // empty image and a null brush.
    for (int i : {0, 5, -1}) {
        EXPECT_TRUE(ks_brush_image(i).empty()) << i;
        EXPECT_EQ(ks_brushes(i), nullptr) << i;
    }
    // The text "1" is not converted to the number 1, so no brush is made and the answer is 0.
    EXPECT_EQ(rt::call_function("KSBRUSHES", {Value("1")}).as_int(), 0);
}

// Each hatch style as a set of lines on the 8 x 8 grid, placed anywhere on
// it: `on(x, y, a, b)` with the placements a and b.
struct HatchCase {
    const char* style;
    // Tells whether a pixel belongs to a line. Styles with one set of lines use a alone; the
    // crossed ones use a for the first set and b for the second.
    std::function<bool(int x, int y, int a, int b)> on;
};

// Along a falling diagonal x - y is constant, along a rising one x + y. Since x - y can be as low
// as -7 and % keeps the sign in C++, 8 is added first: x 0, y 3 gives 5, not -3.
const HatchCase kHatchCases[] = {
    {"HORIZONTAL", [](int, int y, int a, int) { return y == a; }},
    {"VERTICAL", [](int x, int, int a, int) { return x == a; }},
    {"FDIAGONAL", [](int x, int y, int a, int) { return (x - y + 8) % 8 == a; }},
    {"BDIAGONAL", [](int x, int y, int a, int) { return (x + y) % 8 == a; }},
    {"CROSS", [](int x, int y, int a, int b) { return y == a || x == b; }},
    {"DIAGCROSS",
     [](int x, int y, int a, int b) { return (x - y + 8) % 8 == a || (x + y) % 8 == b; }},
};

class HatchBrushes : public GraphicsTest, public ::testing::WithParamInterface<HatchCase> {};

// Reduces the painted tile to a grid of line or background, then looks for a placement at which
// the expected shape matches all 64 pixels. Where GDI starts a hatch is thus left open; its shape
// is not.
TEST_P(HatchBrushes, DrawTheirLinesInTheBrushColour) {
    const HatchCase& c = GetParam();
    rt::Ref<TBrush> b = TBrush::make({Value(c.style), Value(255)});
    Canvas canvas(8, 8);
    // GDI paints the gaps of a hatch in the DC's background colour. Setting it to white before the
    // fill leaves exactly two colours to expect.
    SetBkColor(canvas.dc(), RGB(255, 255, 255));
    canvas.fill(b->brush());
    bool grid[8][8];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const COLORREF p = canvas.at(x, y);
            // A third colour would otherwise be counted as background and hide a wrong brush
            // colour.
            ASSERT_TRUE(p == RGB(255, 0, 0) || p == RGB(255, 255, 255)) << std::hex << p;
            grid[y][x] = p == RGB(255, 0, 0);
        }
    // Tries up to 8 * 8 placements and stops at the first full match; one mismatched pixel rejects
    // a placement.
    bool found = false;
    for (int a = 0; a < 8 && !found; ++a)
        for (int bb = 0; bb < 8 && !found; ++bb) {
            bool all = true;
            for (int y = 0; y < 8 && all; ++y)
                for (int x = 0; x < 8 && all; ++x)
                    all = grid[y][x] == c.on(x, y, a, bb);
            found = all;
        }
    EXPECT_TRUE(found) << c.style << " draws another shape";
    b->End({});
}

INSTANTIATE_TEST_SUITE_P(All, HatchBrushes, ::testing::ValuesIn(kHatchCases),
                         [](const auto& info) { return std::string(info.param.style); });

TEST_F(GraphicsTest, HatchWithoutAColourIsBlack) {
    rt::Ref<TBrush> b = TBrush::make({Value("CROSS")});
    Canvas canvas(8, 8);
    SetBkColor(canvas.dc(), RGB(255, 255, 255));
    canvas.fill(b->brush());
    // The crossing pixel belongs to both lines but is counted once: 8 + 8 - 1.
    int black = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            black += canvas.at(x, y) == RGB(0, 0, 0);
    EXPECT_EQ(black, 15); // one row and one column
    b->End({});
}

// A picture whose every pixel differs, so a shifted tile cannot pass.
COLORREF tile_color(int x, int y) {
    // Meant for the 8 x 4 tile below, where red reaches 20 + 25 * 7 = 195 and green 40 + 50 * 3 =
    // 190. RGB keeps one byte per channel, so a much larger tile would wrap and repeat colours.
    return RGB(20 + 25 * x, 40 + 50 * y, 200);
}

struct FileCase {
    const char* name;
    // Null is passed on as NIL, meaning no style.
    const char* style;
    const char* file;
};

class BitmapFileBrushes : public GraphicsTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(BitmapFileBrushes, TileTheFileFromTheBrushOrigin) {
    const FileCase& c = GetParam();
    // The file has to exist before the brush is made, because make loads it.
    write_bmp(c.file, 8, 4, tile_color);
    rt::Ref<TBrush> b = TBrush::make({c.style ? Value(c.style) : Value(), Value(), Value(c.file)});
    ASSERT_NE(b->brush(), nullptr);
    ASSERT_NE(b->bitmap(), nullptr);
    Canvas canvas(20, 12);
    // The origin must be set before the fill for the tiling to start at x 3, y 2.
    EXPECT_TRUE(rt::call_function("SETBRUSHORGEX", {handle_value(canvas.dc()), Value(3), Value(2)})
                    .logical());
    canvas.fill(b->brush());
    // Pixels left of or above the origin show the end of the previous tile, hence the added 8 and
    // 4 that keep the remainders from going negative. Pixel 0,0 comes from tile position (0 - 3 +
    // 8) % 8 = 5 and (0 - 2 + 4) % 4 = 2, which is RGB(145, 140, 200).
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(canvas.at(x, y), tile_color((x - 3 + 8) % 8, (y - 2 + 4) % 4))
                << x << "," << y;
    b->End({});
    EXPECT_TRUE(resource_state().entries.empty());
}

const FileCase kFileCases[] = {
    {"BmpFile", nullptr, "tile.BMP"},
    // Any style that is no keyword names a bitmap file, whatever its extension.
    {"StyleWithFile", "SCENE", "tile.dat"},
};

INSTANTIATE_TEST_SUITE_P(Ways, BitmapFileBrushes, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Paints the same gradient twice, through a brush and straight onto a canvas, and wants equal
// pixels.
TEST_F(GraphicsTest, GradientBrushHoldsTheGradientAsPainted) {
    // Two bands, each with its share of the length, its first colour and its last: red to blue
    // over the upper half, green to white over the lower.
    const Value grad = Value::array(
        {Value::array({Value(0.5), Value(RGB(255, 0, 0)), Value(RGB(0, 0, 255))}),
         Value::array({Value(0.5), Value(RGB(0, 255, 0)), Value(RGB(255, 255, 255))})});
    // The size is given here as width 30, then height 40, while GRADIENTFILL below takes the
    // bottom, 40, before the right edge, 30.
    const HBRUSH brush = value_handle<HBRUSH>(rt::call_function(
        "GRADIENTBRUSH", {Value(0), Value(0), Value(0), Value(30), Value(40), grad}));
    ASSERT_NE(brush, nullptr);
    // One entry, so whatever bitmap the gradient was drawn on is not listed besides the brush.
    ASSERT_EQ(resource_state().entries.size(), 1u);
    EXPECT_EQ(resource_state().entries[0].kind, "BRUSH");

    Canvas painted(30, 40), direct(30, 40);
    painted.fill(brush);
    rt::call_function("GRADIENTFILL",
                      {handle_value(direct.dc()), Value(0), Value(0), Value(40), Value(30), grad});
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(painted.at(x, y), direct.at(x, y)) << x << "," << y;
    // Vertical by default: red on top, green from the middle.
    EXPECT_EQ(painted.at(5, 0), RGB(255, 0, 0));
    // The first band covers 0.5 * 40 = 20 rows, 0 to 19, so row 20 opens the second with its first
    // colour.
    EXPECT_EQ(painted.at(5, 20), RGB(0, 255, 0));
    EXPECT_NE(painted.at(5, 19), painted.at(5, 0));

    // Deleting by name has to take the entry out of the resource list as well as free the brush.
    EXPECT_TRUE(rt::call_function("DELETEOBJECT", {handle_value(brush)}).logical());
    EXPECT_TRUE(resource_state().entries.empty());
}

// ---------------------------------------------------------------------------
// Resizing by mode, on a 40 x 20 bitmap

struct ResizeCase {
    const char* name;
    // Kept as Values so that a row can pass NIL, which must act as a default.
    Value width, height, mode;
    int want_w, want_h;
};

class ResizeBitmap : public GraphicsTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizeBitmap, SizesFollowTheMode) {
    const ResizeCase& c = GetParam();
    const HBITMAP source = CreateBitmap(40, 20, 1, 32, nullptr);
    const HBITMAP out = value_handle<HBITMAP>(
        rt::call_function("RESIZEBITMAP", {handle_value(source), c.width, c.height, c.mode}));
    ASSERT_NE(out, nullptr);
    // Even an unchanged size gives a new bitmap. The caller owns both and deletes both, so handing
    // back the source would mean deleting it twice.
    EXPECT_NE(out, source);
    EXPECT_EQ(bmp_width(out), c.want_w);
    EXPECT_EQ(bmp_height(out), c.want_h);
    DeleteObject(out);
    DeleteObject(source);
}

// The box 80 x 80 allows factors 2 and 4 on a 40 x 20 source: mode 3 takes the smaller, giving 80
// x 40, mode 2 the larger, giving 160 x 80. The box 100 x 30 allows 2.5 and 1.5, so mode 3 gives
// 60 x 30 and mode 2 gives 100 x 50. Mode 7 uses the height's 1.5 here.
const ResizeCase kResizeCases[] = {
    {"NoSizeIsACopy", Value(), Value(), Value(), 40, 20},
    {"NoSizeIgnoresTheMode", Value(0), Value(0), Value(1), 40, 20},
    {"DefaultModeStretches", Value(80), Value(30), Value(), 80, 30},
    {"FitTallBox", Value(80), Value(80), Value(3), 80, 40},
    {"CoverTallBox", Value(80), Value(80), Value(2), 160, 80},
    {"FitWideBox", Value(100), Value(30), Value(3), 60, 30},
    {"CoverWideBox", Value(100), Value(30), Value(2), 100, 50},
    {"OtherModeFollowsTheHeight", Value(100), Value(30), Value(7), 60, 30},
};

INSTANTIATE_TEST_SUITE_P(Modes, ResizeBitmap, ::testing::ValuesIn(kResizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A null handle and a number that is no bitmap both answer null, or 0 when called by name, instead
// of an empty bitmap.
TEST_F(GraphicsTest, ResizeOfNoBitmapIsNoBitmap) {
    EXPECT_EQ(resize_bitmap(nullptr, Value(10), Value(10), Value()), nullptr);
    EXPECT_EQ(
        rt::call_function("RESIZEBITMAP", {Value(12345), Value(10), Value(10), Value(2)}).as_int(),
        0);
}

// ---------------------------------------------------------------------------
// Source text

struct GenCase {
    std::vector<Value> args;
    Value name;
    const char* text;
};

// The text comes from the arguments the brush remembers, not from its GDI handle, so sky.bmp need
// not exist.
TEST_F(GraphicsTest, GenPrgWritesTheDefinition) {
    // Colour 0 writes no COLOR clause. 12632256 is 192 in all three channels and has a name, while
    // other colours are spelled out with each channel padded to four places. A file wins over a
    // resource when both are given, and a numeric resource is written in quotes.
    const GenCase cases[] = {
        {{Value(), Value(0)}, Value(), "DEFINE BRUSH oBrush"},
        {{Value("CROSS"), Value(255)},
         Value("oBr"),
         "DEFINE BRUSH oBr STYLE 'CROSS' COLOR CLR_HRED"},
        {{Value(), Value(12632256)}, Value(), "DEFINE BRUSH oBrush COLOR CLR_HGRAY"},
        {{Value(), Value(RGB(12, 34, 56))},
         Value(),
         "DEFINE BRUSH oBrush COLOR RGB(  12,  34,  56 )"},
        {{Value(), Value(), Value("sky.bmp"), Value("LOGO")},
         Value(),
         "DEFINE BRUSH oBrush FILE 'sky.bmp'"},
        {{Value(), Value(), Value(), Value("LOGO")},
         Value(),
         "DEFINE BRUSH oBrush RESOURCE 'LOGO'"},
        {{Value(), Value(), Value(), Value(101)}, Value(), "DEFINE BRUSH oBrush RESOURCE '101'"},
    };
    for (const GenCase& c : cases) {
        rt::Ref<TBrush> b = TBrush::make(c.args);
        // A NIL name falls back to oBrush.
        EXPECT_EQ(rt::send(Value(b), "cGenPRG", {c.name}).str(), c.text);
        b->End({});
    }
}

} // namespace
} // namespace kestrel::graphics_test
