// TSay: the class, its construction and binding, the text it shows and the
// source line it generates.
#include "source/classes/say.h"

#include "source/classes/control_kit.h"
#include "source/classes/font.h"
#include "source/classes/source_text.h"
#include "source/function/valtochar.h"
#include "source/winapi/draw.h"
#include "source/winapi/fonts.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"

#include "runtime/function.h"
#include "runtime/lib/functions.h"

#include <win32/windows.h>

namespace kestrel {

namespace {

using rt::Args;
using rt::Value;

bool parent_is_window(const Value& parent) {
    return rt::upper(rt::class_name(parent)) == "TWINDOW";
}

bool is_bitmap_brush(const Value& brush) {
    return brush.is_object() && send_if_answered(brush, "hBitmap").as_int() != 0;
}

const bool registered = (TSay::klass(), true);

} // namespace

rt::Class& TSay::klass() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TSay", &TControl::klass(), &rt::factory_of<TSay>);
        base_ = KESTREL_ADD_DATA(c, KESTREL_TSAY_DATA);
#define KESTREL_TSAY_REGISTER(Name) KESTREL_METHOD(c, TSay, Name);
        KESTREL_TSAY_OVERRIDES(KESTREL_TSAY_REGISTER)
#undef KESTREL_TSAY_REGISTER
        KESTREL_METHOD(c, TSay, cGenPrg);
        return c;
    }();
    return c;
}

rt::Ref<TSay> TSay::make(Args args) {
    return make_by_new<TSay>(args);
}

rt::Ref<TSay> TSay::redefine(Args args) {
    return make_by<TSay>("ReDefine", args);
}

std::string TSay::text_of_value(const Value& v) const {
    const Value& picture = member(k_cPicture);
    if (picture.is_string() && !rt::empty(picture))
        return rt::transform(v, picture.str());
    return val_to_char(v);
}

