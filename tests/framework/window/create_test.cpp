#include "window_fixture.h"

#include "runtime/object.h"
#include "source/winapi/create.h"
#include "source/winapi/handles.h"

#include <cstdint>
#include <cstring>
#include <limits>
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

// Where a window is on the screen and how big it is.
void expect_window_rect(HWND h, int x, int y, int width, int height) {
    RECT r{};
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, x);
    EXPECT_EQ(r.top, y);
    EXPECT_EQ(r.right - r.left, width);
    EXPECT_EQ(r.bottom - r.top, height);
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
    expect_window_rect(h, 16, 32, 545, 289);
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
    expect_window_rect(w->hwnd(), 20, 10, 201, 101);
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

// A subclass without a flag of its own shares TWindow's; that flag says
// nothing about the subclass's own Win32 class. Whichever comes first, each
// window gets its own class and the flag stays true to TWindow's.
class SubclassRegistration : public CreateTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SubclassRegistration, EachClassRegistersItsOwnWin32Class) {
    const bool parent_first = GetParam();
    ErrorCatcher errors;
    rt::Class& sub = rt::Class::define("TPlainSubWindow", &TWindow::klass());
    auto make_sub = [&] {
        const Value made = rt::send(Value(sub.instantiate()), "New");
        return rt::Ref<TWindow>(rt::object_cast<TWindow>(made));
    };
    auto class_of = [](HWND h) {
        char name[64] = {};
        GetClassNameA(h, name, sizeof name);
        return std::string(name);
    };

    rt::Ref<TWindow> plain = parent_first ? TWindow::make() : rt::Ref<TWindow>();
    const rt::Ref<TWindow> first = make_sub();
    const rt::Ref<TWindow> second = make_sub();
    if (!parent_first)
        plain = TWindow::make();

    EXPECT_TRUE(errors.seen.empty());
    for (const auto& w : {first, second}) {
        ASSERT_TRUE(w && IsWindow(w->hwnd()));
        EXPECT_EQ(class_of(w->hwnd()), "TPLAINSUBWINDOW");
    }
    ASSERT_TRUE(IsWindow(plain->hwnd()));
    EXPECT_EQ(class_of(plain->hwnd()), "TWINDOW");
    EXPECT_TRUE(TWindow::klass().class_data("lRegistered")->logical());
}

INSTANTIATE_TEST_SUITE_P(Orders, SubclassRegistration, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "ParentFirst" : "SubclassFirst");
});

