// TScrollBar: scroll-bar controls and the windows' own scroll bars.
#include "source/classes/scrollbar.h"

#include "source/classes/control_kit.h"

#include "runtime/class_data.h"
#include "source/winapi/dispatch.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"
#include "source/winapi/registry.h"
#include "source/winapi/scroll.h"

#include <win32/winuser.h>
#include <win32/winuser_ctl.h>

namespace kestrel {

using rt::Args;
using rt::Symbol;
using rt::Value;

namespace {

constexpr int kOrientationVertical = 1;
constexpr int kOrientationHorizontal = 2;

Value properties() {
    return Value::array({"cVarName", "nMin", "nMax", "nPgStep", "nTop", "nLeft", "nWidth",
                         "nHeight", "Cargo", "nOrientation"});
}

} // namespace

rt::Class& TScrollBar::klass() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c =
            rt::Class::define("TScrollBar", &TControl::klass(), &rt::factory_of<TScrollBar>);
        base_ = KESTREL_ADD_DATA(c, KESTREL_TSCROLLBAR_DATA);
        c.add_class_data("aProperties", properties());
#define KESTREL_TSCROLLBAR_REGISTER(Name) KESTREL_METHOD(c, TScrollBar, Name);
        KESTREL_TSCROLLBAR_OVERRIDES(KESTREL_TSCROLLBAR_REGISTER)
        KESTREL_TSCROLLBAR_METHODS(KESTREL_TSCROLLBAR_REGISTER)
#undef KESTREL_TSCROLLBAR_REGISTER
        c.add_method("_nOrientation", &TScrollBar::nOrientation, [](rt::Object& s, Args a) {
            return static_cast<TScrollBar&>(s).TScrollBar::nOrientation(a);
        });
        return c;
    }();
    return c;
}

namespace {
const bool registered = (TScrollBar::klass(), true);

// A new scroll bar made by one of its constructors.
rt::Ref<TScrollBar> construct(std::string_view constructor, Args args) {
    const Value made =
        rt::send(Value(TScrollBar::klass().instantiate()), rt::intern(constructor), args);
    return rt::Ref<TScrollBar>(rt::object_cast<TScrollBar>(made));
}
} // namespace

rt::Ref<TScrollBar> TScrollBar::make(Args args) {
    return make_by_new<TScrollBar>(args);
}
rt::Ref<TScrollBar> TScrollBar::win_new(Args args) {
    return construct("WinNew", args);
}
rt::Ref<TScrollBar> TScrollBar::redefine(Args args) {
    return construct("ReDefine", args);
}

HWND TScrollBar::target() const {
    if (logical_arg(member(k_lIsChild), false))
        return hwnd_of(member(TWindow::k_oWnd));
    return value_handle<HWND>(member(TWindow::k_hWnd));
}

int TScrollBar::bar_kind() const {
    if (!logical_arg(member(k_lIsChild), false))
        return SB_CTL;
    return logical_arg(member(k_lVertical), false) ? SB_VERT : SB_HORZ;
}

bool TScrollBar::redraw() const {
    return logical_arg(member(k_lReDraw), true);
}

void TScrollBar::store_blocks(Args a, std::size_t first) {
    member(k_bGoUp) = a[first];
    member(k_bGoDown) = a[first + 1];
    member(k_bPageUp) = a[first + 2];
    member(k_bPageDown) = a[first + 3];
    member(k_bPos) = a[first + 4];
}

void TScrollBar::set_colours(const Value& fore, const Value& back) {
    static const Symbol kSetColor = rt::intern("SetColor");
    rt::send(*this, kSetColor,
             {or_default(fore, Value(GetSysColor(COLOR_WINDOW))),
              or_default(back, Value(GetSysColor(COLOR_SCROLLBAR)))});
}

int TScrollBar::pos() const {
    return get_scroll_pos(target(), bar_kind());
}

