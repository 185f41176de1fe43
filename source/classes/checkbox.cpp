// TCheckBox: the class, construction and binding, clicks and the check
// mark kept in line with the bound logical.
#include "source/classes/checkbox.h"

#include "source/classes/control_kit.h"
#include "source/classes/source_text.h"
#include "source/function/blocks.h"
#include "source/function/valtochar.h"
#include "source/winapi/draw.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"

#include "runtime/function.h"

#include <win32/windows.h>

namespace kestrel {

namespace {

using rt::Args;
using rt::Value;

// Defines the check box for the runtime, builds boxes from code or from a dialog resource, and
// keeps the button's mark equal to the bound logical. The logical is reached through the block in
// bSetGet: evaluated with no argument it reads, with one it writes. New creates the window at once
// when the parent already has one; otherwise, and after Redefine, the box is handed to the parent
// with DefControl and Initiate sets the mark once a window exists. Later changes write through the
// block first and set the mark afterwards.
Value properties() {
    return Value::array({"lChecked", "cVarName", "nClrText", "nClrPane", "nTop", "nLeft", "nWidth",
                         "nHeight", "nAlign", "Cargo"});
}

// Calls klass() while the program's statics are initialised, so the class is defined without
// waiting for a first object. The comma expression only gives the constant a value.
const bool registered = (TCheckBox::klass(), true);

} // namespace

// The local static makes the definition run once, however many callers there are. Passing
// TControl::klass() as an argument defines the parent first, whatever order the source files are
// initialised in.
rt::Class& TCheckBox::klass() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c =
            rt::Class::define("TCheckBox", &TControl::klass(), &rt::factory_of<TCheckBox>);
        c.add_class_data("aProperties", properties());
#define KESTREL_TCHECKBOX_REGISTER(Name) KESTREL_METHOD(c, TCheckBox, Name);
        KESTREL_TCHECKBOX_OVERRIDES(KESTREL_TCHECKBOX_REGISTER)
        KESTREL_TCHECKBOX_METHODS(KESTREL_TCHECKBOX_REGISTER)
#undef KESTREL_TCHECKBOX_REGISTER
        return c;
    }();
    return c;
}

rt::Ref<TCheckBox> TCheckBox::make(Args args) {
    return make_by_new<TCheckBox>(args);
}

rt::Ref<TCheckBox> TCheckBox::redefine(Args args) {
    return make_by<TCheckBox>("ReDefine", args);
}

// Runs the program's block on every call, so the answer is current and nothing is cached. A box
// with no block reads as false.
bool TCheckBox::bound_value() const {
    const Value& block = member(TControl::k_bSetGet);
    return block.is_block() && logical_arg(block.eval(), false);
}

