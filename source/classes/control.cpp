// TControl: the class, attaching to dialog items, ids, message routing,
// colours, focus and validation, keys, docking, the end of a control, and
// the natives SETGRIDSIZE, GETGRIDSIZE and CALLCLICK. Mouse, drag and drop
// and the design mode are in control_design.cpp.
#include "source/classes/control.h"

#include "source/classes/control_kit.h"

#include "source/classes/brush.h"
#include "source/function/errors.h"
#include "source/winapi/create.h"
#include "source/winapi/dispatch.h"
#include "source/winapi/dlg.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"
#include "source/winapi/registry.h"

#include "runtime/function.h"
#include "runtime/lib/functions.h"

#include <win32/wingdi.h>

#include <cctype>
#include <span>
#include <string>

namespace kestrel {

namespace {

using rt::Args;
using rt::Symbol;
using rt::Value;

// Ids handed out by GetNewId run up to this, then start again.
constexpr std::int64_t kFirstId = 100;
// Both bounds also size the search in GetNewId, which gives up after one turn for each id from the
// first to the last.
constexpr std::int64_t kLastId = 30000;

// These are the keys that GetDlgCode may store in the parent's nLastKey and that ForWhen later
// moves by. KillFocus uses the same test to tell a move made by key from one made by mouse.
bool is_navigation_key(std::int64_t key) {
    return key == VK_TAB || key == VK_RETURN || key == VK_DOWN || key == VK_UP;
}

// GetKeyState answers a signed 16-bit value whose top bit means "down", so a pressed key reads as
// negative.
bool shift_down() {
    return GetKeyState(VK_SHIFT) < 0;
}

std::string upper_class(const Value& v) {
    return rt::upper(rt::class_name(v));
}

bool kind_of_any(const Value& v, std::initializer_list<std::string_view> classes) {
    for (std::string_view c : classes)
        if (rt::is_kind_of(v, c))
            return true;
    return false;
}

// Keeps the low 16 bits and extends their sign: 0xFFFF becomes -1 and 0x0010 stays 16. Higher bits
// are dropped, so the caller need not mask.
Value int16_value(std::uint64_t v) {
    return int_value(static_cast<std::int16_t>(v & 0xFFFF));
}

// Whether the id is held by a control of the parent: one described in its
// list, or a child window it already has.
bool id_in_use(const Value& parent, std::int64_t id) {
    // The window is asked first because a dialog can hold items that have an id but no object in
    // aControls. The list below covers the opposite case, a control described before its window
    // exists.
    if (const HWND p = hwnd_of(parent); p && GetDlgItem(p, static_cast<int>(id)))
        return true;
    const Value list = send_if_answered(parent, "aControls");
    if (const rt::Array* a = list.array_ptr())
        for (const Value& c : *a)
            if (c.is_object() && c.object_ptr()->get("nId").is_number() &&
                c.object_ptr()->get("nId").as_int() == id)
                return true;
    return false;
}

// GA_ROOT follows parents but not owners, so a dialog and the window that owns it count as two
// top-level windows. A null handle on either side answers false.
bool same_top_level(HWND a, HWND b) {
    return a && b && GetAncestor(a, GA_ROOT) == GetAncestor(b, GA_ROOT);
}

// Marks a window object validating for the life of the scope (nothing for
// NIL), putting the mark back however the scope ends.
class ValidatingMark {
public:
    // A target that does not answer the assignment message is replaced by NIL, which turns both
    // ends of the scope into no-ops. The mark is a plain logical and not a count: the destructor
    // writes false whatever was there before, which is why KSLostFocus tests lValidating before it
    // takes a mark.
    explicit ValidatingMark(Value target) : target_(std::move(target)) {
        if (!rt::obj_has_msg(target_, "_lValidating"))
            target_ = Value();
        if (target_.is_object())
            target_.object_ptr()->set("lValidating", true);
    }
    // Runs on early returns as well, and KSLostFocus has several while its marks are held.
    ~ValidatingMark() {
        if (target_.is_object())
            target_.object_ptr()->set("lValidating", false);
    }
    // A copy would clear the mark when the first of the two objects ended, while the other scope
    // was still validating.
    ValidatingMark(const ValidatingMark&) = delete;
    ValidatingMark& operator=(const ValidatingMark&) = delete;

private:
    // Held here so that the mark is taken off the same object it was put on, even if the control's
    // oWnd changes in between.
    Value target_;
};

// A window's text has "&" before the letter (compared in upper case).
bool marks_letter(std::string_view text, std::int64_t key) {
    // The cast keeps toupper within its valid range for characters above 127, which are negative
    // in a signed char.
    const int wanted = std::toupper(static_cast<unsigned char>(key));
    // Writing the bound as i + 1 < size avoids an unsigned underflow on empty text and ignores an
    // "&" that ends the text. For "&Save" and the key 's', i = 0 finds "&" and compares 'S' with
    // 'S'.
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '&' && std::toupper(static_cast<unsigned char>(text[i + 1])) == wanted)
            return true;
    return false;
}

// At most 255 characters are read, so a mark further along in a longer text is not seen by
// SysChar. A window without text, or a failed call, gives an empty string.
std::string window_text(HWND h) {
    char buf[256] = {};
    const int n = GetWindowTextA(h, buf, sizeof buf);
    return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// Both go out as messages, so a class's own SetFocus and Click are used. The click follows
// whatever became of the focus.
void focus_and_click(const Value& control) {
    rt::send(control, "SetFocus");
    rt::send(control, "Click");
}

// CALLCLICK( nKey, aControls, oCaller ): the first bitmap button whose
// caption marks the letter is focused and clicked.
Value call_click(std::int64_t key, const Value& controls) {
    // Answers 0 once a button was clicked and NIL when none matched or there is no list.
    // SysKeyDown relies on that difference to go on from the button bar to the parent's own
    // controls.
    const rt::Array* a = controls.array_ptr();
    if (!a)
        return {};
    for (const Value& c : *a) {
        const std::string cls = upper_class(c);
        // The class name is compared exactly, so a class derived from one of these two under
        // another name is passed over.
        if (cls != "TBTNBMP" && cls != "TRBTN")
            continue;
        // str() only views the text of the temporary answer, which lives to the end of this
        // expression. Keeping the view in a variable would leave it dangling.
        if (marks_letter(send_if_answered(c, "cCaption").str(), key)) {
            focus_and_click(c);
            return int_value(0);
        }
    }
    return {};
}

Value CALLCLICK(Args a) {
    return call_click(a[0].as_int(), a[1]);
}

// Each step is taken on its own, and a missing, zero or negative one leaves that axis as it was.
// From the default 8 x 8, SETGRIDSIZE(0, 4) gives 8 x 4.
Value SETGRIDSIZE(Args a) {
    ControlState& st = control_state();
    if (a[0].is_number() && a[0].as_int() > 0)
        st.grid_x = int_arg(a[0]);
    if (a[1].is_number() && a[1].as_int() > 0)
        st.grid_y = int_arg(a[1]);
    return {};
}

// The pair has the order of SETGRIDSIZE's arguments, x then y, so it can be handed back to restore
// the grid.
Value GETGRIDSIZE(Args) {
    const ControlState& st = control_state();
    return Value::array({Value(st.grid_x), Value(st.grid_y)});
}

// The registrars are namespace-scope objects: constructing them during static initialisation makes
// the natives known by name without an explicit call.
const rt::FunctionRegistrar reg_callclick("CALLCLICK", &CALLCLICK);
const rt::FunctionRegistrar reg_setgridsize("SETGRIDSIZE", &SETGRIDSIZE);
const rt::FunctionRegistrar reg_getgridsize("GETGRIDSIZE", &GETGRIDSIZE);

Value properties() {
    return Value::array({"cTitle", "cVarName", "l3D", "nClrText", "nClrPane", "nAlign", "nTop",
                         "nLeft", "nWidth", "nHeight", "oFont", "Cargo"});
}

} // namespace

// A function-local static is built on first use, so the state is ready no matter in which order
// the program's static objects are initialised.
ControlState& control_state() {
    static ControlState state;
    return state;
}

// With the counter back at 100 the next GetNewId tries 101 first. The class data is dereferenced
// without a test, so each name here must be one that klass() adds.
void reset_controls() {
    control_state().reset();
    rt::Class& c = TControl::klass();
    *c.class_data("nInitID") = Value(kFirstId);
    *c.class_data("nPoint") = Value();
    *c.class_data("aDots") = Value();
}

// The lambda runs once, on the first call, and later calls return the same class. TWindow::klass()
// is called inside it, so the parent class is defined before this one.
rt::Class& TControl::klass() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TControl", &TWindow::klass(), &rt::factory_of<TControl>);
        // base_ is where this class's own data begins among the object's slots. member() adds it
        // to a Slot, so nothing may read those slots before this line has run.
        base_ = KESTREL_ADD_DATA(c, KESTREL_TCONTROL_DATA);
        c.add_class_data("nInitID", Value(kFirstId));
        c.add_class_data("nPoint");
        c.add_class_data("aDots");
        c.add_class_data("aProperties", properties());
// The lists in the header both declare and register the methods. A name added to one of them needs
// a body, but no further line here.
#define KESTREL_TCONTROL_REGISTER(Name) KESTREL_METHOD(c, TControl, Name);
        KESTREL_TCONTROL_OVERRIDES(KESTREL_TCONTROL_REGISTER)
        KESTREL_TCONTROL_METHODS(KESTREL_TCONTROL_REGISTER)
#undef KESTREL_TCONTROL_REGISTER
        c.add_method("_nAlign", &TControl::nAlign, [](rt::Object& s, Args a) {
            return static_cast<TControl&>(s).TControl::nAlign(a);
        });
        c.add_method("_l3D", &TControl::l3D, [](rt::Object& s, Args a) {
            return static_cast<TControl&>(s).TControl::l3D(a);
        });
        c.add_method("_nWidth", &TControl::nWidth, [](rt::Object& s, Args a) {
            return static_cast<TControl&>(s).TControl::nWidth(a);
        });
        c.add_method("_nHeight", &TControl::nHeight, [](rt::Object& s, Args a) {
            return static_cast<TControl&>(s).TControl::nHeight(a);
        });
        // TControl's own method lists give no body for these names. HandleEvent nevertheless sends
        // Change and KeyUp to any control, so the names have to be known to the class.
        for (const char* name : {"Change", "Init", "FillMeasure", "KeyUp"})
            c.add_virtual(name);
        return c;
    }();
    return c;
}