// A fresh window system has no classes: after reset_framework every class
// of the framework registers its own again, a subclass with a flag of its
// own included, and the tables start empty.
TEST_F(CreateTest, AfterAResetEveryClassRegistersAgain) {
    ErrorCatcher errors;
    rt::Class& own = rt::Class::define("TFlaggedSubWindow", &TWindow::klass());
    if (!own.own(rt::intern("lRegistered")))
        own.add_class_data("lRegistered", Value(), 'L');
    auto make_own = [&] {
        const Value made = rt::send(Value(own.instantiate()), "New");
        return rt::Ref<TWindow>(rt::object_cast<TWindow>(made));
    };
    TWindow::make();
    make_own();
    ASSERT_TRUE(errors.seen.empty());

    user::testing::reset();
    reset_framework();
    EXPECT_EQ(registry_state().windows->size(), 0u);
    EXPECT_EQ(brush_state().brushes.len(), 0u);
    EXPECT_TRUE(font_state().fonts.empty());
    EXPECT_TRUE(own.class_data("lRegistered")->is_nil());

    EXPECT_TRUE(IsWindow(TWindow::make()->hwnd()));
    EXPECT_TRUE(IsWindow(make_own()->hwnd()));
    EXPECT_TRUE(errors.seen.empty());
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

// Numbers beyond an int (a runaway computation in the application) are
// pinned to its range before the size is worked out, so the subtraction
// cannot overflow: the window starts far up and left and reaches the
// origin.
TEST_F(CreateTest, CoordinatesBeyondAnIntArePinned) {
    rt::Ref<TWindow> w = TWindow::make(new_args({{kTop, Value(-1e300)},
                                                 {kLeft, Value(-1e300)},
                                                 {kBottom, Value(0)},
                                                 {kRight, Value(0)},
                                                 {kPixel, true}}));
    const HWND h = w->hwnd();
    ASSERT_TRUE(IsWindow(h));
    RECT r{};
    GetWindowRect(h, &r);
    // Far to the top left: the window system holds the place within its
    // own range.
    EXPECT_LT(r.left, -1000000);
    EXPECT_LT(r.top, -1000000);
}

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

// ---------------------------------------------------------------------------
// Activate

Value quit_block() {
    return rt::make_block([](rt::Args) {
        PostQuitMessage(0);
        return Value();
    });
}

bool quit_waiting() {
    MSG msg{};
    return PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

TEST_F(CreateTest, HiddenActivateOfTheFirstWindowStillRunsTheLoop) {
    rt::Ref<TWindow> w = TWindow::make();
    bool ran_in_loop = false;
    w->member(TWindow::k_bInit) = rt::make_block([&](rt::Args a) {
        EXPECT_EQ(a[0].object_ptr(), w.get());
        EXPECT_EQ(app_window(), w->hwnd());
        ran_in_loop = !loop_running();
        PostQuitMessage(0);
        return Value();
    });
    rt::send(Value(w), "Activate", {Value("HIDDEN")});
    EXPECT_TRUE(ran_in_loop);
    // The loop took the quit message.
    EXPECT_FALSE(quit_waiting());
    EXPECT_FALSE(IsWindowVisible(w->hwnd()));
    EXPECT_FALSE(w->member(TWindow::k_lVisible).logical());
}

struct ShowCase {
    const char* show;
    bool visible, zoomed, iconic;
};

class ActivateShow : public CreateTest, public ::testing::WithParamInterface<ShowCase> {};

// Activated while a loop runs: Activate returns at once and the window it
// showed stays visible, lVisible with it.
TEST_P(ActivateShow, ShowsTheWindowAndReturnsWhileALoopRuns) {
    const ShowCase& c = GetParam();
    rt::Ref<TWindow> w = TWindow::make();
    {
        LoopRunningScope running;
        rt::send(Value(w), "Activate", {Value(c.show)});
    }
    const HWND h = w->hwnd();
    EXPECT_EQ(IsWindowVisible(h) != FALSE, c.visible);
    EXPECT_EQ(IsZoomed(h) != FALSE, c.zoomed);
    EXPECT_EQ(IsIconic(h) != FALSE, c.iconic);
    EXPECT_EQ(w->member(TWindow::k_lVisible).logical(), c.visible);
    // No loop ran here, and no application window was offered.
    EXPECT_EQ(app_window(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, ActivateShow,
                         ::testing::Values(ShowCase{"NORMAL", true, false, false},
                                           ShowCase{"maximized", true, true, false},
                                           ShowCase{"Iconized", true, false, true},
                                           ShowCase{"HIDDEN", false, false, false},
                                           ShowCase{"SIDEWAYS", true, false, false}),
                         [](const auto& info) { return std::string(info.param.show); });

// A child shown inside a parent that is still hidden is shown: it appears
// with the parent.
TEST_F(CreateTest, ActivatedChildOfAHiddenParentStaysVisible) {
    rt::Ref<TWindow> parent = TWindow::make();
    rt::Ref<TWindow> child = TWindow::make(new_args({{kParent, Value(parent)}}));
    LoopRunningScope running;
    rt::send(Value(child), "Activate");
    EXPECT_FALSE(IsWindowVisible(parent->hwnd()));
    EXPECT_TRUE(child->member(TWindow::k_lVisible).logical());
}

TEST_F(CreateTest, ActivateStoresTheBlocksItIsGiven) {
    rt::Ref<TWindow> w = TWindow::make();
    const Value painted = quit_block();
    const Value clicked = quit_block();
    const Value valid = quit_block();
    const Value drop = quit_block();
    std::vector<Value> args(19);
    args[1] = clicked;
    args[5] = painted;
    args[16] = valid;
    args[17] = drop;
    w->member(TWindow::k_nResult) = 3;
    LoopRunningScope running;
    rt::send(Value(w), "Activate", args);
    EXPECT_TRUE(w->member(TWindow::k_bLClicked).same(clicked));
    EXPECT_TRUE(w->member(TWindow::k_bPainted).same(painted));
    EXPECT_TRUE(w->member(TWindow::k_bValid).same(valid));
    EXPECT_TRUE(w->member(TWindow::k_bDropFiles).same(drop));
    EXPECT_TRUE(w->member(TWindow::k_bRClicked).is_nil());
    EXPECT_TRUE(w->member(TWindow::k_nResult).is_nil());
    EXPECT_TRUE(GetWindowLongA(w->hwnd(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

// Activated without a window: nothing is shown, no block runs, and no loop
// waits for a quit that nothing could send. A quit posted beforehand shows
// whether a loop ran: a loop would have taken it.
TEST_F(CreateTest, ActivateWithoutAWindowRunsNoLoop) {
    ErrorCatcher errors;
    const Value never_made(TWindow::klass().instantiate());
    rt::send(never_made, "Create", {Value("NOSUCHCLASS")});
    const Value destroyed(TWindow::make());
    DestroyWindow(rt::object_cast<TWindow>(destroyed)->hwnd());
    // A handle whose window went without the object hearing of it.
    const Value stale(TWindow::klass().instantiate());
    const HWND gone = CreateWindowExA(0, "TWINDOW", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      program_instance(), nullptr);
    ASSERT_TRUE(DestroyWindow(gone));
    rt::object_cast<TWindow>(stale)->member(TWindow::k_hWnd) = handle_value(gone);

    const std::pair<const char*, Value> cases[] = {
        {"never created", never_made}, {"destroyed", destroyed}, {"stale handle", stale}};
    for (const auto& [name, w] : cases) {
        SCOPED_TRACE(name);
        auto* win = rt::object_cast<TWindow>(w);
        bool initialised = false;
        win->member(TWindow::k_bInit) = rt::make_block([&](rt::Args) {
            initialised = true;
            return Value();
        });
        PostQuitMessage(0);
        rt::send(w, "Activate");
        EXPECT_TRUE(quit_waiting());
        EXPECT_FALSE(initialised);
        EXPECT_FALSE(win->member(TWindow::k_lVisible).logical());
        EXPECT_EQ(app_window(), nullptr);
    }
}

// ---------------------------------------------------------------------------
// Brushes and fonts: every holder has exactly one use

std::int64_t uses(const Value& shared) {
    return rt::send(shared, "nCount").as_int();
}

TEST_F(CreateTest, SetColorAndSetBrushCountTheNewBrushBeforeEndingTheOld) {
    // A colour no stock brush has, so that the brush is really deleted.
    rt::Ref<TWindow> w = TWindow::make(new_args({{kBack, Value(0x010203)}}));
    const Value first = w->member(TWindow::k_oBrush);
    ASSERT_TRUE(first.is_object());
    EXPECT_FALSE(rt::object_cast<TBrush>(first)->system());
    const HBRUSH h = rt::object_cast<TBrush>(first)->brush();
    EXPECT_EQ(uses(first), 1);

    // The same colours again: the cached brush is the one held.
    rt::send(Value(w), "SetColor",
             {w->member(TWindow::k_nClrText), w->member(TWindow::k_nClrPane)});
    EXPECT_EQ(w->member(TWindow::k_oBrush).object_ptr(), first.object_ptr());
    EXPECT_EQ(uses(first), 1);
    EXPECT_TRUE(is_gdi_object(h));

    // The brush held, given again, to either setter.
    rt::send(Value(w), "SetColor", {Value(0), Value(0x010203), first});
    rt::send(Value(w), "SetBrush", {first});
    EXPECT_EQ(uses(first), 1);
    EXPECT_TRUE(is_gdi_object(h));

    // Another brush: taken with a use, the old one given up.
    const Value other(TBrush::make({Value(), Value(0x00FF00)}));
    rt::send(Value(w), "SetBrush", {other});
    EXPECT_EQ(uses(other), 2);
    EXPECT_EQ(uses(first), 0);
    EXPECT_FALSE(is_gdi_object(h));

    // A colour string: both colours from it, a new solid brush.
    rt::send(Value(w), "SetColor", {Value("W+/B")});
    EXPECT_EQ(w->member(TWindow::k_nClrText).as_int(), RGB(255, 255, 255));
    EXPECT_EQ(w->member(TWindow::k_nClrPane).as_int(), RGB(0, 0, 128));
    EXPECT_EQ(rt::send(w->member(TWindow::k_oBrush), "nRGBColor").as_int(), RGB(0, 0, 128));
    EXPECT_EQ(uses(other), 1);
    rt::send(other, "End");
}

TEST_F(CreateTest, FontUsesStayBalanced) {
    rt::Ref<TWindow> a = TWindow::make();
    rt::Ref<TWindow> b = TWindow::make();
    // Both got the system face's font, each with its own use.
    const Value font = a->member(TWindow::k_oFont);
    ASSERT_TRUE(font.is_object());
    ASSERT_EQ(b->member(TWindow::k_oFont).object_ptr(), font.object_ptr());
    EXPECT_EQ(uses(font), 2);
    const HFONT h = rt::object_cast<TFont>(font)->font();

    rt::send(Value(a), "GetFont");
    rt::send(Value(a), "SetFont", {font});
    EXPECT_EQ(uses(font), 2);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(a->hwnd(), WM_GETFONT, 0, 0)), nullptr);

    // One holder gives its use up: the other still paints with the font.
    rt::send(font, "End");
    EXPECT_TRUE(is_gdi_object(h));

    const Value other(TFont::make({Value("Arial"), Value(0), Value(-20)}));
    rt::send(Value(b), "SetFont", {other});
    EXPECT_EQ(uses(other), 2);
    EXPECT_EQ(uses(font), 0);
    EXPECT_FALSE(is_gdi_object(h));
    rt::send(other, "End");
}

// A window class that keeps the font it is given, as controls do.
LRESULT CALLBACK font_keeper(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SETFONT) {
        SetPropA(h, "font", reinterpret_cast<HANDLE>(wp));
        return 0;
    }
    if (msg == WM_GETFONT)
        return reinterpret_cast<LRESULT>(GetPropA(h, "font"));
    return DefWindowProcA(h, msg, wp, lp);
}

TEST_F(CreateTest, GetFontWrapsTheWindowsOwnFontWithoutOwningIt) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &font_keeper;
    wc.hInstance = program_instance();
    wc.lpszClassName = "KSFONTKEEPER";
    ASSERT_TRUE(RegisterClassA(&wc));
    const Value font(TFont::make({Value("Arial"), Value(0), Value(-16)}));
    const HFONT h = rt::object_cast<TFont>(font)->font();

    const Value w(TWindow::klass().instantiate());
    auto* win = rt::object_cast<TWindow>(w);
    rt::send(w, "Create", {Value("KSFONTKEEPER")});
    ASSERT_TRUE(IsWindow(win->hwnd()));
    SendMessageA(win->hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(h), FALSE);

    const Value wrapper = rt::send(w, "GetFont");
    ASSERT_TRUE(wrapper.is_object());
    EXPECT_NE(wrapper.object_ptr(), font.object_ptr());
    EXPECT_EQ(rt::object_cast<TFont>(wrapper)->font(), h);
    EXPECT_EQ(uses(wrapper), 1);
    EXPECT_FALSE(rt::send(wrapper, "lDestroy").logical());
    EXPECT_EQ(rt::send(wrapper, "cFaceName").str(), "Arial");
    EXPECT_GT(win->member(TWindow::k_nChrHeight).as_int(), 0);
    EXPECT_GT(win->member(TWindow::k_nChrWidth).as_int(), 0);

    // The wrapper's End leaves the font to its owner.
    rt::send(wrapper, "End");
    EXPECT_TRUE(is_gdi_object(h));
    rt::send(font, "End");
    EXPECT_FALSE(is_gdi_object(h));
}

// A font whose dialog the test answers: Choose ends this font and answers
// a new one, or answers this font when "cancelled" (as the font class's own
// Choose does).
rt::Class& choosing_font_class() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TCHOOSINGFONT", &TFont::klass(), &rt::factory_of<TFont>);
        c.add_data("lCancel", Value(false));
        c.add_method("Choose", [](rt::Object& self, rt::Args) -> Value {
            if (self.get("lCancel").logical())
                return self.self_value();
            rt::send(self.self_value(), "End");
            return Value(TFont::make({Value("Arial"), Value(0), Value(-18)}));
        });
        return c;
    }();
    return c;
}

TEST_F(CreateTest, SelFontInstallsTheChosenFontWithOneUse) {
    rt::Ref<TWindow> w = TWindow::make();
    rt::send(Value(w), "SetFont", {Value()});
    const Value current = rt::send(Value(choosing_font_class().instantiate()), "New",
                                   {Value("Courier New"), Value(0), Value(-14)});
    rt::send(Value(w), "SetFont", {current});
    rt::send(current, "End"); // the window's is the only use left
    ASSERT_EQ(uses(current), 1);
    const HFONT old = rt::object_cast<TFont>(current)->font();

    current.object_ptr()->set("lCancel", true);
    rt::send(Value(w), "SelFont");
    EXPECT_EQ(w->member(TWindow::k_oFont).object_ptr(), current.object_ptr());
    EXPECT_EQ(uses(current), 1);

    current.object_ptr()->set("lCancel", false);
    rt::send(Value(w), "SelFont");
    const Value chosen = w->member(TWindow::k_oFont);
    ASSERT_NE(chosen.object_ptr(), current.object_ptr());
    EXPECT_EQ(uses(chosen), 1);
    // Ended once, by Choose: not a second time on the way in.
    EXPECT_EQ(uses(current), 0);
    EXPECT_FALSE(is_gdi_object(old));
}

// ---------------------------------------------------------------------------
// Icons, menus, controls

// Stand-ins for the icon, menu and accelerator classes: they count their
// End and Activate calls.
rt::Class& stand_in_class() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TSTANDIN");
        c.add_data("hIcon");
        c.add_data("hMenu");
        c.add_data("oWnd");
        c.add_data("oAccTable");
        c.add_data("nEnds", Value(0));
        c.add_data("nActivates", Value(0));
        c.add_method("End", [](rt::Object& self, rt::Args) {
            self.set("nEnds", Value(self.get("nEnds").as_int() + 1));
            return Value();
        });
        c.add_method("Activate", [](rt::Object& self, rt::Args) {
            self.set("nActivates", Value(self.get("nActivates").as_int() + 1));
            return Value();
        });
        return c;
    }();
    return c;
}

