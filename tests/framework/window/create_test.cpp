#include "window_fixture.h"

#include "runtime/object.h"
#include "source/winapi/create.h"
#include "source/winapi/handles.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace kestrel::window_test {
namespace {

using rt::Value;

// New's parameters by position (0-based), the rest NIL.
enum NewArg {
    kTop = 0,
    kLeft = 1,
    kBottom = 2,
    kRight = 3,
    kTitle = 4,
    kStyle = 5,
    kBrush = 7,
    kParent = 9,
    kVScroll = 10,
    kHScroll = 11,
    kFore = 12,
    kBack = 13,
    kBorder = 15,
    kSysMenu = 16,
    kCaption = 17,
    kMin = 18,
    kMax = 19,
    kPixel = 20,
};

std::vector<Value> new_args(std::initializer_list<std::pair<NewArg, Value>> given) {
    std::vector<Value> args(21);
    for (const auto& [at, v] : given)
        args[at] = v;
    return args;
}

std::int64_t num(const Value& v) {
    return v.as_int();
}

// The error objects the error block saw.
class ErrorCatcher {
public:
    ErrorCatcher() {
        previous_ = rt::set_error_block(rt::make_block([this](rt::Args a) {
            seen.push_back(a[0]);
            return Value(false);
        }));
    }
    ~ErrorCatcher() { rt::set_error_block(previous_); }
    std::vector<Value> seen;

private:
    Value previous_;
};

class CreateTest : public WindowTest {};

// ---------------------------------------------------------------------------
// New, Register, Create

TEST_F(CreateTest, DefaultNewTurnsCellsIntoPixelsAndCreatesTheHiddenWindow) {
    rt::Ref<TWindow> w = TWindow::make();
    ASSERT_TRUE(w);
    EXPECT_EQ(num(w->member(TWindow::k_nTop)), 32);
    EXPECT_EQ(num(w->member(TWindow::k_nLeft)), 16);
    EXPECT_EQ(num(w->member(TWindow::k_nBottom)), 320);
    EXPECT_EQ(num(w->member(TWindow::k_nRight)), 560);

    const HWND h = w->hwnd();
    ASSERT_TRUE(IsWindow(h));
    RECT r{};
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 16);
    EXPECT_EQ(r.top, 32);
    EXPECT_EQ(r.right - r.left, 545);
    EXPECT_EQ(r.bottom - r.top, 289);
    EXPECT_FALSE(IsWindowVisible(h));

    char cls[32] = {};
    GetClassNameA(h, cls, sizeof cls);
    EXPECT_STREQ(cls, "TWINDOW");
    // Linked: the registry answers the object for its window.
    EXPECT_EQ(object_from_hwnd(h).object_ptr(), w.get());
    EXPECT_EQ(registry_state().default_window.object_ptr(), w.get());

    EXPECT_TRUE(w->member(TWindow::k_lVisible).logical());
    EXPECT_EQ(w->member(TWindow::k_aControls).len(), 0u);
    EXPECT_EQ(num(w->member(TWindow::k_nClrText)), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(num(w->member(TWindow::k_nClrPane)), GetSysColor(COLOR_WINDOW));
    EXPECT_TRUE(w->member(TWindow::k_oFont).is_object());
}

TEST_F(CreateTest, PixelFlagTakesTheRectangleAsItIs) {
    rt::Ref<TWindow> w = TWindow::make(new_args(
        {{kTop, 10}, {kLeft, 20}, {kBottom, 110}, {kRight, 220}, {kPixel, true}, {kTitle, "Hi"}}));
    RECT r{};
    GetWindowRect(w->hwnd(), &r);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.right - r.left, 201);
    EXPECT_EQ(r.bottom - r.top, 101);
    char text[16] = {};
    GetWindowTextA(w->hwnd(), text, sizeof text);
    EXPECT_STREQ(text, "Hi");
}

struct StyleCase {
    const char* name;
    std::vector<std::pair<NewArg, Value>> given;
    std::int64_t style;
};

class NewStyle : public CreateTest, public ::testing::WithParamInterface<StyleCase> {};

constexpr std::int64_t kFull =
    WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

