// The window geometry natives.
#include "source/winapi/geometry.h"

#include "runtime/function.h"
#include "runtime/lib/text.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

namespace kestrel {

namespace {

using rt::Args;
using rt::Value;

bool is_window(HWND h) {
    return h && IsWindow(h);
}

// The window whose client area holds `h`'s coordinates: its parent for a
// child window, none for a top-level one (whose owner is no parent here).
HWND coordinate_parent(HWND h) {
    // The style is tested first because GetParent returns the owner for a top-level popup, and its
    // client area does not hold the popup's coordinates.
    if ((GetWindowLongA(h, GWL_STYLE) & WS_CHILD) == 0)
        return nullptr;
    return GetParent(h);
}

using Wide = std::int64_t;

// Widening one operand makes the subtraction 64-bit. A rectangle from INT_MIN to INT_MAX is
// 4294967295 wide, which an int could not hold.
Wide width_of(const RECT& r) {
    return Wide{r.right} - r.left;
}
Wide height_of(const RECT& r) {
    return Wide{r.bottom} - r.top;
}

// The outer height or width of an optional neighbour: 0 when there is none.
Wide neighbour_height(HWND h) {
    return is_window(h) ? height_of(window_rect(h)) : 0;
}
Wide neighbour_width(HWND h) {
    return is_window(h) ? width_of(window_rect(h)) : 0;
}

// Both names are upper-cased, so case does not matter. A failed GetClassNameA returns 0 and
// matches nothing; a class name too long for the buffer arrives cut.
bool has_class(HWND h, std::string_view name) {
    char buffer[64] = {};
    const int n = GetClassNameA(h, buffer, sizeof buffer);
    return n > 0 && rt::lib::upper(std::string_view(buffer, static_cast<std::size_t>(n))) ==
                        rt::lib::upper(name);
}

// What a docked window needs to know about its parent.
struct DockParent {
    HWND parent = nullptr;
    // A client rectangle starts at 0,0, so its right and bottom are also the width and height.
    RECT client{};
    bool top_level = false; // the parent has no parent itself
};

// False for a window without WS_CHILD too, so the docking functions leave a top-level window where
// it is. `out` is complete only when this returns true.
bool dock_parent(HWND h, DockParent& out) {
    if (!is_window(h))
        return false;
    out.parent = coordinate_parent(h);
    if (!out.parent)
        return false;
    out.client = client_rect(out.parent);
    out.top_level = coordinate_parent(out.parent) == nullptr;
    return true;
}

// The callers work in 64 bits and hand over raw results; this is where they are brought back into
// the range of an int.
void place(HWND h, Wide x, Wide y, Wide width, Wide height) {
    MoveWindow(h, clamp_int(x), clamp_int(y), clamp_int(width), clamp_int(height), TRUE);
}

} // namespace

int clamp_int(std::int64_t v) noexcept {
    return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

// NaN has to go first: it fails every comparison, so clamp would pass it through and the cast to
// int would be undefined. Both int limits are exact as doubles, and a fraction is cut toward zero.
int clamp_int_real(double v) noexcept {
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, double{INT_MIN}, double{INT_MAX}));
}

Value rect_array(const RECT& r) {
    return Value::array({Value(r.top), Value(r.left), Value(r.bottom), Value(r.right)});
}

RECT window_rect(HWND h) {
    RECT r{};
    if (!is_window(h) || !GetWindowRect(h, &r))
        return RECT{};
    return r;
}

