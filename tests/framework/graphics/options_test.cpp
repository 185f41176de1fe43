// The options structs of the brushes, fonts, pens and rectangles against
// the positional calls they stand for: both forms of a case must give
// objects with equal members (the shared classes: the very same object).
#include "graphics_fixture.h"

#include "source/classes/pen.h"
#include "source/classes/rect.h"
#include "source/winapi/handles.h"
#include "support/options_cases.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace kestrel::graphics_test {
namespace {

using rt::Value;
using testing::at;

// A typed field takes its own kind only: what would silently become another
// kind of argument does not compile.
static_assert(std::is_constructible_v<param::Number, COLORREF>);
// A bool converts to a number by itself in C++, so without this refusal a true meant for a
// neighbouring logical field would pass as the number 1.
static_assert(!std::is_constructible_v<param::Number, bool>);
static_assert(!std::is_constructible_v<param::Logical, int>);
// A pointer converts to bool by itself, so text put in a logical field would otherwise count as
// true, even the text "false".
static_assert(!std::is_constructible_v<param::Logical, const char*>);
static_assert(!std::is_constructible_v<param::String, int>);
static_assert(!std::is_constructible_v<param::Handle, const char*>);
static_assert(std::is_constructible_v<param::Object<TBrush>, rt::Ref<TBrush>>);
// The reference is tied to its class: a font cannot stand in a field that wants a brush.
static_assert(!std::is_constructible_v<param::Object<TBrush>, rt::Ref<TFont>>);
// A Value may hold something other than a brush, which only a run could tell, so it has to be
// turned into a typed reference before it goes into such a field.
static_assert(!std::is_constructible_v<param::Object<TBrush>, Value>);

// A device that pens and fonts scale to (600 pixels an inch).
Value device() {
    // The static local runs the lambda on the first call only, so the class is defined once
    // however many cases ask for a device. The spelled-out return type keeps the result a
    // reference to the defined class; a deduced one would be a copy.
    static rt::Class& c = [&]() -> rt::Class& {
        rt::Class& cls = rt::Class::define("TOptionsTestDevice");
        cls.add_data("nLogPixelY", 600);
        return cls;
    }();
    // Each call gives a new object, so the two forms of a case never hold the same device.
    return Value(c.instantiate());
}

// The parameters are built when the tests are registered, before any SetUp has run. The two forms
// are therefore functions, called in the test body once the window system and the caches are
// fresh.
struct MadeCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* name;
    std::function<Value()> named;
    std::function<Value()> positional;
    bool shared;                          // the class answers the cached object
    std::vector<std::string_view> differ; // members two made objects cannot share
};

// The parameter comes through WithParamInterface because GraphicsTest already derives from
// ::testing::Test; TestWithParam would bring in a second Test base.
class GraphicsOptions : public GraphicsTest, public ::testing::WithParamInterface<MadeCase> {};

TEST_P(GraphicsOptions, MakeWhatThePositionalCallMakes) {
    const MadeCase& c = GetParam();
    // The named form goes first: in a shared case it is the call that fills the cache, and the
    // positional call must then find that same entry.
    const Value named = c.named();
    const Value positional = c.positional();
    // An ASSERT, because the object pointers are dereferenced below.
    ASSERT_TRUE(named.is_object() && positional.is_object());
    if (c.shared) {
        EXPECT_EQ(named.object_ptr(), positional.object_ptr());
    }
    EXPECT_TRUE(testing::equal_members(*named.object_ptr(), *positional.object_ptr(), c.differ));
    // In a shared case both values are one object, which thus gets End twice, once for each call
    // that handed it out.
    for (const Value& made : {named, positional})
        if (rt::obj_has_msg(made, "End"))
            rt::send(made, "End");
}

// A pattern bitmap for the brush made from a handle.
HBITMAP pattern() {
    // Rows of a bitmap given to CreateBitmap are padded to 16 bits, hence a short for 8 pixels.
    // The low byte comes first in memory: 0xAA is 10101010 and 0x55 is 01010101, which gives a
    // checkerboard.
    static const unsigned short rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    return CreateBitmap(8, 8, 1, 1, rows);
}

