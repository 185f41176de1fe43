// TDialog: description, activation, the template, initialisation, commands,
// keys, painting, help and the end of a dialog; the VBX calls and the
// dialog class's module functions.
#include "source/classes/dialog.h"

#include "source/classes/brush.h"
#include "source/classes/paint_buffer.h"
#include "source/function/errors.h"
#include "source/winapi/bitmaps.h"
#include "source/winapi/create.h"
#include "source/winapi/dispatch.h"
#include "source/winapi/dlg.h"
#include "source/winapi/geometry.h"
#include "source/winapi/handles.h"
#include "source/winapi/kit.h"
#include "source/winapi/registry.h"

#include "runtime/collector.h"
#include "runtime/function.h"
#include "runtime/lib/functions.h"
#include "runtime/lib/text.h"

#include <win32/wingdi.h>

#include <cmath>
#include <cstdio>
#include <span>
#include <string>

namespace kestrel {

namespace {

using rt::Args;
using rt::Symbol;
using rt::Value;

// A dialog cell in pixels: New's rows and columns.
constexpr double kCellHeight = 15.1;
// New multiplies by these sizes and cuts the fraction: row 3 is 45.3 and becomes 45, column 5 is
// 39.5 and becomes 39.
constexpr double kCellWidth = 7.9;
// lResize16 widens resource dialogs by this much.
constexpr double kResize16 = 1.16668;

constexpr const char* kVbxLibrary = "BIVBX10.DLL";
constexpr const char* kNoMoreModeless = "Not possible to create more non-modal Dialogs";

// NIL, a blank string and the number zero are empty. Values of other types, a logical .F. among
// them, are not.
bool is_empty(const Value& v) {
    if (v.is_nil())
        return true;
    if (v.is_string())
        return rt::lib::alltrim(v.str()).empty();
    if (v.is_number())
        return v.as_int() == 0;
    return false;
}

// Callers test the reference before they walk it, since aControls need not hold an array.
rt::Ref<rt::Array> controls(TWindow& w) {
    return w.member(TWindow::k_aControls).array_ref();
}

// The control in the list whose id is `id`, or NIL.
Value control_with_id(TWindow& w, std::int64_t id) {
    // Entries that are not objects are skipped, and the first match wins; DefControl keeps ids
    // unique by asking here before it adds a control.
    if (const rt::Ref<rt::Array> list = controls(w))
        for (const Value& c : *list)
            if (c.is_object() && send_if_answered(c, "nId").as_int() == id)
                return c;
    return {};
}

// A null window matches nothing, so a control that has no window yet is not found by mistake.
// Command and Help rely on this when the message names no control.
Value control_with_window(TWindow& w, HWND h) {
    if (const rt::Ref<rt::Array> list = controls(w))
        for (const Value& c : *list)
            if (h && c.is_object() && hwnd_of(c) == h)
                return c;
    return {};
}

std::string upper_class(const Value& v) {
    return rt::upper(rt::class_name(v));
}

// Esc ends a dialog with no owner, or owned by a dialog or an MDI window.
bool esc_owner(const Value& owner) {
    if (!owner.is_object())
        return true;
    // The two MDI classes are compared by exact name, while classes derived from TDialog also
    // count through is_kind_of.
    const std::string cls = upper_class(owner);
    return cls == "TMDICHILD" || cls == "TMDIFRAME" || rt::is_kind_of(owner, "TDIALOG");
}

// A VBX call: the library is loaded for the call and freed after it. It is
// not part of this system, so loading it fails; the alert names the reason
// the load gave (the last error).
Value vbx_call(const char* function) {
    // Both paths answer false, so a dialog with lVbx on also gets the alerts of New and Initiate.
    const HMODULE lib = LoadLibraryA(kVbxLibrary);
    if (!lib) {
        framework_alert("Error code: " + std::to_string(GetLastError()) + " loading " +
                        kVbxLibrary);
        return false;
    }
    // A library of that name is someone else's: its entry points are not
    // called blind.
    (void)function;
    FreeLibrary(lib);
    return false;
}

Value VBXINIT(Args) {
    return vbx_call("VbxInit");
}
Value VBXINITDIALOG(Args) {
    return vbx_call("VbxInitDialog");
}
Value VBXTERM(Args) {
    return vbx_call("VbxTerm");
}

// A setting's previous value; a logical argument sets it.
Value swap_setting(bool& setting, const Value& wanted) {
    // The old value is returned so that the caller can put it back later. An argument that is not
    // logical, NIL included, reads the setting without changing it.
    const bool previous = setting;
    if (wanted.is_logical())
        setting = wanted.logical();
    return previous;
}

Value SETDIALOGESC(Args a) {
    return swap_setting(dialog_state().esc_ends, a[0]);
}

Value SETCENTERONPARENT(Args a) {
    return swap_setting(dialog_state().center_on_parent, a[0]);
}

// CREATEDLGERROR( oDlg ): the framework's error 3, naming the resource or
// the caption.
Value CREATEDLGERROR(Args a) {
    // A resource can be named by a string or a number. The number is formatted as text, and a
    // dialog without a resource is identified by its caption instead.
    const Value name = send_if_answered(a[0], "cResName");
    std::string text = "\r\n" + std::string(22, ' ');
    if (!is_empty(name))
        text += "Resource: " + (name.is_number() ? rt::str(name) : name.to_std_string());
    else
        text += "Title: " + send_if_answered(a[0], "cCaption").to_std_string();
    // Nothing is raised when ks_gen_error gives no error object.
    if (rt::Ref<rt::Error> err = ks_gen_error(KS_ERR_DIALOG, text))
        ks_raise(*err);
    return {};
}

const rt::FunctionRegistrar reg_vbxinit("VBXINIT", &VBXINIT);
const rt::FunctionRegistrar reg_vbxinitdialog("VBXINITDIALOG", &VBXINITDIALOG);
const rt::FunctionRegistrar reg_vbxterm("VBXTERM", &VBXTERM);
const rt::FunctionRegistrar reg_setdialogesc("SETDIALOGESC", &SETDIALOGESC);
const rt::FunctionRegistrar reg_setcenteronparent("SETCENTERONPARENT", &SETCENTERONPARENT);
const rt::FunctionRegistrar reg_createdlgerror("CREATEDLGERROR", &CREATEDLGERROR);

// Counts an Activate in progress, however it ends.
class Activation {
public:
    // The count goes down in the destructor, so the early returns of Activate and an exception
    // thrown through it leave it balanced.
    Activation() { ++dialog_state().activations; }
    ~Activation() { --dialog_state().activations; }
    // A copy would lower the count a second time when it is destroyed.
    Activation(const Activation&) = delete;
    Activation& operator=(const Activation&) = delete;
};

} // namespace

// Built on the first call, which keeps it usable from code that runs during static initialisation.
DialogModuleState& dialog_state() {
    static DialogModuleState state;
    return state;
}

void framework_alert(std::string_view text) {
    // Looked up at the moment of the alert, so the text goes to stderr while no MSGALERT is
    // registered. The precision in the format is needed because a string_view need not end in a
    // null byte.
    if (rt::find_function("MSGALERT")) {
        rt::call_function("MSGALERT", {Value(std::string(text))});
        return;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

rt::Class& TDialog::klass() {
    static rt::Class& c = []() -> rt::Class& {
        // Asking for TWindow::klass() here defines the parent first, whatever order the files are
        // initialised in.
        rt::Class& c = rt::Class::define("TDialog", &TWindow::klass(), &rt::factory_of<TDialog>);
        // base_ is where this class's own data begins; its slots are counted from there.
        base_ = KESTREL_ADD_DATA(c, KESTREL_TDIALOG_DATA);
        c.add_class_data("lRegistered", Value(), 'L');
#define KESTREL_TDIALOG_REGISTER(Name) KESTREL_METHOD(c, TDialog, Name);
        KESTREL_TDIALOG_OVERRIDES(KESTREL_TDIALOG_REGISTER)
        KESTREL_TDIALOG_METHODS(KESTREL_TDIALOG_REGISTER)
#undef KESTREL_TDIALOG_REGISTER
        return c;
    }();
    return c;
}

namespace {
// Defines the class during static initialisation, before the program asks for it by name.
const bool registered = (TDialog::klass(), true);
} // namespace

rt::Ref<TDialog> TDialog::make(Args args) {
    return make_by_new<TDialog>(args);
}

// A dialog whose lModal has not been set counts as modal.
bool TDialog::modal() const {
    return logical_arg(member(k_lModal), true);
}

// New( nTop, nLeft, nBottom, nRight, cCaption, cResName, hResources, lVbx,
//      nStyle, nClrText, nClrBack, oBrush, oWnd, lPixel, xIcon, oFont,
//      nHelpId, nWidth, nHeight, lTransparent )
Value TDialog::New(Args a) {
    static const Symbol kRegister = rt::intern("Register");
    static const Symbol kSetColor = rt::intern("SetColor");

    Value top = or_default(a[0], Value(0));
    Value left = or_default(a[1], Value(0));
    Value bottom = or_default(a[2], Value(10));
    Value right = or_default(a[3], Value(40));
    bool pixel = logical_arg(a[13], false);
    const Value width = or_default(a[17], Value(0));
    const Value height = or_default(a[18], Value(0));
    // Either size given switches the coordinates to pixels, and both sizes replace bottom and
    // right. With nWidth 300 and nHeight 200, right becomes 300 and bottom 200; a size left out
    // counts as 0.
    if (width.as_int() != 0 || height.as_int() != 0) {
        pixel = true;
        bottom = height;
        right = width;
    }
    const bool vbx = logical_arg(a[7], false);
    // WS_POPUP is the top bit of 32. Going through DWORD keeps the style a positive number when it
    // is widened to 64 bits.
    const std::int64_t style =
        a[8].is_number()
            ? a[8].as_int()
            : std::int64_t{static_cast<DWORD>(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU)};

    member(k_aControls) = Value::array();
    member(k_cResName) = a[5];
    member(k_cCaption) = a[4];
    member(k_hResources) = a[6].is_nil() ? handle_value(get_resources()) : a[6];
    member(k_lModify) = true;
    member(k_lVbx) = vbx;
    member(k_lVisible) = false;
    member(k_nResult) = Value(0);
    member(k_nStyle) = Value::integer(style);
    member(k_oWnd) = a[12];
    const Value& icon = a[14];
    // A string names an icon and is turned into a TICON object; another value is stored as it
    // came.
    member(k_oIcon) =
        icon.is_string() ? new_if_class("TICON", "New", {Value(), Value(), icon}) : icon;
    member(k_oFont) = a[15];
    member(k_nLastKey) = Value(0);
    member(k_nHelpId) = a[16];
    member(k_lResize16) = false;
    member(k_lTransparent) = logical_arg(a[19], false);

    // Sent as a message, so a SetColor of a derived class takes part. Colours left out come from
    // the system's button text and button face.
    rt::send(*this, kSetColor,
             {or_default(a[9], Value(GetSysColor(COLOR_BTNTEXT))),
              or_default(a[10], Value(GetSysColor(COLOR_BTNFACE))), a[11]});

    // In pixel mode a coordinate passes through unchanged; otherwise it is a row or column, scaled
    // and truncated towards zero.
    auto cell = [pixel](const Value& v, double size) {
        return pixel ? v : Value(static_cast<long long>(std::trunc(v.as_double() * size)));
    };
    member(k_nTop) = cell(top, kCellHeight);
    member(k_nLeft) = cell(left, kCellWidth);
    member(k_nBottom) = cell(bottom, kCellHeight);
    member(k_nRight) = cell(right, kCellWidth);

    if (vbx && !rt::call_function("VBXINIT", {handle_value(GetModuleHandleA(nullptr)), Value("")})
                    .logical())
        framework_alert("VBX support not available");

    rt::send(*this, kRegister, {int_value(CS_VREDRAW | CS_HREDRAW)});
    rt::call_function("SETWNDDEFAULT", {self_value()});
    return self_value();
}

// Define( nTop, nLeft, nBottom, nRight, cCaption, nStyle, lVbx, nClrText,
//         nClrBack, oBrush )
Value TDialog::Define(Args a) {
    static const Symbol kSetColor = rt::intern("SetColor");
    // Unlike New, Define stores the coordinates as they are given, with no conversion from cells,
    // and does not send Register.
    member(k_hWnd) = Value(0);
    member(k_aControls) = Value::array();
    member(k_nTop) = a[0];
    member(k_nLeft) = a[1];
    member(k_nBottom) = a[2];
    member(k_nRight) = a[3];
    member(k_cCaption) = a[4];
    member(k_nStyle) = a[5];
    member(k_lVbx) = logical_arg(a[6], false);
    member(k_nLastKey) = Value(0);
    rt::send(*this, kSetColor,
             {or_default(a[7], Value(GetSysColor(COLOR_BTNTEXT))),
              or_default(a[8], Value(GetSysColor(COLOR_BTNFACE))), a[9]});
    return self_value();
}

// ReDefine( cResName, hResources, oWnd, ... ): a dialog resource; the
// rest as New.
Value TDialog::ReDefine(Args a) {
    const Value none;
    // The places must follow New's parameter order: cResName is sixth, hResources seventh and oWnd
    // thirteenth of twenty. A parameter added to New in the middle has to be added here too.
    const Value args[] = {none, none, none, none, none, a[0], a[1], none, none, none,
                          none, none, a[2], none, none, none, none, none, none, none};
    return New(std::span<const Value>(args));
}

// DefControl( oControl )
Value TDialog::DefControl(Args a) {
    static const Symbol kGetNewId = rt::intern("GetNewId");
    const Value& control = a[0];
    rt::Object* c = control.object_ptr();
    if (!c)
        return {};
    if (!member(k_aControls).is_array())
        member(k_aControls) = Value::array();
    // A control without an id gets one from its own GetNewId before the duplicate check, which
    // compares numbers.
    if (c->get("nId").is_nil())
        c->set("nId", rt::send(control, kGetNewId));
    const std::int64_t id = c->get("nId").as_int();
    // A different control that already has the id raises the error and the new one stays off the
    // list. The same control defined again is no conflict.
    if (const Value other = control_with_id(*this, id);
        other.is_object() && !same_object(other, control)) {
        if (rt::Ref<rt::Error> err =
                ks_gen_error(KS_ERR_DUP_ID, "No: " + rt::str(c->get("nId"), 6)))
            ks_raise(*err);
        return {};
    }
    // Defining a control twice leaves one entry, so cToChar does not write its item twice.
    rt::Array& list = *member(k_aControls).array_ptr();
    bool listed = false;
    for (const Value& other : list)
        listed = listed || same_object(other, control);
    if (!listed)
        list.push_back(control);
    // The control has no window of its own yet; it finds its item when Initiate runs.
    c->set("hWnd", Value(0));
    return {};
}

HWND TDialog::owner_window() const {
    // An owner object decides by itself, even when its window is null; the fallbacks below are for
    // a dialog without one.
    if (const Value& owner = member(k_oWnd); owner.is_object())
        return hwnd_of(owner);
    // The Activate that asks has already counted itself, so more than one means that another is in
    // progress. The active window is then the better owner than the application window.
    if (dialog_state().activations > 1 || loop_running())
        return GetActiveWindow();
    return app_window();
}

// Activate( bLClicked, bMoved, bPainted, lCentered, bValid, lModal, bInit,
//           bRClicked, bWhen, lResize16 )
Value TDialog::Activate(Args a) {
    static const Symbol kCToChar = rt::intern("cToChar");
    static const Symbol kSetColor = rt::intern("SetColor");
    if (member(k_hWnd).is_nil())
        member(k_hWnd) = Value(0);
    member(k_nLastKey) = Value(0);
    // Has to come before owner_window, whose test for more than one activation includes this one.
    Activation counted;
    // Holds a reference for the whole call, because the blocks and the message loop run below
    // could drop the others.
    const Value self = self_value();
    const HWND owner = owner_window();

    member(k_lCentered) = logical_arg(a[3], false);
    member(k_lModal) = logical_arg(a[5], true);
    member(k_bLClicked) = a[0];
    member(k_bRClicked) = a[7];
    member(k_bWhen) = a[8];
    member(k_bValid) = a[4];
    member(k_bInit) = a[6];
    member(k_bPainted) = a[2];
    member(k_bMoved) = a[1];
    member(k_lResize16) = logical_arg(a[9], false);
    member(k_nResult) = Value();
    member(k_lValidating) = false;
    member(k_lVisible) = true;

    // A refusal by bWhen leaves before a window is created, with 2 as the result, the same value
    // End uses when it is given none.
    if (const Value& when = member(k_bWhen); when.is_block() && !when.eval({self}).logical()) {
        member(k_nResult) = Value(2);
        member(k_lVisible) = false;
        return {};
    }
    // A dialog shown again paints with its colours, which its last window
    // gave back when it was destroyed.
    if (member(k_oBrush).is_nil())
        rt::send(*this, kSetColor, {member(k_nClrText), member(k_nClrPane)});

    const HINSTANCE program = GetModuleHandleA(nullptr);
    const HINSTANCE resources = value_handle<HINSTANCE>(member(k_hResources));
    // The resource name decides how the window is made: a filled cResName loads the resource, an
    // empty one builds the template in memory.
    const bool from_resource = !is_empty(member(k_cResName));
    const rt::Ref<rt::Array> list = controls(*this);
    const bool has_controls = list && !list->empty();

    if (modal()) {
        // Cleared before the dialog runs so that an End of an earlier activation does not count.
        // When End sets it, nResult keeps the value End was given; otherwise the number returned
        // by the dialog call is stored.
        result_given_ = false;
        // A ready template in cResData takes the place of the one cToChar would build.
        const Value data = member(k_cResData);
        const INT_PTR r =
            from_resource
                ? dialog_box(resources, member(k_cResName), owner, self)
                : dialog_box_indirect(program,
                                      is_empty(data)
                                          ? rt::send(*this, kCToChar, {handle_value(owner)}).str()
                                          : data.str(),
                                      owner, self);
        // A failure is reported and nResult stays as it is, so the failure code is not mistaken
        // for a dialog result.
        if (r == kDialogFailed)
            rt::call_function("CREATEDLGERROR", {self});
        else if (!result_given_)
            member(k_nResult) = int_value(r);
        member(k_lVisible) = false;
        return {};
    }

    // Asked before creation so that a full table shows no window. A dialog without controls needs
    // no entry and skips both this test and the registration below.
    if (has_controls && !can_register_dialog()) {
        framework_alert(kNoMoreModeless);
        return {};
    }
    const HWND h =
        from_resource
            ? create_dialog(resources, member(k_cResName), owner, self)
            : create_dialog_indirect(
                  program, rt::send(*this, kCToChar, {handle_value(owner)}).str(), owner, self);
    member(k_hWnd) = handle_value(h);
    if (!h) {
        rt::call_function("CREATEDLGERROR", {self});
        return {};
    }
    // The window exists by now, so a failed registration has to close it again before the alert.
    if (has_controls && !register_dialog(h)) {
        SendMessageA(h, WM_CLOSE, 0, 0);
        framework_alert(kNoMoreModeless);
        return {};
    }
    ShowWindow(h, SW_SHOWNORMAL);
    return {};
}

// cToChar( hWndOwner ): the template, header and items, in dialog units.
Value TDialog::cToChar(Args a) {
    static const Symbol kCToChar = rt::intern("cToChar");
    const PixelsToUnits u = pixels_to_units();
    // Stays all zero without an owner, which leaves the coordinates unshifted. With an owner whose
    // top is 100, an nTop of 300 becomes 200 pixels before the conversion to dialog units.
    RECT r{};
    if (const HWND owner = value_handle<HWND>(a[0]))
        GetWindowRect(owner, &r);
    // The header reads the caption as a string, so a missing one is replaced by an empty string
    // first.
    if (member(k_cCaption).is_nil() || !member(k_cCaption).is_string())
        member(k_cCaption) = Value("");

    const rt::Ref<rt::Array> list = controls(*this);
    TemplateHeader h;
    // This count must equal the number of items appended below, because a dialog template is read
    // by it. Both come from the same list.
    h.items = list ? static_cast<std::int64_t>(list->size()) : 0;
    h.top = u.y(member(k_nTop).as_int() - r.top);
    h.left = u.x(member(k_nLeft).as_int() - r.left);
    h.bottom = u.y(member(k_nBottom).as_int() - r.top);
    h.right = u.x(member(k_nRight).as_int() - r.left);
    h.caption = member(k_cCaption).str();
    h.style = member(k_nStyle).as_int();
    std::string out = dialog_template_header(h);
    // The items follow the header in list order, so the order in which controls were defined is
    // the order in the template.
    if (list)
        for (const Value& control : *list)
            out += rt::send(control, kCToChar).str();
    return Value(out);
}

// Initiate( hWndFocus, hDlg ): WM_INITDIALOG.
Value TDialog::Initiate(Args a) {
    static const Symbol kLink = rt::intern("Link");
    static const Symbol kGetFont = rt::intern("GetFont");
    static const Symbol kInitiate = rt::intern("Initiate");
    static const Symbol kHelp95 = rt::intern("Help95");
    static const Symbol kAEvalWhen = rt::intern("AEvalWhen");
    static const Symbol kMove = rt::intern("Move");

    Value result(true);
    // Stored before anything else, since hwnd() and the controls' Initiate depend on it. Without
    // the argument the handle already held is used.
    if (!a[1].is_nil())
        member(k_hWnd) = a[1];
    const HWND h = hwnd();
    const Value self = self_value();
    if (!modal())
        rt::send(*this, kLink);

    const bool from_resource = !is_empty(member(k_cResName));
    if (logical_arg(member(k_lVbx), false) &&
        !rt::call_function("VBXINITDIALOG",
                           {member(k_hWnd), handle_value(get_resources()), member(k_cResName)})
             .logical())
        framework_alert("Error on VBX's initialization");

    // A dialog with its own font passes it on to its child windows through SetFont; one without
    // asks GetFont for it.
    if (member(k_oFont).is_nil())
        rt::send(*this, kGetFont);
    else
        SetFont({member(k_oFont)});

    const rt::Ref<rt::Array> list = controls(*this);
    // Runs before the controls are initiated, so they see lTransparent while they set themselves
    // up.
    if (logical_arg(member(k_lTransparent), false)) {
        call_if_registered("FIXSAYS", {member(k_hWnd)});
        static constexpr std::string_view kOpaque[] = {"TGET",      "TMULTIGET", "TBTNBMP",
                                                       "TCOMBOBOX", "TWBROWSE",  "TCBROWSE",
                                                       "TXBROWSE",  "TLISTBOX"};
        if (list)
            for (const Value& c : *list) {
                const std::string cls = upper_class(c);
                // Classes derived from TXBROWSE stay opaque as well; the other names in the list
                // match by exact class.
                bool opaque = rt::is_kind_of(c, "TXBROWSE");
                for (std::string_view o : kOpaque)
                    opaque = opaque || cls == o;
                if (!opaque && c.is_object())
                    c.object_ptr()->set("lTransparent", true);
            }
    }

    // The controls come back to this dialog (a destroyed window let go of
    // its owner), then each finds its item.
    if (list) {
        // A copy, because a control's Initiate can run code that changes aControls, and that would
        // break iterators into the list.
        const std::vector<Value> each(list->begin(), list->end());
        for (const Value& c : each) {
            if (!c.is_object())
                continue;
            c.object_ptr()->set("oWnd", self);
            rt::send(c, kInitiate, {member(k_hWnd)});
        }
    }

    if (logical_arg(member(k_lResize16), false) && from_resource) {
        // With nLeft 10 and nWidth answering 300, 300 * 1.16668 is cut to 350 and nRight becomes
        // 359, the last column inside the dialog.
        member(k_nRight) = Value(member(k_nLeft).as_int() +
                                 static_cast<long long>(nWidth({}).as_double() * kResize16) - 1);
        // SWP_NOZORDER leaves the sibling order alone, so moving a child does not disturb this
        // walk.
        for (HWND child = GetWindow(h, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            RECT r{};
            GetWindowRect(child, &r);
            POINT p{r.left, r.top};
            // GetWindowRect answers in screen coordinates, while SetWindowPos places a child in
            // its parent's client coordinates.
            ScreenToClient(h, &p);
            // Position and width grow across, height and vertical position stay: a child at 60
            // with width 90 goes to 70 with width 105.
            SetWindowPos(child, nullptr, static_cast<int>(p.x * kResize16), p.y,
                         static_cast<int>((r.right - r.left) * kResize16), r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
        }
    }

    // Centring comes first when it is asked for. Otherwise only a dialog built by cToChar is moved
    // to nTop and nLeft; one from a resource or a ready template stays where its template put it.
    const bool in_memory = !from_resource && is_empty(member(k_cResData));
    if (logical_arg(member(k_lCentered), false)) {
        HWND around = nullptr;
        // The owner's window is tried first and the main window second. With the setting off, or
        // neither found, center_window gets null.
        if (dialog_state().center_on_parent) {
            around = hwnd_of(member(k_oWnd));
            if (!around)
                around = hwnd_of(main_window_object());
        }
        center_window(h, around);
    } else if (in_memory) {
        rt::send(*this, kMove, {member(k_nTop), member(k_nLeft)});
    }

    // Without a string caption the title that came with the resource stays.
    if (member(k_cCaption).is_string())
        SetWindowTextA(h, member(k_cCaption).to_std_string().c_str());

    // A resource brings its own style, which is known only from the created window. It has to be
    // read before the scroll bar tests below.
    if (from_resource)
        member(k_nStyle) = int_value(static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)));
    const std::int64_t style = member(k_nStyle).as_int();
    // A scroll bar object already held is kept, so the dialog does not get a second one.
    if ((style & WS_VSCROLL) && member(k_oVScroll).is_nil())
        member(k_oVScroll) =
            new_if_class("TSCROLLBAR", "WinNew", {Value(), Value(), Value(), true, self});
    if ((style & WS_HSCROLL) && member(k_oHScroll).is_nil())
        member(k_oHScroll) =
            new_if_class("TSCROLLBAR", "WinNew", {Value(), Value(), Value(), false, self});

    // A wParam of 0 sets the window's small icon.
    if (const Value icon = member(k_oIcon); icon.is_object())
        SendMessageA(h, WM_SETICON, 0,
                     static_cast<LPARAM>(send_if_answered(icon, "hIcon").as_int()));

    // Only a logical .F. from the block changes the answer to false; NIL or another type leaves it
    // true. In Windows a false answer to WM_INITDIALOG means that the focus has been set by the
    // program.
    if (const Value init = member(k_bInit); init.is_block()) {
        const Value answer = init.eval({self});
        if (answer.is_logical() && !answer.logical())
            result = false;
    }
    // Help95 and AEvalWhen follow bInit, so they work with what the block has changed.
    rt::send(*this, kHelp95);
    rt::send(*this, kAEvalWhen);
    return result;
}

// The messages handled here are sent on by name, so a derived class can replace the method.
// Messages that leave the switch go to TWindow.
Value TDialog::HandleEvent(Args a) {
    static const Symbol kInitiate = rt::intern("Initiate");
    static const Symbol kDisplay = rt::intern("Display");
    static const Symbol kPrintClient = rt::intern("PrintClient");
    static const Symbol kHelp = rt::intern("Help");
    switch (a[0].as_int()) {
    case WM_INITDIALOG:
        // Initiate takes the second of these as the dialog's window handle.
        return rt::send(*this, kInitiate, {a[1], a[2]});
    case WM_PAINT:
        return rt::send(*this, kDisplay);
    case WM_PRINTCLIENT:
        return rt::send(*this, kPrintClient, {a[1]});
    case WM_LBUTTONDOWN:
        // While the help mode started by SC_CONTEXTHELP is on, a click asks for help and does not
        // reach the normal handling.
        if (member(k_lHelpIcon).is_logical() && member(k_lHelpIcon).logical()) {
            rt::send(*this, kHelp);
            return {};
        }
        break;
    default:
        break;
    }
    return TWindow::HandleEvent(a);
}

// Command( nWParam, nLParam )
Value TDialog::Command(Args a) {
    static const Symbol kLValid = rt::intern("lValid");
    // The notification code is in the high word and the id in the low word: 0x00080065 is code 8
    // from id 101.
    const auto wp = static_cast<std::uint64_t>(a[0].as_int());
    const std::int64_t code = std::int64_t((wp >> 16) & 0xFFFF);
    const std::int64_t id = std::int64_t(wp & 0xFFFF);
    const HWND ctl = value_handle<HWND>(a[1]);

    // An open popup menu takes the command, whatever id it carries, before the menu and the
    // controls are considered.
    if (const Value& popup = member(k_oPopup); popup.is_object()) {
        rt::send(popup, "Command", {int_value(id)});
        return {};
    }
    // IDCANCEL is held back from the menu so that a cancel from the keyboard still reaches the
    // code that ends the dialog.
    if (!ctl && member(k_oMenu).is_object() && code == 0 && id != IDCANCEL) {
        rt::send(member(k_oMenu), "Command", {int_value(id)});
        return {};
    }
    // A toolbar gets both arguments unsplit, because its id is not that of a control in aControls.
    if (ctl && window_class(ctl) == "TOOLBARWINDOW32") {
        send_if_object(object_from_hwnd(ctl), "Command", {a[0], a[1]});
        return {};
    }
    if (id == 0)
        return {};

    if (code == 0 && ctl && id != IDCANCEL) {
        // A click elsewhere while a control waits for its validation: the
        // click counts only once that control is valid (a cancel button
        // passes at once).
        const Value pending = member(k_nResult);
        const Value clicked = control_with_window(*this, ctl);
        // lValid comes last in the condition, so it is not run when the pending control itself was
        // clicked or when the clicked one is a cancel button.
        if (pending.is_object() && rt::is_kind_of(pending, "TCONTROL") && hwnd_of(pending) != ctl &&
            !logical_arg(send_if_answered(clicked, "lCancel"), false) &&
            !rt::send(pending, kLValid).logical())
            return {};
        if (const Value c = control_with_id(*this, id); c.is_object()) {
            SendMessageA(hwnd_of(c), UM_CLICK, 0, 0);
            return {};
        }
        // Reached when no listed control has the id: IDOK ends the dialog with 1, other ids are
        // ignored.
        if (id == IDOK)
            rt::send(self_value(), "End", {Value(1)});
        return {};
    }
    // What is left with code 0 has no control window or is IDCANCEL, whichever way that was given.
    if (code == 0) {
        if (id == IDOK) {
            // Enter with no default push button: on to the next control.
            rt::send(self_value(), "GoNextCtrl", {handle_value(GetFocus())});
            return {};
        }
        // A control that uses the id, such as a cancel button, is clicked so that its own action
        // runs. Without one the dialog ends with 2.
        if (const Value c = control_with_id(*this, id); c.is_object()) {
            SendMessageA(hwnd_of(c), UM_CLICK, 0, 0);
            return {};
        }
        rt::send(self_value(), "End", {Value(2)});
        return {};
    }
    // Code 1 is passed to the control as UM_CHANGE and code 8 as UM_CLOSEUP; other codes are
    // dropped.
    if (code == 1)
        SendMessageA(ctl, UM_CHANGE, 0, 0);
    else if (code == 8)
        SendMessageA(ctl, UM_CLOSEUP, 0, 0);
    return {};
}

Value TDialog::KeyDown(Args a) {
    if (a[0].as_int() == VK_ESCAPE && esc_owner(member(k_oWnd))) {
        // With esc_ends off the key is still used up here, so TWindow does not see it.
        if (dialog_state().esc_ends)
            rt::send(self_value(), "End");
        return {};
    }
    return TWindow::KeyDown(a);
}

Value TDialog::KeyChar(Args a) {
    if (a[0].as_int() == VK_ESCAPE) {
        const Value& owner = member(k_oWnd);
        // Without an owner KeyDown has already dealt with Esc, so the character that follows it is
        // swallowed.
        if (!owner.is_object())
            return {};
        if (esc_owner(owner)) {
            if (dialog_state().esc_ends)
                rt::send(self_value(), "End");
            return {};
        }
    }
    return TWindow::KeyChar(a);
}

Value TDialog::SysCommand(Args a) {
    // Windows uses the low four bits of the command itself, so they are masked before comparing:
    // 0xF063 becomes 0xF060, which is SC_CLOSE.
    const auto cmd = static_cast<std::uint64_t>(a[0].as_int()) & 0xFFF0;
    if (cmd == SC_CLOSE && modal()) {
        // A capture left on would keep the mouse messages going to the window that holds it.
        if (GetCapture())
            ReleaseCapture();
        return false;
    }
    if (cmd == SC_CONTEXTHELP) {
        // Help mode lasts from here until Help clears the flag; HandleEvent turns the next left
        // click into that call.
        member(k_lHelpIcon) = true;
        return false;
    }
    return TWindow::SysCommand(a);
}

Value TDialog::MouseMove(Args a) {
    static const Symbol kSetMsg = rt::intern("SetMsg");
    static const Symbol kCheckToolTip = rt::intern("CheckToolTip");
    // The cursor is touched only when the flag is a logical .F., so the help pointer survives
    // mouse moves in help mode. A dialog without a cursor object shows the arrow.
    if (const Value& help = member(k_lHelpIcon); help.is_logical() && !help.logical()) {
        const HCURSOR cursor =
            value_handle<HCURSOR>(send_if_answered(member(k_oCursor), "hCursor"));
        SetCursor(cursor ? cursor : LoadCursorA(nullptr, IDC_ARROW));
    }
    rt::send(*this, kSetMsg, {member(k_cMsg)});
    rt::send(*this, kCheckToolTip);
    if (const Value& moved = member(k_bMMoved); moved.is_block())
        return moved.eval({a[0], a[1], a[2]});
    return false;
}

Value TDialog::GotFocus(Args) {
    member(k_lFocused) = true;
    return eval_if_block(member(k_bGotFocus));
}

Value TDialog::LostFocus(Args) {
    member(k_lFocused) = false;
    return eval_if_block(member(k_bLostFocus));
}

Value TDialog::NcActivate(Args a) {
    return eval_if_block(member(k_bNcActivate), {a[0], self_value()});
}

Value TDialog::Display(Args) {
    paint_between_begin_and_end(*this);
    if (const Value start = member(k_bStart); start.is_block()) {
        // Cleared before the block runs, so that a repaint caused by the block does not start it
        // again. It runs after the first painting is finished.
        member(k_bStart) = Value();
        start.eval();
    }
    return false;
}

// Paint(): bPainted alone; the background is EraseBkGnd's.
Value TDialog::Paint(Args) {
    if (const Value& painted = member(k_bPainted); painted.is_block())
        return painted.eval({member(k_hDC), member(k_cPS), self_value()});
    return {};
}

Value TDialog::EraseBkGnd(Args a) {
    // The block replaces the brush fill completely, and its answer becomes the answer to the
    // message.
    if (const Value& erase = member(k_bEraseBkGnd); erase.is_block())
        return erase.eval({a[0]});
    const HBRUSH brush = brush_handle(member(k_oBrush));
    if (!brush)
        return {};
    RECT r{};
    GetClientRect(hwnd(), &r);
    FillRect(value_handle<HDC>(a[0]), &r, brush);
    // Nonzero tells Windows that the background has been erased.
    return Value(1);
}

// PrintClient( hDC ): the background into the DC the caller gave.
Value TDialog::PrintClient(Args a) {
    // What EraseBkGnd answers is dropped, so the result is 1 even when there is no brush to fill
    // with.
    EraseBkGnd({a[0]});
    return Value(1);
}

Value TDialog::QueryEndSession(Args) {
    return !rt::send(self_value(), "End").logical();
}

Value TDialog::SetFont(Args a) {
    // The base class goes first, as the handle below is read from the oFont it leaves. Without a
    // font handle or a window there is nothing to pass on.
    TWindow::SetFont(a);
    const HFONT font = value_handle<HFONT>(send_if_answered(member(k_oFont), "hFont"));
    const HWND h = hwnd();
    if (!font || !h)
        return {};
    // Reaches the direct children and asks them to redraw at once; windows nested deeper are left
    // to their own parents.
    for (HWND child = GetWindow(h, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetParent(child) == h)
            SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return {};
}

// Help( [nWParam], [pHelpInfo] )
Value TDialog::Help(Args a) {
    static const Symbol kHelpTopic = rt::intern("HelpTopic");
    // The second argument is the address of a HELPINFO carried as a number. HandleEvent sends Help
    // without arguments, which gives null and leads to the dialog's own topic.
    const auto* info = reinterpret_cast<const HELPINFO*>(static_cast<std::intptr_t>(a[1].as_int()));
    const HWND item = info ? static_cast<HWND>(info->hItemHandle) : nullptr;
    // Cleared before the nesting test, so help mode also ends when a topic is already being shown.
    member(k_lHelpIcon) = false;
    DialogModuleState& st = dialog_state();
    if (st.in_help)
        return {};
    st.in_help = true;
    // Lowers the flag on return and on an exception alike; left up, it would block help for the
    // dialogs that follow.
    struct Leave {
        ~Leave() { dialog_state().in_help = false; }
    } leave;
    const Value control = control_with_window(*this, item);
    // A control without a help id of its own falls back to the dialog's topic.
    if (control.is_object() && !is_empty(send_if_answered(control, "nHelpId")))
        rt::send(control, kHelpTopic);
    else
        rt::send(*this, kHelpTopic);
    return Value(1);
}

Value TDialog::Help95(Args) {
    // A logical .F. leaves the title bar without the help button; .T. and NIL add it. The other
    // extended style bits are kept.
    const Value& help = member(k_lHelpIcon);
    if (help.is_logical() && !help.logical())
        return {};
    const HWND h = hwnd();
    SetWindowLongA(h, GWL_EXSTYLE, GetWindowLongA(h, GWL_EXSTYLE) | WS_EX_CONTEXTHELP);
    return {};
}

// End( [nResult] )
Value TDialog::End(Args a) {
    const Value result = or_default(a[0], Value(2));
    if (!modal()) {
        // Posted, so a non-modal dialog is closed by its own message. End( 5 ) arrives at Close as
        // nResult 5, and bValid is asked there; its refusal does not change the .T. answered here.
        PostMessageA(hwnd(), WM_CLOSE, static_cast<WPARAM>(result.as_int()), 0);
    } else {
        if (const Value& valid = member(k_bValid);
            valid.is_block() && !valid.eval({self_value()}).logical())
            return false;
        // Both are set before ENDDIALOG, so Activate finds the value as it was given, not the
        // number the dialog call returns.
        member(k_nResult) = result;
        result_given_ = true;
        rt::call_function("ENDDIALOG", {member(k_hWnd), result});
    }
    sys_refresh();
    rt::collect();
    return true;
}

// Close( nResult ): WM_CLOSE.
Value TDialog::Close(Args a) {
    // A modal dialog is ended by End through ENDDIALOG; destroying its window here would bypass
    // that.
    if (modal())
        return {};
    if (const Value& valid = member(k_bValid);
        valid.is_block() && !valid.eval({self_value()}).logical())
        return false;
    // Stored while the window still exists, so code that runs during its destruction already sees
    // the result and the hidden state.
    member(k_nResult) = a[0];
    member(k_lVisible) = false;
    DestroyWindow(hwnd());
    return true;
}

Value TDialog::Destroy(Args a) {
    // The owner stays: a dialog activated again is owned as before.
    const Value owner = member(k_oWnd);
    // TWindow::Destroy changes the object's data, so the owner is saved before it and put back
    // after it.
    TWindow::Destroy(a);
    member(k_oWnd) = owner;
    return modal() ? Value() : Value(true);
}

Value TDialog::GetItem(Args a) {
    return handle_value(GetDlgItem(hwnd(), int_arg(a[0])));
}

Value TDialog::AdjTop(Args) {
    return call_if_registered("WNDADJTOP", {member(k_hWnd)});
}

Value TDialog::ChangeFocus(Args) {
    // Posted and not sent, so the focus change is handled after the current message is finished.
    PostMessageA(hwnd(), UM_CHANGEFOCUS, 0, 0);
    return {};
}

Value TDialog::SetControl(Args a) {
    // Stored first, so that ReSize can already fit the new client control.
    member(k_oClient) = a[0];
    return rt::send(self_value(), "ReSize");
}

// GetHotPos( nChar, hExclude ): the enabled child whose text marks the
// letter with "&"; a label answers for the control after it.
Value TDialog::GetHotPos(Args a) {
    const HWND h = hwnd();
    const HWND exclude = value_handle<HWND>(a[1]);
    // Both letters are compared in lower case: for "V", the text "Sa&ve" hits at the "&" in
    // position 2. The cast to unsigned char keeps tolower within its valid range for letters above
    // 127.
    const char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(a[0].as_int())));
    for (HWND child = GetWindow(h, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // Skips the excluded window, disabled children and windows whose parent is another one.
        if (child == exclude || GetParent(child) != h || !IsWindowEnabled(child))
            continue;
        // Holds 255 characters and the closing null, so a mark further on in a longer text is not
        // seen.
        char text[256] = {};
        const int n = GetWindowTextA(child, text, sizeof text);
        bool hit = false;
        // Stops one short of the end, because an "&" needs a character after it.
        for (int i = 0; i + 1 < n && !hit; ++i)
            hit = text[i] == '&' && std::tolower(static_cast<unsigned char>(text[i + 1])) == wanted;
        if (!hit)
            continue;
        if (window_class(child) != "STATIC")
            return handle_value(child);
        // The sibling order decides which control a label belongs to, so a label has to come
        // before its control; labels in between are passed over.
        for (HWND next = GetWindow(child, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT))
            if (window_class(next) != "STATIC")
                return handle_value(next);
        // The first marked label settles the search: with no other kind of control after it, the
        // answer is 0.
        return int_value(0);
    }
    return int_value(0);
}

} // namespace kestrel