// The RECT is mapped as its two corner points, from the screen (the null window) to the parent's
// client area. A top-level window skips this and keeps screen coordinates.
RECT window_coors(HWND h) {
    RECT r = window_rect(h);
    if (const HWND parent = is_window(h) ? coordinate_parent(h) : nullptr)
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

RECT client_rect(HWND h) {
    RECT r{};
    if (!is_window(h) || !GetClientRect(h, &r))
        return RECT{};
    return r;
}

// A width of 0 discards the given height as well: 0 by 50 on a 200 by 100 window leaves 200 by
// 100. A height of 0 beside a real width is used as given.
bool move_window(HWND h, int top, int left, int width, int height, bool repaint) {
    if (!is_window(h))
        return false;
    if (width == 0) {
        const RECT r = window_rect(h);
        width = clamp_int(width_of(r));
        height = clamp_int(height_of(r));
    }
    return MoveWindow(h, left, top, width, height, repaint) != FALSE;
}

// Each dimension is kept on its own here, unlike in move_window. The position comes from
// window_coors because MoveWindow reads a child's place in its parent's client coordinates; screen
// coordinates would shift the child.
bool set_window_size(HWND h, int width, int height, bool repaint) {
    if (!is_window(h))
        return false;
    const RECT r = window_coors(h);
    if (width == 0)
        width = clamp_int(width_of(r));
    if (height == 0)
        height = clamp_int(height_of(r));
    return MoveWindow(h, r.left, r.top, width, height, repaint) != FALSE;
}

int window_width(HWND h) {
    return clamp_int(width_of(window_rect(h)));
}

int window_height(HWND h) {
    return clamp_int(height_of(window_rect(h)));
}

namespace {

// One of the four numbers a window's place is made of, in the parent's
// client coordinates.
enum class Part { Top, Left, Width, Height };

Wide part_of(const RECT& r, Part part) {
    switch (part) {
    case Part::Top:
        return r.top;
    case Part::Left:
        return r.left;
    case Part::Width:
        return width_of(r);
    case Part::Height:
        return height_of(r);
    }
    return 0;
}

// Moves the window with one of its numbers changed, repainting.
bool set_part(HWND h, Part part, int value) {
    if (!is_window(h))
        return false;
    const RECT r = window_coors(h);
    // The order must match the enumerators of Part, whose value is the index: Width is 2 and
    // replaces v[2]. Top comes before left, so MoveWindow takes v[1] as x and v[0] as y.
    Wide v[4] = {r.top, r.left, width_of(r), height_of(r)};
    v[static_cast<int>(part)] = value;
    return MoveWindow(h, clamp_int(v[1]), clamp_int(v[0]), clamp_int(v[2]), clamp_int(v[3]),
                      TRUE) != FALSE;
}

} // namespace

// Goes through set_part, where 0 is an ordinary value: it asks for a width of 0, while
// set_window_size would keep the current one.
bool set_window_width(HWND h, int width) {
    return set_part(h, Part::Width, width);
}

bool set_window_height(HWND h, int height) {
    return set_part(h, Part::Height, height);
}

bool set_window_top(HWND h, int top) {
    return set_part(h, Part::Top, top);
}

bool set_window_left(HWND h, int left) {
    return set_part(h, Part::Left, left);
}

void center_window(HWND h, HWND parent) {
    if (!is_window(h))
        return;
    const RECT area = window_rect(is_window(parent) ? parent : GetDesktopWindow());
    const RECT own = window_rect(h);
    // Half the area less half the window, from the area's own corner. With an area starting at 100
    // and 800 wide, a window of 200 gets x = 100 + 400 - 100 = 400.
    POINT at{clamp_int(area.left + width_of(area) / 2 - width_of(own) / 2),
             clamp_int(area.top + height_of(area) / 2 - height_of(own) / 2)};
    // The centre is found on the screen; a child window is placed in its
    // parent's client coordinates, so it lands there and not off by the
    // parent's own position.
    if (const HWND holder = coordinate_parent(h))
        ScreenToClient(holder, &at);
    MoveWindow(h, at.x, at.y, clamp_int(width_of(own)), clamp_int(height_of(own)), TRUE);
}

// The ordinary bar overhangs the client area by one pixel at the top and on both sides: in a
// client 400 wide it runs from -1 to 401. A rebar or toolbar starts at 0,0 with the same width, so
// both extra pixels fall on the right.
void adjust_top(HWND h) {
    DockParent p;
    if (!dock_parent(h, p))
        return;
    const Wide height = height_of(window_rect(h));
    const Wide width = width_of(p.client) + 2;
    if (has_class(h, "ReBarWindow32") || has_class(h, "ToolbarWindow32"))
        place(h, 0, 0, width, height);
    else
        place(h, -1, -1, width, height);
}

void adjust_bottom(HWND h) {
    DockParent p;
    if (!dock_parent(h, p))
        return;
    const Wide height = height_of(window_rect(h));
    // With a client height of 300 and a bar of 24, y is 276 and the bar ends on the client's edge.
    // Under a top-level parent it is 277, one pixel over.
    place(h, -1, p.client.bottom - height + (p.top_level ? 1 : 0), width_of(p.client) + 2, height);
}

namespace {

// A bar docked at a side, between the top and bottom neighbours.
void adjust_side(HWND h, HWND top, HWND bottom, bool right) {
    DockParent p;
    if (!dock_parent(h, p))
        return;
    const Wide t_height = neighbour_height(top);
    const Wide b_height = neighbour_height(bottom);
    const Wide t = p.top_level ? 1 : 0;
    const Wide width = width_of(window_rect(h));
    // Take a client height of 300 with neighbours of 30 and 20. Under a top-level parent the
    // height is 300 - 30 - 20 + 2 = 252; a right bar then starts at 30 and a left bar at 28. Under
    // a nested parent the height is 251 and the starts are 29 and 27.
    const Wide height = height_of(p.client) - t_height - b_height + 1 + t;
    if (right)
        place(h, p.client.right - width, t_height - (1 - t), width, height);
    else
        place(h, 0, t_height + t - 3, width, height);
}

} // namespace

void adjust_left(HWND h, HWND top, HWND bottom) {
    adjust_side(h, top, bottom, false);
}

void adjust_right(HWND h, HWND top, HWND bottom) {
    adjust_side(h, top, bottom, true);
}

// Fills what the four neighbours leave, in one of three ways: a positive bevel decides first,
// whatever the parent or flag; then comes a nested parent; last a top-level one, the only case
// that reads the flag.
void adjust_client(HWND h, HWND top, HWND bottom, HWND left, HWND right, bool flag, int bevel) {
    DockParent p;
    if (!dock_parent(h, p))
        return;
    // A toolbar on top counts two pixels more than its height. `a` stays 0 without a top
    // neighbour, and the tests on `a` below rely on that.
    const Wide a =
        is_window(top) ? neighbour_height(top) + (has_class(top, "ToolbarWindow32") ? 2 : 0) : 0;
    const Wide b = neighbour_height(bottom);
    // One pixel less than the left neighbour's width, so the client overlaps its edge; the right
    // neighbour counts in full.
    const Wide l = is_window(left) ? neighbour_width(left) - 1 : 0;
    const Wide r = neighbour_width(right);
    const Wide v = bevel;
    const Wide pw = width_of(p.client);
    const Wide ph = height_of(p.client);
    if (v > 0) {
        // The bevel is kept free on all four sides, hence twice in each size. With v = 2, a = 30,
        // b = 20 and a parent height of 300, y is 32 and the height 246, ending at 278, two short
        // of the bottom bar's 280.
        place(h, l + v, a + v, pw - l - 2 * v - r, ph - a - 2 * v - b);
        return;
    }
    if (!p.top_level) {
        // With a = 30, b = 20 and ph = 300, y is 28 and the height 252, ending at 280. Without a
        // top neighbour, y is 0 and the height 281, ending at 281.
        place(h, l, a - (a > 0 ? 2 : 0), pw - l - r, ph - a + (a > 0 ? 1 : 0) - b + 1);
        return;
    }
    // `e` lifts the top edge and `k` makes up the height. With a = 30, b = 20, ph = 300 and no
    // flag, both are 2: y is 28 and the height 253, ending at 281, where adjust_bottom puts its
    // bar. With the flag both are 1, so the top drops to 29 and the end stays. With a = 0, `e` is
    // 1 and `k` is 1 with the flag, 3 without.
    const Wide e = a == 0 ? 1 : 2 - (flag ? 1 : 0);
    const Wide k = ((a == 0 && !flag) ? 1 : 0) + (flag ? 1 : 2);
    place(h, l - 1, a - e, pw - l - r + 2, ph - a + (a > 0 ? 1 : 0) - b + k);
}

// ---------------------------------------------------------------------------
// The natives by name

namespace {

HWND wnd(const Value& v) {
    return value_handle<HWND>(v);
}
// A missing repaint flag repaints.
bool repaint_flag(const Value& v) {
    return v.is_nil() || v.logical();
}

Value fn_getcoors(Args a) {
    return rect_array(window_coors(wnd(a[0])));
}
Value fn_getwndrect(Args a) {
    return rect_array(window_rect(wnd(a[0])));
}
Value fn_getclientrect(Args a) {
    return rect_array(client_rect(wnd(a[0])));
}
Value fn_movewindow(Args a) {
    return Value(move_window(wnd(a[0]), coord_arg(a[1]), coord_arg(a[2]), coord_arg(a[3]),
                             coord_arg(a[4]), repaint_flag(a[5])));
}
Value fn_wndsetsize(Args a) {
    return Value(set_window_size(wnd(a[0]), coord_arg(a[1]), coord_arg(a[2]), repaint_flag(a[3])));
}
// WNDWIDTH, WNDHEIGHT, WNDTOP, WNDLEFT: with a number, the window is moved
// with that part changed; either way the answer is the part as it is now,
// whole and signed. The sizes of no window are 0, its position nothing.
Value part_native(Args a, Part part) {
    const HWND h = wnd(a[0]);
    const bool size = part == Part::Width || part == Part::Height;
    if (!is_window(h))
        return size ? Value(0) : Value();
    // The result of the move is not looked at: the answer below is read from the window
    // afterwards, so a size the window limited or refused shows as it really is.
    if (a.pcount() > 1 && a[1].is_number())
        set_part(h, part, coord_arg(a[1]));
    // Mapping to the parent matters for a position, so only that goes through window_coors; a size
    // is read from the screen rectangle.
    return Value(clamp_int(part_of(size ? window_rect(h) : window_coors(h), part)));
}
Value fn_wndwidth(Args a) {
    return part_native(a, Part::Width);
}
Value fn_wndheight(Args a) {
    return part_native(a, Part::Height);
}
Value fn_wndtop(Args a) {
    return part_native(a, Part::Top);
}
Value fn_wndleft(Args a) {
    return part_native(a, Part::Left);
}
// The caller gives top before left, so a[3] is x and a[2] is y. The sizes go on as they are: the 0
// that means "keep" in MOVEWINDOW has no such meaning here.
Value fn_setwindowpos(Args a) {
    return Value(SetWindowPos(wnd(a[0]), wnd(a[1]), coord_arg(a[3]), coord_arg(a[2]),
                              coord_arg(a[4]), coord_arg(a[5]),
                              static_cast<UINT>(a[6].as_int())) != FALSE);
}
Value fn_wndcenter(Args a) {
    center_window(wnd(a[0]), wnd(a[1]));
    return {};
}
Value fn_wndadjtop(Args a) {
    adjust_top(wnd(a[0]));
    return {};
}
Value fn_wndadjbottom(Args a) {
    adjust_bottom(wnd(a[0]));
    return {};
}
Value fn_wndadjleft(Args a) {
    adjust_left(wnd(a[0]), wnd(a[1]), wnd(a[2]));
    return {};
}
Value fn_wndadjright(Args a) {
    adjust_right(wnd(a[0]), wnd(a[1]), wnd(a[2]));
    return {};
}
Value fn_wndadjclient(Args a) {
    adjust_client(wnd(a[0]), wnd(a[1]), wnd(a[2]), wnd(a[3]), wnd(a[4]), a[5].logical(),
                  coord_arg(a[6]));
    return {};
}

// The unnamed namespace keeps these names local, so another source file can have its own r1.
const rt::FunctionRegistrar r1("GETCOORS", &fn_getcoors);
const rt::FunctionRegistrar r2("GETWNDRECT", &fn_getwndrect);
const rt::FunctionRegistrar r3("GETCLIENTRECT", &fn_getclientrect);
const rt::FunctionRegistrar r4("MOVEWINDOW", &fn_movewindow);
const rt::FunctionRegistrar r5("WNDSETSIZE", &fn_wndsetsize);
const rt::FunctionRegistrar r6("WNDWIDTH", &fn_wndwidth);
const rt::FunctionRegistrar r7("WNDHEIGHT", &fn_wndheight);
const rt::FunctionRegistrar r8("WNDTOP", &fn_wndtop);
const rt::FunctionRegistrar r9("WNDLEFT", &fn_wndleft);
const rt::FunctionRegistrar r10("SETWINDOWPOS", &fn_setwindowpos);
const rt::FunctionRegistrar r11("WNDCENTER", &fn_wndcenter);
const rt::FunctionRegistrar r12("WNDADJTOP", &fn_wndadjtop);
const rt::FunctionRegistrar r13("WNDADJBOTTOM", &fn_wndadjbottom);
const rt::FunctionRegistrar r14("WNDADJLEFT", &fn_wndadjleft);
const rt::FunctionRegistrar r15("WNDADJRIGHT", &fn_wndadjright);
const rt::FunctionRegistrar r16("WNDADJCLIENT", &fn_wndadjclient);

} // namespace

} // namespace kestrel