Value stand_in() {
    return Value(stand_in_class().instantiate());
}

TEST_F(CreateTest, SetIconEndsOnlyAnIconItReplacesAndTellsTheWindow) {
    rt::Ref<TWindow> w = TWindow::make();
    const Value first = stand_in();
    first.object_ptr()->set("hIcon", Value(0x1234));
    rt::send(Value(w), "SetIcon", {first});
    EXPECT_EQ(SendMessageA(w->hwnd(), WM_GETICON, ICON_SMALL, 0), 0x1234);
    rt::send(Value(w), "SetIcon", {first});
    EXPECT_EQ(rt::send(first, "nEnds").as_int(), 0);

    const Value second = stand_in();
    second.object_ptr()->set("hIcon", Value(0x5678));
    rt::send(Value(w), "SetIcon", {second});
    EXPECT_EQ(rt::send(first, "nEnds").as_int(), 1);
    EXPECT_EQ(SendMessageA(w->hwnd(), WM_GETICON, ICON_SMALL, 0), 0x5678);
    EXPECT_EQ(w->member(TWindow::k_oIcon).object_ptr(), second.object_ptr());
}

TEST_F(CreateTest, SetMenuOwnsTheMenuAndActivatesItsAccelerators) {
    rt::Ref<TWindow> w = TWindow::make();
    const Value menu = stand_in();
    const Value table = stand_in();
    menu.object_ptr()->set("oAccTable", table);
    rt::send(Value(w), "SetMenu", {menu});
    EXPECT_EQ(w->member(TWindow::k_oMenu).object_ptr(), menu.object_ptr());
    EXPECT_EQ(rt::send(menu, "oWnd").object_ptr(), w.get());
    EXPECT_EQ(rt::send(table, "nActivates").as_int(), 1);
    // The menu points back up at the window: break the cycle.
    menu.object_ptr()->set("oWnd", Value());
}