// New( nRow, nCol, nMin, nMax, nPgStep, lVertical, oWnd, nWidth, nHeight,
//      bGoUp, bGoDown, bPageUp, bPageDown, bPos, lPixel, nClrFore,
//      nClrBack, cMsg, lUpdate, bWhen, bValid, lDesign )
Value TScrollBar::New(Args a) {
    const bool vertical = logical_arg(a[5], true);
    const bool pixel = logical_arg(a[14], false);
    const bool design = logical_arg(a[21], false);
    const std::int64_t width = or_default(a[7], Value(vertical ? 16 : 100)).as_int();
    const std::int64_t height = or_default(a[8], Value(vertical ? 100 : 17)).as_int();
    const Value wnd = control_kit::parent_or_default(a[6]);
    control_kit::place(*this, a[0], a[1], width, height, pixel);

    member(k_nMin) = or_default(a[2], Value(0));
    member(k_nMax) = or_default(a[3], Value(0));
    member(k_nPgStep) = or_default(a[4], Value(1));
    member(k_lVertical) = vertical;
    member(k_lReDraw) = true;
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    if (vertical)
        style |= SBS_VERT;
    if (design)
        style |= WS_CLIPSIBLINGS;
    member(TWindow::k_nStyle) = Value::integer(style);
    store_blocks(a, 9);
    member(TWindow::k_oWnd) = wnd;
    member(k_lIsChild) = false;
    member(TControl::k_lDrag) = design;
    member(TControl::k_lCaptured) = false;
    member(TWindow::k_cMsg) = a[17];
    member(TControl::k_lUpdate) = logical_arg(a[18], false);
    member(TWindow::k_bWhen) = a[19];
    member(TWindow::k_bValid) = a[20];
    set_colours(a[15], a[16]);

    control_kit::create_or_describe(*this, wnd, "SCROLLBAR", design, [this] {
        SetRange({member(k_nMin), member(k_nMax)});
        SetPos({member(k_nMin)});
    });
    return self_value();
}

// WinNew( nMin, nMax, nPgStep, lVertical, oWnd, bGoUp, bGoDown, bPageUp,
//         bPageDown, bPos, nClrFore, nClrBack, lUpdate, bWhen, bValid )
Value TScrollBar::WinNew(Args a) {
    member(TWindow::k_oWnd) = a[4];
    member(k_lVertical) = logical_arg(a[3], true);
    member(k_lReDraw) = true;
    member(k_lIsChild) = true;
    member(k_nMin) = or_default(a[0], Value(1));
    member(k_nMax) = or_default(a[1], Value(2));
    member(k_nPgStep) = or_default(a[2], Value(1));
    store_blocks(a, 5);
    member(TControl::k_lUpdate) = logical_arg(a[12], false);
    member(TWindow::k_bWhen) = a[13];
    member(TWindow::k_bValid) = a[14];
    member(TWindow::k_hWnd) = Value(0);
    SetRange({member(k_nMin), member(k_nMax)});
    SetPos({member(k_nMin)});
    return self_value();
}

// ReDefine( nId, nMin, nMax, nPgStep, oWnd, bGoUp, bGoDown, bPageUp,
//           bPageDown, bPos, nClrFore, nClrBack, cMsg, lUpdate, bWhen,
//           bValid ). The orientation is the dialog item's: Initiate reads it.
Value TScrollBar::Redefine(Args a) {
    const Value wnd = control_kit::parent_or_default(a[4]);
    member(TWindow::k_nId) = a[0];
    member(k_nMin) = or_default(a[1], Value(0));
    member(k_nMax) = or_default(a[2], Value(0));
    member(k_nPgStep) = or_default(a[3], Value(1));
    member(k_lVertical) = false;
    member(k_lReDraw) = true;
    store_blocks(a, 5);
    member(TWindow::k_oWnd) = wnd;
    member(k_lIsChild) = false;
    member(TControl::k_lDrag) = false;
    member(TControl::k_lCaptured) = false;
    member(TWindow::k_cMsg) = a[12];
    member(TControl::k_lUpdate) = logical_arg(a[13], false);
    member(TWindow::k_bWhen) = a[14];
    member(TWindow::k_bValid) = a[15];
    set_colours(a[10], a[11]);
    send_if_answered(wnd, "DefControl", {self_value()});
    return self_value();
}

Value TScrollBar::Initiate(Args a) {
    TControl::Initiate(a);
    const HWND h = value_handle<HWND>(member(TWindow::k_hWnd));
    if (!h)
        return {};
    member(k_lVertical) = (GetWindowLongA(h, GWL_STYLE) & SBS_VERT) != 0;
    SetRange({member(k_nMin), member(k_nMax)});
    SetPos({member(k_nMin)});
    return {};
}

Value TScrollBar::GetPos(Args) {
    return int_value(pos());
}

Value TScrollBar::GetRange(Args) {
    return get_scroll_range(target(), bar_kind());
}

Value TScrollBar::SetPos(Args a) {
    return int_value(set_scroll_pos(target(), bar_kind(), int_arg(a[0]), redraw()));
}

Value TScrollBar::SetRange(Args a) {
    member(k_nMin) = a[0];
    member(k_nMax) = a[1];
    set_scroll_range(target(), bar_kind(), int_arg(a[0]), int_arg(a[1]), redraw());
    return {};
}

// SetPage( nSize, lReDraw ): the page step, and the thumb's size until the
// next SetRange.
Value TScrollBar::SetPage(Args a) {
    member(k_nPgStep) = a[0];
    const HWND own = value_handle<HWND>(member(TWindow::k_hWnd));
    if (own) {
        set_scroll_page(own, SB_CTL, int_arg(a[0]), logical_arg(a[1], false));
        return {};
    }
    set_scroll_page(hwnd_of(member(TWindow::k_oWnd)),
                    logical_arg(member(k_lVertical), false) ? SB_VERT : SB_HORZ, int_arg(a[0]),
                    logical_arg(a[1], false));
    return {};
}

