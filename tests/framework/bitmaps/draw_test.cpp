// The drawing primitives as pixels: gradient bands, box frames, the
// transparent key, the grey formula, alpha blending, stretched raster
// operations, halftone resizing and the effects.
#include "framework/bitmaps/canvas.h"
#include "runtime/function.h"
#include "runtime/value.h"
#include "source/state.h"
#include "source/winapi/bitmaps.h"
#include "source/winapi/draw.h"
#include "source/winapi/resources.h"

#include <win32/winuser_sys.h>

#include <climits>
#include <gtest/gtest.h>
#include <utility>

namespace kestrel::testing {
namespace {

// Paints onto small canvases through the framework's drawing calls and reads single pixels back,
// so that edges, corners and the first pixel outside a shape pin down the coordinate rules.
// Similar calls share a table of cases whose lambdas hide the different signatures, and one loop
// runs the same checks on them. The gradient is reached both directly and by name through the
// runtime. The effect tests make bitmaps instead, read them with pixel_of and look for their entry
// in the shared resource state, which is why the framework is reset around a test.
class Draw : public ::testing::Test {
protected:
    void SetUp() override { reset_framework(); }
    void TearDown() override { reset_framework(); }
};

const COLORREF kA = RGB(200, 0, 0), kB = RGB(0, 200, 0), kC = RGB(0, 0, 200), kD = RGB(90, 90, 90);
const COLORREF kPaper = RGB(255, 255, 255);

rt::Value segments(std::initializer_list<std::tuple<double, COLORREF, COLORREF>> segs) {
    rt::Value a = rt::Value::array();
    for (const auto& [f, from, to] : segs)
        a.array_ptr()->push_back(rt::Value::array(
            {rt::Value(f), rt::Value(static_cast<int>(from)), rt::Value(static_cast<int>(to))}));
    return a;
}

// The bounds go top, left, bottom, right, whereas the RECT taken by gradient starts with left. The
// function is called by name with runtime values, so the DC handle has to travel as an integer.
void gradient_fill_by_name(HDC dc, int t, int l, int b, int r, const rt::Value& segs) {
    const rt::Value dcv = rt::Value::integer(reinterpret_cast<std::intptr_t>(dc));
    rt::call_function("GRADIENTFILL", {dcv, t, l, b, r, segs});
}

TEST_F(Draw, SegmentedGradientPaintsEachSegmentToItsLastLine) {
    Canvas c(210, 110);
    // Bottom 99 is itself painted, right 199 is not. Half the height puts the seam between rows 49
    // and 50, so row 50 already starts at kC.
    gradient_fill_by_name(c.dc(), 0, 0, 99, 199, segments({{0.5, kA, kB}, {0.5, kC, kD}}));
    EXPECT_EQ(c.at(0, 0), kA);
    EXPECT_EQ(c.at(198, 50), kC);
    // A segment's last colour covers two rows, 48 and 49 here and 98 and 99 below; row 47 differs,
    // so the ramp moves right up to that pair.
    EXPECT_EQ(c.at(10, 49), c.at(10, 48));
    EXPECT_EQ(c.at(10, 99), c.at(10, 98));
    EXPECT_NE(c.at(10, 48), c.at(10, 47));
    EXPECT_EQ(c.at(199, 10), kPaper); // the right column stays
    EXPECT_EQ(c.at(10, 100), kPaper);

    // One whole segment is one plain gradient.
    Canvas one(40, 40), plain(40, 40);
    gradient_fill_by_name(one.dc(), 0, 0, 29, 29, segments({{1, kA, kC}}));
    gradient(plain.dc(), RECT{0, 0, 29, 29}, kA, kC, true);
    for (int y = 0; y < 40; ++y)
        ASSERT_EQ(one.at(5, y), plain.at(5, y)) << y;
}

TEST_F(Draw, GradientLinesStepInFixedPointAndEmptyExtentsPaintNothing) {
    Canvas c(20, 20);
    // {left, top, right, bottom}: ten rows from black toward red.
    gradient(c.dc(), RECT{0, 0, 4, 10}, RGB(0, 0, 0), RGB(100, 0, 0), true);
    // The step is the colour difference over the height, 100 / 10 = 10, so row 3 is 30 and row 9
    // is 90. The end colour 100 itself is never reached.
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(c.at(0, y), RGB(10 * y, 0, 0)) << y;
    EXPECT_EQ(c.at(0, 10), RGB(90, 0, 0)); // the last colour covers two rows
    EXPECT_EQ(c.at(4, 0), kPaper);

    gradient(c.dc(), RECT{10, 0, 11, 5}, kB, kB, false);
    EXPECT_EQ(c.at(10, 4), kB);
    EXPECT_EQ(c.at(11, 4), kB); // horizontal: the right column too

    Canvas empty(20, 20);
    const RECT nothing[] = {{0, 5, 10, 5}, {0, 9, 10, 3}}; // top = bottom; bottom above top
    for (const RECT& r : nothing)
        gradient(empty.dc(), r, kA, kB, true);
    gradient_fill_by_name(empty.dc(), 10, 0, 2, 10, segments({{1, kA, kB}}));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(empty.at(x, y), kPaper) << x << "," << y;
}

TEST_F(Draw, BoxesDrawLeftAndTopWithTheFirstPenAndTheRestWithTheSecond) {
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    ASSERT_NE(shadow, light);
    struct Case {
        const char* what;
        void (*draw)(HDC);
        COLORREF first, second;
    } cases[] = {
        {"plain", [](HDC dc) { wnd_box(dc, 2, 2, 10, 12); }, RGB(0, 0, 0), RGB(0, 0, 0)},
        {"sunken", [](HDC dc) { wnd_box_in(dc, 2, 2, 10, 12); }, shadow, light},
        {"raised", [](HDC dc) { wnd_box_raised(dc, 2, 2, 10, 12); }, light, shadow},
        {"2007", [](HDC dc) { wnd_box_2007(dc, 2, 2, 10, 12, RGB(1, 2, 3)); }, RGB(1, 2, 3),
         RGB(1, 2, 3)},
    };
    for (const auto& k : cases) {
        Canvas c(20, 20, RGB(128, 0, 128));
        k.draw(c.dc());
        // The arguments 2, 2, 10, 12 are top, left, bottom, right, and both far edges are
        // inclusive: the bottom line lies on row 10 and the right line on column 12.
        EXPECT_EQ(c.at(2, 5), k.first) << k.what << " left";
        EXPECT_EQ(c.at(6, 2), k.first) << k.what << " top";
        EXPECT_EQ(c.at(6, 10), k.second) << k.what << " bottom";
        EXPECT_EQ(c.at(12, 5), k.second) << k.what << " right";
        EXPECT_EQ(c.at(12, 2), k.second) << k.what << " top right";
        EXPECT_EQ(c.at(6, 6), RGB(128, 0, 128)) << k.what << " inside";
    }
    // Edges at the ends of int draw nothing on the canvas and overflow
    // nothing.
    Canvas far(20, 20, RGB(128, 0, 128));
    wnd_box(far.dc(), INT_MIN, INT_MIN, INT_MIN, INT_MIN);
    wnd_box_in(far.dc(), INT_MIN, INT_MAX, INT_MAX, INT_MIN);
    EXPECT_EQ(far.at(0, 0), RGB(128, 0, 128));
    Canvas r(30, 30);
    // Unlike in the plain boxes, the bottom edge is exclusive: given as 25, it puts the lower line
    // on row 24.
    EXPECT_TRUE(round_box(r.dc(), 2, 2, 25, 25, 6, 6, kC, 1));
    EXPECT_EQ(r.at(12, 2), kC);
    EXPECT_EQ(r.at(12, 24), kC);
    EXPECT_EQ(r.at(12, 12), kPaper); // the inside is not painted
    EXPECT_EQ(r.at(2, 2), kPaper);   // the corner is rounded off
}

HBITMAP keyed_bitmap(COLORREF key, COLORREF ink) {
    // Key colour in the left column, ink elsewhere.
    return make_bitmap(4, 4, [=](int x, int) { return x == 0 ? key : ink; });
}

TEST_F(Draw, TransparentDrawsLeaveTheKeyColourUntouched) {
    const COLORREF key = RGB(255, 0, 255), ink = RGB(10, 20, 30), back = RGB(0, 128, 0);
    HBITMAP bm = keyed_bitmap(key, ink);
    // The first two draws take top 2 and left 3, trans_bmp takes x 3 and y 2, so they all start at
    // the same pixel. The key written out in the stretched case has to stay equal to key above.
    struct Case {
        const char* what;
        void (*draw)(HDC, HBITMAP);
        int scale;
    } cases[] = {
        {"masked", [](HDC dc, HBITMAP b) { draw_masked(dc, b, 2, 3); }, 1},
        {"transparent", [](HDC dc, HBITMAP b) { draw_transparent(dc, b, 2, 3); }, 1},
        {"stretched",
         [](HDC dc, HBITMAP b) { trans_bmp(b, 4, 4, RGB(255, 0, 255), dc, 3, 2, 8, 8); }, 2},
    };
    for (const auto& k : cases) {
        Canvas c(20, 20, back);
        k.draw(c.dc(), bm);
        EXPECT_EQ(c.at(3, 2), back) << k.what;
        // At scale 2 the key column covers x 3 to 4 and y 2 to 9, so this reads (4, 9); ink then
        // runs from x 5 to 10, and x 11 is outside the bitmap.
        EXPECT_EQ(c.at(3 + k.scale - 1, 2 + 4 * k.scale - 1), back) << k.what;
        EXPECT_EQ(c.at(3 + k.scale, 2), ink) << k.what;
        EXPECT_EQ(c.at(3 + 4 * k.scale - 1, 2 + 4 * k.scale - 1), ink) << k.what;
        EXPECT_EQ(c.at(3 + 4 * k.scale, 2), back) << k.what;
    }
    DeleteObject(bm);

    // A bitmap of nothing but its key colour changes nothing.
    HBITMAP all_key = make_bitmap(4, 4, [=](int, int) { return key; });
    Canvas c(10, 10, back);
    draw_masked(c.dc(), all_key, 0, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(c.at(x, y), back);
    DeleteObject(all_key);
}

TEST_F(Draw, GreyDrawingFollowsTheFormulaAndSkipsTheKey) {
    // Each channel is divided by three before the sum, with the remainder dropped: 255 / 3 = 85,
    // plus 20 gives 105. For (1, 2, 2) the thirds are all 0, and a zero sum is not lifted, or the
    // result would be 20.
    struct Case {
        COLORREF in, out;
    } cases[] = {
        {RGB(30, 60, 90), RGB(80, 80, 80)},       // 10 + 20 + 30, lifted by 20
        {RGB(250, 250, 250), RGB(255, 255, 255)}, // 249 reaches 235
        {RGB(1, 2, 2), RGB(0, 0, 0)},             // thirds of nothing stay black
        {RGB(0, 0, 255), RGB(105, 105, 105)},
    };
    const COLORREF key = RGB(7, 7, 7);
    for (const auto& k : cases) {
        HBITMAP bm = make_bitmap(2, 1, [&](int x, int) { return x == 0 ? key : k.in; });
        Canvas c(4, 4, RGB(1, 100, 1));
        draw_gray(c.dc(), bm, 1, 1);
        EXPECT_EQ(c.at(1, 1), RGB(1, 100, 1)); // the key is not drawn
        EXPECT_EQ(c.at(2, 1), k.out);
        DeleteObject(bm);
    }
}

TEST_F(Draw, AlphaPaintBlendsWithinOneLevelOfTheFormula) {
    // A premultiplied 32-bit picture, opaque.
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = bmi.bmiHeader.biHeight = 2;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    for (int i = 0; i < 4; ++i)
        static_cast<std::uint32_t*>(bits)[i] = 0xff000000u | (200u << 16) | (100u << 8) | 50u;
    // Level 0 is replaced by 220, and the others keep only their low byte: 300 - 256 = 44. Level
    // 256 ends as 0, fully see-through, and not as 220, so zero is tested for before the level is
    // cut to a byte.
    struct Case {
        int level;
        int alpha; // the constant alpha it stands for
    } cases[] = {{0, 220}, {128, 128}, {255, 255}, {256, 0}, {300, 44}};
    for (const auto& k : cases) {
        Canvas c(4, 4);
        ab_paint(c.dc(), 1, 1, bm, k.level);
        const COLORREF got = c.at(1, 1);
        const double a = k.alpha / 255.0;
        const double want[3] = {200 * a + 255 * (1 - a), 100 * a + 255 * (1 - a),
                                50 * a + 255 * (1 - a)};
        EXPECT_NEAR(GetRValue(got), want[0], 1.01) << k.level;
        EXPECT_NEAR(GetGValue(got), want[1], 1.01) << k.level;
        EXPECT_NEAR(GetBValue(got), want[2], 1.01) << k.level;
    }
    DeleteObject(bm);
}

TEST_F(Draw, StretchedBitmapAppliesTheOperationOnceAndNegativeColumnsStayLeft) {
    const COLORREF ink = RGB(10, 20, 30);
    HBITMAP bm = make_bitmap(2, 2, [=](int, int) { return ink; });
    Canvas c(10, 10);
    // The inverse of the ink is 255 - 10, 255 - 20, 255 - 30. Applied twice, the operation would
    // give back the ink itself.
    draw_bitmap(c.dc(), bm, 1, 1, 4, 4, NOTSRCCOPY);
    EXPECT_EQ(c.at(1, 1), RGB(245, 235, 225));
    EXPECT_EQ(c.at(4, 4), RGB(245, 235, 225));
    EXPECT_EQ(c.at(5, 5), kPaper);

    Canvas n(10, 10);
    // Zero width and height mean the bitmap's own size, and operation 0 a plain copy. At left -1
    // only the second bitmap column is visible, in canvas column 0; the read at column 9 shows
    // that the negative value is not counted from the right edge.
    draw_bitmap(n.dc(), bm, 0, -1, 0, 0, 0);
    EXPECT_EQ(n.at(0, 0), ink);
    EXPECT_EQ(n.at(1, 0), kPaper);
    EXPECT_EQ(n.at(9, 0), kPaper);
    DeleteObject(bm);
}

// A width of 0 marks a case that must return null; the loop then moves on without reading kind, so
// kind may be null.
struct Effect {
    const char* what;
    HBITMAP (*make)(HBITMAP);
    int width, height; // 0 x 0: no bitmap
    const char* kind;
};

// A halftone resize of a flat picture stays flat, whether a target pixel
// averages a box of several source pixels or of one (shrinking by less than
// two), and the source is left as it was.
TEST_F(Draw, HalftoneResizeKeepsAFlatColourAtEveryScale) {
    const COLORREF flat = RGB(30, 140, 220);
    HBITMAP src = make_bitmap(100, 100, [&](int, int) { return flat; });
    for (const auto& [w, h] : {std::pair{75, 75}, std::pair{99, 40}, std::pair{30, 100}}) {
        HBITMAP out = resize_bmp(src, w, h, true);
        ASSERT_TRUE(out) << w << "x" << h;
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                wrong += pixel_of(out, x, y) != flat;
        EXPECT_EQ(wrong, 0) << w << "x" << h;
        DeleteObject(out);
    }
    EXPECT_EQ(pixel_of(src, 99, 99), flat);
    DeleteObject(src);
}

TEST_F(Draw, EffectsMakeListedBitmapsAndRefuseEmptySizes) {
    using rt::Value;
    // A height left out or 0, or a width of 0, follows the 100 x 40 source: width 50 gives 50 * 40
    // / 100 = 20, height 80 gives 80 * 100 / 40 = 200. Width 0 without a height leaves nothing to
    // follow and is refused.
    const Effect cases[] = {
        {"half", [](HBITMAP b) { return resize_img(b, Value(50), Value()); }, 50, 20,
         "BMP -> ResizeImg"},
        {"double width", [](HBITMAP b) { return resize_img(b, Value(200), Value(40)); }, 200, 40,
         "BMP -> ResizeImg"},
        {"height follows", [](HBITMAP b) { return resize_img(b, Value(50), Value(0)); }, 50, 20,
         "BMP -> ResizeImg"},
        {"width follows", [](HBITMAP b) { return resize_img(b, Value(0), Value(80)); }, 200, 80,
         "BMP -> ResizeImg"},
        {"width 0", [](HBITMAP b) { return resize_img(b, Value(0), Value()); }, 0, 0, nullptr},
        {"negative", [](HBITMAP b) { return resize_img(b, Value(-5), Value(10)); }, 0, 0, nullptr},
        {"bright", [](HBITMAP b) { return bright_img(nullptr, b, 40); }, 100, 40,
         "BMP -> BrightImg"},
        {"blur", [](HBITMAP b) { return blur(b, 2); }, 100, 40, "BMP -> Blur"},
        {"blur 0", [](HBITMAP b) { return blur(b, 0); }, 0, 0, nullptr},
        {"blur negative", [](HBITMAP b) { return blur(b, -3); }, 0, 0, nullptr},
    };
    HBITMAP src =
        make_bitmap(100, 40, [](int x, int) { return x < 50 ? RGB(0, 0, 0) : RGB(240, 240, 240); });
    for (const auto& k : cases) {
        resource_state().reset();
        HBITMAP out = k.make(src);
        if (k.width == 0) {
            EXPECT_EQ(out, nullptr) << k.what;
            continue;
        }
        ASSERT_TRUE(out) << k.what;
        EXPECT_EQ(bmp_width(out), k.width) << k.what;
        EXPECT_EQ(bmp_height(out), k.height) << k.what;
        ASSERT_EQ(resource_state().entries.size(), 1u) << k.what;
        EXPECT_EQ(resource_state().entries[0].kind, k.kind) << k.what;
        delete_object(out);
    }
    DeleteObject(src);
}

TEST_F(Draw, EffectPixels) {
    HBITMAP src =
        make_bitmap(5, 1, [](int x, int) { return x < 2 ? RGB(0, 0, 0) : RGB(250, 10, 100); });
    HBITMAP bright = bright_img(nullptr, src, 20);
    EXPECT_EQ(pixel_of(bright, 0, 0), RGB(20, 20, 20));
    // Channels are clamped one by one: 250 + 20 stops at 255 while 10 and 100 move to 30 and 120.
    // Darkening does the same at the other end, where 10 - 50 stops at 0.
    EXPECT_EQ(pixel_of(bright, 4, 0), RGB(255, 30, 120));
    HBITMAP dark = bright_img(nullptr, src, -50);
    EXPECT_EQ(pixel_of(dark, 4, 0), RGB(200, 0, 50));
    // Radius 1: the window holds the pixels inside the image only.
    HBITMAP soft = blur(src, 1);
    EXPECT_EQ(pixel_of(soft, 0, 0), RGB(0, 0, 0));
    // Pixel 1 averages pixels 0 to 2, of which only the last is coloured: 250 / 3, 10 / 3 and 100
    // / 3 with fractions dropped. Pixel 4 has only two pixels to average, and a fixed divisor of
    // three would darken it.
    EXPECT_EQ(pixel_of(soft, 1, 0), RGB(83, 3, 33));
    EXPECT_EQ(pixel_of(soft, 4, 0), RGB(250, 10, 100));
    for (HBITMAP b : {bright, dark, soft})
        delete_object(b);

    // Blur keeps to 24 and 32 bits.
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    // BITMAPINFO declares one colour entry, but an 8-bit bitmap with no colour count set has a
    // table of 256, which CreateDIBSection reads; hence the larger, zero-filled buffer under this
    // pointer.
    auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
    bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi->bmiHeader.biWidth = bmi->bmiHeader.biHeight = 4;
    bmi->bmiHeader.biPlanes = 1;
    bmi->bmiHeader.biBitCount = 8;
    void* bits = nullptr;
    HBITMAP eight = CreateDIBSection(nullptr, bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(eight);
    EXPECT_EQ(blur(eight, 2), nullptr);
    DeleteObject(eight);
    DeleteObject(src);
}

} // namespace
} // namespace kestrel::testing