// Objects of another kind given as brush, font or parent (an application's
// mistake) are taken as they are: no runtime error for a message they do
// not answer, and no count invented for them.
TEST_F(CreateTest, SettersTakeObjectsOfAnotherKindWithoutErrors) {
    ErrorCatcher errors;
    rt::Ref<TWindow> w = TWindow::make();
    const Value other = stand_in();
    for (const char* setter : {"SetBrush", "SetFont"}) {
        SCOPED_TRACE(setter);
        rt::send(Value(w), setter, {other});
    }
    EXPECT_EQ(w->member(TWindow::k_oBrush).object_ptr(), other.object_ptr());
    EXPECT_EQ(w->member(TWindow::k_oFont).object_ptr(), other.object_ptr());
    rt::send(Value(w), "SetColor", {Value(0), Value(0xFFFFFF), other});
    EXPECT_EQ(w->member(TWindow::k_oBrush).object_ptr(), other.object_ptr());
    // A brush of its own again; the stand-in is handed back once.
    rt::send(Value(w), "SetColor", {Value(0), Value(0xFFFFFF)});
    EXPECT_TRUE(rt::object_cast<TBrush>(w->member(TWindow::k_oBrush)));
    EXPECT_EQ(rt::send(other, "nEnds").as_int(), 1);

    // A parent without a window handle: the creation fails as any other.
    const Value child(TWindow::klass().instantiate());
    rt::object_cast<TWindow>(child)->member(TWindow::k_oWnd) = other;
    rt::send(child, "Create");
    EXPECT_EQ(rt::object_cast<TWindow>(child)->hwnd(), nullptr);
    for (const Value& e : errors.seen)
        EXPECT_EQ(rt::object_cast<rt::Error>(e)->subsystem(), "Kestrel");
}

