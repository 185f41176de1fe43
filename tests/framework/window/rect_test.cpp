/*
 * Checks how rectangle objects and Win32 rectangles translate into each other. One test builds an
 * object from numbers and reads its measures; the other reads a live window's rectangles, then
 * moves the window through SetCoors and compares screen position with stored members.
 */
#include "paint_windows.h"

#include "source/classes/rect.h"
#include "source/winapi/geometry.h"

namespace kestrel::window_test {
namespace {

using rt::Value;

class WindowRect : public WindowTest {};

TEST_F(WindowRect, ARectangleMeasuresItsEdgesInclusively) {
    // The arguments run top, left, bottom, right. Both end edges count, so the width is 69 - 20 +
    // 1 = 50 and the height 29 - 10 + 1 = 20.
    const Value r =
        rt::send(rt::call_function("TRECT"), "New", {Value(10), Value(20), Value(29), Value(69)});
    EXPECT_EQ(rt::send(r, "nWidth").as_int(), 50);
    EXPECT_EQ(rt::send(r, "nHeight").as_int(), 20);
    EXPECT_EQ(rt::send(r, "nTop").as_int(), 10);
    EXPECT_EQ(rt::send(r, "nRight").as_int(), 69);
}

TEST_F(WindowRect, WindowAndClientRectanglesComeAsRectangleObjects) {
    auto w = top_window({40, 30, 200, 150});
    const RECT outer = window_rect(w->hwnd());
    const RECT client = client_rect(w->hwnd());
    const Value r = w->GetRect({});
    const Value c = w->GetCliRect({});
    ASSERT_TRUE(rt::object_cast<TRect>(r));
    // The edges must equal the Win32 values as they are, with no one taken off bottom or right.
    EXPECT_EQ(rt::send(r, "nTop").as_int(), outer.top);
    EXPECT_EQ(rt::send(r, "nLeft").as_int(), outer.left);
    EXPECT_EQ(rt::send(r, "nBottom").as_int(), outer.bottom);
    EXPECT_EQ(rt::send(r, "nRight").as_int(), outer.right);
    EXPECT_EQ(rt::send(c, "nTop").as_int(), 0);
    EXPECT_EQ(rt::send(c, "nBottom").as_int(), client.bottom);
    EXPECT_EQ(rt::send(c, "nRight").as_int(), client.right);

    // SetCoors places the window at a rectangle and takes its edges.
    const Value target = Value(TRect::make({Value(5), Value(6), Value(154), Value(205)}));
    w->SetCoors({target});
    const RECT placed = window_rect(w->hwnd());
    EXPECT_EQ(placed.left, 6);
    EXPECT_EQ(placed.top, 5);
    // Inclusive edges again: 205 - 6 + 1 = 200 wide and 154 - 5 + 1 = 150 high.
    EXPECT_EQ(placed.right - placed.left, 200);
    EXPECT_EQ(placed.bottom - placed.top, 150);
    EXPECT_EQ(w->member(TWindow::k_nBottom).as_int(), 154);

    // Something that is no rectangle moves nothing and changes no member.
    w->SetCoors({Value(rt::Class::root().instantiate())});
    EXPECT_EQ(window_rect(w->hwnd()).left, 6);
    EXPECT_EQ(w->member(TWindow::k_nBottom).as_int(), 154);
    EXPECT_EQ(w->member(TWindow::k_nLeft).as_int(), 6);
}

} // namespace
} // namespace kestrel::window_test
