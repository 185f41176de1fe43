/*
 * Checks DrawFrameControl, which paints check boxes, radio buttons, push buttons, caption buttons,
 * scroll arrows and menu marks. Each table row draws one control in one state on a fresh canvas
 * and compares a few telling pixels with system colours, so a row pins down edge, face and glyph
 * position without storing a whole image. Two further tests cover the adjusted rectangle and the
 * arguments that must be refused without painting.
 */
#include "platform/user/look/canvas.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

// Has to match the default background of Canvas, since samples with a negative colour are compared
// with it.
constexpr COLORREF kBack = RGB(1, 2, 3);

// One control drawn into a fresh canvas; sample points are checked against
// system colours (or the untouched background when the index is -1).
struct Sample {
    // The third number is a system colour index, not a colour value; it goes through sys() before
    // the comparison.
    int x, y, color;
};
// The samples are relative to the canvas, not to the control's rectangle. The two coincide here
// because each rectangle in the table starts at (0, 0).
struct ControlCase {
    const char* name;
    RECT rect;
    UINT type, state;
    std::vector<Sample> samples;
};

class FrameControlTable : public ::testing::TestWithParam<ControlCase> {};

TEST_P(FrameControlTable, Pixels) {
    const ControlCase& c = GetParam();
    // Larger than the biggest control in the table, 26 x 26, so samples just outside a control can
    // be checked for background.
    Canvas cv(32, 32);
    // A copy, because the call takes a pointer it may write through and the parameter is const.
    RECT r = c.rect;
    // Stops the row if the control is refused, as its samples would then only repeat the same
    // failure.
    ASSERT_TRUE(DrawFrameControl(cv.dc(), &r, c.type, c.state)) << c.name;
    for (const Sample& s : c.samples) {
        COLORREF want = s.color < 0 ? kBack : sys(s.color);
        EXPECT_EQ(cv.at(s.x, s.y), want) << c.name << " at " << s.x << "," << s.y;
    }
}