TEST_F(CreateTest, AddControlAppendsAndAnswersFalse) {
    const Value w(TWindow::klass().instantiate());
    auto* win = rt::object_cast<TWindow>(w);
    win->member(TWindow::k_lValidating) = true;
    const Value control = stand_in();
    EXPECT_TRUE(rt::send(w, "AddControl", {control}).same(Value(false)));
    ASSERT_TRUE(win->member(TWindow::k_aControls).is_array());
    EXPECT_EQ(win->member(TWindow::k_aControls).len(), 1u);
    EXPECT_FALSE(win->member(TWindow::k_lValidating).logical());
}

// ---------------------------------------------------------------------------
// Natives

TEST_F(CreateTest, ClassAndWindowNatives) {
    const Value none;
    EXPECT_TRUE(rt::call_function("REGISTERCLASS", {Value("KSNATIVE"), Value(CS_DBLCLKS), 0, 0, 0,
                                                    0, 0, Value(""), 0, 0})
                    .logical());
    EXPECT_FALSE(
        rt::call_function("REGISTERCLASS", {Value("KSNATIVE"), 0, 0, 0, 0, 0, 0, Value(""), 0, 0})
            .logical());
    EXPECT_TRUE(rt::call_function("GETCLASSINFO", {0, Value("NOSUCHCLASS")}).is_nil());
    const Value info = rt::call_function("GETCLASSINFO", {0, Value("KSNATIVE")});
    ASSERT_EQ(info.len(), sizeof(WNDCLASSA));
    WNDCLASSA wc{};
    std::memcpy(&wc, info.str().data(), sizeof wc);
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_DBLCLKS));
    EXPECT_EQ(wc.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    EXPECT_EQ(wc.lpfnWndProc, &DefWindowProcA);

    const Value h = rt::call_function("CREATEWINDOW", {Value("KSNATIVE"), Value("Native"),
                                                       Value::integer(static_cast<DWORD>(WS_POPUP)),
                                                       5, 6, 70, 80, 0, 0});
    const HWND wnd = value_handle<HWND>(h);
    ASSERT_TRUE(IsWindow(wnd));
    expect_window_rect(wnd, 5, 6, 70, 80);
    EXPECT_EQ(
        num(rt::call_function("CREATEWINDOW", {Value("NOSUCHCLASS"), none, 0, 0, 0, 1, 1, 0, 0})),
        0);
}

TEST_F(CreateTest, ModuleFlagsAnswerThePreviousValueAndTakeOnlyLogicals) {
    struct Flag {
        const char* name;
        bool initial;
    };
    for (const Flag f :
         {Flag{"SETBALLOON", false}, Flag{"SETSKINS", false}, Flag{"SETALPHA", true}}) {
        SCOPED_TRACE(f.name);
        EXPECT_TRUE(rt::call_function(f.name).same(Value(f.initial)));
        EXPECT_TRUE(rt::call_function(f.name, {Value(1)}).same(Value(f.initial)));
        EXPECT_TRUE(rt::call_function(f.name, {Value(!f.initial)}).same(Value(f.initial)));
        EXPECT_TRUE(rt::call_function(f.name).same(Value(!f.initial)));
    }
}

} // namespace
} // namespace kestrel::window_test
