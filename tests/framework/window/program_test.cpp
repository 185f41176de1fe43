// Whole programs on the framework, driven as a user drives them: windows
// made through the constructor and sends by name, real clicks, keys, wheel
// turns and mouse rests on the test clock, and the result read off the
// screen, out of the blocks' calls and out of the files the program wrote.
#include "tests/framework/window/window_fixture.h"

#include "runtime/object.h"
#include "source/classes/brush.h"
#include "source/winapi/handles.h"

#include <win32/commctrl.h>
#include <win32/windows.h>
#include <win32/winuser.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::window_test {
namespace {

using rt::Args;
using rt::Value;
namespace input = user::testing;

constexpr COLORREF kPane = RGB(0, 128, 0);
constexpr COLORREF kInk = RGB(0, 0, 160);
constexpr COLORREF kMark = RGB(255, 0, 0);

// The first point of the window's outer rectangle that hit-tests as `area`
// (the close box, a frame corner).
std::optional<POINT> point_on(HWND h, LRESULT area) {
    RECT r{};
    GetWindowRect(h, &r);
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x)
            if (SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == area)
                return POINT{x, y};
    return std::nullopt;
}

// The next step of a program driven from inside its own loop: a one-shot
// timer on the test clock, which the idle loop reaches at once.
std::function<void()>& next_step() {
    static std::function<void()> step;
    return step;
}

void run_later(std::function<void()> step) {
    next_step() = std::move(step);
    SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        std::function<void()> step = std::move(next_step());
        next_step() = nullptr;
        if (step)
            step();
    });
}

// A watchdog on the test clock: a loop that never ends fails the test
// instead of hanging it. Answers whether it had to end the loop.
const bool& arm_watchdog() {
    static bool timed_out;
    timed_out = false;
    SetTimer(nullptr, 0, 60000, [](HWND, UINT, UINT_PTR, DWORD) {
        timed_out = true;
        PostQuitMessage(0);
    });
    return timed_out;
}

// A pane docked at the bottom: a window of a class of the program that
// places itself along its parent's bottom edge, as the framework's bars do.
rt::Class& docked_pane_class() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TPROGRAMPANE", &TWindow::klass());
        // A class of windows of its own registers its own Win32 class.
        c.add_class_data("lRegistered", Value(), 'L');
        c.add_method("AdjBottom", [](rt::Object& self, Args) {
            auto& pane = static_cast<TWindow&>(self);
            rt::call_function("WNDADJBOTTOM", {pane.member(TWindow::k_hWnd)});
            pane.CoorsUpdate({});
            return Value();
        });
        return c;
    }();
    return c;
}

class WindowProgram : public WindowTest {
protected:
    void TearDown() override {
        next_step() = nullptr;
        // The blocks hold the test's locals, which are gone: the windows
        // still being destroyed (and losing the focus) must not run them.
        for (const rt::Ref<TWindow>& w : windows_)
            for (std::size_t i = 0; i < w->slot_count(); ++i)
                if (w->slot(i).is_block())
                    w->slot(i) = Value();
        WindowTest::TearDown();
        // A parent and its controls point at each other; the windows are
        // gone now, so the links can go too.
        for (const rt::Ref<TWindow>& w : windows_) {
            w->member(TWindow::k_aControls) = Value();
            w->member(TWindow::k_oWnd) = Value();
        }
        windows_.clear();
    }

    // TWindow():New( nTop, nLeft, nBottom, nRight, cTitle, nStyle, , oBrush,
    //                , oWnd, ..., lPixel ) in pixels, from the rectangle's
    // four edges (right and bottom inclusive); style 0 builds the default
    // one (a sizing frame, a caption with its boxes).
    static std::vector<Value> new_args(RECT r, std::int64_t style, const Value& brush,
                                       const Value& parent) {
        std::vector<Value> args(21);
        args[0] = int(r.top);
        args[1] = int(r.left);
        args[2] = int(r.bottom);
        args[3] = int(r.right);
        args[4] = "Program";
        args[5] = Value(static_cast<long long>(style));
        args[7] = brush;
        args[9] = parent;
        args[20] = true;
        return args;
    }

    rt::Ref<TWindow> window(RECT r, std::int64_t style = 0, const Value& brush = {},
                            const Value& parent = {}) {
        const std::vector<Value> args = new_args(r, style, brush, parent);
        rt::Ref<TWindow> w = TWindow::make(Args(std::span<const Value>(args)));
        if (w)
            windows_.push_back(w);
        return w;
    }

    // A red pane 25 pixels high for the parent's bottom edge (not yet
    // docked: the test sets oBottom).
    rt::Ref<TWindow> docked_pane(TWindow& parent) {
        // The Win32 class went with the last test's window system.
        *docked_pane_class().class_data("lRegistered") = Value();
        Value pane(docked_pane_class().instantiate());
        rt::send(pane, "New",
                 new_args({0, 0, 99, 24}, WS_CHILD | WS_VISIBLE, pane_brush(kMark),
                          parent.self_value()));
        rt::Ref<TWindow> w(rt::object_cast<TWindow>(pane));
        if (w && w->hwnd())
            windows_.push_back(w);
        return w;
    }