Value TScrollBar::move_then(int n, Slot block) {
    SetPos({int_value(n)});
    eval_if_block(member(block));
    return {};
}

Value TScrollBar::GoUp(Args) {
    const int p = pos();
    if (p > int_arg(member(k_nMin)))
        SetPos({int_value(p - 1)});
    eval_if_block(member(k_bGoUp));
    return {};
}

Value TScrollBar::GoDown(Args) {
    const int p = pos();
    if (p < int_arg(member(k_nMax)))
        SetPos({int_value(p + 1)});
    eval_if_block(member(k_bGoDown));
    return {};
}

Value TScrollBar::GoTop(Args) {
    return move_then(int_arg(member(k_nMin)), k_bGoTop);
}

Value TScrollBar::GoBottom(Args) {
    return move_then(int_arg(member(k_nMax)), k_bGoBottom);
}

Value TScrollBar::PageUp(Args) {
    return move_then(pos() - int_arg(member(k_nPgStep)), k_bPageUp);
}

Value TScrollBar::PageDown(Args) {
    return move_then(pos() + int_arg(member(k_nPgStep)), k_bPageDown);
}

Value TScrollBar::ThumbPos(Args a) {
    eval_if_block(member(k_bPos), {a[0]});
    return {};
}

Value TScrollBar::ThumbTrack(Args a) {
    eval_if_block(member(k_bTrack), {a[0]});
    return {};
}

Value TScrollBar::HandleEvent(Args a) {
    switch (static_cast<UINT>(a[0].as_int())) {
    case UM_GOUP:
        GoUp({});
        return int_value(0);
    case UM_GODOWN:
        GoDown({});
        return int_value(0);
    case UM_PAGEUP:
        PageUp({});
        return int_value(0);
    case UM_PAGEDOWN:
        PageDown({});
        return int_value(0);
    case UM_THUMBPOS:
        ThumbPos({a[1]});
        return int_value(0);
    case UM_THUMBTRACK:
        ThumbTrack({a[1]});
        return int_value(0);
    default:
        return TControl::HandleEvent(a);
    }
}

Value TScrollBar::MouseMove(Args a) {
    return control_kit::design_mode_answer(*this, TControl::MouseMove(a));
}

// nOrientation -> 1 vertical, 2 horizontal; _nOrientation( n ) turns a
// control: its style, lVertical, its size (width and height change places)
// and its picture stay in step.
Value TScrollBar::nOrientation(Args a) {
    const bool vertical = logical_arg(member(k_lVertical), false);
    if (!a[0].is_number())
        return int_value(vertical ? kOrientationVertical : kOrientationHorizontal);
    const std::int64_t wanted = a[0].as_int();
    // A window's own bar keeps the side of the window it belongs to.
    if ((wanted != kOrientationVertical && wanted != kOrientationHorizontal) ||
        logical_arg(member(k_lIsChild), false))
        return a[0];
    const bool to_vertical = wanted == kOrientationVertical;
    const HWND h = value_handle<HWND>(member(TWindow::k_hWnd));
    const bool styled_vertical = h ? (GetWindowLongA(h, GWL_STYLE) & SBS_VERT) != 0
                                   : (member(TWindow::k_nStyle).as_int() & SBS_VERT) != 0;
    member(k_lVertical) = to_vertical;
    if (styled_vertical == to_vertical)
        return a[0];

    const std::int64_t top = member(TWindow::k_nTop).as_int();
    const std::int64_t left = member(TWindow::k_nLeft).as_int();
    const std::int64_t width = member(TWindow::k_nRight).as_int() - left + 1;
    const std::int64_t height = member(TWindow::k_nBottom).as_int() - top + 1;
    const std::int64_t style = member(TWindow::k_nStyle).as_int();
    member(TWindow::k_nStyle) = Value::integer(to_vertical ? style | SBS_VERT : style & ~SBS_VERT);
    member(TWindow::k_nBottom) = int_value(top + width - 1);
    member(TWindow::k_nRight) = int_value(left + height - 1);
    if (!h)
        return a[0];
    const LONG now = GetWindowLongA(h, GWL_STYLE);
    SetWindowLongA(h, GWL_STYLE, to_vertical ? now | SBS_VERT : now & ~LONG{SBS_VERT});
    RECT r{};
    GetWindowRect(h, &r);
    SetWindowPos(h, nullptr, 0, 0, r.bottom - r.top, r.right - r.left,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    InvalidateRect(h, nullptr, TRUE);
    return a[0];
}

Value TScrollBar::cToChar(Args) {
    return TControl::cToChar({Value("SCROLLBAR")});
}

} // namespace kestrel