TEST_P(NewStyle, FlagsApplyOnlyWhenNoStyleIsGiven) {
    std::vector<Value> args(21);
    for (const auto& [at, v] : GetParam().given)
        args[at] = v;
    rt::Ref<TWindow> w = TWindow::make(args);
    EXPECT_EQ(num(w->member(TWindow::k_nStyle)), GetParam().style);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewStyle,
    ::testing::Values(StyleCase{"Defaults", {}, kFull | WS_THICKFRAME},
                      StyleCase{"NoBorderIsAPopup",
                                {{kBorder, "NONE"}},
                                kFull | static_cast<std::int64_t>(static_cast<DWORD>(WS_POPUP))},
                      StyleCase{"OtherBorderAddsNoFrame", {{kBorder, "DOUBLE"}}, kFull},
                      StyleCase{"NoCaptionDropsTheCaptionButtons",
                                {{kCaption, false}},
                                WS_CLIPCHILDREN | WS_THICKFRAME},
                      StyleCase{"SomeButtons",
                                {{kSysMenu, false}, {kMin, false}},
                                WS_CLIPCHILDREN | WS_THICKFRAME | WS_CAPTION | WS_MAXIMIZEBOX},
                      StyleCase{"ScrollBars",
                                {{kVScroll, true}, {kHScroll, true}},
                                kFull | WS_THICKFRAME | WS_VSCROLL | WS_HSCROLL},
                      StyleCase{"GivenStyleIsKept",
                                {{kStyle, Value::integer(WS_OVERLAPPED | WS_BORDER)},
                                 {kBorder, "NONE"},
                                 {kVScroll, true},
                                 {kCaption, false}},
                                WS_OVERLAPPED | WS_BORDER}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CreateTest, TheClassIsRegisteredOnceAndAgainAfterAFailure) {
    rt::Ref<TWindow> first = TWindow::make();
    Value* registered = TWindow::klass().class_data("lRegistered");
    ASSERT_TRUE(registered);
    EXPECT_TRUE(registered->logical());
    WNDCLASSA wc{};
    ASSERT_TRUE(GetClassInfoA(program_instance(), "TWINDOW", &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_VREDRAW | CS_HREDRAW | CS_GLOBALCLASS | CS_DBLCLKS));
    EXPECT_EQ(wc.hCursor, nullptr);
    EXPECT_EQ(wc.lpfnWndProc, &DefWindowProcA);
    // Not the brush of any one window: that brush is shared and ended.
    EXPECT_EQ(wc.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));

    // Registered: Register asks the system nothing more.
    DestroyWindow(first->hwnd());
    ASSERT_TRUE(UnregisterClassA("TWINDOW", program_instance()));
    rt::send(Value(first), "Register");
    EXPECT_FALSE(GetClassInfoA(program_instance(), "TWINDOW", &wc));

    // After a failure the flag is .F. and the next Register tries again.
    *registered = false;
    rt::send(Value(first), "Register");
    EXPECT_TRUE(registered->logical());
    EXPECT_TRUE(GetClassInfoA(program_instance(), "TWINDOW", &wc));

    // A class that exists already counts as registered.
    *registered = Value();
    rt::send(Value(first), "Register");
    EXPECT_TRUE(registered->logical());
}

TEST_F(CreateTest, FailedCreationRaisesErrorSixAndLeavesTheObjectUnlinked) {
    ErrorCatcher errors;
    rt::Ref<TWindow> w = TWindow::make();
    const std::int64_t windows = static_cast<std::int64_t>(registry_state().windows->size());
    w->member(TWindow::k_cCaption) = 42;
    rt::send(Value(w), "Create", {Value("NOSUCHCLASS")});

    EXPECT_EQ(num(w->member(TWindow::k_hWnd)), 0);
    EXPECT_EQ(static_cast<std::int64_t>(registry_state().windows->size()), windows);
    ASSERT_EQ(errors.seen.size(), 1u);
    auto* e = rt::object_cast<rt::Error>(errors.seen[0]);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->subsystem(), "Kestrel");
    EXPECT_EQ(e->subcode(), 6);
    EXPECT_EQ(e->severity(), 3);
    EXPECT_FALSE(e->can_default());
    EXPECT_EQ(e->description(), "Cannot create window or control");
    const std::string op(e->operation());
    EXPECT_EQ(op.rfind("\r\nClass: TWINDOW\r\nCaption: 42\r\nSystem Error: ", 0), 0u) << op;
    EXPECT_GT(op.size(), std::string("\r\nClass: TWINDOW\r\nCaption: 42\r\nSystem Error: ").size());
}

