// TControl's mouse: clicks, drag and drop onto other windows, and the
// design mode (moving and resizing on the grid, the eight handles, the
// rubber band), with the natives CTRLDRAWFOCUS and DOTSADJUST.
#include "source/classes/control.h"

#include "source/winapi/create.h"
#include "source/winapi/dispatch.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"
#include "source/winapi/registry.h"

#include "runtime/function.h"

#include <win32/wingdi.h>

#include <array>
#include <cstdlib>

namespace kestrel {

namespace {

using rt::Args;
using rt::Symbol;
using rt::Value;

// Also the highest resize mode: nMResize is 0 for a move and 1..8 for the handle being pulled.
constexpr int kHandles = 8;
// nLastKey after a click.
constexpr std::int64_t kMouseKey = 1002;
// Side of a handle in pixels. The offsets in dots_adjust are worked out for this size, so the two
// change together.
constexpr int kHandleSize = 5;
// A drag starts once the mouse is this far from where it went down.
constexpr int kDragDistance = 5;
// Combined with the screen by XOR, so it flips the low seven bits of each channel: white 0xFF
// becomes 0x80 and black becomes 0x7F, visible on either.
constexpr COLORREF kBandColour = 0x7F7F7F;
constexpr int kBandWidth = 2;

// The cursor of each handle, 1..8 clockwise from the top-left corner.
LPCSTR handle_cursor(int n) {
    // Opposite handles share a cursor, so the second four repeat the first four.
    static const std::array<LPCSTR, kHandles> kCursors{IDC_SIZENWSE, IDC_SIZENS,   IDC_SIZENESW,
                                                       IDC_SIZEWE,   IDC_SIZENWSE, IDC_SIZENS,
                                                       IDC_SIZENESW, IDC_SIZEWE};
    // Needs n in 1..8; 0 would wrap to a huge index. MResize tests the range first and CheckDots
    // loops over exactly these numbers.
    return kCursors[static_cast<std::size_t>(n - 1)];
}

// Rounds down to a multiple of step, also below zero, where a plain remainder would round towards
// zero: snap(13, 8) is 8 and snap(-3, 8) is -8, not 0. The step must be positive.
int snap(int v, int step) {
    return v - (((v % step) + step) % step);
}

// nPoint holds the last grid point as MAKELONG(row, column), each signed.
Value pack_point(int row, int col) {
    // Each half passes through 16 unsigned bits so that a negative row doesn't spill its sign into
    // the column: row -8 and column 16 give 0x0010FFF8.
    const auto packed = static_cast<std::uint32_t>(static_cast<std::uint16_t>(row)) |
                        (static_cast<std::uint32_t>(static_cast<std::uint16_t>(col)) << 16);
    return int_value(packed);
}

// The inverse of pack_point. The casts to 16 signed bits bring negative values back; the column
// lands in x and the row in y.
POINT unpack_point(const Value& v) {
    const auto u = static_cast<std::uint32_t>(v.as_int());
    return POINT{static_cast<std::int16_t>(u >> 16), static_cast<std::int16_t>(u & 0xFFFF)};
}

// Class data is shared by the controls, which is how one set of handles and one last point serve
// whichever control is being worked on. Callers test the result for null.
Value* class_value(TControl& c, std::string_view name) {
    return c.cls().class_data(name);
}

// Fetch this again after anything that may run CheckDots, since that can put a new array in aDots.
rt::Array* dots(TControl& c) {
    Value* v = class_value(c, "aDots");
    return v ? v->array_ptr() : nullptr;
}

// The first handle stands for all eight: ShowDots keeps them in one parent, and Windows destroys
// child windows together with their parent.
bool dots_alive(TControl& c) {
    const rt::Array* a = dots(c);
    return a && a->size() == kHandles && IsWindow(hwnd_of((*a)[0]));
}

// The window the band is drawn on: the dialog holding the control, else
// its top-level window.
HWND band_surface(HWND control) {
    HWND h = control;
    // GetParent answers the owner for an owned popup, so without the stop at a dialog the walk
    // would go on to the window behind it.
    for (HWND p = GetParent(h); p; p = GetParent(h)) {
        h = p;
        // "#32770" is the window class Windows gives its dialogs.
        if (window_class(h) == "#32770")
            break;
    }
    return h;
}

// A point of the control's client area in the coordinates of `surface`'s
// window DC (its top-left corner, frame included).
POINT to_surface(HWND control, HWND surface, int row, int col) {
    // Rows and columns come in that order throughout, while POINT wants x first, hence the swap.
    POINT p{col, row};
    ClientToScreen(control, &p);
    RECT s{};
    GetWindowRect(surface, &s);
    return POINT{p.x - s.left, p.y - s.top};
}

// The block a handle runs when pressed. The number is copied into the lambda and the handle itself
// travels as the block's capture, c[0].
Value handle_block(int n, const Value& handle) {
    return rt::make_block(
        [n](Args a, rt::Captures c) -> Value {
            const Value& dot = c[0];
            // The control is looked up at the time of the press, not when the block is made,
            // because the handles are shared. This relies on ShowDots keeping the handle's oWnd up
            // to date.
            const Value parent = send_if_answered(dot, "oWnd");
            const Value focused = send_if_answered(parent, "oCtlFocus");
            send_if_answered(focused, "HideDots");
            // a[0] and a[1] are still in the handle's own client coordinates; MResize gets the
            // handle as well so that it can convert them.
            send_if_answered(focused, "MResize", {Value(n), a[0], a[1], dot});
            return {};
        },
        handle);
}

} // namespace

// Works out the band in window coordinates of its surface, starting from the control's present
// rectangle. A mode of 1..8 pulls edges to (row, col); any other mode shifts the whole rectangle
// by (drow, dcol).
FocusBand focus_band(HWND control, int drow, int dcol, int row, int col, int mode) {
    FocusBand band;
    band.surface = band_surface(control);
    RECT c{};
    GetWindowRect(control, &c);
    RECT s{};
    GetWindowRect(band.surface, &s);
    RECT r{c.left - s.left, c.top - s.top, c.right - s.left, c.bottom - s.top};
    // With no offset yet, a resize also takes the other branch, and the band is exactly the
    // control's outline. That is the first band MResize draws.
    if (mode >= 1 && mode <= kHandles && (drow != 0 || dcol != 0)) {
        const POINT p = to_surface(control, band.surface, row, col);
        // A corner handle belongs to two edges: mode 1 moves top and left, mode 5 right and
        // bottom, while mode 2 moves the top alone.
        const bool top = mode == 1 || mode == 2 || mode == 3;
        const bool right = mode == 3 || mode == 4 || mode == 5;
        const bool bottom = mode == 5 || mode == 6 || mode == 7;
        const bool left = mode == 7 || mode == 8 || mode == 1;
        if (top)
            r.top = p.y;
        if (right)
            r.right = p.x;
        if (bottom)
            r.bottom = p.y;
        if (left)
            r.left = p.x;
    } else {
        // OffsetRect takes the horizontal distance first.
        OffsetRect(&r, dcol, drow);
    }
    band.rect = r;
    return band;
}

// The same call draws and erases. The second call must find the control where the first one did,
// because the rectangle is read from the window each time.
void ctrl_draw_focus(HWND control, int drow, int dcol, int row, int col, int mode) {
    if (!IsWindow(control))
        return;
    const FocusBand band = focus_band(control, drow, dcol, row, col, mode);
    // The window DC includes the frame, so its origin matches the window rectangle that focus_band
    // subtracts.
    const HDC dc = GetWindowDC(band.surface);
    if (!dc)
        return;
    const HBRUSH brush = CreateSolidBrush(kBandColour);
    const HGDIOBJ old = SelectObject(dc, brush);
    // Four strips that never overlap, so drawing the band twice erases it.
    const RECT& r = band.rect;
    const int w = kBandWidth;
    // The horizontal strips take the corners and the vertical ones stop short of them. For left
    // 10, right 50 and a width of 2, the top strip is 44 wide, from 8 to 52; a corner inverted
    // twice would vanish.
    const int outer_w = r.right - r.left + 2 * w;
    PatBlt(dc, r.left - w, r.top - w, outer_w, w, PATINVERT);
    PatBlt(dc, r.left - w, r.bottom, outer_w, w, PATINVERT);
    PatBlt(dc, r.left - w, r.top, w, r.bottom - r.top, PATINVERT);
    PatBlt(dc, r.right, r.top, w, r.bottom - r.top, PATINVERT);
    // The brush must be out of the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(brush);
    ReleaseDC(band.surface, dc);
}

namespace {

// Takes its arguments in the order of ctrl_draw_focus: window, row and column offset, row and
// column of the point, mode.
Value CTRLDRAWFOCUS(Args a) {
    ctrl_draw_focus(value_handle<HWND>(a[0]), int_arg(a[1]), int_arg(a[2]), int_arg(a[3]),
                    int_arg(a[4]), int_arg(a[5]));
    return {};
}

// DOTSADJUST( hWnd, hDot1, ..., hDot8 ): the handles around the control.
void dots_adjust(HWND control, std::span<const HWND> handles) {
    RECT r{};
    GetWindowRect(control, &r);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    // The order is that of the modes, entry i being handle i + 1. For a control of 100 x 20,
    // handle 2 goes to (48, -2) and handle 4 to (97, 8), so the middle ones are centred on their
    // edge.
    const std::array<POINT, kHandles> at{
        POINT{-3, -2},       POINT{w / 2 - 2, -2},    POINT{w - 3, -2}, POINT{w - 3, h / 2 - 2},
        POINT{w - 3, h - 3}, POINT{w / 2 - 2, h - 3}, POINT{-3, h - 3}, POINT{-3, h / 2 - 2}};
    const HWND parent = GetParent(control);
    for (std::size_t i = 0; i < handles.size() && i < at.size(); ++i) {
        POINT p = at[i];
        ClientToScreen(control, &p);
        // A child window is placed in its parent's client coordinates, so the point goes from the
        // control through the screen to the parent.
        ScreenToClient(parent, &p);
        // On top of the siblings, else the control could cover its handles; without activation, so
        // that showing them leaves the focus alone.
        SetWindowPos(handles[i], HWND_TOP, p.x, p.y, kHandleSize, kHandleSize,
                     SWP_NOACTIVATE | SWP_SHOWWINDOW);
        InvalidateRect(handles[i], nullptr, TRUE);
    }
}

Value DOTSADJUST(Args a) {
    std::array<HWND, kHandles> handles{};
    for (std::size_t i = 0; i < handles.size(); ++i)
        handles[i] = value_handle<HWND>(a[i + 1]);
    dots_adjust(value_handle<HWND>(a[0]), handles);
    return {};
}

const rt::FunctionRegistrar reg_ctrldrawfocus("CTRLDRAWFOCUS", &CTRLDRAWFOCUS);
const rt::FunctionRegistrar reg_dotsadjust("DOTSADJUST", &DOTSADJUST);

// The member can be nil before the first mouse message, so its type is tested before its value.
bool mouse_down(const TControl& c) {
    const Value& v = c.member(TControl::k_lMouseDown);
    return v.is_logical() && v.logical();
}

} // namespace

// ---------------------------------------------------------------------------
// Clicks and dragging

Value TControl::LButtonDown(Args a) {
    parent_set("nLastKey", int_value(kMouseKey));
    member(k_lMouseDown) = true;
    // The place of the press, from which MouseMove measures whether a drag has begun.
    member(k_nLastRow) = a[0];
    member(k_nLastCol) = a[1];
    // In design mode the click ends here and the window's ordinary click handling doesn't run.
    if (design_mode()) {
        design_button_down(int_arg(a[0]), int_arg(a[1]));
        return int_value(0);
    }
    return TWindow::LButtonDown(a);
}

Value TControl::MouseMove(Args a) {
    if (member(k_lMouseDown).is_nil())
        member(k_lMouseDown) = false;
    const int row = int_arg(a[0]);
    const int col = int_arg(a[1]);
    if (design_mode()) {
        // Moves are tracked only between a press and its release; other moves in design mode go to
        // the window as usual.
        if (logical_arg(member(k_lCaptured), false)) {
            design_track(row, col);
            return int_value(0);
        }
        return TWindow::MouseMove(a);
    }
    ControlState& st = control_state();
    const Value drag_cursor = member(TWindow::k_oDragCursor);
    // Strictly more than the distance, in either direction: 5 pixels is still a click, 6 is a
    // drag.
    const bool far = std::abs(row - int_arg(member(k_nLastRow))) > kDragDistance ||
                     std::abs(col - int_arg(member(k_nLastCol))) > kDragDistance;
    // The distance counts only until the drag begins. After that, coming back near the starting
    // point doesn't end it.
    if (!mouse_down(*this) || !drag_cursor.is_object() || (!st.dragging && !far))
        return TWindow::MouseMove(a);

    const HCURSOR drag = value_handle<HCURSOR>(send_if_answered(drag_cursor, "hCursor"));
    // The first move past the distance only starts the drag. DragBegin sets the flag, so later
    // moves take the path below.
    if (!st.dragging) {
        rt::send(self_value(), "DragBegin", {a[0], a[1], a[2]});
        ::SetCursor(drag);
        return int_value(0);
    }
    // The fourth argument, true, is passed only here, during a drag.
    eval_if_block(member(TWindow::k_bMMoved), {a[0], a[1], a[2], true});
    POINT p{col, row};
    // With the mouse captured the point may lie outside this control, even at negative
    // coordinates, so the window under it is found by screen position.
    ClientToScreen(hwnd(), &p);
    const HWND under = WindowFromPoint(p);
    const Value target = object_from_hwnd(under);
    // The control's own window always counts as a target; another needs an object with a
    // bDropOver.
    const bool accepts =
        under == hwnd() || (target.is_object() && !rt::send(target, "bDropOver").is_nil());
    ::SetCursor(accepts ? drag : LoadCursorA(nullptr, IDC_NO));
    return int_value(0);
}

Value TControl::DragBegin(Args a) {
    control_state().dragging = true;
    // Without the capture, moves and the release over other windows would never reach this
    // control, and the drag could not end.
    SetCapture(hwnd());
    eval_if_block(member(k_bDragBegin), {a[0], a[1], a[2], self_value()});
    return {};
}

Value TControl::LButtonUp(Args a) {
    member(k_lMouseDown) = false;
    ControlState& st = control_state();
    if (st.dragging) {
        // The flag and the capture are given up before the drop is sent, because SendMessageA
        // returns only after the receiver has run its code.
        st.dragging = false;
        ReleaseCapture();
        POINT p{int_arg(a[1]), int_arg(a[0])};
        ClientToScreen(hwnd(), &p);
        const HWND under = WindowFromPoint(p);
        // The point travels in this control's client coordinates, each half
        // its 16 bits.
        const auto packed = static_cast<LPARAM>(static_cast<DWORD>(
            MAKELONG(static_cast<WORD>(a[0].as_int()), static_cast<WORD>(a[1].as_int()))));
        SendMessageA(under, UM_DROPOVER, static_cast<WPARAM>(a[2].as_int()), packed);
        return {};
    }
    if (design_mode()) {
        // Without a capture there is no move or resize to finish, so the release is just
        // swallowed.
        if (logical_arg(member(k_lCaptured), false))
            design_button_up(int_arg(a[0]), int_arg(a[1]));
        return int_value(0);
    }
    return TWindow::LButtonUp(a);
}

Value TControl::LDblClick(Args a) {
    if (!design_mode())
        return TWindow::LDblClick(a);
    // The block runs first; the release sent after it clears the mouse-down flag and finishes a
    // capture if one is held.
    eval_if_block(member(TWindow::k_bLDblClick), {a[0], a[1], a[2]});
    return rt::send(self_value(), "LButtonUp", {a[0], a[1], a[2]});
}

// ---------------------------------------------------------------------------
// Design mode

void TControl::design_button_down(int row, int col) {
    rt::send(self_value(), "HideDots");
    ::SetCursor(LoadCursorA(nullptr, IDC_SIZEALL));
    // A second press during a capture must not go on: drawing the band again would erase it, and
    // the start would shift under the running move.
    if (logical_arg(member(k_lCaptured), false))
        return;
    const ControlState& g = control_state();
    // Start and last point are both snapped, so the offset between them is a whole number of grid
    // steps. On a grid of 8, a press at 13 starts at 8.
    const int r = snap(row, g.grid_y);
    const int c = snap(col, g.grid_x);
    if (Value* point = class_value(*this, "nPoint"))
        *point = pack_point(r, c);
    control_state().start_row = r;
    control_state().start_col = c;
    member(k_nMResize) = int_value(0);
    // The first band, around the control where it stands. design_track or design_button_up erases
    // it by drawing it again.
    ctrl_draw_focus(hwnd());
    SetCapture(hwnd());
    member(k_lCaptured) = true;
}

namespace {

// The band for the last grid point: a move offsets it from the start, a
// resize moves the edges of its handle to the point.
void draw_band(HWND h, int mode, POINT at) {
    // Depends on the start point in the shared state, which must stay unchanged from the first
    // band to the last, or a band could not be erased.
    const ControlState& st = control_state();
    const int drow = at.y - st.start_row;
    const int dcol = at.x - st.start_col;
    if (mode >= 1)
        ctrl_draw_focus(h, drow, dcol, at.y, at.x, mode);
    else
        ctrl_draw_focus(h, drow, dcol);
}

} // namespace

void TControl::design_track(int row, int col) {
    const int mode = int_arg(member(k_nMResize));
    if (mode == 0)
        ::SetCursor(LoadCursorA(nullptr, IDC_SIZEALL));
    Value* point = class_value(*this, "nPoint");
    // No last point means there is no band on the screen to move.
    if (!point || point->is_nil())
        return;
    const ControlState& g = control_state();
    const POINT last = unpack_point(*point);
    // Nothing is redrawn until the mouse is a full step away in one direction. From 8 on a grid of
    // 8, column 15 is ignored and 16 moves the band.
    if (std::abs(row - last.y) < g.grid_y && std::abs(col - last.x) < g.grid_x)
        return;
    // The old band has to be erased with the old point before the new one is stored and drawn,
    // else it would stay on the screen.
    draw_band(hwnd(), mode, last);
    const POINT next{snap(col, g.grid_x), snap(row, g.grid_y)};
    *point = pack_point(next.y, next.x);
    draw_band(hwnd(), mode, next);
}

// The release position is ignored: the result follows nPoint, the last grid point, and so matches
// the band the user saw.
void TControl::design_button_up(int, int) {
    static const Symbol kMove = rt::intern("Move");
    static const Symbol kSetSize = rt::intern("SetSize");
    // The messages below can run code that drops the last reference to this control; this one
    // holds it until the method returns.
    const rt::Ref<rt::Object> keep(this);
    const HWND h = hwnd();
    ReleaseCapture();
    member(k_lCaptured) = false;
    Value* point = class_value(*this, "nPoint");
    const int mode = int_arg(member(k_nMResize));
    const ControlState& g = control_state();
    if (point && !point->is_nil()) {
        const POINT at = unpack_point(*point);
        // Erased before the control moves, since the band is worked out from its current
        // rectangle.
        draw_band(h, mode, at);
        const std::int64_t top = rt::send(self_value(), "nTop").as_int();
        const std::int64_t left = rt::send(self_value(), "nLeft").as_int();
        const std::int64_t width = nWidth({}).as_int();
        const std::int64_t height = nHeight({}).as_int();
        if (mode == 0) {
            // The control travels by the same distance as the band: top 40, start row 8 and last
            // row 24 give 56.
            rt::send(*this, kMove,
                     {int_value(top + at.y - g.start_row), int_value(left + at.x - g.start_col),
                      Value(), Value(), true});
            rt::send(self_value(), "Refresh");
        } else {
            POINT p{at.x, at.y};
            // The last point is relative to the control, but nTop and nLeft are relative to the
            // parent, so it is converted before the two are compared, then snapped on the parent's
            // grid.
            ClientToScreen(h, &p);
            ScreenToClient(GetParent(h), &p);
            const std::int64_t row = snap(p.y, g.grid_y);
            const std::int64_t col = snap(p.x, g.grid_x);
            auto move = [&](std::int64_t t, std::int64_t l, std::int64_t w, std::int64_t hh) {
                rt::send(*this, kMove, {int_value(t), int_value(l), int_value(w), int_value(hh)});
            };
            auto size = [&](std::int64_t w, std::int64_t hh) {
                rt::send(*this, kSetSize, {int_value(w), int_value(hh)});
            };
            // Handles on the top or left edge change the position and need Move; handles 4, 5 and
            // 6 leave the top-left corner alone and need only SetSize.
            switch (mode) {
            case 1:
                // The opposite edges stay put: with left 40, width 80 and col 24 the width becomes
                // 96, and the right edge is still at 120.
                move(row, col, width + left - col, height + top - row);
                break;
            case 2:
                move(row, left, width, height + top - row);
                break;
            case 3:
                move(row, left, col - left, height + top - row);
                break;
            case 4:
                size(col - left, height);
                break;
            case 5:
                size(col - left, row - top);
                break;
            case 6:
                size(width, row - top);
                break;
            case 7:
                move(top, col, width + left - col, row - top);
                break;
            case 8:
                move(top, col, width + left - col, height);
                break;
            default:
                break;
            }
        }
        *point = Value();
    }
    // Done before ShowDots, so that the handles go around the place the control has after the
    // parent's ReSize.
    if (nAlign({}).as_int() > 1)
        send_if_object(member(TWindow::k_oWnd), "ReSize");
    rt::send(self_value(), "ShowDots");
    member(k_nMResize) = int_value(0);
    if (GetFocus() != h)
        ::SetFocus(h);
}

// MResize( nMode, nRow, nCol, oDot ): a handle was pressed; the resize is
// tracked from the control.
Value TControl::MResize(Args a) {
    const HWND dot = hwnd_of(a[3]);
    const int mode = int_arg(a[0]);
    if (mode >= 1 && mode <= kHandles)
        ::SetCursor(LoadCursorA(nullptr, handle_cursor(mode)));
    RECT dr{};
    GetWindowRect(dot, &dr);
    // The press is relative to the handle. The handle's size is added, then the point is turned
    // into the control's client coordinates: 2 pixels into a handle at 97, 5 wide, gives column
    // 104.
    POINT p{int_arg(a[2]) + (dr.right - dr.left), int_arg(a[1]) + (dr.bottom - dr.top)};
    ClientToScreen(dot, &p);
    ScreenToClient(hwnd(), &p);
    ControlState& g = control_state();
    const int row = snap(p.y, g.grid_y);
    const int col = snap(p.x, g.grid_x);
    if (Value* point = class_value(*this, "nPoint"))
        *point = pack_point(row, col);
    // Start and last point are equal here, so the first band has no offset and outlines the
    // control.
    g.start_row = row;
    g.start_col = col;
    member(k_nLastRow) = int_value(row);
    member(k_nLastCol) = int_value(col);
    member(k_nMResize) = int_value(mode);
    draw_band(hwnd(), mode, POINT{col, row});
    member(k_lCaptured) = true;
    // Takes the mouse over from the handle. From here the moves reach the control's MouseMove,
    // which finds lCaptured set and calls design_track with this mode.
    SetCapture(hwnd());
    return {};
}

// CheckDots(): on the grid, and the shared handles made once.
Value TControl::CheckDots(Args) {
    const ControlState& g = control_state();
    const HWND h = hwnd();
    if (h) {
        // Position and size are both rounded down: on a grid of 8 a width of 83 becomes 80.
        const int top = snap(int_arg(rt::send(self_value(), "nTop")), g.grid_y);
        const int left = snap(int_arg(rt::send(self_value(), "nLeft")), g.grid_x);
        const int width = snap(int_arg(nWidth({})), g.grid_x);
        const int height = snap(int_arg(nHeight({})), g.grid_y);
        // Straight to the window's Move: the handles are placed after.
        TWindow::Move({int_value(top), int_value(left), int_value(width), int_value(height)});
    }
    // The handles live in a window: a control described before its dialog
    // exists gets them once it is up.
    const Value parent = member(TWindow::k_oWnd);
    // Handles that are still alive are reused, whichever control made them.
    if (dots_alive(*this) || !hwnd_of(parent))
        return {};
    Value* holder = class_value(*this, "aDots");
    if (!holder)
        return {};
    Value list = Value::array();
    for (int n = 1; n <= kHandles; ++n) {
        const Value none;
        const Value args[] = {Value(0),     Value(0), Value(1),
                              Value(1),     none,     int_value(WS_CHILD | WS_CLIPSIBLINGS),
                              none,         none,     none,
                              parent,       none,     none,
                              Value("N/N"), none,     none,
                              none,         none,     none,
                              none,         none,     Value(true)};
        const rt::Ref<TWindow> dot = TWindow::make_internal(std::span<const Value>(args));
        // A handle that fails leaves the list short of eight. dots_alive then answers false, and
        // the next CheckDots makes a new set.
        if (!dot)
            continue;
        const Value d(dot);
        dot->member(TWindow::k_bLClicked) = handle_block(n, d);
        // Each handle shows the cursor of its direction over the arrow the
        // window sets.
        dot->member(TWindow::k_bMMoved) = rt::make_block([n](Args) -> Value {
            ::SetCursor(LoadCursorA(nullptr, handle_cursor(n)));
            return int_value(0);
        });
        // Kept hidden at a dummy place and size until dots_adjust gives them real ones.
        ShowWindow(dot->hwnd(), SW_HIDE);
        list.array_ptr()->push_back(d);
    }
    *holder = list;
    return {};
}

// ShowDots(): the handles around this control, moved into its parent.
Value TControl::ShowDots(Args) {
    // This may also snap the control to the grid. CheckDots moves it through TWindow::Move,
    // because TControl::Move could send ShowDots again before the handles exist.
    if (!dots_alive(*this))
        rt::send(self_value(), "CheckDots");
    rt::Array* a = dots(*this);
    const HWND h = hwnd();
    const HWND parent = GetParent(h);
    if (!a || a->size() != kHandles || !h)
        return {};
    std::array<HWND, kHandles> handles{};
    for (std::size_t i = 0; i < handles.size(); ++i) {
        handles[i] = hwnd_of((*a)[i]);
        // The handles may still sit in the parent of the control that used them last. They are
        // hidden while they change parent, and their oWnd follows, since the click block finds the
        // focused control through it.
        if (GetParent(handles[i]) != parent) {
            ShowWindow(handles[i], SW_HIDE);
            SetParent(handles[i], parent);
            if (rt::Object* o = (*a)[i].object_ptr())
                o->set("oWnd", member(TWindow::k_oWnd));
        }
    }
    dots_adjust(h, handles);
    return {};
}

Value TControl::HideDots(Args) {
    if (rt::Array* a = dots(*this))
        for (const Value& d : *a)
            ShowWindow(hwnd_of(d), SW_HIDE);
    return {};
}

Value TControl::Default(Args) {
    // Gives both flags a logical value from the start.
    member(k_lDrag) = false;
    member(k_lCaptured) = false;
    return {};
}

Value TControl::Move(Args a) {
    // The window moves first, so the handles are placed around its new rectangle. Only the focused
    // control shows them, as there is one set for all.
    TWindow::Move(a);
    if (design_mode() && GetFocus() == hwnd())
        rt::send(self_value(), "ShowDots");
    return {};
}

Value TControl::nWidth(Args a) {
    Value r = TWindow::nWidth(a);
    // Only a call with a number sets the width. A plain read, as in design_button_up, must not
    // bring the handles back.
    if (a[0].is_number() && design_mode() && GetFocus() == hwnd())
        rt::send(self_value(), "ShowDots");
    return r;
}

Value TControl::nHeight(Args a) {
    Value r = TWindow::nHeight(a);
    // As in nWidth, only a change of height on the focused control puts the handles around it
    // again.
    if (a[0].is_number() && design_mode() && GetFocus() == hwnd())
        rt::send(self_value(), "ShowDots");
    return r;
}

} // namespace kestrel