namespace {
// The comma expression is there for its side effect: it defines the class during static
// initialisation, before any code asks for it by name.
const bool registered = (TControl::klass(), true);
} // namespace

// lDrag starts as NIL and stays so until something sets it, so its type is tested before its value
// is read.
bool TControl::design_mode() const {
    return member(k_lDrag).is_logical() && member(k_lDrag).logical();
}

// NIL stands for two cases, no parent and a parent that does not answer the name, so callers need
// no test of their own.
Value TControl::parent_get(std::string_view name) const {
    const Value& parent = member(k_oWnd);
    if (!parent.is_object() || !rt::obj_has_msg(parent, name))
        return {};
    return rt::send(parent, name);
}

// Does nothing without a parent. Unlike parent_get it does not ask first whether the parent knows
// the name.
void TControl::parent_set(std::string_view name, Value v) {
    if (rt::Object* p = member(k_oWnd).object_ptr())
        p->set(name, std::move(v));
}

bool TControl::parent_validating() const {
    return logical_arg(parent_get("lValidating"), false);
}

// Redefine( nId, oWnd ): a control of a dialog resource.
Value TControl::Redefine(Args a) {
    // Id and parent are stored before Register and DefControl are sent, so whatever answers those
    // messages finds them in place. No window is touched here; Initiate attaches it.
    member(k_nId) = a[0];
    member(k_oWnd) = a[1];
    member(k_lValidating) = false;
    rt::send(*this, rt::intern("Register"));
    if (a[1].is_object())
        rt::send(a[1], "DefControl", {self_value()});
    return self_value();
}

