// TWindow's options structs against the positional calls they stand for:
// each case makes or drives one window through the struct and one through
// Args, and the two must end up the same.
#include "paint_windows.h"

#include "source/winapi/dispatch.h"
#include "support/options_cases.h"

#include <win32/wingdi.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kestrel::window_test {
namespace {

using rt::Value;
using testing::at;
using testing::equal_members;

class WindowOptions : public WindowTest {};

// What both forms of a case are given: the same brush, parent and font.
struct Shared {
    // A Shared is made anew in each test that declares one. Both windows of a case get these same
    // objects, so a difference between them can't come from what they were given.
    rt::Ref<TBrush> brush = TBrush::make({.cStyle = "DIAGCROSS", .nRGBColor = RGB(0, 128, 0)});
    rt::Ref<TWindow> parent = TWindow::make({.lPixel = true});
    rt::Ref<TFont> font = TFont::make({.cFaceName = "Arial", .nHeight = -20, .lBold = true});
};

// Both forms are functions, not ready values, because the cases are registered before any test
// runs, while the brush and the parent exist only once a test has made its Shared.
struct NewCase {
    // Becomes the last part of the test's name, so it must be unique in its suite and free of
    // spaces and punctuation.
    const char* name;
    std::function<TWindow::NewOptions(const Shared&)> options;
    std::function<std::vector<Value>(const Shared&)> positional;
};

// WindowOptions is already a test fixture, so only the parameter interface is added to it.
class WindowNewOptions : public WindowOptions, public ::testing::WithParamInterface<NewCase> {};

// Makes one window from the struct and one from the argument list, then compares the objects'
// members first and after that what Windows reports: rectangle, style and title.
TEST_P(WindowNewOptions, GiveTheWindowThePositionalCallGives) {
    const NewCase& c = GetParam();
    const Shared shared;
    rt::Ref<TWindow> named = TWindow::make(c.options(shared));
    rt::Ref<TWindow> positional = TWindow::make(c.positional(shared));
    // Both handles are used below, so the test stops here if either window wasn't made.
    ASSERT_TRUE(named && positional);
    // Each window has scroll-bar objects of its own.
    EXPECT_TRUE(equal_members(*named, *positional, {"hWnd", "oVScroll", "oHScroll"}));
    // These members were left out of the comparison above because the objects differ, so what is
    // compared is whether each window has the bar at all.
    for (const char* bar : {"oVScroll", "oHScroll"})
        EXPECT_EQ(named->get(bar).is_object(), positional->get(bar).is_object()) << bar;
    RECT a{}, b{};
    GetWindowRect(named->hwnd(), &a);
    GetWindowRect(positional->hwnd(), &b);
    EXPECT_TRUE(EqualRect(&a, &b));
    // The style has the caption, border and scroll-bar bits, which a mismatch in lCaption, cBorder
    // or lVScroll would change even where the rectangles agree.
    EXPECT_EQ(GetWindowLongA(named->hwnd(), GWL_STYLE),
              GetWindowLongA(positional->hwnd(), GWL_STYLE));
    // GetWindowTextA cuts a longer title to 63 characters and a terminator, far more than the
    // titles used here need.
    char ta[64] = {}, tb[64] = {};
    GetWindowTextA(named->hwnd(), ta, sizeof ta);
    GetWindowTextA(positional->hwnd(), tb, sizeof tb);
    EXPECT_STREQ(ta, tb);
}

// Each pair given to at() is a zero-based argument position and its value, with the full length of
// the list in front. The first case sets nothing on either side, so it compares the defaults of
// the struct with those of an empty call.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowNewOptions,
    ::testing::Values(NewCase{"Defaults", [](const Shared&) { return TWindow::NewOptions{}; },
                              [](const Shared&) { return std::vector<Value>{}; }},
                      NewCase{"PixelsTitleAndBrush",
                              [](const Shared& s) {
                                  return TWindow::NewOptions{.nTop = 10,
                                                             .nLeft = 10,
                                                             .nBottom = 409,
                                                             .nRight = 609,
                                                             .cTitle = "Demo",
                                                             .oBrush = s.brush,
                                                             .lPixel = true};
                              },
                              [](const Shared& s) {
                                  // Positions 0 to 3 are top, left, bottom and right, 4 the title,
                                  // 7 the brush and 20 the switch to pixels.
                                  return at(21, {{0, 10},
                                                 {1, 10},
                                                 {2, 409},
                                                 {3, 609},
                                                 {4, "Demo"},
                                                 {7, Value(s.brush)},
                                                 {20, true}});
                              }},
                      NewCase{"CellsWithoutCaptionButScrollBars",
                              [](const Shared&) {
                                  // lPixel is left out, so the four numbers are rows and columns.
                                  // With both scroll bars asked for, the check of the bar objects
                                  // has something to find.
                                  return TWindow::NewOptions{.nTop = 1,
                                                             .nLeft = 2,
                                                             .nBottom = 11,
                                                             .nRight = 42,
                                                             .lVScroll = true,
                                                             .lHScroll = true,
                                                             .cBorder = "NONE",
                                                             .lCaption = false};
                              },
                              [](const Shared&) {
                                  // The scroll bars are at 10 and 11, the border at 15 and the
                                  // caption at 17. The caption is an explicit false, which isn't
                                  // the same as leaving the position out.
                                  return at(21, {{0, 1},
                                                 {1, 2},
                                                 {2, 11},
                                                 {3, 42},
                                                 {10, true},
                                                 {11, true},
                                                 {15, "NONE"},
                                                 {17, false}});
                              }},
                      NewCase{"StyleColoursAndParent",
                              [](const Shared& s) {
                                  // A WS_CHILD window can't be created without a parent, so nStyle
                                  // and oWnd belong together here. nTop and nLeft are left to
                                  // their defaults, as positions 0 and 1 are in the list below.
                                  return TWindow::NewOptions{.nBottom = 100,
                                                             .nRight = 200,
                                                             .nStyle = WS_CHILD | WS_BORDER,
                                                             .oWnd = s.parent,
                                                             .nClrFore = RGB(255, 255, 0),
                                                             .nClrBack = RGB(0, 0, 128),
                                                             .lPixel = true};
                              },
                              [](const Shared& s) {
                                  // The style is at 5, the parent at 9 and the two colours at 12
                                  // and 13, text before background.
                                  return at(21, {{2, 100},
                                                 {3, 200},
                                                 {5, WS_CHILD | WS_BORDER},
                                                 {9, Value(s.parent)},
                                                 {12, RGB(255, 255, 0)},
                                                 {13, RGB(0, 0, 128)},
                                                 {20, true}});
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

// Activate's blocks and show state, by name and by position, while a loop
// runs (so neither call runs one of its own).
TEST_F(WindowOptions, ActivateByNameStoresWhatThePositionalCallStores) {
    // The blocks are made once and handed to both windows, so the members can be compared as the
    // very same block and not just as two blocks that do the same.
    const Value clicked = rt::make_block([] {});
    const Value rclicked = rt::make_block([] {});
    const Value painted = rt::make_block([] {});
    const Value valid = rt::make_block([] { return true; });
    const Value dropped = rt::make_block([] {});
    rt::Ref<TWindow> named = TWindow::make({.lPixel = true});
    rt::Ref<TWindow> positional = TWindow::make({.lPixel = true});
    {
        // Has to cover both calls. Without it the first Activate would start a loop, and nothing
        // in this test ends one.
        LoopRunningScope running;
        named->Activate({.cShow = "MAXIMIZED",
                         .bLClicked = clicked,
                         .bRClicked = rclicked,
                         .bPainted = painted,
                         .bValid = valid,
                         .bDropFiles = dropped});
        // Position 0 is the show state, 1 and 2 the click blocks, 5 the paint block, 16 the valid
        // block and 17 the drop block, in a list of 19.
        positional->Activate(at(19, {{0, "MAXIMIZED"},
                                     {1, clicked},
                                     {2, rclicked},
                                     {5, painted},
                                     {16, valid},
                                     {17, dropped}}));
    }
    // Shows that the block was stored at all. Two windows that had both dropped it would still be
    // equal to each other.
    EXPECT_TRUE(named->member(TWindow::k_bPainted).same(painted));
    // Only one of the two can have the focus.
    EXPECT_TRUE(equal_members(*named, *positional, {"hWnd", "lFocused"}));
    EXPECT_TRUE(IsZoomed(named->hwnd()));
    // The extended style includes WS_EX_ACCEPTFILES, so a window that takes dropped files differs
    // here from one that doesn't.
    EXPECT_EQ(GetWindowLongA(named->hwnd(), GWL_EXSTYLE),
              GetWindowLongA(positional->hwnd(), GWL_EXSTYLE));
}

// The drawing methods leave the same pixels, and Move the same rectangle.
struct DrawCase {
    const char* name;
    // Each function gets a window of its own and may make several calls on it, as the Move case
    // does.
    std::function<void(TWindow&, const Shared&)> named;
    std::function<void(TWindow&, const Shared&)> positional;
};

class WindowDrawOptions : public WindowOptions, public ::testing::WithParamInterface<DrawCase> {};

// Draws on two windows of the same size, one with each form, and compares their client areas pixel
// by pixel on the screen.
TEST_P(WindowDrawOptions, DrawWhatThePositionalCallDraws) {
    const DrawCase& c = GetParam();
    const Shared shared;
    auto a = top_window({10, 10, 220, 140});
    // Placed clear of the first window, which spans x = 10 to 230, because GetPixel reads the
    // screen and a covered part can't be compared.
    auto b = top_window({300, 10, 220, 140});
    // Lets the windows paint themselves first. A paint still waiting could otherwise erase what
    // the case draws.
    pump();
    c.named(*a, shared);
    c.positional(*b, shared);
    // Moved by the same distance, each from where it was; the focus is on
    // the one made last.
    EXPECT_TRUE(equal_members(*a, *b, {"hWnd", "nLeft", "nRight", "lFocused"}));
    // nRight was left out above because the windows stand in different places, so the widths are
    // compared in its stead.
    EXPECT_EQ(a->nWidth({}).as_int(), b->nWidth({}).as_int());
    RECT client{}, other{};
    GetClientRect(a->hwnd(), &client);
    GetClientRect(b->hwnd(), &other);
    // Equal client areas let the loop below use the size of the first window for both.
    EXPECT_TRUE(EqualRect(&client, &other));
    const HDC da = ::GetDC(a->hwnd());
    const HDC db = ::GetDC(b->hwnd());
    int differing = 0, drawn = 0;
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x) {
            const COLORREF pa = GetPixel(da, x, y);
            // Adds 1 for each pixel that differs, so a failure reports how many there are in one
            // message.
            differing += pa != GetPixel(db, x, y);
            // Takes COLOR_WINDOW as the colour of an untouched client area. Without this count,
            // two windows left blank by both forms would pass as equal.
            drawn += pa != GetSysColor(COLOR_WINDOW);
        }
    ::ReleaseDC(a->hwnd(), da);
    ::ReleaseDC(b->hwnd(), db);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(drawn, 0) << "the case draws nothing to compare";
}

// An 8 x 6 green bitmap for one drawing.
class GreenBitmap {
public:
    GreenBitmap() {
        const HDC screen = ::GetDC(nullptr);
        // Made to match the screen's DC, not the memory DC: a new memory DC holds a monochrome
        // bitmap, and a bitmap compatible with it would have no green.
        bitmap_ = CreateCompatibleBitmap(screen, 8, 6);
        const HDC dc = CreateCompatibleDC(screen);
        const HGDIOBJ old = SelectObject(dc, bitmap_);
        const HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
        // FillRect leaves out the right and bottom edges, so 8 and 6 cover columns 0 to 7 and rows
        // 0 to 5, the whole bitmap.
        const RECT all{0, 0, 8, 6};
        FillRect(dc, &all, green);
        DeleteObject(green);
        // The bitmap must be taken out of this DC before it is used, since a bitmap can be
        // selected into only one DC at a time.
        SelectObject(dc, old);
        DeleteDC(dc);
        ::ReleaseDC(nullptr, screen);
    }
    ~GreenBitmap() { DeleteObject(bitmap_); }
    // A copy would hold the same handle, and the bitmap would be deleted twice.
    GreenBitmap(const GreenBitmap&) = delete;
    GreenBitmap& operator=(const GreenBitmap&) = delete;
    // Hands out the handle but keeps ownership, so this object has to outlive any drawing made
    // with the value.
    Value handle() const { return handle_value(bitmap_); }

private:
    HBITMAP bitmap_;
};

// The struct and the list of each case must carry the same values; a change to one side alone
// makes the pixels differ.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowDrawOptions,
    ::testing::Values(
        DrawCase{"Say",
                 [](TWindow& w, const Shared& s) {
                     w.Say({.nRow = 12,
                            .nCol = 8,
                            .xText = "Kestrel",
                            .xClrFore = RGB(200, 0, 0),
                            .nClrBack = RGB(0, 0, 80),
                            .oFont = s.font,
                            .lPixel = true});
                 },
                 [](TWindow& w, const Shared& s) {
                     // Row and column are at 0 and 1, the text at 2, the colours at 3 and 4, the
                     // font at 5 and the pixel switch at 6.
                     w.Say(at(9, {{0, 12},
                                  {1, 8},
                                  {2, "Kestrel"},
                                  {3, RGB(200, 0, 0)},
                                  {4, RGB(0, 0, 80)},
                                  {5, Value(s.font)},
                                  {6, true}}));
                 }},
        DrawCase{"SayWithAColourStringInCells",
                 [](TWindow& w, const Shared&) {
                     // xText is a number and xClrFore a string here, where the case above passes a
                     // string and a number. lPixel is left out, so row 2 and column 1 are cells.
                     w.Say({.nRow = 2, .nCol = 1, .xText = 12345, .xClrFore = "W+/B"});
                 },
                 [](TWindow& w, const Shared&) {
                     w.Say(at(4, {{0, 2}, {1, 1}, {2, 12345}, {3, "W+/B"}}));
                 }},
        DrawCase{"SayRect",
                 [](TWindow& w, const Shared&) {
                     w.SayRect({.nRow = 3,
                                .nCol = 2,
                                .cText = "box",
                                .nClrFore = RGB(255, 255, 255),
                                .nClrBack = RGB(0, 100, 0),
                                .nWidth = 90});
                 },
                 [](TWindow& w, const Shared&) {
                     // The text is at 2, as in Say, but position 5 is the width, where Say takes
                     // its font.
                     w.SayRect(at(6, {{0, 3},
                                      {1, 2},
                                      {2, "box"},
                                      {3, RGB(255, 255, 255)},
                                      {4, RGB(0, 100, 0)},
                                      {5, 90}}));
                 }},
        DrawCase{
            "SayBitmapOfAHandle",
            [](TWindow& w, const Shared&) {
                // Lives until the end of the lambda, so the handle is good for the whole drawing.
                // The bitmap is 8 x 6 and the call asks for 30 x 12.
                const GreenBitmap bmp;
                w.SayBitmap(
                    {.nRow = 10, .nCol = 20, .xBitmap = bmp.handle(), .nWidth = 30, .nHeight = 12});
            },
            [](TWindow& w, const Shared&) {
                // A second bitmap with the same contents, so the handles differ between the two
                // windows while the pixels must not.
                const GreenBitmap bmp;
                w.SayBitmap(at(5, {{0, 10}, {1, 20}, {2, bmp.handle()}, {3, 30}, {4, 12}}));
            }},
        DrawCase{"Move",
                 [](TWindow& w, const Shared&) {
                     // The left edge is set relative to the window's own, so one at 10 goes to 15
                     // and one at 300 to 305, and the two stay apart. The top is the same for
                     // both.
                     w.Move({.nTop = 20,
                             .nLeft = w.member(TWindow::k_nLeft).as_int() + 5,
                             .nWidth = 150,
                             .nHeight = 90,
                             .lRepaint = true});
                     // Moving leaves no mark in the client area, so this text gives the check for
                     // drawn pixels something to count. It is drawn after the move, whose repaint
                     // could wipe it out.
                     w.Say({.nRow = 1, .nCol = 1, .xText = "moved"});
                 },
                 [](TWindow& w, const Shared&) {
                     w.Move(at(5, {{0, 20},
                                   {1, w.member(TWindow::k_nLeft).as_int() + 5},
                                   {2, 150},
                                   {3, 90},
                                   {4, true}}));
                     w.Say(at(3, {{0, 1}, {1, 1}, {2, "moved"}}));
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kestrel::window_test