    static Value pane_brush(COLORREF colour = kPane) {
        return Value(TBrush::make({Value(), Value(int(colour))}));
    }

    // Shows a window the way a program does once a loop is running.
    static void show(const rt::Ref<TWindow>& w) {
        rt::send(w->self_value(), "Normal");
        pump();
    }

    // How many screen pixels of the rectangle have the colour.
    static int pixels_of(RECT screen, COLORREF colour) {
        int n = 0;
        for (LONG y = screen.top; y < screen.bottom; ++y)
            for (LONG x = screen.left; x < screen.right; ++x)
                n += screen_pixel(x, y) == colour;
        return n;
    }

    static RECT client_on_screen(HWND h, RECT r) {
        const POINT tl = client_to_screen(h, r.left, r.top);
        const POINT br = client_to_screen(h, r.right, r.bottom);
        return RECT{tl.x, tl.y, br.x, br.y};
    }

    std::vector<rt::Ref<TWindow>> windows_;
};

// bPainted of a program: a line of text and a mark at every click.
struct Canvas {
    std::vector<POINT> marks; // client coordinates
    int paints = 0;

    Value painted() {
        return rt::make_block([this](Args a) {
            ++paints;
            rt::send(a[2], "Say",
                     {10, 10, "Hello", Value(int(kInk)), Value(), Value(), true, true});
            HDC dc = value_handle<HDC>(a[0]);
            HBRUSH red = CreateSolidBrush(kMark);
            for (POINT p : marks) {
                const RECT r{p.x - 3, p.y - 3, p.x + 4, p.y + 4};
                FillRect(dc, &r, red);
            }
            DeleteObject(red);
            return Value();
        });
    }
};

TEST_F(WindowProgram, AClickReachesTheBlockAndTheRefreshPaintsWhatItLeft) {
    Canvas canvas;
    auto w = window({20, 30, 219, 329}, 0, pane_brush());
    ASSERT_TRUE(w && w->hwnd());
    const HWND h = w->hwnd();
    w->member(TWindow::k_bPainted) = canvas.painted();
    std::vector<std::string> clicks;
    w->member(TWindow::k_bLClicked) = rt::make_block([&](Args a) {
        clicks.push_back(std::to_string(a[0].as_int()) + "," + std::to_string(a[1].as_int()) + "," +
                         std::to_string(a[2].as_int()));
        EXPECT_EQ(a[3].object_ptr(), w.get());
        canvas.marks.push_back(POINT{LONG(a[1].as_int()), LONG(a[0].as_int())});
        rt::send(a[3], "Refresh");
        return Value();
    });
    show(w);

    // The brush fills the client area and the text is on it.
    RECT client{};
    GetClientRect(h, &client);
    const POINT corner = client_to_screen(h, client.right - 5, client.bottom - 5);
    EXPECT_EQ(screen_pixel(corner.x, corner.y), kPane);
    EXPECT_GT(pixels_of(client_on_screen(h, {10, 10, 60, 30}), kInk), 10);
    EXPECT_EQ(pixels_of(client_on_screen(h, {100, 70, 107, 77}), kMark), 0);

    // Row and column of the click in the client area, the button's flag.
    input::click(client_to_screen(h, 103, 73));
    pump();
    EXPECT_EQ(clicks, std::vector<std::string>{"73,103,1"});
    EXPECT_EQ(pixels_of(client_on_screen(h, {100, 70, 107, 77}), kMark), 49);
    EXPECT_EQ(screen_pixel(corner.x, corner.y), kPane);
    EXPECT_GT(pixels_of(client_on_screen(h, {10, 10, 60, 30}), kInk), 10);
    EXPECT_GE(canvas.paints, 2);
}

// What the window showed comes back by itself: after another window that
// covered it moves away, and after it was minimised and restored.
TEST_F(WindowProgram, ThePictureComesBackAfterItWasCoveredOrMinimised) {
    Canvas canvas;
    canvas.marks.push_back(POINT{120, 90});
    auto w = window({20, 20, 319, 239}, 0, pane_brush());
    ASSERT_TRUE(w && w->hwnd());
    const HWND h = w->hwnd();
    w->member(TWindow::k_bPainted) = canvas.painted();
    std::vector<std::string> sizes;
    w->member(TWindow::k_bResized) = rt::make_block([&](Args a) {
        sizes.push_back(std::to_string(a[0].as_int()));
        return Value();
    });
    show(w);
    const RECT text = client_on_screen(h, {10, 10, 60, 30});
    const RECT mark = client_on_screen(h, {117, 87, 124, 94});
    auto intact = [&] { return pixels_of(text, kInk) > 10 && pixels_of(mark, kMark) == 49; };
    ASSERT_TRUE(intact());

    // A window of another colour over the text and the mark, then away.
    auto cover = window({0, 0, 199, 149}, WS_POPUP | WS_VISIBLE, pane_brush(RGB(200, 200, 0)));
    ASSERT_TRUE(cover && cover->hwnd());
    pump();
    EXPECT_EQ(pixels_of(text, kInk), 0);
    rt::send(cover->self_value(), "Move", {400, 400});
    pump();
    EXPECT_TRUE(intact());

    // The caption's minimise box, then back to the normal size.
    const std::optional<POINT> box = point_on(h, HTMINBUTTON);
    ASSERT_TRUE(box);
    input::click(*box);
    pump();
    EXPECT_TRUE(IsIconic(h));
    rt::send(w->self_value(), "Restore");
    pump();
    EXPECT_FALSE(IsIconic(h));
    EXPECT_TRUE(intact());
    EXPECT_EQ(sizes, (std::vector<std::string>{"1", "0"}));
}

