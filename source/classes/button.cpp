// TButton: the class, construction and binding, clicks, focus and keys.
#include "source/classes/button.h"

#include "source/classes/control_kit.h"
#include "source/classes/source_text.h"
#include "source/winapi/dispatch.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"
#include "source/winapi/registry.h"

#include "runtime/function.h"

#include <win32/windows.h>

#include <algorithm>

namespace kestrel {

namespace {

using rt::Args;
using rt::Value;

// Sets the flag for the life of the scope, clearing it however it ends.
class ProcessingMark {
public:
    // The mark holds a reference to the slot, not a copy, so the object owning the slot must
    // outlive the mark.
    explicit ProcessingMark(Value& flag) : flag_(flag) { flag_ = true; }
    ~ProcessingMark() { flag_ = false; }
    ProcessingMark(const ProcessingMark&) = delete;
    ProcessingMark& operator=(const ProcessingMark&) = delete;

private:
    Value& flag_;
};

// One entry, pairing the event name with its parameter; LButtonUp accordingly evaluates OnClick
// with one value, the button itself.
Value events() {
    return Value::array({Value::array({Value("OnClick"), Value("Sender")})});
}

// Initializing this constant calls klass(), so the class is defined at program start even when no
// C++ code asks for it.
const bool registered = (TButton::klass(), true);

} // namespace

rt::Class& TButton::klass() {
    // The lambda runs once, on the first call. It also sets base_, so the slots of this class can
    // be reached only after klass() has run.
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TButton", &TControl::klass(), &rt::factory_of<TButton>);
        base_ = KESTREL_ADD_DATA(c, KESTREL_TBUTTON_DATA);
        c.add_class_data("aEvents", events());
#define KESTREL_TBUTTON_REGISTER(Name) KESTREL_METHOD(c, TButton, Name);
        KESTREL_TBUTTON_OVERRIDES(KESTREL_TBUTTON_REGISTER)
#undef KESTREL_TBUTTON_REGISTER
        KESTREL_METHOD(c, TButton, cGenPRG);
        return c;
    }();
    return c;
}

rt::Ref<TButton> TButton::make(Args args) {
    return make_by_new<TButton>(args);
}

rt::Ref<TButton> TButton::redefine(Args args) {
    return make_by<TButton>("ReDefine", args);
}

// New( nRow, nCol, cCaption, oWnd, bAction, nWidth, nHeight, nHelpId,
// oFont, lDefault, lPixel, lDesign, cMsg, lUpdate, bWhen, bValid, lCancel )
Value TButton::New(Args a) {
    const bool pixel = logical_arg(a[10], false);
    const bool design = logical_arg(a[11], false);
    const bool is_default = logical_arg(a[9], false);
    const Value caption = a[2].is_string() ? a[2] : Value("&Button");
    const Value parent = control_kit::parent_or_default(a[3]);
    // Six pixels for each character, ampersand included, but at least 30: "&Button" has 7
    // characters and gives 42, "OK" would give 12 and gets 30.
    const std::int64_t width =
        control_kit::coord_or(a[5], std::max<std::int64_t>(caption.len() * 6, 30));
    const std::int64_t height = control_kit::coord_or(a[6], 13);
    const std::int64_t row = control_kit::coord_or(a[0], 0);
    const std::int64_t col = control_kit::coord_or(a[1], 0);
    // Unless lPixel is set, rows are 18 pixels and columns 6, so row 2, column 10 becomes top 36,
    // left 60. Width and height are not scaled: they count as pixels in both cases.
    const std::int64_t top = pixel ? row : row * 18;
    const std::int64_t left = pixel ? col : col * 6;

    member(TWindow::k_cCaption) = caption;
    member(TWindow::k_nTop) = int_value(top);
    member(TWindow::k_nLeft) = int_value(left);
    member(TWindow::k_nBottom) = int_value(top + height);
    member(TWindow::k_nRight) = int_value(left + width);
    member(TWindow::k_nHelpId) = a[7];
    member(k_bAction) = a[4];
    member(TWindow::k_oWnd) = parent;
    // The font is settled before the window exists, because it has to be held by the button first
    // and is sent to the window only after Create.
    const Value font = or_default(a[8], send_if_answered(parent, "oFont"));
    hold_font(font);
    // A plain push button has type 0, so only the default button needs a type bit added.
    std::int64_t style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    if (is_default)
        style |= BS_DEFPUSHBUTTON;
    if (design)
        style |= WS_CLIPSIBLINGS;
    member(TWindow::k_nStyle) = Value::integer(style);
    member(TWindow::k_nId) = rt::send(self_value(), "GetNewId");
    member(TControl::k_lDrag) = design;
    member(TControl::k_lCaptured) = false;
    member(TWindow::k_cMsg) = a[12];
    member(TControl::k_lUpdate) = logical_arg(a[13], false);
    member(TWindow::k_bWhen) = a[14];
    member(TWindow::k_bValid) = a[15];
    member(k_lDefault) = is_default;
    member(TWindow::k_lCancel) = logical_arg(a[16], false);
    member(k_lProcessing) = false;
    // With a live parent window the control is created at once. A parent object without its window
    // only records the control through DefControl, and the window is met later in Initiate.
    // Without a parent object neither happens and the button stays without a window.
    if (hwnd_of(parent)) {
        rt::send(self_value(), "Create", {Value("BUTTON")});
        rt::send(parent, "AddControl", {self_value()});
        if (font.is_object())
            rt::send(self_value(), "SetFont", {font});
    } else if (parent.is_object()) {
        rt::send(parent, "DefControl", {self_value()});
    }
    if (design)
        rt::send(self_value(), "CheckDots");
    return self_value();
}