// New( nRow, nCol, bText, oWnd, cPicture, oFont, lCentered, lRight,
// lBorder, lPixel, nClrText, nClrBack, nWidth, nHeight, lDesign, lUpdate,
// lBlackRect, lGrayRect, lWhiteRect, lAdjust, lTransparent )
Value TSay::New(Args a) {
    static const rt::Symbol kCheckDots = rt::intern("CheckDots");
    const bool centered = logical_arg(a[6], false);
    const bool right = logical_arg(a[7], false);
    const bool border = logical_arg(a[8], false);
    const bool pixel = logical_arg(a[9], false);
    const bool design = logical_arg(a[14], false);
    const bool black = logical_arg(a[16], false);
    const bool gray = logical_arg(a[17], false);
    const bool white = logical_arg(a[18], false);
    const Value text = a[2].is_block() ? a[2] : rt::make_block([](Args) { return Value(""); });
    const Value parent = control_kit::parent_or_default(a[3]);
    const Value& font = a[5];

    member(k_l3D) = black || gray || white;
    member(k_bGet) = text;
    member(TControl::k_bSetGet) = text;
    hold_font(font);
    member(k_cPicture) = a[4];
    member(TWindow::k_cCaption) = Value(text_of_value(text.eval()));

    const std::string caption = member(TWindow::k_cCaption).to_std_string();
    const HFONT text_font =
        font.is_object() ? font_handle(font) : font_handle(send_if_answered(parent, "oFont"));
    // Held within an int, then worked out in 64 bits: a huge size or row
    // gives a huge rectangle, never an overflow.
    const std::int64_t width =
        a[12].is_number() ? coord_arg(a[12]) : get_text_width(nullptr, caption, text_font);
    const std::int64_t height = a[13].is_number() ? coord_arg(a[13])
                                : font.is_object()
                                    ? std::abs(std::int64_t{coord_arg(rt::send(font, "nHeight"))})
                                    : 15;
    const std::int64_t row = control_kit::coord_or(a[0], 0);
    const std::int64_t col = control_kit::coord_or(a[1], 0);
    const std::int64_t top = pixel ? row : row * 15 + 2;
    const std::int64_t left = pixel ? col : col * 6;
    member(TWindow::k_nTop) = int_value(top);
    member(TWindow::k_nLeft) = int_value(left);
    member(TWindow::k_nBottom) = int_value(top + height - 1);
    member(TWindow::k_nRight) = int_value(left + width - 1);

    member(TWindow::k_oWnd) = parent;
    member(TWindow::k_nId) = rt::send(self_value(), "GetNewId");

    // The rectangle types are whole numbers of the type field, added as
    // the documented values; a text say is left, centred or right.
    std::int64_t style = WS_CHILD | WS_VISIBLE;
    if (design)
        style |= WS_CLIPSIBLINGS | WS_TABSTOP;
    if (centered)
        style |= SS_CENTER;
    else if (right)
        style |= SS_RIGHT;
    if (border)
        style |= WS_BORDER;
    if (black)
        style = (style & ~std::int64_t{SS_TYPEMASK}) | SS_BLACKRECT;
    else if (gray)
        style = (style & ~std::int64_t{SS_TYPEMASK}) | SS_GRAYRECT;
    else if (white)
        style = (style & ~std::int64_t{SS_TYPEMASK}) | SS_WHITERECT;
    member(TWindow::k_nStyle) = Value::integer(style);

    member(TControl::k_lDrag) = design;
    member(TControl::k_lCaptured) = false;
    member(TControl::k_lUpdate) = logical_arg(a[15], false);
    member(k_lWantClick) = false;
    member(k_lAdjust) = logical_arg(a[19], false);
    member(TControl::k_lTransparent) = logical_arg(a[20], false);

    const Value fore = a[10].is_nil() ? send_if_answered(parent, "nClrText") : a[10];
    const Value back = !a[11].is_nil()            ? a[11]
                       : parent_is_window(parent) ? send_if_answered(parent, "nClrPane")
                                                  : int_value(GetSysColor(COLOR_BTNFACE));
    rt::send(self_value(), "SetColor", {fore, back});

    const Value parent_brush = send_if_answered(parent, "oBrush");
    if (logical_arg(member(TControl::k_lTransparent), false) && parent_brush.is_object() &&
        member(TWindow::k_oBrush).is_object())
        rt::send(self_value(), "SetBrush", {parent_brush});

    if (hwnd_of(parent)) {
        rt::send(self_value(), "Create", {Value("STATIC")});
        rt::send(self_value(), "Default");
        if (font.is_object())
            rt::send(self_value(), "SetFont", {font});
        if (member(k_l3D).logical())
            TControl::l3D({Value(true)});
        rt::send(parent, "AddControl", {self_value()});
    } else if (parent.is_object()) {
        rt::send(parent, "DefControl", {self_value()});
    }
    if (design)
        rt::send(*this, kCheckDots);
    return self_value();
}

// ReDefine( nId, bText, oWnd, cPicture, nClrText, nClrBack, lUpdate, oFont,
// lTransparent, lAdjust )
Value TSay::Redefine(Args a) {
    const Value parent = control_kit::parent_or_default(a[2]);
    member(TWindow::k_nId) = a[0];
    member(k_l3D) = false;
    member(k_bGet) = a[1];
    member(TControl::k_bSetGet) = a[1];
    member(k_cPicture) = a[3];
    hold_font(a[7]);
    member(TControl::k_lTransparent) = logical_arg(a[8], false);
    if (a[1].is_block())
        member(TWindow::k_cCaption) = Value(text_of_value(a[1].eval()));
    member(TWindow::k_hWnd) = 0;
    member(TWindow::k_oWnd) = parent;
    member(TControl::k_lDrag) = false;
    member(TControl::k_lCaptured) = false;
    member(TControl::k_lUpdate) = logical_arg(a[6], false);
    member(k_lWantClick) = false;
    member(k_lAdjust) = logical_arg(a[9], false);
    const Value fore = a[4].is_nil() ? send_if_answered(parent, "nClrText") : a[4];
    const Value back = a[5].is_nil() ? int_value(GetSysColor(COLOR_BTNFACE)) : a[5];
    rt::send(self_value(), "SetColor", {fore, back});
    if (parent.is_object())
        rt::send(parent, "DefControl", {self_value()});
    return self_value();
}

Value TSay::cToChar(Args) {
    return TControl::cToChar({Value("STATIC")});
}

