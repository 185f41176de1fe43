/*
 * Checks where framework windows end up when they are moved, resized, centred, shown or docked, by
 * comparing the real window rectangle with the members the object keeps. The first tests call
 * TWindow's methods or the natives directly on windows made for the purpose. The docking part has
 * two levels: one test sends a size change through a frame to a small docked class whose methods
 * call the docking natives, and the later ones call those natives with bare handles and compare
 * exact pixels. Expected docking numbers are in the parent's client area, so the parent's client
 * size has to be right before anything is docked.
 */
#include "paint_windows.h"

#include "source/winapi/geometry.h"

#include <win32/winuser_sys.h>

#include <string>
#include <vector>

namespace kestrel::window_test {
namespace {

using rt::Args;
using rt::Value;

class WindowGeometry : public WindowTest {};

// Gathers the stored members in RECT's order, left, top, right, bottom. Move takes its arguments
// the other way round, top before left, so the two are easily mixed up.
RECT coors_of(const TWindow& w) {
    return RECT{static_cast<LONG>(w.member(TWindow::k_nLeft).as_int()),
                static_cast<LONG>(w.member(TWindow::k_nTop).as_int()),
                static_cast<LONG>(w.member(TWindow::k_nRight).as_int()),
                static_cast<LONG>(w.member(TWindow::k_nBottom).as_int())};
}

// Move takes top first, then left: {10, 20} must end as nTop 10 and nLeft 20. For the top-level
// window, 300 wide, nRight becomes 20 + 300 = 320; for the child, 70 wide, it becomes 90.
TEST_F(WindowGeometry, MoveKeepsTheSizeAndReadsThePositionBackInTheParentsCoordinates) {
    auto top = top_window({100, 80, 300, 200});
    auto child = child_window(*top, {5, 6, 70, 40});
    // The parent goes first, so the child is measured after its parent has come to rest. Both must
    // give the same member values although one is placed on the screen and the other in a client
    // area.
    for (TWindow* w : {top.get(), child.get()}) {
        const RECT before = window_rect(w->hwnd());
        w->Move({Value(10), Value(20)});
        const RECT after = window_rect(w->hwnd());
        EXPECT_EQ(after.right - after.left, before.right - before.left);
        EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
        EXPECT_EQ(w->member(TWindow::k_nTop).as_int(), 10);
        EXPECT_EQ(w->member(TWindow::k_nLeft).as_int(), 20);
        // The bottom and right edges are read back exclusive.
        EXPECT_EQ(w->member(TWindow::k_nRight).as_int(), 20 + (before.right - before.left));
    }
    // The child's screen position follows its parent's client area.
    const POINT origin = client_to_screen(top->hwnd(), 20, 10);
    // The point above was built as x 20, y 10, the child's new left and top, and converted to the
    // screen, because window_rect answers screen coordinates.
    EXPECT_EQ(window_rect(child->hwnd()).left, origin.x);
    EXPECT_EQ(window_rect(child->hwnd()).top, origin.y);
}

// With a window the size is the difference of its edges; without one it is worked out from the
// members, whose edges count as inclusive. Called with an argument, nWidth and nHeight set the
// size instead of only reading it.
TEST_F(WindowGeometry, SizesComeFromTheWindowOrFromTheMembersWithoutOne) {
    auto w = top_window({10, 10, 300, 200});
    EXPECT_EQ(w->nWidth({}).as_int(), 300);
    EXPECT_EQ(w->nHeight({}).as_int(), 200);
    w->nWidth({Value(250)});
    w->nHeight({Value(120)});
    // Setting a size must leave the window's corner where it was.
    EXPECT_EQ(window_rect(w->hwnd()).left, 10);
    EXPECT_EQ(w->nWidth({}).as_int(), 250);
    EXPECT_EQ(w->nHeight({}).as_int(), 120);

    // Instantiated straight from the class, so no window is ever created and the size can only
    // come from the four members set below.
    auto bare = rt::Ref<TWindow>(rt::object_cast<TWindow>(Value(TWindow::klass().instantiate())));
    bare->member(TWindow::k_nTop) = 32;
    bare->member(TWindow::k_nLeft) = 16;
    bare->member(TWindow::k_nBottom) = 320;
    bare->member(TWindow::k_nRight) = 560;
    // Inclusive edges: 560 - 16 + 1 = 545 wide, and 320 - 32 + 1 = 289 high.
    EXPECT_EQ(bare->nWidth({}).as_int(), 545);
    EXPECT_EQ(bare->nHeight({}).as_int(), 289);
    // Nothing to read or move: the stored rectangle stays as it is.
    bare->Move({Value(1), Value(2)});
    const RECT kept = coors_of(*bare);
    EXPECT_EQ(kept.top, 32);
    EXPECT_EQ(kept.left, 16);
    EXPECT_EQ(kept.bottom, 320);
    EXPECT_EQ(kept.right, 560);
    // The native reports failure for a zero handle as a logical false, not as an error.
    EXPECT_FALSE(rt::call_function("MOVEWINDOW", {Value(0), Value(1), Value(2), Value(3), Value(4)})
                     .logical());
}

// Both sizes are chosen to break in a 16-bit value: 70000 would come back as 4464, and 40000 as
// -25536 if the value were signed. The same natives set the size when given a second argument and
// read it when given the handle alone.
TEST_F(WindowGeometry, WidthsAndHeightsAreReadWhole) {
    auto top = top_window({0, 0, 300, 200});
    auto wide = child_window(*top, {0, 0, 10, 10});
    const Value h = handle_value(wide->hwnd());
    rt::call_function("WNDWIDTH", {h, Value(70000)});
    rt::call_function("WNDHEIGHT", {h, Value(40000)});
    EXPECT_EQ(rt::call_function("WNDWIDTH", {h}).as_int(), 70000);
    EXPECT_EQ(rt::call_function("WNDHEIGHT", {h}).as_int(), 40000);
}

// The odd size 201 x 151 fixes the rounding: each half is cut to a whole number before
// subtracting. On a screen 800 wide the left edge is 400 - 100 = 300, where (800 - 201) / 2 would
// give 299.
TEST_F(WindowGeometry, CenterPlacesTheWindowInTheMiddleOfItsParentOrTheDesktop) {
    const int sw = GetSystemMetrics(SM_CXSCREEN);
    const int sh = GetSystemMetrics(SM_CYSCREEN);
    auto owner = top_window({100, 50, 400, 300});
    auto w = top_window({0, 0, 201, 151});
    auto child = child_window(*owner, {0, 0, 40, 20});

    w->Center({});
    EXPECT_EQ(window_rect(w->hwnd()).left, sw / 2 - 201 / 2);
    EXPECT_EQ(window_rect(w->hwnd()).top, sh / 2 - 151 / 2);

    w->Center({owner->self_value()});
    // The owner's centre is 100 + 200 = 300 across and 50 + 150 = 200 down, so the window lands at
    // 200, 125.
    EXPECT_EQ(window_rect(w->hwnd()).left, 100 + 200 - 100);
    EXPECT_EQ(window_rect(w->hwnd()).top, 50 + 150 - 75);
    EXPECT_EQ(window_rect(w->hwnd()).right - window_rect(w->hwnd()).left, 201);

    // A child lands on its parent's centre on the screen too.
    child->Center({owner->self_value()});
    // The same centre less half the child's 40 x 20 gives 280, 190 on the screen, although a child
    // is positioned in its parent's client coordinates.
    EXPECT_EQ(window_rect(child->hwnd()).left, 100 + 200 - 20);
    EXPECT_EQ(window_rect(child->hwnd()).top, 50 + 150 - 10);
}

TEST_F(WindowGeometry, ShowStatesDecorationsAndEnablingReachTheWindow) {
    auto w = top_window({10, 10, 300, 200});
    const HWND h = w->hwnd();
    struct Case {
        const char* name;
        Value (TWindow::*method)(rt::Args);
        bool (*holds)(HWND);
    };
    // The order of the rows matters, since each one starts from the state the row before left
    // behind: Show is only a test after Hide, Restore after Maximize, Normal after Minimize,
    // Enable after Disable. Shadow is looked up in the class style, because CS_DROPSHADOW belongs
    // to the window class and not to a single window.
    const Case cases[] = {
        {"Hide", &TWindow::Hide, [](HWND x) { return !IsWindowVisible(x); }},
        {"Show", &TWindow::Show, [](HWND x) { return IsWindowVisible(x) != FALSE; }},
        {"Maximize", &TWindow::Maximize, [](HWND x) { return IsZoomed(x) != FALSE; }},
        {"Restore", &TWindow::Restore, [](HWND x) { return !IsZoomed(x) && !IsIconic(x); }},
        {"Minimize", &TWindow::Minimize, [](HWND x) { return IsIconic(x) != FALSE; }},
        {"Normal", &TWindow::Normal, [](HWND x) { return !IsIconic(x) && IsWindowVisible(x); }},
        {"Iconize", &TWindow::Iconize, [](HWND x) { return IsIconic(x) != FALSE; }},
        {"Disable", &TWindow::Disable, [](HWND x) { return !IsWindowEnabled(x); }},
        {"Enable", &TWindow::Enable, [](HWND x) { return IsWindowEnabled(x) != FALSE; }},
        {"ToolWindow", &TWindow::ToolWindow,
         [](HWND x) { return (GetWindowLongA(x, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0; }},
        {"Shadow", &TWindow::Shadow,
         [](HWND x) { return (GetClassLongA(x, GCL_STYLE) & CS_DROPSHADOW) != 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (w.get()->*c.method)({});
        EXPECT_TRUE(c.holds(h));
    }
    // Iconize was the last row to change the show state and Enable the last to change the active
    // state, so the object must still answer iconic and active here.
    EXPECT_TRUE(w->IsIconic({}).logical());
    EXPECT_TRUE(w->member(TWindow::k_lActive).logical());

    // The client edge takes effect at once: the frame is recomputed.
    w->Restore({});
    // Measured only after Restore, because the loop left the window minimized and its client area
    // would not be comparable.
    const RECT before = client_rect(h);
    w->ClientEdge({});
    const RECT after = client_rect(h);
    EXPECT_NE(GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    // A style bit alone would not narrow the client area; the smaller width shows that the frame
    // was really recalculated.
    EXPECT_LT(after.right, before.right);
}

// Docked windows: objects whose Adj methods call the docking natives with
// their parent's neighbours, as the controls do. They find the parent
// through its window, so that no test object points back up at it.
// The bars whose own Adjust ran, in order.
std::vector<const rt::Object*>& adjusted() {
    // The list outlives a single test and holds bare addresses that keep no bar alive, so a test
    // clears it before use and compares the entries only with bars it still holds.
    static std::vector<const rt::Object*> bars;
    return bars;
}

// Built once, on first use, and then shared. The TWindow factory makes instances real TWindow
// objects, which the object_cast in docked() relies on.
rt::Class& docked_class() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c =
            rt::Class::define("TPaintTestDocked", &TWindow::klass(), &rt::factory_of<TWindow>);
        c.add_method("AdjTop", [](rt::Object& self, Args) {
            return rt::call_function("WNDADJTOP", {rt::send(self.self_value(), "hWnd")});
        });
        c.add_method("AdjBottom", [](rt::Object& self, Args) {
            return rt::call_function("WNDADJBOTTOM", {rt::send(self.self_value(), "hWnd")});
        });
        // Asks the parent for its neighbours at the moment of the call, so the test may set oTop
        // and oBottom after the client was made. The bevel argument is left off and the flag is
        // false.
        c.add_method("AdjClient", [](rt::Object& self, Args) {
            const HWND h = value_handle<HWND>(rt::send(self.self_value(), "hWnd"));
            const Value parent = object_from_hwnd(GetParent(h));
            // A side whose member holds no object is passed on as handle 0, meaning no neighbour
            // there.
            auto of = [&](const char* m) {
                const Value v = rt::send(parent, m);
                return v.is_object() ? rt::send(v, "hWnd") : Value(0);
            };
            return rt::call_function("WNDADJCLIENT",
                                     {rt::send(self.self_value(), "hWnd"), of("oTop"),
                                      of("oBottom"), of("oLeft"), of("oRight"), Value(false)});
        });
        // Only records that it was called and moves nothing, so the bar's own position plays no
        // part in the test.
        c.add_method("Adjust", [](rt::Object& self, Args) {
            adjusted().push_back(&self);
            return Value();
        });
        return c;
    }();
    return c;
}

// Creates the window first and then ties a new object to it through hWnd and link_window, so that
// object_from_hwnd can find it. The starting width of 50 is arbitrary, as docking replaces it; the
// height matters for the top and bottom bars, which keep theirs.
rt::Ref<TWindow> docked(TWindow& parent, const char* cls, int height) {
    register_class(cls);
    const HWND h = CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE, 0, 0, 50, height,
                                   parent.hwnd(), nullptr, GetModuleHandleA(nullptr), nullptr);
    rt::Ref<TWindow> w(rt::object_cast<TWindow>(Value(docked_class().instantiate())));
    w->member(TWindow::k_hWnd) = handle_value(h);
    link_window(*w);
    return w;
}

TEST_F(WindowGeometry, ResizeDocksAToolbarAMessageBarAndTheClientBetweenThem) {
    auto frame = top_window({20, 20, 400, 300});
    auto toolbar = docked(*frame, "ToolbarWindow32", 28);
    auto msgbar = docked(*frame, "KSPAINTBAR", 20);
    auto client = docked(*frame, kTestClass, 10);
    frame->member(TWindow::k_oTop) = toolbar->self_value();
    frame->member(TWindow::k_oBottom) = msgbar->self_value();
    frame->member(TWindow::k_oClient) = client->self_value();
    // The message bar docked at the bottom is placed once, as the bottom;
    // a button bar that is not the top one places itself.
    auto buttons = docked(*frame, kTestClass, 5);
    frame->member(TWindow::k_oMsgBar) = msgbar->self_value();
    frame->member(TWindow::k_oBar) = buttons->self_value();
    adjusted().clear();
    std::vector<std::int64_t> resized;
    // Copies the numbers out, so they can be checked once the size message is over. The second and
    // third arguments are the new client width and height.
    frame->member(TWindow::k_bResized) = rt::make_block([&](Args a) {
        resized = {a[0].as_int(), a[1].as_int(), a[2].as_int()};
        return Value();
    });

    // A new size reaches ReSize through WM_SIZE.
    MoveWindow(frame->hwnd(), 20, 20, 420, 320, TRUE);
    // MoveWindow has sent WM_SIZE by the time it returns, so the docked windows can be measured
    // straight away. A client rectangle starts at 0, 0, which makes p.right and p.bottom its width
    // and height.
    const RECT p = client_rect(frame->hwnd());
    const RECT tb = window_coors(toolbar->hwnd());
    const RECT mb = window_coors(msgbar->hwnd());
    const RECT cl = window_coors(client->hwnd());
    // Both asserts guard what follows: resized is indexed below, and with an empty list the loop
    // over adjusted() would pass without checking anything.
    ASSERT_EQ(resized.size(), 3u);
    ASSERT_FALSE(adjusted().empty());
    for (const rt::Object* bar : adjusted())
        EXPECT_EQ(bar, buttons.get());
    EXPECT_EQ(resized[1], p.right);
    EXPECT_EQ(resized[2], p.bottom);
    // Left 20 plus the new outer width 420; the stored right edge is exclusive.
    EXPECT_EQ(frame->member(TWindow::k_nRight).as_int(), 440);

    // The toolbar at the very top, the bar at the bottom one pixel below the
    // client area of the top-level frame, each two pixels wider than it.
    EXPECT_EQ(tb.top, 0);
    EXPECT_EQ(tb.left, 0);
    EXPECT_EQ(tb.right, p.right + 2);
    EXPECT_EQ(tb.bottom, 28);
    EXPECT_EQ(mb.left, -1);
    EXPECT_EQ(mb.top, p.bottom - 20 + 1);
    EXPECT_EQ(mb.right, p.right + 1);
    // The client fills what lies between, the toolbar's two extra pixels
    // taken into account.
    EXPECT_EQ(cl.top, tb.bottom);
    // The message bar starts at p.bottom - 19 and the toolbar ends at 28, so the client is
    // p.bottom - 47 high.
    EXPECT_EQ(cl.bottom, mb.top);
    EXPECT_EQ(cl.left, -1);
    EXPECT_EQ(cl.right, p.right + 1);
}

// A window to dock into, its client area 200 x 150: a top-level frame, or
// a child filling one.
HWND dock_parent(bool child) {
    // The first size is provisional. AdjustWindowRect turns the wanted client area into an outer
    // rectangle, whose left and top may be negative, so the size is taken as the difference of its
    // edges. The child form has no border, so its own client area is the full 200 x 150 as well.
    const HWND frame = create_window({0, 0, 300, 300}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    RECT want{0, 0, 200, 150};
    AdjustWindowRect(&want, WS_OVERLAPPEDWINDOW, FALSE);
    MoveWindow(frame, 0, 0, want.right - want.left, want.bottom - want.top, TRUE);
    return child ? create_window({0, 0, 200, 150}, WS_CHILD | WS_VISIBLE, frame) : frame;
}

struct SideCase {
    const char* name;
    bool child_parent; // the docked window's parent is itself a child
    bool right;
    RECT expected; // left, top, right, bottom in the parent's client area
};

// Between the neighbours lie 150 - 30 - 20 = 100 pixels. The docked window gets 102 under a
// top-level parent and 101 under a child one. The left side starts two pixels higher than the
// right, 28 against 30 and 27 against 29. The right side's left edge is 200 - 40 = 160.
TEST_F(WindowGeometry, LeftAndRightDockBetweenTheTopAndBottomNeighbours) {
    // Parent client 200 x 150; top neighbour 30 high, bottom 20; the docked
    // window 40 wide.
    const SideCase cases[] = {
        {"left of a top-level parent", false, false, {0, 28, 40, 28 + 102}},
        {"right of a top-level parent", false, true, {160, 30, 200, 30 + 102}},
        {"left of a child parent", true, false, {0, 27, 40, 27 + 101}},
        {"right of a child parent", true, true, {160, 29, 200, 29 + 101}},
    };
    for (const SideCase& c : cases) {
        SCOPED_TRACE(c.name);
        const HWND parent = dock_parent(c.child_parent);
        // The expected numbers hold only for this client size, so a different one stops the test
        // here.
        ASSERT_EQ(client_rect(parent).right, 200);
        ASSERT_EQ(client_rect(parent).bottom, 150);
        // The neighbours are hidden and both sit at 0, 0, so only their sizes can lead to the
        // expected result, not where they are.
        const HWND top = create_window({0, 0, 200, 30}, WS_CHILD, parent);
        const HWND bottom = create_window({0, 0, 200, 20}, WS_CHILD, parent);
        const HWND side = create_window({0, 0, 40, 10}, WS_CHILD, parent);
        rt::call_function(c.right ? "WNDADJRIGHT" : "WNDADJLEFT",
                          {handle_value(side), handle_value(top), handle_value(bottom)});
        const RECT got = window_coors(side);
        EXPECT_EQ(got.left, c.expected.left);
        EXPECT_EQ(got.top, c.expected.top);
        EXPECT_EQ(got.right, c.expected.right);
        EXPECT_EQ(got.bottom, c.expected.bottom);
    }
}

struct ClientCase {
    const char* name;
    bool child_parent;
    bool neighbours; // top 30 high, bottom 20, left 40 wide, right 50
    bool flag;
    int bevel;
    RECT expected; // left, top, right, bottom in the parent's client area
};

// The bevel is taken off on each side: 39 + 3 = 42 and 30 + 3 = 33, then 200 - 39 - 50 - 6 = 105
// wide and 150 - 30 - 20 - 6 = 94 high. Without a bevel the client overlaps its surroundings a
// little. Under a child parent it starts at 30 - 2 = 28 and is 100 + 2 high; the flagged top-level
// form starts one pixel further out, at 38, 29, and is 111 + 2 = 113 wide. Alone, the flag changes
// only the height, 151 instead of 153.
TEST_F(WindowGeometry, TheClientFillsWhatItsNeighboursLeaveInEachForm) {
    // Parent client 200 x 150. With the neighbours: l = 39, a = 30, b = 20,
    // r = 50.
    const ClientCase cases[] = {
        {"a bevel", false, true, false, 3, {42, 33, 42 + 105, 33 + 94}},
        {"a parent that is a child", true, true, false, 0, {39, 28, 39 + 111, 28 + 102}},
        {"a top-level parent, flagged", false, true, true, 0, {38, 29, 38 + 113, 29 + 102}},
        {"a top-level parent, alone", false, false, false, 0, {-1, -1, -1 + 202, -1 + 153}},
        {"a top-level parent, alone and flagged", false, false, true, 0, {-1, -1, 201, -1 + 151}},
    };
    for (const ClientCase& c : cases) {
        SCOPED_TRACE(c.name);
        const HWND parent = dock_parent(c.child_parent);
        ASSERT_EQ(client_rect(parent).right, 200);
        ASSERT_EQ(client_rect(parent).bottom, 150);
        // Zero handles stand for absent neighbours. The order top, bottom, left, right must match
        // both the placements below and the native's arguments.
        Value sides[4] = {Value(0), Value(0), Value(0), Value(0)};
        if (c.neighbours) {
            const Placement at[4] = {
                {0, 0, 200, 30}, {0, 0, 200, 20}, {0, 0, 40, 10}, {0, 0, 50, 10}};
            for (int i = 0; i < 4; ++i)
                sides[i] = handle_value(create_window(at[i], WS_CHILD, parent));
        }
        const HWND client = create_window({0, 0, 10, 10}, WS_CHILD, parent);
        rt::call_function("WNDADJCLIENT", {handle_value(client), sides[0], sides[1], sides[2],
                                           sides[3], Value(c.flag), Value(c.bevel)});
        const RECT got = window_coors(client);
        EXPECT_EQ(got.left, c.expected.left);
        EXPECT_EQ(got.top, c.expected.top);
        EXPECT_EQ(got.right, c.expected.right);
        EXPECT_EQ(got.bottom, c.expected.bottom);
    }
}

} // namespace
} // namespace kestrel::window_test