// ReDefine( nId, bAction, oWnd, nHelpId, cMsg, lUpdate, bWhen, bValid,
// cCaption, lCancel )
Value TButton::Redefine(Args a) {
    const Value parent = control_kit::parent_or_default(a[2]);
    member(TWindow::k_nId) = a[0];
    member(k_bAction) = a[1];
    // No window is known yet. Until there is one, Click skips the focus steps, and it stops before
    // posting a style.
    member(TWindow::k_hWnd) = 0;
    member(TWindow::k_nHelpId) = a[3];
    member(TWindow::k_oWnd) = parent;
    member(TControl::k_lCaptured) = false;
    member(TControl::k_lDrag) = false;
    member(TWindow::k_cMsg) = a[4];
    member(TControl::k_lUpdate) = logical_arg(a[5], false);
    member(TWindow::k_bWhen) = a[6];
    member(TWindow::k_bValid) = a[7];
    // Kept as passed, with no default: a caption that is not a string, or is empty, makes Initiate
    // leave the window's own text alone.
    member(TWindow::k_cCaption) = a[8];
    member(TWindow::k_lCancel) = logical_arg(a[9], false);
    if (parent.is_object())
        rt::send(parent, "DefControl", {self_value()});
    return self_value();
}

bool TButton::focus_leaves() {
    // GetFocus sees only windows of the calling thread, so null also covers the focus being in
    // another program; there is nobody to ask then.
    const HWND focus = GetFocus();
    if (!focus || focus == hwnd())
        return true;
    Value holder = object_from_hwnd(focus);
    // The focused window may have no object of its own. The parent's oCtlFocus is then used, but
    // only when its handle is the focused one, so that an outdated entry is not asked to validate.
    if (!holder.is_object()) {
        const Value held = send_if_answered(member(TWindow::k_oWnd), "oCtlFocus");
        if (hwnd_of(held) == focus)
            holder = held;
    }
    if (!holder.is_object() || same_object(holder, self_value()))
        return true;
    // Only an explicit .F. refuses. A holder that does not answer lValid, or answers something
    // other than a logical, lets the focus go.
    const Value valid = send_if_answered(holder, "lValid");
    return !valid.is_logical() || valid.logical();
}

// BM_SETSTYLE takes the whole low word of the style: the button keeps its
// alignment and the rest, only its type changes.
void TButton::post_style(DWORD type) {
    // The mask drops the four type bits and the high word. A left-aligned button (0x0100) asked
    // for the default type (1) is sent 0x0101. The message is posted, so the look changes after
    // the current message is done, and the last argument asks for a redraw.
    const DWORD keep = static_cast<DWORD>(GetWindowLongA(hwnd(), GWL_STYLE)) & 0xFFF0u;
    PostMessageA(hwnd(), BM_SETSTYLE, keep | type, 1);
}

Value TButton::Click(Args a) {
    if (logical_arg(member(k_lProcessing), false))
        return {};
    // The blocks below may end the button. This reference is declared before the mark and so
    // released after it, which keeps the slot alive while the mark clears it.
    const rt::Ref<rt::Object> keep(this);
    ProcessingMark mark(member(k_lProcessing));
    // As with validation, only a logical .F. drops the click; a block that answers nothing lets it
    // through.
    if (const Value& when = member(TWindow::k_bWhen); when.is_block()) {
        const Value ok = when.eval({self_value()});
        if (ok.is_logical() && !ok.logical())
            return {};
    }
    const bool cancel = logical_arg(member(TWindow::k_lCancel), false);
    // A button without its window yet cannot take the focus: asking for it
    // would take the focus from every window.
    if (hwnd() && GetFocus() != hwnd()) {
        if (!cancel && !focus_leaves())
            return {};
        // The focused control has answered: the move does not ask again.
        const Value parent = member(TWindow::k_oWnd);
        // A name with a leading underscore is the assigning message, so this asks whether the
        // parent has an lValidating that can be set. SetFocus delivers its focus messages before
        // it returns, so the flag needs to be up only around that call.
        const bool validating = rt::obj_has_msg(parent, "_lValidating");
        if (validating)
            rt::send(parent, "_lValidating", {Value(true)});
        ::SetFocus(hwnd());
        if (validating)
            rt::send(parent, "_lValidating", {Value(false)});
    }
    // The block is copied to a local value, so it stays alive while it runs even if the action
    // replaces bAction.
    if (const Value action = member(k_bAction); action.is_block())
        action.eval({self_value()});
    // Tested after the action, which may have closed the parent window.
    if (!cancel && hwnd_of(member(TWindow::k_oWnd)))
        TControl::Click(a);
    // The action may also have destroyed the button's own window; there is no style left to post
    // then.
    if (!IsWindow(hwnd()))
        return {};
    // The action may have moved the focus. With the focus the button gets the default look;
    // without it, it goes back to plain only if it is not the default button by lDefault.
    if (GetFocus() == hwnd())
        post_style(BS_DEFPUSHBUTTON);
    else if (!logical_arg(member(k_lDefault), false))
        post_style(BS_PUSHBUTTON);
    return {};
}

