// TDialog: a dialog box described by an object (position, caption, style,
// colours, font and the controls its controls' constructors add) that gets
// its window when it is activated: built as an in-memory template, or taken
// from a dialog resource, and run modally or modeless.
//
// New(nTop, nLeft, nBottom, nRight, cCaption, cResName, hResources, lVbx,
// nStyle, nClrText, nClrBack, oBrush, oWnd, lPixel, xIcon, oFont, nHelpId,
// nWidth, nHeight, lTransparent) describes the dialog in cells of
// 15.1 x 7.9 pixels (or in pixels with lPixel, or nWidth x nHeight pixels
// from the origin) and makes it the default window; no window exists yet.
// Define is the short form. DefControl adds a control described before the
// window exists (an id of its own from GetNewId; a duplicate raises the
// framework's error 2 and is not added). ReDefine takes a dialog resource.
//
// Activate(bLClicked, bMoved, bPainted, lCentered, bValid, lModal, bInit,
// bRClicked, bWhen, lResize16). A bWhen that answers .F. leaves nResult 2
// and makes no window. A modal dialog returns when it has ended, with
// nResult as End set it (any value, 70000 or -1 or a string: the dialog
// manager's 16-bit result is used only for a dialog ended some other way);
// a call the dialog manager refused raises the framework's error 3
// (CREATEDLGERROR). A modeless dialog with controls is entered in the
// modeless table (full: the alert "Not possible to create more non-modal
// Dialogs"). Each activation builds a new template (cToChar) and gives the
// controls their oWnd back.
//
// cToChar(hWndOwner): the header from CDLG2CHR with the rectangle in dialog
// units relative to the owner's window (factors 4 across and 8 down over
// the base units), then each control's item, converted with the same
// factors, so a control lands on its pixel rectangle.
//
// Initiate (WM_INITDIALOG): link a modeless dialog, VBX, font, transparent
// statics (FIXSAYS by name), each control's Initiate, lResize16 for a
// resource dialog, centring or the move of a dialog built in memory to
// (nTop, nLeft), caption, scroll bars, icon, bInit (.F. keeps the dialog
// manager from setting the focus), Help95 and AEvalWhen.
//
// End([nResult = 2]): a modeless dialog posts WM_CLOSE (Close validates);
// a modal one asks bValid, keeps nResult and ends. Close answers NIL for a
// modal dialog, whose WM_CLOSE the dialog manager turns into IDCANCEL,
// which Command turns into End(2). Command: IDOK/IDCANCEL and the controls
// by id (UM_CLICK), Enter without a default push button (IDOK from no
// control) moves the focus on, a click while another control fails its
// validation does nothing.
//
// The alerts are MSGALERT's boxes, called by name. VBX: the library
// "BIVBX10.DLL" does not exist here, so VBXINIT, VBXINITDIALOG and VBXTERM
// fail with the alert "Error code: <n> loading BIVBX10.DLL".
//
// Module functions: SETDIALOGESC, SETCENTERONPARENT, CREATEDLGERROR.
#pragma once

#include "source/classes/options.h"
#include "source/classes/window.h"

#include <string_view>

