// Blocks from typed C++ callables and setget blocks: the arguments a block
// is evaluated with reach the code as its parameter types, what the code
// answers comes back as a value, captures sit in the block's capture list,
// and a setget block reads and assigns what it is bound to.
#include "framework/window/window_fixture.h"

#include "runtime/collector.h"
#include "source/function/blocks.h"
#include "source/winapi/dispatch.h"
#include "source/winapi/handles.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel::window_test {
namespace {

using rt::Value;

class Blocks : public WindowTest {};

TEST_F(Blocks, ArgumentsReachTheCodeAsItsParameterTypes) {
    struct Seen {
        int row = -1;
        long long col = -1;
        double scale = -1;
        bool flag = true;
        std::string text = "?";
        std::string_view view = "?";
        HDC dc = nullptr;
        Value any = "untouched";
    } seen;
    const Value b =
        block([&seen](int row, long long col, double scale, bool flag, const std::string& text,
                      std::string_view view, HDC dc,
                      const Value& any) { seen = {row, col, scale, flag, text, view, dc, any}; });
    const HDC dc = reinterpret_cast<HDC>(static_cast<std::intptr_t>(0x1234));
    const Value list = Value::array({1, 2});
    b(12, 34.9, 2, true, "text", "view", handle_value(dc), list);
    EXPECT_EQ(seen.row, 12);
    EXPECT_EQ(seen.col, 34); // a number as an integer truncates
    EXPECT_DOUBLE_EQ(seen.scale, 2.0);
    EXPECT_TRUE(seen.flag);
    EXPECT_EQ(seen.text, "text");
    EXPECT_EQ(seen.dc, dc);
    EXPECT_TRUE(seen.any.same(list));

    // Missing arguments and arguments of another kind read as the neutral
    // value of the parameter's type.
    b("twelve", Value(), "x", 1);
    EXPECT_EQ(seen.row, 0);
    EXPECT_EQ(seen.col, 0);
    EXPECT_DOUBLE_EQ(seen.scale, 0.0);
    EXPECT_FALSE(seen.flag);
    EXPECT_EQ(seen.text, "");
    EXPECT_EQ(seen.view, "");
    EXPECT_EQ(seen.dc, nullptr);
    EXPECT_TRUE(seen.any.is_nil());
}

TEST_F(Blocks, TheCodesAnswerIsTheBlocksAnswer) {
    EXPECT_EQ(block([](int a, int b) { return a + b; })(2, 3).as_int(), 5);
    EXPECT_EQ(block([](std::string_view s) { return std::string(s) + "!"; })("hi").str(), "hi!");
    EXPECT_TRUE(block([](bool b) { return !b; })(false).logical());
    EXPECT_TRUE(block([] {})().is_nil());
    const HBRUSH h = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(77));
    EXPECT_EQ(block([h] { return h; })().as_int(), 77);
}

// The block of a left click gets row, column, key flags and the window, as
// the window documents them.
TEST_F(Blocks, AClickBlockGetsRowColumnFlagsAndTheWindow) {
    rt::Ref<TWindow> w =
        TWindow::make({.nTop = 20, .nLeft = 20, .nBottom = 219, .nRight = 319, .lPixel = true});
    int row = -1, col = -1, flags = -1;
    TWindow* from = nullptr;
    const Value clicked = block([&](int nRow, int nCol, int nKeyFlags, const Value& oWnd) {
        row = nRow;
        col = nCol;
        flags = nKeyFlags;
        from = rt::object_cast<TWindow>(oWnd);
    });
    {
        LoopRunningScope running;
        w->Activate({.bLClicked = clicked});
    }
    pump();
    user::testing::click(client_to_screen(w->hwnd(), 40, 25));
    pump();
    EXPECT_EQ(row, 25);
    EXPECT_EQ(col, 40);
    EXPECT_EQ(flags, MK_LBUTTON);
    EXPECT_EQ(from, w.get());
}

// Captures are the block's own: the collector sees them, so a window whose
// block keeps the window goes once the window is destroyed.
TEST_F(Blocks, CapturesAreTheBlocksCaptureList) {
    rt::collect();
    const std::size_t windows = rt::live_instances(TWindow::klass());
    HWND h = nullptr;
    {
        rt::Ref<TWindow> w = TWindow::make({.lPixel = true});
        h = w->hwnd();
        const Value ends = block(
            [](int, int, int, const Value&, rt::Captures c) { return rt::send(c[0], "End"); }, w);
        ASSERT_EQ(ends.block_ptr()->captures().size(), 1u);
        EXPECT_TRUE(ends.block_ptr()->captures()[0].same(Value(w)));
        w->member(TWindow::k_bLClicked) = ends;
        EXPECT_TRUE(ends(1, 2, 0, Value()).logical());
    }
    pump();
    EXPECT_FALSE(IsWindow(h));
    rt::collect();
    EXPECT_EQ(rt::live_instances(TWindow::klass()), windows);
}

TEST_F(Blocks, SetgetBlocksReadAndAssignTheirVariable) {
    int count = 3;
    COLORREF colour = RGB(1, 2, 3);
    std::string name = "before";
    const Value on_count = setget(count);
    const Value on_colour = setget(colour);
    const Value on_name = setget(name);
    EXPECT_EQ(on_count().as_int(), 3);
    EXPECT_EQ(on_count(7).as_int(), 7);
    EXPECT_EQ(count, 7);
    on_colour(RGB(9, 8, 7));
    EXPECT_EQ(colour, RGB(9, 8, 7));
    on_name("after");
    EXPECT_EQ(name, "after");
    // A value of another kind is not assigned.
    on_count("eight");
    on_name(8);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(name, "after");
}

TEST_F(Blocks, SetgetBlocksOverAMemberKeepTheirObject) {
    rt::collect();
    const std::size_t windows = rt::live_instances(TWindow::klass());
    Value cargo;
    {
        rt::Ref<TWindow> w = TWindow::make({.lPixel = true});
        cargo = setget(Value(w), "Cargo");
        EXPECT_TRUE(cargo().is_nil());
        EXPECT_EQ(cargo("kept").str(), "kept");
        EXPECT_EQ(w->member(TWindow::k_Cargo).str(), "kept");
        // The object's member may hold the block that holds the object.
        w->member(TWindow::k_Cargo) = cargo;
        user::testing::shutdown();
    }
    // Only the block holds the window now, and it still answers.
    EXPECT_TRUE(cargo().same(cargo));
    cargo = Value();
    rt::collect();
    EXPECT_EQ(rt::live_instances(TWindow::klass()), windows);
}

} // namespace
} // namespace kestrel::window_test