// A 13 x 13 check box at (0, 0): sunken edge, white box, 7 x 7 mark from
// (3, 3); the mark's bottom tip is at (5, 9), its top-right end at (9, 3).
const ControlCase kControls[] = {
    {"check box, clear",
     {0, 0, 13, 13},
     DFC_BUTTON,
     DFCS_BUTTONCHECK,
     {{0, 0, COLOR_BTNSHADOW},
      {12, 12, COLOR_BTNHIGHLIGHT},
      {1, 1, COLOR_3DDKSHADOW},
      {11, 11, COLOR_3DLIGHT},
      {5, 9, COLOR_WINDOW},
      {6, 6, COLOR_WINDOW},
      {13, 6, -1}}},
    {"check box, checked",
     {0, 0, 13, 13},
     DFC_BUTTON,
     DFCS_BUTTONCHECK | DFCS_CHECKED,
     {{5, 9, COLOR_WINDOWTEXT}, {9, 3, COLOR_WINDOWTEXT}, {3, 3, COLOR_WINDOW}}},
    {"check box, checked and disabled",
     {0, 0, 13, 13},
     DFC_BUTTON,
     DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE,
     {{5, 9, COLOR_BTNSHADOW}, {3, 3, COLOR_BTNFACE}}},
    {"check box, pushed",
     {0, 0, 13, 13},
     DFC_BUTTON,
     DFCS_BUTTONCHECK | DFCS_PUSHED,
     {{6, 6, COLOR_BTNFACE}}},
    {"check box, flat",
     {0, 0, 13, 13},
     DFC_BUTTON,
     DFCS_BUTTONCHECK | DFCS_FLAT,
     {{0, 0, COLOR_BTNSHADOW}, {12, 12, COLOR_BTNSHADOW}, {1, 1, COLOR_WINDOW}}},
    {"check box centred in a wide rectangle",
     {0, 0, 21, 13},
     DFC_BUTTON,
     DFCS_BUTTONCHECK,
     {{3, 6, -1}, {4, 0, COLOR_BTNSHADOW}, {16, 12, COLOR_BTNHIGHLIGHT}, {17, 6, -1}}},
    // Twice the size: the mark is drawn in 2 x 2 blocks from (6, 6), its
    // tip at (10..11, 18..19), its top-right end at (18..19, 6..7).
    {"large check box, checked",
     {0, 0, 26, 26},
     DFC_BUTTON,
     DFCS_BUTTONCHECK | DFCS_CHECKED,
     {{10, 18, COLOR_WINDOWTEXT},
      {11, 19, COLOR_WINDOWTEXT},
      {19, 6, COLOR_WINDOWTEXT},
      {6, 6, COLOR_WINDOW},
      {20, 20, COLOR_WINDOW}}},
    {"large radio, checked",
     {0, 0, 24, 24},
     DFC_BUTTON,
     DFCS_BUTTONRADIO | DFCS_CHECKED,
     {{8, 10, COLOR_WINDOWTEXT}, {15, 13, COLOR_WINDOWTEXT}, {7, 7, COLOR_WINDOW}}},
    {"radio, clear",
     {0, 0, 12, 12},
     DFC_BUTTON,
     DFCS_BUTTONRADIO,
     {{0, 0, -1},
      {11, 11, -1},
      {5, 0, COLOR_BTNSHADOW},
      {6, 11, COLOR_BTNHIGHLIGHT},
      {5, 1, COLOR_3DDKSHADOW},
      {6, 10, COLOR_3DLIGHT},
      {5, 5, COLOR_WINDOW}}},
    {"radio, checked",
     {0, 0, 12, 12},
     DFC_BUTTON,
     DFCS_BUTTONRADIO | DFCS_CHECKED,
     {{5, 5, COLOR_WINDOWTEXT}, {6, 6, COLOR_WINDOWTEXT}, {4, 4, COLOR_WINDOW}}},
    {"radio, disabled",
     {0, 0, 12, 12},
     DFC_BUTTON,
     DFCS_BUTTONRADIO | DFCS_CHECKED | DFCS_INACTIVE,
     {{5, 5, COLOR_BTNSHADOW}, {3, 3, COLOR_BTNFACE}}},
    {"push button",
     {0, 0, 20, 10},
     DFC_BUTTON,
     DFCS_BUTTONPUSH,
     {{0, 0, COLOR_BTNHIGHLIGHT},
      {19, 9, COLOR_3DDKSHADOW},
      {1, 1, COLOR_3DLIGHT},
      {18, 8, COLOR_BTNSHADOW},
      {10, 5, COLOR_BTNFACE}}},
    {"push button, pushed",
     {0, 0, 20, 10},
     DFC_BUTTON,
     DFCS_BUTTONPUSH | DFCS_PUSHED,
     {{0, 0, COLOR_3DDKSHADOW}, {19, 9, COLOR_BTNHIGHLIGHT}, {1, 1, COLOR_BTNSHADOW}}},
    {"push button, flat",
     {0, 0, 20, 10},
     DFC_BUTTON,
     DFCS_BUTTONPUSH | DFCS_FLAT,
     {{0, 0, COLOR_BTNSHADOW}, {19, 9, COLOR_BTNSHADOW}, {1, 1, COLOR_BTNFACE}}},
    {"push button, latched: dithered face",
     {0, 0, 20, 10},
     DFC_BUTTON,
     DFCS_BUTTONPUSH | DFCS_CHECKED,
     {{0, 0, COLOR_3DDKSHADOW}}},
    // A 16 x 14 caption button: the close cross centred in the face, from
    // (4, 3) to (11, 9).
    {"close button",
     {0, 0, 16, 14},
     DFC_CAPTION,
     DFCS_CAPTIONCLOSE,
     {{0, 0, COLOR_BTNHIGHLIGHT},
      {15, 13, COLOR_3DDKSHADOW},
      {4, 3, COLOR_BTNTEXT},
      {7, 6, COLOR_BTNTEXT},
      {11, 9, COLOR_BTNTEXT},
      {7, 3, COLOR_BTNFACE}}},
    {"close button, pushed: the glyph moves down and right",
     {0, 0, 16, 14},
     DFC_CAPTION,
     DFCS_CAPTIONCLOSE | DFCS_PUSHED,
     {{0, 0, COLOR_3DDKSHADOW}, {5, 4, COLOR_BTNTEXT}, {4, 3, COLOR_BTNFACE}}},
    {"close button, disabled: etched",
     {0, 0, 16, 14},
     DFC_CAPTION,
     DFCS_CAPTIONCLOSE | DFCS_INACTIVE,
     {{4, 3, COLOR_BTNSHADOW}, {12, 10, COLOR_BTNHIGHLIGHT}}},
    {"minimise button",
     {0, 0, 16, 14},
     DFC_CAPTION,
     DFCS_CAPTIONMIN,
     {{5, 9, COLOR_BTNTEXT}, {10, 10, COLOR_BTNTEXT}, {7, 5, COLOR_BTNFACE}}},
    {"maximise button",
     {0, 0, 16, 14},
     DFC_CAPTION,
     DFCS_CAPTIONMAX,
     {{3, 2, COLOR_BTNTEXT}, {11, 10, COLOR_BTNTEXT}, {7, 6, COLOR_BTNFACE}}},
    {"scroll up arrow",
     {0, 0, 16, 16},
     DFC_SCROLL,
     DFCS_SCROLLUP,
     {{7, 6, COLOR_BTNTEXT}, {4, 9, COLOR_BTNTEXT}, {10, 9, COLOR_BTNTEXT}, {4, 6, COLOR_BTNFACE}}},
    {"scroll down arrow, pushed and flat",
     {0, 0, 16, 16},
     DFC_SCROLL,
     DFCS_SCROLLDOWN | DFCS_PUSHED,
     {{0, 0, COLOR_BTNSHADOW}, {15, 15, COLOR_BTNSHADOW}, {8, 10, COLOR_BTNTEXT}}},
    {"scroll right arrow, disabled",
     {0, 0, 16, 16},
     DFC_SCROLL,
     DFCS_SCROLLRIGHT | DFCS_INACTIVE,
     {{6, 4, COLOR_BTNSHADOW}, {10, 8, COLOR_BTNHIGHLIGHT}}},
    {"menu check mark: black on white",
     {0, 0, 13, 13},
     DFC_MENU,
     DFCS_MENUCHECK,
     {{0, 0, COLOR_WINDOW}, {5, 9, COLOR_WINDOWTEXT}, {9, 3, COLOR_WINDOWTEXT}}},
    {"menu arrow",
     {0, 0, 13, 13},
     DFC_MENU,
     DFCS_MENUARROW,
     {{4, 3, COLOR_WINDOWTEXT}, {7, 6, COLOR_WINDOWTEXT}, {8, 6, COLOR_WINDOW}}},
    {"transparent check box keeps the background",
     {0, 0, 13, 13},
     DFC_BUTTON,
     DFCS_BUTTONCHECK | DFCS_TRANSPARENT,
     {{6, 6, -1}, {0, 0, COLOR_BTNSHADOW}}},
};