// A block for each kind of input, and what real input makes of it: the
// blocks get the client point as (row, column) and the button flags, keys
// their virtual key or character. A click moves the mouse to its point
// first, as a hand does.
TEST_F(WindowProgram, EachKindOfInputReachesItsBlock) {
    auto w = window({30, 30, 229, 329});
    ASSERT_TRUE(w && w->hwnd());
    const HWND h = w->hwnd();
    std::vector<std::string> calls;
    auto recorder = [&calls](const std::string& name, std::size_t shown) {
        return rt::make_block(
            [&calls, shown](Args a, rt::Captures name) {
                std::string s = name[0].to_std_string() + "(";
                for (std::size_t i = 0; i < shown; ++i)
                    s += (i ? "," : "") + std::to_string(a[i].as_int());
                calls.push_back(s + ")");
            },
            name);
    };
    const struct {
        TWindow::Slot slot;
        const char* name;
        std::size_t shown; // leading arguments written down
    } blocks[] = {
        {TWindow::k_bLClicked, "L", 3},     {TWindow::k_bLButtonUp, "LUp", 3},
        {TWindow::k_bLDblClick, "LDbl", 3}, {TWindow::k_bRClicked, "R", 3},
        {TWindow::k_bRButtonUp, "RUp", 3},  {TWindow::k_bMButtonDown, "M", 3},
        {TWindow::k_bKeyDown, "Key", 1},    {TWindow::k_bKeyChar, "Char", 1},
        {TWindow::k_bMMoved, "Move", 3},
    };
    for (const auto& b : blocks)
        w->member(b.slot) = recorder(b.name, b.shown);
    show(w);
    SetFocus(h);
    pump();

    const POINT at = client_to_screen(h, 40, 25);
    const struct {
        const char* name;
        void (*act)(POINT);
        std::vector<std::string> expected;
    } cases[] = {
        {"left click",
         [](POINT p) { input::click(p); },
         {"Move(25,40,0)", "L(25,40,1)", "LUp(25,40,0)"}},
        {"double click",
         [](POINT p) {
             input::click(p);
             input::advance(100);
             input::click(p);
         },
         {"Move(25,40,0)", "L(25,40,1)", "LUp(25,40,0)", "Move(25,40,0)", "LDbl(25,40,1)",
          "LUp(25,40,0)"}},
        {"right click",
         [](POINT p) { input::click(p, user::MouseButton::Right); },
         {"Move(25,40,0)", "R(25,40,2)", "RUp(25,40,0)"}},
        {"middle button with Ctrl",
         [](POINT p) {
             input::key(VK_CONTROL, true);
             input::mouse_button(p, user::MouseButton::Middle, true);
             input::mouse_button(p, user::MouseButton::Middle, false);
             input::key(VK_CONTROL, false);
         },
         {"Key(17)", "M(25,40,24)"}},
        {"drag inside the window",
         [](POINT p) {
             input::mouse_button(p, user::MouseButton::Left, true);
             input::mouse_move(POINT{p.x + 30, p.y + 5});
             input::mouse_button(POINT{p.x + 30, p.y + 5}, user::MouseButton::Left, false);
         },
         {"L(25,40,1)", "Move(30,70,1)", "LUp(30,70,0)"}},
        {"a letter key",
         [](POINT) {
             input::key('A', true);
             input::key('A', false);
         },
         {"Key(65)", "Char(97)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        // Far apart in time, so that no two cases make a double click.
        input::advance(2000);
        c.act(at);
        pump();
        EXPECT_EQ(calls, c.expected);
    }
}

// Three child windows on a window whose style carries the tab-stop bit:
// Tab walks them in creation order and wraps, Shift+Tab walks back, and
// each move tells the one that lost the focus and the one that got it.
TEST_F(WindowProgram, TabWalksTheControlsAndTheWindowKeepsTheOneTheUserLeft) {
    auto parent = window({20, 20, 259, 419});
    ASSERT_TRUE(parent && parent->hwnd());
    ASSERT_TRUE(GetWindowLongA(parent->hwnd(), GWL_STYLE) & WS_TABSTOP);
    std::vector<std::string> events;
    std::vector<HWND> controls;
    for (int i = 0; i < 3; ++i) {
        const LONG left = 10 + 110 * i;
        auto c = window({10, left, 40, left + 99}, WS_CHILD | WS_VISIBLE | WS_BORDER, pane_brush(),
                        parent->self_value());
        ASSERT_TRUE(c && c->hwnd());
        const std::string name = "c" + std::to_string(i);
        c->member(TWindow::k_bGotFocus) = rt::make_block(
            [&events](Args a, rt::Captures held) {
                EXPECT_EQ(a[0].object_ptr(), held[1].object_ptr());
                events.push_back("got " + held[0].to_std_string());
            },
            name, c);
        c->member(TWindow::k_bLostFocus) = rt::make_block(
            [&events](Args a, rt::Captures held) {
                const HWND to = value_handle<HWND>(a[1]);
                events.push_back("lost " + held[0].to_std_string() + " to " +
                                 (to ? "a window" : "none"));
            },
            name);
        rt::send(parent->self_value(), "AddControl", {c->self_value()});
        controls.push_back(c->hwnd());
    }
    show(parent);
    SetFocus(controls[0]);
    pump();
    ASSERT_EQ(GetFocus(), controls[0]);
    events.clear();

    auto tab = [](bool shift) {
        if (shift)
            input::key(VK_SHIFT, true);
        input::key(VK_TAB, true);
        input::key(VK_TAB, false);
        if (shift)
            input::key(VK_SHIFT, false);
        pump();
    };
    const struct {
        bool shift;
        int lands_on;
    } steps[] = {{false, 1}, {false, 2}, {false, 0}, {true, 2}, {true, 1}};
    for (const auto& s : steps) {
        SCOPED_TRACE(::testing::Message() << (s.shift ? "shift+tab to " : "tab to ") << s.lands_on);
        tab(s.shift);
        EXPECT_EQ(GetFocus(), controls[s.lands_on]);
    }
    const std::vector<std::string> expected = {
        "lost c0 to a window", "got c1", "lost c1 to a window", "got c2",
        "lost c2 to a window", "got c0", "lost c0 to a window", "got c2",
        "lost c2 to a window", "got c1",
    };
    EXPECT_EQ(events, expected);

    // A key the control has no block for goes on to its window.
    std::vector<int> keys;
    parent->member(TWindow::k_bKeyDown) = rt::make_block([&](Args a) {
        keys.push_back(int(a[0].as_int()));
        return Value();
    });
    input::key(VK_F5, true);
    input::key(VK_F5, false);
    pump();
    EXPECT_EQ(keys, std::vector<int>{VK_F5});
    EXPECT_EQ(GetFocus(), controls[1]);

    // The wheel turned over a control without a block of its own reaches
    // the window that holds it.
    std::vector<int> turns;
    parent->member(TWindow::k_bMouseWheel) = rt::make_block([&](Args a) {
        turns.push_back(int(a[1].as_int()));
        return Value();
    });
    const POINT over = client_to_screen(controls[1], 5, 5);
    input::mouse_move(over);
    input::wheel(over, -WHEEL_DELTA);
    pump();
    EXPECT_EQ(turns, std::vector<int>{-WHEEL_DELTA});

    // Another window takes the activation; clicking the caption brings
    // the focus back to the control the user left.
    auto other = window({500, 20, 699, 219});
    ASSERT_TRUE(other && other->hwnd());
    show(other);
    ASSERT_EQ(GetActiveWindow(), other->hwnd());
    const std::optional<POINT> caption = point_on(parent->hwnd(), HTCAPTION);
    ASSERT_TRUE(caption);
    input::advance(2000);
    input::click(*caption);
    pump();
    EXPECT_EQ(GetActiveWindow(), parent->hwnd());
    EXPECT_EQ(GetFocus(), controls[1]);
}

TEST_F(WindowProgram, TheToolTipShowsAfterTheMouseRestsAndGoesWhenItLeaves) {
    auto w = window({100, 100, 299, 399}, 0, pane_brush());
    ASSERT_TRUE(w && w->hwnd());
    w->member(TWindow::k_cToolTip) = "Rest here";
    show(w);

    input::mouse_move(client_to_screen(w->hwnd(), 50, 50));
    pump();
    input::mouse_move(client_to_screen(w->hwnd(), 52, 51));
    pump();
    const HWND tip = window_state().tooltip_control;
    ASSERT_TRUE(tip);
    EXPECT_FALSE(IsWindowVisible(tip));
    input::advance(1000);
    pump();
    ASSERT_TRUE(IsWindowVisible(tip));
    // On the screen: the tip's own background, over whatever is below.
    RECT at{};
    GetWindowRect(tip, &at);
    const COLORREF back = COLORREF(SendMessageA(tip, TTM_GETTIPBKCOLOR, 0, 0));
    ASSERT_NE(back, kPane);
    const RECT inside{at.left + 2, at.top + 2, at.left + 4, at.top + 4};
    EXPECT_EQ(pixels_of(inside, back), 4);

    // Out of the window, across its frame, onto the desktop.
    RECT outer{};
    GetWindowRect(w->hwnd(), &outer);
    input::mouse_move(POINT{outer.right - 2, outer.bottom - 20});
    input::mouse_move(POINT{outer.right + 40, outer.bottom + 40});
    pump();
    EXPECT_FALSE(IsWindow(tip) && IsWindowVisible(tip));
    EXPECT_EQ(pixels_of(inside, back), 0);

    // Back in, straight from the desktop: the tip (made on the first move,
    // started by the next) comes again after the delay, and goes when the mouse jumps out without
    // touching the frame.
    input::advance(5000);
    input::mouse_move(client_to_screen(w->hwnd(), 80, 60));
    pump();
    input::mouse_move(client_to_screen(w->hwnd(), 81, 61));
    pump();
    input::advance(1000);
    pump();
    const HWND again = window_state().tooltip_control;
    ASSERT_TRUE(again && IsWindowVisible(again));
    input::mouse_move(POINT{outer.right + 40, outer.bottom + 40});
    pump();
    EXPECT_FALSE(IsWindow(again) && IsWindowVisible(again));
}

// Windows that go while the user is at them: a click on a control that
// destroys its whole window at once, and a window ended under its tooltip.
TEST_F(WindowProgram, AWindowCanGoFromUnderTheUsersHand) {
    auto w = window({20, 20, 319, 219});
    ASSERT_TRUE(w && w->hwnd());
    auto c = window({10, 10, 40, 109}, WS_CHILD | WS_VISIBLE, pane_brush(), w->self_value());
    ASSERT_TRUE(c && c->hwnd());
    rt::send(w->self_value(), "AddControl", {c->self_value()});
    const HWND h = w->hwnd();
    c->member(TWindow::k_bLClicked) = rt::make_block([h](Args) {
        DestroyWindow(h);
        return Value();
    });
    show(w);
    input::click(client_to_screen(c->hwnd(), 5, 5));
    pump();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(c->member(TWindow::k_hWnd).as_int(), 0);

    auto tipped = window({300, 20, 599, 219});
    ASSERT_TRUE(tipped && tipped->hwnd());
    tipped->member(TWindow::k_cToolTip) = "Going";
    show(tipped);
    input::mouse_move(client_to_screen(tipped->hwnd(), 30, 30));
    pump();
    input::mouse_move(client_to_screen(tipped->hwnd(), 31, 31));
    pump();
    input::advance(1000);
    pump();
    const HWND tip = window_state().tooltip_control;
    ASSERT_TRUE(tip && IsWindowVisible(tip));
    const RECT tip_rect = [&] {
        RECT r{};
        GetWindowRect(tip, &r);
        return r;
    }();
    EXPECT_TRUE(rt::send(tipped->self_value(), "End").logical());
    pump();
    EXPECT_FALSE(IsWindow(tipped->hwnd()));
    EXPECT_FALSE(IsWindow(tip) && IsWindowVisible(tip));
    // The desktop shows where the tip was.
    const COLORREF desktop = GetSysColor(COLOR_DESKTOP);
    EXPECT_EQ(screen_pixel(tip_rect.left + 2, tip_rect.top + 2), desktop);

    // A new window with a tip of its own gets one.
    auto next = window({20, 20, 319, 219});
    ASSERT_TRUE(next && next->hwnd());
    next->member(TWindow::k_cToolTip) = "Next";
    show(next);
    input::mouse_move(client_to_screen(next->hwnd(), 40, 40));
    pump();
    input::mouse_move(client_to_screen(next->hwnd(), 41, 41));
    pump();
    input::advance(1000);
    pump();
    const HWND next_tip = window_state().tooltip_control;
    EXPECT_TRUE(next_tip && IsWindowVisible(next_tip));
}

// Ways a user closes a window, each as the input it makes.
struct Closer {
    const char* name;
    void (*close)(HWND);
};

void click_close_box(HWND h) {
    if (const std::optional<POINT> box = point_on(h, HTCLOSE))
        input::click(*box);
    else
        ADD_FAILURE() << "no close box";
}

void press_alt_f4(HWND) {
    input::key(VK_MENU, true);
    input::key(VK_F4, true);
    input::key(VK_F4, false);
    input::key(VK_MENU, false);
}

class WindowProgramLoop : public WindowProgram, public ::testing::WithParamInterface<Closer> {};

// The first window's Activate runs the program's loop with the blocks it is
// given: a click leaves a mark that the loop paints, and closing the window
// asks bValid: while it refuses the window stays, once it agrees the window
// goes, the loop ends and Activate returns.
TEST_P(WindowProgramLoop, RunsUntilTheUserClosesTheWindowAndBValidAgrees) {
    Canvas canvas;
    auto w = window({40, 40, 239, 339}, 0, pane_brush());
    ASSERT_TRUE(w && w->hwnd());
    const HWND h = w->hwnd();
    const Closer closer = GetParam();
    std::vector<std::string> seen;
    auto look = [&](const char* when) {
        const POINT mark = client_to_screen(h, 60, 50);
        const POINT pane = client_to_screen(h, 150, 250);
        const bool marked = screen_pixel(mark.x, mark.y) == kMark;
        const bool filled = screen_pixel(pane.x, pane.y) == kPane;
        seen.push_back(std::string(when) + (IsWindowVisible(h) ? ", shown" : ", hidden") +
                       (marked ? ", marked" : "") + (filled ? ", filled" : ""));
    };
    w->member(TWindow::k_bInit) = rt::make_block([&](Args) {
        seen.push_back("init");
        input::click(client_to_screen(h, 60, 50));
        return Value();
    });
    Value clicked = rt::make_block([&](Args a) {
        canvas.marks.push_back(POINT{LONG(a[1].as_int()), LONG(a[0].as_int())});
        rt::send(a[3], "Refresh");
        run_later([&] {
            look("clicked");
            closer.close(h);
        });
        return Value();
    });
    int asked = 0;
    Value valid = rt::make_block([&](Args a) {
        EXPECT_EQ(a[0].object_ptr(), w.get());
        look("asked");
        if (++asked > 1)
            return Value(true);
        // Refuse, and let the user try again a moment later.
        run_later([&] { closer.close(h); });
        return Value(false);
    });
    const bool& timed_out = arm_watchdog();

    // Activate( cShow, bLClicked, bRClicked, , , bPainted, ..., bValid )
    std::vector<Value> activate(19);
    activate[0] = "NORMAL";
    activate[1] = clicked;
    activate[5] = canvas.painted();
    activate[16] = valid;
    rt::send(w->self_value(), "Activate", activate);

    EXPECT_FALSE(timed_out);
    const std::vector<std::string> expected = {
        "init",
        "clicked, shown, marked, filled",
        "asked, shown, marked, filled",
        "asked, shown, marked, filled",
    };
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(w->member(TWindow::k_hWnd).as_int(), 0);
}

INSTANTIATE_TEST_SUITE_P(Closers, WindowProgramLoop,
                         ::testing::Values(Closer{"CloseBox", &click_close_box},
                                           Closer{"AltF4", &press_alt_f4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowProgram, TheWheelReachesItsBlockWithTheFlagsDeltaAndScreenPoint) {
    auto w = window({30, 30, 229, 329});
    ASSERT_TRUE(w && w->hwnd());
    std::vector<std::string> turns;
    w->member(TWindow::k_bMouseWheel) = rt::make_block([&](Args a) {
        turns.push_back(std::to_string(a[0].as_int()) + "," + std::to_string(a[1].as_int()) + "," +
                        std::to_string(a[2].as_int()) + "," + std::to_string(a[3].as_int()));
        return Value();
    });
    show(w);
    const POINT at = client_to_screen(w->hwnd(), 40, 50);
    input::mouse_move(at);
    input::wheel(at, WHEEL_DELTA);
    input::wheel(at, -2 * WHEEL_DELTA);
    pump();
    const std::string where = "," + std::to_string(at.x) + "," + std::to_string(at.y);
    EXPECT_EQ(turns, (std::vector<std::string>{"0,120" + where, "0,-240" + where}));
}

TEST_F(WindowProgram, ResizingReachesBResizedAndTheBottomPaneFollows) {
    auto w = window({20, 20, 219, 319}, 0, pane_brush());
    ASSERT_TRUE(w && w->hwnd());
    const HWND h = w->hwnd();
    rt::Ref<TWindow> pane = docked_pane(*w);
    ASSERT_TRUE(pane && pane->hwnd());
    w->member(TWindow::k_oBottom) = pane->self_value();
    std::vector<std::string> sizes;
    w->member(TWindow::k_bResized) = rt::make_block([&](Args a) {
        sizes.push_back(std::to_string(a[0].as_int()) + " " + std::to_string(a[1].as_int()) + "x" +
                        std::to_string(a[2].as_int()));
        return Value();
    });
    show(w);

    // The pane spans the client area's width at its bottom edge.
    auto check_pane = [&] {
        RECT client{};
        GetClientRect(h, &client);
        RECT on_parent{};
        GetWindowRect(pane->hwnd(), &on_parent);
        MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&on_parent), 2);
        EXPECT_EQ(on_parent.bottom, client.bottom + 1);
        EXPECT_EQ(on_parent.right - on_parent.left, client.right + 2);
        EXPECT_EQ(on_parent.bottom - on_parent.top, 25);
        const POINT mid = client_to_screen(h, client.right / 2, client.bottom - 10);
        EXPECT_EQ(screen_pixel(mid.x, mid.y), kMark);
        return std::to_string(client.right) + "x" + std::to_string(client.bottom);
    };
    // Docked after it was made: the program places the pane once, as
    // Activate would.
    rt::send(w->self_value(), "ReSize");
    pump();
    check_pane();

    sizes.clear();
    rt::send(w->self_value(), "SetSize", {400, 300});
    pump();
    RECT outer{};
    GetWindowRect(h, &outer);
    EXPECT_EQ(outer.right - outer.left, 400);
    EXPECT_EQ(outer.bottom - outer.top, 300);
    std::string client = check_pane();
    EXPECT_EQ(sizes, std::vector<std::string>{"0 " + client});

    // Dragging the frame's corner with the mouse.
    sizes.clear();
    const std::optional<POINT> corner = point_on(h, HTBOTTOMRIGHT);
    ASSERT_TRUE(corner);
    input::mouse_move(*corner);
    input::mouse_button(*corner, user::MouseButton::Left, true);
    const POINT to{corner->x + 60, corner->y + 40};
    input::mouse_move(to);
    input::mouse_button(to, user::MouseButton::Left, false);
    pump();
    GetWindowRect(h, &outer);
    EXPECT_EQ(outer.right - outer.left, 460);
    EXPECT_EQ(outer.bottom - outer.top, 340);
    // The object knows where the user left it.
    EXPECT_EQ(rt::send(w->self_value(), "nWidth").as_int(), 460);
    const RECT members{
        LONG(w->member(TWindow::k_nLeft).as_int()), LONG(w->member(TWindow::k_nTop).as_int()),
        LONG(w->member(TWindow::k_nRight).as_int()), LONG(w->member(TWindow::k_nBottom).as_int())};
    EXPECT_TRUE(EqualRect(&members, &outer));
    client = check_pane();
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back(), "0 " + client);

    // The caption's boxes: maximised to the screen, then back.
    const struct {
        LRESULT box;
        int size_type;
    } boxes[] = {{HTMAXBUTTON, SIZE_MAXIMIZED}, {HTMAXBUTTON, SIZE_RESTORED}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.size_type);
        sizes.clear();
        const std::optional<POINT> at = point_on(h, b.box);
        ASSERT_TRUE(at);
        input::advance(2000);
        input::click(*at);
        pump();
        EXPECT_EQ(IsZoomed(h) != FALSE, b.size_type == SIZE_MAXIMIZED);
        client = check_pane();
        ASSERT_FALSE(sizes.empty());
        EXPECT_EQ(sizes.back(), std::to_string(b.size_type) + " " + client);
    }
    GetWindowRect(h, &outer);
    EXPECT_EQ(outer.right - outer.left, 460);
}