struct PlacementCase {
    const char* name;
    std::int64_t top, left, bottom, right;
    // What the window got; -1 where Windows chose (as in Win32, a default
    // x or width leaves y or the height to Windows too).
    int x, y, width, height;
};

class CreatePlacement : public CreateTest, public ::testing::WithParamInterface<PlacementCase> {};

// The window Windows placed or sized itself gets its own numbers; each
// given number must come through as given.
TEST_P(CreatePlacement, TheMarkerIsCheckedOnEachCoordinate) {
    const PlacementCase& c = GetParam();
    rt::Ref<TWindow> w = TWindow::make();
    w->member(TWindow::k_nTop) = Value::integer(c.top);
    w->member(TWindow::k_nLeft) = Value::integer(c.left);
    w->member(TWindow::k_nBottom) = Value::integer(c.bottom);
    w->member(TWindow::k_nRight) = Value::integer(c.right);
    w->member(TWindow::k_hWnd) = 0;
    rt::send(Value(w), "Create");
    const HWND h = w->hwnd();
    ASSERT_TRUE(IsWindow(h));
    RECT r{};
    GetWindowRect(h, &r);
    if (c.x >= 0) {
        EXPECT_EQ(r.left, c.x);
    }
    if (c.y >= 0) {
        EXPECT_EQ(r.top, c.y);
    }
    // Windows' own choice is a sensible size, never the marker's arithmetic.
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    EXPECT_EQ(c.width >= 0 ? width : 0, c.width >= 0 ? c.width : 0);
    EXPECT_EQ(c.height >= 0 ? height : 0, c.height >= 0 ? c.height : 0);
    EXPECT_GT(width, 0);
    EXPECT_LT(width, 32000);
    EXPECT_GT(height, 0);
    EXPECT_LT(height, 32000);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CreatePlacement,
    ::testing::Values(PlacementCase{"Plain", 10, 20, 109, 219, 20, 10, 200, 100},
                      // The MDI frame's form: right and bottom are the size.
                      PlacementCase{"BottomMarker", 10, 20, 32768, 300, 20, 10, 300, -1},
                      PlacementCase{"AllMarkers", 32768, 32768, 32768, 32768, -1, -1, -1, -1},
                      PlacementCase{"RightMarker", 10, 20, 109, 32768, 20, 10, -1, -1},
                      PlacementCase{"LeftMarker", 10, 32768, 109, 219, -1, -1, -1, -1},
                      PlacementCase{"TopMarker", 32768, 20, 109, 219, 20, -1, 200, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CreateTest, ChildWindowsGetWsChildAndTheirParent) {
    rt::Ref<TWindow> parent = TWindow::make();
    rt::Ref<TWindow> child = TWindow::make(new_args({{kTop, 1},
                                                     {kLeft, 1},
                                                     {kBottom, 3},
                                                     {kRight, 10},
                                                     {kParent, Value(parent)},
                                                     {kStyle, Value::integer(WS_VISIBLE)}}));
    EXPECT_EQ(num(child->member(TWindow::k_nStyle)), WS_VISIBLE | WS_CHILD);
    EXPECT_EQ(GetParent(child->hwnd()), parent->hwnd());
    // The child shares its parent's font, with a use of its own.
    EXPECT_EQ(child->member(TWindow::k_oFont).object_ptr(),
              parent->member(TWindow::k_oFont).object_ptr());
    EXPECT_EQ(num(rt::send(child->member(TWindow::k_oFont), "nCount")), 2);
}

TEST_F(CreateTest, InternalWindowsDoNotBecomeTheDefaultWindow) {
    rt::Ref<TWindow> w = TWindow::make();
    rt::Ref<TWindow> internal = TWindow::make_internal();
    ASSERT_TRUE(IsWindow(internal->hwnd()));
    EXPECT_EQ(registry_state().default_window.object_ptr(), w.get());
    EXPECT_FALSE(window_state().creating_internal);

    // Put back when New is abandoned: a row that is no number fails the
    // arithmetic, and the error block breaks out.
    const Value previous =
        rt::set_error_block(rt::make_block([](rt::Args) -> Value { rt::do_break(); }));
    EXPECT_THROW(TWindow::make_internal(new_args({{kTop, "x"}})), rt::Break);
    rt::set_error_block(previous);
    EXPECT_FALSE(window_state().creating_internal);
}

} // namespace
} // namespace kestrel::window_test