// In the positional forms each pair is a zero-based position and its value, and the count before
// them is one more than the last position used: at(12, ...) ends with position 11.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphicsOptions,
    ::testing::Values(
        MadeCase{"BrushSolid",
                 [] { return Value(TBrush::make({.nRGBColor = RGB(10, 20, 30)})); },
                 [] {
                     return Value(TBrush::make(at(2, {{1, RGB(10, 20, 30)}})));
                 },
                 true,
                 {}},
        MadeCase{"BrushHatch",
                 [] { return Value(TBrush::make({.cStyle = "DIAGCROSS", .nRGBColor = 255})); },
                 [] {
                     // A COLORREF keeps red in its low byte, so 255 is RGB(255, 0, 0).
                     return Value(TBrush::make(at(2, {{0, "DIAGCROSS"}, {1, 255}})));
                 },
                 true,
                 {}},
        MadeCase{"BrushResourceNumber",
                 [] { return Value(TBrush::make({.cBmpRes = 4711})); },
                 [] {
                     return Value(TBrush::make(at(4, {{3, 4711}})));
                 },
                 true,
                 {}},
        // Two bitmaps: a brush owns the one it is given.
        MadeCase{"BrushBitmapHandle",
                 [] { return Value(TBrush::make({.hBitmap = pattern()})); },
                 [] {
                     // Each form calls pattern() for itself, so the handles in the two brushes
                     // differ and are excused below.
                     return Value(TBrush::make(at(5, {{4, handle_value(pattern())}})));
                 },
                 false,
                 {"hBrush", "hBitmap", "cBmpFile"}},
        MadeCase{"FontFaceAndStyle",
                 [] {
                     return Value(TFont::make({.cFaceName = "Arial",
                                               .nHeight = -16,
                                               .lBold = true,
                                               .lItalic = true,
                                               .nCharSet = 0}));
                 },
                 [] {
                     // The character set 0 is passed outright at position 11, so zero counts here
                     // as a given value and not as an argument left out.
                     return Value(TFont::make(
                         at(12, {{0, "Arial"}, {2, -16}, {4, true}, {8, true}, {11, 0}})));
                 },
                 true,
                 {}},
        MadeCase{"FontEverything",
                 [] {
                     return Value(TFont::make({.cFaceName = "Courier New",
                                               .nWidth = 7,
                                               .nHeight = -13,
                                               .lFromUser = false,
                                               .lBold = false,
                                               .nEscapement = 900,
                                               .nOrientation = 900,
                                               .nWeight = 300,
                                               .lItalic = false,
                                               .lUnderline = true,
                                               .lStrikeOut = true,
                                               .nCharSet = 1,
                                               .nOutPrecision = 2,
                                               .nClipPrecision = 3,
                                               .nQuality = 4,
                                               .nPitchFamily = FIXED_PITCH | FF_MODERN}));
                 },
                 [] {
                     // Position 15 is skipped: it belongs to oDevice, the one option this case
                     // leaves unset. The false values are passed too, so that they are compared as
                     // given arguments.
                     return Value(TFont::make(at(17, {{0, "Courier New"},
                                                      {1, 7},
                                                      {2, -13},
                                                      {3, false},
                                                      {4, false},
                                                      {5, 900},
                                                      {6, 900},
                                                      {7, 300},
                                                      {8, false},
                                                      {9, true},
                                                      {10, true},
                                                      {11, 1},
                                                      {12, 2},
                                                      {13, 3},
                                                      {14, 4},
                                                      {16, FIXED_PITCH | FF_MODERN}})));
                 },
                 true,
                 {}},
        MadeCase{"FontForADevice",
                 [] {
                     return Value(TFont::make(
                         {.cFaceName = "Arial", .nHeight = -12, .oDevice = device().object_ref()}));
                 },
                 [] {
                     // The two forms pass different device objects and must still get the same
                     // font, so the identity of the device may not take part in the cache lookup.
                     return Value(TFont::make(at(16, {{0, "Arial"}, {2, -12}, {15, device()}})));
                 },
                 true,
                 {}},
        MadeCase{"FontModified",
                 [] {
                     rt::Ref<TFont> base = TFont::make({.cFaceName = "Arial", .nHeight = -12});
                     Value made(base->Modify({.nHeight = -20, .lUnderline = true}));
                     // The base is ended before the result is returned, so the modified font has
                     // to live on without it.
                     base->End({});
                     return made;
                 },
                 [] {
                     rt::Ref<TFont> base = TFont::make({.cFaceName = "Arial", .nHeight = -12});
                     // Modify counts positions in its own way: height is 0 and underline 3, where
                     // make has them at 2 and 9.
                     Value made = base->Modify(at(4, {{0, -20}, {3, true}}));
                     base->End({});
                     return made;
                 },
                 true,
                 {}},
        MadeCase{
            "PenForADevice",
            [] {
                // Pens are not shared: each form has its own GDI handle and its own device()
                // instance, so only hPen and oDevice may differ.
                return Value(TPen::make({.nStyle = PS_DASH,
                                         .nWidth = 3,
                                         .nColor = 255,
                                         .oDevice = device().object_ref()}));
            },
            [] {
                return Value(TPen::make(at(4, {{0, PS_DASH}, {1, 3}, {2, 255}, {3, device()}})));
            },
            false,
            {"hPen", "oDevice"}},
        MadeCase{"PenDefaults",
                 [] { return Value(TPen::make(TPen::NewOptions{})); },
                 [] { return Value(TPen::make()); },
                 false,
                 {"hPen"}},
        MadeCase{"Rect",
                 [] {
                     // The order is top, left, bottom, right, unlike the left, top, right, bottom
                     // of a Win32 RECT. The four numbers are all different, so two swapped sides
                     // would show as unequal members.
                     return Value(
                         TRect::make({.nTop = 5, .nLeft = 6, .nBottom = 154, .nRight = 205}));
                 },
                 [] {
                     return Value(TRect::make(at(4, {{0, 5}, {1, 6}, {2, 154}, {3, 205}})));
                 },
                 false,
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kestrel::graphics_test
