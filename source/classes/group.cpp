// TGroup: the class, construction and binding, and its background.
#include "source/classes/group.h"

#include "source/classes/brush.h"
#include "source/classes/control_kit.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"

#include "runtime/function.h"

#include <win32/windows.h>

namespace kestrel {

namespace {

using rt::Args;
using rt::Value;

// Static initialisation calls klass() here, so the class is registered even if no C++ code names
// TGroup. The comma operator drops the returned reference and leaves true.
const bool registered = (TGroup::klass(), true);

} // namespace

// The lambda runs once, on the first call, and later calls return the same class.
// TControl::klass() is evaluated as an argument, so the parent class is defined before this one.
rt::Class& TGroup::klass() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TGroup", &TControl::klass(), &rt::factory_of<TGroup>);
#define KESTREL_TGROUP_REGISTER(Name) KESTREL_METHOD(c, TGroup, Name);
        KESTREL_TGROUP_OVERRIDES(KESTREL_TGROUP_REGISTER)
#undef KESTREL_TGROUP_REGISTER
        return c;
    }();
    return c;
}

rt::Ref<TGroup> TGroup::make(Args args) {
    return make_by_new<TGroup>(args);
}

rt::Ref<TGroup> TGroup::redefine(Args args) {
    return make_by<TGroup>("ReDefine", args);
}

// New( nTop, nLeft, nBottom, nRight, cCaption, oWnd, nClrText, nClrBack,
// lPixel, lDesign, oFont, lTransparent )
Value TGroup::New(Args a) {
    const bool pixel = logical_arg(a[8], false);
    const bool design = logical_arg(a[9], false);
    const Value parent = control_kit::parent_or_default(a[5]);
    // Turns a coordinate into pixels. Without lPixel it is multiplied by the unit, 14 vertically
    // and 7 horizontally, so a top of 2 becomes 28 and a left of 2 becomes 14. With lPixel the
    // number is kept, and so is a fallback: the default bottom is 42 in units but 3 in pixels.
    const auto scaled = [pixel](const Value& v, std::int64_t fallback, std::int64_t unit) {
        const std::int64_t n = control_kit::coord_or(v, fallback);
        return int_value(pixel ? n : n * unit);
    };
    member(TWindow::k_nTop) = scaled(a[0], 0, 14);
    member(TWindow::k_nLeft) = scaled(a[1], 0, 7);
    member(TWindow::k_nBottom) = scaled(a[2], 3, 14);
    member(TWindow::k_nRight) = scaled(a[3], 3, 7);
    member(TWindow::k_cCaption) = a[4];
    member(TWindow::k_oWnd) = parent;
    std::int64_t style = WS_CHILD | WS_VISIBLE | BS_GROUPBOX;
    if (design)
        style |= WS_TABSTOP | WS_CLIPSIBLINGS;
    member(TWindow::k_nStyle) = Value::integer(style);
    member(TWindow::k_nId) = rt::send(self_value(), "GetNewId");
    member(TControl::k_lUpdate) = false;
    // HandleEvent reads this flag to decide how hit tests are answered, so design mode stays in
    // force after New returns.
    member(TControl::k_lDrag) = design;
    member(TControl::k_lTransparent) = logical_arg(a[11], false);
    rt::send(self_value(), "SetColor",
             {or_default(a[6], send_if_answered(parent, "nClrText")),
              or_default(a[7], send_if_answered(parent, "nClrPane"))});
    if (member(TControl::k_lTransparent).logical())
        rt::send(self_value(), "SetBrush", {Value(TBrush::make({Value("NULL")}))});
    // A parent that already has a window gets the group created and added at once. A parent object
    // without one only records it through DefControl, so hwnd() may still be null when New
    // returns.
    if (hwnd_of(parent)) {
        rt::send(self_value(), "Create", {Value("BUTTON")});
        rt::send(parent, "AddControl", {self_value()});
    } else if (parent.is_object()) {
        rt::send(parent, "DefControl", {self_value()});
    }
    const Value font = or_default(a[10], send_if_answered(parent, "oFont"));
    if (font.is_object())
        rt::send(self_value(), "SetFont", {font});
    if (design)
        rt::send(self_value(), "CheckDots");
    return self_value();
}