// The limits a program sets in aMinMaxInfo hold against the user's hand and
// against the maximise box.
TEST_F(WindowProgram, SizeLimitsHoldWhileTheFrameIsDragged) {
    auto w = window({20, 20, 319, 219});
    ASSERT_TRUE(w && w->hwnd());
    const HWND h = w->hwnd();
    // { max size, max position, min track size, max track size }
    auto limits = Value::array();
    for (int v : {350, 260, 5, 6, 250, 150, 420, 320})
        limits.array_ptr()->push_back(v);
    w->member(TWindow::k_aMinMaxInfo) = limits;
    show(w);
    auto drag_corner_by = [&](int dx, int dy) {
        const std::optional<POINT> corner = point_on(h, HTBOTTOMRIGHT);
        ASSERT_TRUE(corner);
        input::advance(2000);
        input::mouse_move(*corner);
        input::mouse_button(*corner, user::MouseButton::Left, true);
        const POINT to{corner->x + dx, corner->y + dy};
        input::mouse_move(to);
        input::mouse_button(to, user::MouseButton::Left, false);
        pump();
    };
    auto size = [&] {
        RECT r{};
        GetWindowRect(h, &r);
        return std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
    };
    drag_corner_by(-200, -200);
    EXPECT_EQ(size(), "250x150");
    drag_corner_by(400, 400);
    EXPECT_EQ(size(), "420x320");
    const std::optional<POINT> max_box = point_on(h, HTMAXBUTTON);
    ASSERT_TRUE(max_box);
    input::advance(2000);
    input::click(*max_box);
    pump();
    RECT r{};
    GetWindowRect(h, &r);
    EXPECT_EQ(size(), "350x260");
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 6);
}