// Initiate( hDlg ): the control takes its dialog item.
Value TControl::Initiate(Args a) {
    static const Symbol kLink = rt::intern("Link");
    static const Symbol kGetFont = rt::intern("GetFont");
    static const Symbol kSetBrush = rt::intern("SetBrush");
    // Only members still NIL get a default, so a value the program set while the dialog was merely
    // described survives.
    for (Slot s : {k_lDrag, k_lCaptured, k_lTransparent})
        if (member(s).is_nil())
            member(s) = false;
    for (TWindow::Slot s : {TWindow::k_lFocused, TWindow::k_lCancel})
        if (member(s).is_nil())
            member(s) = false;
    if (member(TWindow::k_lActive).is_nil())
        member(TWindow::k_lActive) = true;

    const HWND h = GetDlgItem(value_handle<HWND>(a[0]), int_arg(member(TWindow::k_nId)));
    // Without an item nothing further is set up: hWnd keeps its old value, and Link, font and
    // brush are skipped. This return is also the way out when raising the error comes back here.
    if (!h) {
        if (rt::Ref<rt::Error> err =
                ks_gen_error(KS_ERR_NO_ID, "No: " + rt::str(member(TWindow::k_nId), 6)))
            ks_raise(*err);
        return {};
    }
    // The handle is stored before the steps below because linking, font and brush all concern the
    // window it names.
    member(TWindow::k_hWnd) = handle_value(h);
    EnableWindow(h, logical_arg(member(TWindow::k_lActive), true));
    rt::send(*this, kLink);
    // A font given in advance is applied to the new window through TWindow's own SetFont, even in
    // a class that overrides it. With no font object the control is sent GetFont instead.
    if (member(TWindow::k_oFont).is_object())
        TWindow::SetFont({member(TWindow::k_oFont)});
    else
        rt::send(*this, kGetFont);
    if (logical_arg(member(k_lTransparent), false))
        rt::send(*this, kSetBrush, {parent_get("oBrush")});
    return {};
}

// cToChar( [cClass] ): the control's template item, its pixel rectangle in
// the dialog units of the header, so the dialog manager puts it back on
// those pixels.
Value TControl::cToChar(Args a) {
    const PixelsToUnits u = pixels_to_units();
    const std::string cls = a[0].is_string() ? a[0].to_std_string() : rt::upper(class_name());
    // The item's caption is only a view of this text, so the value must stay alive until
    // dialog_template_item has run.
    const Value caption = member(TWindow::k_cCaption);
    TemplateItem item;
    // The four edges are converted, not a position and a size, since the template item is filled
    // with top, left, bottom and right.
    item.top = u.y(member(TWindow::k_nTop).as_int());
    item.left = u.x(member(TWindow::k_nLeft).as_int());
    item.bottom = u.y(member(TWindow::k_nBottom).as_int());
    item.right = u.x(member(TWindow::k_nRight).as_int());
    item.id = member(TWindow::k_nId).as_int();
    item.style = member(TWindow::k_nStyle).as_int();
    item.class_name = cls;
    item.caption = caption.is_string() ? caption.str() : std::string_view();
    return Value(dialog_template_item(item));
}

// GetNewId(): the next id of the shared counter that no control of the
// same parent holds.
Value TControl::GetNewId(Args) {
    // The counter holds the last id handed out, so the search starts one above it. With 100 stored
    // and 101 held by a sibling, 101 is passed over, 102 is returned and 102 is stored.
    Value* counter = cls().class_data("nInitID");
    std::int64_t id = counter && counter->is_number() ? counter->as_int() : kFirstId;
    const Value& parent = member(TWindow::k_oWnd);
    // The bound allows 29901 turns, one for each id in the range, so a parent with no free id
    // cannot keep the loop running for ever.
    for (std::int64_t tries = 0; tries <= kLastId - kFirstId; ++tries) {
        id = id < kLastId ? id + 1 : kFirstId;
        if (!id_in_use(parent, id))
            break;
    }
    if (counter)
        *counter = int_value(id);
    return int_value(id);
}