// Some rows follow from arithmetic. In a 21 x 13 rectangle the check box is a 13 pixel square
// starting at (21 - 13) / 2 = 4, so it fills columns 4 to 16, and columns 3 and 17 stay
// background. Pushing a caption button moves its glyph by one, from (4,3) to (5,4). A disabled
// glyph is drawn in shadow with a highlight copy one pixel down and right, which puts the cross's
// end (11,9) at (12,10). The latched button is sampled at its edge, as a dithered face has no
// single colour to expect.
INSTANTIATE_TEST_SUITE_P(Controls, FrameControlTable, ::testing::ValuesIn(kControls));

TEST(DrawFrameControl, AdjustRectGivesTheFace) {
    Canvas cv(20, 20);
    RECT r{0, 0, 20, 16};
    // A push button has a two-line edge, so its face is the rectangle less 2 on every side: 20 x
    // 16 becomes {2,2,18,14}. Without DFCS_ADJUSTRECT this test would have nothing to read back.
    ASSERT_TRUE(DrawFrameControl(cv.dc(), &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT));
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 18);
    EXPECT_EQ(r.bottom, 14);
}

TEST(DrawFrameControl, RefusesWhatItCannotDraw) {
    Canvas cv(16, 16);
    RECT r{0, 0, 16, 16};
    EXPECT_FALSE(DrawFrameControl(cv.dc(), &r, 99, 0));
    // The type is valid here and in the next call, but 0x7f names no caption button or scroll
    // arrow, so the state has to be checked too and not just the type.
    EXPECT_FALSE(DrawFrameControl(cv.dc(), &r, DFC_CAPTION, 0x7f));
    EXPECT_FALSE(DrawFrameControl(cv.dc(), &r, DFC_SCROLL, 0x7f));
    EXPECT_FALSE(DrawFrameControl(cv.dc(), nullptr, DFC_BUTTON, DFCS_BUTTONPUSH));
    EXPECT_FALSE(DrawFrameControl(reinterpret_cast<HDC>(0x55), &r, DFC_BUTTON, DFCS_BUTTONPUSH));
    // The centre pixel would be covered by the face of any button filling this rectangle, so
    // background here shows that the refusals came before any painting.
    EXPECT_EQ(cv.at(8, 8), kBack);
}

} // namespace
} // namespace kestrel::test