// ReDefine( nId, cCaption, oWnd, nClrText, nClrBack, oFont, lTransparent )
Value TGroup::Redefine(Args a) {
    const Value parent = control_kit::parent_or_default(a[2]);
    member(TWindow::k_oWnd) = parent;
    // The id ties this object to a control that the dialog supplies, which is why no coordinates
    // or style are set here.
    member(TWindow::k_nId) = a[0].is_nil() ? rt::send(self_value(), "GetNewId") : a[0];
    member(TWindow::k_cCaption) = a[1];
    member(TWindow::k_hWnd) = 0;
    member(TControl::k_lUpdate) = false;
    member(TControl::k_lTransparent) = logical_arg(a[6], false);
    rt::send(self_value(), "SetColor",
             {or_default(a[3], send_if_answered(parent, "nClrText")),
              or_default(a[4], send_if_answered(parent, "nClrPane"))});
    if (member(TControl::k_lTransparent).logical())
        rt::send(self_value(), "SetBrush", {Value(TBrush::make({Value("NULL")}))});
    // Unlike New, only a font passed in is set; the parent's oFont is not consulted.
    if (a[5].is_object())
        rt::send(self_value(), "SetFont", {a[5]});
    if (parent.is_object())
        rt::send(parent, "DefControl", {self_value()});
    return self_value();
}

Value TGroup::cToChar(Args) {
    return TControl::cToChar({Value("BUTTON")});
}

// The base runs first, as the caption can only be synchronised once there is a window handle. A
// caption such as "Options" replaces the window's text; an empty or non-string one is filled from
// that text, so passing "" does not blank the box.
Value TGroup::Initiate(Args a) {
    TControl::Initiate(a);
    if (!hwnd())
        return {};
    const Value& caption = member(TWindow::k_cCaption);
    if (!caption.is_string() || caption.str().empty())
        member(TWindow::k_cCaption) = rt::send(self_value(), "GetText");
    else
        SetWindowTextA(hwnd(), caption.to_std_string().c_str());
    return {};
}

Value TGroup::HandleEvent(Args a) {
    const auto msg = a[0].as_int();
    // A group box answers hit tests as transparent, letting the mouse through to what lies
    // beneath. While lDrag is set the default window procedure answers instead, so the group
    // itself receives the mouse.
    if (msg == WM_NCHITTEST && logical_arg(member(TControl::k_lDrag), false))
        return int_value(DefWindowProcA(hwnd(), WM_NCHITTEST, static_cast<WPARAM>(a[1].as_int()),
                                        static_cast<LPARAM>(a[2].as_int())));
    if (msg != WM_UPDATEUISTATE)
        return TControl::HandleEvent(a);
    // The box is drawn again over its transparent background when the
    // keyboard cues change: the parent repaints under it.
    const rt::Ref<rt::Object> keep(this);
    // The reference held above keeps this object alive during the base call, because oWnd is read
    // from it afterwards.
    Value result = TControl::HandleEvent(a);
    send_if_object(member(TWindow::k_oWnd), "Refresh");
    return result;
}

// The order of the tests decides who paints: a TDialog parent leaves it to the base class, then a
// bEraseBkGnd block takes over and its value is the answer, and only then does the group fill
// itself.
Value TGroup::EraseBkGnd(Args a) {
    const Value& parent = member(TWindow::k_oWnd);
    if (rt::is_kind_of(parent, "TDialog"))
        return TControl::EraseBkGnd(a);
    if (const Value& erase = member(TWindow::k_bEraseBkGnd); erase.is_block())
        return erase.eval({a[0]});
    const HDC dc = value_handle<HDC>(a[0]);
    RECT r{};
    GetClientRect(hwnd(), &r);
    // A transparent group's own brush is hollow and would paint nothing, so the parent's brush is
    // used.
    if (logical_arg(member(TControl::k_lTransparent), false)) {
        const Value brush = send_if_answered(parent, "oBrush");
        // The pattern continues the parent's: the parent's origin, seen
        // from the group's client area.
        POINT origin{0, 0};
        // For a group whose client area starts at (50, 80) in the parent, the parent's origin
        // becomes (-50, -80). It must be set before FillRect, which aligns the pattern to it.
        MapWindowPoints(hwnd_of(parent), hwnd(), &origin, 1);
        SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
        FillRect(dc, &r, brush_handle(brush));
    } else {
        FillRect(dc, &r, brush_handle(member(TWindow::k_oBrush)));
    }
    return int_value(0);
}

} // namespace kestrel