Value TControl::HandleEvent(Args a) {
    static const Symbol kHelpTopic = rt::intern("HelpTopic");
    static const Symbol kClick = rt::intern("Click");
    static const Symbol kCtlColor = rt::intern("CtlColor");
    static const Symbol kKeyUp = rt::intern("KeyUp");
    static const Symbol kKillFocus = rt::intern("KillFocus");
    static const Symbol kDisplay = rt::intern("Display");
    static const Symbol kChange = rt::intern("Change");
    static const Symbol kColors = rt::intern("Colors");
    static const Symbol kKSLostFocus = rt::intern("KSLostFocus");
    static const Symbol kSysCommand = rt::intern("SysCommand");
    static const Symbol kSysChar = rt::intern("SysChar");
    static const Symbol kSysKeyDown = rt::intern("SysKeyDown");
    static const Symbol kLButtonDown = rt::intern("LButtonDown");
    static const Symbol kLButtonUp = rt::intern("LButtonUp");
    static const Symbol kLDblClick = rt::intern("LDblClick");
    static const Symbol kMouseMove = rt::intern("MouseMove");
    static const Symbol kGetDlgCode = rt::intern("GetDlgCode");

    const auto msg = static_cast<UINT>(a[0].as_int());
    const Value& w = a[1];
    const Value& l = a[2];
    // Unsigned, so the shifts below bring in zeros and not copies of the sign.
    const auto lp = static_cast<std::uint64_t>(l.as_int());
    // Mouse positions as signed halves: row, column, key flags.
    auto mouse = [&](Symbol s) {
        // Win32 packs x in the low half and y in the high half, while the methods take the row
        // first. 0xFFFF0005 therefore arrives as row -1, column 5.
        return rt::send(*this, s, {int16_value(lp >> 16), int16_value(lp), w});
    };
    auto transparent_button = [&] {
        if (!logical_arg(member(k_lTransparent), false))
            return false;
        // The low four bits of a button's style are its type, a number and not a set of flags, so
        // it is masked out and compared whole. Other window classes use these bits differently,
        // hence the class test as well.
        const DWORD type = static_cast<DWORD>(GetWindowLongA(hwnd(), GWL_STYLE)) & 0x0F;
        return window_class(hwnd()) == "BUTTON" &&
               (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE);
    };
    auto repaint_parent = [&] {
        // A transparent control does not fill its own background, so the parent is invalidated
        // with erasing to renew what shows through.
        if (const HWND p = hwnd_of(member(TWindow::k_oWnd)))
            InvalidateRect(p, nullptr, TRUE);
    };

    switch (msg) {
    case WM_HELP:
        return rt::send(*this, kHelpTopic);
    case UM_CLICK:
        return rt::send(*this, kClick);
    // The only case that passes lParam first: CtlColor takes the two in the opposite order to the
    // message.
    case WM_CTLCOLOR:
        return rt::send(*this, kCtlColor, {l, w});
    case WM_KEYUP:
        return rt::send(*this, kKeyUp, {w, l});
    case WM_KILLFOCUS:
        return rt::send(*this, kKillFocus, {w});
    case WM_PAINT:
        return rt::send(*this, kDisplay);
    case UM_CHANGE:
        return rt::send(*this, kChange);
    case UM_COLOR:
        return rt::send(*this, kColors, {w});
    case UM_LOSTFOCUS:
        return rt::send(*this, kKSLostFocus, {w});
    // lParam is split because for a menu key its low half carries the letter, which SysCommand
    // reads as its second argument.
    case WM_SYSCOMMAND:
        return rt::send(*this, kSysCommand,
                        {w, int_value(std::int64_t(lp & 0xFFFF)),
                         int_value(std::int64_t((lp >> 16) & 0xFFFF))});
    case WM_SYSCHAR:
        return rt::send(*this, kSysChar, {w, l});
    case WM_SYSKEYDOWN:
        return rt::send(*this, kSysKeyDown, {w, l});
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
        // The repaint is asked for before the handler runs, since the handler may end the control
        // or change its parent.
        if (transparent_button())
            repaint_parent();
        // A click may run code that ends this control. The extra reference keeps the object alive
        // until the handler has returned.
        const rt::Ref<rt::Object> keep(this);
        return mouse(msg == WM_LBUTTONDOWN ? kLButtonDown : kLButtonUp);
    }
    case WM_LBUTTONDBLCLK:
        return mouse(kLDblClick);
    case WM_MOUSEMOVE:
        return mouse(kMouseMove);
    case WM_GETDLGCODE: {
        // The message the dialog manager asks about, when it says.
        const auto* asked = reinterpret_cast<const MSG*>(static_cast<std::intptr_t>(l.as_int()));
        // lParam is null when the question concerns no particular message. Passing 0 then makes
        // GetDlgCode's WM_KEYDOWN test fail, so no key is remembered.
        return rt::send(*this, kGetDlgCode, {w, int_value(asked ? asked->message : 0)});
    }
    case WM_UPDATEUISTATE: {
        // The window's own handling goes first, because the repaint has to cover what a change of
        // focus or accelerator cues draws. Its answer is the one returned.
        Value first = TWindow::HandleEvent(a);
        if (transparent_button())
            repaint_parent();
        return first;
    }
    default:
        return TWindow::HandleEvent(a);
    }
}

// The parent evaluates its conditions again after a click, since the click may have changed what
// they depend on.
Value TControl::Click(Args) {
    send_if_object(member(TWindow::k_oWnd), "AEvalWhen");
    return {};
}