// Does nothing before the window exists, so callers need not check. BM_SETCHECK sends the parent
// no click notification, so setting the mark cannot start another Click.
void TCheckBox::show_check(bool on) {
    if (const HWND h = hwnd())
        SendMessageA(h, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

// New( nRow, nCol, cCaption, bSetGet, oWnd, nWidth, nHeight, nHelpId,
// bChange, oFont, bValid, nClrText, nClrBack, lDesign, lPixel, cMsg,
// lUpdate, bWhen )
Value TCheckBox::New(Args a) {
    const bool pixel = logical_arg(a[14], false);
    const bool design = logical_arg(a[13], false);
    const Value caption = a[2].is_string() ? a[2] : Value("&CheckBox");
    const Value parent = control_kit::parent_or_default(a[4]);
    Value bound = a[3];
    // Without a block the box gets one of its own, which keeps the value in its capture and starts
    // at false. Reading, clicking and Check then work as they do with a program variable.
    if (!bound.is_block())
        bound = rt::make_block(
            [](Args b, rt::Captures c) {
                if (b.pcount() > 0)
                    c[0] = b[0];
                return c[0];
            },
            Value(false));
    // The block is read first and written only when the answer is no logical: a variable holding
    // NIL becomes .F., one holding .T. is left alone.
    if (!bound.eval().is_logical())
        bound.eval({Value(false)});

    const std::int64_t row = control_kit::coord_or(a[0], 0);
    const std::int64_t col = control_kit::coord_or(a[1], 0);
    // Row and column count in cells of 13 by 7 pixels unless lPixel is set: row 2, column 10 gives
    // top 26, left 70.
    const std::int64_t top = pixel ? row : row * 13;
    const std::int64_t left = pixel ? col : col * 7;
    // The default width counts 7 pixels for each caption character, the ampersand included:
    // "&CheckBox" has 9, so 63.
    const std::int64_t width = control_kit::coord_or(a[5], caption.len() * 7);
    const std::int64_t height = control_kit::coord_or(a[6], 19);
    member(TWindow::k_nTop) = int_value(top);
    member(TWindow::k_nLeft) = int_value(left);
    member(TWindow::k_nBottom) = int_value(top + height);
    // In cell coordinates 24 pixels come off the width, a given one too: left 70 and width 63 end
    // at 109, but at 133 with lPixel.
    member(TWindow::k_nRight) = int_value(left + width - (pixel ? 0 : 24));
    member(TWindow::k_cCaption) = caption;
    std::int64_t style = WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP;
    if (design)
        style |= WS_CLIPSIBLINGS;
    member(TWindow::k_nStyle) = Value::integer(style);
    member(TWindow::k_oWnd) = parent;
    member(TWindow::k_nId) = rt::send(self_value(), "GetNewId");
    member(TWindow::k_nHelpId) = or_default(a[7], int_value(100));
    member(TControl::k_bSetGet) = bound;
    member(TControl::k_bChange) = a[8];
    hold_font(a[9]);
    member(TWindow::k_bValid) = a[10];
    member(TControl::k_lDrag) = design;
    member(TControl::k_lCaptured) = false;
    member(TWindow::k_cMsg) = a[15];
    member(TControl::k_lUpdate) = logical_arg(a[16], false);
    member(TWindow::k_bWhen) = a[17];
    // A colour not given is taken from the parent, if the parent answers that message.
    rt::send(self_value(), "SetColor",
             {or_default(a[11], send_if_answered(parent, "nClrText")),
              or_default(a[12], send_if_answered(parent, "nClrPane"))});
    // Create comes before Default because the mark can only be set on an existing window. A parent
    // object without a window just records the control; with no parent object, neither happens.
    if (hwnd_of(parent)) {
        rt::send(self_value(), "Create", {Value("BUTTON")});
        rt::send(self_value(), "Default");
        rt::send(parent, "AddControl", {self_value()});
    } else if (parent.is_object()) {
        rt::send(parent, "DefControl", {self_value()});
    }
    if (design)
        rt::send(self_value(), "CheckDots");
    return self_value();
}

// ReDefine( nId, bSetGet, oWnd, nHelpId, bChange, bValid, nClrText,
// nClrBack, cMsg, lUpdate, bWhen, cCaption )
Value TCheckBox::Redefine(Args a) {
    const Value parent = control_kit::parent_or_default(a[2]);
    // No substitute block is made here, unlike in New: without one the box reads as .F. and Check
    // changes only the mark.
    if (a[1].is_block() && !a[1].eval().is_logical())
        a[1].eval({Value(false)});
    member(TWindow::k_nId) = a[0];
    member(TWindow::k_hWnd) = 0;
    member(TControl::k_bSetGet) = a[1];
    member(TWindow::k_oWnd) = parent;
    member(TWindow::k_nHelpId) = a[3];
    member(TControl::k_bChange) = a[4];
    member(TWindow::k_bValid) = a[5];
    member(TWindow::k_cMsg) = a[8];
    member(TControl::k_lUpdate) = logical_arg(a[9], false);
    member(TWindow::k_bWhen) = a[10];
    // May stay NIL, in which case Initiate fills it from the dialog's own button.
    member(TWindow::k_cCaption) = a[11];
    member(TControl::k_lDrag) = false;
    member(TControl::k_lCaptured) = false;
    rt::send(self_value(), "SetColor",
             {or_default(a[6], send_if_answered(parent, "nClrText")),
              or_default(a[7], send_if_answered(parent, "nClrPane"))});
    if (parent.is_object())
        rt::send(parent, "DefControl", {self_value()});
    return self_value();
}

// With the variable at .F., the block receives .T., the mark is set, and bChange then gets .T. and
// the box. The value is read again for bChange, so it sees what the variable really holds if the
// block did not accept the write.
Value TCheckBox::Click(Args a) {
    // The blocks run program code that may drop the last other reference to the box, which is
    // still used after them.
    const rt::Ref<rt::Object> keep(this);
    if (const Value block = member(TControl::k_bSetGet); block.is_block()) {
        block.eval({Value(!bound_value())});
        Refresh({});
    }
    if (const Value change = member(TControl::k_bChange); change.is_block())
        change.eval({Value(bound_value()), self_value()});
    return TControl::Click(a);
}

Value TCheckBox::Default(Args) {
    show_check(bound_value());
    const Value& font = member(TWindow::k_oFont);
    rt::send(self_value(), "SetFont",
             {font.is_object() ? font : send_if_answered(member(TWindow::k_oWnd), "oFont")});
    return {};
}

Value TCheckBox::Initiate(Args a) {
    TControl::Initiate(a);
    if (!hwnd())
        return {};
    // The text goes one of two ways: a NIL caption is read from the window, a non-empty one is
    // written to it. An empty string leaves the window's text as it is.
    if (const Value& caption = member(TWindow::k_cCaption); caption.is_nil())
        member(TWindow::k_cCaption) = rt::send(self_value(), "GetText");
    else if (caption.is_string() && !caption.str().empty())
        SetWindowTextA(hwnd(), caption.to_std_string().c_str());
    show_check(bound_value());
    return {};
}

// The button toggles itself on a mouse click or the space bar before it
// tells the parent; when the parent refuses the click, nothing wrote the
// variable, so the mark is set from it again once the button is done.
Value TCheckBox::HandleEvent(Args a) {
    const auto msg = static_cast<UINT>(a[0].as_int());
    // The space bar counts on its release, which is when a button acts on it.
    const bool toggles = msg == WM_LBUTTONUP || (msg == WM_KEYUP && a[1].as_int() == VK_SPACE);
    const auto old = reinterpret_cast<WNDPROC>(member(TWindow::k_nOldProc).as_int());
    if (!toggles || !old)
        return TControl::HandleEvent(a);
    const rt::Ref<rt::Object> keep(this);
    Value result = TControl::HandleEvent(a);
    // A result other than NIL is the final answer, and the base call may also have destroyed the
    // window; in both cases the button's procedure is not run from here.
    if (!result.is_nil() || !IsWindow(hwnd()))
        return result;
    // The button's procedure is called here, not left to the caller, so that Refresh can follow
    // its toggle. It notifies the parent during this call, and program code run from there may
    // destroy the window, hence the second IsWindow.
    const LRESULT done = CallWindowProcA(old, hwnd(), msg, static_cast<WPARAM>(a[1].as_int()),
                                         static_cast<LPARAM>(a[2].as_int()));
    if (IsWindow(hwnd()))
        Refresh({});
    return int_value(done);
}

Value TCheckBox::Refresh(Args) {
    show_check(bound_value());
    return {};
}

// Sets the mark without reading the variable back, and does not run bChange.
Value TCheckBox::Check(Args) {
    eval_if_block(member(TControl::k_bSetGet), {Value(true)});
    show_check(true);
    return {};
}

Value TCheckBox::UnCheck(Args) {
    eval_if_block(member(TControl::k_bSetGet), {Value(false)});
    show_check(false);
    return {};
}

// A check box is bound to a logical: resetting it writes .F., never the 0
// or "" an edit control's reset would leave in the variable.
Value TCheckBox::Reset(Args) {
    return UnCheck({});
}

Value TCheckBox::SetCheck(Args a) {
    return logical_arg(a[0], false) ? Check({}) : UnCheck({});
}

Value TCheckBox::lChecked(Args) {
    return Value(bound_value());
}

Value check_set_text(TControl& control, const Value& text) {
    const HWND h = control.hwnd();
    // The old caption would stay visible around a shorter new one, since the themed erase leaves
    // it there; the parent's background is painted over it first.
    if (h && is_app_themed() && !logical_arg(control.member(TControl::k_lTransparent), false)) {
        if (const HDC dc = ::GetDC(h)) {
            draw_parent_back(h, dc);
            ::ReleaseDC(h, dc);
        }
    }
    control.member(TWindow::k_cCaption) = text;
    if (h)
        SetWindowTextA(h, val_to_char(text).c_str());
    return {};
}

Value check_erase_bkgnd(TControl& control, Args a) {
    Value& transparent = control.member(TControl::k_lTransparent);
    // NIL is settled to .F. in the slot itself, so the test below works on a logical.
    if (transparent.is_nil())
        transparent = false;
    // Answering 1 tells Windows that the background has been dealt with.
    if (is_app_themed() && !transparent.logical())
        return Value(1);
    // The qualified name bypasses virtual dispatch. A plain call would reach the box's own
    // EraseBkGnd, which calls this function, and never end.
    return control.TControl::EraseBkGnd(a);
}

Value TCheckBox::SetText(Args a) {
    return check_set_text(*this, a[0]);
}

Value TCheckBox::EraseBkGnd(Args a) {
    return check_erase_bkgnd(*this, a);
}

Value TCheckBox::MouseMove(Args a) {
    return control_kit::design_mode_answer(*this, TControl::MouseMove(a));
}

Value TCheckBox::LostFocus(Args a) {
    return TControl::LostFocus(a);
}

Value TCheckBox::cToChar(Args) {
    return TControl::cToChar({Value("BUTTON")});
}

// Writes the box as a source command, with lVar and oWnd as fixed names. Sizes count both edges:
// left 70, right 109, top 26 and bottom 45 give SIZE 40, 20.
Value TCheckBox::cGenPrg(Args) {
    send_if_answered(self_value(), "CoorsUpdate");
    if (member(TWindow::k_cCaption).is_nil())
        member(TWindow::k_cCaption) = rt::send(self_value(), "GetText");
    const auto n = [this](TWindow::Slot s) { return member(s).as_int(); };
    const Value& caption = member(TWindow::k_cCaption);
    return Value("\r\n   @ " + std::to_string(n(TWindow::k_nTop)) + ", " +
                 std::to_string(n(TWindow::k_nLeft)) + " CHECKBOX lVar PROMPT " +
                 source_string(caption.is_string() ? caption.str() : std::string_view()) +
                 " SIZE " + std::to_string(n(TWindow::k_nRight) - n(TWindow::k_nLeft) + 1) + ", " +
                 std::to_string(n(TWindow::k_nBottom) - n(TWindow::k_nTop) + 1) +
                 " PIXEL OF oWnd \r\n");
}

} // namespace kestrel