// Activated maximised, the first window runs the loop with its pane already
// along the bottom of the whole screen.
TEST_F(WindowProgram, ActivatedMaximisedTheWindowDocksItsPaneBeforeTheUserSeesIt) {
    auto w = window({20, 20, 319, 219}, 0, pane_brush());
    ASSERT_TRUE(w && w->hwnd());
    const HWND h = w->hwnd();
    rt::Ref<TWindow> pane = docked_pane(*w);
    ASSERT_TRUE(pane && pane->hwnd());
    w->member(TWindow::k_oBottom) = pane->self_value();
    std::vector<std::string> seen;
    w->member(TWindow::k_bInit) = rt::make_block([&](Args) {
        run_later([&] {
            RECT client{};
            GetClientRect(h, &client);
            const POINT low = client_to_screen(h, client.right - 3, client.bottom - 3);
            const POINT high = client_to_screen(h, client.right - 3, client.bottom - 30);
            seen.push_back(std::string(IsZoomed(h) ? "zoomed" : "normal") +
                           (screen_pixel(low.x, low.y) == kMark ? ", pane" : "") +
                           (screen_pixel(high.x, high.y) == kPane ? ", brush" : ""));
            rt::send(w->self_value(), "End");
        });
        return Value();
    });
    const bool& timed_out = arm_watchdog();
    rt::send(w->self_value(), "Activate", {Value("MAXIMIZED")});
    EXPECT_FALSE(timed_out);
    EXPECT_EQ(seen, std::vector<std::string>{"zoomed, pane, brush"});
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowProgram, DraggingTheCaptionMovesTheWindowAndReachesBMoved) {
    auto w = window({40, 40, 239, 239});
    ASSERT_TRUE(w && w->hwnd());
    const HWND h = w->hwnd();
    std::vector<std::string> moves;
    w->member(TWindow::k_bMoved) = rt::make_block([&](Args a) {
        moves.push_back(std::to_string(a[0].as_int()) + "," + std::to_string(a[1].as_int()));
        return Value();
    });
    show(w);
    const std::optional<POINT> caption = point_on(h, HTCAPTION);
    ASSERT_TRUE(caption);
    const POINT grab{caption->x + 20, caption->y + 2};
    input::mouse_move(grab);
    input::mouse_button(grab, user::MouseButton::Left, true);
    const POINT to{grab.x + 70, grab.y + 30};
    input::mouse_move(to);
    input::mouse_button(to, user::MouseButton::Left, false);
    pump();
    RECT outer{};
    GetWindowRect(h, &outer);
    EXPECT_EQ(outer.left, 110);
    EXPECT_EQ(outer.top, 70);
    // (row, column) of the client area's origin on the screen.
    const POINT origin = client_to_screen(h, 0, 0);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back(), std::to_string(origin.y) + "," + std::to_string(origin.x));
}