// Colors( hDC ): the colours and brush the control paints with.
Value TControl::Colors(Args a) {
    const HDC dc = value_handle<HDC>(a[0]);
    // Missing colours are taken from the device context on the first call and then kept in the
    // members, so later calls no longer follow the context's defaults.
    if (member(TWindow::k_nClrText).is_nil())
        member(TWindow::k_nClrText) = int_value(GetTextColor(dc));
    if (member(TWindow::k_nClrPane).is_nil())
        member(TWindow::k_nClrPane) = int_value(GetBkColor(dc));
    // The brush is built from nClrPane, so it must come after that member has been filled in.
    if (member(TWindow::k_oBrush).is_nil())
        member(TWindow::k_oBrush) = Value(TBrush::make({Value(), member(TWindow::k_nClrPane)}));
    if (member(k_lTransparent).is_nil())
        member(k_lTransparent) = false;
    SetTextColor(dc, colour_arg(member(TWindow::k_nClrText)));
    SetBkColor(dc, colour_arg(member(TWindow::k_nClrPane)));
    if (logical_arg(member(k_lTransparent), false)) {
        SetBkMode(dc, TRANSPARENT);
        // The parent's brush continues the parent's pattern: its origin is
        // the parent's, seen from this control.
        POINT origin{0, 0};
        // The parent's client origin is expressed in this control's client coordinates. For a
        // control whose client area starts at x 30, y 20 in the parent it becomes (-30, -20),
        // which lines a patterned brush up across the edge.
        MapWindowPoints(hwnd_of(member(TWindow::k_oWnd)), hwnd(), &origin, 1);
        SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
    }
    // The brush handle goes back as a number, to be the answer to the colour message.
    return int_value(reinterpret_cast<std::intptr_t>(brush_handle(member(TWindow::k_oBrush))));
}

Value TControl::EraseBkGnd(Args a) {
    // A block takes over completely: its value is the answer, and neither brush nor transparency
    // is looked at.
    if (const Value& erase = member(TWindow::k_bEraseBkGnd); erase.is_block())
        return erase.eval({a[0]});
    const HBRUSH brush = brush_handle(member(TWindow::k_oBrush));
    // NIL says that nothing was painted, either for want of a brush or because the parent's
    // background must stay visible.
    if (!brush || logical_arg(member(k_lTransparent), false))
        return {};
    RECT r{};
    GetClientRect(hwnd(), &r);
    FillRect(value_handle<HDC>(a[0]), &r, brush);
    // A non-zero answer to WM_ERASEBKGND tells Windows that the background is done.
    return Value(1);
}

Value TControl::Paint(Args) {
    return {};
}

// HandleEvent sends WM_PAINT here. The NIL answer means that no painting was done at this level.
Value TControl::Display(Args) {
    return {};
}

// ---------------------------------------------------------------------------
// Focus and validation

Value TControl::GotFocus(Args a) {
    static const Symbol kSetMsg = rt::intern("SetMsg");
    static const Symbol kShowDots = rt::intern("ShowDots");
    const Value self = self_value();
    // The focus is recorded here and in the parent before the message line, the handles and
    // bGotFocus, so code run by those already sees this control as the focused one. Destroy takes
    // oCtlFocus back.
    member(TWindow::k_lFocused) = true;
    parent_set("nResult", self);
    parent_set("oCtlFocus", self);
    parent_set("hCtlFocus", member(TWindow::k_hWnd));
    rt::send(*this, kSetMsg, {member(TWindow::k_cMsg)});
    if (design_mode())
        rt::send(*this, kShowDots);
    if (const Value& got = member(TWindow::k_bGotFocus); got.is_block())
        return got.eval({self, a[0]});
    return {};
}

// GetDlgCode( nKey, nMsg ): the key the dialog manager asks about is
// remembered when it is a key press (WM_KEYDOWN) of Enter, Tab, Down or Up,
// so the focus moves on by it once it has left (ForWhen). Down and Up only
// when the control takes the arrows itself: otherwise the dialog manager
// moves the focus through the group, and a second move would follow.
Value TControl::GetDlgCode(Args a) {
    const std::int64_t key = a[0].as_int();
    // For a control on a folder page, oWnd is the page and the page's oWnd is the folder. Such a
    // control asks for all keys in place of its own nDlgCode.
    const Value grand = send_if_answered(member(TWindow::k_oWnd), "oWnd");
    const std::string cls = upper_class(grand);
    Value answer =
        cls == "TFOLDER" || cls == "TPAGES" ? int_value(DLGC_WANTALLKEYS) : member(k_nDlgCode);
    const bool arrow = key == VK_DOWN || key == VK_UP;
    // While the parent is validating, the stored key is left alone, because ForWhen has yet to use
    // it. For an arrow, the kit's dialog code must show that the control wants arrows or all keys.
    if (!parent_validating() && a[1].as_int() == WM_KEYDOWN && is_navigation_key(key) &&
        (!arrow ||
         (control_kit::dialog_code(*this, answer, key) & (DLGC_WANTARROWS | DLGC_WANTALLKEYS))))
        parent_set("nLastKey", int_value(key));
    return answer;
}

