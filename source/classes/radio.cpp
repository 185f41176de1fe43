// TRadio: the class, construction and binding, and the mark kept in line
// with its group.
#include "source/classes/radio.h"

#include "source/classes/checkbox.h"
#include "source/classes/control_kit.h"
#include "source/classes/radmenu.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"

#include "runtime/function.h"

#include <win32/windows.h>

namespace kestrel {

namespace {

using rt::Args;
using rt::Value;

// Runs klass() during static initialization, so the class is defined even if no C++ code asks for
// a TRadio first.
const bool registered = (TRadio::klass(), true);

} // namespace

rt::Class& TRadio::klass() {
    static rt::Class& c = []() -> rt::Class& {
        // Taking the parent through TControl::klass() gets the base class defined before this one,
        // whatever order the files are initialized in.
        rt::Class& c = rt::Class::define("TRadio", &TControl::klass(), &rt::factory_of<TRadio>);
        base_ = KESTREL_ADD_DATA(c, KESTREL_TRADIO_DATA);
#define KESTREL_TRADIO_REGISTER(Name) KESTREL_METHOD(c, TRadio, Name);
        KESTREL_TRADIO_OVERRIDES(KESTREL_TRADIO_REGISTER)
        KESTREL_TRADIO_METHODS(KESTREL_TRADIO_REGISTER)
#undef KESTREL_TRADIO_REGISTER
        return c;
    }();
    return c;
}

rt::Ref<TRadio> TRadio::make(Args args) {
    return make_by_new<TRadio>(args);
}

rt::Ref<TRadio> TRadio::redefine(Args args) {
    return make_by<TRadio>("Redefine", args);
}

// New( nRow, nCol, cCaption, lGroup, lChecked, nPos, oWnd, oRadMenu,
// nHelpId, nClrText, nClrBack, cMsg, lUpdate, bWhen, nWidth, nHeight,
// bValid, lDesign, lPixel )
Value TRadio::New(Args a) {
    const bool pixel = logical_arg(a[18], false);
    const bool design = logical_arg(a[17], false);
    const Value caption = a[2].is_string() ? a[2] : Value("");
    const Value parent = control_kit::parent_or_default(a[6]);
    const std::int64_t row = control_kit::coord_or(a[0], 0);
    const std::int64_t col = control_kit::coord_or(a[1], 0);
    // In cells, row 2 and column 3 without nHeight give top 2 * 13 = 26 and left 3 * 7 + 4 = 25.
    // The default height is 12, one less than the default row step, which leaves a pixel between
    // rows. An nHeight of 20 is both step and height. The 4 is added to left in pixel mode too.
    const std::int64_t top = pixel ? row : row * control_kit::coord_or(a[15], 13);
    const std::int64_t left = (pixel ? col : col * 7) + 4;
    const std::int64_t width = control_kit::coord_or(a[14], caption.len() * 5);
    const std::int64_t height = control_kit::coord_or(a[15], 12);
    member(TWindow::k_nTop) = int_value(top);
    member(TWindow::k_nLeft) = int_value(left);
    member(TWindow::k_nBottom) = int_value(top + height);
    member(TWindow::k_nRight) = int_value(left + width);
    member(TWindow::k_cCaption) = caption;
    // An automatic radio button lets Windows clear the other buttons of its group on a click. The
    // group starts at a button with WS_GROUP, so only the first button of a set should pass
    // lGroup; TRadMenu::New does that.
    std::int64_t style = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
    if (logical_arg(a[3], false))
        style |= WS_GROUP;
    if (design)
        style |= WS_CLIPSIBLINGS;
    member(TWindow::k_nStyle) = Value::integer(style);
    member(TWindow::k_oWnd) = parent;
    member(TWindow::k_nId) = rt::send(self_value(), "GetNewId");
    member(TWindow::k_nHelpId) = a[8];
    member(k_lChecked) = logical_arg(a[4], false);
    member(k_nPos) = control_kit::number_or(a[5], 1);
    member(k_oRadMenu) = a[7];
    member(TControl::k_lDrag) = design;
    member(TControl::k_lCaptured) = false;
    member(TWindow::k_cMsg) = a[11];
    member(TControl::k_lUpdate) = logical_arg(a[12], false);
    member(TWindow::k_bWhen) = a[13];
    member(TWindow::k_bValid) = a[16];
    rt::send(self_value(), "SetColor", {a[9], a[10]});
    // With a parent window the button is created at once and Default puts the mark on it.
    // Otherwise the parent only registers it through DefControl, and the mark waits in lChecked
    // until Initiate.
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

// Redefine( nId, lChecked, nPos, oWnd, oRadMenu, nHelpId, nClrText,
// nClrBack, cMsg, lUpdate, bWhen, bValid )
Value TRadio::Redefine(Args a) {
    const Value parent = control_kit::parent_or_default(a[3]);
    member(TWindow::k_nId) = a[0];
    // No window belongs to the object yet, so until there is one SetCheck only records lChecked.
    member(TWindow::k_hWnd) = 0;
    member(k_lChecked) = logical_arg(a[1], false);
    member(k_nPos) = control_kit::number_or(a[2], 1);
    member(TWindow::k_oWnd) = parent;
    member(k_oRadMenu) = a[4];
    member(TWindow::k_nHelpId) = or_default(a[5], int_value(100));
    member(TWindow::k_cMsg) = a[8];
    member(TControl::k_lUpdate) = logical_arg(a[9], false);
    member(TWindow::k_bWhen) = a[10];
    member(TWindow::k_bValid) = a[11];
    member(TControl::k_lDrag) = false;
    member(TControl::k_lCaptured) = false;
    rt::send(self_value(), "SetColor", {a[6], a[7]});
    if (parent.is_object())
        rt::send(parent, "DefControl", {self_value()});
    return self_value();
}

Value TRadio::Click(Args a) {
    // Select can run the group's bChange, which is caller code and may drop the last other
    // reference to this button; the reference held here keeps the object valid for the base call
    // at the end.
    const rt::Ref<rt::Object> keep(this);
    const Value group = member(k_oRadMenu);
    // Select writes the new number and moves the mark, so Refresh normally finds mark and number
    // equal and returns without running bChange a second time. Clicking the button already
    // selected changes nothing in the group.
    send_if_object(group, "Select", {self_value()});
    send_if_object(group, "Refresh");
    return TControl::Click(a);
}

Value TRadio::Initiate(Args a) {
    // The base class goes first because SetCheck reaches the window only if hwnd() has a handle by
    // then.
    TControl::Initiate(a);
    return SetCheck({member(k_lChecked)});
}

Value TRadio::Default(Args) {
    // A new button starts unmarked, so only a true lChecked has to be sent.
    if (logical_arg(member(k_lChecked), false))
        SetCheck({Value(true)});
    return {};
}

Value TRadio::SetCheck(Args a) {
    const bool on = logical_arg(a[0], false);
    member(k_lChecked) = on;
    // BM_SETCHECK changes this button alone and leaves its neighbours as they are, which is why
    // the group sends UnCheck to the old button as well as Check to the new one.
    if (const HWND h = hwnd())
        SendMessageA(h, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    return {};
}

Value TRadio::lIsChecked(Args) {
    // The window decides, not the stored value: its state is copied into lChecked, and without a
    // window the answer is false.
    member(k_lChecked) = hwnd() && SendMessageA(hwnd(), BM_GETCHECK, 0, 0) == BST_CHECKED;
    return member(k_lChecked);
}

Value TRadio::Check(Args) {
    return SetCheck({Value(true)});
}

Value TRadio::UnCheck(Args) {
    return SetCheck({Value(false)});
}

Value TRadio::KeyDown(Args a) {
    const std::int64_t key = a[0].as_int();
    const bool next = key == VK_DOWN || key == VK_RIGHT;
    const bool prev = key == VK_UP || key == VK_LEFT;
    const Value group = member(k_oRadMenu);
    // Other keys, and arrows on a button without a group, get the base class's handling.
    if ((!next && !prev) || !group.is_object())
        return TControl::KeyDown(a);
    const rt::Ref<rt::Object> keep(this);
    rt::send(group, next ? "GoNext" : "GoPrev");
    auto* menu = rt::object_cast<TRadMenu>(group);
    // The number is read after the move, so focus goes to the button now selected. If no button
    // was enabled, the number is unchanged and focus goes to the current one; 0 names no button
    // and focus stays.
    if (menu && menu->option() >= 1)
        send_if_object(menu->item(static_cast<std::size_t>(menu->option())), "SetFocus");
    return int_value(0);
}

// The arrows are the group's own (KeyDown moves the selection and the
// focus within it): the dialog manager leaves them to the button, and they
// are not kept as the key the focus moves on by once it has left.
Value TRadio::GetDlgCode(Args a) {
    const std::int64_t key = a[0].as_int();
    const bool arrow = key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN;
    const Value own = arrow ? member(TControl::k_nDlgCode) : TControl::GetDlgCode(a);
    return int_value(control_kit::dialog_code(*this, own, key) | DLGC_WANTARROWS);
}

// The mark from the group's number; a number that is none, or 0, becomes
// 1 without bChange.
Value TRadio::Refresh(Args) {
    auto* menu = rt::object_cast<TRadMenu>(member(k_oRadMenu));
    if (!menu)
        return {};
    const Value bound = eval_if_block(menu->member(TRadMenu::k_bSetGet));
    if (!bound.is_number() || bound.as_int() == 0)
        eval_if_block(menu->member(TRadMenu::k_bSetGet), {int_value(1)});
    // The number is read afresh, so a 1 written just above already counts: the button with nPos 1
    // is marked and the others are unmarked.
    return SetCheck({Value(menu->option() == member(k_nPos).as_int())});
}

Value TRadio::SetText(Args a) {
    return check_set_text(*this, a[0]);
}

Value TRadio::EraseBkGnd(Args a) {
    return check_erase_bkgnd(*this, a);
}

Value TRadio::MouseMove(Args a) {
    return control_kit::design_mode_answer(*this, TControl::MouseMove(a));
}

Value TRadio::LostFocus(Args a) {
    return TControl::LostFocus(a);
}

Value TRadio::cToChar(Args) {
    return TControl::cToChar({Value("BUTTON")});
}

} // namespace kestrel