// A 24- or 32-bit BMP file read back: its size and the colour of a pixel
// counted from the top-left corner.
struct Bmp {
    int width = 0, height = 0;
    std::vector<unsigned char> bytes;

    static std::optional<Bmp> read(const char* path) {
        std::ifstream in(path, std::ios::binary);
        Bmp b;
        b.bytes.assign(std::istreambuf_iterator<char>(in), {});
        if (b.bytes.size() < 54 || b.bytes[0] != 'B' || b.bytes[1] != 'M')
            return std::nullopt;
        b.width = b.i32(18);
        b.height = b.i32(22);
        if (b.bpp() != 24 && b.bpp() != 32)
            return std::nullopt;
        return b;
    }
    int i32(size_t at) const {
        return int(std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
                   std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24);
    }
    int bpp() const { return bytes[28] | bytes[29] << 8; }
    std::optional<COLORREF> pixel(int x, int y) const {
        const int rows = height < 0 ? -height : height;
        if (x < 0 || y < 0 || x >= width || y >= rows)
            return std::nullopt;
        const int row = height < 0 ? y : rows - 1 - y;
        const size_t stride = size_t((width * bpp() / 8 + 3) & ~3);
        const size_t at = size_t(i32(10)) + size_t(row) * stride + size_t(x * bpp() / 8);
        if (at + 3 > bytes.size())
            return std::nullopt;
        return RGB(bytes[at + 2], bytes[at + 1], bytes[at]);
    }
};