// Changing the focus while WM_KILLFOCUS is being handled upsets Windows' own change of focus, so
// the validation is only posted here and runs in KSLostFocus afterwards. LostFocus is sent at once
// on both paths.
Value TControl::KillFocus(Args a) {
    static const Symbol kForWhen = rt::intern("ForWhen");
    static const Symbol kLostFocus = rt::intern("LostFocus");
    const HWND next = value_handle<HWND>(a[0]);
    const HWND h = hwnd();
    const Value target = object_from_hwnd(next);
    const Value& parent = member(TWindow::k_oWnd);
    const std::int64_t last_key = parent_get("nLastKey").as_int();

    if (kind_of_any(target, {"TBUTTON", "TBTNBMP", "TBUTTONBMP"}) &&
        logical_arg(send_if_answered(target, "lCancel"), false) && same_top_level(next, h) &&
        member(TWindow::k_bValid).is_block() && !is_navigation_key(last_key)) {
        // The focus went to a cancel button by mouse: no validation.
        {
            // The mark lasts just for this block, so focus changes caused by ForWhen post no
            // validation of their own. nLastKey is cleared first, which leaves ForWhen no key to
            // move on by and lets the focus stay on the cancel button.
            ValidatingMark mark(parent);
            parent_set("nLastKey", int_value(0));
            rt::send(*this, kForWhen);
        }
        rt::send(*this, kLostFocus, {a[0]});
        return {};
    }
    // Forgetting the key keeps ForWhen from moving the focus on again once it has reached a bitmap
    // button.
    if (upper_class(target) == "TBTNBMP")
        parent_set("nLastKey", int_value(0));
    const HWND parent_hwnd = hwnd_of(parent);
    // No validation is posted when the focus goes to no window or to another top-level window,
    // when the parent is hidden, or when a validation is already under way.
    if (next && !parent_validating() && parent_hwnd && IsWindowVisible(parent_hwnd) &&
        same_top_level(next, h))
        PostMessageA(h, UM_LOSTFOCUS, reinterpret_cast<WPARAM>(next), 0);
    return rt::send(*this, kLostFocus, {a[0]});
}

Value TControl::LostFocus(Args a) {
    static const Symbol kSetMsg = rt::intern("SetMsg");
    rt::send(*this, kSetMsg);
    return TWindow::LostFocus(a);
}

// KSLostFocus( hWndNew ): the validation, once the focus has moved.
Value TControl::KSLostFocus(Args a) {
    static const Symbol kLValid = rt::intern("lValid");
    static const Symbol kForWhen = rt::intern("ForWhen");
    // lValid can itself move the focus, for instance by showing a message, and so bring in another
    // UM_LOSTFOCUS. It is dropped while the first one is still being dealt with.
    if (parent_validating())
        return {};
    // The validation or the move after it may end the control, so the object and its parent are
    // held until this method returns.
    const rt::Ref<rt::Object> keep(this);
    const Value parent = member(TWindow::k_oWnd);
    ValidatingMark mark(parent);

    const HWND next = value_handle<HWND>(a[0]);
    const HWND next_parent = next ? GetParent(next) : nullptr;
    Value other;
    // The focus went into another container, such as a different page. That one is marked too, so
    // its controls start no validation while this one is undecided; if it is already validating,
    // this one withdraws.
    if (next_parent && next_parent != GetParent(hwnd())) {
        other = object_from_hwnd(next_parent);
        if (logical_arg(send_if_answered(other, "lValidating"), false))
            return {};
    }
    ValidatingMark other_mark(other);

    // The Win32 call is used, not the SetFocus method, so lWhen is not asked and cannot send the
    // focus elsewhere. It runs under both marks: the control that now loses the focus sees its
    // parent validating and posts nothing.
    if (!rt::send(*this, kLValid).logical()) {
        ::SetFocus(hwnd());
        return {};
    }
    const std::string cls = upper_class(self_value());
    if (cls != "TFOLDER" && cls != "TPAGES")
        rt::send(*this, kForWhen);
    return {};
}

Value TControl::ForWhen(Args) {
    const Value parent = member(TWindow::k_oWnd);
    // The conditions are evaluated before the focus moves, so the move starts from their new
    // results.
    send_if_object(parent, "AEvalWhen");
    member(k_lCaptured) = false;
    if (const Value jump = member(k_oJump); jump.is_object()) {
        // oJump is good for one jump. It is cleared before the focus moves, so a ForWhen caused by
        // that move does not jump again.
        member(k_oJump) = Value();
        rt::send(jump, "SetFocus");
    } else {
        // Tab gives GoNextCtrl, or GoPrevCtrl with Shift, which is read now and not when the key
        // went down. With no key stored the focus stays where it landed, and the control takes it
        // back only if no window of the thread has it.
        const std::int64_t key = parent_get("nLastKey").as_int();
        if (key == VK_UP || (key == VK_TAB && shift_down()))
            send_if_object(parent, "GoPrevCtrl", {member(TWindow::k_hWnd)});
        else if (key == VK_DOWN || key == VK_RETURN || key == VK_TAB)
            send_if_object(parent, "GoNextCtrl", {member(TWindow::k_hWnd)});
        else if (!GetFocus())
            ::SetFocus(hwnd());
    }
    // The key is used up. Left in place, a Tab would also move the focus on after a later mouse
    // click.
    parent_set("nLastKey", int_value(0));
    return {};
}

Value TControl::SetFocus(Args) {
    const HWND h = hwnd();
    // When lWhen refuses, the focus goes to the next sibling in Z-order, or from the last one
    // round to the parent's first child. That neighbour gets it directly, without being asked its
    // own lWhen, so controls that all refuse cannot send it round in circles.
    if (rt::send(self_value(), "lWhen").logical()) {
        ::SetFocus(h);
        return {};
    }
    const HWND parent = GetParent(h);
    HWND next = GetWindow(h, GW_HWNDNEXT);
    if (!next || GetParent(next) != parent)
        next = GetWindow(parent, GW_CHILD);
    if (next)
        ::SetFocus(next);
    return {};
}

// ---------------------------------------------------------------------------
// Keys