Value TButton::GotFocus(Args a) {
    post_style(BS_DEFPUSHBUTTON);
    return TControl::GotFocus(a);
}

Value TButton::LostFocus(Args a) {
    // A button made as the default one keeps its heavy frame when the focus leaves.
    if (!logical_arg(member(k_lDefault), false))
        post_style(BS_PUSHBUTTON);
    return TControl::LostFocus(a);
}

Value TButton::LButtonUp(Args a) {
    // OnClick runs on the release of the mouse button, outside the lProcessing guard of Click.
    // TControl sees the release only in drag mode.
    if (const Value& on_click = member(TWindow::k_OnClick); on_click.is_block())
        on_click.eval({self_value()});
    if (logical_arg(member(TControl::k_lDrag), false))
        return TControl::LButtonUp(a);
    return {};
}

Value TButton::MouseMove(Args a) {
    TControl::MouseMove(a);
    return {};
}

Value TButton::KeyDown(Args a) {
    const std::int64_t key = a[0].as_int();
    const Value parent = member(TWindow::k_oWnd);
    // The key is recorded in the parent before any block runs, so the block can already read it
    // there.
    if (rt::obj_has_msg(parent, "_nLastKey"))
        rt::send(parent, "_nLastKey", {a[0]});
    const Value& on_key = member(TWindow::k_bKeyDown);
    // For these five keys a bKeyDown block replaces the built-in action entirely: Enter then does
    // not click and the arrows do not move the focus, unless the block does it. Other keys go to
    // TControl with no block evaluated here.
    switch (key) {
    case VK_UP:
    case VK_LEFT:
    case VK_DOWN:
    case VK_RIGHT:
    case VK_RETURN:
        if (on_key.is_block())
            on_key.eval({a[0], a[1]});
        else if (key == VK_RETURN)
            PostMessageA(hwnd(), UM_CLICK, 0, 0);
        else
            send_if_object(parent, key == VK_UP || key == VK_LEFT ? "GoPrevCtrl" : "GoNextCtrl",
                           {member(TWindow::k_hWnd)});
        return int_value(0);
    default:
        return TControl::KeyDown(a);
    }
}

Value TButton::Initiate(Args a) {
    TControl::Initiate(a);
    const HWND h = hwnd();
    if (!h)
        return {};
    // The window's real style decides, overwriting what New stored: 0x50010001 has type bits 1 and
    // is a default button, 0x50010000 is not.
    member(k_lDefault) =
        (static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)) & 0x0F) == BS_DEFPUSHBUTTON;
    member(k_lProcessing) = false;
    // An empty caption is not sent, since it would wipe the text the window already has.
    if (const Value caption = member(TWindow::k_cCaption);
        caption.is_string() && !caption.str().empty())
        rt::send(self_value(), "SetText", {caption});
    return {};
}

Value TButton::Colors(Args) {
    return int_value(0);
}

Value TButton::cToChar(Args) {
    // The caller's arguments are ignored; the window class name is the one New passes to Create.
    return TControl::cToChar({Value("BUTTON")});
}

Value TButton::cGenPRG(Args) {
    // Sent first, because the position and size below are read from the coordinate slots.
    send_if_answered(self_value(), "CoorsUpdate");
    const auto n = [this](TWindow::Slot s) { return member(s).as_int(); };
    const Value& caption = member(TWindow::k_cCaption);
    return Value("\r\n   @ " + source_number(n(TWindow::k_nTop)) + ", " +
                 source_number(n(TWindow::k_nLeft)) + " BUTTON " +
                 source_string(caption.is_string() ? caption.str() : std::string_view()) +
                 " SIZE " + source_number(n(TWindow::k_nRight) - n(TWindow::k_nLeft) + 1) + ", " +
                 source_number(n(TWindow::k_nBottom) - n(TWindow::k_nTop) + 1) +
                 " PIXEL OF oWnd ;\r\n      ACTION MsgInfo( \"Not defined yet!\" )\r\n");
}

} // namespace kestrel