TEST_F(WindowProgram, SaveToBmpWritesThePaintedWindowWithItsFrameAndControls) {
    Canvas canvas;
    canvas.marks.push_back(POINT{150, 100});
    auto w = window({50, 60, 249, 359}, 0, pane_brush());
    ASSERT_TRUE(w && w->hwnd());
    const HWND h = w->hwnd();
    w->member(TWindow::k_bPainted) = canvas.painted();
    constexpr COLORREF kChild = RGB(200, 200, 0);
    auto child =
        window({20, 120, 79, 159}, WS_CHILD | WS_VISIBLE, pane_brush(kChild), w->self_value());
    ASSERT_TRUE(child && child->hwnd());
    show(w);

    ASSERT_TRUE(rt::send(w->self_value(), "SaveToBmp", {"shot.bmp"}).logical());
    const std::optional<Bmp> bmp = Bmp::read("shot.bmp");
    ASSERT_TRUE(bmp);
    RECT outer{};
    GetWindowRect(h, &outer);
    EXPECT_EQ(bmp->width, outer.right - outer.left);
    EXPECT_EQ(std::abs(bmp->height), outer.bottom - outer.top);
    // Every pixel of the file is the pixel on the screen, the frame too.
    int differing = 0;
    for (int y = 0; y < outer.bottom - outer.top; ++y)
        for (int x = 0; x < outer.right - outer.left; ++x)
            differing += bmp->pixel(x, y) != screen_pixel(outer.left + x, outer.top + y);
    EXPECT_EQ(differing, 0);
    const POINT mark = client_to_screen(h, 150, 100);
    EXPECT_EQ(bmp->pixel(mark.x - outer.left, mark.y - outer.top), kMark);
    const POINT pane = client_to_screen(h, 150, 250);
    EXPECT_EQ(bmp->pixel(pane.x - outer.left, pane.y - outer.top), kPane);
    // The controls on the window are in the picture too.
    const POINT inner = client_to_screen(child->hwnd(), 30, 20);
    EXPECT_EQ(bmp->pixel(inner.x - outer.left, inner.y - outer.top), kChild);
}

} // namespace
} // namespace kestrel::window_test