Value TControl::KeyDown(Args a) {
    const std::int64_t key = a[0].as_int();
    // Esc is passed to the parent and answered with 0, so TWindow's handling of it does not run as
    // well.
    if (key == VK_ESCAPE) {
        send_if_object(member(TWindow::k_oWnd), "KeyDown", {a[0], a[1]});
        return int_value(0);
    }
    if (design_mode() && key == VK_DELETE) {
        // The question needs a yes/no box; without one the control stays.
        const Value yes = call_if_registered("MSGYESNO", {Value("Delete this control ?")});
        if (yes.is_logical() && yes.logical()) {
            // The parent is fetched before End, which may detach the control, because its list is
            // needed afterwards: the handles are hidden once no control is left.
            const Value parent = member(TWindow::k_oWnd);
            rt::send(self_value(), "End");
            const Value left = send_if_answered(parent, "aControls");
            if (!left.array_ptr() || left.array_ptr()->empty())
                rt::send(self_value(), "HideDots");
        }
        return {};
    }
    return TWindow::KeyDown(a);
}

Value TControl::KeyChar(Args a) {
    const std::int64_t key = a[0].as_int();
    const Value parent = member(TWindow::k_oWnd);
    if (key == VK_ESCAPE) {
        send_if_object(parent, "KeyChar", {a[0], a[1]});
        return int_value(0);
    }
    if (key == VK_TAB && parent.is_object()) {
        rt::send(parent, shift_down() ? "GoPrevCtrl" : "GoNextCtrl", {member(TWindow::k_hWnd)});
        return int_value(0);
    }
    if (key == VK_RETURN && parent.is_object()) {
        // Both the refresh and the action of the pressed button can end this control, so it is
        // held until the method returns.
        const rt::Ref<rt::Object> keep(this);
        sys_refresh();
        const HWND dlg = hwnd_of(parent);
        // DM_GETDEFID puts the id in the low half and a flag in the high half, and answers 0 when
        // there is no default button. Only the low half may go to GetDlgItem.
        const auto def = static_cast<std::uint64_t>(SendMessageA(dlg, DM_GETDEFID, 0, 0));
        const HWND button =
            (def & 0xFFFF) ? GetDlgItem(dlg, static_cast<int>(def & 0xFFFF)) : nullptr;
        // The id alone is not enough: the item must be a button other than this control and must
        // carry the default style at this moment.
        if (button && button != hwnd() &&
            (static_cast<DWORD>(GetWindowLongA(button, GWL_STYLE)) & 0x0F) == BS_DEFPUSHBUTTON) {
            SendMessageA(button, WM_KEYDOWN, VK_RETURN, 0);
            return int_value(0);
        }
        // With no default push button to press, the control with id IDOK stands in. If it is a
        // bitmap button its action is run; for another class Enter is merely used up.
        if (const rt::Array* list = send_if_answered(parent, "aControls").array_ptr()) {
            for (const Value& c : *list) {
                if (!c.is_object() || send_if_answered(c, "nId").as_int() != IDOK)
                    continue;
                if (upper_class(c) == "TBTNBMP")
                    eval_if_block(send_if_answered(c, "bAction"));
                return int_value(0);
            }
        }
    }
    return TWindow::KeyChar(a);
}

// SysCommand( nCmd, nChar, nHigh ): Alt+letter on a page of a folder picks
// the folder's tab or the page's control for that letter.
Value TControl::SysCommand(Args a) {
    // Windows uses the low four bits of the system command for itself, so they are masked off
    // before the comparison.
    if ((static_cast<std::uint64_t>(a[0].as_int()) & 0xFFF0) != SC_KEYMENU)
        return {};
    const Value page = member(TWindow::k_oWnd);
    const Value folder = send_if_answered(page, "oWnd");
    const std::string cls = upper_class(folder);
    if (cls != "TFOLDER" && cls != "TFOLDEREX")
        return {};
    const Value& letter = a[1];
    // The folder's own tabs have precedence over the controls. A position of 0 or less means that
    // no tab has the letter.
    if (const Value tab = send_if_answered(folder, "GetHotPos", {letter}); tab.as_int() > 0) {
        rt::send(folder, "SetOption", {tab});
        return int_value(0);
    }
    // The page is searched first, then the window two levels above the folder. Whatever is not a
    // TDIALOG is skipped.
    for (const Value& dialog : {page, send_if_answered(send_if_answered(folder, "oWnd"), "oWnd")}) {
        if (!rt::is_kind_of(dialog, "TDIALOG"))
            continue;
        const HWND hit =
            value_handle<HWND>(rt::send(dialog, "GetHotPos", {letter, member(TWindow::k_hWnd)}));
        const rt::Array* list = send_if_answered(dialog, "aControls").array_ptr();
        if (!hit || !list)
            continue;
        // The dialog answers with a window handle, so the list is walked to find the object that
        // belongs to it.
        for (const Value& c : *list) {
            if (hwnd_of(c) != hit)
                continue;
            if (!logical_arg(send_if_answered(c, "lCancel"), false))
                rt::send(c, "SetFocus");
            sys_refresh();
            // If the focus is on this control after the refresh, the move did not take hold, for
            // instance because validation refused it, and no click is posted.
            if (GetFocus() != hwnd())
                PostMessageA(hit, UM_CLICK, 0, 0);
            return int_value(0);
        }
    }
    return {};
}

// SysChar( nChar, nFlags ): Alt+letter in an MDI child.
Value TControl::SysChar(Args a) {
    const Value parent = member(TWindow::k_oWnd);
    // The letter is looked for in the window's text and not in cCaption, so any control with a
    // window can match, not only bitmap buttons.
    if (upper_class(parent) != "TMDICHILD")
        return {};
    if (const rt::Array* list = send_if_answered(parent, "aControls").array_ptr())
        for (const Value& c : *list)
            if (c.is_object() && marks_letter(window_text(hwnd_of(c)), a[0].as_int())) {
                focus_and_click(c);
                return int_value(0);
            }
    return {};
}