Value TSay::Default(Args) {
    const Value& font = member(TWindow::k_oFont);
    rt::send(self_value(), "SetFont",
             {font.is_object() ? font : send_if_answered(member(TWindow::k_oWnd), "oFont")});
    return {};
}

Value TSay::Initiate(Args a) {
    TControl::Initiate(a);
    if (!hwnd())
        return {};
    const Value parent_brush = send_if_answered(member(TWindow::k_oWnd), "oBrush");
    if (!is_app_themed() && logical_arg(member(TControl::k_lTransparent), false) &&
        is_bitmap_brush(parent_brush) && member(TWindow::k_oBrush).is_object())
        rt::send(self_value(), "SetBrush", {parent_brush});
    if (const Value& caption = member(TWindow::k_cCaption); caption.is_string())
        SetWindowTextA(hwnd(), caption.to_std_string().c_str());
    else
        member(TWindow::k_cCaption) = rt::send(self_value(), "GetText");
    return {};
}

// A static is transparent to the mouse; one that is dragged or wants clicks
// answers the hit test as an ordinary window.
Value TSay::HandleEvent(Args a) {
    const bool wants_mouse =
        logical_arg(member(TControl::k_lDrag), false) || logical_arg(member(k_lWantClick), false);
    if (wants_mouse && a[0].as_int() == WM_NCHITTEST)
        return int_value(DefWindowProcA(hwnd(), WM_NCHITTEST, static_cast<WPARAM>(a[1].as_int()),
                                        static_cast<LPARAM>(a[2].as_int())));
    return TControl::HandleEvent(a);
}

Value TSay::EraseBkGnd(Args a) {
    if (member(TControl::k_lTransparent).is_nil())
        member(TControl::k_lTransparent) = false;
    if (is_app_themed() || member(TControl::k_lTransparent).logical())
        return Value(1);
    return TControl::EraseBkGnd(a);
}

Value TSay::Refresh(Args) {
    if (member(k_bGet).is_block())
        SetText({member(k_bGet).eval()});
    return {};
}

Value TSay::SetText(Args a) {
    if (member(TControl::k_lTransparent).is_nil())
        member(TControl::k_lTransparent) = false;
    member(TWindow::k_cCaption) = Value(text_of_value(a[0]));
    const HWND h = hwnd();
    if (!h)
        return {};
    const Value parent_brush = send_if_answered(member(TWindow::k_oWnd), "oBrush");
    if (parent_brush.is_object() && !is_bitmap_brush(parent_brush) &&
        (is_app_themed() || member(TControl::k_lTransparent).logical())) {
        if (const HDC dc = ::GetDC(h)) {
            draw_parent_back(h, dc);
            ::ReleaseDC(h, dc);
        }
    }
    const std::string caption = member(TWindow::k_cCaption).to_std_string();
    // The type field holds one type: left is the only one that grows.
    const auto type = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)) & SS_TYPEMASK;
    if (type == SS_LEFT && logical_arg(member(k_lAdjust), false)) {
        const int wanted =
            get_text_width(nullptr, caption, font_handle(member(TWindow::k_oFont))) + 20;
        if (wanted > rt::send(self_value(), "nWidth").as_int())
            rt::send(self_value(), "_nWidth", {Value(wanted)});
    }
    SetWindowTextA(h, caption.c_str());
    return {};
}

// VarPut( uValue ): the text now; Refresh shows it.
Value TSay::VarPut(Args a) {
    const Value text(text_of_value(a[0]));
    member(k_bGet) = rt::make_block([](Args, const rt::Captures& c) { return c[0]; }, text);
    return {};
}

Value TSay::cGenPrg(Args) {
    const auto n = [this](TWindow::Slot s) { return member(s).as_int(); };
    const Value& caption = member(TWindow::k_cCaption);
    return Value("\r\n   @ " + source_number(n(TWindow::k_nTop)) + ", " +
                 source_number(n(TWindow::k_nLeft)) + " SAY " +
                 source_string(caption.is_string() ? caption.str() : std::string_view()) +
                 " SIZE " + source_number(n(TWindow::k_nRight) - n(TWindow::k_nLeft)) + ", " +
                 source_number(n(TWindow::k_nBottom) - n(TWindow::k_nTop)) + " PIXEL OF oWnd\r\n");
}

} // namespace kestrel
