// The TWindow class: its members in declaration order, its class data, its
// message table, and the module state the window units share.
#include "source/classes/window.h"

#include "source/winapi/handles.h"
#include "source/winapi/kit.h"
#include "source/winapi/registry.h"

namespace kestrel {

namespace {

using rt::Args;
using rt::Value;

Value properties() {
    return Value::array({"cTitle", "cVarName", "nClrText", "nClrPane", "bClrGrad", "nTop", "nLeft",
                         "nWidth", "nHeight", "Cargo", "oMenu", "oFont"});
}

Value events() {
    return Value::array({
        Value::array({"OnClick", "nRow", "nCol", "nKeyFlags"}),
        Value::array({"OnMouseMove", "nRow", "nCol", "nKeyFlags"}),
        Value::array({"OnKeyDown", "nKey", "nFlags"}),
        Value::array({"OnMove"}),
        Value::array({"OnPaint"}),
        Value::array({"OnResize"}),
    });
}

} // namespace

void WindowState::reset() {
    *this = WindowState{};
}

WindowState& window_state() {
    static WindowState state;
    return state;
}

rt::Class& TWindow::klass() {
    static rt::Class& c = []() -> rt::Class& {
        rt::Class& c = rt::Class::define("TWindow", nullptr, &rt::factory_of<TWindow>);
        base_ = KESTREL_ADD_DATA(c, KESTREL_TWINDOW_DATA);

        // Class data. Subclasses with a Win32 class of their own redeclare
        // lRegistered, so each registers its class once.
        c.add_class_data("lRegistered", Value(), 'L');
        c.add_class_data("oMItemSelect");
        c.add_class_data("nToolTip", Value(900));
        c.add_class_data("aProperties", properties());
        c.add_class_data("aEvents", events());

#define KESTREL_TWINDOW_REGISTER(Name) KESTREL_METHOD(c, TWindow, Name);
        KESTREL_TWINDOW_METHODS_CREATE(KESTREL_TWINDOW_REGISTER)
        KESTREL_TWINDOW_METHODS_EVENTS(KESTREL_TWINDOW_REGISTER)
        KESTREL_TWINDOW_METHODS_PAINT(KESTREL_TWINDOW_REGISTER)
#undef KESTREL_TWINDOW_REGISTER
        // The accessors set when given an argument; their assignment forms
        // are the same methods.
        c.add_method("_cTitle", &TWindow::cTitle, [](rt::Object& s, Args a) {
            return static_cast<TWindow&>(s).TWindow::cTitle(a);
        });
        c.add_method("_nWidth", &TWindow::nWidth, [](rt::Object& s, Args a) {
            return static_cast<TWindow&>(s).TWindow::nWidth(a);
        });
        c.add_method("_nHeight", &TWindow::nHeight, [](rt::Object& s, Args a) {
            return static_cast<TWindow&>(s).TWindow::nHeight(a);
        });
        for (const char* name : {"Close", "GetDlgCode", "Inspect", "NcPaint"})
            c.add_virtual(name);
        add_link_methods(c);
        return c;
    }();
    return c;
}

namespace {
// The class exists from load on, so TWINDOW() by name finds it.
const bool registered = (TWindow::klass(), true);
} // namespace

rt::Ref<TWindow> TWindow::make(Args args) {
    return make_by_new<TWindow>(args);
}

HWND TWindow::hwnd() const {
    return value_handle<HWND>(member(k_hWnd));
}

} // namespace kestrel