Value TControl::SysKeyDown(Args a) {
    // The block's answer is not used: the search for a button goes on whatever it returns.
    eval_if_block(member(k_bSysKeyDown), {a[0], a[1], self_value()});
    const Value parent = member(TWindow::k_oWnd);
    // With a menu in the parent, Alt and a letter belong to the menu, so no button is tried.
    if (!parent.is_object() || send_if_answered(parent, "oMenu").is_object())
        return {};
    const std::int64_t key = a[0].as_int();
    // The button bar comes before the parent's own controls. The virtual key of a letter equals
    // its upper-case character code (83 for S), so it can be compared with captions directly.
    if (Value bar = send_if_answered(parent, "oBar"); bar.is_object())
        if (!call_click(key, send_if_answered(bar, "aControls")).is_nil())
            return int_value(0);
    return call_click(key, send_if_answered(parent, "aControls"));
}

// ---------------------------------------------------------------------------
// Docking, geometry and the end of a control

namespace {
// The order is fixed by nAlign, where a side's number is its index plus 2, and has to agree with
// the names Inspect lists.
constexpr std::string_view kSides[] = {"oTop", "oLeft", "oBottom", "oRight", "oClient"};
} // namespace

// nAlign / _nAlign( n ): the side of the parent the control is docked to.
Value TControl::nAlign(Args a) {
    const Value parent = member(TWindow::k_oWnd);
    if (!parent.is_object())
        return int_value(0);
    const Value self = self_value();
    // 1 means not docked. A control found in oLeft, index 1, gives 3, and oClient, index 4, gives
    // 6.
    std::int64_t held = 1;
    for (std::size_t i = 0; i < std::size(kSides); ++i)
        if (same_object(rt::send(parent, kSides[i]), self))
            held = static_cast<std::int64_t>(i) + 2;
    if (!a[0].is_number())
        return int_value(held);
    const std::int64_t wanted = a[0].as_int();
    // The old side is given up first, so the parent never refers to the control from two sides.
    // Subtracting 2 turns the number back into an index.
    if (held != wanted && held > 1)
        parent.object_ptr()->set(kSides[held - 2], Value());
    if (wanted >= 2 && wanted <= 6) {
        parent.object_ptr()->set(kSides[wanted - 2], self);
        rt::send(parent, "ReSize");
    }
    return int_value(wanted);
}

Value TControl::Inspect(Args a) {
    // The place in this list is the value of nAlign: "Bottom" is fourth, and 4 docks to oBottom.
    if (a[0].is_string() && rt::upper(a[0].str()) == "NALIGN")
        return Value::array({"None", "Top", "Left", "Bottom", "Right", "Client"});
    return {};
}

// One block serves both directions: called with a value it assigns the variable, called without
// one, as in VarGet, it reads it.
Value TControl::VarPut(Args a) {
    return eval_if_block(member(k_bSetGet), {a[0]});
}

Value TControl::VarGet(Args) {
    return eval_if_block(member(k_bSetGet));
}

// l3D / _l3D( l )
Value TControl::l3D(Args a) {
    // Anything but a logical is a plain read. Setting false only records the value; the 3D
    // function is called for true alone.
    if (a[0].is_logical()) {
        member(k_l3DLook) = a[0];
        if (a[0].logical())
            call_if_registered("CTL3DLOOK", {member(TWindow::k_hWnd), true});
    }
    return member(k_l3DLook);
}

Value TControl::ChangeFocus(Args) {
    // Posted and not sent, so the method returns before the change of focus is handled.
    PostMessageA(hwnd(), UM_CHANGEFOCUS, 0, 0);
    return {};
}

// End(): validation and WM_CLOSE; the control leaves its parent's list
// when its window goes (Destroy), so one that refused stays reachable.
Value TControl::End(Args a) {
    return TWindow::End(a);
}

Value TControl::Destroy(Args a) {
    const Value parent = member(TWindow::k_oWnd);
    const Value self = self_value();
    // Taking the control out of aControls may drop the last reference to it, so one is held here.
    // Parent and self are also fetched before TWindow::Destroy, which may clear what they are read
    // from.
    const rt::Ref<rt::Object> keep(this);
    TWindow::Destroy(a);
    // A parent still up lets go of the control; one whose own window is
    // going keeps its list, so a dialog activated again has its controls.
    rt::Object* p = parent.object_ptr();
    if (!p || !hwnd_of(parent))
        return {};
    if (same_object(p->get("oCtlFocus"), self))
        p->set("oCtlFocus", Value());
    if (rt::Array* list = p->get("aControls").array_ptr()) {
        for (std::size_t i = 0; i < list->size(); ++i)
            if (same_object((*list)[i], self)) {
                // Erasing shifts the later entries down, so the loop stops at once and does not go
                // on with a stale index.
                list->erase(i);
                break;
            }
    }
    return {};
}

// HelpTopic(): a topic by name, a pop-up by number.
Value TControl::HelpTopic(Args) {
    const Value id = member(TWindow::k_nHelpId);
    // NIL tells the caller that the control has no help of its own; the 0 at the end says that the
    // request was handled.
    if (id.is_nil())
        return {};
    if (id.is_string())
        call_if_registered("HELPTOPIC", {id});
    else
        call_if_registered("HELPPOPUP", {id, Value(), Value(), member(TWindow::k_hWnd)});
    if (rt::Object* p = member(TWindow::k_oWnd).object_ptr(); p && p->is_kind_of("TDIALOG"))
        p->set("lHelpIcon", false);
    return int_value(0);
}

} // namespace kestrel