namespace kestrel {

#define KESTREL_TDIALOG_DATA(X)                                                                    \
    X(cResName, rt::Value(), 0)                                                                    \
    X(cResData, rt::Value(), 0)                                                                    \
    X(hResources, rt::Value(), 0)                                                                  \
    X(lCentered, rt::Value(), 0)                                                                   \
    X(lModal, rt::Value(), 0)                                                                      \
    X(lModify, rt::Value(), 0)                                                                     \
    X(bStart, rt::Value(), 0)                                                                      \
    X(lHelpIcon, rt::Value(), 0)                                                                   \
    X(lResize16, rt::Value(), 0)                                                                   \
    X(lTransparent, rt::Value(), 0)                                                                \
    X(bNcActivate, rt::Value(), 0)

// TWindow's methods the dialog answers in its own way.
#define KESTREL_TDIALOG_OVERRIDES(X)                                                               \
    X(New)                                                                                         \
    X(Activate)                                                                                    \
    X(HandleEvent)                                                                                 \
    X(Command)                                                                                     \
    X(KeyChar)                                                                                     \
    X(KeyDown)                                                                                     \
    X(SysCommand)                                                                                  \
    X(MouseMove)                                                                                   \
    X(GotFocus)                                                                                    \
    X(LostFocus)                                                                                   \
    X(NcActivate)                                                                                  \
    X(Paint)                                                                                       \
    X(EraseBkGnd)                                                                                  \
    X(QueryEndSession)                                                                             \
    X(SetFont)                                                                                     \
    X(Help)                                                                                        \
    X(End)                                                                                         \
    X(Destroy)

// The dialog's own methods.
#define KESTREL_TDIALOG_METHODS(X)                                                                 \
    X(Define)                                                                                      \
    X(ReDefine)                                                                                    \
    X(DefControl)                                                                                  \
    X(cToChar)                                                                                     \
    X(Initiate)                                                                                    \
    X(Display)                                                                                     \
    X(PrintClient)                                                                                 \
    X(Help95)                                                                                      \
    X(Close)                                                                                       \
    X(GetItem)                                                                                     \
    X(AdjTop)                                                                                      \
    X(ChangeFocus)                                                                                 \
    X(SetControl)                                                                                  \
    X(GetHotPos)

// The parameters of New, Define and Activate, in order: X(type, name) with
// the types of source/classes/options.h (TDialog::NewOptions, ...).
#define KESTREL_TDIALOG_NEW_PARAMS(X)                                                              \
    X(Number, nTop)                                                                                \
    X(Number, nLeft)                                                                               \
    X(Number, nBottom)                                                                             \
    X(Number, nRight)                                                                              \
    X(String, cCaption)                                                                            \
    X(Value, cResName)                                                                             \
    X(Handle, hResources)                                                                          \
    X(Logical, lVbx)                                                                               \
    X(Number, nStyle)                                                                              \
    X(Number, nClrText)                                                                            \
    X(Number, nClrBack)                                                                            \
    X(Object<TBrush>, oBrush)                                                                      \
    X(Object<TWindow>, oWnd)                                                                       \
    X(Logical, lPixel)                                                                             \
    X(Value, xIcon)                                                                                \
    X(Object<TFont>, oFont)                                                                        \
    X(Value, nHelpId)                                                                              \
    X(Number, nWidth)                                                                              \
    X(Number, nHeight)                                                                             \
    X(Logical, lTransparent)

#define KESTREL_TDIALOG_DEFINE_PARAMS(X)                                                           \
    X(Number, nTop)                                                                                \
    X(Number, nLeft)                                                                               \
    X(Number, nBottom)                                                                             \
    X(Number, nRight)                                                                              \
    X(String, cCaption)                                                                            \
    X(Number, nStyle)                                                                              \
    X(Logical, lVbx)                                                                               \
    X(Number, nClrText)                                                                            \
    X(Number, nClrBack)                                                                            \
    X(Object<TBrush>, oBrush)

#define KESTREL_TDIALOG_ACTIVATE_PARAMS(X)                                                         \
    X(Value, bLClicked)                                                                            \
    X(Value, bMoved)                                                                               \
    X(Value, bPainted)                                                                             \
    X(Logical, lCentered)                                                                          \
    X(Value, bValid)                                                                               \
    X(Logical, lModal)                                                                             \
    X(Value, bInit)                                                                                \
    X(Value, bRClicked)                                                                            \
    X(Value, bWhen)                                                                                \
    X(Logical, lResize16)

class TDialog : public TWindow {
public:
    explicit TDialog(rt::Class& cls) : TWindow(cls) {}
    static rt::Class& klass();

    KESTREL_OPTIONS(NewOptions, KESTREL_TDIALOG_NEW_PARAMS);
    KESTREL_OPTIONS(DefineOptions, KESTREL_TDIALOG_DEFINE_PARAMS);
    KESTREL_OPTIONS(ActivateOptions, KESTREL_TDIALOG_ACTIVATE_PARAMS);

    // TDialog():New( args ), positional or by name.
    static rt::Ref<TDialog> make(rt::Args args = {});
    static rt::Ref<TDialog> make(const NewOptions& o) { return make(o.args()); }

    enum Slot : std::size_t { KESTREL_DATA_SLOTS(KESTREL_TDIALOG_DATA) };
    rt::Value& member(Slot s) { return slot(base_ + s); }
    const rt::Value& member(Slot s) const { return slot(base_ + s); }
    using TWindow::member;

#define KESTREL_TDIALOG_DECLARE(Name) rt::Value Name(rt::Args args) override;
#define KESTREL_TDIALOG_DECLARE_NEW(Name) virtual rt::Value Name(rt::Args args);
    KESTREL_TDIALOG_OVERRIDES(KESTREL_TDIALOG_DECLARE)
    KESTREL_TDIALOG_METHODS(KESTREL_TDIALOG_DECLARE_NEW)
#undef KESTREL_TDIALOG_DECLARE
#undef KESTREL_TDIALOG_DECLARE_NEW

    // Define and Activate by name of parameter; Activate() with every
    // default (a modal dialog).
    rt::Value Define(const DefineOptions& o) {
        return Define(o.args());
    }
    rt::Value Activate() {
        return Activate(ActivateOptions{});
    }
    rt::Value Activate(const ActivateOptions& o) {
        return Activate(o.args());
    }

private:
    bool modal() const;
    HWND owner_window() const;
    // End gave the result in nResult during the activation running.
    bool result_given_ = false;
    static inline std::size_t base_ = 0;
};

// The dialog class's module state, on the GUI thread only.
struct DialogModuleState {
    int activations = 0;           // Activate calls in progress
    bool in_help = false;          // Help does not run inside itself
    bool esc_ends = true;          // SETDIALOGESC
    bool center_on_parent = false; // SETCENTERONPARENT
    void reset() { *this = DialogModuleState{}; }
};
DialogModuleState& dialog_state();

// An alert box with the text: MSGALERT, called by name so that a program
// that registers its own is heard.
void framework_alert(std::string_view text);

} // namespace kestrel
